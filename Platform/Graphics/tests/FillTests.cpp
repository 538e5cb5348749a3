// Figures: rectangles, ellipses, polygons with their fill modes, arcs, and hatch and pattern brushes.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using namespace test;

TEST(FigureTest, RectangleOutlineAndFillStayInsideTheRightAndBottomEdges) {
    QImage image = MakeImage(12, 12, kWhite);
    RasterContext dc(image);
    dc.SelectObject(CreateSolidBrush(kRed));
    // The right and bottom edges are exclusive, so the figure covers x 2 to 7 and y 2 to 6. The
    // default black pen takes the border of that area and leaves 4 x 3 pixels for the brush.
    ASSERT_TRUE(dc.Rectangle(2, 2, 8, 7));
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(PixelAt(image, x, 2), kBlack) << x;
        EXPECT_EQ(PixelAt(image, x, 6), kBlack) << x;
        EXPECT_EQ(PixelAt(image, x, 7), kWhite) << x;
    }
    EXPECT_EQ(PixelAt(image, 2, 4), kBlack);
    EXPECT_EQ(PixelAt(image, 7, 4), kBlack);
    EXPECT_EQ(PixelAt(image, 8, 4), kWhite);
    EXPECT_EQ(CountPixels(image, kRed), 4 * 3);

    // Without a pen the filled area is one pixel smaller than the rectangle each way.
    QImage bare = MakeImage(12, 12, kWhite);
    RasterContext dc2(bare);
    dc2.SelectObject(GetStockPen(StockObject::NullPen));
    dc2.SelectObject(CreateSolidBrush(kRed));
    dc2.Rectangle(2, 2, 8, 7);
    // The fill covers x 2 to 6 and y 2 to 5, so the column at 7 and the row at 6 that the outline
    // would have taken stay white.
    EXPECT_EQ(CountPixels(bare, kRed), 5 * 4);
    EXPECT_EQ(PixelAt(bare, 2, 2), kRed);
    EXPECT_EQ(PixelAt(bare, 6, 5), kRed);
}

TEST(FigureTest, EllipseFillsInsideItsBox) {
    QImage image = MakeImage(24, 24, kWhite);
    RasterContext dc(image);
    dc.SelectObject(GetStockPen(StockObject::NullPen));
    dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
    // With no pen the disc is slightly smaller than its box. A diameter of 20 gives an area of
    // about 314 and one of 21 about 346, and the bounds below leave room for differences in how
    // edge pixels are chosen.
    ASSERT_TRUE(dc.Ellipse(2, 2, 23, 23));
    EXPECT_EQ(PixelAt(image, 12, 12), kBlack);
    EXPECT_EQ(PixelAt(image, 12, 3), kBlack);
    EXPECT_EQ(PixelAt(image, 3, 12), kBlack);
    EXPECT_EQ(PixelAt(image, 3, 3), kWhite);
    EXPECT_EQ(PixelAt(image, 21, 21), kWhite);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(PixelAt(image, i, 1), kWhite);
        EXPECT_EQ(PixelAt(image, i, 23), kWhite);
        EXPECT_EQ(PixelAt(image, 1, i), kWhite);
    }
    // Roughly the area of the circle.
    int area = CountPixels(image, kBlack);
    EXPECT_GT(area, 280);
    EXPECT_LT(area, 400);
}

