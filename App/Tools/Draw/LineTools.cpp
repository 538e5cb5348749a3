/*
 * Draws straight lines by rubber band: single lines, chained polylines, and lines parallel or
 * perpendicular to a picked line. A first click puts start_ and end_ into graphic_, OnMove and
 * OnFieldText recompute the values and move those vertices, and a later click commits and prepares
 * the next line. A value whose locked_ entry is set survives pointer moves and restarts, while an
 * unlocked one follows the pointer. The preview is hidden while its vertices are still where it
 * was drawn, then moved and shown. The polyline alone goes on changing its committed graphic,
 * through lastGraphic_, until Start lets go of it.
 */
#include "Tools/Draw/LineTools.h"

#include <cmath>

#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"

namespace {

constexpr int kCommit = kResultPointCommitted;

void Beep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

bool OutOfMemory() {
    return KDDBResult(1) == RESULT_OUT_OF_MEMORY;
}

// Returns the vertex that GraphicVertexAdd hands back, not the temporary one, which is disposed
// here. Null means that either the creation or the adding failed.
Vertex* AddVertex(Graphic* graphic, double x, double y, uint16_t extraFlags = 0) {
    Vertex* v = VertexNewEx(x, y, 0);
    if (!v)
        return nullptr;
    v->flags |= extraFlags;
    Vertex* added = GraphicVertexAdd(graphic, v);
    VertexDispose(&v);
    return added;
}

void Move(Vertex* v, double x, double y) {
    VertexSet(v, x, y, v->z);
}

} // namespace

// ---------------- Single line ----------------

CLineTool::CLineTool() {
    automaticNewGraphic_ = 1;
}

int CLineTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kResultFinished)
        return result;
    // Only unlocked values are reset, so a locked length or angle carries over to the next line;
    // changed_ marks the fields whose value was reset.
    if (!locked_[0]) {
        length_ = 0;
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        angle_ = 0;
        changed_[1] = 1;
    }
    echo_[0] = echo_[1] = 0;
    // These pointed into the graphic of the previous line, so they are dropped before a new one
    // begins.
    start_ = end_ = nullptr;
    return kResultCursor | kResultPrompt | kResultLocalMenu;
}

int CLineTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1001;
}

// Depends on GetFirstFieldId having reset fieldScan_: the first call after it gives 1002, the
// following ones 0, which ends the scan.
int CLineTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1002 : 0;
}

int CLineTool::FormatField(int field, std::string* text) {
    if (field == 0) {
        NumberToText(length_, text);
        return 1001;
    }
    AngleToText(angle_, text, 0);
    return 1002;
}

// Adds both vertices to graphic_, which must therefore exist again after each commit. end_ is set
// last and stays null if the first vertex fails, which is why ShowPreview tests only end_.
bool CLineTool::BeginRubberBand(double x1, double y1, double x2, double y2) {
    if (!graphic_)
        return false;
    start_ = AddVertex(graphic_, x1, y1);
    end_ = start_ ? AddVertex(graphic_, x2, y2) : nullptr;
    return end_ != nullptr && !OutOfMemory();
}

int CLineTool::OnPoint(double x, double y, unsigned) {
    if (step_ == 0) {
        double ex = x, ey = y;
        // With both values locked the line is complete at the first click: length 5 and angle 0
        // from (2, 3) put the end at (7, 3). Otherwise it starts with zero length and waits for
        // OnMove.
        if (BothLocked()) {
            ex = x + length_ * std::cos(angle_);
            ey = y + length_ * std::sin(angle_);
        }
        if (!BeginRubberBand(x, y, ex, ey))
            return kResultOutOfMemory;
        ShowPreview();
        lastX_ = x;
        lastY_ = y;
        step_ = 1;
        return kCommit | kResultHandled;
    }
    // OnMove applies the locks to the clicked position, so the committed end can differ from the
    // pointer. The last point is read from end_ before the commit, because Start clears end_.
    OnMove(x, y, 0);
    HidePreview();
    lastX_ = end_->x;
    lastY_ = end_->y;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kCommit;
}

