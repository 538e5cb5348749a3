// The units service: the unit settings of a drawing, read from and written to its variables, the
// conversions between internal values and user units, and the App's linear-units table.
#include "kddb/Units.h"

#include "TableInternal.h"
#include "UnitsInternal.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace kddb {

namespace {

// Serves the unit settings of a drawing, which are kept as text in its variables, and converts
// angles, distances and points with them. Getters parse the text and fall back to a default when
// it is missing or unreadable; setters write text back. Conversions read the settings again at
// each call, so a change takes effect at once. Unit names are resolved to millimetres through one
// shared table, which is borrowed and not freed here, and whose punctuation characters are cached
// until another table is set.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Serves both as the fraction of a turn taken for zero and as the size below which a linear factor
// is not used.
constexpr double kTiny = 1e-7;

Table* currentUnits = nullptr;
std::string unitStarts; // punctuation characters that begin some unit name
bool unitStartsBuilt = false;

// Covers the printable ASCII characters other than letters, digits and the space, independent of
// the locale.
bool IsPunct(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// Digits belong to names, so "m2" is one name of two characters. The unsigned type keeps bytes
// above 127 from turning negative and passing the range test.
bool IsNameChar(unsigned char c) {
    return c && c <= 127 && !IsBlank(static_cast<char>(c)) && !IsPunct(c);
}

// Collects the punctuation that unit names start with, without repeats: a unit named by the inch
// mark adds that mark. A null table gives an empty result.
std::string StartsOf(Table* units) {
    std::string starts;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = units ? TableEntryFirst(units, &cursor) : 0; id;
         id = TableEntryNext(units, &cursor)) {
        char name[64];
        if (TableEntryGetName(units, id, name, sizeof name) > 0) {
            unsigned char first = static_cast<unsigned char>(name[0]);
            if (IsPunct(first) && starts.find(name[0]) == std::string::npos) {
                starts += name[0];
            }
        }
    }
    return starts;
}

// Built on first use and kept until another table becomes current.
const std::string& UnitStarts() {
    // Without a table the flag stays false, so the empty result is rebuilt at the next call
    // instead of being kept.
    if (!unitStartsBuilt) {
        unitStarts = StartsOf(currentUnits);
        unitStartsBuilt = currentUnits != nullptr;
    }
    return unitStarts;
}

// Punctuation is accepted in first place only, and only if some unit name begins with it. In "mm,
// 3" the comma ends the name, giving 2.
int32_t ScanName(const char* text, const std::string& starts) {
    if (!text || !*text) {
        return 0;
    }
    int32_t n = 0;
    if (IsPunct(static_cast<unsigned char>(text[0]))) {
        if (starts.find(text[0]) == std::string::npos) {
            return 0;
        }
        n = 1;
    }
    // The limit includes a leading punctuation character, and the terminating zero stops the scan
    // because it is no name character.
    while (n < kMaxUnitName && IsNameChar(static_cast<unsigned char>(text[n]))) {
        ++n;
    }
    return n;
}

// An empty name means that the scan found no unit, so it is answered before the table is searched.
TableEntryID FindUnit(Table* units, const std::string& name) {
    TableEntryCursor cursor = 0;
    return name.empty() ? 0 : TableEntryGetIDFirst(units, &cursor, name.c_str());
}

// The text of a unit setting as the table holds it. The service only reads: a setting the table
// does not hold takes the fallback of its getter, and nothing is written into the table.
bool ReadText(Table* table, uint16_t id, std::string& text) {
    // A setting stored as empty text counts as missing, so its getter uses the fallback.
    text.clear();
    return VariableEntryText(table, id, text) && !text.empty();
}

// Text after the number is ignored: "12abc" reads as 12. On failure value keeps what the caller
// put there.
bool ReadNumber(Table* table, uint16_t id, double& value) {
    std::string text;
    if (!ReadText(table, id, text)) {
        return false;
    }
    const char* end = nullptr;
    double read = ReadCNumber(text.c_str(), &end, nullptr);
    if (end == text.c_str() || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

bool ReadInt(Table* table, uint16_t id, int32_t& value) {
    double number = 0;
    if (!ReadNumber(table, id, number)) {
        return false;
    }
    number = std::trunc(number);
    // Limits come before the cast, since casting a double out of range is undefined. "2.9" gives
    // 2, "-2.9" gives -2 and "3e9" gives INT32_MAX.
    value = number > 2147483647.0 ? INT32_MAX
                                  : (number < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(number));
    return true;
}

// "x,y" or "x,y,z" (z 0 when missing).
bool ReadVertex(Table* table, uint16_t id, double& x, double& y, double& z) {
    std::string text;
    if (!ReadText(table, id, text)) {
        return false;
    }
    const char* p = text.c_str();
    const char* end = nullptr;
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        v[i] = ReadCNumber(p, &end, nullptr);
        if (end == p || !std::isfinite(v[i])) {
            return false;
        }
        // One number alone is refused, and a comma after the second demands a third: "2,3" gives z
        // 0, but "2,3," fails. The outputs are assigned after the loop, so a failure leaves them
        // untouched.
        if (*end != ',') {
            if (i == 0) {
                return false;
            }
            break;
        }
        p = end + 1;
    }
    x = v[0];
    y = v[1];
    z = v[2];
    return true;
}

// The separator is fixed to '.' so that ReadCNumber can read the text back and the commas of a
// vertex stay unambiguous.
std::string NumberText(double value) {
    return DoubleText('.', value, 10, false, true);
}

int32_t WriteText(Table* table, uint16_t id, const std::string& text) {
    return TableSetStringVar(table, id, text.c_str()) ? 1 : 0;
}

int32_t WriteVertex(Table* table, uint16_t id, const Vertex* vertex) {
    // Values that are not finite are refused before anything is written; the stored vertex stays
    // as it was.
    if (!vertex || !std::isfinite(vertex->x) || !std::isfinite(vertex->y) || !std::isfinite(vertex->z)) {
        return 0;
    }
    return WriteText(table, id,
                     NumberText(vertex->x) + "," + NumberText(vertex->y) + "," + NumberText(vertex->z));
}

int32_t GetVertex(Table* table, uint16_t id, Vertex* vertex) {
    double x, y, z;
    if (!vertex || !ReadVertex(table, id, x, y, z)) {
        return 0;
    }
    VertexSet(vertex, x, y, z);
    return 1;
}

// The linear factors; (1, 1, 0) only when the variable cannot be read.
void Factors(Table* table, double& x, double& y, double& z) {
    if (!ReadVertex(table, kVarLUFactors, x, y, z)) {
        x = 1;
        y = 1;
        z = 0;
    }
}

void Origin(Table* table, double& x, double& y, double& z) {
    if (!ReadVertex(table, kVarLUOrigin, x, y, z)) {
        x = y = z = 0;
    }
}

// User units in one full turn. Any system not listed is treated as radians.
double FullTurn(uint16_t system) {
    switch (system) {
    case AU_DEGREES:
    case AU_DMS:
    case AU_BEARINGS:
        return 360.0;
    case AU_GRADS:
        return 400.0;
    default:
        return kTwoPi;
    }
}

// A missing setting comes out as empty text. The return value is the length written, not a success
// flag.
int32_t StringOut(Table* table, uint16_t id, char* buffer, int32_t length) {
    if (buffer && length > 0) {
        buffer[0] = '\0';
    }
    std::string text;
    ReadText(table, id, text);
    return CopyText(text, buffer, length);
}

} // namespace

void SetCurrentLinearUnits(Table* units) {
    // Only a different pointer resets the cache, so names added to the table that is already
    // current do not refresh its starting characters.
    if (units != currentUnits) {
        currentUnits = units;
        unitStartsBuilt = false;
    }
}

Table* CurrentLinearUnits() {
    return currentUnits;
}

int32_t UnitNameLength(const char* text) {
    return ScanName(text, UnitStarts());
}

// The second text is tried when the first names no known unit. An entry whose data is not a number
// above 0 counts as not found, leaving value at 1.0.
int32_t LinearUnitLookup(Table* units, const char* text, const char* second, double* value, uint16_t* flags) {
    if (!units || !value) {
        return 0;
    }
    *value = 1.0;
    if (flags) {
        *flags = 0;
    }
    TableEntryID id = 0;
    if (text) {
        // The cached starting characters belong to the current table; another table needs its own
        // collected, at the cost of a walk through it.
        int32_t n = units == currentUnits ? UnitNameLength(text) : ScanName(text, StartsOf(units));
        id = FindUnit(units, std::string(text, n));
    }
    if (!id && second && *second) {
        id = FindUnit(units, std::string(second, strnlen(second, kMaxUnitName)));
    }
    const char* data = id ? static_cast<const char*>(TableEntryGetData(units, id)) : nullptr;
    if (!data) {
        return 0;
    }
    const char* end = nullptr;
    double millimetres = ReadCNumber(data, &end, nullptr);
    // Callers divide by this value, so zero and negative sizes must not get through.
    if (end == data || !std::isfinite(millimetres) || millimetres <= 0) {
        return 0;
    }
    *value = millimetres;
    if (flags) {
        // For the data "25.4,29" the value is 25.4 and the flags are 29. Flags that are absent or
        // do not fit 16 bits give 0.
        if (const char* comma = std::strchr(data, ',')) {
            double bits = ReadCNumber(comma + 1, nullptr, nullptr);
            *flags = bits >= 0 && bits <= 65535 ? static_cast<uint16_t>(bits) : 0;
        }
    }
    return 1;
}

} // namespace kddb

