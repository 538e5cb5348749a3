/*
 * Runs the print dialog and keeps the printer used in it for the whole application. DoPrintDialog
 * copies the application's printer into the dialog's record, RunWithRetries shows the dialog until
 * it ends with OK or Cancel, and KeepDialogPrinter copies the record's printer back. Within a run,
 * DoDataExchange moves values between the controls and the record and takes the page limits from
 * the dialog's own copy of the layout. The record's information context is built on demand from
 * its printer and settings, so code that changes either has to drop the context.
 */
#include "Print/KDPrintDialog.h"

#include <algorithm>
#include <cstdio>

#include "Document/KD25Doc.h"
#include "Print/PageSetupSheet.h"
#include "Resources/ResourceIds.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kdprop/DataExchange.h"
#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

constexpr int kSourceGroup = 101;
constexpr int kSelectionRadio = 102;
constexpr int kRangeAll = 1056;
constexpr int kRangeView = 103;
constexpr int kRangePages = 1058;
constexpr int kFromPage = 1152;
constexpr int kToPage = 1153;
constexpr int kViewList = 105;
constexpr int kFitCheck = 104;
constexpr int kPageSetupButton = 106;
constexpr int kDefaultPrinterButton = 107;
constexpr int kCopies = 1154;
constexpr int kCollate = 1041;
constexpr int kPrinterList = 1139;
constexpr int kPrinterPort = 1093;
constexpr uint16_t kLuPaper1 = 20532;

void EnableItem(ui::Dialog& dialog, int id, bool enable) {
    if (QWidget* item = dialog.GetDlgItem(id))
        item->setEnabled(enable);
}

// The record's printer is there (it can be opened, and takes the record's settings).
int CheckPrinter(const PrintRecord& record) {
    if (!record.hasPrinter)
        return kPdErrPrinterNotFound;
    if (!platform::Printers().OpenPrinter(record.names.device))
        return kPdErrPrinterNotFound;
    // The merged settings are thrown away; the merge just shows whether the printer takes the
    // record's settings.
    platform::PrinterMode merged;
    if (!platform::Printers().MergeMode(record.names, record.mode, &merged))
        return kPdErrDnDmMismatch;
    return 0;
}

bool IsPrinterError(int error) {
    return error == kPdErrPrinterNotFound || error == kPdErrDnDmMismatch;
}

// Runs the dialog until it answers OK or Cancel; a vanished or mismatched printer is forgotten
// and the dialog runs once more with the default printer.
int RunWithRetries(CKDPrintDialog& dialog) {
    CPrinterSelection& app = AppPrinterSelection();
    bool retried = false;
    for (;;) {
        const int answer = dialog.DoModal();
        if (answer == 1)
            break;
        if (answer == 2) {
            // A plain Cancel leaves extendedError at 0 and ends here. A printer error gets one
            // more try, so a default printer that fails as well cannot keep the loop going.
            if (!IsPrinterError(dialog.extendedError) || retried)
                return answer;
            retried = true;
            dialog.record.hasPrinter = false;
            app.Forget();
            if (!CPrinterSelection::GetDefaults(&dialog.record))
                return answer;
            continue;
        }
        // Default Printer: the dialog runs again with what it holds now.
    }
    return 1;
}

// Also called after a cancelled run, so a printer brought in by Default Printer or by the retry
// outlives a Cancel. A record without a printer leaves the application's selection as it is.
void KeepDialogPrinter(const CKDPrintDialog& dialog) {
    CPrinterSelection& app = AppPrinterSelection();
    if (!dialog.record.hasPrinter)
        return;
    app.held = true;
    app.mode = dialog.record.mode;
    app.names = dialog.record.names;
}

} // namespace

// ---- the application's printer ----

CPrinterSelection& AppPrinterSelection() {
    static CPrinterSelection selection;
    return selection;
}

