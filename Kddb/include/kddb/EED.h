// Extended entity data: an ordered list of (group code, value) items in the item table of a graphic
// of kind GK_EED, as the exchange formats carry them. Each item is a table entry named by its group
// code in decimal; its data is the stored value, whose form the group code decides:
//   1000, 1001, 1003        an owned NUL-terminated text            size length + 1
//   1002                    the control character in the data word  size 0
//   1004                    an owned block: length byte n, n bytes  size n + 1 (n at most 255)
//   1005                    the 32-bit handle in the data word      size 0
//   1010-1013, 1020-1023,
//   1030-1033               an owned free Vertex                    size 48
//   1040-1042               a 32-bit float in the data word         size 0
//   1070-1072               a 32-bit integer in the data word       size 0
// Other group codes are not items.
#pragma once

#include "kddb/KddbTypes.h"

// Value modes of EEDFromPtr and EEDToPtr.
enum : int32_t {
    EED_BINARY = 0,
    EED_TEXT = 1,
};

// Adds an item with the stored value (ownership passes to the table); its ID, or 0 when the table,
// the group code or a value that must be a block is refused.
KDDB_API TableEntryID EEDNew(Table* table, uint16_t group, void* value);
// The item's group code; 0 for an unknown ID.
KDDB_API uint16_t EEDGetGroup(Table* table, TableEntryID id);
// The value's size in bytes; 0 when the value sits in the data word or the item is unknown.
KDDB_API uint32_t EEDGetSize(Table* table, TableEntryID id);

// The stored value of the group code from text (EED_TEXT) or from a value in memory (any other
// mode). Point codes set one coordinate of the given vertex (a new one when none is given) and
// return it. Unknown codes and malformed input give none; a given vertex then comes back unchanged.
KDDB_API void* EEDFromPtr(uint16_t group, const void* input, Vertex* vertex, int32_t mode);
// Writes a stored value as text (EED_TEXT, cut to length - 1 characters and terminated) or in its
// binary form (at most length bytes). Returns the number of characters or bytes written (0 for an
// unknown code, no room or no value).
KDDB_API int32_t EEDToPtr(uint16_t group, void* output, const void* value, int32_t length, int32_t mode);
