/*
 * Finds circles that touch existing geometry and lets the user place them. SolveTangentCircles
 * works out the circles touching three given ones; the three-arc tools collect the picks in
 * copies_, centres_ and radii_, whose signs tell the solver which side was meant, and Solve keeps
 * the solution nearest the last click. The arc variant stays on after Solve and sets two angles on
 * the result. The tools for a single line or arc share CCircleTangentTool, which handles clicking,
 * sizing and sliding and asks the derived class for contact point and normal. A successful commit
 * is followed by Start, which frees the picks.
 */
#include "Tools/Draw/TangentCircleTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

// Bits in the answer of a base Start that make the tools here hand it back at once, skipping their
// own setup.
constexpr int kPassOn = kResultFinished | 0x8000;

void ShowMessage(unsigned id) {
    platform::Host().MessageBox(LoadToolString(id), "", platform::kMbOk);
}

void SetClosed(Graphic* graphic) {
    if (GraphicFields* fields = graphic ? GraphicGetFields(graphic) : nullptr)
        fields->closed = 1;
}

} // namespace

// ---------------- the solver ----------------

int SolveTangentQuadratic(double a, double b, double c, double* t1, double* t2) {
    // There is no linear case: a leading coefficient of exactly 0 counts as no solution, as does a
    // negative discriminant. A double root is reported twice. For 1, -5, 6 the discriminant is 1
    // and the roots are 2 and 3.
    if (a == 0.0)
        return 0;
    const double d = b * b - 4 * a * c;
    if (d < 0.0)
        return 0;
    const double root = std::sqrt(d);
    *t1 = -(b + root) / (2 * a);
    *t2 = (root - b) / (2 * a);
    return 1;
}

// A signed radius ri asks for a centre at distance |r + ri| from circle i: positive for touching
// from outside, negative for enclosing the circle or lying inside it. Returns the number of
// callback calls; 0 can also mean that memory ran out, which the KDDB result tells apart.
int SolveTangentCircles(const Vertex* c1, double r1, const Vertex* c2, double r2, const Vertex* c3, double r3,
                        TangentCircleCallback callback, void* user) {
    const double x1 = c1->x, y1 = c1->y;
    // Subtracting the first circle's equation from the other two removes the squares and leaves
    // a*x + b*y = d - k*r for each, two linear equations in the centre once r is taken as known.
    const double a2 = 2 * (c2->x - x1), b2 = 2 * (c2->y - y1), k2 = 2 * (r2 - r1);
    const double a3 = 2 * (c3->x - x1), b3 = 2 * (c3->y - y1), k3 = 2 * (r3 - r1);
    const double base = -x1 * x1 - y1 * y1 + r1 * r1;
    const double d2 = c2->x * c2->x + c2->y * c2->y - r2 * r2 + base;
    const double d3 = c3->x * c3->x + c3->y * c3->y - r3 * r3 + base;
    // The determinant is 0 when the three centres lie on one line or two of them coincide. The
    // linear step then has no unique answer and the search ends.
    const double det = a2 * b3 - a3 * b2;
    if (det == 0.0)
        return 0;
    // Cramer's rule with r kept open: the centre is (x0 + kx*r, y0 + ky*r).
    const double x0 = (d2 * b3 - d3 * b2) / det, y0 = (d3 * a2 - d2 * a3) / det;
    const double kx = (k3 * b2 - k2 * b3) / det, ky = (k2 * a3 - k3 * a2) / det;
    const double u = x0 - x1, v = y0 - y1;
    double roots[2];
    // Putting that centre into the first circle's equation leaves a quadratic in r. Unit circles
    // at (0, 0), (4, 0) and (0, 4) give x0 = y0 = 2, kx = ky = 0 and the coefficients -1, -2 and
    // 7, so the roots are about 1.83 and -3.83 and only the first is a circle.
    if (!SolveTangentQuadratic(kx * kx + ky * ky - 1, 2 * (kx * u + ky * v - r1), u * u + v * v - r1 * r1, &roots[0],
                               &roots[1]))
        return 0;
    // One scratch vertex serves both roots and is freed at the end, so a callback must copy what
    // it wants to keep.
    Vertex* centre = VertexNewFromEx(c1);
    if (!centre) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    int found = 0;
    for (double radius : roots) {
        if (!(radius > 0.0))
            continue;
        VertexSet(centre, x0 + kx * radius, y0 + ky * radius, centre->z);
        callback(centre, radius, user);
        ++found;
    }
    VertexDispose(&centre);
    return found;
}

