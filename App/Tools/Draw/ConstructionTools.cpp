/*
 * Draws unlimited guide lines and circles on a layer of their own, and deletes them again by a
 * click. MakeConstructionGraphic prepares each new graphic with its layer and pen; the layer and
 * its line style are created on first use. The line tools preview by moving the graphic's first
 * two vertices to the limits of the view, while the circle tools borrow pointer handling from the
 * ordinary circle tools and replace the steps that would apply the default style tree. After
 * CommitGraphic(0) a drawing tool calls Start, which readies it for the next graphic.
 */
#include "Tools/Draw/ConstructionTools.h"

#include <cmath>

#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Draw/CurveToolSupport.h"

using namespace curvetools;

namespace {

// Names both the line style and the layer. Delete Construction finds the layer by it too, so
// graphics on a layer of another name are out of its reach.
constexpr char kConstruction[] = "$CONSTRUCTION";

void SetClosed(Graphic* graphic) {
    if (GraphicFields* fields = graphic ? GraphicGetFields(graphic) : nullptr)
        fields->closed = 1;
}

} // namespace

TableEntryID EnsureConstructionLineStyle(Drawing* drawing) {
    Table* styles = LineStyleGetHandle(drawing);
    if (!styles)
        return 0;
    TableEntryID id = LineStyleGetID(styles, kConstruction);
    // An existing entry of that name is reused, so repeated calls add no duplicates. The 4 is the
    // length of pattern and has to follow it.
    if (!id) {
        const double pattern[] = {0.2, -0.05, 0.0, -0.05};
        id = LineStyleNew(styles, kConstruction, 0, 0, 4, pattern);
    }
    return id;
}

TableEntryID EnsureConstructionLayer(Drawing* drawing) {
    TableEntryID id = LayerGetID(drawing, kConstruction);
    // The line style is fetched or created first, as an argument, because the new layer takes its
    // id. With an existing layer the style is not looked at.
    if (!id)
        id = LayerNew(drawing, kConstruction, 1, 0, 0, 0, EnsureConstructionLineStyle(drawing), 0);
    return id;
}

void MakeConstructionGraphic(Graphic* graphic, Drawing* drawing) {
    GraphicSetUnlimited(graphic, 1);
    // Guarantees the two vertices that the line previews move. A failed AddVertex leaves the count
    // where it is, so without the break the loop might not end.
    while (GraphicVertexCount(graphic, 0, 0xFFFF) < 2) {
        if (!AddVertex(graphic, 0, 0)) {
            KDDBSetResult(RESULT_OUT_OF_MEMORY);
            break;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (Vertex* v = GraphicVertexAt(graphic, i))
            v->flags |= 0x20;
    }
    if (!drawing)
        return;
    GraphicSetPenColor(graphic, static_cast<uint32_t>(-3));
    GraphicSetPenStyle(graphic, 0xFFFE);
    GraphicSetLayer(graphic, static_cast<uint16_t>(EnsureConstructionLayer(drawing)));
    GraphicSetScaleSystem(graphic, 2);
    GraphicSetPenWidth(graphic, 0);
    GraphicSetPenScale(graphic, 1);
    GraphicSetBrushStyle(graphic, 0);
}

// ---------------- what every construction tool shares ----------------

template <class Base>
int CConstructionTool<Base>::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    CTool* below = this->GetToolBelow();
    return below ? below->OnVariableChanged(code, notice) : 0;
}

template <class Base>
int CConstructionTool<Base>::OnCommand(unsigned commandId, int execute) {
    // This command stays disabled while a construction tool handles commands, whatever execute
    // says. The rest goes to CTool directly, past any override in Base.
    if (commandId == 38008)
        return kResultCommandDisabled;
    return CTool::OnCommand(commandId, execute);
}

template <class Base>
int CConstructionTool<Base>::NewGraphic() {
    this->graphic_ = NewToolGraphic(nullptr, nullptr, this->graphicKind_, this->regenMethod_);
    if (!this->graphic_)
        return 0;
    GraphicAttach(this->graphic_, this->drawing_);
    // Layer and pen come from here instead of the default style tree, which is why the circle
    // tools below call NewGraphic without ApplyDefaultStyleTree.
    MakeConstructionGraphic(this->graphic_, this->drawing_);
    return 1;
}

template <class Base>
const PropertyStyleDescriptor* CConstructionTool<Base>::GetPropertyStyle() {
    static const PropertyStyleDescriptor kUndefined{"Undefined", 0};
    return &kUndefined;
}

// The template bodies live in this source file, so a further base class needs its own line here or
// its users will not link.
template class CConstructionTool<CGraphicTool>;
template class CConstructionTool<CCircleCenterPointTool>;
template class CConstructionTool<CCircle2PointTool>;
template class CConstructionTool<CCircle3PointTool>;

