// The base of the attribute combos: a combo made for a control id that remembers the engine table it
// was filled from and the current value, knows whether it lives in a dialog or on a control bar, and
// sizes its dropped list to its items.
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"

#include "platform/Controls.h"
#include "platform/UiIds.h"

class CComboControl : public ui::ComboBox {
public:
    // The style of the attribute combos: owner-drawn items with strings, a drop-down list.
    static constexpr uint32_t kDefaultStyle =
        ui::kWsVScroll | ui::kCbsHasStrings | ui::kCbsOwnerDrawVariable | ui::kCbsDropDownList;

    explicit CComboControl(unsigned id, QWidget* parent = nullptr, uint32_t style = kDefaultStyle);

    unsigned ControlIdOf() const { return controlId_; }
    uint32_t CreationStyle() const { return style_; }

    // The dropped list's total height: the box, three borders and as many items as fit in 320
    // pixels (all of them when fewer).
    virtual void SetDropDownHeight();
    int DropDownHeight() const { return dropDownHeight_; }

    void DialogCtrl(int inDialog) { dialogCtrl_ = inDialog; }
    int IsDialogCtrl() const { return dialogCtrl_; }

    // The table of the last fill and its current value.
    Table* BoundTable() const { return table_; }
    int32_t CurrentValue() const { return current_; }
    void BindTable(Table* table, int32_t current) {
        table_ = table;
        current_ = current;
    }

private:
    unsigned controlId_;
    uint32_t style_;
    int dropDownHeight_ = 0;
    Table* table_ = nullptr;
    int32_t current_ = 0;
    int dialogCtrl_ = 1;
};
