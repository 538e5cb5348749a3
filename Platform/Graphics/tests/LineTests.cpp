// Thin-pen lines: the last pixel left out, joints drawn once, dash styles, and XOR drawing that erases.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The thin-line rule worked out pixel by pixel: step i of a line lies i along the major axis and
// round(i * minor / major), halves rounded up, along the minor one; the end point is left out, and
// only the pixels inside `visible` are touched. Far end points only cost the steps whose major
// coordinate lies inside the bounds.
void ReferenceSegment(QImage& image, const QRegion& visible, Point a, Point b, uint32_t pen, RasterOp2 op) {
    int64_t dx = std::llabs(int64_t(b.x) - a.x);
    int64_t dy = std::llabs(int64_t(b.y) - a.y);
    int64_t sx = a.x < b.x ? 1 : -1;
    int64_t sy = a.y < b.y ? 1 : -1;
    bool xMajor = dx >= dy;
    int64_t major = xMajor ? dx : dy;
    int64_t minor = xMajor ? dy : dx;
    QRect box = visible.boundingRect();
    int64_t start = xMajor ? a.x : a.y;
    int64_t step = xMajor ? sx : sy;
    int64_t lo = xMajor ? box.left() : box.top();
    int64_t hi = xMajor ? box.right() : box.bottom();
    int64_t first = std::max<int64_t>(0, step > 0 ? lo - start : start - hi);
    int64_t last = std::min<int64_t>(major - 1, step > 0 ? hi - start : start - lo);
    for (int64_t i = first; i <= last; ++i) {
        // round(i * minor / major) with exact integers: floor((2 i minor + major) / (2 major)).
        auto twice = static_cast<__int128>(2 * i) * minor + major;
        auto offset = int64_t(twice / (2 * static_cast<__int128>(major)));
        int64_t x = xMajor ? a.x + sx * i : a.x + sx * offset;
        int64_t y = xMajor ? a.y + sy * offset : a.y + sy * i;
        if (!visible.contains(QPoint(int(x), int(y)))) {
            continue;
        }
        QRgb old = image.pixel(int(x), int(y));
        image.setPixel(int(x), int(y), 0xFF000000u | ApplyRasterOp2(op, pen, old & 0xFFFFFF));
    }
}

