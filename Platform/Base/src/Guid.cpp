/*
 * Compares GUIDs and converts them to and from the 38-character text form in braces. Writing gives
 * upper-case digits; reading takes either case but insists on the braces and hyphens. Both
 * directions use the same field order, so written text reads back as an equal value.
 */
#include "platform/Guid.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false when one is not a hex digit.
bool ReadHex(const char* text, std::size_t pos, int digits, uint32_t* value) {
    uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[pos + static_cast<std::size_t>(i)]);
        if (digit < 0)
            return false;
        // Each digit shifts in four bits: "1F" gives 1, then 16 + 15 = 31. Eight digits fill the
        // 32 bits, so callers ask for no more than that.
        result = (result << 4) | static_cast<uint32_t>(digit);
    }
    *value = result;
    return true;
}

} // namespace

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

bool operator!=(const Guid& a, const Guid& b) {
    return !(a == b);
}

// Orders by the numeric fields first and then by the data4 bytes as unsigned values. Two GUIDs are
// unordered exactly when they are equal, which lets a GUID be a key in sorted containers.
bool operator<(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

bool GuidIsNull(const Guid& guid) {
    return guid == Guid{};
}

std::string GuidToString(const Guid& guid) {
    // 32 digits, 4 hyphens and 2 braces, plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1,
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                  guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

// The length test comes before the fixed positions are read, so no index passes the end of the
// text. The target is written only after all digits have parsed; a null target makes this a pure
// format check.
bool GuidFromString(const char* text, Guid* guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text == nullptr || std::strlen(text) != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-' || text[37] != '}')
        return false;
    Guid result{};
    uint32_t value = 0;
    if (!ReadHex(text, 1, 8, &value))
        return false;
    result.data1 = value;
    if (!ReadHex(text, 10, 4, &value))
        return false;
    result.data2 = static_cast<uint16_t>(value);
    if (!ReadHex(text, 15, 4, &value))
        return false;
    result.data3 = static_cast<uint16_t>(value);
    // Where each byte's two digits start; the step from 22 to 25 passes over the hyphen at 24.
    static constexpr std::size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePositions[i], 2, &value))
            return false;
        result.data4[i] = static_cast<uint8_t>(value);
    }
    if (guid != nullptr)
        *guid = result;
    return true;
}

} // namespace platform
