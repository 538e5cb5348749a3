/*
 * Lets the user edit a page layout on two property pages with a live preview, and hands the result
 * to the document, the printer or a print run. Both pages work directly on the one layout held by
 * the sheet, so each reloads its controls when it becomes active. The printer comes from a print
 * dialog's record: the caller's dialog, or one the sheet makes for itself. Edit handlers follow a
 * common course: note the centre, change the layout, restore the centre, refresh dependent
 * controls and repaint. The caller stores the layout after an OK.
 */
#include "Print/PageSetupSheet.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "Print/KDPrintDialog.h"
#include "Print/PrintJob.h"
#include "Resources/ResourceIds.h"
#include "Shell/KD25App.h"
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Paper.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "kdprop/DataExchange.h"
#include "kdprop/UnitExchange.h"
#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

// Paper page.
constexpr int kDeviceName = 101;
constexpr int kPrinterPaper = 102;
constexpr int kPrinterPortrait = 103;
constexpr int kPrinterLandscape = 104;
constexpr int kSetupButton = 106;
constexpr int kSheetSize = 107;
constexpr int kSheetPortrait = 108;
constexpr int kSheetLandscape = 109;
constexpr int kPrintMargins = 111;
constexpr int kPrintCropMarks = 112;
constexpr int kKeepCentered = 113;
constexpr int kScaleList = 114;
constexpr int kFitButton = 115;
constexpr int kResetButton = 116;
constexpr int kPaperPreview = 117;
constexpr int kPortName = 118;
constexpr int kPrintConstruction = 119;
constexpr int kPrintGrid = 120;
constexpr int kDefaultPrinter = 121;
// Layout page.
constexpr int kRows = 101;
// The numbers from 101 on are used again here for other controls. That works because a control is
// looked up through its own page.
constexpr int kRowsSpin = 102;
constexpr int kWorldHeight = 103;
constexpr int kPaperHeight = 104;
constexpr int kColumns = 105;
constexpr int kColumnsSpin = 106;
constexpr int kWorldWidth = 107;
constexpr int kPaperWidth = 108;
constexpr int kOriginX = 109;
constexpr int kOriginY = 110;
constexpr int kMarginTop = 111;
constexpr int kMarginBottom = 112;
constexpr int kMarginLeft = 113;
constexpr int kMarginRight = 114;
constexpr int kLayoutPreview = 115;
// The sheet's standard button, which becomes Print...
constexpr unsigned kPrintCommand = 118;


// The check boxes of the print options and their bits.
struct OptionBox {
    int id;
    int32_t bit;
};
// One table serves both directions: DoDataExchange ticks the boxes from the bits and OptionsOver
// builds the bits from the boxes. A new option also needs its bit in kPagePrintOptions, or
// clearing its box would not clear the bit.
constexpr OptionBox kOptionBoxes[] = {{kPrintMargins, kPagePrintFrame},
                                      {kPrintCropMarks, kPagePrintCropMarks},
                                      {kPrintGrid, kPagePrintGrid},
                                      {kPrintConstruction, kPagePrintConstruction},
                                      {kKeepCentered, kPageKeepCentered}};

CKD25App* TheApp() {
    return KdwApp();
}

// Without an application the options read as 0, that is, with none of the boxes ticked.
int32_t ReadPageMargins() {
    int32_t value = 0;
    if (CKD25App* app = TheApp())
        app->GetSysInt(var::kPageMargins, &value);
    return value;
}

void WritePageMargins(int32_t value) {
    if (CKD25App* app = TheApp())
        app->SetSysInt(var::kPageMargins, value);
}

// The mask keeps the three colour bytes and drops the top one. The fallback is used when the
// variable cannot be read, so a stored black, value 0, still counts as a colour.
platform::ColorRef SysColor(uint16_t id, platform::ColorRef fallback) {
    int32_t value = 0;
    CKD25App* app = TheApp();
    if (app != nullptr && app->GetSysInt(id, &value) != 0)
        return static_cast<platform::ColorRef>(value) & 0xFFFFFF;
    return fallback;
}

// Null when the control is missing or is of another kind, so callers test the result before using
// it.
ui::ComboBox* Combo(const ui::Dialog& page, int id) {
    return dynamic_cast<ui::ComboBox*>(page.GetDlgItem(id));
}

QLineEdit* Edit(const ui::Dialog& page, int id) {
    return dynamic_cast<QLineEdit*>(page.GetDlgItem(id));
}

// Keeps the centre of the printable area through a change when the layout keeps it centred.
struct CentreKeeper {
    CPageLayout& layout;
    // False when centring is off or the layout could give no centre; x and y mean something only
    // when this is true.
    bool keep;
    double x = 0, y = 0;
    // Build it before the first change to the layout, since the centre is taken here. The layout
    // is held by reference and must outlive the keeper.
    explicit CentreKeeper(CPageLayout& l) : layout(l), keep(l.keepCentered != 0) {
        if (keep)
            keep = layout.GetCenter(&x, &y, false);
    }
    // Nothing is restored by destruction, so a handler that returns early leaves the layout where
    // it is. Some handlers pass x, y and keep on to a helper instead of calling this.
    void Restore() {
        if (keep)
            layout.SetCenter(x, y, false);
    }
};

} // namespace

// ---- preview ----

CKDPrintPreview::CKDPrintPreview() = default;

// The viewport and the outline are made while painting and belong to the preview; both are still
// null if it was never painted.
CKDPrintPreview::~CKDPrintPreview() {
    if (viewport_ != nullptr)
        ViewportDispose(&viewport_);
    if (outline_ != nullptr)
        GraphicDispose(&outline_);
}

// The document and the layout are borrowed and must outlive the preview. Since the layout is the
// sheet's own, a change on either page shows at the next repaint without being passed in.
bool CKDPrintPreview::Attach(ui::Dialog& page, int controlId, CKD25Doc* doc, CPageLayout* layout) {
    doc_ = doc;
    layout_ = layout;
    if (page.ReplaceDlgItem(controlId, this, false) == nullptr)
        return false;
    // The preview is part of its page object, so it must not be deleted as a child widget when the
    // page's window goes.
    ui::Dialog::KeepOnDestroy(this);
    return true;
}

