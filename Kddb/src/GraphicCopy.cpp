// Deep copies of graphic trees, with or without their identity, moved by a matrix or not.
#include "kddb/GraphicCopy.h"

#include "EEDInternal.h"
#include "GeometryInternal.h"
#include "GraphicCopyInternal.h"
#include "AppRecord.h"
#include "GraphicInternal.h"
#include "kddb/EED.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/OleGraphic.h"
#include "kddb/Matrix.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <cstring>

using namespace kddb;

namespace {

// Copies a graphic with its optional vertices, its children and its kind data, moved by a matrix
// when one is given. GraphicCopyEx2 calls itself for the children and hands a graphic that has a
// regen method to GraphicCopyScaled when the options ask for scaling and the uniform scale is not
// 1. Both routes set the flags first, then add vertices and children, and take the kind data last,
// because that step may return another graphic in the copy's place. If a step fails, the partial
// tree is disposed and the caller gets null.
constexpr uint32_t kCopiedFlags =
    GF_ROOT | GF_GENERATED | GF_LINK_SUBJECT | GF_LINK_ASSOCIATE | GF_LOCKED | GF_SPECIAL_KIND;

// Stays null until a step is installed; CustomCopyScale then does nothing.
CustomCopyScaleStep g_customCopyScaleStep = nullptr;

// Frees the item values of the extended-data holders in a tree.
void ReleaseItems(Graphic* graphic) {
    if (graphic->kind == GK_EED) {
        EEDHolderReleaseData(graphic);
    }
    // The walk applies no filter, so holders below deleted children are reached too.
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        ReleaseItems(child);
    }
}

// Disposes a copy that could not be completed; null for the caller to return.
Graphic* Abandon(Graphic* copy) {
    // The items go first, while the tree and its tables still exist. The result code is set after
    // both releases, so nothing they record can replace it.
    ReleaseItems(copy);
    GraphicDispose(&copy);
    KDDBSetResult(RESULT_OUT_OF_MEMORY);
    return nullptr;
}

void CopyIdentityAndFlags(Graphic* copy, const Graphic* source, uint16_t options) {
    // Bits outside the mask keep the value the new graphic was made with. The unlimited bit is not
    // in the mask and goes through its setter below.
    copy->flags = (copy->flags & ~kCopiedFlags) | (source->flags & kCopiedFlags);
    GraphicSetUnlimited(copy, (source->flags & GF_UNLIMITED) ? 1 : 0);
    copy->closed = source->closed ? 1 : 0;
    if (options & GRAPHIC_COPY_KEEP_IDENTITY) {
        copy->id = source->id;
    } else {
        // A copy without identity has no id for links to refer to, so the link bits taken over
        // above are dropped again.
        copy->id = 0;
        copy->flags &= ~(GF_LINK_SUBJECT | GF_LINK_ASSOCIATE);
    }
}

// Appends every vertex of the source (any flags) in ring order, moved by the matrix.
bool CopyVertices(Graphic* copy, const Graphic* source, const Matrix* matrix) {
    for (Vertex* v = source->firstVertex; v; v = NextVertex(source, v)) {
        if (!matrix) {
            // The source's own vertex is passed here, and the moved one is disposed after adding.
            // Both rely on GraphicVertexAdd giving the ring a vertex of its own.
            if (!GraphicVertexAdd(copy, v)) {
                return false;
            }
            continue;
        }
        Vertex* moved = VertexCopy(v, matrix);
        bool added = moved && GraphicVertexAdd(copy, moved);
        VertexDispose(&moved);
        if (!added) {
            return false;
        }
    }
    return true;
}

