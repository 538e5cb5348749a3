// Drawing vertex rings: the fast batched path and the clipped, dashed path.
#include "kddb/Polyline.h"

#include "DrawInternal.h"
#include "ViewportInternal.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/PenSetup.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

namespace kddb {
namespace {

// Draws a graphic's ring of vertices, first its fill and then its outline. Plain outlines are
// converted to device points and sent in batches; outlines that are styled, transformed, clipped
// or unlimited go through a move-to/line-to pair that clips each segment and lays the dashes by
// hand. That pair keeps its position, outcode and dash phase in the viewport, so a move must come
// before the first line and the calls must follow vertex order. The pen itself is expected to be
// selected already. Pixel patterns and construction lines have their own routines, reached from
// the styled line.
constexpr double kUnlimitedTiny = 1e-7;
// Uses a bit apart from the four side bits, so an outcode of 0 means both inside the window and
// not unlimited.
constexpr uint8_t kOutUnlimited = 0x80;

struct Point2 {
    double x, y;
};

platform::Point ToLogical(const Viewport* viewport, double x, double y) {
    return ViewportToLogical(viewport, x, y);
}

void DeviceMove(Viewport* viewport, Point2 p) {
    platform::Point l = ToLogical(viewport, p.x, p.y);
    viewport->dc->MoveTo(l.x, l.y);
}
void DeviceLine(Viewport* viewport, Point2 p) {
    platform::Point l = ToLogical(viewport, p.x, p.y);
    viewport->dc->LineTo(l.x, l.y);
}
// The final move leaves the device position on the dot, so that a following line starts there.
void Marker(Viewport* viewport, Point2 p) {
    platform::Point l = ToLogical(viewport, p.x, p.y);
    ViewportDrawPointMarker(viewport, l.x, l.y);
    viewport->dc->MoveTo(l.x, l.y);
}

struct Window {
    double x1, x2, y1, y2;
};
// Grows the window by half the pen width on each side. A wide line whose centre runs just outside
// the window still shows its edge and must not be clipped away.
Window WidenedWindow(const Viewport* viewport) {
    const Extents* w = viewport->worldWindow;
    double h = viewport->halfPenWidth;
    return {w->x1 - h, w->x2 + h, w->y1 - h, w->y2 + h};
}

// Sets bit 1 or 2 for x below or above the window, and 8 or 4 for y below or above it. A point
// exactly on the border counts as inside. With a window of 0 to 10 both ways and half width 0.5,
// the point (10.4, -1) gets 8 only.
uint8_t Outcode(const Viewport* viewport, double x, double y, uint32_t graphicFlags) {
    Window w = WidenedWindow(viewport);
    uint8_t code = 0;
    if (x < w.x1) {
        code |= 1;
    } else if (x > w.x2) {
        code |= 2;
    }
    if (y < w.y1) {
        code |= 8;
    } else if (y > w.y2) {
        code |= 4;
    }
    if (graphicFlags & GF_UNLIMITED) {
        code |= kOutUnlimited;
    }
    return code;
}

// Guards the pattern code, which takes remainders by both the count and the length.
bool HasPattern(const Viewport* viewport) {
    return viewport->dashCount > 0 && viewport->dashLength > 0.0;
}
double Current(const Viewport* viewport) {
    return viewport->dashes[viewport->dashIndex];
}
void NextElement(Viewport* viewport) {
    viewport->dashIndex = static_cast<uint16_t>((viewport->dashIndex + 1) % viewport->dashCount);
}

// Skips the elements wholly consumed.
void SkipConsumed(Viewport* viewport) {
    // The comparison is strict, so an element consumed exactly to its end stays current with
    // nothing left. The bound on n ends the loop after at most one pass plus one element.
    for (uint16_t n = 0; n <= viewport->dashCount && std::fabs(Current(viewport)) < viewport->dashConsumed;
         ++n) {
        viewport->dashConsumed -= std::fabs(Current(viewport));
        NextElement(viewport);
    }
}

// Moves the phase along by a distance, wrapping whole repeats. For dashes 4 and -2 (length 6),
// being 3 into the dash and advancing 8 gives 11, wrapped to 5, which is 1 into the gap. A
// negative phase is brought back into range by adding one length.
void PatternAdvance(Viewport* viewport, double distance) {
    double length = viewport->dashLength;
    viewport->dashConsumed += distance;
    if (viewport->dashConsumed > length) {
        viewport->dashConsumed = std::fmod(viewport->dashConsumed, length);
    } else if (viewport->dashConsumed < 0.0) {
        viewport->dashConsumed = std::fmod(viewport->dashConsumed, length) + length;
    }
    SkipConsumed(viewport);
}

// With alignment 0 the phase carries on from the previous segment. Otherwise every segment starts
// anew, with the remainder split evenly between both ends. For length 20 and dashes 4 and -2 the
// remainder is 2 and the phase (4 - 2) / 2 = 1, so the segment begins and ends with a dash of 3. A
// pattern starting with a dot is centred on its second element instead.
void PatternStart(Viewport* viewport, double segmentLength) {
    if (viewport->alignment == 0) {
        PatternAdvance(viewport, 0.0);
        return;
    }
    viewport->dashIndex = 0;
    double first = viewport->dashes[0];
    if (segmentLength >= viewport->dashLength || first == 0.0) {
        double m = std::fmod(segmentLength, viewport->dashLength);
        if (first == 0.0 && viewport->dashCount > 1) {
            viewport->dashIndex = 1;
            viewport->dashConsumed = (std::fabs(viewport->dashes[1]) - m) * 0.5;
        } else {
            viewport->dashConsumed = (first - m) * 0.5;
        }
    } else {
        // Shorter than one repeat: drawn solid (the pattern end lies before the segment's start).
        viewport->dashConsumed = -segmentLength;
        return;
    }
    PatternAdvance(viewport, 0.0);
}

// Lays the elements from parameter position p (where the current element ends) up to `stop`
// along C + t d; answers the last p.
double LayElements(Viewport* viewport, Point2 c, Point2 d, double length, double p, double stop) {
    double lastP = p;
    int sameCount = 0;
    while (p < stop) {
        Point2 at{c.x + p / length * d.x, c.y + p / length * d.y};
        double element = Current(viewport);
        if (element > 0.0) {
            DeviceLine(viewport, at);
        } else if (element < 0.0) {
            DeviceMove(viewport, at);
        } else {
            Marker(viewport, at);
        }
        NextElement(viewport);
        p += std::fabs(Current(viewport));
        // Elements too small to move p at this magnitude would never end the loop.
        sameCount = p == lastP ? sameCount + 1 : 0;
        if (sameCount > viewport->dashCount) {
            break;
        }
        lastP = p;
    }
    return p;
}

// Draws the part of C to V between t0 and t1, though the pattern is laid over the whole segment,
// so clipping does not shift the dashes. The length must not be zero. It reads the outcode of C,
// which ViewportStyledLineTo therefore replaces only afterwards.
void DashDraw(Viewport* viewport, Point2 c, Point2 v, double t0, double t1) {
    Point2 d{v.x - c.x, v.y - c.y};
    double length = std::hypot(d.x, d.y);
    PatternStart(viewport, length);
    double first = viewport->dashes[0];
    // The phase is negative only when PatternStart found the segment shorter than one repeat. The
    // result is then below zero, so the test against t0 further down draws it solid: length 5 with
    // a first dash of 4 gives -2 / 5 = -0.4.
    double tEnd = viewport->dashConsumed < 0.0
                      ? (-0.5 * std::fabs(first) + viewport->dashConsumed + length) / length
                      : 1.0;
    if (viewport->currentOutcode == 0) {
        if (viewport->alignment && first == 0.0) {
            Marker(viewport, c);
        }
    } else {
        // C lies outside, so the device position is not there yet: go to the entry point and use
        // up the pattern over the hidden stretch.
        DeviceMove(viewport, {c.x + t0 * d.x, c.y + t0 * d.y});
        PatternAdvance(viewport, t0 * length);
    }
    Point2 end{c.x + t1 * d.x, c.y + t1 * d.y};
    if (tEnd < t0) {
        DeviceLine(viewport, end);
        return;
    }
    double tStop = std::min(t1, tEnd);
    double p = t0 * length + std::fabs(Current(viewport)) - viewport->dashConsumed;
    p = LayElements(viewport, c, d, length, p, tStop * length);
    double element = Current(viewport);
    // Finishes the element that the end of the visible part cuts through. A dash is drawn up to
    // the end, and an aligned pattern closes with the kind of element it began with.
    if ((tStop == t1 && element > 0.0) || (viewport->alignment && tStop == tEnd && first > 0.0)) {
        DeviceLine(viewport, end);
    } else if (element == 0.0 || (viewport->alignment && first == 0.0)) {
        Marker(viewport, end);
    }
    if (viewport->alignment == 0) {
        // p - |element| is where the unfinished element began, so this is the amount of it already
        // used. Advancing over the clipped tail then lets the next segment continue the pattern as
        // if nothing had been hidden.
        viewport->dashConsumed = tStop * length - (p - std::fabs(element));
        PatternAdvance(viewport, (1.0 - tStop) * length);
    }
}

// Visits each pixel of the line and sets those whose bit is on in the mask. The counter lives in
// the shared pattern and is not reset here, so the pattern continues from one line to the next.
void PixelLine(Viewport* viewport, Point2 a, Point2 b) {
    PixelPattern& pattern = ViewportPixelPattern();
    platform::Point la = ToLogical(viewport, a.x, a.y);
    platform::Point lb = ToLogical(viewport, b.x, b.y);
    platform::LineDda(la.x, la.y, lb.x, lb.y, [&pattern](int x, int y) {
        if (pattern.counter >= pattern.period) {
            pattern.counter = 0;
        }
        if (pattern.bits & (1u << pattern.counter)) {
            pattern.dc->SetPixel(x, y, pattern.colorValue);
        }
        ++pattern.counter;
    });
}

// A segment of a construction line: extended to the window's edges where its ends are unlimited.
void UnlimitedDraw(Viewport* viewport, Point2 c, Point2 v, uint8_t codeC, uint8_t codeV) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // An unlimited end starts at infinity and is pulled in by the window. A limited end keeps the
    // segment's own 0 or 1.
    double ta = codeC & kOutUnlimited ? -kInf : 0.0;
    double tb = codeV & kOutUnlimited ? kInf : 1.0;
    Window w = WidenedWindow(viewport);
    Point2 d{v.x - c.x, v.y - c.y};
    // Narrows ta and tb to the stretch inside one pair of window edges. For C = (2, 5), direction
    // (1, 0) and a window of 0 to 10, x gives ta = -2 and tb = 8, the points (0, 5) and (10, 5).
    // With almost no movement along an axis it would divide by nearly zero, so it just tests
    // whether the line lies between the edges.
    auto narrow = [&](double from, double delta, double lo, double hi) {
        if (std::fabs(delta) > kUnlimitedTiny) {
            double t1 = (lo - from) / delta;
            double t2 = (hi - from) / delta;
            if (delta < 0.0) {
                std::swap(t1, t2);
            }
            ta = std::max(ta, t1);
            tb = std::min(tb, t2);
            return true;
        }
        return from >= lo && from <= hi;
    };
    // Two coinciding points give no direction to extend. Past this test at least one axis narrows
    // the range, so both parameters are finite.
    if (std::fabs(d.x) <= kUnlimitedTiny && std::fabs(d.y) <= kUnlimitedTiny) {
        return;
    }
    if (!narrow(c.x, d.x, w.x1, w.x2) || !narrow(c.y, d.y, w.y1, w.y2) || !(ta < tb)) {
        return;
    }
    Point2 start{c.x + ta * d.x, c.y + ta * d.y};
    Point2 end{c.x + tb * d.x, c.y + tb * d.y};
    if (ViewportPixelPattern().period && ViewportPixelPattern().dc == viewport->dc) {
        PixelLine(viewport, start, end);
        return;
    }
    DeviceMove(viewport, start);
    if (viewport->currentLineStyle == 0 || !HasPattern(viewport)) {
        DeviceLine(viewport, end);
        return;
    }
    double length = std::hypot(d.x, d.y);
    // The phase is measured from C rather than from the window's edge, so the dashes keep their
    // place when the window moves. If the line enters 1 before C with dashes 4 and -2, the phase
    // is 5, which is 1 into the gap, and the next dash begins exactly at C.
    double consumed = std::fmod(length * ta, viewport->dashLength);
    if (consumed < 0.0) {
        consumed += viewport->dashLength;
    }
    viewport->dashConsumed = consumed;
    viewport->dashIndex = 0;
    SkipConsumed(viewport);
    double p = ta * length + std::fabs(Current(viewport)) - viewport->dashConsumed;
    LayElements(viewport, c, d, length, p, tb * length);
    if (Current(viewport) > 0.0) {
        DeviceLine(viewport, end);
    }
}

void DrawFastRun(Viewport* viewport, platform::Point* points, size_t count) {
    if (count > 1) {
        uint32_t run = static_cast<uint32_t>(count);
        viewport->dc->PolylineRuns(points, &run, 1);
    }
}

// The fill before the outline: a closed graphic with a brush is filled, unless it is a hatch-pattern
// entity, whose generated pattern lines show its brush; such an entity is filled solid only when its
// pattern would be too dense to see (lines less than 2 pixels apart), and then 0 is answered so
// that its pattern lines are not drawn. Otherwise 1.
int32_t GraphicDrawPolylineFill(Viewport* viewport, Graphic* graphic, const Matrix* matrix, uint32_t limit) {
    // The graphic's own brush style unless it holds the marker, which the style tree resolves.
    uint16_t brush =
        graphic->brushStyle != STYLE_INHERIT_ID ? graphic->brushStyle : GraphicGetBrushStyle(graphic);
    // Nothing is filled without a brush, for an open graphic, or in XOR mode. The answer 1 lets
    // the caller go on as usual.
    if (brush == 0 || brush == STYLE_INHERIT_ID || !graphic->closed || viewport->drawMode == DRAW_MODE_XOR) {
        return 1;
    }
    int32_t fillLimit = limit > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int32_t>(limit);
    if (graphic->regenMethod == 0) {
        GraphicFillPolygon(viewport, graphic, matrix, fillLimit);
        return 1;
    }
    App* app = GraphicGetApp(graphic);
    if (!app || graphic->regenMethod != RegenMethodFromName(app, "KDW25BRUSH")) {
        return 1;
    }
    Drawing* drawing = viewport->attachedDrawing ? viewport->attachedDrawing : GraphicGetDrawing(graphic);
    Table* table = drawing ? DrawingGetTable(drawing, "_BrushStyles_") : nullptr;
    BrushPattern* cursor = nullptr;
    const BrushPattern* pattern = table ? BrushStyleGetFirstPattern(table, brush, &cursor) : nullptr;
    double spacing = pattern ? pattern->dy : 0.0;
    // The distance between pattern lines in pixels, taken from the brush's first pattern. Scale
    // 0.5, spacing 0.25 and 10 pixels per unit give 1.25, below 2, so the area is filled solid. A
    // missing pattern gives 0 and is filled too.
    double s = GraphicGetBrushScale(graphic) * spacing * viewport->scaleX;
    if (matrix) {
        Vertex origin{};
        Vertex up{};
        up.y = 1.0;
        VertexTransform(&origin, matrix);
        VertexTransform(&up, matrix);
        // The length of the transformed unit Y vector is the matrix's scale in that direction.
        // Subtracting the transformed origin removes the translation.
        s *= std::sqrt((up.x - origin.x) * (up.x - origin.x) + (up.y - origin.y) * (up.y - origin.y) +
                       (up.z - origin.z) * (up.z - origin.z));
    }
    if (std::fabs(s) >= 2.0) {
        return 1;
    }
    uint16_t own = graphic->brushStyle;
    graphic->brushStyle = 1; // "Solid" while it is filled
    GraphicFillPolygon(viewport, graphic, matrix, fillLimit);
    // Puts back the graphic's own field, not the resolved brush, so an inherit marker survives the
    // fill.
    graphic->brushStyle = own;
    return 0;
}

} // namespace

