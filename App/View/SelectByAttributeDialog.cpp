/*
 * Exchanges the search text and options with the dialog's controls and tests texts against them.
 * SetPattern splits the text into the flag and length that Matches reads, so the pattern must be
 * set through it or by saving the dialog, not by assigning the field.
 */
#include "View/SelectByAttributeDialog.h"

#include <cctype>

#include "kdprop/DataExchange.h"
#include "Resources/SelectionDialogs.h"

namespace {

constexpr int kPattern = 99;
constexpr int kScopeFirst = 101;
constexpr int kCaseSensitive = 105;
constexpr int kAddToSelection = 106;
constexpr char kBlanks[] = " \t\n";

bool SameText(const std::string& a, const std::string& b, size_t length, bool caseSensitive) {
    // A text shorter than the required part cannot match, and this keeps the indexing in range.
    if (a.size() < length || b.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (caseSensitive ? x != y : std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

} // namespace

CSelectByAttributeDialog::CSelectByAttributeDialog(QWidget* parent)
    : ui::Dialog(kdw::kIddSelectByAttribute, parent) {
    kdw::RegisterSelectionDialogs();
}

void CSelectByAttributeDialog::DoDataExchange(ui::DataExchange* dx) {
    DDX_Text(1, dx, kPattern, pattern);
    DDX_Radio(1, dx, kScopeFirst, scope);
    DDX_Check(1, dx, kAddToSelection, addToSelection);
    DDX_Check(1, dx, kCaseSensitive, caseSensitive);
    if (dx->IsSaving())
        SetPattern(pattern);
}

void CSelectByAttributeDialog::SetPattern(const std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    const size_t first = text.find_first_not_of(kBlanks);
    // The text may be the pattern field itself, as when saving, so it is not read after this
    // assignment.
    pattern = last == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const size_t star = pattern.find('*');
    prefixMatch_ = star != std::string::npos;
    // "Door*" gives 4 and "*" gives 0, which fits every text; a blank pattern without an asterisk
    // matches only an empty text.
    matchLength_ = prefixMatch_ ? star : pattern.size();
}

bool CSelectByAttributeDialog::Matches(const std::string& text) const {
    if (prefixMatch_)
        return SameText(text, pattern, matchLength_, caseSensitive != 0);
    return text.size() == pattern.size() && SameText(text, pattern, pattern.size(), caseSensitive != 0);
}
