// Helpers of the table, settings and variable tests: a minimal App that records change notices,
// and the temporary folder of every test program.
#pragma once

#include "AppRecord.h"
#include "kddb/AppCallbacks.h"

#include "TempFolder.h"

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

using TempFolder = kdwtest::TempFolder;

} // namespace kddb::test
