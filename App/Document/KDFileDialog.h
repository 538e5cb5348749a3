// The program's file dialogs: the framework's file dialog with one set of extra controls (Setup...,
// the save scope, a description, a preview pane, the default choice and the script parameters),
// the options that say which of them a dialog shows, and the description and read-only state of
// the file selected. Derived: CKDFilterFileDialog (follows the file type), CKDDrawingFileDialog
// (drawings), CKDScriptFileDialog (scripts).
#pragma once

#include <string>

#include "Document/FilePreview.h"
#include "platform/FileDialog.h"

struct App;

struct CFileDialogOptions {
    int showNetwork = 1;
    int nameInitialised = 0;
    int shellHidesExtensions = 0;
    int showDescription = 0;
    int offerSaveScope = 0;
    int previewAvailable = 0;
    int showPreview = 0;
    int offerDefaultChoice = 0;
    int folderMode = 0;
    int folderModeActive = 0;
    int useAsDefault = 0;
    int showParameters = 0;
    int dontAskAgain = 0;
    int rememberType = 0;
    int defaultReadOnly = 0;
    int saveSelectionOnly = 0;
    App* app = nullptr;
    std::string parameters;
    std::string typeExtension;  // of the chosen type, lower case, without "*."
    std::string setupExtension; // whose filter Setup... addresses
    std::string title;
    CFilePreview preview;
    std::string customFilter; // the pattern the dialog used last
    std::string initialFolder;
};

class CKDFileDialog : public ui::FileDialog {
public:
    // The extra controls.
    static constexpr int kSetupButton = 101;
    static constexpr int kSaveGroup = 102;
    static constexpr int kSaveDrawing = 103;
    static constexpr int kSaveSelection = 104;
    static constexpr int kParametersLabel = 105;
    static constexpr int kParameters = 106;
    static constexpr int kDescriptionGroup = 107;
    static constexpr int kDescription = 108;
    static constexpr int kUseAsDefault = 109;
    static constexpr int kDontAskAgain = 110;
    static constexpr int kPreviewPane = 111;
    static constexpr int kShowPreview = 112;

    CKDFileDialog(unsigned templateId, unsigned titleId, bool open, const std::string& defaultExtension,
                  const std::string& fileName, unsigned flags, const std::string& filter, QWidget* parent);

    CFileDialogOptions& Options() { return options_; }

    // The description, thumbnail and read-only box for the path selected (empty: none).
    virtual void UpdatePreview(const std::string& path);
    // The name into the name box and its folder as the initial folder; the type of its extension.
    void SetInitialPath(const std::string& path);
    void SetInitialFolder(const std::string& folder);
    // The path of the file list's entry; answers where its file name starts, -1 for none.
    int GetCurrentSelection(std::string& path, int index) const;
    void SetFileNameText(const std::string& text);
    std::string GetFileNameText() const;

    bool OnInitDialog() override;

protected:
    CFileDialogOptions options_;
};

// The 1-based index of the filter's first pattern "*.<extension>" (case blind), 0 for none.
int FindFilterIndex(const std::string& filter, const std::string& extension);
// The text after the first "*." of the n-th pattern (1-based); empty when there is none.
std::string GetFilterExtension(const std::string& filter, int n);
