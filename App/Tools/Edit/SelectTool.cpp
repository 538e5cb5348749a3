/*
 * Runs the selection tool: picks and windows, then moving, stretching, turning, stamping and
 * copying the selected graphics through a frame with ten handles. Start builds the frame and the
 * reference line from the extents of the selection; frame_ is null when nothing is selected.
 * OnPoint and OnMove drive the state in step_, and a drag changes the preview alone until EndDrag
 * passes one matrix to Commit, which writes the undo record. Typed values reach Commit through
 * OnFinish. The preview is drawn in a toggling mode, so the shown flags must match the screen.
 */
#include "Tools/Edit/SelectTool.h"

#include <cmath>
#include <vector>

#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/HitTest.h"
#include "kddb/Link.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/EditStrings.h"
#include "Tools/Edit/HatchBoundary.h"
#include "Tools/Edit/NewNames.h"
#include "Tools/Edit/SelectionCommands.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr unsigned kSelectCommand = 35999;
// The square root of the largest single-precision value: beyond it a typed transform is refused.
constexpr double kTransformLimit = 1.8446744073709552e19;

// The position in kHandles is the index in handles_, which differs from the tag: indices 0 to 7
// carry the frame tags 3 to 10, index 8 the reference point with tag 1 and index 9 the rotation
// handle with tag 2.
struct HandleSpec {
    int tag;
    int kind;
    uint32_t color;
};
// Colours as 0x00BBGGRR.
const HandleSpec kHandles[10] = {
    {3, CPointMarker::kFilledSquare, 0xFF0000},  {4, CPointMarker::kFilledSquare, 0xFF0000},
    {5, CPointMarker::kFilledSquare, 0xFF0000},  {6, CPointMarker::kFilledSquare, 0xFF0000},
    {7, CPointMarker::kFilledSquare, 0xFF0000},  {8, CPointMarker::kFilledSquare, 0xFF0000},
    {9, CPointMarker::kFilledSquare, 0xFF0000},  {10, CPointMarker::kFilledSquare, 0xFF0000},
    {1, CPointMarker::kFilledCircle, 0x00FFFF},  {2, CPointMarker::kFilledCircle, 0x00FF00},
};

void Beep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

void Draw(Graphic* graphic, Viewport* viewport, int mode) {
    if (graphic && viewport)
        GraphicDrawEx2(graphic, nullptr, viewport, mode, 1);
}

// A zero vector has no direction and counts as angle 0.
double Angle(double dx, double dy) {
    return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
}

// Makes an empty graphic, or one with the given number of vertices all at the same point, which
// the window preview then spreads out. Null when out of memory; the caller owns the result.
Graphic* NewPreview(Drawing* drawing, Viewport* viewport, int vertices, double x, double y, bool auxiliary) {
    Graphic* graphic = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!graphic)
        return nullptr;
    GraphicAttach(graphic, drawing);
    GraphicSetPenColor(graphic, 0);
    if (auxiliary)
        SetAuxiliaryPen(graphic, drawing);
    else if (viewport)
        GraphicSetPenStyle(graphic, ViewportGetCID(viewport));
    Vertex* v = VertexNewEx(x, y, 0);
    for (int i = 0; v && i < vertices; ++i)
        GraphicVertexAdd(graphic, v);
    VertexDispose(&v);
    return graphic;
}

// Takes a snapshot of the selection. The callers select, add and insert graphics while they work,
// and a live walk over the list could meet the new copies, which are selected too.
std::vector<Graphic*> SelectedTopLevel(Graphic* list) {
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED); g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    return selected;
}

} // namespace

CSelectTool::CSelectTool() {
    RegisterEditToolStrings();
    commandId_ = kSelectCommand;
}

// Leaves no graphic selected in the drawing, then frees the previews and the vertices and matrix
// the tool owns.
CSelectTool::~CSelectTool() {
    if (drawing_)
        ClearDrawingSelection(drawing_);
    DisposePreviews(false);
    GraphicDispose(&savedFrame_);
    VertexDispose(&pivot_);
    VertexDispose(&current_);
    MatrixDispose(&resume_);
}

void CSelectTool::ClearDrawingSelection(Drawing* drawing) {
    Graphic* list = drawing ? DrawingGetGraphic(drawing) : nullptr;
    if (!list)
        return;
    Viewport* viewport = DrawingViewportFirst(drawing, nullptr);
    for (Graphic* g : SelectedTopLevel(list)) {
        GraphicSetSelected(g, 0);
        Draw(g, viewport, 0);
    }
}

// Keeps a copy of its own, made by multiplying with nothing, and drops an earlier one. The next
// Start uses it up: it then carries the existing frame along instead of building a new one.
void CSelectTool::SetResumeMatrix(const Matrix* matrix) {
    MatrixDispose(&resume_);
    if (matrix)
        resume_ = MatrixMatrixMultiply(matrix, nullptr);
}

// The frame has five vertices, the last repeating the first. The pointer belongs to frame_, and
// RestoreFrame replaces that graphic, so it must be fetched again afterwards.
Vertex* CSelectTool::V(int index) const {
    return frame_ ? GraphicVertexAt(frame_, index) : nullptr;
}

void CSelectTool::DisposePreviews(bool keepFrame) {
    GraphicDispose(&rubber_);
    if (!keepFrame) {
        GraphicDispose(&frame_);
        GraphicDispose(&refLine_);
    }
}

// Between drags the pivot is the reference point, that is, the first vertex of the reference line.
// PressAtRest sets it elsewhere for the length of a drag.
void CSelectTool::ResetPivot() {
    VertexDispose(&pivot_);
    if (refLine_)
        pivot_ = VertexNewFromEx(GraphicVertexAt(refLine_, 0));
}

// The order of adding fixes the indices that PlaceHandles, HitTestHandles and the literals 8 and 9
// rely on.
void CSelectTool::BuildHandles() {
    handles_.Clear();
    handles_.SetViewport(GetViewport());
    for (const HandleSpec& spec : kHandles)
        handles_.Add(new CHandleMarker(spec.kind, spec.color, 0, spec.tag));
    handles_.SetReferenceHandles(8, 9);
    handles_.SetDragGraphic(frame_);
    PlaceHandles();
}

void CSelectTool::PlaceHandles() {
    if (handles_.Count() < 10 || !frame_ || !refLine_)
        return;
    handles_.SetDragGraphic(frame_);
    // Even indices are corners, odd ones the middles between two corners. Index 2 (tag 5) sits on
    // V(1); index 7 (tag 10) takes V(3) and, through the modulo, V(0).
    for (int i = 0; i < 8; ++i) {
        const Vertex* a = V(i / 2);
        if (i % 2 == 0) {
            handles_.At(i)->SetPosition(a->x, a->y);
        } else {
            const Vertex* b = V((i / 2 + 1) % 4);
            handles_.At(i)->SetPosition((a->x + b->x) / 2, (a->y + b->y) / 2);
        }
    }
    const Vertex* r = GraphicVertexAt(refLine_, 0);
    const Vertex* e = GraphicVertexAt(refLine_, 1);
    handles_.At(8)->SetPosition(r->x, r->y);
    handles_.At(9)->SetPosition(e->x, e->y);
}

void CSelectTool::TransformFrame(const Matrix* matrix) {
    if (frame_ && !IsSuspended())
        GraphicTransform(frame_, matrix, 0, 0);
}

// Carries both ends of the reference line along with the selection. A rotation drag has already
// moved the far end to the pointer; reset first puts it back to where handle 9 still stands, as
// the turn would otherwise be applied to it twice. This works only while PlaceHandles has not yet
// run for the new state.
void CSelectTool::TransformReferenceAndArm(const Matrix* matrix, bool reset) {
    if (IsSuspended() || !refLine_)
        return;
    Vertex* r = GraphicVertexAt(refLine_, 0);
    Vertex* e = GraphicVertexAt(refLine_, 1);
    if (!r || !e)
        return;
    VertexTransform(r, matrix);
    if (reset && handles_.Count() >= 10)
        handles_.At(9)->CopyPosition(e);
    VertexTransform(e, matrix);
}

// Puts back the frame as it was when the drag began. It works on a copy, so savedFrame_ can serve
// again on the next move. The handles stay put during a drag, which lets handles 8 and 9 give the
// old ends of the reference line. If the copy fails, the current frame is kept.
void CSelectTool::RestoreFrame() {
    if (!savedFrame_ || !frame_)
        return;
    Graphic* copy = GraphicCopyEx(savedFrame_, nullptr, 0, 5);
    if (!copy)
        return;
    GraphicAttach(copy, drawing_);
    GraphicDispose(&frame_);
    frame_ = copy;
    handles_.SetDragGraphic(frame_);
    if (handles_.Count() >= 10 && refLine_) {
        handles_.At(8)->CopyPosition(GraphicVertexAt(refLine_, 0));
        handles_.At(9)->CopyPosition(GraphicVertexAt(refLine_, 1));
    }
}

void CSelectTool::TakeOrientation() {
    if (!frame_)
        return;
    const double d2x = V(1)->x - V(0)->x, d2y = V(1)->y - V(0)->y;
    const double d4x = V(3)->x - V(0)->x, d4y = V(3)->y - V(0)->y;
    // The sign of the cross product of the sides from V(0) to V(1) and to V(3). A plain frame 4
    // wide and 2 high gives 2 * 4 - 0 * 0 = 8, so 1; mirrored in x it gives -8, so 0.
    orientation_ = d4y * d2x - d2y * d4x >= 0 ? 1 : 0;
}

