#include "kdprop/ComboControl.h"

#include <algorithm>

#include "platform/Wnd.h"

namespace {

// The dropped list takes at most this many pixels with the box.
constexpr int kDroppedLimit = 320;
constexpr int kBorder = 1;

} // namespace

CComboControl::CComboControl(unsigned id, QWidget* parent, uint32_t style)
    : ui::ComboBox(parent, style), controlId_(id), style_(style) {
    ui::SetControlId(this, static_cast<int>(id));
}

void CComboControl::SetDropDownHeight() {
    const int itemHeight = std::max(1, MeasureItem(0));
    const int base = height() + 3 * kBorder;
    const int count = GetCount();
    if (dropDownHeight_ != base + count * itemHeight) {
        const int fit = std::min((kDroppedLimit - base) / itemHeight, count);
        dropDownHeight_ = base + std::max(fit, 0) * itemHeight;
    }
    setMaxVisibleItems(std::max(1, (dropDownHeight_ - base) / itemHeight));
    SetDroppedHeight(dropDownHeight_ - height());
}
