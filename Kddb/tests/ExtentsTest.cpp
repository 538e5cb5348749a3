/*
 * Checks bounding boxes at three levels: single boxes set by hand, the cached boxes of graphics,
 * and selector boxes computed on demand. Graphics go straight into the Extents functions, so a
 * graphic carries its own box, with the dirty flag kept in its flags word. Adding points or
 * children widens a valid box at once, removing something that may hold a bound marks it dirty,
 * and a regen computes it afresh. The tests dispose what they create, since the last one expects
 * the graphic and vertex pools to be empty.
 */
#include "kddb/Arc.h"
#include "kddb/Extents.h"
#include "GeometryInternal.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <numbers>
#include <vector>

namespace {

struct Box {
    double x1, y1, x2, y2;
};

// The ASSERT leaves this helper alone, so after an invalid box the calling test still runs on to
// its disposals. A tolerance of 0 demands exact bounds; pass one where rotation or division
// rounds.
void ExpectBox(const Extents* e, Box b, double tolerance = 0.0) {
    ASSERT_EQ(ExtentsValid(e), 1);
    EXPECT_NEAR(ExtentsGetX1(e), b.x1, tolerance);
    EXPECT_NEAR(ExtentsGetY1(e), b.y1, tolerance);
    EXPECT_NEAR(ExtentsGetX2(e), b.x2, tolerance);
    EXPECT_NEAR(ExtentsGetY2(e), b.y2, tolerance);
}

// The caller owns the box. Both z bounds are 0, and ExtentsSet clears the dirty flag when the
// corners give a valid box.
Extents* NewBox(Box b) {
    Extents* e = ExtentsNewEx();
    ExtentsSet(e, b.x1, b.y1, 0, b.x2, b.y2, 0);
    return e;
}

// Value initialisation leaves z at 0; tests that need another z set it afterwards.
Vertex Point(double x, double y, uint16_t flags = VF_DEFAULT) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.flags = flags;
    return v;
}

// A general graphic through the given points.
Graphic* Polyline(std::initializer_list<Vertex> points) {
    Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (const Vertex& p : points) {
        GraphicVertexAdd(g, &p);
    }
    return g;
}

} // namespace

TEST(ExtentsTest, NewBoxIsEmpty) {
    Extents* e = ExtentsNewEx();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ExtentsValid(e), 0);
    EXPECT_EQ(ExtentsGetDirty(e), 1);
    // An empty box has FLT_MAX even in its upper bounds, not a negated value. Plain min and max
    // could therefore never pull x2 down to a real point, so the first point has to start the box
    // instead of widening it.
    EXPECT_EQ(ExtentsGetX1(e), 3.4028235e38f);
    EXPECT_EQ(ExtentsGetZ2(e), static_cast<double>(FLT_MAX));
    ExtentsDispose(&e);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(ExtentsValid(nullptr), 0);

    // Resets the stored result so that the out-of-memory code read below can come only from the
    // allocation made to fail here.
    KDDBSetResult(RESULT_OK);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(ExtentsNewEx(), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
}

TEST(ExtentsTest, SetOrdersTheCornersAndReportsValidity) {
    Extents* e = ExtentsNewEx();
    // The corners arrive as (5, 1) and (1, 4): x gets swapped and y is already in order, which
    // gives 1..5 by 1..4.
    EXPECT_EQ(ExtentsSet(e, 5, 1, 0, 1, 4, 0), 1);
    ExpectBox(e, {1, 1, 5, 4});
    EXPECT_EQ(ExtentsGetDirty(e), 0);

    // A bound beyond the float range saturates at the empty pattern: not valid, left dirty.
    EXPECT_EQ(ExtentsSet(e, 0, 0, 0, 1e39, 1, 0), 0);
    EXPECT_EQ(ExtentsGetDirty(e), 1);
    EXPECT_EQ(ExtentsValid(e), 0);
    // The z bounds take no part in the order.
    EXPECT_EQ(ExtentsSet(e, 0, 0, 7, 1, 1, -7), 1);
    // The z pair was passed high value first, 7 then -7, and z1 reads back as the lower one.
    EXPECT_EQ(ExtentsGetZ1(e), -7.0);
    ExtentsDispose(&e);
}

