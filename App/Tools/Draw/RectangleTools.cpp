/*
 * Runs the two interactive tools that draw a box as a closed outline, one along the axes from two
 * opposite corners, one turned to a base side. step_ counts the clicks taken: OnMove turns the
 * pointer into sizes, moves the vertices already in graphic_ and redraws, and the last OnPoint
 * goes through OnMove once more, commits and calls Start for the next box. Values typed through
 * OnFieldText go into the same size and angle members, and a locked field keeps its value against
 * pointer and restart. The outline is hidden before vertices move and shown again afterwards; in
 * the rotated tool hiding is a second drawing, so the order matters.
 */
#include "Tools/Draw/RectangleTools.h"

#include <cmath>

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"
#include "platform/Resources.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::AddVertex;
using drawtools::Move;
using drawtools::OutOfMemory;

namespace {

const platform::StringResource kRectangleStrings[] = {
    {28688, "Define the first corner of the box"},
    {28689, "Define the second corner of the box"},
    {28690, "Define the height of the box"},
};
// The comma expression registers the strings while this unit's statics are initialised and yields
// true; the variable is only the means of running the call.
[[maybe_unused]] const bool kRectangleStringsRegistered =
    (platform::RegisterStringResources(kToolStringModule, kRectangleStrings, std::size(kRectangleStrings)), true);

// Zero counts as the positive side, so a pointer level with the first corner still gives a usable
// factor: -2.5 gives -1, 0 and 4 give 1.
int SignOf(double offset) {
    return offset < 0 ? -1 : 1;
}

} // namespace

// ---------------- Rectangle ----------------

int CRectangleTool::Start(Drawing* drawing) {
    HidePreview();
    // The corners are vertices of graphic_, so the pointers are dropped before the base restarts.
    // A null first_ also keeps ShowPreview and OnMove idle until the next click.
    first_ = second_ = opposite_ = fourth_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    // An unlocked size starts again at 0 for the next box, while a locked one is carried over.
    if (!locked_[0]) {
        sizeA_ = 0;
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        sizeB_ = 0;
        changed_[1] = 1;
    }
    echo_[0] = echo_[1] = 0;
    return kResultCursor | kResultFields;
}

int CRectangleTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1012;
}

int CRectangleTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1013 : 0;
}

int CRectangleTool::FormatField(int field, std::string* text) {
    NumberToText(field == 0 ? sizeA_ : sizeB_, text);
    return field == 0 ? 1012 : 1013;
}

void CRectangleTool::ShowPreview() {
    if (first_)
        CGraphicTool::ShowPreview();
}

// Moves three corners relative to the first, which stays put together with the closing vertex.
// With the first corner at (10, 10), sizes 4 and 3 and signs -1 and 1, they go to (6, 10), (6, 13)
// and (10, 13).
int CRectangleTool::Rebuild(int sx, int sy) {
    HidePreview();
    const double x0 = first_->x, y0 = first_->y;
    Move(second_, x0 + sx * sizeA_, y0);
    Move(opposite_, x0 + sx * sizeA_, y0 + sy * sizeB_);
    Move(fourth_, x0, y0 + sy * sizeB_);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CRectangleTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        lastX_ = x;
        lastY_ = y;
        if (!graphic_)
            return kResultOutOfMemory;
        // The vertices all start on the click, giving an outline without extent that Rebuild
        // opens. The fifth gets no member because Rebuild leaves it where it is.
        Vertex* corners[5] = {};
        for (Vertex*& corner : corners) {
            corner = AddVertex(graphic_, x, y);
            if (!corner)
                return kResultOutOfMemory;
        }
        first_ = corners[0];
        second_ = corners[1];
        opposite_ = corners[2];
        fourth_ = corners[3];
        GraphicGetFields(graphic_)->closed = 1;
        ShowPreview();
        step_ = 1;
        return kResultPointCommitted;
    }
    if (step_ != 1)
        return kResultHandled;
    lastX_ = x;
    lastY_ = y;
    const int moved = OnMove(x, y, keys);
    if (moved >= kResultFinished)
        return kResultOutOfMemory;
    HidePreview();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr) | kResultPointCommitted;
}

