/*
 * Defines the property set shared by the dimension methods: the table of ids, types, names and
 * defaults, the stored order of the record, and the drawing variables it is exchanged with. The
 * base class works from these tables, while the overrides here add the rules a table cannot
 * express. Some properties are computed from others on reading, and some writes spread over
 * several entries, so a change to one entry can show up in another.
 */
#include "DimProperties.h"

#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"

#include <cmath>
#include <iterator>

namespace kddim {

namespace {

using erg::VT_R8;
using erg::VT_UI2;
using erg::VT_UI4;

// The property table in lookup order (names are found in this order).
constexpr erg::PropertyRow kRows[] = {
    {kDimAso, VT_UI2, "$DIMASO", 1},
    {kDimAsz, VT_R8, "$DIMASZ", 0.18},
    {kDimStyle, VT_UI2, "$DIMSTYLE", 0},
    {kDimBlk, VT_UI2, "$DIMBLK", 1},
    {kDimBlk1, VT_UI2, "$DIMBLK1", 1},
    {kDimBlk2, VT_UI2, "$DIMBLK2", 1},
    {kDimClrd, VT_UI4, "$DIMCLRD", 0},
    {kDimClre, VT_UI4, "$DIMCLRE", 0},
    {kDimClrt, VT_UI4, "$DIMCLRT", 0},
    {kDimDle, VT_R8, "$DIMDLE", 0.0},
    {kDimExe, VT_R8, "$DIMEXE", 0.18},
    {kDimExo, VT_R8, "$DIMEXO", 0.0625},
    {kDimGap, VT_R8, "$DIMGAP", 0.09},
    {kDimScale, VT_R8, "$DIMSCALE", 1.0},
    {kDimSd1, VT_UI2, "$DIMSD1", 0},
    {kDimSd2, VT_UI2, "$DIMSD2", 0},
    {kDimSe1, VT_UI2, "$DIMSE1", 0},
    {kDimSe2, VT_UI2, "$DIMSE2", 0},
    {kDimSoxd, VT_UI2, "$DIMSOXD", 0},
    {kDimTad, VT_UI2, "$DIMTAD", 0},
    {kDimTfac, VT_R8, "$DIMTFAC", 1.0},
    {kDimTih, VT_UI2, "$DIMTIH", 1},
    {kDimTix, VT_UI2, "$DIMTIX", 0},
    {kDimTm, VT_R8, "$DIMTM", 0.0},
    {kDimTp, VT_R8, "$DIMTP", 0.0},
    {kDimTofl, VT_UI2, "$DIMTOFL", 1},
    {kDimToh, VT_UI2, "$DIMTOH", 1},
    {kDimTol, VT_UI2, "$DIMTOL", 0},
    {kDimTsz, VT_UI2, "$DIMTSZ", 0},
    {kDimTvp, VT_R8, "$DIMTVP", 0.0},
    {kDimTxt, VT_R8, "$DIMTXT", 0.18},
    {kDimZin, VT_UI2, "$DIMZIN", 0},
    {kArrowInside, VT_UI2, "$$ArrowInside", 0},
    {kDimDli, VT_R8, "$DIMDLI", 0.38},
    {kDimLfac, VT_R8, "$DIMLFAC", 1.0},
    {kDimRnd, VT_R8, "$DIMRND", 0.0},
    {kDimAun, VT_UI2, "$DIMAUN", 0},
    {kPenColor, VT_UI4, "PenColor", 0},
    {kExplodeScale, VT_R8, "ExplodeScale", 1.0},
};
// Catches a row added or removed without updating the count; an id listed twice in place of
// another would still pass.
static_assert(std::size(kRows) == kDimPropertyCount);

// The entries of the record in their stored order.
constexpr uint32_t kRecordOrder[] = {
    kDimAso,  kDimAsz,  kDimStyle, kDimBlk,  kDimBlk1, kDimBlk2,  kDimClrd,     kDimClre,
    kDimClrt, kDimDle,  kDimExe,   kDimExo,  kDimGap,  kDimScale, kDimSd1,      kDimSd2,
    kDimSe1,  kDimSe2,  kDimSoxd,  kDimTad,  kDimTfac, kDimTih,   kDimTix,      kDimTm,
    kDimTp,   kDimTofl, kDimToh,   kDimTol,  kDimTsz,  kDimTvp,   kDimTxt,      kDimZin,
    kArrowInside, kDimDli, kDimLfac, kDimRnd, kPenColor, kExplodeScale, kDimAun,
};
// This order differs from the lookup order only in $DIMAUN, which comes last here; the other 38
// entries therefore keep the order they have in records without it.
static_assert(std::size(kRecordOrder) == kDimPropertyCount);

// The drawing variables of SetDefaults and UpdateDefaults, in their order.
constexpr erg::DefaultVariable kVariables[] = {
    {kDimAso, 20695, false},  {kDimAsz, 20675, false},  {kDimBlk, 20694, false},  {kDimBlk1, 20708, false},
    {kDimBlk2, 20709, false}, {kDimClrd, 20711, false}, {kDimClre, 20712, false}, {kDimClrt, 20713, false},
    {kDimDle, 20679, false},  {kDimDli, 20677, false},  {kDimExe, 20680, false},  {kDimExo, 20676, false},
    {kDimGap, 20718, false},  {kDimScale, 20674, false}, {kDimSd1, 20715, false}, {kDimSd2, 20716, false},
    {kDimSe1, 20690, false},  {kDimSe2, 20691, false},  {kDimSoxd, 20706, false}, {kDimTad, 20692, false},
    {kDimTfac, 20714, false}, {kDimTih, 20688, false},  {kDimTix, 20705, false},  {kDimTm, 20682, false},
    {kDimTp, 20681, false},   {kDimTofl, 20703, false}, {kDimToh, 20689, false},  {kDimTol, 20686, false},
    {kDimTsz, 20685, true},   {kDimTvp, 20704, false},  {kDimTxt, 20683, false},  {kDimZin, 20693, false},
    {kDimLfac, 20702, false}, {kDimRnd, 20678, false},  {kDimAun, 20717, false},
};

// Built once on first use from both tables, and shared by the constructor and every later call.
const erg::RecordLayout& DimLayout() {
    static const erg::RecordLayout layout(kRows, kRecordOrder);
    return layout;
}

constexpr uint32_t kIndeterminateColor = 0xFFFFFFFFu;
constexpr uint32_t kNoColor = 0xFFFFFFFEu;

bool NearZeroOrIndeterminate(double value) {
    // Infinity stands for an indeterminate number, as 0xFFFFFFFF does for a colour. Callers use
    // this test before dividing by or multiplying with a factor.
    const double huge = HUGE_VAL;
    return std::fabs(value) <= 1e-7 || DoubleVsDouble(&value, &huge) == 0;
}

} // namespace

DimensionProperties::DimensionProperties() : erg::EntityProperties(kRows, DimLayout(), kVariables) {}

DimensionProperties& DimProps() {
    static DimensionProperties properties;
    return properties;
}

// Runs on access to either of the two entries and looks only at the one being accessed; all other
// entries pass unchecked.
void DimensionProperties::CheckStoredType(Graphic* dimension, const uint8_t* record,
                                          const erg::RecordLayout::Entry& entry) {
    if (entry.localId == kDimAso || entry.localId == kDimSe1) {
        RUNASSERT(Layout().StoredType(record, entry) == VT_UI2, 1, GraphicGetDrawing(dimension));
    }
}

erg::PropertyValue DimensionProperties::ReadValue(Graphic* dimension, uint8_t* record,
                                                  const erg::RecordLayout::Entry& entry) {
    CheckStoredType(dimension, record, entry);
    erg::PropertyValue value = Layout().Read(record, entry);
    switch (entry.localId) {
    // Either flag set makes both read as set. Writing still stores each one separately, so
    // clearing $DIMTIH has no visible effect while $DIMTOH is 1.
    case kDimTih:
    case kDimToh:
        // The two horizontal-text flags act as one.
        value.ui2 = static_cast<uint16_t>(Stored(record, kDimTih).ui2 | Stored(record, kDimToh).ui2);
        break;
    // Computed from the line, extension line and text colours rather than taken from its own
    // entry. Three equal colours give that colour; 0, 0 and 5 give the indeterminate mark.
    case kPenColor: {
        const uint32_t line = Stored(record, kDimClrd).ui4;
        const bool same = line == Stored(record, kDimClre).ui4 && line == Stored(record, kDimClrt).ui4;
        value.ui4 = same ? line : kIndeterminateColor;
        break;
    }
    default:
        break;
    }
    return value;
}

void DimensionProperties::WriteValue(Graphic* dimension, uint8_t* record, const erg::RecordLayout::Entry& entry,
                                     erg::PropertyValue value) {
    CheckStoredType(dimension, record, entry);
    switch (entry.localId) {
    case kPenColor:
        // The two marker values are dropped, so writing back a mixed colour that was just read
        // does not flatten the three colours into one.
        if (value.ui4 != kIndeterminateColor && value.ui4 != kNoColor) {
            Store(record, kDimClrd, value);
            Store(record, kDimClre, value);
            Store(record, kDimClrt, value);
        }
        // The entry itself is not stored, since reading derives it again.
        return;
    case kExplodeScale: {
        // A scale factor applied to the dimension: sizes grow with it, shown values stay.
        const double factor = value.r8;
        // A zero factor would make the division below fail and an infinite one would ruin both
        // stored scales, so the record stays untouched.
        if (NearZeroOrIndeterminate(factor)) {
            return;
        }
        // Holds only the latest factor, while the two scales below accumulate: writing 2 twice
        // multiplies $DIMSCALE by 4 and divides $DIMLFAC by 4.
        Store(record, kExplodeScale, value);
        erg::PropertyValue scale = Stored(record, kDimScale);
        // An unusable stored scale counts as 1, so the factor itself becomes the scale.
        scale.r8 = NearZeroOrIndeterminate(scale.r8) ? factor : scale.r8 * factor;
        Store(record, kDimScale, scale);
        erg::PropertyValue lengthFactor = Stored(record, kDimLfac);
        // The inverse change keeps the shown number: with factor 2, a length of 10 now measures
        // 20, and a $DIMLFAC of 1 becomes 0.5, which still shows 10.
        lengthFactor.r8 = NearZeroOrIndeterminate(lengthFactor.r8) ? 1.0 / factor : lengthFactor.r8 / factor;
        Store(record, kDimLfac, lengthFactor);
        return;
    }
    default:
        Layout().Write(record, entry, value);
        return;
    }
}

double DimOverallScale(Graphic* dimension) {
    double scale = DimR8(dimension, kDimScale, 1.0);
    const double magnitude = std::fabs(scale);
    const double least = 1e-7;
    const double most = 1e7;
    // Tests the magnitude first, so zero and tiny values of either sign mean full size instead of
    // being raised to the lower limit.
    if (DoubleVsDouble(&magnitude, &least) <= 0) {
        return 1.0;
    }
    // Only negative scales get this far below the limit, as small positive ones have already
    // returned: -5 gives 1e-7, while 0 gives 1.
    if (DoubleVsDouble(&scale, &least) < 0) {
        return least;
    }
    if (DoubleVsDouble(&scale, &most) > 0) {
        return most;
    }
    return scale;
}

} // namespace kddim
