// The colour table: the engine table "Color_Palette" of named pen colours that the application
// owns. Each entry's data is a 4-byte engine block holding the colour (red in the low byte), or -2
// for "no colour". It is loaded from the settings section [Color_Palette] ("Color1", "Color2", ...
// holding "name,r,g,b") at start-up and written back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"

inline constexpr int32_t kNoColor = -2;

// The colour of one "name,r,g,b" text: -1 when a component lies outside -1..255, -2 when all three
// are -1, else the components (a single -1 counting as 255).
int32_t ParseColorEntry(const char* text);

// Adds the section's colours in key order, from "Color1" on up to the first missing or empty key;
// the number of keys read. A failed allocation raises std::bad_alloc.
int LoadColorTable(Table* table, const std::string& settingsPath, const char* section);
// Writes "Color1" to "Colorn" for the table's n entries in one rewrite of the file and removes the
// keys above n that an earlier, longer table left, so that a deleted colour stays deleted. The
// number of keys written (0 when the file cannot be written).
int SaveColorTable(Table* table, const std::string& settingsPath, const char* section);
// Appends a copy of every entry of the source; 1, or std::bad_alloc after a failed allocation.
int CopyColorTable(Table* target, Table* source);
// Frees every entry's colour block and deletes every entry.
void ClearColorTable(Table* table);
// The colour of an entry's data (-1 without data).
int32_t ColorOfEntry(Table* table, TableEntryID id);
