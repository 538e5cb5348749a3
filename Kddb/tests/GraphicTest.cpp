/*
 * Checks the tree of graphics: creation by kind, the rings of children and vertices, cached boxes
 * and counters, iteration, queries and disposal. Many expectations are recomputed from the raw
 * rings by small helpers and compared with what the library keeps up to date on its own. Several
 * tests build a drawing by hand as a zeroed local struct whose root points back at it, and they
 * free its band grid themselves. The graphic and vertex pools are shared by the whole process and
 * serve as the leak check, so each test has to dispose what it made before it asks whether they
 * are empty.
 */
#include "kddb/Graphic.h"
#include "GraphicInternal.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Makes a group with two vertices, which is enough for a box. The same local vertex is changed and
// passed twice, which works because adding copies it. The caller owns the result until it is added
// to a parent.
Graphic* Line(double x1, double y1, double x2, double y2) {
    Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = x1;
    v.y = y1;
    GraphicVertexAdd(g, &v);
    v.x = x2;
    v.y = y2;
    GraphicVertexAdd(g, &v);
    return g;
}

// Walks the raw ring without a filter, so children marked as deleted are included and callers must
// sort them out.
std::vector<Graphic*> Children(const Graphic* parent) {
    std::vector<Graphic*> out;
    for (Graphic* c = parent->firstChild; c; c = kddb::NextChild(parent, c)) {
        out.push_back(c);
    }
    return out;
}

// A box recomputed from scratch: own vertices and live bounded children.
struct Box {
    bool valid = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    void Add(double x, double y) {
        // The first point sets all four sides. Starting from the zeros would pull the origin in:
        // the line from (5,5) to (6,7) would get x1 = 0 instead of 5.
        if (!valid) {
            x1 = x2 = static_cast<float>(x);
            y1 = y2 = static_cast<float>(y);
            valid = true;
        }
        x1 = std::min(x1, static_cast<float>(x));
        x2 = std::max(x2, static_cast<float>(x));
        y1 = std::min(y1, static_cast<float>(y));
        y2 = std::max(y2, static_cast<float>(y));
    }
};

// Reads no cached box, so it can serve as the reference for them. The flags of the starting
// graphic itself are not looked at, only those of its descendants, so a box can be asked for
// whatever state the graphic is in.
Box BruteBox(const Graphic* g) {
    Box box;
    for (const Vertex* v = g->firstVertex; v; v = kddb::NextVertex(g, v)) {
        if (!(v->flags & VF_NO_EXTENTS)) {
            box.Add(v->x, v->y);
        }
    }
    for (const Graphic* c : Children(g)) {
        // A deleted or unlimited child drops out together with everything below it.
        if (kddb::IsLive(c) && !(c->flags & GF_UNLIMITED)) {
            Box inner = BruteBox(c);
            if (inner.valid) {
                // Two opposite corners are enough to merge a box, and a child without any point
                // adds nothing.
                box.Add(inner.x1, inner.y1);
                box.Add(inner.x2, inner.y2);
            }
        }
    }
    return box;
}

void ExpectBox(const Extents* e, const Box& box, const std::string& what) {
    // The fatal check leaves only this helper; the calling test goes on with its next step.
    ASSERT_TRUE(box.valid) << what;
    EXPECT_FLOAT_EQ(e->x1, box.x1) << what;
    EXPECT_FLOAT_EQ(e->y1, box.y1) << what;
    EXPECT_FLOAT_EQ(e->x2, box.x2) << what;
    EXPECT_FLOAT_EQ(e->y2, box.y2) << what;
}

// Logs the calls it gets in order, so a test can compare the sequence as text. It deletes itself,
// so it must come from new, and the log must outlive it.
class RecordingObject final : public KddbAttachedObject {
public:
    explicit RecordingObject(std::string* log) : log_(log) {}
    void DestroyAndDelete(int deleteFlag) override {
        *log_ += "destroy" + std::to_string(deleteFlag) + ",";
        // Deletes whatever the flag says; the flag only shows in the log, as in "destroy1".
        delete this;
    }
    void ReleaseNotice() override { *log_ += "release,"; }

private:
    std::string* log_;
};

// Valid only once the test has disposed its own graphics. The counters cover the whole process, so
// a leak in an earlier test of the same run would show here too.
void ExpectPoolsEmpty() {
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), 0u);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Vertex), 0u);
}

} // namespace

TEST(GraphicTest, NewGraphicsByKind) {
    struct Case {
        uint8_t kind;
        uint32_t flags;
        uint32_t vertices;
        bool data;
        float lineHeight;
    } cases[] = {
        {GK_ARC, 0x53, 4, true, 0.0f},    {GK_TEXT, 0x53, 6, false, 1.0f}, {GK_GROUP, 0x13, 0, false, 0.0f},
        {GK_DATA, 0x213, 0, false, 0.0f}, {GK_OLE, 0x53, 6, true, 0.0f},   {GK_EED, 0x13, 0, true, 0.0f},
        {GK_INSERT, 0x53, 0, true, 0.0f}, {99, 0x13, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The last argument asks for the starting vertices of the kind, for example 4 for an arc
        // and 6 for a text. The unknown kind 99 comes out with the same values as GK_GROUP.
        Graphic* g = GraphicNewEx(c.kind, nullptr, 1);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(prGraphicGetFlags(g), c.flags);
        EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), c.vertices);
        EXPECT_EQ(g->data != nullptr, c.data);
        EXPECT_EQ(g->dataSize != 0, c.data);
        EXPECT_EQ(g->textLineHeight, c.lineHeight);
        EXPECT_EQ(g->penColor, 0xFFFFFFFEu);
        EXPECT_EQ(g->brushColor, 0xFFFFFFFBu);
        EXPECT_EQ(g->penScale, 1.0f);
        EXPECT_EQ(g->brushScale, 1.0f);
        EXPECT_EQ(GraphicGetDrawing(g), nullptr);
        // Disposal also sets the caller's pointer to null, which the next check relies on.
        GraphicDispose(&g);
        EXPECT_EQ(g, nullptr);
    }
    // Without the flag no vertices are made; the EED holder keeps its recorded size.
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 0);
    Graphic* eed = GraphicNewEx(GK_EED, nullptr, 0);
    EXPECT_EQ(arc->vertexCount, 0u);
    EXPECT_EQ(eed->dataSize, 4u);
    GraphicDumpAll(&arc);
    GraphicDumpAll(&eed);
    EXPECT_EQ(arc, nullptr);
    ExpectPoolsEmpty();
}

