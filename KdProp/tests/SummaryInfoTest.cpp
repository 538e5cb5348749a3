/*
 * Checks the summary information of compound files from the property set up to the drawn
 * thumbnail. Tests fill a set, write it to a byte stream or a storage, and read it into a second
 * set, so that setters, writer, reader and getters are covered together; some change the bytes in
 * between to see what the reader refuses. Thumbnails travel in global memory blocks that the tests
 * allocate and free themselves, and the fixture compares the block count before and after. Two
 * tests hand a written file to outside programs, and another edits a file that an outside program
 * wrote.
 */
#include "OutsideTool.h"
#include "kdprop/SummaryInfo.h"

#include "platform/Clock.h"
#include "platform/CompoundFile.h"
#include "platform/DeviceContext.h"
#include "platform/GlobalMemory.h"
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as these file formats do, and drops bits above 16. The vector must
// already reach past at + 1, because nothing here grows or checks it.
void PutU16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The low half goes first: 0x00020004 becomes the bytes 04 00 02 00.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    PutU16(b, at, v & 0xFFFF);
    PutU16(b, at + 2, v >> 16);
}

// A bottom-up packed DIB with a 40-byte header, filled with one colour (24 bits) or colour index 1.
Bytes MakeDib(int width, int height, int bitCount, uint32_t colorsUsed = 0) {
    // Depths up to 8 bits get a full colour table unless a count is given, so 8 bits mean 256
    // entries. At 24 bits the table is empty.
    const uint32_t colors = colorsUsed ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0);
    // Rows are padded to a multiple of four bytes. Five pixels of 24 bits make 120 bits, (120 +
    // 31) / 32 = 4 words, so 16 bytes of which 15 hold pixels.
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    // For 5 x 3 pixels at 24 bits this gives 40 + 0 + 3 * 16 = 88 bytes, and for 4 x 4 at 8 bits
    // 40 + 1024 + 16 = 1080. The zero fill also supplies the header fields not set below.
    Bytes b(40 + 4 * colors + stride * height, 0);
    // The offsets are those of BITMAPINFOHEADER: size, width, height, planes, bit count and, at
    // 32, the number of colours used. The damage tests patch the same offsets. The positive height
    // means that the rows run bottom-up.
    PutU32(b, 0, 40);
    PutU32(b, 4, static_cast<uint32_t>(width));
    PutU32(b, 8, static_cast<uint32_t>(height));
    PutU16(b, 12, 1);
    PutU16(b, 14, static_cast<uint32_t>(bitCount));
    PutU32(b, 32, colorsUsed);
    uint8_t* bits = b.data() + 40 + 4 * colors;
    if (bitCount == 24) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bits[y * stride + 3 * x + 2] = 0xFF; // red (blue, green, red)
            }
    }
    return b;
}

// A metafile picture: the 16- or 32-bit picture header, then a memory metafile with one end record.
Bytes MakeMetaFilePict(bool wide, uint32_t version = 0x300) {
    // The picture header is three numbers and a handle, of 2 bytes each or of 4 bytes each. Behind
    // it come 24 bytes: an 18-byte metafile header and a 6-byte end record. The handle field stays
    // zero.
    const size_t header = wide ? 16 : 8;
    Bytes b(header + 24, 0);
    if (wide) {
        PutU32(b, 0, 8);
        PutU32(b, 4, 5080);
        PutU32(b, 8, 5080);
    } else {
        PutU16(b, 0, 8);
        PutU16(b, 2, 5080);
        PutU16(b, 4, 5080);
    }
    // Metafile header: type 1, a header length of 9 words, then the version. The sizes in a
    // metafile count 16-bit words and not bytes.
    PutU16(b, header, 1);
    PutU16(b, header + 2, 9);
    PutU16(b, header + 4, version);
    PutU32(b, header + 6, 12); // words: 9 of header, 3 of the end record
    PutU32(b, header + 12, 3);
    // The end record is 3 words long and has function number 0, which the zero fill already
    // provides.
    PutU32(b, header + 18, 3);
    return b;
}

// The caller owns the returned block and must free it, or the check in TearDown fails.
platform::GlobalHandle ToBlock(const Bytes& bytes) {
    platform::GlobalHandle block = platform::GlobalMemAlloc(platform::kGmemMoveable, bytes.size());
    std::memcpy(platform::GlobalMemLock(block), bytes.data(), bytes.size());
    platform::GlobalMemUnlock(block);
    return block;
}

// Copies the block and leaves it allocated. The length is the block's own size, so comparing the
// result with the source also checks that the block was allocated exactly as large as its data.
Bytes FromBlock(platform::GlobalHandle block) {
    const uint8_t* p = static_cast<const uint8_t*>(platform::GlobalMemLock(block));
    Bytes bytes(p, p + platform::GlobalMemSize(block));
    platform::GlobalMemUnlock(block);
    return bytes;
}

// OleStdFreeSummaryInfo takes the address of the pointer to set it to null. Here that touches just
// the deleter's own copy, which is enough because unique_ptr gives the pointer up itself.
struct SetDeleter {
    void operator()(CPropertySet* set) const { OleStdFreeSummaryInfo(&set); }
};
using SetPtr = std::unique_ptr<CPropertySet, SetDeleter>;

SetPtr NewSet() {
    return SetPtr(OleStdInitSummaryInfo(0));
}

// Uses EXPECT because the ASSERT macros need a function returning void. After a failed write the
// caller therefore still gets whatever bytes the stream holds.
Bytes Write(CPropertySet* set) {
    MemoryStream stream;
    EXPECT_EQ(OleStdWriteSummaryInfo(stream, set), 1);
    return stream.Bytes();
}

// Hands back the reader's answer unchecked, since the damage tests expect a refusal for some
// inputs.
int Read(const Bytes& bytes, CPropertySet* set) {
    MemoryStream stream(bytes);
    return OleStdReadSummaryInfo(stream, set);
}

using kdwtest::RunCommand;

