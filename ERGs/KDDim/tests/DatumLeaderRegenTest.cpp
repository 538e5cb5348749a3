// The datum and leader regens against the worked examples: the stepped leader and the coordinate
// it shows, the text beside or above the leader end, and the leader's text along its last leg.
#include "DimTestSupport.h"

#include "DimHelpers.h"

#include "kddb/Kddb.h"

#include <cstring>

namespace kddim::test {
namespace {

// Regenerates datum and leader dimensions from a few vertices and compares the generated children
// with coordinates worked out by hand. Both fixtures first put known defaults into the drawing's
// variables, so that an arrowhead of 0.18, a text height of 0.18 and a gap of 0.09 explain the
// expected numbers. A test builds a dimension, changes properties if needed, calls Regen, then
// picks children by their position in the generated list. In the generated texts, vertices 1 to 4
// are the corners top left, bottom left, bottom right and top right, seen along the text's own
// direction.
class DatumRegenTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        UseRecordDefaults();
    }
    // Positions in the list from Generated, so they depend on the order in which the regen adds
    // its children.
    enum { kLeader, kArrow, kText };
};

TEST_F(DatumRegenTest, HorizontalLeaderShowsTheXDistance) {
    // The vertices are the origin, the measured point and the leader end. The leader runs 3 across
    // and 0.5 up, so it counts as horizontal and shows the X distance 3 - 0 = 3. Its step lies
    // halfway, at x = (3 + 6) / 2 = 4.5.
    Graphic* dimension = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}, {6, 2.5}});
    Regen(dimension);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 3u);
    std::vector<Point> leader = PointsOf(children[kLeader]);
    ASSERT_EQ(leader.size(), 4u);
    EXPECT_POINT(leader[0], 3.18, 2, 1e-12); // where the arrowhead ends
    EXPECT_POINT(leader[1], 4.5, 2, 1e-12);
    EXPECT_POINT(leader[2], 4.5, 2.5, 1e-12);
    EXPECT_POINT(leader[3], 6, 2.5, 1e-12);
    EXPECT_POINT(PointsOf(children[kArrow])[1], 3, 2, 1e-12);
    Graphic* text = children[kText];
    EXPECT_EQ(TextOf(text), "3");
    // The text starts one gap after the leader end, 6 + 0.09, and is centred on it, so its bottom
    // edge is half the height of 0.18 lower.
    EXPECT_POINT(At(GraphicVertexAt(text, 2)), 6.09, 2.5 - 0.09, 1e-9);
    EXPECT_NEAR(TextGetA(text, nullptr), 0.0, 1e-12);
}

TEST_F(DatumRegenTest, VerticalLeaderShowsTheYDistanceTurned) {
    // The leader runs 0.2 across and 4 up, so it counts as vertical: the Y distance 2 - 0 is shown
    // and the step lies at y = (2 + 6) / 2 = 4.
    Graphic* dimension = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}, {3.2, 6}});
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    std::vector<Point> leader = PointsOf(children[kLeader]);
    EXPECT_POINT(leader[1], 3, 4, 1e-12);
    EXPECT_POINT(leader[2], 3.2, 4, 1e-12);
    Graphic* text = children[kText];
    EXPECT_EQ(TextOf(text), "2");
    EXPECT_NEAR(TextGetA(text, nullptr), kPi / 2, 1e-12);
    // The text starts above the leader end, centred across it.
    EXPECT_POINT(At(GraphicVertexAt(text, 2)), 3.2 + 0.09, 6.09, 1e-9);
}

TEST_F(DatumRegenTest, EqualDistancesCountAsHorizontalAndNegativeValuesShow) {
    // The leader runs 1 across and 1 up, and the tie goes to horizontal. The value keeps its sign:
    // 3 - 5 = -2.
    Graphic* dimension = NewDimension("KDW25DimDat", {{5, 0}, {3, 2}, {4, 3}});
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_EQ(TextOf(children[kText]), "-2");
    EXPECT_POINT(PointsOf(children[kLeader])[1], 3.5, 2, 1e-12);
}

