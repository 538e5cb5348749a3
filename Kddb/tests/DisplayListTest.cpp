/*
 * Checks that the list of display entries kept beside a drawing's top-level graphics stays in step
 * with them through edits, and that the band grid and the spatial index find the right ones. Edits
 * go through the ordinary graphic calls; a query first prepares the list, which lays the grid anew
 * if needed, and then tests the masks or asks the index. The random tests compare every answer
 * with a slow recomputation from the vertices. All of the tests on a drawing share one root group,
 * whose child order is the drawing order that results must keep.
 */
#include "kddb/DisplayList.h"

#include "DisplayListInternal.h"
#include "GraphicInternal.h"
#include "Records.h"
#include "SpatialIndex.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "PropertyTypes.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/HitTest.h"
#include "kddb/Style.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// As a filter this visits every entry, deleted ones included, whereas a filter of 0 visits the
// live ones only.
constexpr uint32_t kAllFlags = 0xFFFFFFFFu;

Extents Box(double x1, double y1, double x2, double y2) {
    Extents box{};
    ExtentsSet(&box, x1, y1, 0, x2, y2, 0);
    return box;
}

// Makes a group with two vertices that is in no drawing yet, so it has no display entry until it
// is added or inserted. The caller must add or dispose it.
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

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns a
// grid.
BandGrid GridOver(double x1, double y1, double x2, double y2) {
    BandGrid grid{};
    Extents box = Box(x1, y1, x2, y2);
    EXPECT_EQ(BandGridSetExtents(&grid, &box), 1);
    return grid;
}

// A mask holds the columns in its low byte and the rows in its high byte, one bit for each of the
// eight bands. Columns 3 and 4 give 0x18 and rows 6 and 7 give 0xC0, together 0xC018.
TEST(BandGridTest, MasksOverTheEightByEightGrid) {
    BandGrid grid = GridOver(0, 0, 8, 8);
    // The largest float below 1 must still fall in band 0, while 1 itself starts band 1.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    struct Case {
        double x1, y1, x2, y2;
        uint16_t mask;
    } cases[] = {
        {1.5, 0, 2.5, 0.5, 0x0106}, // columns 1-2, row 0
        {8, 8, 8, 8, 0x8080},       // the far edge belongs to the last band
        {belowOne, 0, belowOne, 0, 0x0101},
        {1, 1, 1, 1, 0x0202},           // a boundary starts the next band
        {-0.0, 0, 8, 8, 0xFFFF},        // the whole grid
        {3.5, 6.5, 4.5, 7.5, 0xC018},   // columns 3-4, rows 6-7
        {-100, -100, 0.5, 0.5, 0x0101}, // sticking out below the grid is still band 0
    };
    for (const Case& c : cases) {
        Extents box{};
        box.x1 = static_cast<float>(c.x1);
        box.y1 = static_cast<float>(c.y1);
        box.x2 = static_cast<float>(c.x2);
        box.y2 = static_cast<float>(c.y2);
        // Set before both calls so that the check below shows that neither of them asked for a
        // rebuild.
        grid.rebuildMark = kddb::kGridBuilt;
        EXPECT_EQ(BandGridMaskOfGraphic(&grid, &box), c.mask) << c.x1 << "," << c.y1;
        EXPECT_EQ(BandGridMaskOfExtents(&grid, &box), c.mask);
        EXPECT_EQ(grid.rebuildMark, kddb::kGridBuilt);
    }
}

TEST(BandGridTest, BoundariesWidenTheOuterEdgesByOneFloatStep) {
    // The grid is 16 wide and 8 high, so a column is 2 wide and a row 1 high. Nine boundaries
    // enclose the eight bands: 0 and 8 are the widened outer edges, 1 to 7 the plain ones between.
    BandGrid grid = GridOver(-8, 2, 8, 10);
    // EXPECT_FLOAT_EQ accepts a difference of a few float steps and would also pass for an edge
    // left at -8, so these strict comparisons are what prove the widening.
    EXPECT_LT(grid.x[0], -8.0f);
    EXPECT_GT(grid.x[8], 8.0f);
    EXPECT_FLOAT_EQ(grid.x[0], -8.0f - 8.0f / 8388608.0f);
    EXPECT_FLOAT_EQ(grid.y[8], 10.0f + 10.0f / 8388608.0f);
    for (int i = 1; i < 8; ++i) {
        EXPECT_FLOAT_EQ(grid.x[i], -8.0f + 2.0f * i);
        EXPECT_FLOAT_EQ(grid.y[i], 2.0f + i);
    }
    Extents invalid{};
    ExtentsSetDirty(&invalid, 1);
    EXPECT_EQ(BandGridSetExtents(&grid, &invalid), 0);
    EXPECT_FLOAT_EQ(grid.x[1], -6.0f); // left as it was
}

TEST(BandGridTest, ExtentsOutsideTheGridAskForARebuild) {
    BandGrid grid = GridOver(0, 0, 8, 8);
    grid.rebuildMark = kddb::kGridBuilt;
    // One box on each side: right, left, above and below. With no true band to name, the mask is
    // every band, so the graphic is not culled before the grid is laid anew.
    const Extents outside[] = {Box(9, 1, 10, 2), Box(-3, 1, -1, 2), Box(1, 9, 2, 10), Box(1, -5, 2, -4)};
    for (const Extents& box : outside) {
        grid.rebuildMark = kddb::kGridBuilt;
        EXPECT_EQ(BandGridMaskOfGraphic(&grid, &box), 0xFFFF);
        EXPECT_EQ(grid.rebuildMark, kddb::kGridRebuild);
    }
    // The query mask makes no outside test.
    grid.rebuildMark = kddb::kGridBuilt;
    Extents right = Box(9, 1, 10, 2);
    // The box is drawn in to the last column, 0x80, and its y range of 1 to 2 covers rows 1 and 2,
    // 0x06 in the high byte.
    EXPECT_EQ(BandGridMaskOfExtents(&grid, &right), 0x0680);
    EXPECT_EQ(grid.rebuildMark, kddb::kGridBuilt);
}

