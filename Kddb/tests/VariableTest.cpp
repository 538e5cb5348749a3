/*
 * Checks the variable table as a store of texts that is reached by id or by name, with typed
 * readers and writers that convert on the way. The first read of a missing built-in variable
 * stores its default, and the fixture uses this to build filled tables; an empty one is used where
 * that first read is itself under test. Writes that change a value are reported to the application
 * the table was made with, and the tests look at Notices() to see which were. The fixture keeps
 * each table it makes and destroys them after the test.
 */
#include "kddb/Variables.h"

#include "Records.h"
#include "TableInternal.h"
#include "TableTestSupport.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using kddb::test::Notices;
using kddb::test::TestApp;

namespace {

// Ids of $UNDOBUFFERS, $LIMMIN and $ORTHOSTEP; the tests reach the same entries by these names as
// well.
constexpr uint16_t kUndoBuffers = 20734;
constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kOrthoStep = 20526;

class Variables : public ::testing::Test {
protected:
    // A variable table filled the way its owner fills it: every variable read once, quietly.
    Table* Filled(uint16_t first, uint16_t last, int32_t capacity) {
        Table* table = TableNewVarEx("_Defaults_", first, capacity, 10, 32, &host_.app);
        // Notices are held off during the fill and turned on again after it, so what a test finds
        // in Notices() comes from its own writes.
        TableSetIsNotifyChanges(table, 0);
        char buffer[128];
        for (uint32_t id = first; id <= last; ++id) {
            TableGetStringVar(table, static_cast<uint16_t>(id), buffer, sizeof buffer);
        }
        TableSetIsNotifyChanges(table, 1);
        tables_.push_back(table);
        return table;
    }
    // Nothing is read here, so the first read in a test meets a missing entry.
    Table* Empty() {
        Table* table = TableNewVarEx("_Defaults_", kFirstDrawingVariable, 250, 10, 32, &host_.app);
        tables_.push_back(table);
        return table;
    }
    // Takes the stored text straight from the entry, so looking at it cannot store a default as a
    // variable reader would. Null data becomes "(none)", because a std::string must not be built
    // from a null pointer.
    std::string Text(Table* table, TableEntryID id) {
        const char* text = static_cast<const char*>(TableEntryGetData(table, id));
        return text ? text : "(none)";
    }
    // The tables were made with host_.app, so they are destroyed here, while host_ still exists.
    void TearDown() override {
        for (Table* table : tables_) {
            TableDestroy(table, 2);
        }
    }
    TestApp host_;
    std::vector<Table*> tables_;
};

TEST_F(Variables, FillingGivesEveryEntryItsVariableId) {
    Table* system = Filled(kFirstSystemVariable, kLastSystemVariable, 100);
    // The count is the number of built-in system variables, so a new variable changes it. The 238
    // for drawing variables below is expected again in the one-pass test.
    EXPECT_EQ(TableCount(system), 61);
    EXPECT_TRUE(Notices().empty());
    int32_t value = 0;
    EXPECT_EQ(TableGetIntVar(system, kUndoBuffers, &value), 1);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(Text(system, kUndoBuffers), "100");
    char name[32];
    TableEntryGetName(system, kLastSystemVariable, name, sizeof name);
    EXPECT_STREQ(name, "$APERTURE");

    Table* drawing = Filled(kFirstDrawingVariable, kLastDrawingVariable, 250);
    EXPECT_EQ(TableCount(drawing), 238);
    EXPECT_EQ(Text(drawing, 20517), "2449702.6679593748") << "$TDCREATE";
    EXPECT_EQ(Text(drawing, kLimMin), "0,0,0");
}

TEST_F(Variables, TheOnePassFillMatchesReadingEveryVariable) {
    // The fill that drawings and Apps use gives what reading each variable once gives: the same
    // ids, names and texts.
    for (auto [first, last, capacity] : {std::tuple{kFirstSystemVariable, kLastSystemVariable, 100},
                                         std::tuple{kFirstDrawingVariable, kLastDrawingVariable, 250}}) {
        Table* read = Filled(first, last, capacity);
        Table* filled = TableNewVarEx("_Filled_", first, capacity, 10, 32, &host_.app);
        tables_.push_back(filled);
        kddb::VariablesFillDefaults(filled, first, last);
        ASSERT_EQ(TableCount(filled), TableCount(read));
        TableEntryCursor a = 0;
        TableEntryCursor b = 0;
        // Walks both tables in step and goes on while either still has an entry, so a surplus
        // entry in one of them fails the comparison of ids instead of ending the loop unnoticed.
        for (TableEntryID id = TableEntryFirst(read, &a), other = TableEntryFirst(filled, &b); id || other;
             id = TableEntryNext(read, &a), other = TableEntryNext(filled, &b)) {
            ASSERT_EQ(id, other);
            char nameRead[64];
            char nameFilled[64];
            TableEntryGetName(read, id, nameRead, sizeof nameRead);
            TableEntryGetName(filled, id, nameFilled, sizeof nameFilled);
            EXPECT_STREQ(nameRead, nameFilled);
            EXPECT_EQ(Text(read, id), Text(filled, id)) << nameRead;
            // The cursor starts at 0 for each name, so the search does not carry on from the entry
            // found before.
            TableEntryCursor found = 0;
            EXPECT_EQ(TableEntryGetIDFirst(filled, &found, nameRead), id); // found again by its name
        }
    }
    EXPECT_TRUE(Notices().empty());
    // A slot that is taken is not filled again.
    Table* twice = Empty();
    // $LIMMIN is placed at its own id before the fill. Its "1,1,1" must survive where the default
    // would be "0,0,0", and the count of 238 shows that no second entry was added for it.
    EXPECT_NE(kddb::TableEntryNewAt(twice, kLimMin, "$LIMMIN", kddb::TextBlockNew("1,1,1")), 0);
    kddb::VariablesFillDefaults(twice, kFirstDrawingVariable, kLastDrawingVariable);
    EXPECT_EQ(Text(twice, kLimMin), "1,1,1");
    EXPECT_EQ(TableCount(twice), 238);
    Table* ring = TableNew("_Ring_", 0, 0); // keeps no slots
    tables_.push_back(ring);
    // A table without slots cannot place an entry at a chosen id, so the answer is 0, which is
    // also the id that ends a walk.
    EXPECT_EQ(kddb::TableEntryNewAt(ring, 1, "x", nullptr), 0);
}

TEST_F(Variables, FirstReadOfAMissingVariableStoresItsDefault) {
    Table* table = Empty();
    Vertex base{};
    // Starts away from the default so that the zero below proves the reader wrote it.
    base.x = 7;
    EXPECT_EQ(TableGetVertexVarEx(table, "$INSBASE", &base), 1);
    EXPECT_EQ(base.x, 0);
    EXPECT_EQ(base.y, 0);
    EXPECT_EQ(base.z, 0);
    TableEntryCursor cursor = 0;
    // The entry exists because the read above stored it, and it is found although the case of the
    // name differs.
    EXPECT_EQ(Text(table, TableEntryGetIDFirst(table, &cursor, "$insbase")), "0,0,0");

    char buffer[32];
    EXPECT_EQ(TableGetStringVarEx(table, "$GRIDORTHOSTEP", buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "0.5,0.5");
    Vertex step{};
    EXPECT_EQ(TableGetVertexVarEx(nullptr, "$GRIDPOLARSTEP", &step), 1) << "no table: the default alone";
    EXPECT_EQ(step.x, 15);
    EXPECT_EQ(step.y, 0.5);
    double scale = 0;
    EXPECT_EQ(TableGetNumericVarEx(table, "$LTSCALE", &scale), 1);
    EXPECT_EQ(scale, 1);
    Vertex single{};
    EXPECT_EQ(TableGetVertexVarEx(table, "$DIMSCALE", &single), 1) << "one element gives (v, 0, 0)";
    EXPECT_EQ(single.x, 1);
    // The four are $INSBASE, $GRIDORTHOSTEP, $LTSCALE and $DIMSCALE; $GRIDPOLARSTEP was read
    // without a table and left nothing behind.
    EXPECT_EQ(TableCount(table), 4);
    EXPECT_TRUE(Notices().empty()) << "storing a default changes no value";
}

TEST_F(Variables, UnknownVariablesAreNotFound) {
    Table* table = Empty();
    char buffer[16] = "junk";
    // Clears the result first, so that the code checked below comes from the read that follows.
    KDDBSetResult(RESULT_OK);
    EXPECT_EQ(TableGetStringVar(table, 20800, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(KDDBResult(1), RESULT_NOT_FOUND);
    // A failed integer read leaves its output alone, while the failed string read above emptied
    // the buffer.
    int32_t value = 5;
    EXPECT_EQ(TableGetIntVarEx(table, "$NOSUCH", &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(KDDBResult(1), RESULT_NOT_FOUND);
    // Writing by id works for known variables and refuses 20800, but writing by name adds an entry
    // for a name it does not know.
    EXPECT_EQ(TableSetStringVar(table, 20800, "x"), 0);
    EXPECT_EQ(TableSetStringVarEx(table, "$OWN", "mine"), 1) << "the name writers create the variable";
    EXPECT_EQ(TableGetStringVarEx(table, "$own", buffer, sizeof buffer), 4);
}

TEST_F(Variables, EntriesWithoutDataOrWithBadTextFail) {
    Table* table = Filled(kFirstDrawingVariable, kLastDrawingVariable, 250);
    // The old text is fetched before the entry lets go of it and is then freed by the test.
    // Freeing it first would leave the entry pointing at freed memory.
    char* old = static_cast<char*>(TableEntryGetData(table, kOrthoStep));
    TableEntrySetData(table, kOrthoStep, nullptr);
    KDDBDispose(old);
    double value = 42;
    // An entry that is there but has no data is a failure; the default is not put back, and the
    // output keeps its 42.
    EXPECT_EQ(TableGetNumericVar(table, kOrthoStep, &value), 0);
    EXPECT_EQ(value, 42);

    Vertex v{};
    v.x = 3;
    // Too few numbers, a wrong separator, a word, a nan and a trailing comma all fail and leave v
    // as it was. A lone number is refused for $LIMMIN, though $DIMSCALE reads as a vertex from one
    // element.
    for (const char* bad : {"1", "1;2", "x,2", "1,nan", "1,2,"}) {
        ASSERT_EQ(TableSetStringVar(table, kLimMin, bad), 1);
        EXPECT_EQ(TableGetVertexVar(table, kLimMin, &v), 0) << bad;
        EXPECT_EQ(v.x, 3);
    }
}

// Typed values go in and come out again; the stored text is the variable's format.
TEST_F(Variables, TypedValuesRoundTrip) {
    Table* table = Filled(kFirstDrawingVariable, kLastDrawingVariable, 250);
    struct NumberCase {
        double value;
        const char* text;
    };
    // Numbers are written with up to ten decimals and without trailing zeros: a third becomes
    // 0.3333333333, and 1e-12 rounds to 0. The negative one must give "0" too, not "-0".
    for (const NumberCase& c :
         {NumberCase{2.5, "2.5"}, NumberCase{100, "100"}, NumberCase{1.0 / 3, "0.3333333333"},
          NumberCase{-0.0000000001, "-0.0000000001"}, NumberCase{1e-12, "0"}, NumberCase{-1e-12, "0"},
          NumberCase{123456.75, "123456.75"}}) {
        ASSERT_EQ(TableSetNumericVar(table, kOrthoStep, c.value), 1);
        EXPECT_EQ(Text(table, kOrthoStep), c.text);
        double back = 0;
        TableGetNumericVar(table, kOrthoStep, &back);
        // Compared with the number in the text and not with c.value, since digits past the tenth
        // decimal are lost.
        EXPECT_EQ(back, std::strtod(c.text, nullptr));
        // Writes a different number first, for example -3.5 before 2.5, so the next write is a
        // real change and must produce the text again.
        ASSERT_EQ(TableSetNumericVarEx(table, "$orthostep", -c.value - 1), 1);
        ASSERT_EQ(TableSetNumericVarEx(table, "$orthostep", c.value), 1);
        EXPECT_EQ(Text(table, kOrthoStep), c.text);
    }
    for (int32_t value : {0, -12345, 2147483647}) {
        ASSERT_EQ(TableSetIntVar(table, 20487, value), 1);
        EXPECT_EQ(Text(table, 20487), std::to_string(value));
        int32_t back = 1;
        EXPECT_EQ(TableGetIntVarEx(table, "$ORTHOMODE", &back), 1);
        EXPECT_EQ(back, value);
    }
    Vertex v{};
    v.x = 1.5;
    v.y = -2;
    v.z = 0.25;
    ASSERT_EQ(TableSetVertexVar(table, kLimMin, &v), 1);
    EXPECT_EQ(Text(table, kLimMin), "1.5,-2,0.25");
    Vertex back{};
    EXPECT_EQ(TableGetVertexVar(table, kLimMin, &back), 1);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.y, -2);
    EXPECT_EQ(back.z, 0.25);
    v.z = 0;
    ASSERT_EQ(TableSetVertexVarEx(table, "$LIMMAX", &v), 1);
    EXPECT_EQ(Text(table, 20486), "1.5,-2,0");
    ASSERT_EQ(TableSetStringVar(table, 20486, "4,5"), 1);
    // back.z still holds 0.25 from the read above, so the 0 shows that the reader sets a z that
    // the text leaves out.
    EXPECT_EQ(TableGetVertexVarEx(table, "$LIMMAX", &back), 1);
    EXPECT_EQ(back.z, 0) << "z may be left out";
    ASSERT_EQ(TableSetStringVarEx(table, "$MENU", "my menu"), 1);
    char buffer[4];
    // The result is the full length, 7, although three characters fit; a caller can compare it
    // with the buffer size to notice the cut.
    EXPECT_EQ(TableGetStringVar(table, 20503, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "my ") << "cut to the buffer";
}

TEST_F(Variables, OnlyRealChangesAreReported) {
    Table* table = Filled(kFirstSystemVariable, kLastSystemVariable, 100);
    EXPECT_EQ(TableSetIntVar(table, kUndoBuffers, 100), 1);
    EXPECT_EQ(TableSetStringVar(table, kUndoBuffers, "100"), 1);
    EXPECT_EQ(TableSetStringVarEx(table, "$UNDOBUFFERS", "100"), 1);
    // The text format would keep this tenth decimal, so comparing texts would see a change; the
    // numeric writer compares the values instead.
    double zoom = 2.0000000001;
    EXPECT_EQ(TableSetNumericVar(table, 20742, zoom), 1) << "$ZOOMFACTOR, equal within the tolerance";
    EXPECT_TRUE(Notices().empty());

    EXPECT_EQ(TableSetIntVar(table, kUndoBuffers, 50), 1);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].table, table);
    EXPECT_EQ(Notices()[0].entryId, kUndoBuffers);
    EXPECT_EQ(Notices()[0].variableId, kUndoBuffers);
    EXPECT_EQ(Notices()[0].text, "50");

    EXPECT_EQ(TableSetStringVarEx(table, "$undobuffers", "60"), 1);
    EXPECT_EQ(TableSetStringVar(table, kUndoBuffers, "70"), 1);
    ASSERT_EQ(Notices().size(), 3u);
    EXPECT_EQ(Notices()[2].text, "70");
    EXPECT_EQ(Notices()[2].variableId, kUndoBuffers);

    // The switch is global and has to be turned on again, or later tests would get no notices. The
    // 80 is stored all the same.
    KDDBSetGlobalNotify(0);
    EXPECT_EQ(TableSetIntVar(table, kUndoBuffers, 80), 1);
    KDDBSetGlobalNotify(1);
    EXPECT_EQ(Notices().size(), 3u);
    EXPECT_EQ(Text(table, kUndoBuffers), "80");
}

TEST_F(Variables, ALongTextIsComparedWhole) {
    Table* table = Filled(kFirstSystemVariable, kLastSystemVariable, 100);
    constexpr uint16_t kUserName = 20750;
    std::string longName(200, 'n');
    ASSERT_EQ(TableSetStringVar(table, kUserName, longName.c_str()), 1);
    // The first 127 characters are the same in both texts. A comparison through a 128-byte buffer
    // would take them as equal and drop the write, so both the stored text and the second notice
    // are checked.
    std::string prefix = longName.substr(0, 127);
    ASSERT_EQ(TableSetStringVar(table, kUserName, prefix.c_str()), 1);
    EXPECT_EQ(Text(table, kUserName), prefix);
    EXPECT_EQ(Notices().size(), 2u);
}

} // namespace
