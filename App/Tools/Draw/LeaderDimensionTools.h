// Leader (33035, method "KDW25DIMLEAD"): a string of points from an arrow point tied to the entity
// under it, ended by a double click or "Finish", with the Text field as its text. Datum (33034,
// "KDW25DIMDAT"): ordinate dimensions measured from a datum origin that the program keeps while it
// runs ("Set origin" moves it).
#pragma once

#include "Tools/Draw/DimensionTool.h"

class CLeaderDimensionTool : public CDimensionTool {
public:
    CLeaderDimensionTool() : CDimensionTool(33035, "KDW25DIMLEAD") {}

    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override { return CDimensionTool::StepBack(); }
    int WantsSnap() override { return 1; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnDoubleClick() override;
    Vertex* GetCurrentPoint() override { return anchor_; }
    int GetPromptId() override { return step_ == 0 ? 28784 : step_ == 1 ? 28785 : 28786; }
    int GetPromptHelpId() override { return step_ == 0 ? 29355 : step_ == 1 ? 29356 : 29357; }
    uint32_t GetFirstLocalMenuItem() override;
};

class CDatumDimensionTool : public CDimensionTool {
public:
    CDatumDimensionTool() : CDimensionTool(33034, "KDW25DIMDAT") {}

    int OnPoint(double x, double y, unsigned keys) override;
    int WantsSnap() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    Vertex* GetCurrentPoint() override { return nullptr; }
    int GetPromptId() override { return step_ == 0 ? 28787 : step_ == 1 ? 28788 : 28796; }
    int GetPromptHelpId() override { return step_ == 0 ? 29333 : step_ == 1 ? 29334 : 29335; }
    uint32_t GetFirstLocalMenuItem() override { return 37025 | (step_ == 1 ? 0 : kDisabled); }

    // The datum origin every datum tool measures from, for as long as the program runs.
    static double OriginX();
    static double OriginY();
    static void SetOrigin(double x, double y);

private:
    static constexpr uint32_t kDisabled = 0x20000;
};
