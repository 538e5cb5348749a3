// Start-up and shut-down of the editor in a temporary program folder, headless.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "kddb/App.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Drawing.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "platform/Dialog.h"
#include "platform/Profile.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "Document/KD25Doc.h"
#include "Document/KD25SymDocTemplate.h"
#include "Resources/ResourceIds.h"
#include "Shell/CommandLine.h"
#include "Shell/EngineCallbacks.h"
#include "Shell/KD25StatusBar.h"
#include "Shell/MainFrame.h"
#include "Shell/SettingsFile.h"

namespace {

using kdwtest::AppTest;

// Tests the command-line parser with a table of arguments, then starts and stops the real
// application in a temporary folder. What a test writes into that folder before `Start` decides
// what the application finds, and `Stop` is the moment when settings are written back, so the
// order of these calls matters. In between, tests send commands to the main frame as window
// messages and read the effect from the frame, the engine's tables or the calls recorded by the
// headless host. The folder outlives `Stop`, which is why the settings file can still be examined
// afterwards.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool defaults;
    bool regServer;
    bool unregServer;
    std::string file;
    bool quiet;
};

// A switch counts only with a dash and as the whole argument, in upper or lower case; anything
// else is taken as a file. Thus "-Defaultsx" and "/Defaults" are both files. Any argument at all
// makes the start quiet, so the last field is false only for the empty list.
const ArgsCase kArgsCases[] = {
    {"nothing", {}, false, false, false, "", false},
    {"defaults", {"-Defaults"}, true, false, false, "", true},
    {"defaults in any case", {"-defaults"}, true, false, false, "", true},
    {"a path holding /Defaults is a file", {"/home/me/Defaults/plan.kdw"}, false, false, false,
     "/home/me/Defaults/plan.kdw", true},
    {"a path holding /regserver is a file", {"/srv/regserver"}, false, false, false, "/srv/regserver", true},
    {"a file named -x", {"-x"}, false, false, false, "-x", true},
    {"a switch must be the whole argument", {"-Defaultsx"}, false, false, false, "-Defaultsx", true},
    {"a slash is no switch", {"/Defaults"}, false, false, false, "/Defaults", true},
    {"register", {"-RegServer"}, false, true, false, "", true},
    {"unregister", {"-UNREGSERVER"}, false, false, true, "", true},
    {"a switch and a file", {"-Defaults", "plan.kdw"}, true, false, false, "plan.kdw", true},
    {"only the first file opens", {"a.kdw", "b.kdw"}, false, false, false, "a.kdw", true},
};

