// The file dialog's type list and the patterns its file list follows.
#include <gtest/gtest.h>

#include "platform/FileDialog.h"

namespace {

TEST(FilePatterns, NamesMatchTheirTypesWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // A list is split at semicolons and blanks around a pattern are ignored. The question mark
    // stands for exactly one character, so "a12.kdw" fails "a?.kdw". The pattern "*.*" also takes
    // a name without a dot, and an empty list matches nothing.
    const Case cases[] = {
        {"plan.kdw", "*.KDW", true},      {"PLAN.KDW", "*.kdw", true},     {"plan.kdw", "*.dxf", false},
        {"plan.dxf", "*.kdw;*.dxf", true}, {"plan", "*.*", true},           {"plan.old.kdw", "*.kdw", true},
        {"a1.kdw", "a?.kdw", true},       {"a12.kdw", "a?.kdw", false},    {"plan.kdwx", "*.kdw", false},
        {"x.bas", " *.txt ; *.bas", true}, {"x.bas", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::MatchesFilePattern(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}

TEST(FilePatterns, TheFilterListComesInPairs) {
    // Bars separate descriptions and patterns in turn. After two full pairs come an empty
    // description and "broken", which must not yield a third type.
    const std::vector<ui::FileType> types = ui::ParseFileFilter("Drawings (*.kdw)|*.kdw|All Files|*.*||broken|");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].description, "Drawings (*.kdw)");
    EXPECT_EQ(types[0].pattern, "*.kdw");
    EXPECT_EQ(types[1].pattern, "*.*");
    EXPECT_TRUE(ui::ParseFileFilter("").empty());
}

} // namespace
