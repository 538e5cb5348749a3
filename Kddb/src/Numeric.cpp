// Hexadecimal text, 6-byte reals, truncation and the tolerant comparisons. These work on the bit
// patterns of the numbers so that every platform gives the same answers.
#include "kddb/Kddb.h"

#include <cstring>

namespace {

// Converts integers to and from hexadecimal, doubles to and from 6-byte reals and 32-bit integers,
// and compares numbers with a relative tolerance. The comparisons round the upper bits of each
// pattern and then compare those as integers, which works because larger magnitudes have larger
// patterns. RealToDouble is the one function that keeps state: it returns a pointer to a shared
// result.
constexpr char kHexDigits[] = "0123456789ABCDEF";

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t HighWord(double value) {
    return static_cast<uint32_t>(Bits(value) >> 32);
}

// Fills from the right, padding with zeros; the buffer needs digits + 1 bytes.
char* ToHex(uint32_t value, int digits, char* buffer) {
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = kHexDigits[value & 0xF];
        value >>= 4;
    }
    buffer[digits] = '\0';
    return buffer;
}

// Stops at the first character that is not a hexadecimal digit, the terminator included: "12G"
// gives 0x12. Null gives 0.
uint32_t FromHex(const char* text, int maxDigits) {
    uint32_t value = 0;
    for (int taken = 0; text && taken < maxDigits; ++taken, ++text) {
        char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        value = value * 16 + digit;
    }
    return value;
}

// Compares two rounded magnitudes: -1, 0 or 1.
int32_t Compare(uint32_t a, uint32_t b) {
    return a == b ? 0 : (a > b ? 1 : -1);
}

// The shared rule of the double and float comparisons on their rounded patterns.
int32_t CompareSigned(uint32_t patternA, uint32_t patternB, uint32_t roundA, uint32_t roundB,
                      uint32_t tinyMask) {
    bool negativeA = (patternA & 0x80000000u) != 0;
    bool negativeB = (patternB & 0x80000000u) != 0;
    if (negativeA == negativeB) {
        int32_t order = Compare(roundA, roundB);
        return negativeA ? -order : order;
    }
    // Numbers of opposite sign are equal only if both patterns are practically zero, so 0.0 equals
    // -0.0, but 1e-10 and -1e-10 differ.
    if ((patternA & tinyMask) == 0 && (patternB & tinyMask) == 0) {
        return 0;
    }
    return negativeA ? -1 : 1;
}

uint32_t RoundDoubleHigh(uint32_t high) {
    // Drops the sign and the last four bits, leaving 16 mantissa bits. Around 1.0 (0x3FF00000) the
    // words 0x3FEFFFF9 to 0x3FF00008 all round alike, so 1.000005 equals 1.0 and 1.0001 doesn't.
    // Two close numbers on either side of such a limit still differ.
    return (high + 7) & 0x7FFFFFF0u;
}

// Overwritten by each RealToDouble call, so callers must copy the value before the next one.
double g_realResult = 0.0;

} // namespace

KDDB_API char* ByteToHex(uint32_t value, char* buffer) {
    return ToHex(value & 0xFF, 2, buffer);
}

KDDB_API char* WordToHex(uint32_t value, char* buffer) {
    return ToHex(value & 0xFFFF, 4, buffer);
}

KDDB_API char* DwordToHex(uint32_t value, char* buffer) {
    return ToHex(value, 8, buffer);
}

KDDB_API uint16_t HexToWord(const char* text) {
    return static_cast<uint16_t>(FromHex(text, 4));
}

KDDB_API uint32_t HexToDword(const char* text) {
    return FromHex(text, 8);
}

