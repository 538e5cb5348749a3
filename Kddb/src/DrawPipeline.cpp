// The draw pipeline: one graphic with its children, or a whole drawing in layer order, culled
// against the area being drawn and handed to the drawer of each kind.
#include "kddb/Draw.h"

#include "AppRecord.h"
#include "DisplayListInternal.h"
#include "DrawContext.h"
#include "DrawInternal.h"
#include "Frame.h"
#include "GeometryInternal.h"
#include "GraphicInternal.h"
#include "kddb/App.h"
#include "kddb/DisplayList.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/OleGraphic.h"
#include "kddb/Polyline.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/TextEngine.h"
#include "kddb/Variables.h"

#include "platform/DeviceContext.h"
#include "platform/Resources.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

namespace kddb {
namespace {

constexpr uint16_t kGreekingSizeVariable = 20579; // $GREEKINGSIZE
constexpr double kDefaultGreekingSize = 0.025;
constexpr uint32_t kRedrawingText = 28707;
constexpr int32_t kProgressThreshold = 500;
constexpr uint32_t kImpossiblePenColor = 0xFF000000u;
constexpr int32_t kModeMask = ~DRAW_MODE_MONOCHROME;

const platform::StringResource kDrawMessages[] = {
    {kRedrawingText, "Redrawing .."},
};

struct RegisterDrawMessages {
    RegisterDrawMessages() {
        platform::RegisterStringResources(kEngineModule, kDrawMessages,
                                          sizeof kDrawMessages / sizeof kDrawMessages[0]);
    }
} g_registerDrawMessages;

ViewportInvalidateProc g_invalidate = nullptr;

struct MatrixDeleter {
    void operator()(Matrix* matrix) const { MatrixDispose(&matrix); }
};
using MatrixPtr = std::unique_ptr<Matrix, MatrixDeleter>;

// Puts the contents of a box back when the scope ends.
class ExtentsRestore {
public:
    void Save(Extents* box) {
        if (!box_) {
            box_ = box;
            saved_ = *box;
        }
    }
    ~ExtentsRestore() {
        if (box_) {
            box_->flags = saved_.flags;
            box_->x1 = saved_.x1;
            box_->x2 = saved_.x2;
            box_->y1 = saved_.y1;
            box_->y2 = saved_.y2;
            box_->z1 = saved_.z1;
            box_->z2 = saved_.z2;
        }
    }

private:
    Extents* box_ = nullptr;
    Extents saved_{};
};

// Makes the viewport the context's parent viewport for the lifetime of the scope.
class ParentScope {
public:
    ParentScope(DrawContext& context, Viewport* parent) : context_(context), saved_(context.parentViewport) {
        context.parentViewport = parent;
    }
    ~ParentScope() { context_.parentViewport = saved_; }
    ParentScope(const ParentScope&) = delete;
    ParentScope& operator=(const ParentScope&) = delete;

private:
    DrawContext& context_;
    Viewport* saved_;
};

bool IsDataKind(const Graphic* graphic) {
    return graphic->kind == GK_DATA || graphic->kind == GK_EED;
}

bool IsUnlimited(const Graphic* graphic) {
    return (graphic->flags & GF_UNLIMITED) != 0;
}

// A graphic's bounds and dirty bit as a box of its own.
Extents BoxOf(const Extents* source) {
    Extents box = *source;
    box.attached = nullptr;
    box.flags &= GF_EXTENTS_DIRTY;
    return box;
}

bool IsMetafile(const platform::DeviceContext* dc) {
    return dc && dc->Metrics().technology == platform::DeviceTechnology::Metafile;
}

bool Overlaps(const Extents& a, const Extents& b) {
    return a.x1 <= b.x2 && a.x2 >= b.x1 && a.y1 <= b.y2 && a.y2 >= b.y1;
}

// Invalidates the box, one pixel wider on every side, in the viewport's window.
void InvalidateBox(Viewport* viewport, const Extents& box) {
    if (!viewport->window || !g_invalidate) {
        return;
    }
    Vertex low{};
    Vertex high{};
    low.x = box.x1;
    low.y = box.y1;
    high.x = box.x2;
    high.y = box.y2;
    ViewportEVtoWV(viewport, &low, &low);
    ViewportEVtoWV(viewport, &high, &high);
    KddbRect rect{static_cast<int32_t>(std::lround(low.x)) - 1, static_cast<int32_t>(std::lround(high.y)) - 1,
                  static_cast<int32_t>(std::lround(high.x)) + 1,
                  static_cast<int32_t>(std::lround(low.y)) + 1};
    g_invalidate(viewport->window, &rect, 1);
}

// The part of the graphic's box inside the limit box; false when they do not meet. An unlimited
// graphic, or one without a box, stands for the whole limit box.
bool ClippedBox(const Graphic* graphic, const Extents& box, const Extents& limit, Extents* out) {
    *out = limit;
    if (IsUnlimited(graphic) || !ExtentsValid(&box)) {
        return true;
    }
    if (!Overlaps(box, limit)) {
        return false;
    }
    out->x1 = std::max(box.x1, limit.x1);
    out->x2 = std::min(box.x2, limit.x2);
    out->y1 = std::max(box.y1, limit.y1);
    out->y2 = std::min(box.y2, limit.y2);
    return true;
}

uint16_t DetailOf(App* app) {
    return RegenMethodGetDetail(app, 0);
}

// A box drawn instead of a graphic too small to show: a pixel, or four lines.
void DrawGreekedBox(Viewport* viewport, const Extents& box) {
    Vertex low{};
    Vertex high{};
    low.x = box.x1;
    low.y = box.y1;
    high.x = box.x2;
    high.y = box.y2;
    ViewportEVtoWV(viewport, &low, &low);
    ViewportEVtoWV(viewport, &high, &high);
    int x1 = static_cast<int>(std::lround(low.x));
    int y1 = static_cast<int>(std::lround(low.y));
    int x2 = static_cast<int>(std::lround(high.x));
    int y2 = static_cast<int>(std::lround(high.y));
    platform::DeviceContext* dc = viewport->dc;
    if (x1 == x2 && y1 == y2) {
        dc->SetPixel(x1, y1, ViewportPenCache().colorValue);
        return;
    }
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y1);
    dc->LineTo(x2, y2);
    dc->LineTo(x1, y2);
    dc->LineTo(x1, y1);
}

// Draws each live child into a copy of the viewport, the viewport being their parent's.
void DrawChildren(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
                  int32_t mode, bool skipGenerated) {
    if (!graphic->firstChild) {
        return;
    }
    ParentScope parent(context, viewport);
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        if (skipGenerated && (child->flags & GF_GENERATED)) {
            continue;
        }
        Viewport copy = *viewport;
        DrawContextDrawGraphic(context, child, matrix, &copy, mode);
    }
}

