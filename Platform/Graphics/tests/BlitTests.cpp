// Pattern and bit blits with ternary raster operations, stretching, memory contexts and pixels.
#include "TestSupport.h"

#include "platform/Dib.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace test;

// In the red channel, source 11110000 against destination 00111100 runs through all four pairs of
// bits, so a wrong entry in a binary truth table shows up in the result.
constexpr ColorRef kSource = Rgb(0xF0, 0x0F, 0xAA);
constexpr ColorRef kDest = Rgb(0x3C, 0x3C, 0x55);
constexpr ColorRef kPattern = Rgb(0x0F, 0xF0, 0x81);

TEST(RasterOpTest, TruthTablesOfTheCommonOperations) {
    struct Case {
        RasterOp3 rop;
        ColorRef expected;
    };
    // The expected values follow bit by bit. For red, F0 | 3C is FC, F0 & 3C is 30 and F0 ^ 3C is
    // CC; kPatInvert takes the pattern instead, 0F ^ 3C = 33.
    const Case cases[] = {
        {kSrcCopy, kSource},
        {kSrcPaint, Rgb(0xFC, 0x3F, 0xFF)},
        {kSrcAnd, Rgb(0x30, 0x0C, 0x00)},
        {kSrcInvert, Rgb(0xCC, 0x33, 0xFF)},
        {kPatCopy, kPattern},
        {kPatInvert, Rgb(0x33, 0xCC, 0xD4)},
        {kDstInvert, Rgb(0xC3, 0xC3, 0xAA)},
        {kBlackness, 0},
        {kWhiteness, Rgb(255, 255, 255)},
        {kNotSrcCopy, Rgb(0x0F, 0xF0, 0x55)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyRasterOp3(c.rop, kPattern, kSource, kDest), c.expected) << std::hex << c.rop;
    }
    EXPECT_TRUE(RasterOp3UsesSource(kSrcAnd));
    EXPECT_FALSE(RasterOp3UsesSource(kPatInvert));
    EXPECT_TRUE(RasterOp3UsesPattern(kPatInvert));
    EXPECT_FALSE(RasterOp3UsesPattern(kDstInvert));
    // Here the source colour plays the pen, so XorPen, MergePen and MaskPen must agree with
    // kSrcInvert, kSrcPaint and kSrcAnd above. NotXorPen is the complement of the first: CC33FF
    // becomes 33CC00.
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::XorPen, kSource, kDest), Rgb(0xCC, 0x33, 0xFF));
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::MergePen, kSource, kDest), Rgb(0xFC, 0x3F, 0xFF));
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::MaskPen, kSource, kDest), Rgb(0x30, 0x0C, 0x00));
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::Not, kSource, kDest), Rgb(0xC3, 0xC3, 0xAA));
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::NotXorPen, kSource, kDest), Rgb(0x33, 0xCC, 0x00));
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::Nop, kSource, kDest), kDest);
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::Black, kSource, kDest), 0u);
    EXPECT_EQ(ApplyRasterOp2(RasterOp2::White, kSource, kDest), 0xFFFFFFu);
}

TEST(BlitTest, PatBltAndBitBltApplyTheirOperationsInsideTheirRectangles) {
    const RasterOp3 rops[] = {kSrcCopy,   kSrcPaint,  kSrcAnd,    kSrcInvert, kPatCopy,
                              kPatInvert, kDstInvert, kBlackness, kWhiteness};
    QImage sourceImage = MakeImage(8, 8, kSource);
    RasterContext source(sourceImage);
    for (RasterOp3 rop : rops) {
        QImage image = MakeImage(8, 8, kDest);
        RasterContext dc(image);
        // The brush supplies the pattern operand for the operations that use one.
        dc.SelectObject(CreateSolidBrush(kPattern));
        bool ok =
            RasterOp3UsesSource(rop) ? dc.BitBlt(2, 3, 4, 2, &source, 0, 0, rop) : dc.PatBlt(2, 3, 4, 2, rop);
        ASSERT_TRUE(ok) << std::hex << rop;
        ColorRef expected = ApplyRasterOp3(rop, kPattern, kSource, kDest);
        // The rectangle is 4 by 2 at (2, 3), so exactly 8 pixels change: columns 2 to 5 and rows 3
        // to 4. The checks below take two opposite corners inside and the first pixel beyond the
        // right and bottom edges.
        EXPECT_EQ(CountPixels(image, expected), 8) << std::hex << rop;
        EXPECT_EQ(PixelAt(image, 2, 3), expected);
        EXPECT_EQ(PixelAt(image, 5, 4), expected);
        EXPECT_EQ(PixelAt(image, 6, 4), kDest);
        EXPECT_EQ(PixelAt(image, 2, 5), kDest);
    }
    QImage image = MakeImage(4, 4, kDest);
    RasterContext dc(image);
    // An operation that needs a source must fail when there is none, whether through PatBlt or a
    // null source context.
    EXPECT_FALSE(dc.PatBlt(0, 0, 4, 4, kSrcCopy));
    EXPECT_FALSE(dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, kSrcCopy));
    // The right edge is exclusive: column 1 is inverted and column 2 keeps its colour.
    EXPECT_TRUE(dc.InvertRect(Rect{0, 0, 2, 4}));
    EXPECT_EQ(PixelAt(image, 1, 1), Rgb(0xC3, 0xC3, 0xAA));
    EXPECT_EQ(PixelAt(image, 2, 1), kDest);
}

