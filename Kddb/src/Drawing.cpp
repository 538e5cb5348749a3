// Drawings: the record of one open drawing, its tables, its named views and the block search.
#include "kddb/Drawing.h"
#include "DisplayListInternal.h"
#include "LinkInternal.h"
#include "TableInternal.h"
#include "kddb/Undo.h"
#include "kddb/Style.h"

#include "AppRecord.h"
#include "ViewportInternal.h"
#include "BlockWalk.h"
#include "Frame.h"
#include "GraphicInternal.h"
#include "Records.h"
#include "kddb/BrushStyle.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/HostServices.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The space, duplicates and limits numbers are keys into the drawing's variables table. The three
// kLu values are only handed out by DrawingGetCoordSpaceUnit.
constexpr uint16_t kGdSpace = 20536;
constexpr uint16_t kLuName = 20531;
constexpr uint16_t kLuPaper1 = 20532;
constexpr uint16_t kLuPaper2 = 20533;
constexpr uint16_t kReplaceDups = 20581;
constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kLimMax = 20486;

// One row of the list DrawingNew walks. The name is only the ending of the real table name, since
// TableName puts the drawing's unique name in front, and the other two fields go to TableNewEx
// unchanged.
struct TableMaking {
    const char* name;
    uint16_t flags;
    int32_t maxNameLength;
};

// The drawing's tables beside its variables, in the order they are made.
constexpr TableMaking kDrawingTables[] = {
    {"_Views_", 0x2102, 0},           {"_Layers_", 0x2102, 64},      {"_PropertyStyles_", 0x2102, 32},
    {"_LineStyles_", 0x2102, 32},     {"_BrushStyles_", 0x2102, 32}, {"_TemplateSymbols_", 0x2102, 32},
    {"_TemplateMacros_", 0x2102, 32}, {"_AppIDs_", 0x2102, 32},      {"_Blocks_", 0x2102, 32},
    {"_PropertyTrees_", 0x2106, 32},
};

// TableGetHandle finds a table by name alone, so the prefix keeps the tables of two open drawings
// apart: with the unique name "D7", "_Layers_" becomes "D7_Layers_". The drawing and its
// uniqueName must not be null, because a std::string cannot be built from a null pointer.
std::string TableName(const Drawing* drawing, const char* name) {
    return std::string(drawing->uniqueName) + name;
}

// Frees each entry's data block, then the table.
void DisposeWithData(Table* table) {
    TableDestroy(table, 2);
}

// Frees every entry's graphic tree at once, then the table (blocks and style trees).
void DisposeGraphicTable(Table* table) {
    if (!table) {
        return;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        auto* graphic = static_cast<Graphic*>(TableEntryGetData(table, id));
        GraphicDumpAll(&graphic);
        // The entry lets go of its tree here, so the table holds no pointer to freed graphics when
        // it is disposed of below.
        TableEntrySetData(table, id, nullptr);
    }
    TableDispose(&table);
}

// Steps of the families that keep per-drawing state of their own; they hold none yet.

// Whether a graphic below the container (children passing the filter, and the blocks that the
// insertions among them show) inserts the block. `clean` holds blocks searched in full without a
// find, so that blocks inserted many times are searched once.
bool InsertsBlock(Table* blocks, Graphic* container, TableEntryID target, uint32_t filter,
                  kddb::BlockWalkGuard& guard, std::unordered_set<const Graphic*>& clean) {
    // Graphics still to be looked at wait on this list, so deep nesting of groups costs no call
    // depth. The function calls itself only when it steps into another block.
    std::vector<Graphic*> work;
    auto pushChildren = [&](Graphic* parent) {
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(parent, &cursor, 0, filter); child;
             child = GraphicNext(parent, &cursor, 0, filter)) {
            work.push_back(child);
        }
    };
    pushChildren(container);
    while (!work.empty()) {
        Graphic* graphic = work.back();
        work.pop_back();
        // With the root holding an insertion of A, and A holding an insertion of B, a search for B
        // first meets A's id, which differs, then searches A's graphic and finds B there. The id
        // is compared before the block's graphic is fetched, so an insertion of the target counts
        // even if its entry has no graphic.
        if (graphic->kind == GK_INSERT) {
            TableEntryID id = kddb::InsertBlockIdOf(graphic);
            if (id && id == target) {
                return true;
            }
            auto* block = id ? static_cast<Graphic*>(TableEntryGetData(blocks, id)) : nullptr;
            if (block && !clean.count(block)) {
                // A block the search is already inside of counts as empty.
                kddb::BlockScope scope(guard, block);
                if (scope) {
                    if (InsertsBlock(blocks, block, target, filter, guard, clean)) {
                        return true;
                    }
                    // Reached only after the block was searched without a find. This holds even if
                    // a block inside it was skipped for being already under search: that one is
                    // still being worked through further up the calls, and a find there ends the
                    // whole search with true.
                    clean.insert(block);
                }
            }
        }
        // An insertion's own children are looked at too, besides the block it shows.
        pushChildren(graphic);
    }
    return false;
}

} // namespace

