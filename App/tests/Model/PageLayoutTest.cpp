// The page layout: page counts at their edges, page numbers and rectangles, centring and fitting,
// the page outline, the drawing's variables, and paper matching against a fake printer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Paper.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "Model/PageLayout.h"
#include "Model/PrinterPaperCaps.h"
#include "platform/Printers.h"
#include "platform/RecordingContext.h"
#include "Tools/EngineFixture.h"
#include "View/FakePrinters.h"

namespace {

// Letter upright, no margins, 1 mm per drawing unit at 1 : 1.
CPageLayout Letter() {
    // Paper sizes are whole tenths of a millimetre, while margins and the results below are in
    // millimetres: 2159 is 215.9 mm. Scale, unit, margins and origin keep the defaults of
    // CPageLayout, and many expected numbers below rest on them.
    CPageLayout layout;
    layout.paperWidth = 2159;
    layout.paperHeight = 2794;
    layout.landscape = 0;
    return layout;
}

} // namespace

// ---- page counts ----

TEST(PageLayoutPages, CountsAtTheEdgesOfASheet) {
    struct Case {
        double width; // the world's width on paper, mm
        double margin;
        int across;
    };
    // The margins come off once for the whole world, not once per sheet, so n full sheets need n *
    // aw10 + 20 mm. That is why the cases below add 20 after multiplying.
    const double aw10 = 215.9 - 20; // printable width with 10 mm margins on both sides
    // From two sheets on, the count is the quotient less 1e-7, rounded up: 2.000001 gives
    // 2.0000009 and so 3, while 2.00000001 drops just below 2 and stays at 2. The single sheet has
    // its own, wider tolerance of 0.1 mm.
    const Case cases[] = {
        {215.9, 0, 1},
        {216.0, 0, 1},                        // 0.1 mm more: still one sheet
        {216.1, 0, 2},                        // 0.2 mm more: two
        {2.000001 * aw10 + 20, 10, 3},        // from two sheets on any fraction above 1e-7 takes one more
        {2.00000001 * aw10 + 20, 10, 2},
        {aw10 + 20, 10, 1},
        {10, 0, 1},
        {215.9 * 150, 0, kMostPages},         // wider than 99 sheets
    };
    for (const Case& c : cases) {
        CPageLayout layout = Letter();
        // The margins must be in place before SetWorldSize, since the count it makes divides by
        // the printable width.
        layout.marginLeft = layout.marginRight = c.margin;
        // With true the call also counts the pages: the expectations read the counts with no
        // RecalcPages in between.
        layout.SetWorldSize(c.width, 100, true);
        EXPECT_EQ(layout.pagesAcross, c.across) << c.width;
        EXPECT_EQ(layout.pagesDown, 1) << c.width;
    }
}

// Size on paper is the world size times scaleValue times unitValue. At first that is 838.2 * 0.5 *
// 2 = 838.2 mm, exactly three sheets of 279.4 mm. With the unit at 25.4 it is 838.2 * 12.7 =
// 10645.14 mm, or 38.1 sheets, which rounds up to 39.
TEST(PageLayoutPages, HeightCountsWithTheScaleProduct) {
    CPageLayout layout = Letter();
    layout.scaleValue = 0.5;
    layout.unitValue = 2.0; // 1 mm on paper per unit
    layout.SetWorldSize(100, 279.4 * 3, true);
    EXPECT_EQ(layout.pagesDown, 3);
    layout.unitValue = 25.4;
    // Writing a field directly leaves the page counts as they were, so they have to be counted
    // again by hand.
    layout.RecalcPages();
    EXPECT_EQ(layout.pagesDown, 39);
}

TEST(PageLayoutPages, NegativeWorldSizes) {
    CPageLayout layout = Letter();
    layout.marginLeft = layout.marginRight = 5;
    layout.marginTop = layout.marginBottom = 7;
    // The fields are written directly here because SetWorldSize would raise negative sizes to its
    // minimum before RecalcPages could see them.
    layout.worldWidth = -3;
    layout.worldHeight = -4;
    layout.RecalcPages();
    // RecalcPages replaces a negative size with the printable area of one page, here 205.9 by
    // 265.4 mm, and then counts one sheet each way.
    EXPECT_DOUBLE_EQ(layout.worldWidth, 215.9 - 10);
    EXPECT_DOUBLE_EQ(layout.worldHeight, 279.4 - 14);
    EXPECT_EQ(layout.pagesAcross, 1);
    EXPECT_EQ(layout.pagesDown, 1);

    // SetWorldSize treats negative input differently from RecalcPages: each size is raised to 0.1
    // instead of being taken from the page.
    layout.SetWorldSize(-1, -2, false);
    EXPECT_DOUBLE_EQ(layout.worldWidth, 0.1);
    EXPECT_DOUBLE_EQ(layout.worldHeight, 0.1);
}

TEST(PageLayoutPages, InvalidLayoutLeavesOnePage) {
    CPageLayout layout = Letter();
    layout.SetWorldSize(1000, 1000, true);
    // A world of 1000 mm needs five sheets across, so the 1 expected below can only come from the
    // reset and not from a count that was small already.
    ASSERT_GT(layout.pagesAcross, 1);
    // A scale of zero leaves no size on paper to divide up. RecalcPages then falls back to one
    // page each way instead of keeping the old counts.
    layout.scaleValue = 0;
    layout.RecalcPages();
    EXPECT_EQ(layout.pagesAcross, 1);
    EXPECT_EQ(layout.pagesDown, 1);
    EXPECT_FALSE(layout.IsValid());
}

