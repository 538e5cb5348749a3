// Construction geometry: endless lines (oblique 32826, vertical 32828, horizontal 32827) and circles
// (centre and radius 33038, diameter points 33039, three points 33040) on the reserved layer
// "$CONSTRUCTION" in its dash-dot line style, and Delete Construction (34125). They run at priority
// 20 over a creation tool, which takes over again when they finish.
#pragma once

#include "Tools/Draw/CircleTools.h"

struct VariableChangeNotice;

// The drawing's line style "$CONSTRUCTION" (dash 0.2, gap 0.05, dot, gap 0.05), made when missing.
TableEntryID EnsureConstructionLineStyle(Drawing* drawing);
// The drawing's layer "$CONSTRUCTION" in that style, made when missing.
TableEntryID EnsureConstructionLayer(Drawing* drawing);
// Marks the graphic unlimited, gives it at least two vertices (flag 0x20 on the first two) and, with
// a drawing, the construction layer with its colour and style.
void MakeConstructionGraphic(Graphic* graphic, Drawing* drawing);

// What every construction tool answers on top of its base.
template <class Base>
class CConstructionTool : public Base {
public:
    int GetPriority() override { return 20; }
    int CanStepBack() override { return 1; }
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int OnCommand(unsigned commandId, int execute) override;
    int NewGraphic() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};

class CConstructionLineTool : public CConstructionTool<CGraphicTool> {
public:
    CConstructionLineTool();
    ~CConstructionLineTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetFieldCount() override { return 1; }
    int GetStandardFieldId(int) override { return 1017; }
    int GetFirstFieldId() override { return 1017; }
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28693 : 28694; }
    int GetPromptHelpId() override { return step_ == 0 ? 29269 : 29270; }
    int CanDrag() override { return step_ == 1; }
    int ShiftTogglesOrtho() override { return step_ == 1; }
    int CanCommit() override { return step_ > 0; }
    Vertex* GetCurrentPoint() override { return step_ >= 1 ? scratch_ : nullptr; }
    int OnFinish() override;
    uint32_t GetFirstLocalMenuItem() override { return 37010; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    void ShowPreview() override;
    void HidePreview() override;

    double GetAngle() const { return angle_; }

private:
    double angle_ = 0, cos_ = 1, sin_ = 0;
    double x0_ = 0, y0_ = 0;
    Vertex* v1_ = nullptr;
    Vertex* v2_ = nullptr;
    Vertex* scratch_ = nullptr;
};

class CVerticalConstructionLineTool : public CConstructionTool<CGraphicTool> {
public:
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int StepBack() override { return kResultFinishedWord; }
    int FormatField(int, std::string*) override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptId() override { return 28695; }
    int GetPromptHelpId() override { return 29272; }
    int OnFinish() override { return Start(drawing_); }
    uint32_t GetFirstLocalMenuItem() override { return 37010; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    void ShowPreview() override;
    void HidePreview() override;

protected:
    static constexpr int kResultFinishedWord = 0x4000;
    // The vertices of the line through (x, y) across the view.
    virtual void Span(double x1, double y1, double x2, double y2);

    Vertex* v1_ = nullptr;
    Vertex* v2_ = nullptr;
    double x_ = 0, y_ = 0;
    int firstMove_ = 1;
};

class CHorizontalConstructionLineTool : public CVerticalConstructionLineTool {
public:
    int GetPromptId() override { return 28696; }
    int GetPromptHelpId() override { return 29271; }

protected:
    void Span(double x1, double y1, double x2, double y2) override;
};

class CConstructionCircleTool : public CConstructionTool<CCircleCenterPointTool> {
public:
    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetStandardFieldId(int field) override { return field == 0 ? 1047 : 1046; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29267 : 29268; }
    int OnFinish() override;
};

class CConstructionCircle2PointTool : public CConstructionTool<CCircle2PointTool> {
public:
    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int FormatField(int field, std::string* text) override;
    int GetPromptHelpId() override { return step_ == 0 ? 29262 : 29263; }
    int OnFinish() override;
};

class CConstructionCircle3PointTool : public CConstructionTool<CCircle3PointTool> {
public:
    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetPromptHelpId() override { return step_ == 0 ? 29264 : (step_ == 1 ? 29265 : 29266); }
    int OnFinish() override;
};

class CDeleteConstructionTool : public CConstructionTool<CGraphicTool> {
public:
    CDeleteConstructionTool();

    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double, double, unsigned) override { return 1; }
    int StepBack() override { return 0x4000; }
    int FormatField(int, std::string*) override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptId() override { return 28830; }
    int GetPromptHelpId() override { return 29306; }
    void ShowPreview() override {}
    void HidePreview() override {}
};
