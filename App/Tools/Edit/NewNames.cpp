/*
 * Builds names for new groups and blocks from a pattern and a counter, or takes them from a
 * dialog. Patterns and flags come from the application's _SystemDefaults_ table, with fallbacks
 * when the table or a variable is absent; the counters live in a static map keyed by drawing
 * pointer. GetNewGroupName and GetNewBlockName read the flags, let the Auto functions make a name,
 * run the shell's dialog when the ask bit is set and write the user's choices back. A drawing's
 * counters must be forgotten when it closes, since a later drawing may get the same address.
 */
#include "Tools/Edit/NewNames.h"

#include <cstring>
#include <map>

#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"

namespace {

constexpr uint16_t kGroupFlags = 20730;
constexpr uint16_t kGroupPrefix = 20731;
constexpr uint16_t kBlockFlags = 20732;
constexpr uint16_t kBlockPrefix = 20733;

// Both start at 1, so the map's default entry already numbers the first name of a drawing
// correctly.
struct Counters {
    unsigned group = 1;
    unsigned block = 1;
};

std::map<Drawing*, Counters>& AllCounters() {
    static std::map<Drawing*, Counters> counters;
    return counters;
}

Table* SystemTable() {
    App* app = AppGetCurrentApp();
    return app ? AppGetTable(app, "_SystemDefaults_") : nullptr;
}

int ReadFlags(uint16_t id) {
    int32_t value = 1;
    Table* table = SystemTable();
    // Without a stored value the answer is 1: automatic names and no dialog.
    if (!table || !TableGetIntVar(table, id, &value))
        return 1;
    return value;
}

void WriteFlags(uint16_t id, int value) {
    if (Table* table = SystemTable())
        TableSetIntVar(table, id, value);
}

std::string ReadPattern(uint16_t id, const char* fallback) {
    char text[128] = {};
    Table* table = SystemTable();
    if (!table || !TableGetStringVar(table, id, text, sizeof text))
        return fallback;
    return text;
}

std::string Expand(const NameFormat& format, unsigned counter) {
    return format.hasCounter ? format.before + std::to_string(counter) + format.after : format.before;
}

int Store(const std::string& name, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "Group_12" in a buffer of 5 becomes "Grou", and the
    // answer is the cut length 4.
    const size_t length = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

std::string Underscored(std::string text) {
    for (char& c : text) {
        if (c == ' ')
            c = '_';
    }
    return text;
}

} // namespace

// Fills before until the first single at-sign, then after. "My @@ @x" gives before "My_@_",
// hasCounter true and after "x"; a further single at-sign is copied as text.
NameFormat ParseNamePattern(const std::string& whole) {
    const std::string pattern = whole.substr(0, 127);
    NameFormat format;
    std::string* out = &format.before;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ' ') {
            *out += '_';
        } else if (c == '@' && i + 1 < pattern.size() && pattern[i + 1] == '@') {
            *out += '@';
            // Skips the second at-sign of the pair, which would otherwise be taken for the
            // counter.
            ++i;
        } else if (c == '@' && !format.hasCounter) {
            format.hasCounter = true;
            out = &format.after;
        } else {
            *out += c;
        }
    }
    return format;
}

// The entry is made on first use. The reference stays valid while other drawings are added, but
// not after ForgetDrawingNameCounters.
unsigned& DrawingGroupCounter(Drawing* drawing) {
    return AllCounters()[drawing].group;
}

unsigned& DrawingBlockCounter(Drawing* drawing) {
    return AllCounters()[drawing].block;
}

void ForgetDrawingNameCounters(Drawing* drawing) {
    AllCounters().erase(drawing);
}

// Group names are not tested for being free: a plain pattern gives the same name on each call, and
// "Group @" gives "Group_1", then "Group_2".
int AutoGroupName(Drawing* drawing, char* buffer, int size) {
    const NameFormat format = ParseNamePattern(ReadPattern(kGroupPrefix, "Group @"));
    if (!format.hasCounter)
        return Store(format.before, buffer, size);
    unsigned& counter = DrawingGroupCounter(drawing);
    return Store(Expand(format, counter++), buffer, size);
}

