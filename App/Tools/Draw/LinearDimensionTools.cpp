/*
 * Builds linear dimensions interactively: a chain of clicks, run as a step machine in
 * CRotatedDimensionTool::OnPoint, collects a direction, two origins and the place of the dimension
 * line, and CommitLinear then puts the result into the drawing. Steps 0 and 1 take the direction,
 * 2 and 3 the origins, 4 the dimension line; steps 5 and 6 replace 2 and 3 by picking an existing
 * graphic. Until the origins are known, the group direction_ serves as rubber band; after that
 * graphic_ itself is the preview. The horizontal, vertical and parallel tools feed fixed points
 * through steps 0 and 1, so the user begins at the first origin. The pick choice is stored in the
 * drawing's dimensioningMode and therefore survives the restart after a commit.
 */
#include "Tools/Draw/LinearDimensionTools.h"

#include <cmath>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DimensionPicks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kVtUi2 = 18;
constexpr uint32_t kArrowInsideId = 33;

// Moves a vertex in the plane and keeps its z.
void SetAt(Vertex* v, double x, double y) {
    VertexSet(v, x, y, v->z);
}

// The two points of a whole ellipse symmetric about its centre that lie farthest along the unit
// direction (nx, ny).
void EllipseEnds(const ArcParams& p, double nx, double ny, Vertex* first, Vertex* second) {
    // Turns the direction into the ellipse's own frame, scales it by the half axes and normalises
    // it; scaling once more gives the point whose tangent is perpendicular to the direction. With
    // major 4, minor 3, rotation 0 and direction (0.6, 0.8), ax and ay are both 2.4, h is about
    // 3.39, and the end lies about (2.83, 2.12) from the centre. The second end is its mirror
    // image through the centre.
    const double c = std::cos(p.rotation), s = std::sin(p.rotation);
    const double lx = nx * c + ny * s, ly = -nx * s + ny * c;
    const double ax = lx * p.major, ay = ly * p.minor;
    const double h = std::hypot(ax, ay);
    // A zero h would divide by zero, so the end of the major axis stands in.
    const double ex = h > 0 ? ax / h * p.major : p.major, ey = h > 0 ? ay / h * p.minor : 0.0;
    const double wx = ex * c - ey * s, wy = ex * s + ey * c;
    SetAt(first, p.centerX + wx, p.centerY + wy);
    SetAt(second, p.centerX - wx, p.centerY - wy);
}

} // namespace

// One value shared by the whole program, starting at 1. It is returned by reference so that
// ReadArrowsInside can overwrite it.
uint16_t& LastArrowsInside() {
    static uint16_t value = 1;
    return value;
}

// Remembers the arrow setting of a dimension and makes that dimension the drawing's last linear
// one. CommitLinear calls it before the commit, so the stored pointer is provisional until the
// commit succeeds.
void ReadArrowsInside(Graphic* dimension) {
    App* app = AppGetCurrentApp();
    if (!dimension || !app)
        return;
    const uint16_t method = GraphicGetFields(dimension)->regenMethod;
    // Property ids are relative to the regen method's base id, hence the sum below. If the
    // property cannot be read, the remembered value stays as it was.
    const int32_t base = RegenMethodGetBaseID(app, method);
    uint16_t value = LastArrowsInside();
    if (RegenMethodGetProperty(app, method, dimension, static_cast<uint32_t>(base) + kArrowInsideId, kVtUi2, &value))
        LastArrowsInside() = value;
    if (Drawing* drawing = GraphicGetDrawing(dimension))
        DrawingGetFields(drawing)->lastLinearDimension = dimension;
}

// ---------------- Rotated ----------------

CRotatedDimensionTool::CRotatedDimensionTool() : CDimensionTool(32836, "KDW25DIMLIN") {}

CRotatedDimensionTool::CRotatedDimensionTool(int commandId) : CDimensionTool(commandId, "KDW25DIMLIN") {}

CRotatedDimensionTool::~CRotatedDimensionTool() {
    DisposeHelpers();
}

