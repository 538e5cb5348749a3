// The double-line plug-in KDDBL32 as the engine loads it: the 130-byte record with its count field
// and entry order, the separation rules, the outlines Regen builds (ends, caps, alignments, mitres,
// reversals, rings, slants, cut lines and gaps) and the round trip through the native format.
#include "DoubleLineMethod.h"

#include "erg/PluginTestSupport.h"

#include "kddb/DoubleLine.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"

#include <cmath>
#include <string>

namespace kddbl::test {
namespace {

using erg::Point;
using erg::VT_R8;
using erg::VT_UI2;
using erg::VT_UI4;
using erg::test::EntryImage;

constexpr const char* kKey = "KDW25DblLine";

// Each row gives an entry's id, the offset where the entry starts, the offset of its value, its
// type and its default. Every value sits 12 bytes after its entry's start and the next entry
// follows it directly, so 8 + 12 = 20 and 20 + 8 = 28; the last ends at 122 + 8 = 130. Id 4 stands
// before id 3, so the end cap's value is at 54 and the start cap's at 68.
constexpr EntryImage kImage[] = {
    {1, 8, 20, VT_R8, 0.1},  {2, 28, 40, VT_UI2, 0},   {4, 42, 54, VT_UI2, 0},    {3, 56, 68, VT_UI2, 0},
    {5, 70, 82, VT_R8, 0.0}, {6, 90, 102, VT_R8, 0.0}, {7, 110, 122, VT_R8, 1.0},
};

class DoubleLineTest : public erg::test::PluginFixture {
protected:
    const char* ProbeMethod() const override { return "KDW25DBLLINE"; }

