// The docking widgets of the main frame: four dock strips around the MDI area and the floating
// frames, drawing the frame's docking state (DockSiteModel) and handing the user's drags to it.
// Bars are dragged by their empty parts, floating frames by their captions: the drag tracker
// (CVORNDockContext) shows the outline of where the bar goes, docked over a strip, floating
// elsewhere (Ctrl: always floating, Shift: the other orientation); Esc or the right button cancels.
// The edges of a floating frame resize its bar.
#pragma once

#include <QObject>
#include <QPoint>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "Shell/DockBar.h"
#include "Shell/DockContext.h"
#include "Shell/DockState.h"

class CDockManager;
class CDragOutline;

// One dock bar's window: a side of the frame or the inside of a floating frame.
class CDockBarWnd : public QWidget {
public:
    CDockBarWnd(CDockManager* manager, DockBarModel* model, QWidget* parent);
    DockBarModel* Model() const { return model_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CDockManager* manager_;
    DockBarModel* model_;
};

// A floating frame: a small tool window with its caption and one dock bar.
class CVORNDockFrameWnd : public QWidget {
public:
    CVORNDockFrameWnd(CDockManager* manager, FloatingFrameModel* model, QWidget* parent);
    FloatingFrameModel* Model() const { return model_; }
    CDockBarWnd* DockBar() const { return dockBar_; }
    // The part of the frame at a point of it: the caption (2), an edge (10 left, 11 right, 12 top,
    // 15 bottom) or anything else (0).
    int HitTest(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDockManager* manager_;
    FloatingFrameModel* model_;
    CDockBarWnd* dockBar_;
    QPoint grab_;
    bool moving_ = false;
};

class CDockManager : public QObject, public BarLayout {
public:
    // The frame's central widget (the MDI area) goes between the four strips.
    explicit CDockManager(QWidget* frame);
    ~CDockManager() override;

    DockSiteModel& Site() { return site_; }
    CDockBarWnd* SideWnd(int side) const { return sides_[side]; }

    // A bar of the frame: its widget (a tool bar or the edit bar), caption, style and dock style.
    ControlBarModel* AddBar(QWidget* widget, unsigned id, const std::string& title, uint32_t style, uint32_t dockStyle);
    QWidget* BarWidget(unsigned id) const;
    // Docks the bar at the end of a side (0 top, 1 left, 2 right, 3 bottom), or at a screen rectangle.
    void DockBar(unsigned id, int side, const BarRect* screenRect = nullptr);
    void FloatBar(unsigned id, QPoint screenPoint);
    // Shows or hides a bar; a shown floating frame comes back into the work area, a shown docked bar
    // brings its dock bar's bars into view.
    void ShowBar(unsigned id, bool show);
    bool IsBarVisible(unsigned id);
    void RedockFloatingBars();

    // The sizes of the bars into the model, the rows laid out, the widgets moved.
    void Relayout();

    // A palette window of the frame (59264 Symbols, 59265 Blocks, 59266 Selection Info), registered
    // before the desktop is read: its place and visibility are saved with the desktop and applied
    // when it is read.
    void AddPalette(QWidget* window, unsigned id);
    QWidget* PaletteWindow(unsigned id) const;

    // The saved desktop: read and applied, captured and written (with the frame's placement as the
    // site holds it).
    void LoadDesktop(DesktopProfile& profile, const std::string& section, const ShowSetting& showSetting);
    void SaveDesktop(DesktopProfile& profile, const std::string& section);

    // The drag of a bar from a screen point (the button held); false when it cannot start (the
    // mouse is held by another window, or the widget is no bar). Moves, keys and the release are
    // taken from the event queue until the drag ends.
    bool StartDrag(QWidget* bar, QPoint screenPoint, Qt::KeyboardModifiers modifiers = {});
    // The resize of a floating frame's bar by an edge (hit codes 10, 11, 12, 15).
    bool StartResize(CVORNDockFrameWnd* frame, QPoint screenPoint, int edge);
    const CVORNDockContext& Tracker() const { return tracker_; }
    // The outline the tracker shows (a top-level window), or null before the first drag.
    QWidget* Outline() const;
    void CancelDrag();
    CVORNDockFrameWnd* FrameWnd(const FloatingFrameModel* model) const;
    unsigned BarId(const QWidget* widget) const;

    // What the docking state asks of the bars' windows.
    int GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect) override;
    void OnAlignmentChanged(ControlBarModel& bar) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncSize(ControlBarModel& bar);
    void SyncSizes();
    void ApplyAlignment(ControlBarModel& bar);
    void PlaceBars(CDockBarWnd* wnd);
    DragBarInfo DragInfo(ControlBarModel& bar, QWidget* widget) const;
    void BeginTracking();
    void EndTracking();
    void ShowOutline();
    // What the end of a drag asks of the bar.
    void ApplyDrag(unsigned id, const CVORNDockContext::Result& result);

    QWidget* frame_;
    DockSiteModel site_;
    CDockBarWnd* sides_[4] = {};
    std::map<unsigned, QWidget*> widgets_;
    std::map<unsigned, QWidget*> palettes_;
    std::map<const FloatingFrameModel*, CVORNDockFrameWnd*> frames_;
    bool inLayout_ = false;
    CVORNDockContext tracker_;
    unsigned trackedBar_ = 0;
    CDragOutline* outline_ = nullptr;
};

// Moves a top-level window back into the screen area (the reference window's, or the screen's,
// shrunk by 40 pixels) when it lies wholly outside it in a direction; a child window stays.
// Nonzero when it moved.
int KeepWindowInWorkArea(QWidget* window, const QWidget* reference = nullptr);
