/*
 * Interactive tools that draw straight lines tangent to arcs, circles or ellipses. A click runs a
 * step counter forward, a pointer move reshapes the preview line, and the last click or a finish
 * commits it and calls Start again for the next line. All of them work on private copies of the
 * picked arcs, while the line's two ends are vertices added to the graphic being built, so they
 * are set to null rather than disposed before the commit. Where two tangent points are possible,
 * the one nearest a reference point wins. An end is moved between HidePreview and ShowPreview so
 * that the old image is removed at its old position.
 */
#include "Tools/Draw/TangentLineTools.h"

#include <algorithm>
#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/IntersectionEngine.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

// Bits in the base Start's result that make a tool's own Start return at once, before it resets
// its fields.
constexpr int kPassOn = kResultFinished | 0x8000;

// The tangent point from (x, y) on the arc nearest to the reference into out; 1 found, 0 none, -1
// out of memory.
int NearestTangentFrom(double x, double y, Graphic* arc, const Vertex* reference, Vertex* out) {
    // The callback sees each tangent point in turn and leaves the nearest in out. A negative best
    // means that nothing has been accepted yet, so a distance of exactly 0 still counts as found.
    NearestTangentPoint nearest;
    nearest.reference = reference;
    nearest.candidate = out;
    const int count = TangentPointsFromPoint(x, y, arc, KeepNearestTangentPoint, &nearest);
    if (count < 0)
        return OutOfMemory() ? -1 : 0;
    return nearest.best >= 0 ? 1 : 0;
}

// Relative comparison with a floor of 1: near 1000 a coordinate may still change by 1e-9, while
// near 0 the limit stays at 1e-12 instead of shrinking to nothing.
bool Settled(double before, double after) {
    return std::fabs(after - before) <= 1e-12 * std::max({1.0, std::fabs(before), std::fabs(after)});
}

// A private copy of the arc, circle or ellipse nearest to the point within the aperture (beeps on a
// miss); the nearest point on it into nearest.
Graphic* PickArcInto(Drawing* drawing, const Vertex* point, Vertex* nearest) {
    // The caller owns the copy and must dispose it. Null means either a miss or a lack of memory,
    // so callers ask OutOfMemory() to tell the two apart.
    Graphic* copy = GraphicNewEx(GK_ARC, nullptr, 0);
    if (copy && !PickArcOfGraphic(drawing, point, nearest, copy, 1))
        GraphicDispose(&copy);
    return copy;
}

