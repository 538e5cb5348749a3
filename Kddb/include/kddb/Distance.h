// Distances from a pick point to segments and lines within an aperture, in x and y. Each answers
// -1 when the point is not strictly within the aperture; out receives the nearest point (x and y)
// only when a distance is answered.
#pragma once

#include "kddb/KddbRecords.h"

// The segment A-B; after a hit, the mid point (0x4000) and end points (0x1000) asked for in the
// mode may take over the answer, the nearest winning.
KDDB_API double SegmentGetDistance(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                   double aperture, uint32_t mode);
KDDB_API double SegmentGetDistanceSQR(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                      double apertureSquared, uint32_t mode);
// The infinite line through A and B.
KDDB_API double LineGetDistance(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                double aperture);
KDDB_API double LineGetDistanceSQR(const Vertex* a, const Vertex* b, const Vertex* point, Vertex* out,
                                   double apertureSquared);
