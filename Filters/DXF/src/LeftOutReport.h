// What an import left out: the entities of each kind that did not come into the drawing (kinds
// this filter does not read, records left out by rule, values that could not be used), told to the
// user once when the import has finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dxf {

class LeftOutReport {
public:
    // One more entity of the kind (its name in the file).
    void Add(std::string_view kind);
    bool Empty() const { return kinds_.empty(); }
    uint32_t Count(std::string_view kind) const;
    uint32_t Total() const;
    // The message: the total, then one line per kind in the order they were met.
    std::string Text() const;
    // Tells the user through the host services (nothing when nothing was left out).
    void Show() const;

private:
    std::vector<std::pair<std::string, uint32_t>> kinds_;
};

} // namespace dxf
