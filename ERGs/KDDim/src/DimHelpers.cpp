/*
 * Builds and adjusts the generated child graphics that draw a dimension, and turns a measured
 * length or angle into the text it shows. Children are created, flagged and placed through their
 * vertices; the arrowhead builder first resets its graphic to a fixed number of vertices at the
 * tip, then gives each its place and pen bits, and returns the point where the dimension line
 * should end. A value is converted and rounded before it is formatted. Nothing is remembered
 * between calls: all state lives in the graphics, their vertices and the drawing's variables.
 */
#include "DimHelpers.h"

#include "DimProperties.h"
#include "DimTextBlock.h"

#include "erg/GeneratedChildren.h"

#include "kddb/DrawingScale.h"
#include "kddb/Geometry.h"
#include "kddb/Kddb.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kddim {

namespace {

constexpr uint16_t kLinearUnitVariable = 20531; // $LUNAME
constexpr uint16_t kLinearPrecision = 20529;    // $LUPREC
constexpr uint16_t kGridSpace = 20536;          // $GDSPACE
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr uint32_t kBrushColourOfPen = 0xFFFFFFFBu; // -5

// Collects the vertices in list order so the fan test can index them; the pointers hold only until
// a vertex is deleted.
std::vector<Vertex*> VerticesOf(Graphic* graphic) {
    std::vector<Vertex*> vertices;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        vertices.push_back(v);
    }
    return vertices;
}

} // namespace

Graphic* DimNewChild(Graphic* dimension, uint8_t kind) {
    return erg::NewGeneratedChild(dimension, kind, true);
}

Graphic* DimNewLine(Graphic* dimension, uint32_t count) {
    Graphic* line = DimNewChild(dimension, GK_GROUP);
    if (!line) {
        return nullptr;
    }
    Vertex model = AsVertex({});
    DimSetChildVertexFlags(&model);
    // A failed growth still returns the child, with its pen bits untouched, so null means only
    // that no child was made.
    if (!erg::GrowVertices(line, count, model)) {
        return line;
    }
    Vertex* cursor = nullptr;
    bool first = true;
    for (Vertex* v = GraphicVertexFirst(line, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(line, &cursor, 0, 0xFFFF)) {
        // The model vertex carries no pen-down bit, so it is set here; the first vertex stays up
        // because no segment leads to it.
        SetPenDown(v, !first);
        first = false;
    }
    return line;
}

void DimNewTolerances(Graphic* dimension, uint32_t show, double plus, double minus, Graphic*& upper,
                      Graphic*& lower) {
    upper = lower = nullptr;
    if (!show) {
        return;
    }
    upper = DimNewChild(dimension, GK_TEXT);
    // Equal tolerances need one text, so lower stays null and callers must allow for that even
    // while show is set.
    if (DoubleVsDouble(&plus, &minus) != 0) {
        lower = DimNewChild(dimension, GK_TEXT);
    }
}

void DimMarkExtentsDirty(Graphic* dimension, std::initializer_list<Graphic*> children) {
    GraphicSetExtentsDirty(dimension, 1);
    for (Graphic* child : children) {
        if (child) {
            GraphicSetExtentsDirty(child, 1);
        }
    }
}

// This also clears each pen-down bit, so a graphic that should draw its segments needs them set
// again afterwards.
void DimSetChildVertexFlagsOfAll(Graphic* graphic) {
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        DimSetChildVertexFlags(v);
    }
}

Point DimTextPlace(Vertex* textPoint, Vertex* placedPoint, const Point& automatic) {
    // Must be decided before the next line overwrites the placed point, or a text the user moved
    // could no longer be told from an unmoved one.
    const bool moved = !VertexEqual(textPoint, placedPoint);
    PutXY(placedPoint, automatic);
    if (moved) {
        return At(textPoint);
    }
    PutXY(textPoint, automatic);
    return automatic;
}

int DimPointInTextBox(const Vertex* point, Graphic* text) {
    if (!point || !text || GraphicGetFields(text)->kind != GK_TEXT) {
        return 0;
    }
    std::vector<Vertex*> ring = VerticesOf(text);
    const std::size_t n = ring.size();
    if (n < 5) {
        return 0;
    }
    // Vertices 1 to N in ring order: the triangles (2, k, k + 1) for k = 3 .. N - 2.
    int inside = 0;
    // The index k counts from zero here, and the first and last vertices of the ring never take
    // part. With n = 6 the triangles are (1, 2, 3) and (1, 3, 4), which together cover the
    // four-sided figure 1-2-3-4.
    for (std::size_t k = 3; k + 2 <= n; ++k) {
        inside += VertexInTriangle(point, ring[1], ring[k - 1], ring[k]) ? 1 : 0;
    }
    // Parity rather than a plain hit: where triangles of a fan overlap, a point held by two of
    // them counts as outside.
    return inside % 2;
}

