// The display list of a drawing and its band grid.
#include "DisplayListInternal.h"

#include "GraphicInternal.h"
#include "Memory.h"
#include "SpatialIndex.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"

#include <cmath>
#include <new>

using namespace kddb;

namespace {

// Keeps a drawing's graphics in a ring of entries and finds the ones near a box. A grid of eight
// columns and eight rows lies over the drawing, and each entry holds a mask of the bands its box
// covers, so a query can reject it by comparing bits. DisplayListApply brings in changes of a
// graphic; masks that no longer hold are marked and recomputed when next tested.
// DisplayListPrepare lays the grid anew when asked for, so it belongs before a band query.
// DisplayListFindInBox uses a spatial index instead, which hangs on the grid and is built on first
// use.
constexpr double kFloatStep = 1.0 / 8388608.0; // 2^-23
constexpr double kUnlimitedBound = 1e30;

// Columns (rows) at or after a band, and up to a band.
constexpr uint16_t BandsFrom(int band) {
    // Band 3 gives 0xF8 here and 0x0F from BandsUpTo; the two together leave the one bit 0x08.
    return static_cast<uint16_t>((0xFFu << band) & 0xFFu);
}
constexpr uint16_t BandsUpTo(int band) {
    return static_cast<uint16_t>((1u << (band + 1)) - 1u);
}

// The band of a value: below bounds[1] band 0, at or above bounds[7] band 7.
int BandOf(const float* bounds, float value) {
    // Three comparisons halve the eight bands. With bounds 0, 1, 2 up to 8, the value 5.5 passes
    // bound 4, fails 6 and passes 5, which gives band 5. Bounds 0 and 8 are not read, so the outer
    // bands are open-ended.
    int band = value >= bounds[4] ? 4 : 0;
    if (value >= bounds[band + 2]) {
        band += 2;
    }
    if (value >= bounds[band + 1]) {
        band += 1;
    }
    return band;
}

uint16_t RectangleMask(const BandGrid* grid, const Extents* box) {
    int c1 = BandOf(grid->x, box->x1);
    int c2 = BandOf(grid->x, box->x2);
    int r1 = BandOf(grid->y, box->y1);
    int r2 = BandOf(grid->y, box->y2);
    // Columns fill the low byte and rows the high byte; each factor sets the other byte to ones so
    // that the product leaves it alone. Columns 2 to 4 and row 1 give 0x1C and 0x02, together
    // 0x021C.
    return static_cast<uint16_t>((BandsFrom(c1) | BAND_ROWS) & (BandsUpTo(c2) | BAND_ROWS) &
                                 ((BandsFrom(r1) << 8) | BAND_COLUMNS) &
                                 ((BandsUpTo(r2) << 8) | BAND_COLUMNS));
}

bool Passes(const DisplayEntry* entry, uint32_t filter) {
    // The test reads the entry's copy of the flags, so a change of the graphic's flags has to
    // reach the entry before a walk sees it.
    return filter == kAllChildren || (entry->graphicFlags & filter) == filter;
}

SpatialIndex* IndexOf(const Drawing* drawing) {
    const auto* grid = drawing ? static_cast<const BandGrid*>(drawing->bandGrid) : nullptr;
    return grid ? grid->index : nullptr;
}

void DropIndex(Drawing* drawing) {
    if (auto* grid = drawing ? static_cast<BandGrid*>(drawing->bandGrid) : nullptr) {
        delete grid->index;
        grid->index = nullptr;
    }
}

// Hands a change of the list to the drawing's spatial index, when it has one. An index that cannot
// follow for want of memory is marked broken (a query may be under way in it); the next query
// makes it anew.
template <typename Change> void TellIndex(Drawing* drawing, Change change) {
    if (SpatialIndex* index = IndexOf(drawing)) {
        try {
            change(*index);
        } catch (const std::bad_alloc&) {
            index->Break();
        }
    }
}

BandGrid* GridOf(const DisplayEntry* entry) {
    return DrawingGetBandGrid(GraphicGetDrawing(entry->graphic));
}

DisplayEntry* NextInRing(const Drawing* drawing, const DisplayEntry* entry) {
    // The ring has no null end: a walk is over when it comes back to displayRing, so moving that
    // pointer during a walk changes where the walk stops.
    return entry->next == drawing->displayRing ? nullptr : entry->next;
}

Graphic* FirstPassing(Drawing* drawing, DisplayEntry* from, DisplayEntry** cursor, uint32_t filter) {
    filter = NormaliseFilter(filter);
    for (DisplayEntry* entry = from; entry; entry = NextInRing(drawing, entry)) {
        if (Passes(entry, filter)) {
            if (cursor) {
                *cursor = entry;
            }
            return entry->graphic;
        }
    }
    if (cursor) {
        *cursor = nullptr;
    }
    return nullptr;
}

// The mask of a graphic's box as it stands: every band for an unlimited graphic.
bool MaskOfBox(DisplayEntry* entry, uint16_t* mask) {
    Graphic* graphic = entry->graphic;
    if (graphic->flags & GF_UNLIMITED) {
        *mask = BAND_ALL;
        return true;
    }
    if (!ExtentsValid(graphic)) {
        return false;
    }
    *mask = BandGridMaskOfGraphic(GridOf(entry), graphic);
    return true;
}

// The graphic's box changed and is up to date: its entry takes the new mask.
void RefreshFromBox(DisplayEntry* entry) {
    Graphic* graphic = entry->graphic;
    // Taking over the flags whole also drops the entry's own kEntryMaskOutOfDate; the branch below
    // that computes no mask sets it again.
    entry->graphicFlags = graphic->flags;
    if (graphic->flags & GF_UNLIMITED) {
        ExtentsSet(graphic, -kUnlimitedBound, -kUnlimitedBound, -kUnlimitedBound, kUnlimitedBound,
                   kUnlimitedBound, kUnlimitedBound);
        entry->mask = BAND_ALL;
        return;
    }
    // A deleted graphic is not drawn: its box may lie outside the drawing's, and would only ask
    // for the grid to be laid anew. Its mask is recomputed when it is next tested.
    if (!IsLive(graphic) || !ExtentsValid(graphic)) {
        entry->graphicFlags |= kEntryMaskOutOfDate;
        return;
    }
    entry->mask = BandGridMaskOfGraphic(GridOf(entry), graphic);
}

// Brings an out-of-date mask up to date.
[[gnu::noinline]] void RefreshMask(DisplayEntry* entry) {
    Graphic* graphic = entry->graphic;
    if (IsDirty(graphic) && !(graphic->flags & GF_UNLIMITED)) {
        // Brings the box up to date; the graphic core then hands the new box to the entry.
        GraphicGetExtentsSel(graphic, 0);
    }
    // Without a valid box the call leaves the mask as it was.
    MaskOfBox(entry, &entry->mask);
    entry->graphicFlags = graphic->flags;
}

inline bool InBands(DisplayEntry* entry, uint16_t queryMask) {
    if (entry->graphicFlags & (GF_EXTENTS_DIRTY | kEntryMaskOutOfDate)) {
        RefreshMask(entry);
    }
    // A column and a row must both be shared. Mask 0x021C against query 0x0410 shares column 4 but
    // no row, so it fails. A pass means neighbouring bands, not that the boxes meet.
    unsigned shared = entry->mask & queryMask;
    return (shared & BAND_COLUMNS) && (shared & BAND_ROWS);
}

// Unlinks the entry from the drawing's ring, frees it and clears the graphic's link and the handle.
void RemoveFrom(Drawing* drawing, DisplayEntry** handle) {
    // The entry is held in a local because the handle may be the graphic's own displayEntry, which
    // is cleared further down before the entry is freed.
    DisplayEntry* entry = handle ? *handle : nullptr;
    if (!entry) {
        return;
    }
    if (entry->next == entry) {
        if (drawing && drawing->displayRing == entry) {
            drawing->displayRing = nullptr;
        }
    } else {
        if (drawing && drawing->displayRing == entry) {
            drawing->displayRing = entry->next;
        }
        entry->prev->next = entry->next;
        entry->next->prev = entry->prev;
    }
    // The index is given the entry itself, so this has to come before the entry is freed.
    if (SpatialIndex* index = IndexOf(drawing)) {
        index->Removing(entry);
    }
    if (entry->graphic && entry->graphic->displayEntry == entry) {
        entry->graphic->displayEntry = nullptr;
    }
    KDDBDispose(entry);
    *handle = nullptr;
}

void LinkBefore(DisplayEntry* at, DisplayEntry* entry) {
    // Since the ring is closed, linking in front of displayRing puts the entry at the end of the
    // list.
    entry->next = at;
    entry->prev = at->prev;
    at->prev->next = entry;
    at->prev = entry;
}

} // namespace

