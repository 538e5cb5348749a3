// Double lines: their named children (cut lines at the ends, gaps in the outline) and the
// geometry of gaps on an outline polyline.
#include "kddb/DoubleLine.h"

#include "DoubleLineInternal.h"
#include "GraphicInternal.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kddb::NextVertex;

// Keeps cut lines and gaps as named child groups of a double line, and cuts gaps out of an outline
// polyline. A cut line is a two-vertex child found by its name; a gap is a three-vertex child
// holding A, M and B in the outline's direction. CreateGap finds that direction by walking the
// outline with short probes through the three points, and DoubleLineSetGap attaches the result.
// DoubleLineMakeGap later hands the stored points to MakeGap, which finds them on an outline again
// and lifts the pen between A and B.
constexpr const char* kStart = "Start";
constexpr const char* kEnd = "End";
constexpr const char* kGap = "Gap";
// Names are read into buffers of this length plus a terminator, so only their first nine
// characters count.
constexpr size_t kNameCompared = 9;
// The bits that cut lines and gaps never carry.
constexpr uint16_t kChildVertexCleared = VF_SELECTOR | VF_LINK | VF_OUTLINE | VF_SNAP | VF_PEN_DOWN;

// Matches by address, so a copy of an end vertex gives no name. The last vertex is the one before
// the first in the ring; on a line with a single vertex, the start wins.
const char* EndName(const Graphic* line, const Vertex* endVertex) {
    if (!line || !endVertex || !line->firstVertex) {
        return nullptr;
    }
    if (endVertex == line->firstVertex) {
        return kStart;
    }
    return endVertex == line->firstVertex->prev ? kEnd : nullptr;
}

// The list is a snapshot: vertices inserted into the outline later do not shift its indices, which
// MakeGap relies on while it edits.
std::vector<Vertex*> VerticesOf(const Graphic* graphic) {
    std::vector<Vertex*> vertices;
    for (Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        vertices.push_back(v);
    }
    return vertices;
}

// The three points of a gap, in the order of their crossing ranks on equal parameters.
enum Who { kWhoB = 0, kWhoM = 1, kWhoA = 2 };

struct Crossing {
    Who who;
    double s; // along the probe, 1 at its point
    double t; // along the outline segment
};

struct Probe {
    Vertex start;
    Vertex end;
};

// The probe starts at the point moved by (dx, dy) and ends at the point itself, so a crossing with
// s near 1 means that the outline passes through the point.
Probe MakeProbe(const Vertex* point, double dx, double dy) {
    Probe probe{};
    probe.start.x = point->x + dx;
    probe.start.y = point->y + dy;
    probe.start.z = point->z;
    probe.end.x = point->x;
    probe.end.y = point->y;
    probe.end.z = point->z;
    return probe;
}

// The crossings of the three probes (indexed by Who) with one outline segment, 0 < t <= 1, in
// order of t; on equal t, B comes before M and A after both.
std::vector<Crossing> SegmentCrossings(const Probe (&probes)[3], const Vertex* from, const Vertex* to) {
    std::vector<Crossing> crossings;
    for (int who = 0; who < 3; ++who) {
        double s = 0.0;
        double t = 0.0;
        // Leaving out t = 0 counts a crossing at a shared vertex once, as the end of the earlier
        // segment and not again as the start of the next.
        if (SegmentsIntersection(&probes[who].start, &probes[who].end, from, to, &s, &t) && t > 0.0 &&
            t <= 1.0) {
            crossings.push_back({static_cast<Who>(who), s, t});
        }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.t != b.t ? a.t < b.t : a.who < b.who; });
    return crossings;
}

// The last three events of a walk.
struct Recent {
    Who who[3];
    int count = 0;
    void Clear() { count = 0; }
    void Push(Who w) {
        if (count == 3) {
            who[0] = who[1];
            who[1] = who[2];
            who[2] = w;
        } else {
            who[count++] = w;
        }
    }
    // False until three events are held, so a freshly cleared window cannot match on old entries.
    bool Is(Who first, Who second, Who third) const {
        return count == 3 && who[0] == first && who[1] == second && who[2] == third;
    }
};

// Takes the other flags from the vertex it follows and sets the pen by itself. The pen flag of a
// vertex governs the segment that ends there, so penDown decides whether the stretch up to the new
// point is drawn.
Vertex* InsertAfter(Graphic* outline, Vertex* after, const Vertex* point, bool penDown) {
    Vertex v{};
    v.x = point->x;
    v.y = point->y;
    v.z = point->z;
    VertexCopyFlags(&v, after);
    v.flags = penDown ? static_cast<uint16_t>(v.flags | VF_PEN_DOWN)
                      : static_cast<uint16_t>(v.flags & ~VF_PEN_DOWN);
    Vertex* inserted = GraphicVertexInsert(outline, after, &v);
    if (!inserted) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    return inserted;
}

