/*
 * Runs opening, saving, options dialogs and file-dialog strings against a test filter library. A
 * settings file in a temporary folder fills the App's filter table; an operation picks entries by
 * file extension, calls the library and leaves a library name or an error text in the message
 * buffer. The library logs its calls, so the tests can compare the exact order of calls as well as
 * the result. Open and Save clear that log first, and the fixture keeps the library loaded so that
 * the log outlives the App's own loads.
 */
#include "kddb/FileFilter.h"

#include "HostInternal.h"
#include "TableInternal.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/HostServices.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kddb::test::TempFolder;

namespace {

// An entry holds a name, a code that selects the library's behaviour, the library and a pattern.
// The order matters, since the three *.FKX entries are tried from top to bottom. A name may
// contain a comma, as in Conv14, so the fields can't simply be counted from the left. A leading *
// hides an entry from the dialog lists, and text after # states its capabilities in advance.
constexpr const char kSettings[] = "[Converters32]\n"
                                   "Conv1=Fake Reject,RJCT,KDFAKEF32.DLL,*.FKX\n"
                                   "Conv2=Fake Check Error,CERR,KDFAKEF32.DLL,*.FKX\n"
                                   "Conv3=Fake Accept,ACPT,KDFAKEF32.DLL,*.FKX\n"
                                   "Conv4=Other Accept,ACPT,kdfakef32.dll,*.FKO\n"
                                   "Conv5=Read Fails,RFAIL,KDFAKEF32.DLL,*.FKR\n"
                                   "Conv6=No Explain,NOEX,KDFAKEF32.DLL,*.FKN\n"
                                   "Conv7=Empty Explain,EMPTY,KDFAKEF32.DLL,*.FKE\n"
                                   "Conv8=No Reader,NORD,KDFAKEF32.DLL,*.FKD\n"
                                   "Conv9=*Hidden Accept,ACPT,KDFAKEF32.DLL,*.FKH\n"
                                   "Conv10=Missing Library,MISS,KDNONE32.DLL,*.FKM\n"
                                   "Conv11=Garbage,GARB,KDFAKEF32.DLL,*.FKG\n"
                                   "Conv12=With Path,ACPT,../testbin/KDFAKEF32.DLL,*.FKP\n"
                                   "Conv13=Broken entry,ACPT,*.FKX\n"
                                   "Conv14=Trusted, with comma,ACPT,KDNONE32.DLL,*.FKT#R\n"
                                   "Conv15=No Extension,ACPT,KDFAKEF32.DLL,*.\n"
                                   "\n";

// These are std::string so that EXPECT_EQ against the message_ array compares text and not
// addresses.
const std::string kLibrary = "KDFAKEF32.DLL";
const std::string kCorrupt = "Converter DLL is corrupted or invalid.";
const std::string kNoMatch = "No filter matching this file.";
const std::string kInvalidRoot = "Root graphic is invalid.";

// A missing entry and an entry without data both give an empty string. The text is copied out, so
// it stays usable after the entry changes.
std::string Entry(Table* table, const char* name) {
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    const char* text = id ? static_cast<const char*>(TableEntryGetData(table, id)) : nullptr;
    return text ? text : "";
}

// A filter string with its NUL separators shown as '|'.
std::string Shown(char* list) {
    std::string shown;
    // The list ends with two NULs in a row, and the loop stops at the first of them. "a", NUL,
    // "b", NUL, NUL gives "a|b", and the return adds the final "||".
    for (const char* at = list; at[0] || at[1]; ++at) {
        shown += *at ? *at : '|';
    }
    // The list is consumed here, so the caller must not use it again. It must not be null either,
    // because the loop reads it at once.
    KDDBDispose(list);
    return shown + "||";
}

class FileFilterTest : public ::testing::Test {
protected:
    // The program folder and the settings file have to be in place before AppNewEx, which is given
    // the path of that file.
    void SetUp() override {
        platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/../testbin/");
        // The host object is shared between tests, so queued answers and recorded calls of an
        // earlier test must go.
        platform::DefaultHeadlessHost().Reset();
        folder_.Write("KDW30.INI", kSettings);
        // Our own hold on the filter library keeps its log alive between the host's loads.
        filters_ = platform::ModuleLoad("KDFAKEF32");
        ASSERT_NE(filters_, nullptr) << platform::ModuleLastError();
        log_ = reinterpret_cast<const char* (*)()>(platform::ModuleSymbol(filters_, "FakeFilterLog"));
        clearLog_ = reinterpret_cast<void (*)()>(platform::ModuleSymbol(filters_, "FakeFilterClearLog"));
        ASSERT_TRUE(log_ && clearLog_);
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        // From here on the drawing holds root_, and TearDown disposes only the drawing.
        DrawingSetGraphic(drawing_, root_);
    }
    void TearDown() override {
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        // Freed after the App, as log_ and clearLog_ point into this library and can't be called
        // once it is unloaded.
        platform::ModuleFree(filters_);
        platform::SetProgramFolder("");
    }
    Table* Filters() { return AppGetTable(app_, "_Filters_"); }
    std::string Log() { return log_(); }
    int32_t Open(const char* path, void* archive = nullptr) {
        clearLog_();
        // The path goes into a writable buffer because the open call may replace it. There is no
        // length check: paths must stay below 260 characters.
        std::strcpy(path_, path);
        // The last argument 1 uses the path as it stands; 0 would ask through the file dialog
        // first.
        return GraphicFileOpen(root_, drawing_, app_, path_, archive, message_, sizeof message_, 1);
    }
    int32_t Save(const char* path, uint32_t mode) {
        clearLog_();
        std::strcpy(path_, path);
        return GraphicFileSave(root_, drawing_, app_, mode, path_, nullptr, message_, sizeof message_, 1);
    }

