#pragma once
// String and data resources per module. A module registers its tables at static-initialisation time;
// module, type and resource names are compared without regard to case, and a module name may carry
// ".DLL" or ".so" ("KDDB32", "kddb32.dll" are the same module). Texts and data are copied.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct StringResource {
    unsigned id;
    const char* text;
};

// Adds the table to the module's strings; a later registration of an id replaces the earlier one.
void RegisterStringResources(const char* module, const StringResource* table, std::size_t count);

// Copies at most size-1 bytes of the string into the buffer and terminates it (when size > 0);
// returns the number of characters copied, 0 when there is no such string.
int LoadStringResource(const char* module, unsigned id, char* buffer, int size);
// The whole string, or empty when there is none.
std::string LoadStringText(const char* module, unsigned id);

void RegisterDataResource(const char* module, const char* type, const char* name, const void* data,
                          std::size_t size);
// The data stay valid until the same resource is registered again.
bool FindDataResource(const char* module, const char* type, const char* name, const void** data,
                      std::size_t* size);

} // namespace platform

namespace platform {

// The fixed part of a module's version information, as the standard version resource holds it.
struct FixedVersionInfo {
    uint32_t fileVersionMS = 0; // major << 16 | minor
    uint32_t fileVersionLS = 0; // build << 16 | revision
    uint32_t productVersionMS = 0;
    uint32_t productVersionLS = 0;
    uint32_t fileFlagsMask = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOS = 0;
    uint32_t fileType = 0;
};

// A module's version information is its data resource "VERSION" "1".
inline void RegisterVersionInfo(const char* module, const FixedVersionInfo& info) {
    RegisterDataResource(module, "VERSION", "1", &info, sizeof info);
}
inline bool FindVersionInfo(const char* module, FixedVersionInfo* info) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!FindDataResource(module, "VERSION", "1", &data, &size) || size != sizeof(FixedVersionInfo))
        return false;
    if (info != nullptr)
        *info = *static_cast<const FixedVersionInfo*>(data);
    return true;
}

} // namespace platform
