// What the App and the graphic core ask of the two plug-in hosts: starting and stopping an App's
// regen methods, the method table of a graphic and the regeneration of a custom entity.
#pragma once

#include "kddb/KddbTypes.h"

#include <string>

struct GraphicVtbl;

namespace kddb {

// Loads the methods of the App's _RegenMethods_ table, then opens each in table order.
void RegenMethodsStart(App* app);
// For each method in table order: closes it, frees its library and disposes its record.
void RegenMethodsStop(App* app);

// The method table of a graphic: the engine's own for none or a graphic without method; else the
// method's entry points copied into one shared buffer (valid until the next call), or null when
// the method is not loaded.
GraphicVtbl* RegenMethodTableOfGraphic(const Graphic* graphic);

// Regenerates a custom entity (a group with a method) through its method, with the graphic's App
// or, when it has none, the current App.
void RegenMethodRegenGraphic(Graphic* graphic);

// The library handle of a loaded method, null otherwise.
void* RegenMethodGetModule(App* app, TableEntryID id);

// The extension of a path: the text after the last '.' of its last component ('/' and '\' both
// separate components), at most 255 characters; empty when there is none.
std::string FileNameGetExtension(const char* path);

} // namespace kddb
