// Clipping of line work against a text box or a cutting outline: the gaps that dimensions leave
// around their text and that double lines leave at their junctions.
#include "ArcInternal.h"
#include "kddb/Extents.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"

#include <cfloat>
#include <cmath>

using namespace kddb;

namespace {

// Cuts gaps into drawn segments where they pass through a text box or a closed cutting outline.
// SegmentClipToText and ArcClipToText just measure: they report the lowest and highest position at
// which a line or an arc meets the four sides. GraphicClipToText and GraphicClipToGraphic find the
// same interval for each drawn segment of a vertex ring and hand it to CutSegment, which edits the
// ring. VF_PEN_DOWN on a vertex says that the segment ending there is drawn, so a gap is made from
// flags and added vertices, and no vertex is taken out.
constexpr int kCutterVertices = 19;

// The four sides of a text box: vertices 1-2, 2-3, 3-4 and 4-5; false without vertex 5.
bool TextSides(const Graphic* text, const Vertex* corners[5]) {
    for (int i = 0; i < 5; ++i) {
        corners[i] = RingVertexAt(text, i + 1);
        if (!corners[i]) {
            return false;
        }
    }
    return true;
}

bool BoxesTouch(Graphic* a, Graphic* b) {
    const Extents* ea = GraphicGetExtentsSel(a, 0);
    const Extents* eb = GraphicGetExtentsSel(b, 0);
    if (!ExtentsValid(ea) || !ExtentsValid(eb)) {
        return false;
    }
    return ea->x1 <= eb->x2 && ea->x2 >= eb->x1 && ea->y1 <= eb->y2 && ea->y2 >= eb->y1;
}

// Cuts the segment from start to end (the end's successor in the ring) for [tmin, tmax]: the part
// inside is left undrawn. Returns the number of vertices inserted at tmin (0 or 1).
int CutSegment(Graphic* graphic, Vertex* start, Vertex* end, double tmin, double tmax, uint16_t flags) {
    const double sx = start->x;
    const double sy = start->y;
    const double sz = start->z;
    auto pointAt = [&](double t, uint16_t pointFlags) {
        Vertex v{};
        v.flags = pointFlags;
        v.x = sx + t * (end->x - sx);
        v.y = sy + t * (end->y - sy);
        v.z = sz + t * (end->z - sz);
        return v;
    };
    int inserted = 0;
    Vertex* cursor = start;
    // From x 0 to 10 with tmin 0.3 and tmax 0.6, a drawn vertex goes in at 3 and an undrawn one at
    // 6; the end at 10 keeps its pen flag, so 0 to 3 and 6 to 10 stay visible. With tmin at or
    // below 0 the gap begins at start and needs no entry vertex.
    if (tmin > 0) {
        Vertex entry = pointAt(tmin, static_cast<uint16_t>(flags | VF_PEN_DOWN));
        if (Vertex* added = GraphicVertexInsert(graphic, cursor, &entry)) {
            cursor = added;
            inserted = 1;
        }
    }
    if (tmax >= 1) {
        end->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
    } else {
        Vertex exit = pointAt(tmax, static_cast<uint16_t>(flags & ~VF_PEN_DOWN));
        GraphicVertexInsert(graphic, cursor, &exit);
    }
    return inserted;
}

bool Clippable(Graphic* graphic) {
    return graphic && graphic->kind != GK_DATA && graphic->kind != GK_EED;
}

} // namespace

KDDB_API int32_t SegmentClipToText(const Vertex* p1, const Vertex* p2, Graphic* text, double* tmin,
                                   double* tmax) {
    const Vertex* corners[5];
    if (!p1 || !p2 || !text || !TextSides(text, corners)) {
        return 0;
    }
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (int i = 0; i < 4; ++i) {
        double t = 0;
        double u = -1;
        // t may fall outside 0 to 1, since the check below is on u, the place along the side: a
        // segment wholly inside the box gets low below 0 and high above 1. u starts at -1 so that
        // a side for which the call sets nothing is passed over.
        SegmentsIntersection(p1, p2, corners[i], corners[i + 1], &t, &u);
        if (u >= 0 && u <= 1) {
            low = std::fmin(low, t);
            high = std::fmax(high, t);
        }
    }
    if (tmin) {
        *tmin = low;
    }
    if (tmax) {
        *tmax = high;
    }
    // The outputs are written even when the answer is 0: for a line from 0 to 10 and a box from 12
    // to 15 they hold 1.2 and 1.5, and with no side met DBL_MAX and -DBL_MAX.
    return low <= 1 && high >= 0 ? 1 : 0;
}

