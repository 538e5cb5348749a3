// Hit testing: the nearest graphic and point to a pick point within an aperture.
#include "kddb/HitTest.h"

#include "ArcInternal.h"
#include "BlockWalk.h"
#include "DisplayListInternal.h"
#include "GeometryInternal.h"
#include "GraphicInternal.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/DisplayList.h"
#include "kddb/Distance.h"
#include "kddb/Extents.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

using namespace kddb;

namespace kddb {
int32_t ArcContainsPoint(const Vertex* point, Graphic* arc, const Matrix* matrix);
}

namespace {

constexpr double kMiss = -1.0;
constexpr uint16_t kLayerNone = 0xFFFF;
constexpr double kHalfPi = 1.570796326795;
constexpr double kIntervalPi = 3.14159265359;
constexpr double kAxisGap = 1e-5;
constexpr double kQuadrantSlack = 1e-6;
// The refining walk on an ellipse stops once its step no longer moves the parameter measurably, and
// after this many steps whatever happens.
constexpr double kSmallestStep = 1e-12;
constexpr int kMostSteps = 4000;

// The state of one search, on the caller's stack.
struct HitContext {
    Drawing* drawing = nullptr;
    App* app = nullptr;
    bool appLooked = false;
    Graphic* scratch = nullptr;
    Table* layers = nullptr;
    bool layersLooked = false;
    bool haveLastLayer = false;
    uint16_t lastLayer = 0;
    bool lastLayerAllowed = true;
    int added = 0;
    const Vertex* point = nullptr;
    Vertex* candidate = nullptr; // the caller's nearest-point vertex
    Vertex* scratch0 = nullptr;
    Vertex* scratch1 = nullptr;
    uint16_t vertexFilter = 0;
    double aperture = 0;
    double apertureSquared = 0;
    double savedAperture = 0;
    uint16_t mode = 0;
    double bestX = 0;
    double bestY = 0;
    double best = HUGE_VAL;
    BlockWalkGuard blocks;
};

double Squared(double value) {
    return value * value;
}

bool HitsShapeInside(const HitContext& ctx) {
    return Squared(ctx.savedAperture) * 0.25 < ctx.best;
}

// A value clearly beyond a bound: the fuzzy comparison of the box test cannot take it back in.
bool ClearlyBelow(double value, double bound) {
    return value < bound - (std::fabs(bound) + std::fabs(value)) * 1e-4 - 1e-30;
}

bool PointClearlyAway(const Vertex* point, const Extents* box, double margin) {
    return ClearlyBelow(point->x, box->x1 - margin) || ClearlyBelow(box->x2 + margin, point->x) ||
           ClearlyBelow(point->y, box->y1 - margin) || ClearlyBelow(box->y2 + margin, point->y);
}

// The pick point within the box widened by the aperture (cheap rejection first; the engine's fuzzy
// box test decides near the edges).
bool PointNearBox(const Vertex* point, const Extents* box, double margin) {
    return !PointClearlyAway(point, box, margin) && VertexInExtentsAtAll(point, box, margin) != 0;
}

App* ContextApp(HitContext& ctx) {
    if (!ctx.appLooked) {
        ctx.appLooked = true;
        ctx.app = ctx.drawing && ctx.drawing->app ? ctx.drawing->app : AppGetCurrentApp();
    }
    return ctx.app;
}

bool HitTestLayerAllows(HitContext& ctx, const Graphic* g) {
    if (!ctx.drawing || g->layer == 0) {
        return true;
    }
    if (ctx.haveLastLayer && ctx.lastLayer == g->layer) {
        return ctx.lastLayerAllowed;
    }
    bool allowed;
    if (g->layer == kLayerNone) {
        allowed = false;
    } else {
        if (!ctx.layersLooked) {
            ctx.layersLooked = true;
            ctx.layers = LayerGetHandle(ctx.drawing);
        }
        const auto* data =
            ctx.layers ? static_cast<const LayerData*>(TableEntryGetData(ctx.layers, g->layer)) : nullptr;
        allowed = !data || ((data->flags & LAYER_VISIBLE) && !(data->flags & LAYER_FROZEN));
    }
    ctx.haveLastLayer = true;
    ctx.lastLayer = g->layer;
    ctx.lastLayerAllowed = allowed;
    return allowed;
}

bool HasVertexFlag(const Graphic* g, uint16_t flag) {
    for (const Vertex* v = g->firstVertex; v; v = NextVertex(g, v)) {
        if (v->flags & flag) {
            return true;
        }
    }
    return false;
}

bool KindSelected(uint16_t mode, uint8_t kind) {
    if ((mode & HIT_KINDS) == HIT_KINDS) {
        return true;
    }
    switch (kind) {
    case GK_GROUP:
        return mode & HIT_GROUPS;
    case GK_ARC:
        return mode & HIT_ARCS;
    case GK_TEXT:
        return mode & HIT_TEXTS;
    case GK_INSERT:
        return mode & HIT_INSERTS;
    case GK_OLE:
        return mode & HIT_OLE;
    default:
        return true;
    }
}

bool Accepted(uint16_t mode, const Graphic* g) {
    if ((mode & HIT_ACCEPT_ALL) == HIT_ACCEPT_ALL) {
        return true;
    }
    if ((mode & HIT_SELECTABLE) && ((g->flags & GF_UNLIMITED) || GraphicIsSelectable(g))) {
        return true;
    }
    if ((mode & HIT_SNAP_VERTICES) && HasVertexFlag(g, VF_SNAP)) {
        return true;
    }
    return (mode & HIT_SELECTOR_VERTICES) && HasVertexFlag(g, VF_SELECTOR);
}

// The scratch graphic takes the identity of the hit graphic.
void ScratchTakes(HitContext& ctx, const Graphic* g, uint8_t kind) {
    Graphic* scratch = ctx.scratch;
    if ((scratch->flags & GF_UNLIMITED) != (g->flags & GF_UNLIMITED)) {
        GraphicSetUnlimited(scratch, (g->flags & GF_UNLIMITED) ? 1 : 0);
    }
    scratch->kind = kind;
    GraphicSetID(scratch, g->id);
}

void CopyInto(Vertex* target, const Vertex& source) {
    VertexSet(target, source.x, source.y, source.z);
    target->flags = source.flags;
}

// One vertex of the ring as the search sees it: transformed, with its flags.
Vertex Seen(const Vertex* v, const Matrix* matrix) {
    Vertex seen{};
    seen.flags = v->flags;
    seen.x = v->x;
    seen.y = v->y;
    seen.z = v->z;
    if (matrix) {
        TransformPoint(matrix, seen.x, seen.y, seen.z);
    }
    return seen;
}

// Tests the segment start-end (a point when both are the same vertex); true on an improvement.
bool TestSegment(HitContext& ctx, Graphic* g, Graphic** hit, const Vertex& start, const Vertex& end,
                 bool unlimited) {
    double d;
    if (unlimited) {
        if (ctx.mode & HIT_SNAPS) {
            return false; // a snap never lands on an endless line
        }
        d = LineGetDistance(&end, &start, ctx.point, ctx.candidate, ctx.aperture);
    } else {
        d = SegmentGetDistance(&end, &start, ctx.point, ctx.candidate, ctx.aperture, ctx.mode);
    }
    if (d < 0) {
        return false;
    }
    d *= d;
    if (!(d < ctx.best)) {
        return false;
    }
    ctx.best = d;
    *hit = g;
    ctx.bestX = ctx.candidate->x;
    ctx.bestY = ctx.candidate->y;
    CopyInto(ctx.scratch0, start);
    CopyInto(ctx.scratch1, end);
    ScratchTakes(ctx, g, g->kind);
    return true;
}

double HitTestVertices(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit) {
    const uint16_t partBits = static_cast<uint16_t>(ctx.vertexFilter & ~VF_PEN_DOWN);
    const bool penUpToo = (ctx.mode & HIT_PEN_UP) != 0;
    const bool unlimited = (g->flags & GF_UNLIMITED) != 0;
    double result = kMiss;

    Vertex previous{};
    bool havePrevious = false;
    bool previousTakesPart = false;
    bool previousEndsSegment = false;
    for (const Vertex* v = g->firstVertex; v; v = NextVertex(g, v)) {
        const bool takesPart = (v->flags & partBits) != 0;
        const bool runs = havePrevious && takesPart && ((v->flags & VF_PEN_DOWN) || penUpToo);
        Vertex seen = Seen(v, matrix);
        // A vertex that takes part with no segment into or out of it is tested as a point.
        if (havePrevious && previousTakesPart && !previousEndsSegment && !runs && !unlimited) {
            if (TestSegment(ctx, g, hit, previous, previous, false)) {
                result = ctx.best;
            }
        }
        if (runs && TestSegment(ctx, g, hit, previous, seen, unlimited)) {
            result = ctx.best;
        }
        previous = seen;
        havePrevious = true;
        previousTakesPart = takesPart;
        previousEndsSegment = runs;
    }
    if (havePrevious && previousTakesPart && !previousEndsSegment && !unlimited) {
        if (TestSegment(ctx, g, hit, previous, previous, false)) {
            result = ctx.best;
        }
    }
    return result;
}

// The arc's ellipse in its own frame: centre, semi-axes and rotation.
struct Ellipse {
    double cx, cy, a, b, cosR, sinR;

