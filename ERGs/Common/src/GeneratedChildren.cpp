/*
 * Creates, walks and disposes the children of an entity that carry GF_GENERATED, and adjusts
 * vertex counts. The flag set at creation is what the walks filter on, so other children, such as
 * property records, are passed over. A walk keeps its position between calls and runs once.
 */
#include "erg/GeneratedChildren.h"

#include "kddb/Graphic.h"
#include "kddb/Vertex.h"

namespace erg {

Graphic* NewGeneratedChild(Graphic* entity, uint8_t kind, bool withVertices) {
    Graphic* child = GraphicNewEx(kind, entity, withVertices ? 1 : 0);
    if (!child) {
        return nullptr;
    }
    GraphicFields* fields = GraphicGetFields(child);
    // Clears the method so that the child does not carry one like its entity.
    fields->regenMethod = 0;
    fields->flags |= GF_GENERATED;
    if (!GraphicAdd(entity, child)) {
        GraphicDispose(&child);
        return nullptr;
    }
    return child;
}

Graphic* GeneratedChildren::Next() {
    if (!started_) {
        started_ = true;
        return GraphicFirst(entity_, &cursor_, 0, GF_GENERATED);
    }
    // A null cursor after the start means the walk has ended; further calls return null instead of
    // starting over.
    return cursor_ ? GraphicNext(entity_, &cursor_, 0, GF_GENERATED) : nullptr;
}

// Shares its position with Next, so children of other kinds passed on the way are not returned
// later.
Graphic* GeneratedChildren::NextOfKind(uint8_t kind) {
    for (Graphic* child = Next(); child; child = Next()) {
        if (GraphicGetFields(child)->kind == kind) {
            return child;
        }
    }
    return nullptr;
}

void GeneratedChildren::DisposeNext(int count) {
    for (int i = 0; i < count; ++i) {
        // With fewer than count children left, the remaining rounds do nothing.
        if (Graphic* child = Next()) {
            GraphicDispose(&child);
        }
    }
}

void DisposeGeneratedChildren(Graphic* entity) {
    GeneratedChildren walk(entity);
    for (Graphic* child = walk.Next(); child; child = walk.Next()) {
        GraphicDispose(&child);
    }
}

bool GeneratedChildren::Any(Graphic* entity) {
    Graphic* cursor = nullptr;
    return GraphicFirst(entity, &cursor, 0, GF_GENERATED) != nullptr;
}

void TrimVertices(Graphic* graphic, uint32_t count) {
    while (graphic && GraphicVertexCount(graphic, 0, 0xFFFF) > count) {
        // Removes from the front, so the last count vertices remain.
        Vertex* first = GraphicVertexAt(graphic, 0);
        GraphicVertexDelete(graphic, first);
        VertexDispose(&first);
    }
}

// Also true when there are already enough vertices. After a failed add, those added so far stay.
bool GrowVertices(Graphic* graphic, uint32_t count, const Vertex& model) {
    while (graphic && GraphicVertexCount(graphic, 0, 0xFFFF) < count) {
        if (!GraphicVertexAdd(graphic, &model)) {
            return false;
        }
    }
    return graphic != nullptr;
}

} // namespace erg
