// The list of the selection dialogs: entries with a 32-bit value each, of which the user selects
// several; after OK the values of the selected entries are collected and handed out one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Controls.h"

class CSelectionList : public ui::ListBox {
public:
    CSelectionList();

    // Appends the text (in sorted order when the list sorts) with the value as its item data.
    void AddItem(const std::string& text, uint32_t value);
    // The values of the selected entries, in list order; the iteration starts at the first.
    void CollectSelection();
    int SelectedCount() const;
    int CollectedCount() const { return static_cast<int>(values_.size()); }
    // The next collected value; 0 once after the last one, after which the series starts again.
    uint32_t NextValue();
    bool Contains(uint32_t value) const;

private:
    int position_ = -1;
    std::vector<uint32_t> values_;
};
