// The plug-in side of the custom-entity contract, through the exports of KDDIM32 as the engine
// loaded them: the entry points, names and ids, forwarding of the standard properties, types and
// failed conversions.
#include "DimTestSupport.h"

#include "platform/Module.h"

#include <string>

namespace kddim::test {
namespace {

// Calls the plug-in's exported functions directly, by symbol name, and checks what they answer to
// the engine. An export name is a method key followed by one of these suffixes, so "KDW25DimLin"
// and "Init" give KDW25DimLinInit. The fixture starts an app that loads the plug-in, then takes
// its own module handle, from which Entry fetches typed function pointers. Property ids are a
// method's base plus a local number. An id within the method's range is answered by the plug-in,
// while others are forwarded to the host.
constexpr const char* kSuffixes[] = {"Init",          "Regen",        "GetIDsOfNames", "GetProperty",
                                     "SetProperty",   "PropertyCount", "PropertyName", "PropertyType",
                                     "GetPropPage",   "SetDefaults",  "UpdateDefaults", "Open",
                                     "Close"};

class ContractTest : public DimFixture {
protected:
    // The base SetUp comes first because it sets the program folder and has the engine load the
    // plug-in, which gives the methods their id bases.
    void SetUp() override {
        DimFixture::SetUp();
        module_ = platform::ModuleLoad("KDDIM32.DLL");
        ASSERT_NE(module_, nullptr) << platform::ModuleLastError();
    }
    // The test's own handle is given back before the base fixture disposes of the app.
    void TearDown() override {
        platform::ModuleFree(module_);
        DimFixture::TearDown();
    }
    // Proc must match the export's real signature, since the cast checks nothing. A missing symbol
    // comes back as null.
    template <typename Proc> Proc Entry(const char* key, const char* suffix) {
        return reinterpret_cast<Proc>(platform::ModuleSymbol(module_, (std::string(key) + suffix).c_str()));
    }
    Graphic* Linear() { return NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}}); }

    platform::Module* module_ = nullptr;
};

TEST_F(ContractTest, EveryMethodExportsItsThirteenEntryPoints) {
    for (const char* key : kMethodKeys) {
        for (const char* suffix : kSuffixes) {
            EXPECT_NE(platform::ModuleSymbol(module_, (std::string(key) + suffix).c_str()), nullptr)
                << key << suffix;
        }
        // These two names must be absent: the exported set is pinned from both sides, so an extra
        // entry point fails the test as a missing one does.
        EXPECT_EQ(platform::ModuleSymbol(module_, (std::string(key) + "GetMetrics").c_str()), nullptr);
        EXPECT_EQ(platform::ModuleSymbol(module_, (std::string(key) + "GetDistance").c_str()), nullptr);
        EXPECT_NE(Method(key), 0) << key;
    }
    // The bases come one after another from the engine's counter, 39 ids each.
    EXPECT_EQ(Base("KDW25DimAng") - Base("KDW25DimLin"), 39);
}

TEST_F(ContractTest, InitAnswersTheCountEveryTime) {
    auto init = Entry<RegenMethodInitProc>("KDW25DimAng", "Init");
    ASSERT_NE(init, nullptr);
    // The engine has already run Init while loading the plug-in, so this is a repeated call, and
    // it must still answer 39.
    EXPECT_EQ(init(RegenMethodInternalTable()), 39);
    auto count = Entry<RegenMethodPropertyCountProc>("KDW25DimLead", "PropertyCount");
    // The count belongs to the method and needs no graphic, hence the null.
    EXPECT_EQ(count(nullptr), 39);
}

