// Properties: the entity property sheet on the selection or on a property tree, and the loop that
// switches and deletes property trees as the sheet's end codes ask.
#include <memory>
#include <new>
#include <vector>

#include "Common/AppServices.h"
#include "Document/KD25Doc.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/Tool.h"
#include "Tools/Core/ToolManager.h"
#include "Tools/Edit/EditStrings.h"
#include "Tools/Edit/PropertyTrees.h"
#include "View/KD25View.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kdprop/GraphicPropertySheet.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"

namespace {

// The caption of a change of the selected graphics.
constexpr unsigned kIdsModify = 4394;
// Copies keep the graphics' identities (and so their links) and vertices.
constexpr uint16_t kReplacementCopy = 7;
// End codes of the sheet's style-tree buttons.
constexpr int kFirstTreeCode = 1000;
constexpr int kFirstDeleteCode = 2000;
constexpr int kFirstCloseCode = 3000;
constexpr int kLastTreeCode = 3999;

void InvalidateGraphic(Graphic* graphic, Viewport* viewport) {
    if (viewport != nullptr)
        GraphicDrawEx2(graphic, nullptr, viewport, 3, 0xFFFFFFFFu);
}

// The page the sheet opens on: the page that last applied data to every edited graphic, when
// they all agree.
uint16_t CommonLastPage(const std::vector<Graphic*>& graphics) {
    uint16_t page = 0;
    for (size_t i = 0; i < graphics.size(); ++i) {
        const uint16_t last = GraphicGetLastPage(graphics[i]);
        if (last == 0 || (i != 0 && last != page))
            return 0;
        page = last;
    }
    return page;
}

// The copies of the selected graphics in a group, each selected.
Graphic* CopySelectedGraphics(const std::vector<Graphic*>& selected) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (group == nullptr)
        throw std::bad_alloc();
    for (Graphic* g : selected) {
        Graphic* copy = GraphicCopyEx(g, nullptr, 0, kReplacementCopy);
        if (copy == nullptr || GraphicAdd(group, copy) == nullptr) {
            GraphicDispose(&copy);
            GraphicDispose(&group);
            throw std::bad_alloc();
        }
        GraphicSetSelected(copy, 1);
    }
    return group;
}

} // namespace

