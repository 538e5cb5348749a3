// Reading and writing of BMP files and packed DIBs.
#include "platform/Dib.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <map>

namespace platform {

namespace {

// Signature (2 bytes), file size (4), four reserved bytes and the offset of the bits (4). A packed
// DIB has none of this and starts directly with the info header.
constexpr size_t kFileHeaderSize = 14;
// Upper bound for the padded rows of one image, 1 GiB. LoadBmpFile also builds its file size limit
// from it.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

// The readers assemble little-endian values byte by byte, so the data needs no alignment. They
// check no bounds; callers must have done that.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24 as
    // an int would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t* p) {
    return int32_t(U32(p));
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

DibReadResult Fail(DibError error) {
    DibReadResult r;
    r.error = error;
    return r;
}

// A channel described by a bit mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m) {
        // An empty mask keeps shift and max at 0. Counting its trailing zeros would give 32, and
        // shifting a 32-bit value that far is undefined.
        if (m != 0) {
            shift = std::countr_zero(m);
            int bits = std::countr_one(m >> shift);
            // Only the lowest unbroken run of ones counts as the field. A full 32-bit run gets its
            // own case because shifting 1 by 32 is undefined.
            max = bits >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << bits) - 1);
        }
    }
    uint8_t Get(uint32_t pixel) const {
        // A channel without a mask reads as 0, which also avoids the division by zero below.
        if (max == 0) {
            return 0;
        }
        // Masking with max drops bits of a mask with gaps that lie above its lowest run. The value
        // is 64 bits wide because a wide field times 255 overflows 32 bits.
        uint64_t v = ((pixel & mask) >> shift) & max;
        return uint8_t(v * 255 / max);
    }
};

// Walks run-length records (row 0 is the bottom row), handing the sink the pixels that fall inside
// the bitmap: sink.Run(x, y, count, first, second) for an encoded run of count pixels alternating
// the two indices (RLE8: both the same), sink.Absolute(x, y, count, bytes) for an absolute run. The
// pixels of a row past its end are dropped (encoders pad rows past the width); data for a row past
// the last one, a delta past the bitmap's last row and an absolute run past the data are refused.
// Data that ends without an end-of-bitmap mark stands as decoded.
template <typename Sink>
bool WalkRle(const uint8_t* data, size_t size, bool four, int64_t width, int64_t height, Sink& sink) {
    int64_t x = 0;
    int64_t y = 0;
    size_t pos = 0;
    // The part of a run of `count` pixels from x that lies inside the row.
    auto inside = [&](int64_t count) { return x < width ? std::min<int64_t>(count, width - x) : 0; };
    // Records are at least two bytes, so a single leftover byte at the end is ignored.
    while (pos + 2 <= size) {
        uint8_t count = data[pos];
        uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            if (y >= height) {
                return false;
            }
            // In RLE4 the high nibble is the first pixel: count 5 with value 0x12 gives the
            // indices 1, 2, 1, 2, 1.
            uint8_t first = four ? uint8_t(value >> 4) : value;
            uint8_t second = four ? uint8_t(value & 0x0F) : value;
            if (int64_t n = inside(count)) {
                sink.Run(x, y, n, first, second);
            }
            // x advances by the full count even when the run was clipped, so later runs in the
            // same row stay outside until an end of line resets x or a delta moves on. A delta
            // changes y but keeps this x.
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (pos + 2 > size) {
                return false;
            }
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            // y may equal height here, just as after the end of the last row. Only a following run
            // is then refused; an end-of-bitmap mark is still fine.
            if (y > height) {
                return false;
            }
        } else { // an absolute run of `value` pixels, padded to a 16-bit boundary
            // Values 0 to 2 are taken by the escapes above, so value is at least 3. Five RLE4
            // pixels need 3 bytes and occupy 4; four RLE8 pixels need 4 and occupy 4.
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            // pos never exceeds size, so the subtraction cannot wrap. The padding byte must be
            // present too, even for the last record.
            if (padded > size - pos || y >= height) {
                return false;
            }
            if (int64_t n = inside(value)) {
                sink.Absolute(x, y, n, data + pos);
            }
            x += value;
            pos += padded;
        }
    }
    return true;
}

