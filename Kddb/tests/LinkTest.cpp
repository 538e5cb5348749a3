/*
 * Exercises the links that tie a subject graphic to the associates, such as dimensions, whose link
 * points lie on it. The fixture builds an app, a drawing with a root group and a started link
 * table; tests add graphics under the root, link them and then move, delete, dispose of or undo
 * them. Links are stored by graphic id in the "_Links_" table, and flags and selection counts on
 * the graphics must agree with that table after each step. Tests that check undo wrap their
 * changes in a record, since links come back only through what was recorded there.
 */
#include "kddb/Link.h"

#include "ArcInternal.h"
#include "GraphicInternal.h"
#include "LinkInternal.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "UndoInternal.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kddb::test::TempFolder;
using Points = std::initializer_list<std::pair<double, double>>;

// Subjects and associates differ here just in their vertex flags: a subject's vertices are no link
// points, while an associate's are link points that do not snap.
constexpr uint16_t kSubjectVertex = VF_DEFAULT & ~VF_LINK;
constexpr uint16_t kLinkPoint = (VF_DEFAULT | VF_LINK) & ~VF_SNAP;

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The app gets a copy of the settings in the temporary folder, so the test data is left as
        // it is whatever the app does with its file.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
        // The link table belongs to one drawing, so it is started after the drawing exists. The
        // undo operations are installed apart from it; without them the undo engine has no way to
        // remake or remove links.
        kddb::LinkTableStart(drawing_);
        kddb::LinkInstallUndoOperations();
    }

    // Takes things down in the reverse order of SetUp: the link table needs its drawing, and the
    // drawing was made from the app. The undo hook is set without naming a drawing, so it is
    // cleared to keep it from reaching into later tests.
    void TearDown() override {
        kddb::LinkTableStop(drawing_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        kddb::UndoSetLinkOperations(nullptr);
    }

    // A null parent means the root group. Being added to the drawing is what gives a graphic the
    // id that links are stored by.
    Graphic* Add(Graphic* g, Graphic* parent = nullptr) {
        GraphicAdd(parent ? parent : root_, g);
        return g;
    }

    // An empty point list makes a bare group, which the tests use as a parent for nested graphics.
    // The points become vertices before the group joins its parent.
    Graphic* NewPolyline(Points points, uint16_t flags = kSubjectVertex, Graphic* parent = nullptr) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (auto [x, y] : points) {
            Vertex v{};
            v.flags = flags;
            v.x = x;
            v.y = y;
            GraphicVertexAdd(g, &v);
        }
        return Add(g, parent);
    }

    // A dimension is here no more than a group with link points. Tests that need the behaviour of
    // a certain dimension kind add it with WithMethod.
    Graphic* NewDimension(Points points) { return NewPolyline(points, kLinkPoint); }

    uint16_t Count() { return TableCount(DrawingGetTable(drawing_, "_Links_")); }

    // The links a walk finds, as (subject id, associate id) pairs in walk order.
    std::vector<std::pair<uint32_t, uint32_t>> Walk(Graphic* subject, Graphic* associate) {
        std::vector<std::pair<uint32_t, uint32_t>> found;
        // The iterator must start at 0 and be handed unchanged from LinkGetFirst to LinkGetNext,
        // as it carries the position between the calls.
        uint32_t iterator = 0;
        for (uint16_t link = LinkGetFirst(drawing_, &iterator, subject, associate); link;
             link = LinkGetNext(drawing_, &iterator, subject, associate)) {
            found.push_back({LinkGetSubjectID(drawing_, link), LinkGetAssociateID(drawing_, link)});
        }
        return found;
    }

    bool Linked(Graphic* subject, Graphic* associate) {
        // With both graphics given, the first link found must be exactly this pair. Going on with
        // LinkGetNext would also bring in other subjects of the associate, so one call is the
        // right test.
        return LinkGetFirst(drawing_, nullptr, subject, associate) != 0;
    }

    // Makes the graphic a custom entity of the method (the settings name it; no plug-in loads).
    Graphic* WithMethod(Graphic* g, const char* method) {
        // A method number of 0 means that the name is not known to the app's settings, and the
        // graphic would then be treated as a plain one.
        g->regenMethod = RegenMethodFromName(app_, method);
        EXPECT_NE(g->regenMethod, 0) << method;
        return g;
    }

    Graphic* NewArc(double x, double y, double r, double start = 0, double end = 0) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 0);
        // Equal start and end angles, as by default, ask for a full circle; otherwise the arc runs
        // from start to end, in radians.
        EXPECT_EQ(start == end ? ArcSetXYR(arc, x, y, 0, r) : ArcSetXYRSE(arc, x, y, 0, r, start, end), 1);
        return Add(arc);
    }

    // The coordinates of the graphic's vertices.
    static std::vector<std::pair<double, double>> Coordinates(const Graphic* g) {
        std::vector<std::pair<double, double>> out;
        // The vertices form a ring, so the walk ends on coming back to the first vertex and not on
        // a null pointer. An empty graphic has no first vertex and gives an empty list.
        for (const Vertex* v = g->firstVertex; v; v = v->next == g->firstVertex ? nullptr : v->next) {
            out.push_back({v->x, v->y});
        }
        return out;
    }

    // A tool's move: the subject is replaced by a moved copy that keeps its id, and the links
    // follow. One undo record.
    Graphic* MoveSubject(Graphic* subject, double dx, double dy, int32_t keep) {
        EXPECT_NE(UndoEngineStartRecord(drawing_, "Move"), nullptr);
        Vertex offset{};
        offset.x = dx;
        offset.y = dy;
        Matrix* matrix = MatrixOffset(nullptr, &offset);
        // The copy takes over the id, so links stored by id are valid for the copy as soon as it
        // takes the subject's place.
        Graphic* copy = GraphicCopyEx(subject, matrix, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
        MatrixDispose(&matrix);
        EXPECT_NE(GraphicInsert(root_, subject, copy), nullptr);
        UndoEngineAddGraphic(drawing_, copy);
        // Subject and copy now share one id. Marking the old graphic as not normal takes it out of
        // id lookup, which leaves the copy as the one to be found.
        GraphicSetNormal(subject, 0);
        UndoEngineAddGraphic(drawing_, subject);
        // Runs before the record is closed so that the changes to the associates are undone
        // together with the move. With keep 0 an associate is replaced by a copy; with 1 it is
        // changed in place and pointers to it stay valid.
        LinkUpdateAssociates(drawing_, subject, copy, keep, root_);
        EXPECT_NE(UndoEngineEndRecord(drawing_), 0);
        return copy;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
};

TEST_F(LinkTest, ALinkIsMadeOnceAndNamedBySubjectId) {
    Graphic* subject = NewPolyline({{0, 0}, {1, 0}});
    Graphic* associate = NewDimension({{1, 0}});
    // The id is set before linking, because the link takes its name from the id at that moment:
    // 0x1A2B becomes eight upper-case hex digits, "00001A2B".
    GraphicSetID(subject, 0x1A2B);

    uint16_t link = LinkNew(drawing_, subject, associate);
    ASSERT_NE(link, 0);
    // Linking the same pair again answers the existing link, so callers need not look for one
    // first.
    EXPECT_EQ(LinkNew(drawing_, subject, associate), link);
    EXPECT_EQ(Count(), 1);

    char name[16];
    TableEntryGetName(DrawingGetTable(drawing_, "_Links_"), link, name, sizeof name);
    EXPECT_STREQ(name, "00001A2B");
    EXPECT_EQ(LinkGetSubjectID(drawing_, link), 0x1A2Bu);
    EXPECT_EQ(LinkGetAssociateID(drawing_, link), associate->id);
    EXPECT_TRUE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_FALSE(subject->flags & GF_LINK_ASSOCIATE);
    EXPECT_TRUE(associate->flags & GF_LINK_ASSOCIATE);
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, 0x1A2B), subject);
}

