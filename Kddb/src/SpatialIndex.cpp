// The spatial index of a drawing's display list.
#include "SpatialIndex.h"

#include "DisplayListInternal.h"
#include "GraphicInternal.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kddb {

namespace {

// Cells are sized so that the average cell holds about this many graphics.
constexpr double kGraphicsPerCell = 16.0;
constexpr int kMostCellsPerSide = 2048;
// A graphic touching more cells than this goes to the list that every query scans.
constexpr long kMostCellsPerGraphic = 16;
// The cells are laid anew when the list has grown this many times past what they were sized for.
constexpr std::size_t kGrowthBeforeRelay = 4;

// Order keys: consecutive entries lie this far apart when the keys are dealt out; a run of keys
// is spread anew when an insertion finds no room, until its keys lie at least kLeastSpacing apart.
constexpr uint64_t kOrderStep = uint64_t{1} << 32;
constexpr uint64_t kLeastSpacing = uint64_t{1} << 20;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Meets(const float* box, float x1, float y1, float x2, float y2) {
    return box[0] <= x2 && box[2] >= x1 && box[1] <= y2 && box[3] >= y1;
}

} // namespace

SpatialIndex::SpatialIndex(Drawing* drawing) : drawing_(drawing) {
    std::size_t count = static_cast<std::size_t>(DisplayListCount(drawing));
    slots_.reserve(count);
    Rehash(count);
    uint64_t order = 0;
    DisplayEntry* first = drawing->displayRing;
    for (DisplayEntry* entry = first; entry; entry = entry->next == first ? nullptr : entry->next) {
        uint32_t slot = NewSlot(entry);
        slots_[slot].order = order;
        order += kOrderStep;
        HashInsert(slot);
    }
    // The cells are laid by the first query, over the band grid as it then stands.
}

// ---- entry -> slot

uint32_t SpatialIndex::Bucket(const DisplayEntry* entry) const {
    uint64_t key = reinterpret_cast<uintptr_t>(entry);
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> tableShift_);
}

uint32_t SpatialIndex::Lookup(const DisplayEntry* entry) const {
    if (table_.empty()) {
        return kNoSlot;
    }
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = Bucket(entry);; i = (i + 1) & mask) {
        uint32_t slot = table_[i];
        if (slot == kNoSlot || slots_[slot].entry == entry) {
            return slot;
        }
    }
}

void SpatialIndex::Rehash(std::size_t count) {
    std::size_t capacity = 1024;
    int shift = 54;
    while (capacity < 2 * count + 2) {
        capacity *= 2;
        --shift;
    }
    std::vector<uint32_t> table(capacity, kNoSlot); // the old table stands should this fail
    table_.swap(table);
    tableShift_ = shift;
    for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot].entry) {
            HashInsert(slot);
        }
    }
}

void SpatialIndex::HashInsert(uint32_t slot) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = Bucket(slots_[slot].entry);
    while (table_[i] != kNoSlot) {
        i = (i + 1) & mask;
    }
    table_[i] = slot;
}

// Linear probing without tombstones: the entries after the hole that may move into it do.
void SpatialIndex::HashErase(const DisplayEntry* entry) {
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = Bucket(entry);
    while (table_[hole] != kNoSlot && slots_[table_[hole]].entry != entry) {
        hole = (hole + 1) & mask;
    }
    if (table_[hole] == kNoSlot) {
        return;
    }
    for (std::size_t j = (hole + 1) & mask; table_[j] != kNoSlot; j = (j + 1) & mask) {
        std::size_t home = Bucket(slots_[table_[j]].entry);
        // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
        bool staysPut = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!staysPut) {
            table_[hole] = table_[j];
            hole = j;
        }
    }
    table_[hole] = kNoSlot;
}

