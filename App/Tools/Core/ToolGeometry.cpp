/*
 * Computes points, lines and angles for the tools. Straight lines are held as a x + b y + c = 0,
 * where the sign of the left side tells on which side a point lies; ellipse points and tangents
 * are worked out in the ellipse's own frame and turned back to world terms. Functions that build a
 * point answer a new vertex, or null with the KDDB result set, whereas FartherEnd and
 * EndOnPickSide answer one of the vertices they were given.
 */
#include "Tools/Core/ToolGeometry.h"

#include <cmath>
#include <utility>

#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Units.h"
#include "kddb/Vertex.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

Vertex* NewPoint(double x, double y) {
    Vertex* v = VertexNewEx(x, y, 0.0);
    if (!v)
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    return v;
}

Vertex* NoSolution() {
    KDDBSetResult(RESULT_NO_SOLUTION);
    return nullptr;
}

double LineValue(double a, double b, double c, double x, double y) {
    return a * x + b * y + c;
}

// Local takes a world point into the ellipse's axes and World is its inverse. With centre (1, 1)
// and r a quarter turn, world (1, 3) becomes local (2, 0).
struct Frame {
    double cx = 0, cy = 0, a = 0, b = 0, r = 0;
    void Local(double x, double y, double* u, double* v) const {
        *u = (x - cx) * std::cos(r) + (y - cy) * std::sin(r);
        *v = (y - cy) * std::cos(r) - (x - cx) * std::sin(r);
    }
    void World(double u, double v, double* x, double* y) const {
        *x = cx + u * std::cos(r) - v * std::sin(r);
        *y = cy + u * std::sin(r) + v * std::cos(r);
    }
};

Frame FrameOf(Graphic* arc) {
    Frame f;
    f.a = ArcGetMajor(arc);
    f.b = ArcGetMinor(arc);
    f.r = ArcGetRotation(arc);
    if (Vertex* centre = ArcGetCenter(arc)) {
        f.cx = centre->x;
        f.cy = centre->y;
    }
    return f;
}

bool Clockwise(Drawing* drawing) {
    return drawing && UnitsGetAngularDirection(DrawingGetTable(drawing, "_DrawingDefaults_")) != 0;
}

} // namespace

// The coefficients are not normalised: LineValue gives the distance times the length of p1-p2,
// positive to the left of the direction. For (0, 0)-(2, 0) they are 0, 2, 0, and the point (1, 3)
// gives 6.
int LineCoefficients(const Vertex* p1, const Vertex* p2, double* a, double* b, double* c) {
    *a = p1->y - p2->y;
    *b = p2->x - p1->x;
    *c = p1->x * p2->y - p2->x * p1->y;
    return (*a == 0.0 && *b == 0.0) ? 0 : 1;
}

Vertex* IntersectLines(const Vertex* p1, const Vertex* p2, const Vertex* p3, const Vertex* p4) {
    double a1, b1, c1, a2, b2, c2;
    if (!LineCoefficients(p1, p2, &a1, &b1, &c1) || !LineCoefficients(p3, p4, &a2, &b2, &c2))
        return NoSolution();
    const double det = a1 * b2 - a2 * b1;
    // The tolerance grows with the product, so long and short segments are judged alike; when a1
    // or b2 is 0, the determinant must be exactly 0 to be refused.
    if (std::fabs(det) <= 1e-6 * std::fabs(a1 * b2))
        return NoSolution();
    return NewPoint((b1 * c2 - c1 * b2) / det, (a2 * c1 - a1 * c2) / det);
}

// A product is negative when one segment's ends lie on opposite sides of the other's line. 3 means
// the segments cross, 2 that one line cuts the other segment, 1 neither, 0 a segment of no length.
// (0, 0)-(2, 0) with (3, -1)-(3, 1) gives 2.
int ClassifySegmentPair(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    double a1, b1, c1, a2, b2, c2;
    if (!LineCoefficients(a, b, &a1, &b1, &c1) || !LineCoefficients(c, d, &a2, &b2, &c2))
        return 0;
    const double g = LineValue(a1, b1, c1, c->x, c->y) * LineValue(a1, b1, c1, d->x, d->y);
    const double h = LineValue(a2, b2, c2, a->x, a->y) * LineValue(a2, b2, c2, b->x, b->y);
    if (h >= 0.0 && g >= 0.0)
        return 1;
    if (h < 0.0 && g < 0.0)
        return 3;
    return 2;
}

