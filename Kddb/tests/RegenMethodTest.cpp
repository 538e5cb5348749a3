/*
 * Checks how regeneration methods of the KDFAKE32 plug-in are read from a settings section, opened
 * with an App, called by id and closed again. The fixture writes the section to a temporary
 * KDW30.INI, and Make creates an App over it, which loads the methods. The tests then call the
 * engine by method id and compare the results with the log the plug-in keeps. The log and the
 * property id counter both outlive an App, so the log is cleared before a stretch under test, and
 * the expected property ids assume a counter that starts at 100.
 */
#include "kddb/RegenMethod.h"
#include "kddb/Vertex.h"
#include "kddb/Matrix.h"
#include "kddb/GraphicCopy.h"

#include "Frame.h"
#include "HostInternal.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Table.h"

#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <string>

using kddb::test::TempFolder;

namespace {

// Methods in section order: ids 1 to 7. Only FakeOne (3 properties) and KDW25DblLine (7) load.
constexpr const char kSettings[] = "[RegenMethod_Table32]\n"
                                   "FakeOne=KDFAKE32.DLL, Fake Entity\n"
                                   "Missing=KDNONE32.DLL, Nothing\n"
                                   "KDW25DblLine=kdfake32.dll, \t Double Line\n"
                                   "NoComma=KDFAKE32.DLL\n"
                                   "ZeroCount=KDFAKE32.DLL, Zero\n"
                                   "NoInit=KDFAKE32.DLL, No init\n"
                                   "WithPath=../testbin/KDFAKE32.DLL, With path\n"
                                   "\n";
// The ids follow the order of the lines in kSettings, and a line whose method fails to load still
// uses up its id: Missing is 2, so KDW25DblLine is 3. A line added or moved there needs the same
// change here.
enum : TableEntryID {
    kFakeOne = 1,
    kMissing = 2,
    kDblLine = 3,
    kNoComma = 4,
    kZeroCount = 5,
    kNoInit = 6,
    kWithPath = 7
};

class RegenMethodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder must be set first, because the module name KDFAKE32 below gives no
        // folder of its own.
        platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/../testbin/");
        folder_.Write("KDW30.INI", kSettings);
        // Our own hold on the plug-in keeps its log readable after the App let it go.
        plugin_ = platform::ModuleLoad("KDFAKE32");
        ASSERT_NE(plugin_, nullptr) << platform::ModuleLastError();
        log_ = reinterpret_cast<const char* (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenLog"));
        clearLog_ = reinterpret_cast<void (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenClearLog"));
        ASSERT_TRUE(log_ && clearLog_);
    }
    void TearDown() override {
        // The App goes first, since disposing it calls the Close functions of the plug-in; then
        // the fixture gives up its own hold.
        Dispose();
        platform::ModuleFree(plugin_);
        platform::SetProgramFolder("");
    }
    App* Make() {
        clearLog_();
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        return app_; // the methods start with the App
    }
    // A test may dispose the App early, and TearDown then runs this a second time on the same
    // field.
    void Dispose() { AppDispose(&app_); }
    void* Symbol(const char* name) { return platform::ModuleSymbol(plugin_, name); }
    std::string Log() { return log_(); }

    TempFolder folder_;
    App* app_ = nullptr;
    platform::Module* plugin_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clearLog_)() = nullptr;
};