// Random polylines in every octant, steep, shallow and diagonal, partly or wholly outside, against
// the pixel-by-pixel rule: through Polyline, LineTo, PolylineTo and a closed Polygon outline, under
// no clip, a clip rectangle and a clip of two rectangles, for several raster operations.
TEST(LineTest, ThinLinesMatchThePixelRuleUnderEveryClip) {
    constexpr int kSize = 32;
    const ColorRef penColor = Rgb(0x5A, 0xC3, 0x3C);
    const uint32_t penRgb = 0x5AC33C;
    const RasterOp2 ops[] = {RasterOp2::CopyPen, RasterOp2::XorPen,    RasterOp2::NotXorPen,
                             RasterOp2::Not,     RasterOp2::MaskPen,   RasterOp2::MergeNotPen,
                             RasterOp2::Black,   RasterOp2::NotCopyPen};
    enum Clip { kNone, kRect, kTwoRects, kEmpty };
    enum Call { kPolyline, kLineTo, kPolylineTo, kPolygon };
    uint32_t seed = 2024;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Point> points;
        size_t count = 2 + size_t(next(4));
        for (size_t i = 0; i < count; ++i) {
            // Mostly near the surface; now and then far away.
            int far = next(8) == 0 ? 1000000000 : 0;
            points.push_back({next(3 * kSize) - kSize + (next(2) ? far : -far), next(3 * kSize) - kSize});
        }
        points.push_back({next(kSize), next(kSize)}); // one end inside
        for (Clip clip : {kNone, kRect, kTwoRects, kEmpty}) {
            for (Call call : {kPolyline, kLineTo, kPolylineTo, kPolygon}) {
                for (RasterOp2 op : ops) {
                    QImage image = MakeNoiseImage(kSize, kSize);
                    QImage expected = image.copy();
                    RasterContext dc(image);
                    dc.SelectObject(CreatePen(PenStyle::Solid, 0, penColor));
                    dc.SelectObject(GetStockBrush(StockObject::NullBrush));
                    dc.SetRop2(op);
                    QRegion visible(0, 0, kSize, kSize);
                    if (clip == kRect) {
                        dc.IntersectClipRect(5, 7, 23, 19);
                        visible = QRegion(5, 7, 18, 12);
                    } else if (clip == kTwoRects) {
                        dc.ExcludeClipRect(8, 0, 20, kSize);
                        visible -= QRegion(8, 0, 12, kSize);
                    } else if (clip == kEmpty) {
                        dc.IntersectClipRect(40, 40, 50, 50);
                        visible = QRegion();
                    }
                    switch (call) {
                    case kPolyline:
                        ASSERT_TRUE(dc.Polyline(points.data(), points.size()));
                        break;
                    case kLineTo:
                        dc.MoveTo(points[0].x, points[0].y);
                        for (size_t i = 1; i < points.size(); ++i) {
                            ASSERT_TRUE(dc.LineTo(points[i].x, points[i].y));
                        }
                        break;
                    case kPolylineTo:
                        dc.MoveTo(points[0].x, points[0].y);
                        ASSERT_TRUE(dc.PolylineTo(points.data() + 1, points.size() - 1));
                        EXPECT_EQ(dc.GetCurrentPosition(), points.back());
                        break;
                    case kPolygon:
                        ASSERT_TRUE(dc.Polygon(points.data(), points.size()));
                        break;
                    }
                    if (!visible.isEmpty()) {
                        for (size_t i = 0; i + 1 < points.size(); ++i) {
                            ReferenceSegment(expected, visible, points[i], points[i + 1], penRgb, op);
                        }
                        if (call == kPolygon) {
                            ReferenceSegment(expected, visible, points.back(), points.front(), penRgb, op);
                        }
                    }
                    ASSERT_EQ(image, expected)
                        << "round " << round << " clip " << clip << " call " << call << " op " << int(op);
                }
            }
        }
    }
}

// Lines that only touch the clip rectangle at a corner or along an edge, in all eight directions.
TEST(LineTest, ThinLinesGrazingTheClipMatchThePixelRule) {
    const Point ends[][2] = {
        {{0, 3}, {9, 0}},   {{9, 0}, {0, 3}},    {{3, 0}, {0, 9}},   {{0, 9}, {3, 0}},
        {{2, 2}, {14, 6}},  {{14, 6}, {2, 2}},   {{2, 14}, {6, 2}},  {{6, 2}, {2, 14}},
        {{0, 4}, {16, 4}},  {{16, 11}, {0, 11}}, {{4, 0}, {4, 16}},  {{11, 16}, {11, 0}},
        {{0, 0}, {16, 16}}, {{16, 0}, {0, 16}},  {{12, 1}, {1, 12}}, {{-5, 13}, {13, -5}},
        {{0, 5}, {16, 6}},  {{16, 10}, {0, 9}},  {{3, 3}, {12, 12}}, {{12, 3}, {3, 12}},
    };
    for (const auto& end : ends) {
        for (RasterOp2 op : {RasterOp2::CopyPen, RasterOp2::XorPen}) {
            QImage image = MakeNoiseImage(16, 16);
            QImage expected = image.copy();
            RasterContext dc(image);
            dc.SelectObject(CreatePen(PenStyle::Solid, 0, kWhite));
            dc.SetRop2(op);
            dc.IntersectClipRect(4, 4, 12, 12);
            ASSERT_TRUE(dc.Polyline(end, 2));
            ReferenceSegment(expected, QRegion(4, 4, 8, 8), end[0], end[1], 0xFFFFFF, op);
            EXPECT_EQ(image, expected)
                << end[0].x << "," << end[0].y << " -> " << end[1].x << "," << end[1].y;
        }
    }
}

