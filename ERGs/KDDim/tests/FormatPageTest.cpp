// The "Format" page driven as a user drives it: dimensions of different values shown as
// indeterminate, a change written to every edited dimension, the controls that depend on others,
// and the preview's sample dimension.
#include "DimFormatPage.h"
#include "DimProperties.h"

#include "erg/PageTestSupport.h"

#include "kdprop/FontControls.h"


#include "platform/UiIds.h"

#include <QComboBox>
#include <QLineEdit>

namespace kddim::test {
namespace {

using ui::testing::Click;

// kPage selects the page to show, and kHeight is the item id of its text height combo box. The
// tests give the other item ids as plain numbers.
constexpr unsigned kPage = 10000;
constexpr int kHeight = 32001;

// Opens the property sheet on real dimensions, works its controls with keys and clicks, and then
// reads the properties back. The order matters: the dimensions are added first, Sheet builds the
// sheet for them, and the script goes to the runner before DoModal, which returns once the script
// has clicked OK or Cancel. Written values are checked after DoModal, the state of the controls
// inside the script.
class FormatPageTest : public erg::test::PageFixture {
protected:
    Graphic* AddDimension(double height) {
        Graphic* d = AddEntity("KDW25DimLin", {{0, 0}, {0, 0}, {10, 0}, {5, 5}, {5, 5}, {5, 5}});
        EXPECT_TRUE(DimProps().Set(d, kDimTxt, erg::VT_R8, &height));
        return d;
    }
    // The fallback of -1 is no height used here, so a property that is absent fails the
    // comparison. The 0xEEEE in Word serves the same purpose.
    static double Height(Graphic* d) { return DimProps().GetR8(d, kDimTxt, -1.0); }
    static uint32_t Word(Graphic* d, uint32_t id) { return DimProps().GetInt(d, id, 0xEEEE); }
    static QComboBox* Combo(ui::Wnd& page, int id) { return dynamic_cast<QComboBox*>(page.GetDlgItem(id)); }
    // Works with key events because a line edit reports text typed by the user differently from
    // text set by the program. The combo box must be editable. A failed assertion leaves just this
    // helper, and the calling script goes on.
    static void TypeInCombo(QComboBox* combo, const std::string& text) {
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo->lineEdit(), ui::ToQString(text));
    }
    // Sets the neighbouring entry by program and takes the last step with an arrow key, so the
    // combo box reports a choice by the user. For index 10 it sets 9 and presses Down; for index 0
    // it sets 1 and presses Up. The list therefore needs at least two entries.
    static void Choose(QComboBox* combo, int index) {
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        const bool fromAbove = index > 0;
        combo->setCurrentIndex(fromAbove ? index - 1 : index + 1);
        QTest::keyClick(combo, fromAbove ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(combo->currentIndex(), index);
    }
    // An item that does not exist counts as disabled.
    static bool Enabled(ui::Wnd& page, int id) { return page.GetDlgItem(id) && page.GetDlgItem(id)->isEnabled(); }
    static bool Visible(CGraphicPropertyPage& page, int id) {
        // Asks whether the item would show if the page did, so the answer does not depend on the
        // page itself being visible.
        return page.GetDlgItem(id) && page.GetDlgItem(id)->isVisibleTo(&page);
    }
};

TEST_F(FormatPageTest, TwoHeightsShowIndeterminateAndAChangeGoesToBoth) {
    Graphic* a = AddDimension(0.18);
    Graphic* b = AddDimension(0.25);
    Sheet();
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1}));
    const std::vector<std::string> captions = PageCaptions();
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Format"), 1) << "one page for both";
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        auto* format = dynamic_cast<CDimensionFormatPage*>(&page);
        ASSERT_NE(format, nullptr);
        // Infinity is the page's marker for heights that differ; the combo box shows it as empty
        // text.
        EXPECT_TRUE(std::isinf(format->TextHeight())) << "the merged height is indeterminate";
        EXPECT_EQ(Combo(page, kHeight)->currentText().toStdString(), "") << "no height shown";
        TypeInCombo(Combo(page, kHeight), "0.3");
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    // The page reads the typed text in the drawing's units, so the expected height comes from the
    // same conversion and not from a literal 0.3.
    double expected = 0;
    ASSERT_NE(FontTextToUnit(World().drawing, kUnitModeWorld, "0.3", &expected), 0);
    EXPECT_NEAR(Height(a), expected, 1e-9);
    EXPECT_NEAR(Height(b), expected, 1e-9);
}