TEST(ExtentsTest, DirtyFlagAndCopyKeepTheOtherFlagBits) {
    Extents* source = NewBox({1, 2, 3, 4});
    Graphic* target = GraphicNewEx(GK_GROUP, nullptr, 0);
    // The copy may change the dirty bit, so that bit is masked out on both sides. The rest of the
    // word holds the graphic's own flags and has to survive.
    uint32_t before = target->flags & ~GF_EXTENTS_DIRTY;
    ExtentsCopyFrom(target, source);
    EXPECT_EQ(target->flags & ~GF_EXTENTS_DIRTY, before);
    ExpectBox(target, {1, 2, 3, 4});
    EXPECT_EQ(ExtentsSetDirtyOnly(target, 1), target);
    EXPECT_EQ(ExtentsGetDirty(target), 1);
    EXPECT_EQ(ExtentsGetX1(target), 1.0); // the bounds stay, but are not to be trusted
    // Clearing the flag brings the old bounds back into use without computing anything, so do this
    // only when they are known to be right.
    ExtentsSetDirty(target, 0);
    EXPECT_EQ(ExtentsValid(target), 1);
    GraphicDispose(&target);
    ExtentsDispose(&source);
}

TEST(ExtentsTest, AddVertexStartsADirtyBoxAndWidensAValidOne) {
    Extents* e = ExtentsNewEx();
    Vertex p = Point(2, 3);
    p.z = 1;
    // The box is still dirty, so its FLT_MAX bounds are ignored and the point supplies all six:
    // 2..2, 3..3 and 1..1.
    ExtentsAddVertex(e, &p);
    ExpectBox(e, {2, 3, 2, 3});
    Vertex q = Point(-1, 5);
    q.z = 4;
    // Now the box is valid and (-1, 5, 4) is merged in: x1 drops from 2 to -1, y2 rises from 3 to
    // 5 and z2 from 1 to 4, while the other bounds stay.
    ExtentsAddVertex(e, &q);
    ExpectBox(e, {-1, 3, 2, 5});
    EXPECT_EQ(ExtentsGetZ1(e), 1.0);
    EXPECT_EQ(ExtentsGetZ2(e), 4.0);
    ExtentsDispose(&e);
}

TEST(ExtentsTest, DeleteVertexMarksDirtyUnlessStrictlyInside) {
    // A vertex on an edge may be the one that holds that bound, so the box can't be kept once it
    // goes; one strictly inside can't matter. A vertex outside, such as (20, 5), also marks the
    // box dirty. Box and vertices all have z 0, so a strict test on z would wrongly dirty the case
    // (5, 5).
    struct Case {
        double x, y;
        int32_t dirty;
    } cases[] = {{5, 5, 0}, {0, 5, 1}, {5, 10, 1}, {10, 10, 1}, {20, 5, 1}, {0.001, 9.999, 0}};
    for (const Case& c : cases) {
        Extents* e = NewBox({0, 0, 10, 10});
        Vertex v = Point(c.x, c.y);
        ExtentsDeleteVertex(e, &v);
        EXPECT_EQ(ExtentsGetDirty(e), c.dirty) << c.x << "," << c.y;
        ExtentsDispose(&e);
    }
}

TEST(ExtentsTest, TotallyInExtents) {
    // Strict wants a gap on all four sides, loose also accepts shared edges. {0, 1, 9, 9} touches
    // the left edge at 0 and so passes only the loose test.
    struct Case {
        Box inner;
        int32_t strict, loose;
    } cases[] = {
        {{0, 0, 10, 10}, 0, 1}, // itself
        {{1, 1, 9, 9}, 1, 1},   {{0, 1, 9, 9}, 0, 1},  {{1, 1, 9, 10}, 0, 1},
        {{-1, 1, 9, 9}, 0, 0},  {{1, 1, 11, 9}, 0, 0}, {{20, 20, 30, 30}, 0, 0},
    };
    Extents* outer = NewBox({0, 0, 10, 10});
    for (const Case& c : cases) {
        Extents* inner = NewBox(c.inner);
        inner->z1 = -100; // z takes no part
        EXPECT_EQ(ExtentsTotallyInExtents(inner, outer, 1), c.strict) << c.inner.x1 << "," << c.inner.x2;
        EXPECT_EQ(ExtentsTotallyInExtents(inner, outer, 0), c.loose) << c.inner.x1 << "," << c.inner.x2;
        ExtentsDispose(&inner);
    }
    ExtentsDispose(&outer);
}

