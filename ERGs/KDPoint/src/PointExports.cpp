// The exports of KDPNT32: the thirteen entry points of the point method.
#include "PointMethod.h"

#include "erg/PluginExport.h"

ERG_METHOD_EXPORTS(KDW30POINT, kdpoint::PointMethod(), kdpoint::PointRegen)