// The text's box as a polyline, its second vertex lifted for the draw only.
void DrawTextBox(Graphic* text, const Matrix* matrix, Viewport* viewport) {
    Vertex* second = text->firstVertex ? NextVertex(text, text->firstVertex) : nullptr;
    uint16_t flags = second ? second->flags : 0;
    if (second) {
        second->flags = static_cast<uint16_t>(flags & ~VF_PEN_DOWN);
    }
    GraphicDrawPolyline(viewport, text, matrix, viewport->totallyInside ? 0 : 1, 0);
    if (second) {
        second->flags = flags;
    }
}

void DrawText(DrawContext& context, Graphic* text, const Matrix* matrix, Viewport* viewport, int32_t mode) {
    if (context.detail & kDetailQuickText) {
        DrawTextBox(text, matrix, viewport);
        return;
    }
    platform::DeviceContext* dc = viewport->dc;
    dc->SetTextColor(mode == DRAW_MODE_XOR_SELECTED ? dc->GetBkColor() : ViewportPenCache().colorValue);
    TextDraw(text, matrix, viewport, nullptr);
}

// A general graphic: its vertex ring, then its children. A hatch-pattern entity shown with quick
// vector brushes is drawn as the plain graphic it came from (its brush as a Windows hatch) without
// touching it: its method is set aside for the draw and its pattern children are passed over.
void DrawGroup(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
               int32_t mode) {
    bool quickHatch = context.hatchMethod != 0 && graphic->regenMethod == context.hatchMethod &&
                      (context.detail & kDetailQuickBrushes);
    uint16_t method = graphic->regenMethod;
    if (quickHatch) {
        graphic->regenMethod = 0;
    }
    int32_t drawn = GraphicDrawPolyline(viewport, graphic, matrix, viewport->totallyInside ? 0 : 1, 0);
    graphic->regenMethod = method;
    DrawChildren(context, graphic, matrix, viewport, mode, quickHatch || drawn == 0);
}

void DrawOle(Graphic* graphic, const Matrix* matrix, Viewport* viewport) {
    platform::DeviceContext* dc = viewport->dc;
    if (IsMetafile(dc)) {
        OleGraphicDraw(graphic, matrix, viewport);
        return;
    }
    int saved = dc->SaveDC();
    OleGraphicDraw(graphic, matrix, viewport);
    if (saved > 0) {
        dc->RestoreDC(saved);
    }
}

void ReadGreekingSize(DrawContext& context, Viewport* viewport) {
    viewport->greekingSize = 0.0f;
    if (!AppGetGraphicGreeking(context.app)) {
        return;
    }
    double size = kDefaultGreekingSize;
    if (context.drawing->variables) {
        TableGetNumericVar(context.drawing->variables, kGreekingSizeVariable, &size);
    }
    viewport->greekingSize = static_cast<float>(ViewportGetDeviceDistance(viewport, size, 2));
}

bool IsGreeked(const Viewport* viewport, const Extents& box) {
    double size = viewport->greekingSize;
    return size > 0.0 && static_cast<double>(box.x2) - box.x1 < size &&
           static_cast<double>(box.y2) - box.y1 < size;
}

} // namespace

// ---- the draw context ----

