// Reading graphic trees back: attribute elements change the state, each IE_NEWGRAPHIC makes an
// engine graphic from the state, and everything up to its IE_ENDGRAPHIC belongs to it.
#include "GraphicData.h"
#include "NativeLoad.h"
#include "SectionSupport.h"

#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/EED.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kd25 {

namespace {

constexpr uint8_t kSection = IS_GRAPHICS;
constexpr int32_t kError = SectionError(IS_GRAPHICS);

// Flag bits that describe a graphic's place in this process (host items, attachment, deletion),
// never what a file says; and the selection states a loaded graphic never takes.
constexpr uint32_t kRunTimeFlags = GF_CNTR_ITEM | GF_SERVER_ITEM | GF_TEMPORARY | GF_DELETED;
constexpr uint32_t kNeverTaken = GF_SELECTED | GF_LINK_SELECTED;

// A vertex is dropped as a repeat only after this many vertices of the same graphic.
constexpr uint32_t kRepeatsKeptBelow = 10;
// The smallest extended-data item in a stream: group and size items.
constexpr uint32_t kSmallestItem = 6;

bool KnownKind(uint8_t kind) {
    switch (kind) {
    case GK_ARC:
    case GK_TEXT:
    case GK_GROUP:
    case GK_DATA:
    case GK_OLE:
    case GK_EED:
    case GK_INSERT:
        return true;
    default:
        return false;
    }
}

// The forms of extended-data values, as the engine keeps them.
enum class ItemForm { None, Word, Text, Binary, Point };

ItemForm FormOf(uint16_t group) {
    switch (group) {
    case 1000:
    case 1001:
    case 1003:
        return ItemForm::Text;
    case 1004:
        return ItemForm::Binary;
    case 1002:
    case 1005:
    case 1040:
    case 1041:
    case 1042:
    case 1070:
    case 1071:
    case 1072:
        return ItemForm::Word;
    default:
        break;
    }
    return IsPointGroup(group) && group % 10 <= 3 ? ItemForm::Point : ItemForm::None;
}

// The ids of the graphics one load made: a dense bit set for the usual small ids, a hash set for
// the rest.
class IdRegistry {
public:
    explicit IdRegistry(Drawing* drawing) : drawing(drawing) {}

    // The id a graphic read with the id takes: 0 (numbered by the drawing) when it was met before.
    uint32_t Take(uint32_t id) {
        if (id == 0 || id == UINT32_MAX || !Insert(id)) {
            return 0;
        }
        DrawingReserveGraphicIDs(drawing, id + 1);
        return id;
    }
    void Note(uint32_t id) {
        if (id != 0) {
            Insert(id);
        }
    }

private:
    static constexpr uint32_t kDenseLimit = 1u << 26;

    bool Insert(uint32_t id) {
        if (id < kDenseLimit) {
            std::size_t word = id / 64;
            if (word >= dense.size()) {
                dense.resize(std::max(word + 1, dense.size() * 2), 0);
            }
            uint64_t bit = uint64_t{1} << (id % 64);
            if (dense[word] & bit) {
                return false;
            }
            dense[word] |= bit;
            return true;
        }
        return sparse.insert(id).second;
    }

    Drawing* drawing;
    std::vector<uint64_t> dense;
    std::unordered_set<uint32_t> sparse;
};

// The graphics that named a style tree the drawing did not have yet (blocks are read before the
// style trees): each keeps the name, and takes the tree's id once the load's sections are read.
// Only graphics found by walking the drawing's trees are looked up, so an entry of a graphic that
// is gone is never followed; and every graphic the reader makes replaces the entry of its address.
class PendingTrees {
public:
    // The graphic's style tree as the reader set it; the name is the tree's while it is unknown.
    void Note(const Graphic* graphic, uint16_t tree, const char* name) {
        if (tree == 0 && name[0] != '\0') {
            names[graphic] = name;
        } else if (!names.empty()) {
            names.erase(graphic);
        }
    }
    void Forget(const Graphic* graphic) { Note(graphic, 0, ""); }