TEST(GraphicTest, StylesComeFromTheSourceExceptForDataHolders) {
    Graphic* source = GraphicNewEx(GK_TEXT, nullptr, 0);
    // These values differ from those of a fresh graphic, so a copied field can be told from a
    // default.
    source->layer = 3;
    source->penWidth = 0.5f;
    source->penColor = 0xFF;
    source->textStyle = 7;
    source->regenMethod = 4;
    GraphicSetLastPage(source, 1234);
    source->flags |= 0x60000; // hatch cross
    Graphic* text = GraphicNewEx(GK_TEXT, source, 1);
    Graphic* line = GraphicNewEx(GK_GROUP, source, 0);
    Graphic* data = GraphicNewEx(GK_DATA, source, 0);
    EXPECT_EQ(text->layer, 3);
    EXPECT_EQ(text->penWidth, 0.5f);
    EXPECT_EQ(text->textStyle, 7);
    EXPECT_EQ(text->regenMethod, 4);
    EXPECT_EQ(GraphicGetLastPage(text), 1234);
    EXPECT_EQ(GraphicGetLastPage(nullptr), 0);
    EXPECT_EQ(text->flags & 0x60000, 0x60000u);
    EXPECT_EQ(line->penColor, 0xFFu);
    EXPECT_EQ(line->textStyle, 0); // text style only between texts
    // A data holder ignores the source: its layer stays 0 although the source has 3.
    EXPECT_EQ(data->layer, 0);
    EXPECT_EQ(data->regenMethod, 0);
    // The loop variable is a copy, so disposal clears that copy and the four named pointers must
    // not be used afterwards.
    for (Graphic* g : {source, text, line, data}) {
        GraphicDispose(&g);
    }
}

TEST(GraphicTest, OutOfMemoryDuringCreationFreesEverything) {
    // Lets the first allocation fail, then the second, and so on until creation succeeds. Each
    // failed round must return null, report out of memory and leave both pools empty, whichever
    // step was cut short.
    for (long n = 1;; ++n) {
        KDDBResult(1);
        kddb::MemoryFailAllocation(n);
        Graphic* g = GraphicNewEx(GK_OLE, nullptr, 1);
        // Switched off before the checks, so the planned failure cannot hit a later allocation.
        kddb::MemoryFailAllocation(0);
        if (g) {
            // The first success at n means that n - 1 earlier rounds failed, so this requires at
            // least two allocations to have been tried.
            EXPECT_GT(n, 2); // the record, the data block and six vertices
            GraphicDispose(&g);
            break;
        }
        EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY) << n;
        ExpectPoolsEmpty();
    }
    ExpectPoolsEmpty();
}

// A drawing's root, groups A and B and four lines; B already holds L3 before it joins the drawing.
class GraphicTreeTest : public ::testing::Test {
protected:
    // These index g, and the name list in Name follows the same order, so both must change
    // together. The last entry gives the array its size.
    enum { Root, A, B, L1, L2, L3, L4, Count };

    void SetUp() override {
        g[Root] = GraphicNewEx(GK_GROUP, nullptr, 0);
        g[Root]->flags |= GF_ROOT;
        // The root is the one graphic set up here whose parent is the drawing and not a graphic;
        // GF_ROOT tells the two apart.
        g[Root]->parent = &drawing;
        drawing.root = g[Root];
        // Numbers the root before the others join, since a graphic added below a parent without an
        // id would be marked temporary.
        GraphicSetTreeIDs(g[Root], &drawing);
        g[A] = GraphicNewEx(GK_GROUP, nullptr, 0);
        g[B] = GraphicNewEx(GK_GROUP, nullptr, 0);
        g[L1] = Line(0, 0, 1, 1);
        g[L2] = Line(5, 5, 6, 7);
        g[L3] = Line(-3, 2, -2, 3);
        g[L4] = Line(10, -1, 11, 0);
        GraphicGetExtentsSel(g[L2], 0); // some arrive with a valid box, some with a stale one
        GraphicGetExtentsSel(g[L4], 0);
        // L3 gets its parent while B is still loose, so adding B later has to bring a whole
        // subtree into the drawing.
        GraphicAdd(g[B], g[L3]);
    }
    void TearDown() override {
        // Loose graphics are collected before any is freed. Disposing a loose B also frees L3, and
        // a single loop would then read the parent of freed memory.
        std::vector<Graphic*> loose;
        for (Graphic* graphic : g) {
            // An entry is null once a test has disposed that graphic through g. One with a parent
            // is freed together with that parent.
            if (graphic && graphic != g[Root] && !graphic->parent) {
                loose.push_back(graphic);
            }
        }
        for (Graphic* graphic : loose) {
            GraphicDispose(&graphic);
        }
        GraphicDispose(&g[Root]);
        EXPECT_EQ(drawing.root, nullptr);
        KDDBDispose(drawing.bandGrid); // the band grid the top-level graphics were laid on
        ExpectPoolsEmpty();
    }

    // Keeps the expected number of associations beside the real call and does not go below zero:
    // on, on, off, off, off gives 1, 2, 1, 0, 0. Tests must go through here, or CheckGraphic
    // compares with an outdated number.
    void Assoc(int i, int32_t flag) {
        if (flag) {
            ++own[g[i]];
        } else if (own[g[i]] > 0) {
            --own[g[i]];
        }
        GraphicSetSelectedByAssoc(g[i], flag);
    }

    std::string Name(const Graphic* graphic) const {
        static const char* const kNames[] = {"root", "A", "B", "L1", "L2", "L3", "L4"};
        for (int i = 0; i < Count; ++i) {
            if (g[i] == graphic) {
                return kNames[i];
            }
        }
        return "?";
    }