namespace kddb {

// The default tree is optional: pass null to get only the app. If it is asked for and there is no
// drawing, null is written, so the caller's variable never keeps an old value.
App* DrawingNotifyTarget(Drawing* drawing, Graphic** defaultTree) {
    if (defaultTree) {
        *defaultTree = drawing ? drawing->defaultTree : nullptr;
    }
    return drawing ? drawing->app : nullptr;
}

App* DrawingApp(const Drawing* drawing) {
    return drawing ? drawing->app : nullptr;
}

// Both arrays are filled in every case. Without a drawing or its variables they receive zeros.
void DrawingLimits(const Drawing* drawing, double min[3], double max[3]) {
    Vertex low{};
    Vertex high{};
    if (drawing && drawing->variables) {
        TableGetVertexVar(drawing->variables, kLimMin, &low);
        TableGetVertexVar(drawing->variables, kLimMax, &high);
    }
    min[0] = low.x;
    min[1] = low.y;
    min[2] = low.z;
    max[0] = high.x;
    max[1] = high.y;
    max[2] = high.z;
}

} // namespace kddb

// Hands back the live record, not a copy, so a write through the result changes the drawing.
KDDB_API DrawingFields* DrawingGetFields(Drawing* drawing) {
    return drawing;
}

KDDB_API App* DrawingGetApp(Drawing* drawing) {
    return kddb::DrawingApp(drawing);
}

// Builds the record in steps: memory, then scale vertex and unique name, then the variables table.
// If one of these fails, what was made before it is freed and null is returned. The unique name
// has to exist before the first table, as every table name starts with it.
KDDB_API Drawing* DrawingNew(void) {
    auto* drawing = static_cast<Drawing*>(KDDBNew(sizeof(Drawing)));
    if (!drawing) {
        return nullptr;
    }
    *drawing = Drawing{};
    drawing->scaleVertex = VertexNewEx(0.0, 0.0, 0.0);
    drawing->uniqueName = kddb::UniqueNameNew();
    if (!drawing->scaleVertex || !drawing->uniqueName) {
        VertexDispose(&drawing->scaleVertex);
        KDDBDispose(drawing->uniqueName);
        KDDBDispose(drawing);
        return nullptr;
    }
    drawing->ownerKind = kddb::kOwnerKindDrawing;
    // Numbering starts at 1 because DrawingSetGraphic takes an id of 0 to mean that the graphic
    // has not been numbered yet.
    drawing->nextGraphicId = 1;

    drawing->variables = TableNewVarEx(TableName(drawing, "_DrawingDefaults_").c_str(), kFirstDrawingVariable,
                                       250, 10, 32, drawing);
    if (!drawing->variables) {
        VertexDispose(&drawing->scaleVertex);
        KDDBDispose(drawing->uniqueName);
        KDDBDispose(drawing);
        return nullptr;
    }
    kddb::VariablesFillDefaults(drawing->variables, kFirstDrawingVariable, kLastDrawingVariable);

    for (const TableMaking& making : kDrawingTables) {
        Table* table =
            TableNewEx(TableName(drawing, making.name).c_str(), making.maxNameLength, making.flags, drawing);
        // Comparing through std::string compares the text, not the two pointers. The brush table
        // starts out with one entry, "Solid".
        if (table && std::string(making.name) == "_BrushStyles_") {
            BrushStyleNew(table, "Solid", BRUSH_HATCH);
        }
    }
    UndoEngineNew(drawing);
    kddb::LinkTableStart(drawing);
    kddb::LinkInstallUndoOperations();
    drawing->bandGridOutOfGrid = 1;
    return drawing;
}

