// Arrowheads of every style, and the clipping of lines and arrowheads at the text box.
#include "DimTestSupport.h"

#include "DimHelpers.h"
#include "DimTextBlock.h"

namespace kddim::test {
namespace {

// Builds arrowheads and text boxes from small round numbers and compares their points, pens and
// fill with values worked out by hand. The first fixture rebuilds one group graphic again and
// again, so its tests also show that a new style replaces the state of the one before. The second
// works on a linear dimension with a main text and a text block; the texts must be attached and
// the block placed before its box can cut lines, arrowheads or arcs.
class ArrowheadTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        arrow_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    }
    void TearDown() override {
        // The group is made by the fixture without a dimension to hold it, so it is disposed of
        // here, before the base class tears down.
        GraphicDispose(&arrow_);
        DimFixture::TearDown();
    }
    std::vector<bool> Links() {
        std::vector<bool> links;
        // The vertices form a ring, so the walk ends when the next one is the first again; a
        // graphic without vertices gives an empty list.
        for (Vertex* v = GraphicVertexAt(arrow_, 0); v; v = v->next == GraphicVertexAt(arrow_, 0) ? nullptr : v->next) {
            links.push_back(v->flags & VF_LINK);
        }
        return links;
    }
    Graphic* arrow_ = nullptr;
};

TEST_F(ArrowheadTest, FilledThirtyDegreesOfTheExample) {
    // The tail is at the origin and the tip at (10,0). The returned join is where the line has to
    // end: 10 - 0.18 = 9.82. The wings lie a sixth of the size to each side, 0.18 / 6 = 0.03.
    const Point join = DimBuildArrowhead(arrow_, {0, 0}, {10, 0}, 0.18, kArrowFilled30, 0.0, 0);
    EXPECT_POINT(join, 9.82, 0, 1e-12);
    std::vector<Point> p = PointsOf(arrow_);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_POINT(p[0], 9.82, 0, 1e-12);
    EXPECT_POINT(p[1], 10, 0, 1e-12);
    EXPECT_POINT(p[2], 9.82, 0.03, 1e-12);
    EXPECT_POINT(p[3], 9.82, -0.03, 1e-12);
    EXPECT_POINT(p[4], 10, 0, 1e-12);
    // The outline starts at the tip with the pen up and is closed by three strokes: to one wing,
    // to the other and back.
    EXPECT_EQ(PenDown(arrow_), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(GraphicGetBrushStyle(arrow_), 1);
    EXPECT_EQ(GraphicGetBrushColor(arrow_), 0xFFFFFFFBu) << "filled in the pen's colour";
    EXPECT_EQ(GraphicGetFields(arrow_)->closed, 1);
}

TEST_F(ArrowheadTest, ShapesOfTheStyles) {
    struct Case {
        uint32_t style;
        std::size_t count;
        std::vector<bool> pens;
        double halfWidth; // of the back, at vertex 2 (styles 1 to 6) or 3 (7 to 9)
        bool filled;
    } cases[] = {
        {kArrowFilled15, 5, {false, false, true, true, true}, 0.13, true},
        {kArrowOpen15, 5, {false, true, true, false, true}, 0.13, false},
        {kArrowClosed15, 5, {false, true, true, true, true}, 0.13, false},
        {kArrowOpen30, 5, {false, true, true, false, true}, 1 / 6.0, false},
        {kArrowClosed30, 5, {false, true, true, true, true}, 1 / 6.0, false},
        {kArrowFilled45, 6, {false, true, false, true, true, true}, 0.5, true},
        {kArrowOpen45, 6, {false, true, true, true, false, true}, 0.5, false},
        {kArrowClosed45, 6, {false, true, true, true, true, true}, 0.5, false},
    };
    // The same graphic goes through all cases, so an open style after a filled one must also reset
    // brush and closed flag, and the step to the 45 degree styles must add a vertex.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Pointing up with size 1 puts the back at y = 9, and the wing's distance from the axis
        // can be read directly from x.
        const Point join = DimBuildArrowhead(arrow_, {0, 0}, {0, 10}, 1.0, c.style, 0.0, 0);
        EXPECT_POINT(join, 0, 9, 1e-12);
        std::vector<Point> p = PointsOf(arrow_);
        ASSERT_EQ(p.size(), c.count) << c.style;
        EXPECT_EQ(PenDown(arrow_), c.pens) << c.style;
        const Point wing = p[c.count == 5 ? 2 : 3];
        EXPECT_NEAR(wing.x, -c.halfWidth, 1e-12) << c.style; // the left of an upward arrowhead
        EXPECT_EQ(GraphicGetBrushStyle(arrow_), c.filled ? 1 : 0) << c.style;
        EXPECT_EQ(GraphicGetFields(arrow_)->closed, c.filled ? 1 : 0) << c.style;
        EXPECT_FALSE(Links().front()) << c.style;
    }
}

