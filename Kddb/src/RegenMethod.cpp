// The regen-method host: the custom-entity plug-ins of an App, each method with its library, its
// range of property ids and its entry points, and the forwarding of the engine's calls to them.
#include "kddb/RegenMethod.h"

#include "AppRecord.h"
#include "Frame.h"
#include "GraphicCopyInternal.h"
#include "HostInternal.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/Module.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// This name stands for method id 0, the engine's own handling. The two lookup functions return 0
// for it, the same value they return when nothing is found, so a caller cannot tell the two cases
// apart.
constexpr const char kInternal[] = "Internal";
constexpr const char kTableName[] = "_RegenMethods_";
// A composed symbol may have at most 127 characters, which leaves one place for the terminator.
// The same size bounds the names read from the table and the descriptions compared in
// RegenMethodFromDescription.
constexpr std::size_t kNameBuffer = 128;

// One loaded method; the description follows the record in the same engine block.
struct RegenMethodRecord {
    // The record owns this handle. The entry points in procs lead into that library, so they must
    // not be called once the module is freed.
    void* module;
    // The first property id reserved for the method. The range is as long as the count its Init
    // returned, and the next method to load starts right behind it.
    int32_t baseId;
    GraphicVtbl procs;
    // The one declared character already pays for the terminator, so a block of
    // sizeof(RegenMethodRecord) plus the text length holds the whole description.
    char description[1];
};

// There is one writable table for the whole process. Each plug-in's Init and the callers of
// RegenMethodInternalTable get a pointer to this same object, so a change made through one is seen
// by the others. The initializers go by position and must follow the field order of GraphicVtbl;
// the null slots are calls without an engine default.
GraphicVtbl& InternalTable() {
    static GraphicVtbl table = {nullptr,
                                GraphicGetIDsOfNames,
                                GraphicGetProperty,
                                GraphicSetProperty,
                                GraphicPropertyCount,
                                GraphicPropertyName,
                                GraphicPropertyType,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};
    return table;
}

Table* MethodTable(App* app) {
    return app ? AppGetTable(app, kTableName) : nullptr;
}

// The cast holds only after RegenMethodTableInit has replaced the entry's text with a record. Id
// 0, a missing table and a method that failed to load all give null.
RegenMethodRecord* RegenMethodGetRecord(App* app, TableEntryID id) {
    Table* table = MethodTable(app);
    return table && id ? static_cast<RegenMethodRecord*>(TableEntryGetData(table, id)) : nullptr;
}

// The forwarding functions below go through here, so an unknown or unloaded method turns into
// their neutral result instead of a crash.
const GraphicVtbl* Procs(App* app, TableEntryID id) {
    RegenMethodRecord* record = RegenMethodGetRecord(app, id);
    return record ? &record->procs : nullptr;
}

// The entry point named method name + suffix; none when the name does not fit the lookup buffer.
template <typename Proc> Proc RegenMethodGetProc(void* module, const char* name, const char* suffix) {
    // A method named "Gear" with the suffix "Regen" is looked up as "GearRegen". The cast below
    // checks no signature, so the exported function must match Proc exactly.
    std::string symbol = std::string(name) + suffix;
    if (symbol.size() >= kNameBuffer) {
        return nullptr;
    }
    return reinterpret_cast<Proc>(
        platform::ModuleSymbol(static_cast<platform::Module*>(module), symbol.c_str()));
}