KDDB_API double* RealToDouble(const unsigned char* real) {
    if (real[0] == 0) {
        g_realResult = 0.0;
        return &g_realResult;
    }
    uint64_t mantissa = static_cast<uint64_t>(real[1]) | static_cast<uint64_t>(real[2]) << 8 |
                        static_cast<uint64_t>(real[3]) << 16 | static_cast<uint64_t>(real[4]) << 24 |
                        static_cast<uint64_t>(real[5] & 0x7F) << 32;
    uint64_t sign = static_cast<uint64_t>(real[5] >> 7) << 63;
    // Byte 0 is the exponent: 129 becomes 1023, so 129 followed by five zero bytes is 1.0.
    uint64_t exponent = static_cast<uint64_t>(real[0]) + 894;
    g_realResult = FromBits(sign | exponent << 52 | mantissa << 13);
    return &g_realResult;
}

KDDB_API int32_t DoubleToReal(const double* value, unsigned char* real) {
    // A carry out of the mantissa runs into the exponent, as it should; exact ties go down.
    uint64_t bits = Bits(*value) + 4095; // rounds the mantissa to 39 bits
    int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF) - 894;
    // Too large for the format: returns 0 and leaves the bytes untouched. Values too small are
    // stored as zero and count as success.
    if (exponent >= 256) {
        return 0;
    }
    if (exponent <= 0) {
        std::memset(real, 0, 6);
        return 1;
    }
    uint64_t mantissa = (bits >> 13) & ((uint64_t{1} << 39) - 1);
    real[0] = static_cast<unsigned char>(exponent);
    for (int i = 1; i <= 5; ++i) {
        real[i] = static_cast<unsigned char>(mantissa >> (8 * (i - 1)));
    }
    real[5] = static_cast<unsigned char>((real[5] & 0x7F) | ((bits >> 63) << 7));
    return 1;
}

KDDB_API int32_t DoubleToInt(const double* value, int32_t* result) {
    uint64_t bits = Bits(*value);
    bool negative = (bits >> 63) != 0;
    int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023;
    if (exponent < 0) {
        *result = 0;
        return 0;
    }
    // Out of range: the return value tells the side, and the result is not written.
    if (exponent >= 31) {
        return negative ? -1 : 1;
    }
    uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // Round to 32 significant bits, ties going down.
    uint64_t significant = mantissa >> 21;
    // Absorbs small binary errors before truncating: 2.9999999999 becomes 3, while 2.5 becomes 2.
    if ((mantissa & 0x1FFFFF) > 0x100000) {
        ++significant;
    }
    // All 32 bits were ones and carried over, as for 3.9999999999; halving and raising the
    // exponent gives 4.
    if (significant >> 32) {
        significant >>= 1;
        ++exponent;
    }
    uint64_t magnitude = significant >> (31 - exponent);
    if (magnitude > 0x7FFFFFFF) {
        // Rounding carried the value up to 2^31: it no longer fits.
        return negative ? -1 : 1;
    }
    *result = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    return 0;
}

KDDB_API int32_t DoubleVsDouble(const double* a, const double* b) {
    uint32_t highA = HighWord(*a);
    uint32_t highB = HighWord(*b);
    return CompareSigned(highA, highB, RoundDoubleHigh(highA), RoundDoubleHigh(highB), 0x7FFFFFF8u);
}

KDDB_API int32_t AbsDoubleVsDouble(const double* a, const double* b) {
    return Compare(RoundDoubleHigh(HighWord(*a)), RoundDoubleHigh(HighWord(*b)));
}

KDDB_API int32_t FloatVsFloat(const float* a, const float* b) {
    uint32_t bitsA;
    uint32_t bitsB;
    std::memcpy(&bitsA, a, sizeof bitsA);
    std::memcpy(&bitsB, b, sizeof bitsB);
    // Dropping seven of the 23 mantissa bits leaves 16, the same step as for doubles.
    return CompareSigned(bitsA, bitsB, (bitsA + 63) & 0x7FFFFF80u, (bitsB + 63) & 0x7FFFFF80u, 0x7FFFFFC0u);
}

KDDB_API int32_t dsign(const double* value) {
    auto top = static_cast<int16_t>(Bits(*value) >> 48);
    // Leaves the sign and exponent bits, so positive zero and positive subnormals give 0.
    int16_t shifted = static_cast<int16_t>(top >> 4);
    if (shifted == 0) {
        return 0;
    }
    return top < 0 ? -1 : 1;
}