// A link is refused with 0 when either side is null or has no id. A refused link must leave no
// table entry and no flag behind.
TEST_F(LinkTest, RefusesWhatCouldNotBeFoundAgain) {
    Graphic* subject = NewPolyline({{0, 0}});
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0); // in no drawing: no id
    EXPECT_EQ(LinkNew(drawing_, subject, nullptr), 0);
    EXPECT_EQ(LinkNew(drawing_, nullptr, subject), 0);
    EXPECT_EQ(LinkNew(drawing_, subject, loose), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(subject->flags & GF_LINK_SUBJECT);
    GraphicDispose(&loose);

    LinkDelete(drawing_, 77); // no such link: nothing happens
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, 0), nullptr);

    kddb::LinkTableStop(drawing_); // without the table every export answers 0
    // TearDown stops the table a second time after this test, so LinkTableStop has to accept a
    // drawing whose table is already gone.
    Graphic* other = NewPolyline({{1, 1}});
    EXPECT_EQ(LinkNew(drawing_, subject, other), 0);
    EXPECT_EQ(LinkGetFirst(drawing_, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LinkGetSubjectID(drawing_, 1), 0u);
}

// A null subject or associate acts as a wildcard. The three links share s1 and a1 in turn, so that
// a walk filtering by the wrong side would find a different set.
TEST_F(LinkTest, WalksBySubjectAssociateBothOrAll) {
    Graphic* s1 = NewPolyline({{0, 0}});
    Graphic* s2 = NewPolyline({{1, 0}});
    Graphic* a1 = NewDimension({{0, 0}});
    Graphic* a2 = NewDimension({{1, 0}});
    LinkNew(drawing_, s1, a1);
    LinkNew(drawing_, s1, a2);
    LinkNew(drawing_, s2, a1);
    using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        Graphic* subject;
        Graphic* associate;
        Pairs expected;
    };
    const Case cases[] = {
        {s1, nullptr, {{s1->id, a1->id}, {s1->id, a2->id}}},
        {s2, nullptr, {{s2->id, a1->id}}},
        {nullptr, a1, {{s1->id, a1->id}, {s2->id, a1->id}}},
        {nullptr, nullptr, {{s1->id, a1->id}, {s1->id, a2->id}, {s2->id, a1->id}}},
        {s2, a2, {}},
        // The first link is the pair; the walk then goes on by associate only.
        {s1, a1, {{s1->id, a1->id}, {s2->id, a1->id}}},
    };
    for (const Case& c : cases) {
        Pairs found = Walk(c.subject, c.associate);
        // The order of links in the table is left open, so sets are compared. The size check
        // beside it catches a link that is visited twice, which a set would hide.
        EXPECT_EQ(std::set(found.begin(), found.end()), std::set(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(found.size(), c.expected.size());
    }
}

TEST_F(LinkTest, DeletingKeepsFlagsWhileOtherLinksRemain) {
    Graphic* subject = NewPolyline({{0, 0}, {1, 0}});
    Graphic* a1 = NewDimension({{0, 0}});
    Graphic* a2 = NewDimension({{1, 0}});
    uint16_t first = LinkNew(drawing_, subject, a1);
    uint16_t second = LinkNew(drawing_, subject, a2);

    // The subject still has the second link and keeps its flag; a1 has lost its last link and its
    // flag goes at once.
    LinkDelete(drawing_, first);
    EXPECT_TRUE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_FALSE(a1->flags & GF_LINK_ASSOCIATE);
    EXPECT_TRUE(a2->flags & GF_LINK_ASSOCIATE);
    EXPECT_FALSE(Linked(subject, a1));

    LinkDelete(drawing_, second);
    EXPECT_FALSE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_FALSE(a2->flags & GF_LINK_ASSOCIATE);
    EXPECT_EQ(Count(), 0);

    // Flags set by hand are brought back in line with the table.
    a2->flags |= GF_LINK_SUBJECT;
    LinkUpdateGraphicFlags(drawing_, a2);
    EXPECT_FALSE(a2->flags & GF_LINK_SUBJECT);
}

TEST_F(LinkTest, SelectedSubjectsSelectTheirAssociatesThroughTheLinks) {
    Graphic* s1 = NewPolyline({{0, 0}});
    Graphic* s2 = NewPolyline({{1, 0}});
    Graphic* associate = NewDimension({{0, 0}, {1, 0}});
    // Both subjects are selected before any link exists, so making a link must itself pass the
    // selection on to the associate.
    GraphicSetSelected(s1, 1);
    GraphicSetSelected(s2, 1);

    uint16_t l1 = LinkNew(drawing_, s1, associate);
    // associationCount holds the number of selected subjects linked to the associate. It goes 1,
    // 2, stays 2 for the repeated link, then 1 and 0 as links are deleted; GF_LINK_SELECTED stays
    // set until the count reaches 0.
    EXPECT_EQ(associate->associationCount, 1u);
    EXPECT_TRUE(associate->flags & GF_LINK_SELECTED);
    uint16_t l2 = LinkNew(drawing_, s2, associate);
    EXPECT_EQ(associate->associationCount, 2u);
    LinkNew(drawing_, s2, associate); // the existing link: no second count
    EXPECT_EQ(associate->associationCount, 2u);

    LinkDelete(drawing_, l1);
    EXPECT_EQ(associate->associationCount, 1u);
    EXPECT_TRUE(associate->flags & GF_LINK_SELECTED);
    LinkDelete(drawing_, l2);
    EXPECT_EQ(associate->associationCount, 0u);
    EXPECT_FALSE(associate->flags & GF_LINK_SELECTED);
}

TEST_F(LinkTest, EachAssociateWalkPassesOverGraphicsNotInTheTree) {
    Graphic* subject = NewPolyline({{0, 0}});
    Graphic* group = NewPolyline({});
    Graphic* nested = NewPolyline({{0, 0}}, kLinkPoint, group);
    Graphic* deleted = NewDimension({{0, 0}});
    LinkNew(drawing_, subject, nested);
    LinkNew(drawing_, subject, deleted);
    // The link itself stays in the table; only the graphic is marked as deleted. The walk must
    // therefore check the graphic behind each link and not rely on the link being there.
    GraphicSetNormal(deleted, 0);

    std::vector<Graphic*> seen;
    // The callback is a plain function pointer, so the lambda captures nothing and the result
    // vector travels through the user pointer.
    kddb::LinkForEachAssociateOf(
        drawing_, subject,
        [](Graphic* g, void* user) { static_cast<std::vector<Graphic*>*>(user)->push_back(g); }, &seen);
    EXPECT_EQ(seen, std::vector<Graphic*>{nested});
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, nested->id), nested);
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, deleted->id), nullptr);
}

