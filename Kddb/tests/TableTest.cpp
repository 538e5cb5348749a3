/*
 * Checks how tables assign ids, treat names, count uses and changes, and send change notices.
 * Tests on the TableStorage fixture run once per entry of kStorages, so what they expect has to
 * hold for rings and slot arrays alike; limits peculiar to one storage stand in the plain Table
 * tests. Notice tests give the table a TestApp as owner, change an entry and read what the
 * callback left in the shared Notices() list. That list and the global notify switch outlive a
 * single test, so a test that turns the switch off has to turn it back on.
 */
#include "kddb/Table.h"

#include "Frame.h"
#include "TableInternal.h"
#include "TableTestSupport.h"
#include "kddb/Kddb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using kddb::test::Notices;
using kddb::test::TestApp;

namespace {

// The storage kinds a table can have: ring with indexes, ring without, slot array.
struct Storage {
    const char* label;
    // 0 gives a ring. A positive length gives the slot array and is also the longest name it
    // accepts.
    int32_t maxNameLength;
    uint16_t extraFlags;
};

const Storage kStorages[] = {
    {"RingIndexed", 0, TF_ID_INDEX | TF_NAME_INDEX},
    {"RingPlain", 0, 0},
    {"Slots", 32, 0},
};

void PrintTo(const Storage& storage, std::ostream* os) {
    *os << storage.label;
}

class TableStorage : public ::testing::TestWithParam<Storage> {
protected:
    // Overwrites the handle that TearDown will dispose, so a test that wants a second table has to
    // dispose the first one itself.
    Table* Make(uint16_t flags) {
        table_ = TableNew("_Test_", GetParam().maxNameLength, flags | GetParam().extraFlags);
        return table_;
    }
    void TearDown() override { TableDispose(&table_); }
    Table* table_ = nullptr;
};

// The buffer starts uninitialised and relies on TableEntryGetName to terminate it, which it does
// even for a missing id by writing an empty string.
std::string NameOf(Table* table, TableEntryID id) {
    char buffer[64];
    TableEntryGetName(table, id, buffer, sizeof buffer);
    return buffer;
}

// Returns a finished list, so a caller may delete entries while looping over it without disturbing
// a live cursor. The cursor starts at 0 and is handed on from call to call; id 0 ends the walk.
std::vector<TableEntryID> Walk(Table* table) {
    std::vector<TableEntryID> ids;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        ids.push_back(id);
    }
    return ids;
}

// Tests use the addresses as entry data and compare pointers. The zero-filled memory matters when
// RecordNotice reads such data as a C string: it finds an empty text.
int g_data[8];

TEST_P(TableStorage, EmptyTableStartsAtIdOne) {
    Table* table = Make(TF_UNIQUE);
    TableEntryCursor cursor = 0;
    EXPECT_EQ(TableEntryFirst(table, &cursor), 0);
    EXPECT_EQ(TableCount(table), 0);
    EXPECT_EQ(TableEntryNew(table, "A", nullptr), 1);
}

struct IdCase {
    uint16_t flags;
    // Id of the next new entry once 1, 2 and 3 exist and 2 is deleted: 2 if the lowest free id is
    // reused, 4 if ids ascend.
    TableEntryID afterDeletingTwo;
};

TEST_P(TableStorage, LowestFreeAndAscendingIds) {
    for (const IdCase& c : {IdCase{TF_UNIQUE, 2}, IdCase{TF_UNIQUE | TF_ASCENDING, 4}}) {
        SCOPED_TRACE(c.flags);
        Table* table = Make(c.flags);
        for (const char* name : {"A", "B", "C"}) {
            TableEntryNew(table, name, nullptr);
        }
        EXPECT_EQ(TableEntryDelete(table, 2), 0);
        EXPECT_EQ(TableEntryNew(table, "D", nullptr), c.afterDeletingTwo);
        // The walk follows the ids, not the order of creation: D came last, but with id 2 it
        // stands between A and C.
        EXPECT_EQ(Walk(table), (c.afterDeletingTwo == 2 ? std::vector<TableEntryID>{1, 2, 3}
                                                        : std::vector<TableEntryID>{1, 3, 4}));
        for (TableEntryID id : Walk(table)) {
            TableEntryDelete(table, id);
        }
        // An emptied table begins again at 1 even with TF_ASCENDING, so an ascending id can come
        // back during the life of a table.
        EXPECT_EQ(TableEntryNew(table, "E", nullptr), 1);
        TableDispose(&table_);
    }
}

