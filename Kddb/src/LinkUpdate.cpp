// Associativity links that follow their graphics: finding the subjects under a dimension's link
// points, handing the links of a graphic that goes away to what lies under the points, and moving
// the link points of the associates when a subject changes.
#include "ArcInternal.h"
#include "GraphicHooks.h"
#include "GraphicInternal.h"
#include "LinkInternal.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using kddb::NextChild;
using kddb::NextVertex;

// A point lies on what it touches when the squared distance is at most this.
constexpr double kTouchSquared = 1e-7;
// The vertices through which subjects are found.
constexpr uint16_t kNodeVertex = VF_SELECTOR;
// Hit kinds: kind-11 graphics by their vertices, arcs, texts by their box.
constexpr uint32_t kHitGroups = 0x1;
constexpr uint32_t kHitArcs = 0x2;
constexpr uint32_t kHitTexts = 0x4;

bool HasMethod(const Graphic* graphic, const char* name) {
    if (!graphic || !graphic->regenMethod) {
        return false;
    }
    App* app = GraphicGetApp(graphic);
    TableEntryID id = RegenMethodFromName(app ? app : AppGetCurrentApp(), name);
    return id != 0 && id == graphic->regenMethod;
}

bool IsRadial(const Graphic* graphic) {
    return HasMethod(graphic, "KDW25DIMDIA") || HasMethod(graphic, "KDW25DIMRAD");
}

