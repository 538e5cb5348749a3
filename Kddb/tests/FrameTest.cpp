// The engine frame: last-result code, memory and pools, text buffers, hexadecimal text and numbers.
#include "Frame.h"
#include "Memory.h"
#include "StockObjects.h"
#include "UndoInternal.h"

#include "kddb/Kddb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using kddb::PoolKind;

// The result code is process-wide state: KDDBResult(0) only looks at it, while a nonzero argument
// returns it and then resets it. The second read therefore still sees RESULT_NOT_FOUND and the
// third sees RESULT_OK.
TEST(FrameTest, ResultCodeIsReadAndClearedOnlyOnRequest) {
    KDDBSetResult(RESULT_NOT_FOUND);
    EXPECT_EQ(KDDBResult(0), RESULT_NOT_FOUND);
    EXPECT_EQ(KDDBResult(1), RESULT_NOT_FOUND);
    EXPECT_EQ(KDDBResult(0), RESULT_OK);
}

// These values are global, so the test holds only while nothing run earlier in the same process
// has moved the property counter on from 100 or switched notification off.
TEST(FrameTest, LoadStateHasItsInitialValues) {
    EXPECT_TRUE(kddb::GlobalNotifyOn());
    EXPECT_EQ(kddb::PropertyIdCounter(), 100);
    EXPECT_STREQ(kddb::DecimalSeparator(), ".");
    // Notification was on, yet 0 is expected back, so the return value does not report the
    // previous state.
    EXPECT_EQ(KDDBSetGlobalNotify(0), 0);
    EXPECT_FALSE(kddb::GlobalNotifyOn());
    KDDBSetGlobalNotify(1);
    EXPECT_TRUE(kddb::GlobalNotifyOn());
    // No such string: nothing is copied and the buffer is terminated.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(KDDBLoadString(1, buffer, sizeof buffer), 0);
}

TEST(FrameTest, UniqueNamesAreEightHexDigitsAndDistinct) {
    char* a = kddb::UniqueNameNew();
    char* b = kddb::UniqueNameNew();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::strlen(a), 8u);
    // Together with the length of 8 this rules out any other character; a lower-case letter would
    // end the span early.
    EXPECT_EQ(std::strspn(a, "0123456789ABCDEF"), 8u);
    EXPECT_STRNE(a, b);
    KDDBDispose(a);
    KDDBDispose(b);
}

