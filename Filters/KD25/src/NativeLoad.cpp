// The save, load and check drivers of a native stream: the sections in their order, the repairs of
// streams written by older versions, the trace files and the archive's exceptions.
#include "NativeLoad.h"
#include "GraphicData.h"
#include "NativeSections.h"

#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/Archive.h"

#include <exception>
#include <new>

namespace kd25 {

namespace {

Table* TableOf(StreamContext& context, const char* name) {
    return DrawingGetTable(context.drawing, name);
}

Table* VariablesOf(StreamContext& context) {
    return TableOf(context, "_DrawingDefaults_");
}

// Writes the body alone; SaveStream has already put the section code. The progress text id is the
// code added to a base, so IS_BLOCKS gets 0x3009 and IS_PROPERTYTREES 0x300C. A code without a
// case writes no body and counts as success.
int32_t WriteSection(StreamContext& context, uint8_t code) {
    const uint32_t text = kSavingText + code;
    switch (code) {
    case IS_FIRSTSECTION:
        return WriteHeader(context);
    case IS_VARIABLES:
        return context.Reduced() ? WriteReducedVariables(context, VariablesOf(context), text)
                                 : WriteStringTable(context, VariablesOf(context), text);
    case IS_LINESTYLES:
        return WriteLineStyles(context);
    case IS_BRUSHSTYLES:
        return WriteBrushStyles(context);
    case IS_LAYERS:
        return WriteLayers(context);
    case IS_VIEWS:
        return WriteViews(context);
    case IS_TEMPLATESYMBOLS:
        return WriteStringTable(context, TableOf(context, "_TemplateSymbols_"), text);
    case IS_TEMPLATEMACROS:
        return WriteStringTable(context, TableOf(context, "_TemplateMacros_"), text);
    case IS_BLOCKS:
        return WriteBlockTable(context, BlocksFromDrawing(context.drawing), text);
    case IS_PROPERTYTREES:
        return WriteBlockTable(context, TableOf(context, "_PropertyTrees_"), text);
    case IS_PROPERTYSTYLES:
        return WriteStringTable(context, TableOf(context, "_PropertyStyles_"), text);
    case IS_LINKS:
        return WriteValueTable(context, TableOf(context, "_Links_"), text);
    case IS_APPIDS:
        return WriteStringTable(context, TableOf(context, "_AppIDs_"), text);
    case IS_GRAPHICS:
        return WriteGraphics(context);
    // The closing section has a body too, one zero dword. ReadSection takes one dword off the
    // stream for it, so both cases must keep the same width.
    case IS_LASTSECTION:
        context.PutDword(0);
        return kResultOk;
    default:
        return kResultOk;
    }
}

// The section order of a save; the reduced content leaves out the sections marked full only.
struct SavedSection {
    uint8_t code;
    bool fullOnly;
};
// The header has to lead, because LoadStream refuses a stream that starts with another code, and
// IS_LASTSECTION has to close, because that code ends the read loop. Blocks stand before the
// property trees, so their graphics can name a style tree that is read later; GraphicLoadScope
// settles those.
constexpr SavedSection kSaveOrder[] = {
    {IS_FIRSTSECTION, false}, {IS_VARIABLES, false},    {IS_LINESTYLES, false},     {IS_BRUSHSTYLES, false},
    {IS_LAYERS, false},       {IS_VIEWS, true},         {IS_TEMPLATESYMBOLS, true}, {IS_TEMPLATEMACROS, true},
    {IS_BLOCKS, false},       {IS_PROPERTYTREES, true}, {IS_PROPERTYSTYLES, true},  {IS_LINKS, false},
    {IS_APPIDS, false},       {IS_GRAPHICS, false},     {IS_LASTSECTION, false},
};

// Takes the sections in whatever order the stream has them. No length follows a section code, so a
// code without a case cannot be skipped: it returns kResultUnknownSection, which ends the loop in
// LoadStream. A second IS_FIRSTSECTION ends up there too.
int32_t ReadSection(StreamContext& context, uint8_t code) {
    const uint32_t text = kLoadingText + code;
    switch (code) {
    case IS_VARIABLES:
        return ReadStringTable(context, VariablesOf(context), text);
    case IS_LAYERS:
        return ReadLayers(context);
    case IS_LINESTYLES:
        return ReadLineStyles(context);
    case IS_APPIDS:
        return ReadStringTable(context, TableOf(context, "_AppIDs_"), text);
    case IS_BLOCKS:
        return ReadBlockTable(context, BlocksFromDrawing(context.drawing), text);
    case IS_GRAPHICS: {
        // Loading does not leave the drawing marked as changed by the graphics it added.
        DrawingFields* drawing = DrawingGetFields(context.drawing);
        const int32_t modified = drawing ? drawing->modified : 0;
        int32_t result = ReadGraphics(context);
        if (drawing) {
            drawing->modified = modified;
        }
        return result;
    }
    case IS_VIEWS:
        return ReadViews(context);
    case IS_PROPERTYTREES:
        return ReadBlockTable(context, TableOf(context, "_PropertyTrees_"), text);
    case IS_PROPERTYSTYLES:
        return ReadStringTable(context, TableOf(context, "_PropertyStyles_"), text);
    case IS_TEMPLATESYMBOLS:
        return ReadStringTable(context, TableOf(context, "_TemplateSymbols_"), text);
    case IS_LINKS:
        return ReadValueTable(context, TableOf(context, "_Links_"), text);
    case IS_TEMPLATEMACROS:
        return ReadStringTable(context, TableOf(context, "_TemplateMacros_"), text);
    case IS_BRUSHSTYLES:
        return ReadBrushStyles(context);
    case IS_LASTSECTION:
        context.GetDword();
        return kResultOk;
    default:
        return kResultUnknownSection;
    }
}

bool HasVertices(Graphic* graphic) {
    return GraphicVertexCount(graphic, 0, 0xFFFF) != 0;
}

// Streams of version 624 wrapped the drawing in one or more groups of a single group each.
void FixGroups(Graphic* root) {
    // Each pass takes away one wrapper and tests again. With bare groups A, B and C, root > A > B
    // > C > two lines becomes root > B > C and then root > C, where the loop stops because the
    // first child of C is no group.
    while (GraphicCount(root, 0, GF_NORMAL) == 1) {
        Graphic* cursor = nullptr;
        Graphic* outer = GraphicFirst(root, &cursor, 0, GF_NORMAL);
        Graphic* innerCursor = nullptr;
        Graphic* inner = GraphicFirst(outer, &innerCursor, 0, 0xFFFFFFFFu);
        // The children of the outer group are counted with every filter bit set, not with
        // GF_NORMAL alone, so that a second child outside GF_NORMAL also keeps the wrapper in
        // place. Vertices on either group do the same.
        if (inner && GraphicGetFields(outer)->kind == GK_GROUP && GraphicGetFields(inner)->kind == GK_GROUP &&
            GraphicCount(outer, 0, 0xFFFFFFFFu) == 1 && !HasVertices(outer) && !HasVertices(inner)) {
            // The inner group is taken out of the outer one and hung below the root before the
            // outer is disposed of, so the disposal meets a wrapper that no longer holds it.
            GraphicDelete(root, outer);
            GraphicDelete(outer, inner);
            GraphicAdd(root, inner);
            GraphicDispose(&outer);
            if (GraphicGetLayer(inner) == 0) {
                GraphicSetLayer(inner, 1);
            }
            continue;
        }
        // Reached once nothing more can be unwrapped: the root's single graphic, group or not,
        // moves from layer 0 to layer 1. A root with several graphics does not enter the loop and
        // keeps its layers.
        if (GraphicGetLayer(outer) == 0) {
            GraphicSetLayer(outer, 1);
        }
        break;
    }
}

// A null table yields the id 0, so the loop does not run; an entry without a graphic is passed
// over.
void FixTableDimensions(Table* table, TableEntryID method) {
    TableEntryCursor cursor = 0;
    for (TableEntryID id = table ? TableEntryFirst(table, &cursor) : 0; id;
         id = TableEntryNext(table, &cursor)) {
        if (Graphic* graphic = BlockGetGraphic(table, id)) {
            FixDimensionVertices(graphic, method);
        }
    }
}

void FixDimensions(StreamContext& context) {
    // Without the dimension method no graphic is a linear dimension; method 0 would name every
    // plain graphic.
    const TableEntryID method = RegenMethodFromName(context.app, "KDW25DIMLIN");
    if (method == 0) {
        return;
    }
    if (Graphic* root = context.root) {
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL); g;
             g = GraphicNext(root, &cursor, 0, GF_NORMAL)) {
            FixDimensionVertices(g, method);
        }
    }
    // The graphics of style trees and blocks belong to their table entries and not to the root, so
    // the walk above does not reach them.
    FixTableDimensions(TableOf(context, "_PropertyTrees_"), method);
    FixTableDimensions(BlocksFromDrawing(context.drawing), method);
}

