// The display list of a drawing: one entry per top-level graphic, in drawing order, each with a
// band mask over the drawing's 8 x 8 band grid, a copy of the graphic's flags and its layer, so
// that redraw and hit testing can skip graphics outside their area without touching them.
#pragma once

#include "kddb/KddbTypes.h"

struct DisplayEntry;
struct BandGrid;

// Band masks: bits 0-7 the columns, bits 8-15 the rows; 0xFFFF every band, 0 none.
enum : uint16_t {
    BAND_COLUMNS = 0x00FF,
    BAND_ROWS = 0xFF00,
    BAND_ALL = 0xFFFF,
};

// Lays the grid over the extents; 0 when the extents are not valid.
KDDB_API int32_t BandGridSetExtents(BandGrid* grid, const Extents* extents);
// The band mask of a graphic's extents; 0xFFFF, and the grid marked for rebuilding, when the
// extents lie entirely outside the grid.
KDDB_API uint16_t BandGridMaskOfGraphic(BandGrid* grid, const Extents* extents);
// The band mask of a query rectangle.
KDDB_API uint16_t BandGridMaskOfExtents(const BandGrid* grid, const Extents* extents);
// Only the columns of the rectangle's left and right edges and the rows of its bottom and top.
KDDB_API uint16_t BandGridEdgeMask(const BandGrid* grid, const Extents* extents);
// The drawing's band grid (made on first use; null when memory runs out).
KDDB_API BandGrid* DrawingGetBandGrid(Drawing* drawing);
// Before a walk: lays the grid anew over the drawing's extents when it is marked for it, and then
// marks every entry's mask out of date. Returns the grid.
KDDB_API BandGrid* DisplayListPrepare(Drawing* drawing);

// Creates the top-level graphic's entry and links it in drawing order; returns it (the existing
// one when it has one; null when memory runs out).
KDDB_API DisplayEntry* DisplayListAdd(Drawing* drawing, Graphic* graphic);
// Unlinks and frees the entry, clears the graphic's link to it and the handle.
KDDB_API void DisplayListRemove(DisplayEntry** entry);
// The first (next) graphic whose entry's copied flags hold every bit of the filter; GF_NORMAL is
// added to a filter without GF_DELETED, and 0xFFFFFFFF visits every entry. The cursor holds the
// entry; null at the end.
KDDB_API Graphic* DisplayListFirst(Drawing* drawing, DisplayEntry** cursor, uint32_t filter);
KDDB_API Graphic* DisplayListNext(Drawing* drawing, DisplayEntry** cursor, uint32_t filter);
// The walk of a redraw or a hit test in one call: the graphic after the cursor's entry (from the
// first entry when the cursor holds null) whose entry passes the filter and is unlimited or in
// the query bands (DisplayEntryInBands); null at the end.
KDDB_API Graphic* DisplayListNextInBands(Drawing* drawing, DisplayEntry** cursor, uint32_t filter,
                                         uint16_t queryMask);
// Marks every entry's band mask out of date.
KDDB_API void DisplayListSetDirty(Drawing* drawing);
// Refreshes an out-of-date mask, then 1 when it shares a column and a row with the query mask.
KDDB_API int32_t DisplayEntryInBands(DisplayEntry* entry, uint16_t queryMask);
// The entry's layer, or the graphic's layer when the entry holds -1.
KDDB_API int16_t DisplayEntryGetLayer(const DisplayEntry* entry);
KDDB_API void DisplayEntrySetFlags(DisplayEntry* entry, uint32_t flags);
KDDB_API void DisplayEntrySetLayer(DisplayEntry* entry, int16_t layer);
KDDB_API uint16_t DisplayEntryGetMask(const DisplayEntry* entry);
KDDB_API Graphic* DisplayEntryGetGraphic(const DisplayEntry* entry);
// The graphic's entry, or null.
KDDB_API DisplayEntry* GraphicGetDisplayEntry(const Graphic* graphic);
