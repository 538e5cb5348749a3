/*
 * Exercises reading, writing, naming and converting of graphic properties, both the standard ones
 * and those that belong to a regen method. A fake method with two properties stands behind a
 * function table, and the fixture installs it through SetMethodAccess after the app, the drawing
 * and its root exist. Calls on a graphic with that method go to the fake functions, which answer
 * their own ids from a shared map and pass other ids back to the engine. The map and the
 * read-failure switch are global, so the fixture resets both before each test and puts the former
 * access back before it disposes the drawing.
 */
#include "kddb/GraphicProperty.h"

#include "PropertyTypes.h"
#include "Records.h"
#include "StyleInternal.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

using namespace kddb;
using kddb::test::TempFolder;

namespace {

constexpr uint8_t kLine = 1;
// FakeLookup compares this value with a graphic's regenMethod, so setting that field is all a test
// needs to route a graphic to the fake table.
constexpr uint16_t kFakeMethod = 7;
// The two ids follow directly on the 100 that FakeBase answers, and FakePropertyCount answers 2,
// so the base, the count and the ids have to change together.
constexpr uint32_t kGap = 101;   // VT_R8
constexpr uint32_t kCount = 102; // VT_I4

// A regen method of two properties that keeps its values per graphic and hands every id it does
// not own back to the engine, as plug-ins do.
std::map<std::pair<const Graphic*, uint32_t>, double>& Store() {
    // The keys hold raw graphic pointers, and a later graphic may get the address of a disposed
    // one. Entries must therefore not outlive a test, which is why SetUp clears the map.
    static std::map<std::pair<const Graphic*, uint32_t>, double> store;
    return store;
}
// While set, FakeGetProperty answers 0 for the method's own ids and leaves the value alone; ids it
// does not own still reach the engine.
bool g_failReads = false;
double StoredOf(const Graphic* g, uint32_t id) {
    // Indexing inserts 0.0 for a missing pair, so asking here creates an entry, unlike the lookup
    // in FakeGetProperty.
    return Store()[{g, id}];
}

// Looks at the first name alone and ignores case, so "GAP" yields 101 with result 1. Any other
// name goes back to the engine.
int32_t FakeGetIDsOfNames(Graphic* g, const char** names, int32_t count, uint32_t locale, int32_t* ids) {
    if (strcasecmp(names[0], "Gap") == 0) {
        ids[0] = kGap;
        return 1;
    }
    // The engine must not ask the method again for the same call, or an unknown name would bounce
    // between the two without end.
    return GraphicGetIDsOfNames(g, names, count, locale, ids);
}
int32_t FakeGetProperty(Graphic* g, uint32_t id, uint16_t vt, void* value) {
    if (id != kGap && id != kCount) {
        return GraphicGetProperty(g, id, vt, value);
    }
    if (g_failReads) {
        return 0;
    }
    // A pair that was not stored reads as 0.0, and find keeps the read from adding it.
    auto found = Store().find({g, id});
    double stored = found == Store().end() ? 0.0 : found->second;
    if (id == kCount) {
        // Infinity marks an indeterminate double, and casting it to an integer is undefined in
        // C++. It is therefore mapped by hand to 0x80000000, the indeterminate VT_I4, while a
        // stored 4.0 simply becomes 4.
        int32_t whole = std::isinf(stored) ? int32_t(0x80000000u) : int32_t(stored);
        return GraphicGetPropertyConvertType(VT_I4, &whole, vt, value);
    }
    return GraphicGetPropertyConvertType(VT_R8, &stored, vt, value);
}
int32_t FakeSetProperty(Graphic* g, uint32_t id, uint16_t vt, void* value) {
    if (id != kGap && id != kCount) {
        return GraphicSetProperty(g, id, vt, value);
    }
    double d = 0;
    // The conversion comes before the store is touched, so a refused type leaves the old value in
    // place. Both properties are held as doubles, whatever type the caller used.
    if (!GraphicSetPropertyConvertType(vt, value, VT_R8, &d)) {
        return 0;
    }
    Store()[{g, id}] = d;
    return 1;
}
// Counts the method's own properties alone; the engine adds its 19, which gives the 21 the test
// expects.
int32_t FakePropertyCount(Graphic*) {
    return 2;
}
int32_t FakePropertyName(Graphic* g, uint32_t id, char* buffer, int32_t length) {
    if (id == kGap || id == kCount) {
        // strncpy returns the buffer, so strlen measures the copied text: 3 for "Gap" in the
        // test's 8-byte buffer.
        return int32_t(std::strlen(std::strncpy(buffer, id == kGap ? "Gap" : "Count", size_t(length))));
    }
    return GraphicPropertyName(g, id, buffer, length);
}
int32_t FakePropertyType(Graphic* g, uint32_t id) {
    if (id == kGap || id == kCount) {
        return id == kGap ? VT_R8 : VT_I4;
    }
    return GraphicPropertyType(g, id);
}

// The initialisers are positional and must follow the slot order of GraphicVtbl. The first slot
// and the last seven stay empty.
const GraphicVtbl kFakeTable = {
    nullptr,          FakeGetIDsOfNames, FakeGetProperty, FakeSetProperty, FakePropertyCount,
    FakePropertyName, FakePropertyType,  nullptr,         nullptr,         nullptr,
    nullptr,          nullptr,           nullptr,         nullptr};

// A null graphic or another method id gets no table, so an ordinary graphic has no custom
// properties while this lookup is installed.
const GraphicVtbl* FakeLookup(const Graphic* g) {
    return g && g->regenMethod == kFakeMethod ? &kFakeTable : nullptr;
}
int32_t FakeBase(const Graphic*) {
    return 100;
}

class GraphicPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The app is opened on a copy in the temporary folder, so whatever it writes to that path
        // leaves the shared test data as it was.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        // Add hangs its graphics below drawing_->root, so a root group has to be there before a
        // test starts.
        DrawingSetGraphic(drawing_, GraphicNewEx(GK_GROUP, nullptr, 0));
        previous_ = SetMethodAccess({FakeLookup, FakeBase});
        Store().clear();
        g_failReads = false;
    }
    void TearDown() override {
        // The former access returns first, so the disposal below no longer reaches the fake table.
        SetMethodAccess(previous_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    // The new graphic belongs to the drawing's tree and goes with it in TearDown, so tests do not
    // dispose it themselves.
    Graphic* Add(uint8_t kind, uint16_t method = 0) {
        Graphic* g = GraphicAdd(drawing_->root, GraphicNewEx(kind, nullptr, 0));
        g->regenMethod = method;
        return g;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    MethodAccess previous_{};
};

TEST_F(GraphicPropertyTest, NamesTypesAndCounts) {
    Graphic* line = Add(kLine);
    Graphic* custom = Add(GK_GROUP, kFakeMethod);
    const char* names[] = {"penwidth", "Layer"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(GraphicGetIDsOfNames(line, names, 2, 0, ids), 1);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], -1); // only the first name is resolved
    const char* gap[] = {"GAP"};
    EXPECT_EQ(GraphicGetIDsOfNames(custom, gap, 1, 0, ids), 1);
    EXPECT_EQ(ids[0], int32_t(kGap));
    const char* unknown[] = {"Nothing"};
    EXPECT_EQ(GraphicGetIDsOfNames(custom, unknown, 1, 0, ids), 0); // handed back once, not forever
    EXPECT_EQ(ids[0], -1);

    EXPECT_EQ(GraphicPropertyCount(nullptr), 19);
    EXPECT_EQ(GraphicPropertyCount(line), 19);
    // The 19 standard properties plus the method's 2; a null graphic and one without a method give
    // the bare 19.
    EXPECT_EQ(GraphicPropertyCount(custom), 21);
    EXPECT_EQ(GraphicPropertyType(line, 12), VT_BSTR);
    EXPECT_EQ(GraphicPropertyType(line, 0), 0);
    EXPECT_EQ(GraphicPropertyType(line, kGap), 0);
    EXPECT_EQ(GraphicPropertyType(custom, kCount), VT_I4);
    // The method does not own 500 and hands it back, and the engine has no such id either, so the
    // type is 0.
    EXPECT_EQ(GraphicPropertyType(custom, 500), 0);
    char name[8];
    // Eight bytes leave room for 7 characters and the terminator; the name is cut to fit and the
    // result is the cut length.
    EXPECT_EQ(GraphicPropertyName(line, 17, name, sizeof name), 7);
    EXPECT_STREQ(name, "BrushDr");
    EXPECT_EQ(GraphicPropertyName(custom, kGap, name, sizeof name), 3);
    EXPECT_STREQ(name, "Gap");
    EXPECT_EQ(GraphicPropertyName(custom, 500, name, sizeof name), 0);
}

// The test passes the address of the 64-bit field as if it were the narrower type, so the value
// must sit in the low bytes, as on a little-endian machine. For a refused pair the last field is
// not looked at.
struct Conversion {
    uint16_t from;
    uint64_t in; // the source's bytes (or a double's bits)
    uint16_t to;
    int32_t ok;
    uint64_t out; // the target's bytes when converted
};

// Copying the bytes lets doubles share a table with integers and makes the comparison exact to the
// bit.
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Indeterminate values are carried over by meaning and skip the range check: 0xFFFFFFFF as VT_UI4
// becomes 0x8000 as VT_I2, while 70000 is refused because it does not fit. The marks seen here are
// 0x8000 for VT_I2, 0x80000000 for VT_I4, 0xFFFFFFFF for VT_UI4, 0xFF for VT_UI1, 2 for VT_BOOL
// and infinity for VT_R8.
TEST(PropertyConversion, EveryPairFollowsItsRule) {
    const Conversion cases[] = {
        {VT_UI4, 70000, VT_I2, 0, 0},
        {VT_UI4, 0xFFFFFFFF, VT_I2, 1, 0x8000}, // indeterminate to indeterminate
        {VT_R8, Bits(2.7), VT_I4, 1, 2},        // truncated
        {VT_R8, Bits(-2.7), VT_I4, 1, 0xFFFFFFFE},
        {VT_R8, Bits(-2.7), VT_UI2, 0, 0},
        {VT_R8, Bits(3e9), VT_I4, 0, 0},
        {VT_R8, Bits(3e9), VT_UI4, 1, 3000000000u},
        {VT_R8, Bits(255.0), VT_UI1, 1, 255}, // collides with the indeterminate byte
        {VT_R8, Bits(255.5), VT_UI1, 0, 0},
        {VT_R8, Bits(NAN), VT_UI4, 1, 0xFFFFFFFF},
        {VT_R8, Bits(HUGE_VAL), VT_BOOL, 1, 2},
        {VT_I4, 65535, VT_UI2, 1, 0xFFFF},
        {VT_I4, 0xFFFFFFFB, VT_UI2, 0, 0}, // negative values are refused for narrow targets
        {VT_I4, 0x80000000, VT_UI4, 1, 0xFFFFFFFF},
        {VT_I2, 0xFFFF, VT_I4, 1, 0xFFFFFFFF}, // sign-extended
        {VT_I2, 0xFFFF, VT_UI4, 1, 0xFFFFFFFF},
        {VT_I2, 0xFFFE, VT_R8, 1, Bits(-2.0)},
        {VT_I2, 0x8000, VT_R8, 1, Bits(HUGE_VAL)},
        {VT_I2, 0xFFFF, VT_UI1, 0, 0},      // 65535 as unsigned 16 bits
        {VT_I2, 0x1234, VT_UI2, 1, 0x1234}, // bit copy
        {VT_UI2, 0xFFFE, VT_R8, 1, Bits(65534.0)},
        {VT_UI2, 0xFFFE, VT_I4, 1, 0xFFFE}, // zero-extended
        {VT_UI1, 200, VT_I2, 1, 200},
        {VT_I1, 0x7F, VT_UI1, 1, 0x7F},
        {VT_UI1, 0xFF, VT_R8, 1, Bits(HUGE_VAL)},
        {VT_BOOL, 7, VT_I4, 1, 7}, // not normalised
        {VT_BOOL, 300, VT_UI1, 0, 0},
        {VT_UI4, 0xFFFFFFFE, VT_R8, 1, Bits(4294967294.0)},
        {VT_R4, 0, VT_I4, 0, 0},
        {VT_I4, 5, VT_R4, 0, 0},
        {VT_I4, 5, VT_BSTR, 0, 0},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " of " << c.in);
        // A known pattern fills the target, so a write beyond the value's width, or any write on
        // refusal, shows up.
        uint64_t target = 0x5A5A5A5A5A5A5A5Aull;
        uint64_t source = c.in;
        ASSERT_EQ(GraphicGetPropertyConvertType(c.from, &source, c.to, &target), c.ok);
        uint32_t size = PropertyValueSize(c.to);
        // Shifting a 64-bit value by 64 is undefined, hence the separate case for 8 bytes. A
        // 2-byte target gives (1 << 16) - 1 = 0xFFFF.
        uint64_t mask = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
        if (c.ok) {
            EXPECT_EQ(target & mask, c.out);
            EXPECT_EQ(target & ~mask, 0x5A5A5A5A5A5A5A5Aull & ~mask); // nothing beyond the width
        } else {
            EXPECT_EQ(target, 0x5A5A5A5A5A5A5A5Aull);
        }
        // The writing direction has to accept and refuse the same pairs; its converted value is
        // not compared here.
        EXPECT_EQ(GraphicSetPropertyConvertType(c.from, &source, c.to, &target), c.ok);
    }
    const char* text = "abc";
    const char* copied = nullptr;
    // Text to text hands over the pointer and copies no characters, so the two pointers must be
    // equal.
    EXPECT_EQ(GraphicGetPropertyConvertType(VT_BSTR, &text, VT_BSTR, &copied), 1);
    EXPECT_EQ(copied, text);
}

