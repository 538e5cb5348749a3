/*
 * Finds where graphics meet, hands the points to a callback and returns how many were reported.
 * IntersectGraphics opens insertions and groups by calling itself until it holds polylines and
 * arcs, which go to the pair routines; these walk the segments and lean on numeric functions that
 * work on bare coordinates. Arc work is done in the arc's own frame, centred and unrotated, and
 * turned back to world coordinates for the report. A callback that answers 0 ends only the walk of
 * the current pair; IntersectGraphics still goes on to the pairs after it.
 */
#include "Tools/Core/IntersectionEngine.h"

#include <cfloat>
#include <cmath>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// DoubleVsDouble compares three ways within a tolerance, so want = 0 asks whether the two values
// count as equal.
bool Tolerant(double a, double b, int want) {
    return DoubleVsDouble(&a, &b) == want;
}

uint8_t KindOf(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    return fields ? fields->kind : 0;
}

// Calls visit(previous, vertex) for each segment that takes part; stops when visit answers false.
template <typename Visit>
void ForEachSegment(Graphic* graphic, int includeHidden, Visit visit) {
    Vertex* cursor = nullptr;
    Vertex* previous = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF);
    if (!previous)
        return;
    for (Vertex* vertex = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF); vertex;
         vertex = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        // A vertex's flag governs the segment that ends at it. With A, then B pen-up, then C
        // pen-down, only B-C is visited unless hidden segments count; previous moves on past
        // skipped segments too, so that B-C starts at B.
        if ((includeHidden || (vertex->flags & VF_PEN_DOWN)) && !visit(previous, vertex))
            return;
        previous = vertex;
    }
}

// A graphic takes part with its own vertices when it has one and either hidden segments count or a
// vertex is pen-down.
bool TakesPartWithVertices(Graphic* graphic, int includeHidden) {
    Vertex* cursor = nullptr;
    Vertex* vertex = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF);
    if (!vertex)
        return false;
    if (includeHidden)
        return true;
    // The first vertex's flag counts here although no segment ends at it, so a graphic can pass
    // this test and still give ForEachSegment nothing to visit.
    for (; vertex; vertex = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        if (vertex->flags & VF_PEN_DOWN)
            return true;
    }
    return false;
}

// Children of a group that take part: arcs, groups and insertions, without the pattern lines that
// the vector hatch method generates.
template <typename Visit>
int ForEachEligibleChild(Graphic* parent, Visit visit) {
    int sum = 0;
    const GraphicFields* parentFields = GraphicGetFields(parent);
    // Zero means the method is not known, as when there is no current app; then no child is left
    // out as a pattern line.
    uint16_t hatchMethod = 0;
    if (App* app = AppGetCurrentApp())
        hatchMethod = RegenMethodFromName(app, "KDW25BRUSH");
    const bool patterned = hatchMethod != 0 && parentFields && parentFields->regenMethod == hatchMethod &&
                           GraphicGetBrushStyle(parent) != 0;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(parent, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(parent, &cursor, 0, GF_NORMAL)) {
        const uint8_t kind = KindOf(child);
        if (kind != GK_ARC && kind != GK_GROUP && kind != GK_INSERT)
            continue;
        if (patterned && (prGraphicGetFlags(child) & GF_GENERATED))
            continue;
        sum += visit(child);
    }
    return sum;
}

// Each non-text child of the insertion's block, moved by the insertion, attached to the drawing for
// the call and freed after it.
template <typename Visit>
int ForEachInsertedChild(Graphic* insertion, Drawing* drawing, Visit visit) {
    Table* blocks = BlocksFromDrawing(GraphicGetDrawing(insertion));
    Graphic* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(insertion)) : nullptr;
    if (!block)
        return 0;
    Matrix* matrix = InsertGetMatrix(insertion, block);
    int sum = 0;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(block, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(block, &cursor, 0, GF_NORMAL)) {
        const uint8_t kind = KindOf(child);
        if (kind == GK_TEXT || kind == GK_DATA || kind == GK_EED)
            continue;
        Graphic* copy = GraphicCopyEx(child, matrix, 0, 7);
        if (!copy)
            break;
        // The visit needs the attachment: a nested insertion finds its block through its own
        // drawing, and IntersectGraphics answers 0 when the second graphic belongs to another
        // drawing than the first.
        GraphicAttach(copy, drawing);
        sum += visit(copy);
        GraphicAttach(copy, nullptr);
        GraphicDispose(&copy);
    }
    MatrixDispose(&matrix);
    return sum;
}

