// The linear dimension tools: Rotated (32836) asks for the extension-line direction as two points,
// then for the two extension-line origins (or a picked segment or entity, the drawing's
// dimensioning mode) and a point on the dimension line; Horizontal (32789), Vertical (32794) and
// Parallel (32790) preset the direction. The committed graphic of the method "KDW25DIMLIN" holds six
// vertices: the direction reference, the two origins (link points), the dimension-line location and
// two copies of it.
#pragma once

#include "Tools/Draw/DimensionTool.h"

// The "$$ArrowInside" of the last linear dimension committed or picked by any linear tool (1 at
// program start).
uint16_t& LastArrowsInside();
// Reads it from the dimension, which becomes its drawing's last linear dimension.
void ReadArrowsInside(Graphic* dimension);

class CRotatedDimensionTool : public CDimensionTool {
public:
    CRotatedDimensionTool();
    ~CRotatedDimensionTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int StepBack() override;
    int WantsSnap() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override { return 29348 + step_; }
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;
    void RedrawPreview() override;
    virtual int DisposeHelpers();

    static constexpr unsigned kPresetClick = 0x8000;

    Graphic* GetDirectionLine() const { return direction_; }
    Graphic* GetPickedEntity() const { return picked_; }
    int GetMeasureMode() const { return measureMode_; }
    bool InPickMode() const { return pickMode_ != 0; }

protected:
    CRotatedDimensionTool(int commandId);
    void ShowDirection();
    void HideDirection();
    int DrawingMode() const;
    void SetDrawingMode(int mode);
    // The pick steps 5 (segment) and 6 (entity).
    int PickOrigins(double x, double y, bool segment);
    int CommitLinear();
    uint32_t MenuItem(int index);

    double typedDirectionAngle_ = 0;
    Graphic* picked_ = nullptr;
    double directionAngle_ = 0;
    int measureMode_ = 2;
    Graphic* direction_ = nullptr;
    int pickMode_ = 0;
    int directionShown_ = 0;
    int menuScan_ = 0;
};

// Horizontal, Vertical and Parallel: the Rotated tool with two preset direction clicks.
class CPresetDimensionTool : public CRotatedDimensionTool {
public:
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int WantsSnap() override;
    int OnFinish() override { return CDimensionTool::OnFinish(); }
    Vertex* GetCurrentPoint() override { return nullptr; }
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int IsAtFirstStep() override { return step_ == 0 || step_ == 5 || step_ == 6; }

protected:
    struct Preset {
        double x1, y1, x2, y2;
        double directionAngle;
        int measureMode;
        int helpIds[5];
    };
    CPresetDimensionTool(int commandId, const Preset& preset) : CRotatedDimensionTool(commandId), preset_(preset) {}
    // The Rotated reset with this tool's direction angle and measure mode.
    int Reset(Drawing* drawing);
    int RunPresetClicks();

    Preset preset_;
};

class CHorizontalDimensionTool : public CPresetDimensionTool {
public:
    CHorizontalDimensionTool();
};

class CVerticalDimensionTool : public CPresetDimensionTool {
public:
    CVerticalDimensionTool();
};

class CParallelDimensionTool : public CPresetDimensionTool {
public:
    CParallelDimensionTool();
    int WantsSnap() override;
    Vertex* GetCurrentPoint() override { return step_ == 3 ? anchor_ : nullptr; }
};
