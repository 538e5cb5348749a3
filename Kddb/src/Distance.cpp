// Distances from a pick point to segments and lines within an aperture.
#include "kddb/Distance.h"

#include "kddb/Vertex.h"

#include <cmath>

namespace {

// Measures the distance from a pick point to a segment or an endless line and answers -1 unless it
// is below the aperture. The segment form can then move its answer to an endpoint or the midpoint,
// as the snap bits of the mode ask. The squared forms run the plain ones. A result point gets a
// new x and y and keeps its z.
constexpr uint32_t kSnapEndPoints = 0x1000;
constexpr uint32_t kSnapMidPoints = 0x4000;
constexpr uint32_t kSnapAny = 0xF000;

void Put(Vertex* out, double x, double y) {
    if (out) {
        VertexSet(out, x, y, out->z);
    }
}

// Lets the miss value -1 through unchanged, since its square, 1, would read as a hit.
double Squared(double distance) {
    return distance == -1.0 ? -1.0 : distance * distance;
}

} // namespace

KDDB_API double SegmentGetDistance(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                   double aperture, uint32_t mode) {
    if (!a || !b || !point) {
        return -1.0;
    }
    if ((mode & kSnapAny) && !(mode & (kSnapEndPoints | kSnapMidPoints))) {
        return -1.0; // only targets that a segment does not have were asked for
    }
    double dx = b->x - a->x;
    double dy = b->y - a->y;
    double wx = point->x - a->x;
    double wy = point->y - a->y;
    double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0.0) {
        double r = std::hypot(wx, wy);
        // Negated so that a NaN distance or aperture also counts as a miss.
        if (!(r < aperture)) {
            return -1.0;
        }
        Put(out, a->x, a->y);
        return r;
    }

    double length = std::sqrt(lengthSquared);
    double s = (dx * wx + dy * wy) / length;
    double distA = std::hypot(wx, wy);
    double distB = std::hypot(point->x - b->x, point->y - b->y);
    double answer;
    double nearX;
    double nearY;
    // For a (0,0), b (10,0) and point (3,4), s is 3 and the distance 40 / 10 = 4. For point
    // (13,4), s is 13, past the end, so b answers with 5.
    if (s < 0) {
        answer = distA;
        nearX = a->x;
        nearY = a->y;
    } else if (s > length) {
        answer = distB;
        nearX = b->x;
        nearY = b->y;
    } else {
        answer = std::fabs(dy * wx - dx * wy) / length;
        nearX = a->x + (s / length) * dx;
        nearY = a->y + (s / length) * dy;
    }
    if (!(answer < aperture)) {
        return -1.0;
    }
    Put(out, nearX, nearY);

    if (mode & (kSnapEndPoints | kSnapMidPoints)) {
        // Starts above every candidate's distance, so the first target offered wins and a later
        // one must be strictly closer. The aperture was tested against the segment alone, so a
        // snapped distance may exceed it.
        double limit = 2.0 * std::fmax(distA, distB);
        // Pen down on either vertex offers both ends; otherwise each needs its own snap flag.
        bool penDown = ((a->flags | b->flags) & VF_PEN_DOWN) != 0;
        bool offerA = penDown || (a->flags & VF_SNAP);
        bool offerB = penDown || (b->flags & VF_SNAP);
        if (mode & kSnapMidPoints) {
            double mx = (a->x + b->x) / 2.0;
            double my = (a->y + b->y) / 2.0;
            double distM = std::hypot(point->x - mx, point->y - my);
            if (distM < limit && offerA && offerB) {
                Put(out, mx, my);
                limit = distM;
                answer = distM;
            }
        }
        if (mode & kSnapEndPoints) {
            if (distA < limit && offerA) {
                Put(out, a->x, a->y);
                limit = distA;
                answer = distA;
            }
            if (distB < limit && offerB) {
                Put(out, b->x, b->y);
                answer = distB;
            }
        }
    }
    return answer;
}

KDDB_API double SegmentGetDistanceSQR(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                      double apertureSquared, uint32_t mode) {
    return Squared(SegmentGetDistance(a, b, point, out, std::sqrt(apertureSquared), mode));
}

KDDB_API double LineGetDistance(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                double aperture) {
    if (!a || !b || !point) {
        return -1.0;
    }
    double dx = b->x - a->x;
    double dy = b->y - a->y;
    double wx = point->x - a->x;
    double wy = point->y - a->y;
    double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0.0) {
        double r = std::hypot(wx, wy);
        if (!(r < aperture)) {
            return -1.0;
        }
        Put(out, a->x, a->y);
        return r;
    }
    double h = std::fabs(dy * wx - dx * wy) / std::sqrt(lengthSquared);
    if (!(h < aperture)) {
        return -1.0;
    }
    // Not clamped to the segment: for a (0,0), b (10,0) and point (13,4), k is 1.3 and the foot
    // (13,0).
    double k = (dx * wx + dy * wy) / lengthSquared;
    Put(out, a->x + k * dx, a->y + k * dy);
    return h;
}

KDDB_API double LineGetDistanceSQR(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                   double apertureSquared) {
    return Squared(LineGetDistance(a, b, point, out, std::sqrt(apertureSquared)));
}
