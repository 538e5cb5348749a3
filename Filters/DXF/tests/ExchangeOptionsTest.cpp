// The exchange options: [ACAD_Import] and [ACAD_Export] read as a whole or not at all, their value
// rules, the default colour table for light and dark windows, and saving them back.
#include "DxfTestSupport.h"

#include "ExchangeOptions.h"

#include "platform/SystemColors.h"

namespace dxf::test {
namespace {

// Red goes into the low byte, green into the next, blue into the third: Rgb(1, 2, 3) = 1 + 512 +
// 196608 = 197121. Nothing is masked, so a component above 255 would carry into its neighbour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r + 256 * g + 65536 * b;
}

// Import and Export read the profile anew at each call, so a Set takes effect at the next one and
// piles up on those before it.
class Options : public DxfTest {
protected:
    ImportOptions Import() {
        ImportOptions options;
        LoadImportOptions(app_, options, false);
        return options;
    }
    ExportOptions Export(Drawing* drawing = nullptr) {
        ExportOptions options;
        LoadExportOptions(app_, drawing, options, false);
        return options;
    }
    // A null value removes the key, which is how the tests make a section incomplete. The ASSERT
    // leaves only this helper; the calling test goes on.
    void Set(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(platform::ProfileWriteString(ini_, section, key, value));
    }
};

TEST_F(Options, TheImportSectionIsReadWholeOrNotAtAll) {
    // The default settings lack IgnoreUnknownObjects: the defaults apply.
    ImportOptions options = Import();
    EXPECT_EQ(options.optionWord, kImportDefaultOptions);
    EXPECT_EQ(options.unitChoice, 0);
    ASSERT_GE(options.unitList.size(), 2u);
    EXPECT_EQ(options.unitList[0], "By Drawing");
    EXPECT_EQ(options.unitList[1], "in");
    EXPECT_EQ(options.colourTable[0], Rgb(255, 0, 0));
    // With every key present the file's values count.
    IgnoreUnknown();
    // Colours are stored as plain decimal numbers: 4660 = 52 + 18 * 256, which is red 52, green
    // 18, blue 0.
    Set("ACAD_Import", "color1", "4660");
    Set("ACAD_Import", "Units", "MM");
    Set("ACAD_Import", "OverwriteBlocks", "0");
    options = Import();
    // Subtracting and adding work as clearing and setting bits only because the defaults hold the
    // first flag and lack the second.
    EXPECT_EQ(options.optionWord, kImportDefaultOptions - kImportOverwriteBlocks + kImportIgnoreUnknownObjects);
    EXPECT_EQ(options.colourTable[0], 4660u);
    // The name in the file is matched without regard to case: "MM" finds the list's "mm".
    EXPECT_EQ(options.unitList[static_cast<std::size_t>(options.unitChoice)], "mm");
    Set("ACAD_Import", "IgnoreUnknownObjects", "2");
    EXPECT_TRUE(Import().optionWord & kImportIgnoreUnknownObjects);
    // An unknown unit is not a missing key: the choice falls to entry 0, "By Drawing".
    Set("ACAD_Import", "Units", "furlong");
    EXPECT_EQ(Import().unitChoice, 0);
    // One colour missing: everything takes its default.
    Set("ACAD_Import", "color17", nullptr);
    options = Import();
    EXPECT_EQ(options.optionWord, kImportDefaultOptions);
    EXPECT_EQ(options.colourTable[0], Rgb(255, 0, 0));
    EXPECT_EQ(options.unitChoice, 0);
}

// The palette's keys begin at color2, so entry i comes from key color(i + 2).
TEST_F(Options, TheBasicColoursComeFromThePalette) {
    ImportOptions options = Import();
    EXPECT_EQ(options.basicColours[0], Rgb(0, 0, 0));   // color2 "Black,0,0,0"
    EXPECT_EQ(options.basicColours[1], Rgb(255, 0, 0)); // color3 "Red,255,0,0"
    EXPECT_EQ(options.basicColours[7], Rgb(112, 219, 147));
    EXPECT_EQ(options.basicColours[12], 0u);
    ASSERT_TRUE(platform::ProfileDeleteSection(ini_, "Color_Palette"));
    EXPECT_EQ(Import().basicColours[1], Rgb(192, 192, 192)); // the built-in set
    BasicColours partial{};
    Set("Color_Palette", "color2", "Odd,1");
    ReadBasicColours(ini_, partial, false);
    EXPECT_EQ(partial[0], 1u); // a text lacking its green and blue
}

TEST_F(Options, TheDefaultColourTableFollowsTheWindowColour) {
    ColourTable table{};
    // The 77 is a marker: entry 255 holds it until a build writes there. Entry i is colour i + 1
    // throughout.
    table[255] = 77;
    BuildDefaultColourTable(table, Rgb(255, 255, 255));
    EXPECT_EQ(table[6], Rgb(0, 0, 0));     // colour 7 on a white window
    EXPECT_EQ(table[254], Rgb(0, 0, 0));   // colour 255 was white
    EXPECT_EQ(table[255], Rgb(0, 0, 0));   // colour 256
    EXPECT_EQ(table[9], Rgb(255, 0, 0));   // colour 10: the first base hue
    EXPECT_EQ(table[10], Rgb(229, 0, 0));  // colour 11 darkens it
    EXPECT_EQ(table[18], Rgb(0, 0, 0));    // colour 19
    // The numbers fit factors of 0.9 and 0.8, each cut to a whole number: 64 gives 57, then 45.
    // One factor of 0.72 would give 46.
    EXPECT_EQ(table[21], Rgb(183, 45, 0)); // colour 22: (255, 64, 0) darkened twice
    EXPECT_EQ(table[250], Rgb(51, 51, 51));
    BuildDefaultColourTable(table, Rgb(0, 0, 0));
    EXPECT_EQ(table[6], Rgb(255, 255, 255));
    EXPECT_EQ(table[7], Rgb(1, 0, 0));     // colour 8 was the window's black
    EXPECT_EQ(table[255], Rgb(255, 255, 255));
    // Both builds above wrote this entry, so the marker has to be set again.
    table[255] = 77;
    BuildDefaultColourTable(table, Rgb(0, 0, 128));
    EXPECT_EQ(table[255], 77u);            // neither black nor white: colour 256 stays
    EXPECT_EQ(table[6], Rgb(255, 255, 255));
    // The import's defaults use the system's window colour.
    platform::SetSystemColor(platform::kColorWindow, 0);
    EXPECT_EQ(Import().colourTable[6], Rgb(255, 255, 255));
    // The changed window colour outlives the check, so it is put back here. The line before is an
    // EXPECT, since a failing ASSERT would return without the reset.
    platform::ResetSystemColors();
}

TEST_F(Options, TheExportSectionAndItsValueRules) {
    ExportOptions options = Export();
    EXPECT_EQ(options.decimals, 6);
    EXPECT_EQ(options.flags, kExportDefaultFlags);
    ASSERT_EQ(options.blockList.size(), 1u);
    EXPECT_EQ(options.blockList[0], "Whole Drawing");
    // The rows build on each other, as each writes to the same file: 14 decimals stay in force
    // from the second row until the last row removes a key. Reordering them changes the expected
    // values.
    struct Case {
        const char* key;
        const char* value;
        int decimals;
        uint16_t flags;
    } cases[] = {
        {"Decimal", "15", 6, kExportDefaultFlags},
        {"Decimal", "14", 14, kExportDefaultFlags},
        {"Unblock", "2", 14, kExportDefaultFlags},
        {"Unblock", "1", 14, kExportDefaultFlags | kExportUnblock},
        {"MB_Curves", "0", 14, (kExportDefaultFlags | kExportUnblock) & ~kExportBlockCurves},
        {"Block", nullptr, 6, kExportDefaultFlags}, // a key missing: the defaults
    };
    for (const Case& c : cases) {
        Set("ACAD_Export", c.key, c.value);
        options = Export();
        // The last row's value is null and cannot be streamed as text.
        EXPECT_EQ(options.decimals, c.decimals) << c.key << "=" << (c.value ? c.value : "");
        EXPECT_EQ(options.flags, c.flags) << c.key << "=" << (c.value ? c.value : "");
    }
    Table* blocks = BlocksFromDrawing(drawing_);
    BlocksAddBlock(blocks, "A_VERY_LONG_BLOCK_NAME_OF_32_CHR", GraphicNewEx(GK_GROUP, nullptr, 1));
    options = Export(drawing_);
    ASSERT_EQ(options.blockList.size(), 2u);
    // The name has 32 characters and the list keeps 31, so the final R is lost.
    EXPECT_EQ(options.blockList[1], "A_VERY_LONG_BLOCK_NAME_OF_32_CH");
}

TEST_F(Options, SavedOptionsReadBackTheSame) {
    ImportOptions options = Import();
    options.optionWord = kImportModelSpace | kImportOverwriteLayers | kImportIgnoreUnknownObjects;
    options.unitChoice = 2;
    options.colourTable[41] = Rgb(1, 2, 3);
    ASSERT_TRUE(SaveImportOptions(ini_, options));
    ImportOptions read = Import();
    EXPECT_EQ(read.optionWord, options.optionWord);
    EXPECT_EQ(read.unitChoice, 2);
    EXPECT_EQ(read.colourTable, options.colourTable);
    // The unit is saved by its name, not by its index.
    EXPECT_EQ(platform::ProfileGetString(ini_, "ACAD_Import", "Units", ""), options.unitList[2]);
    // A choice outside the list is saved as entry 0.
    options.unitChoice = -1;
    ASSERT_TRUE(SaveImportOptions(ini_, options));
    EXPECT_EQ(platform::ProfileGetString(ini_, "ACAD_Import", "Units", ""), "By Drawing");

    ExportOptions out = Export();
    out.decimals = 16;
    out.flags = kExportUnblock | kExportBlockGroups;
    // Export() without a drawing lists only the whole drawing, yet the choice of 3 comes back:
    // reading does not hold it to the list.
    out.blockChoice = 3;
    ASSERT_TRUE(SaveExportOptions(ini_, out));
    ExportOptions back = Export();
    EXPECT_EQ(back.decimals, 6); // 16 is saved and read back as 6
    EXPECT_EQ(back.flags, out.flags);
    EXPECT_EQ(back.blockChoice, 3);
    EXPECT_FALSE(SaveExportOptions(folder_.File("no/such/folder/KDW30.INI"), out));
}

} // namespace
} // namespace dxf::test
