/*
 * Adds the choice of a start and an end angle to the tools that lay a circle tangent to a line or
 * an arc, so that an arc results. Steps 0 to 2 run in the base class, except for the click of step
 * 2, which is caught here to go on to the angles; steps 3 and 4 take start and end through
 * angles_. While the base sizes and slides the circle it calls SetCircle, whose override applies
 * the current angles. A band from the centre marks the angle being set, and a successful commit
 * ends in Start.
 */
#include "Tools/Draw/TangentArcTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {


} // namespace

template <class Base>
CTangentArcTool<Base>::~CTangentArcTool() {
    angles_.DropBand(this->GetViewport(), false);
}

template <class Base>
int CTangentArcTool<Base>::SetCircle(double radius) {
    // Members of a dependent base are not found by their plain name inside a template, hence the
    // this-> here and in the other methods.
    if (!this->graphic_)
        return 0;
    return ArcSetXYRSEDirected(this->graphic_, this->cx_, this->cy_, 0, radius, angles_.start, angles_.end,
                               this->drawing_);
}

template <class Base>
int CTangentArcTool<Base>::Start(Drawing* drawing) {
    // Only the band is erased here; the base's restart erases the circle.
    restarting_ = 1;
    this->HidePreview();
    restarting_ = 0;
    angles_.DropBand(this->GetViewport(), false);
    const int result = Base::Start(drawing);
    if (result & (kResultFinished | 0x8000))
        return result;
    if (!this->locked_[2]) {
        angles_.start = 0;
        this->changed_[2] = 1;
    }
    if (!this->locked_[3]) {
        angles_.end = 0;
        this->changed_[3] = 1;
    }
    this->changed_[4] = 1;
    angles_.length = 0;
    return result;
}

template <class Base>
int CTangentArcTool<Base>::GetStandardFieldId(int field) {
    return IdForStep(field, {1050, 1052, 1018, 1019, 1034});
}

template <class Base>
int CTangentArcTool<Base>::GetFirstFieldId() {
    this->fieldScan_ = 1;
    return 1050;
}

template <class Base>
int CTangentArcTool<Base>::GetNextFieldId() {
    // Field 0 was given by GetFirstFieldId, so the walk goes on with 1 to 4 and then ends with 0.
    return this->fieldScan_ < 5 ? GetStandardFieldId(this->fieldScan_++) : 0;
}

template <class Base>
int CTangentArcTool<Base>::FormatField(int field, std::string* text) {
    if (field < 2)
        return Base::FormatField(field, text);
    if (field == 4)
        this->NumberToText(angles_.length, text);
    else
        this->AngleToText(field == 2 ? angles_.start : angles_.end, text, 0);
    return GetStandardFieldId(field);
}

template <class Base>
void CTangentArcTool<Base>::ShowPreview() {
    if (!restarting_)
        Base::ShowPreview();
    if (this->step_ >= 2 && this->graphic_ && angles_.band)
        DrawIn(this->GetViewport(), angles_.band, 4);
}

template <class Base>
void CTangentArcTool<Base>::BandToAngle(double angle) {
    angles_.MoveBandEnd(this->GetViewport(), this->cx_ + this->radius_ * std::cos(angle),
                        this->cy_ + this->radius_ * std::sin(angle), false);
}

template <class Base>
int CTangentArcTool<Base>::Commit() {
    if (!this->CanCommit())
        return kResultHandled;
    // The band is part of the preview, so it is dropped only after the preview is hidden. Start
    // comes last because it resets the steps and angles.
    this->HidePreview();
    angles_.DropBand(this->GetViewport(), false);
    ApplyDefaultStyleTree(this->graphic_, this->drawing_);
    if (!this->CommitGraphic(0))
        return kResultOutOfMemory;
    return this->Start(nullptr);
}

template <class Base>
int CTangentArcTool<Base>::OnFinish() {
    return Commit();
}

template <class Base>
int CTangentArcTool<Base>::OnPoint(double x, double y, unsigned keys) {
    // The click is applied as a move first, so the values are those of the click itself; the
    // commit in step 4 relies on this.
    OnMove(x, y, keys);
    switch (this->step_) {
    case 0:
    case 1:
        return Base::OnPoint(x, y, keys);
    // Passing this click to the base would commit the closed circle. Instead a band is made from
    // the centre to the contact point and the angle steps begin.
    case 2:
        this->lastX_ = this->cx_;
        this->lastY_ = this->cy_;
        if (!angles_.MakeBand(this->drawing_, this->GetViewport(), this->cx_, this->cy_, this->contact_->x,
                              this->contact_->y))
            return kResultOutOfMemory;
        this->step_ = 3;
        return kResultPointCommitted;
    case 3:
        this->step_ = 4;
        return kResultHandled;
    case 4:
        return Commit();
    default:
        return kResultHandled;
    }
}