TEST_F(LinkTest, ADisposedSubjectOrAssociateLeavesNoLink) {
    Graphic* subject = NewPolyline({{0, 0}});
    Graphic* other = NewPolyline({{1, 0}});
    Graphic* group = NewPolyline({});
    Graphic* associate = NewPolyline({{0, 0}, {1, 0}}, kLinkPoint, group);
    LinkNew(drawing_, subject, associate);
    LinkNew(drawing_, other, associate);
    // Here the selection comes after the link, the reverse of making a link to a subject already
    // selected. The count must come out the same, and disposing of the selected subject has to
    // take its share back.
    GraphicSetSelected(subject, 1); // selects the associate through its link
    EXPECT_EQ(associate->associationCount, 1u);

    GraphicDispose(&subject); // forgets the subject's links first
    // The link from the other subject is left, so the associate keeps its flag although its
    // selection count is back to 0.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(associate->associationCount, 0u);
    EXPECT_TRUE(associate->flags & GF_LINK_ASSOCIATE);

    // Disposal reaches into children: the nested associate's link goes too, and with it the flag
    // on the subject at the far end, which is still alive.
    GraphicDispose(&group); // the associate goes with its group
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(other->flags & GF_LINK_SUBJECT);
}

TEST_F(LinkTest, UndoAndRedoRemoveAndRemakeALink) {
    Graphic* subject = NewPolyline({{0, 0}});
    Graphic* associate = NewDimension({{0, 0}});
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Dimension"), nullptr);
    ASSERT_NE(LinkNew(drawing_, subject, associate), 0);
    // The link is recorded by the two ids and not by its table entry, so redo may make a new entry
    // as long as it joins the same pair.
    ASSERT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, subject->id, associate->id), 1);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);

    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Count(), 0);
    // Undo has to clear the flags along with the entry; redo below must set them again.
    EXPECT_FALSE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_FALSE(associate->flags & GF_LINK_ASSOCIATE);

    ASSERT_NE(UndoEngineRedo(drawing_), 0);
    EXPECT_TRUE(Linked(subject, associate));
    EXPECT_TRUE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_TRUE(associate->flags & GF_LINK_ASSOCIATE);
    EXPECT_EQ(Count(), 1);
}

