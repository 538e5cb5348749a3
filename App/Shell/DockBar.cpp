/*
 * Keeps docked and floating bars in rows and computes their rectangles, without touching any
 * window. A bar enters a dock bar through DockBarInsertBar, which lets DockBarInsertAt choose the
 * place in the list and then removes the bar's old entry. Insertion only changes the list and the
 * bar's wanted position; Layout afterwards resolves overlaps and sets the dock bar's size, so a
 * caller must run it after inserting. DockSiteModel owns the sides, bars and frames, while the
 * lists and dockBar hold bare pointers that have to agree with each other. Its RecalcLayout places
 * the four sides around the client area and lays out each floating frame.
 */
#include "Shell/DockBar.h"

#include <algorithm>

namespace {

constexpr int kWorkAreaInset = 40;
constexpr int kViewInset = 8;

// A row end: a null entry or a hidden bar.
bool IsRowEnd(const ControlBarModel* entry) {
    return entry == nullptr || !entry->visible;
}

} // namespace

// ---- DockBarModel ----

int DockBarModel::Find(const ControlBarModel* bar) const {
    // The list holds null row ends, so a null argument would be found there; it is answered with
    // -1 instead.
    const auto found = std::find(list.begin(), list.end(), bar);
    return bar != nullptr && found != list.end() ? static_cast<int>(found - list.begin()) : -1;
}

int DockBarModel::BarCount() const {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const ControlBarModel* e) { return e != nullptr; }));
}

void DockBarModel::RemoveAt(int index) {
    // Find's -1 for an absent bar ends here, so callers pass its result on unchecked.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + index);
    // Taking the only bar out of a row leaves two row ends side by side. For {null, A, null},
    // removing index 1 gives {null, null}, and the second null goes too, which leaves the leading
    // one.
    if (index > 0 && index < static_cast<int>(list.size()) && list[static_cast<size_t>(index - 1)] == nullptr &&
        list[static_cast<size_t>(index)] == nullptr)
        list.erase(list.begin() + index);
}

void DockBarModel::Layout(int length) {
    // A floating dock bar is laid out in horizontal rows whatever its alignment bits say.
    const bool horizontal = IsHorizontal() || floating;
    // The bars of a floating frame are packed from its border, which they overlap by a pixel.
    const int start = floating ? -1 : 0;
    int across = start; // the running row position
    int widest = 0;
    int rowSize = 0;
    int along = start;
    for (size_t i = 0; i < list.size(); ++i) {
        ControlBarModel* bar = list[i];
        if (bar == nullptr) {
            // The leading null and rows with only hidden bars have size 0 and take no space. Other
            // rows advance by their size less the shared border, so the rows overlap.
            if (rowSize != 0)
                across += rowSize - kDoubleBorder;
            rowSize = 0;
            along = start;
            continue;
        }
        if (!bar->visible)
            continue;
        const int w = bar->rect.Width(), h = bar->rect.Height();
        if (horizontal) {
            // A docked bar keeps its own left edge, and so any gap before it, unless the previous
            // bar reaches further; then it is pushed along. With along at 120, a bar wanting 100
            // starts at 120 and one wanting 150 stays at 150.
            const int x = floating ? along : std::max(bar->rect.left, along);
            bar->rect = {x, across, x + w, across + h};
            along = bar->rect.right;
            rowSize = std::max(rowSize, h);
        } else {
            const int y = floating ? along : std::max(bar->rect.top, along);
            bar->rect = {across, y, across + w, y + h};
            along = bar->rect.bottom;
            rowSize = std::max(rowSize, w);
        }
        widest = std::max(widest, along);
    }
    if (rowSize != 0)
        across += rowSize - kDoubleBorder;
    // Each row gave up a border of 2 when across advanced, and the last one gets it back here. Two
    // docked rows of 26 take across from 0 to 24 to 48, and the thickness is 50. Without a visible
    // bar it is 0.
    const int thickness = across > start ? across - start + kDoubleBorder : 0;
    const int extent = floating ? widest : length;
    if (horizontal)
        origin = {origin.left, origin.top, origin.left + extent, origin.top + thickness};
    else
        origin = {origin.left, origin.top, origin.left + thickness, origin.top + extent};
}

