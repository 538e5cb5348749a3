/*
 * Interactive ellipse and elliptical-arc tools: clicks and typed fields set a centre, radii and
 * angles, and the preview graphic is rebuilt from them until a click or a finish commits it. The
 * full-ellipse tools differ in how the shape is found: by axis and width, by box corners, or by a
 * fixed axis ratio. CEllipticalArcSteps sits on top of each, passing clicks to the base below
 * guideStep_ and then taking a start and an end angle with a guide line. Later changes hide the
 * preview, alter the geometry and show it again. A commit restarts the tool, and locked fields
 * keep their values.
 */
#include "Tools/Draw/EllipseTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

// If the base Start returns any of these bits, the tool's own Start returns that result at once
// and leaves its fields as they were.
constexpr int kPassOn = kResultFinished | 0x8000;

const PropertyStyleDescriptor kArcStyle{"Arc Properties", GK_GROUP};

void SetClosed(Graphic* graphic) {
    if (GraphicFields* fields = graphic ? GraphicGetFields(graphic) : nullptr)
        fields->closed = 1;
}


// +1 for zero and up.
double SideOf(double value) {
    return value < 0 ? -1.0 : 1.0;
}


} // namespace

// ---------------- Rotated Ellipse ----------------

CRotatedEllipseTool::CRotatedEllipseTool() {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
}

CRotatedEllipseTool::~CRotatedEllipseTool() {
    VertexDispose(&scratch_);
}

int CRotatedEllipseTool::Start(Drawing* drawing) {
    VertexDispose(&scratch_);
    // ReplaceAxisByArc leaves the kind at GK_ARC, so it goes back to a group for the axis line
    // before the base restarts. The axis ends pointed into the previous graphic and must not
    // outlive it.
    graphicKind_ = GK_GROUP;
    end1_ = end2_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0])
        major_ = 0;
    if (!locked_[1])
        rotation_ = 0;
    if (!locked_[2])
        minor_ = 0;
    changed_[0] = changed_[1] = changed_[2] = 1;
    scratch_ = VertexNewEx(0, 0, 0);
    if (!scratch_)
        return kResultOutOfMemory;
    return kResultCursor | kResultFields;
}

int CRotatedEllipseTool::GetStandardFieldId(int field) {
    return IdForStep(field, {1020, 1002, 1021});
}

int CRotatedEllipseTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return GetStandardFieldId(0);
}

// Continues the scan that GetFirstFieldId set to 1; 0 ends it once GetFieldCount is reached.
int CRotatedEllipseTool::GetNextFieldId() {
    return fieldScan_ < GetFieldCount() ? GetStandardFieldId(fieldScan_++) : 0;
}

int CRotatedEllipseTool::FormatField(int field, std::string* text) {
    if (field == 1)
        AngleToText(rotation_, text, 0);
    else
        NumberToText(field == 0 ? major_ : minor_, text);
    return GetStandardFieldId(field);
}

int CRotatedEllipseTool::GetPromptId() {
    return IdForStep(step_, {28676, 28708, 28709});
}

int CRotatedEllipseTool::GetPromptHelpId() {
    return IdForStep(step_, {29379, 29380, 29381});
}

