/*
 * Checks the sections of a drawing stream that hold no graphics: the header, the string tables,
 * the links and the views. Most tests write a section into bytes, compare them with a hand-made
 * sequence and read them into a second drawing; others feed hand-made bytes straight to the
 * reader. A section body is a dword count followed by elements, each with an id byte, an item type
 * byte and a value, low byte first. Wrong elements or types give a negative result, while a stream
 * that ends too early throws.
 */
#include "NativeSections.h"
#include "StreamTestSupport.h"

#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"

#include "platform/HostServices.h"

#include <gtest/gtest.h>

#include <limits>

namespace kd25::test {
namespace {

class HeaderSectionsTest : public StreamTest {
protected:
    // A header body with the version, options word and next id.
    static Bytes Header(uint16_t version, uint16_t format, uint32_t nextId) {
        // The count 3 is followed by two words (type 6) and a dword (type 7), so the body has 4 +
        // 4 + 4 + 6 = 18 bytes.
        return {3,
                0,
                0,
                0,
                1,
                6,
                static_cast<uint8_t>(version),
                static_cast<uint8_t>(version >> 8),
                2,
                6,
                static_cast<uint8_t>(format),
                static_cast<uint8_t>(format >> 8),
                3,
                7,
                static_cast<uint8_t>(nextId),
                static_cast<uint8_t>(nextId >> 8),
                static_cast<uint8_t>(nextId >> 16),
                static_cast<uint8_t>(nextId >> 24)};
    }
    // The value is stored with its terminator, because TextOf and the writer take it as a C
    // string. A failing ASSERT_NE returns from this helper only; the calling test goes on.
    static void AddText(Table* table, const char* name, const char* value) {
        std::size_t length = std::strlen(value) + 1;
        char* block = static_cast<char*>(KDDBNew(static_cast<uint32_t>(length)));
        std::memcpy(block, value, length);
        ASSERT_NE(TableEntryNew(table, name, block), 0);
    }
    static std::string TextOf(Table* table, const char* name) {
        TableEntryCursor cursor = 0;
        TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
        const char* text = id ? static_cast<const char*>(TableEntryGetData(table, id)) : nullptr;
        return text ? text : "<none>";
    }
};

TEST_F(HeaderSectionsTest, HeaderIsNineteenBytes) {
    // Four different bytes in the id make a wrong byte order show up in the comparison.
    DrawingReserveGraphicIDs(drawing_, 0x01020304);
    Bytes bytes = Write(drawing_, 0x00FF, [](StreamContext& s) {
        s.PutSection(IS_FIRSTSECTION);
        EXPECT_EQ(WriteHeader(s), 0);
    });
    // The leading 2 is the section byte, which makes 1 + 18 = 19 bytes. Of the options 0x00FF only
    // 0x1F is written: the bits 0x20, 0x40 and 0x80 are local to the program and stay out of the
    // file.
    Bytes expected = Cat({{2}, Header(640, 0x1F, 0x01020304)});
    EXPECT_EQ(bytes.size(), 19u);
    EXPECT_EQ(bytes, expected);
}

// The version decides whether the header is accepted, which fixups the later sections need and
// whether the user gets a message. The options are merged: the reader keeps its own bits within
// 0xE0 and takes the others from the file. With 0x00A2 and a file word of 0x4010 this gives 0x00A0
// | 0x4010 = 0x40B0, so the reader's own 0x2 is lost.
TEST_F(HeaderSectionsTest, HeaderVersionsAndOptions) {
    platform::HeadlessHost host;
    platform::InstallHost(&host);
    struct Case {
        uint16_t version;
        uint16_t format;
        bool quiet;
        int32_t result;
        uint32_t fixups;
        uint32_t options; // reader's own options 0x20 | 0x80 | 0x2
        bool message;
    } cases[] = {
        {640, 0x0001, false, 0, 0, 0x00A1, false},
        {640, 0x4010, false, 0, 0, 0x40B0, false},
        {640, 0x00E0, false, 0, 0, 0x00A0, false}, // local bits of the file are ignored
        {624, 0x0007, false, 0, FIX_DIMENSIONS | FIX_BITMAPBRUSHES | FIX_GROUPS, 0x00A7, false},
        {623, 0x0007, false, 0, FIX_DIMENSIONS | FIX_BITMAPBRUSHES, 0x00A7, false},
        {608, 0x0007, false, 0, FIX_DIMENSIONS | FIX_BITMAPBRUSHES, 0x00A7, true},
        {608, 0x0007, true, 0, FIX_DIMENSIONS | FIX_BITMAPBRUSHES, 0x00A7, false},
        {630, 0x0007, false, -8194, 0, 0x00A2, false}, // the header stops before the options
    };
    for (const Case& c : cases) {
        // The host collects calls over all cases, so the message count would include earlier ones
        // without this.
        host.ClearCalls();
        uint64_t left = 0;
        Read(
            drawing_, Header(c.version, c.format, 0), 0x00A2,
            [&](StreamContext& s) {
                s.quiet = c.quiet;
                EXPECT_EQ(ReadHeader(s), c.result) << c.version;
                EXPECT_EQ(s.fixups, c.fixups) << c.version;
                EXPECT_EQ(s.options, c.options) << c.version;
            },
            &left);
        // The refused version 630 stops the reader after the count and the version element, 4 + 4
        // = 8 of the 18 bytes, which leaves 10. The options then keep the reader's value 0x00A2.
        EXPECT_EQ(left, c.result == 0 ? 0u : 10u) << c.version;
        EXPECT_EQ(host.CallsNamed("MessageBox").size(), c.message ? 1u : 0u) << c.version;
    }
    // The host is a local object, so it must be taken out before the test returns. The loop uses
    // EXPECT and not ASSERT, which could return early and leave it installed.
    platform::InstallHost(nullptr);
}

// The counter is the next free graphic id, so a lower value from a file must not pull it back, or
// ids already in use would be given out again. Thus 500 stays with 10 read and becomes 900 with
// 900 read.
TEST_F(HeaderSectionsTest, NextIdOnlyRaisesTheCounterAndIsSkippedWhenChecking) {
    struct Case {
        uint32_t before, read, after;
    } cases[] = {{500, 10, 500}, {500, 900, 900}};
    for (const Case& c : cases) {
        DrawingReserveGraphicIDs(drawing_, c.before);
        Read(drawing_, Header(640, 0, c.read), 0, [](StreamContext& s) { EXPECT_EQ(ReadHeader(s), 0); });
        EXPECT_EQ(DrawingGetNextGraphicID(drawing_), c.after);
    }
    // Without a drawing there is no counter to raise. The reader still succeeds but leaves the 4
    // bytes of the id value unread, after taking its id and type bytes, so the caller cannot count
    // on the stream standing at the end of the header.
    uint64_t left = 0;
    Read(
        nullptr, Header(640, 0, 900), 0, [](StreamContext& s) { EXPECT_EQ(ReadHeader(s), 0); }, &left);
    EXPECT_EQ(left, 4u);
}

TEST_F(HeaderSectionsTest, DamagedHeadersFail) {
    // The first sequence has an unknown element id 9; the second has the next id, element 3, with
    // a word type where a dword is due.
    Bytes wrongElement = {1, 0, 0, 0, 9, 6, 0, 0};
    Bytes wrongType = {1, 0, 0, 0, 3, 6, 0, 0};
    for (const Bytes& bytes : {wrongElement, wrongType}) {
        Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadHeader(s), -8194); });
    }
}