// Two lower-case digits a byte, the same form as Python's bytes.hex(), so that the thumbnail can
// be compared with a script's output.
std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

class SummaryInfoTest : public ::testing::Test {
protected:
    // The block count is taken before the test allocates anything. Process id and test name in the
    // folder name keep test runs in parallel apart, and remains of an earlier run under the same
    // name are deleted.
    void SetUp() override {
        blocksBefore = platform::GlobalMemBlockCount();
        folder =
            fs::temp_directory_path() / ("suminfo-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Puts the real clock back for the next test. The locals of the test body are already
    // destroyed here, so sets held by SetPtr are gone and a higher block count means a block that
    // was not freed.
    void TearDown() override {
        platform::ClearFakeClock();
        fs::remove_all(folder);
        EXPECT_EQ(platform::GlobalMemBlockCount(), blocksBefore) << "a thumbnail block was left behind";
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    size_t blocksBefore = 0;
    fs::path folder;
};

// ---- sets, texts and numbers ----

TEST_F(SummaryInfoTest, NewSetsCarryTheCodePageAndWriteAsASummarySet) {
    // With 0 the set takes code page 1252 and with 850 it keeps the one given. These are 0x04E4
    // and 0x0352, stored as E4 04 and 52 03.
    for (uint16_t given : {uint16_t{0}, uint16_t{850}}) {
        SetPtr set(OleStdInitSummaryInfo(given));
        ASSERT_TRUE(set);
        const Bytes bytes = Write(set.get());
        // The fixed start of a property set stream is 28 bytes, and the first section's format id
        // and offset take another 20.
        ASSERT_GE(bytes.size(), 48u);
        // The byte order mark 0xFFFE, low byte first.
        EXPECT_EQ(bytes[0], 0xFE);
        EXPECT_EQ(bytes[1], 0xFF);
        EXPECT_EQ(bytes[2] | bytes[3] << 8, 0);                        // format version
        EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16, 0x20004); // OS version
        const CProperty* codePage = set->GetProperty(kSummaryInformationFormat, kPidCodePage);
        ASSERT_NE(codePage, nullptr);
        EXPECT_EQ(codePage->GetType(), kVtI2);
        EXPECT_EQ(codePage->GetRawValue(),
                  (Bytes{static_cast<uint8_t>(given ? 0x52 : 0xE4), static_cast<uint8_t>(given ? 3 : 4)}));
    }
}

TEST_F(SummaryInfoTest, StringPropertiesFollowTheirRules) {
    SetPtr set = NewSet();
    EXPECT_EQ(OleStdGetStringProperty(set.get(), kPidTitle), nullptr);
    EXPECT_EQ(OleStdSetStringProperty(set.get(), kPidTitle, ""), 1); // nothing to remove: still 1
    // The t ends the escape because it is no hexadecimal digit, so \xE9 is one byte, the e with an
    // acute accent in code page 1252.
    EXPECT_EQ(OleStdSetStringProperty(set.get(), kPidTitle, "Plan \xE9tage"), 1);
    EXPECT_STREQ(OleStdGetStringProperty(set.get(), kPidTitle), "Plan \xE9tage");
    EXPECT_EQ(SetSumInfoString(set.get(), kPidTitle, "Second"), 1);
    EXPECT_STREQ(OleStdGetStringProperty(set.get(), kPidTitle), "Second");
    // A null text removes the property itself, as the lookup two lines below confirms, and does
    // not leave an empty one behind.
    EXPECT_EQ(OleStdSetStringProperty(set.get(), kPidTitle, nullptr), 1);
    EXPECT_EQ(OleStdGetStringProperty(set.get(), kPidTitle), nullptr);
    EXPECT_EQ(set->GetProperty(kSummaryInformationFormat, kPidTitle), nullptr);

    // A property of another type is neither read nor replaced as a text.
    EXPECT_EQ(OleStdSetIntProperty(set.get(), kPidSubject, 7), 1);
    // The refused text must leave the number alone, which the read of 7 below proves. A number
    // over a number is accepted.
    EXPECT_EQ(OleStdSetStringProperty(set.get(), kPidSubject, "x"), 0);
    EXPECT_EQ(OleStdGetStringProperty(set.get(), kPidSubject), nullptr);
    EXPECT_EQ(OleStdGetIntProperty(set.get(), kPidSubject), 7);
    EXPECT_EQ(OleStdSetIntProperty(set.get(), kPidAuthor, 1), 1);
    EXPECT_EQ(OleStdSetIntProperty(set.get(), kPidSubject, 8), 1);

    // Without a set or its section every setter answers 0 and every getter nothing.
    CPropertySet bare;
    // The cast gives both list entries the type CPropertySet*, without which the type of the
    // braced list could not be deduced. The bare set exists but has no summary section.
    for (CPropertySet* s : {static_cast<CPropertySet*>(nullptr), &bare}) {
        EXPECT_EQ(OleStdSetStringProperty(s, kPidTitle, "x"), 0);
        EXPECT_EQ(OleStdSetIntProperty(s, kPidPageCount, 1), 0);
        EXPECT_EQ(OleStdSetSecurityProperty(s, 1), 0);
        EXPECT_EQ(OleStdSetDateProperty(s, kPidCreated, 2000, 1, 1, 0, 0, 0), 0);
        EXPECT_EQ(OleStdSetDocProperty(s, 1, 2, 3), 0);
        EXPECT_EQ(OleStdGetStringProperty(s, kPidTitle), nullptr);
        EXPECT_EQ(OleStdGetIntProperty(s, kPidPageCount), 0);
    }
}

TEST_F(SummaryInfoTest, TextsWithoutTheirNulFromAFileAreNotHandedOut) {
    SetPtr set = NewSet();
    ASSERT_EQ(OleStdSetStringProperty(set.get(), kPidTitle, "ABCD"), 1);
    Bytes bytes = Write(set.get());
    // The stored text "ABCD\0" becomes "ABCDE" with the same length.
    const char needle[] = "ABCD";
    // The needle is five bytes long with its NUL, so the match covers the terminator that is to be
    // overwritten.
    auto at = std::search(bytes.begin(), bytes.end(), needle, needle + 5);
    ASSERT_NE(at, bytes.end());
    // Replaces the terminator without changing the stored length. The set itself is therefore
    // still well formed and reads with 1; it is the getter that must refuse, because handing out
    // the text would run past its end.
    at[4] = 'E';
    SetPtr read = NewSet();
    ASSERT_EQ(Read(bytes, read.get()), 1);
    EXPECT_EQ(OleStdGetStringProperty(read.get(), kPidTitle), nullptr);
}

TEST_F(SummaryInfoTest, CountsAndSecurity) {
    SetPtr set = NewSet();
    // Starting at -1 shows that the getter writes zeros for missing counts instead of leaving the
    // variables alone.
    int32_t pages = -1, words = -1, characters = -1;
    EXPECT_EQ(OleStdGetDocProperty(set.get(), &pages, &words, &characters), 0);
    EXPECT_EQ(pages + words + characters, 0);
    EXPECT_EQ(OleStdSetDocProperty(set.get(), 3, 400, 2500), 1);
    // The return value is the character count, which is also why the empty set answered 0 above.
    EXPECT_EQ(OleStdGetDocProperty(set.get(), &pages, &words, &characters), 2500);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(words, 400);
    EXPECT_EQ(OleStdSetSecurityProperty(set.get(), 2), 1);
    EXPECT_EQ(OleStdGetSecurityProperty(set.get()), 2);
    EXPECT_EQ(set->GetProperty(kSummaryInformationFormat, kPidSecurity)->GetType(), kVtI4);
}

TEST_F(SummaryInfoTest, ClearRemovesTheDocumentTextsAndThumbnailOnly) {
    SetPtr set = NewSet();
    // The author text is stored twice, as author and as last author. Only the second survives the
    // clearing below.
    SetSummaryInfoFields1(set.get(), "T", "S", "A", "K", "C", "App", "R");
    ASSERT_EQ(OleStdSetStringProperty(set.get(), kPidTemplate, "Tpl"), 1);
    platform::GlobalHandle block = ToBlock(MakeDib(2, 2, 24));
    // 56 is the whole DIB: a 40-byte header and two rows of 6 bytes, each padded to 8.
    ASSERT_EQ(OleStdSetThumbNailProperty(set.get(), kCfDib, block, 56), 1);
    platform::GlobalMemFree(block);
    OleStdClearSummaryInfo(set.get());
    std::vector<uint32_t> left;
    for (const auto& p : set->GetSection(kSummaryInformationFormat)->GetList())
        left.push_back(p->GetID());
    // The list is compared in its stored order. Code page, last author and security remain, while
    // the template that was set separately is gone.
    EXPECT_EQ(left, (std::vector<uint32_t>{kPidCodePage, kPidLastAuthor, kPidSecurity}));
    EXPECT_STREQ(OleStdGetStringProperty(set.get(), kPidLastAuthor), "A");
}

TEST_F(SummaryInfoTest, CreateSummaryInfoReplacesTheSetAndStampsTheCreationDate) {
    platform::DateTime now;
    now.year = 2024;
    now.month = 2;
    now.day = 29;
    now.hour = 13;
    now.minute = 45;
    now.second = 27;
    // A fixed time allows exact comparison. 29 February also tests the leap day, and the odd
    // second shows the rounding.
    platform::SetFakeTime(now);
    CPropertySet* set = nullptr;
    ASSERT_EQ(CreateSummaryInfo(&set), kSumInfoOk);
    OleStdSetStringProperty(set, kPidTitle, "old");
    ASSERT_EQ(CreateSummaryInfo(&set), kSumInfoOk); // the first set is freed (the leak checker sees it)
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(OleStdGetStringProperty(set, kPidTitle), nullptr);
    int year = 0, month = 0, day = 0, seconds = 0;
    OleStdGetDateProperty(set, kPidCreated, &year, &month, &day, &seconds);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    // Second 27 comes back as 26, because dates pass through DOS times with their steps of two
    // seconds.
    EXPECT_EQ(seconds, 13 * 3600 + 45 * 60 + 26);

    std::tm stamp{};
    TimeStamp(&stamp);
    // The fields follow struct tm: years since 1900, months from 0, and the day of the year from
    // 0, so 31 days of January plus 28 give 59. Weekday 4 is a Thursday.
    EXPECT_EQ(stamp.tm_year, 124);
    EXPECT_EQ(stamp.tm_mon, 1);
    EXPECT_EQ(stamp.tm_yday, 59);
    EXPECT_EQ(stamp.tm_wday, 4);
    // CreateSummaryInfo hands out a plain pointer, so no SetPtr frees this set and the test has to
    // do it.
    OleStdFreeSummaryInfo(&set);
    EXPECT_EQ(set, nullptr);
    OleStdFreeSummaryInfo(&set); // nothing for null
}

// ---- dates ----

TEST_F(SummaryInfoTest, DatesGoThroughDosDatesAndTimes) {
    // The first six numbers go in and the last four must come out. stored tells whether the
    // property still exists afterwards; a removed date reads as four zeros. The time of day is one
    // count of seconds, so 23:59:58 is 86398.
    struct Case {
        const char* name;
        int year, month, day, hour, minute, second;
        bool stored;
        int readYear, readMonth, readDay, readSeconds;
    } cases[] = {
        {"plain", 1999, 12, 31, 23, 59, 58, true, 1999, 12, 31, 86398},
        {"odd second truncated", 2010, 6, 15, 8, 0, 1, true, 2010, 6, 15, 28800},
        {"before 1980 becomes 1980", 1975, 3, 4, 0, 0, 0, true, 1980, 3, 4, 0},
        {"last DOS year", 2107, 12, 31, 0, 0, 0, true, 2107, 12, 31, 0},
        {"invalid month removes", 2000, 13, 1, 0, 0, 0, false, 0, 0, 0, 0},
        {"day 0 removes", 2000, 1, 0, 0, 0, 0, false, 0, 0, 0, 0},
        {"all zero removes", 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPtr set = NewSet();
        // Stores a valid date first, so that the rows expected to remove the property have
        // something to remove. The setter answers 1 for a removal as well.
        ASSERT_EQ(OleStdSetDateProperty(set.get(), kPidLastSaved, 2001, 1, 1, 0, 0, 0), 1);
        EXPECT_EQ(OleStdSetDateProperty(set.get(), kPidLastSaved, c.year, c.month, c.day, c.hour, c.minute,
                                        c.second),
                  1);
        EXPECT_EQ(set->GetProperty(kSummaryInformationFormat, kPidLastSaved) != nullptr, c.stored);
        // The values are read from a second set filled from the written bytes, so the stored form
        // is tested and not just the set in memory.
        SetPtr read = NewSet();
        ASSERT_EQ(Read(Write(set.get()), read.get()), 1);
        int year = -1, month = -1, day = -1, seconds = -1;
        OleStdGetDateProperty(read.get(), kPidLastSaved, &year, &month, &day, &seconds);
        EXPECT_EQ(year, c.readYear);
        EXPECT_EQ(month, c.readMonth);
        EXPECT_EQ(day, c.readDay);
        EXPECT_EQ(seconds, c.readSeconds);
    }
    // SetSumInfoDate takes the C library's time record.
    SetPtr set = NewSet();
    // struct tm counts years from 1900 and months from 0, so this is 2 January 1996, 01:00.
    std::tm time{};
    time.tm_year = 96;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 1;
    ASSERT_EQ(SetSumInfoDate(set.get(), kPidLastPrinted, &time), 1);
    int year = 0, month = 0, day = 0, seconds = 0;
    OleStdGetDateProperty(set.get(), kPidLastPrinted, &year, &month, &day, &seconds);
    EXPECT_EQ(year * 10000 + month * 100 + day, 19960102);
    EXPECT_EQ(seconds, 3600);
    // A value that is no DOS date (before 1980) reads as zeros.
    ASSERT_EQ(set->Set(kSummaryInformationFormat, kPidLastPrinted, "\0\0\0\0\0\0\0\0", kVtFiletime), 1);
    // The variables still hold the 1996 date from the call above, so a sum of 0 shows that each
    // was overwritten.
    OleStdGetDateProperty(set.get(), kPidLastPrinted, &year, &month, &day, &seconds);
    EXPECT_EQ(year + month + day + seconds, 0);
}

TEST_F(SummaryInfoTest, EditingTimeRoundTripsWithItsYears) {
    // The editing time is a length of time and not a date: odd seconds survive and year 0 is not
    // raised to 1980. Months count 30 days and years 360, so 3 years, 5 months and 17 days are
    // 1080 + 150 + 17 = 1247 days. The row with 11 months and 29 days makes 359, the last day
    // before a carry into years.
    struct Case {
        int years, months, days, hour, minute, second;
    } cases[] = {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 10, 30, 15}, {0, 11, 29, 23, 59, 59},
                 {1, 0, 0, 0, 0, 0}, {3, 5, 17, 4, 0, 33},  {40, 1, 2, 3, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.years * 100 + c.months);
        SetPtr set = NewSet();
        ASSERT_EQ(OleStdSetDateProperty(set.get(), kPidEditTime, c.years, c.months, c.days, c.hour, c.minute,
                                        c.second),
                  1);
        SetPtr read = NewSet();
        ASSERT_EQ(Read(Write(set.get()), read.get()), 1);
        int years = -1, months = -1, days = -1, seconds = -1;
        OleStdGetDateProperty(read.get(), kPidEditTime, &years, &months, &days, &seconds);
        EXPECT_EQ(years, c.years);
        EXPECT_EQ(months, c.months);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(seconds, c.hour * 3600 + c.minute * 60 + c.second);
    }
    // A year is stored as 360 days of 100-nanosecond units.
    SetPtr set = NewSet();
    ASSERT_EQ(OleStdSetDateProperty(set.get(), kPidEditTime, 1, 0, 0, 0, 0, 0), 1);
    uint64_t stored = 0;
    // Copies the raw 8 bytes as one number, which assumes a host that stores the low byte first,
    // like the file format.
    std::memcpy(&stored, set->GetProperty(kSummaryInformationFormat, kPidEditTime)->GetRawValue().data(), 8);
    // 360 * 86400 = 31104000 seconds, or 311040000000000 units.
    EXPECT_EQ(stored, 360ull * 86400 * 10000000);
}

// ---- thumbnails ----

TEST_F(SummaryInfoTest, ThumbnailsAreSetReadAndRemoved) {
    const Bytes dib = MakeDib(5, 3, 24);
    SetPtr set = NewSet();
    platform::GlobalHandle block = ToBlock(dib);
    ASSERT_EQ(OleStdSetThumbNailProperty(set.get(), kCfDib, block, static_cast<uint32_t>(dib.size())), 1);
    // Asks for one byte more than the 88 in the block and must be refused, as the copy would read
    // past its end.
    EXPECT_EQ(OleStdSetThumbNailProperty(set.get(), kCfDib, block, static_cast<uint32_t>(dib.size()) + 1), 0)
        << "a size beyond the block";
    // Freed before the set is written. The later comparison holds only if the set took its own
    // copy of the bytes.
    platform::GlobalMemFree(block);
    // No block with a size other than 0 is an error, whereas no block with size 0, used further
    // down, removes the thumbnail.
    EXPECT_EQ(OleStdSetThumbNailProperty(set.get(), kCfDib, 0, 10), 0);

    SetPtr read = NewSet();
    ASSERT_EQ(Read(Write(set.get()), read.get()), 1);
    uint32_t format = 0, size = 0;
    platform::GlobalHandle copy = 0;
    // On success the getter answers with the clipboard format tag and allocates a new block, which
    // the caller must free.
    ASSERT_EQ(OleStdGetThumbNailProperty(read.get(), &format, &copy, &size), kClipFormatTag);
    EXPECT_EQ(format, kCfDib);
    EXPECT_EQ(size, dib.size());
    EXPECT_EQ(FromBlock(copy), dib);
    platform::GlobalMemFree(copy);

    // Another clipboard format is kept and handed out as it is.
    const Bytes other = {1, 2, 3};
    block = ToBlock(other);
    // Replaces the DIB. Three bytes are no multiple of four, so the comparison below also shows
    // that padding in the stream does not end up in the block.
    EXPECT_EQ(SetSummaryInfoThumbnail(read.get(), 2, block, 3), kSumInfoOk);
    platform::GlobalMemFree(block);
    ASSERT_EQ(OleStdGetThumbNailProperty(read.get(), &format, &copy, &size), kClipFormatTag);
    EXPECT_EQ(format, 2u);
    EXPECT_EQ(FromBlock(copy), other);
    platform::GlobalMemFree(copy);

    EXPECT_EQ(OleStdSetThumbNailProperty(read.get(), kCfDib, 0, 0), 1);
    EXPECT_EQ(read->GetProperty(kSummaryInformationFormat, kPidThumbnail), nullptr);
    EXPECT_EQ(OleStdGetThumbNailProperty(read.get(), &format, &copy, &size), 0);
    // copy still held the handle freed above. Setting it to 0 when there is no thumbnail keeps a
    // caller from freeing an old handle again.
    EXPECT_EQ(copy, 0u);
    EXPECT_EQ(SetSummaryInfoThumbnail(nullptr, kCfDib, 0, 0), kSumInfoFail);
}

// A damaged thumbnail in a stored set: the set is refused when the value does not fit its section;
// otherwise the set reads and the thumbnail is refused. Either way nothing past the data is read.
TEST_F(SummaryInfoTest, DamagedThumbnailsAreRefused) {
    // Applies one change to a sound 8-bit DIB and keeps its length, so that a row differs from the
    // sound one in a single header field.
    auto dibWith = [](auto change) {
        Bytes b = MakeDib(4, 4, 8);
        change(b);
        return b;
    };
    // 1080 bytes: 40 of header, 1024 of colour table and 16 of pixels. The rows that cut it rely
    // on this; 140 bytes, for example, end inside the colour table.
    const Bytes dib8 = MakeDib(4, 4, 8);
    const Bytes wideMeta = MakeMetaFilePict(true);
    // storedSize and tag are patched into the written stream, while data goes through the normal
    // setter. The two flags keep apart a set that is refused as a whole and one that reads without
    // handing out its thumbnail.
    struct Case {
        const char* name;
        uint32_t format;
        Bytes data;
        int64_t storedSize; // patched into the stored value when not -1
        // The stored size counts the tag and the format as well as the data, so the sound value
        // for dib8 is 1080 + 8 = 1088. Adding 7 cuts off one byte, 8 leaves no data, and 4 does
        // not even cover the format.
        uint32_t tag;
        bool setReads;
        bool thumbnailReads;
    } cases[] = {
        {"sound DIB", kCfDib, dib8, -1, 0xFFFFFFFF, true, true},
        {"sound 16-bit metafile picture", kCfMetaFilePict, MakeMetaFilePict(false), -1, 0xFFFFFFFF, true,
         true},
        {"sound 32-bit metafile picture", kCfMetaFilePict, wideMeta, -1, 0xFFFFFFFF, true, true},
        {"stored size below tag and format", kCfDib, dib8, 4, 0xFFFFFFFF, true, false},
        {"stored size without data", kCfDib, dib8, 8, 0xFFFFFFFF, true, false},
        {"stored size cutting the DIB", kCfDib, dib8, static_cast<int64_t>(dib8.size()) + 7, 0xFFFFFFFF, true,
         false},
        {"stored size beyond the section", kCfDib, dib8, static_cast<int64_t>(dib8.size()) + 4096, 0xFFFFFFFF,
         false, false},
        {"stored size of 4 GB", kCfDib, dib8, 0xFFFFFFF0, 0xFFFFFFFF, false, false},
        {"not tagged as a Windows format", kCfDib, dib8, -1, 0xFFFFFFFE, true, false},
        {"DIB bits truncated", kCfDib, Bytes(dib8.begin(), dib8.end() - 1), -1, 0xFFFFFFFF, true, false},
        {"DIB colours used beyond the depth", kCfDib, dibWith([](Bytes& b) { PutU32(b, 32, 257); }), -1,
         0xFFFFFFFF, true, false},
        {"DIB colour table beyond the data", kCfDib, Bytes(dib8.begin(), dib8.begin() + 140), -1, 0xFFFFFFFF,
         true, false},
        {"24-bit DIB with a huge colour count", kCfDib,
         [] {
             // 0x40000000 colours of 4 bytes make exactly 2^32, which becomes 0 in 32-bit
             // arithmetic. The size check has to calculate more widely to notice this.
             Bytes b = MakeDib(4, 4, 24);
             PutU32(b, 32, 0x40000000);
             return b;
         }(),
         -1, 0xFFFFFFFF, true, false},
        {"DIB header of an unknown size", kCfDib, dibWith([](Bytes& b) { PutU32(b, 0, 200); }), -1,
         0xFFFFFFFF, true, false},
        {"DIB without width", kCfDib, dibWith([](Bytes& b) { PutU32(b, 4, 0); }), -1, 0xFFFFFFFF, true,
         false},
        {"DIB taller than its bits", kCfDib, dibWith([](Bytes& b) { PutU32(b, 8, 0x7FFFFFFF); }), -1,
         0xFFFFFFFF, true, false},
        {"metafile size field beyond the data", kCfMetaFilePict,
         [&] {
             Bytes b = wideMeta;
             // The size field lies 6 bytes into the metafile, behind the 16-byte picture header.
             // 13 words need 26 bytes where 24 are present.
             PutU32(b, 16 + 6, 13);
             return b;
         }(),
         -1, 0xFFFFFFFF, true, false},
        {"metafile size field of 4 GB", kCfMetaFilePict,
         [&] {
             Bytes b = wideMeta;
             // Doubling this count of words to get bytes no longer fits in 32 bits, so a check in
             // 32-bit arithmetic would compare a wrapped number.
             PutU32(b, 16 + 6, 0xFFFFFFFF);
             return b;
         }(),
         -1, 0xFFFFFFFF, true, false},
        {"metafile version 0x200", kCfMetaFilePict, MakeMetaFilePict(true, 0x200), -1, 0xFFFFFFFF, true,
         false},
        {"metafile picture header alone", kCfMetaFilePict, Bytes(wideMeta.begin(), wideMeta.begin() + 20), -1,
         0xFFFFFFFF, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPtr set = NewSet();
        // The title shows how far the damage reaches: it must survive when just the thumbnail is
        // bad and be gone when the set is refused.
        ASSERT_EQ(OleStdSetStringProperty(set.get(), kPidTitle, "Kept"), 1);
        platform::GlobalHandle block = ToBlock(c.data);
        // The setter has to accept the damaged data, since the content is judged when the
        // thumbnail is fetched. Otherwise these rows would not reach the reading side.
        ASSERT_EQ(
            OleStdSetThumbNailProperty(set.get(), c.format, block, static_cast<uint32_t>(c.data.size())), 1);
        platform::GlobalMemFree(block);
        Bytes bytes = Write(set.get());
        // The stored value: type 71, the size, the tag.
        const Bytes head = {71, 0, 0, 0};
        // Takes the first place where these four bytes occur, so nothing written ahead of the
        // thumbnail may contain them. From there the size follows at 4 and the tag at 8.
        auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
        ASSERT_NE(at, bytes.end());
        const size_t sizeAt = static_cast<size_t>(at - bytes.begin()) + 4;
        if (c.storedSize >= 0)
            PutU32(bytes, sizeAt, static_cast<uint32_t>(c.storedSize));
        // The tag is written for each row; 0xFFFFFFFF is the sound value, so those rows do not
        // change.
        PutU32(bytes, sizeAt + 4, c.tag);

        SetPtr read = NewSet();
        ASSERT_EQ(Read(bytes, read.get()), c.setReads ? 1 : 0);
        EXPECT_STREQ(OleStdGetStringProperty(read.get(), kPidTitle), c.setReads ? "Kept" : nullptr);
        uint32_t format = 0, size = 0;
        platform::GlobalHandle copy = 0;
        // -1 is the tag itself, returned as on success above. After a refusal copy has to be 0,
        // and the block below is then skipped.
        EXPECT_EQ(OleStdGetThumbNailProperty(read.get(), &format, &copy, &size), c.thumbnailReads ? -1 : 0);
        if (copy) {
            EXPECT_EQ(FromBlock(copy), c.data);
            platform::GlobalMemFree(copy);
        }
        // A refused set is left cleared and usable.
        EXPECT_EQ(OleStdSetStringProperty(read.get(), kPidTitle, "New"), 1);
    }
}

// ---- storages and files ----

TEST_F(SummaryInfoTest, StoragesKeepTheSetAndFilesOpenReadOnly) {
    CPropertySet* set = nullptr;
    ASSERT_EQ(CreateSummaryInfo(&set), kSumInfoOk);
    // Null and empty texts alike store nothing, which is why the keywords read as null further
    // down.
    SetSummaryInfoFields1(set, "Title", nullptr, "Author", "", "", "KDW", "3");
    {
        // The inner scope closes the file before it is opened again by name.
        std::unique_ptr<platform::CompoundFile> file;
        ASSERT_EQ(platform::CompoundFile::Create(Path("a.kdw"), &file), platform::kStorageOk);
        // The storage has no summary stream yet. The failed load must leave the set as it was, for
        // the same set is saved next and its title is found later.
        EXPECT_EQ(LoadSummaryInfo(&file->Root(), set), platform::kStorageNotFound);
        ASSERT_EQ(SaveSummaryInfo(&file->Root(), set), kSumInfoOk);
        ASSERT_EQ(SaveSummaryInfo(&file->Root(), set), kSumInfoOk); // replaces the stream
        // The streams were written into the open compound file; this call brings them to disk.
        ASSERT_EQ(file->Save(), platform::kStorageOk);
        EXPECT_EQ(SaveSummaryInfo(&file->Root(), nullptr), kSumInfoFail);
        EXPECT_EQ(LoadSummaryInfo(nullptr, set), kSumInfoFail);
    }
    OleStdFreeSummaryInfo(&set);

    std::unique_ptr<platform::CompoundFile> file;
    // set is null after being freed, and the call supplies a new one along with the open file.
    // Both then belong to the caller.
    ASSERT_EQ(GetFileSummaryInfo(Path("a.kdw"), &file, &set), kSumInfoOk);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->IsReadOnly());
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidTitle), "Title");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidLastAuthor), "Author");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidRevNumber), "3");
    EXPECT_EQ(OleStdGetStringProperty(set, kPidKeywords), nullptr);
    EXPECT_EQ(OleStdGetSecurityProperty(set), 0);
    EXPECT_NE(set->GetProperty(kSummaryInformationFormat, kPidSecurity), nullptr);
    file.reset();

    // No summary stream: the error comes back, the file is let go and the caller's set freed.
    {
        std::unique_ptr<platform::CompoundFile> empty;
        ASSERT_EQ(platform::CompoundFile::Create(Path("empty.kdw"), &empty), platform::kStorageOk);
    }
    // Passes in the set that is still alive from the first file. On failure the call frees it and
    // clears the pointer, so the test must not free it again.
    EXPECT_EQ(GetFileSummaryInfo(Path("empty.kdw"), &file, &set), platform::kStorageNotFound);
    EXPECT_FALSE(file);
    EXPECT_EQ(set, nullptr);
    // The stream is a temporary and closes at the end of the statement, so its text is on disk
    // when the next line opens the file.
    std::ofstream(Path("plain.txt")) << "not a compound file";
    EXPECT_NE(GetFileSummaryInfo(Path("plain.txt"), &file, &set), kSumInfoOk);
    EXPECT_NE(GetFileSummaryInfo(Path("missing.kdw"), &file, &set), kSumInfoOk);
    EXPECT_FALSE(file);
    EXPECT_EQ(set, nullptr);
}

