/*
 * Turns pointer input into fence selections, viewport changes and origin moves. Each tool counts
 * its progress in step_: OnPoint advances it, and OnMove drags a temporary graphic whose vertices
 * the tool keeps pointers to. Those graphics are drawn by toggling, so a preview must be hidden
 * before its vertices change or it is disposed, and shown again afterwards. The rectangle and
 * one-point tools share a start rule through OneShotStart and answer kResultFinished when done,
 * adding kResultRedraw when the viewport took a new window. The fence tool instead keeps
 * collecting points until it is closed, then rewrites the selection flags.
 */
#include "Tools/Edit/ViewTools.h"

#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/EditStrings.h"

namespace {

const PropertyStyleDescriptor kUndefinedStyle = {"Undefined", 0};

// Toggles the graphic on screen: a second call with unchanged vertices removes what the first
// drew, which is why HidePreview can simply call ShowPreview. A null graphic or viewport is
// ignored, so callers need not test for a preview that was never made.
void Xor(Graphic* graphic, Viewport* viewport) {
    if (graphic && viewport)
        GraphicDrawEx2(graphic, nullptr, viewport, 4, 1);
}

// Asks the library for its recorded result, which lets a handler report a failure in calls whose
// own return value it does not test, such as VertexSet.
bool OutOfMemory() {
    return KDDBResult(0) == RESULT_OUT_OF_MEMORY;
}

// Makes an empty graphic for a preview, or null when it cannot be allocated. The calling tool owns
// it and must release it with GraphicDispose.
Graphic* NewRubber(Drawing* drawing) {
    Graphic* graphic = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!graphic)
        return nullptr;
    GraphicAttach(graphic, drawing);
    GraphicSetPenColor(graphic, 0);
    SetAuxiliaryPen(graphic, drawing);
    return graphic;
}

void Warn() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

// The one-shot rule of the view tools: the first start on a drawing runs, any later one ends them.
int OneShotStart(CTool* tool, int* firstStart, Drawing* drawing, int answer) {
    if (drawing) {
        // The flag is used up only by a start with a drawing; a null drawing goes straight to the
        // base class and leaves it set.
        if (!*firstStart)
            return kResultFinished;
        *firstStart = 0;
    }
    // The qualified name bypasses virtual dispatch. A plain Start call would re-enter the derived
    // Start, which would come back here, find the flag already cleared and end the tool on its
    // first start.
    const int result = tool->CTool::Start(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    return answer;
}

} // namespace

// ---- Select by Fence ----

CSelectFenceTool::CSelectFenceTool() {
    RegisterEditToolStrings();
}

CSelectFenceTool::~CSelectFenceTool() {
    ClearFence();
}

// Toggling works as erasing here because a fence or rubber band that exists is taken to be on
// screen. The three vertex pointers are cleared as well, since they point into rubber_ and would
// outlive it.
void CSelectFenceTool::ClearFence() {
    Viewport* viewport = drawing_ ? GetViewport() : nullptr;
    Xor(fence_, viewport);
    Xor(rubber_, viewport);
    GraphicDispose(&fence_);
    GraphicDispose(&rubber_);
    first_ = moving_ = last_ = nullptr;
}

int CSelectFenceTool::Start(Drawing* drawing) {
    ClearFence();
    return CTool::Start(drawing);
}

int CSelectFenceTool::StepBack() {
    ClearFence();
    return kResultFinished;
}

int CSelectFenceTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1 || !rubber_ || !moving_)
        return kResultHandled;
    // The old position has to be toggled off before the vertex moves; afterwards its lines could
    // no longer be redrawn exactly and would stay on screen.
    Xor(rubber_, GetViewport());
    VertexSet(moving_, x, y, 0);
    Xor(rubber_, GetViewport());
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CSelectFenceTool::OnPoint(double x, double y, unsigned keys) {
    const int moved = OnMove(x, y, keys);
    if (moved & kResultOutOfMemory)
        return moved;
    // The point is only a template: GraphicVertexAdd hands back the graphic's own vertex, so the
    // template is disposed at the end whichever branch ran.
    Vertex* point = VertexNewEx(x, y, 0);
    if (!point)
        return kResultOutOfMemory;
    int result = 0x41;
    if (step_ == 0) {
        rubber_ = NewRubber(drawing_);
        first_ = rubber_ ? GraphicVertexAdd(rubber_, point) : nullptr;
        // Both ends start at the same place; first_ then stays put while moving_ follows the
        // pointer.
        moving_ = rubber_ ? GraphicVertexAdd(rubber_, point) : nullptr;
        if (!first_ || !moving_)
            result = kResultOutOfMemory;
        else
            Xor(rubber_, GetViewport());
    } else if (step_ == 1) {
        Xor(rubber_, GetViewport());
        fence_ = NewRubber(drawing_);
        if (!fence_ || !GraphicVertexAdd(fence_, first_) || !GraphicVertexAdd(fence_, moving_)) {
            result = kResultOutOfMemory;
        } else {
            // From the second point on, the rubber band runs first_, moving_, last_. It shows the
            // two sides that would close the polygon through the pointer, while fence_ holds the
            // sides already fixed. With points A and B placed and the pointer at P, the fence is
            // A-B and the band A-P-B.
            last_ = GraphicVertexAdd(rubber_, moving_);
            if (!last_)
                result = kResultOutOfMemory;
        }
        Xor(fence_, GetViewport());
        Xor(rubber_, GetViewport());
    } else {
        HidePreview();
        // The band's far end moves to the newly placed point, so the next side starts there. The
        // preview is hidden around this because both graphics change.
        VertexSet(last_, x, y, 0);
        if (!GraphicVertexAdd(fence_, point))
            result = kResultOutOfMemory;
        ShowPreview();
    }
    VertexDispose(&point);
    // A failed point does not advance the step.
    if (result != kResultOutOfMemory)
        ++step_;
    return OutOfMemory() ? kResultOutOfMemory : result;
}

// Places a point where the pointer was last seen, as if it had been clicked there.
int CSelectFenceTool::OnFinish() {
    if (step_ < 1 || !moving_)
        return 0;
    return OnPoint(moving_->x, moving_->y, 0);
}

int CSelectFenceTool::OnDoubleClick() {
    if (fence_ && first_) {
        HidePreview();
        // first_ belongs to rubber_, so it must be added to the fence before rubber_ is disposed
        // below.
        GraphicVertexAdd(fence_, first_);
        GraphicGetFields(fence_)->closed = 1;
        GraphicDispose(&rubber_);
        // Draws the closed fence again after the hide above; ClearFence later toggles it off.
        Xor(fence_, GetViewport());
        const int whole = DrawingGetOpenWindow(drawing_) ? 0 : 1;
        Graphic* list = DrawingGetGraphic(drawing_);
        Viewport* viewport = GetViewport();
        Graphic* cursor = nullptr;
        for (Graphic* g = list ? GraphicFirst(list, &cursor, 0, GF_NORMAL) : nullptr; g;
             g = GraphicNext(list, &cursor, 0, GF_NORMAL)) {
            if (!GraphicIsSelectable(g))
                continue;
            // With $OPENWINDOW off, whole is 1 and a graphic must lie entirely inside; with it on,
            // whole is 0. Selected graphics outside the fence are deselected too, and only those
            // whose state changes are redrawn. Graphics that are not selectable keep their flag.
            const bool inside = GraphicInPolyline(g, fence_, whole) != 0;
            const bool selected = (prGraphicGetFlags(g) & GF_SELECTED) != 0;
            if (inside != selected) {
                GraphicSetSelected(g, inside ? 1 : 0);
                if (viewport)
                    GraphicDrawEx2(g, nullptr, viewport, 0, 1);
            }
        }
    }
    return OutOfMemory() ? kResultOutOfMemory : 0x6020;
}

// Restarts the menu scan that GetNextLocalMenuItem continues. The closing command stays disabled
// until the fence has two vertices, which is after the second point, because fence_ does not exist
// before that.
uint32_t CSelectFenceTool::GetFirstLocalMenuItem() {
    menuScan_ = 0;
    const bool two = fence_ && GraphicVertexCount(fence_, 0, 0xFFFF) >= 2;
    return 37019 | (two ? 0 : kMenuItemDisabled);
}

// Yields the $OPENWINDOW item once, checked according to the drawing's setting, then 0 to end the
// list.
uint32_t CSelectFenceTool::GetNextLocalMenuItem() {
    if (menuScan_++ == 0)
        return 37033 | (DrawingGetOpenWindow(drawing_) ? kMenuItemChecked : 0);
    return 0;
}

int CSelectFenceTool::OnLocalMenuCommand(int, unsigned id, const Vertex* point) {
    if (id == 37019) {
        // The place the command came with, if any, becomes the last corner before the fence is
        // closed.
        if (point)
            OnPoint(point->x, point->y, 0);
        return OnDoubleClick();
    }
    if (id == 37033) {
        DrawingSetOpenWindow(drawing_, DrawingGetOpenWindow(drawing_) ? 0 : 1);
        return DrawingGetOpenWindow(drawing_) ? kResultItemChecked : 0;
    }
    return 0;
}

void CSelectFenceTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

void CSelectFenceTool::ShowPreview() {
    if (!drawing_)
        return;
    Xor(fence_, GetViewport());
    Xor(rubber_, GetViewport());
}

// ---- Zoom Window and Save Named View ----

CRectangleViewTool::~CRectangleViewTool() {
    GraphicDispose(&rectangle_);
}

const PropertyStyleDescriptor* CRectangleViewTool::GetPropertyStyle() {
    return &kUndefinedStyle;
}

int CRectangleViewTool::Start(Drawing* drawing) {
    // Erases a half-finished rectangle while step_ and the graphic still describe it.
    HidePreview();
    GraphicDispose(&rectangle_);
    corner2_ = corner3_ = corner4_ = nullptr;
    return OneShotStart(this, &firstStart_, drawing, kResultCursor);
}

int CRectangleViewTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !rectangle_)
        return kResultHandled;
    HidePreview();
    // The first and fifth vertices stay on the first corner and the three between follow the
    // pointer. From (2,3) to (10,8) they become (10,3), (10,8) and (2,8), keeping the sides
    // parallel to the axes.
    const Vertex* first = GraphicVertexAt(rectangle_, 0);
    VertexSet(corner2_, x, first->y, 0);
    VertexSet(corner3_, x, y, 0);
    VertexSet(corner4_, first->x, y, 0);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CRectangleViewTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 1) {
        OnMove(x, y, keys);
        // The outline is removed before OnRectangle, which sets step_ to 0 on its normal paths;
        // from then on ShowPreview draws nothing.
        HidePreview();
        if (OutOfMemory())
            return kResultOutOfMemory;
        return OnRectangle();
    }
    rectangle_ = NewRubber(drawing_);
    Vertex* corner = VertexNewEx(x, y, 0);
    if (!rectangle_ || !corner) {
        VertexDispose(&corner);
        return kResultOutOfMemory;
    }
    Vertex* added[5] = {};
    // Five copies of one corner make a closed outline of no size; OnMove later spreads the middle
    // three.
    for (Vertex*& v : added)
        v = GraphicVertexAdd(rectangle_, corner);
    VertexDispose(&corner);
    if (!added[4] || OutOfMemory())
        return kResultOutOfMemory;
    corner2_ = added[1];
    corner3_ = added[2];
    corner4_ = added[3];
    step_ = 1;
    return kResultHandled;
}

void CRectangleViewTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

void CRectangleViewTool::ShowPreview() {
    if (step_ == 1 && drawing_)
        Xor(rectangle_, GetViewport());
}

CZoomWindowTool::CZoomWindowTool() {
    RegisterEditToolStrings();
}

int CZoomWindowTool::OnRectangle() {
    // The corners were moved directly through VertexSet, so the extents are marked stale before
    // they are read.
    GraphicSetExtentsDirty(rectangle_, 1);
    Extents* box = GraphicGetExtentsSel(rectangle_, 0);
    const int ok = box && GetViewport() && ViewportSetExtents(GetViewport(), box, 3);
    step_ = 0;
    if (!ok) {
        Warn();
        return kResultFinished;
    }
    return kResultFinished | kResultRedraw;
}

CSaveNamedViewTool::CSaveNamedViewTool() {
    RegisterEditToolStrings();
}

int CSaveNamedViewTool::OnRectangle() {
    GraphicSetExtentsDirty(rectangle_, 1);
    Extents* box = GraphicGetExtentsSel(rectangle_, 0);
    Extents* copy = ExtentsNewEx();
    if (!box || !copy) {
        ExtentsDispose(&copy);
        return kResultOutOfMemory;
    }
    // The shell is given a separate copy instead of the rectangle's own extents. That copy is
    // disposed right after the call, so the shell must not hold on to the pointer.
    ExtentsCopyFrom(copy, box);
    if (ToolShell* shell = GetDrawingFunctionShell())
        shell->RequestNamedView(drawing_, copy);
    ExtentsDispose(&copy);
    step_ = 0;
    return kResultFinished;
}

// ---- Pan to Point, Vector Pan and Relocate Origin ----

const PropertyStyleDescriptor* COnePointViewTool::GetPropertyStyle() {
    return &kUndefinedStyle;
}

int COnePointViewTool::Start(Drawing* drawing) {
    return OneShotStart(this, &firstStart_, drawing, kResultCursor);
}