// Hides each preview before its graphic is disposed, since hiding still needs the graphic. anchor_
// and moving_ point into these two graphics, so they must be cleared together with them.
int CRotatedDimensionTool::DisposeHelpers() {
    HideDirection();
    GraphicDispose(&direction_);
    // The graphic under construction is the tool's until the commit hands it to the drawing.
    HideDimension(graphic_);
    GraphicDispose(&graphic_);
    anchor_ = moving_ = nullptr;
    return 0;
}

void CRotatedDimensionTool::ShowDirection() {
    ShowGuide(direction_, &directionShown_);
}

void CRotatedDimensionTool::HideDirection() {
    HideGuide(direction_, &directionShown_);
}

int CRotatedDimensionTool::DrawingMode() const {
    return drawing_ ? DrawingGetFields(drawing_)->dimensioningMode : 0;
}

void CRotatedDimensionTool::SetDrawingMode(int mode) {
    if (drawing_)
        DrawingGetFields(drawing_)->dimensioningMode = mode;
}

// Returns to step 0 with everything half built thrown away. The other methods call it with nullptr
// to begin again after a commit or when a graphic they need is absent.
int CRotatedDimensionTool::Start(Drawing* drawing) {
    DisposeHelpers();
    menuScan_ = 0;
    picked_ = nullptr;
    directionAngle_ = 0;
    measureMode_ = 2;
    const int result = CDimensionTool::Start(drawing);
    pickMode_ = 0;
    step_ = 0;
    return result;
}