// An arc's measures, read once per calculation. On an ellipse, start and end are parameters and
// not directions from the centre; where directions are compared, PolarOfParameter converts them
// first. The ends are stored as read, so each user swaps them itself when flipped is set.
struct ArcFrame {
    double cx = 0, cy = 0, major = 0, minor = 0, rotation = 0, start = 0, end = 0;
    bool complete = false, flipped = false;
};

ArcFrame ReadArc(Graphic* arc) {
    ArcFrame f;
    f.major = ArcGetMajor(arc); // brings the arc up to date
    f.minor = ArcGetMinor(arc);
    f.rotation = ArcGetRotation(arc);
    if (Vertex* centre = ArcGetCenter(arc)) {
        f.cx = centre->x;
        f.cy = centre->y;
    }
    f.start = ArcGetStart(arc);
    f.end = ArcGetEnd(arc);
    f.complete = ArcIsComplete(arc) != 0;
    f.flipped = ArcIsFlipped(arc) != 0;
    return f;
}

// Turns an ellipse parameter into the direction of its point from the centre. With major 2, minor
// 1 and t = pi/4 the point is (1.414, 0.707) and the result 0.464, not 0.785. Results lie between
// -pi and pi, so an end can come out below its start.
double PolarOfParameter(double major, double minor, double t) {
    const double y = minor * std::sin(t);
    const double x = major * std::cos(t);
    return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
}

// Reports the point through the scratch vertex; false when the walk is to end.
bool Report(Vertex* scratch, double x, double y, IntersectionCallback callback, void* userData, int* count) {
    // The count goes up before the call, so the point at which the callback stops is included. The
    // next point overwrites the same vertex, so a callback that keeps a point must copy it.
    VertexSet(scratch, x, y, scratch->z);
    ++*count;
    return callback(scratch, userData) != 0;
}

// Reports a point through a vertex made for the call; false when the walk is to end.
bool ReportNew(double x, double y, IntersectionCallback callback, void* userData, int* count) {
    Vertex* vertex = VertexNewEx(x, y, 0.0);
    // Without a vertex the walk ends and the point is not counted.
    if (!vertex)
        return false;
    ++*count;
    const bool goOn = callback(vertex, userData) != 0;
    VertexDispose(&vertex);
    return goOn;
}

} // namespace

// Writes each line as a*x + b*y = c and solves the pair by determinants. For (0,0)-(4,4) and
// (0,4)-(4,0), det is -32 and the point (2,2). Parallel or zero-length segments give det 0 and no
// hit, even when they overlap; point is written only on a hit.
int SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double* point) {
    const double a1 = y2 - y1, b1 = x1 - x2, c1 = a1 * x1 + b1 * y1;
    const double a2 = y4 - y3, b2 = x3 - x4, c2 = a2 * x3 + b2 * y3;
    const double det = a1 * b2 - a2 * b1;
    if (det == 0.0)
        return 0;
    const double x = (c1 * b2 - c2 * b1) / det;
    const double y = (a1 * c2 - a2 * c1) / det;
    auto within = [](double v, double e1, double e2) {
        const double lo = std::fmin(e1, e2), hi = std::fmax(e1, e2);
        return DoubleVsDouble(&v, &lo) >= 0 && DoubleVsDouble(&v, &hi) <= 0;
    };
    auto onSegment = [&](double a, double b, double xs, double ys, double xe, double ye) {
        // Each segment is tested along its longer axis, because the other range can shrink to
        // nothing: a vertical segment has no width in x to test against. The tolerant compare lets
        // segments that just touch at an end count.
        return std::fabs(a) > std::fabs(b) ? within(y, ys, ye) : within(x, xs, xe);
    };
    if (!onSegment(a1, b1, x1, y1, x2, y2) || !onSegment(a2, b2, x3, y3, x4, y4))
        return 0;
    point[0] = x;
    point[1] = y;
    return 1;
}

