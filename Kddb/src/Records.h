// The engine's records. Handles in the public interface are pointers to these.
#pragma once

#include "kddb/KddbRecords.h"

struct DisplayEntry;

struct Graphic : Extents {
    uint8_t kind;
    uint16_t regenMethod;
    int32_t closed;
    // style values
    uint16_t layer;
    uint16_t penStyle;
    uint16_t brushStyle;
    uint16_t textFont;
    uint16_t textStyle;
    uint16_t textFormat;
    float textLineHeight;
    uint8_t scaleSystem;
    float penScale;
    float penWidth;
    float brushScale;
    float brushAngle;
    uint32_t penColor;
    uint32_t brushColor;
    uint16_t infoText;
    uint16_t styleTree;
    uint32_t id;
    void* parent; // the parent Graphic, or the Drawing when GF_ROOT is set
    Vertex* firstVertex;
    uint32_t dataSize;
    void* data;
    Graphic* firstChild;
    Graphic* nextSibling;
    Graphic* prevSibling;
    uint32_t liveChildCount;
    uint32_t vertexCount;
    uint32_t selectedChildCount;
    uint32_t associationCount;
    uint32_t unlimitedChildCount;
    uint16_t lastPage;
    uint16_t undoRefCount;
    DisplayEntry* displayEntry;
};

// The Drawing and the App grow with the engine; only what the lower layers need is here yet.
struct Drawing {
    KddbAttachedObject* attached;
    uint8_t ownerKind = 2; // what owns a table: 1 an App, 2 a Drawing (both records start alike)
    int32_t modified;
    int32_t bandGridOutOfGrid; // the band grid must be laid anew over the drawing's extents
    Graphic* root;             // the root graphic (GF_ROOT), or none
    uint32_t nextGraphicId;    // the ID the next graphic of the tree gets (0 counts as 1)
};
