// The drawing document's files: new drawings, save and reopen, the safety of every save against
// faults on the way, backups, selection and copy saves, damaged files, read-only files and names
// that belong to another document.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Document/KD25SymDocTemplate.h"
#include "DocumentTesting.h"
#include "OutsideTool.h"
#include "Tools/Core/DrawingFunctions.h"
#include "kddb/Block.h"
#include "kddb/Paper.h"
#include "kddb/Style.h"
#include "platform/CompoundFile.h"
#include "platform/HostServices.h"

namespace {

using kdwtest::DocumentTest;
using kdwtest::MessageTexts;

// These are the numbers of drawing variables, set through SetSys and SetSysText. The backup
// setting takes 0 for none, 1 for the first save of a document object and 2 for every save.
constexpr uint16_t kBackup = 20747;
constexpr uint16_t kBackupPath = 20755;
constexpr uint16_t kTemplatePath = 20753;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a test that depends on the file being there checks that separately.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists the names at the root of a compound file, opened for reading only. If the file does not
// open, the list is empty and a search for an expected name fails in the test.
std::vector<std::string> StreamNames(const std::string& path) {
    std::unique_ptr<platform::CompoundFile> file;
    std::vector<std::string> names;
    if (platform::CompoundFile::Open(path, true, &file) != platform::kStorageOk)
        return names;
    for (const platform::ElementInfo& info : file->Root().EnumElements())
        names.push_back(info.name);
    return names;
}

// Looks for a part of the text in the messages shown so far. Tests that care which step caused a
// message clear the host's calls first.
bool HasMessage(const std::string& part) {
    for (const std::string& text : MessageTexts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

using DocumentFiles = DocumentTest;

TEST_F(DocumentFiles, ANewDrawingHasItsStylesPaperAndNoChanges) {
    CKD25Doc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetRootGraphic(), nullptr);
    // Setting up styles and paper changes the drawing, but a new document must still count as
    // unchanged, otherwise closing it would ask about saving.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->IsFresh());
    int32_t width = 0;
    int32_t height = 0;
    DrawingGetPaperSize(doc->GetDrawing(), &width, &height);
    EXPECT_EQ(width, 2794);
    EXPECT_EQ(height, 2159);
    Table* trees = DrawingGetTable(doc->GetDrawing(), "_PropertyTrees_");
    for (const char* style :
         {"Generic Properties", "Hatch Properties", "Arc Properties", "Text Properties",
          "DoubleLine Properties", "Dimension Properties", "Curve Properties", "Point Properties"}) {
        Table* styles = DrawingGetTable(doc->GetDrawing(), "_PropertyStyles_");
        // The way to a style's tree has three steps: the style name gives an entry number, the
        // entry's data are the name of a block, and that block in the trees table holds the
        // graphic.
        const auto* block =
            static_cast<const char*>(TableEntryGetData(styles, PropertyStyleGetID(doc->GetDrawing(), style)));
        ASSERT_NE(block, nullptr) << style;
        Graphic* tree = BlockGetGraphic(trees, BlocksFindBlock(trees, block));
        EXPECT_NE(tree, nullptr) << style;
        // A second look finds the same tree.
        EXPECT_EQ(GetPropertyStyleTree(doc->GetDrawing(), style, GK_GROUP, 0), tree) << style;
    }
    // The first change ends the fresh state and the start-up mark.
    doc->SetStartupFlag(1);
    // The mark counts only as long as the drawing is unchanged: nothing below takes it back, and
    // after the line is added the answer is still no.
    EXPECT_TRUE(doc->IsUnusedStartupDocument());
    AddLine(doc, 0, 0, 1, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsFresh());
    EXPECT_FALSE(doc->IsUnusedStartupDocument());
}

TEST_F(DocumentFiles, TheDefaultTemplateIsUsedAndItsAbsenceIsToldOnce) {
    // The setting names a folder that does not exist yet, so the first two drawings are made
    // without a template.
    SetSysText(kTemplatePath, folder.Path() + "Template");
    // No template: the warning comes once per run.
    ASSERT_NE(NewDoc(), nullptr);
    ASSERT_NE(NewDoc(), nullptr);
    int warnings = 0;
    // Each comparison adds 0 or 1, so the sum is the number of times the warning was shown. Two
    // drawings were made, and one warning is expected.
    for (const std::string& text : MessageTexts())
        warnings += text.find("The default template does not exist.") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // A template (a drawing saved as Normal.kdt) gives new drawings its graphics and its path.
    CKD25Doc* source = NewDoc();
    AddLine(source, 1, 2, 3, 4);
    std::filesystem::create_directories(folder.File("Template"));
    // The template is an ordinary drawing saved under the fixed name Normal.kdt in the folder the
    // setting names.
    ASSERT_TRUE(source->DoSave(folder.File("Template/Normal.kdt"), true));
    CKD25Doc* made = NewDoc();
    ASSERT_NE(made, nullptr);
    // Points lists the x and y of each line's ends in drawing order, so the template's one line
    // from (1, 2) to (3, 4) comes out as four numbers.
    EXPECT_EQ(Points(made), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_FALSE(made->IsModified());
    // The new drawing remembers its template apart from its own path, which stays empty; with the
    // template's path in it, a plain save would write over the template.
    EXPECT_TRUE(made->GetPathName().empty());
    EXPECT_EQ(std::filesystem::path(made->TemplatePath()).filename(), "Normal.kdt");
}

TEST_F(DocumentFiles, SaveAndReopenKeepTheDrawingAndItsStreams) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 10, 5);
    AddLine(doc, -2, 3, 4, 8);
    const std::string path = folder.File("plan.kdw");
    // The second argument says whether the document takes over the name. With true, a full save
    // also clears the changes, as the next checks show.
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_FALSE(doc->IsModified());
    // The document and the engine each keep a modified state, and a save has to clear both.
    EXPECT_FALSE(EngineModified(doc));
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "plan.kdw");
    const std::vector<std::string> names = StreamNames(path);
    // The "\005" is one control character: an octal escape ends after three digits, so the S that
    // follows belongs to the name.
    for (const char* name : {"Contents", "\005SummaryInformation", "VersionInfo"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // No temporary file is left beside it.
    int files = 0;
    // The count takes in drawings and names with ".~" in them, the mark of a save's temporary
    // file. The saved plan.kdw alone makes it 1.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().extension() == ".kdw" ||
                 entry.path().filename().string().find(".~") != std::string::npos;
    EXPECT_EQ(files, 1);
    // The document is closed first, so the next open has to read the file and cannot be answered
    // from a document in memory.
    doc->OnCloseDocument();

    CKD25Doc* reopened = OpenDoc(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Points(reopened), (std::vector<double>{0, 0, 10, 5, -2, 3, 4, 8}));
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_FALSE(reopened->IsReadOnly());
    EXPECT_EQ(reopened->GetDisplayTitle(), "plan.kdw");
    ASSERT_NE(reopened->GetSummaryInfo(), nullptr);
}

TEST_F(DocumentFiles, OutsideToolsReadTheSavedFile) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Olefile);
    // The name is set before the drawing is made, because it is expected both as the author and as
    // the one who saved last.
    SetSysText(20750, "Ada Draftsman"); // $USERNAME
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    std::string output;
    // The script prints one line each for the streams, the summary and the data. It sorts the
    // names before it replaces the control character by "#", so the summary comes first; the
    // metadata arrive as bytes and are decoded as code page 1252.
    const std::string script =
        "import olefile,sys\n"
        "f=olefile.OleFileIO(sys.argv[1])\n"
        "print('streams', ','.join(sorted('/'.join(e) for e in f.listdir())).replace(chr(5), '#'))\n"
        "m=f.get_metadata()\n"
        "print(m.author.decode('cp1252'), m.last_saved_by.decode('cp1252'), "
        "m.creating_application.decode('cp1252'))\n"
        "print(len(f.openstream('Contents').read())>0, "
        "f.openstream('VersionInfo').read().split(b'\\r\\n')[0])\n";
    std::ofstream(folder.File("check.py")) << script;
    // Error output is joined to normal output, so a Python traceback appears in the failure
    // message.
    ASSERT_EQ(
        kdwtest::RunCommand("/usr/bin/python3 " + folder.File("check.py") + " " + path + " 2>&1", &output), 0)
        << output;
    // The names are compared as one run of text, so a stream that sorts between these three would
    // break the match.
    EXPECT_NE(output.find("streams #SummaryInformation,Contents,VersionInfo"), std::string::npos) << output;
    EXPECT_NE(output.find("Ada Draftsman Ada Draftsman Zandorin Edrion"), std::string::npos) << output;
    // "True" tells that the drawing data are not empty; the rest is the first line of the version
    // report, cut at its line end.
    EXPECT_NE(output.find("True b'00|ZANDORIN'"), std::string::npos) << output;
}

