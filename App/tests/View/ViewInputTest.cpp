// Input hand-off, command routing and the tool factory of the drawing view, and drawing a line in
// the running editor: two clicks, Esc, Undo and Redo.
#include <QLineEdit>
#include <QMdiSubWindow>

#include <set>

#include "ViewTesting.h"
#include "Tools/Core/ViewEvent.h"
#include "Tools/Draw/LineTools.h"
#include "View/KD25Frame.h"
#include "View/ToolFactory.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"

namespace {

using kdwtest::ViewTest;

// Drives a live drawing view and its frame with simulated mouse, key and command messages, then
// checks what arrives at the other end. Events handed to the core are copied by a sink into one
// static list, which the fixture empties before each test. Commands go through the frame, and fake
// tools and a fake edit bar note in lists of their own what reached them. Tests of finished
// drawing steps read the view's pixels, the number of graphics and the tool manager's current
// tool. In many of them an idle call comes first, because that is what starts the Single Line
// tool.
std::vector<ViewEventRecord>& Records() {
    static std::vector<ViewEventRecord> records;
    return records;
}

// The sink is a plain function without a fixture to write to, which is why the list is static. The
// record is copied, so a test can still read it after the event has passed.
void Record(const ViewEventRecord& record) {
    Records().push_back(record);
}

// Adds event recording and keyboard focus to the view fixture. Both are opt-in: a test that reads
// Records() calls Watch() first, and one that depends on focus calls Focus().
class InputTest : public ViewTest {
protected:
    // The list outlives each test, so it is emptied here. Doing so after the base set-up also
    // drops anything recorded while the window was being built.
    void SetUp() override {
        ViewTest::SetUp();
        Records().clear();
    }
    void Watch() { CKD25View::SetEventSinkForTesting(Record); }
    // The window is activated before the focus is set, because Qt gives the keyboard focus only to
    // a widget of the active window.
    void Focus() {
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        view->setFocus(Qt::OtherFocusReason);
        Settle();
    }
};

// Follows a left press, its release, a move and a right press through the sink. They arrive with
// the Windows message numbers: 0x201, 0x202, 0x200 and 0x204.
TEST_F(InputTest, APressAndAReleaseReachTheCoreAsMouseRecords) {
    Watch();
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 120));
    // An ASSERT, since back() on an empty list would be undefined.
    ASSERT_EQ(Records().size(), 1u);
    const ViewEventRecord press = Records().back();
    EXPECT_EQ(press.code, kViewEventMouse);
    EXPECT_EQ(press.sender, 0xE900u);
    // The record refers to the view through its ToolView base, whose address can differ from that
    // of the whole object; hence the cast.
    EXPECT_EQ(press.view, static_cast<ToolView*>(view));
    EXPECT_EQ(press.message, 0x201u);
    // The mask holds the button that was just pressed as well as the modifier. After the release
    // it is 0, so a released button no longer counts.
    EXPECT_EQ(press.keys, ui::kMkLButton | ui::kMkShift);
    EXPECT_EQ(press.x, 100);
    EXPECT_EQ(press.y, 120);
    EXPECT_EQ(press.time, view->MessageTime());
    // The delay of 30 ms lets time pass, which the strict comparison of the two message times
    // below needs.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(104, 121), 30);
    ASSERT_EQ(Records().size(), 2u);
    const ViewEventRecord release = Records().back();
    EXPECT_EQ(release.message, 0x202u);
    EXPECT_EQ(release.keys, 0u);
    EXPECT_EQ(release.x, 104);
    EXPECT_EQ(release.y, 121);
    EXPECT_GT(release.time, press.time);
    QTest::mouseMove(view, QPoint(110, 130));
    EXPECT_EQ(Records().back().message, 0x200u);
    // The view keeps the pointer position itself too, apart from the record it hands on.
    EXPECT_EQ(view->CursorPoint(), QPoint(110, 130));
    QTest::mousePress(view, Qt::RightButton, Qt::ControlModifier, QPoint(50, 60));
    EXPECT_EQ(Records().back().message, 0x204u);
    EXPECT_EQ(Records().back().keys, ui::kMkRButton | ui::kMkControl);
}

