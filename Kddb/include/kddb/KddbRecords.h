// The layouts of the engine's value records. Plug-ins and filters read vertex coordinates,
// matrix elements and box bounds directly, so these three are part of the interface.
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
