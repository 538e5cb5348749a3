/*
 * Checks GUID text conversion and ordering, and the conversion of calendar times to packed DOS
 * words and to 64-bit file times. Valid values are converted both ways and compared with known
 * results. Malformed or out-of-range input must be refused, and several tests prefill the output
 * to see that a refusal leaves it untouched.
 */
#include <gtest/gtest.h>

#include "platform/DosDate.h"
#include "platform/Guid.h"

namespace platform {
namespace {

// The first two bytes of data4, B7 and C2, form the fourth text group; the other six form the
// last.
constexpr Guid kSample = {0x6C42E1A7, 0x3F58, 0x4D09, {0xB7, 0xC2, 0x19, 0xE5, 0xA0, 0xD4, 0xF8, 0x63}};

TEST(Guid, TextRoundTrip) {
    EXPECT_EQ(GuidToString(kSample), "{6C42E1A7-3F58-4D09-B7C2-19E5A0D4F863}");
    Guid parsed{};
    // Parsing accepts lower-case digits, although GuidToString writes upper case.
    ASSERT_TRUE(GuidFromString("{6c42e1a7-3f58-4d09-b7c2-19e5a0d4f863}", &parsed));
    EXPECT_EQ(parsed, kSample);
    EXPECT_FALSE(GuidIsNull(parsed));
    EXPECT_TRUE(GuidIsNull(Guid{}));
    EXPECT_EQ(GuidToString(Guid{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, RefusesMalformedText) {
    // The rows are: no braces, a digit short, a digit too many, a letter that is no hex digit, a
    // hyphen one place late in the first and in the last group, and a plus sign, which
    // strtoul-style parsing would let through.
    for (const char* text : std::initializer_list<const char*>{
             "6C42E1A7-3F58-4D09-B7C2-19E5A0D4F863", "{6C42E1A7-3F58-4D09-B7C2-19E5A0D4F86}",
             "{6C42E1A7-3F58-4D09-B7C2-19E5A0D4F8633}", "{6C42E1A7-3F58-4D09-B7C2-19E5A0D4F86G}",
             "{6C42E1A73-F58-4D09-B7C2-19E5A0D4F863}", "{6C42E1A7-3F58-4D09-B7C219E5-A0D4F863}",
             "{+C42E1A7-3F58-4D09-B7C2-19E5A0D4F863}", "", nullptr}) {
        // Starts from a known value, so that a parser storing fields before it has checked the
        // whole text would be caught.
        Guid parsed = kSample;
        EXPECT_FALSE(GuidFromString(text, &parsed)) << (text ? text : "null");
        EXPECT_EQ(parsed, kSample);
    }
}

TEST(Guid, Ordering) {
    Guid other = kSample;
    // Raises only the last byte, from 0x63 to 0x64, so the comparison has to reach the end of
    // data4.
    other.data4[7] = 0x64;
    EXPECT_TRUE(kSample < other);
    EXPECT_FALSE(other < kSample);
    EXPECT_NE(kSample, other);
    other = kSample;
    // Here data4 is equal and the smaller data1 decides.
    other.data1 = 1;
    EXPECT_TRUE(other < kSample);
}

DateTime Make(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    DateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.millisecond = ms;
    // The weekday is filled in because the tests compare whole DateTime values with ones that were
    // unpacked.
    time.dayOfWeek = DayOfWeek(year, month, day);
    return time;
}

TEST(DosDate, PacksAndUnpacks) {
    const DateTime leapDay = Make(2024, 2, 29, 13, 45, 58);
    EXPECT_EQ(leapDay.dayOfWeek, 4); // a Thursday
    uint16_t date = 0;
    uint16_t time = 0;
    ASSERT_TRUE(DosDateTimePack(leapDay, &date, &time));
    // The year is counted from 1980, so 2024 gives 44 in the bits from 9 up, with the month from
    // bit 5 and the day below.
    EXPECT_EQ(date, (44 << 9) | (2 << 5) | 29);
    // Seconds are stored halved: 58 becomes 29.
    EXPECT_EQ(time, (13 << 11) | (45 << 5) | 29);
    DateTime back;
    ASSERT_TRUE(DosDateTimeUnpack(date, time, &back));
    EXPECT_EQ(back, leapDay);

    // Odd seconds are kept to two-second steps; the range is 1980..2107.
    ASSERT_TRUE(DosDateTimePack(Make(1980, 1, 1, 0, 0, 59), &date, &time));
    // Year 0, month 1 and day 1 give (1 << 5) | 1, which is 0x21.
    EXPECT_EQ(date, 0x21);
    ASSERT_TRUE(DosDateTimeUnpack(date, time, &back));
    // 59 is halved to 29 and doubled again to 58.
    EXPECT_EQ(back.second, 58);
    EXPECT_TRUE(DosDateTimePack(Make(2107, 12, 31, 23, 59, 58), &date, &time));
    EXPECT_FALSE(DosDateTimePack(Make(1979, 12, 31, 0, 0, 0), &date, &time));
    EXPECT_FALSE(DosDateTimePack(Make(2108, 1, 1, 0, 0, 0), &date, &time));
    EXPECT_FALSE(DosDateTimePack(Make(2023, 2, 29, 0, 0, 0), &date, &time));
}

TEST(DosDate, UnpackRefusesWordsThatAreNoDate) {
    struct Case {
        uint16_t date;
        uint16_t time;
    };
    const Case cases[] = {
        {0x0000, 0},                                       // month 0, day 0
        {(43 << 9) | (13 << 5) | 1, 0},                    // month 13
        {(43 << 9) | (2 << 5) | 29, 0},                    // 2023-02-29
        {(43 << 9) | (1 << 5) | 1, (24 << 11)},            // hour 24
        {(43 << 9) | (1 << 5) | 1, (1 << 11) | (60 << 5)}, // minute 60
        {(43 << 9) | (1 << 5) | 1, 30},                    // 60 seconds
    };
    for (const Case& c : cases) {
        DateTime untouched = Make(2000, 1, 1, 0, 0, 0);
        EXPECT_FALSE(DosDateTimeUnpack(c.date, c.time, &untouched)) << c.date << " " << c.time;
        EXPECT_EQ(untouched, Make(2000, 1, 1, 0, 0, 0));
    }
}

TEST(FileTime, ConvertsFromAndToCalendarTime) {
    struct Case {
        DateTime time;
        uint64_t fileTime;
    };
    // File times count 100-nanosecond steps from 1601-01-01, so that date is 0. The 250
    // milliseconds in the last row add 2500000 steps.
    const Case cases[] = {
        {Make(1601, 1, 1, 0, 0, 0), 0},
        {Make(1970, 1, 1, 0, 0, 0), 116444736000000000ull},
        {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ull},
    };
    for (const Case& c : cases) {
        // Starts at 1 because the first row expects 0; a conversion that wrote nothing would
        // otherwise pass.
        uint64_t fileTime = 1;
        ASSERT_TRUE(FileTimeFromDateTime(c.time, &fileTime));
        EXPECT_EQ(fileTime, c.fileTime);
        DateTime back;
        ASSERT_TRUE(FileTimeToDateTime(c.fileTime, &back));
        EXPECT_EQ(back, c.time);
    }
    uint64_t fileTime = 0;
    // One second before the start of the count, which an unsigned value cannot express.
    EXPECT_FALSE(FileTimeFromDateTime(Make(1600, 12, 31, 23, 59, 59), &fileTime));
    EXPECT_FALSE(FileTimeFromDateTime(Make(2000, 1, 1, 25, 0, 0), &fileTime));
    DateTime back;
    EXPECT_FALSE(FileTimeToDateTime(UINT64_MAX, &back));
}

} // namespace
} // namespace platform
