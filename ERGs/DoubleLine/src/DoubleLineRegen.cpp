// The outline of a double line: the left side from the start to the end, across the end, back
// along the right side and across the start, or for a closed reference line the left and the right
// ring; then the gaps cut into it.
#include "DoubleLineMethod.h"

#include "erg/GeneratedChildren.h"

#include "kddb/DoubleLine.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <optional>
#include <vector>

namespace kddbl {

namespace {

using erg::Point;

constexpr double kTiny = 1e-7;
// The cosine of 1 degree: a turn sharper than 178 degrees doubles the line back.
const double kReversalCosine = std::cos(3.14159265358979323846 / 180.0);

// Vertex flags of the reference line (it draws nothing) and of the outline.
constexpr uint16_t kReferenceSet = 0x80 | 0x20 | 0x10;
constexpr uint16_t kReferenceClear = 0x40 | VF_PEN_DOWN;
constexpr uint16_t kOutlineFlags = 0x40 | 0x20 | 0x10;

Point LeftNormal(const Point& u) {
    return {-u.y, u.x, 0.0};
}

// The intersection parameter along the infinite line a-b with the infinite line c1-c2; none when
// they run parallel.
std::optional<double> LineParameter(const Point& a, const Point& b, const Point& c1, const Point& c2) {
    const Vertex va = erg::AsVertex(a), vb = erg::AsVertex(b), vc1 = erg::AsVertex(c1),
                 vc2 = erg::AsVertex(c2);
    double t = std::nan("");
    double u = std::nan("");
    SegmentsIntersection(&va, &vb, &vc1, &vc2, &t, &u);
    if (std::isnan(t)) {
        return std::nullopt;
    }
    return t;
}

// One vertex of the outline as it is built.
struct OutlineVertex {
    Point at;
    bool penDown;
};

// The outline as it grows: vertices are appended, or inserted after the anchor, the place where
// the left side meets the right side (a list, so that long lines insert in constant time).
class OutlineBuilder {
public:
    using Position = std::list<OutlineVertex>::iterator;