uint32_t SpatialIndex::NewSlot(DisplayEntry* entry) {
    uint32_t slot;
    if (freeSlot_ != kNoSlot) {
        slot = freeSlot_;
        freeSlot_ = static_cast<uint32_t>(slots_[slot].order);
    } else {
        slots_.emplace_back();
        slot = static_cast<uint32_t>(slots_.size() - 1);
    }
    slots_[slot] = Slot{entry, 0, Box{0, 0, 0, 0}, Where::Nowhere, false};
    ++used_;
    return slot;
}

// ---- drawing order

uint64_t SpatialIndex::OrderOf(const DisplayEntry* entry) const {
    uint32_t slot = Lookup(entry);
    return slot == kNoSlot ? 0 : slots_[slot].order;
}

// A key between those of the entry's neighbours in the ring. An entry at the end of the ring
// takes the key one step after the last, one made first the key one step before the old first,
// so that both ends have room to grow; one in between the middle of its neighbours' keys.
void SpatialIndex::PlaceOrder(DisplayEntry* entry, uint32_t slot) {
    if (entry->next == entry) {
        slots_[slot].order = 0;
        return;
    }
    const uint64_t before = OrderOf(entry->prev);
    if (entry->prev == entry->next) {
        slots_[slot].order = before + (uint64_t{1} << 63);
        return;
    }
    const uint64_t after = OrderOf(entry->next);
    const uint64_t gap = after - before; // modulo 2^64: the keys wrap around the ring once
    if (gap < 2) {
        Respread(entry);
        return;
    }
    const uint64_t room = std::min(gap / 2, kOrderStep);
    slots_[slot].order = drawing_->displayRing == entry ? after - room : before + room;
}

// Deals out new keys to a growing run of entries around the entry until the keys on either side
// of the run leave room for them all.
void SpatialIndex::Respread(DisplayEntry* entry) {
    DisplayEntry* runFirst = entry;
    DisplayEntry* runLast = entry;
    std::size_t count = 1;
    while (count < used_ / 4 + 8) {
        DisplayEntry* low = runFirst->prev;
        DisplayEntry* high = runLast->next;
        if (low == runLast || low == high) {
            break; // the run is the whole ring, or all of it but one entry
        }
        const uint64_t lowOrder = OrderOf(low);
        const uint64_t spacing = (OrderOf(high) - lowOrder) / (count + 1);
        if (spacing >= kLeastSpacing) {
            uint64_t order = lowOrder;
            for (DisplayEntry* e = runFirst;; e = e->next) {
                order += spacing;
                SetOrder(Lookup(e), order);
                if (e == runLast) {
                    return;
                }
            }
        }
        runFirst = low;
        runLast = high;
        count += 2;
    }
    Renumber();
}

// A new key for a slot, and for the items that file it.
void SpatialIndex::SetOrder(uint32_t slot, uint64_t order) {
    Slot& s = slots_[slot];
    s.order = order;
    const Graphic* graphic = s.entry->graphic;
    auto update = [graphic, order](std::vector<Item>& items) {
        for (Item& item : items) {
            if (item.graphic == graphic) {
                item.order = order;
                return;
            }
        }
    };
    if (s.where == Where::Cells) {
        for (int r = Row(s.box.y1), r2 = Row(s.box.y2); r <= r2; ++r) {
            for (int c = Column(s.box.x1), c2 = Column(s.box.x2); c <= c2; ++c) {
                update(cells_[static_cast<std::size_t>(r) * columns_ + c]);
            }
        }
    } else if (s.where == Where::Oversize) {
        update(oversize_);
    }
}

void SpatialIndex::Renumber() {
    const uint64_t step = std::max<uint64_t>(1, std::min<uint64_t>(kOrderStep, ~uint64_t{0} / (used_ + 1)));
    uint64_t order = 0;
    DisplayEntry* first = drawing_->displayRing;
    for (DisplayEntry* entry = first; entry; entry = entry->next == first ? nullptr : entry->next) {
        uint32_t slot = Lookup(entry);
        if (slot != kNoSlot) {
            SetOrder(slot, order);
        }
        order += step;
    }
}

// ---- cells