// During the axis step the graphic holds only a line, so the centre comes from scratch_, which the
// first click moved there. From step 2 the arc's own centre serves. Null means there is no point
// yet.
Vertex* CRotatedEllipseTool::GetCurrentPoint() {
    if (step_ == 1)
        return scratch_;
    return step_ >= 2 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

const PropertyStyleDescriptor* CRotatedEllipseTool::GetPropertyStyle() {
    return &kArcStyle;
}

void CRotatedEllipseTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

// A minor radius still at 0 is drawn as 1e-4, which keeps the arc from collapsing while minor_
// itself stays 0.
int CRotatedEllipseTool::SetEllipse() {
    return ArcSetXYRRSERot(graphic_, cx_, cy_, 0, major_, minor_ > 0 ? minor_ : 1e-4, 0, kTwoPi, rotation_);
}

// The line runs along the full major axis, both ways from the centre: centre (10, 10) with offset
// (3, 4) gives (7, 6) to (13, 14).
void CRotatedEllipseTool::PlaceAxis() {
    MoveVertex(end1_, cx_ - ox_, cy_ - oy_);
    MoveVertex(end2_, cx_ + ox_, cy_ + oy_);
}

// Swaps the axis line for an arc with the same centre, major radius and rotation. Callers hide the
// preview first, since the graphic it shows is disposed here. Returns 0 when memory runs out.
int CRotatedEllipseTool::ReplaceAxisByArc() {
    GraphicDispose(&graphic_);
    end1_ = end2_ = nullptr;
    graphicKind_ = GK_ARC;
    if (!NewGraphic())
        return 0;
    SetEllipse();
    SetClosed(graphic_);
    return OutOfMemory() ? 0 : 1;
}

int CRotatedEllipseTool::CommitAndRestart() {
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

// The clicks set the centre, then the end of the major axis, then the minor radius, and the last
// one commits. Later clicks go through OnMove first, so the clicked position counts even if no
// pointer move came before it.
int CRotatedEllipseTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        cx_ = lastX_ = x;
        cy_ = lastY_ = y;
        MoveVertex(scratch_, x, y);
        ox_ = oy_ = 0;
        end1_ = AddVertex(graphic_, x, y);
        end2_ = end1_ ? AddVertex(graphic_, x, y) : nullptr;
        if (!end2_)
            return kResultOutOfMemory;
        step_ = 1;
        ShowPreview();
        return kResultPointCommitted;
    }
    if (step_ == 1) {
        const int moved = OnMove(x, y, keys);
        if (moved >= kResultFinished)
            return kResultOutOfMemory;
        HidePreview();
        if (!ReplaceAxisByArc())
            return kResultOutOfMemory;
        step_ = 2;
        ShowPreview();
        return kResultHandled;
    }
    OnMove(x, y, keys);
    HidePreview();
    return CommitAndRestart();
}

// In step 1 the pointer gives the major radius and the rotation: offset (3, 4) gives radius 5.
// With the radius locked at 10 the same pointer gives the axis offset (6, 8).
int CRotatedEllipseTool::OnMove(double x, double y, unsigned) {
    const double dx = x - cx_, dy = y - cy_;
    if (step_ == 1) {
        bool changed = false;
        if (!locked_[0]) {
            major_ = std::hypot(dx, dy);
            changed_[0] = 1;
            changed = true;
        }
        if (!locked_[1]) {
            rotation_ = AngleOf(dx, dy);
            changed_[1] = 1;
            changed = true;
        }
        const double ox = major_ * std::cos(rotation_), oy = major_ * std::sin(rotation_);
        // An unmoved axis end skips the redraw, as happens on each move once both fields are
        // locked and the axis is placed.
        if (Same(ox, ox_) && Same(oy, oy_))
            return 0;
        ox_ = ox;
        oy_ = oy;
        HidePreview();
        PlaceAxis();
        ShowPreview();
        return changed ? kResultFields : 0;
    }
    if (step_ == 2) {
        if (locked_[2])
            return 0;
        // The minor radius is the pointer's distance from the line through the major axis. For
        // offset (3, 4) it is 4 with rotation 0 and 3 with a quarter turn.
        const double minor = std::fabs(std::cos(rotation_) * dy - std::sin(rotation_) * dx);
        if (minor == minor_)
            return 0;
        minor_ = minor;
        HidePreview();
        SetEllipse();
        ShowPreview();
        changed_[2] = 1;
        return OutOfMemory() ? kResultOutOfMemory : kResultFields;
    }
    return 0;
}

// Finishing during the axis step still makes an ellipse, with the minor radius typed or locked so
// far, or the 1e-4 of SetEllipse if that is 0. At step 0 there is nothing to commit.
int CRotatedEllipseTool::OnFinish() {
    if (step_ == 0)
        return 0;
    HidePreview();
    if (step_ == 1 && !ReplaceAxisByArc())
        return kResultOutOfMemory;
    return CommitAndRestart();
}

