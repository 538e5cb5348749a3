/*
 * Adds to the framework's file dialog a starting path, and a description, picture and read-only
 * box that follow the selected file. Filters are texts of the form "description|pattern|", and
 * their types are counted from 1, so 0 can mean none. The initial folder is kept both in options_
 * and in the framework's dialog, and the setters here change the two together.
 */
#include "Document/KDFileDialog.h"

#include <QWidget>

#include <algorithm>
#include <cctype>

#include "Common/PathUtilities.h"
#include "platform/Controls.h"
#include "platform/UiResources.h"

namespace {

// The sizes are compared first so that std::equal cannot run past b; the casts are needed because
// tolower is undefined for negative char values.
bool EqualsCaseBlind(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

int FindFilterIndex(const std::string& filter, const std::string& extension) {
    if (filter.size() < 2)
        return 0;
    const std::vector<ui::FileType> types = ui::ParseFileFilter(filter);
    for (size_t i = 0; i < types.size(); ++i) {
        // In "Drawings|*.kdw|All|*.*|", "KDW" gives 1 and "*" gives 2. All text after the first
        // "*." must match, so "*.a;*.b" is not found by "a".
        const size_t star = types[i].pattern.find("*.");
        if (star != std::string::npos && EqualsCaseBlind(types[i].pattern.substr(star + 2), extension))
            return static_cast<int>(i + 1);
    }
    return 0;
}

std::string GetFilterExtension(const std::string& filter, int n) {
    const std::vector<ui::FileType> types = ui::ParseFileFilter(filter);
    if (n < 1 || n > static_cast<int>(types.size()))
        return {};
    const std::string& pattern = types[static_cast<size_t>(n - 1)].pattern;
    const size_t star = pattern.find("*.");
    return star == std::string::npos ? std::string() : pattern.substr(star + 2);
}

CKDFileDialog::CKDFileDialog(unsigned templateId, unsigned titleId, bool open, const std::string& defaultExtension,
                             const std::string& fileName, unsigned flags, const std::string& filter, QWidget* parent)
    : ui::FileDialog(templateId, open, defaultExtension, fileName, flags, filter, parent) {
    if (titleId != 0) {
        options_.title = ui::LoadResString(titleId);
        SetTitle(options_.title);
    }
    options_.showDescription = 1;
    // The framework gets the address of the option, so the string must stay in place as long as
    // the dialog uses it.
    SetCustomFilter(&options_.customFilter);
}

void CKDFileDialog::SetInitialPath(const std::string& path) {
    // Name and folder are cleared even for an empty path, so nothing of an earlier path remains.
    SetFileNameBuffer("");
    options_.initialFolder.clear();
    ui::FileDialog::SetInitialFolder("");
    if (path.empty())
        return;
    const std::string name = GetFileNamePart(path);
    SetFileNameBuffer(name);
    const std::string extension = GetPathExtension(name);
    if (!Types().empty() && !extension.empty()) {
        std::string filter;
        for (const ui::FileType& type : Types())
            filter += type.description + "|" + type.pattern + "|";
        // The parsed types are joined again because FindFilterIndex takes text. An extension that
        // no type has sets the index to 0.
        SetFilterIndex(FindFilterIndex(filter, extension));
    }
    const std::string folder = GetFolderPart(path);
    if (!folder.empty()) {
        options_.initialFolder = folder;
        ui::FileDialog::SetInitialFolder(folder);
    }
}

void CKDFileDialog::SetInitialFolder(const std::string& folder) {
    options_.initialFolder = folder;
    ui::FileDialog::SetInitialFolder(folder);
}

int CKDFileDialog::GetCurrentSelection(std::string& path, int index) const {
    path.clear();
    auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(ui::kFileList));
    if (list == nullptr || index < 0 || index >= list->GetCount())
        return -1;
    const std::string name = list->GetText(index);
    if (name.empty())
        return -1;
    path = JoinPath(CurrentFolder(), name, false);
    // For "lib/part.kdw", 12 characters long with a name of 8, the answer is 4.
    return static_cast<int>(path.size() - name.size());
}

void CKDFileDialog::SetFileNameText(const std::string& text) {
    SetDlgItemText(ui::kFileNameBox, text);
}

std::string CKDFileDialog::GetFileNameText() const {
    return GetDlgItemText(ui::kFileNameBox);
}

bool CKDFileDialog::OnInitDialog() {
    // There is no network neighbourhood to browse here.
    if (QWidget* network = GetDlgItem(ui::kNetworkButton))
        network->hide();
    return ui::FileDialog::OnInitDialog();
}

void CKDFileDialog::UpdatePreview(const std::string& path) {
    const bool selected = !path.empty();
    const bool describe = options_.showDescription != 0;
    // A picture is read only once the pane has become a child of this dialog.
    const bool pictureWanted = options_.previewAvailable != 0 && options_.preview.parentWidget() == this;
    QWidget* readOnlyBox = GetDlgItem(ui::kReadOnlyBox);
    bool enable = true;
    bool check = options_.defaultReadOnly != 0;
    std::string subject;
    platform::GlobalHandle picture = 0;
    uint32_t format = 0;
    if (selected) {
        if (describe || pictureWanted)
            ReadSummaryPreview(path, describe ? &subject : nullptr, pictureWanted ? &picture : nullptr, &format);
        if (readOnlyBox != nullptr && !readOnlyBox->isHidden()) {
            const bool readOnly = IsFileReadOnly(path) != 0;
            enable = !readOnly;
            // A read-only file turns the box on and disables it; for a writable one the box stays
            // usable and starts from defaultReadOnly.
            if (!check)
                check = readOnly;
        }
    }
    // With an empty path, subject and picture are still empty here, so these calls replace what
    // the last file showed.
    if (describe)
        SetDlgItemText(kDescription, subject);
    if (pictureWanted)
        options_.preview.SetPicture(picture, format);
    if (readOnlyBox != nullptr) {
        CheckDlgButton(ui::kReadOnlyBox, check ? 1 : 0);
        readOnlyBox->setEnabled(enable);
    }
}
