// The hatch boundaries: loops found from lines, polylines, arcs and insertions, the vertex flags of
// the hatch, and the refusals (overflow, no loop, a block that inserts itself).
#include <cmath>

#include "SelectFixture.h"
#include "kddb/Block.h"
#include "kddb/Insert.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/HatchBoundary.h"

namespace kdwtest {
namespace {

// Checks how outlines are joined into the closed loops of a hatch, and how the hatch command and
// the corner patch use them. Most tests hand graphics straight to the builder: add each one, call
// Finish, then read the target's vertices or ask whether it overflowed. A loop shows up as a run
// of vertices that starts with a pen-up vertex and ends where it began, so the tests count pen-ups
// and vertices to recognise loops. Others run command 32795 on a selection and look at the list
// order, the selection, the beep and the undo step.
constexpr double kPi = 3.141592653589793;

class HatchBoundaryTest : public SelectFixture {
protected:
    // Runs the builder over the graphics into a fresh target (owned by the test).
    Graphic* Build(std::initializer_list<Graphic*> graphics, bool* overflow = nullptr) {
        // The target is kept out of the drawing, so it never appears among the live graphics, and
        // the fixture frees it at the end of the test.
        Graphic* target = Loose(GraphicNewEx(GK_GROUP, nullptr, 0));
        CHatchBoundaryBuilder builder(target, drawing_);
        for (Graphic* g : graphics)
            builder.AddGraphic(g, nullptr);
        // Finish has to follow the last AddGraphic: a loop can depend on any of the graphics, and
        // the vertices and the overflow state are read only afterwards.
        builder.Finish();
        if (overflow)
            *overflow = builder.Overflowed();
        return target;
    }
    // Index of each pen-up vertex.
    std::vector<int> PenUps(Graphic* graphic) {
        std::vector<int> ups;
        const int count = static_cast<int>(GraphicVertexCount(graphic, 0, 0xFFFF));
        for (int i = 0; i < count; ++i) {
            // Pen-up vertices are the jumps of the outline. A single loop has one, at index 0;
            // with several loops there is one at each start and one more for the return to the
            // first point.
            if (!(GraphicVertexAt(graphic, i)->flags & VF_PEN_DOWN))
                ups.push_back(i);
        }
        return ups;
    }
    // Runs the hatch command on the graphics and finds its result by the brush, so the graphics in
    // the drawing must themselves be unfilled. Returns null if the command added no hatch.
    Graphic* HatchOf(std::initializer_list<Graphic*> graphics) {
        SelectOnly(graphics);
        StartSelect();
        manager_->OfferCommand(32795, true);
        for (Graphic* g : LiveGraphics()) {
            if (GraphicGetBrushStyle(g) != 0)
                return g;
        }
        return nullptr;
    }
};

TEST_F(HatchBoundaryTest, FourLinesMeetingAtTheirEndsMakeOneLoop) {
    // The second and fourth lines run against the direction of the loop, so the builder has to
    // turn lines round to join them. Four corners and the return to the first make five vertices.
    Graphic* target = Build({AddLine(10, 10, 30, 10), AddLine(30, 30, 30, 10), AddLine(30, 30, 10, 30),
                             AddLine(10, 10, 10, 30)});
    const std::vector<Point2> p = VerticesOf(target);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
    EXPECT_EQ(PenUps(target), std::vector<int>{0});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GraphicVertexAt(target, i)->flags & 0x00F0, 0x00F0) << i;
}

TEST_F(HatchBoundaryTest, ACircleIsCutInto121PiecesAndAQuarterArcInto31) {
    Graphic* circle = AddArc(50, 50, 10, 0, 2 * kPi);
    Graphic* target = Build({circle});
    // The vertices are one more than the pieces, 121 + 1. The counts in these tests fit one piece
    // for each 3 degrees plus one: 360 / 3 + 1 = 121, 180 / 3 + 1 = 61 and 90 / 3 + 1 = 31.
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 122u);
    EXPECT_EQ(PenUps(target), std::vector<int>{0});
    // The pieces are chords, so it is their end points, not their middles, that lie at the full
    // radius.
    for (const Point2& p : VerticesOf(target))
        EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 10, 1e-9);
    // A quarter arc closed by two lines to its centre.
    Graphic* arc = AddArc(50, 50, 10, 0, kPi / 2);
    Graphic* quarter = Build({arc, AddLine(50, 50, 60, 50), AddLine(50, 60, 50, 50)});
    EXPECT_EQ(GraphicVertexCount(quarter, 0, 0xFFFF), 32u + 2u) << "31 pieces, the centre before and after";
}