TEST_F(DatumRegenTest, TextAboveALeaderRunningLeft) {
    Graphic* dimension = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}, {0, 2.5}});
    SetInt(dimension, kDimTad, 1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    Graphic* text = children[kText];
    // The text's width depends on the font, so it is read back from the generated text instead of
    // being fixed here.
    const double width = TextGetW(text, nullptr);
    // The text's bottom-right corner sits G above the leader end.
    EXPECT_POINT(At(GraphicVertexAt(text, 3)), 0, 2.59, 1e-9);
    // The last leg runs on under the text to the box's bottom-left corner (margin included).
    EXPECT_POINT(PointsOf(children[kLeader])[3], -width - 0.09, 2.5, 1e-9);
}

TEST_F(DatumRegenTest, TolerancesAreRebuiltEachTime) {
    Graphic* dimension = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}, {6, 2.5}});
    SetInt(dimension, kDimTol, 1);
    Set(dimension, kDimTp, 0.1);
    Set(dimension, kDimTm, 0.2);
    Regen(dimension);
    // Two tolerance texts join the leader, arrow and value. Switching them off must bring the
    // count back to 3, with none left from the regen before.
    EXPECT_EQ(Generated(dimension).size(), 5u);
    SetInt(dimension, kDimTol, 0);
    Regen(dimension);
    EXPECT_EQ(Generated(dimension).size(), 3u);
    // Without a third vertex there is no leader end, and nothing is generated.
    Graphic* two = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}});
    Regen(two);
    EXPECT_TRUE(Generated(two).empty());
}

class LeaderRegenTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        UseRecordDefaults();
    }
    // The first two vertices are reserved, so the leader's own points start at index 2. Vertex 0
    // holds the text's place, which a regen writes back.
    Graphic* Leader(std::initializer_list<Point> points, const char* own = "Note") {
        Graphic* dimension = NewDimension("KDW25DimLead", {{0, 0}, {0, 0}});
        for (const Point& p : points) {
            const Vertex v = AsVertex(p);
            GraphicVertexAdd(dimension, &v);
        }
        if (own) {
            const std::size_t size = std::strlen(own) + 1;
            // The text travels as the graphic's data block, and its size counts the terminator:
            // "Note" takes 5 bytes. The block is handed to the graphic and not freed here.
            void* block = KDDBNew(static_cast<uint32_t>(size));
            std::memcpy(block, own, size);
            GraphicGetFields(dimension)->data = block;
            GraphicGetFields(dimension)->dataSize = static_cast<uint32_t>(size);
        }
        return dimension;
    }
    // Both settings start as 1, which keeps the text horizontal. With both at 0 the text turns
    // with the last leg.
    void Aligned(Graphic* dimension) {
        SetInt(dimension, kDimTih, 0);
        SetInt(dimension, kDimToh, 0);
    }
    enum { kLine, kArrow, kText };
};

TEST_F(LeaderRegenTest, AlignedTextFollowsTheLastLeg) {
    Graphic* dimension = Leader({{0, 0}, {2, 1}});
    Aligned(dimension);
    Regen(dimension);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 3u);
    Graphic* text = children[kText];
    EXPECT_EQ(TextOf(text), "Note");
    const double angle = std::atan2(1.0, 2.0);
    EXPECT_NEAR(TextGetA(text, nullptr), angle, 1e-12);
    // One gap beyond the leader end along the leg, about (2.080, 1.040). The middle of the text's
    // left edge must lie there.
    const Point start{2 + 0.09 * std::cos(angle), 1 + 0.09 * std::sin(angle)};
    EXPECT_POINT(Midpoint(At(GraphicVertexAt(text, 1)), At(GraphicVertexAt(text, 2))), start.x, start.y, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 0)), start.x, start.y, 1e-12);
    // The line starts where the arrowhead ends and runs to the leader's end.
    std::vector<Point> line = PointsOf(children[kLine]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_POINT(line[0], 0.18 * std::cos(angle), 0.18 * std::sin(angle), 1e-12);
    EXPECT_POINT(line[1], 2, 1, 1e-12);
    EXPECT_POINT(PointsOf(children[kArrow])[1], 0, 0, 1e-12);
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(children[kLine], &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(children[kLine], &cursor, 0, 0xFFFF)) {
        EXPECT_TRUE(v->flags & 0x10) << "marked as generated";
    }
}