TEST(FigureTest, FillModeDecidesTheCentreOfAStarAndOfNestedSquares) {
    // The points are joined in an order that skips a corner each time, so the outline runs around
    // the centre twice in the same direction. Twice is even, which leaves the centre empty in
    // Alternate mode, and not zero, which fills it in Winding mode.
    const Point star[] = {{16, 1}, {25, 30}, {1, 12}, {31, 12}, {7, 30}};
    // Both squares run in the same direction, giving the centre a winding number of 2. Reversing
    // the inner one would make it 0, and the centre would stay empty in both modes.
    const Point squares[] = {{2, 2}, {30, 2}, {30, 30}, {2, 30}, {10, 10}, {22, 10}, {22, 22}, {10, 22}};
    const int counts[] = {4, 4};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        ColorRef centre = mode == FillMode::Winding ? kBlack : kWhite;
        QImage image = MakeImage(32, 32, kWhite);
        RasterContext dc(image);
        dc.SelectObject(GetStockPen(StockObject::NullPen));
        dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
        dc.SetPolyFillMode(mode);
        ASSERT_TRUE(dc.Polygon(star, 5));
        EXPECT_EQ(PixelAt(image, 16, 17), centre) << int(mode);
        EXPECT_EQ(PixelAt(image, 16, 5), kBlack) << int(mode); // a point of the star
        EXPECT_EQ(PixelAt(image, 2, 28), kWhite);

        QImage nested = MakeImage(32, 32, kWhite);
        RasterContext dc2(nested);
        dc2.SelectObject(GetStockPen(StockObject::NullPen));
        dc2.SelectObject(GetStockBrush(StockObject::BlackBrush));
        dc2.SetPolyFillMode(mode);
        // The points of both squares lie in one flat array, and the counts say how many belong to
        // each figure in turn.
        ASSERT_TRUE(dc2.PolyPolygon(squares, counts, 2));
        EXPECT_EQ(PixelAt(nested, 16, 16), centre) << int(mode);
        EXPECT_EQ(PixelAt(nested, 5, 5), kBlack);
        EXPECT_EQ(PixelAt(nested, 30, 16), kWhite); // the right edge is outside
        EXPECT_EQ(PixelAt(nested, 29, 16), kBlack);
    }
}

TEST(FigureTest, BadPointListsAreRefused) {
    QImage image = MakeImage(8, 8, kWhite);
    RasterContext dc(image);
    const Point one[] = {{1, 1}};
    const int badCounts[] = {1};
    // A polyline needs two points, and a polygon within a PolyPolygon needs more than one. A
    // refused call must leave the image untouched, which the count of 8 x 8 white pixels confirms.
    EXPECT_FALSE(dc.Polyline(one, 1));
    EXPECT_FALSE(dc.Polygon(nullptr, 3));
    EXPECT_FALSE(dc.PolyPolygon(one, badCounts, 1));
    EXPECT_EQ(CountPixels(image, kWhite), 64);
}

TEST(FigureTest, FiguresDrawnTwiceInXorRestore) {
    // Noise under the figures means that a pixel which is merely overwritten, rather than
    // combined, cannot come back by chance.
    QImage image = MakeNoiseImage(32, 32);
    // A deep copy, so painting into the image cannot change the reference.
    const QImage original = image.copy();
    RasterContext dc(image);
    dc.SetRop2(RasterOp2::XorPen);
    const Point triangle[] = {{3, 3}, {29, 8}, {10, 28}};
    // Covers a thin and a wide pen, since overlaps between outline and fill differ between the
    // two. Each is paired with a solid, a hatched and an empty brush.
    for (int width : {0, 4}) {
        for (BrushPtr brush :
             {CreateSolidBrush(Rgb(0x33, 0x66, 0x99)), CreateHatchBrush(HatchStyle::DiagonalCross, kWhite),
              GetStockBrush(StockObject::NullBrush)}) {
            dc.SelectObject(CreatePen(PenStyle::Solid, width, Rgb(0xC0, 0x0F, 0xEE)));
            dc.SelectObject(brush);
            // XOR with the same value twice gives back the first value, so the second pass undoes
            // the first as long as a figure touches the same pixels the same number of times in
            // both.
            for (int pass = 0; pass < 2; ++pass) {
                dc.Rectangle(2, 2, 20, 25);
                dc.Ellipse(5, 1, 31, 19);
                dc.Polygon(triangle, 3);
                dc.Pie(0, 0, 30, 30, 30, 15, 15, 0);
                dc.Chord(4, 4, 28, 28, 4, 16, 28, 16);
                dc.Arc(0, 4, 32, 28, 16, 4, 0, 16);
                if (pass == 0) {
                    // Guards against a false pass: if nothing were drawn, the comparison after the
                    // second pass would hold as well.
                    EXPECT_NE(image, original);
                }
            }
            EXPECT_EQ(image, original) << "width " << width << " brush " << int(brush->Style());
        }
    }
}

