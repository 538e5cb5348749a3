// The style sections of the native stream: layers, line styles and brush styles, and the scan that
// finds the styles in use for reduced content.
#include "NativeSections.h"
#include "SectionSupport.h"

#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include <vector>

namespace kd25 {

namespace {

// The kind is a section code, so one scan serves layers, line styles and brush styles. Any other
// kind yields 0, the value IsStyleUsed treats as no style.
uint16_t StyleOf(const Graphic* graphic, uint8_t kind) {
    switch (kind) {
    case IS_LAYERS:
        return GraphicGetLayer(graphic);
    case IS_LINESTYLES:
        return GraphicGetPenStyle(graphic);
    case IS_BRUSHSTYLES:
        return GraphicGetBrushStyle(graphic);
    default:
        return 0;
    }
}

// True when the graphic of some entry of the table uses the style.
bool TableGraphicsUse(Table* table, TableEntryID id, uint8_t kind) {
    if (!table) {
        return false;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID entry = TableEntryFirst(table, &cursor); entry;
         entry = TableEntryNext(table, &cursor)) {
        // An entry may have no graphic; it is passed over and the scan goes on with the next
        // entry.
        Graphic* graphic = BlockGetGraphic(table, entry);
        if (graphic && GraphicUsesStyle(graphic, id, kind)) {
            return true;
        }
    }
    return false;
}

// The entries a style section writes, in table order: every entry, or in reduced content the
// ones in use.
std::vector<TableEntryID> EntriesToWrite(StreamContext& context, Table* table, uint8_t kind) {
    std::vector<TableEntryID> ids;
    if (!table) {
        return ids;
    }
    // In reduced content each entry costs a scan of the drawing's graphics, style trees and blocks
    // until the first use is found, so an unused style is the most expensive case.
    bool reduced = context.Reduced();
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        if (!reduced || IsStyleUsed(context, true, true, true, id, kind)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Reads n NUMBER items; the first kMaxDashes go into the dashes, the rest are dropped. False on
// an item of another type.
bool GetDashes(StreamContext& context, uint32_t count, double* dashes) {
    // The loop runs over the full count, not over kMaxDashes, because the stream must end up
    // behind the last item. With a count of 10, items 0 to 7 are stored and items 8 and 9 are
    // consumed and dropped. The array must have room for kMaxDashes values.
    for (uint32_t i = 0; i < count; ++i) {
        if (context.GetItemType() != IT_NUMBER) {
            return false;
        }
        double value = context.GetNumber();
        if (i < static_cast<uint32_t>(kMaxDashes)) {
            dashes[i] = value;
        }
    }
    return true;
}

// The type byte is IT_NUMBER at either precision. The width of the payload follows
// FF_FULLPRECISION, so the reader must run with the same option as the writer.
void PutNumberItem(StreamContext& context, double value) {
    context.PutItemType(IT_NUMBER);
    context.PutNumber(value);
}

void PutWordItem(StreamContext& context, uint16_t value) {
    context.PutItemType(IT_WORD);
    context.PutWord(value);
}

// The order of the items is the format GetPatterns expects: five numbers, the dash count, the
// dashes, then a word that is 1 when another pattern follows and 0 after the last. The dashes may
// be null when the count is 0, as the loop then never touches them.
void PutPattern(StreamContext& context, double angle, double x0, double y0, double dx, double dy,
                uint16_t count, const double* dashes, bool more) {
    PutNumberItem(context, angle);
    PutNumberItem(context, x0);
    PutNumberItem(context, y0);
    PutNumberItem(context, dx);
    PutNumberItem(context, dy);
    PutWordItem(context, count);
    for (uint16_t i = 0; i < count; ++i) {
        PutNumberItem(context, dashes[i]);
    }
    PutWordItem(context, more ? 1 : 0);
}

} // namespace

// Style use.

bool GraphicUsesStyle(Graphic* graphic, TableEntryID id, uint8_t kind) {
    // An explicit stack replaces recursion, so deeply nested graphics do not use up the call
    // stack. The order of the visits does not matter, since the answer is just whether some
    // graphic matches.
    std::vector<Graphic*> pending{graphic};
    while (!pending.empty()) {
        Graphic* current = pending.back();
        pending.pop_back();
        // This also covers a null graphic handed in by the caller: the stack runs empty and the
        // answer is false.
        if (!current) {
            continue;
        }
        // The graphic itself is tested before its children, so a match on a parent ends the search
        // without walking its subtree.
        if (StyleOf(current, kind) == id) {
            return true;
        }
        Graphic* cursor = nullptr;
        // Below the starting graphic the filter is GF_NORMAL, not the context's child filter. A
        // selection thus narrows which top graphics count in IsStyleUsed, while the children of a
        // selected graphic are taken whether selected or not.
        for (Graphic* child = GraphicFirst(current, &cursor, 0, GF_NORMAL); child;
             child = GraphicNext(current, &cursor, 0, GF_NORMAL)) {
            pending.push_back(child);
        }
    }
    return false;
}

// The three flags choose where to look, and the first hit ends the search. The kind is the section
// code of the style, such as IS_LAYERS, and is handed down to StyleOf.
bool IsStyleUsed(StreamContext& context, bool inGraphics, bool inTrees, bool inBlocks, TableEntryID id,
                 uint8_t kind) {
    // Id 0 stands for no style. Without this test it would match graphics that have none set, and
    // any graphic at all for a kind StyleOf does not know.
    if (id == 0) {
        return false;
    }
    // The graphics are reached from the root and need no drawing; the trees and blocks are tables
    // of the drawing and are passed over without one.
    if (inGraphics && context.root) {
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(context.root, &cursor, 0, context.childFilter); child;
             child = GraphicNext(context.root, &cursor, 0, context.childFilter)) {
            if (GraphicUsesStyle(child, id, kind)) {
                return true;
            }
        }
    }
    if (inTrees && context.drawing &&
        TableGraphicsUse(DrawingGetTable(context.drawing, "_PropertyTrees_"), id, kind)) {
        return true;
    }
    return inBlocks && context.drawing && TableGraphicsUse(BlocksFromDrawing(context.drawing), id, kind);
}

// Applies the same test as EntriesToWrite does in reduced content, so the two agree on the number
// of entries there. It does not look at the options itself: with full content the section writes
// every entry, and this count can be lower.
uint32_t CountUsedStyles(StreamContext& context, Table* table, uint8_t kind) {
    uint32_t count = 0;
    if (!table) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        count += IsStyleUsed(context, true, true, true, id, kind) ? 1 : 0;
    }
    return count;
}

// Layers.

int32_t WriteLayers(StreamContext& context) {
    // The scope object lowers the depth again on every way out, including an abort and an archive
    // exception thrown from a writer.
    DepthScope depth(context);
    Drawing* drawing = context.drawing;
    Table* layers = drawing ? LayerGetHandle(drawing) : nullptr;
    Table* lineStyles = drawing ? LineStyleGetHandle(drawing) : nullptr;
    // The list is complete before anything is written, because the number of entries goes into the
    // stream ahead of the entries.
    std::vector<TableEntryID> ids = EntriesToWrite(context, layers, IS_LAYERS);
    // Attributes are written as changes against the previous layer, and this flag forces all six
    // for the first one. For layers of colours 5, 5 and 7, the colour element appears before the
    // first and third names, and the reader carries 5 over to the second.
    bool first = true;
    int32_t readOnly = 0, visible = 0, frozen = 0;
    uint32_t color = 0;
    uint16_t order = 0, lineStyle = 0;
    return WriteEntries(context, ids, kSavingText + IS_LAYERS, kTableProgressThreshold, [&](TableEntryID id) {
        int32_t newReadOnly = LayerGetReadOnly(drawing, id);
        int32_t newVisible = LayerGetVisible(drawing, id);
        int32_t newFrozen = LayerGetFrozen(drawing, id);
        uint32_t newColor = LayerGetColor(drawing, id);
        uint16_t newOrder = LayerGetOrder(drawing, id);
        auto newLineStyle = static_cast<uint16_t>(LayerGetType(drawing, id));
        if (first || newReadOnly != readOnly) {
            // The comparison uses the raw value but the stream gets 0 or 1, so a flag may be
            // written again with the same byte. That is harmless, as the reader just sets it once
            // more.
            context.PutElementByte(IS_LAYERS, IE_LAYERREADONLY, static_cast<uint8_t>(newReadOnly != 0));
        }
        if (first || newVisible != visible) {
            context.PutElementByte(IS_LAYERS, IE_LAYERVISIBLE, static_cast<uint8_t>(newVisible != 0));
        }
        if (first || newFrozen != frozen) {
            context.PutElementByte(IS_LAYERS, IE_LAYERFROZEN, static_cast<uint8_t>(newFrozen != 0));
        }
        if (first || newColor != color) {
            context.PutElementDword(IS_LAYERS, IE_LAYERCOLOR, newColor);
        }
        if (first || newOrder != order) {
            context.PutElementWord(IS_LAYERS, IE_LAYERORDER, newOrder);
        }
        if (first || newLineStyle != lineStyle) {
            // The line style travels as a name, not as an id, since the reader looks it up in the
            // table of the drawing it loads into.
            char styleName[kTextBufferSize] = {};
            LineStyleGetName(lineStyles, newLineStyle, styleName, sizeof styleName);
            context.PutElementNString(IS_LAYERS, IE_LAYERTYPE, styleName);
        }
        // These must be updated for each layer, written or not, so that the next comparison runs
        // against what the reader holds at that point.
        readOnly = newReadOnly;
        visible = newVisible;
        frozen = newFrozen;
        color = newColor;
        order = newOrder;
        lineStyle = newLineStyle;
        first = false;
        char name[kTextBufferSize] = {};
        LayerGetName(drawing, id, name, sizeof name);
        // The name has to come last: it closes the entry, and the reader creates or updates the
        // layer with the attributes gathered so far. An attribute written after it would go to the
        // next layer.
        context.PutElementNString(IS_LAYERS, IE_LAYERNAME, name);
    });
}

// Layers have a varying number of elements, so this loop counts names instead of using
// ReadEntries. The attribute variables live outside the loop and keep their values from one layer
// to the next, which is what lets the writer leave out unchanged ones.
int32_t ReadLayers(StreamContext& context) {
    DepthScope depth(context);
    constexpr int32_t kError = SectionError(IS_LAYERS);
    Drawing* drawing = context.drawing;
    uint32_t count = context.GetDword();
    // An empty section ends here, before any progress is started.
    if (count == 0) {
        return kResultOk;
    }
    context.ProgressStart(kLoadingText + IS_LAYERS, static_cast<int32_t>(count), kTableProgressThreshold);
    // Attributes that come before the first name: a visible, writable, thawed layer of colour 0,
    // order 0 and no line style.
    int32_t visible = 1, readOnly = 0, frozen = 0;
    uint32_t color = 0;
    uint16_t order = 0;
    TableEntryID lineStyle = 0;
    uint32_t names = 0;
    while (names < count) {
        uint8_t code = context.GetElement(IS_LAYERS);
        if (code < IE_LAYERNAME || code > IE_LAYERORDER) {
            continue;
        }
        uint8_t type = context.GetItemType();
        switch (code) {
        case IE_LAYERVISIBLE:
        case IE_LAYERREADONLY:
        case IE_LAYERFROZEN: {
            if (type != IT_BYTE) {
                return kError;
            }
            // Any nonzero byte counts as 1. The conditional expression that follows yields one of
            // the three variables itself, so the assignment lands in the one the element code
            // names.
            int32_t on = context.GetByte() != 0 ? 1 : 0;
            (code == IE_LAYERVISIBLE ? visible : code == IE_LAYERREADONLY ? readOnly : frozen) = on;
            break;
        }
        case IE_LAYERCOLOR:
            if (type != IT_DWORD) {
                return kError;
            }
            color = context.GetDword();
            break;
        case IE_LAYERORDER:
            if (type != IT_WORD) {
                return kError;
            }
            order = context.GetWord();
            break;
        case IE_LAYERTYPE: {
            if (type != IT_NSTRING) {
                return kError;
            }
            char styleName[kTextBufferSize];
            context.GetNString(styleName, sizeof styleName);
            // The text is consumed before the drawing is looked at, so a check without a drawing
            // stays in step with the stream. The name is resolved against the line styles the
            // drawing holds at this moment, so they have to be there before the layers are read.
            Table* lineStyles = drawing ? LineStyleGetHandle(drawing) : nullptr;
            lineStyle = lineStyles ? LineStyleGetID(lineStyles, styleName) : 0;
            break;
        }
        case IE_LAYERNAME: {
            if (type != IT_NSTRING) {
                return kError;
            }
            char name[kTextBufferSize];
            context.GetNString(name, sizeof name);
            // Counted whether or not a layer is made, as the loop ends on the number of names
            // read.
            ++names;
            if (drawing) {
                // A layer of that name already in the drawing is overwritten with all six
                // attributes instead of a second one being added.
                if (TableEntryID id = LayerGetID(drawing, name)) {
                    LayerSetColor(drawing, id, color);
                    LayerSetOrder(drawing, id, order);
                    LayerSetType(drawing, id, lineStyle);
                    LayerSetVisible(drawing, id, visible);
                    LayerSetFrozen(drawing, id, frozen);
                    LayerSetReadOnly(drawing, id, readOnly);
                } else {
                    LayerNew(drawing, name, visible, frozen, readOnly, color, lineStyle, order);
                }
            }
            // Stopping here leaves the layers handled so far in the drawing; nothing is rolled
            // back.
            if (!context.ProgressStep()) {
                return kResultUserAbort;
            }
            break;
        }
        default:
            break;
        }
    }
    return kResultOk;
}

// Line styles.

int32_t WriteLineStyles(StreamContext& context) {
    DepthScope depth(context);
    Table* table = context.drawing ? LineStyleGetHandle(context.drawing) : nullptr;
    std::vector<TableEntryID> ids = EntriesToWrite(context, table, IS_LINESTYLES);
    return WriteEntries(context, ids, kSavingText + IS_LINESTYLES, kTableProgressThreshold,
                        [&](TableEntryID id) {
                            char name[kTextBufferSize] = {};
                            LineStyleGetName(table, id, name, sizeof name);
                            context.PutElementNString(IS_LINESTYLES, IE_LINESTYLENAME, name);
                            double dashes[kMaxDashes] = {};
                            uint16_t count = LineStyleGetDLItems(table, id);
                            if (count > kMaxDashes) {
                                count = kMaxDashes;
                            }
                            LineStyleGetPattern(table, id, dashes);
                            // The word must equal the number of items that follow, so the capped
                            // count is used for both. A style with 12 items is stored as the word
                            // 8 and 8 numbers.
                            context.PutElementWord(IS_LINESTYLES, IE_LINESTYLEDEF, count);
                            for (uint16_t i = 0; i < count; ++i) {
                                PutNumberItem(context, dashes[i]);
                            }
                        });
}

// Each entry has a fixed order: the name, the count word, then that many numbers. Another element
// or item type ends the section with its error code. Without a table the entries are still read in
// full, but nothing is created.
int32_t ReadLineStyles(StreamContext& context) {
    DepthScope depth(context);
    constexpr int32_t kError = SectionError(IS_LINESTYLES);
    Table* table = context.drawing ? LineStyleGetHandle(context.drawing) : nullptr;
    return ReadEntries(context, kLoadingText + IS_LINESTYLES, kTableProgressThreshold, [&]() -> int32_t {
        char name[kTextBufferSize];
        if (!GetElementItem(context, IS_LINESTYLES, IE_LINESTYLENAME, IT_NSTRING)) {
            return kError;
        }
        context.GetNString(name, sizeof name);
        if (!GetElementItem(context, IS_LINESTYLES, IE_LINESTYLEDEF, IT_WORD)) {
            return kError;
        }
        uint16_t dashCount = context.GetWord();
        double dashes[kMaxDashes] = {};
        // The uncapped count goes in here so that surplus items are consumed; the cap is applied
        // when the style is made. A count of 12 reads 12 items and creates a style with 8.
        if (!GetDashes(context, dashCount, dashes)) {
            return kError;
        }
        if (table) {
            LineStyleNew(table, name, 0, 0, dashCount < kMaxDashes ? dashCount : kMaxDashes, dashes);
        }
        return kResultOk;
    });
}

// Brush styles.

int32_t WriteBrushStyles(StreamContext& context) {
    DepthScope depth(context);
    Table* table = context.drawing ? DrawingGetTable(context.drawing, "_BrushStyles_") : nullptr;
    std::vector<TableEntryID> ids = EntriesToWrite(context, table, IS_BRUSHSTYLES);
    return WriteEntries(
        context, ids, kSavingText + IS_BRUSHSTYLES, kTableProgressThreshold, [&](TableEntryID id) {
            char name[kTextBufferSize] = {};
            BrushStyleGetName(table, id, name, sizeof name);
            context.PutElementNString(IS_BRUSHSTYLES, IE_BRUSHSTYLENAME, name);
            uint16_t flags = BrushStyleGetFlags(table, id);
            context.PutElementWord(IS_BRUSHSTYLES, IE_BRUSHSTYLEDEF, flags);
            // The low two bits of the flags decide what follows: 3 means patterns, 2 a bitmap
            // number, 0 or 1 a bitmap text. Flags of 7 give 7 & 3 = 3, so patterns; 6 gives 2, a
            // number; 5 gives 1, a text. The test for both bits must come first, because the later
            // test of 0x2 is also true for 3.
            if ((flags & 0x3) == 0x3) {
                BrushPattern* cursor = nullptr;
                BrushPattern* pattern = BrushStyleGetFirstPattern(table, id, &cursor);
                if (!pattern) {
                    // The reader expects a pattern: an empty one stands for none and is dropped there.
                    PutPattern(context, 0, 0, 0, 0, 0, 0, nullptr, false);
                }
                while (pattern) {
                    double angle = 0, x0 = 0, y0 = 0, dx = 0, dy = 0;
                    uint16_t dashCount = 0;
                    double dashes[kMaxDashes] = {};
                    BrushPatternGetData(pattern, &angle, &x0, &y0, &dx, &dy, &dashCount, dashes);
                    if (dashCount > kMaxDashes) {
                        dashCount = kMaxDashes;
                    }
                    // The next pattern is fetched before the current one is written, since its
                    // closing word has to say whether another follows. Three patterns end with the
                    // words 1, 1 and 0.
                    BrushPattern* next = BrushStyleGetNextPattern(table, id, &cursor);
                    PutPattern(context, angle, x0, y0, dx, dy, dashCount, dashes, next != nullptr);
                    pattern = next;
                }
            } else if (flags & 0x2) {
                // Called without a buffer, the function delivers the number as its return value,
                // which is stored as 16 bits.
                PutWordItem(context, static_cast<uint16_t>(BrushStyleGetBitmap(table, id, nullptr, 0)));
            } else {
                char bitmap[kTextBufferSize] = {};
                BrushStyleGetBitmap(table, id, bitmap, sizeof bitmap);
                context.PutItemType(IT_NSTRING);
                context.PutNString(bitmap);
            }
        });
}

namespace {

// Holds one pattern between reading and adding. The patterns of a style are collected first
// because they are added in the reverse of their stream order.
struct PatternValues {
    double values[5] = {}; // angle, x0, y0, dx, dy
    uint16_t dashCount = 0;
    double dashes[kMaxDashes] = {};