bool CopyItems(Graphic* copy, const Graphic* source, const Matrix* matrix) {
    auto* from = static_cast<Table*>(source->data);
    auto* to = static_cast<Table*>(copy->data);
    // A source without a table has nothing to copy and counts as success; a copy without one has
    // nowhere to put the items and fails.
    if (!from) {
        return true;
    }
    if (!to) {
        return false;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(from, &cursor); id; id = TableEntryNext(from, &cursor)) {
        uint16_t group = EEDGetGroup(from, id);
        void* value = nullptr;
        if (!EEDCopyValue(group, TableEntryGetData(from, id), matrix, &value)) {
            return false;
        }
        // Once EEDNew succeeds the value belongs to the table. Until then it is ours, so a failure
        // must free it here, by its group.
        if (!EEDNew(to, group, value)) {
            EEDFreeValue(group, value);
            return false;
        }
    }
    return true;
}

// Copies the block byte by byte, so pointers in it still refer to what the source refers to. A
// kind that holds such pointers must mend them afterwards, as OleGraphicCopyStep does.
bool CopyDataBlock(Graphic* copy, const Graphic* source) {
    if (source->dataSize == 0 || !source->data) {
        return true;
    }
    if (!copy->data || copy->dataSize != source->dataSize) {
        KDDBDispose(copy->data);
        // Zeroed before the allocation, so a failure does not leave a size without a block.
        copy->dataSize = 0;
        copy->data = KDDBNew(source->dataSize);
        if (!copy->data) {
            return false;
        }
        copy->dataSize = source->dataSize;
    }
    std::memcpy(copy->data, source->data, source->dataSize);
    return true;
}

// The kind data of the copy; the graphic that is the copy afterwards, or null (copy disposed).
Graphic* CopyKindData(Graphic* copy, const Graphic* source, const Matrix* matrix, uint16_t options) {
    switch (source->kind) {
    case GK_EED:
        return CopyItems(copy, source, matrix) ? copy : Abandon(copy);
    case GK_OLE: {
        Graphic* result = OleGraphicCopyStep(copy, source, (options & GRAPHIC_COPY_KEEP_IDENTITY) ? 0 : 1);
        if (!result) {
            ReleaseItems(copy);
            GraphicDispose(&copy);
        }
        return result;
    }
    default:
        return CopyDataBlock(copy, source) ? copy : Abandon(copy);
    }
}

} // namespace

namespace kddb {

void SetCustomCopyScaleStep(CustomCopyScaleStep step) {
    g_customCopyScaleStep = step;
}

void CustomCopyScale(Graphic* copy, double scale) {
    if (g_customCopyScaleStep) {
        g_customCopyScaleStep(copy, scale);
    }
}

Graphic* OleGraphicCopyStep(Graphic* copy, const Graphic* source, int32_t newItem) {
    if (!CopyDataBlock(copy, source)) {
        return nullptr;
    }
    OleGraphicData* data = OleGraphicGetData(copy);
    if (!data) {
        return nullptr;
    }
    // The byte copy brought along the source's link, and the copy is not part of that chain.
    data->next = nullptr;
    if (!data->app || !data->app->callbacks.oleGraphicOp) {
        return copy; // no host to ask: the copy keeps the box and the source's numbers
    }
    if (newItem) {
        data->hostItem = 0; // the host gives the copy an object of its own
        data->hostWord = 0;
    }
    return OleGraphicCopy(copy, const_cast<Graphic*>(source), static_cast<uint16_t>(newItem));
}

Graphic* GraphicCopyScaled(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options,
                           uint32_t filter, double scale) {
    // A scale of zero or less means that the matrix distorts. The copy then loses its method and
    // keeps only the shape its method generated.
    const bool plain = scale <= 0.0;
    Graphic* copy = GraphicNewEx(graphic->kind, graphic, 0);
    if (!copy) {
        return nullptr;
    }
    if (plain) {
        copy->regenMethod = 0;
        if (graphic->flags & GF_REGEN) {
            GraphicRegen(graphic); // its generated children must be current
        }
    }
    CopyIdentityAndFlags(copy, graphic, options);
    ExtentsSetDirtyOnly(copy, 1);

    // A plain group takes its shape from its generated children, so its own vertices are left out.
    if ((options & GRAPHIC_COPY_VERTICES) && !(plain && graphic->kind == GK_GROUP) &&
        !CopyVertices(copy, graphic, matrix)) {
        return Abandon(copy);
    }

    const uint16_t childOptions = options | GRAPHIC_COPY_VERTICES;
    // A plain copy takes generated children only; a scaled one follows the caller's filter.
    const uint32_t childFilter = plain ? GF_GENERATED : filter;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, childFilter); child;
         child = GraphicNext(graphic, &cursor, 0, childFilter)) {
        Graphic* childCopy = GraphicCopyEx2(child, matrix, reserved, childOptions, 1);
        if (!childCopy) {
            return Abandon(copy);
        }
        // The test works on the copy because GF_GENERATED is among the flags that are copied.
        if (!plain && (childCopy->flags & GF_GENERATED)) {
            GraphicDispose(&childCopy); // the method makes these again
            continue;
        }
        // In a plain copy the generated children become ordinary members, since no method is left
        // to make them.
        childCopy->flags &= ~GF_GENERATED;
        GraphicAdd(copy, childCopy);
    }

    copy = CopyKindData(copy, graphic, matrix, options);
    if (copy && !plain) {
        // The method reads the copy's drawing while it takes the scale.
        GraphicAttach(copy, GraphicGetDrawing(graphic));
        CustomCopyScale(copy, scale);
    }
    return copy;
}

} // namespace kddb

