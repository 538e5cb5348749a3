// Names of new groups and blocks: the patterns, the counters, the flags and the dialogs.
#include "ToolHarness.h"
#include "kddb/Block.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "Tools/Edit/NewNames.h"

namespace kdwtest {
namespace {

// Checks how new groups and blocks get their names from variables in the _SystemDefaults_ table:
// 20730 and 20732 hold the flag bits for groups and blocks, 20731 and 20733 their patterns. The
// tests write these through SetInt and SetText, script the dialog's answers through shell_, then
// call the naming functions and read the flags back. The number counters go with the drawing and
// outlive a single call, so TearDown forgets them before the base class takes its turn.
class NewNamesTest : public ShellFixture {
protected:
    void TearDown() override {
        ForgetDrawingNameCounters(drawing_);
        ShellFixture::TearDown();
    }
    Table* System() { return AppGetTable(app_, "_SystemDefaults_"); }
    void SetInt(uint16_t id, int value) { TableSetIntVar(System(), id, value); }
    int GetInt(uint16_t id) {
        int32_t value = 0;
        TableGetIntVar(System(), id, &value);
        return value;
    }
    void SetText(uint16_t id, const char* text) { TableSetStringVar(System(), id, text); }
    std::string Group() {
        char name[256] = {};
        return GetNewGroupName(drawing_, name, sizeof name) < 0 ? "<cancel>" : name;
    }
    void AddBlock(const char* name) {
        ASSERT_NE(BlocksAddBlock(BlocksFromDrawing(drawing_), name, GraphicNewEx(GK_GROUP, nullptr, 0)), 0);
    }
};

TEST_F(NewNamesTest, PatternsBecomeFormats) {
    struct Row {
        const char* pattern;
        const char* before;
        const char* after;
        bool counter;
    };
    // A space turns into an underscore. The first single @ marks the counter's place and a later
    // one stays as text, so A@B@C splits into A and B@C. A doubled @ stands for one literal @ and
    // gives no counter, and a percent sign passes through unchanged.
    for (const Row& row : {Row{"Group @", "Group_", "", true}, Row{"P@@", "P@", "", false},
                           Row{"A@B@C", "A", "B@C", true}, Row{"100% @ x", "100%_", "_x", true},
                           Row{"plain", "plain", "", false}}) {
        const NameFormat format = ParseNamePattern(row.pattern);
        EXPECT_EQ(format.before, row.before) << row.pattern;
        EXPECT_EQ(format.after, row.after) << row.pattern;
        EXPECT_EQ(format.hasCounter, row.counter) << row.pattern;
    }
    EXPECT_EQ(ParseNamePattern(std::string(200, 'x')).before.size(), 127u) << "the pattern is cut when read";
}

TEST_F(NewNamesTest, GroupsAreNumberedFromOne) {
    EXPECT_EQ(Group(), "Group_1");
    // No group is added between the calls, so the counter moves on with the name given out, not
    // with the groups in the drawing.
    EXPECT_EQ(Group(), "Group_2");
    SetText(20731, "P@@");
    EXPECT_EQ(Group(), "P@");
    EXPECT_EQ(Group(), "P@") << "a plain pattern is always the same name";
    char kept[16] = "Mine";
    EXPECT_EQ(GetNewGroupName(drawing_, kept, sizeof kept), 4) << "a given name is kept";
}

TEST_F(NewNamesTest, ThePromptAsksAndPromptNextTimeCanBeCleared) {
    SetInt(20730, 0x3);
    shell_.dialogName = "Walls";
    shell_.dialogPromptNext = false;
    EXPECT_EQ(Group(), "Walls");
    ASSERT_EQ(shell_.dialogNames.size(), 1u);
    EXPECT_EQ(shell_.dialogNames[0], "Group_1") << "the dialog opens on the automatic name";
    // 0x3 loses bit 0x2, the prompt, and keeps 0x1, automatic naming.
    EXPECT_EQ(GetInt(20730), 0x1);
    // The name offered to the dialog used up number 1 although Walls replaced it.
    EXPECT_EQ(Group(), "Group_2") << "named silently next time";
    SetInt(20730, 0x2);
    shell_.dialogAnswer = false;
    EXPECT_EQ(Group(), "<cancel>");
    SetInt(20730, 0);
    EXPECT_EQ(Group(), "") << "neither bit: no name";
}

TEST_F(NewNamesTest, BlockNamesSkipNamesInUse) {
    char name[32] = {};
    int insert = 1;
    EXPECT_EQ(GetNewBlockName(drawing_, name, sizeof name, &insert), 7);
    EXPECT_STREQ(name, "Block_1");
    EXPECT_EQ(insert, 0) << "bit 0x4 is clear";
    AddBlock("Block_2");
    // The counter stands at 2, finds Block_2 taken and moves on to 3. It is left at 4, the next
    // number to try.
    EXPECT_EQ(GetNewBlockName(drawing_, name, sizeof name, &insert), 7);
    EXPECT_STREQ(name, "Block_3");
    EXPECT_EQ(DrawingBlockCounter(drawing_), 4u);
}

TEST_F(NewNamesTest, AFirstBlockNameInUseGivesTheNext) {
    AddBlock("Block_1");
    char name[32] = {};
    EXPECT_GT(AutoBlockName(drawing_, name, sizeof name), 0);
    EXPECT_STREQ(name, "Block_2");
}

TEST_F(NewNamesTest, APlainBlockPatternSwitchesToPrompting) {
    // Without an @ the pattern cannot number blocks, so the call opens the dialog and stores 0x2
    // for later calls; 0x4 records that insertion was chosen there.
    SetText(20733, "Part");
    shell_.dialogName = "Door Frame";
    shell_.dialogInsert = true;
    char name[32] = {};
    int insert = 1;
    EXPECT_EQ(GetNewBlockName(drawing_, name, sizeof name, &insert), 10);
    EXPECT_STREQ(name, "Door_Frame") << "spaces become underscores";
    EXPECT_EQ(insert, 1);
    EXPECT_TRUE(shell_.dialogInsertAllowed);
    EXPECT_EQ(GetInt(20732), 0x2 | 0x4);
}

TEST_F(NewNamesTest, TheBlockDialogRefusesNamesInUseAndCancelEmptiesTheBuffer) {
    SetInt(20732, 0x2);
    AddBlock("Taken");
    shell_.dialogName = "Taken";
    // A group's given name is kept, but this text does not stop the block dialog, and a refused or
    // cancelled dialog wipes it.
    char name[32] = "x";
    int insert = 0;
    EXPECT_EQ(GetNewBlockName(drawing_, name, sizeof name, &insert), -1);
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(shell_.dialogInsertAllowed);
    EXPECT_FALSE(IsNewBlockName(drawing_, "Taken"));
    EXPECT_FALSE(IsNewBlockName(drawing_, ""));
    EXPECT_TRUE(IsNewBlockName(drawing_, "Free"));
    shell_.dialogAnswer = false;
    EXPECT_EQ(GetNewBlockName(drawing_, name, sizeof name, &insert), -1);
}

TEST_F(NewNamesTest, NamesAreCutToTheBuffer) {
    SetText(20731, "AVeryLongGroupNamePattern @");
    // Eight bytes hold seven characters and the terminating null, so the cut falls inside the
    // pattern's text and the number is lost.
    char name[8] = {};
    EXPECT_EQ(GetNewGroupName(drawing_, name, sizeof name), 7);
    EXPECT_STREQ(name, "AVeryLo");
}

} // namespace
} // namespace kdwtest
