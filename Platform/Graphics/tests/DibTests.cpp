// Reading and writing packed DIBs and BMP files, and the refusal of damaged headers.
#include "TestSupport.h"

#include "platform/Dib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace platform {
namespace {

using namespace test;
using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as the DIB format stores its numbers. Bits above the lower 16 are
// dropped, which Put32 relies on when it splits a value into halves.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Overwrites a field in place, low byte first. The four bytes from the given position must already
// exist, so the damage cases apply it before the data is shortened.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}
void Set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A 40-byte info header, a colour table and the bits.
Bytes MakeDib(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression, uint32_t sizeImage,
              const std::vector<ColorRef>& table, const Bytes& bits, uint32_t colorsUsed = UINT32_MAX) {
    // Field positions that the damage cases patch follow from this order: width at 4, height at 8,
    // planes at 12, bit count at 14, compression at 16, image size at 20, colours used at 32, and
    // the table from 40.
    Bytes b;
    Put32(b, 40);
    Put32(b, uint32_t(width));
    // The cast keeps the two's complement bits, so a negative height reaches the reader as one and
    // marks a top-down bitmap.
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, bitCount);
    Put32(b, compression);
    Put32(b, sizeImage);
    Put32(b, 0);
    Put32(b, 0);
    // UINT32_MAX stands for "count the table", so that value itself cannot be written through this
    // parameter; a test that wants it in the header patches the field afterwards.
    Put32(b, colorsUsed == UINT32_MAX ? uint32_t(table.size()) : colorsUsed);
    Put32(b, 0);
    for (ColorRef c : table) {
        // Table entries are stored blue, green, red and a zero byte, the reverse of the order in
        // which colours are usually named.
        b.push_back(BlueOf(c));
        b.push_back(GreenOf(c));
        b.push_back(RedOf(c));
        b.push_back(0);
    }
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

Bytes WithFileHeader(const Bytes& dib, uint32_t tableBytes) {
    Bytes b{'B', 'M'};
    // The file header is 14 bytes: the signature, the file size at 2, a reserved field at 6 and
    // the offset of the bits at 10. The caller passes four bytes per table entry, since the offset
    // has to skip the table.
    Put32(b, uint32_t(14 + dib.size()));
    Put32(b, 0);
    Put32(b, 14 + 40 + tableBytes);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// The 8-bit fixture: 3 x 2, bottom-up; top row green green black (index 5 is past the table), bottom
// row white green white.
Bytes EightBitDib() {
    // The result is 56 bytes: 40 of header, 8 of table and two rows of three pixels padded to four
    // bytes. The bits therefore start at 48, where the RLE damage cases write their records.
    return MakeDib(3, 2, 8, kDibRgb, 0, {kGreen, kWhite}, {1, 0, 1, 0, 0, 0, 5, 0});
}

// The pixels are listed in display order whatever the storage order, so a bottom-up case has its
// rows swapped relative to its bytes. The flag is what the reader should report for the sign of
// the height.
struct Expected {
    const char* name;
    Bytes dib;
    int width, height;
    std::vector<ColorRef> pixels; // row by row from the top
    bool topDown;
};

TEST(DibTest, ReadsEveryDepthAndBothRowOrders) {
    // In the 1-bit case the first stored row, 0xC0, starts with bits 1, 1, 0, giving blue, blue,
    // red at the bottom. In the first RLE8 case, 3,1 is a run of three reds and 0,0 ends the row;
    // 0,3 then copies indices 2, 2, 1 plus a padding byte, and 0,1 ends the bitmap. The fourth
    // pixel of both rows is not written and stays at index 0, black. In the skip case 0,2,1,1
    // moves one right and one up before a single red pixel.
    const Expected cases[] = {
        {"1 bit",
         MakeDib(3, 2, 1, kDibRgb, 0, {kRed, kBlue}, {0xC0, 0, 0, 0, 0x40, 0, 0, 0}),
         3,
         2,
         {kRed, kBlue, kRed, kBlue, kBlue, kRed},
         false},
        {"4 bit top-down",
         MakeDib(3, -2, 4, kDibRgb, 0, {kRed, kGreen, kBlue}, {0x01, 0x20, 0, 0, 0x22, 0x10, 0, 0}),
         3,
         2,
         {kRed, kGreen, kBlue, kBlue, kBlue, kGreen},
         true},
        {"8 bit", EightBitDib(), 3, 2, {kGreen, kGreen, kBlack, kWhite, kGreen, kWhite}, false},
        {"16 bit", MakeDib(1, 1, 16, kDibRgb, 0, {}, {0x00, 0x7C, 0, 0}), 1, 1, {kRed}, false},
        {"24 bit",
         MakeDib(1, 2, 24, kDibRgb, 0, {}, {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0}),
         1,
         2,
         {kBlue, kRed},
         false},
        {"32 bit top-down",
         MakeDib(2, -1, 32, kDibRgb, 0, {}, {0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0}),
         2,
         1,
         {kGreen, kWhite},
         true},
        {"RLE8",
         MakeDib(4, 2, 8, kDibRle8, 12, {kBlack, kRed, kGreen}, {3, 1, 0, 0, 0, 3, 2, 2, 1, 0, 0, 1}),
         4,
         2,
         {kGreen, kGreen, kRed, kBlack, kRed, kRed, kRed, kBlack},
         false},
        {"RLE4",
         MakeDib(4, 1, 4, kDibRle4, 4, {kBlack, kRed, kGreen}, {4, 0x12, 0, 1}),
         4,
         1,
         {kRed, kGreen, kRed, kGreen},
         false},
        // Rows run past the width, as ImageMagick pads them: the pixels past a row's end are dropped.
        {"RLE8 rows padded past the width",
         MakeDib(3, 2, 8, kDibRle8, 16, {kBlack, kRed, kGreen},
                 {4, 1, 0, 0, 2, 2, 0, 3, 1, 2, 0, 0, 0, 0, 0, 1}),
         3,
         2,
         {kGreen, kGreen, kRed, kRed, kRed, kRed},
         false},
        {"RLE4 absolute run past the width",
         MakeDib(3, 1, 4, kDibRle4, 6, {kBlack, kRed, kGreen}, {0, 4, 0x12, 0x21, 0, 1}),
         3,
         1,
         {kRed, kGreen, kGreen},
         false},
        {"RLE8 skipped pixels keep the first colour",
         MakeDib(3, 2, 8, kDibRle8, 8, {kBlue, kRed}, {0, 2, 1, 1, 1, 1, 0, 1}),
         3,
         2,
         {kBlue, kRed, kBlue, kBlue, kBlue, kBlue},
         false},
        // An image size smaller than the padded rows, with every row there.
        {"image size below the padded rows", MakeDib(3, 2, 8, kDibRgb, 6, {kGreen, kWhite},
                                                      {1, 0, 1, 0, 0, 0, 5, 0}),
         3, 2, {kGreen, kGreen, kBlack, kWhite, kGreen, kWhite}, false},
    };
    for (const Expected& c : cases) {
        // The check and the read have to agree, so a caller can test data first without decoding
        // it.
        EXPECT_EQ(CheckPackedDib(c.dib.data(), c.dib.size()), DibError::None) << c.name;
        DibReadResult r = ReadPackedDib(c.dib.data(), c.dib.size());
        ASSERT_TRUE(r) << c.name << ": " << DibErrorText(r.error);
        EXPECT_EQ(r.topDown, c.topDown) << c.name;
        ASSERT_EQ(r.bitmap->Width(), c.width) << c.name;
        ASSERT_EQ(r.bitmap->Height(), c.height) << c.name;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_EQ(r.bitmap->GetPixel(x, y), c.pixels[size_t(y * c.width + x)])
                    << c.name << " " << x << "," << y;
            }
        }
    }
}

