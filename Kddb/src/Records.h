// The engine's records. Handles in the public interface are pointers to these.
#pragma once

#include "kddb/KddbRecords.h"

#include <cstddef>

struct DisplayEntry;

// The kind, regen method id, closed flag and data block are the public fields of GraphicFields.
struct Graphic : GraphicFields {
    // The second cache line (the first is the public head) holds the rest of what a redraw reads of
    // a plain line: the values that decide its pen, its vertex ring, its children, the next sibling
    // and the display entry (which holds the layer the redraw goes by).
    uint16_t layer;
    uint16_t penStyle;
    uint16_t brushStyle;
    uint16_t styleTree;
    uint8_t scaleSystem;
    float penScale;
    float penWidth;
    uint32_t penColor;
    Vertex* firstVertex;
    Graphic* firstChild;
    Graphic* nextSibling;
    uint32_t vertexCount;
    uint32_t liveChildCount;
    DisplayEntry* displayEntry;
    // The third: the links up and back, the other counts, the text and brush values.
    void* parent; // the parent Graphic, or the Drawing when GF_ROOT is set
    Graphic* prevSibling;
    uint32_t id;
    // For a top-level graphic of a drawing with a spatial index: the slot of its display entry
    // there (the index checks it; it fills what would otherwise be padding).
    uint32_t indexSlot;
    uint32_t selectedChildCount;
    uint32_t unlimitedChildCount;
    uint32_t associationCount;
    uint16_t lastPage;
    uint16_t undoRefCount;
    uint16_t textFont;
    uint16_t textStyle;
    uint16_t textFormat;
    uint16_t infoText;
    float textLineHeight;
    float brushScale;
    float brushAngle;
    uint32_t brushColor;
};
static_assert(sizeof(Graphic) == 192, "a graphic fills three cache lines");
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // offsetof in a derived record: GCC and Clang allow it
static_assert(offsetof(Graphic, layer) == 64 && offsetof(Graphic, parent) == 128,
              "the pen values and the rings of a graphic share its second cache line");
#pragma GCC diagnostic pop
#endif

// The record of one open drawing; its head holds the fields of DrawingFields (the modified flag is
// set by every change of the graphic tree; the host clears it).
struct Drawing : DrawingFields {
    int32_t bandGridOutOfGrid; // the band grid must be laid anew over the drawing's extents
    Graphic* root;             // the root graphic (GF_ROOT), or none
    uint32_t nextGraphicId;    // the ID the next graphic of the tree gets (0 counts as 1)
    Viewport* firstViewport;   // the viewport list (each viewport holds the next)
    App* app;                  // set once the drawing's tables are loaded
    char* uniqueName;          // the prefix of the drawing's table names
    void* undoOldest;          // the undo ring: oldest and current record
    void* undoCurrent;
    Table* variables;     // _DrawingDefaults_
    Graphic* defaultTree; // the current properties for new graphics
    DisplayEntry* displayRing;
    void* bandGrid;
    Extents* previousViewExtents; // made on first use, or none
    Vertex* scaleVertex;          // work vertex of the scale routines
    int32_t brushWarningShown;
    int32_t corruptData;
    int32_t corruptMessageShown;
    // The OLE graphics a load read that wait for the document to join them to their items, linked
    // through OleGraphicData::next; a graphic that is disposed takes itself off.
    Graphic* oleWaitingList;
};
