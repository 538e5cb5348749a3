/*
 * Routes the host's property calls for one method either to the plug-in's own table or back to the
 * host. BaseOf decides this: it gives a nonzero base only when the graphic's method id equals this
 * method's id in the relevant App, and IsOwn then tests the id against the range above that base.
 * Ids are looked up afresh on each call, since they depend on the App, so no id is kept here. Init
 * must come first, because it stores the host table in the shared module; without it, ids and
 * names that are not the plug-in's own give 0.
 */
#include "erg/EntityMethod.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"

#include <cctype>
#include <cstring>

namespace erg {

namespace {

// The loop stops at the first terminator of either string, so the final comparison is true only
// when both end together: "Pen" against "PenColor" compares the terminator with 'C' and fails.
bool SameNameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

App* AppOfDrawing(Drawing* drawing) {
    App* app = DrawingGetApp(drawing);
    return app ? app : AppGetCurrentApp();
}

EntityMethod::EntityMethod(PluginModule& module, EntityProperties& properties, const char* key)
    : module_(module), properties_(properties), key_(key) {
    std::size_t i = 0;
    // Room is kept for the terminator, so a key longer than 63 characters is cut to its first 63.
    for (; key[i] && i + 1 < sizeof lookupName_; ++i) {
        lookupName_[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
    }
    lookupName_[i] = '\0';
}

App* EntityMethod::AppOf(const Graphic* graphic) {
    App* app = graphic ? GraphicGetApp(graphic) : nullptr;
    return app ? app : AppGetCurrentApp();
}

App* EntityMethod::AppOf(Drawing* drawing) {
    return AppOfDrawing(drawing);
}

TableEntryID EntityMethod::IdIn(App* app) const {
    return app ? RegenMethodFromName(app, lookupName_) : 0;
}

int32_t EntityMethod::BaseIn(App* app) const {
    TableEntryID id = IdIn(app);
    return id ? RegenMethodGetBaseID(app, id) : 0;
}

int32_t EntityMethod::BaseOf(const Graphic* graphic) const {
    if (!graphic) {
        return 0;
    }
    const uint16_t method = GraphicGetFields(const_cast<Graphic*>(graphic))->regenMethod;
    App* app = AppOf(graphic);
    // Zero is tested separately because IdIn also answers 0 when the method is not loaded; without
    // the test, a graphic without a method would then count as this one's.
    if (method == 0 || method != IdIn(app)) {
        return 0;
    }
    return RegenMethodGetBaseID(app, method);
}

bool EntityMethod::IsOwn(int32_t base, uint32_t id) const {
    if (base == 0) {
        return false;
    }
    const uint32_t low = static_cast<uint32_t>(base);
    // The base itself is not an own id. With base 1000 and 5 properties, 1001 to 1005 are own,
    // while 1000 and 1006 go to the host.
    return id > low && id <= low + static_cast<uint32_t>(properties_.Count());
}

int32_t EntityMethod::Init(GraphicVtbl* host) {
    // The module is shared by all methods of the library, so the flag lets only the first Init
    // start the pages. The host table is stored on every call, and the return value tells the host
    // how many properties this method has.
    if (!module_.initialised) {
        module_.pagesAvailable = module_.pages && module_.pages->Start();
        module_.initialised = true;
    }
    module_.host = host;
    return properties_.Count();
}

int32_t EntityMethod::GetIDsOfNames(Graphic* graphic, const char** names, int32_t count, uint32_t locale,
                                    int32_t* ids) {
    if (!names || !ids || count < 1) {
        return 0;
    }
    // Names are resolved in the current App, not the graphic's, and the graphic may be null here.
    App* app = AppGetCurrentApp();
    const TableEntryID own = IdIn(app);
    const int32_t base = own ? RegenMethodGetBaseID(app, own) : 0;
    // All slots are set to -1 before any lookup, so when a name fails and the function returns
    // early, the names after it already read as unknown.
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const PropertyRow* match = nullptr;
        if (names[i]) {
            for (const PropertyRow& row : properties_.Rows()) {
                if (SameNameNoCase(names[i], row.name)) {
                    match = &row;
                    break;
                }
            }
        }
        if (match) {
            // With base 1000, the row with local id 3 gives 1003, the same sum that GetProperty
            // and SetProperty undo by subtracting the base.
            ids[i] = base + static_cast<int32_t>(match->localId);
            continue;
        }
        // The host resolves the standard names; with the graphic's method cleared it does not
        // come back here.
        GraphicVtbl* host = module_.host;
        if (!host || !host->GetIDsOfNames) {
            return 0;
        }
        GraphicFields* fields = graphic ? GraphicGetFields(graphic) : nullptr;
        const uint16_t method = fields ? fields->regenMethod : 0;
        // The method is cleared only when it is this one; a graphic of another method keeps its id
        // during the host call.
        const bool clear = fields && own != 0 && method == own;
        if (clear) {
            fields->regenMethod = 0;
        }
        const char* one[] = {names[i]};
        const int32_t result = host->GetIDsOfNames(graphic, one, 1, locale, &ids[i]);
        if (clear) {
            // The method is restored before the result is examined, so a name the host rejects
            // does not leave the entity without its method.
            fields->regenMethod = method;
        }
        if (!result) {
            return 0;
        }
    }
    return 1;
}

int32_t EntityMethod::GetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    const int32_t base = BaseOf(graphic);
    if (!IsOwn(base, id)) {
        GraphicVtbl* host = module_.host;
        return host && host->GetProperty ? host->GetProperty(graphic, id, vt, value) : 0;
    }
    // Own ids are handed on as local ids: 1003 with base 1000 becomes 3.
    return properties_.Get(graphic, id - static_cast<uint32_t>(base), vt, value);
}

int32_t EntityMethod::SetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    const int32_t base = BaseOf(graphic);
    if (!IsOwn(base, id)) {
        GraphicVtbl* host = module_.host;
        return host && host->SetProperty ? host->SetProperty(graphic, id, vt, value) : 0;
    }
    return properties_.Set(graphic, id - static_cast<uint32_t>(base), vt, value);
}

