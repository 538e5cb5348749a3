// Resolving a graphic's pen attributes and selecting the matching pen.
#include "kddb/PenSetup.h"

#include "AppRecord.h"
#include "StyleInternal.h"
#include "ViewportInternal.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Polyline.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include "platform/DeviceContext.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace kddb {
namespace {

// Turns a graphic's stored pen fields into concrete viewport state (colour, width, dash pattern,
// raster operation) and then puts a matching pen on the device context. Inherit markers are
// resolved first, then references to the layer or the parent, and the result is written to the
// viewport before the pen is selected. The viewport's current layer, colour and line style act as
// the parent's values, so graphics must be set up in drawing order. Two entry points do this: one
// works from the options of a running draw operation, the other looks everything up for a single
// graphic. Both end in the same cached pen selection.
constexpr int32_t kRopCopy = 13;
constexpr int32_t kRopXor = 7;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int32_t kLineStyleDash3 = -5; // three pixels on, one off
constexpr int32_t kLineStyleDot = -4;   // every other pixel
constexpr uint16_t kQuickLineStyles = 0x2;

// Sign-extends the 16-bit id so that the special codes compare as negative numbers: 0xFFFB becomes
// -5, the three-on-one-off pixel style, and 0xFFFF becomes -1. Ordinary ids below 0x8000 are
// unchanged.
int32_t LineStyleCode(uint16_t value) {
    return static_cast<int16_t>(value);
}

// The values of the graphic, taken from its style tree where it holds the inherit marker; a marker
// left without a tree becomes the fallback given.
struct ResolvedPen {
    int32_t color;
    uint16_t layer;
    int32_t lineStyle;
    uint8_t scaleSystem;
    double penScale;
    double penWidth;
    uint8_t alignment;
};

// A float field that is plainly no inherit marker (the marker is FLT_MAX, compared with a small
// tolerance) is the graphic's own value; only a possible marker goes through the accessor.
double OwnFloat(float value, const Graphic* graphic, double (*get)(const Graphic*)) {
    // FLT_MAX is about 3.4e38, so the 1e38 bound leaves ample room below the marker. A NaN fails
    // the comparison as well and goes through the accessor.
    return std::fabs(value) < 1e38f ? static_cast<double>(value) : get(graphic);
}

// The same for the other fields: the accessor consults the style tree only for the marker.
template <typename T> T Own(T value, T marker, const Graphic* graphic, T (*get)(const Graphic*)) {
    return value != marker ? value : get(graphic);
}

// Each field is read from the graphic, replaced through its accessor if it holds the marker, and
// then given a fallback if the marker is still there. The negative codes that refer to the layer
// or the parent pass through untouched, because resolving them needs the viewport and is left to
// the callers.
ResolvedPen ResolveGraphic(const Graphic* graphic) {
    ResolvedPen r{};
    r.color = static_cast<int32_t>(
        Own<uint32_t>(graphic->penColor, STYLE_INHERIT_COLOR, graphic, GraphicGetPenColor));
    // A colour still unresolved becomes -2, which the callers replace with the viewport's current
    // colour.
    if (r.color == -1) {
        r.color = -2;
    }
    r.layer = Own<uint16_t>(graphic->layer, STYLE_INHERIT_ID, graphic, GraphicGetLayer);
    r.lineStyle =
        LineStyleCode(Own<uint16_t>(graphic->penStyle, STYLE_INHERIT_ID, graphic, GraphicGetPenStyle));
    if (r.lineStyle == -1) {
        r.lineStyle = 0;
    }
    r.scaleSystem =
        Own<uint8_t>(graphic->scaleSystem, STYLE_INHERIT_SCALE_SYSTEM, graphic, GraphicGetScaleSystem);
    if (r.scaleSystem == 0xFF) {
        r.scaleSystem = 0;
    }
    r.penScale = OwnFloat(graphic->penScale, graphic, GraphicGetPenScale);
    if (r.penScale >= FLT_MAX) {
        r.penScale = 1.0;
    }
    r.penWidth = OwnFloat(graphic->penWidth, graphic, GraphicGetPenWidth);
    if (r.penWidth >= FLT_MAX) {
        r.penWidth = 0.0;
    }
    r.alignment = GraphicGetPenAlignment(graphic);
    return r;
}

// An attached drawing takes precedence over the viewport's own, and the graphic's drawing is the
// last resort. The answer can still be null, so callers test it before any layer lookup.
Drawing* DrawingOf(Viewport* viewport, const Graphic* graphic) {
    if (viewport->attachedDrawing) {
        return viewport->attachedDrawing;
    }
    return viewport->drawing ? viewport->drawing : GraphicGetDrawing(graphic);
}

int32_t PixelsOf(Viewport* viewport, double worldWidth) {
    double pixels = ViewportDistanceEtoW(viewport, worldWidth, 'x');
    // The negated comparison also catches NaN. Converting either NaN or a value beyond the int
    // range would be undefined, so both become INT_MAX. Other values are truncated: 2.9 pixels
    // gives 2.
    if (!(pixels < static_cast<double>(INT_MAX))) {
        return INT_MAX;
    }
    return static_cast<int32_t>(pixels);
}

// Bit n of the mask says whether pixel n of the period is set: 7 with period 4 gives on, on, on,
// off, and 1 with period 2 gives on, off. The counter restarts here, so each graphic begins its
// pattern afresh. The colour is copied from the viewport, so penColor must be final before this
// call.
void SetPixelPattern(Viewport* viewport, int32_t lineStyle) {
    PixelPattern& pattern = ViewportPixelPattern();
    pattern.counter = 0;
    pattern.bits = lineStyle == kLineStyleDash3 ? 7u : 1u;
    pattern.period = lineStyle == kLineStyleDash3 ? 4 : 2;
    pattern.dc = viewport->dc;
    pattern.colorValue = viewport->penColor;
}

// Mode colour and raster operation; false when nothing is drawn.
bool ApplyMode(Viewport* viewport, int32_t mode, int32_t graphicColor, int32_t* color) {
    const DisplayColors& colors = AppDisplayColors();
    switch (mode) {
    case DRAW_MODE_NORMAL:
        viewport->rop = kRopCopy;
        *color = graphicColor;
        return true;
    case DRAW_MODE_SELECTED:
        viewport->rop = kRopCopy;
        *color = static_cast<int32_t>(colors.selection);
        return true;
    case DRAW_MODE_XOR:
        viewport->rop = kRopXor;
        *color = static_cast<int32_t>(colors.xorPreview);
        return true;
    case DRAW_MODE_XOR_SELECTED:
        viewport->rop = kRopXor;
        *color = static_cast<int32_t>(colors.xorSelected);
        return true;
    case DRAW_MODE_HIGHLIGHT:
        viewport->rop = kRopCopy;
        *color = static_cast<int32_t>(colors.highlight);
        return true;
    default: // erase, and modes that do not exist
        return false;
    }
}

// Copies the line style into the viewport with every element multiplied by the scale, and resets
// the phase to the pattern's start. With scale 0.5, dashes 4 and -2 of pattern length 6 become 2
// and -1 of length 3. The count is capped to what the viewport's array holds. It also overwrites
// the viewport's alignment, so a graphic's own alignment has to be applied or restored afterwards.
void LoadPattern(Viewport* viewport, const LineStyleData* data, double scale) {
    viewport->alignment = data->alignment;
    viewport->dashCount = std::min<uint16_t>(data->dashCount, kLineStyleMaxDashes);
    if (std::fabs(scale) < 1e-13) {
        viewport->dashCount = 0; // no usable scale: drawn solid
    }
    for (uint16_t i = 0; i < viewport->dashCount; ++i) {
        viewport->dashes[i] = data->dashes[i] * scale;
    }
    viewport->dashLength = viewport->dashCount ? data->patternLength * scale : 0.0;
    viewport->dashConsumed = 0.0;
    viewport->dashIndex = 0;
}

// A pattern whose elements average no more than 0.05 device inches is drawn with the dot pen.
bool PatternTooShort(Viewport* viewport) {
    double limit = ViewportGetDeviceDistance(viewport, 0.05, 2);
    return viewport->dashLength / viewport->dashCount <= limit;
}

// The layer's record in the layer table the draw operation looked up.
const LayerData* KnownLayer(const PenSetupOptions& options, TableEntryID layer) {
    return options.layers && layer ? static_cast<const LayerData*>(TableEntryGetData(options.layers, layer))
                                   : nullptr;
}

} // namespace

