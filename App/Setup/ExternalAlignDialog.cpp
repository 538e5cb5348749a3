/*
 * Lets the user pick one of nine positions with radio buttons and returns it as 1 to 9, or 0 on
 * cancel. The choice lives in position_, which starts as the caller's value, follows each click
 * and becomes the dialog's result on OK.
 */
#include "Setup/ExternalAlignDialog.h"

#include <QWidget>

#include "Resources/ResourceIds.h"

namespace {

constexpr unsigned kFirstPosition = 1000;
constexpr unsigned kLastPosition = 1008;

} // namespace

CExternalAlignDialog::CExternalAlignDialog(int position, QWidget* parent)
    : ui::Dialog(kdw::kIddExternalAlign, parent), position_(position) {}

bool CExternalAlignDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Position 3 checks button 1002; any other value leaves all nine unchecked.
    if (position_ >= 1 && position_ <= 9)
        CheckRadioButton(kFirstPosition, kLastPosition, static_cast<int>(kFirstPosition) + position_ - 1);
    else
        CheckRadioButton(kFirstPosition, kLastPosition, 0);
    if (QWidget* ok = GetDlgItem(static_cast<int>(ui::kIdOk)))
        GotoDlgCtrl(ok);
    // False keeps the focus just set on OK; true would let the dialog choose the default control.
    return false;
}

void CExternalAlignDialog::OnPosition(unsigned id) {
    // Button 1004 gives 5.
    position_ = static_cast<int>(id - kFirstPosition) + 1;
}

void CExternalAlignDialog::OnOK() {
    EndDialog(position_);
}

void CExternalAlignDialog::OnCancel() {
    EndDialog(0);
}

const ui::CommandMap* CExternalAlignDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommandRange<&CExternalAlignDialog::OnPosition>(kFirstPosition, kLastPosition),
    };
    // Commands not listed here go on to the base dialog's map.
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}

int RunExternalAlignDialog(int position, QWidget* parent) {
    CExternalAlignDialog dialog(position, parent);
    const int result = dialog.DoModal();
    // A negative result, a dialog that failed, counts as cancelled.
    return result < 0 ? 0 : result;
}
