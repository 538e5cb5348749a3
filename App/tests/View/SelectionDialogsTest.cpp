// Selecting by entity type, by layer and by attribute text: the dialogs as a user fills them, the
// list that collects a multiple choice, the text matching rule, and what the view selects.
#include <QAbstractButton>
#include <QListWidget>

#include <algorithm>

#include "ViewCommandsTesting.h"
#include "View/SelectByAttributeDialog.h"
#include "View/SelectByTypeDialog.h"
#include "View/SelectionList.h"

namespace kdwtest {
namespace {

using ui::testing::Click;
using ui::testing::Type;

// The list sorts its entries by text, so the values come in the order of the sorted entries and
// not of the AddItem or pick order. A 0 closes each round and the next read starts over, so a
// reader can loop until 0 and then loop again.
TEST(SelectionList, ValuesComeInListOrderThenASingleZeroThenAgain) {
    // A Qt widget may be constructed only after the application object exists, so this call comes
    // before the list.
    ui::testing::Application();
    CSelectionList list;
    list.AddItem("Circle", 2);
    list.AddItem("Arc", 1);
    list.AddItem("Text", 3);
    list.AddItem("Group", 4);
    // Collecting with nothing selected gives an empty series, whose first value is already the
    // closing 0. That is why the entries carry values other than 0.
    list.CollectSelection();
    EXPECT_EQ(list.NextValue(), 0u) << "nothing collected";
    for (const char* text : {"Text", "Arc", "Group"})
        list.findItems(text, Qt::MatchExactly).front()->setSelected(true);
    EXPECT_EQ(list.SelectedCount(), 3);
    // SelectedCount follows the selection itself, while NextValue and Contains work on what was
    // collected. The picks made since the first, empty collection are therefore collected before
    // the series is read.
    list.CollectSelection();
    EXPECT_EQ(list.CollectedCount(), 3);
    std::vector<uint32_t> series;
    // Three values and the closing 0 make four reads a round, so eight reads show two whole
    // rounds.
    for (int i = 0; i < 8; ++i)
        series.push_back(list.NextValue());
    EXPECT_EQ(series, (std::vector<uint32_t>{1, 4, 3, 0, 1, 4, 3, 0})) << "sorted: Arc, Circle, Group, Text";
    // Contains asks for a value, not a position: 4 belongs to the picked Group, 2 to Circle, which
    // was left out.
    EXPECT_TRUE(list.Contains(4));
    EXPECT_FALSE(list.Contains(2));
}

// The rows fix the matching rule. An asterisk ends the comparison, so "Do*xyz" matches "Dome"
// because the part after the asterisk does not count. Without an asterisk the whole text must
// agree, so "Door" matches neither "Doors" nor "Do". Blanks, tabs and line ends around the pattern
// are dropped, and an empty pattern matches an empty text.
TEST(SelectByAttributeMatch, PatternsCaseAndAsterisks) {
    ui::testing::Application();
    const struct {
        const char* pattern;
        bool caseSensitive;
        const char* text;
        bool matches;
    } cases[] = {
        {"Do*", false, "DOOR", true},          {"Do*", false, "door frame", true},
        {"Do*", true, "door", false},          {"Do*", true, "Door", true},
        {"Do*xyz", false, "Dome", true},       {"*", false, "", true},
        {"*", true, "anything", true},         {"  Door \t\n", false, "door", true},
        {"Door", false, "Doors", false},       {"Door", true, "Door", true},
        {"Door", false, "Do", false},          {"", false, "", true},
    };
    for (const auto& c : cases) {
        // A new dialog for each row keeps the pattern and the case flag of one row out of the
        // next.
        CSelectByAttributeDialog dialog;
        dialog.caseSensitive = c.caseSensitive ? 1 : 0;
        dialog.SetPattern(c.pattern);
        EXPECT_EQ(dialog.Matches(c.text), c.matches) << '"' << c.pattern << "\" against \"" << c.text << '"';
    }
}

// Each helper that runs a dialog first registers a handler with the runner and then sends the
// command that opens the dialog. The handler fills the controls and presses OK, so the new
// selection can be read as soon as the helper returns.
class SelectionDialogsTest : public ViewCommandsTest {
protected:
    static CSelectionList* ListOf(ui::Dialog& dialog) {
        // Control 101 is the list in both the type and the layer dialog, so both share this
        // helper. ASSERT macros need a function returning void, hence the EXPECT here.
        auto* list = dynamic_cast<CSelectionList*>(dialog.GetDlgItem(101));
        EXPECT_NE(list, nullptr);
        return list;
    }
    static std::vector<std::string> Texts(CSelectionList* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetCount(); ++i)
            texts.push_back(list->GetText(i));
        return texts;
    }
    // Clicks the entries with Ctrl held, as a user picks several.
    static void Pick(CSelectionList* list, const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            const QList<QListWidgetItem*> found = list->findItems(ui::ToQString(text), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << text;
            // The click goes to a point of the viewport, so the entry has to be scrolled into view
            // before its rectangle is taken.
            list->scrollToItem(found.front());
            // A Ctrl click toggles one entry and leaves the others as they are. Picking an entry a
            // second time therefore takes it out again, which the type list test uses to empty the
            // selection.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(found.front()).center());
        }
    }
    // Clicks the box or radio button on its mark.
    static void ClickMark(ui::Dialog& dialog, int id) {
        auto* box = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_NE(box, nullptr);
        // Qt takes a click on a check box or radio button only over its mark and label. In a wide
        // control with a short label the middle can miss both, so the click lands 6 pixels from
        // the left edge at half height.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
    static void SetCheck(ui::Dialog& dialog, int id, bool on) {
        // A click toggles a check box, so it is sent only when the present state differs from the
        // wanted one. The state is then read back to prove that the click took effect.
        if ((dialog.IsDlgButtonChecked(id) != 0) != on)
            ClickMark(dialog, id);
        EXPECT_EQ(dialog.IsDlgButtonChecked(id) != 0, on) << id;
    }
    void ChooseTypes(const std::vector<std::string>& texts, bool add) {
        runner.ExpectDialog(
            [=, this](ui::Dialog& dialog) {
                CSelectionList* list = ListOf(dialog);
                // The dialog must open with nothing picked, so OK is still disabled at this point
                // and becomes usable through the picks below.
                EXPECT_FALSE(dialog.GetDlgItem(static_cast<int>(ui::kIdOk))->isEnabled());
                Pick(list, texts);
                // Control 103 is the add box of the type and layer dialogs. In the attribute
                // dialog the same number is one of the scope buttons.
                SetCheck(dialog, 103, add);
                Click(dialog, static_cast<int>(ui::kIdOk));
            },
            31852);
        Send(38173);
    }
    // Works like ChooseTypes, with the layer names as entries and another command and dialog.
    void ChooseLayers(const std::vector<std::string>& names, bool add) {
        runner.ExpectDialog(
            [=, this](ui::Dialog& dialog) {
                Pick(ListOf(dialog), names);
                SetCheck(dialog, 103, add);
                Click(dialog, static_cast<int>(ui::kIdOk));
            },
            31851);
        Send(38180);
    }
    void FindAttribute(const std::string& pattern, int scope, bool caseSensitive, bool add) {
        runner.ExpectDialog(
            [=](ui::Dialog& dialog) {
                Type(dialog, 99, pattern);
                // The four scope buttons are numbered in a row from 101, so scope 0 clicks 101 and
                // scope 3 clicks 104. The case and add boxes follow as 105 and 106.
                ClickMark(dialog, 101 + scope);
                EXPECT_EQ(dialog.IsDlgButtonChecked(101 + scope), 1);
                SetCheck(dialog, 105, caseSensitive);
                SetCheck(dialog, 106, add);
                Click(dialog, static_cast<int>(ui::kIdOk));
            },
            31853);
        Send(38182);
    }
    // Gives one character per graphic in the order of the vector: "010100" means that the second
    // and the fourth are selected.
    std::string SelectedMarks(const std::vector<Graphic*>& graphics) const {
        std::string marks;
        for (Graphic* g : graphics)
            marks += Selected(g) ? '1' : '0';
        return marks;
    }
};

TEST_F(SelectionDialogsTest, TheTypeListHoldsTheFixedKindsAndTheCustomKindsButTheBrush) {
    AddLine(0, 0, 1, 1);
    Settled();
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            const std::vector<std::string> texts = Texts(ListOf(dialog));
            for (const char* kind : {"Arc", "Circle/Ellipse", "Group", "Line", "Object", "Text"})
                EXPECT_NE(std::find(texts.begin(), texts.end(), kind), texts.end()) << kind;
            EXPECT_EQ(std::find(texts.begin(), texts.end(), "Pattern"), texts.end()) << "the brush kind";
            // The order ignores case, so the comparison does too. It must be a strict "less than",
            // as is_sorted requires.
            EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
                return QString::compare(ui::ToQString(a), ui::ToQString(b), Qt::CaseInsensitive) < 0;
            }));
            EXPECT_FALSE(dialog.GetDlgItem(static_cast<int>(ui::kIdOk))->isEnabled());
            Pick(ListOf(dialog), {"Arc"});
            EXPECT_TRUE(dialog.GetDlgItem(static_cast<int>(ui::kIdOk))->isEnabled());
            // The second Ctrl click on Arc takes it out again, so the list is back to no selection
            // and OK must follow.
            Pick(ListOf(dialog), {"Arc"});
            EXPECT_FALSE(dialog.GetDlgItem(static_cast<int>(ui::kIdOk))->isEnabled()) << "nothing picked any more";
            Click(dialog, static_cast<int>(ui::kIdCancel));
        },
        31852);
    Send(38173);
}

