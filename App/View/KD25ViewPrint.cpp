// The drawing view's printing: File > Print through the print dialog, Page Setup and Print
// Preview through the page setup sheet; the document cannot close while its pages print.
#include "View/KD25View.h"

#include "Common/AppServices.h"
#include "Document/KD25Doc.h"
#include "Model/PageLayout.h"
#include "Print/PageSetupSheet.h"
#include "Print/PrintCommand.h"
#include "kddb/Viewport.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"

namespace {

// The document stays open while it prints; a close asked for meanwhile happens afterwards.
class PrintingScope {
public:
    explicit PrintingScope(AppServices* services) : services_(services) {
        if (services_ != nullptr)
            services_->AllowClosing(false);
    }
    ~PrintingScope() {
        if (services_ != nullptr)
            services_->AllowClosing(true);
    }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

private:
    AppServices* services_;
};

} // namespace

bool CKD25View::PrintWith(const CPageLayout* layout, bool direct) {
    CKD25Doc* doc = GetKdDocument();
    if (doc == nullptr)
        return false;
    PrintRequest request;
    request.doc = doc;
    request.layout = layout;
    request.direct = direct;
    request.currentView = viewport_ != nullptr ? ViewportGetExtents(viewport_) : nullptr;
    request.grid = doc->GetGrid();
    bool printed = false;
    {
        PrintingScope scope(services_);
        printed = RunPrintCommand(request);
    }
    if (doc->IsCloseDeferred()) {
        doc->ClearCloseDeferred();
        if (ui::FrameWnd* frame = GetParentFrame())
            frame->PostMessage(ui::kWmClose);
    }
    // The program was asked to close while the drawing printed: it closes now.
    if (services_ != nullptr && services_->IsCloseDeferred()) {
        services_->SetCloseDeferred(false);
        if (ui::FrameWnd* main = services_->MainWindow())
            main->PostMessage(ui::kWmClose);
    }
    return printed;
}

void CKD25View::OnFilePrint() {
    PrintWith(nullptr, false);
}

void CKD25View::OnFilePageSetup() {
    RunPageSetup(this, GetKdDocument(), [this](const CPageLayout& layout) { PrintWith(&layout, true); });
}
