/*
 * Carries out the commands that act on a drawing's selected top-level graphics: deselecting,
 * moving to the front or back, grouping, exploding and aligning. Apart from plain deselection, a
 * command opens an undo record, puts copies or new pieces into the drawing's list, takes the old
 * graphics out of the normal state instead of deleting them, and records both. The selection lives
 * in the graphics' own flags, so it is gathered into a vector before a loop changes it. An explode
 * goes from ExplodeSelection to one function per kind, and the copying loops share helpers for
 * placing, inheriting styles and rolling back after an abort.
 */
#include "Tools/Edit/SelectionCommands.h"

#include <cmath>
#include <functional>
#include <vector>

#include "BlockWalk.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/Link.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/TextOutline.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ProgressTimer.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Edit/EditStrings.h"
#include "Tools/Edit/HatchBoundary.h"
#include "Tools/Edit/NewNames.h"

namespace {

// Callers treat the pen-down flag apart from these bits: a path copied whole keeps its breaks,
// while addVertex sets or clears the pen for each vertex itself.
constexpr uint16_t kPieceBits = 0x00B0; // VF_OUTLINE | VF_SNAP | VF_SELECTOR

// Takes a snapshot in list order, so callers may deselect, hide or insert graphics while looping
// over it without upsetting a list cursor. A null list gives an empty vector.
std::vector<Graphic*> Selected(Graphic* list) {
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = list ? GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED) : nullptr; g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    return selected;
}

// A null viewport skips the redraw, so the commands also work without a view.
void Invalidate(Graphic* graphic, Viewport* viewport) {
    if (viewport)
        GraphicDrawEx2(graphic, nullptr, viewport, 3, 1);
}

void MarkModified(Drawing* drawing) {
    if (DrawingFields* fields = DrawingGetFields(drawing))
        fields->modified = 1;
}

void SetFlag(Graphic* graphic, uint32_t flag, bool on) {
    const uint32_t flags = prGraphicGetFlags(graphic);
    prGraphicSetFlags(graphic, on ? (flags | flag) : (flags & ~flag));
}

// An empty vector answers true, so a caller that needs graphics must check the count itself, as
// CanCreateGroup does.
bool AllChangeable(const std::vector<Graphic*>& graphics) {
    for (Graphic* g : graphics) {
        if (!GraphicIsChangable(g))
            return false;
    }
    return true;
}

uint8_t KindOf(Graphic* graphic) {
    return GraphicGetFields(graphic)->kind;
}

// A graphic taken out of its container takes the container's layer, colour and pen where its own
// say "by block".
void InheritStyles(Graphic* graphic, Graphic* container) {
    if (GraphicGetLayer(graphic) == 0)
        GraphicSetLayer(graphic, GraphicGetLayer(container));
    if (GraphicGetPenColor(graphic) == static_cast<uint32_t>(-2))
        GraphicSetPenColor(graphic, GraphicGetPenColor(container));
    // Width, scale and scale system follow the pen style: a graphic with its own style keeps its
    // own values for all of them, even where the layer or colour is inherited.
    if (GraphicGetPenStyle(graphic) == 0) {
        GraphicSetPenStyle(graphic, GraphicGetPenStyle(container));
        GraphicSetPenWidth(graphic, GraphicGetPenWidth(container));
        GraphicSetPenScale(graphic, GraphicGetPenScale(container));
        GraphicSetScaleSystem(graphic, GraphicGetScaleSystem(container));
    }
}

// Puts a new graphic into the list after the given one, with ids of the drawing.
bool Place(Graphic* list, Graphic* after, Graphic* graphic, Drawing* drawing, bool newIds) {
    GraphicAttach(graphic, drawing);
    GraphicAttach(graphic, nullptr);
    // When the insert fails the graphic still belongs to the caller, which has to dispose it.
    if (!GraphicInsert(list, after, graphic))
        return false;
    // Without newIds the graphic keeps the ids it came with, which lets a copy take the place of
    // its original for whatever refers to it by id.
    if (newIds)
        GraphicSetTreeIDs(graphic, drawing);
    return true;
}

// Undoes a long explode that the user aborted: the record goes and so do its new graphics.
void AbandonExplode(Drawing* drawing, Graphic* list, std::vector<Graphic*>& made) {
    // The record has to be closed before it can be dropped, and it goes before the graphics it
    // lists are disposed. The exploded graphic needs no repair here, because callers hide it only
    // after the copying has succeeded.
    UndoEngineEndRecord(drawing);
    UndoEngineDropLast(drawing);
    for (Graphic*& g : made) {
        GraphicDelete(list, g);
        GraphicDispose(&g);
    }
}

