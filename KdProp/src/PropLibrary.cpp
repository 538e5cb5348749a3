/*
 * Start-up and small value helpers for the property library: registering its resource module,
 * formatting hex, comparing numbers with a tolerance, and recognising the indeterminate text and
 * built-in names. The two rough comparisons reduce their numbers to 32-bit patterns and share
 * CompareRough, differing in their masks. The module registration is guarded by a flag, so
 * repeated calls add it once.
 */
#include "kdprop/PropLibrary.h"

#include <cstring>

#include "kddb/Kddb.h"

#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

// The built-in property-tree names are the engine's strings of these ids.
constexpr uint32_t kFirstTreeName = 28746;
constexpr uint32_t kLastTreeName = 28753;

bool initialised = false;

uint32_t HighWord(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<uint32_t>(bits >> 32);
}

uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The comparison of two patterns whose low bits are rounded away: `nearZero` masks the bits that
// make a value count, `round` is added before `keep` masks the bits compared.
int CompareRough(uint32_t a, uint32_t b, uint32_t nearZero, uint32_t round, uint32_t keep) {
    const bool negativeA = (a & 0x80000000u) != 0;
    const bool negativeB = (b & 0x80000000u) != 0;
    if (negativeA != negativeB) {
        // Tiny values on either side of zero count as equal, although their sign bits differ.
        if ((a & nearZero) == 0 && (b & nearZero) == 0)
            return 0;
        return negativeA ? -1 : 1;
    }
    const uint32_t keyA = (a + round) & keep;
    const uint32_t keyB = (b + round) & keep;
    if (keyA == keyB)
        return 0;
    const int result = keyA > keyB ? 1 : -1;
    // The keys hold magnitudes without the sign, so for two negatives the larger key is the
    // smaller number.
    return negativeA ? -result : result;
}

} // namespace

int PropPageInit() {
    if (!initialised) {
        initialised = true;
        ui::AddResourceModule(kPropModule);
    }
    return 1;
}

// The buffer needs nine bytes: eight digits, zero-filled on the left, and the NUL.
void FormatHex8(uint32_t value, char* buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; --i) {
        buffer[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    buffer[8] = '\0';
}

int CompareDoubleRough(const double* a, const double* b) {
    // The low 32 bits of a double never count. High words 0x3FEFFFF9 to 0x3FF00008 all give the
    // key 0x3FF00000 and so compare equal to 1.0.
    return CompareRough(HighWord(*a), HighWord(*b), 0x7FFFFFF8u, 7u, 0x7FFFFFF0u);
}

int CompareFloatRough(const float* a, const float* b) {
    return CompareRough(Bits(*a), Bits(*b), 0x7FFFFFC0u, 0x3Fu, 0x7FFFFF80u);
}

int IsIndeterminateText(const char* text) {
    return text != nullptr && std::strcmp(text, kIndeterminateText) == 0 ? 1 : 0;
}

void SetIndeterminateText(char* text) {
    if (text != nullptr)
        std::memcpy(text, kIndeterminateText, sizeof kIndeterminateText);
}

int IsUserStyleName(const char* name) {
    if (name == nullptr)
        return 1;
    for (uint32_t id = kFirstTreeName; id <= kLastTreeName; ++id) {
        char builtIn[64] = "";
        KDDBLoadString(id, builtIn, sizeof builtIn);
        // A string that came back empty is skipped, or it would match an empty name.
        if (builtIn[0] != '\0' && ui::EqualsNoCase(builtIn, name))
            return 0;
    }
    return 1;
}
