// The tools' geometry functions and the progress timer.
#include <cmath>

#include "EngineFixture.h"
#include "Tools/Core/ProgressTimer.h"
#include "Tools/Core/ToolGeometry.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Units.h"
#include "kddb/Drawing.h"

namespace kdwtest {
namespace {

constexpr double kPi = 3.141592653589793;

// Free vertices made by the test, disposed at the end.
class Points {
public:
    // Disposing here also covers a test that leaves early through a fatal assertion.
    ~Points() {
        for (Vertex*& v : made_)
            VertexDispose(&v);
    }
    Vertex* operator()(double x, double y) { return Keep(VertexNewEx(x, y, 0)); }
    // Takes charge of a vertex that a geometry function returned. Null passes through without
    // being stored, so the caller can still check for it.
    Vertex* Keep(Vertex* v) {
        if (v)
            made_.push_back(v);
        return v;
    }

private:
    std::vector<Vertex*> made_;
};

using ToolGeometryTest = EngineFixture;

TEST_F(ToolGeometryTest, LinesAndTheirCrossing) {
    Points p;
    double a, b, c;
    EXPECT_EQ(LineCoefficients(p(1, 1), p(1, 1), &a, &b, &c), 0);
    // Called before the crossing so that the result read after it belongs to the crossing and is
    // not left from the call above.
    KDDBResult(1);
    EXPECT_EQ(IntersectLines(p(1, 1), p(1, 1), p(0, 0), p(1, 0)), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_NO_SOLUTION);
    Vertex* crossing = p.Keep(IntersectLines(p(0, 0), p(10, 10), p(0, 10), p(10, 0)));
    ASSERT_NE(crossing, nullptr);
    EXPECT_DOUBLE_EQ(crossing->x, 5);
    EXPECT_DOUBLE_EQ(crossing->y, 5);
    // A tiny angle against a steep first line counts as parallel; a horizontal first line (a1 = 0)
    // is parallel only when the determinant is exactly 0.
    EXPECT_EQ(IntersectLines(p(0, 0), p(1, 1000), p(1, 0), p(2, 1000.0000001)), nullptr);
    // The second line falls by 1e-9 over 10 units and so meets the x axis at about x = 1e10, which
    // is still accepted as a crossing.
    Vertex* shallow = p.Keep(IntersectLines(p(0, 0), p(10, 0), p(0, 1), p(10, 1 - 1e-9)));
    EXPECT_NE(shallow, nullptr);
    EXPECT_EQ(IntersectLines(p(0, 0), p(10, 0), p(0, 1), p(10, 1)), nullptr);
    // The perpendicular from (3, 7) to the x axis lands at (3, 0). A base line of zero length has
    // no direction, so the call after it gives null.
    Vertex* foot = p.Keep(FootOfPerpendicular(p(0, 0), p(10, 0), p(3, 7)));
    ASSERT_NE(foot, nullptr);
    EXPECT_DOUBLE_EQ(foot->x, 3);
    EXPECT_DOUBLE_EQ(foot->y, 0);
    EXPECT_EQ(FootOfPerpendicular(p(2, 2), p(2, 2), p(3, 7)), nullptr);
}

TEST_F(ToolGeometryTest, SegmentPairsAndCornerEnds) {
    Points p;
    // The kind tells how many segments reach across the other's line: 1 for neither, 2 for one, 3
    // for both, and 0 when a segment has no length. In the T case the first crosses x = 5 while
    // the second stays above y = 0, hence 2. Touching with an end does not count as reaching
    // across, so the shared corner gives 1.
    struct Case {
        const char* name;
        double a[4], c[4];
        int kind;
    } cases[] = {
        {"sharing an end", {0, 0, 10, 0}, {10, 0, 10, 10}, 1},
        {"apart", {0, 0, 4, 0}, {10, 2, 10, 10}, 1},
        {"one straddles", {0, 0, 10, 0}, {5, 2, 5, -2}, 3},
        {"T short of the line", {0, 0, 10, 0}, {5, 1, 5, 5}, 2},
        {"only the second reaches across", {0, 0, 4, 0}, {5, 1, 5, -1}, 2},
        {"degenerate", {0, 0, 0, 0}, {5, 1, 5, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifySegmentPair(p(c.a[0], c.a[1]), p(c.a[2], c.a[3]), p(c.c[0], c.c[1]), p(c.c[2], c.c[3])),
                  c.kind);
    }
    // Two segments that do not reach the corner (10, 0): each keeps its end farther from it.
    Vertex *a = p(0, 0), *b = p(4, 0), *c = p(10, 3), *d = p(10, 10);
    Vertex *endAB = nullptr, *endCD = nullptr;
    // From the corner, a is 10 away against 6 for b, and d is 10 away against 3 for c. The answers
    // are the vertices passed in, not copies, so the pointers can be compared.
    ASSERT_EQ(ChooseCornerEnds(8, 1, p(10, 0), a, b, c, d, &endAB, &endCD), 1);
    EXPECT_EQ(endAB, a);
    EXPECT_EQ(endCD, d);
    // Crossing segments: the ends on the pick's side survive.
    Vertex *e = p(0, 0), *f = p(10, 0), *g = p(5, -5), *h = p(5, 5);
    // The pick (7, 2) is right of and above the crossing (5, 0), so the right end of one segment
    // and the upper end of the other are kept.
    ASSERT_EQ(ChooseCornerEnds(7, 2, p(5, 0), e, f, g, h, &endAB, &endCD), 1);
    EXPECT_EQ(endAB, f);
    EXPECT_EQ(endCD, h);
    EXPECT_EQ(FartherEnd(p(0, 0), &e, &f), f);
    Vertex *q1 = p(1, 0), *q2 = p(-1, 0);
    EXPECT_EQ(FartherEnd(p(0, 0), &q1, &q2), q2) << "a tie answers B";
}

TEST_F(ToolGeometryTest, SegmentIndexAnglesAndCrossProducts) {
    Points p;
    Graphic* polyline = AddPolyline({{0, 0}, {10, 0}, {10, 10}});
    // The index counts from 0, and the segment is found by its coordinates, as the vertices passed
    // in are new ones. The direction has to match as well.
    EXPECT_EQ(FindSegmentIndex(polyline, p(10, 0), p(10, 10)), 1);
    EXPECT_EQ(FindSegmentIndex(polyline, p(10, 10), p(10, 0)), -1) << "reversed";
    EXPECT_EQ(FindSegmentIndex(nullptr, p(0, 0), p(10, 0)), -1);
    // The middle argument is the corner. A leg without length has no angle, and the answer is then
    // 0, the same value as for a right angle, so a caller cannot tell the two apart.
    EXPECT_NEAR(CosAngleAtVertex(p(1, 0), p(0, 0), p(0, 1)), 0, 1e-15);
    EXPECT_DOUBLE_EQ(CosAngleAtVertex(p(1, 0), p(0, 0), p(-1, 0)), -1);
    EXPECT_EQ(CosAngleAtVertex(p(0, 0), p(0, 0), p(-1, 0)), 0);
    // Positive when the turn from the first point to the third about the middle one is
    // counterclockwise.
    EXPECT_GT(Cross2D(p(1, 0), p(0, 0), p(0, 1)), 0);
    EXPECT_LT(Cross2D(p(1, 0), p(0, 0), p(0, -1)), 0);
}

TEST_F(ToolGeometryTest, EllipseFunctions) {
    Points p;
    Graphic* ellipse = AddEllipse(0, 0, 4, 2, 0, 2 * kPi, 0);
    double a, b, c;
    ASSERT_EQ(EllipseTangentLine(ellipse, p(4, 0), &a, &b, &c), 1);
    EXPECT_NEAR(b, 0, 1e-12) << "the tangent at the end of the major axis is perpendicular to it";
    // The line is a x + b y + c = 0. With b = 0 it is the vertical x = -c / a, here through the
    // end of the axis at 4.
    EXPECT_NEAR(-c / a, 4, 1e-12);
    Vertex* towards = p.Keep(EllipsePointTowards(ellipse, p(0, 5)));
    ASSERT_NE(towards, nullptr);
    EXPECT_NEAR(towards->x, 0, 1e-12);
    EXPECT_NEAR(towards->y, 2, 1e-12);
    // The centre itself gives no direction to go in.
    EXPECT_EQ(EllipsePointTowards(ellipse, p(0, 0)), nullptr);
    Vertex* normal = p.Keep(EllipseNormalAt(ellipse, p(0, 2)));
    ASSERT_NE(normal, nullptr);
    // The normal may point inwards or outwards, so just its size along y is checked.
    EXPECT_NEAR(std::fabs(normal->y), 1, 1e-12);
    Vertex* atAngle = p.Keep(EllipsePointAtAngle(ellipse, kPi / 2));
    EXPECT_NEAR(atAngle->y, 2, 1e-12);
    // The parameter is not the angle seen from the centre: at pi/4 the point is (2.83, 1.41),
    // which lies at about 0.46 and not 0.79.
    EXPECT_NEAR(EllipseParamToAngle(ellipse, kPi / 4), std::atan2(2 * std::sin(kPi / 4), 4 * std::cos(kPi / 4)), 1e-12);
}

TEST_F(ToolGeometryTest, AnglesOnArcs) {
    // Equal start and end angles stand for the full circle, so every angle tried is on it.
    Graphic* circle = AddArc(0, 0, 5, 0, 0);
    for (double angle : {0.0, 1.0, 3.0, -2.0})
        EXPECT_EQ(IsAngleOnArc(circle, angle), 1);
    Graphic* quarter = AddArc(0, 0, 5, 0, kPi / 2);
    EXPECT_EQ(IsAngleOnArc(quarter, kPi / 4), 1);
    EXPECT_EQ(IsAngleOnArc(quarter, kPi), 0);
    EXPECT_EQ(IsAngleOnArc(quarter, -kPi / 4), 0);
    Points p;
    // The radius plays no part: (1, 1) is well inside a circle of radius 5 and still counts,
    // because its direction is within the quarter.
    EXPECT_EQ(IsPointOnArcSweep(quarter, p(1, 1)), 1);
    EXPECT_EQ(IsPointOnArcSweep(quarter, p(-1, 1)), 0);
}

TEST_F(ToolGeometryTest, DirectedArcsFollowTheAngularDirection) {
    Graphic* arc = Loose(GraphicNewEx(GK_ARC, nullptr, 1));
    ASSERT_EQ(ArcSetXYRSEDirected(arc, 0, 0, 0, 5, 0, kPi / 2, drawing_), 1);
    EXPECT_NEAR(ArcGetStart(arc), 0, 1e-12);
    Table* variables = DrawingGetTable(drawing_, "_DrawingDefaults_");
    // The direction is kept in the drawing's defaults and read on each call, so the same arguments
    // now give an arc that starts at pi/2.
    UnitsSetAngularDirection(variables, 1);
    ASSERT_EQ(ArcSetXYRSEDirected(arc, 0, 0, 0, 5, 0, kPi / 2, drawing_), 1);
    EXPECT_NEAR(ArcGetStart(arc), kPi / 2, 1e-12);
}

TEST_F(ToolGeometryTest, ArrowMarkerHasTickShaftAndClosedHead) {
    Graphic* arrow = Loose(BuildArrowMarker(0.2, kPi / 6, 0.3));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(GraphicCount(arrow, 0, GF_NORMAL), 3u);
    Graphic* cursor = nullptr;
    // The order of the parts is fixed: tick, shaft, head. The cursor carries the position from one
    // call to the next.
    Graphic* tick = GraphicFirst(arrow, &cursor, 0, GF_NORMAL);
    Graphic* shaft = GraphicNext(arrow, &cursor, 0, GF_NORMAL);
    Graphic* head = GraphicNext(arrow, &cursor, 0, GF_NORMAL);
    EXPECT_NEAR(VerticesOf(tick)[1].y, 0.1, 1e-12);
    // The shaft stops at the base of the head, not at the tip at x = 1: 1 - 0.3 * cos 30 degrees
    // is about 0.74.
    EXPECT_NEAR(VerticesOf(shaft)[1].x, 1 - 0.3 * std::cos(kPi / 6), 1e-12);
    EXPECT_EQ(GraphicGetFields(head)->closed, 1);
    EXPECT_EQ(VerticesOf(head).size(), 4u);
}

// A clock the test moves, and the progress calls the App received.
class ProgressTimerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The test's clock must be in place before a timer starts, since the timer estimates the
        // whole run from the time of its steps.
        platform::InstallHost(&host_);
        AppCallbacks* callbacks = AppGetCallbacks(app_);
        callbacks->progressStart = [](int32_t total, const char*) {
            started_ = total;
            return 1;
        };
        callbacks->progressStep = [](int32_t index, const char*) -> uint16_t {
            steps_.push_back(index);
            // Returning 0 asks the timer to stop. The default 0 in stopAt_ matches none of the
            // reported steps, so a run goes on unless a test sets it.
            return stopAt_ == index ? 0 : 1;
        };
        callbacks->progressEnd = [] { ++ended_; };
        // Static members outlive a test, so the counts of the previous one are cleared here.
        started_ = ended_ = stopAt_ = 0;
        steps_.clear();
    }
    void TearDown() override {
        // The host is a member of this fixture, so it is taken out before the fixture goes away
        // and leaves a dangling pointer behind.
        platform::InstallHost(nullptr);
        EngineFixture::TearDown();
    }
    struct Clock : platform::HeadlessHost {
        uint32_t TickCount() override { return now; }
        uint32_t now = 1000;
    } host_;
    // Static because the callbacks are plain function pointers, and a lambda that captures the
    // fixture cannot become one.
    static inline int started_ = 0, ended_ = 0, stopAt_ = 0;
    static inline std::vector<int> steps_;
};

TEST_F(ProgressTimerTest, ALongRunReportsEveryIntervalAndStopsOnAbort) {
    CProgressTimer timer;
    timer.Begin(app_, 100, 2, 0);
    timer.BeginWait();
    EXPECT_EQ(host_.WaitCursorDepth(), 1);
    host_.now += 100; // 100 ms for the first of 100 steps: about 10 s in all
    EXPECT_EQ(timer.Step(), 1);
    EXPECT_TRUE(timer.IsShowing());
    EXPECT_EQ(started_, 100);
    // 2 percent of 100 steps. The first step opened the display but was not itself reported, so
    // the list below begins with 2.
    EXPECT_EQ(timer.ReportInterval(), 2u);
    // The third report is answered with stop. Steps 3 and 5 fall between reports and cannot be
    // stopped.
    stopAt_ = 6;
    int result = 1;
    for (int i = 2; i <= 6; ++i)
        result = timer.Step();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(steps_, (std::vector<int>{2, 4, 6}));
    // Ends both the progress display and the wait cursor that BeginWait put up.
    timer.End();
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(host_.WaitCursorDepth(), 0);
}

TEST_F(ProgressTimerTest, AShortRunNeverShowsAndTheIntervalIsAtLeastOne) {
    CProgressTimer timer;
    timer.Begin(app_, 50, 2, 0);
    timer.BeginWait();
    // 1 ms for the first of 50 steps forecasts about 50 ms in all, too short for a display. The
    // clock then stands still.
    host_.now += 1;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(timer.Step(), 1);
    EXPECT_FALSE(timer.IsShowing());
    EXPECT_EQ(timer.ReportInterval(), 1u);
    timer.End();
    EXPECT_EQ(started_, 0);
    // The end callback is skipped when the start callback was never called, so the two stay
    // paired.
    EXPECT_EQ(ended_, 0);
}

TEST_F(ProgressTimerTest, PercentStepsAboveAHundredAreClamped) {
    CProgressTimer timer;
    // 250 percent of 1000 would be an interval of 2500, more than the run has steps. Held at 100
    // percent it is 1000.
    timer.Begin(app_, 1000, 250, 0);
    host_.now += 100;
    EXPECT_EQ(timer.Step(), 1);
    EXPECT_EQ(timer.ReportInterval(), 1000u);
    timer.End();
}

} // namespace
} // namespace kdwtest
