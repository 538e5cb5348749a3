/*
 * Tests the typed items that a graphic of kind GK_EED keeps in a table, from parsing a value to
 * writing it out again. EEDFromPtr turns text or binary input into a value, EEDNew hands that
 * value to the table under its group code, and EEDToPtr writes it back within a given length. The
 * group code decides the form: strings, chunks and points are blocks of memory, while handles and
 * integers sit in the pointer itself. Values that never enter the table are freed by the test, the
 * others by the fixture.
 */
#include "kddb/EED.h"

#include "EEDInternal.h"
#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// The holder owns the table, and items_ is only a shortcut to its data. The values have to be
// released before the holder is disposed, because they are reached through it.
class EEDTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder_ = GraphicNewEx(GK_EED, nullptr, 0);
        ASSERT_NE(holder_, nullptr);
        items_ = static_cast<Table*>(holder_->data);
        ASSERT_NE(items_, nullptr);
    }
    void TearDown() override {
        kddb::EEDHolderReleaseData(holder_); // frees every item's value
        GraphicDispose(&holder_);
    }

    // The buffer is filled with x beforehand, so a text that was not written, or was written
    // wrongly, cannot pass for the expected one. Its 600 bytes leave room for the longest chunk,
    // 510 digits and a terminator.
    std::string WriteBack(uint16_t group, const void* value, int32_t length = 64) {
        char out[600];
        std::memset(out, 'x', sizeof out);
        EEDToPtr(group, out, value, length, EED_TEXT);
        return out;
    }

    Graphic* holder_ = nullptr;
    Table* items_ = nullptr;
};

TEST_F(EEDTest, ItemsAreNamedByTheirGroupCode) {
    TableEntryID app = EEDNew(items_, 1001, EEDFromPtr(1001, "ZANDORIN", nullptr, EED_TEXT));
    TableEntryID first = EEDNew(items_, 1000, EEDFromPtr(1000, "one", nullptr, EED_TEXT));
    TableEntryID second = EEDNew(items_, 1000, EEDFromPtr(1000, "two", nullptr, EED_TEXT));
    TableEntryID count = EEDNew(items_, 1070, EEDFromPtr(1070, "7", nullptr, EED_TEXT));
    ASSERT_NE(app, 0);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(EEDGetGroup(items_, app), 1001);
    EXPECT_EQ(EEDGetGroup(items_, second), 1000);
    // A string's size counts its terminator: 8 characters make 9, and "one" makes 4. The integer
    // has size 0 because it occupies no block.
    EXPECT_EQ(EEDGetSize(items_, app), 9u);
    EXPECT_EQ(EEDGetSize(items_, first), 4u);
    EXPECT_EQ(EEDGetSize(items_, count), 0u);
    // 999 is an ID no item has; both queries answer 0 for it.
    EXPECT_EQ(EEDGetGroup(items_, 999), 0);
    EXPECT_EQ(EEDGetSize(items_, 999), 0u);
    EXPECT_EQ(TableCount(items_), 4);
}

TEST_F(EEDTest, UnknownCodesAndMissingBlocksAreNoItems) {
    EXPECT_EQ(EEDNew(items_, 999, nullptr), 0);
    // The pointer is only a non-null marker, so the refusal must be due to the code and not to a
    // missing value. It must not be followed.
    EXPECT_EQ(EEDNew(items_, 1006, reinterpret_cast<void*>(1)), 0);
    EXPECT_EQ(EEDNew(items_, 1000, nullptr), 0); // a text item needs its text
    EXPECT_EQ(EEDNew(items_, 1010, nullptr), 0);
    EXPECT_EQ(EEDNew(nullptr, 1070, nullptr), 0);
    // Null is a valid value for an integer code, since the number is held in the pointer; for
    // texts and points the same null means that the block is missing.
    EXPECT_NE(EEDNew(items_, 1070, nullptr), 0); // the integer 0
    EXPECT_EQ(TableCount(items_), 1);
    char out[8] = "keep";
    EXPECT_EQ(EEDToPtr(999, out, nullptr, sizeof out, EED_TEXT), 0);
    // An unknown code leaves the output alone and does not even clear it.
    EXPECT_STREQ(out, "keep");
}