// The two pairs of margins are judged separately. When left and right together reach the paper
// width plus 0.1 mm, both become 0, not just the larger one. Top and bottom fit here, so 20 stays
// and only the negative one is raised to 0.
TEST(PageLayoutPages, ClampMarginsAtThePaperWidth) {
    CPageLayout layout = Letter();
    layout.marginLeft = 100;
    layout.marginRight = 215.9 + 0.1 - 100; // the sum reaches the width plus 0.1 mm
    layout.marginTop = 20;
    layout.marginBottom = -3;
    layout.ClampMargins();
    EXPECT_EQ(layout.marginLeft, 0);
    EXPECT_EQ(layout.marginRight, 0);
    EXPECT_EQ(layout.marginTop, 20);
    EXPECT_EQ(layout.marginBottom, 0);

    layout.marginLeft = 100;
    // The sum is 215.95 mm: wider than the paper, yet within the 0.1 mm tolerance. ClampMargins
    // and IsValid have to agree on that limit, or a clamped layout could still count as invalid.
    layout.marginRight = 215.9 + 0.05 - 100; // just below: kept, and still valid
    layout.ClampMargins();
    EXPECT_EQ(layout.marginLeft, 100);
    EXPECT_TRUE(layout.IsValid());

    // A paper width of zero is raised to 1, a tenth of a millimetre, so that later divisions have
    // something to work with.
    layout.paperWidth = 0;
    layout.ClampMargins();
    EXPECT_EQ(layout.paperWidth, 1);
}

// ---- page numbers and rectangles ----

TEST(PageLayoutRects, PagesAreNumberedRowByRowFromTheBottomLeft) {
    CPageLayout layout = Letter();
    // The counts are set by hand and RecalcPages is not called: a world of 100 by 100 would bring
    // them back to a single page.
    layout.pagesAcross = 3;
    layout.pagesDown = 2;
    layout.worldWidth = layout.worldHeight = 100;
    struct Case {
        int page;
        bool ok;
        int column;
        int row;
    };
    // With three columns, the column is (page - 1) % 3 and the row (page - 1) / 3, with row 0 at
    // the bottom. Page 4 gives column 0, row 1. Pages start at 1, so 0, 7 and -1 are refused.
    for (const Case& c : {Case{1, true, 0, 0}, Case{3, true, 2, 0}, Case{4, true, 0, 1}, Case{6, true, 2, 1},
                          Case{0, false, 0, 0}, Case{7, false, 0, 0}, Case{-1, false, 0, 0}}) {
        // No valid page has column or row -5, so a call that succeeds without writing its results
        // is noticed.
        int column = -5, row = -5;
        ASSERT_EQ(layout.PageToColumnRow(c.page, &column, &row), c.ok) << c.page;
        if (c.ok) {
            EXPECT_EQ(column, c.column) << c.page;
            EXPECT_EQ(row, c.row) << c.page;
        }
    }
    EXPECT_EQ(layout.PageCount(), 6);
}

TEST(PageLayoutRects, PrintableAreasAbutAndTheLastColumnIsCut) {
    CPageLayout layout = Letter();
    layout.marginLeft = 10;
    layout.marginRight = 15;
    layout.marginTop = 20;
    layout.marginBottom = 5;
    layout.originX = 1000;
    layout.originY = 2000;
    // The four margins all differ, so mixing up two sides would change a result. The printable
    // area is 190.9 by 254.4 mm.
    const double aw = 215.9 - 25;
    const double ah = 279.4 - 25;
    // One and a half printable widths plus the margins make 311.35 mm, which needs two columns,
    // the second only half used.
    layout.SetWorldSize(aw * 1.5 + 25, ah + 25, true);
    ASSERT_EQ(layout.pagesAcross, 2);
    ASSERT_EQ(layout.pagesDown, 1);

    double x1, y1, x2, y2;
    ASSERT_TRUE(layout.GetPagePrintRect(1, false, false, &x1, &y1, &x2, &y2));
    EXPECT_DOUBLE_EQ(x1, 1010);
    // The bottom margin, not the top one, is added to the origin, as y grows upwards.
    EXPECT_DOUBLE_EQ(y1, 2005);
    EXPECT_DOUBLE_EQ(x2, 1010 + aw);
    EXPECT_DOUBLE_EQ(y2, 2005 + ah);
    double nx1, ny1, nx2, ny2;
    ASSERT_TRUE(layout.GetPagePrintRect(2, false, false, &nx1, &ny1, &nx2, &ny2));
    // The second page starts at 1200.9, exactly where the first one ends. The margins between two
    // sheets take no room in the world, so the printed pages can be trimmed and joined without a
    // gap.
    EXPECT_DOUBLE_EQ(nx1, x2);
    EXPECT_DOUBLE_EQ(nx2, x2 + aw);
    // The last flag cuts the page at the world's right margin: 1000 + 311.35 - 15 = 1296.35, where
    // the uncut page runs on to 1391.8.
    ASSERT_TRUE(layout.GetPagePrintRect(2, false, true, &nx1, &ny1, &nx2, &ny2));
    EXPECT_DOUBLE_EQ(nx2, 1000 + layout.worldWidth - 15);
    EXPECT_FALSE(layout.GetPagePrintRect(3, false, false, &x1, &y1, &x2, &y2));

    // The printer's borders widen the margins of the printed page.
    layout.unprintableLeft = 12;
    // With the first flag set, the larger of margin and border counts on each side, so 12 wins
    // over 10. The layout's own margin stays at 10 until AdjustMarginsToPrintable is called.
    ASSERT_TRUE(layout.GetPagePrintRect(1, true, false, &x1, &y1, &x2, &y2));
    EXPECT_DOUBLE_EQ(x1, 1012);
    EXPECT_TRUE(layout.MarginsOutsidePrintable());
    layout.AdjustMarginsToPrintable(false);
    // From here on the left margin is 12, so left and right together take 27 mm and the printable
    // width is 188.9 mm. The rectangles below use these numbers.
    EXPECT_EQ(layout.marginLeft, 12);
    EXPECT_FALSE(layout.MarginsOutsidePrintable());

    ASSERT_TRUE(layout.GetSheetSetRect(&x1, &y1, &x2, &y2));
    // Two printable widths and one pair of outer margins: 2 * 188.9 + 27 = 404.8.
    EXPECT_DOUBLE_EQ(x2 - x1, (215.9 - 27) * 2 + 27);
    ASSERT_TRUE(layout.GetPagePaperRect(2, &x1, &y1, &x2, &y2));
    // Whole sheets are placed one printable width apart but are 215.9 wide, so neighbouring sheets
    // overlap by the 27 mm of their margins.
    EXPECT_DOUBLE_EQ(x1, 1000 + (215.9 - 27));
    EXPECT_DOUBLE_EQ(x2 - x1, 215.9);
    layout.GetWorldRect(&x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, 1000);
    EXPECT_DOUBLE_EQ(y2, 2000 + layout.worldHeight);
}

