/*
 * Draws arcs interactively, with a step counter deciding what the next click, pointer move or
 * typed value means. The centre and two-point tools borrow steps 0 and 1 from the circle tools
 * they derive from, then take the start angle at step 2 and the end angle at step 3, keeping both
 * in angles_ and laying the arc out again through SetArc. The three-point tools start with a
 * straight chord and swap it for an arc at the second click. Previews are drawn in XOR, so a shape
 * has to be hidden before its geometry changes and shown again afterwards.
 */
#include "Tools/Draw/ArcTools.h"

#include <cmath>
#include <utility>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

// A base Start result with any of these bits set is returned as it is, before the derived tool
// resets its own angles or points.
constexpr int kPassOn = kResultFinished | 0x8000;


} // namespace

// ---------------- angle steps ----------------

bool ArcAngleSteps::MakeBand(Drawing* drawing, Viewport* viewport, double cx, double cy, double x, double y) {
    // A band left from an earlier round is disposed without drawing, because drawing a band that
    // is no longer on the screen would make it appear.
    DropBand(viewport, false);
    band = NewGuideLine(drawing, cx, cy, x, y, &bandEnd);
    if (!band)
        return false;
    DrawIn(viewport, band, 4);
    return true;
}

// Drawing in XOR a second time removes the line, so erase may be true just when the band is on the
// screen at its present position. bandEnd is the band's own vertex and is cleared together with
// it.
void ArcAngleSteps::DropBand(Viewport* viewport, bool erase) {
    if (band && erase)
        DrawIn(viewport, band, 4);
    GraphicDispose(&band);
    bandEnd = nullptr;
}

// With redraw the band is toggled off at the old end and on at the new one. Callers that have
// already hidden the whole preview pass false, since their ShowPreview draws the band again.
void ArcAngleSteps::MoveBandEnd(Viewport* viewport, double x, double y, bool redraw) {
    if (!band)
        return;
    if (redraw)
        DrawIn(viewport, band, 4);
    MoveVertex(bandEnd, x, y);
    if (redraw)
        DrawIn(viewport, band, 4);
}

double ArcAngleSteps::Sweep() const {
    // The qualification is needed, because a plain Sweep would find this member first and not the
    // two-argument function.
    return curvetools::Sweep(start, end);
}

// Moves just the band and leaves the arc's layout alone, so the preview keeps its shape while the
// start angle is being chosen. An unchanged angle returns early, which avoids needless redrawing.
int ArcAngleSteps::FollowStart(Viewport* viewport, double angle, double x, double y, int* changed) {
    if (Same(angle, start))
        return kResultHandled;
    start = angle;
    MoveBandEnd(viewport, x, y, true);
    *changed = 1;
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

// ---------------- Center and Point ----------------

CArcCenterPointTool::CArcCenterPointTool() {
    // With start at its default of 0 this spans a full turn, so the first steps lay out a whole
    // circle.
    angles_.end = kTwoPi;
}

CArcCenterPointTool::~CArcCenterPointTool() {
    angles_.DropBand(GetViewport(), false);
}

// Lays out the preview graphic with the current angles in place of a plain circle. SetArc comes
// through here with radius_, so clicks, moves and typed values share one layout. Without a graphic
// it does nothing and returns 0.
int CArcCenterPointTool::SetCircle(double radius) {
    if (!graphic_)
        return 0;
    return ArcSetXYRSEDirected(graphic_, cx_, cy_, 0, radius, angles_.start, angles_.end, drawing_);
}

// Runs the circle tool's Start first, then resets the angle fields. A locked angle keeps its value
// for the next arc, while the length is always cleared because it follows from the other fields.
// The index into locked_ and changed_ is the field number: 2 start, 3 end, 4 length.
int CArcCenterPointTool::Start(Drawing* drawing) {
    const int result = CCircleCenterPointTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[2]) {
        angles_.start = 0;
        changed_[2] = 1;
    }
    if (!locked_[3]) {
        angles_.end = kTwoPi;
        changed_[3] = 1;
    }
    changed_[4] = 1;
    angles_.length = 0;
    // The restart erased the band with the preview.
    angles_.DropBand(GetViewport(), false);
    return result;
}

// The field order is radius, circumference, start angle, end angle, arc length, as in OnFieldText
// and FormatField. An index outside 0 to 4 gives 0.
int CArcCenterPointTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1050, 1052, 1018, 1019, 1034};
    return field >= 0 && field < 5 ? kIds[field] : 0;
}

