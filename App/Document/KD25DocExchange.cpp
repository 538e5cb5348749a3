// Graphics that come into the drawing from other drawings: a block of another drawing copied or
// inserted (a block dropped from another drawing's window), and drawing data handed over as a
// storage holding a "Contents" stream (drawing data dropped on a view or on the symbol library).
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "Document/DocSupport.h"
#include "Document/KD25Doc.h"
#include "Resources/ResourceIds.h"
#include "Tools/Core/DrawingFunctions.h"
#include "kddb/Block.h"
#include "kddb/Extents.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/KddbRecords.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/Stream.h"

namespace {

// The command whose style new blocks and insertions take (Create Block).
constexpr unsigned kCreateBlockCommand = 32825;
// A copy of a block's graphic keeps its vertices and the children's identities.
constexpr uint16_t kBlockCopyOptions = 5;
// A block of this name is inserted with the INSERT_VIEW flag by InsertBlockFromDrawing.
constexpr char kModelSpace[] = "$MODEL_SPACE";

} // namespace

// Builds a loose group of copies of the source block's graphics and hands it to this drawing's
// block table under the same name. Until BlocksAddBlock returns an id the group belongs to this
// function, so a failure on the way disposes of it and leaves the table without the new block.
bool CKD25Doc::CopyBlockFromDrawing(Drawing* source, const char* name) {
    if (source == nullptr || name == nullptr || drawing_ == nullptr)
        return false;
    Table* sourceBlocks = BlocksFromDrawing(source);
    const TableEntryID sourceId = BlocksFindBlock(sourceBlocks, name);
    Graphic* sourceBlock = sourceId != 0 ? BlockGetGraphic(sourceBlocks, sourceId) : nullptr;
    if (sourceBlock == nullptr)
        return false;
    // The block is already in this drawing's table, so there is nothing to copy and the document
    // is not marked as modified.
    if (source == drawing_)
        return true;
    Table* blocks = BlocksFromDrawing(drawing_);
    if (blocks == nullptr)
        return false;
    Graphic* group = GraphicNewEx(GK_GROUP, GetCommandDefaultGraphic(drawing_, kCreateBlockCommand), 1);
    if (group == nullptr)
        return false;
    bool failed = false;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(sourceBlock, &cursor, 0, GF_NORMAL); child != nullptr;
         child = GraphicNext(sourceBlock, &cursor, 0, GF_NORMAL)) {
        Graphic* copy = GraphicCopyEx(child, nullptr, 0, kBlockCopyOptions);
        if (copy == nullptr) {
            failed = true;
            break;
        }
        // A copy the group did not take is still owned here and is disposed of on its own; the
        // copies taken earlier go with the group below.
        if (GraphicAdd(group, copy) == nullptr) {
            GraphicDispose(&copy);
            failed = true;
            break;
        }
    }
    const TableEntryID id = failed ? 0 : BlocksAddBlock(blocks, name, group);
    if (id == 0) {
        GraphicDispose(&group);
        return false;
    }
    Graphic* block = BlockGetGraphic(blocks, BlocksFindBlock(blocks, name));
    if (block != nullptr) {
        // Marking the extents dirty makes the next query work them out from the copied graphics.
        // The base point is set only if the box comes back clean, and then to its centre: x from
        // 10 to 30 gives a base of 20.
        GraphicSetExtentsDirty(block, 1);
        if (Extents* extents = GraphicGetExtentsSel(block, 0); extents != nullptr && ExtentsGetDirty(extents) == 0) {
            Vertex base{};
            base.flags = VF_DEFAULT;
            base.x = (ExtentsGetX1(extents) + ExtentsGetX2(extents)) / 2;
            base.y = (ExtentsGetY1(extents) + ExtentsGetY2(extents)) / 2;
            base.z = (ExtentsGetZ1(extents) + ExtentsGetZ2(extents)) / 2;
            BlockSetBasePoint(blocks, id, &base);
        }
        BlockSetLayer(blocks, id, GraphicGetLayer(block));
    }
    SetModified(true);
    return true;
}

