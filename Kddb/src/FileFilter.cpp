// The file-filter host: the App's list of filters, their capabilities, the dialog filter strings
// and the driving of a filter's entry points for one operation. A filter library is loaded for
// each call into it and freed before the host returns.
#include "kddb/FileFilter.h"

#include "Frame.h"
#include "HostInternal.h"
#include "TableInternal.h"
#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/HostServices.h"
#include "platform/Module.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr unsigned kCorruptConverter = 28736;
constexpr unsigned kInvalidRoot = 28737;
constexpr unsigned kOpenDialogFailed = 28738;
constexpr unsigned kSaveDialogFailed = 28739;
constexpr unsigned kNoMatchingFilter = 28740;
// The first entries of the exchange filters' unit and block lists.
constexpr unsigned kByDrawing = 28757;
constexpr unsigned kWholeDrawing = 28758;

// Holds the text for each id above. LoadMessage asks for these texts by id, so a new id needs an
// entry here.
const platform::StringResource kMessages[] = {
    {kCorruptConverter, "Converter DLL is corrupted or invalid."},
    {kInvalidRoot, "Root graphic is invalid."},
    {kOpenDialogFailed, "File open dialog failed."},
    {kSaveDialogFailed, "File save dialog failed."},
    {kNoMatchingFilter, "No filter matching this file."},
    {kByDrawing, "By Drawing"},
    {kWholeDrawing, "Whole Drawing"},
};

// The constructor of this global object registers the texts while the module's globals are being
// initialised, so no set-up call is needed. The table has static storage and remains valid
// afterwards.
struct RegisterMessages {
    RegisterMessages() {
        platform::RegisterStringResources(kddb::kEngineModule, kMessages,
                                          sizeof kMessages / sizeof kMessages[0]);
    }
} g_registerMessages;

// kPathSize is a buffer size that includes the terminator; the three limits below count characters
// without it and are applied by Cut.
constexpr std::size_t kPathSize = 260;
constexpr std::size_t kExtensionMax = 255;
constexpr std::size_t kLibraryMax = 259;
constexpr std::size_t kFieldMax = 127;

// The fields of one filter entry.
struct FilterFields {
    // May begin with '*', which marks the filter as hidden once capabilities are asked for. The
    // star itself stays in the text.
    std::string description;
    // Prefix of the library's entry points: format ABC with the suffix READ gives the symbol
    // ABCREAD.
    std::string format;
    std::string library;
    std::string extension;
    // FILTER_ bits, filled only when the entry is parsed with capabilities; otherwise zero.
    uint32_t caps = 0;
};

// The sizes are compared first, so the walk cannot run past the end of b. The casts are needed
// because std::tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Cut(std::string text, std::size_t most) {
    if (text.size() > most) {
        text.resize(most);
    }
    return text;
}

// A null App gives a null table, which ForEachFilter treats as an empty list.
Table* Filters(App* app) {
    return app ? AppGetTable(app, "_Filters_") : nullptr;
}

// A filter library, loaded for the lifetime of this object.
class FilterLibrary {
public:
    explicit FilterLibrary(const std::string& name) : module_(platform::ModuleLoad(name.c_str())) {}
    ~FilterLibrary() { platform::ModuleFree(module_); }
    // Copying is ruled out because two objects would free the same module.
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // The pointer is usable only while this object lives, since the destructor frees the module.
    // The cast is unchecked, so Proc must match the suffix asked for.
    template <typename Proc> Proc Find(const std::string& format, const char* suffix) const {
        return reinterpret_cast<Proc>(platform::ModuleSymbol(module_, (format + suffix).c_str()));
    }

private:
    platform::Module* module_;
};

// Derives the capabilities from the entry points the library exports. A single SETUP serves both
// directions, but adds an options bit only to a direction that exists. A library that does not
// load gives 0.
uint32_t FilterProbeDLL(const std::string& library, const std::string& format) {
    FilterLibrary dll(library);
    if (!dll.Loaded()) {
        return 0;
    }
    bool setup = dll.Find<FilterSetupProc>(format, "SETUP") != nullptr;
    uint32_t caps = 0;
    if (dll.Find<FilterReadProc>(format, "READ")) {
        caps |= FILTER_CAN_READ | (setup ? uint32_t(FILTER_READ_OPTIONS) : 0u);
    }
    if (dll.Find<FilterWriteProc>(format, "WRITE")) {
        caps |= FILTER_CAN_WRITE | (setup ? uint32_t(FILTER_WRITE_OPTIONS) : 0u);
    }
    return caps;
}