TEST_F(FormatPageTest, AnUntouchedIndeterminateHeightChangesNeither) {
    Graphic* a = AddDimension(0.18);
    Graphic* b = AddDimension(0.25);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        // Changes the text position and leaves the height alone. OK must then write the position
        // to both dimensions without writing the merged height over 0.18 and 0.25.
        Click(page, 163); // Above
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_DOUBLE_EQ(Height(a), 0.18);
    EXPECT_DOUBLE_EQ(Height(b), 0.25);
    EXPECT_EQ(Word(a, kDimTad), 1u);
    EXPECT_EQ(Word(b, kDimTad), 1u);
}

TEST_F(FormatPageTest, DifferingSwitchesShowMixedAndKeepEachDimensionsOwn) {
    Graphic* a = AddDimension(0.18);
    Graphic* b = AddDimension(0.18);
    // Set takes the value through a pointer, so the variable must have the width that the type
    // names: 16 bits for VT_UI2.
    uint16_t on = 1, off = 0;
    ASSERT_TRUE(DimProps().Set(a, kDimTix, erg::VT_UI2, &on));
    ASSERT_TRUE(DimProps().Set(b, kDimTix, erg::VT_UI2, &off));
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        EXPECT_EQ(CheckState(page, 111), 2) << "the inside switch differs";
        EXPECT_FALSE(Combo(page, kHeight)->currentText().isEmpty()) << "the common height is shown";
        // The index in the list equals the stored value, so entry 10 is read back as 10 from both
        // dimensions. The mixed switch is not touched and each dimension keeps its own setting.
        Choose(Combo(page, 116), 10); // the second arrowhead becomes a tick on both
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(Word(a, kDimTix), 1u);
    EXPECT_EQ(Word(b, kDimTix), 0u);
    EXPECT_EQ(Word(a, kDimBlk2), 10u);
    EXPECT_EQ(Word(b, kDimBlk2), 10u);
    EXPECT_DOUBLE_EQ(Height(a), 0.18);
}

TEST_F(FormatPageTest, ControlsFollowTheArrowheadsAndThePosition) {
    AddDimension(0.18);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        EXPECT_EQ(page.TabCaption(), "Format");
        QComboBox* first = Combo(page, 114);
        QComboBox* second = Combo(page, 116);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->count(), 11);
        EXPECT_EQ(first->itemText(10).toStdString(), "Tick");
        Click(page, 162);
        EXPECT_TRUE(Enabled(page, 110)) << "On Line shows its adjustment";
        Click(page, 163);
        EXPECT_FALSE(Enabled(page, 110));
        EXPECT_FALSE(Enabled(page, 109));
        Choose(first, 10);
        EXPECT_TRUE(Enabled(page, 120)) << "a tick has an extension";
        // Both arrowheads are put on entry 0 before the extension is expected to be disabled, so
        // no tick is left at either end.
        Choose(first, 0);
        Choose(second, 0);
        EXPECT_FALSE(Enabled(page, 120));
        EXPECT_FALSE(Visible(page, 121)) << "associativity is for the defaults only";
        Click(*sheet, ui::kIdCancel);
    });
    sheet->DoModal();
}

TEST_F(FormatPageTest, ThePreviewIsASampleOfTheMethodWithScaledSizes) {
    AddDimension(0.18);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        CGraphicPropertyPage& page = Show(kPage);
        auto* format = dynamic_cast<CDimensionFormatPage*>(&page);
        ASSERT_NE(format, nullptr);
        EXPECT_DOUBLE_EQ(format->TextHeightLimit(), 0.36);
        Graphic* preview = page.PreviewGraphic();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(GraphicGetFields(preview)->regenMethod, RegenMethodFromName(World().app, "KDW25DimLin"));
        EXPECT_EQ(GraphicVertexCount(preview, 0, 0xFFFF), 6u);
        // The height typed is above the limit of 0.36. The preview is the graphic fetched before
        // the typing, so the page must change it in place, and it is read while the sheet is still
        // open.
        TypeInCombo(Combo(page, kHeight), "1.0");
        EXPECT_NEAR(Height(preview), 0.175, 1e-12) << "above the limit the sample shows its largest text";
        Click(*sheet, ui::kIdCancel);
    });
    sheet->DoModal();
}

} // namespace
} // namespace kddim::test