KDDB_API Graphic* GraphicCopyEx(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options) {
    return GraphicCopyEx2(graphic, matrix, reserved, options, 1);
}

KDDB_API Graphic* GraphicCopyEx2(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options,
                                 uint32_t filter) {
    if (!graphic) {
        return nullptr;
    }
    // With a uniform scale of 2 the graphic goes to GraphicCopyScaled. A pure move or rotation has
    // scale 1 and stays on the route below, which keeps method and parameters.
    if ((options & GRAPHIC_COPY_SCALED) && graphic->regenMethod != 0 && !MatrixIsIdentity(matrix)) {
        double scale = MatrixGetUniformScale(matrix);
        const double one = 1.0;
        if (DoubleVsDouble(&scale, &one) != 0) {
            return GraphicCopyScaled(graphic, matrix, reserved, options, filter, scale);
        }
    }

    Graphic* copy = GraphicNewEx(graphic->kind, graphic, 0);
    if (!copy) {
        return nullptr;
    }
    CopyIdentityAndFlags(copy, graphic, options);

    // The source's box holds for the copy only if it is current, nothing moves and the vertices
    // come along.
    const bool boxCopied = !IsDirty(graphic) && !GraphicIsFlexiExtents(graphic) && MatrixIsIdentity(matrix) &&
                           (options & GRAPHIC_COPY_VERTICES);
    if (boxCopied) {
        ExtentsCopyFrom(copy, GraphicGetExtentsSel(graphic, 0));
    }
    ExtentsSetDirtyOnly(copy, 1);

    if ((options & GRAPHIC_COPY_VERTICES) && !CopyVertices(copy, graphic, matrix)) {
        return Abandon(copy);
    }

    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, filter); child;
         child = GraphicNext(graphic, &cursor, 0, filter)) {
        // The caller's filter and vertex option govern the top level only: deeper children are
        // taken with filter 1 and always bring their vertices.
        Graphic* childCopy = GraphicCopyEx2(child, matrix, reserved, options | GRAPHIC_COPY_VERTICES, 1);
        if (!childCopy) {
            return Abandon(copy);
        }
        GraphicAdd(copy, childCopy);
    }

    copy = CopyKindData(copy, graphic, matrix, options);
    // The dirty mark is cleared last, after the vertices, children and kind data are in place.
    if (copy && boxCopied && graphic->kind != GK_ARC) {
        GraphicSetExtentsDirty(copy, 0); // arcs work out their box from their data
    }
    return copy;
}
