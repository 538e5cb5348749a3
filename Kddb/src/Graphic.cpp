// The graphic core: creation and disposal, the child ring with its bookkeeping and its iteration.
#include "kddb/Graphic.h"

#include "AppRecord.h"
#include "ArcInternal.h"
#include "BlockWalk.h"
#include "DisplayListInternal.h"
#include "DrawContext.h"
#include "EEDInternal.h"
#include "Frame.h"
#include "ViewportInternal.h"
#include "HostInternal.h"
#include "GeometryInternal.h"
#include "GraphicHooks.h"
#include "GraphicInternal.h"
#include "LinkInternal.h"
#include "Memory.h"
#include "StyleInternal.h"
#include "TextInternal.h"
#include "kddb/Arc.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/OleGraphic.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

using namespace kddb;

namespace {

// Builds, links, walks and frees the tree of graphics. Siblings form a closed ring entered through
// the parent's firstChild, and a root keeps its Drawing in the same parent field where other
// graphics keep their parent graphic. Inserting and deleting maintain the parent's child counters,
// the boxes up to the root, the display list and the drawing's modified mark, and the iteration
// and counting calls rely on those counters. A graphic must be out of its old ring before it can
// be inserted elsewhere. The closing functions connect this core to the code for particular kinds.
constexpr uint32_t kDefaultFlags = GF_NORMAL | GF_VISIBLE | GF_EXTENTS_DIRTY;

// True when the candidate is the graphic itself or one of its ancestors.
bool IsSelfOrAncestor(const Graphic* candidate, const Graphic* graphic) {
    for (const Graphic* g = graphic; g; g = ParentGraphic(g)) {
        if (g == candidate) {
            return true;
        }
    }
    return false;
}

// The defaults of a graphic made without a style source; the fields not named here stay 0.
void SetDefaultStyles(Graphic* graphic) {
    graphic->regenMethod = 0;
    graphic->layer = 0;
    graphic->penColor = static_cast<uint32_t>(-2);
    graphic->brushColor = static_cast<uint32_t>(-5);
    graphic->penScale = 1.0f;
    graphic->penWidth = 0.0f;
    graphic->brushScale = 1.0f;
    graphic->brushAngle = 0.0f;
}

// Adds the vertices a kind starts with, placed at the origin and marked VF_DEFAULT: four for an
// arc, six for a text. OLE graphics build their own, and other kinds succeed without vertices. On
// false the graphic may be left with some of its vertices, and GraphicNewEx then frees it whole.
bool MakeDefaultVertices(Graphic* graphic) {
    int count = 0;
    switch (graphic->kind) {
    case GK_ARC:
        count = 4;
        break;
    case GK_TEXT:
        count = 6;
        break;
    case GK_OLE:
        return OleGraphicMakeVertices(graphic);
    default:
        return true;
    }
    for (int i = 0; i < count; ++i) {
        Vertex origin{};
        origin.flags = VF_DEFAULT;
        if (!GraphicVertexAdd(graphic, &origin)) {
            return false;
        }
    }
    if (graphic->kind == GK_TEXT) {
        // A new text opens its one-unit box below its anchor; it is not yet due for regeneration.
        graphic->textLineHeight = 1.0f;
        TextSetLineHeight(graphic, 1.0, 1);
        graphic->flags &= ~GF_REGEN;
    }
    return true;
}

// Tests children from the given one to the end of the ring and leaves the cursor on the sibling
// after the match, without testing that sibling yet. With children A, B, C where B fails the
// filter, the first call returns A and sets the cursor to B; the next skips B, returns C and sets
// the cursor to null.
Graphic* FirstPassing(Graphic* parent, Graphic* from, uint32_t filter, Graphic** cursor) {
    for (Graphic* child = from; child; child = NextChild(parent, child)) {
        if (Passes(child, filter)) {
            if (cursor) {
                *cursor = NextChild(parent, child);
            }
            return child;
        }
    }
    if (cursor) {
        *cursor = nullptr;
    }
    return nullptr;
}

// The mirror of FirstPassing: it walks towards the first child and leaves the cursor on the
// sibling before the match.
Graphic* LastPassing(Graphic* parent, Graphic* from, uint32_t filter, Graphic** cursor) {
    for (Graphic* child = from; child; child = PrevChild(parent, child)) {
        if (Passes(child, filter)) {
            if (cursor) {
                *cursor = PrevChild(parent, child);
            }
            return child;
        }
    }
    if (cursor) {
        *cursor = nullptr;
    }
    return nullptr;
}

// Visits the children that pass and, with recurse, the live descendants of each; false once a call
// returned 0.
bool ForEachChild(Graphic* parent, bool recurse, uint32_t filter, GraphicForEachProc function, void* user,
                  int32_t& last) {
    Graphic* cursor = nullptr;
    // The cursor has already moved past the child when the function is called, so without
    // recursion the function may take that child out of the ring.
    for (Graphic* child = GraphicFirst(parent, &cursor, 0, filter); child;
         child = GraphicNext(parent, &cursor, 0, filter)) {
        last = function(child, user);
        if (last == 0) {
            return false;
        }
        // The child is read again after the call, so with recurse the function must not free it
        // and return nonzero. The descendants are walked with GF_NORMAL, not with the caller's
        // filter: a selected group also reports its unselected live children. The shared last
        // value carries a 0 from a deeper level up to the first caller.
        if (recurse && child->liveChildCount > 0 &&
            !ForEachChild(child, true, GF_NORMAL, function, user, last)) {
            return false;
        }
    }
    return true;
}

// Adds up vertices over the tree, following an insertion into its block instead of its own
// children. Without a block, or when the guard refuses to enter it again, the insertion counts its
// own vertices. Children are counted whether live or not.
int32_t PreviewCount(const Graphic* graphic, int32_t limit, kddb::BlockWalkGuard& guard) {
    if (graphic->kind == GK_INSERT) {
        const Graphic* block = InsertBlockGraphic(graphic);
        kddb::BlockScope scope(guard, block);
        return block && scope ? PreviewCount(block, limit, guard) : static_cast<int32_t>(graphic->vertexCount);
    }
    int64_t sum = graphic->vertexCount;
    for (const Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        sum += PreviewCount(child, limit, guard);
        // The limit ends the walk early but does not cap the answer: with limit 10 and two
        // children of 8 and 5 vertices, the result is 13. A limit of 0 or less counts the whole
        // tree.
        if (limit > 0 && sum >= limit) {
            break;
        }
    }
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

} // namespace

namespace kddb {

// What a child adds to its parent's counters. A child that is not live keeps the default share
// even if its selected or unlimited bits are set, so the counters describe live children. Code
// that changes one of these flags on a linked child has to pass the shares before and after to
// MoveShare, or the counters drift from the ring.
ChildShare ShareOf(const Graphic* child) {
    ChildShare share;
    if (IsLive(child)) {
        share.live = 1;
        share.selected = (child->flags & GF_SELECTED) ? 1 : 0;
        share.unlimited = (child->flags & GF_UNLIMITED) ? 1 : 0;
        share.linkSelected = (child->flags & GF_LINK_SELECTED) ? 1 : 0;
    }
    return share;
}

// Applies the difference between two shares to the parent. An empty share as "before" enters a
// child and an empty one as "after" removes it; going from selected 1 to 0 turns a count of 3 into
// 2.
void MoveShare(Graphic* parent, const ChildShare& before, const ChildShare& after) {
    if (!parent) {
        return;
    }
    auto move = [](uint32_t& count, uint32_t from, uint32_t to) {
        if (to > from) {
            count += to - from;
        } else if (from > to) {
            // The counts are unsigned, so a subtraction stops at 0 instead of wrapping to a huge
            // number.
            count = count > from - to ? count - (from - to) : 0;
        }
    };
    move(parent->liveChildCount, before.live, after.live);
    move(parent->selectedChildCount, before.selected, after.selected);
    move(parent->unlimitedChildCount, before.unlimited, after.unlimited);
    move(parent->associationCount, before.linkSelected, after.linkSelected);
}

// The given graphic is changed whether it is live or not; below it, a child that is not live is
// skipped together with its whole subtree.
void MarkTree(Graphic* graphic, uint32_t bits, bool set) {
    if (set) {
        graphic->flags |= bits;
    } else {
        graphic->flags &= ~bits;
    }
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            MarkTree(child, bits, set);
        }
    }
}