namespace kddb {

void DisplayListApply(Drawing* drawing, Graphic* graphic, DisplayChange change) {
    if (!graphic) {
        return;
    }
    switch (change) {
    case DisplayChange::Add:
        DisplayListAdd(drawing, graphic);
        break;
    case DisplayChange::Remove:
        RemoveFrom(drawing, &graphic->displayEntry);
        break;
    case DisplayChange::Flags:
        // The entry still holds the old flags here; after DisplayEntrySetFlags below, the change
        // from unlimited to bounded could no longer be seen.
        if (graphic->displayEntry && (graphic->displayEntry->graphicFlags & GF_UNLIMITED) &&
            !(graphic->flags & GF_UNLIMITED)) {
            // The box an unlimited graphic was given spans everything: it is recomputed now that
            // the graphic has bounds again.
            ExtentsSetDirty(graphic, 1);
        }
        DisplayEntrySetFlags(graphic->displayEntry, graphic->flags);
        if (DisplayEntry* entry = graphic->displayEntry) {
            TellIndex(drawing, [entry](SpatialIndex& index) { index.Changed(entry); });
        }
        break;
    case DisplayChange::Box:
        if (DisplayEntry* entry = graphic->displayEntry) {
            // The mask is renewed before the index hears of the change.
            RefreshFromBox(entry);
            TellIndex(drawing, [entry](SpatialIndex& index) { index.Changed(entry); });
        }
        break;
    case DisplayChange::First:
        if (drawing && graphic->displayEntry) {
            // This moves just the starting point: the order around the ring stays, and the entries
            // that came before this one now end the list.
            drawing->displayRing = graphic->displayEntry;
        }
        break;
    }
}

BandGrid* DisplayListStart(Drawing* drawing) {
    return DrawingGetBandGrid(drawing);
}

void DisplayListDispose(Drawing* drawing) {
    DropIndex(drawing);
    if (!drawing || !drawing->displayRing) {
        return;
    }
    DisplayEntry* first = drawing->displayRing;
    drawing->displayRing = nullptr;
    // Opening the ring at its last entry lets the loop end on null rather than on a comparison
    // with an entry already freed. The graphics' displayEntry links are not cleared here, so they
    // must not be followed afterwards.
    first->prev->next = nullptr;
    for (DisplayEntry* entry = first; entry;) {
        DisplayEntry* next = entry->next;
        KDDBDispose(entry);
        entry = next;
    }
}

int32_t DisplayListCount(const Drawing* drawing) {
    int32_t count = 0;
    for (DisplayEntry* entry = drawing ? drawing->displayRing : nullptr; entry;
         entry = NextInRing(drawing, entry)) {
        ++count;
    }
    return count;
}

bool DisplayListFindInBox(Drawing* drawing, float x1, float y1, float x2, float y2,
                          std::vector<Graphic*>& found) {
    found.clear();
    BandGrid* grid = DrawingGetBandGrid(drawing);
    if (!grid) {
        return false;
    }
    // A broken index has missed a change, so it is thrown away and built from the drawing again. A
    // false result means that no search was made, for want of a drawing or of memory; true with an
    // empty list means that nothing was found.
    if (grid->index && grid->index->Broken()) {
        DropIndex(drawing);
    }
    try {
        if (!grid->index) {
            grid->index = new SpatialIndex(drawing);
        }
        grid->index->Find(*grid, x1, y1, x2, y2, found);
        return true;
    } catch (const std::bad_alloc&) {
        DropIndex(drawing);
        found.clear();
        return false;
    }
}

std::size_t DisplayListIndexBytes(const Drawing* drawing) {
    const SpatialIndex* index = IndexOf(drawing);
    return index ? index->Bytes() : 0;
}

void DisplayListDropIndex(Drawing* drawing) {
    DropIndex(drawing);
}

} // namespace kddb

