// The record of one draw operation: what GraphicDrawEx2 and DrawingRedraw work out once and hand to
// every graphic they draw. It lives on the caller's stack; its destructor gives the device its clip
// region back and detaches the viewport, whichever way the operation ends.
#pragma once

#include "BlockWalk.h"
#include "Records.h"
#include "ViewportInternal.h"
#include "kddb/PenSetup.h"

#include <optional>

#include <QRegion>

namespace kddb {

// Bits of the regen detail word.
inline constexpr uint16_t kDetailQuickText = 0x1;
inline constexpr uint16_t kDetailQuickLineStyles = 0x2;
inline constexpr uint16_t kDetailQuickBrushes = 0x4;
inline constexpr uint16_t kDetailHonoured = 0x8;
inline constexpr uint16_t kDetailAll = 0xF;

// What a draw operation knows of one layer.
struct DrawLayerInfo {
    TableEntryID id = 0;
    uint32_t color = 0;
    TableEntryID lineStyle = 0;
    uint16_t order = 0;
    bool visible = true; // visible and not frozen
};

struct DrawContext {
    // The drawing extents are those of the drawing's root (DrawingRedraw) or none.
    DrawContext(Drawing* drawing, Viewport* viewport, const KddbRect* invalid, const Extents* drawingExtents);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // The layer's state, cached for the last id asked.
    const DrawLayerInfo& Layer(TableEntryID id);
    // 1 when the box overlaps the clip extents (edges touching count).
    bool OverlapsClip(const Extents& box) const;
    // The top-level parent state written into a viewport about to draw a top-level graphic.
    void SetTopLevelState(Viewport* target) const;

    Viewport* viewport;       // the caller's
    Viewport* parentViewport; // whose current colour, layer and line style the graphics inherit
    Extents* clip;            // clipBox when the invalid rectangle is smaller, else the world window
    Extents clipBox{};
    bool clipIsOwnBox = false;
    Extents* worldWindow;

    uint16_t detail = 0;
    int32_t monochrome = 0;
    PenSetupOptions pen;

    App* app = nullptr;
    Drawing* drawing;
    Table* layers = nullptr;
    Table* lineStyles = nullptr;

    TableEntryID hatchMethod = 0; // "KDW25BRUSH"
    TableEntryID layerZero = 0;
    TableEntryID continuous = 0;
    int32_t layerZeroColor = -2;

    bool allLayersVisible = true;
    bool noLayerOrder = true;
    bool drawingInside = false; // the whole drawing lies inside the clip extents

    // The device's clip region before the invalid rectangle was selected.
    bool clipRegionSet = false;
    std::optional<QRegion> savedClipRegion;

    double worldWidth = 0.0; // the width of the world window

    // The walk through blocks of the nested insertions being drawn.
    BlockWalkGuard blockWalk;

private:
    DrawLayerInfo layerCache_;
    bool layerCached_ = false;
};

// Draws a graphic and its children (the pipeline's recursive step).
void DrawContextDrawGraphic(DrawContext& context, Graphic* graphic, const Matrix* matrix, Viewport* viewport,
                            int32_t mode);
// Draws a block insertion: its block through the insertion's matrix.
void DrawContextDrawInsertion(DrawContext& context, Graphic* insertion, const Matrix* matrix,
                              Viewport* viewport, int32_t mode);

// What the graphic core's redraw hook does: the graphic by its state in its drawing's first
// viewport.
void GraphicRedrawInFirstViewport(Graphic* graphic);

} // namespace kddb