int CKD25View::RunPropertySheet(Graphic* tree, bool useSelection) {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    if (services_ == nullptr || drawing == nullptr || root == nullptr)
        return 0;
    platform::Host().BeginWaitCursor();
    const std::vector<Graphic*> selected = useSelection ? ChildGraphics(root, GF_NORMAL | GF_SELECTED) : std::vector<Graphic*>();
    const bool onSelection = !selected.empty();
    if (!onSelection && tree == nullptr) {
        platform::Host().EndWaitCursor();
        return 0;
    }
    // The selection is edited in copies; a tree is edited itself, with a copy of its children kept
    // for Cancel.
    Graphic* copy = onSelection ? CopySelectedGraphics(selected) : GraphicCopyEx2(tree, nullptr, 0, kReplacementCopy, GF_NORMAL);
    if (copy == nullptr) {
        platform::Host().EndWaitCursor();
        throw std::bad_alloc();
    }
    Graphic* edited = onSelection ? copy : tree;
    const uint32_t filter = onSelection ? GF_SELECTED : GF_NORMAL;
    if (onSelection)
        GraphicAttach(copy, drawing);

    int code = static_cast<int>(ui::kIdCancel);
    if (std::unique_ptr<CGraphicPropertySheet> sheet{
            InitGraphicPropertySheet(this, services_->GetEngineApp(), drawing, edited, filter)}) {
        const std::vector<Graphic*> graphics = ChildGraphics(edited, filter);
        for (Graphic* g : graphics)
            AddGraphicPropertyPage(services_->GetEngineApp(), g, sheet.get());
        if (const uint16_t page = CommonLastPage(graphics)) {
            if (ui::PropertyPage* start = sheet->FindPage(page))
                sheet->SetActivePage(sheet->GetPageIndex(start));
        }
        platform::Host().EndWaitCursor();
        try {
            code = sheet->DoModal();
        } catch (const std::exception&) {
            // A failure while the sheet is open counts as Cancel.
            code = static_cast<int>(ui::kIdCancel);
        }
        platform::Host().BeginWaitCursor();
    }
    if (onSelection)
        GraphicAttach(copy, nullptr);
    const bool ok = code == static_cast<int>(ui::kIdOk);
    const int result = ok || code == static_cast<int>(ui::kIdCancel) ? 0 : code;

    if (ok && onSelection) {
        // Each selected graphic gives way to its edited copy, in one step.
        HideToolPreview();
        UndoEngineStartRecord(drawing, EditString(kIdsModify, 0).c_str());
        const std::vector<Graphic*> copies = ChildGraphics(copy, 0xFFFFFFFFu);
        bool replaced = false;
        for (size_t i = 0; i < selected.size() && i < copies.size(); ++i) {
            Graphic* original = selected[i];
            Graphic* edit = copies[i];
            InvalidateGraphic(original, viewport_);
            GraphicSetNormal(original, 0);
            GraphicSetSelected(original, 0);
            GraphicDelete(copy, edit);
            GraphicInsert(root, original, edit);
            const GraphicFields* fields = GraphicGetFields(edit);
            if (fields != nullptr && fields->kind == GK_TEXT)
                TextUpdateBox(edit, original);
            InvalidateGraphic(edit, viewport_);
            UndoEngineAddGraphic(drawing, original);
            UndoEngineAddGraphic(drawing, edit);
            replaced = true;
        }
        UndoEngineEndRecord(drawing);
        if (replaced) {
            if (DrawingFields* fields = DrawingGetFields(drawing))
                fields->modified = 1;
            UpdateWindow();
            UpdateAfterSelectionChange(false);
        }
    } else if (!onSelection && !ok) {
        // The sheet changed the tree's children as it went: they go, the kept ones come back.
        for (Graphic* child : ChildGraphics(tree, GF_NORMAL)) {
            GraphicDelete(tree, child);
            GraphicDispose(&child);
        }
        for (Graphic* kept : ChildGraphics(copy, 0xFFFFFFFFu)) {
            GraphicDelete(copy, kept);
            GraphicAdd(tree, kept);
        }
    } else if (!onSelection && ok) {
        if (DrawingGetDefaultTree(drawing) != nullptr)
            DrawingUpdateDefaultTree(drawing);
        services_->UpdatePropertyControls(0);
    }
    GraphicDispose(&copy);
    platform::Host().EndWaitCursor();
    return result;
}

void CKD25View::EditPropertyDefaults(Graphic* tree, bool useSelection) {
    Drawing* drawing = GetDrawing();
    for (;;) {
        const int code = RunPropertySheet(tree, useSelection);
        if (code < kFirstTreeCode || code > kLastTreeCode)
            return;
        if (code >= kFirstDeleteCode && code < kFirstCloseCode) {
            // The last tree of a style is kept (with a beep): the sheet opens again on the same tree.
            const auto gone = static_cast<TableEntryID>(code - kFirstDeleteCode);
            Table* trees = DrawingGetTable(drawing, "_PropertyTrees_");
            const Graphic* goneTree = trees != nullptr ? static_cast<Graphic*>(TableEntryGetData(trees, gone)) : nullptr;
            TableEntryID next = 0;
            if (DeletePropertyTree(drawing, gone, &next)) {
                tree = DrawingGetDefaultTree(drawing);
                // A tool that holds the deleted tree gives back the replacement when it ends.
                if (CToolManager* tools = Tools())
                    tools->OnPropertyTreeDeleted(goneTree, tree);
            }
            continue;
        }
        const int id = code >= kFirstCloseCode ? code - kFirstCloseCode : code - kFirstTreeCode;
        Graphic* chosen = SetDefaultPropertyTree(drawing, static_cast<TableEntryID>(id));
        if (code >= kFirstCloseCode || chosen == nullptr)
            return;
        tree = chosen;
    }
}
