/*
 * Keeps a tally of left-out entities by kind and turns it into one message for the user. Kinds are
 * searched from the front and new ones appended, so the list keeps the order of first meeting;
 * total and text are worked out from it on demand.
 */
#include "LeftOutReport.h"

#include "platform/HostServices.h"

namespace dxf {

namespace {

constexpr const char* kCaption = "DXF File Import";
constexpr std::size_t kKindsShown = 20;

} // namespace

void LeftOutReport::Add(std::string_view kind) {
    std::string_view name = kind.empty() ? std::string_view("(unnamed)") : kind;
    for (auto& [known, count] : kinds_) {
        if (known == name) {
            ++count;
            return;
        }
    }
    kinds_.emplace_back(std::string(name), 1u);
}

// An empty kind was stored as "(unnamed)", so it is counted under that name and asking for an
// empty one gives 0.
uint32_t LeftOutReport::Count(std::string_view kind) const {
    for (const auto& [known, count] : kinds_) {
        if (known == kind) {
            return count;
        }
    }
    return 0;
}

uint32_t LeftOutReport::Total() const {
    uint32_t total = 0;
    for (const auto& entry : kinds_) {
        total += entry.second;
    }
    return total;
}

std::string LeftOutReport::Text() const {
    uint32_t total = Total();
    std::string text = "The drawing was read, but " + std::to_string(total) +
                       (total == 1 ? " entity was" : " entities were") + " left out:\n";
    std::size_t shown = 0;
    for (const auto& [kind, count] : kinds_) {
        // The old value is compared, so 20 kinds are listed and a 21st becomes the closing line.
        if (shown++ == kKindsShown) {
            text += "\n    ... and other kinds";
            break;
        }
        text += "\n    " + std::to_string(count) + " " + kind;
    }
    return text;
}

void LeftOutReport::Show() const {
    if (!Empty()) {
        platform::Host().MessageBox(Text(), kCaption, platform::kMbOk | platform::kMbIconInformation);
    }
}

} // namespace dxf
