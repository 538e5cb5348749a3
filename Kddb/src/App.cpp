// The App: the engine's record of its host program, the process-wide App list, the system tables
// of the settings file and the working graphic shared by arc drawing and brush fills.
#include "kddb/App.h"

#include "AppRecord.h"
#include "HostInternal.h"
#include "StyleInternal.h"
#include "Frame.h"
#include "Memory.h"
#include "Records.h"
#include "TableInternal.h"
#include "UnitsInternal.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"
#include "kddb/TextEngine.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"
#include "platform/Resources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Creates, links and tears down App records and answers questions about them. Each new App goes to
// the head of a process-wide list, gets a unique name and then a set of tables registered under
// that name, filled from sections of its settings file; later lookups rebuild the name instead of
// keeping pointers. Disposal runs the other way: unlink, save, destroy the tables, then free the
// names they were found by. The process-wide state also holds a reference-counted working graphic
// and the display colours, which all Apps share. Drawings loaded from the settings file and
// one-time warnings to the user are handled here too.
constexpr uint16_t kPageColor = 20740;
constexpr int kScratchVertices = 200;
constexpr std::size_t kScaleTextSize = 128; // what a caller of AppGetScaleSystem provides per text
constexpr unsigned kCorruptDataMessage = 28743;
constexpr unsigned kVectorBrushMessage = 28744;

constexpr const char kSystemDefaultsSection[] = "System_Defaults";
constexpr const char kFiltersSection[] = "Converters32";
constexpr const char kPaperSection[] = "Paper_Table";
constexpr const char kLUnitSection[] = "LUnit_Table";
constexpr const char kScaleSystemSection[] = "ScaleSystem_Table";
constexpr const char kRegenMethodSection[] = "RegenMethod_Table";
// Serves both as the name of the table of systems and as the prefix for the table of each single
// system.
constexpr const char kScaleSystems[] = "_ScaleSystems_";

const platform::StringResource kMessages[] = {
    {kCorruptDataMessage,
     "This drawing contains some corrupt data as a result of a pre-release file format which has changed.\n"
     "To recover:\n\t1. Save it as a DXF file.\n\t2. Create a new drawing.\n\t3. Import the DXF file.\n\t4. "
     "Save as KDW."},
    {kVectorBrushMessage, "Vector brush pattern is unrealistically detailed.\rTry again with a larger brush "
                          "scale.\rYou will not see this warning again during this session."},
};

// The global object's constructor registers the texts during static initialization, so RUNASSERT
// can load them by number later.
struct RegisterMessages {
    RegisterMessages() {
        platform::RegisterStringResources(kddb::kEngineModule, kMessages,
                                          sizeof kMessages / sizeof kMessages[0]);
    }
} g_registerMessages;

// Shared by all Apps of the process. head is the newest living App, and scratchUses counts the
// Apps that hold the working graphic, which is made at the first use and disposed at the last.
struct AppState {
    App* head = nullptr;
    Graphic* scratch = nullptr;
    int scratchUses = 0;
    kddb::DisplayColors colors;
};

AppState& State() {
    // A function-local static is built on first call, so the state is usable whatever the order of
    // static initialization elsewhere.
    static AppState state;
    return state;
}

// A null text is stored as an empty one, which lets AppNewEx treat a null result as a failed
// allocation and not as a missing argument.
char* CopyText(const char* text) {
    return kddb::TextBlockNew(text ? text : "");
}


