// Arc geometry: the cached ellipse data, its accessors and predicates, the setters and the box.
#include "kddb/Arc.h"

#include "ArcInternal.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <cmath>

using namespace kddb;

namespace {

// Serves three purposes: the smallest radius a setter accepts, the absolute tolerance in radians
// for "same angle", and the ratio below which a vector component counts as zero.
constexpr double kTiny = 1e-7;

bool Fuzzy(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

// A setter's angle into (-2 pi, 2 pi): whole turns towards zero, as many as it takes.
double ReduceTurns(double angle) {
    // fmod keeps the sign of its first argument, so 7.0 becomes about 0.717 and -7.0 about -0.717.
    return std::fabs(angle) >= kTwoPi ? std::fmod(angle, kTwoPi) : angle;
}

// A polar angle of the ellipse with radii rx (along x) and ry as a parametric angle.
double PolarToParametric(double rx, double ry, double theta) {
    // Solves tan(parametric) = rx sin(theta) / (ry cos(theta)) without dividing. With rx = 2, ry =
    // 1 and theta = 45 degrees the result is about 63.4 degrees, whose ellipse point (0.894,
    // 0.894) does lie on the 45 degree ray.
    double y = rx * std::sin(theta);
    double x = ry * std::cos(theta);
    return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
}

// Gives the arc its four control vertices; false when memory runs out.
bool EnsureControlVertices(Graphic* arc) {
    // Vertices already present are kept and the missing ones are added behind them. After a
    // failure those added so far stay in the ring, and the next call counts them.
    int count = RingCount(arc);
    if (count >= 4) {
        return true;
    }
    Vertex* last = nullptr;
    for (; count < 4; ++count) {
        Vertex* fresh = VertexNewFromEx(nullptr);
        last = fresh ? GraphicVertexAdd(arc, fresh) : nullptr;
        VertexDispose(&fresh);
        if (!last) {
            return false;
        }
    }
    last->flags &= static_cast<uint16_t>(~VF_SNAP); // the second-axis vertex is no snap target
    GraphicSetExtentsDirty(arc, 1);
    return true;
}

// Places the four control vertices: centre, start = centre + a, end = centre + d and
// second axis = centre + b.
int32_t PlaceVertices(Graphic* arc, double x, double y, double z, double ax, double ay, double dx, double dy,
                      double bx, double by) {
    if (!EnsureControlVertices(arc)) {
        return 0;
    }
    // Slot 2 takes the end vector and slot 3 the second axis. ArcShapeFromVectors takes these two
    // vectors in the opposite order, b before d, so check the order when passing values between
    // them.
    const double px[4] = {x, x + ax, x + dx, x + bx};
    const double py[4] = {y, y + ay, y + dy, y + by};
    for (int i = 0; i < 4; ++i) {
        Vertex* v = RingVertexAt(arc, i);
        VertexSet(v, px[i], py[i], z);
        v->flags &= static_cast<uint16_t>(~VF_LINK);
    }
    // ArcUpdate recomputes only while GF_REGEN is set, so the cached numbers follow the new
    // vertices only if that flag is up by now.
    return ArcUpdate(arc);
}

// The sign is not tested: a negative radius passes, and the semi-axes still come out positive
// because they are square roots. NaN and infinity are refused.
bool ValidRadius(double r) {
    return std::isfinite(r) && std::fabs(r) > kTiny;
}

// The angles of a setter: each reduced by whole turns, then end raised above start.
void NormaliseSpan(double& start, double& end) {
    start = ReduceTurns(start);
    end = ReduceTurns(end);
    if (end < start) {
        end += kTwoPi;
    }
}

// The common shape of the getters: the failure value for a graphic that is not an arc or cannot
// be refreshed, else the field.
template <typename F> double Field(Graphic* arc, F field) {
    // The pointer taken before ArcUpdate stays good, because ArcUpdate rewrites the same block in
    // place.
    ArcData* data = ArcDataOf(arc);
    if (!data || !ArcUpdate(arc)) {
        return HUGE_VAL;
    }
    return field(*data);
}

} // namespace

namespace kddb {

// Gives null when the ring is shorter than the index asks, without wrapping round. A non-null
// vertex at index 3 therefore proves that 0 to 2 exist too, which is why callers test just the
// last one they fetch.
Vertex* RingVertexAt(const Graphic* graphic, int index) {
    if (!graphic || index < 0) {
        return nullptr;
    }
    Vertex* v = graphic->firstVertex;
    for (int i = 0; v && i < index; ++i) {
        v = RingNext(graphic, v);
    }
    return v;
}

// Turns the closed ring into a list that ends in null, so that loops stop after one round. The
// vertex itself must not be null.
Vertex* RingNext(const Graphic* graphic, const Vertex* vertex) {
    return vertex->next == graphic->firstVertex ? nullptr : vertex->next;
}

int RingCount(const Graphic* graphic) {
    int count = 0;
    for (Vertex* v = graphic ? graphic->firstVertex : nullptr; v; v = RingNext(graphic, v)) {
        ++count;
    }
    return count;
}

uint32_t ArcDataSize() {
    return sizeof(ArcData);
}

// A data block larger than ArcData is accepted, a smaller one is not. Null therefore covers a
// wrong kind as well as missing or short data.
ArcData* ArcDataOf(const Graphic* graphic) {
    if (!graphic || graphic->kind != GK_ARC || !graphic->data || graphic->dataSize < sizeof(ArcData)) {
        return nullptr;
    }
    return static_cast<ArcData*>(graphic->data);
}

// The vectors a and b are conjugate semi-diameters from the centre, and d points to the end. The
// axes follow from the sums ax*ax + bx*bx, ay*ay + by*by and ax*ay + bx*by. For a = (1, 1) and b =
// (-0.5, 0.5) the rotation is 45 degrees, major 1.414, minor 0.707 and start 0.
ArcShape ArcShapeFromVectors(double ax, double ay, double bx, double by, double dx, double dy, bool snap) {
    // Removes rounding residue such as the 6e-17 that cos(pi/2) leaves, which would otherwise
    // enter the products below and could suggest a slight rotation.
    if (snap) {
        if (std::fabs(ay) * kTiny > std::fabs(ax)) {
            ax = 0.0;
        } else if (std::fabs(ax) * kTiny > std::fabs(ay)) {
            ay = 0.0;
        }
        if (std::fabs(by) * kTiny > std::fabs(bx)) {
            bx = 0.0;
        } else if (std::fabs(bx) * kTiny > std::fabs(by)) {
            by = 0.0;
        }
    }

    ArcShape shape{};
    double p = ax * ay;
    double q = bx * by;
    double m = p + q;
    double minusQ = -q;
    // A circle ends here whatever its start angle, since perpendicular vectors of equal length
    // make p and q cancel. An m of 0 always passes the test, so the division by m below cannot
    // meet it.
    bool unrotated =
        snap ? std::fabs(m) <= 1e-5 * std::fabs(p) : Fuzzy(p, minusQ) || std::fabs(m) <= 1e-5 * std::fabs(p);
    double c = 1.0;
    double s = 0.0;
    if (!unrotated) {
        // This is the positive root of T*T + t*T - 1 = 0 with T the tangent of the rotation, so
        // the angle lies between 0 and a quarter turn. Major is the semi-axis at that angle and
        // can be the shorter one.
        double t = (ax * ax - ay * ay + bx * bx - by * by) / m;
        shape.rotation = std::atan(std::sqrt(t * t * 0.25 + 1.0) - t * 0.5);
        if (snap || std::fabs(shape.rotation) > kTiny) {
            c = std::cos(shape.rotation);
            s = std::sin(shape.rotation);
        }
    }
    shape.major = std::sqrt((c * ax + s * ay) * (c * ax + s * ay) + (c * bx + s * by) * (c * bx + s * by));
    shape.minor = std::sqrt((c * ay - s * ax) * (c * ay - s * ax) + (c * by - s * bx) * (c * by - s * bx));
    // The cross product is positive when b lies counterclockwise of a. Collinear vectors give 0
    // and count as flipped.
    shape.flipped = ax * by - ay * bx <= 0.0;

    // Multiplies by the other semi-axis instead of dividing by its own, so a flat ellipse causes
    // no division by zero. The result lies between -pi and pi, hence end may be below start.
    auto angle = [&](double vx, double vy) {
        double y = (c * vy - s * vx) * shape.major;
        double x = (c * vx + s * vy) * shape.minor;
        return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x);
    };
    shape.start = angle(ax, ay);
    shape.end = angle(dx, dy);
    return shape;
}

bool ArcComputeBox(const Graphic* arc, Extents* out) {
    if (!arc || arc->kind != GK_ARC || !out) {
        return false;
    }
    Vertex* cv = RingVertexAt(arc, 0);
    Vertex* sv = RingVertexAt(arc, 1);
    Vertex* ev = RingVertexAt(arc, 2);
    Vertex* bv = RingVertexAt(arc, 3);
    if (!bv) {
        return false;
    }
    ArcShape shape{};
    const ArcData* data = ArcDataOf(arc);
    // The arc is const here, so when its cache is stale the shape is worked out locally and
    // GF_REGEN stays set.
    if (data && !(arc->flags & GF_REGEN)) {
        shape = {data->major, data->minor, data->start, data->end, data->rotation, data->flipped != 0};
    } else {
        shape = ArcShapeFromVectors(sv->x - cv->x, sv->y - cv->y, bv->x - cv->x, bv->y - cv->y, ev->x - cv->x,
                                    ev->y - cv->y, true);
    }
    double c = std::cos(shape.rotation);
    double s = std::sin(shape.rotation);
    // Half width and half height of the whole turned ellipse. Major 2, minor 1 and 30 degrees give
    // about 1.803 and 1.323.
    double hx = std::sqrt((c * shape.major) * (c * shape.major) + (s * shape.minor) * (s * shape.minor));
    double hy = std::sqrt((s * shape.major) * (s * shape.major) + (c * shape.minor) * (c * shape.minor));
    double cx = cv->x;
    double cy = cv->y;
    double start = shape.start;
    double end = shape.end;
    bool complete = std::fabs(start - end) < kTiny || std::fabs(std::fabs(start - end) - kTwoPi) < kTiny;
    // A zero half size must leave here too, because the extreme angles below divide by hx and hy.
    if (complete || hx == 0.0 || hy == 0.0) {
        return ExtentsSet(out, cx - hx, cy - hy, cv->z, cx + hx, cy + hy, cv->z) != 0;
    }

    // A flipped arc runs clockwise, so its ends are exchanged to get an ascending span. A span
    // from 170 to -170 degrees becomes 170 to 190, and inSpan lifts the tested angles by the same
    // turn.
    double lo = shape.flipped ? end : start;
    double hi = shape.flipped ? start : end;
    bool raised = false;
    if (hi < lo) {
        hi += kTwoPi;
        raised = true;
    }
    auto inSpan = [&](double y, double x) {
        double phi = std::atan2(y, x);
        if (raised && phi < lo) {
            phi += kTwoPi;
        }
        return lo <= phi && phi <= hi;
    };
    // The parametric angles of the axis extremes of the full ellipse.
    bool xMax = inSpan(-s * shape.minor / hx, c * shape.major / hx);
    bool xMin = inSpan(s * shape.minor / hx, -c * shape.major / hx);
    bool yMax = inSpan(c * shape.minor / hy, s * shape.major / hy);
    bool yMin = inSpan(-c * shape.minor / hy, -s * shape.major / hy);
    // A side reaches the full ellipse only if that extreme lies on the arc, else the end points
    // decide. A circle of radius 5 about the origin, cut to 0 to 90 degrees, gets x from 0 to 5.
    double x1 = xMin ? cx - hx : std::fmin(sv->x, ev->x);
    double x2 = xMax ? cx + hx : std::fmax(sv->x, ev->x);
    double y1 = yMin ? cy - hy : std::fmin(sv->y, ev->y);
    double y2 = yMax ? cy + hy : std::fmax(sv->y, ev->y);
    return ExtentsSet(out, x1, y1, cv->z, x2, y2, cv->z) != 0;
}

int32_t ArcUpdateExtents(Graphic* arc) {
    if (!arc || !(arc->flags & GF_EXTENTS_DIRTY)) {
        return arc ? 1 : 0;
    }
    // The cache is refreshed first so that ArcComputeBox can read it. These failure returns leave
    // GF_EXTENTS_DIRTY set, and the next call tries again.
    if (!ArcDataOf(arc) || !ArcUpdate(arc)) {
        return 0;
    }
    Extents box{};
    if (!ArcComputeBox(arc, &box)) {
        return 0;
    }
    return ExtentsSet(arc, box.x1, box.y1, box.z1, box.x2, box.y2, box.z2);
}

} // namespace kddb

