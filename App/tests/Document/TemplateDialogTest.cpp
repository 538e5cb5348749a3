// The Create From Template dialog, the template names of a folder, the script descriptions and the
// summary preview the file dialogs share.
#include <gtest/gtest.h>

#include <filesystem>

#include "Document/FilePreview.h"
#include "Document/ScriptFiles.h"
#include "Document/TemplateDialog.h"
#include "DocumentTesting.h"
#include "Resources/ResourceIds.h"
#include "platform/Controls.h"
#include "kdprop/SummaryInfo.h"
#include "platform/GlobalMemory.h"

#include <fstream>
#include <unistd.h>

namespace {

using kdwtest::DocumentTest;
using kdwtest::MessageTexts;

constexpr uint16_t kPromptTemplate = 20744;
constexpr uint16_t kTemplateDefault = 20752;
constexpr uint16_t kTemplatePath = 20753;
constexpr uint16_t kOpenFilePreview = 20768;
// Unlike the ids above, this one is looked up in a drawing's variable table and not in the
// application's settings.
constexpr uint16_t kThumbnail = 20644;

// Gives each test an empty Template folder inside the temporary folder and points the template
// path setting at it. The helpers fill that folder with real saved drawings and read or change the
// list with id 1120 while the dialog is open.
class TemplateDialog : public DocumentTest {
protected:
    void SetUp() override {
        // The base has to run first, because the lines below use the application and the folder it
        // prepares.
        DocumentTest::SetUp();
        SetSysText(kTemplatePath, folder.Path() + "Template");
        std::filesystem::create_directories(folder.File("Template"));
    }
    // A template saved with a subject and a thumbnail of the kind given ($THUMBNAIL 1 bitmap, 2 metafile).
    void SaveTemplate(const std::string& name, const std::string& subject, int thumbnail) {
        CKD25Doc* doc = NewDoc();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on without the template.
        ASSERT_NE(doc, nullptr);
        AddLine(doc, 0, 0, 10, 10);
        // The kind has to be set before DoSave, which makes the thumbnail from it.
        TableSetIntVar(doc->GetVariableTable(), kThumbnail, thumbnail);
        // The summary has to exist before the subject can be stored in it.
        ASSERT_TRUE(doc->InitSummaryInfo());
        OleStdSetStringProperty(doc->GetSummaryInfo(), kPidSubject, subject.c_str());
        ASSERT_TRUE(doc->DoSave(folder.File("Template/" + name), true));
        doc->OnCloseDocument();
    }
    std::string SysText(uint16_t id) {
        // The buffer starts zeroed, so a setting that writes nothing reads as an empty string.
        char text[260] = {};
        app->GetSysString(id, text, sizeof text);
        return text;
    }
    int SysInt(uint16_t id) {
        int32_t value = 0;
        app->GetSysInt(id, &value);
        return value;
    }
    static std::vector<std::string> Names(ui::Dialog& dialog) {
        // A missing control or one of another class gives null here, and the result is then an
        // empty list.
        auto* list = dynamic_cast<ui::ListBox*>(dialog.GetDlgItem(1120));
        std::vector<std::string> names;
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
            names.push_back(list->GetText(i));
        return names;
    }
    static std::string Selected(ui::Dialog& dialog) {
        auto* list = dynamic_cast<ui::ListBox*>(dialog.GetDlgItem(1120));
        // Without a selection the index is negative and the result is an empty string.
        return list != nullptr && list->GetCurSel() >= 0 ? list->GetText(list->GetCurSel()) : "";
    }
    static void Select(ui::Dialog& dialog, const std::string& name) {
        auto* list = dynamic_cast<ui::ListBox*>(dialog.GetDlgItem(1120));
        ASSERT_NE(list, nullptr);
        // Starting at -1 searches from the first entry. Changing the row is enough to make the
        // dialog follow: the tests read the new description right after this call.
        list->setCurrentRow(list->FindStringExact(-1, name));
    }
};

// The first letter goes up and the rest go down, so "aRCH 2" becomes "Arch 2"; digits and spaces
// stay, and an empty word is allowed.
TEST(TemplateNames, WordsAreCapitalised) {
    EXPECT_EQ(CapitalizeWord("NORMAL"), "Normal");
    EXPECT_EQ(CapitalizeWord("mech"), "Mech");
    EXPECT_EQ(CapitalizeWord("aRCH 2"), "Arch 2");
    EXPECT_EQ(CapitalizeWord(""), "");
}

// Of the five entries two count. The extension matches in either case, while another extension, a
// name starting with a dot and a folder that merely looks like a template are left out.
TEST_F(TemplateDialog, TheFolderListsItsTemplateFilesOnly) {
    folder.Write("Template/NORMAL.KDT", "x");
    folder.Write("Template/mech.kdt", "x");
    folder.Write("Template/plan.kdw", "x");
    folder.Write("Template/.hidden.kdt", "x");
    std::filesystem::create_directories(folder.File("Template/x.kdt"));
    // The list has to be sorted for the checks by index, because a directory gives its entries in
    // no fixed order.
    ui::ListBox list(nullptr, ui::kLbsSort);
    EXPECT_EQ(FillListWithTemplateNames(list, folder.Path() + "Template"), 2);
    EXPECT_EQ(list.GetText(0), "Mech");
    EXPECT_EQ(list.GetText(1), "Normal");
    ui::ComboBox combo(nullptr, 0);
    EXPECT_EQ(FillComboWithTemplateNames(combo, folder.Path() + "Template"), 2);
    ui::ListBox none(nullptr, 0);
    // A folder that does not exist counts as one without templates.
    EXPECT_EQ(FillListWithTemplateNames(none, folder.Path() + "Missing"), 0);
}

TEST_F(TemplateDialog, ThePreselectionAndTheChoiceComeBackAsThePath) {
    SaveTemplate("Normal.kdt", "Plain sheet", 2);
    SaveTemplate("Mech.kdt", "Mechanical parts", 1);
    struct Case {
        std::string preselection;
        std::string selected;
        std::string subject;
        uint32_t format;
    };
    // The preselection may be a bare name in any case or a full path: "mech" finds Mech, and the
    // path of Normal.kdt finds Normal. A name that matches nothing falls back to the first entry
    // in sorted order, which is Mech although it was saved second.
    const Case cases[] = {
        {"mech", "Mech", "Mechanical parts", CFilePreview::kDib},
        {folder.File("Template/Normal.kdt"), "Normal", "Plain sheet", CFilePreview::kMetafilePicture},
        {"nothing", "Mech", "Mechanical parts", CFilePreview::kDib}, // the first entry
    };
    for (const Case& c : cases) {
        CTemplateDialog dialog(app.get(), folder.Path() + "Template", c.preselection);
        runner.ExpectDialog(
            [&](ui::Dialog& shown) {
                // The extra parentheses keep the commas inside the braces from splitting the
                // macro's arguments.
                EXPECT_EQ(Names(shown), (std::vector<std::string>{"Mech", "Normal"}));
                EXPECT_EQ(Selected(shown), c.selected);
                EXPECT_EQ(shown.GetDlgItemText(108), c.subject);
                auto* pane = dynamic_cast<CFilePreview*>(shown.GetDlgItem(111));
                ASSERT_NE(pane, nullptr);
                EXPECT_EQ(pane->PictureFormat(), c.format);
                // The contents rectangle leaves out the frame, so the picture area itself has to
                // be 128 by 128.
                EXPECT_EQ(pane->contentsRect().size(), QSize(128, 128));
                // The description sits below the picture, which is beside the list.
                EXPECT_GT(shown.GetDlgItem(107)->y(), pane->geometry().bottom());
                EXPECT_LE(shown.GetDlgItem(107)->geometry().bottom(), shown.height());
                ui::testing::Click(shown, static_cast<int>(ui::kIdOk));
            },
            kdw::kIddCreateFromTemplate);
        ASSERT_EQ(dialog.DoModal(), ui::kIdOk);
        // The path is read after the dialog has closed and carries the listed spelling: "mech"
        // comes back as Mech.kdt.
        EXPECT_EQ(dialog.TemplatePath(), folder.File("Template/" + c.selected + ".kdt"));
    }
}

TEST_F(TemplateDialog, SelectionChangesTheDescriptionAndSetDefaultStaysAfterCancel) {
    SaveTemplate("Normal.kdt", "Plain sheet", 2);
    SaveTemplate("Mech.kdt", "Mechanical parts", 0);
    CTemplateDialog dialog(app.get(), folder.Path() + "Template", "Normal");
    runner.ExpectDialog([&](ui::Dialog& shown) {
        Select(shown, "Mech");
        EXPECT_EQ(shown.GetDlgItemText(108), "Mechanical parts");
        EXPECT_EQ(dynamic_cast<CFilePreview*>(shown.GetDlgItem(111))->Picture(), 0u); // saved without one
        // Button 109 stores the selected name at once, not on OK, which is why the setting holds
        // "Mech" after the cancel.
        ui::testing::Click(shown, 109);
        ui::testing::Click(shown, 112); // Show Preview off hides the pane
        EXPECT_TRUE(shown.GetDlgItem(111)->isHidden());
        ui::testing::Click(shown, static_cast<int>(ui::kIdCancel));
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    EXPECT_EQ(SysText(kTemplateDefault), "Mech");
    // The preview choice stays readable from the dialog object after a cancel too.
    EXPECT_EQ(dialog.showPreview, 0);
}

TEST_F(TemplateDialog, OpenInsteadAndAnEmptyFolderEndTheDialog) {
    CTemplateDialog empty(app.get(), folder.Path() + "Template", "Normal");
    // No callback is registered, since DoModal returns its own result for an empty folder before
    // any window appears.
    EXPECT_EQ(empty.DoModal(), CTemplateDialog::kNoTemplates); // never shown
    SaveTemplate("Normal.kdt", "", 0);
    CTemplateDialog dialog(app.get(), folder.Path() + "Template", "Normal");
    // Button 20 ends the dialog with a result distinct from OK and Cancel, so the caller can open
    // a drawing instead.
    runner.ExpectDialog([](ui::Dialog& shown) { ui::testing::Click(shown, 20); });
    EXPECT_EQ(dialog.DoModal(), CTemplateDialog::kOpenInstead);
}

TEST_F(TemplateDialog, ANewDrawingAsksForItsTemplateWhenTheSettingsSaySo) {
    SaveTemplate("Normal.kdt", "Plain sheet", 0);
    SaveTemplate("Mech.kdt", "Mechanical parts", 0);
    SetSys(kPromptTemplate, 1);
    SetSys(kOpenFilePreview, 1);
    // OK: the chosen template, the preview choice and "Don't ask again" are kept.
    runner.ExpectDialog([&](ui::Dialog& shown) {
        Select(shown, "Mech");
        ui::testing::Click(shown, 112);
        ui::testing::Click(shown, 110);
        ui::testing::Click(shown, static_cast<int>(ui::kIdOk));
    });
    std::string path;
    // The result is 1 for a chosen template, 2 for none and 20 for opening a drawing. The path is
    // filled in only with 1 here.
    EXPECT_EQ(app->ChooseTemplate(path, true), 1);
    EXPECT_EQ(path, folder.File("Template/Mech.kdt"));
    // Button 112 turned the preview from 1 to 0 and button 110 turned the prompt off; both land in
    // the settings on OK.
    EXPECT_EQ(SysInt(kOpenFilePreview), 0);
    EXPECT_EQ(SysInt(kPromptTemplate), 0);
    // Cancel: no template, told once.
    runner.ExpectDialog([](ui::Dialog& shown) { ui::testing::Click(shown, static_cast<int>(ui::kIdCancel)); });
    // The dialog opens although the prompt setting is now 0.
    EXPECT_EQ(app->ChooseTemplate(path, true), 2);
    // The path still held Mech.kdt from the call before, so this proves that a cancel clears it.
    EXPECT_TRUE(path.empty());
    // Button 110 was not clicked this time, and the prompt is on again even though the dialog was
    // cancelled.
    EXPECT_EQ(SysInt(kPromptTemplate), 1);
    // Open... asks the document to open a drawing instead.
    runner.ExpectDialog([](ui::Dialog& shown) { ui::testing::Click(shown, 20); });
    EXPECT_EQ(app->ChooseTemplate(path, true), 20);
    // A folder without templates: the result is 2 with its own warning.
    SetSysText(kTemplatePath, folder.Path() + "Empty");
    // The folder was never created and no dialog is registered. The result is the same 2 as for a
    // cancel, so only the message tells the two apart.
    EXPECT_EQ(app->ChooseTemplate(path, true), 2);
    const std::vector<std::string> texts = MessageTexts();
    auto count = [&](const std::string& wanted) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& text) { return text.find(wanted) != std::string::npos; });
    };
    // Exactly one, so neither button 20 nor the folder without templates reports a cancelled
    // selection.
    EXPECT_EQ(count("Template selection cancelled."), 1);
    EXPECT_EQ(count("No templates were found in the location specified."), 1);
    // Through File New: the dialog's choice is the new drawing's template.
    SetSysText(kTemplatePath, folder.Path() + "Template");
    runner.ExpectDialog([&](ui::Dialog& shown) {
        Select(shown, "Mech");
        ui::testing::Click(shown, static_cast<int>(ui::kIdOk));
    });
    // The template path has to point at the filled folder again before this call, because NewDoc
    // opens the dialog itself.
    CKD25Doc* made = NewDoc();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::filesystem::path(made->TemplatePath()).filename(), "Mech.kdt");
}

