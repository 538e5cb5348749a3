// The double-line tools (custom entities of the double-line plug-in, method "KDW25DBLLINE", with
// the "DoubleLine Properties" style) and the Irregular Polygon tools. Each double tool is a line,
// rectangle, parallel, perpendicular or polygon tool whose graphics carry the double-line method;
// Double Line, Double Multiline and the Irregular Polygon have steps of their own.
#pragma once

#include "Tools/Draw/LineTools.h"
#include "Tools/Draw/RectangleTools.h"

// 32809: one double line of two points.
class CDoubleLineTool : public CLineTool {
public:
    CDoubleLineTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29291 : 29292; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

// 32811: connected double lines, one entity that grows a segment per click. The multiline's steps,
// local menu and Cancel, with the line tool's prompts and no meaning for a double click.
class CDoubleMultilineTool : public CMultilineTool {
public:
    CDoubleMultilineTool();

    int GetPromptId() override { return step_ == 0 ? 28673 : 28674; }
    int GetPromptHelpId() override { return step_ == 0 ? 29297 : 29298; }
    int OnDoubleClick() override { return 0; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    Graphic* GetCommitted() const { return lastGraphic_; }
};

// 32814 and 33037: the rectangle tools' steps with double-line graphics.
class CDoubleRectangleTool : public CRectangleTool {
public:
    CDoubleRectangleTool();

    int GetPromptHelpId() override { return step_ == 0 ? 29299 : 29300; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

class CDoubleRotatedRectangleTool : public CRotatedRectangleTool {
public:
    CDoubleRotatedRectangleTool();

    int GetPromptHelpId() override { return 29303 + (step_ < 2 ? step_ : 2); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

// 32813 and 32810: the parallel and perpendicular line tools with double-line graphics.
class CDoubleParallelTool : public CParallelLineTool {
public:
    CDoubleParallelTool();

    int OnPoint(double x, double y, unsigned keys) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29293 : 29294; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

class CDoublePerpendicularTool : public CPerpendicularLineTool {
public:
    CDoublePerpendicularTool();

    int OnPoint(double x, double y, unsigned keys) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29295 : 29296; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

// 32804: a free-form closed polygon, in the drawing from the second click on and one vertex more per
// click; the ring stays closed through its first vertex, which always repeats the newest point.
class CIrregularPolygonTool : public CLineTool {
public:
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override;
    int CanDrag() override { return 0; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    int OnEnter() override;
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29386 : 29387; }
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;

    Graphic* GetCommitted() const { return lastGraphic_; }

private:
    uint32_t MenuItem(int index);
    void Invalidate(Graphic* graphic);
    int menuScan_ = 0;
};

// 32815: the irregular polygon as a closed double line.
class CDoubleIrregularPolygonTool : public CIrregularPolygonTool {
public:
    CDoubleIrregularPolygonTool();

    int GetPromptHelpId() override { return step_ == 0 ? 29289 : 29290; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};
