// The tool stack, the result word, mouse dispatch with drag detection and refused presses, edit-bar
// routing and field flags, the command test, Shift ortho, Undo and Redo, and the snap commands.
#include "ToolManagerFixture.h"
#include "Tools/Core/ToolStrings.h"
#include "kddb/Undo.h"

namespace kdwtest {
namespace {

// A tool that records what it is asked and answers what the test sets.
class FakeTool : public CTool {
public:
    // The log is optional and is not owned. It must live as long as the tool can still be called.
    explicit FakeTool(int priority, std::vector<std::string>* log = nullptr) : priority_(priority), log_(log) {}
    int Start(Drawing* drawing) override {
        Note("Start");
        const int result = CTool::Start(drawing);
        // The base start has run by now even when a failure is to be reported; -1 means that its
        // own result stands.
        return startAnswer != -1 ? startAnswer : result;
    }
    int OnPoint(double x, double y, unsigned) override {
        Note("Point " + std::to_string(static_cast<int>(std::lround(x))) + "," +
             std::to_string(static_cast<int>(std::lround(y))));
        // Advancing the step also changes the prompt id, which is 29000 plus the step.
        ++step_;
        return pointAnswer;
    }
    int OnMove(double, double, unsigned) override {
        Note("Move");
        return 0;
    }
    int OnModifierDown(unsigned) override { return 0; }
    int OnModifierUp(unsigned) override { return 0; }
    int FormatField(int field, std::string* text) override {
        *text = "value" + std::to_string(field);
        // Returns the same id as GetStandardFieldId, which the fake bar uses as the token. The
        // text of field 1 thus lands in the field with token 1002.
        return 1001 + field;
    }
    int GetFieldCount() override { return fields; }
    int GetPriority() override { return priority_; }
    int OnFinish() override { return 0; }
    int GetCursorId() override { return kCursorCross; }
    int IsStandardField(int) override { return 1; }
    int GetStandardFieldId(int field) override { return 1001 + field; }
    int GetFirstFieldId() override { return 0; }
    int GetNextFieldId() override { return 0; }
    int GetPromptHelpId() override { return 29000 + step_; }
    int CanDrag() override { return canDrag; }
    int OnFieldText(int field, const char* text) override {
        Note("Text " + std::to_string(field) + " " + text);
        return 0;
    }
    void ShowPreview() override {}
    uint32_t GetFirstLocalMenuItem() override {
        menuScan_ = 0;
        return GetNextLocalMenuItem();
    }
    // Yields ascending ids from 37100 and then 0 as the end mark. The position is kept between
    // calls, so a scan has to begin with GetFirstLocalMenuItem.
    uint32_t GetNextLocalMenuItem() override { return menuScan_ < menuItems ? 37100 + menuScan_++ : 0; }
    void MarkChanged(int field) { changed_[field] = 1; }