    // Sets the four values after the entity exists, so the drawing's variables, which a new entity
    // takes over, do not decide what a test sees. Repeating the first point at the end is how the
    // tests ask for a closed line.
    Graphic* NewLine(std::initializer_list<Point> points, double width, uint32_t alignment = 0,
                     uint32_t startCap = 0, uint32_t endCap = 0) {
        Graphic* line = NewEntity(kKey, points);
        Set(line, kLineWidth, width);
        SetInt(line, kAlignment, alignment);
        SetInt(line, kStartCap, startCap);
        SetInt(line, kEndCap, endCap);
        return line;
    }
    // Regenerates the line and hands back its single generated child. A wrong number of children
    // is recorded without stopping the test, and null comes back only when there are none, so
    // tests that go on to use the pointer may check it first.
    static Graphic* Outline(Graphic* line) {
        Regen(line);
        std::vector<Graphic*> children = Generated(line);
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? nullptr : children[0];
    }
    // The expected pens run parallel to the points: pens[i] tells whether the edge arriving at
    // point i is drawn. The size check comes first because the loop indexes both lists; when it
    // fails, only this helper returns and the calling test carries on.
    static void ExpectPoints(Graphic* outline, const std::vector<Point>& expected,
                             const std::vector<bool>& pens) {
        const std::vector<Point> points = PointsOf(outline);
        ASSERT_EQ(points.size(), expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_POINT(points[i], expected[i].x, expected[i].y, 1e-9);
        }
        EXPECT_EQ(PenDown(outline), pens);
    }
};

// The group made first belongs to no drawing, so its record shows the built-in defaults. The count
// field reads 6 although seven entries are laid out, and the byte comparison pins both facts.
TEST_F(DoubleLineTest, RecordHoldsSevenEntriesUnderACountOfSixWithTheCapsExchanged) {
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicGetFields(line)->regenMethod = Method(kKey);
    EXPECT_DOUBLE_EQ(DoubleLineProps().GetR8(line, kLineWidth, -1.0), 0.1);
    EXPECT_EQ(BlockOf(RecordOf(line)), erg::test::RecordImage(kDoubleLineRecordSize, 6, kImage));
    GraphicDispose(&line);

    // In a drawing the record takes the drawing's four variables; UpdateDefaults writes them back.
    SetVariable("$DLINEWID", 0.4);
    SetVariable("$DLINEALG", 2);
    SetVariable("$DLINECS", 1);
    SetVariable("$DLINECE", 0);
    Graphic* drawn = NewEntity(kKey, {{0, 0}, {1, 0}});
    EXPECT_DOUBLE_EQ(R8(drawn, kLineWidth), 0.4);
    std::vector<uint8_t> image = erg::test::RecordImage(kDoubleLineRecordSize, 6, kImage);
    // Only the values that differ from the defaults are patched in: separation at 20, alignment at
    // 40, start cap at 68. The end cap at 54 stays 0, so a record with the two caps in id order
    // would fail here.
    erg::test::PutLeDouble(image, 20, 0.4);
    erg::test::PutLeBytes(image, 40, 2, 2);
    erg::test::PutLeBytes(image, 68, 1, 2);
    EXPECT_EQ(BlockOf(RecordOf(drawn)), image);
    // The two values changed here differ from what the drawing's variables held, 0 and 0.4, so the
    // checks below can only pass if UpdateDefaults copied them back from this entity.
    SetInt(drawn, kEndCap, 1);
    Set(drawn, kLineWidth, 0.6);
    EXPECT_EQ(RegenMethodUpdateDefaults(app_, Method(kKey), drawn, drawing_), 1);
    double value = 0;
    ASSERT_TRUE(TableGetNumericVarEx(Variables(), "$DLINECE", &value));
    EXPECT_EQ(value, 1.0);
    ASSERT_TRUE(TableGetNumericVarEx(Variables(), "$DLINEWID", &value));
    EXPECT_EQ(value, 0.6);
}

// Setting the factor changes the stored separation at once: 0.5 times 2 gives 1.0, and the factor
// itself is kept as 2.
TEST_F(DoubleLineTest, ExplodeScaleScalesTheSeparationAndALinkedLineKeepsItsWidth) {
    Graphic* line = NewLine({{0, 0}, {10, 0}}, 0.5);
    Set(line, kExplodeScale, 2.0);
    EXPECT_DOUBLE_EQ(R8(line, kLineWidth), 1.0);
    EXPECT_DOUBLE_EQ(R8(line, kExplodeScale), 2.0);
    // Zero, a tiny value and infinity are refused as factors. Both the separation and the earlier
    // factor must stay, so the refusal has to come before anything is written.
    for (double ignored : {0.0, 1e-8, HUGE_VAL}) {
        Set(line, kExplodeScale, ignored);
        EXPECT_DOUBLE_EQ(R8(line, kLineWidth), 1.0) << ignored;
        EXPECT_DOUBLE_EQ(R8(line, kExplodeScale), 2.0) << ignored;
    }
    Set(line, kLineWidth, 0.0);
    Set(line, kExplodeScale, 3.0);
    EXPECT_DOUBLE_EQ(R8(line, kLineWidth), 3.0) << "no usable separation: the factor becomes it";

    GraphicGetFields(line)->flags |= GF_LINK_ASSOCIATE;
    // The dirty state is cleared first, so the regen mark checked at the end must come from the
    // write that follows. That write leaves the separation at 3 but still marks the linked line.
    GraphicSetDirty(line, 0);
    Set(line, kLineWidth, 7.0);
    EXPECT_DOUBLE_EQ(R8(line, kLineWidth), 3.0);
    EXPECT_TRUE(GraphicGetFields(line)->flags & GF_REGEN);
}

// The line runs along +x, so left is +y. Alignment 0 splits the separation evenly, 1 puts all of
// it on the left, 2 all of it on the right, and the unlisted value 7 gives no offset at all, which
// lays both sides on the reference line.
TEST_F(DoubleLineTest, TwoPointsGiveTheSidesWithCapsAsAsked) {
    const struct {
        uint32_t alignment, startCap, endCap;
        double left, right;
        std::vector<bool> pens;
    } cases[] = {
        {0, 0, 0, 0.5, -0.5, {false, true, false, true, false}},
        {0, 1, 1, 0.5, -0.5, {true, true, true, true, true}},
        {0, 1, 0, 0.5, -0.5, {true, true, false, true, true}},
        {1, 0, 0, 1.0, 0.0, {false, true, false, true, false}},
        {2, 0, 0, 0.0, -1.0, {false, true, false, true, false}},
        {7, 0, 0, 0.0, 0.0, {false, true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " caps " << c.startCap << c.endCap);
        Graphic* outline = Outline(NewLine({{0, 0}, {10, 0}}, 1, c.alignment, c.startCap, c.endCap));
        ASSERT_NE(outline, nullptr);
        // The outline goes out along the left side, crosses at the end, comes back along the right
        // side and returns to its first point. The end cap is therefore the pen of point 2, and
        // the start cap is the pen of point 4, repeated on point 0.
        ExpectPoints(outline, {{0, c.left}, {10, c.left}, {10, c.right}, {0, c.right}, {0, c.left}}, c.pens);
        EXPECT_EQ(GraphicGetFields(outline)->closed, 1);
        for (uint16_t flags : FlagsOf(outline)) {
            EXPECT_EQ(flags & 0xF0, 0x70);
        }
    }
}

TEST_F(DoubleLineTest, ReferenceLineDrawsNothingAndTheRegenMarkIsCleared) {
    Graphic* line = NewLine({{0, 0}, {10, 0}}, 1);
    Outline(line);
    for (uint16_t flags : FlagsOf(line)) {
        EXPECT_EQ(flags & 0xF1, 0xB0);
    }
    EXPECT_FALSE(GraphicGetFields(line)->flags & GF_REGEN);
    // A second regen reuses the outline child.
    Graphic* first = Generated(line)[0];
    // The child must be the same object, and five points rather than ten show that its old
    // vertices were dropped before the new ones were added.
    EXPECT_EQ(Outline(line), first);
    EXPECT_EQ(PointsOf(first).size(), 5u);
}

// With separation 2 each side lies 1 away. At the left turn the left offsets y = 1 and x = 9 meet
// at (9, 1), the right ones y = -1 and x = 11 at (11, -1). The pen is up at (11, 10) and at the
// closing point because neither cap is set.
TEST_F(DoubleLineTest, CornersAreMitred) {
    Graphic* outline = Outline(NewLine({{0, 0}, {10, 0}, {10, 10}}, 2));
    ExpectPoints(outline, {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}, {0, 1}},
                 {false, true, true, false, true, true, false});
    // A right turn puts the long side on the left.
    outline = Outline(NewLine({{0, 0}, {10, 0}, {10, -10}}, 2));
    ExpectPoints(outline, {{0, 1}, {11, 1}, {11, -10}, {9, -10}, {9, -1}, {0, -1}, {0, 1}},
                 {false, true, true, false, true, true, false});
}

TEST_F(DoubleLineTest, ALineThatDoublesBackGetsSquareOffsetsTwice) {
    // Gives a third point 10 units from the corner at (10, 0), in a direction turned by that many
    // degrees from the first segment; 180 would run straight back over it.
    auto turnedBy = [](double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        return Point{10 + 10 * std::cos(a), 10 * std::sin(a)};
    };
    // 179 degrees: square to the outgoing segment, sides exchanged, A and B inserted twice.
    Graphic* outline = Outline(NewLine({{0, 0}, {10, 0}, turnedBy(179)}, 2));
    ASSERT_NE(outline, nullptr);
    const std::vector<Point> points = PointsOf(outline);
    ASSERT_EQ(points.size(), 9u);
    // A0, A, B, the end's A and B, then A and B again on the way back, B0, A0.
    EXPECT_POINT(points[1], points[5].x, points[5].y, 0);
    EXPECT_POINT(points[2], points[6].x, points[6].y, 0);
    // A distance of exactly the half separation shows that no mitre was used; at this angle one
    // would reach 1 / sin(0.5°), about 115 units.
    EXPECT_NEAR(std::hypot(points[1].x - 10, points[1].y), 1.0, 1e-9);
    // 177 degrees: a long mitre.
    outline = Outline(NewLine({{0, 0}, {10, 0}, turnedBy(177)}, 2));
    const std::vector<Point> mitred = PointsOf(outline);
    ASSERT_EQ(mitred.size(), 7u);
    // The two segments enclose 3 degrees, and the mitre runs along the line that halves this
    // angle, so its length is 1 / sin(1.5°), about 38.2. The switch to square offsets thus lies
    // somewhere between 177 and 179 degrees.
    EXPECT_NEAR(std::hypot(mitred[1].x - 10, mitred[1].y),
                1.0 / std::sin(1.5 * 3.14159265358979323846 / 180.0), 1e-6);
}

// The square runs counterclockwise, so its left side is the inner ring, from 0.5 to 9.5, and the
// right side is the outer one, walked backwards. The pen is up at point 5, where the rings change,
// and at point 10, which returns to the start. Both caps are asked for, yet no edge joins the
// rings.
TEST_F(DoubleLineTest, AClosedSquareGivesTwoRings) {
    Graphic* outline = Outline(NewLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, 0, 1, 1));
    ExpectPoints(outline,
                 {{0.5, 0.5},
                  {9.5, 0.5},
                  {9.5, 9.5},
                  {0.5, 9.5},
                  {0.5, 0.5},
                  {-0.5, -0.5},
                  {-0.5, 10.5},
                  {10.5, 10.5},
                  {10.5, -0.5},
                  {-0.5, -0.5},
                  {0.5, 0.5}},
                 {false, true, true, true, true, false, true, true, true, true, false});
}

// A slant of 1 moves each start point along the line by as much as it lies to the side: the left
// one at y = 1 goes back to x = -1, the right one at y = -1 forward to x = 1.
TEST_F(DoubleLineTest, ASlantTiltsTheStart) {
    Graphic* line = NewLine({{0, 0}, {10, 0}}, 2);
    Set(line, kStartSlant, 1.0);
    Graphic* outline = Outline(line);
    const std::vector<Point> points = PointsOf(outline);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_POINT(points[0], -1, 1, 1e-12);
    EXPECT_POINT(points[3], 1, -1, 1e-12);
    EXPECT_POINT(points[1], 10, 1, 1e-12); // the end stays square
}

TEST_F(DoubleLineTest, EndsAreCutAlongTheirCutLinesWhenTheLineReachesThem) {
    Graphic* line = NewLine({{0, 0}, {10, 0}}, 2);
    Vertex* first = GraphicVertexAt(line, 0);
    // The cut line is y = x through the start. It meets the left side y = 1 at x = 1 and the right
    // side y = -1 at x = -1, while the reference vertex itself stays at (0, 0).
    const Vertex c1 = erg::AsVertex({-1, -1}), c2 = erg::AsVertex({1, 1});
    ASSERT_EQ(DoubleLineSetCutLine(line, first, &c1, &c2), 1);
    Graphic* outline = Outline(line);
    const std::vector<Point> points = PointsOf(outline);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_POINT(points[0], 1, 1, 1e-12);
    EXPECT_POINT(points[3], -1, -1, 1e-12);
    EXPECT_POINT(erg::At(GraphicVertexAt(line, 0)), 0, 0, 1e-12);
    Vertex a{}, b{};
    ASSERT_EQ(DoubleLineGetCutLine(line, GraphicVertexAt(line, 0), &a, &b), 1)
        << "stored again through the sides";
    // The stored ends are now the crossings with the sides, left one first, so they come back in
    // the opposite order to the one they were set in.
    EXPECT_POINT(erg::At(&a), 1, 1, 1e-12);
    EXPECT_POINT(erg::At(&b), -1, -1, 1e-12);

    // A cut line beyond the other end is not reached: deleted, the end drawn plain.
    Graphic* other = NewLine({{0, 0}, {10, 0}}, 2);
    Vertex* last = GraphicVertexAt(other, 1);
    // This cut line belongs to the end at x = 10 but stands at x = -5, past the start.
    const Vertex far1 = erg::AsVertex({-5, -1}), far2 = erg::AsVertex({-5, 1});
    ASSERT_EQ(DoubleLineSetCutLine(other, last, &far1, &far2), 1);
    ExpectPoints(Outline(other), {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}},
                 {false, true, false, true, false});
    EXPECT_EQ(DoubleLineGetCutLine(other, GraphicVertexAt(other, 1), &a, &b), 0);
}