// Paints in layers from back to front: the background, the filled page, the paper outline and
// then, if switched on, the drawing. The order matters, since the page fill would otherwise cover
// the lines.
void CKDPrintPreview::Render(platform::DeviceContext& dc, int width, int height) {
    const platform::ColorRef back = SysColor(var::kBackColor, platform::Rgb(192, 192, 192));
    auto backBrush = platform::CreateSolidBrush(back);
    dc.FillRect({0, 0, width, height}, backBrush.get());
    if (doc_ == nullptr || layout_ == nullptr || doc_->GetDrawing() == nullptr)
        return;
    Drawing* drawing = doc_->GetDrawing();
    // Made at the first paint that has a drawing, and kept for later ones.
    if (viewport_ == nullptr) {
        viewport_ = ViewportNewEx();
        if (viewport_ == nullptr)
            throw std::bad_alloc();
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Extents box{};
    // The view starts from the drawing's extents. With none to be had, the layout's own rectangle
    // takes their place.
    if (const Extents* extents = doc_->GetDrawingExtents()) {
        box = *extents;
    } else {
        layout_->GetWorldRect(&x1, &y1, &x2, &y2);
        box.x1 = static_cast<float>(x1);
        box.y1 = static_cast<float>(y1);
        box.x2 = static_cast<float>(x2);
        box.y2 = static_cast<float>(y2);
    }
    // Widens the view so that the sheets fit in as well. The corners may come in either order,
    // hence the inner min and max. A drawing from 0 to 10 and sheets from -2 to 8 give a view from
    // -2 to 10.
    if (layout_->GetSheetSetRect(&x1, &y1, &x2, &y2)) {
        box.x1 = std::min(box.x1, static_cast<float>(std::min(x1, x2)));
        box.y1 = std::min(box.y1, static_cast<float>(std::min(y1, y2)));
        box.x2 = std::max(box.x2, static_cast<float>(std::max(x1, x2)));
        box.y2 = std::max(box.y2, static_cast<float>(std::max(y1, y2)));
    }
    // Leaves a border of 4 pixels on each side. A control 8 pixels wide has left and right both at
    // 4, so nothing more is drawn.
    const platform::Rect area{4, 4, width - 4, height - 4};
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // The clip below is undone by the matching RestoreDC, so no return may be put between the two.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(area.left, area.top, area.right, area.bottom);
    const KddbRect rect{area.left, area.top, area.right, area.bottom};
    ViewportSetRect(viewport_, &rect);
    // The viewport outlives the context, which exists for one paint, so the context has to be set
    // anew each time.
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    ViewportSetDrawing(viewport_, drawing);
    ViewportSetExtentsEx(viewport_, box.x1, box.y1, 0, box.x2, box.y2, 0,
                         VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES);
    // The previous outline goes in and the returned one takes its place, so one outline at most is
    // held between paints.
    outline_ = BuildPaperOutline(*layout_, outline_, drawing);
    if (outline_ != nullptr) {
        Graphic* cursor = nullptr;
        // The first graphic of the outline is what gets filled as the page. If there is none, the
        // whole outline is used.
        Graphic* world = GraphicFirst(outline_, &cursor, 0, 0);
        KddbRect paper{};
        if (ViewportGraphicToLP(viewport_, world != nullptr ? world : outline_, nullptr, &paper) != 0) {
            auto pageBrush = platform::CreateSolidBrush(SysColor(var::kPageColor, platform::Rgb(255, 255, 255)));
            // The converted corners can come out swapped, as when an axis runs the other way on
            // screen, so they are put in order for the fill.
            dc.FillRect({std::min(paper.left, paper.right), std::min(paper.top, paper.bottom),
                         std::max(paper.left, paper.right), std::max(paper.top, paper.bottom)},
                        pageBrush.get());
        }
        DrawGraphicInViewport(outline_, drawing, viewport_);
    }
    if (drawDrawing != 0)
        DrawingRedraw(drawing, viewport_, &rect, REDRAW_UNSELECTED);
    dc.RestoreDC(saved);
}

// Qt's update only schedules a paint, so several calls within one handler end in a single
// paintEvent.
void CKDPrintPreview::Repaint() {
    update();
}

void CKDPrintPreview::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    // A new image is made for every paint, so it fits the present size of the widget.
    image_ = QImage(width(), height(), QImage::Format_RGB32);
    {
        // The inner block ends the raster context before the image is drawn on the widget, so
        // nothing is still painting into it by then.
        platform::RasterContext dc(image_);
        Render(dc, width(), height());
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

// ---- the sheet ----

CPageSetupSheet::CPageSetupSheet(QWidget* parent, CKD25Doc* doc, const CPageLayout* layout,
                                 CKDPrintDialog* printDialog)
    : CVORNPropertySheet(kdw::kIdsPageSetupCaption, parent), doc_(doc), printDialog_(printDialog),
      fromPrintDialog_(printDialog != nullptr), layout_(layout != nullptr ? *layout : LoadDocumentLayout(doc)),
      paperPage_(this), layoutPage_(this) {
    if (printDialog_ == nullptr) {
        // Opened from elsewhere, the sheet still needs a record with printer settings and a
        // context, so it makes a print dialog as their holder. It is shown only if the user
        // presses Setup.
        ownDialog_ = std::make_unique<CKDPrintDialog>(doc, false, kViewPrintFlags, &layout_);
        printDialog_ = ownDialog_.get();
    }
}

CPageSetupSheet::~CPageSetupSheet() = default;

int CPageSetupSheet::DoModal() {
    if (doc_ == nullptr)
        return kCouldNotRun;
    // When the sheet comes from a print dialog, that dialog's record already names the printer and
    // is used unchanged.
    if (!fromPrintDialog_) {
        // The application's printer, else the system's default one.
        CPrinterSelection& app = AppPrinterSelection();
        if (app.held) {
            printDialog_->record.hasPrinter = true;
            printDialog_->record.mode = app.mode;
            printDialog_->record.names = app.names;
        } else if (!CPrinterSelection::GetDefaults(&printDialog_->record)) {
            return kCouldNotRun;
        }
    }
    AddPage(&paperPage_);
    AddPage(&layoutPage_);
    const int result = CVORNPropertySheet::DoModal();
    if (result == kPrinted)
        return kPrinted;
    return result == static_cast<int>(ui::kIdOk) ? 1 : result;
}

int CPageSetupSheet::PageOptions() const {
    // The boxes exist only once the Paper page has been created; before that the stored options
    // stand as they are.
    return paperPage_.IsCreated() ? paperPage_.OptionsOver(ReadPageMargins()) : ReadPageMargins();
}

int CPageSetupSheet::OnCreate() {
    const int result = CVORNPropertySheet::OnCreate();
    if (result < 0)
        return result;
    if (QPushButton* button = Button(ui::kIdApplyNow)) {
        if (fromPrintDialog_) {
            // Taken out of the list before it is deleted, so that the list keeps no pointer to a
            // dead button.
            buttons_.erase(std::find(buttons_.begin(), buttons_.end(), button));
            delete button;
        } else {
            button->setText(ui::ToQString(ui::LoadResString(kdw::kIdsPrintButton)));
            // The new id is what leads a click to OnPrint through the command map.
            ui::SetControlId(button, static_cast<int>(kPrintCommand));
            // A property sheet's Apply button is normally grey until a page reports a change, but
            // Print has to work from the start.
            button->setEnabled(true);
        }
        RecalcLayout();
    }
    return result;
}

void CPageSetupSheet::OnOK() {
    // The print options are the sheet's like the layout: written only when the sheet is accepted.
    const int32_t options = PageOptions();
    // The options were read above, while the page's boxes were certain to be there, because this
    // call may close the sheet. It may also refuse, so the end and the result are both checked
    // before anything is written.
    CVORNPropertySheet::OnOK();
    if (IsEnded() && Result() == static_cast<int>(ui::kIdOk))
        WritePageMargins(options);
}

void CPageSetupSheet::OnPrint() {
    if (fromPrintDialog_ || !printHandler)
        return;
    // The active page takes in what is still being typed; if it refuses, the sheet stays open and
    // nothing is printed.
    if (ui::PropertyPage* page = GetActivePage())
        if (!page->OnKillActive())
            return;
    // Printing does not accept the options for good. They are stored for the length of the print
    // run, and the old value comes back afterwards.
    const int32_t old = ReadPageMargins();
    // Read before EndDialog, while the boxes can still be asked.
    const int32_t options = PageOptions();
    EndDialog(kPrinted);
    WritePageMargins(options);
    // A destructor does the writing back, so the old options return even if the print handler
    // throws.
    struct Restore {
        int32_t value;
        ~Restore() { WritePageMargins(value); }
    } restore{old};
    printHandler(layout_);
}

const ui::CommandMap* CPageSetupSheet::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CPageSetupSheet::OnPrint>(kPrintCommand),
    };
    static const ui::CommandMap kMap{CVORNPropertySheet::GetCommandMap(), kEntries};
    return &kMap;
}

