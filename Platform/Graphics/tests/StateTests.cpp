// Map modes, clipping and the saved-state stack of device contexts.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace test;

// Checks the state a device context keeps between calls: the mapping from logical to device units,
// the clip, the selected objects and attributes, and the stack of saved states. Mapping arithmetic
// is tested on information contexts, which need no image, while clipping, palettes and drawing are
// tested by looking at the pixels of small images. Many setters answer the previous value, which
// the tests use to see both the default and the change. Order matters in places: a map mode must
// be chosen before its extents, and a restore drops the states saved after the one it returns to.
TEST(MapModeTest, AnisotropicWithFlippedYConvertsBothWays) {
    InformationContext dc(DeviceMetrics{DeviceTechnology::RasterDisplay, 200, 100});
    EXPECT_EQ(dc.SetMapMode(MapMode::Anisotropic), MapMode::Text);
    // A device coordinate is (logical - window origin) * viewport extent / window extent +
    // viewport origin. For (600, 550) that gives 500 * 200 / 1000 + 10 = 110 and 500 * -100 / 1000
    // + 100 = 50; the negative extent turns the y axis upwards.
    ASSERT_TRUE(dc.SetWindowOrg(100, 50));
    ASSERT_TRUE(dc.SetWindowExt(1000, 1000));
    ASSERT_TRUE(dc.SetViewportOrg(10, 100));
    ASSERT_TRUE(dc.SetViewportExt(200, -100));
    struct Case {
        Point logical, device;
    };
    const Case cases[] = {
        {{100, 50}, {10, 100}}, {{600, 550}, {110, 50}}, {{1100, 1050}, {210, 0}},
        {{0, 0}, {-10, 105}},   {{103, 53}, {11, 100}}, // 0.6 and -0.3 pixels round to nearest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dc.LogicalToDevice(c.logical), c.device) << c.logical.x << "," << c.logical.y;
    }
    // The way back swaps the roles: (110 - 10) * 1000 / 200 + 100 = 600 and (50 - 100) * 1000 /
    // -100 + 50 = 550.
    EXPECT_EQ(dc.DeviceToLogical(Point{110, 50}), (Point{600, 550}));
    EXPECT_EQ(dc.DeviceToLogical(Point{10, 100}), (Point{100, 50}));
    Point points[] = {{600, 550}, {100, 50}};
    // This form converts the points in place.
    dc.LogicalToDevice(points, 2);
    EXPECT_EQ(points[0], (Point{110, 50}));
    EXPECT_EQ(points[1], (Point{10, 100}));
}

TEST(MapModeTest, ExtentsAreTakenOnlyWhereTheModeAllows) {
    InformationContext dc(DeviceMetrics{DeviceTechnology::RasterDisplay, 200, 100});
    EXPECT_TRUE(dc.SetWindowExt(10, 10)); // ignored in text mode
    EXPECT_EQ(dc.GetWindowExt(), (Point{1, 1}));
    // Unlike the extents, the origin counts in text mode as well.
    dc.SetWindowOrg(5, 7);
    EXPECT_EQ(dc.LogicalToDevice(Point{5, 7}), (Point{0, 0}));
    dc.SetMapMode(MapMode::Anisotropic);
    // A zero extent is refused on either side, as each one is a divisor in one direction of the
    // conversion.
    EXPECT_FALSE(dc.SetWindowExt(0, 10));
    EXPECT_FALSE(dc.SetViewportExt(10, 0));
    Point previous;
    EXPECT_TRUE(dc.SetWindowExt(4, 8, &previous));
    // The previous extent is still 1 by 1, so neither the ignored call nor the refused one left a
    // trace.
    EXPECT_EQ(previous, (Point{1, 1}));
}