DrawContext::DrawContext(Drawing* drawingIn, Viewport* viewportIn, const KddbRect* invalid,
                         const Extents* drawingExtents)
    : viewport(viewportIn), parentViewport(viewportIn), clip(viewportIn->worldWindow),
      worldWindow(viewportIn->worldWindow), drawing(drawingIn) {
    app = drawing->app ? drawing->app : AppGetCurrentApp();
    detail = DetailOf(app);
    hatchMethod = app ? RegenMethodFromName(app, "KDW25BRUSH") : 0;

    if (drawingExtents && ExtentsValid(drawingExtents)) {
        DisplayListPrepare(drawing);
    }

    ViewportSetDrawing(viewport, drawing);
    ViewportAttachDC(viewport);
    platform::DeviceContext* dc = viewport->dc;

    const KddbRect& device = viewport->rect;
    if (invalid && (invalid->left != device.left || invalid->top != device.top ||
                    invalid->right != device.right || invalid->bottom != device.bottom)) {
        if (dc) {
            savedClipRegion = dc->GetClipRegion();
            dc->IntersectClipRect(invalid->left, invalid->top, invalid->right, invalid->bottom);
            clipRegionSet = true;
        }
        Vertex a{};
        Vertex b{};
        a.x = invalid->left;
        a.y = invalid->top;
        b.x = invalid->right;
        b.y = invalid->bottom;
        ViewportWVtoEV(viewport, &a, &a);
        ViewportWVtoEV(viewport, &b, &b);
        ExtentsSet(&clipBox, std::min(a.x, b.x), std::min(a.y, b.y), 0.0, std::max(a.x, b.x),
                   std::max(a.y, b.y), 0.0);
        clip = &clipBox;
        clipIsOwnBox = true;
    }

    layers = LayerGetHandle(drawing);
    lineStyles = LineStyleGetHandle(drawing);
    layerZero = LayerGetID(drawing, "0");
    continuous = lineStyles ? LineStyleGetID(lineStyles, "CONTINUOUS") : 0;
    pen.drawing = drawing;
    pen.layers = layers;
    pen.layerZero = layerZero;
    drawingInside =
        drawingExtents && ExtentsValid(drawingExtents) && ExtentsTotallyInExtents(drawingExtents, clip, 0);
    viewport->totallyInside = drawingInside ? 1 : 0;

    if (layers) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(layers, &cursor); id; id = TableEntryNext(layers, &cursor)) {
            const auto* data = static_cast<const LayerData*>(TableEntryGetData(layers, id));
            if (!data) {
                continue;
            }
            if (!(data->flags & LAYER_VISIBLE) || (data->flags & LAYER_FROZEN)) {
                allLayersVisible = false;
            }
            if (data->order != 0) {
                noLayerOrder = false;
            }
        }
    }
    viewport->allLayersVisible = allLayersVisible ? 1 : 0;
    viewport->noLayerOrder = noLayerOrder ? 1 : 0;

    ReadGreekingSize(*this, viewport);

    if (layerZero) {
        const auto* data = static_cast<const LayerData*>(TableEntryGetData(layers, layerZero));
        layerZeroColor = data ? static_cast<int32_t>(data->color) : -2;
    }
    SetTopLevelState(viewport);

    ViewportPenCache().color = kImpossiblePenColor;
    monochrome = dc && !IsMetafile(dc) && dc->GetDeviceCaps(platform::DeviceCap::BitsPixel) < 2 ? 1 : 0;
    const Extents* window = worldWindow;
    worldWidth = window ? static_cast<double>(window->x2) - window->x1 : 0.0;
}

DrawContext::~DrawContext() {
    runs.Close();
    if (clipRegionSet && viewport->dc) {
        if (savedClipRegion) {
            platform::Region region(*savedClipRegion);
            viewport->dc->SelectClipRegion(&region);
        } else {
            viewport->dc->SelectClipRegion(nullptr);
        }
    }
    ViewportDetachDC(viewport);
}

const DrawLayerInfo& DrawContext::Layer(TableEntryID id) {
    if (layerCached_ && layerCache_.id == id) {
        return layerCache_;
    }
    layerCache_ = DrawLayerInfo{};
    layerCache_.id = id;
    layerCached_ = true;
    const auto* data = layers && id ? static_cast<const LayerData*>(TableEntryGetData(layers, id)) : nullptr;
    if (data) {
        layerCache_.color = data->color;
        layerCache_.lineStyle = data->lineStyle;
        layerCache_.order = data->order;
        layerCache_.visible = (data->flags & LAYER_VISIBLE) && !(data->flags & LAYER_FROZEN);
    } else if (id == STYLE_INHERIT_ID) {
        layerCache_.visible = false;
    }
    return layerCache_;
}

bool DrawContext::OverlapsClip(const Extents& box) const {
    return Overlaps(box, *clip);
}

void DrawContext::SetTopLevelState(Viewport* target) const {
    target->currentLayer = layerZero;
    target->currentColor = layerZeroColor;
    target->currentLineStyle = continuous;
}

// ---- the recursive draw ----

