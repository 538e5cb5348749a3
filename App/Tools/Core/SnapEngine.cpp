/*
 * Keeps the snap mode and moves a point to the best snap position near it. SetDrawing must come
 * first, since FindSnapPoint works on that drawing's graphic list. Point kinds compete by squared
 * distance, with crossings arriving through the OnCrossing callback, which shares candidate_,
 * reference_ and bestDistance_ with the search. ApplyOrtho is a separate step that turns a point
 * onto an allowed direction from a reference point.
 */
#include "Tools/Core/SnapEngine.h"

#include <cmath>
#include <vector>

#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"
#include "kddb/Vertex.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/IntersectionEngine.h"
#include "Tools/Core/ToolHost.h"

namespace {

Drawing* g_snapDrawing = nullptr;

double Squared(const Vertex* a, double x, double y) {
    return (a->x - x) * (a->x - x) + (a->y - y) * (a->y - y);
}

// The nearest point of a graphic of the list within the aperture, by the hit-test mode.
bool NearestOfKind(Graphic* list, const Vertex* v, double aperture, uint16_t mode, Vertex* out) {
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!scratch)
        return false;
    Graphic* hit = nullptr;
    // A negative distance means nothing was hit within the aperture; the snap position itself
    // comes back through out.
    const double d = GraphicGetDistanceEx2(list, v, nullptr, out, scratch, &hit, aperture, mode, 0, 1);
    GraphicDispose(&scratch);
    return d >= 0.0;
}

} // namespace

// Works out the mode after a snap command is chosen. Point kinds toggle and can be combined: with
// vertex and middle on, choosing vertex leaves middle, and choosing middle next leaves kSnapNone.
// Any other kind that is already on gives -1, so the caller must check for that before using the
// result as a mode.
int SnapCommandMode(int mode, int kind) {
    if ((kind & kSnapPointKinds) && (mode & kind)) {
        const int rest = (mode & ~kind) & kSnapPointKinds;
        return (mode & kCoordBits) | (rest != 0 ? rest : kSnapNone);
    }
    if (mode & kind)
        return -1;
    if (kind == kSnapNone)
        return (mode & kCoordBits) | kSnapNone;
    return (mode & kCoordBits) | (mode & kSnapPointKinds) | kind;
}

Drawing* GetSnapDrawing() {
    return g_snapDrawing;
}

CSnapEngine::~CSnapEngine() {
    // Another engine may have set its own drawing since, and that one must stay.
    if (g_snapDrawing == drawing_)
        g_snapDrawing = nullptr;
}

void CSnapEngine::SetDrawing(Drawing* drawing) {
    drawing_ = drawing;
    list_ = DrawingGetGraphic(drawing);
    g_snapDrawing = drawing;
}

// Normalises the requested mode before storing it, so the return value can differ from the
// argument. Zero means no snapping with the coordinate kind kept.
int CSnapEngine::SetMode(int m) {
    int coordinate = mode_ & kCoordBits;
    if (m == 0) {
        m = kSnapNone;
        if (coordinate == 0)
            coordinate = kCoordAbsolute;
    }
    if (m & 0x0FFF) {
        int k = (m & kSnapNone) ? (m & 0x0E03) : (m & 0x0FFF);
        // These masks remove kinds that cannot be combined; if nothing is left, kSnapNone is
        // stored.
        if (k & kSnapNearest)
            k &= 0xFF02;
        if (k & kSnapPointKinds)
            k &= 0xFEFC;
        m = (m & kCoordBits) | (k != 0 ? k : kSnapNone);
    }
    if (m & kCoordBits) {
        // One coordinate kind survives, absolute before relative before polar. A request without
        // any keeps the previous kind.
        if (m & kCoordAbsolute)
            m &= ~(kCoordRelative | kCoordPolar);
        else if (m & kCoordRelative)
            m &= ~kCoordPolar;
    } else {
        m |= coordinate != 0 ? coordinate : kCoordAbsolute;
    }
    mode_ = m;
    return m;
}

int CSnapEngine::SetOneShotMode(int m) {
    // Zero means nothing is saved. A second one-shot before RestoreMode keeps the first saved
    // mode, so the user's lasting mode returns rather than the earlier one-shot.
    if (savedMode_ == 0)
        savedMode_ = mode_;
    return SetMode(m);
}

int CSnapEngine::RestoreMode() {
    if (savedMode_ == 0)
        return mode_;
    const int saved = savedMode_;
    savedMode_ = 0;
    return SetMode(saved);
}

int CSnapEngine::SetOrtho(double step, double base) {
    orthoBase_ = base;
    // A step that is not positive becomes a right angle, which also keeps the fmod in ApplyOrtho
    // from dividing by zero.
    orthoStep_ = step > 0.0 ? step : 1.5707963267948966;
    mode_ |= kSnapOrtho;
    return mode_;
}

// Keeps the crossing nearest to reference_; a negative bestDistance_ means none yet. The
// coordinates are copied because the vertex lives only during the call, and returning 1 lets the
// walk go on to the remaining crossings.
int CSnapEngine::OnCrossing(Vertex* vertex, void* user) {
    auto* self = static_cast<CSnapEngine*>(user);
    const double d = Squared(vertex, self->reference_->x, self->reference_->y);
    if (self->bestDistance_ < 0.0 || d < self->bestDistance_) {
        self->bestDistance_ = d;
        VertexSet(self->candidate_, vertex->x, vertex->y, self->candidate_->z);
    }
    return 1;
}

