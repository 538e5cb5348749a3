#pragma once
// The millisecond tick count and the local time; tests can fix both.

#include <cstdint>

#include "platform/DateTime.h"

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t TickCount();
DateTime CurrentLocalTime();

void SetFakeTickCount(uint32_t ticks);
void SetFakeTime(const DateTime& time);
void ClearFakeClock();

} // namespace platform