// A typed length above 0 that differs: the line's end moves along its direction to that length.
int TypedLength(CGraphicTool* tool, Vertex* start, Vertex* end, double* length, double value) {
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values.
    if (!(value > 0) || value == *length)
        return 0;
    *length = value;
    // Before the first point there is no line to stretch and only the number is kept. Afterwards
    // the start stays put: from (0, 0) to (3, 4), a typed 10 moves the end to (6, 8).
    if (start && end) {
        const double angle = AngleOf(end->x - start->x, end->y - start->y);
        tool->HidePreview();
        MoveVertex(end, start->x + value * std::cos(angle), start->y + value * std::sin(angle));
        tool->ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

} // namespace

// Compares squared distances, which order the same way as distances and need no root. On a tie the
// earlier point stays. The coordinates are copied into candidate, so the point passed in is not
// held on to.
int KeepNearestTangentPoint(Vertex* point, void* user) {
    auto* nearest = static_cast<NearestTangentPoint*>(user);
    const Vertex* r = nearest->reference;
    const double d = (point->x - r->x) * (point->x - r->x) + (point->y - r->y) * (point->y - r->y) +
                     (point->z - r->z) * (point->z - r->z);
    if (nearest->best < 0 || d < nearest->best) {
        nearest->best = d;
        VertexSet(nearest->candidate, point->x, point->y, point->z);
    }
    return 1;
}

// Finds a line touching both arcs by going back and forth: from the point on arc1 to a tangent
// point on arc2, and from there back to arc1, until neither moves. On entry p1 and p2 hold the
// starting guesses, which decide which of the possible common tangents is reached; they are
// overwritten only on success. Returns 1 when found, 0 with RESULT_NO_SOLUTION when not, and -1
// when out of memory.
int CommonTangent(Graphic* arc1, Graphic* arc2, double* p1, double* p2) {
    Vertex* r1 = VertexNewEx(p1[0], p1[1], 0);
    Vertex* r2 = VertexNewEx(p2[0], p2[1], 0);
    Vertex* n1 = VertexNewEx(0, 0, 0);
    Vertex* n2 = VertexNewEx(0, 0, 0);
    int result = 0;
    if (!r1 || !r2 || !n1 || !n2) {
        result = -1;
    } else {
        // Unit circles at (0, 0) and (4, 0) with guesses (0, 1) and (5, 0): round one gives (4, 1)
        // and (0, 1), round two gives the same again, and the loop ends with 1. If 50 rounds do
        // not settle, result is still 0.
        for (int round = 0; round < 50; ++round) {
            // The new points go into n1 and n2, not straight into r1 and r2, because the search
            // still measures against the old point while it writes the new one.
            int found = NearestTangentFrom(r1->x, r1->y, arc2, r2, n2);
            if (found == 1)
                found = NearestTangentFrom(n2->x, n2->y, arc1, r1, n1);
            // One point without a tangent to the other arc ends the search, for instance when r1
            // lies inside the second circle. found is then 0 or -1 and serves directly as the
            // result.
            if (found != 1) {
                result = found;
                break;
            }
            // Must be worked out before r1 and r2 are overwritten below, or the comparison would
            // be of each point with itself.
            const bool settled = Settled(r1->x, n1->x) && Settled(r1->y, n1->y) && Settled(r2->x, n2->x) &&
                                 Settled(r2->y, n2->y);
            VertexSet(r1, n1->x, n1->y, 0);
            VertexSet(r2, n2->x, n2->y, 0);
            if (settled) {
                result = 1;
                break;
            }
        }
    }
    if (result == 1) {
        p1[0] = r1->x, p1[1] = r1->y;
        p2[0] = r2->x, p2[1] = r2->y;
    } else if (result == 0) {
        KDDBSetResult(RESULT_NO_SOLUTION);
    }
    VertexDispose(&r1);
    VertexDispose(&r2);
    VertexDispose(&n1);
    VertexDispose(&n2);
    return result;
}

// ---------------- Tan to Arc ----------------

CLineTanArcTool::CLineTanArcTool() {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
}

int CLineTanArcTool::Start(Drawing* drawing) {
    HidePreview();
    start_ = end_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    // A locked length carries over from one line to the next; an unlocked one starts again at 0
    // and its field is marked as changed.
    if (!locked_[0]) {
        length_ = 0;
        changed_[0] = 1;
    }
    return kResultCursor;
}

int CLineTanArcTool::FormatField(int, std::string* text) {
    NumberToText(length_, text);
    return 1001;
}

// Until the first click there is no end vertex and so nothing to draw.
void CLineTanArcTool::ShowPreview() {
    if (end_)
        CGraphicTool::ShowPreview();
}

// The end's coordinates are saved as the last point before the pointers are cleared and the
// graphic is handed over, since end_ must not be read after that.
int CLineTanArcTool::CommitAndRestart() {
    HidePreview();
    lastX_ = end_->x;
    lastY_ = end_->y;
    start_ = end_ = nullptr;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kResultPointCommitted;
}

int CLineTanArcTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        lastX_ = x;
        lastY_ = y;
        start_ = AddVertex(graphic_, x, y);
        end_ = start_ ? AddVertex(graphic_, x, y) : nullptr;
        if (!end_)
            return kResultOutOfMemory;
        // A locked length needs some direction before the pointer has moved, so the line first
        // points along +x: length 5 from (2, 3) ends at (7, 3). Otherwise both ends coincide.
        if (locked_[0])
            MoveVertex(end_, x + length_, y);
        else
            length_ = 0;
        step_ = 1;
        ShowPreview();
        return kResultPointCommitted;
    }
    // Brings the line to the click first, so that if no arc is accepted the preview still ends
    // where the user clicked and the tool stays in this step.
    OnMove(x, y, keys);
    Vertex* click = VertexNewEx(x, y, 0);
    Vertex* nearest = VertexNewEx(x, y, 0);
    Vertex* tangent = VertexNewEx(0, 0, 0);
    Graphic* arc = click && nearest ? PickArcInto(drawing_, click, nearest) : nullptr;
    int found = 0;
    if (arc && tangent)
        found = NearestTangentFrom(start_->x, start_->y, arc, click, tangent);
    // A tangent point equal to the start gives no direction for the line, so it is turned down
    // like a missing tangent.
    if (found == 1 && !VertexEqual(tangent, start_)) {
        const double angle = AngleOf(tangent->x - start_->x, tangent->y - start_->y);
        // A locked length keeps its value and takes only the direction from the tangent point:
        // with length 10 and the tangent point 6 away, the line runs 4 beyond the contact.
        if (!locked_[0]) {
            length_ = std::hypot(tangent->x - start_->x, tangent->y - start_->y);
            changed_[0] = 1;
        }
        HidePreview();
        MoveVertex(end_, start_->x + length_ * std::cos(angle), start_->y + length_ * std::sin(angle));
        // Beeps only when an arc was picked but gave no usable tangent; a missed pick has already
        // beeped by itself.
        ShowPreview();
    } else if (found == 1 || (arc && found == 0)) {
        found = 0;
        Beep();
    }
    VertexDispose(&click);
    VertexDispose(&nearest);
    VertexDispose(&tangent);
    GraphicDispose(&arc);
    if (found < 0 || OutOfMemory())
        return kResultOutOfMemory;
    if (found == 0)
        return kResultHandled;
    return CommitAndRestart();
}

int CLineTanArcTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !start_)
        return kResultHandled;
    const double dx = x - start_->x, dy = y - start_->y;
    const double angle = AngleOf(dx, dy);
    double ex = x, ey = y;
    // With a locked length the pointer sets only the direction; otherwise the end follows the
    // pointer and the length is measured from it.
    if (locked_[0]) {
        ex = start_->x + length_ * std::cos(angle);
        ey = start_->y + length_ * std::sin(angle);
    } else {
        length_ = std::hypot(dx, dy);
        changed_[0] = 1;
    }
    // Redraws only when the end really moves, which avoids needless flicker.
    if (!Same(ex, end_->x) || !Same(ey, end_->y)) {
        HidePreview();
        MoveVertex(end_, ex, ey);
        ShowPreview();
    }
    return kResultFields;
}

int CLineTanArcTool::OnFieldText(int, const char* text) {
    return TypedLength(this, start_, end_, &length_, TextToNumber(text));
}

// ---------------- Tan Arc Point ----------------

CLineTanArcPointTool::CLineTanArcPointTool() {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
}

CLineTanArcPointTool::~CLineTanArcPointTool() {
    Release();
    VertexDispose(&scratch_);
}

// radiusEnd_ came with the guide line and centre_ was obtained from the arc copy, so neither is
// disposed separately; both pointers are cleared along with their sources.
void CLineTanArcPointTool::Release() {
    GraphicDispose(&radiusLine_);
    radiusEnd_ = nullptr;
    VertexDispose(&tangent_);
    GraphicDispose(&arc_);
    start_ = end_ = centre_ = nullptr;
}

int CLineTanArcPointTool::Start(Drawing* drawing) {
    HidePreview();
    Release();
    VertexDispose(&scratch_);
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0]) {
        length_ = 0;
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        angle_ = 0;
        changed_[1] = 1;
    }
    echo_[0] = echo_[1] = 0;
    scratch_ = VertexNewEx(0, 0, 0);
    return scratch_ ? kResultCursor : kResultOutOfMemory;
}

int CLineTanArcPointTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1001;
}

// Field enumeration keeps its place in fieldScan_: GetFirstFieldId must come first, then this
// gives 1002 once and 0 afterwards.
int CLineTanArcPointTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1002 : 0;
}

int CLineTanArcPointTool::FormatField(int field, std::string* text) {
    if (field == 0)
        NumberToText(length_, text);
    else
        AngleToText(angle_, text, 0);
    return GetStandardFieldId(field);
}