struct StandardCase {
    uint32_t id;
    uint16_t vt;
    uint64_t value;
};

TEST_F(GraphicPropertyTest, TheStandardPropertiesByIdRoundTrip) {
    // A text graphic is needed because a text size written to another kind is ignored, as a later
    // test shows. The doubles in the table are exact as floats, so they survive float fields such
    // as penWidth bit for bit.
    Graphic* text = Add(GK_TEXT);
    const StandardCase cases[] = {
        {PROP_PEN_COLOR, VT_UI4, 0x123456},
        {PROP_PEN_WIDTH, VT_R8, Bits(0.25)},
        {PROP_PEN_SCALE, VT_R8, Bits(2.0)},
        {PROP_PEN_STYLE, VT_UI2, 3},
        {PROP_BRUSH_COLOR, VT_UI4, 0xFFFFFFFB},
        {PROP_BRUSH_SCALE, VT_R8, Bits(1.5)},
        {PROP_BRUSH_ANGLE, VT_R8, Bits(0.5)},
        {PROP_BRUSH_STYLE, VT_UI2, 1},
        {PROP_TEXT_STYLE, VT_UI2, 6},
        {PROP_SCALE_SYSTEM, VT_UI1, 2},
        {PROP_LAYER, VT_UI2, 1},
        {PROP_TEXT_FORMAT, VT_UI2, 9},
        {PROP_TEXT_SIZE, VT_R8, Bits(3.5)},
        {PROP_HATCH_CROSS, VT_UI2, 2},
        {PROP_BRUSH_DRAW_MODE, VT_UI2, 1},
        {PROP_PEN_ALIGNMENT, VT_UI2, 1},
        {PROP_STYLE_TREE, VT_UI2, 0},
    };
    for (const StandardCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GraphicPropertyType(text, c.id), c.vt);
        uint64_t value = c.value;
        // Cleared before each write, so the check below proves that this very write set the mark.
        text->flags &= ~GF_REGEN;
        EXPECT_NE(GraphicSetProperty(text, c.id, c.vt, &value), 0);
        EXPECT_TRUE(text->flags & GF_REGEN);
        // Starting from zero keeps the bytes above a narrow value at 0, so the whole 64 bits can
        // be compared.
        uint64_t back = 0;
        EXPECT_NE(GraphicGetProperty(text, c.id, c.vt, &back), 0);
        EXPECT_EQ(back, c.value);
    }
    // Texts travel as 8-bit strings: written as the text itself, read into the caller's string.
    for (uint32_t id : {PROP_INFO, PROP_TEXT_FONT}) {
        Graphic* line = Add(kLine);
        char face[] = "Times New Roman";
        EXPECT_NE(GraphicSetProperty(line, id, VT_BSTR, face), 0);
        KDBSTR string = nullptr;
        // Reading a text answers its length, 15 for "Times New Roman"; asking for it as a number
        // is refused with 0.
        EXPECT_EQ(GraphicGetProperty(line, id, VT_BSTR, &string), 15);
        EXPECT_STREQ(string, "Times New Roman");
        int32_t number = 0;
        EXPECT_EQ(GraphicGetProperty(line, id, VT_I4, &number), 0);
        BStringNULL(&string);
        GraphicSetInfoString(line, nullptr);
    }
}

