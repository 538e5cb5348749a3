// Printing a drawing on the pages of its layout: page geometry, labels and crop marks on a
// recording context, the construction layer, pages across and down in a PDF file read back with
// pdftoppm, the print dialog and the Page Setup sheet with its preview.
#include <gtest/gtest.h>

#include <QImage>
#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Common/VariableIds.h"
#include "Document/DocumentTesting.h"
#include "OutsideTool.h"
#include "Print/KDPrintDialog.h"
#include "Print/PageSetupSheet.h"
#include "Print/PrintCommand.h"
#include "Print/PrintJob.h"
#include "View/FakePrinters.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "platform/Controls.h"
#include "platform/RecordingContext.h"
#include "platform/View.h"

namespace {

using kdwtest::DocumentTest;

// An A4 sheet upright with 10 mm margins at 1 : 1 in millimetres: each page shows 190 x 277 of the
// world, and a world of 400 x 574 from the origin (two pages and the outer margins each way) takes
// 2 pages across and 2 down: page 1 shows (10, 10)-(200, 287), page 4 (200, 287)-(390, 564).
CPageLayout FourA4() {
    CPageLayout layout;
    layout.paperId = 9;
    // Paper sizes are in tenths of a millimetre and margins in whole millimetres, so 2100 less two
    // margins of 10 leaves 210 - 20 = 190 mm of width for the world.
    layout.paperWidth = 2100;
    layout.paperHeight = 2970;
    layout.landscape = 0;
    layout.marginLeft = layout.marginRight = layout.marginTop = layout.marginBottom = 10;
    layout.scaleValue = 1;
    layout.unitValue = 1;
    layout.originX = 0;
    layout.originY = 0;
    layout.worldWidth = 400;
    layout.worldHeight = 574;
    // RecalcPages derives the page counts from the world size, so it has to come after the fields
    // above: 400 = 2 x 190 + 20 gives 2 across and 574 = 2 x 277 + 20 gives 2 down. Tests that
    // change margins or world size afterwards call it again.
    layout.RecalcPages();
    return layout;
}

// A printer whose sheet is A4 at the given resolution, rounded to the nearest pixel. At 300 dpi
// this is 2480 x 3508 pixels: 297 / 25.4 x 300 = 3507.87, which becomes 3508.
platform::DeviceMetrics Printer(int dpi) {
    platform::DeviceMetrics metrics;
    metrics.technology = platform::DeviceTechnology::RasterPrinter;
    metrics.pixelsPerInchX = metrics.pixelsPerInchY = dpi;
    metrics.widthPixels = static_cast<int>(210 / 25.4 * dpi + 0.5);
    metrics.heightPixels = static_cast<int>(297 / 25.4 * dpi + 0.5);
    return metrics;
}

// The fixture of the printing tests: an empty document, a cleared application printer and helpers
// that count what a page draws. The dialog and Page Setup fixtures below build on it.
class PrintTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The printer selection belongs to the application and outlives a dialog, so a printer
        // kept by one test would otherwise decide which printer the next one starts with.
        AppPrinterSelection() = CPrinterSelection{};
        doc = NewDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        // The page fault is a static setting of CPrintJob. Left in place, it would make a page of
        // a later test throw.
        CPrintJob::SetPageFaultForTesting(0);
        DocumentTest::TearDown();
    }
    Drawing* drawing() const { return doc->GetDrawing(); }
    // Adds a line that crosses page 1 of FourA4 and moves it to a new construction layer. The
    // layer's id is returned so that a test can ask for its visibility before and after printing.
    TableEntryID AddConstructionLine() {
        const TableEntryID layer = LayerNew(drawing(), "$CONSTRUCTION", 1, 0, 0, 0, 0, 0);
        Graphic* line = AddLine(doc, 5, 50, 150, 50);
        GraphicSetLayer(line, static_cast<uint16_t>(layer));
        return layer;
    }
    // The lines drawn on page 1 of the layout with these options.
    size_t LinesDrawn(int32_t options) {
        // A line may reach the context as a Polyline or as LineTo calls, so both are counted. The
        // sum takes in whatever else the page strokes; compare only option sets that differ in the
        // construction flag.
        platform::RecordingContext dc(Printer(72));
        CPrintJob job(drawing(), FourA4());
        job.SetPageMargins(options);
        EXPECT_TRUE(job.PrintPage(dc, 1));
        return dc.Count("Polyline") + dc.Count("LineTo");
    }
    int32_t PageMargins() {
        int32_t value = 0;
        app->GetSysInt(var::kPageMargins, &value);
        return value;
    }
    CKD25Doc* doc = nullptr;
};

