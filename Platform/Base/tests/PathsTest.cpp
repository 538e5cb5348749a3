/*
 * Checks the path functions that let names written with backslashes or in another case reach files
 * on a file system that tells case apart. Lookups run against real files in a temporary folder,
 * while splitting and joining work on the text alone. The program folder is a global setting, so
 * the test that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "platform/Paths.h"

namespace platform {
namespace {

TEST(Paths, NormalizeTurnsBackslashesIntoSlashes) {
    EXPECT_EQ(NormalizePath("C:\\Kdw\\Sub\\File.INI"), "C:/Kdw/Sub/File.INI");
    EXPECT_EQ(NormalizePath("a/b\\c"), "a/b/c");
    EXPECT_EQ(NormalizePath(""), "");
}

TEST(Paths, FindFileCaseBlindMatchesComponentByComponent) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("Sub Dir/Deeper/Settings.Ini", "x");
    const std::string expected = folder.File("Sub Dir/Deeper/Settings.Ini");

    struct Case {
        std::string asked;
        std::string found;
    };
    // An empty result means not found. A missing folder in the middle ends the search, and
    // settings.in shows that a mere beginning of a name is no match.
    const Case cases[] = {
        {"Sub Dir/Deeper/Settings.Ini", expected},   {"SUB DIR/deeper/SETTINGS.INI", expected},
        {"sub dir\\DEEPER\\settings.ini", expected}, {"sub dir/deeper", folder.File("Sub Dir/Deeper")},
        {"sub dir/deeper/settings.ini/", ""}, // a file is no folder
        {"sub dir/missing/settings.ini", ""},        {"sub dir/deeper/settings.in", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFileCaseBlind(folder.Path() + c.asked), c.found) << c.asked;
    }
}

TEST(Paths, FindFileCaseBlindPrefersTheExactName) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    // Both files can exist only where the file system tells case apart. 'A' (65) sorts before 'a'
    // (97), which is why a.TXT below gives A.TXT.
    folder.Write("a.txt", "1");
    folder.Write("A.TXT", "2");
    EXPECT_EQ(FindFileCaseBlind(folder.File("a.txt")), folder.File("a.txt"));
    EXPECT_EQ(FindFileCaseBlind(folder.File("A.TXT")), folder.File("A.TXT"));
    // Neither is exact: the first in byte order wins, every time.
    EXPECT_EQ(FindFileCaseBlind(folder.File("a.TXT")), folder.File("A.TXT"));
}

TEST(Paths, ResolvePathFallsBackToTheNormalisedPath) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("Kdw30.ini", "");
    EXPECT_EQ(ResolvePath(folder.Path() + "KDW30.INI"), folder.File("Kdw30.ini"));
    // No such file exists, so only the slashes change and File.ini keeps its case; a caller can
    // create the file under the name it asked for.
    EXPECT_EQ(ResolvePath(folder.Path() + "new\\File.ini"), folder.Path() + "new/File.ini");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessSet) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Ties the test to the name of its own executable, PlatformBaseTests.
    EXPECT_TRUE(FileExists(folder + "PlatformBaseTests"));

    // The folder need not exist: the text is normalised and given its closing slash. An empty
    // string goes back to the executable's folder.
    SetProgramFolder("some\\where");
    EXPECT_EQ(ProgramFolder(), "some/where/");
    SetProgramFolder("");
    EXPECT_EQ(ProgramFolder(), folder);
}

TEST(Paths, FolderAndJoin) {
    EXPECT_EQ(FolderOf("a/b/c.txt"), "a/b/");
    EXPECT_EQ(FolderOf("a\\c.txt"), "a/");
    EXPECT_EQ(FolderOf("c.txt"), "");
    EXPECT_EQ(JoinPath("a/b", "c.txt"), "a/b/c.txt");
    // Slashes on both sides of the joint become one.
    EXPECT_EQ(JoinPath("a/b/", "/c.txt"), "a/b/c.txt");
    // An empty folder adds no slash, which would turn the relative name into an absolute path.
    EXPECT_EQ(JoinPath("", "c.txt"), "c.txt");
    const std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
}

} // namespace
} // namespace platform
