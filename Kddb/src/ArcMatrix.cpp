// Arc geometry under a matrix: the transformed control vertices and the exact measures of the
// transformed ellipse, and the one-record description of an arc.
#include "ArcInternal.h"
#include "kddb/Arc.h"
#include "kddb/Vertex.h"

#include "GeometryInternal.h"

#include <cmath>

using namespace kddb;

namespace {

// The transformed control vertices: centre and the three semi-diameter vectors.
struct Transformed {
    // The fields are filled by position in TransformVertices, and all are doubles, so a change of
    // their order here would misplace values without a compile error.
    double cx, cy, cz;
    double ax, ay; // start - centre
    double dx, dy; // end - centre
    double bx, by; // second axis - centre
    double sx, sy, ex, ey;
};

// Reads the ring vertices directly and transforms local copies, so neither the arc nor its cached
// data is touched. Fails when the graphic is not an arc or has fewer than four vertices.
bool TransformVertices(Graphic* arc, const Matrix* matrix, Transformed& t) {
    if (!arc || arc->kind != GK_ARC) {
        return false;
    }
    double x[4];
    double y[4];
    double z[4];
    for (int i = 0; i < 4; ++i) {
        Vertex* v = RingVertexAt(arc, i);
        if (!v) {
            return false;
        }
        x[i] = v->x;
        y[i] = v->y;
        z[i] = v->z;
        TransformPoint(matrix, x[i], y[i], z[i]);
    }
    // Taking differences after the transformation removes any translation from the vectors. If the
    // centre lands on (10, 5) and the start on (14, 5), the start vector is (4, 0).
    t = {x[0],        y[0],        z[0], x[1] - x[0], y[1] - y[0], x[2] - x[0], y[2] - y[0],
         x[3] - x[0], y[3] - y[0], x[1], y[1],        x[2],        y[2]};
    return true;
}

// The matrix can shear or scale unevenly, after which the two transformed vectors need not be
// perpendicular, so the axes, angles and direction are worked out afresh from the vectors instead
// of by scaling cached values. Note that the second-axis vector is passed ahead of the end vector.
bool ShapeUnder(Graphic* arc, const Matrix* matrix, ArcShape& shape) {
    Transformed t{};
    if (!TransformVertices(arc, matrix, t)) {
        return false;
    }
    shape = ArcShapeFromVectors(t.ax, t.ay, t.bx, t.by, t.dx, t.dy, false);
    return true;
}

// A transformed measure, or the cached accessor without a matrix.
template <typename F>
double Measure(Graphic* arc, const Matrix* matrix, double (*cached)(Graphic*), F field) {
    // Without a matrix the cached value serves. With one, the whole shape is computed for each
    // measure asked for, so a caller needing several of them does better with ArcGetCRRSERotF.
    // HUGE_VAL marks a graphic whose vertices cannot supply a shape.
    if (!matrix) {
        return cached(arc);
    }
    ArcShape shape{};
    return ShapeUnder(arc, matrix, shape) ? field(shape) : HUGE_VAL;
}

// The check for vertex 3 covers each index used by the callers, 0 to 3, so the lookup below cannot
// yield null. The matrix is applied to the caller's vertex after the copy, and the arc keeps its
// own coordinates.
int32_t CopyControlVertex(Graphic* arc, int index, const Matrix* matrix, Vertex* out) {
    if (!arc || arc->kind != GK_ARC || !out || !RingVertexAt(arc, 3)) {
        return 0;
    }
    Vertex* v = RingVertexAt(arc, index);
    VertexSet(out, v->x, v->y, v->z);
    if (matrix) {
        VertexTransform(out, matrix);
    }
    return 1;
}

} // namespace

int32_t kddb::ArcGetXAxisVertex(Graphic* arc, const Matrix* matrix, Vertex* out) {
    return CopyControlVertex(arc, 3, matrix, out);
}

KDDB_API int32_t ArcGetXCenterVertex(Graphic* arc, const Matrix* matrix, Vertex* out) {
    return CopyControlVertex(arc, 0, matrix, out);
}

KDDB_API int32_t ArcGetXStartVertex(Graphic* arc, const Matrix* matrix, Vertex* out) {
    return CopyControlVertex(arc, 1, matrix, out);
}

KDDB_API int32_t ArcGetXEndVertex(Graphic* arc, const Matrix* matrix, Vertex* out) {
    return CopyControlVertex(arc, 2, matrix, out);
}