int DimAnyVertexInTextBox(Graphic* graphic, Graphic* text) {
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        if (DimPointInTextBox(v, text)) {
            return 1;
        }
    }
    return 0;
}

void DimHidePolyline(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        SetPenDown(v, false);
    }
    // Lifting the pens removes only the segments; without this a filled graphic would keep its
    // brush.
    GraphicSetBrushStyle(graphic, 0);
}

void DimTrimVertices(Graphic* graphic, uint32_t count) {
    erg::TrimVertices(graphic, count);
}

void DimSetChildVertexFlags(Vertex* vertex) {
    SetFlags(vertex, kChildLineSet, kChildLineClear);
}

int DimSetExtensionLine(Graphic* line, const Point& p, const Point& q, double offset, double extension) {
    const Point d = q - p;
    const double length = Length(d);
    // Coinciding points give no direction; the near-zero difference is kept as it is, which avoids
    // the division and leaves both ends practically at p and q.
    const Point u = length > kTiny ? d / length : d;
    const Point s = p + u * offset;
    const Point e = q + u * extension;
    Put(GraphicVertexAt(line, 0), s);
    // With p at 0, q at 1, offset 3 and extension 1 along a line, s is 3 and e is 2: the end lies
    // behind the start but still beyond p, so both vertices go to s. If a negative extension pulls
    // e back past p, the end is kept at e.
    Put(GraphicVertexAt(line, 1), Dot(u, e - s) < 0.0 && Dot(u, e - p) > 0.0 ? s : e);
    return 1;
}

int DimSwapVertices(Vertex* a, Vertex* b) {
    if (!a || !b) {
        return 0;
    }
    // A copy of the coordinates, since the next line overwrites a; z is exchanged too.
    const Point pa = At(a);
    Put(a, At(b));
    Put(b, pa);
    return 1;
}

double DimChordAngle(double radius, double chord) {
    // The squared distance from the centre to the chord. Radius 5 and chord 6 give 25 - 9 = 16, so
    // the angle is 2 * atan2(3, 4), about 1.287 radians. A chord equal to the diameter leaves 0
    // and so returns 0 below.
    const double h2 = radius * radius - chord * chord / 4.0;
    if (h2 <= 0.0) {
        return 0.0;
    }
    double t = 2.0 * std::atan2(chord / 2.0, std::sqrt(h2));
    // Reached with a negative chord, whose angle is turned into the rest of the circle: chord -6
    // in radius 5 gives about 4.996.
    if (t < 0.0) {
        t += kTwoPi;
    }
    return t;
}

void DimSetPolarPoint(Vertex* vertex, const Point& centre, double distance, double angle) {
    if (vertex) {
        VertexSet(vertex, centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle), vertex->z);
    }
}

double DimSnapStepToFraction(Table* variables, double step) {
    const uint16_t system = UnitsGetLinearSystem(variables);
    int32_t grid = 0;
    int32_t precision = 4;
    // A grid setting of 1 fixes the fraction at sixteenths whatever the precision variable says; a
    // precision that cannot be read gives sixteenths as well.
    if (TableGetIntVar(variables, kGridSpace, &grid) && grid == 1) {
        precision = 4;
    } else if (!TableGetIntVar(variables, kLinearPrecision, &precision)) {
        precision = 4;
    }
    if (system != 4 && system != 5) {
        return step;
    }
    precision = std::min(precision, 15);
    // A precision of 0 or less leaves whole units only.
    const double d = precision <= 0 ? 1.0 : std::ldexp(1.0, precision);
    double whole = std::floor(step);
    // Rounds the fractional part to the nearest 1/d. In sixteenths, 0.3 gives 4.8 + 0.5, cut to 5,
    // so the step becomes 0.3125.
    double k = std::trunc((step - whole) * d + 0.5);
    // The fraction rounded up to a full unit: 0.99 in sixteenths gives 16, which is carried to
    // make 1.0.
    if (k == d) {
        whole += 1.0;
        k = 0.0;
    }
    return whole + k / d;
}