TEST(DibTest, ReadsBmpFilesWithTheirBitsOffset) {
    // The first stored row is red in blue, green, red order and belongs at the bottom, so red is
    // expected at y = 1 and blue at y = 0.
    Bytes dib = MakeDib(1, 2, 24, kDibRgb, 0, {}, {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0});
    Bytes file = WithFileHeader(dib, 0);
    DibReadResult r = ReadBmpFile(file.data(), file.size());
    ASSERT_TRUE(r) << DibErrorText(r.error);
    EXPECT_EQ(r.bitmap->GetPixel(0, 1), kRed);
    // A gap between the headers and the bits.
    Bytes gapped = file;
    // With no colour table the headers end at 14 + 40 = 54. Two filler bytes there move the bits
    // to 56, and both the file size and the offset field are updated to match. A reader that
    // assumed the bits follow the headers would take 0xEE as colour.
    gapped.insert(gapped.begin() + 54, {0xEE, 0xEE});
    Set32(gapped, 2, uint32_t(gapped.size()));
    Set32(gapped, 10, 56);
    r = ReadBmpFile(gapped.data(), gapped.size());
    ASSERT_TRUE(r) << DibErrorText(r.error);
    EXPECT_EQ(r.bitmap->GetPixel(0, 0), kBlue);
}

