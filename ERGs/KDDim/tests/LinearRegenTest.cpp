// The linear dimension regen against the worked examples: arrowheads and text inside or outside,
// the text forced inside, the text above the line, suppressed lines, a dragged text, tolerances
// and the length factor.
#include "DimTestSupport.h"

#include "DimHelpers.h"

#include "kddb/Kddb.h"

#include <cstring>

namespace kddim::test {
namespace {

// Regenerates linear dimensions with known origins and checks the generated children by their
// fixed position in the list. Most tests change a few settings of the record, call Regen, fetch
// the children again and compare coordinates worked out by hand from the record defaults. Fetching
// anew matters when the number of children can change, as it does with tolerances. Parts that are
// suppressed stay in the list without drawing anything, so the positions of the others hold.
class LinearRegenTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        // The expected coordinates rest on these defaults: an offset of 0.0625, an extension,
        // arrowhead and text height of 0.18 each, and a text gap of 0.09.
        UseRecordDefaults();
    }
    // The horizontal dimension of the examples: origins (0, 0) and (x2, 0), the line through (3, 5).
    Graphic* Horizontal(double x2, bool withTextPoints = false) {
        Graphic* dimension = withTextPoints ? NewDimension("KDW25DimLin", {{-1, 0}, {0, 0}, {x2, 0}, {3, 5}, {0, 0}, {0, 0}})
                                            : NewDimension("KDW25DimLin", {{-1, 0}, {0, 0}, {x2, 0}, {3, 5}});
        return dimension;
    }
    // Positions in the list that Generated returns. The last two exist with tolerances alone, and
    // equal tolerances use just kUpper. A and B are not tied to an origin: in a horizontal
    // dimension A points left and B right, so A is at the first origin when the arrowheads are
    // inside and at the second when they are outside.
    enum { kExt1, kExt2, kHalf1, kHalf2, kArrowA, kArrowB, kText, kUpper, kLower };
};

TEST_F(LinearRegenTest, HorizontalDimensionWithEverythingInside) {
    Graphic* dimension = Horizontal(10);
    Regen(dimension);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    // The regen moves the line's vertex from (3, 5) to the line's end over the second origin.
    EXPECT_POINT(At(GraphicVertexAt(dimension, 3)), 10, 5, 1e-12);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 7u);
    std::vector<Point> ext1 = PointsOf(children[kExt1]);
    std::vector<Point> ext2 = PointsOf(children[kExt2]);
    ASSERT_EQ(ext1.size(), 2u);
    EXPECT_POINT(ext1[0], 0, 0.0625, 1e-12);
    EXPECT_POINT(ext1[1], 0, 5.18, 1e-12);
    EXPECT_POINT(ext2[0], 10, 0.0625, 1e-12);
    EXPECT_POINT(ext2[1], 10, 5.18, 1e-12);
    Graphic* text = children[kText];
    EXPECT_EQ(TextOf(text), "10");
    EXPECT_POINT(TextCentre(text), 5, 5, 1e-9);
    EXPECT_EQ(Int(dimension, kArrowInside), 1u);

    // The halves run from the arrowheads' backs to the text box (widened by the gap).
    const double halfWidth = TextGetW(text, nullptr) / 2.0 + 0.09;
    std::vector<Segment> half1 = Drawn(children[kHalf1]);
    std::vector<Segment> half2 = Drawn(children[kHalf2]);
    ASSERT_EQ(half1.size(), 1u);
    EXPECT_POINT(half1[0].from, 0.18, 5, 1e-12);
    EXPECT_POINT(half1[0].to, 5 - halfWidth, 5, 1e-9);
    ASSERT_EQ(half2.size(), 1u);
    EXPECT_POINT(half2[0].from, 9.82, 5, 1e-12);
    EXPECT_POINT(half2[0].to, 5 + halfWidth, 5, 1e-9);

    // Filled arrowheads at both ends, pointing outwards.
    std::vector<Point> arrowB = PointsOf(children[kArrowB]);
    ASSERT_EQ(arrowB.size(), 5u);
    EXPECT_POINT(arrowB[0], 9.82, 5, 1e-12);
    EXPECT_POINT(arrowB[1], 10, 5, 1e-12);
    EXPECT_POINT(arrowB[2], 9.82, 5.0234, 1e-12);
    std::vector<Point> arrowA = PointsOf(children[kArrowA]);
    EXPECT_POINT(arrowA[1], 0, 5, 1e-12);
    EXPECT_EQ(GraphicGetBrushStyle(children[kArrowA]), 1);
}

