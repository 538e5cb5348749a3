/*
 * Converts DateTime to and from two packed forms: a pair of 16-bit DOS words for the years 1980 to
 * 2107, and a 64-bit count of 100-nanosecond ticks since 1601-01-01. The tick form goes through a
 * day number relative to 1970, computed by the two civil-date helpers. Outputs are written only on
 * success, and a null output pointer is skipped.
 */
#include "platform/DosDate.h"

namespace platform {

namespace {

constexpr int64_t kDaysFrom1601To1970 = 134774;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86400;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so the leap day comes last and the month lengths follow one
    // regular pattern.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Days since 1 March: 1 January has month index 10, giving (153 * 10 + 2) / 5 = 306.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore comes out as 0.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Taking out the leap days passed so far leaves years of 365 days. The last day of an era,
    // 146096, gives (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2));
}

} // namespace

bool DosDateTimePack(const DateTime& time, uint16_t* dosDate, uint16_t* dosTime) {
    // The year offset has seven bits, so 1980 + 127 = 2107 is the last year that fits.
    if (!IsValidDateTime(time) || time.year < 1980 || time.year > 2107)
        return false;
    if (dosDate != nullptr)
        *dosDate = static_cast<uint16_t>(((time.year - 1980) << 9) | (time.month << 5) | time.day);
    // Five bits remain for the seconds, so they are halved: 59 is stored as 29 and unpacks as 58.
    if (dosTime != nullptr)
        *dosTime = static_cast<uint16_t>((time.hour << 11) | (time.minute << 5) | (time.second / 2));
    return true;
}

bool DosDateTimeUnpack(uint16_t dosDate, uint16_t dosTime, DateTime* time) {
    DateTime result;
    result.year = 1980 + (dosDate >> 9);
    result.month = (dosDate >> 5) & 0x0F;
    result.day = dosDate & 0x1F;
    result.hour = dosTime >> 11;
    result.minute = (dosTime >> 5) & 0x3F;
    result.second = (dosTime & 0x1F) * 2;
    result.millisecond = 0;
    // The bit fields can hold impossible values, such as month 0 or 15, or second 62, so this
    // check has to come before DayOfWeek uses the month as an index.
    if (!IsValidDateTime(result))
        return false;
    result.dayOfWeek = DayOfWeek(result.year, result.month, result.day);
    if (time != nullptr)
        *time = result;
    return true;
}

bool FileTimeFromDateTime(const DateTime& time, uint64_t* fileTime) {
    if (!IsValidDateTime(time) || time.year < 1601)
        return false;
    const int64_t days =
        DaysFromCivil(time.year, static_cast<unsigned>(time.month), static_cast<unsigned>(time.day)) +
        kDaysFrom1601To1970;
    const uint64_t seconds = static_cast<uint64_t>(time.hour) * 3600 +
                             static_cast<uint64_t>(time.minute) * 60 + static_cast<uint64_t>(time.second);
    if (fileTime != nullptr)
        *fileTime = static_cast<uint64_t>(days) * kTicksPerDay + seconds * kTicksPerSecond +
                    static_cast<uint64_t>(time.millisecond) * 10000;
    return true;
}

bool FileTimeToDateTime(uint64_t fileTime, DateTime* time) {
    const uint64_t days = fileTime / kTicksPerDay;
    const uint64_t rest = fileTime % kTicksPerDay;
    DateTime result;
    CivilFromDays(static_cast<int64_t>(days) - kDaysFrom1601To1970, &result.year, &result.month, &result.day);
    const uint64_t seconds = rest / kTicksPerSecond;
    result.hour = static_cast<int>(seconds / 3600);
    result.minute = static_cast<int>(seconds / 60 % 60);
    result.second = static_cast<int>(seconds % 60);
    // Ticks below a whole millisecond are dropped, so a round trip through DateTime can lose up to
    // 9999 ticks.
    result.millisecond = static_cast<int>(rest % kTicksPerSecond / 10000);
    if (!IsValidDateTime(result))
        return false;
    result.dayOfWeek = DayOfWeek(result.year, result.month, result.day);
    if (time != nullptr)
        *time = result;
    return true;
}

} // namespace platform
