// The undo engine: the ring of undo records of a drawing, their entries, and undo and redo.
#include "UndoInternal.h"

#include "AppRecord.h"
#include "Frame.h"
#include "GraphicInternal.h"
#include "Memory.h"
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/PenSetup.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"

#include "platform/HostServices.h"
#include "platform/Resources.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

using namespace kddb;

namespace {

// Keeps a drawing's undo history as a closed ring of records, each holding a closed ring of
// entries for graphics or link changes. undoOldest marks where the record ring starts and
// undoCurrent the last record still done; a null undoCurrent means nothing is left to undo. A
// caller starts a record, adds entries to it and ends it, and ending drops a record that stayed
// empty. Undo and redo run the same entries through Replay in opposite orders, each entry flipping
// between its two states, and only move undoCurrent. A graphic counts the entries that hold it in
// undoRefCount, so a deleted graphic can be disposed of only once its last entry is gone.
constexpr int32_t kDefaultUndoBuffers = 100;
constexpr int32_t kProgressTextSize = 128;
constexpr const char kUndoBuffersName[] = "$UNDOBUFFERS";

const platform::StringResource kUndoMessages[] = {
    {kUndoProgressText, "Undo in progress..."},
    {kRedoProgressText, "Redo in progress..."},
};

struct RegisterUndoMessages {
    RegisterUndoMessages() {
        platform::RegisterStringResources(kEngineModule, kUndoMessages,
                                          sizeof kUndoMessages / sizeof kUndoMessages[0]);
    }
} g_registerUndoMessages;

// Only the pointer is kept, so the table must outlive its use here. While it is null, ReplayLink
// still flips the flags of a change but touches no link.
const UndoLinkOperations* g_linkOperations = nullptr;

// The result can still be null when there is no current app, so callers test it.
App* AppOfDrawing(const Drawing* drawing) {
    return drawing->app ? drawing->app : AppGetCurrentApp();
}

UndoRecord* Newest(const Drawing* drawing) {
    // The ring is closed, so the record before the oldest one is the newest.
    UndoRecord* oldest = UndoOldest(drawing);
    return oldest ? oldest->prev : nullptr;
}

// The record that redo would replay, or none.
UndoRecord* RedoTarget(const Drawing* drawing) {
    // With records A, B, C and A the oldest: no current record gives A, current B gives C, and
    // current C gives none, because its next is A again.
    UndoRecord* oldest = UndoOldest(drawing);
    UndoRecord* current = UndoCurrent(drawing);
    if (!oldest) {
        return nullptr;
    }
    if (!current) {
        return oldest;
    }
    return current->next == oldest ? nullptr : current->next;
}

// Whether a graphic or one of its descendants is still held by an undo entry.
bool TreeHeld(const Graphic* graphic) {
    // The whole subtree counts, because disposing of a graphic takes its descendants along, and an
    // entry pointing at one of them would be left dangling.
    if (graphic->undoRefCount > 0) {
        return true;
    }
    for (const Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (TreeHeld(child)) {
            return true;
        }
    }
    return false;
}

bool AncestorIn(const Graphic* graphic, const std::unordered_set<const Graphic*>& set) {
    for (const Graphic* a = ParentGraphic(graphic); a; a = ParentGraphic(a)) {
        if (set.count(a)) {
            return true;
        }
    }
    return false;
}

// Disposes the deleted graphics that lost their last undo reference. A graphic whose tree still
// holds a reference stays, and of a graphic and its descendant only the ancestor is disposed (it
// takes the descendant with it).
void DisposeUnheld(std::vector<Graphic*>& candidates) {
    // A candidate can lie below another only if some parent is not a root, so the set is built
    // just for that case.
    bool nested = std::any_of(candidates.begin(), candidates.end(), [](const Graphic* graphic) {
        const Graphic* parent = ParentGraphic(graphic);
        return parent && !IsRoot(parent);
    });
    if (nested) {
        std::unordered_set<const Graphic*> set(candidates.begin(), candidates.end());
        // Nested candidates are struck out before the first disposal; otherwise the loop below
        // could reach a descendant already freed with its ancestor.
        for (Graphic*& graphic : candidates) {
            if (AncestorIn(graphic, set)) {
                graphic = nullptr;
            }
        }
    }
    for (Graphic* graphic : candidates) {
        if (graphic && !TreeHeld(graphic)) {
            GraphicDispose(&graphic);
        }
    }
}

// Gives up the record's references and frees its entries. With a null candidates list the counts
// still drop, but no graphic is put forward for disposal.
void FreeEntries(UndoRecord* record, std::vector<Graphic*>* candidates) {
    UndoEntry* first = record->entries;
    record->entries = nullptr;
    if (!first) {
        return;
    }
    // Opening the ring into a plain list lets the loop end on null, without comparing against a
    // first entry that is already freed.
    first->prev->next = nullptr;
    for (UndoEntry* entry = first; entry;) {
        UndoEntry* next = entry->next;
        if (entry->kind == kUndoEntryGraphic) {
            Graphic* graphic = entry->graphic;
            if (graphic->undoRefCount > 0) {
                --graphic->undoRefCount;
            }
            // A live graphic still belongs to the drawing, so only a deleted one whose count
            // reached zero is collected. One held by two entries of this record goes from 2 to 1
            // to 0 and is collected once.
            if (candidates && graphic->undoRefCount == 0 && !IsLive(graphic)) {
                candidates->push_back(graphic);
            }
        } else if (entry->kind == kUndoEntryLink) {
            KDDBDispose(entry->link);
        }
        KDDBDispose(entry);
        entry = next;
    }
}

void Unlink(Drawing* drawing, UndoRecord* record) {
    if (record->next == record) {
        drawing->undoOldest = nullptr;
        drawing->undoCurrent = nullptr;
    } else {
        // Read before undoOldest moves on, since the choice of the new undoCurrent below depends
        // on it.
        bool wasOldest = UndoOldest(drawing) == record;
        if (wasOldest) {
            drawing->undoOldest = record->next;
        }
        if (UndoCurrent(drawing) == record) {
            // The oldest record has no predecessor: nothing is done any more.
            drawing->undoCurrent = wasOldest ? nullptr : record->prev;
        }
        record->prev->next = record->next;
        record->next->prev = record->prev;
    }
    record->next = record->prev = nullptr;
}

// Puts the entry at the head of the ring: entries is the newest, next leads to older entries, and
// entries->prev is the oldest. Replay relies on this order.
void Link(UndoRecord* entriesOwner, UndoEntry* entry) {
    if (UndoEntry* newest = entriesOwner->entries) {
        entry->next = newest;
        entry->prev = newest->prev;
        newest->prev->next = entry;
        newest->prev = entry;
    } else {
        entry->next = entry->prev = entry;
    }
    entriesOwner->entries = entry;
}

void DropAll(Drawing* drawing, bool disposeGraphics) {
    // Ends because each drop unlinks the newest record, and unlinking the last one clears
    // undoOldest.
    while (UndoRecord* newest = Newest(drawing)) {
        UndoEngineDropRecord(drawing, newest, disposeGraphics);
    }
}

int32_t UndoBuffers(Drawing* drawing) {
    App* app = AppOfDrawing(drawing);
    Table* table = app ? app->systemDefaults : nullptr;
    int32_t buffers = kDefaultUndoBuffers;
    // A stored limit of 0 or less is raised to 1 and written back, so the table shows the limit in
    // force. Without an app or a table the limit is 100.
    if (table && TableGetIntVarEx(table, kUndoBuffersName, &buffers) && buffers <= 0) {
        buffers = 1;
        TableSetIntVarEx(table, kUndoBuffersName, buffers);
    }
    return buffers > 0 ? buffers : kDefaultUndoBuffers;
}

// The flags tell the link's present state, so one function serves both directions: an existing
// link is deleted and marked removed, a removed one is made again and marked existing. Graphics
// are looked up by id at each replay.
void ReplayLink(Drawing* drawing, UndoLinkChange* change) {
    const UndoLinkOperations* ops = g_linkOperations;
    if (change->flags & UNDO_LINK_EXISTS) {
        if (ops) {
            Graphic* subject = ops->graphicFromId(drawing, change->subjectId);
            Graphic* associate = ops->graphicFromId(drawing, change->associateId);
            if (uint16_t link = ops->linkFind(drawing, subject, associate)) {
                ops->linkDelete(drawing, link);
            }
        }
        // The flags flip even if no link was found or no operations are set, so the next replay
        // still goes the opposite way.
        change->flags = (change->flags & ~UNDO_LINK_EXISTS) | UNDO_LINK_REMOVED;
    } else {
        if (ops) {
            Graphic* subject = ops->graphicFromId(drawing, change->subjectId);
            Graphic* associate = ops->graphicFromId(drawing, change->associateId);
            if (subject && associate) {
                ops->linkNew(drawing, subject, associate);
            }
        }
        change->flags = (change->flags & ~UNDO_LINK_REMOVED) | UNDO_LINK_EXISTS;
    }
}

// The graphic's area on the viewport is to be painted again.
void Invalidate(Graphic* graphic, Viewport* viewport) {
    if (viewport) {
        GraphicDrawEx2(graphic, nullptr, viewport, DRAW_MODE_ERASE, GF_NORMAL);
    }
}

// Replays the record's entries, newest first for undo and oldest first for redo.
int32_t Replay(Drawing* drawing, UndoRecord* record, bool undo) {
    char text[kProgressTextSize];
    // A missing text is replaced by dots, so the progress callbacks get a usable string.
    if (KDDBLoadString(undo ? kUndoProgressText : kRedoProgressText, text, sizeof text) <= 0) {
        CopyCut("...", text, sizeof text);
    }
    App* app = AppOfDrawing(drawing);
    const AppCallbacks* callbacks = app ? &app->callbacks : nullptr;
    Viewport* viewport = DrawingViewportFirst(drawing, nullptr);

    int32_t count = UndoEntryCount(record);
    platform::HostServices& host = platform::Host();
    uint32_t start = host.TickCount();
    host.BeginWaitCursor();

    bool decided = false;
    bool progress = false;
    int32_t step = 1;
    UndoEntry* first = record->entries;
    // For entries added as A, B, C the head is C: undo runs C, B, A along next, and redo starts at
    // C's prev, which is A, and runs A, B, C along prev.
    UndoEntry* entry = first ? (undo ? first : first->prev) : nullptr;
    for (int32_t index = 1; entry; ++index) {
        if (!decided) {
            // The decision waits for the first tick change and is then made once; a replay that
            // ends sooner shows no progress. Unsigned subtraction stays right when the tick
            // counter wraps.
            uint32_t elapsed = host.TickCount() - start;
            if (elapsed != 0) {
                decided = true;
                step = std::max(count / 10, 1);
                // Compares the expected total time with about 2000 ticks. At index 50 after 20
                // ticks, 1000 entries give 20 > 100 and no progress, while 10000 give 200 > 100
                // and progress, with a step of 1000.
                progress = static_cast<uint32_t>(count / index) > 2000u / elapsed;
                if (progress && callbacks && callbacks->progressStart) {
                    callbacks->progressStart(count, text);
                }
            }
        }
        if (progress && index % step == 0 && callbacks && callbacks->progressStep) {
            callbacks->progressStep(index, text); // a replay runs to its end
        }
        if (entry->kind == kUndoEntryGraphic) {
            // The graphic's area is invalidated on the drawing's first viewport while it is live:
            // before it goes, or after it comes back.
            Graphic* graphic = entry->graphic;
            // The graphic's own state picks the direction, not the undo argument, which sets only
            // the order of the entries.
            if (IsLive(graphic)) {
                Invalidate(graphic, viewport);
                GraphicSetNormal(graphic, 0);
            } else {
                GraphicSetNormal(graphic, 1);
                Invalidate(graphic, viewport);
            }
        } else if (entry->kind == kUndoEntryLink) {
            ReplayLink(drawing, entry->link);
        }
        UndoEntry* next = undo ? entry->next : entry->prev;
        // Coming back to the starting entry ends the walk, as the ring itself has no end.
        entry = next == (undo ? first : first->prev) ? nullptr : next;
    }

    if (progress && callbacks && callbacks->progressEnd) {
        callbacks->progressEnd();
    }
    // The replay may have changed which graphics are live, so the drawing's extents have to be
    // worked out again.
    if (drawing->root) {
        GraphicSetExtentsDirty(drawing->root, 1);
    }
    host.EndWaitCursor();
    return 1;
}

} // namespace