// Sets the flags alone; a ShowPreview has to follow to bring the parts to the screen.
void CSelectTool::SetAllShown() {
    handlesShown_ = frameShown_ = lineShown_ = true;
}

// Mode 4 works as a toggle here: one call shows the frame and the next removes it. The frame must
// therefore not change between the two calls, and each change is put between a pair of them.
void CSelectTool::DrawFrame() {
    Draw(frame_, GetViewport(), 4);
}

void CSelectTool::DrawReferenceLine() {
    Draw(refLine_, GetViewport(), 4);
}

void CSelectTool::ShowHandles() {
    handles_.SetViewport(GetViewport());
    handles_.ShowHandles();
}

void CSelectTool::EraseHandles() {
    // The flag keeps a second call from erasing handles that are no longer shown.
    if (handlesShown_) {
        handlesShown_ = false;
        handles_.EraseHandles();
    }
}

// Draws the parts whose flags are set and leaves the flags as they are. Calling it twice with
// nothing hidden in between would toggle the frame and the line off again.
void CSelectTool::ShowPreview() {
    if (frame_ && frameShown_) {
        Vertex* v[5] = {V(0), V(1), V(2), V(3), V(4)};
        const bool e12 = VertexEqual(v[0], v[1]) != 0;
        const bool e23 = VertexEqual(v[1], v[2]) != 0;
        auto pen = [](Vertex* x, bool down) {
            x->flags = static_cast<uint16_t>(down ? (x->flags | VF_PEN_DOWN) : (x->flags & ~VF_PEN_DOWN));
        };
        // A frame without width or height is a single line. Drawn with its four sides, the way
        // back would toggle off the way out, so just one side gets the pen down: with V(0) equal
        // to V(1), that is the one from V(1) to V(2).
        pen(v[1], !e12);
        pen(v[2], !e23);
        pen(v[3], !e12 && !e23);
        pen(v[4], !e12 && !e23);
        DrawFrame();
    }
    if (refLine_ && lineShown_)
        DrawReferenceLine();
    if (handlesShown_)
        ShowHandles();
    if (rubber_)
        Draw(rubber_, GetViewport(), 4);
}

// Takes the visible parts off and clears their flags, so a repeated call does no harm to the frame
// or the line. The window preview has no flag; it is drawn once more and must then be disposed by
// the caller.
void CSelectTool::HidePreview() {
    EraseHandles();
    if (rubber_)
        Draw(rubber_, GetViewport(), 4);
    if (frame_ && frameShown_) {
        DrawFrame();
        frameShown_ = false;
    }
    if (refLine_ && lineShown_) {
        DrawReferenceLine();
        lineShown_ = false;
    }
}

void CSelectTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

int CSelectTool::Start(Drawing* drawing) {
    // The matrix is taken out of the member first, so it serves for one start whichever way the
    // function returns.
    Matrix* resume = resume_;
    resume_ = nullptr;
    rotationBase_ = false;
    if (dragItem_) {
        MatrixDispose(&resume);
        return CTool::Start(drawing) | kResultCursor;
    }
    // A fresh start resets the typed values. The old drawing's selection is cleared before
    // CTool::Start runs, while drawing_ still names the drawing being left.
    if (!resume) {
        if (drawing && drawing_ && drawing != drawing_)
            ClearDrawingSelection(drawing_);
        for (int i = 0; i < 3; ++i) {
            locked_[i] = 0;
            changed_[i] = 1;
        }
        xScale_ = yScale_ = 1.0;
        rotation_ = baseAngle_ = 0;
    }
    int result = CTool::Start(drawing);
    if (!resume)
        DisposePreviews(false);
    windowDragged_ = false;
    hoveredTag_ = 0;
    grabbed_ = -1;
    grabbedTag_ = 0;
    // Resuming keeps the frame, the selection and the typed values, and moves the frame and
    // reference line by the matrix. The handles are placed after that, since they take their
    // positions from both.
    if (resume) {
        if (frame_) {
            TransformFrame(resume);
            TransformReferenceAndArm(resume, false);
            PlaceHandles();
            ResetPivot();
            SetAllShown();
            ShowPreview();
        }
        MatrixDispose(&resume);
        return 0x0026;
    }
    if (!drawing)
        return 0x0026;
    result |= kResultLocalMenu;
    Graphic* list = DrawingGetGraphic(drawing);
    Extents* box = ExtentsNewEx();
    if (list && box)
        ExtentsRegenSelector(box, list, GetGeometricExtents() ? 0 : 1);
    // With nothing selected the box is not valid, and the tool rests without a frame or handles.
    if (list && box && ExtentsValid(box)) {
        double x1 = ExtentsGetX1(box), y1 = ExtentsGetY1(box);
        double x2 = ExtentsGetX2(box), y2 = ExtentsGetY2(box);
        if (x2 == x1 || y2 == y1) {
            // A degenerate box takes the exact coordinate from the nearest point of a selected graphic.
            Vertex* corner = VertexNewEx(x1, y1, 0);
            Vertex* nearest = VertexNewEx(x1, y1, 0);
            Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
            for (Graphic* g : SelectedTopLevel(list)) {
                Graphic* hit = nullptr;
                if (corner && nearest && scratch &&
                    GraphicGetDistanceEx2(g, corner, nullptr, nearest, scratch, &hit, 1e38, 0x11F, 0, 1) >= 0) {
                    if (x2 == x1)
                        x1 = x2 = nearest->x;
                    if (y2 == y1)
                        y1 = y2 = nearest->y;
                    break;
                }
            }
            GraphicDispose(&scratch);
            VertexDispose(&corner);
            VertexDispose(&nearest);
        }
        frame_ = NewPreview(drawing, GetViewport(), 0, 0, 0, false);
        // The corners run round from (x1, y1), with the first one repeated at the end.
        // PlaceHandles, DragTo and the tags all count on this order.
        const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        for (const auto& c : corners) {
            Vertex* v = VertexNewEx(c[0], c[1], 0);
            if (frame_ && v)
                GraphicVertexAdd(frame_, v);
            VertexDispose(&v);
        }
        if (frame_)
            GraphicGetFields(frame_)->closed = 1;
        // A length of 20 in window units is turned into drawing units, so the arm keeps its length
        // on the screen at any zoom. If that comes to 2 and the box runs from 0 to 10 in x, the
        // reference point lies at x 5 and the rotation handle at x 12.
        const double d = GetViewport() ? ViewportDistanceWtoE(GetViewport(), 20, 'X') : 20;
        refLine_ = NewPreview(drawing, GetViewport(), 0, 0, 0, false);
        Vertex* r = VertexNewEx((x1 + x2) / 2, (y1 + y2) / 2, 0);
        Vertex* e = VertexNewEx(x2 + d, (y1 + y2) / 2, 0);
        if (refLine_ && r && e) {
            GraphicVertexAdd(refLine_, r);
            GraphicVertexAdd(refLine_, e);
        }
        VertexDispose(&r);
        VertexDispose(&e);
        // The rest of the tool reads these vertices without testing them, so a preview that is
        // short of one is dropped as a whole.
        if (frame_ && refLine_ && GraphicVertexCount(frame_, 0, 0xFFFF) == 5 &&
            GraphicVertexCount(refLine_, 0, 0xFFFF) == 2) {
            TakeOrientation();
            BuildHandles();
            VertexDispose(&current_);
            current_ = VertexNewFromEx(GraphicVertexAt(refLine_, 0));
            ResetPivot();
            SetAllShown();
            ShowPreview();
            result |= kResultPointCommitted | kResultFields;
        } else {
            DisposePreviews(false);
        }
    }
    ExtentsDispose(&box);
    return result | 0x0022;
}

// Rebuilds the frame and handles from the present selection; called after commands that changed
// it.
int CSelectTool::Restart() {
    return Start(drawing_);
}

// Converts a drawing point to whole device units. The range is tested on the doubles before
// rounding, because a far point at high zoom would not fit an int; then the answer is false and px
// and py are left alone.
bool CSelectTool::DeviceOf(double x, double y, int* px, int* py) const {
    Viewport* viewport = viewport_;
    if (!viewport)
        return false;
    Vertex* v = VertexNewEx(x, y, 0);
    if (!v)
        return false;
    ViewportEVtoWV(viewport, v, v);
    const bool fits = std::fabs(v->x) < 2147483647.0 && std::fabs(v->y) < 2147483647.0;
    if (fits) {
        *px = static_cast<int>(std::lround(v->x));
        *py = static_cast<int>(std::lround(v->y));
    }
    VertexDispose(&v);
    return fits;
}

int CSelectTool::HitTestHandles(int x, int y) const {
    if (!handlesShown_ || handles_.Count() < 10)
        return -1;
    // Goes from the last handle to the first, so the rotation and reference handles win over frame
    // handles at the same place. In a frame without width and height the nine others coincide, and
    // the press then takes the reference handle and can still move the selection.
    for (int i = 9; i >= 0; --i) {
        if (handles_.At(i)->HitTest(x, y))
            return i;
    }
    return -1;
}