// Walks the fields with fieldScan_ and returns 0 after the fifth. The counter is not reset here,
// so further calls go on returning 0 until something else rewinds it.
int CArcCenterPointTool::GetNextFieldId() {
    return fieldScan_ < 5 ? GetStandardFieldId(fieldScan_++) : 0;
}

// The angle and length fields are formatted from angles_, and the radius and circumference are
// left to the circle tool. The return value is the id of the field that was formatted.
int CArcCenterPointTool::FormatField(int field, std::string* text) {
    switch (field) {
    case 2:
        AngleToText(angles_.start, text, 0);
        break;
    case 3:
        AngleToText(angles_.end, text, 0);
        break;
    case 4:
        NumberToText(angles_.length, text);
        break;
    default:
        return CCircleCenterPointTool::FormatField(field, text);
    }
    return GetStandardFieldId(field);
}

int CArcCenterPointTool::GetPromptId() {
    return IdForStep(step_, {28676, 28677, 28706, 28707});
}

int CArcCenterPointTool::GetPromptHelpId() {
    return IdForStep(step_, {29202, 29203, 29204, 29205});
}

void CArcCenterPointTool::ShowPreview() {
    CCircleCenterPointTool::ShowPreview();
    // The band belongs to the preview from step 2 on. At step 1 it stays out, so the circle can be
    // redrawn in OnMove without toggling a band that OnPoint has just drawn.
    if (step_ >= 2 && graphic_ && angles_.band)
        DrawIn(GetViewport(), angles_.band, 4);
}

// Takes the band and the arc off the screen before the graphic is styled and committed, then
// restarts the tool for the next arc. The band goes first, while its position still matches what
// was drawn.
int CArcCenterPointTool::CommitArc() {
    angles_.DropBand(GetViewport(), true);
    CGraphicTool::HidePreview();
    ApplyDefaultStyleTree(graphic_, drawing_);
    // Equal start and end angles mean a full circle, which is stored as closed.
    GraphicGetFields(graphic_)->closed = Same(angles_.start, angles_.end) ? 1 : 0;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    // Both previews are already off the screen, so the tool is back at step 0 before Start runs.
    step_ = 0;
    return Start(nullptr);
}

// Each click first applies the pointer position through OnMove under the current step and then
// advances, so the click fixes exactly what the preview showed. The last step commits the arc.
int CArcCenterPointTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    switch (step_) {
    case 0:
        cx_ = lastX_ = x;
        cy_ = lastY_ = y;
        // A tiny radius stands in while none is set, so there is a circle to preview before the
        // pointer has moved.
        SetCircle(radius_ == 0.0 ? 1e-4 : radius_);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    case 1:
        // The band is made while step_ is still 1, so the OnMove below takes the circle branch and
        // settles the radius without drawing the band a second time.
        if (!angles_.MakeBand(drawing_, GetViewport(), cx_, cy_, x, y))
            return kResultOutOfMemory;
        [[fallthrough]];
    case 2:
        // Reached from step 1 to fix the radius and from step 2 to fix the start angle; the step
        // must not advance before this call.
        OnMove(x, y, keys);
        ++step_;
        return kResultHandled;
    default:
        OnMove(x, y, keys);
        return CommitArc();
    }
}

int CArcCenterPointTool::OnMove(double x, double y, unsigned keys) {
    if (step_ < 2) {
        const int result = CCircleCenterPointTool::OnMove(x, y, keys);
        // Until the angles are being set the preview is a whole circle, so its length is the
        // circumference.
        angles_.length = circumference_;
        changed_[4] = 1;
        return result;
    }
    const double angle = AngleOf(x - cx_, y - cy_);
    // A locked start angle ignores the pointer, and the click then just moves on to the end angle.
    if (step_ == 2)
        return locked_[2] ? kResultHandled : angles_.FollowStart(GetViewport(), angle, x, y, &changed_[2]);
    if (step_ != 3 || locked_[3])
        return kResultHandled;
    // FollowEnd hides the preview, moves the band, runs this lambda to lay out the arc and shows
    // both again. The lambda is needed because SetArc is protected in the tool.
    const int result = angles_.FollowEnd(this, angle, x, y, &changed_[3], [this] { SetArc(); });
    // The length is refreshed just when the angle really changed. For example, radius 2 and a
    // quarter-turn sweep give 2 * 1.5708, about 3.14.
    if (result == kResultFields) {
        angles_.length = radius_ * angles_.Sweep();
        changed_[4] = 1;
    }
    return result;
}

