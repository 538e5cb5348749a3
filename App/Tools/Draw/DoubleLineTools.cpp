/*
 * Drawing tools that reuse the line, rectangle and polygon tools but give their graphics the
 * double-line regen method, together with a polygon that grows click by click. The double tools
 * look the method id up when constructed and name their property style; most clicks then run in
 * the base classes. The polygon edits a ring that has belonged to the drawing since the second
 * click and is kept in lastGraphic_, while graphic_ holds a separate rubber band from the newest
 * point through the pointer to the first one.
 */
#include "Tools/Draw/DoubleLineTools.h"

#include <cmath>

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::kDoubleLineStyle;
using drawtools::Move;
using drawtools::OutOfMemory;

namespace {

constexpr char kDoubleLineMethod[] = "KDW25DBLLINE";

} // namespace

// ---------------- Double Line ----------------

CDoubleLineTool::CDoubleLineTool() {
    // The id is looked up once, at construction, in the current App. It is 0 when there is no App
    // or the method is not loaded, so the plug-in has to be loaded before the tool is created.
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

int CDoubleLineTool::Start(Drawing* drawing) {
    lastGraphic_ = nullptr;
    return CLineTool::Start(drawing);
}

int CDoubleLineTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ != 0)
        return CLineTool::OnPoint(x, y, keys);
    // The first point takes no lock: the double line starts with both ends at the click.
    if (!BeginRubberBand(x, y, x, y))
        return kResultOutOfMemory;
    ShowPreview();
    // Recorded only once the band exists, so a failed first click leaves the step and the last
    // point unchanged.
    lastX_ = x;
    lastY_ = y;
    step_ = 1;
    return kResultPointCommitted | kResultHandled;
}

const PropertyStyleDescriptor* CDoubleLineTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

// ---------------- Double Multiline ----------------

CDoubleMultilineTool::CDoubleMultilineTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

const PropertyStyleDescriptor* CDoubleMultilineTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

// ---------------- Double rectangles ----------------

CDoubleRectangleTool::CDoubleRectangleTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

const PropertyStyleDescriptor* CDoubleRectangleTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

CDoubleRotatedRectangleTool::CDoubleRotatedRectangleTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

const PropertyStyleDescriptor* CDoubleRotatedRectangleTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

// ---------------- Double parallel and perpendicular ----------------

namespace {

// After a commit the restart has normally made the next graphic already; one is made only when it
// is missing, so that no graphic under construction is ever replaced (and lost).
int EnsureNextGraphic(CGraphicTool* tool, int result) {
    if ((result & kResultOutOfMemory) == kResultOutOfMemory)
        return kResultOutOfMemory;
    // Only a restarted tool qualifies: not finished, back at step 0, with a drawing but no
    // graphic. In the middle of a line the result passes through unchanged.
    if (!(result & kResultFinished) && tool->GetStep() == 0 && tool->GetDrawing() && !tool->GetGraphic() &&
        !tool->NewGraphic())
        return kResultOutOfMemory;
    return result;
}

} // namespace

CDoubleParallelTool::CDoubleParallelTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

int CDoubleParallelTool::OnPoint(double x, double y, unsigned keys) {
    return EnsureNextGraphic(this, CParallelLineTool::OnPoint(x, y, keys));
}

const PropertyStyleDescriptor* CDoubleParallelTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

CDoublePerpendicularTool::CDoublePerpendicularTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

int CDoublePerpendicularTool::OnPoint(double x, double y, unsigned keys) {
    return EnsureNextGraphic(this, CPerpendicularLineTool::OnPoint(x, y, keys));
}

const PropertyStyleDescriptor* CDoublePerpendicularTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}

// ---------------- Irregular Polygon ----------------

int CIrregularPolygonTool::Start(Drawing* drawing) {
    lastGraphic_ = nullptr;
    return CLineTool::Start(drawing);
}

void CIrregularPolygonTool::Invalidate(Graphic* graphic) {
    if (Viewport* viewport = GetViewport())
        GraphicDrawEx2(graphic, nullptr, viewport, 3, 1);
}

