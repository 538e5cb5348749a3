/*
 * Finds what a dimension is to measure: the segment or arc nearest to a point, an existing linear
 * dimension, or the two outermost points of an entity across a direction. Picks go through a hit
 * test that fills a temporary graphic, which the caller must dispose; the entity reported beside
 * it belongs to the drawing. Extents are measured in a frame turned to the direction, where
 * ExtentTracker keeps the extremes while the entity, its children and its arcs feed it points.
 * DimPickEntityExtent joins both halves and writes the extremes into the temporary graphic's two
 * vertices.
 */
#include "Tools/Draw/DimensionPicks.h"

#include <cmath>
#include <limits>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Absorbs rounding from the rotation when two points of the exact pair lie level.
constexpr double kExactSlack = 1e-7;

void Beep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

// Brings an angle into [0, 2 pi]: -pi / 2 becomes 3 pi / 2. Exactly 2 pi is kept, so 0 and 2 pi
// can both come out for one direction.
double Normalised(double a) {
    while (a < 0)
        a += kTwoPi;
    while (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

// Gives 0 without a current application. Since 0 is also the method of a plain entity, callers
// first make sure that the value they compare is not 0.
uint16_t MethodOf(const char* name) {
    App* app = AppGetCurrentApp();
    return app ? RegenMethodFromName(app, name) : 0;
}

// The two extremes across a direction, with and without a tolerance; ties go to the point farther
// along the direction.
struct ExtentTracker {
    double c = 1, s = 0;
    // The tolerant pair prefers points farther along the direction among near ties; the exact pair
    // follows the true extremes and serves as the check in Result.
    Vertex low{}, high{}, exactLow{}, exactHigh{};
    double lowV = 0, lowU = 0, highV = 0, highU = 0;
    double exactLowV = 0, exactLowU = 0, exactHighV = 0, exactHighU = 0;

    // The caller's points seed both pairs, the first as low and the second as high, without being
    // compared. They stay in the result unless a point beats them, so they must be meaningful
    // points.
    ExtentTracker(double angle, const Vertex& first, const Vertex& second) : c(std::cos(angle)), s(std::sin(angle)) {
        Take(&low, &lowV, &lowU, first);
        Take(&exactLow, &exactLowV, &exactLowU, first);
        Take(&high, &highV, &highU, second);
        Take(&exactHigh, &exactHighV, &exactHighU, second);
    }
    // U runs along the direction and V across it, to the left: at angle 0 they are x and y, at 90
    // degrees y and -x.
    double U(const Vertex& p) const { return c * p.x + s * p.y; }
    double V(const Vertex& p) const { return -s * p.x + c * p.y; }
    void Take(Vertex* slot, double* v, double* u, const Vertex& p) const {
        slot->x = p.x;
        slot->y = p.y;
        slot->z = p.z;
        *v = V(p);
        *u = U(p);
    }
    // With t = 0.1 and a high at v = 5, u = 2, a point at v = 4.95, u = 3 takes over the tolerant
    // high because it lies farther along. One at v = 5.05, u = 1 leaves that high alone but
    // becomes the exact high. The return value speaks of the tolerant pair only.
    bool Update(const Vertex& p, double t) {
        const double v = V(p), u = U(p);
        if (v < exactLowV)
            Take(&exactLow, &exactLowV, &exactLowU, p);
        else if (v > exactHighV)
            Take(&exactHigh, &exactHighV, &exactHighU, p);
        else {
            if (std::fabs(v - exactLowV) <= kExactSlack && u >= exactLowU)
                Take(&exactLow, &exactLowV, &exactLowU, p);
            if (std::fabs(v - exactHighV) <= kExactSlack && u >= exactHighU)
                Take(&exactHigh, &exactHighV, &exactHighU, p);
        }
        bool changed = false;
        if (v < lowV - t) {
            Take(&low, &lowV, &lowU, p);
            changed = true;
        } else if (v <= highV + t) {
            // Each swap also moves the value that later points are compared with, so a chain of
            // near ties can wander from the true extreme by more than t.
            if (std::fabs(v - lowV) < t && u >= lowU) {
                Take(&low, &lowV, &lowU, p);
                changed = true;
            }
            if (std::fabs(v - highV) < t && u >= highU) {
                Take(&high, &highV, &highU, p);
                changed = true;
            }
        } else {
            Take(&high, &highV, &highU, p);
            changed = true;
        }
        return changed;
    }
    static bool Same(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }
    // The tolerant pair, or the exact one when neither end of the tolerant pair is exact.
    void Result(Vertex* outLow, Vertex* outHigh) const {
        // One end that is still exact is enough to keep the tolerant pair; the exact pair replaces
        // both ends together, never one alone.
        const bool exact = !Same(low, exactLow) && !Same(high, exactHigh);
        const Vertex& l = exact ? exactLow : low;
        const Vertex& h = exact ? exactHigh : high;
        VertexSet(outLow, l.x, l.y, l.z);
        VertexSet(outHigh, h.x, h.y, h.z);
    }
};

// Converts a screen distance to drawing units through the drawing's first viewport, so the
// tolerance follows the zoom. Without a viewport 3 units become 0.003.
double WorldOfDevice(Graphic* graphic, double units) {
    Drawing* drawing = GraphicGetDrawing(graphic);
    Viewport* viewport = drawing ? DrawingViewportFirst(drawing, nullptr) : nullptr;
    return viewport ? ViewportDistanceWtoE(viewport, units, 'X') : units * 1e-3;
}

bool InSweep(double angle, double start, double end, bool complete) {
    if (complete)
        return true;
    angle = Normalised(angle);
    start = Normalised(start);
    end = Normalised(end);
    // A start greater than the end means the sweep crosses angle 0: from 350 to 10 degrees, 355
    // passes the first test, 5 the second, and 180 neither.
    return start <= end ? (angle >= start && angle <= end) : (angle >= start || angle <= end);
}

int ArcExtent(Graphic* arc, double angle, Vertex* low, Vertex* high, int mode) {
    ArcParams p{};
    if (!ArcGetCRRSERotF(arc, nullptr, &p))
        return 0;
    const double t = WorldOfDevice(arc, 3.0);
    // The allowance grows with the radius, so large circles are not taken for ellipses through
    // rounding: at a radius of 1000 it is 1e-9.
    const bool circular = std::fabs(p.major - p.minor) <= 1e-12 * std::max(1.0, p.major);
    if (mode == 1 && !circular && p.major > 0) {
        // The angle that the tolerance spans at the end of the major radius: a tolerance of 0.03
        // at a radius of 3 gives about 0.01 radians. A direction this close to an axis is turned
        // onto it, so that the extremes fall on the ellipse's own axis ends.
        const double slack = std::atan2(t, p.major);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double axis = Normalised(p.rotation + quarter * kPi / 2);
            double d = std::fabs(Normalised(angle) - axis);
            // Takes the shorter way round: 0.01 and 6.27 differ by 6.26, but are only about 0.023
            // apart.
            d = std::min(d, kTwoPi - d);
            if (d <= slack) {
                angle = axis;
                break;
            }
        }
    }
    ExtentTracker tracker(angle, *low, *high);
    bool seen = false;
    const bool complete = p.complete != 0;
    // An open arc may reach its extreme at an end, where the curve's normal does not match the
    // direction, so both ends are candidates.
    if (!complete) {
        Vertex start{}, end{};
        start.x = p.startX, start.y = p.startY;
        end.x = p.endX, end.y = p.endY;
        tracker.Update(start, t);
        tracker.Update(end, t);
        seen = true;
    }
    // The points of the curve where v is extreme: the outward normal is +-(-sin a, cos a).
    const double nx = -std::sin(angle), ny = std::cos(angle);
    const double cr = std::cos(p.rotation), sr = std::sin(p.rotation);
    // The normal in the ellipse's frame, scaled: the parametric direction of the extreme point.
    const double lx = (nx * cr + ny * sr) * p.major, ly = (-nx * sr + ny * cr) * p.minor;
    const double h = std::hypot(lx, ly);
    // With no length there is no direction to divide by; a curve this small across the direction
    // contributes only its ends.
    if (h >= 1e-7) {
        for (double sign : {1.0, -1.0}) {
            // For radii 2 and 1, no rotation and angle 0, the scaled normal is (0, 1), which gives
            // the offsets (0, 1) and (0, -1). At 90 degrees it is (-2, 0) and the offsets are (-2,
            // 0) and (2, 0).
            const double ex = sign * lx / h * p.major, ey = sign * ly / h * p.minor;
            const double param = std::atan2(sign * ly, sign * lx);
            // The sweep is tested with the parametric angle, which on an ellipse differs from the
            // angle seen from the centre.
            if (!InSweep(param, p.startAngle, p.endAngle, complete))
                continue;
            Vertex point{};
            point.x = p.centerX + ex * cr - ey * sr;
            point.y = p.centerY + ex * sr + ey * cr;
            tracker.Update(point, t);
            seen = true;
        }
    }
    // When no point qualified, the caller's two points are left as they were.
    if (seen)
        tracker.Result(low, high);
    return seen ? 1 : 0;
}

void Copy(Vertex* target, const Vertex* source) {
    VertexSet(target, source->x, source->y, source->z);
}

// A new temporary graphic holding a copy of the graphic of the drawing nearest to the point within
// the aperture under the hit-test mode, with the graphic hit; null (the engine result set when
// memory ran out) when nothing is near.
Graphic* CopyNearest(Drawing* drawing, const Vertex* point, uint16_t mode, Graphic** hit) {
    *hit = nullptr;
    Graphic* temporary = GraphicNewEx(GK_GROUP, nullptr, 0);
    Vertex* nearest = VertexNewFromEx(point);
    if (!temporary || !nearest) {
        GraphicDispose(&temporary);
        VertexDispose(&nearest);
        // Lets the caller tell a failed allocation from a pick that found nothing, as both return
        // null.
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    Graphic* list = DrawingGetGraphic(drawing);
    const double d = list ? GraphicGetDistanceEx2(list, point, nullptr, nearest, temporary, hit,
                                                  GetApertureWorld(drawing), mode, 0, 1)
                          : -1.0;
    VertexDispose(&nearest);
    if (d < 0.0 || !*hit) {
        GraphicDispose(&temporary);
        *hit = nullptr;
    }
    return temporary;
}

// The nearest segment or arc of the drawing into a new temporary graphic, with the refusals of the
// segment pick (no custom entities but double lines and curves; inside a custom entity only its own
// outline).
Graphic* PickNearest(Drawing* drawing, const Vertex* point, Graphic** picked) {
    *picked = nullptr;
    Graphic* hit = nullptr;
    Graphic* temporary = CopyNearest(drawing, point, 291, &hit);
    // Running out of memory returns without a beep; the beep below is for a pick that found
    // nothing or was refused.
    if (!temporary && KDDBResult(0) == RESULT_OUT_OF_MEMORY)
        return nullptr;
    bool ok = temporary != nullptr;
    // A group with a regeneration method is a custom entity, and just the two methods named here
    // are accepted.
    if (ok && GraphicGetFields(hit)->kind == GK_GROUP && GraphicGetFields(hit)->regenMethod) {
        const uint16_t method = GraphicGetFields(hit)->regenMethod;
        ok = method == MethodOf("KDW25DBLLINE") || method == MethodOf("KDW30CURVE");
    }
    // Differing ids mean that the copied piece comes from something inside the custom entity. The
    // distance is then measured again against the entity alone, with a limit no distance reaches,
    // and the pick stands only if the entity itself answers.
    if (ok && GraphicGetFields(hit)->regenMethod && GraphicGetID(temporary) != GraphicGetID(hit)) {
        Graphic* again = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex* where = VertexNewFromEx(point);
        Graphic* found = nullptr;
        ok = again && where && GraphicGetDistanceEx2(hit, point, nullptr, where, again, &found, 1e38, 641, 0, 1) >= 0.0 &&
             found == hit;
        GraphicDispose(&again);
        VertexDispose(&where);
    }
    if (!ok) {
        Beep();
        GraphicDispose(&temporary);
        return nullptr;
    }
    *picked = hit;
    return temporary;
}

} // namespace

Graphic* DimPickSegment(Drawing* drawing, Viewport*, const Vertex* point, Graphic** picked) {
    return PickNearest(drawing, point, picked);
}

Graphic* DimPickArc(Drawing* drawing, Viewport*, const Vertex* point) {
    Graphic* hit = nullptr;
    // An empty pick returns null without a beep, unlike the segment pick.
    Graphic* temporary = CopyNearest(drawing, point, 258, &hit);
    if (temporary && GraphicGetFields(temporary)->kind != GK_ARC)
        GraphicDispose(&temporary);
    if (!temporary)
        return nullptr;
    // A circle generated by a custom entity: the dimension goes to the entity itself.
    if (GraphicGetFields(hit)->regenMethod) {
        // The copy's id leads back to the child it came from; only a generated child other than
        // the hit itself passes the entity's id on to the copy.
        Graphic* child = DrawingGetGraphicFromID(drawing, GraphicGetID(temporary));
        if (child && child != hit && (prGraphicGetFlags(child) & GF_GENERATED))
            GraphicSetID(temporary, GraphicGetID(hit));
    }
    return temporary;
}

Graphic* DimPickLinearDimension(Drawing* drawing, Viewport*, const Vertex* point) {
    Graphic* list = DrawingGetGraphic(drawing);
    Graphic* temporary = GraphicNewEx(GK_GROUP, nullptr, 0);
    Vertex* nearest = VertexNewFromEx(point);
    const uint16_t linear = MethodOf("KDW25DIMLIN");
    Graphic* candidate = nullptr;
    if (list && temporary && nearest && linear) {
        double limit = GetApertureWorld(drawing);
        Graphic* cursor = nullptr;
        // The cursor carries the search on from hit to hit, and the limit shrinks to the best
        // distance so far. With an aperture of 5, a linear dimension at 3 is taken, one at 4 is
        // then too far, and one at 2 replaces the first.
        for (;;) {
            Graphic* hit = nullptr;
            const double d = GraphicGetDistanceEx(list, &cursor, point, nullptr, nearest, temporary, &hit, limit, 257,
                                                  0, 1);
            if (d < 0.0 || !hit)
                break;
            // The strict comparison keeps the earlier of two dimensions at equal distance.
            if (GraphicGetFields(hit)->regenMethod == linear && d < limit) {
                candidate = hit;
                limit = d;
            }
            if (!cursor)
                break;
        }
    } else if (!temporary || !nearest) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    GraphicDispose(&temporary);
    VertexDispose(&nearest);
    if (!candidate)
        Beep();
    return candidate;
}

int DimEntityExtentAlong(Graphic* graphic, double angle, Vertex* low, Vertex* high, int mode) {
    if (!graphic || (prGraphicGetFlags(graphic) & GF_GENERATED))
        return 0;
    GraphicFields* fields = GraphicGetFields(graphic);
    int seen = 0;
    // Only an entity without a regeneration method is searched through its children. They share
    // low and high, so each child starts from what the earlier ones found.
    if (fields->regenMethod == 0) {
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
             child = GraphicNext(graphic, &cursor, 0, GF_NORMAL))
            seen |= DimEntityExtentAlong(child, angle, low, high, mode);
    }
    if (fields->kind == GK_GROUP) {
        // A group without vertices is a mere container, and its children alone decide the answer.
        if (GraphicVertexCount(graphic, 0, 0xFFFF) == 0)
            return seen;
        const double t = WorldOfDevice(graphic, 2.0);
        ExtentTracker tracker(angle, *low, *high);
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF))
            tracker.Update(*v, t);
        tracker.Result(low, high);
        return 1;
    }
    if (fields->kind == GK_ARC)
        return ArcExtent(graphic, angle, low, high, mode) | seen;
    return seen;
}

