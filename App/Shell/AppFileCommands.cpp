// The application's side of the drawing files: the template of a new drawing, the drawing file
// prompt, Open, Save All, Close All, the warnings shown once and the autosave check.
#include "Shell/KD25App.h"

#include "Common/PathUtilities.h"
#include "Document/DocSupport.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "Document/KDDrawingFileDialog.h"
#include "Document/TemplateDialog.h"
#include "Resources/ResourceIds.h"
#include "Shell/MainFrame.h"
#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/View.h"

namespace {

constexpr unsigned kAutosaveTimer = 20;
constexpr unsigned kAutosavePeriod = 3000;
constexpr unsigned kOfnOverwritePrompt = 0x2;
constexpr unsigned kPrivateFlags = 0x10000000u | 0x80000000u;
constexpr unsigned kWarningFlags = platform::kMbOk | platform::kMbIconExclamation;

} // namespace

// Bit (id - 38) % 32 of warned_ records a warning as shown: id 41 uses bit 3, and ids 32 apart
// share a bit. A repeat answers 1 without opening a box.
int CKD25App::WarnOnce(unsigned id) {
    const uint32_t bit = 1u << ((id - 38) % 32);
    if ((warned_ & bit) != 0)
        return 1;
    warned_ |= bit;
    const std::string text = ui::LoadResString(id) + "\n\n" + ui::LoadResString(kdw::kIdsCreateFromDefaults);
    return platform::Host().MessageBox(text, GetProductTitle(), kWarningFlags);
}

// Builds the default path from the folder and name settings; on a user start with prompting, the
// dialog's choice then replaces it. Answers 1 with a template path, 2 with an empty path for a
// drawing without a template, or passes on the dialog's kNotSetUp or kOpenInstead for the caller
// to act on.
int CKD25App::ChooseTemplate(std::string& path, bool prompt) {
    char folder[260] = {};
    char name[260] = {};
    GetSysString(kdoc::kTemplatePath, folder, sizeof folder);
    GetSysString(kdoc::kTemplateDefault, name, sizeof name);
    path.clear();
    bool found = false;
    if (name[0] != '\0') {
        path = JoinPath(folder, name, true);
        SetPathExtension(path, "kdt");
        // A default that is named but missing on disk counts as no default, and the path is
        // emptied so that the caller cannot open it.
        found = kdoc::FileExists(path);
        if (!found)
            path.clear();
    }
    if (IsUserStart() && prompt) {
        CTemplateDialog dialog(this, folder, name,
                               GetMainWnd() != nullptr ? GetMainWnd()->Widget() : nullptr);
        int32_t preview = 1;
        GetSysInt(kdoc::kOpenFilePreview, &preview);
        dialog.showPreview = preview != 0 ? 1 : 0;
        int result = dialog.DoModal();
        if (result == CTemplateDialog::kNotSetUp || result < 0)
            return CTemplateDialog::kNotSetUp;
        // Stored after a cancel too, whereas the preview choice below is stored only after OK.
        SetSysInt(kdoc::kPromptTemplate, dialog.dontAskAgain != 0 ? 0 : 1);
        if (result == ui::kIdOk) {
            SetSysInt(kdoc::kOpenFilePreview, dialog.showPreview);
            path = dialog.TemplatePath();
            return 1;
        }
        path.clear();
        if (result == CTemplateDialog::kNoTemplates) {
            WarnOnce(kdw::kIdsNoTemplates);
            result = 2;
        } else if (result != CTemplateDialog::kOpenInstead) {
            WarnOnce(kdw::kIdsTemplateCancelled);
            result = 2;
        }
        return result;
    }
    if (found)
        return 1;
    if (IsUserStart())
        WarnOnce(kdw::kIdsNoDefaultTemplate);
    return 2;
}

