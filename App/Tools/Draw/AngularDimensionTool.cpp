#include "Tools/Draw/AngularDimensionTool.h"

#include <cfloat>
#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/DimensionPicks.h"

namespace {

constexpr int kDefault = kResultHandled | kResultPrompt;

double Distance3(const Vertex* a, double x, double y) {
    return std::sqrt((a->x - x) * (a->x - x) + (a->y - y) * (a->y - y) + a->z * a->z);
}

// The end of the segment farther from the click (x, y and z).
const Vertex* FarEnd(const Vertex* a, const Vertex* b, double x, double y) {
    return Distance3(a, x, y) >= Distance3(b, x, y) ? a : b;
}

} // namespace

CAngularDimensionTool::~CAngularDimensionTool() {
    DisposeHelpers();
}

int CAngularDimensionTool::DisposeHelpers() {
    HideNode();
    GraphicDispose(&nodeGuide_);
    HideDimension(graphic_);
    GraphicDispose(&graphic_);
    anchor_ = moving_ = nullptr;
    return 0;
}

int CAngularDimensionTool::Start(Drawing* drawing) {
    DisposeHelpers();
    return CDimensionTool::Start(drawing);
}

void CAngularDimensionTool::ShowNode() {
    ShowGuide(nodeGuide_, &nodeShown_);
}

void CAngularDimensionTool::HideNode() {
    HideGuide(nodeGuide_, &nodeShown_);
}

bool CAngularDimensionTool::AddArcVertices(double x, double y) {
    Vertex* v3 = AppendVertex(graphic_, x, y, 0xC2);
    moving_ = v3;
    if (!v3 || !AppendVertex(graphic_, x, y, 0xC2))
        return false;
    ClearFlags(v3, VF_SELECTOR);
    return AppendVertex(graphic_, x, y, v3->flags) != nullptr;
}

Graphic* CAngularDimensionTool::PickSegmentAt(double x, double y, bool* outOfMemory) {
    Vertex point{};
    point.x = x;
    point.y = y;
    Graphic* picked = nullptr;
    Graphic* temporary = DimPickSegment(drawing_, GetViewport(), &point, &picked);
    *outOfMemory = OutOfMemory();
    if (*outOfMemory)
        GraphicDispose(&temporary);
    return temporary;
}