// Every fault on the way of a save leaves the file that was there byte for byte, removes what the
// save had begun and keeps the document's changes.
TEST_F(DocumentFiles, NoFaultOfASaveDamagesTheFileOnDisk) {
    // One place for a save to fail, with the backup setting needed to reach it.
    struct Case {
        const char* name;
        SaveFault fault;
        int backup;
    };
    // The backup fault needs setting 2, since with 0 a save makes no backup and would never come
    // to that step. The other cases leave backups off to test their own step alone.
    const Case cases[] = {
        {"drawing data", SaveFault::ContentsStream, 0},      {"summary", SaveFault::SummaryStream, 0},
        {"version report", SaveFault::VersionInfoStream, 0}, {"rename over the target", SaveFault::Commit, 0},
        {"backup, then cancelled", SaveFault::Backup, 2},
    };
    const std::string path = folder.File("plan.kdw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKD25Doc* doc = NewDoc();
        AddLine(doc, 0, 0, 1, 1);
        // This save succeeds and puts a drawing with one line on disk, the file that the failing
        // save must leave alone.
        ASSERT_TRUE(doc->DoSave(path, true));
        const std::string before = ReadBytes(path);
        // The second line exists in memory only. It keeps the document modified and shows later
        // that the failed save lost nothing.
        AddLine(doc, 5, 5, 6, 6);
        SetSys(kBackup, c.backup);
        // An answer is queued only where a question will come; one left over would be taken by
        // some later question.
        if (c.backup != 0)
            platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo); // save without a backup? no
        // The fault belongs to the class and not to this document, so it is taken back right after
        // the failing save, before the next save and the next case.
        CKD25Doc::SetSaveFaultForTesting(c.fault);
        EXPECT_FALSE(doc->DoSave(path, true));
        CKD25Doc::SetSaveFaultForTesting(SaveFault::None);
        // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
        // message.
        EXPECT_TRUE(ReadBytes(path) == before);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), path);
        // The failed save must clean up after itself, so no name with the temporary mark may
        // remain in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
        // The next save works and holds both lines.
        SetSys(kBackup, 0);
        // With backups off again, this save asks nothing. It shows that the fault left the
        // document usable, and the reopened file holds (0, 0, 1, 1) and (5, 5, 6, 6).
        ASSERT_TRUE(doc->DoSave(path, true));
        doc->OnCloseDocument();
        CKD25Doc* reopened = OpenDoc(path);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Points(reopened), (std::vector<double>{0, 0, 1, 1, 5, 5, 6, 6}));
        reopened->OnCloseDocument();
        // The cases share one path, so each leaves the folder empty for the next. Removing a file
        // that is not there is no error, so it does not matter whether a backup was made.
        std::filesystem::remove(path);
        std::filesystem::remove(folder.File("plan.bak"));
    }
    // The queued answers covered every question the saves asked.
    EXPECT_FALSE(platform::DefaultHeadlessHost().HadUnexpectedQuestion());
}

