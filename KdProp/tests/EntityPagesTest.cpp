// The Pen, Brush, Text and Block Insertion pages driven as a user drives them: values picked and
// typed, the preview following, OK writing to the graphics, mixed selections left alone.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>
#include <numbers>

#include "SheetFixture.h"
#include "kdprop/ColorControl.h"
#include "kdprop/EntityPages.h"
#include "kdprop/FontControls.h"

#include "kddb/BrushStyle.h"
#include "kddb/DrawingScale.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/Controls.h"
#include "platform/UiIds.h"

namespace kdprop::test {
namespace {

using ui::testing::Click;
using ui::testing::Type;

// Each test puts graphics into a drawing through World(), builds the sheet over them with Sheet(),
// hands runner.ExpectDialog a lambda that plays the user, and calls DoModal, whose result tells
// how the dialog ended. The lambda picks a page with Show, works its controls with keys and clicks
// and checks the page's preview; the graphics are read again after DoModal. Settings a page
// depends on, such as units, go into the drawing before Sheet(), and the lambda is registered
// before DoModal. Placement makes the matrices for the insertion tests, which take placements
// apart and compose them again.
constexpr uint16_t kVarLuPaper3 = 20534;
// Graphics hold their angles in radians while the brush and insertion fields take degrees here, so
// a field showing 10 corresponds to 10 * kDegree, about 0.1745, in the graphic.
constexpr double kDegree = std::numbers::pi / 180.0;

class EntityPagesTest : public SheetFixture {
protected:
    // The page of the template, made current.
    template <class Page>
    Page& Show(unsigned templateId) {
        // The id selects the page and the cast checks its class, so both arguments must belong
        // together. EXPECT is used because ASSERT leaves with a bare return, which a function
        // returning a reference cannot do.
        auto* page = dynamic_cast<Page*>(sheet->FindPage(static_cast<uint16_t>(templateId)));
        EXPECT_NE(page, nullptr);
        sheet->SetActivePage(page);
        return *page;
    }
    // Picks the item of the combo as a user does, with the arrow keys.
    static void Choose(QComboBox* combo, int index) {
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(index, 0);
        combo->setFocus();
        // The combo is first set to a neighbour and then moved one step by key, because Qt emits
        // activated for a user's choice but not for setCurrentIndex. Index 3 is reached from 2
        // with Down; index 0 has nothing above it and is reached from 1 with Up, so it needs a
        // second item in the combo.
        const bool fromAbove = index > 0;
        combo->setCurrentIndex(fromAbove ? index - 1 : index + 1);
        QTest::keyClick(combo, fromAbove ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(combo->currentIndex(), index);
    }
    // Returns the first item with this value. A value that is not in the list gives -1, which
    // Choose rejects with its ASSERT_GE, so the result can be passed on without a check.
    static int ItemOf(CComboControl* combo, unsigned long value) {
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetItemValue(i, nullptr) == value)
                return i;
        }
        return -1;
    }
    // Moves the list's selection onto the item of the value with the arrow keys.
    static void ClickItem(CListControl* list, unsigned long value) {
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetItemValue(i, nullptr) != value)
                continue;
            list->setFocus();
            const bool fromAbove = i > 0;
            // The same one-step approach as in Choose: the neighbouring row becomes current for a
            // moment, then the key moves onto row i. Row 0 is entered from row 1 with Up, so the
            // list must have at least two rows.
            list->setCurrentRow(fromAbove ? i - 1 : i + 1);
            QTest::keyClick(list->viewport(), fromAbove ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(list->currentRow(), i);
            return;
        }
        // Reached when the loop ends without a match. The failure is recorded but does not stop
        // the caller, which goes on with the old selection.
        ADD_FAILURE() << "no item " << value;
    }
    // Works on editable combos only, since others have no line edit. The Delete key empties the
    // field first, so the page sees a change to empty text and then one for each character: typing
    // 0.5 passes through "", "0" and "0." before the final text.
    static void TypeInCombo(QComboBox* combo, const std::string& text) {
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo->lineEdit(), ui::ToQString(text));
    }
    // Types over the whole text of the edit, as a user who selects it all and types.
    static void TypeOver(ui::Wnd& page, int id, const std::string& text) {
        auto* edit = dynamic_cast<QLineEdit*>(page.GetDlgItem(id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // With everything selected the first key replaces the old text, so unlike TypeInCombo this
        // does not pass through an empty field. Typing 5000 gives 5, 50, 500 and 5000 in turn.
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
    }
    Table* LineStyles() { return LineStyleGetHandle(World().drawing); }
};

// Select a line, open Properties, change its colour, width and style on the Pen page with the
// preview following, press OK: the line has them.
TEST_F(EntityPagesTest, ThePenPageSetsColourWidthAndStyle) {
    // Colours carry red in the low byte: 0x0000FF is red, 0x00FF00 green and 0xFF0000 blue.
    Graphic* line = World().AddLine(0, 0, 10, 5, 0x0000FF);
    // The third paper unit decides how a typed device width is read. It is set to millimetres
    // before the sheet is built, so that 0.5 typed below means half a millimetre.
    TableSetStringVar(DrawingGetTable(World().drawing, "_DrawingDefaults_"), kVarLuPaper3, "mm");
    const TableEntryID dashed = LineStyleGetID(LineStyles(), "DASHED");
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& pen = Show<CLinePage>(kIdPenPage);
        Graphic* preview = pen.PreviewGraphic();
        ASSERT_NE(preview, nullptr);
        auto* colours = dynamic_cast<CComboControl*>(pen.GetDlgItem(32005));
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->GetItemValue(colours->GetCurSel(), nullptr), 0x0000FFu);
        EXPECT_EQ(ui::GetWindowText(pen.GetDlgItem(109)), "Device");
        EXPECT_EQ(pen.GetDlgItemText(112), "CONTINUOUS");

        Choose(colours, ItemOf(colours, 0x00FF00));
        EXPECT_EQ(GraphicGetPenColor(preview), 0x00FF00u);
        TypeInCombo(dynamic_cast<QComboBox*>(pen.GetDlgItem(103)), "0.5");
        // Widths are kept in inches: 0.5 mm / 25.4 is about 0.0197. The preview has it as soon as
        // the text is typed, without the focus leaving the combo.
        EXPECT_FLOAT_EQ(GraphicGetPenWidth(preview), 0.5 / 25.4);
        ClickItem(dynamic_cast<CListControl*>(pen.GetDlgItem(32021)), dashed);
        EXPECT_EQ(GraphicGetPenStyle(preview), dashed);
        EXPECT_EQ(pen.GetDlgItemText(112), "DASHED");
        EXPECT_EQ(GraphicGetPenColor(line), 0x0000FFu); // nothing written before OK
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(GraphicGetPenColor(line), 0x00FF00u);
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(line), 0.5 / 25.4);
    EXPECT_EQ(GraphicGetPenStyle(line), dashed);
    // 2 is the Device scaling that combo 109 showed at the start; World is 0. It was not touched,
    // so it has to come through OK unchanged next to the new width.
    EXPECT_EQ(GraphicGetScaleSystem(line), 2);
    // OK also records in the graphic which page was current when the sheet closed.
    EXPECT_EQ(GraphicGetLastPage(line), kIdPenPage);
}