int CAngularDimensionTool::PickFirst(double x, double y) {
    bool outOfMemory = false;
    Graphic* temporary = PickSegmentAt(x, y, &outOfMemory);
    if (outOfMemory)
        return kResultOutOfMemory;
    if (!temporary) {
        step_ = 0;
        return kResultHandled;
    }
    if (!graphic_) {
        GraphicDispose(&temporary);
        return kResultOutOfMemory;
    }
    const uint8_t kind = GraphicGetFields(temporary)->kind;
    if (kind == GK_ARC) {
        Vertex centre{}, start{}, end{};
        ArcGetXCenterVertex(temporary, nullptr, &centre);
        if (ArcIsComplete(temporary)) {
            GraphicDispose(&temporary);
            step_ = 5;
            const int result = OnPoint(centre.x, centre.y, 0);
            if ((result & kResultOutOfMemory) == kResultOutOfMemory)
                return result;
            return kResultHandled | kResultPrompt | kResultLocalMenu;
        }
        ArcGetXStartVertex(temporary, nullptr, &start);
        ArcGetXEndVertex(temporary, nullptr, &end);
        GraphicDispose(&temporary);
        for (const Vertex* v : {&centre, &start, &end}) {
            const uint16_t flags = static_cast<uint16_t>((v->flags | VF_SELECTOR | VF_LINK) & ~(VF_PEN_DOWN | 0x30));
            anchor_ = AppendVertex(graphic_, v->x, v->y, flags);
        }
        if (!anchor_ || !AddArcVertices(x, y))
            return kResultOutOfMemory;
        ShowDimension(graphic_);
        step_ = 2;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    const Vertex* a = GraphicVertexAt(temporary, 0);
    const Vertex* b = GraphicVertexAt(temporary, 1);
    if (kind != GK_GROUP || !a || !b) {
        GraphicDispose(&temporary);
        Beep();
        return Start(nullptr);
    }
    const Vertex* farEnd = FarEnd(a, b, x, y);
    const Vertex* nearEnd = farEnd == a ? b : a;
    GraphicVertexAdd(graphic_, farEnd);
    GraphicVertexAdd(graphic_, farEnd);
    Vertex* n1 = GraphicVertexAdd(graphic_, nearEnd);
    GraphicDispose(&temporary);
    if (!n1 || OutOfMemory())
        return kResultOutOfMemory;
    ShowFirstMarker(n1->x, n1->y);
    step_ = 8;
    return kResultHandled | kResultPrompt | kResultLocalMenu;
}

int CAngularDimensionTool::PickSecondLine(double x, double y) {
    bool outOfMemory = false;
    Graphic* temporary = PickSegmentAt(x, y, &outOfMemory);
    if (outOfMemory)
        return kResultOutOfMemory;
    Vertex* v1 = graphic_ ? GraphicVertexAt(graphic_, 1) : nullptr;
    Vertex* v2 = graphic_ ? GraphicVertexAt(graphic_, 2) : nullptr;
    const Vertex* a = temporary ? GraphicVertexAt(temporary, 0) : nullptr;
    const Vertex* b = temporary ? GraphicVertexAt(temporary, 1) : nullptr;
    double t = DBL_MAX, u = DBL_MAX;
    if (temporary && GraphicGetFields(temporary)->kind == GK_GROUP && a && b && v1 && v2)
        SegmentsIntersection(v1, v2, a, b, &t, &u);
    if (t == DBL_MAX) {
        GraphicDispose(&temporary);
        step_ = 8;
        return kResultHandled;
    }
    const Vertex* farEnd = FarEnd(a, b, x, y);
    const Vertex* nearEnd = farEnd == a ? b : a;
    Vertex* f2 = GraphicVertexInsert(graphic_, v1, farEnd);
    Vertex* n1 = GraphicVertexAt(graphic_, 3);
    Vertex* n2 = f2 && n1 ? GraphicVertexInsert(graphic_, n1, nearEnd) : nullptr;
    GraphicDispose(&temporary);
    if (!n2)
        return kResultOutOfMemory;
    Vertex* v5 = AppendVertex(graphic_, x, y, VF_DEFAULT);
    moving_ = v5;
    if (!v5 || !AppendVertex(graphic_, x, y, VF_DEFAULT))
        return kResultOutOfMemory;
    ClearFlags(v5, VF_SELECTOR);
    if (!AppendVertex(graphic_, x, y, v5->flags))
        return kResultOutOfMemory;
    anchor_ = n2;
    ShowDimension(graphic_);
    step_ = 2;
    HideFirstMarker();
    return OutOfMemory() ? kResultOutOfMemory : kDefault;
}

int CAngularDimensionTool::Commit() {
    HideDimension(graphic_);
    const bool twoLines = GraphicVertexCount(graphic_, 0, 0xFFFF) == 8;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    Graphic* added = lastGraphic_;
    if (Associative()) {
        Vertex* v0 = GraphicVertexAt(added, 0);
        if (twoLines)
            ClearFlags(v0, VF_LINK);
        else
            AddFlags(v0, VF_LINK);
        AddFlags(GraphicVertexAt(added, 1), VF_LINK);
        for (int i = 0; i < 3; ++i)
            LinkCollectSubjects(drawing_, added, GraphicVertexAt(added, i));
    }
    return Start(nullptr) | kResultPointCommitted;
}

int CAngularDimensionTool::OnPoint(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    const int step = step_++;
    switch (step) {
    case 0:
        return PickFirst(x, y);
    case 8:
        return PickSecondLine(x, y);
    case 5: {
        HideNode();
        GraphicDispose(&nodeGuide_);
        nodeGuide_ = NewToolGraphic(nullptr, drawing_, GK_GROUP, 0);
        if (!nodeGuide_)
            return kResultOutOfMemory;
        anchor_ = AppendVertex(nodeGuide_, x, y, 0xC2);
        moving_ = AppendVertex(nodeGuide_, x, y, 0xC3);
        if (!moving_)
            return kResultOutOfMemory;
        ShowNode();
        return kDefault;
    }
    case 6: {
        if (!nodeGuide_ || !moving_)
            return Start(nullptr);
        HideNode();
        VertexSet(moving_, x, y, moving_->z);
        Vertex* next = AppendVertex(nodeGuide_, x, y, static_cast<uint16_t>(moving_->flags | VF_PEN_DOWN | VF_SELECTOR));
        if (!next)
            return kResultOutOfMemory;
        moving_ = next;
        Vertex* g0 = GraphicVertexAt(nodeGuide_, 0);
        Vertex* g1 = GraphicVertexAt(nodeGuide_, 1);
        const Vertex node = *g0;
        VertexSet(g0, g1->x, g1->y, g1->z);
        VertexSet(g1, node.x, node.y, node.z);
        anchor_ = g1; // typed values measure from the node
        ShowNode();
        step_ = 1;
        return kDefault;
    }
    case 1: {
        if (!nodeGuide_ || !moving_ || !graphic_)
            return Start(nullptr);
        HideNode();
        VertexSet(moving_, x, y, moving_->z);
        const Vertex* g0 = GraphicVertexAt(nodeGuide_, 0);
        const Vertex* g1 = GraphicVertexAt(nodeGuide_, 1);
        for (const Vertex* v : {g1, g0, static_cast<const Vertex*>(moving_)}) {
            const uint16_t flags = static_cast<uint16_t>((v->flags | VF_SELECTOR) & ~VF_PEN_DOWN);
            anchor_ = AppendVertex(graphic_, v->x, v->y, flags);
        }
        if (!anchor_ || !AddArcVertices(x, y))
            return kResultOutOfMemory;
        GraphicDispose(&nodeGuide_);
        ShowDimension(graphic_);
        return OutOfMemory() ? kResultOutOfMemory : kDefault;
    }
    case 2: {
        const int moved = OnMove(x, y, 0);
        if ((moved & kResultOutOfMemory) == kResultOutOfMemory)
            return kResultOutOfMemory;
        const bool twoLines = GraphicVertexCount(graphic_, 0, 0xFFFF) == 8;
        anchor_ = GraphicVertexAt(graphic_, twoLines ? 5 : 3);
        moving_ = GraphicVertexAt(graphic_, twoLines ? 6 : 4);
        return Commit();
    }
    case 3:
        return Commit();
    default:
        return kDefault;
    }
}

int CAngularDimensionTool::OnMove(double x, double y, unsigned) {
    ConstrainPoint(&x, &y);
    if (!drawing_ || !moving_)
        return kResultFields;
    if (step_ == 1 || step_ == 6) {
        HideNode();
        VertexSet(moving_, x, y, moving_->z);
        ShowNode();
    } else if (step_ == 2 || step_ == 3) {
        HideDimension(graphic_);
        VertexSet(moving_, x, y, moving_->z);
        ShowDimension(graphic_);
    }
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

int CAngularDimensionTool::WantsSnap() {
    CDimensionTool::WantsSnap();
    if (!orthoOn_)
        return 1;
    return step_ == 1 || step_ == 5 || step_ == 6 ? 1 : 0;
}

int CAngularDimensionTool::OnLocalMenuIndex(int index, const Vertex*) {
    if (index == 0) {
        step_ = 5;
        return kResultHandled | kResultPrompt | kResultLocalMenu;
    }
    if (graphic_) {
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
    }
    return Start(nullptr);
}

Vertex* CAngularDimensionTool::GetCurrentPoint() {
    if (!nodeGuide_)
        return nullptr;
    if (step_ == 1)
        return GraphicVertexAt(nodeGuide_, 1);
    if (step_ == 6)
        return GraphicVertexAt(nodeGuide_, 0);
    return nullptr;
}

int CAngularDimensionTool::GetPromptId() {
    switch (step_) {
    case 0:
        return 28762;
    case 1:
        return 28763;
    case 2:
        return 28764;
    case 3:
        return 28765;
    case 5:
        return 28767;
    case 6:
        return 28768;
    case 8:
        return 28772;
    default:
        return 28754;
    }
}

int CAngularDimensionTool::GetPromptHelpId() {
    switch (step_) {
    case 0:
        return 29313;
    case 1:
        return 29314;
    case 2:
        return 29315;
    case 3:
        return 29316;
    case 5:
        return 29317;
    case 6:
        return 29318;
    case 8:
        return 29320;
    default:
        return 29319;
    }
}
