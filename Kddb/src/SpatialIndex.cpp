// The spatial index of a drawing's display list.
#include "SpatialIndex.h"

#include "DisplayListInternal.h"
#include "GraphicInternal.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace kddb {

namespace {

// Cells are sized so that the average cell holds about this many graphics.
constexpr double kGraphicsPerCell = 16.0;
constexpr int kMostCellsPerSide = 2048;
// A graphic touching more cells than this goes to the list that every query scans.
constexpr long kMostCellsPerGraphic = 16;
// The cells are laid anew when the list has grown this many times past what they were sized for.
constexpr std::size_t kGrowthBeforeRelay = 4;
// The item array is packed anew when more than half of it (and at least this much) lies unused.
constexpr std::size_t kLeastAbandoned = 4096;

// Order keys: consecutive entries lie this far apart when the keys are dealt out; a run of keys
// is spread anew when an insertion finds no room, until its keys lie at least kLeastSpacing apart.
constexpr uint32_t kOrderStep = uint32_t{1} << 12;
constexpr uint32_t kLeastSpacing = 16;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Meets(const float* box, float x1, float y1, float x2, float y2) {
    return box[0] <= x2 && box[2] >= x1 && box[1] <= y2 && box[3] >= y1;
}

// The room a cell of that many items is given: some to grow into.
uint32_t RoomFor(uint32_t count) {
    return count + count / 8 + 1;
}

} // namespace

SpatialIndex::SpatialIndex(Drawing* drawing) : drawing_(drawing) {
    std::size_t count = static_cast<std::size_t>(DisplayListCount(drawing));
    slots_.reserve(count);
    answered_.reserve(count / 64 + 1);
    const uint32_t step = std::max<uint32_t>(
        1, static_cast<uint32_t>(std::min<uint64_t>(kOrderStep, UINT32_MAX / (uint64_t{count} + 1))));
    uint32_t order = 0;
    DisplayEntry* first = drawing->displayRing;
    for (DisplayEntry* entry = first; entry; entry = entry->next == first ? nullptr : entry->next) {
        slots_[NewSlot(entry)].order = order;
        order += step;
    }
    // The cells are laid by the first query, over the band grid as it then stands.
}

// ---- entry -> slot

// The slot the entry's graphic names, when it is the entry's: every entry the index holds has its
// slot in its graphic.
uint32_t SpatialIndex::SlotOf(const DisplayEntry* entry) const {
    uint32_t slot = entry->graphic ? entry->graphic->indexSlot : kNoSlot;
    return slot < slots_.size() && slots_[slot].entry == entry ? slot : kNoSlot;
}

uint32_t SpatialIndex::NewSlot(DisplayEntry* entry) {
    uint32_t slot;
    if (freeSlot_ != kNoSlot) {
        slot = freeSlot_;
        freeSlot_ = slots_[slot].order;
    } else {
        if (slots_.size() > kSlotMask) {
            throw std::bad_alloc(); // more graphics than the items can name
        }
        if (slots_.size() % 64 == 0) {
            answered_.push_back(0);
        }
        slots_.emplace_back();
        slot = static_cast<uint32_t>(slots_.size() - 1);
    }
    slots_[slot] = Slot{entry, Box{0, 0, 0, 0}, 0, Where::Nowhere, false, false};
    SetAnswered(slot, false);
    entry->graphic->indexSlot = slot;
    ++used_;
    return slot;
}

void SpatialIndex::SetAnswered(uint32_t slot, bool on) {
    uint64_t bit = uint64_t{1} << (slot & 63);
    answered_[slot >> 6] = on ? answered_[slot >> 6] | bit : answered_[slot >> 6] & ~bit;
}

// ---- drawing order

