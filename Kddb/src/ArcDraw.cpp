// Arc drawing: circles, ellipses and arcs with the device's own ellipse and arc calls when they are
// exact, else as segments whose number follows the arc's size on the device; large arcs are cut to
// the world window first so that only their visible pieces are flattened.
#include "ArcDrawInternal.h"

#include "AppRecord.h"
#include "ArcInternal.h"
#include "BrushFillInternal.h"
#include "DrawInternal.h"
#include "ViewportInternal.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/PenSetup.h"
#include "kddb/Polyline.h"
#include "kddb/Style.h"

#include "platform/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace kddb {
namespace {

// Up to this count an arc is flattened whole; its 121 points fit the 200 vertices of the scratch
// graphic. Above it the arc is cut to the window first.
constexpr int64_t kDirectSegments = 120;
// Upper bound for one visible piece, so that a single piece cannot use up the scratch graphic.
constexpr int64_t kPieceSegments = 100;
constexpr double kMaxFullSegments = 1e9;
// Compared with the sum of both semi-axes in logical units; beyond it the device's own ellipse and
// arc calls are not used.
constexpr double kPrimitiveLimit = 8000.0;
constexpr double kTinyRotation = 1e-7;
constexpr double kFlatAxis = 0.0001;
constexpr uint8_t kPieceArc = 0;
// A piece crossed with the pen up: it joins two arc pieces in a straight line and is not drawn as
// outline, yet it stays in the point list as part of the closed shape.
constexpr uint8_t kPieceJump = 1;
constexpr int kPieceCapacity = 16;

// Equality is exact, without tolerance. The clipping uses it to tell a full turn, whose two ends
// are the same point, from an open piece.
struct Pt {
    double x, y;
    friend bool operator==(const Pt&, const Pt&) = default;
};

struct Turn {
    double c, s;
};
Turn RotationOf(const ArcParams& p) {
    // Below the tolerance the pair is exactly 1 and 0, so an unrotated ellipse picks up no
    // rounding from the rotation terms.
    return std::fabs(p.rotation) <= kTinyRotation ? Turn{1.0, 0.0}
                                                  : Turn{std::cos(p.rotation), std::sin(p.rotation)};
}

Pt EllipsePoint(const ArcParams& p, Turn r, double cosPhi, double sinPhi) {
    return {p.centerX + p.major * r.c * cosPhi - p.minor * r.s * sinPhi,
            p.centerY + p.major * r.s * cosPhi + p.minor * r.c * sinPhi};
}

// The parametric angle of a point of the ellipse (0 for its centre).
double AngleOn(const ArcParams& p, Turn r, Pt q) {
    // The inverse of EllipsePoint. Each component is multiplied by the other semi-axis, which
    // leaves the ratio unchanged and needs no division. The result lies between -pi and pi, so
    // callers raise it where they need an ascending span.
    double dx = q.x - p.centerX;
    double dy = q.y - p.centerY;
    double along = dx * r.c + dy * r.s;
    double across = -dx * r.s + dy * r.c;
    double a = across * p.major;
    double b = along * p.minor;
    return a == 0.0 && b == 0.0 ? 0.0 : std::atan2(a, b);
}

// Steps the parametric angle by a fixed rotation, so that no sine or cosine is evaluated per point.
class AngleStepper {
public:
    AngleStepper(double phi, double delta)
        : cos_(std::cos(phi)), sin_(std::sin(phi)), cosDelta_(std::cos(delta)), sinDelta_(std::sin(delta)) {}
    void Step() {
        // The new cosine waits in a local because the sine line still needs the old one. Rounding
        // adds up from step to step, which is why callers set the last point from exact
        // coordinates.
        double c = cos_ * cosDelta_ - sin_ * sinDelta_;
        sin_ = sin_ * cosDelta_ + cos_ * sinDelta_;
        cos_ = c;
    }
    double Cos() const { return cos_; }
    double Sin() const { return sin_; }

private:
    double cos_, sin_, cosDelta_, sinDelta_;
};

double StepOf(const ArcParams& p, int64_t count) {
    // An open arc must come with endAngle already raised above startAngle, as ArcDraw does, else
    // the step runs backwards. A quarter turn in 6 segments steps by 15 degrees.
    return (p.complete ? kTwoPi : p.endAngle - p.startAngle) / static_cast<double>(count);
}

// The count + 1 points of the arc: from angle 0 round to it again for a complete arc, from the
// start point to the end point for an open one.
template <typename Emit> void ArcPoints(const ArcParams& p, int64_t count, Emit sink) {
    Turn r = RotationOf(p);
    AngleStepper stepper(p.complete ? 0.0 : p.startAngle, StepOf(p, count));
    Pt first = p.complete ? EllipsePoint(p, r, stepper.Cos(), stepper.Sin()) : Pt{p.startX, p.startY};
    sink(first);
    for (int64_t i = 1; i < count; ++i) {
        stepper.Step();
        sink(EllipsePoint(p, r, stepper.Cos(), stepper.Sin()));
    }
    // The last point is not stepped but taken from the first point or the stored end, so
    // accumulated rounding leaves no gap.
    sink(p.complete ? first : Pt{p.endX, p.endY});
}

platform::Point Logical(const Viewport* viewport, double x, double y) {
    return {static_cast<int>(std::lround((x - viewport->originX) * viewport->scaleX)),
            static_cast<int>(std::lround((y - viewport->originY) * viewport->scaleY))};
}

void EndDot(Viewport* viewport, const ArcParams& p) {
    platform::Point end = Logical(viewport, p.endX, p.endY);
    ViewportDrawPointMarker(viewport, end.x, end.y);
}

int32_t ArcDrawSegments(const ArcParams& p, int64_t count, Viewport* viewport) {
    platform::DeviceContext* dc = viewport->dc;
    // Dashes and clipping are left to the styled move and line calls, which take world
    // coordinates. The faster path below sends device points directly and therefore needs a plain
    // pen and an arc wholly inside the window.
    if (viewport->styled || !viewport->totallyInside) {
        bool first = true;
        ArcPoints(p, count, [&](Pt q) {
            Vertex v{};
            v.x = q.x;
            v.y = q.y;
            v.flags = VF_PEN_DOWN;
            if (first) {
                ViewportStyledMoveTo(viewport, &v, 0);
                first = false;
            } else {
                ViewportStyledLineTo(viewport, &v, 0);
            }
        });
        if (!p.complete) {
            EndDot(viewport, p);
        }
        return 1;
    }
    // Stepped in logical coordinates: a device whose y axis points down, the same scale on both axes.
    double centerX = (p.centerX - viewport->originX) * viewport->scaleX;
    double centerY = (p.centerY - viewport->originY) * viewport->scaleY;
    double startX = (p.startX - viewport->originX) * viewport->scaleX;
    double startY = (p.startY - viewport->originY) * viewport->scaleY;
    platform::Point first{static_cast<int>(std::lround(startX)), static_cast<int>(std::lround(startY))};
    double u = startX - centerX;
    double v = startY - centerY;
    double delta = StepOf(p, count);
    double cosDelta = std::cos(delta);
    double sinDelta = std::sin(delta);
    Turn r = RotationOf(p);
    // Both semi-axes must be non-zero here; ArcDraw has replaced a zero one by a sliver before.
    double ratio = p.major / p.minor;
    double inverse = p.minor / p.major;
    // The four factors form one matrix that moves the offset from the centre by delta along the
    // ellipse: undo rotation and scale, turn, then redo them, with the y axis pointing down. Its
    // determinant is 1, so the points neither spiral in nor out apart from rounding. For a circle
    // k is 0 and it is a plain rotation.
    double k = r.c * r.s * sinDelta * (ratio - inverse);
    double a = cosDelta + k;
    double d = cosDelta - k;
    double b = sinDelta * (inverse * r.s * r.s + ratio * r.c * r.c);
    double c = -sinDelta * (ratio * r.s * r.s + inverse * r.c * r.c);
    dc->MoveTo(first.x, first.y);
    platform::Point last = first;
    for (int64_t i = 1; i < count; ++i) {
        // Both lines need the old u, so the new one is held back until v is done.
        double nextU = a * u + b * v;
        v = c * u + d * v;
        u = nextU;
        platform::Point point{static_cast<int>(centerX + u + 0.5), static_cast<int>(centerY + v + 0.5)};
        // Neighbouring steps of a small arc often round to the same point; skipping these saves
        // device calls without changing the path.
        if (!(point == last)) {
            dc->LineTo(point.x, point.y);
            last = point;
        }
    }
    if (p.complete) {
        if (!(last == first)) {
            dc->LineTo(first.x, first.y);
        }
        return 1;
    }
    // The end comes from the stored coordinates, not from the stepping, so the arc meets whatever
    // is joined to it there.
    platform::Point end = Logical(viewport, p.endX, p.endY);
    if (!(end == last)) {
        dc->LineTo(end.x, end.y);
    }
    EndDot(viewport, p);
    return 1;
}

// Writes the count + 1 points of the arc into the scratch graphic's first vertices.
int32_t ArcFillScratchGraphic(const ArcParams& p, int64_t count, Graphic* scratch) {
    Vertex* vertex = scratch->firstVertex;
    // Writes x and y only and ignores points past the end of the ring. The pen flags stay as they
    // are, so this relies on ArcDraw having set VF_PEN_DOWN again after an earlier clipped arc.
    ArcPoints(p, count, [&](Pt q) {
        if (vertex) {
            vertex->x = q.x;
            vertex->y = q.y;
            vertex = vertex->next == scratch->firstVertex ? nullptr : vertex->next;
        }
    });
    return 1;
}

// The pieces of an arc cut by window edges: piece i runs from point i - 1 to point i.
struct PieceList {
    Pt points[kPieceCapacity];
    uint8_t flags[kPieceCapacity];
    int count = 0; // points

