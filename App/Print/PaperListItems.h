// The entries of a paper list as its combo box shows them, with the one custom entry that a list
// can hold: made from a size or typed text, appended the first time and replaced in place after.
#pragma once

#include <string>
#include <vector>

class CPaperListItems {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    const std::string& GetText(int index) const;
    int GetCustomIndex() const { return customIndex_; }
    const std::string& GetCustomText() const { return customText_; }

protected:
    void ClearItems();
    void AddItem(const std::string& text) { items_.push_back(text); }
    // Puts the text in the custom entry's place (the end of the list when there is none yet);
    // answers the custom index.
    int PutCustomText(const std::string& text);

private:
    std::vector<std::string> items_;
    int customIndex_ = -1;
    std::string customText_;
};
