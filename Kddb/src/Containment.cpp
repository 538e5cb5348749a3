// Containment: points in triangles, closed polylines and text boxes; graphic trees inside a
// closed polyline or a box.
#include "ArcInternal.h"
#include "BlockWalk.h"
#include "GeometryInternal.h"
#include "kddb/Arc.h"
#include "kddb/Extents.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kddb;

namespace {

// Decides whether points and whole graphic trees lie inside a closed outline, as a pair of bits:
// some part found inside, some part found outside. GraphicPolygonTest starts a walk in which
// PolygonTest picks a test by kind, and groups and block insertions lead back into PolygonTest for
// what they contain. Arcs and shapes first place one point with RingTest, then look for an edge
// that crosses the outline, which sets both bits. One BlockWalkGuard is passed down the walk to
// stop blocks that contain themselves. GraphicInPolyline and GraphicInExtentsEx turn the bits into
// their answers.
constexpr uint32_t kBoth = kPolygonInside | kPolygonOutside;

struct Point {
    double x, y;
};

Vertex AsVertex(double x, double y) {
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = x;
    v.y = y;
    return v;
}

// The graphic's vertices in ring order, transformed by the matrix.
std::vector<Point> RingPoints(const Graphic* graphic, const Matrix* matrix) {
    std::vector<Point> points;
    for (Vertex* v = graphic->firstVertex; v; v = RingNext(graphic, v)) {
        double x = v->x;
        double y = v->y;
        double z = v->z;
        TransformPoint(matrix, x, y, z);
        points.push_back({x, y});
    }
    return points;
}

// Whether p lies on the segment a-b (exactly: the cross product vanishes within the segment's box).
bool OnSegment(const Point& p, const Point& a, const Point& b) {
    double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return cross == 0.0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
           p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

// The even-odd rule over the ring W[first] .. W[n - 1], closed back to W[first] (a ring whose last
// vertex repeats its first closes with an edge of no length): 1 when a ray from the point crosses
// the outline an odd number of times. A point on the outline is outside; a ring of fewer than four
// vertices holds nothing.
int32_t RingTest(const Point& p, const std::vector<Point>& w, size_t first) {
    size_t n = w.size();
    // A triangle therefore has to repeat its first vertex, and a text box, tested from vertex 1,
    // needs five vertices in all.
    if (n < first + 4) {
        return 0;
    }
    bool inside = false;
    for (size_t i = first; i < n; ++i) {
        const Point& a = w[i];
        const Point& b = w[i + 1 < n ? i + 1 : first];
        if (OnSegment(p, a, b)) {
            return 0;
        }
        // A vertex level with p counts as below it, so a ray through a shared vertex toggles once:
        // for p at y 2, the edge from y 0 to 2 is skipped and the one from 2 to 4 counts. Level
        // edges are skipped too, which keeps the divisor below from being zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return inside ? 1 : 0;
}

bool IsClosedPolyline(const Graphic* graphic) {
    return graphic && graphic->kind == GK_GROUP && graphic->closed != 0;
}

// The first bit of a test from its first point, with the early answers: in part needs only an
// inside point, wholly is refused by an outside one.
bool FirstPointDecides(const Point& first, Graphic* polygon, int32_t whole, uint32_t& bits) {
    Vertex v = AsVertex(first.x, first.y);
    // VertexInPolyline also answers 0 for a polygon that is not a closed group and for a point on
    // the outline, so both give kPolygonOutside here and refuse a test for wholly inside.
    bits = VertexInPolyline(&v, polygon) ? kPolygonInside : kPolygonOutside;
    return (!whole && bits == kPolygonInside) || (whole && bits == kPolygonOutside);
}

uint32_t ArcPolygonTest(Graphic* arc, Graphic* polygon, const Matrix* matrix, int32_t whole) {
    Vertex start = AsVertex(0, 0);
    Vertex centre = AsVertex(0, 0);
    if (!ArcGetXStartVertex(arc, matrix, &start) || !ArcGetXCenterVertex(arc, matrix, &centre)) {
        return 0;
    }
    uint32_t bits = 0;
    if (FirstPointDecides({start.x, start.y}, polygon, whole, bits)) {
        return bits;
    }
    double rotation = ArcGetXRotation(arc, matrix);
    double major = ArcGetXMajor(arc, matrix);
    double minor = ArcGetXMinor(arc, matrix);
    double from = ArcGetXStartAngle(arc, matrix);
    double to = ArcGetXEndAngle(arc, matrix);
    if (!(major > 0.0) || !(minor > 0.0) || !std::isfinite(major) || !std::isfinite(minor)) {
        return bits;
    }
    if (ArcGetXFlipped(arc, matrix)) {
        std::swap(from, to);
    }
    // The sweep has to run upwards: from 5.5 to 1.0 becomes 5.5 to about 7.28, and equal angles
    // become a full turn.
    if (DoubleVsDouble(&to, &from) <= 0) {
        to += kTwoPi;
    }
    // The map that turns the ellipse into a circle of radius minor about its centre.
    bool rotate = std::fabs(rotation) > 1e-7;
    bool scale = DoubleVsDouble(&major, &minor) != 0;
    double c = std::cos(rotation);
    double s = std::sin(rotation);
    std::vector<Point> edges = RingPoints(polygon, nullptr);
    // The polygon is moved instead of the arc: turned back by the rotation, then squeezed along
    // the major axis. With major 4, minor 2, no rotation and the centre at the origin, the vertex
    // (4, 1) becomes (2, 1), just as the ellipse's end (4, 0) becomes (2, 0) on the circle.
    for (Point& p : edges) {
        double dx = p.x - centre.x;
        double dy = p.y - centre.y;
        if (rotate) {
            double rx = dx * c + dy * s;
            dy = dy * c - dx * s;
            dx = rx;
        }
        if (scale) {
            dx *= minor / major;
        }
        p = {centre.x + dx, centre.y + dy};
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        Vertex p = AsVertex(edges[i].x, edges[i].y);
        Vertex q = AsVertex(edges[i + 1].x, edges[i + 1].y);
        double t1;
        double t2;
        if (SegmentArcIntersection(&p, &q, &centre, minor, from, to, &t1, &t2) > 0) {
            return kBoth;
        }
    }
    return bits;
}

uint32_t PolygonTest(Graphic* graphic, Graphic* polygon, const Matrix* matrix, int32_t whole,
                     const Extents* polygonBox, BlockWalkGuard& blocks);

uint32_t ShapePolygonTest(Graphic* graphic, Graphic* polygon, const Matrix* matrix, int32_t whole,
                          const Extents* polygonBox, BlockWalkGuard& blocks) {
    uint32_t bits = 0;
    std::vector<Point> points = RingPoints(graphic, matrix);
    if (!points.empty()) {
        if (FirstPointDecides(points.front(), polygon, whole, bits)) {
            return bits;
        }
        // Pen flags are not looked at, so an undrawn edge of the graphic that crosses the outline
        // counts like a drawn one.
        std::vector<Point> edges = RingPoints(polygon, nullptr);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vertex p = AsVertex(points[i].x, points[i].y);
            Vertex q = AsVertex(points[i + 1].x, points[i + 1].y);
            for (size_t j = 0; j + 1 < edges.size(); ++j) {
                Vertex e1 = AsVertex(edges[j].x, edges[j].y);
                Vertex e2 = AsVertex(edges[j + 1].x, edges[j + 1].y);
                double t;
                double u;
                if (SegmentsIntersection(&p, &q, &e1, &e2, &t, &u)) {
                    return kBoth;
                }
            }
        }
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        bits |= PolygonTest(child, polygon, matrix, whole, polygonBox, blocks);
        // The bits of the children add up until one of them settles the question; the remaining
        // children are then left untested.
        if ((!whole && (bits & kPolygonInside)) || (whole && (bits & kPolygonOutside))) {
            break;
        }
    }
    return bits;
}

} // namespace

int32_t kddb::VertexInPolylineX(const Vertex* point, const Matrix* matrix, Graphic* polyline) {
    if (!point || !IsClosedPolyline(polyline)) {
        return 0;
    }
    return RingTest({point->x, point->y}, RingPoints(polyline, matrix), 0);
}

int32_t kddb::VertexInTextBox(const Vertex* point, const Matrix* matrix, Graphic* text) {
    if (!point || !text || text->kind != GK_TEXT) {
        return 0;
    }
    return RingTest({point->x, point->y}, RingPoints(text, matrix), 1);
}

namespace {

// A block insertion: its block's graphic under the insertion's placement (and the given matrix). A
// block the walk is already inside of, or nested too deep, counts as empty.
uint32_t InsertPolygonTest(Graphic* insertion, Graphic* polygon, const Matrix* matrix, int32_t whole,
                           const Extents* polygonBox, BlockWalkGuard& blocks) {
    Graphic* block = InsertGetBlockGraphic(insertion);
    if (!block) {
        return 0;
    }
    // The scope lasts until this function returns, so it covers the nested walk below, while a
    // later insertion of the same block beside this one is walked again.
    BlockScope scope(blocks, block);
    if (!scope) {
        return 0;
    }
    if (polygonBox && GraphicInExtents(insertion, matrix, polygonBox, 0) != 0) {
        return kPolygonOutside;
    }
    Matrix* placement = InsertGetMatrix(insertion, block);
    if (!placement) {
        return 0;
    }
    // Points go through the placement first and then through the outer matrix, which for a nested
    // block already holds the placements around it. Without an outer matrix combined is the
    // placement itself, hence the check below that keeps it from being disposed twice.
    Matrix* combined = matrix ? MatrixMatrixMultiply(matrix, placement) : placement;
    uint32_t bits = combined ? PolygonTest(block, polygon, combined, whole, polygonBox, blocks) : 0;
    if (combined != placement) {
        MatrixDispose(&combined);
    }
    MatrixDispose(&placement);
    return bits;
}

uint32_t PolygonTest(Graphic* graphic, Graphic* polygon, const Matrix* matrix, int32_t whole,
                     const Extents* polygonBox, BlockWalkGuard& blocks) {
    if (!graphic || !polygon || graphic->kind == GK_DATA || graphic->kind == GK_EED) {
        return 0;
    }
    if (graphic->kind == GK_INSERT) { // a refused block counts as empty before its box is looked at
        return InsertPolygonTest(graphic, polygon, matrix, whole, polygonBox, blocks);
    }
    // The box has to cover the polygon, or a graphic inside the polygon could be refused here.
    // Without a box the full test runs.
    if (polygonBox && GraphicInExtents(graphic, matrix, polygonBox, 0) != 0) {
        return kPolygonOutside;
    }
    switch (graphic->kind) {
    case GK_ARC:
        return ArcPolygonTest(graphic, polygon, matrix, whole);
    case GK_TEXT:
    case GK_GROUP:
    case GK_OLE:
        return ShapePolygonTest(graphic, polygon, matrix, whole, polygonBox, blocks);
    default:
        return 0;
    }
}

} // namespace

uint32_t kddb::GraphicPolygonTest(Graphic* graphic, Graphic* polygon, const Matrix* matrix, int32_t whole,
                                  const Extents* polygonBox) {
    // The bits answer just the question put by whole, because the walk stops once that is settled:
    // with whole zero, kPolygonInside alone does not mean that nothing lies outside. A result of 0
    // means that nothing could be tested, as for an empty group.
    BlockWalkGuard blocks;
    return PolygonTest(graphic, polygon, matrix, whole, polygonBox, blocks);
}

KDDB_API int32_t VertexInTriangle(const Vertex* point, const Vertex* a, const Vertex* b, const Vertex* c) {
    if (!point || !a || !b || !c) {
        return 0;
    }
    double ax = a->x - point->x;
    double ay = a->y - point->y;
    double bx = b->x - point->x;
    double by = b->y - point->y;
    double cx = c->x - point->x;
    double cy = c->y - point->y;
    // Cross products of neighbouring corners as seen from the point; equal signs mean that the
    // point is on the same side of all three edges, whichever way the triangle winds. For (1, 1)
    // in (0, 0), (4, 0), (0, 4) they are 4, 8 and 4, so the answer is 1.
    double c1 = by * ax - bx * ay;
    double c2 = bx * cy - by * cx;
    double c3 = ay * cx - ax * cy;
    int32_t s1 = dsign(&c1);
    int32_t s2 = dsign(&c2);
    int32_t s3 = dsign(&c3);
    return s1 == s2 && s2 == s3 ? 1 : 0;
}

KDDB_API int32_t VertexInPolyline(const Vertex* point, Graphic* polyline) {
    return VertexInPolylineX(point, nullptr, polyline);
}

KDDB_API int32_t GraphicInPolyline(Graphic* graphic, Graphic* polyline, int32_t whole) {
    if (!graphic || !polyline) {
        return 0;
    }
    Extents box{};
    ExtentsCopyFrom(&box, GraphicGetExtentsSel(polyline, 0));
    uint32_t bits = GraphicPolygonTest(graphic, polyline, nullptr, whole, &box);
    if (whole) {
        // The exact comparison also refuses 0, the result for a graphic with nothing to test.
        return bits == kPolygonInside ? 1 : 0;
    }
    return (bits & kPolygonInside) ? 1 : 0;
}

KDDB_API uint16_t GraphicInExtentsEx(Graphic* graphic, const Matrix* matrix, Extents* box, int32_t mode) {
    if (!graphic || !box) {
        return 15;
    }
    uint16_t r = GraphicInExtents(graphic, matrix, box, mode);
    // Here 0 stands for inside and other values for not inside. The box test is final when it
    // already finds the graphic inside for mode 1, or outside for another mode; otherwise the box
    // is made into a temporary polygon for the exact test.
    if ((mode == 1 && r == 0) || (mode != 1 && r != 0)) {
        return r;
    }
    Graphic* outline = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!outline) {
        return 15;
    }
    // The fifth corner repeats the first because the crossing tests take edges between consecutive
    // vertices; with four corners the left side would go untested.
    const double xs[5] = {box->x1, box->x2, box->x2, box->x1, box->x1};
    const double ys[5] = {box->y1, box->y1, box->y2, box->y2, box->y1};
    for (int i = 0; i < 5; ++i) {
        Vertex v = AsVertex(xs[i], ys[i]);
        if (!GraphicVertexAdd(outline, &v)) {
            GraphicDispose(&outline);
            return 15;
        }
    }
    outline->closed = 1;
    uint32_t bits = GraphicPolygonTest(graphic, outline, matrix, mode, box);
    GraphicDispose(&outline);
    if (mode == 1) {
        return bits == kPolygonInside ? 0 : 15;
    }
    return (bits & kPolygonInside) ? 0 : 15;
}