using namespace kddb;

// ---- Settings ----

KDDB_API uint16_t UnitsGetLinearSystem(Table* table) {
    int32_t value = 0;
    // A kVarGDSpace of 1 overrides the stored system with decimal; UnitsGetLinearPrec overrides
    // the precision with 4 in the same case.
    if (ReadInt(table, kVarGDSpace, value) && value == 1) {
        return LU_DECIMAL;
    }
    return ReadInt(table, kVarLUnits, value) ? static_cast<uint16_t>(value) : uint16_t{LU_DECIMAL};
}

KDDB_API int32_t UnitsSetLinearSystem(Table* table, int32_t system) {
    return WriteText(table, kVarLUnits, std::to_string(static_cast<uint16_t>(system)));
}

KDDB_API int32_t UnitsGetLinearPrec(Table* table) {
    int32_t value = 0;
    if (ReadInt(table, kVarGDSpace, value) && value == 1) {
        return 4;
    }
    return ReadInt(table, kVarLUPrec, value) ? value : 4;
}

KDDB_API uint16_t UnitsGetMeasureSystem(Table* table) {
    int32_t value = 0;
    return ReadInt(table, kVarLUnitSys, value) ? static_cast<uint16_t>(value) : 1;
}

KDDB_API uint16_t UnitsSetMeasureSystem(Table* table, uint16_t value) {
    return static_cast<uint16_t>(WriteText(table, kVarLUnitSys, std::to_string(value)));
}

