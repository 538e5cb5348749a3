/*
 * Runs the application object against a private copy of a settings file and checks what it reads,
 * what disposal writes back and which state its instances share. The fixture writes a fresh copy
 * and clears the recording host before each test, then disposes any application the test left
 * behind. Edits made through the tables reach the disk when the application is disposed, so the
 * file tests edit, dispose and only then read the copy again. Other tests cover the current
 * application, the shared scratch graphic and pools, damage reports and the display colours.
 */
#include "kddb/App.h"

#include "AppRecord.h"
#include "Memory.h"
#include "Records.h"
#include "TableInternal.h"
#include "TableTestSupport.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using kddb::test::TempFolder;

namespace {

// The number of the integer variable that the settings file spells $APERTURE; the write-back test
// sets it by number and finds it by that name.
constexpr uint16_t kAperture = 20779;

// Reads the master text in the test data folder. Tests change only the copy that SetUp makes, so
// this can be read again as the "before" state.
std::string Fixture() {
    return TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI");
}

// The settings text cut into its sections: the lines before the first section under "", then
// each section's header and lines under its name.
std::map<std::string, std::string> Sections(const std::string& text) {
    std::map<std::string, std::string> sections;
    std::string name;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // For "[SSAbs]" the bracket is found at 6, so five characters from position 1 give
            // "SSAbs". The name changes before the line is stored, which puts a header in its own
            // section.
            name = line.substr(1, line.find(']') - 1);
        }
        // Every line gets a line feed, so a last line without one compares equal to one that has
        // it. A carriage return stays in the line and does count.
        sections[name] += line + "\n";
    }
    return sections;
}

// Whether the text holds the line (with or without a carriage return before its line feed).
bool HasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    std::string each;
    while (std::getline(in, each)) {
        if (!each.empty() && each.back() == '\r') {
            each.pop_back();
        }
        // The whole line has to match: "S3=1:4" is not found in "S3=1:40".
        if (each == line) {
            return true;
        }
    }
    return false;
}

// A missing entry and an entry without data both give "", so a failed lookup shows as a text
// mismatch instead of a null dereference.
std::string EntryText(Table* table, const char* name) {
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    const char* text = id ? static_cast<const char*>(TableEntryGetData(table, id)) : nullptr;
    return text ? text : "";
}

// Swaps the text of an existing entry. The new block goes in before the old one is freed, so the
// entry never points at freed memory. The return type must stay void for ASSERT_NE, which on
// failure leaves only this helper and not the calling test.
void ReplaceEntryText(Table* table, const char* name, const char* text) {
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    ASSERT_NE(id, 0);
    void* old = TableEntryGetData(table, id);
    TableEntrySetData(table, id, kddb::TextBlockNew(text));
    KDDBDispose(old);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", Fixture());
        ini_ = folder_.File("KDW30.INI");
        // The host is reached through a global accessor, so calls recorded by an earlier test
        // would otherwise be counted in this one.
        platform::DefaultHeadlessHost().Reset();
    }
    void TearDown() override {
        // AppDispose clears the pointer it is given, so a test that disposed through app_ is not
        // disposed twice, while one that stopped at a failed ASSERT is still cleaned up.
        if (app_) {
            AppDispose(&app_);
        }
    }
    // Keeps the application in app_ for TearDown. A second call without a dispose between would
    // lose the first one, so a test needing two makes the other itself.
    App* Make(uint32_t options = 3) {
        app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Zandorin", options);
        return app_;
    }

    TempFolder folder_;
    std::string ini_;
    App* app_ = nullptr;
};

