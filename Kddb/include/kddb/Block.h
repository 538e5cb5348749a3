// Blocks: named groups of graphics kept in a drawing's table _Blocks_, outside its graphic tree.
// An entry's data is the block graphic (a group attached to the drawing); its first vertex is the
// block's base point. Every function takes the _Blocks_ table.
#pragma once

#include "kddb/KddbTypes.h"

// The drawing's _Blocks_ table.
KDDB_API Table* BlocksFromDrawing(Drawing* drawing);
// Adds the block, or gives an existing block of the name the new graphic (its old one is disposed);
// the graphic is attached to the table's drawing. Returns the block ID; 0 when the table refuses
// the name or the graphic already belongs to a tree.
KDDB_API TableEntryID BlocksAddBlock(Table* table, const char* name, Graphic* block);
// The block's ID; 0 without a table or when the name is unknown.
KDDB_API TableEntryID BlocksFindBlock(Table* table, const char* name);

// The block graphic; none for no table or ID 0.
KDDB_API Graphic* BlockGetGraphic(Table* table, TableEntryID id);
// Replaces the entry's graphic (the old one is left alone) and attaches the new one to the drawing.
KDDB_API void BlockSetGraphic(Table* table, TableEntryID id, Graphic* graphic);
// The block graphic's first vertex, or none.
KDDB_API Vertex* BlockGetBasePoint(Table* table, TableEntryID id);
// Moves the first vertex to the vertex's position, or adds a copy as first vertex when there is
// none; the base vertex keeps only its flag bit 0x2.
KDDB_API void BlockSetBasePoint(Table* table, TableEntryID id, const Vertex* vertex);
KDDB_API void BlockSetLayer(Table* table, TableEntryID id, uint16_t layer);
// Deletes the entry and leaves its graphic alone; 1 when it was deleted.
KDDB_API int32_t BlockDelete(Table* table, TableEntryID id);
// Disposes the block graphic, then deletes the entry; 1 when it was deleted.
KDDB_API int32_t BlockDispose(Table* table, TableEntryID id);

// Walks through blocks. An insertion shows its block, which may itself insert blocks, and a file
// from elsewhere can make a block insert itself, directly or through others. A walk that follows
// insertions into their blocks enters each block through a BlockWalk, which refuses a block the
// walk is already inside of and nesting deeper than BLOCK_WALK_MAX_NESTING; the walker then treats
// that block as empty. Every walk of the engine's own (boxes, drawing, picks, containment, the
// block-use test) goes by the same rule.
struct BlockWalk;
enum : uint32_t {
    BLOCK_WALK_MAX_NESTING = 64,
};
// A new walk, inside of no block; null (last-result 1) when memory runs out.
KDDB_API BlockWalk* BlockWalkNew(void);
KDDB_API void BlockWalkDispose(BlockWalk** walk);
// 1 when the walk may go into the block (it is then inside of it until the matching
// BlockWalkLeave); 0 for a block already on the walk's path, too deep a nesting, no block or no walk.
KDDB_API int32_t BlockWalkEnter(BlockWalk* walk, const Graphic* block);
// Leaves the block entered last.
KDDB_API void BlockWalkLeave(BlockWalk* walk);
// The number of blocks the walk is inside of.
KDDB_API uint32_t BlockWalkGetDepth(const BlockWalk* walk);

// For C++ walkers: a walk that disposes itself, and a block entered for the lifetime of a scope
// (false, and nothing entered, when the walk refuses it).
class KddbBlockWalk {
public:
    KddbBlockWalk() : walk_(BlockWalkNew()) {}
    ~KddbBlockWalk() { BlockWalkDispose(&walk_); }
    KddbBlockWalk(const KddbBlockWalk&) = delete;
    KddbBlockWalk& operator=(const KddbBlockWalk&) = delete;
    BlockWalk* Get() const { return walk_; }

private:
    BlockWalk* walk_;
};

class KddbBlockScope {
public:
    KddbBlockScope(BlockWalk* walk, const Graphic* block) : walk_(walk), entered_(BlockWalkEnter(walk, block) != 0) {}
    KddbBlockScope(const KddbBlockWalk& walk, const Graphic* block) : KddbBlockScope(walk.Get(), block) {}
    ~KddbBlockScope() {
        if (entered_) {
            BlockWalkLeave(walk_);
        }
    }
    KddbBlockScope(const KddbBlockScope&) = delete;
    KddbBlockScope& operator=(const KddbBlockScope&) = delete;
    explicit operator bool() const { return entered_; }

private:
    BlockWalk* walk_;
    bool entered_;
};