void MarkBoxesDirtyUpward(Graphic* graphic) {
    for (Graphic* g = graphic; g; g = ParentGraphic(g)) {
        GraphicSetExtentsDirty(g, 1);
    }
}

void MarkModified(Drawing* drawing) {
    if (drawing) {
        drawing->modified = 1;
    }
}

} // namespace kddb

KDDB_API GraphicFields* GraphicGetFields(Graphic* graphic) {
    return graphic;
}

KDDB_API Graphic* GraphicNewEx(uint8_t kind, Graphic* styleSource, int32_t makeVertices) {
    auto* graphic = PoolNewRecord<Graphic>(PoolKind::Graphic);
    if (!graphic) {
        return nullptr;
    }
    // The bounds start empty and the default flags mark the box dirty, so it is not taken for a
    // valid box before it has been computed.
    graphic->x1 = graphic->x2 = graphic->y1 = graphic->y2 = graphic->z1 = graphic->z2 = kEmptyBound;
    graphic->kind = kind;
    graphic->flags = kDefaultFlags;
    switch (kind) {
    case GK_ARC:
    case GK_TEXT:
    case GK_OLE:
    case GK_INSERT:
        graphic->flags |= GF_SPECIAL_KIND;
        break;
    case GK_DATA:
        graphic->flags |= GF_UNLIMITED;
        break;
    default:
        break;
    }
    // A failure at either step frees the partly built record with what it already owns.
    // GraphicDumpAll suffices here, since the graphic has no parent and no drawing yet.
    if (!GraphicNewKindData(graphic) || (makeVertices && !MakeDefaultVertices(graphic))) {
        GraphicDumpAll(&graphic);
        return nullptr;
    }
    // The default vertices describe the new graphic as it is: nothing to regenerate.
    graphic->flags &= ~GF_REGEN;

    if (styleSource) {
        GraphicSetStyles(graphic, styleSource);
    } else {
        SetDefaultStyles(graphic);
    }
    return graphic;
}

