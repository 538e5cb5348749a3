// The six callbacks through which the engine reaches the editor: progress with Esc to stop, a
// changed variable, a replaced default tree, and the work on embedded objects that the engine's
// OLE-object graphics ask of their host.
#pragma once

#include <cstdint>

#include "kddb/AppCallbacks.h"

int32_t EngineProgressBegin(int32_t total, const char* text);
uint16_t EngineProgressStep(int32_t done, const char* text);
void EngineProgressEnd();
int32_t EngineVariableChanged(const VariableChangeNotice* notice);
int32_t EngineRefreshUI(const DefaultTreeChangeNotice* notice);
int32_t EngineOleGraphicOp(int32_t operation, void* block);

// Writes the six functions into the App's callback slots; false without an App.
bool InstallEngineCallbacks(App* app);
