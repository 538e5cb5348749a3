/*
 * Checks that modules are loaded by bare name and from the program folder alone. The fixture
 * copies a real shared library into a temporary folder and makes that the program folder, a global
 * setting that has to be in place before ModuleLoad is called. TearDown clears it again, since
 * later tests in the same process would otherwise look in a folder that is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.h"
#include "platform/Module.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Each test gets a program folder of its own holding the test module as "KdwTestMod.so".
class ModuleLoading : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Valid());
        std::filesystem::copy_file(KDW_TEST_MODULE, folder_.File("KdwTestMod.so"));
        SetProgramFolder(folder_.Path());
    }
    void TearDown() override { SetProgramFolder(""); }

    test::TestFolder folder_;
};

TEST_F(ModuleLoading, LoadsByNameInAnyCaseFromTheProgramFolder) {
    // The extension is exchanged as well as the case: KDWTESTMOD.DLL and the bare kdwtestmod both
    // end at KdwTestMod.so.
    for (const char* name : {"KDWTESTMOD.DLL", "kdwtestmod", "KdwTestMod.so", "kdwTestMod.Dll"}) {
        Module* module = ModuleLoad(name);
        ASSERT_NE(module, nullptr) << name << ": " << ModuleLastError();
        EXPECT_EQ(ModulePath(module), folder_.File("KdwTestMod.so"));
        auto answer = reinterpret_cast<int (*)()>(ModuleSymbol(module, "KdwTestModAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        // A symbol that is not there gives null and an error text; the module is still loaded and
        // still has to be freed.
        EXPECT_EQ(ModuleSymbol(module, "NoSuchSymbol"), nullptr);
        EXPECT_FALSE(ModuleLastError().empty());
        ModuleFree(module);
    }
}

TEST_F(ModuleLoading, RefusesNamesWithAPath) {
    // Written for the sub folder that Write creates on the way; copy_file would throw without it.
    // With a real module in sub, a refusal cannot come from a missing file.
    folder_.Write("sub/placeholder", "");
    std::filesystem::copy_file(folder_.File("KdwTestMod.so"), folder_.File("sub/KdwTestMod.so"));
    for (const std::string& name : {std::string("sub/KdwTestMod.dll"), std::string("sub\\KdwTestMod.so"),
                                    std::string(".\\KdwTestMod.dll"), folder_.File("KdwTestMod.so")}) {
        EXPECT_EQ(ModuleLoad(name.c_str()), nullptr) << name;
        EXPECT_NE(ModuleLastError().find("path"), std::string::npos) << ModuleLastError();
    }
    EXPECT_EQ(ModuleLoad(""), nullptr);
    EXPECT_EQ(ModuleLoad(nullptr), nullptr);
    // Nothing is left as a name once the extension is taken off.
    EXPECT_EQ(ModuleLoad(".DLL"), nullptr);
}

TEST_F(ModuleLoading, LooksNowhereButTheProgramFolder) {
    test::TestFolder empty;
    ASSERT_TRUE(empty.Valid());
    // The fixture's folder still holds the module, so finding it now would mean a search outside
    // the current program folder.
    SetProgramFolder(empty.Path());
    EXPECT_EQ(ModuleLoad("KdwTestMod.dll"), nullptr);
    EXPECT_NE(ModuleLastError().find("not found"), std::string::npos) << ModuleLastError();
    // A file that is no library fails to load with the loader's message.
    empty.Write("BROKEN.so", "not a library");
    EXPECT_EQ(ModuleLoad("broken.dll"), nullptr);
    EXPECT_FALSE(ModuleLastError().empty());
    // Null is accepted, so the result of a failed load may be passed on to ModuleFree.
    ModuleFree(nullptr);
}

} // namespace
} // namespace platform
