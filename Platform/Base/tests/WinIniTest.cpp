/*
 * Checks the order in which a setting is looked up: win.ini in the program folder first, then a
 * table of fixed defaults, and the caller's default last. The fixture makes an empty temporary
 * folder the program folder, so a win.ini exists only once a test writes it.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "platform/Paths.h"
#include "platform/WinIni.h"

namespace platform {
namespace {

class WinIni : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Valid());
        SetProgramFolder(folder_.Path());
    }
    // Goes back to the executable's folder before folder_ is deleted.
    void TearDown() override { SetProgramFolder(""); }

    test::TestFolder folder_;
};

TEST_F(WinIni, WithoutAFileTheFixedDefaultsApply) {
    EXPECT_EQ(WinIniPath(), "");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    // A fixed default beats the caller's: sDecimal asked with "," gives ".". sList has none, and
    // its null default reads as an empty string.
    const Case cases[] = {
        {"intl", "sDecimal", ",", "."},           {"INTL", "SSHORTDATE", nullptr, "M/d/yy"},
        {"intl", "sTime", nullptr, ":"},          {"intl", "s1159", nullptr, "AM"},
        {"intl", "s2359", nullptr, "PM"},         {"intl", "iTime", nullptr, "0"},
        {"intl", "sThousand", ",", ","},          {"intl", "sList", nullptr, ""},
        {"windows", "DragDelay", nullptr, "200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WinIniGetString(c.section, c.key, c.def), c.expected) << c.key;
    }
    // The integer form follows the same order: iTime gives its fixed 0 and not 5, while Unknown
    // falls through to 5.
    EXPECT_EQ(WinIniGetInt("intl", "iTime", 5), 0);
    EXPECT_EQ(WinIniGetInt("windows", "DragMinDist", 5), 2);
    EXPECT_EQ(WinIniGetInt("Windows", "dragdelay", 5), 200);
    EXPECT_EQ(WinIniGetInt("windows", "Unknown", 5), 5);
}

TEST_F(WinIni, AFileInTheProgramFolderWinsInAnyCase) {
    // The file writes the section as [Windows] and the key as dragdelay, while the calls below ask
    // for windows and DragDelay.
    folder_.Write("win.ini", "[intl]\nsDecimal = ,\niTime=1\n[Windows]\ndragdelay=500\n");
    EXPECT_EQ(WinIniPath(), folder_.File("win.ini"));
    EXPECT_EQ(WinIniGetString("intl", "sDecimal", "."), ",");
    EXPECT_EQ(WinIniGetInt("intl", "iTime", 0), 1);
    EXPECT_EQ(WinIniGetInt("windows", "DragDelay", 0), 500);
    // Keys the file lacks keep their fixed defaults; unknown keys take `def`.
    EXPECT_EQ(WinIniGetString("intl", "s2359", nullptr), "PM");
    EXPECT_EQ(WinIniGetInt("windows", "DragMinDist", 9), 2);
    EXPECT_EQ(WinIniGetString("intl", "sCountry", "xx"), "xx");
}

} // namespace
} // namespace platform