// Splits the entry from the right; false when it has fewer than four fields. With withCaps the
// capabilities are filled, probing the library and caching the answer in the entry when it has
// none yet.
bool FilterEntryParse(Table* table, TableEntryID id, FilterFields& fields, bool withCaps) {
    // An entry reads description,format,library,pattern with an optional '#' and capability
    // letters. For example, "Plans, old,ABC,abc.dll,*.abc#Rw" gives the description "Plans, old",
    // format ABC, library abc.dll, extension abc and capabilities 0x3 | 0x4 = 0x7.
    const char* data = static_cast<const char*>(TableEntryGetData(table, id));
    if (!data) {
        return false;
    }
    std::string text = data;
    std::string suffix;
    bool hasSuffix = false;
    // The letters must come off before the commas are split, or they would end up in the
    // extension. A '#' with nothing after it still counts as a cached answer: no capabilities.
    if (std::size_t hash = text.rfind('#'); hash != std::string::npos) {
        suffix = text.substr(hash + 1);
        text.resize(hash);
        hasSuffix = true;
    }
    std::string parts[3];
    // Taken from the right, the parts come as pattern, library, format. What remains is the
    // description, which may therefore contain commas itself.
    for (std::string& part : parts) {
        std::size_t comma = text.rfind(',');
        if (comma == std::string::npos) {
            return false;
        }
        part = text.substr(comma + 1);
        text.resize(comma);
    }
    const std::string& pattern = parts[0];
    std::size_t dot = pattern.rfind('.');
    // A pattern without a dot is taken whole as the extension.
    fields.extension = Cut(dot == std::string::npos ? pattern : pattern.substr(dot + 1), kExtensionMax);
    fields.library = Cut(parts[1], kLibraryMax);
    fields.format = Cut(parts[2], kFieldMax);
    fields.description = Cut(text, kFieldMax);
    fields.caps = 0;
    if (!withCaps) {
        return true;
    }
    if (hasSuffix) {
        // A small letter stands for the direction alone, a capital for the direction with its
        // options. Other letters are ignored.
        for (char letter : suffix) {
            switch (letter) {
            case 'r':
                fields.caps |= 0x1;
                break;
            case 'R':
                fields.caps |= 0x3;
                break;
            case 'w':
                fields.caps |= 0x4;
                break;
            case 'W':
                fields.caps |= 0xC;
                break;
            default:
                break;
            }
        }
    } else {
        fields.caps = FilterProbeDLL(fields.library, fields.format);
        // The '#' is added even when no letter follows, so an entry without capabilities is not
        // probed again on the next walk.
        std::string cached = std::string(data) + "#";
        if (fields.caps & FILTER_READ_OPTIONS) {
            cached += 'R';
        } else if (fields.caps & FILTER_CAN_READ) {
            cached += 'r';
        }
        if (fields.caps & FILTER_WRITE_OPTIONS) {
            cached += 'W';
        } else if (fields.caps & FILTER_CAN_WRITE) {
            cached += 'w';
        }
        // If memory runs out the entry keeps its old text and is probed again next time; the
        // capabilities found now are still returned.
        if (char* block = kddb::TextBlockNew(cached.c_str())) {
            void* old = TableEntryGetData(table, id);
            TableEntrySetData(table, id, block);
            // The old block is freed only after the entry points to the new one. From here on data
            // points to freed memory and must not be read.
            KDDBDispose(old);
        }
    }
    // Hiding is read from the description on each parse and is not part of the cached letters, so
    // it applies to cached and probed entries alike.
    if (!fields.description.empty() && fields.description[0] == '*') {
        fields.caps |= FILTER_HIDDEN;
    }
    return true;
}

// Calls the function with the fields of every usable entry, in table order, until it answers true.
template <typename Function> bool ForEachFilter(Table* table, bool withCaps, Function function) {
    if (!table) {
        return false;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        FilterFields fields;
        // Entries that do not parse are passed over without ending the walk. With capabilities
        // asked for, parsing may load the library and replace the data of the entry the walk
        // stands on.
        if (FilterEntryParse(table, id, fields, withCaps) && function(fields)) {
            return true;
        }
    }
    return false;
}

