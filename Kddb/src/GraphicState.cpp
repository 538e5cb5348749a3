// The graphic core: flags, live and deleted state, selection, IDs, predicates, regeneration,
// styles and the extents of graphics.
#include "kddb/Graphic.h"

#include "GeometryInternal.h"
#include "GraphicHooks.h"
#include "StyleInternal.h"
#include "GraphicInternal.h"
#include "kddb/Extents.h"

#include <cmath>

using namespace kddb;

namespace {

// Keeps a graphic's flags in step with what depends on them: its parent's counts, its ancestors'
// boxes, its display list entry and its link associates. A change to the normal, selected or
// unlimited state takes ShareOf before touching the flags and passes the old and new shares to
// MoveShare afterwards, so writing those bits directly would upset the counts. Boxes are worked
// out on demand: changes mark them dirty up the tree, and GraphicGetExtentsSel regenerates the
// graphic and then its box, on which the filter and clipping queries are built.
void RefreshDisplayFlags(Graphic* graphic) {
    if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), graphic, DisplayChange::Flags);
    }
}

// A graphic came back to life: its ancestors take its box while their boxes are up to date.
void WidenAncestors(Graphic* graphic) {
    // Unlimited graphics take no part in their ancestors' boxes, so nothing has to grow.
    if (graphic->flags & GF_UNLIMITED) {
        return;
    }
    // While the graphic's own box is out of date it cannot be added to any other, so every
    // ancestor is marked for recomputation instead.
    bool dirty = IsDirty(graphic);
    for (Graphic* a = ParentGraphic(graphic); a; a = ParentGraphic(a)) {
        // Once one ancestor cannot simply be widened, those above it cannot either, because their
        // boxes depend on it; the flag therefore stays set for the rest of the walk.
        if (!dirty && (IsDirty(a) || GraphicIsFlexiExtents(a))) {
            dirty = true;
        }
        if (dirty) {
            GraphicSetExtentsDirty(a, 1);
        } else {
            ExtentsAddGraphic(a, graphic);
        }
    }
}

// A graphic is going away: ancestors whose edge it touched must be recomputed.
void ShrinkAncestors(Graphic* graphic) {
    bool dirty = false;
    for (Graphic* a = ParentGraphic(graphic); a; a = ParentGraphic(a)) {
        if (!dirty && IsDirty(a)) {
            dirty = true;
        }
        if (dirty) {
            GraphicSetExtentsDirty(a, 1);
        } else {
            ExtentsDeleteGraphic(a, graphic);
            // Removing the graphic may leave this ancestor dirty. If so, the ones above are marked
            // too; if not, the next one is tested in the same way.
            dirty = IsDirty(a);
        }
    }
}

// Carries the direction of the change through the callback's untyped pointer; it lives on the
// caller's stack for the length of the walk.
struct AssociateWalk {
    bool select;
};

void SelectAssociate(Graphic* associate, void* user) {
    const auto* walk = static_cast<const AssociateWalk*>(user);
    if (walk->select) {
        // An associate that is selected in its own right is not counted. GraphicSetSelectedByAssoc
        // does not walk links itself, so a selection spreads over one link and not along a chain.
        if (!(associate->flags & GF_SELECTED)) {
            GraphicSetSelectedByAssoc(associate, 1);
        }
    } else if (associate->flags & GF_LINK_SELECTED) {
        GraphicSetSelectedByAssoc(associate, 0);
    }
}

// Selects or deselects, through their links, the associates of the graphic and of its live descendants.
void SelectAssociates(Drawing* drawing, Graphic* graphic, bool select) {
    if (graphic->flags & GF_LINK_SUBJECT) {
        AssociateWalk walk{select};
        LinkForEachAssociate(drawing, graphic, SelectAssociate, &walk);
    }
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            SelectAssociates(drawing, child, select);
        }
    }
}

// A single refused bit in the layer's state is enough for 0, and so is a null graphic.
int32_t LayerAllows(const Graphic* graphic, uint32_t refused) {
    return graphic && (LayerStateOfGraphic(graphic) & refused) == 0 ? 1 : 0;
}

// The graphic's box under the matrix into the box; false when it has none.
bool TransformedBox(Graphic* graphic, const Matrix* matrix, Extents* box) {
    const Extents* own = GraphicGetExtentsSel(graphic, 0);
    if (!ExtentsValid(own)) {
        return false;
    }
    // Works on a copy, so the matrix does not alter the box stored in the graphic.
    ExtentsCopyFrom(box, own);
    if (matrix) {
        ExtentsTransform(box, matrix);
    }
    return ExtentsValid(box) != 0;
}