TEST_F(EntityPagesTest, MixedPensShowAsMixedAndStayUntouched) {
    Graphic* a = World().AddLine(0, 0, 1, 0, 0x0000FF);
    Graphic* b = World().AddLine(0, 1, 1, 1, 0xFF0000);
    // The two lines are made to differ in every attribute the page shows, so that each control has
    // to find its own way of showing a mixed value. Line a keeps the default scale of 1.0 and the
    // default scaling of 2, which the checks after OK rely on.
    GraphicSetPenWidth(a, 0.01);
    GraphicSetPenWidth(b, 0.02);
    GraphicSetPenScale(b, 2.0);
    GraphicSetPenAlignment(a, 1);
    GraphicSetPenAlignment(b, 0);
    GraphicSetScaleSystem(b, 0);
    GraphicSetPenStyle(a, kAttrByLayer);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& pen = Show<CLinePage>(kIdPenPage);
        auto* colours = dynamic_cast<CComboControl*>(pen.GetDlgItem(32005));
        // A mixed value looks different by control: no current item in a list combo, asterisks in
        // the width, the word Indeterminate in the dash scale and the style name, and state 2 in
        // the check box. None of these texts may be read back as a value on OK.
        EXPECT_EQ(colours->GetCurSel(), -1);
        EXPECT_EQ(ui::GetWindowText(pen.GetDlgItem(103)), "*****");
        EXPECT_EQ(ui::GetWindowText(pen.GetDlgItem(104)), "Indeterminate");
        EXPECT_EQ(dynamic_cast<QComboBox*>(pen.GetDlgItem(109))->currentIndex(), -1);
        EXPECT_EQ(pen.IsDlgButtonChecked(110), 2);
        EXPECT_EQ(pen.GetDlgItemText(112), "Indeterminate");
        // The third state is left with a click and never comes back.
        Click(pen, 110);
        EXPECT_EQ(pen.IsDlgButtonChecked(110), 0);
        Click(pen, 110);
        EXPECT_EQ(pen.IsDlgButtonChecked(110), 1);
        Click(pen, 110);
        EXPECT_EQ(pen.IsDlgButtonChecked(110), 0);
        // Alignment has gone through 2, 0, 1 and 0 and ends cleared. A clicked box counts as
        // changed, so line a loses its alignment of 1, while the attributes nobody touched keep
        // their two different values.
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(GraphicGetPenColor(a), 0x0000FFu);
    EXPECT_EQ(GraphicGetPenColor(b), 0xFF0000u);
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(a), 0.01);
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(b), 0.02);
    EXPECT_EQ(GraphicGetPenScale(a), 1.0);
    EXPECT_EQ(GraphicGetPenScale(b), 2.0);
    EXPECT_EQ(GraphicGetScaleSystem(a), 2);
    EXPECT_EQ(GraphicGetScaleSystem(b), 0);
    EXPECT_EQ(GraphicGetPenStyle(a), kAttrByLayer);
    EXPECT_EQ(GraphicGetPenAlignment(a), 0); // the box was clicked: both written
    EXPECT_EQ(GraphicGetPenAlignment(b), 0);
}

