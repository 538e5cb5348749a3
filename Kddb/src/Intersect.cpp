// Intersections of segments, circular arcs and the ellipses of arc graphics, and the quadratic
// solver they share.
#include "kddb/Intersect.h"

#include "ArcInternal.h"
#include "kddb/Arc.h"
#include "kddb/Kddb.h"

#include <cmath>
#include <utility>

using namespace kddb;

namespace {

// Solves a line against another line, a full circle or a full ellipse first, and then decides
// which hits count. The two circle functions shift the segment to the circle's centre, take both
// hits from CutCircle and test them against the segment and the angle span. The two ellipse
// functions use CutEllipse, which scales the ellipse to a circle and calls SolveQuadratic; they
// treat their two points as an endless line. No state is kept between calls. The circle functions
// return a number of hits, while lineXell and lineXarc return a bit mask.
constexpr double kParamLow = 1e-14;
// The window from 1e-14 to just over 1 leaves out a crossing exactly at a segment's start and
// takes one at its end. In a chain of segments, a crossing at a joint therefore counts for the
// segment that ends there.
constexpr double kParamHigh = 1.00000000000001;

// The origin is handled apart because atan2 of signed zeros can give pi or -pi instead of 0.
double Direction(double x, double y) {
    return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
}

// The line of a segment against a circle about the origin (a and b are the segment's ends
// relative to the centre): false when it misses or only touches. t1 is the point at +k along
// the normalised direction from the foot, t2 the one at -k; point() gives a point's position.
struct CircleCut {
    double nx, ny, h, sa, sb, t1, t2;
    // Interpolates the position s along the direction between sa and sb, then adds the foot of the
    // perpendicular, which is h times (-ny, nx).
    void Point(double t, double& x, double& y) const {
        double s = t * sb + (1.0 - t) * sa;
        x = s * nx - h * ny;
        y = s * ny + h * nx;
    }
};

bool CutCircle(double ax, double ay, double bx, double by, double radius, double minLength, CircleCut& cut) {
    double dx = bx - ax;
    double dy = by - ay;
    double length = std::hypot(dx, dy);
    if (length <= minLength) {
        return false;
    }
    cut.nx = dx / length;
    cut.ny = dy / length;
    cut.h = ay * cut.nx - ax * cut.ny;
    // The direction is turned so that h is not negative. This makes t1 and t2 depend on the line
    // and not on the order of its ends: from (-8,3) to (8,3) with radius 5, t1 is 0.75, and with
    // the ends exchanged it is 0.25, but both mean the point (4,3). So t1 is not necessarily the
    // smaller parameter.
    if (cut.h < 0) {
        cut.h = -cut.h;
        cut.nx = -cut.nx;
        cut.ny = -cut.ny;
    }
    if (radius <= cut.h) {
        return false;
    }
    cut.sa = ax * cut.nx + ay * cut.ny;
    cut.sb = bx * cut.nx + by * cut.ny;
    double k = std::sqrt(radius * radius - cut.h * cut.h);
    // The divisor is plus or minus the segment's length, so the length test above also keeps this
    // division from zero.
    cut.t1 = (cut.sa - k) / (cut.sa - cut.sb);
    cut.t2 = (cut.sa + k) / (cut.sa - cut.sb);
    return true;
}

bool OnSegment(double t) {
    return t >= 0.0 && t <= 1.0;
}

// The line through two points against the arc's full ellipse, in the ellipse's frame with its
// major direction scaled to a circle of radius minor. Roots come back mapped to drawing
// coordinates; frame coordinates (p along major, v along minor) for the span test of lineXarc.
struct EllipseCut {
    int32_t roots = 0;
    double point[2][2]{};
    double frame[2][2]{};
};

EllipseCut CutEllipse(double x1, double y1, double x2, double y2, Graphic* arc) {
    EllipseCut cut;
    double major = ArcGetMajor(arc);
    double minor = ArcGetMinor(arc);
    double rotation = ArcGetRotation(arc);
    const Vertex* centre = ArcGetCenter(arc);
    // The scaling below divides by both half axes, so a degenerate ellipse is given up here with
    // no roots.
    if (!centre || major == 0.0 || minor == 0.0 || !std::isfinite(major) || !std::isfinite(minor)) {
        return cut;
    }
    double c = std::cos(rotation);
    double s = std::sin(rotation);
    double cx = centre->x;
    double cy = centre->y;
    // Multiplying the major coordinate by minor / major makes the ellipse a circle. With major 4
    // and minor 2, the line from (0,0) to (8,0) gets u from 0 to 4, the roots u = 2 and -2, and
    // after scaling back the points at 4 and -4.
    double ua = ((c * (x1 - cx) + s * (y1 - cy)) / major) * minor;
    double va = c * (y1 - cy) - s * (x1 - cx);
    double ub = ((c * (x2 - cx) + s * (y2 - cy)) / major) * minor;
    double vb = c * (y2 - cy) - s * (x2 - cx);
    double w = vb - va;
    double d = ua - ub;
    double e = ua * w + va * d;
    double u[2];
    double v[2];
    // The line is w * u + d * v = e. The unknown with the larger coefficient is eliminated, so
    // that the later division is by the larger of the two and steep and flat lines are equally
    // exact.
    if (std::fabs(w) <= std::fabs(d)) {
        // Here w is no larger than d, so both are zero: the two points coincide and define no
        // line.
        if (d == 0.0) {
            return cut;
        }
        cut.roots = SolveQuadratic(w * w + d * d, -2.0 * e * w, e * e - minor * minor * d * d, &u[0], &u[1]);
        for (int i = 0; i < cut.roots; ++i) {
            v[i] = (e - w * u[i]) / d;
        }
    } else {
        cut.roots = SolveQuadratic(w * w + d * d, -2.0 * e * d, e * e - minor * minor * w * w, &v[0], &v[1]);
        for (int i = 0; i < cut.roots; ++i) {
            u[i] = (e - d * v[i]) / w;
        }
    }
    for (int i = 0; i < cut.roots; ++i) {
        double p = u[i] * major / minor;
        cut.frame[i][0] = p;
        cut.frame[i][1] = v[i];
        cut.point[i][0] = c * p - s * v[i] + cx;
        cut.point[i][1] = s * p + c * v[i] + cy;
    }
    return cut;
}

void CopyPoint(const double from[2], double* to) {
    if (to) {
        to[0] = from[0];
        to[1] = from[1];
    }
}

} // namespace