bool CPrinterSelection::Update(bool forceDefaults) {
    if (held && !forceDefaults)
        return true;
    // Read into locals first, so a failed read leaves the old settings and names whole.
    platform::PrinterMode newMode;
    platform::PrinterNames newNames;
    if (!platform::Printers().GetDefaultPrinter(&newMode, &newNames))
        return false;
    mode = newMode;
    names = newNames;
    held = true;
    return true;
}

bool CPrinterSelection::GetDefaults(PrintRecord* record) {
    if (!platform::Printers().GetDefaultPrinter(&record->mode, &record->names))
        return false;
    record->hasPrinter = true;
    // The context was made for the printer that has just been replaced; GetPrinterDC builds a new
    // one when asked.
    record->dc.reset();
    return true;
}

// With both arguments true the default printer is read but not held, so the next Update(false)
// reads it once more.
void ResetPrinterSelection(bool update, bool forget) {
    CPrinterSelection& app = AppPrinterSelection();
    if (update)
        app.Update(true);
    if (forget)
        app.Forget();
}

int DoPrintDialog(CKDPrintDialog& dialog) {
    CPrinterSelection& app = AppPrinterSelection();
    // The result can be ignored: with no printer held, hasPrinter becomes false, DoModal reports
    // that the printer was not found, and RunWithRetries tries the default one.
    app.Update(false);
    dialog.record.hasPrinter = app.held;
    dialog.record.mode = app.mode;
    dialog.record.names = app.names;
    const int answer = RunWithRetries(dialog);
    KeepDialogPrinter(dialog);
    return answer;
}

// Unlike DoPrintDialog, this starts from the printer already in the record, which the caller has
// to fill beforehand.
int RunPrintSetup(CKDPrintDialog& dialog) {
    dialog.record.dc.reset();
    // The whole flag word is put back after the run, which removes kPdPrintSetup again and also
    // undoes what DoDataExchange changed in the flags.
    const uint32_t flags = dialog.record.flags;
    dialog.record.flags |= kPdPrintSetup;
    const int answer = RunWithRetries(dialog);
    dialog.record.flags = flags;
    KeepDialogPrinter(dialog);
    return answer;
}

bool ApplyPageLayoutToPrinter(const CPageLayout& layout) {
    CPrinterSelection& app = AppPrinterSelection();
    if (!app.held)
        return false;
    return layout.ApplyToDevMode(&app.mode, &app.names);
}

void StoreDocumentLayout(CKD25Doc* doc, const CPageLayout& layout) {
    // The document writes the drawing's layout, rebuilds the page outline and repaints its views.
    if (doc != nullptr && doc->GetDrawing() != nullptr)
        doc->SetPageLayout(layout);
}

CPageLayout LoadDocumentLayout(CKD25Doc* doc) {
    if (doc != nullptr && doc->GetDrawing() != nullptr)
        return *doc->GetPageLayout();
    return CPageLayout();
}

bool ExchangeRangeCheck(int flag, ui::DataExchange* dx, Drawing* drawing, double value, double minimum,
                        double maximum) {
    if (value >= minimum && value <= maximum)
        return true;
    // The variables table supplies the units for the two bounds. Without it no message can be
    // built, so a reporting save fails without a text.
    Table* variables = drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
    if (variables == nullptr) {
        if (flag != 0 && dx != nullptr && dx->IsSaving())
            dx->Fail();
        return false;
    }
    // An out-of-range value still passes while loading, so it gets shown in its control; the
    // refusal waits for the next save.
    if (dx == nullptr || !dx->IsSaving())
        return true;
    if (flag == 0)
        return false;
    char low[64] = {};
    char high[64] = {};
    UnitsNumericToTextEx(variables, 0, kLuPaper1, minimum, low, sizeof low, nullptr, 1);
    UnitsNumericToTextEx(variables, 0, kLuPaper1, maximum, high, sizeof high, nullptr, 1);
    const std::string text = ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsNumberRange), {low, high});
    ui::MessageBox(text, "", platform::kMbOk | platform::kMbIconExclamation);
    dx->Fail();
}

