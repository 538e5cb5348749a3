/*
 * Keeps tables of dialog templates, menus and accelerators for each module and looks resources up
 * along a chain: the program's module, then the added modules in order, then the framework's. The
 * first module that has the resource wins, so an earlier one overrides a later one. Strings and
 * raw data follow the same chain but come from the platform layer. Module names are brought to one
 * form by ModuleKey before they are stored or compared, and one mutex guards the shared registry.
 */
#include "platform/UiResources.h"

#include <map>
#include <mutex>

#include "platform/Resources.h"

namespace ui {

namespace {

// Upper-cases ASCII letters and drops one library suffix, so "Tools.dll", "tools.so" and "TOOLS"
// share the key "TOOLS". Null gives an empty key. A name that is nothing but a suffix is kept,
// because the key must be longer than the suffix.
std::string ModuleKey(const char* module) {
    std::string key = module != nullptr ? module : "";
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (const char* suffix : {".DLL", ".SO"}) {
        const std::string tail = suffix;
        if (key.size() > tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0) {
            key.resize(key.size() - tail.size());
            break;
        }
    }
    return key;
}

// The tables hold addresses and own nothing, so a registered template or table must live as long
// as lookups can return it.
struct ModuleTables {
    std::map<unsigned, const DialogTemplate*> dialogsById;
    std::map<std::string, const DialogTemplate*> dialogsByName; // upper-case names
    std::map<unsigned, const MenuTemplate*> menus;
    std::map<unsigned, const AccelTable*> accelerators;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, ModuleTables> modules;
    std::string program;
    std::vector<std::string> extensions;
};

// Made on first use and never destroyed: modules register from their static initialisers.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// The caller must hold the mutex. The program is left out while its name is empty; the framework's
// module is always last.
std::vector<std::string> ChainLocked(const Registry& registry) {
    std::vector<std::string> chain;
    if (!registry.program.empty())
        chain.push_back(registry.program);
    for (const std::string& module : registry.extensions)
        chain.push_back(module);
    chain.push_back(ModuleKey(kFrameworkModule));
    return chain;
}

// The lookup runs with the mutex held, and std::mutex is not recursive, so it must not call
// functions here that lock. Modules in the chain that registered nothing are skipped.
template <class Lookup>
auto FindAlongChain(Lookup lookup) -> decltype(lookup(std::declval<const ModuleTables&>())) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const std::string& module : ChainLocked(registry)) {
        const auto found = registry.modules.find(module);
        if (found == registry.modules.end())
            continue;
        if (auto result = lookup(found->second))
            return result;
    }
    return nullptr;
}

// Null stands for "not found", which makes FindAlongChain go on to the next module.
template <class Map, class Key>
auto FindIn(const Map& map, const Key& key) -> typename Map::mapped_type {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

// A dialog with a name is filed by name only and is not found by its id. Registering the same key
// again in a module replaces the earlier entry. Registration alone does not put the module into
// the chain.
void RegisterDialogTemplate(const char* module, const DialogTemplate& dialog) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ModuleTables& tables = registry.modules[ModuleKey(module)];
    if (dialog.name != nullptr)
        tables.dialogsByName[ModuleKey(dialog.name)] = &dialog;
    else
        tables.dialogsById[dialog.id] = &dialog;
}

void RegisterMenu(const char* module, const MenuTemplate& menu) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.modules[ModuleKey(module)].menus[menu.id] = &menu;
}

void RegisterAccelTable(const char* module, const AccelTable& table) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.modules[ModuleKey(module)].accelerators[table.id] = &table;
}

void SetProgramModule(const char* module) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.program = ModuleKey(module);
}

bool AddResourceModule(const char* module) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const std::string key = ModuleKey(module);
    // The check covers the program and the framework as well as earlier additions, so no module
    // added here is searched twice. The order of adding is the order of lookup.
    for (const std::string& existing : ChainLocked(registry)) {
        if (existing == key)
            return false;
    }
    registry.extensions.push_back(key);
    return true;
}

bool IsResourceModule(const char* module) {
    const std::string key = ModuleKey(module);
    for (const std::string& existing : ResourceChain()) {
        if (existing == key)
            return true;
    }
    return false;
}

// Returns a copy, so callers walk the chain and call the platform layer with the mutex already
// released.
std::vector<std::string> ResourceChain() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return ChainLocked(registry);
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    return FindAlongChain([id](const ModuleTables& t) { return FindIn(t.dialogsById, id); });
}

const DialogTemplate* FindDialogTemplate(const char* name) {
    if (name == nullptr)
        return nullptr;
    // Names go through the same ModuleKey as at registration, which makes the lookup ignore ASCII
    // case.
    const std::string key = ModuleKey(name);
    return FindAlongChain([&key](const ModuleTables& t) { return FindIn(t.dialogsByName, key); });
}

const MenuTemplate* FindMenu(unsigned id) {
    return FindAlongChain([id](const ModuleTables& t) { return FindIn(t.menus, id); });
}

const AccelTable* FindAccelTable(unsigned id) {
    return FindAlongChain([id](const ModuleTables& t) { return FindIn(t.accelerators, id); });
}

// On failure the caller's text is cleared, so an old value does not survive a false result.
bool LoadResString(unsigned id, std::string& text) {
    for (const std::string& module : ResourceChain()) {
        // Platform strings know no empty entry: an empty text means "not there".
        std::string found = platform::LoadStringText(module.c_str(), id);
        if (!found.empty()) {
            text = std::move(found);
            return true;
        }
    }
    text.clear();
    return false;
}

std::string LoadResString(unsigned id) {
    std::string text;
    LoadResString(id, text);
    return text;
}

// Parts are counted from 0 and split at line feeds: in "File\nOpen\nOpens a file" index 1 gives
// "Open" and index 3 gives an empty string. Text without a line feed is all part 0.
std::string ResStringPart(const std::string& text, int index) {
    std::size_t start = 0;
    for (int part = 0; part < index; ++part) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
    // start may equal the text's size after a trailing line feed; substr allows that and gives an
    // empty part.
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool FindResourceData(const char* type, const char* name, const void** data, std::size_t* size) {
    for (const std::string& module : ResourceChain()) {
        if (platform::FindDataResource(module.c_str(), type, name, data, size))
            return true;
    }
    return false;
}

} // namespace ui