// Loads the library, asks its Init how many property ids it needs, and only then reserves them and
// builds the record. The failure paths after a successful load free the module and leave the id
// counter as it was.
RegenMethodRecord* RegenMethodLoad(const char* name, const char* library, const char* description) {
    platform::Module* module = platform::ModuleLoad(library);
    if (!module) {
        return nullptr;
    }
    auto init = RegenMethodGetProc<RegenMethodInitProc>(module, name, "Init");
    // Init is the one entry point a library must have. Without it the count stays 0 and the
    // library is refused just below.
    int32_t count = init ? init(&InternalTable()) : 0;
    // The counter must hold every id of the method; a count beyond it is refused like a bad one.
    uint16_t base = kddb::PropertyIdCounter();
    // With base 65000 a count of 535 is accepted and moves the counter to 65535. A count of 536
    // would make 65536, which the 16-bit cast below would wrap to 0, and ids would be given out
    // twice.
    if (count <= 0 || count > 0xFFFF - base) {
        platform::ModuleFree(module);
        return nullptr;
    }
    std::size_t length = std::strlen(description);
    auto* record =
        static_cast<RegenMethodRecord*>(KDDBNew(static_cast<uint32_t>(sizeof(RegenMethodRecord) + length)));
    if (!record) {
        platform::ModuleFree(module);
        return nullptr;
    }
    record->module = module;
    record->baseId = base;
    // The counter moves after the last step that can fail, so a refused method uses up no ids.
    kddb::SetPropertyIdCounter(static_cast<uint16_t>(base + count));
    std::memcpy(record->description, description, length + 1);

    // Every slot is filled here, with null where the library lacks the export. The forwarding
    // functions therefore have to test a slot before they call it.
    GraphicVtbl& procs = record->procs;
    procs.Regen = RegenMethodGetProc<RegenMethodRegenProc>(module, name, "Regen");
    procs.GetIDsOfNames = RegenMethodGetProc<RegenMethodGetIDsOfNamesProc>(module, name, "GetIDsOfNames");
    procs.GetProperty = RegenMethodGetProc<RegenMethodGetPropertyProc>(module, name, "GetProperty");
    procs.SetProperty = RegenMethodGetProc<RegenMethodSetPropertyProc>(module, name, "SetProperty");
    procs.PropertyCount = RegenMethodGetProc<RegenMethodPropertyCountProc>(module, name, "PropertyCount");
    procs.PropertyName = RegenMethodGetProc<RegenMethodPropertyNameProc>(module, name, "PropertyName");
    procs.PropertyType = RegenMethodGetProc<RegenMethodPropertyTypeProc>(module, name, "PropertyType");
    procs.GetPropPage = RegenMethodGetProc<RegenMethodGetPropPageProc>(module, name, "GetPropPage");
    procs.SetDefaults = RegenMethodGetProc<RegenMethodDefaultsProc>(module, name, "SetDefaults");
    procs.UpdateDefaults = RegenMethodGetProc<RegenMethodDefaultsProc>(module, name, "UpdateDefaults");
    procs.Close = RegenMethodGetProc<RegenMethodOpenCloseProc>(module, name, "Close");
    procs.Open = RegenMethodGetProc<RegenMethodOpenCloseProc>(module, name, "Open");
    procs.GetMetrics = RegenMethodGetProc<RegenMethodGetMetricsProc>(module, name, "GetMetrics");
    procs.GetDistance = RegenMethodGetProc<RegenMethodGetDistanceProc>(module, name, "GetDistance");
    return record;
}

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // The loop ends at the first terminator, so the strings are equal only if both end there:
    // "Arc" against "Arcs" compares the terminator with 's' and fails.
    return *a == *b;
}

} // namespace