// In mode 1 a bit tells that the graphic sticks out of the box on that side, so 0 means fully
// inside. In other modes it tells that the graphic lies wholly beyond that side, so 0 means that
// they overlap or touch. With x from 5 to 15 against 0 to 10, mode 1 gives 0x2 and the others 0.
// Only x and y count.
uint16_t Outcode(const Extents& g, const Extents& box, int32_t mode) {
    uint16_t code = 0;
    if (mode == 1) {
        code |= g.x1 < box.x1 ? 0x1 : 0;
        code |= g.x2 > box.x2 ? 0x2 : 0;
        code |= g.y1 < box.y1 ? 0x8 : 0;
        code |= g.y2 > box.y2 ? 0x4 : 0;
    } else {
        code |= g.x2 < box.x1 ? 0x1 : 0;
        code |= g.x1 > box.x2 ? 0x2 : 0;
        code |= g.y2 < box.y1 ? 0x8 : 0;
        code |= g.y1 > box.y2 ? 0x4 : 0;
    }
    return code;
}

void SetUnlimitedBit(Graphic* graphic, bool unlimited) {
    if (((graphic->flags & GF_UNLIMITED) != 0) == unlimited) {
        return;
    }
    // The share has to be taken while the old flag still stands, otherwise MoveShare would see no
    // difference.
    ChildShare before = ShareOf(graphic);
    if (unlimited) {
        graphic->flags |= GF_UNLIMITED;
    } else {
        graphic->flags &= ~GF_UNLIMITED;
    }
    Graphic* parent = ParentGraphic(graphic);
    MoveShare(parent, before, ShareOf(graphic));
    if (IsLive(graphic) && parent) {
        MarkBoxesDirtyUpward(parent); // the graphic joins or leaves its ancestors' boxes
    }
}

} // namespace

KDDB_API uint32_t prGraphicGetFlags(const Graphic* graphic) {
    return graphic ? graphic->flags : 0;
}

KDDB_API Graphic* prGraphicSetFlags(Graphic* graphic, uint32_t flags) {
    if (!graphic) {
        return nullptr;
    }
    // The root bit tells what the parent field holds and the association mark follows the
    // association count, so both stay; the states that the parent counts change through their
    // operations below.
    constexpr uint32_t kKept =
        GF_NORMAL | GF_SELECTED | GF_DELETED | GF_ROOT | GF_UNLIMITED | GF_LINK_SELECTED;
    graphic->flags = (graphic->flags & kKept) | (flags & ~kKept);
    SetUnlimitedBit(graphic, (flags & GF_UNLIMITED) != 0);
    // Clearing GF_NORMAL in the given flags deletes the graphic; a GF_DELETED bit among them is
    // not looked at.
    GraphicSetNormal(graphic, (flags & GF_NORMAL) != 0);
    GraphicSetSelected(graphic, (flags & GF_SELECTED) != 0);
    if (flags & GF_EXTENTS_DIRTY) {
        GraphicSetExtentsDirty(graphic, 1);
    } else {
        ExtentsSetDirtyOnly(graphic, 0);
    }
    return graphic;
}

// Since this goes through prGraphicSetFlags, copying can also select associates or change
// ancestors' boxes. With a null source the target is returned unchanged.
KDDB_API Graphic* GraphicCopyFlags(Graphic* target, const Graphic* source) {
    return target && source ? prGraphicSetFlags(target, source->flags) : target;
}

KDDB_API void GraphicSetNormal(Graphic* graphic, int32_t normal) {
    if (!graphic) {
        return;
    }
    ChildShare before = ShareOf(graphic);
    bool wasLive = IsLive(graphic);
    // Shrinking comes before the flag changes, while the graphic still counts as live, and
    // widening comes after it. Both depend on a real change, so a repeated call does not touch the
    // boxes.
    if (!normal && wasLive) {
        ShrinkAncestors(graphic);
    }
    if (normal) {
        graphic->flags = (graphic->flags | GF_NORMAL) & ~GF_DELETED;
    } else {
        graphic->flags = (graphic->flags | GF_DELETED) & ~GF_NORMAL;
    }
    MoveShare(ParentGraphic(graphic), before, ShareOf(graphic));
    if (normal && !wasLive) {
        WidenAncestors(graphic);
    }
    RefreshDisplayFlags(graphic);
}

// A graphic counts as selected when it or an ancestor is. Selection through a link alone,
// GF_LINK_SELECTED, does not count here.
KDDB_API int32_t GraphicGetSelected(const Graphic* graphic) {
    for (const Graphic* g = graphic; g; g = ParentGraphic(g)) {
        if (g->flags & GF_SELECTED) {
            return 1;
        }
    }
    return 0;
}