// Writes a file with texts, dates, the editing time and a DIB thumbnail.
void WriteSampleFile(const std::string& path, const Bytes& dib) {
    SetPtr set = NewSet();
    SetSummaryInfoFields1(set.get(), "Floor plan", "Subject", "J. Doe", "walls doors", "none", "KDW32", "7");
    // Both dates use even seconds, so they pass through the two-second steps of DOS times
    // unchanged and can be compared exactly.
    OleStdSetDateProperty(set.get(), kPidCreated, 2023, 4, 5, 6, 7, 8);
    OleStdSetDateProperty(set.get(), kPidLastSaved, 2024, 11, 30, 22, 0, 0);
    OleStdSetDateProperty(set.get(), kPidEditTime, 1, 2, 3, 4, 5, 6);
    platform::GlobalHandle block = ToBlock(dib);
    OleStdSetThumbNailProperty(set.get(), kCfDib, block, static_cast<uint32_t>(dib.size()));
    platform::GlobalMemFree(block);
    std::unique_ptr<platform::CompoundFile> file;
    // An ASSERT in this helper leaves just the helper. The calling test goes on and would then
    // fail at its own checks.
    ASSERT_EQ(platform::CompoundFile::Create(path, &file), platform::kStorageOk);
    std::unique_ptr<platform::Stream> contents;
    // A second stream, so that the outside programs see a file with more in it than the summary
    // set.
    ASSERT_EQ(file->Root().CreateStream("Contents", false, &contents), platform::kStorageOk);
    uint32_t done = 0;
    contents->Write("drawing", 7, &done);
    ASSERT_EQ(SaveSummaryInfo(&file->Root(), set.get()), kSumInfoOk);
    ASSERT_EQ(file->Save(), platform::kStorageOk);
}

