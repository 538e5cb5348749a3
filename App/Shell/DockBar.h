// The docking state of the main frame as plain data: control bars, the dock bars that hold them in
// rows (a list of bars in which a null entry ends a row; the list always begins with one), the
// floating frames, each with one dock bar of its own (59423), and the palette windows. The widgets
// of the frame draw this state and hand the user's drags to it; the algorithms that put a bar into a
// dock bar's rows and keep the bars in view work on it alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/BarStyles.h"

// A rectangle as the platform gives it: right and bottom are exclusive.
struct BarRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    BarRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    BarRect Shrunk(int by) const { return {left + by, top + by, right - by, bottom - by}; }
    bool operator==(const BarRect&) const = default;
};

// Window ids of the docking furniture.
enum : unsigned {
    kDockBarTop = 59419,
    kDockBarLeft = 59420,
    kDockBarRight = 59421,
    kDockBarBottom = 59422,
    kDockBarFloating = 59423,
    kFirstControlBar = 59424,
    kLastControlBar = 59647,
    kFirstPalette = 59264,
    kLastPalette = 59267,
};

class DockBarModel;
struct ControlBarModel;

// What the docking state asks of the window of a bar.
class BarLayout {
public:
    virtual ~BarLayout() = default;
    // The rectangle the bar needs at the width, its borders included (with apply the bar takes
    // that wrapping); 0 when it cannot be laid out at that width. The width -3456 keeps the rows
    // as they are.
    virtual int GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect) = 0;
    // The bar lays itself out for the alignment in its style word; its rectangle takes the size.
    virtual void OnAlignmentChanged(ControlBarModel& bar) = 0;
};

// The width that asks a bar to keep its rows.
inline constexpr int kNoNewWidth = -3456;

// A control bar: its window id, caption, style word, the sides it may dock to, whether it is shown,
// its size and position (in the client coordinates of the dock bar that holds it).
struct ControlBarModel {
    unsigned id = 0;
    std::string title;
    uint32_t style = 0;
    uint32_t dockStyle = 0;
    bool visible = true;
    BarRect rect;
    DockBarModel* dockBar = nullptr;
};

// A dock bar: one side of the main frame, or the inside of a floating frame.
class DockBarModel {
public:
    DockBarModel(unsigned id, uint32_t style, bool floating) : id(id), style(style), floating(floating) {}

    bool IsHorizontal() const { return (style & kBarAlignHorizontal) != 0; }
    // The index of the bar in the list, or -1.
    int Find(const ControlBarModel* bar) const;
    // The number of bars (not row ends) in the list.
    int BarCount() const;
    // Removes the entry, and a row end that would then follow another row end.
    void RemoveAt(int index);
    // Client rectangle to screen and back.
    BarRect ToScreen(const BarRect& rect) const { return rect.Moved(origin.left, origin.top); }
    BarRect ToClient(const BarRect& rect) const { return rect.Moved(-origin.left, -origin.top); }
    // Places the visible bars row by row, each at its own position or after the bar before it in its
    // row; sets the dock bar's size (a side stretches over `length` pixels).
    void Layout(int length);

    unsigned id;
    uint32_t style;
    bool floating;
    bool visible = true;
    std::string title;
    // The screen rectangle of the dock bar's client area.
    BarRect origin;
    std::vector<ControlBarModel*> list{nullptr};
};

// The doubled border of a window: rows overlap by it and an appended bar starts that far outside.
inline constexpr int kDoubleBorder = 2;

// Puts a bar into a dock bar (at the screen rectangle, or appended as a new row without one).
void DockBarInsertBar(DockBarModel& dock, ControlBarModel* bar, const BarRect* screenRect, bool rowBreak);
// The list position for a bar at the rectangle (client coordinates) with its midpoint; the bar is
// inserted there and its index answered.
int DockBarInsertAt(DockBarModel& dock, ControlBarModel* bar, const BarRect& rect, int midX, int midY, bool rowBreak);
// Moves bars that lie wholly outside the visible part of the dock bar into new rows; `area` is the
// frame's client area in screen coordinates and `length` what the dock bar stretches over.
void DockBarKeepBarsInView(DockBarModel& dock, const BarRect& area, int length);