    void PointAt(double t, double& x, double& y) const {
        double p = a * std::cos(t);
        double q = b * std::sin(t);
        x = cx + p * cosR - q * sinR;
        y = cy + p * sinR + q * cosR;
    }
    // The squared distance of the frame point (u, v) from the ellipse point at t.
    double Error(double u, double v, double t) const {
        return Squared(u - a * std::cos(t)) + Squared(v - b * std::sin(t));
    }
};

double DistanceSquared(const Vertex* p, double x, double y) {
    return Squared(p->x - x) + Squared(p->y - y);
}

// The parameter of the ellipse point nearest to (u, v) in its own frame, searched in the quadrant
// of the point; false when no point of the quadrant comes within the squared aperture.
bool NearestParameter(const Ellipse& e, double u, double v, double apertureSquared, double& parameter,
                      double& answer) {
    double lo;
    double hi;
    if (u >= 0 && v >= 0) {
        lo = kAxisGap;
        hi = kHalfPi;
    } else if (u < 0 && v >= 0) {
        lo = kHalfPi;
        hi = kIntervalPi;
    } else if (u < 0) {
        lo = -kIntervalPi;
        hi = -kHalfPi;
    } else {
        lo = -kHalfPi;
        hi = -kAxisGap;
    }
    double step = (hi - lo) / 128.0;
    // The first sample within the aperture starts the walk; without one, the nearest sample does,
    // so that a large ellipse whose samples all lie farther apart than the aperture is still found.
    double t = lo;
    double err = HUGE_VAL;
    double nearestT = lo;
    double nearestErr = HUGE_VAL;
    bool within = false;
    for (int i = 0; i <= 128; ++i) {
        double ti = lo + i * step;
        double ei = e.Error(u, v, ti);
        if (ei < apertureSquared) {
            t = ti;
            err = ei;
            within = true;
            break;
        }
        if (ei < nearestErr) {
            nearestErr = ei;
            nearestT = ti;
        }
    }
    if (!within) {
        t = nearestT;
        err = nearestErr;
    }

    double far = hi;
    for (int n = 0; n < kMostSteps; ++n) {
        if (DoubleVsDouble(&t, &far) == 0 || std::fabs(step) < kSmallestStep) {
            break;
        }
        double next = t + step;
        if (step > 0 ? next > far : next < far) {
            break;
        }
        double nextErr = e.Error(u, v, next);
        bool grows = DoubleVsDouble(&nextErr, &err) > 0;
        t = next;
        err = nextErr;
        if (grows) {
            far = t - 2.0 * step;
            step = -step / 8.0;
        }
    }
    if (!within && !(err < apertureSquared)) {
        return false;
    }
    parameter = t;
    answer = err;
    return true;
}

// The parameter raised or lowered by whole turns into [start, start + 2 pi).
double IntoSpan(double t, double start) {
    while (t < start) {
        t += kTwoPi;
    }
    while (t >= start + kTwoPi) {
        t -= kTwoPi;
    }
    return t;
}

double HitTestArc(HitContext& ctx, Graphic* arc, const Matrix* matrix, Graphic** hit,
                  double apertureSquared) {
    if (!(ctx.mode & HIT_ARCS)) {
        return kMiss;
    }
    ArcParams p{};
    if (!ArcGetCRRSERotF(arc, matrix, &p)) {
        return kMiss;
    }
    const Vertex* point = ctx.point;
    const Ellipse e{p.centerX, p.centerY, p.major, p.minor, std::cos(p.rotation), std::sin(p.rotation)};
    double dx = point->x - p.centerX;
    double dy = point->y - p.centerY;

    double t;
    double answer;
    if (!matrix && ArcIsCircular(arc)) {
        answer = Squared(std::hypot(dx, dy) - p.major);
        if (!(answer < apertureSquared)) {
            return kMiss;
        }
        t = (dx == 0 && dy == 0) ? -p.rotation : std::atan2(dy, dx) - p.rotation;
    } else {
        double u = e.cosR * dx + e.sinR * dy;
        double v = -e.sinR * dx + e.cosR * dy;
        if (!NearestParameter(e, u, v, apertureSquared, t, answer)) {
            return kMiss;
        }
    }

    const double start = p.startAngle;
    const double end = p.endAngle < start ? p.endAngle + kTwoPi : p.endAngle;
    double x;
    double y;
    if (!p.complete && IntoSpan(t, start) > end) {
        double toStart = DistanceSquared(point, p.startX, p.startY);
        double toEnd = DistanceSquared(point, p.endX, p.endY);
        bool startWithin = toStart < apertureSquared;
        bool endWithin = toEnd < apertureSquared;
        if (startWithin && (!endWithin || AbsDoubleVsDouble(&toStart, &toEnd) <= 0)) {
            x = p.startX;
            y = p.startY;
            answer = toStart;
        } else if (endWithin) {
            x = p.endX;
            y = p.endY;
            answer = toEnd;
        } else {
            return kMiss;
        }
    } else {
        e.PointAt(t, x, y);
    }

    if (ctx.mode & HIT_SNAPS) {
        answer = kMiss;
        auto offer = [&](double tx, double ty) {
            double d = DistanceSquared(point, tx, ty);
            if (answer < 0 || d < answer) {
                answer = d;
                x = tx;
                y = ty;
            }
        };
        if (ctx.mode & HIT_SNAP_CENTRES) {
            offer(p.centerX, p.centerY);
        }
        if ((ctx.mode & HIT_SNAP_ENDS) && !p.complete) {
            offer(p.startX, p.startY);
            offer(p.endX, p.endY);
        }
        if (ctx.mode & HIT_SNAP_QUADRANTS) {
            const double quadrants[4] = {0.0, kPi / 2, kPi, -kPi / 2};
            for (double q : quadrants) {
                bool inside = p.complete != 0;
                if (!inside) {
                    for (double turn : {0.0, kTwoPi}) {
                        double tq = q + turn;
                        if (tq >= start - kQuadrantSlack && tq <= end + kQuadrantSlack) {
                            inside = true;
                        }
                    }
                }
                if (inside) {
                    double qx;
                    double qy;
                    e.PointAt(q, qx, qy);
                    offer(qx, qy);
                }
            }
        }
    }
    if (answer < 0 || !(answer < ctx.best)) {
        return kMiss;
    }

    ctx.best = answer;
    VertexSet(ctx.candidate, x, y, ctx.candidate->z);
    ctx.bestX = x;
    ctx.bestY = y;

    // The scratch graphic becomes a copy of the arc as it lies under the matrix.
    Graphic* scratch = ctx.scratch;
    Vertex* sv = scratch->firstVertex;
    for (int i = 0; i < 4 && sv; ++i, sv = NextVertex(scratch, sv)) {
        const Vertex* source = RingVertexAt(arc, i);
        switch (i) {
        case 0:
            ArcGetXCenterVertex(arc, matrix, sv);
            break;
        case 1:
            ArcGetXStartVertex(arc, matrix, sv);
            break;
        case 2:
            ArcGetXEndVertex(arc, matrix, sv);
            break;
        default:
            ArcGetXAxisVertex(arc, matrix, sv);
            break;
        }
        if (source) {
            sv->flags = source->flags;
        }
    }
    if (!scratch->data || scratch->dataSize < ArcDataSize()) {
        KDDBDispose(scratch->data);
        scratch->data = KDDBNew(ArcDataSize());
        scratch->dataSize = scratch->data ? ArcDataSize() : 0;
        if (scratch->data) {
            std::memset(scratch->data, 0, ArcDataSize());
        }
    }
    ScratchTakes(ctx, arc, GK_ARC);
    GraphicSetDirty(scratch, 1);
    GraphicSetExtentsDirty(scratch, 1);
    *hit = arc;
    return answer;
}

// The process-wide requests of GetDistance calls in progress (innermost last).
struct RequestSlot {
    uint32_t handle;
    const HitTestMethodRequest* request;
};
std::vector<RequestSlot>& Requests() {
    static thread_local std::vector<RequestSlot> requests;
    return requests;
}
uint32_t NextRequestHandle() {
    static uint32_t counter = 0;
    if (++counter == 0) {
        counter = 1;
    }
    return counter;
}

double HitTestMethodDistance(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit,
                             uint16_t methodId) {
    HitTestMethodRequest request{ContextApp(ctx), methodId,    g,   ctx.point,    matrix,
                                 ctx.candidate,   ctx.scratch, hit, ctx.aperture, ctx.mode};
    uint64_t apertureBits;
    std::memcpy(&apertureBits, &ctx.aperture, sizeof apertureBits);
    const uint32_t handle = NextRequestHandle();
    Requests().push_back({handle, &request});
    double answer = RegenMethodGetDistance(request.app, methodId, g, handle, ctx.mode,
                                           static_cast<uint32_t>(apertureBits),
                                           static_cast<uint32_t>(apertureBits >> 32), 0, 0, 0, 0);
    Requests().pop_back();
    return answer;
}

double HitTestGraphic(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit, uint16_t methodId);

double HitTestInsert(HitContext& ctx, Graphic* insertion, const Matrix* matrix, Graphic** hit) {
    if (!(ctx.mode & HIT_INSERTS)) {
        return kMiss;
    }
    Graphic* block = InsertGetBlockGraphic(insertion);
    if (!block) {
        return kMiss;
    }
    // A block the walk is already inside of, or one nested too deep, counts as empty.
    BlockScope scope(ctx.blocks, block);
    if (!scope) {
        return kMiss;
    }
    Matrix* placement = InsertGetMatrix(insertion, block);
    if (!placement) {
        return kMiss;
    }
    Matrix* combined = matrix ? MatrixMatrixMultiply(matrix, placement) : placement;
    double d = combined ? HitTestGraphic(ctx, block, combined, hit, 0) : kMiss;
    if (combined != placement) {
        MatrixDispose(&combined);
    }
    MatrixDispose(&placement);
    if (d != kMiss) {
        *hit = insertion;
    }
    return d;
}

// Layer, box and custom entity (steps every test of a graphic starts with). Returns true when the
// test goes on; otherwise *answer is what the graphic answers.
bool HitTestPrologue(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit, uint16_t& methodId,
                     double* answer) {
    *answer = kMiss;
    if (g->kind == GK_DATA || g->kind == GK_EED || !HitTestLayerAllows(ctx, g)) {
        return false;
    }
    if (!(g->flags & (GF_UNLIMITED | GF_ROOT))) {
        if (matrix) {
            Extents box{};
            GraphicGetExtentsExSel(g, matrix, GF_NORMAL, &box, 0);
            if (!PointNearBox(ctx.point, &box, ctx.aperture)) {
                return false;
            }
        } else {
            // A box that is up to date holds the graphic's geometry whatever widths it allows for,
            // so a point clearly away from it is rejected without bringing the box up to date; a box
            // that is up to date and follows no pen width is read as it stands.
            const bool upToDate = !(g->flags & (GF_REGEN | GF_EXTENTS_DIRTY));
            if (upToDate && PointClearlyAway(ctx.point, g, ctx.aperture)) {
                return false;
            }
            const Extents* box = upToDate && !GraphicIsFlexiExtents(g) ? g : GraphicGetExtentsSel(g, 0);
            if (!PointNearBox(ctx.point, box, ctx.aperture)) {
                return false;
            }
        }
    }
    if ((ctx.mode & HIT_METHOD) && methodId != 0) {
        double d = HitTestMethodDistance(ctx, g, matrix, hit, methodId);
        if (d == -1.0) {
            return false;
        }
        if (d > 0) {
            d *= d;
        }
        if (d >= 0) {
            *answer = d;
            return false;
        }
    }
    if (methodId == g->regenMethod) {
        methodId = 0;
    }
    return true;
}

// The search box of the root's bands: the pick point widened by the aperture, rounded outwards.
Extents SearchBox(const Vertex* point, double aperture) {
    Extents box{};
    box.x1 = std::nextafter(ToBound(point->x - aperture), -FLT_MAX);
    box.x2 = std::nextafter(ToBound(point->x + aperture), FLT_MAX);
    box.y1 = std::nextafter(ToBound(point->y - aperture), -FLT_MAX);
    box.y2 = std::nextafter(ToBound(point->y + aperture), FLT_MAX);
    box.z1 = std::nextafter(ToBound(point->z - aperture), -FLT_MAX);
    box.z2 = std::nextafter(ToBound(point->z + aperture), FLT_MAX);
    return box;
}

// A float at or below (above) the value.
float FloatDown(double value) {
    if (!(value <= FLT_MAX)) {
        return FLT_MAX;
    }
    float f = value < -FLT_MAX ? -HUGE_VALF : static_cast<float>(value);
    return f > value ? std::nextafter(f, -HUGE_VALF) : f;
}
float FloatUp(double value) {
    return -FloatDown(-value);
}

// The box outside which no graphic's box can pass the box test of the search: the pick point
// widened by the aperture and by the slack of the box test's fuzzy comparisons (which accept up to
// about 2e-4 of the point's magnitude beyond the box), rounded outwards to floats. False for a
// point or an aperture that no box can be said to bound (not finite, negative).
bool CandidateBox(const Vertex* point, double aperture, float box[4]) {
    if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(aperture) || aperture < 0) {
        return false;
    }
    const double reachX = aperture + 3e-4 * std::fabs(point->x) + 1e-29;
    const double reachY = aperture + 3e-4 * std::fabs(point->y) + 1e-29;
    box[0] = FloatDown(point->x - reachX);
    box[1] = FloatDown(point->y - reachY);
    box[2] = FloatUp(point->x + reachX);
    box[3] = FloatUp(point->y + reachY);
    return true;
}

