// 4 x 4 transformation matrices for row vectors.
#include "kddb/Matrix.h"

#include "GeometryInternal.h"
#include "Memory.h"
#include "kddb/Kddb.h"

#include <cmath>
#include <numbers>

using namespace kddb;

namespace {

// Builds, combines and inspects pooled 4 x 4 matrices with the translation in row 3. Each builder
// fills a fresh identity with one operation and hands it to Follow, which multiplies it onto the
// caller's matrix and returns a new record the caller must dispose; the input matrix is left
// unchanged. A null matrix stands for the identity throughout, and a null result from a builder
// means that memory ran out. The tests at the end use tolerances rather than exact equality.
Matrix* NewIdentity() {
    auto* matrix = PoolNewRecord<Matrix>(PoolKind::Matrix);
    if (matrix) {
        for (int i = 0; i < 4; ++i) {
            matrix->m[i][i] = 1.0;
        }
    }
    return matrix;
}

// The given matrix followed by the operation: a new matrix; the operation is disposed.
Matrix* Follow(const Matrix* given, Matrix* operation) {
    if (!operation || !given) {
        return operation;
    }
    // The multiply applies its second argument first, so the given matrix goes there. If the
    // product can't be allocated, the operation is still disposed and null is returned.
    Matrix* product = MatrixMatrixMultiply(operation, given);
    MatrixDispose(&operation);
    return product;
}

double Coordinate(const Vertex* vertex, int axis) {
    if (!vertex) {
        return 0.0;
    }
    return axis == 0 ? vertex->x : axis == 1 ? vertex->y : vertex->z;
}

bool Tiny(double value) {
    return std::fabs(value) <= kTiny;
}

// The tolerance is relative to the size of the numbers, so it is no use against zero; Tiny covers
// that case.
bool Equal(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

} // namespace

namespace kddb {

void TransformPoint(const Matrix* matrix, double& x, double& y, double& z) {
    if (!matrix) {
        return;
    }
    const auto& m = matrix->m;
    // All three results are computed before any is stored, since x, y and z are references and
    // each sum needs the old values. Column 3 is not read: there is no perspective division.
    double nx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    double ny = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    double nz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    x = nx;
    y = ny;
    z = nz;
}

// Gives the common length of the x and y rows, or 0.0 when they differ or when z mixes with x or
// y. A quarter turn about Z with scale 2 has a first row of about (0, 2), so row0 is 4 and the
// result 2. The z scale, m[2][2], is not examined.
double MatrixGetUniformScale(const Matrix* matrix) {
    if (!matrix) {
        return 1.0;
    }
    const auto& m = matrix->m;
    if (!Tiny(m[2][0]) || !Tiny(m[2][1]) || !Tiny(m[0][2]) || !Tiny(m[1][2])) {
        return 0.0;
    }
    double row0 = m[0][0] * m[0][0] + m[0][1] * m[0][1];
    double row1 = m[1][0] * m[1][0] + m[1][1] * m[1][1];
    return Equal(row1, row0) ? std::sqrt(row0) : 0.0;
}

} // namespace kddb

KDDB_API Matrix* MatrixOffset(const Matrix* matrix, const Vertex* offset) {
    Matrix* translation = NewIdentity();
    if (translation) {
        for (int c = 0; c < 3; ++c) {
            translation->m[3][c] = Coordinate(offset, c);
        }
    }
    return Follow(matrix, translation);
}

KDDB_API Matrix* MatrixScale(const Matrix* matrix, const Vertex* factors, const Vertex* centre) {
    Matrix* scale = NewIdentity();
    if (scale) {
        for (int c = 0; c < 3; ++c) {
            // Null factors must mean 1; Coordinate alone would give 0 and flatten everything.
            double factor = factors ? Coordinate(factors, c) : 1.0;
            scale->m[c][c] = factor;
            // Keeps the centre fixed: with factor 2 and centre 10 the entry is -10, so 10 stays at
            // 10 and 12 goes to 14.
            scale->m[3][c] = (1.0 - factor) * Coordinate(centre, c);
        }
    }
    return Follow(matrix, scale);
}

KDDB_API Matrix* MatrixRotate(const Matrix* matrix, char axis, double angle, const Vertex* centre) {
    int a = 0;
    if (axis == 'Y' || axis == 'y') {
        a = 1;
    } else if (axis == 'Z' || axis == 'z') {
        a = 2;
    }
    // b and c follow the axis cyclically, so one set of assignments serves all three axes. For Z
    // they are x and y, and a positive angle turns x towards y. Any letter other than Y or Z means
    // X.
    int b = (a + 1) % 3;
    int c = (b + 1) % 3;

    // The quarter and half turns are exact, so that right angles stay right angles.
    constexpr double kPi = std::numbers::pi;
    double cosine = (angle == kPi || angle == -kPi) ? -1.0 : std::cos(angle);
    double s = -std::sin(angle);
    if (angle == kPi / 2) {
        s = -1.0;
    } else if (angle == -kPi / 2) {
        s = 1.0;
    }

    Matrix* rotation = NewIdentity();
    if (!rotation) {
        return nullptr;
    }
    auto& r = rotation->m;
    r[b][b] = cosine;
    r[c][c] = cosine;
    r[c][b] = s;
    r[b][c] = -s;
    if (centre) {
        double p[3] = {centre->x, centre->y, centre->z};
        for (int col = 0; col < 3; ++col) {
            // Row 3 becomes the centre minus its rotated image, which leaves the centre in place.
            // A quarter turn about Z around (1, 0, 0) gives about (1, -1, 0).
            r[3][col] = p[col] - (p[0] * r[0][col] + p[1] * r[1][col] + p[2] * r[2][col]);
        }
    }
    return Follow(matrix, rotation);
}

KDDB_API Matrix* MatrixRotateX(const Matrix* matrix, double angle, const Vertex* centre) {
    return MatrixRotate(matrix, 'X', angle, centre);
}

KDDB_API Matrix* MatrixRotateY(const Matrix* matrix, double angle, const Vertex* centre) {
    return MatrixRotate(matrix, 'Y', angle, centre);
}

KDDB_API Matrix* MatrixRotateZ(const Matrix* matrix, double angle, const Vertex* centre) {
    return MatrixRotate(matrix, 'Z', angle, centre);
}

// The result applies b first, then a. With b an offset of 5 in x and a a scale of 2, m[3][0] is 5
// * 2 = 10.
KDDB_API Matrix* MatrixMatrixMultiply(const Matrix* a, const Matrix* b) {
    Matrix* product = PoolNewRecord<Matrix>(PoolKind::Matrix);
    if (!product) {
        return nullptr;
    }
    static const Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const auto& first = (b ? b : &kIdentity)->m;
    const auto& second = (a ? a : &kIdentity)->m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += first[r][k] * second[k][c];
            }
            product->m[r][c] = sum;
        }
    }
    return product;
}

