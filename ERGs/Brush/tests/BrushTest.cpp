// The vector-hatch plug-in KDBRSH32 as the engine loads it: its nine entry points, the sweeps of
// polylines (even-odd and winding, dashes, hatch-cross) and circles, the over-detail fallback and
// its warning, the cases that would not end, and the round trip through the native format.
#include "BrushMethod.h"

#include "erg/PluginTestSupport.h"

#include "kddb/Arc.h"
#include "kddb/BrushStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"

#include <cmath>
#include <string>

namespace kdbrush::test {
namespace {

using erg::Point;

constexpr const char* kKey = "KDW25BRUSH";

// One family of a test pattern.
struct Lines {
    double angle = 0, x0 = 0, y0 = 0, dx = 0, dy = 1;
    std::vector<double> dashes;
};

class BrushTest : public erg::test::PluginFixture {
protected:
    const char* ProbeMethod() const override { return "KDW25BRUSH"; }

    Table* Styles(Drawing* drawing = nullptr) {
        return DrawingGetTable(drawing ? drawing : drawing_, "_BrushStyles_");
    }
    // A vector style of the families in the drawing's table (families given in list order).
    TableEntryID NewStyle(const char* name, std::vector<Lines> families, Drawing* drawing = nullptr) {
        Table* table = Styles(drawing);
        const TableEntryID id = BrushStyleNew(table, name, BRUSH_PATTERN);
        // Patterns are put in front of the list: add them last first.
        for (auto it = families.rbegin(); it != families.rend(); ++it) {
            BrushStyleAddPattern(table, id,
                                 BrushPatternNew(it->angle, it->x0, it->y0, it->dx, it->dy,
                                                 static_cast<uint16_t>(it->dashes.size()),
                                                 it->dashes.data()));
        }
        return id;
    }
    Graphic* NewHatched(std::initializer_list<Point> boundary, TableEntryID style,
                        Drawing* drawing = nullptr) {
        Graphic* graphic = NewEntity(kKey, boundary, drawing);
        GraphicGetFields(graphic)->closed = 1;
        GraphicSetBrushStyle(graphic, style);
        GraphicSetBrushScale(graphic, 1.0);
        GraphicSetBrushAngle(graphic, 0.0);
        return graphic;
    }
    // The renderer's call for a graphic of a vector brush style (arcs included).
    Graphic* Hatch(Graphic* graphic) {
        GraphicGetFields(graphic)->regenMethod = Method(kKey);
        RegenMethodRegen(app_, Method(kKey), graphic);
        std::vector<Graphic*> children = Generated(graphic);
        return children.empty() ? nullptr : children[0];
    }
    std::size_t HatchSize(Graphic* graphic) {
        Graphic* hatch = Hatch(graphic);
        return hatch ? PointsOf(hatch).size() : 0;
    }
    static constexpr std::initializer_list<Point> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
};

TEST_F(BrushTest, ASquareGetsNineLinesOfEighteenVertices) {
    Graphic* square = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    GraphicSetBrushColor(square, 0x00FF00);
    Graphic* hatch = Hatch(square);
    ASSERT_NE(hatch, nullptr);
    const std::vector<Point> points = PointsOf(hatch);
    ASSERT_EQ(points.size(), 18u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_POINT(points[2 * i], 0, i + 1.0, 1e-12);
        EXPECT_POINT(points[2 * i + 1], 10, i + 1.0, 1e-12);
    }
    const std::vector<uint16_t> flags = FlagsOf(hatch);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        EXPECT_EQ(flags[i] & 0xF1, i % 2 ? VF_PEN_DOWN : 0) << i;
    }
    EXPECT_EQ(GraphicGetPenColor(hatch), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenStyle(hatch), 1) << "no viewport: line style 1";
    EXPECT_EQ(GraphicGetFields(square)->regenMethod, Method(kKey));
    EXPECT_FALSE(GraphicGetFields(square)->flags & GF_REGEN);
    // Regenerated again, the hatch is rebuilt the same.
    EXPECT_EQ(HatchSize(square), 18u);
    EXPECT_EQ(Generated(square).size(), 1u);
}

TEST_F(BrushTest, BoundariesAndRules) {
    const TableEntryID lines = NewStyle("LINES", {Lines{}});
    // Without its closing vertex the left edge is missing: one crossing per line, nothing drawn.
    EXPECT_EQ(HatchSize(NewHatched({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, lines)), 0u);
    // A boundary that runs round twice: even-odd cancels, the winding rule fills.
    Graphic* twice =
        NewHatched({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, lines);
    EXPECT_EQ(HatchSize(twice), 0u);
    GraphicSetBrushWinding(twice, 1);
    GraphicSetDirty(twice, 1);
    EXPECT_EQ(HatchSize(twice), 18u);
    // A square with a square hole: two spans per line inside the hole's height.
    Graphic* framed = NewHatched(
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}, {0, 0}}, lines);
    Graphic* hatch = Hatch(framed);
    ASSERT_NE(hatch, nullptr);
    // The bridge edges to the hole split the lines they cross but add nothing drawn.
    double drawn = 0;
    for (const auto& segment : Drawn(hatch)) {
        const Point mid = erg::Midpoint(segment.from, segment.to);
        EXPECT_FALSE(mid.x > 3 && mid.x < 7 && mid.y > 3 && mid.y < 7) << mid.x << "," << mid.y;
        drawn += segment.to.x - segment.from.x;
    }
    // Lines y = 4 ... 6 skip the hole; y = 7 meets its top edge and skips it, y = 3 runs along its
    // bottom edge.
    EXPECT_NEAR(drawn, 9 * 10 - 4 * 4, 1e-9);
    // Brush colour by pen.
    Graphic* byPen = NewHatched(kSquare, lines);
    GraphicSetPenColor(byPen, 0x123456);
    GraphicSetBrushColor(byPen, 0xFFFFFFFBu);
    EXPECT_EQ(GraphicGetPenColor(Hatch(byPen)), 0x123456u);
}

TEST_F(BrushTest, DashesCrossAndTurns) {
    // Dash 2, gap 1 from the base point: 0-2, 3-5, 6-8, 9-10 on each line.
    Graphic* dashed = NewHatched(kSquare, NewStyle("DASH", {Lines{0, 0, 0, 0, 1, {2, -1}}}));
    Graphic* hatch = Hatch(dashed);
    ASSERT_NE(hatch, nullptr);
    const std::vector<Point> points = PointsOf(hatch);
    ASSERT_EQ(points.size(), 9u * 8);
    const double xs[] = {0, 2, 3, 5, 6, 8, 9, 10};
    for (int i = 0; i < 8; ++i) {
        EXPECT_POINT(points[i], xs[i], 1, 1e-12);
    }
    EXPECT_EQ(PenDown(hatch)[0], false);
    EXPECT_EQ(PenDown(hatch)[1], true);
    EXPECT_EQ(PenDown(hatch)[2], false);
    // A third dash is dropped.
    Graphic* odd = NewHatched(kSquare, NewStyle("ODD", {Lines{0, 0, 0, 0, 1, {2, -1, 5}}}));
    Hatch(odd);
    EXPECT_EQ(DescribeVertices(odd, 9), DescribeVertices(dashed, 9));
    // Hatch-cross adds each family turned by 90 degrees: vertical lines x = 9 ... 1 (their
    // normal points to -x), each from y = 0 up.
    Graphic* cross = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    GraphicSetHatchCross(cross, 1);
    hatch = Hatch(cross);
    const std::vector<Point> crossed = PointsOf(hatch);
    ASSERT_EQ(crossed.size(), 36u);
    EXPECT_POINT(crossed[18], 9, 0, 0);
    EXPECT_POINT(crossed[19], 9, 10, 0);
    EXPECT_POINT(crossed[35], 1, 10, 0);
    // A brush angle of 90 degrees turns the family itself.
    Graphic* turned =
        NewHatched({{0.5, 0}, {10.5, 0}, {10.5, 10}, {0.5, 10}, {0.5, 0}}, NewStyle("LINES", {Lines{}}));
    GraphicSetBrushAngle(turned, std::acos(-1.0) / 2);
    const std::vector<Point> vertical = PointsOf(Hatch(turned));
    ASSERT_EQ(vertical.size(), 20u);
    for (std::size_t i = 0; i < vertical.size(); i += 2) {
        // The brush angle is kept in single precision.
        EXPECT_NEAR(vertical[i].x, vertical[i + 1].x, 1e-6);
        EXPECT_NEAR(vertical[i].x, std::round(vertical[i].x), 1e-6);
    }
    // The brush scale spaces the lines.
    Graphic* scaled = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    GraphicSetBrushScale(scaled, 2.0);
    EXPECT_EQ(HatchSize(scaled), 8u);
}

TEST_F(BrushTest, TooDetailedPatternsFillSolidWithOneWarningPerRun) {
    platform::HeadlessHost& host = platform::DefaultHeadlessHost();
    host.ClearCalls();
    Graphic* dense = NewHatched(kSquare, NewStyle("DENSE", {Lines{0, 0, 0, 0, 0.001, {}}}));
    Graphic* hatch = Hatch(dense);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(PointsOf(hatch).size(), 5u);
    EXPECT_EQ(GraphicGetFields(hatch)->closed, 1);
    EXPECT_EQ(GraphicGetBrushStyle(hatch), 1);
    for (bool pen : PenDown(hatch)) {
        EXPECT_FALSE(pen);
    }
    ASSERT_EQ(host.CallsNamed("MessageBox").size(), 1u);
    const std::string text = host.CallsNamed("MessageBox")[0].args[0];
    EXPECT_NE(text.find("Vector brush pattern is unrealistically detailed."), std::string::npos) << text;
    EXPECT_NE(text.find("You will not see this warning again during this session."), std::string::npos)
        << text;

    // Not again, in this drawing or another, and also not for a budget spent by dashes.
    Drawing* other = NewDrawing();
    Graphic* again = NewHatched(kSquare, NewStyle("DENSE", {Lines{0, 0, 0, 0, 0.001, {}}}, other), other);
    EXPECT_EQ(HatchSize(again), 5u);
    Graphic* fine = NewHatched(kSquare, NewStyle("FINE", {Lines{0, 0, 0, 0, 1, {1e-6, -1e-6}}}));
    EXPECT_EQ(HatchSize(fine), 5u) << "the budget is checked inside the dashes";
    EXPECT_EQ(host.CallsNamed("MessageBox").size(), 1u);
}

TEST_F(BrushTest, PatternsThatWouldNotEndFinish) {
    // No dash length at all: whole lines.
    EXPECT_EQ(HatchSize(NewHatched(kSquare, NewStyle("ZERO", {Lines{0, 0, 0, 0, 1, {0, 0}}}))), 18u);
    // Lines that do not advance: no lines.
    EXPECT_EQ(HatchSize(NewHatched(kSquare, NewStyle("FLAT", {Lines{0, 0, 0, 0, 0, {}}}))), 0u);
    Graphic* unscaled = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    GraphicSetBrushScale(unscaled, 0.0);
    EXPECT_EQ(HatchSize(unscaled), 0u);
    // A negative spacing sweeps the same lines.
    EXPECT_EQ(HatchSize(NewHatched(kSquare, NewStyle("DOWN", {Lines{0, 0, 0, 0, -1, {}}}))), 18u);
}

TEST_F(BrushTest, CirclesAreSweptAnalytically) {
    const TableEntryID lines = NewStyle("LINES", {Lines{}});
    Graphic* circle = GraphicNewEx(GK_ARC, nullptr, 1);
    ASSERT_EQ(ArcSetXYR(circle, 1, 2, 0, 5), 1);
    GraphicGetFields(circle)->regenMethod = Method(kKey);
    GraphicSetBrushStyle(circle, lines);
    GraphicSetBrushScale(circle, 1.0);
    GraphicAdd(root_, circle);
    Graphic* hatch = Hatch(circle);
    ASSERT_NE(hatch, nullptr);
    const std::vector<Point> points = PointsOf(hatch);
    // Lines y = -2 ... 6 (y = -3 and y = 7 touch the circle only).
    ASSERT_EQ(points.size(), 18u);
    for (std::size_t i = 0; i < 9; ++i) {
        const double y = -2.0 + static_cast<double>(i);
        const double half = std::sqrt(25 - (y - 2) * (y - 2));
        EXPECT_POINT(points[2 * i], 1 - half, y, 1e-9);
        EXPECT_POINT(points[2 * i + 1], 1 + half, y, 1e-9);
    }

    // An ellipse: the spans end on it.
    Graphic* ellipse = GraphicNewEx(GK_ARC, nullptr, 1);
    ASSERT_EQ(ArcSetXYRRSERot(ellipse, 0, 0, 0, 6, 3, 0, 2 * std::acos(-1.0), 0.5), 1);
    GraphicGetFields(ellipse)->regenMethod = Method(kKey);
    GraphicSetBrushStyle(ellipse, lines);
    GraphicSetBrushScale(ellipse, 1.0);
    GraphicAdd(root_, ellipse);
    hatch = Hatch(ellipse);
    ASSERT_NE(hatch, nullptr);
    const double c = std::cos(0.5), s = std::sin(0.5);
    for (const Point& p : PointsOf(hatch)) {
        const double x = p.x * c + p.y * s, y = -p.x * s + p.y * c;
        EXPECT_NEAR(x * x / 36 + y * y / 9, 1.0, 1e-9);
    }
    EXPECT_GT(PointsOf(hatch).size(), 8u);

    // Too detailed: a solid copy of the circle, replaced again once the pattern is coarser.
    GraphicSetBrushScale(circle, 0.0001);
    hatch = Hatch(circle);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(GraphicGetFields(hatch)->kind, GK_ARC);
    EXPECT_EQ(GraphicGetBrushStyle(hatch), 1);
    EXPECT_EQ(GraphicGetFields(hatch)->regenMethod, 0);
    EXPECT_NEAR(ArcGetMajor(hatch), 5, 1e-9);
    GraphicSetBrushScale(circle, 1.0);
    hatch = Hatch(circle);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(GraphicGetFields(hatch)->kind, GK_GROUP);
    EXPECT_EQ(PointsOf(hatch).size(), 18u);
    EXPECT_EQ(Generated(circle).size(), 1u);
}

TEST_F(BrushTest, GraphicsThatNoLongerQualifyLoseTheMethodAndTheHatch) {
    Graphic* square = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    ASSERT_NE(Hatch(square), nullptr);
    GraphicSetBrushStyle(square, 1);
    Hatch(square);
    EXPECT_EQ(GraphicGetFields(square)->regenMethod, 0);
    EXPECT_TRUE(Generated(square).empty());

    Graphic* open = NewHatched(kSquare, NewStyle("LINES2", {Lines{}}));
    ASSERT_NE(Hatch(open), nullptr);
    GraphicGetFields(open)->closed = 0;
    Hatch(open);
    EXPECT_EQ(GraphicGetFields(open)->regenMethod, 0);
    EXPECT_TRUE(Generated(open).empty());

    Graphic* hatched = NewHatched(kSquare, BrushStyleNew(Styles(), "HATCH", BRUSH_HATCH));
    Hatch(hatched);
    EXPECT_EQ(GraphicGetFields(hatched)->regenMethod, 0);
}

TEST_F(BrushTest, TheNineEntryPoints) {
    platform::Module* module = platform::ModuleLoad("KDBRSH32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    const std::span<const char* const> all(erg::test::kEntryPoints);
    erg::test::ExpectExports(module, "KDW25Brush", all.first(9));
    erg::test::ExpectExports(module, "KDW25Brush", all.subspan(9), false);
    auto init = reinterpret_cast<RegenMethodInitProc>(platform::ModuleSymbol(module, "KDW25BrushInit"));
    auto count = reinterpret_cast<RegenMethodPropertyCountProc>(
        platform::ModuleSymbol(module, "KDW25BrushPropertyCount"));
    auto names = reinterpret_cast<RegenMethodGetIDsOfNamesProc>(
        platform::ModuleSymbol(module, "KDW25BrushGetIDsOfNames"));
    auto get =
        reinterpret_cast<RegenMethodGetPropertyProc>(platform::ModuleSymbol(module, "KDW25BrushGetProperty"));
    auto page =
        reinterpret_cast<RegenMethodGetPropPageProc>(platform::ModuleSymbol(module, "KDW25BrushGetPropPage"));
    EXPECT_EQ(init(RegenMethodInternalTable()), 1);
    EXPECT_EQ(count(nullptr), 0);
    Graphic* square = NewHatched(kSquare, NewStyle("LINES", {Lines{}}));
    const char* layer[] = {"Layer", "PenColor"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(names(square, layer, 1, 0, ids), 1);
    EXPECT_EQ(ids[0], static_cast<int32_t>(PROP_LAYER));
    EXPECT_EQ(GraphicGetFields(square)->regenMethod, Method(kKey));
    GraphicSetPenColor(square, 0x445566);
    uint32_t colour = 0;
    EXPECT_EQ(get(square, PROP_PEN_COLOR, erg::VT_UI4, &colour), 1);
    EXPECT_EQ(colour, 0x445566u);
    EXPECT_EQ(page(square, nullptr), 0);
    platform::ModuleFree(module);
}

TEST_F(BrushTest, HatchedGraphicsSurviveTheNativeFormat) {
    const TableEntryID style = BrushStyleGetID(Styles(), "IUS");
    ASSERT_NE(style, 0);
    // Off the pattern's lines, so that no line grazes a corner.
    Graphic* square =
        NewHatched({{0.25, 0.25}, {10.25, 0.25}, {10.25, 10.25}, {0.25, 10.25}, {0.25, 0.25}}, style);
    GraphicSetBrushScale(square, 2.0);
    Hatch(square);
    ASSERT_FALSE(Generated(square).empty());
    ExpectRoundTrip([this](Graphic* graphic) { Hatch(graphic); }, 4);
}

} // namespace
} // namespace kdbrush::test
