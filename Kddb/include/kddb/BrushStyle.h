// Brush styles: entries of a drawing's _BrushStyles_ table filling closed graphics with a bitmap
// file, a Windows hatch or a vector pattern of dashed line families. ID 0 is "None".
#pragma once

#include "kddb/KddbTypes.h"

// Brush kinds; bit 0x2 means that the payload is not a text.
enum : uint16_t {
    BRUSH_BITMAP = 0,
    BRUSH_HATCH = 2,
    BRUSH_PATTERN = 3,
};

// One family of parallel dashed lines of a vector pattern (an engine block).
struct BrushPattern {
    double angle; // radians
    double x0, y0;
    double dx, dy;
    uint16_t dashCount;
    double dashes[8];
    BrushPattern* next;
};

// The data block of a brush-style entry. The payload is the bitmap file name (kind 0, owned text),
// the Windows hatch number (kind 2) or the first pattern (kind 3).
struct BrushStyleData {
    uint16_t kind;
    intptr_t payload;
};

KDDB_API TableEntryID BrushStyleNew(Table* table, const char* name, uint16_t kind);
KDDB_API int32_t BrushStyleDispose(Table* table, TableEntryID id);
KDDB_API void BrushStyleDataDispose(Table* table, TableEntryID id);
KDDB_API uint16_t BrushStyleGetFlags(Table* table, TableEntryID id);
KDDB_API TableEntryID BrushStyleGetID(Table* table, const char* name);
KDDB_API int32_t BrushStyleGetName(Table* table, TableEntryID id, char* buffer, int32_t length);
// Kinds 2 and 3: the payload itself; kind 0: copies the file name and returns its length.
KDDB_API intptr_t BrushStyleGetBitmap(Table* table, TableEntryID id, char* buffer, int32_t length);
// Replaces the payload: kind 0 takes a copy of the text the value points to, the others the value.
KDDB_API int32_t BrushStyleSetBitmap(Table* table, TableEntryID id, intptr_t value);
// Puts the pattern in front of a vector style's list and takes it over; 0 for other kinds.
KDDB_API int32_t BrushStyleAddPattern(Table* table, TableEntryID id, BrushPattern* pattern);
KDDB_API BrushPattern* BrushStyleGetFirstPattern(Table* table, TableEntryID id, BrushPattern** cursor);
KDDB_API BrushPattern* BrushStyleGetNextPattern(Table* table, TableEntryID id, BrushPattern** cursor);
KDDB_API BrushPattern* BrushPatternNew(double angle, double x0, double y0, double dx, double dy,
                                       uint16_t dashCount, const double* dashes);
KDDB_API void BrushPatternGetData(const BrushPattern* pattern, double* angle, double* x0, double* y0,
                                  double* dx, double* dy, uint16_t* dashCount, double* dashes);
// The number of vector styles made, -1 on a malformed line or when the file cannot be read.
KDDB_API int32_t BrushStyleTableLoadSectionFromINI(Table* table, const char* iniFile, const char* section);