int KeepNearestTangentCircle(Vertex* centre, double radius, void* user) {
    auto* tool = static_cast<CCircleTan3ArcsTool*>(user);
    const Vertex* pick = tool->pick_;
    // Distance from the last click to the circle's outline, not to its centre: a click 5 from the
    // centre of a circle of radius 4 counts as 1.
    const double d = std::fabs(std::sqrt((centre->x - pick->x) * (centre->x - pick->x) +
                                         (centre->y - pick->y) * (centre->y - pick->y) +
                                         (centre->z - pick->z) * (centre->z - pick->z)) -
                               radius);
    // A negative best_ means no candidate yet. On a tie the earlier one stays.
    if (tool->best_ < 0 || tool->best_ > d) {
        tool->best_ = d;
        VertexSet(tool->solution_, centre->x, centre->y, tool->solution_->z);
        tool->solutionRadius_ = radius;
    }
    return 1;
}

// The caller owns the returned copy. The two failures leave different KDDB results, so that Pick
// can tell a missed arc from lack of memory.
Graphic* PickArcCopy(Drawing* drawing, const Vertex* pick, Vertex* nearest) {
    Graphic* copy = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!copy) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    if (!PickArcOfGraphic(drawing, pick, nearest, copy, 1)) {
        GraphicDispose(&copy);
        KDDBSetResult(RESULT_NO_SOLUTION);
        return nullptr;
    }
    return copy;
}

int IsPointInsideCircle(Graphic* arc, const Vertex* point) {
    const Vertex* centre = ArcGetCenter(arc);
    if (!centre)
        return 0;
    // A point exactly on the circle counts as outside.
    return std::hypot(point->x - centre->x, point->y - centre->y) < ArcGetMajor(arc) ? 1 : 0;
}

// ---------------- Circle Tangent to 3 Arcs ----------------

CCircleTan3ArcsTool::CCircleTan3ArcsTool() {
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_ARC;
    RegisterCurveToolStrings();
}

CCircleTan3ArcsTool::~CCircleTan3ArcsTool() {
    Reset();
}

void CCircleTan3ArcsTool::Reset() {
    for (int k = 0; k < 3; ++k) {
        GraphicDispose(&copies_[k]);
        GraphicDispose(&highlights_[k]);
        MatrixDispose(&matrices_[k]);
        // This pointed into the copy just disposed, so it is cleared and not disposed itself.
        centres_[k] = nullptr;
    }
    VertexDispose(&solution_);
    VertexDispose(&pick_);
    VertexDispose(&nearest_);
    GraphicDispose(&arrow_);
}

int CCircleTan3ArcsTool::Start(Drawing* drawing) {
    // The marks must come off while the highlights, matrices and arrow still exist, since Reset
    // frees them.
    HidePreview();
    Reset();
    step_ = 0; // nothing of the picks is shown any more
    const int result = CGraphicTool::Start(drawing);
    if (result & kPassOn)
        return result;
    return kResultCursor;
}

int CCircleTan3ArcsTool::GetPromptId() {
    static const int kIds[] = {28807, 28808, 28809};
    return kIds[step_ < 0 ? 0 : (step_ > 2 ? 2 : step_)];
}

int CCircleTan3ArcsTool::GetPromptHelpId() {
    static const int kIds[] = {29252, 29253, 29254};
    return kIds[step_ < 0 ? 0 : (step_ > 2 ? 2 : step_)];
}

const PropertyStyleDescriptor* CCircleTan3ArcsTool::GetPropertyStyle() {
    static const PropertyStyleDescriptor kStyle{"Arc Properties", GK_GROUP};
    return &kStyle;
}

void CCircleTan3ArcsTool::ShowPreview() {
    Viewport* viewport = GetViewport();
    for (Graphic* highlight : highlights_)
        DrawIn(viewport, highlight, 2);
    for (Matrix* matrix : matrices_) {
        if (matrix && arrow_ && viewport)
            GraphicDrawEx2(arrow_, matrix, viewport, 4, 1);
    }
}