TEST_F(EntityPagesTest, AWidthThatDoesNotReadKeepsThePage) {
    Graphic* line = World().AddLine(0, 0, 1, 0);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& pen = Show<CLinePage>(kIdPenPage);
        TypeInCombo(dynamic_cast<QComboBox*>(pen.GetDlgItem(103)), "thick");
        // The count is taken after the typing and just before OK, so the difference of one is the
        // beep of the refused exchange and nothing earlier.
        const int beeps = Beeps();
        Click(*sheet, ui::kIdOk);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(Beeps(), beeps + 1);
        // An editable combo passes its focus to the line edit inside it, so the focus counts as
        // returned when it is on the combo or on a child of it.
        QWidget* focus = sheet->focusWidget();
        EXPECT_TRUE(focus == pen.GetDlgItem(103) || (focus != nullptr && focus->parentWidget() == pen.GetDlgItem(103)))
            << (focus ? focus->metaObject()->className() : "none") << " " << (focus ? ui::ControlId(focus) : 0);
        // The unreadable text still stands in the field. Cancel has to end the sheet without
        // reading it, and the line keeps its width of 0.
        Click(*sheet, ui::kIdCancel);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdCancel));
    EXPECT_EQ(GraphicGetPenWidth(line), 0.0);
}

// A hatch angle that does not read fails the exchange (focus back, beep) instead of being dropped.
TEST_F(EntityPagesTest, TheBrushPageRefusesAnAngleThatDoesNotRead) {
    Graphic* circle = World().AddCircle(0, 0, 1);
    Table* brushes = DrawingGetTable(World().drawing, "_BrushStyles_");
    const TableEntryID l45 = BrushStyleGetID(brushes, "L45");
    // The hatch style is set before the sheet opens because the angle field is enabled for a
    // vector hatch; with the style None it would be disabled, as the next test shows.
    GraphicSetBrushStyle(circle, l45);
    GraphicSetBrushAngle(circle, 10 * kDegree);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& brush = Show<CBrushPage>(kIdBrushPage);
        EXPECT_TRUE(brush.GetDlgItem(106)->isEnabled()); // a vector hatch: the hatch controls work
        EXPECT_EQ(brush.GetDlgItemText(118), "Vector:");
        EXPECT_EQ(brush.GetDlgItemText(112), "L45");
        Type(brush, 106, "steep");
        const int beeps = Beeps();
        Click(*sheet, ui::kIdOk);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(Beeps(), beeps + 1);
        // The refused OK leaves the sheet open and usable: correcting the same field and pressing
        // OK again closes it, and 45 degrees arrives in the circle as 45 * kDegree, about 0.785.
        Type(brush, 106, "45");
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_FLOAT_EQ(GraphicGetBrushAngle(circle), 45 * kDegree);
}

