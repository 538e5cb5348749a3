// Small engine helpers the attribute controls and the property pages share.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

namespace kdprop {

// The drawing that owns the table; null for a table of the App or of nothing.
inline Drawing* TableOwnerDrawing(Table* table) {
    auto* owner = static_cast<DrawingFields*>(TableGetOwner(table));
    constexpr uint8_t kOwnedByDrawing = 2;
    return owner != nullptr && owner->ownerKind == kOwnedByDrawing ? reinterpret_cast<Drawing*>(owner) : nullptr;
}

// Appends a vertex; `penDown` draws the segment that ends at it.
inline void AddVertex(Graphic* graphic, double x, double y, double z, bool penDown) {
    const Vertex vertex{nullptr, static_cast<uint16_t>(penDown ? VF_DEFAULT : VF_DEFAULT & ~VF_PEN_DOWN),
                        nullptr, nullptr, nullptr, x, y, z};
    GraphicVertexAdd(graphic, &vertex);
}

inline void SetGraphicFlag(Graphic* graphic, uint32_t flag, bool on) {
    const uint32_t flags = prGraphicGetFlags(graphic);
    prGraphicSetFlags(graphic, on ? flags | flag : flags & ~flag);
}

// The spacing of a vector hatch's line families, 1 / sqrt(sum of 1 / dy^2) over its pattern lines
// whose dy is not 0; 0 when the style has none.
inline double VectorHatchSpacing(Table* brushes, uint16_t id) {
    double sum = 0.0;
    BrushPattern* cursor = nullptr;
    for (BrushPattern* line = BrushStyleGetFirstPattern(brushes, id, &cursor); line != nullptr;
         line = BrushStyleGetNextPattern(brushes, id, &cursor)) {
        double dy = 0.0;
        BrushPatternGetData(line, nullptr, nullptr, nullptr, nullptr, &dy, nullptr, nullptr);
        if (std::fabs(dy) > 1e-7)
            sum += 1.0 / (dy * dy);
    }
    return sum > 1e-7 ? 1.0 / std::sqrt(sum) : 0.0;
}

// An engine string (labels of the pseudo entries, the width systems, the preview text).
inline std::string EngineString(uint32_t id) {
    char text[64] = "";
    KDDBLoadString(id, text, sizeof text);
    return text;
}

} // namespace kdprop
