/*
 * Fills a tick list with the drawing's layers, using each layer's table id as the item value, so
 * that IsLayerSelected can look a layer up by id.
 */
#include "View/SelectByLayerDialog.h"

#include "kddb/Layer.h"
#include "kddb/Table.h"
#include "Resources/SelectionDialogs.h"

namespace {

constexpr int kMaxLayerName = 128;

} // namespace

CSelectByLayerDialog::CSelectByLayerDialog(Drawing* drawing, QWidget* parent)
    : CSelectionListDialog(kdw::kIddSelectByLayer, parent), drawing_(drawing) {}

bool CSelectByLayerDialog::IsLayerSelected(uint16_t layer) const {
    return List().Contains(layer);
}

void CSelectByLayerDialog::FillList() {
    Table* layers = drawing_ != nullptr ? LayerGetHandle(drawing_) : nullptr;
    // Without a drawing or a layer table the list stays empty.
    if (layers == nullptr)
        return;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(layers, &cursor); id != 0; id = TableEntryNext(layers, &cursor)) {
        char name[kMaxLayerName + 1] = "";
        // A layer whose name is empty or cannot be read gets a placeholder, so it can still be
        // ticked by its id.
        if (LayerGetName(drawing_, id, name, sizeof name) <= 0 || name[0] == '\0')
            List().AddItem("xxxxx", id);
        else
            List().AddItem(name, id);
    }
}