TEST_F(LinkTest, RelinkDropsLinksWhosePointsLeftTheSubject) {
    Graphic* kept = NewPolyline({{0, 0}, {5, 5}});
    Graphic* moved = NewPolyline({{1, 0}, {5, 6}});
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    // All vertices of the text are put on (2, 0), the dimension's third point, so the text still
    // touches it when the links are checked.
    for (Vertex* v = text->firstVertex; v; v = v->next == text->firstVertex ? nullptr : v->next) {
        VertexSet(v, 2, 0, 0);
        v->flags &= static_cast<uint16_t>(~VF_SNAP); // a text counts with any vertex
    }
    Add(text);
    Graphic* dimension = NewDimension({{0, 0}, {1, 0}, {2, 0}});
    for (Graphic* s : {kept, moved, text}) {
        LinkNew(drawing_, s, dimension);
    }
    // Moves the vertex at (1, 0) to (3, 0) without going through the link code, so the link is now
    // out of date: no vertex of this subject lies on a link point of the dimension.
    VertexSet(moved->firstVertex, 3, 0, 0);

    ASSERT_NE(UndoEngineStartRecord(drawing_, "Stretch"), nullptr);
    // The result counts the links removed. The undo record must be open at this point, or the
    // removed link could not come back below.
    EXPECT_EQ(LinkRelinkAssociate(dimension), 1);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);
    EXPECT_TRUE(Linked(kept, dimension));
    EXPECT_TRUE(Linked(text, dimension));
    EXPECT_FALSE(Linked(moved, dimension));
    EXPECT_FALSE(moved->flags & GF_LINK_SUBJECT);

    // The vertex was moved before the record began, so undo brings back the link but not the old
    // position.
    ASSERT_NE(UndoEngineUndo(drawing_), 0); // the removed link comes back
    EXPECT_TRUE(Linked(moved, dimension));
}