void CloseTrace(StreamContext& context, const char* text) {
    if (context.trace) {
        context.TraceNewLine();
        context.TraceText(text);
        context.TraceClose();
    }
}

} // namespace

// With the first vertex at (0,0) and the second at (10,0), dx is 10 and dy is 0, and the first
// moves to (10 - 0, 0 + 10) = (10,10), keeping its z. The turn is not idempotent: a second run
// would carry it on to (20,0), so each graphic may pass here once per load.
void FixDimensionVertices(Graphic* graphic, TableEntryID method) {
    if (!graphic) {
        return;
    }
    if (GraphicGetFields(graphic)->regenMethod == method && GraphicVertexCount(graphic, 0, 0xFFFF) >= 2) {
        Vertex* first = GraphicVertexAt(graphic, 0);
        Vertex* second = GraphicVertexAt(graphic, 1);
        const double dx = second->x - first->x;
        const double dy = second->y - first->y;
        VertexSet(first, second->x - dy, second->y + dx, first->z);
    }
    // The children are visited whatever the method of the parent, since a dimension can sit inside
    // a plain group.
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        FixDimensionVertices(child, method);
    }
}

int32_t SaveStream(StreamContext& context, uint32_t childFilter) {
    context.childFilter = childFilter;
    context.exclusionMask = GF_DELETED;
    context.quiet = false;
    if (context.options & FF_TRACESAVE) {
        context.TraceOpen(kTraceSaveFile);
    }
    int32_t result = kResultOk;
    try {
        // Generated graphics are left out only when the options do not ask for them and the
        // drawing has no link at all. A single link is enough to have them written.
        if (!(context.options & FF_REGENDATA) &&
            LinkGetFirst(context.drawing, nullptr, nullptr, nullptr) == 0) {
            context.exclusionMask |= GF_GENERATED;
        }
        for (const SavedSection& section : kSaveOrder) {
            if (section.fullOnly && context.Reduced()) {
                continue;
            }
            // The code goes out just before its body. A section skipped above leaves nothing in
            // the stream, not even an empty body, so the reader simply does not meet it.
            context.PutSection(section.code);
            result = WriteSection(context, section.code);
            if (result < 0) {
                break;
            }
        }
        // Flushing inside the try block lets a write error that shows up only now be reported as
        // kResultArchiveError. The flush also runs after a user abort, which leaves the loop with
        // a negative result.
        context.archive->Flush();
    } catch (const platform::ArchiveException&) {
        // The exception may have cut a section short while a tree state was held, so it is
        // released here before the trace is closed.
        DisposeTreeState(context);
        CloseTrace(context, "Close File");
        return kResultArchiveError;
    } catch (const std::bad_alloc&) {
        DisposeTreeState(context);
        CloseTrace(context, "Close File");
        return kResultArchiveError;
    }
    CloseTrace(context, "[Close File]");
    return result;
}