    // Binds the waiting graphics of the drawing's tree, its blocks and its style trees.
    void Resolve(Drawing* drawing) {
        if (names.empty() || !drawing) {
            return;
        }
        std::vector<Graphic*> stack;
        if (Graphic* root = DrawingGetGraphic(drawing)) {
            stack.push_back(root);
        }
        for (const char* tableName : {"_Blocks_", "_PropertyTrees_"}) {
            Table* table = DrawingGetTable(drawing, tableName);
            TableEntryCursor cursor = 0;
            for (TableEntryID id = table ? TableEntryFirst(table, &cursor) : 0; id;
                 id = TableEntryNext(table, &cursor)) {
                if (Graphic* graphic = BlockGetGraphic(table, id)) {
                    stack.push_back(graphic);
                }
            }
        }
        while (!stack.empty() && !names.empty()) {
            Graphic* graphic = stack.back();
            stack.pop_back();
            if (auto found = names.find(graphic); found != names.end()) {
                GraphicSetStyleTreeOnly(graphic, PropertyTreeGetID(drawing, found->second.c_str()));
                names.erase(found);
            }
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(graphic, &cursor, 0, 0xFFFFFFFFu); child;
                 child = GraphicNext(graphic, &cursor, 0, 0xFFFFFFFFu)) {
                stack.push_back(child);
            }
        }
        names.clear();
    }

private:
    std::unordered_map<const Graphic*, std::string> names;
};

// What one load keeps across its sections.
struct LoadState {
    explicit LoadState(Drawing* drawing) : drawing(drawing), ids(drawing) {}
    Drawing* drawing;
    IdRegistry ids;
    PendingTrees trees;
};

LoadState* g_load = nullptr;

// The regen method of a name; a method that this App does not have is entered in its method table
// without a library, as a method whose library is missing is, so that the graphic keeps the name.
TableEntryID MethodFromName(StreamContext& context, const char* name) {
    if (name[0] == '\0' || std::strcmp(name, "Internal") == 0 || !context.app) {
        return 0;
    }
    TableEntryID id = RegenMethodFromName(context.app, name);
    if (id == 0) {
        if (Table* methods = AppGetTable(context.app, "_RegenMethods_")) {
            id = TableEntryNew(methods, name, nullptr);
        }
    }
    return id;
}

