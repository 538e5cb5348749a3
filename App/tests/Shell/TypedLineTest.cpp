// Drawing with the keyboard in the running editor: a line whose length and angle are typed into the
// edit bar (from the view) with the angle locked and the line finished with Ctrl+F, and points
// typed into the coordinate fields of the status bar after Ctrl+R.
#include <cmath>
#include <numbers>

#include "View/ViewTesting.h"
#include "kddb/Vertex.h"
#include "Shell/CoordDialog.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"

namespace {

using kdwtest::ViewTest;

struct Point {
    double x, y;
};

std::vector<Point> Vertices(Graphic* graphic) {
    std::vector<Point> points;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0); v != nullptr;
         v = GraphicVertexNext(graphic, &cursor, 0, 0))
        points.push_back({v->x, v->y});
    return points;
}

class TypedLineTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        app->InstallHooks();
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        view->setFocus(Qt::OtherFocusReason);
        Settle();
        app->OnIdle(0);
        ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
        ASSERT_EQ(app->Tools()->GetCurrentTool()->GetCommandId(), 32798);
    }
    // The keys go where the keyboard focus is, as the window system sends them.
    static void Keys(const char* text) {
        for (const char* c = text; *c != '\0'; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    Graphic* LastGraphic() const {
        Graphic* cursor = nullptr;
        return GraphicLast(doc->GetRootGraphic(), &cursor, 0, GF_NORMAL);
    }
};

TEST_F(TypedLineTest, ALineOfATypedLengthAtALockedAngle) {
    const QPoint a(150, 150);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, a);
    double ax = 0, ay = 0;
    view->WindowToWorld(a.x(), a.y(), &ax, &ay);
    CEditBar* bar = frame->EditBar();
    // Typed in the view, the length goes into the bar's first field, which takes the focus.
    QTest::keyClick(view, Qt::Key_2);
    ASSERT_EQ(QApplication::focusWidget(), bar->FieldEdit(1));
    EXPECT_EQ(bar->FieldEdit(1)->text().toStdString(), "2");
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar->FieldEdit(2));
    Keys("30");
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(bar->FieldLockBox(2)->State(), 1);
    EXPECT_EQ(bar->FieldEdit(2)->text().toStdString().rfind("30", 0), 0u)
        << bar->FieldEdit(2)->text().toStdString();
    // Locked, the bar gives the focus back: Ctrl+F typed in the view (character 6) only takes
    // the focus back to the field; there, Ctrl+F finishes the line.
    EXPECT_NE(QApplication::focusWidget(), bar->FieldEdit(2));
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QString(QChar(6)));
    QApplication::sendEvent(view, &ctrlF);
    ASSERT_EQ(QApplication::focusWidget(), bar->FieldEdit(2));
    EXPECT_EQ(bar->FieldEdit(2)->text().toStdString().rfind("30", 0), 0u)
        << bar->FieldEdit(2)->text().toStdString();
    EXPECT_EQ(Graphics(), 0u);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(Graphics(), 1u);
    const std::vector<Point> points = Vertices(LastGraphic());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, ax, 1e-9);
    EXPECT_NEAR(points[0].y, ay, 1e-9);
    const double angle = 30 * std::numbers::pi / 180;
    EXPECT_NEAR(points[1].x, ax + 2 * std::cos(angle), 1e-6);
    EXPECT_NEAR(points[1].y, ay + 2 * std::sin(angle), 1e-6);
}

TEST_F(TypedLineTest, PointsTypedIntoTheCoordinateFields) {
    CCoordDialog* fields = frame->CoordFields();
    // Ctrl+R: the first field; "@10" there and "@5" in the second, Enter: the point 10, 5 from the
    // magnetic point.
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), fields->Field(0));
    Keys("@10");
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fields->Field(1));
    Keys("@5");
    Key(Qt::Key_Return);
    CTool* tool = app->Tools()->GetCurrentTool();
    ASSERT_EQ(tool->GetStep(), 1);
    // "$0" and "$0": the line ends at the origin.
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    Keys("$0");
    Key(Qt::Key_Tab);
    Keys("$0");
    Key(Qt::Key_Return);
    ASSERT_EQ(Graphics(), 1u);
    const std::vector<Point> points = Vertices(LastGraphic());
    ASSERT_EQ(points.size(), 2u);
    const Vertex* magnetic = doc->GetMagneticPoint();
    ASSERT_NE(magnetic, nullptr);
    EXPECT_NEAR(points[0].x, magnetic->x + 10, 1e-9);
    EXPECT_NEAR(points[0].y, magnetic->y + 5, 1e-9);
    EXPECT_NEAR(points[1].x, 0, 1e-9);
    EXPECT_NEAR(points[1].y, 0, 1e-9);
}

} // namespace