int CLineTanArcPointTool::GetPromptId() {
    return step_ == 0 ? 28789 : (step_ == 1 ? 28790 : 28791);
}

int CLineTanArcPointTool::GetPromptHelpId() {
    return step_ == 0 ? 29398 : (step_ == 1 ? 29399 : 29400);
}

void CLineTanArcPointTool::ShowPreview() {
    if (!drawing_ || !graphic_)
        return;
    if (end_)
        CGraphicTool::ShowPreview();
    if (step_ == 2)
        DrawIn(GetViewport(), radiusLine_, 4);
}

// The angle is that of the contact point seen from the centre, counted from the arc's own
// rotation: a direction of 90 degrees on an arc rotated by 30 gives 60.
void CLineTanArcPointTool::TakeAngle() {
    angle_ = AngleOf(tangent_->x - centre_->x, tangent_->y - centre_->y) - ArcGetRotation(arc_);
    changed_[1] = 1;
}

// Lays the line along a x + b y + c = 0 with the contact point at its middle. (b, -a) divided by
// its length is the unit direction. For the contact (0, 5) with a = 0, b = 1 and length 6 the ends
// are (-3, 5) and (3, 5).
void CLineTanArcPointTool::PlaceLine() {
    const double q = std::sqrt(a_ * a_ + b_ * b_);
    if (q == 0.0)
        return;
    const double ux = b_ / q, uy = -a_ / q;
    MoveVertex(start_, tangent_->x - length_ / 2 * ux, tangent_->y - length_ / 2 * uy);
    MoveVertex(end_, tangent_->x + length_ / 2 * ux, tangent_->y + length_ / 2 * uy);
}

// Returns 1 with the arc, contact point, tangent coefficients and both line ends set, 0 when there
// is no usable arc or contact, and -1 when out of memory.
int CLineTanArcPointTool::Pick(double x, double y) {
    MoveVertex(scratch_, x, y);
    tangent_ = VertexNewEx(x, y, 0);
    if (!tangent_)
        return -1;
    arc_ = PickArcInto(drawing_, scratch_, tangent_);
    bool ok = arc_ != nullptr;
    if (ok) {
        centre_ = ArcGetCenter(arc_);
        // A locked angle overrides where the arc was clicked: the click only chooses the arc, and
        // the contact goes to that angle, provided the arc's sweep reaches it.
        if (locked_[1]) {
            Vertex* at = EllipsePointAtAngle(arc_, angle_);
            ok = at && IsPointOnArcSweep(arc_, at);
            if (at)
                VertexSet(tangent_, at->x, at->y, 0);
            VertexDispose(&at);
        }
    }
    ok = ok && EllipseTangentLine(arc_, tangent_, &a_, &b_, &c_);
    if (!ok) {
        // Asked before the cleanup and before another result is set, so that these cannot change
        // the answer. Clearing arc_, tangent_ and centre_ lets the next click start a fresh pick.
        const bool outOfMemory = OutOfMemory();
        GraphicDispose(&arc_);
        VertexDispose(&tangent_);
        centre_ = nullptr;
        KDDBSetResult(RESULT_NO_SOLUTION);
        return outOfMemory ? -1 : 0;
    }
    start_ = AddVertex(graphic_, tangent_->x, tangent_->y);
    end_ = start_ ? AddVertex(graphic_, tangent_->x, tangent_->y) : nullptr;
    return end_ ? 1 : -1;
}

int CLineTanArcPointTool::CommitAndRestart() {
    HidePreview();
    start_ = end_ = nullptr;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CLineTanArcPointTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        const int picked = Pick(x, y);
        if (picked < 0)
            return kResultOutOfMemory;
        if (picked == 0) {
            // A miss has beeped in the pick.
            if (arc_ == nullptr && locked_[1])
                Beep();
            return kResultHandled;
        }
        step_ = 1;
        ShowPreview();
        if (locked_[1])
            return kResultHandled;
        TakeAngle();
        return kResultHandled | kResultFields;
    }
    if (step_ == 1) {
        if (!locked_[0])
            length_ = 0;
        // Fixes the length from this click while step_ is still 1; once it is 2, the same call
        // would slide the contact point instead.
        OnMove(x, y, keys);
        radiusLine_ = NewGuideLine(drawing_, centre_->x, centre_->y, tangent_->x, tangent_->y, &radiusEnd_);
        if (!radiusLine_)
            return kResultOutOfMemory;
        DrawIn(GetViewport(), radiusLine_, 4);
        step_ = 2;
        return kResultHandled;
    }
    OnMove(x, y, keys);
    return CommitAndRestart() | kResultPointCommitted;
}

