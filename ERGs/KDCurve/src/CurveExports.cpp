// The exports of KDCURV32: the thirteen entry points of the curve method.
#include "CurveMethod.h"

#include "erg/PluginExport.h"

ERG_METHOD_EXPORTS(KDW30CURVE, kdcurve::CurveMethod(), kdcurve::CurveRegen)