// Returns -1 when there is no window or no memory, and 0 when the viewport refuses the new
// extents, so callers must test for a negative value before treating the result as a flag. An
// offset of -10 turns an x range of 0 to 100 into -10 to 90; z is unchanged.
int PanViewport(Viewport* viewport, double dx, double dy) {
    Extents* window = viewport ? ViewportGetExtents(viewport) : nullptr;
    Extents* moved = ExtentsNewEx();
    if (!window || !moved) {
        ExtentsDispose(&moved);
        return -1;
    }
    ExtentsSet(moved, ExtentsGetX1(window) + dx, ExtentsGetY1(window) + dy, ExtentsGetZ1(window),
               ExtentsGetX2(window) + dx, ExtentsGetY2(window) + dy, ExtentsGetZ2(window));
    const int ok = ViewportSetExtents(viewport, moved, 2) ? 1 : 0;
    ExtentsDispose(&moved);
    return ok;
}

CPointPanTool::CPointPanTool() {
    RegisterEditToolStrings();
}

int CPointPanTool::OnPoint(double x, double y, unsigned) {
    Extents* window = GetViewport() ? ViewportGetExtents(GetViewport()) : nullptr;
    Extents* centred = ExtentsNewEx();
    if (!window || !centred) {
        ExtentsDispose(&centred);
        return kResultOutOfMemory;
    }
    // Half the window's size is laid out on each side of the point, so the scale stays the same. A
    // window from (0,0) to (100,60) and a click at (80,50) give (30,20) to (130,80).
    const double w = (ExtentsGetX2(window) - ExtentsGetX1(window)) / 2;
    const double h = (ExtentsGetY2(window) - ExtentsGetY1(window)) / 2;
    ExtentsSet(centred, x - w, y - h, ExtentsGetZ1(window), x + w, y + h, ExtentsGetZ2(window));
    const int ok = ViewportSetExtents(GetViewport(), centred, 2);
    ExtentsDispose(&centred);
    if (!ok) {
        Warn();
        return kResultFinished;
    }
    return kResultFinished | kResultRedraw;
}

CRelocateOriginTool::CRelocateOriginTool() {
    RegisterEditToolStrings();
}

int CRelocateOriginTool::Start(Drawing* drawing) {
    const int result = OneShotStart(this, &firstStart_, drawing, kResultCursor);
    return result;
}

// One point completes the job, so the tool finishes at once, without the redraw flag the pan tools
// add.
int CRelocateOriginTool::OnPoint(double x, double y, unsigned) {
    MoveOriginTo(x, y);
    return kResultFinished;
}

CVectorPanTool::CVectorPanTool() {
    RegisterEditToolStrings();
}

CVectorPanTool::~CVectorPanTool() {
    GraphicDispose(&rubber_);
}

int CVectorPanTool::Start(Drawing* drawing) {
    // Only a band in its second step is on screen; toggling it in any other state would draw it
    // instead.
    if (rubber_ && step_ == 1 && drawing_)
        Xor(rubber_, GetViewport());
    GraphicDispose(&rubber_);
    rubberStart_ = rubberEnd_ = nullptr;
    return COnePointViewTool::Start(drawing);
}

int CVectorPanTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !rubberEnd_)
        return kResultHandled;
    HidePreview();
    VertexSet(rubberEnd_, x, y, 0);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CVectorPanTool::OnPoint(double x, double y, unsigned) {
    if (step_ != 1) {
        rubber_ = NewRubber(drawing_);
        Vertex* point = VertexNewEx(x, y, 0);
        if (!rubber_ || !point) {
            VertexDispose(&point);
            return kResultOutOfMemory;
        }
        // The base point is kept as plain numbers, so the offset does not depend on the preview's
        // vertices.
        baseX_ = x;
        baseY_ = y;
        rubberStart_ = GraphicVertexAdd(rubber_, point);
        rubberEnd_ = GraphicVertexAdd(rubber_, point);
        VertexDispose(&point);
        if (!rubberStart_ || !rubberEnd_)
            return kResultOutOfMemory;
        step_ = 1;
        ShowPreview();
        return kResultHandled;
    }
    // Must come before step_ is reset, because ShowPreview draws only in step 1.
    HidePreview();
    step_ = 0;
    if (OutOfMemory())
        return kResultOutOfMemory;
    // Base minus target, so the drawing follows the pointer. Dragging from (10,10) to (30,15)
    // shifts the window by (-20,-5), and what lay under the first point appears where the second
    // was.
    const int ok = PanViewport(GetViewport(), baseX_ - x, baseY_ - y);
    if (ok < 0)
        return kResultOutOfMemory;
    if (!ok) {
        Warn();
        return kResultFinished;
    }
    return kResultFinished | kResultRedraw;
}

void CVectorPanTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

void CVectorPanTool::ShowPreview() {
    if (step_ == 1 && drawing_)
        Xor(rubber_, GetViewport());
}
