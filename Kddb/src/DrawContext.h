// The record of one draw operation: what GraphicDrawEx2 and DrawingRedraw work out once and hand to
// every graphic they draw. It lives on the caller's stack; its destructor gives the device its clip
// region back and detaches the viewport, whichever way the operation ends.
#pragma once

#include "BlockWalk.h"
#include "DrawInternal.h"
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

struct DrawContext;

// The state bits of a graphic that the fast path of GraphicDrawPolyline draws whole: of these only
// GF_VISIBLE is set (nothing to regenerate or to bring up to date first, and limited).
inline constexpr uint32_t kPlainLineState = GF_VISIBLE | GF_REGEN | GF_UNLIMITED | GF_EXTENTS_DIRTY;

// Thin solid lines of consecutive top-level graphics that share a pen, gathered and handed to the
// device in one call. The first graphic of a run is set up as every graphic is, its pen resolved
// and selected; a later one joins the run when it holds the same pen values (so that it would
// resolve to the same pen) and would be drawn by the fast path of a vertex ring, and is then drawn
// without being set up again.
class LineRuns {
public:
    // Draws the top-level graphic into the open run, or passes it over as the pipeline would, when
    // it joins the run. False, with nothing changed, when it does not.
    bool Join(DrawContext& context, Graphic* graphic, Viewport* viewport, int32_t mode);
    // The pipeline has set the top-level graphic up on the viewport for the mode (the mode the
    // graphic's state gave): starts a run with it when the fast path draws it. False leaves it to
    // its drawer, with the run closed.
    bool Open(Graphic* graphic, Viewport* viewport, int32_t mode);
    // Hands what was gathered to the device; the run stays open.
    void Flush();
    // Flushes and closes the run: something else is about to use the device or the viewport.
    void Close();

private:
    // The flag bits a graphic joining the run holds as the one that opened it: those of the state
    // (visible, limited, up to date: kPlainLineState) and the pen's own (alignment, own style tree).
    static constexpr uint32_t kJoinFlags = kPlainLineState | GF_PEN_ALIGNMENT_MASK | GF_OWN_STYLE_TREE;
    // The style values that decide a graphic's pen, as they stand in the record.
    struct PenKey {
        uint32_t penColor;
        float penWidth;
        float penScale;
        uint16_t layer;
        uint16_t penStyle;
        uint16_t styleTree;
        uint8_t scaleSystem;
        bool operator==(const PenKey&) const = default;
    };
    static PenKey KeyOf(const Graphic* graphic) {
        return {graphic->penColor, graphic->penWidth,  graphic->penScale,   graphic->layer,
                graphic->penStyle, graphic->styleTree, graphic->scaleSystem};
    }

    bool open_ = false;
    uint32_t flags_ = 0; // the kJoinFlags bits of the graphic that opened the run
    PenKey key_{};
    int32_t mode_ = 0;
    Viewport* viewport_ = nullptr;
    // The viewport's current layer, colour and line style as the set-up of the run left them.
    TableEntryID layer_ = 0;
    int32_t color_ = 0;
    TableEntryID lineStyle_ = 0;
    PointRuns runs_;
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

    // The lines of the top-level graphics being drawn in one run of a pen.
    LineRuns runs;

private:
    DrawLayerInfo layerCache_;
    bool layerCached_ = false;
};

// Draws a top-level graphic of the drawing, in a run of lines when it can; the viewport is given the
// top-level parent state for it.
void DrawContextDrawTopLevel(DrawContext& context, Graphic* graphic, Viewport* viewport, int32_t mode);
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
