// Writing graphic trees: the drawing's graphics (IS_GRAPHICS) and the trees of blocks and style
// trees (IS_BLOCKS, IS_PROPERTYTREES). Each tree is encoded against a fresh state; a graphic
// carries only the attributes that differ from what was written before it.
#include "GraphicData.h"
#include "NativeLoad.h"

#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/EED.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/Archive.h"

#include <cmath>
#include <cstring>

namespace kd25 {

namespace {

// Each element of a tree is tagged with this section code, also when the tree belongs to a block
// table, because the reader's tree loop asks for its elements under IS_GRAPHICS whatever section
// holds the tree. Only the block names in WriteBlockTable carry the table's own section code.
constexpr uint8_t kSection = IS_GRAPHICS;

// A graphic's own style values and those of the state it is compared with.
struct OwnValues {
    // Both sets are copies taken at construction. Later setter calls on the state do not show in
    // current, so a snapshot serves for one comparison of each value and the next graphic needs a
    // new one.
    OwnValues(const Graphic* graphic, const Graphic* state) {
        GraphicGetOwnStyles(graphic, &mine);
        GraphicGetOwnStyles(state, &current);
    }
    GraphicStyleValues mine;
    GraphicStyleValues current;
};

// The info and font texts of a graphic, read with its style tree set aside so that they are its own.
struct OwnTexts {
    char info[kTextBufferSize] = "";
    char font[kTextBufferSize] = "";
};

// Only the texts that may be written are read: a text whose id equals the state's is the same text.
void ReadOwnTexts(const Graphic* graphic, const OwnValues& values, OwnTexts& texts, bool withFont) {
    // A text that is skipped here stays empty in the buffer. That does no harm only because the
    // code that writes it repeats the same id test before it looks at the buffer.
    if (values.mine.infoTextId != values.current.infoTextId) {
        GraphicGetOwnInfoString(graphic, texts.info, sizeof texts.info);
    }
    if (withFont && values.mine.textFontId != values.current.textFontId) {
        GraphicGetOwnTextFont(graphic, texts.font, sizeof texts.font);
    }
}

// The current tree is kept in the context and not on the state graphic, so the comparison is with
// context.stateTree and values.current.styleTree plays no part.
void WriteStyleTree(StreamContext& context, const OwnValues& values) {
    const uint16_t tree = values.mine.styleTree;
    if (tree == context.stateTree) {
        return;
    }
    // Tree 0 is written as the word UNDEFINED, which the reader turns back into 0. Without it, a
    // graphic with no tree that follows one with a tree would inherit that tree.
    char name[kTextBufferSize] = "UNDEFINED";
    if (tree != 0) {
        // The default word is cleared first, so that a lookup that fills in nothing does not write
        // an existing tree as UNDEFINED.
        name[0] = '\0';
        TableEntryGetName(DrawingGetTable(context.drawing, "_PropertyTrees_"), tree, name, 32);
    }
    context.PutElementNString(kSection, IE_STYLETREE, name, 31);
    context.stateTree = tree;
}

// Ids are compared but the name is written, since the reader finds the layer by name in its own
// drawing. The state then takes the id, so a run of graphics on one layer names it once.
void WriteLayer(StreamContext& context, const OwnValues& values, Graphic* state) {
    if (values.mine.layer == values.current.layer) {
        return;
    }
    char name[64] = "";
    LayerGetName(context.drawing, values.mine.layer, name, sizeof name);
    context.PutElementNString(kSection, IE_LAYER, name, 63);
    GraphicSetLayer(state, values.mine.layer);
}

void WriteInfo(StreamContext& context, const OwnValues& values, Graphic* state, const OwnTexts& own) {
    if (values.mine.infoTextId == values.current.infoTextId) {
        return;
    }
    char current[kTextBufferSize] = "";
    GraphicGetInfoString(state, current, sizeof current);
    // Different ids do not prove different texts, so the texts themselves decide. When they match,
    // nothing is written and the state keeps its own id.
    if (std::strcmp(own.info, current) == 0) {
        return;
    }
    context.PutElementNString(kSection, IE_INFOSTRING, own.info, kTextMax);
    GraphicSetInfoString(state, own.info);
}

// The id indexes this App's method table, so the name goes to the stream. The reader maps an empty
// name and "Internal" to 0 and enters a name it does not know in its table.
void WriteRegenMethod(StreamContext& context, Graphic* graphic, Graphic* state) {
    const uint16_t method = GraphicGetFields(graphic)->regenMethod;
    GraphicFields* stateFields = GraphicGetFields(state);
    if (method == stateFields->regenMethod) {
        return;
    }
    char name[128] = "";
    RegenMethodName(context.app, method, name, sizeof name);
    context.PutElementNString(kSection, IE_REGENMETHOD, name, 127);
    stateFields->regenMethod = method;
}

// The style values of step 2c, compared with the state and written where they differ.
void WriteStyles(StreamContext& context, Graphic* graphic) {
    Graphic* state = context.stateGraphic;
    const GraphicFields* fields = GraphicGetFields(graphic);
    GraphicFields* stateFields = GraphicGetFields(state);
    const OwnValues values(graphic, state);
    const GraphicStyleValues& mine = values.mine;
    const GraphicStyleValues& current = values.current;
    // Text values are written only for texts and for graphics with a regen method. For the others
    // the state keeps the last text values written: after a text with style 4 and a plain group
    // with style 0, another text with style 4 writes no style.
    const bool textual = fields->kind == GK_TEXT || fields->regenMethod != 0;
    OwnTexts own;
    ReadOwnTexts(graphic, values, own, textual);

    // Any nonzero value counts as closed, so 1 and 2 compare as equal and the stream holds only 0
    // or 1, as the reader stores it.
    if ((fields->closed != 0) != (stateFields->closed != 0)) {
        context.PutElementByte(kSection, IE_CLOSED, fields->closed != 0 ? 1 : 0);
        stateFields->closed = fields->closed != 0 ? 1 : 0;
    }
    if (mine.scaleSystem != current.scaleSystem) {
        context.PutElementByte(kSection, IE_SCALESYSTEM, mine.scaleSystem);
        GraphicSetScaleSystem(state, mine.scaleSystem);
    }
    if (mine.penColor != current.penColor) {
        context.PutElementDword(kSection, IE_PENCOLOR, mine.penColor);
        GraphicSetPenColor(state, mine.penColor);
    }
    if (mine.brushColor != current.brushColor) {
        context.PutElementDword(kSection, IE_BRUSHCOLOR, mine.brushColor);
        GraphicSetBrushColor(state, mine.brushColor);
    }
    // One row per float attribute: where the value sits in the snapshot, its element code, and the
    // setter that brings the state up to date. A row must name the same attribute in all three
    // places, or the state drifts from what the reader holds.
    struct FloatValue {
        float GraphicStyleValues::*field;
        uint8_t code;
        void (*set)(Graphic*, double);
    };
    static constexpr FloatValue kFloats[] = {
        {&GraphicStyleValues::penWidth, IE_PENWIDTH, GraphicSetPenWidth},
        {&GraphicStyleValues::penScale, IE_PENSCALE, GraphicSetPenScale},
        {&GraphicStyleValues::brushAngle, IE_BRUSHANGLE, GraphicSetBrushAngle},
        {&GraphicStyleValues::brushScale, IE_BRUSHSCALE, GraphicSetBrushScale},
    };
    for (const FloatValue& value : kFloats) {
        double wanted = mine.*value.field;
        double stateValue = current.*value.field;
        // The comparison is exact, with no tolerance. Widening a float to double loses nothing, so
        // even the smallest difference is written and the reader gets the value itself.
        if (wanted != stateValue) {
            context.PutElementFloat(kSection, value.code, mine.*value.field);
            value.set(state, wanted);
        }
    }
    // Style ids belong to this drawing's tables, so pen and brush styles travel by name while the
    // state keeps the id for the next comparison.
    if (mine.penStyle != current.penStyle) {
        char name[32] = "";
        LineStyleGetName(LineStyleGetHandle(context.drawing), mine.penStyle, name, sizeof name);
        context.PutElementNString(kSection, IE_PENSTYLE, name, 31);
        GraphicSetPenStyle(state, mine.penStyle);
    }
    if (mine.brushStyle != current.brushStyle) {
        char name[32] = "";
        BrushStyleGetName(DrawingGetTable(context.drawing, "_BrushStyles_"), mine.brushStyle, name,
                          sizeof name);
        context.PutElementNString(kSection, IE_BRUSHSTYLE, name, 31);
        GraphicSetBrushStyle(state, mine.brushStyle);
    }
    if (textual) {
        if (mine.textStyle != current.textStyle) {
            context.PutElementWord(kSection, IE_TEXTSTYLE, mine.textStyle);
            GraphicSetTextStyle(state, mine.textStyle);
        }
        if (mine.textFormat != current.textFormat) {
            context.PutElementWord(kSection, IE_TEXTFORMAT, mine.textFormat);
            GraphicSetTextFormat(state, mine.textFormat);
        }
        // Interned texts: equal ids are equal texts.
        if (mine.textFontId != current.textFontId) {
            char face[kTextBufferSize] = "";
            GraphicGetTextFont(state, face, sizeof face);
            // The font is settled as the info text is: ids first, then the characters, because two
            // ids may still stand for the same face.
            if (std::strcmp(own.font, face) != 0) {
                context.PutElementNString(kSection, IE_TEXTFONT, own.font, kTextMax);
                GraphicSetTextFont(state, own.font);
            }
        }
    }
    WriteLayer(context, values, state);
    WriteInfo(context, values, state, own);
    WriteRegenMethod(context, graphic, state);
}

// The byte count comes first as the item of IE_ADDDATA, and the raw bytes follow with no item type
// of their own. The reader allocates exactly that count.
void WriteBytes(StreamContext& context, const void* data, uint32_t size) {
    context.PutElementDword(kSection, IE_ADDDATA, size);
    if (size > 0) {
        context.archive->Write(data, size);
    }
}

void WriteArcData(StreamContext& context, const Graphic* arc) {
    ArcCache cache;
    // Without a cache no data element is written. The reader then finds that no cache came and,
    // with regeneration data in use, marks the arc for regeneration.
    if (!ArcCacheFrom(arc, cache)) {
        return;
    }
    // The size must equal the bytes that follow: five doubles of 8 and one byte make 41. The
    // reader takes the fields in this same order and skips the data if the size is any other
    // number.
    context.PutElementDword(kSection, IE_ADDDATA, kArcCacheSize);
    context.PutDouble(cache.major);
    context.PutDouble(cache.minor);
    context.PutDouble(cache.start);
    context.PutDouble(cache.end);
    context.PutDouble(cache.rotation);
    context.PutByte(cache.flipped);
}

void WriteExtendedData(StreamContext& context, Graphic* holder) {
    auto* items = static_cast<Table*>(GraphicGetFields(holder)->data);
    // The number here counts items, not bytes, and the reader loops exactly that often. Each entry
    // of the table must therefore write one complete item below.
    context.PutElementDword(kSection, IE_ADDDATA, TableCount(items));
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(items, &cursor); id; id = TableEntryNext(items, &cursor)) {
        uint16_t group = EEDGetGroup(items, id);
        uint32_t size = EEDGetSize(items, id);
        void* value = TableEntryGetData(items, id);
        context.PutItemType(IT_WORD);
        context.PutWord(group);
        context.PutItemType(IT_WORD);
        context.PutWord(static_cast<uint16_t>(size));
        // Size 0 means that the value is held in the pointer itself, so its low 32 bits are
        // written and nothing is dereferenced. This test must come before the point test, as it
        // does in the reader.
        if (size == 0) {
            context.PutItemType(IT_DWORD);
            context.PutDword(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
        } else if (IsPointGroup(group)) {
            // A point goes out as a vertex element, not as the bytes of the Vertex structure. The
            // size written before it only has to be nonzero, since the reader goes by the group:
            // 1010 with any nonzero size is followed by IE_ADDVERTEX.
            const auto* point = static_cast<const Vertex*>(value);
            context.PutElementVertex(kSection, IE_ADDVERTEX, point->x, point->y, point->z);
        } else {
            // The bytes go out as stored. The reader keeps a text only if its last byte is zero,
            // and a binary chunk only if its first byte equals the size less one, so a chunk of 5
            // bytes starts with 4.
            context.archive->Write(value, size);
        }
    }
}

// The block is named and not numbered, so an insertion may precede its block: the reader enters an
// empty group under a name it does not find. An insertion without a block writes an empty name,
// for which no block is made.
void WriteInsertData(StreamContext& context, Graphic* insertion) {
    char name[32] = "";
    Table* blocks = BlocksFromDrawing(context.drawing);
    TableEntryID block = InsertGetBlockID(insertion);
    if (blocks && block) {
        TableEntryGetName(blocks, block, name, sizeof name);
    }
    context.PutElementNString(kSection, IE_ADDDATA, name, 31);
    context.PutItemType(IT_BYTE);
    context.PutByte(InsertGetFlags(insertion));
}

void WriteData(StreamContext& context, Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    // No data means no IE_ADDDATA element at all, so the functions called below can rely on a data
    // pointer that is not null.
    if (fields->dataSize == 0 || !fields->data) {
        return;
    }
    switch (fields->kind) {
    case GK_ARC:
        // The cache is written only when regeneration data is saved and the arc is current. A
        // stale arc goes without it and is regenerated after loading.
        if ((context.options & FF_REGENDATA) && !(fields->flags & GF_REGEN)) {
            WriteArcData(context, graphic);
        }
        break;
    case GK_GROUP:
        // The data of a group that serves as a container or server item is left out. Those flags
        // describe its place in this process, and the reader strips them too.
        if (!(fields->flags & (GF_CNTR_ITEM | GF_SERVER_ITEM))) {
            WriteBytes(context, fields->data, fields->dataSize);
        }
        break;
    case GK_TEXT:
    case GK_DATA:
        WriteBytes(context, fields->data, fields->dataSize);
        break;
    case GK_OLE:
        context.PutElementItem(kSection, IE_ADDDATA, IT_OLEITEM);
        // The reader skips the mark and uses only the number after it. An object without an item
        // has number -1, which is written as 0xFFFFFFFF.
        context.PutDword(kOleItemMark);
        context.PutDword(static_cast<uint32_t>(OleItemNumberOf(graphic)));
        break;
    case GK_EED:
        WriteExtendedData(context, graphic);
        break;
    case GK_INSERT:
        WriteInsertData(context, graphic);
        break;
    default:
        break;
    }
}

// The child filter of the graphic's direct children.
uint32_t ChildFilterOf(const StreamContext& context, const Graphic* graphic) {
    // The caller's filter holds only for the direct children of the drawing's root. Deeper levels,
    // and the trees of blocks and style trees, use GF_NORMAL.
    return context.inGraphics && graphic == context.root ? context.childFilter : GF_NORMAL;
}

} // namespace

// Writer and reader both start each tree from this state. An attribute equal to its starting value
// is never written, so a changed default here changes what existing streams mean. An earlier state
// is disposed of first, which lets callers make one tree after another.
bool MakeTreeState(StreamContext& context) {
    DisposeTreeState(context);
    context.stateGraphic = GraphicNewEx(GK_TEXT, nullptr, 1);
    context.stateVertex = VertexNewEx(0.0, 0.0, 0.0);
    // Either half may be missing when memory runs out. The other is freed, so that no caller meets
    // a half-made state.
    if (!context.stateGraphic || !context.stateVertex) {
        DisposeTreeState(context);
        return false;
    }
    // The flags start as the engine gives them to a new graphic, not as 0, so a graphic with just
    // those flags writes no flag element.
    context.stateFlags = prGraphicGetFlags(context.stateGraphic);
    context.stateTree = 0;
    context.stateTreeName[0] = '\0';
    context.stateVertex->flags = VF_DEFAULT;
    if (context.drawing) {
        GraphicAttach(context.stateGraphic, context.drawing);
    }
    return true;
}

// Each part is tested by itself, so this also serves for a state that was never made or only half
// made.
void DisposeTreeState(StreamContext& context) {
    if (context.stateGraphic) {
        // The state takes the kinds of the graphics it encodes; it is freed as what it was made.
        GraphicFields* stateFields = GraphicGetFields(context.stateGraphic);
        stateFields->kind = GK_TEXT;
        stateFields->regenMethod = 0;
        // The state still has the id of the last graphic it encoded and is attached to the
        // drawing. Both are taken off before it is disposed of.
        GraphicSetID(context.stateGraphic, 0);
        GraphicAttach(context.stateGraphic, nullptr);
        GraphicDispose(&context.stateGraphic);
    }
    if (context.stateVertex) {
        VertexDispose(&context.stateVertex);
    }
    context.stateTree = 0;
    context.stateTreeName[0] = '\0';
    context.stateFlags = 0;
}

// Vertex flags persist through the whole tree, across graphics. If the state holds 3 and the
// vertices have 3, 3 and 5, a single flags element is written, just before the third.
void WriteVertex(StreamContext& context, const Vertex* vertex) {
    if (vertex->flags != context.stateVertex->flags) {
        context.PutElementWord(kSection, IE_VERTEXFLAGS, vertex->flags);
        context.stateVertex->flags = vertex->flags;
    }
    context.PutElementVertex(kSection, IE_ADDVERTEX, vertex->x, vertex->y, vertex->z);
}

// Attributes must come before IE_NEWGRAPHIC, because the reader builds the graphic from its state
// at that element. The contents follow up to IE_ENDGRAPHIC, with children written by recursion.
// Children change the shared state, so a graphic is compared with whatever was written last, which
// may be a grandchild of its parent.
int32_t WriteGraphic(StreamContext& context, Graphic* graphic) {
    Graphic* state = context.stateGraphic;
    const GraphicFields* fields = GraphicGetFields(graphic);
    GraphicFields* stateFields = GraphicGetFields(state);
    if (fields->kind != stateFields->kind) {
        context.PutElementByte(kSection, IE_GRAPHICKIND, fields->kind);
        stateFields->kind = fields->kind;
    }
    // Without regeneration data the reader marks every graphic for regeneration, so the flag word
    // goes without that bit: a loaded drawing then saves to the bytes it was loaded from.
    const uint32_t flags = (context.options & FF_REGENDATA) ? fields->flags : fields->flags & ~GF_REGEN;
    if (flags != context.stateFlags) {
        context.PutElementDword(kSection, IE_GRAPHICFLAGS, flags);
        context.stateFlags = flags;
    }
    const uint32_t id = GraphicGetID(graphic);
    // An id of 0 is written as well when the state holds another. The reader lets the drawing
    // number such a graphic.
    if (id != GraphicGetID(state)) {
        context.PutElementDword(kSection, IE_DATABASEID, id);
        GraphicSetID(state, id);
    }
    // An OLE object writes only its layer, info text and regen method. Its other style values are
    // neither written nor put in the state, so the next graphic is still compared with what the
    // stream really holds.
    if (fields->kind == GK_OLE) {
        const OwnValues values(graphic, state);
        OwnTexts own;
        ReadOwnTexts(graphic, values, own, false);
        WriteLayer(context, values, state);
        WriteInfo(context, values, state, own);
        WriteRegenMethod(context, graphic, state);
    } else if (fields->kind != GK_DATA) {
        // A data block skips this branch: it has no style attributes in the stream, only kind,
        // flags and id.
        WriteStyleTree(context, OwnValues(graphic, state));
        WriteStyles(context, graphic);
    }
    context.PutElement(kSection, IE_NEWGRAPHIC);

    // Progress counts graphics at one level only, and the reader steps at the same depth. Block
    // tables step once per entry instead.
    if (context.inGraphics && context.depth == 2 && !context.ProgressStep()) {
        return kResultUserAbort;
    }

    ++context.depth;
    // A data block consists of its bytes alone, so vertices, children and extents are passed over.
    if (fields->kind != GK_DATA) {
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            WriteVertex(context, v);
        }
        const uint32_t filter = ChildFilterOf(context, graphic);
        Graphic* childCursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &childCursor, 0, filter); child;
             child = GraphicNext(graphic, &childCursor, 0, filter)) {
            // The mask applies at every level, and a child it hits is left out with its whole
            // subtree.
            if (prGraphicGetFlags(child) & context.exclusionMask) {
                continue;
            }
            int32_t result = WriteGraphic(context, child);
            if (result != kResultOk) {
                return result;
            }
        }
        // The box as the graphic holds it; a stale box is not written (and not refreshed, so that
        // saving changes nothing in the drawing).
        if ((context.options & FF_EXTENTS) && !(fields->flags & GF_EXTENTS_DIRTY)) {
            context.PutElementExtents(kSection, IE_ADDEXTENTS, GraphicGetFields(graphic));
        }
    }
    WriteData(context, graphic);
    --context.depth;
    context.PutElement(kSection, IE_ENDGRAPHIC);
    return kResultOk;
}

