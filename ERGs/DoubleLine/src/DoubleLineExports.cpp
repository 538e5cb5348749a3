// The exports of KDDBL32: the thirteen entry points of the double-line method.
#include "DoubleLineMethod.h"

#include "erg/PluginExport.h"

ERG_METHOD_EXPORTS(KDW25DblLine, kddbl::DoubleLineMethod(), kddbl::DoubleLineRegen)
