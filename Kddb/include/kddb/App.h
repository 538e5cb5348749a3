// The App: the engine's record of its host program. It holds the settings-file path, the host's
// windows and callbacks, and the system tables read from the settings file; drawings are made
// through it.
#pragma once

#include "kddb/KddbTypes.h"

// Options of AppNewEx.
enum : uint32_t {
    APP_GRAPHIC_GREEKING_OFF = 0x1,
    APP_TEXT_GREEKING_OFF = 0x2,
};

// Creation and disposal. The new App becomes the current one; the host disposes its drawings
// before the App.
KDDB_API App* AppNewEx(void* instance, void* window, const char* iniFileName, void* messageBar,
                       const char* appName, uint32_t options);
KDDB_API App* AppNew(void* instance, void* window, const char* iniFileName, void* messageBar,
                     const char* appName);
// Writes the system tables back to the settings file (none when the App has no settings file),
// frees everything of the App and clears the handle.
KDDB_API void AppDispose(App** app);
// The App made last of those still alive, or null.
KDDB_API App* AppGetCurrentApp(void);
// A new drawing of the App; with load, its tables come from the settings file. Null on failure.
KDDB_API Drawing* AppDrawingNew(App* app, int32_t load);

// Texts and windows. The getters return the text's length and copy it cut to size - 1 characters.
KDDB_API int32_t AppGetAppName(App* app, char* buffer, int32_t size);
KDDB_API int32_t AppGetINIFileName(App* app, char* buffer, int32_t size);
KDDB_API void* AppGetWindow(App* app);
KDDB_API App* AppSetWindow(App* app, void* window);
KDDB_API App* AppSetMessageBar(App* app, void* window);

// System tables: the App's table of the given name ("_Paper_", "_LUnits_", ...).
KDDB_API Table* AppGetTable(App* app, const char* name);
KDDB_API Table* AppGetScaleSystems(App* app);
// The scale list of a scale system, or null. The outs get the entry's second and third fields as
// numbers and its fourth and fifth fields as texts; each text out takes at most 128 characters
// with its terminator.
KDDB_API Table* AppGetScaleSystem(App* app, TableEntryID id, uint16_t* linearSystem, uint16_t* unitFlags,
                                  char* text1, char* text2);
KDDB_API Table* AppGetLUnits(App* app);
// The millimetre value and unit-family bits of the unit named at the start of the text (or by the
// second text); 1 when found with a positive value.
KDDB_API int32_t AppGetLUnitValue(App* app, const char* text, const char* text2, double* value,
                                  uint16_t* unitFlags);

// Greeking: 1 when greeked (no App, or the option bit clear).
KDDB_API int32_t AppGetGraphicGreeking(App* app);
KDDB_API int32_t AppGetTextGreeking(App* app);

// Recomputes the display colours from the page colour.
KDDB_API void AppUpdate(App* app);
KDDB_API int32_t AppOnIdle(App* app, int32_t argument);
KDDB_API int32_t AppUIUpdate(App* app, int32_t argument);
// No library is reported: both clear the buffers and return 0.
KDDB_API int32_t AppGetFirstDLL(App* app, int32_t* count, char* name, char* description, int32_t size);
KDDB_API int32_t AppGetNextDLL(App* app, int32_t* count, char* name, char* description, int32_t size);
// "InfoTable:\n" and one line per interned text, cut to fit; returns the length.
KDDB_API int32_t AppGetInfoTable(App* app, char* buffer, int32_t size);

// Reports damaged data of a drawing once: kind 1 corrupt data, kind 2 an over-detailed vector brush.
KDDB_API void RUNASSERT(int32_t condition, int32_t kind, Drawing* drawing);