TEST(ExtentsTest, TransformTakesTheBoxOfTheTransformedCorners) {
    Extents* e = NewBox({0, 0, 1, 2});
    // A quarter turn takes (x, y) to (-y, x), so corner (1, 2) lands on (-2, 1) and the box
    // becomes -2..0 by 0..1. The cosine of a rounded pi/2 is not exactly 0, hence the tolerance.
    Matrix* turn = MatrixRotateZ(nullptr, std::numbers::pi / 2, nullptr);
    ExtentsTransform(e, turn);
    ExpectBox(e, {-2, 0, 0, 1}, 1e-6);

    Vertex factors = Point(-2, 3);
    // Point leaves z at 0, and a scale factor of 0 would flatten the z axis.
    factors.z = 1;
    Vertex offset = Point(10, 0);
    Matrix* scale = MatrixScale(nullptr, &factors, nullptr);
    Matrix* moved = MatrixOffset(scale, &offset);
    ExtentsSet(e, 1, 1, 0, 2, 2, 0);
    // Scaling comes first, then the offset: x 1..2 becomes -2..-4 and then 8..6, which is
    // reordered to 6..8; y 1..2 becomes 3..6. The negative factor shows that the result must be
    // ordered again.
    ExtentsTransform(e, moved);
    ExpectBox(e, {6, 3, 8, 6});
    // A null matrix leaves the box as it is.
    ExtentsTransform(e, nullptr);
    ExpectBox(e, {6, 3, 8, 6});

    // An empty box stays empty instead of turning into a box of huge bounds.
    Extents* empty = ExtentsNewEx();
    ExtentsTransform(empty, turn);
    EXPECT_EQ(ExtentsValid(empty), 0);
    for (Matrix* m : {turn, scale, moved}) {
        // The loop passes the address of its own copy, so turn, scale and moved keep their old
        // pointers and must not be used after this.
        MatrixDispose(&m);
    }
    ExtentsDispose(&empty);
    ExtentsDispose(&e);
}

TEST(ExtentsTest, AddAndDeleteGraphics) {
    Graphic* line = Polyline({Point(2, 2), Point(4, 12)});
    Graphic* unlimited = Polyline({Point(-100, -100), Point(100, 100)});
    unlimited->flags |= GF_UNLIMITED;
    Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 0);

    Extents* e = NewBox({0, 0, 10, 10});
    ExtentsAddGraphic(e, unlimited);
    ExpectBox(e, {0, 0, 10, 10});
    // The line covers 2..4 by 2..12, so only y2 moves, from 10 to 12.
    ExtentsAddGraphic(e, line);
    ExpectBox(e, {0, 0, 10, 12});
    // A graphic without points has no valid box to merge, so the target turns dirty instead of
    // keeping bounds that nobody can vouch for.
    ExtentsAddGraphic(e, empty);
    EXPECT_EQ(ExtentsGetDirty(e), 1);
    ExtentsAddGraphic(e, line); // a dirty box becomes a copy
    ExpectBox(e, {2, 2, 4, 12});

    // The line's box is 2..4 by 2..12. It lies strictly inside the first box, but shares x1 = 2
    // with the second and y2 = 12 with the third, so those turn dirty. An unlimited graphic never
    // added to the box, so removing it changes nothing; an empty one has no box to compare and
    // marks it dirty.
    struct Case {
        Box box;
        Graphic* graphic;
        int32_t dirty;
    } deletes[] = {
        {{0, 0, 20, 20}, line, 0},    {{2, 0, 20, 20}, line, 1}, {{0, 0, 20, 12}, line, 1},
        {{0, 0, 1, 1}, unlimited, 0}, {{0, 0, 1, 1}, empty, 1},
    };
    for (const Case& c : deletes) {
        Extents* box = NewBox(c.box);
        ExtentsDeleteGraphic(box, c.graphic);
        EXPECT_EQ(ExtentsGetDirty(box), c.dirty) << c.box.x1 << "," << c.box.y2;
        // Makes the same bounds valid again, so that the second delete function starts from the
        // state the first one had.
        ExtentsSetDirty(box, 0);
        ExtentsDeleteGraphicSel(box, c.graphic, 0);
        EXPECT_EQ(ExtentsGetDirty(box), c.dirty) << c.box.x1 << "," << c.box.y2;
        ExtentsDispose(&box);
    }
    for (Graphic* g : {line, unlimited, empty}) {
        GraphicDispose(&g);
    }
    ExtentsDispose(&e);
}