// The factor a must not be zero. With a positive a, x1 is the larger root: 1, -3, 2 gives a
// discriminant of 1, x1 = 2 and x2 = 1. A single root is written to both outputs; without a root
// they stay untouched.
int32_t kddb::SolveQuadratic(double a, double b, double c, double* x1, double* x2) {
    double disc = b * b - 4.0 * a * c;
    // A discriminant that is negative only by rounding, measured against b * b, counts as a
    // touching line with one root.
    if (disc < -1e-14 * b * b) {
        return 0;
    }
    if (disc < 0) {
        disc = 0;
    }
    if (disc == 0) {
        *x1 = *x2 = -b / (2.0 * a);
        return 1;
    }
    double root = std::sqrt(disc);
    *x1 = (root - b) / (2.0 * a);
    *x2 = -(root + b) / (2.0 * a);
    return 2;
}

// Adds whole turns only, never subtracts, so an angle already at or above the bound comes back
// unchanged: -pi/2 with the bound pi becomes 3pi/2.
double kddb::RaiseAngleTo(double angle, double bound) {
    // A few turns step by step, as an angle from a drawing normally needs; far-off angles (from a
    // damaged file) in one step, so that no loop can stall on them.
    for (int i = 0; i < 8 && angle < bound; ++i) {
        angle += kTwoPi;
    }
    if (angle < bound && std::isfinite(angle) && std::isfinite(bound)) {
        angle += std::ceil((bound - angle) / kTwoPi) * kTwoPi;
        // Rounding can leave the sum just below the bound; callers rely on a finite result not
        // being below it.
        if (angle < bound) {
            angle = bound;
        }
    }
    return angle;
}

KDDB_API int32_t SegmentsIntersection(const Vertex* p1, const Vertex* p2, const Vertex* q1, const Vertex* q2,
                                      double* t, double* u) {
    if (!p1 || !p2 || !q1 || !q2) {
        return 0;
    }
    double dx = p2->x - p1->x;
    double dy = p2->y - p1->y;
    double ex = q2->x - q1->x;
    double ey = q2->y - q1->y;
    double wx = q1->x - p1->x;
    double wy = q1->y - p1->y;
    double den = dy * ex - dx * ey;
    // The determinant is the product of both lengths and the sine of the angle between them, so
    // parallel and very short segments end here. The negated test also catches NaN.
    if (!(std::fabs(den) > 1e-7)) {
        return 0;
    }
    // For (0,0)-(4,0) and (1,-1)-(1,3) the determinant is -16 and both parameters are -4 / -16 =
    // 0.25. They are handed out even when they lie outside the segments and the result is 0.
    double tt = (wy * ex - wx * ey) / den;
    double uu = (wy * dx - wx * dy) / den;
    if (t) {
        *t = tt;
    }
    if (u) {
        *u = uu;
    }
    return tt >= kParamLow && tt <= kParamHigh && uu >= kParamLow && uu <= kParamHigh ? 1 : 0;
}

