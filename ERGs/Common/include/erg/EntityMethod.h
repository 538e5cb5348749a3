// The plug-in side of the custom-entity contract: one EntityMethod per method a library serves
// (the key of its line in [RegenMethod_Table32]), all sharing the library's PluginModule. The
// methods answer the host's entry points (see PluginExport.h for the exports): own property ids
// are base + local id, where base is the id the host gave the method; every other id and every name
// the plug-in does not know goes to the host's table, which the first Init handed over.
#pragma once

#include "erg/EntityProperties.h"

#include "kddb/RegenMethod.h"

namespace erg {

class EntityMethod;

// The property pages of a plug-in. A library without pages has none; one with pages gives its
// PluginModule an object of this kind before the host loads it (at static initialisation).
class PropertyPages {
public:
    virtual ~PropertyPages() = default;
    // Called at the library's first Init: starts the property-sheet library when the process runs
    // an application object; true when pages can be made.
    virtual bool Start() = 0;
    // Adds the method's page, filled from the entity's values, to the sheet, or merges the
    // entity's values into the page the sheet already holds (differing values become
    // indeterminate). Nonzero when the sheet holds the page afterwards.
    virtual int32_t AddOrMerge(EntityMethod& method, Graphic* entity, CGraphicPropertySheet* sheet) = 0;
};

// The state of a plug-in library: the host's table (the same for every method), whether the first
// Init ran, whether pages can be made, and the library's pages (or none).
struct PluginModule {
    GraphicVtbl* host = nullptr;
    bool initialised = false;
    bool pagesAvailable = false;
    PropertyPages* pages = nullptr;
};

class EntityMethod {
public:
    // key: the method's name as the settings file spells it ("KDW25DimLin"); it outlives the object.
    EntityMethod(PluginModule& module, EntityProperties& properties, const char* key);
    EntityMethod(const EntityMethod&) = delete;
    EntityMethod& operator=(const EntityMethod&) = delete;

    const char* Key() const { return key_; }
    // The upper-case key under which the method asks the host for its id.
    const char* LookupName() const { return lookupName_; }
    EntityProperties& Properties() { return properties_; }
    PluginModule& Module() { return module_; }

    // The method's id in the App (0 when it is not loaded there) and its base property id.
    TableEntryID IdIn(App* app) const;
    int32_t BaseIn(App* app) const;
    // The base id when the graphic is of this method (in its App, else the current App), else 0.
    int32_t BaseOf(const Graphic* graphic) const;
    // Whether the id is one of this method's own ids above the base (0 = none of them).
    bool IsOwn(int32_t base, uint32_t id) const;

    // The entry points (the exports call these).
    int32_t Init(GraphicVtbl* host);
    int32_t GetIDsOfNames(Graphic* graphic, const char** names, int32_t count, uint32_t locale, int32_t* ids);
    int32_t GetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
    int32_t SetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
    int32_t PropertyCount(Graphic* graphic);
    int32_t PropertyName(Graphic* graphic, uint32_t id, char* buffer, int32_t length);
    int32_t PropertyType(Graphic* graphic, uint32_t id);
    int32_t GetPropPage(Graphic* graphic, CGraphicPropertySheet* sheet);
    int32_t SetDefaults(Graphic* graphic, Drawing* drawing);
    int32_t UpdateDefaults(Graphic* graphic, Drawing* drawing);

private:
    // The App that holds the graphic's method: its own, else the current one.
    static App* AppOf(const Graphic* graphic);
    // The App a defaults exchange with the drawing asks: the drawing's, else the current one.
    static App* AppOf(Drawing* drawing);
    // Whether the graphic is of this method in the drawing's App: the defaults exchange serves it.
    bool ExchangesDefaults(Graphic* graphic, Drawing* drawing) const;

    PluginModule& module_;
    EntityProperties& properties_;
    const char* key_;
    char lookupName_[64];
};

// The App of a drawing or, when it has none (yet), the current App.
App* AppOfDrawing(Drawing* drawing);

} // namespace erg