TEST(BandGridTest, EdgeMaskHoldsOnlyTheEdgeBands) {
    BandGrid grid = GridOver(0, 0, 8, 8);
    Extents box = Box(1.5, 0.2, 6.5, 8);
    // The box reaches from column 1 to 6 and from row 0 to 7. Only the ends are set, 0x42 and
    // 0x81; the bands between them, which an ordinary mask would include, stay clear.
    EXPECT_EQ(BandGridEdgeMask(&grid, &box), 0x8142);
    Extents narrow = Box(2.2, 3.3, 2.4, 3.4);
    // Both edges lie in the same band here, column 2 and row 3, so each byte has a single bit.
    EXPECT_EQ(BandGridEdgeMask(&grid, &narrow), 0x0804);
}

class DisplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
    }
    // The display list is reached through the drawing, so it has to be disposed while the drawing
    // still exists.
    void TearDown() override {
        kddb::DisplayListDispose(drawing_);
        DrawingDispose(&drawing_);
    }

    Graphic* Add(double x1, double y1, double x2, double y2) {
        return GraphicAdd(root_, Line(x1, y1, x2, y2));
    }

    // Collects the graphics into a vector, so callers may change or delete them afterwards without
    // disturbing a walk in progress. The cursor starts as null and afterwards stands at the entry
    // of the graphic just returned.
    std::vector<Graphic*> Walk(uint32_t filter) {
        std::vector<Graphic*> out;
        DisplayEntry* cursor = nullptr;
        for (Graphic* g = DisplayListFirst(drawing_, &cursor, filter); g;
             g = DisplayListNext(drawing_, &cursor, filter)) {
            out.push_back(g);
        }
        return out;
    }

    std::vector<Graphic*> Children() {
        std::vector<Graphic*> out;
        for (Graphic* c = root_->firstChild; c; c = kddb::NextChild(root_, c)) {
            out.push_back(c);
        }
        return out;
    }

    // The graphics a redraw of the area would visit.
    std::vector<Graphic*> Query(const Extents& area) {
        // Preparing comes first because it may lay the grid anew, and a mask taken from the old
        // grid would not fit the entries' new masks.
        BandGrid* grid = DisplayListPrepare(drawing_);
        uint16_t mask = BandGridMaskOfExtents(grid, &area);
        std::vector<Graphic*> out;
        DisplayEntry* cursor = nullptr;
        for (Graphic* g = DisplayListFirst(drawing_, &cursor, GF_NORMAL); g;
             g = DisplayListNext(drawing_, &cursor, GF_NORMAL)) {
            // Unlimited graphics are visited without a band test. The cursor is the entry of g, so
            // its flags and mask can be read directly.
            if ((cursor->graphicFlags & GF_UNLIMITED) || DisplayEntryInBands(cursor, mask)) {
                out.push_back(g);
            }
        }
        return out;
    }

    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
};

TEST_F(DisplayListTest, EntriesFollowTheDrawingOrder) {
    Graphic* a = Add(0, 0, 1, 1);
    Graphic* c = Add(2, 2, 3, 3);
    Graphic* b = GraphicInsert(root_, a, Line(1, 1, 2, 2));
    // A null predecessor puts the graphic in front of all the others.
    Graphic* front = GraphicInsert(root_, nullptr, Line(5, 5, 6, 6));
    EXPECT_EQ(Walk(kAllFlags), (std::vector<Graphic*>{front, a, b, c}));
    EXPECT_EQ(DisplayEntryGetGraphic(GraphicGetDisplayEntry(b)), b);

    // Making b the first child turns the ring without reordering it: front, a, b, c becomes b, c,
    // front, a.
    GraphicSetFirstChild(root_, b);
    EXPECT_EQ(Walk(kAllFlags), (std::vector<Graphic*>{b, c, front, a}));

    // Removing the first entry makes the next one first; the others keep their order.
    GraphicDispose(&b);
    EXPECT_EQ(Walk(kAllFlags), (std::vector<Graphic*>{c, front, a}));
    EXPECT_EQ(kddb::DisplayListCount(drawing_), 3);
    Graphic* taken = a;
    // Deleting takes the graphic out of the drawing, and its entry goes with it, but the graphic
    // itself lives on. The test therefore has to dispose it at the end.
    GraphicDelete(root_, taken);
    EXPECT_EQ(GraphicGetDisplayEntry(taken), nullptr);
    EXPECT_EQ(Walk(kAllFlags), (std::vector<Graphic*>{c, front}));
    GraphicDispose(&taken);
}