// ---- the dialog ----

CKDPrintDialog::CKDPrintDialog(CKD25Doc* doc, bool setupOnly, uint32_t flags, const CPageLayout* layout,
                               QWidget* parent)
    : ui::Dialog(kdw::kIddPrintDialog, parent), doc_(doc),
      layout_(layout != nullptr ? *layout : LoadDocumentLayout(doc)), setupOnly_(setupOnly) {
    record.flags = flags & ~kPdReturnDc;
    if ((flags & kPdReturnDc) != 0)
        record.flags |= kPdReturnDc;
    if (!setupOnly)
        record.flags |= kPdEnablePrintTemplate;
    record.minPage = 1;
    // A layout that counts no pages still gives one, which keeps the range at 1 to 1 instead of 1
    // to 0.
    record.maxPage = std::max(layout_.PageCount(), 1);
    record.fromPage = 1;
    record.toPage = record.maxPage;
}

CKDPrintDialog::~CKDPrintDialog() = default;

int CKDPrintDialog::DoModal() {
    // The same object is run several times. If the code of the last run stayed, an OK that follows
    // Default Printer would still be answered with 3.
    endCode_ = 0;
    // Checked before the window opens: a missing or unsuitable printer answers 2 at once, and
    // extendedError tells it apart from a Cancel by the user.
    extendedError = CheckPrinter(record);
    if (extendedError != 0)
        return 2;
    const int result = ui::Dialog::DoModal();
    if (endCode_ != 0)
        return endCode_;
    return result == static_cast<int>(ui::kIdOk) ? 1 : 2;
}

// The returned pointer is owned by the record and dies with the next reset of record.dc. It is
// null when the record has no printer. Settings that the printer will not merge are used as they
// stand.
platform::DeviceContext* CKDPrintDialog::GetPrinterDC() {
    if (record.dc == nullptr && record.hasPrinter) {
        platform::PrinterMode merged;
        const platform::PrinterMode& mode =
            platform::Printers().MergeMode(record.names, record.mode, &merged) ? merged : record.mode;
        record.dc = platform::Printers().CreateInformationContext(record.names, mode);
    }
    return record.dc.get();
}

int CKDPrintDialog::FirstPage() const {
    return (record.flags & kPdPageNums) != 0 ? record.fromPage : record.minPage;
}

int CKDPrintDialog::LastPage() const {
    return (record.flags & kPdPageNums) != 0 ? record.toPage : record.maxPage;
}

void CKDPrintDialog::FillPrinterList() {
    if (auto* printers = dynamic_cast<ui::ComboBox*>(GetDlgItem(kPrinterList))) {
        printers->ResetContent();
        if (record.hasPrinter) {
            printers->AddString(record.names.device);
            printers->SetCurSel(0);
        }
    }
    SetDlgItemText(kPrinterPort, record.hasPrinter ? record.names.port : std::string());
}

bool CKDPrintDialog::OnInitDialog() {
    auto* views = dynamic_cast<ui::ComboBox*>(GetDlgItem(kViewList));
    // A dialog template without the view list switches DoDataExchange off altogether.
    noViewList_ = views == nullptr;
    if (views != nullptr) {
        if (doc_ != nullptr)
            FillComboTable(views, doc_->GetViewTable(), 0);
        Graphic* cursor = nullptr;
        const bool selected = doc_ != nullptr && doc_->GetRootGraphic() != nullptr &&
                              GraphicFirst(doc_->GetRootGraphic(), &cursor, 0, GF_SELECTED) != nullptr;
        EnableItem(*this, kSelectionRadio, selected);
        // The current view takes index 0, ahead of the named views. DoDataExchange relies on this:
        // an index above 0 means a named view.
        views->InsertString(0, ui::LoadResString(kdw::kIdsCurrentView));
    }
    FillPrinterList();
    // A printer setup asks nothing about what to print, so the controls for source and range are
    // greyed.
    if (setupOnly_ || (record.flags & kPdPrintSetup) != 0)
        for (int id : {kSourceGroup, kSelectionRadio, kRangeAll, kRangeView, kRangePages, kFromPage, kToPage,
                       kViewList, kFitCheck})
            EnableItem(*this, id, false);
    SetDlgItemText(kCopies, std::to_string(std::max(record.copies, 1)));
    return ui::Dialog::OnInitDialog();
}