int RunPageSetup(QWidget* parent, CKD25Doc* doc, std::function<void(const CPageLayout&)> printHandler) {
    CPrinterSelection& app = AppPrinterSelection();
    // Reads the system's default printer only when the application holds none; without a printer
    // the sheet is not opened.
    app.Update(false);
    if (!app.held) {
        ui::MessageBox(ui::LoadResString(kdw::kIdsSelectDefaultPrinter), "", platform::kMbOk);
        return 0;
    }
    // With no layout and no print dialog passed, the sheet loads the document's layout and makes
    // its own dialog.
    CPageSetupSheet sheet(parent, doc, nullptr, nullptr);
    sheet.printHandler = std::move(printHandler);
    const int result = sheet.DoModal();
    // Other results, a print run among them, store nothing here. The document is known to be
    // there, since DoModal cannot answer 1 without one.
    if (result == 1) {
        StoreDocumentLayout(doc, sheet.Layout());
        ApplyPageLayoutToPrinter(sheet.Layout());
        doc->UpdateAllViews(nullptr, 0);
    }
    return result;
}

// ---- Paper page ----

CPaperPage::CPaperPage(CPageSetupSheet* sheet) : CVORNPropertyPage(kdw::kIddPaperPage), sheet_(sheet) {}

Drawing* CPaperPage::GetDrawing() const {
    return sheet_->Document() != nullptr ? sheet_->Document()->GetDrawing() : nullptr;
}

// Null without a document or drawing. Callers test it, since names, units and scales are read from
// this table.
Table* CPaperPage::Variables() const {
    return GetDrawing() != nullptr ? DrawingGetTable(GetDrawing(), "_DrawingDefaults_") : nullptr;
}

int32_t CPaperPage::OptionsOver(int32_t bits) const {
    // Clears the print option bits and sets those whose boxes are ticked; other bits in the value
    // pass through unchanged.
    bits &= ~kPagePrintOptions;
    for (const OptionBox& box : kOptionBoxes)
        if (IsDlgButtonChecked(box.id) != 0)
            bits |= box.bit;
    return bits;
}

// Combo index and list index are the same number, and the handlers rely on it. Refill the combo
// after every change to printerPapers.
void CPaperPage::FillPaperCombo() {
    if (ui::ComboBox* combo = Combo(*this, kPrinterPaper)) {
        combo->ResetContent();
        for (int i = 0; i < printerPapers.GetCount(); ++i)
            combo->AddString(printerPapers.GetText(i));
    }
}

// Keeps the combo in step with sheetSizes, entry by entry. The selection is lost, so callers
// select again afterwards.
void CPaperPage::FillSheetCombo() {
    if (ui::ComboBox* combo = Combo(*this, kSheetSize)) {
        const std::string text = ui::GetWindowText(combo);
        combo->ResetContent();
        for (int i = 0; i < sheetSizes.GetCount(); ++i)
            combo->AddString(sheetSizes.GetText(i));
    }
}

void CPaperPage::FillScaleList() {
    ui::ComboBox* combo = Combo(*this, kScaleList);
    Drawing* drawing = GetDrawing();
    ::App* app = drawing != nullptr ? DrawingGetApp(drawing) : nullptr;
    if (combo == nullptr || app == nullptr)
        return;
    Table* systems = AppGetScaleSystems(app);
    if (systems == nullptr)
        return;
    char name[129] = {};
    DrawingGetScaleSystem(drawing, name, sizeof name);
    TableEntryCursor cursor{};
    // An unnamed or unknown scale system falls back to the first one in the table, so the list is
    // not left empty for want of a name.
    TableEntryID id = name[0] != 0 ? TableEntryGetIDFirst(systems, &cursor, name) : 0;
    if (id == 0) {
        TableEntryCursor first{};
        id = TableEntryFirst(systems, &first);
    }
    uint16_t linear = 0, flags = 0;
    char text1[128] = {}, text2[128] = {};
    // Text typed by the user can still give a scale that is not in this list; see OnScaleChosen.
    if (Table* scales = AppGetScaleSystem(app, id, &linear, &flags, text1, text2))
        FillComboTable(combo, scales, 1);
}

