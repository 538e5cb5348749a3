// Drawing and system variables: entries of a variable table named "$" and the variable's name,
// whose data is the value as text. A variable without an entry takes its built-in default, which
// the first read stores in the table.
#pragma once

#include "kddb/KddbTypes.h"

// The string-table ids of the variables' names.
enum : uint16_t {
    kFirstDrawingVariable = 20481, // $ACADVER
    kLastDrawingVariable = 20718,  // $DIMGAP
    kFirstSystemVariable = 20719,  // $MAXACTVP
    kLastSystemVariable = 20779,   // $APERTURE
};

// Reading: 1 or the text length on success, 0 on failure.
KDDB_API int32_t TableGetStringVar(Table* table, uint16_t variableId, char* buffer, int32_t length);
KDDB_API int32_t TableGetStringVarEx(Table* table, const char* name, char* buffer, int32_t length);
KDDB_API int32_t TableGetIntVar(Table* table, uint16_t variableId, int32_t* value);
KDDB_API int32_t TableGetIntVarEx(Table* table, const char* name, int32_t* value);
KDDB_API int32_t TableGetNumericVar(Table* table, uint16_t variableId, double* value);
KDDB_API int32_t TableGetNumericVarEx(Table* table, const char* name, double* value);
KDDB_API int32_t TableGetVertexVar(Table* table, uint16_t variableId, Vertex* vertex);
KDDB_API int32_t TableGetVertexVarEx(Table* table, const char* name, Vertex* vertex);

// Writing: 1 on success (also when the value is unchanged, which notifies nobody), 0 on failure.
KDDB_API int32_t TableSetStringVar(Table* table, uint16_t variableId, const char* text);
KDDB_API int32_t TableSetStringVarEx(Table* table, const char* name, const char* text);
KDDB_API int32_t TableSetIntVar(Table* table, uint16_t variableId, int32_t value);
KDDB_API int32_t TableSetIntVarEx(Table* table, const char* name, int32_t value);
KDDB_API int32_t TableSetNumericVar(Table* table, uint16_t variableId, double value);
KDDB_API int32_t TableSetNumericVarEx(Table* table, const char* name, double value);
KDDB_API int32_t TableSetVertexVar(Table* table, uint16_t variableId, const Vertex* vertex);
KDDB_API int32_t TableSetVertexVarEx(Table* table, const char* name, const Vertex* vertex);