// Without TF_UNIQUE a name may repeat. The stored form stays distinct because the id is appended
// as four digits, while reading and searching work on the name without them.
TEST_P(TableStorage, RepeatingNamesCarryTheIdSuffix) {
    Table* table = Make(0);
    TableEntryID first = TableEntryNew(table, "Wall", &g_data[0]);
    TableEntryID second = TableEntryNew(table, "wall", &g_data[1]);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    EXPECT_STREQ(kddb::TableEntryStoredName(table, first), "Wall0001");
    EXPECT_STREQ(kddb::TableEntryStoredName(table, second), "wall0002");
    EXPECT_EQ(NameOf(table, first), "Wall");
    // A null buffer of size 0 asks for the length alone: 4 for "wall", not the 8 characters of
    // "wall0002".
    EXPECT_EQ(TableEntryGetName(table, second, nullptr, 0), 4);

    TableEntryCursor cursor = 0;
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "WALL"), first);
    EXPECT_EQ(TableEntryGetIDNext(table, &cursor, "WALL"), second);
    EXPECT_EQ(TableEntryGetIDNext(table, &cursor, "WALL"), 0);
    // A name one letter longer and one letter shorter must both miss: only the id suffix is left
    // out of the comparison, the rest has to match in full.
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "Walls"), 0);
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "Wal"), 0);
}

TEST_P(TableStorage, UniqueNamesRefuseDuplicatesAndTheirCase) {
    Table* table = Make(TF_UNIQUE);
    EXPECT_EQ(TableEntryNew(table, "Layer", nullptr), 1);
    EXPECT_EQ(TableEntryNew(table, "LAYER", nullptr), 0);
    TableDispose(&table_);
    table = Make(TF_UNIQUE | TF_CASE_SENSITIVE);
    EXPECT_EQ(TableEntryNew(table, "Layer", nullptr), 1);
    EXPECT_EQ(TableEntryNew(table, "LAYER", nullptr), 2);
    TableEntryCursor cursor = 0;
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "LAYER"), 2);
    EXPECT_EQ(TableEntryGetIDNext(table, &cursor, "LAYER"), 0) << "unique tables have no next";
}

// Adding the same name with the same data pointer returns the existing id and raises its uses to
// 2. Other data under that name is refused and adds no use. Each delete returns the uses left, 1
// and then 0, and the entry vanishes only at 0.
TEST_P(TableStorage, SharedEntriesCountTheirUses) {
    Table* table = Make(TF_SHARED | TF_CASE_SENSITIVE);
    TableEntryID id = TableEntryNew(table, "Text", &g_data[0]);
    EXPECT_EQ(TableEntryNew(table, "Text", &g_data[0]), id);
    EXPECT_EQ(TableEntryNew(table, "Text", &g_data[1]), 0);
    EXPECT_EQ(TableCount(table), 1);
    // A shared entry keeps its data and its name.
    EXPECT_EQ(TableEntrySetData(table, id, &g_data[1]), 0);
    EXPECT_EQ(TableEntrySetData(table, id, &g_data[0]), id);
    EXPECT_EQ(TableEntrySetName(table, id, "Other"), 0);
    EXPECT_EQ(TableEntrySetName(table, id, "Text"), id);

    EXPECT_EQ(TableEntryDelete(table, id), 1);
    EXPECT_EQ(TableEntryGetData(table, id), &g_data[0]);
    EXPECT_EQ(TableEntryDelete(table, id), 0);
    EXPECT_EQ(TableEntryGetData(table, id), nullptr);
    EXPECT_EQ(TableCount(table), 0);
}

TEST_P(TableStorage, RenameKeepsNamesUniqueAndFindable) {
    Table* table = Make(TF_UNIQUE);
    TableEntryID a = TableEntryNew(table, "Alpha", nullptr);
    TableEntryID b = TableEntryNew(table, "Beta", nullptr);
    EXPECT_EQ(TableEntrySetName(table, b, "ALPHA"), 0) << "another entry holds the name";
    EXPECT_EQ(NameOf(table, b), "Beta");
    EXPECT_EQ(TableEntrySetName(table, a, "ALPHA"), a) << "an entry may change the case of its own name";
    EXPECT_EQ(TableEntrySetName(table, a, "Zeta"), a);
    TableEntryCursor cursor = 0;
    // A rename has to drop the old name from the lookup as well as enter the new one, whichever
    // storage or index serves the search.
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "zeta"), a);
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "alpha"), 0);
    EXPECT_EQ(TableEntryGetIDFirst(table, &cursor, "beta"), b);
    EXPECT_EQ(TableEntrySetName(table, 99, "X"), 0);
}