TEST_F(LeaderRegenTest, TextStaysReadableOnALeaderDrawnBackwards) {
    Graphic* dimension = Leader({{2, 1}, {0, 0}});
    Aligned(dimension);
    Regen(dimension);
    Graphic* text = Generated(dimension)[kText];
    const double angle = std::atan2(1.0, 2.0);
    // The leg points down and to the left, so text along it would be upside down. It is turned by
    // half a turn, and its right edge then faces the leader end.
    EXPECT_NEAR(TextGetA(text, nullptr), angle, 1e-12);
    // The text ends G before the end point, on the leg's extension.
    const Point end{-0.09 * std::cos(angle), -0.09 * std::sin(angle)};
    EXPECT_POINT(Midpoint(At(GraphicVertexAt(text, 3)), At(GraphicVertexAt(text, 4))), end.x, end.y, 1e-9);
}

TEST_F(LeaderRegenTest, HorizontalTextOnAVerticalLegLandsToTheLeft) {
    // The default horizontal text cannot follow a vertical leg, so a landing of one arrowhead
    // length is added to the left, ending at x = -0.18. One gap further, at -0.27, is the text's
    // right edge.
    Graphic* dimension = Leader({{0, 0}, {0, 2}});
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    std::vector<Point> line = PointsOf(children[kLine]);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_POINT(line[2], -0.18, 2, 1e-12);
    Graphic* text = children[kText];
    EXPECT_POINT(Midpoint(At(GraphicVertexAt(text, 3)), At(GraphicVertexAt(text, 4))), -0.27, 2, 1e-9);
    // Without an arrowhead size the landing has no length and the text extends to the right.
    Set(dimension, kDimAsz, 0.0);
    // The pointers taken after the first regen are used again, so this relies on a regen refilling
    // the same child graphics.
    Regen(dimension);
    EXPECT_POINT(Midpoint(At(GraphicVertexAt(text, 1)), At(GraphicVertexAt(text, 2))), 0.09, 2, 1e-9);
    EXPECT_EQ(PointsOf(children[kLine]).size(), 3u) << "the last regen's landing is cut off again";
}

TEST_F(LeaderRegenTest, TextAboveGetsALegUnderIt) {
    Graphic* dimension = Leader({{0, 0}, {2, 0}, {3, 0}});
    SetInt(dimension, kDimTad, 1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    Graphic* text = children[kText];
    const double width = TextGetW(text, nullptr);
    std::vector<Point> line = PointsOf(children[kLine]);
    // Three leader points, the landing end at 3 + 0.18 and the end of the leg under the text make
    // five. That leg stops below the text's right edge: 3.27 plus the width.
    ASSERT_EQ(line.size(), 5u);
    EXPECT_POINT(line[3], 3.18, 0, 1e-12);
    EXPECT_POINT(line[4], 3.18 + width + 0.09, 0, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(text, 2)), 3.27, 0.09, 1e-9);
}

TEST_F(LeaderRegenTest, EmptyTextAndAnArrowheadUnderTheText) {
    Graphic* dimension = Leader({{0, 0}, {2, 0}}, nullptr);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_EQ(TextOf(children[kText]), "");
    // The two segments are the leg from the arrowhead to x = 2 and the landing. An empty text gets
    // no leg of its own.
    EXPECT_EQ(Drawn(children[kLine]).size(), 2u);
    EXPECT_EQ(PointsOf(children[kArrow]).size(), 5u);

    // A text dragged over the arrowhead hides it.
    Graphic* covered = Leader({{0, 0}, {2, 0}}, "A long note over the arrowhead");
    // Moving vertex 0 places the text by hand. Starting at x = -0.1 with a height of 1, the long
    // note covers the arrowhead between 0 and 0.18.
    VertexSet(GraphicVertexAt(covered, 0), -0.1, 0, 0);
    Set(covered, kDimTxt, 1.0);
    Regen(covered);
    // The hidden arrowhead stays in the list of children, with its vertices set to pen up.
    for (bool pen : PenDown(Generated(covered)[kArrow])) {
        EXPECT_FALSE(pen);
    }
    // After the two reserved vertices only one leader point is left, which makes no leg, so
    // nothing is generated.
    Graphic* few = NewDimension("KDW25DimLead", {{0, 0}, {0, 0}, {1, 1}});
    Regen(few);
    EXPECT_TRUE(Generated(few).empty());
}

} // namespace
} // namespace kddim::test
