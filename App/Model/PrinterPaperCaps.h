// What a printer offers in paper: its paper ids, names and upright sizes (tenths of a millimetre),
// the turn of its landscape pages and the limits of a paper size of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Printers.h"

struct PrinterPaperCaps {
    // The number of papers; -1 when the printer's mode does not carry a paper size.
    int count = 0;
    int orientationAngle = 0;
    // count + 1 entries each (the last one the mode's own size).
    std::vector<uint16_t> paperIds;
    std::vector<std::string> paperNames;
    std::vector<std::pair<int32_t, int32_t>> paperSizes;
    // The smallest and largest size of its own (width, height); -1 when unknown.
    std::pair<int32_t, int32_t> minExtent{-1, -1};
    std::pair<int32_t, int32_t> maxExtent{-1, -1};

    // Fills the record from the printer's driver; both arguments are required.
    bool Load(const platform::PrinterMode* mode, const platform::PrinterNames* names);
    void Clear();
    // The index of the paper id among the first `count` entries, -1 when it is not there.
    int FindId(int paperId) const;
    // The index of the first of the first `count` entries of that size, -1 when none.
    int FindSize(int width, int height) const;
};