// Calls the function with every candidate for the path's extension, in table order, until it
// answers true. Without an extension the first entry and entries of no extension are candidates.
template <typename Function> bool ForEachCandidate(Table* table, const char* path, Function function) {
    std::string extension = kddb::FileNameGetExtension(path);
    bool first = true;
    // Matching needs only the extension, so no capabilities are requested and no library is loaded
    // for entries that do not match.
    return ForEachFilter(table, false, [&](const FilterFields& fields) {
        bool candidate =
            extension.empty() ? first || fields.extension.empty() : EqualNoCase(fields.extension, extension);
        // Cleared after the first entry that parses, whether or not it was a candidate. For a path
        // without an extension that entry is tried once, followed by those whose own extension is
        // empty.
        first = false;
        return candidate && function(fields);
    });
}

void LoadMessage(unsigned id, char* message, int32_t size) {
    if (message && size > 0) {
        KDDBLoadString(id, message, size);
    }
}

void ClearMessage(char* message, int32_t size) {
    if (message && size > 0) {
        message[0] = '\0';
    }
}

// A missing buffer counts as empty. LoadMessage then does nothing with it, so callers need no test
// of their own.
bool MessageEmpty(const char* message, int32_t size) {
    return !message || size <= 0 || message[0] == '\0';
}

// Lets the filter explain a code; whatever it writes ends within the buffer.
bool Explain(const FilterLibrary& dll, const std::string& format, int32_t code, char* message, int32_t size) {
    auto explain = dll.Find<FilterExplainProc>(format, "EXPLAIN");
    // The result tells whether the filter has an EXPLAIN entry point, not whether it wrote a text.
    if (!explain) {
        return false;
    }
    if (message && size > 0) {
        explain(code, message, size);
        // The last byte is forced to zero, because a filter may fill the buffer without ending the
        // text.
        message[size - 1] = '\0';
    } else {
        // Without a buffer from the caller the filter still gets a real one, and its text is
        // dropped.
        char scratch[256];
        explain(code, scratch, sizeof scratch);
    }
    return true;
}

// The host's copy of a caller's path, at least a full path long.
class PathCopy {
public:
    explicit PathCopy(const char* path) {
        std::size_t length = path ? std::strlen(path) : 0;
        // Room for at least 260 bytes: a path of 10 characters gets 260, one of 300 gets 301. A
        // null path becomes an empty string. When memory runs out Get returns null, which callers
        // must check.
        buffer_ = static_cast<char*>(KDDBNew(static_cast<uint32_t>(std::max(kPathSize, length + 1))));
        if (buffer_) {
            std::memcpy(buffer_, path ? path : "", length);
            buffer_[length] = '\0';
        }
    }
    ~PathCopy() { KDDBDispose(buffer_); }
    PathCopy(const PathCopy&) = delete;
    PathCopy& operator=(const PathCopy&) = delete;
    char* Get() const { return buffer_; }

private:
    char* buffer_;
};

enum class Operation { Read, Write };

// Tries the candidates for the path's extension until one finishes the operation or fails in it.
// On success the message buffer holds the filter's library name, on failure an explanation.
int32_t FilterRun(Graphic* root, Drawing* drawing, App* app, uint32_t mode, char* path, void* archive,
                  Operation operation, char* message, int32_t size) {
    ClearMessage(message, size);
    bool failedInFilter = false;
    bool succeeded = false;
    ForEachCandidate(Filters(app), path, [&](const FilterFields& fields) {
        FilterLibrary dll(fields.library);
        if (!dll.Loaded()) {
            return false;
        }
        int32_t result = 0;
        if (operation == Operation::Read) {
            // Reading requires a CHECK entry point. A verdict of 0 accepts the file, a positive
            // one passes it on silently, and a negative one is explained before the next candidate
            // is tried.
            auto check = dll.Find<FilterCheckProc>(fields.format, "CHECK");
            if (!check) {
                return false;
            }
            int32_t verdict = check(path, archive);
            if (verdict < 0) {
                Explain(dll, fields.format, verdict, message, size);
                return false;
            }
            auto read = verdict == 0 ? dll.Find<FilterReadProc>(fields.format, "READ") : nullptr;
            if (!read) {
                return false;
            }
            result = read(path, archive, root, drawing, app, 0, 0);
        } else {
            auto write = dll.Find<FilterWriteProc>(fields.format, "WRITE");
            if (!write) {
                return false;
            }
            result = write(path, archive, root, drawing, app, mode);
        }
        // Any result from 0 upwards is a success. The library name written here replaces whatever
        // an earlier candidate's check left in the buffer.
        if (result >= 0) {
            succeeded = true;
            kddb::CopyCut(fields.library.c_str(), message, size);
            return true;
        }
        // Removes the text of an earlier rejected check, so that a filter unable to explain its
        // failure is not credited with another's message.
        ClearMessage(message, size);
        Explain(dll, fields.format, result, message, size);
        failedInFilter = true;
        return true; // a failed read or write ends the walk
    });
    // The general texts fill in only when no filter left an explanation. They distinguish a filter
    // that failed while working from the case that none took the file.
    if (!succeeded && MessageEmpty(message, size)) {
        LoadMessage(failedInFilter ? kCorruptConverter : kNoMatchingFilter, message, size);
    }
    return succeeded ? 1 : 0;
}

