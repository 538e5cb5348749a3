// Angular (32793, method "KDW25DIMANG") dimensions the sweep of a picked arc, the angle between two
// picked lines, or, through "Angle Node" (or a picked full circle), an angle given by its vertex and
// two end points clicked freely; the user then places the dimension arc, whose position chooses the
// measured sector.
#pragma once

#include "Tools/Draw/DimensionTool.h"

class CAngularDimensionTool : public CDimensionTool {
public:
    CAngularDimensionTool() : CDimensionTool(32793, "KDW25DIMANG") {}
    ~CAngularDimensionTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int WantsSnap() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    uint32_t GetFirstLocalMenuItem() override { return 37018 | (step_ == 0 ? 0 : 0x20000u); }
    virtual int DisposeHelpers();

    Graphic* GetNodeGuide() const { return nodeGuide_; }

private:
    void ShowNode();
    void HideNode();
    // The segment or arc under the click as a temporary graphic (the pick beeps when none).
    Graphic* PickSegmentAt(double x, double y, bool* outOfMemory);
    int PickFirst(double x, double y);
    int PickSecondLine(double x, double y);
    // Vertices 3, 4 and 5 of the three-point form at the point; vertex 3 follows the pointer.
    bool AddArcVertices(double x, double y);
    int Commit();

    Graphic* nodeGuide_ = nullptr;
    int nodeShown_ = 0;
};
