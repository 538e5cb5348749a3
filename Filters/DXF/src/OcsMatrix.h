// Matrices of the import: a matrix built step by step, and the rotations between an entity's
// object coordinate system (given by its extrusion direction) and world coordinates.
#pragma once

#include "DxfRecords.h"

#include "kddb/KddbRecords.h"

namespace dxf {

// A matrix built from the identity one step at a time; each step makes a new matrix and the
// previous one is disposed. Null once a step could not be made.
class MatrixChain {
public:
    MatrixChain();
    // Starts from a copy of the matrix (the identity for null).
    explicit MatrixChain(const Matrix* start);
    ~MatrixChain();
    MatrixChain(const MatrixChain&) = delete;
    MatrixChain& operator=(const MatrixChain&) = delete;

    void Offset(double x, double y, double z);
    void Scale(double x, double y, double z);
    void RotateX(double angle);
    void RotateY(double angle);
    void RotateZ(double angle);
    Matrix* Get() const { return matrix_; }
    // The matrix, which the caller then owns.
    Matrix* Release();

private:
    template <typename Step> void Then(Step step);
    Matrix* matrix_;
};

// True for the extrusion (0, 0, 1) exactly: object and world coordinates are the same.
bool IsWorldExtrusion(const Point3& extrusion);
// Appends the rotation from object to world coordinates of the extrusion (nothing for (0, 0, 1)).
void AppendOcs(MatrixChain& chain, const Point3& extrusion);
// Appends the rotation from world to object coordinates.
void AppendInverseOcs(MatrixChain& chain, const Point3& extrusion);

} // namespace dxf

namespace dxf {

// Appends the view of a viewport: from model space around the view target, seen along the view
// direction and turned by the twist, to the viewport's place, the view's height shown as the
// paper height.
void AppendViewTransform(MatrixChain& chain, const Point3& target, const Point3& direction, double twist,
                         const Point2& centre, double paperHeight, double viewHeight, const Point3& destination);

} // namespace dxf
