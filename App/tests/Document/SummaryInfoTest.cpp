// The summary information of drawings and the Summary Info dialog, driven with the mouse and keys.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "Document/SummaryInfoDialog.h"
#include "DocumentTesting.h"
#include "kdprop/SummaryInfo.h"
#include "platform/CompoundFile.h"
#include "platform/Dialog.h"

namespace {

using kdwtest::DocumentTest;

constexpr uint16_t kPromptSumInfo = 20743;
constexpr uint16_t kThumbnail = 20644;
constexpr unsigned kSummaryDialog = 31808;

std::string Text(ui::Dialog& dialog, int id) {
    return dialog.GetDlgItemText(id);
}

// An id the dialog lacks counts as disabled, so the lookup never dereferences a null control.
bool Enabled(ui::Dialog& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    return control != nullptr && control->isEnabled();
}

// Reads the raw variable from the document's table. CKD25Doc::GetThumbnailKind is no substitute,
// because it reports a stored 7 as 2.
int Thumbnail(CKD25Doc* doc) {
    int32_t kind = -1;
    TableGetIntVar(doc->GetVariableTable(), kThumbnail, &kind);
    return kind;
}

// The summary set of a saved file.
CPropertySet* ReadSummary(const std::string& path) {
    // The compound file is released on return while the property set lives on. Callers therefore
    // read texts and pictures from the set alone, and free it with OleStdFreeSummaryInfo.
    std::unique_ptr<platform::CompoundFile> file;
    CPropertySet* set = nullptr;
    // A negative result gives null, which the callers assert on before they read a property.
    return GetFileSummaryInfo(path, &file, &set) >= 0 ? set : nullptr;
}

using SummaryInfo = DocumentTest;

TEST_F(SummaryInfo, TheDialogBeforeTheFirstSaveWritesItsTextsIntoTheFile) {
    SetSys(kPromptSumInfo, 1);
    SetSysText(20750, "Ada"); // $USERNAME
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    const std::string path = folder.File("plan.kdw");
    // The callback has to be registered before DoSave, because the dialog opens and closes inside
    // that call.
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            EXPECT_EQ(Text(dialog, 101), "plan.kdw");
            // The folder's path ends with a separator and the dialog shows it without one, so the
            // last character is cut: "/tmp/x/" is compared as "/tmp/x".
            EXPECT_EQ(Text(dialog, 102), folder.Path().substr(0, folder.Path().size() - 1));
            EXPECT_EQ(Text(dialog, 105), "Ada");
            EXPECT_TRUE(dialog.IsDlgButtonChecked(110)); // $THUMBNAIL 2
            // The author field 105 is left alone, so the "Ada" found in the file below comes from
            // the user name setting and not from typing.
            ui::testing::Type(dialog, 103, "Ground floor");
            ui::testing::Type(dialog, 104, "Plan");
            ui::testing::Type(dialog, 106, "house, plan");
            ui::testing::Click(dialog, static_cast<int>(ui::kIdOk));
        },
        kSummaryDialog);
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Thumbnail(doc), 2); // texts alone leave the picture kind
    // Reads the properties back from the file on disk, not from the document that still holds its
    // own summary.
    CPropertySet* set = ReadSummary(path);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidTitle), "Ground floor");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidSubject), "Plan");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidAuthor), "Ada");
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidKeywords), "house, plan");
    // The application name is not among the dialog's fields checked here; the save supplies it.
    EXPECT_STREQ(OleStdGetStringProperty(set, kPidAppName), "Zandorin Edrion");
    uint32_t format = 0;
    platform::GlobalHandle picture = 0;
    uint32_t size = 0;
    // The result tells whether there is a picture: -1 comes with a clipboard format such as the
    // metafile, 0 means no thumbnail. The handle passes to the caller, who has to free it.
    EXPECT_EQ(OleStdGetThumbNailProperty(set, &format, &picture, &size), -1);
    EXPECT_EQ(format, kCfMetaFilePict);
    platform::GlobalMemFree(picture);
    OleStdFreeSummaryInfo(&set);
    // A later save asks no more: the document has its summary.
    AddLine(doc, 1, 1, 2, 2);
    // The prompt setting is still 1, yet no dialog is registered with the runner for this save.
    ASSERT_TRUE(doc->DoFileSave());
}