namespace {

int32_t ModeOf(const Graphic* graphic, int32_t mode) {
    if (mode != DRAW_MODE_BY_STATE) {
        return mode;
    }
    return (graphic->flags & GF_SELECTED)        ? DRAW_MODE_SELECTED
           : (graphic->flags & GF_LINK_SELECTED) ? DRAW_MODE_HIGHLIGHT
                                                 : DRAW_MODE_NORMAL;
}

// Whether the graphic's extents follow its pen width (a width on another scale system than the
// drawing's): they are then worked out again for every draw.
bool FlexibleExtents(const Graphic* graphic) {
    uint8_t scaleSystem = graphic->scaleSystem != STYLE_INHERIT_SCALE_SYSTEM ? graphic->scaleSystem
                                                                             : GraphicGetScaleSystem(graphic);
    return scaleSystem != 0 && std::fabs(GraphicGetPenWidth(graphic)) > 1e-7;
}

// What every draw of a graphic does before its drawer: visibility and layer, the mode its state
// gives, regeneration, the box and the cull against the clip extents, the pen set up on the
// viewport, greeking. False when the graphic is not drawn (or was drawn greeked).
bool PrepareGraphic(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
                    int32_t& mode) {
    if (!graphic || IsDataKind(graphic) || !(graphic->flags & GF_VISIBLE)) {
        return false;
    }
    if (!context.allLayersVisible && !context.Layer(GraphicGetLayer(graphic)).visible) {
        return false;
    }
    mode = ModeOf(graphic, mode);
    if (graphic->flags & GF_REGEN) {
        GraphicRegen(graphic);
    }

    // The box: through the matrix into a box of its own, else the graphic's, brought up to date.
    Extents box{};
    if (matrix) {
        if (IsDirty(graphic)) {
            GraphicRegenExtents(graphic, 0, 0, viewport);
        }
        box = BoxOf(graphic);
        if (ExtentsValid(&box)) {
            ExtentsTransform(&box, matrix);
        }
    } else {
        bool flexible = FlexibleExtents(graphic);
        if (IsDirty(graphic) || flexible) {
            GraphicRegenExtents(graphic, flexible ? 1 : 0, 0, viewport);
        }
        box = BoxOf(graphic);
    }
    bool unlimited = IsUnlimited(graphic);
    bool valid = ExtentsValid(&box) != 0;

    viewport->totallyInside = context.parentViewport->totallyInside;
    if (!unlimited) {
        if (!valid || (!viewport->totallyInside && !context.OverlapsClip(box))) {
            return false;
        }
        if (!viewport->totallyInside) {
            viewport->totallyInside = ExtentsTotallyInExtents(&box, viewport->worldWindow, 0);
        }
    }

    viewport->regenDetail = context.detail; // the brush fill reads the quick bits here
    if (!DrawContextSetupGraphic(context.pen, viewport, graphic, mode)) {
        Extents area{};
        if (viewport->window && ClippedBox(graphic, box, *context.clip, &area)) {
            InvalidateBox(viewport, area);
        }
        return false;
    }

    if (valid && !unlimited && IsGreeked(viewport, box)) {
        if (viewport->totallyInside) {
            DrawGreekedBox(viewport, box);
        }
        return false;
    }
    return true;
}

// Hands a graphic that PrepareGraphic set up to the drawer of its kind.
void DrawPrepared(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
                  int32_t mode) {
    switch (graphic->kind) {
    case GK_ARC:
        ArcDraw(&context, graphic, matrix, viewport);
        DrawChildren(context, graphic, matrix, viewport, mode, false);
        break;
    case GK_TEXT:
        DrawText(context, graphic, matrix, viewport, mode);
        break;
    case GK_GROUP:
        DrawGroup(context, graphic, matrix, viewport, mode);
        break;
    case GK_OLE:
        DrawOle(graphic, matrix, viewport);
        break;
    case GK_INSERT:
        DrawContextDrawInsertion(context, graphic, matrix, viewport, mode);
        break;
    default:
        break;
    }
}

// What PlainLine asks of a graphic besides its state bits: a general graphic of vertices alone, with
// nothing to fill, and a box.
bool PlainShape(const Graphic* graphic) {
    return graphic->kind == GK_GROUP && graphic->regenMethod == 0 && !graphic->firstChild &&
           graphic->firstVertex && graphic->vertexCount <= kBatchPoints &&
           (!graphic->closed || graphic->brushStyle == 0) && BoxIsValid(graphic);
}

// A graphic that the fast path of GraphicDrawPolyline draws whole once its pen is thin and solid and
// it lies inside the window.
bool PlainLine(const Graphic* graphic) {
    return (graphic->flags & kPlainLineState) == GF_VISIBLE && PlainShape(graphic);
}

} // namespace

void DrawContextDrawGraphic(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
                            int32_t mode) {
    if (PrepareGraphic(context, graphic, matrix, viewport, mode)) {
        DrawPrepared(context, graphic, matrix, viewport, mode);
    }
}

// ---- runs of lines ----