Vertex* FartherEnd(const Vertex* p, Vertex** a, Vertex** b) {
    const double da = std::hypot((*a)->x - p->x, (*a)->y - p->y);
    const double db = std::hypot((*b)->x - p->x, (*b)->y - p->y);
    return da > db ? *a : *b;
}

// Picks the end of c-d on the pick's side of line a-b. When both ends share a side, the one
// farther from p wins, unless the pick is across the line, which gives null.
Vertex* EndOnPickSide(const Vertex* a, const Vertex* b, Vertex** c, Vertex** d, double px, double py,
                      const Vertex* p) {
    double la, lb, lc;
    if (!LineCoefficients(a, b, &la, &lb, &lc))
        return nullptr;
    const double g = LineValue(la, lb, lc, px, py);
    const double hC = LineValue(la, lb, lc, (*c)->x, (*c)->y);
    const double hD = LineValue(la, lb, lc, (*d)->x, (*d)->y);
    if (hC * hD > 0.0) {
        if (hC * g < 0.0)
            return nullptr;
        return FartherEnd(p, c, d);
    }
    if (hC * g > 0.0)
        return *c;
    if (hD * g > 0.0)
        return *d;
    return nullptr;
}

// When neither line cuts the other segment, the pick is ignored and the ends farther from p are
// taken. Otherwise the pick must select an end on both segments, or the answer is 0.
int ChooseCornerEnds(double px, double py, const Vertex* p, Vertex* a, Vertex* b, Vertex* c, Vertex* d,
                     Vertex** endAB, Vertex** endCD) {
    const int kind = ClassifySegmentPair(a, b, c, d);
    if (kind == 0)
        return 0;
    if (kind == 1) {
        *endAB = FartherEnd(p, &a, &b);
        *endCD = FartherEnd(p, &c, &d);
        return 1;
    }
    *endCD = EndOnPickSide(a, b, &c, &d, px, py, p);
    *endAB = EndOnPickSide(c, d, &a, &b, px, py, p);
    return (*endAB && *endCD) ? 1 : 0;
}

// Direction counts: among A, B, C the pair B, C gives 1 but C, B gives -1.
int FindSegmentIndex(Graphic* graphic, const Vertex* v1, const Vertex* v2) {
    if (!graphic)
        return -1;
    Vertex* cursor = nullptr;
    Vertex* previous = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF);
    int index = 0;
    for (Vertex* v = previous ? GraphicVertexNext(graphic, &cursor, 0, 0xFFFF) : nullptr; v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF), ++index) {
        if (VertexEqual(previous, v1) && VertexEqual(v, v2))
            return index;
        previous = v;
    }
    return -1;
}

double CosAngleAtVertex(const Vertex* p, const Vertex* q, const Vertex* r) {
    const double ux = p->x - q->x, uy = p->y - q->y, vx = r->x - q->x, vy = r->y - q->y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0.0 || lv == 0.0)
        return 0.0;
    return (ux * vx + uy * vy) / (lu * lv);
}

double Cross2D(const Vertex* a, const Vertex* o, const Vertex* b) {
    return (a->x - o->x) * (b->y - o->y) - (a->y - o->y) * (b->x - o->x);
}

// The answer of LineCoefficients can be ignored because d is 0 whenever it refuses. For the line
// (0, 0)-(2, 0) and p (1, 3), t is 6 / 4 = 1.5 and the foot (1, 0).
Vertex* FootOfPerpendicular(const Vertex* a, const Vertex* b, const Vertex* p) {
    double la, lb, lc;
    LineCoefficients(a, b, &la, &lb, &lc);
    const double d = la * la + lb * lb;
    if (d == 0.0)
        return NoSolution();
    const double t = (la * p->x + lb * p->y + lc) / d;
    return NewPoint(p->x - t * la, p->y - t * lb);
}