KDDB_API uint16_t UnitsGetAngularSystem(Table* table) {
    int32_t value = 0;
    return ReadInt(table, kVarAUnits, value) ? static_cast<uint16_t>(value) : uint16_t{AU_DEGREES};
}

KDDB_API uint16_t UnitsSetAngularSystem(Table* table, uint16_t system) {
    return static_cast<uint16_t>(WriteText(table, kVarAUnits, std::to_string(system)));
}

KDDB_API int32_t UnitsGetAngularPrec(Table* table) {
    int32_t value = 0;
    if (ReadInt(table, kVarAUPrec, value)) {
        return value;
    }
    // The variable's built-in default.
    return TableGetIntVarEx(nullptr, "$AUPREC", &value) ? value : 0;
}

KDDB_API int32_t UnitsGetAngularDirection(Table* table) {
    int32_t value = 0;
    // Any stored number other than 1 reads as 0, while the setter stores 1 for any nonzero
    // direction.
    return ReadInt(table, kVarAngDir, value) && value == 1 ? 1 : 0;
}

KDDB_API int32_t UnitsSetAngularDirection(Table* table, int32_t direction) {
    return WriteText(table, kVarAngDir, direction ? "1" : "0");
}

KDDB_API double UnitsGetAngularOffset(Table* table) {
    double value = 0;
    return ReadNumber(table, kVarAngBase, value) ? value : 0.0;
}

