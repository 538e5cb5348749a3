// Select by Layer (dialog 31851): the layers of the drawing whose graphics are to be selected.
#pragma once

#include "kddb/KddbTypes.h"
#include "View/SelectionListDialog.h"

class CSelectByLayerDialog : public CSelectionListDialog {
public:
    CSelectByLayerDialog(Drawing* drawing, QWidget* parent = nullptr);

    bool IsLayerSelected(uint16_t layer) const;

protected:
    void FillList() override;

private:
    Drawing* drawing_;
};
