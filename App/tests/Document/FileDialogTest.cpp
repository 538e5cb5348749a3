// The drawing and script file dialogs, driven through their controls as a user would: the types of
// the engine's filters, the remembered type, the save scope, the read-only box, the template folder,
// the folder mode, Setup..., the preview, and the framework's checks of the name typed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Document/KDDrawingFileDialog.h"
#include "Document/KDScriptFileDialog.h"
#include "Document/ScriptFiles.h"
#include "DocumentTesting.h"
#include "Resources/ResourceIds.h"
#include "kdprop/SummaryInfo.h"
#include "platform/Controls.h"
#include "platform/Document.h"

namespace {

using kdwtest::DocumentTest;

// Every test queues a handler with the runner before the call that runs the dialog, because that
// call returns only when the dialog has ended. The handler works the controls and closes the
// dialog with OK or Cancel, and the answer is checked afterwards. Some tests go through
// PromptForDrawingFile, which also reads and stores the application's settings. The others
// construct the dialog, run DoModal and ask it for the path. The files involved lie in the
// fixture's temporary folder, so a test writes what the lists must show before the dialog opens.
constexpr uint16_t kTemplatePath = 20753;
constexpr uint16_t kOpenFileExt = 20770;
constexpr uint16_t kOpenFilePreview = 20768;
constexpr unsigned kDrawingDialog = kdw::kIddDrawingFileDialog;

class FileDialog : public DocumentTest {
protected:
    std::string SysText(uint16_t id) {
        // The buffer starts zeroed, so a read that delivers nothing gives an empty string.
        char text[260] = {};
        app->GetSysString(id, text, sizeof text);
        return text;
    }
    static ui::ComboBox& Types(ui::Dialog& dialog) {
        return *dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(ui::kFileTypeList));
    }
    // The type shown, lower-cased.
    static std::string TypeText(ui::Dialog& dialog) {
        // Lower-casing lets the tests search for "*.dxf" although the filter's own pattern may be
        // written "*.DXF".
        return Types(dialog).currentText().toLower().toStdString();
    }
    // Chooses the type whose description holds the text, as a user picks it from the list.
    static void ChooseType(ui::Dialog& dialog, const std::string& part) {
        // The part must be given in lower case, since the descriptions are lowered before the
        // search. The first description that holds it wins.
        ui::ComboBox& types = Types(dialog);
        for (int i = 0; i < types.count(); ++i) {
            if (types.itemText(i).toLower().toStdString().find(part) != std::string::npos) {
                types.setCurrentIndex(i);
                // Setting the index alone is a change made by the program. The notification stands
                // for the user's pick, to which the dialog reacts with a new name, list and
                // buttons.
                ui::NotifyParent(&types, ui::kCbnSelChange);
                return;
            }
        }
        // This failure is not fatal: the handler runs on with the type shown before, so later
        // expectations may fail as a consequence.
        ADD_FAILURE() << "no type " << part;
    }
    static void SelectFile(ui::Dialog& dialog, const std::string& name) {
        auto* files = dynamic_cast<ui::ListBox*>(dialog.GetDlgItem(ui::kFileList));
        // A failed assertion leaves only this helper. The calling handler goes on and still closes
        // its dialog.
        ASSERT_NE(files, nullptr);
        const int index = files->FindStringExact(-1, name);
        ASSERT_GE(index, 0) << name;
        // No notification is sent here, unlike in ChooseType: the change of row itself has to
        // reach the dialog.
        files->setCurrentRow(index);
    }
    static bool Shown(ui::Dialog& dialog, int id) {
        QWidget* control = dialog.GetDlgItem(id);
        // isHidden tells whether the control itself was hidden, whatever the state of its parents.
        // A missing control counts as not shown.
        return control != nullptr && !control->isHidden();
    }
    static bool Enabled(ui::Dialog& dialog, int id) {
        QWidget* control = dialog.GetDlgItem(id);
        // A missing control counts as disabled, so an expected false does not prove that the
        // control exists.
        return control != nullptr && control->isEnabled();
    }
    void Ok(ui::Dialog& dialog) { ui::testing::Click(dialog, static_cast<int>(ui::kIdOk)); }
};