int32_t LoadStream(StreamContext& context) {
    context.quiet = false;
    if (context.options & FF_TRACELOAD) {
        context.TraceOpen(kTraceLoadFile);
    }
    // A caller may leave the root null to load into the drawing's own graphic; a root it did set
    // is kept.
    if (!context.root && context.drawing) {
        context.root = DrawingGetGraphic(context.drawing);
    }
    OleWaitingListClear(context.drawing);
    int32_t result = kResultOk;
    try {
        // The scope spans all sections and the repairs below. It closes at the end of the try
        // block, also when an exception leaves it, and so before DisposeTreeState runs.
        GraphicLoadScope scope(context);
        if (context.GetSection() != IS_FIRSTSECTION) {
            result = SectionError(IS_FIRSTSECTION);
        } else {
            // A header of another version, or a damaged one, ends the load with its own result.
            result = ReadHeader(context);
        }
        while (result == kResultOk) {
            const uint8_t code = context.GetSection();
            result = ReadSection(context, code);
            if (result == kResultUnknownSection && context.Tracing()) {
                context.TraceNewLine();
                context.TraceText("Section Type Unknown");
            }
            // Tested after ReadSection, so that the closing dword has been consumed and the
            // archive stands just behind the stream.
            if (code == IS_LASTSECTION) {
                break;
            }
        }
        // Repairs need the complete drawing: a load that stopped early keeps its graphics as they
        // were read.
        if (result == kResultOk) {
            if ((context.fixups & FIX_GROUPS) && context.root) {
                FixGroups(context.root);
            }
            if (context.fixups & FIX_DIMENSIONS) {
                FixDimensions(context);
            }
        }
    } catch (const platform::ArchiveException&) {
        if (result == kResultOk) {
            result = kResultUnknownError;
        }
    } catch (const std::bad_alloc&) {
        if (result == kResultOk) {
            result = kResultUnknownError;
        }
    }
    DisposeTreeState(context);
    CloseTrace(context, "[Close File]");
    return result;
}

// The result of ReadHeader is dropped on purpose of the contract: a stream with another first code
// or another version still gives 0, and LoadStream is the one to refuse it. Only an archive
// exception changes the result.
int32_t CheckStream(StreamContext& context) {
    context.quiet = true;
    if (context.options & FF_TRACELOAD) {
        context.TraceOpen(kTraceCheckFile);
    }
    int32_t result = kResultOk;
    uint64_t start = 0;
    Drawing* const drawing = context.drawing;
    context.drawing = nullptr; // the check reads nothing after the header
    try {
        // The load that follows a check reads the same archive from where the check began.
        start = context.archive->GetPosition();
        if (context.GetSection() == IS_FIRSTSECTION) {
            ReadHeader(context);
        }
    } catch (const platform::ArchiveException&) {
        result = kResultArchiveError;
    }
    // Put back after the try block and not inside it, so that the caller's context is whole again
    // on both paths.
    context.drawing = drawing;
    try {
        context.archive->Seek(static_cast<int64_t>(start), platform::SeekOrigin::Begin);
    } catch (const platform::ArchiveException&) {
    }
    CloseTrace(context, "[Close File]");
    return result;
}

} // namespace kd25