KDDB_API int32_t ArcUpdate(Graphic* arc) {
    if (!arc) {
        return 0;
    }
    // This test comes before any look at the kind, so a graphic without the flag gives 1 even if
    // it is no arc. Callers that need arc data check ArcDataOf themselves.
    if (!(arc->flags & GF_REGEN)) {
        return 1;
    }
    ArcData* data = ArcDataOf(arc);
    Vertex* cv = RingVertexAt(arc, 0);
    Vertex* sv = RingVertexAt(arc, 1);
    Vertex* ev = RingVertexAt(arc, 2);
    Vertex* bv = RingVertexAt(arc, 3);
    if (!data || !bv) {
        return 0;
    }
    ArcShape shape = ArcShapeFromVectors(sv->x - cv->x, sv->y - cv->y, bv->x - cv->x, bv->y - cv->y,
                                         ev->x - cv->x, ev->y - cv->y, true);
    data->major = shape.major;
    data->minor = shape.minor;
    data->start = shape.start;
    data->end = shape.end;
    data->rotation = shape.rotation;
    data->flipped = shape.flipped ? 1 : 0;
    // Cleared only after all fields are stored; the failure return above keeps the flag, so a
    // later call can still do the work.
    arc->flags &= ~GF_REGEN;
    // A custom entity built on an arc is regenerated through its regen method here once the
    // regen-method host exists.
    return 1;
}