// ---- the list algorithms ----

int DockBarInsertAt(DockBarModel& dock, ControlBarModel* bar, const BarRect& rect, int midX, int midY, bool rowBreak) {
    // Walks the rows with total as the far edge of the rows passed so far, and p as the entry
    // after which the bar would go. Take {null, A, null} with A at left 0 and 26 high, and a new
    // bar at left 150. A midpoint of 10 lies below total 24 at the last null, so the bar goes in
    // at index 2, after A. A midpoint of 30 lies past every row, so the bar is added at index 3
    // with its own row end.
    const bool horizontal = dock.IsHorizontal();
    int h = 0, total = 0, p = 0;
    auto insert = [&dock](int at, ControlBarModel* entry) {
        dock.list.insert(dock.list.begin() + std::min(at, static_cast<int>(dock.list.size())), entry);
    };
    for (int i = 0; i < static_cast<int>(dock.list.size()); ++i) {
        const ControlBarModel* entry = dock.list[static_cast<size_t>(i)];
        if (!IsRowEnd(entry)) {
            const BarRect& r = entry->rect;
            // A hidden bar counts as a row end in this walk, whereas Layout simply skips it.
            h = std::max(h, horizontal ? r.Height() : r.Width() - 1);
            if (horizontal ? rect.left > r.left : rect.top > r.top)
                p = i;
            continue;
        }
        if (h != 0)
            total += h - kDoubleBorder;
        h = 0;
        // At index 0 total is still 0, so only a midpoint before the first row passes; the bar
        // then gets a new first row, with a null inserted to end it.
        if ((horizontal ? midY : midX) < total) {
            if (i == 0)
                insert(p + 1, nullptr);
            insert(p + 1, bar);
            // The break goes right behind the bar, so the bars that followed it in the row drop
            // into the next one.
            if (rowBreak)
                insert(p + 2, nullptr);
            return p + 1;
        }
        // Starting from the row end, a bar that lies before all bars of the next row becomes its
        // first.
        p = i;
    }
    insert(p + 1, bar);
    insert(p + 2, nullptr);
    return p + 1;
}

void DockBarInsertBar(DockBarModel& dock, ControlBarModel* bar, const BarRect* screenRect, bool rowBreak) {
    if (bar == nullptr)
        return;
    if (dock.floating && (bar->dockStyle & kBarFloatMulti))
        dock.style |= kBarFloatMulti;
    // The old holder is remembered because its entry is removed only after the new one is in
    // place. Until then a bar moved within one dock bar is in the list twice.
    DockBarModel* previous = bar->dockBar;
    // A bar already here stays untouched when no rectangle is given or when it would not move.
    if (previous == &dock &&
        (screenRect == nullptr || *screenRect == dock.ToScreen(bar->rect)))
        return;
    if (!(dock.style & kBarFloatMulti))
        dock.title = bar->title;
    // The bar takes over the dock bar's alignment, so a move from a top side to a left one changes
    // its style word too.
    bar->style = (bar->style & ~kBarAlignAny) | (dock.style & kBarAlignAny) | kBarBorderAll;
    int chosen;
    if (screenRect == nullptr) {
        dock.list.push_back(bar);
        dock.list.push_back(nullptr);
        chosen = static_cast<int>(dock.list.size()) - 2;
        bar->rect = BarRect{0, 0, bar->rect.Width(), bar->rect.Height()}.Moved(-kDoubleBorder, -kDoubleBorder);
    } else {
        const BarRect rect = dock.ToClient(*screenRect);
        const int midX = rect.left + (rect.right - rect.left) / 2;
        const int midY = rect.top + (rect.bottom - rect.top) / 2;
        chosen = DockBarInsertAt(dock, bar, rect, midX, midY, rowBreak);
        bar->rect = rect;
    }
    // The old entry goes: in this dock bar the one that was not just chosen.
    if (previous == &dock) {
        // Both entries hold the same pointer, so only the index tells them apart. The search runs
        // before anything is removed, while chosen is still a valid index.
        for (int i = 0; i < static_cast<int>(dock.list.size()); ++i) {
            if (i != chosen && dock.list[static_cast<size_t>(i)] == bar) {
                dock.RemoveAt(i);
                break;
            }
        }
    } else if (previous != nullptr) {
        previous->RemoveAt(previous->Find(bar));
    }
    bar->dockBar = &dock;
}