// Copies what fits (always terminated) and answers the length of the whole text.
int32_t CopyCutWhole(const char* text, char* buffer, int32_t size) {
    std::size_t length = std::strlen(text);
    // With a size of 4, "Zandorin" is stored as "Zan" and 8 is returned, so a caller can see that
    // it was cut. A null buffer or a size below 1 just measures.
    if (buffer && size > 0) {
        std::size_t copied =
            length < static_cast<std::size_t>(size - 1) ? length : static_cast<std::size_t>(size - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return static_cast<int32_t>(length);
}

// Tables are looked up by name across the process, so the App's unique name in front keeps the
// tables of two Apps apart.
std::string OwnName(const App* app, const char* name) {
    return std::string(app->uniqueName) + name;
}

// The App is passed as owner, which is how TableOwnerApp finds the way back. The result of the
// load is not reported: a table that got no entries is still returned, and null means the table
// could not be made. Callers may drop the pointer, since AppGetTable finds the table again by
// name.
Table* NewLoadedTable(App* app, const char* name, uint16_t flags, const char* section) {
    Table* table = TableNewEx(OwnName(app, name).c_str(), 32, flags, app);
    if (table) {
        TableLoadSectionFromINI(table, app->iniFileName, section);
    }
    return table;
}

bool HasSettingsFile(const App* app) {
    return app->iniFileName && app->iniFileName[0];
}

// Writes the table to its section (when the App has a settings file), then frees every entry's
// text and the table.
void SaveAndDestroy(App* app, Table* table, const char* section) {
    if (!table) {
        return;
    }
    if (HasSettingsFile(app)) {
        TableSaveSectionToINI(table, app->iniFileName, section);
    }
    TableDestroy(table, 2);
}

// The first field of a scale-system entry: its section and the suffix of its table's name.
std::string ScaleSystemSection(Table* systems, TableEntryID id) {
    const char* text = static_cast<const char*>(TableEntryGetData(systems, id));
    if (!text) {
        return {};
    }
    // An entry "MM,2,1,a,b" gives "MM"; an entry without a comma is the section name as a whole.
    // Empty means there is no list to load or save.
    const char* comma = std::strchr(text, ',');
    return comma ? std::string(text, static_cast<std::size_t>(comma - text)) : std::string(text);
}

// Builds one group with its vertices already allocated, all at the origin. If the graphic cannot
// be made the shared pointer stays null, and if a vertex fails the shorter ring is kept, so
// neither case stops the App from starting.
void MakeScratchGraphic() {
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!scratch) {
        return;
    }
    Vertex origin{};
    origin.flags = VF_DEFAULT & ~VF_LINK;
    for (int i = 0; i < kScratchVertices; ++i) {
        if (!GraphicVertexAdd(scratch, &origin)) {
            break;
        }
    }
    scratch->regenMethod = 0;
    scratch->closed = 0;
    State().scratch = scratch;
}

} // namespace

namespace kddb {

// Null when no App is alive, or when the graphic could not be allocated, so users have to check.
Graphic* ScratchGraphic() {
    return State().scratch;
}

const DisplayColors& AppDisplayColors() {
    return State().colors;
}

// Every owner begins with a kind tag, and the tag decides the cast. This relies on App and Drawing
// keeping that tag where OwnerHead has it. A table of a drawing leads to the drawing's App; no
// owner or another kind gives null.
App* TableOwnerApp(Table* table) {
    auto* owner = static_cast<OwnerHead*>(TableGetOwner(table));
    if (!owner) {
        return nullptr;
    }
    if (owner->ownerKind == kOwnerKindApp) {
        return reinterpret_cast<App*>(owner);
    }
    if (owner->ownerKind == kOwnerKindDrawing) {
        return DrawingApp(reinterpret_cast<Drawing*>(owner));
    }
    return nullptr;
}

} // namespace kddb

using namespace kddb;