uint32_t SpatialIndex::OrderOf(const DisplayEntry* entry) const {
    uint32_t slot = SlotOf(entry);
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
    const uint32_t before = OrderOf(entry->prev);
    if (entry->prev == entry->next) {
        slots_[slot].order = before + (uint32_t{1} << 31);
        return;
    }
    const uint32_t after = OrderOf(entry->next);
    const uint32_t gap = after - before; // modulo 2^32: the keys wrap around the ring once
    if (gap < 2) {
        Respread(entry);
        return;
    }
    const uint32_t room = std::min(gap / 2, kOrderStep);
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
        const uint32_t lowOrder = OrderOf(low);
        const uint32_t spacing = static_cast<uint32_t>((OrderOf(high) - lowOrder) / (count + 1));
        if (spacing >= kLeastSpacing) {
            uint32_t order = lowOrder;
            for (DisplayEntry* e = runFirst;; e = e->next) {
                order += spacing;
                SetOrder(SlotOf(e), order);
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
void SpatialIndex::SetOrder(uint32_t slot, uint32_t order) {
    Slot& s = slots_[slot];
    s.order = order;
    auto update = [slot, order](Item* items, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (items[i].Slot() == slot) {
                items[i].order = order;
                return;
            }
        }
    };
    if (s.where == Where::Cells) {
        EachCell(s.box,
                 [&](std::size_t c, uint32_t) { update(items_.data() + cells_[c].begin, cells_[c].size); });
    } else if (s.where == Where::Oversize) {
        update(oversize_.data(), oversize_.size());
    }
}

// Keys dealt out anew around the whole ring; the items take them when the cells are laid anew
// by the next query.
void SpatialIndex::Renumber() {
    const uint32_t step = std::max<uint32_t>(
        1, static_cast<uint32_t>(std::min<uint64_t>(kOrderStep, UINT32_MAX / (uint64_t{used_} + 1))));
    uint32_t order = 0;
    DisplayEntry* first = drawing_->displayRing;
    for (DisplayEntry* entry = first; entry; entry = entry->next == first ? nullptr : entry->next) {
        uint32_t slot = SlotOf(entry);
        if (slot != kNoSlot) {
            slots_[slot].order = order;
        }
        order += step;
    }
    relay_ = true;
}

// ---- cells

// Cells of about kGraphicsPerCell graphics each over the band grid's extents, and every live entry
// filed anew in one array: the items each cell takes are counted, then written.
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

    LargeVector<Cell>().swap(cells_);
    LargeVector<Item>().swap(items_);
    oversize_.clear();
    abandoned_ = 0;
    strays_ = 0;
    relay_ = false;
    std::fill(answered_.begin(), answered_.end(), 0);
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{0, 0, 0});
    laid_ = true;

    // The boxes, the items each cell takes (counted in its size for now), and the cells each slot
    // fills: the first and how many columns and rows from it.
    LargeVector<uint32_t> firstCells(slots_.size());
    LargeVector<uint16_t> spans(slots_.size());
    for (uint32_t s = 0; s < slots_.size(); ++s) {
        Slot& slot = slots_[s];
        slot.where = Where::Nowhere;
        slot.stray = false;
        if (!slot.entry) {
            continue;
        }
        const Graphic* graphic = slot.entry->graphic;
        Box box{};
        Where where = IsLive(graphic) ? Desired(graphic, box) : Where::Nowhere;
        if (where == Where::Nowhere && IsLive(graphic) && IsDirty(graphic) &&
            !(graphic->flags & GF_UNLIMITED)) {
            MarkPending(s);
        }
        slot.box = box;
        slot.where = where;
        if (where == Where::Cells) {
            const int c1 = Column(box.x1);
            const int r1 = Row(box.y1);
            const int columns = Column(box.x2) - c1 + 1;
            const int rows = Row(box.y2) - r1 + 1;
            firstCells[s] = static_cast<uint32_t>(r1) * columns_ + c1;
            spans[s] = static_cast<uint16_t>(columns | rows << 8);
            slot.stray = Outside(box);
            strays_ += slot.stray;
        }
    }
    // The cells each slot fills counted apart, the cell a slot some slots on counts fetched ahead.
    constexpr uint32_t kCountAhead = 32;
    for (uint32_t s = 0; s < slots_.size(); ++s) {
        if (s + kCountAhead < slots_.size() && slots_[s + kCountAhead].where == Where::Cells) {
            __builtin_prefetch(&cells_[firstCells[s + kCountAhead]], 1);
        }
        if (slots_[s].where != Where::Cells) {
            continue;
        }
        const int columns = spans[s] & 0xFF;
        const int rows = spans[s] >> 8;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                ++cells_[firstCells[s] + static_cast<std::size_t>(r) * columns_ + c].size;
            }
        }
    }
    std::size_t total = 0;
    for (Cell& cell : cells_) {
        cell.begin = static_cast<uint32_t>(total);
        cell.room = RoomFor(cell.size);
        cell.size = 0;
        total += cell.room;
    }
    items_.resize(total);
    // The items, in drawing order within each cell. The cells are written in no order: the place a
    // slot some slots on will write is fetched ahead.
    constexpr uint32_t kAhead = 32;
    for (uint32_t s = 0; s < slots_.size(); ++s) {
        if (s + 2 * kAhead < slots_.size() && slots_[s + 2 * kAhead].where == Where::Cells) {
            __builtin_prefetch(&cells_[firstCells[s + 2 * kAhead]]);
        }
        if (s + kAhead < slots_.size() && slots_[s + kAhead].where == Where::Cells) {
            const Cell& ahead = cells_[firstCells[s + kAhead]];
            __builtin_prefetch(items_.data() + ahead.begin + ahead.size, 1);
        }
        const Slot& slot = slots_[s];
        if (slot.where == Where::Nowhere) {
            continue;
        }
        Item item{slot.box, slot.entry->graphic, s, slot.order};
        if (slot.where == Where::Cells) {
            const int columns = spans[s] & 0xFF;
            const int rows = spans[s] >> 8;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    Cell& cell = cells_[firstCells[s] + static_cast<std::size_t>(r) * columns_ + c];
                    item.slotAndMarks = s | (c == 0 ? kFirstColumn : 0) | (r == 0 ? kFirstRow : 0);
                    items_[cell.begin + cell.size++] = item;
                }
            }
        } else {
            oversize_.push_back(item);
        }
        SetAnswered(s, true);
    }
}