// Same solution as SegmentIntersection but for unbounded lines: the point may lie outside both
// pairs of ends.
int LineLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, double* point) {
    const double a1 = y2 - y1, b1 = x1 - x2, c1 = a1 * x1 + b1 * y1;
    const double a2 = y4 - y3, b2 = x3 - x4, c2 = a2 * x3 + b2 * y3;
    const double det = a1 * b2 - a2 * b1;
    if (det == 0.0)
        return 0;
    point[0] = (c1 * b2 - c2 * b1) / det;
    point[1] = (a1 * c2 - a2 * c1) / det;
    return 1;
}

// Returns the number of real roots. A double root is written to both outputs, and with none they
// stay untouched. a must not be 0; the callers here pass A*A + B*B with A or B nonzero. For 1, -3,
// 2 the roots are 2 and 1, the larger first when a is positive.
int SolveQuadratic(double a, double b, double c, double* root1, double* root2) {
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0)
        return 0;
    if (d == 0.0) {
        *root1 = *root2 = -b / (2.0 * a);
        return 1;
    }
    const double s = std::sqrt(d);
    *root1 = (-b + s) / (2.0 * a);
    *root2 = (-b - s) / (2.0 * a);
    return 2;
}

// Answers a mask: bit 1 when point1 is a hit, bit 2 when point2 is. A point can be written and its
// bit then cleared, so callers must go by the mask and not by the outputs.
int SegmentArcIntersectionParams(double x1, double y1, double x2, double y2, Graphic* arc, double* point1,
                                 double* point2) {
    if (!arc)
        return 0;
    ArcFrame f = ReadArc(arc);
    double s = f.start, e = f.end;
    // Hits are judged by their direction from the centre, so the ends of an ellipse must be
    // directions too. On a circle, parameter and direction are the same.
    if (f.major != f.minor) {
        s = PolarOfParameter(f.major, f.minor, s);
        e = PolarOfParameter(f.major, f.minor, e);
    }
    if (f.flipped)
        std::swap(s, e);
    // Ends that do not ascend mean that the arc runs through the jump at pi or makes a full turn.
    // From 3 to -3 the end becomes 3.283, and a hit at -3.1 is raised below to 3.183, inside the
    // range.
    const bool wrap = e <= s;
    if (wrap)
        e += kTwoPi;
    const double a = f.major, b = f.minor;
    if (a == 0.0 || b == 0.0)
        return 0;
    const double cr = std::cos(f.rotation), sr = std::sin(f.rotation);
    auto local = [&](double x, double y, double* X, double* Y) {
        // Moves the point to the centre, undoes the rotation and squeezes x by b/a, which makes
        // the ellipse a circle of radius b. With a = 4 and b = 2, the local point (4,0) becomes
        // (2,0).
        const double u = (x - f.cx) * cr + (y - f.cy) * sr;
        const double v = (y - f.cy) * cr - (x - f.cx) * sr;
        *X = u * b / a;
        *Y = v;
    };
    double X1, Y1, X2, Y2;
    local(x1, y1, &X1, &Y1);
    local(x2, y2, &X2, &Y2);
    const double A = Y2 - Y1, B = X1 - X2, C = A * X1 + B * Y1;
    double px[2], py[2];
    int roots;
    // Solves for the coordinate whose partner can be had by a division that is not by zero: y
    // first when the segment rises, else x. On a circle of radius 5, the level segment y = 3 from
    // x = -10 to 10 has A = 0, B = -20, C = -60, giving x = 4 and -4.
    if (!Tolerant(Y2, Y1, 0)) {
        roots = SolveQuadratic(A * A + B * B, -2.0 * B * C, C * C - b * b * A * A, &py[0], &py[1]);
        for (int i = 0; i < 2; ++i)
            px[i] = (C - B * py[i]) / A;
    } else if (!Tolerant(X2, X1, 0)) {
        roots = SolveQuadratic(A * A + B * B, -2.0 * A * C, C * C - b * b * B * B, &px[0], &px[1]);
        for (int i = 0; i < 2; ++i)
            py[i] = (C - A * px[i]) / B;
    } else {
        return 0;
    }
    int mask = roots == 2 ? 3 : roots == 1 ? 1 : 0;
    double* outputs[2] = {point1, point2};
    for (int i = 0; i < 2 && mask != 0; ++i) {
        // Undoes the squeeze before the angle is taken, so that it is a direction on the real
        // ellipse and matches s and e.
        const double u = px[i] * a / b, v = py[i];
        double angle = (u == 0.0 && v == 0.0) ? 0.0 : std::atan2(v, u);
        if (angle < s && wrap)
            angle += kTwoPi;
        outputs[i][0] = f.cx + u * cr - v * sr;
        outputs[i][1] = f.cy + u * sr + v * cr;
        if (!f.complete && (angle < s || angle > e))
            mask &= ~(1 << i);
    }
    auto onSegment = [&](const double* p) {
        // The hit is so far only on the endless line. The longer axis decides again, this time
        // with an exact compare in world coordinates.
        if (std::fabs(y1 - y2) > std::fabs(x1 - x2))
            return p[1] >= std::fmin(y1, y2) && p[1] <= std::fmax(y1, y2);
        return p[0] >= std::fmin(x1, x2) && p[0] <= std::fmax(x1, x2);
    };
    if ((mask & 1) && !onSegment(point1))
        mask &= ~1;
    if (mask > 1 && !onSegment(point2))
        mask &= ~2;
    return mask;
}

