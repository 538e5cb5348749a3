// The scan-line sweeps of the vector hatch: each family's lines cross the boundary at analytically
// placed positions; the parts inside are written with the family's dashes.
#include "BrushMethod.h"

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>

namespace kdbrush {

namespace {

using erg::Point;

// Radii at or below this count as no extent, and rotations at or below it as none.
constexpr double kTiny = 1e-7;
constexpr double kTwoPi = 6.28318530717958647692;

// The world point at position p along the scan line w.
Point OnLine(const Family& family, double w, double p, double z) {
    // Both coordinates count from the world origin along u and n. The family's base point is not
    // added here, because w already contains q0 and p1 is an absolute position.
    Point at = family.u * p + family.n * w;
    at.z = z;
    return at;
}

// The first scan line at or above the low end of the range; false when the family would need more
// lines than a family may have (the budget is then spent).
bool FirstLine(const Family& family, double wmin, double wmax, double& w, HatchWriter& out) {
    // Needs a positive dy. Rounding up on the grid q0 + k * dy keeps neighbouring graphics' lines
    // aligned: with wmin 0.25, q0 0 and dy 1 the first line is 1.
    w = std::ceil((wmin - family.q0) / family.dy) * family.dy + family.q0;
    // A range of 10 with dy 0.001 would take 10000 lines against the 3000 allowed. Spending the
    // budget, rather than just returning, is what tells the sweeps and their caller that the
    // pattern was too fine.
    if (2 * (wmax - wmin) / family.dy > 2 * kLineBudget) {
        out.Exhaust();
        return false;
    }
    return true;
}

// The crossings of one scan line, in ascending order of position (a new crossing equal to one
// already there goes before it); the storage is made once for the boundary's size.
class Crossings {
public:
    struct Entry {
        double position;
        double z;
        bool upward;
    };
    explicit Crossings(std::size_t capacity) { entries_.reserve(capacity); }
    void Clear() { entries_.clear(); }
    void Add(double position, double z, bool upward) {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), position,
                                   [](const Entry& e, double p) { return e.position < p; });
        entries_.insert(at, {position, z, upward});
    }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The spans of a scan line: pairs of crossings (even-odd), or from where the winding leaves 0 to
// where it comes back (non-zero). A line with an odd number of crossings has none.
void WriteSpans(const Family& family, double w, const Crossings& crossings, bool nonZero, HatchWriter& out) {
    const auto& entries = crossings.Entries();
    // An odd count means the boundary is not closed at this line, so pairing would fill outside
    // it.
    if (entries.size() % 2 != 0) {
        return;
    }
    // For a square traced twice the crossings lie at 0, 0, 10, 10. Even-odd pairs them into two
    // empty spans, while the winding goes to 2 or -2 and back to 0, giving one span from 0 to 10.
    if (!nonZero) {
        for (std::size_t i = 0; i + 1 < entries.size() && !out.Exhausted(); i += 2) {
            WriteSpan(family, w, entries[i].position, entries[i].z, entries[i + 1].position, entries[i + 1].z,
                      out);
        }
        return;
    }
    int winding = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < entries.size() && !out.Exhausted(); ++i) {
        if (winding == 0) {
            start = i;
        }
        // The sign convention does not matter, since only the return to 0 ends a span. The
        // direction of each edge must be consistent along the boundary, though.
        winding += entries[i].upward ? 1 : -1;
        if (winding == 0) {
            WriteSpan(family, w, entries[start].position, entries[start].z, entries[i].position, entries[i].z,
                      out);
        }
    }
}

} // namespace

// Does not test the budget itself. Callers check Exhausted between writes, and an undashed span
// writes two vertices after one check, so the count may end above the budget.
void HatchWriter::Write(const Point& at, bool penDown) {
    const Vertex v = erg::AsVertex(at, penDown ? VF_PEN_DOWN : 0);
    GraphicVertexAdd(hatch_, &v);
    ++count_;
}