TEST_F(PrintTest, PageLabelsCountRowByRowFromTheBottomLeft) {
    struct Case {
        // The expected labels follow row = (page - 1) / across + 1 and column = (page - 1) %
        // across + 1. Page 6 of 3 across gives 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3, hence R2 C3. Page
        // 0 is no page and has an empty label.
        int page, across;
        const char* label;
    } cases[] = {{1, 2, "R1 C1"}, {2, 2, "R1 C2"}, {5, 2, "R3 C1"}, {6, 3, "R2 C3"}, {7, 1, "R7 C1"}, {0, 2, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CPrintJob::PageLabel(c.page, c.across), c.label) << c.page << " of " << c.across;
}

TEST_F(PrintTest, CropMarksAreAnEighthOfAnInchAndAtLeastTenPixels) {
    // An eighth of an inch is cut to whole pixels: 300 / 8 = 37.5 gives 37 and 96 / 8 gives 12. At
    // 72 dpi the result of 9 is raised to the minimum of 10.
    for (auto [dpi, size] : {std::pair{300, 37}, std::pair{72, 10}, std::pair{600, 75}, std::pair{96, 12}}) {
        platform::RecordingContext dc(Printer(dpi));
        EXPECT_EQ(CPrintJob::CropMarkPixels(dc), size) << dpi;
    }
}

TEST_F(PrintTest, PageAreaSitsAtTheLeftAndBottomMargins) {
    platform::RecordingContext dc(Printer(300));
    CPrintJob job(drawing(), FourA4());
    ASSERT_EQ(job.Layout().pagesAcross, 2);
    ASSERT_EQ(job.Layout().pagesDown, 2);
    PrintPageGeometry g;
    ASSERT_TRUE(job.GetPageGeometry(dc, 4, &g));
    // Device pixels per millimetre, about 11.81 here. The 10 mm margins become 118 pixels.
    const double dpmm = 300 / 25.4;
    EXPECT_EQ(g.left, static_cast<int>(std::floor(10 * dpmm + 0.5)));
    // Device rows count downwards, so the bottom edge is measured up from the last row of the
    // sheet. The margin is rounded to the nearest pixel here, unlike the size of the area below.
    EXPECT_EQ(g.bottom, dc.GetDeviceCaps(platform::DeviceCap::VertRes) - static_cast<int>(std::floor(10 * dpmm + 0.5)));
    // The size of the area is rounded down: 190 mm are 2244.09 pixels and give 2244, 277 mm are
    // 3271.65 and give 3271. Rounding up would let the area reach past what the page may show.
    EXPECT_EQ(g.right - g.left, static_cast<int>(std::floor(190 * dpmm)));
    EXPECT_EQ(g.bottom - g.top, static_cast<int>(std::floor(277 * dpmm)));
    // Page 4 is the second column of the second row, so its corner lies one page step from the
    // outer margin: 10 + 190 = 200 across and 10 + 277 = 287 up.
    EXPECT_NEAR(g.worldX1, 200, 1e-9);
    EXPECT_NEAR(g.worldY1, 287, 1e-9);
    // The far corner gets a wider tolerance because the area was cut to whole pixels. One pixel at
    // 300 dpi is 25.4 / 300 = 0.085 mm, just inside 0.1.
    EXPECT_NEAR(g.worldX2, 390, 0.1);
    EXPECT_NEAR(g.worldY2, 564, 0.1);
    // A page beyond the layout prints nothing.
    EXPECT_FALSE(job.GetPageGeometry(dc, 5, &g));
    EXPECT_FALSE(job.PrintPage(dc, 5));
}

TEST_F(PrintTest, CropMarksFramesAndLabelGoRoundThePageArea) {
    AddLine(doc, 10, 10, 100, 10);
    platform::RecordingContext dc(Printer(300));
    CPrintJob job(drawing(), FourA4());
    job.SetPageMargins(kPagePrintCropMarks | kPagePrintFrame);
    // Page 3 is the first page of the second row with two pages across, which is why the label
    // expected below is R2 C1.
    ASSERT_TRUE(job.PrintPage(dc, 3));
    PrintPageGeometry g;
    ASSERT_TRUE(job.GetPageGeometry(dc, 3, &g));
    // Two circles of 37 pixels at each corner, outside the page area.
    std::vector<std::vector<int>> ellipses;
    std::string label;
    // The label may be recorded as TextOut or ExtTextOut; in both the first two arguments are its
    // position. It hangs from the middle of the bottom edge, a quarter of a mark lower: 37 / 4 = 9
    // pixels.
    for (const platform::RecordedCall& call : dc.Calls()) {
        if (call.name == "Ellipse")
            ellipses.push_back(call.args);
        if (call.name == "TextOut" || call.name == "ExtTextOut") {
            label = call.text;
            EXPECT_EQ(call.args[0], (g.left + g.right) / 2);
            EXPECT_EQ(call.args[1], g.bottom + 37 / 4);
        }
    }
    // Four corners with a pair of circles each. The checks below index the list, so they also fix
    // the order of drawing: the left/top corner comes first, and its left circle before its upper
    // one.
    ASSERT_EQ(ellipses.size(), 8u);
    for (const std::vector<int>& e : ellipses)
        EXPECT_EQ(e[2] - e[0], 37);
    // The left/top pair: one centred 37 pixels left of the corner, one 37 above it.
    EXPECT_EQ((ellipses[0][0] + ellipses[0][2]) / 2, g.left - 37);
    // The arguments of an ellipse are left, top, right and bottom. A circle 37 pixels wide has no
    // whole pixel at its centre, and the integer division drops the half.
    EXPECT_EQ((ellipses[0][1] + ellipses[0][3]) / 2, g.top);
    EXPECT_EQ((ellipses[1][0] + ellipses[1][2]) / 2, g.left);
    EXPECT_EQ((ellipses[1][1] + ellipses[1][3]) / 2, g.top - 37);
    EXPECT_EQ(label, "R2 C1");
    // The frame: from the top left corner one unit inside, round and back.
    bool frame = false;
    // Slides a window of five calls over the recording, which is why the loop stops at i + 4. The
    // first call must be a MoveTo; the following four are matched by their points alone. They run
    // down the left side, along the bottom, up the right side and back to the start.
    const auto& calls = dc.Calls();
    for (size_t i = 0; i + 4 < calls.size(); ++i)
        if (calls[i].name == "MoveTo" && calls[i].args == std::vector<int>{g.left + 1, g.top + 1} &&
            calls[i + 1].args == std::vector<int>{g.left + 1, g.bottom - 1} &&
            calls[i + 2].args == std::vector<int>{g.right - 1, g.bottom - 1} &&
            calls[i + 3].args == std::vector<int>{g.right - 1, g.top + 1} &&
            calls[i + 4].args == std::vector<int>{g.left + 1, g.top + 1})
            frame = true;
    EXPECT_TRUE(frame);

    // Without the options: no marks, no label, no frame.
    platform::RecordingContext plain(Printer(300));
    // SetPageMargins replaces the job's options rather than adding to them, so the same job prints
    // page 3 again with marks and frame switched off.
    job.SetPageMargins(0);
    ASSERT_TRUE(job.PrintPage(plain, 3));
    EXPECT_EQ(plain.Count("Ellipse"), 0u);
    EXPECT_EQ(plain.Count("TextOut") + plain.Count("ExtTextOut"), 0u);
}

TEST_F(PrintTest, ConstructionLayerIsHiddenWhilePrintingAndShownAfter) {
    // This ordinary line is drawn with both option sets, so the difference between the two counts
    // comes from the construction layer alone.
    AddLine(doc, 5, 20, 150, 20);
    const TableEntryID layer = AddConstructionLine();
    const size_t withConstruction = LinesDrawn(kPagePrintConstruction);
    const size_t without = LinesDrawn(0);
    EXPECT_LT(without, withConstruction);
    // The page printed last had the layer hidden, so a visible layer here shows that PrintPage put
    // it back.
    EXPECT_NE(LayerGetVisible(drawing(), layer), 0);

    // A layer hidden already stays hidden.
    LayerSetVisible(drawing(), layer, 0);
    // The construction option keeps a visible layer but does not show a hidden one, so the count
    // equals the one taken without the option.
    EXPECT_EQ(LinesDrawn(kPagePrintConstruction), without);
    EXPECT_EQ(LayerGetVisible(drawing(), layer), 0);
}

TEST_F(PrintTest, ConstructionLayerComesBackWhenAPageFails) {
    const TableEntryID layer = AddConstructionLine();
    platform::RecordingContext dc(Printer(72));
    CPrintJob job(drawing(), FourA4());
    // The fault is tied to a page number: page 1 still prints and page 2 throws.
    CPrintJob::SetPageFaultForTesting(2);
    EXPECT_TRUE(job.PrintPage(dc, 1));
    EXPECT_THROW(job.PrintPage(dc, 2), std::runtime_error);
    // The exception leaves PrintPage before its normal end, so restoring the layer has to happen
    // while the stack unwinds. Code put after the drawing would be skipped and leave the user's
    // layer hidden.
    EXPECT_NE(LayerGetVisible(drawing(), layer), 0);
    // The clip the page set is gone too.
    EXPECT_FALSE(dc.GetClipRegion().has_value());
}

TEST_F(PrintTest, ConstructionLayerHiderLeavesOtherLayersAlone) {
    // The second argument tells whether construction lines are to be printed; false asks for
    // hiding. The drawing has no construction layer yet, so there is nothing to hide and later
    // nothing to restore.
    CConstructionLayerHider none(drawing(), false);
    EXPECT_FALSE(none.Hid());
    const TableEntryID layer = AddConstructionLine();
    {
        CConstructionLayerHider keep(drawing(), true);
        EXPECT_FALSE(keep.Hid());
        EXPECT_NE(LayerGetVisible(drawing(), layer), 0);
    }
    {
        // The hider works by scope: it hides the layer when built and shows it again when the
        // block ends. The checks inside the block and after it see the two states.
        CConstructionLayerHider hide(drawing(), false);
        EXPECT_TRUE(hide.Hid());
        EXPECT_EQ(LayerGetVisible(drawing(), layer), 0);
    }
    EXPECT_NE(LayerGetVisible(drawing(), layer), 0);
}

// The pages of a PDF file rendered at 50 dpi.
std::vector<QImage> RenderPdf(const std::string& pdf) {
    const std::string base = pdf + "-page";
    // The paths are quoted because the test folder's name may hold blanks. Antialiasing is
    // switched off to keep thin lines dark enough for the threshold in DarkNear.
    const std::string command = "pdftoppm -r 50 -aa no -aaVector no -png '" + pdf + "' '" + base + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<QImage> pages;
    // Pages are read until the next number is missing. pdftoppm pads its page numbers to the width
    // of the last one, so names such as -1.png hold for files of up to nine pages, which covers
    // the layouts printed here.
    for (int n = 1;; ++n) {
        const std::string png = base + "-" + std::to_string(n) + ".png";
        if (!std::filesystem::exists(png))
            break;
        pages.push_back(QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32));
        // The image is in memory by now. Removing the file keeps a later call with the same PDF
        // name from counting leftover pages of an earlier run.
        std::filesystem::remove(png);
    }
    return pages;
}