// Only the last record is looked at, so other records of the same key click would not disturb the
// test. No Shift is held, so the character is the lower case one.
TEST_F(InputTest, CharactersReachTheCoreAsCharacterRecords) {
    Watch();
    QTest::keyClick(view, Qt::Key_A);
    ASSERT_FALSE(Records().empty());
    EXPECT_EQ(Records().back().code, kViewEventChar);
    EXPECT_EQ(Records().back().character, static_cast<unsigned>('a'));
    EXPECT_EQ(Records().back().repeat, 1u);
}

// One pointer position and the scroll it should cause. A distance of -1 puts the pointer in the
// middle of that axis, where it must not scroll.
struct AutoScrollCase {
    const char* name;
    int fromRight;  // pixels from the right edge (-1: the middle)
    int fromBottom; // pixels from the bottom edge (-1: the middle)
    // World y grows upwards while window y grows downwards, so a pointer at the bottom edge gives
    // a negative dy.
    double dx, dy;  // expected move in eighths of the window
};

// The rows with 11 and 12 pixels pin the limit of the band: in a window 800 wide, x = 789 scrolls
// and x = 788 does not. The corner row shows that both axes can move in one step.
const AutoScrollCase kAutoScrollCases[] = {
    {"5 pixels from the right edge", 5, -1, 1, 0},
    {"12 pixels from the right edge", 12, -1, 0, 0},
    {"11 pixels from the right edge", 11, -1, 1, 0},
    {"5 pixels from the bottom edge", -1, 5, 0, -1},
    {"the bottom right corner", 3, 3, 1, -1},
    {"the middle", -1, -1, 0, 0},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const AutoScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoScroll : public InputTest, public ::testing::WithParamInterface<AutoScrollCase> {};

// Holds the button down at the case's position, advances the time service by one interval and
// compares the centre of the world window before and after.
TEST_P(AutoScroll, MovesInTheBandNearTheEdgesOnly) {
    const AutoScrollCase& c = GetParam();
    Watch();
    Focus();
    ASSERT_TRUE(view->hasFocus());
    const QRect client = view->ClientRect();
    const int x = c.fromRight < 0 ? client.width() / 2 : client.width() - c.fromRight;
    const int y = c.fromBottom < 0 ? client.height() / 2 : client.height() - c.fromBottom;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // Read after the press, so that only the timer's step is measured and not anything the press
    // itself does.
    const Window w = World();
    ui::TimeService::Instance().Advance(kAutoScrollInterval);
    const Window n = World();
    // One step is an eighth of the window: with a world window 80 wide, dx = 1 moves the centre by
    // 10.
    EXPECT_NEAR(n.cx() - w.cx(), c.dx * (w.x2 - w.x1) / 8, 1e-3);
    EXPECT_NEAR(n.cy() - w.cy(), c.dy * (w.y2 - w.y1) / 8, 1e-3);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // Without the button nothing scrolls.
    ui::TimeService::Instance().Advance(kAutoScrollInterval);
    // Compared with n, the place reached by the first step, since the window does not go back when
    // the button is released.
    EXPECT_NEAR(World().cx(), n.cx(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoScroll, ::testing::ValuesIn(kAutoScrollCases),
                         [](const ::testing::TestParamInfo<AutoScrollCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in a case
                             // name, and the names in the table contain spaces.
                             return kdwtest::CaseName(info.param.name);
                         });

// Ctrl+Delete goes first, while no message has been shown. The single message counted afterwards
// can then only come from the plain Delete.
TEST_F(InputTest, DeleteSendsClearUnlessCtrlOrShiftIsHeld) {
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(kdwtest::MessageTexts().size(), 1u) << "Clear is answered by the command that is not built yet";
    EXPECT_NE(kdwtest::MessageTexts().front().find("not available yet"), std::string::npos);
}

// A Single Line tool that answers some commands itself.
class AnsweringTool : public CLineTool {
public:
    // Every call is noted before it is answered, state queries (execute 0) as well as real
    // commands. Ids it does not answer itself go on to the Single Line tool.
    int OnCommand(unsigned id, int execute) override {
        calls.push_back({id, execute});
        if (id == 38054)
            return 0x0400; // Redraw: disabled while this tool runs
        // Only the execution is claimed. A state query for the same id returns 0, so it is not
        // answered here.
        if (id == 57603)
            return execute ? 0x0001 : 0x0000; // File Save: taken when chosen
        return CLineTool::OnCommand(id, execute);
    }
    // Static, so that a test can read the calls without holding the tool. It also keeps entries
    // from earlier use, so tests clear it first.
    static std::vector<std::pair<unsigned, int>> calls;
};
std::vector<std::pair<unsigned, int>> AnsweringTool::calls;

// A stand-in for the edit bar: the main window's control bar 59424.
class FakeEditBar : public QWidget, public ui::Wnd {
public:
    // The control id is what marks this widget as the edit bar; being a child of the frame and
    // having this id is all the set-up the test gives it.
    explicit FakeEditBar(QWidget* parent) : QWidget(parent), ui::Wnd(this) { ui::SetControlId(this, 59424); }
    // Code 0 is the command itself, so state queries and probes are not listed. True is returned
    // for 47105 alone, which leaves other commands free to travel on.
    bool OnCmdMsg(unsigned id, int code, ui::CmdUI*) override {
        if (code == 0)
            seen.push_back(id);
        return id == 47105;
    }
    std::vector<unsigned> seen;
};

// Takes the command route one station at a time. For each station a command is chosen that the
// stations before it do not take.
TEST_F(InputTest, CommandsReachEditBarThenToolThenViewThenDocument) {
    AnsweringTool::calls.clear();
    app->StartTool(new AnsweringTool, 32798);
    ASSERT_NE(dynamic_cast<AnsweringTool*>(app->Tools()->GetCurrentTool()), nullptr);
    // The tool decides the state of a command it answers: disabled by 0x0400.
    ui::CmdUI redraw(38054);
    // The return value says that somebody answered and the CmdUI carries the state, so a disabled
    // command still returns true.
    EXPECT_TRUE(frame->OnCmdMsg(38054, ui::kCnUpdateCommandUI, &redraw));
    EXPECT_FALSE(redraw.IsEnabled());
    // The 0 marks a state query; the real command further down arrives with 1.
    EXPECT_EQ(AnsweringTool::calls.back(), (std::pair<unsigned, int>{38054, 0}));
    // A command the tool takes never reaches the document: no Save As dialog is asked for.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(57603, 0), 0);
    // Save reached the tool as an execution. The missing file dialog and the empty path name then
    // show that it stopped there.
    EXPECT_EQ(AnsweringTool::calls.back(), (std::pair<unsigned, int>{57603, 1}));
    EXPECT_TRUE(platform::DefaultHeadlessHost().CallsNamed("FileSaveDialog").empty());
    EXPECT_TRUE(doc->GetPathName().empty());
    // The edit bar's controls go to the edit bar before the tool sees them.
    auto* bar = new FakeEditBar(frame);
    AnsweringTool::calls.clear();
    // The low word of wparam is the command id and the high word the notification code, here 0.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(47105, 0), 0);
    EXPECT_EQ(bar->seen, std::vector<unsigned>{47105});
    EXPECT_TRUE(AnsweringTool::calls.empty());
    // Deleting the widget takes it out of the frame's children, so the commands below travel
    // without it.
    delete bar;
    // A command of the document that neither tool nor view takes reaches the document.
    ui::CmdUI close(ui::kIdFileClose);
    // Only a probe, which asks whether the command has a handler. Running it would close the
    // drawing that the following lines still use.
    EXPECT_TRUE(view->OnCmdMsg(ui::kIdFileClose, ui::kCnCommandProbe, nullptr));
    // And the application's: New makes a second drawing in its window (beside a changed one).
    doc->SetModifiedFlag(true);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(57600, 0), 0);
    Settle();
    EXPECT_EQ(app->GetDrawingDocumentCount(), 2);
    EXPECT_NE(app->GetActiveDocument(), doc);
    EXPECT_NE(dynamic_cast<CKD25View*>(app->GetActiveView()), nullptr);
}

// Sends each id as a command and looks at the tool that runs afterwards. An id whose tool is not
// built must leave no tool and show exactly one message.
TEST_F(InputTest, AToolCommandConstructsItsToolThroughTheFactory) {
    struct Case {
        unsigned id;
        bool made;
    };
    for (const Case c : {Case{32798, true}, Case{32805, true}, Case{32802, true}, Case{32800, true},
                         Case{32769, true}, Case{35999, true}, Case{34001, false}}) {
        // Adds the id to any failure inside the loop, where the line alone would not tell the
        // cases apart.
        SCOPED_TRACE(c.id);
        // Messages and tool are reset for each case. Without that, the tool of 35999 would still
        // be running when 34001 is expected to leave none.
        platform::DefaultHeadlessHost().ClearCalls();
        app->StopAllTools();
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(c.id, 0), 0);
        CTool* tool = app->Tools()->GetCurrentTool();
        if (c.made) {
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(tool->GetCommandId(), static_cast<int>(c.id));
            EXPECT_TRUE(kdwtest::MessageTexts().empty());
        } else {
            EXPECT_EQ(tool, nullptr);
            ASSERT_EQ(kdwtest::MessageTexts().size(), 1u);
            EXPECT_NE(kdwtest::MessageTexts().front().find("is not available yet"), std::string::npos);
        }
    }
    // The caller owns a tool constructed directly, so a unique_ptr frees it.
    std::unique_ptr<CTool> parallel(ConstructToolForCommandId(32805));
    EXPECT_NE(dynamic_cast<CParallelLineTool*>(parallel.get()), nullptr);
}

// Asks the frame for the state of ids inside and outside the enabled ranges, while the Single Line
// tool is running.
TEST_F(InputTest, TheEnableRangesAndTheCheckOfTheCurrentTool) {
    app->StartTool(ConstructToolForCommand(32798), 32798);
    struct Case {
        unsigned id;
        bool enabled;
    };
    for (const Case c : {Case{32769, true}, Case{32781, false}, Case{32798, true}, Case{34004, true}, Case{34100, false},
                         Case{34117, false}, Case{34109, true}, Case{35999, true}, Case{35000, false}}) {
        ui::CmdUI state(c.id);
        // True for disabled ids as well: a handler exists for each of them and it turns the
        // command off.
        EXPECT_TRUE(frame->OnCmdMsg(c.id, ui::kCnUpdateCommandUI, &state)) << c.id;
        EXPECT_EQ(state.IsEnabled(), c.enabled) << c.id;
        // A tool-bar button (no menu) of the current tool is shown pressed.
        EXPECT_EQ(state.Checked(), c.id == 32798 ? 1 : 0) << c.id;
    }
}

// Works on the table and the construct functions alone, so it needs no view fixture.
TEST(ToolFactory, TheTableHoldsEveryToolCommandOnceInOrder) {
    std::size_t count = 0;
    const ToolFactoryEntry* table = ToolFactoryTable(&count);
    // A lower bound, so that new rows can be added without changing the test.
    EXPECT_GE(count, 100u);
    std::set<unsigned> ids;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(IsToolCommand(table[i].id)) << table[i].id;
        // insert() gives false in second when the id is already in the set, which reports a
        // duplicate even if the two rows are far apart.
        EXPECT_TRUE(ids.insert(table[i].id).second) << table[i].id;
        if (i > 0) {
            // Strictly ascending: ids 5, 7, 7 would fail at the third row.
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
    }
    // Wrapping the name in std::string makes this a comparison of text instead of addresses.
    EXPECT_EQ(FindToolFactoryEntry(32830)->toolClass, std::string("CArc3PointInOrderTool"));
    EXPECT_EQ(FindToolFactoryEntry(34009)->argument, 102);
    EXPECT_EQ(FindToolFactoryEntry(34004), nullptr) << "enabled, but no tool";
    EXPECT_EQ(ConstructToolForCommand(34004), nullptr);
    // Null is the answer in both cases, for an id without a row and for a tool that cannot be made
    // yet, so callers have to expect it.
    EXPECT_EQ(ConstructToolForCommand(34001), nullptr) << "the stretch tool is not built yet";
    // Rows without a constructor of their own are made by their family's factory.
    for (unsigned id : {32769u, 32806u, 32836u, 35999u, 38174u}) {
        std::unique_ptr<CTool> tool(ConstructToolForCommand(id));
        EXPECT_NE(tool, nullptr) << id;
    }
}

// Goes through a whole drawing step as a user would, checking the preview, the stored line, Esc
// and then one Undo and one Redo.
TEST_F(InputTest, TwoClicksDrawALineEscCancelsAndUndoRedoWork) {
    app->InstallHooks();
    Focus();
    // The idle start gives the Single Line tool.
    app->OnIdle(0);
    CTool* tool = app->Tools()->GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), 32798);
    const QPoint a(150, 150), b(400, 300);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, a);
    // This pixel is the midpoint of a and b: (150 + 400) / 2 = 275 and (150 + 300) / 2 = 225. It
    // is read before the move, while no rubber band covers it.
    const uint32_t under = Pixel(QPoint(275, 225));
    QTest::mouseMove(view, b);
    // The rubber band is drawn in XOR into the image.
    EXPECT_NE(Pixel(QPoint(275, 225)), under);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, b, 300);
    ASSERT_EQ(Graphics(), 1u);
    double ax = 0, ay = 0, bx = 0, by = 0;
    view->WindowToWorld(a.x(), a.y(), &ax, &ay);
    view->WindowToWorld(b.x(), b.y(), &bx, &by);
    Graphic* cursor = nullptr;
    Graphic* line = GraphicLast(doc->GetRootGraphic(), &cursor, 0, GF_NORMAL);
    ASSERT_NE(line, nullptr);
    Vertex* vc = nullptr;
    Vertex* first = GraphicVertexFirst(line, &vc, 0, 0);
    ASSERT_NE(first, nullptr);
    // The length of one pixel in drawing units. A click can only hit whole pixels, so the stored
    // point is compared to that accuracy; fabs removes the sign of the mapping.
    const double pixel = std::fabs(ViewportDistanceWtoE(view->GetViewport(), 1, 'X'));
    EXPECT_NEAR(first->x, ax, pixel);
    EXPECT_NEAR(first->y, ay, pixel);
    EXPECT_TRUE(doc->IsModified());
    // Esc after a first point: the next two clicks start afresh and give one line more.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100), 600);
    QTest::keyClick(view, Qt::Key_Escape);
    // Step 0 means the tool waits for its first point again, and the count below shows that the
    // cancelled point left no graphic.
    EXPECT_EQ(app->Tools()->GetCurrentTool()->GetStep(), 0);
    EXPECT_EQ(Graphics(), 1u);
    // Undo and Redo through their keys.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // A single Undo removes the line, so the cancelled point did not add an undo step of its own.
    EXPECT_EQ(Graphics(), 0u);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Graphics(), 1u);
}

