// KDTIP32, the tip of the day: a dialog with a picture, one hint from the tips file, Next Tip, Help
// and the choice whether the editor shows it at start. Its settings are the section [KDTips] of the
// settings file whose path the caller passes: "TipsFile" (default "KDTIPS.TXT"), "HelpFile32"
// (default "KDTIP.HLP") and "ShowTipsAtStartup" (default 0).
#pragma once

#include <cstdint>

#if defined(KDTIP_BUILD)
#define KDTIP_API extern "C" __attribute__((visibility("default")))
#else
#define KDTIP_API extern "C"
#endif

// Shows the dialog modally over the owner (a QWidget, or null for none). 1 after the dialog ran
// (the show-at-start choice is written back when the user changed it with OK), 0 when it could not
// be shown.
KDTIP_API int32_t ShowTip(void* owner, const char* settingsPath, const char* helpPath);
// The same as ShowTip, for scripts.
KDTIP_API int32_t APIShowTip(void* owner, const char* settingsPath, const char* helpPath);
// [KDTips] "ShowTipsAtStartup" of the settings file, 0 when it is missing.
KDTIP_API int32_t ShowAtStartup(const char* settingsPath);