KDDB_API void GraphicSetSelected(Graphic* graphic, int32_t selected) {
    // The early return is needed for the link counts: selecting twice would raise an associate's
    // count to 2, and one deselection would then leave it marked.
    if (!graphic || ((graphic->flags & GF_SELECTED) != 0) == (selected != 0)) {
        return;
    }
    ChildShare before = ShareOf(graphic);
    if (selected) {
        graphic->flags |= GF_SELECTED;
    } else {
        graphic->flags &= ~GF_SELECTED;
    }
    MoveShare(ParentGraphic(graphic), before, ShareOf(graphic));
    RefreshDisplayFlags(graphic);
    // Links are looked up in the drawing, so a graphic outside one changes only its own state.
    if (Drawing* drawing = GraphicGetDrawing(graphic)) {
        SelectAssociates(drawing, graphic, selected != 0);
    }
    if (graphic->kind == GK_OLE) {
        OleGraphicSelectNotice(graphic, selected != 0 ? 1 : 0);
    }
}

// Counts the selected subjects that hold this associate, and the mark follows the count. With two
// subjects selected the count is 2; deselecting one leaves 1 and the mark stays, and deselecting
// the other clears it.
KDDB_API void GraphicSetSelectedByAssoc(Graphic* graphic, int32_t selected) {
    if (!graphic) {
        return;
    }
    ChildShare before = ShareOf(graphic);
    bool changed = false;
    if (selected) {
        if (++graphic->associationCount == 1) {
            graphic->flags |= GF_LINK_SELECTED;
            changed = true;
        }
    } else if (graphic->associationCount > 0) {
        if (--graphic->associationCount == 0) {
            graphic->flags &= ~GF_LINK_SELECTED;
            changed = true;
        }
    }
    // Only the first selection and the last deselection change what is seen, so the steps in
    // between need no redraw.
    if (!changed) {
        return;
    }
    RefreshDisplayFlags(graphic);
    MoveShare(ParentGraphic(graphic), before, ShareOf(graphic));
    if (IsLive(graphic)) {
        GraphicRedrawByState(graphic);
    }
}

// Concerns this graphic's regeneration only; the mark is used up by GraphicRegen. The graphic is
// returned, null included, so that calls can be chained.
KDDB_API Graphic* GraphicSetDirty(Graphic* graphic, int32_t dirty) {
    if (graphic) {
        if (dirty) {
            graphic->flags |= GF_REGEN;
        } else {
            graphic->flags &= ~GF_REGEN;
        }
    }
    return graphic;
}

KDDB_API void GraphicSetExtentsDirty(Graphic* graphic, int32_t dirty) {
    if (!graphic) {
        return;
    }
    ExtentsSetDirty(graphic, dirty);
    if (dirty) {
        RefreshDisplayFlags(graphic);
    }
}

KDDB_API void GraphicSetUnlimited(Graphic* graphic, int32_t unlimited) {
    if (graphic) {
        SetUnlimitedBit(graphic, unlimited != 0);
        RefreshDisplayFlags(graphic); // an unlimited graphic is never culled
    }
}

KDDB_API int32_t GraphicGetSegmentsOnly(const Graphic* graphic) {
    return graphic && (graphic->flags & GF_SEGMENTS_ONLY) ? 1 : 0;
}

KDDB_API void GraphicSetSegmentsOnly(Graphic* graphic, int32_t segmentsOnly) {
    if (graphic) {
        graphic->flags =
            segmentsOnly ? graphic->flags | GF_SEGMENTS_ONLY : graphic->flags & ~GF_SEGMENTS_ONLY;
    }
}

KDDB_API uint32_t GraphicGetID(const Graphic* graphic) {
    return graphic ? graphic->id : 0;
}

// Stores the number as given, without checking for duplicates or moving the drawing's counter.
KDDB_API void GraphicSetID(Graphic* graphic, uint32_t id) {
    if (graphic) {
        graphic->id = id;
    }
}

KDDB_API uint16_t GraphicGetLastPage(const Graphic* graphic) {
    return graphic ? graphic->lastPage : 0;
}

KDDB_API void GraphicSetLastPage(Graphic* graphic, uint16_t pageId) {
    if (graphic) {
        graphic->lastPage = pageId;
    }
}