bool LineRuns::Open(Graphic* graphic, Viewport* viewport, int32_t mode) {
    Close();
    if (!PlainLine(graphic) || viewport->styled || !viewport->totallyInside || !viewport->dc ||
        !viewport->worldWindow || FlexibleExtents(graphic) || !runs_.Ready()) {
        return false;
    }
    open_ = true;
    flags_ = graphic->flags & kJoinFlags;
    key_ = KeyOf(graphic);
    mode_ = mode;
    viewport_ = viewport;
    layer_ = viewport->currentLayer;
    color_ = viewport->currentColor;
    lineStyle_ = viewport->currentLineStyle;
    runs_.AddRing(viewport, graphic, graphic->vertexCount);
    return true;
}

// Inlined by force into the walks over the top-level graphics, which call it for every graphic.
[[gnu::always_inline]] inline bool LineRuns::Join(DrawContext& context, Graphic* graphic, Viewport* viewport,
                                                  int32_t mode) {
    // The flags hold PlainLine's state bits and the pen's own, compared at once.
    if (!open_ || viewport != viewport_ || (graphic->flags & kJoinFlags) != flags_ ||
        ModeOf(graphic, mode) != mode_ || !(KeyOf(graphic) == key_) || !PlainShape(graphic)) {
        return false;
    }
    // The same pen values on the same top-level state resolve to the same pen and viewport state,
    // and the layer they name is shown, as it was for the graphic that opened the run. What is
    // left is the cull, as PrepareGraphic makes it.
    int32_t inside = context.parentViewport->totallyInside;
    if (!inside) {
        if (!context.OverlapsClip(*graphic)) {
            context.SetTopLevelState(viewport);
            viewport->totallyInside = 0;
            return true; // passed over
        }
        if (!ExtentsTotallyInExtents(graphic, viewport->worldWindow, 0)) {
            return false; // drawn clipped
        }
    }
    if (IsGreeked(viewport, *graphic)) {
        return false;
    }
    viewport->totallyInside = 1;
    viewport->regenDetail = context.detail;
    viewport->currentLayer = layer_;
    viewport->currentColor = color_;
    viewport->currentLineStyle = lineStyle_;
    if (!runs_.Room(graphic->vertexCount)) {
        runs_.Draw(viewport->dc);
    }
    runs_.AddRing(viewport, graphic, graphic->vertexCount);
    return true;
}

namespace {

// A top-level graphic that does not join the open run: drawn as every graphic is, and a run opened
// with it when it can be.
[[gnu::noinline]] void DrawTopLevelAlone(DrawContext& context, Graphic* graphic, Viewport* viewport,
                                         int32_t mode) {
    context.SetTopLevelState(viewport);
    context.runs.Close();
    if (PrepareGraphic(context, graphic, nullptr, viewport, mode) &&
        !context.runs.Open(graphic, viewport, mode)) {
        DrawPrepared(context, graphic, nullptr, viewport, mode);
    }
}

[[gnu::always_inline]] inline void DrawTopLevel(DrawContext& context, Graphic* graphic, Viewport* viewport,
                                                int32_t mode) {
    if (!context.runs.Join(context, graphic, viewport, mode)) {
        DrawTopLevelAlone(context, graphic, viewport, mode);
    }
}

} // namespace

void DrawContextDrawTopLevel(DrawContext& context, Graphic* graphic, Viewport* viewport, int32_t mode) {
    DrawTopLevel(context, graphic, viewport, mode);
}

void LineRuns::Flush() {
    if (open_ && !runs_.Empty()) {
        runs_.Draw(viewport_->dc);
    }
}

void LineRuns::Close() {
    Flush();
    open_ = false;
}

void DrawContextDrawInsertion(DrawContext& context, Graphic* insertion, const Matrix* matrix,
                              Viewport* viewport, int32_t mode) {
    Graphic* block = InsertGetBlockGraphic(insertion);
    if (!block || block->liveChildCount == 0) {
        return;
    }
    BlockScope scope(context.blockWalk, block);
    if (!scope) {
        return; // a block that shows itself, or nesting too deep: drawn as empty
    }
    MatrixPtr placement(InsertGetMatrix(insertion, block));
    if (!placement) {
        return;
    }
    Viewport copy = *viewport;
    ParentScope parent(context, viewport);
    // Declared before the matrices so that they are restored last, after everything drawn inside.
    ExtentsRestore windowRestore;
    ExtentsRestore clipRestore;

    if (InsertIsView(insertion)) {
        if (Graphic* frame = InsertGetViewGraphic(insertion)) {
            DrawContextDrawGraphic(context, frame, matrix, &copy, mode);
        }
        std::unique_ptr<Extents, void (*)(Extents*)> view(InsertGetViewExtents(insertion),
                                                          [](Extents* box) { ExtentsDispose(&box); });
        if (view) {
            if (matrix) {
                ExtentsTransform(view.get(), matrix);
            }
            windowRestore.Save(copy.worldWindow);
            int32_t clipped = ViewportClipExtents(&copy, view.get());
            if (clipped == 3) {
                return;
            }
            if (clipped == 2 && context.clipIsOwnBox) {
                clipRestore.Save(context.clip);
                Extents* c = context.clip;
                c->x1 = std::max(c->x1, view->x1);
                c->y1 = std::max(c->y1, view->y1);
                c->x2 = std::min(c->x2, view->x2);
                c->y2 = std::min(c->y2, view->y2);
                if (!(c->x1 < c->x2 && c->y1 < c->y2)) {
                    return;
                }
            }
        }
    }

    MatrixPtr combined;
    const Matrix* pass = placement.get();
    if (matrix) {
        combined.reset(MatrixMatrixMultiply(matrix, placement.get()));
        if (!combined) {
            return;
        }
        pass = combined.get();
    } else if (!context.clipIsOwnBox && !MatrixIsRotated(placement.get())) {
        windowRestore.Save(copy.worldWindow);
        double ox, sx, oy, sy;
        if (ViewportTransform(&copy, placement.get(), &ox, &sx, &oy, &sy)) {
            pass = nullptr;
        }
    }

    viewport->totallyInside = 0;
    DrawContextDrawGraphic(context, block, pass, &copy, mode);
}

