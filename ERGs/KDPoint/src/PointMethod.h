// The point method KDW30POINT: a point marked by a symbol (dot, star, square, cross or circle) of
// a given size around the first vertex of a kind-11 entity. Its two properties live in a 42-byte
// record; Regen replaces the one symbol child.
#pragma once

#include "erg/EntityMethod.h"

namespace kdpoint {

// Local property ids.
enum PointProperty : uint32_t {
    kPointType = 1,
    kPointSize = 2,
};

// The symbols of $POINTTYPE.
enum PointSymbol : uint32_t {
    kSymbolDot = 0,
    kSymbolStar = 1,
    kSymbolSquare = 2,
    kSymbolCross = 3,
    kSymbolCircle = 4,
};

constexpr uint32_t kPointRecordSize = 42;
constexpr double kLeastPointSize = 0.00001;
constexpr double kMostPointSize = 10000.0;

class PointProperties : public erg::EntityProperties {
public:
    PointProperties();

protected:
    erg::PropertyValue ReadValue(Graphic* point, uint8_t* record,
                                 const erg::RecordLayout::Entry& entry) override;
    void WriteValue(Graphic* point, uint8_t* record, const erg::RecordLayout::Entry& entry,
                    erg::PropertyValue value) override;
};

PointProperties& PointProps();
erg::EntityMethod& PointMethod();

// Rebuilds the symbol child of the point entity and clears its regeneration mark.
void PointRegen(Graphic* point);

} // namespace kdpoint