TEST_F(DisplayListTest, FiltersVisitLiveDeletedOrEveryEntry) {
    Graphic* live = Add(0, 0, 1, 1);
    Graphic* deleted = Add(1, 1, 2, 2);
    Graphic* selected = Add(2, 2, 3, 3);
    // Clearing the normal state marks the graphic as deleted but leaves it and its entry in place,
    // so it comes back in its old position when the state is set again below.
    GraphicSetNormal(deleted, 0);
    GraphicSetSelected(selected, 1);
    EXPECT_EQ(Walk(0), (std::vector<Graphic*>{live, selected}));
    EXPECT_EQ(Walk(GF_DELETED), (std::vector<Graphic*>{deleted}));
    EXPECT_EQ(Walk(GF_SELECTED), (std::vector<Graphic*>{selected}));
    EXPECT_EQ(Walk(kAllFlags), (std::vector<Graphic*>{live, deleted, selected}));
    GraphicSetNormal(deleted, 1);
    EXPECT_EQ(Walk(0), (std::vector<Graphic*>{live, deleted, selected}));
}

TEST_F(DisplayListTest, LayerComesFromTheEntryOrTheGraphic) {
    Graphic* g = Add(0, 0, 1, 1);
    DisplayEntry* entry = GraphicGetDisplayEntry(g);
    EXPECT_EQ(DisplayEntryGetLayer(entry), static_cast<int16_t>(g->layer));
    DisplayEntrySetLayer(entry, 7);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 7);
    // A layer of -1 in the entry means that it has none of its own, and the graphic's layer is
    // read instead.
    DisplayEntrySetLayer(entry, -1);
    g->layer = 3;
    EXPECT_EQ(DisplayEntryGetLayer(entry), 3);
}

// The entry can hold a layer of its own, so a setter that changed the graphic alone would leave
// the entry with the old one. Each route uses a different number, 5, 7 and 9, so a missed update
// cannot pass on the value left by the step before.
TEST_F(DisplayListTest, EveryLayerSetterUpdatesTheEntry) {
    Graphic* g = Add(0, 0, 1, 1);
    DisplayEntry* entry = GraphicGetDisplayEntry(g);
    ASSERT_NE(entry, nullptr);
    GraphicSetLayer(g, 5);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 5);
    uint16_t layer = 7;
    ASSERT_NE(GraphicSetProperty(g, PROP_LAYER, kddb::VT_UI2, &layer), 0);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 7);
    Graphic* source = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetLayer(source, 9);
    GraphicSetStyles(g, source);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 9);
    GraphicDispose(&source);
    // A graphic outside the drawing has no entry to keep.
    Graphic* loose = Line(0, 0, 1, 1);
    GraphicSetLayer(loose, 3);
    EXPECT_EQ(GraphicGetLayer(loose), 3);
    GraphicDispose(&loose);
}

TEST_F(DisplayListTest, QueriesCullByBandAndMatchNothingWithoutRows) {
    // The drawing spans (0, 0)-(80, 80): bands of 10.
    Graphic* low = Add(0, 0, 5, 5);
    Graphic* high = Add(75, 75, 80, 80);
    Graphic* middle = Add(35, 35, 45, 45);
    Graphic* everywhere = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetUnlimited(everywhere, 1);
    GraphicAdd(root_, everywhere);

    EXPECT_EQ(Query(Box(1, 1, 2, 2)), (std::vector<Graphic*>{low, everywhere}));
    // The area covers column 4 and every row. The middle graphic spans columns 3 and 4 and is
    // visited; low is in column 0 and high in column 7.
    EXPECT_EQ(Query(Box(42, 1, 44, 79)), (std::vector<Graphic*>{middle, everywhere}));
    EXPECT_EQ(Query(Box(0, 0, 80, 80)), (std::vector<Graphic*>{low, high, middle, everywhere}));
    EXPECT_EQ(DisplayEntryGetMask(GraphicGetDisplayEntry(everywhere)), 0xFFFF);
    // A mask must share both a column and a row with the entry. This one has all the columns but
    // no row, the next all the rows but no column, so neither matches.
    EXPECT_EQ(DisplayEntryInBands(GraphicGetDisplayEntry(low), 0x00FF), 0);
    EXPECT_EQ(DisplayEntryInBands(GraphicGetDisplayEntry(low), 0xFF00), 0);
    EXPECT_EQ(DisplayEntryInBands(GraphicGetDisplayEntry(everywhere), 0x0101), 1);
}

TEST_F(DisplayListTest, AGraphicOutsideTheGridRelaysIt) {
    Graphic* a = Add(0, 0, 8, 8);
    Query(Box(0, 0, 1, 1));
    auto* grid = DrawingGetBandGrid(drawing_);
    EXPECT_FLOAT_EQ(grid->x[1], 1.0f);
    EXPECT_EQ(grid->rebuildMark, kddb::kGridBuilt);

    // Wholly right of the grid: every band until the grid is laid anew.
    Graphic* right = Add(100, 0, 108, 0.5);
    EXPECT_EQ(DisplayEntryGetMask(GraphicGetDisplayEntry(right)), 0xFFFF);
    EXPECT_EQ(grid->rebuildMark, kddb::kGridRebuild);
    EXPECT_EQ(Query(Box(104, 0, 105, 1)), (std::vector<Graphic*>{right}));
    // The new grid spans 0 to 108, so a column is 108 / 8 = 13.5 wide.
    EXPECT_FLOAT_EQ(grid->x[1], 13.5f);
    EXPECT_EQ(grid->rebuildMark, kddb::kGridBuilt);
    // 100 / 13.5 is about 7.4, so the graphic lies in column 7, and its height of 0.5 keeps it in
    // row 0.
    EXPECT_EQ(DisplayEntryGetMask(GraphicGetDisplayEntry(right)), 0x0180);
    Query(Box(0, 0, 108, 8));
    // The first graphic now fits into column 0, as 8 is below 13.5, but it still fills the whole
    // height and so has all eight rows.
    EXPECT_EQ(DisplayEntryGetMask(GraphicGetDisplayEntry(a)), 0xFF01);
}