TEST(PageLayoutRects, RectanglesFailWithoutAScale) {
    CPageLayout layout = Letter();
    // A unit of zero makes the scale product zero, and paper sizes can't be turned into world
    // units. The callers must check the result before using the coordinates, which are
    // uninitialised here.
    layout.unitValue = 0;
    double x1, y1, x2, y2;
    EXPECT_FALSE(layout.GetSheetSetRect(&x1, &y1, &x2, &y2));
    EXPECT_FALSE(layout.GetPrintableRect(&x1, &y1, &x2, &y2));
    EXPECT_FALSE(layout.GetPagePrintRect(1, false, false, &x1, &y1, &x2, &y2));
}

// ---- centre, fit and scale ----

TEST(PageLayoutCenter, SetCenterPutsTheCentreWhereAsked) {
    CPageLayout layout = Letter();
    // Margins on one side only move the middle of the printable area away from the middle of the
    // sheet, so the two settings of the flag really ask for different points.
    layout.marginLeft = 10;
    layout.marginBottom = 30;
    layout.scaleValue = 0.5;
    layout.SetWorldSize(300, 400, true);
    // SetCenter and GetCenter must be given the same flag for the point to come back. The checks
    // further down show that false means the printable rectangle.
    for (bool whole : {false, true}) {
        ASSERT_TRUE(layout.SetCenter(50, -70, whole));
        double x = 0, y = 0;
        ASSERT_TRUE(layout.GetCenter(&x, &y, whole));
        EXPECT_NEAR(x, 50, 1e-9);
        EXPECT_NEAR(y, -70, 1e-9);
    }
    double px1, py1, px2, py2;
    layout.SetCenter(0, 0, false);
    ASSERT_TRUE(layout.GetPrintableRect(&px1, &py1, &px2, &py2));
    EXPECT_NEAR((px1 + px2) / 2, 0, 1e-9);
    EXPECT_NEAR((py1 + py2) / 2, 0, 1e-9);

    // Without a world width there is no rectangle to centre, so both calls report failure.
    CPageLayout invalid = layout;
    invalid.worldWidth = 0;
    EXPECT_FALSE(invalid.SetCenter(1, 1, false));
    double x = 0, y = 0;
    EXPECT_FALSE(invalid.GetCenter(&x, &y, true));
}

// The box runs from 10 to 110 and from 20 to 70, so its middle is (60, 45). Letter has no margins,
// which is why the world is exactly as wide as the box, 100, with nothing added.
TEST(PageLayoutCenter, WorldFromExtentsCentresOnThem) {
    Extents box{};
    box.x1 = 10;
    box.y1 = 20;
    box.x2 = 110;
    box.y2 = 70;
    CPageLayout layout = Letter();
    layout.SetWorldFromExtents(&box, true, true);
    double x = 0, y = 0;
    ASSERT_TRUE(layout.GetCenter(&x, &y, false));
    EXPECT_NEAR(x, 60, 1e-6);
    EXPECT_NEAR(y, 45, 1e-6);
    EXPECT_DOUBLE_EQ(layout.worldWidth, 100);

    // The world grows to fill the pages it already takes up: one letter sheet at 1 : 1, so 215.9
    // by 279.4.
    layout.ResetWorldToPages();
    EXPECT_NEAR(layout.worldWidth, 215.9, 1e-9);
    EXPECT_NEAR(layout.worldHeight, 279.4, 1e-9);
}

TEST(PageLayoutCenter, FitToExtents) {
    CPageLayout layout = Letter();
    layout.scaleString = "1 : 1";
    layout.SetWorldSize(215.9, 279.4, true);
    double px1, py1, px2, py2;
    ASSERT_TRUE(layout.GetPrintableRect(&px1, &py1, &px2, &py2));

    // Each case works on its own copy, since FitToExtents changes scale, origin and world
    // together.
    CPageLayout same = layout;
    same.FitToExtents(0, 0, 0, 0, true); // a box of no size: nothing
    EXPECT_EQ(same.scaleValue, 1.0);
    EXPECT_EQ(same.originX, 0);
    // The box is only moved by 5, not resized, so the factor is 1 and the scale text may stay.
    same.FitToExtents(px1 + 5, py1, px2 + 5, py2, false); // exactly the printable size
    EXPECT_EQ(same.scaleString, "1 : 1");
    EXPECT_EQ(same.scaleValue, 1.0);

    CPageLayout twice = layout;
    // A box twice the printable size gives the factor 0.5. The scale becomes 0.5 and its text is
    // emptied, since "1 : 1" would no longer match it.
    twice.FitToExtents(100, 100, 100 + 2 * (px2 - px1), 100 + 2 * (py2 - py1), true);
    EXPECT_EQ(twice.scaleString, "");
    EXPECT_NEAR(twice.scaleValue, 0.5, 1e-12);
    EXPECT_NEAR(twice.worldWidth, 2 * 215.9, 1e-9); // the world keeps its size on paper
    double x = 0, y = 0;
    ASSERT_TRUE(twice.GetCenter(&x, &y, false));
    // The box starts at 100 and is twice as long as the printable area, so its middle lies one
    // printable width further on.
    EXPECT_NEAR(x, 100 + (px2 - px1), 1e-6);
    EXPECT_NEAR(y, 100 + (py2 - py1), 1e-6);
}

