// A custom-entity plug-in for the host's tests. FakeOne exports every entry point and answers
// with values made from its arguments; KDW25DblLine exports a few; ZeroCount has no properties;
// NoInit has no Init. Every call is written to a log the tests read through FakeRegenLog.
#include "kddb/App.h"
#include "kddb/RegenMethod.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& Log() {
    static std::string log;
    return log;
}

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Log() += line;
    Log() += ';';
}

GraphicVtbl* g_engine = nullptr;
Graphic* g_lastGraphic = nullptr;

int32_t OwnBase() {
    App* app = AppGetCurrentApp();
    return RegenMethodGetBaseID(app, RegenMethodFromName(app, "FAKEONE"));
}

} // namespace

FAKE_EXPORT const char* FakeRegenLog() {
    return Log().c_str();
}
FAKE_EXPORT void FakeRegenClearLog() {
    Log().clear();
}
FAKE_EXPORT GraphicVtbl* FakeRegenEngineTable() {
    return g_engine;
}
FAKE_EXPORT Graphic* FakeRegenLastGraphic() {
    return g_lastGraphic;
}

FAKE_EXPORT int32_t FakeOneInit(GraphicVtbl* engine) {
    g_engine = engine;
    Note("FakeOne.Init");
    return 3;
}
FAKE_EXPORT int32_t FakeOneRegen(Graphic* graphic) {
    g_lastGraphic = graphic;
    Note("FakeOne.Regen");
    return 11;
}
FAKE_EXPORT int32_t FakeOneGetIDsOfNames(Graphic* graphic, const char** names, int32_t count, uint32_t locale,
                                         int32_t* ids) {
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = -1;
    }
    if (count > 0 && strcasecmp(names[0], "Spacing") == 0) {
        ids[0] = OwnBase() + 2;
        return 1;
    }
    if (count > 0 && strcasecmp(names[0], "ExplodeScale") == 0) {
        ids[0] = OwnBase() + 1;
        return 1;
    }
    return g_engine && g_engine->GetIDsOfNames ? g_engine->GetIDsOfNames(graphic, names, count, locale, ids)
                                               : 0;
}
FAKE_EXPORT int32_t FakeOneGetProperty(Graphic*, uint32_t id, uint16_t vt, void* value) {
    Note("FakeOne.GetProperty %u %u", id, vt);
    *static_cast<int32_t*>(value) = static_cast<int32_t>(id) * 2;
    return 1;
}
FAKE_EXPORT int32_t FakeOneSetProperty(Graphic*, uint32_t id, uint16_t vt, void* value) {
    if (vt == 5) {
        Note("FakeOne.SetProperty %u %u %g", id, vt, *static_cast<double*>(value));
        return 1;
    }
    Note("FakeOne.SetProperty %u %u %d", id, vt, *static_cast<int32_t*>(value));
    return 1;
}
FAKE_EXPORT int32_t FakeOnePropertyCount(Graphic*) {
    return 3;
}
FAKE_EXPORT int32_t FakeOnePropertyName(Graphic*, uint32_t id, char* buffer, int32_t length) {
    char name[32];
    std::snprintf(name, sizeof name, "Prop%u", id);
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", name);
    return static_cast<int32_t>(std::strlen(buffer));
}
FAKE_EXPORT int32_t FakeOnePropertyType(Graphic*, uint32_t id) {
    return id % 2 ? 5 : 19;
}
FAKE_EXPORT int32_t FakeOneGetPropPage(Graphic*, CGraphicPropertySheet* sheet) {
    Note("FakeOne.GetPropPage %s", sheet ? "sheet" : "none");
    return 8;
}
FAKE_EXPORT int32_t FakeOneSetDefaults(Graphic*, Drawing*) {
    return 9;
}
FAKE_EXPORT int32_t FakeOneUpdateDefaults(Graphic*, Drawing*) {
    return 10;
}
FAKE_EXPORT void FakeOneOpen() {
    Note("FakeOne.Open");
}
FAKE_EXPORT void FakeOneClose() {
    Note("FakeOne.Close");
}
FAKE_EXPORT int32_t FakeOneGetMetrics(uint32_t first, uint32_t second) {
    return static_cast<int32_t>(first * 10 + second);
}
FAKE_EXPORT int32_t FakeOneGetDistance(Graphic*, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                                       uint32_t w5, uint32_t w6, uint32_t w7, uint32_t w8) {
    return static_cast<int32_t>(w1 + w2 + w3 + w4 + w5 + w6 + w7 + w8);
}

// Spelt as the settings file spells it; the host finds the method by any case.
FAKE_EXPORT int32_t KDW25DblLineInit(GraphicVtbl*) {
    Note("KDW25DblLine.Init");
    return 7;
}
FAKE_EXPORT int32_t KDW25DblLineRegen(Graphic* graphic) {
    g_lastGraphic = graphic;
    Note("KDW25DblLine.Regen");
    return 12;
}
FAKE_EXPORT int32_t KDW25DblLinePropertyCount(Graphic*) {
    return 7;
}
FAKE_EXPORT void KDW25DblLineOpen() {
    Note("KDW25DblLine.Open");
}
FAKE_EXPORT void KDW25DblLineClose() {
    Note("KDW25DblLine.Close");
}

FAKE_EXPORT int32_t ZeroCountInit(GraphicVtbl*) {
    Note("ZeroCount.Init");
    return 0;
}
FAKE_EXPORT void ZeroCountOpen() {
    Note("ZeroCount.Open");
}
FAKE_EXPORT int32_t NoInitRegen(Graphic*) {
    return 1;
}