// Takes the drawing apart and sets the caller's pointer to null; a null handle or an empty one is
// ignored. The order matters: tables are found by name, so each has to be fetched before
// uniqueName is freed near the end.
KDDB_API void DrawingDispose(Drawing** handle) {
    if (!handle || !*handle) {
        return;
    }
    Drawing* drawing = *handle;
    platform::Host().BeginWaitCursor();
    // Every graphic goes: none need leave the waiting list one by one.
    drawing->oleWaitingList = nullptr;
    VertexDispose(&drawing->scaleVertex);
    UndoEngineDispose(drawing);

    DisposeWithData(DrawingGetTable(drawing, "_Layers_"));
    DisposeWithData(DrawingGetTable(drawing, "_LineStyles_"));
    if (Table* brushes = DrawingGetTable(drawing, "_BrushStyles_")) {
        TableEntryCursor cursor = 0;
        // Brush data is released entry by entry through its own function while the table still
        // exists, and only then does the table go.
        for (TableEntryID id = TableEntryFirst(brushes, &cursor); id; id = TableEntryNext(brushes, &cursor)) {
            BrushStyleDataDispose(brushes, id);
        }
        DisposeWithData(brushes);
    }
    DisposeWithData(DrawingGetTable(drawing, "_PropertyStyles_"));
    // The default tree may itself be an entry of the style trees. Its pointer is cleared in that
    // case, or the GraphicDispose further down would free the same tree a second time. The test
    // has to come before the style trees are disposed of, since it looks the tree up by its id.
    if (drawing->defaultTree && PropertyTreeGetIDFromGraphic(drawing, drawing->defaultTree)) {
        drawing->defaultTree = nullptr; // an entry of the style trees: it goes with them
    }
    DisposeGraphicTable(DrawingGetTable(drawing, "_PropertyTrees_"));
    if (Table* views = DrawingGetTable(drawing, "_Views_")) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(views, &cursor); id; id = TableEntryNext(views, &cursor)) {
            // A view's data is an Extents box with its own dispose function, so each box is freed
            // here and its entry cleared before the table goes.
            auto* box = static_cast<Extents*>(TableEntryGetData(views, id));
            ExtentsDispose(&box);
            TableEntrySetData(views, id, nullptr);
        }
        TableDispose(&views);
    }
    Table* blocks = DrawingGetTable(drawing, "_Blocks_");
    kddb::BlocksDispose(&blocks);
    if (drawing->variables) {
        // Change notices are turned off first, as the drawing is already partly taken apart at
        // this point.
        TableSetIsNotifyChanges(drawing->variables, 0);
        DisposeWithData(drawing->variables);
        // Functions such as DrawingGetCoordSpace test this pointer, so clearing it makes them
        // return their fallback instead of reading a freed table.
        drawing->variables = nullptr;
    }
    DisposeWithData(DrawingGetTable(drawing, "_TemplateSymbols_"));
    DisposeWithData(DrawingGetTable(drawing, "_TemplateMacros_"));
    DisposeWithData(DrawingGetTable(drawing, "_AppIDs_"));

    GraphicDumpAll(&drawing->root);
    kddb::DisplayListDispose(drawing);
    kddb::LinkTableStop(drawing);
    // Still set only if the tree was not an entry of the style trees; the drawing then frees it
    // itself.
    GraphicDispose(&drawing->defaultTree);
    KDDBDispose(drawing->uniqueName);
    KDDBDispose(drawing->bandGrid);
    kddb::DrawingViewportsDispose(drawing);
    ExtentsDispose(&drawing->previousViewExtents);

    // Read out before the record is freed, because the object is released last, once the record is
    // gone and the caller's pointer is null.
    KddbAttachedObject* attached = drawing->attached;
    KDDBDispose(drawing);
    *handle = nullptr;
    kddb::ReleaseAttachedObject(attached);
    platform::Host().EndWaitCursor();
}