int DimEntityExtentNear(Graphic* graphic, const Vertex* reference, double angle, Vertex* low, Vertex* high,
                        int mode) {
    if (!graphic)
        return 0;
    const Extents* box = GraphicGetExtentsSel(graphic, 0);
    // The centre of the bounding box stands for the entity's position, and the bearing from there
    // to the reference tells on which side the dimension lies.
    const double cx = box ? (box->x1 + box->x2) / 2.0 : 0.0, cy = box ? (box->y1 + box->y2) / 2.0 : 0.0;
    const double px = reference->x - cx, py = reference->y - cy;
    const double b = (px == 0.0 && py == 0.0) ? 0.0 : std::atan2(py, px);
    if (mode == 0) {
        double d = std::fabs(Normalised(b) - Normalised(angle));
        if (d > kPi)
            d = kTwoPi - d;
        // The direction is reversed when it points away from the reference: for angle 0 and a
        // reference straight to the left, d is pi and the angle becomes pi. This also swaps low
        // and high and turns near ties towards the reference.
        return DimEntityExtentAlong(graphic, d > kPi / 2 ? angle + kPi : angle, low, high, 0);
    }
    double current = b;
    int seen = 0;
    // The direction depends on the extremes and the extremes on the direction, so both are refined
    // in turn until the direction repeats. The bound ends the loop when it does not settle, and
    // the last pair found then stands.
    for (int i = 0; i < 50; ++i) {
        // Works on copies, so a round that finds nothing leaves the previous pair intact.
        Vertex l = *low, h = *high;
        if (!DimEntityExtentAlong(graphic, current, &l, &h, 1))
            break;
        seen = 1;
        Copy(low, &l);
        Copy(high, &h);
        double next = 0.0;
        if (!(l.x == h.x && l.y == h.y)) {
            // Perpendicular to the line from low to high, turned to the reference's side. For low
            // (0, 0), high (0, 4) and a reference 5 to the right, atan2(0, -4) is pi, the product
            // is -20, and the added half turn makes 2 pi, towards the reference.
            next = std::atan2(h.x - l.x, l.y - h.y);
            if (px * (l.y - h.y) + py * (h.x - l.x) <= 0)
                next += kPi;
        }
        if (DoubleVsDouble(&next, &current) == 0)
            break;
        current = next;
    }
    return seen;
}