// After OK, path holds the chosen file and flags gains the dialog's bits. A cancel empties path,
// and flags has still lost its private bits. The answer is also false when OK yields an empty path
// name.
bool CKD25App::PromptForDrawingFile(std::string& path, unsigned titleId, bool open, unsigned& flags) {
    // The private bits reach the dialog (they ask for the save scope and the folder mode); the
    // flags handed back carry the dialog's own, with bit 31 for a save of the selection only.
    CKDDrawingFileDialog dialog(this, titleId, open, "", path, flags | kOfnOverwritePrompt, "", "",
                                GetMainWnd() != nullptr ? GetMainWnd()->Widget() : nullptr);
    CFileDialogOptions& options = dialog.Options();
    int32_t preview = 1;
    GetSysInt(kdoc::kOpenFilePreview, &preview);
    options.previewAvailable = 1;
    options.showPreview = preview != 0 ? 1 : 0;
    options.rememberType = 1;
    options.defaultReadOnly = (flags & kdoc::kOfnReadOnly) != 0 ? 1 : 0;
    const int result = dialog.DoModal();
    // Cleared before the merge below, so a private bit in the result can come only from the
    // dialog.
    flags &= ~kPrivateFlags;
    if (result != ui::kIdOk) {
        path.clear();
        return false;
    }
    flags |= dialog.Flags();
    SetSysInt(kdoc::kOpenFilePreview, options.showPreview);
    path = dialog.GetPathName();
    return !path.empty();
}

// Reads and clears in one step, so a request serves one document and does not carry over to the
// next one opened.
bool CKD25App::TakeOpenReadOnlyRequest() {
    const bool request = openReadOnly_;
    openReadOnly_ = false;
    return request;
}

void CKD25App::OnFileOpen() {
    int32_t readOnly = 0;
    GetSysInt(kdoc::kOpenReadOnly, &readOnly);
    unsigned flags = kdoc::kOfnFileMustExist | (readOnly != 0 ? kdoc::kOfnReadOnly : 0);
    std::string path;
    if (PromptForDrawingFile(path, ui::kIdsOpenFile, true, flags)) {
        openReadOnly_ = (flags & kdoc::kOfnReadOnly) != 0;
        platform::Host().BeginWaitCursor();
        OpenDocumentFile(path);
        platform::Host().EndWaitCursor();
    }
    // Drops a request that nobody took, for instance when the prompt was cancelled or the open
    // ended early.
    openReadOnly_ = false;
}

void CKD25App::OnFileSaveAll() {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr)
        return;
    // The loop walks a copy, so a save that changes the template's list cannot invalidate the
    // iteration.
    const std::vector<ui::Document*> documents = drawings->Documents();
    for (ui::Document* document : documents) {
        if (auto* doc = dynamic_cast<CKD25Doc*>(document); doc != nullptr && doc->IsModified())
            doc->DoFileSave();
    }
}

void CKD25App::OnFileCloseAll() {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr)
        return;
    closeAllRunning_ = true;
    // Each pass takes the first document anew, so OnCloseDocument has to remove it from the
    // template's list for the loop to advance. Clearing closeAllRunning_ while a document closes
    // also ends the run.
    while (closeAllRunning_ && !drawings->Documents().empty()) {
        auto* document = dynamic_cast<CKD25Doc*>(drawings->Documents().front());
        // A document that refuses to close stops the run; those closed before it stay closed.
        if (document == nullptr || !document->SaveModified()) {
            CancelCloseAll();
            break;
        }
        document->OnCloseDocument();
    }
    closeAllRunning_ = true;
}

void CKD25App::StartAutosaveTimer() {
    if (CMainFrame* frame = MainFrame())
        frame->SetTimer(kAutosaveTimer, kAutosavePeriod);
}

void CKD25App::CheckAutosave() {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr)
        return;
    const std::vector<ui::Document*> documents = drawings->Documents();
    for (ui::Document* document : documents) {
        // Each document decides for itself whether its autosave is due, so a call may well save
        // nothing.
        if (auto* doc = dynamic_cast<CKD25Doc*>(document); doc != nullptr && doc->IsAutosaveDue())
            doc->DoAutosave();
    }
}
