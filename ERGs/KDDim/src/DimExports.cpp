// The exports of KDDIM32: the thirteen entry points of each of its six methods.
#include "DimMethods.h"

#include "erg/PluginExport.h"

namespace {

// Radius and diameter dimensions share one regen that takes an extra flag. These two wrappers fix
// the flag, so that each can be exported as a regen taking just the dimension.
void RegenRadius(Graphic* dimension) {
    kddim::RadialDimensionRegen(dimension, false);
}

void RegenDiameter(Graphic* dimension) {
    kddim::RadialDimensionRegen(dimension, true);
}

} // namespace

using kddim::DimKind;
using kddim::DimMethod;

// Each row ties an export name to its kind and regen; a kind paired with another regen would draw
// the wrong dimension.
ERG_METHOD_EXPORTS(KDW25DimLin, DimMethod(DimKind::Linear), kddim::LinearDimensionRegen)
ERG_METHOD_EXPORTS(KDW25DimAng, DimMethod(DimKind::Angular), kddim::AngularDimensionRegen)
ERG_METHOD_EXPORTS(KDW25DimDia, DimMethod(DimKind::Diameter), RegenDiameter)
ERG_METHOD_EXPORTS(KDW25DimRad, DimMethod(DimKind::Radius), RegenRadius)
ERG_METHOD_EXPORTS(KDW25DimDat, DimMethod(DimKind::Datum), kddim::DatumDimensionRegen)
ERG_METHOD_EXPORTS(KDW25DimLead, DimMethod(DimKind::Leader), kddim::LeaderRegen)