// Returns the new insertion, which root_ then owns, or null. The copy has to come first, because
// the insertion refers to the block by its id in this drawing's own table, not in the source's.
Graphic* CKD25Doc::InsertBlockFromDrawing(const Matrix* matrix, Drawing* source, const char* name) {
    if (!CopyBlockFromDrawing(source, name))
        return nullptr;
    Table* blocks = BlocksFromDrawing(drawing_);
    const TableEntryID id = BlocksFindBlock(blocks, name);
    if (id == 0 || root_ == nullptr)
        return nullptr;
    Graphic* insertion = GraphicNewEx(GK_INSERT, GetCommandDefaultGraphic(drawing_, kCreateBlockCommand), 1);
    if (insertion == nullptr)
        return nullptr;
    if (InsertSetData(insertion, blocks, id, matrix) == 0) {
        GraphicDispose(&insertion);
        return nullptr;
    }
    if (std::strcmp(name, kModelSpace) == 0)
        InsertSetFlags(insertion, INSERT_VIEW);
    // Until root_ takes the insertion it has no owner but this function, so a refusal has to
    // dispose of it.
    if (GraphicAdd(root_, insertion) == nullptr) {
        GraphicDispose(&insertion);
        return nullptr;
    }
    return insertion;
}

// Loads the "Contents" stream into a group of its own and adds that group to root_ only once it is
// complete, so a failed read leaves the existing graphics alone. The caller gets a pointer to a
// group that root_ owns, or null.
Graphic* CKD25Doc::ReadGraphicsFromStorage(platform::Storage& storage, double scale, const Vertex* base) {
    if (drawing_ == nullptr || root_ == nullptr)
        return nullptr;
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (group == nullptr)
        throw std::bad_alloc();
    std::unique_ptr<platform::Stream> stream;
    if (storage.OpenStream(kdoc::kContentsStream, &stream) != platform::kStorageOk) {
        GraphicDispose(&group);
        return nullptr;
    }
    bool loaded = false;
    // Has to be set before BeginTransfer, which looks at it to decide whether colliding variables
    // are dropped. EndTransfer clears it again and, because it is set, does not mark the document
    // as unmodified.
    insert_ = true;
    BeginTransfer();
    try {
        platform::Archive archive(*stream, platform::Archive::Mode::Load, kdoc::kLoadBuffer);
        archive.SetDocument(this);
        GraphicAttach(group, drawing_);
        char message[kdoc::kMessageSize] = {};
        loaded = GraphicFileOpen(group, drawing_, GetEngineApp(), nullptr, &archive, message, kdoc::kMessageSize,
                                 1) != 0;
        if (!loaded)
            ReportFileError(message, "", kdw::kIdsFailedToOpen);
    } catch (const std::exception& error) {
        loaded = false;
        ReportFileError(error.what(), "", kdw::kIdsFailedToOpen);
    }
    // The archive went out of scope with the try block, so the stream it read from can be closed
    // now.
    stream.reset();
    EndTransfer(true);
    if (!loaded) {
        GraphicDispose(&group);
        return nullptr;
    }
    // A scale of 1, zero or less leaves the graphics as they were read. Otherwise one factor
    // serves all three axes, so 2 doubles x, y and z alike.
    if (scale != 1.0 && scale > 0) {
        Vertex factors{};
        factors.flags = VF_DEFAULT;
        factors.x = factors.y = factors.z = scale;
        Matrix* matrix = MatrixScale(nullptr, &factors, base);
        if (matrix != nullptr) {
            GraphicTransform(group, matrix, 0, 0);
            MatrixDispose(&matrix);
        }
    }
    if (GraphicAdd(root_, group) == nullptr) {
        GraphicDispose(&group);
        return nullptr;
    }
    return group;
}
