/*
 * Carries one print request from document to printed pages. The layout is first applied to the
 * application's printer, and the dialog record then supplies printer, page range and options,
 * whether or not the dialog was shown. A CPrintJob is built from the dialog's layout, given its
 * options and fitted to the chosen area; after that the page range is corrected, because fitting
 * can change the number of pages. Last, the device name decides between a PDF file and a real
 * printer.
 */
#include "Print/PrintCommand.h"

#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "Print/KDPrintDialog.h"
#include "Print/PrintJob.h"
#include "Resources/ResourceIds.h"
#include "Shell/KD25App.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/Printers.h"
#include "platform/UiResources.h"
#include "platform/View.h"

namespace {

// The part of the drawing the dialog chose: the drawing, a named view or the current view.
const Extents* PrintArea(const CKD25Doc& doc, const CKDPrintDialog& dialog, const Extents* currentView) {
    const Extents* area = doc.GetDrawingExtents();
    if (dialog.range != 1)
        return area;
    // A named view that is not in the table, or has no extents, falls through to the current view,
    // and without that to the whole drawing.
    if (!dialog.viewName.empty())
        if (Table* views = doc.GetViewTable()) {
            TableEntryCursor cursor{};
            const TableEntryID id = TableEntryGetIDFirst(views, &cursor, dialog.viewName.c_str());
            if (id != 0)
                if (const Extents* extents = doc.GetViewExtents(id))
                    return extents;
        }
    return currentView != nullptr ? currentView : area;
}

} // namespace

bool RunPrintCommand(const PrintRequest& request) {
    CKD25Doc* doc = request.doc;
    if (doc == nullptr || doc->GetDrawing() == nullptr)
        return false;
    // A local copy, so the caller's layout is not changed by what follows.
    const CPageLayout layout = request.layout != nullptr ? *request.layout : LoadDocumentLayout(doc);

    // The layout's paper goes to the application's printer, and the dialog starts from it.
    CPrinterSelection& app = AppPrinterSelection();
    // Brings the selection up to date before held is tested; held guards every use of its mode and
    // names for the layout.
    app.Update(false);
    if (app.held)
        layout.ApplyToDevMode(&app.mode, &app.names);
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    dialog.record.minPage = 1;
    dialog.record.maxPage = std::max(layout.PageCount(), 1);
    if (request.direct) {
        dialog.record.hasPrinter = app.held;
        dialog.record.mode = app.mode;
        dialog.record.names = app.names;
        // A direct request still opens the dialog when no printer is held, as there would be
        // nothing to print on.
        if (!app.held && DoPrintDialog(dialog) != 1)
            return false;
        // Set after the dialog as well, so a direct print covers all pages whatever range was
        // entered there.
        dialog.record.fromPage = dialog.record.minPage;
        dialog.record.toPage = dialog.record.maxPage;
    } else {
        dialog.record.fromPage = dialog.record.minPage;
        dialog.record.toPage = dialog.record.maxPage;
        if (DoPrintDialog(dialog) != 1)
            return false;
    }
    if (dialog.GetPrinterDC() == nullptr) {
        ui::MessageBox(ui::LoadResString(kdw::kIdsCannotPrint), "",
                                    platform::kMbOk | platform::kMbIconExclamation);
        return false;
    }

    CPrintJob job(doc->GetDrawing(), dialog.Layout());
    int32_t options = 0;
    if (CKD25App* kdApp = KdwApp())
        kdApp->GetSysInt(var::kPageMargins, &options);
    job.SetPageMargins(options);
    job.SetSelectionOnly(dialog.printSource == 1);
    job.SetGrid(request.grid);
    // Must be read before FitPrintArea, since it is compared with the range the dialog gave for
    // the unfitted layout.
    const int pagesBefore = job.Layout().PageCount();
    job.FitPrintArea(PrintArea(*doc, dialog, request.currentView), dialog.fitOnPage != 0, dialog.range == 1);

    ui::PrintInfo info;
    info.fromPage = dialog.FirstPage();
    info.toPage = dialog.LastPage();
    // A range ending at the old last page means "to the end" and follows the new count. Fitting or
    // a view range makes the old page numbers meaningless, so printing then runs from 1 to the new
    // last page: a 2 to 3 choice out of 4 pages becomes 1 to 1 when fitted on one page. Without
    // either, 2 to 3 stays.
    if (info.toPage == pagesBefore || dialog.fitOnPage != 0 || dialog.range == 1)
        info.toPage = job.Layout().PageCount();
    if (dialog.fitOnPage != 0 || dialog.range == 1)
        info.fromPage = 1;

    const platform::PrinterNames& names = dialog.record.names;
    // The PDF path returns before the driver mode is merged, and the copy count and collation are
    // not used for it.
    if (names.device == platform::PdfPrinterService::kDevice) {
        std::string path = request.pdfPath;
        if (path.empty()) {
            platform::FileDialogRequest ask;
            ask.filter = "PDF Files (*.pdf)|*.pdf|";
            ask.defaultExtension = "pdf";
            ask.initialName = doc->GetTitle() + ".pdf";
            const std::optional<std::string> chosen = platform::Host().FileSaveDialog(ask);
            // A cancelled file dialog ends the command quietly, with no message.
            if (!chosen || chosen->empty())
                return false;
            path = *chosen;
        }
        return job.PrintToPdf(path, info);
    }
    platform::PrinterMode mode = dialog.record.mode;
    platform::PrinterMode merged;
    // When the merge fails, the dialog's mode is used unchanged.
    if (platform::Printers().MergeMode(names, mode, &merged))
        mode = merged;
    if (!job.PrintToPrinter(names, mode, info, dialog.record.copies, dialog.collate != 0)) {
        ui::MessageBox(ui::LoadResString(kdw::kIdsCannotPrint), "",
                                    platform::kMbOk | platform::kMbIconExclamation);
        return false;
    }
    return true;
}