    // The flag describes the piece that leads to the point, so the flag of point 0 is never read.
    // Points beyond the capacity are dropped.
    void Append(Pt point, uint8_t flag) {
        if (count < kPieceCapacity) {
            points[count] = point;
            flags[count] = flag;
            ++count;
        }
    }
};

struct Edge {
    double value;
    bool onX;         // the edge x = value, else y = value
    bool keepGreater; // inside: coordinate >= value, else < value
    Pt direction;     // along the edge, clockwise around the window
};

// The chord parameters (ascending) where the segment from `from` to `to` crosses the ellipse
// within the span [spanStart, spanEnd]; a tangent does not cross.
int ChordCrossings(const ArcParams& p, Turn r, Pt from, Pt to, double spanStart, double spanEnd,
                   double t[2]) {
    // Maps the ellipse to the unit circle, where the crossing is a plain quadratic in the chord
    // parameter. On a unit circle the chord from (-2, 0.6) to (2, 0.6) gives 0.3 and 0.7, that is
    // x = -0.8 and 0.8.
    auto unit = [&](Pt q) {
        double dx = q.x - p.centerX;
        double dy = q.y - p.centerY;
        return Pt{(dx * r.c + dy * r.s) / p.major, (-dx * r.s + dy * r.c) / p.minor};
    };
    Pt u0 = unit(from);
    Pt u1 = unit(to);
    Pt d{u1.x - u0.x, u1.y - u0.y};
    double qa = d.x * d.x + d.y * d.y;
    double qb = 2.0 * (u0.x * d.x + u0.y * d.y);
    double qc = u0.x * u0.x + u0.y * u0.y - 1.0;
    double disc = qb * qb - 4.0 * qa * qc;
    // Written as negated comparisons so that NaN also counts as no crossing. A chord of no length
    // fails the first test, a tangent the second.
    if (!(qa > 0.0) || !(disc > 0.0)) {
        return 0;
    }
    double root = std::sqrt(disc);
    double roots[2] = {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)};
    int n = 0;
    for (double s : roots) {
        if (s < 0.0 || s > 1.0) {
            continue;
        }
        // A crossing of the full ellipse counts only if it lies on this piece, so its angle is
        // lifted to the start of the span before it is compared with the end.
        double angle = std::atan2(u0.y + s * d.y, u0.x + s * d.x);
        if (angle < spanStart) {
            angle = RaiseAngleTo(angle, spanStart);
        }
        if (angle <= spanEnd) {
            t[n++] = s;
        }
    }
    return n;
}