// A floating frame: its window rectangle (screen) and its dock bar.
struct FloatingFrameModel {
    BarRect window;
    bool visible = true;
    std::unique_ptr<DockBarModel> dockBar;
};

// A palette window (Symbols, Blocks, Selection Info).
struct PaletteModel {
    unsigned id = 0;
    std::string title;
    bool visible = false;
    BarRect rect;
};

// The frame's placement record: flags, show command, minimised and maximised positions, normal
// rectangle; valid with length 44.
struct FramePlacement {
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t showCommand = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    BarRect normal;
    bool operator==(const FramePlacement&) const = default;
};

// The frame's whole docking state.
class DockSiteModel {
public:
    DockSiteModel();
    DockBarModel& Side(int side) { return *sides_[static_cast<size_t>(side)]; }
    const DockBarModel& Side(int side) const { return *sides_[static_cast<size_t>(side)]; }
    // The dock bar of that id (a side), or null.
    DockBarModel* FindDockBar(unsigned id);

    ControlBarModel* AddBar(unsigned id, const std::string& title, uint32_t style, uint32_t dockStyle, int width,
                            int height);
    ControlBarModel* FindBar(unsigned id);
    const std::vector<std::unique_ptr<ControlBarModel>>& Bars() const { return bars_; }

    // A new floating frame with the style for its dock bar.
    FloatingFrameModel* CreateFloatingFrame(uint32_t style);
    FloatingFrameModel* FrameOf(const DockBarModel* dock);
    const std::vector<std::unique_ptr<FloatingFrameModel>>& FloatingFrames() const { return frames_; }
    // Floats the bar alone in a new frame whose window's top-left is the screen point, with the
    // bar's style (its alignment) and the several-bars bit of its dock style.
    void FloatBar(ControlBarModel* bar, int x, int y);
    // Floats the bar at the point, laid out at the width first when one is given (> 0): in rows
    // (0x2001) when it can be laid out so, else in a column (0x1000). A bar alone in its frame only
    // moves the frame.
    void FloatAt(ControlBarModel* bar, int x, int y, int width);
    // The bar's alignment: 0 stands for its own alignment (with 0x0001 when it floats so), or the
    // top. The bar's window lays itself out; the alignment afterwards is answered.
    uint32_t SetAlignment(ControlBarModel& bar, uint32_t alignment);
    // The rectangle the bar needs at the width (the bar's present size without a layout).
    int GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect);
    // Frames whose dock bar holds no bar any more are closed.
    void RemoveEmptyFrames();
    // The frame's border around its dock bar.
    static constexpr int kFrameBorder = 3;
    static constexpr int kFrameCaption = 14;
    // The window of a floating frame that shows its one bar at that screen rectangle.
    static BarRect FloatingFrameRect(const BarRect& bar);
    // The frame's dock bar laid out inside the frame's window, which takes the dock bar's size.
    static void LayOutFrame(FloatingFrameModel& frame);
    // The bars' windows; without it the bars keep their sizes.
    BarLayout* barLayout = nullptr;

    PaletteModel* FindPalette(unsigned id);
    std::vector<PaletteModel>& Palettes() { return palettes_; }

    // Screen and frame client area (screen coordinates); the sides' positions follow from them.
    BarRect screen{0, 0, 1280, 1024};
    BarRect client{0, 0, 1280, 1024};
    FramePlacement placement;
    // Rows laid out at the next idle time.
    bool layoutPending = false;
    // Lays the four sides out around the client area.
    void RecalcLayout();

private:
    std::vector<std::unique_ptr<DockBarModel>> sides_;
    std::vector<std::unique_ptr<ControlBarModel>> bars_;
    std::vector<std::unique_ptr<FloatingFrameModel>> frames_;
    std::vector<PaletteModel> palettes_;
};

// Moves the rectangle back into the reference area (shrunk by 40 pixels) when it lies wholly
// outside it in a direction; nonzero when it moved.
int ClampRectToWorkArea(BarRect* rect, const BarRect& reference);