// Frees a tree without taking it out of its surroundings: the parent's ring and counters, the
// drawing's root pointer and its links stay untouched. It therefore suits a graphic that stands
// alone or a tree dropped as a whole; GraphicDispose is the call for a graphic still in use.
KDDB_API void GraphicDumpAll(Graphic** graphic) {
    if (!graphic || !*graphic) {
        return;
    }
    Graphic* record = *graphic;
    *graphic = nullptr;
    // Open each ring before walking it, so that no step reads a record already freed.
    if (Graphic* first = record->firstChild) {
        // The first child's prevSibling is the last child, so clearing that one's nextSibling
        // turns the ring into a list ending in null.
        first->prevSibling->nextSibling = nullptr;
        for (Graphic* child = first; child;) {
            // The successor is read first, because the call frees the child and sets the local
            // pointer to null.
            Graphic* next = child->nextSibling;
            GraphicDumpAll(&child);
            child = next;
        }
    }
    if (Vertex* first = record->firstVertex) {
        first->prev->next = nullptr;
        for (Vertex* v = first; v;) {
            Vertex* next = v->next;
            // The attached object is read before the vertex is freed and released afterwards, so
            // the host is notified when the vertex is already gone.
            KddbAttachedObject* attached = v->attached;
            KDDBDispose(v);
            if (attached) {
                ReleaseAttachedObject(attached);
            }
            v = next;
        }
    }
    GraphicReleaseData(record);
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

// Takes a graphic out of its drawing and frees it with its children and vertices. The links go
// first, while the parent pointer still leads to the drawing; GraphicDelete clears that pointer.
// The caller's pointer is set to null before the attached object gets its notice.
KDDB_API void GraphicDispose(Graphic** graphic) {
    if (!graphic || !*graphic) {
        return;
    }
    Graphic* record = *graphic;
    if (Drawing* drawing = GraphicGetDrawing(record)) {
        LinkForgetGraphic(drawing, record); // no link may name a graphic that is gone
    }
    GraphicReleaseData(record);
    if (Graphic* parent = ParentGraphic(record)) {
        GraphicDelete(parent, record);
    } else if (IsRoot(record) && record->parent) {
        // A drawing must not keep a root that is gone.
        auto* drawing = static_cast<Drawing*>(record->parent);
        if (drawing->root == record) {
            drawing->root = nullptr;
        }
    }
    // The loop ends because GraphicDelete, called for the child, moves firstChild on and sets it
    // to null with the last one. A child left in the ring would make it run forever.
    while (Graphic* child = record->firstChild) {
        GraphicDispose(&child); // takes itself out of this graphic's ring
    }
    while (Vertex* v = record->firstVertex) {
        VertexDispose(&v); // takes itself out of this graphic's ring
    }
    KddbAttachedObject* attached = record->attached;
    KDDBDispose(record);
    *graphic = nullptr;
    if (attached) {
        ReleaseAttachedObject(attached);
    }
}

KDDB_API Graphic* GraphicAdd(Graphic* parent, Graphic* graphic) {
    if (!parent) {
        return nullptr;
    }
    // The last child is the first one's prevSibling. For a childless parent this stays null, and
    // GraphicInsert then starts a new ring.
    Graphic* last = parent->firstChild ? parent->firstChild->prevSibling : nullptr;
    return GraphicInsert(parent, last, graphic);
}

// Links a parentless graphic behind "after", or in front when "after" is null, and returns it;
// null means it was refused and nothing changed. The boxes are handled before linking, the
// counters last.
KDDB_API Graphic* GraphicInsert(Graphic* parent, Graphic* after, Graphic* graphic) {
    // A graphic that still has a parent is refused, since relinking it would break the old ring.
    // Inserting a graphic into itself or its own descendant would close a loop that the upward
    // walks could not leave.
    if (!parent || !graphic || ParentGraphic(graphic) || IsSelfOrAncestor(graphic, parent)) {
        return nullptr;
    }
    bool live = IsLive(graphic);
    Drawing* drawing = GraphicGetDrawing(parent);

    // Boxes: widen the parent and its ancestors at once where their boxes are up to date. Above a
    // box that cannot take the graphic (stale, or an empty group's, which stays stale), every box
    // is marked stale, so that no ancestor keeps a box without the graphic.
    if (live && (IsDirty(parent) || GraphicIsFlexiExtents(parent))) {
        // An unlimited graphic does not count towards the bounds, so the boxes above it keep their
        // state.
        if (!(graphic->flags & GF_UNLIMITED)) {
            MarkBoxesDirtyUpward(parent);
        }
    } else if (live) {
        if (drawing) {
            // The graphic has no parent yet, so it is made a root of the drawing for the time its
            // box is added. The matching call below clears the parent field and the root flag
            // again before the real linking.
            GraphicAttach(graphic, drawing);
        }
        ExtentsAddGraphic(parent, graphic);
        // The counters do not include the new graphic yet, so equality means that no bounded child
        // was there before. This also holds for a root without live children, where both are 0.
        if (IsRoot(parent) && parent->unlimitedChildCount == parent->liveChildCount) {
            // The box of a root without bounded children holds the drawing limits.
            GraphicSetExtentsDirty(parent, 1);
        }
        if (drawing) {
            GraphicAttach(graphic, nullptr);
        }
        if (!(graphic->flags & GF_UNLIMITED)) {
            bool stale = ExtentsValid(graphic) == 0;
            // Climbs from the parent and widens valid boxes until it meets one that is stale; from
            // there up, the boxes are marked dirty. If the parent and its group are valid but the
            // root is dirty, the group is widened and the root stays dirty. The parent itself is
            // not widened here, as ExtentsAddGraphic has done that.
            for (Graphic* a = parent; a; a = ParentGraphic(a)) {
                if (!stale && (IsDirty(a) || (a != parent && GraphicIsFlexiExtents(a)))) {
                    stale = true;
                }
                if (stale) {
                    GraphicSetExtentsDirty(a, 1);
                } else if (a != parent) {
                    ExtentsUnion(a, graphic);
                }
            }
        }
    }
    graphic->flags &= ~GF_ROOT;

    if (Graphic* first = parent->firstChild) {
        bool atFront = after == nullptr;
        if (atFront || ParentGraphic(after) != parent) {
            // Front and end are the same gap in a ring, between the last child and the first. With
            // A, B, C and a null "after", N is linked between C and A, and moving firstChild to N
            // gives N, A, B, C. Without that move the same links mean A, B, C, N.
            after = first->prevSibling; // the last child; a stranger as "after" appends
        }
        graphic->prevSibling = after;
        graphic->nextSibling = after->nextSibling;
        after->nextSibling->prevSibling = graphic;
        after->nextSibling = graphic;
        if (atFront) {
            parent->firstChild = graphic;
        }
    } else {
        // A parent without vertices and children had nothing to bound, so its box must be computed
        // anew once it gets its first child.
        if (!parent->firstVertex) {
            GraphicSetExtentsDirty(parent, 1);
        }
        // A single child points to itself in both directions; GraphicDelete recognises the last
        // child by this.
        graphic->nextSibling = graphic->prevSibling = graphic;
        parent->firstChild = graphic;
    }

    graphic->parent = parent;
    // The whole tree leaves its temporary state, also children that were added while their parent
    // was outside any drawing; below, the graphic alone becomes temporary again when the parent has
    // no ID.
    MarkTree(graphic, GF_TEMPORARY, false);
    // IDs are given once the parent has one and a drawing is known; a graphic that brings its own
    // ID keeps it. The display list takes direct children of a root that is not temporary, so
    // graphics nested in groups get no entry of their own here.
    if (parent->id != 0 && drawing) {
        if (graphic->id == 0) {
            GraphicSetTreeIDs(graphic, drawing);
        }
        if (IsRoot(parent) && !(parent->flags & GF_TEMPORARY)) {
            DisplayListUpdate(drawing, graphic, DisplayChange::Add);
        }
        MarkModified(drawing);
    } else if (parent->id == 0) {
        graphic->flags |= GF_TEMPORARY;
    }

    // The share is taken after the flag changes above, and GraphicDelete later subtracts the share
    // the child has at that time.
    MoveShare(parent, ChildShare{}, ShareOf(graphic));
    return graphic;
}

// Unlinks a graphic without freeing it; the caller owns it afterwards and may insert it again. A
// graphic that belongs to another parent is left alone.
KDDB_API void GraphicDelete(Graphic* parent, Graphic* graphic) {
    if (!parent || !graphic || ParentGraphic(graphic) != parent) {
        return;
    }
    // The display entry is removed while the graphic is still linked and its parent still leads to
    // the drawing.
    if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(parent), graphic, DisplayChange::Remove);
    }
    if (graphic->nextSibling == graphic) {
        parent->firstChild = nullptr;
    } else {
        // The entry point moves on before the neighbours are joined, or firstChild would keep
        // pointing at the removed graphic.
        if (parent->firstChild == graphic) {
            parent->firstChild = graphic->nextSibling;
        }
        graphic->prevSibling->nextSibling = graphic->nextSibling;
        graphic->nextSibling->prevSibling = graphic->prevSibling;
    }
    graphic->nextSibling = graphic->prevSibling = nullptr;
    graphic->parent = nullptr;

    if (IsLive(graphic)) {
        MarkBoxesDirtyUpward(parent);
    }
    MoveShare(parent, ShareOf(graphic), ChildShare{});
    if (!(parent->flags & GF_TEMPORARY)) {
        MarkModified(GraphicGetDrawing(parent));
    }
}

