/*
 * Runs the file dialog for drawings, taking the file types from the engine when the caller gives
 * no filter. The constructor turns two private flag bits into options, fills the type list and
 * then sets name and folder. DoModal restores the remembered type, runs the dialog and translates
 * the outcome into flags and a result path. In between, changes of selection or name feed
 * setupExtension, which decides whether the Setup button is enabled and which filter it opens.
 */
#include "Document/KDDrawingFileDialog.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Common/AppServices.h"
#include "Common/PathUtilities.h"
#include "Document/DialogLayout.h"
#include "Document/DocSupport.h"
#include "Resources/ResourceIds.h"
#include "kddb/FileFilter.h"
#include "kddb/Kddb.h"
#include "kdprop/DataExchange.h"
#include "platform/Controls.h"
#include "platform/Document.h"
#include "platform/UiResources.h"

namespace {

constexpr uint16_t kOpenFileExt = 20770;
constexpr uint16_t kSaveFileExt = 20771;

std::string EngineFilter(App* app, bool open) {
    if (app == nullptr)
        return {};
    const std::string allFiles = ui::LoadResString(ui::kIdsAllFilter) + "|*.*|";
    char* text = AppGetFileFilter(app, open ? 1 : 0, allFiles.c_str());
    if (text == nullptr)
        return {};
    // The engine ends each text with a NUL and the list with two; the dialog takes '|' between them.
    std::string filter;
    // A list of "Drawing", NUL, "*.kdw", NUL, NUL becomes "Drawing|*.kdw|". Each step skips a text
    // and its NUL, and an empty text ends the loop.
    for (const char* part = text; *part != '\0'; part += std::strlen(part) + 1)
        filter += std::string(part) + "|";
    KDDBDispose(text);
    return filter;
}

} // namespace

CKDDrawingFileDialog::CKDDrawingFileDialog(AppServices* services, unsigned titleId, bool open,
                                           const std::string& defaultExtension, const std::string& fileName,
                                           unsigned flags, const std::string& filter,
                                           const std::string& initialFolder, QWidget* parent)
    : CKDFilterFileDialog(services, kdw::kIddDrawingFileDialog, titleId, open, defaultExtension, "",
                          flags & ~(kOfferSaveScope | kFolderMode), filter, parent) {
    options_.app = services_ != nullptr ? services_->GetEngineApp() : nullptr;
    options_.offerSaveScope = (flags & kOfferSaveScope) != 0 ? 1 : 0;
    options_.folderMode = (flags & kFolderMode) != 0 ? 1 : 0;
    // The private bits are kept out of the flags given to the framework. Folder mode also drops
    // the must-exist test, because OnOK submits a made-up name such as "0.kdw".
    unsigned platformFlags = (flags & ~(kOfferSaveScope | kFolderMode)) | ui::kOfnEnableTemplate;
    if (options_.folderMode != 0)
        platformFlags = (platformFlags & ~ui::kOfnFileMustExist) | ui::kOfnHideReadOnly;
    SetFlags(platformFlags);
    CKDFileDialog::SetInitialFolder("");
    if (filter.empty()) {
        const std::string engine = EngineFilter(options_.app, open);
        // The types must be in place before SetInitialPath, which picks one by the name's
        // extension. With "*.kdw" first, the default extension becomes "kdw".
        SetFilter(engine);
        if (defaultExtension.empty() && !engine.empty())
            SetDefaultExtension(GetFilterExtension(engine, 1));
    }
    if (!fileName.empty())
        SetInitialPath(fileName);
    // SetInitialPath clears the folder and takes the one in the file name, so initialFolder counts
    // only when the name brought none.
    if (options_.initialFolder.empty() && !initialFolder.empty())
        CKDFileDialog::SetInitialFolder(initialFolder);
}

