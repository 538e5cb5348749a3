/*
 * Runs the property page that exchanges a layer and an info text with the sheet's graphics and,
 * when the sheet edits defaults, also manages named property trees. Each exchange loads or queues
 * values through DDP calls, moves them to or from the controls with DDX calls, and ends in
 * DDP_PostProcessing. Edit and focus notifications of the tree combo decide which buttons are
 * enabled and whether another tree was chosen. Adding, deleting or switching a tree closes the
 * sheet with an exit code, which for the last two includes the tree's id. suppress_ lets
 * OnKillActive tell OnStyleKillFocus to ignore one focus loss.
 */
#include <QApplication>
#include <QLineEdit>

#include "kdprop/PageSupport.h"
#include "kdprop/ComboControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/EntityPages.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Layer.h"
#include "kddb/Table.h"

#include "platform/HostServices.h"
#include "platform/UiText.h"

namespace {

constexpr int kInfo = 101;
constexpr int kNew = 102;
constexpr int kDelete = 103;
constexpr int kStyleGroup = 104;
constexpr int kLayer = 32008;
constexpr int kStyle = 32015;
constexpr int kStyleNameLimit = 32;
constexpr const char kMixedInfo[] = "<Indeterminate>";

} // namespace

CGeneralPage::CGeneralPage() : CGraphicPropertyPage(kIdGeneralPage, 0) {}

// Needs a sheet whose flags lack GF_SELECTED. Without a sheet the answer is false, so the tree
// controls are treated as unavailable.
bool CGeneralPage::EditsDefaults() const {
    const CGraphicPropertySheet* sheet = GetGraphicSheet();
    return sheet != nullptr && (sheet->GetGraphicFlags() & GF_SELECTED) == 0;
}

// The order within each DDP and DDX pair matters. On loading, DDP_Text fills the variable before
// DDX shows it. On saving, DDP_Text only queues a write that refers to the variable, DDX then
// reads the control into it, and DDP_PostProcessing makes the write last.
void CGeneralPage::DoDataExchange(ui::DataExchange* dx) {
    DDP_Text(dx, kLayer, layerId_, "Layer");
    DDX_CBTableIndex(1, dx, kLayer, layerId_);
    DDP_Text(dx, kInfo, info_, "Info");
    if (!dx->IsSaving() && IsIndeterminate(info_)) {
        // Attribute texts that differ: shown so, and left alone unless the user writes one.
        ui::SetWindowText(dx->PrepareEditCtrl(kInfo), kMixedInfo);
    } else {
        DDX_Text(1, dx, kInfo, info_);
        // A saved text equal to the placeholder becomes the one-byte marker again, which
        // SetPropText refuses to write, so the placeholder never replaces the graphics' differing
        // texts.
        if (info_ == kMixedInfo)
            info_ = std::string(1, kIndeterminateStringByte);
    }
    if (EditsDefaults()) {
        DDP_Text(dx, kStyle, treeId_, "StyleTree");
        // The list is refilled from the table first, so the lookup below works on current entries.
        if (!dx->IsSaving())
            kdprop::FillAttributeControl(this, kStyle, DrawingGetTable(kdprop::PageDrawing(this), "_PropertyTrees_"),
                                         static_cast<int32_t>(treeId_));
        DDX_CBTableLookupIndex(1, dx, kStyle, treeId_);
        // Comes after the lookup because the button states follow the text then in the combo.
        if (!dx->IsSaving())
            UpdateStyleButtons(GetDlgItemText(kStyle));
    }
    DDP_PostProcessing(dx);
    firstExchange_ = 0;
}

bool CGeneralPage::OnInitDialog() {
    // The layer list is filled before the base class initialises the page, so it is ready for any
    // exchange made there.
    kdprop::FillAttributeControl(this, kLayer, LayerGetHandle(kdprop::PageDrawing(this)), 0);
    CGraphicPropertyPage::OnInitDialog();
    // Hiding matters beyond looks: OnKillActive skips its tree name check when the combo is
    // hidden.
    if (!EditsDefaults()) {
        for (int id : {kStyle, kNew, kDelete, kStyleGroup}) {
            if (QWidget* control = GetDlgItem(id)) {
                control->hide();
                control->setEnabled(false);
            }
        }
    }
    // Only an editable combo has a line edit; otherwise there is no typed name to limit.
    if (auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(kStyle)); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->setMaxLength(kStyleNameLimit);
    return true;
}