// FakeOne takes the ids 100 to 102 and KDW25DblLine 103 to 109, which leaves the counter at 110.
// Methods that fail to load take nothing from it, though they stay in the count of 7.
TEST_F(RegenMethodTest, LoadsTheMethodsOfTheSectionWithBasesFromTheCounter) {
    ASSERT_EQ(kddb::PropertyIdCounter(), 100);
    App* app = Make();
    ASSERT_NE(app, nullptr);
    // Both Open calls come after the last Init. ZeroCount gets as far as Init but is not opened,
    // and NoInit leaves no trace in the log.
    EXPECT_EQ(Log(), "FakeOne.Init;KDW25DblLine.Init;ZeroCount.Init;FakeOne.Open;KDW25DblLine.Open;");
    EXPECT_EQ(RegenMethodCount(app), 7);
    EXPECT_EQ(RegenMethodGetBaseID(app, kFakeOne), 100);
    EXPECT_EQ(RegenMethodGetBaseID(app, kDblLine), 103);
    EXPECT_EQ(kddb::PropertyIdCounter(), 110);
    for (TableEntryID absent : {kMissing, kNoComma, kZeroCount, kNoInit, kWithPath}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(RegenMethodGetBaseID(app, absent), 0);
        EXPECT_EQ(kddb::RegenMethodGetModule(app, absent), nullptr);
        EXPECT_EQ(RegenMethodDescription(app, absent, nullptr, 0), 0);
    }
    EXPECT_NE(kddb::RegenMethodGetModule(app, kFakeOne), nullptr);

    char text[64];
    EXPECT_EQ(RegenMethodDescription(app, kDblLine, text, sizeof text), 11);
    EXPECT_STREQ(text, "Double Line");
    EXPECT_EQ(RegenMethodDescription(app, 0, nullptr, 0), 8);
    // Unlike RegenMethodDescription, this call answers 0 even when it fills the buffer: for
    // FakeOne a buffer of 5 takes the four letters of Fake and the terminator.
    EXPECT_EQ(RegenMethodGetDesc(app, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(RegenMethodGetDesc(app, kFakeOne, text, 5), 0);
    EXPECT_STREQ(text, "Fake");
    EXPECT_EQ(RegenMethodName(app, 0, text, 4), 3);
    EXPECT_STREQ(text, "Int");
    EXPECT_EQ(RegenMethodName(app, kDblLine, text, sizeof text), 12);
    EXPECT_STREQ(text, "KDW25DblLine");

    // Methods are found by name and description in any case; "Internal" only as written.
    EXPECT_EQ(RegenMethodFromName(app, "KDW25DBLLINE"), kDblLine);
    EXPECT_EQ(RegenMethodFromName(app, "fakeone"), kFakeOne);
    // A method that failed to load is still found by name, but not by its description: Nothing
    // gives 0 below. Zero is the id of the internal method as well as the answer for no match.
    EXPECT_EQ(RegenMethodFromName(app, "Missing"), kMissing);
    EXPECT_EQ(RegenMethodFromName(app, "Internal"), 0);
    EXPECT_EQ(RegenMethodFromName(app, "internal"), 0);
    EXPECT_EQ(RegenMethodFromDescription(app, "DOUBLE LINE"), kDblLine);
    EXPECT_EQ(RegenMethodFromDescription(app, "Internal"), 0);
    EXPECT_EQ(RegenMethodFromDescription(app, "Nothing"), 0);

    clearLog_();
    Dispose();
    EXPECT_EQ(Log(), "FakeOne.Close;KDW25DblLine.Close;");
    EXPECT_EQ(RegenMethodCount(nullptr), 0);
    EXPECT_EQ(RegenMethodGetBaseID(nullptr, kFakeOne), 0);
}

// Bases are not handed out again after an App is gone. The first App moves the counter from 100 to
// 110, so the second gets 110 and 113 and leaves it at 120.
TEST_F(RegenMethodTest, ASecondAppContinuesTheCounter) {
    Make();
    Dispose();
    App* second = Make();
    EXPECT_EQ(RegenMethodGetBaseID(second, kFakeOne), 110);
    EXPECT_EQ(RegenMethodGetBaseID(second, kDblLine), 113);
    EXPECT_EQ(kddb::PropertyIdCounter(), 120);
}

// The results tell which entry point was reached and with what: Regen gives 11 for FakeOne and 12
// for KDW25DblLine, the metrics arguments 3 and 4 come back as 34, and the numbers 1 to 8 passed
// for the distance come back as their sum, 36.
TEST_F(RegenMethodTest, ForwardsEachCallToTheMethodOfTheId) {
    App* app = Make();
    Drawing* drawing = AppDrawingNew(app, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    GraphicAdd(root, entity);
    entity->regenMethod = kFakeOne;
    auto lastGraphic = reinterpret_cast<Graphic* (*)()>(Symbol("FakeRegenLastGraphic"));
    clearLog_();

    EXPECT_EQ(RegenMethodRegen(app, kFakeOne, loose), 0); // not in a drawing: nothing is called
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(RegenMethodRegen(app, kFakeOne, entity), 11);
    EXPECT_EQ(lastGraphic(), entity);
    EXPECT_EQ(RegenMethodRegen(app, kDblLine, entity), 12);

    int32_t value = 0;
    EXPECT_EQ(RegenMethodGetProperty(app, kFakeOne, entity, 101, 3, &value), 1);
    EXPECT_EQ(value, 202);
    value = 77;
    EXPECT_EQ(RegenMethodSetProperty(app, kFakeOne, entity, 102, 3, &value), 1);
    EXPECT_EQ(RegenMethodPropertyCount(app, kFakeOne, entity), 3);
    EXPECT_EQ(RegenMethodPropertyCount(app, kDblLine, entity), 7);
    char name[8];
    EXPECT_EQ(RegenMethodGetPropertyName(app, kFakeOne, entity, 102, name, 6), 5);
    EXPECT_STREQ(name, "Prop1");
    EXPECT_EQ(RegenMethodGetPropertyType(app, kFakeOne, entity, 101), 5);
    EXPECT_EQ(RegenMethodGetPropertyType(app, kFakeOne, entity, 102), 19);
    const char* names[] = {"SPACING", "Other"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(RegenMethodGetIDsOfNames(app, kFakeOne, entity, names, 2, 0x409, ids), 1);
    EXPECT_EQ(ids[0], 102); // the plug-in found its own base through the host
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(RegenMethodGetPropPage(app, kFakeOne, entity, nullptr), 8);
    EXPECT_EQ(RegenMethodSetDefaults(app, kFakeOne, entity, drawing), 9);
    EXPECT_EQ(RegenMethodUpdateDefaults(app, kFakeOne, entity, drawing), 10);
    EXPECT_EQ(RegenMethodGetMetrics(app, kFakeOne, 3, 4), 34);
    EXPECT_DOUBLE_EQ(RegenMethodGetDistance(app, kFakeOne, entity, 1, 2, 3, 4, 5, 6, 7, 8), 36.0);
    // Just these kinds of call leave an entry in the log; the others are proved by their results
    // above. The refused Regen of the loose graphic would show up here too.
    EXPECT_EQ(Log(),
              "FakeOne.Regen;KDW25DblLine.Regen;FakeOne.GetProperty 101 3;FakeOne.SetProperty 102 3 77;"
              "FakeOne.GetPropPage none;");

    // Missing entry points, absent methods and unknown ids call nothing.
    clearLog_();
    for (TableEntryID id : {TableEntryID(kDblLine), TableEntryID(kMissing), TableEntryID(kZeroCount),
                            TableEntryID(0), TableEntryID(99)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RegenMethodGetProperty(app, id, entity, 101, 3, &value), 0);
        EXPECT_EQ(RegenMethodGetMetrics(app, id, 1, 2), 0);
        // Without a method the answer is -1, since 0 would be a valid distance.
        EXPECT_DOUBLE_EQ(RegenMethodGetDistance(app, id, entity, 0, 0, 0, 0, 0, 0, 0, 0), -1.0);
    }
    EXPECT_EQ(RegenMethodRegen(app, kMissing, entity), 0);
    EXPECT_EQ(RegenMethodOpen(app, kZeroCount), 0);
    EXPECT_EQ(Log(), "");

    // A custom entity is regenerated through its method.
    kddb::RegenMethodRegenGraphic(entity);
    EXPECT_EQ(Log(), "FakeOne.Regen;");

    GraphicDispose(&loose);
    DrawingDispose(&drawing);
}

// The copy is scaled by 2 in all directions, and its method hears of it through SetProperty on id
// 101, which is the base 100 plus 1, with type 5 and value 2. The search leaves room for other
// calls in the log.
TEST_F(RegenMethodTest, AScaledCopyTellsItsMethodTheScale) {
    App* app = Make();
    Drawing* drawing = AppDrawingNew(app, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(root, entity);
    entity->regenMethod = kFakeOne;
    Vertex* factors = VertexNewEx(2, 2, 2);
    Matrix* scale = MatrixScale(nullptr, factors, nullptr);
    clearLog_();

    Graphic* copy = GraphicCopyEx(entity, scale, 0, GRAPHIC_COPY_SCALED);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->regenMethod, kFakeOne);
    EXPECT_NE(Log().find("FakeOne.SetProperty 101 5 2;"), std::string::npos) << Log();

    GraphicAttach(copy, nullptr);
    GraphicDispose(&copy);
    MatrixDispose(&scale);
    VertexDispose(&factors);
    DrawingDispose(&drawing);
}

// A graphic's table can be the internal one, for method 0 or a null graphic, a filled one for a
// loaded method, or null for a method that failed to load. Callers must be ready for the null.
TEST_F(RegenMethodTest, MethodTablesOfGraphics) {
    App* app = Make();
    GraphicVtbl* internal = RegenMethodInternalTable();
    // Every plug-in receives the engine's own table, which has no regeneration or page.
    EXPECT_EQ(reinterpret_cast<GraphicVtbl* (*)()>(Symbol("FakeRegenEngineTable"))(), internal);
    EXPECT_EQ(internal->Regen, nullptr);
    EXPECT_EQ(internal->GetIDsOfNames, &GraphicGetIDsOfNames);
    EXPECT_EQ(internal->GetProperty, &GraphicGetProperty);
    EXPECT_EQ(internal->SetProperty, &GraphicSetProperty);
    EXPECT_EQ(internal->PropertyCount, &GraphicPropertyCount);
    EXPECT_EQ(internal->PropertyName, &GraphicPropertyName);
    EXPECT_EQ(internal->PropertyType, &GraphicPropertyType);
    EXPECT_EQ(internal->GetPropPage, nullptr);
    EXPECT_EQ(internal->Open, nullptr);
    EXPECT_EQ(internal->GetDistance, nullptr);
    EXPECT_EQ(kddb::RegenMethodTableOfGraphic(nullptr), internal);

    Drawing* drawing = AppDrawingNew(app, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    Graphic* graphics[3];
    for (Graphic*& graphic : graphics) {
        graphic = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicAdd(root, graphic);
    }
    EXPECT_EQ(kddb::RegenMethodTableOfGraphic(graphics[0]), internal);
    graphics[0]->regenMethod = kFakeOne;
    graphics[1]->regenMethod = kDblLine;
    graphics[2]->regenMethod = kMissing;

    GraphicVtbl* first = kddb::RegenMethodTableOfGraphic(graphics[0]);
    ASSERT_NE(first, nullptr);
    // FakeOne's entries must be checked before the lookup for graphics[1], after which first shows
    // those of KDW25DblLine.
    EXPECT_EQ(reinterpret_cast<void*>(first->Regen), Symbol("FakeOneRegen"));
    EXPECT_EQ(reinterpret_cast<void*>(first->Close), Symbol("FakeOneClose"));
    EXPECT_EQ(reinterpret_cast<void*>(first->GetDistance), Symbol("FakeOneGetDistance"));
    // One shared buffer: the next call overwrites it.
    GraphicVtbl* second = kddb::RegenMethodTableOfGraphic(graphics[1]);
    EXPECT_EQ(second, first);
    EXPECT_EQ(reinterpret_cast<void*>(second->Regen), Symbol("KDW25DblLineRegen"));
    // KDW25DblLine has no GetProperty, so the slot must become null and not keep FakeOne's entry
    // from the lookup before.
    EXPECT_EQ(second->GetProperty, nullptr);
    EXPECT_EQ(kddb::RegenMethodTableOfGraphic(graphics[2]), nullptr);
    DrawingDispose(&drawing);
}

// The word is 16 bits wide, so 0x10005 is stored as its low half, 5. Setting returns the previous
// value, first 0 and at the end 5. Method 5 has no such word: setting it changes nothing and
// reading it gives 0.
TEST_F(RegenMethodTest, TheDetailWordBelongsToMethodZero) {
    App* app = Make();
    EXPECT_EQ(RegenMethodSetDetail(app, 0, 0x10005), 0);
    EXPECT_EQ(RegenMethodGetDetail(app, 0), 5);
    EXPECT_EQ(RegenMethodSetDetail(app, 5, 9), 0);
    EXPECT_EQ(RegenMethodGetDetail(app, 0), 5);
    EXPECT_EQ(RegenMethodGetDetail(app, 5), 0);
    EXPECT_EQ(RegenMethodSetDetail(app, 0, 4), 5);
}

} // namespace