namespace kddb {

namespace {

// A scaled copy of a custom entity tells its method the scale through the method's own
// "ExplodeScale" property, when it has one.
void ExplodeScaleStep(Graphic* copy, double scale) {
    App* app = GraphicGetApp(copy);
    if (!app || !copy->regenMethod) {
        return;
    }
    const char* names[] = {"ExplodeScale"};
    // The start value matters: when the method has no GetIDsOfNames, the forwarding call returns
    // without touching the id, and the 0 left here means there is no such property.
    int32_t propertyId = 0;
    RegenMethodGetIDsOfNames(app, copy->regenMethod, copy, names, 1, 0, &propertyId);
    if (propertyId <= 0 || !RegenMethodGetPropertyType(app, copy->regenMethod, copy, propertyId)) {
        return;
    }
    RegenMethodSetProperty(app, copy->regenMethod, copy, static_cast<uint32_t>(propertyId), 5 /* VT_R8 */, &scale);
}

} // namespace

// The scale step is installed even when the app has no method table. After that the order is
// fixed: the table texts must become records before Open can find its entry points.
void RegenMethodsStart(App* app) {
    SetCustomCopyScaleStep(ExplodeScaleStep);
    Table* table = MethodTable(app);
    if (!table) {
        return;
    }
    // This may run once on a table, since it reads the data of every entry as text and disposes
    // it.
    RegenMethodTableInit(table);
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        RegenMethodOpen(app, id);
    }
}

// Undoes RegenMethodsStart. The entries stay in the table under their ids, but without data, so
// later calls for them find no record.
void RegenMethodsStop(App* app) {
    Table* table = MethodTable(app);
    if (!table) {
        return;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        // Close runs code inside the library, so it has to come before the module is freed and the
        // record goes.
        RegenMethodClose(app, id);
        if (auto* record = static_cast<RegenMethodRecord*>(TableEntryGetData(table, id))) {
            RegenMethodTableFreeModule(&record->module);
            KDDBDispose(record);
            TableEntrySetData(table, id, nullptr);
        }
    }
}

// Gives the engine's shared table for no graphic or method 0, and null for a method without a
// record, so the result needs a check.
GraphicVtbl* RegenMethodTableOfGraphic(const Graphic* graphic) {
    if (!graphic || graphic->regenMethod == 0) {
        return &InternalTable();
    }
    const GraphicVtbl* procs = Procs(GraphicGetApp(graphic), graphic->regenMethod);
    if (!procs) {
        return nullptr;
    }
    // One static copy serves all custom graphics. The next call for another one overwrites it, so
    // use the result before asking again. Writing to it does not change the method's record.
    static GraphicVtbl copy;
    copy = *procs;
    return &copy;
}

void RegenMethodRegenGraphic(Graphic* graphic) {
    if (!graphic || graphic->kind != GK_GROUP || graphic->regenMethod == 0) {
        return;
    }
    App* app = GraphicGetApp(graphic);
    // The app may still be null here; the table lookup then finds nothing and the call returns 0.
    RegenMethodRegen(app ? app : AppGetCurrentApp(), graphic->regenMethod, graphic);
}

// The handle is lent: the record keeps ownership, and RegenMethodsStop frees it.
void* RegenMethodGetModule(App* app, TableEntryID id) {
    RegenMethodRecord* record = RegenMethodGetRecord(app, id);
    return record ? record->module : nullptr;
}

} // namespace kddb

KDDB_API GraphicVtbl* RegenMethodInternalTable() {
    return &InternalTable();
}

// Turns the text of each entry into a loaded record in place. An entry whose text has no comma or
// whose library does not load gets null data but keeps its id, so the ids of the other methods do
// not shift.
KDDB_API void RegenMethodTableInit(Table* table) {
    uint16_t count = TableCount(table);
    // The counter is wider than the count on purpose: a 16-bit one could never pass a count of
    // 65535 and the loop would not end.
    for (uint32_t id = 1; id <= count; ++id) {
        auto entry = static_cast<TableEntryID>(id);
        char name[kNameBuffer] = "";
        TableEntryGetName(table, entry, name, sizeof name);
        auto* text = static_cast<char*>(TableEntryGetData(table, entry));
        RegenMethodRecord* record = nullptr;
        // The text is "library, description": "gear.so, Gear wheel" is cut at the first comma into
        // "gear.so" and "Gear wheel". Later commas belong to the description.
        if (char* comma = text ? std::strchr(text, ',') : nullptr) {
            *comma = '\0';
            const char* description = comma + 1;
            while (*description && std::isspace(static_cast<unsigned char>(*description))) {
                ++description;
            }
            record = RegenMethodLoad(name, text, description);
        }
        // Library name and description both point into this text, so it can go only after
        // RegenMethodLoad has made its own copy of the description.
        KDDBDispose(text);
        TableEntrySetData(table, entry, record);
    }
}

