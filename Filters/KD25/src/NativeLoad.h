// The graphic sections of the native stream (IS_GRAPHICS, IS_BLOCKS, IS_PROPERTYTREES) and the
// three drivers that make whole operations of the sections: save, load and check of one stream.
#pragma once

#include "NativeStream.h"

namespace kd25 {

// Nesting of graphics a reader follows; a deeper tree fails its section.
constexpr int32_t kMaxGraphicNesting = 256;

// Writing. WriteGraphic writes the graphic and everything below it against the context's state;
// 0 or kResultUserAbort.
int32_t WriteGraphic(StreamContext& context, Graphic* graphic);
// IE_VERTEXFLAGS when the flags differ from the state vertex's, then IE_ADDVERTEX.
void WriteVertex(StreamContext& context, const Vertex* vertex);
// The IS_GRAPHICS body (the caller writes the code).
int32_t WriteGraphics(StreamContext& context);
// The body of IS_BLOCKS (the drawing's blocks, text 0x3009) or IS_PROPERTYTREES (_PropertyTrees_,
// text 0x300C): a count, then per entry its name and the tree of its graphic.
int32_t WriteBlockTable(StreamContext& context, Table* table, uint32_t textId);

// The state a tree is encoded against: a new text graphic with the engine's defaults attached to
// the drawing, its flag word as made, no style tree and a vertex with the flag word 0x00F3. False
// when memory runs out.
bool MakeTreeState(StreamContext& context);
void DisposeTreeState(StreamContext& context);

// Runs the reader or writer of one tree at depth 1 against the state the caller made, then puts
// the depth back, clears the in-graphics flag and disposes of the state, also when the archive
// raises an exception.
template <typename Run> int32_t RunTree(StreamContext& context, bool inGraphics, Run run) {
    struct Restore {
        StreamContext& context;
        int32_t depth;
        ~Restore() {
            context.inGraphics = false;
            context.depth = depth;
            DisposeTreeState(context);
        }
    } restore{context, context.depth};
    context.depth = 1;
    context.inGraphics = inGraphics;
    return run();
}

// Reading. ReadGraphic reads elements up to the IE_ENDGRAPHIC of the graphic (none: the outermost
// graphic of a tree, which becomes the context's root graphic).
int32_t ReadGraphic(StreamContext& context, Graphic* graphic);
// An item type and a vertex of that type into the vertex (its flags untouched); 0 or the graphic
// section's error.
int32_t ReadVertexItem(StreamContext& context, Vertex* vertex);
// The IS_GRAPHICS body, into the context's root graphic.
int32_t ReadGraphics(StreamContext& context);
// The body of IS_BLOCKS (text 0x2009, error -8201) or IS_PROPERTYTREES (text 0x200C, error -8204).
int32_t ReadBlockTable(StreamContext& context, Table* table, uint32_t textId);

// What one load keeps across its graphic sections. The graphic ids it reads stay unique: an id met
// a second time is dropped (the drawing numbers the graphic), and the drawing's id counter is
// raised past every id read. A graphic that names a style tree the drawing does not have yet (the
// blocks come before the style trees) is bound to it when the scope closes. Scopes nest; the
// outermost one does the work. The readers open one themselves when none is open.
class GraphicLoadScope {
public:
    explicit GraphicLoadScope(StreamContext& context);
    ~GraphicLoadScope();
    GraphicLoadScope(const GraphicLoadScope&) = delete;
    GraphicLoadScope& operator=(const GraphicLoadScope&) = delete;

private:
    bool owner;
};

// The drivers. SaveStream writes every section in the fixed order (reduced content with
// FF_REDUCED or FF_REDUCEDITEM); the child filter is 1 (every top-level graphic) or 4 (the
// selected ones). 0, kResultUserAbort, or kResultArchiveError when the archive failed.
int32_t SaveStream(StreamContext& context, uint32_t childFilter);
// Reads the sections in the stream's order, then repairs what older versions wrote. 0 or the first
// negative result (kResultUnknownError when the archive failed or the data ended).
int32_t LoadStream(StreamContext& context);
// Looks at the start of the stream; 0, or kResultArchiveError when it holds too few bytes. The
// archive is left where the check found it, so that a load that follows reads the same bytes.
int32_t CheckStream(StreamContext& context);

// Turns the first vertex of each graphic of the method (and of its children) by -90 degrees about
// the second: the repair of linear dimensions of old streams.
void FixDimensionVertices(Graphic* graphic, TableEntryID method);

} // namespace kd25
