// The layout helpers of the dimension regens and the value text: rounding and fractions, extension
// lines, chord angles, vertex trimming, the text-box test, the recursive generated mark.
#include "DimTestSupport.h"

#include "DimHelpers.h"
#include "DimTextBlock.h"

#include "kddb/DrawingScale.h"
#include "kddb/Kddb.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"

#include <cstring>

namespace kddim::test {
namespace {

// Calls the layout helpers directly on loose graphics, mostly without a drawing or a full regen
// around them. Polyline builds such a graphic and puts it in owned_, and TearDown disposes of
// these before the base fixture goes. A test that makes a loose graphic by hand must add it to
// owned_ itself, whereas graphics added to a parent stay out of the list. Tests of units and
// precision set the drawing variables first, because the helpers read them at each call.
class HelpersTest : public DimFixture {
protected:
    Graphic* Polyline(std::initializer_list<Point> points) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (const Point& p : points) {
            const Vertex v = AsVertex(p);
            GraphicVertexAdd(g, &v);
        }
        owned_.push_back(g);
        return g;
    }
    void TearDown() override {
        // Iterates by reference because GraphicDispose takes the address of the pointer, here the
        // entry in the vector itself.
        for (Graphic*& g : owned_) {
            GraphicDispose(&g);
        }
        DimFixture::TearDown();
    }
    std::vector<Graphic*> owned_;
};

TEST_F(HelpersTest, RoundingGoesToTheNearestStepWithHalvesUpwards) {
    // System 2 takes the step as given; in a fractional system it would first snap to a fraction,
    // as the next test shows.
    SetVariable("$LUNITS", 2);
    // With a step of 0.25, 1.125 is 4.5 steps and goes up to 5, giving 1.25. The half at -0.125
    // also goes up, to 0 and not away from zero, while -0.2 is -0.8 steps and gives -0.25. A zero
    // step of either sign leaves the value as it is.
    struct Case {
        double value, step, expected;
    } cases[] = {
        {1.125, 0.25, 1.25}, {1.1, 0.25, 1.0}, {-0.125, 0.25, 0.0}, {-0.2, 0.25, -0.25},
        {3.14159, 0.0, 3.14159}, {3.14159, -0.0, 3.14159}, {7.0, 0.5, 7.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DimRoundValue(c.value, c.step, Variables()), c.expected) << c.value << " " << c.step;
    }
}

TEST_F(HelpersTest, StepsSnapToFractionsInFractionalSystems) {
    // The precision is the power of two in the denominator. At 3 the grid is eighths: 0.3 is 2.4
    // eighths, rounds to 2 and gives 0.25. At 20 the limit applies and 0.1 is 3276.8 parts of
    // 32768, rounded to 3277. At 0 whole units remain, so 0.6 becomes 1.
    struct Case {
        int units, precision, grid;
        double step, expected;
    } cases[] = {
        {4, 3, 0, 0.3, 0.25},
        {4, 3, 0, 0.97, 1.0},
        {5, 3, 0, 1.3, 1.25},
        {2, 3, 0, 0.3, 0.3},
        {5, 20, 0, 0.1, 3277.0 / 32768.0}, // the precision is limited to 15 bits
        {5, 0, 0, 0.6, 1.0},
        {5, 3, 1, 0.3, 0.3},               // with $GDSPACE 1 the system counts as decimal
    };
    for (const Case& c : cases) {
        SetVariable("$LUNITS", c.units);
        SetVariable("$LUPREC", c.precision);
        SetVariable("$GDSPACE", c.grid);
        EXPECT_DOUBLE_EQ(DimSnapStepToFraction(Variables(), c.step), c.expected)
            << c.units << " " << c.precision << " " << c.step;
    }
}

TEST_F(HelpersTest, ValueTextInFractionsRoundsToTheSnappedStep) {
    UseRecordDefaults();
    SetVariable("$LUNITS", LU_FRACTIONAL);
    SetVariable("$LUPREC", 2);
    Graphic* dimension = NewDimension("KDW25DimLin", {{-1, 0}, {0, 0}, {1.3, 0}, {0, 5}});
    // Precision 2 means quarters, so 0.3 is 1.2 quarters and snaps to 0.25. The length 1.3 is then
    // 5.2 steps, which rounds to 5 and shows as 1.25.
    Set(dimension, kDimRnd, 0.3); // a quarter in quarters
    Regen(dimension);
    char expected[64] = "";
    UnitsNumericToTextEx(Variables(), 20531, 20531, 1.25, expected, sizeof expected, nullptr, 0);
    // Makes sure the reference text really is a fraction, so the comparison after it cannot pass
    // on two decimal texts.
    EXPECT_NE(std::strstr(expected, "1/4"), nullptr) << expected;
    EXPECT_EQ(TextOf(Generated(dimension)[6]), expected);
    // With $DIMAUN the drawing's own text with its unit name.
    SetInt(dimension, kDimAun, 1);
    Regen(dimension);
    char withUnit[64] = "";
    DrawingStdNumericToTextEx(drawing_, 1.25, withUnit, sizeof withUnit, 0, 20531);
    EXPECT_EQ(TextOf(Generated(dimension)[6]), withUnit);
}

TEST_F(HelpersTest, ExtensionLinesRunFromTheOffsetToBeyondTheEnd) {
    Graphic* line = Polyline({{0, 0}, {0, 0}});
    // The start moves 0.0625 along the line and the end goes 0.18 past (0, 5), to 5.18. The helper
    // rewrites the two vertices already present.
    DimSetExtensionLine(line, {0, 0}, {0, 5}, 0.0625, 0.18);
    EXPECT_POINT(At(GraphicVertexAt(line, 0)), 0, 0.0625, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(line, 1)), 0, 5.18, 1e-12);
    // An offset longer than the line with a short extension leaves a line of no length at its start.
    DimSetExtensionLine(line, {0, 0}, {0, 1}, 2.0, 0.5);
    EXPECT_POINT(At(GraphicVertexAt(line, 0)), 0, 2, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(line, 1)), 0, 2, 1e-12);
    // Start and end on one point: both vertices land there.
    DimSetExtensionLine(line, {3, 4}, {3, 4}, 0.5, 0.5);
    EXPECT_POINT(At(GraphicVertexAt(line, 0)), 3, 4, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(line, 1)), 3, 4, 1e-12);
}