TEST(PageLayoutCenter, FitFactor) {
    EXPECT_EQ(GetFitFactor(0, 0, 0, 0, 0, 0, 10, 10), 0);
    // The factor is target size over box size, and the smaller of the two axes wins so that all of
    // the box fits: 10 / 10 = 1 across, 10 / 20 = 0.5 down, result 0.5. A result of 0 means that
    // no fit is possible, so it must not be used as a scale.
    EXPECT_DOUBLE_EQ(GetFitFactor(0, 0, 10, 20, 0, 0, 10, 10), 0.5);
    EXPECT_DOUBLE_EQ(GetFitFactor(0, 0, 10, 0, 0, 0, 30, 10), 3);  // no height: the width decides
    // A box with no width is fitted by its height alone: 10 / 5 = 2.
    EXPECT_DOUBLE_EQ(GetFitFactor(0, 0, 0, 5, 0, 0, 30, 10), 2);
    EXPECT_EQ(GetFitFactor(0, 0, 10, 10, 0, 0, 0, 10), 0);          // no target width
}

TEST(PageLayoutCenter, ScaleAndUnitChangesKeepThePaperSize) {
    CPageLayout layout = Letter();
    layout.SetWorldSize(100, 60, false);
    layout.scaleValue = 2;
    // SetScale takes the old scale and then the new one, and multiplies the world by old / new:
    // 100 * 2 / 4 = 50, so the drawing covers the same paper as before.
    EXPECT_TRUE(layout.SetScale(2, 4));
    EXPECT_DOUBLE_EQ(layout.worldWidth, 50);
    EXPECT_DOUBLE_EQ(layout.worldHeight, 30);
    // An old scale of zero gives no ratio. The call returns false and leaves the world alone, but
    // the new scale is stored all the same.
    EXPECT_FALSE(layout.SetScale(0, 4));
    EXPECT_EQ(layout.scaleValue, 4);
    EXPECT_DOUBLE_EQ(layout.worldWidth, 50);
    // The unit follows the same rule as the scale: 50 units of 1 mm become 50 / 25.4 units of one
    // inch.
    EXPECT_TRUE(layout.SetUnitValue(1, 25.4));
    EXPECT_DOUBLE_EQ(layout.worldWidth, 50 / 25.4);
}

TEST(PageLayoutCenter, OrientationTurnsPaperAndWorld) {
    CPageLayout layout = Letter();
    // Turning swaps width and height only if the paper isn't already lying that way, so a repeated
    // call must not turn it back.
    layout.SetLandscape(true, false);
    EXPECT_EQ(layout.paperWidth, 2794);
    EXPECT_EQ(layout.paperHeight, 2159);
    EXPECT_EQ(layout.landscape, 1);
    layout.SetLandscape(true, false); // already landscape
    EXPECT_EQ(layout.paperWidth, 2794);

    layout.SetWorldSize(10, 20, false);
    // The world follows the same rule as the paper: 10 by 20 becomes 20 by 10, and the second call
    // changes nothing.
    layout.SetWorldOrientation(true, false);
    EXPECT_EQ(layout.worldWidth, 20);
    EXPECT_EQ(layout.worldHeight, 10);
    layout.SetWorldOrientation(true, false);
    EXPECT_EQ(layout.worldWidth, 20);

    Vertex corner{};
    corner.x = 5;
    corner.y = 6;
    // The origin is now (5, 6), and the corner's distance from it gives the size: 30 - 5 = 25 and
    // 100 - 6 = 94.
    layout.SetOriginFromVertex(&corner);
    corner.x = 4; // left of the origin: nothing
    corner.y = 100;
    layout.SetWorldSizeFromCorner(&corner, false);
    EXPECT_EQ(layout.worldWidth, 20);
    corner.x = 30;
    layout.SetWorldSizeFromCorner(&corner, false);
    EXPECT_EQ(layout.worldWidth, 25);
    EXPECT_EQ(layout.worldHeight, 94);
}

// ---- printer ----

TEST(PageLayoutPrinter, MatchesStandardAndPrinterPapers) {
    kdwtest::FakePrinters printers;
    struct Case {
        int width;
        int height;
        bool found;
        int paperId;
        int landscape;
    };
    // Each size is tried both ways round, and landscape tells whether it had to be turned. Without
    // a match the id is 256 and landscape 0, the values for a paper of its own size.
    const Case cases[] = {
        {2794, 2159, true, 1, 1},   // letter turned: built-in id 1, landscape
        {2159, 2794, true, 1, 0},   // id 1, not 2, 18 or 54
        {2970, 2100, true, 9, 1},
        {3000, 5000, true, 300, 0}, // only in the printer's list
        {5000, 3000, true, 300, 1},
        {2970, 4200, false, 256, 0}, // A3: standard, but the printer has neither the id nor the size
        {1234, 1234, false, 256, 0},
    };
    for (const Case& c : cases) {
        // A new layout for each case keeps the id and orientation of the previous match from
        // hiding a failure.
        CPageLayout layout;
        layout.paperWidth = c.width;
        layout.paperHeight = c.height;
        EXPECT_EQ(layout.MatchPrinterPaper(&printers.defaultMode, &printers.names), c.found) << c.width;
        EXPECT_EQ(layout.paperId, c.paperId) << c.width;
        EXPECT_EQ(layout.landscape, c.landscape) << c.width;
    }
    CPageLayout none;
    none.paperWidth = 0;
    EXPECT_FALSE(none.MatchPrinterPaper(&printers.defaultMode, &printers.names));
    CPageLayout unknown;
    // Here the names belong to another printer and the mode carries no paper, so there is nothing
    // to match against.
    platform::PrinterNames other{"X", "Other", "LPT2:"};
    platform::PrinterMode noSize;
    EXPECT_FALSE(unknown.MatchPrinterPaper(&noSize, &other));
}

