// Associativity links: the drawing's links table, the walks over it, the link flags of graphics
// and the operations through which the undo engine and the graphic core reach the links.
#include "kddb/Link.h"

#include "ArcInternal.h"
#include "GraphicInternal.h"
#include "LinkInternal.h"
#include "Records.h"
#include "TableInternal.h"
#include "UndoInternal.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Records which graphic depends on which by storing id pairs in a table: an entry's name is the
// subject's id in hexadecimal, its data the associate's id. Links by subject are found through the
// name, links by associate through a scan of the entries. Two flags on each graphic mirror whether
// it takes part in a link, so links must be made and deleted through LinkNew and LinkDelete, which
// keep flags and selection in step. Ids are turned back into graphics by searching the tree, and
// walks that change links collect them first.
constexpr const char* kLinksTable = kddb::kLinksTableName;
constexpr int32_t kLinkNameLength = 9;
constexpr uint16_t kLinkTableFlags = TF_ID_INDEX | TF_NAME_INDEX; // names repeat, any case

// The name of a subject's links: its id in 8 uppercase hexadecimal digits.
struct SubjectName {
    char text[12];
    // The fixed width matters because links are found by name: 0x1A2B is always "00001A2B". Eight
    // digits and the terminator fit the 12 bytes.
    explicit SubjectName(uint32_t id) { std::snprintf(text, sizeof text, "%08X", id); }
};

Table* LinksOf(Drawing* drawing) {
    return drawing ? DrawingGetTable(drawing, kLinksTable) : nullptr;
}

// The data pointer carries a number and points to nothing. It must never be dereferenced or freed.
uint32_t AssociateIdOf(Table* table, TableEntryID link) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TableEntryGetData(table, link)));
}

void* AsData(uint32_t id) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

uint32_t SubjectIdOf(Table* table, TableEntryID link) {
    char name[kLinkNameLength + 1];
    if (!TableEntryGetName(table, link, name, sizeof name)) {
        return 0;
    }
    char* end = nullptr;
    unsigned long id = std::strtoul(name, &end, 16);
    // A name counts only if it is hexadecimal to its last character and fits 32 bits. Otherwise
    // the result is 0, which LinkNew never stores as an id.
    return end && *end == '\0' && id <= UINT32_MAX ? static_cast<uint32_t>(id) : 0;
}

// The next entry from the cursor whose data is the associate's id (any subject).
TableEntryID NextByAssociate(Table* table, TableEntryCursor* cursor, uint32_t associateId, bool first) {
    // Associates are not indexed, so this costs a pass over the table. With first set the cursor
    // starts again; otherwise it goes on behind the last hit.
    for (TableEntryID id = first ? TableEntryFirst(table, cursor) : TableEntryNext(table, cursor); id;
         id = TableEntryNext(table, cursor)) {
        if (AssociateIdOf(table, id) == associateId) {
            return id;
        }
    }
    return 0;
}

// The drawing whose tree holds the graphic, or none.
Drawing* DrawingOfGraphic(Graphic* graphic) {
    // Climbs to the root, whose parent is the drawing itself. A graphic cut off from a tree ends
    // at null.
    while (graphic && !kddb::IsRoot(graphic)) {
        graphic = kddb::ParentGraphic(graphic);
    }
    return graphic ? static_cast<Drawing*>(graphic->parent) : nullptr;
}

// The link ids that a walk finds, taken before any of them is changed.
std::vector<uint16_t> LinksOfAssociate(Drawing* drawing, Graphic* associate) {
    std::vector<uint16_t> links;
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, nullptr, associate); link;
         link = LinkGetNext(drawing, &iterator, nullptr, associate)) {
        links.push_back(link);
    }
    return links;
}

// Whether a link point of the associate lies on a vertex of the subject that points may lie on.
bool TouchesSubject(const Graphic* associate, const Graphic* subject) {
    // The value 0 stands for no restriction, so on a text any vertex is accepted.
    uint16_t accepted = VF_SNAP;
    if (subject->kind == GK_TEXT) {
        accepted = 0;
    } else if (subject->kind == GK_ARC) {
        accepted |= VF_LINK; // an arc keeps the points on it as link vertices
    }
    for (const Vertex* p = associate->firstVertex; p; p = kddb::NextVertex(associate, p)) {
        if (!(p->flags & VF_LINK)) {
            continue;
        }
        for (const Vertex* v = subject->firstVertex; v; v = kddb::NextVertex(subject, v)) {
            if ((accepted == 0 || (v->flags & accepted)) && VertexEqual(p, v)) {
                return true;
            }
        }
    }
    return false;
}

