/*
 * Turns a command id into a new tool through a fixed table, with the draw and edit factories as
 * fallback for rows that hold no constructor. The row lookup comes first and acts as a gate: an id
 * without a row never reaches the factories. Whether a command is enabled is decided apart from
 * this, by a list of id ranges that doesn't look at the table. All data here is constant, so the
 * calls share no changing state.
 */
#include "View/ToolFactory.h"

#include <new>

#include "Tools/Draw/DrawToolFactory.h"
#include "Tools/Draw/LineTools.h"
#include "Tools/Edit/EditToolFactory.h"

namespace {

// Fits a default-constructed tool to the signature of the construct column, so the row's argument
// is dropped. The nothrow form gives null when memory runs out, but an exception from T's
// constructor would still pass through. The object is a fresh heap allocation that the caller
// takes over.
template <class T>
CTool* Make(int) {
    return new (std::nothrow) T;
}

// A row without a constructor has its tool made by its family's factory (CreateDrawTool,
// CreateEditTool); a command that neither knows builds nothing.
const ToolFactoryEntry kTools[] = {
    {32769, "CArcCenterPointTool", nullptr, 0},
    {32770, "CArc2PointTool", nullptr, 0},
    {32771, "CEllipticalArcTool", nullptr, 0},
    {32772, "CArcTanLineTool", nullptr, 0},
    {32773, "CConcentricArcTool", nullptr, 0},
    {32774, "CArc3PointTool", nullptr, 0},
    {32775, "CRotatedEllipticalArcTool", nullptr, 0},
    {32776, "CArcTan3ArcsTool", nullptr, 0},
    {32777, "CConcentricCircleTool", nullptr, 0},
    {32778, "CCircleCenterPointTool", nullptr, 0},
    {32779, "CCircle2PointTool", nullptr, 0},
    {32780, "CCircleTanLineTool", nullptr, 0},
    {32782, "CCircle3PointTool", nullptr, 0},
    {32783, "CCircleTan3ArcsTool", nullptr, 0},
    {32784, "CRotatedEllipseTool", nullptr, 0},
    {32785, "CEllipseTool", nullptr, 0},
    {32786, "CBezierTool", nullptr, 0},
    {32787, "CSplineTool", nullptr, 0},
    {32789, "CHorizontalDimensionTool", nullptr, 0},
    {32790, "CParallelDimensionTool", nullptr, 0},
    {32791, "CRadiusDimensionTool", nullptr, 0},
    {32792, "CDiameterDimensionTool", nullptr, 0},
    {32793, "CAngularDimensionTool", nullptr, 0},
    {32794, "CVerticalDimensionTool", nullptr, 0},
    {32798, "CLineTool", Make<CLineTool>, 0},
    {32799, "CLineTanArcPointTool", nullptr, 0},
    {32800, "CPerpendicularLineTool", Make<CPerpendicularLineTool>, 0},
    {32801, "CLineTan2ArcsTool", nullptr, 0},
    {32802, "CMultilineTool", Make<CMultilineTool>, 0},
    {32803, "CPolygonTool", nullptr, 0},
    {32804, "CIrregularPolygonTool", nullptr, 0},
    {32805, "CParallelLineTool", Make<CParallelLineTool>, 0},
    {32806, "CRectangleTool", nullptr, 0},
    {32807, "CLineTanArcTool", nullptr, 0},
    {32809, "CDoubleLineTool", nullptr, 0},
    {32810, "CDoublePerpendicularTool", nullptr, 0},
    {32811, "CDoubleMultilineTool", nullptr, 0},
    {32812, "CDoublePolygonTool", nullptr, 0},
    {32813, "CDoubleParallelTool", nullptr, 0},
    {32814, "CDoubleRectangleTool", nullptr, 0},
    {32815, "CDoubleIrregularPolygonTool", nullptr, 0},
    {32818, "CPointTool", nullptr, 0},
    {32819, "CPointTool", nullptr, 1},
    {32820, "CPointTool", nullptr, 2},
    {32821, "CPointTool", nullptr, 3},
    {32822, "CSketchTool", nullptr, 0},
    {32823, "CTextTool", nullptr, 0},
    {32826, "CConstructionLineTool", nullptr, 0},
    {32827, "CHorizontalConstructionLineTool", nullptr, 0},
    {32828, "CVerticalConstructionLineTool", nullptr, 0},
    {32830, "CArc3PointInOrderTool", nullptr, 0},
    {32831, "CRotatedRectangleTool", nullptr, 0},
    {32832, "CFixedRatioEllipseTool", nullptr, 0},
    {32833, "CFixedRatioEllipticalArcTool", nullptr, 0},
    {32834, "CCircleTanArcTool", nullptr, 0},
    {32835, "CLineTanFromArcTool", nullptr, 0},
    {32836, "CRotatedDimensionTool", nullptr, 0},
    {32837, "CArcTanArcTool", nullptr, 0},
    {33033, "CPointTool", nullptr, 4},
    {33034, "CDatumDimensionTool", nullptr, 0},
    {33035, "CLeaderDimensionTool", nullptr, 0},
    {33036, "CBaselineDimensionTool", nullptr, 0},
    {33037, "CDoubleRotatedRectangleTool", nullptr, 0},
    {33038, "CConstructionCircleTool", nullptr, 0},
    {33039, "CConstructionCircle2PointTool", nullptr, 0},
    {33040, "CConstructionCircle3PointTool", nullptr, 0},
    {33041, "CContinuousDimensionTool", nullptr, 0},
    {34001, "CStretchTool", nullptr, 0},
    {34002, "CLineLengthTool", nullptr, 0},
    {34003, "CMeetLinesTool", nullptr, 0},
    {34007, "CShrinkExtendLineTool", nullptr, 0},
    {34008, "CChamferTool", nullptr, 101},
    {34009, "CChamferTool", nullptr, 102},
    {34010, "CChamferTool", nullptr, 103},
    {34015, "CTrimTool", nullptr, 0},
    {34016, "CSplitEntityTool", nullptr, 0},
    {34100, "CLinearCopyTool", nullptr, 0},
    {34101, "CLinearFitCopyTool", nullptr, 0},
    {34102, "CArrayCopyTool", nullptr, 0},
    {34103, "CArrayFitCopyTool", nullptr, 0},
    {34104, "CRadialCopyTool", nullptr, 0},
    {34105, "CRadialFitCopyTool", nullptr, 0},
    {34106, "CMirrorCopyTool", nullptr, 0},
    {34107, "CZoomWindowTool", nullptr, 0},
    {34110, "CArcComplementTool", nullptr, 0},
    {34111, "CSplitArcTool", nullptr, 0},
    {34114, "CFilletTool", nullptr, 0},
    {34115, "CVectorCopyTool", nullptr, 0},
    {34116, "CAlignLineTool", nullptr, 0},
    {34117, "CReshapeTool", nullptr, 0},
    {34118, "CPointPanTool", nullptr, 0},
    {34119, "CVectorPanTool", nullptr, 0},
    {34120, "CRelocateOriginTool", nullptr, 0},
    {34121, "CMeet2LinesTool", nullptr, 0},
    {34122, "CTMeetDoubleLinesTool", nullptr, 0},
    {34123, "CXMeetDoubleLinesTool", nullptr, 0},
    {34124, "CSaveNamedViewTool", nullptr, 0},
    {34125, "CDeleteConstructionTool", nullptr, 0},
    {35999, "CSelectTool", nullptr, 0},
    {38174, "CSelectFenceTool", nullptr, 0},
};

// Both ends belong to the range, so a single command has first equal to last.
struct Range {
    unsigned first;
    unsigned last;
};

// These ranges and the table are separate lists, and a new command has to be considered in both.
// An id can be in one alone: 34004 and 34109 are enabled without a row, while 34100 to 34106 and
// 38174 have rows but lie outside the ranges.
const Range kEnabled[] = {
    {32769, 32780}, {32782, 32787}, {32789, 32794}, {32798, 32807}, {32809, 32815}, {32818, 32823},
    {32826, 32828}, {32830, 32837}, {33033, 33041}, {34001, 34004}, {34007, 34010}, {34015, 34016},
    {34107, 34107}, {34109, 34111}, {34114, 34114}, {34118, 34125}, {35999, 35999},
};

} // namespace