int CRectangleTool::OnMove(double x, double y, unsigned) {
    if (step_ == 0 || !first_)
        return kResultHandled;
    const double dx = x - first_->x, dy = y - first_->y;
    if (!locked_[0]) {
        sizeA_ = std::fabs(dx);
        changed_[0] = 1;
    }
    if (!locked_[1]) {
        sizeB_ = std::fabs(dy);
        changed_[1] = 1;
    }
    const double ox = opposite_->x - first_->x, oy = opposite_->y - first_->y;
    // Locked sizes leave only the quadrant for the pointer to choose. With 4 by 3 locked at (0, 0)
    // and the opposite corner at (4, 3), a pointer at (-1, 9) flips dx alone and the corner goes
    // to (-4, 3).
    const bool flipped = dsign(&dx) != dsign(&ox) || dsign(&dy) != dsign(&oy);
    // An unlocked size has just set its changed flag, so this exit is reached only with both sizes
    // locked.
    if (!changed_[0] && !changed_[1] && !flipped)
        return kResultHandled;
    return Rebuild(SignOf(dx), SignOf(dy));
}

int CRectangleTool::OnFieldText(int field, const char* text) {
    const double value = TextToNumber(text);
    double& target = field == 0 ? sizeA_ : sizeB_;
    if (value == target)
        return 0;
    target = value;
    if (!first_)
        return 0;
    const int result = Rebuild(SignOf(opposite_->x - first_->x), SignOf(opposite_->y - first_->y));
    return result == kResultOutOfMemory ? result : 0;
}

int CRectangleTool::OnFinish() {
    if (step_ != 1 || !opposite_)
        return kResultHandled;
    // Finishing counts as a click on the present opposite corner, which keeps the sizes and takes
    // the normal commit path.
    return OnPoint(opposite_->x, opposite_->y, 0);
}

// ---------------- Rotated rectangle ----------------

CRotatedRectangleTool::CRotatedRectangleTool() {
    automaticNewGraphic_ = 1;
}

int CRotatedRectangleTool::Start(Drawing* drawing) {
    HidePreview();
    baseStart_ = baseEnd_ = farEnd_ = farStart_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    // The order matches the fields and the locked_, changed_ and echo_ entries: base length,
    // angle, height.
    double* values[3] = {&sizeA_, &angle_, &sizeB_};
    for (int i = 0; i < 3; ++i) {
        if (!locked_[i]) {
            *values[i] = 0;
            changed_[i] = 1;
        }
        echo_[i] = 0;
    }
    return kResultCursor | kResultFields;
}

int CRotatedRectangleTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1012, 1002, 1013};
    return field >= 0 && field < 3 ? kIds[field] : 0;
}

int CRotatedRectangleTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return GetStandardFieldId(0);
}

int CRotatedRectangleTool::GetNextFieldId() {
    return fieldScan_ < 3 ? GetStandardFieldId(fieldScan_++) : 0;
}

int CRotatedRectangleTool::FormatField(int field, std::string* text) {
    if (field == 1)
        AngleToText(angle_, text, 0);
    else
        NumberToText(field == 0 ? sizeA_ : sizeB_, text);
    return GetStandardFieldId(field);
}

void CRotatedRectangleTool::ShowPreview() {
    if (baseStart_)
        CGraphicTool::ShowPreview();
}

// Signed distance of v from the base line, positive to the left of its direction. With the base
// starting at (0, 0) and angle 0, the point (5, 3) gives 3 and (5, -3) gives -3.
double CRotatedRectangleTool::Across(const Vertex* v) const {
    return -(v->x - baseStart_->x) * std::sin(angle_) + (v->y - baseStart_->y) * std::cos(angle_);
}

void CRotatedRectangleTool::PlaceBaseEnd() {
    Move(baseEnd_, baseStart_->x + sizeA_ * std::cos(angle_), baseStart_->y + sizeA_ * std::sin(angle_));
}

// Shifts both far corners along the base's left normal, so Across(farEnd_) gives h back. It reads
// baseEnd_, which must be in place first.
void CRotatedRectangleTool::PlaceFarSide(double h) {
    const double nx = -std::sin(angle_) * h, ny = std::cos(angle_) * h;
    Move(farEnd_, baseEnd_->x + nx, baseEnd_->y + ny);
    Move(farStart_, baseStart_->x + nx, baseStart_->y + ny);
}

bool CRotatedRectangleTool::CloseBox(double h) {
    // The order of adding fixes the outline: far end, far start, then the base start again. A
    // false return leaves it incomplete, and the callers report out of memory.
    farEnd_ = GraphicVertexAdd(graphic_, baseEnd_);
    farStart_ = farEnd_ ? GraphicVertexAdd(graphic_, baseStart_) : nullptr;
    if (!farStart_ || !GraphicVertexAdd(graphic_, baseStart_))
        return false;
    PlaceFarSide(h);
    GraphicGetFields(graphic_)->closed = 1;
    return true;
}

int CRotatedRectangleTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        lastX_ = x;
        lastY_ = y;
        if (!graphic_)
            return kResultOutOfMemory;
        baseStart_ = AddVertex(graphic_, x, y);
        baseEnd_ = baseStart_ ? AddVertex(graphic_, x, y) : nullptr;
        if (!baseEnd_)
            return kResultOutOfMemory;
        if (locked_[0])
            PlaceBaseEnd();
        ShowPreview();
        step_ = 1;
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (step_ == 1) {
        if (OnMove(x, y, keys) >= kResultFinished)
            return kResultOutOfMemory;
        HidePreview();
        lastX_ = baseEnd_->x;
        lastY_ = baseEnd_->y;
        // Without a locked height the box starts flat and opens when the pointer moves in step 2.
        if (!CloseBox(locked_[2] ? sizeB_ : 0.0))
            return kResultOutOfMemory;
        ShowPreview();
        step_ = 2;
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (step_ == 2) {
        OnMove(x, y, keys);
        HidePreview();
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        return Start(nullptr);
    }
    return kResultHandled;
}

int CRotatedRectangleTool::OnMove(double x, double y, unsigned) {
    if (step_ == 1 && baseStart_) {
        const double dx = x - baseStart_->x, dy = y - baseStart_->y;
        if (!locked_[0]) {
            // With the angle locked, the length is the pointer's projection on that direction, cut
            // off at 0 behind the start: at angle 0 an offset of (3, 4) gives 3 and (-2, 4) gives
            // 0. With a free angle (3, 4) gives 5.
            if (locked_[1])
                sizeA_ = std::max(0.0, dx * std::cos(angle_) + dy * std::sin(angle_));
            else
                sizeA_ = std::hypot(dx, dy);
            changed_[0] = 1;
        }
        if (!locked_[1]) {
            angle_ = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
            changed_[1] = 1;
        }
        const double ex = baseStart_->x + sizeA_ * std::cos(angle_), ey = baseStart_->y + sizeA_ * std::sin(angle_);
        // Exact comparison works because the end was placed by the same formula. When nothing
        // moved, the flags are cleared and no redraw is needed.
        if (ex == baseEnd_->x && ey == baseEnd_->y) {
            changed_[0] = changed_[1] = 0;
            return kResultHandled;
        }
        HidePreview();
        Move(baseEnd_, ex, ey);
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultFields;
    }
    if (step_ == 2 && farEnd_) {
        const double hOld = Across(farEnd_);
        Vertex pointer{};
        pointer.x = x;
        pointer.y = y;
        const double hNew = Across(&pointer);
        double h = hNew;
        if (!locked_[2]) {
            sizeB_ = std::fabs(hNew);
            if (DoubleVsDouble(&hNew, &hOld) == 0)
                return kResultHandled;
        } else {
            // A locked height fixes the distance, so only a change of side matters: with sizeB_ 2
            // and the pointer 7 to the right of the base, h becomes -2.
            const int sNew = dsign(&hNew);
            if (sNew == dsign(&hOld))
                return kResultHandled;
            h = sNew < 0 ? -sizeB_ : sizeB_;
        }
        HidePreview();
        PlaceFarSide(h);
        ShowPreview();
        changed_[2] = 1;
        return OutOfMemory() ? kResultOutOfMemory : kResultFields;
    }
    return kResultHandled;
}

int CRotatedRectangleTool::OnFieldText(int field, const char* text) {
    if (field < 0 || field > 2)
        return 0;
    const double value = field == 1 ? TextToAngle(text, 0) : TextToNumber(text);
    double& target = field == 0 ? sizeA_ : field == 1 ? angle_ : sizeB_;
    // The negated test turns away zero, negative and NaN sizes; an angle may have either sign or
    // be zero.
    if (value == target || (field != 1 && !(value > 0)))
        return kResultHandled;
    target = value;
    if (step_ == 0 || !baseStart_)
        return kResultHandled;
    HidePreview();
    if (field == 2) {
        // SignOf keeps the box on its present side. Before step 2 there are no far corners to
        // move, so the height is only stored.
        if (step_ == 2)
            PlaceFarSide(SignOf(Across(farEnd_)) * sizeB_);
    } else {
        PlaceBaseEnd();
        if (step_ == 2)
            PlaceFarSide(sizeB_);
    }
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CRotatedRectangleTool::OnFinish() {
    // In step 2 the far end stands in for the last click, so the height does not change. In step 1
    // the box is closed at once with the length, angle and height held now, to the left of the
    // base.
    if (step_ == 2)
        return OnPoint(farEnd_->x, farEnd_->y, 0);
    if (step_ != 1)
        return kResultHandled;
    HidePreview();
    if (!CloseBox(sizeB_) || !CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}
