/*
 * Builds the list of entity kinds: first the fixed ones, named from string resources, then one for
 * each custom kind registered with the application. The item values tell the two groups apart, and
 * NextValue hands back the ticked ones.
 */
#include "View/SelectByTypeDialog.h"

#include <cctype>
#include <string>

#include "kddb/RegenMethod.h"
#include "platform/UiText.h"
#include "Resources/SelectionDialogs.h"

namespace {

constexpr size_t kMaxTypeName = 31;
constexpr char kBrushMethod[] = "KDW25BRUSH";

// Ignores case by raising only the given name, so the constant must stay in upper case. The sizeof
// less 1 leaves out its terminator.
bool IsBrushMethod(const char* name) {
    const std::string text(name);
    if (text.size() != sizeof kBrushMethod - 1)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != kBrushMethod[i])
            return false;
    }
    return true;
}

} // namespace

CSelectByTypeDialog::CSelectByTypeDialog(App* app, QWidget* parent)
    : CSelectionListDialog(kdw::kIddSelectByType, parent), app_(app) {}

void CSelectByTypeDialog::FillList() {
    static const struct {
        unsigned stringId;
        uint32_t value;
    } kFixed[] = {
        {kdw::kIdsTypeLine, kSelectTypeLine},     {kdw::kIdsTypeCircle, kSelectTypeCircle},
        {kdw::kIdsTypeArc, kSelectTypeArc},       {kdw::kIdsTypeText, kSelectTypeText},
        {kdw::kIdsTypeGroup, kSelectTypeGroup},   {kdw::kIdsTypeObject, kSelectTypeObject},
    };
    for (const auto& entry : kFixed) {
        std::string text = ui::LoadResString(entry.stringId);
        // A kind whose string is missing is left out of the list, not shown blank.
        if (text.empty())
            continue;
        if (text.size() > kMaxTypeName)
            text.resize(kMaxTypeName);
        List().AddItem(text, entry.value);
    }
    if (app_ == nullptr)
        return;
    const uint16_t count = RegenMethodCount(app_);
    // Method ids run from 1, so id 3 becomes value 38203. Brush methods are skipped, and so are
    // methods without a description.
    for (TableEntryID id = 1; id <= count; ++id) {
        char name[64] = "";
        if (RegenMethodName(app_, id, name, sizeof name) > 0 && IsBrushMethod(name))
            continue;
        char description[256] = "";
        if (RegenMethodDescription(app_, id, description, sizeof description) > 0 && description[0] != '\0')
            List().AddItem(description, kSelectTypeCustomBase + id);
    }
}