    // Recounts the direct children of one graphic, compares the result with its stored counters
    // and goes down the tree. The id set is shared by the whole walk, so ids are compared across
    // all levels.
    void CheckGraphic(const Graphic* graphic, std::set<uint32_t>& ids, const std::string& step) {
        uint32_t live = 0, selected = 0, unlimited = 0, linked = 0;
        for (const Graphic* c : Children(graphic)) {
            EXPECT_EQ(c->parent, graphic) << step;
            EXPECT_EQ(c->nextSibling->prevSibling, c) << step;
            // Deleted children stay in the ring but count for nothing, even when they still carry
            // the selected or unlimited bit.
            if (kddb::IsLive(c)) {
                ++live;
                selected += (c->flags & GF_SELECTED) ? 1 : 0;
                unlimited += (c->flags & GF_UNLIMITED) ? 1 : 0;
                linked += (c->flags & GF_LINK_SELECTED) ? 1 : 0;
            }
            // The normal and deleted bits must be exact opposites; having both or neither would
            // fail here.
            EXPECT_EQ((c->flags & GF_NORMAL) != 0, (c->flags & GF_DELETED) == 0) << step;
            CheckGraphic(c, ids, step);
        }
        EXPECT_EQ(graphic->liveChildCount, live) << step;
        EXPECT_EQ(graphic->selectedChildCount, selected) << step;
        EXPECT_EQ(graphic->unlimitedChildCount, unlimited) << step;
        // Uses at and not indexing, so that looking up a graphic adds no entry to the map.
        uint32_t ownLinks = own.count(graphic) ? own.at(graphic) : 0;
        // A child counts once for its parent however often it is associated. With L3 associated
        // twice, L3 holds 2, B holds 1 and the root holds 0, because B has no association of its
        // own.
        EXPECT_EQ(graphic->associationCount, ownLinks + linked) << step;
        EXPECT_EQ((graphic->flags & GF_LINK_SELECTED) != 0, ownLinks > 0) << step;
        EXPECT_EQ(graphic->flags & GF_TEMPORARY, 0u) << step;
        if (kddb::IsLive(graphic)) {
            EXPECT_NE(graphic->id, 0u) << step;
            // Live graphics need a nonzero id that occurs once in the tree and lies below the next
            // one the drawing will hand out.
            EXPECT_TRUE(ids.insert(graphic->id).second) << step << ": id " << graphic->id << " twice";
            EXPECT_LT(graphic->id, drawing.nextGraphicId) << step;
        }
        // A stale box may hold anything, because it is recomputed on demand, but one that claims
        // to be valid must match. An empty graphic must therefore stay stale, except for the root,
        // whose empty box is checked in Check.
        if (!kddb::IsDirty(graphic) && !(graphic == g[Root] && !BruteBox(graphic).valid)) {
            ExpectBox(graphic, BruteBox(graphic), step + ": cached box of " + Name(graphic));
        }
    }

    void Check(const std::string& step) {
        std::set<uint32_t> ids;
        // The cached boxes are checked before the root box is asked for. That request recomputes
        // stale boxes and would hide one that was wrongly left valid.
        CheckGraphic(g[Root], ids, step);
        Box box = BruteBox(g[Root]);
        // A drawing without any bounded content answers the box from (0,0) to (1,1).
        if (!box.valid) {
            box.Add(0, 0);
            box.Add(1, 1);
        }
        ExpectBox(GraphicGetExtentsSel(g[Root], 0), box, step + ": root box");
    }

    Drawing drawing{};
    Graphic* g[Count] = {};
    std::map<const Graphic*, uint32_t> own;
};