KDDB_API int32_t BandGridSetExtents(BandGrid* grid, const Extents* extents) {
    if (!grid || !extents || !ExtentsValid(extents)) {
        return 0;
    }
    const double xmin = extents->x1;
    const double xmax = extents->x2;
    const double ymin = extents->y1;
    const double ymax = extents->y2;
    // A cast to float can move a value by up to 2^-24 of its size, so the outer bounds are first
    // pushed out by 2^-23 of it to keep the extents within the grid. An xmax of 8388608 becomes
    // 8388609.
    grid->x[0] = static_cast<float>(xmin - std::fabs(xmin) * kFloatStep);
    grid->x[8] = static_cast<float>(xmax + std::fabs(xmax) * kFloatStep);
    grid->y[0] = static_cast<float>(ymin - std::fabs(ymin) * kFloatStep);
    grid->y[8] = static_cast<float>(ymax + std::fabs(ymax) * kFloatStep);
    for (int i = 1; i < 8; ++i) {
        grid->x[i] = static_cast<float>(xmin + i * (xmax - xmin) / 8);
        grid->y[i] = static_cast<float>(ymin + i * (ymax - ymin) / 8);
    }
    return 1;
}

KDDB_API uint16_t BandGridMaskOfGraphic(BandGrid* grid, const Extents* extents) {
    if (!grid || !extents) {
        return BAND_ALL;
    }
    // A box that misses the grid altogether asks for a new grid and takes all bands meanwhile, so
    // that no band query loses it. One that merely sticks out gets an ordinary mask, as the outer
    // bands are open-ended. Written as a negation, the test also catches coordinates that are not
    // numbers.
    if (!(extents->x1 <= grid->x[8] && extents->x2 >= grid->x[0] && extents->y1 <= grid->y[8] &&
          extents->y2 >= grid->y[0])) {
        grid->rebuildMark = kGridRebuild;
        return BAND_ALL;
    }
    return RectangleMask(grid, extents);
}

