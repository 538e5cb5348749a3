// What the other engine families need of tables beyond the exported interface.
#pragma once

#include "kddb/KddbTypes.h"

namespace kddb {

// Stores the data of an entry and, when the table notifies and the entry is a "$" variable,
// reports the change to the owner's App. variableId 0 reports the entry id. Returns the entry id,
// 0 when the id is missing or a shared entry would take other data.
TableEntryID TableEntrySetDataNotify(Table* table, TableEntryID id, void* data, uint16_t variableId);

// Whether the table was made as a variable table (TableNewVar, TableNewVarEx).
bool TableIsVariable(const Table* table);

// The name as the table stores it: with the 4-digit id suffix in tables whose names may repeat.
const char* TableEntryStoredName(Table* table, TableEntryID id);

// Compares two names with the table's case rule (0 when equal).
int TableCompareNames(const Table* table, const char* a, const char* b);

} // namespace kddb

namespace kddb {

// A new engine block holding a copy of the text (of "" for none); none when memory runs out.
char* TextBlockNew(const char* text);

} // namespace kddb
