// The status bar of a frame: a row of panes, each with a command id, a style, a width and a text.
// A pane with an id is kept current by the update handler of that id (run at idle through the
// frame's command routing: Enable shows or greys its text, SetText sets it); a pane's width comes
// from the width of the string resource of its id in the bar's font. Windows placed over a pane
// (fields, a progress control) are the owner's. Also the progress control of such a bar.
#pragma once

#include <QProgressBar>
#include <QStatusBar>

#include <string>
#include <vector>

#include "platform/Wnd.h"

namespace ui {

class FrameWnd;

// Pane styles.
inline constexpr unsigned kSbpsNormal = 0x0000;
inline constexpr unsigned kSbpsNoBorders = 0x0100;
inline constexpr unsigned kSbpsPopout = 0x0200;
inline constexpr unsigned kSbpsStretch = 0x0800;
inline constexpr unsigned kSbpsDisabled = 0x04000000;

// The window id of a frame's status bar.
inline constexpr int kIdStatusBar = 59393;

struct StatusPane {
    unsigned id = 0;
    unsigned style = kSbpsNormal;
    int width = 0; // pixels of text
    std::string text;
};

class StatusBar : public QStatusBar, public Wnd {
public:
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    // Installs one pane per id (an id of 0 is a message pane: no borders, stretched); the width of
    // a pane with an id is that of its string resource. False when an id's string is missing.
    bool SetIndicators(const std::vector<unsigned>& ids);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    // The index of the pane of the id, or -1.
    int CommandToIndex(unsigned id) const;
    unsigned GetItemID(int index) const;
    // The pane's rectangle in client pixels (empty for an index outside the bar).
    QRect GetItemRect(int index) const;
    bool GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const;
    void SetPaneInfo(int index, unsigned id, unsigned style, int width);
    unsigned GetPaneStyle(int index) const;
    void SetPaneStyle(int index, unsigned style);
    std::string GetPaneText(int index) const;
    // With `update` the pane is repainted at once.
    bool SetPaneText(int index, const std::string& text, bool update = true);
    const std::vector<StatusPane>& Panes() const { return panes_; }
    // The width of a text in the bar's font.
    int TextWidth(const std::string& text) const;
    // The bar's top and bottom insets around the panes' contents.
    int TopInset() const { return 2; }
    int BottomInset() const { return 2; }

    // Runs the update handlers of the panes through the frame's routing.
    void UpdatePanes(FrameWnd& frame);
    // Repaints the bar now.
    void RepaintNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The panes were laid out again (windows over them follow).
    virtual void OnLayoutPanes() {}
    virtual void OnLButtonDown(QPoint point);
    // The text of the tip at the point, empty for none: the base shows a cut pane text only.
    virtual std::string TipText(QPoint point) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Layout();
    std::vector<StatusPane> panes_;
    std::vector<QRect> rects_;
};

// The progress control (window class "msctls_progress32"): a range (0 to 100 at first) and a
// position; messages kPbmSetRange and kPbmSetPos as the common control answers them.
inline constexpr unsigned kPbmSetRange = 0x0401;
inline constexpr unsigned kPbmSetPos = 0x0402;

class ProgressCtrl : public QProgressBar, public Wnd {
public:
    explicit ProgressCtrl(QWidget* parent = nullptr);
    // Answers the previous position.
    int SetPos(int position);
    int GetPos() const { return value(); }
    void SetRange(int low, int high);
    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override;
};

} // namespace ui