// Answers 1 when the pen is ready and 0 when the graphic must not be drawn. The draw mode is
// stored even if that mode is then refused. On success the current layer, colour and line style
// are updated too, and later graphics that refer to their parent will pick them up.
int32_t DrawContextSetupGraphic(const PenSetupOptions& options, Viewport* viewport, Graphic* graphic,
                                int32_t mode) {
    if (!viewport || !viewport->dc || !graphic) {
        return 0;
    }
    viewport->drawMode = mode;
    ResolvedPen r = ResolveGraphic(graphic);
    int32_t color = 0;
    if (!ApplyMode(viewport, mode, r.color, &color)) {
        return 0;
    }
    Drawing* drawing = DrawingOf(viewport, graphic);
    bool known = drawing && drawing == options.drawing; // the operation's drawing: values looked up once
    TableEntryID layerZero = known ? options.layerZero : drawing ? LayerGetID(drawing, "0") : 0;

    // Layer: 0 and the layer "0" both mean the parent's.
    TableEntryID layer = r.layer == 0xFFFF ? layerZero : r.layer;
    // A graphic on layer "0" keeps the layer already current, and only falls back to layer "0"
    // itself when none is set.
    if (layer == 0 || layer == layerZero) {
        layer = viewport->currentLayer ? viewport->currentLayer : layerZero;
    }
    viewport->currentLayer = layer;

    // Code -3 takes the layer's colour. If the operation has no layer table the result is -2,
    // which further down leaves the viewport's pen colour as it was. The codes -4 and -2 in the
    // graphic itself take the parent's colour instead.
    if (color == -3) {
        if (known) {
            const LayerData* data = KnownLayer(options, layer);
            color = !layer            ? 0
                    : !options.layers ? static_cast<int32_t>(0xFFFFFFFEu)
                    : data            ? static_cast<int32_t>(data->color)
                                      : 0;
        } else {
            color = drawing && layer ? static_cast<int32_t>(LayerGetColor(drawing, layer)) : 0;
        }
    } else if (color == -4 || color == -2) {
        color = viewport->currentColor;
    }
    viewport->currentColor = color;

    int32_t lineStyle = r.lineStyle;
    // The order of these three steps matters. Code -2 asks the layer, whose answer may be 0; then
    // -3 or 0 takes the current line style, and if that is 0 as well the continuous style is used.
    if (lineStyle == -2) {
        if (known) {
            const LayerData* data = KnownLayer(options, layer);
            lineStyle = data ? data->lineStyle : 0;
        } else {
            lineStyle = drawing && layer ? LayerGetType(drawing, layer) : 0;
        }
    }
    if (lineStyle == -3 || lineStyle == 0) {
        lineStyle = LineStyleCode(viewport->currentLineStyle);
    }
    if (lineStyle == 0) {
        lineStyle = viewport->continuousId;
    }

    bool quick = (options.detail & kQuickLineStyles) != 0;
    bool pixelStyle = lineStyle == kLineStyleDash3 || lineStyle == kLineStyleDot;
    int32_t penWidth = 0;
    int32_t penStyle = 0;
    bool widthDone = false;
    // These styles need no dash array: a missing table or the continuous style means a plain line,
    // and the pixel styles are rendered by pen style or pixel by pixel. In quick mode and for
    // pixel styles the width calculation is skipped too, leaving a pen width of 0.
    if (!viewport->lineStyles || lineStyle == viewport->continuousId || pixelStyle) {
        viewport->currentLineStyle = static_cast<TableEntryID>(lineStyle);
        viewport->dashCount = 0;
        if (quick || pixelStyle) {
            widthDone = true;
            penStyle = lineStyle == kLineStyleDash3 ? 1 : lineStyle == kLineStyleDot ? 2 : 0;
        }
    } else if (quick) {
        viewport->currentLineStyle = viewport->continuousId;
        viewport->dashCount = 0;
        penStyle = 1;
        widthDone = true;
    } else {
        const auto* data = static_cast<const LineStyleData*>(
            TableEntryGetData(viewport->lineStyles, static_cast<TableEntryID>(lineStyle)));
        if (!data) {
            viewport->currentLineStyle = viewport->continuousId;
            viewport->dashCount = 0;
        } else {
            viewport->currentLineStyle = static_cast<TableEntryID>(lineStyle);
            double scale = r.penScale;
            if (r.scaleSystem == 2) {
                scale = ViewportGetDeviceDistance(viewport, scale, 2);
            }
            LoadPattern(viewport, data, scale);
        }
        // Must follow LoadPattern, which has just stored the line style's alignment. Only 0 and 1
        // override it; larger values leave the line style's choice in place.
        if (r.alignment <= 1) {
            viewport->alignment = r.alignment;
        }
    }

    if (!widthDone) {
        // ViewportSetupDC compares against these three values to decide whether the width has to
        // be computed again.
        viewport->cachedPenWidth = r.penWidth;
        viewport->cachedScaleSystem = r.scaleSystem;
        viewport->cachedPenScale = r.penScale;
        if (r.penWidth == 0.0) {
            viewport->halfPenWidth = 0.0;
        } else {
            double world =
                r.scaleSystem == 2 ? ViewportGetDeviceDistance(viewport, r.penWidth, 2) : r.penWidth;
            if (viewport->worldWindow) {
                // Limits the width to that of the visible world window, so a huge pen width does
                // not turn into a needlessly huge pixel count.
                world = std::min(world,
                                 static_cast<double>(viewport->worldWindow->x2) - viewport->worldWindow->x1);
            }
            viewport->halfPenWidth = world * (r.scaleSystem == 2 ? 0.25 : 0.5);
            penWidth = PixelsOf(viewport, world);
        }
        // The count is tested first because PatternTooShort divides by it. Patterns in scale
        // system 2 are already sized in device distance and are exempt from the test.
        if (viewport->dashCount && r.scaleSystem != 2) {
            if (PatternTooShort(viewport)) {
                viewport->dashCount = 0;
                penStyle = 2;
            }
        }
    }

    if (color != -2) {
        viewport->penColor = static_cast<uint32_t>(color);
    }
    if (lineStyle != 0) {
        viewport->penWidth = penWidth;
        viewport->penStyle = penStyle;
    }
    // Comes after colour, width, style and raster operation are stored, since the selection
    // compares exactly those fields with the cache.
    ViewportSelectPen(viewport, options.monochrome);
    if (pixelStyle) {
        SetPixelPattern(viewport, lineStyle);
    } else {
        // A period of 0 switches pixel drawing off. Without this, a construction line drawn next
        // on the same device context would still use the previous graphic's pixel pattern.
        ViewportPixelPattern().period = 0;
    }
    // GraphicDrawPolyline reads this flag: only an unstyled graphic may take the batched path,
    // which knows nothing of dashes or wide pens.
    viewport->styled = viewport->dashCount > 0 || viewport->penWidth > 0 || pixelStyle;
    return 1;
}