TEST_P(TableStorage, ChangeCounterCountsEveryCallThatReachesTheTable) {
    Table* table = Make(TF_UNIQUE);
    uint32_t start = TableGetHash(table);
    TableEntryID id = TableEntryNew(table, "A", nullptr);
    TableEntryNew(table, "A", nullptr); // refused, still counted
    TableEntrySetData(table, id, &g_data[0]);
    TableEntrySetName(table, id, "B");
    TableEntryDelete(table, 77);
    TableSetName(table, "_Renamed_");
    // Six calls were counted: two TableEntryNew, one each of TableEntrySetData, TableEntrySetName,
    // TableEntryDelete and TableSetName. The refused name and the missing id 77 count too; reading
    // the hash does not.
    EXPECT_EQ(TableGetHash(table), start + 6);
}

// The label becomes part of the test name, so googletest requires it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, TableStorage, ::testing::ValuesIn(kStorages),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Table, DeletingAMissingIdReportsNotFound) {
    Table* table = TableNew("_Test_", 0, TF_UNIQUE);
    // TableEntryDelete also returns 0 when the last use goes, so only the result code tells a
    // missing id apart. Clearing it first shows that the delete set it.
    KDDBSetResult(RESULT_OK);
    EXPECT_EQ(TableEntryDelete(table, 5), 0);
    EXPECT_EQ(KDDBResult(1), RESULT_NOT_FOUND);
    char buffer[8] = "junk";
    EXPECT_EQ(TableEntryGetName(table, 5, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(KDDBResult(1), RESULT_NOT_FOUND);
    TableDispose(&table);
    EXPECT_EQ(table, nullptr);
}

TEST(Table, SlotArrayBounds) {
    Table* table = TableNew("_Short_", 5, TF_UNIQUE);
    EXPECT_EQ(TableEntryNew(table, "ABCDEF", nullptr), 0);
    // The refused six-letter name used up no id, so the first accepted name still gets 1.
    EXPECT_EQ(TableEntryNew(table, "ABCDE", nullptr), 1);
    EXPECT_EQ(TableEntrySetName(table, 1, "ABCDEF"), 0);
    // The array grows past its first 32 slots and gives them back again.
    std::vector<TableEntryID> ids;
    for (int i = 0; i < 70; ++i) {
        ids.push_back(TableEntryNew(table, std::to_string(i).c_str(), nullptr));
    }
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 71);
    for (TableEntryID id : ids) {
        TableEntryDelete(table, id);
    }
    // "ABCDE" still holds id 1, which leaves 2 as the lowest free id.
    EXPECT_EQ(TableEntryNew(table, "again", nullptr), 2);
    TableDispose(&table);

    // A variable table starts at its first id and stops below 0xFFFF.
    Table* vars = TableNewVar("_Vars_", 0xFFF0, 4, 4, 8);
    // Fills the 15 ids from 0xFFF0 to 0xFFFE, after which a further name is refused for want of an
    // id.
    for (TableEntryID expected = 0xFFF0; expected <= 0xFFFE; ++expected) {
        EXPECT_EQ(TableEntryNew(vars, ("$V" + std::to_string(expected)).c_str(), nullptr), expected);
    }
    EXPECT_EQ(TableEntryNew(vars, "$FULL", nullptr), 0);
    EXPECT_EQ(TableEntryGetData(vars, 0xFFEF), nullptr);
    TableDispose(&vars);
}

// The flags read back need not equal those passed in. In these cases the low byte returns
// unchanged, while the high byte 0x21 becomes 0x00 with a name limit of 32 and 0x77 with a limit
// of 0.
TEST(Table, FlagsAreRebuiltFromTheState) {
    struct Case {
        int32_t maxNameLength;
        uint16_t flags;
        uint16_t reported;
    };
    for (const Case& c : {Case{32, 0x2102, 0x0002}, Case{0, 0x2109, 0x7709}, Case{0, 0x2106, 0x7706},
                          Case{0, 0x0031, 0x0031}}) {
        Table* table = TableNew("_Flags_", c.maxNameLength, c.flags);
        EXPECT_EQ(TableGetFlags(table), c.reported) << std::hex << c.flags;
        TableDispose(&table);
    }
    Table* vars = TableNewVar("_Vars_", 0, 0, 0, 0);
    EXPECT_EQ(TableGetFlags(vars), TF_UNIQUE | TF_NOTIFY);
    EXPECT_EQ(TableEntryNew(vars, "A", nullptr), 1) << "first id 0 is taken as 1";
    EXPECT_EQ(TableEntryNew(vars, "AB", nullptr), 0) << "a maximum name length below 1 is taken as 1";
    TableDispose(&vars);
}