TEST_F(EntityPagesTest, TheBrushStyleDecidesWhichControlsWork) {
    Graphic* circle = World().AddCircle(0, 0, 1);
    Graphic* other = World().AddCircle(3, 0, 1);
    // Two different angles make the angle field mixed from the start. The style is then changed
    // three times without touching that field, and both angles must still be there after OK.
    GraphicSetBrushAngle(circle, 10 * kDegree);
    GraphicSetBrushAngle(other, 20 * kDegree);
    Table* brushes = DrawingGetTable(World().drawing, "_BrushStyles_");
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& brush = Show<CBrushPage>(kIdBrushPage);
        EXPECT_EQ(ui::GetWindowText(brush.GetDlgItem(106)), "Indeterminate");
        auto* styles = dynamic_cast<CListControl*>(brush.GetDlgItem(32024));
        // The styles are walked from Solid to a hatch to None, so controls are seen being switched
        // on and off again within one session. 32006 is the colour, 105 the scale, 106 the angle
        // and 119 its up-down control.
        ClickItem(styles, 1); // Solid: a colour, no hatch
        EXPECT_TRUE(brush.GetDlgItem(32006)->isEnabled());
        EXPECT_FALSE(brush.GetDlgItem(105)->isEnabled());
        EXPECT_EQ(GraphicGetBrushStyle(brush.PreviewGraphic()), 1u);
        ClickItem(styles, BrushStyleGetID(brushes, "L45"));
        EXPECT_TRUE(brush.GetDlgItem(105)->isEnabled());
        EXPECT_TRUE(brush.GetDlgItem(119)->isEnabled());
        // One spacing of 0.5 is a twentieth of the unit square's width.
        EXPECT_FLOAT_EQ(GraphicGetBrushScale(brush.PreviewGraphic()), 1.0 / (0.5 * 20));
        // Style 0 draws nothing, so colour and hatch controls are disabled together. It is also
        // the style on OK, which shows that disabling a field does not write its mixed content.
        ClickItem(styles, 0);
        EXPECT_FALSE(brush.GetDlgItem(32006)->isEnabled());
        EXPECT_FALSE(brush.GetDlgItem(106)->isEnabled());
        EXPECT_EQ(brush.GetDlgItemText(118), "");
        EXPECT_EQ(brush.GetDlgItemText(112), "None");
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(GraphicGetBrushStyle(circle), 0u);
    EXPECT_FLOAT_EQ(GraphicGetBrushAngle(circle), 10 * kDegree); // the mixed angle untouched
    EXPECT_FLOAT_EQ(GraphicGetBrushAngle(other), 20 * kDegree);
}

TEST_F(EntityPagesTest, TheTextPageKeepsMixedStylesAndWritesWhatIsChanged) {
    Graphic* a = World().AddText("One", 2.0);
    Graphic* b = World().AddText("Two", 2.0);
    Graphic* c = World().AddText("Three", 3.0);
    // Each text has another combination of bold and italic, so the style combo has no current
    // item. Underline is set in two of the three and shows the third state; strikethrough is set
    // in none and starts cleared.
    GraphicSetTextStyle(a, 0x0002);         // bold
    GraphicSetTextStyle(b, 0x0100);         // underlined
    GraphicSetTextStyle(c, 0x0100 | 0x0001); // underlined italic
    GraphicSetTextFormat(a, 0);
    GraphicSetTextFormat(b, 1);
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& text = Show<CTextPage>(kIdTextPage);
        EXPECT_EQ(dynamic_cast<QComboBox*>(text.GetDlgItem(32002))->currentIndex(), -1);
        EXPECT_EQ(text.IsDlgButtonChecked(106), 2); // underline: mixed
        EXPECT_EQ(text.IsDlgButtonChecked(103), 0);
        for (int id : {108, 109, 110})
            EXPECT_EQ(text.IsDlgButtonChecked(id), 0) << id;
        EXPECT_NE(text.PreviewGraphic(), nullptr);
        Click(text, 103); // strike all of them through
        EXPECT_EQ(text.IsDlgButtonChecked(103), 1);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    // The click adds the bit 0x0004 to each text and leaves the others: 0x0002 becomes 0x0006,
    // 0x0100 becomes 0x0104 and 0x0101 becomes 0x0105. Writing one common style to all three would
    // lose the differences.
    EXPECT_EQ(GraphicGetTextStyle(a), 0x0002 | 0x0004);
    EXPECT_EQ(GraphicGetTextStyle(b), 0x0100 | 0x0004);
    EXPECT_EQ(GraphicGetTextStyle(c), 0x0100 | 0x0001 | 0x0004);
    EXPECT_EQ(GraphicGetTextFormat(a), 0);
    EXPECT_EQ(GraphicGetTextFormat(b), 1);
    double height = 0;
    // Page 0 answers for all selected graphics together. The heights 2, 2 and 3 have no common
    // value, so the call succeeds with HUGE_VAL as the mark of a mixed number; had OK written one
    // height, that height would come back.
    EXPECT_EQ(static_cast<CGraphicPropertyPage*>(sheet->GetPage(0))->GetPropText("TextSize", &height), 1);
    EXPECT_EQ(height, HUGE_VAL); // the mixed heights untouched
}

