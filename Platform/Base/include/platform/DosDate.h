#pragma once
// DOS date and time words and FILETIME values (100 ns units since 1601-01-01).

#include <cstdint>

#include "platform/DateTime.h"

namespace platform {

// Date: day bits 0-4, month 5-8, year-1980 9-15; time: seconds/2 bits 0-4, minute 5-10, hour 11-15.
// False when the time is not valid or its year is outside 1980..2107.
bool DosDateTimePack(const DateTime& time, uint16_t* dosDate, uint16_t* dosTime);
// False when the words do not hold a valid date and time.
bool DosDateTimeUnpack(uint16_t dosDate, uint16_t dosTime, DateTime* time);

// Plain calendar arithmetic: no time zone is applied. False for an invalid time or one before 1601.
bool FileTimeFromDateTime(const DateTime& time, uint64_t* fileTime);
bool FileTimeToDateTime(uint64_t fileTime, DateTime* time);

} // namespace platform
