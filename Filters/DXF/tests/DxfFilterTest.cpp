// The filter's entry points: the plug-in's exports as the engine's filter host loads them, check,
// read and explain, the report of what an import left out, and a file opened through the host.
#include "DxfTestSupport.h"

#include "kddb/FileFilter.h"

#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <cstring>

namespace dxf::test {
namespace {

// Calls the plug-in's functions directly, without loading the module, on the drawing, root and app
// of the DxfTest fixture. DxfRead answers with the number of entities read or with a failure code.
class Filter : public DxfTest {};

// A non-null archive argument is refused with -1 before the file is looked for: the same missing
// file gives -2 once the argument is null.
TEST_F(Filter, CheckAndReadRefuseArchives) {
    int archive = 0;
    EXPECT_EQ(DxfCheck("a.dxf", &archive), -1);
    EXPECT_EQ(DxfCheck("missing.dxf", nullptr), 0); // the file is not opened
    EXPECT_EQ(DxfRead(folder_.File("missing.dxf").c_str(), &archive, root_, drawing_, app_), -1);
    EXPECT_EQ(DxfRead(folder_.File("missing.dxf").c_str(), nullptr, root_, drawing_, app_), -2);
}

// The file is well formed, so both refusals come from the arguments alone: first no drawing at
// all, then a drawing for which no root was given or set.
TEST_F(Filter, TheContextNeedsADrawingWithARoot) {
    std::string path = WriteFile(EntitiesFile(Groups({{0, "LINE"}})));
    EXPECT_EQ(DxfRead(path.c_str(), nullptr, nullptr, nullptr, app_), kResultNoDrawing);
    Drawing* bare = DrawingNew();
    EXPECT_EQ(DxfRead(path.c_str(), nullptr, nullptr, bare, app_), kResultNoRoot);
    DrawingDispose(&bare);
}

TEST_F(Filter, ExplainGivesTheTextAndTheLineTheReadStoppedAt) {
    std::string text = Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {0, "HATCH"}});
    EXPECT_EQ(DxfRead(WriteFile(text).c_str(), nullptr, root_, drawing_, app_), kResultStructure);
    EXPECT_EQ(LastLineRead(), 10u);
    host_.ClearCalls();
    char buffer[256];
    int32_t length = DxfExplain(kResultStructure, buffer, sizeof buffer);
    std::string expected = platform::LoadStringText(kFilterModule, 7);
    ASSERT_FALSE(expected.empty());
    // The returned length covers the resource text only; the line suffix is in the buffer and the
    // message box but is not counted.
    EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected + "   Line 10");
    auto boxes = host_.CallsNamed("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[0], expected + "   Line 10");
    EXPECT_EQ(boxes[0].args[1], "Reading Complete");
    struct Case {
        int32_t code;
        unsigned text;
    } cases[] = {{-2, 2}, {-3, 3}, {-4, 4}, {-6, 6}, {-7, 7}, {-9, 9}, {-10, 15}, {-1, 1}, {-11, 1}, {0, 1}};
    for (const Case& c : cases) {
        DxfExplain(c.code, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), platform::LoadStringText(kFilterModule, c.text) + "   Line 10") << c.code;
    }
    char small[12];
    // A text too long for the buffer is cut to 11 characters plus the terminating zero; a null
    // buffer gives length 0 whatever size is passed with it.
    DxfExplain(kResultCancelled, small, sizeof small);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_EQ(DxfExplain(kResultCancelled, nullptr, 10), 0);
}