void GraphicRedrawInFirstViewport(Graphic* graphic) {
    Drawing* drawing = GraphicGetDrawing(graphic);
    Viewport* viewport = drawing ? DrawingViewportFirst(drawing, nullptr) : nullptr;
    if (viewport) {
        GraphicDrawEx2(graphic, nullptr, viewport, DRAW_MODE_BY_STATE, GF_NORMAL);
    }
}

} // namespace kddb

using namespace kddb;

namespace {

// The progress of a long redraw.
class RedrawProgress {
public:
    // The lines gathered are drawn before the App hears of the progress.
    RedrawProgress(App* app, int32_t total, LineRuns& runs) : app_(app), total_(total), runs_(runs) {
        if (total_ > kProgressThreshold) {
            if (KDDBLoadString(kRedrawingText, text_, sizeof text_) <= 0) {
                text_[0] = '\0';
            }
            step_ = std::max(total_ / 10, 1);
            untilStep_ = step_;
            if (app_ && app_->callbacks.progressStart) {
                app_->callbacks.progressStart(total_, text_);
            }
        }
    }
    ~RedrawProgress() {
        if (total_ > kProgressThreshold && app_ && app_->callbacks.progressEnd) {
            runs_.Close();
            app_->callbacks.progressEnd();
        }
    }
    RedrawProgress(const RedrawProgress&) = delete;
    RedrawProgress& operator=(const RedrawProgress&) = delete;