// The number in a title depends on how many windows the drawing has: a lone window has none, and
// opening the second also renames the first.
TEST_F(ViewTest, FramesOpenMaximizedAndNumberSecondWindows) {
    auto* first = dynamic_cast<CKD25Frame*>(view->GetParentFrame());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->SubWindow(), nullptr);
    EXPECT_TRUE(first->SubWindow()->isMaximized());
    EXPECT_EQ(first->windowTitle().toStdString(), "Drawing1");
    // A second window of the same drawing.
    ui::FrameWnd* second = app->DrawingTemplate()->CreateNewFrame(doc, first);
    ASSERT_NE(second, nullptr);
    // The new frame is only created by the call above; this one completes it, and the titles are
    // checked after that.
    app->DrawingTemplate()->InitialUpdateFrame(second, doc, true);
    Settle();
    EXPECT_EQ(second->windowTitle().toStdString(), "Drawing1:2");
    EXPECT_EQ(first->windowTitle().toStdString(), "Drawing1:1");
    EXPECT_TRUE(dynamic_cast<CKD25Frame*>(second)->SubWindow()->isMaximized()) << "the active one was maximized";
    EXPECT_EQ(CKD25Frame::MakeCaption("Plan (Read-Only)", 2), "Plan (Read-Only):2");
    // Number 0 stands for the only window and adds no suffix.
    EXPECT_EQ(CKD25Frame::MakeCaption("Plan", 0), "Plan");
    // Closing every drawing window shows the menu of no document.
    app->DrawingTemplate()->CloseAllDocuments(false);
    Settle();
    EXPECT_EQ(frame->Menu(), frame->DefaultMenu());
}