void CKDPrintDialog::ShowPageRange() {
    const int oldMax = record.maxPage;
    const int oldTo = record.toPage;
    record.minPage = 1;
    record.maxPage = std::max(layout_.pagesAcross * layout_.pagesDown, 1);
    record.fromPage = std::clamp(record.fromPage, record.minPage, record.maxPage);
    // An upper page that stood at the old maximum follows the new one: 1 to 4 of 4 becomes 1 to 6
    // of 6, while 1 to 2 of 4 stays 1 to 2. If 4 pages shrink to 3, 1 to 4 becomes 1 to 3.
    if (oldTo >= oldMax || record.maxPage < oldTo)
        record.toPage = record.maxPage;
    else if (record.toPage < record.fromPage)
        record.toPage = record.fromPage;
    const int count = record.maxPage - record.minPage + 1;
    std::string allText;
    if (count > 1) {
        SetDlgItemText(kFromPage, std::to_string(record.fromPage));
        SetDlgItemText(kToPage, std::to_string(record.toPage));
        char text[64];
        // The count is passed as a long, so the format text in the resources needs a conversion
        // for long.
        std::snprintf(text, sizeof text, ui::LoadResString(kdw::kIdsAllCountPages).c_str(), static_cast<long>(count));
        allText = text;
    } else {
        SetDlgItemText(kFromPage, "");
        SetDlgItemText(kToPage, "");
        allText = ui::LoadResString(kdw::kIdsAllPages);
    }
    // The page edits are off in a setup-only dialog, but collation stays available as soon as
    // there is more than one page.
    const bool pages = count > 1 && !setupOnly_;
    for (int id : {kRangePages, kFromPage, kToPage, kCollate})
        EnableItem(*this, id, pages || (id == kCollate && count > 1));
    SetDlgItemText(kRangeAll, allText);
}

void CKDPrintDialog::DoDataExchange(ui::DataExchange* dx) {
    if (noViewList_)
        return;
    DDX_Radio(1, dx, kSourceGroup, printSource);
    DDX_Radio(1, dx, kRangeAll, range);
    DDX_Check(1, dx, kFitCheck, fitOnPage);
    DDX_Check(1, dx, kCollate, collate);
    auto* views = dynamic_cast<ui::ComboBox*>(GetDlgItem(kViewList));
    if (dx->IsSaving()) {
        // An empty viewName stands for the current view, and is also what the other two ranges
        // leave behind.
        if (range == 1 && views != nullptr && views->GetCurSel() > 0)
            DDX_CBString(1, dx, kViewList, viewName);
        else
            viewName.clear();
        // The page range and the copies as typed.
        record.flags &= ~(kPdPageNums | kPdSelection | kPdCollate);
        if (range == 2) {
            record.flags |= kPdPageNums;
            // Read into locals and copied to the record after the check. With 6 pages, both 5 to 3
            // and 2 to 7 are refused.
            int from = record.fromPage;
            int to = record.toPage;
            DDX_Text(1, dx, kFromPage, from);
            DDX_Text(1, dx, kToPage, to);
            if (from < record.minPage || from > record.maxPage || to < from || to > record.maxPage) {
                char text[128];
                std::snprintf(text, sizeof text, "%d", record.minPage);
                // The buffer is used again for the upper bound, so the lower one has to be copied
                // out.
                const std::string low = text;
                std::snprintf(text, sizeof text, "%d", record.maxPage);
                ui::MessageBox(
                    ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsNumberRange), {low, text}), "",
                    platform::kMbOk | platform::kMbIconExclamation);
                dx->Fail();
            }
            record.fromPage = from;
            record.toPage = to;
        }
        if (printSource == 1)
            record.flags |= kPdSelection;
        if (collate != 0)
            record.flags |= kPdCollate;
        int copies = record.copies;
        DDX_Text(1, dx, kCopies, copies);
        // A typed 0 becomes 1 and 12000 becomes 9999, without a message.
        record.copies = std::clamp(copies, 1, 9999);
    } else {
        if (!viewName.empty())
            DDX_CBString(1, dx, kViewList, viewName);
        else if (views != nullptr)
            views->SetCurSel(0);
        ShowPageRange();
    }
}

