// The stream header and the sections of named tables: variables, application ids, property
// styles, template symbols and macros, links and named views.
#include "NativeSections.h"
#include "SectionSupport.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"

#include <cmath>
#include <cstring>
#include <string>

namespace kd25 {

namespace {

constexpr uint32_t kOldVersionMessage = 4119;

void Replace(char* text, char from, char to) {
    for (; *text; ++text) {
        if (*text == from) {
            *text = to;
        }
    }
}

// A copy of the text in an engine block, or null.
char* TextCopy(const char* text) {
    // The length counts the terminator, so "ABC" takes four bytes. The block comes from KDDBNew
    // because the table code releases such values with KDDBDispose, and the two calls have to stay
    // paired.
    std::size_t length = std::strlen(text);
    char* block = static_cast<char*>(KDDBNew(static_cast<uint32_t>(length + 1)));
    if (block) {
        std::memcpy(block, text, length + 1);
    }
    return block;
}

// Writes one table entry as two string elements, code 1 for the name and code 2 for the value, the
// order ReadStringTable insists on. The name is edited in a local copy, cut to the buffer size, so
// the caller's text stays untouched: "MY VAR" is stored as "MY_VAR". A null name or value becomes
// an empty string, so the entry still has both elements.
void PutNamedText(StreamContext& context, uint8_t section, const char* name, const char* value) {
    char buffer[kTextBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", name ? name : "");
    Replace(buffer, ' ', '_');
    context.PutElementNString(section, 1, buffer);
    context.PutElementNString(section, 2, value ? value : "");
}

// The low byte of a text id doubles as the section code, so one argument selects both the message
// and the section: 0x1203 would give section 0x03. A new text id has to keep this pairing.
uint8_t SectionOfText(uint32_t textId) {
    return static_cast<uint8_t>(textId & 0xFF);
}

} // namespace

// Header.

int32_t WriteHeader(StreamContext& context) {
    DepthScope depth(context);
    uint32_t nextId = DrawingGetNextGraphicID(context.drawing);
    // The element count that ReadHeader loops over. It must match the number of Put calls below,
    // or the reader would stop early or take the following data for header elements.
    context.PutDword(3);
    context.PutElementWord(IS_FIRSTSECTION, IE_VERSION, kFormatVersion);
    context.PutElementWord(IS_FIRSTSECTION, IE_FILEFORMAT,
                           static_cast<uint16_t>(context.options & kFileFormatMask));
    context.PutElementDword(IS_FIRSTSECTION, IE_NEXTID, nextId);
    return kResultOk;
}

// Reads as many elements as the leading count says, in whatever order they come, and stops at the
// first error. An unknown element code fails the load. Besides checking the stream, it sets
// context.fixups and context.options.
int32_t ReadHeader(StreamContext& context) {
    DepthScope depth(context);
    constexpr int32_t kError = SectionError(IS_FIRSTSECTION);
    uint32_t count = context.GetDword();
    int32_t result = kResultOk;
    for (uint32_t i = 0; i < count && result == kResultOk; ++i) {
        uint8_t code = context.GetElement(IS_FIRSTSECTION);
        switch (code) {
        case IE_VERSION: {
            if (context.GetItemType() != IT_WORD) {
                result = kError;
            }
            uint16_t version = context.GetWord();
            // Cleared first, so a stream in the current format carries no repairs over from
            // earlier use of the context.
            context.fixups = 0;
            // Above kLastRepairedVersion only the exact current format is accepted; any other
            // number there fails. Versions up to that limit load with repairs switched on.
            if (version > kLastRepairedVersion) {
                if (version != kFormatVersion) {
                    result = kError;
                }
            } else {
                // The quiet flag suppresses just the message box; the repairs below are chosen
                // either way.
                if (version <= kLastWarnedVersion && !context.quiet) {
                    char caption[128] = {};
                    AppGetAppName(AppGetCurrentApp(), caption, sizeof caption);
                    platform::Host().MessageBox(FilterText(kOldVersionMessage), caption,
                                                platform::kMbOk | platform::kMbIconExclamation);
                }
                context.fixups = FIX_DIMENSIONS | FIX_BITMAPBRUSHES;
                // The group repair applies to this one version, not to the older ones, so the test
                // is an equality and not a range.
                if (version == kLastRepairedVersion) {
                    context.fixups |= FIX_GROUPS;
                }
            }
            break;
        }
        case IE_FILEFORMAT: {
            if (context.GetItemType() != IT_WORD) {
                result = kError;
            }
            uint16_t format = context.GetWord();
            // The stream decides all option bits except those in kLocalOptions, which keep their
            // present value. If that mask were 0xF0, a stored 0x13 and current options of 0x25
            // would give 0x23.
            context.options = (format & ~kLocalOptions) | (context.options & kLocalOptions);
            break;
        }
        case IE_NEXTID:
            if (context.GetItemType() != IT_DWORD) {
                result = kError;
            } else if (context.drawing) {
                uint32_t nextId = context.GetDword();
                DrawingReserveGraphicIDs(context.drawing, nextId);
            }
            break;
        default:
            result = kError;
            break;
        }
    }
    return result;
}

// Tables of named texts.

int32_t WriteStringTable(StreamContext& context, Table* table, uint32_t textId) {
    DepthScope depth(context);
    const uint8_t section = SectionOfText(textId);
    return WriteEntries(context, AllEntries(table), textId, kTextProgressThreshold, [&](TableEntryID id) {
        char name[kTextBufferSize] = {};
        TableEntryGetName(table, id, name, sizeof name);
        PutNamedText(context, section, name, static_cast<const char*>(TableEntryGetData(table, id)));
    });
}

// Merges the stored entries into the table by name: an unknown name is added, and a known one gets
// the stored value unless the table's 0x20 flag protects it. A missing or mistyped element ends
// the read with the negated text id, so id 4100 is reported as -4100.
int32_t ReadStringTable(StreamContext& context, Table* table, uint32_t textId) {
    DepthScope depth(context);
    const uint8_t section = SectionOfText(textId);
    const int32_t error = -static_cast<int32_t>(textId);
    const bool keepExisting = table && (TableGetFlags(table) & 0x20) != 0;
    return ReadEntries(context, textId, kTextProgressThreshold, [&]() -> int32_t {
        char name[kTextBufferSize];
        char value[kTextBufferSize];
        if (!GetElementItem(context, section, 1, IT_NSTRING)) {
            return error;
        }
        context.GetNString(name, sizeof name);
        Replace(name, '_', ' ');
        if (!GetElementItem(context, section, 2, IT_NSTRING)) {
            return error;
        }
        context.GetNString(value, sizeof value);
        // Tested only after both strings are read, so that without a table the entry is still
        // consumed and the stream stands at the next one.
        if (!table) {
            return kResultOk;
        }
        TableEntryCursor cursor = 0;
        TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
        if (!id) {
            if (char* copy = TextCopy(value)) {
                // On success the table holds the copy; on failure it is still ours and has to be
                // released. An entry that cannot be allocated or added is skipped without failing
                // the load.
                if (!TableEntryNew(table, name, copy)) {
                    KDDBDispose(copy);
                }
            }
        } else if (!keepExisting) {
            if (char* copy = TextCopy(value)) {
                // The old value is fetched before the replacement, since afterwards the entry no
                // longer leads to it. It is released only once the new one is in place; otherwise
                // the copy goes and the entry keeps its old value.
                void* old = TableEntryGetData(table, id);
                if (TableEntrySetData(table, id, copy)) {
                    KDDBDispose(old);
                } else {
                    KDDBDispose(copy);
                }
            }
        }
        return kResultOk;
    });
}

// Writes a fixed set of 15 variables instead of the whole table, in the same entry layout as
// WriteStringTable. The ids run in step with kNames from 20522, so "$AUNITS" at index 2 is 20524
// and "$GDSPACE" is 20536. Reordering the list would break that match.
int32_t WriteReducedVariables(StreamContext& context, Table* variables, uint32_t textId) {
    static const char* const kNames[] = {"$ANGDIR",    "$ANGBASE",  "$AUNITS",   "$AUPREC",    "$ORTHOSTEP",
                                         "$ORTHOBASE", "$LUNITS",   "$LUPREC",   "$LUNITSYS",  "$LUNAME",
                                         "$LUPAPER1",  "$LUPAPER2", "$LUPAPER3", "$PSCALESYS", "$GDSPACE"};
    constexpr uint16_t kFirst = 20522;
    constexpr uint32_t kCount = sizeof kNames / sizeof kNames[0];
    DepthScope depth(context);
    uint8_t section = SectionOfText(textId);
    context.PutDword(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        auto id = static_cast<uint16_t>(kFirst + i);
        char name[kTextBufferSize] = {};
        // Without a table, or when the id yields no name, the built-in name is used and the value
        // may stay empty. Each pass therefore writes an entry, which keeps the count written above
        // true.
        if (!variables || TableEntryGetName(variables, id, name, sizeof name) <= 0 || !name[0]) {
            std::snprintf(name, sizeof name, "%s", kNames[i]);
        }
        char value[kTextBufferSize] = {};
        if (variables) {
            TableGetStringVar(variables, id, value, sizeof value);
        }
        PutNamedText(context, section, name, value);
    }
    return kResultOk;
}

// Links.

int32_t WriteValueTable(StreamContext& context, Table* table, uint32_t textId) {
    DepthScope depth(context);
    const uint8_t section = SectionOfText(textId);
    return WriteEntries(context, AllEntries(table), textId, kTableProgressThreshold, [&](TableEntryID id) {
        char name[kTextBufferSize] = {};
        TableEntryGetName(table, id, name, sizeof name);
        // Unlike PutNamedText, this stores the name as it is, with its spaces, and ReadValueTable
        // does not convert it back either.
        context.PutElementNString(section, 1, name);
        context.PutElementDword(
            section, 2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TableEntryGetData(table, id))));
    });
}

