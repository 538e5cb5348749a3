// Pictures of graphics drawn off the screen: into a given device context, a memory bitmap, a
// metafile picture or a packed DIB; and the DIB routines the editor shares.
#include "kddb/Render.h"

#include "AppRecord.h"
#include "GeometryInternal.h"
#include "GraphicInternal.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/RegenMethod.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/GdiObjects.h"
#include "platform/Metafile.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace kddb;

namespace {

// Fits a graphic, or its selected children, to a viewport, draws it into a device context and
// packages the result as a bitmap, a metafile picture or a packed DIB. FitPicture comes first and
// sets the world window; DrawPicture then draws the same set of children. GraphicMakeBitmap feeds
// both the blit to a device and the DIB, while the metafile comes from GraphicDrawDC with a
// recorder as its device. Bitmaps and palettes are returned as new objects that the caller owns,
// and global memory handles are made in ToGlobal. The other routines read DIB headers, colour
// tables and pixels.
constexpr uint16_t kQuickDetail = 0xF; // quick text, line styles and brushes, honoured by GraphicDrawEx2
constexpr uint16_t kPictureMapMode = 8;
constexpr size_t kPictureHeader = 8;
constexpr int32_t kPictureMaxSize = 32767;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

// The regen detail word of the current App with the quick bits set while the scope lasts.
class QuickDetail {
public:
    // The word returned by the setter is kept and written back by the destructor, so the change
    // also ends on an early return. The quick bits are or-ed in, which leaves the other detail
    // bits as they were. Without a current App the scope does nothing.
    QuickDetail() : app_(AppGetCurrentApp()) {
        if (app_) {
            saved_ = RegenMethodSetDetail(app_, 0, RegenMethodGetDetail(app_, 0) | kQuickDetail);
        }
    }
    ~QuickDetail() {
        if (app_) {
            RegenMethodSetDetail(app_, 0, saved_);
        }
    }
    // A copy would write the saved word back a second time, possibly over a later change.
    QuickDetail(const QuickDetail&) = delete;
    QuickDetail& operator=(const QuickDetail&) = delete;

private:
    App* app_;
    uint16_t saved_ = 0;
};

// The given viewport, or one made here and disposed with the scope.
class ViewportUse {
public:
    // ViewportNewEx may fail, so Get() can be null and callers test it before use. A given
    // viewport stays with the caller and keeps the settings made here.
    explicit ViewportUse(Viewport* given) : viewport_(given ? given : ViewportNewEx()), owned_(!given) {}
    ~ViewportUse() {
        if (owned_) {
            ViewportDispose(&viewport_);
        }
    }
    ViewportUse(const ViewportUse&) = delete;
    ViewportUse& operator=(const ViewportUse&) = delete;
    Viewport* Get() const { return viewport_; }

private:
    Viewport* viewport_;
    bool owned_;
};

// The union of the boxes of what the flags draw; false when there is nothing to show.
bool PictureBox(Graphic* graphic, uint32_t flags, Extents* box) {
    // The box starts empty so that the union can grow from nothing; if no child contributes, it
    // stays invalid and the result is false.
    ExtentsMakeEmpty(box);
    if (flags & GF_SELECTED) {
        uint32_t filter = NormaliseFilter(flags);
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, filter); child;
             child = GraphicNext(graphic, &cursor, 0, filter)) {
            // Children flagged GF_UNLIMITED take no part in the fit, though DrawPicture still
            // draws them. A selection of nothing else therefore yields false.
            if (child->flags & GF_UNLIMITED) {
                continue;
            }
            const Extents* own = GraphicGetExtentsSel(child, 0);
            if (ExtentsValid(own)) {
                ExtentsUnion(box, own);
            }
        }
    } else {
        const Extents* own = GraphicGetExtentsSel(graphic, 0);
        if (ExtentsValid(own)) {
            ExtentsCopyFrom(box, own);
        }
    }
    return ExtentsValid(box) != 0;
}

// Walks the children with the same filter and cursor steps as PictureBox, so what is drawn agrees
// with what was measured. The matrix is used only when the graphic is drawn as a whole.
void DrawPicture(Graphic* graphic, uint32_t flags, Viewport* viewport, int32_t mode, const Matrix* matrix) {
    if (flags & GF_SELECTED) {
        uint32_t filter = NormaliseFilter(flags);
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, filter); child;
             child = GraphicNext(graphic, &cursor, 0, filter)) {
            // The walk has already applied the selection, so the flag is taken off before each
            // chosen child is drawn.
            GraphicDrawEx2(child, nullptr, viewport, mode, flags & ~GF_SELECTED);
        }
    } else {
        GraphicDrawEx2(graphic, matrix, viewport, mode, flags);
    }
}

