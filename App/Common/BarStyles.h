// The style bits of control bars: where a bar may dock (and so whether it lies horizontally), its
// borders, and how it floats. The docking state and the bars that live in a frame (the rulers) read
// them alike.
#pragma once

#include <cstdint>

enum : uint32_t {
    kBarAlignLeft = 0x1000,
    kBarAlignTop = 0x2000,
    kBarAlignRight = 0x4000,
    kBarAlignBottom = 0x8000,
    kBarAlignAny = 0xF000,
    kBarAlignHorizontal = 0xA000,
    kBarBorderAll = 0x0F00,
    kBarFloatMulti = 0x0040,
    kBarFlyBy = 0x0020,
    kBarTooltips = 0x0010,
    kBarHideInPlace = 0x0008,
    kBarFloating = 0x0001,
};