// ---------------- Oblique construction line ----------------

CConstructionLineTool::CConstructionLineTool() {
    automaticNewGraphic_ = 1;
    scratch_ = VertexNewEx(0, 0, 0);
    RegisterCurveToolStrings();
}

CConstructionLineTool::~CConstructionLineTool() {
    VertexDispose(&scratch_);
}

int CConstructionLineTool::Start(Drawing* drawing) {
    const int result = CGraphicTool::Start(drawing);
    // A locked angle is carried to the next line; cos_ and sin_ are recomputed below so that they
    // match angle_ in either case. The vertex pointers are dropped because they pointed into the
    // previous graphic.
    if (!locked_[0])
        angle_ = 0;
    echo_[0] = 0;
    v1_ = v2_ = nullptr;
    cos_ = std::cos(angle_);
    sin_ = std::sin(angle_);
    return result;
}

int CConstructionLineTool::FormatField(int, std::string* text) {
    AngleToText(angle_, text, 0);
    return 1017;
}

void CConstructionLineTool::ShowPreview() {
    Viewport* viewport = GetViewport();
    if (step_ < 1 || !v1_ || !viewport)
        return;
    const Extents* e = ViewportGetExtents(viewport);
    if (!e)
        return;
    // A flat line is cut at the view's two x limits and a steep one at its y limits, so the
    // divisor is the larger factor. Through (2,3) with slope 0.5 and a view from x = 0 to 10, the
    // ends get y = 2 and y = 7. cos_ can be 0 in this branch just when sin_ is 0 too, which is no
    // direction at all.
    if (std::fabs(sin_) <= std::fabs(cos_)) {
        if (cos_ == 0.0) {
            KDDBSetResult(RESULT_NO_SOLUTION);
            return;
        }
        MoveVertex(v1_, e->x1, y0_ + (sin_ / cos_) * (e->x1 - x0_));
        MoveVertex(v2_, e->x2, y0_ + (sin_ / cos_) * (e->x2 - x0_));
    } else {
        MoveVertex(v1_, x0_ + (cos_ / sin_) * (e->y1 - y0_), e->y1);
        MoveVertex(v2_, x0_ + (cos_ / sin_) * (e->y2 - y0_), e->y2);
    }
    DrawIn(viewport, graphic_, 4);
}

void CConstructionLineTool::HidePreview() {
    // Redraws the line where ShowPreview left it; moving the vertices first would leave the old
    // line on screen.
    if (step_ >= 1 && v1_)
        DrawIn(GetViewport(), graphic_, 4);
}

int CConstructionLineTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    if (step_ == 0) {
        v1_ = GraphicVertexAt(graphic_, 0);
        v2_ = GraphicVertexAt(graphic_, 1);
        x0_ = x;
        y0_ = y;
        MoveVertex(scratch_, x, y);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    // The second point gives the final direction. The preview is removed while the vertices are
    // still known, then the pointers are cleared and step_ is set to 0, so that nothing refers to
    // the graphic once CommitGraphic has taken it.
    OnMove(x, y, keys);
    HidePreview();
    v1_ = v2_ = nullptr;
    step_ = 0;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CConstructionLineTool::OnMove(double x, double y, unsigned) {
    if (step_ != 1 || locked_[0])
        return kResultHandled;
    HidePreview();
    angle_ = AngleOf(x - x0_, y - y0_);
    cos_ = std::cos(angle_);
    sin_ = std::sin(angle_);
    ShowPreview();
    changed_[0] = 1;
    // Kept in a variable because two outcomes are told apart: lack of memory is passed on, while
    // no solution, which ShowPreview reports for a missing direction, just skips the field
    // refresh.
    const uint16_t result = KDDBResult(1);
    if (result == RESULT_OUT_OF_MEMORY)
        return kResultOutOfMemory;
    return result == RESULT_NO_SOLUTION ? kResultHandled : kResultFields;
}

int CConstructionLineTool::OnFieldText(int, const char* text) {
    const double value = TextToAngle(text, 0);
    if (value == angle_)
        return 0;
    HidePreview();
    angle_ = value;
    cos_ = std::cos(value);
    sin_ = std::sin(value);
    ShowPreview();
    const uint16_t result = KDDBResult(1);
    if (result == RESULT_OUT_OF_MEMORY)
        return kResultOutOfMemory;
    return result == RESULT_NO_SOLUTION ? kResultHandled : 0;
}

int CConstructionLineTool::StepBack() {
    return step_ == 1 ? Start(drawing_) : kResultFinished;
}

int CConstructionLineTool::OnFinish() {
    // Finishing after the first point commits the line as shown. v2_ lies on it, so OnPoint finds
    // the same direction again, at most reversed, and that is the same line.
    if (step_ == 1 && v2_)
        return OnPoint(v2_->x, v2_->y, 0);
    return Start(drawing_);
}

int CConstructionLineTool::OnLocalMenuIndex(int index, const Vertex*) {
    return index == 0 ? kResultFinished : 0;
}

// ---------------- Vertical and horizontal construction lines ----------------

int CVerticalConstructionLineTool::Start(Drawing* drawing) {
    automaticNewGraphic_ = 1;
    RegisterCurveToolStrings();
    const int result = CGraphicTool::Start(drawing);
    if (result & (kResultFinished | 0x8000))
        return result;
    v1_ = graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
    v2_ = graphic_ ? GraphicVertexAt(graphic_, 1) : nullptr;
    firstMove_ = 1;
    return kResultCursor | kResultLocalMenu;
}

void CVerticalConstructionLineTool::Span(double x1, double y1, double x2, double y2) {
    (void)x1, (void)x2;
    // The vertical version keeps one x and spans the y limits; the horizontal one below does the
    // reverse. ShowPreview passes all four limits, so it need not know which line it draws.
    MoveVertex(v1_, x_, y1);
    MoveVertex(v2_, x_, y2);
}

void CHorizontalConstructionLineTool::Span(double x1, double y1, double x2, double y2) {
    (void)y1, (void)y2;
    MoveVertex(v1_, x1, y_);
    MoveVertex(v2_, x2, y_);
}

void CVerticalConstructionLineTool::ShowPreview() {
    Viewport* viewport = GetViewport();
    if (firstMove_ || !v1_ || !viewport)
        return;
    if (const Extents* e = ViewportGetExtents(viewport))
        Span(e->x1, e->y1, e->x2, e->y2);
    DrawIn(viewport, graphic_, 4);
}

void CVerticalConstructionLineTool::HidePreview() {
    if (!firstMove_ && v1_)
        DrawIn(GetViewport(), graphic_, 4);
}

int CVerticalConstructionLineTool::OnMove(double x, double y, unsigned) {
    // Hidden before firstMove_ is cleared: ahead of the first move no line is on screen, and
    // drawing one to remove it would put it there.
    HidePreview();
    firstMove_ = 0;
    x_ = x;
    y_ = y;
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
}

int CVerticalConstructionLineTool::OnPoint(double x, double y, unsigned keys) {
    if (!graphic_)
        return kResultOutOfMemory;
    // Running the move first puts the line at the click even if the pointer had not moved before.
    // HidePreview must follow while firstMove_ is 0 and v1_ is set, or it would draw nothing and
    // leave the preview behind.
    OnMove(x, y, keys);
    HidePreview();
    firstMove_ = 1;
    v1_ = v2_ = nullptr;
    if (!CommitGraphic(0))
        return kResultOutOfMemory;
    return Start(nullptr);
}

int CVerticalConstructionLineTool::OnLocalMenuIndex(int index, const Vertex*) {
    return index == 0 ? kResultFinished : 0;
}

// ---------------- Construction circles ----------------

namespace {

// The commit of a construction circle: no default style tree, so it keeps the construction pen.
template <class Tool>
int CommitConstruction(Tool* tool) {
    if (!tool->CanCommit())
        return kResultHandled;
    tool->HidePreview();
    if (OutOfMemory())
        return kResultOutOfMemory;
    if (!tool->CommitGraphic(0))
        return kResultOutOfMemory;
    return tool->Start(nullptr);
}

} // namespace

int CConstructionCircleTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1047;
}

int CConstructionCircleTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1046 : 0;
}

int CConstructionCircleTool::FormatField(int field, std::string* text) {
    // The base writes the text but returns its own id, so that one is discarded and this tool's id
    // returned instead.
    CCircleCenterPointTool::FormatField(field, text);
    return GetStandardFieldId(field);
}

int CConstructionCircleTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        cx_ = lastX_ = x;
        cy_ = lastY_ = y;
        SetCircle(0.001);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (CCircleCenterPointTool::OnMove(x, y, keys) == kResultOutOfMemory)
        return kResultOutOfMemory;
    SetClosed(graphic_);
    return OnFinish() | kResultPrompt;
}

int CConstructionCircleTool::StepBack() {
    return step_ == 1 ? Start(drawing_) : kResultFinished;
}

int CConstructionCircleTool::OnFinish() {
    return CommitConstruction(this);
}

int CConstructionCircle2PointTool::GetStandardFieldId(int field) {
    static const int kIds[] = {1045, 1046, 1048};
    return field >= 0 && field < 3 ? kIds[field] : 0;
}

int CConstructionCircle2PointTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1045;
}

