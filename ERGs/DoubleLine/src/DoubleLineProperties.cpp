/*
 * Describes how a double line's seven properties are stored and ties them, with the property page
 * and the regeneration-independent settings, into one entity method. Reads and writes pass through
 * ReadValue and WriteValue, which end in the shared record layout. A write can be dropped, or can
 * change a second property: a scale factor also changes the separation.
 */
#include "DoubleLineMethod.h"

#include "DoubleLinePage.h"

#include "erg/SheetPages.h"

#include "kddb/Graphic.h"

namespace kddbl {

namespace {

using erg::VT_R8;
using erg::VT_UI2;

constexpr erg::PropertyRow kRows[] = {
    {kLineWidth, VT_R8, "$DLINEWID", 0.1},       {kAlignment, VT_UI2, "$DLINEALG", 0},
    {kStartCap, VT_UI2, "$DLINECS", 0},          {kEndCap, VT_UI2, "$DLINECE", 0},
    {kStartSlant, VT_R8, "$DLINETS", 0.0},       {kEndSlant, VT_R8, "$DLINETE", 0.0},
    {kExplodeScale, VT_R8, "ExplodeScale", 1.0},
};
// The record holds the end cap before the start cap, and its count field says 6 for its seven
// entries: drawing files have them so.
constexpr uint32_t kRecordOrder[] = {kLineWidth,  kAlignment, kEndCap,      kStartCap,
                                     kStartSlant, kEndSlant,  kExplodeScale};
constexpr uint32_t kRecordCountField = 6;

constexpr erg::DefaultVariable kVariables[] = {
    {kLineWidth, 20653, true},
    {kAlignment, 20652, true},
    {kStartCap, 20651, true},
    {kEndCap, 20650, true},
};

// The layout is a function-local static, so it exists by the time the properties' constructor asks
// for it.
const erg::RecordLayout& DoubleLineLayout() {
    static const erg::RecordLayout layout(kRows, kRecordOrder, kRecordCountField);
    return layout;
}

} // namespace

DoubleLineProperties::DoubleLineProperties() : erg::EntityProperties(kRows, DoubleLineLayout(), kVariables) {}

DoubleLineProperties& DoubleLineProps() {
    static DoubleLineProperties properties;
    return properties;
}

erg::EntityMethod& DoubleLineMethod() {
    // The module points to pages and the method is built from the module, so the three statics
    // must be declared in this order.
    static erg::SheetPages<CDoubleLinePage> pages("KDDBL32");
    static erg::PluginModule module{.pages = &pages};
    static erg::EntityMethod method(module, DoubleLineProps(), "KDW25DblLine",
                                    {.ownIdsNeedOwnMethod = false, .pageSetsMethod = false});
    return method;
}

erg::PropertyValue DoubleLineProperties::ReadValue(Graphic* line, uint8_t* record,
                                                   const erg::RecordLayout::Entry& entry) {
    if (entry.vt == VT_UI2) {
        ReportDamagedType(line, record, entry);
    }
    return Layout().Read(record, entry);
}

void DoubleLineProperties::WriteValue(Graphic* line, uint8_t* record, const erg::RecordLayout::Entry& entry,
                                      erg::PropertyValue value) {
    switch (entry.localId) {
    case kLineWidth:
        // The separation of a double line linked to others follows them, not the user.
        if (GraphicGetFields(line)->flags & GF_LINK_ASSOCIATE) {
            // The write is dropped silently, and the stored separation stays.
            return;
        }
        break;
    case kExplodeScale: {
        // A scale factor applied to the double line: the separation grows with it.
        const double factor = value.r8;
        // An unusable factor changes neither the separation nor the stored scale.
        if (erg::IsNearZeroOrIndeterminate(factor)) {
            return;
        }
        erg::PropertyValue width = Stored(record, kLineWidth);
        // A separation of 0.1 with factor 2.5 becomes 0.25; a stored separation near zero is
        // replaced by the factor itself.
        width.r8 = erg::IsNearZeroOrIndeterminate(width.r8) ? factor : width.r8 * factor;
        // This path does not test GF_LINK_ASSOCIATE, so linked lines scale too.
        Store(record, kLineWidth, width);
        break;
    }
    default:
        if (entry.vt == VT_UI2) {
            ReportDamagedType(line, record, entry);
        }
        break;
    }
    // For a scale this stores the latest factor, not the product: 2 and then 3 turn 0.1 into 0.6
    // and leave 3.
    Layout().Write(record, entry, value);
}

} // namespace kddbl