// Creates and selects a pen only when colour, width or style differ from the cached ones, and sets
// the raster operation under a separate test. Code that selects another pen on the device context
// must put the old one back, or the cache no longer describes what is selected.
void ViewportSelectPen(Viewport* viewport, int32_t monochrome) {
    if (!viewport || !viewport->dc) {
        return;
    }
    PenCache& cache = ViewportPenCache();
    if (viewport->penColor != cache.color || viewport->penWidth != cache.width ||
        viewport->penStyle != cache.style) {
        cache.color = viewport->penColor;
        cache.width = viewport->penWidth;
        cache.style = viewport->penStyle;
        uint32_t value = viewport->penColor;
        // On a monochrome device every colour except white becomes black. Only the low 24 bits are
        // compared, so flags in the top byte do not hide a white.
        if (monochrome && (value & 0x00FFFFFFu) != kWhite) {
            value = 0;
        }
        if (viewport->paletteRealized && !platform::IsPaletteIndexColor(value)) {
            value |= 0x02000000u;
        }
        // Holds the adjusted colour rather than the requested one. ViewportDrawPointMarker uses
        // it, so dots match the lines around them.
        cache.colorValue = value;
        // The pen given back is released with its last handle; stock pens are never freed.
        viewport->dc->SelectObject(platform::CreatePen(static_cast<platform::PenStyle>(viewport->penStyle),
                                                       viewport->penWidth, value));
    }
    if (viewport->rop != cache.rop) {
        cache.rop = viewport->rop;
        viewport->dc->SetRop2(static_cast<platform::RasterOp2>(viewport->rop));
    }
}

} // namespace kddb

