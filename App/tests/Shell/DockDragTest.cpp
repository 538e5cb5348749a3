// The main frame's bars dragged with the mouse: a row taken by its border to the left side docks
// there as a column, Ctrl and Shift over the frame float it in rows or in a column, Esc leaves it
// where it was, a floating frame is moved by its caption and its bar resized by the frame's edge;
// and the frame's saved placement shown at start, normal, maximised or (closed minimised) maximised,
// brought back onto the screen when it lies off it.
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>

#include "AppTesting.h"
#include "DockTesting.h"
#include "platform/UiIds.h"
#include "Resources/ResourceIds.h"
#include "Shell/DockManager.h"
#include "Shell/MainFrame.h"
#include "Shell/ToolBar.h"

namespace {

using kdwtest::AppTest;

constexpr unsigned kStandard = 59434;
constexpr unsigned kView = 59435;

// Mouse events with their screen positions, sent as the window system sends them.
void Mouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, widget->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

void Key(QWidget* widget, QEvent::Type type, int key) {
    QKeyEvent event(type, key,
                    type == QEvent::KeyPress && key == Qt::Key_Control ? Qt::ControlModifier
                    : type == QEvent::KeyPress && key == Qt::Key_Shift ? Qt::ShiftModifier
                                                                       : Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect Global(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

class DockDragTest : public AppTest {
protected:
    void StartFrame() {
        ASSERT_TRUE(Start());
        frame = app->MainFrame();
        dock = frame->Docking();
        qApp->processEvents();
        dock->Relayout();
    }
    CVORNToolBar* Bar(unsigned id) const { return dynamic_cast<CVORNToolBar*>(dock->BarWidget(id)); }
    // A press on the bar's left border, where no button lies.
    QPoint Border(QWidget* bar) const { return bar->mapToGlobal(QPoint(1, bar->height() / 2)); }
    QPoint MiddleOfTheFrame() const { return Global(frame).center(); }

    CMainFrame* frame = nullptr;
    CDockManager* dock = nullptr;
};

TEST_F(DockDragTest, ARowDraggedToTheLeftSideDocksThereAsAColumn) {
    StartFrame();
    CVORNToolBar* standard = Bar(kStandard);
    ASSERT_NE(standard, nullptr);
    DockSiteModel& site = dock->Site();
    ASSERT_EQ(site.FindBar(kStandard)->dockBar, &site.Side(0));
    Mouse(standard, QEvent::MouseButtonPress, Border(standard));
    ASSERT_TRUE(dock->Tracker().IsTracking());
    // Over its own side the row shows with a thin solid border.
    ASSERT_NE(dock->Outline(), nullptr);
    EXPECT_TRUE(dock->Outline()->isVisible());
    EXPECT_EQ(dock->Tracker().DockSide(), kDockBarTop);
    EXPECT_EQ(dock->Tracker().Shape().border, 1);
    // Over the left side (where Snap is docked): the column.
    CDockBarWnd* left = dock->SideWnd(1);
    const QPoint over(Global(left).center().x(), Global(left).center().y());
    Mouse(standard, QEvent::MouseMove, over);
    EXPECT_EQ(dock->Tracker().DockSide(), kDockBarLeft);
    const DragShape shape = dock->Tracker().Shape();
    EXPECT_FALSE(shape.halftone);
    EXPECT_EQ(shape.rect, dock->Tracker().ColumnRect());
    EXPECT_GT(shape.rect.Height(), shape.rect.Width());
    EXPECT_EQ(dock->Outline()->geometry(),
              QRect(shape.rect.left, shape.rect.top, shape.rect.Width(), shape.rect.Height()));
    Mouse(standard, QEvent::MouseButtonRelease, over);
    EXPECT_FALSE(dock->Tracker().IsTracking());
    EXPECT_FALSE(dock->Outline()->isVisible());
    EXPECT_EQ(site.FindBar(kStandard)->dockBar, &site.Side(1));
    EXPECT_EQ(standard->CurrentLayout(), 1);
    EXPECT_EQ(standard->parentWidget(), left);
    EXPECT_TRUE(standard->isVisible());
    EXPECT_GT(standard->height(), standard->width());
}

TEST_F(DockDragTest, CtrlAndShiftFloatTheBarInRowsOrInAColumn) {
    StartFrame();
    CVORNToolBar* standard = Bar(kStandard);
    DockSiteModel& site = dock->Site();
    // Ctrl held over the top side: no docking, the frame's outline in rows.
    Mouse(standard, QEvent::MouseButtonPress, Border(standard));
    Key(frame, QEvent::KeyPress, Qt::Key_Control);
    EXPECT_TRUE(dock->Tracker().IsForcedFloating());
    EXPECT_EQ(dock->Tracker().DockSide(), 0u);
    EXPECT_EQ(dock->Tracker().Shape().rect, dock->Tracker().FloatRowRect());
    EXPECT_TRUE(dock->Tracker().Shape().halftone);
    Key(frame, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(dock->Tracker().DockSide(), kDockBarTop);
    // Shift over the middle: a column.
    const QPoint middle = MiddleOfTheFrame();
    Mouse(standard, QEvent::MouseMove, middle);
    Key(frame, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(dock->Tracker().Shape().rect, dock->Tracker().FloatColumnRect());
    const BarRect column = dock->Tracker().FloatColumnRect();
    Mouse(standard, QEvent::MouseButtonRelease, middle);
    ControlBarModel* bar = site.FindBar(kStandard);
    ASSERT_NE(bar->dockBar, nullptr);
    ASSERT_TRUE(bar->dockBar->floating);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignLeft);
    EXPECT_EQ(standard->CurrentLayout(), 1);
    qApp->processEvents();
    CVORNDockFrameWnd* floating = dock->FrameWnd(site.FrameOf(bar->dockBar));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->pos(), QPoint(column.left, column.top));
    EXPECT_EQ(standard->parentWidget(), floating->DockBar());

    // The View bar, a column on the right side, floats as a column and, with Shift, in rows.
    CVORNToolBar* view = Bar(kView);
    Mouse(view, QEvent::MouseButtonPress, view->mapToGlobal(QPoint(view->width() / 2, 1)));
    Mouse(view, QEvent::MouseMove, middle + QPoint(-100, 0));
    EXPECT_EQ(dock->Tracker().Shape().rect, dock->Tracker().FloatColumnRect());
    Key(frame, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(dock->Tracker().Shape().rect, dock->Tracker().FloatRowRect());
    Mouse(view, QEvent::MouseButtonRelease, middle + QPoint(-100, 0));
    EXPECT_TRUE(site.FindBar(kView)->dockBar->floating);
    EXPECT_EQ(view->CurrentLayout(), 0);
}

TEST_F(DockDragTest, EscOrTheRightButtonLeavesTheBarWhereItWas) {
    StartFrame();
    CVORNToolBar* standard = Bar(kStandard);
    DockSiteModel& site = dock->Site();
    const QRect before = standard->geometry();
    for (const bool escape : {true, false}) {
        Mouse(standard, QEvent::MouseButtonPress, Border(standard));
        Mouse(standard, QEvent::MouseMove, MiddleOfTheFrame());
        if (escape)
            Key(frame, QEvent::KeyPress, Qt::Key_Escape);
        else
            Mouse(standard, QEvent::MouseButtonPress, MiddleOfTheFrame(), Qt::RightButton);
        EXPECT_FALSE(dock->Tracker().IsTracking()) << escape;
        EXPECT_FALSE(dock->Outline()->isVisible()) << escape;
        Mouse(standard, QEvent::MouseButtonRelease, MiddleOfTheFrame());
        EXPECT_EQ(site.FindBar(kStandard)->dockBar, &site.Side(0)) << escape;
        EXPECT_EQ(standard->geometry(), before) << escape;
    }
    EXPECT_TRUE(site.FloatingFrames().empty() || !site.FindBar(kStandard)->dockBar->floating);
}

TEST_F(DockDragTest, AFloatingFrameMovesByItsCaptionAndResizesByItsEdge) {
    StartFrame();
    CVORNToolBar* standard = Bar(kStandard);
    DockSiteModel& site = dock->Site();
    dock->FloatBar(kStandard, QPoint(100, 150));
    qApp->processEvents();
    ControlBarModel* bar = site.FindBar(kStandard);
    CVORNDockFrameWnd* floating = dock->FrameWnd(site.FrameOf(bar->dockBar));
    ASSERT_NE(floating, nullptr);
    const int rowWidth = standard->width(), rowHeight = standard->height();

    // The right edge dragged in: the bar wraps into rows at that width.
    const QPoint edge = floating->mapToGlobal(QPoint(floating->width() - 1, floating->height() / 2));
    ASSERT_EQ(floating->HitTest(floating->mapFromGlobal(edge)), CVORNDockContext::kHitRight);
    Mouse(floating, QEvent::MouseButtonPress, edge);
    ASSERT_TRUE(dock->Tracker().IsResizing());
    EXPECT_TRUE(dock->Tracker().Shape().halftone);
    const QPoint narrower = edge - QPoint(rowWidth / 2, 0);
    Mouse(floating, QEvent::MouseMove, narrower);
    EXPECT_LT(dock->Tracker().BarRectangle().Width(), rowWidth);
    EXPECT_GT(dock->Tracker().BarRectangle().Height(), rowHeight);
    Mouse(floating, QEvent::MouseButtonRelease, narrower);
    qApp->processEvents();
    EXPECT_EQ(bar->style & 0xF001, kBarAlignTop | kBarFloating);
    EXPECT_EQ(standard->CurrentLayout(), 2);
    EXPECT_LT(standard->width(), rowWidth);
    EXPECT_GT(standard->height(), rowHeight);
    floating = dock->FrameWnd(site.FrameOf(bar->dockBar));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->pos(), QPoint(100, 150));

    // Narrower than New, Open and Save: no rows fit, the bar becomes a column.
    const QPoint edge2 = floating->mapToGlobal(QPoint(floating->width() - 1, floating->height() / 2));
    Mouse(floating, QEvent::MouseButtonPress, edge2);
    Mouse(floating, QEvent::MouseMove, floating->mapToGlobal(QPoint(30, floating->height() / 2)));
    Mouse(floating, QEvent::MouseButtonRelease, floating->mapToGlobal(QPoint(30, floating->height() / 2)));
    qApp->processEvents();
    EXPECT_EQ(bar->style & 0xF001, kBarAlignLeft);
    EXPECT_EQ(standard->CurrentLayout(), 1);

    // Taken by its caption, the frame goes with the pointer and keeps its bar's shape.
    floating = dock->FrameWnd(site.FrameOf(bar->dockBar));
    ASSERT_NE(floating, nullptr);
    const QPoint caption = floating->mapToGlobal(QPoint(floating->width() / 2, 8));
    ASSERT_EQ(floating->HitTest(floating->mapFromGlobal(caption)), 2);
    const QSize size = standard->size();
    Mouse(floating, QEvent::MouseButtonPress, caption);
    ASSERT_TRUE(dock->Tracker().IsTracking());
    Mouse(floating, QEvent::MouseMove, caption + QPoint(60, 40));
    EXPECT_EQ(dock->Tracker().DockSide(), 0u);
    Mouse(floating, QEvent::MouseButtonRelease, caption + QPoint(60, 40));
    qApp->processEvents();
    floating = dock->FrameWnd(site.FrameOf(bar->dockBar));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->pos(), QPoint(160, 190));
    EXPECT_EQ(standard->size(), size);
}

// ---- the palette windows ----

TEST_F(DockDragTest, PaletteWindowsComeBackWhereTheyWere) {
    QMainWindow window;
    CDockManager docking(&window);
    QWidget symbols, blocks;
    symbols.setWindowTitle("Symbols");
    blocks.setWindowTitle("Blocks");
    docking.AddPalette(&symbols, 59264);
    docking.AddPalette(&blocks, 59265);
    docking.AddPalette(&blocks, 59300); // no palette id
    EXPECT_EQ(docking.PaletteWindow(59300), nullptr);
    kdwtest::MapProfile profile;
    profile.Set("FramePalettes", "2");
    profile.Set("Palette0", "Symbols,59264,1,100,120,300,420");
    profile.Set("Palette1", "Blocks,59265,1,150,120,350,420");
    // Blocks saved as shown but its variable says no: placed, not shown.
    const ShowSetting settings = [](unsigned id, int* flag) {
        if (id == 59265)
            *flag = 0;
    };
    docking.LoadDesktop(profile, "Desktop", settings);
    EXPECT_EQ(symbols.geometry(), QRect(100, 120, 200, 300));
    EXPECT_TRUE(symbols.isVisible());
    EXPECT_EQ(blocks.geometry(), QRect(150, 120, 200, 300));
    EXPECT_FALSE(blocks.isVisible());
    // Moved, the window is saved where it is now.
    symbols.setGeometry(60, 70, 220, 310);
    docking.SaveDesktop(profile, "Desktop");
    EXPECT_EQ(profile.Get("FramePalettes"), "2");
    EXPECT_EQ(profile.Get("Palette0"), "Symbols,59264,1,60,70,280,380");
    EXPECT_EQ(profile.Get("Palette1"), "Blocks,59265,0,150,120,350,420");
}

// ---- the frame's placement ----

struct PlacementCase {
    const char* framePos;
    bool maximized;
    QRect normal; // empty: not checked
};

TEST_F(AppTest, TheFrameComesBackWhereAndAsItWas) {
    const QRect screen = QApplication::primaryScreen()->geometry();
    const PlacementCase cases[] = {
        {"0,1,-1,-1,-1,-1,50,60,650,460", false, {50, 60, 600, 400}},
        {"2,3,-1,-1,-4,-4,50,60,650,460", true, {50, 60, 600, 400}},
        {"2,2,-1,-1,-4,-4,50,60,650,460", true, {}}, // closed minimised: maximised
        {"0,1,-1,-1,-1,-1,50,60,650", true, {}},     // nine numbers: no placement
        // Off the screen: back, 40 pixels inside its right and bottom edges.
        {"0,1,-1,-1,-1,-1,3000,3000,3600,3400",
         false,
         {screen.right() + 1 - 40 - 600, screen.bottom() + 1 - 40 - 400, 600, 400}},
    };
    for (const PlacementCase& c : cases) {
        ASSERT_TRUE(Start());
        app->WriteProfileString("Desktop", "FramePos", c.framePos);
        Stop();
        ASSERT_TRUE(Start());
        CMainFrame* frame = app->MainFrame();
        EXPECT_EQ(frame->isMaximized(), c.maximized) << c.framePos;
        if (!c.normal.isEmpty()) {
            EXPECT_EQ(frame->normalGeometry(), c.normal) << c.framePos;
            if (!c.maximized) {
                EXPECT_EQ(frame->geometry(), c.normal) << c.framePos;
            }
        }
        Stop();
    }
}

TEST_F(AppTest, ThePlacementIsSavedWithTheDesktop) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->MainFrame();
    ASSERT_TRUE(frame->isMaximized());
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdSaveDesktop, 0), 0);
    EXPECT_EQ(app->GetProfileString("Desktop", "FramePos", "").substr(0, 4), "2,3,");
    frame->showNormal();
    frame->setGeometry(60, 70, 500, 380);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdSaveDesktop, 0), 0);
    EXPECT_EQ(app->GetProfileString("Desktop", "FramePos", ""), "0,1,-1,-1,-1,-1,60,70,560,450");
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(app->MainFrame()->isMaximized());
    EXPECT_EQ(app->MainFrame()->geometry(), QRect(60, 70, 500, 380));
}

} // namespace
