// Text graphics: the six-vertex box, its measures and repairs, justification and natural width.
#include "kddb/Text.h"

#include "GeometryInternal.h"
#include "TextInternal.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/TextEngine.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An absolute threshold used on lengths, products and squared lengths alike. Against a squared
// length it cuts off at about 3.2e-4 units, not 1e-7.
constexpr double kLeast = 1e-7;
// Vertex 0 is the anchor, 1 the top left, 2 the bottom left, 3 the bottom right and 4 the top
// right. Vertex 5 repeats vertex 1 to close the outline, so whoever moves vertex 1 must move 5 as
// well.
constexpr int32_t kBoxVertices = 6;
constexpr size_t kLineLimit = 255;
constexpr double kMeasureHeight = 1000.0; // strings are measured in a font this many units high

// Vertex flags of the box: the anchor stands alone, the outline is drawn from vertex 1 to 5.
constexpr uint16_t kAnchorClear = VF_PEN_DOWN | VF_OUTLINE | VF_SNAP | VF_LINK | VF_SELECTOR;
constexpr uint16_t kTopLeftSet = VF_OUTLINE | VF_LINK;
constexpr uint16_t kTopLeftClear = VF_PEN_DOWN | VF_SNAP | VF_SELECTOR;
constexpr uint16_t kOutlineSet = VF_PEN_DOWN | VF_OUTLINE | VF_LINK;
constexpr uint16_t kOutlineClear = VF_SNAP | VF_SELECTOR;

struct Point3 {
    double x = 0, y = 0, z = 0;
};