TEST_F(LinearRegenTest, NarrowDimensionPutsArrowheadsAndTextOutside) {
    // Two arrowheads of 0.18 need 0.36 and the origins are 0.3 apart, so nothing fits between
    // them.
    Graphic* dimension = Horizontal(0.3);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(Int(dimension, kArrowInside), 0u);
    // The arrowheads point inwards from outside the extension lines.
    std::vector<Point> arrowA = PointsOf(children[kArrowA]);
    std::vector<Point> arrowB = PointsOf(children[kArrowB]);
    EXPECT_POINT(arrowA[0], 0.48, 5, 1e-12);
    EXPECT_POINT(arrowA[1], 0.3, 5, 1e-12);
    EXPECT_POINT(arrowB[0], -0.18, 5, 1e-12);
    EXPECT_POINT(arrowB[1], 0, 5, 1e-12);
    // The line runs between the extension lines and on beyond the second one as a leader.
    std::vector<Point> half1 = PointsOf(children[kHalf1]);
    EXPECT_POINT(half1[0], -0.36, 5, 1e-12);
    EXPECT_POINT(half1[3], 0.3, 5, 1e-12);
    // The third vertex is reached with the pen up. It splits this half into two strokes: the leg
    // left of the first extension line, and the stretch between the two lines.
    EXPECT_EQ(PenDown(children[kHalf1]), (std::vector<bool>{true, true, false, true}));
    std::vector<Point> half2 = PointsOf(children[kHalf2]);
    // The leader goes out in steps of one arrowhead length from 0.3: 0.48, 0.66 and 0.84.
    EXPECT_POINT(half2[0], 0.84, 5, 1e-12);
    EXPECT_POINT(half2[1], 0.66, 5, 1e-12);
    EXPECT_POINT(half2[2], 0.48, 5, 1e-12);
    // The text stands beyond the leader's end.
    Graphic* text = children[kText];
    const double width = TextGetW(text, nullptr);
    EXPECT_POINT(TextCentre(text), 0.84 + width / 2 + 0.09, 5, 1e-9);
}

TEST_F(LinearRegenTest, ForcedInsideTextKeepsArrowheadsOutside) {
    Graphic* dimension = Horizontal(0.3);
    SetInt(dimension, kDimTix, 1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_EQ(Int(dimension, kArrowInside), 0u);
    // The text stands in the middle of 0 to 0.3 although it does not fit, and the arrowheads keep
    // their outside places.
    EXPECT_POINT(TextCentre(children[kText]), 0.15, 5, 1e-9);
    EXPECT_POINT(PointsOf(children[kArrowA])[1], 0.3, 5, 1e-12);
    EXPECT_POINT(PointsOf(children[kArrowA])[0], 0.48, 5, 1e-12);
    EXPECT_FALSE(Drawn(children[kHalf1]).empty());

    // Without the forced line and with the outside parts suppressed, legs and arrowheads go.
    SetInt(dimension, kDimSoxd, 1);
    SetInt(dimension, kDimTofl, 0);
    Regen(dimension);
    EXPECT_TRUE(Drawn(children[kHalf1]).empty());
    EXPECT_TRUE(Drawn(children[kHalf2]).empty());
    // A dropped arrowhead stays in the list as a graphic with one vertex, so kText and the
    // positions after it do not shift.
    EXPECT_EQ(PointsOf(children[kArrowA]).size(), 1u);
    EXPECT_EQ(PointsOf(children[kArrowB]).size(), 1u);
}

TEST_F(LinearRegenTest, TextAboveTheLineLeavesTheLineWhole) {
    Graphic* dimension = Horizontal(10);
    SetInt(dimension, kDimTad, 1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    Graphic* text = children[kText];
    const double height = TextGetH(text, nullptr);
    EXPECT_NEAR(height, 0.18, 1e-12);
    // The centre rises by half the text height and the gap, 0.09 + 0.09, to 5.18.
    EXPECT_POINT(TextCentre(text), 5, 5 + height / 2 + 0.09, 1e-9);
    std::vector<Segment> half1 = Drawn(children[kHalf1]);
    std::vector<Segment> half2 = Drawn(children[kHalf2]);
    ASSERT_EQ(half1.size(), 1u);
    ASSERT_EQ(half2.size(), 1u);
    // With no text in the way both halves run on to the middle of the line and meet there.
    EXPECT_POINT(half1[0].to, 5, 5, 1e-12);
    EXPECT_POINT(half2[0].to, 5, 5, 1e-12);
}

TEST_F(LinearRegenTest, SuppressedLinesAndHalves) {
    Graphic* dimension = Horizontal(10);
    SetInt(dimension, kDimSe1, 1);
    SetInt(dimension, kDimSd2, 1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_TRUE(Drawn(children[kExt1]).empty());
    EXPECT_EQ(Drawn(children[kExt2]).size(), 1u);
    EXPECT_EQ(Drawn(children[kHalf1]).size(), 1u);
    EXPECT_TRUE(Drawn(children[kHalf2]).empty());
    // The arrowhead goes with its half: suppressing the second half removes B, while suppressing
    // the first extension line leaves A whole.
    EXPECT_EQ(PointsOf(children[kArrowB]).size(), 1u) << "the arrowhead at the second extension line";
    EXPECT_EQ(PointsOf(children[kArrowA]).size(), 5u);
}

TEST_F(LinearRegenTest, DraggedTextStaysWhereTheUserPutIt) {
    Graphic* dimension = Horizontal(10, true);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 4)), 5, 5, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 5)), 5, 5, 1e-12);
    // Vertex 4 is where the text stands and vertex 5 keeps the computed place. While they differ,
    // the regen takes the text to vertex 4 and leaves vertex 5 at (5, 5).
    VertexSet(GraphicVertexAt(dimension, 4), 4, 8, 0);
    Regen(dimension);
    EXPECT_POINT(TextCentre(children[kText]), 4, 8, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 5)), 5, 5, 1e-12);
    // A second regen without a change must not pull the dragged text back to the computed place.
    Regen(dimension);
    EXPECT_POINT(TextCentre(children[kText]), 4, 8, 1e-9);
    VertexSet(GraphicVertexAt(dimension, 4), 5, 5, 0);
    Regen(dimension);
    EXPECT_POINT(TextCentre(children[kText]), 5, 5, 1e-9);
}