// Looks for a dark pixel in the 5 x 5 square around the point, which forgives rounding of up to
// two pixels, about 1 mm at 50 dpi. Points outside the image are skipped, so a square wholly off
// the page counts as not dark.
bool DarkNear(const QImage& page, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < page.width() && py < page.height() && qGray(page.pixel(px, py)) < 128)
                return true;
        }
    return false;
}

TEST_F(PrintTest, PagesAcrossAndDownGoToAPdfFileEachWithItsQuarter) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pdftoppm);
    // A horizontal line in the bottom row only, a vertical one in the left column only.
    AddLine(doc, 20, 100, 380, 100);
    AddLine(doc, 100, 20, 100, 560);
    CPrintJob job(drawing(), FourA4());
    const std::string pdf = folder.File("four.pdf");
    ui::PrintInfo info;
    ASSERT_TRUE(job.PrintToPdf(pdf, info));
    EXPECT_EQ(info.pagesPrinted, 4);
    const std::vector<QImage> pages = RenderPdf(pdf);
    ASSERT_EQ(pages.size(), 4u);
    // At 50 dpi: world y 100 lies 100 mm above the sheet's bottom on page 1, x 100 lies 100 mm from
    // its left; on the right column x 100 is off the page, on the top row y 100 is.
    const auto px = [](double mm) { return static_cast<int>(mm / 25.4 * 50 + 0.5); };
    // Image rows count from the top, so 100 mm above the bottom of a 297 mm sheet is 197 mm down:
    // 197 / 25.4 x 50 gives row 388.
    const int lineRow = px(297 - 100);
    const int lineColumn = px(100);
    // Each line is probed away from the other so that one cannot stand in for it. 150 mm gives
    // pixel 295, far from row 388 and column 197. On page 2 this probe shows world x 200 + (150 -
    // 10) = 340, still on the horizontal line, which ends at 380.
    const int elsewhereX = px(150);
    const int elsewhereY = px(150);
    EXPECT_TRUE(DarkNear(pages[0], elsewhereX, lineRow));     // R1 C1: both lines
    EXPECT_TRUE(DarkNear(pages[0], lineColumn, elsewhereY));
    EXPECT_TRUE(DarkNear(pages[1], elsewhereX, lineRow));     // R1 C2: the horizontal line
    EXPECT_FALSE(DarkNear(pages[1], lineColumn, elsewhereY));
    EXPECT_FALSE(DarkNear(pages[2], elsewhereX, lineRow));    // R2 C1: the vertical line
    EXPECT_TRUE(DarkNear(pages[2], lineColumn, elsewhereY));
    EXPECT_FALSE(DarkNear(pages[3], elsewhereX, lineRow));    // R2 C2: nothing
    EXPECT_FALSE(DarkNear(pages[3], lineColumn, elsewhereY));
}

TEST_F(PrintTest, PageRangesPrintOnlyTheirPages) {
    struct Case {
        int from, to, printed;
    } cases[] = {{1, 4, 4}, {2, 3, 2}, {4, 4, 1}, {3, 99, 2}, {5, 6, 0}};
    // The layout has 4 pages. An end past the last page is cut, so 3 to 99 prints pages 3 and 4. A
    // range that starts past the end prints nothing, and PrintToPdf then returns false.
    for (const Case& c : cases) {
        platform::RecordingContext probe(Printer(72));
        CPrintJob job(drawing(), FourA4());
        const std::string pdf = folder.File("range.pdf");
        ui::PrintInfo info;
        info.fromPage = c.from;
        info.toPage = c.to;
        EXPECT_EQ(job.PrintToPdf(pdf, info), c.printed > 0) << c.from << "-" << c.to;
        EXPECT_EQ(info.pagesPrinted, c.printed) << c.from << "-" << c.to;
    }
}

TEST_F(PrintTest, FitOnOnePageMakesOnePageThatTheAreaFills) {
    AddLine(doc, 0, 0, 1000, 500);
    CPrintJob job(drawing(), FourA4());
    // The width decides the scale: 190 mm for 1000 units gives 0.19, and at that scale the 500
    // units of height take 95 mm of the 277 available.
    job.FitPrintArea(doc->GetDrawingExtents(), true, false);
    EXPECT_EQ(job.Layout().PageCount(), 1);
    EXPECT_NEAR(job.Layout().scaleValue, 0.19, 1e-3); // 190 mm of paper for 1000 units
}

// ---- the print dialog ----

class PrintDialogTest : public PrintTest {
protected:
    // FourA4 made one row taller: 277 x 3 + 20 = 851 is three printable heights plus the outer
    // margins, so 2 across by 3 down gives six pages.
    CPageLayout SixPages() {
        CPageLayout layout = FourA4();
        layout.worldHeight = 277 * 3 + 20;
        layout.RecalcPages();
        return layout;
    }
};

