/*
 * Tests how a double line keeps cut lines and gaps as named child graphics, and how a gap is cut
 * out of an outline. The fixture sets up an app, a drawing and a root group, and its helpers add
 * polylines and a hand-made square outline. A gap takes two steps: CreateGap checks three points
 * against the outline and puts them in outline order, then MakeGap inserts the ends and lifts the
 * pen between them. DoubleLineCreateGap and DoubleLineMakeGap work through a child named Gap.
 * Results are read back as coordinates and pen states.
 */
#include "kddb/DoubleLine.h"

#include "DoubleLineInternal.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kddb::test::TempFolder;
using Points = std::initializer_list<std::pair<double, double>>;
// A vertex as the tests compare it: x, y and whether the segment ending there is drawn.
using Pen = std::tuple<double, double, bool>;

// Flags that must be off in the vertices of a cut line or gap child. The points handed in carry
// VF_DEFAULT, which includes VF_PEN_DOWN, so the clearing shows. The other default bits of a cut
// line have to survive.
constexpr uint16_t kChildBits = VF_SELECTOR | VF_LINK | VF_OUTLINE | VF_SNAP | VF_PEN_DOWN;

Vertex At(double x, double y) {
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = x;
    v.y = y;
    return v;
}

// Each test gets its own app and drawing, set up from a temporary copy of KDW30.INI rather than
// the test data itself. Graphics hang under root_, and method_ is the id that marks one of them as
// a double line.
class DoubleLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
        method_ = RegenMethodFromName(app_, "KDW25DBLLINE");
        // Without an id, DoubleLine couldn't mark its graphics and the checks on regenMethod would
        // prove nothing, so a zero stops the test here.
        ASSERT_NE(method_, 0);
    }

    void TearDown() override {
        // The drawing was made from the app, so it goes first.
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }

    // Builds a group with one vertex per point, pen down throughout. With a null parent the
    // graphic is left unattached, as DoubleLineSetGap is given it below.
    Graphic* Polyline(Points points, Graphic* parent) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (auto [x, y] : points) {
            Vertex v = At(x, y);
            GraphicVertexAdd(g, &v);
        }
        if (parent) {
            GraphicAdd(parent, g);
        }
        return g;
    }

    // A double line along the points, regenerated (by hand here) into a square outline.
    Graphic* DoubleLine(Points points) {
        // The outline is the same ten by ten square whatever the points are, so tests can name
        // places on it directly. GF_GENERATED is what lets DoubleLineCreateGap find it: a graphic
        // without such a child is refused.
        Graphic* line = Polyline(points, root_);
        line->regenMethod = method_;
        Graphic* outline = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, line);
        outline->flags |= GF_GENERATED;
        return line;
    }

    static std::vector<Pen> Pens(const Graphic* g) {
        std::vector<Pen> out;
        // The vertices form a ring, so the walk has to stop when next comes back to firstVertex,
        // or it would never end. An empty graphic has no firstVertex and gives an empty list.
        for (const Vertex* v = g->firstVertex; v; v = v->next == g->firstVertex ? nullptr : v->next) {
            out.emplace_back(v->x, v->y, (v->flags & VF_PEN_DOWN) != 0);
        }
        return out;
    }

    static std::vector<std::pair<double, double>> Coordinates(const Graphic* g) {
        std::vector<std::pair<double, double>> out;
        for (auto [x, y, pen] : Pens(g)) {
            out.push_back({x, y});
        }
        return out;
    }

    static std::string Info(const Graphic* g) {
        char text[64] = {};
        GraphicGetInfoString(g, text, sizeof text);
        return text;
    }

    int Children(Graphic* line, const char* name) {
        int count = 0;
        Graphic* cursor = nullptr;
        // GF_NORMAL leaves deleted children out, and the whole name is compared, so StartX
        // wouldn't count as Start.
        for (Graphic* c = GraphicFirst(line, &cursor, 0, GF_NORMAL); c;
             c = GraphicNext(line, &cursor, 0, GF_NORMAL)) {
            count += Info(c) == name;
        }
        return count;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    TableEntryID method_ = 0;
};