KDDB_API Vertex* ArcGetCenter(Graphic* arc) {
    return arc && arc->kind == GK_ARC ? arc->firstVertex : nullptr;
}

KDDB_API double ArcGetMajor(Graphic* arc) {
    return Field(arc, [](const ArcData& d) { return d.major; });
}

KDDB_API double ArcGetMinor(Graphic* arc) {
    return Field(arc, [](const ArcData& d) { return d.minor; });
}

KDDB_API double ArcGetRotation(Graphic* arc) {
    return Field(arc, [](const ArcData& d) { return d.rotation; });
}

// The parametric angle as recomputed from the vertices, not the value given to a setter: a
// circular arc set to start at 270 degrees reads back as -90 degrees, in radians.
KDDB_API double ArcGetStart(Graphic* arc) {
    return Field(arc, [](const ArcData& d) { return d.start; });
}

KDDB_API double ArcGetEnd(Graphic* arc) {
    return Field(arc, [](const ArcData& d) { return d.end; });
}

KDDB_API int32_t ArcIsCircular(Graphic* arc) {
    double major = ArcGetMajor(arc);
    double minor = ArcGetMinor(arc);
    // Accepts a difference of about 0.01 percent: 100 and 99.995 count as circular, 100 and 99.98
    // do not.
    return minor * 0.9999 <= major && major * 0.9999 <= minor ? 1 : 0;
}