void CCircleTan3ArcsTool::HidePreview() {
    Viewport* viewport = GetViewport();
    for (Graphic* highlight : highlights_)
        DrawIn(viewport, highlight, 3);
    // Highlights have separate modes for drawing and erasing, but the arrow uses the same call in
    // both methods: drawing it a second time is what removes it. An extra show or hide would
    // therefore turn it the wrong way round.
    for (Matrix* matrix : matrices_) {
        if (matrix && arrow_ && viewport)
            GraphicDrawEx2(arrow_, matrix, viewport, 4, 1);
    }
}

int CCircleTan3ArcsTool::OnPoint(double x, double y, unsigned) {
    if (step_ < 0 || step_ > 2)
        return kResultHandled;
    const int k = step_;
    // Pick works on step_, which moves on only when the pick was taken, so a refused click leaves
    // the same pick open.
    const int picked = Pick(x, y);
    if (picked != 0)
        return picked;
    if (k < 2) {
        step_ = k + 1;
        return kResultHandled;
    }
    return Solve();
}

// Picks circle k = step: 0 when it was taken, else the answer of the click.
int CCircleTan3ArcsTool::Pick(double x, double y) {
    const int k = step_;
    if (!pick_) {
        pick_ = VertexNewEx(x, y, 0);
        nearest_ = VertexNewEx(x, y, 0);
        if (!pick_ || !nearest_)
            return kResultOutOfMemory;
    } else {
        // The vertex is reused, so after three clicks it holds the last one, the point
        // KeepNearestTangentCircle measures from.
        VertexSet(pick_, x, y, pick_->z);
    }
    Graphic* copy = PickArcCopy(drawing_, pick_, nearest_);
    if (!copy) {
        if (KDDBResult(1) == RESULT_OUT_OF_MEMORY)
            return kResultOutOfMemory;
        // A miss on the first pick clears everything; later misses keep the circles already taken.
        if (k == 0) {
            HidePreview();
            Reset();
        }
        return kResultHandled;
    }
    // Equal IDs count as the same arc picked again. A repeated circle would repeat its centre too,
    // and the solver's determinant would be 0.
    for (int j = k - 1; j >= 0; --j) {
        if (copies_[j] && GraphicGetID(copies_[j]) == GraphicGetID(copy)) {
            GraphicDispose(&copy);
            ShowMessage(28935);
            return kResultHandled;
        }
    }
    if (!ArcIsCircular(copy)) {
        GraphicDispose(&copy);
        if (k == 0) {
            HidePreview();
            Reset();
        }
        return kResultHandled;
    }
    copies_[k] = copy;
    centres_[k] = ArcGetCenter(copy);
    // The side of the click is stored as the sign: on a circle of radius 5, a click 3 from the
    // centre stores -5 and one 7 away stores 5.
    radii_[k] = ArcGetMajor(copy) * (IsPointInsideCircle(copy, pick_) ? -1.0 : 1.0);
    if (!arrow_ && !(arrow_ = BuildArrowMarker(1.0, 0.5, 0.3)))
        return kResultOutOfMemory;
    Vertex* origin = VertexNewEx(0, 0, 0);
    const double dx = centres_[k]->x - nearest_->x, dy = centres_[k]->y - nearest_->y;
    // The marker sits at the nearest point and is scaled by a third of the distance to the centre,
    // so by 2 when that point is 6 away. It is turned towards the centre for a click inside and by
    // half a turn more for one outside.
    const double h = std::hypot(dx, dy) / 3;
    Vertex* factors = VertexNewEx(h, h, h);
    const double angle = AngleOf(dx, dy) + (radii_[k] > 0 ? kPi : 0.0);
    matrices_[k] = origin && factors ? MatrixNewOSRz(origin, nearest_, factors, angle) : nullptr;
    VertexDispose(&origin);
    VertexDispose(&factors);
    // The matrix is also null when either helper vertex could not be made, so this one check
    // covers all three allocations.
    if (!matrices_[k])
        return kResultOutOfMemory;
    // Only the new arrow is drawn; a full ShowPreview would draw the earlier ones again and so
    // remove them.
    if (Viewport* viewport = GetViewport())
        GraphicDrawEx2(arrow_, matrices_[k], viewport, 4, 1);
    // The third pick gets no highlight here because Solve follows at once and makes one itself if
    // the arc variant goes on.
    if (k < 2) {
        highlights_[k] = NewToolGraphic(nullptr, drawing_, GK_ARC, 0);
        if (!highlights_[k])
            return kResultOutOfMemory;
        ArcSetXYR(highlights_[k], centres_[k]->x, centres_[k]->y, 0, std::fabs(radii_[k]));
        DrawIn(GetViewport(), highlights_[k], 2);
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

int CCircleTan3ArcsTool::Solve() {
    solution_ = VertexNewEx(0, 0, 0);
    if (!solution_)
        return kResultOutOfMemory;
    // Reset before the search so that the first candidate is accepted whatever its distance.
    best_ = -1.0;
    const int found = SolveTangentCircles(centres_[0], radii_[0], centres_[1], radii_[1], centres_[2], radii_[2],
                                          KeepNearestTangentCircle, this);
    // No circles can also mean no memory, so that is tested before the message is shown and the
    // picks are given up.
    if (found < 1) {
        if (KDDBResult(1) == RESULT_OUT_OF_MEMORY)
            return kResultOutOfMemory;
        ShowMessage(28937);
        VertexDispose(&solution_);
        return Start(nullptr);
    }
    const double sx = solution_->x, sy = solution_->y, radius = solutionRadius_;
    for (int k = 0; k < 3; ++k) {
        // The contact point lies towards the new centre, or away from it when the new circle encloses
        // circle k.
        double angle = std::atan2(sy - centres_[k]->y, sx - centres_[k]->x);
        // Take circle k of radius 2 at (0, 0), picked from inside, and a new circle of radius 5 at
        // (3, 0): the distance 3 is 5 - 2, and they touch at (-2, 0), opposite the new centre.
        if (radii_[k] < 0 && radius > std::fabs(radii_[k]))
            angle += kPi;
        // The solver works with whole circles, so the contact must also be tested against the part
        // that the picked arc covers.
        if (!IsAngleOnArc(copies_[k], angle)) {
            ShowMessage(28936);
            VertexDispose(&solution_);
            return Start(nullptr);
        }
    }
    lastX_ = sx;
    lastY_ = sy;
    if (!graphic_ && !NewGraphic())
        return kResultOutOfMemory;
    ArcSetXYR(graphic_, sx, sy, 0, radius);
    if (OutOfMemory())
        return kResultOutOfMemory;
    // The circle tool ends here. With arcFlag_ set the circle stays uncommitted in graphic_ for
    // the angle steps.
    if (!arcFlag_) {
        SetClosed(graphic_);
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        return Start(nullptr) | kResultPointCommitted;
    }
    highlights_[2] = NewToolGraphic(nullptr, drawing_, GK_ARC, 0);
    if (!highlights_[2])
        return kResultOutOfMemory;
    ArcSetXYR(highlights_[2], centres_[2]->x, centres_[2]->y, 0, std::fabs(radii_[2]));
    Viewport* viewport = GetViewport();
    DrawIn(viewport, highlights_[2], 2);
    DrawIn(viewport, graphic_, 4);
    for (Matrix*& matrix : matrices_) {
        // The arrow is drawn once more to remove it, and its matrix is disposed so that later
        // previews skip it.
        if (matrix && arrow_ && viewport)
            GraphicDrawEx2(arrow_, matrix, viewport, 4, 1);
        MatrixDispose(&matrix);
    }
    GraphicDispose(&arrow_);
    // Step 3 tells CArcTan3ArcsTool::OnPoint that a circle was found; a failed search has gone
    // through Start instead.
    step_ = 3;
    return kResultPointCommitted | kResultHandled;
}

// ---------------- Arc Tangent to 3 Arcs ----------------

CArcTan3ArcsTool::CArcTan3ArcsTool() {
    arcFlag_ = 1;
    end_ = kTwoPi;
}

CArcTan3ArcsTool::~CArcTan3ArcsTool() {
    GraphicDispose(&guide_);
}

int CArcTan3ArcsTool::Start(Drawing* drawing) {
    // The guide and the arc go here; the base's restart erases the picks' marks.
    DrawOwn();
    GraphicDispose(&guide_);
    guideEnd_ = nullptr;
    // The base's Start calls HidePreview, which comes back to this class. At step 0 its DrawOwn
    // does nothing; otherwise the arc just erased would be drawn again.
    step_ = 0;
    const int result = CCircleTan3ArcsTool::Start(drawing);
    if (result & kPassOn)
        return result;
    // Unless locked, the angles span the full turn from 0 to 2 pi until the user sets them.
    if (!locked_[1])
        start_ = 0;
    if (!locked_[2])
        end_ = kTwoPi;
    length_ = 0;
    changed_[0] = changed_[1] = changed_[2] = 1;
    return result;
}

int CArcTan3ArcsTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1005, 1018, 1019};
    return field >= 0 && field < 3 ? kIds[field] : 0;
}

