/*
 * Checks the handle-based global memory blocks and the length-prefixed strings. Blocks are
 * allocated, locked to get an address, resized while unlocked and freed, with the lock count and
 * size checked on the way. The string tests look at the bytes around the text as well as at the
 * returned lengths. Both parts also check how null or stale arguments are answered.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/BString.h"
#include "platform/GlobalMemory.h"

namespace platform {
namespace {

TEST(GlobalMemory, LocksAreCounted) {
    // Compared again at the end, so the test does not depend on blocks that others may still hold.
    const std::size_t before = GlobalMemBlockCount();
    const GlobalHandle handle = GlobalMemAlloc(kGmemMoveable | kGmemZeroInit, 16);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(GlobalMemSize(handle), 16u);
    EXPECT_EQ(GlobalMemLockCount(handle), 0u);

    auto* first = static_cast<unsigned char*>(GlobalMemLock(handle));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[i], 0) << i;
    // A second lock returns the same address and only raises the count.
    EXPECT_EQ(GlobalMemLock(handle), first);
    EXPECT_EQ(GlobalMemLockCount(handle), 2u);
    EXPECT_EQ(GlobalMemHandle(first), handle);

    // A locked block does not move.
    EXPECT_EQ(GlobalMemReAlloc(handle, 64, kGmemMoveable), 0u);
    // The refused resize has left the block as it was.
    EXPECT_EQ(GlobalMemSize(handle), 16u);

    // The result tells whether the block is still locked: the count goes from 2 to 1 (true), then
    // to 0 (false), and a further call leaves it at 0.
    EXPECT_TRUE(GlobalMemUnlock(handle));
    EXPECT_FALSE(GlobalMemUnlock(handle));
    EXPECT_FALSE(GlobalMemUnlock(handle)); // not locked any more
    EXPECT_EQ(GlobalMemLockCount(handle), 0u);

    EXPECT_TRUE(GlobalMemFree(handle));
    // A freed handle is still answered: freeing fails, locking gives null and the size is 0.
    EXPECT_FALSE(GlobalMemFree(handle));
    EXPECT_EQ(GlobalMemLock(handle), nullptr);
    EXPECT_EQ(GlobalMemSize(handle), 0u);
    EXPECT_EQ(GlobalMemBlockCount(), before);
}

TEST(GlobalMemory, ReAllocKeepsTheContentAndTheHandle) {
    const GlobalHandle handle = GlobalMemAlloc(kGmemMoveable, 4);
    ASSERT_NE(handle, 0u);
    std::memcpy(GlobalMemLock(handle), "abcd", 4);
    GlobalMemUnlock(handle);

    ASSERT_EQ(GlobalMemReAlloc(handle, 8, kGmemMoveable | kGmemZeroInit), handle);
    EXPECT_EQ(GlobalMemSize(handle), 8u);
    const auto* grown = static_cast<const char*>(GlobalMemLock(handle));
    // The first four bytes survive the growth, and the four added ones are zero, as kGmemZeroInit
    // asks.
    EXPECT_EQ(std::memcmp(grown, "abcd\0\0\0\0", 8), 0);
    GlobalMemUnlock(handle);

    // Shrinking keeps the handle as well, along with the first two bytes.
    ASSERT_EQ(GlobalMemReAlloc(handle, 2, kGmemMoveable), handle);
    EXPECT_EQ(std::memcmp(GlobalMemLock(handle), "ab", 2), 0);
    GlobalMemUnlock(handle);
    EXPECT_EQ(GlobalMemReAlloc(0, 2, 0), 0u);
    EXPECT_TRUE(GlobalMemFree(handle));
}

TEST(GlobalMemory, HandlesAreDistinctAndNeverReusedSoon) {
    const GlobalHandle a = GlobalMemAlloc(kGmemFixed, 0);
    const GlobalHandle b = GlobalMemAlloc(kGmemFixed, 1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(GlobalMemLock(a), nullptr); // even an empty block has an address
    EXPECT_EQ(GlobalMemSize(a), 0u);
    EXPECT_TRUE(GlobalMemFree(a));
    const GlobalHandle c = GlobalMemAlloc(kGmemFixed, 1);
    // Allocated just after a was freed, yet with a different handle, so an old copy of a does not
    // come to mean the new block.
    EXPECT_NE(c, a);
    EXPECT_TRUE(GlobalMemFree(b));
    EXPECT_TRUE(GlobalMemFree(c));
    EXPECT_EQ(GlobalMemHandle(nullptr), 0u);
}

TEST(BString, CarriesItsLengthBeforeTheText) {
    char* string = BStrAlloc("ab\0cd", 5);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(BStrLen(string), 5u);
    // Six bytes are compared: the five of the text, including the embedded null, and the
    // terminator.
    EXPECT_EQ(std::memcmp(string, "ab\0cd", 6), 0); // terminated after the text
    uint32_t prefix = 0;
    // The length is a 32-bit value in the four bytes before the text. It counts neither itself nor
    // the terminator.
    std::memcpy(&prefix, string - 4, 4);
    EXPECT_EQ(prefix, 5u);

    // Reallocating from the string's own text is allowed.
    ASSERT_TRUE(BStrRealloc(&string, string + 3, 2));
    // Offset 3 is the 'c' after the embedded null, so the new text is "cd". The source lies in the
    // block being replaced and must be read before that block is released.
    EXPECT_EQ(BStrLen(string), 2u);
    EXPECT_STREQ(string, "cd");
    BStrFree(string);

    char* zeroed = BStrAlloc(nullptr, 3);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(BStrLen(zeroed), 3u);
    // Without a source the text is zero-filled: three bytes and the terminator.
    EXPECT_EQ(std::memcmp(zeroed, "\0\0\0\0", 4), 0);
    BStrFree(zeroed);

    // A null string is a valid starting point; the call then makes a new one.
    char* fresh = nullptr;
    ASSERT_TRUE(BStrRealloc(&fresh, "text", 4));
    EXPECT_STREQ(fresh, "text");
    BStrFree(fresh);

    char* copy = BStrAllocText("hello");
    EXPECT_EQ(BStrLen(copy), 5u);
    BStrFree(copy);

    EXPECT_EQ(BStrLen(nullptr), 0u);
    EXPECT_EQ(BStrAllocText(nullptr), nullptr);
    // Here the address of the string variable itself is null, so there is nowhere to store a
    // result and the call fails.
    EXPECT_FALSE(BStrRealloc(nullptr, "x", 1));
    BStrFree(nullptr);
}

} // namespace
} // namespace platform