// Advances step_ before the switch, so a case that wants a different successor overwrites step_
// itself. Preset clicks skip ConstrainPoint because their coordinates must arrive exactly as
// given.
int CRotatedDimensionTool::OnPoint(double x, double y, unsigned keys) {
    if (keys != kPresetClick)
        ConstrainPoint(&x, &y);
    const int step = step_++;
    switch (step) {
    case 0: {
        HideDirection();
        GraphicDispose(&direction_);
        direction_ = NewToolGraphic(nullptr, drawing_, GK_GROUP, 0);
        if (!direction_)
            return kResultOutOfMemory;
        anchor_ = AppendVertex(direction_, x, y, 0xA2);
        moving_ = AppendVertex(direction_, x, y, 0xE3);
        return OutOfMemory() || !moving_ ? kResultOutOfMemory : kResultHandled;
    }
    case 1: {
        if (!direction_)
            return Start(nullptr);
        if (keys != kPresetClick)
            HideDirection();
        SetAt(GraphicVertexAt(direction_, 1), x, y);
        // The stored pick mode decides where the direction leads: mode 0 goes on to step 2, mode 1
        // to step 5 and mode 2 to step 6.
        const int mode = DrawingMode();
        pickMode_ = mode == 0 ? 0 : 1;
        if (mode == 1)
            step_ = 5;
        else if (mode == 2)
            step_ = 6;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    case 2: {
        if (!direction_ || !graphic_)
            return Start(nullptr);
        Vertex* d0 = GraphicVertexAt(direction_, 0);
        Vertex* d1 = GraphicVertexAt(direction_, 1);
        // Turns the direction by 90 degrees and hangs it on the first origin; the line from vertex
        // 0 to vertex 1 then carries the measuring axis. With direction points (0,0) and (3,4) and
        // an origin at (10,10), vertex 0 becomes (14,7) and vertex 1 (10,10).
        const double dx = d1->x - d0->x, dy = d1->y - d0->y;
        SetAt(d0, x + dy, y - dx);
        SetAt(d1, x, y);
        ClearFlags(d1, VF_PEN_DOWN);
        GraphicVertexAdd(graphic_, d0);
        GraphicVertexAdd(graphic_, d1);
        // The graphic has its two vertices by now, so the direction group is reused as the rubber
        // band from the first origin to the second.
        SetAt(d0, x, y);
        anchor_ = d0; // the second origin is measured from the first
        AddFlags(d0, VF_LINK);
        AddFlags(d1, VF_LINK | VF_PEN_DOWN);
        lastX_ = x;
        lastY_ = y;
        return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultLocalMenu | kResultHandled);
    }
    case 3: {
        if (!direction_ || !graphic_)
            return Start(nullptr);
        Vertex* v0 = GraphicVertexAt(graphic_, 0);
        Vertex* v1 = GraphicVertexAt(graphic_, 1);
        // Vertices 0 and 1 coincide when the two direction points did, as with the parallel
        // preset. The second origin then becomes vertex 0, so the dimension measures along the
        // line between the origins.
        if (v0 && v1 && v0->x == v1->x && v0->y == v1->y)
            SetAt(v0, x, y);
        HideDirection();
        Vertex* d1 = GraphicVertexAt(direction_, 1);
        SetAt(d1, x, y);
        // The graphic gets vertex 2 as second origin, vertex 3 as the point that follows the
        // pointer, and two more at the same place. anchor_ and moving_ are pointed at these before
        // direction_ is disposed, as they referred to its vertices until now.
        anchor_ = AppendVertex(graphic_, x, y, 0xC2);
        moving_ = AppendVertex(graphic_, x, y, 0xC2);
        AppendVertex(graphic_, x, y, 0x92);
        AppendVertex(graphic_, x, y, 0x02);
        GraphicDispose(&direction_);
        GraphicGetFields(graphic_)->closed = 0;
        ShowDimension(graphic_);
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    case 4: {
        HideDimension(graphic_);
        directionAngle_ = 0;
        pickMode_ = 0;
        measureMode_ = 2;
        if (moving_)
            SetAt(moving_, x, y);
        return CommitLinear();
    }
    case 5:
    case 6:
        return PickOrigins(x, y, step == 5);
    default:
        return kResultHandled;
    }
}

// Commits the finished dimension, links it to what it measures and starts the next one.
int CRotatedDimensionTool::CommitLinear() {
    if (!graphic_)
        return Start(nullptr);
    GraphicGetFields(graphic_)->closed = 0;
    if (prGraphicGetFlags(graphic_) & GF_REGEN)
        GraphicRegen(graphic_);
    ReadArrowsInside(graphic_);
    Graphic* committing = graphic_;
    if (!CommitGraphic(0)) {
        // ReadArrowsInside has already recorded this graphic. As it did not get into the drawing,
        // the record is removed again.
        if (DrawingGetFields(drawing_)->lastLinearDimension == committing)
            DrawingGetFields(drawing_)->lastLinearDimension = nullptr;
        return kResultOutOfMemory;
    }
    Graphic* added = lastGraphic_;
    DrawingGetFields(drawing_)->lastLinearDimension = added;
    // Vertices 1 and 2 are the two origins.
    LinkAt(added, {1, 2});
    const int mode = DrawingMode();
    // A picked subject is looked up again by its id instead of using the held pointer. Arcs not
    // flagged GF_UNLIMITED are associated with the dimension, both the subject itself and those
    // among its children.
    if (picked_ && (mode == 1 || mode == 2) && Associative()) {
        if (Graphic* subject = DrawingGetGraphicFromID(drawing_, GraphicGetID(picked_))) {
            auto linkArc = [&](Graphic* arc) {
                if (GraphicGetFields(arc)->kind == GK_ARC && !(prGraphicGetFlags(arc) & GF_UNLIMITED))
                    ArcAddAssociate(arc, added, drawing_);
            };
            linkArc(subject);
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(subject, &cursor, 0, GF_NORMAL); child;
                 child = GraphicNext(subject, &cursor, 0, GF_NORMAL))
                linkArc(child);
        }
    }
    picked_ = nullptr;
    return Start(nullptr) | kResultPointCommitted;
}