bool CPaperPage::OnInitDialog() {
    preview.Attach(*this, kPaperPreview, sheet_->Document(), &sheet_->Layout());
    // The printer was chosen in the print dialog, so it cannot be changed from here.
    if (sheet_->FromPrintDialog()) {
        GetDlgItem(kSetupButton)->setEnabled(false);
        GetDlgItem(kDefaultPrinter)->setEnabled(false);
    }
    // The lists have to be full before a loading exchange, because SelectPrinterPaper and
    // SelectSheetSize pick entries from them by index.
    FillScaleList();
    if (Drawing* drawing = GetDrawing())
        sheetSizes.Fill(PaperGetHandle(DrawingGetApp(drawing)), Variables());
    FillSheetCombo();
    RefreshPrinter(sheet_->FromPrintDialog());
    return CVORNPropertyPage::OnInitDialog();
}

bool CPaperPage::OnSetActive() {
    const bool result = CVORNPropertyPage::OnSetActive();
    // The Layout page may have changed the shared layout in the meantime, so the controls are
    // loaded again.
    UpdateData(false);
    return result;
}

// Brings the page in line with the record's printer: the names first, then the layout, then the
// paper list. Callers that changed the printer follow it with a loading exchange, because
// refilling the combo drops its selection.
void CPaperPage::RefreshPrinter(bool takeAsIs) {
    CKDPrintDialog* dialog = sheet_->PrintDialog();
    PrintRecord& record = dialog->record;
    SetDlgItemText(kDeviceName, record.hasPrinter ? record.names.device : std::string());
    SetDlgItemText(kPortName, record.hasPrinter ? record.names.port : std::string());
    if (!record.hasPrinter)
        return;
    sheet_->Layout().SetFromPrinter(&record.mode, &record.names, dialog->GetPrinterDC(), takeAsIs, true);
    // Another printer can have another printable area, so the margins are due for a check at the
    // Layout page's next save.
    sheet_->checkMargins = 1;
    // Filled after SetFromPrinter, which is handed the mode and the names and so comes first.
    printerPapers.Fill(Variables(), &record.mode, &record.names);
    FillPaperCombo();
}

// Looks for the layout's paper in three steps: by id, by size, and at last as a custom entry added
// to the list.
void CPaperPage::SelectPrinterPaper() {
    CPageLayout& layout = sheet_->Layout();
    int index = printerPapers.FindPaperId(layout.paperId);
    if (index < 0) {
        bool turned = false;
        index = printerPapers.FindSize(layout.paperWidth, layout.paperHeight, &turned);
        // The size was found with its sides exchanged, so the paper is an upright entry used in
        // landscape.
        if (index >= 0 && turned)
            layout.landscape = 1;
    }
    if (index < 0) {
        // A custom entry takes width and height just as they are, so it must not count as turned
        // as well.
        layout.landscape = 0;
        index = printerPapers.SetCustomSize(Variables(), layout.paperWidth, layout.paperHeight);
        FillPaperCombo();
    }
    // If even the custom entry fails, the first paper is shown rather than none.
    if (index < 0)
        index = 0;
    if (ui::ComboBox* combo = Combo(*this, kPrinterPaper))
        combo->SetCurSel(index);
    ShowPrinterOrientation();
}

void CPaperPage::ShowPrinterOrientation() {
    CheckRadioButton(kPrinterPortrait, kPrinterLandscape,
                     sheet_->Layout().landscape != 0 ? kPrinterLandscape : kPrinterPortrait);
}

void CPaperPage::SelectSheetSize() {
    CPageLayout& layout = sheet_->Layout();
    int index = sheetSizes.FindSize(layout, layout.worldWidth, layout.worldHeight);
    if (index < 0) {
        // A size not in the list becomes the custom entry, and the combo is refilled because its
        // texts have changed.
        index = sheetSizes.SetCustomSize(layout, Variables(), layout.worldWidth, layout.worldHeight);
        FillSheetCombo();
    }
    if (index < 0)
        index = 0;
    if (ui::ComboBox* combo = Combo(*this, kSheetSize))
        combo->SetCurSel(index);
    // The sheet's orientation is not stored; it follows from the sides. A square sheet counts as
    // portrait.
    CheckRadioButton(kSheetPortrait, kSheetLandscape,
                     layout.worldHeight < layout.worldWidth ? kSheetLandscape : kSheetPortrait);
}

void CPaperPage::DoDataExchange(ui::DataExchange* dx) {
    CVORNPropertyPage::DoDataExchange(dx);
    if (!dx->IsSaving()) {
        // The boxes come from the stored options, not from the layout.
        const int32_t bits = ReadPageMargins();
        for (const OptionBox& box : kOptionBoxes)
            CheckDlgButton(box.id, (bits & box.bit) != 0 ? 1 : 0);
        SelectPrinterPaper();
        SelectSheetSize();
    }
    // The options are saved by the sheet when it is accepted.
    CPageLayout& layout = sheet_->Layout();
    Table* units = Variables();
    // Runs in both directions. Without the variables table there are no units to read a scale
    // with, so the scale stays as it is.
    if (units != nullptr)
        DDX_CBScale(0, dx, kScaleList, layout.scaleString, units, &layout.scaleValue);
}

// Called both on a choice from the list and when the focus leaves, which is when a typed size is
// taken up.
void CPaperPage::OnPaperChosen() {
    ui::ComboBox* combo = Combo(*this, kPrinterPaper);
    if (combo == nullptr)
        return;
    int index = combo->GetCurSel();
    if (index < 0) {
        // No entry is selected, so the text was typed; it becomes the custom entry and is then
        // selected like a listed one.
        index = printerPapers.SetCustomEntry(Variables(), ui::GetWindowText(combo));
        if (index < 0)
            index = 0;
        FillPaperCombo();
        combo->SetCurSel(index);
    }
    CPageLayout& layout = sheet_->Layout();
    const int id = printerPapers.GetPaperId(index);
    // Ids from 1 to 68 are kept and others become 0: id 9 stays 9, while 256 gives 0.
    layout.paperId = id >= 1 && id <= 68 ? id : 0;
    auto [w, h] = printerPapers.GetEntrySize(index);
    if (w < 1 || h < 1)
        return;
    // Listed sizes are upright, so for landscape 2100 by 2970 goes into the layout as 2970 by
    // 2100.
    if (layout.landscape != 0)
        std::swap(w, h);
    CentreKeeper centre(layout);
    layout.SetPaperSize(w, h, true);
    centre.Restore();
    ShowPrinterOrientation();
    preview.Repaint();
}