TEST_F(PrintDialogTest, ARangeOfSixPagesEnablesThePageControls) {
    const CPageLayout layout = SixPages();
    ASSERT_EQ(layout.PageCount(), 6);
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    // The answer is queued before the dialog opens because DoPrintDialog returns only once the
    // dialog has ended. The answer runs while the dialog is up and has to end it itself, here with
    // OK.
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1056), "&All 6 pages");
            EXPECT_EQ(d.GetDlgItemText(1152), "1");
            EXPECT_EQ(d.GetDlgItemText(1153), "6");
            for (int id : {1058, 1152, 1153, 1041})
                EXPECT_TRUE(d.GetDlgItem(id)->isEnabled()) << id;
            // Nothing is selected: Selection is off.
            EXPECT_FALSE(d.GetDlgItem(102)->isEnabled());
            auto* views = dynamic_cast<ui::ComboBox*>(d.GetDlgItem(105));
            ASSERT_NE(views, nullptr);
            EXPECT_EQ(views->GetLBText(0), "* Current View");
            // Pages is chosen first, then the range is typed. The two edits held 1 and 6, the
            // whole layout, when the dialog opened.
            ui::testing::Click(d, 1058);
            ui::testing::Type(d, 1152, "2");
            ui::testing::Type(d, 1153, "4");
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        },
        kdw::kIddPrintDialog);
    // DoPrintDialog returns 1 for OK and 2 for Cancel. A range value of 2 stands for Pages, so
    // FirstPage and LastPage give the typed numbers.
    EXPECT_EQ(DoPrintDialog(dialog), 1);
    EXPECT_EQ(dialog.range, 2);
    EXPECT_EQ(dialog.FirstPage(), 2);
    EXPECT_EQ(dialog.LastPage(), 4);
    // The application keeps the printer the dialog ran with.
    EXPECT_TRUE(AppPrinterSelection().HasPrinter());
    EXPECT_EQ(AppPrinterSelection().names.device, "PDF");
}

TEST_F(PrintDialogTest, OnePageEmptiesAndDisablesThePageEdits) {
    CPageLayout layout = FourA4();
    // A world of 100 x 100 fits in the 190 x 277 of a single page, so there is no range to choose
    // from and the count disappears from the All label.
    layout.worldWidth = 100;
    layout.worldHeight = 100;
    layout.RecalcPages();
    ASSERT_EQ(layout.PageCount(), 1);
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1056), "&All");
            EXPECT_EQ(d.GetDlgItemText(1152), "");
            for (int id : {1058, 1152, 1153, 1041})
                EXPECT_FALSE(d.GetDlgItem(id)->isEnabled()) << id;
            ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 2);
}

TEST_F(PrintDialogTest, ViewFitAndRangeFollowEachOther) {
    AddLine(doc, 0, 0, 10, 10);
    Extents box{};
    box.x1 = 0, box.y1 = 0, box.x2 = 5, box.y2 = 5;
    // The view has to be in the document before the dialog fills its list of views, or the search
    // for its name below would find nothing.
    doc->NewView("Detail", &box);
    const CPageLayout layout = SixPages();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            ui::testing::Click(d, 103); // View: checks Fit
            EXPECT_EQ(d.IsDlgButtonChecked(104), 1);
            ui::testing::Click(d, 1058); // Pages: unchecks Fit
            EXPECT_EQ(d.IsDlgButtonChecked(104), 0);
            ui::testing::Click(d, 104); // Fit while Pages: the range becomes All
            EXPECT_EQ(d.IsDlgButtonChecked(1056), 1);
            // The click on Fit moved the range to All, so View is chosen again before a view is
            // picked. Fit is on at this point and stays on, as the last check shows.
            ui::testing::Click(d, 103);
            auto* views = dynamic_cast<ui::ComboBox*>(d.GetDlgItem(105));
            views->SetCurSel(views->FindStringExact(-1, "Detail"));
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 1);
    EXPECT_EQ(dialog.range, 1);
    EXPECT_EQ(dialog.viewName, "Detail");
    EXPECT_EQ(dialog.fitOnPage, 1);
}

TEST_F(PrintDialogTest, AVanishedPrinterIsForgottenAndTheDialogRunsWithTheDefault) {
    // A held selection would normally be the printer the dialog starts with. This one names a
    // device that the fake printers do not list, so the dialog has to fall back to the default
    // printer, PDF.
    AppPrinterSelection().held = true;
    AppPrinterSelection().names = {"GONE", "Gone", "LPT9:"};
    const CPageLayout layout = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            auto* printers = dynamic_cast<ui::ComboBox*>(d.GetDlgItem(1139));
            EXPECT_EQ(printers->GetLBText(0), "PDF");
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 1);
    EXPECT_EQ(AppPrinterSelection().names.device, "PDF");
}

TEST_F(PrintDialogTest, DefaultPrinterEndsTheDialogAndItOpensAgain) {
    const CPageLayout layout = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    // Button 107 ends the dialog without an answer to the caller, and DoPrintDialog opens it once
    // more. Two answers are queued for that reason; if the dialog did not come back, the second
    // would still be pending at the end.
    runner.ExpectDialog([](ui::Dialog& d) { ui::testing::Click(d, 107); }, kdw::kIddPrintDialog);
    runner.ExpectDialog([](ui::Dialog& d) { ui::testing::Click(d, static_cast<int>(ui::kIdCancel)); },
                        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 2);
    EXPECT_EQ(runner.Pending(), 0u);
}

TEST_F(PrintDialogTest, PrintCommandWritesTheChosenPagesToAPdfFile) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pdftoppm);
    AddLine(doc, 20, 100, 360, 100);
    const CPageLayout layout = FourA4();
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            ui::testing::Click(d, 1058);
            ui::testing::Type(d, 1152, "2");
            ui::testing::Type(d, 1153, "3");
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        },
        kdw::kIddPrintDialog);
    // The request leaves direct unset, so RunPrintCommand shows the print dialog first. Its answer
    // picks pages 2 to 3, and the file must then hold exactly those two of the four pages.
    PrintRequest request;
    request.doc = doc;
    request.layout = &layout;
    request.pdfPath = folder.File("command.pdf");
    ASSERT_TRUE(RunPrintCommand(request));
    EXPECT_EQ(RenderPdf(request.pdfPath).size(), 2u);
}

