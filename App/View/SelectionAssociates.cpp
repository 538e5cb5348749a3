/*
 * Carries dependent graphics, the associates, along when the selected graphics they are linked to
 * are moved or copied. A first pass over the drawing only classifies each associate by how many of
 * its link points lie on vertices of selected subjects. A second pass then transforms it whole,
 * transforms just its attached points, or leaves it in place and cuts its links to the selection.
 * Replaced graphics and removed links go into the undo record.
 */
#include "View/SelectionAssociates.h"

#include <string>
#include <vector>

#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Edit/EditStrings.h"

namespace {

struct AssociateRecord {
    Graphic* graphic = nullptr;
    // Starts true and is cleared by the first loose point, so an associate without any link points
    // counts as fully attached and is transformed whole.
    bool allAttached = true;
    bool someAttached = false;
    // Per link point in vertex order: its index in the vertex ring and whether it is attached.
    std::vector<std::pair<int, bool>> points;
};

// A selected subject of the associate has a vertex equal to the point.
bool PointAttached(Drawing* drawing, Graphic* associate, const Vertex* point) {
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, nullptr, associate); link;
         link = LinkGetNext(drawing, &iterator, nullptr, associate)) {
        Graphic* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, link));
        // Skips links whose subject is gone or stays behind, as only selected graphics take part
        // in the transformation.
        if (!subject || !(prGraphicGetFlags(subject) & GF_SELECTED))
            continue;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexLast(subject, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexPrev(subject, &cursor, 0, 0xFFFF)) {
            if (VertexEqual(v, point))
                return true;
        }
    }
    return false;
}

// Removes every link of the associate to a subject in the given selected state, for undo.
void DropLinks(Drawing* drawing, Graphic* associate, bool toSelected) {
    // The links are gathered first and deleted afterwards, so that the link iterator does not walk
    // a table that is changing under it.
    std::vector<uint16_t> links;
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, nullptr, associate); link;
         link = LinkGetNext(drawing, &iterator, nullptr, associate)) {
        Graphic* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, link));
        // A subject that cannot be found counts as unselected, so its link goes when toSelected is
        // false.
        const bool selected = subject && (prGraphicGetFlags(subject) & GF_SELECTED);
        if (selected == toSelected)
            links.push_back(link);
    }
    for (uint16_t link : links) {
        // Recorded before the deletion, because the ids are read from the link itself.
        UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, LinkGetSubjectID(drawing, link),
                          LinkGetAssociateID(drawing, link));
        LinkDelete(drawing, link);
    }
}

void Redraw(Graphic* graphic, Viewport* viewport, int mode) {
    if (viewport)
        GraphicDrawEx2(graphic, nullptr, viewport, mode, 1);
}

// A copy goes to the end of the drawing with ids of its own; a moved associate takes the old one's
// place, which goes into the undo record.
void PutInPlace(Drawing* drawing, Graphic* root, Graphic* old, Graphic* made, Viewport* viewport, int copy) {
    if (copy) {
        GraphicAdd(root, made);
        GraphicSetTreeIDs(made, drawing);
        return;
    }
    // The old graphic is redrawn while it is still normal and in place, then taken out of normal
    // use and recorded before the new one goes in at its position.
    Redraw(old, viewport, 3);
    GraphicSetNormal(old, 0);
    UndoEngineAddGraphic(drawing, old);
    GraphicInsert(root, old, made);
}

} // namespace