TEST_F(DoubleLineTest, CutLinesBelongToTheEndsAndAreSetOnce) {
    Graphic* line = DoubleLine({{0, 0}, {5, 0}, {10, 0}});
    Vertex* first = GraphicVertexAt(line, 0);
    Vertex* middle = GraphicVertexAt(line, 1);
    Vertex* last = GraphicVertexAt(line, 2);
    Vertex p1 = At(-1, -1), p2 = At(1, 1), q1 = At(9, -2), q2 = At(11, 2);

    // Only an end vertex can have a cut line. A refusal mustn't leave a half-made child behind, so
    // the count is taken straight after.
    EXPECT_EQ(DoubleLineSetCutLine(line, middle, &p1, &p2), 0);
    EXPECT_EQ(GraphicCount(line, 0, GF_NORMAL), 1u); // only the outline
    // q1 and q2 go in first and p1 and p2 replace them, so the coordinates read below prove that
    // the second call overwrote the child's vertices instead of adding two more.
    ASSERT_EQ(DoubleLineSetCutLine(line, first, &q1, &q2), 1);
    ASSERT_EQ(DoubleLineSetCutLine(line, first, &p1, &p2), 1); // the same child again
    ASSERT_EQ(DoubleLineSetCutLine(line, last, &q1, &q2), 1);
    EXPECT_EQ(Children(line, "Start"), 1);
    EXPECT_EQ(Children(line, "End"), 1);
    EXPECT_TRUE(line->flags & GF_REGEN);

    Graphic* start = kddb::DoubleLineFindChild(line, "Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Coordinates(start), (std::vector<std::pair<double, double>>{{-1, -1}, {1, 1}}));
    for (const Vertex* v = start->firstVertex; v; v = v->next == start->firstVertex ? nullptr : v->next) {
        EXPECT_EQ(v->flags, VF_DEFAULT & ~kChildBits);
    }
    Vertex out1{}, out2{};
    ASSERT_EQ(DoubleLineGetCutLine(line, last, &out1, &out2), 1);
    EXPECT_EQ(std::make_pair(out1.x, out1.y), std::make_pair(9.0, -2.0));
    EXPECT_EQ(std::make_pair(out2.x, out2.y), std::make_pair(11.0, 2.0));
    EXPECT_EQ(DoubleLineGetCutLine(line, middle, &out1, &out2), 0);

    // Two null points mean removal. Deleting Start by name then finds nothing and gives 0, while
    // End is still there and gives 1.
    EXPECT_EQ(DoubleLineSetCutLine(line, first, nullptr, nullptr), 1); // removes it
    EXPECT_EQ(Children(line, "Start"), 0);
    EXPECT_EQ(DoubleLineGetCutLine(line, first, &out1, &out2), 0);
    EXPECT_EQ(DoubleLineDeleteCutLine(line, "Start"), 0);
    EXPECT_EQ(DoubleLineDeleteCutLine(line, "End"), 1);
    EXPECT_EQ(GraphicCount(line, 0, GF_NORMAL), 1u);
}

TEST_F(DoubleLineTest, ANameMatchesExactlyOverItsFirstNineCharacters) {
    Graphic* line = DoubleLine({{0, 0}, {10, 0}});
    // Each name is close to Start but not equal: one differs in case, two merely begin with it. A
    // search by prefix, or one that ignored case, would take one of them for the cut line.
    for (const char* name : {"start", "StartX", "Start Line"}) {
        Graphic* child = Polyline({{1, 1}, {2, 2}}, line);
        GraphicSetInfoString(child, name);
    }
    Vertex out1{}, out2{};
    EXPECT_EQ(DoubleLineGetCutLine(line, line->firstVertex, &out1, &out2), 0);
    EXPECT_EQ(kddb::DoubleLineFindChild(line, "Start"), nullptr);

    Graphic* deleted = Polyline({{1, 1}, {2, 2}}, line);
    GraphicSetInfoString(deleted, "Start");
    // A child that is no longer normal must not be found, so DoubleLineGetOrAddChild has to make a
    // new, empty one rather than revive it. A second call returns that same child, so repeated
    // calls don't pile up duplicates.
    GraphicSetNormal(deleted, 0);
    EXPECT_EQ(kddb::DoubleLineFindChild(line, "Start"), nullptr);

    Graphic* made = kddb::DoubleLineGetOrAddChild(line, "Start");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, deleted);
    EXPECT_EQ(made->vertexCount, 0u);
    EXPECT_EQ(kddb::DoubleLineGetOrAddChild(line, "Start"), made);
    // A cut line whose child has lost a vertex counts as none.
    EXPECT_EQ(DoubleLineGetCutLine(line, line->firstVertex, &out1, &out2), 0);
}