// Answers 3 for a point snap or for kSnapNone, 2 for a nearest-point snap and 0 for no snap. Only
// x and y of v are ever changed, and with kSnapNone v stays as it was.
int CSnapEngine::FindSnapPoint(Vertex* v, ToolGrid* grid) {
    if (!g_snapDrawing || !drawing_ || !list_)
        return 0;
    int result = 0;
    bool haveCandidate = false;
    double best = -1.0;
    Vertex* candidate = VertexNewEx(v->x, v->y, v->z);
    Vertex* found = VertexNewEx(v->x, v->y, v->z);
    if (!candidate || !found) {
        VertexDispose(&candidate);
        VertexDispose(&found);
        return 0;
    }
    if (mode_ & kSnapPointKinds) {
        const double aperture = GetApertureWorld(drawing_);
        // Squared distances are compared throughout, so the aperture is squared too and no roots
        // are needed.
        const double limit = aperture * aperture;
        if ((mode_ & kSnapGrid) && grid && grid->CanSnap()) {
            grid->SnapPoint(v, found);
            const double d = Squared(found, v->x, v->y);
            if (d <= limit) {
                VertexSet(candidate, found->x, found->y, candidate->z);
                best = d;
                haveCandidate = true;
            }
        }
        uint16_t flags = 0x5F;
        if (mode_ & kSnapVertex)
            flags |= HIT_SNAP_ENDS;
        if (mode_ & kSnapMiddle)
            flags |= HIT_SNAP_MIDDLES;
        if (mode_ & kSnapCenter)
            flags |= HIT_SNAP_CENTRES;
        if (mode_ & kSnapQuadrant)
            flags |= HIT_SNAP_QUADRANTS;
        if ((flags & HIT_SNAPS) && NearestOfKind(list_, v, aperture, flags, found)) {
            const double d = Squared(found, v->x, v->y);
            // The strict comparison lets the earlier candidate win a tie: grid before graphic
            // points, and those before crossings.
            if (!haveCandidate || d < best) {
                VertexSet(candidate, found->x, found->y, candidate->z);
                best = d;
                haveCandidate = true;
            }
        }
        if (mode_ & kSnapIntersection) {
            // Every graphic near the point, in list order; each pair once, a graphic with itself too
            // (a polyline may cross itself) unless it is an arc.
            std::vector<Graphic*> near;
            Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
            Graphic* cursor = nullptr;
            for (;;) {
                Graphic* hit = nullptr;
                // The cursor resumes the search after the previous hit. Reusing found is fine
                // because any useful value has already been copied to candidate.
                if (!scratch || GraphicGetDistanceEx(list_, &cursor, v, nullptr, found, scratch, &hit, aperture, 0x15F,
                                                     0, 1) < 0.0 ||
                    !hit)
                    break;
                near.push_back(hit);
            }
            GraphicDispose(&scratch);
            // These members exist for OnCrossing and are reset after the walk, since v belongs to
            // the caller.
            candidate_ = VertexNewEx(v->x, v->y, v->z);
            reference_ = v;
            bestDistance_ = -1.0;
            for (size_t i = 0; candidate_ && i < near.size(); ++i) {
                for (size_t j = i; j < near.size(); ++j) {
                    if (i == j && GraphicGetFields(near[i])->kind == GK_ARC)
                        continue;
                    IntersectGraphics(near[i], near[j], OnCrossing, this, 0);
                }
            }
            if (bestDistance_ >= 0.0 && (!haveCandidate || bestDistance_ < best)) {
                VertexSet(candidate, candidate_->x, candidate_->y, candidate->z);
                best = bestDistance_;
                haveCandidate = true;
            }
            VertexDispose(&candidate_);
            reference_ = nullptr;
        }
        if (haveCandidate)
            result = 3;
    } else if (mode_ & kSnapNearest) {
        if (NearestOfKind(list_, v, GetApertureWorld(drawing_), 0x15F, found)) {
            VertexSet(candidate, found->x, found->y, candidate->z);
            haveCandidate = true;
            result = 2;
        }
    } else if (mode_ & kSnapNone) {
        result = 3;
    }
    if (haveCandidate && (result == 3 || result == 2)) {
        v->x = candidate->x;
        v->y = candidate->y;
    }
    VertexDispose(&candidate);
    VertexDispose(&found);
    return result;
}

// Projects the offset from r onto the nearest allowed direction. With base 0 and a right-angle
// step, the offset (3, 4) lies at about 53 degrees; adding half a step gives 98, fmod removes 8,
// and the direction is 90. The projected length is 4, so v ends at r + (0, 4).
void CSnapEngine::ApplyOrtho(Vertex* v, const Vertex* r) const {
    if (!(mode_ & kSnapOrtho) || !v || !r)
        return;
    const double dx = v->x - r->x, dy = v->y - r->y;
    // A zero offset has no direction to round.
    if (dx == 0.0 && dy == 0.0)
        return;
    const double angle = std::atan2(dy, dx);
    double t = orthoBase_;
    if (angle != 0.0) {
        // Half a step is added away from zero because fmod takes the sign of its first argument;
        // negative angles therefore round like positive ones, -50 degrees going to -90.
        const double h = angle > 0.0 ? angle + orthoStep_ / 2.0 : angle - orthoStep_ / 2.0;
        t = orthoBase_ + h - std::fmod(h, orthoStep_);
    }
    const double length = dx * std::cos(t) + dy * std::sin(t);
    v->x = r->x + length * std::cos(t);
    v->y = r->y + length * std::sin(t);
}