TEST_F(ContractTest, NamesResolveAgainstThePluginFirstThenTheHost) {
    auto names = Entry<RegenMethodGetIDsOfNamesProc>("KDW25DimLin", "GetIDsOfNames");
    Graphic* dimension = Linear();
    const uint16_t method = GraphicGetFields(dimension)->regenMethod;
    const char* three[] = {"$DIMASZ", "Layer", "NoSuchProperty"};
    int32_t ids[3] = {0, 0, 0};
    // One unknown name makes the whole call answer 0, yet the ids that were found are still filled
    // in and the unknown one is set to -1.
    EXPECT_EQ(names(dimension, three, 3, 0, ids), 0);
    EXPECT_EQ(ids[0], Base("KDW25DimLin") + 2);
    EXPECT_EQ(ids[1], static_cast<int32_t>(PROP_LAYER));
    EXPECT_EQ(ids[2], -1);
    // Names handed on to the host must not leave the graphic with a different method.
    EXPECT_EQ(GraphicGetFields(dimension)->regenMethod, method);

    const char* two[] = {"ExplodeScale", "pencolor"};
    // The lower-case "pencolor" finds PenColor, so case is ignored. Local number 37 shows that the
    // plug-in's table is searched before the host's.
    EXPECT_EQ(names(dimension, two, 2, 0, ids), 1);
    EXPECT_EQ(ids[0], Base("KDW25DimLin") + 38);
    EXPECT_EQ(ids[1], Base("KDW25DimLin") + 37) << "the plug-in's PenColor hides the standard one";
    // A null name list answers 0 even though the count says 1.
    EXPECT_EQ(names(dimension, nullptr, 1, 0, ids), 0);
}

TEST_F(ContractTest, EachMethodGivesItsOwnIdsWhateverTheGraphic) {
    // One angular dimension is passed to the exports of six methods. The ids must follow the
    // export that was called, not the method stored in the graphic.
    Graphic* angular = NewDimension("KDW25DimAng", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 0}});
    for (const char* key : kMethodKeys) {
        auto names = Entry<RegenMethodGetIDsOfNamesProc>(key, "GetIDsOfNames");
        const char* one[] = {"$dimasz"};
        int32_t id = 0;
        EXPECT_EQ(names(angular, one, 1, 0, &id), 1) << key;
        EXPECT_EQ(id, Base(key) + 2) << key;
    }
}

TEST_F(ContractTest, IdsOutsideTheRangeGoToTheHost) {
    auto get = Entry<RegenMethodGetPropertyProc>("KDW25DimLin", "GetProperty");
    Graphic* dimension = Linear();
    const uint32_t base = static_cast<uint32_t>(Base("KDW25DimLin"));
    double value = -1.0;
    EXPECT_EQ(get(dimension, base + 2, erg::VT_R8, &value), 1);
    EXPECT_GT(value, 0.0);
    uint32_t number = 7;
    // Local numbers start at 1, so the base itself is outside the range and is forwarded, as is
    // base + 40 beyond the 39 ids.
    EXPECT_EQ(get(dimension, base, erg::VT_UI4, &number), 0) << "the host knows no such id";
    EXPECT_EQ(get(dimension, base + 40, erg::VT_UI4, &number), 0);
    GraphicSetPenColor(dimension, 0x123456);
    // The standard id reads the graphic's own pen colour, although the plug-in has a PenColor
    // under local number 37.
    EXPECT_EQ(get(dimension, PROP_PEN_COLOR, erg::VT_UI4, &number), 1);
    EXPECT_EQ(number, 0x123456u);

    // A graphic of method 0 (or of another method) is no graphic of this method.
    Graphic* plain = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(root_, plain);
    // The id is in range but the graphic has another method, so the call must answer 0.
    EXPECT_EQ(get(plain, base + 2, erg::VT_R8, &value), 0);
    Graphic* angular = NewDimension("KDW25DimAng", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 0}});
    EXPECT_EQ(get(angular, base + 2, erg::VT_R8, &value), 0);
    // The refused read must not have created a property record in a graphic that is not this
    // method's.
    EXPECT_EQ(RecordOf(plain), nullptr);
}