TEST_F(DocumentFiles, AFailedSaveAsOntoTheDrawingsOwnFileKeepsIt) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    const std::string before = ReadBytes(path);
    AddLine(doc, 2, 2, 3, 3);
    CKD25Doc::SetSaveFaultForTesting(SaveFault::Commit);
    // The dialog answers with the drawing's own path, so Save As has the same target as a plain
    // save and must protect the file in the same way.
    AnswerFileDialog(path);
    // An empty path makes DoSave ask for a name, which takes the answer queued above.
    EXPECT_FALSE(doc->DoSave("", true));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentFiles, BackupsRotateAsTheSettingSays) {
    // A backup setting, the place of the backup and what the backup should hold after each of
    // three saves.
    struct Case {
        int backup;
        bool inFolder;
        std::vector<int> backupHolds; // after the first, second and third save: whose content the .bak holds
    };
    // A save writes generation n (1, 2, 3); the backup holds the file that was there before.
    const Case cases[] = {
        {0, false, {0, 0, 0}},
        {1, false, {0, 0, 0}}, // the first save of this document object only
        {2, false, {0, 1, 2}}, // before every save
        {2, true, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "$BACKUP " << c.backup << (c.inFolder ? " in the folder" : ""));
        // Backups of the case before are thrown away, and the folder is made again so that it is
        // there when the setting points to it.
        std::filesystem::remove_all(folder.File("Backups"));
        std::filesystem::create_directories(folder.File("Backups"));
        SetSysText(kBackupPath, c.inFolder ? folder.Path() + "Backups" : std::string());
        const std::string path = folder.File("plan.kdw");
        const std::string bak = c.inFolder ? folder.File("Backups/plan.bak") : folder.File("plan.bak");
        // Generation 0 is written with backups off, so it leaves no .bak that a later check could
        // mistake for a new one.
        SetSys(kBackup, 0);
        CKD25Doc* first = NewDoc();
        AddLine(first, 0, 0, 1, 1);
        ASSERT_TRUE(first->DoSave(path, true)); // generation 0
        first->OnCloseDocument();
        std::vector<std::string> generations{ReadBytes(path)};
        SetSys(kBackup, c.backup);
        // The file is opened as a new document object, because setting 1 counts the saves of the
        // object. The one that wrote generation 0 has already saved once.
        CKD25Doc* doc = OpenDoc(path);
        ASSERT_NE(doc, nullptr);
        for (int n = 1; n <= 3; ++n) {
            // Every save needs a new line, or two generations could have the same bytes and the
            // comparison below could not tell them apart.
            AddLine(doc, n, n, n + 1, n + 1);
            ASSERT_TRUE(doc->DoSave(path, true));
            generations.push_back(ReadBytes(path));
            if (c.backup == 0) {
                EXPECT_FALSE(std::filesystem::exists(bak));
                continue;
            }
            ASSERT_TRUE(std::filesystem::exists(bak)) << n;
            // The table counts from 0 and the saves from 1. With setting 2, save 3 uses entry 2,
            // which is generation 2: the file that was on disk just before generation 3 was
            // written.
            EXPECT_TRUE(ReadBytes(bak) == generations[static_cast<std::size_t>(c.backupHolds[n - 1])]) << n;
            // A finished save leaves no plan.bk1, neither beside the drawing nor in the backup
            // folder.
            EXPECT_FALSE(std::filesystem::exists(folder.File("plan.bk1")));
            EXPECT_FALSE(std::filesystem::exists(folder.File("Backups/plan.bk1")));
        }
        doc->OnCloseDocument();
        std::filesystem::remove(path);
        std::filesystem::remove(bak);
    }
}