// Under a matrix the direction comes from the transformed vectors, since a mirroring matrix
// reverses it. A graphic without a usable shape also gives 0, the same answer as an arc that is
// not flipped.
KDDB_API int32_t ArcGetXFlipped(Graphic* arc, const Matrix* matrix) {
    if (!matrix) {
        return ArcIsFlipped(arc);
    }
    ArcShape shape{};
    return ShapeUnder(arc, matrix, shape) && shape.flipped ? 1 : 0;
}

KDDB_API double ArcGetXRotation(Graphic* arc, const Matrix* matrix) {
    return Measure(arc, matrix, ArcGetRotation, [](const ArcShape& s) { return s.rotation; });
}

KDDB_API double ArcGetXMajor(Graphic* arc, const Matrix* matrix) {
    return Measure(arc, matrix, ArcGetMajor, [](const ArcShape& s) { return s.major; });
}

KDDB_API double ArcGetXMinor(Graphic* arc, const Matrix* matrix) {
    return Measure(arc, matrix, ArcGetMinor, [](const ArcShape& s) { return s.minor; });
}

KDDB_API double ArcGetXStartAngle(Graphic* arc, const Matrix* matrix) {
    return Measure(arc, matrix, ArcGetStart, [](const ArcShape& s) { return s.start; });
}

KDDB_API double ArcGetXEndAngle(Graphic* arc, const Matrix* matrix) {
    return Measure(arc, matrix, ArcGetEnd, [](const ArcShape& s) { return s.end; });
}

// Gathers the description in a local record and copies it out at the very end, so the caller's
// record is unchanged when the result is 0. A null matrix takes the arc's refreshed cached data;
// otherwise vertices and shape are both derived under the matrix.
KDDB_API int32_t ArcGetCRRSERotF(Graphic* arc, const Matrix* matrix, ArcParams* out) {
    if (!arc || !out) {
        return 0;
    }
    ArcParams p{};
    bool flipped = false;
    if (!matrix) {
        ArcData* data = ArcDataOf(arc);
        if (!data || !ArcUpdate(arc)) {
            return 0;
        }
        Vertex* cv = RingVertexAt(arc, 0);
        Vertex* sv = RingVertexAt(arc, 1);
        Vertex* ev = RingVertexAt(arc, 2);
        if (!ev) {
            return 0;
        }
        p.major = data->major;
        p.minor = data->minor;
        // An arc with no extent at all is refused. When just one semi-axis is zero it becomes a
        // ten-thousandth of the other, so 5 and 0 become 5 and 0.0005, and the record has no zero
        // semi-axis.
        if (p.major == 0.0 && p.minor == 0.0) {
            return 0;
        }
        if (p.major == 0.0) {
            p.major = p.minor * 0.0001;
        } else if (p.minor == 0.0) {
            p.minor = p.major * 0.0001;
        }
        p.startAngle = data->start;
        p.endAngle = data->end;
        p.rotation = data->rotation;
        flipped = data->flipped != 0;
        p.centerX = cv->x;
        p.centerY = cv->y;
        p.startX = sv->x;
        p.startY = sv->y;
        p.endX = ev->x;
        p.endY = ev->y;
    } else {
        Transformed t{};
        if (!TransformVertices(arc, matrix, t)) {
            return 0;
        }
        ArcShape shape = ArcShapeFromVectors(t.ax, t.ay, t.bx, t.by, t.dx, t.dy, false);
        p.major = shape.major;
        p.minor = shape.minor;
        p.startAngle = shape.start;
        p.endAngle = shape.end;
        p.rotation = shape.rotation;
        flipped = shape.flipped;
        p.centerX = t.cx;
        p.centerY = t.cy;
        p.startX = t.sx;
        p.startY = t.sy;
        p.endX = t.ex;
        p.endY = t.ey;
    }
    // Completeness is judged by the end points, not the angles, with an absolute tolerance of 1e-7
    // in each coordinate. The swap below does not affect it, as the test is symmetric.
    p.complete = std::fabs(p.startX - p.endX) <= 1e-7 && std::fabs(p.startY - p.endY) <= 1e-7 ? 1 : 0;
    // A flipped arc is rewritten as the same curve traversed the other way, so readers of the
    // record need not handle a direction. Angles and points must be swapped together to stay in
    // step. A flipped arc from 0 to pi/2 becomes pi/2 to 0, and the end is then raised to 2 pi.
    if (flipped) {
        std::swap(p.startAngle, p.endAngle);
        std::swap(p.startX, p.endX);
        std::swap(p.startY, p.endY);
        p.endAngle = RaiseAngleTo(p.endAngle, p.startAngle);
    }
    p.flipped = 0;
    *out = p;
    return 1;
}
