/*
 * Checks the property library's helper functions one by one: joining the resource chain, hex
 * formatting, rough comparison, the marker for indeterminate text and the test for user style
 * names. Tests with many inputs keep them in small tables. Apart from the process-wide resource
 * chain, the tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kdprop/PropLibrary.h"

#include "platform/UiResources.h"

namespace {

TEST(PropLibrary, InitialisesOncePerProcess) {
    // Counts how often the module stands in the chain. A repeated PropPageInit must return 1 again
    // without adding a second entry, which a lookup by name alone would not show.
    auto count = [] {
        int n = 0;
        for (const std::string& module : ui::ResourceChain())
            n += module == kPropModule ? 1 : 0;
        return n;
    };
    EXPECT_LE(count(), 1); // 0 in a process of its own
    EXPECT_EQ(PropPageInit(), 1);
    EXPECT_EQ(PropPageInit(), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(ui::IsResourceModule("kdprop32.dll"));
    // The library's strings are now found along the chain.
    EXPECT_EQ(ui::LoadResString(122), "Please enter a positive number.");
}

TEST(PropLibrary, FormatsEightUpperCaseDigits) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    for (const Case c : {Case{0, "00000000"}, Case{42, "0000002A"}, Case{0xFFFFFFFF, "FFFFFFFF"},
                         Case{0x00C0FFEE, "00C0FFEE"}}) {
        char buffer[9];
        FormatHex8(c.value, buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(PropLibrary, RoughComparisonsKeepSixteenMantissaBits) {
    struct Case {
        double a, b;
        int result;
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {1.0, 1.0 + 1e-9, 0},
        {1.0, 1.0001, -1},
        {1.0001, 1.0, 1},
        {-0.0, 0.0, 0},
        {-2.0, -1.0, -1},
        {-1.0, -2.0, 1},
        {1.0, -1.0, 1},
        {-1.0, 1.0, -1},
        {tiny, -tiny, 0},          // both too small to matter
        {1.0, 1.0 + 1.0 / 65536 / 2, 0}, // below the 16 kept bits
        {1.0, 1.0 + 1.0 / 65536, -1},     // the lowest kept bit
        {HUGE_VAL, HUGE_VAL, 0},
        {1e300, HUGE_VAL, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareDoubleRough(&c.a, &c.b), c.result) << c.a << " vs " << c.b;
        const float fa = static_cast<float>(c.a);
        const float fb = static_cast<float>(c.b);
        // Infinities and 1e300 have no finite float counterpart, so those rows test the double
        // version alone.
        if (std::isfinite(fa) && std::isfinite(fb) && c.a != 1e300) {
            EXPECT_EQ(CompareFloatRough(&fa, &fb), c.result) << "float " << c.a << " vs " << c.b;
        }
    }
    // A discarded nibble of 9 or more carries into the kept bits.
    const double a = 1.0;
    // Adding 9/1048576 to 1.0 turns the high word 0x3FF00000 into 0x3FF00009. Cutting the low
    // nibble off would give 1.0 again; rounding carries to 0x3FF00010, which equals kept and lies
    // above 1.0.
    const double carried = 1.0 + 9.0 / 1048576.0; // high word 0x3FF00009: rounds up to ...10
    const double kept = 1.0 + 16.0 / 1048576.0;
    EXPECT_EQ(CompareDoubleRough(&carried, &kept), 0);
    EXPECT_EQ(CompareDoubleRough(&a, &carried), -1);
}

TEST(PropLibrary, IndeterminateTextIsFiveAsterisks) {
    char text[8] = "x";
    SetIndeterminateText(text);
    EXPECT_STREQ(text, "*****");
    EXPECT_EQ(IsIndeterminateText(text), 1);
    // One asterisk too few or a trailing blank is no match, and null is answered with 0.
    EXPECT_EQ(IsIndeterminateText("****"), 0);
    EXPECT_EQ(IsIndeterminateText("***** "), 0);
    EXPECT_EQ(IsIndeterminateText(nullptr), 0);
}

TEST(PropLibrary, BuiltInStyleNamesAreNotUserNames) {
    EXPECT_EQ(IsUserStyleName("normal text"), 0);
    EXPECT_EQ(IsUserStyleName("NORMAL DOUBLELINES"), 0);
    EXPECT_EQ(IsUserStyleName("Normal Lines"), 0);
    EXPECT_EQ(IsUserStyleName("Normal Text 2"), 1);
    EXPECT_EQ(IsUserStyleName("My Style"), 1);
    EXPECT_EQ(IsUserStyleName(""), 1);
}

} // namespace
