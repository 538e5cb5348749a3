#include "kddb/Link.h"

#include "LinkInternal.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "UndoInternal.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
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

constexpr uint16_t kSubjectVertex = VF_DEFAULT & ~VF_LINK;
constexpr uint16_t kLinkPoint = (VF_DEFAULT | VF_LINK) & ~VF_SNAP;

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
        kddb::LinkTableStart(drawing_);
        kddb::LinkInstallUndoOperations();
    }

    void TearDown() override {
        kddb::LinkTableStop(drawing_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        kddb::UndoSetLinkOperations(nullptr);
    }

    Graphic* Add(Graphic* g, Graphic* parent = nullptr) {
        GraphicAdd(parent ? parent : root_, g);
        return g;
    }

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

    Graphic* NewDimension(Points points) { return NewPolyline(points, kLinkPoint); }

    uint16_t Count() { return TableCount(DrawingGetTable(drawing_, "_Links_")); }

    // The links a walk finds, as (subject id, associate id) pairs in walk order.
    std::vector<std::pair<uint32_t, uint32_t>> Walk(Graphic* subject, Graphic* associate) {
        std::vector<std::pair<uint32_t, uint32_t>> found;
        uint32_t iterator = 0;
        for (uint16_t link = LinkGetFirst(drawing_, &iterator, subject, associate); link;
             link = LinkGetNext(drawing_, &iterator, subject, associate)) {
            found.push_back({LinkGetSubjectID(drawing_, link), LinkGetAssociateID(drawing_, link)});
        }
        return found;
    }

    bool Linked(Graphic* subject, Graphic* associate) {
        return LinkGetFirst(drawing_, nullptr, subject, associate) != 0;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
};

TEST_F(LinkTest, ALinkIsMadeOnceAndNamedBySubjectId) {
    Graphic* subject = NewPolyline({{0, 0}, {1, 0}});
    Graphic* associate = NewDimension({{1, 0}});
    GraphicSetID(subject, 0x1A2B);

    uint16_t link = LinkNew(drawing_, subject, associate);
    ASSERT_NE(link, 0);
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
    Graphic* other = NewPolyline({{1, 1}});
    EXPECT_EQ(LinkNew(drawing_, subject, other), 0);
    EXPECT_EQ(LinkGetFirst(drawing_, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LinkGetSubjectID(drawing_, 1), 0u);
}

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
    GraphicSetSelected(s1, 1);
    GraphicSetSelected(s2, 1);

    uint16_t l1 = LinkNew(drawing_, s1, associate);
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
    GraphicSetNormal(deleted, 0);

    std::vector<Graphic*> seen;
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
    GraphicSetSelected(subject, 1); // selects the associate through its link
    EXPECT_EQ(associate->associationCount, 1u);

    GraphicDispose(&subject); // forgets the subject's links first
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(associate->associationCount, 0u);
    EXPECT_TRUE(associate->flags & GF_LINK_ASSOCIATE);

    GraphicDispose(&group); // the associate goes with its group
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(other->flags & GF_LINK_SUBJECT);
}

TEST_F(LinkTest, UndoAndRedoRemoveAndRemakeALink) {
    Graphic* subject = NewPolyline({{0, 0}});
    Graphic* associate = NewDimension({{0, 0}});
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Dimension"), nullptr);
    ASSERT_NE(LinkNew(drawing_, subject, associate), 0);
    ASSERT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, subject->id, associate->id), 1);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);

    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Count(), 0);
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
    for (Vertex* v = text->firstVertex; v; v = v->next == text->firstVertex ? nullptr : v->next) {
        VertexSet(v, 2, 0, 0);
        v->flags &= static_cast<uint16_t>(~VF_SNAP); // a text counts with any vertex
    }
    Add(text);
    Graphic* dimension = NewDimension({{0, 0}, {1, 0}, {2, 0}});
    for (Graphic* s : {kept, moved, text}) {
        LinkNew(drawing_, s, dimension);
    }
    VertexSet(moved->firstVertex, 3, 0, 0);

    ASSERT_NE(UndoEngineStartRecord(drawing_, "Stretch"), nullptr);
    EXPECT_EQ(LinkRelinkAssociate(dimension), 1);
    ASSERT_NE(UndoEngineEndRecord(drawing_), 0);
    EXPECT_TRUE(Linked(kept, dimension));
    EXPECT_TRUE(Linked(text, dimension));
    EXPECT_FALSE(Linked(moved, dimension));
    EXPECT_FALSE(moved->flags & GF_LINK_SUBJECT);

    ASSERT_NE(UndoEngineUndo(drawing_), 0); // the removed link comes back
    EXPECT_TRUE(Linked(moved, dimension));
}

TEST_F(LinkTest, AnArcBecomesTheSubjectOfPointsOnIt) {
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 0);
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 1), 1);
    Add(arc);
    Graphic* radius = NewDimension({{0, 0}, {1, 0}, {7, 7}});
    Graphic* far = NewDimension({{7, 7}});
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Radius"), nullptr);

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

} // namespace