// Fits the viewport's world window to the picture; false when refused.
bool FitPicture(Viewport* viewport, Graphic* graphic, uint32_t flags, int32_t width, int32_t height,
                uint16_t fit) {
    KddbRect rect{0, 0, width, height};
    // ViewportSetExtentsEx receives only the world box and the fit flags, so the viewport must
    // know its pixel rectangle before that call.
    ViewportSetRect(viewport, &rect);
    Extents box{};
    if (!PictureBox(graphic, flags, &box)) {
        return false;
    }
    return ViewportSetExtentsEx(viewport, box.x1, box.y1, box.z1, box.x2, box.y2, box.z2, fit) != 0;
}

// Joins the prefix and the bytes in one movable global block that the caller must free, or returns
// 0. outSize is written only on success, which is why the callers clear it beforehand.
platform::GlobalHandle ToGlobal(const uint8_t* prefix, size_t prefixSize, const std::vector<uint8_t>& bytes,
                                uint32_t* outSize) {
    size_t total = prefixSize + bytes.size();
    // The size is reported in 32 bits, so a larger total is refused and not cut short.
    if (total > UINT32_MAX) {
        return 0;
    }
    platform::GlobalHandle handle =
        platform::GlobalMemAlloc(platform::kGmemMoveable | platform::kGmemZeroInit, total);
    if (!handle) {
        return 0;
    }
    auto* block = static_cast<uint8_t*>(platform::GlobalMemLock(handle));
    // The block has no other owner yet, so it is freed here when it cannot be locked.
    if (!block) {
        platform::GlobalMemFree(handle);
        return 0;
    }
    if (prefixSize) {
        std::memcpy(block, prefix, prefixSize);
    }
    if (!bytes.empty()) {
        std::memcpy(block + prefixSize, bytes.data(), bytes.size());
    }
    platform::GlobalMemUnlock(handle);
    if (outSize) {
        *outSize = static_cast<uint32_t>(total);
    }
    return handle;
}

// Puts the value together from single bytes, lowest first, so the header needs no alignment and
// the machine's byte order does not matter: 28 00 00 00 in hex gives 40.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Gives the full colour table size for the indexed depths. Other depths, such as 24 bits, give 0
// because their pixels carry the colour themselves.
uint32_t ColorsOfBitCount(uint16_t bits) {
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

platform::GlobalHandle MetaFilePict(Graphic* graphic, Drawing* drawing, const KddbSize* size,
                                    int32_t selectionOnly, uint32_t* outSize) {
    if (outSize) {
        *outSize = 0;
    }
    // The upper limit lets each side fit the two bytes it gets in the picture header and stay
    // positive as a signed 16-bit number.
    if (!graphic || !drawing || !size || size->width <= 0 || size->height <= 0 ||
        size->width > kPictureMaxSize || size->height > kPictureMaxSize) {
        return 0;
    }
    platform::MetafileRecorder recorder;
    {
        // Quick detail covers the drawing only; the block ends, and the old detail word returns,
        // before the recording is closed.
        QuickDetail quick;
        KddbRect rect{0, 0, size->width, size->height};
        // The null viewport makes GraphicDrawDC create one of its own, which is gone again when it
        // returns.
        GraphicDrawDC(graphic, drawing, DRAW_MODE_NORMAL, selectionOnly ? GF_SELECTED : GF_NORMAL, &recorder,
                      &rect, nullptr, 0);
    }
    std::vector<uint8_t> bits = recorder.Close();
    if (bits.empty()) {
        return 0;
    }
    // The header holds the map mode, the width and the height as 16-bit numbers with the low byte
    // first, then two zero bytes. A width of 300 is 0x012C and is stored as 2C 01.
    const uint8_t header[kPictureHeader] = {kPictureMapMode,
                                            0,
                                            static_cast<uint8_t>(size->width),
                                            static_cast<uint8_t>(size->width >> 8),
                                            static_cast<uint8_t>(size->height),
                                            static_cast<uint8_t>(size->height >> 8),
                                            0,
                                            0};
    return ToGlobal(header, sizeof header, bits, outSize);
}

} // namespace

