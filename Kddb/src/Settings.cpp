// The engine's own settings-file reader: the whole file is read into one block and walked line by
// line. Tables are filled from a section and written back through the profile writer.
#include "kddb/Settings.h"

#include "SettingsInternal.h"
#include "TableInternal.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr int kSectionLineSize = 256;
// Fits the longest key and value that can be kept: 31 characters, the equals sign and 127
// characters make 159, plus the terminator.
constexpr int kKeyLineSize = 160;
constexpr int kKeySize = 32;
constexpr int kValueSize = 128;
constexpr int kNameSize = 128;
// The limit also keeps size + 1 within the 32-bit argument of KDDBNew.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;

// Folds A to Z only, independent of the locale. Both texts must have at least length characters,
// since no terminator is looked for.
bool EqualsIgnoringCase(const char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca + 'a' - 'A');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb + 'a' - 'A');
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}

// Stores at most size - 1 characters and the terminator. A null target is skipped, so the key
// reader can be called without a key or value buffer.
void CopyCut(char* target, int size, const char* source, std::size_t length) {
    if (!target || size <= 0) {
        return;
    }
    if (length > static_cast<std::size_t>(size - 1)) {
        length = static_cast<std::size_t>(size - 1);
    }
    std::memcpy(target, source, length);
    target[length] = '\0';
}

void Replace(char* text, char from, char to) {
    for (; *text; ++text) {
        if (*text == from) {
            *text = to;
        }
    }
}

// Loads the section into the table; makeData turns each value into entry data, dropData frees
// data that no entry took.
template <typename MakeData, typename DropData>
int32_t LoadSection(Table* table, const char* iniFile, const char* section, MakeData makeData,
                    DropData dropData) {
    // A file that cannot be read gives -1, while a readable file without the section gives 0.
    char* text = GetIniBuffer(iniFile);
    if (!text) {
        return -1;
    }
    int32_t count = 0;
    char* cursor = text;
    if (IniSeekForwardToSection(&cursor, section)) {
        char key[kKeySize];
        char value[kValueSize];
        while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
            // Keys in the file carry underscores where entry names have spaces: "Normal_Lines"
            // becomes "Normal Lines". TableSaveSectionToINI does the reverse.
            Replace(key, '_', ' ');
            // Counts the key lines read, including those whose value could not be made or stored.
            ++count;
            bool made = false;
            void* data = makeData(value, made);
            if (!made) {
                continue;
            }
            TableEntryCursor match = 0;
            TableEntryID id = TableEntryGetIDFirst(table, &match, key);
            if (id) {
                // Fetched before it is replaced, because it can be released only once the table
                // has accepted the new data. In other tables the old data may be a plain number,
                // so it must not be disposed.
                void* old = TableEntryGetData(table, id);
                if (!TableEntrySetData(table, id, data)) {
                    dropData(data);
                } else if (old != data && kddb::TableIsVariable(table)) {
                    // A variable table owns its value texts.
                    KDDBDispose(old);
                }
            } else if (!TableEntryNew(table, key, data)) {
                dropData(data);
            }
        }
    }
    // The cursor walks inside this block, so it is released after the last key is read.
    KDDBDispose(text);
    return count;
}

} // namespace

namespace kddb {

// Returns the number of characters stored, the line feed included. A blank line thus gives 1, and
// 0 can serve as the end of the text. The buffer needs room for at least one character besides the
// terminator.
int IniReadLine(char** cursor, char* buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (!cursor || !*cursor) {
        return 0;
    }
    char* p = *cursor;
    int stored = 0;
    const int limit = size - 1;
    while (*p) {
        char c = *p;
        if (c == '\r') {
            if (p[1] == '\n') {
                ++p; // carriage return and line feed: one line feed
                c = '\n';
            } else if (p[1] == '\0') {
                ++p; // a carriage return at the very end ends the line
                break;
            }
        }
        // With a buffer of 4, "abcdef" followed by a line "x" stores "abc" and leaves the cursor
        // on "x". A line that fills the buffer exactly loses just its line feed.
        if (stored == limit) {
            // The line does not fit: skip its rest, so that it cannot pass for a line of its own.
            while (*p && *p != '\n') {
                ++p;
            }
            if (*p == '\n') {
                ++p;
            }
            break;
        }
        buffer[stored++] = c;
        ++p;
        if (c == '\n') {
            break;
        }
    }
    buffer[stored] = '\0';
    *cursor = p;
    return stored;
}

// An empty result means that no name was given; the reader and the writer below both give up on
// it.
std::string ResolveIniPath(const char* fileName) {
    if (!fileName || !*fileName) {
        return {};
    }
    std::string path = platform::NormalizePath(fileName);
    if (path.front() != '/') {
        // Never the current folder or the search path: a file planted there could name libraries.
        path = platform::JoinPath(platform::ProgramFolder(), path);
    }
    return platform::ResolvePath(path);
}

} // namespace kddb

using namespace kddb;