double DistanceSquared(const Vertex* a, const Vertex* b) {
    double dx = a->x - b->x;
    double dy = a->y - b->y;
    double dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

void Keep(double& best, double candidate) {
    if (candidate < best) {
        best = candidate;
    }
}

bool HasVertexWith(const Graphic* graphic, uint16_t bits) {
    for (const Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        if (v->flags & bits) {
            return true;
        }
    }
    return false;
}

// The squared distance from the point to the nearest end point, arc centre or open arc end of the
// graphic's tree, as the subject search sees them: graphics of the asked kinds that carry snap or
// node vertices, through those vertices. HUGE_VAL when nothing takes part.
double NearestSnapSquared(Graphic* graphic, const Vertex* point, uint32_t kinds) {
    double best = HUGE_VAL;
    if (graphic->kind == GK_DATA || graphic->kind == GK_EED) {
        return best;
    }
    for (Graphic* child = graphic->firstChild; child; child = NextChild(graphic, child)) {
        if (kddb::IsLive(child)) {
            Keep(best, NearestSnapSquared(child, point, kinds));
        }
    }
    constexpr uint16_t kTakesPart = VF_SNAP | VF_SELECTOR;
    if (!HasVertexWith(graphic, kTakesPart)) {
        return best;
    }
    if (graphic->kind == GK_ARC) {
        if (!(kinds & kHitArcs)) {
            return best;
        }
        Vertex v{};
        if (ArcGetXCenterVertex(graphic, nullptr, &v)) {
            Keep(best, DistanceSquared(&v, point));
        }
        if (!ArcIsComplete(graphic)) {
            if (ArcGetXStartVertex(graphic, nullptr, &v)) {
                Keep(best, DistanceSquared(&v, point));
            }
            if (ArcGetXEndVertex(graphic, nullptr, &v)) {
                Keep(best, DistanceSquared(&v, point));
            }
        }
        return best;
    }
    bool text = graphic->kind == GK_TEXT;
    if ((text && !(kinds & kHitTexts)) || (graphic->kind == GK_GROUP && !(kinds & kHitGroups)) ||
        (!text && graphic->kind != GK_GROUP)) {
        return best;
    }
    for (const Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        bool anchor = text && v == graphic->firstVertex; // a text's anchor never takes part
        if (!anchor && (v->flags & kTakesPart)) {
            Keep(best, DistanceSquared(v, point));
        }
    }
    return best;
}

bool PairLinked(Drawing* drawing, Graphic* subject, Graphic* associate) {
    return LinkGetFirst(drawing, nullptr, subject, associate) != 0;
}

// Links the associate to every top-level graphic under the point (but never to the excluded
// one); an arc counts by its curve when arcByCurve is set. The number of links made.
int32_t CollectAt(Drawing* drawing, Graphic* associate, const Vertex* point, bool arcByCurve,
                  const Graphic* excluded) {
    Graphic* root = drawing ? drawing->root : nullptr;
    if (!root || !associate || !point) {
        return 0;
    }
    uint32_t kinds = IsRadial(associate) ? kHitArcs : (kHitGroups | kHitArcs | kHitTexts);
    std::vector<Graphic*> found;
    for (Graphic* g = root->firstChild; g; g = NextChild(root, g)) {
        if (!kddb::IsLive(g) || g == excluded) {
            continue;
        }
        double distance = NearestSnapSquared(g, point, kinds);
        if (arcByCurve && g->kind == GK_ARC && distance < HUGE_VAL) {
            distance = kddb::VertexOnArc(g, point) ? 0.0 : HUGE_VAL;
        }
        if (distance <= kTouchSquared && !(g->flags & GF_GENERATED) && GraphicIsChangable(g)) {
            found.push_back(g);
        }
    }
    int32_t made = 0;
    for (Graphic* g : found) {
        made += kddb::LinkAddSubject(drawing, g, associate, point);
    }
    return made;
}

bool IsLinkPoint(const Graphic* associate, const Vertex* point) {
    for (const Vertex* v = associate->firstVertex; v; v = NextVertex(associate, v)) {
        if ((v->flags & VF_LINK) && VertexEqual(v, point)) {
            return true;
        }
    }
    return false;
}

bool OnAVertexOf(const Graphic* graphic, const Vertex* point) {
    for (const Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        if (VertexEqual(v, point)) {
            return true;
        }
    }
    return false;
}

std::vector<Vertex*> VerticesOf(const Graphic* graphic) {
    std::vector<Vertex*> vertices;
    for (Vertex* v = graphic->firstVertex; v; v = NextVertex(graphic, v)) {
        vertices.push_back(v);
    }
    return vertices;
}

void PlaceAt(Vertex* vertex, const Vertex* place) {
    VertexSet(vertex, place->x, place->y, place->z); // the flags stay the vertex's own
}

// Moves the associate's link points after an update and has it redrawn by its method.
void MoveAssociate(Drawing* drawing, Graphic* oldSubject, Graphic* newSubject, Graphic* associate) {
    if (HasMethod(associate, "KDW25DIMANG")) {
        kddb::LinkMoveAngularPoints(oldSubject, newSubject, associate);
    } else {
        kddb::LinkMovePoints(oldSubject, newSubject, associate, true);
    }
    GraphicSetDirty(associate, 1);
    kddb::GraphicRedrawByState(associate);
    if (IsRadial(associate)) {
        ArcAddAssociate(newSubject, associate, drawing);
    }
}

// A copy of the associate takes its place for the undo record; null when it cannot be made.
Graphic* ReplaceAssociate(Drawing* drawing, Graphic* associate, Graphic* parent) {
    Graphic* own = kddb::ParentGraphic(associate);
    Graphic* into = parent ? parent : own;
    if (!into) {
        return nullptr;
    }
    Graphic* copy = GraphicCopyEx(associate, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    if (!copy) {
        return nullptr;
    }
    Graphic* after = own == into ? associate : (into->firstChild ? into->firstChild->prevSibling : nullptr);
    if (!GraphicInsert(into, after, copy)) {
        GraphicDispose(&copy);
        return nullptr;
    }
    UndoEngineAddGraphic(drawing, copy);
    GraphicSetNormal(associate, 0);
    UndoEngineAddGraphic(drawing, associate);
    return copy;
}

} // namespace

KDDB_API int32_t LinkCollectSubjects(Drawing* drawing, Graphic* associate, const Vertex* point) {
    return kddb::LinkTableOf(drawing) ? CollectAt(drawing, associate, point, false, nullptr) : 0;
}

KDDB_API int32_t LinkCollectAllSubjects(Drawing* drawing, Graphic* associate) {
    return kddb::LinkCollectAllSubjectsExcept(drawing, associate, nullptr);
}

KDDB_API int32_t LinkReplaceSubjectsForAssociates(Drawing* drawing, Graphic* subject) {
    if (!kddb::LinkTableOf(drawing) || !subject || !(subject->flags & GF_LINK_SUBJECT)) {
        return 0;
    }
    // The links present now: the subject may still touch the points it hands over, and a walk
    // over whatever links it has at each step would never end.
    std::vector<uint16_t> links;
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, subject, nullptr); link;
         link = LinkGetNext(drawing, &iterator, subject, nullptr)) {
        links.push_back(link);
    }
    int32_t handed = 0;
    for (uint16_t link : links) {
        uint32_t subjectId = LinkGetSubjectID(drawing, link);
        if (!subjectId) {
            continue; // gone meanwhile
        }
        uint32_t associateId = LinkGetAssociateID(drawing, link);
        Graphic* associate = associateId ? DrawingGetGraphicFromID(drawing, associateId) : nullptr;
        if (associate) {
            LinkRelinkAssociate(associate);
            kddb::LinkCollectAllSubjectsExcept(drawing, associate, subject);
        }
        if (LinkGetSubjectID(drawing, link) == subjectId &&
            LinkGetAssociateID(drawing, link) == associateId) {
            LinkDelete(drawing, link);
            UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, subjectId, associateId);
        }
        ++handed;
    }
    LinkUpdateGraphicFlags(drawing, subject); // also when it is no longer in the tree
    return handed;
}