// The count is written without a check, so the pointer must not be null. The rows have static
// storage: they stay valid for the whole run and must not be freed.
const ToolFactoryEntry* ToolFactoryTable(std::size_t* count) {
    *count = sizeof kTools / sizeof kTools[0];
    return kTools;
}

// A linear search that returns the first match, so a second row with the same id would never be
// found. The result points into the table itself.
const ToolFactoryEntry* FindToolFactoryEntry(unsigned id) {
    for (const ToolFactoryEntry& entry : kTools) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// For 32798 the row holds Make<CLineTool>, which is called at once. For 32819 the constructor is
// null, so CreateDrawTool is asked, and CreateEditTool only if that gives null. For 32781 there is
// no row and the result is null straight away.
CTool* ConstructToolForCommand(unsigned id) {
    const ToolFactoryEntry* entry = FindToolFactoryEntry(id);
    if (entry == nullptr)
        return nullptr;
    // The argument column is used on this path only. The factories below receive just the id, so
    // they have to tell variants such as 32818 and 32819 apart by it.
    if (entry->construct != nullptr)
        return entry->construct(entry->argument);
    // The tool families make their own tools by command id.
    if (CTool* tool = CreateDrawTool(static_cast<int>(id)))
        return tool;
    return CreateEditTool(static_cast<int>(id));
}

// Zero and negative ids are turned away before the cast, which would make a huge unsigned number
// of a negative one.
CTool* ConstructToolForCommandId(int id) {
    return id > 0 ? ConstructToolForCommand(static_cast<unsigned>(id)) : nullptr;
}

// The ranges include both ends: 32780 and 32782 are enabled, but 32781 falls in the gap between
// the first two and is not. True doesn't promise that a tool can be built.
bool IsToolCommandEnabled(unsigned id) {
    for (const Range& range : kEnabled) {
        if (id >= range.first && id <= range.last)
            return true;
    }
    return false;
}