// Cells of about kGraphicsPerCell graphics each over the band grid's extents, and every entry
// filed anew.
void SpatialIndex::Lay(const BandGrid& grid) {
    laidX1_ = grid.x[0];
    laidX2_ = grid.x[8];
    laidY1_ = grid.y[0];
    laidY2_ = grid.y[8];
    laidFor_ = used_;
    const double width = static_cast<double>(laidX2_) - laidX1_;
    const double height = static_cast<double>(laidY2_) - laidY1_;
    const double wanted = std::max(1.0, static_cast<double>(used_) / kGraphicsPerCell);
    auto clampSide = [](double cells) {
        return static_cast<int>(std::clamp(std::ceil(cells), 1.0, static_cast<double>(kMostCellsPerSide)));
    };
    columns_ = 1;
    rows_ = 1;
    if (width > 0 && height > 0 && std::isfinite(width * height)) {
        double side = std::sqrt(width * height / wanted);
        columns_ = clampSide(width / side);
        rows_ = clampSide(height / side);
    } else if (width > 0 && std::isfinite(width)) {
        columns_ = clampSide(wanted);
    } else if (height > 0 && std::isfinite(height)) {
        rows_ = clampSide(wanted);
    }
    toColumn_ = columns_ > 1 ? columns_ / width : 0;
    toRow_ = rows_ > 1 ? rows_ / height : 0;

    recent_.fill(Recent{});
    std::vector<std::vector<Item>>().swap(cells_);
    oversize_.clear();
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    laid_ = true;

    // Two passes: the boxes and how many items each cell takes, then the items, so that every cell
    // is allocated once at its size.
    std::vector<uint32_t> counts(cells_.size(), 0);
    for (Slot& slot : slots_) {
        slot.where = Where::Nowhere;
        if (!slot.entry) {
            continue;
        }
        const Graphic* graphic = slot.entry->graphic;
        Box box{};
        Where where = Desired(graphic, box);
        if (where == Where::Nowhere && IsLive(graphic) && IsDirty(graphic) &&
            !(graphic->flags & GF_UNLIMITED)) {
            MarkPending(static_cast<uint32_t>(&slot - slots_.data()));
        }
        slot.box = box;
        slot.where = where;
        if (where == Where::Cells) {
            for (int r = Row(box.y1), r2 = Row(box.y2); r <= r2; ++r) {
                for (int c = Column(box.x1), c2 = Column(box.x2); c <= c2; ++c) {
                    ++counts[static_cast<std::size_t>(r) * columns_ + c];
                }
            }
        }
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].reserve(counts[i]);
    }
    for (uint32_t s = 0; s < slots_.size(); ++s) {
        if (slots_[s].where != Where::Nowhere) {
            Box box = slots_[s].box;
            Where where = slots_[s].where;
            slots_[s].where = Where::Nowhere;
            File(s, box, where);
        }
    }
}

// Where a graphic belongs and with which box: nowhere unless it is live with a box that is up to
// date; unlimited ones, and ones touching many cells, in the list that every query scans.
SpatialIndex::Where SpatialIndex::Desired(const Graphic* graphic, Box& box) const {
    if (!IsLive(graphic)) {
        return Where::Nowhere;
    }
    if (graphic->flags & GF_UNLIMITED) {
        box = Box{-kInfinity, -kInfinity, kInfinity, kInfinity};
        return Where::Oversize;
    }
    if (!ExtentsValid(graphic)) {
        return Where::Nowhere;
    }
    box = Box{graphic->x1, graphic->y1, graphic->x2, graphic->y2};
    long columns = Column(box.x2) - Column(box.x1) + 1;
    long rows = Row(box.y2) - Row(box.y1) + 1;
    return columns * rows > kMostCellsPerGraphic ? Where::Oversize : Where::Cells;
}

void SpatialIndex::Refile(uint32_t slot) {
    Box box{};
    Where where = Desired(slots_[slot].entry->graphic, box);
    if (where == slots_[slot].where && (where == Where::Nowhere || box == slots_[slot].box)) {
        return;
    }
    Unfile(slot);
    File(slot, box, where);
}