TEST_F(SummaryInfoTest, OlefileReadsWhatWeWrite) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Olefile);
    const Bytes dib = MakeDib(3, 2, 24);
    WriteSampleFile(Path("s.kdw"), dib);
    // With raise_defects the script stops with an error on a structure olefile finds incorrect,
    // and the exit code then fails the test even if the values could be read.
    std::ofstream(Path("read.py")) << R"(import sys, olefile
m = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT).get_metadata()
for v in (m.title, m.subject, m.author, m.last_saved_by, m.keywords, m.creating_application):
    print(v.decode('cp1252'))
print(m.create_time.isoformat(), m.last_saved_time.isoformat(), m.total_edit_time, m.security, m.codepage)
print(m.thumbnail.hex())
)";
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + Path("read.py") + " " + Path("s.kdw"), &out), 0) << out;
    // olefile gives the editing time in seconds.
    const uint64_t editSeconds = (360ull + 2 * 30 + 3) * 86400 + 4 * 3600 + 5 * 60 + 6;
    // The last line is the thumbnail as stored: the tag ffffffff, the format 8 with its low byte
    // first, then the DIB. The editing time is 423 days, 4 hours, 5 minutes and 6 seconds, or
    // 36561906 seconds.
    EXPECT_EQ(out, "Floor plan\nSubject\nJ. Doe\nJ. Doe\nwalls doors\nKDW32\n"
                   "2023-04-05T06:07:08 2024-11-30T22:00:00 " +
                       std::to_string(editSeconds) + " 0 1252\n" + "ffffffff08000000" + Hex(dib) + "\n");
}