int IntersectSegmentWithPolyline(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback,
                                 void* userData, int includeHidden) {
    // Only the first segment of graphic1 is used, and it must be pen-down unless hidden segments
    // count.
    Vertex* cursor = nullptr;
    Vertex* first = graphic1 ? GraphicVertexFirst(graphic1, &cursor, 0, 0xFFFF) : nullptr;
    Vertex* second = first ? GraphicVertexNext(graphic1, &cursor, 0, 0xFFFF) : nullptr;
    if (!second || (!includeHidden && !(second->flags & VF_PEN_DOWN)) || !graphic2)
        return 0;
    int count = 0;
    ForEachSegment(graphic2, includeHidden, [&](Vertex* p, Vertex* q) {
        // The starting values lie outside the accepted range, so if the call leaves s untouched
        // the segment is passed over.
        double t = DBL_MAX, s = DBL_MAX;
        SegmentsIntersection(first, second, p, q, &t, &s);
        if (!(s > -1e-14 && s < 1.00000000000001))
            return true;
        if (!callback)
            return true;
        // s is the fraction of the way from p to q: 0.25 between (0,0) and (8,4) gives (2,1).
        return ReportNew(p->x + s * (q->x - p->x), p->y + s * (q->y - p->y), callback, userData, &count);
    });
    return count;
}

int IntersectPolylines(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback, void* userData,
                       int includeHidden) {
    if (!graphic1 || !graphic2 || !callback)
        return 0;
    int count = 0;
    // Shared by both walks: a false answer from the inner visitor ends only the inner walk, and
    // the outer one has to return the same flag to stop as well. A crossing at a vertex between
    // two segments can be reported once for each.
    bool goOn = true;
    ForEachSegment(graphic1, includeHidden, [&](Vertex* a, Vertex* b) {
        ForEachSegment(graphic2, includeHidden, [&](Vertex* c, Vertex* d) {
            double point[2];
            if (SegmentIntersection(a->x, a->y, b->x, b->y, c->x, c->y, d->x, d->y, point))
                goOn = ReportNew(point[0], point[1], callback, userData, &count);
            return goOn;
        });
        return goOn;
    });
    return count;
}

int IntersectPolylineArc(Graphic* polyline, Graphic* arc, IntersectionCallback callback, void* userData,
                         int includeHidden) {
    if (!polyline || !arc || !callback)
        return 0;
    Vertex* scratch = VertexNewFromEx(nullptr);
    if (!scratch)
        return 0;
    int count = 0;
    ForEachSegment(polyline, includeHidden, [&](Vertex* p, Vertex* q) {
        double point1[2], point2[2];
        const int mask = SegmentArcIntersectionParams(p->x, p->y, q->x, q->y, arc, point1, point2);
        if (mask == 1)
            return Report(scratch, point1[0], point1[1], callback, userData, &count);
        // With both bits set, the second root is reported before the first.
        if (mask & 2) {
            if (!Report(scratch, point2[0], point2[1], callback, userData, &count))
                return false;
            if (mask == 3)
                return Report(scratch, point1[0], point1[1], callback, userData, &count);
        }
        return true;
    });
    VertexDispose(&scratch);
    return count;
}