int CArcTan3ArcsTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1005;
}

int CArcTan3ArcsTool::GetNextFieldId() {
    return fieldScan_ < 3 ? GetStandardFieldId(fieldScan_++) : 0;
}

int CArcTan3ArcsTool::FormatField(int field, std::string* text) {
    if (field == 0)
        NumberToText(length_, text);
    else
        AngleToText(field == 1 ? start_ : end_, text, 0);
    return GetStandardFieldId(field);
}

Vertex* CArcTan3ArcsTool::GetCurrentPoint() {
    return step_ >= 3 && graphic_ ? ArcGetCenter(graphic_) : nullptr;
}

int CArcTan3ArcsTool::GetPromptId() {
    static const int kIds[] = {28812, 28813, 28814, 28816, 28815, 28816};
    return kIds[step_ < 0 ? 0 : (step_ > 5 ? 5 : step_)];
}

int CArcTan3ArcsTool::GetPromptHelpId() {
    static const int kIds[] = {29209, 29210, 29211, 29213, 29212, 29213};
    return kIds[step_ < 0 ? 0 : (step_ > 5 ? 5 : step_)];
}

void CArcTan3ArcsTool::DrawOwn() {
    // Guide and arc are shown and removed by the same drawing mode, so calls must come in pairs
    // around a change. Before step 3 there is nothing of them to draw.
    if (step_ < 3)
        return;
    Viewport* viewport = GetViewport();
    DrawIn(viewport, guide_, 4);
    DrawIn(viewport, graphic_, 4);
}