int CLineTool::OnMove(double x, double y, unsigned) {
    if (step_ == 0 || !start_)
        return kResultHandled;
    const double dx = x - start_->x, dy = y - start_->y;
    if (!locked_[0]) {
        // With the angle locked, the length is the pointer's offset projected on that direction
        // and never goes below 0. For angle 0 and an offset of (3, 4) it is 3, for (-3, 4) it is
        // 0; with nothing locked (3, 4) gives 5.
        if (locked_[1])
            length_ = std::max(0.0, dx * std::cos(angle_) + dy * std::sin(angle_));
        else
            length_ = std::hypot(dx, dy);
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        angle_ = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
        changed_[1] = 1;
    }
    const double nx = start_->x + length_ * std::cos(angle_), ny = start_->y + length_ * std::sin(angle_);
    // An end that does not move needs no redraw, and clearing changed_ withdraws the marks set
    // above.
    if (nx == end_->x && ny == end_->y) {
        changed_[0] = changed_[1] = 0;
        return kResultFields;
    }
    HidePreview();
    Move(end_, nx, ny);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CLineTool::OnFieldText(int field, const char* text) {
    const double value = field == 0 ? TextToNumber(text) : TextToAngle(text, 0);
    double& target = field == 0 ? length_ : angle_;
    if (value == target)
        return 0;
    target = value;
    // Before the first click there is no line to move, so the typed value is just kept.
    if (start_ && end_) {
        HidePreview();
        Move(end_, start_->x + length_ * std::cos(angle_), start_->y + length_ * std::sin(angle_));
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

int CLineTool::OnFinish() {
    if (step_ == 0 || !end_)
        return kResultHandled;
    return OnPoint(end_->x, end_->y, 0);
}

void CLineTool::ShowPreview() {
    if (end_)
        CGraphicTool::ShowPreview();
}

// ---------------- Multiline ----------------

int CMultilineTool::Start(Drawing* drawing) {
    // Letting go of lastGraphic_ ends the polyline but leaves it in the drawing; the next click
    // then begins a new one.
    lastGraphic_ = nullptr;
    return CLineTool::Start(drawing);
}

// The first click starts the rubber band, the second commits it as a graphic of two vertices, and
// each later one adds a vertex to that same graphic. Clicks at A, B and C thus commit A-B and then
// extend it to C, without a second CommitGraphic.
int CMultilineTool::OnPoint(double x, double y, unsigned) {
    // Run first so that end_ obeys the locks; the point taken over is then end_, not the raw
    // pointer position. At step 0 it does nothing and the click itself is used.
    OnMove(x, y, 0);
    lastX_ = end_ ? end_->x : x;
    lastY_ = end_ ? end_->y : y;
    double tx = x, ty = y;
    // With both values locked the next rubber band does not wait for the pointer: its end is
    // placed one full segment beyond the point just taken.
    if (BothLocked()) {
        tx = lastX_ + length_ * std::cos(angle_);
        ty = lastY_ + length_ * std::sin(angle_);
    }
    Viewport* viewport = GetViewport();
    const int before = step_++;
    if (before == 0) {
        if (!BeginRubberBand(x, y, tx, ty))
            return kResultOutOfMemory;
        ShowPreview();
        return kCommit | kResultLocalMenu;
    }
    if (before == 1) {
        OnMove(x, y, 0);
        HidePreview();
        if (!CommitGraphic(1))
            return kResultOutOfMemory;
        // The next rubber band starts from the vertex as committed. It needs new vertices, since
        // the old start_ and end_ went with the committed graphic.
        Vertex* second = GraphicVertexAt(lastGraphic_, 1);
        const double sx = second->x, sy = second->y;
        if (!BeginRubberBand(sx, sy, sx, sy))
            return kResultOutOfMemory;
        if (BothLocked())
            Move(end_, sx + length_ * std::cos(angle_), sy + length_ * std::sin(angle_));
        ShowPreview();
        lastX_ = start_->x;
        lastY_ = start_->y;
        return kCommit | kResultLocalMenu;
    }
    Graphic* polyline = lastGraphic_;
    if (!polyline)
        return kResultOutOfMemory;
    if (viewport)
        GraphicDrawEx2(polyline, nullptr, viewport, 3, 1);
    HidePreview();
    // The polyline gets its new vertex from end_, while start_ and end_ stay in graphic_ and are
    // reused below for the next segment.
    if (!GraphicVertexAdd(polyline, end_))
        return kResultOutOfMemory;
    if (viewport)
        GraphicDrawEx2(polyline, nullptr, viewport, 1, 1);
    Move(start_, lastX_, lastY_);
    Move(end_, tx, ty);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : (kCommit | kResultLocalMenu);
}

// Removes the whole committed graphic, not just its last point. lastGraphic_ is cleared at the end
// because the graphic is by then either disposed or deleted from the drawing's point of view.
void CLineTool::TakeBackCommitted() {
    Graphic* committed = lastGraphic_;
    if (!committed)
        return;
    Viewport* viewport = GetViewport();
    HidePreview();
    if (viewport)
        GraphicDrawEx2(committed, nullptr, viewport, 3, 1);
    // The undo step is dropped while the graphic it holds still exists; only then is the graphic
    // unlinked from the drawing and disposed.
    if (UndoEngineCurrentHolds(drawing_, committed)) {
        // The newest step is the graphic's own: it goes with the graphic.
        UndoEngineDropLast(drawing_);
        GraphicDelete(DrawingGetGraphic(drawing_), committed);
        GraphicDispose(&committed);
    } else {
        // Later steps were made on top (a construction tool): the graphic goes as a delete of its
        // own, so their records stay whole.
        std::string caption;
        LoadCommandString(&caption, static_cast<unsigned>(commandId_), 1);
        UndoEngineStartRecord(drawing_, caption.c_str());
        // Done inside the open record and without disposing the graphic, which the undo records
        // still refer to.
        GraphicSetNormal(committed, 0);
        UndoEngineAddGraphic(drawing_, committed);
        UndoEngineEndRecord(drawing_);
    }
    lastGraphic_ = nullptr;
}

// Removes the last vertex and lets the rubber band start from the one before it. The caller must
// make sure that at least two vertices exist and that start_ is set.
void CLineTool::TakeBackLastVertex(Graphic* committed, bool closedRing) {
    Viewport* viewport = GetViewport();
    HidePreview();
    if (viewport)
        GraphicDrawEx2(committed, nullptr, viewport, 3, 1);
    const int32_t count = static_cast<int32_t>(GraphicVertexCount(committed, 0, 0xFFFF));
    Vertex* last = GraphicVertexAt(committed, count - 1);
    GraphicVertexDelete(committed, last);
    VertexDispose(&last);
    // count was taken before the deletion, so the new last vertex is at count - 2: of 4 vertices
    // index 3 goes and index 2 becomes the last. For a closed ring, vertex 0 is moved onto it as
    // well.
    Vertex* now = GraphicVertexAt(committed, count - 2);
    lastX_ = now->x;
    lastY_ = now->y;
    Move(start_, now->x, now->y);
    if (closedRing)
        Move(GraphicVertexAt(committed, 0), now->x, now->y);
    if (viewport)
        GraphicDrawEx2(committed, nullptr, viewport, 1, 1);
    ShowPreview();
}

int CMultilineTool::StepBack() {
    TakeBackCommitted();
    return Start(nullptr);
}

int CMultilineTool::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    // The polyline being drawn is already committed, so a changed default style has to be applied
    // to it here as well as to the rubber band's side handled by the base.
    if (lastGraphic_ && drawing_) {
        ApplyDefaultStyleTree(lastGraphic_, drawing_);
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(lastGraphic_, nullptr, viewport, 3, 1);
    }
    return CGraphicTool::OnVariableChanged(code, notice);
}

int CMultilineTool::OnFinish() {
    if (step_ == 0 || !end_)
        return kResultHandled;
    const int result = OnPoint(end_->x, end_->y, 0);
    // Compared with the full mask, so a result that shares only some of its bits is not taken for
    // a failure.
    if ((result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    return Start(nullptr) | (result & kCommit);
}

// Takes the current end as a point like OnFinish, but without the restart, so the polyline goes
// on.
int CMultilineTool::OnEnter() {
    if (step_ == 0 || !end_)
        return kResultHandled;
    return OnPoint(end_->x, end_->y, 0);
}

// Adds no point of its own. The polyline is closed only if it has more than 2 vertices and the
// last equals the first; in either case Start ends it.
int CMultilineTool::OnDoubleClick() {
    Graphic* polyline = lastGraphic_;
    if (polyline && GraphicVertexCount(polyline, 0, 0xFFFF) > 2) {
        Vertex* first = GraphicVertexAt(polyline, 0);
        Vertex* last = GraphicVertexAt(polyline, static_cast<int32_t>(GraphicVertexCount(polyline, 0, 0xFFFF)) - 1);
        if (VertexEqual(first, last))
            GraphicGetFields(polyline)->closed = 1;
    }
    return Start(nullptr);
}

uint32_t CMultilineTool::MenuItem(int index) {
    static const unsigned kIds[] = {37006, 37019, 37020};
    static const uint32_t kNeeded[] = {3, 2, 3};
    const uint32_t count = lastGraphic_ ? GraphicVertexCount(lastGraphic_, 0, 0xFFFF) : 0;
    // With 2 vertices only index 1 is enabled, with 3 all of them are. The limits match
    // OnLocalMenuIndex, where closing and taking back a vertex need more than a single segment.
    const bool enabled = index == 0 ? count > 2 : count >= kNeeded[index];
    return kIds[index] | (enabled ? 0 : (kMenuItemDisabled | kMenuItemGrayed));
}

uint32_t CMultilineTool::GetFirstLocalMenuItem() {
    menuScan_ = 1;
    return MenuItem(0);
}

uint32_t CMultilineTool::GetNextLocalMenuItem() {
    return menuScan_ < 3 ? MenuItem(menuScan_++) : 0;
}

int CMultilineTool::OnLocalMenuIndex(int index, const Vertex*) {
    Graphic* polyline = lastGraphic_;
    if (index == 0 && polyline) {
        GraphicGetFields(polyline)->closed = 1;
        Vertex* first = GraphicVertexAt(polyline, 0);
        // The closing point must land exactly on the first vertex. With a lock in force OnMove
        // would put the end elsewhere, so the locks are lifted for this one call and restored
        // before the result is checked.
        const int saved[2] = {locked_[0], locked_[1]};
        locked_[0] = locked_[1] = 0;
        const int result = OnPoint(first->x, first->y, 0);
        locked_[0] = saved[0];
        locked_[1] = saved[1];
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
        return Start(nullptr) | kResultFields;
    }
    if (index == 1)
        return Start(nullptr);
    // At least 3 vertices are required so that a whole segment remains after one is taken away.
    if (index == 2 && polyline && GraphicVertexCount(polyline, 0, 0xFFFF) >= 3) {
        TakeBackLastVertex(polyline, false);
        return kCommit | kResultLocalMenu | kResultHandled;
    }
    return 0;
}

// ---------------- Parallel ----------------

CParallelLineTool::CParallelLineTool() {
    automaticNewGraphic_ = 1;
}

// reference_ is made by VertexNewEx and never added to a graphic, so this tool has to dispose it,
// here and in Start.
CParallelLineTool::~CParallelLineTool() {
    VertexDispose(&reference_);
}

int CParallelLineTool::Start(Drawing* drawing) {
    // Must come before start_ and end_ are cleared, because ShowPreview draws nothing without
    // them.
    HidePreview();
    start_ = end_ = nullptr;
    VertexDispose(&reference_);
    const int result = CGraphicTool::Start(drawing);
    if (result & kResultFinished)
        return result;
    if (!locked_[0]) {
        length_ = 0;
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        distance_ = 0;
        changed_[1] = 1;
    }
    angle_ = 0;
    echo_[0] = echo_[1] = 0;
    return kResultCursor;
}

int CParallelLineTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1001;
}

int CParallelLineTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1044 : 0;
}

int CParallelLineTool::FormatField(int field, std::string* text) {
    NumberToText(field == 0 ? length_ : distance_, text);
    return field == 0 ? 1001 : 1044;
}

void CParallelLineTool::TakeDirection() {
    const double dx = end_->x - start_->x, dy = end_->y - start_->y;
    angle_ = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
    cos_ = std::cos(angle_);
    sin_ = std::sin(angle_);
}

// Needs cos_, sin_ and length_ to be current. With the fixed vertex at (10, 0), direction 0 and
// length 4, a set fixedEnd_ puts the free one at (6, 0), a cleared one at (14, 0).
void CParallelLineTool::PlaceFreeEnd() {
    Vertex* fixed = Fixed();
    const double sign = fixedEnd_ ? -1.0 : 1.0; // the start lies behind the end along the direction
    Move(Free(), fixed->x + sign * length_ * cos_, fixed->y + sign * length_ * sin_);
}

int CParallelLineTool::OnPoint(double x, double y, unsigned) {
    if (step_ == 0) {
        // PickLine fills this temporary graphic with the picked line. Its coordinates are copied
        // into the tool's own vertices before it is disposed below. Unlimited lines are refused,
        // as their ends cannot serve as the ends of a segment.
        Graphic* segment = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex* at = VertexNewEx(x, y, 0);
        Vertex* nearest = VertexNewEx(x, y, 0);
        bool ok = segment && at && nearest && PickLine(drawing_, at, nearest, segment, 0) &&
                  !(prGraphicGetFlags(segment) & GF_UNLIMITED) && graphic_;
        if (ok) {
            Vertex* s = GraphicVertexAt(segment, 0);
            Vertex* e = GraphicVertexAt(segment, 1);
            const double ex = e->x - s->x, ey = e->y - s->y;
            referenceAngle_ = (ex == 0.0 && ey == 0.0) ? 0.0 : std::atan2(ey, ex);
            referenceLength_ = std::hypot(ex, ey);
            const double rc = std::cos(referenceAngle_), rs = std::sin(referenceAngle_);
            // Signed distance of the click from the picked line, positive on the left of its
            // direction: for a line from (0, 0) to (10, 0), a click at (4, 3) gives 3 and one at
            // (4, -3) gives -3.
            const double d = (y - s->y) * rc - (x - s->x) * rs;
            fixedEnd_ = std::hypot(nearest->x - e->x, nearest->y - e->y) < std::hypot(nearest->x - s->x, nearest->y - s->y);
            start_ = AddVertex(graphic_, s->x, s->y, VF_SELECTOR);
            end_ = start_ ? AddVertex(graphic_, e->x, e->y, VF_SELECTOR) : nullptr;
            Vertex* farther = fixedEnd_ ? s : e;
            reference_ = VertexNewEx(farther->x, farther->y, 0);
            ok = end_ && reference_;
            if (ok) {
                // A locked distance keeps its size and takes only the side from the click: 5 with
                // d = -3 gives an offset of -5.
                const double offset = locked_[1] ? (d < 0 ? -distance_ : distance_) : d;
                const double ox = -rs * offset, oy = rc * offset;
                Vertex* fixed = Fixed();
                Vertex* free = Free();
                Move(free, nearest->x + ox, nearest->y + oy);
                Move(fixed, fixed->x + ox, fixed->y + oy);
                // If both vertices fall together there is no direction to take, so the pick is
                // refused.
                ok = std::fabs(free->x - fixed->x) > 1e-7 || std::fabs(free->y - fixed->y) > 1e-7;
            }
            if (ok) {
                // Has to precede PlaceFreeEnd, which works with the cos_ and sin_ set here.
                TakeDirection();
                if (!locked_[1]) {
                    distance_ = std::fabs(d);
                    changed_[1] = 1;
                }
                if (!locked_[0]) {
                    if (keepLength_) {
                        length_ = referenceLength_;
                        PlaceFreeEnd();
                    } else {
                        length_ = std::hypot(end_->x - start_->x, end_->y - start_->y);
                    }
                    changed_[0] = 1;
                } else {
                    PlaceFreeEnd();
                }
            }
        }
        GraphicDispose(&segment);
        VertexDispose(&at);
        VertexDispose(&nearest);
        if (!ok) {
            // Take back what a refused pick put in place.
            while (graphic_ && GraphicVertexCount(graphic_, 0, 0xFFFF) > 0) {
                Vertex* v = GraphicVertexAt(graphic_, 0);
                GraphicVertexDelete(graphic_, v);
                VertexDispose(&v);
            }
            start_ = end_ = nullptr;
            VertexDispose(&reference_);
            Beep();
            return kResultHandled;
        }
        ShowPreview();
        step_ = 1;
        return kResultFields | kResultHandled;
    }
    OnMove(x, y, 0);
    HidePreview();
    lastX_ = Free()->x;
    lastY_ = Free()->y;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kCommit;
}

int CParallelLineTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !start_ || !reference_)
        return kResultHandled;
    Vertex* fixed = Fixed();
    const double px = x - fixed->x, py = y - fixed->y;
    // The pointer relative to the fixed vertex, split into the part along the line and the part to
    // its left.
    const double along = px * cos_ + py * sin_;
    const double across = -px * sin_ + py * cos_;
    const double oldLength = length_;
    if (!locked_[0] && !keepLength_) {
        length_ = std::fabs(along);
        changed_[0] = 1;
    }
    // The signed distance of the pointer and of the line from the reference line.
    const double rc = std::cos(referenceAngle_), rs = std::sin(referenceAngle_);
    const double pointerSide = (y - reference_->y) * rc - (x - reference_->x) * rs;
    const double lineSide = (fixed->y - reference_->y) * rc - (fixed->x - reference_->x) * rs;
    double shiftX = 0, shiftY = 0;
    if (!locked_[1]) {
        distance_ = std::fabs(pointerSide);
        changed_[1] = 1;
        shiftX = -sin_ * across;
        shiftY = cos_ * across;
    } else if (pointerSide * lineSide < 0) {
        // The pointer crossed the reference line: the line jumps to the mirror place.
        shiftX = 2 * rs * lineSide;
        shiftY = -2 * rc * lineSide;
    }
    // The length is kept positive, so a pointer on the other side of the fixed vertex reverses the
    // direction instead. This must follow the shift above, which was computed with the old cos_
    // and sin_.
    if (!keepLength_ && ((fixedEnd_ == 0 && along < 0) || (fixedEnd_ == 1 && along > 0))) {
        cos_ = -cos_;
        sin_ = -sin_;
        angle_ = std::atan2(sin_, cos_);
    }
    if (std::fabs(shiftX) <= 1e-7 && std::fabs(shiftY) <= 1e-7 && length_ == oldLength)
        return kResultHandled;
    HidePreview();
    Move(fixed, fixed->x + shiftX, fixed->y + shiftY);
    PlaceFreeEnd();
    ShowPreview();
    return kResultFields;
}

