/*
 * Compares and checks calendar times and works out month lengths and weekdays by the Gregorian
 * rules. Validation ignores dayOfWeek, while equality compares it.
 */
#include "platform/DateTime.h"

namespace platform {

bool operator==(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond &&
           a.dayOfWeek == b.dayOfWeek;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The month must be 1 to 12, since it indexes the table unchecked. January and February count with
// the year before, which puts the leap day last: 2024-02-29 gives 2023 + 505 - 20 + 5 + 3 + 29 =
// 2545, and 2545 % 7 = 4, Thursday with Sunday as 0.
int DayOfWeek(int year, int month, int day) {
    // Zeller-like rule of Sakamoto.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

bool IsValidDateTime(const DateTime& time) {
    return time.year >= 1 && time.year <= 30827 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
           time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 && time.hour <= 23 &&
           time.minute >= 0 && time.minute <= 59 && time.second >= 0 && time.second <= 59 &&
           time.millisecond >= 0 && time.millisecond <= 999;
}

} // namespace platform