void CollectIds(const Graphic* graphic, std::unordered_set<uint32_t>& ids) {
    // Id 0 must stay out of the set: SubjectIdOf returns 0 for an unreadable name, and such links
    // would otherwise match.
    if (graphic->id) {
        ids.insert(graphic->id);
    }
    for (const Graphic* child = graphic->firstChild; child; child = kddb::NextChild(graphic, child)) {
        CollectIds(child, ids);
    }
}

// The undo engine's way to the links.
uint16_t UndoLinkFind(Drawing* drawing, Graphic* subject, Graphic* associate) {
    // Both graphics are required here because LinkGetFirst takes a null as "any" and would return
    // an unrelated link.
    return subject && associate ? LinkGetFirst(drawing, nullptr, subject, associate) : 0;
}

// Handed over by address in LinkInstallUndoOperations, so it has to live as long as the program.
const kddb::UndoLinkOperations kUndoOperations = {DrawingGetGraphicFromID, UndoLinkFind, LinkDelete, LinkNew};

} // namespace

KDDB_API Table* LinkTableNew(Drawing* drawing) {
    if (!drawing || !drawing->uniqueName) {
        return nullptr;
    }
    // A second call returns the table already there, so existing links are kept.
    if (Table* existing = LinksOf(drawing)) {
        return existing;
    }
    std::string name = std::string(drawing->uniqueName) + kLinksTable;
    return TableNewEx(name.c_str(), kLinkNameLength, kLinkTableFlags, drawing);
}

KDDB_API void LinkTableDispose(Drawing* drawing) {
    if (Table* table = LinksOf(drawing)) {
        TableDispose(&table); // the entries hold ids only
    }
}

KDDB_API Graphic* DrawingGetGraphicFromID(Drawing* drawing, uint32_t id) {
    if (!drawing || !drawing->root || id == 0) {
        return nullptr;
    }
    // Searches depth first with its own stack, so a deeply nested drawing cannot exhaust the call
    // stack. Each call may visit the whole tree.
    std::vector<Graphic*> work{drawing->root};
    while (!work.empty()) {
        Graphic* graphic = work.back();
        work.pop_back();
        if (graphic->id == id) {
            return graphic;
        }
        // Children go on in reverse so that they come off in order.
        for (Graphic* child = graphic->firstChild ? graphic->firstChild->prevSibling : nullptr; child;
             child = kddb::PrevChild(graphic, child)) {
            // A child that is not live is skipped together with everything below it, so links to
            // it find no graphic.
            if (kddb::IsLive(child)) {
                work.push_back(child);
            }
        }
    }
    return nullptr;
}

KDDB_API uint32_t LinkGetSubjectID(Drawing* drawing, uint16_t link) {
    Table* table = LinksOf(drawing);
    return table && link ? SubjectIdOf(table, link) : 0;
}

KDDB_API uint32_t LinkGetAssociateID(Drawing* drawing, uint16_t link) {
    Table* table = LinksOf(drawing);
    return table && link ? AssociateIdOf(table, link) : 0;
}

KDDB_API uint16_t LinkGetFirst(Drawing* drawing, uint32_t* iterator, Graphic* subject, Graphic* associate) {
    Table* table = LinksOf(drawing);
    if (!table) {
        return 0;
    }
    TableEntryCursor own = 0;
    // A caller that wants only the first hit may pass no iterator; to go on with LinkGetNext it
    // must pass one and keep it unchanged between the calls.
    TableEntryCursor* cursor = iterator ? iterator : &own;
    *cursor = 0;
    if (subject && associate) {
        // For a pair, the scan by associate comes first and the name of each hit is then compared
        // by the table's own rules.
        SubjectName name(GraphicGetID(subject));
        uint32_t associateId = GraphicGetID(associate);
        for (TableEntryID id = NextByAssociate(table, cursor, associateId, true); id;
             id = NextByAssociate(table, cursor, associateId, false)) {
            char stored[kLinkNameLength + 1];
            TableEntryGetName(table, id, stored, sizeof stored);
            if (kddb::TableCompareNames(table, stored, name.text) == 0) {
                return id;
            }
        }
        return 0;
    }
    if (associate) {
        return NextByAssociate(table, cursor, GraphicGetID(associate), true);
    }
    if (subject) {
        return TableEntryGetIDFirst(table, cursor, SubjectName(GraphicGetID(subject)).text);
    }
    // With neither graphic given, the walk covers all links of the drawing.
    return TableEntryFirst(table, cursor);
}