KDDB_API Graphic* GraphicSetTreeIDs(Graphic* graphic, Drawing* drawing) {
    if (!graphic || !drawing) {
        return nullptr;
    }
    MarkModified(drawing);
    // The test runs again for each graphic of the tree, so a counter that stands at 0 is corrected
    // even in the middle of a tree.
    if (drawing->nextGraphicId == 0) {
        drawing->nextGraphicId = 1; // 0 means "no ID"
    }
    // A graphic is numbered before its children: with the counter at 7, a group with two live
    // childless children gets 7, they get 8 and 9, and the counter ends at 10. Deleted children
    // keep their old numbers.
    graphic->id = drawing->nextGraphicId++;
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (IsLive(child)) {
            GraphicSetTreeIDs(child, drawing);
        }
    }
    return nullptr;
}

// A read-only layer does not hide its graphics, so that state is not among the refused ones.
KDDB_API int32_t GraphicIsShowable(const Graphic* graphic) {
    return LayerAllows(graphic, kLayerInvisible | kLayerFrozen);
}

// A locked graphic can still be selected; the lock matters only for the two tests of changing that
// follow.
KDDB_API int32_t GraphicIsSelectable(const Graphic* graphic) {
    return LayerAllows(graphic, kLayerInvisible | kLayerFrozen | kLayerReadOnly) &&
                   !(graphic->flags & GF_UNLIMITED)
               ? 1
               : 0;
}

KDDB_API int32_t GraphicIsChangable(const Graphic* graphic) {
    return LayerAllows(graphic, kLayerInvisible | kLayerFrozen | kLayerReadOnly) &&
                   !(graphic->flags & (GF_UNLIMITED | GF_LOCKED))
               ? 1
               : 0;
}

KDDB_API int32_t GraphicIsChangableOrUnlimited(const Graphic* graphic) {
    return LayerAllows(graphic, kLayerInvisible | kLayerFrozen | kLayerReadOnly) &&
                   !(graphic->flags & GF_LOCKED)
               ? 1
               : 0;
}

KDDB_API int32_t GraphicIsFlexiExtents(const Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    EffectiveStyles styles = GraphicEffectiveStyles(graphic);
    // With a scale system other than 0 and a pen of real width, the box is not treated as lasting,
    // and GraphicGetExtentsSel works it out on every call.
    return styles.scaleSystem != 0 && std::fabs(styles.penWidth) > kTiny ? 1 : 0;
}

KDDB_API Drawing* GraphicGetDrawing(const Graphic* graphic) {
    // Only a root's parent field holds a Drawing, so the cast below is valid only after the root
    // bit has been seen. A tree without a root gives null.
    while (graphic && !IsRoot(graphic)) {
        graphic = static_cast<const Graphic*>(graphic->parent);
    }
    return graphic ? static_cast<Drawing*>(graphic->parent) : nullptr;
}

KDDB_API App* GraphicGetApp(const Graphic* graphic) {
    Drawing* drawing = GraphicGetDrawing(graphic);
    return drawing ? drawing->app : nullptr;
}

KDDB_API uint16_t GraphicRegen(Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    if (graphic->flags & GF_REGEN) {
        if (graphic->kind != GK_ARC) {
            // The flag is cleared before the work starts, so a request made during regeneration is
            // not lost. An arc still has it set when its regeneration begins.
            graphic->flags &= ~GF_REGEN;
        }
        GraphicRegenByKind(graphic);
    }
    return graphic->regenMethod;
}

KDDB_API GraphicVtbl* GraphicGetVtbl(const Graphic* graphic) {
    return GraphicMethodTable(graphic);
}

KDDB_API void GraphicSetStyles(Graphic* graphic, const Graphic* source) {
    // Graphics of these two kinds are never given styles, whatever the source is.
    if (!graphic || !source || graphic->kind == GK_DATA || graphic->kind == GK_EED) {
        return;
    }
    constexpr uint32_t kStyleBits = GF_HATCH_CROSS_MASK | GF_BRUSH_WINDING_MASK | GF_PEN_ALIGNMENT_MASK;
    graphic->styleTree = source->styleTree;
    graphic->penColor = source->penColor;
    graphic->penStyle = source->penStyle;
    graphic->brushColor = source->brushColor;
    graphic->brushStyle = source->brushStyle;
    graphic->penScale = source->penScale;
    graphic->penWidth = source->penWidth;
    graphic->brushScale = source->brushScale;
    graphic->brushAngle = source->brushAngle;
    graphic->layer = source->layer;
    kddb::GraphicLayerChanged(graphic);
    // Only the three style fields in the flag word are copied; selection, deletion and the other
    // states stay the target's own.
    graphic->flags = (graphic->flags & ~kStyleBits) | (source->flags & kStyleBits);
    graphic->lastPage = source->lastPage;
    // The interned texts are shared: the copy takes a use of each before it lets its own go.
    uint16_t oldInfo = graphic->infoText;
    uint16_t oldFont = graphic->textFont;
    graphic->infoText = source->infoText;
    graphic->textFont = source->textFont;
    // If both graphics already share a text, or are the same graphic, letting go first could end
    // the last use of a text that is still needed.
    kddb::InfoTableAddUse(graphic->infoText);
    kddb::InfoTableAddUse(graphic->textFont);
    kddb::InfoTableRelease(oldInfo);
    kddb::InfoTableRelease(oldFont);
    // These fields are copied only between two texts, so a text keeps its own when styled from
    // another kind of graphic.
    if (graphic->kind == GK_TEXT && source->kind == GK_TEXT) {
        graphic->textStyle = source->textStyle;
        graphic->textFormat = source->textFormat;
        graphic->textLineHeight = source->textLineHeight;
    }
    graphic->scaleSystem = source->scaleSystem;
    graphic->regenMethod = source->regenMethod;
}

