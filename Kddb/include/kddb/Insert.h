// Block insertions (GK_INSERT): graphics that show a block placed by a transformation. The first
// four vertices are the placement origin O and O + X, O + Y, O + Z, the images of the unit axes. A
// view insertion (flag 0x1) shows its block through a frame: its first child of kind 11, whose
// first four vertices span the clipping rectangle.
#pragma once

#include "kddb/KddbTypes.h"

// Insertion flags.
enum : uint8_t {
    INSERT_VIEW = 0x1,
};

// Stores the _Blocks_ table and the block ID, flags 0; 1 when stored (0 for no insertion).
KDDB_API int32_t InsertSetDataEx(Graphic* insertion, Table* blocks, TableEntryID id);
// The same, then appends the four placement vertices from the matrix (its translation row and the
// translation plus each of its first three rows; the unit frame at the origin without a matrix).
// 1 when done, 0 when the insertion is refused or memory runs out.
KDDB_API int32_t InsertSetData(Graphic* insertion, Table* blocks, TableEntryID id, const Matrix* matrix);
// The block ID the insertion inserts (0 for anything else or an insertion without data), the
// _Blocks_ table it was given, and the graphic of that block (null when there is none).
KDDB_API TableEntryID InsertGetBlockID(const Graphic* insertion);
KDDB_API Table* InsertGetBlockTable(const Graphic* insertion);
KDDB_API Graphic* InsertGetBlockGraphic(const Graphic* insertion);
KDDB_API uint8_t InsertGetFlags(const Graphic* insertion);
KDDB_API void InsertSetFlags(Graphic* insertion, uint8_t flags);
KDDB_API int32_t InsertIsView(const Graphic* insertion);
// The frame of a view insertion (its first live child of kind 11), none otherwise.
KDDB_API Graphic* InsertGetViewGraphic(Graphic* insertion);
// A new matrix (the caller disposes it) from block to drawing coordinates: a block point p goes to
// placement(p - B) for the block's base point B. None when the insertion has no placement or memory
// runs out.
KDDB_API Matrix* InsertGetMatrix(const Graphic* insertion, const Graphic* block);