void CPaperPage::OnSheetChosen() {
    ui::ComboBox* combo = Combo(*this, kSheetSize);
    if (combo == nullptr)
        return;
    CPageLayout& layout = sheet_->Layout();
    int index = combo->GetCurSel();
    // The text is compared too, since it may have been edited while the old entry is still
    // selected.
    if (index < 0 || ui::GetWindowText(combo) != combo->GetLBText(index)) {
        index = sheetSizes.SetCustomEntry(Variables(), ui::GetWindowText(combo));
        if (index < 0)
            index = 0;
        FillSheetCombo();
        combo->SetCurSel(index);
    }
    auto [w, h] = sheetSizes.GetEntrySize(layout, index);
    // Written as a negated comparison so that a value that is not a number is refused as well.
    if (!(w > 0) || !(h > 0))
        return;
    const bool portrait = layout.worldWidth <= layout.worldHeight;
    // The new size takes over the present orientation. A portrait sheet given an entry of 500 by
    // 400 becomes 400 by 500, and a landscape sheet given 400 by 500 becomes 500 by 400.
    if (portrait ? !(w < h) : !(h <= w))
        std::swap(w, h);
    CentreKeeper centre(layout);
    layout.SetWorldSize(w, h, true);
    centre.Restore();
    CheckRadioButton(kSheetPortrait, kSheetLandscape,
                     layout.worldHeight < layout.worldWidth ? kSheetLandscape : kSheetPortrait);
    preview.Repaint();
}

// Serves all four orientation buttons. Printer and sheet are each compared with the layout, so
// only the one that was really switched is changed.
void CPaperPage::OnOrientation() {
    CPageLayout& layout = sheet_->Layout();
    CentreKeeper centre(layout);
    const bool printerLandscape = IsDlgButtonChecked(kPrinterLandscape) != 0;
    if (printerLandscape != (layout.landscape != 0)) {
        layout.SetLandscape(printerLandscape, true);
        ShowPrinterOrientation();
    }
    const bool sheetLandscape = IsDlgButtonChecked(kSheetLandscape) != 0;
    if (sheetLandscape != (layout.worldHeight < layout.worldWidth))
        layout.SetWorldOrientation(sheetLandscape, true);
    centre.Restore();
    // Set again from the layout, because the sheet's sides decide what is shown, not the button
    // that was pressed.
    CheckRadioButton(kSheetPortrait, kSheetLandscape,
                     layout.worldHeight < layout.worldWidth ? kSheetLandscape : kSheetPortrait);
    preview.Repaint();
}

void CPaperPage::OnSetup() {
    if (sheet_->FromPrintDialog()) {
        platform::Host().Beep(platform::kBeepSimple);
        return;
    }
    CKDPrintDialog* dialog = sheet_->PrintDialog();
    // The paper chosen on this page goes into the printer settings first, so the setup dialog
    // starts from it.
    sheet_->Layout().ApplyToDevMode(&dialog->record.mode, &dialog->record.names);
    if (RunPrintSetup(*dialog) != 1)
        return;
    // The setup may have changed the printer or its settings, and RefreshPrinter needs a context
    // that matches them.
    dialog->record.dc.reset();
    RefreshPrinter(true);
    UpdateData(false);
    preview.Repaint();
}

void CPaperPage::OnDefaultPrinter() {
    if (sheet_->FromPrintDialog())
        return;
    CKDPrintDialog* dialog = sheet_->PrintDialog();
    dialog->record.dc.reset();
    // Reads the default printer and then lets go of it, so the application holds none until its
    // next update. The record gets its own copy in the next call.
    ResetPrinterSelection(true, true);
    CPrinterSelection::GetDefaults(&dialog->record);
    RefreshPrinter(true);
    UpdateData(false);
    preview.Repaint();
}

// Expects the new scale already in the layout and the old one as an argument, because SetScale
// needs both. The centre comes last, after the scale and sheet size have settled; cx and cy are
// used only when centred is true.
void CPaperPage::ApplyScale(double oldScale, double cx, double cy, bool centred) {
    CPageLayout& layout = sheet_->Layout();
    layout.SetScale(oldScale, layout.scaleValue);
    SelectSheetSize();
    if (centred)
        layout.SetCenter(cx, cy, false);
    preview.Repaint();
}

void CPaperPage::OnScaleChosen() {
    ui::ComboBox* combo = Combo(*this, kScaleList);
    Table* units = Variables();
    if (combo == nullptr || units == nullptr)
        return;
    CPageLayout& layout = sheet_->Layout();
    // Has to be taken before either branch below overwrites the scale.
    const double oldScale = layout.scaleValue;
    CentreKeeper centre(layout);
    const int index = combo->GetCurSel();
    const std::string text = ui::GetWindowText(combo);
    // Typed text goes through the exchange, which reads it as a scale. Text equal to the selected
    // entry is looked up directly.
    if (index < 0 || text != combo->GetLBText(index)) {
        ui::DataExchange dx(*this, true);
        try {
            DDX_CBScale(0, &dx, kScaleList, layout.scaleString, units, &layout.scaleValue);
        } catch (const ui::ExchangeFailure&) {
            // A text that cannot be read ends here, before the scale is applied or the preview
            // repainted.
            return;
        }
    } else {
        layout.scaleString = combo->GetLBText(index);
        layout.scaleValue = UnitsGetScaleValue(units, layout.scaleString.c_str());
    }
    ApplyScale(oldScale, centre.x, centre.y, centre.keep);
}