TEST_F(LinkTest, AnArcBecomesTheSubjectOfPointsOnIt) {
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 0);
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 1), 1);
    Add(arc);
    // Against the unit circle, (0, 0) is the centre, (1, 0) lies on the curve and (7, 7) touches
    // nothing.
    Graphic* radius = NewDimension({{0, 0}, {1, 0}, {7, 7}});
    Graphic* far = NewDimension({{7, 7}});
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Radius"), nullptr);

    // The result counts matched points, not links: two points match, yet the walk below finds one
    // link and the undo record holds one entry. A second call finds nothing new and answers 0.
    EXPECT_EQ(ArcAddAssociate(arc, radius, drawing_), 2); // the centre and the point on the circle
    EXPECT_EQ(ArcAddAssociate(arc, radius, drawing_), 0);
    EXPECT_EQ(ArcAddAssociate(arc, far, drawing_), 0);
    EXPECT_EQ(Walk(arc, nullptr), (std::vector<std::pair<uint32_t, uint32_t>>{{arc->id, radius->id}}));
    EXPECT_EQ(kddb::UndoEntryCount(kddb::UndoCurrent(drawing_)), 1);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);

    // The points lie on the arc's own link vertices: the link stays.
    EXPECT_EQ(LinkRelinkAssociate(radius), 0);
    EXPECT_TRUE(Linked(arc, radius));

    arc->flags |= GF_GENERATED;
    EXPECT_EQ(ArcAddAssociate(arc, far, drawing_), 0);
}

using Coords = std::vector<std::pair<double, double>>;

TEST_F(LinkTest, MovingASubjectMovesItsDimensionPointsAndUndoRestoresBoth) {
    Graphic* moved = NewPolyline({{0, 0}, {10, 0}});
    Graphic* still = NewPolyline({{20, 0}, {30, 0}});
    // A linear dimension: the first vertex places the dimension line, the next two are link points.
    Graphic* dimension = WithMethod(NewDimension({{5, -5}, {10, 0}, {20, 0}}), "KDW25DIMLIN");
    // Without VF_LINK this vertex is not matched against subjects. It gets its place from the
    // second vertex instead.
    dimension->firstVertex->flags &= static_cast<uint16_t>(~VF_LINK);
    ASSERT_NE(LinkNew(drawing_, moved, dimension), 0);
    ASSERT_NE(LinkNew(drawing_, still, dimension), 0);
    const uint32_t id = dimension->id;

    // With keep 0 the dimension is replaced as well, so the test has to find the new one by its
    // id; the old pointer now names a graphic that is out of the drawing.
    Graphic* copy = MoveSubject(moved, 2, 3, 0);
    Graphic* follower = DrawingGetGraphicFromID(drawing_, id);
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(follower, dimension); // replaced by a copy for the undo record
    EXPECT_FALSE(kddb::IsLive(dimension));
    // The point on the moved line follows its end; the first vertex follows the second.
    EXPECT_EQ(Coordinates(follower), (Coords{{7, -2}, {12, 3}, {20, 0}}));
    EXPECT_TRUE(follower->flags & GF_REGEN);
    EXPECT_EQ(follower->firstVertex->next->flags, kLinkPoint);
    EXPECT_TRUE(Linked(copy, follower));
    EXPECT_TRUE(Linked(still, follower));
    EXPECT_EQ(LinkRelinkAssociate(follower), 0); // every point touches its subject

    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    // Undo puts the original graphics back, not copies of them, so the first pointers are valid
    // again. Redo in turn brings back the same follower.
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, id), dimension);
    EXPECT_EQ(Coordinates(dimension), (Coords{{5, -5}, {10, 0}, {20, 0}}));
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, moved->id), moved);
    EXPECT_EQ(Coordinates(moved), (Coords{{0, 0}, {10, 0}}));
    EXPECT_TRUE(Linked(moved, dimension));

    ASSERT_NE(UndoEngineRedo(drawing_), 0);
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, id), follower);
    EXPECT_EQ(Coordinates(follower), (Coords{{7, -2}, {12, 3}, {20, 0}}));
}