KDDB_API Graphic* GraphicGetParent(const Graphic* graphic) {
    return graphic ? ParentGraphic(graphic) : nullptr;
}

// Makes a parentless graphic a temporary root of the drawing, or frees it from that role when the
// drawing is null. The parent field then holds a Drawing, which is why code must check for a root
// before it reads that field as a graphic. The drawing's own root pointer is not set here.
KDDB_API void GraphicAttach(Graphic* graphic, Drawing* drawing) {
    if (!graphic || ParentGraphic(graphic)) {
        return;
    }
    if (drawing) {
        graphic->flags |= GF_ROOT;
        MarkTree(graphic, GF_TEMPORARY, true);
        graphic->parent = drawing;
    } else {
        graphic->flags &= ~GF_ROOT;
        MarkTree(graphic, GF_TEMPORARY, false);
        graphic->parent = nullptr;
    }
}

KDDB_API Graphic* GraphicSetFirstChild(Graphic* graphic, Graphic* child) {
    if (!graphic || !child || ParentGraphic(child) != graphic) {
        return nullptr;
    }
    // Moving the entry point rotates the ring without relinking: A, B, C with C made first reads
    // C, A, B. The display list is told separately, as it keeps its own order.
    graphic->firstChild = child;
    if (child->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), child, DisplayChange::First);
    }
    return child;
}

