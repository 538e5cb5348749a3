// The file dialog of BASIC scripts: the first comment of the selected script as its description
// and, for running one, the script's parameters.
#pragma once

#include "Document/KDFilterFileDialog.h"

class CKDScriptFileDialog : public CKDFilterFileDialog {
public:
    CKDScriptFileDialog(AppServices* services, unsigned titleId, const std::string& defaultExtension,
                        const std::string& fileName, const std::string& filter, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;

protected:
    bool OnFileNameOK() override;
    void OnLBSelChangedNotify(int listId, int index, int code) override;
};
