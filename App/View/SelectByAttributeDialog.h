// Select by Attribute (dialog 31853): a text (edit 99) compared with the names and information
// strings of graphics in a scope (radio group 101-104); an asterisk ends the part that must match,
// so "Door*" finds every text that begins with "Door" and "*" finds all.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CSelectByAttributeDialog : public ui::Dialog {
public:
    enum Scope { kAllEntities = 0, kGroupNames = 1, kBlockNames = 2, kTextEntities = 3 };

    explicit CSelectByAttributeDialog(QWidget* parent = nullptr);

    void DoDataExchange(ui::DataExchange* dx) override;

    // Whether the text matches the pattern as it was saved.
    bool Matches(const std::string& text) const;
    // Takes the pattern as saving does: trimmed, cut at its first asterisk.
    void SetPattern(const std::string& text);

    std::string pattern;
    int scope = kAllEntities;
    int caseSensitive = 0;
    int addToSelection = 0;

private:
    bool prefixMatch_ = false;
    size_t matchLength_ = 0;
};