TEST(MapModeTest, IsotropicShrinksTheLongerViewportAxis) {
    InformationContext dc(DeviceMetrics{DeviceTechnology::RasterDisplay, 400, 400});
    dc.SetMapMode(MapMode::Isotropic);
    // The viewport is fitted to the window's proportions, so the window extent is set first.
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, -100);
    // A square window needs equal scales on both axes: 200 shrinks to 100 to match the other axis,
    // and the minus sign of y is kept.
    EXPECT_EQ(dc.GetViewportExt(), (Point{100, -100}));
    EXPECT_EQ(dc.LogicalToDevice(Point{50, 50}), (Point{50, -50}));
    dc.SetViewportExt(100, 300);
    EXPECT_EQ(dc.GetViewportExt(), (Point{100, 100}));
}

TEST(MapModeTest, MetricModesCountUpwardsInTenthsOfMillimetres) {
    InformationContext dc(DeviceMetrics{DeviceTechnology::RasterDisplay, 400, 400, 96, 96});
    dc.SetMapMode(MapMode::LowMetric);
    // 254 units of 0.1 mm are one inch, which is 96 pixels at 96 dpi. Logical y grows upwards, so
    // it comes out negative.
    EXPECT_EQ(dc.LogicalToDevice(Point{254, 254}), (Point{96, -96}));
    dc.SetMapMode(MapMode::HighEnglish);
    // Here a unit is a thousandth of an inch: 500 is half an inch or 48 pixels, and -1000 is one
    // inch downwards, or 96.
    EXPECT_EQ(dc.LogicalToDevice(Point{500, -1000}), (Point{48, 96}));
    dc.SetMapMode(MapMode::Text);
    EXPECT_EQ(dc.LogicalToDevice(Point{3, 4}), (Point{3, 4}));
}

TEST(MapModeTest, DrawingGoesThroughTheMapping) {
    QImage image = MakeImage(32, 32, kWhite);
    RasterContext dc(image);
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(32, -32);
    // Logical y 0 falls on the bottom edge, device y 32, and y 50 on 32 - 50 * 32 / 100 = 16.
    dc.SetViewportOrg(0, 32);
    dc.SelectObject(GetStockPen(StockObject::NullPen));
    dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
    // Logical (0, 0)-(50, 50) is the lower left quarter on the device.
    Rect r{0, 0, 50, 50};
    // The flipped axis maps the rectangle's top to 32 and its bottom to 16, so the fill must cope
    // with corners in reverse order. It covers columns 0 to 15 and rows 16 to 31.
    dc.FillRect(r, GetStockBrush(StockObject::BlackBrush).get());
    EXPECT_EQ(PixelAt(image, 2, 30), kBlack);
    EXPECT_EQ(PixelAt(image, 15, 16), kBlack);
    EXPECT_EQ(PixelAt(image, 16, 16), kWhite);
    EXPECT_EQ(PixelAt(image, 2, 2), kWhite);
    EXPECT_EQ(CountPixels(image, kBlack), 16 * 16);
}

TEST(ClipTest, ClipRectangleLimitsEveryKindOfDrawing) {
    QImage image = MakeImage(16, 16, kWhite);
    RasterContext dc(image);
    EXPECT_EQ(dc.IntersectClipRect(4, 4, 8, 8), RegionKind::Simple);
    dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
    ASSERT_TRUE(dc.PatBlt(0, 0, 16, 16, kPatCopy));
    // The right and bottom edges are exclusive: columns and rows 4 to 7 remain, 4 * 4 pixels.
    EXPECT_EQ(CountPixels(image, kBlack), 16);
    EXPECT_EQ(PixelAt(image, 4, 4), kBlack);
    EXPECT_EQ(PixelAt(image, 7, 7), kBlack);
    EXPECT_EQ(PixelAt(image, 8, 7), kWhite);

    QImage lines = MakeImage(16, 16, kWhite);
    RasterContext dc2(lines);
    dc2.IntersectClipRect(4, 0, 8, 16);
    dc2.MoveTo(0, 3);
    dc2.LineTo(16, 3);
    dc2.Ellipse(0, 6, 16, 16);
    // Something must have been drawn, or the checks for white columns would pass on an empty
    // image.
    EXPECT_EQ(CountPixels(lines, kBlack) > 0, true);
    for (int y = 0; y < 16; ++y) {
        // Columns 3 and 8 are the direct neighbours of the clip, where drawing one pixel too wide
        // would show first.
        for (int x : {0, 1, 2, 3, 8, 9, 15}) {
            EXPECT_EQ(PixelAt(lines, x, y), kWhite) << x << "," << y;
        }
    }
    // Outside the clip, setting and reading a pixel both answer the invalid colour, although (1,
    // 1) lies on the image.
    EXPECT_EQ(dc2.SetPixel(1, 1, kRed), kInvalidColor);
    EXPECT_EQ(dc2.GetPixel(1, 1), kInvalidColor);
    EXPECT_EQ(dc2.SetPixel(5, 1, kRed), kRed);
}