void SpatialIndex::Unfile(uint32_t slot) {
    Slot& s = slots_[slot];
    const Graphic* graphic = s.entry->graphic;
    if (recent_[RecentOf(graphic)].graphic == graphic) {
        recent_[RecentOf(graphic)].graphic = nullptr;
    }
    auto take = [graphic](std::vector<Item>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].graphic == graphic) {
                items[i] = items.back();
                items.pop_back();
                return;
            }
        }
    };
    if (s.where == Where::Cells) {
        for (int r = Row(s.box.y1), r2 = Row(s.box.y2); r <= r2; ++r) {
            for (int c = Column(s.box.x1), c2 = Column(s.box.x2); c <= c2; ++c) {
                take(cells_[static_cast<std::size_t>(r) * columns_ + c]);
            }
        }
    } else if (s.where == Where::Oversize) {
        take(oversize_);
    }
    s.where = Where::Nowhere;
}

void SpatialIndex::File(uint32_t slot, const Box& box, Where where) {
    slots_[slot].box = box;
    const Item item{box, slots_[slot].order, slots_[slot].entry->graphic};
    if (where == Where::Cells) {
        for (int r = Row(box.y1), r2 = Row(box.y2); r <= r2; ++r) {
            for (int c = Column(box.x1), c2 = Column(box.x2); c <= c2; ++c) {
                cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(item);
                slots_[slot].where = Where::Cells; // from the first item on, Unfile finds them all
            }
        }
    } else if (where == Where::Oversize) {
        oversize_.push_back(item);
        slots_[slot].where = Where::Oversize;
    }
}

void SpatialIndex::MarkPending(uint32_t slot) {
    if (!slots_[slot].pending) {
        pending_.push_back(slot);
        slots_[slot].pending = true;
    }
}

// The entry's graphic changed: a live graphic whose box went stale is refiled when the next query
// has brought the box up to date; any other is refiled at once.
void SpatialIndex::Note(uint32_t slot) {
    const Graphic* graphic = slots_[slot].entry->graphic;
    if (IsLive(graphic) && IsDirty(graphic) && !(graphic->flags & GF_UNLIMITED)) {
        MarkPending(slot);
    } else if (laid_) {
        Refile(slot);
    }
}

void SpatialIndex::BringUpToDate() {
    std::vector<uint32_t> batch;
    batch.swap(pending_);
    for (uint32_t slot : batch) {
        DisplayEntry* entry = slots_[slot].entry;
        if (!entry || !slots_[slot].pending) {
            continue;
        }
        slots_[slot].pending = false;
        Graphic* graphic = entry->graphic;
        if (IsLive(graphic) && IsDirty(graphic) && !(graphic->flags & GF_UNLIMITED)) {
            refreshing_ = entry;
            GraphicGetExtentsSel(graphic, 0);
            refreshing_ = nullptr;
        }
        if (slots_[slot].entry == entry && !slots_[slot].pending) {
            Refile(slot);
        }
    }
}

// ---- changes

void SpatialIndex::Added(DisplayEntry* entry) {
    if (Lookup(entry) != kNoSlot) {
        return;
    }
    if (2 * (used_ + 1) + 2 > table_.size()) {
        Rehash(2 * (used_ + 1));
    }
    uint32_t slot = NewSlot(entry);
    HashInsert(slot);
    PlaceOrder(entry, slot);
    Note(slot);
}

void SpatialIndex::Removing(DisplayEntry* entry) {
    uint32_t slot = Lookup(entry);
    if (slot == kNoSlot) {
        return;
    }
    Unfile(slot);
    HashErase(entry);
    slots_[slot].entry = nullptr;
    slots_[slot].pending = false;
    slots_[slot].order = freeSlot_;
    freeSlot_ = slot;
    --used_;
}

