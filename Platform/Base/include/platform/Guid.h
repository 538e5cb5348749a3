#pragma once
// GUIDs and their text form "{6C42E1A7-3F58-4D09-B7C2-19E5A0D4F863}".

#include <cstdint>
#include <string>

namespace platform {

struct Guid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};

bool operator==(const Guid& a, const Guid& b);
bool operator!=(const Guid& a, const Guid& b);
bool operator<(const Guid& a, const Guid& b);
bool GuidIsNull(const Guid& guid);

// Upper-case hexadecimal in braces.
std::string GuidToString(const Guid& guid);
// Accepts exactly the braced form (hex digits of either case); false otherwise.
bool GuidFromString(const char* text, Guid* guid);

} // namespace platform