TEST_F(ArrowheadTest, TickRunsThroughTheTipAndTheLineOnPastIt) {
    // With a tick the join lies past the tip, by the extension of 0.1, not before it.
    const Point join = DimBuildArrowhead(arrow_, {0, 0}, {10, 0}, 0.18, kArrowTick, 0.1, 0);
    EXPECT_POINT(join, 10.1, 0, 1e-12);
    std::vector<Point> p = PointsOf(arrow_);
    ASSERT_EQ(p.size(), 4u);
    // The tick reaches its size to both sides of the tip at 45 degrees, so each coordinate differs
    // by 0.18 / sqrt(2), about 0.127.
    const double r = 0.18 / std::sqrt(2.0);
    EXPECT_POINT(p[0], 10 + r, r, 1e-12);
    EXPECT_POINT(p[1], 10, 0, 1e-12);
    EXPECT_POINT(p[2], 10 - r, -r, 1e-12);
    EXPECT_POINT(p[3], 10.1, 0, 1e-12);
    EXPECT_EQ(PenDown(arrow_), (std::vector<bool>{false, true, true, false}));
}

TEST_F(ArrowheadTest, NoneTooLongAndUnknownStyles) {
    // No arrowhead still leaves one vertex, and the line may run right up to the tip.
    EXPECT_POINT(DimBuildArrowhead(arrow_, {0, 0}, {10, 0}, 0.18, kArrowNone, 0, 0), 10, 0, 0);
    EXPECT_EQ(PointsOf(arrow_).size(), 1u);
    // With the size check an arrowhead longer than two thirds of the line shrinks to its tip.
    EXPECT_POINT(DimBuildArrowhead(arrow_, {0, 0}, {1.4, 0}, 1.0, kArrowClosed30, 0, 1), 1.4, 0, 0);
    EXPECT_EQ(PointsOf(arrow_).size(), 1u);
    // Two thirds of 1.6 is about 1.07, so size 1 still fits and the join is 1.6 - 1 = 0.6; for 1.4
    // the limit is about 0.93.
    EXPECT_POINT(DimBuildArrowhead(arrow_, {0, 0}, {1.6, 0}, 1.0, kArrowClosed30, 0, 1), 0.6, 0, 1e-12);
    // A tail on the tip gives no direction.
    DimBuildArrowhead(arrow_, {2, 2}, {2, 2}, 1.0, kArrowClosed30, 0, 0);
    EXPECT_EQ(PointsOf(arrow_).size(), 1u);
    // An unknown style leaves the vertices as they are.
    DimBuildArrowhead(arrow_, {0, 0}, {10, 0}, 0.18, kArrowOpen30, 0, 0);
    std::vector<Point> before = PointsOf(arrow_);
    // The tip comes back as the join although nothing is built, so the points of the open
    // arrowhead must be unchanged.
    EXPECT_POINT(DimBuildArrowhead(arrow_, {0, 0}, {5, 5}, 0.18, 11, 0, 0), 5, 5, 0);
    std::vector<Point> after = PointsOf(arrow_);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_POINT(after[i], before[i].x, before[i].y, 0);
    }
}

TEST_F(ArrowheadTest, SetAllVerticesTakesSurplusFromTheFront) {
    DimBuildArrowhead(arrow_, {0, 0}, {10, 0}, 1, kArrowClosed45, 0, 0);
    // Taken before the call because the test is about identity: of six vertices the last must
    // survive, as index 1.
    Vertex* last = GraphicVertexAt(arrow_, 5);
    EXPECT_EQ(DimSetAllVertices(arrow_, 2, {1, 2}), 2u);
    std::vector<Point> p = PointsOf(arrow_);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(GraphicVertexAt(arrow_, 1), last);
    for (int i = 0; i < 2; ++i) {
        EXPECT_POINT(p[i], 1, 2, 0);
        EXPECT_EQ(GraphicVertexAt(arrow_, i)->flags & 0xF1, 0x30);
    }
}

class TextBoxTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        dimension_ = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
        main_ = DimNewChild(dimension_, GK_TEXT);
    }
    // The main text of the given size placed with code 5 at the reference in a block of its own.
    void PlaceMain(double width, double height, const Point& reference) {
        const Vertex at = AsVertex({});
        TextSetVWHAEx(main_, &at, width, height, 0.0, "X");
        // Attaching comes first, since placing works on the attached texts.
        block_.Attach(dimension_, main_, nullptr, nullptr);
        block_.Place(&reference, 5);
    }
    // Makes a further text of fixed size under the same dimension; it joins a block only when a
    // test attaches it.
    Graphic* Text(double width, double height, const char* string = "X") {
        Graphic* text = DimNewChild(dimension_, GK_TEXT);
        const Vertex at = AsVertex({});
        TextSetVWHAEx(text, &at, width, height, 0.0, string);
        return text;
    }
    Graphic* dimension_ = nullptr;
    Graphic* main_ = nullptr;
    DimTextBlock block_;
};

