// The graphic core: the ring of a graphic's vertices, with its bookkeeping and its iteration.
#include "kddb/Graphic.h"

#include "GraphicHooks.h"
#include "GraphicInternal.h"
#include "kddb/Extents.h"
#include "kddb/Vertex.h"

using namespace kddb;

namespace {

// A top-level graphic's display-list entry follows its box.
void WidenInPlace(Graphic* graphic, const Vertex* vertex) {
    ExtentsAddVertex(graphic, vertex);
    if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), graphic, DisplayChange::Box);
    }
}

// Keeps the boxes of the graphic and its ancestors up to date after a vertex joined its ring.
void WidenForNewVertex(Graphic* graphic, const Vertex* vertex) {
    // The curve can reach beyond the vertices that define an arc, so its box is marked for
    // recomputation rather than widened, and the walk over the ancestors is skipped.
    if (graphic->kind == GK_ARC) {
        GraphicSetExtentsDirty(graphic, 1);
        return;
    }
    // Such a vertex is still linked and counted, but neither this box nor an ancestor's grows for
    // it.
    if (vertex->flags & VF_NO_EXTENTS) {
        return;
    }
    // A box that is already dirty gains nothing from widening. The ancestors below are visited
    // either way.
    if (!IsDirty(graphic) && !GraphicIsFlexiExtents(graphic)) {
        if (graphic->kind == GK_GROUP && graphic->regenMethod != 0) {
            GraphicSetExtentsDirty(graphic, 1); // a custom entity's box comes from its regeneration
        } else {
            WidenInPlace(graphic, vertex);
        }
    }
    // The climb ends at the first dirty or flexi ancestor, so boxes above that one are not widened
    // here.
    for (Graphic* a = ParentGraphic(graphic); a; a = ParentGraphic(a)) {
        if (IsDirty(a) || GraphicIsFlexiExtents(a)) {
            break;
        }
        WidenInPlace(a, vertex);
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

// Needs no null checks because the ring is closed. In a ring of one, after->next is after itself,
// so both of its links end up at the new vertex. The old successor must be reached through
// after->next before the last line overwrites it.
void LinkVertexAfter(Vertex* after, Vertex* vertex) {
    vertex->prev = after;
    vertex->next = after->next;
    after->next->prev = vertex;
    after->next = vertex;
}

// The cursor is moved past the returned vertex before returning, so the caller may delete that
// vertex and still continue the walk. It becomes null at the end of the ring.
Vertex* FirstPassing(const Graphic* graphic, Vertex* from, uint16_t filter, Vertex** cursor) {
    for (Vertex* v = from; v; v = NextVertex(graphic, v)) {
        if (VertexPasses(v, filter)) {
            if (cursor) {
                *cursor = NextVertex(graphic, v);
            }
            return v;
        }
    }
    if (cursor) {
        *cursor = nullptr;
    }
    return nullptr;
}

Vertex* LastPassing(const Graphic* graphic, Vertex* from, uint16_t filter, Vertex** cursor) {
    for (Vertex* v = from; v; v = PrevVertex(graphic, v)) {
        if (VertexPasses(v, filter)) {
            if (cursor) {
                *cursor = PrevVertex(graphic, v);
            }
            return v;
        }
    }
    if (cursor) {
        *cursor = nullptr;
    }
    return nullptr;
}

} // namespace

// Appends a copy and returns it; the caller's vertex is never linked.
KDDB_API Vertex* GraphicVertexAdd(Graphic* graphic, const Vertex* vertex) {
    if (!graphic || !vertex) {
        return nullptr;
    }
    Vertex* copy = NewRingVertex(graphic, vertex);
    if (!copy) {
        return nullptr;
    }
    if (Vertex* first = graphic->firstVertex) {
        // In a closed ring first->prev is the last vertex, so appending needs no walk.
        LinkVertexAfter(first->prev, copy);
    } else {
        // A lone vertex points to itself, which is how GraphicVertexDelete recognises the last
        // one.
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
    // Linking after a vertex of another graphic would splice the copy into the wrong ring.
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
        // The end and the front are the same gap in the ring; only moving firstVertex makes this a
        // prepend. With A, B and a new X, the links run B, X, A, and starting at X gives X, A, B.
        LinkVertexAfter(first->prev, copy);
        graphic->firstVertex = copy;
    }
    ++graphic->vertexCount;
    GraphicSetDirty(graphic, 1);
    WidenForNewVertex(graphic, copy);
    return copy;
}

// Unlinks the vertex without freeing it. As the owner is cleared, a second call with the same
// vertex does nothing.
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
    // The ancestors' boxes may have ended at the vertex as well.
    MarkBoxesDirtyUpward(graphic);
    GraphicSetDirty(graphic, 1);
}

KDDB_API uint32_t GraphicVertexCount(const Graphic* graphic, int32_t, uint16_t filter) {
    if (!graphic) {
        return 0;
    }
    // The stored count answers without a walk, so code that links or unlinks vertices must keep it
    // in step.
    if (filter == kAllVertices) {
        return graphic->vertexCount;
    }
    uint32_t count = 0;
    for (const Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        count += VertexPasses(v, filter) ? 1 : 0;
    }
    return count;
}

// The index counts from zero. With three vertices, index 3 steps past the last one and gives null
// instead of wrapping round.
KDDB_API Vertex* GraphicVertexAt(const Graphic* graphic, int32_t index) {
    if (!graphic || index < 0) {
        return nullptr;
    }
    Vertex* v = graphic->firstVertex;
    for (; v && index > 0; --index) {
        v = NextVertex(graphic, v);
    }
    return v;
}

KDDB_API Vertex* GraphicVertexFirst(Graphic* graphic, Vertex** cursor, int32_t, uint16_t filter) {
    if (!graphic) {
        if (cursor) {
            *cursor = nullptr;
        }
        return nullptr;
    }
    return FirstPassing(graphic, graphic->firstVertex, filter, cursor);
}

KDDB_API Vertex* GraphicVertexNext(Graphic* graphic, Vertex** cursor, int32_t, uint16_t filter) {
    if (!graphic || !cursor) {
        return nullptr;
    }
    // The cursor is both the start and the place for the next position; once null, it stays null
    // and ends the walk.
    return FirstPassing(graphic, *cursor, filter, cursor);
}

KDDB_API Vertex* GraphicVertexLast(Graphic* graphic, Vertex** cursor, int32_t, uint16_t filter) {
    // An empty ring has to be caught here because firstVertex->prev is read below.
    if (!graphic || !graphic->firstVertex) {
        if (cursor) {
            *cursor = nullptr;
        }
        return nullptr;
    }
    return LastPassing(graphic, graphic->firstVertex->prev, filter, cursor);
}

// Continues a walk begun by GraphicVertexLast. Cursors don't suit a change of direction: in A, B,
// C, GraphicVertexFirst returns A and leaves the cursor at B, so this call would return B if it
// passes the filter.
KDDB_API Vertex* GraphicVertexPrev(Graphic* graphic, Vertex** cursor, int32_t, uint16_t filter) {
    if (!graphic || !cursor) {
        return nullptr;
    }
    return LastPassing(graphic, *cursor, filter, cursor);
}