// The filter string with '|' between its parts; empty when no filter is listed.
std::string FilterList(App* app, int32_t readFlag, const char* extra) {
    std::string list;
    std::string lastExtension;
    bool any = false;
    uint32_t needed = readFlag ? FILTER_CAN_READ : FILTER_CAN_WRITE;
    // Asks for capabilities, so the first walk may load each library that has no cached answer
    // yet.
    ForEachFilter(Filters(app), true, [&](const FilterFields& fields) {
        // An extension is compared only with the one listed last, so repeats are dropped when they
        // follow each other in the list. The first of them gives its description.
        if ((fields.caps & FILTER_HIDDEN) || !(fields.caps & needed) ||
            (any && EqualNoCase(fields.extension, lastExtension))) {
            return false;
        }
        // Each filter adds two parts, the label and its pattern: "Plans (*.abc)|*.abc|".
        list += fields.description + " (*." + fields.extension + ")|*." + fields.extension + "|";
        lastExtension = fields.extension;
        any = true;
        return false;
    });
    // The extra text alone does not make a list.
    if (!any) {
        return {};
    }
    if (extra) {
        list += extra;
    }
    // The additional '|' leaves an empty part at the end, which closes the list once the bars have
    // become zero bytes.
    return list + "|";
}

// The system's file dialog with the reading filters (for saving too); the chosen name goes back
// into the caller's path buffer.
int32_t FileDialog(App* app, char* path, char* message, int32_t size, bool save, const char* copy) {
    std::string list = FilterList(app, 1, nullptr);
    if (!list.empty()) {
        platform::FileDialogRequest request;
        // Drops the closing '|' again, as the request takes the parts without the empty one at the
        // end.
        request.filter = list.substr(0, list.size() - 1);
        request.defaultExtension = "KDW";
        request.initialName = copy;
        std::optional<std::string> chosen =
            save ? platform::Host().FileSaveDialog(request) : platform::Host().FileOpenDialog(request);
        if (chosen && !chosen->empty()) {
            if (path) {
                // The caller's path buffer must hold at least kPathSize bytes, since no size is
                // passed in for it.
                kddb::CopyCut(chosen->c_str(), path, static_cast<int32_t>(kPathSize));
            }
            // Only a name has been chosen so far. Reading or writing the file takes a call with
            // direct set.
            return 1;
        }
    }
    // An empty filter list and a dialog that yields no name end the same way, with the general
    // message and 0.
    LoadMessage(save ? kSaveDialogFailed : kOpenDialogFailed, message, size);
    return 0;
}

int32_t FileOperation(Graphic* root, Drawing* drawing, App* app, uint32_t mode, char* path, void* archive,
                      char* message, int32_t size, int32_t direct, Operation operation) {
    ClearMessage(message, size);
    // The root must belong to the given drawing, as both are handed to the filter together.
    if (!root || !drawing || GraphicGetDrawing(root) != drawing) {
        LoadMessage(kInvalidRoot, message, size);
        return 0;
    }
    PathCopy copy(path);
    if (!copy.Get()) {
        // When the copy cannot be made the result is 0 and the message stays empty.
        return 0;
    }
    if (!direct) {
        return FileDialog(app, path, message, size, operation == Operation::Write, copy.Get());
    }
    // Filters receive the host's copy of the path, so whatever they write into it does not reach
    // the caller's buffer.
    return FilterRun(root, drawing, app, mode, copy.Get(), archive, operation, message, size);
}

} // namespace