TEST_F(SummaryInfoTest, GsfReadsWhatWeWrite) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Gsf);
    WriteSampleFile(Path("g.kdw"), MakeDib(3, 2, 24));
    std::string out;
    ASSERT_EQ(RunCommand("cd " + folder.string() +
                             " && /usr/bin/gsf props g.kdw dc:title dc:creator "
                             "dc:keywords meta:creation-date",
                         &out),
              0)
        << out;
    // Searches for single entries instead of comparing the whole output, so further lines or
    // another order do not matter.
    EXPECT_NE(out.find("dc:title: \t= \"Floor plan\""), std::string::npos) << out;
    EXPECT_NE(out.find("dc:creator: \t= \"J. Doe\""), std::string::npos) << out;
    EXPECT_NE(out.find("dc:keywords: \t= \"walls doors\""), std::string::npos) << out;
    EXPECT_NE(out.find("2023-04-05T06:07:08"), std::string::npos) << out;
    ASSERT_EQ(RunCommand("cd " + folder.string() + " && /usr/bin/gsf list g.kdw", &out), 0) << out;
    // In the file the stream's name begins with the character 5, so the test looks for the
    // readable part alone.
    EXPECT_NE(out.find("SummaryInformation"), std::string::npos) << out;
}

// A Word 97 file that LibreOffice wrote: we read its summary set, change the title and write it back;
// olefile sees the new title and every other stream as it was.
TEST_F(SummaryInfoTest, OutsideFilesReadAndWriteBack) {
    // The original is test data shared between runs. It is opened read-only here, and the changes
    // go to a copy in the test's folder.
    const std::string original = std::string(KDW_TESTDATA_DIR) + "/ole/small.doc";
    std::unique_ptr<platform::CompoundFile> file;
    CPropertySet* set = nullptr;
    ASSERT_EQ(GetFileSummaryInfo(original, &file, &set), kSumInfoOk);
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidTitle), "Small Test Title");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidAuthor), "Outside Tool Author");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidKeywords), "alpha beta");
    OleStdFreeSummaryInfo(&set);
    file.reset();

    const std::string copy = Path("small.doc");
    fs::copy_file(original, copy);
    ASSERT_EQ(platform::CompoundFile::Open(copy, false, &file), platform::kStorageOk);
    // LoadSummaryInfo fills a set that exists already, unlike GetFileSummaryInfo, which makes one.
    set = OleStdInitSummaryInfo(0);
    ASSERT_EQ(LoadSummaryInfo(&file->Root(), set), kSumInfoOk);
    ASSERT_EQ(OleStdSetStringProperty(set, kPidTitle, "Changed Title"), 1);
    ASSERT_EQ(SaveSummaryInfo(&file->Root(), set), kSumInfoOk);
    ASSERT_EQ(file->Save(), platform::kStorageOk);
    OleStdFreeSummaryInfo(&set);
    file.reset();

    // The requirement comes late because the checks above need no outside program.
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Olefile);
    // Requires equal lists of streams and equal bytes in each but the summary stream. This shows
    // that saving one changed stream leaves the others alone. The \x05 is read by Python, as the
    // C++ raw string passes it on untouched.
    std::ofstream(Path("compare.py")) << R"(import sys, olefile
