// The viewport record and what the draw pipeline, the extents code and the drawings share with it.
#pragma once

#include "Records.h"
#include "kddb/Viewport.h"

#include "platform/GdiObjects.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Viewport {
    KddbAttachedObject* attached;
    Extents* worldWindow; // made with the viewport, freed with it
    KddbRect rect;        // the device rectangle, logical units
    platform::DeviceContext* dc;
    int32_t dcGiven; // 1: the caller's device context, never obtained nor released here
    void* window;
    uint16_t extentsFlags; // fit aspect and equal scales of the last accepted window
    int32_t mapMode;
    Drawing* drawing;
    int32_t drawingSetDirectly; // set by ViewportSetDrawing; 0 while only in the drawing's list
    int32_t attachCount;
    double originX, originY;
    double scaleX, scaleY;

    // The pen now selected and how graphics are being drawn.
    uint32_t penColor;
    int32_t penStyle; // 0 solid, 1 dash, 2 dot
    int32_t rop;      // binary raster operation
    int32_t penWidth; // pixels
    int32_t drawMode;
    int32_t currentColor; // the colour of graphics coloured by block; -2 when none
    TableEntryID currentLayer;
    TableEntryID currentLineStyle;
    Graphic* styleTreeGraphic;
    double cachedPenScale;
    uint8_t cachedScaleSystem;
    double cachedPenWidth;
    Table* blocks;
    Table* layers;
    Table* lineStyles;
    uint32_t reserved[2];
    TableEntryID continuousId;

    // The styled-line state: the current point, its vertex flags and outcode.
    double currentX, currentY;
    uint16_t currentFlags;
    uint8_t currentOutcode;
    double halfPenWidth; // drawing units
    int32_t styled;
    int32_t alignment;

    // The dash pattern, in drawing units, already scaled by the graphic's pen scale.
    uint16_t dashCount;
    double dashLength;
    double dashes[8];
    double dashConsumed;
    uint16_t dashIndex;

    int32_t allLayersVisible;
    int32_t totallyInside;
    int32_t noLayerOrder;
    Drawing* attachedDrawing;
    float greekingSize;
    Matrix* matrix;
    Viewport* next; // in the drawing's list

    platform::PalettePtr previousPalette;
    int32_t paletteRealized;
    int32_t paletteSelected;
    platform::PenPtr previousPen;
    platform::BrushPtr previousBrush;
    int32_t logPixelsX; // resolution override

    Drawing* listDrawing; // the drawing whose list holds the viewport, or none

    // The regen detail word of the draw operation under way (0x4: vector brushes as Windows hatches).
    uint16_t regenDetail;
};

namespace kddb {

// The pen last created on any viewport and the raster operation last set; every attach resets it.
struct PenCache {
    uint32_t color = 0;
    int32_t width = 0;
    int32_t style = 0;
    uint32_t colorValue = 0;
    int32_t rop = 13;
};
PenCache& ViewportPenCache();

// std::lround as an int, without the library call for the values that fit: halves away from zero.
inline int RoundToLogical(double v) {
    if (!(std::fabs(v) < 2147483647.0)) [[unlikely]] {
        return static_cast<int>(std::lround(v));
    }
    auto whole = static_cast<int64_t>(v);             // towards zero
    double fraction = v - static_cast<double>(whole); // exact
    whole += (fraction >= 0.5) - (fraction <= -0.5);
    return static_cast<int>(whole);
}

// A point of the drawing in the viewport's logical units.
inline platform::Point ViewportToLogical(const Viewport* viewport, double x, double y) {
#if defined(__SSE2__)
    // Both coordinates at once, rounded as RoundToLogical rounds them. (The constants are loaded
    // whole: a loop that calls out keeps none of them in a register.)
    alignas(16) static constexpr double kSign[2] = {-0.0, -0.0};
    alignas(16) static constexpr double kLimit[2] = {2147483647.0, 2147483647.0};
    alignas(16) static constexpr double kHalf[2] = {0.5, 0.5};
    alignas(16) static constexpr double kMinusHalf[2] = {-0.5, -0.5};
    __m128d v = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y, x), _mm_set_pd(viewport->originY, viewport->originX)),
                           _mm_set_pd(viewport->scaleY, viewport->scaleX));
    __m128d magnitude = _mm_andnot_pd(_mm_load_pd(kSign), v);
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_load_pd(kLimit))) == 3) [[likely]] {
        __m128i whole = _mm_cvttpd_epi32(v); // towards zero
        __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
        // +1 in a lane whose fraction rounds it up, -1 down (a true comparison is all ones, -1).
        __m128i step = _mm_sub_epi64(_mm_castpd_si128(_mm_cmple_pd(fraction, _mm_load_pd(kMinusHalf))),
                                     _mm_castpd_si128(_mm_cmpge_pd(fraction, _mm_load_pd(kHalf))));
        __m128i rounded = _mm_add_epi32(whole, _mm_shuffle_epi32(step, _MM_SHUFFLE(3, 3, 2, 0)));
        return {_mm_cvtsi128_si32(rounded), _mm_cvtsi128_si32(_mm_srli_si128(rounded, 4))};
    }
#endif
    return {RoundToLogical((x - viewport->originX) * viewport->scaleX),
            RoundToLogical((y - viewport->originY) * viewport->scaleY)};
}

// A width of the device scale system in drawing units, without attaching: with no resolution from
// the device the override, or (right - left) / 11, serves as pixels per inch.
double ViewportGetDeviceDistance(Viewport* viewport, double distance, uint8_t scaleSystem);

// The world window of a viewport (none for a null viewport).
const Extents* ViewportWorldWindowOf(const Viewport* viewport);

// A width given on the device (scale system 2) in drawing units, through the viewport or else the
// first viewport of the graphic's drawing; unconverted without any viewport.
double ViewportGraphicDeviceDistance(const Graphic* graphic, Viewport* viewport, double distance);

// Disposes every viewport in the drawing's list.
void DrawingViewportsDispose(Drawing* drawing);

} // namespace kddb