TEST_F(AppTest, ReadsTheSystemTablesOfTheSettingsFile) {
    App* app = Make();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(AppGetCurrentApp(), app);
    char name[64];
    // The result is the full length, 8 for "Zandorin", though a size of 5 leaves room for four
    // characters and the terminator. A null buffer of size 0, as below, just asks for the length.
    EXPECT_EQ(AppGetAppName(app, name, 5), 8);
    EXPECT_STREQ(name, "Zand");
    EXPECT_EQ(AppGetINIFileName(app, nullptr, 0), static_cast<int32_t>(ini_.size()));

    EXPECT_EQ(TableCount(AppGetTable(app, "_Paper_")), 10);
    EXPECT_EQ(TableCount(AppGetTable(app, "_Filters_")), 10);
    EXPECT_EQ(TableCount(AppGetTable(app, "_RegenMethods_")), 10);
    EXPECT_EQ(EntryText(AppGetTable(app, "_Filters_"), "Conv7"),
              "Drawing eXchange Format,DXF,KDDXF32.dll,*.DXF");
    int32_t aperture = 0;
    ASSERT_EQ(TableGetIntVar(app->systemDefaults, kAperture, &aperture), 1);
    EXPECT_EQ(aperture, 10);

    // Absolute=SSAbs,3: its scale list is the table _ScaleSystems_SSAbs from the section SSAbs.
    Table* systems = AppGetScaleSystems(app);
    TableEntryCursor cursor = 0;
    TableEntryID absolute = TableEntryGetIDFirst(systems, &cursor, "Absolute");
    uint16_t linear = 0;
    // The outputs start with values the test does not expect, so the checks for 0 and "" prove
    // that the call wrote them even though the entry stops after "SSAbs,3".
    uint16_t flags = 7;
    char text1[128] = "x";
    char text2[128] = "x";
    Table* list = AppGetScaleSystem(app, absolute, &linear, &flags, text1, text2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, AppGetTable(app, "_ScaleSystems_SSAbs"));
    EXPECT_EQ(linear, 3);
    EXPECT_EQ(flags, 0);
    EXPECT_STREQ(text1, "");
    EXPECT_STREQ(text2, "");
    EXPECT_EQ(TableCount(list), 13);
    EXPECT_EQ(EntryText(list, "S7"), "1:100");

    double value = 0;
    uint16_t unitFlags = 0;
    EXPECT_EQ(AppGetLUnitValue(app, "in", nullptr, &value, &unitFlags), 1);
    EXPECT_DOUBLE_EQ(value, 25.4);
    EXPECT_EQ(unitFlags, 29);
    // An unknown unit returns 0 but still sets the value to 1.0, replacing the 25.4 left by the
    // call before.
    EXPECT_EQ(AppGetLUnitValue(app, "furlong", nullptr, &value, &unitFlags), 0);
    EXPECT_DOUBLE_EQ(value, 1.0);

    EXPECT_EQ(AppGetGraphicGreeking(app), 0);
    EXPECT_EQ(AppGetTextGreeking(app), 0);
    EXPECT_EQ(AppGetGraphicGreeking(nullptr), 1);
    EXPECT_EQ(AppGetTextGreeking(nullptr), 1);
}

TEST_F(AppTest, DisposeWritesBackOnlyTheSectionsItOwns) {
    const std::string before = Fixture();
    App* app = Make();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(TableSetIntVar(app->systemDefaults, kAperture, 12), 1);
    Table* paper = AppGetTable(app, "_Paper_");
    ASSERT_NE(TableEntryNew(paper, "P11", kddb::TextBlockNew("Wide (1 m x 2 m)")), 0);
    ReplaceEntryText(AppGetTable(app, "_ScaleSystems_SSAbs"), "S3", "1:4");
    // Tables that are never written: their changes stay in memory.
    ReplaceEntryText(AppGetTable(app, "_Filters_"), "Conv1", "changed");
    AppDispose(&app_);
    EXPECT_EQ(app_, nullptr);

    std::map<std::string, std::string> old = Sections(before);
    std::map<std::string, std::string> now = Sections(folder_.Read("KDW30.INI"));
    const std::vector<std::string> owned = {
        "System_Defaults", "Paper_Table", "LUnit_Table", "ScaleSystem_Table", "SSArch", "SSEng", "SSAbs"};
    // Equal counts show that no section was added or dropped. This has to come first, because
    // now[name] below would quietly create an empty section for a missing name.
    ASSERT_EQ(old.size(), now.size());
    for (const auto& [name, text] : old) {
        if (std::find(owned.begin(), owned.end(), name) == owned.end()) {
            EXPECT_EQ(now[name], text) << "section [" << name << "]";
        }
    }
    EXPECT_TRUE(HasLine(now["System_Defaults"], "$APERTURE=12"));
    EXPECT_TRUE(HasLine(now["Paper_Table"], "P11=Wide (1 m x 2 m)"));
    EXPECT_TRUE(HasLine(now["SSAbs"], "S3=1:4"));
    // The old line must be gone: the new value replaces it and is not merely added beside it.
    EXPECT_FALSE(HasLine(now["SSAbs"], "S3=1:5"));
    // These two sections are owned but were not edited, so writing them back must reproduce their
    // text exactly.
    EXPECT_EQ(now["SSArch"], old["SSArch"]);
    EXPECT_EQ(now["LUnit_Table"], old["LUnit_Table"]);
}

