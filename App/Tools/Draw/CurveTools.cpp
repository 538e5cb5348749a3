/*
 * Sets the curve type for spline and Bezier entities and records free-hand strokes. The curve
 * tools add just one variable write ahead of their first graphic and leave the rest to their base.
 * A sketch starts with two vertices at the first point, grows with each move, and is committed at
 * the second point, which starts the tool again. Its vertex pointers refer to vertices inside the
 * current graphic, so Start has to clear them.
 */
#include "Tools/Draw/CurveTools.h"

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::Move;
using drawtools::OutOfMemory;

namespace {

// Marks the pending type as already written; it must differ from the types the tools pass, 0 and
// 1.
constexpr uint16_t kWritten = 0xFFFF;

} // namespace

// ---------------- Spline and Bezier ----------------

CCurveTool::CCurveTool(uint16_t curveType, int commandId, int helpBase)
    : pendingType_(curveType), helpBase_(helpBase) {
    regenMethod_ = drawtools::RegenMethodNamed("KDW30CURVE");
    commandId_ = commandId;
}

const PropertyStyleDescriptor* CCurveTool::GetPropertyStyle() {
    return &drawtools::kCurveStyle;
}

int CCurveTool::NewGraphic() {
    // The variable is written before the graphic is made, and the style tree's curve entry is
    // filled from it again: the new curve takes its type from there, so the tool's first curve is
    // of its type too.
    if (pendingType_ != kWritten && drawing_) {
        drawtools::WriteEntityVariable(drawing_, drawtools::kVarSplineType, pendingType_, regenMethod_);
        // Set only after a write, so a call made without a drawing leaves the type pending for the
        // next one.
        pendingType_ = kWritten;
    }
    return CGraphicTool::NewGraphic();
}

// ---------------- Sketch ----------------

CSketchTool::CSketchTool() {
    automaticNewGraphic_ = 1;
}

int CSketchTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    // The full mask is compared, so a result sharing only some of its bits does not count as out
    // of memory.
    if ((result & kResultOutOfMemory) == kResultOutOfMemory || (result & kResultFinished))
        return result;
    previous_ = last_ = nullptr;
    return result;
}

int CSketchTool::OnPoint(double x, double y, unsigned) {
    if (last_)
        Move(last_, x, y);
    const int before = step_++;
    if (before == 0) {
        if (!graphic_)
            return kResultOutOfMemory;
        // Two vertices start at the same place: the first fixes the beginning of the stroke and
        // the second is the one OnMove extends.
        previous_ = drawtools::AddVertex(graphic_, x, y);
        last_ = previous_ ? drawtools::AddVertex(graphic_, x, y) : nullptr;
        return last_ ? kResultHandled : kResultOutOfMemory;
    }
    if (before == 1) {
        if (OutOfMemory())
            return kResultOutOfMemory;
        // The stroke on screen was drawn piece by piece, so its area is invalidated before the
        // finished graphic is committed.
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        return Start(nullptr);
    }
    Move(previous_, x, y);
    Move(last_, x, y);
    return kResultHandled;
}

int CSketchTool::OnMove(double x, double y, unsigned) {
    if (!graphic_ || step_ == 0 || !last_)
        return kResultHandled;
    Vertex* at = VertexNewEx(x, y, 0);
    if (!at)
        return kResultOutOfMemory;
    // A pointer that has not moved adds nothing, which keeps repeated vertices out of the stroke.
    if (VertexEqual(at, last_)) {
        VertexDispose(&at);
        return kResultHandled;
    }
    previous_ = last_;
    last_ = GraphicVertexAdd(graphic_, at);
    if (!last_) {
        VertexDispose(&at);
        return kResultOutOfMemory;
    }
    // The new piece is drawn at once, for good: the stroke is never erased while it grows.
    if (Viewport* viewport = GetViewport()) {
        if (Graphic* piece = NewToolGraphic(nullptr, drawing_, graphicKind_, regenMethod_)) {
            GraphicVertexAdd(piece, previous_);
            GraphicVertexAdd(piece, last_);
            GraphicDrawEx2(piece, nullptr, viewport, 1, 1);
            GraphicDispose(&piece);
        }
    }
    // The old end moves to the new point only after the piece was drawn, or the piece would have
    // no length. The stroke thus ends in a doubled vertex: start A with moves to B and C gives A,
    // B, C, C.
    VertexSet(previous_, at->x, at->y, at->z);
    VertexDispose(&at);
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

void CSketchTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

void CSketchTool::ShowPreview() {
    if (drawing_ && graphic_) {
        // Normal mode can be repeated over the stroke without erasing it, as XOR would.
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 1, 1);
    }
}

void CSketchTool::HidePreview() {
    CGraphicTool::ShowPreview();
}

const PropertyStyleDescriptor* CSketchTool::GetPropertyStyle() {
    return &drawtools::kCurveStyle;
}
