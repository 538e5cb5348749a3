// Feeds arbitrary texts to the distance and angle parsers and arbitrary doubles to the unit
// formatters: no crash, no hang, every reported end lies inside the text, and every text a
// formatter writes reads back through the parser of its system to the value it shows.
#include "TableInternal.h"
#include "UnitsInternal.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Holds the unit table and the variable table that the parse and format calls work on. Both
// members are created by their initialisers before the constructor body runs, so the body can fill
// them at once.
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
        // The counter is wider than the 16-bit id, so it can step past the last id without
        // wrapping to zero.
        for (uint32_t id = kFirstDrawingVariable; id <= kLastDrawingVariable; ++id) {
            TableGetStringVar(vars, static_cast<uint16_t>(id), buffer, sizeof buffer);
        }
        TableSetStringVar(vars, kVarAngBase, "90");
        TableSetStringVar(vars, kVarAngDir, "1");
    }
};

// Built on the first call and kept for the whole process, so every input meets the same two
// tables.
Tables& Shared() {
    static Tables tables;
    return tables;
}

// Traps instead of returning, so that a broken rule ends the run as a crash on the current input.
void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The terminator itself is a valid end: for "12" the offsets 0 to 2 pass.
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
        // The end is checked only on success. The last argument follows the parity of the system,
        // so -1, 1, 3 and 5 pass 1.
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
        // These parsers return a count instead of an end pointer; -1 is accepted as well. The
        // upper bound relies on the text holding no zero byte.
        Check(used >= -1 && used <= static_cast<int32_t>(text.size()));
    }
    double value = 0;
    UnitsTextToNumericEx(tables.vars, 0, kVarLUName, p, &value);
    UnitsTextToNumericEx(nullptr, 0, 0, p, &value);
    UnitsTextToAngleEx(tables.vars, p, &value, 0);
    UnitsTextToAngle(tables.vars, p);
}

// Half a unit of the last digit a formatter shows, a little widened for the arithmetic.
double Shown(double unit, double value) {
    return unit * 0.500001 + std::fabs(value) * 1e-12 + 1e-9;
}

// Writes the value in each linear and angular system and parses it back. Values that are not
// finite or exceed 1e6, and precisions above 8, are left out.
void RoundTrip(double value, int precision, int direction) {
    if (!std::isfinite(value) || std::fabs(value) > 1e6 || precision > 8) {
        return;
    }
    precision = precision < 0 ? 0 : precision;
    char text[64];
    const char* end = nullptr;
    for (int system = LU_SCIENTIFIC; system <= LU_FRACTIONAL; ++system) {
        LinearUnitToText(value, system, text, sizeof text, precision);
        double back = 0;
        // The end must be the terminator, so a parser that stops early fails even if its value is
        // close.
        Check(LinearTextToUnit(system, text, &back, nullptr, &end, 1) == 1 && *end == '\0');
        // From LU_ARCHITECTURAL on, precision counts binary places: 3 gives 1/8, where the other
        // systems get 0.001.
        double unit = system >= LU_ARCHITECTURAL ? std::ldexp(1.0, -precision) : std::pow(10.0, -precision);
        // Scientific digits are relative to the magnitude, so the tolerance scales with the value:
        // 5000 at precision 2 may be off by about 50.
        Check(std::fabs(back - value) <= (system == LU_SCIENTIFIC ? Shown(unit, value) * 2 * std::fabs(value) + 1e-300
                                                                   : Shown(unit, value)));
    }
    for (int system = AU_DEGREES; system <= AU_BEARINGS; ++system) {
        AngularUnitToText(value, system, direction, text, sizeof text, precision);
        double back = 0;
        double factor = 0;
        Check(AngularTextToUnit(system, text, &back, &factor, &end, direction) == 1 && *end == '\0');
        bool dms = system == AU_DMS || system == AU_BEARINGS;
        // Shown halves the unit, so the factor 2 allows one whole degree, minute or second, or one
        // unit of the last decimal of a second.
        double unit = !dms ? std::pow(10.0, -precision)
                      : precision == 0 ? 2.0 // rounded from half a second up
                      : precision == 1 ? 2.0 / 60
                      : precision < 4  ? 2.0 / 3600
                                       : 2 * std::pow(10.0, -(precision - 4)) / 3600;
        double difference = back - value;
        if (system == AU_BEARINGS) {
            // Bearings may come back a full turn away: -90 read as 270 differs by 360, which folds
            // to 0.
            difference -= 360 * std::round(difference / 360);
        }
        Check(std::fabs(difference) <= Shown(unit, value));
    }
}

// Needs at least 10 bytes: eight for the double, one for the precision and one for the system and
// flags.
void Format(const uint8_t* data, std::size_t size) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    // The remainder keeps its sign, so precision runs from -23 to 23; byte 200 is -56 and gives
    // -8.
    int precision = static_cast<int8_t>(data[8]) % 24;
    int system = data[9] % 8 - 1;
    char text[64];
    char number[kDoubleTextSize];
    uint16_t sign = 0;
    DoubleToString(size & 1 ? ',' : '.', value, precision, number, &sign, data[9] & 1, data[9] & 2);
    DoubleToString(0, value, precision, number, nullptr, data[9] & 4, data[9] & 8);
    int32_t length = static_cast<int32_t>(size % sizeof text);
    // The result must leave room for the terminator: length 10 allows at most 9, and length 0
    // allows no positive result.
    Check(LinearUnitToText(value, system, text, length, precision) < (length ? length : 1));
    Check(AngularUnitToText(value, system, data[9] & 1, text, length, precision) < (length ? length : 1));
    UnitsNumericToTextEx(Shared().vars, 0, kVarLUName, value, text, sizeof text, nullptr, 1);
    UnitsAngleToTextEx(Shared().vars, value, text, sizeof text, 0);
    RoundTrip(value, precision, data[9] & 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::size_t textSize = size < 4096 ? size : 4096;
    // Passing c_str() cuts the text at its first zero byte, so its size equals its strlen in
    // Parse.
    Parse(std::string(reinterpret_cast<const char*>(data), textSize).c_str());
    if (size >= 10) {
        Format(data, size);
    }
    platform::DefaultHeadlessHost().ClearCalls();
    return 0;
}