// GoogleTest finds this function through the argument's namespace and prints the case's name
// instead of its raw bytes. It must therefore stay in the same namespace as the struct.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, SwitchesAreWholeArguments) {
    const ArgsCase& c = GetParam();
    const CommandLineInfo info = ParseCommandLine(c.args);
    EXPECT_EQ(info.defaults, c.defaults);
    EXPECT_EQ(info.regServer, c.regServer);
    EXPECT_EQ(info.unregServer, c.unregServer);
    EXPECT_EQ(info.file, c.file);
    EXPECT_EQ(info.IsQuietStart(), c.quiet);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kArgsCases),
                         [](const ::testing::TestParamInfo<ArgsCase>& info) {
                             std::string name;
                             // Test names may not hold blanks or punctuation, so "a file named -x"
                             // becomes "a_file_named__x". The cast is needed because `isalnum` is
                             // undefined for negative characters. Two cases whose names differ
                             // only in punctuation would collide.
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(AppTest, FirstStartWritesTheSettingsFileFromTheResource) {
    ASSERT_FALSE(folder.Exists("KDW30.INI"));
    ASSERT_TRUE(Start());
    // The file must match the default text byte for byte, so nothing else may be written into it
    // during the start.
    EXPECT_EQ(folder.Read("KDW30.INI"), DefaultSettingsText());
    EXPECT_EQ(app->SettingsPath(), folder.File("KDW30.INI"));
    EXPECT_EQ(app->GetProfileString("KDTips", "TipsFile"), "TIPFILE.TXT");
}

TEST_F(AppTest, StartsTheEngineWithItsCallbacks) {
    ASSERT_TRUE(Start());
    App* engine = app->GetEngineApp();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(GetEngineApp(), engine);
    const AppCallbacks* callbacks = AppGetCallbacks(engine);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->progressStart, &EngineProgressBegin);
    EXPECT_EQ(callbacks->progressStep, &EngineProgressStep);
    EXPECT_EQ(callbacks->progressEnd, &EngineProgressEnd);
    EXPECT_EQ(callbacks->variableChanged, &EngineVariableChanged);
    EXPECT_EQ(callbacks->defaultTreeChanged, &EngineRefreshUI);
    EXPECT_EQ(callbacks->oleGraphicOp, &EngineOleGraphicOp);
    char name[64] = {};
    AppGetAppName(engine, name, sizeof name);
    EXPECT_STREQ(name, "Zandorin Edrion");
    // The engine holds the frame's window handle as a pointer, so it is compared as a number.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AppGetWindow(engine)), app->MainFrame()->Handle());
    // The colour table of the settings, the palette from it, the menus and the popup.
    EXPECT_EQ(TableCount(app->GetColorTable()), 67);
    ASSERT_NE(app->PaletteManager().Palette(), nullptr);
    // The palette has five entries besides the 67 colours of the table.
    EXPECT_EQ(app->PaletteManager().Palette()->Size(), 5u + 67u);
    EXPECT_TRUE(app->PaletteManager().IsLimited()); // true colour: no hardware palette
    ASSERT_NE(app->PopupMenu(), nullptr);
    EXPECT_EQ(app->ToolBarControls().size(), 7u);
    EXPECT_EQ(app->DragMinDistance(), 2);
    EXPECT_EQ(app->DragDelay(), 200);
    int32_t statusBar = 0;
    EXPECT_EQ(app->GetSysInt(var::kStatusBar, &statusBar), 1);
    EXPECT_EQ(statusBar, 1);
    EXPECT_EQ(app->Templates().size(), 2u);
}

TEST_F(AppTest, MainFrameCarriesTheStatusBarPanes) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    // The start-up drawing's window is maximized: its title is the window's, not the frame's.
    EXPECT_EQ(frame->windowTitle().toStdString().rfind("Zandorin Edrion 3.0", 0), 0u);
    EXPECT_EQ(frame->windowTitle().toStdString().find("Drawing1 - "), std::string::npos);
    CKD25StatusBar* bar = frame->StatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetDlgCtrlID(), 59393);
    ASSERT_EQ(bar->PaneCount(), 4);
    EXPECT_EQ(bar->GetItemID(0), 0u);
    EXPECT_EQ(bar->GetItemID(1), 59154u);
    EXPECT_EQ(bar->GetItemID(2), 57825u);
    EXPECT_EQ(bar->GetItemID(3), 59143u);
    EXPECT_EQ(bar->GetPaneText(0), "For Help, press F1");
    EXPECT_TRUE(ui::TimeService::Instance().HasTimer(bar->Handle(), 1));
    // The clock pane is kept at idle.
    frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(bar->GetPaneText(3).empty());
    // Menu 2 with its first popup "&File".
    ASSERT_FALSE(frame->menuBar()->actions().isEmpty());
    EXPECT_EQ(frame->menuBar()->actions().front()->text().toStdString(), "&File");
    // A highlighted menu item shows its prompt; leaving the menu, the idle prompt.
    frame->OnMenuSelect(57600);
    EXPECT_EQ(bar->GetPaneText(0), "Create a new drawing");
    // An id of 0 stands for no highlighted item, which is how leaving the menu is reported.
    frame->OnMenuSelect(0);
    EXPECT_EQ(bar->GetPaneText(0), "For Help, press F1");
}