Graphic* DimPickEntityExtent(Drawing* drawing, Viewport* viewport, const Vertex* point, Graphic** picked,
                             double angle, int mode) {
    Graphic* temporary = DimPickSegment(drawing, viewport, point, picked);
    if (!temporary)
        return nullptr;
    if (GraphicGetFields(temporary)->kind == GK_ARC) {
        // Copied by value because the arc is disposed next. The replacement holds this point
        // twice, giving the extent search its two seed points.
        Vertex start = *GraphicVertexAt(temporary, 1);
        GraphicDispose(&temporary);
        temporary = GraphicNewEx(GK_GROUP, nullptr, 0);
        if (!temporary) {
            KDDBSetResult(RESULT_OUT_OF_MEMORY);
            return nullptr;
        }
        GraphicVertexAdd(temporary, &start);
        GraphicVertexAdd(temporary, &start);
    }
    Vertex* first = GraphicVertexAt(temporary, 0);
    Vertex* second = GraphicVertexAt(temporary, 1);
    if (!first || !second) {
        GraphicDispose(&temporary);
        Beep();
        return nullptr;
    }
    const Vertex keptFirst = *first, keptSecond = *second;
    // The two vertices are changed in place, so the returned graphic itself carries the extremes.
    DimEntityExtentNear(*picked, point, angle, first, second, mode);
    // Extremes that fall together leave nothing to measure in this mode, so the vertices from
    // before the search are put back.
    if (mode == 1 && first->x == second->x && first->y == second->y) {
        Copy(first, &keptFirst);
        Copy(second, &keptSecond);
    }
    return temporary;
}