KDDB_API App* AppNewEx(void* instance, void* window, const char* iniFileName, void* messageBar,
                       const char* appName, uint32_t options) {
    AppState& state = State();
    App* oldHead = state.head;
    TextEngineInit();
    // Only the first App makes the working graphic; later ones just raise the count, and each
    // AppDispose lowers it again.
    if (++state.scratchUses == 1) {
        MakeScratchGraphic();
    }
    auto* app = static_cast<App*>(KDDBNew(sizeof(App)));
    char* iniCopy = CopyText(iniFileName);
    char* nameCopy = CopyText(appName);
    char* uniqueName = UniqueNameNew();
    // The four allocations are checked together, before the App is linked into the list, so a
    // failure leaves no half-built record for others to find. Whatever was obtained is given back.
    if (!app || !iniCopy || !nameCopy || !uniqueName) {
        KDDBDispose(app);
        KDDBDispose(iniCopy);
        KDDBDispose(nameCopy);
        KDDBDispose(uniqueName);
        // Takes back this call's share of the working graphic; it is disposed here only if no
        // other App holds it.
        if (--state.scratchUses == 0) {
            GraphicDispose(&state.scratch);
        }
        return nullptr;
    }
    *app = App{};
    // The new App becomes the current one as soon as it is linked, before its tables exist.
    app->next = oldHead;
    state.head = app;
    app->instance = instance;
    app->window = window;
    app->messageBar = messageBar;
    app->options = options;
    app->iniFileName = iniCopy;
    app->appName = nameCopy;
    app->uniqueName = uniqueName;
    // The owner kind and the unique name must be set before the first table is made: table names
    // are built from the one, and TableOwnerApp reads the other.
    app->ownerKind = kOwnerKindApp;

    app->systemDefaults =
        TableNewVarEx(OwnName(app, "_SystemDefaults_").c_str(), kFirstSystemVariable, 100, 10, 32, app);
    if (app->systemDefaults) {
        // Defaults go in first and the settings file is read over them, so a variable the file
        // does not mention keeps its default.
        VariablesFillDefaults(app->systemDefaults, kFirstSystemVariable, kLastSystemVariable);
        TableLoadSectionFromINI(app->systemDefaults, app->iniFileName, kSystemDefaultsSection);
    }
    app->regenDetail = 0;

    NewLoadedTable(app, "_Filters_", 0x2102, kFiltersSection);
    NewLoadedTable(app, "_Paper_", 0x2102, kPaperSection);
    // The newest App's units become the current ones for the whole process; AppDispose hands the
    // role on.
    SetCurrentLinearUnits(NewLoadedTable(app, "_LUnits_", 0x2102, kLUnitSection));
    if (Table* systems = NewLoadedTable(app, kScaleSystems, 0x2102, kScaleSystemSection)) {
        TableEntryCursor cursor = 0;
        // Each entry of the systems' table names a further section, which gets a table of its own:
        // an entry starting "MM," loads section MM into the table with the suffix
        // "_ScaleSystems_MM".
        for (TableEntryID id = TableEntryFirst(systems, &cursor); id; id = TableEntryNext(systems, &cursor)) {
            std::string section = ScaleSystemSection(systems, id);
            if (section.empty()) {
                continue; // no list of its own: its table would take the name of the systems' table
            }
            NewLoadedTable(app, (kScaleSystems + section).c_str(), 0x2112, section.c_str());
        }
    }
    Table* methods = TableNewEx(OwnName(app, "_RegenMethods_").c_str(), 32, 0x2102, app);
    // The section read is "RegenMethod_Table32". The methods are started only if the table exists
    // and the load answers nonzero, and they come last, when the App's other tables are in place.
    if (methods && TableLoadSectionFromINI(methods, app->iniFileName,
                                           (std::string(kRegenMethodSection) + "32").c_str()) != 0) {
        kddb::RegenMethodsStart(app);
    }
    return app;
}

KDDB_API App* AppNew(void* instance, void* window, const char* iniFileName, void* messageBar,
                     const char* appName) {
    return AppNewEx(instance, window, iniFileName, messageBar, appName, 0);
}