TEST(BlitTest, AContextFollowsItsImageWhenTheImageIsGivenAnotherSize) {
    QImage image = MakeImage(16, 16, kDest);
    RasterContext dc(image);
    // One size shrinks the image and the other enlarges it, so both a stale larger and a stale
    // smaller extent would be noticed.
    for (const int size : {8, 24}) {
        SCOPED_TRACE(size);
        image = MakeImage(size, size, kDest); // the window was resized
        // Must come after the image is replaced and before anything is drawn, so that the context
        // works with the new size.
        dc.FollowSurfaceSize();
        // The rectangle is larger than either image, so clipping has to cut it to 64 and then 576
        // pixels.
        ASSERT_TRUE(dc.PatBlt(0, 0, 32, 32, kBlackness));
        EXPECT_EQ(CountPixels(image, Rgb(0, 0, 0)), size * size) << "every pixel of the new size, none beyond";
        ASSERT_TRUE(dc.BitBlt(0, 0, 32, 32, &dc, 0, 0, kSrcCopy));
        EXPECT_EQ(PixelAt(image, size - 1, size - 1), Rgb(0, 0, 0));
    }
}

TEST(BlitTest, BitBltWithinOneSurfaceCopiesTheOldPixels) {
    QImage image = MakeImage(8, 1, kWhite);
    for (int x = 0; x < 8; ++x) {
        image.setPixel(x, 0, qRgb(x * 10, 0, 0));
    }
    RasterContext dc(image);
    // Source columns 0 to 5 overlap target columns 1 to 6. Copying in place from left to right
    // would spread pixel 0 over the whole row; with the old pixels kept, column 3 receives 20 from
    // column 2.
    ASSERT_TRUE(dc.BitBlt(1, 0, 6, 1, &dc, 0, 0, kSrcCopy));
    for (int x = 1; x < 7; ++x) {
        EXPECT_EQ(PixelAt(image, x, 0), Rgb(uint8_t((x - 1) * 10), 0, 0)) << x;
    }
}

TEST(BlitTest, StretchBltScalesAndMirrors) {
    QImage sourceImage = MakeImage(2, 2, kWhite);
    sourceImage.setPixel(0, 0, qRgb(255, 0, 0));
    sourceImage.setPixel(1, 0, qRgb(0, 255, 0));
    sourceImage.setPixel(0, 1, qRgb(0, 0, 255));
    sourceImage.setPixel(1, 1, qRgb(0, 0, 0));
    RasterContext source(sourceImage);

    QImage image = MakeImage(4, 4, kWhite);
    RasterContext dc(image);
    // Each source pixel becomes a 2 by 2 block, so (1, 1) is the last red pixel and (2, 1) the
    // first green one.
    ASSERT_TRUE(dc.StretchBlt(0, 0, 4, 4, &source, 0, 0, 2, 2, kSrcCopy));
    EXPECT_EQ(PixelAt(image, 1, 1), kRed);
    EXPECT_EQ(PixelAt(image, 2, 1), kGreen);
    EXPECT_EQ(PixelAt(image, 1, 2), kBlue);
    EXPECT_EQ(PixelAt(image, 3, 3), kBlack);

    // A negative width mirrors left to right.
    QImage mirrored = MakeImage(4, 4, kWhite);
    RasterContext dc2(mirrored);
    // Starting at 3 with width -4 covers columns 3 down to 0, so source column 0, red on top,
    // lands on the right.
    ASSERT_TRUE(dc2.StretchBlt(3, 0, -4, 4, &source, 0, 0, 2, 2, kSrcCopy));
    EXPECT_EQ(PixelAt(mirrored, 0, 0), kGreen);
    EXPECT_EQ(PixelAt(mirrored, 3, 0), kRed);
    EXPECT_EQ(PixelAt(mirrored, 0, 3), kBlack);
}