// The caller owns the block and releases it with KDDBDispose. An empty file gives an empty string,
// not null.
KDDB_API char* GetIniBuffer(const char* fileName) {
    std::string path = ResolveIniPath(fileName);
    if (path.empty()) {
        return nullptr;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize) {
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return nullptr;
    }
    auto* text = static_cast<char*>(KDDBNew(static_cast<uint32_t>(size + 1)));
    if (text) {
        std::size_t read = std::fread(text, 1, static_cast<std::size_t>(size), file);
        // Fewer bytes than the size taken above, as when the file shrank in between, count as a
        // failure, so no half-read settings are used.
        if (read != size) {
            KDDBDispose(text);
            text = nullptr;
        } else {
            text[size] = '\0';
        }
    }
    std::fclose(file);
    return text;
}

// Searches from the cursor onward and leaves it behind the header, where IniGetNextKey goes on. A
// section that lies before the cursor is not found.
KDDB_API int32_t IniSeekForwardToSection(char** cursor, const char* section) {
    if (!cursor || !section || !*section) {
        return 0;
    }
    std::size_t length = std::strlen(section);
    char line[kSectionLineSize];
    while (IniReadLine(cursor, line, sizeof line) > 0) {
        // For "Pens" the line needs at least 6 characters with the closing bracket at index 5. The
        // length test must come first, as it keeps the comparison inside the line; text after the
        // bracket is ignored.
        if (line[0] == '[' && std::strlen(line) >= length + 2 && line[length + 1] == ']' &&
            EqualsIgnoringCase(line + 1, section, length)) {
            return 1;
        }
    }
    return 0;
}

KDDB_API int32_t IniGetNextKey(char** cursor, char* key, int32_t keyLength, char* value,
                               int32_t valueLength) {
    // Both outputs are cleared first, so they are empty strings whenever the result is 0.
    CopyCut(key, keyLength, "", 0);
    CopyCut(value, valueLength, "", 0);
    char line[kKeyLineSize];
    while (IniReadLine(cursor, line, sizeof line) > 0) {
        char first = line[0];
        if (first == ';' || first == '#') {
            continue;
        }
        // A blank or indented line ends the section just as the next header does. The line is
        // already consumed, so a search for the following section must start again from the
        // beginning of the text.
        if (first == '[' || first == '\n' || first == ' ' || first == '\t') {
            return 0;
        }
        std::size_t length = std::strlen(line);
        if (line[length - 1] == '\n') {
            line[--length] = '\0';
        }
        // The first equals sign divides the line: "A=b=c" gives the key "A" and the value "b=c".
        // Spaces around it are kept.
        const char* equals = std::strchr(line, '=');
        if (!equals) {
            continue; // not a key line
        }
        CopyCut(key, keyLength, line, static_cast<std::size_t>(equals - line));
        CopyCut(value, valueLength, equals + 1, std::strlen(equals + 1));
        return 1;
    }
    return 0;
}

KDDB_API int32_t TableLoadSectionFromINI(Table* table, const char* iniFile, const char* section) {
    return LoadSection(
        table, iniFile, section,
        [](const char* value, bool& made) -> void* {
            // The value buffer is reused for the next key, so the entry needs a block of its own.
            char* block = TextBlockNew(value);
            made = block != nullptr;
            return block;
        },
        [](void* data) { KDDBDispose(data); });
}

KDDB_API int32_t TableLoadIntSectionFromINI(Table* table, const char* iniFile, const char* section) {
    return LoadSection(
        table, iniFile, section,
        [](const char* value, bool& made) -> void* {
            made = true;
            // The number itself is stored in the data pointer, which must never be followed or
            // disposed. Text that does not start with a number gives 0, and "12abc" gives 12.
            return reinterpret_cast<void*>(static_cast<intptr_t>(std::strtol(value, nullptr, 10)));
        },
        [](void*) {});
}

// The entry data must be texts; a table filled by TableLoadIntSectionFromINI holds numbers and
// does not fit here. Returns the number of keys written.
KDDB_API int32_t TableSaveSectionToINI(Table* table, const char* iniFile, const char* section) {
    std::string path = ResolveIniPath(iniFile);
    if (!table || path.empty() || !section) {
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::pair<std::string, const char*>> entries;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        char name[kNameSize];
        TableEntryGetName(table, id, name, sizeof name);
        Replace(name, ' ', '_');
        // The name is copied because its buffer is reused, but the value still points into the
        // table, which must not change until the writing is done.
        entries.emplace_back(name, static_cast<const char*>(TableEntryGetData(table, id)));
    }
    // The whole section in one rewrite of the file when every entry has a value and the file takes
    // every key; else key by key, each write counted apart (an entry without a value deletes its key).
    bool allValues = std::all_of(entries.begin(), entries.end(), [](const auto& entry) { return entry.second; });
    // This also guards the strings built below, which cannot be made from a null value. An empty
    // table passes as well and gives 0.
    if (allValues) {
        for (const auto& [name, value] : entries) {
            pairs.emplace_back(name, value);
        }
        if (platform::ProfileWriteStrings(path, section, pairs)) {
            return static_cast<int32_t>(pairs.size());
        }
    }
    int32_t count = 0;
    for (const auto& [name, value] : entries) {
        // A failed write does not stop the loop, so a result below the entry count means a partly
        // written section.
        if (platform::ProfileWriteString(path, section, name.c_str(), value)) {
            ++count;
        }
    }
    return count;
}
