// The layouts of the engine's value records. Plug-ins and filters read vertex coordinates,
// matrix elements and box bounds directly, so these three are part of the interface; so are the
// few fields of graphics and drawings that hosts and plug-ins read and write directly.
#pragma once

#include "kddb/KddbTypes.h"

// The axis-aligned box; also the first part of every Graphic, so that box operations work on both.
struct Extents {
    KddbAttachedObject* attached;
    uint32_t flags; // GF_EXTENTS_DIRTY = stale or empty; a Graphic keeps its GraphicFlags here
    float x1, x2, y1, y2, z1, z2;
};

struct Vertex {
    KddbAttachedObject* attached;
    uint16_t flags;
    Graphic* owner; // none for a free vertex
    Vertex* next;   // ring of the owner's vertices
    Vertex* prev;
    double x, y, z;
};

struct Matrix {
    double m[4][4]; // row vectors: p' = p * m, row 3 = translation
};

// The fields of a graphic that hosts and plug-ins read and write directly (GraphicGetFields hands
// them out): the flag word (the box head's, GraphicFlags), the kind (GraphicKind), the regen method
// id (0 = none), the closed flag (the vertex ring is a closed outline: filled shapes, containment
// tests; stored in drawing files) and the private data block with its size in bytes: an engine block
// (KDDBNew) that the graphic owns and frees, such as a plug-in's property record in a kind-14 child
// or a dimension's own text. The engine's record goes on behind them.
struct GraphicFields : Extents {
    uint8_t kind;
    uint16_t regenMethod;
    int32_t closed;
    uint32_t dataSize;
    void* data;
};

// The fields of a drawing that hosts and plug-ins read and write directly (DrawingGetFields): the
// modified flag (set by every change of the graphic tree, and by a tool that changes the drawing
// itself; the host clears it after saving), the dimensioning mode (0 two extension-line origins,
// 1 segment dimensioning, 2 entity dimensioning; 0 in a new drawing) and the last linear dimension
// (not owned; none in a new drawing). The engine's record goes on behind them.
struct DrawingFields {
    KddbAttachedObject* attached;
    uint8_t ownerKind = 2; // what owns a table: 1 an App, 2 a Drawing (both records start alike)
    int32_t modified;
    int32_t dimensioningMode;
    Graphic* lastLinearDimension;
};