    bool Empty() const { return vertices_.empty(); }
    Position Anchor() const { return anchor_; }
    void SetAnchor(Position at) { anchor_ = at; }
    // Appends and answers the new vertex.
    Position Append(const Point& at, bool penDown) {
        return vertices_.insert(vertices_.end(), {at, penDown});
    }
    // Inserts after the anchor and makes the new vertex the anchor.
    void InsertAfterAnchor(const Point& at, bool penDown) {
        anchor_ = vertices_.insert(vertices_.empty() ? vertices_.end() : std::next(anchor_), {at, penDown});
    }
    std::list<OutlineVertex>& Vertices() { return vertices_; }

private:
    std::list<OutlineVertex> vertices_;
    Position anchor_ = vertices_.end();
};

// The first corner of an outline: A then B, the appended A being the anchor; a reversal appends
// A, B, A, B with the first B as the anchor.
void AppendFirst(OutlineBuilder& outline, const SidePoints& corner, bool leftPen, bool reversal) {
    outline.SetAnchor(outline.Append(corner.left, leftPen));
    const OutlineBuilder::Position right = outline.Append(corner.right, true);
    if (reversal) {
        outline.Append(corner.left, true);
        outline.Append(corner.right, true);
        outline.SetAnchor(right);
    }
}

// A further corner: A and B after the anchor, A the new anchor; a reversal inserts A, B, A, B with
// the first B as the anchor.
void InsertCorner(OutlineBuilder& outline, const SidePoints& corner, bool reversal) {
    if (outline.Empty()) {
        AppendFirst(outline, corner, true, reversal);
        return;
    }
    outline.InsertAfterAnchor(corner.left, true);
    const OutlineBuilder::Position left = outline.Anchor();
    outline.InsertAfterAnchor(corner.right, true);
    if (!reversal) {
        outline.SetAnchor(left);
        return;
    }
    const OutlineBuilder::Position right = outline.Anchor();
    outline.InsertAfterAnchor(corner.left, true);
    outline.InsertAfterAnchor(corner.right, true);
    outline.SetAnchor(right);
}

bool CutLineOf(Graphic* line, Vertex* end, Point& c1, Point& c2) {
    Vertex a{}, b{};
    if (!DoubleLineGetCutLine(line, end, &a, &b)) {
        return false;
    }
    c1 = erg::At(&a);
    c2 = erg::At(&b);
    return true;
}

// One end of an open line at the vertex towards its neighbour: cut along the end's cut line when it
// has one that the line reaches (the cut line is then stored again through the side points and
// the vertex moved onto it), else plain with the slant (the cut line deleted).
bool OpenEnd(Graphic* line, Vertex* end, const Point& towards, const Offsets& offsets, double slant,
             const char* cutName, SidePoints& out) {
    Point c1, c2;
    if (CutLineOf(line, end, c1, c2)) {
        Point moved;
        if (CutEnd(offsets, erg::At(end), towards, c1, c2, moved, out)) {
            erg::Put(end, moved);
            const Vertex a = erg::AsVertex(out.left), b = erg::AsVertex(out.right);
            DoubleLineSetCutLine(line, end, &a, &b);
            return true;
        }
    }
    DoubleLineDeleteCutLine(line, cutName);
    return PlainEnd(offsets, erg::At(end), towards, slant, out);
}

void BuildOpen(Graphic* line, const std::vector<Vertex*>& ref, const Offsets& offsets, bool startCap,
               bool endCap, double startSlant, double endSlant, OutlineBuilder& outline) {
    const std::size_t n = ref.size();
    SidePoints corner{};
    bool started = OpenEnd(line, ref[0], erg::At(ref[1]), offsets, startSlant, "Start", corner);
    if (started) {
        AppendFirst(outline, corner, startCap, false);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        bool reversal = false;
        if (!Join(offsets, erg::At(ref[i - 1]), erg::At(ref[i]), erg::At(ref[i + 1]), corner, reversal)) {
            continue;
        }
        if (!started) {
            AppendFirst(outline, corner, startCap, false);
            started = true;
        } else {
            InsertCorner(outline, corner, reversal);
        }
    }
    // The end, seen from the last vertex: its left is the forward right.
    SidePoints end{};
    if (OpenEnd(line, ref[n - 1], erg::At(ref[n - 2]), offsets.Mirrored(), endSlant, "End", end)) {
        const SidePoints forward{end.right, end.left};
        if (outline.Empty()) {
            AppendFirst(outline, forward, startCap, false);
            return;
        }
        outline.InsertAfterAnchor(forward.left, true);
        outline.InsertAfterAnchor(forward.right, endCap);
    }
}

void BuildClosed(const std::vector<Vertex*>& ref, const Offsets& offsets, OutlineBuilder& outline) {
    const std::size_t n = ref.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Point before = erg::At(ref[i == 0 ? n - 2 : i - 1]);
        SidePoints corner{};
        bool reversal = false;
        if (!Join(offsets, before, erg::At(ref[i]), erg::At(ref[i + 1]), corner, reversal)) {
            continue;
        }
        InsertCorner(outline, corner, reversal);
    }
    if (outline.Empty()) {
        return;
    }
    // Close the left ring, then move to the start of the right ring.
    std::list<OutlineVertex>& vertices = outline.Vertices();
    vertices.front().penDown = false;
    const Point first = vertices.front().at;
    const Point last = vertices.back().at;
    outline.InsertAfterAnchor(first, true);
    outline.InsertAfterAnchor(last, false);
}

// Cuts the gaps into the outline; a gap the engine cannot apply is removed from the line.
void ApplyGaps(Graphic* line, Graphic* outline) {
    std::vector<Graphic*> gaps;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(line, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(line, &cursor, 0, GF_NORMAL)) {
        char info[8] = "";
        GraphicGetInfoString(child, info, sizeof info);
        if (child != outline && std::strncmp(info, "Gap", 3) == 0) {
            gaps.push_back(child);
        }
    }
    for (Graphic* gap : gaps) {
        const int32_t applied = GraphicVertexCount(gap, 0, 0xFFFF) == 3 ? DoubleLineMakeGap(outline, gap)
                                                                        : GraphicClipToGraphic(outline, gap);
        if (!applied) {
            GraphicDelete(line, gap);
            GraphicDispose(&gap);
        }
    }
}

} // namespace

Offsets Offsets::For(double width, uint32_t alignment) {
    switch (alignment) {
    case 0:
        return {width / 2, 1.0, 1.0};
    case 1:
        return {width / 2, 2.0, 0.0};
    case 2:
        return {width / 2, 0.0, 2.0};
    default:
        return {width / 2, 0.0, 0.0};
    }
}

bool PlainEnd(const Offsets& offsets, const Point& p, const Point& s, double slant, SidePoints& out) {
    const Point d = s - p;
    const double length = erg::LengthXY(d);
    if (length <= kTiny) {
        return false;
    }
    const Point u = Point{d.x, d.y, 0.0} / length;
    const Point v = (LeftNormal(u) - u * slant) * offsets.half;
    out.left = p + v * offsets.leftFactor;
    out.right = p - v * offsets.rightFactor;
    out.left.z = out.right.z = p.z;
    return true;
}

