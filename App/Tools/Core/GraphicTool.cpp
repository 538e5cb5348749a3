/*
 * Ownership of graphic_ passes from the tool to the drawing when GraphicAdd succeeds. The pointer
 * is then cleared, so that neither Start nor the destructor disposes of what the drawing now
 * holds. Start makes the first graphic for tools that ask for one, CommitGraphic the next, and
 * OnFinish adds the last and restarts with no drawing. The preview is a toggle, so a change to a
 * shown graphic belongs between a hide and a show.
 */
#include "Tools/Core/GraphicTool.h"

#include <string>

#include "kddb/AppCallbacks.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"

CGraphicTool::~CGraphicTool() {
    GraphicDispose(&graphic_);
}

int CGraphicTool::Start(Drawing* drawing) {
    if (drawing && drawing != drawing_)
        lastGraphic_ = nullptr;
    // Comes before CTool::Start, while drawing_ and the viewport are still the ones the preview
    // was drawn with.
    if (graphic_) {
        HidePreview();
        GraphicDispose(&graphic_);
    }
    const int result = CTool::Start(drawing);
    if (automaticNewGraphic_ && !(result & kResultFinished) && drawing_ && !NewGraphic())
        return kResultOutOfMemory;
    return result;
}

int CGraphicTool::OnFinish() {
    if (!CanCommit())
        return kResultHandled;
    HidePreview();
    ApplyDefaultStyleTree(graphic_, drawing_);
    GraphicAttach(graphic_, nullptr);
    if (!GraphicAdd(DrawingGetGraphic(drawing_), graphic_)) {
        // The tool ends, and the failure is reported: both bits.
        GraphicAttach(graphic_, drawing_);
        return kResultOutOfMemory;
    }
    if (Viewport* viewport = GetViewport())
        GraphicDrawEx2(graphic_, nullptr, viewport, 1, 1);
    AddGraphicUndoStep(drawing_, graphic_, static_cast<unsigned>(commandId_), 1);
    graphic_ = nullptr;
    return Start(nullptr);
}

int CGraphicTool::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    // The old look must be erased before the style changes; a second XOR pass in the new style
    // would not cancel the first.
    if (drawing_ && graphic_) {
        HidePreview();
        ApplyDefaultStyleTree(graphic_, drawing_);
        ShowPreview();
    }
    const int result = CTool::OnVariableChanged(code, notice);
    if (notice && notice->variableId == 20669 && drawing_ && graphic_) {
        const uint16_t layer = GraphicGetLayer(graphic_);
        if (layer != 0 && layer != 0xFFFF && LayerGetReadOnly(drawing_, layer)) {
            platform::Host().MessageBox(LoadToolString(28941), "", platform::kMbOk | platform::kMbIconExclamation);
            if (ToolShell* shell = GetDrawingFunctionShell())
                shell->SendCommand(39246); // the Layers dialog
        }
    }
    return result;
}

void CGraphicTool::RedrawPreview() {
    CTool::RedrawPreview();
    ShowPreview();
}

void CGraphicTool::ShowPreview() {
    if (drawing_ && graphic_) {
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 4, 1);
    }
}

void CGraphicTool::HidePreview() {
    // A second XOR pass restores the pixels, so a hide with no show before it would put the
    // preview on the screen.
    ShowPreview();
}

const PropertyStyleDescriptor* CGraphicTool::GetPropertyStyle() {
    static const PropertyStyleDescriptor kGeneric{"Generic Properties", GK_GROUP};
    return &kGeneric;
}

int CGraphicTool::NewGraphic() {
    // Overwrites graphic_ without disposing of it, so callers must have given it up first, as
    // Start and CommitGraphic do.
    graphic_ = NewToolGraphic(nullptr, drawing_, graphicKind_, regenMethod_);
    return graphic_ != nullptr;
}

int CGraphicTool::CommitGraphic(int next) {
    if (Viewport* viewport = GetViewport())
        GraphicDrawEx2(graphic_, nullptr, viewport, 1, 1);
    GraphicAttach(graphic_, nullptr);
    Graphic* added = GraphicAdd(DrawingGetGraphic(drawing_), graphic_);
    if (!added) {
        // After a failed add the graphic is attached again and stays in graphic_, still owned by
        // the tool.
        GraphicAttach(graphic_, drawing_);
        return 0;
    }
    lastGraphic_ = added;
    graphic_ = nullptr;
    if (KDDBResult(1) == RESULT_OUT_OF_MEMORY)
        return 0;
    AddGraphicUndoStep(drawing_, added, static_cast<unsigned>(commandId_), 1);
    if (next && automaticNewGraphic_)
        return NewGraphic();
    return 1;
}
