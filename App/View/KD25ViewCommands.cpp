// The drawing view's edit, selection and view commands: cut, copy and paste, clearing all graphics
// or all constructions, Properties, the selection commands and dialogs, reselect, regen, printed
// size and named views, the grid toggle and the print items' enabling.
#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/AppServices.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "Print/KDPrintDialog.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/Tool.h"
#include "Tools/Core/ToolManager.h"
#include "View/KD25View.h"
#include "View/SelectByAttributeDialog.h"
#include "View/SelectByLayerDialog.h"
#include "View/SelectByTypeDialog.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/KddbRecords.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Viewport.h"
#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"

namespace {

// The ids serve in different ways: kIdSelect and kIdFence choose a tool, kIdClearAll and kIdCut go
// along to the deleting functions, and kIdDeleteAllConstructions loads the caption of an undo
// step.
constexpr unsigned kIdSelect = 35999;
constexpr unsigned kIdFence = 38174;
constexpr unsigned kIdClearAll = 57633;
constexpr unsigned kIdCut = 57635;
constexpr unsigned kIdDeleteAllConstructions = 38190;
// OnDeleteAllConstructions finds the constructions by this layer name alone, so a drawing without
// such a layer has none to delete.
constexpr char kConstructionLayer[] = "$CONSTRUCTION";
constexpr char kFootprintText[] = "Drawing footprint %ld\n";
constexpr char kUnderConstructionText[] = "UNDER CONSTRUCTION, HELMET REQUIRED :-)";
constexpr int kMaxInfoText = 256;

// Ties the wait cursor to a scope, so that every early return ends it too. Copying is deleted
// because a second destructor would call EndWaitCursor once more than BeginWaitCursor.
class WaitCursor {
public:
    WaitCursor() { platform::Host().BeginWaitCursor(); }
    ~WaitCursor() { platform::Host().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sends the graphic to be drawn in its present state, so callers that change the selection set the
// flag first. Without a viewport it does nothing, and the change of the flag still stands.
void InvalidateGraphic(Graphic* graphic, Viewport* viewport) {
    if (viewport != nullptr)
        GraphicDrawEx2(graphic, nullptr, viewport, 3, 0xFFFFFFFFu);
}

// Sets the flag in the engine's drawing fields only; the document's own SetModified is not called
// here. A null drawing is accepted.
void MarkModified(Drawing* drawing) {
    if (DrawingFields* fields = drawing != nullptr ? DrawingGetFields(drawing) : nullptr)
        fields->modified = 1;
}

uint8_t KindOf(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    return fields != nullptr ? fields->kind : 0;
}

// The result 0 stands both for regen method 0 and for missing fields, so callers test the kind as
// well.
uint16_t RegenMethodOf(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    return fields != nullptr ? fields->regenMethod : 0;
}

// A graphic with children and no vertices of its own (a group of graphics).
bool HoldsOnlyChildren(Graphic* graphic) {
    // Both tests are needed: a graphic with neither children nor vertices is not a group of
    // graphics. The full mask counts children whatever their flags are.
    return GraphicCount(graphic, 0, 0xFFFFFFFFu) != 0 && GraphicVertexCount(graphic, 0, 0xFFFF) == 0;
}

std::string InfoString(Graphic* graphic) {
    // The buffer starts empty, so the result is an empty string if the call writes nothing.
    char text[kMaxInfoText] = "";
    GraphicGetInfoString(graphic, text, sizeof text);
    return text;
}

// Whether the graphic is of the kind that the entity-type list's value stands for.
bool MatchesEntityType(Graphic* graphic, uint32_t value) {
    const uint8_t kind = KindOf(graphic);
    switch (value) {
    case kSelectTypeLine:
        // A line shares the kind GK_GROUP with other graphics. Regen method 0 sets it apart from
        // the custom types, and the group test from the groups of the user.
        return kind == GK_GROUP && RegenMethodOf(graphic) == 0 && GraphicGetIsGroup(graphic) == 0;
    case kSelectTypeArc:
        // Arcs and circles are one kind, divided only by whether the arc is complete; each GK_ARC
        // graphic therefore matches exactly one of the two types.
        return kind == GK_ARC && ArcIsComplete(graphic) == 0;
    case kSelectTypeCircle:
        return kind == GK_ARC && ArcIsComplete(graphic) != 0;
    case kSelectTypeText:
        return kind == GK_TEXT;
    case kSelectTypeGroup:
        return GraphicGetIsGroup(graphic) != 0;
    case kSelectTypeInsert:
        return kind == GK_INSERT;
    case kSelectTypeObject:
        return kind == GK_OLE;
    default:
        // A custom type is coded as the base plus its regen method: base + 5 matches a GK_GROUP
        // graphic whose method is 5. The base itself matches nothing, which leaves method 0 to the
        // line type.
        return value > kSelectTypeCustomBase && kind == GK_GROUP &&
               RegenMethodOf(graphic) == value - kSelectTypeCustomBase;
    }
}

// The text the attribute selection compares for the graphic in the scope; false when the graphic
// is no candidate.
bool AttributeText(Graphic* graphic, Drawing* drawing, int scope, std::string* text) {
    const uint8_t kind = KindOf(graphic);
    switch (scope) {
    case CSelectByAttributeDialog::kAllEntities:
        // Graphics of other kinds still take part if they hold only children.
        if (kind != GK_ARC && kind != GK_TEXT && kind != GK_GROUP && kind != GK_INSERT && !HoldsOnlyChildren(graphic))
            return false;
        *text = InfoString(graphic);
        return true;
    case CSelectByAttributeDialog::kGroupNames:
        if (!HoldsOnlyChildren(graphic))
            return false;
        *text = InfoString(graphic);
        return true;
    case CSelectByAttributeDialog::kBlockNames: {
        if (kind != GK_INSERT)
            return false;
        char name[kMaxInfoText] = "";
        // An insert knows its block only by id, so the name comes from the drawing's block table.
        TableEntryGetName(BlocksFromDrawing(drawing), InsertGetBlockID(graphic), name, sizeof name);
        *text = name;
        return true;
    }
    case CSelectByAttributeDialog::kTextEntities:
        if (kind != GK_TEXT)
            return false;
        *text = InfoString(graphic);
        return true;
    default:
        // An unknown scope makes no graphic a candidate. Without adding, the selection rule then
        // deselects every selectable graphic.
        return false;
    }
}

} // namespace

// ---- helpers ----

void CKD25View::HideToolPreview() {
    // Either the manager or the current tool may be missing, and then there is no preview to hide.
    CToolManager* tools = Tools();
    if (tools != nullptr && tools->GetCurrentTool() != nullptr)
        tools->GetCurrentTool()->HidePreview();
}

// Does nothing when the current tool already accepts the select command. With asCommand the
// request goes through the window's command handling, otherwise the tool is created directly.
void CKD25View::StartSelectTool(bool asCommand) {
    if (services_ == nullptr || services_->CurrentToolAccepts(kIdSelect) != 0)
        return;
    if (asCommand)
        SendMessage(ui::kWmCommand, ui::MakeWParam(kIdSelect, 0), 0);
    else
        CreateToolForCommand(kIdSelect);
}

// Brings the selection in line with the rule and returns how many graphics changed. With A and B
// selected and a rule that wants B and C, replacing deselects A and selects C, so the result is 2;
// adding only selects C, so it is 1.
int CKD25View::ApplySelectionRule(const std::function<bool(Graphic*)>& wanted, bool add) {
    CKD25Doc* document = GetKdDocument();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    int changed = 0;
    for (Graphic* g : ChildGraphics(root, GF_NORMAL)) {
        // A graphic that is not selectable keeps its present state, even when the selection is
        // replaced.
        if (!GraphicIsSelectable(g))
            continue;
        const bool select = wanted(g);
        const bool selected = (prGraphicGetFlags(g) & GF_SELECTED) != 0;
        // Skips graphics already in the wanted state and, when adding, those that would lose their
        // selection.
        if (select == selected || (!select && add))
            continue;
        // The preview goes once, just before the first change; a rule that changes nothing leaves
        // it on the screen.
        if (changed == 0)
            HideToolPreview();
        GraphicSetSelected(g, select ? 1 : 0);
        InvalidateGraphic(g, viewport_);
        ++changed;
    }
    return changed;
}

void CKD25View::AfterSelectionRule(int changed) {
    if (changed == 0)
        return;
    StartSelectTool(true);
    UpdateAfterSelectionChange(false);
}

// ---- edit commands ----

void CKD25View::OnEditCut() {
    // The copy reads the live selected graphics, so it has to come before the deletion.
    OnEditCopy();
    Drawing* drawing = GetDrawing();
    Graphic* list = drawing != nullptr ? DrawingGetGraphic(drawing) : nullptr;
    if (list == nullptr || GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 0)
        return;
    WaitCursor wait;
    HideToolPreview();
    if (DeleteSelection(drawing, viewport_, kIdCut))
        UpdateAfterSelectionChange(false);
}

// With nothing selected CopySelectionToClipboard returns before it reaches the clipboard's
// content, so what was copied earlier stays there.
void CKD25View::OnEditCopy() {
    WaitCursor wait;
    CopySelectionToClipboard();
}

// Drawing data is preferred when the clipboard also offers text. No wait cursor is set here
// because the reading of drawing data sets its own.
void CKD25View::OnEditPaste() {
    PasteFromClipboard();
}

void CKD25View::OnEditClearAll() {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    if (document == nullptr || drawing == nullptr)
        return;
    // A graphic that may not be changed refuses the whole command, with a message and a beep.
    if (CheckSelectionChangeable(document->GetRootGraphic(), GF_NORMAL) ||
        GraphicCount(document->GetRootGraphic(), 0, GF_NORMAL) == 0)
        return;
    // Set only after the checks, so a refusal's message does not appear under a wait cursor.
    WaitCursor wait;
    HideToolPreview();
    if (DeleteAllGraphics(drawing, viewport_, kIdClearAll))
        UpdateAfterSelectionChange(false);
}

void CKD25View::OnDeleteAllConstructions() {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    if (root == nullptr)
        return;
    const TableEntryID layer = LayerGetID(drawing, kConstructionLayer);
    // Id 0 means the drawing has no such layer. Leaving here avoids opening an undo record.
    if (layer == 0)
        return;
    WaitCursor wait;
    std::string caption;
    LoadCommandString(&caption, kIdDeleteAllConstructions, 1);
    UndoEngineStartRecord(drawing, caption.c_str());
    int deleted = 0;
    for (Graphic* g : ChildGraphics(root, GF_NORMAL)) {
        if (GraphicGetLayer(g) != layer)
            continue;
        // The redraw is requested while the graphic is still normal, before the next line takes
        // that state away.
        InvalidateGraphic(g, viewport_);
        // Deleting only clears the normal state; the graphic itself goes into the undo record,
        // from which the step can be taken back.
        GraphicSetNormal(g, 0);
        UndoEngineAddGraphic(drawing, g);
        ++deleted;
    }
    // The record is closed before the test for an empty result, so that the start above is matched
    // on both paths.
    UndoEngineEndRecord(drawing);
    if (deleted == 0)
        return;
    // The removed graphics may have formed the outer edge of the drawing, so the extents kept for
    // the root can no longer be relied on.
    GraphicSetExtentsDirty(root, 1);
    MarkModified(drawing);
    UpdateWindow();
}

void CKD25View::OnProperties() {
    Drawing* drawing = GetDrawing();
    // This edits the default properties of the drawing, not those of the selected graphics.
    if (drawing != nullptr)
        EditPropertyDefaults(DrawingGetDefaultTree(drawing), true);
}

// ---- selection commands ----

void CKD25View::OnSelectAll() {
    Drawing* drawing = GetDrawing();
    if (drawing == nullptr)
        return;
    // The tool is created directly rather than by a message, and before the graphics are selected.
    StartSelectTool(false);
    {
        WaitCursor wait;
        SelectAll(drawing, viewport_);
    }
    UpdateAfterSelectionChange(true);
}

void CKD25View::OnUpdateSelectionItem(ui::CmdUI&) {
    // The selection items stay enabled.
}

// Selects one graphic, either alone or in addition to the others. The selection is updated at the
// end even if the graphic was already selected or cannot be selected.
void CKD25View::SelectGraphic(Graphic* graphic, bool add) {
    CKD25Doc* document = GetKdDocument();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    if (root == nullptr || graphic == nullptr)
        return;
    {
        WaitCursor wait;
        HideToolPreview();
        if (!add) {
            for (Graphic* g : ChildGraphics(root, GF_NORMAL | GF_SELECTED)) {
                // The graphic itself is passed over, so that it is not deselected and then
                // selected again when it already was.
                if (g == graphic)
                    continue;
                GraphicSetSelected(g, 0);
                InvalidateGraphic(g, viewport_);
            }
        }
        if ((prGraphicGetFlags(graphic) & GF_SELECTED) == 0 && GraphicIsSelectable(graphic)) {
            GraphicSetSelected(graphic, 1);
            if (viewport_ != nullptr)
                GraphicDrawEx2(graphic, nullptr, viewport_, 0, 1);
        }
    }
    UpdateAfterSelectionChange(false);
}

void CKD25View::OnSelectByType() {
    CSelectByTypeDialog dialog(services_ != nullptr ? services_->GetEngineApp() : nullptr, this);
    if (dialog.DoModal() != static_cast<int>(ui::kIdOk))
        return;
    std::vector<uint32_t> values;
    // NextValue hands out the chosen types one by one and ends with 0. They are gathered first
    // because the rule goes through the whole list for each graphic.
    for (uint32_t value = dialog.NextValue(); value != 0; value = dialog.NextValue())
        values.push_back(value);
    const int changed = ApplySelectionRule(
        [&values](Graphic* g) {
            for (uint32_t value : values) {
                if (MatchesEntityType(g, value))
                    return true;
            }
            return false;
        },
        dialog.addToSelection != 0);
    // The beep tells of no change, which includes the case that every match was selected already.
    if (changed == 0) {
        platform::Host().Beep(0);
        return;
    }
    AfterSelectionRule(changed);
}

void CKD25View::OnSelectByLayer() {
    CSelectByLayerDialog dialog(GetDrawing(), this);
    if (dialog.DoModal() != static_cast<int>(ui::kIdOk))
        return;
    // The rule holds the dialog by reference; that works because the rule is used up before the
    // dialog goes out of scope.
    AfterSelectionRule(ApplySelectionRule([&dialog](Graphic* g) { return dialog.IsLayerSelected(GraphicGetLayer(g)); },
                                          dialog.addToSelection != 0));
}

void CKD25View::OnSelectByAttribute() {
    CSelectByAttributeDialog dialog(this);
    if (dialog.DoModal() != static_cast<int>(ui::kIdOk))
        return;
    Drawing* drawing = GetDrawing();
    AfterSelectionRule(ApplySelectionRule(
        [&dialog, drawing](Graphic* g) {
            std::string text;
            // A graphic that is no candidate counts as not matching, so replacing the selection
            // deselects it.
            return AttributeText(g, drawing, dialog.scope, &text) && dialog.Matches(text);
        },
        dialog.addToSelection != 0));
}

void CKD25View::OnSelectByFence() {
    // The select tool comes first and the fence tool is then created over it.
    StartSelectTool(true);
    CreateToolForCommand(kIdFence);
}

void CKD25View::OnReselect() {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    char prompt[64] = "";
    // Only the return value matters: 0 means there is no step to reselect from, and the present
    // selection is left alone. The prompt text is not used.
    if (root == nullptr || UndoEngineUndoPrompt(drawing, prompt, sizeof prompt) == 0)
        return;
    {
        WaitCursor wait;
        HideToolPreview();
        for (Graphic* g : ChildGraphics(root, GF_NORMAL | GF_SELECTED)) {
            GraphicSetSelected(g, 0);
            InvalidateGraphic(g, viewport_);
        }
        // This has to come before the loop below, which asks the undo engine about each graphic.
        UndoEngineReselectUndo(drawing);
        // The graphics of the last step that are still there are selected again.
        for (Graphic* g : ChildGraphics(root, GF_NORMAL)) {
            if (UndoEngineCurrentHolds(drawing, g) && GraphicIsSelectable(g)) {
                GraphicSetSelected(g, 1);
                InvalidateGraphic(g, viewport_);
            }
        }
    }
    ui::FrameWnd* frame = services_ != nullptr ? services_->MainWindow() : nullptr;
    // The command goes to the active frame if there is one, otherwise to this view. Unlike
    // StartSelectTool, it is sent whatever tool is current.
    ui::FrameWnd* active = frame != nullptr ? frame->GetActiveFrame() : nullptr;
    if (active != nullptr)
        active->SendMessage(ui::kWmCommand, ui::MakeWParam(kIdSelect, 0), 0);
    else
        SendMessage(ui::kWmCommand, ui::MakeWParam(kIdSelect, 0), 0);
}

void CKD25View::OnCommandServedElsewhere() {}

// ---- view commands ----

void CKD25View::OnRegen() {
    CKD25Doc* document = GetKdDocument();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    if (root == nullptr)
        return;
    char text[64];
    std::snprintf(text, sizeof text, kFootprintText, static_cast<long>(GraphicSize(root)));
    platform::Host().MessageBox(text, "", platform::kMbOk);
    {
        WaitCursor wait;
        // Every live graphic and the root's extents are marked as out of date first, so that the
        // redraw at the end works from fresh data.
        for (Graphic* g : ChildGraphics(root, GF_NORMAL))
            GraphicSetDirty(g, 1);
        GraphicSetExtentsDirty(root, 1);
    }
    RedrawView(true);
}

void CKD25View::OnPrintedSize() {
    ZoomPrintedSize();
}

void CKD25View::ZoomPrintedSize() {
    const Extents* e = viewport_ != nullptr ? ViewportGetExtents(viewport_) : nullptr;
    if (e == nullptr || !ExtentsValid(e))
        return;
    const double cx = (e->x1 + e->x2) / 2, cy = (e->y1 + e->y2) / 2;
    // Half the present size times the zoom factor, set around the unchanged middle. For x from 0
    // to 200 and a factor of 0.5 the middle is 100 and the half width 50, so the view then reaches
    // from 50 to 150.
    const double hw = GetZoom(1) * (e->x2 - e->x1) / 2;
    const double hh = GetZoom(2) * (e->y2 - e->y1) / 2;
    // A refused window gives a beep, and the view is redrawn all the same.
    if (!ViewportSetExtentsEx(viewport_, cx - hw, cy - hh, 0, cx + hw, cy + hh, 0, VIEWPORT_EQUAL_SCALES))
        platform::Host().Beep(platform::kMbIconExclamation);
    RedrawView(true);
}

void CKD25View::GoToNamedView(TableEntryID viewId) {
    CKD25Doc* document = GetKdDocument();
    Extents* extents = document != nullptr ? document->GetViewExtents(viewId) : nullptr;
    // A view id for which the document has no extents leaves the view as it is.
    if (extents == nullptr)
        return;
    if (!ViewportSetExtents(viewport_, extents, VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES))
        platform::Host().Beep(platform::kMbIconExclamation);
    RedrawView(true);
}

void CKD25View::OnGrid() {
    CKD25Doc* document = GetKdDocument();
    if (document == nullptr)
        return;
    CGrid* grid = document->GetGrid();
    // Any value other than 0 counts as shown and becomes 0, so the field holds just 0 or 1
    // afterwards. The same value is stored in the document's variable to keep the two in step.
    grid->shown = grid->shown != 0 ? 0 : 1;
    document->SetIntVar(var::kGrids, grid->shown);
}

void CKD25View::OnUpdateGrid(ui::CmdUI& ui) {
    CKD25Doc* document = GetKdDocument();
    // Without a document the item is shown unchecked.
    ui.SetCheck(document != nullptr && document->GetGrid()->shown != 0 ? 1 : 0);
}

void CKD25View::OnUpdatePrint(ui::CmdUI& ui) {
    ui.Enable(AppPrinterSelection().Update(false));
}

void CKD25View::OnSetupWizardCommand() {
    // The message comes first; the wizard runs after it is closed, provided there is a document.
    platform::Host().MessageBox(kUnderConstructionText, "", platform::kMbOk | platform::kMbIconStop);
    if (CKD25Doc* document = GetKdDocument())
        document->RunSetupWizard();
}