// Returns 1 when done, also when there is no drawing to work on, and 0 as soon as a copy or a
// vertex cannot be made; associates handled before that stay changed.
int TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport, int copy) {
    Graphic* root = drawing ? DrawingGetGraphic(drawing) : nullptr;
    if (!root)
        return 1;
    // Collected before anything changes, since the second pass adds graphics to the same root and
    // would otherwise meet its own copies.
    std::vector<AssociateRecord> records;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL | GF_LINK_SELECTED); g;
         g = GraphicNext(root, &cursor, 0, GF_NORMAL | GF_LINK_SELECTED)) {
        if (prGraphicGetFlags(g) & GF_SELECTED) {
            // An associate that is itself selected is not transformed here. When moved, it loses
            // its links to the subjects that stay behind.
            if (!copy)
                DropLinks(drawing, g, false);
            continue;
        }
        AssociateRecord record;
        record.graphic = g;
        const int count = static_cast<int>(GraphicVertexCount(g, 0, 0xFFFF));
        for (int i = count - 1; i >= 0; --i) {
            Vertex* v = GraphicVertexAt(g, i);
            if (!(v->flags & VF_LINK))
                continue;
            const bool attached = PointAttached(drawing, g, v);
            // The vertices are walked from last to first, so inserting at the front leaves the
            // points in ascending order, which the matching by next below depends on.
            record.points.insert(record.points.begin(), {i, attached});
            record.someAttached = record.someAttached || attached;
            record.allAttached = record.allAttached && attached;
        }
        records.push_back(std::move(record));
    }
    App* app = AppGetCurrentApp();
    // 0 when there is no application or no such method; isLinear is then false for every graphic.
    const uint16_t linear = app ? RegenMethodFromName(app, "KDW25DIMLIN") : 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        Graphic* old = it->graphic;
        if (it->allAttached) {
            Graphic* made = GraphicCopyEx(old, matrix, 0, copy ? 5 : 7);
            if (!made)
                return 0;
            PutInPlace(drawing, root, old, made, viewport, copy);
            // A copy has a new id, so its links to subjects must be collected anew.
            if (copy)
                LinkCollectAllSubjects(drawing, made);
            UndoEngineAddGraphic(drawing, made);
            GraphicSetSelected(made, (prGraphicGetFlags(old) & GF_SELECTED) ? 1 : 0);
            Redraw(made, viewport, 0);
        } else if (it->someAttached) {
            // Copied without the matrix, because only some points may move; the vertices are then
            // appended one by one at the same indexes as in the old graphic.
            Graphic* made = GraphicCopyEx(old, nullptr, 0, copy ? 1 : 3);
            if (!made)
                return 0;
            PutInPlace(drawing, root, old, made, viewport, copy);
            UndoEngineAddGraphic(drawing, made);
            const bool isLinear = linear != 0 && GraphicGetFields(old)->regenMethod == linear;
            size_t next = 0;
            const int count = static_cast<int>(GraphicVertexCount(old, 0, 0xFFFF));
            for (int i = 0; i < count; ++i) {
                Vertex* added = GraphicVertexAdd(made, GraphicVertexAt(old, i));
                if (!added)
                    return 0;
                // next advances only at link points. With points 1 (loose) and 2 (attached), i = 1
                // uses up the first entry and stays put, and i = 2 is transformed.
                if (next >= it->points.size() || it->points[next].first != i)
                    continue;
                const bool attached = it->points[next++].second;
                if (!attached)
                    continue;
                VertexTransform(added, matrix);
                if (copy)
                    LinkCollectSubjects(drawing, made, added);
                // In a linear dimension vertex 0 follows vertex 1. It has already been added by
                // the time i is 1.
                if (isLinear && i == 1)
                    VertexTransform(GraphicVertexAt(made, 0), matrix);
            }
            // The vertices were added and moved one at a time, so the graphic and its extents are
            // marked as out of date before the redraw.
            GraphicSetDirty(made, 1);
            GraphicSetExtentsDirty(made, 1);
            Redraw(made, viewport, 3);
        } else {
            // No link point lies on the selection, so the associate cannot follow: the user is
            // told, the links to the selected subjects are cut and the graphic stays where it is.
            platform::Host().MessageBox(EditString(28953, 0), std::string(), platform::kMbOk);
            DropLinks(drawing, old, true);
            GraphicSetSelectedByAssoc(old, 0);
        }
    }
    return 1;
}