TEST_F(EntityPagesTest, TheAngleStepsRunOnceRoundInTheDrawingsAngleUnit) {
    const struct {
        uint16_t system;
        int upper;
    } cases[] = {{0, 359}, {1, 359}, {2, 399}, {3, 6}, {4, 359}, {5, 6}};
    // The upper end is the last whole step before a full turn: 360 gives 359, 400 gives 399, and 2
    // pi, about 6.28, gives 6. Including the full turn would offer the same direction twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        // The sheet goes first because it works on graphics of the drawing that the second reset
        // destroys. World() then starts a new drawing for the next unit.
        sheet.reset();
        world.reset();
        World().AddCircle(0, 0, 1);
        UnitsSetAngularSystem(DrawingGetTable(World().drawing, "_DrawingDefaults_"), c.system);
        Sheet();
        runner.ExpectDialog([&](ui::Dialog&) {
            auto& brush = Show<CBrushPage>(kIdBrushPage);
            auto* steps = dynamic_cast<ui::UpDown*>(brush.GetDlgItem(119));
            ASSERT_NE(steps, nullptr);
            EXPECT_EQ(steps->Lower(), 0);
            EXPECT_EQ(steps->Upper(), c.upper);
            EXPECT_EQ(steps->Buddy(), brush.GetDlgItem(106));
            Click(*sheet, ui::kIdCancel);
        });
        EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdCancel));
    }
}

// Device widths are typed in the third paper unit; World widths in the drawing's units, from the
// same list of the settings file.
TEST_F(EntityPagesTest, SwitchingTheWidthScalingRefillsTheWidths) {
    Graphic* line = World().AddLine(0, 0, 1, 0);
    GraphicSetPenWidth(line, 0.5);
    Table* variables = DrawingGetTable(World().drawing, "_DrawingDefaults_");
    TableSetStringVar(variables, kVarLuPaper3, "in");
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& pen = Show<CLinePage>(kIdPenPage);
        auto* widths = dynamic_cast<ui::ComboBox*>(pen.GetDlgItem(103));
        ASSERT_NE(widths, nullptr);
        // Reads the list afresh on each call, since switching the scaling replaces the items.
        const auto items = [&] {
            std::vector<std::string> texts;
            for (int i = 0; i < widths->GetCount(); ++i)
                texts.push_back(widths->GetLBText(i));
            return texts;
        };
        // The eight widths of "in", the line's own among them.
        EXPECT_EQ(items().size(), 8u);
        EXPECT_GE(widths->GetCurSel(), 0);
        Choose(dynamic_cast<QComboBox*>(pen.GetDlgItem(109)), 0); // World
        EXPECT_EQ(pen.ScaleSystem(), 0);
        std::vector<std::string> world;
        // These are the lengths of the settings file for inches. Each is read into a length and
        // written again in the drawing's units, because the World list shows the same lengths in
        // that form; comparing with the raw texts would depend on the unit format.
        for (const char* item : {"0.01 in", "0.02 in", "0.05 in", "0.1 in", "0.2 in", "0.5 in", "1 in", "2 in"}) {
            double length = 0;
            ASSERT_NE(DrawingStdTextToNumeric(World().drawing, item, &length, 0), 0) << item;
            char text[256] = "";
            DrawingStdNumericToText(World().drawing, length, text, sizeof text, 0);
            world.emplace_back(text);
        }
        for (const std::string& text : world)
            EXPECT_NE(widths->FindStringExact(-1, text), ui::kCbErr) << text;
        // The line's own width goes through the same conversion, so the refilled list must have it
        // selected and not fall back to another item.
        char shown[256] = "";
        DrawingStdNumericToText(World().drawing, GraphicGetPenWidth(line), shown, sizeof shown, 0);
        EXPECT_EQ(widths->GetLBText(widths->GetCurSel()), shown);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(GraphicGetScaleSystem(line), 0);
    // Switching the scaling changes how the width is shown, not the stored number: 0.5 before and
    // 0.5 after, with the scaling system now 0.
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(line), 0.5);
}

