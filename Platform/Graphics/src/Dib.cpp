// Reading and writing of BMP files and packed DIBs.
#include "platform/Dib.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <map>

namespace platform {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26; // 64 Mi pixels, 256 MiB as 32-bit pixels
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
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
        if (m != 0) {
            shift = std::countr_zero(m);
            int bits = std::countr_one(m >> shift);
            max = bits >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << bits) - 1);
        }
    }
    uint8_t Get(uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        uint64_t v = ((pixel & mask) >> shift) & max;
        return uint8_t(v * 255 / max);
    }
};

// Decodes run-length data into palette indices (row 0 is the bottom row); false on data that runs
// outside the bitmap or past its end.
bool DecodeRle(const uint8_t* data, size_t size, bool four, int width, int height,
               std::vector<uint8_t>& indices) {
    indices.assign(size_t(width) * size_t(height), 0);
    int64_t x = 0;
    int64_t y = 0;
    size_t pos = 0;
    auto put = [&](uint8_t index) {
        if (x >= width || y >= height) {
            return false;
        }
        indices[size_t(y) * size_t(width) + size_t(x)] = index;
        ++x;
        return true;
    };
    while (pos + 2 <= size) {
        uint8_t count = data[pos];
        uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                uint8_t index = four ? uint8_t((i % 2 == 0) ? (value >> 4) : (value & 0x0F)) : value;
                if (!put(index)) {
                    return false;
                }
            }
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
            if (x > width || y > height) {
                return false;
            }
        } else { // an absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            if (padded > size - pos) {
                return false;
            }
            for (int i = 0; i < value; ++i) {
                uint8_t index = four ? uint8_t((i % 2 == 0) ? (data[pos + size_t(i / 2)] >> 4)
                                                            : (data[pos + size_t(i / 2)] & 0x0F))
                                     : data[pos + size_t(i)];
                if (!put(index)) {
                    return false;
                }
            }
            pos += padded;
        }
    }
    // The data ended without an end-of-bitmap mark: what was decoded stands.
    return true;
}

