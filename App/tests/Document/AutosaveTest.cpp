// Autosave of the drawing document: due times, the one file and record a document keeps, their
// removal on save and close, a failed autosave tried again, the silent autosave of a read-only
// drawing, and recovery after the editor was killed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "DocumentTesting.h"
#include "Shell/AutosaveRecovery.h"

namespace {

using kdwtest::DocumentTest;

constexpr uint16_t kAutoSaveOption = 20745;
constexpr uint16_t kAutoSave = 20746;
constexpr uint16_t kAutoSavePath = 20756;

class Autosave : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        std::filesystem::create_directories(folder.File("AutoSave"));
        SetSysText(kAutoSavePath, folder.Path() + "AutoSave");
        SetSys(kAutoSaveOption, 1);
        TableSetNumericVar(app->GetSystemTable(), kAutoSave, 10);
        CKD25Doc::SetClockForTesting([this] { return now; });
    }
    // The autosave files in the folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("AutoSave")))
            if (entry.path().extension() == ".asv")
                files.push_back(entry.path().string());
        return files;
    }
    void Pass(std::time_t seconds) { now += seconds; }

    std::time_t now = 1000000;
};

TEST_F(Autosave, TheDueTimeFollowsTheInterval) {
    struct Case {
        double minutes;
        std::time_t due; // seconds after the change; 0: never
    };
    const Case cases[] = {{10, 600}, {0, 0}, {-3, 0}, {120, 7200}, {500, 7200}, {0.5, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        TableSetNumericVar(app->GetSystemTable(), kAutoSave, c.minutes);
        CKD25Doc* doc = NewDoc();
        AddLine(doc, 0, 0, 1, 1);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(doc->IsAutosaveArmed());
        EXPECT_EQ(doc->AutosaveDue(), c.due == 0 ? 0 : now + c.due);
        if (c.due != 0) {
            Pass(c.due);
            EXPECT_FALSE(doc->IsAutosaveDue()); // due only after the time
            Pass(1);
            EXPECT_TRUE(doc->IsAutosaveDue());
        } else {
            Pass(1000000);
            EXPECT_FALSE(doc->IsAutosaveDue());
        }
        doc->OnCloseDocument();
    }
}

TEST_F(Autosave, SwitchingTheOptionOffDisarms) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsAutosaveArmed());
    SetSys(kAutoSaveOption, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsAutosaveArmed());
    Pass(100000);
    EXPECT_FALSE(doc->IsAutosaveDue());
}

TEST_F(Autosave, TwoAutosavesLeaveOneFileAndOneRecord) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    doc->IsModified();
    Pass(601);
    app->CheckAutosave();
    ASSERT_EQ(Files().size(), 1u);
    const std::string first = Files().front();
    EXPECT_EQ(doc->AutosavePath(), first);
    EXPECT_TRUE(doc->IsModified()); // the user is still asked to save
    EXPECT_FALSE(doc->IsAutosaveArmed());
    EXPECT_FALSE(EngineModified(doc));
    ASSERT_EQ(AutosaveKeys().size(), 1u);
    EXPECT_EQ(platform::ProfileGetString(folder.File("KDW30.INI"), "AutoSave", first.c_str(), ""),
              "*" + doc->GetTitle());
    // Nothing changed since: no new copy falls due.
    Pass(10000);
    EXPECT_FALSE(doc->IsAutosaveDue());
    AddLine(doc, 2, 2, 3, 3);
    doc->IsModified(); // the idle pass that sees the change
    Pass(601);
    app->CheckAutosave();
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_NE(Files().front(), first);
    EXPECT_EQ(AutosaveKeys().size(), 1u);
    // The copy holds the drawing.
    const std::string copy = Files().front();
    CKD25Doc* reopened = OpenDoc(copy);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Points(reopened), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    reopened->OnCloseDocument();
    EXPECT_TRUE(proposedNames.empty());
}

TEST_F(Autosave, SavingOrClosingRemovesTheFileAndRecord) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "close");
        CKD25Doc* doc = NewDoc();
        AddLine(doc, 0, 0, 1, 1);
        doc->IsModified();
        Pass(601);
        ASSERT_EQ(doc->DoAutosave(), 1);
        ASSERT_EQ(Files().size(), 1u);
        if (save)
            ASSERT_TRUE(doc->DoSave(folder.File("plan.kdw"), true));
        else
            doc->OnCloseDocument();
        EXPECT_TRUE(Files().empty());
        EXPECT_TRUE(AutosaveKeys().empty());
        if (save) {
            EXPECT_FALSE(doc->IsModified());
            doc->OnCloseDocument();
        }
    }
}