TEST(PageLayoutPrinter, PaperSizeOfAPrinterMode) {
    kdwtest::FakePrinters printers;
    struct Case {
        uint32_t fields;
        int paperSize;
        int orientation;
        int width;
        int length;
        bool ok;
        int expectWidth;
        int expectHeight;
        int expectId;
    };
    using namespace platform;
    // The bits in fields decide which members of the mode count. With an orientation bit the
    // result is already turned, so A4 landscape comes back as 2970 by 2100. The last case has a
    // width and a length but no bits, and is refused.
    const Case cases[] = {
        {kDmPaperSize | kDmOrientation, 9, kDmOrientLandscape, 0, 0, true, 2970, 2100, 9},
        {kDmPaperSize | kDmOrientation, 9, kDmOrientPortrait, 0, 0, true, 2100, 2970, 9},
        {kDmPaperSize, 300, 0, 0, 0, true, 3000, 5000, 300},                 // from the printer's list
        {kDmOrientation, 256, kDmOrientPortrait, 1500, 1700, true, 1500, 1700, 256},
        {kDmPaperSize, 48, 0, 0, 0, false, 0, 0, 0},                         // a standard id without size
        {0, 256, 0, 1500, 1700, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PrinterMode mode;
        mode.fields = c.fields;
        mode.paperSize = c.paperSize;
        mode.orientation = c.orientation;
        mode.paperWidth = c.width;
        mode.paperLength = c.length;
        int w = -1, h = -1, orientation = -1, id = -1;
        ASSERT_EQ(GetPrinterPaperSize(&mode, &printers.names, &w, &h, &orientation, &id), c.ok) << c.paperSize;
        // The results of a refused mode are not checked, so callers should not rely on them.
        if (!c.ok)
            continue;
        EXPECT_EQ(w, c.expectWidth) << c.paperSize;
        EXPECT_EQ(h, c.expectHeight) << c.paperSize;
        EXPECT_EQ(id, c.expectId) << c.paperSize;
    }
}

TEST(PageLayoutPrinter, SetFromPrinterKeepsTheLayoutsOrientation) {
    kdwtest::FakePrinters printers;
    // A layout of its own size (no paper the printer knows) takes the printer's paper, turned to
    // its own orientation unless taken as is.
    CPageLayout layout;
    layout.paperWidth = 3333;
    layout.paperHeight = 2222;
    // The printer's default is A4 upright. The layout is wider than high, 3333 by 2222, so it
    // takes that paper turned, as 2970 by 2100.
    ASSERT_TRUE(layout.SetFromPrinter(&printers.defaultMode, &printers.names, nullptr, false, true));
    EXPECT_EQ(layout.paperId, 9);
    EXPECT_EQ(layout.paperWidth, 2970);
    EXPECT_EQ(layout.paperHeight, 2100);
    EXPECT_EQ(layout.landscape, 1);

    CPageLayout asIs;
    asIs.paperWidth = 3333;
    asIs.paperHeight = 2222;
    ASSERT_TRUE(asIs.SetFromPrinter(&printers.defaultMode, &printers.names, nullptr, true, true));
    EXPECT_EQ(asIs.paperWidth, 2100);
    EXPECT_EQ(asIs.paperHeight, 2970);
    EXPECT_EQ(asIs.landscape, 0);

    // A paper the printer has stays as it is.
    CPageLayout letter;
    // This is letter on its side, which the printer has. The layout therefore keeps its own size
    // instead of changing to the printer's A4.
    letter.paperWidth = 2794;
    letter.paperHeight = 2159;
    // Together the margins take 300 mm of a sheet that is 279.4 mm wide, so both are dropped.
    letter.marginLeft = 200;
    letter.marginRight = 100;
    ASSERT_TRUE(letter.SetFromPrinter(&printers.defaultMode, &printers.names, nullptr, false, true));
    EXPECT_EQ(letter.paperId, 1);
    EXPECT_EQ(letter.paperWidth, 2794);
    EXPECT_EQ(letter.marginLeft, 0); // clamped: they did not fit on the sheet

    platform::PrinterMode empty;
    CPageLayout failed;
    EXPECT_FALSE(failed.SetFromPrinter(&empty, &printers.names, nullptr, true, true));
    EXPECT_EQ(failed.paperId, 256);
}

TEST(PageLayoutPrinter, ApplyToDevModeWritesPaperAndOrientation) {
    kdwtest::FakePrinters printers;
    CPageLayout layout;
    layout.paperId = 9;
    layout.landscape = 1;
    platform::PrinterMode mode;
    ASSERT_TRUE(layout.ApplyToDevMode(&mode, &printers.names));
    // The fake keeps a record of every merge, in order, so merged[0] belongs to this call and
    // merged[1] to the next.
    ASSERT_EQ(printers.merged.size(), 1u);
    EXPECT_EQ(printers.merged[0].fields, platform::kDmPaperSize | platform::kDmOrientation);
    EXPECT_EQ(mode.paperSize, 9);
    EXPECT_EQ(mode.orientation, platform::kDmOrientLandscape);
    EXPECT_EQ(mode.deviceName, "Fake");

    // A size of its own goes upright as width and length, with paper id 0.
    layout.paperId = 256;
    layout.paperWidth = 5000;
    layout.paperHeight = 3000;
    ASSERT_TRUE(layout.ApplyToDevMode(&mode, &printers.names));
    EXPECT_EQ(printers.merged[1].fields,
              platform::kDmPaperWidth | platform::kDmPaperLength | platform::kDmOrientation);
    // The size goes to the driver with the shorter side as the width, although the layout is 5000
    // by 3000. The turn travels only in the orientation, and landscape is still 1 from above.
    EXPECT_EQ(mode.paperWidth, 3000);
    EXPECT_EQ(mode.paperLength, 5000);
    EXPECT_EQ(mode.paperSize, 0);

    // Failures leave the caller's settings alone.
    printers.refuseMerge = true;
    // The copy is taken before the failing calls, to show that a refused merge does not write half
    // a result into the caller's mode.
    platform::PrinterMode kept = mode;
    EXPECT_FALSE(layout.ApplyToDevMode(&mode, &printers.names));
    EXPECT_EQ(mode.paperWidth, kept.paperWidth);
    platform::PrinterNames other{"X", "Other", "LPT2:"};
    EXPECT_FALSE(layout.ApplyToDevMode(&mode, &other));
    EXPECT_FALSE(layout.ApplyToDevMode(&mode, nullptr));
    EXPECT_EQ(GetDriverFileName(&printers.names), "FAKEDRV.DRV");
}

TEST(PageLayoutPrinter, PaperCapsFromTheDriver) {
    kdwtest::FakePrinters printers;
    PrinterPaperCaps caps;
    ASSERT_TRUE(caps.Load(&printers.defaultMode, &printers.names));
    // The lists are one longer than count: three papers from the driver and then an extra entry
    // for the mode itself. Loops over the driver's papers must stop at count, not at the size of
    // the list.
    EXPECT_EQ(caps.count, 3);
    ASSERT_EQ(caps.paperIds.size(), 4u);
    EXPECT_EQ(caps.paperIds[2], 300);
    EXPECT_EQ(caps.paperNames[1], "A4");
    EXPECT_EQ(caps.paperSizes[3], (std::pair<int32_t, int32_t>{2100, 2970})); // the extra entry: the mode's
    EXPECT_EQ(caps.orientationAngle, 270);
    EXPECT_EQ(caps.minExtent, (std::pair<int32_t, int32_t>{500, 600}));
    EXPECT_EQ(caps.maxExtent, (std::pair<int32_t, int32_t>{9000, 9500}));

    // Without sizes from the driver every entry takes the mode's size.
    printers.caps.sizesKnown = false;
    ASSERT_TRUE(caps.Load(&printers.defaultMode, &printers.names));
    // Entry 0 shows the fallback best: it no longer has a size of its own but the A4 size of the
    // default mode.
    EXPECT_EQ(caps.paperSizes[0], (std::pair<int32_t, int32_t>{2100, 2970}));

    // A mode without a paper id but with a size: one paper of that size.
    platform::PrinterMode sized;
    sized.fields = platform::kDmPaperLength | platform::kDmPaperWidth;
    sized.paperWidth = 1000;
    sized.paperLength = 2000;
    ASSERT_TRUE(caps.Load(&sized, &printers.names));
    EXPECT_EQ(caps.count, 1);
    EXPECT_EQ(caps.paperIds[0], 0);
    EXPECT_EQ(caps.paperSizes[0], (std::pair<int32_t, int32_t>{1000, 2000}));

    // The same caps object has held valid papers until now. A failed Load sets count to -1 instead
    // of leaving the old count, so stale lists aren't taken for current ones.
    platform::PrinterMode bare;
    EXPECT_FALSE(caps.Load(&bare, &printers.names));
    EXPECT_EQ(caps.count, -1);
    EXPECT_FALSE(caps.Load(nullptr, &printers.names));
}

TEST(PageLayoutPrinter, DeviceMarginsInMillimetres) {
    platform::DeviceMetrics metrics;
    metrics.technology = platform::DeviceTechnology::RasterPrinter;
    metrics.pixelsPerInchX = 300;
    metrics.pixelsPerInchY = 600;
    metrics.widthPixels = 2400;
    metrics.heightPixels = 6000;
    // The two axes have different resolutions and must be converted separately: 60 / 300 * 25.4
    // and 120 / 600 * 25.4 both give 5.08. No separate offsets are set for the right and bottom
    // sides, and they come out the same as left and top.
    metrics.offsetX = 60;  // 5.08 mm
    metrics.offsetY = 120; // 5.08 mm
    platform::InformationContext dc(metrics);
    double l, t, r, b;
    GetDevicePrintMargins(&dc, &l, &t, &r, &b);
    EXPECT_NEAR(l, 5.08, 1e-9);
    EXPECT_NEAR(t, 5.08, 1e-9);
    EXPECT_NEAR(r, 5.08, 1e-9);
    EXPECT_NEAR(b, 5.08, 1e-9);
    // Without a device all four margins are written as 0, so the caller never reads values left
    // over from an earlier call.
    GetDevicePrintMargins(nullptr, &l, &t, &r, &b);
    EXPECT_EQ(l + t + r + b, 0);

    CPageLayout layout = Letter();
    EXPECT_FALSE(layout.ReadDeviceMargins(nullptr));
    ASSERT_TRUE(layout.ReadDeviceMargins(&dc));
    double ml = 1, mt = 9, mr = 0, mb = 0;
    // Margins are only ever raised: 1 is below the device's 5.08 and goes up to it, while 9 is
    // enough and stays.
    layout.RaiseToDeviceMargins(&ml, &mt, &mr, &mb);
    EXPECT_NEAR(ml, 5.08, 1e-9);
    EXPECT_EQ(mt, 9);
}

TEST(PageLayoutPrinter, ThePdfPrinterIsTheDefault) {
    int w = 0, h = 0, orientation = 0, id = 0;
    // No FakePrinters exists in this test, so the calls reach the built-in PDF printer, whose
    // default is letter upright.
    ASSERT_TRUE(GetDefaultPrinterPaperSize(&w, &h, &orientation, &id));
    EXPECT_EQ(w, 2159);
    EXPECT_EQ(h, 2794);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(id, 1);

    // A layout's A4 landscape goes to the PDF printer, whose pages have no unprintable border.
    platform::PrinterMode mode;
    platform::PrinterNames names;
    ASSERT_TRUE(platform::Printers().GetDefaultPrinter(&mode, &names));
    CPageLayout layout;
    layout.paperWidth = 2970;
    layout.paperHeight = 2100;
    ASSERT_TRUE(layout.MatchPrinterPaper(&mode, &names));
    EXPECT_EQ(layout.paperId, 9);
    ASSERT_TRUE(layout.ApplyToDevMode(&mode, &names));
    EXPECT_EQ(mode.paperSize, 9);
    EXPECT_EQ(mode.orientation, platform::kDmOrientLandscape);
    std::unique_ptr<platform::DeviceContext> dc = platform::Printers().CreateInformationContext(names, mode);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(platform::DeviceCap::HorzRes), 3508); // 297 mm at 300 dpi
    ASSERT_TRUE(layout.ReadDeviceMargins(dc.get()));
    EXPECT_FALSE(layout.MarginsOutsidePrintable());
    // The id is not in the PDF printer's list, so the call fails and the mode keeps the A4 it was
    // given above.
    layout.paperId = 99; // no paper of the PDF printer
    EXPECT_FALSE(layout.ApplyToDevMode(&mode, &names));
    EXPECT_EQ(mode.paperSize, 9);
}

