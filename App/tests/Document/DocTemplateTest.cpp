// The drawing template: replacing an untouched drawing, reopening autosave copies under their
// recorded names, the shared menus, and the symbol template's one document.
#include <filesystem>
#include <fstream>

#include "AppTesting.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "Document/KD25SymDocTemplate.h"
#include "Resources/ResourceIds.h"
#include "Shell/MainFrame.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "platform/View.h"

namespace {

using kdwtest::AppTest;

// A document that opens any file that exists.
class OpeningDoc : public CKD25Doc {
public:
    // The content is not looked at, so a test can write a single "x" as a drawing, while a path
    // with no file behind it still makes the open fail.
    bool OnOpenDocument(const std::string& path) override { return std::filesystem::exists(path); }
};

class DocTemplates : public AppTest {
protected:
    void SetUp() override {
        // The base class goes first because Start() and both templates work on its app. If Start()
        // fails, the assertion ends SetUp with both pointers still null, and TearDown can delete
        // them without harm.
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        // The numbers are menu resources in the order SelectMenu counts them: index 0 is menu 3
        // and index 1 is menu 66.
        drawings = new CKD25DocTemplate(
            app.get(), {3, 66, 6, 5, 4}, [] { return new OpeningDoc; }, [] { return new ui::MDIChildWnd; },
            [] { return new ui::View; });
        symbols = new CKD25SymDocTemplate(
            app.get(), {7, 8}, [] { return new OpeningDoc; }, [] { return new ui::MDIChildWnd; },
            [] { return new ui::View; });
    }
    void TearDown() override {
        // Both templates were given the application's pointer, so they go before the base class
        // takes its own things down.
        delete drawings;
        delete symbols;
        AppTest::TearDown();
    }
    CKD25DocTemplate* drawings = nullptr;
    CKD25SymDocTemplate* symbols = nullptr;
};

TEST_F(DocTemplates, NewDrawingsHaveAnEngineDrawing) {
    // An empty path asks for a new untitled drawing instead of a file.
    CKD25Doc* doc = drawings->OpenDocumentFileEx("", true, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetDrawing(), nullptr);
    EXPECT_NE(doc->GetRootGraphic(), nullptr);
    EXPECT_EQ(doc->GetTitle(), "Drawing1");
    EXPECT_EQ(drawings->Documents().size(), 1u);
    doc->OnCloseDocument();
    EXPECT_TRUE(drawings->Documents().empty());
}

TEST_F(DocTemplates, OpeningAFileReplacesTheUntouchedDrawing) {
    folder.Write("plan.kdw", "x");
    CKD25Doc* first = drawings->OpenDocumentFileEx("", true, nullptr);
    ASSERT_NE(first, nullptr);
    // From here on the first pointer must not be used: the list holds one document, and it is the
    // opened one.
    CKD25Doc* opened = drawings->OpenDocumentFileEx(folder.File("plan.kdw"), true, nullptr);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(drawings->Documents().size(), 1u);
    EXPECT_EQ(drawings->Documents().front(), opened);
    EXPECT_EQ(opened->GetPathName(), folder.File("plan.kdw"));
    // A modified drawing stays.
    opened->SetModifiedFlag(true);
    folder.Write("two.kdw", "x");
    // The list grows from one to two because the drawing already there carries changes.
    ASSERT_NE(drawings->OpenDocumentFileEx(folder.File("two.kdw"), true, nullptr), nullptr);
    EXPECT_EQ(drawings->Documents().size(), 2u);
    // With two drawings open nothing is closed either.
    folder.Write("three.kdw", "x");
    ASSERT_NE(drawings->OpenDocumentFileEx(folder.File("three.kdw"), true, nullptr), nullptr);
    EXPECT_EQ(drawings->Documents().size(), 3u);
    drawings->CloseAllDocuments(false);
}

TEST_F(DocTemplates, AutosaveCopiesOpenUnderTheirRecordedNames) {
    folder.Write("~kd0.asv", "x");
    folder.Write("~kd1.asv", "x");
    // The data come from the .asv file, but the document takes the third argument as its path, so
    // a later save goes to the user's file and not to the autosave copy.
    CKD25Doc* named = drawings->OpenDocumentFileEx(folder.File("~kd0.asv"), true, "/home/me/plan.kdw");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetPathName(), "/home/me/plan.kdw");
    EXPECT_TRUE(named->IsOpenedForRecovery());
    // A recorded name with a leading asterisk marks a drawing that was never saved. It gets no
    // path, and its title is only checked for the start "Drawing", since the number may differ.
    CKD25Doc* untitled = drawings->OpenDocumentFileEx(folder.File("~kd1.asv"), true, "*Drawing2");
    ASSERT_NE(untitled, nullptr);
    EXPECT_TRUE(untitled->GetPathName().empty());
    EXPECT_EQ(untitled->GetTitle().rfind("Drawing", 0), 0u);
    EXPECT_EQ(drawings->OpenDocumentFileEx(folder.File("missing.asv"), true, "x"), nullptr);
    drawings->CloseAllDocuments(false);
}