TEST_F(DoubleLineTest, VertexCountsGrowFromTheTemplateAndShrinkFromTheFront) {
    struct Case {
        Points start;
        uint32_t count;
        bool withTemplate;
        int32_t result;
        std::vector<std::pair<double, double>> expected;
    };
    const Case cases[] = {
        {{{1, 0}, {2, 0}, {3, 0}}, 1, false, 1, {{3, 0}}},
        {{{1, 0}}, 3, true, 1, {{1, 0}, {7, 7}, {7, 7}}},
        {{}, 2, false, 0, {}},
        {{{1, 0}, {2, 0}}, 2, false, 1, {{1, 0}, {2, 0}}},
        {{{1, 0}, {2, 0}}, 0, false, 1, {}},
    };
    Vertex templateVertex = At(7, 7);
    // Shrinking drops vertices from the front: three points cut to one leave (3, 0), the last.
    // Growing appends the template, so one point taken to three ends in (7, 7) twice. Growth
    // without a template returns 0 and adds nothing, but an unchanged count or a shrink needs
    // none.
    for (const Case& c : cases) {
        Graphic* g = Polyline(c.start, root_);
        EXPECT_EQ(kddb::GraphicSetVertexCount(g, c.count, c.withTemplate ? &templateVertex : nullptr),
                  c.result);
        EXPECT_EQ(Coordinates(g), c.expected);
    }
}

TEST_F(DoubleLineTest, CreateGapFindsThePointsInOutlineOrder) {
    // The outline is the square (0, 0) (10, 0) (10, 10) (0, 10) (0, 0); probes come from below left.
    struct Case {
        const char* name;
        std::pair<double, double> a, b, m;
        std::pair<double, double> d;
        bool found;
        // True if CreateGap must swap the caller's two pointers, so that the first end comes
        // before the second along the outline with m between them.
        bool exchanged;
        std::vector<std::pair<double, double>> gap;
    };
    // m decides which way round the gap runs. With ends (2, 0) and (4, 0), m at (3, 0) gives the
    // short piece between them. With m at (10, 5) the forward path through m starts at (4, 0) and
    // comes round to (2, 0), so the ends are exchanged. Corners passed on the way don't go into
    // the gap; it holds just the two ends and m.
    const Case cases[] = {
        {"inside a segment", {2, 0}, {4, 0}, {3, 0}, {0.5, 1}, true, false, {{2, 0}, {3, 0}, {4, 0}}},
        {"against the direction", {4, 0}, {2, 0}, {3, 0}, {0.5, 1}, true, true, {{2, 0}, {3, 0}, {4, 0}}},
        {"across a vertex", {8, 0}, {10, 2}, {10, 0}, {0.5, 1}, true, false, {{8, 0}, {10, 0}, {10, 2}}},
        {"across the closing vertex",
         {0, 2},
         {2, 0},
         {0, 0},
         {0.5, 1},
         true,
         false,
         {{0, 2}, {0, 0}, {2, 0}}},
        {"middle point elsewhere", {2, 0}, {4, 0}, {7, 7}, {0.5, 1}, false, false, {}},
        {"middle point outside the gap",
         {2, 0},
         {4, 0},
         {10, 5},
         {0.5, 1},
         true,
         true,
         {{4, 0}, {10, 5}, {2, 0}}},
        {"no probe", {2, 0}, {4, 0}, {3, 0}, {0, 0}, false, false, {}},
    };
    Graphic* outline = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, root_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex a = At(c.a.first, c.a.second), b = At(c.b.first, c.b.second), m = At(c.m.first, c.m.second);
        Vertex d = At(c.d.first, c.d.second);
        Vertex* pa = &a;
        Vertex* pb = &b;
        Graphic* gap = CreateGap(outline, &pa, &pb, &m, &d);
        ASSERT_EQ(gap != nullptr, c.found);
        // Checked before the null test because a failed search must leave both pointers as they
        // were.
        EXPECT_EQ(pa == &b, c.exchanged);
        EXPECT_EQ(pb == &a, c.exchanged);
        if (gap) {
            EXPECT_EQ(Coordinates(gap), c.gap);
            // The gap comes back without a parent, so the caller has to dispose of it.
            EXPECT_EQ(gap->parent, nullptr);
            GraphicDispose(&gap);
        }
    }
    // The search inserts nothing: the outline keeps its five vertices through all the cases.
    EXPECT_EQ(Coordinates(outline).size(), 5u);

    Graphic* empty = Polyline({}, root_);
    Vertex a = At(2, 0), b = At(4, 0), m = At(3, 0), d = At(0.5, 1);
    Vertex* pa = &a;
    Vertex* pb = &b;
    EXPECT_EQ(CreateGap(empty, &pa, &pb, &m, &d), nullptr);
    EXPECT_EQ(CreateGap(outline, &pa, &pb, nullptr, &d), nullptr);
}