TEST_F(AppTest, WithoutSettingsFileNothingIsReadOrWritten) {
    TempFolder program;
    // Points the program folder at an empty directory, so that a file written there for want of a
    // settings path would show in the last check.
    platform::SetProgramFolder(program.Path());
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        App* app = AppNewEx(nullptr, nullptr, path, nullptr, nullptr, 0);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(AppGetINIFileName(app, nullptr, 0), 0);
        EXPECT_EQ(TableCount(AppGetTable(app, "_Paper_")), 0);
        int32_t aperture = 0;
        EXPECT_EQ(TableGetIntVar(app->systemDefaults, kAperture, &aperture), 1); // the built-in default
        EXPECT_EQ(AppDrawingNew(app, 1), nullptr);                               // nothing to load from
        Drawing* drawing = AppDrawingNew(app, 0);
        ASSERT_NE(drawing, nullptr);
        DrawingDispose(&drawing);
        AppDispose(&app);
    }
    platform::SetProgramFolder("");
    EXPECT_TRUE(std::filesystem::is_empty(program.Path()));
}

TEST_F(AppTest, ASecondAppAfterTheFirstWasDisposedStartsAfresh) {
    // The second round repeats every check after the first has torn everything down, which proves
    // that the scratch graphic and the pools are built anew.
    for (int round = 0; round < 2; ++round) {
        App* app = Make();
        ASSERT_NE(app, nullptr);
        Graphic* scratch = kddb::ScratchGraphic();
        ASSERT_NE(scratch, nullptr);
        EXPECT_EQ(GraphicVertexCount(scratch, 0, 0xFFFF), 200u);
        Drawing* drawing = AppDrawingNew(app, 1);
        ASSERT_NE(drawing, nullptr);
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        // From here the drawing holds the root and the arc added to it; the test frees neither
        // itself, and the pools must still be gone at the end.
        DrawingSetGraphic(drawing, root);
        GraphicAdd(root, GraphicNewEx(GK_ARC, nullptr, 1));
        EXPECT_TRUE(kddb::PoolExists(kddb::PoolKind::Vertex));
        DrawingDispose(&drawing);
        AppDispose(&app_);
        EXPECT_EQ(AppGetCurrentApp(), nullptr);
        EXPECT_EQ(kddb::ScratchGraphic(), nullptr);
        EXPECT_FALSE(kddb::PoolExists(kddb::PoolKind::Vertex));
        EXPECT_FALSE(kddb::PoolExists(kddb::PoolKind::Graphic));
    }
}

TEST_F(AppTest, TheAppMadeLastIsCurrentUntilItGoes) {
    App* first = Make();
    // Made directly and not through Make, so app_ keeps pointing at the first application.
    App* second = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Second", 0);
    EXPECT_EQ(AppGetCurrentApp(), second);
    EXPECT_NE(AppGetTable(first, "_Paper_"), AppGetTable(second, "_Paper_"));
    AppDispose(&second);
    EXPECT_EQ(AppGetCurrentApp(), first);
    EXPECT_NE(kddb::ScratchGraphic(), nullptr); // still in use by the first
    double value = 0;
    EXPECT_EQ(AppGetLUnitValue(first, "mm", nullptr, &value, nullptr), 1);
}

