// Boxes: free extents records and the cached boxes of graphic trees.
#include "kddb/Extents.h"

#include "Frame.h"
#include "GeometryInternal.h"
#include "GraphicHooks.h"
#include "Memory.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace kddb;

namespace {

// The flag, not the bounds, tells whether a box holds anything: WidenByPoint and ExtentsUnion
// replace the bounds of a dirty box instead of widening them.
bool IsDirty(const Extents* box) {
    return (box->flags & GF_EXTENTS_DIRTY) != 0;
}


// Expects each pair in order, low before high. The dirty flag and the notification of the drawing
// are left to the caller.
void SetBounds(Extents* box, double x1, double x2, double y1, double y2, double z1, double z2) {
    box->x1 = ToBound(x1);
    box->x2 = ToBound(x2);
    box->y1 = ToBound(y1);
    box->y2 = ToBound(y2);
    box->z1 = ToBound(z1);
    box->z2 = ToBound(z2);
}

// Widens the box by a point; true when a bound moved. A dirty box becomes the point.
bool WidenByPoint(Extents* box, double x, double y, double z) {
    if (IsDirty(box)) {
        SetBounds(box, x, x, y, y, z, z);
        box->flags &= ~GF_EXTENTS_DIRTY;
        return true;
    }
    bool changed = false;
    // The bound is compared as a double, so a difference below float precision still counts as a
    // change: 0.1 is less than 0.1f, and the same float is stored again. A NaN fails both
    // comparisons and leaves a clean box as it was.
    auto lower = [&changed](float& bound, double value) {
        if (value < bound) {
            bound = ToBound(value);
            changed = true;
        }
    };
    auto raise = [&changed](float& bound, double value) {
        if (value > bound) {
            bound = ToBound(value);
            changed = true;
        }
    };
    lower(box->x1, x);
    raise(box->x2, x);
    lower(box->y1, y);
    raise(box->y2, y);
    lower(box->z1, z);
    raise(box->z2, z);
    return changed;
}

// The drawing is notified just for points that widen the box; a point already inside costs no more
// than the comparisons.
void AddPoint(Extents* box, double x, double y, double z) {
    if (WidenByPoint(box, x, y, z)) {
        ExtentsNotifyChanged(box);
    }
}

bool HasBrush(const Graphic* graphic) {
    return GraphicEffectiveStyles(graphic).brushStyle != 0;
}

// Half the pen width, converted for widths given on the device.
double HalfPenWidth(const Graphic* graphic, Viewport* viewport) {
    EffectiveStyles styles = GraphicEffectiveStyles(graphic);
    double half = styles.penWidth * 0.5;
    // A width within kTiny of zero skips the conversion, since there is nothing to scale.
    if (std::fabs(half) > kTiny && styles.scaleSystem == 2) {
        half = GraphicDeviceDistance(graphic, viewport, half);
    }
    return half;
}

// Grows the finished box on all six sides, z included: with a pen width of 4, x from 0 to 10
// becomes -2 to 12 and a flat z of 0 becomes -2 to 2. A box that is not valid has no sides to move
// and stays as it is.
void AddPenWidth(Graphic* graphic, Viewport* viewport) {
    if (!ExtentsValid(graphic)) {
        return;
    }
    double half = HalfPenWidth(graphic, viewport);
    if (std::fabs(half) <= kTiny) {
        return;
    }
    ExtentsSet(graphic, graphic->x1 - half, graphic->y1 - half, graphic->z1 - half, graphic->x2 + half,
               graphic->y2 + half, graphic->z2 + half);
    // ExtentsSet does not notify the drawing, so a root graphic has to report its new box here.
    ExtentsNotifyChanged(graphic);
}

void AddVertices(Graphic* graphic, int32_t linkPointsOnly) {
    Vertex* first = graphic->firstVertex;
    // The vertices may form a ring or end in null; the walk stops at either, and an empty list
    // does nothing.
    for (Vertex* v = first; v; v = v->next == first ? nullptr : v->next) {
        if ((v->flags & VF_NO_EXTENTS) || (linkPointsOnly && !(v->flags & VF_LINK))) {
            continue;
        }
        if (IsDirty(graphic)) {
            // The first counted vertex starts the box through ExtentsSet, which leaves the box
            // dirty when the result is not valid, so the next vertex starts it again.
            ExtentsSet(graphic, v->x, v->y, v->z, v->x, v->y, v->z);
            ExtentsNotifyChanged(graphic);
        } else {
            AddPoint(graphic, v->x, v->y, v->z);
        }
    }
}

} // namespace

