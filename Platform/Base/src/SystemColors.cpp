/*
 * Holds one table of system colours for the process, which can be read, changed entry by entry and
 * reset. The table is built on first use, with entries other than the window colour starting at 0.
 */
#include "platform/SystemColors.h"

#include <array>

namespace platform {

namespace {

std::array<uint32_t, kSystemColorCount> Defaults() {
    std::array<uint32_t, kSystemColorCount> colors{};
    colors[kColorWindow] = 0x00FFFFFF;
    return colors;
}

std::array<uint32_t, kSystemColorCount>& Colors() {
    static std::array<uint32_t, kSystemColorCount> colors = Defaults();
    return colors;
}

} // namespace

uint32_t GetSystemColor(int index) {
    return index >= 0 && index < kSystemColorCount ? Colors()[static_cast<std::size_t>(index)] : 0;
}

void SetSystemColor(int index, uint32_t color) {
    if (index >= 0 && index < kSystemColorCount) {
        // Only the low 24 bits are stored: 0xFF123456 is kept as 0x00123456.
        Colors()[static_cast<std::size_t>(index)] = color & 0x00FFFFFF;
    }
}

void ResetSystemColors() {
    Colors() = Defaults();
}

} // namespace platform
