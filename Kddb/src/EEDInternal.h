// What the graphic core and the copy need of extended entity data beyond the exported interface.
#pragma once

#include "Records.h"

namespace kddb {

// The form of a group code's stored value.
enum class EEDForm { None, Text, Character, Binary, Handle, Point, Real, Integer };
EEDForm EEDFormOf(uint16_t group);

// Point items that follow the graphic under a transformation: 1011-1033, not multiples of 10.
bool EEDIsMovingPoint(uint16_t group);
// Real items that follow the graphic under a transformation as an x coordinate: 1041 and 1042.
bool EEDIsMovingReal(uint16_t group);

// Parses a value as EEDFromPtr does; false (and nothing made, the vertex untouched) when refused.
bool EEDParse(uint16_t group, const void* input, Vertex* vertex, int32_t mode, void** value);

// A copy of the stored value under the matrix (null = unchanged); false when memory runs out.
bool EEDCopyValue(uint16_t group, const void* value, const Matrix* matrix, void** copy);
// Frees a stored value that the item owns.
void EEDFreeValue(uint16_t group, void* value);
// Moves the item's value in place by the matrix (point and real items that follow transformations).
void EEDTransformItem(Table* table, TableEntryID id, const Matrix* matrix);

// Kind data of a GK_EED graphic: the item table. Making it gives false when memory runs out;
// releasing frees every item's value, then the table.
bool EEDHolderNewData(Graphic* holder);
void EEDHolderReleaseData(Graphic* holder);

} // namespace kddb
