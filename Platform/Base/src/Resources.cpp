/*
 * Keeps string and binary resources in memory, grouped by module. Registration fills the maps and
 * lookups search them under the same mutex, and both sides fold module, type and name to upper
 * case, so matching ignores ASCII case. A resource has to be registered before it is looked up;
 * until then the lookup reports a miss. String lookups hand out copies, while the data lookup
 * hands out a pointer into the store.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "TextUtil.h"

namespace platform {

namespace {

struct ModuleResources {
    std::map<unsigned, std::string> strings;
    // Keyed by upper-case type, then upper-case name.
    std::map<std::string, std::map<std::string, std::vector<unsigned char>>> data;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, ModuleResources> modules;
};

// Modules register from their static initialisers, so the registry is made on first use and never
// destroyed (it outlives every module's static destructors).
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// "kddb32.dll", "KDDB32.so" and "KDDB32" are one module; null is the program itself.
std::string ModuleKey(const char* module) {
    std::string key = textutil::UpperCopy(module != nullptr ? module : "");
    // At most one suffix is removed, so "a.so.dll" becomes "A.SO".
    if (textutil::EndsWithNoCase(key, ".DLL"))
        key.resize(key.size() - 4);
    else if (textutil::EndsWithNoCase(key, ".SO"))
        key.resize(key.size() - 3);
    return key;
}

// The caller must already hold the registry mutex. The result points at the string inside the map,
// so it has to be copied before the lock is released.
const std::string* FindString(const char* module, unsigned id) {
    Registry& registry = TheRegistry();
    const auto found = registry.modules.find(ModuleKey(module));
    if (found == registry.modules.end())
        return nullptr;
    const auto text = found->second.strings.find(id);
    return text == found->second.strings.end() ? nullptr : &text->second;
}

} // namespace

void RegisterStringResources(const char* module, const StringResource* table, std::size_t count) {
    if (table == nullptr)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Creates the module's entry on its first registration. Later tables for the same module are
    // merged into it, and a repeated id takes the newer text.
    ModuleResources& resources = registry.modules[ModuleKey(module)];
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].text != nullptr)
            resources.strings[table[i].id] = table[i].text;
    }
}

int LoadStringResource(const char* module, unsigned id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    const std::string* text = FindString(module, id);
    if (text == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: "hello" with size 4 copies "hel" and returns 3. With
    // size 1 nothing is copied and the result is an empty string.
    const std::size_t copied = std::min(text->size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text->data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

std::string LoadStringText(const char* module, unsigned id) {
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    const std::string* text = FindString(module, id);
    // The returned string is built before the lock is released, so the caller owns an independent
    // copy.
    return text != nullptr ? *text : std::string();
}

void RegisterDataResource(const char* module, const char* type, const char* name, const void* data,
                          std::size_t size) {
    // A null pointer is accepted when the size is 0; that registers an empty resource, which
    // lookups do find.
    if (type == nullptr || name == nullptr || (data == nullptr && size != 0))
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bytes are copied, so the caller's buffer may go away afterwards. Registering the same
    // type and name again replaces the old content.
    registry.modules[ModuleKey(module)].data[textutil::UpperCopy(type)][textutil::UpperCopy(name)] =
        std::vector<unsigned char>(bytes, bytes + size);
}

bool FindDataResource(const char* module, const char* type, const char* name, const void** data,
                      std::size_t* size) {
    if (type == nullptr || name == nullptr)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.modules.find(ModuleKey(module));
    if (found == registry.modules.end())
        return false;
    const auto ofType = found->second.data.find(textutil::UpperCopy(type));
    if (ofType == found->second.data.end())
        return false;
    const auto entry = ofType->second.find(textutil::UpperCopy(name));
    if (entry == ofType->second.end())
        return false;
    // Either output may be null if the caller does not need it. The pointer stays usable after the
    // lock is gone, because map entries do not move, but only until the same resource is
    // registered again.
    if (data != nullptr)
        *data = entry->second.data();
    if (size != nullptr)
        *size = entry->second.size();
    return true;
}

} // namespace platform
