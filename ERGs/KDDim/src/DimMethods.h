// The six methods of the dimension plug-in, sharing one property set and one library state, and
// their regen routines.
#pragma once

#include "erg/EntityMethod.h"

namespace kddim {

enum class DimKind { Linear, Angular, Diameter, Radius, Datum, Leader };

erg::PluginModule& DimModule();
erg::EntityMethod& DimMethod(DimKind kind);

// The regen routines; each rebuilds the dimension's generated children and ends by clearing its
// regeneration mark.
void LinearDimensionRegen(Graphic* dimension);
void RadialDimensionRegen(Graphic* dimension, bool diameter);
void DatumDimensionRegen(Graphic* dimension);
void AngularDimensionRegen(Graphic* dimension);
void LeaderRegen(Graphic* dimension);

} // namespace kddim