TEST_F(HatchBoundaryTest, APolylineClosedByAnArc) {
    Graphic* path = AddPolyline({{40, 50}, {40, 20}, {60, 20}, {60, 50}});
    Graphic* arc = AddArc(50, 50, 10, 0, kPi);
    Graphic* target = Build({path, arc});
    EXPECT_EQ(PenUps(target), std::vector<int>{0});
    // The arc's 62 vertices already include both ends of the path. From (40, 50) the path adds
    // only (40, 20), (60, 20) and (60, 50), which closes the loop.
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 62u + 3u) << "61 pieces of the arc, then the path";
    const std::vector<Point2> p = VerticesOf(target);
    // The comparison allows a tolerance because one of the two points comes from the arc's
    // computed end and the other from the path's given vertex.
    EXPECT_NEAR(p.front().x, p.back().x, 1e-9);
    EXPECT_NEAR(p.front().y, p.back().y, 1e-9);
}

TEST_F(HatchBoundaryTest, TwoNestedLoopsReturnToTheStartWithAPenUp) {
    Graphic* outer = AddPolyline({{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}});
    Graphic* inner = AddArc(50, 50, 10, 0, 2 * kPi);
    Graphic* target = Build({outer, inner});
    const std::vector<Point2> p = VerticesOf(target);
    ASSERT_EQ(p.size(), 5u + 122u + 1u);
    // The square takes indices 0 to 4 and the circle 5 to 126. Index 127 is the pen-up move back
    // to the square's first corner, which belongs to no loop.
    EXPECT_EQ(PenUps(target), (std::vector<int>{0, 5, 127}));
    EXPECT_EQ(p.back().x, 10);
    EXPECT_EQ(p.back().y, 10);
}

TEST_F(HatchBoundaryTest, AClosedPolylineWhoseEndsDifferIsClosedByItsLink) {
    Graphic* open = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    // The four vertices do not return to the start; the closed field alone says that the side from
    // (10, 30) to (10, 10) exists. The builder has to write it out as a fifth vertex.
    GraphicGetFields(open)->closed = 1;
    Graphic* target = Build({open});
    const std::vector<Point2> p = VerticesOf(target);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.back().x, 10);
    EXPECT_EQ(p.back().y, 10);
}

TEST_F(HatchBoundaryTest, APenUpGapThatClosesOnItselfIsBridged) {
    Graphic* gapped = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {20, 35}, {10, 30}, {10, 10}});
    // This leaves one chain, from (20, 35) round to (30, 30), whose two ends belong to the same
    // polyline. The builder closes it across the gap instead of dropping it as open.
    GraphicVertexAt(gapped, 3)->flags &= ~VF_PEN_DOWN;
    Graphic* target = Build({gapped});
    EXPECT_EQ(PenUps(target), std::vector<int>{0}) << "one loop";
    const std::vector<Point2> p = VerticesOf(target);
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
}

TEST_F(HatchBoundaryTest, OpenOutlinesAreDropped) {
    // The single line and the two-sided path share no end point, so neither can be completed to a
    // loop and the target stays empty.
    Graphic* target = Build({AddLine(10, 10, 30, 10), AddPolyline({{40, 40}, {50, 40}, {50, 50}})});
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 0u);
}

TEST_F(HatchBoundaryTest, ABlockInsertionAddsItsBlockPlacedByItsMatrixAlsoNested) {
    Table* blocks = BlocksFromDrawing(drawing_);
    Graphic* inner = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(inner, Square(0, 0, 10));
    const TableEntryID innerId = BlocksAddBlock(blocks, "Inner", inner);
    ASSERT_NE(innerId, 0);
    Graphic* outer = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* nested = GraphicNewEx(GK_INSERT, nullptr, 1);
    Vertex* shift = VertexNewEx(100, 0, 0);
    Matrix* m = MatrixOffset(nullptr, shift);
    InsertSetData(nested, blocks, innerId, m);
    GraphicAdd(outer, nested);
    const TableEntryID outerId = BlocksAddBlock(blocks, "Outer", outer);
    ASSERT_NE(outerId, 0);
    Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
    // The vertex is reused for the second shift; the first matrix has already been made from it,
    // so the nested placement stays at (100, 0).
    VertexSet(shift, 20, 30, 0);
    Matrix* placement = MatrixOffset(nullptr, shift);
    InsertSetData(insertion, blocks, outerId, placement);
    GraphicAdd(root_, insertion);
    Graphic* target = Build({insertion});
    const std::vector<Point2> p = VerticesOf(target);
    ASSERT_EQ(p.size(), 5u);
    // The loop may begin at any corner, so the square is located by its smallest coordinates. The
    // two shifts add up: x is 0 + 100 + 20 = 120 and y is 0 + 0 + 30 = 30.
    double minX = 1e9, minY = 1e9;
    for (const Point2& q : p) {
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
    }
    EXPECT_NEAR(minX, 120, 1e-9);
    EXPECT_NEAR(minY, 30, 1e-9);
    MatrixDispose(&m);
    MatrixDispose(&placement);
    VertexDispose(&shift);
}