// Presses a handle without the pointer: its own position goes through OnPoint, so the state
// changes just as for a real press there.
int CSelectTool::PressHandle(int index) {
    if (index < 0 || index > 9 || handles_.Count() < 10)
        return kResultHandled;
    Vertex* at = VertexNewEx(0, 0, 0);
    if (!at)
        return kResultOutOfMemory;
    handles_.At(index)->CopyPosition(at);
    const double x = at->x, y = at->y;
    VertexDispose(&at);
    return OnPoint(x, y, 1);
}

int CSelectTool::GetReferencePoint(Vertex* vertex) const {
    return handles_.GetReferencePoint(vertex);
}

int CSelectTool::GetSecondReferencePoint(Vertex* vertex) const {
    return handles_.GetSecondReferencePoint(vertex);
}

// Answers the pivot while a handle is held. The vertex stays the tool's own and is replaced when
// the pivot changes.
Vertex* CSelectTool::GetCurrentPoint() {
    return grabbed_ >= 0 ? pivot_ : nullptr;
}

int CSelectTool::WantsSnap() {
    switch (step_) {
    case kStepRest:
    case kStepWindow:
    case kStepPressInside:
    case kStepStamp:
        return 0;
    case kStepDrag:
        // A drag begun inside the frame holds no handle and so has no exact point of its own to
        // snap.
        return grabbed_ >= 0 ? 1 : 0;
    default:
        return 1;
    }
}

int CSelectTool::ShiftTogglesOrtho() {
    if (step_ != kStepDrag && step_ != kStepPressHandle && step_ != kStepStamp)
        return 0;
    // With a frame handle held, Shift means proportional scaling instead, so it must not switch
    // ortho as well.
    return grabbedTag_ == 0 || grabbedTag_ == kTagReference || grabbedTag_ == kTagRotation;
}

int CSelectTool::CanStepBack() {
    // At rest there is still a step to take back when handles are shown: the selection itself,
    // which StepBack clears.
    return step_ != kStepRest || handlesShown_;
}

bool CSelectTool::ReadOnlySelection() {
    Graphic* list = DrawingGetGraphic(drawing_);
    // A nonzero answer means that the selection may not be changed, so the callers give up before
    // they touch the drawing.
    return list && CheckSelectionChangeable(list, GF_NORMAL | GF_SELECTED) != 0;
}

// ---- pressing, windows and picks ----

int CSelectTool::OnPoint(double x, double y, unsigned keys) {
    // The same call serves for press and release: at rest it begins something, and in the other
    // steps it ends or continues what step_ says.
    switch (step_) {
    case kStepRest:
        return PressAtRest(x, y);
    case kStepWindow:
    case kStepPressInside:
        return ReleaseWindowOrPick(x, y);
    case kStepDrag:
    case kStepPressHandle:
        return EndDrag(x, y);
    // The second point after a Ctrl press on the reference or rotation handle. It moves that
    // handle and its end of the reference line and leaves the selection where it is; a moved
    // reference point also becomes the new pivot.
    case kStepRelocate: {
        if (grabbed_ >= 0)
            handles_.At(grabbed_)->SetPosition(x, y);
        Vertex* target = refLine_ ? GraphicVertexAt(refLine_, grabbedTag_ == kTagReference ? 0 : 1) : nullptr;
        if (target)
            VertexSet(target, x, y, target->z);
        if (grabbedTag_ == kTagReference)
            ResetPivot();
        lineShown_ = true;
        DrawReferenceLine();
        grabbed_ = -1;
        grabbedTag_ = 0;
        handlesShown_ = true;
        ShowHandles();
        step_ = kStepRest;
        if (refLine_) {
            VertexDispose(&current_);
            current_ = VertexNewFromEx(GraphicVertexAt(refLine_, 0));
        }
        return 0x1042;
    }
    // Each point places another set of copies and the step stays on, until StepBack or a double
    // click ends it.
    case kStepStamp:
        HidePreview();
        if (ReadOnlySelection())
            return Restart();
        CommitStamp(x, y);
        frameShown_ = true;
        ShowPreview();
        return kResultHandled;
    default:
        (void)keys;
        return kResultHandled;
    }
}

int CSelectTool::PressAtRest(double x, double y) {
    if (handles_.Count() >= 10) {
        int px = 0, py = 0;
        if (!DeviceOf(x, y, &px, &py))
            return kResultHandled;
        // The hit test works in device units, so the reach of a handle does not depend on the
        // zoom.
        grabbed_ = HitTestHandles(px, py);
        grabbedTag_ = grabbed_ >= 0 ? handles_.At(grabbed_)->GetTag() : 0;
    }
    if (grabbed_ >= 0) {
        CHandleMarker* handle = handles_.At(grabbed_);
        if (!current_)
            current_ = VertexNewEx(0, 0, 0);
        if (current_)
            handle->CopyPosition(current_);
        if (ctrl_) {
            // The tag under the pointer was noted by OnMove. With Ctrl just the reference and
            // rotation handles can be relocated; for the others the grab is given up below, so
            // that no handle counts as held.
            if (hoveredTag_ == kTagReference || hoveredTag_ == kTagRotation) {
                EraseHandles();
                if (lineShown_) {
                    DrawReferenceLine();
                    lineShown_ = false;
                }
                step_ = kStepRelocate;
                return 0x1002;
            }
            grabbed_ = -1;
            grabbedTag_ = 0;
            return kResultHandled;
        }
        EraseHandles();
        if (lineShown_) {
            DrawReferenceLine();
            lineShown_ = false;
        }
        step_ = kStepPressHandle;
        const double d2x = V(1)->x - V(0)->x, d2y = V(1)->y - V(0)->y;
        const double d4x = V(3)->x - V(0)->x, d4y = V(3)->y - V(0)->y;
        orientation_ = d4y * d2x - d2y * d4x >= 0 ? 1 : 0;
        // The frame's own x direction. Without width it is derived from the side to V(3), turned
        // back by a quarter: an upright side (0, 5) gives the angle of (5, 0), which is 0.
        if (d2x != 0 || d2y != 0)
            baseAngle_ = std::atan2(d2y, d2x);
        else
            baseAngle_ = Angle(d4y, -d4x);
        const Vertex* r = GraphicVertexAt(refLine_, 0);
        const Vertex* e = GraphicVertexAt(refLine_, 1);
        // lineAngle_ stays as it is during the drag, so that EndDrag can measure the whole turn;
        // lastRotation_ moves on with each step of the preview.
        lineAngle_ = Angle(e->x - r->x, e->y - r->y);
        lastRotation_ = lineAngle_;
        rotation_ = baseAngle_;
        // The size at the press. DragTo divides by these to get the factors, so they must not
        // follow the stretched frame.
        width_ = std::hypot(d2x, d2y);
        height_ = std::hypot(d4x, d4y);
        GraphicDispose(&savedFrame_);
        // The state that RestoreFrame goes back to for proportional scaling, typed values and
        // StepBack.
        savedFrame_ = GraphicCopyEx(frame_, nullptr, 0, 5);
        VertexDispose(&pivot_);
        switch (grabbedTag_) {
        case kTagReference:
            pivot_ = VertexNewFromEx(r);
            pointerX_ = r->x;
            pointerY_ = r->y;
            break;
        case kTagRotation:
            VertexDispose(&current_);
            current_ = VertexNewFromEx(r);
            // The line was taken off above and is shown again for a turn, since its far end
            // follows the pointer.
            DrawReferenceLine();
            lineShown_ = true;
            pivot_ = VertexNewFromEx(r);
            // Marks baseAngle_ as fixed, so an angle typed during the drag is counted from where
            // the drag began.
            if (!rotationBase_) {
                rotationBase_ = true;
                baseAngle_ = rotation_;
            }
            break;
        default: {
            // The opposite point of the grabbed frame handle.
            auto mid = [this](int a, int b) {
                return VertexNewEx((V(a)->x + V(b)->x) / 2, (V(a)->y + V(b)->y) / 2, 0);
            };
            // The fixed point of the scaling lies across from the handle: tag 3 on V(0) scales
            // about V(2), and tag 4 in the middle of V(0) and V(1) about the middle of V(2) and
            // V(3).
            switch (grabbedTag_) {
            case 3: pivot_ = VertexNewFromEx(V(2)); break;
            case 4: pivot_ = mid(2, 3); break;
            case 5: pivot_ = VertexNewFromEx(V(3)); break;
            case 6: pivot_ = mid(0, 3); break;
            case 7: pivot_ = VertexNewFromEx(V(0)); break;
            case 8: pivot_ = mid(1, 0); break;
            case 9: pivot_ = VertexNewFromEx(V(1)); break;
            default: pivot_ = mid(2, 1); break;
            }
            break;
        }
        }
        pointerX_ = x;
        pointerY_ = y;
        // A move by the reference handle counts from the exact reference point, not from where the
        // handle was hit. Pressed at x 5.1 with the point at 5, a drag to 8 moves by 3 and brings
        // the reference point onto the target.
        if (grabbedTag_ == kTagReference) {
            pointerX_ = pivot_->x;
            pointerY_ = pivot_->y;
        }
        return kResultPointCommitted;
    }
    Vertex* p = VertexNewEx(x, y, 0);
    // A press inside the frame may become a drag or remain a pick; OnMove or the release decides.
    // With Shift held it starts a window instead, even inside the frame.
    const bool inside = frame_ && p && !shift_ && VertexInPolyline(p, frame_);
    VertexDispose(&p);
    if (inside) {
        step_ = kStepPressInside;
        pointerX_ = x;
        pointerY_ = y;
        GraphicDispose(&savedFrame_);
        savedFrame_ = GraphicCopyEx(frame_, nullptr, 0, 5);
        VertexDispose(&pivot_);
        pivot_ = VertexNewEx(x, y, 0);
        return kResultHandled;
    }
    // The five vertices start at the pressed point; OnMove spreads them into a rectangle.
    rubber_ = NewPreview(drawing_, GetViewport(), 5, x, y, true);
    if (!rubber_)
        return kResultFinished;
    GraphicGetFields(rubber_)->closed = 1;
    step_ = kStepWindow;
    return kResultHandled;
}