int32_t ReadAttribute(StreamContext& context, uint8_t code) {
    Graphic* state = context.stateGraphic;
    GraphicFields* stateFields = GraphicGetFields(state);
    const uint8_t type = context.GetItemType();
    auto need = [&](uint8_t wanted) { return type == wanted; };
    char text[kTextBufferSize];
    switch (code) {
    case IE_LAYER:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 64);
        GraphicSetLayer(state, LayerGetID(context.drawing, text));
        return kResultOk;
    case IE_PENSTYLE:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 32);
        GraphicSetPenStyle(state, LineStyleGetID(LineStyleGetHandle(context.drawing), text));
        return kResultOk;
    case IE_BRUSHSTYLE:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 32);
        GraphicSetBrushStyle(state, BrushStyleGetID(DrawingGetTable(context.drawing, "_BrushStyles_"), text));
        return kResultOk;
    case IE_REGENMETHOD:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 128);
        stateFields->regenMethod = MethodFromName(context, text);
        return kResultOk;
    case IE_INFOSTRING:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 256);
        GraphicSetInfoString(state, text);
        return kResultOk;
    case IE_TEXTFONT:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 256);
        GraphicSetTextFont(state, text);
        return kResultOk;
    case IE_STYLETREE:
        if (!need(IT_NSTRING)) {
            return kError;
        }
        context.GetNString(text, 64);
        context.stateTree =
            std::strcmp(text, "UNDEFINED") == 0 ? 0 : PropertyTreeGetID(context.drawing, text);
        // A tree the drawing lacks may come later in the stream.
        std::strcpy(context.stateTreeName,
                    context.stateTree == 0 && std::strcmp(text, "UNDEFINED") != 0 ? text : "");
        return kResultOk;
    case IE_PENCOLOR:
    case IE_BRUSHCOLOR:
    case IE_GRAPHICFLAGS:
    case IE_DATABASEID: {
        if (!need(IT_DWORD)) {
            return kError;
        }
        uint32_t value = context.GetDword();
        if (code == IE_PENCOLOR) {
            GraphicSetPenColor(state, value);
        } else if (code == IE_BRUSHCOLOR) {
            GraphicSetBrushColor(state, value);
        } else if (code == IE_GRAPHICFLAGS) {
            context.stateFlags = value;
        } else {
            GraphicSetID(state, value);
        }
        return kResultOk;
    }
    case IE_PENWIDTH:
    case IE_PENSCALE:
    case IE_BRUSHANGLE:
    case IE_BRUSHSCALE: {
        if (!need(IT_FLOAT)) {
            return kError;
        }
        double value = context.GetFloat();
        if (code == IE_PENWIDTH) {
            GraphicSetPenWidth(state, value);
        } else if (code == IE_PENSCALE) {
            GraphicSetPenScale(state, value);
        } else if (code == IE_BRUSHANGLE) {
            GraphicSetBrushAngle(state, value);
        } else {
            GraphicSetBrushScale(state, value);
        }
        return kResultOk;
    }
    case IE_CLOSED:
    case IE_GRAPHICKIND:
    case IE_SCALESYSTEM: {
        if (!need(IT_BYTE)) {
            return kError;
        }
        uint8_t value = context.GetByte();
        if (code == IE_CLOSED) {
            stateFields->closed = value != 0 ? 1 : 0;
        } else if (code == IE_SCALESYSTEM) {
            GraphicSetScaleSystem(state, value);
        } else if (KnownKind(value)) {
            stateFields->kind = value;
        } else {
            return kError;
        }
        return kResultOk;
    }
    case IE_VERTEXFLAGS:
        if (need(IT_WORD)) {
            context.stateVertex->flags = context.GetWord();
        } else if (need(IT_BYTE)) {
            context.stateVertex->flags = context.GetByte();
        } else {
            return kError;
        }
        return kResultOk;
    case IE_TEXTSTYLE:
    case IE_TEXTFORMAT:
        if (!need(IT_WORD)) {
            return kError;
        }
        if (code == IE_TEXTSTYLE) {
            GraphicSetTextStyle(state, context.GetWord());
        } else {
            GraphicSetTextFormat(state, context.GetWord());
        }
        return kResultOk;
    default:
        return kError;
    }
}

int32_t ReadExtents(StreamContext& context, Graphic* graphic) {
    const uint8_t type = context.GetItemType();
    if (type != IT_EXTENTS2D && type != IT_EXTENTS3D) {
        return kError;
    }
    double b[6];
    const bool finite = context.GetExtentsPayload(type, b);
    GraphicSetExtentsDirty(graphic, 1);
    if (finite) {
        ExtentsSet(GraphicGetFields(graphic), b[0], b[2], b[4], b[1], b[3], b[5]);
    }
    return kResultOk;
}

