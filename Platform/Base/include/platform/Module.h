#pragma once
// Libraries loaded by name. "KDDIM32.DLL" (any case, with or without ".DLL") loads KDDIM32.so from
// the program folder, found without regard to case; nothing else is searched, and a name with a
// path separator is refused.

#include <string>

namespace platform {

struct Module;

// Null on failure; ModuleLastError() then tells why.
Module* ModuleLoad(const char* name);
void* ModuleSymbol(Module* module, const char* name);
void ModuleFree(Module* module);
// Path of the loaded file.
std::string ModulePath(const Module* module);
// The last failure of ModuleLoad or ModuleSymbol in this thread.
std::string ModuleLastError();

} // namespace platform
