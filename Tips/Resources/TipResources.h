// Ids of the tip library's resources.
#pragma once

namespace tips {

inline constexpr const char kModule[] = "KDTIP32";

inline constexpr unsigned kIddTip = 4660;
inline constexpr int kIdNextTip = 57585;
inline constexpr int kIdHelp = 57584;
inline constexpr int kIdShowAtStartup = 101;
inline constexpr int kIdTipPane = 102;

inline constexpr unsigned kIdsMissingFile = 1;
inline constexpr unsigned kIdsOnlyTip = 2;
inline constexpr unsigned kIdsNoHelp = 3;

// Registers the dialog and the strings and puts the library on the resource chain (once).
void RegisterResources();

} // namespace tips