void PenUp(Vertex* v) {
    prVertexSetSomeFlags(v, 0, VF_PEN_DOWN);
}

bool PenDown(const Vertex* v) {
    return (v->flags & VF_PEN_DOWN) != 0;
}

} // namespace

namespace kddb {

Graphic* DoubleLineFindChild(Graphic* line, const char* name) {
    if (!line || !name) {
        return nullptr;
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(line, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(line, &cursor, 0, GF_NORMAL)) {
        char info[kNameCompared + 1] = {};
        GraphicGetInfoString(child, info, sizeof info);
        if (std::strncmp(info, name, kNameCompared) == 0) {
            return child;
        }
    }
    return nullptr;
}

// Returns the existing child of that name or adds a new empty group, which the line then owns.
// Null means a null argument or a failure to make, name or add the group.
Graphic* DoubleLineGetOrAddChild(Graphic* line, const char* name) {
    if (Graphic* child = DoubleLineFindChild(line, name)) {
        return child;
    }
    if (!line || !name) {
        return nullptr;
    }
    Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (child) {
        GraphicSetInfoString(child, name);
        char info[kNameCompared + 1] = {};
        GraphicGetInfoString(child, info, sizeof info);
        // The name is read back because a child that did not keep it could never be found again.
        // The test below relies on GraphicDispose clearing the pointer.
        if (std::strncmp(info, name, kNameCompared) != 0 || !GraphicAdd(line, child)) {
            GraphicDispose(&child); // the name could not be kept
        }
    }
    if (!child) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    return child;
}

// Trims from the front, so going from 5 vertices to 2 keeps the last two. Growing needs a template
// and appends it until the count is reached; without one the call returns 0.
int32_t GraphicSetVertexCount(Graphic* graphic, uint32_t count, const Vertex* templateVertex) {
    if (!graphic) {
        return 0;
    }
    while (graphic->vertexCount > count && graphic->firstVertex) {
        Vertex* first = graphic->firstVertex;
        VertexDispose(&first); // takes itself out of the ring
    }
    while (graphic->vertexCount < count) {
        if (!templateVertex || !GraphicVertexAdd(graphic, templateVertex)) {
            return 0;
        }
    }
    return 1;
}

} // namespace kddb

KDDB_API int32_t DoubleLineDeleteCutLine(Graphic* line, const char* name) {
    Graphic* child = kddb::DoubleLineFindChild(line, name);
    if (!child) {
        return 0;
    }
    GraphicDelete(line, child);
    GraphicDispose(&child);
    return 1;
}

KDDB_API int32_t DoubleLineSetCutLine(Graphic* line, const Vertex* endVertex, const Vertex* p1,
                                      const Vertex* p2) {
    const char* name = EndName(line, endVertex);
    if (!name) {
        return 0;
    }
    // A null first point means removal, which succeeds even when there was no cut line to remove.
    if (!p1) {
        DoubleLineDeleteCutLine(line, name);
        return 1;
    }
    if (!p2) {
        return 0; // a cut line needs both ends
    }
    Graphic* child = kddb::DoubleLineGetOrAddChild(line, name);
    if (!child) {
        return 0;
    }
    Vertex* templateVertex = VertexNewEx(0, 0, 0);
    if (!templateVertex) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    // The template only supplies the flags of vertices that have to be added; a child that already
    // has two keeps those and just gets new positions below.
    prVertexSetSomeFlags(templateVertex, 0, kChildVertexCleared);
    int32_t sized = kddb::GraphicSetVertexCount(child, 2, templateVertex);
    VertexDispose(&templateVertex);
    if (!sized) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    Vertex* first = child->firstVertex;
    Vertex* second = NextVertex(child, first);
    VertexSetFrom(first, nullptr, p1->x, p1->y, p1->z);
    VertexSetFrom(second, nullptr, p2->x, p2->y, p2->z);
    GraphicSetDirty(line, 1);
    return 1;
}

// A child with any count other than two vertices is treated as no cut line. On failure neither
// output point is written.
KDDB_API int32_t DoubleLineGetCutLine(Graphic* line, const Vertex* endVertex, Vertex* p1, Vertex* p2) {
    const char* name = EndName(line, endVertex);
    Graphic* child = name ? kddb::DoubleLineFindChild(line, name) : nullptr;
    if (!child || child->vertexCount != 2 || !p1 || !p2) {
        return 0;
    }
    const Vertex* first = child->firstVertex;
    const Vertex* second = NextVertex(child, first);
    VertexSet(p1, first->x, first->y, first->z);
    VertexSet(p2, second->x, second->y, second->z);
    return 1;
}

// Returns a new gap group that is not yet attached, so the caller must add or dispose of it. May
// swap the caller's two pointers so that A to B runs along the outline.
KDDB_API Graphic* CreateGap(Graphic* outline, Vertex** a, Vertex** b, const Vertex* m, const Vertex* d) {
    if (!outline || !outline->firstVertex || !a || !b || !*a || !*b || !m || !d) {
        return nullptr;
    }
    const Probe probes[3] = {MakeProbe(*b, -d->x, -d->y), MakeProbe(m, -d->x, -d->y),
                             MakeProbe(*a, -d->x, -d->y)};
    std::vector<Vertex*> vertices = VerticesOf(outline);
    Recent recent;
    bool forward = false;
    bool found = false;
    // The window survives into the second walk, which completes a run broken by a clearing. If the
    // first walk meets A, a clearing crossing, M and B, the next A gives M, B, A, a forward match.
    for (int walk = 0; walk < 2 && !found; ++walk) {
        for (size_t k = 1; k < vertices.size() && !found; ++k) {
            for (const Crossing& c : SegmentCrossings(probes, vertices[k - 1], vertices[k])) {
                bool atPoint = std::fabs(c.s - 1.0) <= 1e-7;
                // M's probe meeting the outline away from M is passed over before the clearing
                // below; only the probes of A and B can break a run.
                if (c.who == kWhoM && !atPoint) {
                    continue;
                }
                if (!atPoint) {
                    recent.Clear(); // the outline passes between the point and its probe's start
                    continue;
                }
                recent.Push(c.who);
                // The three rotations of A, M, B mean that the outline runs from A over M to B,
                // wherever the walk began. The other three orders mean the reverse.
                if (recent.Is(kWhoA, kWhoM, kWhoB) || recent.Is(kWhoM, kWhoB, kWhoA) ||
                    recent.Is(kWhoB, kWhoA, kWhoM)) {
                    found = forward = true;
                } else if (recent.Is(kWhoA, kWhoB, kWhoM) || recent.Is(kWhoB, kWhoM, kWhoA) ||
                           recent.Is(kWhoM, kWhoA, kWhoB)) {
                    found = true;
                }
                if (found) {
                    break;
                }
            }
        }
    }
    if (!found) {
        return nullptr;
    }
    if (!forward) {
        std::swap(*a, *b);
    }
    Graphic* gap = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!gap) {
        return nullptr;
    }
    // The points go in as A, M, B, the order in which DoubleLineMakeGap reads them back. The casts
    // give the list one element type.
    for (const Vertex* point : {static_cast<const Vertex*>(*a), m, static_cast<const Vertex*>(*b)}) {
        if (!GraphicVertexAdd(gap, point)) {
            GraphicDispose(&gap);
            KDDBSetResult(RESULT_OUT_OF_MEMORY);
            return nullptr;
        }
    }
    return gap;
}

