// The undo engine: each drawing keeps a ring of named records, each holding the graphics and the
// associativity-link changes of one user operation. Undo and redo replay a record by toggling each
// graphic between live and deleted and by removing or re-creating each link.
#pragma once

#include "kddb/KddbTypes.h"

struct UndoRecord;
struct UndoEntry;

// Link-change flags of an undo link entry.
enum : uint32_t {
    UNDO_LINK_EXISTS = 0x1,  // the link exists now
    UNDO_LINK_REMOVED = 0x8, // the link was removed
};

// An empty history; returns the drawing.
KDDB_API Drawing* UndoEngineNew(Drawing* drawing);
// Frees every record and entry without disposing graphics (their undo references are dropped).
KDDB_API Drawing* UndoEngineDispose(Drawing* drawing);
// Drops the redo part and the oldest records beyond $UNDOBUFFERS - 1, then opens a new record
// named after the command (cut to 31 characters) and makes it current. Null when memory runs out.
KDDB_API UndoRecord* UndoEngineStartRecord(Drawing* drawing, const char* name);
// Adds a graphic entry to the current record; null when there is no current record.
KDDB_API UndoEntry* UndoEngineAddGraphic(Drawing* drawing, Graphic* graphic);
// Adds a link-change entry to the current record: UNDO_LINK_EXISTS when a link was made,
// UNDO_LINK_REMOVED when one was removed. Returns those flags; 0 when nothing was added.
KDDB_API int32_t UndoEngineAddLink(Drawing* drawing, uint32_t flags, uint32_t subjectId,
                                   uint32_t associateId);
// Closes the newest record: drops it when it has no entries; nonzero when it was kept.
KDDB_API int32_t UndoEngineEndRecord(Drawing* drawing);
// Drops the current record; returns 1.
KDDB_API int32_t UndoEngineDropLast(Drawing* drawing);
// 1 when the current record (the one undo would replay) holds an entry of the graphic.
KDDB_API int32_t UndoEngineCurrentHolds(Drawing* drawing, const Graphic* graphic);
// Undoes the current record; 0 when there is none.
KDDB_API int32_t UndoEngineUndo(Drawing* drawing);
// Redoes the record after the current one; 0 when there is none.
KDDB_API int32_t UndoEngineRedo(Drawing* drawing);
// The name of the record that undo (redo) would replay, cut to length - 1 characters and
// terminated; answers the characters copied, 0 with an empty buffer when there is none.
KDDB_API int32_t UndoEngineUndoPrompt(Drawing* drawing, char* buffer, int32_t length);
KDDB_API int32_t UndoEngineRedoPrompt(Drawing* drawing, char* buffer, int32_t length);
// Drops every record, disposing the deleted graphics no record refers to any more; returns 1.
KDDB_API int32_t UndoEngineClear(Drawing* drawing);
// Does nothing; returns 0.
KDDB_API int32_t UndoEngineReselectUndo(Drawing* drawing);
