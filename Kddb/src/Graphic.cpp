// The graphic core: creation and disposal, the child ring with its bookkeeping, and the vertex ring.
#include "kddb/Graphic.h"

#include "Frame.h"
#include "GeometryInternal.h"
#include "GraphicHooks.h"
#include "Memory.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <cmath>

using namespace kddb;

namespace {

constexpr uint32_t kDefaultFlags = GF_NORMAL | GF_VISIBLE | GF_EXTENTS_DIRTY;
constexpr uint32_t kAllChildren = 0xFFFFFFFFu;

bool IsRoot(const Graphic* graphic) {
    return (graphic->flags & GF_ROOT) != 0;
}

bool IsLive(const Graphic* graphic) {
    return (graphic->flags & GF_NORMAL) != 0;
}

bool IsDirty(const Graphic* graphic) {
    return (graphic->flags & GF_EXTENTS_DIRTY) != 0;
}

// The parent graphic, or null for a root (whose parent field holds its Drawing) and a free graphic.
Graphic* ParentGraphic(const Graphic* graphic) {
    return IsRoot(graphic) ? nullptr : static_cast<Graphic*>(graphic->parent);
}

Graphic* NextChild(const Graphic* parent, const Graphic* child) {
    return child->nextSibling == parent->firstChild ? nullptr : child->nextSibling;
}

Vertex* NextVertex(const Graphic* graphic, const Vertex* vertex) {
    return vertex->next == graphic->firstVertex ? nullptr : vertex->next;
}

uint32_t NormaliseFilter(uint32_t filter) {
    return (filter & GF_DELETED) ? filter : filter | GF_NORMAL;
}

bool Passes(const Graphic* graphic, uint32_t filter) {
    return filter == kAllChildren || (graphic->flags & filter) == filter;
}

// Sets or clears the flag bits on the graphic and its live descendants.
void MarkTree(Graphic* graphic, uint32_t bits, bool set) {
    if (set) {
        graphic->flags |= bits;
    } else {
        graphic->flags &= ~bits;
    }
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            MarkTree(child, bits, set);
        }
    }
}

// True when the candidate is the graphic itself or one of its ancestors.
bool IsSelfOrAncestor(const Graphic* candidate, const Graphic* graphic) {
    for (const Graphic* g = graphic; g; g = ParentGraphic(g)) {
        if (g == candidate) {
            return true;
        }
    }
    return false;
}

// Keeps the boxes of the graphic and its ancestors up to date after a vertex joined its ring.
void WidenForNewVertex(Graphic* graphic, const Vertex* vertex) {
    if (graphic->kind == GK_ARC) {
        GraphicSetExtentsDirty(graphic, 1);
        return;
    }
    if (vertex->flags & VF_NO_EXTENTS) {
        return;
    }
    if (!IsDirty(graphic) && !GraphicIsFlexiExtents(graphic)) {
        if (graphic->kind == GK_GROUP && graphic->regenMethod != 0) {
            GraphicSetExtentsDirty(graphic, 1); // a custom entity's box comes from its regeneration
        } else {
            ExtentsAddVertex(graphic, vertex);
        }
    }
    for (Graphic* a = ParentGraphic(graphic); a; a = ParentGraphic(a)) {
        if (IsDirty(a) || GraphicIsFlexiExtents(a)) {
            break;
        }
        ExtentsAddVertex(a, vertex);
    }
}

// A copy of the vertex owned by the graphic, not yet linked.
Vertex* NewRingVertex(Graphic* graphic, const Vertex* vertex) {
    Vertex* copy = VertexNewEx(vertex->x, vertex->y, vertex->z);
    if (copy) {
        copy->flags = vertex->flags;
        copy->owner = graphic;
    }
    return copy;
}

void LinkVertexAfter(Vertex* after, Vertex* vertex) {
    vertex->prev = after;
    vertex->next = after->next;
    after->next->prev = vertex;
    after->next = vertex;
}

// The defaults of a graphic made without a style source.
void SetDefaultStyles(Graphic* graphic) {
    graphic->regenMethod = 0;
    graphic->layer = 0;
    graphic->penColor = static_cast<uint32_t>(-2);
    graphic->brushColor = static_cast<uint32_t>(-5);
    graphic->penScale = 1.0f;
    graphic->penWidth = 0.0f;
    graphic->brushScale = 1.0f;
    graphic->brushAngle = 0.0f;
}

