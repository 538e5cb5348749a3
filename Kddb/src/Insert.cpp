// Block insertions: the insertion's data, its placement, its matrix and its box.
#include "kddb/Insert.h"

#include "BlockWalk.h"
#include "GraphicInternal.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <algorithm>

using namespace kddb;

namespace {

// Checks both kind and data size, so a null result covers a null graphic, another kind of graphic
// and an insertion whose data was not allocated. Callers need no check of their own before asking.
InsertDataLayout* DataOf(const Graphic* insertion) {
    if (!insertion || insertion->kind != GK_INSERT || !insertion->data ||
        insertion->dataSize < sizeof(InsertDataLayout)) {
        return nullptr;
    }
    return static_cast<InsertDataLayout*>(insertion->data);
}

// The walk of insertion boxes: a box asks for the boxes of the block's graphics, which may be
// insertions again, so the walk spans nested calls.
thread_local BlockWalkGuard t_extentsWalk;

} // namespace

namespace kddb {

// The size follows the outcome of the allocation: after a failure it is 0 and the pointer null, so
// DataOf turns the insertion away.
bool InsertNewData(Graphic* insertion) {
    insertion->data = KDDBNew(sizeof(InsertDataLayout));
    insertion->dataSize = insertion->data ? sizeof(InsertDataLayout) : 0;
    return insertion->data != nullptr;
}

// Frees only the layout itself; the block table it points to is left alone. Clearing pointer and
// size makes DataOf answer null from here on.
void InsertReleaseData(Graphic* insertion) {
    KDDBDispose(insertion->data);
    insertion->data = nullptr;
    insertion->dataSize = 0;
}

// Measures the block's graphics through the insertion's matrix, so the box is where the insertion
// shows them, not where the block was drawn.
bool InsertGetKindBox(Graphic* insertion, int32_t linkPointsOnly, Extents* box) {
    Graphic* block = InsertGetBlockGraphic(insertion);
    if (!block || !box) {
        return false;
    }
    // Must stay alive until the extents call below returns, because that call can re-enter this
    // function for nested insertions.
    BlockScope scope(t_extentsWalk, block);
    if (!scope) {
        return false; // a block that shows itself counts as empty
    }
    Matrix* matrix = InsertGetMatrix(insertion, block);
    if (!matrix) {
        return false;
    }
    int32_t valid = GraphicGetExtentsExSel(block, matrix, GF_NORMAL, box, linkPointsOnly);
    MatrixDispose(&matrix);
    return valid != 0;
}

// Returns a new box that passes to the caller, or null when the insertion is no view or its frame
// has no vertex. Corners (0,0,0), (4,0,0), (4,3,0), (0,3,0) give low (0,0,0) and high (4,3,0).
Extents* InsertGetViewExtents(Graphic* insertion) {
    Graphic* frame = InsertGetViewGraphic(insertion);
    if (!frame || !frame->firstVertex) {
        return nullptr;
    }
    double low[3] = {frame->firstVertex->x, frame->firstVertex->y, frame->firstVertex->z};
    double high[3] = {low[0], low[1], low[2]};
    int count = 0;
    // The count ends the walk after four vertices, whatever NextVertex still returns.
    for (Vertex* v = frame->firstVertex; v && count < 4; v = NextVertex(frame, v), ++count) {
        const double p[3] = {v->x, v->y, v->z};
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    }
    Extents* box = ExtentsNewEx();
    if (box) {
        ExtentsSet(box, low[0], low[1], low[2], high[0], high[1], high[2]);
    }
    return box;
}

} // namespace kddb

// Clears the flags too, so InsertSetFlags has to come after this call, not before it.
KDDB_API int32_t InsertSetDataEx(Graphic* insertion, Table* blocks, TableEntryID id) {
    InsertDataLayout* data = DataOf(insertion);
    if (!data) {
        return 0;
    }
    data->blocks = blocks;
    data->blockId = id;
    data->flags = 0;
    MarkBoxesDirtyUpward(insertion); // it shows another block now
    return 1;
}

// Stores the placement as four vertices: origin, then the tips of the x, y and z axes.
// InsertGetMatrix reads them back in that order. Without a matrix they describe the identity.
KDDB_API int32_t InsertSetData(Graphic* insertion, Table* blocks, TableEntryID id, const Matrix* matrix) {
    if (!InsertSetDataEx(insertion, blocks, id)) {
        return 0;
    }
    double origin[3] = {0.0, 0.0, 0.0};
    double axes[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    if (matrix) {
        for (int c = 0; c < 3; ++c) {
            origin[c] = matrix->m[3][c];
            for (int r = 0; r < 3; ++r) {
                axes[r][c] = matrix->m[r][c];
            }
        }
    }
    Vertex placement{};
    placement.flags = VF_DEFAULT;
    placement.x = origin[0];
    placement.y = origin[1];
    placement.z = origin[2];
    if (!GraphicVertexAdd(insertion, &placement)) {
        return 0;
    }
    // The tips are absolute points, not directions: origin (10,5,0) with x axis (2,0,0) is stored
    // as (12,5,0).
    for (const auto& axis : axes) {
        placement.x = origin[0] + axis[0];
        placement.y = origin[1] + axis[1];
        placement.z = origin[2] + axis[2];
        if (!GraphicVertexAdd(insertion, &placement)) {
            return 0;
        }
    }
    return 1;
}

KDDB_API TableEntryID InsertGetBlockID(const Graphic* insertion) {
    return InsertBlockIdOf(insertion);
}

KDDB_API uint8_t InsertGetFlags(const Graphic* insertion) {
    const InsertDataLayout* data = DataOf(insertion);
    return data ? data->flags : 0;
}

KDDB_API void InsertSetFlags(Graphic* insertion, uint8_t flags) {
    if (InsertDataLayout* data = DataOf(insertion)) {
        data->flags = flags;
    }
}

KDDB_API int32_t InsertIsView(const Graphic* insertion) {
    return (InsertGetFlags(insertion) & INSERT_VIEW) ? 1 : 0;
}

KDDB_API Graphic* InsertGetViewGraphic(Graphic* insertion) {
    if (!InsertIsView(insertion)) {
        return nullptr;
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(insertion, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(insertion, &cursor, 0, GF_NORMAL)) {
        if (child->kind == GK_GROUP) {
            return child;
        }
    }
    return nullptr;
}

// The caller disposes the returned matrix. The check for four vertices is what allows the next
// pointers to be followed below without null tests.
KDDB_API Matrix* InsertGetMatrix(const Graphic* insertion, const Graphic* block) {
    if (!DataOf(insertion) || insertion->vertexCount < 4) {
        return nullptr;
    }
    Matrix* matrix = MatrixOffset(nullptr, nullptr);
    if (!matrix) {
        return nullptr;
    }
    const Vertex* origin = insertion->firstVertex;
    const Vertex* x = origin->next;
    const Vertex* y = x->next;
    const Vertex* z = y->next;
    MatrixSet(matrix, origin, x, y, z);
    if (const Vertex* base = block ? block->firstVertex : nullptr) {
        // Block points are taken relative to the base point first.
        const double b[3] = {base->x, base->y, base->z};
        // Only the translation row changes, so the base point lands on the insertion's origin.
        // With axes doubling, origin x 10 and base x 1, the translation becomes 10 - 1*2 = 8, and
        // base x 1 maps to 1*2 + 8 = 10.
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                matrix->m[3][c] -= b[r] * matrix->m[r][c];
            }
        }
    }
    return matrix;
}