int CSelectTool::ReleaseWindowOrPick(double x, double y) {
    Graphic* list = DrawingGetGraphic(drawing_);
    Viewport* viewport = GetViewport();
    // There is one way out of this function, so the wait cursor is ended on both the window and
    // the pick path.
    platform::Host().BeginWaitCursor();
    bool restart = true;
    if (windowDragged_ && rubber_ && list) {
        HidePreview();
        const int whole = DrawingGetOpenWindow(drawing_) ? 0 : 1;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL); g; g = GraphicNext(list, &cursor, 0, GF_NORMAL)) {
            if (!GraphicIsSelectable(g))
                continue;
            const bool selected = (prGraphicGetFlags(g) & GF_SELECTED) != 0;
            // Without Shift the window replaces the selection: graphics inside are selected and
            // those outside lose it. With Shift the ones inside are toggled and the ones outside
            // are left alone.
            if (GraphicInPolyline(g, rubber_, whole)) {
                GraphicSetSelected(g, shift_ ? !selected : 1);
                Draw(g, viewport, 0);
            } else if (selected && !shift_) {
                GraphicSetSelected(g, 0);
                Draw(g, viewport, 0);
            }
        }
    } else if (list) {
        Vertex* point = VertexNewEx(x, y, 0);
        Vertex* nearest = VertexNewEx(x, y, 0);
        Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
        Graphic* hit = nullptr;
        const double aperture = GetApertureWorld(drawing_);
        const double d = point && nearest && scratch
                             ? GraphicGetDistanceEx2(list, point, nullptr, nearest, scratch, &hit, aperture, 0x11F, 0, 1)
                             : -1.0;
        // A negative distance means nothing lies within the aperture. Unlimited graphics are not
        // taken by a pick either.
        if (d < 0 || !hit || (prGraphicGetFlags(hit) & GF_UNLIMITED))
            hit = nullptr;
        const bool insideFrame = frame_ && point && VertexInPolyline(point, frame_);
        // A click on an empty place inside the frame keeps the selection, the frame and the
        // handles; no restart is needed then.
        if (!hit && insideFrame) {
            restart = false;
        } else {
            HidePreview();
            if (!shift_) {
                for (Graphic* g : SelectedTopLevel(list)) {
                    if (g == hit)
                        continue;
                    GraphicSetSelected(g, 0);
                    Draw(g, viewport, 3);
                }
            }
            if (hit) {
                const bool was = (prGraphicGetFlags(hit) & GF_SELECTED) != 0;
                GraphicSetSelected(hit, shift_ ? !was : 1);
                const bool now = (prGraphicGetFlags(hit) & GF_SELECTED) != 0;
                Graphic* subject = nullptr;
                if (prGraphicGetFlags(hit) & GF_LINK_ASSOCIATE) {
                    uint32_t iterator = 0;
                    // When the picked graphic depends on others by links, looks for a subject
                    // whose nearest point to the click is the same as that of the hit. Both then
                    // lie under the pointer, and the plain pick goes to the subject instead of the
                    // dependent graphic.
                    for (uint16_t link = LinkGetFirst(drawing_, &iterator, nullptr, hit); link && !subject;
                         link = LinkGetNext(drawing_, &iterator, nullptr, hit)) {
                        Graphic* s = DrawingGetGraphicFromID(drawing_, LinkGetSubjectID(drawing_, link));
                        Vertex* at = VertexNewEx(x, y, 0);
                        Graphic* other = GraphicNewEx(GK_GROUP, nullptr, 0);
                        Graphic* found = nullptr;
                        if (s && at && other &&
                            GraphicGetDistanceEx2(s, point, nullptr, at, other, &found, aperture, 0x11F, 0, 1) >= 0 &&
                            VertexEqual(at, nearest))
                            subject = s;
                        GraphicDispose(&other);
                        VertexDispose(&at);
                    }
                }
                if (subject) {
                    if (!shift_ || now) {
                        GraphicSetSelected(hit, 0);
                        GraphicSetSelected(subject, 1);
                    } else {
                        GraphicSetSelected(subject, 0);
                        GraphicSetSelected(hit, 1);
                    }
                    Draw(subject, viewport, 0);
                }
                Draw(hit, viewport, 0);
            } else {
                // Nothing was hit outside the frame. Without Shift the selection has been cleared
                // by now.
                Beep();
            }
        }
        GraphicDispose(&scratch);
        VertexDispose(&point);
        VertexDispose(&nearest);
    }
    // Freed before Restart, which would otherwise be the one to dispose it.
    GraphicDispose(&rubber_);
    int result = kResultHandled;
    if (restart)
        result = Restart() | 0x1025;
    step_ = kStepRest;
    windowDragged_ = false;
    platform::Host().EndWaitCursor();
    return result;
}

// ---- moving ----

int CSelectTool::OnMove(double x, double y, unsigned keys) {
    int result = kResultHandled;
    // At rest this follows the handle under the pointer and reports a change only when the tag
    // differs, so the cursor is not set again for each move. In the other steps it updates the
    // preview.
    switch (step_) {
    case kStepRest:
        if (handles_.Count() >= 10) {
            int px = 0, py = 0;
            if (!DeviceOf(x, y, &px, &py))
                return kResultFinished;
            const int index = HitTestHandles(px, py);
            const int tag = index >= 0 ? handles_.At(index)->GetTag() : 0;
            if (tag != hoveredTag_) {
                hoveredTag_ = tag;
                result = 0x0003;
            }
        }
        return result;
    case kStepWindow: {
        if (!rubber_)
            return result;
        // Vertices 0 and 4 stay at the pressed corner. From (0, 0) with the pointer at (4, 3) the
        // others become (4, 0), (4, 3) and (0, 3).
        Draw(rubber_, GetViewport(), 4);
        Vertex* c = GraphicVertexAt(rubber_, 0);
        VertexSet(GraphicVertexAt(rubber_, 1), x, c->y, 0);
        VertexSet(GraphicVertexAt(rubber_, 2), x, y, 0);
        VertexSet(GraphicVertexAt(rubber_, 3), c->x, y, 0);
        Draw(rubber_, GetViewport(), 4);
        // Without such a move the release counts as a pick, not as a window.
        if (keys & 0x0001)
            windowDragged_ = true;
        return result;
    }
    case kStepPressInside:
        // The first move with the button bit turns the press into a drag. The old frame is toggled
        // off before DragTo moves it and on again after that; pointerX_ and pointerY_ still hold
        // the pressed point, so no part of the way is lost.
        if (keys & 0x0001) {
            EraseHandles();
            if (frameShown_)
                DrawFrame();
            if (lineShown_)
                DrawReferenceLine();
            frameShown_ = true;
            lineShown_ = false;
            step_ = kStepDrag;
            result = DragTo(x, y) | kResultCursor;
            DrawFrame();
        }
        pointerX_ = x;
        pointerY_ = y;
        return result;
    case kStepPressHandle:
        // A move without the bit means that the handle was clicked and let go, and the drag goes
        // on until the next point.
        if (!(keys & 0x0001))
            step_ = kStepDrag;
        [[fallthrough]];
    case kStepDrag:
    case kStepStamp:
        copyKey_ = (keys & 0x0008) != 0;
        // Moving the reference handle with the button held hands the selection over to a drag out
        // of the view, so the tool lets go of the handle here.
        if (grabbedTag_ == kTagReference && (keys & 0x0001) && step_ == kStepPressHandle) {
            grabbed_ = -1;
            grabbedTag_ = 0;
            return kResultDragOut;
        }
        // DragTo also moves the far end of the reference line, so the line needs the same pair of
        // draws as the frame.
        if (grabbedTag_ == kTagRotation && lineShown_)
            DrawReferenceLine();
        DrawFrame();
        result = DragTo(x, y);
        DrawFrame();
        if (grabbedTag_ == kTagRotation && lineShown_)
            DrawReferenceLine();
        // Set after DragTo, which measures a move from the pointer's last position.
        pointerX_ = x;
        pointerY_ = y;
        return result;
    default:
        return result;
    }
}

