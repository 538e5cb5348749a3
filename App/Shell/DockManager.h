// The docking widgets of the main frame: four dock strips around the MDI area and the floating
// frames, drawing the frame's docking state (DockSiteModel) and handing the user's drags to it.
// Bars are dragged by their empty parts: dropped over a dock strip (or near a side of the frame)
// they dock there, elsewhere, or with Ctrl held, they float.
#pragma once

#include <QPoint>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "Shell/DockBar.h"
#include "Shell/DockState.h"

class CDockManager;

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
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDockManager* manager_;
    DockBarModel* model_;
    QWidget* dragged_ = nullptr;
    QPoint dragStart_;
};

// A floating frame: a small tool window with its caption and one dock bar.
class CVORNDockFrameWnd : public QWidget {
public:
    CVORNDockFrameWnd(CDockManager* manager, FloatingFrameModel* model, QWidget* parent);
    FloatingFrameModel* Model() const { return model_; }
    CDockBarWnd* DockBar() const { return dockBar_; }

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

class CDockManager {
public:
    // The frame's central widget (the MDI area) goes between the four strips.
    explicit CDockManager(QWidget* frame);
    ~CDockManager();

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

    // The saved desktop: read and applied, captured and written.
    void LoadDesktop(DesktopProfile& profile, const std::string& section, const ShowSetting& showSetting);
    void SaveDesktop(DesktopProfile& profile, const std::string& section);

    // A bar dropped at a screen point after a drag (Ctrl: float it).
    void DropBar(QWidget* bar, QPoint screenPoint, bool forceFloat);
    CVORNDockFrameWnd* FrameWnd(const FloatingFrameModel* model) const;

private:
    void SyncSizes();
    void ApplyAlignment(ControlBarModel& bar);
    void PlaceBars(CDockBarWnd* wnd);

    QWidget* frame_;
    DockSiteModel site_;
    CDockBarWnd* sides_[4] = {};
    std::map<unsigned, QWidget*> widgets_;
    std::map<const FloatingFrameModel*, CVORNDockFrameWnd*> frames_;
    bool inLayout_ = false;
};