    // One graphic done; false once the user stopped the redraw.
    bool Step() {
        ++count_;
        if (--untilStep_ == 0) { // every step_ graphics of a long redraw
            untilStep_ = step_;
            if (app_ && app_->callbacks.progressStep) {
                runs_.Close();
                goOn_ = static_cast<uint16_t>(app_->callbacks.progressStep(count_, text_)) != 0;
            }
        }
        return goOn_;
    }
    bool GoOn() const { return goOn_; }

private:
    App* app_;
    int32_t total_;
    LineRuns& runs_;
    int32_t step_ = 1;
    int32_t count_ = 0;
    int64_t untilStep_ = INT64_MAX; // graphics to go to the next step reported; never for a short one
    bool goOn_ = true;
    char text_[128] = {};
};

// Fetches ahead of a walk through records that lie at a steady stride in memory, as the graphics of
// a ring and their vertices do when they were made one after the other (the walk's next record is
// only known once the one before has come, and that is what holds a redraw of a large drawing
// back). When the last two steps were of one stride, the first two cache lines some records on are
// fetched: for a graphic, all that a redraw reads of a line; for a vertex, it and the next. Nothing
// is fetched while the stride changes (nor for records that are none: graphics without vertices). A
// fetch cannot fault; its address is worked out in integers.
// (Inlined by force: GCC 12 drops prefetches from helpers it inlines of its own accord.)
class StrideFetch {
public:
    [[gnu::always_inline]] void Step(const void* record) {
        const auto address = reinterpret_cast<uintptr_t>(record);
        const uintptr_t stride = address - last_; // modulo 2^64, as the address below
        if (stride == stride_ && stride != 0) {
            const uintptr_t ahead = address + kAhead * stride;
            __builtin_prefetch(reinterpret_cast<const void*>(ahead));
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
        }
        stride_ = stride;
        last_ = address;
    }

private:
    static constexpr uintptr_t kAhead = 16; // records ahead
    uintptr_t last_ = 0;
    uintptr_t stride_ = 0;
};

// The layer of a top-level graphic, from the copy in its display-list entry.
TableEntryID TopLevelLayer(const Graphic* graphic) {
    DisplayEntry* entry = GraphicGetDisplayEntry(graphic);
    return entry ? static_cast<uint16_t>(DisplayEntryGetLayer(entry)) : GraphicGetLayer(graphic);
}

uint16_t LayerOrderOf(DrawContext& context, const Graphic* graphic) {
    if (context.noLayerOrder) {
        return 0;
    }
    TableEntryID layer = TopLevelLayer(graphic);
    if (layer == 0 || layer == STYLE_INHERIT_ID || layer == context.layerZero) {
        return 0;
    }
    return context.Layer(layer).order;
}

bool LayerHidden(DrawContext& context, const Graphic* graphic) {
    return !context.allLayersVisible && !context.Layer(TopLevelLayer(graphic)).visible;
}

struct BandQuery {
    uint16_t query = BAND_ALL;
    uint16_t edges = 0;
};

// Draws the entry's graphic when it lies in the area; the caller's viewport learns whether it lies
// wholly inside.
void DrawEntry(DrawContext& context, DisplayEntry* entry, Graphic* graphic, Viewport* copy,
               const BandQuery& bands, int32_t mode) {
    Viewport* caller = context.viewport;
    if (context.drawingInside) {
        caller->totallyInside = 1;
    } else {
        if (!(entry->graphicFlags & GF_UNLIMITED) && !DisplayEntryInBands(entry, bands.query)) {
            return;
        }
        caller->totallyInside = (DisplayEntryGetMask(entry) & bands.edges) == 0 ? 1 : 0;
    }
    DrawTopLevel(context, graphic, copy, mode);
}

// The unselected graphics of the visible layers, in passes by layer order from the lowest up.
// `each` walks the candidates in drawing order, handing each graphic and whether it is selected to
// its argument while the redraw goes on; `draw` draws one graphic of the pass's order.
template <typename Each, typename Draw>
void DrawByLayerOrder(DrawContext& context, RedrawProgress& progress, Each each, Draw draw) {
    uint32_t order = 0;
    bool another = true;
    while (another && progress.GoOn()) {
        another = false;
        uint32_t next = UINT32_MAX;
        each([&](Graphic* graphic, bool selected) {
            if (selected || LayerHidden(context, graphic)) {
                return;
            }
            uint32_t graphicOrder = LayerOrderOf(context, graphic);
            if (graphicOrder != order) {
                if (graphicOrder > order && graphicOrder < next) {
                    next = graphicOrder;
                    another = true;
                }
                return;
            }
            draw(graphic);
            progress.Step();
        });
        order = next;
    }
}

// The banded redraw over the graphics that the spatial index found near the clip extents (in
// drawing order): layer orders from the lowest up, then the selection.
void RedrawNear(DrawContext& context, const std::vector<Graphic*>& near, Viewport* copy, uint32_t flags,
                bool selectionPass, int32_t selectionMode, RedrawProgress& progress) {
    auto draw = [&](Graphic* graphic, int32_t mode) {
        Extents box = BoxOf(graphic);
        context.viewport->totallyInside = !(graphic->flags & GF_UNLIMITED) &&
                                                  !(box.flags & GF_EXTENTS_DIRTY) &&
                                                  ExtentsTotallyInExtents(&box, context.clip, 0)
                                              ? 1
                                              : 0;
        DrawTopLevel(context, graphic, copy, mode);
    };
    if (flags & REDRAW_UNSELECTED) {
        DrawByLayerOrder(
            context, progress,
            [&](auto visit) {
                for (size_t i = 0; i < near.size() && progress.GoOn(); ++i) {
                    PrefetchScattered(near.data(), near.size(), i);
                    visit(near[i], (near[i]->flags & GF_SELECTED) != 0);
                }
            },
            [&](Graphic* graphic) { draw(graphic, DRAW_MODE_BY_STATE); });
    }
    if (selectionPass) {
        for (size_t i = 0; i < near.size() && progress.GoOn(); ++i) {
            if (near[i]->flags & GF_SELECTED) {
                draw(near[i], selectionMode);
                progress.Step();
            }
        }
    }
}

} // namespace

KDDB_API void ViewportSetInvalidateProc(ViewportInvalidateProc proc) {
    g_invalidate = proc;
}

KDDB_API void GraphicDrawEx2(Graphic* graphic, const Matrix* matrix, Viewport* viewport, int32_t mode,
                             uint32_t filter) {
    if (!graphic || !viewport || !viewport->worldWindow) {
        return;
    }
    if ((mode & kModeMask) == DRAW_MODE_ERASE) {
        if (!viewport->window) {
            return;
        }
        Extents box{};
        ExtentsMakeEmpty(&box);
        if (matrix) {
            GraphicGetExtentsExSel(graphic, matrix, GF_NORMAL, &box, 0);
        } else {
            box = BoxOf(GraphicGetExtentsSel(graphic, 0));
        }
        Extents area{};
        if (ClippedBox(graphic, box, *viewport->worldWindow, &area)) {
            InvalidateBox(viewport, area);
        }
        return;
    }
    filter = filter == kAllChildren ? filter : NormaliseFilter(filter);
    if (!Passes(graphic, filter) || IsDataKind(graphic)) {
        return;
    }
    Drawing* drawing = GraphicGetDrawing(graphic);
    if (!drawing) {
        drawing = viewport->drawing;
    }
    if (!drawing) {
        return;
    }
    DrawContext context(drawing, viewport, nullptr, nullptr);
    if (mode & DRAW_MODE_MONOCHROME) {
        context.monochrome = 1;
        mode &= kModeMask;
    }
    context.pen.monochrome = context.monochrome;
    viewport->totallyInside =
        ExtentsValid(graphic) && GraphicInExtents(graphic, nullptr, viewport->worldWindow, 1) == 0;
    if (!(context.detail & kDetailHonoured)) {
        context.detail = 0;
    }
    context.pen.detail = context.detail;
    DrawContextDrawGraphic(context, graphic, matrix, viewport, mode);
}

