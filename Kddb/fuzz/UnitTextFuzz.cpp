// Feeds arbitrary texts to the distance and angle parsers and arbitrary doubles to the unit
// formatters: no crash, no hang, and every reported end lies inside the text.
#include "TableInternal.h"
#include "UnitsInternal.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Tables {
    Table* units = TableNew("_LUnits_", 32, 0x2102);
    Table* vars = TableNewVar("_DrawingDefaults_", kFirstDrawingVariable, 250, 10, 32);
    Tables() {
        const char* entries[][2] = {{"in", "25.4,29"},           {"\"", "25.4,57"}, {"'", "304.8,17"},
                                    {"ft", "304.8,17"},          {"mm", "1.0,70"},  {"m", "1000.0,66"},
                                    {"pt", "0.35277777777778,4"}};
        for (auto& entry : entries) {
            TableEntryNew(units, entry[0], kddb::TextBlockNew(entry[1]));
        }
        kddb::SetCurrentLinearUnits(units);
        char buffer[128];
        for (uint32_t id = kFirstDrawingVariable; id <= kLastDrawingVariable; ++id) {
            TableGetStringVar(vars, static_cast<uint16_t>(id), buffer, sizeof buffer);
        }
        TableSetStringVar(vars, kVarAngBase, "90");
        TableSetStringVar(vars, kVarAngDir, "1");
    }
};

Tables& Shared() {
    static Tables tables;
    return tables;
}

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void CheckEnd(const char* text, const char* end) {
    Check(end >= text && end <= text + std::strlen(text));
}

void Parse(const std::string& text) {
    const char* p = text.c_str();
    Tables& tables = Shared();
    const char* end = nullptr;
    StringToDouble('.', p, &end);
    CheckEnd(p, end);
    StringToDouble(',', p, &end);
    CheckEnd(p, end);
    for (int system = -1; system <= 5; ++system) {
        double value = 0, factor = 0;
        if (LinearTextToUnit(system, p, &value, &factor, &end, system & 1)) {
            CheckEnd(p, end);
        }
        if (AngularTextToUnit(system, p, &value, &factor, &end, 0)) {
            CheckEnd(p, end);
        }
    }
    for (auto parser : {OnArchDist, OnEngDist, OnFractDist, OnDMSAngle, OnSurvAngle}) {
        double value = 0;
        int32_t used = parser(p, &value, 0);
        Check(used >= -1 && used <= static_cast<int32_t>(text.size()));
    }
    double value = 0;
    UnitsTextToNumericEx(tables.vars, 0, kVarLUName, p, &value);
    UnitsTextToNumericEx(nullptr, 0, 0, p, &value);
    UnitsTextToAngleEx(tables.vars, p, &value, 0);
    UnitsTextToAngle(tables.vars, p);
}

void Format(const uint8_t* data, std::size_t size) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    int precision = static_cast<int8_t>(data[8]) % 24;
    int system = data[9] % 8 - 1;
    char text[64];
    char number[kDoubleTextSize];
    uint16_t sign = 0;
    DoubleToString(size & 1 ? ',' : '.', value, precision, number, &sign, data[9] & 1, data[9] & 2);
    DoubleToString(0, value, precision, number, nullptr, data[9] & 4, data[9] & 8);
    int32_t length = static_cast<int32_t>(size % sizeof text);
    Check(LinearUnitToText(value, system, text, length, precision) < (length ? length : 1));
    Check(AngularUnitToText(value, system, data[9] & 1, text, length, precision) < (length ? length : 1));
    UnitsNumericToTextEx(Shared().vars, 0, kVarLUName, value, text, sizeof text, nullptr, 1);
    UnitsAngleToTextEx(Shared().vars, value, text, sizeof text, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::size_t textSize = size < 4096 ? size : 4096;
    Parse(std::string(reinterpret_cast<const char*>(data), textSize).c_str());
    if (size >= 10) {
        Format(data, size);
    }
    platform::DefaultHeadlessHost().ClearCalls();
    return 0;
}