// Gets both origins from one click on a graphic. Step 5 measures the picked segment or arc, step 6
// the extent of the picked entity along the direction. Success leads to step 4, the same state
// that two clicked origins reach.
int CRotatedDimensionTool::PickOrigins(double x, double y, bool segment) {
    Vertex point{};
    point.x = x;
    point.y = y;
    Graphic* picked = nullptr;
    Graphic* temporary = nullptr;
    Vertex* d0 = direction_ ? GraphicVertexAt(direction_, 0) : nullptr;
    Vertex* d1 = direction_ ? GraphicVertexAt(direction_, 1) : nullptr;
    if (segment) {
        measureMode_ = 2;
        directionAngle_ = 0;
        temporary = DimPickSegment(drawing_, GetViewport(), &point, &picked);
    } else {
        // Direction points closer than 1e-7 give no usable angle, so the extent is taken in mode 1
        // with angle 0. Otherwise mode 0 uses the angle from the second direction point towards
        // the first.
        if (d0 && d1 && std::hypot(d0->x - d1->x, d0->y - d1->y) > 1e-7) {
            directionAngle_ = std::atan2(d0->y - d1->y, d0->x - d1->x);
            measureMode_ = 0;
        } else {
            directionAngle_ = 0;
            measureMode_ = 1;
        }
        temporary = DimPickEntityExtent(drawing_, GetViewport(), &point, &picked, directionAngle_, measureMode_);
    }
    if (OutOfMemory()) {
        GraphicDispose(&temporary);
        return kResultOutOfMemory;
    }
    if (!temporary) {
        // Nothing was hit: undo the increment made in OnPoint so the same pick step waits for
        // another click. Clearing moving_ makes OnMove return early meanwhile.
        --step_;
        picked_ = nullptr;
        moving_ = anchor_ = nullptr;
        directionAngle_ = 0;
        measureMode_ = 2;
        pickMode_ = 1;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    if (!d0 || !d1 || !graphic_) {
        GraphicDispose(&temporary);
        Beep();
        return Start(nullptr);
    }
    HideDirection();
    ClearFlags(d1, VF_PEN_DOWN);
    Vertex* v0 = GraphicVertexAdd(graphic_, d0);
    Vertex* v1 = GraphicVertexAdd(graphic_, d1);
    if (!v0 || !v1) {
        GraphicDispose(&temporary);
        return kResultOutOfMemory;
    }
    const double dx = d1->x - d0->x, dy = d1->y - d0->y, h = std::hypot(dx, dy);
    // Unit vector along the measuring axis, the same 90 degree turn as in step 2. It is zero when
    // the direction points coincide.
    const double nx = h > 0 ? dy / h : 0.0, ny = h > 0 ? -dx / h : 0.0;
    const bool arc = GraphicGetFields(temporary)->kind == GK_ARC;
    Vertex* v2 = GraphicVertexAdd(graphic_, v1);
    if (!v2) {
        GraphicDispose(&temporary);
        return kResultOutOfMemory;
    }
    bool complete = false;
    if (!arc || !segment) {
        const Vertex* a = GraphicVertexAt(temporary, 0);
        const Vertex* b = GraphicVertexAt(temporary, 1);
        SetAt(v1, a->x, a->y);
        SetAt(v2, b->x, b->y);
    } else {
        ArcParams p{};
        ArcGetCRRSERotF(temporary, nullptr, &p);
        complete = p.complete != 0;
        if (complete) {
            SetAt(v0, p.centerX, p.centerY);
            double ux = nx, uy = ny;
            if (h <= 1e-7) {
                // Without a direction, a circle is measured across its vertical diameter. The
                // tolerance grows with the radius, and 1.0 is its lower bound for small circles.
                const bool circular = std::fabs(p.major - p.minor) <= 1e-12 * std::max(1.0, p.major);
                if (circular) {
                    ux = 0;
                    uy = 1;
                } else {
                    // The axis within 45 degrees of the pick point's direction.
                    const double px = x - p.centerX, py = y - p.centerY, ph = std::hypot(px, py);
                    // Cosine of the angle between pick point and major axis, ignoring sign. For
                    // rotation 0, a pick at (3,1) from the centre gives 0.95, above 0.71, and
                    // selects the major axis; (1,3) gives 0.32 and selects the minor one. A pick
                    // exactly on the centre counts as 1 and takes the major axis.
                    const double cosine = ph > 0 ? std::fabs(px * std::cos(p.rotation) + py * std::sin(p.rotation)) / ph : 1.0;
                    const double axis = cosine > std::cos(kPi / 4) ? p.rotation : p.rotation + kPi / 2;
                    ux = std::cos(axis);
                    uy = std::sin(axis);
                }
            }
            EllipseEnds(p, ux, uy, v1, v2);
        } else {
            Vertex start{}, end{};
            ArcGetXStartVertex(temporary, nullptr, &start);
            ArcGetXEndVertex(temporary, nullptr, &end);
            SetAt(v1, start.x, start.y);
            SetAt(v2, end.x, end.y);
        }
    }
    // Vertex 0 fixes the measuring axis as in the clicked route: one unit from vertex 1 along it,
    // or on the second origin when there is no direction.
    if (!complete) {
        if (h <= 1e-7)
            SetAt(v0, v2->x, v2->y);
        else
            SetAt(v0, v1->x + nx, v1->y + ny);
    }
    GraphicDispose(&temporary);
    // Vertex 2 was added from vertex 1, so it needs the flags that step 3 gives a clicked second
    // origin.
    v2->flags = 0xC2;
    anchor_ = v2;
    moving_ = AppendVertex(graphic_, x, y, 0xC2);
    AppendVertex(graphic_, x, y, 0x92);
    AppendVertex(graphic_, x, y, 0x02);
    picked_ = picked;
    GraphicGetFields(graphic_)->closed = 0;
    GraphicDispose(&direction_);
    ShowDimension(graphic_);
    // Overrides the 6 or 7 that OnPoint's increment left behind.
    step_ = 4;
    return OutOfMemory() ? kResultOutOfMemory : (kResultHandled | kResultLocalMenu);
}

// Moves the rubber band in steps 1 and 3 and the dimension line in step 4. Each preview is hidden
// before its vertices change and shown afterwards, so that hiding works on the geometry that was
// drawn.
int CRotatedDimensionTool::OnMove(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (!drawing_ || !moving_)
        return kResultFields;
    if (step_ == 1 || step_ == 3) {
        HideDirection();
        SetAt(moving_, x, y);
        ShowDirection();
    } else if (step_ == 4 && graphic_) {
        HideDimension(graphic_);
        SetAt(moving_, x, y);
        Vertex* v0 = GraphicVertexAt(graphic_, 0);
        Vertex* v1 = GraphicVertexAt(graphic_, 1);
        Vertex* v2 = GraphicVertexAt(graphic_, 2);
        // For a picked entity's extent the origins are worked out again on each move, with the
        // pointer as reference. A segment pick has measureMode_ 2 and keeps its origins.
        if (pickMode_ && picked_ && (measureMode_ == 0 || measureMode_ == 1)) {
            const Vertex kept1 = *v1, kept2 = *v2;
            // Both origins are made equal first. If they still coincide after the call in mode 1,
            // there is no extent to measure and the previous origins are put back.
            SetAt(v2, v1->x, v1->y);
            Vertex pointer{};
            pointer.x = x;
            pointer.y = y;
            DimEntityExtentNear(picked_, &pointer, directionAngle_, v1, v2, measureMode_);
            if (measureMode_ == 1 && v1->x == v2->x && v1->y == v2->y) {
                SetAt(v1, kept1.x, kept1.y);
                SetAt(v2, kept2.x, kept2.y);
            }
            if (measureMode_ == 1)
                SetAt(v0, v2->x, v2->y);
            else
                SetAt(v0, v1->x + std::sin(directionAngle_), v1->y - std::cos(directionAngle_));
        }
        ShowDimension(graphic_);
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CRotatedDimensionTool::StepBack() {
    HideDirection();
    return CDimensionTool::StepBack();
}

// The base class's answer is dropped. Picking a graphic in steps 5 and 6 works without snap, and
// so do the steps after the direction while ortho is on.
int CRotatedDimensionTool::WantsSnap() {
    CDimensionTool::WantsSnap();
    if (pickMode_ && (step_ == 5 || step_ == 6))
        return 0;
    return orthoOn_ && step_ > 1 ? 0 : 1;
}

// Finishes the current step from the fields instead of a click. From step 3 on, the point under
// the pointer is taken as clicked; before that, the typed angle supplies the direction.
int CRotatedDimensionTool::OnFinish() {
    angle_ = GetAngleField();
    length_ = GetLengthField();
    if (moving_ && step_ > 2) {
        angleTyped_ = lengthTyped_ = 0;
        const int result = OnPoint(moving_->x, moving_->y, 0);
        // The whole mask is compared, so a result that shares just some of its bits is not taken
        // for a failure.
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
    } else {
        const double a = angle_;
        typedDirectionAngle_ = a;
        int result = 0;
        // With the first direction point set, the second goes one unit from it along the angle.
        // Otherwise both are supplied, from (0,0) to (cos a, sin a), which also replaces a
        // direction already given.
        if (step_ == 1 && direction_) {
            const Vertex* d0 = GraphicVertexAt(direction_, 0);
            result = OnPoint(d0->x + std::cos(a), d0->y + std::sin(a), kPresetClick);
        } else {
            step_ = 0;
            anchor_ = moving_ = nullptr;
            result = OnPoint(0, 0, kPresetClick);
            if ((result & kResultOutOfMemory) != kResultOutOfMemory)
                result = OnPoint(std::cos(a), std::sin(a), kPresetClick);
        }
        angle_ = a;
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
    }
    angleTyped_ = lengthTyped_ = 0;
    return kResultHandled | kResultFields | kResultPrompt | kResultLocalMenu;
}

// While the direction is being taken this is its first point; in step 2 it is its second.
Vertex* CRotatedDimensionTool::GetCurrentPoint() {
    if (!direction_)
        return nullptr;
    if (step_ == 1)
        return GraphicVertexAt(direction_, 0);
    if (step_ == 2)
        return GraphicVertexAt(direction_, 1);
    return nullptr;
}

int CRotatedDimensionTool::GetPromptId() {
    static const int kPrompts[] = {28754, 28755, 28756, 28757, 28758, 28759, 28828};
    return step_ >= 0 && step_ <= 6 ? kPrompts[step_] : 28754;
}

// Chooses items by prompt id rather than by step, so a tool that overrides GetPromptId changes its
// menu too. The preset tools answer 28756 before the first origin and thus offer both pick items
// at once. A return of 0 ends the list.
uint32_t CRotatedDimensionTool::MenuItem(int index) {
    const int prompt = GetPromptId();
    switch (prompt) {
    case 28754:
    case 28755:
        return index == 0 ? (37016 | kMenuItemDisabled) : index == 1 ? (37040 | kMenuItemDisabled) : 0;
    case 28756:
        return index == 0 ? 37016 : index == 1 ? 37040 : 0;
    case 28759:
        return index == 0 ? (37016 | kMenuItemChecked) : index == 1 ? 37040 : 0;
    case 28828:
        return index == 0 ? 37016 : index == 1 ? (37040 | kMenuItemChecked) : 0;
    case 28760:
        return index == 0 ? 37017 : 0;
    case 28761:
        // Asking for this item also takes the first marker off the screen.
        if (index == 0)
            HideFirstMarker();
        return index == 0 ? (37017 | kMenuItemChecked) : 0;
    default:
        return 0;
    }
}

uint32_t CRotatedDimensionTool::GetFirstLocalMenuItem() {
    menuScan_ = 1;
    return MenuItem(0);
}

// GetFirstLocalMenuItem must run before this, as it sets the scan to index 1.
uint32_t CRotatedDimensionTool::GetNextLocalMenuItem() {
    return MenuItem(menuScan_++);
}

// Items 0 and 1 switch between the pick steps: item 0 means step 5 and mode 1, item 1 means step 6
// and mode 2. Choosing the one already active turns picking off and starts over.
int CRotatedDimensionTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index == 0 || index == 1) {
        const int pickStep = index == 0 ? 5 : 6;
        if (step_ != pickStep) {
            step_ = pickStep;
            pickMode_ = 1;
            SetDrawingMode(index + 1);
            return kResultHandled | kResultPrompt | kResultLocalMenu;
        }
        pickMode_ = 0;
        SetDrawingMode(0);
        return Start(nullptr);
    }
    if (graphic_) {
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
    }
    return Start(nullptr);
}

void CRotatedDimensionTool::RedrawPreview() {
    CTool::RedrawPreview();
    if (firstMarkerShown_) {
        if (Viewport* viewport = GetViewport())
            firstMarker_.Show(viewport);
    }
    // Both previews count as not drawn from here on, so the calls below draw them anew.
    previewHidden_ = 1;
    directionShown_ = 0;
    if (!drawing_ || !moving_)
        return;
    if (step_ == 1 || step_ == 3)
        ShowDirection();
    else if (step_ == 4)
        ShowDimension(graphic_);
}

// ---------------- Horizontal, Vertical, Parallel ----------------

int CPresetDimensionTool::Reset(Drawing* drawing) {
    DisposeHelpers();
    menuScan_ = 0;
    picked_ = nullptr;
    directionAngle_ = preset_.directionAngle;
    measureMode_ = preset_.measureMode;
    const int result = CDimensionTool::Start(drawing);
    step_ = 0;
    pickMode_ = 0;
    return result;
}

// Passes the two preset points through steps 0 and 1. The calls name the base class so that they
// do not land in the OnPoint below and recurse.
int CPresetDimensionTool::RunPresetClicks() {
    int result = CRotatedDimensionTool::OnPoint(preset_.x1, preset_.y1, kPresetClick);
    if ((result & kResultOutOfMemory) != kResultOutOfMemory)
        result = CRotatedDimensionTool::OnPoint(preset_.x2, preset_.y2, kPresetClick);
    // The preset points are no points of the user's: the first origin is not measured from them.
    anchor_ = nullptr;
    return result;
}

int CPresetDimensionTool::Start(Drawing* drawing) {
    int result = Reset(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    directionAngle_ = 0;
    measureMode_ = preset_.measureMode == 1 ? 1 : 2;
    const int mode = DrawingMode();
    // A stored pick mode goes straight to its pick step, before the preset points have been fed
    // in; OnPoint makes up for that.
    if (mode == 1 || mode == 2) {
        step_ = mode == 1 ? 5 : 6;
        pickMode_ = 1;
    }
    return result;
}

// Feeds the preset direction in just before the user's first point, which then acts as the first
// origin or as the pick.
int CPresetDimensionTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        const int result = RunPresetClicks();
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
    } else if (step_ == 5 || step_ == 6) {
        // PickOrigins needs the direction group, so it is built afresh for each pick click,
        // including a retry after a miss. Reset puts step_ back to 0, hence the saved step is
        // restored afterwards.
        const int pickStep = step_;
        const int result = Reset(nullptr);
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
        pickMode_ = 1;
        const int preset = RunPresetClicks();
        if ((preset & kResultOutOfMemory) == kResultOutOfMemory)
            return preset;
        step_ = pickStep;
        pickMode_ = 1;
    }
    return CRotatedDimensionTool::OnPoint(x, y, keys);
}