// Copies the live children of the container (not data or extended data) in after it, each through
// the matrix with the copy mode, selected and recorded in the open record; prepare may change a copy
// and answers false to leave it out. False when the user aborted: the record and the new graphics
// are then gone.
bool CopyChildrenOut(Graphic* container, Graphic* list, Drawing* drawing, const Matrix* matrix, uint16_t mode,
                     unsigned messageId, const std::function<bool(Graphic* copy, Graphic* child)>& prepare) {
    CProgressTimer progress;
    progress.Begin(GraphicGetApp(container), GraphicCount(container, 0, GF_NORMAL), 2, messageId);
    progress.BeginWait();
    std::vector<Graphic*> made;
    Graphic* after = container;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(container, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(container, &cursor, 0, GF_NORMAL)) {
        const uint8_t kind = KindOf(child);
        if (kind == GK_DATA || kind == GK_EED)
            continue;
        Graphic* c = GraphicCopyEx(child, matrix, 0, mode);
        if (!c)
            break;
        if (!prepare(c, child)) {
            GraphicDispose(&c);
            continue;
        }
        // A copy that keeps its id keeps it; the others take new ones.
        if (!Place(list, after, c, drawing, !(mode & 0x2) || (prGraphicGetFlags(child) & GF_GENERATED))) {
            GraphicDispose(&c);
            continue;
        }
        GraphicSetSelected(c, 1);
        UndoEngineAddGraphic(drawing, c);
        made.push_back(c);
        // The next copy goes in behind this one, which keeps the children's order. Inserting each
        // directly after the container would reverse it.
        after = c;
        // A false step means the user aborted. The rollback closes and drops the undo record, so
        // the caller must not end it again.
        if (!progress.Step()) {
            progress.End();
            AbandonExplode(drawing, list, made);
            return false;
        }
    }
    progress.End();
    return true;
}

// A vertex's pen flag describes the segment that leads to it, so vertex 0 is not looked at. A
// graphic with one vertex has no segment, and one with two has one if vertex 1 is pen-down.
bool HasDrawnSegment(Graphic* graphic) {
    const int count = static_cast<int>(GraphicVertexCount(graphic, 0, 0xFFFF));
    for (int i = 1; i < count; ++i) {
        if (GraphicVertexAt(graphic, i)->flags & VF_PEN_DOWN)
            return true;
    }
    return false;
}

// The block is reached again from its own contents, directly or through other blocks.
bool InsertsItself(Table* blocks, Graphic* graphic, const Graphic* block, kddb::BlockWalkGuard& guard) {
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        // An insertion is followed into the block it names, and other graphics are searched
        // through their own children, so insertions nested inside groups are found too.
        if (KindOf(child) == GK_INSERT) {
            Graphic* inner = BlockGetGraphic(blocks, InsertGetBlockID(child));
            // This test comes before the scope is entered: the starting block is already held by
            // the guard, so meeting it must answer true here and not count as a refused descent.
            if (inner == block)
                return true;
            // The scope keeps the walk finite. If A inserts B and B inserts itself, a search for A
            // never meets A again and would otherwise recurse without end.
            kddb::BlockScope scope(guard, inner);
            if (inner && scope && InsertsItself(blocks, inner, block, guard))
                return true;
        } else if (InsertsItself(blocks, child, block, guard)) {
            return true;
        }
    }
    return false;
}

bool BlockInsertsItself(Drawing* drawing, Graphic* insertion) {
    Table* blocks = BlocksFromDrawing(drawing);
    Graphic* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(insertion)) : nullptr;
    // An insertion whose block cannot be found counts as not recursive. The explode stays
    // available for it, and ExplodeInsert then returns 0 without opening a record.
    if (!block)
        return false;
    kddb::BlockWalkGuard guard;
    kddb::BlockScope scope(guard, block);
    return InsertsItself(blocks, block, block, guard);
}

} // namespace

// Changes only the flags, without redrawing or recording undo. The result tells whether anything
// was selected before the call.
bool DeselectSelection(Drawing* drawing) {
    const std::vector<Graphic*> selected = Selected(DrawingGetGraphic(drawing));
    for (Graphic* g : selected)
        GraphicSetSelected(g, 0);
    return !selected.empty();
}

