/*
 * Checks the distance from a point to a segment and to an endless line, in plain and squared form,
 * against values worked out by hand or with shapely. A call returns the distance and writes the
 * point it found to an output vertex, or returns -1 when the foot isn't nearer than the aperture.
 * Mode bits of the segment form can move a hit to an end or the mid point.
 */
#include "kddb/Distance.h"
#include "ArcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kddb::test;

namespace {

struct DistanceCase {
    const char* name;
    Vertex a, b, p;
    double aperture;
    uint32_t mode;
    double answer; // -1: nothing
    double x, y;
};

TEST(DistanceToSegment, Cases) {
    // Snapping changes the distance returned, not the aperture test: from (4, 0.5) the foot is 0.5
    // away and passes the aperture of 1, yet the answer is hypot(4, 0.5), about 4.03, as A is the
    // nearer end.
    const double toA = std::hypot(4, 0.5);
    const double toMid = std::hypot(1, 0.5);
    const DistanceCase cases[] = {
        {"foot", Point(0, 0), Point(10, 0), Point(5, 1), 2, 0, 1, 5, 0},
        {"at the aperture is outside", Point(0, 0), Point(10, 0), Point(5, 1), 1, 0, -1, 0, 0},
        {"before A", Point(0, 0), Point(10, 0), Point(-1, 0), 2, 0, 1, 0, 0},
        {"beyond B", Point(0, 0), Point(10, 0), Point(12, 0), 3, 0, 2, 10, 0},
        {"end points: A wins", Point(0, 0), Point(10, 0), Point(4, 0.5), 1, 0x1000, toA, 0, 0},
        {"mid point beats A", Point(0, 0), Point(10, 0), Point(4, 0.5), 1, 0x4000 | 0x1000, toMid, 5, 0},
        {"end points: B wins", Point(0, 0), Point(10, 0), Point(9, 0.5), 1, 0x1000, std::hypot(1, 0.5), 10,
         0},
        {"centres alone", Point(0, 0), Point(10, 0), Point(5, 0), 100, 0x2000, -1, 0, 0},
        {"a miss is not snapped", Point(0, 0), Point(10, 0), Point(5, 3), 1, 0x1000, -1, 0, 0},
        {"point segment", Point(1, 1), Point(1, 1), Point(1, 2), 1.5, 0x1000, 1, 1, 1},
        {"point segment outside", Point(1, 1), Point(1, 1), Point(1, 2), 1, 0, -1, 0, 0},
        // Golden values from shapely 1.8.5 (LineString.distance and ops.nearest_points), computed once:
        //   /usr/bin/python3 -c "from shapely.geometry import LineString as L, Point as P;
        //     from shapely.ops import nearest_points as n; s=L([(0.5,-1),(6.5,3)]); print(s.distance(P(2,3)),
        //     n(s,P(2,3))[0])"  (and alike)
        {"shapely 1", Point(0.5, -1), Point(6.5, 3), Point(2, 3), 10, 0, 2.49615088301353, 3.38461538461538,
         0.923076923076923},
        {"shapely 2", Point(-2, 1), Point(3, -1.5), Point(5, 0.5), 10, 0, 2.82842712474619, 3, -1.5},
        {"shapely 3", Point(1, 1), Point(4, 5), Point(0.2, 2.9), 10, 0, 1.78, 1.624, 1.832},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A miss must leave x at -7, which is no case's answer, so a stray write shows. z has to
        // survive hits and misses alike.
        Vertex out = Point(-7, -7);
        out.z = 3;
        double d = SegmentGetDistance(&c.a, &c.b, &c.p, &out, c.aperture, c.mode);
        EXPECT_NEAR(d, c.answer, 1e-13);
        if (c.answer == -1) {
            EXPECT_EQ(out.x, -7);
        } else {
            EXPECT_NEAR(out.x, c.x, 1e-13);
            EXPECT_NEAR(out.y, c.y, 1e-13);
        }
        EXPECT_EQ(out.z, 3);
    }
}

TEST(DistanceToSegment, SnapTargetsNeedSnapOrPenDownFlags) {
    // Neither end draws nor snaps: the hit stays at the foot.
    Vertex a = Point(0, 0, 0);
    Vertex b = Point(10, 0, 0);
    Vertex p = Point(4, 0.5);
    Vertex out = Point(0, 0);
    EXPECT_DOUBLE_EQ(SegmentGetDistance(&a, &b, &p, &out, 1, 0x5000), 0.5);
    EXPECT_EQ(out.x, 4);
    // Only B snaps: B is offered, the mid point is not.
    b.flags = VF_SNAP;
    // The mid point (5, 0) is nearer than B and would win if it were offered.
    EXPECT_DOUBLE_EQ(SegmentGetDistance(&a, &b, &p, &out, 1, 0x5000), std::hypot(6, 0.5));
    EXPECT_EQ(out.x, 10);
}

TEST(DistanceToSegment, SquaredForm) {
    Vertex a = Point(0, 0);
    Vertex b = Point(10, 0);
    Vertex near = Point(5, 1);
    Vertex far = Point(5, 3);
    Vertex out = Point(0, 0);
    EXPECT_DOUBLE_EQ(SegmentGetDistanceSQR(&a, &b, &near, &out, 4, 0), 1);
    // The aperture is squared too: the point is 3 away, so 9 is held against 4 and misses, though
    // a plain aperture of 4 would take it.
    EXPECT_EQ(SegmentGetDistanceSQR(&a, &b, &far, &out, 4, 0), -1);
}

TEST(DistanceToLine, UnclampedFoot) {
    Vertex a = Point(0, 0);
    Vertex b = Point(10, 0);
    Vertex p = Point(20, 3);
    Vertex out = Point(0, 0);
    // The foot (20, 0) lies past B and is kept, where the segment form would stop at (10, 0).
    EXPECT_DOUBLE_EQ(LineGetDistance(&a, &b, &p, &out, 5), 3);
    EXPECT_DOUBLE_EQ(out.x, 20);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(LineGetDistance(&a, &b, &p, &out, 3), -1);
    EXPECT_DOUBLE_EQ(LineGetDistanceSQR(&a, &b, &p, &out, HUGE_VAL), 9);
    Vertex same = Point(1, 1);
    // Equal points give no direction to project on, so the distance to the point itself counts.
    EXPECT_DOUBLE_EQ(LineGetDistance(&same, &same, &p, &out, 100), std::hypot(19, 2));
    EXPECT_EQ(out.x, 1);
}

} // namespace
