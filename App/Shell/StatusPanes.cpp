/*
 * Turns regional settings and plain numbers into the short texts of status panes. MakeIntlSettings
 * studies a date pattern once and keeps two matching results, the order of the fields and a format
 * with one directive per field; FormatClockDate needs both to agree. ReadIntlSettings feeds it
 * from WIN.INI with American defaults, and the formatting functions read nothing but their
 * arguments.
 */
#include "Shell/StatusPanes.h"

#include <cctype>
#include <cstdio>

#include "platform/WinIni.h"

namespace {

std::string Cut(const std::string& text) {
    // With separator and suffix held to 127 characters each, FormatClockTime's longest text, about
    // 260 characters, fits its buffer of 300.
    return text.substr(0, 127);
}

std::size_t FindLetter(const std::string& pattern, char letter) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only the pattern's letter is lowered, so the letter searched for must be given in lower
        // case.
        if (std::tolower(static_cast<unsigned char>(pattern[i])) == letter)
            return i;
    }
    return std::string::npos;
}

// A format of three integer fields with printf directives only of our own making.
std::string Format3(const std::string& format, int a, int b, int c) {
    std::string out;
    const int values[3] = {a, b, c};
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const bool padded = format.compare(i, 4, "%02d") == 0;
        const bool plain = format.compare(i, 2, "%d") == 0;
        // The format holds text from the user's settings, so it is not handed to printf whole. Any
        // other percent sign, or a fourth directive, is copied as an ordinary character. The index
        // moves 3 or 1 here and one more in the loop.
        if ((padded || plain) && next < 3) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, padded ? "%02d" : "%d", values[next++]);
            out += buffer;
            i += padded ? 3 : 1;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

IntlSettings MakeIntlSettings(int iTime, const std::string& shortDate, const std::string& separator,
                              const std::string& morning, const std::string& afternoon) {
    IntlSettings settings;
    settings.hour24 = iTime != 0;
    std::string pattern = Cut(shortDate);
    std::size_t pm = FindLetter(pattern, 'm');
    std::size_t pd = FindLetter(pattern, 'd');
    std::size_t py = FindLetter(pattern, 'y');
    if (pm == std::string::npos || pd == std::string::npos || py == std::string::npos) {
        // A pattern that lacks one of the three letters is dropped whole; the positions below are
        // those of the letters in this replacement.
        pattern = "mm/dd/yy";
        pm = 0;
        pd = 3;
        py = 6;
    }
    // The month is the point of comparison: in "dd.mm.yy" the day (0) stands before the month (3),
    // giving 1; in "yyyy-mm-dd" the year comes first, giving 2.
    settings.dateOrder = py < pm ? 2 : pd < pm ? 1 : 0;
    std::string format;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == 'm' || lower == 'd' || lower == 'y') {
            std::size_t run = i + 1;
            while (run < pattern.size() && pattern[run] == c)
                ++run;
            // A run of equal letters makes one field: "m/d/yy" becomes "%d/%d/%02d". "yyyy" also
            // becomes "%02d", which suits the year modulo 100 that FormatClockDate passes.
            format += run - i > 1 ? "%02d" : "%d";
            i = run;
        } else {
            format += c;
            ++i;
        }
    }
    settings.dateFormat = format;
    settings.timeSeparator = Cut(separator);
    settings.morning = Cut(morning);
    settings.afternoon = Cut(afternoon);
    return settings;
}

IntlSettings ReadIntlSettings() {
    return MakeIntlSettings(platform::WinIniGetInt("intl", "iTime", 0),
                            platform::WinIniGetString("intl", "sShortDate", "mm/dd/yy"),
                            platform::WinIniGetString("intl", "sTime", ":"),
                            platform::WinIniGetString("intl", "s1159", "AM"),
                            platform::WinIniGetString("intl", "s2359", "PM"));
}

std::string FormatZoom(double ratio) {
    if (ratio < 0.005)
        return "<1%";
    if (ratio > 100)
        return ">10000%";
    // Adds a half before cutting, so 1.256 gives 126%. The smallest ratio let through, 0.005,
    // gives 1% and not 0%.
    return std::to_string(static_cast<int>(ratio * 100 + 0.5)) + "%";
}

std::string FormatClockTime(const IntlSettings& settings, int hour, int minute) {
    char buffer[300];
    if (settings.hour24) {
        std::snprintf(buffer, sizeof buffer, "%2d%s%02d", hour, settings.timeSeparator.c_str(), minute);
    } else {
        // Hours 0 and 12 show as 12, and 13 shows as 1.
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        const std::string& suffix = hour >= 12 ? settings.afternoon : settings.morning;
        std::snprintf(buffer, sizeof buffer, "%2d%s%02d %s", shown, settings.timeSeparator.c_str(), minute,
                      suffix.c_str());
    }
    return buffer;
}

std::string FormatClockDate(const IntlSettings& settings, int day, int month, int year) {
    const int yy = year % 100;
    // Format3 fills its directives from left to right, so the arguments must stand in the order in
    // which the pattern named the fields.
    switch (settings.dateOrder) {
    case 1:
        return Format3(settings.dateFormat, day, month, yy);
    case 2:
        return Format3(settings.dateFormat, yy, month, day);
    default:
        return Format3(settings.dateFormat, month, day, yy);
    }
}