TEST_F(DoubleLineTest, GapsAreCutIntoTheOutlineAndThoseThatFailAreRemoved) {
    Graphic* line = NewLine({{0, 0}, {10, 0}}, 2);
    Outline(line);
    Graphic* gap = GraphicNewEx(GK_GROUP, nullptr, 0);
    // The three gap points lie on the left side, y = 1, with 5 as the middle one.
    for (Point p : {Point{4, 1}, Point{5, 1}, Point{6, 1}}) {
        const Vertex v = erg::AsVertex(p);
        GraphicVertexAdd(gap, &v);
    }
    ASSERT_EQ(DoubleLineSetGap(line, gap), 1);
    Graphic* outline = Outline(line);
    bool crossesGap = false;
    for (const auto& s : Drawn(outline)) {
        const Point mid = erg::Midpoint(s.from, s.to);
        // The height test keeps the right side at y = -1 out of it, since that side rightly runs
        // across x = 5. An edge that only ends at 5 does not count as crossing.
        crossesGap |=
            std::fabs(mid.y - 1) < 1e-9 && std::min(s.from.x, s.to.x) < 5 && std::max(s.from.x, s.to.x) > 5;
    }
    EXPECT_FALSE(crossesGap);

    // Points the outline does not pass: the gap goes.
    Graphic* stray = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (Point p : {Point{6, 5}, Point{5, 5}, Point{4, 5}}) {
        const Vertex v = erg::AsVertex(p);
        GraphicVertexAdd(stray, &v);
    }
    Graphic* other = NewLine({{0, 0}, {10, 0}}, 2);
    ASSERT_EQ(DoubleLineSetGap(other, stray), 1);
    Outline(other);
    uint32_t gaps = 0;
    Graphic* cursor = nullptr;
    // Walks the line's own children and counts those whose info string is "Gap", so a gap kept but
    // merely not drawn would still be noticed.
    for (Graphic* g = GraphicFirst(other, &cursor, 0, GF_NORMAL); g;
         g = GraphicNext(other, &cursor, 0, GF_NORMAL)) {
        char info[8] = "";
        GraphicGetInfoString(g, info, sizeof info);
        gaps += std::string(info) == "Gap" ? 1 : 0;
    }
    EXPECT_EQ(gaps, 0u);
}