// Changes the preview frame and the typed values for the pointer position; the drawing is not
// touched. The caller toggles the frame off before and on after the call.
int CSelectTool::DragTo(double x, double y) {
    if (!frame_)
        return kResultHandled;
    const double b = baseAngle_;
    // The unit vectors along the frame's own sides. Working in these lets a turned frame stretch
    // along its sides instead of along the drawing's axes.
    const double ux = std::cos(b), uy = std::sin(b);
    const double wx = -std::sin(b), wy = std::cos(b);
    if (grabbedTag_ == 0 || grabbedTag_ == kTagReference) {
        Vertex* offset = VertexNewEx(x - pointerX_, y - pointerY_, 0);
        Matrix* m = MatrixOffset(nullptr, offset);
        TransformFrame(m);
        MatrixDispose(&m);
        VertexDispose(&offset);
        return kResultHandled;
    }
    if (grabbedTag_ == kTagRotation) {
        const double a = Angle(x - pivot_->x, y - pivot_->y);
        // Turns by the difference since the last move, as the frame already carries the earlier
        // part.
        Matrix* m = MatrixRotateZ(nullptr, a - lastRotation_, pivot_);
        TransformFrame(m);
        MatrixDispose(&m);
        lastRotation_ = a;
        double r = Angle(V(1)->x - V(0)->x, V(1)->y - V(0)->y);
        if (V(1)->x == V(0)->x && V(1)->y == V(0)->y)
            r = Angle(V(3)->y - V(0)->y, -(V(3)->x - V(0)->x));
        // Brings the angle into the range from 0 up to a full turn for the field: a quarter turn
        // back shows as three quarters.
        while (r < 0)
            r += kTwoPi;
        rotation_ = r;
        if (refLine_)
            VertexSet(GraphicVertexAt(refLine_, 1), x, y, 0);
        changed_[2] = 1;
        return kResultFields;
    }
    const int tag = grabbedTag_;
    if (!shift_) {
        Vertex* v1 = V(0);
        Vertex* v2 = V(1);
        Vertex* v3 = V(2);
        Vertex* v4 = V(3);
        Vertex* v5 = V(4);
        const Vertex* a = (tag == 3 || tag == 9 || tag == 10) ? v1 : v2;
        const Vertex* bb = (tag == 3 || tag == 4 || tag == 5) ? v1 : v3;
        // How far the held side moves along each of the frame's directions, measured from a corner
        // on that side. Edge handles have one of the two at 0. Both are worked out before the
        // switch, since it moves the corners they are measured from.
        const double s = (tag == 4 || tag == 8) ? 0 : (x - a->x) * ux + (y - a->y) * uy;
        const double t = (tag == 6 || tag == 10) ? 0 : (x - bb->x) * wx + (y - bb->y) * wy;
        auto add = [](Vertex* v, double k, double dx, double dy) { VertexSet(v, v->x + k * dx, v->y + k * dy, v->z); };
        auto set = [](Vertex* v, const Vertex* from) { VertexSet(v, from->x, from->y, from->z); };
        // The held corner goes to the pointer and its neighbours take the part they share, so the
        // frame stays a rectangle. Take a frame from (0, 0) to (4, 2) with tag 5 dragged from (4,
        // 0) to (6, -1): s is 2 and t is -1, V(0) becomes (0, -1), V(2) becomes (6, 2) and V(3)
        // stays. V(4) must follow V(0) whenever that moves.
        switch (tag) {
        case 3: add(v2, t, wx, wy); VertexSet(v1, x, y, 0); set(v5, v1); add(v4, s, ux, uy); break;
        case 4: add(v1, t, wx, wy); add(v2, t, wx, wy); set(v5, v1); break;
        case 5: add(v1, t, wx, wy); set(v5, v1); VertexSet(v2, x, y, 0); add(v3, s, ux, uy); break;
        case 6: add(v2, s, ux, uy); add(v3, s, ux, uy); break;
        case 7: add(v2, s, ux, uy); VertexSet(v3, x, y, 0); add(v4, t, wx, wy); break;
        case 8: add(v3, t, wx, wy); add(v4, t, wx, wy); break;
        case 9: add(v3, t, wx, wy); VertexSet(v4, x, y, 0); add(v1, s, ux, uy); set(v5, v1); break;
        default: add(v4, s, ux, uy); add(v1, s, ux, uy); set(v5, v1); break;
        }
        // The vertices were set directly, so the extents kept in the graphic no longer hold.
        GraphicSetExtentsDirty(frame_, 1);
        // The new side along its direction over the size at the press. In the example above x
        // gives 6 / 4 and y gives 3 / 2, both 1.5. A frame without width or height keeps factor 1
        // there.
        xScale_ = width_ != 0 ? ((v2->x - v1->x) * ux + (v2->y - v1->y) * uy) / width_ : 1.0;
        yScale_ = height_ != 0 ? ((v4->x - v1->x) * wx + (v4->y - v1->y) * wy) / height_ : 1.0;
        if (orientation_ == 0) {
            xScale_ = -xScale_;
            yScale_ = -yScale_;
        }
        changed_[0] = changed_[1] = 1;
        return kResultFields;
    }
    // Proportional scaling.
    RestoreFrame();
    // Proportional scaling begins from the restored frame on each move, because its matrix holds
    // the whole change since the press.
    const double ratio = height_ != 0 ? width_ / height_ : 1.0;
    static const int kDir[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // The way from the pivot to the held handle at the press, in the frame's directions. If the
    // pointer is now on the other side of the pivot, the product with s or t is negative and the
    // factor changes its sign.
    const double dx = kDir[tag - 3][0] * width_, dy = kDir[tag - 3][1] * height_;
    double sx = 1;
    double sy = (orientation_ == 1 || tag == 6 || tag == 10) ? 1 : -1;
    const double s = dx != 0 ? (x - pivot_->x) * ux + (y - pivot_->y) * uy : 0;
    const double t = dy != 0 ? (x - pivot_->x) * wx + (y - pivot_->y) * wy : 0;
    if (dx * s < 0)
        sx = -1;
    if (dy * t < 0)
        sy = -sy;
    // The direction with the larger factor decides for both. With a frame 4 by 2 and the pointer
    // at s 8 and t 3, ratio is 2 and 8 exceeds 6, so both factors are 2. For an edge handle s or t
    // is 0 and the other decides.
    if (std::fabs(s) > std::fabs(t * ratio)) {
        xScale_ = width_ != 0 ? std::fabs(s) / width_ * sx : 0;
        yScale_ = std::fabs(xScale_) * sy;
    } else {
        yScale_ = height_ != 0 ? std::fabs(t) / height_ * sy : 0;
        xScale_ = std::fabs(yScale_) * sx;
    }
    Matrix* m = NewPendingMatrix(b);
    TransformFrame(m);
    MatrixDispose(&m);
    changed_[0] = changed_[1] = 1;
    return kResultFields;
}

// Turns the frame level, scales it and turns it to finalAngle, all about the pivot, so the factors
// act along the frame's sides. Passing baseAngle_ scales without turning, and passing rotation_
// adds the typed turn. The caller disposes the result.
Matrix* CSelectTool::NewPendingMatrix(double finalAngle) const {
    Vertex* factors = VertexNewEx(xScale_, yScale_, 1);
    Matrix* a = MatrixRotateZ(nullptr, -baseAngle_, pivot_);
    Matrix* b = MatrixScale(a, factors, pivot_);
    Matrix* c = MatrixRotateZ(b, finalAngle, pivot_);
    MatrixDispose(&a);
    MatrixDispose(&b);
    VertexDispose(&factors);
    return c;
}

int CSelectTool::EndDrag(double x, double y) {
    // Brings the preview to the final point before it is committed. As the keys are 0, a held
    // reference handle does not start a drag out here.
    OnMove(x, y, 0);
    HidePreview();
    step_ = kStepRest;
    const bool copying = makeCopy_ || copyKey_;
    // A selection that may not be changed can still be copied, so copy mode skips the test.
    if (!makeCopy_ && ReadOnlySelection())
        return Restart();
    if (grabbedTag_ == 0 || grabbedTag_ == kTagReference) {
        // The whole way from the pivot, unlike the preview's steps from move to move, because the
        // graphics in the drawing have not moved yet.
        Vertex* offset = VertexNewEx(x - pivot_->x, y - pivot_->y, 0);
        Matrix* m = MatrixOffset(nullptr, offset);
        Commit(m, copying ? 4392 : 4391, copying, false);
        MatrixDispose(&m);
        VertexDispose(&offset);
    } else if (grabbedTag_ == kTagRotation) {
        const Vertex* r = GraphicVertexAt(refLine_, 0);
        const double a = Angle(x - r->x, y - r->y);
        // The whole turn since the press, measured against the angle the reference line had then.
        Matrix* m = MatrixRotateZ(nullptr, a - lineAngle_, pivot_);
        Commit(m, copying ? 4392 : 4393, copying, true);
        MatrixDispose(&m);
    } else {
        Matrix* m = NewPendingMatrix(baseAngle_);
        Commit(m, copying ? 4392 : 4144, copying, true);
        MatrixDispose(&m);
    }
    rotationBase_ = false;
    xScale_ = yScale_ = 1.0;
    grabbed_ = -1;
    grabbedTag_ = 0;
    // These steps follow the commit: it still needs the drag's pivot in the matrix and the old
    // place of handle 9 for the reference line. The frame was carried along by the drag, so the
    // handles can now be placed on it.
    ResetPivot();
    TakeOrientation();
    GraphicDispose(&savedFrame_);
    PlaceHandles();
    SetAllShown();
    ShowPreview();
    if (refLine_) {
        VertexDispose(&current_);
        current_ = VertexNewFromEx(GraphicVertexAt(refLine_, 0));
    }
    return 0x1022;
}

// Applies the matrix to the selection, or to copies of it, as one undo record with the given
// caption, and then to the reference line. The frame is the caller's business: a drag has already
// moved it, while ApplyPendingTransform does so afterwards. With nothing selected there is no
// record.
void CSelectTool::Commit(const Matrix* matrix, unsigned caption, bool copy, bool resetArm) {
    Graphic* list = DrawingGetGraphic(drawing_);
    if (!list)
        return;
    const bool any = GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) > 0;
    if (any) {
        UndoEngineStartRecord(drawing_, EditString(caption, 0).c_str());
        ToolShell* shell = GetDrawingFunctionShell();
        Graphic* firstCopy = nullptr;
        if (!copy) {
            // Runs while the original graphics are still the selected ones; the next call replaces
            // them.
            if (shell)
                shell->TransformSelectionWithAssociates(drawing_, matrix, GetViewport(), 0);
            CopyOrMoveSelected(matrix, false, nullptr);
        } else {
            CopyOrMoveSelected(matrix, true, &firstCopy);
            // The sources stay selected while the associates are copied, then give way to the copies.
            if (shell)
                shell->TransformSelectionWithAssociates(drawing_, matrix, GetViewport(), 1);
            Graphic* cursor = nullptr;
            std::vector<Graphic*> sources;
            // Copies are added behind the existing graphics, so what comes before the first copy
            // is the old content. The loop stops with the cursor on that copy.
            for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL); g && g != firstCopy;
                 g = GraphicNext(list, &cursor, 0, GF_NORMAL))
                sources.push_back(g);
            for (Graphic* g : sources) {
                if (prGraphicGetFlags(g) & GF_SELECTED) {
                    GraphicSetSelected(g, 0);
                    Draw(g, GetViewport(), 1);
                }
            }
            // Goes on with the same cursor, so this walk covers the copies and not the sources.
            for (Graphic* g = firstCopy; g; g = GraphicNext(list, &cursor, 0, GF_NORMAL)) {
                if (prGraphicGetFlags(g) & GF_LINK_ASSOCIATE)
                    LinkCollectAllSubjects(drawing_, g);
            }
        }
        if (DrawingFields* fields = DrawingGetFields(drawing_))
            fields->modified = 1;
        UndoEngineEndRecord(drawing_);
    }
    TransformReferenceAndArm(matrix, resetArm);
}

