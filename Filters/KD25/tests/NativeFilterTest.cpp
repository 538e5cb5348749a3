/*
 * Tests the functions behind the native KDW filter: the option bits of a save, the save setup, the
 * texts for result codes, and the check, read and write calls on archives. The first tests call
 * these functions directly with tables of inputs. The later ones carry a drawing through an
 * archive and back, then load the built plug-in and call it through its exported names. The round
 * trip checks and reads one archive, so a check must leave the position where it found it.
 */
#include "NativeFilter.h"
#include "StreamTestSupport.h"

#include "kddb/Drawing.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"

#include "platform/HostServices.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <string>

namespace kd25::test {
namespace {

TEST(NativeFilterOptions, WriteOptionsFollowPathModeAndExtraOptions) {
    // An autosave path discards the settings: "a.asv" with 0x47 loses even the 0x40 bit. For other
    // paths the settings pass through and the mode may add to them, as mode 0x80000001 turns 7
    // into 7 | FF_REDUCEDITEM. Extra option 0x8010 adds FF_REDUCED, while 0x0010 lacks bit 0x8000
    // and adds nothing.
    struct Case {
        const char* path;
        uint32_t settings, mode, extra, expected;
    } cases[] = {
        {"C:\\drawings\\PLAN.ASV", 7, 1, 0, FF_FULLPRECISION}, // autosave: full precision only
        {"a.asv", 0x47, 1, 0, FF_FULLPRECISION},
        {".asv", 7, 1, 0, 7}, // four characters: not an autosave copy
        {"plan.kdw", 7, 1, 0, 7},
        {"plan.kdw", 7, 0x80000001u, 0, 7 | FF_REDUCEDITEM},
        {"plan.kdw", 0, 4, 0, 0},
        {"sym001.KDW", 1, 4, 0x8010, 1 | FF_REDUCED},
        {"sym001.KDW", 1, 4, 0x0010, 1}, // extra options without their marker are ignored
        {nullptr, 3, 1, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativeWriteOptions(c.path, c.settings, c.mode, c.extra), c.expected)
            << (c.path ? c.path : "null");
    }
}

TEST(NativeFilterOptions, SaveSetupShowsAndAppliesTheOptions) {
    // The controls own the low three bits: faster load sets 0x02 and 0x04 together, full precision
    // sets 0x01. The other bits must survive, so 0xB7 with both turned off becomes 0xB0, and 0x00
    // with only faster load becomes 0x06.
    struct Case {
        uint32_t settings;
        bool fasterShown, precisionShown;
        SaveSetupControls chosen;
        uint32_t afterOk;
    } cases[] = {
        {0x47, true, true, {true, false, true}, 0x47}, // the trace bit stays
        {0x00, false, false, {true, false, false}, 0x06},
        {0x00, false, false, {false, true, true}, 0x01},
        {0x02, true, false, {false, true, false}, 0x00},
        {0xB7, true, true, {false, true, false}, 0xB0}, // 0x10, 0x20, 0x80 kept
        {0x40, false, false, {false, true, false}, 0x40},
    };
    for (const Case& c : cases) {
        SaveSetupControls shown = SaveSetupInitial(c.settings);
        EXPECT_EQ(shown.fasterLoad, c.fasterShown) << c.settings;
        // Smaller file and faster load are two sides of one choice, so exactly one of them is
        // shown.
        EXPECT_EQ(shown.smallerFile, !c.fasterShown) << c.settings;
        EXPECT_EQ(shown.fullPrecision, c.precisionShown) << c.settings;
        EXPECT_EQ(SaveSetupApply(c.settings, c.chosen), c.afterOk) << c.settings;
    }
}

TEST(NativeFilterOptions, SaveSetupCommitRewritesTheSettingsKey) {
    kdwtest::TempFolder folder;
    std::string ini = folder.File("KDW30.INI");
    EXPECT_EQ(ReadSettingsFile(ini), kDefaultOptions); // no file
    SaveSetupInitial(ReadSettingsFile(ini));
    ASSERT_TRUE(SaveSetupCommit(ini, SaveSetupControls{false, true, true}));
    EXPECT_EQ(platform::ProfileGetString(ini, "KDW 3.0 Filter", "Settings", ""), "1");
    ASSERT_TRUE(platform::ProfileWriteString(ini, "KDW 3.0 Filter", "Settings", "71"));
    // 71 is 0x47. No SaveSetupInitial call follows the write of that value, so the commit has to
    // take bit 0x40 from the file itself: it keeps 0x40, sets 0x07 and arrives at 71 again.
    ASSERT_TRUE(SaveSetupCommit(ini, SaveSetupControls{true, false, true}));
    EXPECT_EQ(ReadSettingsFile(ini), 71u);
}

TEST(NativeFilterTexts, ExplainGivesTheFilterTexts) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {-4097, "Stream NULL"},
        {-4100, "Unknown Section"},
        {-4102, "User aborted"},
        {-8196, "Loading Layers"},
        {-8209, "Loading BrushStyles"},
        {-8194, "Loading Header"},
        {-1, ""},
        {-4103, ""},
        {0, ""},
        {INT32_MIN, ""},
        {12299, ""},
    };
    for (const Case& c : cases) {
        // The buffer starts with other text, so an unknown code passes only if the function itself
        // writes the empty string. INT32_MIN is in the table because it has no positive
        // counterpart in int32_t.
        char buffer[64] = "garbage";
        EXPECT_EQ(NativeExplain(c.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(c.text)))
            << c.code;
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
    // Five bytes hold four characters and the terminator; the result counts what was stored, not
    // the length of the whole text.
    char small[5];
    EXPECT_EQ(NativeExplain(-4101, small, sizeof small), 4);
    EXPECT_STREQ(small, "Unkn");
    EXPECT_EQ(NativeExplain(-4101, nullptr, 10), 0);
}

TEST(NativeFilterArchives, MissingOrWronglyDirectedArchivesAreRefused) {
    platform::MemoryStream stream;
    platform::Archive storing(stream, platform::Archive::Mode::Store);
    platform::MemoryStream input(Bytes{2});
    platform::Archive loading(input, platform::Archive::Mode::Load);
    EXPECT_EQ(NativeCheck(nullptr), kCheckNotMine);
    EXPECT_EQ(NativeCheck(&storing), kResultNotLoading);
    // The remaining pointers are null as well, so the archive must be judged before they are used.
    // A null archive and one open in the wrong direction get different codes.
    EXPECT_EQ(NativeRead(nullptr, nullptr, nullptr, nullptr, 0, 0), kResultStreamNull);
    EXPECT_EQ(NativeRead(&storing, nullptr, nullptr, nullptr, 0, 0), kResultNotLoading);
    EXPECT_EQ(NativeWrite("a.kdw", nullptr, nullptr, nullptr, nullptr, 1, 0), kResultStreamNull);
    EXPECT_EQ(NativeWrite("a.kdw", &loading, nullptr, nullptr, nullptr, 1, 0), kResultNotStoring);
}

TEST(NativeFilterArchives, CheckPutsTheArchiveBack) {
    // Two unrelated bytes come first, so the check has to return to position 2 and not to the
    // start. The native header begins at the third byte; the final 0x80 and 2 are its version word
    // 0x0280, or 640.
    Bytes bytes = {9, 9, 2, 1, 0, 0, 0, 1, 6, 0x80, 2};
    platform::MemoryStream stream(bytes);
    platform::Archive archive(stream, platform::Archive::Mode::Load);
    archive.ReadByte();
    archive.ReadByte();
    EXPECT_EQ(NativeCheck(&archive), 0);
    EXPECT_EQ(archive.GetPosition(), 2u);
    EXPECT_EQ(archive.ReadByte(), 2);
}

TEST(NativeFilterSetup, ReadingSetupShowsTheLoadMessage) {
    platform::HeadlessHost host;
    platform::InstallHost(&host);
    EXPECT_EQ(NativeSetup(nullptr, 1), 1);
    auto boxes = host.CallsNamed("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_GE(boxes[0].args.size(), 2u);
    EXPECT_EQ(boxes[0].args[0], "Loading is fully automatic so there is nothing to setup.");
    EXPECT_EQ(boxes[0].args[1], "Zandorin KDW 3.0 Load Setup");
    EXPECT_EQ(NativeSetup(nullptr, 0), -1); // the dialog cannot be shown yet
    // The host is a local object, so it is taken out before the test returns and destroys it.
    platform::InstallHost(nullptr);
}

class NativeFilterRoundTrip : public StreamTest {};

// Autosave copies keep full precision; the reader follows the file's format word.
TEST_F(NativeFilterRoundTrip, AutosaveCopiesAreWrittenWithFullPrecisionAndReadBack) {
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing_, root);
    LayerNew(drawing_, "Walls", 1, 0, 0, 0x123456, 0, 0);
    platform::MemoryStream stream;
    {
        platform::Archive archive(stream, platform::Archive::Mode::Store);
        EXPECT_EQ(NativeWrite("plan.ASV", &archive, root, drawing_, app_, 1, 0), 0);
        archive.Flush();
    }
    const Bytes& bytes = stream.Bytes();
    ASSERT_GT(bytes.size(), 19u);
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.begin() + 13), (Bytes{2, 6, 1, 0})); // FILEFORMAT 0x0001
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{255, 0, 0, 0, 0}));

    Drawing* target = NewDrawing();
    Graphic* targetRoot = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(target, targetRoot);
    platform::MemoryStream input(bytes);
    platform::Archive loading(input, platform::Archive::Mode::Load);
    // The same archive goes on to NativeRead without a rewind, which works only because the check
    // puts it back.
    EXPECT_EQ(NativeCheck(&loading), 0);
    EXPECT_EQ(NativeRead(&loading, targetRoot, target, app_, 0, 0), 0);
    TableEntryID walls = LayerGetID(target, "Walls");
    ASSERT_NE(walls, 0);
    EXPECT_EQ(LayerGetColor(target, walls), 0x123456u);
}