KDDB_API uint32_t GraphicSize(const Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    // The sum is kept in 64 bits and cut to UINT32_MAX at the end, so a huge tree reports the
    // maximum instead of a small wrapped number. Children that are not live are left out.
    uint64_t size =
        sizeof(Graphic) + uint64_t{graphic->dataSize} + uint64_t{graphic->vertexCount} * sizeof(Vertex);
    for (const Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            size += GraphicSize(child);
        }
    }
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

KDDB_API Graphic* GraphicFirst(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    filter = NormaliseFilter(filter);
    // The selection counter saves a walk through a ring without selected children, so a counter
    // that is too low would hide selected graphics from callers.
    if (!parent || (filter == (GF_NORMAL | GF_SELECTED) && parent->selectedChildCount == 0)) {
        if (cursor) {
            *cursor = nullptr;
        }
        return nullptr;
    }
    return FirstPassing(parent, parent->firstChild, filter, cursor);
}

KDDB_API Graphic* GraphicNext(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    if (!parent || !cursor) {
        return nullptr;
    }
    return FirstPassing(parent, *cursor, NormaliseFilter(filter), cursor);
}

KDDB_API Graphic* GraphicLast(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    if (!parent || !parent->firstChild) {
        if (cursor) {
            *cursor = nullptr;
        }
        return nullptr;
    }
    return LastPassing(parent, parent->firstChild->prevSibling, NormaliseFilter(filter), cursor);
}

