// A custom-entity plug-in for the host's tests. FakeOne exports every entry point and answers
// with values made from its arguments (asked by a hit test, it answers a fixed distance for its
// own entities); KDW25DblLine exports a few; KDW25BRUSH stands in for the hatch-pattern method;
// ZeroCount has no properties; NoInit has no Init. Every call is written to a log the tests read
// through FakeRegenLog.
#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"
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
// The distance FakeOne answers a hit test for each of its entities.
constexpr int32_t kFakeOneDistance = 7;

// Called by a hit test (the first word is a request the engine knows), FakeOne answers the fixed
// distance for its own entities and has every other graphic tested as a plain one; the request's
// pick point, aperture (also rebuilt from words 3 and 4) and mode go to the log. Called otherwise,
// it answers the sum of the words.
FAKE_EXPORT int32_t FakeOneGetDistance(Graphic* graphic, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                                       uint32_t w5, uint32_t w6, uint32_t w7, uint32_t w8) {
    const HitTestMethodRequest* request = HitTestGetMethodRequest(w1);
    if (!request) {
        return static_cast<int32_t>(w1 + w2 + w3 + w4 + w5 + w6 + w7 + w8);
    }
    // Its own entities are those whose method table leads back here.
    const GraphicVtbl* table = GraphicGetVtbl(graphic);
    if (request->graphic != graphic || !table || table->GetDistance != &FakeOneGetDistance) {
        return -2;
    }
    const uint64_t bits = uint64_t(w3) | uint64_t(w4) << 32;
    double aperture;
    std::memcpy(&aperture, &bits, sizeof aperture);
    Note("FakeOne.GetDistance %g,%g %g %g 0x%x 0x%x", request->point->x, request->point->y, request->aperture,
         aperture, request->mode, w2);
    return kFakeOneDistance;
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

// Spelt as the brush fill asks for it. No pattern lines are made: the test only learns the call.
FAKE_EXPORT int32_t KDW25BRUSHInit(GraphicVtbl*) {
    Note("KDW25BRUSH.Init");
    return 2;
}
FAKE_EXPORT int32_t KDW25BRUSHRegen(Graphic* graphic) {
    g_lastGraphic = graphic;
    Note("KDW25BRUSH.Regen");
    return 13;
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