// Tests the graphics in drawing order, as a search of the root does; answers the last improvement.
// A graphic whose box is up to date and lies clearly farther from the pick point than the best hit
// so far can neither come nearer nor as near, and is passed over.
// Most candidates are passed over by their box alone, which the first line of the record holds:
// that line is fetched ahead.
double HitTestList(HitContext& ctx, const std::vector<Graphic*>& graphics, Graphic** hit, uint16_t methodId) {
    constexpr std::size_t kAhead = 16;
    double result = kMiss;
    for (std::size_t i = 0; i < std::min(kAhead, graphics.size()); ++i) {
        __builtin_prefetch(graphics[i]);
    }
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        if (i + kAhead < graphics.size()) {
            __builtin_prefetch(graphics[i + kAhead]);
        }
        const Graphic* g = graphics[i];
        if (ctx.best < HUGE_VAL && !(g->flags & (GF_REGEN | GF_EXTENTS_DIRTY | GF_UNLIMITED)) &&
            PointClearlyAway(ctx.point, g, std::sqrt(ctx.best))) {
            continue;
        }
        double d = HitTestGraphic(ctx, graphics[i], nullptr, hit, methodId);
        if (d >= 0) {
            result = d;
            *hit = graphics[i];
        }
    }
    return result;
}

// The search of a drawing's root through its spatial index, nearest first: the graphics whose
// boxes come within a small reach of the pick point are searched first, and a hit within that reach
// is the answer of the whole aperture, since every graphic lies inside its box and none farther can
// come as near; otherwise the reach grows past the distance of the hit, or by steps to the aperture.
// Each round searches its candidates in drawing order, so that of graphics at the same distance the
// first in the drawing wins, as in a search of every candidate. A distance the graphics' boxes do
// not bound (arc centres, answers of a regen method) searches the whole aperture at once. False
// when the index cannot answer.
bool HitTestIndexed(HitContext& ctx, Drawing* drawing, Graphic** hit, uint16_t methodId, double* result) {
    const bool boxesBound = !(ctx.mode & HIT_SNAP_CENTRES) && !((ctx.mode & HIT_METHOD) && methodId != 0);
    Graphic* const hitBefore = *hit;
    const double bestBefore = ctx.best;
    const double bestXBefore = ctx.bestX;
    const double bestYBefore = ctx.bestY;
    double reach = boxesBound ? ctx.aperture / 8 : ctx.aperture;
    std::vector<Graphic*> found;
    for (;;) {
        const bool whole = !(reach < ctx.aperture);
        float around[4];
        if (!CandidateBox(ctx.point, whole ? ctx.aperture : reach, around) ||
            !DisplayListFindInBox(drawing, around[0], around[1], around[2], around[3], found)) {
            return false;
        }
        ctx.best = bestBefore;
        ctx.bestX = bestXBefore;
        ctx.bestY = bestYBefore;
        *hit = hitBefore;
        *result = HitTestList(ctx, found, hit, methodId);
        if (whole || (*result >= 0 && ctx.best <= reach * reach)) {
            return true;
        }
        // At least twice as far each round: a few rounds reach the aperture.
        reach = std::max(reach * 2, *result >= 0 ? std::sqrt(ctx.best) * (1 + 1e-9) : reach * 4);
    }
}

