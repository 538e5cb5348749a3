#pragma once
// The system settings of WIN.INI ([intl], [windows]): taken from a WIN.INI in the program folder
// (any case) when it exists, else from fixed defaults:
//   [intl] sDecimal ".", iTime 0, sShortDate "M/d/yy", sTime ":", s1159 "AM", s2359 "PM"
//   [windows] DragMinDist 2, DragDelay 200
// `def` is used only for keys that have no fixed default.

#include <string>

namespace platform {

std::string WinIniGetString(const char* section, const char* key, const char* def);
int WinIniGetInt(const char* section, const char* key, int def);

// Path of the WIN.INI in use, or empty when there is none.
std::string WinIniPath();

} // namespace platform
