/*
 * Checks how paper descriptions are turned into sizes in millimetres and back, the App's paper
 * table, and a drawing's own paper size and margins. Each test gets an App made from its own copy
 * of KDW30.INI and one drawing, so a test may change the table without touching the test data.
 */
#include "kddb/Paper.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include <gtest/gtest.h>

#include <string>

using kddb::test::TempFolder;

namespace {

class PaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy must be in place before the App is made, since its path is handed over there.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 0);
    }
    void TearDown() override {
        // The drawing was made from the App, so it goes first.
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
};

TEST_F(PaperTest, DescriptionsGiveTheirSizesInMillimetres) {
    struct Case {
        const char* description;
        bool withVariables;
        int32_t result;
        double width;
        double height;
    };
    // Inches count 25.4 mm, so 8.5 x 11 becomes 215.9 x 279.4. Without a unit in the text the
    // drawing's variables decide: in inches, 100 x 200 is 2540 x 5080. Without variables it fails.
    const Case cases[] = {
        {"ISO A4 Size (210 mm x 297 mm)", false, 1, 210, 297},
        {"ANSI A Size (8.5 in x 11 in)", false, 1, 215.9, 279.4},
        {"ANSI B Size (11 in X 17 in)", false, 1, 279.4, 431.8},
        {"Letter (8.5 x 11 in)", false, 1, 215.9, 279.4}, // the unit of one side serves both
        {"Letter (8.5 x 11 in)", true, 1, 215.9, 279.4},
        {"Strip (10 cm x 1 m)", false, 1, 100, 1000},
        {"Marks 11\" x 17\"", false, 1, 279.4, 431.8},
        {"Custom 100 x 200", false, 0, 0, 0},      // no unit anywhere
        {"Custom 100 x 200", true, 1, 2540, 5080}, // the paper unit of the drawing ($LUPAPER1)
        {"Letter 8.5 in by 11 in", false, 0, 0, 0},
        {"Size x 11 in", false, 0, 0, 0},
        {"1 x2", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a failed reading writes 0 to both sizes and does not leave
        // them alone.
        double width = -1;
        double height = -1;
        Table* variables = c.withVariables ? drawing_->variables : nullptr;
        EXPECT_EQ(PaperGetSizeFromEntry(app_, variables, c.description, &width, &height), c.result)
            << c.description;
        EXPECT_NEAR(width, c.width, 1e-9) << c.description;
        EXPECT_NEAR(height, c.height, 1e-9) << c.description;
    }
    EXPECT_EQ(PaperGetSizeFromEntry(app_, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(PaperTest, TheAppsPaperTable) {
    Table* paper = PaperGetHandle(app_);
    ASSERT_EQ(TableCount(paper), 10);
    TableEntryCursor cursor = 0;
    TableEntryID a4 = TableEntryGetIDFirst(paper, &cursor, "P10");
    char text[16];
    // A 16-byte buffer takes 15 characters and the terminator; a longer name is cut, and the
    // result counts what was written.
    EXPECT_EQ(PaperGetName(app_, a4, text, sizeof text), 15);
    EXPECT_STREQ(text, "ISO A4 Size (21");
    EXPECT_EQ(PaperGetName(app_, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(PaperGetName(app_, a4, nullptr, 5), 0);
    double width = 0;
    double height = 0;
    EXPECT_EQ(PaperGetSize(app_, a4, &width, &height), 1);
    EXPECT_DOUBLE_EQ(width, 210);
    EXPECT_DOUBLE_EQ(height, 297);
    PaperDispose(app_, a4);
    EXPECT_EQ(TableCount(paper), 9);
    // The ID is stale after the disposal: the call reports 0 and clears the width left from
    // before.
    EXPECT_EQ(PaperGetSize(app_, a4, &width, &height), 0);
    EXPECT_EQ(width, 0);
}

TEST_F(PaperTest, MadeEntriesReadBack) {
    char text[64];
    ASSERT_GT(PaperMakeEntryFromSize(drawing_->variables, 215.9, 279.4, text, sizeof text), 0);
    double width = 0;
    double height = 0;
    // No variables are passed, so the text must carry its own unit to be readable.
    EXPECT_EQ(PaperGetSizeFromEntry(app_, nullptr, text, &width, &height), 1) << text;
    EXPECT_NEAR(width, 215.9, 1e-6) << text;
    EXPECT_NEAR(height, 279.4, 1e-6) << text;
    // Too small a buffer gives 0 here, unlike PaperGetName, which shortens the text.
    EXPECT_EQ(PaperMakeEntryFromSize(drawing_->variables, 215.9, 279.4, text, 8), 0);
}

TEST_F(PaperTest, TheDrawingsPaperAndMargins) {
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(DrawingGetPaperSize(drawing_, &width, &height), 1);
    // Sizes are whole tenths of a millimetre: 2794 x 2159 is 279.4 mm x 215.9 mm, or 11 x 8.5
    // inches.
    EXPECT_EQ(width, 2794);
    EXPECT_EQ(height, 2159);
    // A negative side is stored as 0 and the call still succeeds; the other side is kept as given.
    // Margins follow the same rule below.
    EXPECT_EQ(DrawingSetPaperSize(drawing_, -5, 2970), 1);
    EXPECT_EQ(DrawingGetPaperSize(drawing_, &width, &height), 1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 2970);
    EXPECT_EQ(DrawingSetPaperMargins(drawing_, 1.5, -2, 3, 4), 1);
    double margins[4] = {};
    EXPECT_EQ(DrawingGetPaperMargins(drawing_, &margins[0], &margins[1], &margins[2], &margins[3]), 1);
    EXPECT_DOUBLE_EQ(margins[0], 1.5);
    EXPECT_DOUBLE_EQ(margins[1], 0);
    EXPECT_DOUBLE_EQ(margins[3], 4);
    // Without a drawing the call fails and clears the width that the earlier call left.
    EXPECT_EQ(DrawingGetPaperSize(nullptr, &width, &height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(DrawingGetPaperMargins(nullptr, &margins[0], nullptr, nullptr, nullptr), 0);
}

} // namespace