TEST_F(PrintDialogTest, MarginsInsideThePrintersBorderAreWidenedOnYes) {
    for (int answer : {platform::kIdNo, platform::kIdYes}) {
        platform::DeviceMetrics metrics = Printer(300);
        // 118 pixels at 300 dpi are 118 x 25.4 / 300 = 9.99 mm, more than the 5 mm margin set
        // below, so part of the page area falls in the border.
        metrics.offsetX = 118; // about 10 mm of unprintable border on the left
        platform::RecordingContext dc(metrics);
        CPageLayout layout = FourA4();
        layout.marginLeft = 5;
        layout.RecalcPages();
        const int before = layout.PageCount();
        CPrintJob job(drawing(), layout);
        runner.ExpectMessageBox(answer);
        ui::PrintInfo info;
        info.toPage = before;
        // CheckMargins stores the border in the layout whatever the answer. On Yes it widens the
        // margin to the border and sets the last page to the new page count; on No both the margin
        // and the range stay as they were.
        job.CheckMargins(dc, &info);
        EXPECT_NEAR(job.Layout().unprintableLeft, 118 * 25.4 / 300, 1e-9);
        if (answer == platform::kIdYes) {
            EXPECT_NEAR(job.Layout().marginLeft, job.Layout().unprintableLeft, 1e-9);
            EXPECT_EQ(info.toPage, job.Layout().PageCount());
        } else {
            EXPECT_EQ(job.Layout().marginLeft, 5);
            EXPECT_EQ(info.toPage, before);
        }
    }
    // One question for each of the two answers. The total is kept over the whole test, so the same
    // number after the next check means that nothing more was asked.
    EXPECT_EQ(runner.MessageBoxes().size(), 2u);
    // Margins inside the printable area ask nothing.
    platform::RecordingContext plain(Printer(300));
    CPrintJob job(drawing(), FourA4());
    // The print info is optional: without one there is no page range to adjust.
    job.CheckMargins(plain, nullptr);
    EXPECT_EQ(runner.MessageBoxes().size(), 2u);
}

// ---- Page Setup ----

class PageSetupTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // The drawing's extents are therefore (0, 0)-(200, 100), with the centre at (100, 50). The
        // tests of Fit and Keep Centered compare with these numbers.
        AddLine(doc, 0, 0, 200, 100);
        // A known starting value of the print options, so that a test can tell which bits the
        // sheet added and that the others survived.
        SetSys(var::kPageMargins, 0x03);
    }
    // Runs the sheet with the answer given to it.
    int RunSheet(CPageSetupSheet& sheet, std::function<void(ui::Dialog&)> answer) {
        runner.ExpectDialog(std::move(answer));
        return sheet.DoModal();
    }
};

TEST_F(PageSetupTest, OkWritesThePrintOptionsAndCancelDoesNot) {
    // Cancel goes first. It must leave the variable at 0x03, which is also the state that the
    // round with OK starts from.
    for (bool ok : {false, true}) {
        CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
        const int result = RunSheet(sheet, [ok](ui::Dialog& d) {
            auto& s = dynamic_cast<CPageSetupSheet&>(d);
            ui::Dialog* page = s.GetActivePage();
            ui::testing::Click(*page, 111);
            ui::testing::Click(*page, 112);
            ui::testing::Click(d, static_cast<int>(ok ? ui::kIdOk : ui::kIdCancel));
        });
        EXPECT_EQ(result, ok ? 1 : 2);
        // The conditional operator binds more loosely than the bitwise or, so the OK round expects
        // 0x03 with both flags added, and the Cancel round plain 0x03.
        EXPECT_EQ(PageMargins(), ok ? 0x03 | kPagePrintFrame | kPagePrintCropMarks : 0x03) << ok;
    }
}

TEST_F(PageSetupTest, RunPageSetupHandsTheLayoutToTheDrawingOnOk) {
    runner.ExpectDialog([](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        // Page 1, counted from 0, is the layout page, where control 105 holds the number of pages
        // across.
        s.SetActivePage(1);
        ui::Dialog* page = s.GetActivePage();
        ui::testing::Type(*page, 105, "3");
        // Typing alone does not end the edit. Moving the focus to another control makes the page
        // take the number before OK is pressed.
        page->GetDlgItem(101)->setFocus();
        ui::testing::Click(d, static_cast<int>(ui::kIdOk));
    });
    EXPECT_EQ(RunPageSetup(nullptr, doc, nullptr), 1);
    EXPECT_EQ(LoadDocumentLayout(doc).pagesAcross, 3);
}

TEST_F(PageSetupTest, FitSwitchesKeepCenteredOffAndMakesTheDrawingFit) {
    CPageLayout start = LoadDocumentLayout(doc);
    start.keepCentered = 1;
    CPageSetupSheet sheet(nullptr, doc, &start, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::testing::Click(*s.GetActivePage(), 115);
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    // Cancel keeps the layout from the document, but the sheet object still holds what was edited,
    // so the effect of the button can be read from it.
    EXPECT_EQ(sheet.Layout().keepCentered, 0);
    double x1, y1, x2, y2;
    ASSERT_TRUE(sheet.Layout().GetPrintableRect(&x1, &y1, &x2, &y2));
    // A fit within the layout's scale tolerance (1e-4) leaves the scale as it is.
    EXPECT_LE(x1, 0.03);
    EXPECT_GE(x2, 200 - 0.03);
    EXPECT_GE(y2 - y1, 100 - 0.03);
    // The scale is the same both ways, so as a rule just one side of the printable area matches
    // the drawing while the other has room to spare. The slack of 0.03 covers the scale tolerance:
    // 200 x 1e-4 = 0.02.
    EXPECT_TRUE(std::abs((x2 - x1) - 200) < 0.03 || std::abs((y2 - y1) - 100) < 0.03);
}

TEST_F(PageSetupTest, KeepCenteredCentresThePrintableAreaOnTheDrawing) {
    CPageLayout start = LoadDocumentLayout(doc);
    start.keepCentered = 0;
    CPageSetupSheet sheet(nullptr, doc, &start, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::testing::Click(*s.GetActivePage(), 113);
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(sheet.Layout().keepCentered, 1);
    double cx = 0, cy = 0;
    // With Keep Centered on, the middle of the printable area has to meet the middle of the
    // drawing's extents, (100, 50).
    ASSERT_TRUE(sheet.Layout().GetCenter(&cx, &cy, false));
    EXPECT_NEAR(cx, 100, 1e-3);
    EXPECT_NEAR(cy, 50, 1e-3);
}

TEST_F(PageSetupTest, ResetTakesTheDrawingsScaleAndOrigin) {
    CPageLayout start = LoadDocumentLayout(doc);
    const double drawingScale = start.scaleValue;
    // Scale and origin are both moved away from the document's values, so that Reset has something
    // to undo in each. The original scale was saved above for the comparison.
    start.SetScale(start.scaleValue, start.scaleValue * 4);
    start.originX = 77;
    CPageSetupSheet sheet(nullptr, doc, &start, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::testing::Click(*s.GetActivePage(), 116);
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_NEAR(sheet.Layout().scaleValue, drawingScale, 1e-9);
    EXPECT_NE(sheet.Layout().originX, 77);
}

TEST_F(PageSetupTest, PrintButtonPrintsWithTheSheetsOptionsThenPutsThemBack) {
    CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
    int32_t during = -1;
    int pages = 0;
    // The handler runs while the sheet's options stand in the system variable, so it records them
    // at that moment. The starting value of -1 would show that it was not called.
    sheet.printHandler = [&](const CPageLayout& layout) {
        during = PageMargins();
        pages = layout.PageCount();
    };
    const int result = RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        EXPECT_EQ(s.GetDlgItemText(118), "Print...");
        ui::testing::Click(*s.GetActivePage(), 120);
        ui::testing::Click(d, 118);
    });
    EXPECT_EQ(result, CPageSetupSheet::kPrinted);
    // Clicking control 120 added the grid flag for the duration of the print. Afterwards the
    // variable is back at 0x03, because printing from the sheet does not save its options.
    EXPECT_EQ(during, 0x03 | kPagePrintGrid);
    EXPECT_GE(pages, 1);
    EXPECT_EQ(PageMargins(), 0x03);
}

TEST_F(PageSetupTest, OpenedFromThePrintDialogHasNoPrintButtonAndNoPrinterButtons) {
    const CPageLayout layout = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    // This print dialog is not run, so its record has to be given a printer by hand before the
    // sheet takes its printer from it.
    ASSERT_TRUE(CPrinterSelection::GetDefaults(&dialog.record));
    CPageSetupSheet sheet(nullptr, doc, &layout, &dialog);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        EXPECT_EQ(s.GetDlgItem(118), nullptr);
        // The print dialog that opened the sheet owns the choice of printer, so the sheet's own
        // buttons for it are disabled.
        EXPECT_FALSE(s.GetActivePage()->GetDlgItem(106)->isEnabled());
        EXPECT_FALSE(s.GetActivePage()->GetDlgItem(121)->isEnabled());
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
}

TEST_F(PageSetupTest, TheLayoutPageAsksOnceAboutMarginsOutsideThePrintableArea) {
    CPageLayout start = LoadDocumentLayout(doc);
    start.unprintableLeft = 6;
    start.marginLeft = 2;
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &start);
    ASSERT_TRUE(CPrinterSelection::GetDefaults(&dialog.record));
    CPageSetupSheet sheet(nullptr, doc, &start, &dialog);
    RunSheet(sheet, [this](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        s.SetActivePage(1);
        s.Layout().unprintableLeft = 6;
        s.Layout().marginLeft = 2;
        // Arms the margin question. Taking the answer clears the need for it, so the second OK
        // closes the sheet without asking again and one message is left in the record.
        s.checkMargins = 1;
        // The answer has to be queued before the click, because the message box opens and is
        // answered inside the handling of OK.
        runner.ExpectMessageBox(platform::kIdYes);
        // The first OK widens the margins and keeps the page open; the second closes.
        ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        EXPECT_NEAR(s.Layout().marginLeft, 6, 1e-9);
        ui::testing::Click(d, static_cast<int>(ui::kIdOk));
    });
    EXPECT_EQ(runner.MessageBoxes().size(), 1u);
}

