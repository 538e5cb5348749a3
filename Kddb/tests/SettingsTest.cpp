/*
 * Checks the reader for INI text and the functions that load a section into a Table and save it
 * back. The reader tests work on text in memory, where the section search moves a cursor that the
 * key reads then carry on. The file tests use a temporary folder as the program folder, because a
 * bare file name is looked up there. Loaded strings are text blocks held by the table entries,
 * while integer sections keep the number in the data pointer.
 */
#include "kddb/Settings.h"

#include "TableInternal.h"
#include "TableTestSupport.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

using kddb::test::TempFolder;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Every key of the section, as the reader hands them out.
Keys ReadSection(const std::string& text, const char* section) {
    std::string copy = text;
    char* cursor = copy.data();
    Keys keys;
    // The search leaves the cursor where key reading begins, so it must come first. A missing
    // section gives the same empty list as a section without keys.
    if (!IniSeekForwardToSection(&cursor, section)) {
        return keys;
    }
    // These sizes set the cuts expected in the cases below: 31 characters of key and 127 of value,
    // each with a terminator.
    char key[32];
    char value[128];
    while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
        keys.emplace_back(key, value);
    }
    return keys;
}

const std::string kLong(200, 'x');

// One section per reading rule; the expected keys follow each.
struct ReaderCase {
    const char* label;
    std::string text;
    Keys expected;
};

// The section name matches in any case, and a header counts only at the start of a line. Comment
// lines and lines without an equals sign are skipped; an empty line, a line that starts with a
// blank or tab, or a bracket line ends the section. The first case therefore reads D=4 but not
// E=5.
std::vector<ReaderCase> ReaderCases() {
    // The overlong lines check that the rest of a cut line is not taken for a line of its own.
    // Otherwise PHANTOM=1 could turn up as a key, or a leftover line feed could pass for an empty
    // line and hide B=2.
    return {
        {"CommentsAndEmptyLine", "[S]\nA=1\n; note\n# note\nD=4\n\nE=5\n", {{"A", "1"}, {"D", "4"}}},
        {"HeaderWithTrailingText", "[S] ; the section\nA=1\n", {{"A", "1"}}},
        {"HeaderAfterBlankIsNoHeader", " [S]\nA=1\n[S]\nB=2\n", {{"B", "2"}}},
        {"OtherSectionFirst", "[T]\nA=1\n[s]\nB=2\n[U]\nC=3\n", {{"B", "2"}}},
        {"BlanksBelongToKeyAndValue", "[S]\nK = V \n", {{"K ", " V "}}},
        {"CarriageReturnLineFeed", "[S]\r\nA=1\r\nB=2\r\n\r\nC=3\r\n", {{"A", "1"}, {"B", "2"}}},
        {"LoneCarriageReturnStaysInTheLine", "[S]\nA=1\rB=2\nC=3\r", {{"A", "1\rB=2"}, {"C", "3"}}},
        {"BlankAndTabLinesEndTheSection", "[S]\nA=1\n B=2\nC=3\n", {{"A", "1"}}},
        {"TabLineEndsTheSection", "[S]\nA=1\n\tB=2\nC=3\n", {{"A", "1"}}},
        {"BracketLineEndsTheSection", "[S]\nA=1\n[T]\nB=2\n", {{"A", "1"}}},
        {"LineWithoutEqualsIsSkipped", "[S]\nA=1\njunk\nB=2\n", {{"A", "1"}, {"B", "2"}}},
        {"OverlongLineTailIsDropped",
         "[S]\nA=" + kLong + "PHANTOM=1\nB=2\n",
         {{"A", std::string(127, 'x')}, {"B", "2"}}},
        {"OverlongLineTailCannotEndTheSection",
         "[S]\nA=" + std::string(157, 'x') + "\nB=2\n",
         {{"A", std::string(127, 'x')}, {"B", "2"}}},
        {"OverlongKeyIsCut", "[S]\n" + std::string(40, 'k') + "=v\n", {{std::string(31, 'k'), "v"}}},
        {"MissingSection", "[T]\nA=1\n", {}},
        {"LastLineWithoutLineFeed", "[S]\nA=1", {{"A", "1"}}},
    };
}

TEST(Settings, ReaderRules) {
    for (const ReaderCase& c : ReaderCases()) {
        EXPECT_EQ(ReadSection(c.text, "S"), c.expected) << c.label;
    }
}

TEST(Settings, SeekRefusesEmptyNames) {
    std::string text = "[]\nA=1\n";
    char* cursor = text.data();
    EXPECT_EQ(IniSeekForwardToSection(&cursor, ""), 0);
    EXPECT_EQ(IniSeekForwardToSection(&cursor, nullptr), 0);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder_.Path()); }
    void TearDown() override { platform::SetProgramFolder(""); }
    TempFolder folder_;
};