TEST(FigureTest, XorFillWithThinOutlineChangesEachPixelOnce) {
    QImage image = MakeImage(16, 16, kBlack);
    RasterContext dc(image);
    dc.SetRop2(RasterOp2::XorPen);
    // White over black gives white in XOR, and a second hit turns the pixel black again. Any
    // overlap of outline and fill, or of two sides at a corner, would lower the count below 64.
    dc.SelectObject(GetStockPen(StockObject::WhitePen));
    dc.SelectObject(GetStockBrush(StockObject::WhiteBrush));
    dc.Rectangle(2, 2, 10, 10);
    // Outline and fill together cover the 8 x 8 square, each pixel inverted exactly once.
    EXPECT_EQ(CountPixels(image, kWhite), 64);
    EXPECT_EQ(PixelAt(image, 2, 2), kWhite);
    EXPECT_EQ(PixelAt(image, 5, 5), kWhite);
}

TEST(FigureTest, ArcRunsCounterClockwiseUnlessToldOtherwise) {
    for (ArcDirection direction : {ArcDirection::CounterClockwise, ArcDirection::Clockwise}) {
        QImage image = MakeImage(32, 32, kWhite);
        RasterContext dc(image);
        dc.SetArcDirection(direction);
        // From the rightmost point to the topmost one.
        ASSERT_TRUE(dc.Arc(1, 1, 31, 31, 31, 16, 16, 0));
        auto blackIn = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    n += PixelAt(image, x, y) == kBlack ? 1 : 0;
                }
            }
            return n;
        };
        // The regions keep clear of both ends of the arc, so a pixel of rounding at an end cannot
        // tip the result.
        int upperRight = blackIn(17, 0, 32, 14);
        int lowerLeft = blackIn(0, 18, 14, 32);
        if (direction == ArcDirection::CounterClockwise) {
            EXPECT_GT(upperRight, 10);
            EXPECT_EQ(lowerLeft, 0);
        } else {
            EXPECT_EQ(upperRight, 0);
            EXPECT_GT(lowerLeft, 10);
        }
    }
}

TEST(FigureTest, PieFillsItsWedgeOnly) {
    QImage image = MakeImage(32, 32, kWhite);
    RasterContext dc(image);
    dc.SelectObject(GetStockPen(StockObject::NullPen));
    dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
    dc.Pie(0, 0, 32, 32, 32, 16, 16, 0); // the upper right quarter
    // One sample in each quarter, at similar distances from the centre at (16,16), shows that the
    // fill stays within the wedge.
    EXPECT_EQ(PixelAt(image, 22, 9), kBlack);
    EXPECT_EQ(PixelAt(image, 9, 9), kWhite);
    EXPECT_EQ(PixelAt(image, 22, 22), kWhite);
    EXPECT_EQ(PixelAt(image, 9, 22), kWhite);
}