int CLineTanArcPointTool::OnMove(double x, double y, unsigned) {
    if (step_ == 1) {
        const double q = a_ * a_ + b_ * b_;
        if (q == 0.0)
            return kResultHandled;
        HidePreview();
        if (!locked_[0]) {
            // Drops a perpendicular from the pointer to the tangent and mirrors its foot about the
            // contact, which keeps the contact in the middle. With the line y = 5 (a = 0, b = 1, c
            // = -5), contact (0, 5) and pointer (3, 9), t is 4, the foot is (3, 5), the other end
            // (-3, 5) and the length 6.
            const double t = (a_ * x + b_ * y + c_) / q;
            const double fx = x - t * a_, fy = y - t * b_;
            MoveVertex(end_, fx, fy);
            MoveVertex(start_, 2 * tangent_->x - fx, 2 * tangent_->y - fy);
            length_ = std::hypot(end_->x - start_->x, end_->y - start_->y);
            changed_[0] = 1;
        } else {
            PlaceLine();
        }
        ShowPreview();
        return locked_[0] ? kResultHandled : kResultFields;
    }
    // From here on the contact slides along the arc, which a locked angle rules out.
    if (step_ != 2 || locked_[1])
        return kResultHandled;
    MoveVertex(scratch_, x, y);
    Vertex* towards = EllipsePointTowards(arc_, scratch_);
    if (!towards)
        return kResultHandled;
    double px = x, py = y;
    // When the pointer's direction misses the arc's sweep, the contact stops at the nearer arc
    // end. px and py take that end too, so the guide line does not stretch out to the pointer.
    if (!IsPointOnArcSweep(arc_, towards)) {
        Vertex* first = VertexNewEx(0, 0, 0);
        Vertex* last = VertexNewEx(0, 0, 0);
        if (first && last && ArcGetXStartVertex(arc_, nullptr, first) && ArcGetXEndVertex(arc_, nullptr, last)) {
            const double d1 = std::hypot(first->x - towards->x, first->y - towards->y);
            const double d2 = std::hypot(last->x - towards->x, last->y - towards->y);
            const Vertex* end = d1 < d2 ? first : last;
            VertexSet(towards, end->x, end->y, 0);
            px = end->x;
            py = end->y;
        }
        VertexDispose(&first);
        VertexDispose(&last);
    }
    // Computed into locals first, so that a failed tangent leaves the contact point, coefficients
    // and preview as they were.
    double a, b, c;
    const bool ok = EllipseTangentLine(arc_, towards, &a, &b, &c) && (a != 0.0 || b != 0.0);
    if (!ok) {
        VertexDispose(&towards);
        return kResultHandled;
    }
    HidePreview();
    VertexSet(tangent_, towards->x, towards->y, 0);
    VertexDispose(&towards);
    a_ = a, b_ = b, c_ = c;
    TakeAngle();
    const double tr = std::hypot(tangent_->x - centre_->x, tangent_->y - centre_->y);
    const double pr = std::hypot(px - centre_->x, py - centre_->y);
    // The guide runs from the centre through the contact out to the pointer when the pointer is
    // farther out, and otherwise stops at the contact.
    if (pr > tr)
        MoveVertex(radiusEnd_, px, py);
    else
        MoveVertex(radiusEnd_, tangent_->x, tangent_->y);
    lastX_ = tangent_->x;
    lastY_ = tangent_->y;
    PlaceLine();
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CLineTanArcPointTool::OnFinish() {
    if (step_ < 1)
        return kResultHandled;
    return CommitAndRestart();
}

int CLineTanArcPointTool::OnFieldText(int field, const char* text) {
    if (field == 0) {
        const double value = TextToNumber(text);
        if (value == length_)
            return 0;
        length_ = value;
        // Before an arc is picked there is no tangent to lay the line on, so the length is only
        // stored.
        if (step_ >= 1 && tangent_ && (a_ != 0.0 || b_ != 0.0)) {
            HidePreview();
            PlaceLine();
            ShowPreview();
        }
        return OutOfMemory() ? kResultOutOfMemory : 0;
    }
    const double value = TextToAngle(text, 0);
    if (value == angle_)
        return 0;
    // Only remembered here; the pick uses it if the field is locked.
    if (step_ == 0) {
        angle_ = value;
        return kResultHandled;
    }
    Vertex* at = EllipsePointAtAngle(arc_, value);
    double a, b, c;
    // An angle outside the arc's sweep, or without a tangent, is dropped and angle_ keeps its
    // former value.
    const bool ok = at && IsPointOnArcSweep(arc_, at) && EllipseTangentLine(arc_, at, &a, &b, &c);
    if (ok) {
        angle_ = value;
        HidePreview();
        VertexSet(tangent_, at->x, at->y, 0);
        a_ = a, b_ = b, c_ = c;
        PlaceLine();
        // The guide line exists only in step 2, so radiusEnd_ must not be touched earlier.
        if (step_ == 2)
            MoveVertex(radiusEnd_, at->x, at->y);
        ShowPreview();
    }
    VertexDispose(&at);
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

// ---------------- Tan from Arc ----------------

CLineTanFromArcTool::CLineTanFromArcTool() {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
}

CLineTanFromArcTool::~CLineTanFromArcTool() {
    Release();
}

void CLineTanFromArcTool::Release() {
    VertexDispose(&pick_);
    VertexDispose(&nearest_);
    VertexDispose(&tangent_);
    VertexDispose(&candidate_);
    GraphicDispose(&arc_);
    start_ = end_ = nullptr;
}

int CLineTanFromArcTool::Start(Drawing* drawing) {
    HidePreview();
    Release();
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    if (!locked_[0])
        length_ = 0;
    // changed_[0] stays 0 until a move measures a new length; OnMove uses it to decide whether to
    // report a field update.
    echo_[0] = changed_[0] = 0;
    return kResultCursor;
}

int CLineTanFromArcTool::FormatField(int, std::string* text) {
    NumberToText(length_, text);
    return 1001;
}

Vertex* CLineTanFromArcTool::GetCurrentPoint() {
    return step_ >= 1 && arc_ ? ArcGetCenter(arc_) : nullptr;
}

void CLineTanFromArcTool::ShowPreview() {
    if (end_)
        CGraphicTool::ShowPreview();
}

int CLineTanFromArcTool::CommitAndRestart() {
    HidePreview();
    start_ = end_ = nullptr;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

// Picks the arc the line starts from and uses the point nearest the click as the first contact,
// which later moves refine. The line begins with both ends there.
int CLineTanFromArcTool::PickFirstArc(double x, double y) {
    pick_ = VertexNewEx(x, y, 0);
    nearest_ = VertexNewEx(x, y, 0);
    tangent_ = VertexNewEx(x, y, 0);
    if (!pick_ || !nearest_ || !tangent_)
        return kResultOutOfMemory;
    arc_ = PickArcInto(drawing_, pick_, tangent_);
    if (!arc_) {
        if (OutOfMemory())
            return kResultOutOfMemory;
        // Drops the helper vertices again while step_ stays 0, so that the next click can allocate
        // them anew without leaking these.
        Release();
        KDDBSetResult(RESULT_NO_SOLUTION);
        return kResultHandled;
    }
    candidate_ = VertexNewEx(0, 0, 0);
    start_ = candidate_ ? AddVertex(graphic_, tangent_->x, tangent_->y) : nullptr;
    end_ = start_ ? AddVertex(graphic_, tangent_->x, tangent_->y) : nullptr;
    if (!end_)
        return kResultOutOfMemory;
    step_ = 1;
    ShowPreview();
    return kResultHandled;
}

int CLineTanFromArcTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0)
        return PickFirstArc(x, y);
    OnMove(x, y, keys);
    lastX_ = x;
    lastY_ = y;
    return CommitAndRestart() | kResultPointCommitted;
}

// Draws the tangent from the arc to the pointer. Of the possible contacts it takes the one nearest
// the previous contact, so the line keeps to its side of the arc as the pointer moves.
int CLineTanFromArcTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !arc_)
        return kResultHandled;
    best_ = -1.0;
    const int found = NearestTangentFrom(x, y, arc_, tangent_, candidate_);
    if (found < 0)
        return kResultOutOfMemory;
    // With no tangent from the pointer, as when it is inside the circle, the last line is left
    // standing.
    if (found == 0)
        return kResultHandled;
    VertexSet(tangent_, candidate_->x, candidate_->y, 0);
    // A pointer exactly on the contact point gives no direction, so the line is not redrawn.
    if (Same(tangent_->x, x) && Same(tangent_->y, y))
        return kResultHandled;
    HidePreview();
    MoveVertex(start_, tangent_->x, tangent_->y);
    const double angle = AngleOf(x - tangent_->x, y - tangent_->y);
    // Circle of radius 3 at the origin, pointer (5, 0), contact (1.8, 2.4): the measured length is
    // 4 and the end lands on the pointer. Locked at 10, the end goes on in the same direction to
    // (9.8, -3.6).
    if (!locked_[0]) {
        length_ = std::hypot(x - tangent_->x, y - tangent_->y);
        changed_[0] = 1;
    }
    MoveVertex(end_, tangent_->x + length_ * std::cos(angle), tangent_->y + length_ * std::sin(angle));
    ShowPreview();
    if (OutOfMemory())
        return kResultOutOfMemory;
    return changed_[0] ? kResultFields : kResultHandled;
}