// ---- the drawing ----

class PageLayoutDrawingTest : public kdwtest::EngineFixture {
protected:
    Table* Variables() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
    // Stores one corner of the world in the drawing's table: 20485 is the low corner and 20486 the
    // high one, as the tests below read them back.
    void SetCorner(uint16_t id, double x, double y) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        TableSetVertexVar(Variables(), id, &v);
    }
};

TEST_F(PageLayoutDrawingTest, LoadsAndSavesTheDrawingsVariables) {
    kdwtest::FakePrinters printers;
    DrawingSetPaperSize(drawing_, 2794, 2159);
    // The order is left, top, right, bottom. Four different values show up any mix-up between the
    // drawing's order and the layout's fields.
    DrawingSetPaperMargins(drawing_, 10, 11, 12, 13);
    DrawingSetScaleString(drawing_, "1 : 2");
    SetCorner(20485, 100, 200);
    SetCorner(20486, 1100, 900);
    CPageLayout layout;
    layout.LoadFromDrawing(drawing_);
    // The drawing stores a paper size but no paper id. Id and orientation come from matching that
    // size against the printer's papers, which is why the test needs the fake printer.
    EXPECT_EQ(layout.paperWidth, 2794);
    EXPECT_EQ(layout.paperHeight, 2159);
    EXPECT_EQ(layout.paperId, 1);
    EXPECT_EQ(layout.landscape, 1);
    EXPECT_EQ(layout.marginLeft, 10);
    EXPECT_EQ(layout.marginBottom, 13);
    EXPECT_DOUBLE_EQ(layout.scaleValue, 0.5);
    EXPECT_DOUBLE_EQ(layout.unitValue, 25.4); // the test drawing's unit is the inch
    EXPECT_EQ(layout.originX, 100);
    // The origin is the low corner and the size is the difference between the corners: 1100 - 100
    // = 1000 and 900 - 200 = 700.
    EXPECT_EQ(layout.worldWidth, 1000);
    EXPECT_EQ(layout.worldHeight, 700);
    const double f = 0.5 * 25.4;
    // With the numbers put in: 1000 * 12.7 - 22 = 12678 mm over a printable width of 257.4 mm is
    // about 49.25, so 50 sheets.
    const int across = static_cast<int>(std::ceil((1000 * f - 22) / (279.4 - 22) - 1e-7));
    EXPECT_EQ(layout.pagesAcross, across);

    layout.marginTop = 4;
    layout.originX = -50;
    layout.worldWidth = 60;
    // Only the text is changed and scaleValue still holds 0.5. The 0.25 read back below shows that
    // saving goes by the text.
    layout.scaleString = "1 : 4";
    layout.SaveToDrawing(drawing_);
    double l, t, r, b;
    DrawingGetPaperMargins(drawing_, &l, &t, &r, &b);
    EXPECT_EQ(t, 4);
    Vertex low{}, high{};
    TableGetVertexVar(Variables(), 20485, &low);
    TableGetVertexVar(Variables(), 20486, &high);
    EXPECT_EQ(low.x, -50);
    // The drawing holds corners, not sizes, so moving the origin moves the high corner too: -50 +
    // 60 = 10. The height was not touched and gives 200 + 700 = 900 again.
    EXPECT_EQ(high.x, 10);
    EXPECT_EQ(high.y, 900);
    char scale[64] = {};
    DrawingGetScaleString(drawing_, scale, sizeof scale);
    // The scale is compared by value, so the test doesn't depend on how the drawing spells the
    // text.
    EXPECT_DOUBLE_EQ(DrawingGetScaleValue(drawing_, scale), 0.25);

    // An unreadable scale string is not written.
    layout.scaleString = "nonsense";
    layout.SaveToDrawing(drawing_);
    DrawingGetScaleString(drawing_, scale, sizeof scale);
    EXPECT_DOUBLE_EQ(DrawingGetScaleValue(drawing_, scale), 0.25);
}

