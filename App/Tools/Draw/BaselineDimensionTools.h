// Baseline (33036) and Continuous (33041) chain new linear dimensions onto a picked one: every
// click is the second origin of a new dimension, committed at once. A baseline dimension starts at
// the base origin and is stacked one dimension-line increment further out; a continuous dimension
// starts where the last one ended and stays on its line while the last one's arrows fitted inside.
#pragma once

#include "Tools/Draw/LinearDimensionTools.h"

class CChainDimensionTool : public CRotatedDimensionTool {
public:
    ~CChainDimensionTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int CanStepBack() override { return step_ != 5; }
    int WantsSnap() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    Vertex* GetCurrentPoint() override { return nullptr; }
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int IsAtFirstStep() override { return step_ == 5; }

    // Takes the dimension as the base of the chain, at the end nearer to the pick point.
    void SetBase(Graphic* dimension, double x, double y);
    bool HasBase() const { return !(referenceX_ == baseX_ && referenceY_ == baseY_); }

protected:
    CChainDimensionTool(int commandId, bool continuous, int helpBase)
        : CRotatedDimensionTool(commandId), continuous_(continuous), helpBase_(helpBase) {}
    // The origin the next dimension starts at: the base (baseline) or the other origin (continuous).
    double StartX() const { return continuous_ ? otherX_ : baseX_; }
    double StartY() const { return continuous_ ? otherY_ : baseY_; }
    int MakeDimension(double x, double y);
    double ReadDouble(uint32_t localId, double fallback);

    double referenceX_ = 0, referenceY_ = 0;
    double baseX_ = 0, baseY_ = 0;
    double otherX_ = 0, otherY_ = 0;
    double lineX_ = 0, lineY_ = 0;
    bool continuous_;
    int helpBase_;
};

class CBaselineDimensionTool : public CChainDimensionTool {
public:
    CBaselineDimensionTool() : CChainDimensionTool(33036, false, 29321) {}
};

class CContinuousDimensionTool : public CChainDimensionTool {
public:
    CContinuousDimensionTool() : CChainDimensionTool(33041, true, 29327) {}
};