void CKDPrintDialog::OnOK() {
    if (!UpdateData(true))
        return;
    ui::Dialog::OnOK();
}

void CKDPrintDialog::OnPageSetup() {
    // The sheet edits its own copy of the layout, so an answer other than OK leaves layout_ as it
    // was. It shares this dialog's record and so shows the same printer.
    CPageSetupSheet sheet(this, doc_, &layout_, this);
    if (sheet.DoModal() != 1)
        return;
    StoreDocumentLayout(doc_, sheet.Layout());
    layout_ = sheet.Layout();
    if (record.hasPrinter)
        layout_.ApplyToDevMode(&record.mode, &record.names);
    // The layout has just been written into the printer settings, so the old context no longer
    // fits them. The loading exchange after it recounts the pages through ShowPageRange.
    record.dc.reset();
    UpdateData(false);
}

void CKDPrintDialog::OnFit() {
    // Fitting on one page and a range of pages exclude each other, so ticking Fit moves the choice
    // from Pages back to All.
    if (IsDlgButtonChecked(kFitCheck) != 0 && IsDlgButtonChecked(kRangePages) != 0)
        CheckRadioButton(kRangeAll, kRangePages, kRangeAll);
}

void CKDPrintDialog::OnAllOrPages() {
    CheckDlgButton(kFitCheck, 0);
}

void CKDPrintDialog::OnView() {
    CheckDlgButton(kFitCheck, 1);
    if (QWidget* views = GetDlgItem(kViewList))
        views->setFocus();
}

void CKDPrintDialog::OnViewListFocus() {
    // Entering the list is enough to choose View. When View is already chosen, the method returns
    // so that a Fit box the user has cleared stays clear.
    if (IsDlgButtonChecked(kRangeView) != 0)
        return;
    CheckDlgButton(kFitCheck, 1);
    CheckRadioButton(kRangeAll, kRangePages, kRangeView);
}

void CKDPrintDialog::OnDefaultPrinter() {
    ResetPrinterSelection(false, true);
    CPrinterSelection::GetDefaults(&record);
    // Without this code DoModal would turn the result into 2, a Cancel. With it the answer is 3,
    // and RunWithRetries opens the dialog again on the new printer.
    endCode_ = kEndedByDefaultPrinter;
    FillPrinterList();
    UpdateData(false);
    EndDialog(kEndedByDefaultPrinter);
}

const ui::CommandMap* CKDPrintDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CKDPrintDialog::OnPageSetup>(kPageSetupButton),
        ui::OnCommand<&CKDPrintDialog::OnFit>(kFitCheck),
        ui::OnCommand<&CKDPrintDialog::OnAllOrPages>(kRangeAll),
        ui::OnCommand<&CKDPrintDialog::OnAllOrPages>(kRangePages),
        ui::OnCommand<&CKDPrintDialog::OnView>(kRangeView),
        ui::OnCommand<&CKDPrintDialog::OnViewListFocus>(kViewList, ui::kCbnSetFocus),
        ui::OnCommand<&CKDPrintDialog::OnDefaultPrinter>(kDefaultPrinterButton),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