    int startAnswer = -1;
    int pointAnswer = 0;
    int fields = 0;
    int canDrag = 0;
    int menuItems = 0;

private:
    void Note(const std::string& what) {
        if (log_)
            log_->push_back(what);
    }
    int priority_;
    std::vector<std::string>* log_;
    int menuScan_ = 0;
};

using ToolManagerTest = ToolManagerFixture;

// Two pushes onto the same stack show the rule: number 100 over two tools of number 1 ends
// neither, while another 1 ends both, the upper one first, and has nothing below it.
TEST_F(ToolManagerTest, APushedToolEndsEveryToolOfEqualOrHigherPriorityNumber) {
    auto* first = new FakeTool(1);
    auto* second = new FakeTool(1);
    second->SetToolBelow(first); // two priority-1 tools, as a suspended stack can hold them
    std::vector<CTool*> removed;
    // The lambda captures nothing and gets the list through the user pointer, which is handed back
    // on every call.
    auto note = [](void* user, CTool* tool) { static_cast<std::vector<CTool*>*>(user)->push_back(tool); };
    auto* zoom = new FakeTool(100);
    zoom->PushOnStack(second, 38000, note, &removed);
    EXPECT_EQ(zoom->GetToolBelow(), second) << "a priority of 100 runs on top";
    EXPECT_TRUE(removed.empty());
    auto* third = new FakeTool(1);
    third->PushOnStack(second, 32802, note, &removed);
    EXPECT_EQ(third->GetToolBelow(), nullptr);
    // Compares addresses only; the ended tools are not read again.
    EXPECT_EQ(removed, (std::vector<CTool*>{second, first}));
    // The link still leads to a tool that the second push has ended, so it is cut before the
    // deletion.
    zoom->SetToolBelow(nullptr);
    delete zoom;
    delete third;
}

TEST_F(ToolManagerTest, StartToolShowsFieldsCursorAndPrompt) {
    auto* tool = new FakeTool(1);
    tool->fields = 2;
    manager_->StartTool(tool, 32798);
    EXPECT_EQ(manager_->GetCurrentTool(), tool);
    EXPECT_EQ(shell_.editBar.title, 32798u);
    ASSERT_EQ(shell_.editBar.fields.size(), 2u);
    // The bar was empty, so the tool's fields begin at index 0.
    EXPECT_EQ(tool->GetFirstFieldIndex(), 0);
    EXPECT_EQ(view_.cursor, kCursorCross);
    // The tool is at step 0, which makes its prompt id 29000.
    EXPECT_EQ(shell_.messages.back(), 29000u);
    EXPECT_EQ(tool->GetStartedCommand(), 32798);
}

TEST_F(ToolManagerTest, AToolThatCannotStartLeavesThePreviousToolCurrent) {
    auto* base = new FakeTool(1);
    manager_->StartTool(base, 32798);
    shell_.messages.clear();
    auto* refusing = new FakeTool(100);
    refusing->startAnswer = kResultFinished;
    // With one field declared, a refused start that had already filled the bar would change the
    // count checked below.
    refusing->fields = 1;
    const size_t fields = shell_.editBar.fields.size();
    manager_->StartTool(refusing, 38000);
    EXPECT_EQ(manager_->GetCurrentTool(), base);
    EXPECT_EQ(shell_.editBar.fields.size(), fields);
    // The list was cleared after the base tool started, so any entry would come from the refused
    // start.
    EXPECT_TRUE(shell_.messages.empty());
    EXPECT_EQ(shell_.outOfMemory, 0);
}

TEST_F(ToolManagerTest, AStartOutOfMemoryIsReportedAndIdleDoesNotRetryForever) {
    auto* failing = new FakeTool(1);
    failing->startAnswer = kResultOutOfMemory;
    manager_->StartTool(failing, 32798);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    EXPECT_EQ(shell_.outOfMemory, 1);
    // The factory now yields tools that cannot start either, so an idle pass that tries again has
    // to fail as well.
    manager_->SetToolFactory([](int) -> CTool* {
        auto* tool = new FakeTool(1);
        tool->startAnswer = kResultOutOfMemory;
        return tool;
    });
    EXPECT_FALSE(manager_->OnIdle());
    // The first idle pass tries once and raises the count from 1 to 2. The second makes no further
    // report, or the count would be 3.
    EXPECT_FALSE(manager_->OnIdle());
    EXPECT_EQ(shell_.outOfMemory, 2) << "one report, no endless retries";
    manager_->SetToolFactory(CreateDrawTool);
    // A change of the active drawing lifts the block, and the next idle pass starts the command
    // with the real factory.
    manager_->OnActiveDrawingChanged(drawing_);
    EXPECT_TRUE(manager_->OnIdle());
    EXPECT_EQ(manager_->GetCurrentTool()->GetCommandId(), 32798);
}

TEST_F(ToolManagerTest, ApplyToolResultPopsFirstAndOutOfMemoryAfterThePop) {
    auto* only = new FakeTool(1);
    manager_->StartTool(only, 32798);
    shell_.messages.clear();
    // Finished is combined with three refresh requests. The tool is removed first, so none of them
    // may reach it, and its own prompt must not appear among the messages.
    manager_->ApplyToolResult(kResultFinished | kResultPrompt | kResultCursor | kResultFields);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    EXPECT_EQ(shell_.messages, (std::vector<unsigned>{57345})) << "only the idle prompt";
    auto* below = new FakeTool(1);
    manager_->StartTool(below, 32798);
    auto* top = new FakeTool(100);
    manager_->StartTool(top, 38000);
    // The failing tool is taken off the stack and reported once, and the tool below becomes
    // current again.
    manager_->ApplyToolResult(kResultOutOfMemory);
    EXPECT_EQ(manager_->GetCurrentTool(), below);
    EXPECT_EQ(shell_.outOfMemory, 1);
}

TEST_F(ToolManagerTest, DragDetection) {
    const struct {
        int ms, pixels, canDrag;
        bool moved;
    } cases[] = {
        {100, 3, 1, false}, {250, 2, 1, false}, {250, 3, 1, true}, {250, 3, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        auto* tool = new FakeTool(1, &log);
        tool->canDrag = c.canDrag;
        manager_->StartTool(tool, 32798);
        int px, py;
        Device(50, 50, &px, &py);
        now_ = 100000;
        MouseAtPixel(kLeftButtonDown, px, py, kKeyLeftButton);
        // Drops the entries from the start and the press, so the first entry left is the answer to
        // the move.
        log.clear();
        now_ += c.ms;
        MouseAtPixel(kMouseMove, px + c.pixels, py, kKeyLeftButton);
        EXPECT_EQ(!log.empty() && log[0] == "Move", c.moved) << c.ms << " ms, " << c.pixels << " px";
        MouseAtPixel(kLeftButtonUp, px + c.pixels, py, 0);
        // The tool points at this round's log, so it has to be stopped before the log goes out of
        // scope.
        manager_->StopAllTools();
    }
}

TEST_F(ToolManagerTest, ARefusedPressBeepsAndItsReleaseIsAMove) {
    std::vector<std::string> log;
    manager_->StartTool(new FakeTool(1, &log), 32798);
    // The drawing is empty, so the press below finds no vertex and is refused.
    manager_->OnSnapCommand(36001); // Vertex, and nothing in the drawing to snap to
    log.clear();
    Mouse(kLeftButtonDown, 50, 50, kKeyLeftButton);
    now_ += 300;
    Mouse(kMouseMove, 55, 50, kKeyLeftButton);
    Mouse(kLeftButtonUp, 55, 50, 0);
    // This tool cannot drag, yet the move with the button held gets through, because a refused
    // press starts no drag. The release then arrives as a second move instead of a point.
    EXPECT_EQ(log, (std::vector<std::string>{"Move", "Move"}));
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(ToolManagerTest, FieldRoutingLocksAndEchoes) {
    auto* tool = new FakeTool(1, nullptr);
    tool->fields = 2;
    std::vector<std::string> log;
    manager_->StartTool(tool, 32798);
    // The tool's own refresh is echoed back by the bar once and swallowed.
    tool->MarkChanged(1);
    // Field 1 is marked, so its text is written to the bar, and the bar's change event comes back
    // during this call.
    manager_->ApplyToolResult(kResultFields);
    EXPECT_EQ(shell_.editBar.Text(1002), "value1");
    EXPECT_EQ(tool->RouteFieldText(1, "value1"), 0);
    EXPECT_EQ(tool->RouteFieldText(1, "7"), 0);
    // A locked field keeps the typed value; its changed mark is consumed all the same.
    EditBar(kEditBarLocked, 0);
    EXPECT_TRUE(tool->IsFieldLocked(0));
    shell_.editBar.sets.clear();
    tool->MarkChanged(0);
    tool->MarkChanged(1);
    manager_->ApplyToolResult(kResultFields);
    // Both fields were marked, but only the unlocked one, token 1002, is written.
    EXPECT_EQ(shell_.editBar.sets, (std::vector<std::string>{"1002=value1"}));
    shell_.editBar.sets.clear();
    EditBar(kEditBarUnlocked, 0);
    manager_->ApplyToolResult(kResultFields);
    EXPECT_TRUE(shell_.editBar.sets.empty()) << "the changed mark was consumed while locked";
    // An index below every tool's first field reaches no tool.
    tool->SetFirstFieldIndex(3);
    // The two routes answer an unreachable index differently: a lock gives 0, a text
    // kResultHandled.
    EXPECT_EQ(tool->RouteFieldLock(2, 1), 0);
    EXPECT_EQ(tool->RouteFieldText(2, "x"), kResultHandled);
}

TEST_F(ToolManagerTest, CommandTestByTheGraphicsPresent) {
    manager_->StartTool(new FakeTool(1), 32798);
    AddLine(0, 0, 10, 0);
    // With false the result tells whether the command is available. With true a blocked command
    // comes back as handled, and an available one gives 0 once the second line exists.
    EXPECT_EQ(manager_->OfferCommand(34015, false), kResultCommandDisabled) << "Trim needs two";
    EXPECT_EQ(manager_->OfferCommand(34015, true), kResultHandled);
    AddLine(0, 5, 10, 5);
    EXPECT_EQ(manager_->OfferCommand(34015, false), kResultHandled);
    EXPECT_EQ(manager_->OfferCommand(34015, true), 0);
    EXPECT_EQ(manager_->OfferCommand(33036, false), kResultCommandDisabled) << "no linear dimension";
    EXPECT_EQ(manager_->OfferCommand(33042, false), 0) << "not in the table";
}

TEST_F(ToolManagerTest, ShiftTurnsOrthoOnOnlyWhileHeldOverALine) {
    StartCommand(32798);
    Click(20, 20);
    // The pointer is 10 right of and 3 above the start point, an angle of about 0.29 radians.
    // Ortho flattens it to 0.
    MoveTo(30, 23);
    EXPECT_EQ(manager_->GetSnapMode() & kSnapOrtho, 0);
    manager_->OnModifierKey(16, true);
    EXPECT_EQ(manager_->GetSnapMode() & kSnapOrtho, kSnapOrtho);
    auto* line = static_cast<CLineTool*>(manager_->GetCurrentTool());
    EXPECT_NEAR(line->GetAngle(), 0, 1e-12) << "the pointer was replayed with ortho";
    manager_->OnModifierKey(16, false);
    EXPECT_EQ(manager_->GetSnapMode() & kSnapOrtho, 0);
    // The angle returns without a move from the test, so releasing the key must replay the pointer
    // too.
    EXPECT_NEAR(line->GetAngle(), std::atan2(3, 10), 1e-9);
}

TEST_F(ToolManagerTest, SnapCommandsAndOneShots) {
    EXPECT_EQ(manager_->GetSnapMode(), 0x1001) << "without an engine";
    manager_->OnSnapCommand(36001);
    manager_->OnSnapCommand(36003);
    // Each command toggles its own bit, 0x08 for 36001 and 0x20 for 36003. The bit 0x01 gives way
    // while one of them is set and returns once both are off.
    EXPECT_EQ(manager_->GetSnapMode(), 0x1028);
    manager_->OnSnapCommand(36001);
    EXPECT_EQ(manager_->GetSnapMode(), 0x1020);
    manager_->OnSnapCommand(36003);
    EXPECT_EQ(manager_->GetSnapMode(), 0x1001);
    manager_->OnSnapCommand(36006);
    // Here the bit 0x02 joins 0x01 instead of replacing it.
    EXPECT_EQ(manager_->GetSnapMode(), 0x1003);
    EXPECT_TRUE(manager_->OnUpdateSnapCommand(36006).checked);
    manager_->OnSnapCommand(36006);
    EXPECT_EQ(manager_->GetSnapMode(), 0x1001);
    manager_->OnCoordModeCommand(36101);
    // The coordinate mode sits in the upper bits: 0x2000 replaces 0x1000 and the snap bits stay as
    // they were. The origin marker follows this mode.
    EXPECT_EQ(manager_->GetSnapMode(), 0x2001);
    EXPECT_TRUE(view_.originMarkerShown);
    manager_->OnCoordModeCommand(36100);
    EXPECT_FALSE(view_.originMarkerShown);
    // A one-shot vertex over a persistent grid is used for the next press only.
    AddLine(22, 22, 40, 40);
    manager_->OnSnapCommand(36007);
    manager_->OnLocalSnapCommand(36201);
    EXPECT_TRUE(manager_->IsOneShotPending());
    // The mask drops the coordinate mode and leaves the snap bits, where the one-shot is added to
    // the grid.
    EXPECT_EQ(manager_->GetSnapMode() & 0xFFF, kSnapGrid | kSnapVertex);
    StartCommand(32798);
    // The vertex at 22,22 is about 0.7 units away and the grid point at 20,20 about 3.5, so with
    // both snaps active the vertex wins.
    Click(22.5, 22.4);
    auto* line = static_cast<CLineTool*>(manager_->GetCurrentTool());
    ASSERT_NE(line->GetCurrentPoint(), nullptr);
    EXPECT_NEAR(line->GetCurrentPoint()->x, 22, 1e-9) << "the vertex, nearer than the grid point";
    EXPECT_FALSE(manager_->IsOneShotPending());
    // The press used up the one-shot, and the grid that was set by command remains.
    EXPECT_EQ(manager_->GetSnapMode() & 0xFFF, kSnapGrid);
}

TEST_F(ToolManagerTest, UndoRedoCaptionsAndRestarts) {
    StartCommand(32798);
    Click(10, 10);
    Click(30, 10);
    const std::string caption = StringPart(LoadToolString(32798), 1);
    EXPECT_EQ(manager_->OnUpdateUndo().text, "&Undo " + caption + "\tCtrl+Z");
    EXPECT_TRUE(manager_->OnUpdateUndo().enabled);
    // This starts a second line, so the tool is no longer at its first step.
    Click(50, 50);
    EXPECT_FALSE(manager_->OnUpdateUndo().enabled) << "not while the tool is at its second step";
    // Called directly, undo runs although its menu item is disabled. It removes the finished line
    // and drops the one in progress.
    manager_->OnUndo();
    EXPECT_TRUE(LiveGraphics().empty());
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0) << "restarted";
    EXPECT_EQ(manager_->OnUpdateRedo().text, "&Redo " + caption + "\tCtrl+Y");
    manager_->OnRedo();
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(manager_->OnUpdateUndo().text, "&Undo " + caption + "\tCtrl+Z");
}

TEST_F(ToolManagerTest, TheLocalMenuHoldsAtMostSixteenToolItems) {
    auto* tool = new FakeTool(1);
    // The tool offers 37100 to 37119. Sixteen of them plus the separator make 17 entries, and the
    // last is 37100 + 15 = 37115.
    tool->menuItems = 20;
    manager_->StartTool(tool, 32798);
    const std::vector<LocalMenuItem>& items = manager_->GetLocalMenuItems();
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0].id, 0u) << "a separator first";
    EXPECT_EQ(items[16].id, 37115u);
}

TEST_F(ToolManagerTest, StatusPromptOfTheCurrentStep) {
    StartCommand(32798);
    EXPECT_EQ(manager_->GetMessageString(57345), "Define the start point of the line");
    Click(10, 10);
    EXPECT_EQ(manager_->GetMessageString(29389), "Define the end point of the line");
    manager_->StopAllTools();
    // The same id gave the tool's prompt above. With no tool running it gives an empty text, and
    // the cursor falls back to the cross.
    EXPECT_EQ(manager_->GetMessageString(57345), "");
    EXPECT_EQ(manager_->GetCursorId(), kCursorCross);
}

} // namespace
} // namespace kdwtest