namespace kddb {

void UndoSetLinkOperations(const UndoLinkOperations* operations) {
    g_linkOperations = operations;
}

// Removes one record from any place in the ring without replaying it, so the drawing keeps its
// present state. With disposeGraphics false, deleted graphics are left undisposed even when this
// was their last reference.
void UndoEngineDropRecord(Drawing* drawing, UndoRecord* record, bool disposeGraphics) {
    if (!drawing || !record) {
        return;
    }
    std::vector<Graphic*> candidates;
    FreeEntries(record, disposeGraphics ? &candidates : nullptr);
    Unlink(drawing, record);
    // Saved before the record is freed, and released only once the record is out of the ring.
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    if (attached) {
        ReleaseAttachedObject(attached);
    }
    // Runs after all the record's references are given up, so that TreeHeld sees only the entries
    // of other records.
    DisposeUnheld(candidates);
}

int32_t UndoRecordCount(const Drawing* drawing) {
    UndoRecord* oldest = drawing ? UndoOldest(drawing) : nullptr;
    int32_t count = 0;
    // Reaching the oldest record again is turned into null to end the loop; an empty ring or a
    // null drawing counts 0.
    for (UndoRecord* record = oldest; record; record = record->next == oldest ? nullptr : record->next) {
        ++count;
    }
    return count;
}

int32_t UndoEntryCount(const UndoRecord* record) {
    UndoEntry* first = record ? record->entries : nullptr;
    int32_t count = 0;
    for (UndoEntry* entry = first; entry; entry = entry->next == first ? nullptr : entry->next) {
        ++count;
    }
    return count;
}

} // namespace kddb