TEST(MemoryTest, NewBlocksAreZeroedAndRenewKeepsContent) {
    auto* block = static_cast<unsigned char*>(KDDBNew(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    // Seven bytes take the terminator along, so the renewed block can be compared as a string.
    std::memcpy(block, "abcdef", 7);
    block = static_cast<unsigned char*>(KDDBRenew(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "abcdef");
    KDDBDispose(block);
    KDDBDispose(nullptr);
    KDDBfree(KDDBmalloc(10));
}

// MemoryFailAllocation(n) makes the nth request from now fail and then lets requests through
// again. Reading with KDDBResult(1) clears the code, so each check sees only what its own step
// set.
TEST(MemoryTest, AllocationFailuresSetOutOfMemoryExceptForMalloc) {
    KDDBResult(1);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(KDDBNew(16), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);

    void* block = KDDBNew(16);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(KDDBRenew(block, 1 << 20), nullptr); // the old block stays valid
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    KDDBDispose(block);

    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(KDDBmalloc(16), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OK);

    kddb::MemoryFailAllocation(2); // the second request from now fails
    void* first = KDDBNew(8);
    EXPECT_NE(first, nullptr);
    // KDDBNew used up the first request, so the failure falls on the pool: pools draw on the same
    // counted allocations and report the same code.
    EXPECT_EQ(kddb::PoolNew(PoolKind::Matrix, 128), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    KDDBDispose(first);
}

TEST(MemoryTest, PoolsHandOutZeroedElementsAndStartAnewAfterDisposal) {
    // The second cycle shows that a disposed pool can be built again. The first one also needs a
    // clean start, so an earlier test must not leave a vertex pool behind.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_FALSE(kddb::PoolExists(PoolKind::Vertex));
        std::vector<unsigned char*> elements;
        for (int i = 0; i < 250; ++i) { // more than two pool blocks
            auto* element = static_cast<unsigned char*>(kddb::PoolNew(PoolKind::Vertex, 48));
            ASSERT_NE(element, nullptr);
            for (int j = 0; j < 48; ++j) {
                ASSERT_EQ(element[j], 0);
            }
            // Dirty bytes give the zero check on reuse its meaning: an element handed out again
            // without clearing would show 0xAB.
            std::memset(element, 0xAB, 48);
            elements.push_back(element);
        }
        EXPECT_EQ(kddb::PoolInUse(PoolKind::Vertex), 250u);
        KDDBDispose(elements.back());
        elements.pop_back();
        auto* reused = static_cast<unsigned char*>(kddb::PoolNew(PoolKind::Vertex, 48));
        EXPECT_EQ(reused[0], 0); // a reused element comes back zeroed too
        elements.push_back(reused);
        for (auto* element : elements) {
            KDDBDispose(element);
        }
        EXPECT_EQ(kddb::PoolInUse(PoolKind::Vertex), 0u);
        kddb::PoolsDispose();
    }
}

TEST(MemoryTest, UndoAndDisplayPoolsOutliveTheLastApp) {
    // The entry is given back first, so the pool survives because of its kind and not because an
    // element is still in use.
    void* entry = kddb::PoolNew(PoolKind::UndoRecord, sizeof(UndoRecord));
    KDDBDispose(entry);
    kddb::PoolsDispose();
    EXPECT_TRUE(kddb::PoolExists(PoolKind::UndoRecord));
}

TEST(MemoryTest, APoolRefusesElementsLargerThanItsOwn) {
    void* small = kddb::PoolNew(PoolKind::Vertex, 48);
    ASSERT_NE(small, nullptr);
    // Elements of 48 bytes are in use here, so 64 bytes cannot be served; the caller gets null and
    // the out-of-memory code although memory is not short.
    EXPECT_EQ(kddb::PoolNew(PoolKind::Vertex, 64), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    KDDBDispose(small);
    kddb::PoolsDispose();
}

TEST(TextBufferTest, StrDupOfNothingAllocatesNothing) {
    uint32_t capacity = 77;
    // A bogus pointer shows that the call sets the variable to null without freeing what it finds
    // there. An owned block must therefore be disposed before its variable serves another
    // duplicate.
    char* owned = reinterpret_cast<char*>(1);
    EXPECT_EQ(KDDBStrDup(nullptr, 0, &capacity, &owned), nullptr);
    EXPECT_EQ(KDDBStrDup("", 0, &capacity, &owned), nullptr);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(capacity, 77u);

    // The second argument is a minimum size: with 16, even an empty text gets a block.
    char* text = KDDBStrDup("", 16, &capacity, &owned);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text, owned);
    EXPECT_EQ(capacity, 16u);
    EXPECT_STREQ(text, "");
    KDDBDispose(owned);

    text = KDDBStrDup("hello", 2, &capacity, &owned);
    EXPECT_STREQ(text, "hello");
    // The larger size wins: "hello" needs 5 + 1 = 6 bytes, more than the minimum of 2.
    EXPECT_EQ(capacity, 6u);
    KDDBDispose(owned);
}

TEST(TextBufferTest, AppendThatOutgrowsTheCallerBufferMovesToAnOwnedBlock) {
    char caller[10] = "abcd";
    uint32_t capacity = sizeof caller;
    char* owned = nullptr;
    char* text = KDDBStrCat(caller, "efghijk", 0, &capacity, &owned);
    ASSERT_NE(text, caller);
    EXPECT_EQ(text, owned);
    // 4 + 7 characters and the terminator make 12 bytes, more than the 10 the caller's buffer
    // holds.
    EXPECT_EQ(capacity, 12u);
    EXPECT_STREQ(text, "abcdefghijk");
    EXPECT_STREQ(caller, "abcd"); // the caller's buffer is untouched

    // Growing again frees the previous owned block; fitting text stays in place.
    text = KDDBStrCat(text, "0123456789", 0, &capacity, &owned);
    EXPECT_STREQ(text, "abcdefghijk0123456789");
    EXPECT_EQ(capacity, 22u);
    char* same = KDDBStrCpy(text, "short", 0, &capacity, &owned);
    EXPECT_EQ(same, text);
    EXPECT_STREQ(same, "short");
    EXPECT_EQ(KDDBStrCat(same, nullptr, 0, &capacity, &owned), same);
    KDDBDispose(owned);
}

TEST(TextBufferTest, FailedGrowthLeavesTheBufferAlone) {
    char caller[4] = "ab";
    uint32_t capacity = sizeof caller;
    char* owned = nullptr;
    // The new text needs 12 bytes against a capacity of 4, which forces the allocation that is set
    // to fail. Capacity and owner may change only once the new block exists.
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(KDDBStrCpy(caller, "longer text", 0, &capacity, &owned), nullptr);
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(owned, nullptr);
    EXPECT_STREQ(caller, "ab");
    KDDBResult(1);
}

TEST(TextBufferTest, AutomationStrings) {
    KDBSTR string = nullptr;
    EXPECT_EQ(BStringLen(nullptr, 4), nullptr);
    EXPECT_EQ(BStringNULL(nullptr), nullptr);
    ASSERT_EQ(BStringLen(&string, 10), &string);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string[0], '\0');
    std::strcpy(string, "123456789");
    BStringLen(&string, 40);
    // Asking again for a string that already holds text leaves an empty one; the old text is not
    // carried over.
    EXPECT_EQ(string[0], '\0');
    EXPECT_EQ(BStringNULL(&string), &string);
    EXPECT_EQ(string, nullptr);
}

TEST(HexTest, TextAndValues) {
    struct Case {
        const char* text;
        uint16_t word;
        uint32_t dword;
    };
    // Reading stops at the first character that is no hexadecimal digit or when the result is
    // full. HexToWord takes the first four digits, so "12345" gives 0x1234 and not 0x2345. The
    // literal "\xC1" "1" is split because the escape would otherwise swallow the 1 as a further
    // digit.
    const Case cases[] = {
        {"1aF", 0x01AF, 0x1AF},   {"12345", 0x1234, 0x12345}, {"G1", 0, 0},
        {"\xC1" "1", 0, 0},       {"", 0, 0},                {"ffffFFFF1", 0xFFFF, 0xFFFFFFFF},
        {"7z", 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexToWord(c.text), c.word) << c.text;
        EXPECT_EQ(HexToDword(c.text), c.dword) << c.text;
    }
    char buffer[9];
    EXPECT_STREQ(WordToHex(31, buffer), "001F");
    EXPECT_STREQ(ByteToHex(10, buffer), "0A");
    // Only the low byte is written, so 0x1FF gives "FF".
    EXPECT_STREQ(ByteToHex(0x1FF, buffer), "FF");
    EXPECT_STREQ(DwordToHex(0xDEADBEEF, buffer), "DEADBEEF");
}

TEST(NumberTest, DoubleToIntRoundsTo32SignificantBitsThenTruncates) {
    struct Case {
        double value;
        int32_t result;
        int32_t expected;
    };
    // With 32 significant bits, values from 2 up to 4 have a step of 2^-30, about 9.3e-10.
    // 2.9999999999 is 1e-10 short of 3 and so rounds to 3 before the fraction is cut off. The
    // result is 1 above the range and -1 below it, and -2147483648 is refused although an int32_t
    // could hold it.
    const Case cases[] = {
        {2.9999999999, 0, 3}, {-7.5, 0, -7},          {0.99, 0, 0},         {-0.99, 0, 0},
        {1.0, 0, 1},          {2147483647.0, 0, 2147483647}, {-2147483647.0, 0, -2147483647},
        {2147483648.0, 1, 0}, {-2147483648.0, -1, 0}, {1e300, 1, 0},        {123456.75, 0, 123456},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        EXPECT_EQ(DoubleToInt(&c.value, &out), c.result) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
    }
    // Out of range leaves the output alone.
    int32_t untouched = 42;
    double big = 4e9;
    DoubleToInt(&big, &untouched);
    EXPECT_EQ(untouched, 42);
}

TEST(NumberTest, ToleranceComparisons) {
    struct Case {
        double a, b;
        int32_t expected;
    };
    // The tolerance is relative: 1e-6 apart at 1.0 counts as equal, 1e-5 apart at 2.0 does not. It
    // gives no slack around zero, so 0.0 is less than 1e-300, but subnormal values such as 1e-320
    // count as zero.
    const Case cases[] = {
        {1.0, 1.000001, 0},  {1.0, 1.0001, -1},   {2.0, 2.00002, -1}, {-1.0, -1.0001, 1},
        {-0.0, 0.0, 0},      {0.0, -0.0, 0},      {0.0, 1e-300, -1},  {1e-300, 0.0, 1},
        {-1e-300, 0.0, -1},  {5.0, -5.0, 1},      {-5.0, 5.0, -1},    {1e-320, -1e-320, 0},
        {3.0, 3.0, 0},       {-2.0, -1.0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleVsDouble(&c.a, &c.b), c.expected) << c.a << " vs " << c.b;
    }
    double a = -2.0;
    double b = 1.0;
    EXPECT_EQ(AbsDoubleVsDouble(&a, &b), 1);
    // The signs are dropped before the comparison, and the remaining relative difference of 5e-8
    // is within the tolerance.
    b = 2.0000001;
    EXPECT_EQ(AbsDoubleVsDouble(&a, &b), 0);

    struct FloatCase {
        float a, b;
        int32_t expected;
    };
    const FloatCase floats[] = {
        {1.0f, 1.000001f, 0}, {1.0f, 1.0001f, -1}, {-0.0f, 0.0f, 0}, {-1.0f, -1.0001f, 1}, {0.0f, 1e-30f, -1},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(FloatVsFloat(&c.a, &c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(NumberTest, Sign) {
    struct Case {
        double value;
        int32_t expected;
    };
    // A set sign bit decides first, so -0.0 and -1e-320 give -1, while +0.0 and the positive
    // subnormal 1e-320 give 0.
    const Case cases[] = {{0.0, 0}, {-0.0, -1}, {1e-320, 0}, {-1e-320, -1}, {2.5, 1}, {-2.5, -1}, {1e-300, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dsign(&c.value), c.expected) << c.value;
    }
}

namespace {

// Two digits make one byte, and an odd digit at the end is dropped: "0A1" gives the single byte
// 0x0A.
std::vector<unsigned char> HexBytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Comparing bits is stricter than comparing doubles: it tells -0.0 from 0.0 and shows a difference
// in the last place.
uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Values made by Free Pascal's Real48 conversion (testdata/real48).
TEST(NumberTest, SixByteRealsAgreeWithFreePascal) {
    std::ifstream file(KDW_TESTDATA_DIR "/real48/values.txt");
    ASSERT_TRUE(file) << "missing testdata/real48/values.txt";
    std::string realText;
    std::string doubleText;
    int count = 0;
    while (file >> realText >> doubleText) {
        std::vector<unsigned char> real = HexBytes(realText);
        ASSERT_EQ(real.size(), 6u);
        double value = *RealToDouble(real.data());
        EXPECT_EQ(BitsOf(value), std::stoull(doubleText, nullptr, 16)) << realText;
        // With a zero first byte the real reads as 0 whatever its other bytes hold, so those bytes
        // could not be restored.
        if (real[0] != 0) { // every real with an exponent survives the way back
            unsigned char back[6] = {};
            ASSERT_EQ(DoubleToReal(&value, back), 1);
            EXPECT_EQ(std::vector<unsigned char>(back, back + 6), real) << realText;
        }
        ++count;
    }
    // The loop ends quietly at the first line it cannot read, so without the count an empty or cut
    // file would pass.
    EXPECT_EQ(count, 10);
}

TEST(NumberTest, SixByteRealLimits) {
    unsigned char zeroExponent[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(*RealToDouble(zeroExponent), 0.0);

    unsigned char out[6] = {9, 9, 9, 9, 9, 9};
    // 1e40 is beyond the largest six-byte real, about 1.7e38: the call returns 0 and writes
    // nothing. Too small a value is no error and becomes six zero bytes.
    double huge = 1e40;
    EXPECT_EQ(DoubleToReal(&huge, out), 0);
    EXPECT_EQ(out[0], 9); // untouched
    double tiny = 1e-40;
    EXPECT_EQ(DoubleToReal(&tiny, out), 1);
    for (unsigned char byte : out) {
        EXPECT_EQ(byte, 0);
    }
    // Rounding to 39 mantissa bits: a value just above a step rounds to it.
    double value = 1.0 + std::ldexp(1.0, -39) * 0.75;
    // At 1.0 the step is 2^-39, so three quarters of a step must round up; cutting off the extra
    // bits would give 1.0.
    ASSERT_EQ(DoubleToReal(&value, out), 1);
    EXPECT_EQ(*RealToDouble(out), 1.0 + std::ldexp(1.0, -39));
}

TEST(FrameTest, StockObjectsAreRecognised) {
    using platform::StockObject;
    EXPECT_TRUE(kddb::IsStockPen(platform::GetStockPen(StockObject::NullPen).get()));
    EXPECT_TRUE(kddb::IsStockBrush(platform::GetStockBrush(StockObject::LightGrayBrush).get()));
    EXPECT_TRUE(kddb::IsStockFont(platform::GetStockFont(StockObject::SystemFixedFont).get()));
    // The default GUI font is a stock object too, yet it is not recognised, so a false result does
    // not prove that a font was created by the program.
    EXPECT_FALSE(kddb::IsStockFont(platform::GetStockFont(StockObject::DefaultGuiFont).get()));
    EXPECT_FALSE(kddb::IsStockPen(nullptr));
    platform::PenPtr own = platform::CreatePen(platform::PenStyle::Solid, 1, 0);
    EXPECT_FALSE(kddb::IsStockPen(own.get()));
    platform::BrushPtr brush = platform::CreateSolidBrush(0xFFFFFF);
    EXPECT_FALSE(kddb::IsStockBrush(brush.get()));
}
