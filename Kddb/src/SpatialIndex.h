// The spatial index of a drawing's display list: a uniform grid of cells laid over the band grid's
// extents, each cell a compact list of the graphics whose boxes touch it, so that a point query
// (a pick) reads only the few cells around the point. The display list owns it, makes it on the
// first query and from then on keeps it current through the same changes that keep its entries
// current.
#pragma once

#include "Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct BandGrid;

namespace kddb {

class SpatialIndex {
public:
    // Indexes every entry of the drawing's ring. Throws std::bad_alloc when memory runs out.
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
    // Cells are laid anew first when the band grid was laid over other extents or the list has
    // grown well past what the cells were sized for, and boxes that were marked stale are brought
    // up to date. May throw bad_alloc.
    void Find(const BandGrid& grid, float x1, float y1, float x2, float y2, std::vector<Graphic*>& found);

    // A change could not be followed for want of memory: the index no longer answers for every
    // graphic (though it still refers to none that is gone) and must be made anew.
    void Break() { broken_ = true; }
    bool Broken() const { return broken_; }

    // The memory the index holds, in bytes.
    std::size_t Bytes() const;
    // The number of cells and the number of graphics in the list that every query scans.
    std::size_t CellCount() const { return cells_.size(); }
    std::size_t OversizeCount() const { return oversize_.size(); }

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    enum class Where : uint8_t { Nowhere, Cells, Oversize };

    struct Box {
        float x1, y1, x2, y2;
        bool operator==(const Box&) const = default;
    };
    // One graphic in a cell (or in the oversize list): its box and its drawing-order key.
    struct Item {
        Box box;
        uint64_t order;
        Graphic* graphic;
    };
    // One entry of the ring: where and with which box it is filed, and its drawing-order key.
    struct Slot {
        DisplayEntry* entry; // null: free, and order holds the next free slot
        uint64_t order;      // increases around the ring (modulo 2^64) in drawing order
        Box box;             // the box it is filed with
        Where where;
        bool pending; // its box is brought up to date at the next query
    };

    // A graphic that a query answered, with the box it is filed with (cleared when it is refiled).
    struct Recent {
        const Graphic* graphic;
        Box box;
    };
    static constexpr std::size_t kRecent = 4096;
    static std::size_t RecentOf(const Graphic* graphic) {
        return (reinterpret_cast<uintptr_t>(graphic) / 64) % kRecent;
    }

    uint32_t Lookup(const DisplayEntry* entry) const;
    uint32_t Bucket(const DisplayEntry* entry) const;
    void HashInsert(uint32_t slot);
    void HashErase(const DisplayEntry* entry);
    void Rehash(std::size_t capacity);
    uint32_t NewSlot(DisplayEntry* entry);

    uint64_t OrderOf(const DisplayEntry* entry) const;
    void PlaceOrder(DisplayEntry* entry, uint32_t slot);
    void Respread(DisplayEntry* entry);
    void Renumber();
    void SetOrder(uint32_t slot, uint64_t order);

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
    Where Desired(const Graphic* graphic, Box& box) const;
    void Note(uint32_t slot);
    void Refile(uint32_t slot);
    void Unfile(uint32_t slot);
    void File(uint32_t slot, const Box& box, Where where);
    void MarkPending(uint32_t slot);
    void BringUpToDate();
    void SortByOrder();

    Drawing* drawing_;
    std::vector<Slot> slots_;
    uint32_t freeSlot_ = kNoSlot;
    std::size_t used_ = 0;
    std::vector<uint32_t> table_; // open addressing on the entry's address: slots, or kNoSlot
    int tableShift_ = 64;

    float laidX1_ = 0, laidY1_ = 0, laidX2_ = 0, laidY2_ = 0; // the band grid's extents
    double toColumn_ = 0;
    double toRow_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::size_t laidFor_ = 0; // the number of entries the cells were sized for
    bool laid_ = false;
    std::vector<std::vector<Item>> cells_;
    std::vector<Item> oversize_;
    std::vector<uint32_t> pending_;
    bool broken_ = false;
    const DisplayEntry* refreshing_ = nullptr; // the entry whose box a query is bringing up to date

    std::array<Recent, kRecent> recent_{};
    std::vector<std::pair<uint64_t, Graphic*>> hits_; // a query's answer with its keys
    std::vector<std::pair<uint64_t, Graphic*>> sorting_;
};

} // namespace kddb
