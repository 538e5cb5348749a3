/*
 * Works out how a part of a drawing falls on printed sheets and carries that layout between the
 * drawing's stored settings, a printer's settings and an on-screen outline. CPageLayout holds
 * paper, margins, scale, world rectangle and page counts as plain fields, and the rectangle
 * queries compute from them on each call. Setters with a recalc argument change their fields first
 * and then recount the pages, so a caller that passes false must recount later if the count can
 * change. Loading takes paper and margins first, then scale and unit, then the printer's paper,
 * and the world rectangle last, since each step builds on the ones before.
 */
#include "Model/PageLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "Common/VariableIds.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/LineStyle.h"
#include "kddb/Paper.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "Model/PrinterPaperCaps.h"
#include "platform/DeviceContext.h"

// clang-format off
const BuiltinPaperSize BuiltinPaperSizes[kBuiltinPaperCount] = {
    {1, 2159, 2794},  {2, 2159, 2794},  {3, 2794, 4318},
    {4, 4318, 2794},  {5, 2159, 3556},  {6, 1397, 2159},
    {7, 1841, 2667},  {8, 2970, 4200},  {9, 2100, 2970},
    {10, 2100, 2970}, {11, 1480, 2100}, {12, 2400, 3540},
    {13, 1820, 2570}, {14, 2159, 3302}, {15, 2150, 2750},
    {16, 2540, 3556}, {17, 2794, 4318}, {18, 2159, 2794},
    {19, 984, 2254},  {20, 1047, 2413}, {21, 1143, 2635},
    {22, 1143, 2794}, {23, 1270, 2921}, {24, 4318, 5588},
    {25, 5588, 8636}, {26, 8636, 11176}, {27, 1100, 2200},
    {29, 3240, 4580}, {30, 2290, 3240}, {28, 1620, 2290},
    {31, 1140, 1620}, {32, 1140, 2290}, {33, 2500, 3530},
    {34, 1760, 2500}, {35, 1760, 1250}, {36, 1100, 2300},
    {37, 984, 1905},  {38, 984, 1651},  {39, 3778, 2794},
    {40, 2159, 3048}, {41, 2159, 3302}, {42, 2500, 3530},
    {43, 1000, 1480}, {44, 2286, 2794}, {45, 2540, 2794},
    {46, 3810, 2794}, {47, 2200, 2200}, {48, 0, 0},
    {49, 0, 0},       {50, 2413, 3048}, {51, 2413, 3810},
    {52, 2969, 4572}, {53, 2354, 3223}, {54, 2159, 2794},
    {55, 2100, 2970}, {56, 2413, 3048}, {57, 2270, 3560},
    {58, 3050, 4870}, {59, 2159, 3223}, {60, 2100, 3300},
    {61, 1480, 2100}, {62, 1820, 2570}, {63, 3220, 4450},
    {64, 1740, 2350}, {65, 2010, 2760}, {66, 4200, 5940},
    {67, 2970, 4200}, {68, 3220, 4450}, {256, 0, 0},
};
// clang-format on

