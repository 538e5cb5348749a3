// Typed access to drawing and system variables. Values are kept as text; a variable without an
// entry takes its built-in default, and the first read stores that default in the table.
#include "kddb/Variables.h"

#include "PropertyTypes.h"
#include "Records.h"
#include "TableInternal.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"

#include <climits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kNameSize = 64;

struct DefaultValue {
    const unsigned char* data = nullptr;
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t count = 0;
};

bool FindDefault(const char* name, DefaultValue& value) {
    value.data =
        static_cast<const unsigned char*>(DefaultsGetProperty(name, &value.size, &value.type, &value.count));
    return value.data != nullptr;
}

// A number as variables store it: 10 decimals with the trailing zeros (and a bare point) removed.
std::string NumberText(double value) {
    char buffer[400];
    // to_chars never depends on the process locale: the host may have set a comma decimal point.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.empty()) {
        return "0";
    }
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::string VertexText(double x, double y, double z) {
    return NumberText(x) + "," + NumberText(y) + "," + NumberText(z);
}

int32_t ParseInt(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// strtod's reading of a number, in the C locale whatever the process locale is: leading blanks and
// a plus sign are skipped; *end (may be null) is left at text when nothing was read.
double StrToDouble(const char* text, const char** end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '+' && p[1] != '-') {
        ++p;
    }
    double value = 0;
    auto result = std::from_chars(p, p + std::strlen(p), value);
    if (result.ec == std::errc::invalid_argument) {
        result.ptr = text;
        value = 0;
    } else if (result.ec == std::errc::result_out_of_range) {
        value = *p == '-' ? -HUGE_VAL : HUGE_VAL; // as strtod (underflow is rare enough to treat alike)
    }
    if (end) {
        *end = result.ptr;
    }
    return value;
}

double ParseNumber(const char* text) {
    return StrToDouble(text, nullptr);
}

// "x,y" or "x,y,z"; false when x or y (or a given z) is missing or not finite.
bool ParseVertex(const char* text, double& x, double& y, double& z) {
    const char* end = nullptr;
    x = StrToDouble(text, &end);
    if (end == text || *end != ',' || !std::isfinite(x)) {
        return false;
    }
    const char* p = end + 1;
    y = StrToDouble(p, &end);
    if (end == p || !std::isfinite(y)) {
        return false;
    }
    z = 0;
    if (*end == ',') {
        p = end + 1;
        z = StrToDouble(p, &end);
        if (end == p || !std::isfinite(z)) {
            return false;
        }
    }
    return true;
}