TEST_F(DisplayListTest, AMovedGraphicIsFoundAtItsNewPlace) {
    // This graphic covers the whole area, so the grid keeps bands of 10 and each query finds at
    // least this one. The second one found or missing is what the counts show.
    Add(0, 0, 80, 80);
    Graphic* g = Add(1, 1, 2, 2);
    EXPECT_EQ(Query(Box(70, 70, 71, 71)).size(), 1u);
    // Deleting a vertex only takes it out of the graphic; it must be disposed separately.
    while (Vertex* old = g->firstVertex) {
        GraphicVertexDelete(g, old);
        VertexDispose(&old);
    }
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = v.y = 72;
    GraphicVertexAdd(g, &v);
    v.x = v.y = 73;
    GraphicVertexAdd(g, &v);
    EXPECT_EQ(Query(Box(70, 70, 71, 71)).size(), 2u);
    EXPECT_EQ(Query(Box(0, 0, 0.5, 0.5)).size(), 1u);
}

// A vertex that widens a top-level graphic in place, and a graphic made unlimited after it was
// inserted, reach its entry: neither is culled from where it now is.
TEST_F(DisplayListTest, WideningInPlaceAndUnlimitedReachTheEntry) {
    Add(0, 0, 80, 80);
    Graphic* grown = Add(1, 1, 2, 2);
    Graphic* unlimited = Add(3, 3, 4, 4);
    // Asking for the extents brings the box up to date. Otherwise the new vertex would meet a
    // stale box, and the widening in place would not be tested.
    GraphicGetExtentsSel(grown, 0);
    EXPECT_EQ(Query(Box(70, 70, 71, 71)).size(), 1u);
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = v.y = 75;
    GraphicVertexAdd(grown, &v); // the box is valid: it widens without a recompute
    GraphicSetUnlimited(unlimited, 1);
    std::vector<Graphic*> found = Query(Box(70, 70, 71, 71));
    EXPECT_EQ(found.size(), 3u);
}

// An unlimited graphic's box is widened to everything; once it is limited again its box comes from
// its vertices, and it is culled by them.
TEST_F(DisplayListTest, AGraphicNoLongerUnlimitedIsCulledByItsVerticesAgain) {
    Add(0, 0, 80, 80);
    Graphic* g = Add(1, 1, 2, 2);
    GraphicSetUnlimited(g, 1);
    GraphicGetExtentsSel(g, 0);
    EXPECT_EQ(Query(Box(70, 70, 71, 71)).size(), 2u);
    GraphicSetUnlimited(g, 0);
    EXPECT_EQ(Query(Box(70, 70, 71, 71)).size(), 1u);
    EXPECT_EQ(Query(Box(1, 1, 1.5, 1.5)).size(), 2u);
    EXPECT_FLOAT_EQ(g->x2, 2.0f);
}

// The band of a value by a plain count of the boundaries at or below it.
int BruteBand(const float* bounds, float value) {
    int band = 0;
    for (int i = 1; i < 8; ++i) {
        band += value >= bounds[i] ? 1 : 0;
    }
    return band;
}

// Recomputes a graphic's mask without the code under test: a run of column bits from bit 0 and a
// run of row bits from bit 8. A box wholly outside the grid gets every band.
uint16_t BruteMask(const BandGrid& grid, float x1, float y1, float x2, float y2) {
    // Written as a negated overlap test so that the inverted box of a graphic without vertices
    // also counts as outside: FLT_MAX is not at or below the right edge.
    if (!(x1 <= grid.x[8] && x2 >= grid.x[0] && y1 <= grid.y[8] && y2 >= grid.y[0])) {
        return 0xFFFF;
    }
    uint16_t mask = 0;
    for (int c = BruteBand(grid.x, x1); c <= BruteBand(grid.x, x2); ++c) {
        mask |= 1u << c;
    }
    for (int r = BruteBand(grid.y, y1); r <= BruteBand(grid.y, y2); ++r) {
        mask |= 0x100u << r;
    }
    return mask;
}

// Starts inside out, so the first vertex sets all four sides. Without vertices it stays that way
// and overlaps no area.
struct VertexBox {
    float x1 = FLT_MAX, y1 = FLT_MAX, x2 = -FLT_MAX, y2 = -FLT_MAX;
};

// Coordinates are rounded to float before comparing because the grid's boundaries and the
// graphics' own boxes are floats; in double, a value at a band boundary could fall on the other
// side.
VertexBox BoxOfVertices(const Graphic* g) {
    VertexBox box;
    for (const Vertex* v = g->firstVertex; v; v = kddb::NextVertex(g, v)) {
        box.x1 = std::min(box.x1, static_cast<float>(v->x));
        box.y1 = std::min(box.y1, static_cast<float>(v->y));
        box.x2 = std::max(box.x2, static_cast<float>(v->x));
        box.y2 = std::max(box.y2, static_cast<float>(v->y));
    }
    return box;
}

