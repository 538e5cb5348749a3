/*
 * Lets the user pick a drawing template from a folder, with its description and picture shown
 * beside the list. OnInitDialog fills the list, places the preview pane and moves the other
 * controls around it; from then on each change of selection goes through UpdateTemplateSelection,
 * which rebuilds template_ from the list text and reads that file's summary. The list holds bare
 * capitalised names, so a path is always made again from folder, name and extension. Closing
 * reports either a normal dialog result or one of the special codes for a missing control, an
 * empty folder or the wish to open a drawing instead.
 */
#include "Document/TemplateDialog.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <system_error>

#include "Common/AppServices.h"
#include "Common/PathUtilities.h"
#include "Document/DialogLayout.h"
#include "Resources/ResourceIds.h"
#include "Document/DocSupport.h"
#include "kdprop/DataExchange.h"
#include "platform/Controls.h"

namespace {

constexpr int kTemplateList = 1120;
constexpr int kOpenButton = 20;
constexpr int kSetDefault = 109;
constexpr int kDontAskAgain = 110;
constexpr int kPreview = 111;
constexpr int kDescriptionText = 108;
constexpr int kShowPreview = 112;
constexpr const char* kTemplateExtension = "kdt";

bool HasTemplateExtension(const std::string& name) {
    const std::string extension = GetPathExtension(name);
    // The length is tested first because std::equal reads as many characters of the constant as
    // the extension has. The cast to unsigned char keeps bytes above 127 from reaching tolower as
    // negative values.
    return extension.size() == 3 && std::equal(extension.begin(), extension.end(), kTemplateExtension,
                                               [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Calls `add` with each template name of the folder until it refuses one.
void ForEachTemplateName(const std::string& folder, const std::function<bool(const std::string&)>& add) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With the error code a missing or unreadable folder gives no names instead of an exception.
    fs::directory_iterator it(JoinPath(folder, "", true), error);
    if (error)
        return;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !HasTemplateExtension(name))
            continue;
        std::error_code statusError;
        // A folder named like a template is passed over, and so is an entry whose status cannot be
        // read.
        if (!entry.is_regular_file(statusError))
            continue;
        // Cutting at the last dot keeps earlier ones: "plan.a.KDT" is listed as "Plan.a".
        const size_t dot = name.rfind('.');
        if (!add(CapitalizeWord(name.substr(0, dot))))
            break;
    }
}

} // namespace

std::string CapitalizeWord(std::string text) {
    // Works byte by byte and raises just the first character of the whole text, so "MY PLAN"
    // becomes "My plan".
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

int FillListWithTemplateNames(ui::ListBox& list, const std::string& folder) {
    // A negative answer from AddString ends the listing. The count returned is the box's total,
    // which includes items it held before.
    ForEachTemplateName(folder, [&list](const std::string& name) { return list.AddString(name) >= 0; });
    return list.GetCount();
}

int FillComboWithTemplateNames(ui::ComboBox& combo, const std::string& folder) {
    ForEachTemplateName(folder, [&combo](const std::string& name) { return combo.AddString(name) >= 0; });
    return combo.count();
}

CTemplateDialog::CTemplateDialog(AppServices* services, const std::string& folder,
                                 const std::string& templateName, QWidget* parent)
    : ui::Dialog(kdw::kIddCreateFromTemplate, parent), services_(services), folder_(folder),
      template_(templateName) {}

bool CTemplateDialog::OnInitDialog() {
    auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kTemplateList));
    if (list == nullptr) {
        EndDialog(kNotSetUp);
        return false;
    }
    // The list is filled before the data exchange, which looks up the preselected name in it.
    if (FillListWithTemplateNames(*list, folder_) == 0) {
        EndDialog(kNoTemplates);
        return false;
    }
    if (!AttachPreviewPane(this, preview_)) {
        EndDialog(kNotSetUp);
        return false;
    }
    LayOutBelowPreview();
    ui::Dialog::OnInitDialog();
    preview_.setVisible(showPreview != 0);
    // Comes last because it needs the filled list, its selection and the attached preview pane.
    UpdateTemplateSelection();
    return true;
}