KDDB_API Graphic* DrawingGetGraphic(Drawing* drawing) {
    return drawing ? drawing->root : nullptr;
}

// Makes the graphic the root of the drawing's tree. The former root is only replaced, not freed,
// so the caller must deal with it first. Passing null leaves the drawing without a root.
KDDB_API void DrawingSetGraphic(Drawing* drawing, Graphic* graphic) {
    if (!drawing) {
        return;
    }
    drawing->root = graphic;
    if (!graphic) {
        return;
    }
    // A root's parent is the drawing itself and not another graphic; GF_ROOT marks that case.
    graphic->parent = drawing;
    graphic->flags |= GF_ROOT;
    if (graphic->flags & GF_TEMPORARY) {
        kddb::MarkTree(graphic, GF_TEMPORARY, false);
    }
    // Only a root without an id has its tree numbered. A tree whose root already carries one keeps
    // its ids.
    if (graphic->id == 0) {
        GraphicSetTreeIDs(graphic, drawing);
    }
}

KDDB_API uint32_t DrawingGetNextGraphicID(const Drawing* drawing) {
    return drawing ? drawing->nextGraphicId : 0;
}

// Only ever raises the counter, so ids already given out cannot come round again: with the next id
// at 50, reserving 40 changes nothing and reserving 80 makes it 80.
KDDB_API void DrawingReserveGraphicIDs(Drawing* drawing, uint32_t nextId) {
    if (drawing && drawing->nextGraphicId < nextId) {
        drawing->nextGraphicId = nextId;
    }
}

// Returns null without a drawing, a unique name or a table name. The name is given without the
// drawing's prefix, for example "_Blocks_".
KDDB_API Table* DrawingGetTable(Drawing* drawing, const char* name) {
    if (!drawing || !drawing->uniqueName || !name) {
        return nullptr;
    }
    return TableGetHandle(TableName(drawing, name).c_str());
}

// Picks the first child of the default tree whose regenMethod is 0. If there is none, the first
// child of all serves, and an empty tree gives null.
KDDB_API Graphic* DrawingGetDefaults(Drawing* drawing) {
    if (!drawing || !drawing->defaultTree) {
        return nullptr;
    }
    Graphic* cursor = nullptr;
    Graphic* first = GraphicFirst(drawing->defaultTree, &cursor, 0, 0xFFFFFFFF);
    for (Graphic* child = first; child; child = GraphicNext(drawing->defaultTree, &cursor, 0, 0xFFFFFFFF)) {
        if (child->regenMethod == 0) {
            return child;
        }
    }
    return first;
}

KDDB_API Extents* DrawingGetPreviousViewExtents(Drawing* drawing) {
    return drawing ? drawing->previousViewExtents : nullptr;
}

// Gives the address of the list head inside the record, so the caller can change the head itself.
// The address is valid only as long as the drawing.
KDDB_API Graphic** DrawingGetOleWaitingList(Drawing* drawing) {
    return drawing ? &drawing->oleWaitingList : nullptr;
}

KDDB_API uint16_t DrawingGetCoordSpace(Drawing* drawing) {
    int32_t space = 0;
    if (!drawing || !drawing->variables || !TableGetIntVar(drawing->variables, kGdSpace, &space)) {
        return 0;
    }
    auto value = static_cast<uint16_t>(space);
    // Only 1 counts as the other space. A stored 2 reads as 0, and so does a missing variable.
    return value == 1 ? 1 : 0;
}

// Every value other than 1 is stored as 0, which matches what DrawingGetCoordSpace reads back.
KDDB_API void DrawingSetCoordSpace(Drawing* drawing, uint16_t space) {
    if (drawing && drawing->variables) {
        TableSetIntVar(drawing->variables, kGdSpace, space == 1 ? 1 : 0);
    }
}

// In space 0 the second argument has no effect; it chooses between the two paper values only in
// space 1.
KDDB_API uint16_t DrawingGetCoordSpaceUnit(Drawing* drawing, int32_t secondPaperUnit) {
    if (DrawingGetCoordSpace(drawing) == 0) {
        return kLuName;
    }
    return secondPaperUnit ? kLuPaper2 : kLuPaper1;
}

