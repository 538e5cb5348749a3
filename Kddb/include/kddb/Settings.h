// The settings file ("KDW30.INI") as the engine reads and writes it, and the built-in defaults of
// the drawing and system variables.
#pragma once

#include "kddb/KddbTypes.h"

// The whole file in one engine block (free it with KDDBDispose), or none when it cannot be read.
// A name without a folder is taken from the program folder.
KDDB_API char* GetIniBuffer(const char* fileName);

// Walking a settings text: the cursor points into the text and is advanced by each call.
KDDB_API int32_t IniSeekForwardToSection(char** cursor, const char* section);
KDDB_API int32_t IniGetNextKey(char** cursor, char* key, int32_t keyLength, char* value, int32_t valueLength);

// Filling a table from a section (one entry per key) and writing it back.
KDDB_API int32_t TableLoadSectionFromINI(Table* table, const char* iniFile, const char* section);
KDDB_API int32_t TableLoadIntSectionFromINI(Table* table, const char* iniFile, const char* section);
KDDB_API int32_t TableSaveSectionToINI(Table* table, const char* iniFile, const char* section);

// The built-in defaults: property-set sections "_SYSTEMDEFAULTS_" and "_DRAWINGDEFAULTS_".
KDDB_API const void* KDDBGetPropertySection(const char* name);
// The default of a variable ("$UNDOBUFFERS"): a pointer to its value, with its byte size, its VT
// type (without the vector bit) and its element count; none when neither section knows the name.
KDDB_API const void* DefaultsGetProperty(const char* name, uint32_t* size, uint32_t* type, uint32_t* count);
