// Drawings: the root graphic, the per-drawing tables, the viewports and the named views.
#pragma once

#include "kddb/KddbRecords.h"

KDDB_API Drawing* DrawingNew(void);
// The fields of the drawing that hosts and plug-ins read and write directly (null for null).
KDDB_API DrawingFields* DrawingGetFields(Drawing* drawing);
KDDB_API void DrawingDispose(Drawing** drawing);
// The App the drawing belongs to; null for null and while the drawing is being loaded.
KDDB_API App* DrawingGetApp(Drawing* drawing);
// Makes the graphic the drawing's root (numbering its tree when it has no ID yet); null clears it.
KDDB_API void DrawingSetGraphic(Drawing* drawing, Graphic* graphic);
// The drawing's root graphic (its graphic list), or null.
KDDB_API Graphic* DrawingGetGraphic(Drawing* drawing);
// Graphic IDs. The ID the drawing gives the next graphic it numbers (GraphicSetTreeIDs, a root
// without an ID); 0 for null. IDs are unique within a drawing and 0 means "no ID".
KDDB_API uint32_t DrawingGetNextGraphicID(const Drawing* drawing);
// Keeps the IDs below nextId for graphics that already carry them (a file's stored next ID, or the
// ID of a graphic read from a file): the next ID becomes nextId unless it is beyond it already.
KDDB_API void DrawingReserveGraphicIDs(Drawing* drawing, uint32_t nextId);
// The drawing's table of the given name ("_Layers_", "_Blocks_", ...), or null.
KDDB_API Table* DrawingGetTable(Drawing* drawing, const char* name);
// The defaults graphic of the current default tree, or null.
KDDB_API Graphic* DrawingGetDefaults(Drawing* drawing);
KDDB_API Extents* DrawingGetPreviousViewExtents(Drawing* drawing);
// The head of the drawing's list of OLE graphics waiting for their items: a native load puts each
// OLE graphic it reads there (OleGraphicFilterConstruct), and the document joins them to the items
// of its storage, taking them off. The list runs through OleGraphicData::next; a graphic of the
// drawing that is disposed leaves it by itself. Null without a drawing.
KDDB_API Graphic** DrawingGetOleWaitingList(Drawing* drawing);

// Coordinate space: 0 world, 1 paper.
KDDB_API uint16_t DrawingGetCoordSpace(Drawing* drawing);
KDDB_API void DrawingSetCoordSpace(Drawing* drawing, uint16_t space);
// The variable id of the unit in which coordinates are shown.
KDDB_API uint16_t DrawingGetCoordSpaceUnit(Drawing* drawing, int32_t secondPaperUnit);

// 1 when a graphic of the drawing's tree inserts the block, directly or through other blocks.
KDDB_API int32_t DrawingIsBlockUsed(Drawing* drawing, const char* blockName, uint32_t filter);
KDDB_API int32_t DrawingReplaceDuplicates(Drawing* drawing);

// Named views: entries of _Views_ whose data is an Extents.
KDDB_API TableEntryID ViewNew(Drawing* drawing, const char* name, const Extents* extents);
KDDB_API int32_t ViewDelete(Drawing* drawing, TableEntryID id);
KDDB_API Extents* ViewGetExtents(Drawing* drawing, TableEntryID id);
KDDB_API TableEntryID ViewSetExtents(Drawing* drawing, TableEntryID id, const Extents* extents);
KDDB_API Table* ViewGetHandle(Drawing* drawing);