KDDB_API Graphic* GraphicPrev(Graphic* parent, Graphic** cursor, int32_t, uint32_t filter) {
    if (!parent || !cursor) {
        return nullptr;
    }
    return LastPassing(parent, *cursor, NormaliseFilter(filter), cursor);
}

// Returns what the function returned last; 0 means that it stopped the walk, that no child passed
// the filter, or that an argument was missing.
KDDB_API int32_t GraphicForEach(Graphic* parent, int32_t recurse, uint32_t filter,
                                GraphicForEachProc function, void* user) {
    if (!parent || !function) {
        return 0;
    }
    int32_t last = 0;
    ForEachChild(parent, recurse != 0, filter, function, user, last);
    return last;
}

KDDB_API uint32_t GraphicCount(Graphic* parent, int32_t, uint32_t filter) {
    if (!parent) {
        return 0;
    }
    // The three common filters are answered from the counters that MoveShare keeps; other filters
    // need a walk through the ring.
    switch (NormaliseFilter(filter)) {
    case GF_NORMAL:
        return parent->liveChildCount;
    case GF_NORMAL | GF_SELECTED:
        return parent->selectedChildCount;
    case GF_NORMAL | GF_UNLIMITED:
        return parent->unlimitedChildCount;
    default:
        break;
    }
    uint32_t count = 0;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(parent, &cursor, 0, filter); child;
         child = GraphicNext(parent, &cursor, 0, filter)) {
        ++count;
    }
    return count;
}

KDDB_API int32_t GraphicPreviewCount(Graphic* graphic, int32_t limit) {
    kddb::BlockWalkGuard guard; // a block that inserts itself counts as empty
    return graphic ? PreviewCount(graphic, limit, guard) : 0;
}

KDDB_API int32_t GraphicGetIsGroup(const Graphic* graphic) {
    // A group without live children answers 0, as does one that has a regen method or vertices of
    // its own.
    return graphic && graphic->kind == GK_GROUP && graphic->regenMethod == 0 && !graphic->firstVertex &&
                   graphic->liveChildCount > 0
               ? 1
               : 0;
}

KDDB_API int32_t GraphicGetSubjectRecursive(const Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    if (graphic->flags & GF_LINK_SUBJECT) {
        return 1;
    }
    for (const Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child) && GraphicGetSubjectRecursive(child)) {
            return 1;
        }
    }
    return 0;
}