// Copies of the selected graphics are appended to the list and the originals hidden. With A B C D
// and B, C selected, moving to the front leaves A D B' C'. Moving to the back appends in the same
// way and then makes B' the first child, so the copies come before A and D.
void ReorderSelection(Drawing* drawing, Viewport* viewport, bool toBack) {
    Graphic* list = DrawingGetGraphic(drawing);
    const std::vector<Graphic*> selected = Selected(list);
    if (selected.empty())
        return;
    const unsigned id = toBack ? 38087 : 38088;
    platform::Host().BeginWaitCursor();
    UndoEngineStartRecord(drawing, EditString(id, 1).c_str());
    // The identity matrix moves nothing; the call runs the selection and its associates through
    // the shell inside this undo record. Without a shell this step is left out.
    if (ToolShell* shell = GetDrawingFunctionShell()) {
        Vertex* none = VertexNewEx(0, 0, 0);
        Matrix* identity = MatrixOffset(nullptr, none);
        shell->TransformSelectionWithAssociates(drawing, identity, viewport, 0);
        MatrixDispose(&identity);
        VertexDispose(&none);
    }
    Graphic* firstCopy = nullptr;
    // The selection is read again because the shell call above may have changed which graphics are
    // selected. The earlier vector serves only for the empty check.
    for (Graphic* g : Selected(list)) {
        // Deselecting before the copy is made leaves the copy unselected, so a move to the front
        // ends with nothing selected. A move to the back selects its copies below and keeps the
        // selection.
        if (!toBack)
            GraphicSetSelected(g, 0);
        Graphic* c = GraphicCopyEx(g, nullptr, 0, 7);
        if (!c)
            break;
        // The original stays in the list, only no longer normal, so that undo can bring it back.
        // If the copy cannot be added, this is reversed before the loop stops.
        GraphicSetNormal(g, 0);
        GraphicAttach(c, drawing);
        GraphicAttach(c, nullptr);
        if (!GraphicAdd(list, c)) {
            GraphicSetNormal(g, 1);
            GraphicDispose(&c);
            break;
        }
        if (toBack)
            GraphicSetSelected(c, 1);
        if (!firstCopy)
            firstCopy = c;
        Invalidate(c, viewport);
        UndoEngineAddGraphic(drawing, g);
        UndoEngineAddGraphic(drawing, c);
    }
    // The copies were appended one after another, so starting the list at the first of them puts
    // the whole run ahead of the rest in its old order.
    if (toBack && firstCopy)
        GraphicSetFirstChild(list, firstCopy);
    MarkModified(drawing);
    UndoEngineEndRecord(drawing);
    platform::Host().EndWaitCursor();
}

bool CanCreateGroup(Drawing* drawing) {
    const std::vector<Graphic*> selected = Selected(DrawingGetGraphic(drawing));
    return selected.size() >= 2 && AllChangeable(selected);
}

int CreateGroupFromSelection(Drawing* drawing, Viewport* viewport) {
    Graphic* list = DrawingGetGraphic(drawing);
    char name[256] = {};
    // The name is settled before the wait cursor and the undo record start, so a negative answer
    // leaves nothing to clean up.
    if (!list || GetNewGroupName(drawing, name, sizeof name) < 0)
        return 0;
    platform::Host().BeginWaitCursor();
    UndoEngineStartRecord(drawing, EditString(38050, 1).c_str());
    Graphic* group = GraphicNewEx(GK_GROUP, GetCommandDefaultGraphic(drawing, 38050), 0);
    const std::vector<Graphic*> selected = Selected(list);
    if (group && !selected.empty()) {
        SetFlag(group, GF_SPECIAL_KIND, true);
        GraphicSetInfoString(group, name);
        // The group goes in after the last selected graphic and so takes the place of its topmost
        // member. With A B C D and A, C selected, the visible order becomes B, group, D.
        if (!Place(list, selected.back(), group, drawing, true)) {
            GraphicDispose(&group);
        } else {
            UndoEngineAddGraphic(drawing, group);
            for (Graphic* g : selected) {
                GraphicSetSelected(g, 0);
                Invalidate(g, viewport);
                GraphicSetNormal(g, 0);
                if (Graphic* c = GraphicCopyEx(g, nullptr, 0, 7)) {
                    // The copy stands for the original under the same id, as mode 7 has the 0x2
                    // bit, so it has to carry the same link subject mark.
                    SetFlag(c, GF_LINK_SUBJECT, (prGraphicGetFlags(g) & GF_LINK_SUBJECT) != 0);
                    GraphicSetSelected(c, 0);
                    if (!GraphicAdd(group, c))
                        GraphicDispose(&c);
                }
                UndoEngineAddGraphic(drawing, g);
            }
            // The members were deselected one by one above, so the selection afterwards is the
            // group alone.
            GraphicSetSelected(group, 1);
        }
    } else {
        GraphicDispose(&group);
    }
    MarkModified(drawing);
    UndoEngineEndRecord(drawing);
    platform::Host().EndWaitCursor();
    return 1;
}

// Needs exactly one selected graphic that may be changed. The answer for text is only provisional,
// as ExplodeText finds out later whether there is an outline.
bool CanExplodeSelection(Drawing* drawing) {
    const std::vector<Graphic*> selected = Selected(DrawingGetGraphic(drawing));
    if (selected.size() != 1 || !GraphicIsChangable(selected[0]))
        return false;
    Graphic* g = selected[0];
    switch (KindOf(g)) {
    case GK_INSERT:
        // Exploding an insertion of a block that inserts itself would only bring the same back.
        return !BlockInsertsItself(drawing, g);
    case GK_TEXT:
        return true;
    case GK_GROUP:
        // Groups and polylines share this kind: either children or at least one drawn segment
        // gives something to take apart.
        return GraphicCount(g, 0, 0xFFFFFFFFu) > 0 || HasDrawnSegment(g);
    default:
        return false;
    }
}

