// The engine's memory layer: general blocks and fixed-size record pools.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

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

// Memory for the engine's large arrays (the spatial index, the draw buffers): a block of 1 MiB or
// more is mapped in huge pages where the system offers them and faulted in at once, so that a
// million-item array costs its writing rather than a page fault per 4 KiB; smaller blocks come
// from the heap. LargeAllocate throws std::bad_alloc when memory runs out.
void* LargeAllocate(std::size_t bytes);
void LargeFree(void* block, std::size_t bytes);

template <typename T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(LargeAllocate(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) { LargeFree(block, n * sizeof(T)); }
    template <typename U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace kddb