double DimRoundValue(double value, double step, Table* variables) {
    if (step == 0.0) { // true for both zeros: only the sign bit may be set
        return value;
    }
    const double snapped = DimSnapStepToFraction(variables, step);
    // Snapping can turn a small step into zero, as 0.02 does in sixteenths; the value then stays
    // unrounded instead of being divided by zero.
    if (snapped == 0.0) {
        return value;
    }
    // Finds the multiple at or below the value, then moves up one step from the halfway point on.
    // With step 0.5, 7.3 has low 7.0 and becomes 7.5; because floor is used, -7.25 goes up to
    // -7.0, not away from zero.
    const double low = std::floor(value / snapped) * snapped;
    return low + 0.5 * snapped <= value ? low + snapped : low;
}

void DimMarkGenerated(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    // A graphic that is not generated keeps its vertex flags, but its children are still visited,
    // so generated ones further down are reached.
    if (GraphicGetFields(graphic)->flags & GF_GENERATED) {
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            SetFlags(v, VF_OUTLINE, 0);
        }
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL | GF_GENERATED); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL | GF_GENERATED)) {
        DimMarkGenerated(child);
    }
}

uint32_t DimSetAllVertices(Graphic* graphic, uint32_t count, const Point& point) {
    if (!graphic) {
        return 0;
    }
    DimTrimVertices(graphic, count);
    erg::GrowVertices(graphic, count, AsVertex(point));
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        // Vertices that survived the trim still hold old coordinates and flags, so they are
        // rewritten along with the new ones.
        Put(v, point);
        SetFlags(v, 0x10 | 0x20, VF_PEN_DOWN | VF_LINK | 0x80);
    }
    return count;
}

namespace {

// Places the arrowhead's vertex with its pen-down and link bits.
void Place(Graphic* arrowhead, int index, const Point& p, bool penDown, bool link) {
    Vertex* v = GraphicVertexAt(arrowhead, index);
    Put(v, p);
    // Only these two bits are replaced; the others stay as DimSetAllVertices left them, which is
    // why that call has to come first.
    SetFlags(v, static_cast<uint16_t>((penDown ? VF_PEN_DOWN : 0) | (link ? VF_LINK : 0)), VF_PEN_DOWN | VF_LINK);
}

void Fill(Graphic* arrowhead) {
    GraphicSetBrushStyle(arrowhead, 1);
    GraphicSetBrushColor(arrowhead, kBrushColourOfPen);
    GraphicGetFields(arrowhead)->closed = 1;
}

} // namespace

Point DimBuildArrowhead(Graphic* arrowhead, const Point& tail, const Point& tip, double size, uint32_t style,
                        double tickExtension, int sizeCheck) {
    if (!arrowhead) {
        return tip;
    }
    const Point d{tip.x - tail.x, tip.y - tail.y, 0.0};
    const double length = LengthXY(d);
    // With sizeCheck and size 0.18 the line must be at least 0.27 long to get an arrowhead. The
    // zero-length test also protects the division by length below.
    if (style == kArrowNone || length == 0.0 || (sizeCheck && 1.5 * size > length)) {
        DimSetAllVertices(arrowhead, 1, tip);
        return tip;
    }
    // The graphic may have been filled and closed by an earlier build, so both are reset before
    // the style decides.
    GraphicSetBrushStyle(arrowhead, 0);
    GraphicGetFields(arrowhead)->closed = 0;
    const Point u = d / length;
    const Point back = tip - u * size;
    const Point left{-u.y, u.x, 0.0};
    const Point right{u.y, -u.x, 0.0};
    if (style >= kArrowFilled15 && style <= kArrowClosed30) {
        // Half the width at the base: size 0.18 gives 0.0234 for styles 1 to 3 and 0.03 for styles
        // 4 to 6.
        const double half = style <= kArrowClosed15 ? 0.13 * size : size / 6.0;
        const bool filled = IsFilledArrow(style);
        const bool open = style == kArrowOpen15 || style == kArrowOpen30;
        DimSetAllVertices(arrowhead, 5, tip);
        Place(arrowhead, 0, back, false, false);
        // Unless the head is filled, this segment from back to tip is drawn by the arrowhead
        // itself, because the dimension line stops at back.
        Place(arrowhead, 1, tip, !filled, true);
        Place(arrowhead, 2, back + left * half, true, true);
        // Pen up for the open styles leaves out the base between the two barbs; the last segment
        // then draws only the right barb.
        Place(arrowhead, 3, back + right * half, !open, true);
        Place(arrowhead, 4, tip, true, true);
        if (filled) {
            Fill(arrowhead);
        }
        return back;
    }
    if (style >= kArrowFilled45 && style <= kArrowClosed45) {
        // The barbs start half a size behind the tip and spread half a size to each side, so each
        // edge runs at 45 degrees to the line. The stretch from back to middle is drawn for all
        // three styles.
        const Point middle = tip - u * (size / 2.0);
        DimSetAllVertices(arrowhead, 6, tip);
        Place(arrowhead, 0, back, false, false);
        Place(arrowhead, 1, middle, true, false);
        Place(arrowhead, 2, tip, style != kArrowFilled45, true);
        Place(arrowhead, 3, middle + left * (size / 2.0), true, true);
        Place(arrowhead, 4, middle + right * (size / 2.0), style != kArrowOpen45, true);
        Place(arrowhead, 5, tip, true, true);
        if (style == kArrowFilled45) {
            Fill(arrowhead);
        }
        return back;
    }
    if (style == kArrowTick) {
        const double root2 = std::sqrt(2.0);
        // The line direction turned 45 degrees anticlockwise: (1, 0) becomes about (0.707, 0.707).
        // The stroke reaches size to both sides of the tip, twice size in all.
        const Point r{(u.x - u.y) / root2, (u.x + u.y) / root2, 0.0};
        const Point join = tip + u * tickExtension;
        DimSetAllVertices(arrowhead, 4, tip);
        Place(arrowhead, 0, tip + r * size, false, false);
        Place(arrowhead, 1, tip, true, true);
        Place(arrowhead, 2, tip - r * size, true, true);
        // A pen-up vertex draws nothing; it only records the join point, which lies past the tip
        // when the extension is positive.
        Place(arrowhead, 3, join, false, false);
        return join;
    }
    // A style number above the known ones ends here with the vertices unchanged but the brush and
    // closed mark already reset.
    return tip;
}

