// Arcs tangent to a picked line (32772) or arc (32837): the tangent circle is laid out as the circle
// tools tangent to a line or an arc do it, then a start and an end angle are set on it as the arc
// tools do. Each commits one arc graphic (kind 2) as one undo step captioned with part 1 of its
// command string.
#pragma once

#include "Tools/Draw/ArcTools.h"
#include "Tools/Draw/TangentCircleTools.h"

// The angle steps on top of a circle-tangent tool.
template <class Base>
class CTangentArcTool : public Base {
public:
    ~CTangentArcTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 5; }
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int OnFinish() override;
    void ShowPreview() override;

    double GetStartAngle() const { return angles_.start; }
    double GetEndAngle() const { return angles_.end; }
    double GetLength() const { return angles_.length; }

protected:
    int SetCircle(double radius) override;
    int Commit();
    // The band's end on the circle at that angle.
    void BandToAngle(double angle);

    ArcAngleSteps angles_;
    int restarting_ = 0;
    // A typed length may be negative (the rest of the circle the other way).
    int signedLength_ = 0;
};

class CArcTanLineTool : public CTangentArcTool<CCircleTanLineTool> {
public:
    CArcTanLineTool() { signedLength_ = 1; }

    int ShiftTogglesOrtho() override { return step_ > 2; }
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
};

class CArcTanArcTool : public CTangentArcTool<CCircleTanArcTool> {
public:
    int ShiftTogglesOrtho() override { return step_ > 1; }
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
};
