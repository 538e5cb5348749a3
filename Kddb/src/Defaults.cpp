// The built-in defaults of the drawing and system variables: two property-set sections kept as data
// resources of the engine, looked up by variable name through their name dictionaries.
#include "kddb/Settings.h"

#include "Frame.h"
#include "PropertyTypes.h"

#include "platform/Resources.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

constexpr const char* kResourceType = "RCDATA";

struct Section {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

bool FindSection(const char* name, Section& section) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!name || !platform::FindDataResource(kddb::kEngineModule, kResourceType, name, &data, &size) ||
        !data) {
        return false;
    }
    section.bytes = static_cast<const unsigned char*>(data);
    section.size = size;
    return true;
}

// A little-endian 32-bit field at `offset`; false when it lies beyond `end`.
bool ReadDword(const Section& section, std::size_t offset, std::size_t end, uint32_t& value) {
    if (offset > end || end - offset < 4) {
        return false;
    }
    const unsigned char* p = section.bytes + offset;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

// Size of one fixed-size element, 0 for counted and unknown types.
uint32_t FixedElementSize(uint32_t type) {
    switch (type) {
    case kddb::VT_I2:
    case kddb::VT_UI2:
        return 2;
    case kddb::VT_I4:
    case kddb::VT_R4:
    case kddb::VT_BOOL:
        return 4;
    case kddb::VT_R8:
    case kddb::VT_CY:
    case kddb::VT_DATE:
    case kddb::VT_I8:
    case kddb::VT_FILETIME:
        return 8;
    case kddb::VT_CLSID:
        return 16;
    default:
        return 0;
    }
}

bool IsCounted(uint32_t type) {
    return type == kddb::VT_BSTR || type == kddb::VT_LPSTR || type == kddb::VT_LPWSTR ||
           (type >= kddb::VT_BLOB && type <= 75 && type != kddb::VT_CLSID);
}

// One built-in default: where its value lies in the resource, its size, VT type and element count.
struct DefaultValue {
    const void* data = nullptr;
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t count = 0;
};

// The value that starts at `at` (its type field); false when it does not hold together.
bool DecodeValue(const Section& section, std::size_t end, std::size_t at, DefaultValue& out) {
    uint32_t type = 0;
    if (at == 0 || !ReadDword(section, at, end, type)) {
        return false;
    }
    at += 4;
    uint32_t elements = 1;
    bool vector = (type & kddb::VT_VECTOR) != 0;
    type &= ~kddb::VT_VECTOR;
    if (vector) {
        if (!ReadDword(section, at, end, elements)) {
            return false;
        }
        at += 4;
    }
    std::size_t size = 0;
    if (type == kddb::VT_EMPTY) {
        size = 0;
    } else if (uint32_t element = FixedElementSize(type)) {
        if (elements > (end - at) / element) {
            return false;
        }
        size = std::size_t(elements) * element;
    } else if (IsCounted(type)) {
        std::size_t walk = at;
        for (uint32_t i = 0; i < elements; ++i) {
            uint32_t length = 0;
            if (!ReadDword(section, walk, end, length)) {
                return false;
            }
            std::size_t bytes = type == kddb::VT_LPWSTR ? std::size_t(length) * 2 : length;
            if (bytes > end - walk - 4) {
                return false;
            }
            size += 4 + length;
            walk += 4 + bytes;
        }
        if (!vector && (type == kddb::VT_BSTR || type == kddb::VT_LPSTR || type == kddb::VT_STREAM ||
                        type == kddb::VT_STORAGE)) {
            // A single text or object: its characters, the length field left out.
            size -= 4;
            at += 4;
        }
    } else {
        return false;
    }
    out.data = section.bytes + at;
    out.size = static_cast<uint32_t>(size);
    out.type = type;
    out.count = elements;
    return true;
}

std::string LowerAscii(const unsigned char* text, std::size_t length) {
    std::string lower(reinterpret_cast<const char*>(text), length);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return lower;
}

using DefaultIndex = std::unordered_map<std::string, DefaultValue>;

// Adds every named value of the section to the index (by lower-case name; a name already there
// keeps its first value). One walk over the property table and one over the name dictionary.
void IndexSection(const Section& section, DefaultIndex& index) {
    uint32_t sectionSize = 0;
    uint32_t count = 0;
    if (!section.bytes || !ReadDword(section, 0, section.size, sectionSize) ||
        !ReadDword(section, 4, section.size, count)) {
        return;
    }
    std::size_t end = sectionSize < section.size ? sectionSize : section.size;
    if (end < 8 || count > (end - 8) / 8) {
        return;
    }
    std::unordered_map<uint32_t, std::size_t> offsets;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t offset = 0;
        if (!ReadDword(section, 8 + 8 * std::size_t(i), end, id) ||
            !ReadDword(section, 12 + 8 * std::size_t(i), end, offset)) {
            return;
        }
        offsets.emplace(id, offset); // the first entry of an id counts
    }
    // The name dictionary: entry count, then (id, length with the NUL, characters); the first entry
    // names the section itself.
    auto dictionary = offsets.find(0);
    std::size_t at = dictionary == offsets.end() ? 0 : dictionary->second;
    uint32_t entries = 0;
    if (at == 0 || !ReadDword(section, at, end, entries)) {
        return;
    }
    at += 4;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t id = 0;
        uint32_t length = 0;
        if (!ReadDword(section, at, end, id) || !ReadDword(section, at + 4, end, length) ||
            length > end - at - 8) {
            return;
        }
        if (i > 0 && id != 0 && length > 0) {
            std::string name = LowerAscii(section.bytes + at + 8, length - 1);
            auto value = offsets.find(id);
            DefaultValue decoded;
            if (value != offsets.end() && !index.count(name) &&
                DecodeValue(section, end, value->second, decoded)) {
                index.emplace(std::move(name), decoded);
            }
        }
        at += 8 + length;
    }
}

} // namespace

KDDB_API const void* KDDBGetPropertySection(const char* name) {
    Section section;
    return FindSection(name, section) ? section.bytes : nullptr;
}

KDDB_API const void* DefaultsGetProperty(const char* name, uint32_t* size, uint32_t* type, uint32_t* count) {
    if (!name) {
        return nullptr;
    }
    // Indexed once both resources are there: every variable read that falls back to its default
    // asks here.
    static DefaultIndex index;
    static bool indexed = false;
    if (!indexed) {
        Section drawingDefaults;
        Section systemDefaults;
        bool drawing = FindSection("_DrawingDefaults_", drawingDefaults);
        bool system = FindSection("_SystemDefaults_", systemDefaults);
        index.clear();
        IndexSection(drawingDefaults, index);
        IndexSection(systemDefaults, index);
        indexed = drawing && system;
    }
    auto found = index.find(LowerAscii(reinterpret_cast<const unsigned char*>(name), std::strlen(name)));
    if (found == index.end()) {
        return nullptr;
    }
    if (size) {
        *size = found->second.size;
    }
    if (type) {
        *type = found->second.type;
    }
    if (count) {
        *count = found->second.count;
    }
    return found->second.data;
}