TEST(ExtentsTest, FitAspectWidensTheShorterSideAboutTheCentre) {
    // The box takes the rectangle's proportions by growing one side about its centre. For 200 by
    // 100, a 10 by 10 box needs width 20 around x = 5, giving -5..15. The rectangle's position and
    // direction don't count: in the last case its height of -100 works as 100, so 40 by 10 becomes
    // 40 by 40 around y = 5, giving -15..25.
    struct Case {
        Box box;
        int32_t left, top, right, bottom;
        Box expected;
    } cases[] = {
        {{0, 0, 10, 10}, 0, 0, 200, 100, {-5, 0, 15, 10}},
        {{0, 0, 10, 10}, 0, 0, 100, 200, {0, -5, 10, 15}},
        {{0, 0, 10, 10}, 10, 20, 110, 120, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, 0, 0, 0, 100, {0, 0, 10, 10}},     // no width: unchanged
        {{0, 0, 0, 10}, 0, 0, 100, 100, {-5, 0, 5, 10}},    // a line widens to a square
        {{3, 3, 3, 3}, 0, 0, 100, 50, {3, 3, 3, 3}},        // a point stays
        {{0, 0, 40, 10}, 0, 100, 100, 0, {0, -15, 40, 25}}, // upside-down rectangle
    };
    for (const Case& c : cases) {
        Extents* e = NewBox(c.box);
        kddb::ExtentsFitAspect(e, c.left, c.top, c.right, c.bottom);
        ExpectBox(e, c.expected, 1e-5);
        ExtentsDispose(&e);
    }
}

TEST(ExtentsTest, ChangeNoticeReachesOnlyARootInADrawing) {
    Drawing drawing{};
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    root->flags |= GF_ROOT;
    // A root graphic has its drawing as parent; changes to its box are reported there by setting
    // bandGridOutOfGrid.
    root->parent = &drawing;
    Vertex p = Point(1, 1);
    ExtentsAddVertex(root, &p);
    EXPECT_EQ(drawing.bandGridOutOfGrid, 1);

    drawing.bandGridOutOfGrid = 0;
    // A temporary root must not disturb the drawing: the same call that reports a change without
    // this flag stays silent with it.
    root->flags |= GF_TEMPORARY;
    ExtentsSetDirty(root, 1);
    EXPECT_EQ(drawing.bandGridOutOfGrid, 0);
    root->flags &= ~GF_TEMPORARY;
    ExtentsSetDirty(root, 1);
    EXPECT_EQ(drawing.bandGridOutOfGrid, 1);
    // Unhooks the local drawing first, so that GraphicDispose meets an ordinary graphic without a
    // parent.
    root->flags &= ~GF_ROOT;
    root->parent = nullptr;
    GraphicDispose(&root);
}

// A group holding: a line with a pen width, a line with a far point kept out of the extents, an
// unlimited graphic, a deleted graphic and a nested group.
class GraphicTreeExtents : public ::testing::Test {
protected:
    // The children are chosen so that each bound of the group's box has a known source: wide gives
    // x1, nested gives y1 and x2, pointed gives y2. The unlimited and deleted graphics and the
    // point at (1000, 1000) lie far outside and would show at once if they were counted. Flags are
    // set before GraphicAdd, because the parent's child counts are taken there.
    void SetUp() override {
        group = GraphicNewEx(GK_GROUP, nullptr, 0);
        wide = Polyline({Point(0, 0), Point(10, 0)});
        wide->penWidth = 2.0f;
        pointed = Polyline(
            {Point(0, 5, VF_DEFAULT & ~VF_LINK), Point(1000, 1000, VF_DEFAULT | VF_NO_EXTENTS), Point(3, 8)});
        unlimited = Polyline({Point(-500, -500), Point(500, 500)});
        unlimited->flags |= GF_UNLIMITED;
        deleted = Polyline({Point(-50, 0), Point(0, 50)});
        deleted->flags = (deleted->flags & ~GF_NORMAL) | GF_DELETED;
        nested = GraphicNewEx(GK_GROUP, nullptr, 0);
        inner = Polyline({Point(20, -3), Point(21, -4)});
        GraphicAdd(nested, inner);
        for (Graphic* g : {wide, pointed, unlimited, deleted, nested}) {
            GraphicAdd(group, g);
        }
    }
    // Disposing the group takes the children with it, so a test that removes one must dispose that
    // one itself.
    void TearDown() override { GraphicDispose(&group); }