TEST_F(DoubleLineTest, MakeGapCutsTheOutlineBetweenItsPoints) {
    struct Case {
        const char* name;
        std::pair<double, double> a, b, m;
        int32_t result;
        std::vector<Pen> outline;
    };
    // What a refused cut must leave: no vertex added and every pen down. MakeGap doesn't exchange
    // its ends as CreateGap does, so (4, 0) to (2, 0) with m at (3, 0) is refused.
    const std::vector<Pen> square = {
        {0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}, {0, 0, true}};
    // A pen state belongs to the segment ending at its vertex. A cut from (2, 0) to (4, 0) inserts
    // both: the piece up to (2, 0) stays drawn, the one ending at (4, 0) is hidden, and (10, 0)
    // still draws the rest. Across the closing vertex both copies of (0, 0) lose the pen: the last
    // one ends the piece from (0, 2), and the first is lifted with it.
    const Case cases[] = {
        {"inside a segment",
         {2, 0},
         {4, 0},
         {3, 0},
         1,
         {{0, 0, true},
          {2, 0, true},
          {4, 0, false},
          {10, 0, true},
          {10, 10, true},
          {0, 10, true},
          {0, 0, true}}},
        {"across a vertex",
         {8, 0},
         {10, 2},
         {10, 0},
         1,
         {{0, 0, true},
          {8, 0, true},
          {10, 0, false},
          {10, 2, false},
          {10, 10, true},
          {0, 10, true},
          {0, 0, true}}},
        {"across the closing vertex",
         {0, 2},
         {2, 0},
         {0, 0},
         1,
         {{0, 0, false},
          {2, 0, false},
          {10, 0, true},
          {10, 10, true},
          {0, 10, true},
          {0, 2, true},
          {0, 0, false}}},
        {"over the far sides",
         {8, 0},
         {0, 2},
         {10, 10},
         1,
         {{0, 0, true},
          {8, 0, true},
          {10, 0, false},
          {10, 10, false},
          {0, 10, false},
          {0, 2, false},
          {0, 0, true}}},
        {"against the direction", {4, 0}, {2, 0}, {3, 0}, 0, square},
        {"middle point elsewhere", {2, 0}, {4, 0}, {7, 7}, 0, square},
        {"both ends at one place", {2, 0}, {2, 0}, {2, 0}, 0, square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MakeGap changes the outline in place, so each case needs a new square.
        Graphic* outline = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, root_);
        Vertex a = At(c.a.first, c.a.second), b = At(c.b.first, c.b.second), m = At(c.m.first, c.m.second);
        EXPECT_EQ(MakeGap(outline, &a, &b, &m), c.result);
        EXPECT_EQ(Pens(outline), c.outline);
    }

    // A segment already hidden stays as it is.
    Graphic* hidden = Polyline({{0, 0}, {10, 0}, {10, 10}}, root_);
    // This hides the segment that holds both ends of the cut. MakeGap still returns 1, but (2, 0)
    // and (4, 0) aren't inserted.
    GraphicVertexAt(hidden, 1)->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
    Vertex a = At(2, 0), b = At(4, 0), m = At(3, 0);
    EXPECT_EQ(MakeGap(hidden, &a, &b, &m), 1);
    EXPECT_EQ(Pens(hidden), (std::vector<Pen>{{0, 0, true}, {10, 0, false}, {10, 10, true}}));

    Graphic* empty = Polyline({}, root_);
    EXPECT_EQ(MakeGap(empty, &a, &b, &m), 0);
    EXPECT_EQ(MakeGap(hidden, nullptr, &b, &m), 0);
}