Point3 operator+(Point3 a, Point3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 operator-(Point3 a, Point3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 operator*(double k, Point3 a) {
    return {k * a.x, k * a.y, k * a.z};
}
double Dot(Point3 a, Point3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(Point3 a) {
    return std::sqrt(Dot(a, a));
}

bool Same(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

// A null graphic counts as having no vertices, so the callers' count checks reject null too.
int32_t VertexCountOf(const Graphic* graphic) {
    return graphic ? static_cast<int32_t>(GraphicVertexCount(graphic, 0, 0xFFFF)) : 0;
}

// The box vertices of a six-vertex text (false otherwise).
struct Box {
    // These point at the graphic's own vertices: Set changes the graphic at once, while At hands
    // out a copy. Code that needs old positions must copy them before the first Set, and the
    // pointers must be fetched again after vertices are added or removed.
    Vertex* v[kBoxVertices] = {};
    Point3 At(int i) const { return {v[i]->x, v[i]->y, v[i]->z}; }
    void Set(int i, Point3 p) { VertexSet(v[i], p.x, p.y, p.z); }
};

// Exactly six vertices are required, not at least six. After a false answer the box may be partly
// filled and must not be used.
bool BoxOf(const Graphic* graphic, Box& box) {
    if (VertexCountOf(graphic) != kBoxVertices) {
        return false;
    }
    for (int i = 0; i < kBoxVertices; ++i) {
        box.v[i] = GraphicVertexAt(graphic, i);
        if (!box.v[i]) {
            return false;
        }
    }
    return true;
}

Point3 Transformed(const Vertex* v, const Matrix* matrix) {
    Point3 p{v->x, v->y, v->z};
    if (matrix) {
        kddb::TransformPoint(matrix, p.x, p.y, p.z);
    }
    return p;
}

// The string of the graphic, at most 255 characters.
std::string StringOf(const Graphic* graphic) {
    // Zeroed first, so that the result is an empty string if nothing gets written.
    char buffer[kLineLimit + 1] = {};
    GraphicGetInfoString(graphic, buffer, sizeof buffer);
    return buffer;
}

// At least 1, because line heights are found by dividing the box height by this number.
int32_t LinesOf(const Graphic* graphic) {
    int32_t lines = kddb::TextCountLines(StringOf(graphic).c_str());
    return lines < 1 ? 1 : lines;
}

// The natural width of the graphic's string in its own face, style and code.
double NaturalWidthOf(const Graphic* graphic, double lineHeight, double angle) {
    char face[256] = {};
    GraphicGetTextFont(graphic, face, sizeof face);
    return kddb::TextNaturalWidth(lineHeight, angle, face, GraphicGetTextStyle(graphic),
                                  StringOf(graphic).c_str(), GraphicGetTextFormat(graphic));
}

// Scales the points about the centre by k.
Point3 About(Point3 centre, Point3 p, double k) {
    return centre + k * (p - centre);
}

// Stretches a box that is not axis-parallel from `current` to `target` along its sides (a1, a2) and
// (b1, b2), each about the point level with the anchor; a box of no length grows to the target.
void StretchSides(Box& box, Point3 anchor, int a1, int a2, int b1, int b2, double current, double target) {
    Point3 pa1 = box.At(a1), pa2 = box.At(a2), pb1 = box.At(b1), pb2 = box.At(b2);
    Point3 d = pa2 - pa1;
    double q = Dot(d, d);
    // The anchor's foot on the first side, as a fraction of that side. With f = 0.5 and k = 2 the
    // ends move from 0 and 1 to -0.5 and 1.5. The second side reuses f and d, which presumes that
    // both sides are parallel and equally long.
    double f = q > kLeast ? Dot(anchor - pa1, d) / q : 1.0;
    Point3 pivotA = pa1 + f * d;
    Point3 pivotB = pb1 + f * d;
    double c = current;
    double n = target;
    if (c <= kLeast) {
        // A divisor of 1 stands in for a length near zero, which keeps k finite.
        c = 1.0;
        n = n <= kLeast ? 1.0 : n;
    }
    double k = n / c;
    box.Set(a1, About(pivotA, pa1, k));
    box.Set(a2, About(pivotA, pa2, k));
    box.Set(b1, About(pivotB, pb1, k));
    box.Set(b2, About(pivotB, pb2, k));
    // Must follow the move of vertex 1, or the outline would close on the old corner.
    box.Set(5, box.At(1));
}

} // namespace

namespace kddb {

double TextNaturalWidth(double lineHeight, double angle, const char* face, uint16_t style, const char* string,
                        uint16_t code) {
    if (!string || !*string || std::fabs(lineHeight) <= kLeast) {
        return 0.0;
    }
    // Maps one line height to 1000 units: a line height of 2.5 gives a scale of 400. The setup has
    // to come before the measuring call, which works through the current mapping.
    double scale = kMeasureHeight / lineHeight;
    if (!TextEngineSetup(0.0, 0.0, scale, scale)) {
        return 0.0;
    }
    return TextEngineWidthOf(lineHeight, angle, 0.0, 0.0, 0.0, face, style, string, code);
}

double TextGetLineHeight(Graphic* text) {
    // TextGetH without a matrix may rewrite the box, so even this getter can change the graphic. A
    // box 6 high with three lines gives 2.
    double height = TextGetH(text, nullptr) / LinesOf(text);
    return height < kLeast ? kLeast : height;
}

void TextSetLineHeight(Graphic* text, double lineHeight, int32_t uniform) {
    Box box;
    if (!BoxOf(text, box)) {
        return;
    }
    double h = lineHeight < kLeast ? kLeast : lineHeight;
    Point3 anchor = box.At(0);
    double current = Length(box.At(2) - box.At(1));
    double target = LinesOf(text) * h;
    // A box of almost no height never leaves here, so that it still gets opened further down.
    if (std::fabs(current) > kLeast && Same(target, current)) {
        return;
    }
    if (std::fabs(current) > kLeast && std::fabs(target) > kLeast) {
        // The target covers all lines: a two-line box 4 high given a line height of 3 has a target
        // of 6, so k is 1.5.
        double k = target / current;
        Vertex factors{};
        factors.x = uniform ? k : 1.0;
        factors.y = k;
        factors.z = uniform ? 0.0 : 1.0;
        // Vertex 0 is the pivot, so the anchor keeps its place while the corners move around it.
        Matrix* scale = MatrixScale(nullptr, &factors, box.v[0]);
        GraphicTransform(text, scale, 0, 0);
        MatrixDispose(&scale);
        return;
    }
    Point3 p1 = box.At(1), p2 = box.At(2), p4 = box.At(4);
    // Reached only when the present or the wanted height is near zero, where no useful ratio
    // exists, so the corners are placed directly.
    if (std::fabs(p1.y - p4.y) <= kLeast || std::fabs(p1.x - p4.x) <= kLeast) {
        bool horizontal = std::fabs(p1.y - p4.y) <= kLeast;
        // Below and above the anchor, along y for an upright box and along x for a turned one.
        double below = horizontal ? anchor.y - p2.y : p2.x - anchor.x;
        double above = horizontal ? p1.y - anchor.y : anchor.x - p1.x;
        double factor = current > kLeast ? target / current : target + 1.0;
        below *= factor;
        above *= factor;
        // With the anchor level with a flat box both distances stay 0 whatever the factor. For a
        // target of 5, below becomes 5 and above stays 0, so the top side remains at the anchor
        // and the box opens downwards.
        if (current <= kLeast && std::fabs(below * above) <= kLeast) {
            below = target;
        }
        for (int i : {1, 4, 5}) {
            Point3 p = box.At(i);
            (horizontal ? p.y : p.x) = horizontal ? anchor.y + above : anchor.x - above;
            box.Set(i, p);
        }
        for (int i : {2, 3}) {
            Point3 p = box.At(i);
            (horizontal ? p.y : p.x) = horizontal ? anchor.y - below : anchor.x + below;
            box.Set(i, p);
        }
    } else {
        StretchSides(box, anchor, 1, 2, 4, 3, current, target); // the left and right sides
    }
    // TextRegen clears this mark when it gets through; if it finds no height or no box, the text
    // stays dirty.
    GraphicSetDirty(text, 1);
    TextRegen(text);
}

void TextSetText(Graphic* text, const char* string) {
    // Must be read before the new string is stored, since the line count comes from the string. A
    // one-line box 2 high that receives two lines keeps h = 2 and grows to 4; read afterwards, h
    // would be 1 and the height would not change.
    double h = TextGetLineHeight(text);
    GraphicSetInfoString(text, string);
    TextSetLineHeight(text, h, 0);
}

void TextRegen(Graphic* text) {
    // Called first for its repairs as well as its answer, so the corners copied below are already
    // unmirrored and squared.
    double height = TextGetH(text, nullptr);
    Box box;
    if (height == 0.0 || !BoxOf(text, box)) {
        return;
    }
    Point3 anchor = box.At(0), p1 = box.At(1), p2 = box.At(2), p4 = box.At(4);
    double current = Length(p2 - box.At(3));
    double target = current;
    // Only a width of exactly zero is replaced by the natural width. Any other width is kept, even
    // if the string has changed; TextUpdateBox adapts the width to a new string.
    if (current == 0.0) {
        target = NaturalWidthOf(text, height / LinesOf(text), TextGetA(text, nullptr));
    }
    if (std::fabs(current) > kLeast && Same(target, current)) {
        GraphicSetDirty(text, 0);
        return;
    }
    // When vertices 1 and 4 coincide both tests hold and the box is taken as horizontal, which
    // agrees with TextGetA answering 0 for a base line without length.
    if (std::fabs(p1.y - p4.y) <= kLeast || std::fabs(p1.x - p4.x) <= kLeast) {
        bool horizontal = std::fabs(p1.y - p4.y) <= kLeast;
        double before = horizontal ? anchor.x - p1.x : anchor.y - p1.y;
        double after = horizontal ? p4.x - anchor.x : p4.y - anchor.y;
        double factor = current > kLeast ? target / current : target + 1.0;
        before *= factor;
        after *= factor;
        // If the left side and the anchor are both at x = 10 and the natural width is 30, both
        // distances are 0; after becomes 30, so the text extends from 10 to 40.
        if (current <= kLeast && std::fabs(before * after) <= kLeast) {
            after = target;
        }
        for (int i : {1, 2, 5}) {
            Point3 p = box.At(i);
            (horizontal ? p.x : p.y) = (horizontal ? anchor.x : anchor.y) - before;
            box.Set(i, p);
        }
        for (int i : {3, 4}) {
            Point3 p = box.At(i);
            (horizontal ? p.x : p.y) = (horizontal ? anchor.x : anchor.y) + after;
            box.Set(i, p);
        }
    } else {
        StretchSides(box, anchor, 1, 4, 2, 3, current, target); // the top and bottom sides
    }
    GraphicSetDirty(text, 0);
}

double TextGetTopLeftX(const Graphic* text, const Matrix* matrix) {
    // Only vertex 1 is read, so a full box is not required, and the corner is given as stored,
    // without the repairs of TextGetH.
    const Vertex* v = VertexCountOf(text) >= 2 ? GraphicVertexAt(text, 1) : nullptr;
    return v ? Transformed(v, matrix).x : 0.0;
}

double TextGetTopLeftY(const Graphic* text, const Matrix* matrix) {
    const Vertex* v = VertexCountOf(text) >= 2 ? GraphicVertexAt(text, 1) : nullptr;
    return v ? Transformed(v, matrix).y : 0.0;
}

} // namespace kddb

using namespace kddb;

// Builds the box from its bottom-left corner, given by point, with width along the angle and
// lineHeight for each line. A width of 0 asks for the natural width. Answers 1 once the box is
// set, else 0.
KDDB_API int32_t TextSetVWHAEx(Graphic* graphic, const Vertex* point, double width, double lineHeight,
                               double angle, const char* string) {
    if (!graphic) {
        return 0;
    }
    // Stored before the other arguments are checked, because the line count and natural width
    // below read it back. A call that answers 0 may therefore already have replaced the string.
    GraphicSetInfoString(graphic, string);
    // The last test turns away line heights from about 1e10 up, for which the measuring scale
    // would fall to 1e-7 or less.
    if (!point || std::fabs(lineHeight) <= kLeast || std::fabs(kMeasureHeight / lineHeight) <= kLeast) {
        return 0;
    }
    double boxHeight = lineHeight * LinesOf(graphic);
    if (width == 0.0) {
        width = NaturalWidthOf(graphic, lineHeight, angle);
    }
    while (VertexCountOf(graphic) < kBoxVertices) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        if (!GraphicVertexAdd(graphic, &v)) {
            return 0;
        }
    }
    // Vertices beyond the box would leave a text that no routine can read again.
    while (VertexCountOf(graphic) > kBoxVertices) {
        // The same index is read each time: the loop relies on a disposed vertex leaving the
        // graphic, so that the next extra one moves up.
        Vertex* extra = GraphicVertexAt(graphic, kBoxVertices);
        VertexDispose(&extra);
    }
    GraphicSetExtentsDirty(graphic, 1);
    Box box;
    if (!BoxOf(graphic, box)) {
        return 0;
    }
    double c = std::cos(angle);
    double s = std::sin(angle);
    Point3 p{point->x, point->y, point->z};
    // At a right angle, with width 10 and box height 4, along is (0, 10) and up is (-4, 0).
    Point3 along{width * c, width * s, 0.0};
    Point3 up{-boxHeight * s, boxHeight * c, 0.0};
    Vertex* anchor = box.v[0];
    prVertexSetSomeFlags(anchor, 0, kAnchorClear);
    // Only z comes from the point. The anchor keeps its own x and y, so the box can be placed
    // apart from it; TextExternalJustify brings the two together.
    VertexSet(anchor, anchor->x, anchor->y, p.z);
    prVertexSetSomeFlags(box.v[1], kTopLeftSet, kTopLeftClear | kTopLeftSet);
    for (int i = 2; i < kBoxVertices; ++i) {
        prVertexSetSomeFlags(box.v[i], kOutlineSet, kOutlineClear | kOutlineSet);
    }
    box.Set(1, p + up);
    box.Set(2, p);
    box.Set(3, p + along);
    box.Set(4, p + along + up);
    box.Set(5, p + up);
    GraphicSetDirty(graphic, 0);
    return 1;
}

// With a matrix this only measures transformed copies. Without one it also repairs the stored box,
// turning a mirrored one over and squaring a sheared one, which is why the graphic is not const.
KDDB_API double TextGetH(Graphic* graphic, const Matrix* matrix) {
    Box box;
    if (!BoxOf(graphic, box)) {
        return 0.0;
    }
    if (matrix) {
        Point3 v2 = Transformed(box.v[2], matrix);
        Point3 u = Transformed(box.v[1], matrix) - v2;
        Point3 b = Transformed(box.v[3], matrix) - v2;
        double length = std::hypot(b.x, b.y);
        // The distance of vertex 1 from the base line, not the length of the side: for a base from
        // (0, 0) to (10, 0) and a corner at (3, 4) it is 40 / 10 = 4, though the side is 5 long.
        return length > 0.0 ? std::fabs(u.x * b.y - u.y * b.x) / length : std::hypot(u.x, u.y);
    }
    Point3 u = box.At(1) - box.At(2);
    Point3 b = box.At(3) - box.At(2);
    // An upright box has u = (0, h) and b = (w, 0), which makes this -h * w. A positive value
    // means that top and bottom are exchanged.
    if (u.x * b.y - u.y * b.x > 0.0) {
        // Mirrored: the top-left corner lies on the clockwise side of the base line.
        Point3 old2 = box.At(2), old3 = box.At(3), old4 = box.At(4), old5 = box.At(5);
        box.Set(1, old2);
        box.Set(2, old5);
        box.Set(3, old4);
        box.Set(4, old3);
        box.Set(5, old2);
        u = box.At(1) - box.At(2);
        b = box.At(3) - box.At(2);
    }
    double length = std::hypot(b.x, b.y);
    // Without a base line there is nothing to square against, so the side's own length serves as
    // the height.
    if (length <= 0.0) {
        return std::hypot(u.x, u.y);
    }
    double height = std::fabs(u.x * b.y - u.y * b.x) / length;
    double heightSquared = height * height;
    double uSquared = u.x * u.x + u.y * u.y;
    if (!Same(heightSquared, uSquared)) {
        // Sheared: move the left side square above the base line, through the anchor's foot.
        double k = height / length;
        // The step from the present side to one square on the base line. With b = (10, 0) and u =
        // (3, 4), k is 0.4 and d is (-3, 0), so the corners slide along the base line and the
        // height stays 4.
        Point3 d{-k * b.y - u.x, k * b.x - u.y, 0.0};
        Point3 t1 = box.At(1) + d;
        Vertex top{};
        top.x = t1.x;
        top.y = t1.y;
        top.z = t1.z;
        double t = 0.0;
        Perpendicular(box.v[0], &top, box.v[2], &t, nullptr);
        // No foot could be found for the anchor; the shear is left in and the height is reported
        // as 0, on which TextRegen gives up.
        if (t == DBL_MAX) {
            return 0.0;
        }
        // The shift is shared out by t: the top moves by t * d and the bottom by (t - 1) * d. In
        // the example above t = 0.5 brings both left corners to x = 1.5, while t = 1 moves the top
        // alone to x = 0.
        if (std::fabs(t) > kLeast) {
            box.Set(1, box.At(1) + t * d);
            box.Set(4, box.At(4) + t * d);
            box.Set(5, box.At(1));
        }
        if (!Same(t, 1.0)) {
            box.Set(2, box.At(2) + (t - 1.0) * d);
            box.Set(3, box.At(3) + (t - 1.0) * d);
        }
    }
    return height;
}

KDDB_API double TextGetW(const Graphic* graphic, const Matrix* matrix) {
    if (VertexCountOf(graphic) < 3) {
        return 0.0;
    }
    // Measured along the base side and including z, whereas TextGetH uses x and y only.
    return Length(Transformed(GraphicVertexAt(graphic, 3), matrix) -
                  Transformed(GraphicVertexAt(graphic, 2), matrix));
}

KDDB_API double TextGetA(const Graphic* graphic, const Matrix* matrix) {
    if (VertexCountOf(graphic) < 3) {
        return 0.0;
    }
    Point3 b =
        Transformed(GraphicVertexAt(graphic, 3), matrix) - Transformed(GraphicVertexAt(graphic, 2), matrix);
    // In radians, from the direction of the base side; a base running straight up gives pi / 2. A
    // base without length has no direction and counts as angle 0.
    return b.x == 0.0 && b.y == 0.0 ? 0.0 : std::atan2(b.y, b.x);
}

KDDB_API int32_t TextGetText(const Graphic* graphic, char* buffer, int32_t size) {
    return GraphicGetInfoString(graphic, buffer, size);
}

KDDB_API void TextExternalJustify(Graphic* graphic, uint16_t code) {
    Box box;
    if (!BoxOf(graphic, box)) {
        return;
    }
    Point3 anchor = box.At(0);
    // Half the width and half the height, so that the justification values 0, 1 and 2 work
    // directly as multipliers below.
    double w = Length(box.At(1) - box.At(4)) / 2.0;
    double e = Length(box.At(1) - box.At(2)) / 2.0;
    double a = TextGetA(graphic, nullptr);
    Point3 x{w * std::cos(a), w * std::sin(a), 0.0};
    Point3 y{-e * std::sin(a), e * std::cos(a), 0.0};
    int horizontal = code & 0x3;
    int vertical = (code >> 2) & 0x3;
    Point3 top = box.At(1);
    // For a box 10 wide and 4 high, code 9 gives horizontal 1 and vertical 2, which puts the top
    // left at (-5, 4) from the anchor: centred, with the base at anchor level. If either part is
    // 3, vertex 1 stays where it is.
    if (horizontal < 3 && vertical < 3) {
        top = anchor - static_cast<double>(horizontal) * x + static_cast<double>(vertical) * y;
    }
    top.z = anchor.z;
    box.Set(1, top);
    box.Set(5, top);
    // The remaining corners are derived from vertex 1, so the box comes out rectangular even if it
    // was sheared before.
    box.Set(2, top - 2.0 * y);
    box.Set(3, top - 2.0 * y + 2.0 * x);
    box.Set(4, top + 2.0 * x);
    GraphicSetDirty(graphic, 0);
}

// Refits the box of text to its string while keeping the stretch that previous had. The factor is
// taken from the width of previous, so text must still have that same width on entry.
KDDB_API void TextUpdateBox(Graphic* text, Graphic* previous) {
    if (VertexCountOf(text) < 3 || VertexCountOf(previous) < 3) {
        return;
    }
    // The measuring work space; without it the box stays as it is.
    void* work = KDDBmalloc(1024);
    if (!work) {
        return;
    }
    double h = TextGetLineHeight(previous);
    double angle = TextGetA(text, nullptr);
    // Both strings are measured at the line height of previous, so the ratio reflects the strings
    // and not a difference in size.
    double m1 = NaturalWidthOf(text, h, angle);
    double m0 = NaturalWidthOf(previous, h, TextGetA(previous, nullptr));
    double previousWidth = TextGetW(previous, nullptr);
    // If previous was 30 wide with a natural width of 20, and the new string's natural width is
    // 40, the target is 40 / 20 * 30 = 60. Without an old natural width the new one is used
    // unstretched.
    double target = std::fabs(m0) > kLeast ? m1 / m0 * previousWidth : m1;
    if (std::fabs(previousWidth) > kLeast && std::fabs(h) > kLeast && !Same(target, previousWidth)) {
        // The top-left corner is the pivot, so the text grows or shrinks away from its left side.
        const Vertex* corner = GraphicVertexAt(text, 1);
        Vertex centre{};
        centre.x = corner->x;
        centre.y = corner->y;
        Vertex factors{};
        factors.x = target / previousWidth;
        factors.y = 1.0;
        factors.z = 1.0;
        // The base line is turned onto the x axis, stretched there and turned back. Scaling x on a
        // slanted box directly would shear it and change its height.
        Matrix* turn = MatrixRotateZ(nullptr, -angle, &centre);
        Matrix* scaled = MatrixScale(turn, &factors, &centre);
        Matrix* back = MatrixRotateZ(scaled, angle, &centre);
        GraphicTransform(text, back, 0, 0);
        MatrixDispose(&turn);
        MatrixDispose(&scaled);
        MatrixDispose(&back);
    }
    KDDBfree(work);
}

KDDB_API double TextGetXScale(Graphic* graphic) {
    if (StringOf(graphic).empty()) {
        return 0.0;
    }
    // A box 30 wide around a string with a natural width of 20 gives 1.5. The line height call may
    // repair the box, so the width is read only after it.
    double natural = NaturalWidthOf(graphic, TextGetLineHeight(graphic), TextGetA(graphic, nullptr));
    return natural == 0.0 ? 0.0 : TextGetW(graphic, nullptr) / natural;
}