// Accepts a null handle or a handle to null and does nothing. Otherwise the caller's pointer is
// cleared once the record is freed. The steps below depend on their order, because names, tables
// and shared state are each needed until a certain point.
KDDB_API void AppDispose(App** handle) {
    if (!handle || !*handle) {
        return;
    }
    App* app = *handle;
    AppState& state = State();
    platform::Host().BeginWaitCursor();

    // Walking the links rather than the nodes removes the head and an inner App in the same way.
    // Unlinking comes first so that state.head is already a surviving App when a successor for the
    // current units is needed.
    for (App** link = &state.head; *link; link = &(*link)->next) {
        if (*link == app) {
            *link = app->next;
            break;
        }
    }

    if (Table* defaults = app->systemDefaults) {
        if (HasSettingsFile(app)) {
            TableSaveSectionToINI(defaults, app->iniFileName, kSystemDefaultsSection);
        }
        // Notices are switched off after the save and before the destroy, so tearing the table
        // down is not reported to the host as changes of variables.
        TableSetIsNotifyChanges(defaults, 0);
        TableDestroy(defaults, 2);
        app->systemDefaults = nullptr;
    }
    // The filters are destroyed without being written back, as are the regen methods further down;
    // the paper, unit and scale tables are saved.
    TableDestroy(AppGetTable(app, "_Filters_"), 2);
    SaveAndDestroy(app, AppGetTable(app, "_Paper_"), kPaperSection);
    Table* units = AppGetTable(app, "_LUnits_");
    // The process-wide units must not be left pointing at a table about to be destroyed. They move
    // to the App now at the head of the list, or to null if none is left. Units belonging to
    // another App are not touched.
    if (units && units == CurrentLinearUnits()) {
        SetCurrentLinearUnits(state.head ? AppGetLUnits(state.head) : nullptr);
    }
    SaveAndDestroy(app, units, kLUnitSection);
    // The table of systems is saved first but destroyed last, since its entries name the sections
    // and tables that the loop saves and frees.
    if (Table* systems = AppGetScaleSystems(app)) {
        if (HasSettingsFile(app)) {
            TableSaveSectionToINI(systems, app->iniFileName, kScaleSystemSection);
        }
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(systems, &cursor); id; id = TableEntryNext(systems, &cursor)) {
            std::string section = ScaleSystemSection(systems, id);
            if (!section.empty()) {
                SaveAndDestroy(app, AppGetTable(app, (kScaleSystems + section).c_str()), section.c_str());
            }
        }
        TableDestroy(systems, 2);
    }
    // The methods are stopped while their table still exists.
    kddb::RegenMethodsStop(app);
    TableDestroy(AppGetTable(app, "_RegenMethods_"), 2);

    // The attached object is fetched before the record is freed and released after it, when the
    // caller's handle is already null.
    KddbAttachedObject* attached = app->attached;
    // The names go after all tables: AppGetTable builds its lookup from uniqueName, and every save
    // reads iniFileName.
    KDDBDispose(app->iniFileName);
    KDDBDispose(app->appName);
    KDDBDispose(app->uniqueName);
    KDDBDispose(app);
    *handle = nullptr;
    ReleaseAttachedObject(attached);

    TextEngineDone();
    // The check for a positive count keeps it from dropping below zero; the last App takes the
    // working graphic with it.
    if (state.scratchUses > 0 && --state.scratchUses == 0) {
        GraphicDispose(&state.scratch);
    }
    // The pools go only with the last App, and after the working graphic has been disposed.
    if (!state.head) {
        PoolsDispose();
    }
    platform::Host().EndWaitCursor();
}

// Hands out the address of the record inside the App, so the host installs a callback by writing
// to it directly. The pointer is valid until AppDispose.
KDDB_API AppCallbacks* AppGetCallbacks(App* app) {
    return app ? &app->callbacks : nullptr;
}

// The current App is the one created last among those still alive, or null. Disposing it makes the
// next older one current.
KDDB_API App* AppGetCurrentApp(void) {
    return State().head;
}

// With load 0 the drawing comes back at once, tied to the App. Otherwise its tables and variables
// are filled from the App's settings file, and the caller gets either a fully loaded drawing or
// null.
KDDB_API Drawing* AppDrawingNew(App* app, int32_t load) {
    Drawing* drawing = DrawingNew();
    if (!drawing) {
        return nullptr;
    }
    if (!load) {
        drawing->app = app;
        return drawing;
    }
    const char* ini = app ? app->iniFileName : "";
    struct Load {
        const char* table;
        const char* section;
        int32_t (*loader)(Table*, const char*, const char*);
    };
    // Styles and layers need loaders of their own; the other tables use the general one. The steps
    // run in this order and stop at the first failure.
    const Load loads[] = {
        {"_LineStyles_", "LineStyle_Table", LineStyleTableLoadSectionFromINI},
        {"_BrushStyles_", "BrushStyle_Table", BrushStyleTableLoadSectionFromINI},
        {"_Layers_", "Layer_Table", LayerTableLoadSectionFromINI},
        {"_TemplateSymbols_", "Template_Table", TableLoadSectionFromINI},
        {"_TemplateMacros_", "Script_Table", TableLoadSectionFromINI},
        {"_AppIDs_", "_AppIDs_", TableLoadSectionFromINI},
        {"_PropertyStyles_", "_PropertyStyles_", TableLoadSectionFromINI},
    };
    bool loaded = true;
    for (const Load& step : loads) {
        Table* table = DrawingGetTable(drawing, step.table);
        // A missing table or a negative answer is a failure; an answer of 0 or more counts as
        // loaded.
        if (!table || step.loader(table, ini, step.section) < 0) {
            loaded = false;
            break;
        }
    }
    // The drawing's variables are read last, and only if every table succeeded.
    if (loaded &&
        (!drawing->variables || TableLoadSectionFromINI(drawing->variables, ini, "Drawing_Defaults") < 0)) {
        loaded = false;
    }
    // One failed step discards the whole drawing, including the tables already loaded.
    if (!loaded) {
        DrawingDispose(&drawing);
        return nullptr;
    }
    drawing->app = app; // only now: the load reports no changes to the host
    return drawing;
}