int32_t ReadExtendedItem(StreamContext& context, Table* items) {
    if (context.GetItemType() != IT_WORD) {
        return kError;
    }
    const uint16_t group = context.GetWord();
    if (context.GetItemType() != IT_WORD) {
        return kError;
    }
    const uint16_t size = context.GetWord();
    const ItemForm form = FormOf(group);
    if (size == 0) {
        if (context.GetItemType() != IT_DWORD) {
            return kError;
        }
        uint32_t word = context.GetDword();
        // Only values that the engine keeps in the data word may come as one; anything else
        // would be taken for a pointer.
        if (form == ItemForm::Word) {
            EEDNew(items, group, reinterpret_cast<void*>(static_cast<uintptr_t>(word)));
        }
        return kResultOk;
    }
    if (IsPointGroup(group)) {
        if (context.GetElement(kSection) != IE_ADDVERTEX) {
            return kError;
        }
        Vertex* point = VertexNewEx(0.0, 0.0, 0.0);
        if (!point) {
            return kResultNoVertexMemory;
        }
        int32_t result = kResultOk;
        try {
            result = ReadVertexItem(context, point);
        } catch (...) {
            VertexDispose(&point);
            throw;
        }
        if (result != kResultOk || form != ItemForm::Point || !EEDNew(items, group, point)) {
            VertexDispose(&point);
        }
        return result;
    }
    if (!context.DataSizeFits(size)) {
        return kError;
    }
    auto* block = static_cast<unsigned char*>(KDDBNew(size));
    if (!block) {
        context.Skip(size);
        return kResultOk;
    }
    context.archive->ReadExact(block, size);
    // A text must end within its item, a binary chunk must hold the length it states.
    const bool sound = (form == ItemForm::Text && block[size - 1] == '\0') ||
                       (form == ItemForm::Binary && block[0] == size - 1);
    if (!sound || !EEDNew(items, group, block)) {
        KDDBDispose(block);
    }
    return kResultOk;
}

int32_t ReadExtendedData(StreamContext& context, Graphic* holder) {
    auto* items = static_cast<Table*>(GraphicGetFields(holder)->data);
    const uint32_t count = context.GetDword();
    if (!items || count > context.Remaining() / kSmallestItem) {
        return kError;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t result = ReadExtendedItem(context, items);
        if (result != kResultOk) {
            return result;
        }
    }
    return kResultOk;
}

int32_t ReadInsertData(StreamContext& context, Graphic* insertion) {
    char name[32];
    context.GetNString(name, sizeof name);
    Table* blocks = BlocksFromDrawing(context.drawing);
    TableEntryID id = BlocksFindBlock(blocks, name);
    if (id == 0 && blocks && name[0] != '\0') {
        Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (g_load) {
            g_load->trees.Forget(block);
        }
        id = block ? BlocksAddBlock(blocks, name, block) : 0;
        if (block && id == 0) {
            GraphicDispose(&block);
        }
    }
    InsertSetDataEx(insertion, blocks, id);
    context.GetItemType();
    InsertSetFlags(insertion, context.GetByte());
    return kResultOk;
}

int32_t ReadData(StreamContext& context, Graphic* graphic, bool& cacheTaken) {
    context.GetItemType(); // the item type of the data is not examined
    GraphicFields* fields = GraphicGetFields(graphic);
    switch (fields->kind) {
    case GK_ARC: {
        const uint32_t size = context.GetDword();
        ArcCache cache;
        if (size == kArcCacheSize && ArcCacheFrom(graphic, cache)) {
            cache.major = context.GetDouble();
            cache.minor = context.GetDouble();
            cache.start = context.GetDouble();
            cache.end = context.GetDouble();
            cache.rotation = context.GetDouble();
            cache.flipped = context.GetByte();
            cacheTaken = ArcCacheTo(graphic, cache);
            return kResultOk;
        }
        if (size > context.Remaining()) {
            return kError;
        }
        context.Skip(size);
        return kResultOk;
    }
    case GK_OLE: {
        context.GetDword();
        const uint32_t item = context.GetDword();
        return OleItemAwait(graphic, context.drawing, context.app, item) ? kResultOk : kResultNoVertexMemory;
    }
    case GK_EED:
        return ReadExtendedData(context, graphic);
    case GK_INSERT:
        return ReadInsertData(context, graphic);
    default: {
        const uint32_t size = context.GetDword();
        if (!context.DataSizeFits(size)) {
            return kError;
        }
        void* block = size ? KDDBNew(size) : nullptr;
        if (size && !block) {
            context.Skip(size);
            return kResultOk;
        }
        if (size) {
            context.archive->ReadExact(block, size);
        }
        KDDBDispose(fields->data);
        fields->data = block;
        fields->dataSize = size;
        return kResultOk;
    }
    }
}