int ExplodeSelection(Drawing* drawing, Viewport* viewport) {
    Graphic* list = DrawingGetGraphic(drawing);
    // Passing this check also guarantees that exactly one graphic is selected, which front() below
    // relies on.
    if (!CanExplodeSelection(drawing))
        return 0;
    Graphic* g = Selected(list).front();
    platform::Host().BeginWaitCursor();
    int changed = 0;
    switch (KindOf(g)) {
    case GK_TEXT:
        changed = ExplodeText(g, list, drawing, viewport);
        break;
    case GK_INSERT:
        changed = ExplodeInsert(g, list, drawing);
        break;
    default:
        changed = ExplodeGroupOrPolyline(g, list, drawing);
        break;
    }
    // A result of 0 leaves the modified mark alone. ExplodeGroupOrPolyline therefore sets it
    // itself when it only removes links and returns 0.
    if (changed)
        MarkModified(drawing);
    platform::Host().EndWaitCursor();
    return changed;
}

int ExplodeInsert(Graphic* insertion, Graphic* list, Drawing* drawing) {
    Table* blocks = BlocksFromDrawing(drawing);
    Graphic* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(insertion)) : nullptr;
    Matrix* matrix = block ? InsertGetMatrix(insertion, block) : nullptr;
    if (!matrix)
        return 0;
    UndoEngineStartRecord(drawing, EditString(39231, 0).c_str());
    // The children are copied out of the block through the insertion's matrix. The block itself is
    // not changed, so its other insertions stay as they are. By-block styles are filled in from
    // the insertion, not from the block.
    const bool done = CopyChildrenOut(block, list, drawing, matrix, 13, 39231, [insertion](Graphic* c, Graphic*) {
        SetFlag(c, GF_GENERATED, false);
        InheritStyles(c, insertion);
        return true;
    });
    // After an abort the undo record is already closed and dropped, so only the matrix is left to
    // free.
    if (!done) {
        MatrixDispose(&matrix);
        return 0;
    }
    GraphicSetSelected(insertion, 0);
    GraphicSetNormal(insertion, 0);
    UndoEngineAddGraphic(drawing, insertion);
    UndoEngineEndRecord(drawing);
    MatrixDispose(&matrix);
    return 1;
}

int ExplodeText(Graphic* text, Graphic* list, Drawing* drawing, Viewport* viewport) {
    Graphic* outline = TextOutLine(text, viewport);
    // An outline with neither children nor vertices counts as none. Disposing it also clears the
    // pointer, which the next test depends on.
    if (outline && GraphicCount(outline, 0, GF_NORMAL) == 0 && GraphicVertexCount(outline, 0, 0xFFFF) == 0)
        GraphicDispose(&outline);
    if (!outline) {
        // Without an outline the text would only vanish: it stays.
        platform::Host().Beep(platform::kMbIconExclamation);
        return 0;
    }
    UndoEngineStartRecord(drawing, EditString(39232, 0).c_str());
    GraphicSetSelected(outline, 1);
    SetFlag(outline, GF_GENERATED, false);
    if (!Place(list, text, outline, drawing, true)) {
        GraphicDispose(&outline);
        UndoEngineEndRecord(drawing);
        return 0;
    }
    UndoEngineAddGraphic(drawing, outline);
    Invalidate(text, viewport);
    GraphicSetSelected(text, 0);
    GraphicSetNormal(text, 0);
    UndoEngineAddGraphic(drawing, text);
    UndoEngineEndRecord(drawing);
    return 1;
}