KDDB_API int32_t AppGetAppName(App* app, char* buffer, int32_t size) {
    return app ? CopyCutWhole(app->appName, buffer, size) : CopyCutWhole("", buffer, size);
}

KDDB_API int32_t AppGetINIFileName(App* app, char* buffer, int32_t size) {
    return app ? CopyCutWhole(app->iniFileName, buffer, size) : CopyCutWhole("", buffer, size);
}

KDDB_API void* AppGetWindow(App* app) {
    // A null App means the current one here, whereas AppSetWindow ignores null.
    if (!app) {
        app = AppGetCurrentApp();
    }
    return app ? app->window : nullptr;
}

KDDB_API App* AppSetWindow(App* app, void* window) {
    if (app) {
        app->window = window;
    }
    return app;
}

KDDB_API App* AppSetMessageBar(App* app, void* window) {
    if (app) {
        app->messageBar = window;
    }
    return app;
}

// Finds any table made under this App's unique name, so the suffix must match the one used in
// AppNewEx exactly.
KDDB_API Table* AppGetTable(App* app, const char* name) {
    if (!app || !name) {
        return nullptr;
    }
    return TableGetHandle(OwnName(app, name).c_str());
}

KDDB_API Table* AppGetScaleSystems(App* app) {
    return AppGetTable(app, kScaleSystems);
}

// Splits an entry of the form section, linear system, flags, text, text. The outs are cleared
// first, so an unknown id leaves zeros and empty texts. Each out may be null. The result is the
// table of that system's own list.
KDDB_API Table* AppGetScaleSystem(App* app, TableEntryID id, uint16_t* linearSystem, uint16_t* unitFlags,
                                  char* text1, char* text2) {
    if (linearSystem) {
        *linearSystem = 0;
    }
    if (unitFlags) {
        *unitFlags = 0;
    }
    char* texts[2] = {text1, text2};
    for (char* text : texts) {
        if (text) {
            text[0] = '\0';
        }
    }
    Table* systems = AppGetScaleSystems(app);
    const char* entry = systems ? static_cast<const char*>(TableEntryGetData(systems, id)) : nullptr;
    if (!entry) {
        return nullptr;
    }
    std::string fields[5];
    int field = 0;
    for (const char* p = entry; *p; ++p) {
        if (*p == ',') {
            // The fifth comma ends the reading, so anything after the fifth field is dropped.
            // Fields the entry does not have stay empty.
            if (++field == 5) {
                break;
            }
        } else {
            fields[field] += *p;
        }
    }
    // A missing or non-numeric field reads as 0, which is what strtol answers when it finds no
    // digits.
    if (linearSystem) {
        *linearSystem = static_cast<uint16_t>(std::strtol(fields[1].c_str(), nullptr, 10));
    }
    if (unitFlags) {
        *unitFlags = static_cast<uint16_t>(std::strtol(fields[2].c_str(), nullptr, 10));
    }
    // The text outs take no size: each is cut to what every caller provides.
    CopyCutWhole(fields[3].c_str(), text1, kScaleTextSize);
    CopyCutWhole(fields[4].c_str(), text2, kScaleTextSize);
    // An entry without a section still fills the outs, but it has no list of its own, so null is
    // returned with valid values beside it.
    if (fields[0].empty()) {
        return nullptr;
    }
    return AppGetTable(app, (kScaleSystems + fields[0]).c_str());
}

KDDB_API Table* AppGetLUnits(App* app) {
    return AppGetTable(app, "_LUnits_");
}

KDDB_API int32_t AppGetLUnitValue(App* app, const char* text, const char* text2, double* value,
                                  uint16_t* unitFlags) {
    return LinearUnitLookup(AppGetLUnits(app), text, text2, value, unitFlags);
}

