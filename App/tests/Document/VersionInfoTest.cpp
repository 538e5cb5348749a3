// The VersionInfo records of the program, a filter and the engine library, byte for byte.
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "Document/VersionInfo.h"
#include "Resources/Resources.h"
#include "platform/MemoryStream.h"

namespace {

const char kRecord[] =
    "01|V\r\n02|3.000.000.000\r\n01|M\r\n02|      3F\r\n01|F\r\n02|       0\r\n01|O\r\n02|       0\r\n";

TEST(VersionInfo, RecordsOfTheProgramTheFilterAndTheEngine) {
    kdw::RegisterResources();
    EXPECT_EQ(ModuleVersionRecord("ZANDORIN", "/any/where/KDW32"), std::string("00|ZANDORIN\r\n") + kRecord);
    // The engine library is loaded with the program; the filter is loaded from the program folder.
    EXPECT_EQ(ModuleVersionRecord("KDDB32", std::string(KDW_BIN_DIR) + "/KDDB32.so"),
              std::string("00|KDDB32\r\n") + kRecord);
    platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/");
    EXPECT_EQ(ModuleVersionRecord("FILTER", std::string(KDW_BIN_DIR) + "/KD25IO32.so"),
              std::string("00|FILTER\r\n") + kRecord);
    platform::SetProgramFolder("");
    // A path that names no file gives the name line only.
    EXPECT_EQ(ModuleVersionRecord("FILTER", "/no/such/FILTER32.so"), "00|FILTER\r\n");
}

TEST(VersionInfo, TheStreamHoldsTheProgramThenTheFilter) {
    kdw::RegisterResources();
    platform::MemoryStream stream;
    WriteVersionInfoStream(stream, nullptr, "/no/such/KDXX32.so");
    const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_EQ(bytes, std::string("00|ZANDORIN\r\n") + kRecord + "00|FILTER\r\n");
}

} // namespace
