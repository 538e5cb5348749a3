// The drag tracker of a control bar. While the user drags a bar by an empty part (or a floating
// frame by its caption) it keeps the shapes the bar would take docked in a row, docked in a column
// and floating, finds the side of the frame the bar would dock to and says which outline to draw:
// over a side the docked shape with a thin solid border, elsewhere the floating frame with a thick
// half-tone border. Ctrl held keeps the bar from docking; Shift held turns it to the other
// orientation. Dragging an edge of a floating frame resizes the bar instead: the width the pointer
// gives is handed to the bar's wrapping, and the bar floats again at that width when the button is
// released.
#pragma once

#include <cstdint>
#include <functional>

#include "Shell/DockBar.h"

// What the tracker draws: a rectangle in screen coordinates, its border width (0: nothing) and
// whether the border is the half-tone pattern (floating) or solid (docked).
struct DragShape {
    BarRect rect;
    int border = 0;
    bool halftone = false;
    bool operator==(const DragShape&) const = default;
};

// The bar being dragged and the frame it is dragged in, as they are when the drag starts.
struct DragBarInfo {
    uint32_t style = 0;     // the bar's style word
    uint32_t dockStyle = 0; // the sides it may dock to (0xF000), 0x0040
    BarRect window;         // the bar's window rectangle (screen)
    // The bar's size in one row and in one column.
    int rowWidth = 0, rowHeight = 0;
    int columnWidth = 0, columnHeight = 0;
    // The frame's four dock bars (screen): top, left, right, bottom.
    BarRect sides[4];
};

class CVORNDockContext {
public:
    // The edges of a floating frame (the platform's hit-test codes).
    enum : int { kHitLeft = 10, kHitRight = 11, kHitTop = 12, kHitBottom = 15 };
    // The border of the floating outline: the platform's frame width less one.
    static constexpr int kFloatBorder = 3;
    // How near the point the rectangles keep it: at least this far inside each of them.
    static constexpr int kPointInset = 2;

    // What the end of a drag asks the frame to do.
    struct Result {
        enum Kind { kNothing, kDock, kFloat, kRefloat };
        Kind kind = kNothing;
        unsigned dockBar = 0;   // kDock: the side's dock bar (59419-59422)
        BarRect rect;           // kDock: the docked shape (screen)
        int x = 0, y = 0;       // kFloat, kRefloat: the floating frame's top-left
        uint32_t alignment = 0; // kFloat: the alignment to float with (0: the bar's own floating one)
        int width = 0;          // kRefloat: the width to lay the bar out at
        bool operator==(const Result&) const = default;
    };
    // The bar's wrapping at a width (its borders included); 0 when it cannot be laid out so.
    using SizeRect = std::function<int(int width, BarRect* rect)>;

    // Starts moving the bar from the screen point; `forceFloat` and `flip` are Ctrl and Shift as
    // they are held at the start.
    void StartDrag(int x, int y, const DragBarInfo& bar, bool forceFloat = false, bool flip = false);
    // Starts resizing the floating bar by an edge of its frame (`frame`: the frame's window).
    void StartResize(int x, int y, const DragBarInfo& bar, const BarRect& frame, int edge, SizeRect sizeRect);
    void Move(int x, int y);
    // Ctrl and Shift pressed or released during a move.
    void SetForceFloat(bool down);
    void SetFlip(bool down);
    // The button released: what the frame is to do with the bar. The tracking ends.
    Result End();
    void Cancel();

    bool IsTracking() const { return tracking_; }
    bool IsResizing() const { return tracking_ && resize_; }
    // The dock bar under the drag, 0 when the bar would float.
    unsigned DockSide() const { return dockSide_; }
    bool IsFlipped() const { return flip_; }
    bool IsForcedFloating() const { return forceFloat_; }
    // The outline to draw now.
    DragShape Shape() const;

    // The six rectangles (screen).
    const BarRect& RowRect() const { return dragHorz_; }
    const BarRect& ColumnRect() const { return dragVert_; }
    const BarRect& FloatRowRect() const { return floatHorz_; }
    const BarRect& FloatColumnRect() const { return floatVert_; }
    const BarRect& BarRectangle() const { return bar_; }
    const BarRect& FrameRectangle() const { return frame_; }

private:
    bool IsHorizontal() const;
    bool FloatsInRows() const;
    unsigned DockTest(const BarRect& rect, uint32_t sides) const;
    void UpdateDockSide();
    void ResizeMove(int x, int y);

    DragBarInfo info_;
    uint32_t startStyle_ = 0; // the bar's style & 0xF001 at the start
    BarRect dragHorz_, dragVert_, floatHorz_, floatVert_, bar_, frame_;
    BarRect frameBorder_; // frame minus bar, per side (resizing)
    SizeRect sizeRect_;
    int lastX_ = 0, lastY_ = 0;
    int grabX_ = 0, grabY_ = 0; // the press's distance from the dragged edge
    int edge_ = 0;
    unsigned dockSide_ = 0;
    bool tracking_ = false;
    bool resize_ = false;
    bool flip_ = false;
    bool forceFloat_ = false;
};