TEST_F(GraphicTreeTest, EveryOperationKeepsCountsBoxesAndIdsInStep) {
    // Reads the flags when a step runs, not when the table is built, so each step starts from what
    // the earlier ones left.
    auto flagsOf = [this](int i) { return prGraphicGetFlags(g[i]); };
    // Steps build on one another and must keep their order. The last field is the expected
    // drawing.modified: adding, inserting, taking out and disposing set it, while selecting,
    // marking, associating and flag changes do not.
    struct Step {
        const char* name;
        std::function<void()> run;
        int32_t modified;
    } steps[] = {
        {"add A", [&] { GraphicAdd(g[Root], g[A]); }, 1},
        {"add L1 to A", [&] { GraphicAdd(g[A], g[L1]); }, 1},
        {"add L2 to A", [&] { GraphicAdd(g[A], g[L2]); }, 1},
        {"add B with L3", [&] { GraphicAdd(g[Root], g[B]); }, 1},
        {"insert L4 first in B", [&] { GraphicInsert(g[B], nullptr, g[L4]); }, 1},
        {"select L1", [&] { GraphicSetSelected(g[L1], 1); }, 0},
        {"select A", [&] { GraphicSetSelected(g[A], 1); }, 0},
        {"select L1 again", [&] { GraphicSetSelected(g[L1], 1); }, 0},
        {"delete L2 (mark)", [&] { GraphicSetNormal(g[L2], 0); }, 0},
        {"undelete L2", [&] { GraphicSetNormal(g[L2], 1); }, 0},
        {"delete selected L1 (mark)", [&] { GraphicSetNormal(g[L1], 0); }, 0},
        {"delete L1 twice", [&] { GraphicSetNormal(g[L1], 0); }, 0},
        {"undelete L1", [&] { GraphicSetNormal(g[L1], 1); }, 0},
        {"associate L3", [&] { Assoc(L3, 1); }, 0},
        {"associate L3 twice", [&] { Assoc(L3, 1); }, 0},
        {"release L3 once", [&] { Assoc(L3, 0); }, 0},
        {"release L3", [&] { Assoc(L3, 0); }, 0},
        {"release L3 below zero", [&] { Assoc(L3, 0); }, 0},
        {"associate L4", [&] { Assoc(L4, 1); }, 0},
        {"take L4 out of B", [&] { GraphicDelete(g[B], g[L4]); }, 1},
        {"add L4 to A", [&] { GraphicAdd(g[A], g[L4]); }, 1},
        {"L2 unlimited", [&] { GraphicSetUnlimited(g[L2], 1); }, 0},
        {"L2 bounded", [&] { GraphicSetUnlimited(g[L2], 0); }, 0},
        {"flags: L1 unselected", [&] { prGraphicSetFlags(g[L1], flagsOf(L1) & ~GF_SELECTED); }, 0},
        {"flags: L1 selected", [&] { prGraphicSetFlags(g[L1], flagsOf(L1) | GF_SELECTED); }, 0},
        {"flags: L1 selected again", [&] { prGraphicSetFlags(g[L1], flagsOf(L1)); }, 0},
        {"flags: L1 deleted", [&] { prGraphicSetFlags(g[L1], (flagsOf(L1) & ~GF_NORMAL) | GF_DELETED); }, 0},
        {"flags: L1 live", [&] { prGraphicSetFlags(g[L1], (flagsOf(L1) | GF_NORMAL) & ~GF_DELETED); }, 0},
        {"flags: L2 copies L4 (unlimited; root bit and association mark kept)",
         [&] {
             // The bits are set on L4 directly, past the counters, and removed before Check runs.
             // L4 is still associated at this point, so if the copy carried that mark over, L2
             // would show it with no association of its own and CheckGraphic would fail.
             g[L4]->flags |= GF_UNLIMITED | GF_ROOT;
             GraphicCopyFlags(g[L2], g[L4]);
             g[L4]->flags &= ~(GF_UNLIMITED | GF_ROOT);
             // The copied unlimited bit is removed through the setter, which also brings the
             // parent's counter back.
             GraphicSetUnlimited(g[L2], 0);
         },
         0},
        {"take A out", [&] { GraphicDelete(g[Root], g[A]); }, 1},
        {"put A back first", [&] { GraphicInsert(g[Root], nullptr, g[A]); }, 1},
        {"delete B (mark), then take it out",
         [&] {
             GraphicSetNormal(g[B], 0);
             GraphicDelete(g[Root], g[B]);
         },
         1},
        {"dispose L2 in place", [&] { GraphicDispose(&g[L2]); }, 1},
    };
    // Covers the bare root first, so a later failure belongs to the step named in the message.
    Check("start");
    for (const Step& step : steps) {
        // Reset for each step, so the flag shows what this step alone did.
        drawing.modified = 0;
        step.run();
        EXPECT_EQ(drawing.modified, step.modified) << step.name;
        Check(step.name);
    }
}

TEST_F(GraphicTreeTest, BoxesWidenWithoutGoingStaleAndDeletionsInsideKeepThem) {
    GraphicAdd(g[Root], g[A]);
    GraphicAdd(g[A], g[L1]);
    // Makes the boxes of the root, A and L1 valid, the state from which widening can be observed.
    GraphicGetExtentsSel(g[Root], 0);
    // A valid box joins: group and root widen and stay valid.
    GraphicAdd(g[A], g[L4]);
    EXPECT_EQ(ExtentsGetDirty(g[A]), 0);
    EXPECT_EQ(ExtentsGetDirty(g[Root]), 0);
    // A covered 0 to 1 in x and L4 covers 10 to 11, so the joined box ends at 11 without a
    // recomputation.
    EXPECT_EQ(ExtentsGetX2(g[A]), 11.0);
    EXPECT_EQ(ExtentsGetX2(g[Root]), 11.0);
    // Inside the box: stays valid; on its edge: stale.
    Graphic* inner = Line(3, -0.5, 4, 0.5);
    GraphicGetExtentsSel(inner, 0);
    GraphicAdd(g[A], inner);
    // The box of A runs from (0,-1) to (11,1), and the inner line from (3,-0.5) to (4,0.5) touches
    // none of its sides. Leaving it out cannot shrink the box.
    GraphicSetNormal(inner, 0);
    EXPECT_EQ(ExtentsGetDirty(g[A]), 0);
    // L4 supplies the right side at 11 and the lower side at -1, so without it the box may shrink,
    // and every box above has to be recomputed.
    GraphicSetNormal(g[L4], 0);
    EXPECT_EQ(ExtentsGetDirty(g[A]), 1);
    EXPECT_EQ(ExtentsGetDirty(g[Root]), 1);
    // An unselected graphic under a selected group leaves the group's count alone.
    GraphicSetSelected(g[A], 1);
    GraphicAdd(g[A], g[L2]);
    EXPECT_EQ(g[A]->selectedChildCount, 0u);
    EXPECT_EQ(g[Root]->selectedChildCount, 1u);
    // Selection is inherited downwards: L2 has no selected bit of its own, hence the count of 0
    // above, but lies below the selected A. It does not travel upwards to the root.
    EXPECT_EQ(GraphicGetSelected(g[L2]), 1);
    EXPECT_EQ(GraphicGetSelected(g[Root]), 0);
}