TEST(DibTest, DamagedPackedDibsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        DibError error;
    };
    // The cases patch a 56-byte DIB. A colour count of 0 at 8 bits means a full table of 256
    // entries, 1024 bytes, which is more than the data holds. Cutting to 44 bytes leaves one of
    // the two table entries. The most negative height has no positive counterpart in 32 bits, so
    // it is refused as too large rather than negated.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, DibError::Truncated},
        {"header cut", [](Bytes& b) { b.resize(20); }, DibError::Truncated},
        {"header size 41", [](Bytes& b) { Set32(b, 0, 41); }, DibError::BadHeaderSize},
        {"header size huge", [](Bytes& b) { Set32(b, 0, 0xFFFFFFF0); }, DibError::BadHeaderSize},
        {"planes 2", [](Bytes& b) { Set16(b, 12, 2); }, DibError::BadPlanes},
        {"3 bits", [](Bytes& b) { Set16(b, 14, 3); }, DibError::BadBitCount},
        {"0 bits", [](Bytes& b) { Set16(b, 14, 0); }, DibError::BadBitCount},
        {"compression 7", [](Bytes& b) { Set32(b, 16, 7); }, DibError::BadCompression},
        {"RLE4 on 8 bits", [](Bytes& b) { Set32(b, 16, kDibRle4); }, DibError::BadCompression},
        {"bit fields on 8 bits", [](Bytes& b) { Set32(b, 16, kDibBitFields); }, DibError::BadCompression},
        {"width 0", [](Bytes& b) { Set32(b, 4, 0); }, DibError::BadDimensions},
        {"negative width", [](Bytes& b) { Set32(b, 4, uint32_t(-3)); }, DibError::BadDimensions},
        {"height 0", [](Bytes& b) { Set32(b, 8, 0); }, DibError::BadDimensions},
        {"top-down RLE",
         [](Bytes& b) {
             Set32(b, 8, uint32_t(-2));
             Set32(b, 16, kDibRle8);
             // The size matches the 8 bytes present, so that the row order is what gets this
             // header refused, not a missing image size.
             Set32(b, 20, 8);
         },
         DibError::BadDimensions},
        {"most negative height", [](Bytes& b) { Set32(b, 8, uint32_t(INT32_MIN)); }, DibError::TooLarge},
        {"huge",
         [](Bytes& b) {
             Set32(b, 4, 0x7FFFFFFF);
             Set32(b, 8, 0x7FFFFFFF);
         },
         DibError::TooLarge},
        {"wide 32-bit",
         [](Bytes& b) {
             Set16(b, 14, 32);
             // 100000 x 100000 is 10,000,000,000 pixels, more than a 32-bit product can hold, so a
             // size computed in 32 bits would wrap to a smaller number.
             Set32(b, 4, 100000);
             Set32(b, 8, 100000);
             Set32(b, 32, 0);
         },
         DibError::TooLarge},
        {"300 colours", [](Bytes& b) { Set32(b, 32, 300); }, DibError::BadColorCount},
        {"all colours", [](Bytes& b) { Set32(b, 32, 0xFFFFFFFF); }, DibError::BadColorCount},
        {"table cut", [](Bytes& b) { b.resize(44); }, DibError::Truncated},
        {"table larger than data", [](Bytes& b) { Set32(b, 32, 0); }, DibError::Truncated},
        {"bits cut", [](Bytes& b) { b.pop_back(); }, DibError::Truncated},
        {"RLE without size", [](Bytes& b) { Set32(b, 16, kDibRle8); }, DibError::BadImageSize},
        {"RLE size past data",
         [](Bytes& b) {
             Set32(b, 16, kDibRle8);
             // One more than the 8 bytes that follow the table.
             Set32(b, 20, 9);
         },
         DibError::Truncated},
        {"RLE run past the last row",
         [](Bytes& b) {
             Set32(b, 16, kDibRle8);
             Set32(b, 20, 6);
             // Two end-of-row records move past rows 0 and 1, and the run of one pixel that
             // follows has no row left to land in.
             b[48] = 0;
             b[49] = 0;
             b[50] = 0;
             b[51] = 0;
             b[52] = 1;
             b[53] = 1;
         },
         DibError::BadRleData},
        {"RLE absolute run past the last row",
         [](Bytes& b) {
             Set32(b, 16, kDibRle8);
             Set32(b, 20, 8);
             b[48] = 0;
             b[49] = 2;
             b[50] = 0;
             b[51] = 2;
             b[52] = 0;
             b[53] = 3;
             b[54] = b[55] = 1;
         },
         DibError::BadRleData},
        {"RLE delta past the bitmap",
         [](Bytes& b) {
             Set32(b, 16, kDibRle8);
             Set32(b, 20, 4);
             // A delta of 0 right and 9 up, in a bitmap two rows high.
             b[48] = 0;
             b[49] = 2;
             b[50] = 0;
             b[51] = 9;
         },
         DibError::BadRleData},
        {"RLE absolute run past the data",
         [](Bytes& b) {
             Set32(b, 16, kDibRle8);
             Set32(b, 20, 4);
             // An absolute run of three pixels with two bytes left inside the image size of 4.
             // More bytes follow in the buffer, but the declared size is the limit, and the error
             // is about the RLE data rather than truncation.
             b[48] = 0;
             b[49] = 3;
             b[50] = 0;
             b[51] = 0;
         },
         DibError::BadRleData},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one kind of damage from hiding another.
        Bytes dib = EightBitDib();
        c.damage(dib);
        EXPECT_EQ(CheckPackedDib(dib.data(), dib.size()), c.error) << c.name;
        DibReadResult r = ReadPackedDib(dib.data(), dib.size());
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name << ": " << DibErrorText(r.error);
        EXPECT_EQ(r.bitmap, nullptr);
    }
    // A null pointer is reported as truncated data even though the stated size is not zero.
    EXPECT_EQ(ReadPackedDib(nullptr, 100).error, DibError::Truncated);
}