int CParallelLineTool::OnFieldText(int field, const char* text) {
    const double value = TextToNumber(text);
    if (field == 0) {
        if (value == length_)
            return 0;
        int result = 0;
        // A typed length contradicts keeping the reference length, so the user is asked first. A
        // refusal marks the field as changed so that it shows the old length again; consent
        // switches the option off and reports the changed menu.
        if (keepLength_ && !locked_[0]) {
            if (platform::Host().MessageBox(LoadToolString(28958), "",
                                            platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes) {
                changed_[0] = 1;
                return kResultFields;
            }
            keepLength_ = 0;
            result = kLocalMenuChanged;
        }
        length_ = value;
        if (start_ && reference_) {
            HidePreview();
            PlaceFreeEnd();
            ShowPreview();
        }
        return result;
    }
    if (value == distance_)
        return 0;
    distance_ = value;
    if (start_ && reference_) {
        HidePreview();
        const double rc = std::cos(referenceAngle_), rs = std::sin(referenceAngle_);
        Move(Fixed(), reference_->x - rs * value, reference_->y + rc * value);
        PlaceFreeEnd();
        ShowPreview();
    }
    return 0;
}

int CParallelLineTool::OnFinish() {
    if (step_ == 0 || !start_)
        return 0;
    return OnPoint(Free()->x, Free()->y, 0);
}

void CParallelLineTool::ShowPreview() {
    if (start_ && end_)
        CGraphicTool::ShowPreview();
}

uint32_t CParallelLineTool::GetFirstLocalMenuItem() {
    uint32_t item = 37043;
    if (keepLength_)
        item |= kMenuItemChecked;
    if (locked_[0])
        item |= kMenuItemDisabled | kMenuItemGrayed;
    return item;
}

int CParallelLineTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index != 0)
        return 0;
    keepLength_ = !keepLength_;
    if (!keepLength_)
        return 0;
    // Switching the option on returns the current line to the reference length and direction at
    // once; switching it off changes nothing until the next pointer move.
    if (step_ == 1 && start_ && reference_) {
        HidePreview();
        length_ = referenceLength_;
        angle_ = referenceAngle_;
        cos_ = std::cos(angle_);
        sin_ = std::sin(angle_);
        PlaceFreeEnd();
        changed_[0] = 1;
        ShowPreview();
    }
    return kResultItemChecked;
}