namespace kddb {

// Brings a double into float range before the cast, because converting an out-of-range value is
// undefined in C++. Thus 1e40 and infinity give FLT_MAX, -1e40 gives -FLT_MAX, and NaN ends at
// FLT_MAX as well.
float ToBound(double value) {
    if (std::isnan(value) || value >= static_cast<double>(FLT_MAX)) {
        return FLT_MAX;
    }
    if (value <= -static_cast<double>(FLT_MAX)) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

// Leaves the box dirty, so that the first point or box added afterwards replaces the bounds.
// Emptying a root graphic also notifies its drawing.
void ExtentsMakeEmpty(Extents* box) {
    box->x1 = box->x2 = box->y1 = box->y2 = box->z1 = box->z2 = kEmptyBound;
    ExtentsSetDirty(box, 1);
}

void ExtentsNotifyChanged(Extents* box) {
    // The flag test must come before the cast below: a free extents record is not a Graphic, and
    // only a root has a Drawing as its parent. The mask lets a box pass when GF_ROOT is set and
    // GF_TEMPORARY is not.
    if (!box || (box->flags & (GF_ROOT | GF_TEMPORARY)) != GF_ROOT) {
        return;
    }
    if (auto* drawing = static_cast<Drawing*>(static_cast<Graphic*>(box)->parent)) {
        drawing->bandGridOutOfGrid = 1;
    }
}

// The source should be valid, which the callers here check first: a dirty target takes over the
// source's dirty flag along with its bounds.
void ExtentsUnion(Extents* target, const Extents* source) {
    if (IsDirty(target)) {
        ExtentsCopyFrom(target, source);
        ExtentsNotifyChanged(target);
        return;
    }
    // Two opposite corners are enough to cover the source. With a target of 0 to 5 and a source of
    // 3 to 9, the low corner changes nothing and the high corner raises the bound to 9.
    AddPoint(target, source->x1, source->y1, source->z1);
    AddPoint(target, source->x2, source->y2, source->z2);
}

// Rebuilds the box from the bottom up: the children first, each with the same arguments, then the
// graphic's own shape according to its kind.
void GraphicRegenExtents(Graphic* graphic, int32_t force, int32_t linkPointsOnly, Viewport* viewport) {
    if (!graphic) {
        return;
    }
    // The cached box is kept only for a clean graphic without flexible extents in an unforced,
    // full pass. A pass over link points writes into the same box, so it cannot take the cached
    // one for its answer.
    if (!force && !linkPointsOnly && !IsDirty(graphic) && !GraphicIsFlexiExtents(graphic)) {
        return;
    }
    ExtentsMakeEmpty(graphic);

    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        GraphicRegenExtents(child, force, linkPointsOnly, viewport);
        // An unlimited child is still regenerated, but its box must not stretch the parent's.
        if (!(child->flags & GF_UNLIMITED) && ExtentsValid(child)) {
            ExtentsUnion(graphic, child);
        }
    }
    // An unlimited graphic keeps what its children gave and adds no shape or pen width of its own.
    if (graphic->flags & GF_UNLIMITED) {
        return;
    }

    switch (graphic->kind) {
    case GK_ARC: {
        // The kind's box is built apart and merged only when valid, so a refused shape cannot
        // spoil what the children have already added.
        Extents own{};
        ExtentsMakeEmpty(&own);
        if (GraphicKindBox(graphic, linkPointsOnly, &own) && ExtentsValid(&own)) {
            ExtentsUnion(graphic, &own);
        }
        if (!linkPointsOnly) {
            // The pen widens the whole box, the children's share included, and so has to come
            // after the merge. Link points are bare positions and get no pen width.
            AddPenWidth(graphic, viewport);
        }
        break;
    }
    case GK_TEXT:
    case GK_GROUP:
    case GK_OLE:
        AddVertices(graphic, linkPointsOnly);
        if (!linkPointsOnly) {
            AddPenWidth(graphic, viewport);
        }
        break;
    case GK_INSERT: {
        Extents own{};
        ExtentsMakeEmpty(&own);
        if (GraphicKindBox(graphic, linkPointsOnly, &own) && ExtentsValid(&own)) {
            ExtentsUnion(graphic, &own);
        }
        break;
    }
    default:
        break;
    }
}

// Compares the cached box as it stands, without regenerating it. Boxes that merely touch the
// window's edge count as overlapping, and z plays no part.
int32_t GraphicOverlapsViewport(const Graphic* graphic, const Viewport* viewport) {
    const Extents* window = ViewportWorldWindow(viewport);
    if (!graphic || !window) {
        return 0;
    }
    return graphic->x1 <= window->x2 && graphic->x2 >= window->x1 && graphic->y1 <= window->y2 &&
                   graphic->y2 >= window->y1
               ? 1
               : 0;
}

// Widens the box about its centre in one direction until it has the device's proportions; the
// other direction keeps its bounds. A device without width or height leaves the box alone, as it
// would mean dividing by zero.
void ExtentsFitAspect(Extents* box, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!box) {
        return;
    }
    double deviceWidth = static_cast<double>(right) - left;
    double deviceHeight = static_cast<double>(bottom) - top;
    if (deviceWidth == 0.0 || deviceHeight == 0.0) {
        return;
    }
    double w = static_cast<double>(box->x2) - box->x1;
    double h = static_cast<double>(box->y2) - box->y1;
    if (std::fabs(w) <= kTiny && std::fabs(h) <= kTiny) {
        return;
    }
    // A box flat in one direction gets a millionth of the other side there, which keeps the
    // divisions below defined: w = 0 and h = 10 give w = 0.00001.
    if (std::fabs(w) <= kTiny) {
        w = 1e-6 * h;
    } else if (std::fabs(h) <= kTiny) {
        h = 1e-6 * w;
    }
    // The direction with the smaller scale is the tight one. For a box 100 by 20 on a device 200
    // by 100 the scales are 2 and 5, so the width stays and half the height becomes 100 / 200 *
    // 100 * 0.5 = 25.
    if (std::fabs(deviceWidth / w) < std::fabs(deviceHeight / h)) {
        double centre = (static_cast<double>(box->y1) + box->y2) * 0.5;
        double half = std::fabs(deviceHeight / deviceWidth * w) * 0.5;
        box->y1 = ToBound(centre - half);
        box->y2 = ToBound(centre + half);
    } else {
        double centre = (static_cast<double>(box->x1) + box->x2) * 0.5;
        double half = std::fabs(h / deviceHeight * deviceWidth) * 0.5;
        box->x1 = ToBound(centre - half);
        box->x2 = ToBound(centre + half);
    }
    ExtentsNotifyChanged(box);
}

} // namespace kddb