KDDB_API void GraphicDrawDC(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                            platform::DeviceContext* dc, const KddbRect* rect, Viewport* viewport, int32_t) {
    if (!graphic || !drawing || !dc || !rect) {
        return;
    }
    ViewportUse use(viewport);
    Viewport* vp = use.Get();
    // A picture without a valid box ends the call here, before the device context is attached or
    // drawn on.
    if (!vp || !FitPicture(vp, graphic, flags, rect->right - rect->left, rect->bottom - rect->top,
                           VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES | VIEWPORT_MARGIN)) {
        return;
    }
    ViewportSetDrawing(vp, drawing);
    ViewportSetGDIStuff(vp, nullptr, dc, 1, 1);
    DrawPicture(graphic, flags, vp, mode, nullptr);
}

// Returns a new bitmap that the caller must delete, or null when the arguments, the viewport or
// the bitmap cannot be used. A graphic that cannot be fitted is no failure: the result is then a
// plain white picture.
KDDB_API platform::Bitmap* GraphicMakeBitmap(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                                             const KddbSize* size, int32_t screenFormat, Viewport* viewport,
                                             int32_t, const Matrix* matrix) {
    if (!graphic || !drawing || !size || size->width <= 0 || size->height <= 0) {
        return nullptr;
    }
    ViewportUse use(viewport);
    Viewport* vp = use.Get();
    if (!vp) {
        return nullptr;
    }
    // The picture's box is laid from the first pixel to the last (width - 1, height - 1): laid onto
    // 0 .. width, its right and bottom edges would fall one pixel past the bitmap.
    bool fitted = FitPicture(vp, graphic, flags, size->width - 1, size->height - 1,
                             VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES);

    // A zero screenFormat gives one bit per pixel. The choice affects only the bitmap, since
    // DRAW_MODE_MONOCHROME is added to the drawing mode in both cases.
    platform::BitmapPtr made = screenFormat
                                   ? platform::CreateCompatibleBitmap(size->width, size->height)
                                   : platform::CreateMonochromeBitmap(size->width, size->height, nullptr, 0);
    if (!made) {
        return nullptr;
    }
    // The picture is ours until it is handed out; the memory device only borrows it.
    std::unique_ptr<platform::Bitmap> picture(new platform::Bitmap(*made));
    made.reset();
    {
        platform::RasterContext memory;
        // SelectObject takes a shared pointer. The empty deleter lets the device hold the bitmap
        // while the unique pointer above remains its one owner.
        platform::BitmapPtr borrowed(picture.get(), [](platform::Bitmap*) {});
        platform::BitmapPtr previous = memory.SelectObject(borrowed);
        if (!previous) {
            return nullptr;
        }
        // The whole bitmap is whitened before drawing, which also settles the pixels the graphic
        // does not touch.
        memory.PatBlt(0, 0, size->width, size->height, platform::kWhiteness);
        if (fitted) {
            QuickDetail quick;
            ViewportSetDrawing(vp, drawing);
            // The viewport gets its drawing and device first and is attached to the device
            // afterwards; the detach and the clearing below undo this in reverse order.
            ViewportSetGDIStuff(vp, nullptr, &memory, 1, 1);
            ViewportAttachDC(vp);
            vp->paletteRealized = 0;
            DrawPicture(graphic, flags, vp, mode | DRAW_MODE_MONOCHROME,
                        (flags & GF_SELECTED) ? nullptr : matrix);
            ViewportDetachDC(vp);
            // A viewport given by the caller outlives the memory device, so its pointer to that
            // device is cleared before the block ends.
            ViewportSetGDIStuff(vp, nullptr, nullptr, 1, 1);
        }
        // The bitmap is taken out of the device before ownership passes to the caller.
        memory.SelectObject(previous);
    }
    return picture.release();
}