int CKDDrawingFileDialog::DoModal() {
    const uint16_t variable = IsOpen() ? kOpenFileExt : kSaveFileExt;
    if (options_.rememberType != 0 && !Types().empty()) {
        // Emptied so that a pattern left from an earlier run is not stored again below.
        options_.customFilter.clear();
        char value[255] = {};
        // The remembered type applies only if neither a type nor a name is set yet. A stored "kdw"
        // looks for the whole pattern "*.kdw", ignoring case; found as the third type it gives
        // index 3, as indexes start at 1.
        if (FilterIndex() == 0 && FileNameBuffer().empty() && services_ != nullptr &&
            services_->GetSysString(variable, value, sizeof value) != 0) {
            const std::string wanted = std::string("*.") + value;
            for (size_t i = 0; i < Types().size(); ++i) {
                const std::string& pattern = Types()[i].pattern;
                if (pattern.size() == wanted.size() &&
                    std::equal(pattern.begin(), pattern.end(), wanted.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    })) {
                    SetFilterIndex(static_cast<int>(i + 1));
                    break;
                }
            }
        }
    }
    options_.folderModeActive = options_.folderMode;
    const int result = CKDFilterFileDialog::DoModal();
    if (result != ui::kIdOk)
        return result;
    // On return the bit has another meaning: to the constructor it was the request to offer the
    // choice, and now it says that only the selection is to be saved.
    unsigned flags = Flags() & ~kOfferSaveScope;
    if (options_.saveSelectionOnly != 0)
        flags |= kOfferSaveScope;
    SetFlags(flags);
    // The placeholder name gives way to a pattern: "lib/0.kdw" becomes the folder lib with
    // "*.kdw". Without an extension from type or name the pattern is "*.*".
    if (options_.folderModeActive != 0) {
        std::string extension = options_.typeExtension;
        if (extension.empty())
            extension = GetPathExtension(GetPathName());
        if (extension.empty())
            extension = "*";
        SetResultPath(JoinPath(GetFolderPart(GetPathName()), "*." + extension, false));
    }
    if (options_.rememberType != 0 && !options_.customFilter.empty() && services_ != nullptr) {
        // Only the part after the last dot is stored, as the lookup above puts "*." in front
        // again.
        const size_t dot = options_.customFilter.rfind('.');
        if (dot != std::string::npos)
            services_->SetSysString(variable, options_.customFilter.substr(dot + 1).c_str());
    }
    return result;
}

bool CKDDrawingFileDialog::OnInitDialog() {
    if (GetDlgItem(kPreviewPane) != nullptr) {
        if (!AttachPreviewPane(this, options_.preview)) {
            EndDialog(3);
            return false;
        }
        GrowDialogToControl(this, kPreviewPane, false);
    }
    const bool open = IsOpen();
    // The save scope is for saving only, the default choice for opening only; when the latter is
    // offered, the file type controls are disabled.
    for (int id : {kSaveGroup, kSaveDrawing, kSaveSelection})
        EnableDlgItem(this, id, !open && options_.offerSaveScope != 0);
    for (int id : {kDontAskAgain, kUseAsDefault})
        EnableDlgItem(this, id, open && options_.offerDefaultChoice != 0);
    for (int id : {ui::kFileTypeLabel, ui::kFileTypeList})
        EnableDlgItem(this, id, !(open && options_.offerDefaultChoice != 0));
    for (int id : {kDescription, kDescriptionGroup})
        EnableDlgItem(this, id, options_.showDescription != 0);
    EnableDlgItem(this, kShowPreview, options_.previewAvailable != 0);
    ShowDlgItem(this, kPreviewPane, options_.previewAvailable != 0);
    if (options_.previewAvailable != 0)
        GrowDialogToControl(this, kShowPreview, true);
    else if (options_.showDescription != 0)
        GrowDialogToControl(this, kDescriptionGroup, true);
    const bool result = CKDFilterFileDialog::OnInitDialog();
    if (options_.previewAvailable != 0)
        ShowPreviewPane();
    // Setup... follows the name the dialog starts with, as it follows every change of it.
    OnNameChange();
    return result;
}

