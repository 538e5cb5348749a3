/*
 * Checks how a drawing's brush style table is filled from the text of a settings section and read
 * back by name, kind and payload. The fixture makes a new drawing for each test and takes the
 * table out of it; Load writes a small settings file and runs the loader on it, and Angles lists
 * the patterns the loader stored. What a style's payload holds depends on its kind: a hatch
 * number, a bitmap file name or a list of line patterns.
 */
#include "kddb/BrushStyle.h"

#include "TableTestSupport.h"
#include "kddb/Drawing.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kddb::test::TempFolder;

namespace {

constexpr double kDegree = 0.017453292519943295;

class BrushStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        table_ = DrawingGetTable(drawing_, "_BrushStyles_");
    }
    void TearDown() override { DrawingDispose(&drawing_); }
    // The section header is added here, so callers pass only name=value lines. The result is the
    // loader's own: -1 for a failed load, otherwise the number of times a pattern style was
    // started.
    int32_t Load(const std::string& section) {
        folder_.Write("B.INI", "[BrushStyle_Table]\n" + section);
        return BrushStyleTableLoadSectionFromINI(table_, folder_.File("B.INI").c_str(), "BrushStyle_Table");
    }
    // Stored angles are radians, so they are turned into degrees and rounded to compare exactly.
    // The pattern loaded last comes first: lines with 10 and then 20 give {20, 10}.
    std::vector<double> Angles(const char* name) {
        std::vector<double> angles;
        TableEntryID id = BrushStyleGetID(table_, name);
        BrushPattern* cursor = nullptr;
        for (BrushPattern* p = BrushStyleGetFirstPattern(table_, id, &cursor); p;
             p = BrushStyleGetNextPattern(table_, id, &cursor)) {
            angles.push_back(std::round(p->angle / kDegree));
        }
        return angles;
    }

    TempFolder folder_;
    Drawing* drawing_ = nullptr;
    Table* table_ = nullptr;
};

TEST_F(BrushStyleTest, LoadsTheDefaultSection) {
    std::string ini = std::string(KDW_TESTDATA_DIR) + "/KDW30.INI";
    EXPECT_EQ(BrushStyleTableLoadSectionFromINI(table_, ini.c_str(), "BrushStyle_Table"), 34);
    EXPECT_EQ(Angles("STARS"), (std::vector<double>{120, 60, 0}));
    EXPECT_EQ(Angles("CONC").size(), 13u);
    TableEntryID stars = BrushStyleGetID(table_, "STARS");
    BrushPattern* cursor = nullptr;
    BrushPattern* first = BrushStyleGetFirstPattern(table_, stars, &cursor);
    double angle, x0, y0, dx, dy, dashes[8];
    uint16_t count = 0;
    BrushPatternGetData(first, &angle, &x0, &y0, &dx, &dy, &count, dashes);
    EXPECT_DOUBLE_EQ(x0, 0.25);
    EXPECT_DOUBLE_EQ(y0, 0.433);
    EXPECT_DOUBLE_EQ(dy, 0.866);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(dashes[1], -0.5);
    struct Hatch {
        const char* name;
        intptr_t style;
    };
    for (const Hatch& h : {Hatch{"WH_BDIAGONAL", 3}, Hatch{"WH_CROSS", 4}, Hatch{"WH_DIAGCROSS", 5},
                           Hatch{"WH_FDIAGONAL", 2}, Hatch{"WH_HORIZONTAL", 0}, Hatch{"WH_VERTICAL", 1}}) {
        TableEntryID id = BrushStyleGetID(table_, h.name);
        // A failed lookup gives 0, which is also the id of "None", so only a nonzero id proves
        // that the style was loaded.
        ASSERT_NE(id, 0) << h.name;
        EXPECT_EQ(BrushStyleGetFlags(table_, id), BRUSH_HATCH);
        // For a hatch the return value is the payload itself, so no buffer is passed.
        EXPECT_EQ(BrushStyleGetBitmap(table_, id, nullptr, 0), h.style) << h.name;
        EXPECT_EQ(BrushStyleGetFirstPattern(table_, id, &cursor), nullptr); // a hatch has no patterns
    }
}

