// The curve plug-in KDCURV32 as the engine loads it: the 50-byte record with its clamps, the
// curves Regen computes (spline and Bezier, open and closed, degenerate spans), the frame, and the
// round trip through the native format.
#include "CurveMethod.h"

#include "erg/PluginTestSupport.h"

#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Viewport.h"

#include <string>

namespace kdcurve::test {
namespace {

using erg::Point;
using erg::VT_R8;
using erg::VT_UI2;
using erg::VT_UI4;
using erg::test::EntryImage;

constexpr const char* kKey = "KDW30CURVE";

constexpr EntryImage kImage[] = {
    {1, 8, 20, VT_UI2, 30},
    {2, 22, 34, VT_UI2, 0},
    {3, 36, 48, VT_UI2, 0},
};

class CurveTest : public erg::test::PluginFixture {
protected:
    const char* ProbeMethod() const override { return "KDW30CURVE"; }

    Graphic* NewCurve(std::initializer_list<Point> points, uint32_t segments, uint32_t type,
                      uint32_t frame = 0) {
        Graphic* curve = NewEntity(kKey, points);
        SetInt(curve, kSegments, segments);
        SetInt(curve, kCurveType, type);
        SetInt(curve, kFrame, frame);
        Regen(curve);
        return curve;
    }
    static Graphic* CurveChild(Graphic* curve) {
        std::vector<Graphic*> children = Generated(curve);
        return children.empty() ? nullptr : children[0];
    }
};

// The midpoint of a uniform cubic B-spline span between its knots x1 and x2.
Point BezierMidpoint(const Point& x0, const Point& x1, const Point& x2, const Point& x3) {
    return (x0 + x1 * 23 + x2 * 23 + x3) / 48;
}

TEST_F(CurveTest, RecordIsFiftyBytesAndTakesTheDrawingsVariables) {
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicGetFields(loose)->regenMethod = Method(kKey);
    EXPECT_EQ(CurveProps().GetInt(loose, kSegments, 0), 30u);
    EXPECT_EQ(BlockOf(RecordOf(loose)), erg::test::RecordImage(kCurveRecordSize, 3, kImage));
    GraphicDispose(&loose);

    SetVariable("$SPLINESEGS", 12);
    SetVariable("$SPLFRAME", 1);
    SetVariable("$SPLINETYPE", 1);
    Graphic* curve = NewEntity(kKey, {{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(Int(curve, kSegments), 12u);
    std::vector<uint8_t> image = erg::test::RecordImage(kCurveRecordSize, 3, kImage);
    erg::test::PutLeBytes(image, 20, 12, 2);
    erg::test::PutLeBytes(image, 34, 1, 2);
    erg::test::PutLeBytes(image, 48, 1, 2);
    EXPECT_EQ(BlockOf(RecordOf(curve)), image);

    SetInt(curve, kSegments, 44);
    EXPECT_EQ(RegenMethodUpdateDefaults(app_, Method(kKey), curve, drawing_), 1);
    int32_t segments = 0;
    ASSERT_TRUE(TableGetIntVarEx(Variables(), "$SPLINESEGS", &segments));
    EXPECT_EQ(segments, 44);
}

TEST_F(CurveTest, SegmentCountsAreKeptWithinTwoToFourHundred) {
    const struct {
        uint32_t given, stored;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {30, 30}, {400, 400}, {401, 400}, {1000, 400}, {0xFFFF, 0xFFFF}};
    Graphic* curve = NewEntity(kKey, {{0, 0}});
    for (const auto& c : cases) {
        SetInt(curve, kSegments, c.given);
        uint16_t stored = 0;
        ASSERT_TRUE(CurveProps().Get(curve, kSegments, VT_UI2, &stored));
        EXPECT_EQ(stored, c.stored) << c.given;
    }
    SetInt(curve, kFrame, 5);
    SetInt(curve, kCurveType, 9);
    EXPECT_EQ(Int(curve, kFrame), 5u);
    EXPECT_EQ(Int(curve, kCurveType), 9u);
    double text = 0;
    EXPECT_FALSE(GraphicSetProperty(curve, IdOf(curve, kSegments), 8 /* VT_BSTR */, &text));
}

TEST_F(CurveTest, AnOpenSplinePassesThroughEveryPoint) {
    Graphic* curve = NewCurve({{0, 0}, {5, 5}, {10, 0}}, 30, kSpline);
    Graphic* line = CurveChild(curve);
    ASSERT_NE(line, nullptr);
    const std::vector<Point> points = PointsOf(line);
    ASSERT_EQ(points.size(), 61u);
    EXPECT_POINT(points[0], 0, 0, 0);
    EXPECT_POINT(points[30], 5, 5, 0);
    EXPECT_POINT(points[60], 10, 0, 0);
    // Symmetric control points give a symmetric curve.
    for (std::size_t i = 0; i <= 30; ++i) {
        EXPECT_NEAR(points[i].x, 10 - points[60 - i].x, 1e-12) << i;
        EXPECT_NEAR(points[i].y, points[60 - i].y, 1e-12) << i;
    }
    for (uint16_t flags : FlagsOf(line)) {
        EXPECT_EQ(flags & 0xF1, 0x51);
    }
    // Control points: selectors only, the open ends snap.
    const std::vector<uint16_t> control = FlagsOf(curve);
    EXPECT_EQ(control[0] & 0xF1, 0xA0);
    EXPECT_EQ(control[1] & 0xF1, 0x80);
    EXPECT_EQ(control[2] & 0xF1, 0xA0);
    EXPECT_FALSE(GraphicGetFields(curve)->flags & GF_REGEN);
    EXPECT_EQ(Generated(curve).size(), 1u) << "no frame";
}

TEST_F(CurveTest, AnOpenBezierOfTwoSegmentsHasItsKnotsAndMidpoints) {
    const Point p0{0, 0}, p1{6, 12}, p2{12, 0};
    Graphic* line = CurveChild(NewCurve({p0, p1, p2}, 2, kBezier));
    const std::vector<Point> points = PointsOf(line);
    ASSERT_EQ(points.size(), 5u);
    const Point m1 = BezierMidpoint(p0 * 2 - p1, p0, p1, p2);
    const Point knot = (p0 + p1 * 4 + p2) / 6;
    const Point m2 = BezierMidpoint(p0, p1, p2, p2 * 2 - p1);
    EXPECT_POINT(points[0], p0.x, p0.y, 1e-12);
    EXPECT_POINT(points[1], m1.x, m1.y, 1e-12);
    EXPECT_POINT(points[2], knot.x, knot.y, 1e-12);
    EXPECT_POINT(points[3], m2.x, m2.y, 1e-12);
    EXPECT_POINT(points[4], p2.x, p2.y, 1e-12);
}

TEST_F(CurveTest, FewerThanThreePointsAreCopied) {
    Graphic* two = NewCurve({{0, 0}, {4, 3}}, 30, kSpline);
    Graphic* line = CurveChild(two);
    EXPECT_EQ(PointsOf(line).size(), 2u);
    EXPECT_EQ(PenDown(line), (std::vector<bool>{false, true}));
    for (uint16_t flags : FlagsOf(line)) {
        EXPECT_EQ(flags & 0xF0, 0x70);
    }

    // With the frame on, the frame draws the segment and the curve only moves.
    Graphic* framed = NewCurve({{0, 0}, {4, 3}}, 30, kSpline, 1);
    std::vector<Graphic*> children = Generated(framed);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(PenDown(children[0]), (std::vector<bool>{false, false}));
    EXPECT_EQ(PenDown(children[1]), (std::vector<bool>{false, true}));

    EXPECT_EQ(PointsOf(CurveChild(NewCurve({{1, 1}}, 30, kSpline))).size(), 1u);
    EXPECT_EQ(PointsOf(CurveChild(NewCurve({}, 30, kBezier))).size(), 0u);
}

TEST_F(CurveTest, AZeroLengthSpanAddsNothing) {
    Graphic* plain = CurveChild(NewCurve({{0, 0}, {5, 5}, {10, 0}}, 10, kSpline));
    Graphic* doubled = CurveChild(NewCurve({{0, 0}, {5, 5}, {5, 5}, {10, 0}}, 10, kSpline));
    const std::vector<Point> a = PointsOf(plain);
    const std::vector<Point> b = PointsOf(doubled);
    ASSERT_EQ(a.size(), 21u);
    ASSERT_EQ(b.size(), 21u);
    // The spans beside the repeated point see it as their neighbour: they end the same way.
    EXPECT_POINT(b[10], 5, 5, 0);
    EXPECT_POINT(b[20], 10, 0, 0);
}

TEST_F(CurveTest, AClosedCurveEndsOnItsFirstVertex) {
    for (uint32_t type : {kSpline, kBezier}) {
        Graphic* curve = NewEntity(kKey, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        GraphicGetFields(curve)->closed = 1;
        SetInt(curve, kSegments, 8);
        SetInt(curve, kCurveType, type);
        Regen(curve);
        Graphic* line = CurveChild(curve);
        const std::vector<Point> points = PointsOf(line);
        ASSERT_EQ(points.size(), 4u * 8 + 1) << type;
        EXPECT_POINT(points.back(), points.front().x, points.front().y, 0);
        EXPECT_EQ(GraphicGetFields(line)->closed, 1);
        // Closed: no end snaps; a symmetric square gives a symmetric loop.
        EXPECT_EQ(FlagsOf(curve)[0] & 0x20, 0);
        EXPECT_NEAR(points[8].x, 10 - points[24].x, 1e-12);
        EXPECT_NEAR(points[8].y, 10 - points[24].y, 1e-12);
    }
}

TEST_F(CurveTest, TheFrameComesAndGoes) {
    Viewport* viewport = ViewportNewEx();
    DrawingViewportAdd(drawing_, viewport);
    Graphic* curve = NewEntity(kKey, {{0, 0}, {5, 5}, {10, 0}});
    GraphicSetPenColor(curve, 0x0000FF);
    GraphicSetPenWidth(curve, 0.5);
    SetInt(curve, kFrame, 1);
    Regen(curve);
    std::vector<Graphic*> children = Generated(curve);
    ASSERT_EQ(children.size(), 2u);
    Graphic* frame = children[1];
    EXPECT_EQ(PointsOf(frame).size(), 3u);
    EXPECT_EQ(PenDown(frame), (std::vector<bool>{false, true, true}));
    for (uint16_t flags : FlagsOf(frame)) {
        EXPECT_EQ(flags & 0xF0, 0x30);
    }
    EXPECT_EQ(GraphicGetPenColor(frame), 0u);
    EXPECT_EQ(GraphicGetPenWidth(frame), 0.0);
    EXPECT_EQ(GraphicGetPenStyle(frame), LineStyleGetID(LineStyleGetHandle(drawing_), "CONTINUOUS"));
    EXPECT_EQ(GraphicGetPenScale(frame), 1.0);
    EXPECT_EQ(GraphicGetPenColor(children[0]), 0x0000FFu) << "the curve has the entity's styles";

    // Regenerated again, the frame is rebuilt in place.
    Regen(curve);
    EXPECT_EQ(Generated(curve)[1], frame);
    EXPECT_EQ(PointsOf(frame).size(), 3u);

    SetInt(curve, kFrame, 0);
    Regen(curve);
    EXPECT_EQ(Generated(curve).size(), 1u);
    SetInt(curve, kFrame, 1);
    Regen(curve);
    children = Generated(curve);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(GraphicGetPenColor(children[1]), 0u);
    ViewportDispose(&viewport);

    // Without a viewport the frame takes line style 1.
    Graphic* other = NewCurve({{0, 0}, {5, 5}, {10, 0}}, 30, kSpline, 1);
    EXPECT_EQ(GraphicGetPenStyle(Generated(other)[1]), 1);
}

TEST_F(CurveTest, ADamagedTypeFieldIsReportedAndTheValueUsed) {
    Graphic* curve = NewEntity(kKey, {{0, 0}, {5, 5}, {10, 0}});
    std::vector<uint8_t> image = erg::test::RecordImage(kCurveRecordSize, 3, kImage);
    erg::test::PutLeBytes(image, 16, 2, 4);
    erg::test::PutLeBytes(image, 20, 4, 2);
    AddRecord(curve, image);
    platform::HeadlessHost& host = platform::DefaultHeadlessHost();
    host.ClearCalls();
    Regen(curve);
    EXPECT_EQ(PointsOf(CurveChild(curve)).size(), 9u);
    EXPECT_EQ(host.CallsNamed("MessageBox").size(), 1u);
}

TEST_F(CurveTest, ContractDifferences) {
    platform::Module* module = platform::ModuleLoad("KDCURV32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    erg::test::ExpectExports(module, kKey, erg::test::kEntryPoints);
    auto init = reinterpret_cast<RegenMethodInitProc>(platform::ModuleSymbol(module, "KDW30CURVEInit"));
    EXPECT_EQ(init(RegenMethodInternalTable()), 3);
    auto set =
        reinterpret_cast<RegenMethodSetPropertyProc>(platform::ModuleSymbol(module, "KDW30CURVESetProperty"));
    const uint32_t base = static_cast<uint32_t>(Base(kKey));
    Graphic* curve = NewEntity(kKey, {{0, 0}});
    uint32_t segments = 1;
    GraphicSetDirty(curve, 0);
    EXPECT_EQ(set(curve, base + 1, VT_UI4, &segments), 1);
    EXPECT_TRUE(GraphicGetFields(curve)->flags & GF_REGEN);
    EXPECT_EQ(Int(curve, kSegments), 2u);
    platform::ModuleFree(module);
}

TEST_F(CurveTest, CurvesSurviveTheNativeFormat) {
    NewCurve({{0, 0}, {5, 5}, {10, 0}, {15, 5}}, 12, kSpline);
    NewCurve({{0, 0}, {5, 5}, {10, 0}}, 7, kBezier, 1);
    NewCurve({{0, 0}, {3, 1}}, 30, kSpline, 1);
    ExpectRoundTrip(Regen);
}

} // namespace
} // namespace kdcurve::test