namespace kddb {

std::string FileNameGetExtension(const char* path) {
    if (!path) {
        return {};
    }
    // The last separator is found first, so a dot in a folder name is not taken for an extension:
    // "a.b/plan" gives an empty string, "a.b/plan.old.abc" gives "abc".
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '/' || *at == '\\') {
            name = at + 1;
        }
    }
    const char* dot = std::strrchr(name, '.');
    return dot ? Cut(dot + 1, kExtensionMax) : std::string();
}

} // namespace kddb

// Returns a block from KDDBNew that the caller owns, or null when no filter is listed or memory
// runs out.
KDDB_API char* AppGetFileFilter(App* app, int32_t readFlag, const char* extra) {
    std::string list = FilterList(app, readFlag, extra);
    if (list.empty()) {
        return nullptr;
    }
    // Each '|' becomes a zero byte, those in the extra text included: "Plans (*.abc)|*.abc||"
    // turns into two strings followed by an empty one. The text then has to be copied by its size,
    // not as a C string.
    std::replace(list.begin(), list.end(), '|', '\0');
    auto* block = static_cast<char*>(KDDBNew(static_cast<uint32_t>(list.size() + 1)));
    if (block) {
        std::memcpy(block, list.data(), list.size());
        block[list.size()] = '\0';
    }
    return block;
}

// Answers from the cached capability letters where they exist, so libraries are not loaded each
// time. Hidden filters do not count, and a null extension matches entries whose extension is
// empty.
KDDB_API int32_t AppHasSetupFilter(App* app, int32_t readFlag, const char* extension) {
    std::string wanted = extension ? extension : "";
    uint32_t bit = readFlag ? FILTER_READ_OPTIONS : FILTER_WRITE_OPTIONS;
    return ForEachFilter(Filters(app), true,
                         [&](const FilterFields& fields) {
                             return !(fields.caps & FILTER_HIDDEN) && EqualNoCase(fields.extension, wanted) &&
                                    (fields.caps & bit);
                         })
               ? 1
               : 0;
}

KDDB_API int32_t AppSetupFilter(App* app, int32_t readFlag, const char* extension) {
    std::string wanted = extension ? extension : "";
    int32_t result = 0;
    ForEachFilter(Filters(app), false, [&](const FilterFields& fields) {
        if (!EqualNoCase(fields.extension, wanted)) {
            return false;
        }
        FilterLibrary dll(fields.library);
        // SETUP is called only if the library also supports the requested direction. Otherwise the
        // next entry with this extension is tried.
        if (!dll.Loaded() || !dll.Find<void*>(fields.format, readFlag ? "READ" : "WRITE")) {
            return false;
        }
        auto setup = dll.Find<FilterSetupProc>(fields.format, "SETUP");
        if (!setup) {
            return false;
        }
        // The filter's own answer is returned unchanged; 0 also results when no entry could be set
        // up.
        result = setup(app, readFlag);
        return true;
    });
    return result;
}

KDDB_API int32_t AppIsStorageFile(App* app, const char* path) {
    PathCopy copy(path);
    if (!copy.Get()) {
        return 0;
    }
    int32_t result = 0;
    ForEachCandidate(Filters(app), copy.Get(), [&](const FilterFields& fields) {
        FilterLibrary dll(fields.library);
        if (!dll.Loaded() || !dll.Find<void*>(fields.format, "WRITE")) {
            return false;
        }
        // The first candidate able to write decides. If it has no ISSTORAGEFILE entry point the
        // answer is 0, and later candidates are not asked.
        auto storage = dll.Find<FilterIsStorageFileProc>(fields.format, "ISSTORAGEFILE");
        result = storage ? storage(copy.Get()) : 0;
        return true;
    });
    return result;
}

KDDB_API int32_t GraphicFileOpen(Graphic* root, Drawing* drawing, App* app, char* path, void* archive,
                                 char* message, int32_t size, int32_t direct) {
    // The mode of 1 has no effect here, because FilterRun passes the mode to WRITE alone.
    return FileOperation(root, drawing, app, 1, path, archive, message, size, direct, Operation::Read);
}

KDDB_API int32_t GraphicFileSave(Graphic* root, Drawing* drawing, App* app, uint32_t mode, char* path,
                                 void* archive, char* message, int32_t size, int32_t direct) {
    return FileOperation(root, drawing, app, mode, path, archive, message, size, direct, Operation::Write);
}