KDDB_API void LinkUpdateAssociates(Drawing* drawing, Graphic* oldSubject, Graphic* newSubject, int32_t keep,
                                   Graphic* parent) {
    if (!kddb::LinkTableOf(drawing) || !oldSubject || !newSubject) {
        return;
    }
    // Linked children first, pair by pair in order.
    std::vector<Graphic*> oldChildren;
    std::vector<Graphic*> newChildren;
    for (Graphic* c = oldSubject->firstChild; c; c = NextChild(oldSubject, c)) {
        if (c->flags & GF_LINK_SUBJECT) {
            oldChildren.push_back(c);
        }
    }
    for (Graphic* c = newSubject->firstChild; c; c = NextChild(newSubject, c)) {
        if (c->flags & GF_LINK_SUBJECT) {
            newChildren.push_back(c);
        }
    }
    for (size_t i = 0; i < oldChildren.size() && i < newChildren.size(); ++i) {
        LinkUpdateAssociates(drawing, oldChildren[i], newChildren[i], keep, parent);
    }
    if (!(oldSubject->flags & GF_LINK_SUBJECT)) {
        return;
    }
    if (newSubject->kind == GK_ARC && oldSubject->kind == GK_ARC) {
        kddb::LinkMoveArcPoints(newSubject, oldSubject);
    }
    std::vector<uint32_t> associates;
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, newSubject, nullptr); link;
         link = LinkGetNext(drawing, &iterator, newSubject, nullptr)) {
        associates.push_back(LinkGetAssociateID(drawing, link));
    }
    for (uint32_t id : associates) {
        Graphic* associate = DrawingGetGraphicFromID(drawing, id);
        if (!associate || associate == newSubject || associate == oldSubject) {
            continue;
        }
        if (!keep) {
            associate = ReplaceAssociate(drawing, associate, parent);
            if (!associate) {
                continue; // out of memory: this one stays as it is
            }
        }
        MoveAssociate(drawing, oldSubject, newSubject, associate);
    }
}