a = olefile.OleFileIO(sys.argv[1])
b = olefile.OleFileIO(sys.argv[2], raise_defects=olefile.DEFECT_INCORRECT)
m = b.get_metadata()
print(m.title.decode(), '|', m.author.decode(), '|', m.keywords.decode())
names = sorted('/'.join(e) for e in a.listdir())
assert names == sorted('/'.join(e) for e in b.listdir()), 'element lists differ'
for n in names:
    if n != '\x05SummaryInformation':
        assert a.openstream(n).read() == b.openstream(n).read(), n + ' differs'
print(len(names), 'streams')
)";
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + Path("compare.py") + " " + original + " " + copy, &out), 0)
        << out;
    EXPECT_EQ(out, "Changed Title | Outside Tool Author | alpha beta\n6 streams\n");
}

// ---- drawing ----

TEST_F(SummaryInfoTest, PicturesFitTheRectangleKeepingTheirAspect) {
    // The picture is scaled to the largest size that fits and then centred. A square in 200 x 100
    // becomes 100 wide and starts at (200 - 100) / 2 = 50. For 3 x 1 in 100 x 50 the height is 100
    // / 3 = 33 and the top (50 - 33) / 2 = 8, so the bottom is 41.
    struct Case {
        platform::Rect target;
        int width, height;
        platform::Rect fitted;
    } cases[] = {
        {{0, 0, 200, 100}, 50, 50, {50, 0, 150, 100}},
        {{10, 10, 110, 310}, 50, 50, {10, 110, 110, 210}},
        {{0, 0, 100, 100}, 128, 128, {0, 0, 100, 100}},
        {{0, 0, 100, 50}, 3, 1, {0, 8, 100, 41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPictureRect(c.target, c.width, c.height), c.fitted);
}

TEST_F(SummaryInfoTest, DibThumbnailsDrawIntoTheCentredSquare) {
    const Bytes dib = MakeDib(50, 50, 24);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    // Draws into image directly, so the later fill resets what GetPixel reads. The image has to
    // outlive the context.
    platform::RasterContext dc(image);
    const platform::Rect rect{0, 0, 200, 100};
    // The record's size includes 8 bytes for tag and format, and its last member points to the
    // bytes of dib without owning them.
    const ThumbnailRecord record{static_cast<uint32_t>(dib.size()) + 8, kClipFormatTag, kCfDib, dib.data()};
    ASSERT_EQ(DrawThumbnail(record, &dc, rect), 1);
    const platform::ColorRef red = platform::Rgb(255, 0, 0), white = platform::Rgb(255, 255, 255);
    // The square covers x from 50 up to but not including 150. The four pixels test both sides of
    // its left and right edges.
    EXPECT_EQ(dc.GetPixel(50, 0), red);
    EXPECT_EQ(dc.GetPixel(149, 99), red);
    EXPECT_EQ(dc.GetPixel(49, 50), white);
    EXPECT_EQ(dc.GetPixel(150, 50), white);

    // With false the aspect is not kept and the picture fills the whole rectangle, so the corner
    // that was white is now red.
    EXPECT_GT(DrawDIB(dib.data(), dib.size(), &dc, rect, false), 0);
    EXPECT_EQ(dc.GetPixel(0, 0), red);

    // Nothing is drawn for a bad DIB, an empty rectangle, a bad record or a metafile picture.
    image.fill(qRgb(255, 255, 255));
    // One byte short is enough for a refusal, which shows that the length given is checked against
    // the header.
    EXPECT_EQ(DrawDIB(dib.data(), dib.size() - 1, &dc, rect, true), 0);
    EXPECT_EQ(DrawDIB(dib.data(), dib.size(), &dc, platform::Rect{5, 5, 5, 50}, true), 0);
    EXPECT_EQ(DrawDIB(dib.data(), dib.size(), nullptr, rect, true), 0);
    ThumbnailRecord bad = record;
    bad.tag = 0;
    EXPECT_EQ(DrawThumbnail(bad, &dc, rect), 0);
    bad = record;
    // A size of 8 covers the tag and the format and leaves no data to draw.
    bad.size = 8;
    EXPECT_EQ(DrawThumbnail(bad, &dc, rect), 0);
    // A metafile picture holding only its end record plays and draws nothing.
    const Bytes meta = MakeMetaFilePict(false);
    EXPECT_EQ(
        DrawThumbnail({static_cast<uint32_t>(meta.size()) + 8, kClipFormatTag, kCfMetaFilePict, meta.data()},
                      &dc, rect),
        1);
    EXPECT_EQ(dc.GetPixel(100, 50), white);
}

} // namespace