// Where a live graphic belongs and with which box: nowhere unless its box is up to date; unlimited
// ones, and ones touching many cells, in the list that every query scans.
SpatialIndex::Where SpatialIndex::Desired(const Graphic* graphic, Box& box) const {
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

// Files the slot as its graphic now stands. A graphic that is not live keeps its items, unanswered,
// so that bringing it back with the same box costs nothing more.
void SpatialIndex::Refile(uint32_t slot) {
    const Graphic* graphic = slots_[slot].entry->graphic;
    if (!IsLive(graphic)) {
        SetAnswered(slot, false);
        return;
    }
    Box box{};
    Where where = Desired(graphic, box);
    if (where == slots_[slot].where && (where == Where::Nowhere || box == slots_[slot].box)) {
        SetAnswered(slot, where != Where::Nowhere);
        return;
    }
    Unfile(slot);
    File(slot, box, where);
}

void SpatialIndex::Unfile(uint32_t slot) {
    Slot& s = slots_[slot];
    SetAnswered(slot, false);
    strays_ -= s.stray;
    s.stray = false;
    if (s.where == Where::Cells) {
        EachCell(s.box, [&](std::size_t c, uint32_t) {
            Cell& cell = cells_[c];
            Item* items = items_.data() + cell.begin;
            for (uint32_t i = 0; i < cell.size; ++i) {
                if (items[i].Slot() == slot) {
                    items[i] = items[--cell.size];
                    return;
                }
            }
        });
    } else if (s.where == Where::Oversize) {
        for (std::size_t i = 0; i < oversize_.size(); ++i) {
            if (oversize_[i].Slot() == slot) {
                oversize_[i] = oversize_.back();
                oversize_.pop_back();
                break;
            }
        }
    }
    s.where = Where::Nowhere;
}

void SpatialIndex::File(uint32_t slot, const Box& box, Where where) {
    slots_[slot].box = box;
    Item item{box, slots_[slot].entry->graphic, slot, slots_[slot].order};
    if (where == Where::Cells) {
        EachCell(box, [&](std::size_t c, uint32_t marks) {
            item.slotAndMarks = slot | marks;
            Push(c, item);
            slots_[slot].where = Where::Cells; // from the first item on, Unfile finds them all
        });
        slots_[slot].stray = Outside(box);
        strays_ += slots_[slot].stray;
    } else if (where == Where::Oversize) {
        oversize_.push_back(item);
        slots_[slot].where = Where::Oversize;
    }
    SetAnswered(slot, where != Where::Nowhere);
}

// Adds the item to the cell; a full cell moves to the end of the array with twice its room.
void SpatialIndex::Push(std::size_t c, const Item& item) {
    if (cells_[c].size == cells_[c].room) {
        const uint32_t room = std::max<uint32_t>(4, 2 * cells_[c].room);
        const std::size_t begin = items_.size();
        items_.resize(begin + room);
        Cell& cell = cells_[c];
        std::copy_n(items_.begin() + cell.begin, cell.size,
                    items_.begin() + static_cast<std::ptrdiff_t>(begin));
        abandoned_ += cell.room;
        cell.begin = static_cast<uint32_t>(begin);
        cell.room = room;
    }
    Cell& cell = cells_[c];
    items_[cell.begin + cell.size++] = item;
}

// Closes the gaps that cells left behind when they moved.
void SpatialIndex::Repack() {
    std::size_t total = 0;
    for (const Cell& cell : cells_) {
        total += RoomFor(cell.size);
    }
    LargeVector<Item> packed(total);
    std::size_t at = 0;
    for (Cell& cell : cells_) {
        std::copy_n(items_.begin() + cell.begin, cell.size, packed.begin() + static_cast<std::ptrdiff_t>(at));
        cell.begin = static_cast<uint32_t>(at);
        cell.room = RoomFor(cell.size);
        at += cell.room;
    }
    items_.swap(packed);
    abandoned_ = 0;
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
    if (SlotOf(entry) != kNoSlot) {
        return;
    }
    uint32_t slot = NewSlot(entry);
    PlaceOrder(entry, slot);
    Note(slot);
}

void SpatialIndex::Removing(DisplayEntry* entry) {
    uint32_t slot = SlotOf(entry);
    if (slot == kNoSlot) {
        return;
    }
    Unfile(slot);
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
    uint32_t slot = SlotOf(entry);
    if (slot != kNoSlot && !slots_[slot].pending) {
        Note(slot);
    }
}

// ---- queries

void SpatialIndex::Find(const BandGrid& grid, float x1, float y1, float x2, float y2,
                        std::vector<Graphic*>& found) {
    found.clear();
    // The cells stay right (a box outside them lands in the cells at their edges) while the
    // drawing's extents move, and are laid anew when they no longer suit it.
    if (!laid_ || relay_ || used_ > kGrowthBeforeRelay * laidFor_ + 64 || strays_ > used_ / 8 + 64) {
        Lay(grid);
    }
    BringUpToDate();
    if (abandoned_ > items_.size() / 2 + kLeastAbandoned) {
        Repack();
    }
    if (!drawing_->displayRing || !(x1 <= x2) || !(y1 <= y2)) {
        return;
    }

    // The items carry what the answer needs: nothing but the cells and the answered bits is read.
    hits_.clear();
    const uint32_t firstOrder = OrderOf(drawing_->displayRing);
    const int c1 = Column(x1);
    const int c2 = Column(x2);
    const int r1 = Row(y1);
    for (int r = r1, r2 = Row(y2); r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            // A graphic in several cells is taken in the one that holds the low corner of its
            // overlap with the query: the query's first column (row), or the box's own.
            const uint32_t marks = (c == c1 ? kFirstColumn : 0) | (r == r1 ? kFirstRow : 0);
            const Cell& cell = cells_[static_cast<std::size_t>(r) * columns_ + c];
            const Item* items = items_.data() + cell.begin;
            for (uint32_t i = 0; i < cell.size; ++i) {
                const Item& item = items[i];
                if (((item.slotAndMarks | marks) & (kFirstColumn | kFirstRow)) ==
                        (kFirstColumn | kFirstRow) &&
                    Meets(&item.box.x1, x1, y1, x2, y2) && Answered(item.Slot())) {
                    hits_.emplace_back(item.order - firstOrder, item.graphic);
                }
            }
        }
    }
    for (const Item& item : oversize_) {
        if (Meets(&item.box.x1, x1, y1, x2, y2) && Answered(item.Slot())) {
            hits_.emplace_back(item.order - firstOrder, item.graphic);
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
    for (int shift = 0; shift < 32; shift += 8) {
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

std::size_t SpatialIndex::OversizeCount() const {
    std::size_t count = 0;
    for (const Item& item : oversize_) {
        count += Answered(item.Slot());
    }
    return count;
}

std::size_t SpatialIndex::Bytes() const {
    return sizeof(*this) + slots_.capacity() * sizeof(Slot) + answered_.capacity() * sizeof(uint64_t) +
           cells_.capacity() * sizeof(Cell) + items_.capacity() * sizeof(Item) +
           oversize_.capacity() * sizeof(Item) + pending_.capacity() * sizeof(uint32_t) +
           (hits_.capacity() + sorting_.capacity()) * sizeof(hits_[0]);
}

} // namespace kddb