TEST_F(PageLayoutDrawingTest, WithoutLimitsTheWorldIsTheDrawingOrThePages) {
    kdwtest::FakePrinters printers;
    // With no paper size in the drawing, the layout has to take the printer's, and no world
    // corners are set in this test either.
    DrawingSetPaperSize(drawing_, 0, 0);
    CPageLayout empty;
    empty.LoadFromDrawing(drawing_);
    EXPECT_EQ(empty.paperId, 9); // the printer's paper
    EXPECT_EQ(empty.paperWidth, 2100);
    EXPECT_EQ(empty.pagesAcross, 1);
    // With nothing drawn, the world fills the one page: its width times the scale product is the
    // 210 mm of A4.
    EXPECT_NEAR(empty.worldWidth * empty.ScaleProduct(), 210, 1e-9);

    AddLine(10, 10, 30, 20);
    CPageLayout drawn;
    drawn.LoadFromDrawing(drawing_);
    // Once something is drawn, its extents give the world: the line from (10, 10) to (30, 20)
    // makes 20 by 10, centred on (20, 15).
    EXPECT_NEAR(drawn.worldWidth, 20, 1e-4);
    EXPECT_NEAR(drawn.worldHeight, 10, 1e-4);
    double x = 0, y = 0;
    ASSERT_TRUE(drawn.GetCenter(&x, &y, false));
    EXPECT_NEAR(x, 20, 1e-4);
    EXPECT_NEAR(y, 15, 1e-4);
}