TEST(BlitTest, MemoryContextDrawsIntoItsBitmapAndMonochromeSourcesTakeTheColours) {
    RasterContext memory;
    auto bitmap = CreateCompatibleBitmap(4, 4);
    // SelectObject hands back the bitmap selected before; for a fresh memory context that is a
    // monochrome one.
    BitmapPtr initial = memory.SelectObject(bitmap);
    ASSERT_NE(initial, nullptr);
    EXPECT_TRUE(initial->IsMonochrome());
    // The reported width is that of the selected bitmap.
    EXPECT_EQ(memory.GetDeviceCaps(DeviceCap::HorzRes), 4);
    memory.PatBlt(0, 0, 4, 4, kWhiteness);
    memory.MoveTo(0, 1);
    memory.LineTo(4, 1);
    EXPECT_EQ(bitmap->GetPixel(2, 1), kBlack);
    EXPECT_EQ(bitmap->GetPixel(2, 2), kWhite);

    // Each row takes two bytes, so the second and fourth bytes are padding for this width of 4.
    const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00}; // rows "1010" and "0101"
    auto mono = CreateMonochromeBitmap(4, 2, bits, sizeof bits);
    ASSERT_EQ(memory.SelectObject(mono), bitmap);
    QImage image = MakeImage(4, 2, kWhite);
    RasterContext dc(image);
    dc.SetTextColor(kRed);
    dc.SetBkColor(kBlue);
    // The colours come from the destination context: set bits take its background colour, clear
    // bits its text colour.
    ASSERT_TRUE(dc.BitBlt(0, 0, 4, 2, &memory, 0, 0, kSrcCopy));
    EXPECT_EQ(PixelAt(image, 0, 0), kBlue); // a set bit is white: the background colour
    EXPECT_EQ(PixelAt(image, 1, 0), kRed);
    EXPECT_EQ(PixelAt(image, 0, 1), kRed);
    EXPECT_EQ(PixelAt(image, 1, 1), kBlue);

    // Restoring a saved state brings the bitmap back as the surface.
    memory.SelectObject(bitmap);
    memory.SaveDC();
    memory.SelectObject(mono);
    // -1 means the most recently saved state. Reading the black line at (2, 1) then shows that the
    // surface has changed back too, not just the selected object.
    memory.RestoreDC(-1);
    EXPECT_EQ(memory.CurrentBitmap(), bitmap);
    EXPECT_EQ(memory.GetPixel(2, 1), kBlack);
}

TEST(BlitTest, StretchDIBitsCountsBottomUpRowsFromTheBottom) {
    // A 2 x 2 24-bit DIB: bottom row red, green; top row blue, white.
    auto bitmap = CreateCompatibleBitmap(2, 2);
    bitmap->SetPixel(0, 1, kRed);
    bitmap->SetPixel(1, 1, kGreen);
    bitmap->SetPixel(0, 0, kBlue);
    bitmap->SetPixel(1, 0, kWhite);
    std::vector<uint8_t> dib = WritePackedDib(*bitmap, 24);
    QImage image = MakeImage(4, 4, kBlack);
    RasterContext dc(image);
    // The result counts source rows, so it is 2 although 4 rows are painted.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, dib.data(), dib.size(), kSrcCopy), 2);
    EXPECT_EQ(PixelAt(image, 0, 0), kBlue);
    EXPECT_EQ(PixelAt(image, 3, 3), kGreen);
    // Only the bottom row (y 0 from the bottom).
    QImage row = MakeImage(2, 1, kBlack);
    RasterContext dc2(row);
    // Source y 0 with height 1 selects the bottom row, red and green, even though the bitmap's own
    // row 0 is the top one.
    EXPECT_EQ(dc2.StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, dib.data(), dib.size(), kSrcCopy), 1);
    EXPECT_EQ(PixelAt(row, 0, 0), kRed);
    EXPECT_EQ(PixelAt(row, 1, 0), kGreen);
    dib[0] = 7; // damaged header
    // A header that cannot be read yields a count of 0 rows.
    EXPECT_EQ(dc2.StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, dib.data(), dib.size(), kSrcCopy), 0);
}

} // namespace
} // namespace platform