// ---------------- Perpendicular ----------------

CPerpendicularLineTool::CPerpendicularLineTool() {
    automaticNewGraphic_ = 1;
}

int CPerpendicularLineTool::Start(Drawing* drawing) {
    HidePreview();
    start_ = end_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    if (result & kResultFinished)
        return result;
    picked_ = false;
    if (!locked_[0]) {
        length_ = 0;
        changed_[0] = 1;
    }
    echo_[0] = 0;
    return kResultCursor | kResultPrompt | kResultLocalMenu;
}

int CPerpendicularLineTool::GetFirstFieldId() {
    return 1001;
}

int CPerpendicularLineTool::FormatField(int, std::string* text) {
    NumberToText(length_, text);
    return 1001;
}

// Limits the foot's position along the picked line to the segment: for a length of 10, t = 12
// becomes 10 and t = -1 becomes 0. Without the limit t passes unchanged.
double CPerpendicularLineTool::Clamp(double t) const {
    if (!limitToSegment_)
        return t;
    return std::min(std::max(t, std::min(0.0, segmentLength_)), std::max(0.0, segmentLength_));
}

// Uses only the sign of d, with 0 counting as positive; the size comes from length_, which must be
// set before. On a line from (0, 0) along x, t = 4, d = -3 and length 3 give a foot at (4, 0) and
// an end at (4, -3).
void CPerpendicularLineTool::Place(double t, double d) {
    t_ = Clamp(t);
    side_ = d >= 0 ? 1 : -1;
    const double fx = segmentX_ + t_ * cos_, fy = segmentY_ + t_ * sin_;
    Move(start_, fx, fy);
    Move(end_, fx - side_ * length_ * sin_, fy + side_ * length_ * cos_);
}