double HitTestChildren(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit, uint16_t methodId) {
    double result = kMiss;
    Drawing* drawing = IsRoot(g) ? GraphicGetDrawing(g) : nullptr;
    // A drawing's root is searched through its display list: only graphics whose boxes come near
    // the pick point, and unlimited ones, are visited, as the display list's spatial index finds
    // them. Seen through a matrix the boxes (which lie in the root's own space) say nothing about
    // the pick point, so every entry is visited then, through the bands.
    if (drawing && drawing->root == g && !(g->flags & GF_TEMPORARY)) {
        if (BandGrid* grid = DisplayListPrepare(drawing)) {
            if (!matrix && HitTestIndexed(ctx, drawing, hit, methodId, &result)) {
                return result;
            }
            uint16_t mask = BAND_ALL;
            if (!matrix) {
                Extents search = SearchBox(ctx.point, ctx.aperture);
                mask = BandGridMaskOfExtents(grid, &search);
            }
            // The candidates lie scattered over the graphics' memory: they are taken from the list
            // a batch at a time and their records fetched ahead, then tested in drawing order.
            constexpr int kBatch = 64;
            Graphic* batch[kBatch];
            DisplayEntry* cursor = nullptr;
            bool more = true;
            while (more) {
                int count = 0;
                while (count < kBatch) {
                    Graphic* child = DisplayListNextInBands(drawing, &cursor, GF_NORMAL, mask);
                    if (!child) {
                        more = false;
                        break;
                    }
                    __builtin_prefetch(child);
                    __builtin_prefetch(reinterpret_cast<const char*>(child) + 63);
                    batch[count++] = child;
                }
                for (int i = 0; i < count; ++i) {
                    double d = HitTestGraphic(ctx, batch[i], matrix, hit, methodId);
                    if (d >= 0) {
                        result = d;
                        *hit = batch[i];
                    }
                }
            }
            return result;
        }
    }
    for (Graphic* child = g->firstChild; child; child = NextChild(g, child)) {
        if (!IsLive(child)) {
            continue;
        }
        double d = HitTestGraphic(ctx, child, matrix, hit, methodId);
        if (d >= 0) {
            result = d;
            *hit = child;
        }
    }
    return result;
}