int32_t ReadValueTable(StreamContext& context, Table* table, uint32_t textId) {
    DepthScope depth(context);
    const uint8_t section = SectionOfText(textId);
    const int32_t error = -static_cast<int32_t>(textId);
    // With flag 0x2 a name has a single entry, whose data is overwritten. Without it a name may
    // occur repeatedly with different data, and only an identical pair is dropped. Given A with 5,
    // reading A with 7 changes the entry in the first case and adds a second A in the other.
    const bool unique = table && (TableGetFlags(table) & 0x2) != 0;
    return ReadEntries(context, textId, kTableProgressThreshold, [&]() -> int32_t {
        char name[kTextBufferSize];
        if (!GetElementItem(context, section, 1, IT_NSTRING)) {
            return error;
        }
        context.GetNString(name, sizeof name);
        if (!GetElementItem(context, section, 2, IT_DWORD)) {
            return error;
        }
        // The data slot carries the number itself, not the address of a block, so nothing is
        // allocated or released here and entries can be compared directly.
        void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(context.GetDword()));
        if (!table) {
            return kResultOk;
        }
        TableEntryCursor cursor = 0;
        TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
        if (id && unique) {
            TableEntrySetData(table, id, data);
            return kResultOk;
        }
        bool held = false;
        // Walks all entries of this name, continuing from the cursor of the first lookup, until
        // one has the same data.
        for (; id && !held; id = TableEntryGetIDNext(table, &cursor, name)) {
            held = TableEntryGetData(table, id) == data;
        }
        if (!held) {
            TableEntryNew(table, name, data);
        }
        return kResultOk;
    });
}