KDDB_API Drawing* UndoEngineNew(Drawing* drawing) {
    // The pointers are only reset and no record is freed, so a drawing that already has records
    // must not be passed.
    if (drawing) {
        drawing->undoOldest = nullptr;
        drawing->undoCurrent = nullptr;
    }
    return drawing;
}

KDDB_API Drawing* UndoEngineDispose(Drawing* drawing) {
    if (drawing) {
        // Unlike UndoEngineClear, this gives the reference counts back but disposes of no graphic.
        DropAll(drawing, false);
    }
    return drawing;
}

KDDB_API UndoRecord* UndoEngineStartRecord(Drawing* drawing, const char* name) {
    if (!drawing) {
        return nullptr;
    }
    // The redo part goes, newest first.
    UndoRecord* current = UndoCurrent(drawing);
    // With A, B, C and current A, this drops C and then B. If everything was undone, current is
    // null and matches no record, so the whole ring goes.
    while (UndoRecord* newest = Newest(drawing)) {
        if (newest == current) {
            break;
        }
        UndoEngineDropRecord(drawing, newest, true);
    }
    int32_t buffers = UndoBuffers(drawing);
    // Leaves room for the new record: with a limit of 100 and 100 records the oldest goes, and 99
    // plus the new one make 100. A limit of 1 drops them all.
    for (int32_t count = UndoRecordCount(drawing); count > buffers - 1; --count) {
        UndoEngineDropRecord(drawing, UndoOldest(drawing), true);
    }

    auto* record = PoolNewRecord<UndoRecord>(PoolKind::UndoRecord);
    // On failure the redo part and any surplus records are already gone, but the ring and
    // undoCurrent still agree.
    if (!record) {
        return nullptr;
    }
    CopyCut(name ? name : "", record->name, sizeof record->name);
    if (UndoRecord* oldest = UndoOldest(drawing)) {
        // Inserting just before the oldest record makes this one the newest, and undoOldest stays
        // as it is.
        record->next = oldest;
        record->prev = oldest->prev;
        oldest->prev->next = record;
        oldest->prev = record;
    } else {
        record->next = record->prev = record;
        drawing->undoOldest = record;
    }
    drawing->undoCurrent = record;
    return record;
}