// The graphic takes the current style tree.
void TakeStateTree(StreamContext& context, Graphic* graphic) {
    GraphicSetStyleTreeOnly(graphic, context.stateTree);
    if (g_load) {
        g_load->trees.Note(graphic, context.stateTree, context.stateTreeName);
    }
}

// A new graphic from the state, not yet in its parent; none when memory runs out.
Graphic* NewFromState(StreamContext& context) {
    Graphic* state = context.stateGraphic;
    const GraphicFields* stateFields = GraphicGetFields(state);
    Graphic* graphic = GraphicNewEx(stateFields->kind, state, 0);
    if (!graphic) {
        return nullptr;
    }
    GraphicFields* fields = GraphicGetFields(graphic);
    if (fields->kind == GK_EED) {
        // The engine copies no styles to an extended-data holder, but the stream gives it the
        // state's attributes as it gives them to every other graphic that is not a data block.
        fields->kind = GK_GROUP;
        GraphicSetStyles(graphic, state);
        fields->kind = GK_EED;
    }
    // A graphic read is live whatever the stream says.
    prGraphicSetFlags(graphic, (context.stateFlags & ~(kNeverTaken | kRunTimeFlags | GF_ROOT)) | GF_NORMAL);
    // The engine copies text values only between texts; a custom entity keeps its own as well.
    // (Stored before the graphic takes its style tree, so that they are stored as they are.)
    if (fields->regenMethod != 0) {
        GraphicSetTextStyle(graphic, GraphicGetTextStyle(state));
        GraphicSetTextFormat(graphic, GraphicGetTextFormat(state));
    }
    TakeStateTree(context, graphic);
    fields->closed = stateFields->closed;
    const uint32_t stateId = GraphicGetID(state);
    if (uint32_t id = g_load ? g_load->ids.Take(stateId) : stateId) {
        GraphicSetID(graphic, id);
    }
    if (context.drawing) {
        GraphicAttach(graphic, context.drawing);
    }
    GraphicSetExtentsDirty(graphic, 1);
    return graphic;
}

// The outermost graphic of a tree: the context's root graphic takes the state. Its place (a root
// of the drawing, live) stays its own whatever the stream says.
void TakeStateIntoRoot(StreamContext& context, Graphic* root) {
    GraphicSetStyles(root, context.stateGraphic);
    constexpr uint32_t kOwn = kRunTimeFlags | GF_NORMAL | GF_ROOT;
    const uint32_t flags = (context.stateFlags & ~(kNeverTaken | kOwn)) | (prGraphicGetFlags(root) & kOwn);
    prGraphicSetFlags(root, flags);
    TakeStateTree(context, root);
    GraphicSetExtentsDirty(root, 1);
}

// Disposes of a graphic that was read but not added; it is disposed of as a part of the drawing, so
// that it leaves the drawing's lists (the OLE graphics waiting for their items).
void Discard(StreamContext& context, Graphic*& graphic) {
    if (context.drawing) {
        GraphicAttach(graphic, context.drawing);
    }
    GraphicDispose(&graphic);
}

int32_t ReadContents(StreamContext& context, Graphic* graphic, bool& cacheTaken);