double HitTestOwnGeometry(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit) {
    if (!KindSelected(ctx.mode, g->kind) || !Accepted(ctx.mode, g)) {
        return kMiss;
    }
    switch (g->kind) {
    case GK_ARC: {
        if ((ctx.mode & HIT_SNAPS) == HIT_SNAP_MIDDLES) {
            return kMiss;
        }
        double aperture = ctx.apertureSquared;
        if (GraphicGetBrushStyle(g) != 0 && HitsShapeInside(ctx) && ArcIsComplete(g)) {
            // A point inside a filled ellipse hits its outline.
            if (ArcContainsPoint(ctx.point, g, matrix)) {
                aperture = HUGE_VAL;
            }
        }
        return HitTestArc(ctx, g, matrix, hit, aperture);
    }
    case GK_INSERT:
        return HitTestInsert(ctx, g, matrix, hit);
    default: {
        bool inside = false;
        if (HitsShapeInside(ctx)) {
            if (g->kind == GK_GROUP && g->closed && GraphicGetBrushStyle(g) != 0) {
                inside = VertexInPolylineX(ctx.point, matrix, g) != 0;
            } else if (g->kind == GK_TEXT) {
                inside = VertexInTextBox(ctx.point, matrix, g) != 0;
            }
        }
        // A point inside a filled shape or a text box always hits the outline.
        double saved = ctx.aperture;
        if (inside) {
            ctx.aperture = HUGE_VAL;
        }
        double d = HitTestVertices(ctx, g, matrix, hit);
        ctx.aperture = saved;
        return d;
    }
    }
}