template <class Base>
int CTangentArcTool<Base>::OnMove(double x, double y, unsigned keys) {
    if (this->step_ < 3)
        return Base::OnMove(x, y, keys);
    const double angle = AngleOf(x - this->cx_, y - this->cy_);
    if (this->step_ == 3)
        return this->locked_[2] ? kResultHandled
                                : angles_.FollowStart(this->GetViewport(), angle, x, y, &this->changed_[2]);
    if (this->step_ != 4 || this->locked_[3])
        return kResultHandled;
    const int result =
        angles_.FollowEnd(this, angle, x, y, &this->changed_[3], [this] { SetCircle(this->radius_); });
    // The length is derived from radius and sweep, so it is refreshed only when FollowEnd reports
    // a change.
    if (result == kResultFields) {
        angles_.length = this->radius_ * angles_.Sweep();
        this->changed_[4] = 1;
    }
    return result;
}

template <class Base>
int CTangentArcTool<Base>::OnFieldText(int field, const char* text) {
    if (field < 2) {
        const int result = Base::OnFieldText(field, text);
        // A new radius or circumference changes the arc's length although the angles stay.
        if (result & kResultFields) {
            angles_.length = this->radius_ * angles_.Sweep();
            this->changed_[4] = 1;
        }
        return result;
    }
    double bandAngle = 0;
    bool band = false;
    if (field == 2 || field == 3) {
        const double value = this->TextToAngle(text, 0);
        double& target = field == 2 ? angles_.start : angles_.end;
        if (value == target)
            return 0;
        target = value;
        if (field == 2 ? this->step_ >= 2 : true) {
            // An end typed equal to the start means a full turn: with radius 2 and both angles at
            // 1 the length is 2 times 2 pi, about 12.57.
            angles_.length = this->radius_ * (field == 3 && angles_.start == value ? kTwoPi : angles_.Sweep());
            this->changed_[4] = 1;
        }
        // The band marks the angle being set, so in step 4 a typed start leaves it on the end.
        band = this->step_ >= 3 && (field == 3 || this->step_ == 3);
        bandAngle = value;
    } else if (field == 4) {
        const double value = this->TextToNumber(text);
        if (std::fabs(this->radius_) < 1e-7) {
            // No circle yet: a length has no angle to give.
            Beep();
            return 0;
        }
        if (value == angles_.length || (!signedLength_ && !(value > 0)))
            return 0;
        angles_.length = value;
        // Length over radius is the swept angle in radians: start 0.5, radius 2 and length 3 give
        // an end of 2. With signedLength_ set, a length of -3 gives -1, on the other side of the
        // start.
        angles_.end = angles_.start + value / this->radius_;
        this->changed_[3] = 1;
        band = signedLength_ && this->step_ >= 3;
        bandAngle = angles_.end;
    } else {
        return 0;
    }
    // Before the first pick there is nothing to redraw, so the value is just kept.
    if (this->step_ == 0)
        return kResultFields;
    this->HidePreview();
    // Band and arc change only between hiding and showing, so that what is erased is the picture
    // that was drawn.
    if (band)
        BandToAngle(bandAngle);
    SetCircle(this->radius_);
    this->ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

// The member templates are defined in this source file, so only the bases instantiated here link;
// another base needs its own line.
template class CTangentArcTool<CCircleTanLineTool>;
template class CTangentArcTool<CCircleTanArcTool>;

Vertex* CArcTanLineTool::GetCurrentPoint() {
    return step_ >= 3 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CArcTanLineTool::GetPromptId() {
    return IdForStep(step_, {28780, 28781, 28782, 28783, 28798});
}

int CArcTanLineTool::GetPromptHelpId() {
    return IdForStep(step_, {29219, 29220, 29221, 29222, 29223});
}

// In step 2 the base still gives the picked arc's centre; from step 3 on the point is the new
// arc's own centre.
Vertex* CArcTanArcTool::GetCurrentPoint() {
    if (step_ == 2)
        return CCircleTanArcTool::GetCurrentPoint();
    return step_ >= 3 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CArcTanArcTool::GetPromptId() {
    return IdForStep(step_, {28776, 28777, 28778, 28779, 28797});
}

int CArcTanArcTool::GetPromptHelpId() {
    return IdForStep(step_, {29214, 29215, 29216, 29217, 29218});
}
