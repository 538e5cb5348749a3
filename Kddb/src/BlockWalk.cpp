// The guard of walks through blocks, and what the walks read of an insertion.
#include "BlockWalk.h"

#include "Records.h"
#include "kddb/Table.h"

#include <algorithm>

namespace kddb {

TableEntryID InsertBlockIdOf(const Graphic* insertion) {
    if (!insertion || insertion->kind != GK_INSERT || !insertion->data ||
        insertion->dataSize < sizeof(InsertDataLayout)) {
        return 0;
    }
    return static_cast<const InsertDataLayout*>(insertion->data)->blockId;
}

Graphic* InsertGetBlockGraphic(const Graphic* insertion) {
    TableEntryID id = InsertBlockIdOf(insertion);
    if (!id) {
        return nullptr;
    }
    Table* blocks = static_cast<const InsertDataLayout*>(insertion->data)->blocks;
    return blocks ? static_cast<Graphic*>(TableEntryGetData(blocks, id)) : nullptr;
}

bool BlockWalkGuard::Enter(const Graphic* block) {
    if (!block || path_.size() >= kMaxBlockNesting ||
        std::find(path_.begin(), path_.end(), block) != path_.end()) {
        return false;
    }
    path_.push_back(block);
    return true;
}

void BlockWalkGuard::Leave() {
    if (!path_.empty()) {
        path_.pop_back();
    }
}

} // namespace kddb