// Names are written with underscores in place of blanks, and the reader turns them back. An
// underscore that was in the name from the start therefore comes back as a blank, which is why
// "Under_Score" is looked up as "Under Score".
TEST_F(HeaderSectionsTest, StringTablesKeepBlanksAndLongTexts) {
    Table* source = DrawingGetTable(drawing_, "_TemplateSymbols_");
    ASSERT_NE(source, nullptr);
    std::string longValue(200, 'v');
    std::string longName(32, 'n'); // the longest name the engine's tables take
    AddText(source, "Door Left", "one");
    AddText(source, "Under_Score", longValue.c_str());
    AddText(source, longName.c_str(), "x");
    Bytes bytes = Write(drawing_, 0, [&](StreamContext& s) {
        EXPECT_EQ(WriteStringTable(s, source, kSavingText + IS_TEMPLATESYMBOLS), 0);
    });
    Bytes first = Cat({{3, 0, 0, 0, 1, 1}, TextBytes("Door_Left"), {2, 1}, TextBytes("one")});
    // Guards the iterator range below, which would run past the end of a shorter result.
    ASSERT_GE(bytes.size(), first.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(first.size())), first);

    Drawing* target = NewDrawing();
    Table* loaded = DrawingGetTable(target, "_TemplateSymbols_");
    uint64_t left = 1;
    Read(
        target, bytes, 0,
        [&](StreamContext& s) {
            EXPECT_EQ(ReadStringTable(s, loaded, kLoadingText + IS_TEMPLATESYMBOLS), 0);
        },
        &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(TextOf(loaded, "Door Left"), "one");
    EXPECT_EQ(TextOf(loaded, "Under Score"), longValue);
    EXPECT_EQ(TextOf(loaded, longName.c_str()), "x"); // names are not cut to 31 bytes
}