// 46 bytes: an RLE8 header of 8192 x 8192 pixels and one end-of-bitmap record.
Bytes HugeRleDib() {
    // Two bytes of records stand for 67,108,864 pixels, 256 MiB at four bytes each, so the length
    // of the input says nothing about the memory that decoding takes.
    return MakeDib(8192, 8192, 8, kDibRle8, 2, {kRed}, {0, 1});
}

TEST(DibTest, EachUseBoundsWhatItDecodes) {
    Bytes huge = HugeRleDib();
    ASSERT_EQ(huge.size(), 46u);
    // The general bound takes it; the check walks its records without decoding a pixel.
    EXPECT_EQ(CheckPackedDib(huge.data(), huge.size()), DibError::None);
    // The same bytes pass or fail depending on the pixel limit the caller hands in, and the check
    // and the read both honour it. The brush call takes no limit and applies its own.
    EXPECT_EQ(CheckPackedDib(huge.data(), huge.size(), kDibPreviewMaxPixels), DibError::TooLarge);
    EXPECT_EQ(ReadPackedDib(huge.data(), huge.size(), kDibPreviewMaxPixels).error, DibError::TooLarge);
    EXPECT_EQ(CreateDibPatternBrush(huge.data(), huge.size()), nullptr);
    // The table has one entry, hence 4 bytes.
    Bytes file = WithFileHeader(huge, 4);
    EXPECT_EQ(CheckBmpFile(file.data(), file.size(), kDibBrushMaxPixels), DibError::TooLarge);
    EXPECT_EQ(ReadBmpFile(file.data(), file.size(), kDibBrushMaxPixels).error, DibError::TooLarge);
    EXPECT_EQ(CheckBmpFile(file.data(), file.size()), DibError::None);
    // Within its bound a brush's pattern is read.
    Bytes small = MakeDib(1024, 1024, 8, kDibRle8, 2, {kRed}, {0, 1});
    ASSERT_NE(CreateDibPatternBrush(small.data(), small.size()), nullptr);
    Set32(small, 4, 1025);
    EXPECT_EQ(CreateDibPatternBrush(small.data(), small.size()), nullptr);
}

