// OLE object graphics (GK_OLE): an embedded or linked object, or a picture brought in by a filter.
// The engine keeps only the object's box, six vertices: the centre (not drawn), then the top-left,
// bottom-left, bottom-right and top-right corners and the top-left corner again. Everything about
// the object itself belongs to the host, which the engine asks through the App's OleGraphicOpProc
// with an operation code and an argument block.
#pragma once

#include "kddb/KddbTypes.h"

#include "platform/GlobalMemory.h"

// The kind data of an OLE graphic.
struct OleGraphicData {
    uint32_t hostItem;   // the host's object for the graphic, set by the host; 0 when none
    uint32_t hostWord;   // a second word of the host's; the graphic has an item when either is nonzero
    uint32_t itemNumber; // the number under which the native file stored the object
    uint32_t reserved;
    App* app;      // whose OleGraphicOpProc serves the graphic; filters set it after adding the graphic
    Graphic* next; // the loader's list of graphics waiting for their objects
};

// Operation codes of OleGraphicOpProc.
enum : int32_t {
    OLE_OP_RELEASE = 2,      // graphic
    OLE_OP_COPY = 3,         // target graphic, source graphic, flag
    OLE_OP_DRAW = 4,         // graphic, Viewport, matrix or null
    OLE_OP_TYPE_NAME = 6,    // graphic, text buffer, name form, buffer size; answers the length
    OLE_OP_FROM_PICTURE = 7, // graphic, global memory handle of the picture data
    OLE_OP_ITEM_NUMBER = 8,  // graphic; answers the number, -1 when none
    OLE_OP_SELECT = 9,       // graphic, selected flag
};

// The argument block handed to OleGraphicOpProc: four words wide enough for a pointer, used from
// the first as the operation code lists; the unused ones are 0.
struct OleGraphicOpBlock {
    uintptr_t word[4];
};

// The graphic's kind data, given its full size when it is short; null for another kind, or when
// memory runs out.
KDDB_API OleGraphicData* OleGraphicGetData(Graphic* graphic);

// The target when the host gave it an object from the source (a positive answer), else null; null
// without callback.
KDDB_API Graphic* OleGraphicCopy(Graphic* target, Graphic* source, uint16_t flag);
// The host's answer (the length of the text), 0 without callback.
KDDB_API int32_t OleGraphicGetType(Graphic* graphic, uint16_t form, char* buffer, uint16_t size);
// The host draws the object; its answer, 0 without callback.
KDDB_API int32_t OleGraphicDraw(Graphic* graphic, const Matrix* matrix, Viewport* viewport);
// Takes the graphic off its drawing's list of graphics waiting for their items, then asks the host to
// let go of the object; its answer, -1 without data, item or callback.
KDDB_API int32_t OleGraphicRelease(Graphic* graphic);
// As OleGraphicUpdateVertices.
KDDB_API int32_t OleGraphicUpdate(Graphic* graphic);
// Makes the six box vertices when the graphic has fewer and hands them out (out may be null); 0
// when they cannot be made.
KDDB_API int32_t OleGraphicGetVertices(Graphic* graphic, Vertex* out[6]);
// Makes a box that a transform turned axis-parallel again, about the same centre and of the same
// size; 0 without vertices.
KDDB_API int32_t OleGraphicUpdateVertices(Graphic* graphic);
// Sets the axis-parallel box of the two corners (in any order); 0 without vertices or data.
KDDB_API int32_t OleGraphicSetVertices(Graphic* graphic, double x1, double y1, double x2, double y2);
// Gives the graphic its data and item number and pushes it onto the loader's list; 0 when memory
// runs out.
KDDB_API int32_t OleGraphicFilterConstruct(Graphic* graphic, Graphic** listHead, uint32_t itemNumber);
// Sets the box, then asks the host to make the object from the picture data; the host's answer, 0
// without callback.
KDDB_API int32_t OleGraphicSetBitmap(Graphic* graphic, platform::GlobalHandle data, double x1, double y1,
                                     double x2, double y2);
// The host's item number, -1 without callback.
KDDB_API int32_t OleGraphicGetItemNumber(Graphic* graphic);
// Tells the host that the graphic was selected or deselected; its answer, 0 without callback.
KDDB_API int32_t OleGraphicSelect(Graphic* graphic, int32_t selected);

namespace kddb {
// What the graphic core's hooks call: the box vertices of a new OLE graphic, and its selection.
bool OleGraphicMakeBoxVertices(Graphic* graphic);
void OleGraphicSelectionChanged(Graphic* graphic, int32_t selected);
} // namespace kddb
