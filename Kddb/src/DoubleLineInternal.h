// The named children of double lines and the vertex-count helper behind their cut lines.
#pragma once

#include "Records.h"

namespace kddb {

// The first live child whose info string begins with the name, compared over 9 characters
// exactly; null when there is none.
Graphic* DoubleLineFindChild(Graphic* line, const char* name);
// That child, or a new empty child of that name added to the line; null and last-result
// RESULT_OUT_OF_MEMORY when it cannot be made.
Graphic* DoubleLineGetOrAddChild(Graphic* line, const char* name);
// Adds copies of the template until the graphic has count vertices, or removes (and disposes)
// vertices from the front of the ring until it has; 0 when vertices are missing and there is no
// template or a copy cannot be made, else 1.
int32_t GraphicSetVertexCount(Graphic* graphic, uint32_t count, const Vertex* templateVertex);

} // namespace kddb