TEST_F(AppTest, ReadOnlySettingsFileIsNeverRewritten) {
    // A single colour, unlike the 67 of the default settings, so the count after the start shows
    // that this file was really read.
    const std::string text = "[Color_Palette]\r\nColor1=Black,0,0,0\r\n";
    folder.Write("KDW30.INI", text);
    // Takes away write permission from everyone, the owner included. It has to follow the write
    // above.
    ASSERT_EQ(chmod(folder.File("KDW30.INI").c_str(), 0444), 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(TableCount(app->GetColorTable()), 1);
    // Stopping is when the colour table would be written back, so the text is compared only
    // afterwards.
    Stop();
    EXPECT_EQ(folder.Read("KDW30.INI"), text);
}

TEST_F(AppTest, AStartAndAStopLeaveTheSettingsAsTheyWere) {
    ASSERT_TRUE(Start());
    // Read after the start, because the file does not exist before it.
    const std::string first = folder.Read("KDW30.INI");
    Stop();
    // The colour table and the engine's sections are written back unchanged, nothing else.
    EXPECT_EQ(folder.Read("KDW30.INI"), first);
}

TEST_F(AppTest, ShutDownWritesTheColourTableBack) {
    ASSERT_TRUE(Start());
    Table* colors = app->GetColorTable();
    TableEntryCursor cursor = 0;
    // The cursor only moves forward, so the last entry is found by walking the table until an id
    // of 0 ends it. `found` always trails one step behind and keeps the last real id.
    const TableEntryID last = [&] {
        TableEntryID id = TableEntryFirst(colors, &cursor), found = id;
        while ((id = TableEntryNext(colors, &cursor)) != 0)
            found = id;
        return found;
    }();
    // The data is reached through the entry, so it is freed before the entry is deleted.
    KDDBDispose(TableEntryGetData(colors, last));
    TableEntryDelete(colors, last);
    Stop();
    const std::string settings = folder.File("KDW30.INI");
    // With one of the 67 colours deleted, number 66 is now the last.
    EXPECT_EQ(platform::ProfileGetString(settings, "Color_Palette", "Color66", ""), "White,255,255,255");
    // The deleted colour's key went too: it does not come back at the next start.
    EXPECT_EQ(platform::ProfileGetString(settings, "Color_Palette", "Color67", "none"), "none");
}

TEST_F(AppTest, QuietStartShowsNoTip) {
    ASSERT_TRUE(Start({"-Defaults"}));
    // The tip is posted during a start, so the events must run to give it a chance to appear. No
    // dialog is announced to the runner here.
    QCoreApplication::processEvents();
}

TEST_F(AppTest, UserStartShowsTheTipOfTheDayAfterTheStart) {
    // The name matches the `TipsFile` entry of the default settings, and the file must be there
    // before the start.
    folder.Write("TIPFILE.TXT", "1\nThe only tip.\n");
    bool shown = false;
    // Announced before the start, so that the handler is ready when the tip opens. It notes the
    // dialog and ends it at once, or the modal loop would wait for a user.
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            shown = true;
            dialog.EndDialog(2);
        },
        4660);
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(shown); // posted: it comes once the event loop runs
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
}

// The start reports false and never gets as far as a main frame.
TEST_F(AppTest, RegistrationSwitchEndsTheStart) {
    EXPECT_FALSE(Start({"-RegServer"}));
    EXPECT_EQ(app->MainFrame(), nullptr);
}

TEST_F(AppTest, CommandsNotBuiltYetSayso) {
    ASSERT_TRUE(Start());
    // Without a drawing window the drawing commands reach the application.
    app->DrawingTemplate()->CloseAllDocuments(false);
    CMainFrame* frame = app->MainFrame();
    struct Case {
        unsigned id;
        const char* text;
    };
    const Case cases[] = {
        {57607, "Print is not available yet."},
        {32798, "Single Line is not available yet."},
        {39234, "Program Setup is not available yet."},
        {38002, "The help file is not available in this version."},
    };
    for (const Case& c : cases) {
        // Clears the record in each round, so that the comparison sees only the message of this
        // command.
        platform::DefaultHeadlessHost().ClearCalls();
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(c.id, 0), 0);
        EXPECT_EQ(kdwtest::MessageTexts(), std::vector<std::string>{c.text}) << c.id;
    }
    // Esc with nothing running has nothing to stop: no message, also through its key.
    platform::DefaultHeadlessHost().ClearCalls();
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdCancel, 0), 0);
    app->InstallHooks();
    frame->show();
    frame->setFocus();
    QTest::keyClick(frame, Qt::Key_Escape);
    QTest::keyClick(frame, Qt::Key_F5);
    // The record covers the Cancel command and both keys. The one message from F5 proves that keys
    // do arrive, which gives the silence of Escape its meaning.
    EXPECT_EQ(kdwtest::MessageTexts(), std::vector<std::string>{"Redraw is not available yet."});
    // Enabled in the menus, so that they can be chosen; the objects' own commands stay disabled.
    ui::CmdUI print(57607);
    frame->OnCmdMsg(57607, ui::kCnUpdateCommandUI, &print);
    // `Handled` is checked as well, since the enabled state alone would not show that anything
    // answered the query.
    EXPECT_TRUE(print.Handled() && print.IsEnabled());
    EXPECT_FALSE(frame->OnCmdMsg(57872, ui::kCnCommandProbe, nullptr));
}