void DockBarKeepBarsInView(DockBarModel& dock, const BarRect& area, int length) {
    if (!dock.visible)
        return;
    dock.Layout(length);
    // Each pass moves one bar, and a moved bar can still be outside when the view is too small.
    // The fixed limit ends the loop then; a list of 5 entries allows 12 passes.
    const int passes = 2 * static_cast<int>(dock.list.size()) + 2;
    for (int pass = 0; pass < passes; ++pass) {
        const BarRect& window = dock.origin;
        const BarRect visible = BarRect{std::max(window.left, area.left), std::max(window.top, area.top),
                                        std::min(window.right, area.right), std::min(window.bottom, area.bottom)}
                                    .Shrunk(kViewInset);
        ControlBarModel* outside = nullptr;
        for (ControlBarModel* bar : dock.list) {
            if (bar == nullptr || !bar->visible)
                continue;
            const BarRect r = dock.ToScreen(bar->rect);
            // Only the direction along the row is tested. With the view from 0 to 800 the inset
            // leaves 8 to 792, so a bar starting at 795 is outside and one starting at 790 is not.
            const bool out = dock.IsHorizontal() ? (r.left >= visible.right || r.right <= visible.left)
                                                 : (r.top >= visible.bottom || r.bottom <= visible.top);
            if (out) {
                outside = bar;
                break;
            }
        }
        if (outside == nullptr)
            return;
        // The bar is aimed one bar thickness further across and just before the dock bar's start,
        // so it becomes the first of a later row. The row break passed below keeps it alone there.
        BarRect r = dock.ToScreen(outside->rect);
        if (dock.IsHorizontal())
            r = BarRect{-1, r.top + r.Height(), -1 + r.Width(), r.top + 2 * r.Height()}.Moved(dock.origin.left, 0);
        else
            r = BarRect{r.left + r.Width(), -1, r.left + 2 * r.Width(), -1 + r.Height()}.Moved(0, dock.origin.top);
        DockBarInsertBar(dock, outside, &r, true);
        dock.Layout(length);
    }
}

// ---- DockSiteModel ----

DockSiteModel::DockSiteModel() {
    const uint32_t alignment[4] = {kBarAlignTop, kBarAlignLeft, kBarAlignRight, kBarAlignBottom};
    // Both the ids and the positions in sides_ follow the order top, left, right, bottom, on which
    // Side and RecalcLayout depend.
    for (int side = 0; side < 4; ++side)
        sides_.push_back(std::make_unique<DockBarModel>(kDockBarTop + static_cast<unsigned>(side),
                                                        alignment[side] | kBarBorderAll, false));
}

DockBarModel* DockSiteModel::FindDockBar(unsigned id) {
    for (auto& side : sides_)
        if (side->id == id)
            return side.get();
    return nullptr;
}

ControlBarModel* DockSiteModel::AddBar(unsigned id, const std::string& title, uint32_t style, uint32_t dockStyle,
                                       int width, int height) {
    if (FindBar(id) != nullptr)
        return nullptr;
    // The new bar belongs to no dock bar yet. It is held by unique_ptr, so pointers to it in the
    // dock lists survive growth of bars_.
    auto bar = std::make_unique<ControlBarModel>();
    bar->id = id;
    bar->title = title;
    bar->style = style;
    bar->dockStyle = dockStyle;
    bar->rect = {0, 0, width, height};
    bars_.push_back(std::move(bar));
    return bars_.back().get();
}

