/*
 * Copies the values of the selected rows into values_ when CollectSelection runs; NextValue and
 * Contains then work on that copy. A later change of the selection stays unseen by both until the
 * next collection, while SelectedCount reads the live rows.
 */
#include "View/SelectionList.h"

#include <algorithm>

#include "platform/UiIds.h"
#include "platform/Wnd.h"

CSelectionList::CSelectionList()
    : ui::ListBox(nullptr, ui::kLbsNotify | ui::kLbsSort | ui::kLbsExtendedSel) {
    // Every change of the selection is told, not only a move of the current entry.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { ui::NotifyParent(this, ui::kLbnSelChange); });
}

void CSelectionList::AddItem(const std::string& text, uint32_t value) {
    const int index = AddString(text);
    if (index >= 0)
        SetItemData(index, value);
}

int CSelectionList::SelectedCount() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        count += item(i)->isSelected() ? 1 : 0;
    return count;
}

void CSelectionList::CollectSelection() {
    values_.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (item(i)->isSelected())
            values_.push_back(static_cast<uint32_t>(GetItemData(i)));
    }
    position_ = values_.empty() ? -1 : 0;
}

// With 5 and 9 collected, successive calls give 5, 9, 0, 5: position_ turns -1 after the last
// value, and the next call rewinds it and returns 0. A collected value of 0 can't be told from
// that end mark.
uint32_t CSelectionList::NextValue() {
    if (values_.empty())
        return 0;
    if (position_ < 0) {
        position_ = 0;
        return 0;
    }
    const uint32_t value = values_[static_cast<size_t>(position_)];
    ++position_;
    if (position_ >= static_cast<int>(values_.size()))
        position_ = -1;
    return value;
}

bool CSelectionList::Contains(uint32_t value) const {
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}
