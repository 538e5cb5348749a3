// Engine-internal operations on points, matrices and boxes that other record families share.
#pragma once

#include "Records.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace kddb {

// Bounds of an empty box.
inline constexpr float kEmptyBound = FLT_MAX;
// Magnitude below which lengths, widths and matrix coefficients count as zero.
inline constexpr double kTiny = 1e-7;

// Whether a box is up to date and holds bounds (what ExtentsValid answers), inline for the loops that
// test every graphic of a drawing: not dirty, ordered, no bound left empty.
inline bool BoxIsValid(const Extents* box) {
    auto empty = [](float bound) {
        uint32_t bits;
        std::memcpy(&bits, &bound, sizeof bits);
        return bits == 0x7F7FFFFFu;
    };
    return !(box->flags & GF_EXTENTS_DIRTY) && box->x1 <= box->x2 && box->y1 <= box->y2 && !empty(box->x1) &&
           !empty(box->x2) && !empty(box->y1) && !empty(box->y2) && !empty(box->z1) && !empty(box->z2);
}

// A double as a float bound: values beyond the float range saturate, NaN becomes the empty bound.
float ToBound(double value);

// Applies the row-vector transform of the matrix (null = identity) to the point.
void TransformPoint(const Matrix* matrix, double& x, double& y, double& z);

// The factor of a uniform scale in x and y (rotation allowed); 1 for null, 0 when not uniform.
double MatrixGetUniformScale(const Matrix* matrix);

// Makes the box empty: dirty and every bound at the largest float, with the change notice.
void ExtentsMakeEmpty(Extents* box);
// The notice sent when a box was widened or marked dirty: a drawing's root then asks the band
// grid to be laid out anew.
void ExtentsNotifyChanged(Extents* box);
// Widens the target by a valid source box (a copy when the target is dirty).
void ExtentsUnion(Extents* target, const Extents* source);

// Recomputes the boxes of the graphic's tree; see ExtentsRegen. The viewport converts widths of
// graphics sized on the device (the drawing's first viewport when null).
void GraphicRegenExtents(Graphic* graphic, int32_t force, int32_t linkPointsOnly, Viewport* viewport);
// 1 when the graphic's own box overlaps the viewport's world window in x and y (edges touching count).
int32_t GraphicOverlapsViewport(const Graphic* graphic, const Viewport* viewport);
// Widens the box about its centre to the aspect of the device rectangle.
void ExtentsFitAspect(Extents* box, int32_t left, int32_t top, int32_t right, int32_t bottom);

} // namespace kddb