TEST(Table, HandlesAreFoundByNameNewestFirst) {
    Table* older = TableNew("00000001_Layers_", 0, 0x2102);
    Table* newer = TableNew("00000001_LAYERS_", 0, 0x2102);
    // The two names differ only in case, so both match the search and the table created last wins.
    // Disposing it has to uncover the older one.
    EXPECT_EQ(TableGetHandle("00000001_layers_"), newer);
    TableDispose(&newer);
    EXPECT_EQ(TableGetHandle("00000001_layers_"), older);
    Table* cursor = nullptr;
    EXPECT_EQ(TableFirst(&cursor), older);
    TableDispose(&older);
    EXPECT_EQ(TableGetHandle("00000001_layers_"), nullptr);
}

TEST(Table, DestroyFreesDataAndCopyDuplicatesText) {
    Table* source = TableNew("_Source_", 0, 0x2102);
    TableEntryNew(source, "One", kddb::TextBlockNew("first"));
    TableEntryNew(source, "Two", kddb::TextBlockNew("second"));
    Table* target = TableNew("_Target_", 32, 0x2102);
    // Copies from a ring to a slot array. Each table must end up with its own text block, because
    // both are destroyed below together with their data.
    EXPECT_EQ(TableCopy(source, target, 2, 0), 1);
    EXPECT_EQ(TableCount(target), 2);
    TableEntryCursor cursor = 0;
    TableEntryID two = TableEntryGetIDFirst(target, &cursor, "two");
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(target, two)), "second");
    EXPECT_NE(TableEntryGetData(target, two), TableEntryGetData(source, 2));
    EXPECT_EQ(TableDestroy(source, 2), 1);
    EXPECT_EQ(TableDestroy(target, 3), 1);
}

// ---- Change notices ----

struct NoticeCase {
    const char* label;
    const char* name;
    // An entry name starting with "$" and the four switches from here to callbackSet must all be
    // given for a notice; each negative case below takes away just one of these conditions.
    bool tableNotifies;
    bool globalNotify;
    bool owned;
    bool callbackSet;
    bool expectNotice;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.label;
}

class TableNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(TableNotice, OneNoticePerChangeOfADollarEntry) {
    const NoticeCase& c = GetParam();
    // Constructing TestApp empties the shared notice list, so it has to come before the change
    // that is to be counted.
    TestApp host(c.callbackSet);
    Table* table =
        TableNewEx("_Notify_", 32, c.tableNotifies ? 0x2112 : 0x2102, c.owned ? &host.app : nullptr);
    TableEntryID id = TableEntryNew(table, c.name, nullptr);
    KDDBSetGlobalNotify(c.globalNotify);
    EXPECT_EQ(TableEntrySetData(table, id, &g_data[0]), id);
    // Restored before the checks, since a failing ASSERT leaves the test at once and would keep
    // the switch off for later tests.
    KDDBSetGlobalNotify(1);
    if (c.expectNotice) {
        ASSERT_EQ(Notices().size(), 1u);
        EXPECT_EQ(Notices()[0].table, table);
        EXPECT_EQ(Notices()[0].entry, nullptr) << "slot-array entries are not handed out";
        EXPECT_EQ(Notices()[0].entryId, id);
        EXPECT_EQ(Notices()[0].variableId, id);
    } else {
        EXPECT_TRUE(Notices().empty());
    }
    TableDispose(&table);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableNotice,
    ::testing::Values(NoticeCase{"Variable", "$ORTHOMODE", true, true, true, true, true},
                      NoticeCase{"PlainName", "ORTHOMODE", true, true, true, true, false},
                      NoticeCase{"TableQuiet", "$ORTHOMODE", false, true, true, true, false},
                      NoticeCase{"GlobalOff", "$ORTHOMODE", true, false, true, true, false},
                      NoticeCase{"NoOwner", "$ORTHOMODE", true, true, false, true, false},
                      NoticeCase{"CallbackNotSet", "$ORTHOMODE", true, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Table, RingNoticeCarriesTheEntryAndTheNotifySwitchCanBeTurned) {
    TestApp host;
    Table* table = TableNewEx("_Ring_", 0, 0x2110 | TF_UNIQUE, &host.app);
    TableEntryID id = TableEntryNew(table, "$X", nullptr);
    TableEntrySetData(table, id, &g_data[1]);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_NE(Notices()[0].entry, nullptr);
    TableSetIsNotifyChanges(table, 0);
    EXPECT_EQ(TableGetIsNotifyChanges(table), 0);
    TableEntrySetData(table, id, &g_data[2]);
    TableSetIsNotifyChanges(table, 5);
    EXPECT_EQ(TableGetIsNotifyChanges(table), 1);
    // The change made while the switch was off is dropped, not held back and sent once notices are
    // on again.
    EXPECT_EQ(Notices().size(), 1u);
    TableDispose(&table);
}

} // namespace