TEST_F(Filter, AnImportThatLeavesEntitiesOutSaysSoOnceWhenItEnds) {
    IgnoreUnknown();
    std::string text = EntitiesFile(Groups({{0, "LINE"}, {11, "1"}, {0, "LWPOLYLINE"}, {90, "2"}, {0, "HATCH"},
                                            {0, "LWPOLYLINE"}, {0, "CIRCLE"}, {40, "0"}}));
    host_.ClearCalls();
    // Entities left out still count as read: one LINE is converted and four others are not, which
    // makes 5. The CIRCLE is a known type, left out for its radius of 0.
    EXPECT_EQ(DxfRead(WriteFile(text).c_str(), nullptr, root_, drawing_, app_), 5);
    auto boxes = host_.CallsNamed("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[1], "DXF File Import");
    EXPECT_NE(boxes[0].args[0].find("4 entities were left out"), std::string::npos) << boxes[0].args[0];
    EXPECT_NE(boxes[0].args[0].find("2 LWPOLYLINE"), std::string::npos);
    EXPECT_NE(boxes[0].args[0].find("1 HATCH"), std::string::npos);
    EXPECT_NE(boxes[0].args[0].find("1 CIRCLE"), std::string::npos);
    // Nothing left out, or a failed read: no report.
    host_.ClearCalls();
    EXPECT_EQ(DxfRead(WriteFile(EntitiesFile(Groups({{0, "LINE"}}))).c_str(), nullptr, root_, drawing_, app_), 1);
    EXPECT_TRUE(host_.CallsNamed("MessageBox").empty());
    // The HATCH would be reported, since unknown entities are still ignored here, but the missing
    // EOF makes the read fail and the failure suppresses the report.
    EXPECT_EQ(DxfRead(WriteFile(Section("ENTITIES", Groups({{0, "HATCH"}}))).c_str(), nullptr, root_, drawing_, app_),
              kResultTruncated);
    EXPECT_TRUE(host_.CallsNamed("MessageBox").empty());
}

// The plug-in as the engine's filter host loads it: by name from the program folder.
class FilterModule : public DxfTest {
protected:
    // The folder is set after the base fixture is up and reset before it goes down, so the setting
    // does not reach tests of other fixtures.
    void SetUp() override {
        DxfTest::SetUp();
        platform::SetProgramFolder(KDW_BIN_DIR);
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        DxfTest::TearDown();
    }
};

TEST_F(FilterModule, ExportsItsEntryPoints) {
    platform::Module* module = platform::ModuleLoad("KDDXF32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    auto check = reinterpret_cast<FilterCheckProc>(platform::ModuleSymbol(module, "DXFCHECK"));
    auto read = reinterpret_cast<FilterReadProc>(platform::ModuleSymbol(module, "DXFREAD"));
    auto explain = reinterpret_cast<FilterExplainProc>(platform::ModuleSymbol(module, "DXFEXPLAIN"));
    // The pointers are called below, so a missing export has to end the test here.
    ASSERT_TRUE(check && read && explain);
    std::string path = WriteFile(EntitiesFile(Groups({{0, "LINE"}, {11, "1"}})));
    EXPECT_EQ(check(path.data(), nullptr), 0);
    EXPECT_EQ(read(path.data(), nullptr, root_, drawing_, app_, 0, 0), 1);
    char text[256];
    EXPECT_GT(explain(-2, text, sizeof text), 0);
    // The three procedures live in the module, so it is freed only after the last call through
    // them.
    platform::ModuleFree(module);
}

TEST_F(FilterModule, TheHostOpensADxfFileThroughTheFilter) {
    // The upper-case extension checks that the host finds the filter regardless of case. On
    // success the message buffer receives the name of the filter module.
    std::string path = WriteFile(EntitiesFile(Groups({{0, "LINE"}, {11, "1"}})), "plan.DXF");
    char message[256] = "";
    ASSERT_EQ(GraphicFileOpen(root_, drawing_, app_, path.data(), nullptr, message, sizeof message, 1), 1) << message;
    EXPECT_EQ(std::string(message), "KDDXF32.dll");
    EXPECT_EQ(ModelSpace().size(), 1u);
    // A file the filter cannot read: the host's failure message holds the filter's text.
    std::string broken = WriteFile(Section("ENTITIES", Groups({{0, "LINE"}})), "broken.dxf");
    ASSERT_EQ(GraphicFileOpen(root_, drawing_, app_, broken.data(), nullptr, message, sizeof message, 1), 0);
    EXPECT_EQ(std::string(message), platform::LoadStringText(kFilterModule, 6) + "   Line 8");
}

} // namespace
} // namespace dxf::test