TEST_F(PageSetupTest, NoPrinterMeansAMessageAndNoSheet) {
    // Declaring the object is enough to put these printers in place of the usual ones. No dialog
    // answer is queued, since RunPageSetup must stop at the message and return 0.
    struct NoPrinters : kdwtest::FakePrinters {
        bool GetDefaultPrinter(platform::PrinterMode*, platform::PrinterNames*) override { return false; }
    } none;
    EXPECT_EQ(RunPageSetup(nullptr, doc, nullptr), 0);
    ASSERT_EQ(runner.MessageBoxes().size(), 1u);
    EXPECT_NE(runner.MessageBoxes()[0].find("Please select a default printer for your system."), std::string::npos);
}

TEST_F(PageSetupTest, ThePreviewDrawsThePagesAndTheDrawing) {
    CPageLayout layout = FourA4();
    QImage image(200, 200, QImage::Format_RGB32);
    {
        platform::RasterContext dc(image);
        // A preview without a document and layout paints its background and nothing else, which
        // gives the back colour to compare with later.
        CKDPrintPreview unattached;
        unattached.Render(dc, 200, 200);
    }
    const QRgb back = image.pixel(100, 100);
    // Attached to a document and a layout: the page colour over the back colour, and the drawing.
    struct Probe : CKDPrintPreview {};
    Probe probe;
    ui::Dialog page(kdw::kIddLayoutPage);
    ASSERT_TRUE(page.Create());
    ASSERT_TRUE(probe.Attach(page, 115, doc, &layout));
    {
        // The context lives in its own block so that painting has ended before the pixels of the
        // image are read.
        platform::RasterContext dc(image);
        probe.Render(dc, 200, 200);
    }
    // The comparisons add 0 or 1. White pixels are the paper of the pages and dark ones the
    // drawing and outlines; the thresholds are loose because the exact counts depend on
    // rasterising.
    int white = 0, dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = image.pixel(x, y);
            white += p == qRgb(255, 255, 255);
            dark += qGray(p) < 100;
        }
    EXPECT_NE(image.pixel(1, 1), qRgb(255, 255, 255));
    // The corner lies outside the pages in the preview, so it has to show the same colour as the
    // unattached preview.
    EXPECT_EQ(image.pixel(1, 1), back);
    EXPECT_GT(white, 2000);
    EXPECT_GT(dark, 50);
    // A smaller scale tiles the drawing on more sheets: the preview follows at once.
    const QImage before = image.copy();
    // The preview was attached to this very layout object and reads it when it renders, so
    // changing the object is enough; it is not attached again.
    layout.SetScale(layout.scaleValue, layout.scaleValue * 3);
    layout.RecalcPages();
    {
        platform::RasterContext dc(image);
        probe.Render(dc, 200, 200);
    }
    EXPECT_NE(image, before);
    page.DestroyWindow();
}

} // namespace