TEST_F(TextBoxTest, BoxOfAPlacedTextWithItsMargin) {
    const Vertex at = AsVertex({});
    TextSetVWHAEx(main_, &at, 2.0, 0.18, 0.0, "12.5");
    DimTextBlock block;
    block.Attach(dimension_, main_, nullptr, nullptr);
    block.SetMargins(0.09, 0.0);
    const Point reference{10, 0};
    block.Place(&reference, 5);
    EXPECT_NEAR(block.Width(), 2.0, 1e-12);
    EXPECT_NEAR(block.Height(), 0.18, 1e-12);
    // Corners run from the top left down and round to the top right. Across, half the width and
    // the gap give 1 + 0.09; upward, half the height and a tenth of it give 0.09 + 0.018.
    EXPECT_POINT(block.BoxCorner(0), 8.91, 0.108, 1e-12);
    EXPECT_POINT(block.BoxCorner(1), 8.91, -0.108, 1e-12);
    EXPECT_POINT(block.BoxCorner(2), 11.09, -0.108, 1e-12);
    EXPECT_POINT(block.BoxCorner(3), 11.09, 0.108, 1e-12);
    // A turned block (its text re-set at its natural width) keeps its box in the text's own frame.
    block.SetAngle(kPi / 2);
    block.Place(&reference, 5);
    // Setting the angle has replaced the given width of 2.0, so the width is read again.
    const double width = TextGetW(main_, nullptr);
    EXPECT_POINT(TextCentre(main_), 10, 0, 1e-12);
    // The corner numbers turn with the text: its lower left corner now lies to the right of and
    // below the reference.
    EXPECT_POINT(block.BoxCorner(1), 10.108, -width / 2 - 0.09, 1e-12);
    EXPECT_POINT(block.BoxCorner(3), 9.892, width / 2 + 0.09, 1e-12);
}

TEST_F(TextBoxTest, ToleranceColumnBesideTheValue) {
    const Vertex at = AsVertex({});
    TextSetVWHAEx(main_, &at, 2.0, 0.18, 0.0, "10");
    Graphic* upper = Text(0.5, 0.12);
    Graphic* lower = Text(0.6, 0.12);
    DimTextBlock block;
    block.Attach(dimension_, main_, upper, lower);
    // The two tolerance texts stacked, 0.12 + 0.12, are higher than the value's 0.18, and the
    // wider one adds 0.6 to the width.
    EXPECT_NEAR(block.Height(), 0.24, 1e-12);
    EXPECT_NEAR(block.Width(), 2.6, 1e-12);
    const Point reference{10, 0};
    block.Place(&reference, 5);
    // Main text and column together are centred; the main text's middle stays on the reference line.
    EXPECT_POINT(TextCentre(main_), 10 - 0.3, 0, 1e-12);
    // The column takes 0.6, so the value moves left by half of that to 9.7 and its right edge is
    // at 10.7. The upper text stands on that point and the lower one hangs from it.
    const Point right{10 - 0.3 + 1.0, 0};
    EXPECT_POINT(At(GraphicVertexAt(upper, 2)), right.x, right.y, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(lower, 1)), right.x, right.y, 1e-12);
    // Only an upper text: centred on the middle of the main text's right edge.
    DimTextBlock single;
    single.Attach(dimension_, main_, upper, nullptr);
    single.Place(&reference, 5);
    // The total width is 2.5, so the value's right edge is at 10.75 and the middle of the 0.5 wide
    // text at 11.
    EXPECT_POINT(TextCentre(upper), 10 + 1.0 - 0.25 + 0.25, 0, 1e-12);
}

TEST_F(TextBoxTest, TolerancesTexts) {
    UseRecordDefaults();
    SetVariable("$LUNITS", 2);
    SetVariable("$LUPREC", 2);
    const Vertex at = AsVertex({});
    TextSetVWHAEx(main_, &at, 0.0, 0.18, 0.0, "10");
    // Set before the tolerances are made, so that the test can see them take the colour over.
    GraphicSetPenColor(main_, 0x0000FF);
    Graphic* upper = DimNewChild(dimension_, GK_TEXT);
    Graphic* lower = DimNewChild(dimension_, GK_TEXT);
    DimTextBlock block;
    block.Attach(dimension_, main_, upper, lower);
    block.MakeTolerances(0.05, 0.02, 1, 0.5, 0.18);
    EXPECT_EQ(TextOf(upper), "+0.05");
    EXPECT_EQ(TextOf(lower), "-0.02");
    // The factor applies to the height passed in: 0.18 * 0.5 = 0.09.
    EXPECT_NEAR(TextGetH(upper, nullptr), 0.09, 1e-12);
    EXPECT_EQ(GraphicGetPenColor(lower), 0x0000FFu);
    // Equal tolerances merge into one text with a plus-minus sign, held by the upper one.
    block.MakeTolerances(0.05, 0.05, 1, 1.0, 0.18);
    EXPECT_EQ(TextOf(upper), "\xB1" "0.05");
    block.MakeTolerances(0.07, 0.05, 0, 1.0, 0.18);
    EXPECT_EQ(TextOf(upper), "\xB1" "0.05") << "nothing without the show flag";
}