int IntersectSegmentWithArc(Graphic* polyline, Graphic* arc, IntersectionCallback callback, void* userData,
                            int includeHidden) {
    Vertex* cursor = nullptr;
    Vertex* first = polyline ? GraphicVertexFirst(polyline, &cursor, 0, 0xFFFF) : nullptr;
    Vertex* second = first ? GraphicVertexNext(polyline, &cursor, 0, 0xFFFF) : nullptr;
    if (!second || (!includeHidden && !(second->flags & VF_PEN_DOWN)) || !arc || !callback)
        return 0;
    double point1[2], point2[2];
    // The mask is read as in IntersectPolylineArc, but only the first segment of the polyline is
    // tested.
    const int mask = lineXarc(&first->x, &first->y, &second->x, &second->y, arc, point1, point2);
    Vertex* scratch = VertexNewFromEx(nullptr);
    if (!scratch)
        return 0;
    int count = 0;
    bool goOn = true;
    if (mask & 2)
        goOn = Report(scratch, point2[0], point2[1], callback, userData, &count);
    if (goOn && (mask & 1))
        Report(scratch, point1[0], point1[1], callback, userData, &count);
    VertexDispose(&scratch);
    return count;
}

// Walks along arc2 and watches for the sign change as it crosses the ellipse of arc1, then keeps
// the crossings that lie between the ends of arc1. The same graphic, or two with the same nonzero
// ID, gives no points.
int IntersectArcs(Graphic* arc1, Graphic* arc2, IntersectionCallback callback, void* userData) {
    if (!arc1 || !arc2 || !callback || arc1 == arc2)
        return 0;
    const uint32_t id1 = GraphicGetID(arc1);
    if (id1 != 0 && id1 == GraphicGetID(arc2))
        return 0;
    ArcFrame f1 = ReadArc(arc1), f2 = ReadArc(arc2);
    double s1 = f1.start, e1 = f1.end;
    if (f1.major != f1.minor) {
        s1 = PolarOfParameter(f1.major, f1.minor, s1);
        e1 = PolarOfParameter(f1.major, f1.minor, e1);
    }
    if (f1.flipped)
        std::swap(s1, e1);
    // These ends stay parameters, because the walk steps through the parameter of arc2; only those
    // of arc1 are compared with directions.
    double s2 = f2.start, e2 = f2.end;
    if (f2.flipped)
        std::swap(s2, e2);
    Vertex* c1 = ArcGetCenter(arc1);
    Vertex* c2 = ArcGetCenter(arc2);
    // Arcs on the same ellipse share a whole curve and not single points, and the samples would
    // all lie on it, so they count as not meeting.
    if (c1 && c2 && VertexEqual(c1, c2) && Tolerant(f1.major, f2.major, 0) && Tolerant(f1.minor, f2.minor, 0) &&
        Tolerant(f1.rotation, f2.rotation, 0))
        return 0;
    const double a1 = f1.major, b1 = f1.minor;
    double fx = 0, fy = 0;
    // The foci lie on the longer axis, which need not be the one called major.
    if (b1 < a1)
        fx = std::sqrt(a1 * a1 - b1 * b1);
    else
        fy = std::sqrt(b1 * b1 - a1 * a1);
    const double diameter = 2.0 * std::fmax(a1, b1);
    const double cr1 = std::cos(f1.rotation), sr1 = std::sin(f1.rotation);
    const double u2 = (f2.cx - f1.cx) * cr1 + (f2.cy - f1.cy) * sr1;
    const double v2 = (f2.cy - f1.cy) * cr1 - (f2.cx - f1.cx) * sr1;
    const double d = f2.rotation - f1.rotation, cd = std::cos(d), sd = std::sin(d);
    auto point = [&](double t, double* x, double* y) {
        const double ct = std::cos(t), st = std::sin(t);
        *x = u2 + f2.major * ct * cd - f2.minor * st * sd;
        *y = v2 + f2.major * ct * sd + f2.minor * st * cd;
    };
    auto test = [&](double t) {
        double x, y;
        point(t, &x, &y);
        // The distances to the two foci add up to the long diameter on the ellipse, to less inside
        // and more outside. With a = 5 and b = 3 the foci are at 4 and -4: (5,0) gives 1 + 9 - 10
        // = 0, the centre 4 + 4 - 10 = -2.
        return std::hypot(x - fx, y - fy) + std::hypot(x + fx, y + fy) - diameter;
    };
    if (e2 <= s2)
        e2 += kTwoPi;
    const bool wrap1 = e1 <= s1;
    if (wrap1)
        e1 += kTwoPi;
    const double h0 = (e2 - s2) / 64.0;
    double h = h0, t = s2, before = test(s2);
    Vertex* scratch = VertexNewFromEx(nullptr);
    if (!scratch)
        return 0;
    int count = 0;
    while (t <= e2) {
        double now = test(t);
        if (now * before > 0.0 || (before == 0.0 && now != 0.0)) {
            // no crossing between the samples (a sample exactly on the curve was reported already)
        } else if (now != 0.0 && std::fabs(h) >= 1e-6) {
            // The sign changed within this step, so go back to the last sample and try again with
            // half the step. For a full turn the step starts near 0.098 and falls below 1e-6 after
            // 17 halvings, when the crossing is taken as found.
            t -= h;
            now = before;
            h /= 2.0;
        } else {
            double x, y;
            point(t, &x, &y);
            double angle = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
            if (angle < s1 && wrap1)
                angle += kTwoPi;
            // The full step returns even when the crossing lies outside arc1, or the rest of the
            // walk would creep on in tiny steps.
            h = h0;
            if (s1 <= angle && angle <= e1) {
                const double wx = f1.cx + x * cr1 - y * sr1, wy = f1.cy + x * sr1 + y * cr1;
                // Two different ellipses meet in at most four points, so the walk can end there.
                if (!Report(scratch, wx, wy, callback, userData, &count) || count >= 4)
                    break;
            }
        }
        t += h;
        before = now;
    }
    VertexDispose(&scratch);
    return count;
}

