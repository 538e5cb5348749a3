// The names of the drawing and system variables in the engine's string table: the string id of a
// variable's name is its VariableID.
#include "Frame.h"

#include "platform/Resources.h"

namespace {

const platform::StringResource kVariableNames[] = {
#define KDDB_VARIABLE(id, name, type, value) {id, name},
#include "Variables.def"
#undef KDDB_VARIABLE
};

struct RegisterVariableNames {
    RegisterVariableNames() {
        platform::RegisterStringResources(kddb::kEngineModule, kVariableNames,
                                          sizeof kVariableNames / sizeof kVariableNames[0]);
    }
} g_registerVariableNames;

} // namespace
