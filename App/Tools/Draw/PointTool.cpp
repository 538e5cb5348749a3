/*
 * Places marker entities, one per click. Each new graphic gets a single vertex that OnMove shifts
 * under the pointer and OnPoint fixes, commits and follows with a restart for the next marker. The
 * preview is drawn and erased by the same base call, so previewShown_ and hasPosition_ must track
 * what is on screen.
 */
#include "Tools/Draw/PointTool.h"

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "platform/Resources.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::OutOfMemory;

namespace {

const platform::StringResource kPointStrings[] = {
    {28715, "Define the position of the marker"},
};
[[maybe_unused]] const bool kPointStringsRegistered =
    (platform::RegisterStringResources(kToolStringModule, kPointStrings, std::size(kPointStrings)), true);

// Marks pendingType_ as already stored; it must stay distinct from every real symbol type, which
// run from 0 to 4.
constexpr uint16_t kWritten = 0xFFFF;

} // namespace

CPointTool::CPointTool(uint16_t type) : pendingType_(type) {
    regenMethod_ = drawtools::RegenMethodNamed("KDW30POINT");
    automaticNewGraphic_ = 1;
}

int CPointTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if ((result & kResultOutOfMemory) == kResultOutOfMemory || (result & kResultFinished))
        return result;
    return kResultCursor;
}

int CPointTool::NewGraphic() {
    // The variable is written before the graphic is made, and the style tree's point entry is
    // filled from it again: the new point takes its symbol from there, so the tool's first point
    // has it too.
    if (pendingType_ != kWritten && drawing_) {
        drawtools::WriteEntityVariable(drawing_, drawtools::kVarPointType, pendingType_, regenMethod_);
        pendingType_ = kWritten;
    }
    if (!CGraphicTool::NewGraphic())
        return graphic_ != nullptr;
    // The vertex starts at the origin only as a placeholder. Clearing both flags below keeps it
    // from being drawn there before the first pointer move.
    if (!drawtools::AddVertex(graphic_, 0, 0))
        return 0;
    previewShown_ = hasPosition_ = 0;
    return graphic_ != nullptr;
}

void CPointTool::ShowPreview() {
    if (hasPosition_ && GetViewport()) {
        CGraphicTool::ShowPreview();
        previewShown_ = 1;
    }
}

// Drawing a second time erases the first, so without the previewShown_ test a stray call would
// paint a marker instead of removing one.
void CPointTool::HidePreview() {
    if (previewShown_ && hasPosition_ && GetViewport()) {
        CGraphicTool::ShowPreview();
        previewShown_ = 0;
    }
}

int CPointTool::OnMove(double x, double y, unsigned) {
    if (!graphic_)
        return kResultHandled;
    // The erase has to come before the vertex moves, because it must repeat the drawing at the old
    // coordinates.
    HidePreview();
    hasPosition_ = 1;
    Vertex* at = GraphicVertexAt(graphic_, 0);
    if (at && (DoubleVsDouble(&at->x, &x) != 0 || DoubleVsDouble(&at->y, &y) != 0)) {
        VertexSet(at, x, y, 0);
        GraphicSetDirty(graphic_, 1);
    }
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CPointTool::OnPoint(double x, double y, unsigned) {
    step_ = 0;
    HidePreview();
    Vertex* at = graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
    if (!at)
        return kResultOutOfMemory;
    VertexSet(at, x, y, 0);
    lastX_ = x;
    lastY_ = y;
    GraphicSetDirty(graphic_, 1);
    if (OutOfMemory() || !CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kResultPointCommitted;
}

const PropertyStyleDescriptor* CPointTool::GetPropertyStyle() {
    return &drawtools::kPointStyle;
}
