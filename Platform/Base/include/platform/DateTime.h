#pragma once
// A calendar date and time.

namespace platform {

struct DateTime {
    int year = 1980;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 2; // 0 = Sunday; filled in by the functions that return a DateTime
};

bool operator==(const DateTime& a, const DateTime& b);

// True when the fields form a real date and time (year 1..9999).
bool IsValidDateTime(const DateTime& time);
int DaysInMonth(int year, int month);
// 0 = Sunday.
int DayOfWeek(int year, int month, int day);

} // namespace platform
