// For the editor's tests: graphics made and listed through the engine, the same in every fixture.
#pragma once

#include <utility>
#include <vector>

#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Vertex.h"

namespace kdwtest {

// A line of two vertices, not yet added to anything.
inline Graphic* NewLine(double x1, double y1, double x2, double y2) {
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        GraphicVertexAdd(line, &v);
    }
    return line;
}

// The children of a graphic that pass the filter, in order (none of a null parent).
inline std::vector<Graphic*> Children(Graphic* parent, uint32_t filter = GF_NORMAL) {
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* g = parent != nullptr ? GraphicFirst(parent, &cursor, 0, filter) : nullptr; g != nullptr;
         g = GraphicNext(parent, &cursor, 0, filter))
        children.push_back(g);
    return children;
}

}  // namespace kdwtest
