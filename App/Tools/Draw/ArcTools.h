// The tools of Insert > Arc that lay out a circle first and then its start and end angle: Center and
// Point (32769), Double Point (32770) and Concentric (32773); and the arcs through three clicked
// points: Triple Point 1-3-2 (32774) and Triple Point 1-2-3 (32830). Each commits one arc graphic
// (kind 2) as one undo step captioned with part 1 of its command string.
#pragma once

#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CircleTools.h"
#include "Tools/Draw/CurveToolSupport.h"

// The angle steps the centre and two-point arc tools share: the start and end angle, the arc length
// and the rubber band from the centre to the pointer.
struct ArcAngleSteps {
    double start = 0;
    double end = 0;
    double length = 0;
    Graphic* band = nullptr;
    Vertex* bandEnd = nullptr;

    // Makes the band from the centre to the point and draws it in XOR; false when out of memory.
    bool MakeBand(Drawing* drawing, Viewport* viewport, double cx, double cy, double x, double y);
    // Erases the band (XOR) when asked, then disposes it.
    void DropBand(Viewport* viewport, bool erase);
    // Moves the band's end (erased and drawn again in XOR when asked).
    void MoveBandEnd(Viewport* viewport, double x, double y, bool redraw);
    double Sweep() const;
    // The start-angle step: the angle and the band follow the pointer. 4 when the angle changed
    // (marked in *changed), 1 when not.
    int FollowStart(Viewport* viewport, double angle, double x, double y, int* changed);
    // The end-angle step: the angle follows the pointer, and the band and the arc (laid out again by
    // setArc) are redrawn by the tool. 4 when the angle changed (marked in *changed), 1 when not.
    template <class Tool, class SetArc>
    int FollowEnd(Tool* tool, double angle, double x, double y, int* changed, SetArc setArc) {
        if (curvetools::Same(angle, end))
            return kResultHandled;
        end = angle;
        *changed = 1;
        tool->HidePreview();
        MoveBandEnd(tool->GetViewport(), x, y, false);
        setArc();
        tool->ShowPreview();
        return curvetools::OutOfMemory() ? kResultOutOfMemory : kResultFields;
    }
};

class CArcCenterPointTool : public CCircleCenterPointTool {
public:
    CArcCenterPointTool();
    ~CArcCenterPointTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 5; }
    int ShiftTogglesOrtho() override { return step_ > 1; }
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int GetStandardFieldId(int field) override;
    int GetNextFieldId() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    void ShowPreview() override;

    double GetStartAngle() const { return angles_.start; }
    double GetEndAngle() const { return angles_.end; }
    double GetLength() const { return angles_.length; }
    Graphic* GetRubberBand() const { return angles_.band; }

protected:
    int SetCircle(double radius) override;
    int SetArc() { return SetCircle(radius_); }
    // Adds the arc to the drawing as one undo step.
    int CommitArc();

    ArcAngleSteps angles_;
};

class CArc2PointTool : public CCircle2PointTool {
public:
    CArc2PointTool();
    ~CArc2PointTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 6; }
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int GetStandardFieldId(int field) override;
    int GetNextFieldId() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    void ShowPreview() override;

    double GetStartAngle() const { return angles_.start; }
    double GetEndAngle() const { return angles_.end; }
    double GetLength() const { return angles_.length; }

protected:
    int SetCircle(double radius) override;
    int SetArc() { return SetCircle(diameter_ / 2); }
    // The band's end one radius from the centre at that angle.
    void BandToAngle(double angle);

    ArcAngleSteps angles_;
};

class CConcentricArcTool : public CArcCenterPointTool {
public:
    int OnPoint(double x, double y, unsigned keys) override;
    int StepBack() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    int OnEnter() override;
    int GetPromptHelpId() override;
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override { return 0; }

private:
    // The next arc of the run about the same centre, at step 1.
    int NextArc();
};

class CArc3PointTool : public CGraphicTool {
public:
    CArc3PointTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int ShiftTogglesOrtho() override { return step_ > 3; }
    int OnFieldText(int, const char*) override { return 0; }
    int FormatField(int, std::string*) override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int CanCommit() override { return step_ == 2; }
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

protected:
    // The start, the end and the point the arc passes through, for the pointer (x, y).
    virtual void ArcPoints(double x, double y, double* a, double* b, double* p) const;

    double firstX_ = 0, firstY_ = 0;
    double secondX_ = 0, secondY_ = 0;
    Vertex* handle_ = nullptr;
};

class CArc3PointInOrderTool : public CArc3PointTool {
public:
    int GetPromptId() override;
    int GetPromptHelpId() override;

protected:
    void ArcPoints(double x, double y, double* a, double* b, double* p) const override;
};
