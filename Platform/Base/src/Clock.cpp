/*
 * Supplies a millisecond tick count and the local date and time, from the system clocks unless a
 * fixed value has been set. Both fixed values sit in one object guarded by a mutex; setting one
 * leaves the other reading on real time, and ClearFakeClock drops the two together.
 */
#include "platform/Clock.h"

#include <time.h>

#include <mutex>
#include <optional>

namespace platform {

namespace {

struct FakeClock {
    std::mutex mutex;
    std::optional<uint32_t> ticks;
    std::optional<DateTime> time;
};

FakeClock& TheFakeClock() {
    // Never deleted, so the clock can still be read by destructors that run at program exit.
    static FakeClock* clock = new FakeClock;
    return *clock;
}

} // namespace

uint32_t TickCount() {
    FakeClock& fake = TheFakeClock();
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        if (fake.ticks)
            return *fake.ticks;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: the count wraps to 0 every 2^32 ms, about 49.7 days, so intervals
    // need unsigned 32-bit subtraction.
    return static_cast<uint32_t>(ms);
}

DateTime CurrentLocalTime() {
    FakeClock& fake = TheFakeClock();
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        if (fake.time)
            return *fake.time;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    DateTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    result.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    result.dayOfWeek = local.tm_wday;
    return result;
}

void SetFakeTickCount(uint32_t ticks) {
    FakeClock& fake = TheFakeClock();
    std::lock_guard<std::mutex> lock(fake.mutex);
    fake.ticks = ticks;
}

void SetFakeTime(const DateTime& time) {
    FakeClock& fake = TheFakeClock();
    std::lock_guard<std::mutex> lock(fake.mutex);
    DateTime fixed = time;
    // The weekday is derived from the date and replaces the caller's. An invalid time is stored as
    // given, because DayOfWeek indexes a table by month.
    if (IsValidDateTime(fixed))
        fixed.dayOfWeek = DayOfWeek(fixed.year, fixed.month, fixed.day);
    fake.time = fixed;
}

void ClearFakeClock() {
    FakeClock& fake = TheFakeClock();
    std::lock_guard<std::mutex> lock(fake.mutex);
    fake.ticks.reset();
    fake.time.reset();
}

} // namespace platform
