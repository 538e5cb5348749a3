// The tools of Insert > Circle: Center and Point (32778), Double Point (32779), Triple Point (32782)
// and Concentric (32777). Each draws whole circles as arc graphics (kind 2) and commits each circle as
// one undo step captioned with part 1 of its command string. They are also the bases of the arc
// tools, the circle-tangent tools and the construction circles.
#pragma once

#include "Tools/Core/GraphicTool.h"

// Turns clicks, pointer moves and typed values into circles, with step_ recording how far the
// input has come and the preview graphic carrying the shape until it is committed. Prompts,
// dragging and permission to commit are small overrides that read step_, so a change to the steps
// has to be carried into them. This first tool and the two-point one reach the engine through a
// virtual SetCircle, so a derived tool can replace the shape and keep the input handling. Sizes
// live in members of the tool and not in the graphic, which is how a locked one can outlast a
// commit.
class CCircleCenterPointTool : public CGraphicTool {
public:
    CCircleCenterPointTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override { return field == 0 ? 1050 : 1052; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28676 : 28677; }
    int GetPromptHelpId() override { return step_ == 0 ? 29250 : 29251; }
    int CanDrag() override { return step_ == 1; }
    int CanCommit() override { return step_ >= 1; }
    Vertex* GetCurrentPoint() override;
    void ShowPreview() override;
    // Drawing the preview a second time takes it off again, so the graphic must not change between
    // a show and the hide that belongs to it.
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetRadius() const { return radius_; }
    double GetCircumference() const { return circumference_; }

protected:
    // The circle at the centre with that radius (the engine leaves it alone within 1e-7 of 0); the
    // arc tools lay out their arc on it instead.
    virtual int SetCircle(double radius);
    bool RadiusLocked() const { return locked_[0] || locked_[1]; }

    double cx_ = 0, cy_ = 0;
    double radius_ = 0;
    double circumference_ = 0;
    // Position in the scan made by GetFirstFieldId and GetNextFieldId; the former sets it to 1, so
    // a scan has to begin there.
    int fieldScan_ = 0;
};

// Takes the two ends of a diameter, so unlike in the centre tool the centre moves with the pointer
// and has to be recomputed before SetCircle.
class CCircle2PointTool : public CGraphicTool {
public:
    CCircle2PointTool();
    ~CCircle2PointTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 3; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28678 : 28679; }
    int GetPromptHelpId() override { return step_ == 0 ? 29243 : 29244; }
    int CanDrag() override { return step_ == 1; }
    int ShiftTogglesOrtho() override { return step_ >= 1; }
    int CanCommit() override { return step_ >= 1; }
    // Between the clicks the reference is the first point, not the arc's centre, which lies half a
    // diameter away.
    Vertex* GetCurrentPoint() override { return step_ == 1 ? marker_ : nullptr; }
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetDiameter() const { return diameter_; }
    double GetAngle() const { return angle_; }

protected:
    virtual int SetCircle(double radius);
    // The centre half a diameter from the first point in the direction of the angle.
    void PlaceCentre(double side);

    double firstX_ = 0, firstY_ = 0;
    double cx_ = 0, cy_ = 0;
    // Owned vertex that holds the first point; created in the constructor and disposed in the
    // destructor.
    Vertex* marker_ = nullptr;
    double diameter_ = 0;
    double circumference_ = 0;
    double angle_ = 0;
    int fieldScan_ = 0;
};

// Formats no fields: the circle follows from three points alone, so there is no typed size to keep
// in step with the pointer.
class CCircle3PointTool : public CGraphicTool {
public:
    CCircle3PointTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int FormatField(int, std::string*) override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptId() override { return step_ == 0 ? 28678 : (step_ == 1 ? 28679 : 28680); }
    int GetPromptHelpId() override { return step_ == 0 ? 29245 : (step_ == 1 ? 29246 : 29247); }
    // Two points leave the circle open, so a commit has to wait for step 2; the other tools here
    // accept one from step 1.
    int CanCommit() override { return step_ >= 2; }
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

protected:
    int SetCircle(double x, double y, double radius);

    double firstX_ = 0, firstY_ = 0;
    double secondX_ = 0, secondY_ = 0;
    double radius_ = 0;
};

// Keeps its centre after a click commits a ring and goes on with another ring around it, until the
// menu entry or a finish starts it over.
class CConcentricCircleTool : public CGraphicTool {
public:
    CConcentricCircleTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override { return field == 0 ? 1003 : 1005; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28725 : 28726; }
    int GetPromptHelpId() override { return step_ == 0 ? 29248 : 29249; }
    int CanDrag() override { return step_ == 1; }
    int CanCommit() override { return step_ >= 1; }
    Vertex* GetCurrentPoint() override;
    int OnEnter() override;
    int OnFinish() override;
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override { return 0; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    double GetRadius() const { return radius_; }

private:
    // Not virtual: the methods of this class reach this version even when called on a derived
    // object.
    int SetCircle(double radius);

    double cx_ = 0, cy_ = 0;
    double radius_ = 0;
    double circumference_ = 0;
    int fieldScan_ = 0;
};