TEST_F(PageLayoutDrawingTest, OutlineChildren) {
    CPageLayout layout = Letter();
    layout.marginLeft = layout.marginRight = 10;
    layout.marginTop = layout.marginBottom = 10;
    const double aw = 215.9 - 20, ah = 279.4 - 20;
    // One and a half columns and two full rows give four pages, with only the right column partly
    // used. That is the case that needs the cut-off child.
    layout.SetWorldSize(aw * 1.5 + 20, ah * 2 + 20, true);
    ASSERT_EQ(layout.pagesAcross, 2);
    ASSERT_EQ(layout.pagesDown, 2);
    Graphic* outline = BuildPaperOutline(layout, nullptr, drawing_);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(GraphicGetDrawing(outline), drawing_);
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(outline, &cursor, 0, 0xFFFFFFFFu); g != nullptr;
         g = GraphicNext(outline, &cursor, 0, 0xFFFFFFFFu))
        children.push_back(g);
    ASSERT_EQ(children.size(), 4u);
    // The order of the children is fixed, and the checks below pick them by position. The cut-off
    // child exists only when it is needed, so without it the pages move up to index 2.
    Graphic* world = children[0];
    Graphic* sheets = children[1];
    Graphic* cut = children[2];
    Graphic* pages = children[3];

    // No vertex has its pen down, so these two rectangles add to the outline's extents without
    // drawing a line.
    for (Graphic* hidden : {world, sheets}) {
        EXPECT_EQ(GraphicVertexCount(hidden, 0, 0), 5u);
        Vertex* vc = nullptr;
        for (Vertex* v = GraphicVertexFirst(hidden, &vc, 0, 0); v; v = GraphicVertexNext(hidden, &vc, 0, 0))
            EXPECT_EQ(v->flags & VF_PEN_DOWN, 0);
    }
    EXPECT_EQ(GraphicGetPenColor(sheets), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenColor(cut), 0x8080FFu);
    EXPECT_EQ(GraphicGetPenColor(pages), 0x808080u);
    const TableEntryID dashed = LineStyleGetID(LineStyleGetHandle(drawing_), "DASHED");
    // An id of 0 would mean that the style is missing, and the comparison below could then pass
    // with no dashes at all.
    ASSERT_NE(dashed, 0u);
    for (Graphic* g : {cut, pages}) {
        EXPECT_EQ(GraphicGetPenStyle(g), dashed);
        EXPECT_EQ(GraphicGetScaleSystem(g), 2);
        EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenScale(g)), 0.1f);
    }
    // Shared edges once: 5 + 4 vertices in the bottom row, 4 + 3 in the top row.
    EXPECT_EQ(GraphicVertexCount(pages, 0, 0), 16u);
    // The last column is cut on its right (pages 2 and 4), three vertices each.
    EXPECT_EQ(GraphicVertexCount(cut, 0, 0), 6u);
    Vertex* first = GraphicVertexAt(cut, 0);
    // The cut runs along the world's right margin, 10 mm inside its right edge, and not along the
    // edge of the sheet.
    EXPECT_NEAR(first->x, layout.originX + layout.worldWidth - 10, 1e-9);

    // Rebuilt for pages that the world fills: no cut-off child.
    layout.SetWorldSize(aw * 2 + 20, ah * 2 + 20, true);
    // The old outline is handed in and the returned pointer replaces it, so only the result may be
    // used afterwards.
    outline = BuildPaperOutline(layout, outline, drawing_);
    EXPECT_EQ(GraphicCount(outline, 0, 0xFFFFFFFFu), 3u);

    // The view draws it in its viewport.
    platform::RecordingContext dc;
    // The viewport now draws into a context that lives only in this test. It has to get the
    // fixture's dc_ back before the test ends, or it would be left pointing at a destroyed object.
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    ViewportSetExtentsEx(viewport_, -10, -10, 0, 600, 600, 0, 0);
    DrawGraphicInViewport(outline, drawing_, viewport_);
    EXPECT_GT(dc.Calls().size(), 0u);
    // Drawing a graphic from outside the drawing's own contents must leave the viewport attached
    // to its drawing.
    EXPECT_EQ(ViewportGetDrawing(viewport_), drawing_);
    ViewportSetGDIStuff(viewport_, nullptr, dc_.get(), 1, 1);
    // The outline is released by the test itself, after its last use in the viewport.
    GraphicDispose(&outline);
}