TEST(BrushTest, HatchPixelsAlignToTheDevice) {
    struct Case {
        HatchStyle hatch;
        std::vector<Point> on;
        std::vector<Point> off;
    };
    // The patterns repeat every 8 pixels from the device origin. A forward diagonal has x and y
    // equal modulo 8, as at (9,1) and (3,11); a backward one has x + y equal to 7 modulo 8, as at
    // (4,3) and (15,0).
    const Case cases[] = {
        {HatchStyle::Horizontal, {{3, 0}, {0, 8}, {13, 8}}, {{3, 1}, {0, 7}, {8, 4}}},
        {HatchStyle::Vertical, {{0, 3}, {8, 0}, {8, 13}}, {{1, 3}, {7, 0}, {4, 8}}},
        {HatchStyle::ForwardDiagonal, {{0, 0}, {1, 1}, {9, 1}, {3, 11}}, {{1, 0}, {0, 1}, {7, 0}}},
        {HatchStyle::BackwardDiagonal, {{7, 0}, {0, 7}, {4, 3}, {15, 0}}, {{0, 0}, {1, 1}, {4, 4}}},
        {HatchStyle::Cross, {{0, 5}, {5, 0}, {8, 8}}, {{1, 1}, {5, 5}}},
        {HatchStyle::DiagonalCross, {{2, 2}, {2, 5}, {8, 8}}, {{0, 1}, {3, 5}}},
    };
    for (const Case& c : cases) {
        for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
            QImage image = MakeImage(16, 16, kWhite);
            RasterContext dc(image);
            dc.SetBkMode(mode);
            dc.SetBkColor(kGreen);
            auto brush = CreateHatchBrush(c.hatch, kRed);
            ASSERT_TRUE(dc.FillRect(Rect{0, 0, 16, 16}, brush.get()));
            // In Opaque mode the gaps between hatch lines take the background colour; in
            // Transparent mode they keep what was there.
            ColorRef background = mode == BackgroundMode::Opaque ? kGreen : kWhite;
            for (Point p : c.on) {
                EXPECT_EQ(PixelAt(image, p.x, p.y), kRed) << int(c.hatch) << " at " << p.x << "," << p.y;
            }
            for (Point p : c.off) {
                EXPECT_EQ(PixelAt(image, p.x, p.y), background)
                    << int(c.hatch) << " at " << p.x << "," << p.y;
            }
        }
    }
}

TEST(BrushTest, HatchedPolygonMatchesHatchedRectangle) {
    QImage a = MakeImage(16, 16, kWhite);
    QImage b = MakeImage(16, 16, kWhite);
    RasterContext dcA(a);
    RasterContext dcB(b);
    auto brush = CreateHatchBrush(HatchStyle::DiagonalCross, kBlue);
    dcA.FillRect(Rect{0, 0, 16, 16}, brush.get());
    dcB.SelectObject(GetStockPen(StockObject::NullPen));
    dcB.SelectObject(brush);
    // Without a pen the polygon leaves out its right and bottom edges at 16, so it covers the same
    // 16 x 16 pixels as the rectangle. Equal images then also show that both paths anchor the
    // hatch alike.
    const Point square[] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    dcB.Polygon(square, 4);
    EXPECT_EQ(a, b);
}

TEST(BrushTest, MonochromePatternTakesTextAndBackgroundColours) {
    const uint8_t bits[] = {0x80, 0x00, 0x40, 0x00}; // 2 x 2: white at (0,0) and (1,1)
    auto bitmap = CreateMonochromeBitmap(2, 2, bits, sizeof bits);
    ASSERT_NE(bitmap, nullptr);
    auto brush = CreatePatternBrush(bitmap);
    ASSERT_NE(brush, nullptr);
    QImage image = MakeImage(4, 4, kWhite);
    RasterContext dc(image);
    dc.SetTextColor(kRed);
    dc.SetBkColor(kBlue);
    // Set bits take the background colour and clear bits the text colour. With the 2 x 2 tile
    // repeated, (3,3) falls on the set bit at (1,1) and is blue, while (2,3) falls on the clear
    // bit at (0,1) and is red.
    dc.FillRect(Rect{0, 0, 4, 4}, brush.get());
    EXPECT_EQ(PixelAt(image, 0, 0), kBlue);
    EXPECT_EQ(PixelAt(image, 1, 0), kRed);
    EXPECT_EQ(PixelAt(image, 3, 3), kBlue);
    EXPECT_EQ(PixelAt(image, 2, 3), kRed);
    // Two rows of two bytes need 4 bytes, and 3 are offered.
    EXPECT_EQ(CreateMonochromeBitmap(16, 2, bits, 3), nullptr); // rows are 2 bytes each
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

} // namespace
} // namespace platform
