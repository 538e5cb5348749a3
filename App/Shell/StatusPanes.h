// The texts of the status bar's zoom, clock and date panes, and the clock settings they follow
// (WIN.INI [intl]: iTime, sShortDate, sTime, s1159, s2359).
#pragma once

#include <string>

struct IntlSettings {
    int dateOrder = 0;        // 0 month, day, year; 1 day, month, year; 2 year, month, day
    bool hour24 = false;      // iTime
    std::string dateFormat;   // three integer fields: "%d/%d/%02d"
    std::string timeSeparator = ":";
    std::string morning = "AM";
    std::string afternoon = "PM";
};

// The settings from a short-date pattern and the other values as WIN.INI gives them.
IntlSettings MakeIntlSettings(int iTime, const std::string& shortDate, const std::string& separator,
                              const std::string& morning, const std::string& afternoon);
// The settings as WIN.INI holds them now.
IntlSettings ReadIntlSettings();

// "<1%", ">10000%" or the ratio as a whole percentage.
std::string FormatZoom(double ratio);
// The time of day: "%2d%s%02d" with the 24-hour clock, else "%2d%s%02d %s" (12 for hour 0 and
// hour 12; noon and every hour from 12 to 23 take the afternoon suffix).
std::string FormatClockTime(const IntlSettings& settings, int hour, int minute);
// The date with the year modulo 100, in the settings' order and format.
std::string FormatClockDate(const IntlSettings& settings, int day, int month, int year);
