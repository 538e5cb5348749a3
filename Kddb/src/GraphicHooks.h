// What the graphic core asks of the families that are built on top of it: style values through
// style trees, layers, viewports, arcs, OLE objects and insertions, regeneration, kind data, links,
// drawings and the display list. Each function is small and states what it does at present.
#pragma once

#include "Records.h"

struct GraphicVtbl;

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
// first viewport of the graphic's drawing; unconverted without any viewport.
double GraphicDeviceDistance(const Graphic* graphic, Viewport* viewport, double distance);

// The world window of a viewport (null without one).
const Extents* ViewportWorldWindow(const Viewport* viewport);

// The box of an arc (kind 2) or block insertion (kind 17) into the (dirty) box; false when it has
// none. An arc gives its exact box (its control vertices for link points only); an insertion none
// yet.
bool GraphicKindBox(Graphic* graphic, int32_t linkPointsOnly, Extents* box);

// Regeneration by kind; the mark is cleared before, except for arcs, which clear it themselves.
// Arcs are brought up to date (ArcUpdate); custom entities call their regen method.
void GraphicRegenByKind(Graphic* graphic);

// Gives a new graphic its kind data: a zeroed block for arcs, OLE objects and insertions, the item
// table for extended data; false when memory runs out. Now the insertion block has the size of
// its record.
bool GraphicNewKindData(Graphic* graphic);

// Releases a graphic's kind data before it is freed. Now frees the data block, or disposes the
// table of an extended-data holder.
void GraphicReleaseData(Graphic* graphic);

// Appends the box vertices of a new OLE object; false when they cannot be made. Now six vertices
// at the origin.
bool OleGraphicMakeVertices(Graphic* graphic);

// Tells an OLE object's host item that its selection changed. Now nothing.
void OleGraphicSelectNotice(Graphic* graphic, int32_t selected);

// State bits of a graphic's layer (0 without a drawing or layer table); defined with the layers.
inline constexpr uint32_t kLayerInvisible = 0x1;
inline constexpr uint32_t kLayerFrozen = 0x2;
inline constexpr uint32_t kLayerReadOnly = 0x4;
uint32_t LayerStateOfGraphic(const Graphic* graphic);

// Calls the function with the associate of every link of the drawing whose subject is the graphic.
void LinkForEachAssociate(Drawing* drawing, Graphic* subject, void (*function)(Graphic*, void*), void* user);

// Redraws the graphic by its state in the drawing's first viewport. Now nothing.
void GraphicRedrawByState(Graphic* graphic);

// The method table of the graphic's regen method, the engine's own for a graphic without method.
GraphicVtbl* GraphicMethodTable(const Graphic* graphic);

// The graphic of the block that a block insertion inserts.
Graphic* InsertBlockGraphic(const Graphic* insertion);

// The drawing limits ($LIMMIN and $LIMMAX) as two corners.
void DrawingGetLimits(const Drawing* drawing, double min[3], double max[3]);

// Keeps a top-level graphic's display-list entry in step with the graphic.
enum class DisplayChange { Add, Remove, Flags, Box, First };
void DisplayListUpdate(Drawing* drawing, Graphic* graphic, DisplayChange change);

} // namespace kddb