TEST_F(AppTest, StatusBarCommandFollowsItsVariable) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->MainFrame();
    // A child of a hidden window is never visible in Qt, so the frame must be shown before the
    // status bar can be judged.
    frame->show();
    ASSERT_TRUE(frame->StatusBar()->isVisible());
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdViewStatusBar, 0), 0);
    int32_t value = -1;
    app->GetSysInt(var::kStatusBar, &value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(frame->StatusBar()->isVisible()); // through the variable-changed callback
    // The same command a second time switches the bar back on.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdViewStatusBar, 0), 0);
    EXPECT_TRUE(frame->StatusBar()->isVisible());
}

TEST_F(AppTest, TextFormatAndExternalJustifyKeepTheirLowBitsTogether) {
    ASSERT_TRUE(Start());
    app->DrawingTemplate()->CloseAllDocuments(false);
    EXPECT_EQ(app->GetActiveDocument(), nullptr);
    // Made directly in the engine and without a document, so the test has to dispose of it at the
    // end.
    Drawing* drawing = AppDrawingNew(app->GetEngineApp(), 1);
    ASSERT_NE(drawing, nullptr);
    Table* table = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(table, nullptr);
    // The two variables share their low bits and each keeps its own high ones. Setting the format
    // to 0x22 turns the justification 0x10 into 0x12. Setting the justification to 0x11 then turns
    // the format 0x22 into 0x21.
    ASSERT_TRUE(TableSetIntVar(table, var::kExternalJustify, 0x10));
    ASSERT_TRUE(TableSetIntVar(table, var::kTextFormat, 0x22));
    int32_t justify = 0, format = 0;
    TableGetIntVar(table, var::kExternalJustify, &justify);
    TableGetIntVar(table, var::kTextFormat, &format);
    EXPECT_EQ(justify, 0x12);
    EXPECT_EQ(format, 0x22);
    ASSERT_TRUE(TableSetIntVar(table, var::kExternalJustify, 0x11));
    TableGetIntVar(table, var::kTextFormat, &format);
    EXPECT_EQ(format, 0x21);
    DrawingDispose(&drawing);
}

// With all documents closed, each lookup must answer null and not a pointer left over from the
// closed start-up drawing.
TEST_F(AppTest, LookupsAnswerNothingWhileThereIsNothing) {
    ASSERT_TRUE(Start());
    app->DrawingTemplate()->CloseAllDocuments(false);
    EXPECT_EQ(app->GetActiveDocument(), nullptr);
    EXPECT_EQ(app->GetActiveView(), nullptr);
    EXPECT_EQ(app->GetActiveDrawing(), nullptr);
    EXPECT_EQ(app->FindSymbolTemplateView(), nullptr);
    // A symbol document without a frame (as the symbol library opens it) has no view to find.
    CKD25Doc* symbols = app->SymbolTemplate()->OpenSymbolDocument("", false, true);
    ASSERT_NE(symbols, nullptr);
    EXPECT_EQ(app->FindSymbolTemplateView(), nullptr);
    // The document has no frame whose closing would end it, so it is closed by hand.
    symbols->OnCloseDocument();
    EXPECT_EQ(app->CurrentToolAccepts(35999), 0);
    EXPECT_EQ(app->GetSnapMode(), 4097u);
    EXPECT_EQ(app->GetProductTitle(), "Zandorin Edrion");
    EXPECT_EQ(app->GetMessageString(57600), "Create a new drawing");
}

} // namespace