TEST_F(SelectionDialogsTest, SelectionByEntityType) {
    // The position in this list is the position in the marks: line, circle, arc, text, group,
    // insertion. Circle and arc are both GK_ARC graphics, yet the type list tells them apart, so
    // "Circle/Ellipse" must leave the third mark at 0.
    const std::vector<Graphic*> g = {AddLine(0, 0, 10, 0),    AddCircle(50, 50, 5), AddArc(80, 50, 5),
                                     AddText("Door", 10, 40), AddGroup("G", 0, 60), AddInsertion("BOX", 30, 70)};
    Settled();
    const struct {
        std::vector<std::string> types;
        bool add;
        const char* before;
        const char* after;
    } cases[] = {
        {{"Circle/Ellipse", "Text"}, false, "100000", "010100"},
        {{"Circle/Ellipse", "Text"}, true, "100000", "110100"},
        {{"Arc"}, false, "000000", "001000"},
        {{"Line", "Group"}, false, "011111", "100010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // The marks of a row are set afresh, so no row depends on the result of the one before.
        // Without add the earlier selection is replaced: from "011111", Line and Group give
        // "100010".
        for (size_t i = 0; i < g.size(); ++i)
            GraphicSetSelected(g[i], c.before[i] == '1' ? 1 : 0);
        ChooseTypes(c.types, c.add);
        EXPECT_EQ(SelectedMarks(g), c.after);
        EXPECT_EQ(CurrentTool(), 35999) << "the Select tool shows the selection";
    }
    // A choice that changes nothing beeps.
    platform::DefaultHeadlessHost().ClearCalls();
    ChooseTypes({"Object"}, true);
    // The braces make a list of one beep with the value 0, not an empty list.
    EXPECT_EQ(Beeps(), std::vector<unsigned>{0});
}

TEST_F(SelectionDialogsTest, SelectionByLayerWithAddNeverDeselects) {
    const uint16_t walls = static_cast<uint16_t>(Layer("Walls"));
    const uint16_t doors = static_cast<uint16_t>(Layer("Doors"));
    std::vector<Graphic*> g = {AddLine(0, 0, 10, 0), AddLine(0, 10, 10, 10), AddLine(0, 20, 10, 20)};
    GraphicSetLayer(g[0], walls);
    GraphicSetLayer(g[1], doors);
    GraphicSetLayer(g[2], walls);
    Settled();
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            const std::vector<std::string> names = Texts(ListOf(dialog));
            EXPECT_NE(std::find(names.begin(), names.end(), "Walls"), names.end());
            EXPECT_NE(std::find(names.begin(), names.end(), "Doors"), names.end());
            Click(dialog, static_cast<int>(ui::kIdCancel));
        },
        31851);
    Send(38180);
    // Only the Doors line is selected at the start. Adding Walls gives "111", adding Doors changes
    // nothing, and choosing Doors without add drops both Walls lines and leaves "010".
    GraphicSetSelected(g[1], 1);
    ChooseLayers({"Walls"}, true);
    EXPECT_EQ(SelectedMarks(g), "111");
    ChooseLayers({"Doors"}, true);
    EXPECT_EQ(SelectedMarks(g), "111") << "nothing is deselected";
    ChooseLayers({"Doors"}, false);
    EXPECT_EQ(SelectedMarks(g), "010");
}