TEST_F(TemplateDialog, SummaryPreviewOfFilesThatHaveNone) {
    folder.Write("plain.txt", "not a compound file");
    // The values "kept", 7 and 9 are only markers. A file that is no compound file and a missing
    // file both leave all three outputs untouched, so a caller has to set them beforehand.
    std::string subject = "kept";
    platform::GlobalHandle picture = 7;
    uint32_t format = 9;
    ReadSummaryPreview(folder.File("plain.txt"), &subject, &picture, &format);
    ReadSummaryPreview(folder.File("missing.kdw"), &subject, &picture, &format);
    EXPECT_EQ(subject, "kept");
    EXPECT_EQ(picture, 7u);
    EXPECT_EQ(format, 9u);
}

struct ScriptCase {
    const char* text;
    const char* description;
};

TEST(ScriptDescription, TheFirstCommentDescribesTheScript) {
    const std::string long300(300, 'w');
    const ScriptCase cases[] = {
        {"Print \"a/b\"\n' Draws the frame\nEnd\n", "Draws the frame"},
        {"/* Draws a star */\n", "Draws a star "},
        {"x = 1 // counts *\n", "counts *"},
        {"/*a * b*/", "a * b"},
        {"Sub Main\nEnd Sub\n", ""},
        {"'\t  tabbed\r\nnext", "tabbed"},
        {"x = 4 / 2\n", ""},
    };
    // The process id in the name keeps test runs that overlap from sharing the file.
    const std::string path = std::filesystem::temp_directory_path() / ("kdw-script-" + std::to_string(getpid()));
    for (const ScriptCase& c : cases) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before it is read. Opening it also discards the text of the previous case, and binary
        // mode keeps the line ends as written.
        std::ofstream(path, std::ios::binary) << c.text;
        // The old text has to vanish even if the script has no comment, unlike the outputs of
        // ReadSummaryPreview.
        std::string description = "old";
        ReadScriptDescription(path, description);
        EXPECT_EQ(description, c.description) << c.text;
    }
    std::ofstream(path, std::ios::binary) << "'" << long300 << "\n";
    std::string description;
    ReadScriptDescription(path, description);
    // The description is cut at 255 characters, so 45 of the 300 are dropped.
    EXPECT_EQ(description, long300.substr(0, 255));
    std::filesystem::remove(path);
    // The description still holds the 255 characters, so this shows that a missing file clears it.
    ReadScriptDescription(path, description);
    EXPECT_EQ(description, "");
    ReadScriptDescription("", description);
    EXPECT_EQ(description, "");
}

TEST_F(TemplateDialog, TheScriptFilterNamesBasicFiles) {
    std::string pattern;
    std::string filter;
    GetScriptFileFilter(pattern, filter);
    EXPECT_EQ(pattern, "*.bas");
    // The filter is a chain of label and pattern pairs split by bars and closed by two of them.
    // The upper case stands only in the label; the pattern itself is lower case.
    EXPECT_EQ(filter, "BASIC Files (*.BAS)|*.bas|All Files|*.*||");
}

} // namespace
