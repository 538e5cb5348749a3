// The associates of a moved, turned or copied selection: whole, reshaped at their attached points, or
// detached with a message; through the Select tool and directly.
#include <cmath>

#include "SelectFixture.h"
#include "kddb/Matrix.h"

namespace kdwtest {
namespace {

constexpr double kPi = 3.141592653589793;

// The fixture's helpers rest on one distinction: an edit may put a new object in place of a
// graphic, while the id carries over. Tests therefore note an id before the edit and look it up
// afterwards, and use the old pointer where the graphic is expected to be the same object.
class SelectionAssociatesTest : public SelectFixture {
protected:
    // A dimension-like associate: link points at the given places, then a free point.
    Graphic* Dimension(std::initializer_list<Point2> linkPoints, Point2 free) {
        Graphic* d = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (const Point2& p : linkPoints) {
            Vertex* v = VertexNewEx(p.x, p.y, 0);
            // The link flag marks a point as attached to a subject. The free point added after the
            // loop goes without it, which lets a test tell a reshaped dimension from one that
            // moved whole.
            v->flags = VF_PEN_DOWN | VF_LINK;
            GraphicVertexAdd(d, v);
            VertexDispose(&v);
        }
        Vertex* v = VertexNewEx(free.x, free.y, 0);
        v->flags = VF_PEN_DOWN;
        GraphicVertexAdd(d, v);
        VertexDispose(&v);
        GraphicAdd(root_, d);
        return d;
    }
    // The live graphic with that id.
    Graphic* Live(uint32_t id) { return DrawingGetGraphicFromID(drawing_, id); }
    // Walks the links held by the associate and compares subject ids, not pointers, so it also
    // answers for a graphic that was replaced under its old id.
    bool Linked(Graphic* subject, Graphic* associate) {
        uint32_t iterator = 0;
        for (uint16_t link = LinkGetFirst(drawing_, &iterator, nullptr, associate); link;
             link = LinkGetNext(drawing_, &iterator, nullptr, associate)) {
            if (LinkGetSubjectID(drawing_, link) == GraphicGetID(subject))
                return true;
        }
        return false;
    }
};

TEST_F(SelectionAssociatesTest, MovingOneOfTwoMeasuredLinesMovesOnlyTheDimensionsPointOnIt) {
    Graphic* a = AddLine(10, 10, 30, 20);
    Graphic* b = AddLine(10, 40, 30, 50);
    // The first link point sits on the start of a, the second on the start of b, and the free
    // point on neither.
    Graphic* d = Dimension({{10, 10}, {10, 40}}, {5, 25});
    Link(a, d);
    Link(b, d);
    const uint32_t id = GraphicGetID(d);
    SelectOnly({a});
    StartSelect();
    ASSERT_TRUE(prGraphicGetFlags(d) & GF_LINK_SELECTED) << "selecting the subject marks its associate";
    Drag(14, 18, 19, 20); // inside the frame, away from the handles: a move by (5, 2)
    Graphic* moved = Live(id);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, d) << "replaced by a reshaped copy";
    // The point on a goes from (10, 10) by (5, 2) to (15, 12). The point on b stays because b is
    // not selected, and the free point stays because the dimension is reshaped, not moved.
    ExpectVertices(moved, {{15, 12}, {10, 40}, {5, 25}});
    EXPECT_EQ(UndoCaption(), "Move");
    UndoEngineUndo(drawing_);
    // Undo has to bring back the original object, not an equal copy, so the pointer is compared as
    // well as the points.
    EXPECT_EQ(Live(id), d);
    ExpectVertices(d, {{10, 10}, {10, 40}, {5, 25}}, 0);
}

TEST_F(SelectionAssociatesTest, MovingTheOnlySubjectMovesTheDimensionWhole) {
    Graphic* a = AddLine(10, 10, 30, 20);
    Graphic* d = Dimension({{10, 10}, {30, 20}}, {20, 30});
    Link(a, d);
    const uint32_t id = GraphicGetID(d);
    SelectOnly({a});
    StartSelect();
    Drag(14, 18, 14, 38);
    // The drag is (0, 20). With both link points on the moved line, the free point travels too,
    // from (20, 30) to (20, 50), unlike in the reshaped case above.
    ExpectVertices(Live(id), {{10, 30}, {30, 40}, {20, 50}});
    EXPECT_TRUE(Linked(Live(GraphicGetID(a)), Live(id))) << "the links follow the ids";
}

TEST_F(SelectionAssociatesTest, TurningALineWithItsDimensionKeepsTheDimensionWhole) {
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* d = Dimension({{10, 10}, {30, 10}}, {20, 20});
    Link(a, d);
    const uint32_t lineId = GraphicGetID(a), id = GraphicGetID(d);
    // Selecting the dimension as well stretches the frame to y = 20. With the line alone its
    // centre would be (20, 10) and the expected points would differ.
    SelectOnly({a, d});
    StartSelect();
    Type(2, "90");
    EditBar(kEditBarEnter);
    // Both turned by 90 degrees about the frame's centre (20, 15).
    ExpectVertices(Live(lineId), {{25, 5}, {25, 25}});
    // A quarter turn about (20, 15) takes (x, y) to (35 - y, x - 5), so the free point (20, 20)
    // lands on (15, 15).
    ExpectVertices(Live(id), {{25, 5}, {25, 25}, {15, 15}});
    EXPECT_TRUE(Linked(Live(lineId), Live(id)));
    EXPECT_EQ(UndoCaption(), "Modify");
}

TEST_F(SelectionAssociatesTest, ASelectedDimensionMovedWithoutItsSubjectLosesItsLinks) {
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* d = Dimension({{10, 10}, {30, 10}}, {20, 20});
    Link(a, d);
    const uint32_t id = GraphicGetID(d);
    SelectOnly({d});
    StartSelect();
    Drag(15, 15, 15, 45);
    // The line was not part of the move, so its pointer still serves, while the dimension is
    // looked up by id.
    EXPECT_FALSE(Linked(a, Live(id)));
    UndoEngineUndo(drawing_);
    EXPECT_TRUE(Linked(a, d)) << "undo makes the link again";
}

TEST_F(SelectionAssociatesTest, CopyingALineAddsATransformedLinkedCopyOfItsDimension) {
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* d = Dimension({{10, 10}, {30, 10}}, {20, 20});
    Link(a, d);
    SelectOnly({a});
    Vertex* offset = VertexNewEx(0, 50, 0);
    Matrix* m = MatrixOffset(nullptr, offset);
    // The direct call bypasses the tool, so the test opens and closes the undo record itself.
    UndoEngineStartRecord(drawing_, "Copy");
    EXPECT_EQ(TransformSelectionWithAssociates(drawing_, m, viewport_, 1), 1);
    UndoEngineEndRecord(drawing_);
    std::vector<Graphic*> live = LiveGraphics();
    // The three are the line, its dimension and the new dimension. This call handles the
    // associates alone; the line itself is not copied here.
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[1], d) << "the dimension that was copied stays";
    EXPECT_TRUE(Linked(a, d));
    ExpectVertices(live[2], {{10, 60}, {30, 60}, {20, 70}});
    EXPECT_NE(GraphicGetID(live[2]), GraphicGetID(d));
    MatrixDispose(&m);
    VertexDispose(&offset);
}