// Scope 0 looks at texts and info strings but not at block names: "door*" gives "101011", without
// the DOORBLOCK insertion. Scope 1 takes groups, scope 2 insertions by block name and scope 3
// texts. The line and the circle carry info strings, yet "*" in scope 1 selects the group alone.
TEST_F(SelectionDialogsTest, SelectionByAttributeInEachScope) {
    std::vector<Graphic*> g = {AddText("Door A", 0, 0), AddText("window", 0, 10), AddGroup("Door group", 20, 0),
                               AddInsertion("DOORBLOCK", 40, 0), AddLine(0, 30, 10, 30), AddCircle(60, 60, 5)};
    GraphicSetInfoString(g[4], "Door line");
    GraphicSetInfoString(g[5], "Door circle");
    Settled();
    const struct {
        const char* pattern;
        int scope;
        bool caseSensitive;
        const char* after;
    } cases[] = {
        {"door*", 0, false, "101011"},  {"Door*xyz", 0, true, "101011"}, {"door*", 0, true, "000000"},
        {"*", 1, false, "001000"},      {"doorb*", 2, false, "000100"},  {"DOORBLOCK", 2, true, "000100"},
        {"*", 3, false, "110000"},      {" Door A ", 3, true, "100000"}, {"Door", 3, false, "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in scope " + std::to_string(c.scope));
        // Everything is deselected before each row, so a mark in the result comes from this
        // search.
        for (Graphic* graphic : g)
            GraphicSetSelected(graphic, 0);
        FindAttribute(c.pattern, c.scope, c.caseSensitive, false);
        EXPECT_EQ(SelectedMarks(g), c.after);
    }
    // With add, what was selected stays.
    for (Graphic* graphic : g)
        GraphicSetSelected(graphic, 0);
    GraphicSetSelected(g[1], 1);
    // The first search adds "Door A" to the selected "window", which gives "110000". The second
    // finds "Door A" again and must neither toggle it off nor drop "window".
    FindAttribute("*", 3, false, true);
    FindAttribute("Door A", 0, false, true);
    EXPECT_EQ(SelectedMarks(g), "110000");
}

} // namespace
} // namespace kdwtest