// No point, one point, and two or three equal points: the outline child must still exist, but
// without vertices.
TEST_F(DoubleLineTest, DegenerateLinesBuildNothing) {
    for (std::initializer_list<Point> points :
         {std::initializer_list<Point>{}, {{1, 1}}, {{1, 1}, {1, 1}}, {{1, 1}, {1, 1}, {1, 1}}}) {
        Graphic* outline = Outline(NewLine(points, 1));
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(PointsOf(outline).size(), 0u);
    }
    // A repeated vertex inside the line only drops its corner.
    ExpectPoints(
        Outline(NewLine({{0, 0}, {5, 0}, {5, 0}, {10, 0}}, 1)),
        {{0, 0.5}, {5, 0.5}, {5, 0.5}, {10, 0.5}, {10, -0.5}, {5, -0.5}, {5, -0.5}, {0, -0.5}, {0, 0.5}},
        {false, true, true, true, false, true, true, true, false});
}

TEST_F(DoubleLineTest, ContractDifferences) {
    platform::Module* module = platform::ModuleLoad("KDDBL32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    erg::test::ExpectExports(module, kKey, erg::test::kEntryPoints);
    auto init = reinterpret_cast<RegenMethodInitProc>(platform::ModuleSymbol(module, "KDW25DblLineInit"));
    // Init answers 7, the number of entries laid out, not the 6 in the record's count field.
    EXPECT_EQ(init(RegenMethodInternalTable()), 7);
    auto names = reinterpret_cast<RegenMethodGetIDsOfNamesProc>(
        platform::ModuleSymbol(module, "KDW25DblLineGetIDsOfNames"));
    auto type = reinterpret_cast<RegenMethodPropertyTypeProc>(
        platform::ModuleSymbol(module, "KDW25DblLinePropertyType"));
    // The ids seen from outside are the method's base plus the local id, so base + 4 is the end
    // cap and base + 6 the second 8-byte real after the caps.
    const int32_t base = Base("KDW25DBLLINE");
    Graphic* line = NewLine({{0, 0}, {1, 0}}, 1);
    const char* one[] = {"explodescale"};
    int32_t id = 0;
    EXPECT_EQ(names(line, one, 1, 0, &id), 1);
    EXPECT_EQ(id, base + 7);
    EXPECT_EQ(type(line, static_cast<uint32_t>(base + 4)), VT_UI2);
    EXPECT_EQ(type(line, static_cast<uint32_t>(base + 6)), VT_R8);
    // The entry points fetched above lie inside the module, so it is released only after the last
    // call through them.
    platform::ModuleFree(module);
}

TEST_F(DoubleLineTest, EveryKindOfLineSurvivesTheNativeFormat) {
    std::vector<Graphic*> before = {
        NewLine({{0, 0}, {10, 0}}, 1),
        NewLine({{0, 0}, {10, 0}, {10, 10}}, 2, 1, 1, 0),
        NewLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.3, 2),
    };
    // Separation 1 becomes 1.5 through the factor, so this line carries a slant, a factor and a
    // scaled separation together.
    Set(before[0], kStartSlant, 0.5);
    Set(before[0], kExplodeScale, 1.5);
    for (Graphic* line : before) {
        Regen(line);
    }
    ExpectRoundTrip(Regen);
}

} // namespace
} // namespace kddbl::test