namespace {

TEST_F(PageSetupTest, RowsTypedOnTheLayoutPageResizeTheWorldAndTooManyAreRefusedOnOk) {
    CPageLayout start = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &start);
    ASSERT_TRUE(CPrinterSelection::GetDefaults(&dialog.record));
    CPageSetupSheet sheet(nullptr, doc, &start, &dialog);
    double worldHeight = 0;
    RunSheet(sheet, [&](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        s.SetActivePage(1);
        ui::Dialog* page = s.GetActivePage();
        ui::testing::Type(*page, 101, "5");
        page->GetDlgItem(105)->setFocus();
        QApplication::processEvents();
        // Saved now because the 200 rows typed next change the world height again, and the sheet
        // is read only after it has closed.
        worldHeight = s.Layout().worldHeight;
        EXPECT_EQ(s.Layout().pagesDown, 5);
        // 200 is taken at once but refused when the page is saved.
        ui::testing::Type(*page, 101, "200");
        page->GetDlgItem(105)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(s.Layout().pagesDown, 200);
        ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    const CPageLayout& layout = sheet.Layout();
    const double printable = (layout.paperHeight * 0.1 - layout.marginTop - layout.marginBottom);
    // ScaleProduct turns world units into millimetres on paper. With a height of 297 mm and
    // margins of 10 mm, five rows are 5 x 277 + 20 = 1405 mm, the outer margins being counted
    // once.
    EXPECT_NEAR(worldHeight * layout.ScaleProduct(), 5 * printable + layout.marginTop + layout.marginBottom, 1e-2);
    const std::vector<std::string> messages = kdwtest::MessageTexts();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Please enter an integer between 1 and 99.");
}

TEST_F(PageSetupTest, PageSetupFromThePrintDialogMakesThePageRangeFollow) {
    CPageLayout layout = LoadDocumentLayout(doc);
    layout.pagesAcross = layout.pagesDown = 1;
    // The reverse of RecalcPages: the world size is derived from the page counts, so one page each
    // way stays one page when the counts are worked out again.
    layout.ResetWorldToPages();
    ASSERT_EQ(layout.PageCount(), 1);
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [this, &dialog](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1153), "");
            // The answer for the sheet is queued from inside the answer to the print dialog, just
            // before button 106 opens it. The sheet runs and closes within that click, so the
            // lines after the click already see the new layout.
            runner.ExpectDialog([](ui::Dialog& sheetWindow) {
                auto& s = dynamic_cast<CPageSetupSheet&>(sheetWindow);
                s.SetActivePage(1);
                ui::Dialog* page = s.GetActivePage();
                ui::testing::Type(*page, 105, "3");
                page->GetDlgItem(101)->setFocus();
                QApplication::processEvents();
                ui::testing::Click(sheetWindow, static_cast<int>(ui::kIdOk));
            });
            ui::testing::Click(d, 106);
            const int count = dialog.Layout().PageCount();
            EXPECT_EQ(dialog.Layout().pagesAcross, 3);
            EXPECT_EQ(d.GetDlgItemText(1153), std::to_string(count));
            EXPECT_EQ(d.GetDlgItemText(1056), "&All " + std::to_string(count) + " pages");
            // Cancelling the print dialog does not take back the page setup, which was confirmed
            // with its own OK. The dialog and the document both keep the 3 pages across.
            ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 2);
    EXPECT_EQ(dialog.Layout().pagesAcross, 3);
    // The document took the layout too.
    EXPECT_EQ(LoadDocumentLayout(doc).pagesAcross, 3);
}

TEST_F(PrintTest, SelectionOnlyDrawsTheSelectedGraphics) {
    Graphic* chosen = AddLine(doc, 20, 20, 150, 20);
    AddLine(doc, 20, 40, 150, 40);
    AddLine(doc, 20, 60, 150, 60);
    // One of three equal lines is selected, so the second recording must hold fewer line calls
    // than the first, yet not zero: an empty page would also pass the first comparison.
    GraphicSetSelected(chosen, 1);
    platform::RecordingContext all(Printer(72));
    platform::RecordingContext selected(Printer(72));
    CPrintJob job(drawing(), FourA4());
    ASSERT_TRUE(job.PrintPage(all, 1));
    job.SetSelectionOnly(true);
    ASSERT_TRUE(job.PrintPage(selected, 1));
    EXPECT_LT(selected.Count("Polyline") + selected.Count("LineTo"), all.Count("Polyline") + all.Count("LineTo"));
    EXPECT_GT(selected.Count("Polyline") + selected.Count("LineTo"), 0u);
}

TEST_F(PrintDialogTest, ADrawingWithASelectionOffersSelection) {
    Graphic* line = AddLine(doc, 0, 0, 10, 10);
    // The selection has to exist before the dialog is built and opened, since an empty one leaves
    // the Selection button disabled.
    GraphicSetSelected(line, 1);
    const CPageLayout layout = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            EXPECT_TRUE(d.GetDlgItem(102)->isEnabled());
            ui::testing::Click(d, 102);
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 1);
    // The choice is kept twice: as the source 1 in the dialog and as the selection flag in its
    // printer record. Both have to agree.
    EXPECT_EQ(dialog.printSource, 1);
    EXPECT_NE(dialog.record.flags & kPdSelection, 0u);
}

} // namespace

namespace {

TEST_F(PrintTest, CropMarksAndFramesShowInThePdf) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pdftoppm);
    CPrintJob job(drawing(), FourA4());
    job.SetPageMargins(kPagePrintCropMarks | kPagePrintFrame);
    const std::string pdf = folder.File("marks.pdf");
    ui::PrintInfo info;
    info.toPage = 1;
    ASSERT_TRUE(job.PrintToPdf(pdf, info));
    const std::vector<QImage> pages = RenderPdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto px = [](double mm) { return static_cast<int>(mm / 25.4 * 50 + 0.5); };
    // The mark is the 37 pixels of a 300 dpi device, about 3.13 mm, so the centre of the left one
    // lies 10 - 3.13 = 6.87 mm from the sheet's edge.
    const double m = 37 * 25.4 / 300; // the mark's size in millimetres
    // The cross of the mark left of the bottom left corner, and the frame's left edge.
    EXPECT_TRUE(DarkNear(pages[0], px(10 - m), px(297 - 10)));
    EXPECT_TRUE(DarkNear(pages[0], px(10), px(150)));
    // The label "R1 C1" under the middle of the bottom edge: the band below the frame's line around
    // the middle (whose centre is the blank between the two words) holds the glyphs, drawn grey at
    // this resolution; the middle of the page stays white.
    bool label = false;
    // The page area ends 287 mm from the top, so the band starts just below it, at 287.9, to keep
    // the frame's line out. The middle of the area is 10 + 190 / 2 = 105 mm from the left, and the
    // search goes 10 mm to both sides.
    for (int y = px(287.9); y <= px(293); ++y) {
        for (int x = px(95); x <= px(115); ++x)
            label = label || (y < pages[0].height() && qGray(pages[0].pixel(x, y)) < 200);
    }
    EXPECT_TRUE(label);
    EXPECT_FALSE(DarkNear(pages[0], px(105), px(150)));
}

TEST_F(PrintTest, AnUnknownPrinterPrintsNothing) {
    CPrintJob job(drawing(), FourA4());
    ui::PrintInfo info;
    platform::PrinterMode mode;
    // A device that is not among the printers gives false and a page count of 0; no exception is
    // expected.
    EXPECT_FALSE(job.PrintToPrinter({"NODRV", "No Such Printer", "LPT7:"}, mode, info));
    EXPECT_EQ(info.pagesPrinted, 0);
}

} // namespace

namespace {

// The index of the entry of the combo box that starts with the text.
int EntryOf(ui::Dialog& page, int id, const std::string& text) {
    auto* combo = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(id));
    // A control that is missing or no combo box gives the same -1 as a text that is not found, and
    // Choose rejects it.
    return combo != nullptr ? combo->FindString(-1, text) : -1;
}

// Selects an entry as a user would. SetCurSel sends no notification of its own, so the change
// message is sent to the parent by hand; without it the page would keep its old values. A failed
// assertion ends this helper but not the calling test.
void Choose(ui::Dialog& page, int id, int index) {
    auto* combo = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(index, 0);
    combo->SetCurSel(index);
    ui::NotifyParent(combo, ui::kCbnSelChange);
}