void CKDDrawingFileDialog::DoDataExchange(ui::DataExchange* dx) {
    // Opening has no scope, so an earlier value is cleared and DoModal cannot report a selection.
    // The other controls are looked up first, as a dialog may lack them.
    if (IsOpen())
        options_.saveSelectionOnly = 0;
    else if (GetDlgItem(kSaveDrawing) != nullptr)
        DDX_Radio(1, dx, kSaveDrawing, options_.saveSelectionOnly);
    if (GetDlgItem(kDontAskAgain) != nullptr)
        DDX_Check(1, dx, kDontAskAgain, options_.dontAskAgain);
    if (GetDlgItem(kUseAsDefault) != nullptr)
        DDX_Check(1, dx, kUseAsDefault, options_.useAsDefault);
    if (options_.previewAvailable != 0 && GetDlgItem(kShowPreview) != nullptr)
        DDX_Check(1, dx, kShowPreview, options_.showPreview);
}

void CKDDrawingFileDialog::OnOK() {
    if (!UpdateData(true))
        return;
    if (options_.folderMode != 0) {
        // A folder is chosen with a name the prompt accepts: "*.kdw" becomes "0.kdw", "*.*" "0".
        std::string name = GetFileNameText();
        // Traced for "*.*": replacing the star gives "0.*", and cutting the ".*" ending leaves
        // "0".
        if (!name.empty() && name[0] == '*')
            name[0] = '0';
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.substr(dot) == ".*")
            name.resize(dot);
        SetFileNameText(name);
        options_.folderModeActive = 1;
    }
    CKDFilterFileDialog::OnOK();
}

void CKDDrawingFileDialog::OnCancel() {
    // The options are read back even on cancel, and a failed exchange does not keep the dialog
    // open.
    UpdateData(true);
    CKDFilterFileDialog::OnCancel();
}

void CKDDrawingFileDialog::OnLBSelChangedNotify(int listId, int index, int) {
    if (listId != ui::kFileList || index == -1)
        return;
    std::string path;
    // A bad entry leaves path empty, which makes UpdatePreview clear the description and picture.
    GetCurrentSelection(path, index);
    UpdatePreview(path);
}

void CKDDrawingFileDialog::UpdatePreview(const std::string& path) {
    CKDFileDialog::UpdatePreview(path);
    // The name box goes back to the pattern, since in folder mode a picked file only serves to
    // show its preview.
    if (options_.folderMode != 0 && !path.empty())
        SetFileNameText("*." + options_.typeExtension);
    options_.setupExtension = GetPathExtension(path);
    UpdateSetupButton();
}

void CKDDrawingFileDialog::UpdateSetupButton() {
    if (QWidget* setup = GetDlgItem(kSetupButton))
        setup->setEnabled(options_.app != nullptr &&
                          AppHasSetupFilter(options_.app, IsOpen() ? 1 : 0, options_.setupExtension.c_str()) != 0);
}

void CKDDrawingFileDialog::OnSetup() {
    if (!options_.setupExtension.empty() && options_.app != nullptr)
        AppSetupFilter(options_.app, IsOpen() ? 1 : 0, options_.setupExtension.c_str());
}

void CKDDrawingFileDialog::OnNameChange() {
    const std::string name = GetFileNameText();
    options_.setupExtension = GetPathExtension(name);
    // A typed extension wins; a name without one falls back to the selected type.
    if (options_.setupExtension.empty())
        GetSelectedTypeExtension(options_.setupExtension);
    UpdateSetupButton();
}

void CKDDrawingFileDialog::ShowPreviewPane() {
    if (GetDlgItem(kPreviewPane) != nullptr && GetDlgItem(kShowPreview) != nullptr)
        options_.preview.setVisible(IsDlgButtonChecked(kShowPreview) != 0);
}

void CKDDrawingFileDialog::OnShowPreview() {
    ShowPreviewPane();
}

const ui::CommandMap* CKDDrawingFileDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CKDDrawingFileDialog::OnSetup>(kSetupButton),
        ui::OnCommand<&CKDDrawingFileDialog::OnShowPreview>(kShowPreview),
    };
    // Both tables are static, so the returned pointer stays valid; the map is built once, on top
    // of the base class's.
    static const ui::CommandMap kMap{CKDFilterFileDialog::GetCommandMap(), kEntries};
    return &kMap;
}