void CTemplateDialog::LayOutBelowPreview() {
    GrowDialogToControl(this, kPreview, false);
    const QRect pane = preview_.geometry();
    if (QWidget* list = GetDlgItem(kTemplateList)) {
        QRect rect = list->geometry();
        // The list is stretched down to end level with the preview pane.
        rect.setBottom(pane.bottom());
        list->setGeometry(rect);
    }
    // The controls after the preview in the template's order go below it.
    const ui::DialogTemplate* dialogTemplate = ui::Dialog::Template();
    if (dialogTemplate == nullptr)
        return;
    bool after = false;
    int shift = 0;
    bool first = true;
    for (const ui::DialogItem& item : dialogTemplate->items) {
        if (item.id == kPreview) {
            after = true;
            continue;
        }
        if (!after)
            continue;
        // Items without a positive id or without a widget are left where they are.
        QWidget* control = item.id > 0 ? GetDlgItem(item.id) : nullptr;
        if (control == nullptr)
            continue;
        QRect rect = control->geometry();
        if (first) {
            // The first control found sets the shift for all that follow, which keeps their
            // spacing. With the pane's bottom at 200 and the control's top at 150 the shift is 60,
            // so the control lands at 210, 10 below the pane. This first control is also widened
            // to reach the pane's right edge.
            shift = pane.bottom() - rect.top() + 10;
            if (rect.right() < pane.right())
                rect.setRight(pane.right());
            first = false;
        }
        rect.translate(0, shift);
        control->setGeometry(rect);
        GrowToInclude(this, control, 5);
    }
}

void CTemplateDialog::DoDataExchange(ui::DataExchange* dx) {
    DDX_Check(1, dx, kDontAskAgain, dontAskAgain);
    DDX_Check(1, dx, kShowPreview, showPreview);
    if (dx->IsSaving()) {
        // Without a selection template_ keeps its earlier value.
        GetSelectedTemplate();
        return;
    }
    auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kTemplateList));
    if (list == nullptr)
        return;
    // The preselection may be a path, while the list holds bare names: "Work/Normal.kdt" is looked
    // up as "Normal". A dot in first place is not taken for the start of an extension. If nothing
    // matches, the first item is selected.
    std::string wanted = GetFileNamePart(template_);
    const size_t dot = wanted.rfind('.');
    if (dot != std::string::npos && dot != 0)
        wanted.resize(dot);
    const int index = wanted.empty() ? -1 : list->FindStringExact(-1, wanted);
    list->SetCurSel(index >= 0 ? index : 0);
}

bool CTemplateDialog::GetSelectedTemplate() {
    auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kTemplateList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    if (index < 0)
        return false;
    template_ = JoinPath(folder_, list->GetText(index) + "." + kTemplateExtension, true);
    return true;
}

void CTemplateDialog::UpdateTemplateSelection() {
    const bool ok = GetSelectedTemplate();
    if (QWidget* setDefault = GetDlgItem(kSetDefault))
        setDefault->setEnabled(ok);
    const bool pictureWanted = showPreview != 0;
    // The empty values stand when nothing is selected, so the old description and picture are
    // replaced and not left showing.
    std::string description;
    platform::GlobalHandle picture = 0;
    uint32_t format = 0;
    if (ok)
        ReadSummaryPreview(template_, &description, pictureWanted ? &picture : nullptr, &format);
    SetDlgItemText(kDescriptionText, description);
    if (pictureWanted)
        preview_.SetPicture(picture, format);
}

void CTemplateDialog::OnSelectionChange() {
    UpdateTemplateSelection();
}

void CTemplateDialog::OnShowPreview() {
    // The member follows the check box at once, since UpdateTemplateSelection consults it to
    // decide whether a picture is read.
    showPreview = IsDlgButtonChecked(kShowPreview) != 0 ? 1 : 0;
    preview_.setVisible(showPreview != 0);
}

void CTemplateDialog::OnOpenInstead() {
    // Ends without a data exchange, so dontAskAgain keeps its value from the last one.
    EndDialog(kOpenInstead);
}

void CTemplateDialog::OnSetDefault() {
    auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kTemplateList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    if (index < 0)
        return;
    const std::string name = list->GetText(index);
    if (name.empty())
        return;
    // Stores the bare name without folder or extension, a form the constructor accepts as a
    // preselection. The variable is set immediately, and cancelling the dialog afterwards does not
    // take it back.
    if (services_ != nullptr)
        services_->SetSysString(kdoc::kTemplateDefault, name.c_str());
}

const ui::CommandMap* CTemplateDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CTemplateDialog::OnSelectionChange>(kTemplateList, ui::kLbnSelChange),
        ui::OnCommand<&CTemplateDialog::OnShowPreview>(kShowPreview),
        ui::OnCommand<&CTemplateDialog::OnOpenInstead>(kOpenButton),
        ui::OnCommand<&CTemplateDialog::OnSetDefault>(kSetDefault),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