TEST(ClipTest, RegionsCombineAndLimitFills) {
    QImage image = MakeImage(16, 16, kWhite);
    RasterContext dc(image);
    // The region covers the points with x + y below 16: (12, 1) is inside, (10, 10) is outside.
    auto triangle = CreatePolygonRegion({{0, 0}, {16, 0}, {0, 16}}, FillMode::Alternate);
    EXPECT_EQ(dc.SelectClipRegion(triangle.get()), RegionKind::Complex);
    dc.FillRect(Rect{0, 0, 16, 16}, GetStockBrush(StockObject::BlackBrush).get());
    EXPECT_EQ(PixelAt(image, 1, 1), kBlack);
    EXPECT_EQ(PixelAt(image, 14, 14), kWhite);
    EXPECT_EQ(PixelAt(image, 12, 1), kBlack);
    EXPECT_EQ(PixelAt(image, 1, 12), kBlack);
    EXPECT_EQ(PixelAt(image, 10, 10), kWhite);

    // Changing the region after selecting it leaves the clip alone.
    triangle->Offset(100, 100);
    EXPECT_TRUE(dc.PtVisible(1, 1));

    // The two squares overlap from 4 to 8. So (5, 5) is in both, (1, 1) only in the first and (10,
    // 10) only in the second, which is enough to tell the five operations apart.
    auto a = CreateRectRegion(0, 0, 8, 8);
    auto b = CreateRectRegion(4, 4, 12, 12);
    struct Case {
        RegionCombine op;
        Point inside, outside;
    };
    const Case cases[] = {
        {RegionCombine::And, {5, 5}, {1, 1}},    {RegionCombine::Or, {10, 10}, {13, 13}},
        {RegionCombine::Xor, {1, 1}, {5, 5}},    {RegionCombine::Diff, {1, 1}, {10, 10}},
        {RegionCombine::Copy, {10, 10}, {1, 1}},
    };
    for (const Case& c : cases) {
        // Starts again from the first square, because each combination changes the current clip.
        dc.SelectClipRegion(a.get());
        EXPECT_NE(dc.SelectClipRegion(b.get(), c.op), RegionKind::Error);
        EXPECT_TRUE(dc.PtVisible(c.inside.x, c.inside.y)) << int(c.op);
        EXPECT_FALSE(dc.PtVisible(c.outside.x, c.outside.y)) << int(c.op);
    }
    Region dest;
    EXPECT_EQ(CombineRegion(dest, *a, b.get(), RegionCombine::And), RegionKind::Simple);
    EXPECT_EQ(dest.Box(), (Rect{4, 4, 8, 8}));
    EXPECT_EQ(CombineRegion(dest, *a, nullptr, RegionCombine::Or), RegionKind::Error);

    // A null region removes the clip when no operation is named, but combining with it is an
    // error.
    EXPECT_EQ(dc.SelectClipRegion(nullptr), RegionKind::Simple);
    EXPECT_TRUE(dc.PtVisible(15, 15));
    EXPECT_EQ(dc.SelectClipRegion(nullptr, RegionCombine::And), RegionKind::Error);
}