// Draws into a monochrome bitmap in memory and copies it to dc in one step, so the device receives
// the finished picture together with its white background. The result is 1 only when that copy
// succeeds.
KDDB_API int32_t GraphicDrawDCBitmap(Graphic* graphic, Drawing* drawing, int32_t mode, uint32_t flags,
                                     platform::DeviceContext* dc, const KddbRect* rect) {
    if (!dc || !rect) {
        return 0;
    }
    KddbSize size{rect->right - rect->left, rect->bottom - rect->top};
    if (size.width <= 0 || size.height <= 0) {
        return 0;
    }
    // Null graphics and drawings are not tested here, because GraphicMakeBitmap refuses them and
    // the null result is caught below.
    std::unique_ptr<platform::Bitmap> bitmap(
        GraphicMakeBitmap(graphic, drawing, mode, flags, &size, 0, nullptr, 0, nullptr));
    if (!bitmap) {
        return 0;
    }
    platform::RasterContext memory;
    platform::BitmapPtr borrowed(bitmap.get(), [](platform::Bitmap*) {});
    platform::BitmapPtr previous = memory.SelectObject(borrowed);
    if (!previous) {
        return 0;
    }
    bool copied =
        dc->BitBlt(rect->left, rect->top, size.width, size.height, &memory, 0, 0, platform::kSrcCopy);
    // The bitmap leaves the memory device whether or not the copy worked, and before its owner
    // deletes it.
    memory.SelectObject(previous);
    return copied ? 1 : 0;
}

KDDB_API platform::GlobalHandle GraphicMakeMetaFilePictDirect(Graphic* graphic, Drawing* drawing,
                                                              const KddbSize* size, int32_t selectionOnly,
                                                              uint32_t* outSize) {
    return MetaFilePict(graphic, drawing, size, selectionOnly, outSize);
}

KDDB_API platform::GlobalHandle GraphicMakeMetaFilePictIndirect(Graphic* graphic, Drawing* drawing,
                                                                const KddbSize* size, int32_t selectionOnly,
                                                                uint32_t* outSize) {
    return MetaFilePict(graphic, drawing, size, selectionOnly, outSize);
}

KDDB_API platform::GlobalHandle GraphicMakeDIB(Graphic* graphic, Drawing* drawing, const KddbSize* size,
                                               int32_t screenFormat, int32_t selectionOnly,
                                               uint32_t* outSize) {
    if (outSize) {
        *outSize = 0;
    }
    // GraphicMakeBitmap checks the graphic, the drawing and the size. The bitmap is only a step on
    // the way: it is deleted on return, after its pixels have been written to the DIB.
    std::unique_ptr<platform::Bitmap> bitmap(GraphicMakeBitmap(graphic, drawing, DRAW_MODE_NORMAL,
                                                               selectionOnly ? GF_SELECTED : GF_NORMAL, size,
                                                               screenFormat, nullptr, 0, nullptr));
    if (!bitmap) {
        return 0;
    }
    return DibFromBitmap(bitmap.get(), platform::kDibRgb, 0, nullptr, outSize);
}

KDDB_API platform::GlobalHandle DibFromBitmap(const platform::Bitmap* bitmap, uint32_t compression,
                                              uint16_t bitCount, const platform::Palette*,
                                              uint32_t* outSize) {
    if (outSize) {
        *outSize = 0;
    }
    // Only the uncompressed form is written; a request for another compression gives 0 and does
    // not fall back to this one.
    if (!bitmap || compression != platform::kDibRgb) {
        return 0;
    }
    // A bitCount of 0 lets the bitmap decide: 1 bit for monochrome, otherwise 32.
    int bits = bitCount ? bitCount : (bitmap->IsMonochrome() ? 1 : 32);
    std::vector<uint8_t> dib = platform::WritePackedDib(*bitmap, bits);
    if (dib.empty()) {
        return 0;
    }
    return ToGlobal(nullptr, 0, dib, outSize);
}