KDDB_API uint16_t LinkGetNext(Drawing* drawing, uint32_t* iterator, Graphic* subject, Graphic* associate) {
    Table* table = LinksOf(drawing);
    if (!table || !iterator) {
        return 0;
    }
    // A given associate decides the walk: it goes on over that associate's links, whatever the
    // subject is.
    if (associate) {
        return NextByAssociate(table, iterator, GraphicGetID(associate), false);
    }
    if (subject) {
        return TableEntryGetIDNext(table, iterator, SubjectName(GraphicGetID(subject)).text);
    }
    return TableEntryNext(table, iterator);
}

KDDB_API uint16_t LinkNew(Drawing* drawing, Graphic* subject, Graphic* associate) {
    Table* table = LinksOf(drawing);
    // A graphic without an id could never be found again through its link.
    if (!table || !subject || !associate || !subject->id || !associate->id) {
        return 0;
    }
    // A pair is linked at most once; asking again returns the existing link and changes neither
    // flags nor selection.
    if (uint16_t existing = LinkGetFirst(drawing, nullptr, subject, associate)) {
        return existing;
    }
    TableEntryID link = TableEntryNew(table, SubjectName(subject->id).text, AsData(associate->id));
    if (!link) {
        return 0;
    }
    subject->flags |= GF_LINK_SUBJECT;
    associate->flags |= GF_LINK_ASSOCIATE;
    // An associate linked to a subject that is already selected must join the selection at once,
    // as LinkDelete takes it out again.
    if (subject->flags & GF_SELECTED) {
        GraphicSetSelectedByAssoc(associate, 1);
    }
    return link;
}

KDDB_API void LinkDelete(Drawing* drawing, uint16_t link) {
    Table* table = LinksOf(drawing);
    if (!table || !link || !TableEntryGetName(table, link, nullptr, 0)) {
        return; // no such link
    }
    // Both ids are read before the deletion, since they exist only in the entry.
    uint32_t subjectId = SubjectIdOf(table, link);
    uint32_t associateId = AssociateIdOf(table, link);
    TableEntryDelete(table, link);
    Graphic* subject = DrawingGetGraphicFromID(drawing, subjectId);
    Graphic* associate = DrawingGetGraphicFromID(drawing, associateId);
    // The flags are worked out only after the entry is gone, or the deleted link would still
    // count. They are not simply cleared because the graphic may have other links. A graphic that
    // was not found is null and is ignored.
    LinkUpdateGraphicFlags(drawing, subject);
    LinkUpdateGraphicFlags(drawing, associate);
    if (subject && associate && (subject->flags & GF_SELECTED)) {
        GraphicSetSelectedByAssoc(associate, 0);
    }
}

KDDB_API void LinkUpdateGraphicFlags(Drawing* drawing, Graphic* graphic) {
    Table* table = LinksOf(drawing);
    if (!table || !graphic) {
        return;
    }
    TableEntryCursor cursor = 0;
    bool isSubject = graphic->id && TableEntryGetIDFirst(table, &cursor, SubjectName(graphic->id).text);
    // The second search must start from the beginning and not where the name lookup stopped.
    cursor = 0;
    bool isAssociate = graphic->id && NextByAssociate(table, &cursor, graphic->id, true);
    // Both flags are set or cleared from the table's content, so a graphic with id 0 loses both.
    graphic->flags = isSubject ? graphic->flags | GF_LINK_SUBJECT : graphic->flags & ~GF_LINK_SUBJECT;
    graphic->flags = isAssociate ? graphic->flags | GF_LINK_ASSOCIATE : graphic->flags & ~GF_LINK_ASSOCIATE;
}