// The text to expect back is kept apart from the input because some codes normalise it, as in
// "abcd" to "ABCD".
struct TextCase {
    uint16_t group;
    const char* text;
    const char* back;
};

// gtest finds this by argument type, so it has to stay in the namespace of TextCase; it makes a
// failing case readable.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.group << " \"" << c.text << "\"";
}

// EEDTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EEDTextRoundTrip : public EEDTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(EEDTextRoundTrip, TextComesBackAsWritten) {
    const TextCase& c = GetParam();
    void* value = EEDFromPtr(c.group, c.text, nullptr, EED_TEXT);
    TableEntryID id = EEDNew(items_, c.group, value);
    ASSERT_NE(id, 0);
    EXPECT_EQ(WriteBack(c.group, TableEntryGetData(items_, id)), c.back);
}

// In a chunk, digits are taken in pairs and an odd last digit gets a byte of its own: "1F2"
// becomes 1F and 02 and comes back as "1F02". Numbers return in plain form, 1e3 as 1000.
// 2147483647 is the largest 32-bit signed integer.
INSTANTIATE_TEST_SUITE_P(
    Codes, EEDTextRoundTrip,
    ::testing::Values(TextCase{1000, "a string", "a string"}, TextCase{1001, "ZANDORIN", "ZANDORIN"},
                      TextCase{1003, "WALLS", "WALLS"}, TextCase{1002, "{", "{"},
                      TextCase{1004, "ABCD", "ABCD"}, TextCase{1004, "abcd", "ABCD"},
                      TextCase{1004, "3", "03"}, TextCase{1004, "1F2", "1F02"}, TextCase{1004, "", ""},
                      TextCase{1005, "1A2B", "1A2B"}, TextCase{1005, "ffffffff", "FFFFFFFF"},
                      TextCase{1040, "0.5", "0.5"}, TextCase{1041, "-2.25", "-2.25"},
                      TextCase{1042, "3", "3"}, TextCase{1070, "-12", "-12"},
                      TextCase{1071, "2147483647", "2147483647"}, TextCase{1010, "1.5", "1.5"},
                      TextCase{1021, "-0.125", "-0.125"}, TextCase{1033, "1e3", "1000"}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
        // Several cases share a group code, so the index is needed to keep the test names unique.
        return "Group" + std::to_string(info.param.group) + "_" + std::to_string(info.index);
    });

TEST_F(EEDTest, BinaryChunksHoldTheirLengthFirst) {
    auto* three = static_cast<unsigned char*>(EEDFromPtr(1004, "3", nullptr, EED_TEXT));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three[0], 1);
    EXPECT_EQ(three[1], 0x03);
    auto* odd = static_cast<unsigned char*>(EEDFromPtr(1004, "1F2", nullptr, EED_TEXT));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd[0], 2);
    EXPECT_EQ(odd[1], 0x1F);
    EXPECT_EQ(odd[2], 0x02);
    TableEntryID id = EEDNew(items_, 1004, odd);
    // One length byte and two data bytes.
    EXPECT_EQ(EEDGetSize(items_, id), 3u);
    // This chunk was never given to the table, so the test frees it; the one in odd now belongs to
    // its item.
    KDDBDispose(three);

    // The longest chunk a length byte can count: 255 bytes from 510 digits.
    std::string longest(510, 'E');
    auto* full = static_cast<unsigned char*>(EEDFromPtr(1004, longest.c_str(), nullptr, EED_TEXT));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full[0], 255);
    // The default length of 64 would cut the 510 digits, so a larger one is passed.
    EXPECT_EQ(WriteBack(1004, full, 600), longest);
    KDDBDispose(full);
}