// Gives null when the pool has no record. A new box starts dirty, so the first point or box added
// sets its bounds.
KDDB_API Extents* ExtentsNewEx(void) {
    auto* box = PoolNewRecord<Extents>(PoolKind::Extents);
    if (box) {
        box->x1 = box->x2 = box->y1 = box->y2 = box->z1 = box->z2 = kEmptyBound;
        box->flags = GF_EXTENTS_DIRTY;
    }
    return box;
}

KDDB_API void ExtentsDispose(Extents** box) {
    if (!box || !*box) {
        return;
    }
    // The attached object must be read before the record is freed. It is released last, when the
    // caller's pointer is already null.
    KddbAttachedObject* attached = (*box)->attached;
    KDDBDispose(*box);
    *box = nullptr;
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

// Takes two opposite corners in any order and gives 1 for a valid box. Otherwise the bounds are
// stored but the box is dirty, and the result is 0. The drawing is not notified; callers that need
// it do so themselves.
KDDB_API int32_t ExtentsSet(Extents* box, double xa, double ya, double za, double xb, double yb, double zb) {
    if (!box) {
        return 0;
    }
    SetBounds(box, std::fmin(xa, xb), std::fmax(xa, xb), std::fmin(ya, yb), std::fmax(ya, yb),
              std::fmin(za, zb), std::fmax(za, zb));
    box->flags &= ~GF_EXTENTS_DIRTY;
    if (!ExtentsValid(box)) {
        box->flags |= GF_EXTENTS_DIRTY;
        return 0;
    }
    return 1;
}

// Marking dirty notifies the drawing of a root graphic, while clearing the flag does not.
// ExtentsSetDirtyOnly changes the flag without any notice.
KDDB_API void ExtentsSetDirty(Extents* box, int32_t dirty) {
    if (!box) {
        return;
    }
    ExtentsSetDirtyOnly(box, dirty);
    if (dirty) {
        ExtentsNotifyChanged(box);
    }
}

KDDB_API Extents* ExtentsSetDirtyOnly(Extents* box, int32_t dirty) {
    if (box) {
        if (dirty) {
            box->flags |= GF_EXTENTS_DIRTY;
        } else {
            box->flags &= ~GF_EXTENTS_DIRTY;
        }
    }
    return box;
}

KDDB_API int32_t ExtentsGetDirty(const Extents* box) {
    return box && IsDirty(box) ? 1 : 0;
}

// This getter and the five after it return the stored bound even when the box is dirty, and
// regenerate nothing. A null box gives kEmptyBound.
KDDB_API double ExtentsGetX1(const Extents* box) {
    return box ? box->x1 : kEmptyBound;
}

KDDB_API double ExtentsGetX2(const Extents* box) {
    return box ? box->x2 : kEmptyBound;
}

KDDB_API double ExtentsGetY1(const Extents* box) {
    return box ? box->y1 : kEmptyBound;
}

KDDB_API double ExtentsGetY2(const Extents* box) {
    return box ? box->y2 : kEmptyBound;
}

KDDB_API double ExtentsGetZ1(const Extents* box) {
    return box ? box->z1 : kEmptyBound;
}

KDDB_API double ExtentsGetZ2(const Extents* box) {
    return box ? box->z2 : kEmptyBound;
}

KDDB_API void ExtentsCopyFrom(Extents* target, const Extents* source) {
    if (!target || !source || target == source) {
        return;
    }
    // Only the dirty bit is taken over. The flags word also holds marks such as GF_ROOT, which
    // must stay with the target.
    target->flags = (target->flags & ~GF_EXTENTS_DIRTY) | (source->flags & GF_EXTENTS_DIRTY);
    target->x1 = source->x1;
    target->x2 = source->x2;
    target->y1 = source->y1;
    target->y2 = source->y2;
    target->z1 = source->z1;
    target->z2 = source->z2;
}

KDDB_API int32_t ExtentsValid(const Extents* box) {
    return box && BoxIsValid(box) ? 1 : 0;
}

// Compares x and y alone and does not ask whether either box is dirty. Strict containment refuses
// a shared edge: 0 to 5 lies in 0 to 10, but not strictly.
KDDB_API int32_t ExtentsTotallyInExtents(const Extents* inner, const Extents* outer, int32_t strict) {
    if (!inner || !outer) {
        return 0;
    }
    if (strict) {
        return outer->x1 < inner->x1 && outer->x2 > inner->x2 && outer->y1 < inner->y1 &&
               outer->y2 > inner->y2;
    }
    return outer->x1 <= inner->x1 && outer->x2 >= inner->x2 && outer->y1 <= inner->y1 &&
           outer->y2 >= inner->y2;
}

KDDB_API void ExtentsAddVertex(Extents* box, const Vertex* vertex) {
    if (box && vertex) {
        AddPoint(box, vertex->x, vertex->y, vertex->z);
    }
}

KDDB_API void ExtentsDeleteVertex(Extents* box, const Vertex* vertex) {
    if (!box || !vertex || IsDirty(box)) {
        return;
    }
    // A vertex strictly inside holds up no side, so the box survives its removal. In a box from 0
    // to 10 both ways, removing (5, 5) changes nothing, while removing (10, 5) may move the right
    // side and makes the box dirty.
    if (box->x1 < vertex->x && vertex->x < box->x2 && box->y1 < vertex->y && vertex->y < box->y2) {
        return;
    }
    ExtentsSetDirty(box, 1);
}

KDDB_API void ExtentsAddGraphic(Extents* box, Graphic* graphic) {
    ExtentsAddGraphicSel(box, graphic, 0);
}

KDDB_API void ExtentsAddGraphicSel(Extents* box, Graphic* graphic, int32_t linkPointsOnly) {
    if (!box || !graphic || (graphic->flags & GF_UNLIMITED)) {
        return;
    }
    const Extents* own = GraphicGetExtentsSel(graphic, linkPointsOnly);
    if (!ExtentsValid(own)) {
        // Without a valid box for the graphic the sum is unknown, so the result is marked dirty
        // rather than left looking complete.
        ExtentsSetDirty(box, 1);
        return;
    }
    ExtentsUnion(box, own);
}

// Judges by the graphic's cached box as it stands, whereas ExtentsDeleteGraphicSel asks
// GraphicGetExtentsSel for it. Unless that box lies strictly inside, the graphic may have defined
// a side, and the sum becomes dirty.
KDDB_API void ExtentsDeleteGraphic(Extents* box, const Graphic* graphic) {
    if (!box || !graphic || IsDirty(box) || (graphic->flags & GF_UNLIMITED)) {
        return;
    }
    if (ExtentsValid(graphic) && ExtentsTotallyInExtents(graphic, box, 1)) {
        return;
    }
    ExtentsSetDirty(box, 1);
}

KDDB_API void ExtentsDeleteGraphicSel(Extents* box, Graphic* graphic, int32_t linkPointsOnly) {
    if (!box || !graphic || IsDirty(box) || (graphic->flags & GF_UNLIMITED)) {
        return;
    }
    const Extents* own = GraphicGetExtentsSel(graphic, linkPointsOnly);
    if (ExtentsValid(own) && ExtentsTotallyInExtents(own, box, 1)) {
        return;
    }
    ExtentsSetDirty(box, 1);
}

KDDB_API void ExtentsTransform(Extents* box, const Matrix* matrix) {
    if (!box) {
        return;
    }
    if (!ExtentsValid(box)) {
        // Untrusted bounds stay untrusted: transforming them must not make them look valid.
        box->flags |= GF_EXTENTS_DIRTY;
        return;
    }
    const double low[3] = {box->x1, box->y1, box->z1};
    const double high[3] = {box->x2, box->y2, box->z2};
    double outLow[3];
    double outHigh[3];
    // Column c of the matrix gives output coordinate c, with the translation in row 3. A negative
    // factor swaps the ends: x from 2 to 5 with factor -1 and translation 10 becomes 5 to 8. A
    // null matrix acts as the identity.
    for (int c = 0; c < 3; ++c) {
        outLow[c] = outHigh[c] = matrix ? matrix->m[3][c] : 0.0;
        for (int r = 0; r < 3; ++r) {
            double k = matrix ? matrix->m[r][c] : (r == c ? 1.0 : 0.0);
            outLow[c] += k * (k < 0 ? high[r] : low[r]);
            outHigh[c] += k * (k < 0 ? low[r] : high[r]);
        }
    }
    ExtentsSet(box, outLow[0], outLow[1], outLow[2], outHigh[0], outHigh[1], outHigh[2]);
}

KDDB_API void ExtentsRegen(Graphic* graphic, int32_t force) {
    GraphicRegenExtents(graphic, force, 0, nullptr);
}

KDDB_API void ExtentsRegenSelector(Extents* box, Graphic* parent, int32_t mode) {
    if (!box) {
        return;
    }
    // The box is emptied first, so it stays dirty when no child is selected.
    ExtentsMakeEmpty(box);
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(parent, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(parent, &cursor, 0, GF_NORMAL)) {
        bool selected = GraphicGetSelected(child) != 0;
        bool byLinkOnly = !selected && (child->flags & GF_LINK_SELECTED);
        // A child marked only as link-selected counts in every mode but 0.
        if (selected || (byLinkOnly && mode != 0)) {
            ExtentsRegenSelectorEx(box, child, mode);
        }
    }
}

// Adds to the box without emptying it. Graphics other than groups contribute their cached box,
// regenerated if needed; groups are measured from their vertices and children.
KDDB_API void ExtentsRegenSelectorEx(Extents* box, Graphic* graphic, int32_t mode) {
    if (!box || !graphic) {
        return;
    }
    if (graphic->kind != GK_GROUP) {
        GraphicRegenExtents(graphic, 0, 0, nullptr);
        if (ExtentsValid(graphic)) {
            ExtentsUnion(box, graphic);
        }
        return;
    }

    Vertex* first = graphic->firstVertex;
    auto nextOf = [first](const Vertex* v) { return v->next == first ? nullptr : v->next; };
    if (mode == 0) {
        bool hasSelectors = false;
        for (Vertex* v = first; v && !hasSelectors; v = nextOf(v)) {
            hasSelectors = (v->flags & VF_SELECTOR) != 0;
        }
        // In mode 0 the selector vertices, once there are any, stand for the whole group: its
        // lines and children are left out. One marked VF_NO_EXTENTS still counts as found but adds
        // no point.
        if (hasSelectors) {
            for (Vertex* v = first; v; v = nextOf(v)) {
                if ((v->flags & VF_SELECTOR) && !(v->flags & VF_NO_EXTENTS)) {
                    AddPoint(box, v->x, v->y, v->z);
                }
            }
            return;
        }
    }

    bool filled = HasBrush(graphic);
    double half = mode != 0 ? HalfPenWidth(graphic, nullptr) : 0.0;
    for (Vertex* v = first; v; v = nextOf(v)) {
        const Vertex* after = nextOf(v);
        // A vertex matters when a line is drawn to it or from it. With A up, B down and C up, A
        // counts because B is drawn to, B counts itself, and C does not. A filled group uses all
        // its vertices.
        bool counts = filled || (v->flags & VF_PEN_DOWN) || (after && (after->flags & VF_PEN_DOWN));
        if (!counts) {
            continue;
        }
        // Here the pen widens x and y and leaves z alone, unlike AddPenWidth.
        if (std::fabs(half) > kTiny) {
            AddPoint(box, v->x - half, v->y - half, v->z);
            AddPoint(box, v->x + half, v->y + half, v->z);
        } else {
            AddPoint(box, v->x, v->y, v->z);
        }
    }

    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        const Extents* own = GraphicGetExtentsSel(child, 0);
        if (ExtentsValid(own)) {
            ExtentsUnion(box, own);
        }
    }
}
