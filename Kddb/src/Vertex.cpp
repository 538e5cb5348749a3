// Free and ring vertices.
#include "kddb/Vertex.h"

#include "Frame.h"
#include "GeometryInternal.h"
#include "Memory.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"

using namespace kddb;

namespace {

// A null result means the pool gave no record; the callers here pass that null straight on.
Vertex* NewVertex(double x, double y, double z, uint16_t flags) {
    auto* vertex = PoolNewRecord<Vertex>(PoolKind::Vertex);
    if (!vertex) {
        return nullptr;
    }
    vertex->flags = flags;
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    return vertex;
}

// x < bound by the tolerant comparison.
bool Below(double value, double bound) {
    // DoubleVsDouble takes addresses and gives a negative, zero or positive order. Values it
    // treats as equal are neither below nor above the bound.
    return DoubleVsDouble(&value, &bound) < 0;
}

bool Above(double value, double bound) {
    return DoubleVsDouble(&value, &bound) > 0;
}

} // namespace

KDDB_API Vertex* VertexNewEx(double x, double y, double z) {
    return NewVertex(x, y, z, VF_DEFAULT);
}

// Only the position is taken from the source; the flags start at VF_DEFAULT, unlike VertexCopy. A
// null source gives a vertex at the origin.
KDDB_API Vertex* VertexNewFromEx(const Vertex* source) {
    return source ? NewVertex(source->x, source->y, source->z, VF_DEFAULT) : NewVertex(0, 0, 0, VF_DEFAULT);
}

KDDB_API void VertexDispose(Vertex** vertex) {
    if (!vertex || !*vertex) {
        return;
    }
    Vertex* record = *vertex;
    // The owning graphic is told while the record still exists, because the call needs it.
    if (record->owner) {
        GraphicVertexDelete(record->owner, record);
    }
    // Read before the record is freed; the object itself is released last, when the caller's
    // pointer is already null.
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    *vertex = nullptr;
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

KDDB_API void VertexSet(Vertex* vertex, double x, double y, double z) {
    // The comparison is exact, so even a move too small for VertexEqual is stored, while writing
    // the same position marks nothing dirty.
    if (!vertex || (vertex->x == x && vertex->y == y && vertex->z == z)) {
        return;
    }
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    Graphic* owner = vertex->owner;
    if (!owner) {
        return;
    }
    // A moved vertex can change the extents of each enclosing graphic, so the walk goes up through
    // the parents. The root is marked too, but its parent is not followed.
    for (Graphic* graphic = owner; graphic;) {
        GraphicSetExtentsDirty(graphic, 1);
        if (graphic->flags & GF_ROOT) {
            break;
        }
        graphic = static_cast<Graphic*>(graphic->parent);
    }
    GraphicSetDirty(owner, 1);
    // Moving a vertex of a temporary graphic leaves the drawing's modified mark alone.
    if (!(owner->flags & GF_TEMPORARY)) {
        if (Drawing* drawing = GraphicGetDrawing(owner)) {
            drawing->modified = 1;
        }
    }
}

// Without an origin the offsets are taken as the absolute position.
KDDB_API void VertexSetFrom(Vertex* vertex, const Vertex* origin, double dx, double dy, double dz) {
    if (origin) {
        VertexSet(vertex, origin->x + dx, origin->y + dy, origin->z + dz);
    } else {
        VertexSet(vertex, dx, dy, dz);
    }
}

KDDB_API int32_t VertexEqual(const Vertex* a, const Vertex* b) {
    if (!a || !b) {
        return 0;
    }
    return DoubleVsDouble(&a->x, &b->x) == 0 && DoubleVsDouble(&a->y, &b->y) == 0 &&
                   DoubleVsDouble(&a->z, &b->z) == 0
               ? 1
               : 0;
}

// Builds an outcode: 1 left, 2 right, 8 below, 4 above, and 0 inside; z is not tested. For a box
// from 0 to 10 on both axes with margin 1, the point (12, -3) lies beyond 11 and under -1, giving
// 0x2 | 0x8 = 0xA.
KDDB_API uint16_t VertexInExtents(const Vertex* vertex, const Extents* box, double margin) {
    if (!vertex || !box) {
        return 0xF; // nothing lies inside a missing box
    }
    uint16_t code = 0;
    if (Below(vertex->x, box->x1 - margin)) {
        code |= 0x1;
    }
    if (Above(vertex->x, box->x2 + margin)) {
        code |= 0x2;
    }
    if (Below(vertex->y, box->y1 - margin)) {
        code |= 0x8;
    }
    if (Above(vertex->y, box->y2 + margin)) {
        code |= 0x4;
    }
    return code;
}

// The same bounds as VertexInExtents, answered as yes or no; a missing argument counts as outside.
KDDB_API int32_t VertexInExtentsAtAll(const Vertex* vertex, const Extents* box, double margin) {
    if (!vertex || !box) {
        return 0;
    }
    if (Below(vertex->x, box->x1 - margin) || Above(vertex->x, box->x2 + margin) ||
        Below(vertex->y, box->y1 - margin) || Above(vertex->y, box->y2 + margin)) {
        return 0;
    }
    return 1;
}

KDDB_API Vertex* VertexCopyFlags(Vertex* target, const Vertex* source) {
    if (target && source) {
        target->flags = source->flags;
    }
    return target;
}

KDDB_API Vertex* prVertexSetFlags(Vertex* vertex, uint16_t flags) {
    if (vertex) {
        vertex->flags = flags;
    }
    return vertex;
}

// The mask clears first, then the bits are added: flags 0x5 with mask 0x4 and bits 0x2 become 0x3.
KDDB_API Vertex* prVertexSetSomeFlags(Vertex* vertex, uint16_t bits, uint16_t mask) {
    if (vertex) {
        vertex->flags = static_cast<uint16_t>((vertex->flags & ~mask) | bits);
    }
    return vertex;
}

// Goes through VertexSet so that the owner's extents and dirty marks follow the move.
KDDB_API Vertex* VertexTransform(Vertex* vertex, const Matrix* matrix) {
    if (vertex && matrix) {
        double x = vertex->x;
        double y = vertex->y;
        double z = vertex->z;
        TransformPoint(matrix, x, y, z);
        VertexSet(vertex, x, y, z);
    }
    return vertex;
}

// Position and flags are carried over; the owner and the attached object are not.
KDDB_API Vertex* VertexCopy(const Vertex* vertex, const Matrix* matrix) {
    if (!vertex) {
        return nullptr;
    }
    double x = vertex->x;
    double y = vertex->y;
    double z = vertex->z;
    TransformPoint(matrix, x, y, z);
    return NewVertex(x, y, z, vertex->flags);
}
