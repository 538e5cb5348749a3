// General blocks and record pools. Every block carries a small header in front of it that tells
// KDDBDispose whether it came from a pool (and which) or from the heap.
#include "Memory.h"

#include "kddb/Kddb.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KDDB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KDDB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KDDB_POISON(p, n) ((void)(p), (void)(n))
#define KDDB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kddb {
namespace {

struct Pool;

struct alignas(16) BlockHeader {
    Pool* pool;       // null for a heap block
    std::size_t size; // usable size of a heap block
};
static_assert(sizeof(BlockHeader) == 16);

constexpr std::size_t kElementsPerBlock = 100;

struct FreeElement {
    FreeElement* next;
};

struct Pool {
    std::size_t elementSize = 0; // header included, a multiple of 16
    std::vector<char*> blocks;
    FreeElement* freeList = nullptr;
    std::size_t inUse = 0;
};

Pool* g_pools[static_cast<int>(PoolKind::Count)] = {};
long g_failCountdown = 0;

// Counts allocation requests for the test hook; true when this one must fail.
bool AllocationFails() {
    if (g_failCountdown > 0 && --g_failCountdown == 0) {
        return true;
    }
    return false;
}

BlockHeader* HeaderOf(void* block) {
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

void* HeapAlloc(std::size_t size, bool zero) {
    if (AllocationFails() || size > SIZE_MAX - sizeof(BlockHeader)) {
        return nullptr;
    }
    void* raw = zero ? std::calloc(1, sizeof(BlockHeader) + size) : std::malloc(sizeof(BlockHeader) + size);
    if (!raw) {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->pool = nullptr;
    header->size = size;
    return header + 1;
}

bool GrowPool(Pool& pool) {
    char* block = static_cast<char*>(std::malloc(pool.elementSize * kElementsPerBlock));
    if (!block) {
        return false;
    }
    pool.blocks.push_back(block);
    for (std::size_t i = kElementsPerBlock; i-- > 0;) {
        auto* element = reinterpret_cast<FreeElement*>(block + i * pool.elementSize);
        element->next = pool.freeList;
        pool.freeList = element;
    }
    KDDB_POISON(block, pool.elementSize * kElementsPerBlock);
    return true;
}

void DestroyPool(PoolKind kind) {
    Pool*& pool = g_pools[static_cast<int>(kind)];
    if (!pool) {
        return;
    }
    for (char* block : pool->blocks) {
        KDDB_UNPOISON(block, pool->elementSize * kElementsPerBlock);
        std::free(block);
    }
    delete pool;
    pool = nullptr;
}

} // namespace

void* PoolNew(PoolKind kind, std::size_t elementSize) {
    Pool*& pool = g_pools[static_cast<int>(kind)];
    if (!pool) {
        pool = new (std::nothrow) Pool;
        if (!pool) {
            KDDBSetResult(RESULT_OUT_OF_MEMORY);
            return nullptr;
        }
        pool->elementSize = (sizeof(BlockHeader) + elementSize + 15) / 16 * 16;
    }
    if (AllocationFails() || (!pool->freeList && !GrowPool(*pool))) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    FreeElement* element = pool->freeList;
    KDDB_UNPOISON(element, pool->elementSize);
    pool->freeList = element->next;
    ++pool->inUse;
    std::memset(element, 0, pool->elementSize);
    auto* header = reinterpret_cast<BlockHeader*>(element);
    header->pool = pool;
    header->size = pool->elementSize - sizeof(BlockHeader);
    return header + 1;
}

void PoolsDispose() {
    for (PoolKind kind :
         {PoolKind::Vertex, PoolKind::Graphic, PoolKind::Viewport, PoolKind::Matrix, PoolKind::Extents}) {
        DestroyPool(kind);
    }
}

std::size_t PoolInUse(PoolKind kind) {
    const Pool* pool = g_pools[static_cast<int>(kind)];
    return pool ? pool->inUse : 0;
}

bool PoolExists(PoolKind kind) {
    return g_pools[static_cast<int>(kind)] != nullptr;
}

void MemoryFailAllocation(long n) {
    g_failCountdown = n;
}

} // namespace kddb

using namespace kddb;

KDDB_API void* KDDBNew(uint32_t size) {
    void* block = HeapAlloc(size, true);
    if (!block) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    return block;
}

KDDB_API void* KDDBRenew(void* block, uint32_t size) {
    if (!block) {
        return KDDBNew(size);
    }
    BlockHeader* header = HeaderOf(block);
    if (header->pool) {
        // A pooled record keeps its size; it can only be "resized" within its element.
        if (size <= header->size) {
            return block;
        }
        void* moved = KDDBNew(size);
        if (moved) {
            std::memcpy(moved, block, header->size);
            KDDBDispose(block);
        }
        return moved;
    }
    if (AllocationFails()) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    void* raw = std::realloc(header, sizeof(BlockHeader) + size);
    if (!raw) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    header = static_cast<BlockHeader*>(raw);
    header->size = size;
    return header + 1;
}

KDDB_API void KDDBDispose(void* block) {
    if (!block) {
        return;
    }
    BlockHeader* header = HeaderOf(block);
    if (Pool* pool = header->pool) {
        auto* element = reinterpret_cast<FreeElement*>(header);
        element->next = pool->freeList;
        pool->freeList = element;
        --pool->inUse;
        KDDB_POISON(element, pool->elementSize);
        return;
    }
    std::free(header);
}

KDDB_API void* KDDBmalloc(uint32_t size) {
    return HeapAlloc(size, false);
}

KDDB_API void KDDBfree(void* block) {
    KDDBDispose(block);
}
