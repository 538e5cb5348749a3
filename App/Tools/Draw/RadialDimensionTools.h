// Diameter (32792, method "KDW25DIMDIA") and Radius (32791, "KDW25DIMRAD") dimension an arc, circle
// or ellipse in two clicks: the first picks the curve and fixes the measured point on it in the
// click's direction, the second places the text. The dimension's five vertices: the centre, the
// point on the curve, the text location and two copies of the point on the curve.
#pragma once

#include "Tools/Draw/DimensionTool.h"

class CDiameterDimensionTool : public CDimensionTool {
public:
    CDiameterDimensionTool() : CDiameterDimensionTool(32792, "KDW25DIMDIA", 29336) {}
    ~CDiameterDimensionTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int WantsSnap() override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override { return step_ == 1 ? 28771 : 28770; }
    int GetPromptHelpId() override { return helpBase_ + (step_ == 0 ? 0 : step_ == 1 ? 1 : 2); }
    virtual int DisposeHelpers();

    Graphic* GetPickedArc() const { return pickedArc_; }

protected:
    CDiameterDimensionTool(int commandId, const char* method, int helpBase)
        : CDimensionTool(commandId, method), helpBase_(helpBase) {}

    Graphic* pickedArc_ = nullptr;
    int helpBase_;
};

class CRadiusDimensionTool : public CDiameterDimensionTool {
public:
    CRadiusDimensionTool() : CDiameterDimensionTool(32791, "KDW25DIMRAD", 29345) {}
};