// Takes the style values and the regen method of the source, field by field.
void CopyStyles(Graphic* graphic, const Graphic* source) {
    if (graphic->kind == GK_DATA || graphic->kind == GK_EED) {
        return;
    }
    constexpr uint32_t kStyleBits = GF_HATCH_CROSS_MASK | GF_BRUSH_WINDING_MASK | GF_PEN_ALIGNMENT_MASK;
    graphic->styleTree = source->styleTree;
    graphic->penColor = source->penColor;
    graphic->penStyle = source->penStyle;
    graphic->brushColor = source->brushColor;
    graphic->brushStyle = source->brushStyle;
    graphic->penScale = source->penScale;
    graphic->penWidth = source->penWidth;
    graphic->brushScale = source->brushScale;
    graphic->brushAngle = source->brushAngle;
    graphic->layer = source->layer;
    graphic->flags = (graphic->flags & ~kStyleBits) | (source->flags & kStyleBits);
    graphic->lastPage = source->lastPage;
    graphic->infoText = source->infoText;
    graphic->textFont = source->textFont;
    if (graphic->kind == GK_TEXT && source->kind == GK_TEXT) {
        graphic->textStyle = source->textStyle;
        graphic->textFormat = source->textFormat;
    }
    graphic->scaleSystem = source->scaleSystem;
    graphic->regenMethod = source->regenMethod;
}

void MarkModified(Drawing* drawing) {
    if (drawing) {
        drawing->modified = 1;
    }
}

} // namespace

// Stand-ins for the families that are built on top of the graphic core.
namespace kddb {

EffectiveStyles GraphicEffectiveStyles(const Graphic* graphic) {
    EffectiveStyles styles{};
    styles.penWidth = graphic->penWidth == FLT_MAX ? 0.0 : graphic->penWidth;
    styles.scaleSystem = graphic->scaleSystem == 255 ? 0 : graphic->scaleSystem;
    styles.brushStyle = graphic->brushStyle == 0xFFFF ? 0 : graphic->brushStyle;
    return styles;
}

double GraphicDeviceDistance(const Graphic*, Viewport*, double distance) {
    return distance;
}

const Extents* ViewportWorldWindow(const Viewport*) {
    return nullptr;
}

bool GraphicKindBox(Graphic* graphic, int32_t, Extents* box) {
    if (graphic->kind != GK_ARC) {
        return false;
    }
    for (Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        ExtentsAddVertex(box, v);
    }
    return ExtentsValid(box) != 0;
}

void GraphicRegenByKind(Graphic*) {}

void GraphicReleaseData(Graphic* graphic) {
    KDDBDispose(graphic->data);
    graphic->data = nullptr;
    graphic->dataSize = 0;
}

uint32_t DrawingTakeGraphicID(Drawing*) {
    static uint32_t nextId = 1;
    return nextId++;
}

void DrawingGetLimits(const Drawing*, double min[3], double max[3]) {
    for (int i = 0; i < 3; ++i) {
        min[i] = max[i] = 0.0;
    }
}

void DisplayListUpdate(Drawing*, Graphic*, DisplayChange) {}

} // namespace kddb

KDDB_API Graphic* GraphicNewEx(uint8_t kind, Graphic* styleSource, int32_t makeVertices) {
    auto* graphic = PoolNewRecord<Graphic>(PoolKind::Graphic);
    if (!graphic) {
        return nullptr;
    }
    graphic->x1 = graphic->x2 = graphic->y1 = graphic->y2 = graphic->z1 = graphic->z2 = kEmptyBound;
    graphic->kind = kind;
    graphic->flags = kDefaultFlags;
    int vertexCount = 0;
    switch (kind) {
    case GK_ARC:
        graphic->flags |= GF_SPECIAL_KIND;
        vertexCount = 4;
        break;
    case GK_TEXT:
        graphic->flags |= GF_SPECIAL_KIND;
        vertexCount = 6;
        break;
    case GK_OLE:
    case GK_INSERT:
        graphic->flags |= GF_SPECIAL_KIND;
        break;
    case GK_DATA:
        graphic->flags |= GF_UNLIMITED;
        break;
    default:
        break;
    }

    if (makeVertices) {
        for (int i = 0; i < vertexCount; ++i) {
            Vertex origin{};
            origin.flags = VF_DEFAULT;
            if (!GraphicVertexAdd(graphic, &origin)) {
                GraphicDumpAll(&graphic);
                return nullptr;
            }
        }
        if (kind == GK_TEXT) {
            graphic->textLineHeight = 1.0f;
        }
    }

    if (styleSource) {
        CopyStyles(graphic, styleSource);
    } else {
        SetDefaultStyles(graphic);
    }
    return graphic;
}