// Named views.

int32_t WriteViews(StreamContext& context) {
    DepthScope depth(context);
    Table* views = context.drawing ? ViewGetHandle(context.drawing) : nullptr;
    return WriteEntries(context, AllEntries(views), kSavingText + IS_VIEWS, kTableProgressThreshold,
                        [&](TableEntryID id) {
                            char name[kTextBufferSize] = {};
                            TableEntryGetName(views, id, name, sizeof name);
                            context.PutElementNString(IS_VIEWS, IE_VIEWNAME, name);
                            Extents empty = {};
                            const auto* box = static_cast<const Extents*>(TableEntryGetData(views, id));
                            // A view without a box is written with empty extents, because
                            // ReadViews expects an extents element after each name.
                            context.PutElementExtents(IS_VIEWS, IE_VIEWEXTENTS, box ? box : &empty);
                        });
}

namespace {

// Gives the view of that name the box (a new view when there is none).
void KeepView(Table* views, const char* name, const double b[6]) {
    Extents* box = ExtentsNewEx();
    if (!box) {
        return;
    }
    // The six numbers are regrouped for the call: even positions first, then odd ones. An array of
    // 1, 2, 3, 4, 5, 6 is passed as 1, 3, 5, 2, 4, 6.
    ExtentsSet(box, b[0], b[2], b[4], b[1], b[3], b[5]);
    ExtentsSetDirty(box, 0);
    TableEntryCursor cursor = 0;
    if (TableEntryID id = TableEntryGetIDFirst(views, &cursor, name)) {
        auto* old = static_cast<Extents*>(TableEntryGetData(views, id));
        // Once the table has accepted the box, the local pointer is set to null so that the final
        // dispose leaves it alone. If the table refuses it, the pointer is still set and the new
        // box is released there, while an existing view keeps its old one.
        if (TableEntrySetData(views, id, box)) {
            ExtentsDispose(&old);
            box = nullptr;
        }
    } else if (TableEntryNew(views, name, box)) {
        box = nullptr;
    }
    ExtentsDispose(&box);
}

} // namespace

int32_t ReadViews(StreamContext& context) {
    DepthScope depth(context);
    constexpr int32_t kError = SectionError(IS_VIEWS);
    return ReadEntries(context, kLoadingText + IS_VIEWS, kTableProgressThreshold, [&]() -> int32_t {
        char name[kTextBufferSize];
        if (!GetElementItem(context, IS_VIEWS, IE_VIEWNAME, IT_NSTRING)) {
            return kError;
        }
        context.GetNString(name, sizeof name);
        // The item type is not fixed here as it is for the name: the element code is checked
        // alone, and GetExtentsPayload decides whether it can read the type found.
        if (context.GetElement(IS_VIEWS) != IE_VIEWEXTENTS) {
            return kError;
        }
        double b[6];
        if (!context.GetExtentsPayload(context.GetItemType(), b)) {
            return kError;
        }
        // The box has already been read at this point, so without a drawing or view table the
        // entry is passed over and the load goes on.
        if (Table* views = context.drawing ? ViewGetHandle(context.drawing) : nullptr) {
            KeepView(views, name, b);
        }
        return kResultOk;
    });
}

} // namespace kd25
