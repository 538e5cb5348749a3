// The built-in defaults of the drawing and system variables: two property-set sections kept as data
// resources of the engine, looked up by variable name through their name dictionaries.
#include "kddb/Settings.h"

#include "Frame.h"
#include "PropertyTypes.h"

#include "platform/Resources.h"

#include <cstring>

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

bool EqualsIgnoringCase(const unsigned char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        int ca = a[i];
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') {
            ca += 'a' - 'A';
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb += 'a' - 'A';
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}

// The offset of property `id`'s value within the section, or 0.
std::size_t ValueOffset(const Section& section, std::size_t end, uint32_t count, uint32_t id) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pairId = 0;
        uint32_t offset = 0;
        if (!ReadDword(section, 8 + 8 * std::size_t(i), end, pairId) ||
            !ReadDword(section, 12 + 8 * std::size_t(i), end, offset)) {
            return 0;
        }
        if (pairId == id) {
            return offset;
        }
    }
    return 0;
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

const void* FindDefault(const Section& section, const char* name, uint32_t* sizeOut, uint32_t* typeOut,
                        uint32_t* countOut) {
    uint32_t sectionSize = 0;
    uint32_t count = 0;
    if (!ReadDword(section, 0, section.size, sectionSize) || !ReadDword(section, 4, section.size, count)) {
        return nullptr;
    }
    std::size_t end = sectionSize < section.size ? sectionSize : section.size;
    if (count > (end - 8) / 8) {
        return nullptr;
    }
    // The name dictionary: entry count, then (id, length with the NUL, characters).
    std::size_t at = ValueOffset(section, end, count, 0);
    uint32_t entries = 0;
    if (at == 0 || !ReadDword(section, at, end, entries)) {
        return nullptr;
    }
    at += 4;
    std::size_t nameLength = std::strlen(name);
    uint32_t id = 0;
    bool found = false;
    for (uint32_t i = 0; i < entries && !found; ++i) {
        uint32_t entryId = 0;
        uint32_t length = 0;
        if (!ReadDword(section, at, end, entryId) || !ReadDword(section, at + 4, end, length) ||
            length > end - at - 8) {
            return nullptr;
        }
        if (i > 0 && length == nameLength + 1 &&
            EqualsIgnoringCase(section.bytes + at + 8, name, nameLength)) {
            id = entryId;
            found = true;
        }
        at += 8 + length;
    }
    if (!found || id == 0) {
        return nullptr;
    }
    at = ValueOffset(section, end, count, id);
    uint32_t type = 0;
    if (at == 0 || !ReadDword(section, at, end, type)) {
        return nullptr;
    }
    at += 4;
    uint32_t elements = 1;
    bool vector = (type & kddb::VT_VECTOR) != 0;
    type &= ~kddb::VT_VECTOR;
    if (vector) {
        if (!ReadDword(section, at, end, elements)) {
            return nullptr;
        }
        at += 4;
    }
    std::size_t size = 0;
    if (type == kddb::VT_EMPTY) {
        size = 0;
    } else if (uint32_t element = FixedElementSize(type)) {
        if (elements > (end - at) / element) {
            return nullptr;
        }
        size = std::size_t(elements) * element;
    } else if (IsCounted(type)) {
        std::size_t walk = at;
        for (uint32_t i = 0; i < elements; ++i) {
            uint32_t length = 0;
            if (!ReadDword(section, walk, end, length)) {
                return nullptr;
            }
            std::size_t bytes = type == kddb::VT_LPWSTR ? std::size_t(length) * 2 : length;
            if (bytes > end - walk - 4) {
                return nullptr;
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
        return nullptr;
    }
    if (sizeOut) {
        *sizeOut = static_cast<uint32_t>(size);
    }
    if (typeOut) {
        *typeOut = type;
    }
    if (countOut) {
        *countOut = elements;
    }
    return section.bytes + at;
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
    static Section drawingDefaults;
    static Section systemDefaults;
    static bool located = false;
    if (!located) {
        located = FindSection("_DrawingDefaults_", drawingDefaults) &&
                  FindSection("_SystemDefaults_", systemDefaults);
    }
    for (const Section* section : {&drawingDefaults, &systemDefaults}) {
        if (!section->bytes) {
            continue;
        }
        if (const void* value = FindDefault(*section, name, size, type, count)) {
            return value;
        }
    }
    return nullptr;
}
