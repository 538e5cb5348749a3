#include "Shell/SelectionAttributes.h"

#include <vector>

#include "kddb/Drawing.h"
#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "platform/UiResources.h"
#include "Shell/VariableIds.h"

namespace {

constexpr unsigned kIdsModify = 4394;
constexpr uint16_t kCurrentPenColor = 20671;   // $CECOLOR
constexpr uint16_t kCurrentBrushColor = 20673; // $CEBCOLOR

bool IsColorControl(unsigned id) {
    return id == kPenColorControl || id == kPenColorControl2 || id == kBrushColorControl;
}

uint32_t ColorOf(const Graphic* graphic, unsigned id) {
    return id == kBrushColorControl ? GraphicGetBrushColor(graphic) : GraphicGetPenColor(graphic);
}

void SetColorOf(Graphic* graphic, unsigned id, uint32_t color) {
    if (id == kBrushColorControl)
        GraphicSetBrushColor(graphic, color);
    else
        GraphicSetPenColor(graphic, color);
}

std::vector<Graphic*> Children(Graphic* parent, uint32_t filter) {
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* g = parent != nullptr ? GraphicFirst(parent, &cursor, 0, filter) : nullptr; g != nullptr;
         g = GraphicNext(parent, &cursor, 0, filter))
        children.push_back(g);
    return children;
}

// The common colour of the graphics: the first value, mixed when a later one differs.
int32_t CommonColor(const std::vector<Graphic*>& graphics, unsigned id) {
    int32_t common = kColorNone;
    for (const Graphic* g : graphics) {
        const auto color = static_cast<int32_t>(ColorOf(g, id));
        if (common == kColorNone)
            common = color;
        else if (common != color)
            return kColorMixed;
    }
    return common;
}

std::string ModifyCaption() {
    std::string text = ui::LoadResString(kIdsModify);
    return text.empty() ? std::string("Modify") : text;
}

} // namespace

int32_t GetSelectionColor(Drawing* drawing, unsigned controlId) {
    if (drawing == nullptr || !IsColorControl(controlId))
        return kColorNone;
    const std::vector<Graphic*> selected = Children(DrawingGetGraphic(drawing), GF_NORMAL | GF_SELECTED);
    const int32_t common = CommonColor(selected, controlId);
    if (common != kColorNone)
        return common;
    Graphic* defaults = DrawingGetDefaults(drawing);
    return defaults != nullptr ? static_cast<int32_t>(ColorOf(defaults, controlId)) : kColorNone;
}

void SetSelectionColor(Drawing* drawing, Viewport* viewport, unsigned controlId, uint32_t color) {
    if (drawing == nullptr || !IsColorControl(controlId))
        return;
    Graphic* root = DrawingGetGraphic(drawing);
    const std::vector<Graphic*> selected = Children(root, GF_NORMAL | GF_SELECTED);
    if (selected.empty()) {
        // The defaults: every graphic of the default tree, then the current colour variable.
        if (Graphic* defaults = DrawingGetDefaults(drawing)) {
            SetColorOf(defaults, controlId, color);
            for (Graphic* g : Children(defaults, 0))
                SetColorOf(g, controlId, color);
        }
        Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
        if (variables != nullptr) {
            const int32_t notify = TableGetIsNotifyChanges(variables);
            TableSetIsNotifyChanges(variables, 0);
            TableSetIntVar(variables, controlId == kBrushColorControl ? kCurrentBrushColor : kCurrentPenColor,
                           static_cast<int32_t>(color));
            TableSetIsNotifyChanges(variables, notify);
        }
        return;
    }
    UndoEngineStartRecord(drawing, ModifyCaption().c_str());
    for (Graphic* g : selected) {
        Graphic* copy = GraphicCopyEx(g, nullptr, 0, 7);
        if (copy == nullptr)
            break;
        if (viewport != nullptr)
            GraphicDrawEx2(g, nullptr, viewport, 3, 1);
        GraphicSetNormal(g, 0);
        GraphicSetSelected(g, 0);
        GraphicSetSelected(copy, 1);
        SetColorOf(copy, controlId, color);
        GraphicInsert(root, g, copy);
        UndoEngineAddGraphic(drawing, g);
        UndoEngineAddGraphic(drawing, copy);
        if (viewport != nullptr)
            GraphicDrawEx2(copy, nullptr, viewport, 2, 1);
    }
    UndoEngineEndRecord(drawing);
}
