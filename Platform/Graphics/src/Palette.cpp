// Logical palettes: their entries and the nearest-colour lookup.
#include "platform/GdiObjects.h"

#include <limits>

namespace platform {

// Keeps palette entries in one table, copied in and out by index range and searched by colour. A
// range that runs past the end is shortened, and the number of entries moved is returned.
// SetEntries and Resize leave the table alone while stockId_ is zero or more, and otherwise raise
// generation_ so that a change can be noticed.
size_t Palette::GetEntries(size_t start, size_t count, PaletteEntry* out) const {
    if (start >= entries_.size() || out == nullptr) {
        return 0;
    }
    size_t n = std::min(count, entries_.size() - start);
    std::copy_n(entries_.begin() + std::ptrdiff_t(start), n, out);
    return n;
}

size_t Palette::SetEntries(size_t start, const std::vector<PaletteEntry>& entries) {
    if (stockId_ >= 0 || start >= entries_.size()) {
        return 0;
    }
    // With 16 entries, 10 new ones from index 12 on write just 4.
    size_t n = std::min(entries.size(), entries_.size() - start);
    std::copy_n(entries.begin(), n, entries_.begin() + std::ptrdiff_t(start));
    ++generation_;
    return n;
}

void Palette::Resize(size_t count) {
    if (stockId_ >= 0 || count == 0 || count > 65536) {
        return;
    }
    entries_.resize(count);
    ++generation_;
}

uint32_t Palette::NearestIndex(ColorRef color) const {
    uint32_t best = kInvalidIndex;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < entries_.size(); ++i) {
        int64_t dr = int64_t(entries_[i].red) - RedOf(color);
        int64_t dg = int64_t(entries_[i].green) - GreenOf(color);
        int64_t db = int64_t(entries_[i].blue) - BlueOf(color);
        int64_t d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equally near entries. An empty
        // palette leaves kInvalidIndex.
        if (d < bestDistance) {
            bestDistance = d;
            best = uint32_t(i);
        }
    }
    return best;
}

ColorRef Palette::EntryColor(uint32_t index) const {
    if (entries_.empty()) {
        return 0;
    }
    // An index past the end falls back to entry 0.
    const PaletteEntry& e = entries_[index < entries_.size() ? index : 0];
    return Rgb(e.red, e.green, e.blue);
}

PalettePtr CreatePalette(const std::vector<PaletteEntry>& entries) {
    if (entries.empty() || entries.size() > 65536) {
        return nullptr;
    }
    return std::make_shared<Palette>(entries);
}

} // namespace platform