// Copies stay in the list next to their sources and are selected too. A move also works through a
// copy: the transformed one is inserted at the original's place and the original is taken out of
// the normal state, with both in the undo record, so undo has the old graphic to go back to.
void CSelectTool::CopyOrMoveSelected(const Matrix* matrix, bool copy, Graphic** firstCopy) {
    Graphic* list = DrawingGetGraphic(drawing_);
    Viewport* viewport = GetViewport();
    for (Graphic* g : SelectedTopLevel(list)) {
        // If no copy can be made the loop ends, and the graphics done so far stay changed within
        // the open undo record.
        Graphic* c = GraphicCopyEx(g, matrix, 0, static_cast<uint16_t>(copy ? 5 : 7));
        if (!c)
            break;
        const bool associate = (prGraphicGetFlags(g) & GF_LINK_ASSOCIATE) != 0;
        if (copy) {
            if (!GraphicAdd(list, c)) {
                GraphicDispose(&c);
                continue;
            }
            GraphicSetTreeIDs(c, drawing_);
            // Commit needs the first copy to tell sources and copies apart.
            if (firstCopy && !*firstCopy)
                *firstCopy = c;
            UndoEngineAddGraphic(drawing_, c);
            GraphicSetSelected(c, 1);
            if (associate)
                prGraphicSetFlags(c, prGraphicGetFlags(c) | GF_LINK_ASSOCIATE);
            Draw(c, viewport, 2);
        } else {
            GraphicAttach(c, drawing_);
            GraphicAttach(c, nullptr);
            if (!GraphicInsert(list, g, c)) {
                GraphicDispose(&c);
                continue;
            }
            Draw(g, viewport, 3);
            // A dependent graphic that is moved without the GF_LINK_SELECTED flag gives up its
            // links.
            if (associate && !(prGraphicGetFlags(g) & GF_LINK_SELECTED))
                DeleteGraphicLinks(g, drawing_, nullptr);
            GraphicSetNormal(g, 0);
            UndoEngineAddGraphic(drawing_, g);
            UndoEngineAddGraphic(drawing_, c);
            if (prGraphicGetFlags(c) & GF_LINK_ASSOCIATE)
                LinkCollectAllSubjects(drawing_, c);
            GraphicSetSelected(c, 1);
            Draw(c, viewport, 2);
        }
    }
}

// Places unselected copies at the offset from the pivot to the point. The sources keep their
// selection and their place, and the pivot stays too, so the next stamp starts from the same
// state.
void CSelectTool::CommitStamp(double x, double y) {
    Graphic* list = DrawingGetGraphic(drawing_);
    if (!list || !pivot_)
        return;
    Vertex* offset = VertexNewEx(x - pivot_->x, y - pivot_->y, 0);
    Matrix* m = MatrixOffset(nullptr, offset);
    UndoEngineStartRecord(drawing_, EditString(4392, 0).c_str());
    Graphic* firstCopy = nullptr;
    for (Graphic* g : SelectedTopLevel(list)) {
        Graphic* c = GraphicCopyEx(g, m, 0, 5);
        if (!c || !GraphicAdd(list, c)) {
            GraphicDispose(&c);
            break;
        }
        GraphicSetTreeIDs(c, drawing_);
        if (!firstCopy)
            firstCopy = c;
        if (prGraphicGetFlags(g) & GF_LINK_ASSOCIATE)
            prGraphicSetFlags(c, prGraphicGetFlags(c) | GF_LINK_ASSOCIATE);
        GraphicSetSelected(c, 0);
        UndoEngineAddGraphic(drawing_, c);
        Draw(c, GetViewport(), 1);
    }
    if (ToolShell* shell = GetDrawingFunctionShell())
        shell->TransformSelectionWithAssociates(drawing_, m, GetViewport(), 1);
    Graphic* cursor = nullptr;
    bool after = false;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL); g; g = GraphicNext(list, &cursor, 0, GF_NORMAL)) {
        // Becomes true at the first copy and stays so, which limits the work to the new graphics.
        // If no copy was made, it stays false.
        after = after || g == firstCopy;
        if (after && (prGraphicGetFlags(g) & GF_LINK_ASSOCIATE))
            LinkCollectAllSubjects(drawing_, g);
    }
    if (DrawingFields* fields = DrawingGetFields(drawing_))
        fields->modified = 1;
    UndoEngineEndRecord(drawing_);
    MatrixDispose(&m);
    VertexDispose(&offset);
}

// ---- typed values ----

bool CSelectTool::IsPendingTransformValid() {
    // Tries the typed values on the frame corners and both ends of the reference line without
    // changing them. A factor of 1e18 on a corner 100 away from the pivot gives 1e20, which is
    // over the limit. A result that is not a number fails the comparison as well.
    if (!frame_ || !refLine_)
        return false;
    Vertex* fallback = nullptr;
    // Lends the reference point as pivot for the test and takes it away again at the end, so the
    // member is null afterwards as before.
    if (!pivot_)
        pivot_ = fallback = VertexNewFromEx(GraphicVertexAt(refLine_, 0));
    Matrix* m = NewPendingMatrix(rotation_);
    bool ok = m != nullptr;
    std::vector<const Vertex*> points = {V(0), V(1), V(2), V(3), GraphicVertexAt(refLine_, 0),
                                         GraphicVertexAt(refLine_, 1)};
    for (const Vertex* p : points) {
        Vertex* moved = ok ? VertexCopy(p, m) : nullptr;
        ok = ok && moved && std::fabs(moved->x) <= kTransformLimit && std::fabs(moved->y) <= kTransformLimit;
        VertexDispose(&moved);
    }
    MatrixDispose(&m);
    if (fallback)
        VertexDispose(&pivot_);
    return ok;
}

int CSelectTool::OnFieldText(int field, const char* text) {
    if (field == 0) {
        xScale_ = TextToDouble(text, 1.0);
    } else if (field == 1) {
        yScale_ = TextToDouble(text, 1.0);
    } else if (field == 2) {
        // The first typed angle fixes the angle to count from. Typing 30 and then 45 degrees on a
        // level frame turns it by 45 in all, since baseAngle_ stays 0 for the second entry.
        if (!rotationBase_) {
            rotationBase_ = true;
            baseAngle_ = rotation_;
        }
        rotation_ = lastRotation_ = TextToAngle(text, 0);
    } else {
        return 0;
    }
    // The refused value remains in its member; OnFinish tests again before anything is applied.
    if (!IsPendingTransformValid()) {
        Beep();
        return 5;
    }
    if ((step_ == kStepDrag || step_ == kStepPressHandle) && pivot_) {
        // Shows typed factors during a drag. The saved frame is restored first, as the factors
        // mean the change since the press and would otherwise pile up with each entry.
        if (HandleGrabbedIsScale() && field < 2) {
            DrawFrame();
            RestoreFrame();
            Vertex* factors = VertexNewEx(xScale_, yScale_, 1);
            Matrix* a = MatrixRotateZ(nullptr, -rotation_, pivot_);
            Matrix* b = MatrixScale(a, factors, pivot_);
            Matrix* c = MatrixRotateZ(b, rotation_, pivot_);
            TransformFrame(c);
            MatrixDispose(&a);
            MatrixDispose(&b);
            MatrixDispose(&c);
            VertexDispose(&factors);
            DrawFrame();
        } else if (grabbedTag_ == kTagRotation && field == 2) {
            if (lineShown_)
                DrawReferenceLine();
            DrawFrame();
            RestoreFrame();
            Matrix* m = MatrixRotateZ(nullptr, rotation_ - baseAngle_, pivot_);
            TransformFrame(m);
            // The line's ends have to turn with the frame; the far one starts from handle 9, not
            // from where the pointer left it.
            TransformReferenceAndArm(m, true);
            MatrixDispose(&m);
            DrawFrame();
            if (lineShown_)
                DrawReferenceLine();
        }
    }
    return 0;
}