// Each click first settles the point, then extends the ring if there is one, then acts by step.
// With clicks A, B, C the ring goes from A, A, B after the second to C, A, B, C after the third,
// so a triangle has four vertices.
int CIrregularPolygonTool::OnPoint(double x, double y, unsigned) {
    // A locked length replaces the clicked distance, and the click gives only the direction unless
    // the angle is locked too. Length 5 with a click at offset (0, 2) gives offset (0, 5); a click
    // right on start_ falls back to angle 0.
    if (locked_[0] && start_) {
        double angle = angle_;
        if (!locked_[1]) {
            const double dx = x - start_->x, dy = y - start_->y;
            angle = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
        }
        angle_ = angle;
        x = start_->x + length_ * std::cos(angle);
        y = start_->y + length_ * std::sin(angle);
    }
    lastX_ = x;
    lastY_ = y;
    HidePreview();
    if (end_)
        Move(end_, x, y);
    Graphic* ring = lastGraphic_;
    if (ring) {
        Invalidate(ring);
        // Moving the first vertex to the new point and appending a copy of it adds the point and
        // keeps both ends of the ring equal.
        Vertex* first = GraphicVertexAt(ring, 0);
        Move(first, end_->x, end_->y);
        if (!GraphicVertexAdd(ring, first))
            return kResultOutOfMemory;
        Invalidate(ring);
    }
    const int before = step_++;
    if (before == 0) {
        if (!graphic_ || !drawtools::AddVertex(graphic_, x, y) || !BeginRubberBand(x, y, x, y))
            return kResultOutOfMemory;
        ShowPreview();
        return kResultPointCommitted | kResultHandled;
    }
    if (before == 1) {
        Graphic* added = graphic_;
        // The graphic is detached before it joins the drawing's own graphic. If that fails it is
        // attached again and stays with the tool in graphic_.
        GraphicAttach(added, nullptr);
        if (!GraphicAdd(DrawingGetGraphic(drawing_), added)) {
            GraphicAttach(added, drawing_);
            return kResultOutOfMemory;
        }
        graphic_ = nullptr;
        start_ = end_ = nullptr;
        lastGraphic_ = added;
        GraphicGetFields(added)->closed = 1;
        AddGraphicUndoStep(drawing_, added, static_cast<unsigned>(commandId_), 1);
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(added, nullptr, viewport, 1, 1);
        if (!NewGraphic())
            return kResultOutOfMemory;
        // Index 2 is the second click and index 0 still the first, which the next click
        // overwrites; the new band therefore keeps its own copy as its last vertex.
        Vertex* third = GraphicVertexAt(added, 2);
        Vertex* first = GraphicVertexAt(added, 0);
        if (!BeginRubberBand(third->x, third->y, third->x, third->y) ||
            !drawtools::AddVertex(graphic_, first->x, first->y))
            return kResultOutOfMemory;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultHandled);
    }
    // Both band ends restart at the new point. The band's last vertex stays on the first click, so
    // the preview shows the two edges that would close the ring.
    Move(start_, x, y);
    Move(end_, x, y);
    if (Viewport* viewport = GetViewport())
        GraphicDrawEx2(ring, nullptr, viewport, 1, 1);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultLocalMenu | kResultHandled);
}

int CIrregularPolygonTool::StepBack() {
    TakeBackCommitted();
    return Start(nullptr);
}

uint32_t CIrregularPolygonTool::MenuItem(int index) {
    static const unsigned kIds[] = {37019, 37020};
    // Without a ring the count is 0 and both items are gray. Two clicks make three vertices and
    // enable item 0; item 1 needs five, that is four clicks.
    const uint32_t count = lastGraphic_ ? GraphicVertexCount(lastGraphic_, 0, 0xFFFF) : 0;
    // One Step Back never takes the ring below a triangle.
    const bool enabled = count > (index == 0 ? 2u : 4u);
    return kIds[index] | (enabled ? 0 : (kMenuItemDisabled | kMenuItemGrayed));
}

uint32_t CIrregularPolygonTool::GetFirstLocalMenuItem() {
    menuScan_ = 1;
    return MenuItem(0);
}

uint32_t CIrregularPolygonTool::GetNextLocalMenuItem() {
    return menuScan_ < 2 ? MenuItem(menuScan_++) : 0;
}

// Item 0 ends the polygon as it stands, without the band's point. Item 1 drops the newest vertex
// and checks the count again itself instead of relying on the gray state.
int CIrregularPolygonTool::OnLocalMenuIndex(int index, const Vertex*) {
    Graphic* ring = lastGraphic_;
    if (index == 0)
        return ring ? Start(nullptr) : 0;
    if (index != 1 || !ring || GraphicVertexCount(ring, 0, 0xFFFF) <= 4 || !start_)
        return 0;
    TakeBackLastVertex(ring, true);
    return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultLocalMenu | kResultHandled);
}

// Finishing takes the band's current end as one more click, then restarts and leaves the ring in
// the drawing. Before the second click there is no ring to finish.
int CIrregularPolygonTool::OnFinish() {
    if (step_ < 2 || !end_)
        return kResultHandled;
    const int result = OnPoint(end_->x, end_->y, 0);
    if ((result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    if (lastGraphic_)
        Invalidate(lastGraphic_);
    lastGraphic_ = nullptr;
    return Start(nullptr);
}

int CIrregularPolygonTool::OnEnter() {
    return end_ ? OnPoint(end_->x, end_->y, 0) : kResultHandled;
}

int CIrregularPolygonTool::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    if (drawing_ && lastGraphic_) {
        GraphicSetProperties(lastGraphic_, drawing_);
        Invalidate(lastGraphic_);
    }
    return CGraphicTool::OnVariableChanged(code, notice);
}

CDoubleIrregularPolygonTool::CDoubleIrregularPolygonTool() {
    regenMethod_ = drawtools::RegenMethodNamed(kDoubleLineMethod);
}

const PropertyStyleDescriptor* CDoubleIrregularPolygonTool::GetPropertyStyle() {
    return &kDoubleLineStyle;
}
