// The property-style trees of a drawing: the tree that a property style of "_PropertyStyles_" names
// in "_PropertyTrees_", made on first use.
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"

// The tree of the style (found, or made with one child of the kind, or one group of the regen
// method when one is given); null when the drawing has no such style.
Graphic* GetPropertyStyleTree(Drawing* drawing, const char* name, uint8_t kind, uint16_t regenMethod);