// A sink that only checks.
struct RleCheck {
    void Run(int64_t, int64_t, int64_t, uint8_t, uint8_t) {}
    void Absolute(int64_t, int64_t, int64_t, const uint8_t*) {}
};

// Everything a DIB's headers say, checked against the data.
struct DibLayout {
    int64_t width = 0;
    int64_t rows = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    uint32_t compression = kDibRgb;
    uint32_t masks[3] = {0, 0, 0};
    // Counted from the info header, like the bits offset passed to ReadLayout.
    size_t tableOffset = 0;
    // Blue, green, red and a reserved byte; the 12-byte header uses entries of 3 bytes without the
    // reserved one.
    size_t entrySize = 4;
    // The number of table entries actually present, after a count of 0 in the header has been
    // resolved.
    uint64_t colors = 0;
    uint64_t stride = 0;
    // Points into the caller's buffer, which must outlive the layout.
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0; // the run-length data, or the bytes behind the bits offset
    bool Rle() const { return compression == kDibRle8 || compression == kDibRle4; }
};

// Reads and checks the headers, the colour table and the extent of the bits; `bitsOffset` is where
// the bits start, counted from the info header, or 0 to take them right after the colour table.
// Run-length data is walked (not decoded) to check it.
DibError ReadLayout(const uint8_t* data, size_t size, size_t bitsOffset, uint64_t maxPixels, DibLayout& l) {
    if (data == nullptr || size < 4) {
        return DibError::Truncated;
    }
    uint32_t headerSize = U32(data);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        return DibError::BadHeaderSize;
    }
    // From here on the fixed fields can be read without further checks, including the masks at
    // bytes 40 to 51 in headers of 52 bytes or more.
    if (size < headerSize) {
        return DibError::Truncated;
    }
    unsigned planes;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    int64_t height;
    bool core = headerSize == 12;
    if (core) {
        l.width = U16(data + 4);
        height = U16(data + 6);
        planes = U16(data + 8);
        l.bitCount = U16(data + 10);
        l.entrySize = 3;
    } else {
        l.width = I32(data + 4);
        height = I32(data + 8);
        planes = U16(data + 12);
        l.bitCount = U16(data + 14);
        l.compression = U32(data + 16);
        sizeImage = U32(data + 20);
        colorsUsed = U32(data + 32);
    }
    if (planes != 1) {
        return DibError::BadPlanes;
    }
    unsigned bitCount = l.bitCount;
    bool knownBits = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 ||
                     (!core && (bitCount == 16 || bitCount == 32));
    if (!knownBits) {
        return DibError::BadBitCount;
    }
    uint32_t compression = l.compression;
    bool compressionFits = compression == kDibRgb || (compression == kDibRle8 && bitCount == 8) ||
                           (compression == kDibRle4 && bitCount == 4) ||
                           (compression == kDibBitFields && (bitCount == 16 || bitCount == 32));
    if (!compressionFits) {
        return DibError::BadCompression;
    }
    l.topDown = height < 0;
    // height is held in 64 bits, so negating even the smallest 32-bit value does not overflow.
    l.rows = l.topDown ? -height : height;
    // Run-length data is walked from the bottom row upwards, so it is refused together with a
    // negative height.
    if (l.width <= 0 || l.rows == 0 || (l.topDown && l.Rle())) {
        return DibError::BadDimensions;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, or
    // 16 bytes.
    l.stride = ((uint64_t(l.width) * bitCount + 31) / 32) * 4;
    // Width and rows are at most 2^31 each, so neither product overflows 64 bits. A caller can
    // lower the pixel limit through maxPixels but not raise it above kDibMaxPixels.
    if (uint64_t(l.width) * uint64_t(l.rows) > std::min(maxPixels, kDibMaxPixels) ||
        l.stride * uint64_t(l.rows) > kMaxImageBytes) {
        return DibError::TooLarge;
    }
    uint64_t imageBytes = l.stride * uint64_t(l.rows);

    // Bit-field masks follow a 40-byte header, or sit inside the larger ones.
    l.masks[0] = bitCount == 32 ? 0xFF0000 : 0x7C00;
    l.masks[1] = bitCount == 32 ? 0x00FF00 : 0x03E0;
    l.masks[2] = bitCount == 32 ? 0x0000FF : 0x001F;
    l.tableOffset = headerSize;
    // Without bit fields the defaults above stand: 5 bits per channel for 16-bit pixels and 8 for
    // 32-bit ones. Explicit masks start at byte 40 either way, but only behind a 40-byte header do
    // they push the colour table back, to byte 52.
    if (compression == kDibBitFields) {
        const uint8_t* m = data + 40;
        if (headerSize == 40) {
            if (size - headerSize < 12) {
                return DibError::Truncated;
            }
            l.tableOffset += 12;
        }
        l.masks[0] = U32(m);
        l.masks[1] = U32(m + 4);
        l.masks[2] = U32(m + 8);
    }

    l.colors = colorsUsed;
    // With a palette a count of 0 means a full one, 16 entries for 4 bits. Deeper images need no
    // table, so there 0 means none, but one that is present still has to be stepped over to find
    // the bits.
    if (bitCount <= 8) {
        uint64_t maxColors = uint64_t(1) << bitCount;
        if (l.colors == 0) {
            l.colors = maxColors;
        } else if (l.colors > maxColors) {
            return DibError::BadColorCount;
        }
    } else if (l.colors > 65536) {
        return DibError::BadColorCount;
    }
    uint64_t tableEnd = l.tableOffset + l.colors * l.entrySize;
    if (tableEnd > size) {
        return DibError::Truncated;
    }
    // FileBitsOffset never yields 0, so this case arises for packed DIBs only.
    if (bitsOffset == 0) {
        bitsOffset = size_t(tableEnd);
    } else if (bitsOffset < tableEnd || bitsOffset > size) {
        return DibError::BadOffset;
    }
    size_t available = size - bitsOffset;
    l.bits = data + bitsOffset;
    l.bitsSize = available;

    if (l.Rle()) {
        // The length of run-length data cannot be worked out from the dimensions, so the header
        // has to give it.
        if (sizeImage == 0) {
            return DibError::BadImageSize;
        }
        if (sizeImage > available) {
            return DibError::Truncated;
        }
        l.bitsSize = sizeImage;
        RleCheck check;
        if (!WalkRle(l.bits, l.bitsSize, compression == kDibRle4, l.width, l.rows, check)) {
            return DibError::BadRleData;
        }
    } else if (available < imageBytes) {
        // An image-size field smaller than the padded rows says nothing more: the rows must be there.
        return DibError::Truncated;
    }
    return DibError::None;
}

