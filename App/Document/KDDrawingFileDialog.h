// The drawing file dialog of File Open, Save As, Save Copy As, Insert File, Save Symbol As and the
// Library Files folder: the engine's file types with the last one chosen remembered, the preview
// and description of a drawing, Setup... for the type's filter, the save scope (drawing or
// selection) and the folder mode.
#pragma once

#include "Document/KDFilterFileDialog.h"

class CKDDrawingFileDialog : public CKDFilterFileDialog {
public:
    // Private bits of the flags: offer the save scope; folder mode.
    static constexpr unsigned kOfferSaveScope = 0x80000000u;
    static constexpr unsigned kFolderMode = 0x10000000u;

    CKDDrawingFileDialog(AppServices* services, unsigned titleId, bool open,
                         const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                         const std::string& filter, const std::string& initialFolder,
                         QWidget* parent = nullptr);

    int DoModal() override;
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void UpdatePreview(const std::string& path) override;
    // Setup... is enabled when the filter of setupExtension has an options dialog.
    void UpdateSetupButton();

protected:
    void OnLBSelChangedNotify(int listId, int index, int code) override;
    void OnNameChange() override;
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnSetup();
    void OnShowPreview();
    void ShowPreviewPane();
};
