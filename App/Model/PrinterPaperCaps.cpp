/*
 * Collects the papers a printer offers into three parallel lists, by combining the driver's
 * capabilities with the size held in the printer's mode, and looks papers up by id or by size.
 * Load starts with Clear and fills everything afresh, so an index from an earlier load means
 * nothing afterwards. The two searches work on what Load left behind.
 */
#include "Model/PrinterPaperCaps.h"

#include <algorithm>

void PrinterPaperCaps::Clear() {
    count = 0;
    orientationAngle = 0;
    paperIds.clear();
    paperNames.clear();
    paperSizes.clear();
    minExtent = {-1, -1};
    maxExtent = {-1, -1};
}

bool PrinterPaperCaps::Load(const platform::PrinterMode* mode, const platform::PrinterNames* names) {
    Clear();
    if (mode == nullptr || names == nullptr)
        return false;
    platform::PrinterCapabilities caps;
    const bool known = platform::Printers().GetCapabilities(*names, &caps);
    bool driverLists = false;
    if ((mode->fields & platform::kDmPaperSize) != 0) {
        count = known ? static_cast<int>(caps.papers.size()) : -1;
        driverLists = known;
    } else {
        count = -1;
    }
    constexpr uint32_t kBothSizes = platform::kDmPaperLength | platform::kDmPaperWidth;
    if (known && (mode->fields & kBothSizes) == kBothSizes) {
        if (caps.minWidth != -1 && caps.minHeight != -1)
            minExtent = {caps.minWidth, caps.minHeight};
        if (caps.maxWidth != -1 && caps.maxHeight != -1)
            maxExtent = {caps.maxWidth, caps.maxHeight};
    }
    orientationAngle = known ? caps.orientationAngle : 0;
    // A mode with a paper size of its own still counts as one paper when the driver lists none.
    if (count <= 0 && mode->paperLength != 0 && mode->paperWidth != 0) {
        count = 1;
        driverLists = false;
    }
    if (count <= 0)
        return false;
    // Three listed papers give four entries: 0 to 2 come from the driver, and entry 3 stays zero
    // until the last loop gives it the mode's size.
    const size_t entries = static_cast<size_t>(count) + 1;
    paperIds.assign(entries, 0);
    paperNames.assign(entries, std::string());
    paperSizes.assign(entries, {0, 0});
    if (driverLists) {
        for (size_t i = 0; i < caps.papers.size() && i < entries; ++i) {
            paperIds[i] = static_cast<uint16_t>(caps.papers[i].id);
            if (caps.namesKnown)
                paperNames[i] = caps.papers[i].name.substr(0, 63);
            if (caps.sizesKnown)
                paperSizes[i] = {caps.papers[i].width, caps.papers[i].height};
        }
    }
    const bool sizesFailed = driverLists && !caps.sizesKnown;
    for (auto& size : paperSizes)
        if (sizesFailed || size.first == 0 || size.second == 0)
            size = {mode->paperWidth, mode->paperLength};
    return true;
}

int PrinterPaperCaps::FindId(int paperId) const {
    const int n = std::min<int>(count, static_cast<int>(paperIds.size()));
    for (int i = 0; i < n; ++i)
        if (paperIds[static_cast<size_t>(i)] == paperId)
            return i;
    return -1;
}

int PrinterPaperCaps::FindSize(int width, int height) const {
    // A count of -1 gives no pass through the loop. The match is exact and ordered, so 2100 by
    // 2970 does not find 2970 by 2100.
    const int n = std::min<int>(count, static_cast<int>(paperSizes.size()));
    for (int i = 0; i < n; ++i)
        if (paperSizes[static_cast<size_t>(i)] == std::pair<int32_t, int32_t>{width, height})
            return i;
    return -1;
}