int CConstructionCircle2PointTool::FormatField(int field, std::string* text) {
    CCircle2PointTool::FormatField(field, text);
    return GetStandardFieldId(field);
}

int CConstructionCircle2PointTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        // Replaces the first step of the base class, which would put the default style tree over
        // the construction pen; later moves use the base's OnMove.
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        firstX_ = lastX_ = cx_ = x;
        firstY_ = lastY_ = cy_ = y;
        VertexSet(marker_, x, y, 0);
        SetCircle(0.001);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    if (CCircle2PointTool::OnMove(x, y, keys) == kResultOutOfMemory)
        return kResultOutOfMemory;
    SetClosed(graphic_);
    lastX_ = cx_;
    lastY_ = cy_;
    return OnFinish() | kResultPointCommitted;
}

int CConstructionCircle2PointTool::StepBack() {
    return step_ == 1 ? Start(drawing_) : kResultFinished;
}

int CConstructionCircle2PointTool::OnFinish() {
    return CommitConstruction(this);
}

int CConstructionCircle3PointTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ && !NewGraphic())
            return kResultOutOfMemory;
        firstX_ = secondX_ = lastX_ = x;
        firstY_ = secondY_ = lastY_ = y;
        SetCircle(x, y, 0.001);
        step_ = 1;
        ShowPreview();
        return OutOfMemory() ? kResultOutOfMemory : kResultPointCommitted;
    }
    // The second point can go to the base, which at this step just stores it and leaves the
    // graphic's style alone.
    if (step_ == 1)
        return CCircle3PointTool::OnPoint(x, y, keys);
    if (CCircle3PointTool::OnMove(x, y, keys) == kResultOutOfMemory)
        return kResultOutOfMemory;
    SetClosed(graphic_);
    // Read from the arc because OnMove returns early for three points in line, without setting the
    // last point; this way it is the centre of the circle being committed. It has to happen before
    // OnFinish gives the graphic away.
    if (Vertex* centre = ArcGetCenter(graphic_)) {
        lastX_ = centre->x;
        lastY_ = centre->y;
    }
    return OnFinish() | kResultPointCommitted;
}

int CConstructionCircle3PointTool::StepBack() {
    return step_ >= 1 ? Start(drawing_) : kResultFinished;
}

int CConstructionCircle3PointTool::OnFinish() {
    return CommitConstruction(this);
}

// ---------------- Delete Construction ----------------

CDeleteConstructionTool::CDeleteConstructionTool() {
    RegisterCurveToolStrings();
}

int CDeleteConstructionTool::OnPoint(double x, double y, unsigned) {
    Vertex* click = VertexNewEx(x, y, 0);
    Vertex* nearest = VertexNewEx(x, y, 0);
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!click || !nearest || !scratch) {
        VertexDispose(&click);
        VertexDispose(&nearest);
        GraphicDispose(&scratch);
        return kResultOutOfMemory;
    }
    const TableEntryID layer = LayerGetID(drawing_, kConstruction);
    const double aperture = GetApertureWorld(drawing_);
    Graphic* list = DrawingGetGraphic(drawing_);
    Graphic* hit = nullptr;
    // An empty drawing yields -1, which fails the d >= 0 test below just as a miss does.
    const double d =
        list ? GraphicGetDistanceEx(list, nullptr, click, nullptr, nearest, scratch, &hit, aperture, 451, 0, 1) : -1.0;
    // Only a construction graphic: a drawing without the layer has none (its id would be 0).
    const bool construction = d >= 0 && d < aperture && hit && layer != 0 && GraphicGetLayer(hit) == layer &&
                              (prGraphicGetFlags(hit) & GF_UNLIMITED);
    // Being on the layer is not enough: an ordinary graphic placed there lacks GF_UNLIMITED and is
    // spared.
    if (construction) {
        std::string caption;
        LoadCommandString(&caption, 34125, 1);
        UndoEngineStartRecord(drawing_, caption.c_str());
        DrawIn(GetViewport(), hit, 3);
        // The graphic is not disposed but switched out of its normal state and handed to the undo
        // record opened above. The list's extents may shrink without it, hence the dirty mark.
        GraphicSetNormal(hit, 0);
        UndoEngineAddGraphic(drawing_, hit);
        GraphicSetExtentsDirty(list, 1);
        if (DrawingFields* fields = DrawingGetFields(drawing_))
            fields->modified = 1;
        if (ToolShell* shell = GetDrawingFunctionShell()) {
            if (ToolView* view = shell->GetActiveView())
                view->RedrawView();
        }
        UndoEngineEndRecord(drawing_);
    } else {
        // A miss leaves the drawing and the undo history alone, since no record has been started.
        Beep();
    }
    VertexDispose(&click);
    VertexDispose(&nearest);
    GraphicDispose(&scratch);
    return kResultHandled;
}