KDDB_API Matrix* MatrixNewOSRz(const Vertex* origin, const Vertex* offset, const Vertex* factors,
                               double angle) {
    Vertex back{};
    back.x = -Coordinate(origin, 0);
    back.y = -Coordinate(origin, 1);
    back.z = -Coordinate(origin, 2);

    Matrix* step = MatrixOffset(nullptr, &back);
    // Each step builds on the last and then disposes it, so one matrix is alive between steps. A
    // failed step leaves null, which ends the loop and is returned. With origin 10, factor 2,
    // angle 0 and offset 5, x = 12 goes to 2, 4, 4, 14 and 19.
    for (int i = 0; step && i < 4; ++i) {
        Matrix* next = nullptr;
        switch (i) {
        case 0:
            next = MatrixScale(step, factors, nullptr);
            break;
        case 1:
            next = MatrixRotateZ(step, angle, nullptr);
            break;
        case 2:
            next = MatrixOffset(step, origin);
            break;
        default:
            next = MatrixOffset(step, offset);
            break;
        }
        MatrixDispose(&step);
        step = next;
    }
    return step;
}

KDDB_API void MatrixSet(Matrix* matrix, const Vertex* origin, const Vertex* x, const Vertex* y,
                        const Vertex* z) {
    if (!matrix) {
        return;
    }
    const Vertex* axes[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The axes are given as end points, not directions: origin (5, 5, 0) and x (6, 5, 0)
            // make row 0 (1, 0, 0).
            matrix->m[r][c] = Coordinate(axes[r], c) - Coordinate(origin, c);
        }
        matrix->m[r][3] = 0.0;
        matrix->m[3][r] = Coordinate(origin, r);
    }
    matrix->m[3][3] = 1.0;
}

KDDB_API void MatrixDispose(Matrix** matrix) {
    if (!matrix || !*matrix) {
        return;
    }
    KDDBDispose(*matrix);
    *matrix = nullptr;
}

KDDB_API int32_t MatrixIsIdentity(const Matrix* matrix) {
    if (!matrix) {
        return 1;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double value = matrix->m[r][c];
            if (r == c ? !Equal(value, 1.0) : !Tiny(value)) {
                return 0;
            }
        }
    }
    return 1;
}

// Returns 0 only for a positive uniform scale, with or without translation; mirrors and unequal
// scales count as rotated too.
KDDB_API int32_t MatrixIsRotated(const Matrix* matrix) {
    if (!matrix) {
        return 0;
    }
    const auto& m = matrix->m;
    if (!Tiny(m[0][1]) || !Tiny(m[0][2]) || !Tiny(m[1][2]) || !Tiny(m[1][0]) || !Tiny(m[2][0]) ||
        !Tiny(m[2][1])) {
        return 1;
    }
    if (m[0][0] <= 0.0 || !Equal(m[1][1], m[0][0]) || !Equal(m[2][2], m[0][0])) {
        return 1;
    }
    return 0;
}