// Three dialogs run in turn: one that stores a new type, one that starts with it and is cancelled,
// and one whose initial name overrules the stored type.
TEST_F(FileDialog, TheOpenTypeIsRememberedBetweenDialogs) {
    folder.Write("plan.dxf", "0\nEOF\n");
    app->SetSysString(kOpenFileExt, "dxf");
    unsigned flags = ui::kOfnFileMustExist;
    std::string path;
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            EXPECT_NE(TypeText(dialog).find("*.dxf"), std::string::npos) << TypeText(dialog);
            EXPECT_FALSE(Shown(dialog, CKDFileDialog::kSaveGroup)); // open dialogs never offer the scope
            // The type and the file disagree on purpose. With "*.*" chosen for plan.dxf the
            // setting becomes "*", so it follows the type picked and not the extension of the
            // path.
            ChooseType(dialog, "*.*");
            ui::testing::Type(dialog, ui::kFileNameBox, folder.File("plan.dxf"));
            Ok(dialog);
        },
        kDrawingDialog);
    ASSERT_TRUE(app->PromptForDrawingFile(path, ui::kIdsOpenFile, true, flags));
    EXPECT_EQ(path, folder.File("plan.dxf"));
    EXPECT_EQ(SysText(kOpenFileExt), "*");
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            EXPECT_NE(TypeText(dialog).find("*.*"), std::string::npos) << TypeText(dialog);
            ui::testing::Click(dialog, static_cast<int>(ui::kIdCancel));
        },
        kDrawingDialog);
    // The path still holds the first answer. It must be emptied, or its extension would choose the
    // type instead of the setting.
    path.clear();
    EXPECT_FALSE(app->PromptForDrawingFile(path, ui::kIdsOpenFile, true, flags));
    // An initial name chooses its own type; the remembered one is not applied.
    app->SetSysString(kOpenFileExt, "kdw");
    path = folder.File("plan.dxf");
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            EXPECT_NE(TypeText(dialog).find("*.dxf"), std::string::npos) << TypeText(dialog);
            // The initial path has a folder, but the box shows the bare name.
            EXPECT_EQ(dialog.GetDlgItemText(ui::kFileNameBox), "plan.dxf");
            Ok(dialog);
        },
        kDrawingDialog);
    ASSERT_TRUE(app->PromptForDrawingFile(path, ui::kIdsOpenFile, true, flags));
    EXPECT_EQ(SysText(kOpenFileExt), "DXF"); // as the filter's pattern has it
}

TEST_F(FileDialog, SaveAsOffersTheSelectionWhenThereIsOne) {
    for (const bool selection : {false, true}) {
        // The flags go in and come back in the same variable, so they are built anew for each
        // pass.
        unsigned flags = ui::kOfnPathMustExist | ui::kOfnHideReadOnly |
                         (selection ? CKDDrawingFileDialog::kOfferSaveScope : 0u);
        std::string path = folder.File("part.kdw");
        runner.ExpectDialog(
            [&](ui::Dialog& dialog) {
                EXPECT_EQ(Shown(dialog, CKDFileDialog::kSaveGroup), selection);
                EXPECT_EQ(Shown(dialog, CKDFileDialog::kSaveSelection), selection);
                EXPECT_FALSE(Shown(dialog, ui::kReadOnlyBox));
                if (selection)
                    ui::testing::Click(dialog, CKDFileDialog::kSaveSelection);
                Ok(dialog);
            },
            kDrawingDialog);
        ASSERT_TRUE(app->PromptForDrawingFile(path, kdw::kIdsSaveAsTitle, false, flags));
        EXPECT_EQ(path, folder.File("part.kdw"));
        // After the call the same bit carries the answer: set when the selection was offered and
        // clicked, clear when it was not offered.
        EXPECT_EQ((flags & CKDDrawingFileDialog::kOfferSaveScope) != 0, selection);
    }
}