// Tells four cases apart, in this order: a linked graphic only loses links and is not taken apart
// in this call, one with children releases copies of them, an unfilled polyline falls into pieces,
// and a filled one splits into outline and fill. The result is 1 only when graphics were replaced.
int ExplodeGroupOrPolyline(Graphic* graphic, Graphic* list, Drawing* drawing) {
    const uint32_t flags = prGraphicGetFlags(graphic);
    if (flags & (GF_LINK_SUBJECT | GF_LINK_ASSOCIATE)) {
        UndoEngineStartRecord(drawing, EditString(39233, 0).c_str());
        // The links are collected first and deleted in a second loop, so the iterator does not run
        // over a table that is changing under it.
        std::vector<uint16_t> links;
        uint32_t iterator = 0;
        if (flags & GF_LINK_SUBJECT) {
            for (uint16_t link = LinkGetFirst(drawing, &iterator, graphic, nullptr); link;
                 link = LinkGetNext(drawing, &iterator, graphic, nullptr)) {
                if (LinkGetSubjectID(drawing, link) == GraphicGetID(graphic))
                    links.push_back(link);
            }
        } else {
            for (uint16_t link = LinkGetFirst(drawing, &iterator, nullptr, graphic); link;
                 link = LinkGetNext(drawing, &iterator, nullptr, graphic)) {
                Graphic* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, link));
                if (!subject)
                    continue;
                // An associate gives up only links whose subject it touches: one of its link
                // vertices must coincide with a snap vertex of the subject, or with any vertex if
                // the subject is text. Links to subjects it does not touch stay.
                const bool anyVertex = KindOf(subject) == GK_TEXT;
                bool touches = false;
                const int count = static_cast<int>(GraphicVertexCount(graphic, 0, 0xFFFF));
                const int subjectCount = static_cast<int>(GraphicVertexCount(subject, 0, 0xFFFF));
                for (int i = 0; i < count && !touches; ++i) {
                    Vertex* p = GraphicVertexAt(graphic, i);
                    if (!(p->flags & VF_LINK))
                        continue;
                    for (int j = 0; j < subjectCount && !touches; ++j) {
                        Vertex* q = GraphicVertexAt(subject, j);
                        touches = (anyVertex || (q->flags & VF_SNAP)) && VertexEqual(p, q);
                    }
                }
                if (touches)
                    links.push_back(link);
            }
        }
        for (uint16_t link : links) {
            const uint32_t associateId = LinkGetAssociateID(drawing, link);
            if (flags & GF_LINK_SUBJECT) {
                if (Graphic* associate = DrawingGetGraphicFromID(drawing, associateId))
                    GraphicSetSelectedByAssoc(associate, 0);
            }
            // The undo entry comes before the delete because the subject id is still read from the
            // link here.
            UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, LinkGetSubjectID(drawing, link), associateId);
            LinkDelete(drawing, link);
        }
        UndoEngineEndRecord(drawing);
        // Only links changed, but the drawing did: it must be saved to keep that.
        if (!links.empty())
            MarkModified(drawing);
        return 0;
    }
    App* app = GraphicGetApp(graphic);
    if (GraphicCount(graphic, 0, 0xFFFFFFFFu) > 0) {
        UndoEngineStartRecord(drawing, EditString(39229, 0).c_str());
        const bool done = CopyChildrenOut(graphic, list, drawing, nullptr, 7, 39229, [graphic](Graphic* c, Graphic*) {
            const bool ownChildren = GraphicCount(c, 0, 0xFFFFFFFFu) > 0;
            // Vertices of generated children get fixed flag bits now that the copies stand alone.
            // In a text, flags of 0x00F0 become 0x00A0 on vertex 0 and 0x0050 on the others; in a
            // polyline the four bits are simply set, so 0x0002 becomes 0x00F2.
            if (prGraphicGetFlags(c) & GF_GENERATED) {
                SetFlag(c, GF_GENERATED, false);
                if (!ownChildren) {
                    const int count = static_cast<int>(GraphicVertexCount(c, 0, 0xFFFF));
                    for (int i = 0; i < count; ++i) {
                        Vertex* v = GraphicVertexAt(c, i);
                        if (KindOf(c) == GK_GROUP)
                            v->flags |= 0x00F0;
                        else if (KindOf(c) == GK_TEXT && i == 0)
                            v->flags = static_cast<uint16_t>((v->flags | 0x00A0) & ~0x0050);
                        else if (KindOf(c) == GK_TEXT)
                            v->flags = static_cast<uint16_t>((v->flags | 0x0050) & ~0x00A0);
                    }
                }
            }
            InheritStyles(c, graphic);
            // A copy that draws nothing itself is kept only for its children. Text is exempt,
            // since it shows without drawn segments.
            if (!HasDrawnSegment(c) && KindOf(c) != GK_TEXT)
                return ownChildren;
            const int count = static_cast<int>(GraphicVertexCount(c, 0, 0xFFFF));
            if (count > 1 && VertexEqual(GraphicVertexAt(c, 0), GraphicVertexAt(c, count - 1)))
                GraphicGetFields(c)->closed = 1;
            return true;
        });
        if (!done)
            return 0;
        GraphicSetNormal(graphic, 0);
        if (HasDrawnSegment(graphic)) {
            // The path of a custom entity stays as a plain polyline under the entity's id.
            Graphic* path = GraphicNewEx(GK_GROUP, graphic, 0);
            if (path) {
                // The path is created with the entity as its model, so the regeneration method and
                // the fill have to be reset to make it a plain polyline.
                GraphicGetFields(path)->regenMethod = 0;
                GraphicSetBrushStyle(path, 0);
                Vertex* vc = nullptr;
                for (Vertex* v = GraphicVertexFirst(graphic, &vc, 0, 0xFFFF); v;
                     v = GraphicVertexNext(graphic, &vc, 0, 0xFFFF)) {
                    if (Vertex* added = GraphicVertexAdd(path, v))
                        added->flags |= kPieceBits;
                }
                const int count = static_cast<int>(GraphicVertexCount(path, 0, 0xFFFF));
                if (count > 1 && VertexEqual(GraphicVertexAt(path, 0), GraphicVertexAt(path, count - 1)))
                    GraphicGetFields(path)->closed = 1;
                GraphicSetSelected(path, 1);
                if (Place(list, graphic, path, drawing, false)) {
                    // The path takes over the id of the entity it replaces, so a lookup by that id
                    // leads to a visible graphic.
                    GraphicSetID(path, GraphicGetID(graphic));
                    UndoEngineAddGraphic(drawing, path);
                } else {
                    GraphicDispose(&path);
                }
            }
        }
        GraphicSetSelected(graphic, 0);
        UndoEngineAddGraphic(drawing, graphic);
        UndoEngineEndRecord(drawing);
        return 1;
    }
    if (GraphicGetBrushStyle(graphic) == 0) {
        UndoEngineStartRecord(drawing, EditString(39230, 0).c_str());
        const int count = static_cast<int>(GraphicVertexCount(graphic, 0, 0xFFFF));
        // The ring walk below can pass from the last vertex to vertex 0. Pen-down here lets a
        // piece run on across that point and not break at it.
        if (count > 0)
            GraphicVertexAt(graphic, 0)->flags |= VF_PEN_DOWN;
        int penUps = 0;
        int penUpIndex = -1;
        // Counting stops at two because only none, one or several breaks make a difference. The
        // index found is used only when there is exactly one.
        for (int i = 1; i < count && penUps < 2; ++i) {
            if (!(GraphicVertexAt(graphic, i)->flags & VF_PEN_DOWN)) {
                ++penUps;
                penUpIndex = i;
            }
        }
        CProgressTimer progress;
        progress.Begin(app, static_cast<uint32_t>(count), 2, 39229);
        progress.BeginWait();
        std::vector<Graphic*> made;
        Graphic* after = graphic;
        bool aborted = false;
        // Each piece goes in behind the one before it, so the pieces keep the order of the path.
        // Those placed are remembered in made for the rollback.
        auto emit = [&](Graphic* piece) {
            if (!Place(list, after, piece, drawing, true)) {
                GraphicDispose(&piece);
                return;
            }
            GraphicSetSelected(piece, 1);
            UndoEngineAddGraphic(drawing, piece);
            made.push_back(piece);
            after = piece;
        };
        // The source polyline serves as the model for style, but its regeneration method and
        // closed mark must not pass to a piece.
        auto newPiece = [graphic]() {
            Graphic* piece = GraphicNewEx(GK_GROUP, graphic, 0);
            if (piece) {
                GraphicGetFields(piece)->regenMethod = 0;
                GraphicGetFields(piece)->closed = 0;
            }
            return piece;
        };
        // The pen state comes from the argument and not from the source vertex, because a piece
        // has to start pen-up even where the source was drawing.
        auto addVertex = [](Graphic* piece, const Vertex* v, bool penDown) {
            if (Vertex* added = GraphicVertexAdd(piece, v))
                added->flags = static_cast<uint16_t>((added->flags | kPieceBits) & ~VF_PEN_DOWN) |
                               (penDown ? VF_PEN_DOWN : 0);
        };
        // An unbroken polyline is cut into single segments: four vertices give the pieces 0-1, 1-2
        // and 2-3.
        if (penUps == 0) {
            for (int i = 1; i < count && !aborted; ++i) {
                Vertex* b = GraphicVertexAt(graphic, i);
                if (!(b->flags & VF_PEN_DOWN))
                    continue;
                Graphic* piece = newPiece();
                if (!piece)
                    break;
                addVertex(piece, GraphicVertexAt(graphic, i - 1), false);
                addVertex(piece, b, true);
                emit(piece);
                aborted = !progress.Step();
            }
        } else {
            // Around the ring from the start vertex, which opens the first piece.
            const int start = (penUps == 1 && penUpIndex > 0) ? penUpIndex : 0;
            Graphic* piece = nullptr;
            // With one break the walk starts there. Given five vertices, 4 lying on 0 and the
            // break at 3, it visits 4, 0, 1, 2 and yields one piece through 3, 4, 1, 2. With
            // several breaks it starts at 0: six vertices broken at 2 and 4 give 0-1, 2-3 and 4-5.
            const Vertex* previous = GraphicVertexAt(graphic, start);
            for (int n = 1; n < count && !aborted; ++n) {
                Vertex* v = GraphicVertexAt(graphic, (start + n) % count);
                if (!(v->flags & VF_PEN_DOWN)) {
                    if (piece) {
                        // At a break, previous is still the last vertex of the finished piece. If
                        // it lies on the first one, the piece is a closed loop.
                        if (VertexEqual(GraphicVertexAt(piece, 0), previous))
                            GraphicGetFields(piece)->closed = 1;
                        emit(piece);
                        piece = nullptr;
                    }
                } else {
                    if (!piece) {
                        piece = newPiece();
                        if (!piece)
                            break;
                        addVertex(piece, previous, false);
                    }
                    const int pc = static_cast<int>(GraphicVertexCount(piece, 0, 0xFFFF));
                    // A vertex on the same spot as the piece's last one is left out, which drops
                    // the doubled point where a closed path passes its seam.
                    if (!VertexEqual(GraphicVertexAt(piece, pc - 1), v))
                        addVertex(piece, v, true);
                }
                previous = v;
                aborted = !progress.Step();
            }
            // The last piece has no break after it, so it is placed here. After an abort it is not
            // yet in made, so it has to be disposed here as AbandonExplode would not reach it.
            if (piece && !aborted)
                emit(piece);
            else
                GraphicDispose(&piece);
        }
        progress.End();
        if (aborted) {
            AbandonExplode(drawing, list, made);
            return 0;
        }
        // Without any piece the polyline stays visible and selected; hiding it would make it
        // vanish with nothing in its place.
        if (made.empty()) {
            UndoEngineEndRecord(drawing);
            return 0;
        }
        GraphicSetSelected(graphic, 0);
        GraphicSetNormal(graphic, 0);
        UndoEngineAddGraphic(drawing, graphic);
        UndoEngineEndRecord(drawing);
        return 1;
    }
    // A filled polyline: its outline without the fill, and the fill with an invisible pen.
    UndoEngineStartRecord(drawing, EditString(39229, 0).c_str());
    // Read before the original is deselected below, so that both parts can take over its state.
    const bool selected = (prGraphicGetFlags(graphic) & GF_SELECTED) != 0;
    Graphic* fill = GraphicVertexCount(graphic, 0, 0xFFFF) > 0 ? GraphicNewEx(GK_GROUP, graphic, 0) : nullptr;
    Graphic* outline = GraphicCopyEx(graphic, nullptr, 0, 7);
    if (!fill || !outline) {
        GraphicDispose(&fill);
        GraphicDispose(&outline);
        UndoEngineEndRecord(drawing);
        return 0;
    }
    Vertex* vc = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &vc, 0, 0xFFFF); v; v = GraphicVertexNext(graphic, &vc, 0, 0xFFFF)) {
        // With the pen up at each vertex the fill keeps the shape of the boundary without drawn
        // segments of its own.
        if (Vertex* added = GraphicVertexAdd(fill, v))
            added->flags = static_cast<uint16_t>(added->flags & ~VF_PEN_DOWN);
    }
    GraphicGetFields(fill)->closed = GraphicGetFields(graphic)->closed;
    GraphicSetPenStyle(fill, GetHatchPenStyle(drawing));
    GraphicSetBrushStyle(outline, 0);
    GraphicSetNormal(graphic, 0);
    GraphicSetSelected(graphic, 0);
    // The outline keeps the original's id and stands in for it, while the fill is placed with new
    // ids. If the outline cannot be placed, the original becomes normal again.
    if (Place(list, graphic, outline, drawing, false)) {
        GraphicSetSelected(outline, selected ? 1 : 0);
        UndoEngineAddGraphic(drawing, graphic);
        UndoEngineAddGraphic(drawing, outline);
    } else {
        GraphicSetNormal(graphic, 1);
        GraphicDispose(&outline);
    }
    // A failed outline was disposed and its pointer cleared, so the fill then goes in after the
    // original.
    if (Place(list, outline ? outline : graphic, fill, drawing, true)) {
        GraphicSetSelected(fill, selected ? 1 : 0);
        UndoEngineAddGraphic(drawing, fill);
    } else {
        GraphicDispose(&fill);
    }
    UndoEngineEndRecord(drawing);
    return 1;
}

