// The engine-wide pool of interned texts (info texts and font faces): one shared table whose entries
// count their uses, made with the first text and disposed with the last.
#include "Frame.h"
#include "StyleInternal.h"
#include "kddb/Table.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kInfoTableFlags = TF_SHARED | TF_CASE_SENSITIVE | TF_ID_INDEX | TF_NAME_INDEX;

Table* g_infoTable = nullptr;

bool IsRealId(TableEntryID id) {
    return id != 0 && id != kddb::kInfoIndeterminate;
}

// The text of an entry as it was given (the table keeps its names with an id suffix).
bool TextOf(TableEntryID id, std::string& text) {
    int32_t length = g_infoTable ? TableEntryGetName(g_infoTable, id, nullptr, 0) : 0;
    if (length <= 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(length) + 1);
    TableEntryGetName(g_infoTable, id, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return true;
}

} // namespace

namespace kddb {

TableEntryID InfoTableReplace(TableEntryID oldId, const char* text, const char* defaultText) {
    TableEntryID id = 0;
    if (!text) {
        id = 0;
    } else if (static_cast<unsigned char>(text[0]) == 0xFF) {
        id = kInfoIndeterminate;
    } else if (text[0] != '\0' && !(defaultText && std::strcmp(text, defaultText) == 0)) {
        if (!g_infoTable) {
            g_infoTable = TableNew("InfoTable", 0, kInfoTableFlags);
        }
        id = g_infoTable ? TableEntryNew(g_infoTable, text, nullptr) : 0;
        if (g_infoTable && TableCount(g_infoTable) == 0) {
            TableDispose(&g_infoTable);
        }
    }
    // The new use is taken before the old one goes, so that an unchanged text keeps its entry.
    InfoTableRelease(oldId);
    return id;
}

int32_t InfoTableGetText(TableEntryID id, char* buffer, int32_t length, const char* defaultText) {
    static const char kIndeterminate[] = "\xFF";
    const char* text = defaultText ? defaultText : "";
    std::string stored;
    if (id == kInfoIndeterminate) {
        text = kIndeterminate;
    } else if (id != 0) {
        text = TextOf(id, stored) ? stored.c_str() : "";
    }
    if (buffer && length > 0) {
        CopyCut(text, buffer, length);
    }
    return static_cast<int32_t>(std::strlen(text));
}

void InfoTableAddUse(TableEntryID id) {
    if (!IsRealId(id) || !g_infoTable) {
        return;
    }
    std::string text;
    if (TextOf(id, text)) {
        TableEntryNew(g_infoTable, text.c_str(), nullptr);
    }
}

void InfoTableRelease(TableEntryID id) {
    if (!IsRealId(id) || !g_infoTable) {
        return;
    }
    TableEntryDelete(g_infoTable, id);
    if (TableCount(g_infoTable) == 0) {
        TableDispose(&g_infoTable);
    }
}

int32_t InfoTableUseCount(TableEntryID id) {
    std::string text;
    if (!IsRealId(id) || !TextOf(id, text)) {
        return 0;
    }
    // A shared entry answers a new use of its name with its own id; take it back at once.
    TableEntryNew(g_infoTable, text.c_str(), nullptr);
    return TableEntryDelete(g_infoTable, id);
}

uint16_t InfoTableCount() {
    return g_infoTable ? TableCount(g_infoTable) : 0;
}

int32_t InfoTableReport(char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    std::string text = "InfoTable:\n";
    if (g_infoTable) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(g_infoTable, &cursor); id;
             id = TableEntryNext(g_infoTable, &cursor)) {
            char line[16];
            std::snprintf(line, sizeof line, "%4d ", id);
            text += line;
            std::string entry;
            TextOf(id, entry);
            text += entry;
            text += '\n';
        }
    }
    return CopyCut(text.c_str(), buffer, size);
}

} // namespace kddb