TEST_F(PageSetupTest, ChoosingAPrinterPaperAndTheOrientationChangesThePaper) {
    CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::Dialog& page = *s.GetActivePage();
        EXPECT_EQ(page.GetDlgItemText(101), "PDF");
        Choose(page, 102, EntryOf(page, 102, "A3"));
        EXPECT_EQ(s.Layout().paperId, 8);
        // Copied before the sheet is turned, because the checks after the click compare the new
        // sides with the old ones swapped.
        const int w = s.Layout().paperWidth, h = s.Layout().paperHeight;
        // The sheet may start upright or lying, so the two sides are compared without regard to
        // their order.
        EXPECT_EQ(std::minmax(w, h), std::minmax(2970, 4200));
        // The other orientation turns the sheet.
        ui::testing::Click(page, s.Layout().landscape != 0 ? 103 : 104);
        EXPECT_EQ(s.Layout().paperWidth, h);
        EXPECT_EQ(s.Layout().paperHeight, w);
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
}

TEST_F(PageSetupTest, ChoosingASheetSizeSetsTheWorldOnPaper) {
    CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::Dialog& page = *s.GetActivePage();
        auto* sizes = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(107));
        ASSERT_NE(sizes, nullptr);
        ASSERT_GT(sizes->GetCount(), 1);
        // Picks an entry other than the current one, so that the world size really has to change.
        const int index = sizes->GetCurSel() == 0 ? 1 : 0;
        Choose(page, 107, index);
        const auto [w, h] = s.sheetSizesForTesting().GetEntrySize(s.Layout(), index);
        // Smaller is compared with smaller and larger with larger, because the sheet may be turned
        // against the order in which the list gives its sides.
        EXPECT_NEAR(std::min(s.Layout().worldWidth, s.Layout().worldHeight), std::min(w, h), 1e-6);
        EXPECT_NEAR(std::max(s.Layout().worldWidth, s.Layout().worldHeight), std::max(w, h), 1e-6);
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
}

} // namespace

namespace {

TEST_F(PageSetupTest, SetupRunsThePrintSetupAndTheSheetTakesThePrinterBack) {
    CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
    RunSheet(sheet, [this](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        ui::Dialog& page = *s.GetActivePage();
        // Queued before the click on 106, which opens the print dialog in setup mode and comes
        // back only when that dialog has ended.
        runner.ExpectDialog(
            [](ui::Dialog& setup) {
                // In setup mode what to print is not asked.
                EXPECT_FALSE(setup.GetDlgItem(1056)->isEnabled());
                ui::testing::Click(setup, static_cast<int>(ui::kIdOk));
            },
            kdw::kIddPrintDialog);
        ui::testing::Click(page, 106);
        EXPECT_EQ(page.GetDlgItemText(101), "PDF");
        // Control 118 of the page shows the printer's port. The sheet itself has its Print button
        // under the same number, so it matters which window is asked.
        EXPECT_EQ(page.GetDlgItemText(118), "FILE:");
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(runner.Pending(), 0u);
    EXPECT_TRUE(AppPrinterSelection().HasPrinter());
}

TEST_F(PageSetupTest, AMarginWiderThanThePaperIsRefusedWithItsRange) {
    CPageSetupSheet sheet(nullptr, doc, nullptr, nullptr);
    RunSheet(sheet, [](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        s.SetActivePage(1);
        ui::Dialog& page = *s.GetActivePage();
        // 5000 mm exceeds both sides of the paper. OK then reports the allowed range and leaves
        // the sheet open; Cancel closes it without checking the fields again, so one message
        // remains.
        ui::testing::Type(page, 113, "5000");
        ui::testing::Click(d, static_cast<int>(ui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
    });
    ASSERT_EQ(runner.MessageBoxes().size(), 1u);
    EXPECT_NE(runner.MessageBoxes()[0].find("Please enter a number between 0"), std::string::npos)
        << runner.MessageBoxes()[0];
}

TEST_F(PrintDialogTest, APageRangeOutsideThePagesIsRefused) {
    const CPageLayout layout = FourA4();
    CKDPrintDialog dialog(doc, false, kViewPrintFlags, &layout);
    runner.ExpectDialog(
        [](ui::Dialog& d) {
            ui::testing::Click(d, 1058);
            ui::testing::Type(d, 1152, "3");
            // The dialog is stricter than the print job: a job cuts a range of 3 to 99 to the
            // existing pages, while the dialog refuses 3 to 9 for a layout of 4 and stays open.
            ui::testing::Type(d, 1153, "9");
            ui::testing::Click(d, static_cast<int>(ui::kIdOk));
            EXPECT_FALSE(d.IsEnded());
            ui::testing::Click(d, static_cast<int>(ui::kIdCancel));
        },
        kdw::kIddPrintDialog);
    EXPECT_EQ(DoPrintDialog(dialog), 2);
    ASSERT_EQ(runner.MessageBoxes().size(), 1u);
    EXPECT_NE(runner.MessageBoxes()[0].find("between 1 and 4"), std::string::npos);
}

} // namespace

namespace {

TEST_F(PageSetupTest, PrintFromTheSheetPrintsDirectlyWithTheEditedLayout) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pdftoppm);
    const std::string pdf = folder.File("direct.pdf");
    int32_t during = 0;
    // Passed to RunPageSetup as its print handler. It prints with the layout it is handed, which
    // holds the sheet's edits, and not with the one stored in the document.
    const auto print = [&](const CPageLayout& layout) {
        during = PageMargins();
        PrintRequest request;
        request.doc = doc;
        request.layout = &layout;
        // A direct request skips the print dialog, so no answer is queued for one.
        request.direct = true;
        request.pdfPath = pdf;
        EXPECT_TRUE(RunPrintCommand(request));
    };
    const int pagesBefore = LoadDocumentLayout(doc).PageCount();
    runner.ExpectDialog([](ui::Dialog& d) {
        auto& s = dynamic_cast<CPageSetupSheet&>(d);
        s.SetActivePage(1);
        ui::Dialog* page = s.GetActivePage();
        ui::testing::Type(*page, 101, "1");
        ui::testing::Type(*page, 105, "2");
        page->GetDlgItem(109)->setFocus();
        QApplication::processEvents();
        // One row by two columns. The focus change and the processed events make the page take
        // both numbers before the Print button is clicked.
        EXPECT_EQ(s.Layout().PageCount(), 2);
        ui::testing::Click(d, 118);
    });
    EXPECT_EQ(RunPageSetup(nullptr, doc, print), CPageSetupSheet::kPrinted);
    // No print dialog came; two pages were printed; the drawing keeps its own layout.
    EXPECT_EQ(RenderPdf(pdf).size(), 2u);
    EXPECT_EQ(during, 0x03);
    // Leaving the sheet through Print uses the edited layout for that print alone; unlike OK, it
    // does not store it in the document.
    EXPECT_EQ(LoadDocumentLayout(doc).PageCount(), pagesBefore);
}

} // namespace
