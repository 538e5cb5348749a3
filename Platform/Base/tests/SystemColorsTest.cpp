/*
 * Checks that system colours start from fixed defaults, can be replaced one by one and return to
 * the defaults on a reset.
 */
#include <gtest/gtest.h>

#include "platform/SystemColors.h"

namespace platform {
namespace {

TEST(SystemColors, DefaultsSetAndReset) {
    EXPECT_EQ(GetSystemColor(kColorWindow), 0x00FFFFFFu);
    EXPECT_EQ(GetSystemColor(kColorWindowText), 0u);
    // Indices outside the table give 0, the same value as black.
    EXPECT_EQ(GetSystemColor(-1), 0u);
    EXPECT_EQ(GetSystemColor(kSystemColorCount), 0u);
    SetSystemColor(kColorWindow, 0xFF123456);
    // The top byte is dropped: 0xFF123456 reads back as 0x00123456.
    EXPECT_EQ(GetSystemColor(kColorWindow), 0x00123456u);
    SetSystemColor(kSystemColorCount, 1); // ignored
    ResetSystemColors();
    EXPECT_EQ(GetSystemColor(kColorWindow), 0x00FFFFFFu);
}

} // namespace
} // namespace platform