// Unlike the rotated tool, ortho turns snap off from the first step, since the user places no
// direction points here.
int CPresetDimensionTool::WantsSnap() {
    CDimensionTool::WantsSnap();
    if (pickMode_ && (step_ == 5 || step_ == 6))
        return 0;
    return orthoOn_ ? 0 : 1;
}

// Steps 0 to 2 share the first origin's prompt, because the direction steps are never seen by the
// user.
int CPresetDimensionTool::GetPromptId() {
    switch (step_) {
    case 3:
        return 28757;
    case 4:
        return 28758;
    case 5:
        return 28759;
    case 6:
        return 28828;
    default:
        return 28756;
    }
}

int CPresetDimensionTool::GetPromptHelpId() {
    switch (step_) {
    case 3:
        return preset_.helpIds[1];
    case 4:
        return preset_.helpIds[2];
    case 5:
        return preset_.helpIds[3];
    case 6:
        return preset_.helpIds[4];
    default:
        return preset_.helpIds[0];
    }
}

// The preset points (0,1) and (0,0) run vertically, and step 2 turns them into a horizontal
// measuring axis: an origin at (5,5) gets vertex 0 at (4,5).
CHorizontalDimensionTool::CHorizontalDimensionTool()
    : CPresetDimensionTool(32789, {0, 1, 0, 0, kPi / 2, 2, {29340, 29341, 29342, 29343, 29344}}) {}

// The points (1,0) and (0,0) give a vertical axis in the same way: an origin at (5,5) gets vertex
// 0 at (5,6).
CVerticalDimensionTool::CVerticalDimensionTool()
    : CPresetDimensionTool(32794, {1, 0, 0, 0, 0, 2, {29359, 29360, 29361, 29362, 29363}}) {}

// Coinciding preset points mean no direction, so the origins themselves determine the axis in step
// 3 or in PickOrigins.
CParallelDimensionTool::CParallelDimensionTool()
    : CPresetDimensionTool(32790, {0, 0, 0, 0, 0, 1, {29308, 29309, 29310, 29311, 29312}}) {}

// The second origin snaps even with ortho on; it also becomes vertex 0 and so sets the measuring
// axis.
int CParallelDimensionTool::WantsSnap() {
    const int result = CPresetDimensionTool::WantsSnap();
    return step_ == 3 ? 1 : result;
}
