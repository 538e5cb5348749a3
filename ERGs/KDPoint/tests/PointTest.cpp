// The point plug-in KDPNT32 as the engine loads it: its entry points, the 42-byte record with its
// clamps and defaults, the symbols Regen builds and the round trip through the native format.
#include "PointMethod.h"

#include "erg/PluginTestSupport.h"

#include "kddb/Arc.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"

#include <cmath>
#include <string>

namespace kdpoint::test {
namespace {

using erg::Point;
using erg::VT_R8;
using erg::VT_UI2;
using erg::VT_UI4;
using erg::test::EntryImage;

constexpr const char* kKey = "KDW30POINT";

class PointTest : public erg::test::PluginFixture {
protected:
    const char* ProbeMethod() const override { return "KDW30POINT"; }

    // Sets both properties before the one Regen, so the symbol is built from the final values and
    // not from the drawing's defaults.
    Graphic* NewPoint(Point at, double size, uint32_t type) {
        Graphic* point = NewEntity(kKey, {at});
        Set(point, kPointSize, size);
        SetInt(point, kPointType, type);
        Regen(point);
        return point;
    }
    // Also checks that there is exactly one generated child, so a Regen that added a symbol beside
    // the old one would fail here. Returns null without a child, which callers must test before
    // use.
    static Graphic* Symbol(Graphic* point) {
        std::vector<Graphic*> children = Generated(point);
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? nullptr : children[0];
    }
};

// Each row gives the property id, the offset of its entry, the offset of its value, the value type
// and the default. The size entry starts at 8 and its 8-byte value fills 20 to 27, so the type
// entry starts at 28; its 2-byte value at 40 ends the record at 42.
constexpr EntryImage kImage[] = {
    {2, 8, 20, VT_R8, 1.0},
    {1, 28, 40, VT_UI2, 0},
};

TEST_F(PointTest, RecordWithoutDrawingIsTheDefaultImageByteForByte) {
    Graphic* point = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicGetFields(point)->regenMethod = Method(kKey);
    // The fallback of -1.0 differs from the default of 1.0, so a failed read can't pass for the
    // default.
    EXPECT_DOUBLE_EQ(PointProps().GetR8(point, kPointSize, -1.0), 1.0);
    EXPECT_EQ(BlockOf(RecordOf(point)), erg::test::RecordImage(kPointRecordSize, 2, kImage));
    GraphicDispose(&point);
}

TEST_F(PointTest, RecordInADrawingTakesTheDrawingsVariables) {
    SetVariable("$POINTSIZE", 2.5);
    SetVariable("$POINTTYPE", 3);
    Graphic* point = NewEntity(kKey, {{1, 1}});
    EXPECT_DOUBLE_EQ(R8(point, kPointSize), 2.5);
    EXPECT_EQ(Int(point, kPointType), 3u);
    std::vector<uint8_t> image = erg::test::RecordImage(kPointRecordSize, 2, kImage);
    erg::test::PutLeDouble(image, 20, 2.5);
    // The type takes two bytes at 40, the width of VT_UI2; the rest of the image stays as in the
    // record without a drawing.
    erg::test::PutLeBytes(image, 40, 3, 2);
    EXPECT_EQ(BlockOf(RecordOf(point)), image);

    // UpdateDefaults writes the entity's values back.
    Set(point, kPointSize, 0.75);
    // 0.75 and 4 differ from the 2.5 and 3 set above, so variables that were left untouched would
    // fail the checks below.
    SetInt(point, kPointType, 4);
    EXPECT_EQ(RegenMethodUpdateDefaults(app_, Method(kKey), point, drawing_), 1);
    double size = 0;
    int32_t type = 0;
    ASSERT_TRUE(TableGetNumericVarEx(Variables(), "$POINTSIZE", &size));
    ASSERT_TRUE(TableGetIntVarEx(Variables(), "$POINTTYPE", &type));
    EXPECT_DOUBLE_EQ(size, 0.75);
    EXPECT_EQ(type, 4);
}

// Sizes outside 0.00001 to 10000 move to the nearer limit: -3 becomes 0.00001 and 20000 becomes
// 10000. HUGE_VAL passes although it is above the limit, because it stands for a mixed value. The
// comparison is exact, since a limit or an accepted value is stored without rounding.
TEST_F(PointTest, SizeIsKeptWithinItsRangeButTheIndeterminateValueIsStored) {
    const struct {
        double given, stored;
    } cases[] = {{0.0, 0.00001},       {-3.0, 0.00001},    {20000.0, 10000.0}, {0.5, 0.5},
                 {HUGE_VAL, HUGE_VAL}, {0.00001, 0.00001}, {10000.0, 10000.0}};
    Graphic* point = NewEntity(kKey, {{0, 0}});
    for (const auto& c : cases) {
        Set(point, kPointSize, c.given);
        EXPECT_EQ(R8(point, kPointSize), c.stored) << c.given;
    }
    SetInt(point, kPointType, 77);
    EXPECT_EQ(Int(point, kPointType), 77u) << "the type is stored as converted";
    // Clears the marks left by the earlier writes, so that GF_REGEN below can come only from the
    // next SetInt.
    GraphicSetDirty(point, 0);
    SetInt(point, kPointType, 2);
    EXPECT_TRUE(GraphicGetFields(point)->flags & GF_REGEN);
}

// Compares the vertices and pen states of the straight-line symbols. The size is the full width: a
// square of size 2 at (5, 5) reaches 1 to each side, from 4 to 6, and repeats its first corner to
// close. Type 0xFFFF gives the dot, while 9 still gets a symbol child, but one without points.
TEST_F(PointTest, EachTypeBuildsItsSymbol) {
    struct Case {
        uint32_t type;
        Point at;
        double size;
        std::vector<Point> points;
        // False moves to the point and true draws to it, so the dot is a line of no length and the
        // cross two separate strokes.
        std::vector<bool> pens;
        int closed;
        uint16_t brush;
    };
    const Case cases[] = {
        {kSymbolDot, {3, 4}, 1, {{3, 4}, {3, 4}}, {false, true}, 0, 0},
        {0xFFFF, {3, 4}, 1, {{3, 4}, {3, 4}}, {false, true}, 0, 0},
        {kSymbolSquare,
         {5, 5},
         2,
         {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}},
         {false, true, true, true, true},
         1,
         1},
        {kSymbolCross,
         {0, 0},
         1,
         {{-0.5, 0}, {0.5, 0}, {0, -0.5}, {0, 0.5}},
         {false, true, false, true},
         0,
         0},
        {9, {0, 0}, 1, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Graphic* point = NewPoint(c.at, c.size, c.type);
        Graphic* symbol = Symbol(point);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(GraphicGetFields(symbol)->kind, GK_GROUP);
        const std::vector<Point> points = PointsOf(symbol);
        // Must stop the test on a mismatch, because the loop below indexes the expected points by
        // the actual count.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_POINT(points[i], c.points[i].x, c.points[i].y, 1e-12);
        }
        EXPECT_EQ(PenDown(symbol), c.pens);
        EXPECT_EQ(GraphicGetFields(symbol)->closed, c.closed);
        EXPECT_EQ(GraphicGetBrushStyle(symbol), c.brush);
        for (uint16_t flags : FlagsOf(symbol)) {
            EXPECT_EQ(flags & 0xF0, 0x10);
        }
        EXPECT_EQ(GraphicGetPenColor(symbol), 0xFFFFFFFEu);
        EXPECT_EQ(GraphicGetPenStyle(symbol), 0);
        EXPECT_EQ(GraphicGetLayer(symbol), 0);
        EXPECT_EQ(GraphicGetFields(symbol)->regenMethod, 0);
        // The entity: custom-entity mark, not closed, its point a selector that draws nothing.
        EXPECT_TRUE(GraphicGetFields(point)->flags & GF_SPECIAL_KIND);
        // NewPoint has run Regen, which must leave the entity without its regeneration mark.
        EXPECT_FALSE(GraphicGetFields(point)->flags & GF_REGEN);
        EXPECT_EQ(FlagsOf(point)[0] & 0xF1, 0xF0);
    }
}

// With size 2 the tips lie at radius 1, and the third point is the top one at (10, 21). Tips have
// even indices and inner corners odd ones, at about 0.382 of the tip radius as in a regular
// pentagram. The eleventh point must equal the first exactly, so its tolerance is 0.
TEST_F(PointTest, StarIsFiveTipsOfHalfTheSizeAroundThePoint) {
    Graphic* symbol = Symbol(NewPoint({10, 20}, 2, kSymbolStar));
    ASSERT_NE(symbol, nullptr);
    const std::vector<Point> points = PointsOf(symbol);
    ASSERT_EQ(points.size(), 11u);
    EXPECT_POINT(points[2], 10, 21, 1e-12);
    EXPECT_POINT(points[10], points[0].x, points[0].y, 0);
    for (std::size_t i = 0; i < 10; ++i) {
        const double radius = std::hypot(points[i].x - 10, points[i].y - 20);
        EXPECT_NEAR(radius, i % 2 == 0 ? 1.0 : 0.381968, 1e-5) << i;
    }
    EXPECT_EQ(PenDown(symbol),
              (std::vector<bool>{false, true, true, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(GraphicGetFields(symbol)->closed, 1);
    EXPECT_EQ(GraphicGetBrushStyle(symbol), 1);
}

// Size 3 is a diameter, hence both radii are 1.5. Unlike the other symbols the circle is an arc
// entity, so changing to the star must replace the child by one of another kind and can't just
// rewrite its points.
TEST_F(PointTest, CircleIsAFilledArcChildReplacedWhenTheTypeChanges) {
    Graphic* point = NewPoint({1, 2}, 3, kSymbolCircle);
    Graphic* circle = Symbol(point);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(GraphicGetFields(circle)->kind, GK_ARC);
    EXPECT_NEAR(ArcGetMajor(circle), 1.5, 1e-12);
    EXPECT_NEAR(ArcGetMinor(circle), 1.5, 1e-12);
    EXPECT_EQ(ArcIsComplete(circle), 1);
    EXPECT_POINT(erg::At(ArcGetCenter(circle)), 1, 2, 1e-12);
    EXPECT_EQ(GraphicGetBrushStyle(circle), 1);
    for (uint16_t flags : FlagsOf(circle)) {
        EXPECT_EQ(flags & 0xF0, 0x10);
    }

    SetInt(point, kPointType, kSymbolStar);
    // The circle pointer is not used after this call, since Regen replaces the child it refers to.
    Regen(point);
    Graphic* star = Symbol(point);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(GraphicGetFields(star)->kind, GK_GROUP);
    EXPECT_EQ(PointsOf(star).size(), 11u);
}

// Eleven points identify the star. The type is never set on the entity, so it can only have come
// from the drawing's variable.
TEST_F(PointTest, ADrawingsTypeShowsFromTheFirstRegen) {
    SetVariable("$POINTTYPE", 1);
    Graphic* point = NewEntity(kKey, {{0, 0}});
    Regen(point);
    EXPECT_EQ(PointsOf(Symbol(point)).size(), 11u);
}

TEST_F(PointTest, AnEntityWithoutVerticesGetsAnEmptySymbol) {
    // The dot is built as a group and the circle as an arc, so both ways of building a symbol meet
    // the missing vertex.
    for (uint32_t type : {kSymbolDot, kSymbolCircle}) {
        Graphic* point = NewEntity(kKey, {});
        SetInt(point, kPointType, type);
        Regen(point);
        Graphic* symbol = Symbol(point);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(PointsOf(symbol).size(), 0u) << type;
    }
}

TEST_F(PointTest, ADamagedTypeFieldIsReportedOnceAndReadAllTheSame) {
    Graphic* point = NewEntity(kKey, {{0, 0}});
    std::vector<uint8_t> image = erg::test::RecordImage(kPointRecordSize, 2, kImage);
    // The field holds four bytes just before the value at 40. The value itself is set to 2, which
    // differs from the default 0, so the reads below show that it is still taken from the damaged
    // record.
    erg::test::PutLeBytes(image, 36, 3, 4); // the type field of $POINTTYPE
    erg::test::PutLeBytes(image, 40, 2, 2);
    AddRecord(point, image);
    platform::HeadlessHost& host = platform::DefaultHeadlessHost();
    // Drops earlier calls, so that the count below covers just the two reads: the first reports
    // the damage and the second stays silent.
    host.ClearCalls();
    EXPECT_EQ(Int(point, kPointType), 2u);
    EXPECT_EQ(Int(point, kPointType), 2u);
    EXPECT_EQ(host.CallsNamed("MessageBox").size(), 1u);
    // The size is not checked.
    erg::test::PutLeBytes(image, 16, 3, 4);
    Graphic* other = NewEntity(kKey, {{0, 0}});
    AddRecord(other, image);
    EXPECT_DOUBLE_EQ(R8(other, kPointSize), 1.0);
}

TEST_F(PointTest, ContractDifferences) {
    platform::Module* module = platform::ModuleLoad("KDPNT32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    erg::test::ExpectExports(module, kKey, erg::test::kEntryPoints);
    auto init = reinterpret_cast<RegenMethodInitProc>(platform::ModuleSymbol(module, "KDW30POINTInit"));
    EXPECT_EQ(init(RegenMethodInternalTable()), 2);
    auto names = reinterpret_cast<RegenMethodGetIDsOfNamesProc>(
        platform::ModuleSymbol(module, "KDW30POINTGetIDsOfNames"));
    auto get =
        reinterpret_cast<RegenMethodGetPropertyProc>(platform::ModuleSymbol(module, "KDW30POINTGetProperty"));
    auto page =
        reinterpret_cast<RegenMethodGetPropPageProc>(platform::ModuleSymbol(module, "KDW30POINTGetPropPage"));
    // Property ids seen from outside are this base plus the local id: base + 1 is the type, base +
    // 2 the size, and base + 3 belongs to no property, so its read returns 0.
    const int32_t base = Base(kKey);

    Graphic* point = NewEntity(kKey, {{0, 0}});
    const char* type[] = {"$pointtype"};
    int32_t id = 0;
    // The lower-case name must find $POINTTYPE, so the lookup ignores case. A common property such
    // as Layer keeps its general id, without the base.
    EXPECT_EQ(names(point, type, 1, 0, &id), 1);
    EXPECT_EQ(id, base + 1);
    const char* layer[] = {"Layer"};
    EXPECT_EQ(names(point, layer, 1, 0, &id), 1);
    EXPECT_EQ(id, static_cast<int32_t>(PROP_LAYER));
    EXPECT_EQ(GraphicGetFields(point)->regenMethod, Method(kKey));

    // The own ids are told by the current App alone: any graphic's base + 2 is a point size.
    Graphic* plain = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(root_, plain);
    double size = 0;
    EXPECT_EQ(get(plain, static_cast<uint32_t>(base + 2), VT_R8, &size), 1);
    EXPECT_GT(size, 0.0);
    uint32_t number = 0;
    EXPECT_EQ(get(point, static_cast<uint32_t>(base + 3), VT_UI4, &number), 0);

    // No page without an application object; the graphic's method stays as it is.
    EXPECT_EQ(page(plain, nullptr), 0);
    EXPECT_EQ(GraphicGetFields(plain)->regenMethod, 0);
    // Comes last because init, names, get and page are addresses inside the module.
    platform::ModuleFree(module);
}

// The type shifts x and the size too, so every point differs: type 4 lies at x 5.5 with size 4.5.
// Mixed-up records would therefore show after the round trip.
TEST_F(PointTest, EveryTypeSurvivesTheNativeFormat) {
    for (uint32_t type : {kSymbolDot, kSymbolStar, kSymbolSquare, kSymbolCross, kSymbolCircle}) {
        NewPoint({1.5 + type, -2.25}, 0.5 + type, type);
    }
    ExpectRoundTrip(Regen);
}

} // namespace
} // namespace kdpoint::test
