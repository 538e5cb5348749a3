// Blocks: the entries of a drawing's _Blocks_ table and their block graphics.
#include "kddb/Block.h"

#include "AppRecord.h"
#include "BlockWalk.h"
#include "GraphicInternal.h"
#include "TableInternal.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

using namespace kddb;

namespace {

// The base point keeps this flag bit alone.
constexpr uint16_t kBasePointFlags = 0x2;

// The drawing that owns the table, or none.
Drawing* OwnerDrawing(Table* table) {
    // A table may have an owner of another kind, so the kind in the common head is checked before
    // the pointer is treated as a drawing.
    auto* owner = static_cast<OwnerHead*>(TableGetOwner(table));
    return owner && owner->ownerKind == kOwnerKindDrawing ? reinterpret_cast<Drawing*>(owner) : nullptr;
}

// Quietly does nothing for a null graphic or a table that no drawing owns; the block then stays in
// the table unattached.
void AttachToOwner(Table* table, Graphic* graphic) {
    if (graphic) {
        if (Drawing* drawing = OwnerDrawing(table)) {
            GraphicAttach(graphic, drawing);
        }
    }
}

// A graphic that sits in a tree cannot become a block: the table would own it twice.
bool InTree(const Graphic* graphic) {
    // Null counts as not being in a tree, so the callers accept it as an empty block.
    return graphic && ParentGraphic(graphic) != nullptr;
}

} // namespace

namespace kddb {

// The block graphics are disposed of before the table. Each entry's pointer is cleared straight
// afterwards, so the table holds no dangling pointer when it is itself disposed of.
void BlocksDispose(Table** blocks) {
    if (!blocks || !*blocks) {
        return;
    }
    Table* table = *blocks;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        auto* graphic = static_cast<Graphic*>(TableEntryGetData(table, id));
        GraphicDumpAll(&graphic);
        TableEntrySetData(table, id, nullptr);
    }
    TableDispose(blocks);
}

} // namespace kddb

KDDB_API Table* BlocksFromDrawing(Drawing* drawing) {
    return DrawingGetTable(drawing, "_Blocks_");
}

// An existing name keeps its entry and ID and only its graphic is replaced, so IDs held elsewhere
// remain usable. A result of 0 means that the block was neither attached nor disposed of here.
KDDB_API TableEntryID BlocksAddBlock(Table* table, const char* name, Graphic* block) {
    if (!table || InTree(block)) {
        return 0;
    }
    TableEntryID id = BlocksFindBlock(table, name);
    if (id) {
        auto* old = static_cast<Graphic*>(TableEntryGetData(table, id));
        if (!TableEntrySetData(table, id, block)) {
            return 0;
        }
        // The old graphic goes only once the entry holds the new one. Adding the same graphic
        // again must not dispose of it, hence the comparison.
        if (old != block) {
            GraphicDispose(&old);
        }
    } else {
        id = TableEntryNew(table, name, block);
        if (!id) {
            return 0;
        }
    }
    AttachToOwner(table, block);
    return id;
}

KDDB_API TableEntryID BlocksFindBlock(Table* table, const char* name) {
    if (!table || !name) {
        return 0;
    }
    // The cursor starts at zero for a search from the beginning of the table, and the first match
    // is the one returned.
    TableEntryCursor cursor = 0;
    return TableEntryGetIDFirst(table, &cursor, name);
}

KDDB_API Graphic* BlockGetGraphic(Table* table, TableEntryID id) {
    return table && id ? static_cast<Graphic*>(TableEntryGetData(table, id)) : nullptr;
}

// Unlike BlocksAddBlock, this does not dispose of the graphic that the entry held before; a caller
// that replaces one must deal with the old graphic itself. A null graphic empties the entry.
KDDB_API void BlockSetGraphic(Table* table, TableEntryID id, Graphic* graphic) {
    if (!table || !id || InTree(graphic)) {
        return;
    }
    if (TableEntrySetData(table, id, graphic)) {
        AttachToOwner(table, graphic);
    }
}

// The base point is the first vertex of the block graphic. The result points into the block and is
// not a copy, so changes made through it change the block.
KDDB_API Vertex* BlockGetBasePoint(Table* table, TableEntryID id) {
    Graphic* block = BlockGetGraphic(table, id);
    return block ? block->firstVertex : nullptr;
}

KDDB_API void BlockSetBasePoint(Table* table, TableEntryID id, const Vertex* vertex) {
    Graphic* block = BlockGetGraphic(table, id);
    if (!block || !vertex) {
        return;
    }
    // An existing first vertex is moved in place, and a block without vertices gets one. Insertion
    // can fail, so the pointer is tested again before the flags are reduced.
    Vertex* base = block->firstVertex;
    if (base) {
        VertexSet(base, vertex->x, vertex->y, vertex->z);
    } else {
        base = GraphicVertexInsert(block, nullptr, vertex);
    }
    if (base) {
        base->flags &= kBasePointFlags;
    }
}

KDDB_API void BlockSetLayer(Table* table, TableEntryID id, uint16_t layer) {
    if (Graphic* block = BlockGetGraphic(table, id)) {
        block->layer = layer;
    }
}

// Removes the entry without disposing of its graphic here, so fetch the graphic beforehand if it
// is still needed. BlockDispose is the counterpart that disposes of both. An entry without a
// stored name gives 0.
KDDB_API int32_t BlockDelete(Table* table, TableEntryID id) {
    if (!table || !id || !TableEntryStoredName(table, id)) {
        return 0;
    }
    TableEntryDelete(table, id);
    return 1;
}

KDDB_API int32_t BlockDispose(Table* table, TableEntryID id) {
    if (!table || !id || !TableEntryStoredName(table, id)) {
        return 0;
    }
    if (Graphic* block = BlockGetGraphic(table, id)) {
        // The entry lets go of the graphic before it is disposed of, so the table does not refer
        // to a dead graphic while the entry is being deleted.
        TableEntrySetData(table, id, nullptr);
        GraphicDispose(&block);
    }
    TableEntryDelete(table, id);
    return 1;
}
