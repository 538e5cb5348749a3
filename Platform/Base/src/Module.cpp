/*
 * Loads shared libraries by bare name from the program folder and looks up symbols in them. The
 * caller owns the Module that ModuleLoad returns until ModuleFree, after which symbols taken from
 * it must not be used. Failures return null and leave a text for ModuleLastError.
 */
#include "platform/Module.h"

#include <dlfcn.h>

#include <cstring>

#include "TextUtil.h"
#include "platform/Paths.h"

namespace platform {

struct Module {
    void* handle = nullptr;
    std::string path;
};

namespace {

// One per thread, so it must be read on the thread whose call failed. A successful ModuleLoad
// clears it; a successful ModuleSymbol leaves it alone.
thread_local std::string lastError;

} // namespace

Module* ModuleLoad(const char* name) {
    if (name == nullptr || *name == '\0') {
        lastError = "no module name";
        return nullptr;
    }
    std::string base = name;
    if (base.find_first_of("/\\") != std::string::npos) {
        lastError = "module name with a path is refused: " + base;
        return nullptr;
    }
    // At most one ending is removed: "tools.dll" and "tools.so" both become "tools", and ".so" is
    // added again for the search.
    if (textutil::EndsWithNoCase(base, ".dll"))
        base.resize(base.size() - 4);
    else if (textutil::EndsWithNoCase(base, ".so"))
        base.resize(base.size() - 3);
    if (base.empty() || base == "." || base == "..") {
        lastError = std::string("bad module name: ") + name;
        return nullptr;
    }
    const std::string path = FindFileCaseBlind(ProgramFolder() + base + ".so");
    if (path.empty() || !FileExists(path)) {
        lastError = "module not found in the program folder: " + base + ".so";
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the symbols out of the lookup for libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        lastError = error != nullptr ? error : "cannot load " + path;
        return nullptr;
    }
    lastError.clear();
    return new Module{handle, path};
}

void* ModuleSymbol(Module* module, const char* name) {
    if (module == nullptr || name == nullptr) {
        lastError = "no module or symbol name";
        return nullptr;
    }
    // Discards an older pending error, so the dlerror below speaks of this lookup.
    dlerror();
    void* symbol = dlsym(module->handle, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        lastError = error != nullptr ? error : std::string("symbol not found: ") + name;
    }
    return symbol;
}

void ModuleFree(Module* module) {
    if (module == nullptr)
        return;
    dlclose(module->handle);
    delete module;
}

std::string ModulePath(const Module* module) {
    return module != nullptr ? module->path : std::string();
}

std::string ModuleLastError() {
    return lastError;
}

} // namespace platform