// Expects p1 below p2, as the sweeps deliver them. Heights between the ends are interpolated
// linearly from z1 and z2.
void WriteSpan(const Family& family, double w, double p1, double z1, double p2, double z2, HatchWriter& out) {
    if (DoubleVsDouble(&p1, &p2) == 0 || out.Exhausted()) {
        return;
    }
    const double length = p2 - p1;
    auto zAt = [&](double p) { return z1 + (z2 - z1) * (p - p1) / length; };
    if (family.dashes.empty()) {
        out.Move(OnLine(family, w, p1, z1));
        out.Draw(OnLine(family, w, p2, z2));
        return;
    }
    // The phase of the span's start in the dash pattern of its line.
    const double period = family.period;
    const double m = std::floor((w - family.q0) / family.dy);
    double f = p1 - m * family.dx - family.p0;
    if (f > period) {
        f = std::fmod(f, period);
    } else if (f < 0) {
        // fmod keeps the sign of f, so a period is added. With dashes {2, -1} and a start at -0.5,
        // f becomes 2.5, which lies half way through the gap.
        f = std::fmod(f, period) + period;
    }
    const std::size_t count = family.dashes.size();
    std::size_t i = 0;
    // Finds the dash containing the start and leaves in f the distance already used of it. The
    // guard stops after one round, should rounding leave f beyond the summed dashes.
    for (std::size_t guard = 0; guard < count && f > std::fabs(family.dashes[i]); ++guard) {
        f -= std::fabs(family.dashes[i]);
        i = (i + 1) % count;
    }
    auto drawn = [&](std::size_t dash) { return family.dashes[dash] > 0; };
    if (drawn(i)) {
        out.Move(OnLine(family, w, p1, z1));
    }
    // r is the distance from p1 to the end of dash i: a drawn dash ends with a draw, a gap with a
    // move to the next dash. With {2, -1} over 0 to 10 the stops are 2, 3, 5, 6, 8 and 9. A pass
    // writes one vertex, so the budget ends the loop even if r hardly grows.
    for (double r = std::fabs(family.dashes[i]) - f; r < length && !out.Exhausted();) {
        const double p = p1 + r;
        if (drawn(i)) {
            out.Draw(OnLine(family, w, p, zAt(p)));
        } else {
            out.Move(OnLine(family, w, p, zAt(p)));
        }
        i = (i + 1) % count;
        r += std::fabs(family.dashes[i]);
    }
    // The dash cut off by the boundary is finished at p2; in the example this draws from 9 to 10.
    if (drawn(i) && !out.Exhausted()) {
        out.Draw(OnLine(family, w, p2, z2));
    }
}

void SweepPolyline(const std::vector<Point>& boundary, const std::vector<Family>& families, bool nonZero,
                   HatchWriter& out) {
    const std::size_t n = boundary.size();
    if (n < 3) {
        return;
    }
    Crossings crossings(n);
    std::vector<double> heights(n);
    for (const Family& family : families) {
        if (out.Exhausted()) {
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Computed once per vertex, so that two edges meeting in a vertex compare the same
            // value with w and the exact equality tests below agree.
            heights[i] = erg::DotXY(boundary[i], family.n);
        }
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        const double wmin = *low, wmax = *high;
        double w = 0;
        if (!FirstLine(family, wmin, wmax, w, out)) {
            return;
        }
        for (; w < wmax && !out.Exhausted(); w += family.dy) {
            crossings.Clear();
            // Edges between consecutive vertices; a closed boundary repeats its first vertex last.
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const double ha = heights[i], hb = heights[i + 1];
                const bool crosses = (ha - w) * (hb - w) < 0 || (hb == w && ha < hb) || (ha == w && hb < ha);
                if (!crosses) {
                    continue;
                }
                // The division is sound because an edge with ha equal to hb never passes the test
                // above.
                const double k = (w - ha) / (hb - ha);
                const Point at = boundary[i] + (boundary[i + 1] - boundary[i]) * k;
                crossings.Add(erg::DotXY(at, family.u), at.z, ha < hb);
            }
            WriteSpans(family, w, crossings, nonZero, out);
        }
    }
}