int CLineTanFromArcTool::OnFinish() {
    if (step_ < 1)
        return kResultCursor;
    return CommitAndRestart();
}

int CLineTanFromArcTool::OnFieldText(int, const char* text) {
    return TypedLength(this, start_, end_, &length_, TextToNumber(text));
}

// ---------------- Tangent to 2 Arcs ----------------

CLineTan2ArcsTool::~CLineTan2ArcsTool() {
    GraphicDispose(&second_);
}

// The base class knows nothing of second_, so it is freed here. Start is virtual, so the base's
// CommitAndRestart also comes through here after each line.
int CLineTan2ArcsTool::Start(Drawing* drawing) {
    GraphicDispose(&second_);
    return CLineTanFromArcTool::Start(drawing);
}

int CLineTan2ArcsTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0)
        return PickFirstArc(x, y);
    // Until the second arc is found the line behaves as a tangent from the first arc to the
    // pointer, and this call also brings tangent_ up to date as the guess used below.
    OnMove(x, y, keys);
    MoveVertex(pick_, x, y);
    second_ = PickArcInto(drawing_, pick_, nearest_);
    if (!second_)
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    // The current contact and the click serve as guesses, so where the user clicks on the second
    // arc influences which common tangent comes out.
    double p1[2] = {tangent_->x, tangent_->y};
    double p2[2] = {x, y};
    const int found = CommonTangent(arc_, second_, p1, p2);
    if (found < 0)
        return kResultOutOfMemory;
    // Without a common tangent the second arc is let go and step_ stays 1, so another arc can be
    // clicked while the first remains picked.
    if (found == 0) {
        GraphicDispose(&second_);
        return kResultHandled;
    }
    HidePreview();
    MoveVertex(start_, p1[0], p1[1]);
    MoveVertex(end_, p2[0], p2[1]);
    // Both ends are fixed by the arcs, so the length is the measured one even if the field is
    // locked.
    length_ = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
    ShowPreview();
    lastX_ = x;
    lastY_ = y;
    return CommitAndRestart() | kResultPointCommitted;
}

// Finishing early, before a second arc is picked, commits the line as it stands: a tangent from
// the first arc alone.
int CLineTan2ArcsTool::OnFinish() {
    if (step_ < 1)
        return 0;
    return CommitAndRestart();
}