int16_t I2At(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

uint16_t UI2At(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t I4At(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

double R8At(const unsigned char* p) {
    double value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

float R4At(const unsigned char* p) {
    float value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The numeric elements of a default, false for other types.
bool DefaultNumbers(const DefaultValue& value, std::vector<double>& numbers) {
    uint32_t element = 0;
    switch (value.type) {
    case kddb::VT_I2:
    case kddb::VT_UI2:
        element = 2;
        break;
    case kddb::VT_I4:
    case kddb::VT_BOOL:
    case kddb::VT_R4:
        element = 4;
        break;
    case kddb::VT_R8:
        element = 8;
        break;
    default:
        return false;
    }
    for (uint32_t i = 0; i < value.count && (i + 1) * element <= value.size; ++i) {
        const unsigned char* p = value.data + i * element;
        switch (value.type) {
        case kddb::VT_I2:
            numbers.push_back(I2At(p));
            break;
        case kddb::VT_UI2:
            numbers.push_back(UI2At(p));
            break;
        case kddb::VT_I4:
        case kddb::VT_BOOL:
            numbers.push_back(I4At(p));
            break;
        case kddb::VT_R4:
            numbers.push_back(R4At(p));
            break;
        default:
            numbers.push_back(R8At(p));
            break;
        }
    }
    return true;
}

// The text a default stands for; false for types that are not converted.
bool DefaultText(const DefaultValue& value, std::string& text) {
    text.clear();
    switch (value.type) {
    case kddb::VT_EMPTY:
        return true;
    case kddb::VT_BSTR:
    case kddb::VT_LPSTR: {
        const char* chars = reinterpret_cast<const char*>(value.data);
        text.assign(chars, strnlen(chars, value.size));
        return true;
    }
    default:
        break;
    }
    std::vector<double> numbers;
    if (!DefaultNumbers(value, numbers)) {
        return false;
    }
    bool integral = value.type != kddb::VT_R4 && value.type != kddb::VT_R8;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) {
            text += ',';
        }
        text += integral ? std::to_string(static_cast<long long>(numbers[i])) : NumberText(numbers[i]);
    }
    return true;
}

TableEntryID EntryOf(Table* table, const char* name) {
    TableEntryCursor cursor = 0;
    return table ? TableEntryGetIDFirst(table, &cursor, name) : 0;
}

// Stores a copy of the text as the entry's value and reports the change. The entry's old text is
// the table's and is freed.
bool StoreText(Table* table, TableEntryID id, const std::string& text, uint16_t variableId) {
    void* old = TableEntryGetData(table, id);
    char* block = kddb::TextBlockNew(text.c_str());
    if (!block) {
        return false;
    }
    if (!kddb::TableEntrySetDataNotify(table, id, block, variableId)) {
        KDDBDispose(block);
        return false;
    }
    if (old != block) {
        KDDBDispose(old);
    }
    return true;
}

// The present text of a variable: its entry's, or its default's. A default is stored in the table
// (the entry is made quietly: the value does not change by it). `usedDefault` tells where the text
// came from. A name with neither entry nor default reports RESULT_NOT_FOUND when asked to.
bool ReadVariable(Table* table, const char* name, std::string& text, DefaultValue* usedDefault, bool report) {
    if (!name) {
        return false;
    }
    if (TableEntryID id = EntryOf(table, name)) {
        const char* data = static_cast<const char*>(TableEntryGetData(table, id));
        if (!data) {
            return false;
        }
        text = data;
        return true;
    }
    DefaultValue value;
    if (!FindDefault(name, value)) {
        if (report) {
            KDDBSetResult(RESULT_NOT_FOUND);
        }
        return false;
    }
    if (!DefaultText(value, text)) {
        return false;
    }
    if (table) {
        char* block = kddb::TextBlockNew(text.c_str());
        if (block && !TableEntryNew(table, name, block)) {
            KDDBDispose(block);
        }
    }
    if (usedDefault) {
        *usedDefault = value;
    }
    return true;
}

bool VariableName(uint16_t variableId, char* name) {
    if (KDDBLoadString(variableId, name, kNameSize) > 0) {
        return true;
    }
    KDDBSetResult(RESULT_NOT_FOUND);
    return false;
}

int32_t CopyOut(const std::string& text, char* buffer, int32_t length) {
    if (buffer && length > 0) {
        std::size_t copied = text.size() < static_cast<std::size_t>(length - 1) ? text.size() : length - 1;
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int32_t>(text.size());
}

int32_t SetByName(Table* table, const char* name, const std::string& text) {
    if (!table || !name) {
        return 0;
    }
    std::string present;
    if (ReadVariable(table, name, present, nullptr, false) && present == text) {
        return 1;
    }
    TableEntryID id = EntryOf(table, name);
    if (!id) {
        id = TableEntryNew(table, name, nullptr);
        if (!id) {
            return 0;
        }
    }
    return StoreText(table, id, text, 0) ? 1 : 0;
}

} // namespace

namespace {

// The name and default text of every variable of a range, looked up once per process: every new
// drawing and App fills its table from them.
struct NamedDefault {
    uint16_t id;
    std::string name;
    std::string text;
};

const std::vector<NamedDefault>& DefaultsOfRange(uint16_t first, uint16_t last) {
    static std::map<std::pair<uint16_t, uint16_t>, std::vector<NamedDefault>> ranges;
    if (auto known = ranges.find({first, last}); known != ranges.end()) {
        return known->second;
    }
    std::vector<NamedDefault> defaults;
    char name[kNameSize];
    std::string text;
    for (uint32_t id = first; id <= last; ++id) {
        DefaultValue value;
        if (KDDBLoadString(id, name, kNameSize) > 0 && FindDefault(name, value) && DefaultText(value, text)) {
            defaults.push_back({static_cast<uint16_t>(id), name, text});
        }
    }
    // Looked up before the engine's resources were there: not kept.
    if (defaults.empty()) {
        static const std::vector<NamedDefault> none;
        return none;
    }
    return ranges.emplace(std::pair{first, last}, std::move(defaults)).first->second;
}

} // namespace

void kddb::VariablesFillDefaults(Table* table, uint16_t first, uint16_t last) {
    if (!table) {
        return;
    }
    for (const NamedDefault& entry : DefaultsOfRange(first, last)) {
        char* block = kddb::TextBlockNew(entry.text.c_str());
        if (block && !kddb::TableEntryNewAt(table, entry.id, entry.name.c_str(), block)) {
            KDDBDispose(block);
        }
    }
}

bool kddb::VariableEntryText(Table* table, uint16_t variableId, std::string& text) {
    char name[kNameSize];
    if (!table || KDDBLoadString(variableId, name, kNameSize) <= 0) {
        return false;
    }
    TableEntryID id = EntryOf(table, name);
    const char* data = id ? static_cast<const char*>(TableEntryGetData(table, id)) : nullptr;
    if (!data) {
        return false;
    }
    text = data;
    return true;
}

// ---- Reading ----

KDDB_API int32_t TableGetStringVarEx(Table* table, const char* name, char* buffer, int32_t length) {
    if (buffer && length > 0) {
        buffer[0] = '\0';
    }
    std::string text;
    if (!ReadVariable(table, name, text, nullptr, true)) {
        return 0;
    }
    return CopyOut(text, buffer, length);
}

KDDB_API int32_t TableGetStringVar(Table* table, uint16_t variableId, char* buffer, int32_t length) {
    if (buffer && length > 0) {
        buffer[0] = '\0';
    }
    char name[kNameSize];
    if (!VariableName(variableId, name)) {
        return 0;
    }
    // A variable table keeps each variable in the slot of its id: found there without a search by
    // name (a table filled otherwise is searched).
    if (kddb::TableIsVariable(table)) {
        const char* stored = kddb::TableEntryStoredName(table, variableId);
        const char* data = stored ? static_cast<const char*>(TableEntryGetData(table, variableId)) : nullptr;
        if (data && kddb::TableCompareNames(table, stored, name) == 0) {
            return CopyOut(data, buffer, length);
        }
    }
    return TableGetStringVarEx(table, name, buffer, length);
}

namespace {

// A variable read by id: straight from the slot of a variable table, else by its name.
template <typename T>
int32_t ReadVariableById(Table* table, uint16_t variableId, T* value, T (*parse)(const char*),
                         int32_t (*byName)(Table*, const char*, T*)) {
    if (!value) {
        return 0;
    }
    if (kddb::TableIsVariable(table)) {
        const char* data = static_cast<const char*>(TableEntryGetData(table, variableId));
        if (!data) {
            return 0;
        }
        *value = parse(data);
        return 1;
    }
    char name[kNameSize];
    return VariableName(variableId, name) ? byName(table, name, value) : 0;
}

} // namespace

KDDB_API int32_t TableGetIntVarEx(Table* table, const char* name, int32_t* value) {
    std::string text;
    if (!value || !ReadVariable(table, name, text, nullptr, true)) {
        return 0;
    }
    *value = ParseInt(text.c_str());
    return 1;
}

KDDB_API int32_t TableGetIntVar(Table* table, uint16_t variableId, int32_t* value) {
    return ReadVariableById<int32_t>(table, variableId, value, ParseInt, TableGetIntVarEx);
}

KDDB_API int32_t TableGetNumericVarEx(Table* table, const char* name, double* value) {
    std::string text;
    if (!value || !ReadVariable(table, name, text, nullptr, true)) {
        return 0;
    }
    *value = ParseNumber(text.c_str());
    return 1;
}

KDDB_API int32_t TableGetNumericVar(Table* table, uint16_t variableId, double* value) {
    return ReadVariableById<double>(table, variableId, value, ParseNumber, TableGetNumericVarEx);
}

KDDB_API int32_t TableGetVertexVar(Table* table, uint16_t variableId, Vertex* vertex) {
    const char* data = static_cast<const char*>(TableEntryGetData(table, variableId));
    double x, y, z;
    if (!vertex || !data || !ParseVertex(data, x, y, z)) {
        return 0;
    }
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    return 1;
}

KDDB_API int32_t TableGetVertexVarEx(Table* table, const char* name, Vertex* vertex) {
    if (!vertex) {
        return 0;
    }
    std::string text;
    DefaultValue fromDefault;
    if (!ReadVariable(table, name, text, &fromDefault, true)) {
        return 0;
    }
    double x = 0, y = 0, z = 0;
    if (fromDefault.data) {
        std::vector<double> v;
        DefaultNumbers(fromDefault, v);
        if (v.size() >= 1 && v.size() <= 3) {
            x = v[0];
            y = v.size() > 1 ? v[1] : 0;
            z = v.size() > 2 ? v[2] : 0;
        }
    } else if (!ParseVertex(text.c_str(), x, y, z)) {
        return 0;
    }
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    return 1;
}

// ---- Writing ----

KDDB_API int32_t TableSetStringVarEx(Table* table, const char* name, const char* text) {
    return SetByName(table, name, text ? text : "");
}

KDDB_API int32_t TableSetStringVar(Table* table, uint16_t variableId, const char* text) {
    char name[kNameSize];
    if (!table || !VariableName(variableId, name)) {
        return 0;
    }
    std::string wanted = text ? text : "";
    std::string present;
    // The whole present text is compared, however long it is.
    if (ReadVariable(table, name, present, nullptr, true) && present == wanted) {
        return 1;
    }
    TableEntryID id = EntryOf(table, name);
    return id && StoreText(table, id, wanted, variableId) ? 1 : 0;
}

KDDB_API int32_t TableSetIntVarEx(Table* table, const char* name, int32_t value) {
    return SetByName(table, name, std::to_string(value));
}

KDDB_API int32_t TableSetIntVar(Table* table, uint16_t variableId, int32_t value) {
    if (!kddb::TableIsVariable(table)) {
        return TableSetStringVar(table, variableId, std::to_string(value).c_str());
    }
    int32_t present = 0;
    if (TableGetIntVar(table, variableId, &present) && present == value) {
        return 1;
    }
    return StoreText(table, variableId, std::to_string(value), 0) ? 1 : 0;
}

KDDB_API int32_t TableSetNumericVarEx(Table* table, const char* name, double value) {
    return SetByName(table, name, NumberText(value));
}

KDDB_API int32_t TableSetNumericVar(Table* table, uint16_t variableId, double value) {
    if (!kddb::TableIsVariable(table)) {
        return TableSetStringVar(table, variableId, NumberText(value).c_str());
    }
    double present = 0;
    if (TableGetNumericVar(table, variableId, &present) && DoubleVsDouble(&present, &value) == 0) {
        return 1;
    }
    return StoreText(table, variableId, NumberText(value), 0) ? 1 : 0;
}

KDDB_API int32_t TableSetVertexVarEx(Table* table, const char* name, const Vertex* vertex) {
    if (!vertex) {
        return 0;
    }
    return SetByName(table, name, VertexText(vertex->x, vertex->y, vertex->z));
}

KDDB_API int32_t TableSetVertexVar(Table* table, uint16_t variableId, const Vertex* vertex) {
    if (!table || !vertex) {
        return 0;
    }
    Vertex present{};
    if (TableGetVertexVar(table, variableId, &present) && DoubleVsDouble(&present.x, &vertex->x) == 0 &&
        DoubleVsDouble(&present.y, &vertex->y) == 0 && DoubleVsDouble(&present.z, &vertex->z) == 0) {
        return 1;
    }
    return StoreText(table, variableId, VertexText(vertex->x, vertex->y, vertex->z), 0) ? 1 : 0;
}
