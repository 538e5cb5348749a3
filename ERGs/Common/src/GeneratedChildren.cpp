#include "erg/GeneratedChildren.h"

#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"

namespace erg {

Graphic* NewGeneratedChild(Graphic* entity, uint8_t kind, bool withVertices) {
    Graphic* child = GraphicNewEx(kind, entity, withVertices ? 1 : 0);
    if (!child) {
        return nullptr;
    }
    GraphicFields* fields = GraphicGetFields(child);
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
    return cursor_ ? GraphicNext(entity_, &cursor_, 0, GF_GENERATED) : nullptr;
}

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
        if (Graphic* child = Next()) {
            GraphicDispose(&child);
        }
    }
}

Graphic* RenewPolylineChild(Graphic* entity, Graphic* existing) {
    Graphic* child = existing;
    if (!child) {
        child = NewGeneratedChild(entity, GK_GROUP);
        if (!child) {
            return nullptr;
        }
        GraphicSetDirty(child, 1);
    } else {
        TrimVertices(child, 0);
        GraphicFields* fields = GraphicGetFields(child);
        const uint16_t method = fields->regenMethod;
        GraphicSetStyles(child, entity);
        fields->regenMethod = method;
        if (method != 0) {
            GraphicSetDirty(child, 1);
        }
    }
    GraphicSetExtentsDirty(entity, 1);
    GraphicSetExtentsDirty(child, 1);
    return child;
}

TableEntryID ContinuousLineStyle(Drawing* drawing) {
    Viewport* cursor = nullptr;
    if (!drawing || !DrawingViewportFirst(drawing, &cursor)) {
        return 1;
    }
    Table* lineStyles = LineStyleGetHandle(drawing);
    return lineStyles ? LineStyleGetID(lineStyles, "CONTINUOUS") : 0;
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

std::vector<Vertex*> VerticesOf(Graphic* graphic) {
    std::vector<Vertex*> vertices;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        vertices.push_back(v);
    }
    return vertices;
}

void TrimVertices(Graphic* graphic, uint32_t count) {
    while (graphic && GraphicVertexCount(graphic, 0, 0xFFFF) > count) {
        Vertex* first = GraphicVertexAt(graphic, 0);
        GraphicVertexDelete(graphic, first);
        VertexDispose(&first);
    }
}

bool GrowVertices(Graphic* graphic, uint32_t count, const Vertex& model) {
    while (graphic && GraphicVertexCount(graphic, 0, 0xFFFF) < count) {
        if (!GraphicVertexAdd(graphic, &model)) {
            return false;
        }
    }
    return graphic != nullptr;
}

} // namespace erg