// The plug-in as the engine's filter host loads it: by name from the program folder.
TEST(NativeFilterModule, ExportsEveryEntryPoint) {
    // The folder is set first because the module is then looked up by file name alone.
    platform::SetProgramFolder(KDW_BIN_DIR);
    platform::Module* module = platform::ModuleLoad("KD25IO32.DLL");
    ASSERT_NE(module, nullptr) << platform::ModuleLastError();
    const char* names[] = {"KDWCHECK",         "KDWREAD",  "KDWWRITE",   "KDWEXPLAIN",      "KDWSETUP",
                           "KDWISSTORAGEFILE", "SLWCHECK", "SLWEXPLAIN", "SLWISSTORAGEFILE"};
    for (const char* name : names) {
        EXPECT_NE(platform::ModuleSymbol(module, name), nullptr) << name;
    }
    auto check = reinterpret_cast<FilterCheckProc>(platform::ModuleSymbol(module, "KDWCHECK"));
    auto explain = reinterpret_cast<FilterExplainProc>(platform::ModuleSymbol(module, "SLWEXPLAIN"));
    auto kdwStorage =
        reinterpret_cast<FilterIsStorageFileProc>(platform::ModuleSymbol(module, "KDWISSTORAGEFILE"));
    auto slwStorage =
        reinterpret_cast<FilterIsStorageFileProc>(platform::ModuleSymbol(module, "SLWISSTORAGEFILE"));
    char path[] = "plan.kdw";
    // A failed EXPECT above does not stop the test, so the pointers are tested before they are
    // called.
    if (check && explain && kdwStorage && slwStorage) {
        EXPECT_EQ(check(path, nullptr), kCheckNotMine);
        char text[32];
        EXPECT_EQ(explain(-4098, text, sizeof text), 18);
        EXPECT_STREQ(text, "Stream Not Loading");
        EXPECT_EQ(kdwStorage(path), 1);
        EXPECT_EQ(slwStorage(path), 0);
    }
    // The procedure pointers lead into the module, so it is freed after the last call through
    // them.
    platform::ModuleFree(module);
    platform::SetProgramFolder("");
}

} // namespace
} // namespace kd25::test
