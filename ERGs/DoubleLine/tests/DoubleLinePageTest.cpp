// The "Double Line" page driven as a user drives it: one double line's values shown and changed, a
// selection of double lines with mixed values shown as mixed and left alone where the user did not
// touch them.
#include "DoubleLineMethod.h"

#include "erg/PageTestSupport.h"

#include "kddb/Style.h"

#include "platform/UiIds.h"

#include <cmath>
#include <functional>
#include <iomanip>
#include <ostream>
#include <vector>

namespace kddbl::test {
namespace {

using ui::testing::Click;

constexpr unsigned kPage = 10020;
constexpr int kSeparation = 1001;
constexpr int kStartBox = 1002;
constexpr int kEndBox = 1003;
constexpr int kCenter = 1005, kRight = 1006, kLeft = 1004;
constexpr std::initializer_list<int> kReference = {kCenter, kRight, kLeft};

// Separation, alignment, start cap, end cap.
struct Values {
    double width;
    uint16_t alignment, startCap, endCap;
    // The separation as typed comes back through the drawing's units: equal to 12 digits.
    bool operator==(const Values& o) const {
        return std::fabs(width - o.width) <= 1e-12 * std::fabs(o.width) && alignment == o.alignment &&
               startCap == o.startCap && endCap == o.endCap;
    }
};

class DoubleLinePageTest : public erg::test::PageFixture {
protected:
    Graphic* AddLine(double y, const Values& v) {
        Graphic* line = AddEntity("KDW25DBLLINE", {{0, y}, {10, y}});
        EXPECT_TRUE(DoubleLineProps().Set(line, kLineWidth, erg::VT_R8, &v.width));
        EXPECT_TRUE(DoubleLineProps().Set(line, kAlignment, erg::VT_UI2, &v.alignment));
        EXPECT_TRUE(DoubleLineProps().Set(line, kStartCap, erg::VT_UI2, &v.startCap));
        EXPECT_TRUE(DoubleLineProps().Set(line, kEndCap, erg::VT_UI2, &v.endCap));
        return line;
    }
    static Values Read(Graphic* line) {
        Values v{DoubleLineProps().GetR8(line, kLineWidth, -1), 0xEEEE, 0xEEEE, 0xEEEE};
        EXPECT_TRUE(DoubleLineProps().Get(line, kAlignment, erg::VT_UI2, &v.alignment));
        EXPECT_TRUE(DoubleLineProps().Get(line, kStartCap, erg::VT_UI2, &v.startCap));
        EXPECT_TRUE(DoubleLineProps().Get(line, kEndCap, erg::VT_UI2, &v.endCap));
        return v;
    }
};

void PrintTo(const Values& v, std::ostream* out) {
    *out << "{" << std::setprecision(17) << v.width << ", " << v.alignment << ", " << v.startCap << ", " << v.endCap << "}";
}

TEST_F(DoubleLinePageTest, OneLineShowsItsValuesAndOkWritesTheChanges) {
    Graphic* line = AddLine(0, {2.0, 1, 1, 0});
    GraphicSetPenColor(line, 0x00FF00);
    Sheet();
    EXPECT_EQ(results, std::vector<int32_t>{1});
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        EXPECT_EQ(page.TabCaption(), "Double Line");
        EXPECT_EQ(Text(page, kSeparation), Linear(2.0));
        EXPECT_EQ(Chosen(page, kReference), kRight);
        EXPECT_EQ(CheckState(page, kStartBox), 1);
        EXPECT_EQ(CheckState(page, kEndBox), 0);
        ASSERT_NE(page.PreviewGraphic(), nullptr);
        EXPECT_EQ(GraphicGetPenColor(page.PreviewGraphic()), 0x00FF00u);

        TypeOver(page, kSeparation, "3");
        Click(page, kLeft);
        Click(page, kEndBox);
        // The preview follows at its own fixed separation.
        EXPECT_EQ(Read(page.PreviewGraphic()), (Values{0.45, 2, 1, 1}));
        EXPECT_EQ(Read(line), (Values{2.0, 1, 1, 0})); // nothing written before OK
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(Read(line), (Values{3.0, 2, 1, 1}));
    EXPECT_EQ(GraphicGetLastPage(line), kPage);
}

// Two double lines that differ in one value: the page shows the others, that one as mixed; OK
// writes what the user changed to both and leaves the mixed value as each line has it.
TEST_F(DoubleLinePageTest, MixedLinesShowMixedValuesAndKeepThem) {
    struct Case {
        const char* name;
        Values a, b;
        std::string shownWidth; // empty: the width in the drawing's units
        int shownReference, shownStart;
        std::function<void(CGraphicPropertyPage&)> change;
        Values newA, newB;
    };
    const Case cases[] = {
        {"separations differ", {1.0, 0, 0, 1}, {2.0, 0, 0, 1}, "*****", kCenter, 0,
         [](CGraphicPropertyPage& page) { Click(page, kRight); }, {1.0, 1, 0, 1}, {2.0, 1, 0, 1}},
        {"references differ", {2.0, 1, 1, 0}, {2.0, 2, 1, 0}, "", -1, 1,
         [](CGraphicPropertyPage& page) { Click(page, kStartBox); }, {2.0, 1, 0, 0}, {2.0, 2, 0, 0}},
        {"start caps differ", {2.0, 0, 0, 0}, {2.0, 0, 1, 0}, "", kCenter, 2,
         [](CGraphicPropertyPage& page) { TypeOver(page, kSeparation, "5"); }, {5.0, 0, 0, 0}, {5.0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.reset();
        world.reset();
        results.clear();
        Graphic* a = AddLine(0, c.a);
        Graphic* b = AddLine(5, c.b);
        Sheet();
        EXPECT_EQ(results, (std::vector<int32_t>{1, 1}));
        runner.ExpectDialog([&](ui::Dialog&) {
            CGraphicPropertyPage& page = Show(kPage);
            EXPECT_EQ(Text(page, kSeparation), c.shownWidth.empty() ? Linear(c.a.width) : c.shownWidth);
            EXPECT_EQ(Chosen(page, kReference), c.shownReference);
            EXPECT_EQ(CheckState(page, kStartBox), c.shownStart);
            c.change(page);
            Click(*sheet, ui::kIdOk);
        });
        EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
        EXPECT_EQ(Read(a), c.newA);
        EXPECT_EQ(Read(b), c.newB);
    }
}

} // namespace
} // namespace kddbl::test