TEST_F(LinearRegenTest, TolerancesStandBesideTheValue) {
    Graphic* dimension = Horizontal(10);
    SetInt(dimension, kDimTol, 1);
    Set(dimension, kDimTp, 0.02);
    Set(dimension, kDimTm, 0.01);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 9u);
    Graphic* upper = children[kUpper];
    Graphic* lower = children[kLower];
    EXPECT_EQ(TextOf(upper), "+0.02");
    EXPECT_EQ(TextOf(lower), "-0.01");
    EXPECT_NEAR(TextGetH(upper, nullptr), 0.18, 1e-12);
    // Vertices 3 and 4 of a text are the ends of its right edge. The lower left corner of the
    // upper tolerance and the upper left corner of the lower one meet at the middle of that edge.
    const Point right = Midpoint(At(GraphicVertexAt(children[kText], 3)), At(GraphicVertexAt(children[kText], 4)));
    EXPECT_POINT(At(GraphicVertexAt(upper, 2)), right.x, right.y, 1e-9); // above the middle of the right edge
    EXPECT_POINT(At(GraphicVertexAt(lower, 1)), right.x, right.y, 1e-9); // hanging below it

    // Equal tolerances make one text with the plus-minus sign; the regen replaces the old ones.
    Set(dimension, kDimTm, 0.02);
    Regen(dimension);
    children = Generated(dimension);
    ASSERT_EQ(children.size(), 8u);
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 0 of 0.02 would become part of the character code.
    EXPECT_EQ(TextOf(children[kUpper]), "\xB1" "0.02");
    SetInt(dimension, kDimTol, 0);
    Regen(dimension);
    EXPECT_EQ(Generated(dimension).size(), 7u);
}

TEST_F(LinearRegenTest, LengthFactorAndRoundingMakeTheShownValue) {
    Graphic* dimension = Horizontal(10);
    Set(dimension, kDimLfac, 2.0);
    Regen(dimension);
    EXPECT_EQ(TextOf(Generated(dimension)[kText]), "20");
    // The fit test compares the arrowheads with the shown value: 0.36 does not fit into 0.2.
    Graphic* narrow = Horizontal(1);
    Set(narrow, kDimLfac, 0.2);
    Set(narrow, kDimAsz, 0.1);
    Regen(narrow);
    EXPECT_EQ(Int(narrow, kArrowInside), 0u);
    Graphic* rounded = Horizontal(10.4);
    // 10.4 is 41.6 steps of 0.25, which rounds to 42 and shows as 10.5.
    Set(rounded, kDimRnd, 0.25);
    Regen(rounded);
    EXPECT_EQ(TextOf(Generated(rounded)[kText]), "10.5");
}