// Returns the number of tangent points reported, 0 for a point inside the curve or a graphic that
// is not an arc, and -1 after setting the KDDB result when there is no solution or no memory.
int TangentPointsFromPoint(double x, double y, Graphic* arc, IntersectionCallback callback, void* userData) {
    if (!arc || KindOf(arc) != GK_ARC)
        return 0;
    auto fail = [](uint16_t code) {
        KDDBSetResult(code);
        return -1;
    };
    ArcFrame f = ReadArc(arc);
    double s = f.start, e = f.end;
    if (f.flipped)
        std::swap(s, e);
    const double a = f.major, b = f.minor;
    const double cr = std::cos(f.rotation), sr = std::sin(f.rotation);
    double u = (x - f.cx) * cr + (y - f.cy) * sr;
    double v = (y - f.cy) * cr - (x - f.cx) * sr;
    double radius;
    // Shrinks the longer axis to the shorter one, so that the ellipse becomes a circle whose
    // tangents are simple to find; tangency survives the scaling.
    if (a > b) {
        if (a == 0.0)
            return fail(RESULT_NO_SOLUTION);
        radius = b;
        u *= b / a;
    } else {
        if (b == 0.0)
            return fail(RESULT_NO_SOLUTION);
        radius = a;
        v *= a / b;
    }
    const double d = std::hypot(u, v);
    if (d < radius)
        return 0;
    const double phi = (u == 0.0 && v == 0.0) ? 0.0 : std::atan2(v, u);
    if (d == 0.0)
        return fail(RESULT_NO_SOLUTION);
    // k is the distance from the centre to the chord joining the two tangent points, and h below
    // is half that chord. With radius 3 and d = 5, k is 1.8 and h 2.4, so for phi = 0 the points
    // are (1.8, 2.4) and (1.8, -2.4).
    const double k = radius * radius / d;
    const double radicand = radius * radius - k * k;
    if (radicand < 0.0)
        return fail(RESULT_NO_SOLUTION);
    const double h = std::sqrt(radicand);
    const double cp = std::cos(phi), sp = std::sin(phi);
    double t1x = k * cp - h * sp, t1y = k * sp + h * cp;
    double t2x = k * cp + h * sp, t2y = k * sp - h * cp;
    // Must come before the axis is stretched back: angles on the circle equal the ellipse's
    // parameters, so they compare with s and e without PolarOfParameter.
    double t1 = std::atan2(t1y, t1x), t2 = std::atan2(t2y, t2x);
    if (a > b) {
        t1x *= a / b;
        t2x *= a / b;
    } else {
        t1y *= b / a;
        t2y *= b / a;
    }
    if (e <= s) {
        e += kTwoPi;
        if (t1 < s)
            t1 += kTwoPi;
        if (t2 < s)
            t2 += kTwoPi;
    }
    Vertex* scratch = VertexNewFromEx(nullptr);
    if (!scratch)
        return fail(RESULT_OUT_OF_MEMORY);
    int count = 0;
    auto world = [&](double lx, double ly, double* wx, double* wy) {
        *wx = f.cx + lx * cr - ly * sr;
        *wy = f.cy + lx * sr + ly * cr;
    };
    bool goOn = true;
    if (t1 - s > -1e-5 && e - t1 > -1e-5 && callback) {
        double wx, wy;
        world(t1x, t1y, &wx, &wy);
        goOn = Report(scratch, wx, wy, callback, userData, &count);
    }
    // A point exactly on the curve has h = 0 and both solutions coincide, so the second is left
    // out.
    if (goOn && d != radius && t2 - s > -1e-5 && e - t2 > -1e-5 && callback) {
        double wx, wy;
        world(t2x, t2y, &wx, &wy);
        Report(scratch, wx, wy, callback, userData, &count);
    }
    VertexDispose(&scratch);
    return count;
}

