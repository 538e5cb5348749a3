/*
 * An open-only dialog that shows the description of the selected script and collects its
 * parameters. The flags options_.showDescription and options_.showParameters decide at the start
 * which controls are enabled and how far the dialog grows, and the other methods test the same
 * flags. A selection in the file list leads to ReadScriptDescription; accepting the name stores
 * the parameters before the base class handles it.
 */
#include "Document/KDScriptFileDialog.h"

#include "Document/DialogLayout.h"
#include "Document/ScriptFiles.h"
#include "Resources/ResourceIds.h"
#include "kdprop/DataExchange.h"

CKDScriptFileDialog::CKDScriptFileDialog(AppServices* services, unsigned titleId,
                                         const std::string& defaultExtension, const std::string& fileName,
                                         const std::string& filter, QWidget* parent)
    : CKDFilterFileDialog(services, kdw::kIddScriptFileDialog, titleId, true, defaultExtension, fileName,
                          ui::kOfnHideReadOnly | ui::kOfnEnableTemplate, filter, parent) {}

bool CKDScriptFileDialog::OnInitDialog() {
    CKDFilterFileDialog::OnInitDialog();
    const bool describe = options_.showDescription != 0;
    EnableDlgItem(this, kDescription, describe);
    EnableDlgItem(this, kDescriptionGroup, describe);
    if (describe)
        GrowDialogToControl(this, kDescriptionGroup, true);
    const bool parameters = options_.showParameters != 0;
    EnableDlgItem(this, kParametersLabel, parameters);
    EnableDlgItem(this, kParameters, parameters);
    if (parameters)
        GrowDialogToControl(this, kParameters, true);
    return true;
}

void CKDScriptFileDialog::DoDataExchange(ui::DataExchange* dx) {
    if (options_.showParameters != 0 && GetDlgItem(kParameters) != nullptr)
        DDX_Text(1, dx, kParameters, options_.parameters);
}

bool CKDScriptFileDialog::OnFileNameOK() {
    if (options_.showParameters != 0 && GetDlgItem(kParameters) != nullptr)
        options_.parameters = GetDlgItemText(kParameters);
    return CKDFilterFileDialog::OnFileNameOK();
}

void CKDScriptFileDialog::OnLBSelChangedNotify(int listId, int index, int) {
    if (listId != ui::kFileList || options_.showDescription == 0)
        return;
    std::string description;
    // Index -1 means nothing is selected: the text stays empty and the description box is cleared,
    // so an earlier script's comment does not linger.
    if (index != -1) {
        std::string path;
        GetCurrentSelection(path, index);
        ReadScriptDescription(path, description);
    }
    SetDlgItemText(kDescription, description);
}