// Takes a typed value, updates the fields that depend on it and redraws the preview. A return of 0
// means the text was rejected, changed nothing, or has no dependent field to refresh at this step.
int CArcCenterPointTool::OnFieldText(int field, const char* text) {
    int result = kResultFields;
    double bandAngle = 0;
    bool moveBand = false;
    switch (field) {
    case 0: {
        const double value = TextToNumber(text);
        // Written as a negated comparison so that a NaN is rejected along with zero and negative
        // values.
        if (!(value > 0) || value == radius_)
            return 0;
        radius_ = value;
        circumference_ = kTwoPi * value;
        if (step_ >= 3) {
            angles_.length = radius_ * angles_.Sweep();
            changed_[4] = 1;
        }
        changed_[1] = 1;
        break;
    }
    case 1: {
        const double value = TextToNumber(text);
        if (!(value > 0) || value == circumference_)
            return 0;
        circumference_ = value;
        // The reverse of the radius case: a circumference of 10 gives a radius of about 1.59.
        radius_ = value * kOneOverTwoPi;
        changed_[0] = 1;
        break;
    }
    case 2: {
        const double value = TextToAngle(text, 0);
        if (value == angles_.start)
            return 0;
        angles_.start = value;
        if (step_ >= 2) {
            angles_.length = radius_ * angles_.Sweep();
            changed_[4] = 1;
        } else {
            result = 0;
        }
        // At step 2 the band stands for the start angle, so a typed start swings it; at step 3 it
        // stands for the end angle and stays where it is.
        moveBand = step_ == 2;
        bandAngle = value;
        break;
    }
    case 3: {
        const double value = TextToAngle(text, 0);
        if (value == angles_.end)
            return 0;
        angles_.end = value;
        if (step_ == 3) {
            // An end typed equal to the start counts as a full turn here and not as an empty
            // sweep, so with radius 3 the length becomes about 18.85.
            angles_.length = radius_ * (angles_.start == value ? kTwoPi : angles_.Sweep());
            changed_[4] = 1;
        } else {
            result = 0;
        }
        moveBand = step_ >= 2;
        bandAngle = value;
        break;
    }
    case 4: {
        const double value = TextToNumber(text);
        // The radius is the divisor below, so a length is refused while the radius is practically
        // zero.
        if (std::fabs(radius_) < 1e-7) {
            // No circle yet: a length has no angle to give.
            Beep();
            return 0;
        }
        if (!(value > 0) || value == angles_.length)
            return 0;
        angles_.length = value;
        // Arc length divided by radius is the sweep in radians: start 0, radius 2 and length 3 put
        // the end at 1.5.
        angles_.end = angles_.start + value / radius_;
        changed_[3] = 1;
        break;
    }
    default:
        return 0;
    }
    // The fields have changed by now, but the graphic and the band still hold the old layout, so
    // hiding here cancels exactly what is on the screen. Laying out the arc or moving the band
    // before this would leave traces.
    HidePreview();
    SetArc();
    if (moveBand)
        angles_.MoveBandEnd(GetViewport(), cx_ + radius_ * std::cos(bandAngle), cy_ + radius_ * std::sin(bandAngle),
                            false);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : result;
}

// ---------------- Double Point ----------------

CArc2PointTool::CArc2PointTool() = default;

CArc2PointTool::~CArc2PointTool() {
    angles_.DropBand(GetViewport(), false);
}

int CArc2PointTool::SetCircle(double radius) {
    if (!graphic_)
        return 0;
    return ArcSetXYRSEDirected(graphic_, cx_, cy_, 0, radius, angles_.start, angles_.end, drawing_);
}

// Unlike the centre tool, this drops the band before testing the result, so the band is gone even
// when the restart stops early. Both unlocked angles go back to 0, and changed_ and locked_ use
// fields 3 to 5 for start, end and length.
int CArc2PointTool::Start(Drawing* drawing) {
    const int result = CCircle2PointTool::Start(drawing);
    angles_.DropBand(GetViewport(), false);
    if (result & kPassOn)
        return result;
    if (!locked_[3]) {
        angles_.start = 0;
        changed_[3] = 1;
    }
    if (!locked_[4]) {
        angles_.end = 0;
        changed_[4] = 1;
    }
    changed_[5] = 1;
    angles_.length = 0;
    return result;
}

