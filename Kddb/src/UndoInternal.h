// The records of the undo engine and the operations through which it reaches the links.
#pragma once

#include "Records.h"
#include "kddb/Undo.h"

struct UndoLinkChange {
    uint32_t flags; // UNDO_LINK_EXISTS or UNDO_LINK_REMOVED; replay toggles between them
    uint32_t subjectId;
    uint32_t associateId;
};

struct UndoEntry {
    uint16_t kind; // kUndoEntryGraphic or kUndoEntryLink
    union {
        Graphic* graphic;
        UndoLinkChange* link;
    };
    UndoEntry* next; // circular; new entries go in front, so forward runs newest to oldest
    UndoEntry* prev;
};

struct UndoRecord {
    KddbAttachedObject* attached;
    UndoEntry* entries; // the newest entry, or none
    char name[32];
    UndoRecord* next; // circular, oldest to newest and back
    UndoRecord* prev;
};

namespace kddb {

inline constexpr uint16_t kUndoEntryGraphic = 1;
inline constexpr uint16_t kUndoEntryLink = 3;

// The progress texts of a replay.
inline constexpr unsigned kUndoProgressText = 28741;
inline constexpr unsigned kRedoProgressText = 28742;

// What replaying a link change needs of the drawing's links. The link family installs its own;
// while none is installed, replay only toggles the change's flags.
struct UndoLinkOperations {
    // The live graphic of that id in the drawing's tree, or none.
    Graphic* (*graphicFromId)(Drawing* drawing, uint32_t id);
    // The id of the link between the two graphics, 0 when there is none.
    uint16_t (*linkFind)(Drawing* drawing, Graphic* subject, Graphic* associate);
    void (*linkDelete)(Drawing* drawing, uint16_t linkId);
    // Makes the link (or finds the existing one); its id, 0 when it cannot be made.
    uint16_t (*linkNew)(Drawing* drawing, Graphic* subject, Graphic* associate);
};
// Installs the operations (not copied; null uninstalls them).
void UndoSetLinkOperations(const UndoLinkOperations* operations);

// Drops a record: every entry lets go of its graphic or link change and is freed; with
// disposeGraphics, deleted graphics that no record refers to any more are disposed. The record
// is unlinked and freed.
void UndoEngineDropRecord(Drawing* drawing, UndoRecord* record, bool disposeGraphics);

inline UndoRecord* UndoOldest(const Drawing* drawing) {
    return static_cast<UndoRecord*>(drawing->undoOldest);
}
inline UndoRecord* UndoCurrent(const Drawing* drawing) {
    return static_cast<UndoRecord*>(drawing->undoCurrent);
}

// The number of records in the drawing's ring and of entries in a record.
int32_t UndoRecordCount(const Drawing* drawing);
int32_t UndoEntryCount(const UndoRecord* record);

} // namespace kddb