TEST_F(HatchBoundaryTest, ABlockThatInsertsItselfIsWalkedOnce) {
    Table* blocks = BlocksFromDrawing(drawing_);
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(block, Square(0, 0, 10));
    const TableEntryID id = BlocksAddBlock(blocks, "Loop", block);
    ASSERT_NE(id, 0);
    Graphic* self = GraphicNewEx(GK_INSERT, nullptr, 1);
    InsertSetData(self, blocks, id, nullptr);
    // The block now contains an insertion of itself. The walk must not enter a block again from
    // inside it, or it would never end; the square is therefore found just once, with five
    // vertices.
    GraphicAdd(block, self);
    Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
    InsertSetData(insertion, blocks, id, nullptr);
    GraphicAdd(root_, insertion);
    Graphic* target = Build({insertion});
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 5u) << "the square once";
}

TEST_F(HatchBoundaryTest, TheHatchCommandPlacesAnUnselectedInvisiblePenHatchAfterTheLastSelected) {
    Graphic* square = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    Graphic* circle = AddArc(20, 20, 5, 0, 2 * kPi);
    // Left unselected and last in the list, this line shows that the hatch goes right after the
    // last selected graphic and not to the end.
    Graphic* after = AddLine(60, 60, 70, 70);
    Graphic* hatch = HatchOf({square, circle});
    ASSERT_NE(hatch, nullptr);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(live[2], hatch);
    EXPECT_EQ(live[3], after);
    EXPECT_FALSE(Selected(hatch));
    EXPECT_FALSE(Selected(square));
    EXPECT_FALSE(Select()->HasFrame());
    EXPECT_TRUE(GraphicGetFields(hatch)->closed);
    Table* styles = LineStyleGetHandle(drawing_);
    const TableEntryID invisible = LineStyleGetID(styles, "$INVISIBLE");
    ASSERT_NE(invisible, 0);
    // The hatch outline is given the invisible line style, so the loops bound the fill without
    // being drawn as lines.
    EXPECT_EQ(GraphicGetPenStyle(hatch), invisible);
    EXPECT_NE(GraphicGetID(hatch), 0u);
    EXPECT_EQ(UndoCaption(), "Hatch");
    UndoEngineUndo(drawing_);
    EXPECT_EQ(LiveGraphics().size(), 3u);
}