TEST_F(DocumentFiles, AFailedBackupKeepsTheOldBackupAndAsks) {
    SetSys(kBackup, 2);
    const std::string path = folder.File("plan.kdw");
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    // There is no file yet, so this save has nothing to back up. The next one copies the drawing
    // with one line to plan.bak and writes the drawing with two.
    ASSERT_TRUE(doc->DoSave(path, true));
    AddLine(doc, 1, 1, 2, 2);
    ASSERT_TRUE(doc->DoSave(path, true));
    const std::string oldBackup = ReadBytes(folder.File("plan.bak"));
    const std::string file = ReadBytes(path);
    AddLine(doc, 2, 2, 3, 3);
    // The user saves all the same: the file is written, the old backup stays.
    CKD25Doc::SetSaveFaultForTesting(SaveFault::Backup);
    // The host answers Yes to the question whether to save without a backup. The same question
    // answered with No cancels the save in the fault test above.
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdYes);
    EXPECT_TRUE(doc->DoSave(path, true));
    EXPECT_TRUE(ReadBytes(folder.File("plan.bak")) == oldBackup);
    // The third line has reached the disk, while the backup still holds the drawing with one line.
    EXPECT_TRUE(ReadBytes(path) != file);
    EXPECT_TRUE(HasMessage("The backup copy of"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("plan.bk1")));
}

