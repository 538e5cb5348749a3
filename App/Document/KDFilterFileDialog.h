// A file dialog that follows the chosen file type: the name typed takes the type's extension, and
// the template type moves the dialog to the templates folder.
#pragma once

#include "Document/KDFileDialog.h"

class AppServices;

class CKDFilterFileDialog : public CKDFileDialog {
public:
    // The services (null: none) give the templates folder and the variables of the remembered type.
    CKDFilterFileDialog(AppServices* services, unsigned templateId, unsigned titleId, bool open,
                        const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                        const std::string& filter, QWidget* parent);

    bool OnInitDialog() override;
    // The extension of the type selected, lower case, without "*." (empty when none).
    void GetSelectedTypeExtension(std::string& extension) const;
    // What a change of the type does to the name box, the folder and the file list.
    void ApplyTypeChange();

protected:
    void OnTypeListChange() override;

    AppServices* services_;
};

// The name with the type's extension: the name's own extension replaced, or the type's added; a
// name without a name part (empty, or ending in a separator) becomes "*.<extension>".
std::string NameWithTypeExtension(const std::string& name, const std::string& extension);