KDDB_API int32_t ArcIsComplete(Graphic* arc) {
    // For a graphic that is no arc both getters give HUGE_VAL; the difference is NaN, both
    // comparisons fail and the answer is 0.
    double diff = std::fabs(ArcGetStart(arc) - ArcGetEnd(arc));
    return diff < kTiny || std::fabs(diff - kTwoPi) < kTiny ? 1 : 0;
}

KDDB_API int32_t ArcIsFlipped(Graphic* arc) {
    ArcData* data = ArcDataOf(arc);
    if (!data || !ArcUpdate(arc)) {
        return 0;
    }
    return data->flipped;
}

KDDB_API int32_t ArcSetXYR(Graphic* arc, double x, double y, double z, double radius) {
    if (!arc || !ValidRadius(radius)) {
        return 0;
    }
    // Start and end get the same vector, so both angles come out equal, which is the form
    // ArcIsComplete recognises as a full circle.
    return PlaceVertices(arc, x, y, z, radius, 0.0, radius, 0.0, 0.0, radius);
}

KDDB_API int32_t ArcSetXYRSE(Graphic* arc, double x, double y, double z, double radius, double start,
                             double end) {
    if (!arc || !ValidRadius(radius) || !std::isfinite(start) || !std::isfinite(end)) {
        return 0;
    }
    double endLess = end - kTwoPi;
    // Equal angles or one full turn apart mean a whole circle, which then starts at angle 0
    // instead of at the given start.
    if (Fuzzy(start, end) || Fuzzy(start, endLess)) {
        return ArcSetXYR(arc, x, y, z, radius);
    }
    NormaliseSpan(start, end);
    // The second axis is the start vector turned by +90 degrees, so the cross product is the
    // squared radius and the arc is not flipped.
    return PlaceVertices(arc, x, y, z, radius * std::cos(start), radius * std::sin(start),
                         radius * std::cos(end), radius * std::sin(end), -radius * std::sin(start),
                         radius * std::cos(start));
}

