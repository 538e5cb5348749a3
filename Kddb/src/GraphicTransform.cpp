// Transformation of graphic trees in place.
#include "kddb/GraphicCopy.h"

#include "EEDInternal.h"
#include "GraphicInternal.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

using namespace kddb;

KDDB_API Graphic* GraphicTransform(Graphic* graphic, const Matrix* matrix, int32_t reserved1,
                                   int32_t reserved2) {
    if (!graphic || !matrix) {
        return graphic;
    }
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            GraphicTransform(child, matrix, reserved1, reserved2);
        }
    }
    for (Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        VertexTransform(v, matrix);
    }
    if (graphic->kind == GK_EED && graphic->data) {
        auto* items = static_cast<Table*>(graphic->data);
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(items, &cursor); id; id = TableEntryNext(items, &cursor)) {
            EEDTransformItem(items, id, matrix);
        }
    }
    // Arc data, text data and insertion data are worked out again from the vertices at regeneration.
    return graphic;
}