// Runs of thin lines in one call against the polylines they stand for (each run with the point
// below its last appended, as the default PolylineRuns draws them), which the tests above pin to the
// pixel rule: single lines and longer runs, long steep lines, points on and across the raster's
// edges and far outside, repeated points, under a shift mapping, no mapping and a scaling one, every
// kind of clip and several raster operations. A run of fewer than two points is passed over and
// makes the call answer false.
TEST(LineTest, RunsDrawWhatTheirPolylinesDraw) {
    constexpr int kWidth = 48;
    constexpr int kHeight = 40;
    const ColorRef penColor = Rgb(0x2C, 0x81, 0xE5);
    enum Mapping { kIdentity, kShift, kScale };
    enum Clip { kNone, kRect, kTwoRects, kEmpty };
    uint32_t seed = 77;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    auto setUp = [penColor](RasterContext& dc, Mapping mapping, Clip clip, RasterOp2 op) {
        dc.SelectObject(CreatePen(PenStyle::Solid, 0, penColor));
        dc.SetRop2(op);
        if (mapping == kShift) {
            dc.SetWindowOrg(7, -5);
            dc.SetViewportOrg(-3, 2);
        } else if (mapping == kScale) {
            dc.SetMapMode(MapMode::Anisotropic);
            dc.SetWindowExt(3, 2);
            dc.SetViewportExt(2, 3);
        }
        if (clip == kRect) {
            dc.IntersectClipRect(6, 5, 37, 31);
        } else if (clip == kTwoRects) {
            dc.ExcludeClipRect(14, -100, 22, 100);
        } else if (clip == kEmpty) {
            dc.IntersectClipRect(100, 100, 120, 120);
        }
    };
    for (int round = 0; round < 30; ++round) {
        std::vector<Point> points;
        std::vector<uint32_t> counts;
        for (int run = 0; run < 12; ++run) {
            uint32_t count = run == 5 && round % 3 == 0 ? uint32_t(next(2)) : 2 + uint32_t(next(2) * next(4));
            for (uint32_t i = 0; i < count; ++i) {
                Point p{next(kWidth + 20) - 10, next(kHeight + 20) - 10};
                switch (next(10)) {
                case 0: // far away
                    p.x += next(2) ? 1000000000 : -1000000000;
                    break;
                case 1: // on an edge
                    p.y = next(2) ? 0 : kHeight - 1;
                    break;
                case 2: // the point before again
                    if (i > 0) {
                        p = points.back();
                    }
                    break;
                case 3: // a long steep line from the point before
                    if (i > 0) {
                        p = {points.back().x + next(5) - 2, points.back().y + (next(2) ? 30 : -30)};
                    }
                    break;
                default:
                    break;
                }
                points.push_back(p);
            }
            counts.push_back(count);
        }
        const bool complete = std::all_of(counts.begin(), counts.end(), [](uint32_t c) { return c >= 2; });
        for (Mapping mapping : {kIdentity, kShift, kScale}) {
            for (Clip clip : {kNone, kRect, kTwoRects, kEmpty}) {
                for (RasterOp2 op : {RasterOp2::CopyPen, RasterOp2::XorPen, RasterOp2::NotMergePen}) {
                    QImage image = MakeNoiseImage(kWidth, kHeight);
                    QImage expected = image.copy();
                    {
                        RasterContext dc(image);
                        setUp(dc, mapping, clip, op);
                        // With nothing visible the call looks at no run and answers true.
                        EXPECT_EQ(dc.PolylineRuns(points.data(), counts.data(), counts.size()),
                                  complete || clip == kEmpty)
                            << "round " << round << " mapping " << mapping << " clip " << clip << " op "
                            << int(op);
                    }
                    {
                        RasterContext dc(expected);
                        setUp(dc, mapping, clip, op);
                        const Point* run = points.data();
                        for (uint32_t count : counts) {
                            if (count >= 2) {
                                std::vector<Point> line(run, run + count);
                                line.push_back({line.back().x, line.back().y + 1});
                                ASSERT_TRUE(dc.Polyline(line.data(), line.size()));
                            }
                            run += count;
                        }
                    }
                    ASSERT_EQ(image, expected) << "round " << round << " mapping " << mapping << " clip "
                                               << clip << " op " << int(op);
                }
            }
        }
    }
}

} // namespace
} // namespace platform