TEST_F(DocTemplates, AnAdoptedAutosaveFileGoesWhenTheDrawingCloses) {
    // The autosave folder lies beside the program folder when one is there, so the file is written
    // by its full path.
    const std::string asv = app->GetAutoSavePath(nullptr);
    // The temporary stream is closed at the end of this statement, so the byte is on disk before
    // the template opens the file.
    std::ofstream(asv, std::ios::binary) << "x";
    app->SetAutoSaveEntry(asv, "/home/me/plan.kdw");
    CKD25Doc* doc = drawings->OpenDocumentFileEx(asv, true, "/home/me/plan.kdw");
    ASSERT_NE(doc, nullptr);
    AutosaveLock lock;
    ASSERT_TRUE(lock.Acquire(asv));
    // The lock is moved, so from here the document holds it and the local one must not be used any
    // more.
    doc->AdoptAutosaveFile(std::move(lock));
    EXPECT_TRUE(std::filesystem::exists(asv));
    // Closing has to remove both traces of the autosave, the file and its entry in the settings;
    // an entry left behind would name a file that is gone.
    doc->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(asv));
    EXPECT_TRUE(platform::ProfileGetKeys(app->SettingsPath(), "AutoSave").empty());
}

TEST_F(DocTemplates, SelectMenuLoadsTheListsMenus) {
    EXPECT_EQ(drawings->SelectedMenuIndex(), -1);
    EXPECT_EQ(drawings->SharedMenu(), nullptr);
    drawings->SelectMenu(0, nullptr);
    EXPECT_EQ(drawings->SelectedMenuIndex(), 0);
    EXPECT_EQ(drawings->SharedMenu(), ui::FindMenu(3));
    EXPECT_EQ(drawings->SharedAccel(), ui::FindAccelTable(3));
    const ui::MenuTemplate* loaded = drawings->SharedMenu();
    drawings->SelectMenu(0, nullptr); // the same index: nothing
    EXPECT_EQ(drawings->SharedMenu(), loaded);
    drawings->SelectMenu(1, nullptr);
    EXPECT_EQ(drawings->SharedMenu(), ui::FindMenu(66));
    drawings->SelectMenu(-1, nullptr);
    EXPECT_EQ(drawings->SelectedMenuIndex(), -1);
    EXPECT_EQ(drawings->SharedMenu(), nullptr);
    // The embedded and in-place menus of other programs' documents are not built.
    drawings->SelectMenu(3, nullptr);
    // Index 3 lies within the list of five, yet nothing becomes selected and the index stays at
    // -1.
    EXPECT_EQ(drawings->SelectedMenuIndex(), -1);
    EXPECT_FALSE(drawings->LoadInPlaceResources());
}

TEST_F(DocTemplates, TheSymbolTemplateHoldsOneDocument) {
    CKD25Doc* first = symbols->OpenSymbolDocument("", false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsSymbolDocument());
    EXPECT_TRUE(first->Views().empty());
    // While the first document is open, a second request gets null and not the document already
    // there.
    EXPECT_EQ(symbols->OpenSymbolDocument("", false, true), nullptr);
    first->OnCloseDocument();
    EXPECT_TRUE(symbols->Documents().empty());
}

TEST_F(DocTemplates, TheApplicationFindsDocumentsByDrawing) {
    // The application's own drawing template shows its documents in frames and views; the start
    // made one.
    EXPECT_TRUE(app->DrawingTemplate()->CanShowDocuments());
    // Only the application's own template counts here; the two templates of the fixture hold no
    // documents and are not asked.
    ASSERT_EQ(app->GetDrawingDocumentCount(), 1);
    auto* startup = dynamic_cast<CKD25Doc*>(app->GetDrawingDocument(0));
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(app->FindDocumentOfDrawing(startup->GetDrawing()), startup);
    app->DrawingTemplate()->CloseAllDocuments(false);
    EXPECT_EQ(app->GetDrawingDocumentCount(), 0);
    // After the last document is closed, index 0 is out of range and gives null.
    EXPECT_EQ(app->GetDrawingDocument(0), nullptr);
    EXPECT_EQ(app->FindDocumentOfDrawing(nullptr), nullptr);
}

} // namespace