TEST_F(LinearRegenTest, OwnTextReplacesTheValue) {
    Graphic* dimension = Horizontal(10);
    const char own[] = "TYP";
    void* block = KDDBNew(sizeof own);
    std::memcpy(block, own, sizeof own);
    GraphicGetFields(dimension)->data = block;
    GraphicGetFields(dimension)->dataSize = sizeof own;
    // Rounding and the unit name are switched on to show that neither touches a text of the
    // dimension's own.
    Set(dimension, kDimRnd, 0.5);
    SetInt(dimension, kDimAun, 1);
    Regen(dimension);
    EXPECT_EQ(TextOf(Generated(dimension)[kText]), "TYP");

    // A long text on an aligned (turned) dimension shows whole.
    const std::string note(120, 'N');
    Graphic* vertical = NewDimension("KDW25DimLin", {{0, -1}, {0, 0}, {0, 10}, {5, 3}});
    void* text = KDDBNew(static_cast<uint32_t>(note.size() + 1));
    std::memcpy(text, note.c_str(), note.size() + 1);
    GraphicGetFields(vertical)->data = text;
    GraphicGetFields(vertical)->dataSize = static_cast<uint32_t>(note.size() + 1);
    // With both settings off the text turns with the line, here a quarter turn.
    SetInt(vertical, kDimTih, 0);
    SetInt(vertical, kDimToh, 0);
    Regen(vertical);
    Graphic* shown = Generated(vertical)[kText];
    EXPECT_EQ(TextOf(shown), note);
    EXPECT_NEAR(TextGetA(shown, nullptr), kPi / 2, 1e-12);
}

TEST_F(LinearRegenTest, AlignedDimensionTextReadsAlongTheLine) {
    Graphic* dimension = NewDimension("KDW25DimLin", {{-3, -4}, {0, 0}, {3, 4}, {-4, 3}});
    SetInt(dimension, kDimTih, 0);
    SetInt(dimension, kDimToh, 0);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    // The direction (3, 4) has length 5 and (-4, 3) is at right angles to it. The line's end is
    // the second origin moved by that offset, (-1, 7), and the text's centre is the midpoint (1.5,
    // 2) moved likewise, (-2.5, 5).
    EXPECT_POINT(At(GraphicVertexAt(dimension, 3)), 3 - 4, 4 + 3, 1e-12);
    EXPECT_EQ(TextOf(children[kText]), "5");
    EXPECT_NEAR(TextGetA(children[kText], nullptr), std::atan2(4.0, 3.0), 1e-9);
    EXPECT_POINT(TextCentre(children[kText]), -2.5, 5, 1e-9);
    EXPECT_EQ(Int(dimension, kArrowInside), 1u);
}

TEST_F(LinearRegenTest, RegenReusesItsChildrenInPlace) {
    Graphic* dimension = Horizontal(10);
    Regen(dimension);
    std::vector<Graphic*> first = Generated(dimension);
    std::vector<std::vector<Point>> points;
    for (Graphic* g : first) {
        points.push_back(PointsOf(g));
    }
    Regen(dimension);
    std::vector<Graphic*> second = Generated(dimension);
    // Compares pointers: the second regen must update the same graphics, not make new ones. The
    // last check relies on this when it reads the text through the old list.
    ASSERT_EQ(first, second);
    for (std::size_t i = 0; i < second.size(); ++i) {
        std::vector<Point> again = PointsOf(second[i]);
        ASSERT_EQ(again.size(), points[i].size()) << i;
        for (std::size_t k = 0; k < again.size(); ++k) {
            EXPECT_POINT(again[k], points[i][k].x, points[i][k].y, 1e-12);
        }
    }
    // Moving an origin changes the value.
    VertexSet(GraphicVertexAt(dimension, 2), 12, 0, 0);
    Regen(dimension);
    EXPECT_EQ(TextOf(second[kText]), "12");
}

TEST_F(LinearRegenTest, TooFewVerticesBuildNothing) {
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {2, 0}});
    // Marks the dimension first, so the cleared flag at the end shows that the regen counts as
    // done even when three vertices are too few to build from.
    GraphicSetDirty(dimension, 1);
    Regen(dimension);
    EXPECT_TRUE(Generated(dimension).empty());
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
}

} // namespace
} // namespace kddim::test