// The decoded image, pixel for pixel.
DibReadResult Decode(const uint8_t* data, const DibLayout& l) {
    DibReadResult result;
    result.topDown = l.topDown;
    result.bitCount = int(l.bitCount);
    result.colorTable.reserve(size_t(l.colors));
    for (uint64_t i = 0; i < l.colors; ++i) {
        const uint8_t* e = data + l.tableOffset + i * l.entrySize;
        // Table entries are stored blue, green, red.
        result.colorTable.push_back(Rgb(e[2], e[1], e[0]));
    }
    // Always 256 entries, so an 8-bit pixel of 200 in an image with a 10-colour table reads black
    // instead of running past the end. Tables of deeper images may be longer; the loop stops at
    // 256.
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < result.colorTable.size() && i < palette.size(); ++i) {
        ColorRef c = result.colorTable[i];
        palette[i] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    }

    // The narrowing to int is sound: a row takes at least 4 bytes, so the 1 GiB limit keeps rows
    // at or below 2^28.
    auto bitmap = std::make_shared<Bitmap>(int(l.width), int(l.rows), false);
    QImage& image = bitmap->Image();
    // A null image means the pixels could not be allocated; the result then carries the colour
    // table but no bitmap.
    if (image.isNull()) {
        result.error = DibError::TooLarge;
        return result;
    }
    const int64_t width = l.width;
    const int64_t rows = l.rows;
    if (l.Rle()) {
        // Pixels that no record sets keep the first colour of the table.
        image.fill(palette[0]);
        struct Painter {
            QImage& image;
            const std::vector<QRgb>& palette;
            int64_t rows;
            bool four;
            // WalkRle counts rows from the bottom while scan lines count from the top. WalkRle has
            // already clipped x and n to the row, so the methods below write without checks.
            QRgb* Row(int64_t y) { return reinterpret_cast<QRgb*>(image.scanLine(int(rows - 1 - y))); }
            void Run(int64_t x, int64_t y, int64_t n, uint8_t first, uint8_t second) {
                QRgb* out = Row(y) + x;
                for (int64_t i = 0; i < n; ++i) {
                    // The alternation starts at the run's first pixel, whatever column that is.
                    out[i] = palette[(i % 2 == 0) ? first : second];
                }
            }
            void Absolute(int64_t x, int64_t y, int64_t n, const uint8_t* in) {
                QRgb* out = Row(y) + x;
                for (int64_t i = 0; i < n; ++i) {
                    out[i] = palette[four ? ((i % 2 == 0) ? (in[i / 2] >> 4) : (in[i / 2] & 0x0F)) : in[i]];
                }
            }
        } painter{image, palette, rows, l.compression == kDibRle4};
        // The return value can be dropped because ReadLayout has walked the same bytes with the
        // same dimensions and found them good.
        WalkRle(l.bits, l.bitsSize, l.compression == kDibRle4, width, rows, painter);
        result.bitmap = std::move(bitmap);
        return result;
    }
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    for (int64_t row = 0; row < rows; ++row) {
        // Row `row` of the data is image row `y`.
        int64_t y = l.topDown ? row : rows - 1 - row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const uint8_t* in = l.bits + row * l.stride;
        for (int64_t x = 0; x < width; ++x) {
            switch (l.bitCount) {
            case 1:
                // The top bit is the leftmost pixel: x = 10 reads byte 1 and shifts it right by 5.
                out[x] = palette[(in[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = palette[(x % 2 == 0) ? (in[x / 2] >> 4) : (in[x / 2] & 0x0F)];
                break;
            case 8:
                out[x] = palette[in[x]];
                break;
            case 16: {
                // With the default masks 0x7C00 has 31 in red and 0 elsewhere, giving (255, 0, 0).
                uint32_t p = U16(in + 2 * x);
                out[x] = qRgb(red.Get(p), green.Get(p), blue.Get(p));
                break;
            }
            case 24:
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default: {
                // Only 32-bit pixels get here. Their bits outside the three masks are ignored, and
                // qRgb makes the pixel opaque.
                uint32_t p = U32(in + 4 * x);
                out[x] = qRgb(red.Get(p), green.Get(p), blue.Get(p));
                break;
            }
            }
        }
    }
    result.bitmap = std::move(bitmap);
    return result;
}

DibReadResult ReadDib(const uint8_t* data, size_t size, size_t bitsOffset, uint64_t maxPixels) {
    DibLayout layout;
    DibError error = ReadLayout(data, size, bitsOffset, maxPixels, layout);
    return error == DibError::None ? Decode(data, layout) : Fail(error);
}

// The bits offset of a BMP file, counted from its info header; an error when the file header is bad.
DibError FileBitsOffset(const uint8_t* data, size_t size, size_t* offset) {
    if (data == nullptr || size < kFileHeaderSize) {
        return DibError::Truncated;
    }
    if (data[0] != 'B' || data[1] != 'M') {
        return DibError::BadSignature;
    }
    uint32_t fileSize = U32(data + 2);
    // The offset is counted from the start of the file. Exactly 14 must be refused below, since it
    // would become 0, which ReadLayout takes as "right after the colour table".
    uint32_t offBits = U32(data + 10);
    // Bytes beyond the stated size are tolerated; only a file shorter than its header says is
    // refused.
    if (fileSize > size) {
        return DibError::BadFileSize;
    }
    // Bits at the very start of the info header would overlap it.
    if (offBits <= kFileHeaderSize || offBits > size) {
        return DibError::BadOffset;
    }
    *offset = offBits - kFileHeaderSize;
    return DibError::None;
}

} // namespace

const char* DibErrorText(DibError error) {
    switch (error) {
    case DibError::None:
        return "no error";
    case DibError::Truncated:
        return "the bitmap data is truncated";
    case DibError::BadSignature:
        return "the file is not a bitmap file";
    case DibError::BadFileSize:
        return "the bitmap file is shorter than its header says";
    case DibError::BadHeaderSize:
        return "the bitmap header has an unknown size";
    case DibError::BadDimensions:
        return "the bitmap has an invalid width or height";
    case DibError::BadPlanes:
        return "the bitmap has an invalid number of planes";
    case DibError::BadBitCount:
        return "the bitmap has an unsupported number of bits per pixel";
    case DibError::BadCompression:
        return "the bitmap has an unsupported compression";
    case DibError::BadColorCount:
        return "the bitmap's colour count does not fit its bits per pixel";
    case DibError::BadOffset:
        return "the bitmap's pixel offset lies outside the data";
    case DibError::BadImageSize:
        return "the bitmap's image size disagrees with its dimensions";
    case DibError::TooLarge:
        return "the bitmap is too large";
    case DibError::BadRleData:
        return "the bitmap's compressed data is damaged";
    case DibError::FileUnreadable:
        return "the bitmap file cannot be read";
    }
    // Reached by values that match no case, such as an integer cast to DibError.
    return "unknown bitmap error";
}

// Runs the same checks as ReadPackedDib without allocating an image, so a DIB that passes can
// still fail to decode when the image cannot be created.
DibError CheckPackedDib(const uint8_t* data, size_t size, uint64_t maxPixels) {
    DibLayout layout;
    return ReadLayout(data, size, 0, maxPixels, layout);
}

DibReadResult ReadPackedDib(const uint8_t* data, size_t size, uint64_t maxPixels) {
    return ReadDib(data, size, 0, maxPixels);
}

DibReadResult ReadBmpFile(const uint8_t* data, size_t size, uint64_t maxPixels) {
    size_t offset = 0;
    DibError error = FileBitsOffset(data, size, &offset);
    if (error != DibError::None) {
        return Fail(error);
    }
    // FileBitsOffset has made sure of at least 14 bytes, so the subtraction cannot wrap.
    return ReadDib(data + kFileHeaderSize, size - kFileHeaderSize, offset, maxPixels);
}

DibError CheckBmpFile(const uint8_t* data, size_t size, uint64_t maxPixels) {
    size_t offset = 0;
    DibError error = FileBitsOffset(data, size, &offset);
    DibLayout layout;
    // ReadLayout runs only after a good file header, because the pointer and size passed to it
    // depend on that check.
    return error != DibError::None
               ? error
               : ReadLayout(data + kFileHeaderSize, size - kFileHeaderSize, offset, maxPixels, layout);
}

DibReadResult LoadBmpFile(const std::string& path, uint64_t maxPixels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(DibError::FileUnreadable);
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    // Leaves room for the largest pixel data, a table of 65536 entries of 4 bytes and the headers,
    // and is tested before the buffer is allocated. A failed tellg gives -1.
    if (length < 0 || uint64_t(length) > kMaxImageBytes + 65536 * 4 + 1024) {
        return Fail(length < 0 ? DibError::FileUnreadable : DibError::TooLarge);
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file skips the read and is reported as truncated by ReadBmpFile.
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        return Fail(DibError::FileUnreadable);
    }
    return ReadBmpFile(bytes.data(), bytes.size(), maxPixels);
}

// Returns an empty vector for a null image, an unsupported depth (16 included) or an image with
// more colours than the depth can index; colours are never reduced to fit.
std::vector<uint8_t> WritePackedDib(const Bitmap& bitmap, int bitCount) {
    const QImage& image = bitmap.Image();
    if (image.isNull() ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
        return {};
    }
    int width = image.width();
    int height = image.height();
    std::vector<QRgb> table;
    std::map<QRgb, uint32_t> indexOf;
    if (bitCount <= 8) {
        size_t maxColors = size_t(1) << bitCount;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                // The alpha byte is cleared so that pixels differing only in alpha share one table
                // entry.
                QRgb c = row[x] & 0xFFFFFF;
                // A new colour gets the current table size as its index, so indices follow first
                // appearance from the top left. At 1 bit a third distinct colour makes the
                // function give up.
                if (indexOf.emplace(c, uint32_t(table.size())).second) {
                    table.push_back(c);
                    if (table.size() > maxColors) {
                        return {};
                    }
                }
            }
        }
    }
    size_t stride = ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
    std::vector<uint8_t> out;
    out.reserve(40 + table.size() * 4 + stride * size_t(height));
    Put32(out, 40);
    Put32(out, uint32_t(width));
    // A positive height marks the rows as bottom-up, which the row loop below has to match.
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, uint32_t(bitCount));
    Put32(out, kDibRgb);
    Put32(out, uint32_t(stride * size_t(height)));
    Put32(out, 0);
    Put32(out, 0);
    // Lands at byte 32 of the header, where WriteBmpFile reads it back. It is 0 for 24 and 32
    // bits, which have no table.
    Put32(out, uint32_t(table.size()));
    Put32(out, 0);
    for (QRgb c : table) {
        out.push_back(uint8_t(qBlue(c)));
        out.push_back(uint8_t(qGreen(c)));
        out.push_back(uint8_t(qRed(c)));
        out.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - row));
        size_t start = out.size();
        // The zero fill provides the row padding, the unused fourth byte of 32-bit pixels, and the
        // clear bits that the 1- and 4-bit cases OR into.
        out.resize(start + stride, 0);
        // Taken after the resize, which could move the buffer.
        uint8_t* p = out.data() + start;
        for (int x = 0; x < width; ++x) {
            QRgb c = in[x] & 0xFFFFFF;
            switch (bitCount) {
            case 1:
                // The first pass has seen every pixel, so the lookup always finds its colour and
                // inserts nothing. Index 1 at x = 10 sets 0x20 in byte 1.
                p[x / 8] = uint8_t(p[x / 8] | (indexOf[c] << (7 - x % 8)));
                break;
            case 4:
                p[x / 2] = uint8_t(p[x / 2] | (indexOf[c] << ((x % 2 == 0) ? 4 : 0)));
                break;
            case 8:
                p[x] = uint8_t(indexOf[c]);
                break;
            case 24:
                p[3 * x] = uint8_t(qBlue(c));
                p[3 * x + 1] = uint8_t(qGreen(c));
                p[3 * x + 2] = uint8_t(qRed(c));
                break;
            default:
                p[4 * x] = uint8_t(qBlue(c));
                p[4 * x + 1] = uint8_t(qGreen(c));
                p[4 * x + 2] = uint8_t(qRed(c));
                break;
            }
        }
    }
    return out;
}

std::vector<uint8_t> WriteBmpFile(const Bitmap& bitmap, int bitCount) {
    std::vector<uint8_t> dib = WritePackedDib(bitmap, bitCount);
    if (dib.empty()) {
        return {};
    }
    // The colour count from byte 32, times 4 bytes per entry. With two colours the bits start at
    // 14 + 40 + 8 = 62.
    uint32_t tableSize = U32(dib.data() + 32) * 4;
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + dib.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(kFileHeaderSize + dib.size()));
    Put32(out, 0);
    Put32(out, uint32_t(kFileHeaderSize + 40 + tableSize));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

BrushPtr CreateDibPatternBrush(const uint8_t* packedDib, size_t size) {
    DibReadResult dib = ReadPackedDib(packedDib, size, kDibBrushMaxPixels);
    // Testing the bitmap rather than the error is enough, because each failing path leaves it
    // empty.
    if (!dib.bitmap) {
        return nullptr;
    }
    return std::make_shared<Brush>(BrushStyle::Pattern, 0, HatchStyle::Horizontal, std::move(dib.bitmap));
}

} // namespace platform