// Prepares an attached viewport for one graphic without the lookups of a draw operation. Answers 0
// for data and extended-data kinds and for erase mode, and 1 once the pen is selected.
KDDB_API int32_t ViewportSetupDC(Viewport* viewport, Graphic* graphic, int32_t mode) {
    using namespace kddb;
    if (!viewport || viewport->attachCount <= 0 || !viewport->dc || !graphic || graphic->kind == GK_DATA ||
        graphic->kind == GK_EED || mode == DRAW_MODE_ERASE) {
        return 0;
    }
    viewport->drawMode = mode;
    viewport->styleTreeGraphic = StyleSourceOf(graphic);
    ResolvedPen r = ResolveGraphic(graphic);
    int32_t color = 0;
    if (mode != 0 && !ApplyMode(viewport, mode, r.color, &color)) {
        return 0;
    }
    Drawing* drawing = DrawingOf(viewport, graphic);
    TableEntryID layerZero = drawing ? LayerGetID(drawing, "0") : 0;
    TableEntryID layer = r.layer == 0xFFFF || r.layer == 0 ? layerZero : r.layer;
    // Layer "0" does not displace a current layer that is already set, so such a graphic inherits
    // its parent's layer.
    if (layer != layerZero || viewport->currentLayer == 0) {
        viewport->currentLayer = layer;
    }
    layer = viewport->currentLayer;

    // Here only an explicit colour becomes the current one. A colour taken from the layer is used
    // for this graphic but not handed on to later ones.
    if (color == -3) {
        color = drawing && layer ? static_cast<int32_t>(LayerGetColor(drawing, layer)) : 0;
    } else if (color == -4 || color == -2) {
        color = viewport->currentColor;
    } else {
        viewport->currentColor = color;
    }

    int32_t lineStyle = r.lineStyle;
    if (lineStyle == -2) {
        lineStyle = drawing && layer ? LayerGetType(drawing, layer) : 0;
    }
    if (lineStyle == -3 || lineStyle == 0) {
        lineStyle = LineStyleCode(viewport->currentLineStyle);
    }
    ViewportSetLineStyle(viewport, static_cast<TableEntryID>(lineStyle), 0);
    if (r.alignment <= 1) {
        viewport->alignment = r.alignment;
    }
    const auto* data = viewport->lineStyles && viewport->currentLineStyle
                           ? static_cast<const LineStyleData*>(
                                 TableEntryGetData(viewport->lineStyles, viewport->currentLineStyle))
                           : nullptr;
    // A pattern without a record, or the continuous style, is drawn solid. The later pattern block
    // relies on this count being 0.
    if (!data || viewport->currentLineStyle == viewport->continuousId) {
        viewport->dashCount = 0;
    }

    int32_t penStyle = 0;
    bool changed = DoubleVsDouble(&r.penWidth, &viewport->cachedPenWidth) != 0 ||
                   r.scaleSystem != viewport->cachedScaleSystem ||
                   DoubleVsDouble(&r.penScale, &viewport->cachedPenScale) != 0;
    // With width, scale system and scale all unchanged, the stored half width and pixel width are
    // still valid and the conversion is skipped.
    if (changed) {
        viewport->cachedPenWidth = r.penWidth;
        viewport->cachedScaleSystem = r.scaleSystem;
        viewport->cachedPenScale = r.penScale;
        double world = ViewportGetScaleSystemDistance(viewport, r.penWidth, r.scaleSystem);
        viewport->halfPenWidth = world * 0.5;
        viewport->penWidth = r.penWidth == 0.0 ? 0 : PixelsOf(viewport, world);
    }
    // The pattern always follows the graphic's own pen scale, so two graphics of one line style and
    // different scales each get their own pattern.
    if (data && viewport->dashCount) {
        double scale =
            r.scaleSystem == 2 ? ViewportGetScaleSystemDistance(viewport, r.penScale, 2) : r.penScale;
        // LoadPattern writes the line style's alignment, so the value settled above is saved and
        // put back.
        int32_t alignment = viewport->alignment;
        LoadPattern(viewport, data, scale);
        viewport->alignment = alignment;
        if (viewport->dashCount && r.scaleSystem != 2 && PatternTooShort(viewport)) {
            viewport->dashCount = 0;
            viewport->penWidth = 0;
            penStyle = 2;
        }
    }
    viewport->penStyle = penStyle;
    if (color != -2) {
        viewport->penColor = static_cast<uint32_t>(color);
    }
    // Fewer than two bits per pixel means the device can show only two colours.
    int32_t monochrome = viewport->dc->GetDeviceCaps(platform::DeviceCap::BitsPixel) < 2 ? 1 : 0;
    ViewportSelectPen(viewport, monochrome);
    viewport->styled = viewport->dashCount > 0 || viewport->penWidth > 0;
    return 1;
}