// New needs a name that is not yet listed, Delete a listed name for which IsUserStyleName gives 1,
// so this method never enables both. An empty text disables New.
void CGeneralPage::UpdateStyleButtons(const std::string& text) {
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kStyle));
    if (!EditsDefaults() || combo == nullptr)
        return;
    const bool listed = combo->FindStringExact(-1, text) != ui::kCbErr;
    if (QWidget* add = GetDlgItem(kNew))
        add->setEnabled(!text.empty() && !listed);
    if (QWidget* remove = GetDlgItem(kDelete))
        remove->setEnabled(listed && IsUserStyleName(text.c_str()) == 1);
}

void CGeneralPage::OnStyleEditChange() {
    UpdateStyleButtons(GetDlgItemText(kStyle));
    // Marks the text as typed, and the reset below makes the next focus loss count again.
    if (auto* combo = dynamic_cast<CStyleNameControl*>(GetDlgItem(kStyle)))
        combo->typed = 1;
    suppress_ = 0;
}

// Takes the text of the selected list item instead of the edit field. With no selection the
// buttons keep their state.
void CGeneralPage::OnStyleCloseUp() {
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kStyle));
    if (combo != nullptr && combo->GetCurSel() >= 0)
        UpdateStyleButtons(combo->GetLBText(combo->GetCurSel()));
}

// Walks the combo's bound table and compares names without regard to case. Returns 0 when nothing
// matches, which works because 0 also ends the table walk and so is no entry's id.
unsigned CGeneralPage::TreeNamed(const std::string& name) const {
    auto* combo = dynamic_cast<CComboControl*>(GetDlgItem(kStyle));
    Table* trees = combo != nullptr ? combo->BoundTable() : nullptr;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(trees, &cursor); id != 0; id = TableEntryNext(trees, &cursor)) {
        char entry[256] = "";
        TableEntryGetName(trees, id, entry, sizeof entry);
        if (ui::EqualsNoCase(entry, name))
            return id;
    }
    return 0;
}

std::string CGeneralPage::EditedTreeName() const {
    auto* combo = dynamic_cast<CComboControl*>(GetDlgItem(kStyle));
    Table* trees = combo != nullptr ? combo->BoundTable() : nullptr;
    const CGraphicPropertySheet* sheet = GetGraphicSheet();
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(trees, &cursor); id != 0; id = TableEntryNext(trees, &cursor)) {
        // The edited tree is recognised by pointer identity: its block's graphic is the very root
        // the sheet edits. If no block matches, the result is an empty name.
        if (sheet != nullptr && BlockGetGraphic(trees, id) == sheet->GetRoot()) {
            char entry[256] = "";
            TableEntryGetName(trees, id, entry, sizeof entry);
            return entry;
        }
    }
    return {};
}

void CGeneralPage::OnNewStyle() {
    auto* combo = dynamic_cast<CComboControl*>(GetDlgItem(kStyle));
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    if (combo == nullptr || sheet == nullptr)
        return;
    const std::string name = GetDlgItemText(kStyle);
    // The new tree starts as a copy of the one being edited, so it takes over the current root's
    // content.
    Graphic* copy = GraphicCopyEx(sheet->GetRoot(), nullptr, 0, 7);
    if (copy == nullptr)
        return;
    // A failed add leaves the copy with this method, which must dispose it; the sheet then stays
    // open.
    if (BlocksAddBlock(combo->BoundTable(), name.c_str(), copy) == 0) {
        GraphicDispose(&copy);
        return;
    }
    sheet->EndDialog(kExitTreeAdded);
}

void CGeneralPage::OnDeleteStyle() {
    auto* combo = dynamic_cast<CComboControl*>(GetDlgItem(kStyle));
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    if (combo == nullptr || sheet == nullptr)
        return;
    // The name is the one the Delete button was enabled for.
    const std::string name = GetDlgItemText(kStyle);
    // The name is read before this line because changing the selection also changes the combo's
    // text.
    combo->SetCurSel(0);
    // Nothing is deleted here. The id travels in the exit code, and an unknown name leaves the
    // sheet open.
    if (const unsigned id = TreeNamed(name))
        sheet->EndDialog(kExitTreeDelete + static_cast<int>(id));
}

