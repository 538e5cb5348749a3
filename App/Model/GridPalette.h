// What a grid asks of the program's palette: on displays with a hardware palette the grid's major
// and minor colours are two animated palette entries, kept apart from the paper colour on displays
// of few colours. The application's palette manager answers it; a grid without one draws in the
// direct colours.
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"

namespace platform {
class DeviceContext;
}

// The grid's colours as its drawing keeps them, with the flag that asks to keep them apart from the
// paper on displays of few colours.
struct GridColors {
    int32_t major = 0;
    int32_t minor = 0;
    bool adjust = false;
};

class GridPalette {
public:
    virtual ~GridPalette() = default;

    // Selects the palette into the context and realises it; -1 when there is no palette.
    virtual int SelectInto(platform::DeviceContext& dc, bool background) = 0;
    // Puts the palette that was there back; 1.
    virtual int Restore() = 0;
    // Entries 3 and 4 from a grid's colours; false when nothing was animated.
    virtual bool AnimateGridColors(const GridColors& grid, bool isPagePreview) = 0;
    // Keeps the drawing's grid colours (and the grid's) apart from the paper colour on displays of
    // few colours, when the grid asks for it; false without a drawing, a grid or their tables.
    virtual bool AdjustGridColors(Drawing* drawing, GridColors* grid) = 0;
};