KDDB_API int32_t MakeGap(Graphic* outline, const Vertex* a, const Vertex* b, const Vertex* m) {
    if (!outline || !outline->firstVertex || !a || !b || !m) {
        return 0;
    }
    double dx = b->x - a->x;
    double dy = b->y - a->y;
    // The probes stand at right angles to the direction from A to B, and coinciding points have
    // none.
    if (dx == 0.0 && dy == 0.0) {
        return 0;
    }
    const Probe probes[3] = {MakeProbe(b, -dy, dx), MakeProbe(m, -dy, dx), MakeProbe(a, -dy, dx)};
    std::vector<Vertex*> vertices = VerticesOf(outline);
    Recent recent;
    size_t segmentA = 0;
    size_t segmentB = 0;
    double tA = 0.0;
    double tB = 0.0;
    bool found = false;
    for (int walk = 0; walk < 2 && !found; ++walk) {
        for (size_t k = 1; k < vertices.size() && !found; ++k) {
            for (const Crossing& c : SegmentCrossings(probes, vertices[k - 1], vertices[k])) {
                if (std::fabs(c.s - 1.0) >= 1e-5) {
                    continue;
                }
                // Tested before B is pushed, so the window's last two events must be A and then M.
                // The recorded segment and parameter of A are then those of that same A. Unlike in
                // CreateGap, crossings away from a point are skipped without clearing the window.
                if (c.who == kWhoB && recent.count >= 2 && recent.who[recent.count - 2] == kWhoA &&
                    recent.who[recent.count - 1] == kWhoM) {
                    segmentB = k;
                    tB = c.t;
                    found = true;
                    break;
                }
                if (c.who == kWhoA) {
                    segmentA = k;
                    tA = c.t;
                }
                recent.Push(c.who);
            }
        }
    }
    if (!found) {
        return 0;
    }

    // Segment k runs from vertex k - 1 to vertex k.
    const bool aEndDown = PenDown(vertices[segmentA]);
    const bool bEndDown = PenDown(vertices[segmentB]);
    // With A at 3 and B at 7 on a drawn segment from 0 to 10, the vertices become 0, 3 pen down, 7
    // pen up, 10 pen down, which leaves 0 to 3 and 7 to 10. If the segment is not drawn, there is
    // nothing to cut.
    if (segmentA == segmentB && tA < tB) {
        if (bEndDown) {
            Vertex* atA = InsertAfter(outline, vertices[segmentA - 1], a, true);
            if (!atA || !InsertAfter(outline, atA, b, false)) {
                return 0;
            }
        }
        return 1;
    }
    // With A in segment 1 and B in segment 3, A goes in after vertex 0, vertices 1 and 2 are
    // lifted, and B goes in after vertex 2 with its pen up. Vertex 3 keeps its pen, so drawing
    // resumes at B.
    if (segmentA < segmentB) {
        if (aEndDown && !InsertAfter(outline, vertices[segmentA - 1], a, true)) {
            return 0;
        }
        for (size_t i = segmentA; i < segmentB; ++i) {
            PenUp(vertices[i]);
        }
        if (bEndDown && !InsertAfter(outline, vertices[segmentB - 1], b, false)) {
            return 0;
        }
        return 1;
    }
    // The gap spans the outline's start: only the part from B to A stays.
    for (size_t i = 0; i < segmentB; ++i) {
        PenUp(vertices[i]);
    }
    Vertex* atB = nullptr;
    if (bEndDown && !(atB = InsertAfter(outline, vertices[segmentB - 1], b, false))) {
        return 0;
    }
    if (aEndDown) {
        // When both points lie in one segment, A must follow the new B to keep the outline in
        // order: start, B pen up, A pen down, end. The final loop lifts that end but not the
        // inserted vertices, which are not in the list.
        Vertex* after = segmentA == segmentB && atB ? atB : vertices[segmentA - 1];
        if (!InsertAfter(outline, after, a, true)) {
            return 0;
        }
    }
    for (size_t i = segmentA; i < vertices.size(); ++i) {
        PenUp(vertices[i]);
    }
    return 1;
}

