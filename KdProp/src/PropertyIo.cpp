/*
 * Byte-level helpers under the property classes: little-endian reading and writing of numbers and
 * GUIDs, stream positioning, and the rules that sort type codes into element kinds. Numbers are
 * built and split byte by byte, so the stored form does not depend on the machine's byte order.
 * Stream helpers report success as a bool, which lets callers chain them with && and stop at the
 * first failure. KindOfType splits off the vector bit and passes the rest to KindOf, which relies
 * on FixedSize.
 */
#include "PropertyIo.h"

#include <cstring>

namespace kdprop {

bool ReadBytes(platform::Stream& stream, void* buffer, uint32_t count) {
    // A zero count succeeds without touching the stream, so the buffer may be null, as an empty
    // vector's data can be.
    if (count == 0)
        return true;
    uint32_t done = 0;
    stream.Read(buffer, count, &done);
    // Success is judged by the byte count alone: a short read is a failure, though the bytes it
    // got are already in the buffer.
    return done == count;
}

bool ReadU32(platform::Stream& stream, uint32_t* value) {
    uint8_t b[4];
    if (!ReadBytes(stream, b, 4))
        return false;
    *value = GetU32(b);
    return true;
}

bool ReadGuid(platform::Stream& stream, platform::Guid* guid) {
    uint8_t b[16];
    if (!ReadBytes(stream, b, 16))
        return false;
    // The first three fields are little-endian numbers, while data4 is plain bytes in stored
    // order. WriteGuid mirrors this.
    guid->data1 = GetU32(b);
    guid->data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    guid->data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    std::memcpy(guid->data4, b + 8, 8);
    return true;
}

bool WriteBytes(platform::Stream& stream, const void* buffer, uint32_t count) {
    if (count == 0)
        return true;
    uint32_t done = 0;
    stream.Write(buffer, count, &done);
    return done == count;
}

bool WriteU16(platform::Stream& stream, uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return WriteBytes(stream, b, 2);
}

bool WriteU32(platform::Stream& stream, uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteBytes(stream, b, 4);
}

bool WriteGuid(platform::Stream& stream, const platform::Guid& guid) {
    return WriteU32(stream, guid.data1) && WriteU16(stream, guid.data2) && WriteU16(stream, guid.data3) &&
           WriteBytes(stream, guid.data4, 8);
}

bool WriteZeros(platform::Stream& stream, uint32_t count) {
    static const uint8_t zeros[64] = {};
    while (count > 0) {
        // Goes out in blocks of at most 64 bytes: 150 zeros are written as 64, 64 and 22.
        uint32_t n = count < sizeof zeros ? count : static_cast<uint32_t>(sizeof zeros);
        if (!WriteBytes(stream, zeros, n))
            return false;
        count -= n;
    }
    return true;
}

bool Tell(platform::Stream& stream, uint64_t* position) {
    return stream.Seek(0, platform::SeekOrigin::Current, position) == platform::kStorageOk;
}

bool SeekTo(platform::Stream& stream, uint64_t position) {
    // Seek takes a signed offset, and a larger position would turn negative in the cast.
    if (position > static_cast<uint64_t>(INT64_MAX))
        return false;
    return stream.Seek(static_cast<int64_t>(position), platform::SeekOrigin::Begin, nullptr) ==
           platform::kStorageOk;
}

uint64_t Remaining(platform::Stream& stream) {
    uint64_t position = 0;
    platform::StreamStat stat;
    // A stream that cannot tell its position or size counts as having nothing left, so callers'
    // bounds checks refuse to read from it. A position past the end also gives 0 instead of
    // wrapping.
    if (!Tell(stream, &position) || stream.Stat(&stat) != platform::kStorageOk)
        return 0;
    return stat.size > position ? stat.size - position : 0;
}

uint32_t GetU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value >> 16));
    bytes.push_back(static_cast<uint8_t>(value >> 24));
}

bool GuidBytesEqual(const platform::Guid& a, const platform::Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, 8) == 0;
}

uint32_t FixedSize(uint32_t elementType) {
    switch (elementType) {
    case 16: // VT_I1
    case 17: // VT_UI1
        return 1;
    case 2:  // VT_I2
    case 18: // VT_UI2
        return 2;
    case 3:  // VT_I4
    case 4:  // VT_R4
    case 10: // VT_ERROR
    case 11: // VT_BOOL
    case 19: // VT_UI4
    case 22: // VT_INT
    case 23: // VT_UINT
        return 4;
    case 5:  // VT_R8
    case 6:  // VT_CY
    case 7:  // VT_DATE
    case 20: // VT_I8
    case 21: // VT_UI8
    case 64: // VT_FILETIME
        return 8;
    case 72: // VT_CLSID
        return 16;
    default:
        return 0;
    }
}

ElementKind KindOf(uint32_t elementType) {
    // VT_EMPTY needs its own test, as its size of 0 is also what FixedSize returns for codes it
    // does not know.
    if (elementType == 0 || FixedSize(elementType) > 0)
        return ElementKind::Fixed;
    if (elementType == 8 || elementType == 30 || (elementType >= 65 && elementType <= 71) ||
        (elementType >= 73 && elementType <= 75))
        return ElementKind::Counted;
    if (elementType == 31)
        return ElementKind::Wide;
    return ElementKind::Unknown;
}

// Type 0x101E splits into the vector bit and 0x1E = 30, a counted text. Both outputs are set even
// when the result is Unknown.
ElementKind KindOfType(uint32_t type, uint32_t* elementType, bool* vector) {
    *vector = (type & 0x1000) != 0;
    *elementType = type & ~0x1000u;
    // A vector of nothing has no meaning (and no size to bound its count).
    if (*vector && *elementType == 0)
        return ElementKind::Unknown;
    return KindOf(*elementType);
}

std::string ToLower1252(const char* text) {
    std::string result(text ? text : "");
    for (char& c : result) {
        unsigned char u = static_cast<unsigned char>(c);
        // In this code page 0xD7 is the multiplication sign, which has no lower case. A few
        // capitals lie outside the regular range and have their own offsets; null text gives an
        // empty string.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            u = static_cast<unsigned char>(u + 0x20);
        else if (u == 0x8A || u == 0x8C || u == 0x8E)
            u = static_cast<unsigned char>(u + 0x10);
        else if (u == 0x9F)
            u = 0xFF;
        c = static_cast<char>(u);
    }
    return result;
}

} // namespace kdprop
