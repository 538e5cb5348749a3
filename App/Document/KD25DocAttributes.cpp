// The attributes of the document's selection: what the attribute controls and the text style buttons
// show and change.
#include "Document/KD25Doc.h"

#include "Common/AppServices.h"
#include "Document/SelectionAttributes.h"
#include "Tools/Core/Tool.h"
#include "Tools/Core/ToolManager.h"
#include "kddb/Viewport.h"
#include "platform/CmdTarget.h"

namespace {

constexpr int kSelectCommand = 35999;

Viewport* FirstViewport(Drawing* drawing) {
    Viewport* cursor = nullptr;
    return drawing != nullptr ? DrawingViewportFirst(drawing, &cursor) : nullptr;
}

// The current tool hears that a style changed; after a change of text it starts again on the
// drawing when the Select tool lies in the tool stack (the selection's frames follow the texts).
SelectionChangeHook ToolNotice(AppServices* services, Drawing* drawing) {
    return [services, drawing](bool styleChanged, bool textChanged) {
        CToolManager* tools = services != nullptr ? services->Tools() : nullptr;
        CTool* tool = tools != nullptr ? tools->GetCurrentTool() : nullptr;
        if (tool == nullptr || !styleChanged)
            return;
        tool->OnVariableChanged(0, nullptr);
        if (textChanged && tools->GetCurrentTool() != nullptr &&
            tools->GetCurrentTool()->IsInStack(kSelectCommand))
            tools->RestartTool(drawing);
    };
}

} // namespace

int32_t CKD25Doc::GetSelectionColor(unsigned id) const {
    return ::GetSelectionColor(drawing_, id);
}

int32_t CKD25Doc::GetSelectionStyle(unsigned id, SelectionStyleText* out) const {
    return ::GetSelectionStyle(drawing_, id, out);
}

int CKD25Doc::SetSelectionColor(unsigned id, uint32_t color) {
    return ::SetSelectionColor(drawing_, FirstViewport(drawing_), id, color, ToolNotice(services_, drawing_));
}

int CKD25Doc::SetSelectionStyle(unsigned id, int32_t value, const char* face, double height) {
    return ::SetSelectionStyle(drawing_, FirstViewport(drawing_), id, value, face, height,
                               ToolNotice(services_, drawing_));
}

int CKD25Doc::GetTextToggleState(unsigned command) const {
    return ::GetTextToggleState(drawing_, command);
}

int CKD25Doc::SetTextToggle(unsigned command, bool on) {
    return ::SetTextToggle(drawing_, FirstViewport(drawing_), command, on, ToolNotice(services_, drawing_));
}

// The text style buttons: switched on unless on already.
void CKD25Doc::OnTextToggle(unsigned id) {
    SetTextToggle(id, GetTextToggleState(id) != 1);
}

void CKD25Doc::OnUpdateTextToggle(ui::CmdUI& ui) {
    const int state = GetTextToggleState(ui.Id());
    ui.Enable(state != 3);
    ui.SetCheck(state == 1 ? 1 : state == 2 ? 2 : 0);
}
