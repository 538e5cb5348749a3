/*
 * Puts the member list in the place of control 101 and exchanges its data: loading refills it
 * through the derived FillList, saving collects the selected values. Each selection change reaches
 * OnSelectionChange through the command map.
 */
#include "View/SelectionListDialog.h"

#include "kdprop/DataExchange.h"
#include "platform/UiIds.h"
#include "Resources/SelectionDialogs.h"

namespace {

constexpr int kList = 101;
constexpr int kAddToSelection = 103;

} // namespace

CSelectionListDialog::CSelectionListDialog(unsigned templateId, QWidget* parent) : ui::Dialog(templateId, parent) {
    kdw::RegisterSelectionDialogs();
}

bool CSelectionListDialog::OnInitDialog() {
    // list_ is a member, not a heap object, so it must not be deleted as a child widget.
    if (ReplaceDlgItem(kList, &list_, false) != nullptr)
        ui::Dialog::KeepOnDestroy(&list_);
    if (QWidget* ok = GetDlgItem(static_cast<int>(ui::kIdOk)))
        ok->setEnabled(false);
    return ui::Dialog::OnInitDialog();
}

void CSelectionListDialog::DoDataExchange(ui::DataExchange* dx) {
    DDX_Check(1, dx, kAddToSelection, addToSelection);
    // Saving must collect here, since readers of List() get values from the collected copy.
    // Loading empties the list first, so a repeated load doesn't double the entries.
    if (dx->IsSaving()) {
        list_.CollectSelection();
    } else {
        list_.ResetContent();
        FillList();
    }
}

void CSelectionListDialog::OnSelectionChange() {
    if (QWidget* ok = GetDlgItem(static_cast<int>(ui::kIdOk)))
        ok->setEnabled(list_.SelectedCount() > 0);
}

const ui::CommandMap* CSelectionListDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CSelectionListDialog::OnSelectionChange>(kList, ui::kLbnSelChange),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