KDDB_API void GraphicDumpAll(Graphic** graphic) {
    if (!graphic || !*graphic) {
        return;
    }
    Graphic* record = *graphic;
    *graphic = nullptr;
    while (Graphic* child = record->firstChild) {
        record->firstChild = NextChild(record, child);
        GraphicDumpAll(&child);
    }
    while (Vertex* v = record->firstVertex) {
        record->firstVertex = NextVertex(record, v);
        KddbAttachedObject* attached = v->attached;
        KDDBDispose(v);
        if (attached) {
            ReleaseAttachedObject(attached);
        }
    }
    GraphicReleaseData(record);
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

KDDB_API void GraphicDispose(Graphic** graphic) {
    if (!graphic || !*graphic) {
        return;
    }
    Graphic* record = *graphic;
    GraphicReleaseData(record);
    if (Graphic* parent = ParentGraphic(record)) {
        GraphicDelete(parent, record);
    }
    while (Graphic* child = record->firstChild) {
        GraphicDispose(&child); // takes itself out of this graphic's ring
    }
    while (Vertex* v = record->firstVertex) {
        VertexDispose(&v); // takes itself out of this graphic's ring
    }
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    *graphic = nullptr;
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

KDDB_API Graphic* GraphicAdd(Graphic* parent, Graphic* graphic) {
    if (!parent) {
        return nullptr;
    }
    Graphic* last = parent->firstChild ? parent->firstChild->prevSibling : nullptr;
    return GraphicInsert(parent, last, graphic);
}

KDDB_API Graphic* GraphicInsert(Graphic* parent, Graphic* after, Graphic* graphic) {
    if (!parent || !graphic || ParentGraphic(graphic) || IsSelfOrAncestor(graphic, parent)) {
        return nullptr;
    }
    bool live = IsLive(graphic);
    Drawing* drawing = GraphicGetDrawing(parent);

    // Boxes: widen the parent and its ancestors at once where their boxes are up to date.
    if (live && !IsDirty(parent) && !GraphicIsFlexiExtents(parent)) {
        if (drawing) {
            GraphicAttach(graphic, drawing);
        }
        ExtentsAddGraphic(parent, graphic);
        if (IsRoot(parent) && parent->unlimitedChildCount == parent->liveChildCount) {
            // The box of a root without bounded children holds the drawing limits.
            GraphicSetExtentsDirty(parent, 1);
        }
        if (drawing) {
            GraphicAttach(graphic, nullptr);
        }
        if (!(graphic->flags & GF_UNLIMITED)) {
            bool valid = ExtentsValid(graphic) != 0;
            for (Graphic* a = parent; a && !IsDirty(a); a = ParentGraphic(a)) {
                if (!valid) {
                    GraphicSetExtentsDirty(a, 1);
                } else if (a != parent) {
                    ExtentsUnion(a, graphic);
                }
            }
        }
    }
    graphic->flags &= ~GF_ROOT;

    if (Graphic* first = parent->firstChild) {
        bool atFront = after == nullptr;
        if (atFront || ParentGraphic(after) != parent) {
            after = first->prevSibling; // the last child; a stranger as "after" appends
        }
        graphic->prevSibling = after;
        graphic->nextSibling = after->nextSibling;
        after->nextSibling->prevSibling = graphic;
        after->nextSibling = graphic;
        if (atFront) {
            parent->firstChild = graphic;
        }
    } else {
        if (!parent->firstVertex) {
            GraphicSetExtentsDirty(parent, 1);
        }
        graphic->nextSibling = graphic->prevSibling = graphic;
        parent->firstChild = graphic;
    }

    graphic->parent = parent;
    // The whole tree leaves its temporary state, also children that were added while their parent
    // was outside any drawing; below, the graphic alone becomes temporary again when the parent has
    // no ID.
    MarkTree(graphic, GF_TEMPORARY, false);
    if (parent->id != 0 && drawing) {
        if (graphic->id == 0) {
            GraphicSetTreeIDs(graphic, drawing);
        }
        if (IsRoot(parent) && !(parent->flags & GF_TEMPORARY)) {
            DisplayListUpdate(drawing, graphic, DisplayChange::Add);
        }
        MarkModified(drawing);
    } else if (parent->id == 0) {
        graphic->flags |= GF_TEMPORARY;
    }

    if (live) {
        ++parent->liveChildCount;
        if (graphic->flags & GF_SELECTED) {
            ++parent->selectedChildCount;
        }
        if (graphic->flags & GF_UNLIMITED) {
            ++parent->unlimitedChildCount;
        }
    }
    return graphic;
}

KDDB_API void GraphicDelete(Graphic* parent, Graphic* graphic) {
    if (!parent || !graphic || ParentGraphic(graphic) != parent) {
        return;
    }
    if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(parent), graphic, DisplayChange::Remove);
    }
    if (graphic->nextSibling == graphic) {
        parent->firstChild = nullptr;
    } else {
        if (parent->firstChild == graphic) {
            parent->firstChild = graphic->nextSibling;
        }
        graphic->prevSibling->nextSibling = graphic->nextSibling;
        graphic->nextSibling->prevSibling = graphic->prevSibling;
    }
    graphic->nextSibling = graphic->prevSibling = nullptr;
    graphic->parent = nullptr;

    if (IsLive(graphic)) {
        for (Graphic* a = parent; a; a = ParentGraphic(a)) {
            GraphicSetExtentsDirty(a, 1);
        }
        if (parent->liveChildCount > 0) {
            --parent->liveChildCount;
        }
        if ((graphic->flags & GF_SELECTED) && parent->selectedChildCount > 0) {
            --parent->selectedChildCount;
        }
        if ((graphic->flags & GF_UNLIMITED) && parent->unlimitedChildCount > 0) {
            --parent->unlimitedChildCount;
        }
    }
    if (!(parent->flags & GF_TEMPORARY)) {
        MarkModified(GraphicGetDrawing(parent));
    }
}

