/*
 * Creates the plug-in's shared module state and its six entity methods, each on first use and once
 * per process. All six are built on the same module and property set and differ only in their
 * class name.
 */
#include "DimMethods.h"

#include "DimFormatPage.h"
#include "DimProperties.h"

#include "erg/SheetPages.h"

namespace kddim {

erg::PluginModule& DimModule() {
    // Static because the module keeps a pointer to it.
    static erg::SheetPages<CDimensionFormatPage> pages("KDDIM32");
    static erg::PluginModule module{.pages = &pages};
    return module;
}

erg::EntityMethod& DimMethod(DimKind kind) {
    static erg::EntityMethod linear(DimModule(), DimProps(), "KDW25DimLin");
    static erg::EntityMethod angular(DimModule(), DimProps(), "KDW25DimAng");
    static erg::EntityMethod diameter(DimModule(), DimProps(), "KDW25DimDia");
    static erg::EntityMethod radius(DimModule(), DimProps(), "KDW25DimRad");
    static erg::EntityMethod datum(DimModule(), DimProps(), "KDW25DimDat");
    static erg::EntityMethod leader(DimModule(), DimProps(), "KDW25DimLead");
    switch (kind) {
    case DimKind::Linear:
        return linear;
    case DimKind::Angular:
        return angular;
    case DimKind::Diameter:
        return diameter;
    case DimKind::Radius:
        return radius;
    case DimKind::Datum:
        return datum;
    case DimKind::Leader:
        // Leader leaves the switch, so the final return also serves any value outside the
        // enumeration.
        break;
    }
    return leader;
}

} // namespace kddim