TEST_F(EntityPagesTest, ChangingTheFaceKeepsTheTypedHeight) {
    Graphic* text = World().AddText("Zandorin", 2.0, "Arial");
    std::string face;
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& page = Show<CTextPage>(kIdTextPage);
        auto* faces = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(32000));
        auto* sizes = dynamic_cast<QComboBox*>(page.GetDlgItem(32001));
        ASSERT_NE(faces, nullptr);
        // The test needs a second face to change to, so it stops here when there is just one.
        ASSERT_GT(faces->GetCount(), 1);
        EXPECT_EQ(faces->GetLBText(faces->GetCurSel()), "Arial");
        TypeInCombo(sizes, "1.2345");
        // Takes item 0, or item 1 when Arial itself is item 0, so the chosen face is sure to
        // differ from the current one. Its name is kept outside the lambda for the check after OK.
        const int other = faces->GetCurSel() == 0 ? 1 : 0;
        face = faces->GetLBText(other);
        Choose(faces, other);
        EXPECT_EQ(sizes->currentText().toStdString(), "1.2345");
        EXPECT_GE(sizes->currentIndex(), 0); // added to the new face's list and selected
        char shown[64] = "";
        GraphicGetTextFont(page.PreviewGraphic(), shown, sizeof shown);
        EXPECT_EQ(shown, face);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    char written[64] = "";
    GraphicGetTextFont(text, written, sizeof written);
    EXPECT_EQ(written, face);
    double expected = 0;
    // The expected height comes from the same text conversion, in World mode, so the test holds
    // whatever unit the drawing measures its text in.
    ASSERT_NE(FontTextToUnit(World().drawing, kUnitModeWorld, "1.2345", &expected), 0);
    double height = 0;
    EXPECT_EQ(static_cast<CGraphicPropertyPage*>(sheet->GetPage(0))->GetPropText("TextSize", &height), 1);
    EXPECT_FLOAT_EQ(height, expected);
}

// ---- the Block Insertion page ----