double HitTestGraphic(HitContext& ctx, Graphic* g, const Matrix* matrix, Graphic** hit, uint16_t methodId) {
    double result;
    if (!HitTestPrologue(ctx, g, matrix, hit, methodId, &result)) {
        return result;
    }
    if (g->firstChild) {
        result = HitTestChildren(ctx, g, matrix, hit, methodId);
    }
    double own = HitTestOwnGeometry(ctx, g, matrix, hit);
    return own >= 0 ? own : result;
}

double HitTestNextChild(HitContext& ctx, Graphic* g, Graphic** cursor, const Matrix* matrix, Graphic** hit,
                        uint16_t methodId) {
    double answer;
    Graphic* after = *cursor;
    *cursor = nullptr;
    if (after && (IsRoot(after) || after->parent != g)) {
        return kMiss; // the cursor holds no child of this graphic
    }
    if (!HitTestPrologue(ctx, g, matrix, hit, methodId, &answer)) {
        return answer;
    }
    Graphic* child = after ? NextChild(g, after) : g->firstChild;
    for (; child; child = NextChild(g, child)) {
        if (!IsLive(child)) {
            continue;
        }
        double d = HitTestGraphic(ctx, child, matrix, hit, methodId);
        if (d >= 0) {
            *hit = child;
            *cursor = child;
            return d;
        }
    }
    return kMiss;
}

