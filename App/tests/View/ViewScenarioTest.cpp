// What a user does in the running editor, with the mouse and the keyboard on the real view and tool
// manager: three lines drawn, a window dragged around two, the frame's corner handle dragged to
// scale them, a rotation of 30 typed in the edit bar, their colour changed in Properties, the two
// grouped; then Ctrl+Z undoes each step in turn, and the drawing is checked after each.
//
// With KDW_SCENARIO_SHOTS naming a folder, the main window is saved there as PNG pictures after the
// last step and after the last undo (for a look under Xvfb with QT_QPA_PLATFORM=xcb).

#include <QImage>

#include <cmath>
#include <cstdlib>

#include "ViewCommandsTesting.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"
#include "Tools/Edit/SelectTool.h"

namespace kdwtest {
namespace {

// The live top-level graphics as the user would check them: kind, pen colour, children, and the
// points of the lines (of a group: of its children), to a hundredth.
std::string Picture(Graphic* root) {
    std::string text;
    std::function<void(Graphic*)> describe = [&](Graphic* g) {
        char part[64];
        std::snprintf(part, sizeof part, "[%d #%06x", GraphicGetFields(g)->kind, GraphicGetPenColor(g));
        text += part;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(g, &cursor, 0, 0); v != nullptr; v = GraphicVertexNext(g, &cursor, 0, 0)) {
            std::snprintf(part, sizeof part, " %.2f,%.2f", v->x, v->y);
            text += part;
        }
        Graphic* child = nullptr;
        for (Graphic* c = GraphicFirst(g, &child, 0, GF_NORMAL); c != nullptr; c = GraphicNext(g, &child, 0, GF_NORMAL))
            describe(c);
        text += "]";
    };
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL); g != nullptr; g = GraphicNext(root, &cursor, 0, GF_NORMAL))
        describe(g);
    return text;
}

class ViewScenarioTest : public ViewCommandsTest {
protected:
    void Focus() {
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        view->setFocus(Qt::OtherFocusReason);
        Settle();
    }
    // A click well apart in time from the one before (no double click).
    void ClickAt(QPoint at) {
        QTest::mouseMove(view, at);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at, 600);
    }
    // A press, a move in steps and a release, as a hand drags.
    void DragFromTo(QPoint from, QPoint to) {
        QTest::mouseMove(view, from);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from, 600);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(view, from + (to - from) * step / 8, 40);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to, 40);
        Settle();
    }
    QPoint Pixel(double x, double y) { return view->WorldToWindow(x, y); }
    CSelectTool* SelectTool() { return dynamic_cast<CSelectTool*>(app->Tools()->GetCurrentTool()); }
    void Shot(const char* name) {
        const char* folder = std::getenv("KDW_SCENARIO_SHOTS");
        if (folder != nullptr && *folder != '\0')
            frame->grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
};

