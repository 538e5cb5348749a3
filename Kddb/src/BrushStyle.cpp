// Brush styles: bitmap files, Windows hatches and vector patterns of dashed line families.
#include "Frame.h"
#include "kddb/BrushStyle.h"

#include "TableInternal.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using kddb::CopyCut;

// Stops the build when a changed field or another pointer size alters the size of the pattern
// record.
static_assert(sizeof(BrushPattern) == 120);

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kMaxDashes = 8;
constexpr std::size_t kNameCompareLength = 32;

// The Windows hatch style of the settings file's numbers 1 to 6.
constexpr intptr_t kHatchOfNumber[] = {3, 4, 5, 2, 0, 1};

// ID 0 stands for no style and gives null, as does a null table, so callers need only this one
// check.
BrushStyleData* DataOf(Table* table, TableEntryID id) {
    return table && id ? static_cast<BrushStyleData*>(TableEntryGetData(table, id)) : nullptr;
}

void FreePatterns(BrushPattern* pattern) {
    while (pattern) {
        // The link is read before the record that holds it is freed.
        BrushPattern* next = pattern->next;
        KDDBDispose(pattern);
        pattern = next;
    }
}

// The kind decides what the payload is: an owned pattern list, a plain hatch number that needs no
// freeing, or an owned file name. So this must run while the kind still describes the payload,
// before a new kind is set. Zeroing the payload lets it be called again on the same record.
void FreePayload(BrushStyleData* data) {
    if (data->kind == BRUSH_PATTERN) {
        FreePatterns(reinterpret_cast<BrushPattern*>(data->payload));
    } else if (!(data->kind & 0x2)) {
        KDDBDispose(reinterpret_cast<char*>(data->payload));
    }
    data->payload = 0;
}


// Reads the number after the next comma and moves the cursor onto that comma; false when there is
// no further comma. Text that is no number, and a value that is not finite, read as 0.
bool NextNumber(const char*& cursor, double& value) {
    const char* comma = std::strchr(cursor, ',');
    if (!comma) {
        return false;
    }
    // The number ends where strtod stops, usually at the next comma. Text such as "inf" or "1e999"
    // gives infinity and is stored as 0.
    value = std::strtod(comma + 1, nullptr);
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    // The cursor now stands just past the comma, on the number itself, so the next call finds the
    // comma behind it and not the same one again.
    cursor = comma + 1;
    return true;
}

} // namespace

// A name already in the table keeps its ID and its record. Only the old payload is dropped, so
// holders of the ID see the new kind, and the caller must fill the style again.
KDDB_API TableEntryID BrushStyleNew(Table* table, const char* name, uint16_t kind) {
    if (!table || !name) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    if (BrushStyleData* data = DataOf(table, id)) {
        FreePayload(data);
        data->kind = kind;
        return id;
    }
    auto* data = static_cast<BrushStyleData*>(KDDBNew(sizeof(BrushStyleData)));
    if (!data) {
        return 0;
    }
    data->kind = kind;
    // The name exists but has no data: the record is attached to that entry instead of making a
    // second one with the same name.
    if (id) {
        TableEntrySetData(table, id, data);
        return id;
    }
    id = TableEntryNew(table, name, data);
    if (!id) {
        KDDBDispose(data);
    }
    return id;
}

KDDB_API int32_t BrushStyleDispose(Table* table, TableEntryID id) {
    BrushStyleData* data = DataOf(table, id);
    if (data) {
        FreePayload(data);
        KDDBDispose(data);
        // The entry lets go of the freed record before it is deleted, so the table holds no
        // dangling pointer at that time.
        TableEntrySetData(table, id, nullptr);
    }
    return table && id ? TableEntryDelete(table, id) : 0;
}

// Frees what the record owns but leaves the record itself attached, with its kind unchanged and a
// payload of 0.
KDDB_API void BrushStyleDataDispose(Table* table, TableEntryID id) {
    if (BrushStyleData* data = DataOf(table, id)) {
        FreePayload(data);
    }
}

KDDB_API uint16_t BrushStyleGetFlags(Table* table, TableEntryID id) {
    const BrushStyleData* data = DataOf(table, id);
    return data ? data->kind : 0;
}

KDDB_API TableEntryID BrushStyleGetID(Table* table, const char* name) {
    // "None" is answered without a lookup and matches ID 0, which BrushStyleGetName turns back
    // into "None".
    if (!table || !name || std::strcmp(name, "None") == 0) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    return TableEntryGetIDFirst(table, &cursor, name);
}

