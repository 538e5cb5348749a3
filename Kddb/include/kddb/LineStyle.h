// Line styles: dash patterns in a drawing's _LineStyles_ table. IDs 0, 0xFFFF, 0xFFFE and 0xFFFD
// are the pseudo styles "UNDEFINED", "INDETERMINATE", "BYLAYER" and "BYBLOCK".
#pragma once

#include "kddb/KddbTypes.h"

enum : TableEntryID {
    LINESTYLE_UNDEFINED = 0,
    LINESTYLE_INDETERMINATE = 0xFFFF,
    LINESTYLE_BYLAYER = 0xFFFE,
    LINESTYLE_BYBLOCK = 0xFFFD,
};

inline constexpr int kLineStyleMaxDashes = 8;

// The data block of a line-style entry (88 bytes). Positive dashes are drawn, negative ones are
// gaps, zero is a dot.
struct LineStyleData {
    uint16_t flags;
    int32_t alignment;
    uint16_t dashCount;
    double patternLength;
    double dashes[kLineStyleMaxDashes];
};

KDDB_API TableEntryID LineStyleNew(Table* table, const char* name, uint16_t flags, int32_t alignment,
                                   uint16_t dashCount, const double* dashes);
KDDB_API int32_t LineStyleDispose(Table* table, TableEntryID id);
KDDB_API uint32_t LineStyleDataSize(void);
KDDB_API Table* LineStyleGetHandle(Drawing* drawing);
KDDB_API int32_t LineStyleGetName(Table* table, TableEntryID id, char* buffer, int32_t length);
KDDB_API TableEntryID LineStyleGetID(Table* table, const char* name);
KDDB_API uint16_t LineStyleGetFlags(Table* table, TableEntryID id);
KDDB_API int32_t LineStyleGetAlignment(Table* table, TableEntryID id);
KDDB_API uint16_t LineStyleGetDLItems(Table* table, TableEntryID id);
KDDB_API double LineStyleGetPatternLength(Table* table, TableEntryID id);
// Copies the style's dashes (at most 8) into the array.
KDDB_API void LineStyleGetPattern(Table* table, TableEntryID id, double* dashes);
KDDB_API int32_t LineStyleTableLoadSectionFromINI(Table* table, const char* iniFile, const char* section);
