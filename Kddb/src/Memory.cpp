// General blocks and record pools. Heap blocks carry a small header in front of them; pooled records
// carry none (a line is a graphic and two vertices, and a million of them must stay small): they
// live in aligned arenas, and KDDBDispose tells the two apart by the arena that holds the address.
#include "Memory.h"

#include "kddb/Kddb.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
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

struct alignas(16) HeapHeader {
    std::size_t size;
    std::size_t reserved;
};
static_assert(sizeof(HeapHeader) == 16);

// Pools grow by arenas of 2 MiB aligned on their size, the size of a huge page; an arena is carved
// into elements as they are needed.
constexpr std::uintptr_t kArenaSize = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Blocks of at least this size are mapped apart (LargeAllocate).
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

struct FreeElement {
    FreeElement* next;
};

struct Pool {
    std::size_t elementSize = 0; // a multiple of 16
    std::vector<char*> arenas;
    char* carve = nullptr; // next uncarved element of the newest arena
    char* carveEnd = nullptr;
    FreeElement* freeList = nullptr;
    std::size_t inUse = 0;
};

Pool* g_pools[static_cast<int>(PoolKind::Count)] = {};
long g_failCountdown = 0;

// Arena base address -> its pool.
std::unordered_map<std::uintptr_t, Pool*>& Arenas() {
    static auto* arenas = new std::unordered_map<std::uintptr_t, Pool*>;
    return *arenas;
}

// Counts allocation requests for the test hook; true when this one must fail.
bool AllocationFails() {
    return g_failCountdown > 0 && --g_failCountdown == 0;
}

HeapHeader* HeaderOf(void* block) {
    return reinterpret_cast<HeapHeader*>(static_cast<char*>(block) - sizeof(HeapHeader));
}

Pool* PoolOf(const void* block) {
    auto& arenas = Arenas();
    if (arenas.empty()) {
        return nullptr;
    }
    auto found = arenas.find(reinterpret_cast<std::uintptr_t>(block) & ~(kArenaSize - 1));
    return found == arenas.end() ? nullptr : found->second;
}

void* HeapAlloc(std::size_t size, bool zero) {
    if (AllocationFails() || size > SIZE_MAX - sizeof(HeapHeader)) {
        return nullptr;
    }
    void* raw = zero ? std::calloc(1, sizeof(HeapHeader) + size) : std::malloc(sizeof(HeapHeader) + size);
    if (!raw) {
        return nullptr;
    }
    auto* header = static_cast<HeapHeader*>(raw);
    header->size = size;
    return header + 1;
}

// Maps `size` bytes (a multiple of the huge page) aligned on the huge page, asks for huge pages
// and faults the whole block in: with 4 KiB pages every fault is a trap, and a block of a few
// hundred megabytes would spend longer faulting than being written. Null when the mapping fails;
// the advice is only a hint, and a system without huge pages faults the small pages in.
char* MapHuge(std::size_t size) {
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) {
        munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    }
    auto* block = reinterpret_cast<char*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    madvise(block, size, MADV_POPULATE_WRITE);
    return block;
}

char* NewArena() {
    return MapHuge(kArenaSize);
}

bool GrowPool(Pool& pool) {
    char* arena = NewArena();
    if (!arena) {
        return false;
    }
    try {
        pool.arenas.push_back(arena);
        Arenas()[reinterpret_cast<std::uintptr_t>(arena)] = &pool;
    } catch (const std::bad_alloc&) {
        munmap(arena, kArenaSize);
        return false;
    }
    pool.carve = arena;
    pool.carveEnd = arena + (kArenaSize / pool.elementSize) * pool.elementSize;
    KDDB_POISON(arena, kArenaSize);
    return true;
}

void DestroyPool(PoolKind kind) {
    Pool*& pool = g_pools[static_cast<int>(kind)];
    if (!pool) {
        return;
    }
    for (char* arena : pool->arenas) {
        Arenas().erase(reinterpret_cast<std::uintptr_t>(arena));
        KDDB_UNPOISON(arena, kArenaSize);
        munmap(arena, kArenaSize);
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
        pool->elementSize = (elementSize + 15) / 16 * 16;
    }
    if (elementSize > pool->elementSize) {
        // Each kind holds one record type; a larger request would run past its element.
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    if (AllocationFails()) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    char* element;
    if (pool->freeList) {
        KDDB_UNPOISON(pool->freeList, pool->elementSize);
        element = reinterpret_cast<char*>(pool->freeList);
        pool->freeList = pool->freeList->next;
    } else {
        if (pool->carve == pool->carveEnd && !GrowPool(*pool)) {
            KDDBSetResult(RESULT_OUT_OF_MEMORY);
            return nullptr;
        }
        element = pool->carve;
        pool->carve += pool->elementSize;
        KDDB_UNPOISON(element, pool->elementSize);
        ++pool->inUse;
        return element; // a fresh mapping is zero already
    }
    ++pool->inUse;
    std::memset(element, 0, pool->elementSize);
    return element;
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

void* LargeAllocate(std::size_t bytes) {
    if (bytes < kLargeBlock) {
        return ::operator new(bytes);
    }
    if (bytes > SIZE_MAX - kHugePage) {
        throw std::bad_alloc();
    }
    char* block = MapHuge((bytes + kHugePage - 1) & ~(kHugePage - 1));
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void LargeFree(void* block, std::size_t bytes) {
    if (!block) {
        return;
    }
    if (bytes < kLargeBlock) {
        ::operator delete(block);
        return;
    }
    munmap(block, (bytes + kHugePage - 1) & ~(kHugePage - 1));
}

} // namespace kddb

using namespace kddb;

KDDB_API void KDDBFailAllocation(int32_t n) {
    kddb::MemoryFailAllocation(n);
}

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
    if (Pool* pool = PoolOf(block)) {
        // A pooled record keeps its element; growing it moves it to the heap.
        if (size <= pool->elementSize) {
            return block;
        }
        void* moved = KDDBNew(size);
        if (moved) {
            std::memcpy(moved, block, pool->elementSize);
            KDDBDispose(block);
        }
        return moved;
    }
    HeapHeader* header = HeaderOf(block);
    if (AllocationFails()) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    void* raw = std::realloc(header, sizeof(HeapHeader) + size);
    if (!raw) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    header = static_cast<HeapHeader*>(raw);
    header->size = size;
    return header + 1;
}

KDDB_API void KDDBDispose(void* block) {
    if (!block) {
        return;
    }
    if (Pool* pool = PoolOf(block)) {
        auto* element = static_cast<FreeElement*>(block);
        element->next = pool->freeList;
        pool->freeList = element;
        --pool->inUse;
        KDDB_POISON(element, pool->elementSize);
        return;
    }
    std::free(HeaderOf(block));
}

KDDB_API void* KDDBmalloc(uint32_t size) {
    return HeapAlloc(size, false);
}

KDDB_API void KDDBfree(void* block) {
    KDDBDispose(block);
}
