/*
 * Draws circles interactively: a first click places a point, pointer moves (and typed fields,
 * where a tool has them) reshape a preview arc, and a last click closes and commits it. Start
 * resets the values that are not locked, OnPoint advances step_, and OnMove turns the pointer
 * position into a size and hands it to SetCircle. Hiding a preview is the same drawing call as
 * showing it, so a change to the graphic has to sit between HidePreview and ShowPreview. As the
 * pointer moves, radius or diameter and circumference are updated together, and changed_ marks the
 * fields whose text is out of date.
 */
#include "Tools/Draw/CircleTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

const PropertyStyleDescriptor kArcStyleArc{"Arc Properties", GK_ARC};
const PropertyStyleDescriptor kArcStyleLine{"Arc Properties", GK_GROUP};

// Tested with &, so either bit in a Start result makes the tool return at once and leave its own
// values as they are.
constexpr int kPassOn = kResultFinished | 0x8000;

void SetClosed(Graphic* graphic) {
    if (GraphicFields* fields = graphic ? GraphicGetFields(graphic) : nullptr)
        fields->closed = 1;
}

// A typed radius (field 0) or circumference (field 1); false when refused (exactly 0). The other
// field is marked changed, the typed one keeps its text.
bool TakeRadiusField(int field, double value, double* radius, double* circumference, int* changed) {
    // Zero is refused before either value is written, so the caller's pair stays intact. Otherwise
    // the partner is derived: 2 typed as radius gives a circumference of about 12.566, and 12.566
    // typed as circumference gives back about 2. The index 1 - field holds for 0 and 1, which is
    // why the callers turn away higher fields first.
    if (value == 0.0)
        return false;
    if (field == 0) {
        *radius = value;
        *circumference = kTwoPi * value;
    } else {
        *circumference = value;
        *radius = value * kOneOverTwoPi;
    }
    changed[1 - field] = 1;
    changed[field] = 0;
    return true;
}

} // namespace

// ---------------- Center and Point ----------------

CCircleCenterPointTool::CCircleCenterPointTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

int CCircleCenterPointTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    // One lock keeps both values, since each can be computed from the other; a locked radius of 5
    // thus carries over to the next circle.
    if (!RadiusLocked()) {
        radius_ = circumference_ = 0;
        changed_[0] = changed_[1] = 1;
    }
    return kResultCursor | kResultFields | kResultPrompt;
}

int CCircleCenterPointTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1050;
}

int CCircleCenterPointTool::GetNextFieldId() {
    // The counter moves on with each call: the first call after GetFirstFieldId yields the second
    // id, later ones 0, which ends the scan.
    return fieldScan_++ == 1 ? 1052 : 0;
}

int CCircleCenterPointTool::FormatField(int field, std::string* text) {
    NumberToText(field == 0 ? radius_ : circumference_, text);
    return field == 0 ? 1050 : 1052;
}

Vertex* CCircleCenterPointTool::GetCurrentPoint() {
    return step_ >= 1 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CCircleCenterPointTool::SetCircle(double radius) {
    return graphic_ ? ArcSetXYR(graphic_, cx_, cy_, 0, radius) : 0;
}

int CCircleCenterPointTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        cx_ = lastX_ = x;
        cy_ = lastY_ = y;
        // The preview needs a circle at once, but the engine would leave a radius of 0 alone, so
        // 1e-4 is used until the pointer moves. A radius typed or locked beforehand is shown
        // straight away.
        SetCircle(radius_ > 0 ? radius_ : 1e-4);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    // The click counts as a last move, so the radius comes from the clicked point itself and not
    // from an earlier pointer position. With a locked radius OnMove returns early and the locked
    // circle is committed. The arc is closed before OnFinish, while graphic_ is still the circle
    // being drawn.
    OnMove(x, y, keys);
    SetClosed(graphic_);
    return OnFinish() | kResultPrompt;
}

int CCircleCenterPointTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1 || RadiusLocked())
        return 0;
    HidePreview();
    if (OutOfMemory())
        return kResultOutOfMemory;
    radius_ = std::hypot(x - cx_, y - cy_);
    SetCircle(radius_);
    ShowPreview();
    circumference_ = kTwoPi * radius_;
    changed_[0] = changed_[1] = 1;
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CCircleCenterPointTool::OnFieldText(int field, const char* text) {
    if (field > 1)
        return kResultFields;
    if (!TakeRadiusField(field, TextToNumber(text), &radius_, &circumference_, changed_))
        return kResultFields;
    if (step_ >= 1) {
        HidePreview();
        SetCircle(radius_);
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

void CCircleCenterPointTool::ShowPreview() {
    // HidePreview comes through here as well, so this one test keeps both from drawing an arc that
    // has no centre yet.
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

const PropertyStyleDescriptor* CCircleCenterPointTool::GetPropertyStyle() {
    return &kArcStyleArc;
}

// ---------------- Double Point ----------------

CCircle2PointTool::CCircle2PointTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    marker_ = VertexNewEx(0, 0, 0);
    RegisterCurveToolStrings();
}

CCircle2PointTool::~CCircle2PointTool() {
    VertexDispose(&marker_);
}

int CCircle2PointTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0] && !locked_[1]) {
        diameter_ = circumference_ = 0;
        changed_[0] = changed_[1] = 1;
    }
    if (!locked_[2]) {
        angle_ = 0;
        changed_[2] = 1;
    }
    return kResultCursor | kResultFields | kResultPrompt;
}

int CCircle2PointTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1051, 1052, 1002};
    return field >= 0 && field < 3 ? kIds[field] : 0;
}

int CCircle2PointTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1051;
}

int CCircle2PointTool::GetNextFieldId() {
    return fieldScan_ < 3 ? GetStandardFieldId(fieldScan_++) : 0;
}

int CCircle2PointTool::FormatField(int field, std::string* text) {
    if (field == 2)
        AngleToText(angle_, text, 0);
    else
        NumberToText(field == 0 ? diameter_ : circumference_, text);
    return GetStandardFieldId(field);
}

int CCircle2PointTool::SetCircle(double radius) {
    return graphic_ ? ArcSetXYR(graphic_, cx_, cy_, 0, radius) : 0;
}

void CCircle2PointTool::PlaceCentre(double side) {
    // With first point (0,0), diameter 10 and angle 0, side 1 puts the centre at (5,0) and side -1
    // at (-5,0). Either way the circle passes through the first point, provided SetCircle then
    // gets diameter_ / 2.
    cx_ = firstX_ + side * (diameter_ / 2) * std::cos(angle_);
    cy_ = firstY_ + side * (diameter_ / 2) * std::sin(angle_);
}

int CCircle2PointTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        ApplyDefaultStyleTree(graphic_, drawing_);
        firstX_ = lastX_ = x;
        firstY_ = lastY_ = y;
        MoveVertex(marker_, x, y);
        PlaceCentre(1.0);
        SetCircle(diameter_ / 2 > 0 ? diameter_ / 2 : 1e-4);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultHandled);
    }
    OnMove(x, y, keys);
    lastX_ = cx_;
    lastY_ = cy_;
    SetClosed(graphic_);
    return OnFinish() | kResultPointCommitted;
}