// Sets up the context, runs the search and tears the context down.
double Search(Graphic* graphic, Graphic** cursor, const Vertex* point, const Matrix* matrix, Vertex* nearest,
              Graphic* scratch, Graphic** hit, double aperture, uint16_t mode, uint16_t methodId,
              int32_t root) {
    if (!(mode & HIT_KINDS)) {
        return kMiss;
    }
    if (!graphic || !point || !nearest || !scratch || scratch->kind == GK_EED || scratch->kind == GK_INSERT) {
        KDDBSetResult(RESULT_NO_SOLUTION);
        return kMiss;
    }
    HitContext ctx;
    ctx.drawing = GraphicGetDrawing(graphic);
    ctx.scratch = scratch;
    ctx.point = point;
    ctx.candidate = nearest;
    ctx.mode = mode;
    ctx.aperture = aperture;
    ctx.apertureSquared = aperture * aperture;
    ctx.savedAperture = aperture;
    ctx.vertexFilter = static_cast<uint16_t>(
        ((mode & HIT_SNAP_VERTICES) ? VF_SNAP : 0) | ((mode & HIT_SELECTOR_VERTICES) ? VF_SELECTOR : 0) |
        ((mode & HIT_SELECTABLE) ? VF_OUTLINE : 0) | ((mode & HIT_PEN_UP) ? VF_PEN_DOWN : 0));
    const Vertex work = *nearest;
    while (scratch->vertexCount < 4) {
        if (!GraphicVertexAdd(scratch, &work)) {
            break;
        }
        ++ctx.added;
    }
    double d = kMiss;
    if (scratch->vertexCount >= 4) {
        ctx.scratch0 = GraphicVertexAt(scratch, 0);
        ctx.scratch1 = GraphicVertexAt(scratch, 1);
        Graphic* found = nullptr;
        Graphic** hitSlot = hit ? hit : &found;
        d = cursor ? HitTestNextChild(ctx, graphic, cursor, matrix, hitSlot, methodId)
                   : HitTestGraphic(ctx, graphic, matrix, hitSlot, methodId);
        if (d >= 0 && ctx.best < HUGE_VAL) {
            VertexSet(nearest, ctx.bestX, ctx.bestY, nearest->z);
        }
        if (root && d > 0) {
            d = std::sqrt(d);
        }
    } else {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
    }
    const bool removeTwo = ctx.added > 0 && scratch->kind != GK_ARC && scratch->vertexCount == 4;
    const bool failed = scratch->vertexCount < 4;
    for (int i = 0; i < (failed ? ctx.added : removeTwo ? 2 : 0); ++i) {
        Vertex* last = scratch->firstVertex ? scratch->firstVertex->prev : nullptr;
        VertexDispose(&last);
    }
    return d;
}

} // namespace