TEST_F(GraphicTreeTest, TreeIdsAndTemporaryMarks) {
    GraphicAdd(g[Root], g[B]);
    EXPECT_NE(g[L3]->id, 0u);
    // Ids are handed out parent first, so the only child of B follows directly on it.
    EXPECT_EQ(g[L3]->id, g[B]->id + 1); // pre-order
    // A tree outside the drawing is temporary below a parent without ID.
    GraphicAdd(g[A], g[L1]);
    EXPECT_NE(g[L1]->flags & GF_TEMPORARY, 0u);
    EXPECT_EQ(GraphicGetDrawing(g[L1]), nullptr);
    // A second tree hangs on the drawing beside the root: its graphics find the drawing through
    // the parent chain but keep the temporary mark.
    GraphicAttach(g[A], &drawing);
    EXPECT_EQ(GraphicGetDrawing(g[L1]), &drawing);
    EXPECT_NE(g[A]->flags & GF_TEMPORARY, 0u);
    drawing.modified = 0;
    // A null drawing detaches the tree; the marks go from A and from L1 below it, and A is left
    // without a parent.
    GraphicAttach(g[A], nullptr);
    EXPECT_EQ(g[A]->flags & (GF_TEMPORARY | GF_ROOT), 0u);
    EXPECT_EQ(g[L1]->flags & GF_TEMPORARY, 0u);
    EXPECT_EQ(g[A]->parent, nullptr);
    // Attach refuses a graphic with a parent graphic; insertion refuses cycles and second parents.
    GraphicAttach(g[L1], &drawing);
    EXPECT_EQ(g[L1]->parent, g[A]);
    // A is the parent of L1, so this would close a cycle; the next call would give L1 a second
    // parent, and the last would make A its own child. Each returns null and changes nothing.
    EXPECT_EQ(GraphicAdd(g[L1], g[A]), nullptr);
    EXPECT_EQ(GraphicAdd(g[B], g[L1]), nullptr);
    EXPECT_EQ(GraphicAdd(g[A], g[A]), nullptr);
    // Neither the detaching above nor the refused calls may count as a change of the drawing.
    EXPECT_EQ(drawing.modified, 0);
    GraphicSetID(g[L2], 77);
    EXPECT_EQ(GraphicGetID(g[L2]), 77u);
    // Names the drawing explicitly, so ids can be assigned to a detached tree too. Null is the
    // expected result here, not a sign of failure, as the ids checked below show.
    EXPECT_EQ(GraphicSetTreeIDs(g[A], &drawing), nullptr);
    EXPECT_EQ(drawing.modified, 1);
    EXPECT_EQ(g[L1]->id, g[A]->id + 1);
}

