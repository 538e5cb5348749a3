// The records of the display list and the band grid, and what the graphic core and the drawing
// ask of them.
#pragma once

#include "GraphicHooks.h"
#include "Records.h"
#include "kddb/DisplayList.h"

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

struct BandGrid {
    float x[9]; // column boundaries x0 .. x8
    float y[9]; // row boundaries y0 .. y8
    int32_t rebuildMark;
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

} // namespace kddb
