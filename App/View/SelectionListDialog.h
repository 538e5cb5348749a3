// The common part of the Select by Entity Type and Select by Layer dialogs: a list of several
// choices (control 101) and "Add to the current selection" (103); OK is enabled only while an entry
// is selected. The dialogs fill the list when the dialog loads its data.
#pragma once

#include "platform/Dialog.h"
#include "View/SelectionList.h"

class CSelectionListDialog : public ui::Dialog {
public:
    CSelectionListDialog(unsigned templateId, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;

    CSelectionList& List() { return list_; }
    const CSelectionList& List() const { return list_; }
    // "Add to the current selection".
    int addToSelection = 0;

protected:
    // Adds the dialog's entries to the list.
    virtual void FillList() = 0;
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnSelectionChange();

    CSelectionList list_;
};
