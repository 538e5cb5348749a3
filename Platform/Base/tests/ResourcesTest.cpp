/*
 * Checks the registry in which modules leave their strings and data blocks, to be found later by
 * module name in any case and with or without an extension. The registry is shared by all tests
 * here, and they count on running in the order they stand: a later one changes string 1 of TESTRES
 * from "Hello" to "Hi".
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Resources.h"

namespace platform {
namespace {

// Registered the way a module does it: from a static initialiser.
const StringResource kStrings[] = {{1, "Hello"}, {2, ""}, {28757, "Inches"}};
// The comma expression makes the call part of an initialiser, so the strings are registered before
// any test runs.
const bool kRegistered = (RegisterStringResources("TESTRES", kStrings, std::size(kStrings)), true);

TEST(Resources, StringsRegisteredAtStartUpAreFoundByAnySpellingOfTheModule) {
    ASSERT_TRUE(kRegistered);
    EXPECT_EQ(LoadStringText("TESTRES", 1), "Hello");
    EXPECT_EQ(LoadStringText("testres.dll", 28757), "Inches");
    EXPECT_EQ(LoadStringText("TestRes.so", 1), "Hello");
    EXPECT_EQ(LoadStringText("OTHER", 1), "");
}

TEST(Resources, LoadStringCopiesIntoTheBuffer) {
    struct Case {
        unsigned id;
        int size;
        int copied;
        const char* text;
    };
    // The size counts the closing null: 5 leaves room for "Hell", and 1 for the null alone. The
    // unknown id 99 cannot be told from string 2, which is empty.
    const Case cases[] = {
        {1, 100, 5, "Hello"}, {1, 6, 5, "Hello"}, {1, 5, 4, "Hell"},
        {1, 1, 0, ""},        {2, 10, 0, ""},     {99, 10, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[100];
        // Filled with x so that a missing closing null would show in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringResource("TESTRES", c.id, buffer, c.size), c.copied) << c.id << "/" << c.size;
        EXPECT_STREQ(buffer, c.text);
    }
    // With a size of 0 not even the closing null is written.
    char untouched = 'x';
    EXPECT_EQ(LoadStringResource("TESTRES", 1, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(Resources, ASecondRegistrationAddsToTheModule) {
    const StringResource more[] = {{3, "Three"}, {1, "Hi"}};
    RegisterStringResources("testres", more, std::size(more));
    // Id 3 is new, id 1 is replaced, and id 28757 stays from the first registration.
    EXPECT_EQ(LoadStringText("TESTRES", 3), "Three");
    EXPECT_EQ(LoadStringText("TESTRES", 1), "Hi");
    EXPECT_EQ(LoadStringText("TESTRES", 28757), "Inches");
}

TEST(Resources, DataResourcesAreCopiedAndFoundCaseBlind) {
    unsigned char bytes[] = {1, 2, 3, 4};
    RegisterDataResource("KDDB32", "DEFAULTS", "Drawing", bytes, sizeof bytes);
    // Changed after the registration; the lookup must still give 1, from the registry's own copy.
    bytes[0] = 9;
    const void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(FindDataResource("kddb32.dll", "defaults", "DRAWING", &data, &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(static_cast<const unsigned char*>(data)[0], 1);
    // Name, type and module are each wrong once, so all three have to match.
    EXPECT_FALSE(FindDataResource("KDDB32", "DEFAULTS", "Other", &data, &size));
    EXPECT_FALSE(FindDataResource("KDDB32", "BITMAP", "Drawing", &data, &size));
    EXPECT_FALSE(FindDataResource("KDW32", "DEFAULTS", "Drawing", &data, &size));

    // An empty resource may be registered from null and is found with size 0, unlike a missing
    // one.
    RegisterDataResource("KDDB32", "DEFAULTS", "Empty", nullptr, 0);
    EXPECT_TRUE(FindDataResource("KDDB32", "DEFAULTS", "empty", &data, &size));
    EXPECT_EQ(size, 0u);
}

} // namespace
} // namespace platform