KDDB_API int32_t AppGetGraphicGreeking(App* app) {
    // Greeking is on unless the App's options switch it off; without an App it counts as on.
    // AppGetTextGreeking follows the same rule with its own option bit.
    return !app || !(app->options & APP_GRAPHIC_GREEKING_OFF) ? 1 : 0;
}

KDDB_API int32_t AppGetTextGreeking(App* app) {
    return !app || !(app->options & APP_TEXT_GREEKING_OFF) ? 1 : 0;
}

// Recomputes the shared colours from this App's page colour. They belong to the process, so with
// several Apps the last call decides, and a changed page colour has no effect here until the next
// call.
KDDB_API void AppUpdate(App* app) {
    if (!app) {
        return;
    }
    int32_t page = 0x00FFFFFF;
    TableGetIntVar(app->systemDefaults, kPageColor, &page);
    DisplayColors& colors = State().colors;
    // The page starts as white, and the mask drops the top byte, leaving blue, green and red from
    // high to low.
    colors.page = static_cast<uint32_t>(page) & 0x00FFFFFF;
    colors.selection = 0x00FF00FF;
    uint32_t red = colors.page & 0xFF;
    uint32_t green = (colors.page >> 8) & 0xFF;
    uint32_t blue = (colors.page >> 16) & 0xFF;
    // The brightest channel decides whether the page is dark. 0x00402010 has red 16, green 32 and
    // blue 64; the largest, 64, is below 96, so it is dark. A pure strong blue is not.
    uint32_t largest = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    colors.darkPage = largest < 96;
    // A true-colour display: the pixels a one-pixel XOR pen leaves on the page, as measured on a
    // memory bitmap (white over a dark page for draw mode 4, magenta for draw mode 5).
    colors.xorPreview = colors.darkPage ? (colors.page ^ 0x00FFFFFF) : colors.page;
    // On a white page this gives 0x00FFFFFF ^ 0x00FF00FF = 0x0000FF00, which is green.
    colors.xorSelected = colors.page ^ 0x00FF00FF;
    colors.highlight = 0x00FF0000;
}

KDDB_API int32_t AppOnIdle(App*, int32_t) {
    return 0;
}

KDDB_API int32_t AppUIUpdate(App*, int32_t) {
    return 0;
}

// Reports an empty list: the count is 0, both texts are emptied if they have room, and the result
// is 0, the same as from AppGetNextDLL.
KDDB_API int32_t AppGetFirstDLL(App*, int32_t* count, char* name, char* description, int32_t size) {
    if (count) {
        *count = 0;
    }
    CopyCutWhole("", name, size);
    CopyCutWhole("", description, size);
    return 0;
}

KDDB_API int32_t AppGetNextDLL(App*, int32_t*, char* name, char* description, int32_t size) {
    CopyCutWhole("", name, size);
    CopyCutWhole("", description, size);
    return 0;
}

KDDB_API int32_t AppGetInfoTable(App*, char* buffer, int32_t size) {
    // At least one byte of room is required before the report is written.
    if (!buffer || size < 1) {
        return 0;
    }
    return kddb::InfoTableReport(buffer, size);
}

// Does nothing while the condition holds or without a drawing. A failed check marks the drawing
// and may show a message box, at most once per drawing for each kind.
KDDB_API void RUNASSERT(int32_t condition, int32_t kind, Drawing* drawing) {
    if (condition || !drawing) {
        return;
    }
    unsigned message = 0;
    if (kind == 1) {
        // The corrupt mark is set on every failed check of this kind, while the message depends on
        // its own flag.
        drawing->corruptData = 1;
        if (!drawing->corruptMessageShown) {
            // The flag is set before the box opens, so another failed check reached in the
            // meantime stays silent.
            drawing->corruptMessageShown = 1;
            message = kCorruptDataMessage;
        }
    } else if (kind == 2) {
        if (!drawing->brushWarningShown) {
            drawing->brushWarningShown = 1;
            message = kVectorBrushMessage;
        }
    }
    // Unknown kinds and messages already shown end here.
    if (!message) {
        return;
    }
    std::string text = platform::LoadStringText(kEngineModule, message);
    // The caption is the name of the current App, which need not be the App the drawing belongs
    // to; without any App it is empty.
    App* app = AppGetCurrentApp();
    if (text.empty()) {
        return;
    }
    platform::Host().MessageBox(text, app ? app->appName : "", platform::kMbOk);
}
