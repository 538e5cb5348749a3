// Autosave files at start-up: what is reopened, kept and deleted, with several editors sharing
// the [AutoSave] section.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppTesting.h"
#include "platform/Profile.h"
#include "Shell/AutosaveRecovery.h"

namespace {

// Each test gets its own program folder with an AutoSave subfolder and a settings file. An entry
// of the [AutoSave] section has the autosave file's path as its key and the drawing's name as its
// value. Record writes such an entry, usually with the file, RecoverAutosaveFiles then works
// through the section, and Keys and the folder show what it left.
class AutosaveRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        autosave = folder.Path() + "AutoSave";
        // Writing a file creates the subfolder, which has to exist even in tests that record no
        // autosave file in it.
        folder.Write("AutoSave/.keep", "");
        settings = folder.File("KDW30.INI");
    }
    std::string Asv(int n) const { return autosave + "/~kd" + std::to_string(n) + ".asv"; }
    void Record(const std::string& path, const std::string& name, bool withFile = true) {
        platform::ProfileWriteString(settings, "AutoSave", path.c_str(), name.c_str());
        // The folder's Write takes a path relative to the program folder, so the prefix is cut
        // off: Asv(0) becomes "AutoSave/~kd0.asv". A path recorded with its file must therefore
        // begin with the program folder.
        if (withFile)
            folder.Write(path.substr(folder.Path().size()), "drawing");
    }
    std::vector<std::string> Keys() const { return platform::ProfileGetKeys(settings, "AutoSave"); }

    kdwtest::ProgramFolder folder;
    std::string autosave;
    std::string settings;
};

TEST(AutosaveNames, OnlyAutosaveFilesOfTheFolderCount) {
    EXPECT_TRUE(IsAutosaveFileName("~kd0.asv"));
    EXPECT_TRUE(IsAutosaveFileName("~KD123.ASV"));
    // The whole name has to fit: at least one digit and nothing but digits after "~kd", and ".asv"
    // at the very end, which also keeps the lock files out.
    for (const char* name : {"~kd.asv", "~kdx.asv", "kd1.asv", "~kd1.asv.lock", "~kd1.kdw", "plan.asv"})
        EXPECT_FALSE(IsAutosaveFileName(name)) << name;
    EXPECT_TRUE(IsInAutosaveFolder("/tmp/a/~kd1.asv", "/tmp/a"));
    // Paths are compared after ".." is resolved and a trailing slash is ignored. A file in a
    // subfolder does not count, and a relative path is refused even if its folder reads the same.
    EXPECT_TRUE(IsInAutosaveFolder("/tmp/a/../a/~kd1.asv", "/tmp/a/"));
    EXPECT_FALSE(IsInAutosaveFolder("/tmp/a/sub/~kd1.asv", "/tmp/a"));
    EXPECT_FALSE(IsInAutosaveFolder("relative/~kd1.asv", "relative"));
}

TEST_F(AutosaveRecovery, ReopenedDrawingsKeepTheirFilesAndOthersAreCleared) {
    Record(Asv(0), "/home/me/plan.kdw");
    Record(Asv(1), "*Drawing2");
    Record(Asv(2), "/gone.kdw", false); // its file no longer exists
    std::vector<std::pair<std::string, std::string>> opened;
    std::vector<AutosaveLock> locks;
    const RecoveryResult result =
        RecoverAutosaveFiles(settings, "AutoSave", autosave, [&](const AutosaveEntry& e, AutosaveLock& lock, std::string&) {
            opened.emplace_back(e.path, e.name);
            // The callback takes the file over by moving the lock out. Kept in this vector, the
            // locks are still held while the result is checked.
            locks.push_back(std::move(lock));
            return true;
        });
    // The third entry counts neither as reopened nor as a failure. With its file gone there is
    // nothing to recover, so only its key is dropped.
    EXPECT_EQ(result.reopened, 2);
    EXPECT_TRUE(result.failures.empty());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].second, "/home/me/plan.kdw");
    EXPECT_EQ(opened[1].second, "*Drawing2");
    // The reopened drawings own their files now: removed on save or close, not before.
    EXPECT_TRUE(folder.Exists("AutoSave/~kd0.asv"));
    EXPECT_TRUE(folder.Exists("AutoSave/~kd1.asv"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{Asv(0), Asv(1)}));
}

