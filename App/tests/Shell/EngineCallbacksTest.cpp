// What the editor does in the engine's callbacks, the system-variable accessors of the application
// object, and where autosave files go.
#include <filesystem>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Kddb.h"
#include "kddb/OleGraphic.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "platform/Profile.h"
#include "Shell/EngineCallbacks.h"
#include "Shell/KD25StatusBar.h"
#include "Shell/MainFrame.h"

namespace {

using kdwtest::AppTest;

// No graphic holds an embedded object's item in this build: every operation answers as for a
// graphic without one, and unknown operations answer -1.
TEST_F(AppTest, OleOperationsAnswerAsForAGraphicWithoutAnItem) {
    ASSERT_TRUE(Start());
    struct Case {
        int32_t operation;
        int32_t result;
    };
    const Case cases[] = {{1, -1}, {2, -1}, {3, 0}, {4, 0}, {5, -1}, {7, 0}, {8, -1}, {9, 0}, {10, -1}, {0, -1}};
    for (const Case& c : cases) {
        OleGraphicOpBlock block{};
        EXPECT_EQ(EngineOleGraphicOp(c.operation, &block), c.result) << c.operation;
    }
    // The type name: the buffer is emptied, nothing is written past a size of 0.
    char name[8] = "stale";
    OleGraphicOpBlock block{{0, reinterpret_cast<uintptr_t>(name), 1, sizeof name}};
    EXPECT_EQ(EngineOleGraphicOp(OLE_OP_TYPE_NAME, &block), 0);
    EXPECT_STREQ(name, "");
    char untouched[8] = "stale";
    OleGraphicOpBlock none{{0, reinterpret_cast<uintptr_t>(untouched), 1, 0}};
    EXPECT_EQ(EngineOleGraphicOp(OLE_OP_TYPE_NAME, &none), 0);
    EXPECT_STREQ(untouched, "stale");
    EXPECT_EQ(EngineOleGraphicOp(OLE_OP_TYPE_NAME, nullptr), 0);
    EXPECT_EQ(EngineRefreshUI(nullptr), 0);
}

// Variables whose windows do not exist yet (rulers, scroll bars, palette windows, the edit bar) or
// that need a drawing change nothing and fail nothing.
TEST_F(AppTest, VariablesWithoutTheirWindowsOrADrawingChangeNothingVisible) {
    ASSERT_TRUE(Start());
    // What the start-up drawing told (its missing template) is not what this test looks at.
    platform::DefaultHeadlessHost().ClearCalls();
    CMainFrame* frame = app->MainFrame();
    frame->show();
    for (const uint16_t id : {var::kRulers, var::kScrollBars, var::kMetrics, var::kSymbols, var::kBlocks,
                              var::kEditBar, var::kPageMargins, var::kPageColor, var::kAperture, var::kLargeButtons,
                              var::kShortMenus, var::kPaletteColor, var::kGeometricExtents}) {
        int32_t value = 0;
        ASSERT_EQ(app->GetSysInt(id, &value), 1) << id;
        EXPECT_EQ(app->SetSysInt(id, value == 0 ? 1 : 0), 1) << id;
        EXPECT_EQ(app->SetSysInt(id, value), 1) << id;
    }
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
    EXPECT_TRUE(frame->StatusBar()->isVisible());
    // A change of units in a drawing no document shows only refreshes the controls.
    Drawing* drawing = AppDrawingNew(app->GetEngineApp(), 1);
    ASSERT_NE(drawing, nullptr);
    Table* table = DrawingGetTable(drawing, "_DrawingDefaults_");
    int32_t units = 0;
    ASSERT_EQ(TableGetIntVar(table, var::kLUnits, &units), 1);
    EXPECT_EQ(TableSetIntVar(table, var::kLUnits, units + 1), 1);
    DrawingDispose(&drawing);
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
}

uint16_t SystemVariableId(const char* name) {
    for (uint16_t id = 20719; id <= 20779; ++id) {
        char text[256] = {};
        KDDBLoadString(id, text, sizeof text);
        if (std::string(text) == name)
            return id;
    }
    return 0;
}

TEST_F(AppTest, SystemVariablesByIdAndByName) {
    EXPECT_TRUE(Start());
    // By name and by id, the same entry.
    void* byName = app->GetSysVarData("$STATUSBAR");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(app->GetSysVarDataById(var::kStatusBar), byName);
    EXPECT_EQ(app->GetSysVarData("$NO_SUCH_VARIABLE"), nullptr);
    EXPECT_EQ(app->GetSysVarData(nullptr), nullptr);
    // Toggling: 1 becomes 0 and back.
    int32_t value = -1;
    EXPECT_EQ(app->ToggleSysInt(var::kStatusBar), 1);
    app->GetSysInt(var::kStatusBar, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(app->ToggleSysInt(var::kStatusBar), 1);
    app->GetSysInt(var::kStatusBar, &value);
    EXPECT_EQ(value, 1);
    // Strings and numbers.
    char path[256] = {};
    EXPECT_EQ(app->GetSysString(var::kAutoSavePath, path, sizeof path), 11); // the length
    EXPECT_STREQ(path, "..\\AutoSave");
    EXPECT_EQ(app->SetSysString(var::kAutoSavePath, "Saved"), 1);
    app->GetSysString(var::kAutoSavePath, path, sizeof path);
    EXPECT_STREQ(path, "Saved");
    const uint16_t printScale = SystemVariableId("$PRINTSCALEX");
    ASSERT_NE(printScale, 0);
    double scale = 0;
    EXPECT_EQ(app->GetSysNumeric(printScale, &scale), 1);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    // Without the engine every accessor answers 0.
    Stop();
    CKD25App idle;
    EXPECT_EQ(idle.GetSystemTable(), nullptr);
    EXPECT_EQ(idle.GetSysInt(var::kStatusBar, &value), 0);
    EXPECT_EQ(idle.SetSysInt(var::kStatusBar, 1), 0);
    EXPECT_EQ(idle.ToggleSysInt(var::kStatusBar), 0);
    EXPECT_EQ(idle.GetSysNumeric(printScale, &scale), 0);
    EXPECT_EQ(idle.GetSysString(var::kAutoSavePath, path, sizeof path), 0);
    EXPECT_EQ(idle.SetSysString(var::kAutoSavePath, "x"), 0);
    EXPECT_EQ(idle.GetSysVarData("$STATUSBAR"), nullptr);
    Vertex* vertex = VertexNewFromEx(nullptr);
    EXPECT_EQ(idle.GetSysVertex(var::kStatusBar, vertex), 0);
    VertexDispose(&vertex);
}

// Autosave files go to `$AUTOSAVEPATH` taken against the program folder, or to the program folder
// when that names nothing, with the first free "~kd<n>.asv".
TEST_F(AppTest, AutosaveFilesGoWhereTheirVariableSays) {
    std::filesystem::create_directories(folder.File("Saves"));
    ASSERT_TRUE(Start());
    const std::string programFolder = platform::ProgramFolder();
    auto folderOf = [](const std::string& path) { return std::filesystem::path(path).parent_path().generic_string(); };
    app->SetSysString(var::kAutoSavePath, "");
    EXPECT_EQ(folderOf(app->GetAutoSavePath(nullptr)), folderOf(folder.File("x")));
    EXPECT_EQ(std::filesystem::path(app->GetAutoSavePath(nullptr)).filename(), "~kd0.asv");
    app->SetSysString(var::kAutoSavePath, "NotThere");
    EXPECT_EQ(folderOf(app->GetAutoSavePath(nullptr)), folderOf(folder.File("x")));
    app->SetSysString(var::kAutoSavePath, "Saves");
    folder.Write("Saves/~kd0.asv", "taken");
    EXPECT_EQ(app->GetAutoSavePath(nullptr), folder.File("Saves/~kd1.asv"));
    EXPECT_EQ(app->GetAutoSavePath("named.asv"), folder.File("Saves/named.asv"));
    // Recording an entry and removing it again: the file goes with it, inside the folder only.
    const std::string file = folder.File("Saves/~kd0.asv");
    app->SetAutoSaveEntry(file, "*Drawing1");
    EXPECT_EQ(platform::ProfileGetString(app->SettingsPath(), "AutoSave", file.c_str(), ""), "*Drawing1");
    app->SetAutoSaveEntry(file, nullptr);
    EXPECT_EQ(platform::ProfileGetString(app->SettingsPath(), "AutoSave", file.c_str(), "gone"), "gone");
    EXPECT_FALSE(folder.Exists("Saves/~kd0.asv"));
    folder.Write("precious.kdw", "work");
    app->SetAutoSaveEntry(folder.File("precious.kdw"), nullptr);
    EXPECT_TRUE(folder.Exists("precious.kdw"));
}

} // namespace