    Graphic* group = nullptr;
    Graphic* wide = nullptr;
    Graphic* pointed = nullptr;
    Graphic* unlimited = nullptr;
    Graphic* deleted = nullptr;
    Graphic* nested = nullptr;
    Graphic* inner = nullptr;
};

TEST_F(GraphicTreeExtents, RegenComputesEveryBoxOfTheTree) {
    // Five children were added; the deleted one is not counted as live, the unlimited one is.
    EXPECT_EQ(group->liveChildCount, 4u);
    EXPECT_EQ(group->unlimitedChildCount, 1u);
    ExtentsRegen(group, 1);
    // Half the pen width of 2 goes on each side: 0..10 becomes -1..11, and the flat y range 0..0
    // becomes -1..1.
    ExpectBox(wide, {-1, -1, 11, 1});
    ExpectBox(pointed, {0, 5, 3, 8});
    ExpectBox(nested, {20, -4, 21, -3});
    ExpectBox(group, {-1, -4, 21, 8});
    EXPECT_EQ(ExtentsGetZ1(wide), -1.0); // the pen width moves every bound

    // Link points only: the vertices with VF_LINK, no pen width.
    kddb::GraphicRegenExtents(group, 0, 1, nullptr);
    ExpectBox(wide, {0, 0, 10, 0});
    // The first point lacks VF_LINK and the second is kept out by VF_NO_EXTENTS, which leaves (3,
    // 8) alone.
    ExpectBox(pointed, {3, 8, 3, 8});
    ExpectBox(group, {0, -4, 21, 8});
}

TEST_F(GraphicTreeExtents, RegenWithoutForceRecomputesOnlyStaleBoxes) {
    ExtentsRegen(group, 1);
    // 99 can't come from the points, so it tells a box that was kept from one that was recomputed.
    wide->x2 = 99; // a cached value that nothing marked stale stays
    ExtentsRegen(group, 0);
    EXPECT_EQ(ExtentsGetX2(wide), 99.0);
    // Marks the group alone. Its box is rebuilt from the children's cached boxes, so the planted
    // 99 travels up into it.
    GraphicSetExtentsDirty(group, 1);
    ExtentsRegen(group, 0);
    EXPECT_EQ(ExtentsGetX2(group), 99.0);
    // A stale child is found only below a stale parent, as a moved vertex leaves them.
    GraphicSetExtentsDirty(wide, 1);
    // The group is valid, so the regen stops there and never reaches the stale child.
    ExtentsRegen(group, 0);
    EXPECT_EQ(ExtentsGetX2(wide), 99.0);
    GraphicSetExtentsDirty(group, 1);
    ExtentsRegen(group, 0);
    // With both levels stale, wide is rebuilt from its points as 10 + 1 = 11, and the group falls
    // back to the 21 that nested supplies.
    EXPECT_EQ(ExtentsGetX2(wide), 11.0);
    EXPECT_EQ(ExtentsGetX2(group), 21.0);
}

