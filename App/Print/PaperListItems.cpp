/*
 * Keeps combo box entries with one optional custom entry; appending or replacing never moves an
 * entry, so customIndex_ holds until ClearItems sets it back to -1 and drops the text.
 */
#include "Print/PaperListItems.h"

const std::string& CPaperListItems::GetText(int index) const {
    static const std::string empty;
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : empty;
}

void CPaperListItems::ClearItems() {
    items_.clear();
    customIndex_ = -1;
    customText_.clear();
}

int CPaperListItems::PutCustomText(const std::string& text) {
    customText_ = text;
    if (customIndex_ < 0 || customIndex_ >= GetCount()) {
        customIndex_ = GetCount();
        items_.push_back(text);
    } else {
        items_[static_cast<size_t>(customIndex_)] = text;
    }
    return customIndex_;
}