TEST_F(DisplayListTest, StaysEqualToABruteForceRecomputationUnderRandomEdits) {
    // The fixed seed lets a failing step be run again on the same build.
    std::mt19937 random(20240611);
    auto coordinate = [&random]() {
        // Mostly inside a working area, now and then far outside it.
        if (random() % 20 == 0) {
            return std::uniform_real_distribution<double>(-5000, 5000)(random);
        }
        return std::uniform_real_distribution<double>(0, 1000)(random);
    };
    // The list must not be empty, since the index is taken modulo its size.
    auto pick = [&random](const std::vector<Graphic*>& graphics) {
        return graphics[random() % graphics.size()];
    };
    for (int i = 0; i < 20; ++i) {
        Add(coordinate(), coordinate(), coordinate(), coordinate());
    }

    for (int step = 0; step < 3000; ++step) {
        std::vector<Graphic*> children = Children();
        // An empty drawing leads to case 0, the insertion, which is the one edit that needs no
        // existing graphic.
        switch (children.empty() ? 0 : random() % 8) {
        case 0:
        case 1: {
            Graphic* g = Line(coordinate(), coordinate(), coordinate(), coordinate());
            if (random() % 25 == 0) {
                GraphicSetUnlimited(g, 1);
            }
            // A null predecessor inserts at the front; this is chosen about once in four times,
            // and whenever there is nothing to insert after.
            Graphic* after = children.empty() || random() % 4 == 0 ? nullptr : pick(children);
            GraphicInsert(root_, after, g);
            break;
        }
        case 2: {
            Graphic* g = pick(children);
            GraphicDispose(&g);
            break;
        }
        case 3: {
            Graphic* g = pick(children);
            GraphicSetNormal(g, kddb::IsLive(g) ? 0 : 1);
            break;
        }
        case 4: {
            Graphic* g = pick(children);
            GraphicSetSelected(g, (g->flags & GF_SELECTED) ? 0 : 1);
            break;
        }
        // One vertex is replaced, so the graphic always keeps at least one and the box may shrink
        // as well as grow.
        case 5: {
            Graphic* g = pick(children);
            Vertex* first = g->firstVertex;
            if (first) {
                GraphicVertexDelete(g, first);
                VertexDispose(&first);
            }
            Vertex v{};
            v.flags = VF_DEFAULT;
            v.x = coordinate();
            v.y = coordinate();
            GraphicVertexAdd(g, &v);
            break;
        }
        case 6:
            GraphicSetFirstChild(root_, pick(children));
            break;
        default:
            break; // a query only
        }

        // The ring holds every top-level graphic in drawing order, with the current flags.
        children = Children();
        std::vector<Graphic*> ring = Walk(kAllFlags);
        ASSERT_EQ(ring, children) << "step " << step;
        for (Graphic* g : children) {
            const DisplayEntry* entry = GraphicGetDisplayEntry(g);
            // The box and regeneration marks are refreshed when the entry is next tested.
            constexpr uint32_t kLazy = GF_EXTENTS_DIRTY | GF_REGEN | kddb::kEntryMaskOutOfDate;
            // Setting the lazy bits on both sides takes them out of the comparison; all other
            // flags must already agree before any query has run.
            ASSERT_EQ(entry->graphicFlags | kLazy, g->flags | kLazy) << "step " << step;
            // Only one direction is required. A stale graphic whose entry is not marked would keep
            // its old mask and be culled wrongly, whereas a mark too many costs just a
            // recomputation.
            ASSERT_TRUE(!kddb::IsDirty(g) || (entry->graphicFlags & GF_EXTENTS_DIRTY)) << "step " << step;
        }

        // A query visits what the masks recomputed from scratch accept, and never misses a
        // graphic that overlaps the area.
        double qx = coordinate();
        double qy = coordinate();
        double size = std::uniform_real_distribution<double>(0, 300)(random);
        Extents area = Box(qx, qy, qx + size, qy + size);
        std::vector<Graphic*> visited = Query(area);
        // Read after the query, which may have laid the grid anew; the masks below must come from
        // the same boundaries that the query used.
        const BandGrid& grid = *DrawingGetBandGrid(drawing_);
        uint16_t queryMask = BandGridMaskOfExtents(&grid, &area);
        std::vector<Graphic*> expected;
        for (Graphic* g : children) {
            if (!kddb::IsLive(g)) {
                continue;
            }
            VertexBox box = BoxOfVertices(g);
            bool overlaps = box.x1 <= area.x2 && box.x2 >= area.x1 && box.y1 <= area.y2 && box.y2 >= area.y1;
            uint16_t mask =
                (g->flags & GF_UNLIMITED) ? 0xFFFF : BruteMask(grid, box.x1, box.y1, box.x2, box.y2);
            uint16_t shared = mask & queryMask;
            // Columns and rows must each have a bit in common. A mask of 0x0106 and a query of
            // 0x0204 share 0x0004, a column but no row, so the graphic is not visited.
            bool accepted = (g->flags & GF_UNLIMITED) || ((shared & 0xFF) && (shared & 0xFF00));
            if (accepted) {
                expected.push_back(g);
            }
            // Bands are coarse, so graphics beside the area may be accepted, but one that overlaps
            // it must not be left out.
            ASSERT_TRUE(!overlaps || accepted) << "step " << step;
            // The stored mask is read directly, which is valid only because the query has just
            // refreshed every live entry.
            ASSERT_EQ(GraphicGetDisplayEntry(g)->mask, mask) << "step " << step;
        }
        ASSERT_EQ(visited, expected) << "step " << step;
        std::vector<Graphic*> walked;
        DisplayEntry* cursor = nullptr;
        // The walk that does the band test itself must give the same graphics in the same order as
        // the plain walk tested by hand in Query.
        while (Graphic* g = DisplayListNextInBands(drawing_, &cursor, GF_NORMAL, queryMask)) {
            walked.push_back(g);
        }
        ASSERT_EQ(walked, expected) << "step " << step;
    }
}

