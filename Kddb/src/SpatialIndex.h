// The spatial index of a drawing's display list: a uniform grid of cells laid over the band grid's
// extents, each cell a compact run of the graphics whose boxes touch it, so that a point query
// (a pick) reads only the few cells around the point. The display list owns it, makes it on the
// first query and from then on keeps it current through the same changes that keep its entries
// current.
//
// Every entry has a slot, whose number its graphic keeps (Graphic::indexSlot), so that a change
// finds its slot without a search. The cells of all slots lie in one array, each cell a range of
// it with some room to grow. A graphic that is deleted keeps its items in the cells and only stops
// being answered (a bit per slot says which slots are answered), so that deleting, undeleting and
// redoing many graphics costs a few memory accesses each; its items go when its box changes or the
// index is laid anew.
#pragma once

#include "Memory.h"
#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct BandGrid;

namespace kddb {

class SpatialIndex {
public:
    // Gives every entry of the drawing's ring a slot. Throws std::bad_alloc when memory runs out.
    explicit SpatialIndex(Drawing* drawing);
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // The entry was just linked into the ring (and made first when it is). May throw bad_alloc.
    void Added(DisplayEntry* entry);
    // The entry is about to leave the ring. Never throws.
    void Removing(DisplayEntry* entry);
    // The graphic's flags or box changed. May throw bad_alloc.
    void Changed(DisplayEntry* entry);

    // The live graphics whose boxes meet the rectangle (unlimited ones always), in drawing order.
    // Cells are laid anew first when the list has grown well past what they were sized for or
    // many graphics reach outside the extents they were laid over (the band grid's at the time),
    // and boxes that were marked stale are brought up to date. May throw bad_alloc.
    void Find(const BandGrid& grid, float x1, float y1, float x2, float y2, std::vector<Graphic*>& found);

    // A change could not be followed for want of memory: the index no longer answers for every
    // graphic (though it still refers to none that is gone) and must be made anew.
    void Break() { broken_ = true; }
    bool Broken() const { return broken_; }

    // The memory the index holds, in bytes.
    std::size_t Bytes() const;
    // The number of cells, and the number of live graphics in the list that every query scans.
    std::size_t CellCount() const { return cells_.size(); }
    std::size_t OversizeCount() const;

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    enum class Where : uint8_t { Nowhere, Cells, Oversize };

    struct Box {
        float x1, y1, x2, y2;
        bool operator==(const Box&) const = default;
    };
    // One graphic in a cell (or in the oversize list): its box, its slot with two marks, and its
    // drawing-order key. The marks say whether the cell is in the column (the row) of the box's low
    // corner: a query that meets the box answers it in one of its cells, that of the low corner of
    // their overlap, and the marks tell that cell without working the corner out.
    struct Item {
        Box box;
        Graphic* graphic;
        uint32_t slotAndMarks;
        uint32_t order;
        uint32_t Slot() const { return slotAndMarks & kSlotMask; }
    };
    static constexpr uint32_t kFirstColumn = 0x80000000u;
    static constexpr uint32_t kFirstRow = 0x40000000u;
    static constexpr uint32_t kSlotMask = 0x3FFFFFFFu;
    static_assert(sizeof(Item) == 32);
    // One entry of the ring: where and with which box it is filed, and its drawing-order key.
    struct Slot {
        DisplayEntry* entry; // null: free, and order holds the next free slot
        Box box;             // the box it is filed with
        uint32_t order;      // increases around the ring (modulo 2^32) in drawing order
        Where where;
        bool pending; // its box is brought up to date at the next query
        bool stray;   // filed in cells with a box reaching outside the extents they were laid over
    };
    // A cell: a range of the item array, the first `size` of its `room` places in use.
    struct Cell {
        uint32_t begin;
        uint32_t size;
        uint32_t room;
    };

    uint32_t SlotOf(const DisplayEntry* entry) const;
    uint32_t NewSlot(DisplayEntry* entry);
    bool Answered(uint32_t slot) const { return (answered_[slot >> 6] >> (slot & 63)) & 1; }
    void SetAnswered(uint32_t slot, bool on);

    uint32_t OrderOf(const DisplayEntry* entry) const;
    void PlaceOrder(DisplayEntry* entry, uint32_t slot);
    void Respread(DisplayEntry* entry);
    void Renumber();
    void SetOrder(uint32_t slot, uint32_t order);

    void Lay(const BandGrid& grid);
    static int CellOf(float value, float origin, double scale, int count) {
        double t = (static_cast<double>(value) - origin) * scale;
        if (!(t > 0)) {
            return 0; // also NaN, and any value when the grid has no width
        }
        return t >= count ? count - 1 : static_cast<int>(t);
    }
    int Column(float x) const { return CellOf(x, laidX1_, toColumn_, columns_); }
    int Row(float y) const { return CellOf(y, laidY1_, toRow_, rows_); }
    bool Outside(const Box& box) const {
        return box.x1 < laidX1_ || box.x2 > laidX2_ || box.y1 < laidY1_ || box.y2 > laidY2_;
    }
    // Calls `each` with the index of every cell the box touches and the marks of an item there.
    template <typename Each> void EachCell(const Box& box, Each each) const {
        const int firstRow = Row(box.y1);
        const int firstColumn = Column(box.x1);
        for (int r = firstRow, r2 = Row(box.y2); r <= r2; ++r) {
            for (int c = firstColumn, c2 = Column(box.x2); c <= c2; ++c) {
                each(static_cast<std::size_t>(r) * columns_ + c,
                     (c == firstColumn ? kFirstColumn : 0) | (r == firstRow ? kFirstRow : 0));
            }
        }
    }
    Where Desired(const Graphic* graphic, Box& box) const;
    void Note(uint32_t slot);
    void Refile(uint32_t slot);
    void Unfile(uint32_t slot);
    void File(uint32_t slot, const Box& box, Where where);
    void Push(std::size_t cell, const Item& item);
    void Repack();
    void MarkPending(uint32_t slot);
    void BringUpToDate();
    void SortByOrder();

    Drawing* drawing_;
    LargeVector<Slot> slots_;
    uint32_t freeSlot_ = kNoSlot;
    std::size_t used_ = 0;
    LargeVector<uint64_t> answered_; // a bit per slot: its items are answered

    float laidX1_ = 0, laidY1_ = 0, laidX2_ = 0, laidY2_ = 0; // the band grid's extents
    double toColumn_ = 0;
    double toRow_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::size_t laidFor_ = 0; // the number of entries the cells were sized for
    std::size_t strays_ = 0;  // slots filed with boxes reaching outside the laid extents
    bool laid_ = false;
    bool relay_ = false; // the keys were dealt out anew: the items' keys are stale
    LargeVector<Cell> cells_;
    LargeVector<Item> items_;
    std::size_t abandoned_ = 0; // places of items_ that no cell uses any more
    std::vector<Item> oversize_;
    std::vector<uint32_t> pending_;
    bool broken_ = false;
    const DisplayEntry* refreshing_ = nullptr; // the entry whose box a query is bringing up to date

    LargeVector<std::pair<uint32_t, Graphic*>> hits_; // a query's answer with its keys
    LargeVector<std::pair<uint32_t, Graphic*>> sorting_;
};

} // namespace kddb