int CRotatedEllipseTool::OnFieldText(int field, const char* text) {
    switch (field) {
    case 0: {
        const double value = TextToNumber(text);
        if (!(value > 0) || value == major_)
            return 0;
        major_ = value;
        break;
    }
    case 1: {
        const double value = TextToAngle(text, 0);
        if (value == rotation_)
            return 0;
        rotation_ = value;
        break;
    }
    case 2: {
        const double value = TextToNumber(text);
        if (!(value > 0) || value == minor_)
            return 0;
        minor_ = value;
        // Before step 2 no arc exists, so the value is just kept for ReplaceAxisByArc to use.
        if (step_ < 2)
            return 0;
        break;
    }
    default:
        return 0;
    }
    HidePreview();
    if (step_ >= 2) {
        SetEllipse();
    } else if (step_ == 1) {
        ox_ = major_ * std::cos(rotation_);
        oy_ = major_ * std::sin(rotation_);
        PlaceAxis();
    }
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

// ---------------- Ellipse (box) ----------------

CEllipseTool::CEllipseTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

int CEllipseTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0])
        semiX_ = 0;
    if (!locked_[1])
        semiY_ = 0;
    return kResultFields;
}

int CEllipseTool::GetStandardFieldId(int field) {
    return IdForStep(field, {1020, 1021});
}

int CEllipseTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return GetStandardFieldId(0);
}

int CEllipseTool::GetNextFieldId() {
    return fieldScan_ < GetFieldCount() ? GetStandardFieldId(fieldScan_++) : 0;
}

int CEllipseTool::FormatField(int field, std::string* text) {
    NumberToText(field == 0 ? semiX_ : semiY_, text);
    return GetStandardFieldId(field);
}

int CEllipseTool::GetPromptId() {
    return IdForStep(step_, {28710, 28711});
}

int CEllipseTool::GetPromptHelpId() {
    return IdForStep(step_, {29377, 29378});
}

const PropertyStyleDescriptor* CEllipseTool::GetPropertyStyle() {
    return &kArcStyle;
}

void CEllipseTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

int CEllipseTool::SetEllipse() {
    return ArcSetXYRRSE(graphic_, cx_, cy_, 0, semiX_, semiY_, 0, kTwoPi);
}

// The first click fixes one corner of the box around the ellipse; the second sizes the box and
// commits.
int CEllipseTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        SetClosed(graphic_);
        firstX_ = lastX_ = x;
        firstY_ = lastY_ = y;
        cx_ = x + semiX_;
        cy_ = y + semiY_;
        // Set directly rather than through SetEllipse, so that the 0.001 used for zero radii stays
        // out of semiX_ and semiY_.
        ArcSetXYRRSE(graphic_, cx_, cy_, 0, semiX_ > 0 ? semiX_ : 0.001, semiY_ > 0 ? semiY_ : 0.001, 0, kTwoPi);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : (kResultPointCommitted | kResultHandled);
    }
    if (OnMove(x, y, keys) >= kResultFinished)
        return kResultOutOfMemory;
    HidePreview();
    // The last point becomes the centre, not the clicked corner; it is read while graphic_ still
    // holds the arc.
    if (Vertex* centre = ArcGetCenter(graphic_)) {
        lastX_ = centre->x;
        lastY_ = centre->y;
    }
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kResultPointCommitted;
}

// Each unlocked radius is half the pointer's offset from the first corner, and the centre lies one
// radius from that corner on the pointer's side. Corner (10, 10) and pointer (4, 18) give radii 3
// and 4 and centre (7, 14).
int CEllipseTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1)
        return 0;
    const double dx = x - firstX_, dy = y - firstY_;
    bool changed = false;
    if (!locked_[0]) {
        semiX_ = std::fabs(dx) / 2;
        changed_[0] = 1;
        changed = true;
    }
    if (!locked_[1]) {
        semiY_ = std::fabs(dy) / 2;
        changed_[1] = 1;
        changed = true;
    }
    const double cx = firstX_ + SideOf(dx) * semiX_, cy = firstY_ + SideOf(dy) * semiY_;
    // Here changed is false only when both radii are locked; then just a pointer crossing to
    // another side of the corner moves the ellipse.
    if (!changed && SideOf(cx - firstX_) == SideOf(cx_ - firstX_) && SideOf(cy - firstY_) == SideOf(cy_ - firstY_))
        return 0;
    cx_ = cx;
    cy_ = cy;
    HidePreview();
    SetEllipse();
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : (changed ? kResultFields : 0);
}