// Fields 0 to 2 belong to the circle tool, and 3 to 5 are start angle, end angle and arc length.
// Other indexes give 0, which GetNextFieldId also uses as its end mark.
int CArc2PointTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1051, 1052, 1002, 1018, 1019, 1034};
    return field >= 0 && field < 6 ? kIds[field] : 0;
}

int CArc2PointTool::GetNextFieldId() {
    return fieldScan_ < 6 ? GetStandardFieldId(fieldScan_++) : 0;
}

int CArc2PointTool::FormatField(int field, std::string* text) {
    switch (field) {
    case 3:
        AngleToText(angles_.start, text, 0);
        break;
    case 4:
        AngleToText(angles_.end, text, 0);
        break;
    case 5:
        NumberToText(angles_.length, text);
        break;
    default:
        return CCircle2PointTool::FormatField(field, text);
    }
    return GetStandardFieldId(field);
}

int CArc2PointTool::GetPromptId() {
    return IdForStep(step_, {28678, 28679, 28706, 28707});
}

int CArc2PointTool::GetPromptHelpId() {
    return IdForStep(step_, {29186, 29187, 29188, 29189});
}

void CArc2PointTool::ShowPreview() {
    CCircle2PointTool::ShowPreview();
    if (step_ >= 2 && graphic_ && angles_.band)
        DrawIn(GetViewport(), angles_.band, 4);
}

// Swings the band without drawing it, so it has to be called between HidePreview and ShowPreview.
void CArc2PointTool::BandToAngle(double angle) {
    angles_.MoveBandEnd(GetViewport(), cx_ + diameter_ * std::cos(angle), cy_ + diameter_ * std::sin(angle), false);
}

// Steps 0 and 1 place the two points of the circle, step 2 fixes the start angle, and step 3 fixes
// the end angle, commits and restarts.
int CArc2PointTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    switch (step_) {
    case 0:
        firstX_ = lastX_ = x;
        firstY_ = lastY_ = y;
        MoveVertex(marker_, x, y);
        PlaceCentre(1.0);
        // As long as no diameter is known, a tiny radius gives the preview something to lay out.
        SetCircle(diameter_ > 0 ? diameter_ / 2 : 1e-4);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    case 1: {
        // Settles the circle from the second point first; the centre read below is valid just
        // after that.
        OnMove(x, y, keys);
        Vertex* centre = ArcGetCenter(graphic_);
        const double ccx = centre ? centre->x : cx_, ccy = centre ? centre->y : cy_;
        if (!angles_.MakeBand(drawing_, GetViewport(), ccx, ccy, x, y))
            return kResultOutOfMemory;
        // The angle steps work from the centre, so it replaces the clicked point as the last
        // point.
        lastX_ = ccx;
        lastY_ = ccy;
        step_ = 2;
        return kResultPointCommitted | kResultHandled;
    }
    case 2:
        OnMove(x, y, keys);
        step_ = 3;
        return kResultPointCommitted | kResultHandled;
    default:
        OnMove(x, y, keys);
        // The band is erased while it is still where it was drawn, then the arc is hidden, and
        // just then is the graphic styled and committed.
        angles_.DropBand(GetViewport(), true);
        CGraphicTool::HidePreview();
        ApplyDefaultStyleTree(graphic_, drawing_);
        GraphicGetFields(graphic_)->closed = Same(angles_.start, angles_.end) ? 1 : 0;
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        return Start(nullptr);
    }
}

int CArc2PointTool::OnMove(double x, double y, unsigned keys) {
    if (step_ < 2) {
        const int result = CCircle2PointTool::OnMove(x, y, keys);
        angles_.length = circumference_;
        changed_[5] = 1;
        return result;
    }
    const double angle = AngleOf(x - cx_, y - cy_);
    if (step_ == 2)
        return locked_[3] ? kResultHandled : angles_.FollowStart(GetViewport(), angle, x, y, &changed_[3]);
    if (step_ != 3 || locked_[4])
        return kResultHandled;
    const int result = angles_.FollowEnd(this, angle, x, y, &changed_[4], [this] { SetArc(); });
    if (result == kResultFields) {
        // Half the diameter times the sweep: diameter 4 and a quarter turn give about 3.14.
        angles_.length = diameter_ * angles_.Sweep() / 2;
        changed_[5] = 1;
    }
    return result;
}