TEST_F(GraphicPropertyTest, RefusedAndIndeterminateWrites) {
    Graphic* line = Add(kLine);
    // As VT_I2 this is the indeterminate mark, so the colour becomes 0xFFFFFFFF and not the
    // sign-extended 0xFFFF8000.
    int16_t indeterminate = int16_t(0x8000);
    EXPECT_NE(GraphicSetProperty(line, PROP_PEN_COLOR, VT_I2, &indeterminate), 0);
    EXPECT_EQ(line->penColor, 0xFFFFFFFFu);
    int16_t big = 0;
    GraphicSetPenColor(line, 70000);
    EXPECT_EQ(GraphicGetProperty(line, PROP_PEN_COLOR, VT_I2, &big), 0);

    line->flags &= ~GF_REGEN;
    uint8_t system = 3;
    // This runs after the mark was cleared, so the check below also requires the direct setter to
    // leave GF_REGEN alone.
    GraphicSetScaleSystem(line, 1);
    EXPECT_EQ(GraphicSetProperty(line, PROP_SCALE_SYSTEM, VT_UI1, &system), 0);
    EXPECT_EQ(line->scaleSystem, 1);
    EXPECT_FALSE(line->flags & GF_REGEN);
    uint32_t info = 5;
    EXPECT_EQ(GraphicSetProperty(line, PROP_INFO, VT_UI4, &info), 0);
    EXPECT_EQ(line->infoText, 0);
    EXPECT_FALSE(line->flags & GF_REGEN);

    double size = 4.0;
    float before = line->textLineHeight;
    EXPECT_NE(GraphicSetProperty(line, PROP_TEXT_SIZE, VT_R8, &size), 0); // ignored, yet marked
    EXPECT_EQ(line->textLineHeight, before);
    EXPECT_TRUE(line->flags & GF_REGEN);
    // Filled with a pattern so that the 0 can only come from the read: a graphic that is no text
    // reports text style 0.
    uint16_t style = 0xAAAA;
    EXPECT_NE(GraphicGetProperty(line, PROP_TEXT_STYLE, VT_UI2, &style), 0);
    EXPECT_EQ(style, 0);
    // An indeterminate double is held in the float field as FLT_MAX.
    double width = HUGE_VAL;
    GraphicSetProperty(line, PROP_PEN_WIDTH, VT_R8, &width);
    EXPECT_EQ(line->penWidth, FLT_MAX);
}