TEST_F(BrushStyleTest, LinesThatAreIgnoredOrFailTheLoad) {
    struct Case {
        const char* line;
        int32_t result;
        uint16_t styles; // in the table afterwards, "Solid" included
    };
    // A result of -1 means missing fields: MISSINGDASH announces 2 dashes and gives 1. A result of
    // 0 means that no pattern style was started, which is also true of BMP, although it adds a
    // style and leaves 2 in the table.
    const Case cases[] = {
        {"H7=W,H,7", 0, 1},
        {"H0=W,H,0", 0, 1},
        {"OTHER=Q,Z,1", 0, 1},
        {"None=W,H,2", 0, 1},
        {"Solid=T,H,0,0,0,0,1,0", 0, 1},
        {"BMP=W,B,bricks.bmp", 0, 2},
        {"BMPCOMMA=W,B,a,b.bmp", 0, 1},
        {"SHORT=W", -1, 1},
        {"ONECOMMA=W,H", -1, 1},
        {"MISSINGDASH=T,H,0,0,0,0,1,2,0.5", -1, 1},
        {"MISSINGFIELD=T,H,0,0,0", -1, 1},
        {"WORDS=T,H,abc,0,0,0,1,1,x", 1, 2},
        {"MANY=T,H,0,0,0,0,1,12,1,2,3,4,5,6,7,8,9,10,11,12", 1, 2},
    };
    for (const Case& c : cases) {
        Drawing* drawing = DrawingNew();
        table_ = DrawingGetTable(drawing, "_BrushStyles_");
        EXPECT_EQ(Load(std::string(c.line) + "\n"), c.result) << c.line;
        EXPECT_EQ(TableCount(table_), c.styles) << c.line;
        DrawingDispose(&drawing);
    }
    // After the loop table_ points into a disposed drawing, so it must be set back before it is
    // used again.
    table_ = DrawingGetTable(drawing_, "_BrushStyles_");
    Load("BMP=W,B,bricks.bmp\nMANY=T,H,0,0,0,0,1,12,1,2,3,4,5,6,7,8,9,10,11,12\n");
    char file[8];
    // The buffer of 8 takes 7 characters and the terminator, and the length returned is that of
    // the cut text.
    EXPECT_EQ(BrushStyleGetBitmap(table_, BrushStyleGetID(table_, "BMP"), file, sizeof file), 7);
    EXPECT_STREQ(file, "bricks.");
    BrushPattern* cursor = nullptr;
    BrushPattern* many = BrushStyleGetFirstPattern(table_, BrushStyleGetID(table_, "MANY"), &cursor);
    ASSERT_NE(many, nullptr);
    // The line announces 12 dashes; the first 8 are kept.
    EXPECT_EQ(many->dashCount, 8);
    EXPECT_DOUBLE_EQ(many->dashes[7], 8.0);
}

TEST_F(BrushStyleTest, ReloadingReplacesAStylesPatterns) {
    const char* section = "IUS=T,H,90,0,0,0,1,2,0.5,-0.5\nIUS=T,H,0,0,0.5,0,1,2,0.5,-0.5\n";
    EXPECT_EQ(Load(section), 1);
    TableEntryID id = BrushStyleGetID(table_, "IUS");
    EXPECT_EQ(Load(section), 1);
    EXPECT_EQ(BrushStyleGetID(table_, "IUS"), id);
    EXPECT_EQ(Angles("IUS"), (std::vector<double>{0, 90}));
    // Only pattern lines start a style: the hatch between does not, so A gets both families.
    EXPECT_EQ(Load("A=T,H,10,0,0,0,1,0\nB=W,H,2\nA=T,H,20,0,0,0,1,0\n"), 1);
    EXPECT_EQ(Angles("A"), (std::vector<double>{20, 10}));
    // A pattern line after another pattern style starts the style anew.
    EXPECT_EQ(Load("A=T,H,10,0,0,0,1,0\nC=T,H,0,0,0,0,1,0\nA=T,H,30,0,0,0,1,0\n"), 3);
    EXPECT_EQ(Angles("A"), (std::vector<double>{30}));
}

TEST_F(BrushStyleTest, NamesKindsAndPayloads) {
    char name[16];
    BrushStyleGetName(table_, 0, name, sizeof name);
    EXPECT_STREQ(name, "None");
    EXPECT_EQ(BrushStyleGetID(table_, "None"), 0);
    EXPECT_EQ(BrushStyleGetID(nullptr, "Solid"), 0);
    TableEntryID hatch = BrushStyleNew(table_, "H", BRUSH_HATCH);
    BrushPattern* pattern = BrushPatternNew(0, 0, 0, 0, 1, 0, nullptr);
    // The refused pattern still belongs to the test, which can therefore add it to V below.
    EXPECT_EQ(BrushStyleAddPattern(table_, hatch, pattern), 0); // its payload is a hatch number
    TableEntryID vector = BrushStyleNew(table_, "V", BRUSH_PATTERN);
    EXPECT_EQ(BrushStyleAddPattern(table_, vector, pattern), 1);
    EXPECT_EQ(BrushStyleNew(table_, "V", BRUSH_BITMAP), vector); // the patterns are freed
    const char* file = "a.bmp";
    // The bitmap's file name travels as an integer because the same parameter type serves every
    // payload.
    EXPECT_EQ(BrushStyleSetBitmap(table_, vector, reinterpret_cast<intptr_t>(file)), 1);
    EXPECT_EQ(BrushStyleGetBitmap(table_, vector, name, sizeof name), 5);
    EXPECT_STREQ(name, "a.bmp");
    EXPECT_EQ(BrushStyleGetFlags(table_, 99), 0);
    EXPECT_EQ(BrushStyleDispose(table_, vector), 0);
    EXPECT_EQ(BrushStyleGetID(table_, "V"), 0);
}

} // namespace