int AutoBlockName(Drawing* drawing, char* buffer, int size) {
    const std::string pattern = ReadPattern(kBlockPrefix, "Block @");
    // The raw pattern goes into the buffer first, so it is what the buffer holds when a plain
    // pattern ends in -1.
    Store(pattern, buffer, size);
    const NameFormat format = ParseNamePattern(pattern);
    if (!format.hasCounter)
        return -1;
    Table* blocks = BlocksFromDrawing(drawing);
    unsigned& counter = DrawingBlockCounter(drawing);
    std::string name = Expand(format, counter);
    // Cut to the buffer before the test, so the name that is given is the one found free.
    auto cut = [size](std::string text) { return size > 0 ? text.substr(0, size - 1) : std::string(); };
    // With Block_1 and Block_2 taken and the counter at 1, the loop stops at Block_3 and leaves
    // the counter at 4 for the next call.
    while (blocks && BlocksFindBlock(blocks, cut(name).c_str()) && counter < 0xFFFFFFFFu)
        name = Expand(format, ++counter);
    ++counter;
    return Store(name, buffer, size);
}

bool IsNewBlockName(Drawing* drawing, const std::string& name) {
    if (name.empty())
        return false;
    Table* blocks = BlocksFromDrawing(drawing);
    return !blocks || !BlocksFindBlock(blocks, name.c_str());
}

int GetNewGroupName(Drawing* drawing, char* buffer, int size) {
    if (!buffer || size <= 0)
        return -1;
    if (buffer[0])
        return static_cast<int>(std::strlen(buffer));
    const int flags = ReadFlags(kGroupFlags);
    int length = 0;
    if (flags & 0x1)
        length = AutoGroupName(drawing, buffer, size);
    if (flags & 0x2) {
        ToolShell* shell = GetDrawingFunctionShell();
        std::string name = buffer;
        bool promptNext = true;
        if (!shell || !shell->RunGroupNameDialog(drawing, &name, &promptNext)) {
            buffer[0] = '\0';
            return -1;
        }
        length = Store(name, buffer, size);
        // Written after the dialog was accepted, so a cancel keeps the old setting. Flags 3 become
        // 1 when the user wants no more prompts.
        WriteFlags(kGroupFlags, promptNext ? flags : (flags & ~0x2));
    }
    return length;
}

int GetNewBlockName(Drawing* drawing, char* buffer, int size, int* insert) {
    if (!buffer || size <= 0)
        return -1;
    int flags = ReadFlags(kBlockFlags);
    int writeBack = flags;
    // Taken before *insert is overwritten with the answer.
    const bool allowed = insert && *insert;
    if (!(flags & 0x2)) {
        if (insert)
            *insert = (flags & 0x4) ? 1 : 0;
        const int length = AutoBlockName(drawing, buffer, size);
        if (length > 0)
            return length;
        // A plain pattern gives no unique names: ask from now on.
        writeBack = (flags & ~0x1) | 0x2;
    }
    std::string name;
    // The second test skips the automatic name when a plain pattern has just failed above.
    if (flags & 0x1 && writeBack == flags) {
        char automatic[256] = {};
        if (AutoBlockName(drawing, automatic, std::min(size, static_cast<int>(sizeof automatic))) > 0)
            name = Underscored(automatic);
    }
    bool wanted = allowed && (flags & 0x4);
    ToolShell* shell = GetDrawingFunctionShell();
    if (!shell || !shell->RunBlockNameDialog(drawing, &name, allowed, &wanted)) {
        buffer[0] = '\0';
        return -1;
    }
    // The name is changed before the test, so the spelling that is looked up is the one with
    // underscores.
    name = Underscored(name);
    if (!IsNewBlockName(drawing, name)) {
        buffer[0] = '\0';
        return -1;
    }
    if (insert)
        *insert = wanted ? 1 : 0;
    WriteFlags(kBlockFlags, wanted ? (writeBack | 0x4) : (writeBack & ~0x4));
    return Store(name, buffer, size);
}