namespace kddb {

Table* LinkTableOf(Drawing* drawing) {
    return drawing ? DrawingGetTable(drawing, kLinksTableName) : nullptr;
}

int32_t LinkAddSubject(Drawing* drawing, Graphic* found, Graphic* associate, const Vertex* point) {
    if (!found || !associate || !point) {
        return 0;
    }
    int32_t made = 0;
    if (!found->regenMethod && found->kind == GK_GROUP) {
        for (Graphic* child = found->firstChild; child; child = NextChild(found, child)) {
            if (IsLive(child)) {
                made += LinkAddSubject(drawing, child, associate, point);
            }
        }
    }
    if (made || found == associate || (found->flags & (GF_UNLIMITED | GF_LINK_ASSOCIATE))) {
        return made;
    }
    bool linked = PairLinked(drawing, found, associate);
    if (found->kind == GK_ARC) {
        ArcAddAssociate(found, associate, drawing); // also adds link vertices to a linked arc
        return !linked && PairLinked(drawing, found, associate) ? 1 : 0;
    }
    if (linked) {
        return 0;
    }
    for (const Vertex* v = found->firstVertex; v; v = NextVertex(found, v)) {
        if ((v->flags & kNodeVertex) && VertexEqual(v, point)) {
            if (!LinkNew(drawing, found, associate)) {
                return 0;
            }
            UndoEngineAddLink(drawing, UNDO_LINK_EXISTS, found->id, associate->id);
            return 1;
        }
    }
    return 0;
}

int32_t LinkCollectAllSubjectsExcept(Drawing* drawing, Graphic* associate, const Graphic* excluded) {
    if (!LinkTableOf(drawing) || !associate) {
        return 0;
    }
    // The points are copied first: linking an arc may add vertices, never to the associate, but
    // the walk must not depend on that.
    std::vector<Vertex> points;
    for (const Vertex* v = associate->firstVertex; v; v = NextVertex(associate, v)) {
        if (v->flags & VF_LINK) {
            points.push_back(*v);
        }
    }
    int32_t made = 0;
    for (const Vertex& p : points) {
        made += CollectAt(drawing, associate, &p, true, excluded);
    }
    return made;
}

Vertex* LinkNearestVertex(Graphic* subject, const Vertex* target, const Vertex* skip) {
    Vertex* nearest = nullptr;
    double best = HUGE_VAL;
    for (Vertex* v = subject->firstVertex; v; v = NextVertex(subject, v)) {
        if (VertexEqual(v, target) || (skip && VertexEqual(v, skip))) {
            continue;
        }
        double d = DistanceSquared(v, target);
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    return nearest;
}

void LinkShiftLinearDimension(Graphic* associate, const Vertex* newPoint, const Vertex* oldPoint) {
    if (!HasMethod(associate, "KDW25DIMLIN")) {
        return;
    }
    Vertex* first = associate->firstVertex;
    Vertex* second = first ? NextVertex(associate, first) : nullptr;
    if (second && VertexEqual(second, newPoint)) {
        VertexSet(first, first->x + (newPoint->x - oldPoint->x), first->y + (newPoint->y - oldPoint->y),
                  first->z);
    }
}

void LinkMovePoints(Graphic* oldSubject, Graphic* newSubject, Graphic* associate, bool neighbours) {
    std::vector<Vertex*> olds = VerticesOf(oldSubject);
    std::vector<Vertex*> news = VerticesOf(newSubject);
    if (olds.empty() || news.empty()) {
        return;
    }
    for (Vertex* p = associate->firstVertex; p; p = NextVertex(associate, p)) {
        if (!(p->flags & VF_LINK) || OnAVertexOf(newSubject, p) || !OnAVertexOf(oldSubject, p)) {
            continue;
        }
        for (size_t step = 0; step < olds.size(); ++step) {
            const Vertex* c = olds[step];
            if (!VertexEqual(c, p)) {
                continue;
            }
            const Vertex* place = news[step % news.size()];
            if (neighbours && IsLinkPoint(associate, place)) {
                if (const Vertex* nearest = LinkNearestVertex(newSubject, place, c)) {
                    place = nearest;
                }
            }
            Vertex before = *p;
            PlaceAt(p, place);
            LinkShiftLinearDimension(associate, p, &before);
            break;
        }
    }
}

void LinkMoveAngularPoints(Graphic* oldSubject, Graphic* newSubject, Graphic* dimension) {
    if (GraphicVertexCount(dimension, 0, kAllVertices) == 6) {
        LinkMovePoints(oldSubject, newSubject, dimension, false);
        return;
    }
    std::vector<Vertex*> points;
    for (Vertex* v = dimension->firstVertex; v && points.size() < 4; v = NextVertex(dimension, v)) {
        if (v->flags & VF_LINK) {
            points.push_back(v);
        }
    }
    if (points.size() < 4) {
        LinkMovePoints(oldSubject, newSubject, dimension, false);
        return;
    }
    // The two lines of the angle; their touching ends are the apex, the other ends are free.
    std::pair<Vertex*, Vertex*> lines[2] = {{points[0], points[1]}, {points[2], points[3]}};
    for (int i = 0; i < 2; ++i) {
        std::pair<Vertex*, Vertex*>& line = lines[i];
        const std::pair<Vertex*, Vertex*>& other = lines[1 - i];
        bool firstShared = VertexEqual(line.first, other.first) || VertexEqual(line.first, other.second);
        if (firstShared) {
            std::swap(line.first, line.second); // first = free end
        }
    }
    bool neighbours =
        GraphicVertexCount(oldSubject, 0, kAllVertices) != GraphicVertexCount(newSubject, 0, kAllVertices);
    for (auto& [free, apex] : lines) {
        if (!OnAVertexOf(oldSubject, free)) {
            continue;
        }
        Graphic* temporary = GraphicNewEx(GK_GROUP, nullptr, 0);
        if (!temporary) {
            return;
        }
        Vertex* a = GraphicVertexAdd(temporary, free);
        Vertex* b = GraphicVertexAdd(temporary, apex);
        if (a && b) {
            LinkMovePoints(oldSubject, newSubject, temporary, neighbours);
            PlaceAt(free, a);
            PlaceAt(apex, b);
        }
        GraphicDispose(&temporary);
    }
}

void LinkMoveArcPoints(Graphic* arc, Graphic* before) {
    Vertex start{}, end{}, oldStart{}, oldEnd{}, oldCentre{};
    if (!ArcGetXStartVertex(arc, nullptr, &start) || !ArcGetXEndVertex(arc, nullptr, &end) ||
        !ArcGetXStartVertex(before, nullptr, &oldStart) || !ArcGetXEndVertex(before, nullptr, &oldEnd) ||
        !ArcGetXCenterVertex(before, nullptr, &oldCentre)) {
        return;
    }
    const Vertex* centre = RingVertexAt(arc, 0);
    bool anyOnOldCurve = false;
    for (Vertex* v = RingVertexAt(arc, 4); v; v = RingNext(arc, v)) {
        if (VertexEqual(v, &oldStart)) {
            PlaceAt(v, &start);
        } else if (VertexEqual(v, &oldEnd)) {
            PlaceAt(v, &end);
        } else if (VertexEqual(v, centre) || VertexOnArc(arc, v)) {
            continue;
        } else if (VertexOnArc(before, v)) {
            // A point inside the old span keeps its place relative to the centre; the shape
            // update below carries it onto the new curve.
            VertexSet(v, v->x + (centre->x - oldCentre.x), v->y + (centre->y - oldCentre.y), v->z);
            anyOnOldCurve = true;
        } else {
            PlaceAt(v, DistanceSquared(v, &start) <= DistanceSquared(v, &end) ? &start : &end);
        }
    }
    if (anyOnOldCurve) {
        ArcUpdateLinkVertices(arc);
    }
}

} // namespace kddb