    // Recognises the placeholder the writer puts out for a style without patterns: no dashes and
    // five zeros. One nonzero value, such as a dx of 1, makes it a real pattern.
    bool Empty() const {
        return dashCount == 0 && values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0 &&
               values[4] == 0;
    }
};

// Reads the patterns of a vector hatch up to the continuation word 0. False on a wrong item.
bool GetPatterns(StreamContext& context, std::vector<PatternValues>& patterns) {
    // The stream gives no number of patterns, so the loop depends on the word behind each one. On
    // a wrong item the list may be partly filled; the caller then returns its error without using
    // it.
    for (;;) {
        PatternValues pattern;
        for (double& value : pattern.values) {
            if (context.GetItemType() != IT_NUMBER) {
                return false;
            }
            value = context.GetNumber();
        }
        if (context.GetItemType() != IT_WORD) {
            return false;
        }
        uint16_t dashCount = context.GetWord();
        if (!GetDashes(context, dashCount, pattern.dashes)) {
            return false;
        }
        // The count is capped only after all dashes have been read, so that it matches what the
        // array holds: 10 in the stream becomes 8 here.
        pattern.dashCount = dashCount < kMaxDashes ? dashCount : kMaxDashes;
        if (context.GetItemType() != IT_WORD) {
            return false;
        }
        bool more = context.GetWord() != 0;
        // The placeholder is dropped but its continuation word is still obeyed, so a style without
        // patterns gives an empty list and a true result.
        if (!pattern.Empty()) {
            patterns.push_back(pattern);
        }
        if (!more) {
            return true;
        }
    }
}

} // namespace

int32_t ReadBrushStyles(StreamContext& context) {
    DepthScope depth(context);
    constexpr int32_t kError = SectionError(IS_BRUSHSTYLES);
    Table* table = context.drawing ? DrawingGetTable(context.drawing, "_BrushStyles_") : nullptr;
    return ReadEntries(context, kLoadingText + IS_BRUSHSTYLES, kTableProgressThreshold, [&]() -> int32_t {
        char name[kTextBufferSize];
        if (!GetElementItem(context, IS_BRUSHSTYLES, IE_BRUSHSTYLENAME, IT_NSTRING)) {
            return kError;
        }
        context.GetNString(name, sizeof name);
        if (!GetElementItem(context, IS_BRUSHSTYLES, IE_BRUSHSTYLEDEF, IT_WORD)) {
            return kError;
        }
        uint16_t flags = context.GetWord();
        // The id stays 0 without a table. The payload is read all the same, and each later step
        // that changes the style is skipped for id 0.
        TableEntryID id = table ? BrushStyleNew(table, name, flags) : 0;
        // The branches must match those of WriteBrushStyles in test and order, as the flags alone
        // tell which items come next.
        if ((flags & 0x3) == 0x3) {
            std::vector<PatternValues> patterns;
            if (!GetPatterns(context, patterns)) {
                return kError;
            }
            // The engine puts each added pattern in front: add them last first to keep their order.
            for (auto it = patterns.rbegin(); id && it != patterns.rend(); ++it) {
                const double* v = it->values;
                if (BrushPattern* pattern =
                        BrushPatternNew(v[0], v[1], v[2], v[3], v[4], it->dashCount, it->dashes)) {
                    BrushStyleAddPattern(table, id, pattern);
                }
            }
        } else if (flags & 0x2) {
            if (context.GetItemType() != IT_WORD) {
                return kError;
            }
            uint16_t number = context.GetWord();
            if (id) {
                BrushStyleSetBitmap(table, id, number);
            }
        } else {
            if (context.GetItemType() != IT_NSTRING) {
                return kError;
            }
            char bitmap[kTextBufferSize];
            context.GetNString(bitmap, sizeof bitmap);
            if (id) {
                // The setter's last argument is an integer that carries a number in the branch
                // above and the address of the text here, hence the cast.
                BrushStyleSetBitmap(table, id, reinterpret_cast<intptr_t>(bitmap));
                // With this repair noted by the header reader, a style with a bitmap text is
                // removed again right after it is made. Its items have been read by then, so the
                // next entry starts at the right place.
                if (context.fixups & FIX_BITMAPBRUSHES) {
                    BrushStyleDispose(table, id);
                }
            }
        }
        return kResultOk;
    });
}

} // namespace kd25