TEST_F(DocumentFiles, ABackupFileIsNeverBackedUpOntoItself) {
    SetSys(kBackup, 2);
    const std::string path = folder.File("old.bak");
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    ASSERT_TRUE(doc->DoSave(folder.File("old.kdw"), true));
    // Copying a saved drawing gives a .bak with valid content, so opening it succeeds and only the
    // save is put to the test.
    std::filesystem::copy_file(folder.File("old.kdw"), path);
    doc->OnCloseDocument();
    CKD25Doc* opened = OpenDoc(path);
    ASSERT_NE(opened, nullptr);
    AddLine(opened, 1, 1, 2, 2);
    // ".bak" has no writing filter: the save reports it and leaves the file.
    const std::string before = ReadBytes(path);
    EXPECT_FALSE(opened->DoSave(path, true));
    EXPECT_TRUE(ReadBytes(path) == before);
    // The refused save must not have begun a backup either.
    EXPECT_FALSE(std::filesystem::exists(folder.File("old.bk1")));
}

TEST_F(DocumentFiles, SelectionAndCopySavesKeepTheChangesAndTheName) {
    CKD25Doc* doc = NewDoc();
    Graphic* kept = AddLine(doc, 0, 0, 1, 1);
    AddLine(doc, 5, 5, 6, 6);
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    // This line comes after the save, so the document has changes that the two saves below must
    // not clear.
    AddLine(doc, 7, 7, 8, 8);
    GraphicSetSelected(kept, 1);
    // The setting applies to the next save. Nothing here takes it back, yet the copy made
    // afterwards holds all three lines.
    doc->SetSelectionOnly(true);
    // Although the second argument asks to take the name, a save of the selection leaves the
    // document's path and changes as they were, since the file holds only a part of the drawing.
    ASSERT_TRUE(doc->DoSave(folder.File("part.kdw"), true));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    // A copy under another name leaves the document's name and changes too.
    ASSERT_TRUE(doc->DoSave(folder.File("copy.kdw"), false));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    CKD25Doc* part = OpenDoc(folder.File("part.kdw"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Points(part), (std::vector<double>{0, 0, 1, 1}));
    CKD25Doc* copy = OpenDoc(folder.File("copy.kdw"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Points(copy), (std::vector<double>{0, 0, 1, 1, 5, 5, 6, 6, 7, 7, 8, 8}));
}

TEST_F(DocumentFiles, ElementsTheSystemDoesNotKnowAreCarriedOver) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    doc->OnCloseDocument();
    {
        // The file object lives in this block only, so it is closed before the document opens the
        // same path.
        std::unique_ptr<platform::CompoundFile> file;
        // The second argument is false here because the test adds elements; the check at the end
        // opens the file with true and only reads.
        ASSERT_EQ(platform::CompoundFile::Open(path, false, &file), platform::kStorageOk);
        std::unique_ptr<platform::Stream> stream;
        ASSERT_EQ(file->Root().CreateStream("Notes", true, &stream), platform::kStorageOk);
        uint32_t done = 0;
        stream->Write("keep me", 7, &done);
        std::unique_ptr<platform::Storage> storage;
        ASSERT_EQ(file->Root().CreateStorage("Extra", true, &storage), platform::kStorageOk);
        // One stream and one storage with a stream inside are added, so that nested elements are
        // tested as well as those at the root.
        ASSERT_EQ(storage->CreateStream("Inner", true, &stream), platform::kStorageOk);
        stream->Write("x", 1, &done);
        // The added elements get into the file on disk with this call.
        ASSERT_EQ(file->Save(), platform::kStorageOk);
    }
    CKD25Doc* opened = OpenDoc(path);
    ASSERT_NE(opened, nullptr);
    // The change gives the save something new to write; the foreign elements have to come through
    // that rewrite.
    AddLine(opened, 2, 2, 3, 3);
    ASSERT_TRUE(opened->DoFileSave());
    std::unique_ptr<platform::CompoundFile> file;
    ASSERT_EQ(platform::CompoundFile::Open(path, true, &file), platform::kStorageOk);
    std::unique_ptr<platform::Stream> stream;
    ASSERT_EQ(file->Root().OpenStream("Notes", &stream), platform::kStorageOk);
    // Seven bytes are read into eight zeroed ones, so the text ends with a null and can be
    // compared as a C string.
    char text[8] = {};
    uint32_t done = 0;
    stream->Read(text, 7, &done);
    EXPECT_STREQ(text, "keep me");
    std::unique_ptr<platform::Storage> storage;
    ASSERT_EQ(file->Root().OpenStorage("Extra", &storage), platform::kStorageOk);
    EXPECT_TRUE(storage->HasElement("Inner"));
}

TEST_F(DocumentFiles, DamagedFilesGiveAClearMessageAndNoDocument) {
    CKD25Doc* doc = NewDoc();
    for (int i = 0; i < 50; ++i)
        AddLine(doc, i, 0, i, 1);
    const std::string good = folder.File("good.kdw");
    ASSERT_TRUE(doc->DoSave(good, true));
    doc->OnCloseDocument();
    const std::string bytes = ReadBytes(good);
    // A compound file whose "Contents" stream is cut short.
    std::string cutContents;
    {
        std::unique_ptr<platform::CompoundFile> file;
        ASSERT_EQ(platform::CompoundFile::Open(good, true, &file), platform::kStorageOk);
        std::unique_ptr<platform::Stream> in;
        ASSERT_EQ(file->Root().OpenStream("Contents", &in), platform::kStorageOk);
        // The first 64 bytes of the real data go into a new compound file. The container itself is
        // sound, and the damage lies only inside the drawing data.
        std::vector<char> data(64);
        uint32_t done = 0;
        in->Read(data.data(), 64, &done);
        std::unique_ptr<platform::CompoundFile> cut;
        platform::CompoundFile::CreateInMemory(&cut);
        std::unique_ptr<platform::Stream> out;
        cut->Root().CreateStream("Contents", true, &out);
        out->Write(data.data(), done, &done);
        ASSERT_EQ(cut->SaveCopyAs(folder.File("cut.kdw")), platform::kStorageOk);
        // And one without "Contents".
        std::unique_ptr<platform::CompoundFile> empty;
        platform::CompoundFile::CreateInMemory(&empty);
        empty->Root().CreateStream("Other", true, &out);
        ASSERT_EQ(empty->SaveCopyAs(folder.File("empty.kdw")), platform::kStorageOk);
    }
    // The bytes come from a formula and are the same on every run: index 0 gives 13, index 1 gives
    // 7932 % 251 = 151.
    std::string random(3000, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    // The first half keeps the start of the compound file but loses the later parts that it refers
    // to.
    folder.Write("truncated.kdw", bytes.substr(0, bytes.size() / 2));
    folder.Write("random.kdw", random);
    folder.Write("foreign.xyz", "nothing reads this");
    struct Case {
        const char* file;
        const char* message;
    };
    // A missing "Contents" stream has its own message, because the container opens properly and
    // only then turns out to hold no drawing; the other cases fail as a failed open.
    const Case cases[] = {
        {"truncated.kdw", "Failed to open"},       {"cut.kdw", "Failed to open"},
        {"empty.kdw", "Invalid or corrupt file."}, {"random.kdw", "Failed to open"},
        {"foreign.xyz", "Failed to open"},         {"missing.kdw", "Failed to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Earlier messages are dropped, so the count of one below belongs to this file alone.
        platform::DefaultHeadlessHost().ClearCalls();
        // One case has no file at all, so there is nothing to compare after the open.
        const bool existed = folder.Exists(c.file);
        const std::string before = existed ? folder.Read(c.file) : std::string();
        EXPECT_EQ(OpenDoc(folder.File(c.file)), nullptr);
        EXPECT_TRUE(HasMessage(c.message))
            << (MessageTexts().empty() ? "no message" : MessageTexts().front());
        // The user should see one message for a failed open, not one from each layer it passes
        // through.
        EXPECT_EQ(MessageTexts().size(), 1u);
        // A failed open must not leave a half-made document in the template's list.
        EXPECT_TRUE(app->DrawingTemplate()->Documents().empty());
        if (existed) {
            EXPECT_TRUE(folder.Read(c.file) == before);
        }
    }
}

TEST_F(DocumentFiles, AReadOnlyFileOpensReadOnlyAndSavesUnderAnotherName) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    const std::string path = folder.File("locked.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    doc->OnCloseDocument();
    const std::string before = ReadBytes(path);
    // The Read Only box of the Open dialog opens any file read-only; a file that cannot be written
    // opens so by itself (unless the user may write everything).
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // An administrator can write despite the file's permissions, and then the file would not open
    // read-only by itself. In that case the test asks for it as the dialog's box would.
    if (access(path.c_str(), W_OK) == 0)
        app->SetOpenReadOnlyRequest(true);
    CKD25Doc* opened = OpenDoc(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsReadOnly());
    EXPECT_EQ(opened->GetDisplayTitle(), "locked.kdw (Read-Only)");
    AddLine(opened, 2, 2, 3, 3);
    // A plain save of a read-only document goes to the file dialog, so an answer has to be
    // waiting.
    AnswerFileDialog(folder.File("mine.kdw"));
    EXPECT_TRUE(opened->DoFileSave());
    EXPECT_EQ(opened->GetPathName(), folder.File("mine.kdw"));
    // The read-only state belongs to the old file and ends once the document has a file of its
    // own.
    EXPECT_FALSE(opened->IsReadOnly());
    EXPECT_TRUE(ReadBytes(path) == before);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_F(DocumentFiles, ANameOfAnotherOpenDocumentIsRefused) {
    CKD25Doc* first = NewDoc();
    ASSERT_TRUE(first->DoSave(folder.File("one.kdw"), true));
    CKD25Doc* second = NewDoc();
    AddLine(second, 0, 0, 1, 1);
    // The names differ only in case and still count as the same file, even where the file system
    // would keep two.
    EXPECT_FALSE(second->DoSave(folder.File("ONE.kdw"), true));
    EXPECT_TRUE(HasMessage("Another open document has the file name"));
    EXPECT_TRUE(second->IsModified());
}

TEST_F(DocumentFiles, SaveAsWithoutANameProposesTheTitle) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    // The proposal is the first eight characters of the title with the extension: "Drawing1" gives
    // "Drawing1.kdw", and "Drawing12" would give the same.
    const std::string proposal = doc->GetTitle().substr(0, 8) + ".kdw";
    AnswerFileDialog(folder.File("chosen.kdw"));
    ASSERT_TRUE(doc->DoFileSave());
    ASSERT_EQ(proposedNames.size(), 1u);
    EXPECT_EQ(proposedNames[0], proposal);
    EXPECT_EQ(doc->GetPathName(), folder.File("chosen.kdw"));
    // Cancel in the dialog saves nothing.
    AddLine(doc, 1, 1, 2, 2);
    // An empty answer stands for Cancel.
    AnswerFileDialog("");
    EXPECT_FALSE(doc->DoSave("", true));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentFiles, InsertingAFileAddsItsGraphicsAndKeepsTheVariables) {
    CKD25Doc* source = NewDoc();
    AddLine(source, 9, 9, 10, 10);
    // Source and target get different values, 1 and 0, so the check at the end shows which of the
    // two survived.
    TableSetIntVar(source->GetVariableTable(), 20644, 1); // $THUMBNAIL
    ASSERT_TRUE(source->DoSave(folder.File("part.kdw"), true));
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    TableSetIntVar(doc->GetVariableTable(), 20644, 0);
    ASSERT_TRUE(doc->InsertFile(folder.File("part.kdw")));
    // The graphics already there stay in front, and the inserted ones follow.
    EXPECT_EQ(Points(doc), (std::vector<double>{0, 0, 1, 1, 9, 9, 10, 10}));
    // It starts at -1, a value neither drawing uses, so a read that fails would be noticed.
    int32_t thumbnail = -1;
    TableGetIntVar(doc->GetVariableTable(), 20644, &thumbnail);
    EXPECT_EQ(thumbnail, 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentFiles, ASymbolDocumentSavesNoFile) {
    CKD25Doc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    doc->OnCloseDocument();
    ui::Document* made = app->SymbolTemplate()->OpenSymbolDocument("", false, true);
    auto* symbols = dynamic_cast<CKD25Doc*>(made);
    ASSERT_NE(symbols, nullptr);
    AddLine(symbols, 0, 0, 1, 1);
    // The result follows the COM convention for this question: 0 means there are changes and 1
    // means there are none.
    EXPECT_EQ(PersistFileIsDirty(*symbols), 0);
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdYes);
    // Answering Yes succeeds and clears the changes without writing a file: no autosave entry is
    // left and no file dialog was opened.
    EXPECT_TRUE(symbols->SaveModified());
    EXPECT_FALSE(symbols->IsModified());
    EXPECT_EQ(PersistFileIsDirty(*symbols), 1);
    EXPECT_TRUE(AutosaveKeys().empty());
    EXPECT_TRUE(proposedNames.empty());
    symbols->OnCloseDocument();
}

} // namespace