// Allocates both buffers on first use without throwing. On false the caller must not add a ring;
// GraphicDrawPolyline then uses its static array.
bool PointRuns::Ready() {
    if (!points_) {
        points_.reset(new (std::nothrow) platform::Point[kCapacity]);
        counts_.reset(new (std::nothrow) uint32_t[kCapacity]);
    }
    return points_ && counts_;
}

// Appends one ring as runs of joined points. It needs a successful Ready, a first vertex and
// enough room left in the buffers, none of which it checks.
void PointRuns::AddAnyRing(const Viewport* viewport, const Graphic* graphic, uint32_t count) {
    const Vertex* first = graphic->firstVertex;
    platform::Point* points = points_.get();
    std::size_t start = pointCount_; // the first point of the run being laid
    std::size_t n = start;
    points[n++] = ViewportToLogical(viewport, first->x, first->y);
    // A run of one point draws nothing, so its point is dropped and its place reused. For A, B,
    // pen-up C, pen-up D, E the buffers end up with A B D E and the counts 2 and 2.
    auto endRun = [&] {
        if (n - start > 1) {
            counts_[runCount_++] = static_cast<uint32_t>(n - start);
        } else {
            n = start;
        }
        start = n;
    };
    const Vertex* vertex = first->next;
    for (uint32_t i = 1; i < count && vertex && vertex != first; ++i, vertex = vertex->next) {
        platform::Point p = ViewportToLogical(viewport, vertex->x, vertex->y);
        // Vertices that fall on the same device point as the one before add nothing visible and
        // are left out.
        if (p == points[n - 1]) {
            continue;
        }
        if (!(vertex->flags & VF_PEN_DOWN)) {
            endRun();
        }
        points[n++] = p;
    }
    endRun();
    pointCount_ = n;
}

