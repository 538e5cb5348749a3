// The double-line method KDW25DblLine: two parallel lines a fixed separation apart along the
// polyline of a kind-11 entity (its reference line), with mitred corners, optional end caps, ends
// cut along stored cut lines and gaps where other double lines cross. Regen builds one outline
// child; the cut lines ("Start", "End") and gaps ("Gap") are children the engine manages.
#pragma once

#include "erg/EntityMethod.h"
#include "erg/PointMath.h"

namespace kddbl {

// Local property ids.
enum DoubleLineProperty : uint32_t {
    kLineWidth = 1,    // $DLINEWID: the separation
    kAlignment = 2,    // $DLINEALG: 0 centre, 1 right edge, 2 left edge on the reference line
    kStartCap = 3,     // $DLINECS
    kEndCap = 4,       // $DLINECE
    kStartSlant = 5,   // $DLINETS
    kEndSlant = 6,     // $DLINETE
    kExplodeScale = 7, // the last scale factor applied to the separation
};

constexpr uint32_t kDoubleLineRecordSize = 130;

class DoubleLineProperties : public erg::EntityProperties {
public:
    DoubleLineProperties();

protected:
    erg::PropertyValue ReadValue(Graphic* line, uint8_t* record,
                                 const erg::RecordLayout::Entry& entry) override;
    void WriteValue(Graphic* line, uint8_t* record, const erg::RecordLayout::Entry& entry,
                    erg::PropertyValue value) override;
};

DoubleLineProperties& DoubleLineProps();
erg::EntityMethod& DoubleLineMethod();

// The geometry of one end or corner of the outline: the point on the left and the point on the
// right of the forward direction.
struct SidePoints {
    erg::Point left, right;
};

// The offsets of a double line: half the separation and the alignment's factors for the left and
// the right side.
struct Offsets {
    double half;
    double leftFactor, rightFactor;
    static Offsets For(double width, uint32_t alignment);
    // The same line seen from its other end.
    Offsets Mirrored() const { return {half, rightFactor, leftFactor}; }
};

// The plain end at p towards s with the slant; false when p and s coincide.
bool PlainEnd(const Offsets& offsets, const erg::Point& p, const erg::Point& s, double slant,
              SidePoints& out);
// The end at p towards s cut along the line c1-c2: the reference point moved onto the cut line and
// the side points there; false when p and s coincide, a line runs parallel to the cut or meets it
// at or beyond s.
bool CutEnd(const Offsets& offsets, const erg::Point& p, const erg::Point& s, const erg::Point& c1,
            const erg::Point& c2, erg::Point& movedP, SidePoints& out);
// The corner at pi between pp and pn; reversal is set when the line doubles back (a turn sharper
// than 178 degrees) and the corner is a square end. False when no corner can be made.
bool Join(const Offsets& offsets, const erg::Point& pp, const erg::Point& pi, const erg::Point& pn,
          SidePoints& out, bool& reversal);

// Rebuilds the outline of the double line and clears its regeneration mark.
void DoubleLineRegen(Graphic* line);

} // namespace kddbl
