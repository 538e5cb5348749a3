// What a user sees: a room drawn with the tools (double-line walls, a hatched floor, a point symbol
// at each corner, a two-line label) is saved through the native format, opened again, and every
// entity regenerates the same.
#include "DrawToolsFixture.h"

#include <cstdio>

#include "erg/PluginTestSupport.h"
#include "kddb/BrushStyle.h"
#include "kddb/Draw.h"
#include "kddb/Style.h"
#include "kddb/Text.h"

namespace kdwtest {
namespace {

class DrawScenarioTest : public DrawToolsFixture {
protected:
    // Every live graphic of the root with its children (generated ones after regeneration): kind,
    // method, closed flag, text and vertices to the digits.
    std::string Describe(Graphic* root, int digits) {
        std::string out;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL); g; g = GraphicNext(root, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->regenMethod)
                GraphicRegen(g);
            DescribeOne(g, digits, 0, &out);
        }
        return out;
    }
    void DescribeOne(Graphic* g, int digits, int depth, std::string* out) {
        const GraphicFields* f = GraphicGetFields(g);
        char method[64] = "";
        RegenMethodName(app_, f->regenMethod, method, sizeof method);
        char text[300] = "";
        if (f->kind == GK_TEXT)
            TextGetText(g, text, sizeof text);
        char line[512];
        std::snprintf(line, sizeof line, "%*s[%u %s closed%d '%s']", depth * 2, "", f->kind, method, f->closed, text);
        *out += line;
        for (const Point2& p : VerticesOf(g)) {
            std::snprintf(line, sizeof line, " %.*f,%.*f", digits, p.x + 0.0, digits, p.y + 0.0);
            *out += line;
        }
        *out += "\n";
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(g, &cursor, 0, GF_GENERATED); child;
             child = GraphicNext(g, &cursor, 0, GF_GENERATED))
            DescribeOne(child, digits, depth + 1, out);
    }
};

TEST_F(DrawScenarioTest, ARoomSurvivesSaveAndReopen) {
    // The walls: a closed double multiline.
    Start(32811);
    for (Point2 p : {Point2{10, 10}, Point2{60, 10}, Point2{60, 40}, Point2{10, 40}})
        Click(p.x, p.y);
    Local(37006);
    // The floor: a rectangle whose brush style is a vector pattern; the renderer hatches it.
    Start(32806);
    Click(12.5, 12.5); // off the pattern's lines, so that none grazes the outline
    Click(57.5, 37.5);
    Graphic* floor = LiveGraphics().back();
    const TableEntryID pattern = BrushStyleGetID(DrawingGetTable(drawing_, "_BrushStyles_"), "IUS");
    ASSERT_NE(pattern, 0);
    GraphicSetBrushStyle(floor, static_cast<uint16_t>(pattern));
    GraphicSetBrushScale(floor, 8.0);
    // What the renderer does with a graphic of a vector pattern: the pattern method, regenerated.
    GraphicGetFields(floor)->regenMethod = Method("KDW25BRUSH");
    ASSERT_NE(GraphicGetFields(floor)->regenMethod, 0);
    RegenMethodRegen(app_, GraphicGetFields(floor)->regenMethod, floor);
    ASSERT_GT(GeneratedCount(floor), 0u) << "the floor is hatched";
    Graphic* cursor = nullptr;
    EXPECT_GT(VerticesOf(GraphicFirst(floor, &cursor, 0, GF_GENERATED)).size(), 10u) << "with pattern lines";
    // A cross at each corner.
    Start(32821);
    for (Point2 p : {Point2{10, 10}, Point2{60, 10}, Point2{60, 40}, Point2{10, 40}})
        Click(p.x, p.y);
    // A two-line label.
    Start(32823);
    Click(35, 25);
    for (char c : std::string("Living"))
        Char(static_cast<unsigned char>(c));
    Char(13, kKeyShift);
    for (char c : std::string("Room"))
        Char(static_cast<unsigned char>(c));
    Click(35, 25);
    manager_->StopAllTools();

    ASSERT_EQ(LiveGraphics().size(), 7u);
    // A drawing file holds floats: compared to three decimals.
    const std::string before = Describe(root_, 3);
    EXPECT_NE(before.find("KDW25DblLine closed1"), std::string::npos) << before;
    EXPECT_NE(before.find("'Living\r\nRoom'"), std::string::npos) << before;
    EXPECT_NE(before.find("  ["), std::string::npos) << "the entities have generated children";

    erg::test::NativeFormat format;
    ASSERT_TRUE(format.Loaded()) << platform::ModuleLastError();
    const std::vector<uint8_t> bytes = format.Save(app_, drawing_, root_, false);
    Drawing* reopened = AppDrawingNew(app_, 1);
    ASSERT_NE(reopened, nullptr);
    Graphic* reopenedRoot = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(reopened, reopenedRoot);
    format.Load(app_, reopened, reopenedRoot, bytes);
    EXPECT_EQ(Describe(reopenedRoot, 3), before);
    DrawingDispose(&reopened);
}

} // namespace
} // namespace kdwtest