// Takes the scale and the origin back from the drawing; paper, margins and orientation are not
// read from there.
void CPaperPage::OnReset() {
    Drawing* drawing = GetDrawing();
    Table* units = Variables();
    if (drawing == nullptr || units == nullptr)
        return;
    CPageLayout& layout = sheet_->Layout();
    const double oldScale = layout.scaleValue;
    CentreKeeper centre(layout);
    char scale[256] = {};
    DrawingGetScaleString(drawing, scale, sizeof scale);
    layout.scaleString = scale;
    {
        ui::DataExchange dx(*this, false);
        DDX_CBScale(0, &dx, kScaleList, layout.scaleString, units, &layout.scaleValue);
    }
    Vertex origin{};
    // The origin is replaced only if the drawing has this variable. When the layout is kept
    // centred, ApplyScale sets the centre afterwards, and that decides the position.
    if (TableGetVertexVar(units, var::kLimMin, &origin) != 0) {
        layout.originX = origin.x;
        layout.originY = origin.y;
    }
    ApplyScale(oldScale, centre.x, centre.y, centre.keep);
}

void CPaperPage::OnFit() {
    CKD25Doc* doc = sheet_->Document();
    const Extents* extents = doc != nullptr ? doc->GetDrawingExtents() : nullptr;
    Table* units = Variables();
    if (extents == nullptr || units == nullptr)
        return;
    CPageLayout& layout = sheet_->Layout();
    // The fit decides the position itself, so the centring that later edits would restore is
    // switched off.
    layout.keepCentered = 0;
    layout.FitToExtents(extents->x1, extents->y1, extents->x2, extents->y2, true);
    SelectSheetSize();
    // The old text no longer belongs to the scale the fit has worked out. With the text empty, the
    // exchange has just the value to go by.
    layout.scaleString.clear();
    {
        ui::DataExchange dx(*this, false);
        DDX_CBScale(0, &dx, kScaleList, layout.scaleString, units, &layout.scaleValue);
    }
    preview.Repaint();
}

void CPaperPage::OnKeepCentered() {
    CPageLayout& layout = sheet_->Layout();
    const bool on = IsDlgButtonChecked(kKeepCentered) != 0;
    // Only the change from off to on moves the layout to the middle of the drawing. From then on
    // CentreKeeper holds whatever centre the layout has.
    const bool switchedOn = on && layout.keepCentered == 0;
    layout.keepCentered = on ? 1 : 0;
    CKD25Doc* doc = sheet_->Document();
    const Extents* extents = doc != nullptr ? doc->GetDrawingExtents() : nullptr;
    if (switchedOn && extents != nullptr)
        layout.SetCenter((extents->x1 + extents->x2) / 2.0, (extents->y1 + extents->y2) / 2.0, false);
    preview.Repaint();
}

const ui::CommandMap* CPaperPage::GetCommandMap() const {
    // The combos are listed twice, for a choice from the list and for loss of focus, so a handler
    // may run again with nothing changed.
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CPaperPage::OnPaperChosen>(kPrinterPaper, ui::kCbnSelChange),
        ui::OnCommand<&CPaperPage::OnPaperChosen>(kPrinterPaper, ui::kCbnKillFocus),
        ui::OnCommand<&CPaperPage::OnSheetChosen>(kSheetSize, ui::kCbnSelChange),
        ui::OnCommand<&CPaperPage::OnSheetChosen>(kSheetSize, ui::kCbnKillFocus),
        ui::OnCommand<&CPaperPage::OnOrientation>(kPrinterPortrait),
        ui::OnCommand<&CPaperPage::OnOrientation>(kPrinterLandscape),
        ui::OnCommand<&CPaperPage::OnOrientation>(kSheetPortrait),
        ui::OnCommand<&CPaperPage::OnOrientation>(kSheetLandscape),
        ui::OnCommand<&CPaperPage::OnSetup>(kSetupButton),
        ui::OnCommand<&CPaperPage::OnDefaultPrinter>(kDefaultPrinter),
        ui::OnCommand<&CPaperPage::OnScaleChosen>(kScaleList, ui::kCbnSelChange),
        ui::OnCommand<&CPaperPage::OnScaleChosen>(kScaleList, ui::kCbnKillFocus),
        ui::OnCommand<&CPaperPage::OnReset>(kResetButton),
        ui::OnCommand<&CPaperPage::OnFit>(kFitButton),
        ui::OnCommand<&CPaperPage::OnKeepCentered>(kKeepCentered),
    };
    static const ui::CommandMap kMap{CVORNPropertyPage::GetCommandMap(), kEntries};
    return &kMap;
}

// ---- Layout page ----

CLayoutPage::CLayoutPage(CPageSetupSheet* sheet) : CVORNPropertyPage(kdw::kIddLayoutPage), sheet_(sheet) {}

Drawing* CLayoutPage::GetDrawing() const {
    return sheet_->Document() != nullptr ? sheet_->Document()->GetDrawing() : nullptr;
}

bool CLayoutPage::OnInitDialog() {
    preview.Attach(*this, kLayoutPreview, sheet_->Document(), &sheet_->Layout());
    for (int id : {kRowsSpin, kColumnsSpin})
        if (auto* spin = dynamic_cast<ui::UpDown*>(GetDlgItem(id)))
            spin->SetRange(1, kMostPages);
    return CVORNPropertyPage::OnInitDialog();
}

bool CLayoutPage::OnSetActive() {
    const bool result = CVORNPropertyPage::OnSetActive();
    // A scale or sheet chosen on the Paper page changes sizes and page counts shown here.
    UpdateData(false);
    return result;
}