// The message is built by hand and changed field by field, so each check inherits what the one
// before left in it. The answer depends on target, key and modifiers together.
TEST_F(ViewTest, TheEditBarsKeysStayWithAnEditField) {
    QLineEdit edit;
    ui::Msg msg;
    msg.target = &edit;
    msg.message = ui::kWmKeyDown;
    msg.wparam = 'F';
    msg.modifiers = ui::kModControl;
    EXPECT_TRUE(CKD25Frame::IsEditFieldKey(msg));
    msg.wparam = ui::kVkEscape;
    msg.modifiers = 0;
    EXPECT_TRUE(CKD25Frame::IsEditFieldKey(msg));
    msg.wparam = 'F';
    // The modifiers are still 0 from the Escape check, so the missing Ctrl is what makes the
    // difference.
    EXPECT_FALSE(CKD25Frame::IsEditFieldKey(msg)) << "F without Ctrl";
    msg.wparam = 'Z';
    msg.modifiers = ui::kModControl;
    EXPECT_FALSE(CKD25Frame::IsEditFieldKey(msg));
    msg.wparam = 'F';
    msg.target = view;
    // Ctrl+F again, as in the first check; only the target has changed.
    EXPECT_FALSE(CKD25Frame::IsEditFieldKey(msg)) << "not an edit field";
}

} // namespace

