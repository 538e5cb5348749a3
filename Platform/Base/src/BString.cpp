/*
 * Allocates strings that carry their byte length in the four bytes just before the first
 * character; callers hold the address of the characters, not of the block. BStrAlloc builds that
 * layout and the other functions rely on it, so BStrFree, BStrRealloc and BStrLen accept null or
 * pointers made here.
 */
#include "platform/BString.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kPrefix = sizeof(uint32_t);

} // namespace

char* BStrAlloc(const char* text, uint32_t length) {
    const std::size_t bytes = kPrefix + static_cast<std::size_t>(length) + 1;
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &length, kPrefix);
    char* string = block + kPrefix;
    if (text != nullptr)
        std::memcpy(string, text, length);
    else
        std::memset(string, 0, length);
    string[length] = '\0';
    return string;
}

char* BStrAllocText(const char* text) {
    return text != nullptr ? BStrAlloc(text, static_cast<uint32_t>(std::strlen(text))) : nullptr;
}

bool BStrRealloc(char** string, const char* text, uint32_t length) {
    if (string == nullptr)
        return false;
    // The new string is built before the old one is freed, so text may point into *string, and a
    // failed allocation leaves the old string in place.
    char* fresh = BStrAlloc(text, length);
    if (fresh == nullptr)
        return false;
    BStrFree(*string);
    *string = fresh;
    return true;
}

void BStrFree(char* string) {
    if (string != nullptr)
        std::free(string - kPrefix);
}

uint32_t BStrLen(const char* string) {
    if (string == nullptr)
        return 0;
    uint32_t length;
    std::memcpy(&length, string - kPrefix, kPrefix);
    return length;
}

} // namespace platform