// Cuts the closed point list against one edge and returns a new list, in which the parts beyond
// the edge are replaced by jumps along it. The next edge takes that list as its input.
PieceList ArcClipPiecesToEdge(const ArcParams& p, const PieceList& in, const Edge& edge) {
    PieceList out;
    Turn r = RotationOf(p);
    auto coord = [&](Pt q) { return edge.onX ? q.x : q.y; };
    auto inside = [&](Pt q) { return edge.keepGreater ? coord(q) >= edge.value : coord(q) < edge.value; };
    // The chord is centred on the projection of the ellipse's centre and extends twice the larger
    // semi-axis both ways, so it covers any place where the edge line can meet the ellipse.
    double reach = 2.0 * std::max(p.major, p.minor);
    Pt projection = edge.onX ? Pt{edge.value, p.centerY} : Pt{p.centerX, edge.value};
    Pt chordFrom{projection.x - reach * edge.direction.x, projection.y - reach * edge.direction.y};
    Pt chordTo{projection.x + reach * edge.direction.x, projection.y + reach * edge.direction.y};
    auto onChord = [&](double t) {
        // Parameter 0.5 is the projection itself; with a reach of 20, 0.3 lies 8 units before it.
        // The coordinate across the edge is then set outright, so rounding cannot put the point
        // beside the line.
        double along = (2.0 * t - 1.0) * reach;
        Pt q{projection.x + along * edge.direction.x, projection.y + along * edge.direction.y};
        // Exactly on the edge line.
        (edge.onX ? q.x : q.y) = edge.value;
        return q;
    };

    if (in.count > 0 && inside(in.points[0])) {
        out.Append(in.points[0], kPieceArc);
    }
    for (int i = 1; i < in.count; ++i) {
        Pt a = in.points[i - 1];
        Pt b = in.points[i];
        bool aInside = inside(a);
        bool bInside = inside(b);
        uint8_t flag = in.flags[i];
        if (flag == kPieceArc) {
            double spanStart = AngleOn(p, r, a);
            double spanEnd = AngleOn(p, r, b);
            if (spanEnd <= spanStart) {
                spanEnd += kTwoPi; // a piece from a point back to itself is a full turn
            }
            double t[2] = {0.0, 0.0};
            int n = ChordCrossings(p, r, chordFrom, chordTo, spanStart, spanEnd, t);
            // The arc runs counterclockwise and the edge clockwise, so t[0] is where the arc comes
            // in and t[1] where it goes out. A piece with both ends outside thus keeps just the
            // part from t[0] to t[1].
            if (n == 2 && !bInside) {
                out.Append(onChord(t[0]), kPieceJump);
                out.Append(onChord(t[1]), kPieceArc);
            } else if (n == 2) {
                // A full turn starting inside needs no break at its start point. It becomes one
                // arc from the entry t[0] round to the exit t[1], closed by a jump along the edge.
                if (in.count == 2 && a == b) {
                    out.count = 0;
                    out.Append(onChord(t[0]), kPieceArc);
                    out.Append(onChord(t[1]), kPieceArc);
                    out.Append(onChord(t[0]), kPieceJump);
                    return out;
                }
                // Both ends are inside and the middle is cut away: the arc runs to its exit t[1],
                // jumps to the entry t[0], and the point b added below finishes it.
                out.Append(onChord(t[1]), kPieceArc);
                out.Append(onChord(t[0]), kPieceJump);
            } else if (n == 1) {
                // With one crossing the side of the starting point decides: from inside the arc is
                // drawn up to the edge, from outside the edge point is reached by a jump.
                out.Append(onChord(t[0]), aInside ? kPieceArc : kPieceJump);
            }
        } else if (aInside != bInside) {
            // A jump is straight, so its cut is a linear interpolation. The divisor cannot be 0
            // because the two points lie on different sides.
            double t = (edge.value - coord(a)) / (coord(b) - coord(a));
            Pt q{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            (edge.onX ? q.x : q.y) = edge.value;
            out.Append(q, kPieceJump);
        }
        if (bInside) {
            out.Append(b, flag);
        }
    }
    // The list is a closed loop. If its last point was cut off, a jump back to the first remaining
    // point closes it again, so that it still bounds an area.
    if (in.count > 0 && !inside(in.points[in.count - 1]) && out.count > 0) {
        out.Append(out.points[0], kPieceJump);
    }
    return out;
}

void ScratchGraphicFlush(Graphic* scratch, Viewport* viewport, int32_t clip) {
    // The loop ends when firstChild is null, so it relies on GraphicDelete unlinking the child
    // just drawn. Detaching the scratch graphic afterwards leaves it without a drawing until its
    // next use.
    while (Graphic* child = scratch->firstChild) {
        GraphicDrawPolyline(viewport, child, nullptr, clip, 0);
        GraphicDelete(scratch, child);
        GraphicDispose(&child);
    }
    GraphicAttach(scratch, nullptr);
}

} // namespace