namespace {

using kdwtest::ViewTest;

// The first click merely moves the focus from the field to the view, and its press must not become
// a point. A second click must then work as usual.
TEST_F(InputTest, AClickThatTakesTheFocusFromAnEditBarFieldIsNoPoint) {
    Watch();
    Focus();
    // A field of the edit bar (control bar 59424) has the focus.
    auto* bar = new QWidget(frame);
    ui::SetControlId(bar, 59424);
    auto* field = new QLineEdit(bar);
    bar->show();
    field->setFocus(Qt::OtherFocusReason);
    Settle();
    // Without the focus in the field the first click would be an ordinary one and the test would
    // check nothing.
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(view->hasFocus());
    // Other messages of the click may be recorded; the left press alone is forbidden.
    for (const ViewEventRecord& r : Records())
        EXPECT_NE(r.message, 0x201u) << "the press went to the core";
    // The next click is a point.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 100));
    bool pressed = false;
    for (const ViewEventRecord& r : Records())
        pressed = pressed || r.message == 0x201u;
    EXPECT_TRUE(pressed);
    // Also deletes the field, which is a child of the bar.
    delete bar;
}

// The same call is made twice. With an empty selection it keeps the Single Line command, and with
// one selected line it changes to 35999.
TEST_F(InputTest, ASelectionChangeRestartsTheToolOrStartsSelecting) {
    app->OnIdle(0);
    ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
    // Nothing selected: the current tool is restarted, still Single Line.
    view->UpdateAfterSelectionChange(true);
    ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
    EXPECT_EQ(app->Tools()->GetCurrentTool()->GetCommandId(), 32798);
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
    // Something selected: the Select tool takes over.
    Graphic* line = AddLine(0, 0, 1, 1);
    GraphicSetSelected(line, 1);
    view->UpdateAfterSelectionChange(true);
    ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
    EXPECT_EQ(app->Tools()->GetCurrentTool()->GetCommandId(), 35999);
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
}

} // namespace

