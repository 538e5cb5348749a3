// The dimension regens use the plug-ins' shared point arithmetic.
#pragma once

#include "erg/PointMath.h"

namespace kddim {

using namespace erg;

} // namespace kddim
