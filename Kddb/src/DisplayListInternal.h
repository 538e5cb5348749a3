// The records of the display list and the band grid, and what the graphic core and the drawing
// ask of them.
#pragma once

#include "GraphicHooks.h"
#include "Records.h"
#include "kddb/DisplayList.h"

#include <cstddef>
#include <vector>

// 32 bytes, so that a walk over the list reads as little memory as it can.
struct DisplayEntry {
    uint32_t graphicFlags; // copy of the graphic's flag word, and kEntryMaskOutOfDate
    uint16_t mask;         // band mask
    int16_t layer;         // the graphic's layer, or -1: ask the graphic
    Graphic* graphic;
    DisplayEntry* next; // circular, in drawing order
    DisplayEntry* prev;
};
static_assert(sizeof(DisplayEntry) == 32);

namespace kddb {
class SpatialIndex;
}

struct BandGrid {
    float x[9]; // column boundaries x0 .. x8
    float y[9]; // row boundaries y0 .. y8
    int32_t rebuildMark;
    kddb::SpatialIndex* index; // the display list's spatial index, made by the first query (or none)
};

namespace kddb {

// The entry's own mark, kept in the top bit of the flag copy, which no graphic flag uses: the band
// mask is out of date. Flag updates keep it; a refreshed mask clears it.
inline constexpr uint32_t kEntryMaskOutOfDate = 0x80000000u;

// Rebuild marks of the grid (and of the drawing's out-of-grid field): only kGridRebuild triggers.
inline constexpr int32_t kGridRebuild = 1;
inline constexpr int32_t kGridBuilt = 4;

// Keeps a top-level graphic's entry in step with the graphic: the graphic core calls it when the
// graphic joins or leaves the root, when its flags or its box changed, and when it became the
// root's first child.
void DisplayListApply(Drawing* drawing, Graphic* graphic, DisplayChange change);

// Makes the drawing's band grid with its rebuild mark set (done when the drawing is made).
BandGrid* DisplayListStart(Drawing* drawing);
// Frees every entry of the drawing's ring without touching the graphics (they are gone).
void DisplayListDispose(Drawing* drawing);

// The number of entries in the drawing's ring.
int32_t DisplayListCount(const Drawing* drawing);

// The live top-level graphics whose boxes meet the rectangle (unlimited ones always), in drawing
// order, from the drawing's spatial index: a fine grid over the band grid's extents, made by the
// first query (drawings that are never queried pay nothing) and from then on kept current by every
// change of the list. Prepare the band grid first (DisplayListPrepare). False, with nothing found,
// when memory runs out; the caller then walks the bands instead.
bool DisplayListFindInBox(Drawing* drawing, float x1, float y1, float x2, float y2,
                          std::vector<Graphic*>& found);
// The bytes the drawing's spatial index holds; 0 while it has none.
std::size_t DisplayListIndexBytes(const Drawing* drawing);
// Frees the drawing's spatial index; the next query makes it anew.
void DisplayListDropIndex(Drawing* drawing);

} // namespace kddb
