// The arc side of associativity: link vertices on an arc and their upkeep when its shape changes.
#include "ArcInternal.h"
#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <cmath>

using namespace kddb;

namespace {

// These bits are taken off each copied link vertex, so the copy carries VF_LINK without the snap,
// selector and outline roles that its source vertex may have had.
constexpr uint16_t kLinkOnlyMask = VF_SNAP | VF_SELECTOR | VF_OUTLINE;

// The direction of (x, y) seen from the origin; 0 for the origin itself.
double Direction(double x, double y) {
    return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
}

// Two directions agree under the engine's tolerance, also across the +-pi seam.
bool SameDirection(double a, double b) {
    if (DoubleVsDouble(&a, &b) == 0) {
        return true;
    }
    // atan2 gives almost opposite numbers on the two sides of the negative x axis, so pi and -pi
    // name one direction. Their gap is a whole turn, which is why it is compared with kTwoPi.
    double gap = std::fabs(a - b);
    double turn = kTwoPi;
    return DoubleVsDouble(&gap, &turn) == 0;
}

// Ring places 0 to 3 hold the centre, start, end and second-axis vertices, so the search for link
// vertices starts at 4. A point that coincides with a control vertex is therefore not reported as
// already linked.
bool IsLinkPointOf(const Graphic* arc, const Vertex* point) {
    for (Vertex* v = RingVertexAt(arc, 4); v; v = RingNext(arc, v)) {
        if (VertexEqual(v, point)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Works in the ellipse's own axes: the offset from the centre is turned back by the rotation,
// tested against the ellipse equation, and then its angle is tested against the span. Returns 0
// when the arc cannot be brought up to date or lacks its four control vertices.
int32_t kddb::VertexOnArc(Graphic* arc, const Vertex* point) {
    if (!ArcDataOf(arc) || !point || !ArcUpdate(arc) || !RingVertexAt(arc, 3)) {
        return 0;
    }
    const ArcData& data = *ArcDataOf(arc);
    const Vertex* centre = RingVertexAt(arc, 0);
    double major = data.major;
    double minor = data.minor;
    double c = std::cos(data.rotation);
    double s = std::sin(data.rotation);
    double dx = point->x - centre->x;
    double dy = point->y - centre->y;
    double u = c * dx + s * dy;
    double v = c * dy - s * dx;
    if (major == 0.0) {
        return std::fabs(v) < minor ? 1 : 0;
    }
    if (minor == 0.0) {
        return std::fabs(u) < major ? 1 : 0;
    }
    // This is the ellipse equation multiplied through by both squared semi-axes, which avoids a
    // division. With major 4 and minor 2, the point u = 0, v = 2 gives 64 on both sides.
    double lhs = (major * v) * (major * v) + (minor * u) * (minor * u);
    double rhs = (major * minor) * (major * minor);
    if (AbsDoubleVsDouble(&lhs, &rhs) != 0) {
        return 0;
    }
    double from = data.start;
    double to = data.end;
    if (!ArcIsComplete(arc)) {
        from -= 1e-10;
        to += 1e-10;
    }
    // The parameter angle of the ellipse, not the plain direction of the point: u = major cos(phi)
    // and v = minor sin(phi), so scaling by the opposite axis leaves a common factor that atan2
    // ignores.
    double phi = Direction(minor * u, major * v);
    // A flipped arc runs the other way round, so its bounds trade places to give a span of rising
    // angles.
    if (data.flipped) {
        std::swap(from, to);
    }
    // Makes the span rise through the seam: 0.75 pi to -0.75 pi becomes 0.75 pi to 1.25 pi. Equal
    // bounds become a whole turn.
    if (to <= from) {
        to += kTwoPi;
    }
    // A point below the span is tried one turn on: this also joins the two sides of the -pi/pi seam.
    if (phi < from) {
        phi += kTwoPi;
    }
    return from <= phi && phi <= to ? 1 : 0;
}

int32_t kddb::ArcAddLinkVertices(Graphic* arc, Graphic* associate) {
    if (!arc || !associate || arc->kind != GK_ARC || (arc->flags & GF_GENERATED) || !RingVertexAt(arc, 3)) {
        return 0;
    }
    int32_t added = 0;
    const Vertex* centre = RingVertexAt(arc, 0);
    for (Vertex* v = associate->firstVertex; v; v = RingNext(associate, v)) {
        if (!(v->flags & VF_LINK)) {
            continue;
        }
        if (!VertexEqual(v, centre) && !VertexOnArc(arc, v)) {
            continue;
        }
        // The test sees the copies added earlier in this loop too, so two link points at one place
        // in the associate yield a single vertex on the arc.
        if (IsLinkPointOf(arc, v)) {
            continue;
        }
        Vertex* copy = GraphicVertexAdd(arc, v);
        if (!copy) {
            break;
        }
        copy->flags = static_cast<uint16_t>((copy->flags | VF_LINK) & ~kLinkOnlyMask);
        ++added;
    }
    return added;
}

// Call this after the arc's shape has changed. Link vertices still at the centre or on the arc
// stay; the others slide along their ray from the centre onto the arc, or are removed when the arc
// does not meet that ray.
KDDB_API void ArcUpdateLinkVertices(Graphic* arc) {
    if (!ArcDataOf(arc) || !ArcUpdate(arc)) {
        return;
    }
    Vertex* next = nullptr;
    for (Vertex* v = RingVertexAt(arc, 4); v; v = next) {
        // The successor is fetched first, because the vertex may be disposed of below and could no
        // longer lead to it.
        next = RingNext(arc, v);
        const Vertex* centre = RingVertexAt(arc, 0);
        if (VertexEqual(v, centre) || VertexOnArc(arc, v)) {
            continue;
        }
        double p1[2] = {0, 0};
        double p2[2] = {0, 0};
        // Bit 1 of the code says that p1 is usable and bit 2 that p2 is. The line through the
        // centre can meet the arc on both sides, so the directions are compared to keep the vertex
        // on its own side.
        int32_t code = lineXell(&centre->x, &centre->y, &v->x, &v->y, arc, p1, p2);
        double theta = Direction(v->x - centre->x, v->y - centre->y);
        bool first = (code & 1) && SameDirection(Direction(p1[0] - centre->x, p1[1] - centre->y), theta);
        bool second = (code & 2) && SameDirection(Direction(p2[0] - centre->x, p2[1] - centre->y), theta);
        // With both points reported, p2 is taken whenever p1 lies in another direction. With a
        // single point, that point must match the direction of the vertex. The z of the vertex is
        // kept in each case.
        if (first || (code == 3 && !first)) {
            const double* to = first ? p1 : p2;
            VertexSet(v, to[0], to[1], v->z);
        } else if (second) {
            VertexSet(v, p2[0], p2[1], v->z);
        } else {
            VertexDispose(&v); // takes itself out of the arc's ring
        }
    }
}