KDDB_API Extents* GraphicGetExtentsSel(Graphic* graphic, int32_t linkPointsOnly) {
    if (!graphic) {
        return nullptr;
    }
    // Regeneration comes first because the box has to be taken from the current geometry.
    if (graphic->flags & GF_REGEN) {
        GraphicRegen(graphic);
    }
    int32_t flexible = GraphicIsFlexiExtents(graphic);
    if (IsDirty(graphic) || flexible || linkPointsOnly) {
        GraphicRegenExtents(graphic, flexible, linkPointsOnly, nullptr);
    }
    if (IsRoot(graphic) && !(graphic->flags & GF_TEMPORARY)) {
        // A root that is still dirty after recomputation has got no box from its contents, so it
        // takes the drawing's limits. Limits that enclose nothing are replaced by a cube from 0 to
        // 1.
        if (IsDirty(graphic)) {
            double min[3];
            double max[3];
            DrawingGetLimits(GraphicGetDrawing(graphic), min, max);
            if (min[0] == max[0] && min[1] == max[1] && min[2] == max[2]) {
                ExtentsSet(graphic, 0, 0, 0, 1, 1, 1);
            } else {
                ExtentsSet(graphic, min[0], min[1], min[2], max[0], max[1], max[2]);
            }
        }
    } else if (graphic->displayEntry) {
        DisplayListUpdate(GraphicGetDrawing(graphic), graphic, DisplayChange::Box);
    }
    return graphic;
}

KDDB_API int32_t GraphicGetExtentsExSel(Graphic* graphic, const Matrix* matrix, uint32_t filter,
                                        Extents* target, int32_t linkPointsOnly) {
    if (!graphic || !target) {
        return 0;
    }
    // Emptied before anything else, so a result of 0 does not leave an old box in the target once
    // both pointers are valid.
    ExtentsMakeEmpty(target);
    // If the graphic itself matches the filter, its whole box is the answer; otherwise the boxes
    // of its matching children are joined.
    if (filter == GF_NORMAL || filter == kAllChildren || (graphic->flags & filter) != 0) {
        const Extents* own = GraphicGetExtentsSel(graphic, linkPointsOnly);
        if (ExtentsValid(own)) {
            ExtentsCopyFrom(target, own);
        }
    } else {
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, filter); child;
             child = GraphicNext(graphic, &cursor, 0, filter)) {
            if (child->flags & GF_UNLIMITED) {
                continue;
            }
            const Extents* own = GraphicGetExtentsSel(child, linkPointsOnly);
            if (ExtentsValid(own)) {
                ExtentsUnion(target, own);
            }
        }
    }
    // The matrix is applied once to the finished box in the caller's memory, so the stored boxes
    // remain in their own coordinates.
    if (matrix) {
        ExtentsTransform(target, matrix);
    }
    return ExtentsValid(target);
}

// Also returns 0 when the graphic has no valid box, so a caller that must tell this from being
// inside has to check the box separately.
KDDB_API uint16_t GraphicInExtents(Graphic* graphic, const Matrix* matrix, const Extents* box, int32_t mode) {
    Extents own{};
    if (!graphic || !box || !TransformedBox(graphic, matrix, &own)) {
        return 0;
    }
    return Outcode(own, *box, mode);
}

KDDB_API uint16_t GraphicInViewport(Graphic* graphic, const Matrix* matrix, const Viewport* viewport,
                                    int32_t mode) {
    const Extents* window = ViewportWorldWindow(viewport);
    return window ? GraphicInExtents(graphic, matrix, window, mode) : 0;
}