// Returns the offset now in the table, not a success flag. A value that is not finite changes
// nothing, so the old offset comes back.
KDDB_API double UnitsSetAngularOffset(Table* table, double degrees) {
    if (std::isfinite(degrees)) {
        WriteText(table, kVarAngBase, NumberText(degrees));
    }
    return UnitsGetAngularOffset(table);
}

KDDB_API int32_t UnitsGetAngularUnit(Table* table, char* buffer, int32_t length) {
    return StringOut(table, kVarAUName, buffer, length);
}

KDDB_API int32_t UnitsSetAngularUnit(Table* table, const char* text) {
    text = text ? text : "";
    // Returns the length of the stored text, so storing an empty name gives 0, just as a failed
    // write does.
    return WriteText(table, kVarAUName, text) ? static_cast<int32_t>(std::strlen(text)) : 0;
}

KDDB_API int32_t UnitsGetLinearUnit(Table* table, char* buffer, int32_t length) {
    return StringOut(table, kVarLUName, buffer, length);
}

KDDB_API int32_t UnitsSetLinearUnit(Table* table, const char* text) {
    text = text ? text : "";
    return WriteText(table, kVarLUName, text) ? static_cast<int32_t>(std::strlen(text)) : 0;
}

KDDB_API int32_t UnitsGetLinearFactors(Table* table, Vertex* factors) {
    return GetVertex(table, kVarLUFactors, factors);
}

KDDB_API int32_t UnitsSetLinearFactors(Table* table, const Vertex* factors) {
    return WriteVertex(table, kVarLUFactors, factors);
}

KDDB_API int32_t UnitsGetLinearOrigin(Table* table, Vertex* origin) {
    return GetVertex(table, kVarLUOrigin, origin);
}

KDDB_API int32_t UnitsSetLinearOrigin(Table* table, const Vertex* origin) {
    return WriteVertex(table, kVarLUOrigin, origin);
}

KDDB_API int32_t UnitsGetDefaultUnit(Table* table, uint16_t variableId, char* buffer, int32_t length) {
    // Variable 0 stands for the drawing's own linear unit.
    return StringOut(table, variableId ? variableId : uint16_t{kVarLUName}, buffer, length);
}

// On failure value is 1.0, so a caller that ignores the result works as if the unit were one
// millimetre.
KDDB_API int32_t UnitsGetLUnitValue(Table* table, uint16_t variableId, double* value) {
    if (!value) {
        return 0;
    }
    *value = 1.0;
    char name[16];
    UnitsGetDefaultUnit(table, variableId, name, sizeof name);
    double millimetres = 1.0;
    if (!LinearUnitLookup(CurrentLinearUnits(), nullptr, name, &millimetres, nullptr)) {
        return 0;
    }
    *value = millimetres;
    return 1;
}

KDDB_API double UnitsGetLinearUnitInMm(Table* table) {
    double value = 1.0;
    UnitsGetLUnitValue(table, kVarLUName, &value);
    return value;
}

// ---- Conversions ----