KDDB_API int32_t ArcClipToText(const Vertex* centre, double radius, double start, double end, Graphic* text,
                               double* amin, double* amax) {
    const Vertex* corners[5];
    double low = DBL_MAX;
    double high = -DBL_MAX;
    int32_t crossings = 0;
    if (centre && text && TextSides(text, corners)) {
        for (int i = 0; i < 4; ++i) {
            double a[2] = {0, 0};
            int32_t n =
                ArcSegmentIntersection(centre, radius, start, end, corners[i], corners[i + 1], &a[0], &a[1]);
            for (int k = 0; k < n; ++k) {
                // Angles are related to start before they are compared, because the raw angles of
                // an arc that runs through zero do not sort in the order of its sweep.
                double angle = RaiseAngleTo(a[k], start);
                low = std::fmin(low, angle);
                high = std::fmax(high, angle);
            }
            crossings += n;
        }
    }
    if (amin) {
        *amin = low;
    }
    if (amax) {
        *amax = high;
    }
    return crossings;
}

KDDB_API void GraphicClipToText(Graphic* graphic, Graphic* text) {
    const Vertex* corners[5];
    if (!Clippable(graphic) || !text || !TextSides(text, corners) || !BoxesTouch(graphic, text) ||
        graphic->kind != GK_GROUP) {
        return;
    }
    Vertex* next = nullptr;
    for (Vertex* start = graphic->firstVertex; start; start = next) {
        // The successor is taken before the cut, so the vertices that CutSegment inserts are not
        // visited and cut again.
        next = RingNext(graphic, start);
        Vertex* end = next;
        if (!end || !(end->flags & VF_PEN_DOWN)) {
            continue;
        }
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (int i = 0; i < 4; ++i) {
            double t = 0;
            double u = -1;
            int32_t meets = SegmentsIntersection(start, end, corners[i], corners[i + 1], &t, &u);
            if (meets || (u >= 0 && u <= 1)) {
                low = std::fmin(low, t);
                high = std::fmax(high, t);
            }
        }
        // Equal low and high mean a touch at one point, such as a corner, which leaves no gap.
        if (low < high && low <= 1 && high >= 0) {
            CutSegment(graphic, start, end, low, high, VF_DEFAULT);
        }
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        GraphicClipToText(child, text);
    }
}

KDDB_API int32_t GraphicClipToGraphic(Graphic* graphic, Graphic* cutter) {
    if (!Clippable(graphic) || !cutter || !cutter->firstVertex || !BoxesTouch(graphic, cutter) ||
        graphic->kind != GK_GROUP || !graphic->firstVertex) {
        return 0;
    }
    // The outline: at most the first vertices of the cutter, closed back to the first.
    const Vertex* outline[kCutterVertices + 1];
    int count = 0;
    for (Vertex* v = cutter->firstVertex; v && count < kCutterVertices; v = RingNext(cutter, v)) {
        outline[count++] = v;
    }
    outline[count] = outline[0];

    const uint16_t flags = graphic->firstVertex->flags;
    int32_t changes = 0;
    Vertex* next = nullptr;
    for (Vertex* start = graphic->firstVertex; start; start = next) {
        next = RingNext(graphic, start);
        Vertex* end = next;
        if (!end || !(end->flags & VF_PEN_DOWN)) {
            continue;
        }
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (int i = 0; i < count; ++i) {
            double t = 0;
            double u = -1;
            SegmentsIntersection(start, end, outline[i], outline[i + 1], &t, &u);
            // The lowest and highest crossing bound a single gap, so a concave outline crossed at
            // 0.2, 0.4, 0.6 and 0.8 also blanks the stretch from 0.4 to 0.6.
            if (u > -1e-10 && u < 1.0000000001) {
                low = std::fmin(low, t);
                high = std::fmax(high, t);
            }
        }
        if (low < high && low <= 1 && high >= 0) {
            // A cut counts 2 when it begins with an inserted vertex and 1 when it begins at the
            // segment's start.
            changes += CutSegment(graphic, start, end, low, high, flags) + 1;
        }
    }
    return changes;
}
