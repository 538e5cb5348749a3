// Matrices: 4 x 4 doubles applied to row vectors (x, y, z, 1); row 3 holds the translation.
// Every builder returns a new matrix that applies the given matrix first and its own operation
// after it; a null matrix argument stands for the identity. The caller disposes what it gets.
#pragma once

#include "kddb/KddbRecords.h"

// M followed by a translation by the offset vertex.
KDDB_API Matrix* MatrixOffset(const Matrix* matrix, const Vertex* offset);
// M followed by a scale by the factors vertex about the centre (the origin when null).
KDDB_API Matrix* MatrixScale(const Matrix* matrix, const Vertex* factors, const Vertex* centre);
// M followed by a rotation about the axis 'X', 'Y' or 'Z' (either case; any other letter is X)
// through the centre (the origin when null); positive angles turn counter-clockwise.
KDDB_API Matrix* MatrixRotate(const Matrix* matrix, char axis, double angle, const Vertex* centre);
KDDB_API Matrix* MatrixRotateX(const Matrix* matrix, double angle, const Vertex* centre);
KDDB_API Matrix* MatrixRotateY(const Matrix* matrix, double angle, const Vertex* centre);
KDDB_API Matrix* MatrixRotateZ(const Matrix* matrix, double angle, const Vertex* centre);
// A new matrix that applies b first and a after it.
KDDB_API Matrix* MatrixMatrixMultiply(const Matrix* a, const Matrix* b);
// Scale by the factors and rotate by the angle about the origin vertex, then move by the offset.
KDDB_API Matrix* MatrixNewOSRz(const Vertex* origin, const Vertex* offset, const Vertex* factors,
                               double angle);
// Fills the matrix from a frame: row 3 = origin, rows 0-2 = x, y and z minus the origin.
KDDB_API void MatrixSet(Matrix* matrix, const Vertex* origin, const Vertex* x, const Vertex* y,
                        const Vertex* z);
KDDB_API void MatrixDispose(Matrix** matrix);

// 1 for the identity (within tolerance) and for null.
KDDB_API int32_t MatrixIsIdentity(const Matrix* matrix);
// 1 unless the matrix is a positive uniform scale plus a translation; 0 for null.
KDDB_API int32_t MatrixIsRotated(const Matrix* matrix);