// Writes just the listed edits from the layout. Handlers use it to refresh what depends on their
// change without disturbing text still being typed elsewhere.
void CLayoutPage::ShowEdits(std::initializer_list<unsigned> ids) {
    CPageLayout& layout = sheet_->Layout();
    Drawing* drawing = GetDrawing();
    ui::DataExchange dx(*this, false);
    for (unsigned id : ids) {
        switch (id) {
        case kMarginTop: DDX_TextPaperMM(0, &dx, id, layout.marginTop, drawing, 1); break;
        case kMarginBottom: DDX_TextPaperMM(0, &dx, id, layout.marginBottom, drawing, 1); break;
        case kMarginLeft: DDX_TextPaperMM(0, &dx, id, layout.marginLeft, drawing, 1); break;
        case kMarginRight: DDX_TextPaperMM(0, &dx, id, layout.marginRight, drawing, 1); break;
        case kOriginX: DDX_TextLinear(0, &dx, id, layout.originX, drawing, 0, 0, 0); break;
        case kOriginY: DDX_TextLinear(0, &dx, id, layout.originY, drawing, 0, 0, 0); break;
        case kRows: DDX_Text(0, &dx, id, layout.pagesDown); break;
        case kColumns: DDX_Text(0, &dx, id, layout.pagesAcross); break;
        case kWorldWidth: DDX_TextLinear(0, &dx, id, layout.worldWidth, drawing, 0, 0, 1); break;
        case kWorldHeight: DDX_TextLinear(0, &dx, id, layout.worldHeight, drawing, 0, 0, 1); break;
        case kPaperWidth:
            // There is no stored paper size of the sheet; it is derived from the world size and
            // the scale, so both edits stand for the same layout value.
            DDX_TextPaperWorld(0, &dx, id, layout.worldWidth, drawing, layout.ScaleProduct(), 1);
            break;
        case kPaperHeight:
            DDX_TextPaperWorld(0, &dx, id, layout.worldHeight, drawing, layout.ScaleProduct(), 1);
            break;
        default: break;
        }
        if (QLineEdit* edit = Edit(*this, static_cast<int>(id)))
            edit->setModified(false);
    }
}

void CLayoutPage::ShowPages() {
    ShowEdits({kRows, kColumns});
}

// World and paper sizes are two readings of one value and are refreshed together.
void CLayoutPage::ShowSizes() {
    ShowEdits({kWorldWidth, kWorldHeight, kPaperWidth, kPaperHeight});
}

