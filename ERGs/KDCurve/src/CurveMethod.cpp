/*
 * Keeps a curve entity's three properties and turns its control points into drawn children.
 * CurveMethod binds the property page, the property set and the method key together, and
 * CurveRegen reads the properties back through CurveProps. Each regen works on the generated
 * children in a fixed order, the curve first and the optional frame second, and fills them from
 * the control points, which themselves are not drawn. The segment count is limited when written
 * and again when drawn, because a record can also hold the indeterminate value.
 */
#include "CurveMethod.h"

#include "CurvePage.h"

#include "erg/GeneratedChildren.h"
#include "erg/SheetPages.h"

#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <vector>

namespace kdcurve {

namespace {

using erg::Point;
using erg::VT_UI2;

// The default of 30 segments is repeated as the fallback in CurveRegen; change both together.
constexpr erg::PropertyRow kRows[] = {
    {kSegments, VT_UI2, "$SPLINESEGS", 30},
    {kFrame, VT_UI2, "$SPLFRAME", 0},
    {kCurveType, VT_UI2, "$SPLINETYPE", 0},
};
constexpr uint32_t kRecordOrder[] = {kSegments, kFrame, kCurveType};
constexpr erg::DefaultVariable kVariables[] = {
    {kSegments, 20647, false},
    {kFrame, 20645, false},
    {kCurveType, 20646, false},
};

const erg::RecordLayout& CurveLayout() {
    static const erg::RecordLayout layout(kRows, kRecordOrder);
    return layout;
}

// Vertex flags: the control points (drawn by neither child), the computed curve, a curve copied
// from the control points and the frame.
constexpr uint16_t kControlSet = 0x80;
// Clears the pen and the bits that the regen decides anew each time, among them 0x20, which open
// ends get back afterwards.
constexpr uint16_t kControlClear = 0x40 | 0x20 | 0x10 | VF_PEN_DOWN;
constexpr uint16_t kOpenEndSnap = 0x20;
constexpr uint16_t kCurveSet = 0x40 | 0x10 | VF_PEN_DOWN;
constexpr uint16_t kCopiedCurveSet = 0x40 | 0x10 | 0x20;
constexpr uint16_t kFrameSet = 0x20 | 0x10;

constexpr double kTiny = 1e-7;

// The value counts only if Get succeeds; otherwise the caller's fallback is used, whatever was
// left in the variable.
uint16_t Read16(Graphic* curve, uint32_t id, uint16_t fallback) {
    uint16_t value = fallback;
    return CurveProps().Get(curve, id, VT_UI2, &value) ? value : fallback;
}

void AddVertex(Graphic* child, const Point& at, uint16_t flags) {
    const Vertex v = erg::AsVertex(at, flags);
    GraphicVertexAdd(child, &v);
}

// The frame child: a copy of the control polygon in a plain thin continuous pen.
Graphic* NewFrame(Graphic* curve) {
    Graphic* frame = erg::NewGeneratedChild(curve, GK_GROUP);
    if (!frame) {
        return nullptr;
    }
    GraphicSetPenColor(frame, 0);
    GraphicSetPenWidth(frame, 0.0);
    GraphicSetPenStyle(frame, erg::ContinuousLineStyle(GraphicGetDrawing(curve)));
    GraphicSetPenScale(frame, 1.0);
    GraphicSetBrushStyle(frame, 0);
    GraphicSetDirty(frame, 1);
    GraphicSetExtentsDirty(frame, 1);
    // The control polygon can reach beyond the curve, so the parent's extents are marked as well
    // as the frame's.
    GraphicSetExtentsDirty(curve, 1);
    return frame;
}

} // namespace

CurveProperties::CurveProperties() : erg::EntityProperties(kRows, CurveLayout(), kVariables) {}

CurveProperties& CurveProps() {
    static CurveProperties properties;
    return properties;
}

// The statics are built in this order on the first call because each one refers to those before
// it: the module points at the pages and the method takes the module.
erg::EntityMethod& CurveMethod() {
    static erg::SheetPages<CCurvePage> pages("KDCURV32");
    static erg::PluginModule module{.pages = &pages};
    static erg::EntityMethod method(module, CurveProps(), "KDW30CURVE",
                                    {.ownIdsNeedOwnMethod = false, .pageSetsMethod = false});
    return method;
}

// Returns the stored value without limiting it, so a reader that needs a usable count must limit
// it itself.
erg::PropertyValue CurveProperties::ReadValue(Graphic* curve, uint8_t* record,
                                              const erg::RecordLayout::Entry& entry) {
    ReportDamagedType(curve, record, entry);
    return Layout().Read(record, entry);
}

// Only the segment count has a range here, and a value outside it moves to the nearer bound. The
// indeterminate marker passes through unchanged, since limiting it would turn it into an ordinary
// count.
void CurveProperties::WriteValue(Graphic*, uint8_t* record, const erg::RecordLayout::Entry& entry,
                                 erg::PropertyValue value) {
    if (entry.localId == kSegments && value.ui2 != kIndeterminate16) {
        if (value.ui2 < kLeastSegments) {
            value.ui2 = kLeastSegments;
        } else if (value.ui2 > kMostSegments) {
            value.ui2 = kMostSegments;
        }
    }
    Layout().Write(record, entry, value);
}

// The parameter runs backwards: t = 1 is the start of the span at x1 and t = 0 its end at x2.
Point CurvePoint(uint32_t type, const Point& x0, const Point& x1, const Point& x2, const Point& x3,
                 double t) {
    Point p;
    if (type == kBezier) {
        // These are the coefficients of a uniform cubic B-spline, which is drawn towards its
        // control points without generally passing through them. At t = 1 they sum to (x0 + 4 x1 +
        // x2) / 6, so 0, 6, 0 gives 4 and not 6.
        const Point c3 = (x0 - x1 * 3 + x2 * 3 - x3) / 6;
        const Point c2 = (x1 - x2 * 2 + x3) / 2;
        const Point c1 = (x1 - x3) / 2;
        const Point c0 = (x1 + x2 * 4 + x3) / 6;
        p = ((c3 * t + c2) * t + c1) * t + c0;
    } else {
        // The cubic Hermite segment from x1 to x2 with the tangents x2 - x0 and x3 - x1.
        const double u = 1 - t;
        p = x1 * t + x2 * u + (x1 - x0) * (u * t * t) + (x2 - x3) * (u * u * t);
    }
    p.z = 0.0;
    return p;
}

void CurveRegen(Graphic* curve) {
    if (!curve) {
        return;
    }
    erg::GeneratedChildren children(curve);
    Graphic* line = erg::RenewPolylineChild(curve, children.Next());
    Graphic* frame = children.Next();
    // Anything but 0 counts as framed, the indeterminate value included.
    const bool framed = Read16(curve, kFrame, 0) != 0;
    if (!framed) {
        if (frame) {
            GraphicDispose(&frame);
        }
    } else if (frame) {
        erg::TrimVertices(frame, 0);
    } else {
        frame = NewFrame(curve);
    }

    const std::vector<Vertex*> control = erg::VerticesOf(curve);
    if (framed && frame) {
        for (std::size_t i = 0; i < control.size(); ++i) {
            AddVertex(frame, erg::At(control[i]), static_cast<uint16_t>(kFrameSet | (i ? VF_PEN_DOWN : 0)));
        }
    }
    const int32_t closed = GraphicGetFields(curve)->closed;
    if (line) {
        GraphicGetFields(line)->closed = closed;
    }
    if (framed && frame) {
        GraphicGetFields(frame)->closed = closed;
    }
    // Must run before the open ends are flagged below, because it clears the same bit.
    for (Vertex* v : control) {
        erg::SetFlags(v, kControlSet, kControlClear);
    }
    GraphicSetDirty(curve, 0);
    if (!line) {
        return;
    }

    const std::size_t n = control.size();
    // With a frame present the pen stays up here, so the same polygon is not drawn twice.
    if (n < 3) {
        // Too few points for a curve: the control polygon itself, drawn unless the frame shows it.
        for (std::size_t i = 0; i < n; ++i) {
            const bool pen = i != 0 && !framed;
            AddVertex(line, erg::At(control[i]),
                      static_cast<uint16_t>(kCopiedCurveSet | (pen ? VF_PEN_DOWN : 0)));
        }
        return;
    }
    if (!closed) {
        erg::SetFlags(control.front(), kOpenEndSnap, 0);
        erg::SetFlags(control.back(), kOpenEndSnap, 0);
    }

    // A count only an indeterminate or damaged record can hold is drawn at the nearest count a
    // curve may have.
    uint32_t k = Read16(curve, kSegments, 30);
    k = k < kLeastSegments ? kLeastSegments : (k > kMostSegments ? kMostSegments : k);
    const uint32_t type = Read16(curve, kCurveType, kSpline);

    std::vector<Point> p(n);
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = erg::At(control[i]);
    }
    // Span s joins p[s + 1] to p[s + 2], for s = -1 ... n - 3.
    for (std::ptrdiff_t s = -1; s <= static_cast<std::ptrdiff_t>(n) - 3; ++s) {
        const Point& x1 = p[static_cast<std::size_t>(s + 1)];
        const Point& x2 = p[static_cast<std::size_t>(s + 2)];
        // A closed curve is taken to repeat its first point as its last, so the neighbour across
        // the seam is p[n - 2], not p[n - 1]. An open end gets a mirrored point; with x0 = 2 x1 -
        // x2 the B-spline sum becomes 6 x1 / 6, so that curve type too starts exactly on its first
        // control point.
        const Point x0 = s >= 0 ? p[static_cast<std::size_t>(s)] : (closed ? p[n - 2] : x1 * 2 - x2);
        const Point x3 = s + 3 < static_cast<std::ptrdiff_t>(n) ? p[static_cast<std::size_t>(s + 3)]
                                                                : (closed ? p[1] : x2 * 2 - x1);
        // Coinciding neighbours add no vertices; the next span begins at the same place.
        if (erg::Length(x2 - x1) <= kTiny) {
            continue;
        }
        // Stops one step short of x2, which the next span or the closing vertex supplies: k = 4
        // gives t = 1, 0.75, 0.5 and 0.25. Four distinct points at 30 segments make 3 * 30 + 1 =
        // 91 vertices.
        for (uint32_t j = 0; j < k; ++j) {
            const double t = 1.0 - static_cast<double>(j) / k;
            AddVertex(line, CurvePoint(type, x0, x1, x2, x3, t), kCurveSet);
        }
    }
    // The closing vertex.
    Point last = p[n - 1];
    if (closed) {
        // A closed curve ends on its own first vertex, since a B-spline need not touch the control
        // point there. If every span was skipped there is no such vertex, and the last control
        // point is used.
        if (Vertex* first = GraphicVertexAt(line, 0)) {
            last = erg::At(first);
        }
    }
    AddVertex(line, last, kCurveSet);
    GraphicGetFields(line)->closed = closed;
}

} // namespace kdcurve
