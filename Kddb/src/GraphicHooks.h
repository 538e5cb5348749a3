// What the graphic core asks of the families that are built on top of it: style values through
// style trees, viewports, arcs and insertions, regeneration, kind data, drawings and the display
// list. Each function is small and states what it does at present.
#pragma once

#include "Records.h"

namespace kddb {

// The effective style values that boxes depend on.
struct EffectiveStyles {
    double penWidth;
    uint8_t scaleSystem;
    uint16_t brushStyle;
};
// Now the graphic's own fields; a field holding its inherit marker reads as 0.
EffectiveStyles GraphicEffectiveStyles(const Graphic* graphic);

// A width given in device units (scale system 2) in drawing units, through the viewport or the
// first viewport of the graphic's drawing. Now returned unconverted (no viewports yet).
double GraphicDeviceDistance(const Graphic* graphic, Viewport* viewport, double distance);

// The world window of a viewport. Now none (null): there are no viewport records yet.
const Extents* ViewportWorldWindow(const Viewport* viewport);

// The box of an arc (kind 2) or block insertion (kind 17) into the (dirty) box; false when it has
// none. Now an arc gives the box of its control vertices and an insertion none.
bool GraphicKindBox(Graphic* graphic, int32_t linkPointsOnly, Extents* box);

// Regeneration by kind, after the regeneration mark was cleared. Now nothing.
void GraphicRegenByKind(Graphic* graphic);

// Releases a graphic's kind data before it is freed. Now frees the data block only.
void GraphicReleaseData(Graphic* graphic);

// The next graphic ID of the drawing. Now taken from one process-wide counter starting at 1.
uint32_t DrawingTakeGraphicID(Drawing* drawing);

// The drawing limits ($LIMMIN and $LIMMAX) as two corners. Now both at the origin.
void DrawingGetLimits(const Drawing* drawing, double min[3], double max[3]);

// Keeps a top-level graphic's display-list entry in step with the graphic. Now nothing (there
// is no display list yet).
enum class DisplayChange { Add, Remove, Flags, Box };
void DisplayListUpdate(Drawing* drawing, Graphic* graphic, DisplayChange change);

} // namespace kddb