TEST_F(SettingsFile, BareNamesComeFromTheProgramFolderOnly) {
    folder_.Write("KDW30.INI", "[S]\nA=1\n");
    char* text = GetIniBuffer("kdw30.ini");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[S]\nA=1\n");
    KDDBDispose(text);

    // A file in the current folder is never taken for a bare name.
    TempFolder elsewhere;
    elsewhere.Write("PLANTED.INI", "[S]\nA=2\n");
    char previous[4096];
    // The current folder belongs to the whole process, so it is remembered here and restored after
    // the lookups.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
    EXPECT_EQ(GetIniBuffer("PLANTED.INI"), nullptr);
    text = GetIniBuffer(elsewhere.File("planted.ini").c_str());
    EXPECT_NE(text, nullptr) << "an absolute path is taken as it is, found without regard to case";
    KDDBDispose(text);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(GetIniBuffer(nullptr), nullptr);
    EXPECT_EQ(GetIniBuffer(folder_.Path().c_str()), nullptr) << "a folder is no settings file";
}

// The key is Light_Year in the file and Light Year in the table. Saving reverses this, keeps the
// existing lines in place and adds the new entry at the end as Parsec_length. Load and save both
// return the number of entries, 2 and then 3.
TEST_F(SettingsFile, LoadTurnsUnderscoresIntoBlanksAndSaveBack) {
    folder_.Write("KDW30.INI", "[Units]\nLight_Year=9.46e18\nin=25.4\n");
    Table* table = TableNew("_Units_", 32, 0x2102);
    EXPECT_EQ(TableLoadSectionFromINI(table, "KDW30.INI", "Units"), 2);
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, "Light Year");
    ASSERT_NE(id, 0);
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(table, id)), "9.46e18");

    TableEntryNew(table, "Parsec length", kddb::TextBlockNew("3.0857e19"));
    EXPECT_EQ(TableSaveSectionToINI(table, "KDW30.INI", "Units"), 3);
    EXPECT_EQ(folder_.Read("KDW30.INI"), "[Units]\nLight_Year=9.46e18\nin=25.4\nParsec_length=3.0857e19\n");
    TableDestroy(table, 2);
}

TEST_F(SettingsFile, LoadThenSaveKeepsTheFileByteForByte) {
    std::string original = TempFolder::ReadFile(KDW_TESTDATA_DIR "/KDW30.INI");
    ASSERT_FALSE(original.empty());
    folder_.Write("KDW30.INI", original);
    Table* table = TableNew("_Paper_", 32, 0x2102);
    ASSERT_EQ(TableLoadSectionFromINI(table, "KDW30.INI", "Paper_Table"), 10);
    EXPECT_EQ(TableSaveSectionToINI(table, "KDW30.INI", "Paper_Table"), 10);
    EXPECT_EQ(folder_.Read("KDW30.INI"), original);

    // A changed value replaces its own line and nothing else.
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, "P3");
    // The old text block is freed by hand, because the entry no longer leads to it once the new
    // block is stored.
    KDDBDispose(TableEntryGetData(table, id));
    TableEntrySetData(table, id, kddb::TextBlockNew("Custom"));
    EXPECT_EQ(TableSaveSectionToINI(table, "KDW30.INI", "Paper_Table"), 10);
    std::string changed = original;
    std::string oldLine = "P3=ANSI C Size (17 in x 22 in)\r\n";
    changed.replace(changed.find(oldLine), oldLine.size(), "P3=Custom\r\n");
    EXPECT_EQ(folder_.Read("KDW30.INI"), changed);
    TableDestroy(table, 2);
}

// A missing file gives -1 and a missing section 0. Either way entry 1 keeps A4 and does not take
// B5 from the other section.
TEST_F(SettingsFile, MissingFileOrSectionLeavesTheTable) {
    Table* table = TableNew("_Paper_", 32, 0x2102);
    TableEntryNew(table, "P1", kddb::TextBlockNew("A4"));
    EXPECT_EQ(TableLoadSectionFromINI(table, "NOSUCH.INI", "Paper_Table"), -1);
    folder_.Write("KDW30.INI", "[Other]\nP1=B5\n");
    EXPECT_EQ(TableLoadSectionFromINI(table, "KDW30.INI", "Paper_Table"), 0);
    EXPECT_EQ(TableCount(table), 1);
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(table, 1)), "A4");
    TableDestroy(table, 2);
}

// A number is read as far as it goes, so -3x gives -3. An empty value gives 0 and still counts as
// an entry.
TEST_F(SettingsFile, IntegerSectionsStoreTheNumberItself) {
    folder_.Write("KDW30.INI", "[Numbers]\nA=12\nB=-3x\nC=\n");
    Table* table = TableNew("_Numbers_", 32, 0x2102);
    EXPECT_EQ(TableLoadIntSectionFromINI(table, "KDW30.INI", "Numbers"), 3);
    // The data pointer is the number itself and not an address, so it must not be dereferenced or
    // freed as a text block.
    EXPECT_EQ(reinterpret_cast<intptr_t>(TableEntryGetData(table, 1)), 12);
    EXPECT_EQ(reinterpret_cast<intptr_t>(TableEntryGetData(table, 2)), -3);
    EXPECT_EQ(reinterpret_cast<intptr_t>(TableEntryGetData(table, 3)), 0);
    TableDispose(&table);
}

} // namespace