// The spatial index beside the display list: what a pick asks of it must always be what a scan of
// every top-level graphic's box gives, in drawing order.
class SpatialIndexTest : public DisplayListTest {
protected:
    // Prepares the list before asking the index, as Query does for the grid. Results are exact
    // boxes, not bands, so they can be compared with Scan for equality.
    std::vector<Graphic*> Find(const Extents& area) {
        DisplayListPrepare(drawing_);
        std::vector<Graphic*> found;
        EXPECT_TRUE(kddb::DisplayListFindInBox(drawing_, area.x1, area.y1, area.x2, area.y2, found));
        return found;
    }

    // The live graphics in drawing order whose vertices' box meets the area, and unlimited ones.
    std::vector<Graphic*> Scan(const Extents& area) {
        std::vector<Graphic*> expected;
        for (Graphic* g : Walk(0)) {
            VertexBox box = BoxOfVertices(g);
            bool meets = box.x1 <= area.x2 && box.x2 >= area.x1 && box.y1 <= area.y2 && box.y2 >= area.y1;
            if ((g->flags & GF_UNLIMITED) || (g->firstVertex && meets)) {
                expected.push_back(g);
            }
        }
        return expected;
    }

    // Fetched from the grid on each call rather than kept, because the index is made and dropped
    // while the tests run.
    kddb::SpatialIndex* Index() { return DrawingGetBandGrid(drawing_)->index; }
};

TEST_F(SpatialIndexTest, IsMadeByTheFirstQueryAndFreedWithTheDrawing) {
    for (int i = 0; i < 100; ++i) {
        Add(i, i, i + 1, i + 1);
    }
    Query(Box(0, 0, 10, 10)); // a redraw's band walk makes no index
    EXPECT_EQ(kddb::DisplayListIndexBytes(drawing_), 0u);
    // Graphic 10 covers 10 to 11 and graphic 11 covers 11 to 12, so both meet the area; 9 ends at
    // 10 and 12 starts at 12.
    EXPECT_EQ(Find(Box(10.5, 10.5, 11.5, 11.5)).size(), 2u);
    EXPECT_GT(kddb::DisplayListIndexBytes(drawing_), 0u);
    EXPECT_GT(Index()->CellCount(), 1u);
    kddb::DisplayListDropIndex(drawing_);
    EXPECT_EQ(kddb::DisplayListIndexBytes(drawing_), 0u);
    // The same query after dropping the index must make it again from the drawing and give the
    // same answer.
    EXPECT_EQ(Find(Box(10.5, 10.5, 11.5, 11.5)).size(), 2u);
    // TearDown disposes the drawing with its index (the sanitizer checks nothing leaks).
}

TEST_F(SpatialIndexTest, GraphicsSpanningManyCellsAreFoundEverywhere) {
    // Enough small graphics for cells of about a tenth of the drawing's side.
    for (int i = 0; i < 1600; ++i) {
        // Lays 40 columns and 40 rows at a distance of 25. The division is done on integers, so i
        // = 41 gives x = 25 and y = 25.
        Add(i % 40 * 25, i / 40 * 25, i % 40 * 25 + 1, i / 40 * 25 + 1);
    }
    Graphic* diagonal = Add(0, 0, 600, 600);
    Graphic* across = Add(0, 500, 1000, 500.5); // long but thin: it stays in its row of cells
    Graphic* endless = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetUnlimited(endless, 1);
    GraphicAdd(root_, endless);
    GraphicAdd(root_, GraphicNewEx(GK_GROUP, nullptr, 0)); // no vertices: never found

    // The area is not on the diagonal line but inside its box from 0 to 600, and boxes are what
    // the index compares. The small graphics near it start at 100 and 125 and miss it.
    EXPECT_EQ(Find(Box(120, 560, 121, 561)), (std::vector<Graphic*>{diagonal, endless}));
    EXPECT_EQ(Find(Box(999, 499, 1000, 501)), (std::vector<Graphic*>{across, endless}));
    EXPECT_EQ(Index()->OversizeCount(), 2u); // the diagonal and the unlimited one
    // The first and last areas lie outside the drawing, where only the unlimited graphic can be
    // found.
    for (double x : {-50.0, 0.0, 333.3, 999.9, 2000.0}) {
        Extents area = Box(x, x, x + 3, x + 3);
        EXPECT_EQ(Find(area), Scan(area)) << x;
    }
    // This graphic has no vertices, so once it is limited again it has no box and disappears from
    // the results. With the diagonal deleted too, nothing oversize is left.
    GraphicSetUnlimited(endless, 0);
    GraphicSetNormal(diagonal, 0);
    EXPECT_EQ(Find(Box(120, 560, 121, 561)), (std::vector<Graphic*>{}));
    EXPECT_EQ(Index()->OversizeCount(), 0u);
}

