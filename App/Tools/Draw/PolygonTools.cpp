/*
 * Builds a regular polygon as a ring of sides_ + 1 vertices, the last repeating the first. The
 * first click sets the centre and fills the ring with copies of it; pointer moves and typed fields
 * then change radius, angle or side count, and Rebuild rewrites the vertices from those values.
 * The second click runs through the same move code before committing, so locked fields hold for
 * the final shape too.
 */
#include "Tools/Draw/PolygonTools.h"

#include <cmath>

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "platform/Resources.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::DrawingVariables;
using drawtools::OutOfMemory;

namespace {

const platform::StringResource kPolygonStrings[] = {
    {28750, " Define the center point of the polygon"},
    {28751, " Define a point for a corner of the polygon"},
};
[[maybe_unused]] const bool kPolygonStringsRegistered =
    (platform::RegisterStringResources(kToolStringModule, kPolygonStrings, std::size(kPolygonStrings)), true);

constexpr double kPi = 3.14159265358979323846;
constexpr int kFieldIds[] = {1037, 1002, 1035};

} // namespace

CPolygonTool::CPolygonTool() {
    automaticNewGraphic_ = 1;
}

CPolygonTool::~CPolygonTool() {
    VertexDispose(&centre_);
}

int CPolygonTool::Start(Drawing* drawing) {
    // The tool owns centre_ and must dispose it, whereas first_ points into the graphic under
    // construction and is only cleared. A null first_ also keeps ShowPreview silent until the next
    // centre is set.
    VertexDispose(&centre_);
    first_ = nullptr;
    Drawing* previous = drawing_;
    const int result = CGraphicTool::Start(drawing);
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    // On a change of drawing the side count is saved to the old drawing, and clearing sidesLoaded_
    // makes the new drawing's own count load below. With the same drawing, the current count is
    // written back instead.
    if (previous && previous != drawing_) {
        TableSetIntVar(DrawingVariables(previous), drawtools::kVarPolySides, sides_);
        sidesLoaded_ = 0;
    }
    if (sidesLoaded_) {
        TableSetIntVar(DrawingVariables(drawing_), drawtools::kVarPolySides, sides_);
    } else {
        // Six sides apply unless the table supplies another number, and a stored value below 3 is
        // raised to 3.
        int32_t sides = 6;
        TableGetIntVar(DrawingVariables(drawing_), drawtools::kVarPolySides, &sides);
        sides_ = sides < 3 ? 3 : sides;
        sidesLoaded_ = 1;
    }
    changed_[0] = 1;
    // A locked angle or radius carries over to the next polygon; unlocked ones start again from
    // zero.
    if (!locked_[1]) {
        angle_ = 0;
        changed_[1] = 1;
    }
    if (!locked_[2]) {
        radius_ = 0;
        changed_[2] = 1;
    }
    echo_[0] = echo_[1] = echo_[2] = 0;
    return kResultCursor | kResultFields | kResultLocalMenu;
}

int CPolygonTool::GetStandardFieldId(int field) {
    return field >= 0 && field < 3 ? kFieldIds[field] : 0;
}

int CPolygonTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return kFieldIds[0];
}

// Continues from the index GetFirstFieldId set, so a full scan yields 1037, 1002, 1035 and then 0
// as the end mark.
int CPolygonTool::GetNextFieldId() {
    return fieldScan_ < 3 ? kFieldIds[fieldScan_++] : 0;
}

int CPolygonTool::FormatField(int field, std::string* text) {
    if (field == 0)
        IntToFieldText(sides_, text);
    else if (field == 1)
        AngleToText(angle_, text, 0);
    else
        NumberToText(radius_, text);
    return GetStandardFieldId(field);
}

// HidePreview calls this as well, so each call toggles the drawing and shows must alternate with
// hides.
void CPolygonTool::ShowPreview() {
    if (first_)
        CGraphicTool::ShowPreview();
}

