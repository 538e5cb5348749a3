/*
 * Hands out numbered memory blocks kept in one process-wide table, each with its requested size
 * and a lock count. GlobalMemLock turns a handle into an address that stays valid until the block
 * is freed or reallocated; reallocation is refused while locks are held. One mutex guards the
 * table, but not the bytes callers reach through such addresses.
 */
#include "platform/GlobalMemory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace platform {

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    // The size asked for. It can differ from bytes.size(), which is 1 for an empty block.
    std::size_t size = 0;
    unsigned locks = 0;
};

struct HandleTable {
    std::mutex mutex;
    std::map<GlobalHandle, Block> blocks;
    // Where the search for the next free handle starts; not necessarily free itself once the
    // counter has wrapped.
    GlobalHandle next = 1;

    Block* Find(GlobalHandle handle) {
        const auto found = blocks.find(handle);
        return found == blocks.end() ? nullptr : &found->second;
    }
};

HandleTable& Table() {
    // Never deleted, so blocks stay reachable during program exit.
    static HandleTable* table = new HandleTable;
    return *table;
}

// A vector of at least one byte, so that even an empty block has an address of its own.
bool Resize(std::vector<unsigned char>& bytes, std::size_t size) {
    try {
        bytes.resize(size == 0 ? 1 : size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

// Every block starts zeroed, so the zero-init flag needs nothing more; fixed and moveable blocks are
// alike since callers only ever hold handles.
GlobalHandle GlobalMemAlloc(unsigned /*flags*/, std::size_t size) {
    Block block;
    block.size = size;
    if (!Resize(block.bytes, size))
        return 0;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    GlobalHandle handle = table.next;
    // Skips 0, which means failure, and numbers still in use after the counter has wrapped round.
    while (handle == 0 || table.blocks.count(handle) != 0)
        ++handle;
    table.next = handle + 1;
    table.blocks.emplace(handle, std::move(block));
    return handle;
}

GlobalHandle GlobalMemReAlloc(GlobalHandle handle, std::size_t size, unsigned /*flags*/) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Block* block = table.Find(handle);
    if (block == nullptr || block->locks != 0)
        return 0;
    // The new storage is complete before the block is touched, so a failed allocation leaves the
    // old contents and size intact.
    std::vector<unsigned char> bytes;
    if (!Resize(bytes, size))
        return 0;
    // Growing from 4 to 10 bytes copies 4 and leaves 6 zero; shrinking from 10 to 4 copies the
    // first 4.
    const std::size_t kept = std::min(size, block->size);
    std::copy(block->bytes.begin(), block->bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.begin());
    block->bytes = std::move(bytes);
    block->size = size;
    return handle;
}

void* GlobalMemLock(GlobalHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Block* block = table.Find(handle);
    if (block == nullptr)
        return nullptr;
    ++block->locks;
    return block->bytes.data();
}

bool GlobalMemUnlock(GlobalHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Block* block = table.Find(handle);
    if (block == nullptr || block->locks == 0)
        return false;
    --block->locks;
    // True means other locks remain. Dropping the last lock returns false, as does an unknown or
    // unlocked handle, so false alone does not show a failure; GlobalMemLockCount gives the number
    // left.
    return block->locks != 0;
}

unsigned GlobalMemLockCount(GlobalHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const Block* block = table.Find(handle);
    return block != nullptr ? block->locks : 0;
}

std::size_t GlobalMemSize(GlobalHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const Block* block = table.Find(handle);
    return block != nullptr ? block->size : 0;
}

GlobalHandle GlobalMemHandle(const void* pointer) {
    if (pointer == nullptr)
        return 0;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Matches only the start address of a block; a pointer into its middle finds nothing. The
    // search visits the blocks one by one, so its cost grows with their number.
    for (const auto& [handle, block] : table.blocks) {
        if (block.bytes.data() == pointer)
            return handle;
    }
    return 0;
}

std::size_t GlobalMemBlockCount() {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.blocks.size();
}

bool GlobalMemFree(GlobalHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.blocks.erase(handle) != 0;
}

} // namespace platform
