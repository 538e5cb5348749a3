// Line styles: dash patterns of up to 8 lengths, repeated along a line.
#include "Frame.h"
#include "kddb/LineStyle.h"

#include "kddb/Drawing.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using kddb::CopyCut;

// Stores line styles as table entries with a LineStyleData block and finds them by name or id.
// LineStyleNew is the one place that fills a block, also for the settings loader, so the dash
// limit and the pattern length are kept there. Ids without an entry of their own, such as
// "BYLAYER", are answered from a fixed list before the table is asked. The getters return 0 for an
// unknown style.
static_assert(sizeof(LineStyleData) == 88);

namespace {

struct PseudoStyle {
    TableEntryID id;
    const char* name;
};

constexpr PseudoStyle kPseudoStyles[] = {
    {LINESTYLE_UNDEFINED, "UNDEFINED"},
    {LINESTYLE_INDETERMINATE, "INDETERMINATE"},
    {LINESTYLE_BYLAYER, "BYLAYER"},
    {LINESTYLE_BYBLOCK, "BYBLOCK"},
};


// The fixed ids have no entry behind them; id 0 is turned away before the lookup.
const LineStyleData* DataOf(Table* table, TableEntryID id) {
    return table && id ? static_cast<const LineStyleData*>(TableEntryGetData(table, id)) : nullptr;
}

// A length as the settings file writes it ("." as decimal point); text that is no number, and a
// value that is not finite, read as 0.
double ReadLength(const char* text) {
    // strtod stops at the comma after the number, so the list need not be split first.
    double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

KDDB_API TableEntryID LineStyleNew(Table* table, const char* name, uint16_t flags, int32_t alignment,
                                   uint16_t dashCount, const double* dashes) {
    if (!table || !name) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    // Three cases follow: an entry with data is rewritten in place and keeps its id, an entry
    // without data gets a new block, and an unknown name gets a new entry.
    auto* data = id ? static_cast<LineStyleData*>(TableEntryGetData(table, id)) : nullptr;
    bool made = false;
    if (!data) {
        data = static_cast<LineStyleData*>(KDDBNew(sizeof(LineStyleData)));
        if (!data) {
            return 0;
        }
        made = true;
    }
    // A reused block still holds the old pattern. It must be cleared because the pattern length is
    // summed up from 0 and unused dashes should be 0.
    std::memset(data, 0, sizeof *data);
    data->flags = flags;
    data->alignment = alignment;
    data->dashCount = dashCount > kLineStyleMaxDashes ? kLineStyleMaxDashes : dashCount;
    for (int i = 0; i < data->dashCount; ++i) {
        data->dashes[i] = dashes ? dashes[i] : 0.0;
        // Lengths count without their sign, since negative ones also take up room along the line:
        // 5, -2, 0, -2 gives a pattern length of 9.
        data->patternLength += std::fabs(data->dashes[i]);
    }
    if (!made) {
        return id;
    }
    if (id) {
        TableEntrySetData(table, id, data); // an entry of that name without data
        return id;
    }
    id = TableEntryNew(table, name, data);
    if (!id) {
        // Only a block made in this call and not taken by an entry is freed.
        KDDBDispose(data);
    }
    return id;
}

KDDB_API int32_t LineStyleDispose(Table* table, TableEntryID id) {
    if (!table || !id) {
        return 0;
    }
    KDDBDispose(TableEntryGetData(table, id));
    // Cleared after freeing, so that the entry does not carry a dangling pointer into its
    // deletion.
    TableEntrySetData(table, id, nullptr);
    return TableEntryDelete(table, id);
}

KDDB_API uint32_t LineStyleDataSize(void) {
    return sizeof(LineStyleData);
}

KDDB_API Table* LineStyleGetHandle(Drawing* drawing) {
    return DrawingGetTable(drawing, "_LineStyles_");
}

KDDB_API int32_t LineStyleGetName(Table* table, TableEntryID id, char* buffer, int32_t length) {
    // Without a table even the fixed ids are named "UNDEFINED", whereas LineStyleGetID finds the
    // fixed names without one.
    if (!table) {
        return CopyCut("UNDEFINED", buffer, length);
    }
    for (const PseudoStyle& pseudo : kPseudoStyles) {
        if (pseudo.id == id) {
            return CopyCut(pseudo.name, buffer, length);
        }
    }
    return TableEntryGetName(table, id, buffer, length);
}

KDDB_API TableEntryID LineStyleGetID(Table* table, const char* name) {
    if (!name) {
        return 0;
    }
    // The fixed names win over table entries of the same name; the comparison is case-sensitive.
    for (const PseudoStyle& pseudo : kPseudoStyles) {
        if (std::strcmp(pseudo.name, name) == 0) {
            return pseudo.id;
        }
    }
    TableEntryCursor cursor = 0;
    return table ? TableEntryGetIDFirst(table, &cursor, name) : 0;
}

KDDB_API uint16_t LineStyleGetFlags(Table* table, TableEntryID id) {
    const LineStyleData* data = DataOf(table, id);
    return data ? data->flags : 0;
}

KDDB_API int32_t LineStyleGetAlignment(Table* table, TableEntryID id) {
    const LineStyleData* data = DataOf(table, id);
    return data ? data->alignment : 0;
}

KDDB_API uint16_t LineStyleGetDLItems(Table* table, TableEntryID id) {
    const LineStyleData* data = DataOf(table, id);
    return data ? data->dashCount : 0;
}

KDDB_API double LineStyleGetPatternLength(Table* table, TableEntryID id) {
    const LineStyleData* data = DataOf(table, id);
    return data ? data->patternLength : 0.0;
}

KDDB_API void LineStyleGetPattern(Table* table, TableEntryID id, double* dashes) {
    const LineStyleData* data = DataOf(table, id);
    if (data && dashes) {
        // The caller's buffer needs room for as many doubles as LineStyleGetDLItems reports, at
        // most kLineStyleMaxDashes. For an unknown style it is left unchanged.
        std::memcpy(dashes, data->dashes, data->dashCount * sizeof(double));
    }
}

KDDB_API int32_t LineStyleTableLoadSectionFromINI(Table* table, const char* iniFile, const char* section) {
    char* text = GetIniBuffer(iniFile);
    if (!text) {
        return -1;
    }
    char* cursor = text;
    if (table && IniSeekForwardToSection(&cursor, section)) {
        char key[32];
        char value[128];
        while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
            auto count = static_cast<uint16_t>(std::strtol(value, nullptr, 10));
            // The limit must come before the loop, which uses count as the bound for the fixed
            // array.
            if (count > kLineStyleMaxDashes) {
                count = kLineStyleMaxDashes;
            }
            double dashes[kLineStyleMaxDashes] = {};
            const char* comma = std::strchr(value, ',');
            // "4,5,-2,0,-2" gives four dashes. If fewer lengths than the count follow, the rest
            // stay 0; surplus lengths are ignored.
            for (int i = 0; i < count && comma; ++i) {
                dashes[i] = ReadLength(comma + 1);
                comma = std::strchr(comma + 1, ',');
            }
            // A repeated name redefines the style, so the last line wins, unlike in the layer
            // section.
            LineStyleNew(table, key, 0, 1, count, dashes);
        }
    }
    KDDBDispose(text);
    return 0;
}