// On success the line owns the gap; on 0 it stays with the caller. Each call adds another child,
// since existing gaps are not looked up.
KDDB_API int32_t DoubleLineSetGap(Graphic* line, Graphic* gap) {
    if (!line || !gap) {
        return 0;
    }
    GraphicSetInfoString(gap, kGap);
    for (Vertex* v = gap->firstVertex; v; v = NextVertex(gap, v)) {
        prVertexSetSomeFlags(v, 0, kChildVertexCleared);
    }
    // The child goes in while the line is a plain group; the line keeps its own method, and one
    // without a method becomes a double line of the current App.
    uint16_t method = line->regenMethod;
    line->regenMethod = 0;
    Graphic* added = GraphicAdd(line, gap);
    // Restored before the result is checked, so that a failed add does not leave the line without
    // its method.
    line->regenMethod = method ? method : RegenMethodFromName(AppGetCurrentApp(), "KDW25DBLLINE");
    if (!added) {
        return 0;
    }
    GraphicSetExtentsDirty(line, 1);
    GraphicSetDirty(line, 1);
    return 1;
}

KDDB_API int32_t DoubleLineCreateGap(Graphic* line, const Vertex* a, const Vertex* b, const Vertex* m,
                                     const Vertex* d) {
    Graphic* outline = nullptr;
    Graphic* cursor = nullptr;
    if (line) {
        // The first generated child serves as the outline. With a null line or no such child,
        // CreateGap gets null and the call returns 0.
        outline = GraphicFirst(line, &cursor, 0, GF_GENERATED);
    }
    // The casts only satisfy CreateGap's signature: it may swap these local pointers but does not
    // write to the vertices, and the caller's own pointers stay as they were.
    Vertex* first = const_cast<Vertex*>(a);
    Vertex* last = const_cast<Vertex*>(b);
    Graphic* gap = CreateGap(outline, &first, &last, m, d);
    if (!gap) {
        return 0;
    }
    if (!DoubleLineSetGap(line, gap)) {
        GraphicDispose(&gap);
        return 0;
    }
    return 1;
}

KDDB_API int32_t DoubleLineMakeGap(Graphic* outline, Graphic* gap) {
    if (!gap || gap->vertexCount != 3) {
        return 0;
    }
    const Vertex* a = gap->firstVertex;
    const Vertex* m = NextVertex(gap, a);
    const Vertex* b = NextVertex(gap, m);
    // MakeGap takes the middle point last, unlike the stored order A, M, B.
    return MakeGap(outline, a, b, m);
}