TEST_F(EEDTest, PointCodesFillOneVertex) {
    Vertex* point = static_cast<Vertex*>(EEDFromPtr(1010, "1", nullptr, EED_TEXT));
    ASSERT_NE(point, nullptr);
    // Passing the earlier vertex makes the call fill in one more coordinate and return the same
    // pointer, so nothing new is allocated.
    EXPECT_EQ(EEDFromPtr(1020, "2", point, EED_TEXT), point);
    EXPECT_EQ(EEDFromPtr(1030, "3", point, EED_TEXT), point);
    EXPECT_DOUBLE_EQ(point->x, 1.0);
    EXPECT_DOUBLE_EQ(point->y, 2.0);
    EXPECT_DOUBLE_EQ(point->z, 3.0);
    TableEntryID id = EEDNew(items_, 1010, point);
    // The size is that of the whole vertex, although the item is filed under the code for x alone.
    EXPECT_EQ(EEDGetSize(items_, id), 48u);
    // The group code picks the coordinate to write: 1030 takes z from the same vertex.
    EXPECT_EQ(WriteBack(1030, point), "3");

    // A bad coordinate leaves the point as it was and hands it back.
    EXPECT_EQ(EEDFromPtr(1020, "two", point, EED_TEXT), point);
    EXPECT_DOUBLE_EQ(point->y, 2.0);
}

TEST_F(EEDTest, BinaryValuesRoundTrip) {
    const uint32_t handle = 0xDEADBEEF;
    const float real = -1.75f;
    const int32_t integer = -40000;
    const double coordinate = 12.5;
    // The first byte counts the three data bytes after it, the same layout a parsed chunk has.
    const unsigned char chunk[] = {3, 0x01, 0x02, 0xFF};
    struct Case {
        uint16_t group;
        const void* input;
        int32_t size;
    } cases[] = {{1005, &handle, 4},     {1040, &real, 4}, {1071, &integer, 4},
                 {1020, &coordinate, 8}, {1004, chunk, 4}, {1002, "A", 1}};
    for (const Case& c : cases) {
        void* value = EEDFromPtr(c.group, c.input, nullptr, EED_BINARY);
        TableEntryID id = EEDNew(items_, c.group, value);
        ASSERT_NE(id, 0) << c.group;
        unsigned char out[16] = {};
        // The string gets a length of 2, room for its one character and the terminator, which the
        // result of 1 leaves out. The other codes are given the whole buffer and report the bytes
        // they wrote.
        int32_t written = c.group == 1002
                              ? EEDToPtr(c.group, out, TableEntryGetData(items_, id), 2, EED_BINARY)
                              : EEDToPtr(c.group, out, TableEntryGetData(items_, id), 16, EED_BINARY);
        EXPECT_EQ(written, c.size) << c.group;
        EXPECT_EQ(std::memcmp(out, c.input, static_cast<std::size_t>(c.size)), 0) << c.group;
    }
}

// The text may be null, which tests a missing input; the mode is part of the case because text and
// binary input are checked differently.
struct RefusedCase {
    uint16_t group;
    const char* text;
    int32_t mode;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.group << (c.text ? std::string(" \"") + c.text + "\"" : std::string(" null")) << " mode "
        << c.mode;
}