TEST_F(SummaryInfo, CancelInTheDialogEndsTheFirstSave) {
    SetSys(kPromptSumInfo, 1);
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    runner.ExpectDialog(
        [](ui::Dialog& dialog) { ui::testing::Click(dialog, static_cast<int>(ui::kIdCancel)); },
        kSummaryDialog);
    // Cancel makes the whole save fail: no file is left at the path, the document gets no summary,
    // and it still counts as modified.
    EXPECT_FALSE(doc->DoSave(folder.File("plan.kdw"), true));
    EXPECT_FALSE(std::filesystem::exists(folder.File("plan.kdw")));
    EXPECT_EQ(doc->GetSummaryInfo(), nullptr);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SummaryInfo, ThePictureChoiceFollowsTheDrawingsSize) {
    // One row holds the state before the dialog, what the dialog shows, and what remains in the
    // variable and in the file after OK.
    struct Case {
        int graphics;
        int stored;      // $THUMBNAIL before
        int shown;       // the radio button checked: 0 None, 1 Bitmap, 2 Metafile
        bool metafile;   // the metafile choice is enabled
        int click;       // the button clicked, or -1
        int after;       // $THUMBNAIL after OK
        uint32_t format; // the thumbnail format saved
    };
    // The variable and the saved format can differ. With 400 graphics and a stored 2 the dialog
    // checks Bitmap, OK without a click keeps the 2, and the file gets a DIB. A click on 109
    // stores 1, and one on 108 stores 0 and saves no picture.
    const Case cases[] = {
        {3, 2, 2, true, -1, 2, kCfMetaFilePict},
        {3, 7, 2, true, -1, 7, kCfMetaFilePict}, // 7 counts as 2 and is left as it is
        {400, 2, 1, false, -1, 2, kCfDib},       // too many graphics for a metafile
        {3, 2, 2, true, 109, 1, kCfDib},
        {3, 1, 1, true, 108, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.graphics << " graphics, $THUMBNAIL " << c.stored);
        CKD25Doc* doc = NewDoc();
        for (int i = 0; i < c.graphics; ++i)
            AddLine(doc, i, 0, i, 1);
        TableSetIntVar(doc->GetVariableTable(), kThumbnail, c.stored);
        // Only the odd value 7 is mapped here. The drawing's size plays no part, since 400
        // graphics with a stored 2 still give 2.
        EXPECT_EQ(doc->GetThumbnailKind(), c.stored == 7 ? 2 : c.stored);
        runner.ExpectDialog(
            [&](ui::Dialog& dialog) {
                // The radio buttons have the consecutive ids 108 to 110, so 108 + kind addresses
                // each one, and exactly one of them may be checked.
                for (int kind = 0; kind < 3; ++kind)
                    EXPECT_EQ(dialog.IsDlgButtonChecked(108 + kind) != 0, kind == c.shown) << kind;
                EXPECT_EQ(Enabled(dialog, 110), c.metafile);
                // With -1 nothing is clicked, which shows that OK alone does not rewrite the
                // stored kind.
                if (c.click > 0)
                    ui::testing::Click(dialog, c.click);
                ui::testing::Click(dialog, static_cast<int>(ui::kIdOk));
            },
            kSummaryDialog);
        // The dialog runs by itself ahead of the save, so DoSave has to take the choice from the
        // document.
        ASSERT_TRUE(doc->RunSummaryInfoDialog(""));
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Thumbnail(doc), c.after);
        const std::string path = folder.File("pictures.kdw");
        ASSERT_TRUE(doc->DoSave(path, true));
        CPropertySet* set = ReadSummary(path);
        ASSERT_NE(set, nullptr);
        uint32_t format = 0;
        platform::GlobalHandle picture = 0;
        uint32_t size = 0;
        const int32_t found = OleStdGetThumbNailProperty(set, &format, &picture, &size);
        // The format counts only if a thumbnail was found; otherwise 0 stands for none, as in the
        // last row.
        EXPECT_EQ(found != 0 ? format : 0u, c.format);
        if (picture != 0)
            platform::GlobalMemFree(picture);
        OleStdFreeSummaryInfo(&set);
        doc->OnCloseDocument();
    }
}

TEST_F(SummaryInfo, TheSummaryCommandOpensTheDialogWithTheFilesName) {
    CKD25Doc* doc = NewDoc();
    ASSERT_TRUE(doc->DoSave(folder.File("named.kdw"), true));
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            EXPECT_EQ(Text(dialog, 101), "named.kdw");
            // No title was ever typed, so the title field offers the file's name.
            EXPECT_EQ(Text(dialog, 103), "named.kdw");
            ui::testing::Click(dialog, static_cast<int>(ui::kIdCancel));
        },
        kSummaryDialog);
    // The command counts as handled even though its dialog is cancelled, and the cancel leaves the
    // saved document unmodified.
    EXPECT_TRUE(doc->OnCmdMsg(38187, 0, nullptr));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SummaryInfo, AFileWithoutSummaryOpensWithAnEmptyOne) {
    CKD25Doc* doc = NewDoc();
    const std::string path = folder.File("plain.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    doc->OnCloseDocument();
    {
        // The inner block closes the compound file before the document is opened from the same
        // path.
        std::unique_ptr<platform::CompoundFile> file;
        ASSERT_EQ(platform::CompoundFile::Open(path, false, &file), platform::kStorageOk);
        // The stream's name starts with the byte 5. An octal escape takes at most three digits, so
        // the S after it stays a letter of its own.
        ASSERT_EQ(file->Root().DestroyElement("\005SummaryInformation"), platform::kStorageOk);
        ASSERT_EQ(file->Save(), platform::kStorageOk);
    }
    CKD25Doc* opened = OpenDoc(path);
    ASSERT_NE(opened, nullptr);
    // A missing stream gives an empty set rather than a null one, so a reader meets a null title
    // and not a null summary.
    ASSERT_NE(opened->GetSummaryInfo(), nullptr);
    EXPECT_EQ(OleStdGetStringProperty(opened->GetSummaryInfo(), kPidTitle), nullptr);
}

} // namespace