    TempFolder folder_;
    platform::Module* filters_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clearLog_)() = nullptr;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    char path_[260] = "";
    // The garbage test relies on this size: 255 characters and the closing NUL.
    char message_[256] = "";
};

TEST_F(FileFilterTest, OpeningTriesTheCandidatesOfTheExtensionInTableOrder) {
    struct Case {
        const char* path;
        int32_t result;
        std::string message;
        std::string log;
    };
    // On success the message is the library name. A failed READ puts the filter's explanation
    // there; if the filter can't explain itself or explains with an empty text, the fixed
    // corruption message is used. A filter that passes CHECK but can't read, as with .fkd, counts
    // as no match. A dot in a folder name, as in /home/v1.fko/drawing, is not an extension.
    const Case cases[] = {
        // A positive CHECK and an explained CHECK error pass the file on to the next candidate.
        {"/work/a.fkx", 1, kLibrary, "RJCT.CHECK;CERR.CHECK;CERR.EXPLAIN -5;ACPT.CHECK;ACPT.READ;"},
        {"/work/a.FKO", 1, "kdfakef32.dll", "ACPT.CHECK;ACPT.READ;"}, // the name as the entry writes it
        {"a.fkh", 1, kLibrary, "ACPT.CHECK;ACPT.READ;"},              // hidden entries still open their files
        {"a.fkr", 0, "Broken drawing", "RFAIL.CHECK;RFAIL.READ;RFAIL.EXPLAIN -3;"},
        {"a.fkn", 0, kCorrupt, "NOEX.CHECK;NOEX.READ;"},
        {"a.fke", 0, kCorrupt, "EMPTY.CHECK;EMPTY.READ;EMPTY.EXPLAIN -2;"},
        {"a.fkd", 0, kNoMatch, "NORD.CHECK;"},
        {"a.fkm", 0, kNoMatch, ""},
        {"a.fkp", 0, kNoMatch, ""}, // a library named with a path is never loaded
        {"a.zzz", 0, kNoMatch, ""},
        // Without an extension: the first entry and the entries of no extension.
        {"", 1, kLibrary, "RJCT.CHECK;ACPT.CHECK;ACPT.READ;"},
        {"/home/v1.fko/drawing", 1, kLibrary, "RJCT.CHECK;ACPT.CHECK;ACPT.READ;"},
        {"C:\\v1.fko\\drawing.fkx", 1, kLibrary,
         "RJCT.CHECK;CERR.CHECK;CERR.EXPLAIN -5;ACPT.CHECK;ACPT.READ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Open(c.path), c.result);
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(Log(), c.log);
        EXPECT_STREQ(path_, c.path);
    }
    // Any non-null pointer will do as the archive; the fixture's own address is used just to see
    // it reported in the log.
    EXPECT_EQ(Open("a.fko", this), 1);
    EXPECT_EQ(Log(), "ACPT.CHECK;ACPT.READ archive;");
}

TEST_F(FileFilterTest, SavingUsesTheFirstCandidateThatWrites) {
    // The mode reaches the filter as an unsigned 32-bit value: 0x80000001 is logged as 2147483649,
    // so the top bit is kept. Saving makes no CHECK call, which is why the entry that rejects
    // every file on opening can write here.
    EXPECT_EQ(Save("a.fkx", 0x80000001), 1);
    EXPECT_EQ(message_, kLibrary);
    EXPECT_EQ(Log(), "RJCT.WRITE 2147483649;");
    EXPECT_EQ(Save("a.fkn", 4), 0);
    EXPECT_EQ(message_, kCorrupt);
    EXPECT_EQ(Log(), "NOEX.WRITE 4;");
    // This filter has no writer, so it is passed over without a logged call.
    EXPECT_EQ(Save("a.fkr", 1), 0);
    EXPECT_EQ(message_, kNoMatch);
    EXPECT_EQ(Log(), "");
}

TEST_F(FileFilterTest, TheRootGraphicMustBelongToTheDrawing) {
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    std::strcpy(path_, "a.fko");
    clearLog_();
    // A graphic outside the drawing, a null graphic and a null drawing are all refused before any
    // filter is called, as the empty log shows at the end.
    EXPECT_EQ(GraphicFileOpen(loose, drawing_, app_, path_, nullptr, message_, sizeof message_, 1), 0);
    EXPECT_EQ(message_, kInvalidRoot);
    EXPECT_EQ(GraphicFileSave(nullptr, drawing_, app_, 1, path_, nullptr, message_, sizeof message_, 1), 0);
    EXPECT_EQ(message_, kInvalidRoot);
    EXPECT_EQ(GraphicFileOpen(root_, nullptr, app_, path_, nullptr, message_, sizeof message_, 1), 0);
    EXPECT_EQ(message_, kInvalidRoot);
    EXPECT_EQ(Log(), "");
    GraphicDispose(&loose);
}

TEST_F(FileFilterTest, FilterStringsListReadersAndWritersAndCacheTheirCapabilities) {
    // Before the first listing the entry is still as written in the settings, with no # part.
    EXPECT_EQ(Entry(Filters(), "Conv1"), "Fake Reject,RJCT,KDFAKEF32.DLL,*.FKX");
    // Building the list asks the libraries what they can do and stores the answer in the table. A
    // pattern shared by several entries appears once, under the first that fits; the hidden entry
    // and those that can't read are left out.
    EXPECT_EQ(Shown(AppGetFileFilter(app_, 1, "All files (*.*)|*.*|")),
              "Fake Reject (*.FKX)|*.FKX|Other Accept (*.FKO)|*.FKO|Read Fails (*.FKR)|*.FKR|"
              "No Explain (*.FKN)|*.FKN|Empty Explain (*.FKE)|*.FKE|Garbage (*.FKG)|*.FKG|"
              "Trusted, with comma (*.FKT)|*.FKT|No Extension (*.)|*.|All files (*.*)|*.*||");
    struct Cached {
        const char* key;
        const char* text;
    };
    // After #, r stands for reading and w for writing, and a capital means that there is an
    // options dialog as well. A bare # records that nothing was found, so a library that can't be
    // loaded is remembered too. Conv13 lacks a field and stays unchanged.
    const Cached cached[] = {
        {"Conv1", "Fake Reject,RJCT,KDFAKEF32.DLL,*.FKX#rw"},
        {"Conv2", "Fake Check Error,CERR,KDFAKEF32.DLL,*.FKX#r"},
        {"Conv3", "Fake Accept,ACPT,KDFAKEF32.DLL,*.FKX#RW"},
        {"Conv8", "No Reader,NORD,KDFAKEF32.DLL,*.FKD#"},
        {"Conv10", "Missing Library,MISS,KDNONE32.DLL,*.FKM#"},
        {"Conv12", "With Path,ACPT,../testbin/KDFAKEF32.DLL,*.FKP#"},
        {"Conv13", "Broken entry,ACPT,*.FKX"},
        {"Conv14", "Trusted, with comma,ACPT,KDNONE32.DLL,*.FKT#R"},
    };
    for (const Cached& c : cached) {
        EXPECT_EQ(Entry(Filters(), c.key), c.text) << c.key;
    }
    EXPECT_EQ(Shown(AppGetFileFilter(app_, 0, nullptr)),
              "Fake Reject (*.FKX)|*.FKX|Other Accept (*.FKO)|*.FKO|No Explain (*.FKN)|*.FKN|"
              "Garbage (*.FKG)|*.FKG|No Extension (*.)|*.||");
    // The cache is trusted: an entry that claims nothing is no longer listed.
    TableEntryCursor cursor = 0;
    TableEntryID conv4 = TableEntryGetIDFirst(Filters(), &cursor, "Conv4");
    void* old = TableEntryGetData(Filters(), conv4);
    // The old text is fetched beforehand and disposed only after the entry holds the new one, so
    // the table never points at freed memory.
    TableEntrySetData(Filters(), conv4, kddb::TextBlockNew("Other Accept,ACPT,KDFAKEF32.DLL,*.FKO#"));
    KDDBDispose(old);
    EXPECT_EQ(
        Shown(AppGetFileFilter(app_, 0, nullptr)),
        "Fake Reject (*.FKX)|*.FKX|No Explain (*.FKN)|*.FKN|Garbage (*.FKG)|*.FKG|No Extension (*.)|*.||");
    EXPECT_EQ(AppGetFileFilter(nullptr, 1, nullptr), nullptr);
}

TEST_F(FileFilterTest, OptionsDialogsAndTheStorageQuestion) {
    struct Has {
        int32_t read;
        const char* extension;
        int32_t has;
    };
    // The extension is matched without regard to case. Conv14's #R answers yes for reading and no
    // for writing although its library can't be loaded, so the stored capabilities decide. The
    // hidden .FKH entry reports no options here.
    for (const Has& c : {Has{1, "fkx", 1}, Has{0, "FKX", 1}, Has{1, "FKH", 0}, Has{1, "FKN", 0},
                         Has{1, "FKT", 1}, Has{0, "FKT", 0}, Has{1, "FKM", 0}}) {
        EXPECT_EQ(AppHasSetupFilter(app_, c.read, c.extension), c.has) << c.read << c.extension;
    }
    clearLog_();
    // For .FKX the first two entries have no options dialog, so the call reaches the third, ACPT.
    // Its answers are 41 for reading and 40 for writing.
    EXPECT_EQ(AppSetupFilter(app_, 1, "FKX"), 41);
    EXPECT_EQ(AppSetupFilter(app_, 0, "fko"), 40);
    EXPECT_EQ(AppSetupFilter(app_, 1, "FKH"), 41); // hidden entries have their dialogs too
    EXPECT_EQ(AppSetupFilter(app_, 1, "FKD"), 0);  // options, but nothing to read
    EXPECT_EQ(AppSetupFilter(app_, 1, "FKM"), 0);
    // Three entries for five calls: the two that returned 0 never reached a SETUP function.
    EXPECT_EQ(Log(), "ACPT.SETUP 1;ACPT.SETUP 0;ACPT.SETUP 1;");

    EXPECT_EQ(AppIsStorageFile(app_, "/x/a.fko"), 1);
    EXPECT_EQ(AppIsStorageFile(app_, "a.fkx"), 0); // the first writer decides, without an answer
    EXPECT_EQ(AppIsStorageFile(app_, "a.fkr"), 0);
    EXPECT_EQ(AppIsStorageFile(app_, nullptr), 0);
    EXPECT_EQ(AppIsStorageFile(nullptr, "a.fko"), 0);
}

TEST_F(FileFilterTest, TheFileDialogsGoThroughTheHost) {
    platform::HeadlessHost& host = platform::DefaultHeadlessHost();
    host.QueueFileName("/chosen/drawing.fkx");
    std::strcpy(path_, "start.fko");
    // With 0 as the last argument, path_ is both the name offered in the dialog and the place
    // where the chosen name is stored.
    EXPECT_EQ(GraphicFileOpen(root_, drawing_, app_, path_, nullptr, message_, sizeof message_, 0), 1);
    EXPECT_STREQ(path_, "/chosen/drawing.fkx");
    std::vector<platform::HostCall> calls = host.CallsNamed("FileOpenDialog");
    ASSERT_EQ(calls.size(), 1u);
    // A search limited to position 0 that returns 0 is a prefix test; the rest of the list is not
    // checked here.
    EXPECT_EQ(calls[0].args[1].rfind("Fake Reject (*.FKX)|*.FKX|Other Accept (*.FKO)|*.FKO|", 0), 0u);
    EXPECT_EQ(calls[0].args[2], "KDW");
    EXPECT_EQ(calls[0].args[3], "start.fko");

    // An empty name stands for a dialog that was closed without a choice. The call fails and path_
    // keeps its earlier content.
    host.QueueFileName("");
    EXPECT_EQ(GraphicFileOpen(root_, drawing_, app_, path_, nullptr, message_, sizeof message_, 0), 0);
    EXPECT_EQ(std::string(message_), "File open dialog failed.");
    host.QueueFileName("");
    EXPECT_EQ(GraphicFileSave(root_, drawing_, app_, 1, path_, nullptr, message_, sizeof message_, 0), 0);
    EXPECT_EQ(std::string(message_), "File save dialog failed.");
    EXPECT_STREQ(path_, "/chosen/drawing.fkx");
    EXPECT_FALSE(host.HadUnexpectedQuestion());
}

TEST_F(FileFilterTest, AFilterThatAnswersGarbageLeavesTheHostSound) {
    EXPECT_EQ(Open("a.fkg"), 0);
    // The filter's overlong text is cut to 255 characters and still ends with a NUL.
    EXPECT_EQ(std::string(message_), std::string(sizeof message_ - 1, 'x'));
    EXPECT_STREQ(path_, "a.fkg"); // the filter wrote over the host's copy only
    EXPECT_EQ(Save("a.fkg", 1), 0);
    EXPECT_EQ(std::string(message_), std::string(sizeof message_ - 1, 'x'));
    // The filter's answer is passed on unchanged, so callers must test for nonzero and not compare
    // with 1.
    EXPECT_EQ(AppIsStorageFile(app_, "a.fkg"), 0x12345);
    char tiny[1] = {'z'};
    std::strcpy(path_, "a.fkg");
    // With a size of 0 not even a closing NUL may be written, so the byte has to keep its 'z'.
    EXPECT_EQ(GraphicFileOpen(root_, drawing_, app_, path_, nullptr, tiny, 0, 1), 0);
    EXPECT_EQ(tiny[0], 'z');
    // The App goes on working.
    EXPECT_EQ(Open("a.fko"), 1);
    EXPECT_STREQ(message_, "kdfakef32.dll");
}

TEST(FileNameExtension, IsTakenFromTheLastComponent) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // Both kinds of slash end a folder name, and the text after the last dot counts: x.tar.gz
    // gives gz. The letter case is kept, and a trailing dot gives an empty extension.
    for (const Case& c : {Case{"a/b.kdw", "kdw"}, Case{"a.b/c", ""}, Case{"a.b\\c.DXF", "DXF"},
                          Case{"c.", ""}, Case{"x.tar.gz", "gz"}, Case{"", ""}}) {
        EXPECT_EQ(kddb::FileNameGetExtension(c.path), c.extension) << c.path;
    }
    EXPECT_EQ(kddb::FileNameGetExtension(nullptr), "");
    // An extension of 300 characters is cut to 255.
    EXPECT_EQ(kddb::FileNameGetExtension(("a." + std::string(300, 'e')).c_str()).size(), 255u);
}

} // namespace
