// Blocks: named groups of graphics kept in a drawing's table _Blocks_, outside its graphic tree.
// An entry's data is the block graphic (a group attached to the drawing); its first vertex is the
// block's base point. Every function takes the _Blocks_ table.
#pragma once

#include "kddb/KddbTypes.h"

// The drawing's _Blocks_ table.
KDDB_API Table* BlocksFromDrawing(Drawing* drawing);
// Adds the block, or gives an existing block of the name the new graphic (its old one is disposed);
// the graphic is attached to the table's drawing. Returns the block ID; 0 when the table refuses
// the name or the graphic already belongs to a tree.
KDDB_API TableEntryID BlocksAddBlock(Table* table, const char* name, Graphic* block);
// The block's ID; 0 without a table or when the name is unknown.
KDDB_API TableEntryID BlocksFindBlock(Table* table, const char* name);

// The block graphic; none for no table or ID 0.
KDDB_API Graphic* BlockGetGraphic(Table* table, TableEntryID id);
// Replaces the entry's graphic (the old one is left alone) and attaches the new one to the drawing.
KDDB_API void BlockSetGraphic(Table* table, TableEntryID id, Graphic* graphic);
// The block graphic's first vertex, or none.
KDDB_API Vertex* BlockGetBasePoint(Table* table, TableEntryID id);
// Moves the first vertex to the vertex's position, or adds a copy as first vertex when there is
// none; the base vertex keeps only its flag bit 0x2.
KDDB_API void BlockSetBasePoint(Table* table, TableEntryID id, const Vertex* vertex);
KDDB_API void BlockSetLayer(Table* table, TableEntryID id, uint16_t layer);
// Deletes the entry and leaves its graphic alone; 1 when it was deleted.
KDDB_API int32_t BlockDelete(Table* table, TableEntryID id);
// Disposes the block graphic, then deletes the entry; 1 when it was deleted.
KDDB_API int32_t BlockDispose(Table* table, TableEntryID id);