// Sends all collected runs in one call and empties the buffers for the next use, even when there
// was nothing to draw.
void PointRuns::Draw(platform::DeviceContext* dc) {
    if (runCount_) {
        dc->PolylineRuns(points_.get(), counts_.get(), runCount_);
    }
    pointCount_ = 0;
    runCount_ = 0;
}

// One pattern shared by all viewports. It records its device context, which UnlimitedDraw compares
// with the viewport's before using it.
PixelPattern& ViewportPixelPattern() {
    static PixelPattern pattern;
    return pattern;
}

// Begins a new stroke and restarts the dash pattern. The device position is set only for a point
// inside the window; otherwise the next line moves to where it enters.
void ViewportStyledMoveTo(Viewport* viewport, const Vertex* vertex, uint32_t graphicFlags) {
    viewport->currentX = vertex->x;
    viewport->currentY = vertex->y;
    viewport->currentFlags = vertex->flags;
    viewport->currentOutcode = Outcode(viewport, vertex->x, vertex->y, graphicFlags);
    viewport->dashConsumed = 0.0;
    viewport->dashIndex = 0;
    if (viewport->currentOutcode == 0) {
        DeviceMove(viewport, {vertex->x, vertex->y});
    }
}

void ViewportStyledLineTo(Viewport* viewport, const Vertex* vertex, uint32_t graphicFlags) {
    Point2 c{viewport->currentX, viewport->currentY};
    Point2 v{vertex->x, vertex->y};
    uint8_t codeC = viewport->currentOutcode;
    uint8_t codeV = Outcode(viewport, v.x, v.y, graphicFlags);
    bool pattern = viewport->currentLineStyle != 0 && HasPattern(viewport);
    double length = std::hypot(v.x - c.x, v.y - c.y);
    // A segment that is not visible still uses up its length of a running pattern. Without this
    // the dashes after it would shift as the window moves. Aligned patterns restart on each
    // segment and need no advance.
    auto skipped = [&] {
        if (pattern && viewport->alignment == 0) {
            PatternAdvance(viewport, length);
        }
    };
    if ((codeC | codeV) & kOutUnlimited) {
        UnlimitedDraw(viewport, c, v, codeC, codeV);
    } else if (codeC == 0 && codeV == 0) {
        if (pattern) {
            // DashDraw divides by the length, so a zero-length segment is passed over.
            if (length != 0.0) {
                DashDraw(viewport, c, v, 0.0, 1.0);
            }
        } else {
            DeviceLine(viewport, v);
        }
    } else if (codeC & codeV) {
        skipped();
    } else {
        Window w = WidenedWindow(viewport);
        double t0 = 0.0;
        double t1 = 1.0;
        // Tightens t0 and t1 along one axis. From x = -5 to 15 with a window of 0 to 10, t0
        // becomes 5 / 20 = 0.25 and t1 becomes 15 / 20 = 0.75. Equal side bits mean both ends are
        // within this axis, where there is nothing to cut and the difference may be zero.
        auto clip = [&](double from, double to, uint8_t lowBit, uint8_t highBit, double lo, double hi) {
            if ((codeC & (lowBit | highBit)) == (codeV & (lowBit | highBit))) {
                return;
            }
            double delta = to - from;
            if (codeC & lowBit) {
                t0 = std::max(t0, (lo - from) / delta);
            } else if (codeC & highBit) {
                t0 = std::max(t0, (hi - from) / delta);
            }
            if (codeV & lowBit) {
                t1 = std::min(t1, (lo - from) / delta);
            } else if (codeV & highBit) {
                t1 = std::min(t1, (hi - from) / delta);
            }
        };
        clip(c.x, v.x, 1, 2, w.x1, w.x2);
        clip(c.y, v.y, 8, 4, w.y1, w.y2);
        // The range can be empty although the ends are on different sides, when the segment passes
        // a corner of the window.
        if (t1 > t0) {
            if (pattern) {
                DashDraw(viewport, c, v, t0, t1);
            } else {
                // At t0 = 0 the start is inside and the device position is already there.
                if (t0 > 0.0) {
                    DeviceMove(viewport, {c.x + t0 * (v.x - c.x), c.y + t0 * (v.y - c.y)});
                }
                DeviceLine(viewport, t1 >= 1.0 ? v : Point2{c.x + t1 * (v.x - c.x), c.y + t1 * (v.y - c.y)});
            }
        } else {
            skipped();
        }
    }
    // Stores the true end, not the clipped one, since the next segment is clipped from its real
    // start.
    viewport->currentX = v.x;
    viewport->currentY = v.y;
    viewport->currentFlags = vertex->flags;
    viewport->currentOutcode = codeV;
}