// The search starts at the root, so a block inserted only by blocks that the drawing itself never
// shows counts as unused. An unknown name or a drawing without a root gives 0.
KDDB_API int32_t DrawingIsBlockUsed(Drawing* drawing, const char* blockName, uint32_t filter) {
    Table* blocks = DrawingGetTable(drawing, "_Blocks_");
    if (!blocks || !blockName || !drawing->root) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    TableEntryID target = TableEntryGetIDFirst(blocks, &cursor, blockName);
    if (!target) {
        return 0;
    }
    kddb::BlockWalkGuard guard;
    // The set holds results for one target and one filter only, so each call starts with a fresh
    // one.
    std::unordered_set<const Graphic*> clean;
    return InsertsBlock(blocks, drawing->root, target, filter, guard, clean) ? 1 : 0;
}

KDDB_API int32_t DrawingReplaceDuplicates(Drawing* drawing) {
    int32_t value = 0;
    if (!drawing || !drawing->variables || !TableGetIntVar(drawing->variables, kReplaceDups, &value)) {
        return 0;
    }
    return value != 0 ? 1 : 0;
}

namespace {

// A new box with the x and y bounds of the given one at z 0.
Extents* FlatCopy(const Extents* source) {
    Extents* box = ExtentsNewEx();
    // Without a source the new box is returned just as ExtentsNewEx made it.
    if (box && source) {
        ExtentsSet(box, source->x1, source->y1, 0.0, source->x2, source->y2, 0.0);
    }
    return box;
}

} // namespace

// The view keeps its own flat copy, so the caller's extents stay with the caller. Once the entry
// exists the box belongs to it; if the entry cannot be made, the box is freed here and 0 is
// returned.
KDDB_API TableEntryID ViewNew(Drawing* drawing, const char* name, const Extents* extents) {
    Table* views = ViewGetHandle(drawing);
    if (!views) {
        return 0;
    }
    Extents* box = FlatCopy(extents);
    if (!box) {
        return 0;
    }
    TableEntryID id = TableEntryNew(views, name, box);
    if (!id) {
        ExtentsDispose(&box);
    }
    return id;
}

KDDB_API int32_t ViewDelete(Drawing* drawing, TableEntryID id) {
    Table* views = ViewGetHandle(drawing);
    if (!views) {
        return 0;
    }
    auto* box = static_cast<Extents*>(TableEntryGetData(views, id));
    // The box is freed and the entry cleared before the entry is deleted, so the table never
    // deletes an entry that still points to freed memory.
    ExtentsDispose(&box);
    TableEntrySetData(views, id, nullptr);
    return TableEntryDelete(views, id);
}

// The result is the view's own box, not a copy. The caller must not dispose of it, and it is gone
// after ViewDelete.
KDDB_API Extents* ViewGetExtents(Drawing* drawing, TableEntryID id) {
    Table* views = ViewGetHandle(drawing);
    return views ? static_cast<Extents*>(TableEntryGetData(views, id)) : nullptr;
}

// An existing box is overwritten in place, so pointers from ViewGetExtents stay valid and show the
// new bounds. A box is made only if the entry has none. The z bounds given are dropped and stored
// as 0.
KDDB_API TableEntryID ViewSetExtents(Drawing* drawing, TableEntryID id, const Extents* extents) {
    Table* views = ViewGetHandle(drawing);
    if (!views || !extents) {
        return 0;
    }
    auto* box = static_cast<Extents*>(TableEntryGetData(views, id));
    if (!box) {
        box = ExtentsNewEx();
        if (!box) {
            return 0;
        }
        // If the entry does not take the new box, nothing else owns it, so it is freed here.
        if (!TableEntrySetData(views, id, box)) {
            ExtentsDispose(&box);
            return 0;
        }
    }
    ExtentsSet(box, extents->x1, extents->y1, 0.0, extents->x2, extents->y2, 0.0);
    return id;
}

KDDB_API Table* ViewGetHandle(Drawing* drawing) {
    return DrawingGetTable(drawing, "_Views_");
}