int32_t EntityMethod::PropertyCount(Graphic*) {
    return properties_.Count();
}

int32_t EntityMethod::PropertyName(Graphic* graphic, uint32_t id, char* buffer, int32_t length) {
    // The buffer is emptied first, so the caller finds a valid empty string even when the call
    // fails before a name is copied.
    if (buffer && length >= 1) {
        buffer[0] = '\0';
    }
    const int32_t base = BaseOf(graphic);
    if (!IsOwn(base, id)) {
        GraphicVtbl* host = module_.host;
        return host && host->PropertyName ? host->PropertyName(graphic, id, buffer, length) : 0;
    }
    const PropertyRow* row = properties_.Row(id - static_cast<uint32_t>(base));
    if (!row || !buffer || length < 1) {
        return 0;
    }
    const std::size_t size = std::strlen(row->name);
    // One byte is reserved for the terminator. A 10-character name in a buffer of length 8 is cut
    // to 7 characters, and the result is 7, the count copied rather than the full length.
    const std::size_t room = static_cast<std::size_t>(length - 1);
    const std::size_t copied = size < room ? size : room;
    std::memcpy(buffer, row->name, copied);
    buffer[copied] = '\0';
    buffer[length - 1] = '\0';
    return static_cast<int32_t>(copied);
}

int32_t EntityMethod::PropertyType(Graphic* graphic, uint32_t id) {
    const int32_t base = BaseOf(graphic);
    if (!IsOwn(base, id)) {
        GraphicVtbl* host = module_.host;
        return host && host->PropertyType ? host->PropertyType(graphic, id) : 0;
    }
    const PropertyRow* row = properties_.Row(id - static_cast<uint32_t>(base));
    return row ? row->vt : 0;
}

int32_t EntityMethod::GetPropPage(Graphic* graphic, CGraphicPropertySheet* sheet) {
    if (!graphic) {
        return 0;
    }
    // The graphic takes this method's id in its own App before the page reads its values, since
    // the lookups by BaseOf depend on that id. This happens even when no page can be made and the
    // result is 0.
    if (App* app = GraphicGetApp(graphic)) {
        GraphicGetFields(graphic)->regenMethod = IdIn(app);
    }
    if (!module_.pagesAvailable || !module_.pages) {
        return 0;
    }
    return module_.pages->AddOrMerge(*this, graphic, sheet);
}

bool EntityMethod::ExchangesDefaults(Graphic* graphic, Drawing* drawing) const {
    if (!graphic || !drawing) {
        return false;
    }
    // The id is looked up in the drawing's App, as the variables belong to that drawing. The
    // nonzero test keeps a graphic with method 0 from matching when the method is not loaded
    // there.
    const TableEntryID own = IdIn(AppOf(drawing));
    return own != 0 && own == GraphicGetFields(graphic)->regenMethod;
}

int32_t EntityMethod::SetDefaults(Graphic* graphic, Drawing* drawing) {
    if (!ExchangesDefaults(graphic, drawing)) {
        return 0;
    }
    // The values go from the drawing into the entity here; UpdateDefaults goes the other way under
    // the same condition, and both answer 0 without touching anything when it fails.
    properties_.CopyDefaultsFrom(graphic, drawing);
    return 1;
}

int32_t EntityMethod::UpdateDefaults(Graphic* graphic, Drawing* drawing) {
    if (!ExchangesDefaults(graphic, drawing)) {
        return 0;
    }
    properties_.CopyDefaultsTo(graphic, drawing);
    return 1;
}

} // namespace erg