KDDB_API void DrawingRedraw(Drawing* drawing, Viewport* viewport, const KddbRect* invalid, uint32_t flags) {
    if (!drawing || !viewport || !viewport->worldWindow || !drawing->root) {
        return;
    }
    Graphic* root = drawing->root;
    const Extents* rootBox = GraphicGetExtentsSel(root, 0);
    if (!IsUnlimited(root) && !ExtentsValid(rootBox)) {
        return;
    }
    DrawContext context(drawing, viewport, invalid, rootBox);
    context.pen.detail = context.detail;
    context.pen.monochrome = context.monochrome;

    int32_t total = static_cast<int32_t>(root->liveChildCount);
    RedrawProgress progress(context.app, total, context.runs);
    bool selectionPass = root->selectedChildCount > 0;
    int32_t selectionMode =
        flags == REDRAW_UNSELECTED ? int32_t{DRAW_MODE_BY_STATE} : int32_t{DRAW_MODE_NORMAL};

    Viewport copy = *viewport;
    // The last run of lines is drawn before the copy they are drawn through goes.
    struct RunsClosed {
        LineRuns& runs;
        ~RunsClosed() { runs.Close(); }
    } runsClosed{context.runs};

    if (context.allLayersVisible && context.drawingInside && context.noLayerOrder) {
        Graphic* cursor = nullptr;
        if (flags & REDRAW_UNSELECTED) {
            StrideFetch records;
            StrideFetch vertices;
            for (Graphic* child = root->firstChild; child && progress.GoOn();
                 child = NextChild(root, child)) {
                records.Step(child);
                vertices.Step(child->firstVertex);
                if ((child->flags & (GF_NORMAL | GF_SELECTED)) != GF_NORMAL) {
                    continue;
                }
                DrawTopLevel(context, child, &copy, DRAW_MODE_BY_STATE);
                progress.Step();
            }
        }
        if (selectionPass) {
            for (Graphic* child = GraphicFirst(root, &cursor, 0, GF_NORMAL | GF_SELECTED);
                 child && progress.GoOn(); child = GraphicNext(root, &cursor, 0, GF_NORMAL | GF_SELECTED)) {
                DrawTopLevel(context, child, &copy, selectionMode);
                progress.Step();
            }
        }
        return;
    }

    BandQuery bands;
    if (!context.drawingInside) {
        const BandGrid* grid = DrawingGetBandGrid(drawing);
        bands.query = grid ? BandGridMaskOfExtents(grid, context.clip) : uint16_t{BAND_ALL};
        bands.edges = grid ? BandGridEdgeMask(grid, context.clip) : uint16_t{BAND_ALL};
    }

    // A view of part of the drawing takes its graphics from the drawing's spatial index: the same
    // graphics in the same order as the band walk draws, without touching the ones far away.
    std::vector<Graphic*> near;
    if (!context.drawingInside && bands.query != BAND_ALL &&
        DisplayListFindInBox(drawing, context.clip->x1, context.clip->y1, context.clip->x2, context.clip->y2,
                             near)) {
        RedrawNear(context, near, &copy, flags, selectionPass, selectionMode, progress);
        return;
    }

    if (flags & REDRAW_UNSELECTED) {
        DisplayEntry* entry = nullptr;
        DrawByLayerOrder(
            context, progress,
            [&](auto visit) {
                DisplayEntry* cursor = nullptr;
                for (Graphic* graphic = DisplayListFirst(drawing, &cursor, GF_NORMAL);
                     graphic && progress.GoOn(); graphic = DisplayListNext(drawing, &cursor, GF_NORMAL)) {
                    entry = cursor;
                    visit(graphic, (entry->graphicFlags & GF_SELECTED) != 0);
                }
            },
            [&](Graphic* graphic) { DrawEntry(context, entry, graphic, &copy, bands, DRAW_MODE_BY_STATE); });
    }
    if (selectionPass) {
        DisplayEntry* cursor = nullptr;
        for (Graphic* graphic = DisplayListFirst(drawing, &cursor, GF_NORMAL | GF_SELECTED);
             graphic && progress.GoOn();
             graphic = DisplayListNext(drawing, &cursor, GF_NORMAL | GF_SELECTED)) {
            DrawEntry(context, cursor, graphic, &copy, bands, selectionMode);
            progress.Step();
        }
    }
}
