/*
 * Builds transform matrices by appending steps to a chain, and derives from an extrusion direction
 * the two rotations that lead between object and world coordinates. A chain owns one matrix; a
 * step that fails leaves it null and turns the later steps into no-ops, so one test at the end is
 * enough. The rotation and view functions append to the caller's chain, and the order of the calls
 * is the order in which a point is transformed.
 */
#include "OcsMatrix.h"

#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <cmath>

namespace dxf {

namespace {

// Rotations of at most this size are left out.
constexpr double kAngleMin = 1e-5;

struct OcsAngles {
    bool smallXY; // the extrusion lies within 1/64 of its length of the z axis
    double a;     // about x
    double b;     // about y (smallXY) or z
};

// Finds the two angles that turn the z axis onto the extrusion. For (1, 0, 0) the limit is 1/64,
// so smallXY is false and both angles are 90 degrees: about x the z axis goes to (0, -1, 0), then
// about z to (1, 0, 0).
OcsAngles AnglesOf(const Point3& n) {
    double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    double limit = length / 64.0;
    if (std::fabs(n.x) < limit && std::fabs(n.y) < limit) {
        return {true, std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)), std::atan2(-n.x, n.z)};
    }
    return {false, std::atan2(std::sqrt(n.x * n.x + n.y * n.y), n.z), std::atan2(n.x, -n.y)};
}

} // namespace

MatrixChain::MatrixChain() : matrix_(MatrixScale(nullptr, nullptr, nullptr)) {}

MatrixChain::MatrixChain(const Matrix* start) : matrix_(MatrixScale(start, nullptr, nullptr)) {}

MatrixChain::~MatrixChain() {
    MatrixDispose(&matrix_);
}

template <typename Step> void MatrixChain::Then(Step step) {
    if (!matrix_) {
        return;
    }
    Matrix* next = step(matrix_);
    // The step reads the old matrix, so that one is disposed only after the new one exists.
    MatrixDispose(&matrix_);
    matrix_ = next;
}

void MatrixChain::Offset(double x, double y, double z) {
    Vertex* offset = VertexNewEx(x, y, z);
    if (!offset) {
        MatrixDispose(&matrix_);
        return;
    }
    Then([offset](Matrix* m) { return MatrixOffset(m, offset); });
    VertexDispose(&offset);
}

void MatrixChain::Scale(double x, double y, double z) {
    Vertex* factors = VertexNewEx(x, y, z);
    if (!factors) {
        MatrixDispose(&matrix_);
        return;
    }
    Then([factors](Matrix* m) { return MatrixScale(m, factors, nullptr); });
    VertexDispose(&factors);
}

void MatrixChain::RotateX(double angle) {
    Then([angle](Matrix* m) { return MatrixRotateX(m, angle, nullptr); });
}

void MatrixChain::RotateY(double angle) {
    Then([angle](Matrix* m) { return MatrixRotateY(m, angle, nullptr); });
}

void MatrixChain::RotateZ(double angle) {
    Then([angle](Matrix* m) { return MatrixRotateZ(m, angle, nullptr); });
}

Matrix* MatrixChain::Release() {
    Matrix* matrix = matrix_;
    matrix_ = nullptr;
    return matrix;
}

bool IsWorldExtrusion(const Point3& extrusion) {
    return extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0;
}

void AppendOcs(MatrixChain& chain, const Point3& extrusion) {
    if (IsWorldExtrusion(extrusion)) {
        return;
    }
    OcsAngles angles = AnglesOf(extrusion);
    if (std::fabs(angles.a) > kAngleMin) {
        chain.RotateX(angles.a);
    }
    if (std::fabs(angles.b) > kAngleMin) {
        if (angles.smallXY) {
            chain.RotateY(angles.b);
        } else {
            chain.RotateZ(angles.b);
        }
    }
}

void AppendInverseOcs(MatrixChain& chain, const Point3& extrusion) {
    if (IsWorldExtrusion(extrusion)) {
        return;
    }
    OcsAngles angles = AnglesOf(extrusion);
    // The steps of AppendOcs are undone in reverse: first the y or z rotation, then the one about
    // x, each with its angle negated.
    if (std::fabs(angles.b) > kAngleMin) {
        if (angles.smallXY) {
            chain.RotateY(-angles.b);
        } else {
            chain.RotateZ(-angles.b);
        }
    }
    if (std::fabs(angles.a) > kAngleMin) {
        chain.RotateX(-angles.a);
    }
}

} // namespace dxf

namespace dxf {

void AppendViewTransform(MatrixChain& chain, const Point3& target, const Point3& direction, double twist,
                         const Point2& centre, double paperHeight, double viewHeight, const Point3& destination) {
    chain.Offset(-target.x, -target.y, -target.z);
    AppendInverseOcs(chain, direction);
    if (std::fabs(twist) > 1e-5) {
        chain.RotateZ(twist);
    }
    chain.Offset(-centre.x, -centre.y, 0.0);
    // Nearly equal heights need no scaling, and a view height near zero would make the quotient
    // useless. With paper height 5 and view height 10 the scale is 0.5, so a point 4 from the
    // centre lands 2 from the destination.
    if (std::fabs(paperHeight - viewHeight) > std::fabs(viewHeight) * 1e-7 + 1e-7 && std::fabs(viewHeight) > 1e-7) {
        const double scale = paperHeight / viewHeight;
        chain.Scale(scale, scale, scale);
    }
    chain.Offset(destination.x, destination.y, destination.z);
}

} // namespace dxf