int64_t ArcFullSegmentCount(double size) {
    // Grows with the square root of the size and is rounded down to a multiple of four, so a full
    // ellipse stepped from angle 0 has points at its axis ends. A size of 100 gives 22 + 21 = 43,
    // hence 40; a size of 0 gives 20.
    double n = std::trunc(2.22 * std::sqrt(std::fabs(size))) + 21.0;
    // The negated test also catches NaN, and the cap keeps the conversion to an integer in range.
    if (!(n < kMaxFullSegments)) {
        n = kMaxFullSegments;
    }
    return static_cast<int64_t>(n) & ~int64_t(3);
}

int32_t ArcClipToWindow(const ArcParams& p, int64_t fullCount, Viewport* viewport, int32_t* count) {
    *count = 0;
    Graphic* scratch = ScratchGraphic();
    const Extents* window = viewport ? viewport->worldWindow : nullptr;
    if (!scratch || !window || !(p.major > 0.0) || !(p.minor > 0.0)) {
        return 0;
    }
    double xmin = window->x1;
    double xmax = window->x2;
    double ymin = window->y1;
    double ymax = window->y2;
    if (DoubleVsDouble(&xmin, &xmax) == 0 || DoubleVsDouble(&ymin, &ymax) == 0) {
        return 0;
    }
    PieceList list;
    Pt start{p.startX, p.startY};
    list.Append(start, kPieceArc);
    list.Append(Pt{p.endX, p.endY}, kPieceArc);
    // An open arc is closed by a jump from its end back to its start, because the edge cuts expect
    // a loop.
    if (!p.complete) {
        list.Append(start, kPieceJump);
    }
    // The directions run clockwise: left along the bottom, down the right, right along the top, up
    // the left. ArcClipPiecesToEdge tells entry from exit by this order, so reversing one would
    // keep the wrong part.
    const Edge edges[4] = {{ymin, false, true, {-1.0, 0.0}},
                           {xmax, true, false, {0.0, -1.0}},
                           {ymax, false, false, {1.0, 0.0}},
                           {xmin, true, true, {0.0, 1.0}}};
    for (const Edge& edge : edges) {
        list = ArcClipPiecesToEdge(p, list, edge);
    }
    if (list.count < 2) {
        return 0;
    }

    // A complete ellipse that no edge cut is drawn as a full turn.
    bool uncut = list.count == 2 && list.points[0] == list.points[1] && list.flags[1] == kPieceArc;
    Turn r = RotationOf(p);
    Vertex* vertex = scratch->firstVertex;
    int32_t written = 0;
    // Changes just the pen flag and leaves the other vertex flags alone. Once the ring is used up
    // nothing more is written, and written tells how many vertices are valid.
    auto write = [&](Pt q, bool penDown) {
        if (!vertex) {
            return false;
        }
        vertex->x = q.x;
        vertex->y = q.y;
        vertex->flags =
            static_cast<uint16_t>(penDown ? vertex->flags | VF_PEN_DOWN : vertex->flags & ~VF_PEN_DOWN);
        vertex = vertex->next == scratch->firstVertex ? nullptr : vertex->next;
        ++written;
        return true;
    };
    write(list.points[0], true);
    for (int i = 1; i < list.count && vertex; ++i) {
        Pt a = list.points[i - 1];
        Pt b = list.points[i];
        if (list.flags[i] == kPieceJump) {
            write(b, false);
            continue;
        }
        // A piece of no length would only repeat its point. The uncut ellipse also has equal ends
        // but is a whole turn, so it must pass.
        if (a == b && !uncut) {
            continue;
        }
        double from = AngleOn(p, r, a);
        double to = AngleOn(p, r, b);
        if (uncut) {
            to = from + kTwoPi;
        } else if (to < from) {
            to += kTwoPi;
        }
        // Each piece gets its share of the full count plus one. With 160 for a whole turn a
        // quarter gets 41; with 400 it would get 101 and is held to 100. The added one keeps k
        // from being 0.
        double steps = std::trunc(static_cast<double>(fullCount) * (to - from) / kTwoPi + 1.0);
        auto k = static_cast<int64_t>(std::min(steps, static_cast<double>(kPieceSegments)));
        AngleStepper stepper(from, (to - from) / static_cast<double>(k));
        for (int64_t j = 1; j < k && vertex; ++j) {
            stepper.Step();
            write(EllipsePoint(p, r, stepper.Cos(), stepper.Sin()), true);
        }
        // The steps fill the inside of the piece and its end is written as is, so points on the
        // window edge stay exactly there.
        write(b, true);
    }
    *count = written;
    return 1;
}