int32_t WriteGraphics(StreamContext& context) {
    Graphic* root = context.root;
    // The reader uses this number only to scale its progress; the tree itself ends at its closing
    // element.
    uint32_t total = root ? GraphicCount(root, 0, context.childFilter) : 0;
    const uint32_t extra = context.exclusionMask & ~static_cast<uint32_t>(GF_DELETED);
    // If the extra bits equal the child filter, the second count would use the same filter as the
    // first and bring the total to 0, so it is not made.
    if (root && extra != 0 && extra != context.childFilter) {
        uint32_t excluded = GraphicCount(root, 0, context.childFilter | extra);
        // With 100 graphics counted and 5 excluded the total is 95. The test keeps the unsigned
        // subtraction from wrapping.
        total = excluded < total ? total - excluded : 0;
    }
    context.PutDword(total);
    if (!root) {
        return kResultOk;
    }
    if (!MakeTreeState(context)) {
        return kResultNoVertexMemory;
    }
    context.ProgressStart(kSavingText + IS_GRAPHICS, static_cast<int32_t>(total), kTreeProgressThreshold);
    const int32_t result = RunTree(context, true, [&] { return WriteGraphic(context, root); });
    context.progressTotal = 0;
    return result;
}

int32_t WriteBlockTable(StreamContext& context, Table* table, uint32_t textId) {
    // The low byte of the text id is the section code, as in kSavingText + IS_GRAPHICS.
    const auto section = static_cast<uint8_t>(textId & 0xFF);
    const uint32_t count = table ? TableCount(table) : 0;
    // Unlike the total in WriteGraphics, this count drives the reader's loop, so each entry must
    // write a name and a tree.
    context.PutDword(count);
    context.ProgressStart(textId, static_cast<int32_t>(count), kTreeProgressThreshold);
    context.inBlocks = true;
    int32_t result = kResultOk;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = count ? TableEntryFirst(table, &cursor) : 0; id && result == kResultOk;
         id = TableEntryNext(table, &cursor)) {
        char name[32] = "";
        TableEntryGetName(table, id, name, sizeof name);
        context.PutElementNString(section, IE_BLOCKNAME, name, 31);
        // Every name is followed by a tree: an entry without a graphic is written as an empty group.
        Graphic* graphic = BlockGetGraphic(table, id);
        Graphic* stand = graphic ? nullptr : GraphicNewEx(GK_GROUP, nullptr, 0);
        // A new state for each entry keeps its tree independent of the trees before it.
        if (!MakeTreeState(context) || (!graphic && !stand)) {
            if (stand) {
                GraphicDispose(&stand);
            }
            DisposeTreeState(context);
            result = kResultNoVertexMemory;
            break;
        }
        try {
            result =
                RunTree(context, false, [&] { return WriteGraphic(context, graphic ? graphic : stand); });
        } catch (...) {
            if (stand) {
                GraphicDispose(&stand);
            }
            throw;
        }
        if (stand) {
            GraphicDispose(&stand);
        }
        if (result == kResultOk && !context.ProgressStep()) {
            result = kResultUserAbort;
        }
    }
    // The break on failed memory also arrives here, so the flag and the progress are reset on that
    // path too.
    context.inBlocks = false;
    context.progressTotal = 0;
    return result;
}

} // namespace kd25