int CEllipseTool::OnFinish() {
    if (step_ == 0)
        return 0;
    HidePreview();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

// Keeps the ellipse on the same side of the first corner after a radius is typed: corner x 10,
// centre x 7 and a new radius of 5 give centre x 5. The side is read from the old centre, and the
// new radius must be stored before the call.
void CEllipseTool::ApplySemiAxis(int field) {
    if (field == 0)
        cx_ = firstX_ + SideOf(cx_ - firstX_) * semiX_;
    else
        cy_ = firstY_ + SideOf(cy_ - firstY_) * semiY_;
}

int CEllipseTool::OnFieldText(int field, const char* text) {
    if (field > 1)
        return kResultFields;
    const double value = TextToNumber(text);
    double& target = field == 0 ? semiX_ : semiY_;
    if (value == 0.0 || value == target)
        return kResultFields;
    target = value;
    if (step_ >= 1) {
        HidePreview();
        ApplySemiAxis(field);
        SetEllipse();
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

// ---------------- Ellipse Fixed Ratio ----------------

CFixedRatioEllipseTool::CFixedRatioEllipseTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

int CFixedRatioEllipseTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    // The ratio is a_ to b_. Without a lock each ellipse starts again at 2, that is twice as wide
    // as high.
    if (!locked_[0]) {
        ratio_ = 2.0;
        changed_[0] = 1;
    }
    cx_ = cy_ = px_ = py_ = a_ = b_ = 0;
    return kResultFields;
}

int CFixedRatioEllipseTool::GetStandardFieldId(int field) {
    return field == 0 ? 1022 : 0;
}

int CFixedRatioEllipseTool::FormatField(int field, std::string* text) {
    DoubleToFieldText(ratio_, text);
    return GetStandardFieldId(field);
}

const PropertyStyleDescriptor* CFixedRatioEllipseTool::GetPropertyStyle() {
    return &kArcStyle;
}

void CFixedRatioEllipseTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

int CFixedRatioEllipseTool::SetEllipse() {
    return ArcSetXYRRSE(graphic_, cx_, cy_, 0, a_, b_, 0, kTwoPi);
}

// Finds the ellipse around the centre that passes through the pointer with a_ = ratio_ * b_.
// Scaling dy by the ratio gives the angle t for which dx = a cos t and dy = b sin t. With ratio 2,
// offset (4, 0) gives a 4 and b 2, while (0, 3) gives a 6 and b 3. Returns 0 if it cannot solve
// for the radii, 2 if they are unchanged and 1 if they are new.
int CFixedRatioEllipseTool::ThroughPointer() {
    const double dx = px_ - cx_, dy = py_ - cy_;
    const double t = (dy * ratio_ == 0.0 && dx == 0.0) ? 0.0 : std::atan2(dy * ratio_, dx);
    double a, b;
    // The larger offset decides: the other may be 0, or nearly 0 along an axis.
    if (std::fabs(dy) > std::fabs(dx)) {
        const double s = std::sin(t);
        if (s == 0.0)
            return 0;
        b = dy / s;
        a = b * ratio_;
    } else {
        const double c = std::cos(t);
        if (ratio_ == 0.0 || c == 0.0)
            return 0;
        a = dx / c;
        b = a / ratio_;
    }
    if (Same(a, a_) && Same(b, b_))
        return 2;
    a_ = a;
    b_ = b;
    return 1;
}

int CFixedRatioEllipseTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        cx_ = px_ = lastX_ = x;
        cy_ = py_ = lastY_ = y;
        // A tiny ellipse in the right ratio, 0.002 by 0.001 at ratio 2, exists before the pointer
        // gives a size.
        a_ = ratio_ * 0.001;
        b_ = 0.001;
        SetEllipse();
        SetClosed(graphic_);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    OnMove(x, y, keys);
    HidePreview();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CFixedRatioEllipseTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1)
        return kResultHandled;
    px_ = x;
    py_ = y;
    if (ThroughPointer() != 1)
        return kResultHandled;
    HidePreview();
    SetEllipse();
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CFixedRatioEllipseTool::OnFieldText(int field, const char* text) {
    if (field != 0)
        return kResultHandled;
    const double value = TextToDouble(text, 0);
    if (!(value > 0) || Same(value, ratio_))
        return kResultHandled;
    ratio_ = value;
    // The new ratio is fitted through the last pointer position. With offset (4, 0), going from
    // ratio 2 to 4 keeps a at 4 and takes b from 2 to 1.
    if (step_ >= 1 && ThroughPointer() == 1) {
        HidePreview();
        SetEllipse();
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

// ---------------- the angle steps of the elliptical arcs ----------------

template <class Base>
CEllipticalArcSteps<Base>::~CEllipticalArcSteps() {
    angles_.DropBand(this->GetViewport(), false);
}

template <class Base>
int CEllipticalArcSteps<Base>::Start(Drawing* drawing) {
    // The base's restart erases the guide with the preview.
    const int result = Base::Start(drawing);
    angles_.DropBand(this->GetViewport(), false);
    if (result & kPassOn)
        return result;
    // A start of 0 and an end of a full turn make the shape steps draw a whole ellipse; a locked
    // angle keeps its value instead.
    if (!this->locked_[angleField_]) {
        angles_.start = 0;
        this->changed_[angleField_] = 1;
    }
    if (!this->locked_[angleField_ + 1]) {
        angles_.end = kTwoPi;
        this->changed_[angleField_ + 1] = 1;
    }
    this->echo_[angleField_] = this->echo_[angleField_ + 1] = 0;
    return result;
}

template <class Base>
int CEllipticalArcSteps<Base>::GetStandardFieldId(int field) {
    if (field < angleField_)
        return Base::GetStandardFieldId(field);
    return field == angleField_ ? 1018 : 1019;
}

template <class Base>
int CEllipticalArcSteps<Base>::GetFirstFieldId() {
    arcFieldScan_ = 1;
    return GetStandardFieldId(0);
}

template <class Base>
int CEllipticalArcSteps<Base>::GetNextFieldId() {
    return arcFieldScan_ < GetFieldCount() ? GetStandardFieldId(arcFieldScan_++) : 0;
}

template <class Base>
int CEllipticalArcSteps<Base>::FormatField(int field, std::string* text) {
    if (field < angleField_)
        return Base::FormatField(field, text);
    this->AngleToText(field == angleField_ ? angles_.start : angles_.end, text, 0);
    return GetStandardFieldId(field);
}

template <class Base>
void CEllipticalArcSteps<Base>::ShowPreview() {
    Base::ShowPreview();
    if (this->step_ > guideStep_ && this->graphic_)
        DrawIn(this->GetViewport(), angles_.band, 4);
}

template <class Base>
double CEllipticalArcSteps<Base>::PointerAngle(double x, double y) const {
    return AngleOf(x - this->cx_, y - this->cy_);
}

template <class Base>
int CEllipticalArcSteps<Base>::CommitArc() {
    angles_.DropBand(this->GetViewport(), true);
    // The qualified call runs CGraphicTool's version even if a class below overrides HidePreview;
    // the guide is already gone by then.
    this->CGraphicTool::HidePreview();
    if (!this->CommitGraphic(0))
        return kResultOutOfMemory;
    return this->Start(nullptr);
}

template <class Base>
int CEllipticalArcSteps<Base>::OnPoint(double x, double y, unsigned keys) {
    // Clicks below guideStep_ shape the ellipse and the one at guideStep_ starts the guide. The
    // next fixes the start angle, and the last fixes the end angle and commits.
    if (this->step_ < guideStep_)
        return Base::OnPoint(x, y, keys);
    if (this->step_ == guideStep_)
        return GuideClick(x, y, keys);
    if (OnMove(x, y, keys) >= kResultFinished)
        return kResultOutOfMemory;
    if (this->step_ == guideStep_ + 1) {
        // No sweep yet: the whole ellipse until the pointer moves.
        angles_.end = angles_.start;
        ++this->step_;
        return kResultHandled;
    }
    return CommitArc();
}

template <class Base>
int CEllipticalArcSteps<Base>::OnMove(double x, double y, unsigned keys) {
    if (this->step_ <= guideStep_)
        return Base::OnMove(x, y, keys);
    const double angle = PointerAngle(x, y);
    // One step past guideStep_ the pointer sets the start angle, after that the end angle; a
    // locked angle ignores the pointer.
    const int field = this->step_ == guideStep_ + 1 ? angleField_ : angleField_ + 1;
    if (this->locked_[field])
        return kResultHandled;
    if (field == angleField_)
        return angles_.FollowStart(this->GetViewport(), angle, x, y, &this->changed_[field]);
    return angles_.FollowEnd(this, angle, x, y, &this->changed_[field], [this] { this->SetEllipse(); });
}

template <class Base>
int CEllipticalArcSteps<Base>::OnFieldText(int field, const char* text) {
    if (field < angleField_)
        return OnShapeFieldText(field, text);
    const double value = this->TextToAngle(text, 0);
    double& target = field == angleField_ ? angles_.start : angles_.end;
    if (value == target)
        return 0;
    target = value;
    // Before the guide exists a typed angle is only stored; afterwards the guide moves to it and
    // the arc is rebuilt.
    if (this->step_ > guideStep_) {
        this->HidePreview();
        GuideToAngle(value);
        this->SetEllipse();
        this->ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

// The template's members are defined in this source file, so another base would need its own line
// here to link.
template class CEllipticalArcSteps<CRotatedEllipseTool>;
template class CEllipticalArcSteps<CEllipseTool>;
template class CEllipticalArcSteps<CFixedRatioEllipseTool>;

// ---------------- Rotated Elliptical Arc ----------------

int CRotatedEllipticalArcTool::GetPromptId() {
    return IdForStep(step_, {28676, 28708, 28709, 28706, 28707});
}

int CRotatedEllipticalArcTool::GetPromptHelpId() {
    return IdForStep(step_, {29368, 29369, 29370, 29371, 29372});
}

int CRotatedEllipticalArcTool::SetEllipse() {
    return ArcSetXYRRSERotDirected(graphic_, cx_, cy_, 0, major_, minor_ > 0 ? minor_ : 1e-4, angles_.start,
                                   angles_.end, rotation_, drawing_);
}

// Angles count from the major axis, so the rotation is taken off: a pointer at 90 degrees with
// rotation 30 gives 60. The result can be negative, as with a pointer at 10 degrees.
double CRotatedEllipticalArcTool::PointerAngle(double x, double y) const {
    return AngleOf(x - cx_, y - cy_) - rotation_;
}

// Works out the point in the ellipse's own axes, then turns it by rotation_ and shifts it to the
// centre. Radii 4 and 2, a quarter-turn rotation and angle 0 give the centre plus (0, 4).
void CRotatedEllipticalArcTool::GuideToAngle(double angle) {
    const double u = major_ * std::cos(angle), v = minor_ * std::sin(angle);
    const double c = std::cos(rotation_), s = std::sin(rotation_);
    angles_.MoveBandEnd(GetViewport(), cx_ + c * u - s * v, cy_ + s * u + c * v, false);
}

int CRotatedEllipticalArcTool::GuideClick(double x, double y, unsigned) {
    // The minor radius is the one the last pointer move gave.
    if (!angles_.MakeBand(drawing_, GetViewport(), cx_, cy_, x, y))
        return kResultOutOfMemory;
    step_ = 3;
    return kResultHandled;
}

// ---------------- Elliptical ----------------

int CEllipticalArcTool::GetPromptId() {
    return IdForStep(step_, {28710, 28711, 28706, 28707});
}

int CEllipticalArcTool::GetPromptHelpId() {
    return IdForStep(step_, {29364, 29365, 29366, 29367});
}

Vertex* CEllipticalArcTool::GetCurrentPoint() {
    return step_ >= 2 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CEllipticalArcTool::SetEllipse() {
    return ArcSetXYRRSEDirected(graphic_, cx_, cy_, 0, semiX_, semiY_, angles_.start, angles_.end, drawing_);
}

void CEllipticalArcTool::GuideToAngle(double angle) {
    angles_.MoveBandEnd(GetViewport(), cx_ + semiX_ * std::cos(angle), cy_ + semiY_ * std::sin(angle), false);
}

int CEllipticalArcTool::GuideClick(double x, double y, unsigned keys) {
    // The click fixes the second corner first.
    if (OnMove(x, y, keys) >= kResultFinished)
        return kResultOutOfMemory;
    // The guide is anchored at the centre kept by the arc, and that centre also becomes the last
    // point.
    Vertex* centre = ArcGetCenter(graphic_);
    const double ccx = centre ? centre->x : cx_, ccy = centre ? centre->y : cy_;
    if (!angles_.MakeBand(drawing_, GetViewport(), ccx, ccy, x, y))
        return kResultOutOfMemory;
    lastX_ = ccx;
    lastY_ = ccy;
    step_ = 2;
    return kResultPointCommitted;
}

int CEllipticalArcTool::OnFinish() {
    if (step_ == 0)
        return 0;
    HidePreview();
    angles_.DropBand(GetViewport(), false);
    SetEllipse();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CEllipticalArcTool::OnShapeFieldText(int field, const char* text) {
    const double value = TextToNumber(text);
    double& target = field == 0 ? semiX_ : semiY_;
    if (value == 0.0 || value == target)
        return 0;
    target = value;
    if (step_ < 1)
        return 0;
    HidePreview();
    ApplySemiAxis(field);
    SetEllipse();
    // The guide follows the angle being set: the start angle at step 2, the end angle after it.
    if (step_ >= 2)
        GuideToAngle(step_ == 2 ? angles_.start : angles_.end);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

// ---------------- Fixed Ratio elliptical arc ----------------

int CFixedRatioEllipticalArcTool::GetPromptId() {
    return IdForStep(step_, {28676, 28677, 28706, 28707});
}

int CFixedRatioEllipticalArcTool::GetPromptHelpId() {
    return IdForStep(step_, {29373, 29374, 29375, 29376});
}

Vertex* CFixedRatioEllipticalArcTool::GetCurrentPoint() {
    return step_ >= 2 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CFixedRatioEllipticalArcTool::SetEllipse() {
    return ArcSetXYRRSEDirected(graphic_, cx_, cy_, 0, a_, b_, angles_.start, angles_.end, drawing_);
}

void CFixedRatioEllipticalArcTool::GuideToAngle(double angle) {
    // Cosine takes a_ and sine takes b_, so the guide ends on the ellipse itself: radii 4 and 2 at
    // a quarter turn give the centre plus (0, 2).
    angles_.MoveBandEnd(GetViewport(), cx_ + a_ * std::cos(angle), cy_ + b_ * std::sin(angle), false);
}

int CFixedRatioEllipticalArcTool::GuideClick(double x, double y, unsigned) {
    // The ellipse is the one the last pointer move gave.
    if (!angles_.MakeBand(drawing_, GetViewport(), cx_, cy_, x, y))
        return kResultOutOfMemory;
    step_ = 2;
    return kResultHandled;
}

int CFixedRatioEllipticalArcTool::OnShapeFieldText(int, const char* text) {
    const double value = TextToDouble(text, 0);
    if (!(value > 0) || Same(value, ratio_))
        return 0;
    ratio_ = value;
    // px_ and py_ stop following the pointer once the angle steps begin, so the ratio is refitted
    // through the point that shaped the ellipse.
    if (step_ >= 1 && ThroughPointer() == 1) {
        HidePreview();
        SetEllipse();
        if (step_ >= 2)
            GuideToAngle(angles_.end);
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}