// Follows the ray from the centre through p to the curve, which is generally not the nearest
// point. With axes 2 and 1 and local (1, 1), s is about 2.236 and the result about (0.894, 0.894).
Vertex* EllipsePointTowards(Graphic* arc, const Vertex* p) {
    const Frame f = FrameOf(arc);
    double u, v;
    f.Local(p->x, p->y, &u, &v);
    const double s = std::sqrt(f.b * f.b * u * u + f.a * f.a * v * v);
    if (s == 0.0)
        return NoSolution();
    double x, y;
    f.World(f.a * f.b * u / s, f.a * f.b * v / s, &x, &y);
    return NewPoint(x, y);
}

Vertex* EllipsePointAtAngle(Graphic* arc, double angle) {
    const Frame f = FrameOf(arc);
    const double u = std::cos(angle), v = std::sin(angle);
    const double s = std::sqrt(f.b * f.b * u * u + f.a * f.a * v * v);
    double x = f.cx, y = f.cy;
    if (s != 0.0)
        f.World(f.a * f.b * u / s, f.a * f.b * v / s, &x, &y);
    return NewPoint(x, y);
}

// Answers a unit direction, not a position. k is the local tangent slope, so (k, -1) is the
// normal, pointing inward where v is positive and outward where it is negative. Near v = 0 the
// slope has no finite value, and the major axis direction is used.
Vertex* EllipseNormalAt(Graphic* arc, const Vertex* p) {
    const Frame f = FrameOf(arc);
    double u, v;
    f.Local(p->x, p->y, &u, &v);
    if (std::fabs(v) <= 1e-7)
        return NewPoint(std::cos(f.r), std::sin(f.r));
    const double t = f.a * f.a * v;
    if (std::fabs(t) <= 1e-7)
        return NoSolution();
    const double k = -(f.b * f.b / t) * u;
    const double nx = k * std::cos(f.r) + std::sin(f.r), ny = k * std::sin(f.r) - std::cos(f.r);
    const double length = std::hypot(nx, ny);
    if (length == 0.0)
        return NoSolution();
    return NewPoint(nx / length, ny / length);
}

int EllipseTangentLine(Graphic* arc, const Vertex* p, double* a, double* b, double* c) {
    const Frame f = FrameOf(arc);
    double u, v;
    f.Local(p->x, p->y, &u, &v);
    double A, B, C;
    if (std::fabs(v) <= 1e-7) {
        A = 1.0, B = 0.0, C = -u;
    } else {
        const double t = f.a * f.a * v;
        if (t == 0.0)
            return 0;
        A = -(f.b * f.b / t) * u;
        B = -1.0;
        C = v - A * u;
    }
    // The local line A u + B v + C = 0 in world terms.
    *a = A * std::cos(f.r) - B * std::sin(f.r);
    *b = A * std::sin(f.r) + B * std::cos(f.r);
    *c = C - *a * f.cx - *b * f.cy;
    return 1;
}

// Parameter and direction generally differ: with axes 2 and 1 and no rotation, a quarter of pi
// gives about 0.464, not 0.785.
double EllipseParamToAngle(Graphic* arc, double t) {
    const double a = ArcGetMajor(arc), b = ArcGetMinor(arc), r = ArcGetRotation(arc);
    const double y = b * std::sin(t), x = a * std::cos(t);
    if (x == 0.0 && y == 0.0)
        return r;
    return std::atan2(y, x) + r;
}

