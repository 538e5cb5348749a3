// The engine's memory layer: general blocks and fixed-size record pools.
#pragma once

#include <cstddef>

namespace kddb {

enum class PoolKind {
    Vertex,
    Graphic,
    Viewport,
    Matrix,
    Extents,
    UndoRecord,
    UndoEntry,
    UndoLink,
    DisplayEntry,
    Count
};

// A zero-filled element of the kind's pool (made on first use, 100 elements per block);
// null and last-result 1 when memory runs out. Freed with KDDBDispose.
void* PoolNew(PoolKind kind, std::size_t elementSize);

// Destroys the vertex, graphic, viewport, matrix and extents pools (the last App is gone).
void PoolsDispose();

// Elements in use in a kind's pool, and whether the pool exists (for tests and diagnostics).
std::size_t PoolInUse(PoolKind kind);
bool PoolExists(PoolKind kind);

// Test hook: the n-th allocation request from now fails (1 = the next one); 0 turns it off.
void MemoryFailAllocation(long n);

template <typename T> T* PoolNewRecord(PoolKind kind) {
    return static_cast<T*>(PoolNew(kind, sizeof(T)));
}

} // namespace kddb
