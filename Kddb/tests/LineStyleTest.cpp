/*
 * Checks how line styles are read from INI text into a drawing's table and looked up again by name
 * or id. A test passes section text to Load, which goes through a real file into the table, and
 * then compares what the getters answer for the id found under a name. The table comes from the
 * drawing, so the fixture disposes of the drawing alone.
 */
#include "kddb/LineStyle.h"

#include "TableTestSupport.h"
#include "kddb/Drawing.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kddb::test::TempFolder;

namespace {

class LineStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        table_ = LineStyleGetHandle(drawing_);
    }
    void TearDown() override { DrawingDispose(&drawing_); }
    // Returns the loader's own result: 0 when the section was read, -1 when the file is missing.
    // Styles loaded earlier stay in the table between calls.
    int32_t Load(const std::string& section) {
        folder_.Write("S.INI", "[LineStyle_Table]\n" + section);
        return LineStyleTableLoadSectionFromINI(table_, folder_.File("S.INI").c_str(), "LineStyle_Table");
    }
    std::vector<double> Dashes(const char* name) {
        TableEntryID id = LineStyleGetID(table_, name);
        // LineStyleGetPattern is told no buffer size, so the vector must be sized from the item
        // count first.
        std::vector<double> dashes(LineStyleGetDLItems(table_, id));
        LineStyleGetPattern(table_, id, dashes.data());
        return dashes;
    }

    TempFolder folder_;
    Drawing* drawing_ = nullptr;
    Table* table_ = nullptr;
};

TEST_F(LineStyleTest, LoadsTheDefaultSectionAndBadLines) {
    ASSERT_EQ(
        Load("CONTINUOUS=0\nDASHDOT=4,.5,-.25,0,-.25\nDOT=2,0,-.25\nMANY=12,1,2,3,4,5,6,7,8,9,10,11,12\n"
             "SHORT=3,1,-1\nWORDS=2,abc,-.5\nHUGE=2,1e999,-1\nNEGATIVE=-1,1,1,1,1,1,1,1,1,1\n"
             "EXTRA=1,2,3,4\nLONG_NAME_WITH_UNDERSCORES=1,1\n"),
        0);
    struct Case {
        const char* name;
        std::vector<double> dashes;
        // The length adds the absolute dash values, gaps included: DASHDOT gives 0.5 + 0.25 + 0 +
        // 0.25 = 1.0. A pattern holds at most 8 dashes, so MANY stops at 8 and sums to 36.
        double length;
    };
    const Case cases[] = {
        {"CONTINUOUS", {}, 0.0},
        {"DASHDOT", {0.5, -0.25, 0, -0.25}, 1.0},
        {"DOT", {0, -0.25}, 0.25},
        {"MANY", {1, 2, 3, 4, 5, 6, 7, 8}, 36.0},
        {"SHORT", {1, -1, 0}, 2.0}, // dashes missing at the end are 0
        {"WORDS", {0, -0.5}, 0.5},  // text that is no number reads as 0
        {"HUGE", {0, -1}, 1.0},     // so does a value that is not finite
        {"NEGATIVE", {1, 1, 1, 1, 1, 1, 1, 1}, 8.0},
        {"EXTRA", {2}, 2.0},
        {"LONG_NAME_WITH_UNDERSCORES", {1}, 1.0},
    };
    for (const Case& c : cases) {
        TableEntryID id = LineStyleGetID(table_, c.name);
        ASSERT_NE(id, 0) << c.name;
        EXPECT_EQ(Dashes(c.name), c.dashes) << c.name;
        EXPECT_DOUBLE_EQ(LineStyleGetPatternLength(table_, id), c.length) << c.name;
        EXPECT_EQ(LineStyleGetFlags(table_, id), 0) << c.name;
        EXPECT_EQ(LineStyleGetAlignment(table_, id), 1) << c.name;
    }
    EXPECT_EQ(LineStyleTableLoadSectionFromINI(table_, folder_.File("none.ini").c_str(), "LineStyle_Table"),
              -1);
}

// A name already in the table keeps its entry and id; the second load replaces the dashes and adds
// no entry.
TEST_F(LineStyleTest, ReloadingOverwritesInPlace) {
    Load("DASHED=2,.5,-.25\n");
    TableEntryID id = LineStyleGetID(table_, "DASHED");
    Load("DASHED=2,1,-1\n");
    EXPECT_EQ(LineStyleGetID(table_, "DASHED"), id);
    EXPECT_EQ(Dashes("DASHED"), (std::vector<double>{1, -1}));
    EXPECT_EQ(TableCount(table_), 1);
}

TEST_F(LineStyleTest, PseudoStyles) {
    // Pseudo names are matched by case: this lower-case style is a real entry and does not hide
    // the reserved id 0xFFFE of BYLAYER.
    TableEntryID mine = LineStyleNew(table_, "bylayer", 0, 1, 0, nullptr);
    char name[32];
    struct Case {
        TableEntryID id;
        const char* name;
    };
    for (const Case& c : {Case{0, "UNDEFINED"}, Case{0xFFFF, "INDETERMINATE"}, Case{0xFFFE, "BYLAYER"},
                          Case{0xFFFD, "BYBLOCK"}}) {
        LineStyleGetName(table_, c.id, name, sizeof name);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(LineStyleGetID(table_, c.name), c.id);
    }
    EXPECT_EQ(LineStyleGetID(table_, "bylayer"), mine);
    LineStyleGetName(nullptr, mine, name, sizeof name);
    EXPECT_STREQ(name, "UNDEFINED");
    EXPECT_EQ(LineStyleGetID(nullptr, "DASHED"), 0);
    EXPECT_EQ(LineStyleGetDLItems(table_, 99), 0);
    EXPECT_EQ(LineStyleDataSize(), 88u);
    const double nine[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Nine dashes are cut to 8 here as well, while a name of 40 characters is refused with id 0.
    TableEntryID capped = LineStyleNew(table_, "CAPPED", 3, 2, 9, nine);
    EXPECT_EQ(LineStyleGetDLItems(table_, capped), 8);
    EXPECT_EQ(LineStyleGetFlags(table_, capped), 3);
    EXPECT_EQ(LineStyleNew(table_, std::string(40, 'n').c_str(), 0, 1, 0, nullptr), 0);
    LineStyleDispose(table_, capped);
    EXPECT_EQ(LineStyleGetID(table_, "CAPPED"), 0);
}

} // namespace