// IE_NEWGRAPHIC inside the graphic (none: the outermost graphic).
int32_t ReadNewGraphic(StreamContext& context, Graphic* parent) {
    if (context.inGraphics && context.depth == 2 && !context.ProgressStep()) {
        return kResultUserAbort;
    }
    if (context.depth >= kMaxGraphicNesting) {
        return kError;
    }
    ++context.depth;
    Graphic* graphic = parent ? NewFromState(context) : context.root;
    if (!graphic) {
        return parent ? kResultNoVertexMemory : kError;
    }
    if (!parent) {
        TakeStateIntoRoot(context, graphic);
    }
    const uint32_t fileFlags = context.stateFlags;
    const bool regenData = (context.options & FF_REGENDATA) != 0;
    if (!regenData) {
        GraphicSetDirty(graphic, 1);
    }
    bool cacheTaken = false;
    int32_t result = kResultOk;
    try {
        result = ReadContents(context, graphic, cacheTaken);
    } catch (...) {
        if (parent) {
            Discard(context, graphic);
        }
        throw;
    }
    if (result != kResultOk) {
        if (parent) {
            Discard(context, graphic);
        }
        return result;
    }
    if (regenData) {
        // Adding the vertices marked the graphic; the stream says whether it is current. An arc
        // whose cache did not come with it is regenerated in any case.
        const bool stale = (fileFlags & GF_REGEN) || (GraphicGetFields(graphic)->kind == GK_ARC && !cacheTaken);
        GraphicSetDirty(graphic, stale ? 1 : 0);
    }
    if (!parent) {
        GraphicSetExtentsDirty(graphic, 1);
        return kResultOk;
    }
    const bool numbered = GraphicGetID(graphic) != 0;
    if (context.drawing) {
        GraphicAttach(graphic, nullptr);
    }
    if (!GraphicAdd(parent, graphic)) {
        Discard(context, graphic);
        return kResultOk;
    }
    if (!numbered && g_load) {
        g_load->ids.Note(GraphicGetID(graphic));
    }
    if ((context.options & FF_EXTENTS) && ExtentsValid(GraphicGetFields(graphic))) {
        ExtentsSetDirtyOnly(GraphicGetFields(graphic), 0);
    }
    return kResultOk;
}

// Elements up to the graphic's IE_ENDGRAPHIC (for none: up to the end of the outermost graphic).
int32_t ReadContents(StreamContext& context, Graphic* graphic, bool& cacheTaken) {
    Vertex work{};
    Vertex* last = nullptr;
    uint32_t added = 0;
    const GraphicFields* fields = GraphicGetFields(graphic);
    const bool mayDropRepeats = fields && (context.options & FF_SKIPREPEATS) && fields->regenMethod == 0 &&
                                fields->kind != GK_TEXT && fields->kind != GK_ARC && fields->kind != GK_OLE;
    for (;;) {
        const uint8_t code = context.GetElement(kSection);
        int32_t result = kResultOk;
        switch (code) {
        case IE_ADDVERTEX: {
            if (!graphic) {
                return kError;
            }
            work.flags = context.stateVertex->flags;
            result = ReadVertexItem(context, &work);
            if (result != kResultOk) {
                return result;
            }
            if (mayDropRepeats && added > kRepeatsKeptBelow && last && VertexEqual(&work, last)) {
                if (context.Tracing()) {
                    context.TraceText(": Vertex not added!");
                }
                break;
            }
            last = GraphicVertexAdd(graphic, &work);
            if (!last) {
                return kResultNoVertexMemory;
            }
            ++added;
            break;
        }
        case IE_ADDEXTENTS:
            if (!graphic) {
                return kError;
            }
            result = ReadExtents(context, graphic);
            break;
        case IE_ADDDATA:
            if (!graphic) {
                return kError;
            }
            result = ReadData(context, graphic, cacheTaken);
            break;
        case IE_NEWGRAPHIC:
            result = ReadNewGraphic(context, graphic);
            if (result == kResultOk && !graphic) {
                return kResultOk; // the outermost graphic is complete
            }
            break;
        case IE_ENDGRAPHIC:
            return kResultOk;
        default:
            result = ReadAttribute(context, code);
            break;
        }
        if (result != kResultOk) {
            return result;
        }
    }
}

} // namespace

GraphicLoadScope::GraphicLoadScope(StreamContext& context) : owner(g_load == nullptr) {
    if (owner) {
        g_load = new LoadState(context.drawing);
    }
}

GraphicLoadScope::~GraphicLoadScope() {
    if (owner) {
        g_load->trees.Resolve(g_load->drawing);
        delete g_load;
        g_load = nullptr;
    }
}

