// Tables and their entries. A table keeps its entries either in a ring sorted by id (maximum name
// length 0), optionally shadowed by an id index and a name index, or in a slot array of fixed-size
// slots whose index gives the id (any other maximum name length).
#include "kddb/Table.h"

#include "AppRecord.h"
#include "Frame.h"
#include "Records.h"
#include "TableInternal.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Kddb.h"

#include <cstring>

namespace {

// The highest id handed out. A walk that goes on from it asks for 0xFFFF, which FindFrom refuses,
// and that ends the walk.
constexpr TableEntryID kMaxId = 0xFFFE;
// Both indexes of a ring table start with this many cells and grow in steps of it.
constexpr uint32_t kIdIndexStep = 256;
constexpr int32_t kDefaultSlots = 32;
// Length of the id suffix that StoredName writes with WordToHex and PlainLength takes off again.
constexpr int kSuffixLength = 4;

} // namespace

// One entry of a ring table.
struct TableEntry {
    // Goes up when a shared table is given the same name and data again. The entry is removed when
    // it reaches 0, and while it is 2 or more neither name nor data can be changed.
    int32_t useCount;
    TableEntryID id;
    void* data;
    // Owned by the entry and freed with it.
    char* name; // stored form: with the id suffix when names may repeat
    // The links form a closed circle: a lone entry points to itself, and the prev of the lowest
    // entry is the highest one.
    TableEntry* prev;
    TableEntry* next;
};

namespace {

// The head of one slot of a slot array; the name's characters follow it.
struct SlotHead {
    int32_t useCount; // 0 = free
    TableEntryID id;
    void* data;
};

} // namespace

// TableNew sets only part of these fields, so the table relies on KDDBNew handing out zeroed
// memory: count, ring, highestId and changeCounter are read later without having been set.
struct Table {
    char* name;
    int32_t maxNameLength;
    bool shared;
    // Names do not repeat, so they are stored without the id suffix.
    bool unique;
    // New ids go above highestId and gaps are left open. Without it the lowest free id is taken.
    bool ascending;
    bool caseSensitive;
    bool notify;
    bool variable;
    bool dropCollisions;
    // Number of entries, not of uses. It is also the number of cells filled in the name index, so
    // the index helpers depend on when it is changed.
    uint16_t count;
    // In an ascending table this stays at the highest id given out, even after that entry is
    // deleted, until the table is empty.
    uint16_t highestId;
    Table* next;
    // Borrowed from the caller and not freed with the table. Notify reads it as a record that
    // begins with an OwnerHead.
    void* owner;
    // Raised by calls that change the table. A call that fails may have raised it too, so a new
    // value does not prove a change.
    uint32_t changeCounter;
    // ring storage
    TableEntry* ring; // the entry of the lowest id
    // The entry of an id is at [id - 1], null when the id is free. The pointer itself is null when
    // the table has no id index.
    TableEntry** idIndex;
    uint32_t idIndexSize;
    bool hasNameIndex;
    TableEntry** nameIndex; // sorted by plain name (table's case rule), then id
    uint32_t nameIndexCapacity;
    // slot-array storage
    bool slotStorage;
    // One block of capacity * slotSize bytes. It may move when it grows or shrinks, so no pointer
    // into it may be kept across such a call.
    char* slots;
    int32_t capacity;
    // ShrinkSlots does not go below this.
    int32_t initialCapacity;
    // Above 0 by construction, which the divisions in EnsureSlot and ShrinkSlots need.
    int32_t delta;
    int32_t slotSize;
    // Slots above this one are free, so searches stop here.
    int32_t highestSlot; // -1 = none
    // The id of slot 0. It is at least 1, which keeps id 0 free to mean "none".
    TableEntryID baseId;
};