// Stand-ins for the families that are built on top of the graphic core.
namespace kddb {
namespace {

// Sizes of the kind data records that their families define.
constexpr uint32_t kOleDataSize = sizeof(OleGraphicData);

} // namespace

EffectiveStyles GraphicEffectiveStyles(const Graphic* graphic) {
    return GraphicResolvedStyles(graphic);
}

double GraphicDeviceDistance(const Graphic* graphic, Viewport* viewport, double distance) {
    return ViewportGraphicDeviceDistance(graphic, viewport, distance);
}

const Extents* ViewportWorldWindow(const Viewport* viewport) {
    return ViewportWorldWindowOf(viewport);
}

// Returns true when the box holds usable bounds for the kind, and false for kinds without a box of
// their own. With linkPointsOnly an arc contributes its vertices instead of its computed curve.
bool GraphicKindBox(Graphic* graphic, int32_t linkPointsOnly, Extents* box) {
    if (graphic->kind == GK_INSERT) {
        return InsertGetKindBox(graphic, linkPointsOnly, box);
    }
    if (graphic->kind != GK_ARC) {
        return false;
    }
    if (!linkPointsOnly) {
        return ArcComputeBox(graphic, box);
    }
    for (Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        ExtentsAddVertex(box, v);
    }
    return ExtentsValid(box) != 0;
}

void GraphicRegenByKind(Graphic* graphic) {
    if (graphic->kind == GK_ARC) {
        ArcUpdate(graphic);
    } else if (graphic->kind == GK_OLE) {
        OleGraphicUpdate(graphic);
    }
    RegenMethodRegenGraphic(graphic); // custom entities: only a group with a regen method
}

// Allocates the record a kind needs and returns true without doing anything for kinds that have
// none. Insertions and EED holders set up their own data, so GraphicReleaseData must branch on the
// same kinds.
bool GraphicNewKindData(Graphic* graphic) {
    uint32_t size = 0;
    switch (graphic->kind) {
    case GK_ARC:
        size = ArcDataSize();
        break;
    case GK_OLE:
        size = kOleDataSize;
        break;
    case GK_INSERT:
        return InsertNewData(graphic);
    case GK_EED:
        return EEDHolderNewData(graphic);
    default:
        return true;
    }
    graphic->data = KDDBNew(size);
    graphic->dataSize = size;
    return graphic->data != nullptr;
}

void GraphicReleaseData(Graphic* graphic) {
    GraphicReleaseStyleTexts(graphic);
    if (graphic->kind == GK_EED) {
        EEDHolderReleaseData(graphic);
    } else if (graphic->kind == GK_INSERT) {
        InsertReleaseData(graphic);
    } else {
        if (graphic->kind == GK_OLE) {
            // The host's release has to run before the data record is freed below.
            OleGraphicRelease(graphic); // the host lets go of the object
        }
        KDDBDispose(graphic->data);
    }
    // Pointer and size are cleared together, so the record no longer refers to freed data or
    // counts it in GraphicSize.
    graphic->data = nullptr;
    graphic->dataSize = 0;
}

bool OleGraphicMakeVertices(Graphic* graphic) {
    return OleGraphicMakeBoxVertices(graphic);
}

void OleGraphicSelectNotice(Graphic* graphic, int32_t selected) {
    OleGraphicSelectionChanged(graphic, selected);
}

void LinkForEachAssociate(Drawing* drawing, Graphic* subject, void (*function)(Graphic*, void*), void* user) {
    LinkForEachAssociateOf(drawing, subject, function, user);
}

void GraphicRedrawByState(Graphic* graphic) {
    GraphicRedrawInFirstViewport(graphic);
}

GraphicVtbl* GraphicMethodTable(const Graphic* graphic) {
    return RegenMethodTableOfGraphic(graphic);
}

// The result can be null, and PreviewCount then falls back to the insertion's own vertices.
Graphic* InsertBlockGraphic(const Graphic* insertion) {
    return InsertGetBlockGraphic(insertion);
}

void DrawingGetLimits(const Drawing* drawing, double min[3], double max[3]) {
    DrawingLimits(drawing, min, max);
}

// GraphicInsert reports Add, GraphicDelete reports Remove while the graphic is still linked, and
// GraphicSetFirstChild reports First; the last two do so for graphics that have a display entry.
void DisplayListUpdate(Drawing* drawing, Graphic* graphic, DisplayChange change) {
    DisplayListApply(drawing, graphic, change);
}

} // namespace kddb
