// The edit bar under the real tool manager: a tool's fields appear with its start, typed and locked
// values reach the tool, and the fields go when the tool ends.
#include <QLabel>

#include <memory>

#include "platform/UiTesting.h"
#include "Resources/Resources.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"
#include "Tools/ToolManagerFixture.h"

namespace {

// The harness's shell, with the real edit bar.
class EditBarShell : public kdwtest::FakeShell {
public:
    // Hands out the pointer that SetUp stores once the bar has been created, so the answer is null
    // until then.
    ToolEditBar* GetEditBar() override { return bar; }
    CEditBar* bar = nullptr;
};

// Connects the edit bar and the tool manager in both directions: the manager asks the shell for
// the bar, and the bar's events come back through its sink to OnEditBarEvent.
class EditBarToolTest : public kdwtest::ShellFixture {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, so this precedes the frame
        // and the bar.
        ui::testing::Application();
        kdwtest::ShellFixture::SetUp();
        kdw::RegisterResources();
        shell.activeView = &view_;
        shell.activeDrawing = drawing_;
        shell.app = app_;
        frame = std::make_unique<QWidget>();
        bar = new CEditBar();
        ASSERT_TRUE(bar->Create(frame.get()));
        shell.bar = bar;
        manager = std::make_unique<CToolManager>(&shell);
        manager->SetToolFactory(CreateDrawTool);
        // The lambda looks up `manager` when an event arrives, so the manager has to exist before
        // the sink is set.
        bar->SetEventSink([this](const ViewEventRecord& record) { return manager->OnEditBarEvent(record); });
        frame->show();
    }
    void TearDown() override {
        // The manager goes first, while the shell and the bar it works with still exist; the base
        // fixture is taken down last.
        manager.reset();
        frame.reset();
        kdwtest::ShellFixture::TearDown();
    }
    // Sends a left button press and release at a point given in world coordinates.
    void Click(double x, double y) {
        for (unsigned message : {kLeftButtonDown, kLeftButtonUp}) {
            ViewEventRecord record;
            record.view = &view_;
            record.message = message;
            record.keys = message == kLeftButtonDown ? unsigned{kKeyLeftButton} : 0u;
            // Time moves on by 500 per message, so the first click carries 10500 and 11000.
            record.time = now += 500;
            Vertex* v = VertexNewEx(x, y, 0);
            // The vertex is converted in place from world to view coordinates, then rounded to
            // whole pixels for the record.
            ViewportEVtoWV(viewport_, v, v);
            record.x = static_cast<int>(std::lround(v->x));
            record.y = static_cast<int>(std::lround(v->y));
            VertexDispose(&v);
            manager->OnViewMouse(record);
        }
    }
    // Does both halves of a click on the lock box: sets its state, then tells the bar.
    void Lock(int field) {
        bar->FieldLockBox(field)->SetState(1);
        bar->OnLockClicked(field);
    }

    EditBarShell shell;
    std::unique_ptr<QWidget> frame;
    CEditBar* bar = nullptr;
    std::unique_ptr<CToolManager> manager;
    uint32_t now = 10000;
};

// The locked values win over the second click. From (20, 20), length 10 at 90 degrees ends at (20,
// 30), although (70, 70) was clicked.
TEST_F(EditBarToolTest, ALineByItsTypedAndLockedLengthAndAngle) {
    manager->StartTool(CreateDrawTool(32798), 32798);
    EXPECT_EQ(bar->Title(), "Single Line");
    ASSERT_NE(bar->FieldEdit(1), nullptr);
    EXPECT_EQ(bar->FieldLabel(1)->text(), "Length");
    EXPECT_EQ(bar->FieldLabel(2)->text(), "Angle");
    EXPECT_EQ(bar->FieldEdit(3), nullptr);
    bar->FieldEdit(1)->setText("10");
    bar->FieldEdit(2)->setText("90");
    Lock(1);
    Lock(2);
    Click(20, 20);
    Click(70, 70);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    const std::vector<kdwtest::Point2> points = VerticesOf(live[0]);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].x, 20, 1e-9);
    EXPECT_NEAR(points[1].y, 30, 1e-9);
    // The tool's fields go when it ends.
    manager->StopAllTools();
    EXPECT_EQ(bar->FieldEdit(1), nullptr);
    // The ids taken for the fields are given back too, so the next tool starts from the first base
    // again.
    EXPECT_EQ(bar->NextFreeId(), CEditBar::kFirstBase);
    EXPECT_EQ(bar->Title(), "EditBar");
}

// Moving from (10, 10) to (13, 14) spans 3 by 4, so the length field has to show 5.
TEST_F(EditBarToolTest, TheBarShowsTheToolsValues) {
    manager->StartTool(CreateDrawTool(32798), 32798);
    Click(10, 10);
    ViewEventRecord move;
    move.view = &view_;
    move.message = kMouseMove;
    Vertex* v = VertexNewEx(13, 14, 0);
    ViewportEVtoWV(viewport_, v, v);
    move.x = static_cast<int>(std::lround(v->x));
    move.y = static_cast<int>(std::lround(v->y));
    VertexDispose(&v);
    manager->OnViewMouse(move);
    // With position 0, rfind can match at the first character alone, so this asks for text that
    // begins with 5 and leaves the decimals open.
    EXPECT_EQ(bar->GetFieldText(1, 64).rfind('5', 0), 0u) << bar->GetFieldText(1, 64);
}

} // namespace
