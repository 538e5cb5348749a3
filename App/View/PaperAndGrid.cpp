/*
 * Finds the paper as a rectangle in world units and draws the page outline and grid that go with
 * the drawing. GetPaperExtents prefers limits that span a positive width and height, and otherwise
 * divides the paper size by scale and unit; it writes the outputs only when it returns true.
 * DrawPageLayoutAndGrid works on the document's drawing in the caller's viewport, outline first,
 * and does nothing when one of them is missing.
 */
#include "View/PaperAndGrid.h"

#include "Document/KD25Doc.h"
#include "Model/Grid.h"
#include "Model/PageLayout.h"

#include <string>

#include "Common/VariableIds.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/KddbRecords.h"
#include "kddb/Paper.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

bool GetPaperExtents(Drawing* drawing, double* x1, double* y1, double* x2, double* y2) {
    if (drawing == nullptr)
        return false;
    Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    Vertex low{};
    Vertex high{};
    if (variables != nullptr && TableGetVertexVar(variables, var::kLimMin, &low) &&
        TableGetVertexVar(variables, var::kLimMax, &high) && high.x - low.x > 0 && high.y - low.y > 0) {
        *x1 = low.x, *y1 = low.y, *x2 = high.x, *y2 = high.y;
        return true;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!DrawingGetPaperSize(drawing, &width, &height) || width <= 0 || height <= 0)
        return false;
    // Paper millimetres per drawing unit: the scale times the unit's millimetres.
    char scaleText[256] = {};
    DrawingGetScaleString(drawing, scaleText, sizeof scaleText);
    double scale = DrawingGetScaleValue(drawing, scaleText);
    if (!(scale > 0))
        scale = 1.0;
    double unit = 1.0;
    if (variables != nullptr)
        UnitsGetLUnitValue(variables, var::kLUName, &unit);
    // An unusable unit counts as 1. At scale 0.5 with a unit of 10 millimetres f is 5, so a stored
    // width of 2970 becomes 297 / 5 = 59.4 drawing units.
    const double f = scale * (unit > 0 ? unit : 1.0);
    *x1 = 0;
    *y1 = 0;
    *x2 = width / 10.0 / f;
    *y2 = height / 10.0 / f;
    return true;
}

void DrawPageLayoutAndGrid(CKD25Doc* document, Viewport* viewport, platform::DeviceContext&, const KddbRect&) {
    if (document == nullptr || viewport == nullptr || document->GetDrawing() == nullptr)
        return;
    // The page outline with $PAGEMARGINS 0x01, then the grid when it is shown (and not too dense).
    if ((document->GetPageDisplay() & 1) != 0 && document->GetPaperOutline() != nullptr)
        DrawGraphicInViewport(document->GetPaperOutline(), document->GetDrawing(), viewport);
    CGrid* grid = document->GetGrid();
    if (grid != nullptr && grid->shown != 0)
        grid->Draw(document->GetDrawing(), viewport);
}