KDDB_API uint16_t BandGridMaskOfExtents(const BandGrid* grid, const Extents* extents) {
    return grid && extents ? RectangleMask(grid, extents) : static_cast<uint16_t>(BAND_ALL);
}

KDDB_API uint16_t BandGridEdgeMask(const BandGrid* grid, const Extents* extents) {
    if (!grid || !extents) {
        return BAND_ALL;
    }
    // The bands between the edges are left out: columns 2 to 4 give 0x14, where RectangleMask
    // gives 0x1C.
    unsigned columns = (1u << BandOf(grid->x, extents->x1)) | (1u << BandOf(grid->x, extents->x2));
    unsigned rows = (1u << BandOf(grid->y, extents->y1)) | (1u << BandOf(grid->y, extents->y2));
    return static_cast<uint16_t>(columns | rows << 8);
}

KDDB_API BandGrid* DrawingGetBandGrid(Drawing* drawing) {
    if (!drawing) {
        return nullptr;
    }
    if (!drawing->bandGrid) {
        auto* grid = static_cast<BandGrid*>(KDDBNew(sizeof(BandGrid)));
        if (!grid) {
            return nullptr;
        }
        *grid = BandGrid{};
        // A new grid has no bounds yet, so it is marked for DisplayListPrepare to lay it.
        grid->rebuildMark = kGridRebuild;
        drawing->bandGrid = grid;
    }
    return static_cast<BandGrid*>(drawing->bandGrid);
}

