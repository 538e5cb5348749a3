/*
 * Drives the document and view layer end to end: each test gets an application object, an MDI main
 * window and one document template, and acts on them through commands, keys, menus and window
 * calls. The string, menu and accelerator tables are registered under one module name during
 * static initialization; resource id 2 serves the main window and id 3 the drawing template.
 * Command handlers append a word to the shared list handled, so a test can compare which target
 * ran and in what order. Tests that check destruction first deliver the deferred deletions by
 * hand, because no event loop is running to do it.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "platform/QtHost.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"
#include "platform/View.h"
#include "platform/WinApp.h"

namespace ui {
namespace {

// The tables are registered under this name and SetUp makes the same name the program module; the
// two must agree for the resources with ids 2 and 3 to be found.
constexpr const char kModule[] = "KdwUiTest";
// Each id from 500 to 503 has a handler in one class only, so the logged word tells which target
// was reached. A second handler for one of them would blur the routing test.
constexpr unsigned kDocCommand = 500;
constexpr unsigned kChildCommand = 501;
constexpr unsigned kMainCommand = 502;
constexpr unsigned kAppCommand = 503;
constexpr unsigned kViewCommand = 600;
constexpr unsigned kShared = 700; // handled by the view and by the application
// TestView has both a handler and an update handler for Undo, while Redo has neither, which gives
// the menu test one item that can change state and one that stays disabled.
constexpr unsigned kIdUndo = 57643;
constexpr unsigned kIdRedo = 57644;

// String 3 packs several fields divided by newlines. Its first field is empty, so the leading
// newline must stay or every later field moves up by one. The tests' titles Drawing1 and Drawing2
// build on the word given here.
const platform::StringResource kStrings[] = {
    {2, "Test App"},
    {3, "\nDrawing\nDrawing\nDrawings (*.tdw)\n.tdw\nTest.Drawing\nTest Drawing"},
};

// A menu is a flat list: kMfPopup opens a level below the item, and kMfEnd marks the last item of
// its level. File carries both flags because it is the only title on the bar, and its own items
// run on to Exit.
const MenuItem kMainMenuItems[] = {
    {kMfPopup | kMfEnd, 0, "&File"},
    {0, kIdFileNew, "&New...\tCtrl+N"},
    {0, kIdFileOpen, "&Open..."},
    {0, kIdFileMruFirst, "Recent File"},
    {kMfSeparator, 0, nullptr},
    {kMfEnd, kIdAppExit, "E&xit"},
};
// The end flags nest. More is the last item of Edit, so the kMfEnd on its second entry closes More
// and with it Edit, and the next item, Window, is back on the bar. The bar therefore reads File,
// Edit, Window, as the first test expects.
const MenuItem kDrawingMenuItems[] = {
    {kMfPopup, 0, "&File"},
    {0, kIdFileNew, "&New...\tCtrl+N"},
    {0, kIdFileClose, "&Close"},
    {0, kIdFileSave, "&Save\tCtrl+S"},
    {0, kIdFileMruFirst, "Recent File"},
    {kMfEnd, kIdAppExit, "E&xit"},
    {kMfPopup, 0, "&Edit"},
    {0, kIdUndo, "&Undo\tCtrl+Z"},
    {0, kIdRedo, "&Redo"},
    {kMfPopup | kMfEnd, 0, "&More"},
    {0, kViewCommand, "&View command"},
    {kMfEnd, kViewCommand, "View command &again"}, // one id, two texts
    {kMfPopup | kMfEnd, 0, "&Window"},
    {kMfEnd, kIdWindowCascade, "&Cascade"},
};
// The numbers tie the resources together: 2 is passed to LoadFrame and 3 to the DocTemplate, and
// the strings and accelerator tables use the same two.
const MenuTemplate kMainMenu{2, kMainMenuItems};
const MenuTemplate kDrawingMenu{3, kDrawingMenuItems};

const AccelEntry kMainAccelEntries[] = {{kFVirtKey | kFControl, 'N', kIdFileNew}};
// F5 is written as kVkF1 + 4. The entries with and without Shift lead to different commands, so
// the accelerator test also proves that modifiers must match exactly.
const AccelEntry kDrawingAccelEntries[] = {
    {kFVirtKey | kFControl, 'N', kIdFileNew},
    {kFVirtKey | kFControl, 'S', kIdFileSave},
    {kFVirtKey | kFControl, 'Z', kIdUndo},
    {kFVirtKey, kVkF1 + 4, kViewCommand},
    {kFVirtKey | kFShift, kVkF1 + 4, kAppCommand},
};
const AccelTable kMainAccel{2, kMainAccelEntries};
const AccelTable kDrawingAccel{3, kDrawingAccelEntries};

// Fills the registries from a constructor, before any test starts. g_register has to stay below
// the tables, since objects at namespace scope in one source are initialized in the order of their
// definitions.
struct Register {
    Register() {
        platform::RegisterStringResources(kModule, kStrings, std::size(kStrings));
        RegisterMenu(kModule, kMainMenu);
        RegisterMenu(kModule, kDrawingMenu);
        RegisterAccelTable(kModule, kMainAccel);
        RegisterAccelTable(kModule, kDrawingAccel);
    }
} g_register;

// Shared by all the test targets. Closing documents in TearDown also appends to it, so SetUp
// clears it for the next test.
std::vector<std::string> handled;

class TestDoc : public Document {
public:
    // Logs the destruction, so that a test can tell a document that was deleted from one that was
    // only closed or hidden.
    ~TestDoc() override { handled.push_back("doc deleted"); }
    // Replaces the base method entirely, so it has to clear the modified flag itself. The closing
    // test gets here by answering Yes.
    bool OnSaveDocument(const std::string& path) override {
        std::ofstream(path) << "saved";
        SetModifiedFlag(false);
        return true;
    }
    void OnDoc() { handled.push_back("doc"); }

protected:
    // The map names the base class's map as its parent, so commands of Document are still found.
    // Both objects are static because the caller receives a pointer that has to outlive the call.
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {ui::OnCommand<&TestDoc::OnDoc>(kDocCommand)};
        static const CommandMap kMap{Document::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class TestView : public View {
public:
    // Keeps the number of draws and the last clip box for the redraw test. The red square covers
    // 10 to 30 both ways, so pixel (20, 20) is red and (40, 40) keeps the background.
    void OnDraw(platform::DeviceContext& dc) override {
        ++draws;
        dc.GetClipBox(&lastClip);
        const platform::BrushPtr red = platform::CreateSolidBrush(platform::Rgb(255, 0, 0));
        dc.FillRect({10, 10, 30, 30}, red.get());
    }
    // Records the hint before the base class reacts to it. The third argument is dropped and null
    // goes on to the base, as no test here uses a hint object.
    void OnUpdate(View* sender, intptr_t hint, void*) override {
        updates.push_back(hint);
        View::OnUpdate(sender, hint, nullptr);
    }
    void OnViewCommand() { handled.push_back("view"); }
    void OnShared() { handled.push_back("view shared"); }
    // Ties Undo to the modified flag, which a test can switch through SetModifiedFlag. The null
    // test comes first because the second half reads through the pointer.
    void OnUpdateUndo(CmdUI& ui) { ui.Enable(GetDocument() != nullptr && GetDocument()->IsModified()); }
    int draws = 0;
    platform::Rect lastClip;
    std::vector<intptr_t> updates;

protected:
    // Undo runs the same handler as kViewCommand, so Ctrl+Z and F5 both log "view". kViewCommand
    // has no update handler and is enabled merely because a handler exists.
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnCommand<&TestView::OnViewCommand>(kViewCommand),
            ui::OnCommand<&TestView::OnShared>(kShared),
            ui::OnCommand<&TestView::OnViewCommand>(kIdUndo),
            ui::OnUpdate<&TestView::OnUpdateUndo>(kIdUndo),
        };
        static const CommandMap kMap{View::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class TestChild : public MDIChildWnd {
public:
    void OnChild() { handled.push_back("child"); }

protected:
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {ui::OnCommand<&TestChild::OnChild>(kChildCommand)};
        static const CommandMap kMap{MDIChildWnd::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class TestMain : public MDIFrameWnd {
public:
    void OnMain() { handled.push_back("main"); }

protected:
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {ui::OnCommand<&TestMain::OnMain>(kMainCommand)};
        static const CommandMap kMap{MDIFrameWnd::GetCommandMap(), kEntries};
        return &kMap;
    }
};

// The last target in the tested chain. It handles kShared as the view does, so "app shared"
// appears only when no view has answered first.
class TestApp : public WinApp {
public:
    TestApp() : WinApp("Test App") {}
    void OnApp() { handled.push_back("app"); }
    void OnShared() { handled.push_back("app shared"); }

protected:
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnCommand<&TestApp::OnApp>(kAppCommand),
            ui::OnCommand<&TestApp::OnShared>(kShared),
        };
        static const CommandMap kMap{WinApp::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class DocViewTest : public testing::WindowTest {
protected:
    // The order counts. The module name and host are set before any window is made, the profile
    // file is named before the settings are read from it, and the template is added before the
    // frame loads.
    void SetUp() override {
        WindowTest::SetUp();
        handled.clear();
        SetProgramModule(kModule);
        platform::InstallHost(&host);
        ASSERT_TRUE(folder.isValid());
        app.SetProfileFile(folder.filePath("test.ini").toStdString());
        app.LoadStdProfileSettings(4);
        app.InstallHooks();
        // Three factories let the template create the test's own document, child frame and view.
        // NewDoc and ViewOf cast down to these types without a check, so the factories must keep
        // returning them.
        app.AddDocTemplate(new DocTemplate(
            3, [] { return new TestDoc; }, [] { return new TestChild; }, [] { return new TestView; }));
        main = new TestMain;
        app.SetMainWindow(main);
        ASSERT_TRUE(main->LoadFrame(2));
        // A fixed size gives the child windows a known room to open and cascade in.
        main->resize(640, 480);
        main->show();
    }
    // Takes things down in reverse: documents close while the main window still exists, then the
    // window goes, and the queued deletions run while the host is still installed. Moving
    // InstallHost(nullptr) up would make those destructors run without it.
    void TearDown() override {
        app.CloseAllDocuments(true);
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::InstallHost(nullptr);
        SetProgramModule("");
        WindowTest::TearDown();
    }
    DocTemplate& Template() { return *app.Templates().front(); }
    // An empty path asks the template for a new, untitled document instead of opening a file.
    TestDoc* NewDoc() { return static_cast<TestDoc*>(Template().OpenDocumentFile(std::string())); }
    // The document must have at least one view, since front() on an empty list is undefined.
    TestView* ViewOf(Document* doc) { return static_cast<TestView*>(doc->Views().front()); }
    std::vector<std::string> MenuTitles() {
        std::vector<std::string> titles;
        for (QAction* action : main->menuBar()->actions())
            titles.push_back(ToCp1252(action->text()));
        return titles;
    }
    // A null parent means the menu bar. The title is compared with its ampersand, so "&Edit" is
    // found and "Edit" is not; the result is null when no popup has that title.
    QMenu* Popup(QMenu* parent, const char* title) {
        const QList<QAction*> actions = parent != nullptr ? parent->actions() : main->menuBar()->actions();
        for (QAction* action : actions) {
            if (action->menu() != nullptr && action->text() == QString::fromLatin1(title))
                return action->menu();
        }
        return nullptr;
    }
    // Returns the first match only. For an id with two texts, such as kViewCommand, the second
    // action has to be taken by its position.
    QAction* ActionIn(QMenu* menu, unsigned id) {
        for (QAction* action : menu->actions()) {
            if (CommandActions::IdOf(action) == id)
                return action;
        }
        return nullptr;
    }
    // Emitting the signal runs the update that goes with showing a menu, without popping it up and
    // waiting for the user.
    void Show(QMenu* menu) { emit menu->aboutToShow(); }

    TestApp app;
    QtHost host;
    QTemporaryDir folder;
    TestMain* main = nullptr;
};

TEST_F(DocViewTest, NewDocumentsGetTitlesFramesAndTheTemplatesMenu) {
    EXPECT_EQ(MenuTitles(), (std::vector<std::string>{"&File"}));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Test App"));
    TestDoc* first = NewDoc();
    ASSERT_NE(first, nullptr);
    TestDoc* second = NewDoc();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetTitle(), "Drawing1");
    EXPECT_EQ(second->GetTitle(), "Drawing2");
    ASSERT_EQ(main->Children().size(), 2u);
    EXPECT_EQ(main->MDIGetActive(), second->Frames().front());
    EXPECT_EQ(main->GetActiveDocument(), second);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Test App - Drawing2"));
    EXPECT_EQ(MenuTitles(), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(ViewOf(second)->updates, (std::vector<intptr_t>{0})); // the initial update

    // Activating the older child must move the active document and the title bar along with it,
    // not just the window order.
    main->MDIActivate(static_cast<MDIChildWnd*>(first->Frames().front()));
    EXPECT_EQ(main->GetActiveDocument(), first);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Test App - Drawing1"));

    // The Window menu lists the children, the active one checked.
    QMenu* window = Popup(nullptr, "&Window");
    ASSERT_NE(window, nullptr);
    Show(window);
    // The ids count up from kIdFirstMdiChild in the order of the children, so the first drawing
    // has the base id and the second the next one.
    QAction* one = ActionIn(window, kIdFirstMdiChild);
    QAction* two = ActionIn(window, kIdFirstMdiChild + 1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->text(), QStringLiteral("&1 Drawing1"));
    EXPECT_TRUE(one->isChecked());
    EXPECT_FALSE(two->isChecked());
    two->trigger();
    EXPECT_EQ(main->GetActiveDocument(), second);

    // With the last child gone the frame shows its own menu again.
    app.CloseAllDocuments(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(MenuTitles(), (std::vector<std::string>{"&File"}));
    // One entry per document: closing both destroys each exactly once.
    EXPECT_EQ(handled, (std::vector<std::string>{"doc deleted", "doc deleted"}));
}

TEST_F(DocViewTest, ChildWindowsOpenAndCascadeAtAUsableSize) {
    TestDoc* first = NewDoc();
    TestDoc* second = NewDoc();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const QSize client = main->MdiArea()->viewport()->size();
    // Each child must be at least half the client area both ways and lie wholly inside it. In a
    // client area 600 wide, for example, a child must be 300 or wider. The text passed in tells
    // which of the two rounds failed.
    auto check = [&](const char* when) {
        for (TestDoc* doc : {first, second}) {
            const QRect sub = static_cast<MDIChildWnd*>(doc->Frames().front())->SubWindow()->geometry();
            EXPECT_GE(sub.width(), client.width() / 2) << when;
            EXPECT_GE(sub.height(), client.height() / 2) << when;
            EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(sub)) << when;
        }
    };
    check("opened");
    main->OnWindowCascade();
    check("cascaded");
    // Two windows of good size lying exactly on top of each other would pass the check above, so
    // their corners are compared as well.
    const QRect a = static_cast<MDIChildWnd*>(first->Frames().front())->SubWindow()->geometry();
    const QRect b = static_cast<MDIChildWnd*>(second->Frames().front())->SubWindow()->geometry();
    EXPECT_NE(a.topLeft(), b.topLeft()) << "cascaded windows are offset";
}

TEST_F(DocViewTest, ACommandReachesTheFirstTargetOfTheChainThatHandlesIt) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    struct Case {
        unsigned id;
        std::vector<std::string> log;
    };
    // Every id goes to the same main window, which has to pass it down the chain. kShared has two
    // handlers and must stop at the view; 9999 has none, so the log stays empty and SendMessage
    // returns 0.
    const Case cases[] = {
        {kViewCommand, {"view"}}, {kDocCommand, {"doc"}},          {kChildCommand, {"child"}},
        {kMainCommand, {"main"}}, {kAppCommand, {"app"}},          {kShared, {"view shared"}},
        {9999, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        handled.clear();
        const bool done = main->SendMessage(kWmCommand, MakeWParam(c.id, 0), 0) != 0;
        EXPECT_EQ(done, !c.log.empty());
        EXPECT_EQ(handled, c.log);
    }
    // Without a document the view's handlers are not in the chain.
    app.CloseAllDocuments(false);
    // Closing the document has just logged "doc deleted", which would spoil the comparison below.
    handled.clear();
    main->SendMessage(kWmCommand, MakeWParam(kShared, 0), 0);
    EXPECT_EQ(handled, (std::vector<std::string>{"app shared"}));
}

TEST_F(DocViewTest, MenusAreUpdatedWhenTheyShow) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    QMenu* edit = Popup(nullptr, "&Edit");
    ASSERT_NE(edit, nullptr);
    Show(edit);
    EXPECT_FALSE(ActionIn(edit, kIdUndo)->isEnabled()); // the update handler: not modified
    EXPECT_FALSE(ActionIn(edit, kIdRedo)->isEnabled()); // nobody handles it
    // The menu is shown again after the change because the update handler is asked as the menu
    // shows. With the flag set, OnUpdateUndo enables the item.
    doc->SetModifiedFlag();
    Show(edit);
    EXPECT_TRUE(ActionIn(edit, kIdUndo)->isEnabled());
    // One id given two texts has two actions, updated alike.
    QMenu* more = Popup(edit, "&More");
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->actions().size(), 2);
    EXPECT_NE(more->actions()[0], more->actions()[1]);
    // Actions are kept by id and text together, so the frame must find both entries when it
    // updates or enables the command.
    EXPECT_EQ(main->Actions().ActionsOf(kViewCommand).size(), 2u);
    Show(more);
    EXPECT_TRUE(more->actions()[1]->isEnabled());
    // An action runs its command through the chain.
    handled.clear();
    more->actions()[1]->trigger();
    EXPECT_EQ(handled, (std::vector<std::string>{"view"}));
}

TEST_F(DocViewTest, AcceleratorsRunCommandsUnlessTheirMenuItemIsDisabled) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    TestView* view = ViewOf(doc);
    // The key events are sent to the view, and from there the accelerators of the active drawing
    // have to pick them up.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);
    QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); // Undo is disabled: nothing happens
    EXPECT_EQ(handled, (std::vector<std::string>{"view", "app"}));
    doc->SetModifiedFlag();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(handled, (std::vector<std::string>{"view", "app", "view"}));
    // Ctrl+N is in both tables; the drawing's serves while a drawing is active.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    // The count goes from one to two: the key ran the New command once, although both tables list
    // it.
    EXPECT_EQ(Template().Documents().size(), 2u);

    // No accelerator of the main window while a modal loop runs.
    handled.clear();
    {
        // The scope counts as a modal loop until the closing brace. Ctrl+N goes to a separate
        // window meanwhile, and the document count must stay at two.
        ModalScope modal;
        QWidget other;
        other.show();
        other.setFocus();
        QTest::keyClick(&other, Qt::Key_N, Qt::ControlModifier);
    }
    EXPECT_EQ(Template().Documents().size(), 2u);
}

TEST_F(DocViewTest, VirtualKeysOfQtKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned vk;
    };
    // The keypad modifier decides between two codes for one Qt key: Key_7 gives '7' without it and
    // 0x67 with it. A shifted symbol goes back to the key that carries it, so the exclamation mark
    // gives '1'.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},          {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_7, Qt::KeypadModifier, 0x67},     {Qt::Key_Plus, Qt::KeypadModifier, kVkAdd},
        {Qt::Key_Minus, Qt::KeypadModifier, kVkSubtract}, {Qt::Key_Minus, Qt::NoModifier, kVkOemMinus},
        {Qt::Key_F12, Qt::NoModifier, kVkF1 + 11}, {Qt::Key_Escape, Qt::NoModifier, kVkEscape},
        {Qt::Key_Backspace, Qt::NoModifier, kVkBack}, {Qt::Key_Home, Qt::NoModifier, kVkHome},
        {Qt::Key_Delete, Qt::NoModifier, kVkDelete}, {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(VirtualKeyFromQt(&event), c.vk) << c.key;
    }
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier);
    const Msg msg = MsgFromKeyEvent(nullptr, &alt, true);
    EXPECT_EQ(msg.message, kWmSysKeyDown);
    // The low word holds a repeat count of 1, and bit 29 is the flag Windows sets while Alt is
    // down, which makes 0x20000001 in all.
    EXPECT_EQ(static_cast<uint32_t>(msg.lparam), 1u | (1u << 29));
}

TEST_F(DocViewTest, AllViewsButTheSenderHearOfAChange) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    // A second frame on the same document brings a second view, so the document has two listeners.
    FrameWnd* second = Template().CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    Template().InitialUpdateFrame(second, doc, true);
    ASSERT_EQ(doc->Views().size(), 2u);
    auto* a = static_cast<TestView*>(doc->Views()[0]);
    auto* b = static_cast<TestView*>(doc->Views()[1]);
    // Opening the frames has already sent initial updates; clearing them leaves only the hints
    // sent below.
    a->updates.clear();
    b->updates.clear();
    doc->UpdateAllViews(a, 3);
    EXPECT_TRUE(a->updates.empty());
    EXPECT_EQ(b->updates, (std::vector<intptr_t>{3}));
    doc->UpdateAllViews(nullptr, 5);
    EXPECT_EQ(a->updates, (std::vector<intptr_t>{5}));
    // With two frames on one document, the title gains a number to tell them apart.
    EXPECT_EQ(ToCp1252(second->windowTitle()), "Drawing1:2");
}

TEST_F(DocViewTest, ClosingAModifiedDrawingAsksToSave) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    auto* child = static_cast<MDIChildWnd*>(doc->Frames().front());
    // The answer is queued before the window closes, because the question comes up inside close().
    // Cancel must leave the document open.
    runner.ExpectMessageBox(platform::kIdCancel);
    child->SubWindow()->close(); // the close box
    EXPECT_EQ(Template().Documents().size(), 1u);
    ASSERT_EQ(runner.MessageBoxes().size(), 1u);
    EXPECT_EQ(runner.MessageBoxes()[0], "Test App: Save changes to Drawing1?");

    // Yes saves under a name the user gives, which joins the recent files.
    const std::string path = folder.filePath("one.tdw").toStdString();
    // The drawing has no path yet, so Yes leads on to the file dialog and needs both answers
    // queued, in this order.
    runner.ExpectMessageBox(platform::kIdYes);
    runner.ExpectFileDialog(path);
    child->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Template().Documents().empty());
    EXPECT_EQ(handled, (std::vector<std::string>{"doc deleted"}));
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{path}));
    // Reads the profile file itself, which proves that the list was stored and not just changed in
    // memory.
    EXPECT_EQ(platform::ProfileGetString(app.ProfileFile(), "Recent File List", "File1", ""), path);
}

TEST_F(DocViewTest, TheRecentFilesFillTheFileMenu) {
    platform::ProfileWriteString(app.ProfileFile(), "Recent File List", "File1", "/drawings/b.tdw");
    platform::ProfileWriteString(app.ProfileFile(), "Recent File List", "File2", "/drawings/a&b.tdw");
    // SetUp read the settings before these entries were written, so they have to be loaded again.
    app.LoadStdProfileSettings(4);
    QMenu* file = Popup(nullptr, "&File");
    ASSERT_NE(file, nullptr);
    Show(file);
    std::vector<std::string> texts;
    for (QAction* action : file->actions()) {
        const unsigned id = CommandActions::IdOf(action);
        if (id >= kIdFileMruFirst && id <= kIdFileMruLast)
            texts.push_back(ToCp1252(action->text()));
    }
    // The ampersand in the path is doubled so that the menu shows it instead of underlining the
    // next letter. The single one before the number stays and makes the digit the access key.
    EXPECT_EQ(texts, (std::vector<std::string>{"&1 /drawings/b.tdw", "&2 /drawings/a&&b.tdw"}));
    // Adding a file puts it first; opening one that fails removes it from the list.
    app.AddToRecentFileList("/drawings/a&b.tdw");
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/drawings/a&b.tdw", "/drawings/b.tdw"}));
    // The second id now stands for b.tdw. The command counts as handled although the open fails,
    // and the entry leaves both the list and the profile, where File2 falls back to the default
    // "none".
    EXPECT_TRUE(app.OnOpenRecentFile(kIdFileMruFirst + 1)); // TestDoc opens no file
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/drawings/a&b.tdw"}));
    EXPECT_EQ(platform::ProfileGetString(app.ProfileFile(), "Recent File List", "File2", "none"), "none");
}

TEST_F(DocViewTest, AViewRedrawsOnlyWhatIsInvalidAndCopiesTheRest) {
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    TestView* view = ViewOf(doc);
    auto* child = static_cast<MDIChildWnd*>(doc->Frames().front());
    child->SubWindow()->resize(300, 200);
    // Lets the resize take effect first, so the repaint below works with the final size.
    QCoreApplication::processEvents();
    view->repaint();
    ASSERT_GE(view->draws, 1);
    EXPECT_EQ(view->lastClip, (platform::Rect{0, 0, view->width(), view->height()}));
    EXPECT_EQ(view->Image().pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(view->Image().pixel(40, 40), qRgb(255, 255, 255));

    // An expose copies the image: nothing is drawn again.
    const int draws = view->draws;
    view->repaint(QRect(0, 0, 50, 50));
    EXPECT_EQ(view->draws, draws);
    // An invalidated rectangle is drawn, clipped to it.
    view->InvalidateRect(QRect(5, 6, 20, 30));
    view->repaint();
    EXPECT_EQ(view->draws, draws + 1);
    // The QRect gives a position and a size, while the clip box gives edges: 5 + 20 = 25 and 6 +
    // 30 = 36.
    EXPECT_EQ(view->lastClip, (platform::Rect{5, 6, 25, 36}));

    // XOR drawn twice outside paint leaves the image as it was.
    const QImage before = view->Image();
    for (int i = 0; i < 2; ++i) {
        auto dc = view->GetClientDC();
        dc->SetRop2(platform::RasterOp2::XorPen);
        // XOR with white inverts each channel. White becomes black in the first pass, 255 ^ 255 =
        // 0, and returns in the second, 0 ^ 255 = 255; the same holds where the line crosses the
        // red square.
        dc->SelectObject(platform::CreatePen(platform::PenStyle::Solid, 1, platform::Rgb(255, 255, 255)));
        dc->MoveTo(0, 15);
        dc->LineTo(60, 15);
        if (i == 0) {
            EXPECT_EQ(view->Image().pixel(40, 15), qRgb(0, 0, 0));
        }
        view->UpdateRect(QRect(0, 15, 60, 1));
    }
    EXPECT_EQ(view->Image(), before);
    // Neither the drawing through GetClientDC nor UpdateRect may lead to another OnDraw.
    EXPECT_EQ(view->draws, draws + 1);
    // What the screen shows is the image.
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixel(20, 20), qRgb(255, 0, 0));
}

TEST_F(DocViewTest, APrintRunGoesThroughEveryPage) {
    class PagesView : public View {
    public:
        // Sets the last page, which the print loop then follows; returning false calls the run
        // off.
        bool OnPreparePrinting(PrintInfo& info) override {
            log.push_back("prepare");
            info.toPage = 3;
            return !cancel;
        }
        void OnBeginPrinting(platform::DeviceContext&, PrintInfo&) override { log.push_back("begin"); }
        // Asked before each page with currentPage set, so clearing continuePrinting keeps that
        // page from being started. Pages count from 1, so a stopAt of 0 never matches.
        void OnPrepareDC(platform::DeviceContext&, PrintInfo* info) override {
            if (info != nullptr && info->currentPage == stopAt)
                info->continuePrinting = false;
        }
        void OnPrint(platform::DeviceContext& dc, PrintInfo& info) override {
            log.push_back("page " + std::to_string(info.currentPage));
            dc.Rectangle(100, 100, 400, 400);
        }
        void OnEndPrinting(platform::DeviceContext&, PrintInfo&) override { log.push_back("end"); }
        std::vector<std::string> log;
        bool cancel = false;
        int stopAt = 0;
    } view;
    {
        platform::PdfContext pdf(folder.filePath("pages.pdf").toStdString(), 210, 297, 72);
        PrintInfo info;
        EXPECT_TRUE(RunPrintLoop(view, pdf, info));
        EXPECT_EQ(pdf.PageCount(), 3);
        EXPECT_EQ(info.pagesPrinted, 3);
    }
    EXPECT_EQ(view.log, (std::vector<std::string>{"prepare", "begin", "page 1", "page 2", "page 3", "end"}));
    EXPECT_GT(QFileInfo(folder.filePath("pages.pdf")).size(), 0);

    // The view may stop before a page, or cancel the run before it starts.
    view.log.clear();
    // Page 1 is printed and the run stops ahead of page 2. It still counts as a success, and
    // OnEndPrinting is still called.
    view.stopAt = 2;
    {
        platform::PdfContext pdf(folder.filePath("one.pdf").toStdString(), 210, 297, 72);
        PrintInfo info;
        EXPECT_TRUE(RunPrintLoop(view, pdf, info));
        EXPECT_EQ(pdf.PageCount(), 1);
    }
    EXPECT_EQ(view.log, (std::vector<std::string>{"prepare", "begin", "page 1", "end"}));
    view.log.clear();
    view.cancel = true;
    platform::PdfContext pdf(folder.filePath("none.pdf").toStdString(), 210, 297, 72);
    PrintInfo info;
    EXPECT_FALSE(RunPrintLoop(view, pdf, info));
    // A cancelled run ends right after the preparation, with neither begin nor end.
    EXPECT_EQ(view.log, (std::vector<std::string>{"prepare"}));
}

} // namespace
} // namespace ui