ControlBarModel* DockSiteModel::FindBar(unsigned id) {
    for (auto& bar : bars_)
        if (bar->id == id)
            return bar.get();
    return nullptr;
}

FloatingFrameModel* DockSiteModel::CreateFloatingFrame(uint32_t style) {
    auto frame = std::make_unique<FloatingFrameModel>();
    frame->dockBar = std::make_unique<DockBarModel>(kDockBarFloating, style, true);
    frames_.push_back(std::move(frame));
    return frames_.back().get();
}

FloatingFrameModel* DockSiteModel::FrameOf(const DockBarModel* dock) {
    for (auto& frame : frames_)
        if (frame->dockBar.get() == dock)
            return frame.get();
    return nullptr;
}

void DockSiteModel::FloatBar(ControlBarModel* bar, int x, int y) {
    if (bar == nullptr)
        return;
    FloatingFrameModel* frame =
        CreateFloatingFrame((bar->style & ~kBarFloatMulti) | (bar->dockStyle & kBarFloatMulti));
    const int w = bar->rect.Width(), h = bar->rect.Height();
    frame->window = {x, y, x + w + 2 * kFrameBorder, y + h + 2 * kFrameBorder + kFrameCaption};
    frame->dockBar->origin = {x + kFrameBorder, y + kFrameBorder + kFrameCaption, x + kFrameBorder + w,
                              y + kFrameBorder + kFrameCaption + h};
    // The bar leaves its old dock bar before empty frames are removed, since that may delete the
    // dock bar it came from.
    if (bar->dockBar != nullptr)
        bar->dockBar->RemoveAt(bar->dockBar->Find(bar));
    bar->dockBar = nullptr;
    const BarRect at = frame->dockBar->origin;
    DockBarInsertBar(*frame->dockBar, bar, &at, false);
    // This must follow the insertion: before it the new frame is itself empty and would be
    // deleted, leaving frame dangling.
    RemoveEmptyFrames();
    LayOutFrame(*frame);
}

void DockSiteModel::FloatAt(ControlBarModel* bar, int x, int y, int width) {
    if (bar == nullptr)
        return;
    // With apply set, the bar already takes the wrapping here; the answer matters only when a
    // width was given.
    const int fits = GetSizeRect(*bar, width, true, nullptr);
    uint32_t style = bar->style;
    if (width > 0)
        style =
            (style & ~(kBarAlignAny | kBarFloating)) | (fits ? kBarAlignTop | kBarFloating : kBarAlignLeft);
    // SetAlignment writes only the alignment bits, so the floating bit is stored first, and the
    // bar's layout sees the complete style word.
    bar->style = (bar->style & ~kBarFloating) | (style & kBarFloating);
    SetAlignment(*bar, style & (kBarAlignAny | kBarFloating));
    DockBarModel* dock = bar->dockBar;
    if (dock != nullptr && dock->floating && dock->BarCount() == 1) {
        if (FloatingFrameModel* frame = FrameOf(dock)) {
            frame->window = frame->window.Moved(x - frame->window.left, y - frame->window.top);
            // The floating dock bar takes the bar's new alignment, as a new frame would.
            dock->style = (dock->style & ~kBarAlignAny) | (bar->style & kBarAlignAny);
            LayOutFrame(*frame);
            return;
        }
    }
    FloatBar(bar, x, y);
}

uint32_t DockSiteModel::SetAlignment(ControlBarModel& bar, uint32_t alignment) {
    if (alignment == 0)
        alignment = (bar.style & kBarFloating) ? (bar.style & kBarAlignAny) | kBarFloating : kBarAlignTop;
    bar.style = (bar.style & ~kBarAlignAny) | (alignment & kBarAlignAny);
    if (barLayout != nullptr)
        barLayout->OnAlignmentChanged(bar);
    return bar.style & kBarAlignAny;
}

int DockSiteModel::GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect) {
    // Without a layout the width is ignored and the answer is 1, so FloatAt then chooses rows for
    // any positive width.
    if (barLayout != nullptr)
        return barLayout->GetSizeRect(bar, width, apply, rect);
    if (rect != nullptr)
        *rect = {0, 0, bar.rect.Width(), bar.rect.Height()};
    return 1;
}