// The caller's pointer is cleared after the free, so a second call on the same variable does
// nothing.
KDDB_API void RegenMethodTableFreeModule(void** module) {
    if (module && *module) {
        platform::ModuleFree(static_cast<platform::Module*>(*module));
        *module = nullptr;
    }
}

KDDB_API uint16_t RegenMethodCount(App* app) {
    Table* table = MethodTable(app);
    return table ? TableCount(table) : 0;
}

KDDB_API TableEntryID RegenMethodFromName(App* app, const char* name) {
    Table* table = MethodTable(app);
    if (!name || !table || std::strcmp(name, kInternal) == 0) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    return TableEntryGetIDFirst(table, &cursor, name);
}

// Compares without regard to case, except for the engine's own name, which must match exactly. The
// first match in table order wins.
KDDB_API TableEntryID RegenMethodFromDescription(App* app, const char* description) {
    Table* table = MethodTable(app);
    if (!description || !table || std::strcmp(description, kInternal) == 0) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        char text[kNameBuffer];
        RegenMethodDescription(app, id, text, sizeof text);
        if (EqualNoCase(text, description)) {
            return id;
        }
    }
    return 0;
}

KDDB_API int32_t RegenMethodName(App* app, TableEntryID id, char* buffer, int32_t length) {
    Table* table = MethodTable(app);
    if (!table || !buffer || length < 1) {
        return 0;
    }
    if (id == 0) {
        return kddb::CopyCut(kInternal, buffer, length);
    }
    // Cleared first, so that the caller finds a terminated string even if the table writes nothing
    // for this id.
    buffer[0] = '\0';
    return TableEntryGetName(table, id, buffer, length);
}

KDDB_API int32_t RegenMethodDescription(App* app, TableEntryID id, char* buffer, int32_t length) {
    const char* text = kInternal;
    if (id != 0) {
        RegenMethodRecord* record = RegenMethodGetRecord(app, id);
        text = record ? record->description : "";
    }
    // Without a buffer the result is the length without the terminator, so a caller needs one
    // character more than this to hold the whole text.
    if (!buffer) {
        return static_cast<int32_t>(std::strlen(text));
    }
    return kddb::CopyCut(text, buffer, length);
}

// Unlike RegenMethodDescription this gives an empty text for id 0, because id 0 has no record, and
// its result is 0 whatever happens.
KDDB_API int32_t RegenMethodGetDesc(App* app, TableEntryID id, char* buffer, int32_t length) {
    RegenMethodRecord* record = RegenMethodGetRecord(app, id);
    kddb::CopyCut(record ? record->description : "", buffer, length);
    return 0;
}

KDDB_API int32_t RegenMethodGetBaseID(App* app, TableEntryID id) {
    RegenMethodRecord* record = RegenMethodGetRecord(app, id);
    return record ? record->baseId : 0;
}

KDDB_API int32_t RegenMethodRegen(App* app, TableEntryID id, Graphic* graphic) {
    const GraphicVtbl* procs = Procs(app, id);
    // A graphic that belongs to no drawing is not regenerated, even if the method has the entry
    // point.
    if (!procs || !procs->Regen || !GraphicGetDrawing(graphic)) {
        return 0;
    }
    return procs->Regen(graphic);
}

KDDB_API int32_t RegenMethodOpen(App* app, TableEntryID id) {
    const GraphicVtbl* procs = Procs(app, id);
    if (procs && procs->Open) {
        procs->Open();
    }
    return 0;
}

KDDB_API int32_t RegenMethodClose(App* app, TableEntryID id) {
    const GraphicVtbl* procs = Procs(app, id);
    if (procs && procs->Close) {
        procs->Close();
    }
    return 0;
}

