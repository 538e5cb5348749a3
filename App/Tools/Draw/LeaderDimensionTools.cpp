/*
 * Turns clicks into the vertices of leader and datum dimensions, hiding the preview before
 * vertices change and showing it again afterwards. What a click means depends on step_, so the
 * menu and double click handlers steer the tools by changing step_ and leave the work to OnPoint.
 * After a commit both tools link the new graphic and call Start(nullptr) to be ready for the next
 * dimension. The datum origin is held outside the tool objects, so it outlives each dimension.
 */
#include "Tools/Draw/LeaderDimensionTools.h"

#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"
#include "Tools/Core/ToolResult.h"

namespace {

struct DatumOrigin {
    double x = 0;
    double y = 0;
};

// The local static is created at (0, 0) on the first call, and the reference lets SetOrigin write
// to the same object that OriginX and OriginY read.
DatumOrigin& TheDatumOrigin() {
    static DatumOrigin origin;
    return origin;
}

uint32_t VertexCount(Graphic* graphic) {
    return graphic ? GraphicVertexCount(graphic, 0, 0xFFFF) : 0;
}

} // namespace

// ---------------- Leader ----------------

int CLeaderDimensionTool::OnPoint(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (!graphic_)
        return kResultHandled;
    switch (step_) {
    case 0: {
        // All four vertices start at the click: 0 and 1 get equal positions again at each later
        // click, 2 stays as the arrow point and 3 follows the pointer.
        Vertex* v0 = AppendVertex(graphic_, x, y, 0x82);
        Vertex* v1 = AppendVertex(graphic_, x, y, 0x02);
        anchor_ = AppendVertex(graphic_, x, y, 0xC2);
        moving_ = AppendVertex(graphic_, x, y, 0x82);
        if (!v0 || !v1 || !moving_ || OutOfMemory())
            return kResultOutOfMemory;
        StoreDimensionText(graphic_);
        if (OutOfMemory())
            return kResultOutOfMemory;
        ShowDimension(graphic_);
        step_ = 1;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    case 1: {
        HideDimension(graphic_);
        VertexSet(moving_, x, y, moving_->z);
        anchor_ = moving_;
        moving_ = AppendVertex(graphic_, x, y, static_cast<uint16_t>(anchor_->flags & ~VF_PEN_DOWN));
        if (!moving_)
            return kResultOutOfMemory;
        const Vertex* v1 = GraphicVertexAt(graphic_, 1);
        Vertex* v0 = GraphicVertexAt(graphic_, 0);
        VertexSet(v0, v1->x, v1->y, v1->z);
        ShowDimension(graphic_);
        return OutOfMemory() ? kResultOutOfMemory : (kResultHandled | kResultLocalMenu);
    }
    // Entered through OnDoubleClick. The vertex still following the pointer was never clicked, so
    // it is removed before the commit. Setting step_ to 3 first means that a click after a failed
    // commit tries the commit again without removing another vertex.
    case 2: {
        HideDimension(graphic_);
        if (moving_) {
            Vertex* last = moving_;
            GraphicVertexDelete(graphic_, last);
            VertexDispose(&last);
        }
        moving_ = GraphicVertexAt(graphic_, 0);
        step_ = 3;
        [[fallthrough]];
    }
    case 3: {
        HideDimension(graphic_);
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        LinkAt(lastGraphic_, {2});
        return Start(nullptr) | kResultPointCommitted;
    }
    default:
        return kResultHandled;
    }
}

int CLeaderDimensionTool::OnLocalMenuIndex(int index, const Vertex*) {
    return index == 0 && step_ > 0 ? OnDoubleClick() : 0;
}

int CLeaderDimensionTool::OnDoubleClick() {
    if (step_ == 1)
        step_ = 2;
    else if (step_ != 2)
        return kResultHandled;
    if (!moving_)
        return kResultHandled;
    return OnPoint(moving_->x, moving_->y, 0);
}

uint32_t CLeaderDimensionTool::GetFirstLocalMenuItem() {
    // The first click leaves 4 vertices and each later one adds 1, so the item becomes available
    // with the second click, at 5.
    const bool enabled = step_ == 1 && VertexCount(graphic_) > 4;
    return 37019 | (enabled ? 0 : 0x30000);
}

// ---------------- Datum ----------------

double CDatumDimensionTool::OriginX() {
    return TheDatumOrigin().x;
}

double CDatumDimensionTool::OriginY() {
    return TheDatumOrigin().y;
}

void CDatumDimensionTool::SetOrigin(double x, double y) {
    TheDatumOrigin().x = x;
    TheDatumOrigin().y = y;
}

int CDatumDimensionTool::OnPoint(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (!graphic_)
        return kResultHandled;
    switch (step_) {
    case 0: {
        step_ = 1;
        // The later steps find these by index: 0 is the origin, 1 the first click and 2 the end
        // that moves.
        Vertex* origin = AppendVertex(graphic_, OriginX(), OriginY(), 0x02);
        anchor_ = AppendVertex(graphic_, x, y, 0xC3);
        moving_ = AppendVertex(graphic_, x, y, 0xC2);
        if (!origin || !anchor_ || !moving_ || OutOfMemory())
            return kResultOutOfMemory;
        ShowDimension(graphic_);
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    case 1: {
        HideDimension(graphic_);
        Vertex* v2 = GraphicVertexAt(graphic_, 2);
        VertexSet(v2, x, y, v2->z);
        ClearFlags(GraphicVertexAt(graphic_, 1), VF_PEN_DOWN);
        if (!CommitGraphic(0))
            return kResultOutOfMemory;
        LinkAt(lastGraphic_, {0});
        return Start(nullptr) | kResultPointCommitted;
    }
    // The click moves the origin for this dimension (vertex 0) and for later ones, then goes back
    // to step 1 with vertex 2 moving and the cursor on it, so the interrupted placement continues.
    case 2: {
        HideDimension(graphic_);
        step_ = 1;
        moving_ = GraphicVertexAt(graphic_, 2);
        SetOrigin(x, y);
        Vertex* v0 = GraphicVertexAt(graphic_, 0);
        VertexSet(v0, x, y, v0->z);
        WarpCursor(moving_);
        ShowDimension(graphic_);
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    default:
        return kResultHandled;
    }
}

// The base's answer is dropped: the result depends on orthoOn_ alone, read after the base call.
int CDatumDimensionTool::WantsSnap() {
    CDimensionTool::WantsSnap();
    return orthoOn_ ? 0 : 1;
}

int CDatumDimensionTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index != 0 || step_ != 1 || !graphic_)
        return 0;
    step_ = 2;
    Vertex* v0 = GraphicVertexAt(graphic_, 0);
    WarpCursor(v0);
    moving_ = v0;
    return OutOfMemory() ? kResultOutOfMemory : kResultLocalMenu;
}

int CDatumDimensionTool::OnFinish() {
    StoreDimensionText(graphic_);
    if (OutOfMemory())
        return kResultOutOfMemory;
    return CDimensionTool::OnFinish();
}