TEST_F(HelpersTest, ChordAngles) {
    // The arguments act as radius and chord. A chord as long as the diameter or longer gives 0,
    // even though the exact diameter spans half a turn. A chord equal to the radius closes an
    // equilateral triangle, hence a third of pi.
    EXPECT_DOUBLE_EQ(DimChordAngle(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(DimChordAngle(1, 3), 0.0);
    EXPECT_NEAR(DimChordAngle(1, 1), kPi / 3, 1e-15);
    EXPECT_NEAR(DimChordAngle(2, 0.36), 2 * std::atan2(0.18, std::sqrt(4 - 0.0324)), 1e-15);
}

TEST_F(HelpersTest, TrimmingKeepsTheLastVertices) {
    Graphic* three = Polyline({{0, 0}, {1, 0}, {2, 0}});
    DimTrimVertices(three, 5);
    EXPECT_EQ(PointsOf(three).size(), 3u);
    Graphic* seven = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    // Vertices go from the front: of seven the first two are dropped, leaving x from 2 to 6. Fewer
    // than the limit stay untouched.
    DimTrimVertices(seven, 5);
    std::vector<Point> left = PointsOf(seven);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_DOUBLE_EQ(left.front().x, 2);
    EXPECT_DOUBLE_EQ(left.back().x, 6);
}

TEST_F(HelpersTest, PointInTextBoxNeedsAWholeText) {
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    owned_.push_back(text);
    const Vertex at = AsVertex({1, 1});
    // The box runs from (1, 1) to (3, 1.5). The point (2.5, 1.4) is in it, and (4, 1.25) has a
    // fitting height but lies to the right.
    TextSetVWHAEx(text, &at, 2.0, 0.5, 0.0, "ABC");
    const Vertex inside = AsVertex({2.5, 1.4});
    const Vertex outside = AsVertex({4, 1.25});
    EXPECT_EQ(DimPointInTextBox(&inside, text), 1);
    EXPECT_EQ(DimPointInTextBox(&outside, text), 0);
    EXPECT_EQ(DimPointInTextBox(nullptr, text), 0);
    // Six vertices are enough in number and surround the point, so it is the kind of the graphic
    // that decides here.
    Graphic* line = Polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}, {0, 0}});
    EXPECT_EQ(DimPointInTextBox(&inside, line), 0) << "no text";
    Graphic* short4 = GraphicNewEx(GK_TEXT, nullptr, 0);
    owned_.push_back(short4);
    // The point lies within this square too, so the answer 0 comes from the vertex count alone.
    for (Point p : {Point{0, 3}, Point{0, 0}, Point{3, 0}, Point{3, 3}}) {
        const Vertex v = AsVertex(p);
        GraphicVertexAdd(short4, &v);
    }
    EXPECT_EQ(DimPointInTextBox(&inside, short4), 0) << "fewer than five vertices";
    Graphic* cross = Polyline({{5, 5}, {2, 1.2}});
    EXPECT_EQ(DimAnyVertexInTextBox(cross, text), 1);
    Graphic* away = Polyline({{5, 5}, {6, 6}});
    EXPECT_EQ(DimAnyVertexInTextBox(away, text), 0);
}