namespace {

// Head of the list of tables, linked through Table::next, newest first.
Table* g_tables = nullptr;

// Folds A to Z only, whatever the locale; bytes from 0x80 up stay as they are.
int FoldByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Lexicographic comparison of two counted names; a name that is a prefix of the other is lower.
int CompareCounted(const char* a, std::size_t aLength, const char* b, std::size_t bLength,
                   bool caseSensitive) {
    std::size_t n = aLength < bLength ? aLength : bLength;
    for (std::size_t i = 0; i < n; ++i) {
        // Going through unsigned char puts bytes from 0x80 up after ASCII, whether or not char is
        // signed on the platform.
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (!caseSensitive) {
            ca = FoldByte(static_cast<unsigned char>(ca));
            cb = FoldByte(static_cast<unsigned char>(cb));
        }
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // The common part is equal here, so length decides: "ab" against "abc" gives -1.
    if (aLength == bLength) {
        return 0;
    }
    return aLength < bLength ? -1 : 1;
}

const char* Text(const char* name) {
    return name ? name : kddb::kEmptyText;
}

using kddb::TextBlockNew;

// Length of a stored name without its id suffix.
std::size_t PlainLength(const Table* table, const char* stored) {
    std::size_t length = std::strlen(stored);
    if (!table->unique) {
        // "Pump001A" has 8 characters and a plain length of 4. A text shorter than the suffix
        // counts as an empty name instead of wrapping below zero.
        length = length >= kSuffixLength ? length - kSuffixLength : 0;
    }
    return length;
}

// The sign tells how the stored name stands to the given one. The given name must be plain,
// without a suffix.
int ComparePlain(const Table* table, const char* stored, const char* name) {
    return CompareCounted(stored, PlainLength(table, stored), name, std::strlen(name), table->caseSensitive);
}

char* SlotAt(const Table* table, int32_t slot) {
    // The slot is widened before the multiplication, so the offset is not computed in 32 bits on a
    // 64-bit platform.
    return table->slots + static_cast<std::size_t>(slot) * table->slotSize;
}

// Does not check the slot; the caller must keep it within the capacity.
SlotHead* SlotHeadAt(const Table* table, int32_t slot) {
    return reinterpret_cast<SlotHead*>(SlotAt(table, slot));
}

char* SlotName(const Table* table, int32_t slot) {
    return SlotAt(table, slot) + sizeof(SlotHead);
}

// The stored form of a name: the name itself, or the name and the id in 4 uppercase hex digits.
void StoredName(const Table* table, const char* name, TableEntryID id, char* target) {
    // The target needs StoredSize bytes. In a table with repeating names, "Pump" with id 26
    // becomes "Pump001A"; with unique names it stays "Pump".
    std::size_t length = std::strlen(name);
    std::memcpy(target, name, length);
    if (!table->unique) {
        WordToHex(id, target + length);
        length += kSuffixLength;
    }
    target[length] = '\0';
}

std::size_t StoredSize(const Table* table, const char* name) {
    // For "Pump" this is 4 + 4 + 1 = 9 bytes, or 5 when names are unique.
    return std::strlen(name) + (table->unique ? 0 : kSuffixLength) + 1;
}

// Uniform view of an entry in either storage.
struct EntryRef {
    // This and data point into the node or slot itself, so writing through them changes the entry.
    // They go stale when the entry is deleted or the slot array moves.
    int32_t* useCount = nullptr;
    TableEntryID id = 0;
    void** data = nullptr;
    const char* name = nullptr;
    TableEntry* node = nullptr; // ring storage only
    int32_t slot = -1;          // slot storage only
    explicit operator bool() const { return useCount != nullptr; }
};

EntryRef RefOfNode(TableEntry* node) {
    // A null node gives an empty reference with id 0, so the result of RingFind can be passed
    // straight in.
    EntryRef ref;
    if (node) {
        ref.useCount = &node->useCount;
        ref.id = node->id;
        ref.data = &node->data;
        ref.name = node->name;
        ref.node = node;
    }
    return ref;
}

EntryRef RefOfSlot(const Table* table, int32_t slot) {
    EntryRef ref;
    // Does not look at the use count; the callers have already checked that the slot is taken.
    SlotHead* head = SlotHeadAt(table, slot);
    ref.useCount = &head->useCount;
    ref.id = head->id;
    ref.data = &head->data;
    ref.name = SlotName(table, slot);
    ref.slot = slot;
    return ref;
}

TableEntry* RingFind(const Table* table, TableEntryID id) {
    // Must come before the index lookup, where id - 1 would fall outside the array.
    if (id == 0) {
        return nullptr;
    }
    if (table->idIndex) {
        // The index is grown before an entry is linked, so an id above its size has no entry.
        return id <= table->idIndexSize ? table->idIndex[id - 1] : nullptr;
    }
    TableEntry* node = table->ring;
    if (!node) {
        return nullptr;
    }
    do {
        if (node->id == id) {
            return node;
        }
        // The ring ascends by id, so once a higher id turns up the wanted one is not there.
        if (node->id > id) {
            return nullptr;
        }
        node = node->next;
    } while (node != table->ring);
    return nullptr;
}

EntryRef Find(const Table* table, TableEntryID id) {
    if (!table) {
        return {};
    }
    if (table->slotStorage) {
        // Without this the slot number below would be negative.
        if (id < table->baseId) {
            return {};
        }
        int32_t slot = id - table->baseId;
        // The range test comes first and keeps the use count from being read beyond the slots in
        // use.
        if (slot > table->highestSlot || SlotHeadAt(table, slot)->useCount <= 0) {
            return {};
        }
        return RefOfSlot(table, slot);
    }
    return RefOfNode(RingFind(table, id));
}

// The entry with the lowest id at or above `id`.
EntryRef FindFrom(const Table* table, uint32_t id) {
    // Takes a 32-bit id so that callers can pass "last id + 1" without wrapping. Going on from
    // 0xFFFE gives 0xFFFF, which is refused here and ends the walk.
    if (!table || id == 0 || id > kMaxId) {
        return {};
    }
    if (table->slotStorage) {
        // An id below the base starts at slot 0. With base 100, id 1 starts at slot 0 and id 105
        // at slot 5.
        int32_t slot = id < table->baseId ? 0 : static_cast<int32_t>(id - table->baseId);
        for (; slot <= table->highestSlot; ++slot) {
            if (SlotHeadAt(table, slot)->useCount > 0) {
                return RefOfSlot(table, slot);
            }
        }
        return {};
    }
    if (table->idIndex) {
        for (uint32_t i = id - 1; i < table->idIndexSize; ++i) {
            if (table->idIndex[i]) {
                return RefOfNode(table->idIndex[i]);
            }
        }
        return {};
    }
    TableEntry* node = table->ring;
    if (!node) {
        return {};
    }
    // Starts at the lowest entry each time, so without an id index a walk through the whole table
    // passes the early entries again at every step.
    do {
        if (node->id >= id) {
            return RefOfNode(node);
        }
        node = node->next;
    } while (node != table->ring);
    return {};
}

// Position among the first `count` entries of the name index of the first entry not below
// (name, id), the name given by its first `length` characters.
uint32_t NameIndexLowerBound(const Table* table, uint32_t count, const char* name, std::size_t length,
                             TableEntryID id) {
    uint32_t low = 0;
    uint32_t high = count;
    // Entries before low are below the wanted position and those from high on are not, so the two
    // meet at the answer. It equals count when every entry is lower.
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        const TableEntry* entry = table->nameIndex[mid];
        int order =
            CompareCounted(entry->name, PlainLength(table, entry->name), name, length, table->caseSensitive);
        // Equal names are ordered by id. With "Pump" at ids 3 and 8, a search for ("Pump", 4)
        // stops at the entry with id 8.
        if (order < 0 || (order == 0 && entry->id < id)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// The first entry of the name whose id is at least `fromId`.
EntryRef FindName(const Table* table, const char* name, uint32_t fromId) {
    if (table->hasNameIndex) {
        // Refuses an id past the last one before it is narrowed for the index search.
        if (fromId > kMaxId) {
            return {};
        }
        uint32_t at = NameIndexLowerBound(table, table->count, name, std::strlen(name),
                                          static_cast<TableEntryID>(fromId));
        // The lower bound may be the end of the index or an entry of a higher name, so the name
        // still has to be checked.
        if (at < table->count && ComparePlain(table, table->nameIndex[at]->name, name) == 0) {
            return RefOfNode(table->nameIndex[at]);
        }
        return {};
    }
    // Without a name index the entries are tried in id order, so this path also returns the lowest
    // matching id.
    for (EntryRef ref = FindFrom(table, fromId); ref; ref = FindFrom(table, ref.id + 1u)) {
        if (ComparePlain(table, ref.name, name) == 0) {
            return ref;
        }
    }
    return {};
}

bool EnsureNameIndexRoom(Table* table) {
    // Looks at the count before the new entry is added, so a full index grows now and
    // NameIndexInsert finds its free cell.
    if (!table->hasNameIndex || table->count < table->nameIndexCapacity) {
        return true;
    }
    uint32_t capacity = table->nameIndexCapacity + kIdIndexStep;
    void* grown = KDDBRenew(table->nameIndex, capacity * sizeof(TableEntry*));
    // On failure the table keeps its old array and capacity, and the caller can give up without
    // undoing anything.
    if (!grown) {
        return false;
    }
    table->nameIndex = static_cast<TableEntry**>(grown);
    table->nameIndexCapacity = capacity;
    return true;
}

// Inserts a ring entry into the name index, which holds `count` entries and has room for one more.
void NameIndexInsert(Table* table, TableEntry* entry, uint32_t count) {
    // The count is passed in because it can differ from table->count: during a rename the entry is
    // out of the index but still counted.
    uint32_t at = NameIndexLowerBound(table, count, entry->name, PlainLength(table, entry->name), entry->id);
    // The ranges overlap, hence memmove.
    std::memmove(table->nameIndex + at + 1, table->nameIndex + at, (count - at) * sizeof(TableEntry*));
    table->nameIndex[at] = entry;
}

void NameIndexRemove(Table* table, TableEntry* entry) {
    // Searches by pointer, so the entry's name does not matter. It takes table->count as the
    // number of cells filled, so it must run before the count is lowered; it leaves the count to
    // the caller.
    for (uint32_t i = 0; i < table->count; ++i) {
        if (table->nameIndex[i] == entry) {
            std::memmove(table->nameIndex + i, table->nameIndex + i + 1,
                         (table->count - i - 1) * sizeof(TableEntry*));
            return;
        }
    }
}

bool EnsureIdIndexRoom(Table* table, TableEntryID id) {
    if (!table->idIndex || id <= table->idIndexSize) {
        return true;
    }
    // Rounds up to a whole step: id 256 needs 256 cells, id 257 needs (257 + 255) / 256 * 256 =
    // 512.
    uint32_t size = (id + kIdIndexStep - 1) / kIdIndexStep * kIdIndexStep;
    void* grown = KDDBRenew(table->idIndex, size * sizeof(TableEntry*));
    if (!grown) {
        return false;
    }
    table->idIndex = static_cast<TableEntry**>(grown);
    // The new cells must be null, because a null cell is how RingFind and FindFrom recognize a
    // free id.
    std::memset(table->idIndex + table->idIndexSize, 0, (size - table->idIndexSize) * sizeof(TableEntry*));
    table->idIndexSize = size;
    return true;
}

// Grows the slot array so that it holds `slot`.
bool EnsureSlot(Table* table, int32_t slot) {
    if (slot < table->capacity) {
        return true;
    }
    // Rounds up to whole deltas. With capacity 32 and delta 32, slot 40 gives (41 - 32 + 31) / 32
    // = 1 step and a capacity of 64; slot 64 gives 2 steps and 96.
    int32_t steps = (slot + 1 - table->capacity + table->delta - 1) / table->delta;
    int32_t capacity = table->capacity + steps * table->delta;
    void* grown = KDDBRenew(table->slots, static_cast<uint32_t>(capacity) * table->slotSize);
    if (!grown) {
        return false;
    }
    table->slots = static_cast<char*>(grown);
    // Zeroing gives the new slots a use count of 0, which marks them free. The old capacity is
    // where they begin, so it is updated only afterwards.
    std::memset(SlotAt(table, table->capacity), 0,
                static_cast<std::size_t>(capacity - table->capacity) * table->slotSize);
    table->capacity = capacity;
    return true;
}

// Gives back whole deltas above the highest slot in use, never going below the initial capacity.
void ShrinkSlots(Table* table) {
    int32_t keep =
        table->highestSlot + 1 > table->initialCapacity ? table->highestSlot + 1 : table->initialCapacity;
    // Rounds down, so no slot in use is cut off. With capacity 96, delta 32, initial capacity 32
    // and highest slot 40, (96 - 41) / 32 = 1 step goes and 64 slots stay.
    int32_t steps = (table->capacity - keep) / table->delta;
    if (steps <= 0) {
        return;
    }
    int32_t capacity = table->capacity - steps * table->delta;
    void* shrunk = KDDBRenew(table->slots, static_cast<uint32_t>(capacity) * table->slotSize);
    // A failed shrink does no harm: the larger array simply stays in use.
    if (shrunk) {
        table->slots = static_cast<char*>(shrunk);
        table->capacity = capacity;
    }
}

TableEntryID HighestInUse(const Table* table) {
    if (table->slotStorage) {
        return table->highestSlot < 0 ? 0 : static_cast<TableEntryID>(table->baseId + table->highestSlot);
    }
    // The ring is closed, so the entry before the lowest is the highest.
    return table->ring ? table->ring->prev->id : 0;
}

// The id a new entry gets, 0 when the id space is exhausted.
uint32_t ChooseId(const Table* table) {
    if (table->slotStorage) {
        int32_t slot = -1;
        if (table->ascending) {
            // Goes one past the highest id given out, or to slot 0 in a table without entries.
            // With base 1 and highest id 7 this is slot 7, id 8.
            slot = table->highestId == 0 ? 0 : table->highestId - table->baseId + 1;
        } else {
            // Takes the lowest gap; when there is none, the slot after the highest one, which is
            // slot 0 in an empty table.
            for (int32_t i = 0; i <= table->highestSlot; ++i) {
                if (SlotHeadAt(table, i)->useCount <= 0) {
                    slot = i;
                    break;
                }
            }
            if (slot < 0) {
                slot = table->highestSlot + 1;
            }
        }
        uint32_t id = table->baseId + static_cast<uint32_t>(slot);
        // An ascending table that has reached the last id gets 0 here even when lower ids are
        // free.
        return id <= kMaxId ? id : 0;
    }
    if (table->ascending) {
        uint32_t id = table->highestId + 1u;
        return id <= kMaxId ? id : 0;
    }
    uint32_t expected = 1;
    TableEntry* node = table->ring;
    if (node) {
        // The ring ascends, so the first entry that differs from the running number marks the
        // lowest gap: ids 1, 2, 4 give 3.
        do {
            if (node->id != expected) {
                break;
            }
            ++expected;
            node = node->next;
        } while (node != table->ring);
    }
    return expected <= kMaxId ? expected : 0;
}

// Makes the entry of the id in its free slot (the counts are the caller's); false when memory runs out.
bool FillSlot(Table* table, TableEntryID id, const char* name, void* data) {
    // The caller must have checked that the slot is free and that the name passes NameFits, since
    // the name is written into the slot without a length check.
    int32_t slot = id - table->baseId;
    if (!EnsureSlot(table, slot)) {
        return false;
    }
    SlotHead* head = SlotHeadAt(table, slot);
    head->useCount = 1;
    head->id = id;
    head->data = data;
    StoredName(table, name, id, SlotName(table, slot));
    if (slot > table->highestSlot) {
        table->highestSlot = slot;
    }
    return true;
}

void RingLink(Table* table, TableEntry* node) {
    if (!table->ring) {
        // A lone entry closes the circle on itself, which RingUnlink uses to recognize the last
        // one.
        node->prev = node->next = node;
        table->ring = node;
        return;
    }
    // Insert before the first entry of a higher id (at the end when there is none).
    TableEntry* before = table->ring;
    bool found = false;
    do {
        if (before->id > node->id) {
            found = true;
            break;
        }
        before = before->next;
    } while (before != table->ring);
    // Before the head is also the end of the circle, so the same linking serves for a new lowest
    // and a new highest entry.
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
    // Tells those two cases apart. In a ring of 3 and 5, adding 1 stops at 3 with found set and
    // makes 1 the head; adding 9 comes back round to 3 without it, and 9 becomes the tail.
    if (found && before == table->ring) {
        table->ring = node;
    }
}

// Takes the entry out of the circle but does not free it.
void RingUnlink(Table* table, TableEntry* node) {
    if (node->next == node) {
        table->ring = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (table->ring == node) {
            // The next entry has the next lowest id, so the ring still starts at the lowest.
            table->ring = node->next;
        }
    }
}

bool NameFits(const Table* table, const char* name) {
    // A slot has a fixed size, so its name is limited. A ring entry has its own block and takes
    // any length.
    return !table->slotStorage || std::strlen(name) <= static_cast<std::size_t>(table->maxNameLength);
}

void Notify(Table* table, const EntryRef& ref, uint16_t variableId) {
    // Only entries whose name begins with '$' are reported, and only while both the table's switch
    // and the global one are on.
    if (!table->notify || !ref.name || ref.name[0] != '$' || !table->owner || !kddb::GlobalNotifyOn()) {
        return;
    }
    auto* head = static_cast<kddb::OwnerHead*>(table->owner);
    App* app = nullptr;
    Graphic* tree = nullptr;
    if (head->ownerKind == kddb::kOwnerKindApp) {
        app = static_cast<App*>(table->owner);
    } else if (head->ownerKind == kddb::kOwnerKindDrawing) {
        app = kddb::DrawingNotifyTarget(static_cast<Drawing*>(table->owner), &tree);
    }
    if (!app || !app->callbacks.variableChanged) {
        return;
    }
    // The node is null for slot storage. A variable id of 0 means that the entry's own id is
    // reported.
    VariableChangeNotice notice{table, ref.node, ref.id, *ref.data, variableId ? variableId : ref.id};
    // While the host runs, the drawing's default tree carries the engine's notify switch (on).
    uint32_t savedFlags = tree ? tree->flags : 0;
    if (tree) {
        tree->flags |= GF_DEFAULTS_CHANGED;
    }
    app->callbacks.variableChanged(&notice);
    if (tree) {
        // Puts back this one bit as it was before the call and keeps whatever the callback did to
        // the other flags.
        tree->flags = (tree->flags & ~GF_DEFAULTS_CHANGED) | (savedFlags & GF_DEFAULTS_CHANGED);
    }
}

// Frees the storage of the entries but not what their data pointers refer to; that stays with the
// caller.
void FreeStorage(Table* table) {
    if (table->slotStorage) {
        KDDBDispose(table->slots);
        table->slots = nullptr;
        return;
    }
    TableEntry* node = table->ring;
    if (node) {
        // Opens the circle at the highest entry, so the loop ends at null and does not come back
        // to a freed head.
        node->prev->next = nullptr;
        while (node) {
            TableEntry* next = node->next;
            KDDBDispose(node->name);
            KDDBDispose(node);
            node = next;
        }
    }
    table->ring = nullptr;
    // The indexes hold only pointers to the entries freed above, so just the arrays are left to
    // free.
    KDDBDispose(table->idIndex);
    KDDBDispose(table->nameIndex);
    table->idIndex = nullptr;
    table->nameIndex = nullptr;
}

} // namespace

namespace kddb {

// Tables owned by a Drawing reach their App through the drawing records; until those exist in the
// library, such tables notify nobody.
__attribute__((weak)) App* DrawingNotifyTarget(Drawing*, Graphic** defaultTree) {
    // This definition is weak: an ordinary one linked into the program takes its place.
    if (defaultTree) {
        *defaultTree = nullptr;
    }
    return nullptr;
}

TableEntryID TableEntrySetDataNotify(Table* table, TableEntryID id, void* data, uint16_t variableId) {
    if (!table) {
        return 0;
    }
    ++table->changeCounter;
    EntryRef ref = Find(table, id);
    if (!ref) {
        return 0;
    }
    // Data used more than once cannot be replaced. Setting the same pointer again is accepted and
    // goes on to Notify.
    if (*ref.useCount >= 2 && *ref.data != data) {
        return 0;
    }
    *ref.data = data;
    // Comes after the assignment, so the callback sees the new data.
    Notify(table, ref, variableId);
    return id;
}

TableEntryID TableEntryNewAt(Table* table, TableEntryID id, const char* name, void* data) {
    // Works on slot storage only, where the caller may pick the id; ids below the table's base are
    // refused.
    if (!table || !table->slotStorage || id < table->baseId || id > kMaxId) {
        return 0;
    }
    name = Text(name);
    int32_t slot = id - table->baseId;
    // The slot is compared with highestSlot before its use count is read, because it may lie
    // beyond the array.
    if (!NameFits(table, name) || (slot <= table->highestSlot && SlotHeadAt(table, slot)->useCount > 0)) {
        return 0;
    }
    ++table->changeCounter;
    if (!FillSlot(table, id, name, data)) {
        return 0;
    }
    ++table->count;
    if (id > table->highestId) {
        table->highestId = id;
    }
    return id;
}

bool TableIsVariable(const Table* table) {
    return table && table->variable;
}

const char* TableEntryStoredName(Table* table, TableEntryID id) {
    // The result is the table's own text, with the suffix if it has one. It goes stale when the
    // entry is renamed or deleted or the slot array moves.
    EntryRef ref = Find(table, id);
    return ref ? ref.name : nullptr;
}

char* TextBlockNew(const char* text) {
    if (!text) {
        text = kEmptyText;
    }
    // The caller owns the block and frees it with KDDBDispose. A null text gives a block holding
    // the empty text.
    std::size_t size = std::strlen(text) + 1;
    auto* block = static_cast<char*>(KDDBNew(static_cast<uint32_t>(size)));
    if (block) {
        std::memcpy(block, text, size);
    }
    return block;
}

int TableCompareNames(const Table* table, const char* a, const char* b) {
    // Without a table the comparison ignores case. Both names must be non-null.
    return CompareCounted(a, std::strlen(a), b, std::strlen(b), table && table->caseSensitive);
}

} // namespace kddb

using namespace kddb;

// ---- The table as a whole ----

KDDB_API Table* TableNew(const char* name, int32_t maxNameLength, uint16_t flags) {
    if (maxNameLength < 0) {
        maxNameLength = 0;
    }
    auto* table = static_cast<Table*>(KDDBNew(sizeof(Table)));
    if (!table) {
        return nullptr;
    }
    table->name = TextBlockNew(name);
    if (!table->name) {
        KDDBDispose(table);
        return nullptr;
    }
    table->maxNameLength = maxNameLength;
    table->highestSlot = -1;
    if (maxNameLength > 0) {
        // Clears bits 8 to 10 and 12 to 14, the two fields that ask for indexes, since slot
        // storage has none.
        flags &= 0x88FF;
        table->slotStorage = true;
        table->initialCapacity = table->capacity = table->delta = kDefaultSlots;
        table->baseId = 1;
        // The 4 extra bytes make room for the id suffix of names that may repeat.
        int32_t room = maxNameLength + ((flags & TF_UNIQUE) ? 16 : 20);
        int32_t size = static_cast<int32_t>(sizeof(SlotHead)) + room;
        // Rounds up to a multiple of 8, so that the data pointer is aligned in every slot: a size
        // of 42 gives (42 + 7) / 8 * 8 = 48.
        table->slotSize = (size + 7) / 8 * 8;
        table->slots = static_cast<char*>(KDDBNew(static_cast<uint32_t>(table->capacity) * table->slotSize));
        if (!table->slots) {
            KDDBDispose(table->name);
            KDDBDispose(table);
            return nullptr;
        }
    }
    table->shared = flags & TF_SHARED;
    table->unique = flags & TF_UNIQUE;
    table->ascending = flags & TF_ASCENDING;
    table->caseSensitive = flags & TF_CASE_SENSITIVE;
    table->notify = flags & TF_NOTIFY;
    table->dropCollisions = flags & TF_DROP_COLLISIONS;
    if (!table->slotStorage) {
        // The id index is built only when its three-bit field is 1, the name index below only when
        // its field is 2.
        if (((flags >> 8) & 7) == 1) {
            table->idIndex = static_cast<TableEntry**>(KDDBNew(kIdIndexStep * sizeof(TableEntry*)));
            table->idIndexSize = kIdIndexStep;
        }
        if (((flags >> 12) & 7) == 2) {
            table->hasNameIndex = true;
            table->nameIndex = static_cast<TableEntry**>(KDDBNew(kIdIndexStep * sizeof(TableEntry*)));
            table->nameIndexCapacity = kIdIndexStep;
        }
        if ((((flags >> 8) & 7) == 1 && !table->idIndex) || (table->hasNameIndex && !table->nameIndex)) {
            KDDBDispose(table->idIndex);
            KDDBDispose(table->nameIndex);
            KDDBDispose(table->name);
            KDDBDispose(table);
            return nullptr;
        }
    }
    // The table joins the list last, so the failure paths above can free it without unlinking it.
    table->next = g_tables;
    g_tables = table;
    return table;
}

KDDB_API Table* TableNewEx(const char* name, int32_t maxNameLength, uint16_t flags, void* owner) {
    Table* table = TableNew(name, maxNameLength, flags);
    if (table) {
        table->owner = owner;
    }
    return table;
}

KDDB_API Table* TableNewVar(const char* name, TableEntryID firstId, int32_t capacity, int32_t delta,
                            int32_t maxNameLength) {
    if (maxNameLength < 1) {
        maxNameLength = 1;
    }
    Table* table = TableNew(name, maxNameLength, TF_UNIQUE | TF_NOTIFY);
    if (!table) {
        return nullptr;
    }
    table->variable = true;
    table->baseId = firstId ? firstId : 1;
    table->delta = delta > 0 ? delta : kDefaultSlots;
    // Number of ids from the base up to the last one: base 1 leaves 65534 slots.
    int32_t limit = kMaxId - table->baseId + 1;
    capacity = capacity > 0 ? capacity : kDefaultSlots;
    table->initialCapacity = capacity < limit ? capacity : limit;
    if (table->initialCapacity != table->capacity) {
        void* slots =
            KDDBRenew(table->slots, static_cast<uint32_t>(table->initialCapacity) * table->slotSize);
        if (!slots) {
            // The table is already in the list, so it has to go through TableDispose, which
            // unlinks it.
            TableDispose(&table);
            return nullptr;
        }
        table->slots = static_cast<char*>(slots);
        // The array holds no entries yet, so all of it can be cleared, including any part just
        // added.
        std::memset(table->slots, 0, static_cast<std::size_t>(table->initialCapacity) * table->slotSize);
        table->capacity = table->initialCapacity;
    }
    return table;
}

KDDB_API Table* TableNewVarEx(const char* name, TableEntryID firstId, int32_t capacity, int32_t delta,
                              int32_t maxNameLength, void* owner) {
    Table* table = TableNewVar(name, firstId, capacity, delta, maxNameLength);
    if (table) {
        table->owner = owner;
    }
    return table;
}

KDDB_API void TableDispose(Table** handle) {
    if (!handle || !*handle) {
        return;
    }
    Table* table = *handle;
    // Follows the links themselves rather than the tables, so the head of the list needs no
    // special case.
    for (Table** link = &g_tables; *link; link = &(*link)->next) {
        if (*link == table) {
            *link = table->next;
            break;
        }
    }
    FreeStorage(table);
    KDDBDispose(table->name);
    KDDBDispose(table);
    *handle = nullptr;
}

KDDB_API int32_t TableDestroy(Table* table, uint16_t mode) {
    if (!table) {
        return 1;
    }
    for (EntryRef ref = FindFrom(table, 1); ref; ref = FindFrom(table, ref.id + 1u)) {
        // Modes 2 and 3 free the data of the entries, mode 1 only clears the pointers, and any
        // other mode leaves both alone.
        if (mode == 2 || mode == 3) {
            KDDBDispose(*ref.data);
        }
        if (mode >= 1 && mode <= 3) {
            *ref.data = nullptr;
        }
    }
    // Clears only the local pointer; the caller's own copy must not be used afterwards.
    TableDispose(&table);
    return 1;
}

KDDB_API int32_t TableCopy(Table* source, Table* target, uint16_t mode, uint32_t size) {
    if (!source || !target || mode < 1 || mode > 3) {
        return 1;
    }
    for (EntryRef ref = FindFrom(source, 1); ref; ref = FindFrom(source, ref.id + 1u)) {
        char name[256];
        // Takes the plain name, so the target adds a suffix by its own rule. The buffer cuts names
        // after 255 characters.
        TableEntryGetName(source, ref.id, name, sizeof name);
        void* data = *ref.data;
        // Mode 1 shares the pointer between the tables, mode 2 copies it as text and mode 3 copies
        // `size` bytes. The new ids are chosen by the target and may differ.
        void* copy = data;
        if (mode == 2 && data) {
            copy = TextBlockNew(static_cast<const char*>(data));
        } else if (mode == 3 && data) {
            copy = KDDBNew(size);
            if (copy) {
                std::memcpy(copy, data, size);
            }
        }
        // Memory ran out for this entry's data: the entry is left out and the copying goes on.
        if (data && !copy) {
            continue;
        }
        // When the target refuses the entry, a copy made here is freed. In mode 1 copy equals
        // data, which still belongs to the source.
        if (!TableEntryNew(target, name, copy) && copy != data) {
            KDDBDispose(copy);
        }
    }
    return 1;
}

KDDB_API Table* TableGetHandle(const char* name) {
    if (!name) {
        return nullptr;
    }
    for (Table* table = g_tables; table; table = table->next) {
        // Ignores case whatever the table's own rule for entries. Of several tables with one name
        // the newest is found.
        if (CompareCounted(table->name, std::strlen(table->name), name, std::strlen(name), false) == 0) {
            return table;
        }
    }
    return nullptr;
}

KDDB_API Table* TableFirst(Table** cursor) {
    Table* first = g_tables;
    // The cursor already holds the following table, so the one returned may be disposed of during
    // the walk, but not the one the cursor points to.
    if (cursor) {
        *cursor = first ? first->next : nullptr;
    }
    return first;
}

KDDB_API Table* TableNext(Table** cursor) {
    if (!cursor || !*cursor) {
        return nullptr;
    }
    Table* table = *cursor;
    *cursor = table->next;
    return table;
}

KDDB_API int32_t TableGetName(Table* table, char* buffer, int32_t length) {
    if (!buffer || length <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (!table) {
        return 0;
    }
    std::size_t copied = std::strlen(table->name);
    // Leaves one byte for the terminator; a longer name is cut and the cut length returned.
    if (copied > static_cast<std::size_t>(length - 1)) {
        copied = static_cast<std::size_t>(length - 1);
    }
    std::memcpy(buffer, table->name, copied);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

KDDB_API int32_t TableSetName(Table* table, const char* name) {
    if (!table) {
        return 0;
    }
    ++table->changeCounter;
    // The copy is made before the old name is freed, so a failure keeps the old name, and the
    // table's own name may be passed in.
    char* copy = TextBlockNew(name);
    if (!copy) {
        return 0;
    }
    KDDBDispose(table->name);
    table->name = copy;
    return static_cast<int32_t>(std::strlen(copy));
}

KDDB_API void* TableGetOwner(Table* table) {
    return table ? table->owner : nullptr;
}

KDDB_API uint16_t TableCount(Table* table) {
    return table ? table->count : 0;
}

KDDB_API uint32_t TableGetHash(Table* table) {
    // This is the change counter, not a digest of the contents. It is useful for comparing two
    // readings of one table.
    return table ? table->changeCounter : 0;
}

KDDB_API uint16_t TableGetFlags(Table* table) {
    if (!table) {
        return 0;
    }
    uint16_t flags = 0;
    flags |= table->shared ? TF_SHARED : 0;
    flags |= table->unique ? TF_UNIQUE : 0;
    flags |= table->ascending ? TF_ASCENDING : 0;
    flags |= table->caseSensitive ? TF_CASE_SENSITIVE : 0;
    flags |= table->notify ? TF_NOTIFY : 0;
    flags |= table->dropCollisions ? TF_DROP_COLLISIONS : 0;
    // A present index is reported with its three-bit field full, at 7, not with the value that
    // asked for it.
    flags |= table->idIndex ? 0x0700 : 0;
    flags |= table->hasNameIndex ? 0x7000 : 0;
    return flags;
}

KDDB_API void TableSetDropCollisions(Table* table, int32_t value) {
    if (table) {
        table->dropCollisions = value != 0;
    }
}

KDDB_API int32_t TableGetIsNotifyChanges(Table* table) {
    return table && table->notify ? 1 : 0;
}

KDDB_API void TableSetIsNotifyChanges(Table* table, int32_t value) {
    if (table) {
        table->notify = value != 0;
    }
}

// ---- Entries ----

KDDB_API TableEntryID TableEntryNew(Table* table, const char* name, void* data) {
    if (!table) {
        return 0;
    }
    name = Text(name);
    ++table->changeCounter;
    if (!NameFits(table, name)) {
        return 0;
    }
    if (table->unique || table->shared) {
        if (EntryRef match = FindName(table, name, 1)) {
            // A unique table refuses a name it already has. A shared one accepts it when the data
            // pointer is the same, adds a use and returns the existing id.
            if (table->unique || *match.data != data) {
                return 0;
            }
            ++*match.useCount;
            return match.id;
        }
    }
    uint32_t chosen = ChooseId(table);
    if (chosen == 0) {
        return 0;
    }
    auto id = static_cast<TableEntryID>(chosen);
    if (table->slotStorage) {
        if (!FillSlot(table, id, name, data)) {
            return 0;
        }
    } else {
        // Room in both indexes is made before the entry is linked, so a failure up to the linking
        // leaves the entries as they were.
        if (!EnsureIdIndexRoom(table, id) || !EnsureNameIndexRoom(table)) {
            return 0;
        }
        auto* node = static_cast<TableEntry*>(KDDBNew(sizeof(TableEntry)));
        char* stored =
            node ? static_cast<char*>(KDDBNew(static_cast<uint32_t>(StoredSize(table, name)))) : nullptr;
        if (!stored) {
            KDDBDispose(node);
            return 0;
        }
        StoredName(table, name, id, stored);
        node->useCount = 1;
        node->id = id;
        node->data = data;
        node->name = stored;
        RingLink(table, node);
        if (table->idIndex) {
            table->idIndex[id - 1] = node;
        }
        if (table->hasNameIndex) {
            // The count has not been raised yet, so it is the number of entries the index holds
            // now.
            NameIndexInsert(table, node, table->count);
        }
    }
    ++table->count;
    if (id > table->highestId) {
        table->highestId = id;
    }
    return id;
}

KDDB_API int32_t TableEntryDelete(Table* table, TableEntryID id) {
    if (!table) {
        KDDBSetResult(RESULT_NOT_FOUND);
        return 0;
    }
    ++table->changeCounter;
    EntryRef ref = Find(table, id);
    if (!ref) {
        KDDBSetResult(RESULT_NOT_FOUND);
        return 0;
    }
    // While other uses remain, the entry stays and the number left is returned. A 0 means the
    // entry is gone or was not found; only the latter sets RESULT_NOT_FOUND.
    if (--*ref.useCount > 0) {
        return *ref.useCount;
    }
    if (table->slotStorage) {
        // The zeroed use count marks the slot free, and the stale name goes with it.
        std::memset(SlotAt(table, ref.slot), 0, table->slotSize);
        if (ref.slot == table->highestSlot) {
            int32_t slot = ref.slot - 1;
            // Skips the free slots below: with slots 0, 1 and 4 in use, deleting 4 brings
            // highestSlot to 1. In an empty table it ends at -1.
            while (slot >= 0 && SlotHeadAt(table, slot)->useCount <= 0) {
                --slot;
            }
            table->highestSlot = slot;
            ShrinkSlots(table);
        }
    } else {
        if (table->hasNameIndex) {
            // Must come before the count is lowered, since the search covers table->count cells.
            NameIndexRemove(table, ref.node);
        }
        if (table->idIndex) {
            table->idIndex[id - 1] = nullptr;
        }
        RingUnlink(table, ref.node);
        KDDBDispose(ref.node->name);
        KDDBDispose(ref.node);
    }
    --table->count;
    if (table->count == 0) {
        // An emptied table starts its ids over, even an ascending one.
        table->highestId = 0;
    } else if (!table->ascending && id == table->highestId) {
        table->highestId = HighestInUse(table);
    }
    return 0;
}

KDDB_API TableEntryID TableEntryFirst(Table* table, TableEntryCursor* cursor) {
    // The cursor holds the id to go on from, or 0 at the end. It is an id and not a pointer, so
    // the returned entry may be deleted before the next call.
    EntryRef ref = FindFrom(table, 1);
    if (cursor) {
        *cursor = ref ? ref.id + 1u : 0;
    }
    return ref.id;
}

KDDB_API TableEntryID TableEntryNext(Table* table, TableEntryCursor* cursor) {
    if (!cursor || *cursor == 0) {
        return 0;
    }
    EntryRef ref = FindFrom(table, *cursor);
    *cursor = ref ? ref.id + 1u : 0;
    return ref.id;
}

KDDB_API TableEntryID TableEntryGetIDFirst(Table* table, TableEntryCursor* cursor, const char* name) {
    if (cursor) {
        *cursor = 0;
    }
    if (!table || !name) {
        return 0;
    }
    // Here the cursor holds the id just returned, not the one after it as in TableEntryFirst, so
    // the two kinds of cursor cannot be mixed.
    EntryRef ref = FindName(table, name, 1);
    if (cursor) {
        *cursor = ref.id;
    }
    return ref.id;
}

KDDB_API TableEntryID TableEntryGetIDNext(Table* table, TableEntryCursor* cursor, const char* name) {
    // Names in a unique table do not repeat, so there is no further entry to look for.
    if (!table || !cursor || *cursor == 0 || !name || table->unique) {
        return 0;
    }
    EntryRef ref = FindName(table, name, *cursor + 1u);
    *cursor = ref.id;
    return ref.id;
}

KDDB_API void* TableEntryGetData(Table* table, TableEntryID id) {
    EntryRef ref = Find(table, id);
    // Null stands both for a missing entry and for one whose data is null.
    return ref ? *ref.data : nullptr;
}

KDDB_API int32_t TableEntryGetName(Table* table, TableEntryID id, char* buffer, int32_t length) {
    if (buffer && length > 0) {
        buffer[0] = '\0';
    }
    EntryRef ref = Find(table, id);
    if (!ref) {
        KDDBSetResult(RESULT_NOT_FOUND);
        return 0;
    }
    std::size_t plain = PlainLength(table, ref.name);
    // Without a buffer the plain length is returned; the caller adds one byte for the terminator.
    if (!buffer) {
        return static_cast<int32_t>(plain);
    }
    if (length <= 0) {
        return 0;
    }
    std::size_t copied =
        plain < static_cast<std::size_t>(length - 1) ? plain : static_cast<std::size_t>(length - 1);
    std::memcpy(buffer, ref.name, copied);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

KDDB_API TableEntryID TableEntrySetData(Table* table, TableEntryID id, void* data) {
    return TableEntrySetDataNotify(table, id, data, 0);
}

KDDB_API TableEntryID TableEntrySetName(Table* table, TableEntryID id, const char* name) {
    if (!table) {
        return 0;
    }
    name = Text(name);
    ++table->changeCounter;
    if (!NameFits(table, name)) {
        return 0;
    }
    EntryRef ref = Find(table, id);
    if (!ref) {
        return 0;
    }
    if (*ref.useCount >= 2) {
        // An entry used more than once accepts only the name it has, by the table's case rule, and
        // keeps its stored spelling.
        return ComparePlain(table, ref.name, name) == 0 ? id : 0;
    }
    if (table->unique) {
        // Another entry of that name keeps it: a rename must not make two entries of one name.
        EntryRef holder = FindName(table, name, 1);
        // Finding the entry itself is allowed, so a rename may change just the case of its name.
        if (holder && holder.id != id) {
            return 0;
        }
    }
    if (table->slotStorage) {
        StoredName(table, name, id, SlotName(table, ref.slot));
        return id;
    }
    char* stored = static_cast<char*>(KDDBNew(static_cast<uint32_t>(StoredSize(table, name))));
    // Nothing has been changed yet, so the entry keeps its old name when memory runs out.
    if (!stored) {
        return 0;
    }
    StoredName(table, name, id, stored);
    if (table->hasNameIndex) {
        // The index is sorted by name, so the entry must be out of it before its name changes;
        // otherwise the binary search for the new place would run over an unsorted array.
        NameIndexRemove(table, ref.node);
    }
    KDDBDispose(ref.node->name);
    ref.node->name = stored;
    if (table->hasNameIndex) {
        // The entry is still counted but is out of the index, hence one less than the count.
        NameIndexInsert(table, ref.node, table->count - 1u);
    }
    return id;
}

KDDB_API void TableEntryReplaceAt(Table* table, TableEntryID id, const char* name, void* data) {
    // The data is set only after the rename went through, so a refused name leaves the data alone
    // too.
    if (TableEntrySetName(table, id, name)) {
        TableEntrySetData(table, id, data);
    }
}