TEST(DibTest, DamagedFileHeadersAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        DibError error;
    };
    // The undamaged file is 70 bytes with its bits at 62. An offset of 58 falls inside the table,
    // which spans 54 to 62. An offset of 68 lies inside the file but leaves 2 of the 8 bytes
    // needed, so it counts as truncated rather than as a bad offset.
    const Case cases[] = {
        {"short", [](Bytes& b) { b.resize(10); }, DibError::Truncated},
        {"signature", [](Bytes& b) { b[1] = 'A'; }, DibError::BadSignature},
        {"file size past the end", [](Bytes& b) { Set32(b, 2, uint32_t(b.size() + 1)); },
         DibError::BadFileSize},
        {"offset past the end", [](Bytes& b) { Set32(b, 10, uint32_t(b.size() + 1)); }, DibError::BadOffset},
        {"offset into the header", [](Bytes& b) { Set32(b, 10, 30); }, DibError::BadOffset},
        {"offset into the table", [](Bytes& b) { Set32(b, 10, 14 + 40 + 4); }, DibError::BadOffset},
        {"offset before the header", [](Bytes& b) { Set32(b, 10, 4); }, DibError::BadOffset},
        {"offset at the header", [](Bytes& b) { Set32(b, 10, 14); }, DibError::BadOffset},
        {"bits past the offset", [](Bytes& b) { Set32(b, 10, uint32_t(b.size() - 2)); }, DibError::Truncated},
    };
    for (const Case& c : cases) {
        // Two table entries of four bytes each.
        Bytes file = WithFileHeader(EightBitDib(), 8);
        c.damage(file);
        DibReadResult r = ReadBmpFile(file.data(), file.size());
        EXPECT_EQ(r.error, c.error) << c.name << ": " << DibErrorText(r.error);
        EXPECT_EQ(r.bitmap, nullptr) << c.name;
    }
}

TEST(DibTest, WrittenDibsReadBackPixelForPixel) {
    auto bitmap = CreateCompatibleBitmap(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Three colours in a diagonal pattern make a swapped row or column visible, and Rgb(1,
            // 2, 3) has a different value in each channel, so exchanged channels show too. A width
            // of 5 needs row padding at 4, 8 and 24 bits.
            bitmap->SetPixel(x, y, (x + y) % 3 == 0 ? kRed : ((x + y) % 3 == 1 ? kBlue : Rgb(1, 2, 3)));
        }
    }
    for (int bits : {4, 8, 24, 32}) {
        Bytes dib = WritePackedDib(*bitmap, bits);
        ASSERT_FALSE(dib.empty()) << bits;
        DibReadResult r = ReadPackedDib(dib.data(), dib.size());
        ASSERT_TRUE(r) << bits << ": " << DibErrorText(r.error);
        EXPECT_EQ(r.bitCount, bits);
        EXPECT_EQ(r.bitmap->Image(), bitmap->Image()) << bits;
    }
    EXPECT_TRUE(WritePackedDib(*bitmap, 1).empty()); // three colours do not fit
    // A depth of 16 bits can be read but not written, and an empty result is how the writer
    // refuses.
    EXPECT_TRUE(WritePackedDib(*bitmap, 16).empty());

    Bytes file = WriteBmpFile(*bitmap, 8);
    auto path = std::filesystem::temp_directory_path() / ("gfx-dib-" + std::to_string(::getpid()) + ".bmp");
    {
        // The inner block closes the stream, which flushes it, before the file is loaded by name.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    DibReadResult loaded = LoadBmpFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded) << DibErrorText(loaded.error);
    EXPECT_EQ(loaded.bitmap->Image(), bitmap->Image());
    // The file was removed above, so this load covers the path that cannot be opened.
    EXPECT_EQ(LoadBmpFile(path.string()).error, DibError::FileUnreadable);
}

TEST(DibTest, DibPatternBrushTilesFromTheDeviceOrigin) {
    Bytes dib = MakeDib(2, 1, 1, kDibRgb, 0, {kRed, kBlue}, {0x40, 0, 0, 0}); // red, blue
    auto brush = CreateDibPatternBrush(dib.data(), dib.size());
    ASSERT_NE(brush, nullptr);
    QImage image = MakeImage(6, 2, kWhite);
    RasterContext dc(image);
    // The pattern is anchored at device x = 0, with even columns red and odd ones blue. The fill
    // starts at x = 1 and so begins with blue; a pattern anchored at the rectangle would begin
    // with red.
    dc.FillRect(Rect{1, 0, 6, 2}, brush.get());
    EXPECT_EQ(PixelAt(image, 0, 0), kWhite);
    EXPECT_EQ(PixelAt(image, 1, 0), kBlue);
    EXPECT_EQ(PixelAt(image, 2, 1), kRed);
    EXPECT_EQ(PixelAt(image, 5, 1), kBlue);
    Bytes bad = dib;
    // Byte 14 is the low byte of the bit count, and 9 is not a valid depth. The brush call reports
    // it by returning null.
    bad[14] = 9;
    EXPECT_EQ(CreateDibPatternBrush(bad.data(), bad.size()), nullptr);
}

} // namespace
} // namespace platform