namespace {

// Tools started through their commands in a drawing window: the preview follows the pointer in the
// window's image and two clicks leave one graphic.
struct ToolInWindowCase {
    unsigned command;
    const char* name;
    // Both points and the probe pixel below are in window pixels of the view.
    QPoint first;
    QPoint second;
    QPoint onPreview; // a pixel the preview covers with the pointer at `second`
};

class ToolsInTheWindow : public InputTest, public ::testing::WithParamInterface<ToolInWindowCase> {};

// Starts the tool by its command, sets the first point, checks the preview with the pointer at the
// second and clicks there.
TEST_P(ToolsInTheWindow, ThePreviewShowsAndTwoClicksMakeTheGraphic) {
    const ToolInWindowCase& c = GetParam();
    app->InstallHooks();
    Focus();
    app->OnIdle(0);
    // The idle call has already started Single Line, so the command has to replace a running tool.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(c.command, 0), 0);
    ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
    ASSERT_EQ(app->Tools()->GetCurrentTool()->GetCommandId(), static_cast<int>(c.command));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, c.first);
    // Read after the first click and before any move, so that a difference later comes from the
    // preview.
    const uint32_t under = Pixel(c.onPreview);
    // Two moves, so the preview has to follow: the one drawn 5 pixels short must give way to the
    // one at the second point.
    QTest::mouseMove(view, c.second - QPoint(5, 5));
    QTest::mouseMove(view, c.second);
    EXPECT_NE(Pixel(c.onPreview), under) << "no preview";
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, c.second, 300);
    EXPECT_EQ(Graphics(), 1u);
}