KDDB_API UndoEntry* UndoEngineAddGraphic(Drawing* drawing, Graphic* graphic) {
    UndoRecord* current = drawing ? UndoCurrent(drawing) : nullptr;
    // Without an open record there is nowhere to keep the entry; a graphic whose reference count
    // is full would wrap it and be disposed while still held.
    if (!current || !graphic || graphic->undoRefCount == UINT16_MAX) {
        return nullptr;
    }
    auto* entry = PoolNewRecord<UndoEntry>(PoolKind::UndoEntry);
    if (!entry) {
        return nullptr;
    }
    entry->kind = kUndoEntryGraphic;
    entry->graphic = graphic;
    // Raised only once the entry exists, so a failed allocation leaves no count behind.
    // FreeEntries takes it back.
    ++graphic->undoRefCount;
    Link(current, entry);
    return entry;
}

KDDB_API int32_t UndoEngineAddLink(Drawing* drawing, uint32_t flags, uint32_t subjectId,
                                   uint32_t associateId) {
    UndoRecord* current = drawing ? UndoCurrent(drawing) : nullptr;
    if (!current) {
        return 0;
    }
    auto* change = PoolNewRecord<UndoLinkChange>(PoolKind::UndoLink);
    if (!change) {
        return 0;
    }
    auto* entry = PoolNewRecord<UndoEntry>(PoolKind::UndoEntry);
    // Both blocks must exist before anything is linked; if the second fails, the first is freed
    // and the record is unchanged.
    if (!entry) {
        KDDBDispose(change);
        return 0;
    }
    change->flags = flags;
    change->subjectId = subjectId;
    change->associateId = associateId;
    entry->kind = kUndoEntryLink;
    entry->link = change;
    Link(current, entry);
    return static_cast<int32_t>(flags & (UNDO_LINK_EXISTS | UNDO_LINK_REMOVED));
}

