// Deep copies of graphic trees and their transformation by a matrix.
#pragma once

#include "kddb/KddbTypes.h"

// Options of a copy.
enum : uint16_t {
    GRAPHIC_COPY_KEEP_IDENTITY = 0x2, // graphic IDs and link flags; an OLE copy shares the host item
    GRAPHIC_COPY_VERTICES = 0x4,      // the graphic's own vertices (children always get theirs)
    GRAPHIC_COPY_SCALED = 0x8,        // custom entities under a scale follow their own rules
};

// GraphicCopyEx2 with the child filter 1 (live children).
KDDB_API Graphic* GraphicCopyEx(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options);
// A new graphic, in no tree, copied from the graphic and the children that pass the filter, moved
// by the matrix (none for an unmoved copy); null when memory runs out (last-result 1).
KDDB_API Graphic* GraphicCopyEx2(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options,
                                 uint32_t filter);
// Moves the graphic, its live descendants and its extended-data points by the matrix, in place;
// returns the graphic. Kind data follows at the next regeneration.
KDDB_API Graphic* GraphicTransform(Graphic* graphic, const Matrix* matrix, int32_t reserved1,
                                   int32_t reserved2);
