// The tools that choose by fence or change the view and the origin: Select by Fence (38174), Zoom
// Window (34107), Save Named View (34124), Pan to Point (34118), Vector Pan (34119) and Relocate
// Origin (34120). The view tools run on top of any tool and give control back to it when they end.
#pragma once

#include "Tools/Core/Tool.h"

// The user draws a polygon point by point; closing it makes the selection exactly the graphics
// inside it ($OPENWINDOW: crossing graphics count too).
class CSelectFenceTool : public CTool {
public:
    CSelectFenceTool();
    ~CSelectFenceTool() override;
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanStepBack() override { return 1; }
    int StepBack() override;
    int WantsSnap() override { return 0; }
    int OnModifierDown(unsigned) override { return 0; }
    int OnModifierUp(unsigned) override { return 0; }
    int FormatField(int, std::string*) override { return 0; }
    int GetPriority() override { return 2; }
    int OnFinish() override;
    int OnLocalMenuCommand(int index, unsigned id, const Vertex* point) override;
    int OnDoubleClick() override;
    int GetCursorId() override { return 1012; }
    int IsStandardField(int) override { return 1; }
    int GetStandardFieldId(int) override { return 0; }
    int GetFirstFieldId() override { return 0; }
    int GetNextFieldId() override { return 0; }
    int GetPromptId() override { return step_ == 0 ? 28740 : 28741; }
    int GetPromptHelpId() override { return step_ == 0 ? 29419 : 29420; }
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    Graphic* GetFence() const { return fence_; }

private:
    void ClearFence();
    Vertex* first_ = nullptr;
    Vertex* moving_ = nullptr;
    Vertex* last_ = nullptr;
    Graphic* fence_ = nullptr;
    Graphic* rubber_ = nullptr;
    int menuScan_ = 0;
};

// A rectangle dragged or clicked corner to corner: the base of Zoom Window and Save Named View.
class CRectangleViewTool : public CTool {
public:
    ~CRectangleViewTool() override;
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanStepBack() override { return 1; }
    int CanDrag() override { return step_ == 1; }
    int WantsSnap() override { return 0; }
    int OnModifierDown(unsigned) override { return 0; }
    int OnModifierUp(unsigned) override { return 0; }
    int FormatField(int, std::string*) override { return 0; }
    int OnFinish() override { return 0; }
    int GetPriority() override { return 100; }
    int GetCursorId() override { return 1116; }
    int IsStandardField(int) override { return 1; }
    int GetStandardFieldId(int) override { return 0; }
    int GetFirstFieldId() override { return 0; }
    int GetNextFieldId() override { return 0; }
    int GetPromptId() override { return step_ == 0 ? 28684 : 28685; }
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    Graphic* GetRectangle() const { return rectangle_; }

protected:
    // The second corner: the rectangle graphic holds the area.
    virtual int OnRectangle() = 0;

    Vertex* corner2_ = nullptr;
    Vertex* corner3_ = nullptr;
    Vertex* corner4_ = nullptr;
    Graphic* rectangle_ = nullptr;
    int firstStart_ = 1;
};

class CZoomWindowTool : public CRectangleViewTool {
public:
    CZoomWindowTool();
    int GetPromptHelpId() override { return step_ == 0 ? 29442 : 29443; }

protected:
    int OnRectangle() override;
};

class CSaveNamedViewTool : public CRectangleViewTool {
public:
    CSaveNamedViewTool();
    int GetPromptHelpId() override { return step_ == 0 ? 29434 : 29435; }

protected:
    int OnRectangle() override;
};

// One point, then the tool ends: the base of Pan to Point and Relocate Origin.
class COnePointViewTool : public CTool {
public:
    int Start(Drawing* drawing) override;
    int OnMove(double, double, unsigned) override { return 1; }
    int CanStepBack() override { return 1; }
    int WantsSnap() override { return 0; }
    int OnModifierDown(unsigned) override { return 0; }
    int OnModifierUp(unsigned) override { return 0; }
    int FormatField(int, std::string*) override { return 0; }
    int OnFinish() override { return 0; }
    int IsStandardField(int) override { return 1; }
    int GetStandardFieldId(int) override { return 0; }
    int GetFirstFieldId() override { return 0; }
    int GetNextFieldId() override { return 0; }
    void ShowPreview() override {}
    const PropertyStyleDescriptor* GetPropertyStyle() override;

protected:
    int firstStart_ = 1;
};

class CPointPanTool : public COnePointViewTool {
public:
    CPointPanTool();
    int OnPoint(double x, double y, unsigned keys) override;
    int GetPriority() override { return 101; }
    int GetCursorId() override { return 1114; }
    int GetPromptId() override { return 28773; }
    int GetPromptHelpId() override { return 29408; }
};

class CRelocateOriginTool : public COnePointViewTool {
public:
    CRelocateOriginTool();
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int WantsSnap() override { return 1; }
    int GetPriority() override { return 99; }
    int GetCursorId() override { return 1120; }
    int GetPromptId() override { return 28795; }
    int GetPromptHelpId() override { return 29411; }
};

class CVectorPanTool : public COnePointViewTool {
public:
    CVectorPanTool();
    ~CVectorPanTool() override;
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanDrag() override { return step_ == 1; }
    int GetPriority() override { return 101; }
    int GetCursorId() override { return 1115; }
    int GetPromptId() override { return step_ == 0 ? 28774 : 28775; }
    int GetPromptHelpId() override { return step_ == 0 ? 29432 : 29433; }
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

private:
    double baseX_ = 0;
    double baseY_ = 0;
    Vertex* rubberStart_ = nullptr;
    Vertex* rubberEnd_ = nullptr;
    Graphic* rubber_ = nullptr;
};

// Moves the viewport's window by the offset, keeping its size; 1 when the viewport took it.
int PanViewport(Viewport* viewport, double dx, double dy);