KDDB_API int32_t BrushStyleGetName(Table* table, TableEntryID id, char* buffer, int32_t length) {
    if (id == 0) {
        return CopyCut("None", buffer, length);
    }
    return TableEntryGetName(table, id, buffer, length);
}

// The result depends on the kind: a Windows hatch returns its style number and leaves the text
// empty, while a bitmap style copies its file name and returns what CopyCut gives.
KDDB_API intptr_t BrushStyleGetBitmap(Table* table, TableEntryID id, char* buffer, int32_t length) {
    CopyCut("", buffer, length);
    const BrushStyleData* data = DataOf(table, id);
    if (!data) {
        return 0;
    }
    if (data->kind & 0x2) {
        return data->payload;
    }
    const char* name = reinterpret_cast<const char*>(data->payload);
    return name ? CopyCut(name, buffer, length) : 0;
}

// The value is read by the style's kind: a number for a Windows hatch, otherwise the address of a
// text, from which a new text block is made. A value of 0 leaves a bitmap style without a name.
KDDB_API int32_t BrushStyleSetBitmap(Table* table, TableEntryID id, intptr_t value) {
    BrushStyleData* data = DataOf(table, id);
    if (!data) {
        return 0;
    }
    FreePayload(data);
    if (data->kind & 0x2) {
        data->payload = value;
    } else if (value) {
        data->payload = reinterpret_cast<intptr_t>(kddb::TextBlockNew(reinterpret_cast<const char*>(value)));
    }
    return 1;
}

KDDB_API int32_t BrushStyleAddPattern(Table* table, TableEntryID id, BrushPattern* pattern) {
    BrushStyleData* data = DataOf(table, id);
    // Only a vector style holds a list: the payload of a Windows hatch is its style number.
    if (!data || !pattern || data->kind != BRUSH_PATTERN) {
        return 0;
    }
    // The pattern goes in front, so the list runs from the last added to the first. From here on
    // the style owns it and FreePayload frees it; after a return of 0 the caller still does.
    pattern->next = reinterpret_cast<BrushPattern*>(data->payload);
    data->payload = reinterpret_cast<intptr_t>(pattern);
    return 1;
}

KDDB_API BrushPattern* BrushStyleGetFirstPattern(Table* table, TableEntryID id, BrushPattern** cursor) {
    const BrushStyleData* data = DataOf(table, id);
    BrushPattern* first =
        data && data->kind == BRUSH_PATTERN ? reinterpret_cast<BrushPattern*>(data->payload) : nullptr;
    if (cursor) {
        *cursor = first;
    }
    return first;
}

// The walk depends on the cursor alone. At the end the cursor becomes null, and further calls keep
// returning null.
KDDB_API BrushPattern* BrushStyleGetNextPattern(Table*, TableEntryID, BrushPattern** cursor) {
    if (!cursor || !*cursor) {
        return nullptr;
    }
    *cursor = (*cursor)->next;
    return *cursor;
}

KDDB_API BrushPattern* BrushPatternNew(double angle, double x0, double y0, double dx, double dy,
                                       uint16_t dashCount, const double* dashes) {
    auto* pattern = static_cast<BrushPattern*>(KDDBNew(sizeof(BrushPattern)));
    if (!pattern) {
        return nullptr;
    }
    pattern->angle = angle;
    pattern->x0 = x0;
    pattern->y0 = y0;
    pattern->dx = dx;
    pattern->dy = dy;
    // A count above the limit is cut, so 12 becomes 8 and the copy below stays within the array.
    // Without a dash array the counted dashes are 0.
    pattern->dashCount = dashCount > kMaxDashes ? kMaxDashes : dashCount;
    for (int i = 0; i < pattern->dashCount; ++i) {
        pattern->dashes[i] = dashes ? dashes[i] : 0.0;
    }
    pattern->next = nullptr;
    return pattern;
}

KDDB_API void BrushPatternGetData(const BrushPattern* pattern, double* angle, double* x0, double* y0,
                                  double* dx, double* dy, uint16_t* dashCount, double* dashes) {
    if (!pattern) {
        return;
    }
    if (angle) {
        *angle = pattern->angle;
    }
    if (x0) {
        *x0 = pattern->x0;
    }
    if (y0) {
        *y0 = pattern->y0;
    }
    if (dx) {
        *dx = pattern->dx;
    }
    if (dy) {
        *dy = pattern->dy;
    }
    if (dashCount) {
        *dashCount = pattern->dashCount;
    }
    if (dashes) {
        // Copies dashCount numbers, so the caller's array needs room for up to 8.
        std::memcpy(dashes, pattern->dashes, pattern->dashCount * sizeof(double));
    }
}