// Makes the ring match sides_, radius_, angle_ and centre_. It needs a centre and a graphic, and
// returns false when memory runs out.
bool CPolygonTool::Rebuild() {
    Vertex* scratch = VertexNewFromEx(nullptr);
    if (!scratch)
        return false;
    HidePreview();
    // Surplus vertices go when the side count drops: from 8 sides to 5, nine vertices shrink to
    // six. Taking them from the front is harmless, since all the remaining ones are rewritten
    // below.
    while (static_cast<int>(GraphicVertexCount(graphic_, 0, 0xFFFF)) > sides_ + 1) {
        Vertex* v = GraphicVertexAt(graphic_, 0);
        GraphicVertexDelete(graphic_, v);
        VertexDispose(&v);
    }
    bool ok = true;
    const int existing = static_cast<int>(GraphicVertexCount(graphic_, 0, 0xFFFF));
    for (int i = 0; i <= sides_ && ok; ++i) {
        double x, y;
        // The closing vertex copies vertex 0, already rewritten in the first pass, so the ring
        // meets exactly with no rounding gap.
        if (i == sides_) {
            Vertex* v0 = GraphicVertexAt(graphic_, 0);
            x = v0->x;
            y = v0->y;
        } else {
            // Corner 0 lies at angle_ and the others follow in equal steps. With 6 sides, radius
            // 10, angle 0 and the centre at the origin, corner 1 has t = pi/3 and lands at about
            // (5, 8.66).
            const double t = (2.0 * i / sides_) * kPi + angle_;
            x = centre_->x + radius_ * std::cos(t);
            y = centre_->y + radius_ * std::sin(t);
        }
        if (i < existing) {
            Vertex* v = GraphicVertexAt(graphic_, i);
            VertexSet(v, x, y, v->z);
        } else {
            VertexSet(scratch, x, y, scratch->z);
            ok = GraphicVertexAdd(graphic_, scratch) != nullptr;
        }
    }
    // The trimming above may have deleted the vertex first_ pointed to, so it is fetched again
    // before anything draws or reads it.
    first_ = GraphicVertexAt(graphic_, 0);
    VertexDispose(&scratch);
    if (!ok)
        return false;
    ShowPreview();
    return !OutOfMemory();
}

int CPolygonTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        lastX_ = x;
        lastY_ = y;
        VertexDispose(&centre_);
        centre_ = VertexNewEx(x, y, 0);
        if (!centre_ || !graphic_)
            return kResultOutOfMemory;
        // All the vertices begin on the centre, which gives the ring its full count; later moves
        // then only overwrite coordinates unless the side count changes.
        for (int i = 0; i <= sides_; ++i) {
            Vertex* added = GraphicVertexAdd(graphic_, centre_);
            if (!added)
                return kResultOutOfMemory;
            if (i == 0)
                first_ = added;
        }
        GraphicGetFields(graphic_)->closed = 1;
        ShowPreview();
        step_ = 1;
        return kResultPointCommitted | kResultLocalMenu | kResultHandled;
    }
    if (step_ != 1)
        return kResultLocalMenu | kResultHandled;
    const int moved = OnMove(x, y, keys);
    if (moved & kResultFinished)
        return moved;
    HidePreview();
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CPolygonTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || !centre_)
        return kResultHandled;
    const double dx = x - centre_->x, dy = y - centre_->y;
    int result = kResultHandled;
    // An unlocked radius follows the pointer: 3 across and 4 up from the centre gives 5. A locked
    // one keeps its typed value, with negatives raised to 0.
    if (!locked_[2]) {
        radius_ = std::sqrt(dx * dx + dy * dy);
        changed_[2] = 1;
        result = kResultHandled | kResultFields;
    } else if (radius_ < 0) {
        radius_ = 0;
        changed_[2] = 1;
        result = kResultHandled | kResultFields;
    }
    if (std::fabs(radius_) <= 1e-7)
        return kResultHandled;
    // The angle turns corner 0 towards the pointer, even when a locked radius keeps that corner
    // from reaching it.
    if (!locked_[1]) {
        angle_ = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
        changed_[1] = 1;
        result |= kResultFields;
    }
    return Rebuild() ? result : kResultOutOfMemory;
}

// Takes a typed value for sides, angle or radius. Fewer than 3 sides is ignored, and before the
// centre is set the value is only stored, with no rebuild. OnMove overwrites a typed angle or
// radius that isn't locked.
int CPolygonTool::OnFieldText(int field, const char* text) {
    bool changed = false;
    if (field == 0) {
        const int sides = TextToInt(text, 0);
        if (sides < 3)
            return 0;
        changed = sides != sides_;
        sides_ = sides;
    } else if (field == 1 || field == 2) {
        const double value = field == 1 ? TextToAngle(text, 0) : TextToNumber(text);
        double& target = field == 1 ? angle_ : radius_;
        changed = DoubleVsDouble(&value, &target) != 0;
        if (changed)
            target = value;
    }
    if (changed && step_ > 0 && centre_ && !Rebuild())
        return kResultOutOfMemory;
    return 0;
}

// Finishes by replaying a click on corner 0, which yields the current radius and angle again. The
// coordinates pass by value, so rewriting that vertex during the call does no harm.
int CPolygonTool::OnFinish() {
    if (step_ != 1 || !first_)
        return kResultHandled;
    return OnPoint(first_->x, first_->y, 0);
}

// Geometry and input handling are inherited unchanged; only the regeneration method and the
// property style differ.
CDoublePolygonTool::CDoublePolygonTool() {
    regenMethod_ = drawtools::RegenMethodNamed("KDW25DBLLINE");
}

const PropertyStyleDescriptor* CDoublePolygonTool::GetPropertyStyle() {
    return &drawtools::kDoubleLineStyle;
}