void CGeneralPage::OnStyleKillFocus() {
    // One-shot flag: it swallows a single focus loss and is cleared at once.
    if (suppress_ != 0) {
        suppress_ = 0;
        return;
    }
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kStyle));
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    if (combo == nullptr || sheet == nullptr)
        return;
    const std::string text = GetDlgItemText(kStyle);
    const bool listed = combo->FindStringExact(-1, text) != ui::kCbErr;
    QWidget* focus = QApplication::focusWidget();
    QWidget* newButton = GetDlgItem(kNew);
    if (listed && !text.empty()) {
        // Cancel discards the choice and Delete still needs the text, so neither may trigger a
        // switch.
        if (focus == sheet->GetDlgItem(static_cast<int>(ui::kIdCancel)) || focus == GetDlgItem(kDelete))
            return;
        // The tree being edited needs no switch.
        if (ui::EqualsNoCase(text, EditedTreeName()))
            return;
        const unsigned id = TreeNamed(text);
        combo->SetCurSel(0);
        if (id != 0) {
            // If focus is moving to OK, that click closes the sheet itself and only the close
            // request is set. Otherwise an OK command is posted to close it.
            const bool toOk = focus == sheet->GetDlgItem(static_cast<int>(ui::kIdOk));
            sheet->SetCloseRequest((toOk ? kExitTreeSwitchOk : kExitTreeSwitch) + static_cast<int>(id));
            if (!toOk)
                sheet->PostMessage(ui::kWmCommand, ui::MakeWParam(ui::kIdOk, ui::kBnClicked), 0);
        }
        return;
    }
    if (focus == newButton && newButton != nullptr && !text.empty())
        return; // New acts on the text
    // Back to the tree being edited.
    const int at = combo->FindStringExact(-1, EditedTreeName());
    // Falls back to the first entry when the edited tree is not in the list.
    combo->SetCurSel(at != ui::kCbErr ? at : 0);
    if (newButton != nullptr)
        newButton->setEnabled(false);
}

// Allows leaving only if the combo's text is listed and names the tree being edited. With tree "A"
// edited, typing "B" keeps the page, whether or not "B" exists.
bool CGeneralPage::OnKillActive() {
    suppress_ = 0;
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kStyle));
    if (combo == nullptr || combo->isHidden())
        return CGraphicPropertyPage::OnKillActive();
    const std::string text = GetDlgItemText(kStyle);
    if (combo->FindStringExact(-1, text) != ui::kCbErr && ui::EqualsNoCase(text, EditedTreeName())) {
        // The focus loss that follows leaving the page must not be taken for a tree choice.
        suppress_ = 1;
        return CGraphicPropertyPage::OnKillActive();
    }
    // A name that is no tree's, or another tree's: the page stays.
    combo->setFocus(Qt::OtherFocusReason);
    // Puts back the text read above, so the user still sees the rejected name after the focus
    // change.
    SetDlgItemText(kStyle, text);
    platform::Host().Beep(platform::kMbIconExclamation);
    return false;
}

const ui::CommandMap* CGeneralPage::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CGeneralPage::OnStyleEditChange>(kStyle, ui::kCbnEditChange),
        ui::OnCommand<&CGeneralPage::OnStyleCloseUp>(kStyle, ui::kCbnCloseUp),
        ui::OnCommand<&CGeneralPage::OnNewStyle>(kNew, ui::kBnClicked),
        ui::OnCommand<&CGeneralPage::OnDeleteStyle>(kDelete, ui::kBnClicked),
        ui::OnCommand<&CGeneralPage::OnStyleKillFocus>(kStyle, ui::kCbnKillFocus),
    };
    // Chains to the base class map, so its commands remain reachable from this page.
    static const ui::CommandMap kMap{CGraphicPropertyPage::GetCommandMap(), kEntries};
    return &kMap;
}