namespace {

// One line of the brush section; false when the line is malformed or a style or pattern cannot
// be made, which ends the load.
bool LoadBrushLine(Table* table, const char* key, const char* value, std::string& lastPattern,
                   int32_t& made) {
    if (std::strcmp(key, "None") == 0 || std::strcmp(key, "Solid") == 0) {
        return true;
    }
    const char* firstComma = std::strchr(value, ',');
    const char* secondComma = firstComma ? std::strchr(firstComma + 1, ',') : nullptr;
    if (!secondComma) {
        return false;
    }
    char kind = value[0];
    char fill = firstComma[1];
    const char* parameters = secondComma + 1;
    if (kind == 'W' && fill == 'H') {
        long number = std::strtol(parameters, nullptr, 10);
        // A number outside 1 to 6 skips the line without ending the load. Number 4 takes index 3
        // of the array and gives hatch 2.
        if (number >= 1 && number <= 6) {
            TableEntryID id = BrushStyleNew(table, key, BRUSH_HATCH);
            if (!id) {
                return false;
            }
            BrushStyleSetBitmap(table, id, kHatchOfNumber[number - 1]);
        }
        return true;
    }
    if (kind == 'W' && fill == 'B') {
        // A further comma after the file name makes the line one to skip, not an error.
        if (!std::strchr(parameters, ',')) {
            TableEntryID id = BrushStyleNew(table, key, BRUSH_BITMAP);
            if (!id) {
                return false;
            }
            BrushStyleSetBitmap(table, id, reinterpret_cast<intptr_t>(parameters));
        }
        return true;
    }
    if (kind != 'T' || fill != 'H') {
        return true; // another letter pair: not ours
    }
    double fields[5];
    // For "T,H,45,0,0,0,2,2,1,-1" the fields become 45, 0, 0, 0 and 2, the count is 2 and the
    // dashes are 1 and -1. Starting on the second comma lets the first call find the 45.
    const char* cursor = secondComma; // each field follows a comma
    for (double& field : fields) {
        if (!NextNumber(cursor, field)) {
            return false;
        }
    }
    const char* countComma = std::strchr(cursor, ',');
    if (!countComma) {
        return false;
    }
    auto count = static_cast<uint16_t>(std::strtol(countComma + 1, nullptr, 10));
    if (count > kMaxDashes) {
        count = kMaxDashes;
    }
    cursor = countComma + 1;
    double dashes[kMaxDashes] = {};
    for (int i = 0; i < count; ++i) {
        if (!NextNumber(cursor, dashes[i])) {
            return false;
        }
    }
    std::string name(key, std::min(std::strlen(key), kNameCompareLength));
    TableEntryCursor match = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &match, key);
    // Consecutive lines with one key add patterns to one style. Another key in between starts the
    // style anew: with keys A, A, B, A the last line drops the first two patterns of A. The kind
    // is checked too, because a W line with the same key may have turned the style into a hatch or
    // bitmap since.
    if (name != lastPattern || BrushStyleGetFlags(table, id) != BRUSH_PATTERN) {
        id = BrushStyleNew(table, key, BRUSH_PATTERN);
        if (!id) {
            return false;
        }
        lastPattern = name;
        // Counts each start of a vector style, not its further lines, nor hatch and bitmap styles.
        ++made;
    }
    // The file gives the angle in degrees, the pattern keeps radians: 45 becomes about 0.785.
    BrushPattern* pattern = BrushPatternNew(fields[0] * kRadiansPerDegree, fields[1], fields[2], fields[3],
                                            fields[4], count, dashes);
    if (!pattern) {
        return false;
    }
    if (!BrushStyleAddPattern(table, id, pattern)) {
        KDDBDispose(pattern);
        return false;
    }
    return true;
}

} // namespace

// Returns -1 when the file gives no text or a line fails, and 0 when the section is not found or
// the table is null. Styles made before a failing line stay in the table.
KDDB_API int32_t BrushStyleTableLoadSectionFromINI(Table* table, const char* iniFile, const char* section) {
    char* text = GetIniBuffer(iniFile);
    if (!text) {
        return -1;
    }
    int32_t made = 0;
    char* cursor = text;
    if (table && IniSeekForwardToSection(&cursor, section)) {
        char key[32];
        char value[128];
        std::string lastPattern;
        while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
            if (!LoadBrushLine(table, key, value, lastPattern, made)) {
                made = -1;
                break;
            }
        }
    }
    // Reached after a failed line as well, since the loop breaks instead of returning, so the text
    // is freed on both ways out.
    KDDBDispose(text);
    return made;
}