TEST_F(LinkTest, KeptAssociatesMoveInPlaceAndLinkedChildrenGoFirst) {
    Graphic* group = NewPolyline({});
    Graphic* inner = NewPolyline({{0, 0}, {4, 0}}, kSubjectVertex, group);
    Graphic* dimension = NewDimension({{4, 0}, {9, 9}});
    // The link is on the child, not on the group that gets moved. The group must still report a
    // subject within it, or its children's associates would be left behind.
    ASSERT_NE(LinkNew(drawing_, inner, dimension), 0);
    EXPECT_EQ(GraphicGetSubjectRecursive(group), 1);

    // With keep 1 the same dimension object is changed: (4, 0) follows the child to (4, 1), while
    // (9, 9) lies on no vertex of it and stays.
    MoveSubject(group, 0, 1, 1);
    EXPECT_EQ(DrawingGetGraphicFromID(drawing_, dimension->id), dimension);
    EXPECT_EQ(Coordinates(dimension), (Coords{{4, 1}, {9, 9}}));
}

TEST_F(LinkTest, MovedPointsFollowTheRingAndGiveWayToTakenPlaces) {
    struct Case {
        const char* name;
        Points oldSubject;
        Points newSubject;
        Points linkPoints;
        // Whether a link point may look for another vertex when the one it should move to is
        // already held by a different link point.
        bool neighbours;
        Coords expected;
    };
    const Case cases[] = {
        {"moved whole", {{0, 0}, {10, 0}}, {{1, 1}, {11, 1}}, {{0, 0}, {10, 0}}, true, {{1, 1}, {11, 1}}},
        {"a point still on the subject stays",
         {{0, 0}, {10, 0}},
         {{0, 0}, {10, 5}},
         {{0, 0}, {10, 0}},
         true,
         {{0, 0}, {10, 5}}},
        {"a point on no old vertex stays", {{0, 0}, {10, 0}}, {{0, 3}, {10, 3}}, {{5, 0}}, true, {{5, 0}}},
        // A vertex was taken out: the last point wraps onto the first new vertex, which another
        // link point holds already, and goes to the nearest other vertex instead.
        {"shorter ring with neighbours",
         {{0, 0}, {5, 0}, {10, 0}},
         {{0, 0}, {10, 2}},
         {{0, 0}, {10, 0}},
         true,
         {{0, 0}, {10, 2}}},
        {"shorter ring without neighbours",
         {{0, 0}, {5, 0}, {10, 0}},
         {{0, 0}, {10, 2}},
         {{0, 0}, {10, 0}},
         false,
         {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphic* oldSubject = NewPolyline(c.oldSubject);
        Graphic* newSubject = NewPolyline(c.newSubject);
        Graphic* associate = NewDimension(c.linkPoints);
        // Called without any link between the graphics, as it works on the vertices alone. In the
        // shorter ring, (10, 0) was old vertex 2, which wraps to new vertex 0 at (0, 0). With
        // neighbours it yields that place and takes (10, 2); without them both points end up on
        // (0, 0).
        kddb::LinkMovePoints(oldSubject, newSubject, associate, c.neighbours);
        EXPECT_EQ(Coordinates(associate), c.expected);
        for (const Vertex* v = associate->firstVertex; v;
             v = v->next == associate->firstVertex ? nullptr : v->next) {
            // Moving a point must change its place and nothing else, or it would no longer count
            // as a link point on the next move.
            EXPECT_EQ(v->flags, kLinkPoint);
        }
    }
}

TEST_F(LinkTest, CollectsTheSubjectsThatTouchAPoint) {
    struct Case {
        const char* name;
        Graphic* graphic; // where the link would go
        bool linked;
    };
    Graphic* end = NewPolyline({{0, 0}, {5, 5}});
    Graphic* otherEnd = NewPolyline({{5, 5}, {0, 0}});
    Graphic* through = NewPolyline({{-5, 0}, {5, 0}}); // passes the point without a vertex there
    Graphic* unmarked = NewPolyline({{0, 0}, {0, 5}}, VF_DEFAULT & ~(VF_SELECTOR | VF_LINK));
    Graphic* locked = NewPolyline({{0, 0}, {0, -5}});
    locked->flags |= GF_LOCKED;
    Graphic* generated = NewPolyline({{0, 0}, {-5, 0}});
    generated->flags |= GF_GENERATED;
    Graphic* group = NewPolyline({});
    Graphic* child = NewPolyline({{0, 0}, {-5, -5}}, kSubjectVertex, group);
    Graphic* circle = NewArc(0, 0, 3);
    Graphic* far = NewPolyline({{7, 7}, {8, 8}});
    Graphic* dimension = NewDimension({{0, 0}, {9, 9}});
    // Selected before collecting, so that the new link also has to raise the dimension's selection
    // count.
    GraphicSetSelected(end, 1);

    ASSERT_NE(UndoEngineStartRecord(drawing_, "Dimension"), nullptr);
    // Looks at one link point, (0, 0), and counts the new links: two polyline ends, the child
    // inside the group and the circle by its centre. Lying under the point is not enough, as a
    // line passing through without a vertex there is left out.
    EXPECT_EQ(LinkCollectSubjects(drawing_, dimension, dimension->firstVertex), 4);
    const Case cases[] = {
        {"a vertex there", end, true},
        {"its other end there", otherEnd, true},
        {"no vertex there", through, false},
        {"no node vertex there", unmarked, false},
        {"locked", locked, false},
        {"generated", generated, false},
        {"the group itself", group, false},
        {"the group's child", child, true},
        {"a circle by its centre", circle, true},
        {"far away", far, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Linked(c.graphic, dimension), c.linked) << c.name;
    }
    EXPECT_EQ(dimension->associationCount, 1u); // selected through the selected subject
    // Subjects already linked do not count again, which makes a repeated call harmless. The undo
    // record likewise holds 4 entries, one for each link made.
    EXPECT_EQ(LinkCollectSubjects(drawing_, dimension, dimension->firstVertex), 0); // nothing new
    EXPECT_EQ(kddb::UndoEntryCount(kddb::UndoCurrent(drawing_)), 4);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);

    // One undo takes back the four links together, and with the last of them the associate flag.
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(dimension->flags & GF_LINK_ASSOCIATE);
}

TEST_F(LinkTest, CollectsAtEveryLinkPointAndRadialDimensionsTakeArcsOnly) {
    Graphic* circle = NewArc(0, 0, 2);
    Graphic* line = NewPolyline({{0, 0}, {2, 0}});
    Graphic* side = NewPolyline({{0, 2}, {4, 4}});
    Graphic* plain = NewDimension({{2, 0}, {0, 2}, {9, 9}});
    // At (2, 0) lie the line's end and the circle, at (0, 2) the circle again and the side line,
    // at (9, 9) nothing. The circle touches two points but gets one link, so the result is 3.
    EXPECT_EQ(LinkCollectAllSubjects(drawing_, plain), 3); // the line, the circle and the side line
    EXPECT_TRUE(Linked(line, plain));
    EXPECT_TRUE(Linked(side, plain));
    EXPECT_TRUE(Linked(circle, plain));

    // The centre alone does not count for a point on the curve; the linked dimension is no subject.
    Graphic* radius = WithMethod(NewDimension({{0, 0}, {2, 0}}), "KDW25DIMRAD");
    // The line has vertices on both points and is still left out, because this method accepts arcs
    // and circles alone.
    EXPECT_EQ(LinkCollectAllSubjects(drawing_, radius), 1);
    EXPECT_TRUE(Linked(circle, radius));
    EXPECT_FALSE(Linked(line, radius));
}

TEST_F(LinkTest, ADeletedSubjectHandsItsAssociatesToWhatLiesUnderTheirPoints) {
    Graphic* subject = NewPolyline({{0, 0}, {10, 0}});
    Graphic* corner = NewPolyline({{10, 0}, {10, 10}});
    Graphic* dimension = NewDimension({{0, 0}, {10, 0}});
    Graphic* lonely = NewDimension({{0, 0}, {5, 5}});
    ASSERT_NE(LinkNew(drawing_, subject, dimension), 0);
    ASSERT_NE(LinkNew(drawing_, subject, lonely), 0);

    // A tool hands the links over while the graphic is still in the drawing, then deletes it.
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Delete"), nullptr);
    // Both associates are dealt with, hence 2. The dimension finds the corner under (10, 0) and is
    // linked to it; the lonely one finds no other subject and just loses its link. The subject
    // itself is still in the drawing and must not be picked again.
    EXPECT_EQ(LinkReplaceSubjectsForAssociates(drawing_, subject), 2);
    GraphicSetNormal(subject, 0);
    UndoEngineAddGraphic(drawing_, subject);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);

    EXPECT_EQ(Walk(nullptr, nullptr),
              (std::vector<std::pair<uint32_t, uint32_t>>{{corner->id, dimension->id}}));
    EXPECT_FALSE(subject->flags & GF_LINK_SUBJECT);
    EXPECT_FALSE(lonely->flags & GF_LINK_ASSOCIATE);

    // Undo has to work both ways: the two old links return and the link to the corner, made by the
    // handover, goes.
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_TRUE(Linked(subject, dimension));
    EXPECT_TRUE(Linked(subject, lonely));
    EXPECT_FALSE(Linked(corner, dimension));
    EXPECT_EQ(Count(), 2);
}

