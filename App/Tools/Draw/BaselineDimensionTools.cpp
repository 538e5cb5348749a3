/*
 * Builds runs of linear dimensions, each placed from the one before. A click at step 5 picks an
 * existing dimension, SetBase takes the base point, direction and line position from it, and a
 * click at step 0 has MakeDimension add the next one and make that the new base. continuous_
 * decides whether the run keeps one base or goes on from the last end. Start with a drawing clears
 * this state, while Start(nullptr) keeps it, which is what carries the run from one dimension to
 * the next.
 */
#include "Tools/Draw/BaselineDimensionTools.h"

#include <cfloat>
#include <cmath>

#include "kddb/App.h"
#include "kddb/Distance.h"
#include "kddb/Drawing.h"
#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Vertex.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DimensionPicks.h"

namespace {

constexpr uint16_t kVtR8 = 5;
// These ids are local to the regen method; ReadDouble adds the method's base id to them.
constexpr uint32_t kDimScaleId = 13;
constexpr uint32_t kDimDliId = 34;

} // namespace

CChainDimensionTool::~CChainDimensionTool() {
    HideFirstMarker();
}

int CChainDimensionTool::Start(Drawing* drawing) {
    HideFirstMarker();
    int result = CRotatedDimensionTool::Start(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    if (drawing) {
        // With all points equal there is no base, which is the state OnLocalMenuIndex tests for.
        // Step 5 then makes the first click pick a dimension.
        referenceX_ = referenceY_ = baseX_ = baseY_ = otherX_ = otherY_ = lineX_ = lineY_ = 0;
        firstMarkerShown_ = 0;
        secondMarkerShown_ = 0;
        step_ = 5;
        pickMode_ = 1;
        result |= kResultPrompt | kResultLocalMenu;
    }
    if (HasBase())
        ShowFirstMarker(StartX(), StartY());
    return result;
}

// Derives the base from vertices 0 to 3 of a dimension and from which of its two ends lies nearer
// to (x, y). If a vertex is missing, the previous base stays untouched.
void CChainDimensionTool::SetBase(Graphic* dimension, double x, double y) {
    const Vertex* v0 = GraphicVertexAt(dimension, 0);
    const Vertex* v1 = GraphicVertexAt(dimension, 1);
    const Vertex* v2 = GraphicVertexAt(dimension, 2);
    const Vertex* v3 = GraphicVertexAt(dimension, 3);
    if (!v0 || !v1 || !v2 || !v3)
        return;
    Vertex pick{};
    pick.x = x;
    pick.y = y;
    // A second point for the line through v1 at right angles to v1-v0, made by turning that vector
    // a quarter turn. The pick is measured against this line and the one from v2 to v3.
    Vertex across = *v1;
    across.x = v1->x - (v0->y - v1->y);
    across.y = v1->y + (v0->x - v1->x);
    Vertex nearest{};
    const double d1 = LineGetDistanceSQR(v1, &across, &pick, &nearest, 1e300);
    const double d2 = LineGetDistanceSQR(v2, v3, &pick, &nearest, 1e300);
    const bool nearFirst = d2 >= d1;
    // Baseline keeps the picked end as its base; continuous goes on from the picked end.
    const bool baseIsFirst = continuous_ ? !nearFirst : nearFirst;
    const Vertex* base = baseIsFirst ? v1 : v2;
    const Vertex* other = baseIsFirst ? v2 : v1;
    baseX_ = base->x, baseY_ = base->y;
    otherX_ = other->x, otherY_ = other->y;
    if (baseIsFirst) {
        referenceX_ = v0->x, referenceY_ = v0->y;
    } else {
        // The reference matters as a direction from the base, so it is shifted along with it: v0
        // (1,0), v1 (0,0) and v2 (5,2) give (6,2).
        referenceX_ = v0->x + (v2->x - v1->x);
        referenceY_ = v0->y + (v2->y - v1->y);
    }
    lineX_ = v3->x, lineY_ = v3->y;
    ReadArrowsInside(dimension);
}

// Gives the fallback when there is no app, no graphic or no such property. The value is set again
// after a failed read, in case the call had written to it.
double CChainDimensionTool::ReadDouble(uint32_t localId, double fallback) {
    App* app = AppGetCurrentApp();
    double value = fallback;
    if (app && graphic_) {
        const int32_t base = RegenMethodGetBaseID(app, regenMethod_);
        if (!RegenMethodGetProperty(app, regenMethod_, graphic_, static_cast<uint32_t>(base) + localId, kVtR8, &value))
            value = fallback;
    }
    return value;
}

int CChainDimensionTool::MakeDimension(double x, double y) {
    const double rx = referenceX_ - baseX_, ry = referenceY_ - baseY_;
    const double h = std::hypot(rx, ry);
    // Without a line position, or with a reference too close to the base to give a direction, no
    // dimension can be laid out.
    if (lineX_ == DBL_MAX || h <= 1e-7 || !graphic_)
        return kResultFinished;
    double nx = (baseY_ - referenceY_) / h, ny = (referenceX_ - baseX_) / h;
    // The unit normal is turned towards the existing dimension line, so new lines stack outwards.
    // With base (0,0), reference (1,0) and the line at y = -3, it flips to (0,-1), and the default
    // spacing of 0.38 puts the next line at y = -3.38.
    if ((lineX_ - baseX_) * nx + (lineY_ - baseY_) * ny < 0) {
        nx = -nx;
        ny = -ny;
    }
    const double k = ReadDouble(kDimDliId, 0.38) * ReadDouble(kDimScaleId, 1.0);
    double lx = lineX_ + nx * k, ly = lineY_ + ny * k;
    const double sx = StartX(), sy = StartY();
    double v0x = referenceX_, v0y = referenceY_;
    if (continuous_) {
        v0x = otherX_ + rx;
        v0y = otherY_ + ry;
        // In a continuous run the new line stays level with the last one if that had its arrows
        // inside; otherwise it keeps the offset.
        if (LastArrowsInside()) {
            lx = lineX_;
            ly = lineY_;
        }
    }
    const double points[6][2] = {{v0x, v0y}, {sx, sy}, {x, y}, {lx, ly}, {lx, ly}, {lx, ly}};
    for (int i = 0; i < 6; ++i) {
        if (!AppendVertex(graphic_, points[i][0], points[i][1], i < 5 ? 0x92 : 0x02))
            return kResultOutOfMemory;
    }
    if (continuous_) {
        // Its own arrows-inside value needs a regeneration in the drawing.
        GraphicAttach(graphic_, drawing_);
        GraphicRegen(graphic_);
    }
    if (OutOfMemory())
        return kResultOutOfMemory;
    ReadArrowsInside(graphic_);
    // Vertex 2 makes a continuous run go on from the new end, while vertex 1 keeps the baseline's
    // base. This is read before CommitGraphic, after which the code works with lastGraphic_.
    const Vertex* next = GraphicVertexAt(graphic_, continuous_ ? 2 : 1);
    SetBase(graphic_, next->x, next->y);
    HideFirstMarker();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    Graphic* added = lastGraphic_;
    DrawingGetFields(drawing_)->lastLinearDimension = added;
    ShowFirstMarker(StartX(), StartY());
    LinkAt(added, {1, 2});
    return Start(nullptr) | kResultPointCommitted;
}

int CChainDimensionTool::OnPoint(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    // The counter is advanced first and the old step kept, because Start or the code below sets
    // the final step.
    const int step = step_++;
    if (step == 5) {
        Vertex point{};
        point.x = x;
        point.y = y;
        if (Graphic* found = DimPickLinearDimension(drawing_, GetViewport(), &point)) {
            SetBase(found, x, y);
            return Start(nullptr);
        }
        if (OutOfMemory())
            return kResultOutOfMemory;
        const int result = Start(nullptr);
        // Start(nullptr) does not go back to picking by itself, so after a miss both values are
        // set again.
        pickMode_ = 1;
        step_ = 5;
        return result;
    }
    if (step == 0)
        return MakeDimension(x, y);
    step_ = step;
    return kResultHandled;
}

int CChainDimensionTool::WantsSnap() {
    // While a dimension is being picked, the click has to find a graphic and not a snapped point.
    if (pickMode_ && step_ == 5)
        return 0;
    CDimensionTool::WantsSnap();
    return orthoOn_ ? 0 : 1;
}

// Refused with a beep while there is no base. Item 0 switches between picking another dimension
// and going on from the stored base; other items restart with the base kept.
int CChainDimensionTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (referenceX_ == baseX_ && referenceY_ == baseY_ && baseX_ == otherX_ && baseY_ == otherY_) {
        Beep();
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    if (index == 0) {
        if (step_ == 5) {
            pickMode_ = 0;
            return Start(nullptr);
        }
        HideFirstMarker();
        step_ = 5;
        pickMode_ = 1;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    if (graphic_) {
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
    }
    return Start(nullptr);
}

int CChainDimensionTool::OnFinish() {
    const double a = GetAngleField();
    const double l = GetLengthField();
    angle_ = a;
    length_ = l;
    // The typed angle and length become a point relative to the start and go through OnPoint like
    // a click: start (1,1), angle 0 and length 4 give (5,1).
    const int result = OnPoint(StartX() + l * std::cos(a), StartY() + l * std::sin(a), 0);
    angleTyped_ = lengthTyped_ = 0;
    if ((result & kResultOutOfMemory) == kResultOutOfMemory || (result & kResultFinished))
        return result;
    return kResultHandled | kResultFields | kResultPrompt | kResultLocalMenu;
}

int CChainDimensionTool::GetPromptId() {
    switch (step_) {
    case 0:
        return 28760;
    case 2:
        return 28756;
    case 3:
        return 28757;
    case 4:
        return 28758;
    case 5:
        return 28761;
    default:
        return 28755;
    }
}

int CChainDimensionTool::GetPromptHelpId() {
    // Steps 0 and 2 to 5 have their own help id; every other step shares the one for step 1.
    if (step_ == 0 || (step_ >= 2 && step_ <= 5))
        return helpBase_ + step_;
    return helpBase_ + 1;
}