KDDB_API BandGrid* DisplayListPrepare(Drawing* drawing) {
    BandGrid* grid = DrawingGetBandGrid(drawing);
    if (!grid || !drawing->root) {
        return grid;
    }
    if (grid->rebuildMark == kGridRebuild || drawing->bandGridOutOfGrid == kGridRebuild) {
        const Extents* extents = GraphicGetExtentsSel(drawing->root, 0);
        // If the root has no valid extents, both marks stay set and the next call tries again.
        if (BandGridSetExtents(grid, extents)) {
            // The old masks were made against the old bounds, so none can be kept; a query mask
            // made before this call is out of date too.
            DisplayListSetDirty(drawing);
            grid->rebuildMark = kGridBuilt;
            drawing->bandGridOutOfGrid = kGridBuilt;
        }
    }
    return grid;
}

KDDB_API DisplayEntry* DisplayListAdd(Drawing* drawing, Graphic* graphic) {
    if (!drawing || !graphic) {
        return nullptr;
    }
    if (graphic->displayEntry) {
        return graphic->displayEntry;
    }
    auto* entry = PoolNewRecord<DisplayEntry>(PoolKind::DisplayEntry);
    if (!entry) {
        return nullptr;
    }
    entry->graphic = graphic;
    entry->graphicFlags = graphic->flags;
    entry->layer = static_cast<int16_t>(graphic->layer);
    // This reads entry->graphic, which must be set by now. A graphic without a valid box starts
    // with mask 0 and matches no band query until its mask is refreshed.
    if (!MaskOfBox(entry, &entry->mask)) {
        entry->mask = 0;
    }

    Graphic* parent = ParentGraphic(graphic);
    if (!drawing->displayRing) {
        entry->next = entry->prev = entry;
        drawing->displayRing = entry;
    } else {
        // In front of the entry of the next graphic among the parent's children, else at the end.
        DisplayEntry* at = nullptr;
        // Keeps the ring in the order of the parent's children: when B is added between A and C,
        // which both have entries, it goes in front of C. Later siblings without an entry are
        // skipped.
        for (Graphic* g = parent ? NextChild(parent, graphic) : nullptr; g && !at; g = NextChild(parent, g)) {
            if (g->displayEntry) {
                at = g->displayEntry;
            }
        }
        LinkBefore(at ? at : drawing->displayRing, entry);
        if (parent && parent->firstChild == graphic) {
            drawing->displayRing = entry;
        }
    }
    graphic->displayEntry = entry;
    TellIndex(drawing, [entry](SpatialIndex& index) { index.Added(entry); });
    return entry;
}

KDDB_API void DisplayListRemove(DisplayEntry** handle) {
    if (handle && *handle) {
        RemoveFrom(GraphicGetDrawing((*handle)->graphic), handle);
    }
}

KDDB_API Graphic* DisplayListFirst(Drawing* drawing, DisplayEntry** cursor, uint32_t filter) {
    return FirstPassing(drawing, drawing ? drawing->displayRing : nullptr, cursor, filter);
}

KDDB_API Graphic* DisplayListNext(Drawing* drawing, DisplayEntry** cursor, uint32_t filter) {
    if (!drawing || !cursor || !*cursor) {
        return nullptr;
    }
    // The step reads the cursor's entry, so that entry must still exist. A null cursor ends this
    // walk, whereas in DisplayListNextInBands it starts one.
    return FirstPassing(drawing, NextInRing(drawing, *cursor), cursor, filter);
}

