// The ellipse tools: Rotated Ellipse (32784) by centre, major-radius point and minor radius, Ellipse
// (32785) by the corners of its axis-parallel box and Ellipse Fixed Ratio (32832) by centre and a
// point of it; and the elliptical arcs built on them, Rotated Elliptical Arc (32775), Elliptical
// (32771) and Fixed Ratio (32833), which add a start and an end angle shown by a guide line. Each
// commits one arc graphic (kind 2) as one undo step captioned with part 1 of its command string.
#pragma once

#include "Tools/Draw/ArcTools.h"

class CRotatedEllipseTool : public CGraphicTool {
public:
    CRotatedEllipseTool();
    ~CRotatedEllipseTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 3; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int ShiftTogglesOrtho() override { return step_ == 1; }
    int CanCommit() override { return step_ == 2; }
    Vertex* GetCurrentPoint() override;
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetMajor() const { return major_; }
    double GetMinor() const { return minor_; }
    double GetRotation() const { return rotation_; }

protected:
    // The arc graphic of the ellipse from the current values.
    virtual int SetEllipse();
    // Replaces the axis line by the arc graphic of the ellipse; 0 when out of memory.
    int ReplaceAxisByArc();
    void PlaceAxis();
    int CommitAndRestart();

    double major_ = 0;
    double rotation_ = 0;
    double minor_ = 0;
    double cx_ = 0, cy_ = 0;
    double ox_ = 0, oy_ = 0;
    Vertex* end1_ = nullptr;
    Vertex* end2_ = nullptr;
    Vertex* scratch_ = nullptr;
    int fieldScan_ = 0;
};

class CEllipseTool : public CGraphicTool {
public:
    CEllipseTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int CanDrag() override { return step_ == 1; }
    int CanCommit() override { return step_ == 1; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetSemiAxisX() const { return semiX_; }
    double GetSemiAxisY() const { return semiY_; }

protected:
    virtual int SetEllipse();
    // A typed semi-axis moves the centre on its side of the first corner.
    void ApplySemiAxis(int field);

    double semiX_ = 0, semiY_ = 0;
    double firstX_ = 0, firstY_ = 0;
    double cx_ = 0, cy_ = 0;
    int fieldScan_ = 0;
};

class CFixedRatioEllipseTool : public CGraphicTool {
public:
    CFixedRatioEllipseTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 1; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override { return 1022; }
    int GetNextFieldId() override { return 0; }
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28676 : 28677; }
    int GetPromptHelpId() override { return step_ == 0 ? 29382 : 29383; }
    int CanCommit() override { return step_ == 1; }
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetRatio() const { return ratio_; }
    double GetA() const { return a_; }
    double GetB() const { return b_; }

protected:
    virtual int SetEllipse();
    // The semi-axes of the ellipse of the ratio through the last pointer position; 0 when the
    // pointer gives none, 2 when they are unchanged, 1 when they changed.
    int ThroughPointer();

    double ratio_ = 2.0;
    double a_ = 0, b_ = 0;
    double cx_ = 0, cy_ = 0;
    double px_ = 0, py_ = 0;
};

// The start and end angle the elliptical arcs add to their ellipse tool: the click of the guide step
// makes the guide line from the centre, the next fixes the start angle, the one after the end angle
// and commits. The angle fields follow the base's fields.
template <class Base>
class CEllipticalArcSteps : public Base {
public:
    ~CEllipticalArcSteps() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return angleField_ + 2; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int ShiftTogglesOrtho() override { return Base::ShiftTogglesOrtho() || this->step_ > guideStep_; }
    int CanCommit() override { return this->step_ > guideStep_; }
    void ShowPreview() override;

    double GetStartAngle() const { return angles_.start; }
    double GetEndAngle() const { return angles_.end; }

protected:
    CEllipticalArcSteps(int guideStep, int angleField) : guideStep_(guideStep), angleField_(angleField) {}

    virtual double PointerAngle(double x, double y) const;
    // The guide's end on the ellipse at that angle.
    virtual void GuideToAngle(double angle) = 0;
    // The click of the guide step: makes the guide line and answers the click.
    virtual int GuideClick(double x, double y, unsigned keys) = 0;
    // A typed value of one of the base's fields.
    virtual int OnShapeFieldText(int field, const char* text) { return Base::OnFieldText(field, text); }
    int CommitArc();

    ArcAngleSteps angles_;
    int guideStep_;
    int angleField_;
    int arcFieldScan_ = 0;
};

class CRotatedEllipticalArcTool : public CEllipticalArcSteps<CRotatedEllipseTool> {
public:
    CRotatedEllipticalArcTool() : CEllipticalArcSteps(2, 3) {}

    int GetPromptId() override;
    int GetPromptHelpId() override;

protected:
    int SetEllipse() override;
    double PointerAngle(double x, double y) const override;
    void GuideToAngle(double angle) override;
    int GuideClick(double x, double y, unsigned keys) override;
};

class CEllipticalArcTool : public CEllipticalArcSteps<CEllipseTool> {
public:
    CEllipticalArcTool() : CEllipticalArcSteps(1, 2) {}

    int GetPromptId() override;
    int GetPromptHelpId() override;
    Vertex* GetCurrentPoint() override;
    int OnFinish() override;

protected:
    int SetEllipse() override;
    void GuideToAngle(double angle) override;
    int GuideClick(double x, double y, unsigned keys) override;
    int OnShapeFieldText(int field, const char* text) override;
};

class CFixedRatioEllipticalArcTool : public CEllipticalArcSteps<CFixedRatioEllipseTool> {
public:
    CFixedRatioEllipticalArcTool() : CEllipticalArcSteps(1, 1) {}

    int GetPromptId() override;
    int GetPromptHelpId() override;
    Vertex* GetCurrentPoint() override;

protected:
    int SetEllipse() override;
    void GuideToAngle(double angle) override;
    int GuideClick(double x, double y, unsigned keys) override;
    int OnShapeFieldText(int field, const char* text) override;
};