TEST_F(FileDialog, TheReadOnlyBoxFollowsTheFileSelected) {
    folder.Write("locked.kdw", "x");
    folder.Write("open.kdw", "x");
    chmod(folder.File("locked.kdw").c_str(), 0444);
    // Permission bits do not bind root, so the test is skipped if the file can still be written
    // after the chmod.
    if (access(folder.File("locked.kdw").c_str(), W_OK) == 0)
        GTEST_SKIP() << "files stay writable for this user (root)";
    CKDDrawingFileDialog dialog(app.get(), ui::kIdsOpenFile, true, "", "", ui::kOfnFileMustExist, "",
                                folder.Path());
    runner.ExpectDialog([&](ui::Dialog& shown) {
        // The type comes first, as the file list must hold both drawings before one can be
        // selected.
        ChooseType(shown, "*.kdw");
        SelectFile(shown, "locked.kdw");
        EXPECT_TRUE(shown.IsDlgButtonChecked(ui::kReadOnlyBox));
        EXPECT_FALSE(Enabled(shown, ui::kReadOnlyBox));
        // The order matters: going from the locked file to the writable one shows that the tick
        // and the disabled state are taken back.
        SelectFile(shown, "open.kdw");
        EXPECT_FALSE(shown.IsDlgButtonChecked(ui::kReadOnlyBox));
        EXPECT_TRUE(Enabled(shown, ui::kReadOnlyBox));
        ui::testing::Click(shown, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
}

TEST_F(FileDialog, TheTypeDecidesTheNameAndSetup) {
    // plan.kdw is not on disk. With flags of 0 the name only fills the box.
    CKDDrawingFileDialog dialog(app.get(), ui::kIdsOpenFile, true, "", folder.File("plan.kdw"), 0, "", "");
    runner.ExpectDialog([&](ui::Dialog& shown) {
        ChooseType(shown, "*.*");
        ui::testing::Type(shown, ui::kFileNameBox, "notes.txt");
        EXPECT_FALSE(Enabled(shown, CKDFileDialog::kSetupButton)); // no filter for the type
        ui::testing::Type(shown, ui::kFileNameBox, "plan.kdw");
        ChooseType(shown, "*.dxf");
        // A new type swaps the extension of the name in the box: plan.kdw becomes plan.dxf.
        EXPECT_EQ(shown.GetDlgItemText(ui::kFileNameBox), "plan.dxf");
        EXPECT_TRUE(Enabled(shown, CKDFileDialog::kSetupButton));
        ui::testing::Type(shown, ui::kFileNameBox, "");
        ChooseType(shown, "*.kdw");
        // With no name to change, the pattern of the type goes into the box.
        EXPECT_EQ(shown.GetDlgItemText(ui::kFileNameBox), "*.kdw");
        ui::testing::Type(shown, ui::kFileNameBox, "site.old.kdw");
        ChooseType(shown, "*.dxf");
        // Only the last extension is replaced, so the ".old" in the middle of the name stays.
        EXPECT_EQ(shown.GetDlgItemText(ui::kFileNameBox), "site.old.dxf");
        ui::testing::Click(shown, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
}

TEST_F(FileDialog, TheTemplateTypeSavesInTheTemplatesFolder) {
    SetSysText(kTemplatePath, folder.Path() + "Template");
    std::filesystem::create_directories(folder.File("Template"));
    CKDDrawingFileDialog dialog(app.get(), kdw::kIdsSaveAsTitle, false, "", folder.File("plan.kdw"), 0, "",
                                "");
    runner.ExpectDialog([&](ui::Dialog& shown) {
        ChooseType(shown, "*.kdt");
        // Control 1088 shows the current folder, which has jumped to the one in the setting.
        EXPECT_EQ(shown.GetDlgItemText(1088), folder.File("Template"));
        EXPECT_EQ(shown.GetDlgItemText(ui::kFileNameBox), "plan.kdt");
        // While the template type is chosen the user cannot leave that folder, so both lists are
        // disabled.
        EXPECT_FALSE(Enabled(shown, ui::kFolderList));
        EXPECT_FALSE(Enabled(shown, ui::kDriveList));
        ChooseType(shown, "*.kdw");
        EXPECT_TRUE(Enabled(shown, ui::kFolderList));
        EXPECT_TRUE(Enabled(shown, ui::kDriveList));
        EXPECT_EQ(shown.GetDlgItemText(ui::kFileNameBox), "plan.kdw");
        Ok(shown);
    });
    ASSERT_EQ(dialog.DoModal(), ui::kIdOk);
    // Going back to "*.kdw" frees the lists but does not restore the earlier folder, so the
    // drawing ends up under Template.
    EXPECT_EQ(dialog.GetPathName(), folder.File("Template/plan.kdw"));
}

TEST_F(FileDialog, FolderModeAnswersTheFolderAndItsPattern) {
    std::filesystem::create_directories(folder.File("Library/Parts"));
    struct Case {
        const char* type;
        const char* answer;
    };
    for (const Case c : {Case{"*.kdw", "Library/Parts/*.kdw"}, Case{"*.*", "Library/Parts/*.*"}}) {
        // The flags passed here switch on the folder mode. In it OK ends the dialog with a pattern
        // as the answer, where otherwise a typed pattern only refills the file list.
        CKDDrawingFileDialog dialog(app.get(), ui::kIdsOpenFile, true, "", "",
                                    0x10000004u | ui::kOfnFileMustExist, "", folder.File("Library"));
        runner.ExpectDialog([&](ui::Dialog& shown) {
            ChooseType(shown, c.type);
            auto* folders = dynamic_cast<ui::ListBox*>(shown.GetDlgItem(ui::kFolderList));
            folders->setCurrentRow(folders->FindStringExact(-1, "Parts"));
            // Selecting the row does not open the folder. The double-click does, and so the answer
            // has Library/Parts and not Library.
            ui::NotifyParent(folders, ui::kLbnDblClk);
            Ok(shown);
        });
        ASSERT_EQ(dialog.DoModal(), ui::kIdOk) << c.type;
        EXPECT_EQ(dialog.GetPathName(), folder.File(c.answer)) << c.type;
    }
}

TEST_F(FileDialog, ThePreviewShowsTheDrawingsSubjectAndPicture) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 10, 10);
    ASSERT_TRUE(doc->InitSummaryInfo());
    // The subject has to be set before DoSave, because the dialog reads it from the saved file.
    OleStdSetStringProperty(doc->GetSummaryInfo(), kPidSubject, "Ground floor");
    ASSERT_TRUE(doc->DoSave(folder.File("plan.kdw"), true));
    app->SetSysInt(kOpenFilePreview, 1);
    unsigned flags = ui::kOfnFileMustExist;
    // x.kdw does not exist. It only brings the dialog to the right folder with the drawing type.
    std::string path = folder.File("x.kdw");
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            SelectFile(dialog, "plan.kdw");
            EXPECT_EQ(dialog.GetDlgItemText(CKDFileDialog::kDescription), "Ground floor");
            auto* pane = dynamic_cast<CFilePreview*>(dialog.GetDlgItem(CKDFileDialog::kPreviewPane));
            ASSERT_NE(pane, nullptr);
            EXPECT_NE(pane->Picture(), 0u);
            EXPECT_TRUE(Shown(dialog, CKDFileDialog::kPreviewPane));
            // The pane lies inside the dialog, which grew to take it in.
            EXPECT_LE(pane->geometry().right(), dialog.width());
            ui::testing::Click(dialog, CKDFileDialog::kShowPreview);
            EXPECT_FALSE(Shown(dialog, CKDFileDialog::kPreviewPane));
            ui::testing::Click(dialog, static_cast<int>(ui::kIdCancel));
        },
        kDrawingDialog);
    EXPECT_FALSE(app->PromptForDrawingFile(path, ui::kIdsOpenFile, true, flags));
    // Cancelled: the preview choice is not stored.
    int32_t preview = 0;
    // The variable starts at 0, so a read that delivered nothing could not pass for the stored 1.
    app->GetSysInt(kOpenFilePreview, &preview);
    EXPECT_EQ(preview, 1);
}

TEST_F(FileDialog, TheNameTypedIsCheckedBeforeTheDialogEnds) {
    folder.Write("old.kdw", "x");
    folder.Write("notes.txt", "x");
    std::filesystem::create_directories(folder.File("sub"));
    CKDDrawingFileDialog open(app.get(), ui::kIdsOpenFile, true, "", "", ui::kOfnFileMustExist, "",
                              folder.Path());
    // Three kinds of input leave the dialog open: a missing file brings a message, a pattern
    // refills the list, and a folder name is entered.
    runner.ExpectDialog([&](ui::Dialog& shown) {
        ui::testing::Type(shown, ui::kFileNameBox, "missing.kdw");
        Ok(shown);
        EXPECT_FALSE(shown.IsEnded()); // "File not found."
        ui::testing::Type(shown, ui::kFileNameBox, "*.txt");
        Ok(shown);
        auto* files = dynamic_cast<ui::ListBox*>(shown.GetDlgItem(ui::kFileList));
        ASSERT_EQ(files->GetCount(), 1);
        EXPECT_EQ(files->GetText(0), "notes.txt");
        ui::testing::Type(shown, ui::kFileNameBox, "sub");
        Ok(shown);
        EXPECT_EQ(shown.GetDlgItemText(1088), folder.File("sub"));
        ui::testing::Click(shown, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(open.DoModal(), ui::kIdCancel);
    // Only the missing file brought a message. The pattern and the folder were taken silently.
    ASSERT_EQ(runner.MessageBoxes().size(), 1u);
    EXPECT_NE(runner.MessageBoxes()[0].find("missing.kdw\nFile not found."), std::string::npos);
    // Saving over a file asks first; No keeps the dialog open.
    CKDDrawingFileDialog save(app.get(), kdw::kIdsSaveAsTitle, false, "kdw", "", ui::kOfnOverwritePrompt, "",
                              folder.Path());
    // The answers are used in this order: No for the first OK, Yes for the second.
    runner.ExpectMessageBox(platform::kIdNo);
    runner.ExpectMessageBox(platform::kIdYes);
    runner.ExpectDialog([&](ui::Dialog& shown) {
        // The default extension "kdw" completes "old" to old.kdw, which exists, and so the prompt
        // appears.
        ui::testing::Type(shown, ui::kFileNameBox, "old");
        Ok(shown);
        EXPECT_FALSE(shown.IsEnded());
        Ok(shown);
    });
    ASSERT_EQ(save.DoModal(), ui::kIdOk);
    EXPECT_EQ(save.GetPathName(), folder.File("old.kdw"));
}

TEST_F(FileDialog, AScriptShowsItsDescriptionAndTakesParameters) {
    folder.Write("star.bas", "/* Draws a star */\nSub Main\nEnd Sub\n");
    std::string pattern;
    std::string filter;
    // The call fills both strings, which the constructor below needs.
    GetScriptFileFilter(pattern, filter);
    CKDScriptFileDialog dialog(app.get(), 0, pattern, pattern, filter);
    // The option must be set before DoModal for the parameter box to be shown.
    dialog.Options().showParameters = 1;
    dialog.SetInitialFolder(folder.Path());
    runner.ExpectDialog(
        [&](ui::Dialog& shown) {
            EXPECT_TRUE(Shown(shown, CKDFileDialog::kParameters));
            SelectFile(shown, "star.bas");
            // The description is the text of the opening comment. The blank before it is dropped
            // and the one behind it stays.
            EXPECT_EQ(shown.GetDlgItemText(CKDFileDialog::kDescription), "Draws a star ");
            ui::testing::Type(shown, CKDFileDialog::kParameters, "5 points");
            Ok(shown);
        },
        kdw::kIddScriptFileDialog);
    ASSERT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_EQ(dialog.GetPathName(), folder.File("star.bas"));
    EXPECT_EQ(dialog.Options().parameters, "5 points");
}

} // namespace