int32_t ReadVertexItem(StreamContext& context, Vertex* vertex) {
    double xyz[3];
    if (!context.GetVertexPayload(context.GetItemType(), xyz) || !std::isfinite(xyz[0]) ||
        !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
        return kError;
    }
    VertexSet(vertex, xyz[0], xyz[1], xyz[2]);
    return kResultOk;
}

int32_t ReadGraphic(StreamContext& context, Graphic* graphic) {
    GraphicLoadScope scope(context);
    bool cacheTaken = false;
    return ReadContents(context, graphic, cacheTaken);
}

int32_t ReadGraphics(StreamContext& context) {
    GraphicLoadScope scope(context);
    const uint32_t total = context.GetDword();
    context.ProgressStart(kLoadingText + IS_GRAPHICS,
                          static_cast<int32_t>(std::min<uint32_t>(total, INT32_MAX)), kTreeProgressThreshold);
    if (!context.root && context.drawing) {
        context.root = DrawingGetGraphic(context.drawing);
    }
    if (!MakeTreeState(context)) {
        return kResultNoVertexMemory;
    }
    const int32_t result = RunTree(context, true, [&] { return ReadGraphic(context, nullptr); });
    context.progressTotal = 0;
    return result;
}

int32_t ReadBlockTable(StreamContext& context, Table* table, uint32_t textId) {
    GraphicLoadScope scope(context);
    const auto section = static_cast<uint8_t>(textId & 0xFF);
    const int32_t error = SectionError(section);
    const uint32_t count = context.GetDword();
    context.ProgressStart(textId, static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)),
                          kTreeProgressThreshold);
    Graphic* const savedRoot = context.root;
    const int32_t depth = context.depth;
    int32_t result = kResultOk;
    for (uint32_t i = 0; i < count && result == kResultOk; ++i) {
        if (!GetElementItem(context, section, IE_BLOCKNAME, IT_NSTRING)) {
            result = error;
            break;
        }
        char name[32];
        context.GetNString(name, sizeof name);
        if (!MakeTreeState(context)) {
            result = kResultNoVertexMemory;
            break;
        }
        TableEntryID id = BlocksFindBlock(table, name);
        Graphic* root = id ? BlockGetGraphic(table, id) : nullptr;
        const bool isNew = root == nullptr;
        if (isNew) {
            root = GraphicNewEx(GK_GROUP, nullptr, 1);
            if (root && g_load) {
                g_load->trees.Forget(root);
            }
            // Read as a part of the drawing, so that a graphic of the tree that is disposed of
            // leaves the drawing's lists.
            if (root && context.drawing) {
                GraphicAttach(root, context.drawing);
            }
        } else {
            Graphic* childCursor = nullptr;
            while (Graphic* child = GraphicFirst(root, &childCursor, 0, 0xFFFFFFFFu)) {
                GraphicDelete(root, child);
                GraphicDispose(&child);
            }
            Vertex* vertexCursor = nullptr;
            while (Vertex* v = GraphicVertexFirst(root, &vertexCursor, 0, 0xFFFF)) {
                GraphicVertexDelete(root, v);
                VertexDispose(&v);
            }
        }
        if (!root) {
            DisposeTreeState(context);
            result = kResultNoVertexMemory;
            break;
        }
        context.root = root;
        try {
            result = RunTree(context, false, [&] { return ReadGraphic(context, nullptr); });
        } catch (...) {
            context.root = savedRoot;
            if (isNew) {
                GraphicDispose(&root);
            }
            throw;
        }
        context.root = savedRoot;
        if (result == kResultOk && !context.ProgressStep()) {
            result = kResultUserAbort;
        }
        if (isNew && (!table || !BlocksAddBlock(table, name, root))) {
            GraphicDispose(&root);
        }
    }
    context.root = savedRoot;
    context.depth = depth;
    context.progressTotal = 0;
    return result;
}

} // namespace kd25
