// The ids of the drawing and system variables the shell reads, writes or follows (the ids of their
// names in the engine's string table).
#pragma once

#include <cstdint>

namespace var {

// The 16-bit type matches the id parameter of the system variable calls in AppServices, so an id
// passes without conversion.
inline constexpr uint16_t kLimMin = 20485;
inline constexpr uint16_t kLimMax = 20486;
inline constexpr uint16_t kOrthoStep = 20526;
inline constexpr uint16_t kOrthoBase = 20527;
inline constexpr uint16_t kLUnits = 20528;
inline constexpr uint16_t kLUName = 20531;
inline constexpr uint16_t kLUPaper1 = 20532;
inline constexpr uint16_t kLUPaper2 = 20533;
inline constexpr uint16_t kGdSpace = 20536;
inline constexpr uint16_t kGreekingSize = 20579;
inline constexpr uint16_t kGridGreekingSize = 20580;
inline constexpr uint16_t kLUFactors = 20595;
inline constexpr uint16_t kGrids = 20598;
// Each grid kind has its major colour directly before its minor one, and the three pairs lie 13
// apart: 20609, 20622 and 20635.
inline constexpr uint16_t kGridOrthoColorMajor = 20609;
inline constexpr uint16_t kGridOrthoColorMinor = 20610;
inline constexpr uint16_t kGridPolarColorMajor = 20622;
inline constexpr uint16_t kGridPolarColorMinor = 20623;
inline constexpr uint16_t kGridIsoColorMajor = 20635;
inline constexpr uint16_t kGridIsoColorMinor = 20636;
inline constexpr uint16_t kPScale = 20640;
inline constexpr uint16_t kExternalJustify = 20643;
// Lower end of a range that runs to kLastToolVariable, 74 ids with both ends counted. kTextFormat
// (20661) lies inside it, so a test against the two ends matches that id as well.
inline constexpr uint16_t kFirstToolVariable = 20645;
inline constexpr uint16_t kTextFormat = 20661;
inline constexpr uint16_t kLastToolVariable = 20718;

// The values have gaps and must not be closed up or renumbered: each has to stay equal to the id
// of its name in the engine's string table.
inline constexpr uint16_t kRulers = 20726;
inline constexpr uint16_t kStatusBar = 20728;
inline constexpr uint16_t kEditBar = 20729;
inline constexpr uint16_t kScrollBars = 20735;
inline constexpr uint16_t kMetrics = 20736;
inline constexpr uint16_t kSymbols = 20737;
inline constexpr uint16_t kBlocks = 20738;
inline constexpr uint16_t kPageMargins = 20739;
inline constexpr uint16_t kPageColor = 20740;
inline constexpr uint16_t kBackColor = 20741;
inline constexpr uint16_t kSaveDesktop = 20748;
inline constexpr uint16_t kAutoSavePath = 20756;
inline constexpr uint16_t kLargeButtons = 20765;
inline constexpr uint16_t kBwButtons = 20766;
inline constexpr uint16_t kToolTips = 20767;
inline constexpr uint16_t kShortMenus = 20769;
inline constexpr uint16_t kPaletteColor = 20772;
inline constexpr uint16_t kGeometricExtents = 20773;
inline constexpr uint16_t kAperture = 20779;

} // namespace var