TEST_F(DoubleLineTest, AGapFoundOnTheOutlineBecomesAChildAndCutsTheOutline) {
    Graphic* line = DoubleLine({{0, 0}, {10, 0}});
    Graphic* cursor = nullptr;
    Graphic* outline = GraphicFirst(line, &cursor, 0, GF_GENERATED);
    ASSERT_NE(outline, nullptr);
    // Cleared so that the check below proves DoubleLineCreateGap set it.
    line->flags &= ~GF_REGEN;
    // The ends are given against the outline's direction. The child must still hold (2, 0), (3,
    // 0), (4, 0), the order in which the outline can then be cut.
    Vertex a = At(4, 0), b = At(2, 0), m = At(3, 0), d = At(0.5, 1);

    ASSERT_EQ(DoubleLineCreateGap(line, &a, &b, &m, &d), 1);
    Graphic* gap = kddb::DoubleLineFindChild(line, "Gap");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(Coordinates(gap), (std::vector<std::pair<double, double>>{{2, 0}, {3, 0}, {4, 0}}));
    for (const Vertex* v = gap->firstVertex; v; v = v->next == gap->firstVertex ? nullptr : v->next) {
        EXPECT_EQ(v->flags & kChildBits, 0);
    }
    EXPECT_EQ(line->regenMethod, method_);
    EXPECT_TRUE(line->flags & GF_REGEN);
    EXPECT_TRUE(line->flags & GF_EXTENTS_DIRTY);

    ASSERT_EQ(DoubleLineMakeGap(outline, gap), 1);
    EXPECT_EQ(Pens(outline), (std::vector<Pen>{{0, 0, true},
                                               {2, 0, true},
                                               {4, 0, false},
                                               {10, 0, true},
                                               {10, 10, true},
                                               {0, 10, true},
                                               {0, 0, true}}));

    Vertex far = At(50, 50);
    // (50, 50) is off the outline. The failed call must leave the earlier Gap child in place,
    // hence the count of 1.
    EXPECT_EQ(DoubleLineCreateGap(line, &far, &b, &m, &d), 0);
    EXPECT_EQ(Children(line, "Gap"), 1);
    Graphic* plain = Polyline({{0, 0}, {1, 0}}, root_);
    EXPECT_EQ(DoubleLineCreateGap(plain, &a, &b, &m, &d), 0); // no generated outline

    // A group that gets a gap becomes a double line.
    Graphic* loose = Polyline({{0, 0}, {1, 1}, {2, 2}}, nullptr);
    // No regen method was set on plain and no name on loose, so both values checked next come from
    // this call.
    ASSERT_EQ(DoubleLineSetGap(plain, loose), 1);
    EXPECT_EQ(plain->regenMethod, method_);
    EXPECT_EQ(Info(loose), "Gap");
    EXPECT_EQ(DoubleLineMakeGap(outline, plain), 0); // not three vertices
}

} // namespace
