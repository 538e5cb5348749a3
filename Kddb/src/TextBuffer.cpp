// Growable text buffers: a caller's buffer that moves into an engine block when the text outgrows it,
// and the automation-string helpers.
#include "kddb/Kddb.h"

#include "platform/BString.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps text in the caller's buffer while it fits and moves it to an engine block, named by
// *owned, once it does not. The three exported copy functions share one routine: without a buffer
// it allocates, with one it writes in place and allocates when *capacity is too small. A failed
// allocation returns null and leaves an existing buffer, its capacity and *owned as they were. The
// automation-string functions resize or free a string through the caller's pointer.
char* StringBufferAssign(char* buffer, const char* source, uint32_t minSize, uint32_t* capacity, char** owned,
                         bool append) {
    if (!source) {
        source = "";
    }
    std::size_t sourceLength = std::strlen(source);
    if (!buffer) {
        *owned = nullptr;
        uint32_t size = std::max<uint32_t>(static_cast<uint32_t>(sourceLength + 1), minSize);
        char* block = static_cast<char*>(KDDBNew(size));
        if (!block) {
            return nullptr;
        }
        std::memcpy(block, source, sourceLength + 1);
        *capacity = size;
        *owned = block;
        return block;
    }
    std::size_t textLength = append ? std::strlen(buffer) : 0;
    // minSize is a floor for the whole block, not room added to the text: "abc" plus "defg" needs
    // 3 + 4 + 1 = 8 bytes.
    uint32_t needed = std::max<uint32_t>(static_cast<uint32_t>(textLength + sourceLength + 1), minSize);
    if (*capacity >= needed) {
        std::memmove(buffer + textLength, source, sourceLength + 1);
        return buffer;
    }
    char* block = static_cast<char*>(KDDBNew(needed));
    if (!block) {
        return nullptr;
    }
    // Both copies come before the old block is released, because buffer and source may lie in it.
    std::memcpy(block, buffer, textLength);
    std::memcpy(block + textLength, source, sourceLength + 1);
    KDDBDispose(*owned); // may be the buffer itself
    *capacity = needed;
    *owned = block;
    return block;
}

} // namespace

KDDB_API char* KDDBStrDup(const char* source, uint32_t minSize, uint32_t* capacity, char** owned) {
    *owned = nullptr;
    // An empty text with no minimum size gets no block, so a null result need not mean that memory
    // ran out.
    if (minSize == 0 && (!source || !*source)) {
        return nullptr;
    }
    return StringBufferAssign(nullptr, source, minSize, capacity, owned, false);
}

KDDB_API char* KDDBStrCpy(char* buffer, const char* source, uint32_t minSize, uint32_t* capacity, char** owned) {
    return StringBufferAssign(buffer, source, minSize, capacity, owned, false);
}

KDDB_API char* KDDBStrCat(char* buffer, const char* source, uint32_t minSize, uint32_t* capacity, char** owned) {
    return StringBufferAssign(buffer, source, minSize, capacity, owned, true);
}

KDDB_API KDBSTR* BStringLen(KDBSTR* string, uint32_t length) {
    if (!string) {
        return nullptr;
    }
    if (*string) {
        if (!platform::BStrRealloc(string, nullptr, length)) {
            return string;
        }
    } else {
        *string = platform::BStrAlloc(nullptr, length);
    }
    if (*string) {
        (*string)[0] = '\0';
    }
    return string;
}

KDDB_API KDBSTR* BStringNULL(KDBSTR* string) {
    if (!string) {
        return nullptr;
    }
    if (*string) {
        platform::BStrFree(*string);
        *string = nullptr;
    }
    return string;
}
