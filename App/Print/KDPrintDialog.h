// The print dialog: the printer, copies and collation, and what of the drawing to print: the whole
// drawing or only the selection; all pages of the page layout, the area of a named view or of the
// current view, or a range of pages; fit on one page. Its Page Setup... button opens the Page Setup
// sheet on the dialog's layout. Also the printer selection the application keeps between prints
// and the runs of the dialog with retries.
#pragma once

#include <memory>
#include <string>

#include "Model/PageLayout.h"
#include "platform/Dialog.h"
#include "platform/Printers.h"

class CKD25Doc;

// Flags of the print record.
inline constexpr uint32_t kPdSelection = 0x1;
inline constexpr uint32_t kPdPageNums = 0x2;
inline constexpr uint32_t kPdNoSelection = 0x4;
inline constexpr uint32_t kPdCollate = 0x10;
inline constexpr uint32_t kPdPrintSetup = 0x40;
inline constexpr uint32_t kPdReturnDc = 0x100;
inline constexpr uint32_t kPdEnablePrintTemplate = 0x4000;
inline constexpr uint32_t kPdUseDevModeCopies = 0x40000;
inline constexpr uint32_t kPdHidePrintToFile = 0x100000;
// The view's print flags.
inline constexpr uint32_t kViewPrintFlags = kPdHidePrintToFile | kPdUseDevModeCopies | kPdNoSelection;

// Extended errors of a print dialog run.
inline constexpr int kPdErrPrinterNotFound = 0x100B;
inline constexpr int kPdErrDnDmMismatch = 0x1009;

// What the print dialog works on: the printer (settings and names), the flags and the page range.
struct PrintRecord {
    bool hasPrinter = false;
    platform::PrinterMode mode;
    platform::PrinterNames names;
    uint32_t flags = 0;
    int fromPage = 1;
    int toPage = 1;
    int minPage = 1;
    int maxPage = 1;
    int copies = 1;
    // The printer's information context (its page metrics), made when asked for.
    std::unique_ptr<platform::DeviceContext> dc;
};

// The application's printer: settings and names, kept between prints.
class CPrinterSelection {
public:
    bool HasPrinter() const { return held; }
    // Reads the default printer when none is held, or always with forceDefaults; false when there
    // is no printer at all.
    bool Update(bool forceDefaults);
    // Forgets the printer (it is read again at the next update).
    void Forget() { held = false; }
    // The default printer into the record; false when there is none.
    static bool GetDefaults(PrintRecord* record);

    bool held = false;
    platform::PrinterMode mode;
    platform::PrinterNames names;
};
// The one the application keeps.
CPrinterSelection& AppPrinterSelection();
// With update: the default printer is read again; with forget: the selection is forgotten.
void ResetPrinterSelection(bool update, bool forget);

class CKDPrintDialog : public ui::Dialog {
public:
    static constexpr int kEndedByDefaultPrinter = 3;

    // The layout whose pages are printed: the given one, else the document's.
    CKDPrintDialog(CKD25Doc* doc, bool setupOnly, uint32_t flags, const CPageLayout* layout = nullptr,
                   QWidget* parent = nullptr);
    ~CKDPrintDialog() override;

    // 1 OK, 2 cancelled or failed (extendedError tells why), 3 ended by Default Printer.
    int DoModal() override;
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    void OnOK() override;

    CKD25Doc* Document() const { return doc_; }
    CPageLayout& Layout() { return layout_; }
    // The printer's information context (made from the record's printer when there is none).
    platform::DeviceContext* GetPrinterDC();
    // The pages to print after OK (the range when Pages was chosen, else all).
    int FirstPage() const;
    int LastPage() const;

    PrintRecord record;
    int extendedError = 0;
    int printSource = 0; // 0 drawing, 1 selection
    int range = 0;       // 0 all, 1 view, 2 pages
    std::string viewName;
    int fitOnPage = 0;
    int collate = 0;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void ShowPageRange();
    void OnPageSetup();
    void OnFit();
    void OnAllOrPages();
    void OnView();
    void OnViewListFocus();
    void OnDefaultPrinter();
    void FillPrinterList();

    CKD25Doc* doc_;
    CPageLayout layout_;
    bool setupOnly_;
    bool noViewList_ = false;
    int endCode_ = 0;
};

// The application's runs of the dialog: the application's printer goes in and comes back out; a
// printer that vanished or whose settings do not fit is forgotten and the dialog runs again with
// the default printer. The dialog's answer (1 or 2).
int DoPrintDialog(CKDPrintDialog& dialog);
// The same for the printer setup.
int RunPrintSetup(CKDPrintDialog& dialog);
// Writes the layout's paper and orientation into the application's printer; false without one.
bool ApplyPageLayoutToPrinter(const CPageLayout& layout);
// The drawing takes the layout (the document's page layout is kept in the drawing).
void StoreDocumentLayout(CKD25Doc* doc, const CPageLayout& layout);
// The document's layout as the drawing holds it.
CPageLayout LoadDocumentLayout(CKD25Doc* doc);
// Whether the value lies within minimum and maximum; else, with the report flag and while saving,
// says so with both bounds in the drawing's paper unit and fails the exchange.
bool ExchangeRangeCheck(int flag, ui::DataExchange* dx, Drawing* drawing, double value, double minimum,
                        double maximum);
