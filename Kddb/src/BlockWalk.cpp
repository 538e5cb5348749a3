// The guard of walks through blocks, and what the walks read of an insertion.
#include "BlockWalk.h"

#include "Records.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include <algorithm>
#include <new>

namespace kddb {

namespace {

// Gives null for anything but an insertion whose data block is at least as long as the layout, so
// the cast never reads past the end of a shorter one.
const InsertDataLayout* LayoutOf(const Graphic* insertion) {
    if (!insertion || insertion->kind != GK_INSERT || !insertion->data ||
        insertion->dataSize < sizeof(InsertDataLayout)) {
        return nullptr;
    }
    return static_cast<const InsertDataLayout*>(insertion->data);
}

} // namespace

TableEntryID InsertBlockIdOf(const Graphic* insertion) {
    const InsertDataLayout* layout = LayoutOf(insertion);
    return layout ? layout->blockId : 0;
}

// Only a successful call pushes, so a refused one must not be followed by Leave, which would pop
// the caller's own block. With A and B on the path, Enter(A) is false and the path stays A, B.
// After Leave, B may be entered again, so a block inserted twice side by side is walked twice.
bool BlockWalkGuard::Enter(const Graphic* block) {
    if (!block || path_.size() >= kMaxBlockNesting ||
        std::find(path_.begin(), path_.end(), block) != path_.end()) {
        return false;
    }
    path_.push_back(block);
    return true;
}

void BlockWalkGuard::Leave() {
    // Popping an empty vector is undefined, so a surplus Leave does nothing.
    if (!path_.empty()) {
        path_.pop_back();
    }
}

} // namespace kddb

struct BlockWalk {
    kddb::BlockWalkGuard guard;
};

KDDB_API Table* InsertGetBlockTable(const Graphic* insertion) {
    const kddb::InsertDataLayout* layout = kddb::LayoutOf(insertion);
    return layout ? layout->blocks : nullptr;
}

KDDB_API Graphic* InsertGetBlockGraphic(const Graphic* insertion) {
    const kddb::InsertDataLayout* layout = kddb::LayoutOf(insertion);
    // Block ID 0 means no block, so the table is not asked for it.
    if (!layout || !layout->blocks || !layout->blockId) {
        return nullptr;
    }
    return static_cast<Graphic*>(TableEntryGetData(layout->blocks, layout->blockId));
}

KDDB_API BlockWalk* BlockWalkNew(void) {
    auto* walk = new (std::nothrow) BlockWalk;
    if (!walk) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    return walk;
}

KDDB_API void BlockWalkDispose(BlockWalk** walk) {
    if (walk) {
        // Clearing the caller's handle makes a second dispose harmless, since deleting null does
        // nothing.
        delete *walk;
        *walk = nullptr;
    }
}

KDDB_API int32_t BlockWalkEnter(BlockWalk* walk, const Graphic* block) {
    return walk && walk->guard.Enter(block) ? 1 : 0;
}

KDDB_API void BlockWalkLeave(BlockWalk* walk) {
    if (walk) {
        walk->guard.Leave();
    }
}

KDDB_API uint32_t BlockWalkGetDepth(const BlockWalk* walk) {
    return walk ? static_cast<uint32_t>(walk->guard.Depth()) : 0;
}