KDDB_API uint32_t DibNumColors(const void* header) {
    if (!header) {
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(header);
    // The core header has its bit count at offset 10 and no field for colours used, so the depth
    // alone decides.
    if (Read32(p) == kCoreHeaderSize) {
        return ColorsOfBitCount(Read16(p + 10));
    }
    uint32_t used = Read32(p + 32);
    // In the larger header a non-zero count at offset 32 wins over the depth: an 8-bit DIB with 16
    // there has 16 colours, with 0 there it has 256. The count is returned as stored, so a caller
    // that reads the table must compare it with the size of its data.
    return used ? used : ColorsOfBitCount(Read16(p + 14));
}

KDDB_API uint16_t PaletteSize(const void* header) {
    if (!header) {
        return 0;
    }
    uint32_t colors = DibNumColors(header);
    bool core = Read32(static_cast<const uint8_t*>(header)) == kCoreHeaderSize;
    // Core headers use 3-byte colour entries, the others 4-byte ones. A full 8-bit table thus
    // takes 768 or 1024 bytes.
    return static_cast<uint16_t>(colors * (core ? 3 : 4));
}

// Decodes a packed DIB into a new bitmap that the caller owns, scaled to the target where one
// applies. Null means that the data could not be read or the scaling failed.
KDDB_API platform::Bitmap* BitmapFromDib(const void* dib, size_t size, platform::DeviceContext*,
                                         const platform::Palette*, const KddbSize* target,
                                         int32_t keepAspect) {
    if (!dib) {
        return nullptr;
    }
    const auto* data = static_cast<const uint8_t*>(dib);
    // Pictures made from DIBs are shown small (splash pictures, previews): decoded once, and no
    // larger than such a use needs.
    platform::DibReadResult read = platform::ReadPackedDib(data, size, platform::kDibPreviewMaxPixels);
    if (!read) {
        return nullptr;
    }
    int width = read.bitmap->Width();
    int height = read.bitmap->Height();
    if (!target || target->width <= 0 || target->height <= 0 || target->width == width ||
        target->height == height) {
        return new platform::Bitmap(*read.bitmap);
    }
    platform::BitmapPtr canvas = platform::CreateCompatibleBitmap(target->width, target->height);
    if (!canvas) {
        return nullptr;
    }
    int x = 0;
    int y = 0;
    int w = target->width;
    int h = target->height;
    if (keepAspect) {
        // The full target height is tried first, and if the width then overflows, the full width
        // is used. A 400 x 200 picture in a 100 x 100 target would need a width of 200, so it
        // becomes 100 x 50 with y = 25. The 64-bit products keep large sizes from overflowing.
        int64_t fitWidth = int64_t(width) * target->height / height;
        if (fitWidth <= target->width) {
            w = static_cast<int>(fitWidth);
        } else {
            h = static_cast<int>(int64_t(height) * target->width / width);
        }
        x = (target->width - w) / 2;
        y = (target->height - h) / 2;
    }
    bool stretched = false;
    {
        platform::RasterContext memory;
        platform::BitmapPtr previous = memory.SelectObject(canvas);
        platform::RasterContext source;
        platform::BitmapPtr sourcePrevious = source.SelectObject(read.bitmap);
        if (!previous || !sourcePrevious) {
            return nullptr;
        }
        // White fills the bands that a picture with kept aspect leaves at the sides or above and
        // below.
        memory.PatBlt(0, 0, target->width, target->height, platform::kWhiteness);
        stretched = memory.StretchBlt(x, y, w, h, &source, 0, 0, width, height, platform::kSrcCopy);
        // Both bitmaps are taken out of their devices before the canvas is copied for the caller.
        source.SelectObject(sourcePrevious);
        memory.SelectObject(previous);
    }
    return stretched ? new platform::Bitmap(*canvas) : nullptr;
}

// Builds a palette from the colour table of a DIB with the 40-byte header; data that is too short
// or has another header size gives null. The palette returned is a new object that the caller
// owns.
KDDB_API platform::Palette* CreateDibPalette(const void* dib, size_t size) {
    if (!dib || size < kInfoHeaderSize) {
        return nullptr;
    }
    const auto* p = static_cast<const uint8_t*>(dib);
    if (Read32(p) != kInfoHeaderSize) {
        return nullptr;
    }
    uint32_t colors = DibNumColors(p);
    // The count comes from the file: it is checked against the data before anything is made of it.
    if (colors > (size - kInfoHeaderSize) / 4) {
        return nullptr; // the colour table runs past the data
    }
    // A DIB without a colour table still gets a palette, made of 256 entries left at their initial
    // value.
    std::vector<platform::PaletteEntry> entries(colors ? colors : 256);
    if (colors) {
        for (uint32_t i = 0; i < colors; ++i) {
            const uint8_t* quad = p + kInfoHeaderSize + 4 * i;
            // The file keeps each colour as blue, green, red and a spare byte, so the first three
            // are read in reverse.
            entries[i] = platform::PaletteEntry{quad[2], quad[1], quad[0], 0};
        }
    }
    platform::PalettePtr palette = platform::CreatePalette(entries);
    return palette ? new platform::Palette(*palette) : nullptr;
}