KDDB_API int32_t UndoEngineEndRecord(Drawing* drawing) {
    UndoRecord* newest = drawing ? Newest(drawing) : nullptr;
    if (!newest) {
        return 0;
    }
    // An empty record would make an undo step that changes nothing, so it is dropped, and
    // undoCurrent falls back to the record before it. The result is 1 only when the record is
    // kept.
    if (!newest->entries) {
        UndoEngineDropRecord(drawing, newest, true);
        return 0;
    }
    return 1;
}

KDDB_API int32_t UndoEngineDropLast(Drawing* drawing) {
    // Forgets the current record without undoing it: its changes stay in the drawing, and its
    // predecessor becomes the next to undo.
    if (drawing && UndoCurrent(drawing)) {
        UndoEngineDropRecord(drawing, UndoCurrent(drawing), true);
    }
    return 1;
}

// Looks only at the current record, so a graphic held by an older one still gives 0.
KDDB_API int32_t UndoEngineCurrentHolds(Drawing* drawing, const Graphic* graphic) {
    UndoRecord* record = drawing ? UndoCurrent(drawing) : nullptr;
    if (!record || !record->entries || !graphic) {
        return 0;
    }
    UndoEntry* entry = record->entries;
    do {
        if (entry->kind == kddb::kUndoEntryGraphic && entry->graphic == graphic) {
            return 1;
        }
        entry = entry->next;
    } while (entry != record->entries);
    return 0;
}

KDDB_API int32_t UndoEngineUndo(Drawing* drawing) {
    UndoRecord* record = drawing ? UndoCurrent(drawing) : nullptr;
    if (!record) {
        return 0;
    }
    // The oldest record's prev wraps round to the newest, so it must become null instead;
    // otherwise undoing A in a ring of A and B would make B current again.
    drawing->undoCurrent = record == UndoOldest(drawing) ? nullptr : record->prev;
    return Replay(drawing, record, true);
}

KDDB_API int32_t UndoEngineRedo(Drawing* drawing) {
    UndoRecord* record = drawing ? RedoTarget(drawing) : nullptr;
    if (!record) {
        return 0;
    }
    // The replayed record becomes current, so the next undo takes back exactly this redo.
    drawing->undoCurrent = record;
    return Replay(drawing, record, false);
}

KDDB_API int32_t UndoEngineUndoPrompt(Drawing* drawing, char* buffer, int32_t length) {
    UndoRecord* record = drawing ? UndoCurrent(drawing) : nullptr;
    // Gives the name of the record that UndoEngineUndo would replay next, or an empty text when
    // there is none.
    return CopyCut(record ? record->name : "", buffer, length);
}

KDDB_API int32_t UndoEngineRedoPrompt(Drawing* drawing, char* buffer, int32_t length) {
    UndoRecord* record = drawing ? RedoTarget(drawing) : nullptr;
    return CopyCut(record ? record->name : "", buffer, length);
}

KDDB_API int32_t UndoEngineClear(Drawing* drawing) {
    if (drawing) {
        // Drops undo and redo records alike, and disposes of deleted graphics as their last
        // references go.
        DropAll(drawing, true);
    }
    return 1;
}

KDDB_API int32_t UndoEngineReselectUndo(Drawing*) {
    return 0;
}