void SweepArc(Graphic* arc, const std::vector<Family>& families, HatchWriter& out) {
    const double major = ArcGetMajor(arc);
    const double minor = ArcGetMinor(arc);
    const Vertex* centreVertex = ArcGetCenter(arc);
    // An arc without extent has nothing inside.
    if (!centreVertex || !(std::fabs(major) > kTiny) || !(std::fabs(minor) > kTiny) || std::isinf(major) ||
        std::isinf(minor)) {
        return;
    }
    const Point centre = erg::At(centreVertex);
    const double rotation = ArcGetRotation(arc);
    double start = ArcGetStart(arc);
    double end = ArcGetEnd(arc);
    if (ArcIsFlipped(arc)) {
        std::swap(start, end);
    }
    // Equal angles become a full turn, which makes a complete circle or ellipse pass withinSpan
    // everywhere.
    if (end <= start) {
        end += kTwoPi;
    }
    const double radius = std::fabs(minor);
    const double squeeze = std::fabs(minor / major);
    const bool turned = std::fabs(rotation) > kTiny;
    const double c = std::cos(-rotation), s = std::sin(-rotation);
    // The normalising map: the ellipse onto the circle of the minor radius about the centre.
    auto normalise = [&](const Point& p) {
        Point d = p - centre;
        if (turned) {
            d = {d.x * c - d.y * s, d.x * s + d.y * c, d.z};
        }
        if (squeeze != 1.0) {
            d.x *= squeeze;
        }
        return centre + d;
    };
    auto withinSpan = [&](const Point& p) {
        double angle = std::atan2(p.y - centre.y, p.x - centre.x);
        while (angle < start) {
            angle += kTwoPi;
        }
        while (angle >= start + kTwoPi) {
            angle -= kTwoPi;
        }
        return angle <= end;
    };
    Vertex startVertex{}, endVertex{};
    ArcGetXStartVertex(arc, nullptr, &startVertex);
    ArcGetXEndVertex(arc, nullptr, &endVertex);
    // The chord closes an incomplete arc. It is mapped like the scan lines so that both can be
    // intersected in the circle's space.
    const Vertex chordA = erg::AsVertex(normalise(erg::At(&startVertex)));
    const Vertex chordB = erg::AsVertex(normalise(erg::At(&endVertex)));

    const Extents* box = GraphicGetExtentsSel(arc, 0);
    if (!box) {
        return;
    }
    // The box may reach beyond a turned ellipse; lines that miss the curve drop out at the
    // discriminant test.
    const Point corners[] = {{box->x1, box->y1}, {box->x2, box->y1}, {box->x2, box->y2}, {box->x1, box->y2}};
    for (const Family& family : families) {
        if (out.Exhausted()) {
            return;
        }
        double wmin = HUGE_VAL, wmax = -HUGE_VAL;
        for (const Point& corner : corners) {
            const double h = erg::DotXY(corner, family.n);
            wmin = std::min(wmin, h);
            wmax = std::max(wmax, h);
        }
        double w = 0;
        if (!FirstLine(family, wmin, wmax, w, out)) {
            return;
        }
        for (; w < wmax && !out.Exhausted(); w += family.dy) {
            // The points at positions -radius and +radius on the line. The map is affine, so a
            // parameter t between them means the same place before and after it.
            const Point a = normalise(family.n * w - family.u * radius);
            const Point b = normalise(family.n * w + family.u * radius);
            const Point d = b - a;
            const Point f = a - centre;
            const double qa = erg::DotXY(d, d);
            const double qb = 2 * erg::DotXY(f, d);
            const double qc = erg::DotXY(f, f) - radius * radius;
            const double disc = qb * qb - 4 * qa * qc;
            // A tangent line has a zero discriminant and encloses nothing; the negated comparisons
            // also drop NaN.
            if (!(qa > 0) || !(disc > 0)) {
                continue;
            }
            const double root = std::sqrt(disc);
            double kept[2] = {0.0, 0.0};
            int count = 0;
            for (double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
                if (withinSpan(a + d * t)) {
                    kept[count++] = t;
                }
            }
            if (count == 0) {
                continue;
            }
            // The line enters through the arc and leaves through the chord, or the reverse, so the
            // chord supplies the second end. A t still NaN means no intersection was found.
            if (count == 1) {
                const Vertex va = erg::AsVertex(a), vb = erg::AsVertex(b);
                double t = std::nan(""), u = std::nan("");
                SegmentsIntersection(&va, &vb, &chordA, &chordB, &t, &u);
                if (std::isnan(t)) {
                    continue;
                }
                kept[count++] = t;
            }
            // The chord's t was appended last and may be the smaller one, while WriteSpan needs
            // ascending positions.
            const double t1 = std::min(kept[0], kept[1]);
            const double t2 = std::max(kept[0], kept[1]);
            // Turns t back into a position. For radius 5 about (1, 2) and the line y = 2, t is 0.1
            // and 1.1, giving -4 and 6.
            WriteSpan(family, w, (2 * t1 - 1) * radius, centre.z, (2 * t2 - 1) * radius, centre.z, out);
        }
    }
}

} // namespace kdbrush