int CPerpendicularLineTool::OnPoint(double x, double y, unsigned) {
    if (step_ == 0) {
        Graphic* segment = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex* at = VertexNewEx(x, y, 0);
        Vertex* nearest = VertexNewEx(x, y, 0);
        bool ok = segment && at && nearest && graphic_ && PickLine(drawing_, at, nearest, segment, 0);
        if (ok) {
            Vertex* s = GraphicVertexAt(segment, 0);
            Vertex* e = GraphicVertexAt(segment, 1);
            const double ex = e->x - s->x, ey = e->y - s->y;
            angle_ = (ex == 0.0 && ey == 0.0) ? 0.0 : std::atan2(ey, ex);
            cos_ = std::cos(angle_);
            sin_ = std::sin(angle_);
            segmentX_ = s->x;
            segmentY_ = s->y;
            segmentLength_ = ex * cos_ + ey * sin_;
            segmentIsConstruction_ = (prGraphicGetFlags(segment) & GF_UNLIMITED) ? 1 : 0;
            // An unlimited line is accepted here unless the foot is to stay on the segment, since
            // it has no ends to limit it to.
            ok = !(limitToSegment_ && segmentIsConstruction_);
        }
        if (ok) {
            const double t = (x - segmentX_) * cos_ + (y - segmentY_) * sin_;
            const double d = (y - segmentY_) * cos_ - (x - segmentX_) * sin_;
            if (!locked_[0]) {
                length_ = std::fabs(d);
                changed_[0] = 1;
            }
            // The zeros are placeholders; Place gives both vertices their positions before the
            // preview is shown.
            start_ = AddVertex(graphic_, 0, 0);
            end_ = start_ ? AddVertex(graphic_, 0, 0) : nullptr;
            ok = end_ != nullptr;
            if (ok)
                Place(t, d);
        }
        GraphicDispose(&segment);
        VertexDispose(&at);
        VertexDispose(&nearest);
        if (!ok) {
            picked_ = false;
            Beep();
            return kResultHandled;
        }
        picked_ = true;
        ShowPreview();
        step_ = 1;
        return kResultFields | kResultLocalMenu | kResultHandled;
    }
    OnMove(x, y, 0);
    HidePreview();
    lastX_ = end_->x;
    lastY_ = end_->y;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kCommit;
}

int CPerpendicularLineTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !start_)
        return kResultHandled;
    const double t = Clamp((x - segmentX_) * cos_ + (y - segmentY_) * sin_);
    const double d = (y - segmentY_) * cos_ - (x - segmentX_) * sin_;
    const int side = d >= 0 ? 1 : -1;
    const double oldLength = length_;
    if (!locked_[0]) {
        length_ = std::fabs(d);
        changed_[0] = 1;
    }
    const bool lengthChanged = length_ != oldLength;
    // t is already clamped, so sliding past the end of a limited segment causes no redraw while
    // the side and length stay the same.
    if (t != t_ || side != side_ || lengthChanged) {
        HidePreview();
        Place(t, d);
        ShowPreview();
    }
    return lengthChanged ? kResultFields : kResultHandled;
}

int CPerpendicularLineTool::OnFieldText(int, const char* text) {
    const double value = TextToNumber(text);
    if (value == length_)
        return 0;
    length_ = value;
    if (start_ && end_) {
        HidePreview();
        // The line is perpendicular, so projecting its end gives the foot again. Passing side_ as
        // d keeps it on the same side.
        const double t = (end_->x - segmentX_) * cos_ + (end_->y - segmentY_) * sin_;
        Place(t, side_);
        ShowPreview();
    }
    return 0;
}

int CPerpendicularLineTool::OnFinish() {
    if (step_ != 1 || !end_)
        return kResultHandled;
    // Commits the line as last placed, without going through OnMove as a click does.
    HidePreview();
    lastX_ = end_->x;
    lastY_ = end_->y;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kCommit;
}

void CPerpendicularLineTool::ShowPreview() {
    if (start_ && end_)
        CGraphicTool::ShowPreview();
}

uint32_t CPerpendicularLineTool::GetFirstLocalMenuItem() {
    uint32_t item = 37000;
    if (limitToSegment_)
        item |= kMenuItemChecked;
    // Start resets picked_ but not segmentIsConstruction_, so the latter counts only once the
    // current line has been picked.
    if (picked_ && segmentIsConstruction_)
        item |= kMenuItemDisabled | kMenuItemGrayed;
    return item;
}

int CPerpendicularLineTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index != 0)
        return 0;
    // The current line stays where it is; Clamp applies the new setting the next time a position
    // is computed.
    limitToSegment_ = !limitToSegment_;
    return limitToSegment_ ? kResultItemChecked : 0;
}