int CSelectTool::OnFinish() {
    // Ends a drag without a new point: the held handle's place on the present preview is passed to
    // EndDrag as if the user had clicked there.
    if (step_ == kStepDrag || step_ == kStepPressHandle) {
        if (grabbed_ < 0 || !frame_)
            return kResultHandled;
        Vertex* anchor = VertexNewEx(0, 0, 0);
        const Vertex* r = GraphicVertexAt(refLine_, 0);
        const Vertex* e = GraphicVertexAt(refLine_, 1);
        auto mid = [this, anchor](int a, int b) {
            VertexSet(anchor, (V(a)->x + V(b)->x) / 2, (V(a)->y + V(b)->y) / 2, 0);
        };
        // Unlike the pivot in PressAtRest this is the handle itself, not the point across from it:
        // tag 3 gives V(0) and tag 4 the middle of V(0) and V(1).
        switch (grabbedTag_) {
        case 1: VertexSet(anchor, r->x, r->y, 0); break;
        case 2: VertexSet(anchor, e->x, e->y, 0); break;
        case 3: VertexSet(anchor, V(0)->x, V(0)->y, 0); break;
        case 5: VertexSet(anchor, V(1)->x, V(1)->y, 0); break;
        case 7: VertexSet(anchor, V(2)->x, V(2)->y, 0); break;
        case 9: VertexSet(anchor, V(3)->x, V(3)->y, 0); break;
        case 4: mid(0, 1); break;
        case 6: mid(1, 2); break;
        case 8: mid(3, 2); break;
        default: mid(3, 0); break;
        }
        const double ax = anchor->x, ay = anchor->y;
        VertexDispose(&anchor);
        return EndDrag(ax, ay);
    }
    if (step_ != kStepRest || handles_.Count() < 10 || !handlesShown_)
        return kResultHandled;
    // Refused factors go back to 1 and their fields are marked as changed, so that they show the
    // new values.
    if (!IsPendingTransformValid()) {
        Beep();
        xScale_ = yScale_ = 1.0;
        changed_[0] = changed_[1] = 1;
        return 5;
    }
    if (!pivot_)
        ResetPivot();
    // The preview is taken off while the frame still has its old shape; drawn after the change,
    // the toggle would miss it.
    HidePreview();
    if (ReadOnlySelection())
        return Restart();
    ApplyPendingTransform();
    frameShown_ = lineShown_ = true;
    rotationBase_ = false;
    handlesShown_ = true;
    ShowPreview();
    return 0x0025;
}

int CSelectTool::ApplyPendingTransform() {
    Vertex* factors = VertexNewEx(xScale_, yScale_, 1);
    Matrix* a = MatrixRotateZ(nullptr, -baseAngle_, pivot_);
    Matrix* b = MatrixScale(a, factors, pivot_);
    // From here on the frame counts as lying at the typed angle. Finishing again with the same
    // angle therefore adds no further turn.
    baseAngle_ = rotation_;
    Matrix* m = MatrixRotateZ(b, baseAngle_, pivot_);
    const bool copying = makeCopy_ || copyKey_;
    Commit(m, copying ? 4392 : 4394, copying, true);
    // No drag has moved the frame in this case, so it gets the same matrix as the selection. The
    // handles come last, since Commit reads the old place of handle 9.
    if (frame_) {
        TransformFrame(m);
        TakeOrientation();
        PlaceHandles();
    }
    MatrixDispose(&a);
    MatrixDispose(&b);
    MatrixDispose(&m);
    VertexDispose(&factors);
    return 1;
}

int CSelectTool::FormatField(int field, std::string* text) {
    switch (field) {
    case 0:
        DoubleToFieldText(xScale_, text);
        return 1006;
    case 1:
        DoubleToFieldText(yScale_, text);
        return 1007;
    case 2:
        AngleToText(rotation_, text, 0);
        return 1008;
    default:
        return 0;
    }
}

int CSelectTool::GetFirstFieldId() {
    fieldScan_ = 0;
    return GetNextFieldId();
}

int CSelectTool::GetNextFieldId() {
    // Gives 1006, 1007 and 1008 for the three fields and then 0. The ids match those that
    // FormatField answers.
    return fieldScan_ < 3 ? 1006 + fieldScan_++ : 0;
}

// ---- keys ----

int CSelectTool::OnModifierDown(unsigned key) {
    if (key == 16) {
        // A held key may repeat its message; just the first one changes the state.
        if (shift_)
            return 0;
        shift_ = true;
        // The pointer has not moved, so its last position is used again to switch the preview to
        // proportional scaling at once.
        if ((step_ == kStepDrag || step_ == kStepPressHandle) && HandleGrabbedIsScale()) {
            DrawFrame();
            const int result = DragTo(pointerX_, pointerY_);
            DrawFrame();
            return result;
        }
        return 0x0042;
    }
    if (key == 17) {
        if (ctrl_)
            return 0;
        ctrl_ = copyKey_ = true;
        return 0x0042;
    }
    return 0;
}

int CSelectTool::OnModifierUp(unsigned key) {
    if (key == 16) {
        shift_ = false;
        if ((step_ == kStepDrag || step_ == kStepPressHandle) && HandleGrabbedIsScale()) {
            DrawFrame();
            // Free stretching moves the corners from where they are, so the proportionally scaled
            // frame has to go back to the saved one first.
            RestoreFrame();
            const int result = DragTo(pointerX_, pointerY_);
            DrawFrame();
            return result;
        }
        return 0x0042;
    }
    if (key == 17) {
        ctrl_ = copyKey_ = false;
        return 0x0042;
    }
    return 0;
}

// ---- step back, menu, cursor, prompts ----

int CSelectTool::StepBack() {
    // The window is toggled off before it is disposed. HidePreview then finds no window and does
    // not draw it again.
    if (step_ == kStepWindow) {
        if (rubber_)
            Draw(rubber_, GetViewport(), 4);
        GraphicDispose(&rubber_);
        windowDragged_ = false;
        hoveredTag_ = 0;
    }
    // Taking back an unfinished step keeps the selection; the frame returns to its saved state and
    // the handles come back.
    if (step_ != kStepRest) {
        HidePreview();
        if (frame_) {
            RestoreFrame();
            grabbed_ = -1;
            grabbedTag_ = 0;
            SetAllShown();
        }
        step_ = kStepRest;
        ShowPreview();
        return 0x0042;
    }
    // At rest the selection itself is taken back, and Restart leaves the tool without a frame.
    HidePreview();
    ClearDrawingSelection(drawing_);
    return Restart() | 0x0042;
}

uint32_t CSelectTool::GetFirstLocalMenuItem() {
    menuScan_ = 0;
    return GetNextLocalMenuItem();
}

uint32_t CSelectTool::GetNextLocalMenuItem() {
    Graphic* list = DrawingGetGraphic(drawing_);
    const bool any = list && GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) > 0;
    // Each call answers the next item together with its state for the present selection; 0 ends
    // the menu.
    switch (menuScan_++) {
    case 0:
        return 37001 | (GetSingleSelectedGraphic(drawing_) ? 0 : kMenuItemDisabled);
    case 1:
        return 37002 | (makeCopy_ ? kMenuItemChecked : 0);
    case 2:
        return 37015 | (any && step_ == kStepRest ? 0 : kMenuItemDisabled);
    case 3:
        return 38008 | (any ? 0 : kMenuItemDisabled);
    case 4:
        return 37033 | (DrawingGetOpenWindow(drawing_) ? kMenuItemChecked : 0);
    default:
        return 0;
    }
}

int CSelectTool::OnLocalMenuCommand(int index, unsigned id, const Vertex* point) {
    (void)index;
    switch (id) {
    case 37001:
        HidePreview();
        if (ToolShell* shell = GetDrawingFunctionShell())
            shell->SendCommand(34117);
        step_ = kStepRest;
        return kResultHandled;
    case 37002:
        makeCopy_ = !makeCopy_;
        return makeCopy_ ? 0x0083 : 0x0003;
    case 37015: {
        if (handles_.Count() < 10 || step_ != kStepRest)
            return kResultHandled;
        HidePreview();
        if (step_ != kStepRest)
            RestoreFrame();
        // Acts as if the reference handle had been grabbed. DragTo then moves the frame by the
        // pointer's offsets, and GetCurrentPoint answers the pivot, which CommitStamp measures
        // from.
        grabbed_ = 8;
        grabbedTag_ = kTagReference;
        VertexDispose(&pivot_);
        pivot_ = VertexNewEx(0, 0, 0);
        handles_.At(8)->CopyPosition(pivot_);
        pointerX_ = pivot_->x;
        pointerY_ = pivot_->y;
        GraphicDispose(&savedFrame_);
        savedFrame_ = GraphicCopyEx(frame_, nullptr, 0, 5);
        frameShown_ = true;
        ShowPreview();
        step_ = kStepStamp;
        // Brings the frame to the pointer at once instead of with the next move.
        if (point)
            OnMove(point->x, point->y, 0);
        return 0x0103;
    }
    case 38008: {
        // The view's Properties runs on the selection, as from the menu.
        const int result = OnCommand(38008, 1);
        ToolShell* shell = GetDrawingFunctionShell();
        // OnCommand answers 0 when the command is available but carried out elsewhere, so it is
        // sent on to the shell.
        if (result == 0 && shell)
            shell->SendCommand(38008);
        return result ? result : kResultHandled;
    }
    case 37033: {
        const int on = DrawingGetOpenWindow(drawing_) ? 0 : 1;
        DrawingSetOpenWindow(drawing_, on);
        // The setting is read back, and the result for "on" is given just when the change took
        // hold.
        return DrawingGetOpenWindow(drawing_) == on ? (on ? 0x0081 : 0x0001) : 0x0001;
    }
    default:
        return 0;
    }
}