// Keys of the drawing order must find room however insertions crowd one place of the ring.
TEST_F(SpatialIndexTest, CrowdedInsertionsKeepTheDrawingOrder) {
    Graphic* anchor = Add(0, 0, 1, 1);
    Add(2, 2, 3, 3);
    const Extents all = Box(-1, -1, 200, 200);
    // Makes the index before the insertions, so that each of them has to find its place in an
    // existing order instead of being sorted in when the index is made.
    Find(all);
    Graphic* last = anchor;
    // Each round puts one graphic in each of three places, so 900 are added in all, 300 of them
    // into the one gap behind the anchor.
    for (int i = 0; i < 300; ++i) {
        double at = i % 100;
        GraphicInsert(root_, anchor, Line(at, at, at + 1, at + 1));      // right after the anchor
        GraphicInsert(root_, nullptr, Line(at, at, at + 2, at + 2));     // in front of all
        last = GraphicInsert(root_, last, Line(at, at + 1, at + 1, at)); // after the previous one
        if (i % 50 == 0) {
            // The area holds every graphic, so this compares the complete order and not only which
            // graphics were found.
            ASSERT_EQ(Find(all), Walk(0)) << i;
        }
    }
    EXPECT_EQ(Find(all), Walk(0));
    // Turning the ring changes which graphic comes first without inserting any, and the index must
    // follow that too.
    GraphicSetFirstChild(root_, last);
    EXPECT_EQ(Find(all), Walk(0));
}

TEST_F(SpatialIndexTest, StaysEqualToABruteForceScanUnderRandomEdits) {
    std::mt19937 random(20240612);
    auto coordinate = [&random]() {
        // Mostly inside a working area, now and then far outside it.
        if (random() % 40 == 0) {
            return std::uniform_real_distribution<double>(-5000, 5000)(random);
        }
        return std::uniform_real_distribution<double>(0, 1000)(random);
    };
    auto near = [&random](double at) { return at + std::uniform_real_distribution<double>(-30, 30)(random); };
    auto pick = [&random](const std::vector<Graphic*>& graphics) {
        return graphics[random() % graphics.size()];
    };
    // Most lines are short, with their second end within 30 of the first on each axis, so they fit
    // into few cells. About one in 30 is long enough to span many.
    auto newLine = [&]() {
        double x = coordinate();
        double y = coordinate();
        // Now and then one across much of the drawing.
        return random() % 30 == 0 ? Line(x, y, coordinate(), coordinate()) : Line(x, y, near(x), near(y));
    };
    for (int i = 0; i < 300; ++i) {
        GraphicAdd(root_, newLine());
    }

    int found = 0;
    for (int step = 0; step < 4000; ++step) {
        std::vector<Graphic*> children = Children();
        switch (children.empty() ? 0 : random() % 12) {
        case 0:
        case 1: {
            Graphic* g = newLine();
            if (random() % 25 == 0) {
                GraphicSetUnlimited(g, 1);
            }
            Graphic* after = children.empty() || random() % 4 == 0 ? nullptr : pick(children);
            GraphicInsert(root_, after, g);
            break;
        }
        case 2: {
            Graphic* g = pick(children);
            GraphicDispose(&g);
            break;
        }
        // Unlike the case above, which disposes the graphic while it is still in the drawing, this
        // one takes it out first.
        case 3: {
            Graphic* g = pick(children);
            GraphicDelete(root_, g);
            GraphicDispose(&g);
            break;
        }
        case 4: {
            Graphic* g = pick(children);
            GraphicSetNormal(g, kddb::IsLive(g) ? 0 : 1);
            break;
        }
        case 5: {
            Graphic* g = pick(children);
            GraphicSetSelected(g, (g->flags & GF_SELECTED) ? 0 : 1);
            break;
        }
        case 6:
        case 7: {
            // A vertex moves: the box goes stale until it is next asked for.
            Graphic* g = pick(children);
            Vertex* first = g->firstVertex;
            if (first) {
                GraphicVertexDelete(g, first);
                VertexDispose(&first);
            }
            Vertex v{};
            v.flags = VF_DEFAULT;
            // The new vertex is placed near one that remains, so the graphic stays small; only
            // without any vertex left is a free position drawn.
            v.x = g->firstVertex ? near(g->firstVertex->x) : coordinate();
            v.y = g->firstVertex ? near(g->firstVertex->y) : coordinate();
            GraphicVertexAdd(g, &v);
            break;
        }
        case 8: {
            // A vertex joins a box that is up to date: the box widens in place.
            Graphic* g = pick(children);
            // Brings the box up to date first. With a stale box this would only repeat the case
            // above.
            GraphicGetExtentsSel(g, 0);
            Vertex v{};
            v.flags = VF_DEFAULT;
            v.x = coordinate();
            v.y = coordinate();
            GraphicVertexAdd(g, &v);
            break;
        }
        case 9: {
            Graphic* g = pick(children);
            GraphicSetUnlimited(g, (g->flags & GF_UNLIMITED) ? 0 : 1);
            break;
        }
        case 10:
            GraphicSetFirstChild(root_, pick(children));
            break;
        default:
            // Reached for one value in 12 and then acted on once in ten, so about 33 of the 4000
            // steps drop the index. The others run their queries on an index changed by many
            // edits.
            if (random() % 10 == 0) {
                kddb::DisplayListDropIndex(drawing_); // made anew by the query below
            }
            break;
        }

        for (int query = 0; query < 2; ++query) {
            double qx = coordinate();
            double qy = coordinate();
            // The first area is at most 40 wide and touches few cells, the second up to 400 and
            // takes in many.
            double size = std::uniform_real_distribution<double>(0, query == 0 ? 40 : 400)(random);
            Extents area = Box(qx, qy, qx + size, qy + size);
            std::vector<Graphic*> expected = Scan(area);
            ASSERT_EQ(Find(area), expected) << "step " << step;
            found += static_cast<int>(expected.size());
        }
    }
    EXPECT_GT(found, 4000); // the queries find enough for the comparison to mean something
}

