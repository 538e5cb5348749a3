/*
 * Holds one property as an ID, a type code and the value's bytes, laid out as the stream carries
 * them behind the type code. The setters fill these bytes from raw memory or text and
 * ReadFromStream from a stream; Get points into them, and the two writers send them out padded to
 * four bytes. KindOfType decides the layout: fixed elements stand alone, counted and wide ones
 * follow a 32-bit length, and a vector starts with a 32-bit element count. A setter or reader that
 * returns 0 leaves no value behind.
 */
#include "kdprop/PropertySet.h"

#include "PropertyIo.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace kdprop;

namespace {

// Single values of these kinds are handed to the raw form as NUL-terminated texts.
bool IsTextKind(uint32_t elementType) {
    return elementType == kVtBstr || elementType == kVtLpstr || elementType == kVtStream ||
           elementType == kVtStorage || elementType == kVtStreamedObject || elementType == kVtStoredObject;
}

// Counted kinds whose value is handed out with its length field.
bool IsBlobKind(uint32_t elementType) {
    return elementType == kVtBlob || elementType == kVtBlobObject || elementType == 75;
}

// Bytes of one raw element at p (with its length field), by its kind.
uint32_t RawElementSize(ElementKind kind, uint32_t elementType, const uint8_t* p) {
    switch (kind) {
    case ElementKind::Fixed:
        return FixedSize(elementType);
    case ElementKind::Counted:
        return 4 + GetU32(p);
    case ElementKind::Wide:
        // The length counts 16-bit units and leaves out its own field: a length of 3 spans 4 + 2 *
        // 3 = 10 bytes.
        return 4 + 2 * GetU32(p);
    default:
        return 0;
    }
}

// Numbers are written with "." as the decimal point, whatever the locale.
double TextToDouble(const char* text) {
    // std::from_chars accepts a leading minus but no plus. Text that holds no number leaves the
    // result at 0.
    if (*text == '+')
        ++text;
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

void AppendBytes(std::vector<uint8_t>& bytes, const void* data, std::size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// One element of the text form.
void AppendTextElement(std::vector<uint8_t>& bytes, uint32_t elementType, ElementKind kind,
                       const char* token) {
    if (kind == ElementKind::Counted) {
        // The stored length includes the NUL, so "ab" becomes the length 3 followed by three
        // bytes.
        uint32_t length = static_cast<uint32_t>(std::strlen(token)) + 1;
        AppendU32(bytes, length);
        AppendBytes(bytes, token, length);
        return;
    }
    if (kind == ElementKind::Wide) {
        uint32_t length = static_cast<uint32_t>(std::strlen(token)) + 1;
        AppendU32(bytes, length);
        // Each byte becomes the low half of a little-endian 16-bit unit; the NUL is widened with
        // the rest.
        for (uint32_t i = 0; i < length; ++i) {
            bytes.push_back(static_cast<uint8_t>(token[i]));
            bytes.push_back(0);
        }
        return;
    }
    switch (elementType) {
    case kVtI1:
    case kVtUi1:
        bytes.push_back(static_cast<uint8_t>(std::strtol(token, nullptr, 10)));
        break;
    case kVtI2:
    case kVtUi2: {
        uint16_t v = static_cast<uint16_t>(std::strtol(token, nullptr, 10));
        AppendBytes(bytes, &v, 2);
        break;
    }
    case kVtI4:
    case kVtBool:
    case kVtError:
    case kVtInt:
    case kVtUint:
    case kVtUi4: {
        // Parsed in 64 bits so that unsigned values above 2147483647 keep their bits even where
        // long has 32 bits.
        uint32_t v = static_cast<uint32_t>(std::strtoll(token, nullptr, 10));
        AppendU32(bytes, v);
        break;
    }
    case kVtR4: {
        float v = static_cast<float>(TextToDouble(token));
        AppendBytes(bytes, &v, 4);
        break;
    }
    case kVtR8: {
        double v = TextToDouble(token);
        AppendBytes(bytes, &v, 8);
        break;
    }
    default: // currency, dates, 64-bit integers, file times and class ids have no text form: zero
        bytes.insert(bytes.end(), FixedSize(elementType), 0);
        break;
    }
}

} // namespace

CProperty::CProperty() = default;

CProperty::CProperty(uint32_t id, const void* value, uint32_t type) : id_(id), type_(type) {
    Set(value);
}

CProperty::~CProperty() = default;

int CProperty::Set(uint32_t id, const void* value, uint32_t type) {
    id_ = id;
    return Set(value, type);
}

int CProperty::Set(const void* value, uint32_t type) {
    type_ = type;
    return Set(value);
}

// Null or kVtEmpty clears the value and counts as success; an unknown type clears it and returns
// 0. No size is passed, so the caller's memory must describe itself: single texts end in a NUL,
// blobs start with their length and vectors with their element count.
int CProperty::Set(const void* value) {
    value_.clear();
    if (!value || type_ == kVtEmpty)
        return 1;
    uint32_t elementType = 0;
    bool vector = false;
    ElementKind kind = KindOfType(type_, &elementType, &vector);
    if (kind == ElementKind::Unknown)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(value);
    try {
        if (!vector && IsTextKind(elementType)) {
            uint32_t length = static_cast<uint32_t>(std::strlen(static_cast<const char*>(value))) + 1;
            AppendU32(value_, length);
            AppendBytes(value_, p, length);
        } else if (!vector && kind == ElementKind::Wide) {
            const uint16_t* w = static_cast<const uint16_t*>(value);
            // Counts units including the NUL: for "ab" the loop stops at w[2] with length 3.
            uint32_t length = 1;
            while (w[length - 1] != 0)
                ++length;
            AppendU32(value_, length);
            AppendBytes(value_, p, 2 * std::size_t{length});
        } else {
            std::size_t total = 0;
            if (vector) {
                uint32_t count = GetU32(p);
                // The running total is also the offset of the next element, because each counted
                // or wide element must be sized from its own length field. Two counted elements of
                // 3 and 5 bytes give 4 + 7 + 9 = 20.
                total = 4;
                for (uint32_t i = 0; i < count; ++i)
                    total += RawElementSize(kind, elementType, p + total);
            } else {
                total = RawElementSize(kind, elementType, p);
            }
            AppendBytes(value_, p, total);
        }
    } catch (const std::bad_alloc&) {
        value_.clear();
        return 0;
    }
    return 1;
}

int CProperty::Set(uint32_t id, const std::string& text, uint32_t type) {
    id_ = id;
    type_ = type;
    return Set(text);
}

int CProperty::Set(const std::string& text) {
    value_.clear();
    if (text.empty() || type_ == kVtEmpty)
        return 1;
    uint32_t elementType = 0;
    bool vector = false;
    ElementKind kind = KindOfType(type_, &elementType, &vector);
    if (kind == ElementKind::Unknown)
        return 0;
    try {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        // Counted before GetToken starts to move the cursor, since a vector's count must stand in
        // front of its elements.
        int count = CountTokens(buffer.data());
        char* cursor = buffer.data();
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n')
            ++cursor;
        // Three tokens for a vector of 32-bit integers give 4 + 3 * 4 = 16 bytes. A single value
        // takes the first token and ignores the others; text of blanks alone leaves it empty.
        if (vector) {
            AppendU32(value_, static_cast<uint32_t>(count));
            for (int i = 0; i < count; ++i)
                AppendTextElement(value_, elementType, kind, GetToken(&cursor));
        } else if (count > 0) {
            AppendTextElement(value_, elementType, kind, GetToken(&cursor));
        }
    } catch (const std::bad_alloc&) {
        value_.clear();
        return 0;
    }
    return 1;
}

const void* CProperty::Get() const {
    return Get(nullptr);
}

// Returns null for vectors, unknown types and empty values. The pointer leads into value_, so it
// lasts until the property is next set, read or destroyed.
const void* CProperty::Get(uint32_t* size) const {
    if (size)
        *size = 0;
    uint32_t elementType = 0;
    bool vector = false;
    ElementKind kind = KindOfType(type_, &elementType, &vector);
    if (value_.empty() || vector || kind == ElementKind::Unknown)
        return nullptr;
    uint32_t length = kind == ElementKind::Fixed ? FixedSize(elementType) : GetU32(value_.data());
    // The size leaves out the length field, also for blobs, whose returned pointer starts at that
    // field.
    if (size)
        *size = kind == ElementKind::Wide ? 2 * length : length;
    if (kind == ElementKind::Fixed || IsBlobKind(elementType))
        return value_.data();
    return value_.data() + 4;
}

// Padding depends on the value alone, as the type code fills four bytes itself: a 6-byte value is
// followed by 2 zeros.
int CProperty::WriteToStream(platform::Stream& stream) const {
    uint32_t size = static_cast<uint32_t>(value_.size());
    return WriteU32(stream, type_) && WriteBytes(stream, value_.data(), size) &&
                   WriteZeros(stream, PaddingOf(size))
               ? 1
               : 0;
}

// The limit covers the type code as well as the value. Members are filled at the end, so a failure
// leaves an empty property of type kVtEmpty. Padding behind a value of known type is not consumed;
// the caller has to position the stream for the next one.
int CProperty::ReadFromStream(platform::Stream& stream, uint32_t limit) {
    value_.clear();
    type_ = kVtEmpty;
    uint64_t remaining = Remaining(stream);
    if (remaining > limit)
        remaining = limit;
    uint32_t type = 0;
    if (remaining < 4 || !ReadU32(stream, &type))
        return 0;
    remaining -= 4;
    uint32_t elementType = 0;
    bool vector = false;
    ElementKind kind = KindOfType(type, &elementType, &vector);

    std::vector<uint8_t> bytes;
    // Appends n bytes read from the stream, never more than the value may still hold.
    auto take = [&](uint64_t n) {
        // Checked before the resize, so that a huge length field cannot ask for more memory than
        // the bytes left.
        if (n > remaining)
            return false;
        std::size_t old = bytes.size();
        bytes.resize(old + n);
        if (!ReadBytes(stream, bytes.data() + old, static_cast<uint32_t>(n)))
            return false;
        remaining -= n;
        return true;
    };
    if (kind == ElementKind::Unknown) {
        // Kept as it stands: every byte up to the limit (the next value or the section's end).
        if (remaining > 0 && !take(remaining))
            return 0;
        type_ = type;
        value_ = std::move(bytes);
        return 1;
    }
    uint32_t count = 1;
    if (vector) {
        if (!take(4))
            return 0;
        count = GetU32(bytes.data());
        // The division cannot be by zero, because a vector of VT_EMPTY is already Unknown. With
        // 100 bytes left and 4-byte elements, a count above 25 is refused before the loop starts.
        uint32_t smallest = kind == ElementKind::Fixed ? FixedSize(elementType) : 4;
        if (count > remaining / smallest)
            return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (kind == ElementKind::Fixed) {
            if (!take(FixedSize(elementType)))
                return 0;
            continue;
        }
        if (!take(4))
            return 0;
        // The length just read is the last four bytes of the buffer. It is held in 64 bits so that
        // doubling it for wide text cannot wrap.
        uint64_t length = GetU32(bytes.data() + bytes.size() - 4);
        if (!take(kind == ElementKind::Wide ? 2 * length : length))
            return 0;
    }
    // VT_EMPTY is the one known type that takes no bytes; type_ then stays kVtEmpty as set at the
    // start.
    if (!bytes.empty())
        type_ = type;
    value_ = std::move(bytes);
    return 1;
}

// Returns the bytes the value takes with its type code and padding, from which the section works
// out the next offset. A result of 0 means that nothing was written.
uint32_t CProperty::WriteToRC(CRCFile& file) const {
    uint32_t elementType = 0;
    bool vector = false;
    if (KindOfType(type_, &elementType, &vector) == ElementKind::Unknown && value_.empty())
        return 0;
    char comment[32];
    std::snprintf(comment, sizeof comment, "[ 0x%x ]", id_);
    file.WriteComment(comment);
    file.WriteDWord(type_);
    const uint8_t* p = value_.data();
    const uint8_t* end = p + value_.size();
    // Texts are written element by element to appear as readable strings; other values go out as
    // one run of bytes, their length fields and counts included.
    if (elementType == kVtBstr || elementType == kVtLpstr) {
        uint32_t count = 1;
        if (vector && value_.size() >= 4) {
            count = GetU32(p);
            file.WriteDWord(count);
            p += 4;
        }
        for (uint32_t i = 0; i < count && end - p >= 4; ++i) {
            uint32_t length = GetU32(p);
            // Compared in 64 bits with what lies behind the length field, so a length that
            // overruns the value ends the loop.
            if (length > static_cast<uint64_t>(end - p - 4))
                break;
            file.WriteDWord(length);
            p += 4;
            // A text with a NUL inside goes out as bytes, so that every byte of it survives.
            const void* nul = std::memchr(p, 0, length);
            if (nul && nul != p + length - 1)
                file.WriteBytes(p, static_cast<int>(length));
            else
                file.WriteCString(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    } else if (!value_.empty()) {
        file.WriteBytes(p, static_cast<int>(value_.size()));
    }
    uint32_t padding = PaddingOf(value_.size());
    for (uint32_t i = 0; i < padding; ++i)
        file.WriteNULByte();
    return 4 + static_cast<uint32_t>(value_.size()) + padding;
}