// The probe pixels follow from the points. The line's is its midpoint. The circle has a radius of
// 330 - 250 = 80, so its leftmost point is 250 - 80 = 170, away from the pointer. The rectangle's
// lies halfway along its top edge, (150 + 300) / 2 = 225.
const ToolInWindowCase kToolsInTheWindow[] = {
    {32798, "single line", {150, 150}, {400, 300}, {275, 225}},
    {32778, "circle by centre and point", {250, 200}, {330, 200}, {170, 200}},
    {32806, "rectangle", {150, 150}, {300, 250}, {225, 150}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolsInTheWindow, ::testing::ValuesIn(kToolsInTheWindow),
                         [](const ::testing::TestParamInfo<ToolInWindowCase>& info) {
                             return kdwtest::CaseName(info.param.name);
                         });

} // namespace

// Turns two snaps on one after the other, clears them together and then switches the coordinate
// mode.
TEST_F(InputTest, TheSnapMenusReachTheSnapEngine) {
    app->OnIdle(0);
    platform::DefaultHeadlessHost().ClearCalls();
    for (unsigned id : {36001u, 36003u}) {
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(id, 0), 0);
        ui::CmdUI state(id);
        EXPECT_TRUE(frame->OnCmdMsg(id, ui::kCnUpdateCommandUI, &state)) << id;
        EXPECT_TRUE(state.IsEnabled()) << id;
        EXPECT_EQ(state.Checked(), 1) << id;
    }
    // Tested after both commands, so the second snap must not have replaced the first: each has
    // its own bit.
    EXPECT_NE(app->Tools()->GetSnapMode() & kSnapVertex, 0);
    EXPECT_NE(app->Tools()->GetSnapMode() & kSnapMiddle, 0);
    // No Snap clears them; Polar Coords is a coordinate mode.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(36000, 0), 0);
    EXPECT_EQ(app->Tools()->GetSnapMode() & (kSnapVertex | kSnapMiddle), 0);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(36102, 0), 0);
    ui::CmdUI polar(36102);
    frame->OnCmdMsg(36102, ui::kCnUpdateCommandUI, &polar);
    EXPECT_EQ(polar.Checked(), 1);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(kdwtest::MessageTexts().empty()) << kdwtest::MessageTexts().front();
}

namespace {

// A Single Line tool that counts what it hears of Ctrl and Shift.
class ModifierSpyTool : public CLineTool {
public:
    // Notes the key and then lets the Single Line tool react as usual, so listening does not
    // change its behaviour.
    int OnModifierDown(unsigned key) override {
        heard.push_back({key, true});
        return CLineTool::OnModifierDown(key);
    }
    int OnModifierUp(unsigned key) override {
        heard.push_back({key, false});
        return CLineTool::OnModifierUp(key);
    }
    // Readable without a pointer to the tool; the pair holds the key code and whether it went
    // down.
    static std::vector<std::pair<unsigned, bool>> heard;
};
std::vector<std::pair<unsigned, bool>> ModifierSpyTool::heard;

} // namespace

