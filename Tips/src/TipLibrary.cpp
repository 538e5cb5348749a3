// The exports of KDTIP32.
#include "kdtip/Tips.h"

#include <QWidget>

#include <string>

#include "platform/Profile.h"
#include "TipDialog.h"
#include "TipResources.h"

namespace {

constexpr const char kSection[] = "KDTips";

// A null path gives the default, so the dialog also runs without a settings file. Values are cut
// to 255 characters.
std::string SettingOf(const char* settingsPath, const char* key, const char* def) {
    if (settingsPath == nullptr)
        return def;
    return platform::ProfileGetString(settingsPath, kSection, key, def).substr(0, 255);
}

} // namespace

KDTIP_API int32_t ShowAtStartup(const char* settingsPath) {
    if (settingsPath == nullptr)
        return 0;
    return platform::ProfileGetInt(settingsPath, kSection, "ShowTipsAtStartup", 0);
}

KDTIP_API int32_t ShowTip(void* owner, const char* settingsPath, const char* helpPath) {
    tips::RegisterResources();
    // Reduced to 0 or 1 to match what OnOK returns: a stored 5 counts as 1.
    const int show = ShowAtStartup(settingsPath) != 0 ? 1 : 0;
    const std::string tipsFile = SettingOf(settingsPath, "TipsFile", "KDTIPS.TXT");
    // A help path from the caller goes before the one in the settings.
    const std::string helpFile = helpPath != nullptr && helpPath[0] != '\0' ? std::string(helpPath).substr(0, 255)
                                                                            : SettingOf(settingsPath, "HelpFile32", "KDTIP.HLP");
    // The cast from void* adjusts nothing, so the caller must pass a QWidget pointer, not one to
    // another base class.
    CTipDialog dialog(static_cast<QWidget*>(owner), tipsFile, helpFile, show != 0);
    const int result = dialog.DoModal();
    if (result == -1)
        return 0;
    // Cancel, or OK with the old choice. With show = 1, only a result of 0 goes on to the write.
    if (result == 2 || result == show)
        return 1;
    if (settingsPath != nullptr)
        platform::ProfileWriteString(settingsPath, kSection, "ShowTipsAtStartup", result != 0 ? "1" : "0");
    return 1;
}

KDTIP_API int32_t APIShowTip(void* owner, const char* settingsPath, const char* helpPath) {
    return ShowTip(owner, settingsPath, helpPath);
}