// What a pick at the point answers: the graphic hit, the squared distance and the nearest point.
struct Picked {
    // A null hit with a distance of -1 stands for no hit. Comparison is exact in every field, so
    // the two ways of picking must give identical numbers, not merely close ones.
    Graphic* hit = nullptr;
    double distance = -1;
    double x = 0, y = 0;
    bool operator==(const Picked&) const = default;
};

// Lets a failed comparison print both picks in readable form.
std::ostream& operator<<(std::ostream& out, const Picked& p) {
    return out << p.hit << " at " << p.distance << " (" << p.x << ", " << p.y << ")";
}

// Works on the root as well as on a single graphic, which is what allows the two to be compared.
Picked PickIn(Graphic* graphic, Graphic* scratch, double x, double y, double aperture) {
    Vertex point{};
    point.x = x;
    point.y = y;
    Vertex nearest{};
    Picked picked;
    picked.distance = GraphicGetDistanceEx2(graphic, &point, nullptr, &nearest, scratch, &picked.hit,
                                            aperture, HIT_KINDS | HIT_ACCEPT_ALL, 0, 0);
    // A miss returns a fresh value, so anything left in the hit or the nearest point cannot make
    // two misses differ.
    if (picked.distance < 0) {
        return Picked{};
    }
    picked.x = nearest.x;
    picked.y = nearest.y;
    return picked;
}

// Bulk changes as a command that deletes many graphics makes them, undone and redone through the
// undo engine: what the index answers for windows and for picks stays what a scan of the drawing
// gives.
TEST_F(SpatialIndexTest, WindowsAndPicksEqualAScanAfterBulkDeletesUndosAndRedos) {
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> place(0, 1000);
    std::uniform_real_distribution<double> step(-6, 6);
    for (int i = 0; i < 3000; ++i) {
        double x = place(random);
        double y = place(random);
        Add(x, y, x + step(random), y + step(random));
    }
    Add(0, 0, 900, 700); // across many cells
    Graphic* endless = Line(100, 100, 200, 150);
    GraphicSetUnlimited(endless, 1);
    GraphicAdd(root_, endless);
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);

    int hits = 0;
    // Draws 60 windows and 60 picks for the drawing as it now stands. A failed ASSERT leaves only
    // this lambda, so the later stages still run.
    auto check = [&](const char* when) {
        for (int q = 0; q < 60; ++q) {
            double x = place(random);
            double y = place(random);
            double size = std::uniform_real_distribution<double>(0, 80)(random);
            Extents area = Box(x, y, x + size, y + size);
            ASSERT_EQ(Find(area), Scan(area)) << when << ", window " << q;

            // The pick through the index against every live graphic tried alone, in drawing order.
            Picked expected;
            for (Graphic* g : Walk(0)) {
                Picked alone = PickIn(g, scratch, x, y, 8.0);
                // The strict comparison lets the earlier graphic in drawing order win when two are
                // equally near.
                if (alone.hit && (!expected.hit || alone.distance < expected.distance)) {
                    expected = alone;
                    // The expected hit is the top-level graphic, whatever graphic the pick inside
                    // it reported.
                    expected.hit = g;
                }
            }
            ASSERT_EQ(PickIn(root_, scratch, x, y, 8.0), expected) << when << ", pick " << q;
            hits += expected.hit != nullptr;
        }
    };
    // Deletes about one in every live graphics as a single undo record; 1 deletes them all, since
    // any number modulo 1 is 0. The walk has been copied to a vector, so marking graphics on the
    // way does not upset it.
    auto deleteSome = [&](unsigned every) {
        UndoEngineStartRecord(drawing_, "Delete");
        for (Graphic* g : Walk(0)) {
            if (random() % every == 0) {
                GraphicSetNormal(g, 0);
                UndoEngineAddGraphic(drawing_, g);
            }
        }
        UndoEngineEndRecord(drawing_);
    };

    Find(Box(0, 0, 1, 1)); // lays the index
    check("laid");
    deleteSome(2);
    check("half deleted");
    ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    check("undone");
    ASSERT_EQ(UndoEngineRedo(drawing_), 1);
    check("redone");
    deleteSome(3);
    check("a third of the rest deleted");
    // Deleted graphics that move while they are deleted come back where they now are.
    int moved = 0;
    for (Graphic* g : Children()) {
        // The counter advances only for deleted graphics, so the first 200 of those are moved.
        // Just one end moves, which turns most of the short lines into long ones.
        if (!kddb::IsLive(g) && moved++ < 200) {
            VertexSet(g->firstVertex, place(random), place(random), 0);
        }
    }
    ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    check("both undone");
    ASSERT_EQ(UndoEngineRedo(drawing_), 1);
    check("one redone");
    deleteSome(1);
    check("all deleted");
    ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    check("all back");
    for (int i = 0; i < 300; ++i) {
        double x = place(random);
        double y = place(random);
        // These insertions are not recorded, so the redo below deletes the older graphics again
        // and leaves these 300 live.
        GraphicInsert(root_, i % 2 ? nullptr : endless, Line(x, y, x + step(random), y + step(random)));
    }
    ASSERT_EQ(UndoEngineRedo(drawing_), 1);
    check("added to, all deleted again");
    // From here on endless must not be used, since it was among the deleted graphics.
    UndoEngineClear(drawing_); // disposes the deleted graphics
    check("history cleared");
    // Eleven checks make 660 picks; more than 150 must hit something, or the comparisons would
    // mostly match misses with misses.
    EXPECT_GT(hits, 150);
    GraphicDispose(&scratch);
}

} // namespace