TEST_F(TextBoxTest, SplittingLeavesAMoveInsideTheBox) {
    PlaceMain(2.0, 1.0, {5, 0});
    DimTextBlock& block = block_;
    Graphic* line = DimNewLine(dimension_, 2);
    VertexSet(GraphicVertexAt(line, 1), 10, 0, 0);
    double t0 = 0, t1 = 0;
    // Text of width 2 around x = 5 covers 4 to 6, which is 0.4 to 0.6 of the line's length.
    EXPECT_EQ(block.ClipSegment({0, 0}, {10, 0}, t0, t1), 1);
    EXPECT_NEAR(t0, 0.4, 1e-12);
    EXPECT_NEAR(t1, 0.6, 1e-12);
    EXPECT_EQ(block.ClipSegment({0, 2}, {10, 2}, t0, t1), 0);
    block.SplitAtBox(line);
    std::vector<Point> p = PointsOf(line);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_POINT(p[1], 4, 0, 1e-12);
    EXPECT_POINT(p[2], 6, 0, 1e-12);
    EXPECT_EQ(PenDown(line), (std::vector<bool>{false, true, false, true}));
    // A line that ends inside the box loses its last piece.
    Graphic* into = DimNewLine(dimension_, 2);
    VertexSet(GraphicVertexAt(into, 1), 5, 0, 0);
    block.SplitAtBox(into);
    // One vertex is added where the line enters the box, and the pen is up for the rest.
    EXPECT_EQ(PenDown(into), (std::vector<bool>{false, true, false}));
    EXPECT_POINT(PointsOf(into)[1], 4, 0, 1e-12);
}

TEST_F(TextBoxTest, FilledArrowheadUnderTheTextVanishesOpenOneIsCut) {
    PlaceMain(2.0, 1.0, {5, 0});
    DimTextBlock& block = block_;
    Graphic* filled = DimNewChild(dimension_, GK_GROUP);
    // The arrowhead reaches from 3.5 to 4.5 and so overlaps the box that starts at 4. A filled
    // shape is hidden as a whole: all pens up and the brush off.
    DimBuildArrowhead(filled, {0, 0}, {4.5, 0}, 1.0, kArrowFilled30, 0, 0);
    block.HideIfOverlapping(filled);
    for (bool pen : PenDown(filled)) {
        EXPECT_FALSE(pen);
    }
    EXPECT_EQ(GraphicGetBrushStyle(filled), 0);
    Graphic* open = DimNewChild(dimension_, GK_GROUP);
    DimBuildArrowhead(open, {0, 0}, {4.5, 0}, 1.0, kArrowOpen30, 0, 0);
    block.SplitAtBox(open);
    EXPECT_FALSE(Drawn(open).empty());
    // Height 1 gives the box 0.5 + 0.1 above and below, hence the limits of 0.6.
    EXPECT_FALSE(CrossesBox(open, 4, 6, -0.6, 0.6));
    // An arrowhead away from the text stays whole.
    Graphic* away = DimNewChild(dimension_, GK_GROUP);
    DimBuildArrowhead(away, {0, 0}, {2, 0}, 1.0, kArrowFilled30, 0, 0);
    block.HideIfOverlapping(away);
    EXPECT_EQ(GraphicGetBrushStyle(away), 1);
}

TEST_F(TextBoxTest, ArcCrossingsOfTheBox) {
    PlaceMain(1.0, 0.5, {0, 2});
    DimTextBlock& block = block_;
    double low = 0, high = 0;
    // The box's sides at x = -0.5 and 0.5 cut the circle of radius 2, where cos = 0.25, at about
    // 75.5 and 104.5 degrees. Radius 5 passes well above the box and gives no crossing.
    EXPECT_EQ(block.ClipArc({0, 0}, 2.0, 0.0, kPi, low, high), 2);
    EXPECT_NEAR(low, std::acos(0.5 / 2.0), 1e-9);
    EXPECT_NEAR(high, kPi - std::acos(0.5 / 2.0), 1e-9);
    EXPECT_EQ(block.ClipArc({0, 0}, 5.0, 0.0, kPi, low, high), 0);
}

} // namespace
} // namespace kddim::test
