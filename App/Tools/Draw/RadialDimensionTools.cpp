/*
 * Dimensions a picked curve in two clicks. The first picks the arc, projects the click onto it and
 * appends five vertices to the graphic; moves then shift only the third, and the second click
 * fixes it, commits and links the dimension to the arc. The arc obtained by the pick is held
 * between the clicks and disposed on every restart.
 */
#include "Tools/Draw/RadialDimensionTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/Vertex.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DimensionPicks.h"

CDiameterDimensionTool::~CDiameterDimensionTool() {
    DisposeHelpers();
}

// Only pickedArc_ is owned here. The other two pointers refer to vertices inside the graphic, so
// they are cleared and not disposed.
int CDiameterDimensionTool::DisposeHelpers() {
    GraphicDispose(&pickedArc_);
    anchor_ = moving_ = nullptr;
    return 0;
}

int CDiameterDimensionTool::Start(Drawing* drawing) {
    // Runs before the base restart so that moving_ can't outlive the graphic it points into.
    DisposeHelpers();
    return CDimensionTool::Start(drawing);
}

int CDiameterDimensionTool::OnPoint(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (step_ == 0) {
        Vertex point{};
        point.x = x;
        point.y = y;
        GraphicDispose(&pickedArc_);
        pickedArc_ = DimPickArc(drawing_, GetViewport(), &point);
        if (OutOfMemory())
            return kResultOutOfMemory;
        if (!pickedArc_ || !graphic_) {
            Beep();
            return kResultHandled;
        }
        Vertex centre{};
        ArcGetXCenterVertex(pickedArc_, nullptr, &centre);
        const double r = ArcGetMajor(pickedArc_);
        const double h = std::hypot(x - centre.x, y - centre.y);
        // A click on the centre gives no direction, and the division by h below would fail, so the
        // tool stays at the first step.
        if (h <= 1e-7) {
            GraphicDispose(&pickedArc_);
            return kResultHandled;
        }
        const uint16_t flags = centre.flags;
        // Scales the click's offset from the centre to length r. With the centre at (0, 0), r = 5
        // and a click at (6, 8), h is 10 and the point becomes (3, 4).
        const double px = centre.x + (x - centre.x) * r / h, py = centre.y + (y - centre.y) * r / h;
        // The order matters: GetCurrentPoint reads the centre as vertex 0, and moving_ must be the
        // third, the text location.
        AppendVertex(graphic_, centre.x, centre.y, flags);
        anchor_ = AppendVertex(graphic_, px, py, flags);
        moving_ = AppendVertex(graphic_, x, y, flags);
        AppendVertex(graphic_, px, py, flags);
        AppendVertex(graphic_, px, py, flags);
        if (OutOfMemory())
            return kResultOutOfMemory;
        ShowDimension(graphic_);
        step_ = 1;
        return kResultHandled;
    }
    if (step_ == 1) {
        HideDimension(graphic_);
        if (moving_)
            VertexSet(moving_, x, y, moving_->z);
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        if (Associative() && pickedArc_) {
            // The drawing's own arc is looked up by the picked arc's ID, so pickedArc_ has to live
            // until this is done. Arcs flagged GF_UNLIMITED get no association.
            Graphic* arc = DrawingGetGraphicFromID(drawing_, GraphicGetID(pickedArc_));
            if (arc && !(prGraphicGetFlags(arc) & GF_UNLIMITED))
                ArcAddAssociate(arc, lastGraphic_, drawing_);
        }
        GraphicDispose(&pickedArc_);
        return Start(nullptr) | kResultPointCommitted;
    }
    return kResultHandled;
}

int CDiameterDimensionTool::OnMove(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (step_ != 1 || !moving_)
        return kResultHandled | kResultFields;
    HideDimension(graphic_);
    VertexSet(moving_, x, y, moving_->z);
    ShowDimension(graphic_);
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

Vertex* CDiameterDimensionTool::GetCurrentPoint() {
    return graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
}

int CDiameterDimensionTool::WantsSnap() {
    CDimensionTool::WantsSnap();
    // The base call's result is dropped. Snapping is refused only while ortho is on outside step
    // 1, so placing the text can always snap.
    return !orthoOn_ || step_ == 1 ? 1 : 0;
}