TEST_F(HelpersTest, SmallVertexHelpers) {
    Graphic* g = Polyline({{1, 2, 3}, {4, 5, 6}});
    // The swap covers z as well, so vertex 0 becomes (4, 5, 6). With a null argument it returns 0.
    EXPECT_EQ(DimSwapVertices(GraphicVertexAt(g, 0), GraphicVertexAt(g, 1)), 1);
    EXPECT_EQ(At(GraphicVertexAt(g, 0)).z, 6);
    EXPECT_EQ(At(GraphicVertexAt(g, 1)).x, 1);
    EXPECT_EQ(DimSwapVertices(GraphicVertexAt(g, 0), nullptr), 0);
    // A distance of 2 at a quarter turn from (1, 1) gives (1, 3). Only x and y are written, and z
    // keeps the 6 from the swap.
    DimSetPolarPoint(GraphicVertexAt(g, 0), {1, 1}, 2, kPi / 2);
    EXPECT_POINT(At(GraphicVertexAt(g, 0)), 1, 3, 1e-15);
    EXPECT_EQ(At(GraphicVertexAt(g, 0)).z, 6);

    Vertex v = AsVertex({});
    // Of 0x08F3 the bits 0x80 and 0x01 are cleared and the others remain, which gives 0x0872.
    v.flags = 0x00F3 | 0x0800;
    DimSetChildVertexFlags(&v);
    EXPECT_EQ(v.flags, 0x0800 | 0x72);

    DimHidePolyline(g);
    EXPECT_EQ(PenDown(g), (std::vector<bool>{false, false}));
    EXPECT_EQ(GraphicGetBrushStyle(g), 0);
}

TEST_F(HelpersTest, GeneratedMarkReachesEveryGeneratedGraphic) {
    Graphic* dimension = Polyline({{0, 0}});
    Graphic* child = DimNewChild(dimension, GK_GROUP);
    const Vertex v = AsVertex({}, 0);
    GraphicVertexAdd(child, &v);
    Graphic* grandchild = DimNewChild(child, GK_GROUP);
    GraphicVertexAdd(grandchild, &v);
    // Added with GraphicAdd and not through DimNewChild, so it is a child without the generated
    // flag, and the marking must pass it by.
    Graphic* plain = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicVertexAdd(plain, &v);
    GraphicAdd(dimension, plain);
    // The polyline's vertex has default flags. Clearing them lets the check below show that the
    // marking leaves the dimension's own vertex alone.
    prVertexSetFlags(GraphicVertexAt(dimension, 0), 0);
    DimMarkGenerated(dimension);
    EXPECT_EQ(GraphicVertexAt(dimension, 0)->flags, 0) << "the dimension itself is no generated graphic";
    EXPECT_EQ(GraphicVertexAt(child, 0)->flags, 0x10);
    EXPECT_EQ(GraphicVertexAt(grandchild, 0)->flags, 0x10);
    EXPECT_EQ(GraphicVertexAt(plain, 0)->flags, 0);
    EXPECT_EQ(GraphicGetFields(child)->regenMethod, 0);
    EXPECT_TRUE(GraphicGetFields(child)->flags & GF_GENERATED);
}

TEST_F(HelpersTest, OwnTextComesFromTheDataBlock) {
    Graphic* dimension = Polyline({{0, 0}});
    EXPECT_EQ(DimOwnText(dimension), "");
    const char text[] = "2D Hole";
    void* block = KDDBNew(sizeof text);
    std::memcpy(block, text, sizeof text);
    GraphicGetFields(dimension)->data = block;
    GraphicGetFields(dimension)->dataSize = sizeof text;
    EXPECT_EQ(DimOwnText(dimension), "2D Hole");
    // The second argument limits the number of characters returned.
    EXPECT_EQ(DimOwnText(dimension, 2), "2D");
    // A block without its terminating zero ends at its size.
    GraphicGetFields(dimension)->dataSize = 2;
    EXPECT_EQ(DimOwnText(dimension), "2D");
    // Puts back the block's true size before the fixture disposes of the graphic.
    GraphicGetFields(dimension)->dataSize = sizeof text;
}

} // namespace
} // namespace kddim::test
