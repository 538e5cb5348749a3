// The "Point" page driven as a user drives it: one point's values shown and changed, a selection of
// points with mixed values shown as mixed and left alone where the user did not touch them.
#include "PointMethod.h"

#include "erg/PageTestSupport.h"

#include "platform/UiIds.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kdpoint::test {
namespace {

using ui::testing::Click;

constexpr unsigned kPage = 10040;
constexpr int kSizeEdit = 101;
constexpr std::initializer_list<int> kTypeButtons = {102, 103, 104, 105, 106};

class PointPageTest : public erg::test::PageFixture {
protected:
    Graphic* AddPoint(double x, double y, double size, uint16_t type) {
        Graphic* point = AddEntity("KDW30POINT", {{x, y}});
        EXPECT_TRUE(PointProps().Set(point, kPointSize, erg::VT_R8, &size));
        EXPECT_TRUE(PointProps().Set(point, kPointType, erg::VT_UI2, &type));
        return point;
    }
    static double Size(Graphic* point) { return PointProps().GetR8(point, kPointSize, -1.0); }
    static uint16_t Type(Graphic* point) {
        uint16_t type = 0xEEEE;
        EXPECT_TRUE(PointProps().Get(point, kPointType, erg::VT_UI2, &type));
        return type;
    }
};

TEST_F(PointPageTest, OnePointShowsItsValuesAndOkWritesTheChanges) {
    Graphic* point = AddPoint(5, 5, 2.5, kSymbolStar);
    GraphicSetPenColor(point, 0x0000FF);
    Sheet();
    EXPECT_EQ(results, std::vector<int32_t>{1});
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        EXPECT_EQ(page.TabCaption(), "Point");
        EXPECT_EQ(Text(page, kSizeEdit), Linear(2.5));
        EXPECT_EQ(Chosen(page, kTypeButtons), 103);
        ASSERT_NE(page.PreviewGraphic(), nullptr);

        TypeOver(page, kSizeEdit, "3");
        Click(page, 106);
        // The preview follows the symbol at its own fixed size.
        EXPECT_EQ(Type(page.PreviewGraphic()), kSymbolCircle);
        EXPECT_DOUBLE_EQ(Size(page.PreviewGraphic()), 0.5);
        EXPECT_EQ(Type(point), kSymbolStar); // nothing written before OK
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_DOUBLE_EQ(Size(point), 3.0);
    EXPECT_EQ(Type(point), kSymbolCircle);
    EXPECT_EQ(GraphicGetPenColor(point), 0x0000FFu);
    EXPECT_EQ(GraphicGetLastPage(point), kPage);
}

// Two points with one value in common and one not: the page shows the common one, the other as
// mixed; OK writes what the user changed to both and leaves the mixed value as each point has it.
TEST_F(PointPageTest, MixedPointsShowMixedValuesAndKeepThem) {
    struct Case {
        const char* name;
        double sizes[2];
        uint16_t types[2];
        std::string shownSize; // empty: the size in the drawing's units
        int shownType;
        std::function<void(CGraphicPropertyPage&)> change;
        double newSizes[2];
        uint16_t newTypes[2];
    };
    const Case cases[] = {
        {"sizes differ", {1.0, 2.0}, {kSymbolStar, kSymbolStar}, "*****", 103,
         [](CGraphicPropertyPage& page) { Click(page, 104); }, {1.0, 2.0}, {kSymbolSquare, kSymbolSquare}},
        {"types differ", {2.0, 2.0}, {kSymbolStar, kSymbolCross}, "", -1,
         [](CGraphicPropertyPage& page) { TypeOver(page, kSizeEdit, "4"); }, {4.0, 4.0}, {kSymbolStar, kSymbolCross}},
        {"both differ, nothing changed", {1.0, 2.0}, {kSymbolDot, kSymbolCircle}, "*****", -1,
         [](CGraphicPropertyPage&) {}, {1.0, 2.0}, {kSymbolDot, kSymbolCircle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.reset();
        world.reset();
        results.clear();
        Graphic* a = AddPoint(0, 0, c.sizes[0], c.types[0]);
        Graphic* b = AddPoint(1, 1, c.sizes[1], c.types[1]);
        Sheet();
        EXPECT_EQ(results, (std::vector<int32_t>{1, 1}));
        const std::vector<std::string> captions = PageCaptions();
        EXPECT_EQ(std::count(captions.begin(), captions.end(), "Point"), 1);
        runner.ExpectDialog([&](ui::Dialog&) {
            CGraphicPropertyPage& page = Show(kPage);
            EXPECT_EQ(Text(page, kSizeEdit), c.shownSize.empty() ? Linear(c.sizes[0]) : c.shownSize);
            EXPECT_EQ(Chosen(page, kTypeButtons), c.shownType);
            c.change(page);
            Click(*sheet, ui::kIdOk);
        });
        EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
        EXPECT_DOUBLE_EQ(Size(a), c.newSizes[0]);
        EXPECT_DOUBLE_EQ(Size(b), c.newSizes[1]);
        EXPECT_EQ(Type(a), c.newTypes[0]);
        EXPECT_EQ(Type(b), c.newTypes[1]);
    }
}

} // namespace
} // namespace kdpoint::test