bool CanAlignSelection(Drawing* drawing, Graphic* frame) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!frame || !list || GraphicCount(list, 0, GF_NORMAL) == 0 || GraphicVertexCount(frame, 0, 0xFFFF) < 3)
        return false;
    const Vertex* v1 = GraphicVertexAt(frame, 0);
    const Vertex* v2 = GraphicVertexAt(frame, 1);
    const Vertex* v3 = GraphicVertexAt(frame, 2);
    // Alignment works with upright extents, so the frame must have a level first side or an
    // upright second one. Corners (0,0), (4,0), (4,2) pass; a frame turned by 45 degrees with
    // (0,0), (1,1), (0,2) does not. The comparison is exact, without tolerance.
    return v2->y == v1->y || v3->x == v2->x;
}

void AlignSelection(Drawing* drawing, Viewport* viewport, Graphic* frame, unsigned commandId) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list || !frame)
        return;
    platform::Host().BeginWaitCursor();
    UndoEngineStartRecord(drawing, EditString(commandId, 1).c_str());
    // Marked dirty so that the target edges are worked out from the frame as it is now. If they
    // turn out invalid, no graphic is touched.
    GraphicSetExtentsDirty(frame, 1);
    Extents* f = GraphicGetExtentsSel(frame, 0);
    if (f && ExtentsValid(f)) {
        const double fx1 = ExtentsGetX1(f), fx2 = ExtentsGetX2(f), fy1 = ExtentsGetY1(f), fy2 = ExtentsGetY2(f);
        Graphic* cursor = nullptr;
        std::vector<Graphic*> associates;
        for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED | GF_LINK_ASSOCIATE); g;
             g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED | GF_LINK_ASSOCIATE))
            associates.push_back(g);
        // Selected associates are about to be moved on their own account, so their links are
        // removed first. This runs over a collected vector, since the removal may change the flags
        // the cursor filters by.
        for (Graphic* g : associates)
            DeleteGraphicLinks(g, drawing, nullptr);
        std::vector<Graphic*> throughLinks;
        for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_LINK_SELECTED); g;
             g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_LINK_SELECTED))
            throughLinks.push_back(g);
        // Graphics reached only through links are replaced by copies under the same ids before any
        // subject moves, so the undo record holds their earlier state when LinkUpdateAssociates
        // adjusts them.
        for (Graphic* g : throughLinks) {
            Graphic* c = GraphicCopyEx(g, nullptr, 0, 7);
            if (!c || !Place(list, g, c, drawing, false)) {
                GraphicDispose(&c);
                continue;
            }
            Invalidate(g, viewport);
            GraphicSetNormal(g, 0);
            UndoEngineAddGraphic(drawing, g);
            UndoEngineAddGraphic(drawing, c);
        }
        const int mode = GetGeometricExtents() ? 0 : 1;
        // The vector is filled once, after the link copies are in place. The selected copies added
        // inside the loop are therefore not visited and moved a second time.
        for (Graphic* g : Selected(list)) {
            Extents* e = ExtentsNewEx();
            if (!e)
                break;
            ExtentsSetDirty(e, 1);
            ExtentsRegenSelectorEx(e, g, mode);
            double dx = 0, dy = 0;
            if (ExtentsValid(e)) {
                // Each graphic gets its own offset towards the frame. With a frame from x 2 to 10
                // and a graphic from 3 to 5, 38081 gives -1, 38082 gives 5 and 38085 gives (12 -
                // 8) / 2 = 2. Any id not listed centres vertically. Invalid extents leave the
                // offset at zero.
                switch (commandId) {
                case 38081: dx = fx1 - ExtentsGetX1(e); break;
                case 38082: dx = fx2 - ExtentsGetX2(e); break;
                case 38083: dy = fy2 - ExtentsGetY2(e); break;
                case 38084: dy = fy1 - ExtentsGetY1(e); break;
                case 38085: dx = ((fx1 + fx2) - (ExtentsGetX1(e) + ExtentsGetX2(e))) / 2; break;
                default: dy = ((fy1 + fy2) - (ExtentsGetY1(e) + ExtentsGetY2(e))) / 2; break;
                }
            }
            ExtentsDispose(&e);
            Vertex* offset = VertexNewEx(dx, dy, 0);
            Matrix* m = MatrixOffset(nullptr, offset);
            Graphic* c = m ? GraphicCopyEx(g, m, 0, 7) : nullptr;
            if (c && Place(list, g, c, drawing, false)) {
                Invalidate(g, viewport);
                GraphicSetNormal(g, 0);
                GraphicSetSelected(c, 1);
                UndoEngineAddGraphic(drawing, g);
                UndoEngineAddGraphic(drawing, c);
                // Associates are updated only once the moved copy is in the list, with the old and
                // new graphic both at hand to tell the change.
                if (GraphicGetSubjectRecursive(c))
                    LinkUpdateAssociates(drawing, g, c, 0, list);
            } else {
                // Without a placed copy the original is left normal and selected at its old
                // position.
                GraphicDispose(&c);
            }
            MatrixDispose(&m);
            VertexDispose(&offset);
        }
        MarkModified(drawing);
        Invalidate(frame, viewport);
    }
    // Closes the record opened above even when the extents were invalid, so that start and end
    // stay paired.
    UndoEngineEndRecord(drawing);
    platform::Host().EndWaitCursor();
}
