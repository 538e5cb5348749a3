// What the other engine families need of tables beyond the exported interface.
#pragma once

#include "kddb/KddbTypes.h"

#include <string>

namespace kddb {

// Stores the data of an entry and, when the table notifies and the entry is a "$" variable,
// reports the change to the owner's App. variableId 0 reports the entry id. Returns the entry id,
// 0 when the id is missing or a shared entry would take other data.
TableEntryID TableEntrySetDataNotify(Table* table, TableEntryID id, void* data, uint16_t variableId);

// The text of the variable's own entry in the table, found by the variable's name: no built-in
// default is taken and nothing is written. False when the table holds no entry of the variable.
bool VariableEntryText(Table* table, uint16_t variableId, std::string& text);

// Makes the entry of that id in a table of slots (a variable table) without looking for its name
// first: for a caller that knows the table does not hold the name. 0 when the table keeps no slots,
// the id lies below them, its slot is taken, the name does not fit or memory runs out.
TableEntryID TableEntryNewAt(Table* table, TableEntryID id, const char* name, void* data);

// Fills a new variable table with the built-in defaults of the variables first .. last, each in the
// slot of its id, quietly: one pass, with no look-up of the names in the table.
void VariablesFillDefaults(Table* table, uint16_t first, uint16_t last);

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
