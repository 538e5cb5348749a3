// The curve tools: Spline (32787) and Bezier (32786) click the control points of a curve entity of
// the curve plug-in (method "KDW30CURVE") as the Double Multiline adds vertices; each writes its curve
// type into the drawing's $SPLINETYPE once, at its first new graphic, and the new curves take it from
// there. Sketch (32822) records a free-hand stroke as a plain polyline while the button is held.
#pragma once

#include "Tools/Draw/DoubleLineTools.h"

class CCurveTool : public CDoubleMultilineTool {
public:
    int GetPromptHelpId() override { return helpBase_ + (step_ != 0 ? 1 : 0); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
    int NewGraphic() override;

    uint16_t GetPendingCurveType() const { return pendingType_; }

protected:
    CCurveTool(uint16_t curveType, int commandId, int helpBase);

private:
    uint16_t pendingType_;
    int helpBase_;
};

class CSplineTool : public CCurveTool {
public:
    CSplineTool() : CCurveTool(0, 32787, 29287) {}
};

class CBezierTool : public CCurveTool {
public:
    CBezierTool() : CCurveTool(1, 32786, 29285) {}
};

class CSketchTool : public CGraphicTool {
public:
    CSketchTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanDrag() override { return 1; }
    int FormatField(int, std::string*) override { return 0; }
    int OnFinish() override { return 0x4000; }
    int AllowsContextMenu() override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptHelpId() override { return 29421 + (step_ != 0 ? 1 : 0); }
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;

private:
    Vertex* previous_ = nullptr;
    Vertex* last_ = nullptr;
};
