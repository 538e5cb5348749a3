/*
 * Maps a command id to a newly allocated creation tool. The switch covers the tools built directly
 * here; other ids go to the curve factory and then to the dimension factory, whose answer is
 * returned as it is. No pointer is kept here, so the caller owns the result.
 */
#include "Tools/Draw/DrawToolFactory.h"

#include "Tools/Draw/CurveTools.h"
#include "Tools/Draw/CurveToolSupport.h"
#include "Tools/Draw/DimensionTool.h"
#include "Tools/Draw/DoubleLineTools.h"
#include "Tools/Draw/LineTools.h"
#include "Tools/Draw/PointTool.h"
#include "Tools/Draw/PolygonTools.h"
#include "Tools/Draw/RectangleTools.h"
#include "Tools/Draw/TextTool.h"

CTool* CreateDrawTool(int commandId) {
    switch (commandId) {
    case 32798: return new CLineTool;
    case 32802: return new CMultilineTool;
    case 32805: return new CParallelLineTool;
    case 32800: return new CPerpendicularLineTool;
    case 32806: return new CRectangleTool;
    case 32831: return new CRotatedRectangleTool;
    case 32803: return new CPolygonTool;
    case 32812: return new CDoublePolygonTool;
    case 32809: return new CDoubleLineTool;
    case 32811: return new CDoubleMultilineTool;
    case 32814: return new CDoubleRectangleTool;
    case 33037: return new CDoubleRotatedRectangleTool;
    case 32813: return new CDoubleParallelTool;
    case 32810: return new CDoublePerpendicularTool;
    case 32815: return new CDoubleIrregularPolygonTool;
    case 32804: return new CIrregularPolygonTool;
    case 32787: return new CSplineTool;
    case 32786: return new CBezierTool;
    case 32822: return new CSketchTool;
    // One class serves the five point commands and the argument 0 to 4 tells them apart; 33033
    // lies outside the run of the other four ids.
    case 32818: return new CPointTool(0);
    case 32819: return new CPointTool(1);
    case 32820: return new CPointTool(2);
    case 32821: return new CPointTool(3);
    case 33033: return new CPointTool(4);
    case 32823: return new CTextTool;
    default: break;
    }
    // Tried before the dimension factory, which gets only the ids refused here.
    if (CTool* tool = CreateCurveTool(commandId))
        return tool;
    return CreateDimensionTool(commandId);
}
