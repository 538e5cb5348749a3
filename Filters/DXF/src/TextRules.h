// Small text rules the exchange filters share: decimal numbers as atoi reads them and names
// compared without regard to case.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace dxf {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The decimal value of a text as atoi reads it: leading blanks, a sign, digits; 0 for no number.
// Values beyond 64 bits saturate.
inline int64_t DecimalOf(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && IsBlank(*begin)) {
        ++begin;
    }
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    uint64_t magnitude = 0;
    auto result = std::from_chars(begin, end, magnitude);
    if (result.ec == std::errc::result_out_of_range ||
        (result.ec == std::errc() && magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    if (result.ec != std::errc()) {
        return 0;
    }
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

inline char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace dxf