TEST_F(AutosaveRecovery, AFileThatFailsToOpenIsKeptAndReported) {
    Record(Asv(3), "/home/me/broken.kdw");
    const RecoveryResult result =
        RecoverAutosaveFiles(settings, "AutoSave", autosave, [](const AutosaveEntry&, AutosaveLock&, std::string& reason) {
            reason = "the file is damaged";
            return false;
        });
    EXPECT_EQ(result.reopened, 0);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("the file is damaged"), std::string::npos);
    EXPECT_TRUE(folder.Exists("AutoSave/~kd3.asv"));
    // The entry stays along with the file, so a later start can try again.
    EXPECT_EQ(Keys(), std::vector<std::string>{Asv(3)});
    EXPECT_FALSE(folder.Exists("AutoSave/~kd3.asv.lock")); // nobody claims it any more
}

TEST_F(AutosaveRecovery, AnOpenThatThrowsIsAFailureToo) {
    Record(Asv(4), "/x.kdw");
    // The exception must not leave RecoverAutosaveFiles. It is counted like a callback that
    // returned false, and the file stays.
    const RecoveryResult result = RecoverAutosaveFiles(
        settings, "AutoSave", autosave,
        [](const AutosaveEntry&, AutosaveLock&, std::string&) -> bool { throw std::runtime_error("out of memory"); });
    EXPECT_EQ(result.failures.size(), 1u);
    EXPECT_TRUE(folder.Exists("AutoSave/~kd4.asv"));
}

TEST_F(AutosaveRecovery, AnotherRunningEditorsFilesAreLeftAlone) {
    Record(Asv(5), "/theirs.kdw");
    // The other editor: a process that holds the file's lock while this one starts.
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // A real second process is used because the lock has to be seen as held by another editor, not
    // by this one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AutosaveLock lock;
        const char ok = lock.Acquire(Asv(5)) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        char wait = 0;
        (void)!read(done[0], &wait, 1);
        // _exit runs no destructors, so the child neither removes the program folder it shares
        // with the parent nor releases the lock itself. The lock ends with the process, as for an
        // editor that crashed.
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried the lock. Without this wait the recovery could run first
    // and find the file free.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    bool called = false;
    const RecoveryResult result = RecoverAutosaveFiles(settings, "AutoSave", autosave,
                                                       [&](const AutosaveEntry&, AutosaveLock&, std::string&) {
                                                           called = true;
                                                           return true;
                                                       });
    EXPECT_FALSE(called);
    EXPECT_EQ(result.reopened, 0);
    EXPECT_TRUE(folder.Exists("AutoSave/~kd5.asv"));
    EXPECT_EQ(Keys(), std::vector<std::string>{Asv(5)});
    const char go = 1;
    (void)!write(done[1], &go, 1);
    int status = 0;
    // The child must have ended before the second recovery, or the file could still count as
    // locked.
    waitpid(child, &status, 0);
    // Once that editor is gone (however it ended), the file is recovered.
    int reopened = 0;
    RecoverAutosaveFiles(settings, "AutoSave", autosave, [&](const AutosaveEntry&, AutosaveLock&, std::string&) {
        ++reopened;
        return true;
    });
    EXPECT_EQ(reopened, 1);
}

TEST_F(AutosaveRecovery, APlantedKeyOutsideTheFolderDeletesNothing) {
    folder.Write("precious.kdw", "my work");
    folder.Write("AutoSave/notes.txt", "notes");
    // Recorded without writing the file, since Record would replace the contents that are checked
    // below.
    Record(folder.File("precious.kdw"), "/x.kdw", false);
    Record(autosave + "/notes.txt", "/y.kdw", false);
    // The name is a proper autosave name and the path begins with the folder, but ".." leads out
    // of it, so only a check of the resolved path refuses it.
    Record(autosave + "/../~kd7.asv", "/z.kdw");
    bool called = false;
    RecoverAutosaveFiles(settings, "AutoSave", autosave, [&](const AutosaveEntry&, AutosaveLock&, std::string&) {
        called = true;
        return true;
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(folder.Read("precious.kdw"), "my work");
    EXPECT_EQ(folder.Read("AutoSave/notes.txt"), "notes");
    EXPECT_TRUE(folder.Exists("~kd7.asv"));
    EXPECT_TRUE(Keys().empty()); // the entries themselves go
    // With its last key removed the section goes as well, and no empty heading is left.
    EXPECT_TRUE(platform::ProfileGetSections(settings).empty());
}

} // namespace
