// The Page Setup sheet, which is also the print preview: the Paper page (the printer's paper and
// orientation, the drawing's sheet size and orientation, the scale with Fit and Reset, the print
// options) and the Layout page (pages down and across, the size of the printed part, its origin,
// the margins), both with a live preview of the drawing on its sheets. The sheet edits a copy of
// the page layout; OK hands it over and writes the print options into $PAGEMARGINS, Cancel leaves
// both alone. Its Print... button prints at once with the edited layout and options.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "Model/PageLayout.h"
#include "Print/PaperListPrinter.h"
#include "Print/PaperListSheet.h"
#include "kdprop/PropertySheets.h"

class CKD25Doc;
class CKDPrintDialog;
class CPageSetupSheet;

namespace platform {
class DeviceContext;
}

// The preview: the drawing, the paper and the sheet tiling of a layout, drawn into a placeholder
// control of a page.
class CKDPrintPreview : public QWidget {
public:
    CKDPrintPreview();
    ~CKDPrintPreview() override;
    // Takes the place of the page's control.
    bool Attach(ui::Dialog& page, int controlId, CKD25Doc* doc, CPageLayout* layout);
    // Draws the preview into the context's client rectangle of that size.
    void Render(platform::DeviceContext& dc, int width, int height);
    // The last image painted.
    const QImage& Image() const { return image_; }
    // Paints the preview again now.
    void Repaint();

    int drawDrawing = 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CKD25Doc* doc_ = nullptr;
    CPageLayout* layout_ = nullptr;
    Viewport* viewport_ = nullptr;
    Graphic* outline_ = nullptr;
    QImage image_;
};

class CPaperPage : public CVORNPropertyPage {
public:
    explicit CPaperPage(CPageSetupSheet* sheet);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    // The print options of the page's check boxes over the bits given.
    int32_t OptionsOver(int32_t bits) const;

    CKDPrintPreview preview;
    CPrinterPaperCombo printerPapers;
    CSheetSizeCombo sheetSizes;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void RefreshPrinter(bool takeAsIs);
    void SelectPrinterPaper();
    void ShowPrinterOrientation();
    void SelectSheetSize();
    void FillPaperCombo();
    void FillSheetCombo();
    void FillScaleList();
    void OnPaperChosen();
    void OnSheetChosen();
    void OnOrientation();
    void OnSetup();
    void OnDefaultPrinter();
    void OnScaleChosen();
    void ApplyScale(double oldScale, double cx, double cy, bool centred);
    void OnReset();
    void OnFit();
    void OnKeepCentered();
    Drawing* GetDrawing() const;
    Table* Variables() const;

    CPageSetupSheet* sheet_;
};

class CLayoutPage : public CVORNPropertyPage {
public:
    explicit CLayoutPage(CPageSetupSheet* sheet);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(ui::DataExchange* dx) override;

    CKDPrintPreview preview;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void CheckMargins(ui::DataExchange* dx);
    void OnMarginChanged();
    void AfterMarginEdit(bool centred, double cx, double cy);
    void OnPagesChanged();
    void OnSpin();
    void OnSizeChanged(unsigned id);
    void OnWidthChanged() { OnSizeChanged(107); }
    void OnHeightChanged() { OnSizeChanged(103); }
    void OnPaperWidthChanged() { OnSizeChanged(108); }
    void OnPaperHeightChanged() { OnSizeChanged(104); }
    void OnOriginChanged();
    void ShowEdits(std::initializer_list<unsigned> ids);
    void ShowPages();
    void ShowSizes();
    Drawing* GetDrawing() const;

    CPageSetupSheet* sheet_;
};

class CPageSetupSheet : public CVORNPropertySheet {
public:
    static constexpr int kCouldNotRun = 3;
    static constexpr int kPrinted = 118;

    // The layout edited is a copy of the given one, else of the document's; the print dialog's
    // printer is used when one is given (the sheet then has no Print button).
    CPageSetupSheet(QWidget* parent, CKD25Doc* doc, const CPageLayout* layout = nullptr,
                    CKDPrintDialog* printDialog = nullptr);
    ~CPageSetupSheet() override;

    // 1 OK, 2 cancelled, 3 could not run, 118 left through Print...
    int DoModal() override;

    CPageLayout& Layout() { return layout_; }
    CKD25Doc* Document() const { return doc_; }
    CKDPrintDialog* PrintDialog() const { return printDialog_; }
    bool FromPrintDialog() const { return fromPrintDialog_; }
    // The $PAGEMARGINS the sheet's options give (taken from the Paper page when it was shown).
    int32_t PageOptions() const;

    // What Print... does with the edited layout (the view's direct print); run with $PAGEMARGINS
    // holding the sheet's options, which are put back afterwards.
    std::function<void(const CPageLayout& layout)> printHandler;

    int checkMargins = 1;

    // For tests: the Paper page's drawing sheet list.
    const CSheetSizeCombo& sheetSizesForTesting() const { return paperPage_.sheetSizes; }

protected:
    int OnCreate() override;
    void OnOK() override;
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnPrint();

    CKD25Doc* doc_;
    CKDPrintDialog* printDialog_;
    std::unique_ptr<CKDPrintDialog> ownDialog_;
    bool fromPrintDialog_;
    CPageLayout layout_;
    CPaperPage paperPage_;
    CLayoutPage layoutPage_;
};

// The view's Page Setup and Print Preview commands: without a printer the user is told to choose
// one; else the sheet runs and on OK the document takes the layout, the application's printer its
// paper and orientation, and the views are repainted. The sheet's answer (0 without a printer).
int RunPageSetup(QWidget* parent, CKD25Doc* doc, std::function<void(const CPageLayout&)> printHandler);
