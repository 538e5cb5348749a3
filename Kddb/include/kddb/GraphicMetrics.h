// The metrics report: a short text telling the user what a graphic (or the selection below it) is
// and, in detail, its measures, for the editor's object information dialog and information window.
#pragma once

#include "kddb/KddbTypes.h"

// Report flags.
enum : uint16_t {
    METRICS_SELECTION = 0x01,   // the graphic is a parent: report its children that pass the filter
    METRICS_FIRST_CHILD = 0x02, // with METRICS_SELECTION: the first passing child in full
    METRICS_DETAIL = 0x04,      // either detail bit adds the type line and the measures
    METRICS_DETAIL_ALT = 0x08,
    METRICS_TAGGED = 0x10,    // items wrapped in tags (<hdr>, <fld>, <gr3>, <txt>, <par>, <i>, <n>, <v3>)
    METRICS_SEPARATED = 0x20, // plain items each followed by "|" (only without METRICS_TAGGED)
};

// The report in a new engine block (free it with KDDBDispose); null without graphic or drawing,
// when memory runs out before anything was built, or when the report is empty. Running out of
// memory later ends the report early with what was built.
KDDB_API char* GraphicGetMetrics(Graphic* graphic, uint32_t filter, uint16_t flags);
// The same report copied into the buffer, cut to length - 1 characters and terminated; returns the
// full length of the report (0 when there is none).
KDDB_API int32_t GraphicGetMetricsText(Graphic* graphic, uint32_t filter, uint16_t flags, char* buffer,
                                       int32_t length);
// The area and perimeter of the vertex ring, the last vertex not joined back to the first: the
// area is the shoelace area when the last vertex equals the first, else 0. 1 for at least two
// vertices, else 0 with both 0.
KDDB_API int32_t GraphicGetAreaPerim(Graphic* graphic, double* area, double* perimeter);