KDDB_API int32_t LinkRelinkAssociate(Graphic* associate) {
    Drawing* drawing = DrawingOfGraphic(associate);
    if (!LinksOf(drawing)) {
        return 0;
    }
    int32_t deleted = 0;
    // Works on a list taken beforehand, since LinkDelete changes the table that the walk runs
    // over.
    for (uint16_t link : LinksOfAssociate(drawing, associate)) {
        uint32_t subjectId = LinkGetSubjectID(drawing, link);
        Graphic* subject = DrawingGetGraphicFromID(drawing, subjectId);
        if (!subject || TouchesSubject(associate, subject)) {
            continue; // a subject not in the tree is left to the updates that skip it
        }
        LinkDelete(drawing, link);
        // The undo record uses the subject's id saved above, because the link can no longer be
        // asked for it.
        UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, subjectId, associate->id);
        ++deleted;
    }
    return deleted;
}

KDDB_API int32_t ArcAddAssociate(Graphic* arc, Graphic* associate, Drawing* drawing) {
    if (!arc || !associate || arc->kind != GK_ARC || (arc->flags & GF_GENERATED)) {
        return 0;
    }
    // The centre is the arc's vertex 0. Without it the loop below does not run and the arc is
    // refused.
    const Vertex* centre = kddb::RingVertexAt(arc, 0);
    bool touches = false;
    for (const Vertex* p = associate->firstVertex; centre && p && !touches;
         p = kddb::NextVertex(associate, p)) {
        // Only link points of the associate count, and one on the centre or on the arc itself is
        // enough.
        touches = (p->flags & VF_LINK) && (VertexEqual(p, centre) || kddb::VertexOnArc(arc, p));
    }
    if (!touches) {
        return 0;
    }
    // The arc gets its link vertices before the link. TouchesSubject later looks for these
    // vertices when LinkRelinkAssociate decides whether the link may stay.
    int32_t added = kddb::ArcAddLinkVertices(arc, associate);
    if (!LinkGetFirst(drawing, nullptr, arc, associate)) {
        if (!LinkNew(drawing, arc, associate)) {
            return 0;
        }
        // Recorded only for a link made here; one that existed before must not be taken back by
        // undoing this step.
        UndoEngineAddLink(drawing, UNDO_LINK_EXISTS, arc->id, associate->id);
    }
    // The result comes from ArcAddLinkVertices and is not a link id.
    return added;
}

namespace kddb {

void LinkTableStart(Drawing* drawing) {
    LinkTableNew(drawing);
}

void LinkTableStop(Drawing* drawing) {
    LinkTableDispose(drawing);
}

void LinkForEachAssociateOf(Drawing* drawing, Graphic* subject, void (*function)(Graphic*, void*),
                            void* user) {
    if (!subject || !function) {
        return;
    }
    // Ids are collected instead of pointers, so the function may add or delete links or graphics.
    // Each id is looked up just before its call, and an associate that has gone by then is passed
    // over.
    std::vector<uint32_t> associates;
    uint32_t iterator = 0;
    for (uint16_t link = LinkGetFirst(drawing, &iterator, subject, nullptr); link;
         link = LinkGetNext(drawing, &iterator, subject, nullptr)) {
        associates.push_back(LinkGetAssociateID(drawing, link));
    }
    for (uint32_t id : associates) {
        if (Graphic* associate = DrawingGetGraphicFromID(drawing, id)) {
            function(associate, user);
        }
    }
}

void LinkForgetGraphic(Drawing* drawing, Graphic* graphic) {
    Table* table = LinksOf(drawing);
    if (!table || !graphic) {
        return;
    }
    std::unordered_set<uint32_t> ids;
    // Graphics below the given one are included, so forgetting a group also removes the links of
    // its members, whether they are subject or associate.
    CollectIds(graphic, ids);
    std::vector<uint16_t> doomed;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
        if (ids.count(SubjectIdOf(table, id)) || ids.count(AssociateIdOf(table, id))) {
            doomed.push_back(id);
        }
    }
    // Deleting through LinkDelete also updates the graphics at the other end that stay in the
    // drawing.
    for (uint16_t link : doomed) {
        LinkDelete(drawing, link);
    }
}

void LinkInstallUndoOperations() {
    UndoSetLinkOperations(&kUndoOperations);
}

} // namespace kddb