int CSelectTool::OnDoubleClick() {
    // Lets go of the reference handle that the stamp menu command took, then leaves the step like
    // StepBack.
    if (step_ == kStepStamp) {
        grabbed_ = -1;
        grabbedTag_ = 0;
        return StepBack();
    }
    return frame_ ? kResultOleProperties : 0;
}

int CSelectTool::OnVariableChanged(int, const VariableChangeNotice*) {
    Graphic* list = DrawingGetGraphic(drawing_);
    Viewport* viewport = GetViewport();
    if (!list || !viewport)
        return 0;
    Graphic* cursor = nullptr;
    // Draws the selected graphics again after a variable changed. The deleted ones come first, so
    // they cannot cover the live ones.
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_SELECTED | GF_DELETED); g;
         g = GraphicNext(list, &cursor, 0, GF_SELECTED | GF_DELETED))
        GraphicDrawEx2(g, nullptr, viewport, 3, 0xFFFFFFFFu);
    Graphic* live = nullptr;
    for (Graphic* g = GraphicFirst(list, &live, 0, GF_SELECTED); g; g = GraphicNext(list, &live, 0, GF_SELECTED))
        GraphicDrawEx2(g, nullptr, viewport, 3, 0xFFFFFFFFu);
    return 0;
}

int CSelectTool::GetCursorId() {
    const bool copying = ctrl_ || makeCopy_;
    // Tags 3 and 7 lie on one diagonal and 5 and 9 on the other. Tag 3 gives 1103 on a plain frame
    // and 1104 on a mirrored one, where the diagonals change places.
    auto corner = [this](int tag) {
        const bool odd37 = tag == 3 || tag == 7;
        return (orientation_ == 1) == odd37 ? 1103 : 1104;
    };
    switch (step_) {
    case kStepRest:
        switch (hoveredTag_) {
        case 0: return shift_ ? 1014 : kCursorArrow;
        case 1: return ctrl_ ? 1110 : 1106;
        case 2: return ctrl_ ? 1110 : 1105;
        case 4: case 8: return 1101;
        case 6: case 10: return 1102;
        default: return corner(hoveredTag_);
        }
    case kStepWindow:
        return shift_ ? 1014 : kCursorArrow;
    case kStepDrag:
    case kStepPressInside:
    case kStepPressHandle:
        switch (grabbedTag_) {
        case 0: case 1: return copying ? 1119 : 1106;
        case 2: return copying ? 1118 : 1105;
        case 3: case 5: case 7: case 9: return corner(grabbedTag_);
        default: return kCursorArrow;
        }
    case kStepRelocate:
        return 1110;
    case kStepStamp:
        return 1117;
    default:
        return kCursorArrow;
    }
}

int CSelectTool::GetPromptId() {
    return step_ == kStepRest ? 28681 : step_ == kStepWindow ? 28683 : 0;
}

int CSelectTool::GetPromptHelpId() {
    // The cases are bare step numbers, so they have to be kept in line with the kStep constants.
    switch (step_) {
    case 0: return 29412;
    case 1: return 29413;
    case 2: return 29417;
    case 11: return 29416;
    case 21: return 29418;
    case 102: return 29415;
    default: return 0;
    }
}

// ---- commands on the selection ----

int CSelectTool::OnCommand(unsigned id, int execute) {
    Graphic* list = DrawingGetGraphic(drawing_);
    const bool frame = frame_ != nullptr;
    // With execute 0 a command is only asked whether it is available and nothing may change.
    // Otherwise it runs, and an answer of 0 leaves it to the caller to carry out.
    auto query = [execute](bool available) { return available ? kResultHandled : kResultCommandDisabled; };
    auto selectionInfo = [this](bool changed) { return changed ? (Restart() | kResultSelectionInfo) : 0x0021; };
    switch (id) {
    case 32795:
        if (!execute)
            return query(frame && list);
        // The result of Restart is dropped on purpose of the comma; the call is made for the new
        // frame.
        return HatchSelection(drawing_, GetViewport()) ? (Restart(), kResultSelectionInfo) : kResultHandled;
    case 32825: {
        if (!execute)
            return query(frame);
        if (!frame)
            return kResultHandled;
        char name[32] = {};
        int insert = 1;
        // The name is asked for while the preview is still shown, so a cancel needs no redraw. An
        // entry value of 1 in insert says that inserting at once is possible.
        if (GetNewBlockName(drawing_, name, sizeof name, &insert) <= 0)
            return kResultHandled;
        HidePreview();
        const int made = CreateBlockFromSelection(drawing_, 0, insert, name);
        Restart();
        return made ? 0x2020 : kResultHandled;
    }
    case 34100: case 34101: case 34102: case 34103: case 34104: case 34105: case 34106: case 34115: case 34116:
        if (!execute)
            return query(frame);
        return frame ? 0 : kResultHandled;
    case 34117: {
        const bool one = list && GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 1;
        if (!execute)
            return query(one);
        if (!one)
            return kResultHandled;
        // The preview has to be off the screen before the command is carried out elsewhere.
        HidePreview();
        return 0;
    }
    case 38006:
        if (!execute)
            return query(frame);
        if (!frame)
            return kResultHandled;
        {
            HidePreview();
            const bool changed = DeselectSelection(drawing_);
            if (changed && frame_)
                Draw(frame_, GetViewport(), 3);
            return selectionInfo(changed);
        }
    case 38007: {
        char prompt[64] = "";
        const bool undo = UndoEngineUndoPrompt(drawing_, prompt, sizeof prompt) != 0;
        if (!execute)
            return query(undo);
        return undo ? 0 : kResultHandled;
    }
    case 38008: case 57634: case 57635:
        if (!execute)
            return query(frame);
        return frame ? 0 : kResultHandled;
    case 38013: case 57632: {
        if (!execute)
            return query(frame);
        if (!frame || !list || GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 0)
            return kResultHandled;
        if (ReadOnlySelection())
            return kResultHandled;
        HidePreview();
        platform::Host().BeginWaitCursor();
        const int deleted = DeleteSelection(drawing_, GetViewport(), id == 38013 ? 57635 : 57632);
        if (deleted && frame_)
            Draw(frame_, GetViewport(), 3);
        platform::Host().EndWaitCursor();
        return deleted ? (Restart() | kResultSelectionInfo) : 0x0021;
    }
    case 38050:
        if (!execute)
            return query(frame && CanCreateGroup(drawing_));
        // Tested again here, since a command can arrive without having been asked for its
        // availability.
        if (!frame || !CanCreateGroup(drawing_))
            return kResultHandled;
        HidePreview();
        if (!CreateGroupFromSelection(drawing_, GetViewport()))
            return Restart() | kResultHandled;
        Restart();
        return kResultSelectionInfo;
    case 38051: case 38053:
        if (!execute)
            return query(frame && CanExplodeSelection(drawing_));
        if (!frame || !CanExplodeSelection(drawing_))
            return kResultHandled;
        HidePreview();
        if (ExplodeSelection(drawing_, GetViewport()))
            Restart();
        else
            ShowPreview();
        return kResultSelectionInfo;
    case 38081: case 38082: case 38083: case 38084: case 38085: case 38086:
        if (!execute)
            return query(frame && CanAlignSelection(drawing_, frame_));
        if (!frame)
            return kResultHandled;
        if (ReadOnlySelection())
            return kResultHandled;
        HidePreview();
        // Needs the present frame_, so Restart, which disposes it and builds a new one, has to
        // come after.
        AlignSelection(drawing_, GetViewport(), frame_, id);
        Restart();
        return kResultSelectionInfo;
    case 38087: case 38088: {
        if (!execute)
            return query(frame);
        if (!list || GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 0)
            return kResultHandled;
        if (ReadOnlySelection())
            return kResultHandled;
        HidePreview();
        ReorderSelection(drawing_, GetViewport(), id == 38087);
        Restart();
        return kResultSelectionInfo;
    }
    case 57642: {
        const bool available = list && GraphicCount(list, 0, GF_NORMAL) > 0;
        if (!execute)
            return query(available);
        if (!available)
            return kResultHandled;
        HidePreview();
        const bool changed = SelectAll(drawing_, GetViewport()) != 0;
        if (!changed)
            ShowPreview();
        return selectionInfo(changed);
    }
    default:
        // Commands this tool does not know go to the base class, for queries as well as for
        // execution.
        return CTool::OnCommand(id, execute);
    }
}