void CArcTan3ArcsTool::ShowPreview() {
    CCircleTan3ArcsTool::ShowPreview();
    DrawOwn();
}

void CArcTan3ArcsTool::HidePreview() {
    CCircleTan3ArcsTool::HidePreview();
    DrawOwn();
}

int CArcTan3ArcsTool::SetArc() {
    return ArcSetXYRSEDirected(graphic_, solution_->x, solution_->y, 0, solutionRadius_, start_, end_, drawing_);
}

int CArcTan3ArcsTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ < 3) {
        const int result = CCircleTan3ArcsTool::OnPoint(x, y, keys);
        // A step other than 3 means that picking goes on or the search failed and restarted;
        // solution_ may then be null and must not be read.
        if (step_ != 3 || (result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
        guide_ = NewGuideLine(drawing_, solution_->x, solution_->y, x, y, &guideEnd_);
        if (!guide_)
            return kResultOutOfMemory;
        DrawIn(GetViewport(), guide_, 4);
        step_ = 4;
        return result;
    }
    if (step_ == 4) {
        OnMove(x, y, keys);
        HidePreview();
        // With a locked start OnMove leaves the guide alone, so its end is brought to the click
        // here. SetArc then applies the angles to the circle shown so far.
        MoveVertex(guideEnd_, x, y);
        SetArc();
        ShowPreview();
        step_ = 5;
        return kResultHandled;
    }
    OnMove(x, y, keys);
    if (OutOfMemory())
        return kResultOutOfMemory;
    return OnFinish();
}

int CArcTan3ArcsTool::OnMove(double x, double y, unsigned keys) {
    if (step_ < 3)
        return CCircleTan3ArcsTool::OnMove(x, y, keys);
    // While the start is being chosen only the guide follows the pointer; the arc itself is
    // reshaped at the click.
    if (step_ == 4 && !locked_[1]) {
        start_ = AngleOf(x - solution_->x, y - solution_->y);
        Viewport* viewport = GetViewport();
        DrawIn(viewport, guide_, 4);
        MoveVertex(guideEnd_, x, y);
        DrawIn(viewport, guide_, 4);
        changed_[1] = changed_[0] = 1;
        length_ = solutionRadius_ * Sweep(start_, end_);
        return kResultFields;
    }
    if (step_ == 5 && !locked_[2]) {
        end_ = AngleOf(x - solution_->x, y - solution_->y);
        // The first DrawOwn removes the old guide and arc, so it has to come before either is
        // changed.
        DrawOwn();
        MoveVertex(guideEnd_, x, y);
        SetArc();
        DrawOwn();
        changed_[2] = changed_[0] = 1;
        length_ = solutionRadius_ * Sweep(start_, end_);
        return OutOfMemory() ? kResultOutOfMemory : kResultFields;
    }
    return kResultHandled;
}

int CArcTan3ArcsTool::OnFieldText(int field, const char* text) {
    if (field != 1 && field != 2)
        return kResultHandled;
    const double value = TextToAngle(text, 0);
    double& target = field == 1 ? start_ : end_;
    if (value == target)
        return kResultHandled;
    target = value;
    // Before step 4 there is no guide, and solution_ may be missing, so the angle is only kept for
    // later.
    if (step_ < 4)
        return kResultHandled;
    length_ = solutionRadius_ * Sweep(start_, end_);
    changed_[0] = 1;
    HidePreview();
    SetArc();
    MoveVertex(guideEnd_, solution_->x + solutionRadius_ * std::cos(start_),
               solution_->y + solutionRadius_ * std::sin(start_));
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : (kResultHandled | kResultFields);
}

int CArcTan3ArcsTool::OnFinish() {
    if (step_ < 4)
        return 0;
    HidePreview();
    // The preview is already off; step 0 keeps the DrawOwn in Start from putting it back.
    step_ = 0;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

// ---------------- Tangent to Line and Tangent to Arc ----------------

CCircleTangentTool::~CCircleTangentTool() {
    Release();
}

void CCircleTangentTool::Release() {
    GraphicDispose(&picked_);
    VertexDispose(&normalPoint_);
    VertexDispose(&contact_);
    VertexDispose(&pick_);
}

int CCircleTangentTool::Start(Drawing* drawing) {
    Release();
    return CCircleCenterPointTool::Start(drawing);
}

// Puts the centre one radius from the contact along the unit normal, on the side of (px, py). With
// contact (0, 0), normal (0, 1), radius 2 and the point (5, -1) the sides are -1 and 2, so the
// centre goes to (0, -2). A point on the tangent itself gives 0 and keeps the normal's side.
void CCircleTangentTool::CentreOnSide(double nx, double ny, double px, double py) {
    const double r = radius_;
    cx_ = contact_->x + r * nx;
    cy_ = contact_->y + r * ny;
    const double pointerSide = (px - contact_->x) * nx + (py - contact_->y) * ny;
    const double centreSide = (cx_ - contact_->x) * nx + (cy_ - contact_->y) * ny;
    if (pointerSide * centreSide < 0) {
        cx_ = contact_->x - r * nx;
        cy_ = contact_->y - r * ny;
    }
}

// SetCircle is virtual, so the tangent arc tools redraw an arc here. 0 means success and lets the
// caller choose its own answer.
int CCircleTangentTool::Redraw() {
    HidePreview();
    SetCircle(radius_);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

int CCircleTangentTool::Resize(double x, double y) {
    // Signed distance of the pointer along the normal. A free radius puts the centre at that
    // height: contact (0, 0), normal (0, 1) and pointer (3, 4) give centre (0, 4) and radius 4.
    const double h = (x - contact_->x) * nx_ + (y - contact_->y) * ny_;
    if (!RadiusLocked()) {
        cx_ = contact_->x + h * nx_;
        cy_ = contact_->y + h * ny_;
        radius_ = std::fabs(h);
        circumference_ = kTwoPi * radius_;
        changed_[0] = changed_[1] = 1;
        return Redraw();
    }
    // With a locked radius only crossing the tangent matters: the circle jumps to the other side
    // at the same size.
    const double side = (cx_ - contact_->x) * nx_ + (cy_ - contact_->y) * ny_;
    if (Sign(h) != Sign(side)) {
        cx_ = contact_->x + Sign(h) * radius_ * nx_;
        cy_ = contact_->y + Sign(h) * radius_ * ny_;
        return Redraw();
    }
    return 0;
}

int CCircleTangentTool::OnPoint(double x, double y, unsigned keys) {
    OnMove(x, y, keys);
    if (step_ == 0) {
        Release();
        pick_ = VertexNewEx(x, y, 0);
        contact_ = VertexNewEx(x, y, 0);
        if (!pick_ || !contact_)
            return kResultOutOfMemory;
        double nx = 0, ny = 0;
        if (!PickAt(&nx, &ny)) {
            if (OutOfMemory())
                return kResultOutOfMemory;
            // A miss frees the half-made pick and leaves step_ at 0, so the next click tries
            // again.
            Release();
            return kResultHandled;
        }
        normalPoint_ = VertexNewEx(contact_->x + nx, contact_->y + ny, 0);
        // The normal from PickAt need not have length 1. Going through its angle gives a unit
        // vector, which the signed distances depend on: (0, 3) becomes (0, 1).
        const double t = AngleOf(nx, ny);
        nx_ = std::cos(t);
        ny_ = std::sin(t);
        const double h = (x - contact_->x) * nx_ + (y - contact_->y) * ny_;
        if (!RadiusLocked()) {
            cx_ = contact_->x + h * nx_;
            cy_ = contact_->y + h * ny_;
            radius_ = std::fabs(h);
            circumference_ = kTwoPi * radius_;
            changed_[0] = changed_[1] = 1;
        } else {
            cx_ = contact_->x + Sign(h) * radius_ * nx_;
            cy_ = contact_->y + Sign(h) * radius_ * ny_;
        }
        SetCircle(radius_);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    if (step_ == 1) {
        VertexDispose(&normalPoint_);
        // From here on the pointer no longer sizes the circle but slides its contact point.
        step_ = 2;
        return kResultHandled;
    }
    lastX_ = cx_;
    lastY_ = cy_;
    HidePreview();
    // The result of the OnMove at the top is not kept, so a failure there is caught here, before
    // the commit.
    if (OutOfMemory())
        return kResultOutOfMemory;
    SetClosed(graphic_);
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kResultPointCommitted;
}

int CCircleTangentTool::OnMove(double x, double y, unsigned) {
    if (step_ < 1 || !contact_)
        return 0;
    MoveVertex(pick_, x, y);
    if (step_ == 1) {
        const int result = Resize(x, y);
        return result ? result : (kResultHandled | kResultFields);
    }
    double nx = 0, ny = 0;
    if (!SlideTo(&nx, &ny))
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    // SlideTo has moved contact_ and given the unit normal there; the pointer now only decides the
    // side.
    CentreOnSide(nx, ny, x, y);
    const int result = Redraw();
    return result ? result : (kResultHandled | kResultFields);
}

int CCircleTangentTool::OnFieldText(int field, const char* text) {
    if (field > 1)
        return 0;
    const double value = TextToNumber(text);
    if (!(value > 0) || value == (field == 0 ? radius_ : circumference_))
        return 0;
    // Radius and circumference are kept in step, and only the field that was not typed is marked
    // as changed. A circumference of 10 gives a radius of about 1.59.
    if (field == 0) {
        radius_ = value;
        circumference_ = kTwoPi * value;
        changed_[1] = 1;
    } else {
        circumference_ = value;
        radius_ = value * kOneOverTwoPi;
        changed_[0] = 1;
    }
    if (step_ == 0 || !contact_)
        return kResultFields;
    double nx = 0, ny = 0;
    if (!NormalAtContact(&nx, &ny))
        return kResultHandled;
    // The old centre stands in for the pointer, so the circle grows or shrinks on its own side. It
    // is passed by value, so overwriting cx_ and cy_ does not disturb the side test.
    CentreOnSide(nx, ny, cx_, cy_);
    const int result = Redraw();
    return result ? result : kResultFields;
}

int CCircleTanLineTool::GetPromptId() {
    return step_ == 0 ? 28799 : (step_ == 1 ? 28800 : 28801);
}

int CCircleTanLineTool::GetPromptHelpId() {
    return step_ == 0 ? 29258 : (step_ == 1 ? 29259 : 29260);
}

int CCircleTanLineTool::PickAt(double* nx, double* ny) {
    picked_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!picked_) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    if (!PickLine(drawing_, pick_, contact_, picked_, 1))
        return 0;
    // Kept for SlideTo, which does not stop at the end points of an unlimited line.
    unlimited_ = (prGraphicGetFlags(picked_) & GF_UNLIMITED) ? 1 : 0;
    if (!LineCoefficients(GraphicVertexAt(picked_, 0), GraphicVertexAt(picked_, 1), &a_, &b_, &c_))
        return 0;
    const double norm = std::sqrt(a_ * a_ + b_ * b_);
    if (norm == 0.0)
        return 0;
    // (a, b) is perpendicular to the line. Dividing all three coefficients keeps the same line and
    // makes the normal one unit long: 3, 4, 10 becomes 0.6, 0.8, 2.
    a_ /= norm;
    b_ /= norm;
    c_ /= norm;
    *nx = a_;
    *ny = b_;
    return 1;
}

int CCircleTanLineTool::SlideTo(double* nx, double* ny) {
    Vertex* p1 = GraphicVertexAt(picked_, 0);
    Vertex* p2 = GraphicVertexAt(picked_, 1);
    Vertex* foot = FootOfPerpendicular(p1, p2, pick_);
    if (!foot)
        return 0;
    double fx = foot->x, fy = foot->y;
    VertexDispose(&foot);
    // The foot lies on the line, so comparing coordinates is enough to see whether it is between
    // the ends. On a segment from (0, 0) to (10, 0) a pointer at (13, 2) has its foot at (13, 0),
    // and the contact stops at (10, 0).
    const bool outside = fx < std::min(p1->x, p2->x) || fx > std::max(p1->x, p2->x) ||
                         fy < std::min(p1->y, p2->y) || fy > std::max(p1->y, p2->y);
    if (!unlimited_ && outside) {
        const double d1 = std::hypot(fx - p1->x, fy - p1->y), d2 = std::hypot(fx - p2->x, fy - p2->y);
        const Vertex* end = d1 < d2 ? p1 : p2;
        fx = end->x;
        fy = end->y;
    }
    MoveVertex(contact_, fx, fy);
    return NormalAtContact(nx, ny);
}

// A straight line has the same normal everywhere, so the one found by PickAt serves for each
// contact.
int CCircleTanLineTool::NormalAtContact(double* nx, double* ny) {
    *nx = a_;
    *ny = b_;
    return 1;
}

int CCircleTanArcTool::GetPromptId() {
    return step_ == 0 ? 28802 : (step_ == 1 ? 28803 : 28804);
}

int CCircleTanArcTool::GetPromptHelpId() {
    return step_ == 0 ? 29255 : (step_ == 1 ? 29256 : 29257);
}

Vertex* CCircleTanArcTool::GetCurrentPoint() {
    return step_ == 2 && picked_ ? ArcGetCenter(picked_) : nullptr;
}

int CCircleTanArcTool::PickAt(double* nx, double* ny) {
    picked_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!picked_) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    if (!PickArcOfGraphic(drawing_, pick_, contact_, picked_, 1))
        return 0;
    Vertex* normal = EllipseNormalAt(picked_, contact_);
    if (!normal)
        return 0;
    *nx = normal->x;
    *ny = normal->y;
    VertexDispose(&normal);
    return 1;
}

int CCircleTanArcTool::SlideTo(double* nx, double* ny) {
    // The nearest point goes into contact_ first; the normal turns along the arc and has to be
    // taken at the new place.
    if (GraphicGetNearestPoint(picked_, pick_, contact_, 0, 0x15F) < 0)
        return 0;
    return NormalAtContact(nx, ny);
}

int CCircleTanArcTool::NormalAtContact(double* nx, double* ny) {
    double a, b, c;
    // (a, b) of the tangent line is the normal, and dividing by its length gives the unit vector
    // that CentreOnSide expects. Its direction along the normal does not matter, because
    // CentreOnSide chooses the side itself.
    if (!EllipseTangentLine(picked_, contact_, &a, &b, &c))
        return 0;
    const double norm = std::sqrt(a * a + b * b);
    if (norm == 0.0)
        return 0;
    *nx = a / norm;
    *ny = b / norm;
    return 1;
}
