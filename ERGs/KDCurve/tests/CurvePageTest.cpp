// The "Curve" page driven as a user drives it: one curve's values shown and changed, a selection of
// curves with mixed values shown as mixed and left alone where the user did not touch them.
#include "CurveMethod.h"

#include "erg/PageTestSupport.h"

#include "kddb/Style.h"

#include "platform/UiIds.h"

#include <functional>
#include <ostream>
#include <vector>

namespace kdcurve::test {
namespace {

using ui::testing::Click;

constexpr unsigned kPage = 10010;
constexpr int kSegmentsEdit = 101;
constexpr int kFrameBox = 103;
constexpr int kSplineButton = 104, kBezierButton = 105;
constexpr std::initializer_list<int> kTypeButtons = {kSplineButton, kBezierButton};

// Segments, frame, type.
struct Values {
    uint16_t segments, frame, type;
    bool operator==(const Values&) const = default;
};

void PrintTo(const Values& v, std::ostream* out) {
    *out << "{" << v.segments << ", " << v.frame << ", " << v.type << "}";
}

class CurvePageTest : public erg::test::PageFixture {
protected:
    Graphic* AddCurve(double y, const Values& v) {
        Graphic* curve = AddEntity("KDW30CURVE", {{0, y}, {1, y + 1}, {2, y}});
        EXPECT_TRUE(CurveProps().Set(curve, kSegments, erg::VT_UI2, &v.segments));
        EXPECT_TRUE(CurveProps().Set(curve, kFrame, erg::VT_UI2, &v.frame));
        EXPECT_TRUE(CurveProps().Set(curve, kCurveType, erg::VT_UI2, &v.type));
        return curve;
    }
    static Values Read(Graphic* curve) {
        Values v{0xEEEE, 0xEEEE, 0xEEEE};
        EXPECT_TRUE(CurveProps().Get(curve, kSegments, erg::VT_UI2, &v.segments));
        EXPECT_TRUE(CurveProps().Get(curve, kFrame, erg::VT_UI2, &v.frame));
        EXPECT_TRUE(CurveProps().Get(curve, kCurveType, erg::VT_UI2, &v.type));
        return v;
    }
};

TEST_F(CurvePageTest, OneCurveShowsItsValuesAndOkWritesTheChanges) {
    Graphic* curve = AddCurve(0, {30, 0, kBezier});
    GraphicSetPenColor(curve, 0x00FF00);
    Sheet();
    EXPECT_EQ(results, std::vector<int32_t>{1});
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        EXPECT_EQ(page.TabCaption(), "Curve");
        EXPECT_EQ(Text(page, kSegmentsEdit), "30");
        EXPECT_EQ(CheckState(page, kFrameBox), 0);
        EXPECT_EQ(Chosen(page, kTypeButtons), kBezierButton);
        ASSERT_NE(page.PreviewGraphic(), nullptr);
        EXPECT_EQ(GraphicGetPenColor(page.PreviewGraphic()), 0x00FF00u);

        TypeOver(page, kSegmentsEdit, "12");
        Click(page, kFrameBox);
        Click(page, kSplineButton);
        EXPECT_EQ(Read(page.PreviewGraphic()), (Values{12, 1, kSpline})); // the preview follows
        EXPECT_EQ(Read(curve), (Values{30, 0, kBezier})); // nothing written before OK
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(Read(curve), (Values{12, 1, kSpline}));
    EXPECT_EQ(GraphicGetLastPage(curve), kPage);
}

// Two curves that differ in one value: the page shows the others, that one as mixed; OK writes
// what the user changed to both and leaves the mixed value as each curve has it.
TEST_F(CurvePageTest, MixedCurvesShowMixedValuesAndKeepThem) {
    struct Case {
        const char* name;
        Values a, b;
        std::string shownSegments;
        int shownFrame, shownType;
        std::function<void(CGraphicPropertyPage&)> change;
        Values newA, newB;
    };
    const Case cases[] = {
        {"segments differ", {10, 1, kSpline}, {20, 1, kSpline}, "*****", 1, kSplineButton,
         [](CGraphicPropertyPage& page) { Click(page, kBezierButton); }, {10, 1, kBezier}, {20, 1, kBezier}},
        {"frames differ", {30, 0, kBezier}, {30, 1, kBezier}, "30", 2, kBezierButton,
         [](CGraphicPropertyPage& page) { TypeOver(page, kSegmentsEdit, "50"); }, {50, 0, kBezier},
         {50, 1, kBezier}},
        {"types differ, nothing changed", {30, 0, kSpline}, {30, 0, kBezier}, "30", 0, -1,
         [](CGraphicPropertyPage&) {}, {30, 0, kSpline}, {30, 0, kBezier}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.reset();
        world.reset();
        results.clear();
        Graphic* a = AddCurve(0, c.a);
        Graphic* b = AddCurve(5, c.b);
        Sheet();
        EXPECT_EQ(results, (std::vector<int32_t>{1, 1}));
        runner.ExpectDialog([&](ui::Dialog&) {
            CGraphicPropertyPage& page = Show(kPage);
            EXPECT_EQ(Text(page, kSegmentsEdit), c.shownSegments);
            EXPECT_EQ(CheckState(page, kFrameBox), c.shownFrame);
            EXPECT_EQ(Chosen(page, kTypeButtons), c.shownType);
            c.change(page);
            Click(*sheet, ui::kIdOk);
        });
        EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
        EXPECT_EQ(Read(a), c.newA);
        EXPECT_EQ(Read(b), c.newB);
    }
}

} // namespace
} // namespace kdcurve::test