TEST_F(Autosave, AFailedAutosaveLeavesNothingAndTriesAgain) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    doc->IsModified();
    Pass(601);
    ASSERT_EQ(doc->DoAutosave(), 1);
    const std::string previous = Files().front();
    AddLine(doc, 2, 2, 3, 3);
    doc->IsModified();
    Pass(601);
    ASSERT_TRUE(doc->IsAutosaveDue());
    CKD25Doc::SetSaveFaultForTesting(SaveFault::Commit);
    EXPECT_EQ(doc->DoAutosave(), 0);
    CKD25Doc::SetSaveFaultForTesting(SaveFault::None);
    // The previous copy and its record stay; the drawing's changes still wait.
    EXPECT_EQ(Files(), std::vector<std::string>{previous});
    EXPECT_EQ(AutosaveKeys().size(), 1u);
    EXPECT_TRUE(EngineModified(doc));
    EXPECT_TRUE(doc->IsAutosaveArmed());
    EXPECT_FALSE(doc->IsAutosaveDue());
    Pass(601);
    EXPECT_TRUE(doc->IsAutosaveDue());
    EXPECT_EQ(doc->DoAutosave(), 1);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_NE(Files().front(), previous);
}

TEST_F(Autosave, AReadOnlyDrawingIsAutosavedSilently) {
    CKD25Doc* doc = NewDoc();
    ASSERT_TRUE(doc->DoSave(folder.File("plan.kdw"), true));
    doc->OnCloseDocument();
    app->SetOpenReadOnlyRequest(true);
    CKD25Doc* opened = OpenDoc(folder.File("plan.kdw"));
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->IsReadOnly());
    AddLine(opened, 0, 0, 1, 1);
    opened->IsModified();
    Pass(601);
    EXPECT_EQ(opened->DoAutosave(), 1);
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_EQ(opened->GetPathName(), folder.File("plan.kdw"));
    EXPECT_TRUE(opened->IsReadOnly());
    EXPECT_TRUE(proposedNames.empty());
    EXPECT_FALSE(platform::DefaultHeadlessHost().HadUnexpectedQuestion());
}

TEST_F(Autosave, AnEmbeddedDrawingIsNeverAutosaved) {
    auto* doc = new CKD25Doc;
    doc->SetEmbedded(true);
    app->DrawingTemplate()->AddDocument(doc);
    ASSERT_TRUE(doc->OnNewDocument());
    AddLine(doc, 0, 0, 1, 1);
    Pass(100000);
    EXPECT_FALSE(doc->IsAutosaveDue());
    app->CheckAutosave();
    EXPECT_TRUE(Files().empty());
}

// The editor is killed after an autosave; the next start reopens the drawing with the graphics of
// that autosave, under its recorded name, as recovered.
TEST_F(Autosave, AKilledEditorsDrawingIsRecovered) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CKD25Doc* doc = NewDoc();
        AddLine(doc, 4, 5, 6, 7);
        doc->IsModified();
        Pass(601);
        app->CheckAutosave();
        AddLine(doc, 8, 8, 9, 9); // not autosaved: lost with the kill
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Files().size(), 1u);
    ASSERT_EQ(AutosaveKeys().size(), 1u);
    // A new start reads the settings file again and reopens what it records, in a window.
    Stop();
    ASSERT_TRUE(Start());
    std::vector<CKD25Doc*> reopened;
    for (ui::Document* document : app->DrawingTemplate()->Documents()) {
        auto* recovered = dynamic_cast<CKD25Doc*>(document);
        if (recovered != nullptr && recovered->IsRecovered())
            reopened.push_back(recovered);
    }
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(app->DrawingTemplate()->Documents().size(), 1u) << "no new drawing beside the recovered one";
    CKD25Doc* doc = reopened.front();
    EXPECT_EQ(Points(doc), (std::vector<double>{4, 5, 6, 7}));
    EXPECT_TRUE(doc->IsRecovered());
    EXPECT_NE(doc->GetDisplayTitle().find(" (Recovered)"), std::string::npos);
    // Saving it ends the recovery: the autosave file and its record go.
    AnswerFileDialog(folder.File("saved.kdw"));
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsRecovered());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(AutosaveKeys().empty());
}

} // namespace