TEST_F(SelectionAssociatesTest, ADimensionNoLongerOnItsSubjectIsDetachedWithAMessage) {
    Graphic* a = AddLine(10, 10, 30, 10);
    // The link point (12, 10) lies on the line but at neither of its ends, and that is enough for
    // the connection to be given up.
    Graphic* d = Dimension({{12, 10}}, {20, 20});
    Link(a, d);
    SelectOnly({a});
    Vertex* offset = VertexNewEx(0, 5, 0);
    Matrix* m = MatrixOffset(nullptr, offset);
    // The first pass runs as a move and the second as a copy; both have to detach the dimension
    // with one message.
    for (int copy = 0; copy < 2; ++copy) {
        if (copy) {
            // The first pass removed the link, so it is made again. The line is still selected
            // from before, and selecting it anew marks the freshly linked dimension as an
            // associate.
            Link(a, d);
            GraphicSetSelected(a, 0);
            GraphicSetSelected(a, 1);
        }
        const size_t messages = Messages().size();
        UndoEngineStartRecord(drawing_, "Move");
        TransformSelectionWithAssociates(drawing_, m, viewport_, copy);
        UndoEngineEndRecord(drawing_);
        ASSERT_EQ(Messages().size(), messages + 1) << copy;
        EXPECT_EQ(Messages().back(), "A currently selected entity has lost connections to its dimensions. We "
                                     "recommend deleting these dimensions and re-doing them.");
        EXPECT_FALSE(Linked(a, d)) << copy;
        // The detached dimension stays where it was: neither point has taken the offset of 5.
        ExpectVertices(d, {{12, 10}, {20, 20}}, 0);
    }
    MatrixDispose(&m);
    VertexDispose(&offset);
}

TEST_F(SelectionAssociatesTest, SendToBackTreatsTheLinksAsForAMove) {
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* d = Dimension({{10, 10}, {30, 10}}, {20, 20});
    Link(a, d);
    const uint32_t id = GraphicGetID(d);
    SelectOnly({a});
    StartSelect();
    manager_->OfferCommand(38087, true);
    // Reordering changes no coordinates, so the dimension must come out with the same points and
    // still be linked.
    ExpectVertices(Live(id), {{10, 10}, {30, 10}, {20, 20}});
    EXPECT_TRUE(Linked(Live(GraphicGetID(a)), Live(id)));
    (void)kPi;
}

TEST_F(SelectionAssociatesTest, ACopiedLineAndItsCopiedDimensionAreLinked) {
    Graphic* a = AddLine(10, 10, 30, 20);
    Graphic* d = Dimension({{10, 10}, {30, 20}}, {20, 30});
    Link(a, d);
    SelectOnly({a});
    StartSelect();
    manager_->BuildToolLocalMenu();
    // This local command makes the following drag leave the source in place and produce a copy, as
    // the caption at the end confirms.
    manager_->OnLocalCommand(37002);
    Drag(14, 18, 14, 68);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 4u);
    EXPECT_TRUE(Linked(a, d)) << "the source keeps its dimension";
    Graphic* lineCopy = nullptr;
    Graphic* dimensionCopy = nullptr;
    // The copies are told apart by their number of points: two for the line, three for the
    // dimension with its free point.
    for (Graphic* g : live) {
        if (g == a || g == d)
            continue;
        (GraphicVertexCount(g, 0, 0xFFFF) == 2 ? lineCopy : dimensionCopy) = g;
    }
    ASSERT_NE(lineCopy, nullptr);
    ASSERT_NE(dimensionCopy, nullptr);
    ExpectVertices(dimensionCopy, {{10, 60}, {30, 70}, {20, 80}});
    // The copied dimension belongs to the copied line, so the pair can be edited apart from the
    // source.
    EXPECT_TRUE(Linked(lineCopy, dimensionCopy));
    EXPECT_EQ(UndoCaption(), "Copy");
}

} // namespace
} // namespace kdwtest
