// Thin-pen lines: the last pixel left out, joints drawn once, dash styles, and XOR drawing that erases.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using namespace test;

TEST(LineDdaTest, VisitsEveryPointButTheLast) {
    struct Case {
        Point a, b;
        std::vector<Point> expected;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{3, 5}, {3, 2}, {{3, 5}, {3, 4}, {3, 3}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{2, 2}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Point> seen;
        LineDda(c.a.x, c.a.y, c.b.x, c.b.y, [&](int x, int y) { seen.push_back({x, y}); });
        EXPECT_EQ(seen, c.expected) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

TEST(LineTest, LineToLeavesOutItsLastPixelAndMovesThePosition) {
    QImage image = MakeImage(16, 16, kWhite);
    RasterContext dc(image);
    dc.MoveTo(1, 1);
    EXPECT_TRUE(dc.LineTo(5, 1));
    for (int x = 1; x < 5; ++x) {
        EXPECT_EQ(PixelAt(image, x, 1), kBlack) << x;
    }
    EXPECT_EQ(PixelAt(image, 5, 1), kWhite);
    EXPECT_EQ(PixelAt(image, 0, 1), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{5, 1}));
    EXPECT_EQ(CountPixels(image, kBlack), 4);
}

TEST(LineTest, PolylineJointsAreDrawnOnceInXor) {
    QImage image = MakeImage(16, 16, kBlack);
    RasterContext dc(image);
    dc.SelectObject(GetStockPen(StockObject::WhitePen));
    dc.SetRop2(RasterOp2::XorPen);
    const Point points[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    ASSERT_TRUE(dc.Polyline(points, 4));
    EXPECT_EQ(PixelAt(image, 10, 2), kWhite);  // joint: once, not twice
    EXPECT_EQ(PixelAt(image, 10, 10), kWhite); // joint
    EXPECT_EQ(PixelAt(image, 2, 10), kBlack);  // the last point is left out
    EXPECT_EQ(CountPixels(image, kWhite), 24);
}

TEST(LineTest, PolygonOutlineClosesWithoutDoublingTheFirstPixel) {
    QImage image = MakeImage(16, 16, kBlack);
    RasterContext dc(image);
    dc.SelectObject(GetStockPen(StockObject::WhitePen));
    dc.SelectObject(GetStockBrush(StockObject::NullBrush));
    dc.SetRop2(RasterOp2::XorPen);
    const Point points[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    ASSERT_TRUE(dc.Polygon(points, 4));
    EXPECT_EQ(PixelAt(image, 2, 2), kWhite);
    EXPECT_EQ(PixelAt(image, 2, 10), kWhite);
    EXPECT_EQ(CountPixels(image, kWhite), 32);
}

TEST(LineTest, CosmeticStylesStepAlongThePixels) {
    struct Case {
        PenStyle style;
        const char* pattern; // one character per pixel from x = 0: '#' pen, '-' gap
    };
    const Case cases[] = {
        {PenStyle::Dot, "###---###---###---###---###---##"},
        {PenStyle::Dash, "##################------########"},
        {PenStyle::DashDot, "#########------###------########"},
        {PenStyle::DashDotDot, "#########---###---###---########"},
    };
    for (const Case& c : cases) {
        for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
            QImage image = MakeImage(32, 3, kWhite);
            RasterContext dc(image);
            dc.SelectObject(CreatePen(c.style, 0, kBlack));
            dc.SetBkMode(mode);
            dc.SetBkColor(kRed);
            dc.MoveTo(0, 1);
            dc.LineTo(32, 1);
            ColorRef gap = mode == BackgroundMode::Opaque ? kRed : kWhite;
            for (int x = 0; x < 32; ++x) {
                EXPECT_EQ(PixelAt(image, x, 1), c.pattern[x] == '#' ? kBlack : gap)
                    << "style " << int(c.style) << " mode " << int(mode) << " x " << x;
            }
        }
    }
}

TEST(LineTest, DashPatternContinuesAcrossLineToButRestartsAtMoveTo) {
    QImage image = MakeImage(16, 4, kWhite);
    RasterContext dc(image);
    dc.SelectObject(CreatePen(PenStyle::Dot, 0, kBlack));
    dc.SetBkMode(BackgroundMode::Transparent);
    dc.MoveTo(0, 1);
    dc.LineTo(4, 1);
    dc.LineTo(8, 1);
    const char* continued = "###---##";
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(PixelAt(image, x, 1), continued[x] == '#' ? kBlack : kWhite) << x;
    }
    dc.MoveTo(4, 2);
    dc.LineTo(8, 2);
    for (int x = 4; x < 8; ++x) {
        EXPECT_EQ(PixelAt(image, x, 2), x < 7 ? kBlack : kWhite) << x;
    }
}

// Each shape is drawn twice with an erasing operation over a busy background: every pixel must come
// back, and the first drawing must have changed something.
TEST(LineTest, DrawingTwiceInXorRestoresEveryPixel) {
    const std::vector<std::vector<Point>> shapes = {
        {{1, 1}, {30, 3}, {2, 29}, {28, 27}, {16, 0}}, // shallow and steep lines with sharp joints
        {{5, 5}, {25, 5}, {25, 25}, {5, 25}, {5, 5}},  // closed square
        {{16, 2}, {22, 30}, {2, 10}, {30, 10}, {10, 30}, {16, 2}}, // a star that crosses itself
        {{-10, -5}, {40, 20}, {16, 50}, {-3, 16}},                 // partly outside the surface
        {{3, 3}, {4, 30}, {5, 3}, {6, 30}},                        // near-vertical zigzag
        {{0, 31}, {31, 0}},
    };
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot,
                               PenStyle::DashDotDot};
    const RasterOp2 ops[] = {RasterOp2::XorPen, RasterOp2::NotXorPen, RasterOp2::Not};
    for (size_t s = 0; s < shapes.size(); ++s) {
        for (PenStyle style : styles) {
            for (int width : {0, 1, 3}) {
                for (RasterOp2 op : ops) {
                    QImage image = MakeNoiseImage(32, 32);
                    const QImage original = image.copy();
                    RasterContext dc(image);
                    dc.SelectObject(CreatePen(style, width, Rgb(0x5A, 0xC3, 0x3C)));
                    dc.SetRop2(op);
                    dc.SetBkColor(Rgb(0x12, 0x34, 0x56));
                    ASSERT_TRUE(dc.Polyline(shapes[s].data(), shapes[s].size()));
                    EXPECT_NE(image, original) << "shape " << s;
                    ASSERT_TRUE(dc.Polyline(shapes[s].data(), shapes[s].size()));
                    EXPECT_EQ(image, original) << "shape " << s << " style " << int(style) << " width "
                                               << width << " op " << int(op);
                }
            }
        }
    }
}

TEST(LineTest, LineToSequenceTwiceInXorRestores) {
    QImage image = MakeNoiseImage(32, 32);
    const QImage original = image.copy();
    RasterContext dc(image);
    dc.SelectObject(CreatePen(PenStyle::DashDot, 0, kWhite));
    dc.SetRop2(RasterOp2::XorPen);
    for (int pass = 0; pass < 2; ++pass) {
        dc.MoveTo(2, 2);
        dc.LineTo(29, 7);
        dc.LineTo(7, 29);
        dc.LineTo(2, 2);
        if (pass == 0) {
            EXPECT_NE(image, original);
        }
    }
    EXPECT_EQ(image, original);
}

TEST(LineTest, FarAwayEndPointsAreClippedQuickly) {
    QImage image = MakeImage(8, 8, kWhite);
    RasterContext dc(image);
    dc.MoveTo(-2000000000, 4);
    dc.LineTo(2000000000, 4);
    EXPECT_EQ(CountPixels(image, kBlack), 8);
}

} // namespace
} // namespace platform