// An entry of the same name gets the value from the stream, and no second entry is made beside it,
// so the count stays at 1.
TEST_F(HeaderSectionsTest, StringTableReplacesValuesUnlessTheTableKeepsThem) {
    Table* table = DrawingGetTable(drawing_, "_AppIDs_");
    AddText(table, "App", "old");
    Bytes bytes = Cat({{1, 0, 0, 0, 1, 1}, TextBytes("App"), {2, 1}, TextBytes("new")});
    Read(drawing_, bytes, 0,
         [&](StreamContext& s) { EXPECT_EQ(ReadStringTable(s, table, kLoadingText + IS_APPIDS), 0); });
    EXPECT_EQ(TextOf(table, "App"), "new");
    EXPECT_EQ(TableCount(table), 1u);
}

// The error is the negated text id passed in, whatever the table: the cases use four ids with the
// same table. In order, the bytes hold a value where a name is due, a name that is no string, an
// unknown element after the name, and a value that is no string.
TEST_F(HeaderSectionsTest, DamagedStringTablesGiveTheNegatedTextId) {
    struct Case {
        uint32_t textId;
        Bytes bytes;
    } cases[] = {
        {kLoadingText + IS_VARIABLES, {1, 0, 0, 0, 2, 1, 0}},
        {kLoadingText + IS_APPIDS, {1, 0, 0, 0, 1, 5, 0}},
        {kLoadingText + IS_PROPERTYSTYLES, {1, 0, 0, 0, 1, 1, 0, 3, 1, 0}},
        {kLoadingText + IS_TEMPLATEMACROS, {1, 0, 0, 0, 1, 1, 0, 2, 7, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Table* table = DrawingGetTable(drawing_, "_TemplateMacros_");
        Read(drawing_, c.bytes, 0, [&](StreamContext& s) {
            EXPECT_EQ(ReadStringTable(s, table, c.textId), -static_cast<int32_t>(c.textId));
        });
    }
    // With a null table the entries are read without being stored. The count promises 5 but the
    // stream ends within the first, which must throw and not give an error code.
    Read(drawing_, {5, 0, 0, 0, 1, 1, 0}, 0, [&](StreamContext& s) {
        EXPECT_THROW(ReadStringTable(s, nullptr, kLoadingText + IS_APPIDS), platform::ArchiveException);
    });
}

// A reduced save puts out a fixed selection of 15 variables. The body is read back by hand, so the
// test checks its layout without relying on the table reader.
TEST_F(HeaderSectionsTest, ReducedVariablesCarryFifteenEntries) {
    Table* variables = DrawingGetTable(drawing_, "_DrawingDefaults_");
    Bytes bytes = Write(drawing_, FF_REDUCED, [&](StreamContext& s) {
        EXPECT_EQ(WriteReducedVariables(s, variables, kSavingText + IS_VARIABLES), 0);
    });
    // Starts with the 4 bytes of the count. Each entry then adds two id bytes, two type bytes and
    // two terminators, that is 6, plus the lengths of name and value.
    std::size_t expected = 4;
    Read(drawing_, bytes, 0, [&](StreamContext& s) {
        ASSERT_EQ(s.GetDword(), 15u);
        const char* first[] = {"$ANGDIR", "$ANGBASE"};
        for (int i = 0; i < 15; ++i) {
            char name[256], value[256];
            ASSERT_EQ(s.GetElement(IS_VARIABLES), IE_VARIABLENAME);
            ASSERT_EQ(s.GetItemType(), IT_NSTRING);
            std::size_t n = static_cast<std::size_t>(s.GetNString(name, sizeof name));
            ASSERT_EQ(s.GetElement(IS_VARIABLES), IE_VARIABLEDEF);
            ASSERT_EQ(s.GetItemType(), IT_NSTRING);
            std::size_t v = static_cast<std::size_t>(s.GetNString(value, sizeof value));
            if (i < 2) {
                EXPECT_STREQ(name, first[i]);
            }
            expected += 6 + n + v;
        }
    });
    EXPECT_EQ(bytes.size(), expected);
}

// One name may have several links, so entries here are told apart by name and value together. The
// values are numbers kept in the pointer itself, not blocks.
TEST_F(HeaderSectionsTest, LinksKeepSeveralAssociatesAndDoNotDuplicate) {
    Table* links = DrawingGetTable(drawing_, "_Links_");
    ASSERT_NE(links, nullptr);
    TableEntryNew(links, "12", reinterpret_cast<void*>(uintptr_t{30}));
    TableEntryNew(links, "12", reinterpret_cast<void*>(uintptr_t{31}));
    Bytes bytes = Write(drawing_, 0, [&](StreamContext& s) {
        EXPECT_EQ(WriteValueTable(s, links, kSavingText + IS_LINKS), 0);
    });
    EXPECT_EQ(bytes, Cat({{2, 0, 0, 0, 1, 1},
                          TextBytes("12"),
                          {2, 7, 30, 0, 0, 0, 1, 1},
                          TextBytes("12"),
                          {2, 7, 31, 0, 0, 0}}));
    Drawing* target = NewDrawing();
    Table* loaded = DrawingGetTable(target, "_Links_");
    // The second pass reads the same two links again; the table must still hold 2 entries and not
    // 4.
    for (int pass = 0; pass < 2; ++pass) {
        Read(target, bytes, 0,
             [&](StreamContext& s) { EXPECT_EQ(ReadValueTable(s, loaded, kLoadingText + IS_LINKS), 0); });
    }
    EXPECT_EQ(TableCount(loaded), 2u);
    Read(target, {1, 0, 0, 0, 1, 1, 0, 2, 6, 0, 0}, 0,
         [&](StreamContext& s) { EXPECT_EQ(ReadValueTable(s, loaded, kLoadingText + IS_LINKS), -8207); });
}

// A view without depth is written as type 13 with four floats, one with depth as type 14 with six.
// The floats go in pairs by axis, not by corner: the box from (1, 2, 0) to (3, 4, 0.5) becomes 1,
// 3, 2, 4, 0, 0.5.
TEST_F(HeaderSectionsTest, ViewsAreFlatOrSolidAndReadBack) {
    Extents flat{};
    ExtentsSet(&flat, 0, 0, 0, 10, 20, 0);
    ASSERT_NE(ViewNew(drawing_, "Plan", &flat), 0);
    Table* views = ViewGetHandle(drawing_);
    Extents* solid = ExtentsNewEx();
    ExtentsSet(solid, 1, 2, 0, 3, 4, 0.5);
    ASSERT_NE(TableEntryNew(views, "Box", solid), 0);
    Bytes bytes = Write(drawing_, 0, [](StreamContext& s) { EXPECT_EQ(WriteViews(s), 0); });
    EXPECT_EQ(bytes, Cat({{2, 0, 0, 0, 1, 1},
                          TextBytes("Plan"),
                          {2, 13},
                          FloatBytes(0),
                          FloatBytes(10),
                          FloatBytes(0),
                          FloatBytes(20),
                          {1, 1},
                          TextBytes("Box"),
                          {2, 14},
                          FloatBytes(1),
                          FloatBytes(3),
                          FloatBytes(2),
                          FloatBytes(4),
                          FloatBytes(0),
                          FloatBytes(0.5f)}));
    Drawing* target = NewDrawing();
    Read(target, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadViews(s), 0); });
    Table* loaded = ViewGetHandle(target);
    ASSERT_EQ(TableCount(loaded), 2u);
    TableEntryCursor cursor = 0;
    TableEntryID box = TableEntryGetIDFirst(loaded, &cursor, "Box");
    const auto* read = static_cast<const Extents*>(TableEntryGetData(loaded, box));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->z2, 0.5f);
    EXPECT_EQ(read->x2, 3.0f);
    // The extents read from the stream count as valid at once and are not marked for computing
    // again.
    EXPECT_FALSE(ExtentsGetDirty(read));
}

// The cases are a wrong element for the name, a wrong element for the extents, an unsuitable item
// type, and a coordinate that is not a number.
TEST_F(HeaderSectionsTest, DamagedViewsFail) {
    Bytes nan = FloatBytes(std::numeric_limits<float>::quiet_NaN());
    Bytes cases[] = {
        Cat({{1, 0, 0, 0, 2, 1}, TextBytes("V")}),
        Cat({{1, 0, 0, 0, 1, 1}, TextBytes("V"), {3, 13}}),
        Cat({{1, 0, 0, 0, 1, 1}, TextBytes("V"), {2, 16}}),
        Cat({{1, 0, 0, 0, 1, 1}, TextBytes("V"), {2, 13}, nan, FloatBytes(1), FloatBytes(1), FloatBytes(1)}),
    };
    for (const Bytes& bytes : cases) {
        Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadViews(s), -8203); });
    }
    // A failed read must not leave a half-made view in the table; the name was read before the
    // failure in three of the cases.
    EXPECT_EQ(TableCount(ViewGetHandle(drawing_)), 0u);
}

} // namespace
} // namespace kd25::test
