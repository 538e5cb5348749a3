// The drag tracker as data: the outline a dragged bar shows (docked in a row or a column, floating
// in rows or in a column, or its own floating frame), the dock side found, Ctrl and Shift, the
// resize of a floating bar by each edge of its frame, and floating a bar at a width.
#include <gtest/gtest.h>

#include <vector>

#include "DockTesting.h"
#include "Shell/DockContext.h"

namespace {

using kdwtest::CellBars;

constexpr uint32_t kDocked = kBarAlignTop | kBarBorderAll | kBarTooltips;

// A frame whose top and left sides hold bars; the right and bottom sides are empty.
DragBarInfo Frame(uint32_t style, uint32_t dockStyle, BarRect window) {
    DragBarInfo info;
    info.style = style;
    info.dockStyle = dockStyle;
    info.window = window;
    info.rowWidth = 200, info.rowHeight = 26;
    info.columnWidth = 26, info.columnHeight = 200;
    info.sides[0] = {0, 40, 1024, 70};
    info.sides[1] = {0, 70, 30, 700};
    info.sides[2] = {1024, 70, 1024, 700};
    info.sides[3] = {0, 700, 1024, 700};
    return info;
}

struct DragCase {
    const char* what;
    uint32_t style, dockStyle;
    int toX, toY;
    bool ctrl, shift;
    unsigned side;
    DragShape shape;
    CVORNDockContext::Result result;
};

using Result = CVORNDockContext::Result;

TEST(CVORNDockContext, TheOutlineFollowsTheSideAndTheKeys) {
    // The docked bar {100, 42, 300, 68} is taken at (110, 55). The rectangles at the start: the
    // row {100, 42, 300, 68}, the column {108, -45, 134, 155} (the point kept 2 pixels inside),
    // floating in rows {98, 26, 303, 72}, floating in a column {107, -61, 138, 159}.
    const uint32_t any = kBarAlignAny, rows = kBarAlignHorizontal;
    const DragCase cases[] = {
        {"over its own side", kDocked, any, 110, 55, false, false, kDockBarTop, {{100, 42, 300, 68}, 1, false},
         {Result::kDock, kDockBarTop, {100, 42, 300, 68}}},
        {"over the middle it floats in rows", kDocked, any, 400, 300, false, false, 0,
         {{388, 271, 593, 317}, 3, true}, {Result::kFloat, 0, {}, 388, 271, kBarAlignTop}},
        {"Shift: it floats in a column", kDocked, any, 400, 300, false, true, 0, {{397, 184, 428, 404}, 3, true},
         {Result::kFloat, 0, {}, 397, 184, kBarAlignLeft}},
        {"Ctrl over its side: it floats", kDocked, any, 110, 55, true, false, 0, {{98, 26, 303, 72}, 3, true},
         {Result::kFloat, 0, {}, 98, 26, kBarAlignTop}},
        {"a row dragged over the left side docks as a column", kDocked, any, 10, 300, false, false, kDockBarLeft,
         {{8, 200, 34, 400}, 1, false}, {Result::kDock, kDockBarLeft, {8, 200, 34, 400}}},
        {"Shift over the left side: still a column", kDocked, any, 10, 300, false, true, kDockBarLeft,
         {{8, 200, 34, 400}, 1, false}, {Result::kDock, kDockBarLeft, {8, 200, 34, 400}}},
        {"Shift over its side: no row, so it floats in a column", kDocked, any, 110, 55, false, true, 0,
         {{107, -61, 138, 159}, 3, true}, {Result::kFloat, 0, {}, 107, -61, kBarAlignLeft}},
        {"an empty side's edge is reached", kDocked, any, 500, 690, false, false, kDockBarBottom,
         {{490, 677, 690, 703}, 1, false}, {Result::kDock, kDockBarBottom, {490, 677, 690, 703}}},
        {"a bar for rows only floats over the left side", kDocked, rows, 10, 300, false, false, 0,
         {{-2, 271, 203, 317}, 3, true}, {Result::kFloat, 0, {}, -2, 271, kBarAlignTop}},
        {"a bar for rows only does not turn with Shift", kDocked, rows, 400, 300, false, true, 0,
         {{388, 271, 593, 317}, 3, true}, {Result::kFloat, 0, {}, 388, 271, kBarAlignTop}},
        {"the row dropped in the top side's row", kDocked, any, 600, 50, false, false, kDockBarTop,
         {{590, 37, 790, 63}, 1, false}, {Result::kDock, kDockBarTop, {590, 37, 790, 63}}},
    };
    for (const DragCase& c : cases) {
        CVORNDockContext tracker;
        tracker.StartDrag(110, 55, Frame(c.style, c.dockStyle, {100, 42, 300, 68}));
        ASSERT_TRUE(tracker.IsTracking());
        tracker.Move(c.toX, c.toY);
        tracker.SetForceFloat(c.ctrl);
        tracker.SetFlip(c.shift);
        EXPECT_EQ(tracker.DockSide(), c.side) << c.what;
        EXPECT_EQ(tracker.Shape(), c.shape) << c.what;
        const Result result = tracker.End();
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_FALSE(tracker.IsTracking()) << c.what;
        EXPECT_EQ(tracker.Shape(), DragShape{}) << c.what; // nothing drawn afterwards
    }
}

TEST(CVORNDockContext, KeysComeAndGoDuringTheDrag) {
    CVORNDockContext tracker;
    tracker.StartDrag(110, 55, Frame(kDocked, kBarAlignAny, {100, 42, 300, 68}));
    EXPECT_EQ(tracker.DockSide(), kDockBarTop);
    tracker.SetForceFloat(true);
    EXPECT_EQ(tracker.DockSide(), 0u);
    tracker.SetForceFloat(false);
    EXPECT_EQ(tracker.DockSide(), kDockBarTop);
    // Held when the drag starts, they count from the start.
    CVORNDockContext held;
    held.StartDrag(110, 55, Frame(kDocked, kBarAlignAny, {100, 42, 300, 68}), true, true);
    EXPECT_TRUE(held.IsForcedFloating());
    EXPECT_TRUE(held.IsFlipped());
    EXPECT_EQ(held.Shape(), (DragShape{{107, -61, 138, 159}, 3, true}));
    // Cancelled: nothing to do and nothing drawn.
    held.Cancel();
    EXPECT_FALSE(held.IsTracking());
    EXPECT_EQ(held.End(), Result{});
}

// A floating bar with its own wrapping drags as its frame and floats on with its own alignment.
TEST(CVORNDockContext, AFloatingBarDragsItsFrame) {
    CVORNDockContext tracker;
    const BarRect window{400, 300, 500, 350};
    // Taken on the caption, above the bar: the bar's rectangle follows the point, the frame's
    // already holds it.
    tracker.StartDrag(410, 290, Frame(kBarAlignTop | kBarFloating | kBarBorderAll, kBarAlignAny, window));
    EXPECT_EQ(tracker.FrameRectangle(), DockSiteModel::FloatingFrameRect(window));
    EXPECT_EQ(tracker.BarRectangle(), (BarRect{400, 288, 500, 338}));
    tracker.Move(600, 500);
    EXPECT_EQ(tracker.DockSide(), 0u);
    EXPECT_EQ(tracker.Shape(), (DragShape{{588, 494, 693, 564}, 3, true}));
    EXPECT_EQ(tracker.End(), (Result{Result::kFloat, 0, {}, 588, 494, 0}));
    // Its proportional rectangles: the point keeps its place in the row and in the column.
    CVORNDockContext again;
    again.StartDrag(450, 325, Frame(kBarAlignTop | kBarFloating, kBarAlignAny, window));
    EXPECT_EQ(again.RowRect(), (BarRect{350, 312, 550, 338}));
    EXPECT_EQ(again.ColumnRect(), (BarRect{437, 225, 463, 425}));
}

struct ResizeCase {
    const char* what;
    int edge;
    int pressX, pressY, toX, toY;
    uint32_t dockStyle;
    BarRect bar;
    int asked; // the width the bar was asked for last, 0 for none
};

TEST(CVORNDockContext, EachEdgeResizesTheFloatingBar) {
    // Ten cells, four to a row: {400, 300, 484, 364}; its frame around it.
    const BarRect window{400, 300, 484, 364};
    const BarRect frame = DockSiteModel::FloatingFrameRect(window);
    const int left = CVORNDockContext::kHitLeft, right = CVORNDockContext::kHitRight;
    const int top = CVORNDockContext::kHitTop, bottom = CVORNDockContext::kHitBottom;
    const ResizeCase cases[] = {
        {"the top edge 20 down asks for 20 more", top, 440, 285, 440, 305, kBarAlignAny, {400, 320, 504, 364}, 104},
        {"the right edge 40 in", right, 486, 330, 446, 330, kBarAlignAny, {400, 300, 444, 404}, 44},
        {"the left edge 40 out", left, 399, 330, 359, 330, kBarAlignAny, {360, 300, 484, 344}, 124},
        {"the bottom edge 20 down asks for 20 less", bottom, 440, 366, 440, 386, kBarAlignAny, {400, 300, 464, 384},
         64},
        {"too narrow: the column's size", right, 486, 330, 412, 330, kBarAlignAny, {400, 300, 426, 500}, 10},
        {"too narrow for a bar of rows only: no change", right, 486, 330, 412, 330, kBarAlignHorizontal,
         {400, 300, 484, 364}, 10},
        {"pressed and not moved", right, 486, 330, 486, 330, kBarAlignAny, {400, 300, 484, 364}, 0},
    };
    for (const ResizeCase& c : cases) {
        CellBars cells;
        cells.Add(7, 10);
        ControlBarModel bar;
        bar.id = 7;
        CVORNDockContext tracker;
        tracker.StartResize(c.pressX, c.pressY, Frame(kBarAlignTop | kBarFloating, c.dockStyle, window), frame, c.edge,
                            [&](int width, BarRect* rect) { return cells.GetSizeRect(bar, width, false, rect); });
        EXPECT_TRUE(tracker.IsResizing()) << c.what;
        EXPECT_EQ(tracker.Shape(), (DragShape{frame, 3, true})) << c.what;
        tracker.Move(c.toX, c.toY);
        tracker.SetForceFloat(true); // keys do nothing while resizing
        EXPECT_EQ(tracker.BarRectangle(), c.bar) << c.what;
        EXPECT_EQ(cells.asked.empty() ? 0 : cells.asked.back(), c.asked) << c.what;
        const BarRect moved{c.bar.left - 2, c.bar.top - 16, c.bar.right + 3, c.bar.bottom + 4};
        EXPECT_EQ(tracker.FrameRectangle(), moved) << c.what;
        EXPECT_EQ(tracker.Shape(), (DragShape{moved, 3, true})) << c.what;
        EXPECT_EQ(tracker.End(), (Result{Result::kRefloat, 0, {}, moved.left, moved.top, 0, c.bar.Width()})) << c.what;
    }
}

// ---- floating a bar at a width ----

TEST(DockSiteModel, FloatAtLaysTheBarOutAtTheWidth) {
    DockSiteModel site;
    CellBars cells;
    site.barLayout = &cells;
    ControlBarModel* bar = site.AddBar(59434, "Standard", kDocked, kBarAlignAny, 204, 24);
    cells.Add(59434, 10, 3); // runs of three cells: nothing narrower than 64 pixels
    DockBarInsertBar(site.Side(0), bar, nullptr, false);
    site.FloatBar(bar, 300, 200);
    ASSERT_EQ(site.FloatingFrames().size(), 1u);
    const FloatingFrameModel* frame = site.FloatingFrames()[0].get();
    EXPECT_EQ(frame->window.left, 300);
    EXPECT_EQ(bar->dockBar, frame->dockBar.get());
    EXPECT_EQ(bar->style & 0xF001, kBarAlignTop);

    // Wide enough for two runs: rows of six, and the frame (alone with the bar) only moves.
    site.FloatAt(bar, 320, 210, 140);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignTop | kBarFloating);
    EXPECT_EQ(bar->rect.Width(), 124);
    EXPECT_EQ(bar->rect.Height(), 44);
    ASSERT_EQ(site.FloatingFrames().size(), 1u);
    EXPECT_EQ(site.FloatingFrames()[0].get(), frame);
    EXPECT_EQ(frame->window.left, 320);
    EXPECT_EQ(frame->window.top, 210);
    EXPECT_EQ(frame->window, DockSiteModel::FloatingFrameRect(bar->dockBar->ToScreen(bar->rect)));
    // Narrower than a run: a column.
    site.FloatAt(bar, 320, 210, 50);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignLeft);
    EXPECT_EQ(bar->dockBar->style & kBarAlignAny, kBarAlignLeft);
    EXPECT_EQ(bar->rect.Width(), 24);
    // No new width: the rows stay as they are.
    site.FloatAt(bar, 320, 210, 140);
    site.FloatAt(bar, 330, 220, kNoNewWidth);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignTop | kBarFloating);
    EXPECT_EQ(bar->rect.Width(), 124);
    EXPECT_EQ(cells.asked.back(), kNoNewWidth);
    // A docked bar floated at a width gets a frame of its own.
    ControlBarModel* other = site.AddBar(59435, "View", kDocked, kBarAlignAny, 84, 24);
    cells.Add(59435, 4);
    DockBarInsertBar(site.Side(0), other, nullptr, false);
    site.FloatAt(other, 500, 100, 50);
    EXPECT_EQ(site.FloatingFrames().size(), 2u);
    EXPECT_TRUE(other->dockBar->floating);
    EXPECT_EQ(other->rect.Width(), 44);
    EXPECT_EQ(site.FrameOf(other->dockBar)->window.left, 500);
}

TEST(DockSiteModel, SetAlignmentOfZeroKeepsTheFloatingAlignment) {
    DockSiteModel site;
    ControlBarModel* bar = site.AddBar(59434, "Standard", kBarAlignLeft | kBarFloating, kBarAlignAny, 30, 200);
    EXPECT_EQ(site.SetAlignment(*bar, 0), kBarAlignLeft);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignLeft | kBarFloating);
    bar->style = kBarAlignLeft;
    EXPECT_EQ(site.SetAlignment(*bar, 0), kBarAlignTop);
    EXPECT_EQ(site.SetAlignment(*bar, kBarAlignBottom | kBarFloating), kBarAlignBottom);
    EXPECT_EQ(bar->style & 0xF001, kBarAlignBottom); // only the alignment bits are taken
}

} // namespace
