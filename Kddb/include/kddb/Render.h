// Pictures of graphics outside the editor's windows, and device-independent bitmaps.
//
// The flags argument is the flag filter of GraphicDrawEx2. With GF_SELECTED in it, the picture is
// made of the children of the given graphic (usually a drawing's root) that hold every bit of the
// filter, each drawn with the filter minus GF_SELECTED; otherwise the graphic itself is drawn. Every
// picture is fitted to the requested size. The caller owns what is returned: bitmaps and palettes
// (delete them, or hand them to a platform::BitmapPtr or PalettePtr), and global memory blocks
// (platform::GlobalMemFree).
#pragma once

#include "kddb/Viewport.h"

#include "platform/GlobalMemory.h"

#include <cstddef>

namespace platform {
class Bitmap;
class Palette;
} // namespace platform

// A size in device pixels, or in hundredths of a millimetre for metafile pictures.
struct KddbSize {
    int32_t width;
    int32_t height;
};

// Draws into the device context from its logical origin, fitted into the rectangle's size; uses the
// viewport as it is, or one of its own when none is given.
KDDB_API void GraphicDrawDC(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                            platform::DeviceContext* dc, const KddbRect* rect, Viewport* viewport,
                            int32_t reserved);
// A bitmap of the size with the picture in black on white: a colour bitmap with the screen-format
// flag, else a monochrome one. Null for a size not above 0 in both directions.
KDDB_API platform::Bitmap* GraphicMakeBitmap(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                                             const KddbSize* size, int32_t screenFormat, Viewport* viewport,
                                             int32_t reserved, const Matrix* matrix);
// Copies the monochrome picture of the rectangle's size to the device at the rectangle's top-left
// corner: 1 when copied.
KDDB_API int32_t GraphicDrawDCBitmap(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                                     platform::DeviceContext* dc, const KddbRect* rect);
// A metafile picture block: the words 8 (anisotropic), width, height and 0, then the metafile. The
// size is in hundredths of a millimetre (1 to 32767 each way). The out size gets the block's size.
KDDB_API platform::GlobalHandle GraphicMakeMetaFilePictDirect(Graphic* graphic, Drawing* drawing,
                                                              const KddbSize* size, int32_t selectionOnly,
                                                              uint32_t* outSize);
KDDB_API platform::GlobalHandle GraphicMakeMetaFilePictIndirect(Graphic* graphic, Drawing* drawing,
                                                                const KddbSize* size, int32_t selectionOnly,
                                                                uint32_t* outSize);
// A packed DIB of the bitmap picture.
KDDB_API platform::GlobalHandle GraphicMakeDIB(Graphic* graphic, Drawing* drawing, const KddbSize* size,
                                               int32_t screenFormat, int32_t selectionOnly,
                                               uint32_t* outSize);

// A packed DIB (40-byte header, colour table, bits) of the bitmap at the bit count (0: the bitmap's
// own: 1 for monochrome, 32 for colour). Only uncompressed DIBs are written; null otherwise.
KDDB_API platform::GlobalHandle DibFromBitmap(const platform::Bitmap* bitmap, uint32_t compression,
                                              uint16_t bitCount, const platform::Palette* palette,
                                              uint32_t* outSize);
// The number of colour-table entries of a 12-byte core header or an info header.
KDDB_API uint32_t DibNumColors(const void* header);
// The colour table's size in bytes.
KDDB_API uint16_t PaletteSize(const void* header);
// A bitmap of the packed DIB (size bytes, every field checked): of the target size when one is given
// that differs from the DIB's in both directions (stretched, or centred in its own aspect with
// keepAspect), else of its own size. Null for a bad DIB.
KDDB_API platform::Bitmap* BitmapFromDib(const void* dib, size_t size, platform::DeviceContext* dc,
                                         const platform::Palette* palette, const KddbSize* target,
                                         int32_t keepAspect);
// A palette of the DIB's colour table (a DIB without one: 256 black entries); null unless the header
// is a 40-byte one that fits in size.
KDDB_API platform::Palette* CreateDibPalette(const void* dib, size_t size);