namespace {

// A parent whose children carry the states the filters tell apart, in ring order.
struct FilterRing {
    Graphic* parent = GraphicNewEx(GK_GROUP, nullptr, 0);
    std::vector<Graphic*> kids;
    FilterRing() {
        // The states that result are: 0 deleted, 1 plain, 2 selected, 3 unlimited, 4 selected and
        // then deleted, 5 selected and unlimited, 6 plain.
        for (int i = 0; i < 7; ++i) {
            kids.push_back(GraphicAdd(parent, GraphicNewEx(GK_GROUP, nullptr, 0)));
        }
        GraphicSetNormal(kids[0], 0);
        GraphicSetSelected(kids[2], 1);
        GraphicSetUnlimited(kids[3], 1);
        GraphicSetSelected(kids[4], 1);
        // Deleted after it was selected, so the ring also holds a selected graphic that is no
        // longer live.
        GraphicSetNormal(kids[4], 0);
        GraphicSetSelected(kids[5], 1);
        GraphicSetUnlimited(kids[5], 1);
    }
    // Disposing the parent frees the children too, so the pointers in kids are good only as long
    // as the ring exists.
    ~FilterRing() { GraphicDispose(&parent); }
};

std::vector<Graphic*> Forward(Graphic* parent, uint32_t filter) {
    std::vector<Graphic*> out;
    // The cursor carries the position between calls: GraphicFirst sets it and each GraphicNext
    // moves it on.
    Graphic* cursor = nullptr;
    for (Graphic* c = GraphicFirst(parent, &cursor, 0, filter); c;
         c = GraphicNext(parent, &cursor, 0, filter)) {
        out.push_back(c);
    }
    return out;
}

std::vector<Graphic*> Backward(Graphic* parent, uint32_t filter) {
    std::vector<Graphic*> out;
    Graphic* cursor = nullptr;
    for (Graphic* c = GraphicLast(parent, &cursor, 0, filter); c;
         c = GraphicPrev(parent, &cursor, 0, filter)) {
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(GraphicTest, IterationFiltersAgreeWithABruteForceWalk) {
    FilterRing ring;
    for (uint32_t filter : {0u, 1u, 4u, 5u, 8u, 0xCu, 0x200u, 0x201u, 0x205u, 0x2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(filter);
        // The expectation uses the library's own filter functions, so this test covers the walk,
        // its order and the count, not the meaning of the filter bits.
        uint32_t normal = kddb::NormaliseFilter(filter);
        std::vector<Graphic*> expected;
        for (Graphic* c : ring.kids) {
            if (kddb::Passes(c, normal)) {
                expected.push_back(c);
            }
        }
        EXPECT_EQ(Forward(ring.parent, filter), expected);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Backward(ring.parent, filter), expected);
        EXPECT_EQ(GraphicCount(ring.parent, 0, filter), expected.size());
    }
    // The drawing order may start anywhere in the ring.
    EXPECT_EQ(GraphicSetFirstChild(ring.parent, ring.kids[3]), ring.kids[3]);
    EXPECT_EQ(Forward(ring.parent, 0xFFFFFFFFu).front(), ring.kids[3]);
    // The ring itself stays as it was and only its start moves, so the order is now 3, 4, 5, 6, 0,
    // 1, 2 and a backward walk begins at 2.
    EXPECT_EQ(Backward(ring.parent, 0xFFFFFFFFu).front(), ring.kids[2]);
    Graphic* stranger = GraphicNewEx(GK_GROUP, nullptr, 0);
    // A graphic that is no child is refused with null, and the start set before stays.
    EXPECT_EQ(GraphicSetFirstChild(ring.parent, stranger), nullptr);
    EXPECT_EQ(ring.parent->firstChild, ring.kids[3]);
    GraphicDispose(&stranger);
}

TEST(GraphicTest, BackwardIterationEndsAtTheFirstChild) {
    FilterRing ring;
    // Only the ring's first child passes the deleted filter's first member: Last finds it with no cursor.
    GraphicSetNormal(ring.kids[4], 1);
    // Points at an unrelated child on purpose: GraphicLast must ignore and overwrite what the
    // cursor held.
    Graphic* cursor = ring.kids[1];
    EXPECT_EQ(GraphicLast(ring.parent, &cursor, 0, GF_DELETED), ring.kids[0]);
    // A null cursor means that nothing lies before the returned child, so the next GraphicPrev
    // ends the walk instead of going round the ring again.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(GraphicPrev(ring.parent, &cursor, 0, GF_DELETED), nullptr);
    // The first child does not pass: walking back stops without it.
    EXPECT_EQ(Backward(ring.parent, 0).back(), ring.kids[1]);
    EXPECT_EQ(GraphicNext(ring.parent, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GraphicPrev(ring.parent, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GraphicFirst(nullptr, &cursor, 0, 0), nullptr);
    Graphic* lone = GraphicNewEx(GK_GROUP, nullptr, 0);
    EXPECT_EQ(GraphicLast(lone, &cursor, 0, 0), nullptr);
    GraphicAdd(lone, GraphicNewEx(GK_GROUP, nullptr, 0));
    // An only child is first and last at once, so it is returned and the cursor is null right
    // away.
    EXPECT_EQ(GraphicLast(lone, &cursor, 0, 0), lone->firstChild);
    EXPECT_EQ(cursor, nullptr);
    GraphicDispose(&lone);
}

namespace {

struct Visit {
    std::vector<Graphic*> seen;
    Graphic* stopAt = nullptr;
};

// Notes the graphic before deciding, so the one that stops the walk is also in the list. Zero
// stops; the 7 stands for any nonzero answer and lets the cases see that GraphicForEach passes the
// callback's result on.
int32_t Record(Graphic* graphic, void* user) {
    auto* visit = static_cast<Visit*>(user);
    visit->seen.push_back(graphic);
    return graphic == visit->stopAt ? 0 : 7;
}

} // namespace

TEST(GraphicTest, ForEachRecursesRightAfterEachChildAndStops) {
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* g1 = GraphicAdd(root, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* a = GraphicAdd(g1, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* b = GraphicAdd(g1, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* g2 = GraphicAdd(root, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* c = GraphicAdd(g2, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* d = GraphicAdd(g2, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* e = GraphicAdd(root, GraphicNewEx(GK_GROUP, nullptr, 0));
    // The tree is now root with g1 (a, b), g2 (c, d) and e, where c is deleted and therefore
    // missing from every expected list.
    GraphicSetNormal(c, 0);
    GraphicSetSelected(g2, 1);
    GraphicSetSelected(a, 1);

    struct Case {
        int32_t recurse;
        uint32_t filter;
        Graphic* stopAt;
        std::vector<Graphic*> seen;
        int32_t result;
    } cases[] = {
        {1, 0, nullptr, {g1, a, b, g2, d, e}, 7},
        {0, 0, nullptr, {g1, g2, e}, 7},
        {1, 0, b, {g1, a, b}, 0},
        {1, GF_SELECTED, nullptr, {g2, d}, 7}, // filter 1 below the first level
        {0, GF_DELETED, nullptr, {}, 0},
        {1, 0xFFFFFFFFu, nullptr, {g1, a, b, g2, d, e}, 7},
    };
    for (const Case& k : cases) {
        Visit visit;
        visit.stopAt = k.stopAt;
        // The filter applies to the first level. With GF_SELECTED, d is visited though unselected
        // because its parent g2 passes, while the selected a is missed because g1 does not. If no
        // child passes, the callback is not called and the result is 0.
        EXPECT_EQ(GraphicForEach(root, k.recurse, k.filter, Record, &visit), k.result);
        EXPECT_EQ(visit.seen, k.seen);
    }
    EXPECT_EQ(GraphicForEach(root, 1, 0, nullptr, nullptr), 0);
    // A graphic without children gives 0, because the starting graphic itself is not handed to the
    // callback.
    EXPECT_EQ(GraphicForEach(c, 1, 0, Record, nullptr), 0);
    // Count's shortcut filters give what the walk gives.
    for (Graphic* p : {root, g1, g2}) {
        for (uint32_t filter : {0u, 1u, 4u, 5u, 0x200u, 0x201u}) {
            EXPECT_EQ(GraphicCount(p, 0, filter), Forward(p, filter).size());
        }
    }
    GraphicDispose(&root);
    ExpectPoolsEmpty();
}

TEST(GraphicTest, QueriesOverTrees) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    // The kind alone does not make a group; the graphic also needs children and, as checked below,
    // no regen method.
    EXPECT_EQ(GraphicGetIsGroup(group), 0);
    Graphic* line = GraphicAdd(group, Line(0, 0, 1, 1));
    Graphic* text = GraphicAdd(group, GraphicNewEx(GK_TEXT, nullptr, 1));
    // Marked deleted next, which separates the queries: the preview count still includes its 2
    // vertices, 2 + 6 + 2 = 10. The size covers the group, the line and the text with 2 + 6 = 8
    // vertices.
    Graphic* gone = GraphicAdd(group, Line(0, 0, 2, 2));
    GraphicSetNormal(gone, 0);
    EXPECT_EQ(GraphicGetIsGroup(group), 1);
    EXPECT_EQ(GraphicGetIsGroup(line), 0);
    group->regenMethod = 3;
    EXPECT_EQ(GraphicGetIsGroup(group), 0);
    group->regenMethod = 0;

    // Every child of any flags counts; a limit stops after the child that reached it.
    EXPECT_EQ(GraphicPreviewCount(group, 0), 10);
    // The line gives 2, which is below 3, and the text brings the sum to 8, where counting stops.
    // With a limit of 1 the line alone is enough.
    EXPECT_EQ(GraphicPreviewCount(group, 3), 8);
    EXPECT_EQ(GraphicPreviewCount(group, 1), 2);
    // Live descendants only.
    EXPECT_EQ(GraphicSize(group), 3 * sizeof(Graphic) + 8 * sizeof(Vertex));

    EXPECT_EQ(GraphicGetSubjectRecursive(group), 0);
    // A mark on a deleted child does not count, so the answer changes only when the live text gets
    // one.
    gone->flags |= GF_LINK_SUBJECT;
    EXPECT_EQ(GraphicGetSubjectRecursive(group), 0);
    text->flags |= GF_LINK_SUBJECT;
    EXPECT_EQ(GraphicGetSubjectRecursive(group), 1);

    // Regeneration clears the mark and answers the method id.
    line->regenMethod = 9;
    EXPECT_NE(line->flags & GF_REGEN, 0u);
    EXPECT_EQ(GraphicRegen(line), 9);
    EXPECT_EQ(line->flags & GF_REGEN, 0u);
    EXPECT_EQ(GraphicSetDirty(line, 1), line);
    EXPECT_NE(line->flags & GF_REGEN, 0u);

    // Predicates on the graphic's own bits (every layer is open here).
    struct Case {
        uint32_t bits;
        int32_t showable, selectable, changable, changableOrUnlimited;
    } cases[] = {{0, 1, 1, 1, 1}, {GF_UNLIMITED, 1, 0, 0, 1}, {GF_LOCKED, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        // Both bits are cleared before the case's own are set, so no case inherits from the one
        // before.
        text->flags = (text->flags & ~(GF_UNLIMITED | GF_LOCKED)) | c.bits;
        EXPECT_EQ(GraphicIsShowable(text), c.showable);
        // An unlimited graphic is shown but cannot be selected, and a locked one can be selected
        // but not changed. The last query differs from GraphicIsChangable only for the unlimited
        // graphic.
        EXPECT_EQ(GraphicIsSelectable(text), c.selectable);
        EXPECT_EQ(GraphicIsChangable(text), c.changable);
        EXPECT_EQ(GraphicIsChangableOrUnlimited(text), c.changableOrUnlimited);
    }
    text->flags &= ~(GF_UNLIMITED | GF_LOCKED);
    GraphicSetSegmentsOnly(text, 1);
    EXPECT_EQ(GraphicGetSegmentsOnly(text), 1);
    GraphicSetSegmentsOnly(text, 0);
    EXPECT_EQ(GraphicGetSegmentsOnly(text), 0);
    line->scaleSystem = 1;
    EXPECT_EQ(GraphicIsFlexiExtents(line), 0);
    // Scale system 1 was not enough by itself; the answer becomes 1 once the pen has a width as
    // well.
    line->penWidth = 0.5f;
    EXPECT_EQ(GraphicIsFlexiExtents(line), 1);
    EXPECT_EQ(GraphicGetApp(line), nullptr);
    EXPECT_EQ(GraphicGetVtbl(line), nullptr);
    GraphicDispose(&group);
}

TEST(GraphicTest, ExtentsExportsAndOutcodes) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* a = GraphicAdd(group, Line(0, 0, 10, 10));
    Graphic* b = GraphicAdd(group, Line(20, 20, 30, 25));
    // Far larger than the others but unlimited, so it must not widen the group's box, which stays
    // at (0,0) to (30,25).
    Graphic* far = GraphicAdd(group, Line(-500, -500, 500, 500));
    GraphicSetUnlimited(far, 1);
    GraphicSetSelected(b, 1);

    Extents* e = ExtentsNewEx();
    EXPECT_EQ(GraphicGetExtentsExSel(group, nullptr, GF_NORMAL, e, 0), 1);
    EXPECT_EQ(ExtentsGetX1(e), 0.0);
    EXPECT_EQ(ExtentsGetY2(e), 25.0);
    EXPECT_EQ(GraphicGetExtentsExSel(group, nullptr, GF_SELECTED, e, 0), 1);
    EXPECT_EQ(ExtentsGetX1(e), 20.0);
    Vertex move{};
    move.x = 5;
    Matrix* m = MatrixOffset(nullptr, &move);
    // The offset of 5 moves the selected line from x = 20 to 25, and the box is taken after the
    // matrix is applied.
    EXPECT_EQ(GraphicGetExtentsExSel(group, m, GF_SELECTED, e, 0), 1);
    EXPECT_EQ(ExtentsGetX1(e), 25.0);
    GraphicSetSelected(b, 0);
    // No child passes the filter any more, so there is no box, and the result says so with 0.
    EXPECT_EQ(GraphicGetExtentsExSel(group, nullptr, GF_SELECTED, e, 0), 0);

    struct Case {
        double x1, y1, x2, y2;
        // Mode 1 asks whether the graphic lies wholly inside the box and mode 0 whether it
        // overlaps it; 0 means yes in both. Sides that just touch are accepted in both modes.
        int32_t mode;
        uint16_t code;
    } cases[] = {
        {-1, -1, 11, 11, 1, 0x0}, {2, -1, 11, 11, 1, 0x1}, {-1, 2, 8, 8, 1, 0xE},    {0, 0, 10, 10, 1, 0x0},
        {-1, -1, 11, 11, 0, 0x0}, {11, 0, 20, 5, 0, 0x1},  {-9, 11, -1, 20, 0, 0xA}, {10, 10, 20, 20, 0, 0x0},
    };
    // The graphic covers 0 to 10 both ways. Against x from 2, only its left side sticks out,
    // giving 0x1; the box (-1,2) to (8,8) is exceeded on the other three sides, giving 0xE. In
    // mode 0, 0xA combines two directions: the graphic lies right of x = -1 and below y = 11.
    for (const Case& c : cases) {
        ExtentsSet(e, c.x1, c.y1, 0, c.x2, c.y2, 0);
        EXPECT_EQ(GraphicInExtents(a, nullptr, e, c.mode), c.code)
            << c.x1 << "," << c.y1 << " mode " << c.mode;
    }
    // Under a matrix the graphic is tested where the matrix puts it.
    ExtentsSet(e, 5, 0, 0, 15, 10, 0);
    // Shifted by 5 the line covers x from 5 to 15 and just fits; without the matrix its left side
    // at 0 would lie outside.
    EXPECT_EQ(GraphicInExtents(a, m, e, 1), 0);
    Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 0);
    // A graphic without vertices or children has no box to compare and gives code 0.
    EXPECT_EQ(GraphicInExtents(empty, nullptr, e, 0), 0);
    EXPECT_EQ(GraphicInViewport(a, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GraphicGetExtentsSel(nullptr, 0), nullptr);
    GraphicDispose(&empty);
    MatrixDispose(&m);
    ExtentsDispose(&e);
    GraphicDispose(&group);
}

TEST(GraphicTest, VertexRingWithFilters) {
    Graphic* parent = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* line = GraphicAdd(parent, GraphicNewEx(GK_GROUP, nullptr, 0));
    constexpr uint16_t kPlain = VF_DEFAULT & ~VF_LINK;
    std::vector<uint16_t> flags = {kPlain, VF_DEFAULT, kPlain, VF_DEFAULT};
    for (size_t i = 0; i < flags.size(); ++i) {
        Vertex v{};
        v.flags = flags[i];
        // The x values 1 to 4 identify the vertices in the later checks.
        v.x = static_cast<double>(i + 1);
        ASSERT_NE(GraphicVertexAdd(line, &v), nullptr);
    }
    Vertex front{};
    front.flags = kPlain;
    Vertex* first = GraphicVertexInsert(line, nullptr, &front);
    // Keeps the expected flags in ring order with the new vertex at the front, so index 4 now
    // holds the vertex with x = 4.
    flags.insert(flags.begin(), kPlain);
    EXPECT_EQ(GraphicVertexAt(line, 0), first);
    EXPECT_EQ(GraphicVertexAt(line, 5), nullptr);
    EXPECT_EQ(GraphicVertexAt(line, -1), nullptr);
    EXPECT_EQ(GraphicVertexAt(line, 4)->x, 4.0);
    EXPECT_EQ(GraphicVertexCount(line, 0, 0xFFFF), 5u);

    for (uint16_t filter :
         {uint16_t{0}, uint16_t{VF_LINK}, uint16_t{VF_PEN_DOWN | VF_LINK}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(filter);
        std::vector<Vertex*> expected;
        for (int i = 0; i < 5; ++i) {
            // A vertex passes if it has every bit of the filter, so 0 lets all pass. 0xFFFF is a
            // special value that also lets all pass, not a demand for every bit.
            if (filter == 0xFFFF || (flags[static_cast<size_t>(i)] & filter) == filter) {
                expected.push_back(GraphicVertexAt(line, i));
            }
        }
        std::vector<Vertex*> forward, backward;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(line, &cursor, 0, filter); v;
             v = GraphicVertexNext(line, &cursor, 0, filter)) {
            forward.push_back(v);
        }
        // Reuses the cursor of the forward loop; GraphicVertexLast sets it anew, so its old value
        // does not matter.
        for (Vertex* v = GraphicVertexLast(line, &cursor, 0, filter); v;
             v = GraphicVertexPrev(line, &cursor, 0, filter)) {
            backward.push_back(v);
        }
        EXPECT_EQ(forward, expected);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(GraphicVertexCount(line, 0, filter), expected.size());
    }

    // Taking a vertex out leaves it to the caller and marks the boxes above stale too.
    GraphicGetExtentsSel(parent, 0);
    // The vertex with x = 4 forms the right side of the box, so its removal has to show in the
    // parent too.
    Vertex* last = GraphicVertexAt(line, 4);
    GraphicVertexDelete(line, last);
    EXPECT_EQ(last->owner, nullptr);
    EXPECT_EQ(GraphicVertexCount(line, 0, 0xFFFF), 4u);
    EXPECT_EQ(ExtentsGetDirty(line), 1);
    EXPECT_EQ(ExtentsGetDirty(parent), 1);
    // The vertices left have x = 0, 1, 2 and 3, so the recomputed box ends at 3.
    EXPECT_EQ(ExtentsGetX2(GraphicGetExtentsSel(parent, 0)), 3.0);
    VertexDispose(&last);
    // A foreign vertex is neither taken out nor inserted after.
    Vertex* free = VertexNewEx(0, 0, 0);
    // The ring must stay as it is, since this vertex is not in it, and the vertex remains the
    // caller's to dispose. As an insertion point it is refused with null.
    GraphicVertexDelete(line, free);
    EXPECT_EQ(GraphicVertexInsert(line, free, &front), nullptr);
    VertexDispose(&free);
    GraphicDispose(&parent);
    ExpectPoolsEmpty();
}

TEST(GraphicTest, DisposeReleasesEverythingAndTheAttachedObjectsLast) {
    std::string log;
    Drawing drawing{};
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    root->flags |= GF_ROOT;
    root->parent = &drawing;
    drawing.root = root;
    Graphic* group = GraphicAdd(root, GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* text = GraphicAdd(group, GraphicNewEx(GK_TEXT, nullptr, 1));
    GraphicAdd(group, GraphicNewEx(GK_EED, nullptr, 0));
    GraphicAdd(group, GraphicNewEx(GK_ARC, nullptr, 1));
    Graphic* gone = GraphicAdd(root, GraphicNewEx(GK_OLE, nullptr, 1));
    GraphicSetNormal(gone, 0);
    // One object hangs on the graphic and one on its first vertex, so both kinds of owner have to
    // let go of theirs.
    text->attached = new RecordingObject(&log);
    text->firstVertex->attached = new RecordingObject(&log);

    // Disposing a child takes it out of its parent first.
    GraphicDispose(&group);
    // Each object gets its release notice first and is then destroyed with flag 1. The log shows
    // the pairs but not which owner was first.
    EXPECT_EQ(log, "release,destroy1,release,destroy1,");
    EXPECT_EQ(root->liveChildCount, 0u);
    // The child marked as deleted is still in the ring and goes only when the root is disposed.
    EXPECT_EQ(Children(root), std::vector<Graphic*>{gone});
    GraphicDispose(&root);
    // Disposing a root also clears the drawing's pointer to it.
    EXPECT_EQ(drawing.root, nullptr);
    KDDBDispose(drawing.bandGrid);
    ExpectPoolsEmpty();

    // A whole tree at once.
    log.clear();
    Graphic* tree = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* child = GraphicAdd(tree, GraphicNewEx(GK_INSERT, nullptr, 0));
    // GraphicAdd returns the added child, so the object can be attached in the same statement. It
    // sits two levels down and still has to be released with the tree.
    GraphicAdd(child, Line(0, 0, 1, 1))->attached = new RecordingObject(&log);
    GraphicDumpAll(&tree);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(log, "release,destroy1,");
    ExpectPoolsEmpty();
}
