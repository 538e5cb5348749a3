// The graphic property page base: properties read and written by name over all edited graphics,
// the indeterminate values, the deferred writes of the controls the user changed, and the change
// tracking of the page's controls.
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "EngineSupport.h"
#include "SheetFixture.h"
#include "kdprop/DataExchange.h"
#include "kdprop/GraphicPropertyPage.h"

#include "kddb/Arc.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"

#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kdprop::test {
namespace {

using ui::testing::Click;
using ui::testing::Type;

// The same id names the template, is handed to the page's constructor, and is the value expected
// in each written graphic's last-page field.
constexpr unsigned kTestPage = 29950;
constexpr int kWidth = 201;
constexpr int kAlign = 202;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kIgnored = 206;

constexpr uint32_t kShown = ui::kWsChild | ui::kWsVisible | ui::kWsTabStop;
// kLeft opens the radio group and the group style on kIgnored closes it, so the group holds
// exactly 203, 204 and 205.
const ui::DialogItem kItems[] = {
    {kWidth, "EDIT", "", kShown | ui::kWsBorder | ui::kEsAutoHScroll, 10, 10, 60, 12},
    {kAlign, "BUTTON", "Align", kShown | ui::kBsAuto3State, 10, 30, 30, 10},
    {kLeft, "BUTTON", "Left", kShown | ui::kWsGroup | ui::kBsAutoRadioButton, 10, 50, 40, 10},
    {204, "BUTTON", "Centre", kShown | ui::kBsAutoRadioButton, 10, 62, 40, 10},
    {kRight, "BUTTON", "Right", kShown | ui::kBsAutoRadioButton, 10, 74, 40, 10},
    {kIgnored, "EDIT", "", kShown | ui::kWsBorder | ui::kWsGroup, 10, 90, 60, 12},
};
const ui::DialogTemplate kTemplate{kTestPage, nullptr, ui::kWsChild | ui::kWsCaption | ui::kWsDisabled, 0, 0, 200, 160,
                                   "Test", "MS Sans Serif", 8, kItems};
// The constructor of g_register runs during static initialisation, so the template is registered
// before a test can build a page. kTemplate has to stay above it, because objects in one source
// file are initialised in order of definition.
struct Register {
    Register() { ui::RegisterDialogTemplate(kPropModule, kTemplate); }
} g_register;

// A page over the width and the alignment of lines, with a radio group that writes nothing.
class TestPage : public CGraphicPropertyPage {
public:
    TestPage() : CGraphicPropertyPage(kTestPage, 0) {}
    // Each property line comes before the control line for the same variable. On loading, the
    // variable must hold the property's value before the control shows it. On saving, the property
    // write is deferred, so the control can still fill the variable before DDP_PostProcessing
    // replays the queue; that call therefore has to stay last.
    void DoDataExchange(ui::DataExchange* dx) override {
        DDP_Text(dx, kWidth, width, "PenWidth");
        DDX_Text(1, dx, kWidth, width);
        DDP_Check(dx, kAlign, alignment, "PenAlignment");
        DDX_Check(1, dx, kAlign, alignment);
        DDX_Radio(1, dx, kLeft, side);
        DDP_PostProcessing(dx);
    }
    // The control is excluded before the base class initialises, so the exclusion already holds
    // when that code runs.
    bool OnInitDialog() override {
        IgnoreApply(kIgnored);
        return CGraphicPropertyPage::OnInitDialog();
    }
    // Writes queued by hand, one of which fails.
    void QueueThree(std::vector<std::string>& log) {
        // Each write is queued under the address of a different member, which keeps the three
        // entries apart. The callbacks hold log by reference, so it must outlive the replay. The
        // two good writes log after writing, while the failing one logs before it throws, so the
        // log proves it was reached.
        QueueWrite(&first, [&log, this](ui::DataExchange*) {
            SetPropText("PenColor", 0x00FF00ul, 0);
            log.push_back("colour");
        });
        QueueWrite(&second, [&log](ui::DataExchange*) {
            log.push_back("fails");
            throw ui::ExchangeFailure();
        });
        QueueWrite(&third, [&log, this](ui::DataExchange*) {
            SetPropText("PenWidth", 0.25, 0);
            log.push_back("width");
        });
    }
    double width = 0.0;
    int alignment = 0;
    int side = -1;
    int first = 0, second = 0, third = 0;
};

class PageTest : public SheetFixture {
protected:
    // A sheet of the test page alone over the selected graphics.
    TestPage& OwnSheet() {
        // The page is added to the sheet before it is returned, because properties are reached
        // through the sheet: a page without one finds no graphics, as the loose page in the
        // iteration test shows.
        SheetWorld& w = World();
        sheet.reset(new CGraphicPropertySheet(kIdsPropertiesCaption, w.app, w.drawing, w.root, GF_SELECTED));
        auto* page = new TestPage;
        sheet->AddPage(page);
        return *page;
    }
    static uint32_t Colour(Graphic* g) { return GraphicGetPenColor(g); }
};

TEST_F(PageTest, ReadsGiveTheCommonValueOrTheIndeterminateOne) {
    Graphic* a = World().AddLine(0, 0, 1, 0, 5);
    Graphic* b = World().AddLine(0, 1, 1, 1, 5);
    Graphic* c = World().AddLine(0, 2, 1, 2, 7);
    // Its colour, 9, would turn the first read below into the indeterminate value if this line
    // were counted.
    World().AddLine(0, 3, 1, 3, 9, false); // not selected: not edited
    TestPage& page = OwnSheet();
    unsigned long colour = 0;
    // The third line goes from 7 to 5, so all three selected lines agree and the read gives 5.
    GraphicSetPenColor(c, 5);
    EXPECT_EQ(page.GetPropText("PenColor", &colour), 1);
    EXPECT_EQ(colour, 5u);
    GraphicSetPenColor(c, 7);
    // The result is still 1 although the colours are 5, 5 and 7: it says that the property was
    // found, not that the values agree.
    EXPECT_EQ(page.GetPropText("PenColor", &colour), 1);
    EXPECT_EQ(colour, kIndeterminateULong);
    EXPECT_EQ(page.SetPropText("PenColor", colour), 0); // an indeterminate value writes nothing
    EXPECT_EQ(Colour(a), 5u);
    EXPECT_EQ(Colour(c), 7u);
    EXPECT_EQ(page.SetPropText("PenColor", 3ul), 1);
    EXPECT_EQ(Colour(a), 3u);
    EXPECT_EQ(Colour(b), 3u);
    EXPECT_EQ(Colour(c), 3u);

    // Doubles that differ only in the 7th significant digit read as equal: the first one's value.
    GraphicSetPenWidth(a, 1.234567);
    // Rounded to six significant digits, both widths are 1.23457. The expected value is read back
    // from the first line instead of being written as a literal, since the stored width need not
    // equal the literal exactly.
    GraphicSetPenWidth(b, 1.234568);
    GraphicSetPenWidth(c, 1.234567);
    double width = 0;
    EXPECT_EQ(page.GetPropText("PenWidth", &width), 1);
    EXPECT_EQ(width, GraphicGetPenWidth(a));
    GraphicSetPenWidth(b, 1.3);
    EXPECT_EQ(page.GetPropText("PenWidth", &width), 1);
    // With 1.3 against 1.234567 the widths really differ, and HUGE_VAL is the marker for doubles.
    // Writing it back is refused, like the colour marker above.
    EXPECT_EQ(width, HUGE_VAL);
    EXPECT_EQ(page.SetPropText("PenWidth", width), 0);

    // A name no graphic knows: nothing read, the variable kept, nothing written.
    colour = 42;
    EXPECT_EQ(page.GetPropText("NoSuchProperty", &colour), 0);
    EXPECT_EQ(colour, 42u);
    EXPECT_EQ(page.SetPropText("NoSuchProperty", 1ul), 0);
}

// Every graphic has the engine's properties; a custom entity whose plug-in is not there resolves
// none, and is skipped.
TEST_F(PageTest, APropertyOnlySomeGraphicsHaveIsReadAndWrittenOnThoseOnly) {
    Graphic* text = World().AddText("Zandorin", 2.0, "Arial");
    Graphic* arc = World().AddCircle(0, 0, 1);
    const uint16_t missing = RegenMethodFromName(World().app, "KDW30CURVE");
    ASSERT_NE(missing, 0);
    // Giving the circle this regeneration method is what makes it the custom entity that resolves
    // no properties.
    GraphicGetFields(arc)->regenMethod = missing;
    char arcFace[64] = "";
    // The circle's own face is noted first, so the later comparison shows that the write passed it
    // by, whatever face it had.
    GraphicGetTextFont(arc, arcFace, sizeof arcFace);
    TestPage& page = OwnSheet();
    std::string font;
    EXPECT_EQ(page.GetPropText("TextFont", &font), 1);
    EXPECT_EQ(font, "Arial");
    EXPECT_EQ(page.SetPropText("TextFont", std::string("Courier New")), 1);
    char face[64] = "";
    GraphicGetTextFont(text, face, sizeof face);
    EXPECT_STREQ(face, "Courier New");
    GraphicGetTextFont(arc, face, sizeof face);
    EXPECT_STREQ(face, arcFace);
    EXPECT_EQ(page.SetPropText("TextFont", std::string(1, kIndeterminateStringByte)), 0);
    GraphicGetTextFont(text, face, sizeof face);
    EXPECT_STREQ(face, "Courier New");
    // Two texts of different faces read as the one-byte marker.
    Graphic* other = World().AddText("Second", 2.0, "Times New Roman");
    EXPECT_EQ(page.GetPropText("TextFont", &font), 1);
    EXPECT_EQ(font, std::string(1, kIndeterminateStringByte));
    EXPECT_TRUE(IsIndeterminate(font));
    EXPECT_NE(other, nullptr);
}

TEST_F(PageTest, CheckStatesAndFlagWords) {
    Graphic* a = World().AddText("One", 2.0);
    Graphic* b = World().AddText("Two", 2.0);
    TestPage& page = OwnSheet();
    GraphicSetPenAlignment(a, 1);
    GraphicSetPenAlignment(b, 0);
    int state = -1;
    EXPECT_EQ(page.GetPropCheck("PenAlignment", &state), 1);
    EXPECT_EQ(state, kIndeterminateCheck);
    // Neither 2 nor 3 is written, so the differing alignments 1 and 0 survive. The write of 1 that
    // follows reaches both texts.
    EXPECT_EQ(page.SetPropCheck("PenAlignment", 2), 0);
    EXPECT_EQ(page.SetPropCheck("PenAlignment", 3), 0);
    EXPECT_EQ(GraphicGetPenAlignment(a), 1);
    EXPECT_EQ(GraphicGetPenAlignment(b), 0);
    EXPECT_EQ(page.SetPropCheck("PenAlignment", 1), 1);
    EXPECT_EQ(GraphicGetPenAlignment(a), 1);
    EXPECT_EQ(GraphicGetPenAlignment(b), 1);
    EXPECT_EQ(page.GetPropCheck("PenAlignment", &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(page.SetPropCheck("PenAlignment", -1), 1); // negative counts as unchecked
    EXPECT_EQ(GraphicGetPenAlignment(a), 0);

    // Flags 0x0003 and 0x0001: bit 0x0002 is mixed; writing 0x0004 keeps each graphic's own 0x0002.
    GraphicSetTextStyle(a, 0x0003);
    GraphicSetTextStyle(b, 0x0001);
    // The first word is the mask of mixed bits, the second holds the values. Both start as 0xAAAA
    // so that a word left unwritten would show.
    unsigned short pair[2] = {0xAAAA, 0xAAAA};
    EXPECT_EQ(page.GetPropBits("TextStyle", pair), 1);
    EXPECT_EQ(pair[0], 0x0002);
    EXPECT_EQ(pair[1], 0x0003);
    // The mask is still 0x0002, so each text keeps that bit of its own and takes the rest from the
    // value. The first becomes (0x0003 & 0x0002) | 0x0004 = 0x0006, the second (0x0001 & 0x0002) |
    // 0x0004 = 0x0004. Bit 0x0001 is outside the mask and absent from the value, so both lose it.
    pair[1] = 0x0004;
    EXPECT_EQ(page.SetPropBits("TextStyle", pair), 1);
    EXPECT_EQ(GraphicGetTextStyle(a), 0x0006);
    EXPECT_EQ(GraphicGetTextStyle(b), 0x0004);
    // With an empty mask nothing is kept: 0x0006 and 0x0004 both become 0x0100.
    pair[0] = 0;
    pair[1] = 0x0100;
    EXPECT_EQ(page.SetPropBits("TextStyle", pair), 1);
    EXPECT_EQ(GraphicGetTextStyle(a), 0x0100);
    EXPECT_EQ(GraphicGetTextStyle(b), 0x0100);
    unsigned short word = 0;
    GraphicSetTextFormat(a, 1);
    GraphicSetTextFormat(b, 2);
    EXPECT_EQ(page.GetPropRadio("TextFormat", &word), 1);
    EXPECT_EQ(word, kIndeterminateWord);
    EXPECT_EQ(page.SetPropRadio("TextFormat", word), 0);
}

TEST_F(PageTest, IterationMarksThePreviewGraphicsAndOnlyThose) {
    Graphic* line = World().AddLine(0, 0, 1, 1);
    // The flag is set by hand so that the check after GetFirstObject can see it being cleared by
    // an iteration whose second argument is 0.
    kdprop::SetGraphicFlag(line, GF_PREVIEW, true);
    TestPage& page = OwnSheet();
    Graphic* cursor = nullptr;
    EXPECT_EQ(page.GetFirstObject(&cursor, 0), line);
    EXPECT_EQ(prGraphicGetFlags(line) & GF_PREVIEW, 0u);
    EXPECT_EQ(page.GetNextObject(&cursor, 0), nullptr);
    // The cursor has already run past the only line, so getting the line again shows that
    // GetFirstObject ignores the old position.
    EXPECT_EQ(page.GetFirstObject(&cursor, 0), line); // starts again
    EXPECT_EQ(page.GetFirstObject(&cursor, 1), nullptr); // no container before the window is made
    CGraphicPropertyPage loose(kTestPage, 0);
    EXPECT_EQ(loose.GetFirstObject(&cursor, 0), nullptr); // no sheet
    unsigned long colour = 9;
    EXPECT_EQ(loose.GetPropText("PenColor", &colour), 0);
    EXPECT_EQ(colour, 9u);
}

// Only the controls the user changed are written, to every edited graphic, and the page's id is
// stamped into each graphic's last-page field.
TEST_F(PageTest, OkWritesTheChangedControlsOnly) {
    Graphic* a = World().AddLine(0, 0, 1, 0);
    Graphic* b = World().AddLine(0, 1, 1, 1);
    GraphicSetPenWidth(a, 0.01);
    GraphicSetPenWidth(b, 0.02);
    GraphicSetPenAlignment(a, 0);
    GraphicSetPenAlignment(b, 0);
    TestPage& page = OwnSheet();
    // DoModal does not return until the dialog closes, so the steps are registered beforehand and
    // run while it is open. They must end by pressing a button that closes the sheet.
    runner.ExpectDialog([&](ui::Dialog&) {
        // The widths 0.01 and 0.02 differ, so the field shows asterisks. The alignments are equal,
        // so the box starts plainly unchecked and one click makes it checked.
        EXPECT_EQ(ui::GetWindowText(page.GetDlgItem(kWidth)), "*****");
        EXPECT_EQ(page.IsDlgButtonChecked(kAlign), 0);
        EXPECT_EQ(page.GetControlStatus(kWidth), 0);
        Click(page, kAlign); // unchecked to checked
        EXPECT_EQ(page.GetControlStatus(kAlign), 1);
        EXPECT_EQ(page.GetControlStatus(kWidth), 0);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    // The widths are compared as floats because 0.01 and 0.02 have no exact binary form. They must
    // still differ here: the untouched field may not overwrite them with one value.
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(a), 0.01);
    EXPECT_FLOAT_EQ(GraphicGetPenWidth(b), 0.02);
    EXPECT_EQ(GraphicGetPenAlignment(a), 1);
    EXPECT_EQ(GraphicGetPenAlignment(b), 1);
    EXPECT_EQ(GraphicGetLastPage(a), kTestPage);
    EXPECT_EQ(GraphicGetLastPage(b), kTestPage);
    EXPECT_EQ(page.PendingWrites(), 0u);
}

TEST_F(PageTest, AChangedValueIsWrittenToEveryGraphic) {
    Graphic* a = World().AddLine(0, 0, 1, 0);
    Graphic* b = World().AddLine(0, 1, 1, 1);
    GraphicSetPenWidth(a, 0.01);
    GraphicSetPenWidth(b, 0.02);
    TestPage& page = OwnSheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        Type(page, kWidth, "0.5");
        EXPECT_EQ(page.GetControlStatus(kWidth), 1);
        EXPECT_EQ(page.IsModified(), 1);
        Click(*sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdOk));
    // 0.5 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(GraphicGetPenWidth(a), 0.5);
    EXPECT_EQ(GraphicGetPenWidth(b), 0.5);
}

TEST_F(PageTest, ARadioGroupIsTrackedUnderItsFirstButtonAndIgnoredControlsNever) {
    World().AddLine(0, 0, 1, 0);
    TestPage& page = OwnSheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        EXPECT_EQ(page.GetControlStatus(kRight), 0);
        // The ignored field is tried before the radio button, because that click marks the page as
        // modified and would hide a wrong mark left by the typing.
        Type(page, kIgnored, "typed");
        EXPECT_EQ(page.GetControlStatus(kIgnored), 0);
        EXPECT_EQ(page.IsModified(), 0);
        Click(page, kRight);
        // The click on 205 is recorded under 203, the group's first button, and 205 keeps its own
        // status of 0.
        EXPECT_EQ(page.GetControlStatus(kLeft), 1);
        EXPECT_EQ(page.GetControlStatus(kRight), 0);
        EXPECT_EQ(page.IsModified(), 1);
        // Setting a status succeeds for a control on the page even when it is not the first of its
        // group. An unknown id is turned down with 0.
        EXPECT_EQ(page.SetControlStatus(kRight, 1), 1);
        EXPECT_EQ(page.SetControlStatus(4711, 1), 0);
        EXPECT_EQ(page.GetControlStatus(4711), 1); // unknown ids count as changed
        Click(*sheet, ui::kIdCancel);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdCancel));
}

// The replay goes on past a write that fails; the others are made.
TEST_F(PageTest, AFailingWriteLeavesTheOthersApplied) {
    Graphic* a = World().AddLine(0, 0, 1, 0, 0x0000FF);
    TestPage& page = OwnSheet();
    std::vector<std::string> log;
    page.QueueThree(log);
    EXPECT_EQ(page.PendingWrites(), 3u);
    // This page never gets a window; the queue is replayed by calling DDP_PostProcessing directly.
    // The loading pass must leave all three writes queued, since the saving pass below still finds
    // them.
    ui::DataExchange load(page, false);
    page.DDP_PostProcessing(&load); // loading replays nothing
    EXPECT_TRUE(log.empty());
    ui::DataExchange save(page, true);
    page.DDP_PostProcessing(&save);
    // The log is sorted because the test does not depend on the order in which the queue is
    // replayed.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"colour", "fails", "width"}));
    EXPECT_EQ(GraphicGetPenColor(a), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenWidth(a), 0.25);
    // The failed write is dropped along with the others, so it is not tried again on the next
    // save. The graphic is stamped with the page's id despite the failure.
    EXPECT_EQ(page.PendingWrites(), 0u);
    EXPECT_EQ(GraphicGetLastPage(a), kTestPage);
    // Equal counts show that the wait cursor is ended as often as it is begun, even when a write
    // throws in between.
    EXPECT_EQ(Host().CallsNamed("BeginWaitCursor").size(), Host().CallsNamed("EndWaitCursor").size());
}

} // namespace
} // namespace kdprop::test
