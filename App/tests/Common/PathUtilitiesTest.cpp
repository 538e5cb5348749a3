// Paths: folder and name parts, extensions, joining, resolving against the program folder, unique
// names and making folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTesting.h"
#include "Common/PathUtilities.h"

namespace {

TEST(PathUtilities, PartsOfPaths) {
    // A file directly under a root keeps the slash of its folder, "/" or "c:/", while deeper
    // folders come back without a trailing one. Backslashes are returned as forward slashes.
    const std::pair<const char*, const char*> folders[] = {
        {"/plan.kdw", "/"}, {"/dwg/plan.kdw", "/dwg"}, {"plan.kdw", ""}, {"c:\\plan.kdw", "c:/"},
        {"c:\\dwg\\plan.kdw", "c:/dwg"}, {"", ""},
    };
    for (const auto& [path, folder] : folders)
        EXPECT_EQ(GetFolderPart(path), folder) << path;
    // The colon of a drive ends the folder part even without a slash after it.
    EXPECT_EQ(GetFileNamePart("c:plan.kdw"), "plan.kdw");
    EXPECT_EQ(GetFileNamePart("a/b\\c.txt"), "c.txt");
    // The dot in a folder name must not be taken for the start of an extension.
    EXPECT_EQ(GetPathExtension("/my.dir/plan"), "");
    EXPECT_EQ(GetPathExtension("/my.dir/plan.KDW"), "KDW");
    // An empty path counts as relative; a leading slash of either kind or a drive makes it
    // absolute.
    EXPECT_EQ(IsRelativePath(""), 1);
    EXPECT_EQ(IsRelativePath("a/b"), 1);
    EXPECT_EQ(IsRelativePath("/a"), 0);
    EXPECT_EQ(IsRelativePath("\\a"), 0);
    EXPECT_EQ(IsRelativePath("c:\\a"), 0);
}

TEST(PathUtilities, Extensions) {
    // The dot before the new extension is optional. A null extension removes the old one but
    // leaves the dot, so "plan.old" becomes "plan.".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"plan.old", "kdw", "plan.kdw"}, {"plan", ".kdw", "plan.kdw"}, {"/my.dir/plan", "kdw", "/my.dir/plan.kdw"},
        {"plan.old", nullptr, "plan."},
    };
    for (const auto& [path, extension, result] : cases) {
        std::string p = path;
        SetPathExtension(p, extension);
        EXPECT_EQ(p, result) << path;
    }
}

TEST(PathUtilities, JoiningAndResolving) {
    // Must exist before GetProgramFolder is called, because its constructor sets the program
    // folder. Its Path() ends in a slash, which GetProgramFolder leaves off.
    kdwtest::ProgramFolder folder;
    const std::string program = GetProgramFolder();
    EXPECT_EQ(program + "/", folder.Path());
    // A leading "." is dropped, whereas ".." stays in the joined text unresolved.
    const std::pair<const char*, std::string> absolute[] = {
        {"..\\AutoSave", program + "/../AutoSave"}, {"lib", program + "/lib"}, {".\\lib", program + "/lib"},
        {".", program}, {"/abs/path", "/abs/path"},
    };
    for (const auto& [path, result] : absolute) {
        std::string p = path;
        MakeAbsolutePath(p);
        EXPECT_EQ(p, result) << path;
    }
    // No slash is put after a bare drive. With true as the last argument the joined path is also
    // resolved against the program folder.
    EXPECT_EQ(JoinPath("c:", "plan.kdw", false), "c:plan.kdw");
    EXPECT_EQ(JoinPath("/dwg/", "plan.kdw", false), "/dwg/plan.kdw");
    EXPECT_EQ(JoinPath("sub", "plan.kdw", true), program + "/sub/plan.kdw");
    EXPECT_EQ(JoinPathIfRelative("/dwg", "/other/plan.kdw", false), "/other/plan.kdw");
    // Paths that share only the root come back unchanged instead of climbing with "../".
    EXPECT_EQ(MakeRelativePath("/a/b", "/a/b/sub/file"), "./sub/file");
    EXPECT_EQ(MakeRelativePath("/a/b", "/a/other/file"), "../other/file");
    EXPECT_EQ(MakeRelativePath("/a/b", "/z/file"), "/z/file");
    EXPECT_EQ(MakePathRelativeToProgram(program + "/Template/Normal.kdt", true), "./Template/Normal.kdt");
    EXPECT_EQ(MakePathRelativeToProgram(program + "/Template", false), "./Template");
}

TEST(PathUtilities, UniqueNamesAndFolders) {
    kdwtest::ProgramFolder folder;
    folder.Write("~kd0.asv", "");
    folder.Write("~kd1.asv", "");
    // Only the first three characters of the prefix go into the name; 0 and 1 are taken, so the
    // number is 2.
    EXPECT_EQ(MakeUniqueFileName(folder.Path(), "~kdwork", "asv"), folder.Path() + "~kd2.asv");
    // The missing parent "one" is made along with "two".
    EXPECT_EQ(CreateFolderPath(folder.Path() + "one/two"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("one/two")));
    EXPECT_EQ(CreateFolderPath(folder.Path() + "one/two"), 0); // exists already
    folder.Write("ro.txt", "x");
    EXPECT_EQ(IsFileReadOnly(folder.File("ro.txt")), 0);
    // A missing file is reported as not read-only, the same as a writable one.
    EXPECT_EQ(IsFileReadOnly(folder.File("missing.txt")), 0);
}

} // namespace