bool CutEnd(const Offsets& offsets, const Point& p, const Point& s, const Point& c1, const Point& c2,
            Point& movedP, SidePoints& out) {
    const Point d = s - p;
    const double length = erg::LengthXY(d);
    if (length <= kTiny) {
        return false;
    }
    const Point u = Point{d.x, d.y, 0.0} / length;
    const Point v = LeftNormal(u) * offsets.half;
    const Point left = p + v * offsets.leftFactor;
    const Point right = p - v * offsets.rightFactor;
    const std::optional<double> onReference = LineParameter(p, s, c1, c2);
    const std::optional<double> onLeft = LineParameter(left, s + v * offsets.leftFactor, c1, c2);
    const std::optional<double> onRight = LineParameter(right, s - v * offsets.rightFactor, c1, c2);
    if (!onReference || !onLeft || !onRight || *onReference >= 1.0 || *onLeft >= 1.0 || *onRight >= 1.0) {
        return false;
    }
    movedP = p + d * *onReference;
    movedP.z = p.z;
    out.left = left + d * *onLeft;
    out.right = right + d * *onRight;
    out.left.z = out.right.z = p.z;
    return true;
}

bool Join(const Offsets& offsets, const Point& pp, const Point& pi, const Point& pn, SidePoints& out,
          bool& reversal) {
    reversal = false;
    const Point in = pi - pp;
    const Point on = pn - pi;
    const double inLength = erg::LengthXY(in);
    if (inLength <= kTiny) {
        return PlainEnd(offsets, pi, pn, 0.0, out);
    }
    const double onLength = erg::LengthXY(on);
    // Square to the incoming segment: the end at pi towards pp, seen forwards.
    auto squareToIncoming = [&] {
        SidePoints back{};
        if (!PlainEnd(offsets.Mirrored(), pi, pp, 0.0, back)) {
            return false;
        }
        out = {back.right, back.left};
        return true;
    };
    if (onLength <= kTiny) {
        return squareToIncoming();
    }
    const Point u1 = Point{in.x, in.y, 0.0} / inLength;
    const Point u2 = Point{on.x, on.y, 0.0} / onLength;
    const Point w = u2 - u1;
    const double wLength = erg::LengthXY(w);
    if (wLength <= kTiny) {
        return squareToIncoming();
    }
    const Point m = w / wLength;
    const double c = erg::DotXY(m, u1);
    if (std::fabs(c) > kReversalCosine && c < 0) {
        // The line doubles back: a square end towards the next vertex, its sides exchanged.
        reversal = true;
        SidePoints ahead{};
        if (!PlainEnd(offsets, pi, pn, 0.0, ahead)) {
            return false;
        }
        out = {ahead.right, ahead.left};
        return true;
    }
    double mitre = offsets.half / std::sqrt(1.0 - c * c);
    if (u1.x * u2.y - u2.x * u1.y < 0) {
        mitre = -mitre;
    }
    const Point v = m * mitre;
    out.left = pi + v * offsets.leftFactor;
    out.right = pi - v * offsets.rightFactor;
    out.left.z = out.right.z = pi.z;
    return true;
}

void DoubleLineRegen(Graphic* line) {
    if (!line) {
        return;
    }
    Graphic* outline = erg::RenewPolylineChild(line, erg::GeneratedChildren(line).Next());
    DoubleLineProperties& props = DoubleLineProps();
    const Offsets offsets =
        Offsets::For(props.GetR8(line, kLineWidth, 0.1), props.GetInt(line, kAlignment, 0));
    const bool startCap = props.GetInt(line, kStartCap, 0) != 0;
    const bool endCap = props.GetInt(line, kEndCap, 0) != 0;
    const double startSlant = props.GetR8(line, kStartSlant, 0.0);
    const double endSlant = props.GetR8(line, kEndSlant, 0.0);

    std::vector<Vertex*> ref = erg::VerticesOf(line);
    for (Vertex* v : ref) {
        erg::SetFlags(v, kReferenceSet, kReferenceClear);
    }
    const std::size_t n = ref.size();
    if (outline) {
        OutlineBuilder built;
        Point c1, c2;
        const bool closed = n >= 3 && !CutLineOf(line, ref.front(), c1, c2) &&
                            !CutLineOf(line, ref.back(), c1, c2) && VertexEqual(ref.front(), ref.back());
        if (closed) {
            BuildClosed(ref, offsets, built);
        } else if (n >= 2) {
            BuildOpen(line, ref, offsets, startCap, endCap, startSlant, endSlant, built);
        }
        std::list<OutlineVertex>& vertices = built.Vertices();
        if (!vertices.empty()) {
            // Back to the first vertex as it stands: for an open line the start cap.
            vertices.push_back(vertices.front());
            GraphicGetFields(outline)->closed = 1;
        }
        for (const OutlineVertex& v : vertices) {
            const Vertex copy =
                erg::AsVertex(v.at, static_cast<uint16_t>(kOutlineFlags | (v.penDown ? VF_PEN_DOWN : 0)));
            GraphicVertexAdd(outline, &copy);
        }
        ApplyGaps(line, outline);
    }
    GraphicSetDirty(line, 0);
}

} // namespace kddbl