TEST_F(ViewScenarioTest, DrawSelectScaleTurnColourGroupAndUndoEachStep) {
    app->InstallHooks();
    Focus();
    app->OnIdle(0);
    ASSERT_EQ(CurrentTool(), 32798);
    std::vector<std::string> pictures{Picture(Root())};
    std::vector<std::string> captions;

    // Three lines with the Single Line tool.
    const QPoint lines[3][2] = {{{150, 150}, {300, 150}}, {{150, 200}, {300, 260}}, {{450, 330}, {560, 330}}};
    for (const auto& line : lines) {
        ClickAt(line[0]);
        QTest::mouseMove(view, line[1], 50);
        ClickAt(line[1]);
        pictures.push_back(Picture(Root()));
        captions.push_back(UndoCaption());
    }
    std::vector<Graphic*> drawn = LiveGraphics();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(captions.back(), "Single Line");

    // A window dragged around the first two selects them.
    Send(35999);
    ASSERT_NE(SelectTool(), nullptr);
    DragFromTo({330, 290}, {120, 120});
    EXPECT_TRUE(Selected(drawn[0]));
    EXPECT_TRUE(Selected(drawn[1]));
    EXPECT_FALSE(Selected(drawn[2]));
    ASSERT_TRUE(SelectTool()->HasFrame());
    ASSERT_GE(SelectTool()->HandleCount(), 10);

    // The frame's upper right corner handle dragged outwards scales them about the opposite corner.
    int corner = -1;
    double best = -1e300;
    for (int i = 0; i < SelectTool()->HandleCount(); ++i) {
        CHandleMarker* handle = SelectTool()->GetHandle(i);
        if (handle->GetTag() < 3 || handle->GetTag() % 2 == 0)
            continue;
        Vertex at{};
        handle->CopyPosition(&at);
        if (at.x + at.y > best) {
            best = at.x + at.y;
            corner = i;
        }
    }
    ASSERT_GE(corner, 0);
    Vertex handleAt{};
    SelectTool()->GetHandle(corner)->CopyPosition(&handleAt);
    const QPoint grip = Pixel(handleAt.x, handleAt.y);
    const Extents before = *GraphicGetExtentsSel(drawn[1], 0);
    DragFromTo(grip, grip + QPoint(75, -45));
    pictures.push_back(Picture(Root()));
    captions.push_back(UndoCaption());
    EXPECT_EQ(captions.back(), "Scale");
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    const Extents* after = GraphicGetExtentsSel(live[1], 0);
    EXPECT_GT(after->x2 - after->x1, (before.x2 - before.x1) * 1.2) << "wider";
    EXPECT_NEAR(after->x1, before.x1, 1e-6) << "about the opposite corner";

    // A rotation of 30 typed into the edit bar turns them.
    CEditBar* bar = app->MainFrame()->EditBar();
    ASSERT_NE(bar, nullptr);
    CFieldEdit* rotation = bar->FieldEdit(3);
    ASSERT_NE(rotation, nullptr);
    rotation->setFocus();
    rotation->selectAll();
    QTest::keyClicks(rotation, "30");
    QTest::keyClick(rotation, Qt::Key_Return);
    Settle();
    pictures.push_back(Picture(Root()));
    captions.push_back(UndoCaption());
    EXPECT_EQ(captions.back(), "Modify");
    live = LiveGraphics();
    Vertex* cursor = nullptr;
    Vertex* p = GraphicVertexFirst(live[0], &cursor, 0, 0);
    Vertex* q = GraphicVertexNext(live[0], &cursor, 0, 0);
    ASSERT_TRUE(p != nullptr && q != nullptr);
    EXPECT_NEAR(std::atan2(q->y - p->y, q->x - p->x) * 180 / 3.141592653589793, 30, 1e-6) << "the first line";

    // Properties: the Pen page gives both a green pen.
    runner.ExpectDialog([&](ui::Dialog& dialog) {
        auto& sheet = dynamic_cast<CGraphicPropertySheet&>(dialog);
        ChoosePenColour(sheet, 0x00FF00);
        ui::testing::Click(sheet, static_cast<int>(ui::kIdOk));
    });
    Send(38008);
    pictures.push_back(Picture(Root()));
    captions.push_back(UndoCaption());
    EXPECT_EQ(captions.back(), "Modify");
    live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(GraphicGetPenColor(live[0]), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenColor(live[1]), 0x00FF00u);
    EXPECT_NE(GraphicGetPenColor(live[2]), 0x00FF00u);

    // Create Group (named by the drawing's group prefix, without asking).
    Send(38050);
    pictures.push_back(Picture(Root()));
    captions.push_back(UndoCaption());
    EXPECT_EQ(captions.back(), "Create Group");
    live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    Shot("scenario-done");

    // Ctrl+Z undoes each step in turn.
    view->setFocus(Qt::OtherFocusReason);
    for (size_t step = captions.size(); step > 0; --step) {
        SCOPED_TRACE(captions[step - 1]);
        EXPECT_EQ(UndoCaption(), captions[step - 1]);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Picture(Root()), pictures[step - 1]);
    }
    EXPECT_TRUE(LiveGraphics().empty());
    Shot("scenario-undone");
}

} // namespace
} // namespace kdwtest