TEST_F(ContractTest, PropertyNamesAreCutToTheBuffer) {
    auto name = Entry<RegenMethodPropertyNameProc>("KDW25DimLin", "PropertyName");
    Graphic* dimension = Linear();
    const uint32_t base = static_cast<uint32_t>(Base("KDW25DimLin"));
    char buffer[32];
    // The size includes the terminator and the answer does not: a buffer of 4 holds "$DI" and
    // gives 3.
    EXPECT_EQ(name(dimension, base + 2, buffer, 4), 3);
    EXPECT_STREQ(buffer, "$DI");
    EXPECT_EQ(name(dimension, base + 33, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "$$ArrowInside");
    EXPECT_EQ(name(dimension, base + 2, buffer, 0), 0);
    // A size of 1 leaves room for the terminator alone, so the result is an empty string of length
    // 0.
    EXPECT_EQ(name(dimension, base + 2, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(name(dimension, PROP_LAYER, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Layer");
}

TEST_F(ContractTest, PropertyTypesComeFromTheTable) {
    auto type = Entry<RegenMethodPropertyTypeProc>("KDW25DimRad", "PropertyType");
    Graphic* dimension = NewDimension("KDW25DimRad", {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 0}});
    const uint32_t base = static_cast<uint32_t>(Base("KDW25DimRad"));
    EXPECT_EQ(type(dimension, base + 1), 18);
    EXPECT_EQ(type(dimension, base + 2), 5);
    EXPECT_EQ(type(dimension, base + 37), 19);
    EXPECT_EQ(type(dimension, PROP_PEN_WIDTH), 5);
    // Type 0 is the answer for an id that neither the plug-in nor the host knows.
    EXPECT_EQ(type(dimension, base + 40), 0);
}

TEST_F(ContractTest, SetPropertyConvertsOrRefuses) {
    auto set = Entry<RegenMethodSetPropertyProc>("KDW25DimLin", "SetProperty");
    Graphic* dimension = Linear();
    const uint32_t base = static_cast<uint32_t>(Base("KDW25DimLin"));
    double before = R8(dimension, kDimAsz);
    // The dirty state is cleared first, so that GF_REGEN shows whether a later set marked the
    // dimension.
    GraphicSetDirty(dimension, 0);
    char text[] = "0.5";
    // Text is refused even when it reads as a number. The old value stays and no regen is asked
    // for.
    EXPECT_EQ(set(dimension, base + 2, 8 /* VT_BSTR */, text), 0);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimAsz), before);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    int32_t size = 3;
    // An integer is converted to the property's floating type, 3 to 3.0, and the change marks the
    // dimension for a regen.
    EXPECT_EQ(set(dimension, base + 2, 3 /* VT_I4 */, &size), 1);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimAsz), 3.0);
    EXPECT_TRUE(GraphicGetFields(dimension)->flags & GF_REGEN);
    uint32_t colour = 0x00FF00;
    EXPECT_EQ(set(dimension, PROP_PEN_COLOR, erg::VT_UI4, &colour), 1);
    EXPECT_EQ(GraphicGetPenColor(dimension), 0x00FF00u);
}

TEST_F(ContractTest, PropertyPageIsNotAvailableWithoutAnApplication) {
    auto page = Entry<RegenMethodGetPropPageProc>("KDW25DimDat", "GetPropPage");
    Graphic* dimension = Linear();
    // The call fails without an application, but by then the linear dimension has already been
    // switched to the method whose page was asked for.
    EXPECT_EQ(page(dimension, nullptr), 0);
    // The sheet's graphic is given the method it asked.
    EXPECT_EQ(GraphicGetFields(dimension)->regenMethod, Method("KDW25DimDat"));
    EXPECT_EQ(page(nullptr, nullptr), 0);
}

TEST_F(ContractTest, ExportsAnswerNullArgumentsWithoutHarm) {
    for (const char* key : kMethodKeys) {
        // Regen returns nothing to check, so coming back from the call is the test.
        Entry<RegenMethodRegenProc>(key, "Regen")(nullptr);
        EXPECT_EQ(Entry<RegenMethodGetPropertyProc>(key, "GetProperty")(nullptr, 1, 5, nullptr), 0) << key;
        EXPECT_EQ(Entry<RegenMethodDefaultsProc>(key, "SetDefaults")(nullptr, drawing_), 0) << key;
        EXPECT_EQ(Entry<RegenMethodDefaultsProc>(key, "UpdateDefaults")(nullptr, nullptr), 0) << key;
        Entry<RegenMethodOpenCloseProc>(key, "Open")();
        Entry<RegenMethodOpenCloseProc>(key, "Close")();
    }
}

} // namespace
} // namespace kddim::test