TEST_F(GraphicTreeExtents, BookkeepingKeepsCachedBoxesEqualToARecomputation) {
    ExtentsRegen(group, 1);
    // A new vertex outside widens its graphic and every ancestor at once.
    Vertex far = Point(30, 40);
    GraphicVertexAdd(inner, &far);
    EXPECT_EQ(ExtentsGetDirty(inner), 0);
    EXPECT_EQ(ExtentsGetDirty(group), 0);
    ExpectBox(group, {-1, -4, 30, 40});
    // So does a new child with a valid box.
    Graphic* extra = Polyline({Point(-7, 0), Point(-6, 1)});
    // The child needs a valid box before it is added; with that, its ancestors can be widened
    // instead of marked stale.
    ExtentsRegen(extra, 1);
    GraphicAdd(nested, extra);
    EXPECT_EQ(ExtentsGetDirty(group), 0);
    ExpectBox(group, {-7, -4, 30, 40});

    // Keeps the bounds as plain numbers, because the forced regen overwrites the boxes. Any
    // difference means that the step-by-step widening has drifted from a full computation.
    std::vector<Box> cached;
    for (Graphic* g : {group, nested, inner, extra}) {
        cached.push_back({ExtentsGetX1(g), ExtentsGetY1(g), ExtentsGetX2(g), ExtentsGetY2(g)});
    }
    ExtentsRegen(group, 1);
    int i = 0;
    for (Graphic* g : {group, nested, inner, extra}) {
        ExpectBox(g, cached[i++]);
    }

    // Taking a child out marks its parent and the ancestors stale.
    GraphicDelete(nested, extra);
    EXPECT_EQ(ExtentsGetDirty(nested), 1);
    EXPECT_EQ(ExtentsGetDirty(group), 1);
    // Asking for the box brings the stale group up to date: x1 goes back from -7, which extra
    // supplied, to -1.
    ExpectBox(GraphicGetExtentsSel(group, 0), {-1, -4, 30, 40});
    // Once removed from nested, extra is no longer reached by TearDown.
    GraphicDispose(&extra);
}

TEST(ExtentsTest, ArcsAndOtherKindsInARegen) {
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
    ASSERT_EQ(arc->vertexCount, 4u);
    ASSERT_EQ(ArcSetXYR(arc, 0, 0.5, 0, 2.5), 1); // a circle: its box is the exact one
    Graphic* data = GraphicNewEx(GK_DATA, nullptr, 0);
    // A data graphic starts out unlimited, so it adds nothing to the group's box.
    EXPECT_NE(data->flags & GF_UNLIMITED, 0u);
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(group, arc);
    GraphicAdd(group, data);
    // No regen was requested; the call computes the box itself. Centre (0, 0.5) and radius 2.5
    // give -2.5..2.5 by -2..3.
    ExpectBox(GraphicGetExtentsSel(group, 0), {-2.5, -2, 2.5, 3});
    GraphicDispose(&group);
}

TEST(ExtentsTest, SelectorBoxWithPenWidthIsOneUnitLargerOnEverySide) {
    Graphic* line = Polyline({Point(0, 0), Point(10, 5)});
    line->penWidth = 2.0f;
    Extents* plain = ExtentsNewEx();
    Extents* widened = ExtentsNewEx();
    // The result goes into the caller's box. Mode 1 adds 1 on each side here, half the pen width
    // of 2, so 10 by 5 becomes 12 by 7.
    ExtentsRegenSelectorEx(plain, line, 0);
    ExtentsRegenSelectorEx(widened, line, 1);
    ExpectBox(plain, {0, 0, 10, 5});
    ExpectBox(widened, {-1, -1, 11, 6});
    ExtentsDispose(&plain);
    ExtentsDispose(&widened);
    GraphicDispose(&line);
}

