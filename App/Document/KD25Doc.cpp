#include "Document/KD25Doc.h"

#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Table.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "Shell/KD25App.h"

CKD25Doc::CKD25Doc() = default;

CKD25Doc::~CKD25Doc() {
    SetDrawing(nullptr, nullptr);
}

void CKD25Doc::SetDrawing(Drawing* drawing, Graphic* root) {
    if (drawing_ != drawing && drawing_ != nullptr)
        DrawingDispose(&drawing_);
    drawing_ = drawing;
    root_ = drawing != nullptr ? root : nullptr;
}

void CKD25Doc::MarkAllGraphicsDirty() {
    auto mark = [](Graphic* graphic, void*) -> int32_t {
        GraphicSetDirty(graphic, 1);
        return 1;
    };
    if (root_ != nullptr) {
        GraphicForEach(root_, 1, 0xFFFFFFFFu, mark, nullptr);
        GraphicSetExtentsDirty(root_, 1);
    }
    if (Table* blocks = drawing_ != nullptr ? BlocksFromDrawing(drawing_) : nullptr) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(blocks, &cursor); id != 0; id = TableEntryNext(blocks, &cursor)) {
            if (Graphic* block = BlockGetGraphic(blocks, id))
                GraphicForEach(block, 1, 0xFFFFFFFFu, mark, nullptr);
        }
    }
}

bool CKD25Doc::OnNewDocument() {
    if (!ui::Document::OnNewDocument())
        return false;
    SetDrawing(nullptr, nullptr);
    Drawing* drawing = AppDrawingNew(GetEngineApp(), 1);
    if (drawing == nullptr)
        return false;
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (root == nullptr) {
        DrawingDispose(&drawing);
        return false;
    }
    DrawingSetGraphic(drawing, root);
    SetDrawing(drawing, root);
    return true;
}

void CKD25Doc::OnCloseDocument() {
    RemoveAutosaveFile();
    ui::Document::OnCloseDocument();
}

void CKD25Doc::AdoptAutosaveFile(AutosaveLock lock) {
    autosave_ = std::move(lock);
}

void CKD25Doc::RemoveAutosaveFile() {
    if (!autosave_.IsHeld())
        return;
    const std::string path = autosave_.AutosavePath();
    if (CKD25App* app = KdwApp())
        app->SetAutoSaveEntry(path, nullptr);
    autosave_.Release();
}
