/*
 * Keeps the name box, the folder and the file list of a file dialog in step with the chosen file
 * type. A type change runs through ApplyTypeChange: GetSelectedTypeExtension turns the selected
 * entry into a bare extension, NameWithTypeExtension fits the typed name to it, and the lists are
 * refreshed before the renamed file is looked up in them. The type "kdt" also moves the dialog to
 * the template folder got from the services.
 */
#include "Document/KDFilterFileDialog.h"

#include <QWidget>

#include <cctype>

#include "Common/AppServices.h"
#include "Common/PathUtilities.h"
#include "Document/DocSupport.h"
#include "platform/Controls.h"

CKDFilterFileDialog::CKDFilterFileDialog(AppServices* services, unsigned templateId, unsigned titleId,
                                         bool open, const std::string& defaultExtension,
                                         const std::string& fileName, unsigned flags,
                                         const std::string& filter, QWidget* parent)
    : CKDFileDialog(templateId, titleId, open, defaultExtension, fileName, flags, filter, parent),
      services_(services) {
    SetInitialPath(fileName);
}

bool CKDFilterFileDialog::OnInitDialog() {
    const bool result = CKDFileDialog::OnInitDialog();
    GetSelectedTypeExtension(options_.typeExtension);
    return result;
}

void CKDFilterFileDialog::GetSelectedTypeExtension(std::string& extension) const {
    extension.clear();
    auto* types = dynamic_cast<ui::ComboBox*>(GetDlgItem(ui::kFileTypeList));
    const int index = types != nullptr ? types->GetCurSel() : -1;
    if (index < 0)
        return;
    const std::string text = types->itemText(index).toStdString();
    if (text.empty())
        return;
    // The list shows the descriptions ("Drawings (*.kdw)"); the pattern is there too.
    std::string source = text;
    // An entry whose description shows no pattern takes it from Types() at the same index, so the
    // list and Types() must keep the same order.
    if (text.find("*.") == std::string::npos && index < static_cast<int>(Types().size()))
        source = Types()[static_cast<size_t>(index)].pattern;
    const size_t star = source.find("*.");
    if (star == std::string::npos)
        return;
    // Stops at the first blank or punctuation mark except '*', so "Drawings (*.KDW)" gives "kdw",
    // "*.bas;*.txt" gives "bas" and "*.*" gives "*".
    for (size_t i = star + 2; i < source.size(); ++i) {
        const auto c = static_cast<unsigned char>(source[i]);
        if (c == ' ' || (std::ispunct(c) && c != '*'))
            break;
        extension.push_back(static_cast<char>(std::tolower(c)));
    }
}

std::string NameWithTypeExtension(const std::string& name, const std::string& extension) {
    std::string text = name;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The name part starts after the last separator; it has an extension when something other than
    // blanks and dots comes before its last dot.
    size_t start = 0;
    size_t lastDot = std::string::npos;
    bool hasExtension = false;
    // Runs backwards: "plan.old" stops at 'n' with lastDot at 4, so "old" gets replaced, while in
    // "C:\v1.2\plan" the separator ends the scan before the folder's dot is seen.
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c == '/' || c == '\\' || c == ':') {
            start = i + 1;
            break;
        }
        if (c == '.') {
            if (lastDot == std::string::npos)
                lastDot = i;
        } else if (lastDot != std::string::npos && c != ' ') {
            hasExtension = true;
            break;
        }
    }
    const std::string folder = text.substr(0, start);
    const std::string part = text.substr(start);
    // A lone leading dot has no name in front of it, so ".kdw" counts as nameless, just as
    // "C:\work\" does.
    if (part.empty() || (part.find('.') == 0 && part.find('.', 1) == std::string::npos))
        return folder + "*." + extension;
    if (hasExtension)
        return text.substr(0, lastDot + 1) + extension;
    return text + "." + extension;
}

void CKDFilterFileDialog::ApplyTypeChange() {
    GetSelectedTypeExtension(options_.typeExtension);
    // Taken before the template branch can write "*.kdt" into the box, so that the typed name is
    // what gets renamed below.
    std::string name = GetFileNameText().substr(0, 255);
    bool allowFolders = true;
    if (options_.typeExtension == "kdt") {
        std::string folder;
        if (services_ != nullptr) {
            char text[260] = {};
            services_->GetSysString(kdoc::kTemplatePath, text, sizeof text);
            folder = text;
        }
        MakeAbsolutePath(folder);
        if (ChangeFolder(folder))
            SetFileNameText(JoinPath(folder, "*.kdt", false));
        // Saving a template disables the folder, drive and network controls; opening one, or
        // picking another type, enables them again.
        allowFolders = IsOpen();
    }
    const std::string renamed = NameWithTypeExtension(name, options_.typeExtension);
    if (!options_.shellHidesExtensions)
        SetFileNameText(renamed);
    RefreshLists();
    if (QWidget* folders = GetDlgItem(ui::kFolderList))
        folders->setEnabled(allowFolders);
    if (QWidget* drives = GetDlgItem(ui::kDriveList))
        drives->setEnabled(allowFolders);
    if (QWidget* network = GetDlgItem(ui::kNetworkButton))
        network->setEnabled(allowFolders);
    if (auto* files = dynamic_cast<ui::ListBox*>(GetDlgItem(ui::kFileList))) {
        const int index = files->FindStringExact(-1, GetFileNamePart(renamed));
        files->SetCurSel(index);
        // Called directly so that derived dialogs follow the selection too; index is -1 when the
        // list holds no file of the new name.
        OnLBSelChangedNotify(ui::kFileList, index, 0);
    }
}

void CKDFilterFileDialog::OnTypeListChange() {
    ApplyTypeChange();
}
