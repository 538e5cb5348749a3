// Helpers of the table, settings and variable tests: a minimal App that records change notices,
// and a temporary folder.
#pragma once

#include "AppRecord.h"
#include "kddb/AppCallbacks.h"

#include "platform/Paths.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kddb::test {

struct RecordedNotice {
    Table* table;
    TableEntry* entry;
    TableEntryID entryId;
    std::string text;
    uint16_t variableId;
};

inline std::vector<RecordedNotice>& Notices() {
    static std::vector<RecordedNotice> notices;
    return notices;
}

inline int32_t RecordNotice(const VariableChangeNotice* notice) {
    const char* text = static_cast<const char*>(notice->data);
    Notices().push_back(
        {notice->table, notice->entry, notice->entryId, text ? text : "", notice->variableId});
    return 0;
}

// An App record as the host sees it after start-up, with the variable-changed callback set.
struct TestApp {
    App app{};
    explicit TestApp(bool withCallback = true) {
        app.ownerKind = kOwnerKindApp;
        if (withCallback) {
            app.callbacks.variableChanged = RecordNotice;
        }
        Notices().clear();
    }
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = platform::TempFolder() + "kddbtables.XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern + "/";
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const { return ReadFile(File(name)); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

} // namespace kddb::test