// As in the forwarding functions that follow, 0 can mean that the entry point is missing or that
// the method itself returned 0.
KDDB_API int32_t RegenMethodUpdateDefaults(App* app, TableEntryID id, Graphic* graphic, Drawing* drawing) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->UpdateDefaults ? procs->UpdateDefaults(graphic, drawing) : 0;
}

KDDB_API int32_t RegenMethodSetDefaults(App* app, TableEntryID id, Graphic* graphic, Drawing* drawing) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->SetDefaults ? procs->SetDefaults(graphic, drawing) : 0;
}

KDDB_API int32_t RegenMethodPropertyCount(App* app, TableEntryID id, Graphic* graphic) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->PropertyCount ? procs->PropertyCount(graphic) : 0;
}

// When the method has no PropertyName the buffer is left untouched, so the caller must not read it
// after a 0 without having set it first.
KDDB_API int32_t RegenMethodGetPropertyName(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                            char* buffer, int32_t length) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->PropertyName ? procs->PropertyName(graphic, propertyId, buffer, length) : 0;
}

KDDB_API int32_t RegenMethodGetIDsOfNames(App* app, TableEntryID id, Graphic* graphic, const char** names,
                                          int32_t count, uint32_t locale, int32_t* ids) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->GetIDsOfNames ? procs->GetIDsOfNames(graphic, names, count, locale, ids) : 0;
}

// The 0 for a missing method or entry point equals VT_EMPTY, which ExplodeScaleStep takes as
// having no such property.
KDDB_API int32_t RegenMethodGetPropertyType(App* app, TableEntryID id, Graphic* graphic,
                                            uint32_t propertyId) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->PropertyType ? procs->PropertyType(graphic, propertyId) : 0;
}

KDDB_API int32_t RegenMethodGetProperty(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                        uint16_t vt, void* value) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->GetProperty ? procs->GetProperty(graphic, propertyId, vt, value) : 0;
}

KDDB_API int32_t RegenMethodSetProperty(App* app, TableEntryID id, Graphic* graphic, uint32_t propertyId,
                                        uint16_t vt, void* value) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->SetProperty ? procs->SetProperty(graphic, propertyId, vt, value) : 0;
}

KDDB_API int32_t RegenMethodGetPropPage(App* app, TableEntryID id, Graphic* graphic,
                                        CGraphicPropertySheet* sheet) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->GetPropPage ? procs->GetPropPage(graphic, sheet) : 0;
}

KDDB_API int32_t RegenMethodGetMetrics(App* app, TableEntryID id, uint32_t first, uint32_t second) {
    const GraphicVtbl* procs = Procs(app, id);
    return procs && procs->GetMetrics ? procs->GetMetrics(first, second) : 0;
}

KDDB_API double RegenMethodGetDistance(App* app, TableEntryID id, Graphic* graphic, uint32_t w1, uint32_t w2,
                                       uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6, uint32_t w7,
                                       uint32_t w8) {
    const GraphicVtbl* procs = Procs(app, id);
    if (!procs || !procs->GetDistance) {
        // A negative value keeps a missing entry point apart from a true distance of zero.
        return -1.0;
    }
    return static_cast<double>(procs->GetDistance(graphic, w1, w2, w3, w4, w5, w6, w7, w8));
}

KDDB_API uint16_t RegenMethodGetDetail(App* app, TableEntryID id) {
    return app && id == 0 ? app->regenDetail : 0;
}

// Returns the former value so that a caller can put it back. The new one is cut to 16 bits: 65537
// is stored as 1.
KDDB_API uint16_t RegenMethodSetDetail(App* app, TableEntryID id, uint32_t value) {
    if (!app || id != 0) {
        return 0;
    }
    uint16_t previous = app->regenDetail;
    app->regenDetail = static_cast<uint16_t>(value);
    return previous;
}
