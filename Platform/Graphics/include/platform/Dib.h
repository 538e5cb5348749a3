// Device-independent bitmaps: BMP files and packed DIBs (an info header, the colour table, the bits).
#pragma once

#include "platform/GdiObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Compression codes of the info header.
constexpr uint32_t kDibRgb = 0;
constexpr uint32_t kDibRle8 = 1;
constexpr uint32_t kDibRle4 = 2;
constexpr uint32_t kDibBitFields = 3;

enum class DibError {
    None,
    Truncated,      // the data ends inside a header, the colour table or the bits
    BadSignature,   // a file that does not start with "BM"
    BadFileSize,    // the file header's size is larger than the file
    BadHeaderSize,  // an info header size that no known header has
    BadDimensions,  // width not positive, height 0, or a top-down compressed bitmap
    BadPlanes,      // planes other than 1
    BadBitCount,    // bits per pixel other than 1, 4, 8, 16, 24, 32
    BadCompression, // unknown compression, or one that does not fit the bit count
    BadColorCount,  // more colours used than the bit count allows
    BadOffset,      // the bits offset points into the headers or past the end
    BadImageSize,   // the image size disagrees with the bits
    TooLarge,       // width x height x bits per pixel beyond what is accepted
    BadRleData,     // run-length data that runs past the bitmap or the data
    FileUnreadable, // the file cannot be opened or read
};

// A readable text for an error ("the DIB data is truncated", ...).
const char* DibErrorText(DibError error);

struct DibReadResult {
    BitmapPtr bitmap; // null on error
    DibError error = DibError::None;
    bool topDown = false;
    int bitCount = 0;
    std::vector<ColorRef> colorTable;
    explicit operator bool() const { return bitmap != nullptr; }
};

// The most pixels a DIB may decode to: in general (64 Mi pixels, 256 MiB of 32-bit pixels), and for
// the uses that need far less: pictures shown small (thumbnails, previews, splash pictures) and
// pattern brushes. A run-length bitmap of a few bytes may describe an image of any size: each use
// bounds what it decodes.
constexpr uint64_t kDibMaxPixels = uint64_t(1) << 26;
constexpr uint64_t kDibPreviewMaxPixels = uint64_t(1) << 22;
constexpr uint64_t kDibBrushMaxPixels = uint64_t(1) << 20;

// Reads a packed DIB: an info header (12, 40, 52, 56, 108 or 124 bytes), optional bit-field masks,
// the colour table and the bits, every field checked against the data; an image of more than
// maxPixels pixels is refused (TooLarge). Run-length rows padded past the width lose the pixels
// past their end; data past the last row is refused.
DibReadResult ReadPackedDib(const uint8_t* data, size_t size, uint64_t maxPixels = kDibMaxPixels);
// Reads a BMP file: the 14-byte file header, then a packed DIB whose bits start at the file header's offset.
DibReadResult ReadBmpFile(const uint8_t* data, size_t size, uint64_t maxPixels = kDibMaxPixels);
DibReadResult LoadBmpFile(const std::string& path, uint64_t maxPixels = kDibMaxPixels);
// The checks of ReadPackedDib and ReadBmpFile without decoding a pixel (run-length records are
// walked, nothing is allocated): DibError::None when the reader would accept the data.
DibError CheckPackedDib(const uint8_t* data, size_t size, uint64_t maxPixels = kDibMaxPixels);
DibError CheckBmpFile(const uint8_t* data, size_t size, uint64_t maxPixels = kDibMaxPixels);

// A packed DIB of the bitmap: 40-byte info header, bottom-up, uncompressed; 1, 4 and 8 bits per pixel
// with a colour table of the bitmap's colours (empty result when it has more colours than fit), 24 or 32
// without one. An empty result for a null bitmap or another bit count.
std::vector<uint8_t> WritePackedDib(const Bitmap& bitmap, int bitCount);
std::vector<uint8_t> WriteBmpFile(const Bitmap& bitmap, int bitCount);

// A pattern brush of a packed DIB (its colours from the colour table); null for a bad DIB or one of
// more than kDibBrushMaxPixels pixels.
BrushPtr CreateDibPatternBrush(const uint8_t* packedDib, size_t size);

} // namespace platform