// Draws a dot as wide as the pen, in the colour of the cached pen. The device position is kept in
// the branch that draws a line, and callers that depend on it otherwise move there themselves.
void ViewportDrawPointMarker(Viewport* viewport, int32_t x, int32_t y) {
    platform::DeviceContext* dc = viewport->dc;
    if (!dc) {
        return;
    }
    uint32_t color = ViewportPenCache().colorValue;
    // Half the width, rounded up: 5 gives 3 and 0 gives 0. The sum is done in 64 bits because the
    // pen width can be INT_MAX, which adding 1 would overflow.
    int32_t r = static_cast<int32_t>((static_cast<int64_t>(viewport->penWidth) + 1) / 2);
    if (r <= 0) {
        if (dc->GetDeviceCaps(platform::DeviceCap::LogPixelsX) < 100) {
            if (dc->GetRop2() == platform::RasterOp2::CopyPen) {
                dc->SetPixel(x, y, color);
                return;
            }
            // Setting a pixel ignores the raster operation; a line of one pixel keeps an XOR
            // drawing undoable by drawing it again.
            platform::Point position = dc->MoveTo(x, y);
            dc->LineTo(x + 1, y);
            dc->MoveTo(position.x, position.y);
            return;
        }
        // From 100 dots per inch upwards a single pixel is hard to see, so even a zero-width pen
        // gets a small ellipse.
        r = 1;
    }
    platform::PenPtr pen = dc->SelectObject(platform::CreatePen(platform::PenStyle::Solid, 0, color));
    platform::BrushPtr brush = dc->SelectObject(platform::CreateSolidBrush(color));
    dc->Ellipse(x - r, y - r, x + r, y + r);
    // Restoring the previous pen keeps the pen cache in step with what the device context has
    // selected.
    dc->SelectObject(brush);
    dc->SelectObject(pen);
}