void ArcDraw(DrawContext* /*context*/, Graphic* arc, const Matrix* matrix, Viewport* viewport) {
    if (!arc || !viewport || !viewport->dc || !viewport->worldWindow) {
        return;
    }
    ArcParams p{};
    if (!ArcGetCRRSERotF(arc, matrix, &p)) {
        return;
    }
    // Under a matrix that flattens the arc a semi-axis may be 0: it is made a sliver, as without one.
    if (!std::isfinite(p.major) || !std::isfinite(p.minor) || (p.major == 0.0 && p.minor == 0.0)) {
        return;
    }
    // For example a major of 50 with a minor of 0 gets a minor of 0.005. The code below divides by
    // both semi-axes.
    if (p.major == 0.0) {
        p.major = p.minor * kFlatAxis;
    } else if (p.minor == 0.0) {
        p.minor = p.major * kFlatAxis;
    }
    uint16_t brush = GraphicGetBrushStyle(arc);
    // Only complete arcs are filled, and not in XOR mode. An arc with a regenMethod or an
    // inherited brush style is left unfilled too.
    bool fill = arc->regenMethod == 0 && viewport->drawMode != DRAW_MODE_XOR && brush != 0 &&
                brush != STYLE_INHERIT_ID && p.complete;

    double size = (p.major + p.minor) * viewport->scaleX;
    double limit = kPrimitiveLimit;
    bool styled = viewport->styled && viewport->dashCount >= 1;
    bool clipped = viewport->totallyInside == 0;
    bool large = AbsDoubleVsDouble(&size, &limit) > 0;
    // The rotation of a circle changes nothing visible, so a circle may still use the device
    // calls.
    bool rotated = std::fabs(p.rotation) > kTinyRotation && DoubleVsDouble(&p.major, &p.minor) != 0;
    int32_t clipRequest = styled || clipped || large ? 1 : 0;
    platform::DeviceContext* dc = viewport->dc;

    // The device calls take an upright bounding box, so they serve only an unrotated shape with a
    // plain pen, wholly inside the window, of moderate size and not marked as segments only.
    if (!clipRequest && !rotated && !GraphicGetSegmentsOnly(arc)) {
        platform::Point topLeft = Logical(viewport, p.centerX - p.major, p.centerY + p.minor);
        platform::Point bottomRight = Logical(viewport, p.centerX + p.major, p.centerY - p.minor);
        if (p.complete) {
            // The fill goes first so that the outline is drawn over its rim.
            if (fill) {
                ArcFill(viewport, arc, p);
            }
            dc->Ellipse(topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1);
        } else {
            platform::Point start = Logical(viewport, p.startX, p.startY);
            platform::Point end = Logical(viewport, p.endX, p.endY);
            if (ViewportTurnsArcs(viewport)) {
                std::swap(start, end);
            }
            dc->Arc(topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1, start.x, start.y, end.x,
                    end.y);
        }
        return;
    }

    int64_t full = ArcFullSegmentCount(size);
    int64_t count = full;
    if (!p.complete) {
        // Must come before the count and before StepOf, since both use the difference of the
        // angles. A quarter turn of an arc whose full count is 40 gets 10 + 1 = 11 segments.
        p.endAngle = RaiseAngleTo(p.endAngle, p.startAngle);
        double open =
            std::trunc(std::fabs(p.endAngle - p.startAngle) * static_cast<double>(full) / kTwoPi + 1.0);
        count = static_cast<int64_t>(std::min(open, kMaxFullSegments));
    }
    // Small unfilled arcs go straight to the device and do not touch the shared scratch graphic.
    if (count <= kDirectSegments && !fill) {
        ArcDrawSegments(p, count, viewport);
        return;
    }
    Graphic* scratch = ScratchGraphic();
    if (!scratch) {
        return;
    }
    // From here on there is no early return, so that ScratchGraphicFlush at the end always
    // detaches the scratch graphic again.
    GraphicAttach(scratch, GraphicGetDrawing(arc));
    if (count <= kDirectSegments) {
        ArcFillScratchGraphic(p, count, scratch);
        if (fill) {
            GraphicFillPolygon(viewport, arc, nullptr, static_cast<int32_t>(count + 1));
        }
        GraphicDrawPolyline(viewport, scratch, nullptr, clipRequest, static_cast<uint32_t>(count + 1));
    } else {
        int32_t written = 0;
        // Takes the count for a whole turn, not the one for the open arc, because each visible
        // piece works out its own share from it.
        ArcClipToWindow(p, full, viewport, &written);
        if (written > 0) {
            // The points are already cut to the window, so no clipping is requested. The outline
            // must be drawn before the loop below, while the jumps are still marked pen up.
            GraphicDrawPolyline(viewport, scratch, nullptr, 0, static_cast<uint32_t>(written));
            Vertex* vertex = scratch->firstVertex;
            for (int32_t i = 0; i < written && vertex; ++i, vertex = vertex->next) {
                // Puts the pen down on the jumps as well: the fill that follows then gets a closed
                // outline, and the next arc finds the shared vertices ready for drawing.
                vertex->flags |= VF_PEN_DOWN;
            }
            if (fill) {
                GraphicFillPolygon(viewport, arc, nullptr, written);
            }
        }
    }
    ScratchGraphicFlush(scratch, viewport, clipRequest);
}

} // namespace kddb