int IsAngleOnArc(Graphic* arc, double angle) {
    if (ArcIsComplete(arc))
        return 1;
    double s = EllipseParamToAngle(arc, ArcGetStart(arc));
    double e = EllipseParamToAngle(arc, ArcGetEnd(arc));
    double q = angle;
    for (double* value : {&s, &e, &q}) {
        while (*value < 0.0)
            *value += kTwoPi;
        while (*value > kTwoPi)
            *value -= kTwoPi;
    }
    // An end below the start means the sweep runs through 0: from 5.5 to 1.0, the angle 0.5 is
    // inside by the second half. The slack of 1e-7 keeps the ends inside despite rounding.
    const bool inside = (e > s && q - s > -1e-7 && e - q > -1e-7) || (e < s && (q > s - 1e-7 || q < e + 1e-7));
    return (ArcIsFlipped(arc) ? !inside : inside) ? 1 : 0;
}

// Tests the direction from the centre alone, so a point far off the curve can pass.
int IsPointOnArcSweep(Graphic* arc, const Vertex* point) {
    Vertex* centre = ArcGetCenter(arc);
    if (!centre)
        return 0;
    return IsAngleOnArc(arc, std::atan2(point->y - centre->y, point->x - centre->x));
}

// Under clockwise angles the ends trade places, their values unchanged: start 0 and end 1 are
// stored as 1 to 0.
int ArcSetXYRSEDirected(Graphic* arc, double x, double y, double z, double radius, double start, double end,
                        Drawing* drawing) {
    if (Clockwise(drawing))
        std::swap(start, end);
    return ArcSetXYRSE(arc, x, y, z, radius, start, end);
}

int ArcSetXYRRSEDirected(Graphic* arc, double x, double y, double z, double major, double minor, double start,
                         double end, Drawing* drawing) {
    if (Clockwise(drawing))
        std::swap(start, end);
    return ArcSetXYRRSE(arc, x, y, z, major, minor, start, end);
}

int ArcSetXYRRSERotDirected(Graphic* arc, double x, double y, double z, double major, double minor,
                            double start, double end, double rotation, Drawing* drawing) {
    if (Clockwise(drawing))
        std::swap(start, end);
    return ArcSetXYRRSERot(arc, x, y, z, major, minor, start, end, rotation);
}

// The marker runs from 0 to 1 on the x axis. With headLength 0.2 and headHalfAngle pi/6 the shaft
// stops at about 0.827, where the head's corners lie at y -0.1 and 0.1.
Graphic* BuildArrowMarker(double tickLength, double headHalfAngle, double headLength) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    Vertex* scratch = group ? VertexNewEx(0, 0, 0) : nullptr;
    if (!scratch) {
        GraphicDispose(&group);
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    const double pi = kTwoPi / 2.0;
    const double tick[][2] = {{0, -tickLength / 2}, {0, tickLength / 2}};
    const double shaft[][2] = {{0, 0}, {1 - headLength * std::cos(headHalfAngle), 0}};
    const double head[][2] = {{1, 0},
                              {1 + headLength * std::cos(headHalfAngle + pi), headLength * std::sin(headHalfAngle + pi)},
                              {1 + headLength * std::cos(pi - headHalfAngle), headLength * std::sin(pi - headHalfAngle)},
                              {1, 0}};
    bool ok = true;
    auto piece = [&](const double (*points)[2], int count, bool closed) {
        Graphic* polyline = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (!polyline) {
            ok = false;
            return;
        }
        for (int i = 0; i < count; ++i) {
            VertexSet(scratch, points[i][0], points[i][1], 0);
            ok = ok && GraphicVertexAdd(polyline, scratch) != nullptr;
        }
        if (closed) {
            GraphicGetFields(polyline)->closed = 1;
            GraphicSetBrushStyle(polyline, 1);
            GraphicSetBrushColor(polyline, 0);
        }
        // A piece that was added goes with the group; one that was not has no owner and is
        // disposed here.
        if (!GraphicAdd(group, polyline)) {
            GraphicDispose(&polyline);
            ok = false;
        }
    };
    piece(tick, 2, false);
    piece(shaft, 2, false);
    piece(head, 4, true);
    VertexDispose(&scratch);
    if (!ok) {
        GraphicDispose(&group);
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    return group;
}