TEST_F(LinkTest, HandingOverEndsWhileTheSubjectStillTouches) {
    // The edited graphic is replaced by a copy without its id; both lie under the points.
    Graphic* edited = NewPolyline({{0, 0}, {10, 0}});
    Graphic* a1 = NewDimension({{0, 0}, {3, 3}});
    Graphic* a2 = NewDimension({{10, 0}, {3, 3}});
    ASSERT_NE(LinkNew(drawing_, edited, a1), 0);
    ASSERT_NE(LinkNew(drawing_, edited, a2), 0);
    // Without GRAPHIC_COPY_KEEP_IDENTITY the copy gets an id of its own, so the links still name
    // the edited graphic until they are handed over.
    Graphic* copy = GraphicCopyEx(edited, nullptr, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(GraphicInsert(root_, edited, copy), nullptr);
    ASSERT_NE(copy->id, edited->id);

    // The edited graphic is still under the points while its links are handed over. If it could be
    // linked again, there would always be another link of its own to hand over and the loop would
    // not end.
    EXPECT_EQ(LinkReplaceSubjectsForAssociates(drawing_, edited), 2);
    EXPECT_FALSE(Linked(edited, a1));
    EXPECT_FALSE(Linked(edited, a2));
    EXPECT_TRUE(Linked(copy, a1));
    EXPECT_TRUE(Linked(copy, a2));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(LinkReplaceSubjectsForAssociates(drawing_, edited), 0); // no longer a subject

    // A link whose associate is gone is dropped; the others are still handed over.
    Graphic* gone = NewDimension({{10, 0}});
    Graphic* a3 = NewDimension({{0, 0}});
    ASSERT_NE(LinkNew(drawing_, copy, gone), 0);
    ASSERT_NE(LinkNew(drawing_, copy, a3), 0);
    GraphicSetNormal(gone, 0);
    Graphic* third = NewPolyline({{0, 0}, {0, 9}});
    // The copy has four links by now: a1 and a2 from the first handover, plus gone and a3. The
    // dropped link to the deleted associate is included in the count.
    EXPECT_EQ(LinkReplaceSubjectsForAssociates(drawing_, copy), 4);
    EXPECT_TRUE(Linked(third, a3));
    EXPECT_FALSE(copy->flags & GF_LINK_SUBJECT);
}

TEST_F(LinkTest, ArcLinkPointsFollowTheEndsOfTheArc) {
    Graphic* arc = NewArc(0, 0, 1, 0, kddb::kPi / 2); // from (1, 0) to (0, 1)
    Graphic* dimension = NewDimension({{1, 0}, {0, 1}});
    // Both ends of the arc match a point of the dimension, so the result is 2 for a single link.
    ASSERT_EQ(ArcAddAssociate(arc, dimension, drawing_), 2);
    Graphic* copy = GraphicCopyEx(arc, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    ASSERT_NE(GraphicInsert(root_, arc, copy), nullptr);
    // As in MoveSubject, the old arc leaves the tree before the links are updated, since the copy
    // carries the same id.
    GraphicSetNormal(arc, 0);
    ASSERT_EQ(ArcSetXYRSE(copy, 0, 0, 0, 2, 0, kddb::kPi / 2), 1); // a larger radius

    LinkUpdateAssociates(drawing_, arc, copy, 1, root_);
    Coords points = Coordinates(dimension);
    ASSERT_EQ(points.size(), 2u);
    // Doubling the radius takes the start from (1, 0) to (2, 0) and the end from (0, 1) to (0, 2).
    // The ends are computed from angles, so they are compared with a tolerance.
    EXPECT_NEAR(points[0].first, 2, 1e-9);
    EXPECT_NEAR(points[0].second, 0, 1e-9);
    EXPECT_NEAR(points[1].first, 0, 1e-9);
    EXPECT_NEAR(points[1].second, 2, 1e-9);
    // A result of 0 means that the moved points touch the new arc and no link had to be dropped.
    EXPECT_EQ(LinkRelinkAssociate(dimension), 0);
}

} // namespace
