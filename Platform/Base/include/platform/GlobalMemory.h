#pragma once
// Moveable global memory: blocks addressed by 32-bit handles from a process-wide table (never a
// pointer). Handles are not reused while the process runs (until the counter wraps).

#include <cstddef>
#include <cstdint>

namespace platform {

using GlobalHandle = uint32_t;

inline constexpr unsigned kGmemFixed = 0x0000;
inline constexpr unsigned kGmemMoveable = 0x0002;
inline constexpr unsigned kGmemZeroInit = 0x0040;

// 0 when memory runs out. Every block starts zeroed.
GlobalHandle GlobalMemAlloc(unsigned flags, std::size_t size);
// Resizes the block and keeps its content (new bytes are zero); returns the handle, or 0 when the
// handle is bad, the block is locked (its pointer would dangle) or memory runs out.
GlobalHandle GlobalMemReAlloc(GlobalHandle handle, std::size_t size, unsigned flags);
// Pointer to the block and one more lock; null for a bad handle.
void* GlobalMemLock(GlobalHandle handle);
// One lock fewer; returns true while the block is still locked.
bool GlobalMemUnlock(GlobalHandle handle);
unsigned GlobalMemLockCount(GlobalHandle handle);
// 0 for a bad handle.
std::size_t GlobalMemSize(GlobalHandle handle);
// Handle of a block from the pointer GlobalMemLock gave; 0 when there is none.
GlobalHandle GlobalMemHandle(const void* pointer);
// Number of live blocks (tests check that none is left behind).
std::size_t GlobalMemBlockCount();
// True when the handle was valid; the block is gone even when still locked.
bool GlobalMemFree(GlobalHandle handle);

} // namespace platform