void CLayoutPage::CheckMargins(ui::DataExchange* dx) {
    CPageLayout& layout = sheet_->Layout();
    // Cleared before the question, so a No is remembered and the next save goes through unless the
    // margins or the printer change again.
    sheet_->checkMargins = 0;
    if (!layout.MarginsOutsidePrintable())
        return;
    if (ui::MessageBox(ui::LoadResString(kdw::kIdsMarginsOutside), "",
                                    platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes)
        return;
    // Taken before the margins move, since they shift the centre of the printable area.
    CentreKeeper centre(layout);
    layout.AdjustMarginsToPrintable(true);
    AfterMarginEdit(centre.keep, centre.x, centre.y);
    ShowEdits({kMarginBottom, kMarginLeft, kMarginRight, kMarginTop});
    sheet_->checkMargins = 0;
    // Stops this save, so the adjusted margins are seen before they are accepted.
    dx->Fail();
}

void CLayoutPage::DoDataExchange(ui::DataExchange* dx) {
    CVORNPropertyPage::DoDataExchange(dx);
    CPageLayout& layout = sheet_->Layout();
    Drawing* drawing = GetDrawing();
    // Paper sizes are in tenths of a millimetre and margins in millimetres: 2100 gives 210.0.
    const double pw = layout.paperWidth * 0.1;
    const double ph = layout.paperHeight * 0.1;
    DDX_TextPaperMM(1, dx, kMarginLeft, layout.marginLeft, drawing, 1);
    ExchangeRangeCheck(1, dx, drawing, layout.marginLeft, 0, pw);
    DDX_TextPaperMM(1, dx, kMarginRight, layout.marginRight, drawing, 1);
    // The left margin is read first because it limits the right one: on paper 210 wide with 20 on
    // the left, the right may be 0 to 190. The max keeps the upper bound from going below zero.
    ExchangeRangeCheck(1, dx, drawing, layout.marginRight, 0, std::max(0.0, pw - layout.marginLeft));
    DDX_TextPaperMM(1, dx, kMarginTop, layout.marginTop, drawing, 1);
    ExchangeRangeCheck(1, dx, drawing, layout.marginTop, 0, ph);
    DDX_TextPaperMM(1, dx, kMarginBottom, layout.marginBottom, drawing, 1);
    ExchangeRangeCheck(1, dx, drawing, layout.marginBottom, 0, std::max(0.0, ph - layout.marginTop));
    // Comes after the four margins have been read, so the question is about the new values.
    if (dx->IsSaving() && sheet_->checkMargins != 0)
        CheckMargins(dx);
    DDX_TextLinear(1, dx, kOriginX, layout.originX, drawing, layout.originX, 0, 0);
    // The limits lie within the range of a float, which the preview converts its coordinates to.
    DDV_MinMaxDouble(1, dx, layout.originX, -1e38, 1e38);
    DDX_TextLinear(1, dx, kOriginY, layout.originY, drawing, layout.originY, 0, 0);
    DDV_MinMaxDouble(1, dx, layout.originY, -1e38, 1e38);
    // The world and paper sizes are not read here; OnSizeChanged takes them when an edit loses the
    // focus.
    if (dx->IsSaving()) {
        DDX_Text(1, dx, kRows, layout.pagesDown);
        DDV_MinMaxInt(1, dx, layout.pagesDown, 1, kMostPages);
        DDX_Text(1, dx, kColumns, layout.pagesAcross);
        DDV_MinMaxInt(1, dx, layout.pagesAcross, 1, kMostPages);
    } else {
        ShowPages();
        ShowSizes();
        preview.Repaint();
    }
}

void CLayoutPage::AfterMarginEdit(bool centred, double cx, double cy) {
    CPageLayout& layout = sheet_->Layout();
    if (centred) {
        layout.SetCenter(cx, cy, false);
        // The origin edits are written only when centring has moved the origin.
        ShowEdits({kOriginX, kOriginY});
    }
    ShowPages();
    preview.Repaint();
}

void CLayoutPage::OnMarginChanged() {
    // Every margin edit reads its value; a text that cannot be read leaves the value as it was.
    CPageLayout& layout = sheet_->Layout();
    CentreKeeper centre(layout);
    // Even a margin that turns out unreadable asks for the printable area to be checked at the
    // next save.
    sheet_->checkMargins = 1;
    Drawing* drawing = GetDrawing();
    for (int id : {kMarginTop, kMarginBottom, kMarginLeft, kMarginRight}) {
        QLineEdit* margin = Edit(*this, id);
        // Untouched edits are skipped, so a rounded text on screen does not replace the exact
        // value behind it.
        if (margin == nullptr || !margin->isModified())
            continue;
        margin->setModified(false);
        double* value = id == kMarginTop      ? &layout.marginTop
                        : id == kMarginBottom ? &layout.marginBottom
                        : id == kMarginLeft   ? &layout.marginLeft
                                              : &layout.marginRight;
        // Read into a local, which reaches the layout only after the exchange has succeeded.
        double read = *value;
        ui::DataExchange dx(*this, true);
        try {
            DDX_TextPaperMM(0, &dx, static_cast<unsigned>(id), read, drawing, 1);
            *value = read;
        } catch (const ui::ExchangeFailure&) {
        }
    }
    // Passes on the centre noted before the first margin was changed.
    AfterMarginEdit(centre.keep, centre.x, centre.y);
}

// Here the page counts decide the sheet size, whereas OnSizeChanged works the other way and
// derives the counts from the size.
void CLayoutPage::OnPagesChanged() {
    CPageLayout& layout = sheet_->Layout();
    QLineEdit* rows = Edit(*this, kRows);
    QLineEdit* columns = Edit(*this, kColumns);
    const bool changed = (rows != nullptr && rows->isModified()) || (columns != nullptr && columns->isModified());
    if (!changed)
        return;
    CentreKeeper centre(layout);
    for (auto [edit, value] : {std::pair{rows, &layout.pagesDown}, std::pair{columns, &layout.pagesAcross}}) {
        if (edit == nullptr)
            continue;
        bool ok = false;
        const int read = edit->text().trimmed().toInt(&ok);
        // Text such as "0", "-2" or "abc" leaves the old count in place.
        if (ok && read > 0)
            *value = read;
        // Cleared even for a refused text, so the next loss of focus does not handle the same text
        // again.
        edit->setModified(false);
    }
    // Rows and columns are both in the layout by now, so the sheet is resized once for the two.
    layout.ResetWorldToPages();
    if (centre.keep) {
        centre.Restore();
        ShowEdits({kOriginX, kOriginY});
    }
    ShowSizes();
    preview.Repaint();
}

void CLayoutPage::OnSpin() {
    // A spin writes its buddy; the value is taken as if typed.
    for (int id : {kRows, kColumns}) {
        QLineEdit* edit = Edit(*this, id);
        // This runs on every change of the text. While the user is typing, the edit has the focus
        // and is left for OnPagesChanged; otherwise a 12 would be taken as 1 first.
        if (edit == nullptr || edit->hasFocus())
            continue;
        const int shown = id == kRows ? sheet_->Layout().pagesDown : sheet_->Layout().pagesAcross;
        // Text written by ShowPages equals the layout's count, so it is not marked, and
        // OnPagesChanged then returns at once instead of going round in a circle.
        if (edit->text().trimmed().toInt() != shown)
            edit->setModified(true);
    }
    OnPagesChanged();
}

// Shared by the four size edits; the id tells which side is meant and in which unit the text is
// read.
void CLayoutPage::OnSizeChanged(unsigned id) {
    QLineEdit* edit = Edit(*this, static_cast<int>(id));
    if (edit == nullptr || !edit->isModified())
        return;
    CPageLayout& layout = sheet_->Layout();
    Drawing* drawing = GetDrawing();
    CentreKeeper centre(layout);
    const bool width = id == kWorldWidth || id == kPaperWidth;
    double& value = width ? layout.worldWidth : layout.worldHeight;
    // A local again, so unreadable text leaves the layout's size alone.
    double read = value;
    {
        ui::DataExchange dx(*this, true);
        try {
            // World edits are read as lengths in the drawing, paper edits as lengths on paper
            // converted by the scale.
            if (id == kWorldWidth || id == kWorldHeight)
                DDX_TextLinear(0, &dx, id, read, drawing, 0, 0, 1);
            else
                DDX_TextPaperWorld(0, &dx, id, read, drawing, layout.ScaleProduct(), 1);
            value = read;
        } catch (const ui::ExchangeFailure&) {
        }
    }
    // Rewrites both edits of this side: the partner gets the new value, and after a failed read
    // the old value comes back.
    ShowEdits(width ? std::initializer_list<unsigned>{kWorldWidth, kPaperWidth}
                    : std::initializer_list<unsigned>{kWorldHeight, kPaperHeight});
    // Finds how many pages the new size takes, with at most kMostPages in each direction.
    layout.RecalcPages(kMostPages, kMostPages);
    if (centre.keep) {
        centre.Restore();
        ShowEdits({kOriginX, kOriginY});
    }
    ShowPages();
    preview.Repaint();
}

void CLayoutPage::OnOriginChanged() {
    CPageLayout& layout = sheet_->Layout();
    Drawing* drawing = GetDrawing();
    for (auto [id, value] : {std::pair{kOriginX, &layout.originX}, std::pair{kOriginY, &layout.originY}}) {
        double read = *value;
        ui::DataExchange dx(*this, true);
        try {
            DDX_TextLinear(0, &dx, static_cast<unsigned>(id), read, drawing, read, 0, 0);
            // A value outside the limits is dropped without a message here, and the layout keeps
            // its old origin.
            if (read >= -1e38 && read <= 1e38)
                *value = read;
        } catch (const ui::ExchangeFailure&) {
        }
    }
    preview.Repaint();
}

const ui::CommandMap* CLayoutPage::GetCommandMap() const {
    // Rows and columns answer to two events: every change of text, which catches the spin arrows,
    // and loss of focus, which takes typed numbers. The other edits wait for the focus to leave.
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CLayoutPage::OnMarginChanged>(kMarginTop, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnMarginChanged>(kMarginBottom, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnMarginChanged>(kMarginLeft, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnMarginChanged>(kMarginRight, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnPagesChanged>(kRows, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnPagesChanged>(kColumns, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnSpin>(kRows, ui::kEnChange),
        ui::OnCommand<&CLayoutPage::OnSpin>(kColumns, ui::kEnChange),
        ui::OnCommand<&CLayoutPage::OnWidthChanged>(kWorldWidth, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnHeightChanged>(kWorldHeight, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnPaperWidthChanged>(kPaperWidth, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnPaperHeightChanged>(kPaperHeight, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnOriginChanged>(kOriginX, ui::kEnKillFocus),
        ui::OnCommand<&CLayoutPage::OnOriginChanged>(kOriginY, ui::kEnKillFocus),
    };
    static const ui::CommandMap kMap{CVORNPropertyPage::GetCommandMap(), kEntries};
    return &kMap;
}
