// Circles that touch picked geometry: Tangent to 3 Arcs as a circle (32783) or an arc (32776), the
// circle of Apollonius whose family is chosen by clicking inside or outside each picked circle; and
// Tangent to Line (32780) and Tangent to Arc (32834), a circle that grows from the picked point of
// contact and then slides along the line or arc.
#pragma once

#include "Tools/Draw/CircleTools.h"

class CCircleTan3ArcsTool;

// Receives one tangent circle (the vertex lives only during the call); the answer is ignored.
typedef int (*TangentCircleCallback)(Vertex* centre, double radius, void* user);

// The two roots of a t^2 + b t + c = 0: 0 (outputs untouched) when a is exactly 0 or the
// discriminant is negative, else 1 with t1 = -(b + sqrt(D)) / (2a) and t2 = (sqrt(D) - b) / (2a).
int SolveTangentQuadratic(double a, double b, double c, double* t1, double* t2);
// The circles (x - x_i)^2 + (y - y_i)^2 = (R + r_i)^2 with R > 0 for the three signed radii (a
// negative radius asks for contact from inside); the number found (0-2), each handed to the callback.
int SolveTangentCircles(const Vertex* c1, double r1, const Vertex* c2, double r2, const Vertex* c3, double r3,
                        TangentCircleCallback callback, void* user);
// The tools' callback: keeps the circle whose circumference passes nearest to the tool's pick point.
int KeepNearestTangentCircle(Vertex* centre, double radius, void* tool);
// A copy of the arc nearest to the pick point within the aperture (beeps on a miss), the nearest point
// on it into nearest; null with the last result 2 when nothing is accepted.
Graphic* PickArcCopy(Drawing* drawing, const Vertex* pick, Vertex* nearest);
// 1 when the point lies strictly inside the arc's circle.
int IsPointInsideCircle(Graphic* arc, const Vertex* point);

class CCircleTan3ArcsTool : public CGraphicTool {
public:
    CCircleTan3ArcsTool();
    ~CCircleTan3ArcsTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double, double, unsigned) override { return kHandled; }
    int FormatField(int, std::string*) override { return 0; }
    int GetStandardFieldId(int) override { return 0; }
    int CanDrag() override { return 1; }
    int WantsSnap() override { return 0; }
    int OnFinish() override { return 0; }
    int GetPromptId() override;
    int GetPromptHelpId() override;
    void ShowPreview() override;
    void HidePreview() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    const Vertex* GetPickPoint() const { return pick_; }
    double GetSignedRadius(int k) const { return radii_[k]; }
    double GetSolutionRadius() const { return solutionRadius_; }

protected:
    friend int KeepNearestTangentCircle(Vertex* centre, double radius, void* tool);
    static constexpr int kHandled = 1;
    void Reset();
    int Pick(double x, double y);
    int Solve();

    Vertex* pick_ = nullptr;
    Graphic* copies_[3] = {};
    Graphic* highlights_[3] = {};
    Vertex* centres_[3] = {};
    double radii_[3] = {};
    Vertex* solution_ = nullptr;
    double best_ = -1.0;
    double solutionRadius_ = 0;
    int arcFlag_ = 0;
    Vertex* nearest_ = nullptr;
    Graphic* arrow_ = nullptr;
    Matrix* matrices_[3] = {};
};

class CArcTan3ArcsTool : public CCircleTan3ArcsTool {
public:
    CArcTan3ArcsTool();
    ~CArcTan3ArcsTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 3; }
    int FormatField(int field, std::string* text) override;
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int OnFieldText(int field, const char* text) override;
    int WantsSnap() override { return step_ > 2; }
    int ShiftTogglesOrtho() override { return step_ > 2; }
    int OnFinish() override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    void ShowPreview() override;
    void HidePreview() override;

    double GetStartAngle() const { return start_; }
    double GetEndAngle() const { return end_; }
    double GetLength() const { return length_; }

private:
    int SetArc();
    void DrawOwn();

    double length_ = 0;
    double start_ = 0;
    double end_ = 0;
    Graphic* guide_ = nullptr;
    Vertex* guideEnd_ = nullptr;
    int fieldScan_ = 0;
};

// The circle-tangent tools' shared steps: the contact point, the circle growing from it along the
// normal, then sliding along the picked graphic on the pointer's side.
class CCircleTangentTool : public CCircleCenterPointTool {
public:
    ~CCircleTangentTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int OnFieldText(int field, const char* text) override;
    int WantsSnap() override { return step_ >= 1; }
    int CanCommit() override { return step_ >= 1; }
    Vertex* GetCurrentPoint() override { return nullptr; }

    const Vertex* GetContactPoint() const { return contact_; }

protected:
    // Picks the line or arc at the pick point: the contact point and the unit normal there.
    virtual int PickAt(double* nx, double* ny) = 0;
    // At step 2: the contact point for the pointer and the unit normal of the tangent there (a, b,
    // c of the tangent line set); 0 when the move is to be ignored.
    virtual int SlideTo(double* nx, double* ny) = 0;
    // The unit normal of the tangent at the current contact point (a, b, c set); 0 when degenerate.
    virtual int NormalAtContact(double* nx, double* ny) = 0;
    void Release();
    int Resize(double x, double y);
    int Redraw();
    // The centre one radius along the normal from the contact point, on the side of (px, py).
    void CentreOnSide(double nx, double ny, double px, double py);

    Graphic* picked_ = nullptr;
    Vertex* normalPoint_ = nullptr;
    Vertex* contact_ = nullptr;
    Vertex* pick_ = nullptr;
    double a_ = 0, b_ = 0, c_ = 0;
    double nx_ = 0, ny_ = 0;
    int unlimited_ = 0;
};

class CCircleTanLineTool : public CCircleTangentTool {
public:
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int CanDrag() override { return 1; }

protected:
    int PickAt(double* nx, double* ny) override;
    int SlideTo(double* nx, double* ny) override;
    int NormalAtContact(double* nx, double* ny) override;
};

class CCircleTanArcTool : public CCircleTangentTool {
public:
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int CanDrag() override { return step_ == 1; }
    int ShiftTogglesOrtho() override { return step_ >= 2; }
    Vertex* GetCurrentPoint() override;

protected:
    int PickAt(double* nx, double* ny) override;
    int SlideTo(double* nx, double* ny) override;
    int NormalAtContact(double* nx, double* ny) override;
};