KDDB_API double UnitsAngleIToU(Table* table, double radians, int32_t relative) {
    // Works in fractions of a turn. For a quarter turn in degrees with no offset the result is 90,
    // or 270 when the direction is 1.
    uint16_t system = UnitsGetAngularSystem(table);
    double turn = FullTurn(system);
    double q = radians / kTwoPi;
    // Relative angles skip the offset and direction but are still brought into one turn.
    if (!relative) {
        q -= UnitsGetAngularOffset(table) / 360.0;
        if (UnitsGetAngularDirection(table) == 1) {
            q = -q;
        }
    }
    // A negative whole turn gives 1.0 here, which the next test folds to 0 so that a full turn
    // does not read as 360.
    q = q < 0 ? 1.0 - std::fmod(-q, 1.0) : std::fmod(q, 1.0);
    double one = 1.0;
    if (std::fabs(q) <= kTiny || DoubleVsDouble(&q, &one) == 0) {
        return 0.0;
    }
    return turn * q;
}

// Undoes the steps in reverse order, direction first and then offset: user angle 0 with offset 90
// is a quarter turn. The result is not brought into one turn, so 450 relative degrees stay 2.5 pi.
KDDB_API double UnitsAngleUToI(Table* table, double value, int32_t relative) {
    double turn = FullTurn(UnitsGetAngularSystem(table));
    if (relative) {
        return value / turn * kTwoPi;
    }
    if (UnitsGetAngularDirection(table) == 1) {
        value = -value;
    }
    return (value / turn + UnitsGetAngularOffset(table) / 360.0) * kTwoPi;
}

// Any axis other than X uses the y factor. The result has no sign: -3 with a factor of 2 gives 6.
// A factor near zero leaves the distance unscaled.
KDDB_API double UnitsDistanceIToU(Table* table, double distance, int32_t axis) {
    double x, y, z;
    Factors(table, x, y, z);
    double factor = axis == 'X' || axis == 'x' ? x : y;
    return std::fabs(factor) > kTiny ? std::fabs(distance * factor) : std::fabs(distance);
}

KDDB_API double UnitsDistanceUToI(Table* table, double distance, int32_t axis) {
    double x, y, z;
    Factors(table, x, y, z);
    double factor = axis == 'X' || axis == 'x' ? x : y;
    // The size test also keeps the division away from zero.
    return std::fabs(factor) > kTiny ? std::fabs(distance / factor) : std::fabs(distance);
}

KDDB_API void UnitsVertexIToU(Table* table, const Vertex* in, Vertex* out) {
    if (!in || !out) {
        return;
    }
    double fx, fy, fz, ox, oy, oz;
    Factors(table, fx, fy, fz);
    Origin(table, ox, oy, oz);
    // All three factors must be usable, or the point is copied without scaling or origin. Factors
    // stored as "x,y" have z 0 and so take the copying branch. With factor 2 and origin 5, an x of
    // 3 becomes 11.
    if (std::fabs(fx) > kTiny && std::fabs(fy) > kTiny && std::fabs(fz) > kTiny) {
        VertexSet(out, in->x * fx + ox, in->y * fy + oy, in->z * fz + oz);
    } else {
        VertexSet(out, in->x, in->y, in->z);
    }
}

KDDB_API void UnitsVertexUToI(Table* table, const Vertex* in, Vertex* out) {
    if (!in || !out) {
        return;
    }
    double fx, fy, fz, ox, oy, oz;
    Factors(table, fx, fy, fz);
    Origin(table, ox, oy, oz);
    if (std::fabs(fx) > kTiny && std::fabs(fy) > kTiny && std::fabs(fz) > kTiny) {
        // The origin comes off before the division, the reverse of UnitsVertexIToU: 11 with origin
        // 5 and factor 2 gives 3. Both directions use the same factor test, so points copied one
        // way are copied back.
        VertexSet(out, (in->x - ox) / fx, (in->y - oy) / fy, (in->z - oz) / fz);
    } else {
        VertexSet(out, in->x, in->y, in->z);
    }
}