void DimColourArrowhead(Graphic* arrowhead, uint32_t colour) {
    GraphicSetPenColor(arrowhead, colour);
    GraphicSetBrushColor(arrowhead, colour);
}

void DimClipArrowhead(DimTextBlock& block, Graphic* arrowhead, uint32_t style) {
    if (IsFilledArrow(style)) {
        block.HideIfOverlapping(arrowhead);
    } else {
        block.SplitAtBox(arrowhead);
    }
}

double DimShownValue(Graphic* dimension, double measured, ValueKind kind) {
    double value = kind == ValueKind::Angular ? measured * kDegreesPerRadian
                                              : measured * DimR8(dimension, kDimLfac, 1.0);
    // Rounding comes after conversion, so the step counts in shown units: a length of 2.6 with
    // factor 10 is 26, and a step of 5 in decimal units shows 25.
    return DimRoundValue(value, DimR8(dimension, kDimRnd, 0.0), erg::DrawingVariables(GraphicGetDrawing(dimension)));
}

std::string DimValueText(Graphic* dimension, double shown, ValueKind kind, const char* prefix) {
    // The dimension's own text wins outright and is returned without the prefix.
    std::string own = DimOwnText(dimension);
    if (!own.empty()) {
        return own;
    }
    // The prefix length is taken off the buffer size so that prefix and number together stay
    // within 256 bytes.
    const std::size_t reserved = prefix ? std::strlen(prefix) : 0;
    char buffer[256] = "";
    const int32_t size = static_cast<int32_t>(sizeof buffer - reserved);
    Drawing* drawing = GraphicGetDrawing(dimension);
    if (DimInt(dimension, kDimAun, 0) == 0) {
        UnitsNumericToTextEx(erg::DrawingVariables(drawing), kLinearUnitVariable, kLinearUnitVariable, shown,
                             buffer, size, nullptr, 0);
        if (kind == ValueKind::Angular) {
            const std::size_t length = std::strlen(buffer);
            // The degree sign is one byte (0xB0) and is added only when it and the terminator both
            // fit.
            if (length + 1 < static_cast<std::size_t>(size)) {
                buffer[length] = '\xB0';
                buffer[length + 1] = '\0';
            }
        }
    } else if (kind == ValueKind::Angular) {
        // The shown angle is already in degrees and rounded, so it is turned back into radians for
        // this call.
        DrawingStdAngleToText(drawing, shown * kRadiansPerDegree, buffer, size, 1);
    } else {
        DrawingStdNumericToTextEx(drawing, shown, buffer, size, 0, kLinearUnitVariable);
    }
    return std::string(prefix ? prefix : "") + buffer;
}

} // namespace kddim