TEST(ClipTest, ClipBoxIsInLogicalUnitsAndExcludeCutsHoles) {
    QImage image = MakeImage(20, 10, kWhite);
    RasterContext dc(image);
    Rect box;
    EXPECT_EQ(dc.GetClipBox(&box), RegionKind::Simple);
    EXPECT_EQ(box, (Rect{0, 0, 20, 10}));
    // The hole spans the full height and leaves a strip on each side, so the clip is no longer a
    // single rectangle.
    EXPECT_EQ(dc.ExcludeClipRect(5, 0, 10, 10), RegionKind::Complex);
    EXPECT_FALSE(dc.PtVisible(6, 5));
    EXPECT_TRUE(dc.PtVisible(4, 5));
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(2, 2);
    dc.SetViewportExt(1, 1);
    EXPECT_EQ(dc.GetClipBox(&box), RegionKind::Complex);
    // The clip stays where it is on the device; only the units change. At half a pixel per unit,
    // 20 x 10 pixels read as 40 x 20.
    EXPECT_EQ(box, (Rect{0, 0, 40, 20}));
    // These units map to pixels 50 to 60, beyond the 20 x 10 image, so nothing is left.
    EXPECT_EQ(dc.IntersectClipRect(100, 100, 120, 120), RegionKind::Null);
}

TEST(SaveRestoreTest, RestoresSelectedObjectsMappingAndClip) {
    QImage image = MakeImage(16, 16, kWhite);
    RasterContext dc(image);
    auto penA = CreatePen(PenStyle::Solid, 0, kRed);
    auto penB = CreatePen(PenStyle::Dash, 0, kGreen);
    auto penC = CreatePen(PenStyle::Dot, 0, kBlue);
    auto brush = CreateHatchBrush(HatchStyle::Cross, kRed);
    dc.SelectObject(penA);
    // SaveDC answers the depth of the stack. State 1 holds the red pen and the defaults, state 2
    // the dashed pen with its mapping, XOR mode and clip, and state 3 the dotted pen.
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(penB);
    dc.SelectObject(brush);
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(10, 10);
    dc.SetRop2(RasterOp2::XorPen);
    dc.IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SelectObject(penC);
    dc.SetMapMode(MapMode::LowMetric);
    EXPECT_EQ(dc.SaveDC(), 3);

    // A negative number counts back from the newest state: with three saved, -2 means state 2. It
    // is restored and removed together with state 3, leaving only state 1.
    EXPECT_TRUE(dc.RestoreDC(-2));
    EXPECT_EQ(dc.CurrentPen(), penB);
    EXPECT_EQ(dc.GetMapMode(), MapMode::Anisotropic);
    EXPECT_EQ(dc.GetWindowExt(), (Point{10, 10}));
    EXPECT_FALSE(dc.RestoreDC(2)); // dropped with the later state
    EXPECT_TRUE(dc.RestoreDC(1));
    EXPECT_EQ(dc.CurrentPen(), penA);
    // No brush had been selected when state 1 was saved, so the default white one returns.
    EXPECT_EQ(dc.CurrentBrush(), GetStockBrush(StockObject::WhiteBrush));
    EXPECT_EQ(dc.GetMapMode(), MapMode::Text);
    EXPECT_EQ(dc.GetRop2(), RasterOp2::CopyPen);
    // The restored state has no clip region at all, which is different from one that covers the
    // whole surface.
    EXPECT_FALSE(dc.GetClipRegion().has_value());
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
    // The stack is empty again, so numbering restarts at 1. With a single state saved, both -2 and
    // 5 point outside the stack.
    EXPECT_EQ(dc.SaveDC(), 1);
    EXPECT_FALSE(dc.RestoreDC(-2));
    EXPECT_FALSE(dc.RestoreDC(5));
}