KDDB_API void DisplayListSetDirty(Drawing* drawing) {
    for (DisplayEntry* entry = drawing ? drawing->displayRing : nullptr; entry;
         entry = NextInRing(drawing, entry)) {
        entry->graphicFlags |= kEntryMaskOutOfDate;
    }
}

KDDB_API Graphic* DisplayListNextInBands(Drawing* drawing, DisplayEntry** cursor, uint32_t filter,
                                         uint16_t queryMask) {
    if (!drawing || !cursor || !drawing->displayRing) {
        return nullptr;
    }
    // Every entry passes the filter -1; another filter passes entries holding all its bits.
    filter = filter == kAllChildren ? 0 : NormaliseFilter(filter);
    DisplayEntry* const first = drawing->displayRing;
    DisplayEntry* entry = *cursor ? (*cursor)->next : first;
    // The cursor stood on the last entry. At the end the cursor is set to null, so a further call
    // would start over from the first entry; a caller has to stop at the null result.
    if (*cursor && entry == first) {
        entry = nullptr;
    }
    for (; entry; entry = entry->next == first ? nullptr : entry->next) {
        uint32_t flags = entry->graphicFlags;
        if ((flags & filter) != filter) {
            continue;
        }
        // The filter comes first, so entries it rejects are not refreshed. The flags are read
        // again because the refresh replaces them and the test for GF_UNLIMITED below depends on
        // them.
        if (flags & (GF_EXTENTS_DIRTY | kEntryMaskOutOfDate)) [[unlikely]] {
            RefreshMask(entry);
            flags = entry->graphicFlags;
        }
        unsigned shared = entry->mask & queryMask;
        bool inBands = ((shared & BAND_COLUMNS) != 0) & ((shared & BAND_ROWS) != 0);
        if (inBands | ((flags & GF_UNLIMITED) != 0)) {
            *cursor = entry;
            return entry->graphic;
        }
    }
    *cursor = nullptr;
    return nullptr;
}

KDDB_API int32_t DisplayEntryInBands(DisplayEntry* entry, uint16_t queryMask) {
    return entry && InBands(entry, queryMask) ? 1 : 0;
}

KDDB_API int16_t DisplayEntryGetLayer(const DisplayEntry* entry) {
    if (!entry) {
        return 0;
    }
    // A stored -1 means that the entry holds no layer of its own, and the graphic is asked at each
    // call.
    return entry->layer == -1 ? static_cast<int16_t>(GraphicGetLayer(entry->graphic)) : entry->layer;
}

KDDB_API void DisplayEntrySetFlags(DisplayEntry* entry, uint32_t flags) {
    if (entry) {
        // The out-of-date mark belongs to the entry: the caller's flags can neither set nor clear
        // it, so a stale mask stays marked through a change of flags.
        entry->graphicFlags = (flags & ~kEntryMaskOutOfDate) | (entry->graphicFlags & kEntryMaskOutOfDate);
    }
}

KDDB_API void DisplayEntrySetLayer(DisplayEntry* entry, int16_t layer) {
    if (entry) {
        entry->layer = layer;
    }
}

KDDB_API uint16_t DisplayEntryGetMask(const DisplayEntry* entry) {
    // The mask is given as stored, without the refresh that DisplayEntryInBands makes, so it may
    // be out of date.
    return entry ? entry->mask : 0;
}

KDDB_API Graphic* DisplayEntryGetGraphic(const DisplayEntry* entry) {
    return entry ? entry->graphic : nullptr;
}

KDDB_API DisplayEntry* GraphicGetDisplayEntry(const Graphic* graphic) {
    return graphic ? graphic->displayEntry : nullptr;
}