// Fields 0 to 2 describe the circle and can reshape it just before step 2; the rest work on
// angles_. Typed angles are stored at any step, but the length follows them at step 3 alone.
int CArc2PointTool::OnFieldText(int field, const char* text) {
    if (field <= 2) {
        if (step_ >= 2 && field == 0)
            return 0;
        // The diameter-side fields must be positive, while field 2 is an angle and may be zero or
        // negative.
        if (field < 2 && !(TextToNumber(text) > 0))
            return 0;
        if (step_ >= 2) {
            // Later steps keep the circle: only the stored values change.
            if (field == 1)
                circumference_ = TextToNumber(text);
            else
                angle_ = TextToAngle(text, 0);
            return 0;
        }
        const int result = CCircle2PointTool::OnFieldText(field, text);
        // For the angle field every bit of the circle tool's result outside the memory code is
        // dropped.
        return field == 2 ? (result & kResultOutOfMemory) : result;
    }
    int result = 0;
    bool band = false;
    double bandAngle = 0;
    switch (field) {
    case 3: {
        const double value = TextToAngle(text, 0);
        if (value == angles_.start)
            return 0;
        angles_.start = value;
        if (step_ == 3) {
            angles_.length = diameter_ * angles_.Sweep() / 2;
            changed_[5] = 1;
            result = kResultFields;
        }
        band = step_ == 2;
        bandAngle = value;
        break;
    }
    case 4: {
        const double value = TextToAngle(text, 0);
        if (value == angles_.end)
            return 0;
        angles_.end = value;
        // Before step 3 the typed end is stored and the arc laid out with it, but the band stays
        // with the start angle and no field refresh is reported.
        if (step_ == 3) {
            angles_.length = diameter_ * angles_.Sweep() / 2;
            changed_[5] = 1;
            result = kResultFields;
            band = true;
            bandAngle = value;
        }
        break;
    }
    case 5: {
        const double value = TextToNumber(text);
        if (std::fabs(diameter_) < 1e-7) {
            Beep();
            return 0;
        }
        if (!(value > 0) || value == angles_.length)
            return 0;
        angles_.length = value;
        // Before the end-angle step a typed length is stored without deriving an end angle or
        // redrawing.
        if (step_ < 3)
            return 0;
        // Twice the length over the diameter is the sweep: start 0, length 3 and diameter 4 give
        // an end of 1.5 radians.
        angles_.end = angles_.start + 2 * value / diameter_;
        changed_[4] = 1;
        band = true;
        bandAngle = angles_.end;
        result = kResultFields;
        break;
    }
    default:
        return 0;
    }
    // Hidden while the graphic and band still have their old geometry, then both are moved and
    // shown again.
    HidePreview();
    if (band)
        BandToAngle(bandAngle);
    SetArc();
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : result;
}

// ---------------- Concentric ----------------

int CConcentricArcTool::NextArc() {
    // Reuses the graphic if there is one and otherwise makes a new one. The centre is left as it
    // was and the step goes straight to 1, so the next click sets a radius and not a centre.
    // Returns 0 when memory runs out.
    if (!graphic_ && !NewGraphic())
        return 0;
    SetCircle(radius_ == 0.0 ? 0.001 : radius_);
    step_ = 1;
    ShowPreview();
    return OutOfMemory() ? 0 : 1;
}

