/*
 * Asks for the name of a new group or block, one class serving both dialog templates. The block_
 * flag picks the template, the control behind option and the checks made on OK. Results are left
 * in the public name and option, which the caller reads after the dialog ends with OK.
 */
#include "Shell/NameDialog.h"

#include <QWidget>

#include "Resources/ResourceIds.h"
#include "Tools/Edit/NewNames.h"
#include "kddb/Drawing.h"
#include "kddb/Table.h"
#include "kdprop/DataExchange.h"
#include "platform/Controls.h"
#include "platform/ModalRunner.h"
#include "platform/UiResources.h"

namespace {

constexpr int kNameField = 99;
constexpr int kBlockList = 101;
// The same number as the block list: each template has its own control 101, so block_ must be
// tested before it is used.
constexpr int kGroupPrompt = 101;
constexpr int kBlockInsert = 102;
constexpr unsigned kIdsUniqueBlockName = 4371;
constexpr size_t kMaxName = 31;

} // namespace

CNameDialog::CNameDialog(bool block, Drawing* drawing, const std::string& initial, QWidget* parent)
    : ui::Dialog(block ? kdw::kIddCreateBlock : kdw::kIddCreateGroup, parent), name(initial), block_(block),
      drawing_(drawing) {}

bool CNameDialog::OnInitDialog() {
    if (block_) {
        if (auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kBlockList)); list != nullptr && drawing_ != nullptr) {
            if (Table* blocks = DrawingGetTable(drawing_, "_Blocks_")) {
                TableEntryCursor cursor = 0;
                char text[64];
                for (TableEntryID id = TableEntryFirst(blocks, &cursor); id != 0; id = TableEntryNext(blocks, &cursor)) {
                    // Names that start with '*' are left out of the list, as are entries whose
                    // name comes back empty.
                    if (TableEntryGetName(blocks, id, text, sizeof text) > 0 && text[0] != '*')
                        list->AddString(text);
                }
            }
        }
        if (QWidget* insert = GetDlgItem(kBlockInsert))
            insert->setEnabled(optionAllowed);
    }
    return ui::Dialog::OnInitDialog();
}

void CNameDialog::DoDataExchange(ui::DataExchange* dx) {
    DDX_Text(1, dx, kNameField, name);
    DDX_Check(1, dx, block_ ? kBlockInsert : kGroupPrompt, option);
}

void CNameDialog::OnOK() {
    // Moves the controls into name and option through DoDataExchange; the checks below work on
    // those members.
    if (!UpdateData(true))
        return;
    // Cut before the uniqueness test, so the name tested is the one kept: 40 characters become the
    // first 31.
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    if (block_ && drawing_ != nullptr && !IsNewBlockName(drawing_, name)) {
        ui::MessageBox(ui::LoadResString(kIdsUniqueBlockName), "", platform::kMbOk | platform::kMbIconExclamation);
        GotoDlgCtrl(GetDlgItem(kNameField));
        return;
    }
    // An empty group name just keeps the dialog open, without a message.
    if (!block_ && name.empty())
        return;
    if (!optionAllowed && block_)
        option = 0;
    EndDialog(ui::kIdOk);
}