TEST(ExtentsTest, SelectorBoxCountsDrawnVerticesOnly) {
    // The selector bit is taken out so that a vertex counts as a selector only where a case adds
    // the bit.
    constexpr uint16_t kDown = VF_DEFAULT & ~VF_SELECTOR;
    constexpr uint16_t kUp = kDown & ~VF_PEN_DOWN;
    // A pen-up vertex counts only as the start of a segment: (-5, 0) is followed by a pen-down
    // point and counts, (50, 50) at the end does not. A brush other than 0 makes every point
    // count. In mode 0, selector vertices push out the ordinary ones, so (2, 2) and (3, 1) give
    // {2, 1, 3, 2}.
    struct Case {
        const char* name;
        std::vector<Vertex> points;
        uint16_t brush;
        int32_t mode;
        Box expected;
    } cases[] = {
        {"lone move point at the end",
         {Point(0, 0, kDown), Point(1, 1, kDown), Point(50, 50, kUp)},
         0,
         0,
         {0, 0, 1, 1}},
        {"move point before a segment", {Point(-5, 0, kUp), Point(1, 1, kDown)}, 0, 0, {-5, 0, 1, 1}},
        {"filled graphics count every point", {Point(0, 0, kDown), Point(50, 50, kUp)}, 1, 0, {0, 0, 50, 50}},
        {"selector vertices alone in mode 0",
         {Point(0, 0, kDown), Point(2, 2, kDown | VF_SELECTOR), Point(3, 1, kDown | VF_SELECTOR)},
         0,
         0,
         {2, 1, 3, 2}},
        {"mode 1 ignores selector vertices",
         {Point(0, 0, kDown), Point(2, 2, kDown | VF_SELECTOR)},
         0,
         1,
         {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (const Vertex& p : c.points) {
            GraphicVertexAdd(g, &p);
        }
        g->brushStyle = c.brush;
        Extents* e = ExtentsNewEx();
        ExtentsRegenSelectorEx(e, g, c.mode);
        SCOPED_TRACE(c.name);
        ExpectBox(e, c.expected);
        ExtentsDispose(&e);
        GraphicDispose(&g);
    }
}

TEST(ExtentsTest, SelectorOfAParentTakesTheSelectedChildren) {
    Graphic* parent = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* chosen = Polyline({Point(0, 0), Point(1, 1)});
    chosen->flags |= GF_SELECTED;
    Graphic* other = Polyline({Point(100, 100), Point(101, 101)});
    Graphic* associate = Polyline({Point(-9, -9), Point(-8, -8)});
    associate->flags |= GF_LINK_SELECTED;
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
    ArcSetXYR(arc, 4, 5, 0, 1);
    arc->flags |= GF_SELECTED;
    for (Graphic* g : {chosen, other, associate, arc}) {
        GraphicAdd(parent, g);
    }
    // Counts chosen and arc; GF_LINK_SELECTED alone does not make a child selected.
    EXPECT_EQ(parent->selectedChildCount, 2u);

    Extents* e = ExtentsNewEx();
    ExtentsRegenSelector(e, parent, 0);
    // The circle around (4, 5) with radius 1 covers 3..5 by 4..6; joined with chosen at 0..1 this
    // gives {0, 0, 5, 6}. Mode 1 below also takes the link-selected associate and so reaches -9.
    ExpectBox(e, {0, 0, 5, 6});
    ExtentsRegenSelector(e, parent, 1);
    ExpectBox(e, {-9, -9, 5, 6});

    // Writing the flags directly leaves selectedChildCount at 2, so the result depends on checking
    // each child's flag. The box was valid before the call and has to be emptied by it.
    chosen->flags &= ~GF_SELECTED;
    arc->flags &= ~GF_SELECTED;
    ExtentsRegenSelector(e, parent, 0);
    EXPECT_EQ(ExtentsValid(e), 0);
    ExtentsDispose(&e);
    GraphicDispose(&parent);
}

TEST(ExtentsTest, ChildIterationFilters) {
    Graphic* parent = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* gone = GraphicNewEx(GK_GROUP, nullptr, 0);
    gone->flags = (gone->flags & ~GF_NORMAL) | GF_DELETED;
    GraphicAdd(parent, gone);
    Graphic* cursor = nullptr;
    // Filter 0 passes over deleted children; they have to be asked for with GF_DELETED.
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, 0), nullptr);
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, GF_DELETED), gone);
    EXPECT_EQ(GraphicNext(parent, &cursor, 0, GF_DELETED), nullptr);
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, 0xFFFFFFFFu), gone);

    Graphic* live = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(parent, live);
    EXPECT_EQ(parent->liveChildCount, 1u);
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, 0), live);
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, GF_SELECTED), nullptr);
    live->flags |= GF_SELECTED; // the selected count is still 0: filter 4 gives up at once
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, GF_SELECTED), nullptr);
    // Adding GF_DELETED to the filter does not bring gone back, as it is not selected.
    EXPECT_EQ(GraphicFirst(parent, &cursor, 0, GF_SELECTED | GF_DELETED), nullptr);
    GraphicDispose(&parent);
    // The pools are shared by the whole process, so graphics or vertices leaked by an earlier test
    // in the same run show up here too.
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), 0u);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Vertex), 0u);
}