TEST(ObjectsTest, SelectAnswersThePreviousObject) {
    QImage image = MakeImage(4, 4, kWhite);
    RasterContext dc(image);
    auto pen = CreatePen(PenStyle::Solid, 2, kRed);
    EXPECT_EQ(dc.SelectObject(pen), GetStockPen(StockObject::BlackPen));
    EXPECT_EQ(dc.SelectObject(GetStockPen(StockObject::NullPen)), pen);
    // Selecting an empty pointer answers null and leaves the current pen in place.
    EXPECT_EQ(dc.SelectObject(PenPtr()), nullptr);
    EXPECT_EQ(dc.CurrentPen(), GetStockPen(StockObject::NullPen));
    auto font = GetStockFont(StockObject::AnsiVarFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(dc.SelectObject(font), GetStockFont(StockObject::SystemFont));
    EXPECT_EQ(GetStockObject(StockObject::GrayBrush)->Kind(), GdiObjectKind::Brush);
    EXPECT_EQ(GetStockObject(StockObject::DefaultPalette)->Kind(), GdiObjectKind::Palette);
    // The typed getters answer null when the stock object is of another kind.
    EXPECT_EQ(GetStockPen(StockObject::GrayBrush), nullptr);
    EXPECT_EQ(GetStockBrush(StockObject::DarkGrayBrush)->Color(), Rgb(64, 64, 64));
    EXPECT_EQ(GetStockBrush(StockObject::NullBrush)->Style(), BrushStyle::Null);
    // A window's context takes no bitmap.
    EXPECT_EQ(dc.SelectObject(CreateCompatibleBitmap(2, 2)), nullptr);
    // Attributes answer their previous values.
    EXPECT_EQ(dc.SetBkMode(BackgroundMode::Transparent), BackgroundMode::Opaque);
    EXPECT_EQ(dc.SetTextColor(kRed), kBlack);
    EXPECT_EQ(dc.SetTextAlign(kTextAlignBaseline | kTextAlignCenter), kTextAlignLeft);
    EXPECT_EQ(dc.GetTextAlign(), kTextAlignBaseline | kTextAlignCenter);
    EXPECT_EQ(dc.SetPolyFillMode(FillMode::Winding), FillMode::Alternate);
    EXPECT_EQ(dc.SetBkColor(kBlue), kWhite);
}

TEST(PaletteTest, RealizeMapsEntriesOnceAndIndicesDrawTheirColours) {
    QImage image = MakeImage(4, 4, kWhite);
    RasterContext dc(image);
    auto palette = CreatePalette({{255, 0, 0, 0}, {0, 128, 0, 0}, {0, 0, 255, 0}});
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(dc.RealizePalette(), 0);
    EXPECT_EQ(dc.SelectPalette(palette, false), GetStockPalette());
    EXPECT_EQ(dc.RealizePalette(), 3);
    // Nothing has changed since the last call, so no entry is mapped again.
    EXPECT_EQ(dc.RealizePalette(), 0);
    EXPECT_EQ(palette->SetEntries(1, {{0, 200, 0, 0}}), 1u);
    // Changing a single entry makes the whole palette due again, so all three are counted.
    EXPECT_EQ(dc.RealizePalette(), 3);
    // The nearest entry has the smallest colour difference: (10, 190, 20) is 10, 10 and 20 away
    // from the changed entry (0, 200, 0).
    EXPECT_EQ(palette->NearestIndex(Rgb(10, 190, 20)), 1u);
    EXPECT_EQ(palette->NearestIndex(Rgb(0, 0, 200)), 2u);
    EXPECT_EQ(dc.SetPixel(1, 1, PaletteIndexColor(2)), kBlue);
    EXPECT_EQ(PixelAt(image, 1, 1), kBlue);
    EXPECT_EQ(dc.ResolveColor(PaletteIndexColor(7)), kRed); // past the end: entry 0
    EXPECT_EQ(dc.ResolveColor(PaletteRgbColor(1, 2, 3)), Rgb(1, 2, 3));
    EXPECT_EQ(CreatePalette({}), nullptr);
    // The stock palette does not accept changes, so the number of entries set is 0.
    EXPECT_EQ(GetStockPalette()->SetEntries(0, {{1, 2, 3, 0}}), 0u);
    EXPECT_EQ(GetStockPalette()->Size(), 20u);
}

} // namespace
} // namespace platform