// Redraw is sent twice, first as a plain command message and then through its key. Only the second
// may report modifiers to the tool.
TEST_F(InputTest, ACommandFromAKeyRefreshesTheToolsModifiers) {
    app->InstallHooks();
    Focus();
    ModifierSpyTool::heard.clear();
    app->StartTool(new ModifierSpyTool, 32798);
    // A command from the menu or a button leaves the modifiers alone.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38054, 0), 0);
    EXPECT_TRUE(ModifierSpyTool::heard.empty());
    // F5 (Redraw) through the accelerators: Ctrl, then Shift, both up.
    QTest::keyClick(view, Qt::Key_F5);
    // 17 and 16 are the Windows virtual key codes of Ctrl and Shift, and false means up. The
    // comparison covers the order too.
    const std::vector<std::pair<unsigned, bool>> expected{{17u, false}, {16u, false}};
    EXPECT_EQ(ModifierSpyTool::heard, expected);
}

// Sets inches for the drawing and millimetres for the paper, then checks that the same place is
// found from either. The last argument of the conversions selects model space (0) or paper space
// (1).
TEST_F(ViewTest, UserValuesInPaperSpaceAreOfThePaperUnit) {
    Table* variables = DrawingGetTable(doc->GetDrawing(), "_DrawingDefaults_");
    ASSERT_NE(variables, nullptr);
    TableSetStringVar(variables, 20531, "in"); // $LUNAME
    TableSetStringVar(variables, 20532, "mm"); // $LUPAPER1
    // Model space: user values are the drawing's, a round trip comes back to the pixel.
    Vertex user{};
    user.x = 3;
    user.y = 2;
    const QPoint model = view->UserToWindow(user, 0);
    const Vertex back = view->WindowToUser(model, 0);
    // How much one pixel is in user units, the accuracy that a round trip through whole pixels can
    // keep.
    const double pixel = std::fabs(view->WindowToUserDistance(1, 'X', 0));
    EXPECT_NEAR(back.x, 3, pixel);
    EXPECT_NEAR(back.y, 2, pixel);
    // Paper space: 76.2 mm of paper is where 3 inches of the drawing are.
    Vertex paper{};
    paper.x = 76.2;
    paper.y = 50.8;
    Vertex internal{};
    Vertex inches{};
    inches.x = 3;
    inches.y = 2;
    // Gives the expected place by another path: 3 by 2 inches turned into internal units, where
    // 76.2 / 25.4 = 3 and 50.8 / 25.4 = 2.
    UnitsVertexUToI(variables, &inches, &internal);
    const QPoint expected = view->UserToWindow(internal, 0);
    const QPoint onPaper = view->UserToWindow(paper, 1);
    // Both points are rounded to whole pixels, so they may differ by one.
    EXPECT_LE((onPaper - expected).manhattanLength(), 1);
    const Vertex paperBack = view->WindowToUser(onPaper, 1);
    // Two pixels of tolerance, multiplied by 25.4 because the paper values are in millimetres.
    EXPECT_NEAR(paperBack.x, 76.2, 25.4 * pixel * 2);
    EXPECT_NEAR(paperBack.y, 50.8, 25.4 * pixel * 2);
    // 25.4 mm of paper must be as long on screen as one inch of the drawing.
    EXPECT_NEAR(view->UserToWindowDistance(25.4, 'X', 1),
                ViewportDistanceEtoW(view->GetViewport(), UnitsDistanceUToI(variables, 1, 'X'), 'X'), 1e-6);
    // Distances are not rounded to pixels, so this round trip can be checked far more tightly.
    EXPECT_NEAR(view->WindowToUserDistance(view->UserToWindowDistance(10, 'Y', 1), 'Y', 1), 10, 1e-6);
}