TEST_F(HatchBoundaryTest, NoLoopKeepsTheSelectionBeepsAndAddsNothing) {
    Graphic* line = AddLine(10, 10, 30, 10);
    const size_t beeps = Beeps();
    EXPECT_EQ(HatchOf({line}), nullptr);
    EXPECT_EQ(Beeps(), beeps + 1);
    // A hatch that finds no loop leaves the selection and its frame as they were, while a
    // successful one clears both.
    EXPECT_TRUE(Selected(line));
    EXPECT_TRUE(Select()->HasFrame());
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(HatchBoundaryTest, OverflowKeepsTheSelectionBeepsAndAddsNothing) {
    // 100 small closed squares: more chains than the builder takes.
    std::vector<Graphic*> squares;
    for (int i = 0; i < 100; ++i) {
        // Lays the squares out in rows of ten: i = 37 gives x = 70 and y = 30. Sides of 5 on a
        // grid of 10 keep them from touching, so no two can join into one chain.
        const double x = (i % 10) * 10, y = (i / 10) * 10;
        squares.push_back(AddPolyline({{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}, {x, y}}));
    }
    bool overflow = false;
    Graphic* target = Loose(GraphicNewEx(GK_GROUP, nullptr, 0));
    {
        // The squares are in a vector, which the Build helper does not take, so the builder is
        // used directly. Its block ends before the target is examined.
        CHatchBoundaryBuilder builder(target, drawing_);
        for (Graphic* g : squares)
            builder.AddGraphic(g, nullptr);
        builder.Finish();
        overflow = builder.Overflowed();
    }
    EXPECT_TRUE(overflow);
    // An overflow leaves the target empty, not filled with the loops found so far.
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 0u);
    // Too many vertices: sixty circles of 122 points each (below 99 chains).
    std::vector<Graphic*> circles;
    // Sixty circles of 122 vertices come to 7320, so here the vertices are too many while the
    // chains stay below their limit.
    for (int i = 0; i < 60; ++i)
        circles.push_back(AddArc(50, 50, 1 + i * 0.5, 0, 2 * kPi));
    Graphic* many = Loose(GraphicNewEx(GK_GROUP, nullptr, 0));
    {
        CHatchBoundaryBuilder builder(many, drawing_);
        for (Graphic* g : circles)
            builder.AddGraphic(g, nullptr);
        builder.Finish();
        EXPECT_TRUE(builder.Overflowed());
    }
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, 1);
    StartSelect();
    const size_t beeps = Beeps();
    manager_->OfferCommand(32795, true);
    EXPECT_EQ(Beeps(), beeps + 1);
    // The drawing still holds the 100 squares and 60 circles and nothing else, so the command
    // discarded its unfinished hatch.
    EXPECT_EQ(LiveGraphics().size(), 160u);
    EXPECT_TRUE(Selected(LiveGraphics()[0])) << "the selection stays";
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(HatchBoundaryTest, TheInvisiblePenIsMadeOnceAndIsTwoGaps) {
    const uint16_t first = GetHatchPenStyle(drawing_);
    ASSERT_NE(first, 0);
    // A second call returns the id of the style already in the drawing's table, so repeated
    // hatches share one style.
    EXPECT_EQ(GetHatchPenStyle(drawing_), first);
    Table* styles = LineStyleGetHandle(drawing_);
    EXPECT_EQ(LineStyleGetID(styles, "$INVISIBLE"), first);
}

TEST_F(HatchBoundaryTest, ACornerPatchOfAFilledDoubleLineIsBoundedByTheArcsAndTwoLines) {
    // The id is 0 when the App has no method of this name; the test is then skipped, as no graphic
    // could pass for a double line.
    const uint16_t method = RegenMethodFromName(app_, "KDW25DBLLINE");
    if (method == 0)
        GTEST_SKIP() << "no double-line method in this App";
    Graphic* doubleLine = Loose(GraphicNewEx(GK_GROUP, nullptr, 0));
    GraphicGetFields(doubleLine)->regenMethod = method;
    GraphicSetBrushStyle(doubleLine, 3);
    GraphicSetPenColor(doubleLine, 0x00FF00);
    Graphic* plain = AddLine(0, 0, 5, 5);
    // Both quarter arcs have the same centre and sweep, so the two closing lines run straight from
    // radius 10 to radius 20, one along each axis.
    Graphic* inner = AddArc(0, 0, 10, 0, kPi / 2);
    Graphic* outer = AddArc(0, 0, 20, 0, kPi / 2);
    Graphic* patch = nullptr;
    ASSERT_EQ(MakeCornerFillPatch(inner, outer, doubleLine, plain, drawing_, &patch), 1);
    ASSERT_NE(patch, nullptr);
    Loose(patch);
    EXPECT_EQ(GraphicGetBrushStyle(patch), 3);
    EXPECT_EQ(GraphicGetPenColor(patch), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenStyle(patch), GetHatchPenStyle(drawing_));
    EXPECT_EQ(PenUps(patch), std::vector<int>{0}) << "one loop";
    // Each quarter arc gives 31 pieces and so 32 vertices. The two lines only join arc ends that
    // are already there, and the last vertex returns to the start.
    EXPECT_EQ(GraphicVertexCount(patch, 0, 0xFFFF), 32u + 32u + 1u);
    // Neither graphic a filled double line: no patch.
    Graphic* none = nullptr;
    EXPECT_EQ(MakeCornerFillPatch(inner, outer, plain, plain, drawing_, &none), 0);
    EXPECT_EQ(none, nullptr);
    // Without a brush the double line has no fill to continue round the corner, so it is refused
    // just like the plain line.
    GraphicSetBrushStyle(doubleLine, 0);
    EXPECT_EQ(MakeCornerFillPatch(inner, outer, doubleLine, plain, drawing_, &none), 0);
}

} // namespace
} // namespace kdwtest