int IntersectGraphics(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback, void* userData,
                      int includeHidden) {
    if (!graphic1 || !graphic2)
        return 0;
    Drawing* drawing = GraphicGetDrawing(graphic1);
    Drawing* drawing2 = GraphicGetDrawing(graphic2);
    // A second graphic without a drawing is let through; one that belongs to another drawing is
    // not compared.
    if (drawing2 && drawing2 != drawing)
        return 0;
    auto recurse = [&](Graphic* a, Graphic* b) { return IntersectGraphics(a, b, callback, userData, includeHidden); };
    const uint8_t kind1 = KindOf(graphic1), kind2 = KindOf(graphic2);
    if (kind1 == GK_INSERT)
        return ForEachInsertedChild(graphic1, drawing, [&](Graphic* copy) { return recurse(copy, graphic2); });
    if (kind1 == GK_GROUP) {
        int sum = ForEachEligibleChild(graphic1, [&](Graphic* child) { return recurse(child, graphic2); });
        // The children of graphic1 have met the whole of graphic2 by now; what follows is needed
        // only when graphic1 has vertices of its own that take part.
        if (!TakesPartWithVertices(graphic1, includeHidden))
            return sum;
        if (kind2 == GK_INSERT) {
            sum += ForEachInsertedChild(graphic2, drawing, [&](Graphic* copy) { return recurse(graphic1, copy); });
        } else if (kind2 == GK_GROUP) {
            sum += ForEachEligibleChild(graphic2, [&](Graphic* child) { return recurse(graphic1, child); });
            if (TakesPartWithVertices(graphic2, includeHidden))
                sum += IntersectPolylines(graphic1, graphic2, callback, userData, includeHidden);
        } else if (kind2 == GK_ARC) {
            sum += IntersectPolylineArc(graphic1, graphic2, callback, userData, includeHidden);
        }
        return sum;
    }
    if (kind1 == GK_ARC) {
        if (kind2 == GK_INSERT)
            return ForEachInsertedChild(graphic2, drawing, [&](Graphic* copy) { return recurse(graphic1, copy); });
        if (kind2 == GK_GROUP) {
            // The arc stays first while the group is opened; for the group's own vertices the
            // order is swapped, since IntersectPolylineArc wants the polyline first.
            int sum = ForEachEligibleChild(graphic2, [&](Graphic* child) { return recurse(graphic1, child); });
            if (TakesPartWithVertices(graphic2, includeHidden))
                sum += IntersectPolylineArc(graphic2, graphic1, callback, userData, includeHidden);
            return sum;
        }
        if (kind2 == GK_ARC)
            return IntersectArcs(graphic1, graphic2, callback, userData);
    }
    // Kinds with no branch above, such as text, meet nothing.
    return 0;
}