KDDB_API int32_t ArcSetXYRRSE(Graphic* arc, double x, double y, double z, double xRadius, double yRadius,
                              double start, double end) {
    return ArcSetXYRRSERot(arc, x, y, z, xRadius, yRadius, start, end, 0.0);
}

KDDB_API int32_t ArcSetXYRRSERot(Graphic* arc, double x, double y, double z, double xRadius, double yRadius,
                                 double start, double end, double rotation) {
    if (!arc || !ValidRadius(xRadius) || !ValidRadius(yRadius) || !std::isfinite(start) ||
        !std::isfinite(end) || !std::isfinite(rotation)) {
        return 0;
    }
    double endLess = end - kTwoPi;
    // The shortcut needs equal radii, since the rotation is dropped with it. A full ellipse with
    // unequal radii takes the long way and gets coinciding start and end vectors.
    if (Fuzzy(xRadius, yRadius) && (Fuzzy(start, end) || Fuzzy(start, endLess))) {
        return ArcSetXYR(arc, x, y, z, xRadius);
    }
    NormaliseSpan(start, end);
    // The given angles are polar and measured from the ellipse's own x axis, before the rotation
    // is applied.
    double ps = PolarToParametric(xRadius, yRadius, start);
    double pe = PolarToParametric(xRadius, yRadius, end);
    // Semi-diameters of the unrotated ellipse, then turned by the rotation.
    double vx[3] = {xRadius * std::cos(ps), xRadius * std::cos(pe), -xRadius * std::sin(ps)};
    double vy[3] = {yRadius * std::sin(ps), yRadius * std::sin(pe), yRadius * std::cos(ps)};
    if (rotation != 0.0) {
        double c = std::cos(rotation);
        double s = std::sin(rotation);
        for (int i = 0; i < 3; ++i) {
            // The old x is kept because the line for y still needs it after x has been
            // overwritten.
            double px = vx[i];
            vx[i] = px * c - vy[i] * s;
            vy[i] = px * s + vy[i] * c;
        }
    }
    return PlaceVertices(arc, x, y, z, vx[0], vy[0], vx[1], vy[1], vx[2], vy[2]);
}