void SpatialIndex::Changed(DisplayEntry* entry) {
    if (entry == refreshing_) {
        return;
    }
    const Graphic* graphic = entry->graphic;
    // The common case, the box of a graphic that a query has just answered asked for again
    // without change, is settled without looking for the entry's slot.
    const Recent& recent = recent_[RecentOf(graphic)];
    if (recent.graphic == graphic && IsLive(graphic) && !(graphic->flags & GF_UNLIMITED) &&
        ExtentsValid(graphic) && recent.box == Box{graphic->x1, graphic->y1, graphic->x2, graphic->y2}) {
        return;
    }
    uint32_t slot = Lookup(entry);
    if (slot != kNoSlot && !slots_[slot].pending) {
        Note(slot);
    }
}

// ---- queries

void SpatialIndex::Find(const BandGrid& grid, float x1, float y1, float x2, float y2,
                        std::vector<Graphic*>& found) {
    found.clear();
    if (!laid_ || grid.x[0] != laidX1_ || grid.x[8] != laidX2_ || grid.y[0] != laidY1_ ||
        grid.y[8] != laidY2_ || used_ > kGrowthBeforeRelay * laidFor_ + 64) {
        Lay(grid);
    }
    BringUpToDate();
    if (!drawing_->displayRing || !(x1 <= x2) || !(y1 <= y2)) {
        return;
    }

    // The items carry what the answer needs: nothing but the cells is read.
    hits_.clear();
    const uint64_t firstOrder = OrderOf(drawing_->displayRing);
    auto take = [&](const Item& item) {
        hits_.emplace_back(item.order - firstOrder, item.graphic);
        recent_[RecentOf(item.graphic)] = Recent{item.graphic, item.box};
    };
    const float query[4] = {x1, y1, x2, y2};
    const int c1 = Column(x1);
    const int c2 = Column(x2);
    for (int r = Row(y1), r2 = Row(y2); r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            for (const Item& item : cells_[static_cast<std::size_t>(r) * columns_ + c]) {
                const float* box = &item.box.x1;
                // A graphic in several cells is taken in the one that holds the low corner of
                // its overlap with the query.
                if (Meets(box, x1, y1, x2, y2) && Column(std::max(box[0], query[0])) == c &&
                    Row(std::max(box[1], query[1])) == r) {
                    take(item);
                }
            }
        }
    }
    for (const Item& item : oversize_) {
        if (Meets(&item.box.x1, x1, y1, x2, y2)) {
            take(item);
        }
    }
    // In drawing order: by the keys counted from the first entry's.
    SortByOrder();
    found.reserve(hits_.size());
    for (const auto& [order, graphic] : hits_) {
        found.push_back(graphic);
    }
}

// A radix sort of the hits by their keys, a byte at a time from the lowest, passing over the bytes
// in which all keys agree (the low bytes of keys that were dealt out whole steps apart).
void SpatialIndex::SortByOrder() {
    const std::size_t count = hits_.size();
    if (count < 2) {
        return;
    }
    sorting_.resize(count);
    for (int shift = 0; shift < 64; shift += 8) {
        std::size_t start[257] = {};
        for (const auto& hit : hits_) {
            ++start[((hit.first >> shift) & 0xFF) + 1];
        }
        if (start[((hits_[0].first >> shift) & 0xFF) + 1] == count) {
            continue;
        }
        for (int digit = 0; digit < 256; ++digit) {
            start[digit + 1] += start[digit];
        }
        for (const auto& hit : hits_) {
            sorting_[start[(hit.first >> shift) & 0xFF]++] = hit;
        }
        hits_.swap(sorting_);
    }
}

std::size_t SpatialIndex::Bytes() const {
    std::size_t bytes = sizeof(*this) + slots_.capacity() * sizeof(Slot) +
                        table_.capacity() * sizeof(uint32_t) + cells_.capacity() * sizeof(std::vector<Item>) +
                        oversize_.capacity() * sizeof(Item) + pending_.capacity() * sizeof(uint32_t) +
                        (hits_.capacity() + sorting_.capacity()) * sizeof(hits_[0]);
    for (const std::vector<Item>& cell : cells_) {
        bytes += cell.capacity() * sizeof(Item);
    }
    return bytes;
}

} // namespace kddb
