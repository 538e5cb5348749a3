// The Create From Template dialog (31862): the templates of a folder, the chosen one's summary
// subject and thumbnail, Set Default, Open... for an existing drawing instead, and the choices
// Show Preview and Don't ask again. Also the routines that list template names.
#pragma once

#include <string>

#include "Document/FilePreview.h"
#include "platform/Dialog.h"

class AppServices;

namespace ui {
class ComboBox;
class ListBox;
} // namespace ui

class CTemplateDialog : public ui::Dialog {
public:
    // Results of DoModal besides OK (1) and Cancel (2).
    static constexpr int kOpenInstead = 20;
    static constexpr int kNoTemplates = 21;
    static constexpr int kNotSetUp = 3;

    // folder: the templates folder; templateName: the preselection, a name or a path; Set Default
    // writes the services' variable (null services: nowhere).
    CTemplateDialog(AppServices* services, const std::string& folder, const std::string& templateName,
                    QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;

    // After OK: the chosen template's full path.
    const std::string& TemplatePath() const { return template_; }
    int dontAskAgain = 0;
    int showPreview = 1;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    bool GetSelectedTemplate();
    void UpdateTemplateSelection();
    void LayOutBelowPreview();
    void OnSelectionChange();
    void OnShowPreview();
    void OnOpenInstead();
    void OnSetDefault();

    AppServices* services_;
    std::string folder_;
    std::string template_;
    CFilePreview preview_;
};

// The text lower-cased with its first character upper-cased ("NORMAL" gives "Normal").
std::string CapitalizeWord(std::string text);
// Adds the names of the folder's template files (*.kdt, any case; not folders or hidden files), cut
// at their last dot and capitalised, to the list or combo box; answers the box's item count after.
int FillListWithTemplateNames(ui::ListBox& list, const std::string& folder);
int FillComboWithTemplateNames(ui::ComboBox& combo, const std::string& folder);