// Steps 0 to 2 behave as in the centre tool. The click at step 3 commits the arc, after which
// NextArc opens another about the same centre.
int CConcentricArcTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ < 0)
        return kResultHandled;
    if (step_ < 3)
        return CArcCenterPointTool::OnPoint(x, y, keys) | kResultLocalMenu;
    const int result = CArcCenterPointTool::OnPoint(x, y, keys);
    // Compared with the whole code, so a result that shares just some of its bits is not taken for
    // a memory failure.
    if ((result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    return NextArc() ? (result | kResultLocalMenu) : kResultOutOfMemory;
}

// Commits the current arc without another click and opens the next one about the same centre.
// Returns 0 when there is nothing to commit.
int CConcentricArcTool::OnEnter() {
    if (!CanCommit())
        return 0;
    HidePreview();
    // HidePreview has just dealt with the screen, so the band is disposed without another XOR
    // draw, which would bring it back.
    angles_.DropBand(GetViewport(), false);
    step_ = 0; // nothing of the preview is left on the screen
    ApplyDefaultStyleTree(graphic_, drawing_);
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    const int result = Start(nullptr);
    if ((result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    return NextArc() ? kResultHandled : kResultOutOfMemory;
}

// OnEnter commits and has already opened the next arc; the extra Start abandons that one, which
// ends the run and asks for a new centre. Any other result is passed on unchanged.
int CConcentricArcTool::OnFinish() {
    const int result = OnEnter();
    if (result == kResultHandled)
        return Start(nullptr) | kResultLocalMenu;
    return result;
}

// Gives up the centre and the unfinished arc and returns to the first step; arcs committed earlier
// are not touched.
int CConcentricArcTool::StepBack() {
    HidePreview();
    angles_.DropBand(GetViewport(), false);
    step_ = 0;
    return Start(nullptr);
}

int CConcentricArcTool::OnLocalMenuIndex(int index, const Vertex*) {
    return index == 0 ? (StepBack() | kResultLocalMenu) : 0;
}

int CConcentricArcTool::GetPromptHelpId() {
    return IdForStep(step_, {29198, 29199, 29200, 29201});
}

// The single menu item steps back, so it is disabled and greyed at step 0, where there is nothing
// to step back from.
uint32_t CConcentricArcTool::GetFirstLocalMenuItem() {
    return 37034u | (step_ == 0 ? (kMenuItemDisabled | kMenuItemGrayed) : 0u);
}

// ---------------- Three points ----------------

CArc3PointTool::CArc3PointTool() {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
}

int CArc3PointTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    firstX_ = firstY_ = secondX_ = secondY_ = 0;
    // The handle points at a vertex of the previous graphic and must not outlive it.
    handle_ = nullptr;
    return kResultCursor;
}

int CArc3PointTool::GetPromptId() {
    return IdForStep(step_, {28712, 28713, 28714});
}

int CArc3PointTool::GetPromptHelpId() {
    return IdForStep(step_, {29190, 29191, 29192});
}

// The second and third prompts change places compared with the base tool, because here the second
// click is the point passed through and the third is the end.
int CArc3PointInOrderTool::GetPromptId() {
    return IdForStep(step_, {28712, 28714, 28713});
}

int CArc3PointInOrderTool::GetPromptHelpId() {
    return IdForStep(step_, {29193, 29194, 29195});
}

// a is the start, b the end and p the point passed through. In this tool the second click is the
// end and the pointer bends the arc.
void CArc3PointTool::ArcPoints(double x, double y, double* a, double* b, double* p) const {
    a[0] = firstX_, a[1] = firstY_;
    b[0] = secondX_, b[1] = secondY_;
    p[0] = x, p[1] = y;
}

// Here the pointer is the end and the second click is the point passed through. This override is
// all that the layout in OnMove needs to serve both click orders.
void CArc3PointInOrderTool::ArcPoints(double x, double y, double* a, double* b, double* p) const {
    a[0] = firstX_, a[1] = firstY_;
    b[0] = x, b[1] = y;
    p[0] = secondX_, p[1] = secondY_;
}

const PropertyStyleDescriptor* CArc3PointTool::GetPropertyStyle() {
    static const PropertyStyleDescriptor kStyle{"Arc Properties", GK_GROUP};
    return &kStyle;
}

// HidePreview calls this same method and relies on XOR to erase, so shows and hides must come in
// pairs with unchanged geometry between them.
void CArc3PointTool::ShowPreview() {
    if (step_ >= 1)
        CGraphicTool::ShowPreview();
}

int CArc3PointTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultFinished;
        firstX_ = secondX_ = lastX_ = x;
        firstY_ = secondY_ = lastY_ = y;
        // Two vertices are put on the same spot: the first stays there, and the second is kept as
        // handle_ and follows the pointer.
        if (!AddVertex(graphic_, x, y) || !(handle_ = AddVertex(graphic_, x, y)))
            return kResultOutOfMemory;
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (step_ == 1) {
        OnMove(x, y, keys);
        // Checked on the vertex after OnMove has placed it. The step stays at 1, so the user can
        // click another second point.
        if (Same(handle_->x, firstX_) && Same(handle_->y, firstY_)) {
            // The same point twice gives no arc.
            Beep();
            return kResultHandled;
        }
        lastX_ = x;
        lastY_ = y;
        secondX_ = handle_->x;
        secondY_ = handle_->y;
        const double a = AngleOf(secondX_ - firstX_, secondY_ - firstY_);
        const double d = std::hypot(secondX_ - firstX_, secondY_ - firstY_);
        // The first arc is almost straight: its centre lies 100 chord lengths from the chord's
        // midpoint, at right angles to the chord. For (0,0) and (2,0) the centre is (1,200) and
        // the radius about 200.0025.
        const double cx = (firstX_ + secondX_) / 2 - 100 * d * std::sin(a);
        const double cy = (firstY_ + secondY_) / 2 + 100 * d * std::cos(a);
        const double radius = std::hypot(secondX_ - cx, secondY_ - cy);
        const double start = AngleOf(firstX_ - cx, firstY_ - cy);
        const double end = AngleOf(secondX_ - cx, secondY_ - cy);
        // The chord must be hidden before it is disposed, since erasing means drawing it once
        // more. handle_ is one of its vertices and is cleared with it.
        HidePreview();
        GraphicDispose(&graphic_);
        handle_ = nullptr;
        graphic_ = NewToolGraphic(nullptr, drawing_, GK_ARC, regenMethod_);
        if (!graphic_)
            return kResultOutOfMemory;
        GraphicGetFields(graphic_)->closed = 0;
        ArcSetXYRSE(graphic_, cx, cy, 0, radius, start, end);
        step_ = 2;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    // The last click lays the arc through the clicked point, then OnFinish ends the drawing of it.
    OnMove(x, y, 0);
    lastX_ = x;
    lastY_ = y;
    return OnFinish() | kResultPointCommitted | kResultPrompt;
}

int CArc3PointTool::OnMove(double x, double y, unsigned) {
    if (step_ == 1) {
        // An unmoved pointer is skipped, which saves a redraw.
        if (Same(x, secondX_) && Same(y, secondY_))
            return kResultHandled;
        HidePreview();
        secondX_ = x;
        secondY_ = y;
        MoveVertex(handle_, x, y);
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    if (step_ != 2)
        return kResultHandled;
    double a[2], b[2], p[2];
    ArcPoints(x, y, a, b, p);
    // u, v and w are the dot products of the two triangle sides meeting at a, b and p. q is the
    // cross product of the sides at p, twice the signed area of the triangle.
    const double u = (p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1]);
    const double v = (p[0] - b[0]) * (a[0] - b[0]) + (p[1] - b[1]) * (a[1] - b[1]);
    const double w = (b[0] - p[0]) * (a[0] - p[0]) + (b[1] - p[1]) * (a[1] - p[1]);
    const double q = (a[0] - p[0]) * (b[1] - p[1]) - (b[0] - p[0]) * (a[1] - p[1]);
    // A vanishing q means the three points lie on a line or two of them coincide. No circle exists
    // then, so the last good arc stays on the screen.
    if (Same(q + 1.0, 1.0))
        return kResultHandled;
    // s equals q squared, so it is positive once the test above has passed. The sums u + v, u + w
    // and v + w are the squared side lengths, which gives the circumscribed circle. For a (0,0), b
    // (2,0) and p (1,1): u = 2, v = 2, w = 0, s = 4, radius 1 and centre (1,0).
    const double s = u * v + u * w + v * w;
    const double radius = 0.5 * std::sqrt((u + w) * (u + v) * (v + w) / s);
    const double cx = 0.5 * (a[0] * (u * v + u * w) + b[0] * (u * v + v * w) + p[0] * (u * w + v * w)) / s;
    const double cy = 0.5 * (a[1] * (u * v + u * w) + b[1] * (u * v + v * w) + p[1] * (u * w + v * w)) / s;
    double t1 = AngleOf(a[0] - cx, a[1] - cy);
    double t2 = AngleOf(b[0] - cx, b[1] - cy);
    double tm = AngleOf(p[0] - cx, p[1] - cy);
    // Brings the end angle past the start, and the middle angle into the same turn, so that the
    // three can be compared as plain numbers.
    if (t2 <= t1) {
        t2 += kTwoPi;
        if (tm < t1)
            tm += kTwoPi;
    }
    // If the middle point lies outside start to end, the arc has to run the other way round. With
    // angles pi, 0 and pi/2 the end becomes 2 pi and the middle 5 pi/2, so the ends are swapped
    // and the arc passes through the point.
    if (t2 < tm || tm < t1)
        std::swap(t1, t2);
    HidePreview();
    ArcSetXYRSE(graphic_, cx, cy, 0, radius, t1, t2);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}
