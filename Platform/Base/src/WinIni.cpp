/*
 * Reads settings from a WIN.INI in the program folder and falls back to built-in values. A value
 * in the file wins, then the fixed table, and only then the caller's default. The path is looked
 * up on every read, with nothing cached here.
 */
#include "platform/WinIni.h"

#include <cstdlib>

#include "TextUtil.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace platform {

namespace {

struct FixedDefault {
    const char* section;
    const char* key;
    const char* value;
};

constexpr FixedDefault kFixedDefaults[] = {
    {"intl", "sDecimal", "."},       {"intl", "iTime", "0"},          {"intl", "sShortDate", "M/d/yy"},
    {"intl", "sTime", ":"},          {"intl", "s1159", "AM"},         {"intl", "s2359", "PM"},
    {"windows", "DragMinDist", "2"}, {"windows", "DragDelay", "200"},
};

const char* FixedDefaultOf(const char* section, const char* key) {
    // Null has to be caught here, since a string_view cannot be made from a null pointer.
    if (section == nullptr || key == nullptr)
        return nullptr;
    for (const FixedDefault& entry : kFixedDefaults) {
        if (textutil::EqualsNoCase(entry.section, section) && textutil::EqualsNoCase(entry.key, key))
            return entry.value;
    }
    return nullptr;
}

// Sentinel default that no trimmed profile value can equal (it ends in a line break).
constexpr const char* kMissing = "\n";

} // namespace

std::string WinIniPath() {
    const std::string path = FindFileCaseBlind(ProgramFolder() + "WIN.INI");
    return FileExists(path) ? path : std::string();
}

std::string WinIniGetString(const char* section, const char* key, const char* def) {
    const char* fixed = FixedDefaultOf(section, key);
    // The fixed table outranks the caller's default: asking for intl/sTime with default "." and no
    // file gives ":".
    const char* fallback = fixed != nullptr ? fixed : (def != nullptr ? def : "");
    const std::string path = WinIniPath();
    if (path.empty())
        return fallback;
    std::string value = ProfileGetString(path, section, key, kMissing);
    // Only the sentinel triggers the fallback, so an empty value read from the file is returned as
    // it is.
    return value == kMissing ? std::string(fallback) : value;
}

int WinIniGetInt(const char* section, const char* key, int def) {
    const char* fixed = FixedDefaultOf(section, key);
    // Fixed values are stored as text, so a numeric one is converted here: windows/DragDelay
    // becomes 200 whatever def says.
    const int fallback = fixed != nullptr ? std::atoi(fixed) : def;
    const std::string path = WinIniPath();
    if (path.empty())
        return fallback;
    return ProfileGetInt(path, section, key, fallback);
}

} // namespace platform