Matrix* Placement(double sx, double sy, double sz, double rx, double ry, double rz, double px, double py, double pz) {
    // Composes the placement onto a temporary insertion and reads the matrix off its vertices. The
    // caller owns the returned matrix and has to delete it.
    InsertPlacement p;
    p.scale[0] = sx, p.scale[1] = sy, p.scale[2] = sz;
    p.rotation[0] = rx, p.rotation[1] = ry, p.rotation[2] = rz;
    p.position[0] = px, p.position[1] = py, p.position[2] = pz;
    Graphic* probe = GraphicNewEx(GK_INSERT, nullptr, 0);
    // An insertion is described by four vertices: the origin and the tips of its three axes. They
    // have to exist before ComposePlacement, which gives them their coordinates.
    for (int i = 0; i < 4; ++i) {
        const Vertex v{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
        GraphicVertexAdd(probe, &v);
    }
    ComposePlacement(probe, p);
    // The braces clear the matrix, so the last column stays 0 except for the 1 set in the corner
    // below.
    auto* m = new Matrix{};
    const Vertex* o = GraphicVertexAt(probe, 0);
    for (int axis = 0; axis < 3; ++axis) {
        const Vertex* v = GraphicVertexAt(probe, axis + 1);
        // Each axis row is tip minus origin, which removes the position from it: origin (5, 0, 0)
        // and tip (7, 0, 0) give the row (2, 0, 0). The position itself goes into row 3.
        m->m[axis][0] = v->x - o->x, m->m[axis][1] = v->y - o->y, m->m[axis][2] = v->z - o->z;
    }
    m->m[3][0] = o->x, m->m[3][1] = o->y, m->m[3][2] = o->z, m->m[3][3] = 1;
    // The probe was never added to a drawing, so it is released here. The vertex pointers lead
    // into it, which is why all coordinates are copied first.
    GraphicDispose(&probe);
    return m;
}

TEST_F(EntityPagesTest, PlacementsComeApartAndTogetherAgain) {
    const struct {
        const char* what;
        double s[3], r[3], p[3];
    } cases[] = {
        {"identity", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        {"scaled, turned about Z, moved", {2, 2, 2}, {0, 0, 30 * kDegree}, {5, 0, 0}},
        {"mirrored", {1, 1, -1}, {0, 0, 0}, {1, 2, 3}},
        {"turned about all three axes", {1, 2, 3}, {20 * kDegree, -35 * kDegree, 110 * kDegree}, {-4, 7, 1.5}},
        {"turned about X only", {1, 1, 1}, {90 * kDegree, 0, 0}, {0, 0, 0}},
        {"turned about Y only", {0.5, 0.5, 0.5}, {0, 60 * kDegree, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix m{};
        {
            // The matrix is copied and freed at once, so the ASSERT further down can leave the
            // test without leaking it.
            Matrix* made = Placement(c.s[0], c.s[1], c.s[2], c.r[0], c.r[1], c.r[2], c.p[0], c.p[1], c.p[2]);
            m = *made;
            delete made;
        }
        Graphic* insertion = World().AddInsertion(&m);
        InsertPlacement got;
        ASSERT_TRUE(DecomposePlacement(insertion, got));
        for (int i = 0; i < 3; ++i) {
            // A placement can be described by more than one set of angles and signs; a mirror, for
            // instance, may be put on any axis with a matching turn. The cases therefore use the
            // form DecomposePlacement returns, with the mirror as a negative Z scale.
            EXPECT_NEAR(got.scale[i], c.s[i], 1e-12) << i;
            EXPECT_NEAR(got.rotation[i], c.r[i], 1e-12) << i;
            EXPECT_NEAR(got.position[i], c.p[i], 1e-12) << i;
        }
        // Composed again: the same vertices.
        std::vector<double> before;
        for (int i = 0; i < 4; ++i) {
            const Vertex* v = GraphicVertexAt(insertion, i);
            // The coordinates lie in one flat list, three for each vertex, so the y of vertex 2 is
            // before[3 * 2 + 1], element 7. They are taken before ComposePlacement overwrites the
            // vertices.
            before.insert(before.end(), {v->x, v->y, v->z});
        }
        ComposePlacement(insertion, got);
        for (int i = 0; i < 4; ++i) {
            const Vertex* v = GraphicVertexAt(insertion, i);
            EXPECT_NEAR(v->x, before[3 * i], 1e-12);
            EXPECT_NEAR(v->y, before[3 * i + 1], 1e-12);
            EXPECT_NEAR(v->z, before[3 * i + 2], 1e-12);
        }
    }
    // Fewer than four vertices give nothing; a flat axis gives no rotation.
    Graphic* bare = GraphicNewEx(GK_INSERT, nullptr, 0);
    InsertPlacement none;
    EXPECT_FALSE(DecomposePlacement(bare, none));
    GraphicDispose(&bare);
    Matrix flat{};
    flat.m[0][0] = 0, flat.m[0][1] = 1;  // X turned onto Y
    flat.m[1][0] = -1;                   // Y onto -X
    flat.m[3][3] = 1;                    // no Z at all
    InsertPlacement squashed;
    ASSERT_TRUE(DecomposePlacement(World().AddInsertion(&flat), squashed));
    // X and Y still describe a quarter turn, but a Z axis of length 0 has no direction to complete
    // the rotation with. The scale reports the 0 and the angle comes back as 0, not as 90 degrees.
    EXPECT_EQ(squashed.scale[2], 0.0);
    EXPECT_EQ(squashed.rotation[2], 0.0);
}

TEST_F(EntityPagesTest, TheInsertionPageShowsTheCommonPlacementAndWritesOnlyTheChangedField) {
    // Both insertions share scale, rotation and Z position and differ in X and Y position. Fields
    // 107 and 108 therefore show asterisks and the other seven a common value.
    Matrix* first = Placement(2, 2, 2, 0, 0, 30 * kDegree, 5, 0, 0);
    Matrix* second = Placement(2, 2, 2, 0, 0, 30 * kDegree, 1, 2.123456789, 0);
    Graphic* a = World().AddInsertion(first);
    Graphic* b = World().AddInsertion(second);
    delete first;
    delete second;
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        auto& page = Show<CInsertPage>(kIdInsertPage);
        const struct {
            int id;
            const char* text;
        } shown[] = {{101, "2"}, {102, "2"}, {103, "2"}, {104, "0"}, {105, "0"},
                     {106, "30"}, {107, "*****"}, {108, "*****"}, {109, "0"}};
        for (const auto& field : shown)
            EXPECT_EQ(ui::GetWindowText(page.GetDlgItem(field.id)), field.text) << field.id;
        // The preview block is in the drawing while the page lives; typing turns the preview.
        Table* blocks = BlocksFromDrawing(World().drawing);
        EXPECT_NE(BlocksFindBlock(blocks, "$PREVIEW_BLOCK"), 0);
        ASSERT_NE(page.PreviewGraphic(), nullptr);
        Type(page, 106, "90");
        InsertPlacement preview;
        ASSERT_TRUE(DecomposePlacement(page.PreviewGraphic(), preview));
        EXPECT_NEAR(preview.rotation[2], 90 * kDegree, 1e-9);
        // The angle is typed back to its first value, so after OK both insertions must still be
        // turned by 30 degrees although the field was edited in between.
        Type(page, 106, "30");
        // A scale out of range is reported while typing.
        const std::size_t reports = Host().CallsNamed("MessageBox").size();
        // Four keys are typed, and exactly one report is expected for them. TypeOver is used so
        // that no empty field comes into the count.
        TypeOver(page, 101, "5000");
        EXPECT_EQ(Host().CallsNamed("MessageBox").size(), reports + 1);
        TypeOver(page, 101, "3");
        EXPECT_EQ(Host().CallsNamed("MessageBox").size(), reports + 1);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    InsertPlacement pa, pb;
    ASSERT_TRUE(DecomposePlacement(a, pa));
    ASSERT_TRUE(DecomposePlacement(b, pb));
    EXPECT_NEAR(pa.scale[0], 3, 1e-12);
    EXPECT_NEAR(pb.scale[0], 3, 1e-12);
    // Changing the X scale composes the whole placement again, so the neighbouring scale, the
    // rotation and the two different positions are checked for having survived it.
    EXPECT_NEAR(pa.scale[1], 2, 1e-12);
    EXPECT_NEAR(pa.rotation[2], 30 * kDegree, 1e-12);
    EXPECT_NEAR(pa.position[0], 5, 1e-12);
    EXPECT_NEAR(pb.position[0], 1, 1e-12);
    EXPECT_NEAR(pb.position[1], 2.123456789, 1e-12); // not the digits the field showed
    EXPECT_EQ(GraphicGetLastPage(a), kIdInsertPage);
    // The preview block lives as long as the page, and the page goes with the sheet, so the sheet
    // is destroyed before the block table is searched.
    sheet.reset();
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(World().drawing), "$PREVIEW_BLOCK"), 0);
}

TEST_F(EntityPagesTest, OkWithoutChangesLeavesAnInsertionAsItWas) {
    // The numbers have more digits than a field is likely to show, and angles that are no round
    // number of degrees, so reading the fields back or composing again would disturb the last
    // digits.
    Matrix* placed = Placement(1.1, 0.7, 1, 0.123456789, 0.2, 1.0, 1234.56789012, -0.000123456, 7);
    Graphic* insertion = World().AddInsertion(placed);
    delete placed;
    std::vector<double> before;
    for (int i = 0; i < 4; ++i) {
        const Vertex* v = GraphicVertexAt(insertion, i);
        before.insert(before.end(), {v->x, v->y, v->z});
    }
    Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        Show<CInsertPage>(kIdInsertPage);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    for (int i = 0; i < 4; ++i) {
        const Vertex* v = GraphicVertexAt(insertion, i);
        // Compared exactly, unlike in the tests above: an OK without changes must not write the
        // vertices at all, and a tolerance would hide a rewrite.
        EXPECT_EQ(v->x, before[3 * i]);
        EXPECT_EQ(v->y, before[3 * i + 1]);
        EXPECT_EQ(v->z, before[3 * i + 2]);
    }
}

} // namespace
} // namespace kdprop::test