// Reads a packed DIB; `bitsOffset` is where the bits start, counted from the info header, or 0 to take
// them right after the colour table.
DibReadResult ReadDib(const uint8_t* data, size_t size, size_t bitsOffset) {
    if (data == nullptr || size < 4) {
        return Fail(DibError::Truncated);
    }
    uint32_t headerSize = U32(data);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        return Fail(DibError::BadHeaderSize);
    }
    if (size < headerSize) {
        return Fail(DibError::Truncated);
    }
    int64_t width;
    int64_t height;
    unsigned planes;
    unsigned bitCount;
    uint32_t compression = kDibRgb;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    size_t entrySize = 4;
    bool core = headerSize == 12;
    if (core) {
        width = U16(data + 4);
        height = U16(data + 6);
        planes = U16(data + 8);
        bitCount = U16(data + 10);
        entrySize = 3;
    } else {
        width = I32(data + 4);
        height = I32(data + 8);
        planes = U16(data + 12);
        bitCount = U16(data + 14);
        compression = U32(data + 16);
        sizeImage = U32(data + 20);
        colorsUsed = U32(data + 32);
    }
    if (planes != 1) {
        return Fail(DibError::BadPlanes);
    }
    bool knownBits = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 ||
                     (!core && (bitCount == 16 || bitCount == 32));
    if (!knownBits) {
        return Fail(DibError::BadBitCount);
    }
    bool compressionFits = compression == kDibRgb || (compression == kDibRle8 && bitCount == 8) ||
                           (compression == kDibRle4 && bitCount == 4) ||
                           (compression == kDibBitFields && (bitCount == 16 || bitCount == 32));
    if (!compressionFits) {
        return Fail(DibError::BadCompression);
    }
    bool topDown = height < 0;
    int64_t rows = topDown ? -height : height;
    bool rle = compression == kDibRle8 || compression == kDibRle4;
    if (width <= 0 || rows == 0 || (topDown && rle)) {
        return Fail(DibError::BadDimensions);
    }
    uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    if (uint64_t(width) * uint64_t(rows) > kMaxPixels || stride * uint64_t(rows) > kMaxImageBytes) {
        return Fail(DibError::TooLarge);
    }
    uint64_t imageBytes = stride * uint64_t(rows);

    // Bit-field masks follow a 40-byte header, or sit inside the larger ones.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    size_t tableOffset = headerSize;
    if (compression == kDibBitFields) {
        const uint8_t* m = data + 40;
        if (headerSize == 40) {
            if (size - headerSize < 12) {
                return Fail(DibError::Truncated);
            }
            tableOffset += 12;
        }
        masks[0] = U32(m);
        masks[1] = U32(m + 4);
        masks[2] = U32(m + 8);
    }

    uint64_t colors = colorsUsed;
    if (bitCount <= 8) {
        uint64_t maxColors = uint64_t(1) << bitCount;
        if (colors == 0) {
            colors = maxColors;
        } else if (colors > maxColors) {
            return Fail(DibError::BadColorCount);
        }
    } else if (colors > 65536) {
        return Fail(DibError::BadColorCount);
    }
    uint64_t tableEnd = tableOffset + colors * entrySize;
    if (tableEnd > size) {
        return Fail(DibError::Truncated);
    }
    if (bitsOffset == 0) {
        bitsOffset = size_t(tableEnd);
    } else if (bitsOffset < tableEnd || bitsOffset > size) {
        return Fail(DibError::BadOffset);
    }
    size_t available = size - bitsOffset;
    const uint8_t* bits = data + bitsOffset;

    DibReadResult result;
    result.topDown = topDown;
    result.bitCount = int(bitCount);
    for (uint64_t i = 0; i < colors; ++i) {
        const uint8_t* e = data + tableOffset + i * entrySize;
        result.colorTable.push_back(Rgb(e[2], e[1], e[0]));
    }

    std::vector<uint8_t> rleIndices;
    if (rle) {
        if (sizeImage == 0) {
            return Fail(DibError::BadImageSize);
        }
        if (sizeImage > available) {
            return Fail(DibError::Truncated);
        }
        if (!DecodeRle(bits, sizeImage, compression == kDibRle4, int(width), int(rows), rleIndices)) {
            return Fail(DibError::BadRleData);
        }
    } else {
        if (sizeImage != 0 && sizeImage < imageBytes) {
            return Fail(DibError::BadImageSize);
        }
        if (available < imageBytes) {
            return Fail(DibError::Truncated);
        }
    }

    auto bitmap = std::make_shared<Bitmap>(int(width), int(rows), false);
    QImage& image = bitmap->Image();
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    auto tableColor = [&](uint32_t index) -> QRgb {
        if (index >= result.colorTable.size()) {
            return qRgb(0, 0, 0);
        }
        ColorRef c = result.colorTable[index];
        return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    };
    for (int64_t row = 0; row < rows; ++row) {
        // Row `row` of the data is image row `y`.
        int64_t y = topDown ? row : rows - 1 - row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        if (rle) {
            const uint8_t* in = rleIndices.data() + size_t(row) * size_t(width);
            for (int64_t x = 0; x < width; ++x) {
                out[x] = tableColor(in[x]);
            }
            continue;
        }
        const uint8_t* in = bits + row * stride;
        for (int64_t x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
                out[x] = tableColor((in[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                out[x] = tableColor((x % 2 == 0) ? (in[x / 2] >> 4) : (in[x / 2] & 0x0F));
                break;
            case 8:
                out[x] = tableColor(in[x]);
                break;
            case 16: {
                uint32_t p = U16(in + 2 * x);
                out[x] = qRgb(red.Get(p), green.Get(p), blue.Get(p));
                break;
            }
            case 24:
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default: {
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
    return "unknown bitmap error";
}

DibReadResult ReadPackedDib(const uint8_t* data, size_t size) {
    return ReadDib(data, size, 0);
}

DibReadResult ReadBmpFile(const uint8_t* data, size_t size) {
    if (data == nullptr || size < kFileHeaderSize) {
        return Fail(DibError::Truncated);
    }
    if (data[0] != 'B' || data[1] != 'M') {
        return Fail(DibError::BadSignature);
    }
    uint32_t fileSize = U32(data + 2);
    uint32_t offBits = U32(data + 10);
    if (fileSize > size) {
        return Fail(DibError::BadFileSize);
    }
    if (offBits < kFileHeaderSize || offBits > size) {
        return Fail(DibError::BadOffset);
    }
    // Bits at the very start of the info header would overlap it; ReadDib refuses that.
    size_t offset = offBits - kFileHeaderSize;
    if (offset == 0) {
        return Fail(DibError::BadOffset);
    }
    return ReadDib(data + kFileHeaderSize, size - kFileHeaderSize, offset);
}

DibReadResult LoadBmpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(DibError::FileUnreadable);
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    if (length < 0 || uint64_t(length) > kMaxImageBytes + 65536 * 4 + 1024) {
        return Fail(length < 0 ? DibError::FileUnreadable : DibError::TooLarge);
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        return Fail(DibError::FileUnreadable);
    }
    return ReadBmpFile(bytes.data(), bytes.size());
}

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
                QRgb c = row[x] & 0xFFFFFF;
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
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, uint32_t(bitCount));
    Put32(out, kDibRgb);
    Put32(out, uint32_t(stride * size_t(height)));
    Put32(out, 0);
    Put32(out, 0);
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
        out.resize(start + stride, 0);
        uint8_t* p = out.data() + start;
        for (int x = 0; x < width; ++x) {
            QRgb c = in[x] & 0xFFFFFF;
            switch (bitCount) {
            case 1:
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
    DibReadResult dib = ReadPackedDib(packedDib, size);
    if (!dib.bitmap) {
        return nullptr;
    }
    return std::make_shared<Brush>(BrushStyle::Pattern, 0, HatchStyle::Horizontal, std::move(dib.bitmap));
}

} // namespace platform