// Nothing is stored in these tests, so no holder or table is set up.
class EEDRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(EEDRefused, MalformedValuesMakeNothing) {
    const RefusedCase& c = GetParam();
    // A non-null start value proves that a failed parse resets the result to null.
    void* value = reinterpret_cast<void*>(1);
    // EEDParse reports success separately because null alone is ambiguous: for an integer code it
    // is also the value 0.
    EXPECT_FALSE(kddb::EEDParse(c.group, c.text, nullptr, c.mode, &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(EEDFromPtr(c.group, c.text, nullptr, c.mode), nullptr);
}

// 511 digits need 256 bytes, one more than the length byte can count. The string is kept at
// namespace scope because the case holds only a pointer into it.
const std::string kTooLongChunk(511, 'A');

// The range cases: nine hex digits exceed a 32-bit handle, 99999999999 exceeds a 32-bit integer,
// and 1e39 exceeds the largest float, about 3.4e38. Trailing characters, as in "12a", spoil the
// whole value; they are not cut off.
INSTANTIATE_TEST_SUITE_P(
    Cases, EEDRefused,
    ::testing::Values(RefusedCase{1004, kTooLongChunk.c_str(), EED_TEXT}, RefusedCase{1004, "ABZ", EED_TEXT},
                      RefusedCase{1004, "A B", EED_TEXT}, RefusedCase{1005, "XYZ", EED_TEXT},
                      RefusedCase{1005, "123456789", EED_TEXT}, RefusedCase{1005, "", EED_TEXT},
                      RefusedCase{1070, "12a", EED_TEXT}, RefusedCase{1070, "99999999999", EED_TEXT},
                      RefusedCase{1070, "", EED_TEXT}, RefusedCase{1040, "abc", EED_TEXT},
                      RefusedCase{1040, "1e39", EED_TEXT}, RefusedCase{1010, "x", EED_TEXT},
                      RefusedCase{1010, "nan", EED_TEXT}, RefusedCase{1000, nullptr, EED_TEXT},
                      RefusedCase{1070, nullptr, EED_BINARY}, RefusedCase{999, "1", EED_TEXT},
                      RefusedCase{1006, "1", EED_BINARY}, RefusedCase{1014, "1", EED_TEXT}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        return "Group" + std::to_string(info.param.group) + "_" + std::to_string(info.index);
    });

TEST_F(EEDTest, TextsAreCutAndTerminatedWithinTheLength) {
    char* text = static_cast<char*>(EEDFromPtr(1000, "abcdef", nullptr, EED_TEXT));
    auto* chunk = static_cast<unsigned char*>(EEDFromPtr(1004, "ABCDEF", nullptr, EED_TEXT));
    char out[8];
    std::memset(out, 'x', sizeof out);
    // The length includes the terminator, so 4 leaves three characters. The byte after it must
    // keep its x, which shows that nothing is written past the length.
    EXPECT_EQ(EEDToPtr(1000, out, text, 4, EED_TEXT), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'x');
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(EEDToPtr(1000, out, text, 4, EED_BINARY), 3);
    EXPECT_STREQ(out, "abc");
    // Only whole bytes are written as text, so that the digits read back as they were.
    std::memset(out, 'x', sizeof out);
    // Three digits would fit before the terminator, but the third would be half of CD, so only AB
    // is written.
    EXPECT_EQ(EEDToPtr(1004, out, chunk, 4, EED_TEXT), 2);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(out[4], 'x');
    // In binary the whole block comes out, its length byte first, as far as the length allows.
    unsigned char bytes[8] = {};
    // The length byte and AB, CD, EF make four bytes, with no terminator added in this mode.
    EXPECT_EQ(EEDToPtr(1004, bytes, chunk, sizeof bytes, EED_BINARY), 4);
    EXPECT_EQ(bytes[3], 0xEF);
    EXPECT_EQ(EEDToPtr(1004, bytes, chunk, 2, EED_BINARY), 2);
    // No room, no writing.
    EXPECT_EQ(EEDToPtr(1000, out, text, 0, EED_TEXT), 0);
    const uint32_t handle = 5;
    // A handle takes four bytes; with room for three it is refused and not cut, since part of a
    // number would be a different number.
    EXPECT_EQ(EEDToPtr(1005, bytes, reinterpret_cast<void*>(uintptr_t{handle}), 3, EED_BINARY), 0);
    // Neither value was handed to an item, so TearDown would not free them.
    KDDBDispose(text);
    KDDBDispose(chunk);
}

} // namespace