TEST_F(GraphicPropertyTest, CustomIdsGoToTheMethod) {
    Graphic* line = Add(kLine);
    double gap = 1.0;
    line->flags &= ~GF_REGEN;
    EXPECT_EQ(GraphicSetProperty(line, kGap, VT_R8, &gap), 0); // no method: only marked
    EXPECT_TRUE(line->flags & GF_REGEN);
    EXPECT_EQ(GraphicGetProperty(line, kGap, VT_R8, &gap), 0);

    Graphic* custom = Add(GK_GROUP, kFakeMethod);
    gap = 2.5;
    EXPECT_NE(GraphicSetProperty(custom, kGap, VT_R8, &gap), 0);
    int32_t whole = 0;
    // The stored 2.5 is truncated on its way to VT_I4, so 2 comes back.
    EXPECT_EQ(GraphicGetProperty(custom, kGap, VT_I4, &whole), 1);
    EXPECT_EQ(whole, 2);
    // An id nobody owns comes back from the method once and then fails.
    EXPECT_EQ(GraphicGetProperty(custom, 500, VT_I4, &whole), 0);
    EXPECT_EQ(GraphicSetProperty(custom, 500, VT_I4, &whole), 0);
    // A value the method cannot give is no success.
    g_failReads = true;
    EXPECT_EQ(GraphicGetProperty(custom, kGap, VT_R8, &gap), 0);
    g_failReads = false;
    // The method's standard ids are the engine's.
    uint32_t color = 0x77;
    EXPECT_NE(GraphicSetProperty(custom, PROP_PEN_COLOR, VT_UI4, &color), 0);
    EXPECT_EQ(custom->penColor, 0x77u);
}