KDDB_API int32_t SegmentArcIntersection(const Vertex* p1, const Vertex* p2, const Vertex* centre,
                                        double radius, double start, double end, double* t1, double* t2) {
    if (!p1 || !p2 || !centre) {
        return 0;
    }
    CircleCut cut{};
    if (!CutCircle(p1->x - centre->x, p1->y - centre->y, p2->x - centre->x, p2->y - centre->y, radius, 1e-7,
                   cut)) {
        return 0;
    }
    double ts[2] = {cut.t1, cut.t2};
    // Both parameters are written before they are tested. For (0,0)-(10,0) and a circle of radius
    // 5 about (0,0), t1 is 0.5 and t2 is -0.5, so the returned count tells how many are valid.
    if (t1) {
        *t1 = cut.t1;
    }
    if (t2) {
        *t2 = cut.t2;
    }
    bool counts[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (!OnSegment(ts[i])) {
            continue;
        }
        double x;
        double y;
        cut.Point(ts[i], x, y);
        double angle = Direction(x, y);
        // One turn lifts any direction to the span as long as start is not above pi.
        if (angle < start) {
            angle += kTwoPi;
        }
        counts[i] = angle <= end;
    }
    // A single valid hit is moved to the first output, so that a caller with the count 1 can read
    // t1.
    if (counts[1] && !counts[0]) {
        if (t1 && t2) {
            std::swap(*t1, *t2);
        } else if (t1) {
            *t1 = cut.t2;
        }
    }
    return (counts[0] ? 1 : 0) + (counts[1] ? 1 : 0);
}

KDDB_API int32_t ArcSegmentIntersection(const Vertex* centre, double radius, double start, double end,
                                        const Vertex* p1, const Vertex* p2, double* a1, double* a2) {
    if (!p1 || !p2 || !centre) {
        return 0;
    }
    CircleCut cut{};
    if (!CutCircle(p1->x - centre->x, p1->y - centre->y, p2->x - centre->x, p2->y - centre->y, radius, 0.0,
                   cut)) {
        return 0;
    }
    double ts[2] = {cut.t1, cut.t2};
    double angles[2] = {0, 0};
    bool counts[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (!OnSegment(ts[i])) {
            continue;
        }
        double x;
        double y;
        cut.Point(ts[i], x, y);
        angles[i] = RaiseAngleTo(Direction(x, y), start);
        counts[i] = angles[i] <= end;
        // Unlike the parameters of SegmentArcIntersection, an angle is written only if its hit
        // lies on the segment; otherwise the output keeps its old value, unless the exchange below
        // overwrites it.
        double* out = i == 0 ? a1 : a2;
        if (out) {
            *out = angles[i];
        }
    }
    if (counts[1] && !counts[0]) {
        if (a1) {
            *a1 = angles[1];
        }
        if (a2) {
            *a2 = angles[0];
        }
    }
    return (counts[0] ? 1 : 0) + (counts[1] ? 1 : 0);
}

KDDB_API int32_t lineXell(const double* x1, const double* y1, const double* x2, const double* y2,
                          Graphic* arc, double* point1, double* point2) {
    if (!x1 || !y1 || !x2 || !y2 || !ArcGetCenter(arc)) {
        return 0;
    }
    EllipseCut cut = CutEllipse(*x1, *y1, *x2, *y2, arc);
    if (cut.roots >= 1) {
        CopyPoint(cut.point[0], point1);
    }
    if (cut.roots == 2) {
        CopyPoint(cut.point[1], point2);
        // Bit 0 stands for point1 and bit 1 for point2, so two roots give 3 and one root gives 1.
        return 3;
    }
    return cut.roots;
}

KDDB_API int32_t lineXarc(const double* x1, const double* y1, const double* x2, const double* y2,
                          Graphic* arc, double* point1, double* point2) {
    if (!x1 || !y1 || !x2 || !y2 || !ArcGetCenter(arc)) {
        return 0;
    }
    double major = ArcGetMajor(arc);
    double minor = ArcGetMinor(arc);
    double start = ArcGetStart(arc);
    double end = ArcGetEnd(arc);
    if (DoubleVsDouble(&major, &minor) != 0) {
        // On a true ellipse the stored angles are ellipse parameters, while hits are compared by
        // direction. With major 4 and minor 2, the parameter pi/4 becomes atan2(1.41, 2.83), about
        // 0.46.
        auto polar = [&](double phi) {
            double y = minor * std::sin(phi);
            double x = major * std::cos(phi);
            return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
        };
        start = polar(start);
        end = polar(end);
    }
    if (ArcIsFlipped(arc)) {
        std::swap(start, end);
    }
    // The end before the added turn is kept because it tells whether the span wraps.
    double end0 = end;
    if (end <= start) {
        end += kTwoPi;
    }
    double low = start - 1e-7;
    double high = end + 1e-7;

    EllipseCut cut = CutEllipse(*x1, *y1, *x2, *y2, arc);
    int32_t mask = cut.roots == 2 ? 3 : cut.roots;
    bool complete = ArcIsComplete(arc) != 0;
    double* outs[2] = {point1, point2};
    for (int i = 0; i < cut.roots; ++i) {
        double angle = Direction(cut.frame[i][0], cut.frame[i][1]);
        // Below the span: one turn on. For a span that does not wrap this only joins the two sides
        // of the -pi/pi seam.
        if (angle < low && (end0 <= start || angle + kTwoPi <= high)) {
            angle += kTwoPi;
        }
        // A point is handed out even if its bit is cleared next, so callers must go by the mask.
        CopyPoint(cut.point[i], outs[i]);
        if (!complete && (angle < low || angle > high)) {
            mask &= ~(1 << i);
        }
    }
    return mask;
}