// Fills and outlines one graphic. Answers the fill's result: 0 means the pattern was replaced by a
// solid fill and its lines should not be drawn. A limit of 0, or one above the vertex count, draws
// the whole ring.
int32_t GraphicDrawPolyline(Viewport* viewport, Graphic* graphic, const Matrix* matrix, int32_t clip,
                            uint32_t limit) {
    if (!viewport || !viewport->dc || !viewport->worldWindow || !graphic || !graphic->firstVertex) {
        return 1;
    }
    int32_t result = GraphicDrawPolylineFill(viewport, graphic, matrix, limit);
    uint32_t graphicFlags = graphic->flags;
    uint32_t count = limit == 0 || limit > graphic->vertexCount ? graphic->vertexCount : limit;
    const Vertex* first = graphic->firstVertex;

    // Batching is possible only if device points can be taken straight from the vertices, with no
    // transform, clipping, dashes, wide pen or unlimited ends.
    if (!matrix && clip == 0 && viewport->styled == 0 && !(graphicFlags & GF_UNLIMITED)) {
        static PointRuns runs;
        if (count <= kBatchPoints && runs.Ready()) {
            runs.AddRing(viewport, graphic, count);
            runs.Draw(viewport->dc);
            return result;
        }
        // Used when the ring is too long for the batch or the buffers could not be allocated. The
        // array is static, so calls must not overlap.
        static platform::Point points[kBatchPoints + 1];
        size_t n = 0;
        points[n++] = ToLogical(viewport, first->x, first->y);
        const Vertex* vertex = first->next;
        for (uint32_t i = 1; i < count && vertex && vertex != first; ++i, vertex = vertex->next) {
            platform::Point p = ToLogical(viewport, vertex->x, vertex->y);
            if (p == points[n - 1]) {
                continue;
            }
            if (!(vertex->flags & VF_PEN_DOWN)) {
                DrawFastRun(viewport, points, n);
                n = 0;
            } else if (n == kBatchPoints) {
                // The buffer is full in the middle of a run: draw it and keep its last point as
                // the first of the next part, so that the outline has no break.
                viewport->dc->Polyline(points, n);
                points[0] = points[n - 1];
                n = 1;
            }
            points[n++] = p;
        }
        DrawFastRun(viewport, points, n);
        return result;
    }

    if (viewport->styled && viewport->dashCount == 2 && viewport->dashes[0] < 0.0 &&
        viewport->dashes[1] < 0.0) {
        return result; // a pattern of gaps only
    }
    // Vertices are transformed in this copy, so the graphic's own coordinates stay as they are.
    Vertex world{};
    auto place = [&](const Vertex* vertex) {
        world.x = vertex->x;
        world.y = vertex->y;
        world.z = vertex->z;
        world.flags = vertex->flags;
        if (matrix) {
            VertexTransform(&world, matrix);
        }
    };
    place(first);
    ViewportStyledMoveTo(viewport, &world, graphicFlags);
    const Vertex* last = first;
    const Vertex* vertex = first->next;
    for (uint32_t i = 1; i < count && vertex && vertex != first; ++i, vertex = vertex->next) {
        place(vertex);
        if (vertex->flags & VF_PEN_DOWN) {
            ViewportStyledLineTo(viewport, &world, graphicFlags);
        } else {
            ViewportStyledMoveTo(viewport, &world, graphicFlags);
        }
        last = vertex;
    }
    // Marks the end of an unstyled outline with a dot if the last vertex is drawn to and visible.
    // At this point world still holds that vertex, already transformed.
    if ((last->flags & VF_PEN_DOWN) && viewport->currentOutcode == 0 && !viewport->styled) {
        platform::Point p = ToLogical(viewport, world.x, world.y);
        ViewportDrawPointMarker(viewport, p.x, p.y);
    }
    return result;
}

} // namespace kddb
