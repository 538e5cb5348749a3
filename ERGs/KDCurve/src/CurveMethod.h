// The curve method KDW30CURVE: a smooth curve through (Spline) or pulled towards (Bezier, a
// uniform cubic B-spline) the vertices of a kind-11 entity, its control points. Regen draws the
// curve as a polyline of short segments and, when asked, the control polygon as a frame.
#pragma once

#include "erg/EntityMethod.h"
#include "erg/PointMath.h"

namespace kdcurve {

// Local property ids.
enum CurveProperty : uint32_t {
    kSegments = 1,  // $SPLINESEGS: segments between two adjacent control points
    kFrame = 2,     // $SPLFRAME: 1 shows the control polygon
    kCurveType = 3, // $SPLINETYPE
};

enum CurveType : uint32_t {
    kSpline = 0,
    kBezier = 1,
};

constexpr uint32_t kCurveRecordSize = 50;
constexpr uint16_t kLeastSegments = 2;
constexpr uint16_t kMostSegments = 400;
constexpr uint16_t kIndeterminate16 = 0xFFFF;

class CurveProperties : public erg::EntityProperties {
public:
    CurveProperties();

protected:
    erg::PropertyValue ReadValue(Graphic* curve, uint8_t* record,
                                 const erg::RecordLayout::Entry& entry) override;
    void WriteValue(Graphic* curve, uint8_t* record, const erg::RecordLayout::Entry& entry,
                    erg::PropertyValue value) override;
};

CurveProperties& CurveProps();
erg::EntityMethod& CurveMethod();

// The point at the parameter t (1 at x1, 0 at x2) of the span from x1 to x2 between its neighbours
// x0 and x3.
erg::Point CurvePoint(uint32_t type, const erg::Point& x0, const erg::Point& x1, const erg::Point& x2,
                      const erg::Point& x3, double t);

// Rebuilds the curve and frame children and clears the entity's regeneration mark.
void CurveRegen(Graphic* curve);

} // namespace kdcurve
