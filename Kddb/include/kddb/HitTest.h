// Hit testing: which graphic, and which point of it, lies nearest to a pick point within an
// aperture, for a graphic and everything below it, optionally seen through a matrix. The search
// descends through groups, block insertions and a drawing's root (culled by the display list's
// bands), honours layer visibility, selectability and vertex flags, and reports the nearest point,
// the hit graphic and a copy of the hit element (the two ends of a segment, or the arc) in a
// scratch graphic the caller supplies.
#pragma once

#include "kddb/KddbRecords.h"

// Bits of the hit-test mode word.
enum : uint16_t {
    HIT_GROUPS = 0x0001,            // general graphics (GK_GROUP) by their own vertices
    HIT_ARCS = 0x0002,              // arcs
    HIT_TEXTS = 0x0004,             // texts by their box
    HIT_INSERTS = 0x0008,           // block insertions through their block
    HIT_OLE = 0x0010,               // OLE objects by their vertices
    HIT_KINDS = 0x001F,             // every kind
    HIT_METHOD = 0x0020,            // a custom entity's regen method is asked for the distance
    HIT_SNAP_VERTICES = 0x0040,     // graphics with a VF_SNAP vertex; VF_SNAP vertices take part
    HIT_SELECTOR_VERTICES = 0x0080, // graphics with a VF_SELECTOR vertex; VF_SELECTOR vertices take part
    HIT_SELECTABLE = 0x0100,        // selectable or unlimited graphics; VF_OUTLINE vertices take part
    HIT_ACCEPT_ALL = 0x01C0,        // every graphic is accepted
    HIT_PEN_UP = 0x0200,            // segments ending at a pen-up vertex take part too
    HIT_SNAP_ENDS = 0x1000,         // end points of segments and open arcs
    HIT_SNAP_CENTRES = 0x2000,      // arc centres
    HIT_SNAP_MIDDLES = 0x4000,      // segment mid points (arcs are then not tested)
    HIT_SNAP_QUADRANTS = 0x8000,    // quadrant points of arcs
    HIT_SNAPS = 0xF000,
};

// The nearest hit below the graphic: the squared distance (the distance itself when root is
// nonzero), or -1 for no hit. The nearest point goes into nearest (which also serves as the work
// vertex of the search), the direct child under which the hit lies (or the graphic itself) into
// *hit (when hit is given), and the hit element into the scratch graphic: its first two vertices
// are the segment's start and end, or its first four the arc's control vertices, and it takes the
// hit graphic's kind, unlimited flag and ID. A missing scratch graphic, pick point or nearest
// vertex, and a scratch graphic of kind GK_EED or GK_INSERT, are refused: -1 with the last-result
// code RESULT_NO_SOLUTION. The aperture is in drawing units; methodId names the regen method that
// is asked for the distance of its custom entities (mode HIT_METHOD).
KDDB_API double GraphicGetDistanceEx2(Graphic* graphic, const Vertex* point, const Matrix* matrix,
                                      Vertex* nearest, Graphic* scratch, Graphic** hit, double aperture,
                                      uint16_t mode, uint16_t methodId, int32_t root);
// The same; with a cursor, the graphic's direct children (GF_NORMAL) after the one the cursor
// holds (from the first when it holds null) are tested in ring order and the first that is hit is
// answered and stored in *hit; the cursor then holds it, or null at the end. Repeated calls visit
// every hit child once and then answer -1.
KDDB_API double GraphicGetDistanceEx(Graphic* graphic, Graphic** cursor, const Vertex* point,
                                     const Matrix* matrix, Vertex* nearest, Graphic* scratch, Graphic** hit,
                                     double aperture, uint16_t mode, uint32_t methodId, int32_t root);

// The distance from the point to the graphic (or what lies below it) with the nearest point in
// nearest: GraphicGetDistanceEx2 without matrix or aperture limit, with a scratch graphic of its own,
// method id 0 and the distance itself (root 1); -1 when nothing is found.
KDDB_API double GraphicGetNearestPoint(Graphic* graphic, const Vertex* point, Vertex* nearest, int32_t reserved,
                                      uint16_t mode);

// What a custom entity's regen method is asked in its GetDistance entry point. The eight words it
// receives are: 1 the handle of this request, 2 the mode word, 3 and 4 the low and high halves of
// the aperture's bits, 5 to 8 zero. Its integer answer: -1 no hit, 0 or more the distance (no
// further test), any other negative value: test the entity as a plain graphic.
struct HitTestMethodRequest {
    App* app;
    uint16_t methodId;
    Graphic* graphic;
    const Vertex* point;
    const Matrix* matrix;
    Vertex* nearest;
    Graphic* scratch;
    Graphic** hit;
    double aperture;
    uint16_t mode;
};
// The request of the GetDistance call in progress that received the handle; null otherwise.
KDDB_API const HitTestMethodRequest* HitTestGetMethodRequest(uint32_t handle);
