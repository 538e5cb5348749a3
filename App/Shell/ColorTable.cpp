/*
 * Moves named colours between a settings section and an engine table, and copies and clears such
 * tables. Loading parses each "name,r,g,b" text into a colour held in an engine block of its own,
 * which the table entry then carries as its data; saving reads the blocks back and writes the
 * texts, numbered afresh. The table does not free the blocks by itself here: whoever fails to add
 * an entry disposes of its block, and ClearColorTable releases those of the entries.
 */
#include "Shell/ColorTable.h"

#include <charconv>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "platform/Profile.h"
#include "platform/UiText.h"

namespace {

// The key of the n-th colour ("Color%ld").
std::string ColorKey(long n) {
    return "Color" + std::to_string(n);
}

// Reads one decimal integer of a field (blanks around it allowed); false when there is none.
bool ReadComponent(std::string_view field, int& value) {
    // Blanks are cut by hand because std::from_chars skips none; it accepts no plus sign either,
    // so that is stepped over below.
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (first != last && *first == '+')
        ++first;
    long parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // Text after the digits is ignored, so "12abc" reads as 12.
    if (error != std::errc() || end == first)
        return false;
    // Far values become 1000, which fits an int and still fails the range check in
    // ParseColorEntry.
    value = parsed < -1000 || parsed > 1000 ? 1000 : static_cast<int>(parsed);
    return true;
}

} // namespace

int32_t ParseColorEntry(const char* text) {
    if (text == nullptr)
        return -1;
    std::string_view rest(text);
    // The name ends at the first comma; a text without one has no colour part and gives -1.
    const std::size_t nameEnd = rest.find(',');
    if (nameEnd == std::string_view::npos)
        return -1;
    rest.remove_prefix(nameEnd + 1);
    int components[3] = {0, 0, 0};
    // A missing or unreadable component counts as 0: "Ink,12" reads as 12, 0, 0.
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        if (!ReadComponent(field, components[i]))
            components[i] = 0;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (const int c : components) {
        if (c < -1 || c > 255)
            return -1;
    }
    if (components[0] == -1 && components[1] == -1 && components[2] == -1)
        return kNoColor;
    // The masks keep one byte of each component, so "Ink,10,20,30" gives 10 + 5120 + 1966080 =
    // 1971210 (0x1E140A), and a -1 beside other values gives 255 in its byte.
    return (components[0] & 0xFF) | ((components[1] << 8) & 0xFF00) | ((components[2] << 16) & 0xFF0000);
}

int LoadColorTable(Table* table, const std::string& settingsPath, const char* section) {
    if (table == nullptr)
        return 0;
    const auto values = platform::ProfileGetSection(settingsPath, section);
    // Looks a key up without regard to case in the section read once above; the pointer refers
    // into that list and stays good while it lives.
    auto valueOf = [&](const std::string& key) -> const std::string* {
        for (const auto& [k, v] : values) {
            if (ui::EqualsNoCase(k, key))
                return &v;
        }
        return nullptr;
    };
    int count = 0;
    // The first gap ends the load: with Color1, Color2 and Color4 present, only two keys are read.
    for (long n = 1;; ++n) {
        const std::string* value = valueOf(ColorKey(n));
        if (value == nullptr || value->empty())
            break;
        std::string text = value->substr(0, 127);
        auto* block = static_cast<int32_t*>(KDDBNew(sizeof(int32_t)));
        if (block == nullptr)
            throw std::bad_alloc();
        *block = ParseColorEntry(text.c_str());
        const std::string name = text.substr(0, text.find(','));
        // On success the entry keeps the block. A refused entry leaves it with this function,
        // which frees it; the key is still counted.
        if (TableEntryNew(table, name.c_str(), block) == 0)
            KDDBDispose(block);
        ++count;
    }
    return count;
}

int32_t ColorOfEntry(Table* table, TableEntryID id) {
    const auto* data = static_cast<const int32_t*>(TableEntryGetData(table, id));
    return data != nullptr ? *data : -1;
}

int SaveColorTable(Table* table, const std::string& settingsPath, const char* section) {
    if (table == nullptr)
        return 0;
    std::vector<std::pair<std::string, std::string>> pairs;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor)) {
        char name[256] = {};
        TableEntryGetName(table, id, name, sizeof name);
        const int32_t color = ColorOfEntry(table, id);
        const bool none = color == kNoColor;
        const int r = none ? -1 : color & 0xFF;
        const int g = none ? -1 : (color >> 8) & 0xFF;
        const int b = none ? -1 : (color >> 16) & 0xFF;
        // Keys are numbered by position among the pairs, so deleting a colour closes the gap that
        // would otherwise stop the next load.
        pairs.emplace_back(ColorKey(static_cast<long>(pairs.size() + 1)),
                           std::string(name) + "," + std::to_string(r) + "," + std::to_string(g) + "," +
                               std::to_string(b));
    }
    // A failed write returns before any key is removed, so the old list survives. An empty table
    // writes nothing but still goes on to remove the old keys.
    if (!pairs.empty() && !platform::ProfileWriteStrings(settingsPath, section, pairs))
        return 0;
    // Keys above the table's count would bring deleted colours back at the next start.
    const std::size_t count = pairs.size();
    for (const std::string& key : platform::ProfileGetKeys(settingsPath, section)) {
        if (key.size() <= 5 || !ui::StartsWithNoCase(key, "Color"))
            continue;
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(key.data() + 5, key.data() + key.size(), number);
        // The whole rest of the key must be a number above the count: with two colours "Color3"
        // goes, while "Color2" and "Color3b" stay.
        if (error == std::errc() && end == key.data() + key.size() && number > count)
            platform::ProfileWriteString(settingsPath, section, key.c_str(), nullptr);
    }
    return static_cast<int>(count);
}

int CopyColorTable(Table* target, Table* source) {
    if (target == nullptr || source == nullptr)
        return 1;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(source, &cursor); id != 0; id = TableEntryNext(source, &cursor)) {
        char name[256] = {};
        TableEntryGetName(source, id, name, sizeof name);
        // Each copy gets its own block, so either table can be cleared without harming the other.
        auto* block = static_cast<int32_t*>(KDDBNew(sizeof(int32_t)));
        if (block == nullptr)
            throw std::bad_alloc();
        *block = ColorOfEntry(source, id);
        // The refused block is freed before the throw; entries already added stay in the target.
        if (TableEntryNew(target, name, block) == 0) {
            KDDBDispose(block);
            throw std::bad_alloc();
        }
    }
    return 1;
}

void ClearColorTable(Table* table) {
    if (table == nullptr)
        return;
    // The ids are collected first, so that no entry is deleted while the cursor is walking the
    // table.
    std::vector<TableEntryID> ids;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor))
        ids.push_back(id);
    for (const TableEntryID id : ids) {
        KDDBDispose(TableEntryGetData(table, id));
        // The pointer is dropped before the entry is deleted, so the table never sees a freed
        // block.
        TableEntrySetData(table, id, nullptr);
        TableEntryDelete(table, id);
    }
}