// The inverse of LayOutFrame for a single bar. A bar at {100, 100, 200, 126} gives the window {98,
// 84, 203, 130}; laying that window out puts the bar back at 100, 100.
BarRect DockSiteModel::FloatingFrameRect(const BarRect& bar) {
    // The bars of a floating dock bar overlap its border by a pixel (see DockBarModel::Layout).
    return {bar.left + 1 - kFrameBorder, bar.top + 1 - kFrameBorder - kFrameCaption, bar.right + kFrameBorder,
            bar.bottom + 1 + kFrameBorder};
}

void DockSiteModel::LayOutFrame(FloatingFrameModel& frame) {
    DockBarModel& dock = *frame.dockBar;
    // The window's top left corner stays fixed. The dock bar starts there with no size, Layout
    // gives it one, and the window's right and bottom edges follow.
    dock.origin = {frame.window.left + kFrameBorder, frame.window.top + kFrameBorder + kFrameCaption,
                   frame.window.left + kFrameBorder, frame.window.top + kFrameBorder + kFrameCaption};
    dock.Layout(0);
    frame.window.right = dock.origin.right + kFrameBorder;
    frame.window.bottom = dock.origin.bottom + kFrameBorder;
}

void DockSiteModel::RemoveEmptyFrames() {
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(),
                                 [](const std::unique_ptr<FloatingFrameModel>& f) { return f->dockBar->BarCount() == 0; }),
                  frames_.end());
}

PaletteModel* DockSiteModel::FindPalette(unsigned id) {
    for (PaletteModel& palette : palettes_)
        if (palette.id == id)
            return &palette;
    return nullptr;
}

void DockSiteModel::RecalcLayout() {
    DockBarModel& top = Side(0);
    DockBarModel& left = Side(1);
    DockBarModel& right = Side(2);
    DockBarModel& bottom = Side(3);
    const int width = client.Width();
    top.origin = {client.left, client.top, client.left, client.top};
    top.Layout(width);
    // The bottom side is laid out at a provisional position because its height is needed to place
    // it. Moving origin afterwards is enough, as the bars' rectangles are relative to it.
    bottom.origin = {client.left, 0, client.left, 0};
    bottom.Layout(width);
    const int bottomHeight = bottom.origin.Height();
    bottom.origin = BarRect{client.left, client.bottom - bottomHeight, client.right, client.bottom};
    // The left and right sides get only the height between the other two, so top and bottom must
    // be laid out first. A client height of 1024 with 26 above and 20 below leaves 978.
    const int middle = client.Height() - top.origin.Height() - bottomHeight;
    left.origin = {client.left, top.origin.bottom, client.left, top.origin.bottom};
    left.Layout(middle);
    right.origin = {client.right, top.origin.bottom, client.right, top.origin.bottom};
    right.Layout(middle);
    const int rightWidth = right.origin.Width();
    // Layout grew the side rightwards from the client's right edge, so it is moved back by its own
    // width.
    right.origin = right.origin.Moved(-rightWidth, 0);
    for (auto& frame : frames_)
        LayOutFrame(*frame);
    layoutPending = false;
}

int ClampRectToWorkArea(BarRect* rect, const BarRect& reference) {
    // Each direction is handled on its own, and a rectangle that still overlaps the area is left
    // alone. With a reference from 0 to 1280 the area is 40 to 1240; a rectangle from 1300 to 1400
    // moves by -160 to 1140 to 1240.
    const BarRect area = reference.Shrunk(kWorkAreaInset);
    int dx = 0, dy = 0;
    if (rect->left >= area.right)
        dx = area.right - rect->right;
    else if (rect->right <= area.left)
        dx = area.left - rect->left;
    if (rect->top >= area.bottom)
        dy = area.bottom - rect->bottom;
    else if (rect->bottom <= area.top)
        dy = area.top - rect->top;
    *rect = rect->Moved(dx, dy);
    return dx != 0 || dy != 0;
}
