// The colour table: its entries' texts, loading and saving [Color_Palette].
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "platform/Profile.h"
#include "Shell/ColorTable.h"

namespace {

// The expected colour is packed with red in the lowest byte, then green, then blue:
// "Aquamarine,112,219,147" gives 112 + 219 * 256 + 147 * 65536. A text that gives no colour is
// expected as -1.
struct ParseCase {
    const char* text;
    int32_t color;
};

const ParseCase kParseCases[] = {
    {"Red,255,0,0", 0x0000FF},
    {"Blue,0,0,255", 0xFF0000},
    {"Aquamarine,112,219,147", 112 | 219 << 8 | 147 << 16},
    {"No Color,-1,-1,-1", kNoColor},
    {"Odd,-1,0,0", 0x0000FF},   // a single -1 counts as 255
    {"Bad,300,0,0", -1},        // outside -1..255
    {"Bad,0,-2,0", -1},
    {"Spaces, 1 , 2 , 3", 1 | 2 << 8 | 3 << 16},
    {"NoComponents", -1},
};

class ParseColor : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseColor, GivesTheColourOfTheText) {
    EXPECT_EQ(ParseColorEntry(GetParam().text), GetParam().color) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseColor, ::testing::ValuesIn(kParseCases));

// Each test works on an empty table of its own and a program folder for the settings file.
// TearDown clears the entries before it disposes of the table, so a test may leave it filled.
class ColorTable : public ::testing::Test {
protected:
    void SetUp() override { table = TableNew("Color_Palette", 64, 8450); }
    void TearDown() override {
        ClearColorTable(table);
        TableDispose(&table);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        TableEntryCursor cursor = 0;
        // The cursor carries the position between the calls, and an id of 0 ends the walk. The
        // names come out in table order, which the tests rely on.
        for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor)) {
            char name[128] = {};
            TableEntryGetName(table, id, name, sizeof name);
            names.emplace_back(name);
        }
        return names;
    }
    kdwtest::ProgramFolder folder;
    Table* table = nullptr;
};

TEST_F(ColorTable, LoadsUpToTheFirstGap) {
    folder.Write("KDW30.INI", "[Color_Palette]\r\nColor1=No Color,-1,-1,-1\r\nColor2=Red,255,0,0\r\n"
                              "Color4=Blue,0,0,255\r\n");
    // Color3 is missing, so reading stops there and Color4 is never reached. The result is the
    // number of entries loaded.
    EXPECT_EQ(LoadColorTable(table, folder.File("KDW30.INI"), "Color_Palette"), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"No Color", "Red"}));
    TableEntryCursor cursor = 0;
    const TableEntryID first = TableEntryFirst(table, &cursor);
    EXPECT_EQ(ColorOfEntry(table, first), kNoColor);
    EXPECT_EQ(ColorOfEntry(table, TableEntryNext(table, &cursor)), 0xFF);
}

TEST_F(ColorTable, SavesTheTableAndDropsKeysOfAnEarlierLongerOne) {
    folder.Write("KDW30.INI", "[Color_Palette]\r\nColor1=Black,0,0,0\r\nColor2=Red,255,0,0\r\nColor3=Gone,1,2,3\r\n"
                              "Other=kept\r\n");
    const std::string file = folder.File("KDW30.INI");
    LoadColorTable(table, file, "Color_Palette");
    ClearColorTable(table);
    // An entry's data is a four-byte block holding the colour. It is handed over to the table with
    // the entry, so the test does not free it.
    auto* none = static_cast<int32_t*>(KDDBNew(4));
    *none = kNoColor;
    TableEntryNew(table, "No Color", none);
    auto* green = static_cast<int32_t*>(KDDBNew(4));
    *green = 0x00FF00;
    TableEntryNew(table, "Green", green);
    // Color3 has to be removed from the file: loading runs up to the first gap, so a key left
    // behind would come back as a third colour. Keys with other names in the section stay
    // untouched.
    EXPECT_EQ(SaveColorTable(table, file, "Color_Palette"), 2);
    EXPECT_EQ(folder.Read("KDW30.INI"),
              "[Color_Palette]\r\nColor1=No Color,-1,-1,-1\r\nColor2=Green,0,255,0\r\nOther=kept\r\n");
}

TEST_F(ColorTable, CopiesEveryEntry) {
    folder.Write("KDW30.INI", "[Color_Palette]\r\nColor1=Black,0,0,0\r\nColor2=Red,255,0,0\r\n");
    LoadColorTable(table, folder.File("KDW30.INI"), "Color_Palette");
    Table* copy = TableNew("Color_Palette_Copy", 64, 8450);
    // The 1 reports success and is not a count, as the copy holds two entries.
    EXPECT_EQ(CopyColorTable(copy, table), 1);
    EXPECT_EQ(TableCount(copy), 2);
    ClearColorTable(copy);
    EXPECT_EQ(TableCount(copy), 0);
    TableDispose(&copy);
}

} // namespace