KDDB_API void GraphicAttach(Graphic* graphic, Drawing* drawing) {
    if (!graphic || ParentGraphic(graphic)) {
        return;
    }
    if (drawing) {
        graphic->flags |= GF_ROOT;
        MarkTree(graphic, GF_TEMPORARY, true);
        graphic->parent = drawing;
    } else {
        graphic->flags &= ~GF_ROOT;
        MarkTree(graphic, GF_TEMPORARY, false);
        graphic->parent = nullptr;
    }
}

KDDB_API Graphic* GraphicSetTreeIDs(Graphic* graphic, Drawing* drawing) {
    if (!graphic || !drawing) {
        return nullptr;
    }
    MarkModified(drawing);
    graphic->id = DrawingTakeGraphicID(drawing);
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            GraphicSetTreeIDs(child, drawing);
        }
    }
    return nullptr;
}

KDDB_API Graphic* GraphicFirst(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    if (cursor) {
        *cursor = nullptr;
    }
    filter = NormaliseFilter(filter);
    if (!parent || (filter == (GF_NORMAL | GF_SELECTED) && parent->selectedChildCount == 0)) {
        return nullptr;
    }
    for (Graphic* child = parent->firstChild; child; child = NextChild(parent, child)) {
        if (Passes(child, filter)) {
            if (cursor) {
                *cursor = NextChild(parent, child);
            }
            return child;
        }
    }
    return nullptr;
}

KDDB_API Graphic* GraphicNext(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    if (!parent || !cursor) {
        return nullptr;
    }
    filter = NormaliseFilter(filter);
    for (Graphic* child = *cursor; child; child = NextChild(parent, child)) {
        if (Passes(child, filter)) {
            *cursor = NextChild(parent, child);
            return child;
        }
    }
    *cursor = nullptr;
    return nullptr;
}

KDDB_API int32_t GraphicGetSelected(const Graphic* graphic) {
    for (const Graphic* g = graphic; g; g = ParentGraphic(g)) {
        if (g->flags & GF_SELECTED) {
            return 1;
        }
    }
    return 0;
}

KDDB_API Graphic* GraphicSetDirty(Graphic* graphic, int32_t dirty) {
    if (graphic) {
        if (dirty) {
            graphic->flags |= GF_REGEN;
        } else {
            graphic->flags &= ~GF_REGEN;
        }
    }
    return graphic;
}

