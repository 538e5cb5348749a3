// Tables: named sets of entries, each with a name, a 16-bit id (1-based, 0 = none) and a data
// pointer that belongs to the caller.
#pragma once

#include "kddb/KddbTypes.h"

// TableFlags
enum : uint16_t {
    TF_SHARED = 0x0001,         // an entry of an existing name with the same data is reused
    TF_UNIQUE = 0x0002,         // a second entry of a name is refused
    TF_ASCENDING = 0x0004,      // new ids follow the highest id in use
    TF_CASE_SENSITIVE = 0x0008, // names compare byte for byte
    TF_NOTIFY = 0x0010,         // data changes of "$" entries are reported to the host
    TF_DROP_COLLISIONS = 0x0020,
    TF_ID_INDEX = 0x0100,   // bits 8-10 = 1: keep an id index (ring storage only)
    TF_NAME_INDEX = 0x2000, // bits 12-14 = 2: keep a name index (ring storage only)
};

// Position of an entry walk (TableEntryFirst/Next, TableEntryGetIDFirst/Next); opaque to callers.
typedef uint32_t TableEntryCursor;

// The table as a whole
KDDB_API Table* TableNew(const char* name, int32_t maxNameLength, uint16_t flags);
KDDB_API Table* TableNewEx(const char* name, int32_t maxNameLength, uint16_t flags, void* owner);
KDDB_API Table* TableNewVar(const char* name, TableEntryID firstId, int32_t capacity, int32_t delta,
                            int32_t maxNameLength);
KDDB_API Table* TableNewVarEx(const char* name, TableEntryID firstId, int32_t capacity, int32_t delta,
                              int32_t maxNameLength, void* owner);
KDDB_API void TableDispose(Table** table);
KDDB_API int32_t TableDestroy(Table* table, uint16_t mode);
KDDB_API int32_t TableCopy(Table* source, Table* target, uint16_t mode, uint32_t size);
KDDB_API Table* TableGetHandle(const char* name);
KDDB_API Table* TableFirst(Table** cursor);
KDDB_API Table* TableNext(Table** cursor);
KDDB_API int32_t TableGetName(Table* table, char* buffer, int32_t length);
KDDB_API int32_t TableSetName(Table* table, const char* name);
KDDB_API void* TableGetOwner(Table* table);
KDDB_API uint16_t TableCount(Table* table);
KDDB_API uint32_t TableGetHash(Table* table);
KDDB_API uint16_t TableGetFlags(Table* table);
KDDB_API void TableSetDropCollisions(Table* table, int32_t value);
KDDB_API int32_t TableGetIsNotifyChanges(Table* table);
KDDB_API void TableSetIsNotifyChanges(Table* table, int32_t value);

// Entries
KDDB_API TableEntryID TableEntryNew(Table* table, const char* name, void* data);
KDDB_API int32_t TableEntryDelete(Table* table, TableEntryID id);
KDDB_API TableEntryID TableEntryFirst(Table* table, TableEntryCursor* cursor);
KDDB_API TableEntryID TableEntryNext(Table* table, TableEntryCursor* cursor);
KDDB_API TableEntryID TableEntryGetIDFirst(Table* table, TableEntryCursor* cursor, const char* name);
KDDB_API TableEntryID TableEntryGetIDNext(Table* table, TableEntryCursor* cursor, const char* name);
KDDB_API void* TableEntryGetData(Table* table, TableEntryID id);
KDDB_API int32_t TableEntryGetName(Table* table, TableEntryID id, char* buffer, int32_t length);
KDDB_API TableEntryID TableEntrySetData(Table* table, TableEntryID id, void* data);
KDDB_API TableEntryID TableEntrySetName(Table* table, TableEntryID id, const char* name);
KDDB_API void TableEntryReplaceAt(Table* table, TableEntryID id, const char* name, void* data);