namespace kddb {

// 1 when the point lies inside the arc's filled shape (the ellipse, or for an open arc the part
// cut off by its chord), the arc taken under the matrix.
int32_t ArcContainsPoint(const Vertex* point, Graphic* arc, const Matrix* matrix) {
    ArcParams p{};
    if (!point || !arc || !ArcGetCRRSERotF(arc, matrix, &p)) {
        return 0;
    }
    const double a = p.major;
    const double b = p.minor;
    const double cosR = std::cos(p.rotation);
    const double sinR = std::sin(p.rotation);
    const double dx = point->x - p.centerX;
    const double dy = point->y - p.centerY;
    const double u = cosR * dx + sinR * dy;
    const double v = -sinR * dx + cosR * dy;
    const double dp = std::hypot(u, v);

    auto positive = [](double angle) {
        while (angle < 0) {
            angle += kTwoPi;
        }
        while (angle >= kTwoPi) {
            angle -= kTwoPi;
        }
        return angle;
    };
    const double startAngle = positive(std::atan2(p.startY - p.centerY, p.startX - p.centerX));
    const double endAngle = positive(std::atan2(p.endY - p.centerY, p.endX - p.centerX));
    const bool big = positive(endAngle - startAngle) > kPi;

    if (dp == 0) {
        // The centre itself: inside a whole ellipse and inside an arc that covers more than half.
        return p.complete || big ? 1 : 0;
    }
    const double l = std::sqrt(u * u * b * b + v * v * a * a);
    if (l == 0) {
        KDDBSetResult(RESULT_NO_SOLUTION);
        return 0;
    }
    const double de = a * b * dp / l;
    const bool withinCurve = dp <= de;
    if (p.complete) {
        return withinCurve ? 1 : 0;
    }
    const double angle = positive(std::atan2(dy, dx));
    const bool inRange = endAngle < startAngle ? (angle >= startAngle || angle <= endAngle)
                                               : (angle >= startAngle && angle <= endAngle);
    Vertex c{};
    c.x = p.centerX;
    c.y = p.centerY;
    Vertex s{};
    s.x = p.startX;
    s.y = p.startY;
    Vertex e{};
    e.x = p.endX;
    e.y = p.endY;
    const bool inTriangle = VertexInTriangle(point, &c, &s, &e) != 0;
    if (inRange) {
        return (big ? (withinCurve || inTriangle) : (withinCurve && !inTriangle)) ? 1 : 0;
    }
    return (big ? (withinCurve && inTriangle) : (withinCurve && !inTriangle)) ? 1 : 0;
}

} // namespace kddb

KDDB_API double GraphicGetDistanceEx2(Graphic* graphic, const Vertex* point, const Matrix* matrix,
                                      Vertex* nearest, Graphic* scratch, Graphic** hit, double aperture,
                                      uint16_t mode, uint16_t methodId, int32_t root) {
    return Search(graphic, nullptr, point, matrix, nearest, scratch, hit, aperture, mode, methodId, root);
}

KDDB_API double GraphicGetDistanceEx(Graphic* graphic, Graphic** cursor, const Vertex* point,
                                     const Matrix* matrix, Vertex* nearest, Graphic* scratch, Graphic** hit,
                                     double aperture, uint16_t mode, uint32_t methodId, int32_t root) {
    return Search(graphic, cursor, point, matrix, nearest, scratch, hit, aperture, mode,
                  static_cast<uint16_t>(methodId), root);
}

KDDB_API double GraphicGetNearestPoint(Graphic* graphic, const Vertex* point, Vertex* nearest, int32_t,
                                      uint16_t mode) {
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!scratch) {
        return -1;
    }
    double distance = GraphicGetDistanceEx2(graphic, point, nullptr, nearest, scratch, nullptr, HUGE_VAL, mode, 0, 1);
    GraphicDispose(&scratch);
    return distance;
}

KDDB_API const HitTestMethodRequest* HitTestGetMethodRequest(uint32_t handle) {
    for (const RequestSlot& slot : Requests()) {
        if (slot.handle == handle) {
            return slot.request;
        }
    }
    return nullptr;
}