KDDB_API void GraphicSetExtentsDirty(Graphic* graphic, int32_t dirty) {
    if (!graphic) {
        return;
    }
    ExtentsSetDirty(graphic, dirty);
    if (dirty && graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), graphic, DisplayChange::Flags);
    }
}

KDDB_API int32_t GraphicIsFlexiExtents(const Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    EffectiveStyles styles = GraphicEffectiveStyles(graphic);
    return styles.scaleSystem != 0 && std::fabs(styles.penWidth) > kTiny ? 1 : 0;
}

KDDB_API Drawing* GraphicGetDrawing(const Graphic* graphic) {
    while (graphic && !IsRoot(graphic)) {
        graphic = static_cast<const Graphic*>(graphic->parent);
    }
    return graphic ? static_cast<Drawing*>(graphic->parent) : nullptr;
}

KDDB_API Extents* GraphicGetExtentsSel(Graphic* graphic, int32_t linkPointsOnly) {
    if (!graphic) {
        return nullptr;
    }
    if (graphic->flags & GF_REGEN) {
        graphic->flags &= ~GF_REGEN;
        GraphicRegenByKind(graphic);
    }
    int32_t flexible = GraphicIsFlexiExtents(graphic);
    if (IsDirty(graphic) || flexible || linkPointsOnly) {
        GraphicRegenExtents(graphic, flexible, linkPointsOnly, nullptr);
    }
    if (IsRoot(graphic) && !(graphic->flags & GF_TEMPORARY)) {
        if (IsDirty(graphic)) {
            double min[3];
            double max[3];
            DrawingGetLimits(GraphicGetDrawing(graphic), min, max);
            if (min[0] == max[0] && min[1] == max[1] && min[2] == max[2]) {
                ExtentsSet(graphic, 0, 0, 0, 1, 1, 1);
            } else {
                ExtentsSet(graphic, min[0], min[1], min[2], max[0], max[1], max[2]);
            }
        }
    } else if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), graphic, DisplayChange::Box);
    }
    return graphic;
}

KDDB_API Vertex* GraphicVertexAdd(Graphic* graphic, const Vertex* vertex) {
    if (!graphic || !vertex) {
        return nullptr;
    }
    Vertex* copy = NewRingVertex(graphic, vertex);
    if (!copy) {
        return nullptr;
    }
    if (Vertex* first = graphic->firstVertex) {
        LinkVertexAfter(first->prev, copy);
    } else {
        copy->next = copy->prev = copy;
        graphic->firstVertex = copy;
    }
    ++graphic->vertexCount;
    GraphicSetDirty(graphic, 1);
    WidenForNewVertex(graphic, copy);
    return copy;
}

KDDB_API Vertex* GraphicVertexInsert(Graphic* graphic, Vertex* after, const Vertex* vertex) {
    if (!graphic || !vertex) {
        return nullptr;
    }
    Vertex* first = graphic->firstVertex;
    if (!first) {
        return GraphicVertexAdd(graphic, vertex);
    }
    if (after && after->owner != graphic) {
        return nullptr;
    }
    Vertex* copy = NewRingVertex(graphic, vertex);
    if (!copy) {
        return nullptr;
    }
    if (after) {
        LinkVertexAfter(after, copy);
    } else {
        LinkVertexAfter(first->prev, copy);
        graphic->firstVertex = copy;
    }
    ++graphic->vertexCount;
    GraphicSetDirty(graphic, 1);
    WidenForNewVertex(graphic, copy);
    return copy;
}

KDDB_API void GraphicVertexDelete(Graphic* graphic, Vertex* vertex) {
    if (!graphic || !vertex || vertex->owner != graphic) {
        return;
    }
    if (vertex->next == vertex) {
        graphic->firstVertex = nullptr;
    } else {
        if (graphic->firstVertex == vertex) {
            graphic->firstVertex = vertex->next;
        }
        vertex->prev->next = vertex->next;
        vertex->next->prev = vertex->prev;
    }
    vertex->next = vertex->prev = nullptr;
    vertex->owner = nullptr;
    if (graphic->vertexCount > 0) {
        --graphic->vertexCount;
    }
    GraphicSetExtentsDirty(graphic, 1);
    GraphicSetDirty(graphic, 1);
}