int CCircle2PointTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1)
        return kResultHandled;
    const double dx = x - firstX_, dy = y - firstY_;
    // Signed length of the pointer offset along the current angle. With a locked angle of 0 and an
    // offset of (-6,4), p is -6: the diameter becomes 6, and the negative sign puts the centre 3
    // to the left of the first point, on the pointer's side.
    double p = dx * std::cos(angle_) + dy * std::sin(angle_);
    bool changed = false;
    if (locked_[2]) {
        if (!locked_[0] && !locked_[1] && !Same(std::fabs(p), diameter_)) {
            diameter_ = std::fabs(p);
            circumference_ = kPi * diameter_;
            changed_[0] = changed_[1] = 1;
            changed = true;
        }
    } else {
        const double a = AngleOf(dx, dy);
        // A locked size still lets the circle turn about the first point: the angle follows the
        // pointer and the diameter stays.
        if (!locked_[0] && !locked_[1]) {
            diameter_ = std::hypot(dx, dy);
            circumference_ = kPi * diameter_;
            changed_[0] = changed_[1] = 1;
            changed = true;
        }
        if (!Same(a, angle_)) {
            angle_ = a;
            changed_[2] = 1;
            changed = true;
        }
        // Projected again because the angle may just have changed; measured along the pointer's
        // own direction, p comes out as the positive distance.
        p = dx * std::cos(angle_) + dy * std::sin(angle_);
    }
    if (!changed)
        return kResultHandled;
    HidePreview();
    PlaceCentre(Sign(p));
    SetCircle(diameter_ / 2);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CCircle2PointTool::OnFieldText(int field, const char* text) {
    if (field == 2) {
        const double value = TextToAngle(text, 0);
        if (value == angle_)
            return kResultFields;
        angle_ = value;
        if (!graphic_)
            return kResultFields;
    } else if (field == 0 || field == 1) {
        const double value = TextToNumber(text);
        if (value == 0.0)
            return kResultFields;
        if (field == 0) {
            diameter_ = value;
            circumference_ = kPi * value;
            changed_[1] = 1;
        } else {
            circumference_ = value;
            diameter_ = value * kOneOverPi;
            changed_[0] = 1;
        }
    } else {
        return kResultFields;
    }
    // Typed values carry no pointer side, so the centre goes to the positive side of the angle.
    // cx_ and cy_ may change ahead of HidePreview because the graphic itself does not change until
    // SetCircle.
    PlaceCentre(1.0);
    if (step_ >= 1) {
        HidePreview();
        SetCircle(diameter_ / 2);
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

void CCircle2PointTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

const PropertyStyleDescriptor* CCircle2PointTool::GetPropertyStyle() {
    return &kArcStyleLine;
}

// ---------------- Triple Point ----------------

CCircle3PointTool::CCircle3PointTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

int CCircle3PointTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    firstX_ = firstY_ = secondX_ = secondY_ = radius_ = 0;
    return kResultCursor;
}

int CCircle3PointTool::SetCircle(double x, double y, double radius) {
    return graphic_ ? ArcSetXYR(graphic_, x, y, 0, radius) : 0;
}

int CCircle3PointTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        ApplyDefaultStyleTree(graphic_, drawing_);
        firstX_ = secondX_ = lastX_ = x;
        firstY_ = secondY_ = lastY_ = y;
        SetCircle(x, y, 1e-4);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (step_ == 1) {
        // The second point is fixed without touching the graphic; the two-point preview stays up
        // until the next move replaces it.
        secondX_ = lastX_ = x;
        secondY_ = lastY_ = y;
        step_ = 2;
        return kResultPointCommitted;
    }
    OnMove(x, y, keys);
    SetClosed(graphic_);
    return OnFinish() | kResultPointCommitted | kResultPrompt;
}

int CCircle3PointTool::OnMove(double x, double y, unsigned) {
    // With two points known the preview is the smallest circle through both, centred halfway
    // between them: (0,0) and (6,8) give centre (3,4) and radius 5.
    if (step_ == 1) {
        secondX_ = x;
        secondY_ = y;
        HidePreview();
        SetCircle((firstX_ + x) / 2, (firstY_ + y) / 2, std::hypot(x - firstX_, y - firstY_) / 2);
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    if (step_ < 2)
        return kResultHandled;
    const double x1 = firstX_, y1 = firstY_, x2 = secondX_, y2 = secondY_;
    // f, g and h are the dot products of the two sides meeting at the first, second and third
    // point. Their pair sums are the squared side lengths; f + g is the one between the first two
    // points.
    const double f = (x2 - x1) * (x - x1) + (y2 - y1) * (y - y1);
    const double g = (x1 - x2) * (x - x2) + (y1 - y2) * (y - y2);
    const double h = (x1 - x) * (x2 - x) + (y1 - y) * (y2 - y);
    const double cross = (x1 - x) * (y2 - y) - (x2 - x) * (y1 - y);
    // cross is twice the triangle's signed area and goes to 0 when the points line up. No circle
    // exists then, and s, which equals cross squared, would be a zero divisor, so the last circle
    // stays as it is.
    if (Same(cross + 1.0, 1.0))
        return kResultHandled;
    // The radius is the product of the sides over four times the area, and the centre is a
    // weighted mean of the points. For (0,0), (2,0) and (0,2): f = 0, g = 4, h = 4 and s = 16, so
    // the centre is (1,1) and the radius 0.5 * sqrt(8), about 1.414.
    const double s = f * g + g * h + h * f;
    radius_ = 0.5 * std::sqrt((f + g) * (g + h) * (h + f) / s);
    const double cx = (f * (g + h) * x1 + g * (h + f) * x2 + h * (f + g) * x) / (2 * s);
    const double cy = (f * (g + h) * y1 + g * (h + f) * y2 + h * (f + g) * y) / (2 * s);
    lastX_ = cx;
    lastY_ = cy;
    HidePreview();
    SetCircle(cx, cy, radius_);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

void CCircle3PointTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

const PropertyStyleDescriptor* CCircle3PointTool::GetPropertyStyle() {
    return &kArcStyleLine;
}

// ---------------- Concentric ----------------

CConcentricCircleTool::CConcentricCircleTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

int CConcentricCircleTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0])
        radius_ = 0;
    if (!locked_[1])
        circumference_ = 0;
    changed_[0] = changed_[1] = 1;
    return kResultCursor | kResultFields;
}

int CConcentricCircleTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1003;
}

int CConcentricCircleTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1005 : 0;
}

int CConcentricCircleTool::FormatField(int field, std::string* text) {
    NumberToText(field == 0 ? radius_ : circumference_, text);
    return field == 0 ? 1003 : 1005;
}

Vertex* CConcentricCircleTool::GetCurrentPoint() {
    return step_ >= 1 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CConcentricCircleTool::SetCircle(double radius) {
    return graphic_ ? ArcSetXYR(graphic_, cx_, cy_, 0, radius) : 0;
}

int CConcentricCircleTool::OnPoint(double x, double y, unsigned) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        ApplyDefaultStyleTree(graphic_, drawing_);
        cx_ = lastX_ = x;
        cy_ = lastY_ = y;
        SetCircle(1e-4);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultLocalMenu);
    }
    HidePreview();
    radius_ = std::hypot(x - cx_, y - cy_);
    circumference_ = kTwoPi * radius_;
    SetCircle(radius_);
    SetClosed(graphic_);
    const int r = OnFinish();
    if ((r & kResultOutOfMemory) == kResultOutOfMemory)
        return kResultOutOfMemory;
    // OnFinish has committed the ring and run Start, so the tool is put back into the ring stage
    // by hand. Start leaves cx_ and cy_ untouched, which is what keeps the next ring concentric.
    step_ = 1;
    if (!graphic_ && !NewGraphic())
        return kResultOutOfMemory;
    ApplyDefaultStyleTree(graphic_, drawing_);
    SetCircle(0.001);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : (r | kResultPrompt);
}

int CConcentricCircleTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1)
        return 0;
    HidePreview();
    radius_ = std::hypot(x - cx_, y - cy_);
    circumference_ = kTwoPi * radius_;
    SetCircle(radius_);
    ShowPreview();
    changed_[0] = changed_[1] = 1;
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CConcentricCircleTool::OnEnter() {
    // With no centre there is nothing to commit, yet the result is the same kResultHandled as
    // after a commit, so OnFinish restarts the tool in both cases.
    if (!CanCommit())
        return kResultHandled;
    HidePreview();
    if (OutOfMemory())
        return kResultOutOfMemory;
    ApplyDefaultStyleTree(graphic_, drawing_);
    // After the commit graphic_ has to be the next ring's graphic, as the lines below reshape and
    // show it; a null one is reported as lack of memory.
    if (!CommitGraphic(1) || !graphic_)
        return kResultOutOfMemory;
    SetCircle(0.001);
    ShowPreview();
    return kResultHandled;
}

int CConcentricCircleTool::OnFinish() {
    const int r = OnEnter();
    if (r == kResultHandled)
        return Start(nullptr) | kResultLocalMenu;
    return r;
}

uint32_t CConcentricCircleTool::GetFirstLocalMenuItem() {
    // The entry restarts the tool for a new centre, so it stays greyed until there is a centre to
    // give up.
    return 37034u | (step_ == 0 ? (kMenuItemDisabled | kMenuItemGrayed) : 0u);
}

int CConcentricCircleTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index != 0)
        return 0;
    return Start(nullptr) | kResultLocalMenu;
}

int CConcentricCircleTool::OnFieldText(int field, const char* text) {
    if (field > 1)
        return kResultFields;
    if (!TakeRadiusField(field, TextToNumber(text), &radius_, &circumference_, changed_))
        return kResultFields;
    if (step_ >= 1) {
        HidePreview();
        SetCircle(radius_);
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

void CConcentricCircleTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

const PropertyStyleDescriptor* CConcentricCircleTool::GetPropertyStyle() {
    return &kArcStyleLine;
}
