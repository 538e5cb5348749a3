// Walks through blocks (the rule is BlockWalk's in kddb/Block.h). The engine's own walks keep their
// guard on the stack: a BlockWalkGuard, which the exported BlockWalk wraps.
#pragma once

#include "kddb/Block.h"
#include "kddb/Insert.h"
#include "kddb/KddbTypes.h"

#include <vector>

namespace kddb {

inline constexpr std::size_t kMaxBlockNesting = BLOCK_WALK_MAX_NESTING;

// The data block of a block insertion (kind 17): the _Blocks_ table, the block ID and the flags.
struct InsertDataLayout {
    Table* blocks;
    TableEntryID blockId;
    uint8_t flags;
};

// The block ID an insertion inserts (0 for anything else or without data).
TableEntryID InsertBlockIdOf(const Graphic* insertion);

// The graphic of the block that an insertion inserts is the exported InsertGetBlockGraphic.

class BlockWalkGuard {
public:
    // True when the walk may go into the block; false for a block already on the walk's path (a
    // cycle) or too deep a nesting. Every successful Enter is matched by one Leave.
    bool Enter(const Graphic* block);
    void Leave();
    std::size_t Depth() const { return path_.size(); }

private:
    std::vector<const Graphic*> path_;
};

// Enters a block for the lifetime of the scope; false (and nothing entered) when refused.
class BlockScope {
public:
    BlockScope(BlockWalkGuard& guard, const Graphic* block) : guard_(guard), entered_(guard.Enter(block)) {}
    ~BlockScope() {
        if (entered_) {
            guard_.Leave();
        }
    }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
    explicit operator bool() const { return entered_; }

private:
    BlockWalkGuard& guard_;
    bool entered_;
};

// What the graphic core and the drawing need of blocks and insertions beyond the exported interface.

// Kind data of an insertion: a zeroed InsertDataLayout. Making it gives false when memory runs out.
bool InsertNewData(Graphic* insertion);
void InsertReleaseData(Graphic* insertion);

// The box of an insertion: its block graphic's box under InsertGetMatrix, into the (dirty) box;
// false when it has none (no block, no placement, or a block the extents walk is already inside
// of).
bool InsertGetKindBox(Graphic* insertion, int32_t linkPointsOnly, Extents* box);

// A new box of the first four vertices of a view insertion's frame; none otherwise.
Extents* InsertGetViewExtents(Graphic* insertion);

// Frees every block graphic with all its children, disposes the table and clears the handle.
void BlocksDispose(Table** blocks);

} // namespace kddb
