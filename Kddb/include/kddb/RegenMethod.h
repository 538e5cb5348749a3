// Regen methods: the custom-entity plug-ins that an App loads from its settings file, and the
// forwarding of the engine's calls to the method of a graphic.
#pragma once

#include "kddb/KddbTypes.h"

class CGraphicPropertySheet;

// The entry points of a regen method, in the order shared by the engine, the plug-ins and every
// caller of GraphicGetVtbl. An entry point the method does not export is null.
typedef int32_t (*RegenMethodRegenProc)(Graphic* graphic);
typedef int32_t (*RegenMethodGetIDsOfNamesProc)(Graphic* graphic, const char** names, int32_t count,
                                                uint32_t locale, int32_t* ids);
typedef int32_t (*RegenMethodGetPropertyProc)(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
typedef int32_t (*RegenMethodSetPropertyProc)(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
typedef int32_t (*RegenMethodPropertyCountProc)(Graphic* graphic);
typedef int32_t (*RegenMethodPropertyNameProc)(Graphic* graphic, uint32_t id, char* buffer, int32_t length);
typedef int32_t (*RegenMethodPropertyTypeProc)(Graphic* graphic, uint32_t id);
typedef int32_t (*RegenMethodGetPropPageProc)(Graphic* graphic, CGraphicPropertySheet* sheet);
typedef int32_t (*RegenMethodDefaultsProc)(Graphic* graphic, Drawing* drawing);
typedef void (*RegenMethodOpenCloseProc)();
typedef int32_t (*RegenMethodGetMetricsProc)(uint32_t first, uint32_t second);
typedef int32_t (*RegenMethodGetDistanceProc)(Graphic* graphic, uint32_t w1, uint32_t w2, uint32_t w3,
                                              uint32_t w4, uint32_t w5, uint32_t w6, uint32_t w7,
                                              uint32_t w8);

struct GraphicVtbl {
    RegenMethodRegenProc Regen;                 // 1
    RegenMethodGetIDsOfNamesProc GetIDsOfNames; // 2
    RegenMethodGetPropertyProc GetProperty;     // 3
    RegenMethodSetPropertyProc SetProperty;     // 4
    RegenMethodPropertyCountProc PropertyCount; // 5
    RegenMethodPropertyNameProc PropertyName;   // 6
    RegenMethodPropertyTypeProc PropertyType;   // 7
    RegenMethodGetPropPageProc GetPropPage;     // 8
    RegenMethodDefaultsProc SetDefaults;        // 9
    RegenMethodDefaultsProc UpdateDefaults;     // 10
    RegenMethodOpenCloseProc Open;              // 11
    RegenMethodOpenCloseProc Close;             // 12
    RegenMethodGetMetricsProc GetMetrics;       // 13
    RegenMethodGetDistanceProc GetDistance;     // 14
};

// A plug-in's Init entry point: keeps the engine's table and answers the method's property count.
typedef int32_t (*RegenMethodInitProc)(GraphicVtbl* engineTable);

// The engine's own method table (method 0, "Internal"): positions 2 to 7 hold the engine's
// property services, the others are null. Every plug-in receives it in Init.
KDDB_API GraphicVtbl* RegenMethodInternalTable();

// Loads every method of the App's _RegenMethods_ table.
KDDB_API void RegenMethodTableInit(Table* table);
// Frees a method's library and clears the handle.
KDDB_API void RegenMethodTableFreeModule(void** module);

KDDB_API uint16_t RegenMethodCount(App* app);
KDDB_API TableEntryID RegenMethodFromName(App* app, const char* name);
KDDB_API TableEntryID RegenMethodFromDescription(App* app, const char* description);
KDDB_API int32_t RegenMethodName(App* app, TableEntryID id, char* buffer, int32_t length);
KDDB_API int32_t RegenMethodDescription(App* app, TableEntryID id, char* buffer, int32_t length);
KDDB_API int32_t RegenMethodGetDesc(App* app, TableEntryID id, char* buffer, int32_t length);
KDDB_API int32_t RegenMethodGetBaseID(App* app, TableEntryID id);

KDDB_API int32_t RegenMethodRegen(App* app, TableEntryID id, Graphic* graphic);
KDDB_API int32_t RegenMethodOpen(App* app, TableEntryID id);
KDDB_API int32_t RegenMethodClose(App* app, TableEntryID id);
KDDB_API int32_t RegenMethodUpdateDefaults(App* app, TableEntryID id, Graphic* graphic, Drawing* drawing);
KDDB_API int32_t RegenMethodSetDefaults(App* app, TableEntryID id, Graphic* graphic, Drawing* drawing);
KDDB_API int32_t RegenMethodPropertyCount(App* app, TableEntryID id, Graphic* graphic);
KDDB_API int32_t RegenMethodGetPropertyName(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                            char* buffer, int32_t length);
KDDB_API int32_t RegenMethodGetIDsOfNames(App* app, TableEntryID id, Graphic* graphic, const char** names,
                                          int32_t count, uint32_t locale, int32_t* ids);
KDDB_API int32_t RegenMethodGetPropertyType(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId);
KDDB_API int32_t RegenMethodGetProperty(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                        uint16_t vt, void* value);
KDDB_API int32_t RegenMethodSetProperty(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                        uint16_t vt, void* value);
KDDB_API int32_t RegenMethodGetPropPage(App* app, TableEntryID id, Graphic* graphic,
                                        CGraphicPropertySheet* sheet);
KDDB_API int32_t RegenMethodGetMetrics(App* app, TableEntryID id, uint32_t first, uint32_t second);
KDDB_API double RegenMethodGetDistance(App* app, TableEntryID id, Graphic* graphic, uint32_t w1, uint32_t w2,
                                       uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6, uint32_t w7,
                                       uint32_t w8);
KDDB_API uint16_t RegenMethodGetDetail(App* app, TableEntryID id);
KDDB_API uint16_t RegenMethodSetDetail(App* app, TableEntryID id, uint32_t value);
