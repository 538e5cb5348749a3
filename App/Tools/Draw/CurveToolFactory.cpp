// The arc, circle, ellipse, tangent-line and construction tools by command id.
#include "Tools/Draw/ArcTools.h"
#include "Tools/Draw/CircleTools.h"
#include "Tools/Draw/ConstructionTools.h"
#include "Tools/Draw/CurveToolSupport.h"
#include "Tools/Draw/EllipseTools.h"
#include "Tools/Draw/TangentArcTools.h"
#include "Tools/Draw/TangentCircleTools.h"
#include "Tools/Draw/TangentLineTools.h"

// Every call allocates a new object with its default state, so two calls with one id give two
// independent tools and the caller takes ownership of each. No drawing is passed in here; a tool
// gets its drawing through Start.
CTool* CreateCurveTool(int commandId) {
    switch (commandId) {
    case 32769:
        return new CArcCenterPointTool;
    case 32770:
        return new CArc2PointTool;
    case 32771:
        return new CEllipticalArcTool;
    case 32772:
        return new CArcTanLineTool;
    case 32773:
        return new CConcentricArcTool;
    case 32774:
        return new CArc3PointTool;
    // Ids are matched one by one, not as ranges: 32830 stands apart from 32774 in number, and an
    // id inside the run without a case, such as 32781, gives null.
    case 32830:
        return new CArc3PointInOrderTool;
    case 32775:
        return new CRotatedEllipticalArcTool;
    case 32776:
        return new CArcTan3ArcsTool;
    case 32777:
        return new CConcentricCircleTool;
    case 32778:
        return new CCircleCenterPointTool;
    case 32779:
        return new CCircle2PointTool;
    case 32780:
        return new CCircleTanLineTool;
    case 32782:
        return new CCircle3PointTool;
    case 32783:
        return new CCircleTan3ArcsTool;
    case 32784:
        return new CRotatedEllipseTool;
    case 32785:
        return new CEllipseTool;
    case 32832:
        return new CFixedRatioEllipseTool;
    case 32833:
        return new CFixedRatioEllipticalArcTool;
    case 32834:
        return new CCircleTanArcTool;
    case 32837:
        return new CArcTanArcTool;
    case 32799:
        return new CLineTanArcPointTool;
    case 32801:
        return new CLineTan2ArcsTool;
    case 32807:
        return new CLineTanArcTool;
    case 32835:
        return new CLineTanFromArcTool;
    case 32826:
        return new CConstructionLineTool;
    // Of the two neighbouring ids the lower one is the horizontal line, although its class derives
    // from the vertical one.
    case 32827:
        return new CHorizontalConstructionLineTool;
    case 32828:
        return new CVerticalConstructionLineTool;
    case 33038:
        return new CConstructionCircleTool;
    case 33039:
        return new CConstructionCircle2PointTool;
    case 33040:
        return new CConstructionCircle3PointTool;
    case 34125:
        return new CDeleteConstructionTool;
    // The null is an ordinary answer for an id that belongs to some other tool, so callers have to
    // test for it.
    default:
        return nullptr;
    }
}