TEST_F(GraphicPropertyTest, CustomValuesInheritFromTheTree) {
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAttach(root, drawing_);
    GraphicAdd(root, GraphicNewEx(kLine, nullptr, 0));
    // The model carries the same regen method as the graphic bound later, and its values are the
    // ones inherited. The line before it has no method.
    Graphic* model = GraphicAdd(root, GraphicNewEx(GK_GROUP, nullptr, 0));
    model->regenMethod = kFakeMethod;
    Store()[{model, kGap}] = 2.5;
    Store()[{model, kCount}] = 4;
    TableEntryID tree = TableEntryNew(DrawingGetTable(drawing_, "_PropertyTrees_"), "$Dimensions", root);

    Graphic* custom = Add(GK_GROUP, kFakeMethod);
    Store()[{custom, kGap}] = 9.0;
    GraphicSetStyleTree(custom, tree); // binding makes every method value inherit
    EXPECT_TRUE(std::isinf(Store()[{custom, kGap}]));
    double gap = 0;
    // The store holds infinity for this graphic, so the engine takes 2.5 from the model in the
    // tree.
    EXPECT_EQ(GraphicGetProperty(custom, kGap, VT_R8, &gap), 1);
    EXPECT_DOUBLE_EQ(gap, 2.5);

    gap = 2.5; // the tree's own value: stored as indeterminate, the caller's value untouched
    EXPECT_NE(GraphicSetProperty(custom, kGap, VT_R8, &gap), 0);
    EXPECT_DOUBLE_EQ(gap, 2.5);
    EXPECT_TRUE(std::isinf(Store()[{custom, kGap}]));
    // This differs from the tree's 2.5, so it is stored as the graphic's own value and also
    // survives the unbinding.
    gap = 3.0;
    GraphicSetProperty(custom, kGap, VT_R8, &gap);
    EXPECT_DOUBLE_EQ(StoredOf(custom, kGap), 3.0);

    GraphicSetStyleTree(custom, 0); // unbinding copies what is still inherited
    EXPECT_DOUBLE_EQ(StoredOf(custom, kGap), 3.0);
    // Binding made the count inherit and nobody set it since, so unbinding writes the model's 4
    // into the graphic.
    EXPECT_DOUBLE_EQ(StoredOf(custom, kCount), 4.0);
    EXPECT_EQ(GraphicGetStyleTreeOnly(custom), 0);
}

} // namespace
