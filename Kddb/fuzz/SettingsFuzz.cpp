// Feeds arbitrary settings texts to the engine's reader: every section header and key is walked in
// memory, and the text is loaded as a settings file into a variable table, whose values are then
// read back through the typed readers.
#include "Records.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include "platform/Paths.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The settings file of this fuzzing process, removed when the process ends.
struct SettingsFile {
    std::string path = platform::TempFolder() + "kddb-settings-fuzz-" + std::to_string(getpid()) + ".ini";
    ~SettingsFile() { std::remove(path.c_str()); }
};

const std::string& SettingsPath() {
    static const SettingsFile file;
    return file.path;
}

void WalkAll(const std::string& text) {
    std::string copy = text;
    char* cursor = copy.data();
    char key[32];
    char value[128];
    for (const char* section : {"Drawing_Defaults", "S", "System_Defaults"}) {
        cursor = copy.data();
        while (IniSeekForwardToSection(&cursor, section)) {
            while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
            }
        }
    }
}

void LoadAndRead(const std::string& text) {
    std::FILE* file = std::fopen(SettingsPath().c_str(), "wb");
    if (!file) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    Table* table = TableNewVar("_FuzzDefaults_", kFirstDrawingVariable, 250, 10, 32);
    TableLoadSectionFromINI(table, SettingsPath().c_str(), "Drawing_Defaults");
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        char name[64];
        TableEntryGetName(table, id, name, sizeof name);
        int32_t number = 0;
        double real = 0;
        Vertex vertex{};
        TableGetIntVarEx(table, name, &number);
        TableGetNumericVarEx(table, name, &real);
        TableGetVertexVarEx(table, name, &vertex);
        TableSetStringVarEx(table, name, "1,2,3");
    }
    TableDestroy(table, 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    WalkAll(text);
    LoadAndRead(text);
    return 0;
}