namespace {

// Serves two kinds of test: the leftover fraction of a page in CountPages, and box sides and
// factors near zero in GetFitFactor.
constexpr double kTiny = 1e-7;

// DoubleVsDouble takes addresses, so the values are passed as local copies; a result of 0 means
// equal, a negative one that the first is lower.
bool FuzzyEqual(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

bool FuzzyLess(double a, double b) {
    return DoubleVsDouble(&a, &b) < 0;
}

// Accepts a null drawing and answers null, so callers need a single test on the table before they
// read or write variables.
Table* VariablesOf(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// The row order differs from the id order (28 follows 30), so the id can't be used as an index and
// the rows are searched.
const BuiltinPaperSize* BuiltinById(int id) {
    for (const BuiltinPaperSize& row : BuiltinPaperSizes)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Several ids share one size and the first row wins: 2159 x 2794 stands under 1, 2, 18 and 54 and
// gives 1. The size 0 x 0 would match row 48, so MatchPrinterPaper turns away zero sizes before it
// asks.
const BuiltinPaperSize* BuiltinBySize(int width, int height) {
    for (const BuiltinPaperSize& row : BuiltinPaperSizes)
        if (row.width == width && row.height == height)
            return &row;
    return nullptr;
}

// Keeps the vertices but lifts the pen on all that the walk returns, so the shape stays in its
// group without drawn edges.
void ClearPenDown(Graphic* graphic) {
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0); v != nullptr;
         v = GraphicVertexNext(graphic, &cursor, 0, 0))
        v->flags = static_cast<uint16_t>(v->flags & ~VF_PEN_DOWN);
}

void SetPenDown(Vertex& v, bool down) {
    v.flags = static_cast<uint16_t>(down ? (v.flags | VF_PEN_DOWN) : (v.flags & ~VF_PEN_DOWN));
}

} // namespace

// ---- validity and pages ----

bool CPageLayout::IsValid() const {
    // Paper is in tenths of a millimetre, hence the factor 0.1. Margins may use up the whole sheet
    // with 0.1 mm of slack, so a valid layout can still have a printable width of zero or slightly
    // less; CountPages handles that case itself.
    const double pw = paperWidth * 0.1;
    const double ph = paperHeight * 0.1;
    return paperWidth >= 1 && paperHeight >= 1 && pw > marginLeft + marginRight - 0.1 &&
           ph > marginTop + marginBottom - 0.1 && marginLeft >= 0 && marginTop >= 0 && marginRight >= 0 &&
           marginBottom >= 0 && pagesAcross > 0 && pagesDown > 0 && worldWidth > 0 && worldHeight > 0 &&
           scaleValue > 0;
}

// The world rectangle includes the outer margins once, so they come off before the division. With
// world 431.8 mm on paper, margins of 10 + 10 and 195.9 available, need is 411.8, the quotient
// about 2.1, and the result 3 pages.
int CPageLayout::CountPages(double world, double available, double margins, int most) const {
    const double need = world * ScaleProduct() - margins;
    if (need <= 0)
        return 1;
    // With no printable area no number of pages would be enough, so the limit is returned and the
    // division by zero avoided.
    if (available <= 0 || FuzzyEqual(available, 0.0))
        return most;
    const double q = need / available;
    double n = std::floor(q);
    const double frac = q - n;
    // A remainder adds a page, with different slack: past two full pages a fraction above kTiny is
    // enough, while a world just over one page must exceed it by more than 0.125 mm. So 196.0 on
    // 195.9 stays one page, and 196.1 takes two.
    if ((n > 1 && std::fabs(frac) > kTiny) || (n == 1 && need - available > 0.125))
        n += 1;
    // The limit is applied while the value is still a double, so a huge quotient can't overflow
    // the conversion to int. A quotient below 1 has floor 0 and falls through to one page.
    if (n >= 1)
        return static_cast<int>(std::min<double>(n, most));
    return 1;
}

// Both counts go to 1 first because IsValid demands positive counts; a stale 0 would otherwise
// stop the recount. If the layout is invalid, the counts not yet computed stay at 1.
void CPageLayout::RecalcPages(int mostAcross, int mostDown) {
    pagesAcross = 1;
    pagesDown = 1;
    const double aw = PrintableWidth();
    const double ah = PrintableHeight();
    // A negative size means that none is set: the printable size of one sheet is used, or 0.1 if
    // that is negative, and this axis keeps one page.
    if (worldWidth < 0) {
        worldWidth = aw < 0 ? 0.1 : aw;
    } else {
        if (!IsValid())
            return;
        pagesAcross = CountPages(worldWidth, aw, marginLeft + marginRight, mostAcross);
    }
    if (worldHeight < 0) {
        worldHeight = ah < 0 ? 0.1 : ah;
        return;
    }
    if (!IsValid())
        return;
    pagesDown = CountPages(worldHeight, ah, marginTop + marginBottom, mostDown);
}

// Margins that don't fit are dropped in pairs, not shrunk: on paper 2159 wide, 120 + 120 mm
// exceeds 215.9 mm and both become 0. The 0.1 mm slack is the same as in IsValid, so margins
// accepted there aren't cleared here.
void CPageLayout::ClampMargins() {
    paperWidth = std::max(paperWidth, 1);
    paperHeight = std::max(paperHeight, 1);
    if (paperWidth * 0.1 <= marginLeft + marginRight - 0.1)
        marginLeft = marginRight = 0;
    if (paperHeight * 0.1 <= marginTop + marginBottom - 0.1)
        marginTop = marginBottom = 0;
    marginLeft = std::max(marginLeft, 0.0);
    marginTop = std::max(marginTop, 0.0);
    marginRight = std::max(marginRight, 0.0);
    marginBottom = std::max(marginBottom, 0.0);
}

// Page numbers start at 1, columns and rows at 0. With 3 pages across and 2 down, page 5 gives
// column 4 % 3 = 1 and row 4 / 3 = 1. Either output pointer may be null.
bool CPageLayout::PageToColumnRow(int page, int* column, int* row) const {
    if (!IsValid() || page < 1 || page > pagesAcross * pagesDown)
        return false;
    if (column != nullptr)
        *column = (page - 1) % pagesAcross;
    if (row != nullptr)
        *row = (page - 1) / pagesAcross;
    return true;
}

bool CPageLayout::GetSheetSetRect(double* x1, double* y1, double* x2, double* y2) const {
    // Neighbouring sheets join at their printable edges, so the outer margins count once. Two
    // sheets of 215.9 mm with 10 mm side margins span 195.9 x 2 + 20 = 411.8 mm, divided by the
    // scale product to give drawing units. The world size isn't tested, which lets
    // ResetWorldToPages derive it from this result.
    const double f = ScaleProduct();
    if (pagesAcross < 1 || pagesDown < 1 || f <= 0)
        return false;
    const double aw = PrintableWidth();
    const double ah = PrintableHeight();
    *x1 = originX;
    *y1 = originY;
    *x2 = originX + (aw * pagesAcross + marginLeft + marginRight) / f;
    *y2 = originY + (ah * pagesDown + marginBottom + marginTop) / f;
    return true;
}

bool CPageLayout::GetPrintableRect(double* x1, double* y1, double* x2, double* y2) const {
    // Y grows upwards, so the lower edge uses the bottom margin. The far edges stop at the end of
    // the printable pages or at the world's end less the margin, whichever comes first. The
    // outputs are already written when an empty rectangle makes the answer false.
    const double f = ScaleProduct();
    if (pagesAcross < 1 || pagesDown < 1 || f <= 0)
        return false;
    const double aw = PrintableWidth();
    const double ah = PrintableHeight();
    *x1 = originX + marginLeft / f;
    *y1 = originY + marginBottom / f;
    *x2 = std::min(*x1 + aw * pagesAcross / f, originX + worldWidth - marginRight / f);
    *y2 = std::min(*y1 + ah * pagesDown / f, originY + worldHeight - marginTop / f);
    return *x2 > *x1 && *y2 > *y1;
}

bool CPageLayout::GetPagePrintRect(int page, bool usePrinterBorders, bool clipToWorld, double* x1, double* y1,
                                   double* x2, double* y2) const {
    const double f = ScaleProduct();
    int c = 0;
    int r = 0;
    if (pagesAcross < 1 || pagesDown < 1 || f <= 0 || !PageToColumnRow(page, &c, &r))
        return false;
    // Works on copies, so raising them to the printer's borders leaves the layout's own margins
    // alone.
    double left = marginLeft, top = marginTop, right = marginRight, bottom = marginBottom;
    if (usePrinterBorders)
        RaiseToDeviceMargins(&left, &top, &right, &bottom);
    // Each column steps by one printable width, so page areas touch without a gap. At scale
    // product 1, paper of 215.9 mm and side margins of 10, page 2 of a row runs from 205.9 to
    // 401.8 right of the origin.
    const double pw = paperWidth * 0.1;
    const double ph = paperHeight * 0.1;
    *x1 = originX + (left + c * (pw - left - right)) / f;
    *y1 = originY + (bottom + r * (ph - bottom - top)) / f;
    *x2 = *x1 + (pw - left - right) / f;
    *y2 = *y1 + (ph - bottom - top) / f;
    // Cuts the area where the world ends, less the margin. A page that lies wholly beyond that
    // point comes out empty and gives false.
    if (clipToWorld) {
        *x2 = std::min(*x2, originX + worldWidth - right / f);
        *y2 = std::min(*y2, originY + worldHeight - top / f);
    }
    return *x2 > *x1 && *y2 > *y1;
}

bool CPageLayout::GetPagePaperRect(int page, double* x1, double* y1, double* x2, double* y2) const {
    const double f = ScaleProduct();
    int c = 0;
    int r = 0;
    if (pagesAcross < 1 || pagesDown < 1 || f <= 0 || !PageToColumnRow(page, &c, &r))
        return false;
    // Whole sheets also step by the printable width, so neighbours overlap by the two margins.
    // With 215.9 mm paper and margins of 10, the second sheet starts at 195.9 and ends at 411.8,
    // the same end as GetSheetSetRect gives for two across.
    const double aw = PrintableWidth();
    const double ah = PrintableHeight();
    *x1 = originX + c * aw / f;
    *y1 = originY + r * ah / f;
    *x2 = *x1 + paperWidth * 0.1 / f;
    *y2 = *y1 + paperHeight * 0.1 / f;
    return true;
}

void CPageLayout::GetWorldRect(double* x1, double* y1, double* x2, double* y2) const {
    *x1 = originX;
    *y1 = originY;
    *x2 = originX + worldWidth;
    *y2 = originY + worldHeight;
}

// ---- centre and fit ----

bool CPageLayout::GetCenter(double* x, double* y, bool wholeSheets) const {
    if (!IsValid())
        return false;
    double x1, y1, x2, y2;
    if (wholeSheets) {
        if (!GetSheetSetRect(&x1, &y1, &x2, &y2))
            return false;
        *x = originX + (x2 - x1) / 2;
        *y = originY + (y2 - y1) / 2;
        return true;
    }
    if (!GetPrintableRect(&x1, &y1, &x2, &y2))
        return false;
    // The printable area starts one margin in from the origin, so that margin is added before half
    // its width.
    const double f = ScaleProduct();
    *x = originX + marginLeft / f + (x2 - x1) / 2;
    *y = originY + marginBottom / f + (y2 - y1) / 2;
    return true;
}

// The inverse of GetCenter. Moving the origin leaves the rectangle's width and height as they are,
// so half the current size can be subtracted from the wanted centre in one step. The origin stays
// put when the answer is false.
bool CPageLayout::SetCenter(double x, double y, bool wholeSheets) {
    if (!IsValid())
        return false;
    double x1, y1, x2, y2;
    if (wholeSheets) {
        if (!GetSheetSetRect(&x1, &y1, &x2, &y2))
            return false;
        originX = x - (x2 - x1) / 2;
        originY = y - (y2 - y1) / 2;
        return true;
    }
    if (!GetPrintableRect(&x1, &y1, &x2, &y2))
        return false;
    const double f = ScaleProduct();
    originX = x - (marginLeft / f + (x2 - x1) / 2);
    originY = y - (marginBottom / f + (y2 - y1) / 2);
    return true;
}

void CPageLayout::CenterOnExtents(const Extents* extents) {
    if (extents == nullptr || !IsValid())
        return;
    // The cast makes the sum a double before it is halved.
    SetCenter((extents->x1 + static_cast<double>(extents->x2)) / 2,
              (extents->y1 + static_cast<double>(extents->y2)) / 2, false);
}

double GetFitFactor(double x1, double y1, double x2, double y2, double tx1, double ty1, double tx2,
                    double ty2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (std::fabs(dx) <= kTiny && std::fabs(dy) <= kTiny)
        return 0;
    // An axis without length gets DBL_MAX, so the other axis decides. A box of 100 x 50 in a
    // target of 200 x 150 gives 2 and 3, and 2 is returned.
    const double kx = std::fabs(dx) > kTiny ? (tx2 - tx1) / dx : DBL_MAX;
    const double ky = std::fabs(dy) > kTiny ? (ty2 - ty1) / dy : DBL_MAX;
    // The choice compares sizes without sign, but the returned factor keeps its sign. If the
    // target has no width or height, one factor is near zero and the result is 0, which
    // FitToExtents takes as nothing to do.
    if (std::fabs(kx) > kTiny && std::fabs(ky) > kTiny)
        return std::fabs(kx) < std::fabs(ky) ? kx : ky;
    return 0;
}

void CPageLayout::FitToExtents(double x1, double y1, double x2, double y2, bool center) {
    double px1, py1, px2, py2;
    if (!IsValid() || !GetPrintableRect(&px1, &py1, &px2, &py2))
        return;
    const double k = GetFitFactor(x1, y1, x2, y2, px1, py1, px2, py2);
    if (k == 0)
        return;
    // The scale text no longer describes the new value, so it is emptied. SetScale shrinks or
    // grows the world by the same factor, so the page counts still hold without a recount.
    if (!FuzzyEqual(k, 1.0)) {
        scaleString.clear();
        SetScale(scaleValue, scaleValue * k);
    }
    // Must follow the scale change, because SetCenter turns margins and page sizes into drawing
    // units with the current scale.
    if (center)
        SetCenter((x1 + x2) / 2, (y1 + y2) / 2, false);
}

// ---- scale, paper and world ----

bool CPageLayout::SetScale(double oldValue, double newValue) {
    // The old value comes in as an argument because the field is overwritten here, even with a
    // zero or negative value. From 1 to 2, a world 400 wide becomes 200: 400 x 1 = 200 x 2, so the
    // number of pages can't change and no recount is asked for.
    scaleValue = newValue;
    if (oldValue > 0 && newValue > 0 && oldValue != newValue) {
        SetWorldSize(worldWidth * oldValue / newValue, worldHeight * oldValue / newValue, false);
        return true;
    }
    return false;
}

bool CPageLayout::SetUnitValue(double oldValue, double newValue) {
    // Works like SetScale on the other factor of the scale product, so the size on paper is kept
    // here too.
    unitValue = newValue;
    if (oldValue > 0 && newValue > 0 && oldValue != newValue) {
        SetWorldSize(worldWidth * oldValue / newValue, worldHeight * oldValue / newValue, false);
        return true;
    }
    return false;
}

void CPageLayout::SetPaperSize(int width, int height, bool recalc) {
    paperWidth = width;
    paperHeight = height;
    // Margins must be fitted to the new paper before the recount, which divides by the printable
    // size that depends on them.
    ClampMargins();
    if (recalc)
        RecalcPages();
}

// Swaps paper width and height when the flag changes. The margins keep their sides and aren't
// turned with the sheet, though SetPaperSize clears a pair that no longer fits.
void CPageLayout::SetLandscape(bool turned, bool recalc) {
    if (turned == (landscape != 0))
        return;
    landscape = landscape != 0 ? 0 : 1;
    SetPaperSize(paperHeight, paperWidth, recalc);
}

void CPageLayout::SetWorldSize(double width, double height, bool recalc) {
    // A negative size becomes 0.1, but zero is stored as it is; IsValid then fails and a recount
    // leaves one page.
    worldWidth = width < 0 ? 0.1 : width;
    worldHeight = height < 0 ? 0.1 : height;
    if (recalc)
        RecalcPages();
}

void CPageLayout::SetWorldOrientation(bool turned, bool recalc) {
    // A square world counts as upright.
    const bool worldLandscape = worldHeight < worldWidth;
    if (worldLandscape != turned)
        SetWorldSize(worldHeight, worldWidth, recalc);
}

void CPageLayout::SetWorldFromExtents(const Extents* extents, bool recalc, bool center) {
    if (extents == nullptr)
        return;
    // The origin is set to the lower corner first; centring comes last because it depends on the
    // world size and, with recalc, on the fresh page counts.
    originX = extents->x1;
    originY = extents->y1;
    SetWorldSize(static_cast<double>(extents->x2) - extents->x1, static_cast<double>(extents->y2) - extents->y1,
                 recalc);
    if (center)
        CenterOnExtents(extents);
}

// Stretches the world to fill the current sheets exactly, without changing their number. Two
// across with 195.9 mm printable and margins of 10 + 10 give 411.8 mm on paper, and CountPages
// would again get (411.8 - 20) / 195.9 = 2.
void CPageLayout::ResetWorldToPages() {
    if (worldWidth < 0)
        worldWidth = 0.1;
    if (worldHeight < 0)
        worldHeight = 0.1;
    double x1, y1, x2, y2;
    if (GetSheetSetRect(&x1, &y1, &x2, &y2)) {
        worldWidth = x2 - x1;
        worldHeight = y2 - y1;
    }
}

void CPageLayout::SetOriginFromVertex(const Vertex* vertex) {
    if (vertex == nullptr)
        return;
    originX = vertex->x;
    originY = vertex->y;
}

void CPageLayout::SetWorldSizeFromCorner(const Vertex* vertex, bool recalc) {
    if (vertex == nullptr)
        return;
    // The vertex is taken as the upper right corner against the current origin, so the origin must
    // be set first. A vertex level with, below or left of it changes nothing.
    const double dx = vertex->x - originX;
    if (dx <= 0)
        return;
    const double dy = vertex->y - originY;
    if (dy > 0)
        SetWorldSize(dx, dy, recalc);
}

// ---- the drawing ----

void CPageLayout::RefreshScale(Drawing* drawing) {
    double value = 1.0;
    if (drawing != nullptr) {
        char text[256] = {};
        DrawingGetScaleString(drawing, text, sizeof text);
        value = DrawingGetScaleValue(drawing, text);
        // A scale text that yields no positive value is replaced by "1 : 1" in the drawing as well
        // as here, so that text and value agree afterwards.
        if (value <= 0) {
            DrawingSetScaleString(drawing, "1 : 1");
            scaleString = "1 : 1";
            value = 1.0;
        } else {
            scaleString = text;
        }
    }
    // Goes through SetScale and not a plain assignment, so the current world size is converted
    // with the scale.
    SetScale(scaleValue, value);
}

void CPageLayout::RefreshUnitValue(Drawing* drawing, uint16_t unitVariable) {
    // Stays 1 when there is no variable table or the variable id is 0, so drawing units then count
    // as millimetres before scaling.
    double value = 1.0;
    Table* variables = VariablesOf(drawing);
    if (variables != nullptr && unitVariable != 0)
        UnitsGetLUnitValue(variables, unitVariable, &value);
    SetUnitValue(unitValue, value);
}

void CPageLayout::LoadFromDrawing(Drawing* drawing) {
    if (drawing == nullptr)
        return;
    // Margins and paper must be in place before the printer is asked, because SetFromPrinter looks
    // for a match to the paper stored here.
    DrawingGetPaperMargins(drawing, &marginLeft, &marginTop, &marginRight, &marginBottom);
    int32_t width = 0;
    int32_t height = 0;
    DrawingGetPaperSize(drawing, &width, &height);
    paperWidth = std::max(width, 0);
    paperHeight = std::max(height, 0);
    RefreshScale(drawing);
    RefreshUnitValue(drawing, var::kLUName);
    platform::PrinterMode mode;
    platform::PrinterNames names;
    // With no device context the unprintable borders are reset to 0. The drawing's paper is kept
    // if the printer offers it; otherwise the printer's own paper replaces it. Without a default
    // printer the drawing's paper simply stays.
    if (platform::Printers().GetDefaultPrinter(&mode, &names))
        SetFromPrinter(&mode, &names, nullptr, false, true);
    double dx = 0;
    double dy = 0;
    if (Table* variables = VariablesOf(drawing)) {
        Vertex low{};
        Vertex high{};
        TableGetVertexVar(variables, var::kLimMin, &low);
        TableGetVertexVar(variables, var::kLimMax, &high);
        originX = low.x;
        originY = low.y;
        dx = high.x - low.x;
        dy = high.y - low.y;
    }
    Graphic* root = DrawingGetGraphic(drawing);
    // The stored limits win when they span a positive area. Failing that, the world is put around
    // the drawing's graphics and centred on them, and an empty drawing gets a world of one sheet.
    if (dx > 0 && dy > 0) {
        SetWorldSize(dx, dy, true);
    } else if (root != nullptr && GraphicCount(root, 0, 1) >= 1) {
        Extents* box = ExtentsNewEx();
        if (box == nullptr)
            throw std::bad_alloc();
        if (GraphicGetExtentsExSel(root, nullptr, 1, box, 0) != 0)
            SetWorldFromExtents(box, true, true);
        ExtentsDispose(&box);
    } else {
        pagesAcross = pagesDown = 1;
        // Needs the counts of 1 set just before, since it sizes the world from them.
        ResetWorldToPages();
    }
}

void CPageLayout::SaveToDrawing(Drawing* drawing) const {
    if (drawing == nullptr)
        return;
    DrawingSetPaperMargins(drawing, marginLeft, marginTop, marginRight, marginBottom);
    DrawingSetPaperSize(drawing, paperWidth, paperHeight);
    Table* variables = VariablesOf(drawing);
    // The limits are stored as two corners, origin and origin plus size, from which
    // LoadFromDrawing takes the difference. A world without area is not written, so the drawing
    // keeps its former limits.
    if (variables != nullptr && worldWidth > 0 && worldHeight > 0) {
        Vertex corner{};
        corner.flags = VF_DEFAULT;
        corner.x = originX;
        corner.y = originY;
        TableSetVertexVar(variables, var::kLimMin, &corner);
        corner.x = originX + worldWidth;
        corner.y = originY + worldHeight;
        TableSetVertexVar(variables, var::kLimMax, &corner);
    }
    // The scale text is stored only if the drawing can read a nonzero value from it.
    if (DrawingGetScaleValue(drawing, scaleString.c_str()) != 0)
        DrawingSetScaleString(drawing, scaleString.c_str());
}

// ---- the printer ----

void GetDevicePrintMargins(const platform::DeviceContext* dc, double* left, double* top, double* right,
                           double* bottom) {
    *left = *top = *right = *bottom = 0;
    // The outputs are zeroed beforehand, so both early returns report no borders. A resolution of
    // 0 would otherwise be a divisor below.
    if (dc == nullptr)
        return;
    using platform::DeviceCap;
    const int dpiX = dc->GetDeviceCaps(DeviceCap::LogPixelsX);
    const int dpiY = dc->GetDeviceCaps(DeviceCap::LogPixelsY);
    if (dpiX == 0 || dpiY == 0)
        return;
    const int offX = dc->GetDeviceCaps(DeviceCap::PhysicalOffsetX);
    const int offY = dc->GetDeviceCaps(DeviceCap::PhysicalOffsetY);
    const int physW = dc->GetDeviceCaps(DeviceCap::PhysicalWidth);
    const int physH = dc->GetDeviceCaps(DeviceCap::PhysicalHeight);
    const int horz = dc->GetDeviceCaps(DeviceCap::HorzRes);
    const int vert = dc->GetDeviceCaps(DeviceCap::VertRes);
    int r = 0;
    int b = 0;
    if (physW != 0 && physH != 0) {
        // The right border is what remains of the physical width after the left offset and the
        // printable pixels; the bottom one is found likewise.
        r = physW - horz - offX;
        b = physH - vert - offY;
        // A negative remainder means the printable size is turned against the physical one, so the
        // two are paired crosswise. Physical 5100 x 6600, printable 6400 x 4900 and offsets of 100
        // give -1400 at first, then 100 on both sides; at 600 dpi that is about 4.23 mm.
        if (r < 0 || b < 0) {
            b = physH - offY - horz;
            r = physW - offX - vert;
        }
        r = std::max(r, 0);
        b = std::max(b, 0);
    }
    *left = offX * 25.4 / dpiX;
    *right = r * 25.4 / dpiX;
    *top = offY * 25.4 / dpiY;
    *bottom = b * 25.4 / dpiY;
}

void RaiseMarginsToDevice(double* left, double* top, double* right, double* bottom, double deviceLeft,
                          double deviceTop, double deviceRight, double deviceBottom) {
    *left = std::max(*left, deviceLeft);
    *top = std::max(*top, deviceTop);
    *right = std::max(*right, deviceRight);
    *bottom = std::max(*bottom, deviceBottom);
}

bool CPageLayout::ReadDeviceMargins(const platform::DeviceContext* printerDc) {
    // Without a context the borders read earlier are kept, whereas GetDevicePrintMargins would set
    // them to 0.
    if (printerDc == nullptr)
        return false;
    GetDevicePrintMargins(printerDc, &unprintableLeft, &unprintableTop, &unprintableRight, &unprintableBottom);
    return true;
}

bool CPageLayout::MarginsOutsidePrintable() const {
    const double borders[4] = {unprintableLeft, unprintableTop, unprintableRight, unprintableBottom};
    const double margins[4] = {marginLeft, marginTop, marginRight, marginBottom};
    for (int i = 0; i < 4; ++i)
        if (!FuzzyEqual(borders[i], margins[i]) && borders[i] > margins[i])
            return true;
    return false;
}

void CPageLayout::RaiseToDeviceMargins(double* left, double* top, double* right, double* bottom) const {
    RaiseMarginsToDevice(left, top, right, bottom, unprintableLeft, unprintableTop, unprintableRight,
                         unprintableBottom);
}

void CPageLayout::AdjustMarginsToPrintable(bool recalc) {
    // Margins can only grow here and aren't checked against the paper. If they no longer fit,
    // RecalcPages finds the layout invalid and leaves one page.
    RaiseToDeviceMargins(&marginLeft, &marginTop, &marginRight, &marginBottom);
    if (recalc)
        RecalcPages();
}

bool GetPrinterPaperSize(const platform::PrinterMode* mode, const platform::PrinterNames* names, int* width,
                         int* height, int* orientation, int* paperId) {
    // Tries three sources in turn: the standard table, the printer's own paper list, and the width
    // and length in the settings. The outputs are written only on success, so a caller's values
    // survive a false answer.
    int w = 0, h = 0, orient = 1, id = platform::kDmPaperUser;
    if (mode == nullptr)
        return false;
    PrinterPaperCaps caps;
    caps.Load(mode, names);
    bool found = false;
    if ((mode->fields & platform::kDmPaperSize) != 0 && mode->paperSize >= 1 && mode->paperSize <= 68) {
        const BuiltinPaperSize* row = BuiltinById(mode->paperSize);
        // Rows 48 and 49 have no size, so those ids pass on to the printer's list.
        if (row != nullptr && row->width != 0 && row->height != 0) {
            w = row->width;
            h = row->height;
            id = row->id;
            found = true;
        }
    }
    if (!found && mode->paperSize != platform::kDmPaperUser) {
        const int index = caps.FindId(mode->paperSize);
        if (index >= 0) {
            const auto& size = caps.paperSizes[static_cast<size_t>(index)];
            if (size.first != 0 && size.second != 0) {
                w = size.first;
                h = size.second;
                id = mode->paperSize;
                found = true;
            }
        }
    }
    // The id stays kDmPaperUser here, because the size comes from the settings' own fields and
    // belongs to no listed paper.
    if (!found) {
        if ((mode->fields & platform::kDmOrientation) == 0)
            return false;
        w = mode->paperWidth;
        h = mode->paperLength;
    }
    if ((mode->fields & platform::kDmOrientation) != 0)
        orient = mode->orientation;
    // The sizes found above are for orientation 1, so other orientations swap them: id 9 turned
    // gives 2970 x 2100.
    if (orient != 1)
        std::swap(w, h);
    *width = w;
    *height = h;
    *orientation = orient;
    *paperId = id;
    return true;
}

bool CPageLayout::MatchPrinterPaper(const platform::PrinterMode* mode, const platform::PrinterNames* names) {
    if (paperWidth == 0 || paperHeight == 0)
        return false;
    // Sets paperId and landscape even when the answer is false, so a caller must then set both
    // anew, as SetFromPrinter does.
    paperId = platform::kDmPaperUser;
    landscape = 0;
    // The size as it lies is tried before the turned one. 2970 x 2100 matches row 9 only when
    // turned and sets landscape, while 4318 x 2794 matches row 4 directly and leaves it 0.
    if (const BuiltinPaperSize* row = BuiltinBySize(paperWidth, paperHeight)) {
        paperId = row->id;
    } else if (const BuiltinPaperSize* turned = BuiltinBySize(paperHeight, paperWidth)) {
        paperId = turned->id;
        landscape = 1;
    }
    PrinterPaperCaps caps;
    if (!caps.Load(mode, names))
        return false;
    // A standard id counts only if this printer lists it. Otherwise the guess is dropped and the
    // printer's list is searched by size, again upright first and then turned.
    if (paperId != platform::kDmPaperUser && caps.FindId(paperId) >= 0)
        return true;
    paperId = platform::kDmPaperUser;
    landscape = 0;
    int index = caps.FindSize(paperWidth, paperHeight);
    if (index < 0) {
        index = caps.FindSize(paperHeight, paperWidth);
        if (index >= 0)
            landscape = 1;
    }
    if (index < 0)
        return false;
    paperId = caps.paperIds[static_cast<size_t>(index)];
    return true;
}

bool CPageLayout::SetFromPrinter(const platform::PrinterMode* mode, const platform::PrinterNames* names,
                                 const platform::DeviceContext* printerDc, bool takeAsIs, bool recalc) {
    // Borders of an earlier printer must not linger, so they are cleared even when no context is
    // given to read new ones.
    unprintableLeft = unprintableTop = unprintableRight = unprintableBottom = 0;
    if (printerDc != nullptr)
        ReadDeviceMargins(printerDc);
    // On a match the layout keeps its paper, and SetPaperSize is called with the same size just to
    // fit the margins and, if asked, recount.
    if (!takeAsIs && paperWidth > 0 && paperHeight > 0 && MatchPrinterPaper(mode, names)) {
        SetPaperSize(paperWidth, paperHeight, recalc);
        return true;
    }
    // Clears what a failed match may have left behind. If the printer gives no size either, paper
    // width and height stay unchanged.
    paperId = platform::kDmPaperUser;
    landscape = 0;
    int w = 0, h = 0, orientation = 1, id = 0;
    if (!GetPrinterPaperSize(mode, names, &w, &h, &orientation, &id)) {
        paperId = platform::kDmPaperUser;
        return false;
    }
    paperId = id;
    landscape = orientation != 1 ? 1 : 0;
    // Keeps the way the layout's sheet lies. A layout of 2970 x 2100 on a printer set to 2159 x
    // 2794 upright counts as turned, so the paper becomes 2794 x 2159 and landscape 1. With
    // takeAsIs, or when either sheet is square, the printer's size is used as it lies.
    const bool turned = (h < w && paperWidth < paperHeight) || (w < h && paperHeight < paperWidth);
    if (!takeAsIs && turned) {
        landscape = orientation == 1 ? 1 : 0;
        SetPaperSize(h, w, recalc);
    } else {
        SetPaperSize(w, h, recalc);
    }
    return true;
}

bool CPageLayout::ApplyToDevMode(platform::PrinterMode* mode, const platform::PrinterNames* names) const {
    if (names == nullptr || mode == nullptr)
        return false;
    platform::PrinterService& printers = platform::Printers();
    // Stops before any settings are built if the printer can't be opened; *mode is left untouched
    // on each failure.
    if (!printers.OpenPrinter(names->device))
        return false;
    platform::PrinterMode built;
    built.deviceName = names->device;
    built.orientation = landscape != 0 ? platform::kDmOrientLandscape : platform::kDmOrientPortrait;
    if (paperId != 0 && paperId != platform::kDmPaperUser) {
        built.fields = platform::kDmPaperSize | platform::kDmOrientation;
        built.paperSize = paperId;
    } else {
        // Without a listed id the size itself is sent. Length and width describe the upright
        // sheet, so a landscape layout swaps them back: paper 2794 x 2159 goes out as length 2794
        // and width 2159.
        built.fields = platform::kDmPaperWidth | platform::kDmPaperLength | platform::kDmOrientation;
        built.paperLength = landscape != 0 ? paperWidth : paperHeight;
        built.paperWidth = landscape != 0 ? paperHeight : paperWidth;
    }
    platform::PrinterMode merged;
    if (!printers.MergeMode(*names, built, &merged))
        return false;
    // Puts the requested paper id back over whatever the merge returned for it.
    merged.paperSize = built.paperSize;
    *mode = merged;
    return true;
}

bool GetDefaultPrinterPaperSize(int* width, int* height, int* orientation, int* paperId) {
    platform::PrinterMode mode;
    platform::PrinterNames names;
    if (!platform::Printers().GetDefaultPrinter(&mode, &names))
        return false;
    return GetPrinterPaperSize(&mode, &names, width, height, orientation, paperId);
}

std::string GetDriverFileName(const platform::PrinterNames* names) {
    // A null argument gives an empty name without the extension.
    return names != nullptr ? names->driver + ".DRV" : std::string();
}

// ---- the page outline ----

void AddOutlineRectangle(Graphic* group, double x1, double y1, double x2, double y2, bool firstPen, bool close,
                         bool addFirstCorner, bool rightEdge, bool topEdge) {
    // The pen flag on a vertex decides whether the edge ending at it is drawn, so it is set before
    // the vertex is added. The corners run lower left, lower right, upper right, upper left and,
    // with close, back to the start.
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = x1;
    v.y = y1;
    SetPenDown(v, firstPen);
    // Without the first corner the path begins at the lower right, and firstPen applies to that
    // vertex. With it, firstPen applies to the corner and the bottom edge is drawn.
    if (addFirstCorner) {
        GraphicVertexAdd(group, &v);
        SetPenDown(v, true);
    }
    v.x = x2;
    GraphicVertexAdd(group, &v);
    SetPenDown(v, rightEdge);
    v.y = y2;
    GraphicVertexAdd(group, &v);
    SetPenDown(v, topEdge);
    v.x = x1;
    GraphicVertexAdd(group, &v);
    if (close) {
        SetPenDown(v, true);
        v.y = y1;
        GraphicVertexAdd(group, &v);
    }
}

Graphic* BuildPaperOutline(const CPageLayout& layout, Graphic* oldOutline, Drawing* drawing) {
    // The pointer is a copy, so the caller's own still holds the old address and must be replaced
    // by the returned outline.
    if (oldOutline != nullptr)
        GraphicDispose(&oldOutline);
    // All five groups are created before anything is drawn into them, so a failed allocation can
    // dispose of those already made and throw without leaving a half-built outline.
    Graphic* made[5] = {};
    for (Graphic*& g : made) {
        g = GraphicNewEx(GK_GROUP, nullptr, 0);
        if (g == nullptr) {
            for (Graphic*& each : made)
                if (each != nullptr)
                    GraphicDispose(&each);
            throw std::bad_alloc();
        }
    }
    Graphic* outline = made[0];
    Graphic* world = made[1];
    Graphic* sheetSet = made[2];
    Graphic* cutOff = made[3];
    Graphic* pages = made[4];
    GraphicAttach(outline, drawing);

    int page = 1;
    for (int row = 0; row < layout.pagesDown; ++row) {
        for (int column = 0; column < layout.pagesAcross; ++column, ++page) {
            double x1, y1, x2, y2;
            // A page without a usable area is skipped, but the loop header still advances the page
            // number, so it stays in step with row and column.
            if (!layout.GetPagePrintRect(page, false, false, &x1, &y1, &x2, &y2))
                continue;
            double cx1, cy1, cx2, cy2;
            // Compares the clipped area with the full one: where the world ends inside a page, the
            // edges at that end go to a group of their own.
            if (layout.GetPagePrintRect(page, false, true, &cx1, &cy1, &cx2, &cy2)) {
                const bool cutRight = FuzzyLess(cx2, x2);
                const bool cutTop = FuzzyLess(cy2, y2);
                if (cutRight || cutTop)
                    AddOutlineRectangle(cutOff, cx1, cy1, cx2, cy2, page == 1, false, false, cutRight, cutTop);
            }
            // Draws shared edges once. Bottom edges belong to the first row and left edges to the
            // first column; other pages add just their right and top edges, since the page before
            // or below has already drawn the rest.
            AddOutlineRectangle(pages, x1, y1, x2, y2, page == 1, column == 0, row == 0, true, true);
        }
    }
    double sx1, sy1, sx2, sy2;
    if (layout.GetSheetSetRect(&sx1, &sy1, &sx2, &sy2))
        AddOutlineRectangle(sheetSet, sx1, sy1, sx2, sy2, true, true, true, true, true);
    AddOutlineRectangle(world, layout.originX, layout.originY, layout.originX + layout.worldWidth,
                        layout.originY + layout.worldHeight, true, true, true, true, true);

    // The world rectangle stays in the outline as vertices with no drawn edges; the set of sheets
    // gets the same treatment below.
    ClearPenDown(world);
    GraphicAdd(outline, world);
    GraphicSetPenColor(sheetSet, 0x00FF00);
    GraphicAdd(outline, sheetSet);
    ClearPenDown(sheetSet);

    if (Table* styles = drawing != nullptr ? LineStyleGetHandle(drawing) : nullptr) {
        TableEntryCursor cursor = 0;
        const TableEntryID dashed = TableEntryGetIDFirst(styles, &cursor, "DASHED");
        // If the drawing has no DASHED style, both groups keep the pen style they were created
        // with.
        if (dashed != 0)
            for (Graphic* g : {pages, cutOff}) {
                GraphicSetScaleSystem(g, 2);
                GraphicSetPenStyle(g, static_cast<uint16_t>(dashed));
                GraphicSetPenScale(g, 0.1);
            }
    }
    GraphicSetPenColor(cutOff, 0x8080FF);
    // An empty group is disposed of here because it never joins the outline, which would otherwise
    // hold it.
    if (GraphicVertexCount(cutOff, 0, 0) > 0)
        GraphicAdd(outline, cutOff);
    else
        GraphicDispose(&cutOff);
    GraphicSetPenColor(pages, 0x808080);
    GraphicAdd(outline, pages);
    return outline;
}

void DrawGraphicInViewport(Graphic* graphic, Drawing* drawing, Viewport* viewport) {
    if (graphic == nullptr || viewport == nullptr)
        return;
    // The graphic's drawing and the viewport's drawing are both noted before they are switched,
    // and put back after the draw call, so the caller finds both as they were. A graphic already
    // attached to this drawing isn't attached again.
    Drawing* owner = GraphicGetDrawing(graphic);
    const bool reattach = owner != drawing;
    if (reattach)
        GraphicAttach(graphic, drawing);
    Drawing* viewportDrawing = ViewportGetDrawing(viewport);
    ViewportSetDrawing(viewport, drawing);
    GraphicDrawEx2(graphic, nullptr, viewport, DRAW_MODE_BY_STATE, 0);
    ViewportSetDrawing(viewport, viewportDrawing);
    if (reattach)
        GraphicAttach(graphic, owner);
}