TEST_F(AppTest, ScaleSystemTextsAreCutToTheSizeCallersGive) {
    App* app = Make();
    Table* systems = AppGetScaleSystems(app);
    std::string longText = "SSAbs,3,5," + std::string(300, 'a') + "," + std::string(200, 'b');
    ReplaceEntryText(systems, "Absolute", longText.c_str());
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(systems, &cursor, "Absolute");
    // Filled with 'x' and no terminator, so a length of 127 is found only if the call ends the
    // text itself: 300 letters are cut to 127 plus the terminator, which fills the 128 bytes.
    std::vector<char> text1(128, 'x');
    std::vector<char> text2(128, 'x');
    uint16_t linear = 0;
    uint16_t flags = 0;
    EXPECT_NE(AppGetScaleSystem(app, id, &linear, &flags, text1.data(), text2.data()), nullptr);
    EXPECT_EQ(linear, 3);
    EXPECT_EQ(flags, 5);
    EXPECT_EQ(std::strlen(text1.data()), 127u);
    EXPECT_EQ(std::string(text2.data()), std::string(127, 'b'));
    // The entries are written back as they stand: put the fixture's back.
    ReplaceEntryText(systems, "Absolute", "SSAbs,3");
}

TEST_F(AppTest, DamagedDataIsReportedOncePerDrawing) {
    App* app = Make();
    Drawing* first = AppDrawingNew(app, 0);
    Drawing* second = AppDrawingNew(app, 0);
    platform::HeadlessHost& host = platform::DefaultHeadlessHost();
    // Drops whatever was recorded while the application and drawings were made, so the counts
    // below cover the checks alone.
    host.ClearCalls();
    RUNASSERT(1, 1, first); // the condition holds: nothing happens
    RUNASSERT(0, 1, first);
    RUNASSERT(0, 1, first);
    EXPECT_EQ(first->corruptData, 1);
    ASSERT_EQ(host.CallsNamed("MessageBox").size(), 1u);
    EXPECT_NE(host.CallsNamed("MessageBox")[0].args[0].find("corrupt data"), std::string::npos);
    EXPECT_EQ(host.CallsNamed("MessageBox")[0].args[1], "Zandorin");
    RUNASSERT(0, 1, second);
    RUNASSERT(0, 2, second);
    RUNASSERT(0, 2, second);
    RUNASSERT(0, 9, second);
    // One box came from the first drawing, so the four failures on the second add just two:
    // repeats there are held back as well, and the first drawing's report did not silence the
    // second.
    EXPECT_EQ(host.CallsNamed("MessageBox").size(), 3u);
    EXPECT_FALSE(host.HadUnexpectedQuestion());
    DrawingDispose(&first);
    DrawingDispose(&second);
}

TEST_F(AppTest, DisplayColoursFollowThePage) {
    App* app = Make();
    struct Case {
        int32_t page;
        bool dark;
        uint32_t xorPreview;
        uint32_t xorSelected;
    };
    // The expected values follow from XOR with the page. On 0x00505050, 0x00AFAFAF gives white,
    // since 50 ^ AF is FF, and 0x00AF50AF gives 0x00FF00FF. The selected colour comes out as
    // 0x00FF00FF on all three pages, while the preview is black on white and white on the dark
    // ones.
    const Case cases[] = {
        {0x00FFFFFF, false, 0x00FFFFFF, 0x0000FF00},
        {0x00000000, true, 0x00FFFFFF, 0x00FF00FF},
        {0x00505050, true, 0x00AFAFAF, 0x00AF50AF},
    };
    for (const Case& c : cases) {
        TableSetIntVar(app->systemDefaults, 20740, c.page);
        // The colours are derived from the page variable, so the update comes after setting it and
        // before reading them.
        AppUpdate(app);
        const kddb::DisplayColors& colors = kddb::AppDisplayColors();
        EXPECT_EQ(colors.darkPage, c.dark) << c.page;
        EXPECT_EQ(colors.xorPreview, c.xorPreview) << c.page;
        EXPECT_EQ(colors.xorSelected, c.xorSelected) << c.page;
        EXPECT_EQ(colors.highlight, 0x00FF0000u);
    }
    TableSetIntVar(app->systemDefaults, 20740, 16777215);
}

} // namespace
