// What the table sections share: the depth a section runs at, the check of an element's code and
// item type, and the loops over a section's entries with its progress.
#pragma once

#include "NativeStream.h"

#include "kddb/Table.h"

#include <vector>

namespace kd25 {

// Raises the depth while a section runs.
class DepthScope {
public:
    explicit DepthScope(StreamContext& context) : context_(context) { ++context_.depth; }
    ~DepthScope() { --context_.depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    StreamContext& context_;
};

// Reads an element code and, when it is the code asked for, an item type; true when both are the
// ones asked for.
inline bool GetElementItem(StreamContext& context, uint8_t section, uint8_t code, uint8_t type) {
    return context.GetElement(section) == code && context.GetItemType() == type;
}

// The ids of the table's entries in table order; none without a table.
inline std::vector<TableEntryID> AllEntries(Table* table) {
    std::vector<TableEntryID> ids;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = table ? TableEntryFirst(table, &cursor) : 0; id;
         id = TableEntryNext(table, &cursor)) {
        ids.push_back(id);
    }
    return ids;
}

// Writes the number of entries, then each entry with the writer, stepping the section's progress;
// 0 or kResultUserAbort.
template <typename WriteEntry>
int32_t WriteEntries(StreamContext& context, const std::vector<TableEntryID>& ids, uint32_t textId,
                     int32_t threshold, WriteEntry write) {
    context.ProgressStart(textId, static_cast<int32_t>(ids.size()), threshold);
    context.PutDword(static_cast<uint32_t>(ids.size()));
    for (TableEntryID id : ids) {
        write(id);
        if (!context.ProgressStep()) {
            return kResultUserAbort;
        }
    }
    return kResultOk;
}

// Reads the number of entries, then each entry with the reader (0 or the section's error),
// stepping the section's progress; 0, the reader's error or kResultUserAbort.
template <typename ReadEntry>
int32_t ReadEntries(StreamContext& context, uint32_t textId, int32_t threshold, ReadEntry read) {
    const uint32_t count = context.GetDword();
    context.ProgressStart(textId, static_cast<int32_t>(count), threshold);
    for (uint32_t i = 0; i < count; ++i) {
        if (int32_t result = read(); result != kResultOk) {
            return result;
        }
        if (!context.ProgressStep()) {
            return kResultUserAbort;
        }
    }
    return kResultOk;
}

} // namespace kd25
