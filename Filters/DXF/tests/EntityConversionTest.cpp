// Entity conversion: the geometry of points, lines, circles, arcs, ellipses, solids, faces, rays and
// construction lines; the epilogue's layer, colours and line style; block headers and insertions,
// self-inserting blocks; the tables made into line styles and layers; model space at the end.
#include "DxfTestSupport.h"

#include "kddb/Arc.h"
#include "kddb/EED.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <numbers>

namespace dxf::test {
namespace {

// Coordinates that went through a unit scale, a rotation or an arc computation carry rounding
// error, so they are compared within this distance. Pen bits, colours, styles and counts are
// compared exactly.
constexpr double kTolerance = 1e-9;

struct XYZ {
    double x, y, z;
    // This holds the masked flag itself, not a value normalised to 0 or 1. The expected lists
    // write 1 for pen down, so they rely on VF_PEN_DOWN being the lowest bit.
    uint16_t pen; // the pen-down bit
};

// Copies the vertices by value in drawing order, so a test can index them and compare positions
// without keeping a cursor.
std::vector<XYZ> Vertices(Graphic* g) {
    std::vector<XYZ> out;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(g, &cursor, 0, 0xFFFF); v; v = GraphicVertexNext(g, &cursor, 0, 0xFFFF)) {
        out.push_back({v->x, v->y, v->z, static_cast<uint16_t>(v->flags & VF_PEN_DOWN)});
    }
    return out;
}

void ExpectVertices(Graphic* g, const std::vector<XYZ>& expected) {
    std::vector<XYZ> got = Vertices(g);
    // A differing count ends the comparison here, before the loop could index past the shorter
    // list. The ASSERT leaves only this helper; the calling test goes on. The index printed by the
    // checks below tells which vertex differs.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, kTolerance) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, kTolerance) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, kTolerance) << i;
        EXPECT_EQ(got[i].pen, expected[i].pen) << i;
    }
}

// Read leaves the reader and its context alive, so a test can still query context_ afterwards.
// What happens at the end of an import, and the counts in report_ that the tests check, come after
// a call to Finish.
class Conversion : public DxfTest {
protected:
    // The graphics model space received from the entities.
    std::vector<Graphic*> Read(const std::string& entities, int32_t expected = -1) {
        // The result counts the entities read, not the graphics made: an entity that is left out
        // still counts. Five circles and arcs can thus give a result of 5 and only two graphics.
        int32_t result = ReadText(EntitiesFile(entities));
        // A negative expected value skips the check. EXPECT is used because gtest's ASSERT macros
        // need a function that returns void.
        if (expected >= 0) {
            EXPECT_EQ(result, expected);
        }
        return ModelSpace();
    }
};

TEST_F(Conversion, ALineWithThicknessHasItsExtrusionEdges) {
    auto graphics = Read(Groups({{0, "LINE"}, {39, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}}), 1);
    ASSERT_EQ(graphics.size(), 1u);
    // One graphic holds the whole outline: the base line from (0, 0, 0) to (1, 0, 0), a pen-up
    // move back to the start, then up by the thickness of 2, across the top and down to the end of
    // the base line.
    ExpectVertices(graphics[0], {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 2, 1}, {1, 0, 2, 1}, {1, 0, 0, 1}});
}

TEST_F(Conversion, ElevationAndTheUnitScaleApplyToEveryLength) {
    SetOption("Units", "mm");
    IgnoreUnknown(false); // the section is read: Units takes effect
    // This is the drawing's half of the unit scale and the Units option is the file's half.
    // Millimetres into inches gives 1 / 25.4. Both must be set before the read.
    TableSetStringVar(drawing_->variables, 20531, "in");
    // Neither end of the line has a group 30, so the elevation in group 38 supplies z, and it is
    // scaled too: x 25.4 becomes 1, x 50.8 becomes 2 and z 2 becomes 2 / 25.4. The circle's radius
    // of 12.7 becomes 0.5.
    auto graphics = Read(Groups({{0, "LINE"}, {38, "2"}, {10, "25.4"}, {20, "0"}, {11, "50.8"}, {21, "0"}}) +
                             Groups({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "12.7"}}),
                         2);
    // The context can be asked only while the read is open, since Finish sets context_ to null.
    EXPECT_NEAR(context_->UnitScale(), 1 / 25.4, 1e-15);
    ASSERT_EQ(graphics.size(), 2u);
    ExpectVertices(graphics[0], {{1, 0, 2 / 25.4, 1}, {2, 0, 2 / 25.4, 1}});
    EXPECT_NEAR(ArcGetMajor(graphics[1]), 0.5, kTolerance);
}

TEST_F(Conversion, CirclesArcsAndTheirObjectCoordinates) {
    // Of the five entities two survive: the first circle and the arc from 0 to 360 degrees. The
    // circle and the arc of radius 0 are left out, and so is the arc whose two angles are equal,
    // which has no sweep.
    auto graphics = Read(Groups({{0, "CIRCLE"}, {10, "3"}, {20, "1"}, {30, "2"}, {40, "1"}, {230, "-1"},
                                 {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "0"},
                                 {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "360"},
                                 {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "57.29577951308232"},
                                 {51, "57.29577951308232"},
                                 {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "0"}, {50, "0"}, {51, "90"}}),
                         5);
    ASSERT_EQ(graphics.size(), 2u);
    // Only group 230 is given, so the other extrusion components count as 0. For the normal (0, 0,
    // -1) DXF's arbitrary axis rule gives the x axis (-1, 0, 0) and keeps y, which takes the
    // centre (3, 1, 2) to (-3, 1, -2).
    Vertex* centre = ArcGetCenter(graphics[0]);
    EXPECT_NEAR(centre->x, -3, kTolerance); // mirrored by the extrusion (0, 0, -1)
    EXPECT_NEAR(centre->y, 1, kTolerance);
    EXPECT_NEAR(centre->z, -2, kTolerance);
    EXPECT_TRUE(ArcIsComplete(graphics[1])); // 0 to 360 degrees is taken
    Finish();
    EXPECT_EQ(report_.Count("CIRCLE"), 1u);
    EXPECT_EQ(report_.Count("ARC"), 2u);
}

TEST_F(Conversion, ACircleWithThicknessIsAClosedOutlineOfBulgedHalves) {
    auto graphics = Read(Groups({{0, "CIRCLE"}, {39, "1"}, {10, "1"}, {20, "0"}, {40, "1"}}), 1);
    ASSERT_EQ(graphics.size(), 1u);
    Graphic* g = graphics[0];
    EXPECT_EQ(g->closed, 1);
    std::vector<XYZ> v = Vertices(g);
    // Each half circle takes 19 segments (one per started 10 degrees): the left point, 18 between,
    // the right point, 18 more, the left point again; then the outline one unit up.
    ASSERT_GE(v.size(), 40u);
    // The circle has its centre at (1, 0) and radius 1, so its left point is x = 0 and its right
    // point x = 2. Index 19 ends the first half and index 38 the second; index 39 is the first
    // vertex of the raised outline.
    EXPECT_NEAR(v[0].x, 0, kTolerance);
    EXPECT_NEAR(v[19].x, 2, kTolerance);
    EXPECT_NEAR(v[38].x, 0, kTolerance);
    EXPECT_EQ(GraphicVertexAt(g, 38)->flags & 0xF0, 0); // the closing vertex lost its bits
    EXPECT_EQ(GraphicVertexAt(g, 37)->flags & 0xF0, 0xF0);
    for (std::size_t i = 1; i < 38; ++i) {
        // The distance from the centre proves that the vertices between lie on the circle itself.
        // Index 19 is exempt from the sign test because its y is zero up to rounding and may fall
        // on either side.
        EXPECT_NEAR(std::hypot(v[i].x - 1, v[i].y), 1.0, kTolerance) << i;
        // Counter-clockwise from (0, 0): the first half passes below the centre, the second above.
        EXPECT_TRUE(i < 19 ? v[i].y < 0 : i == 19 || v[i].y > 0) << i;
    }
    EXPECT_NEAR(v[39].z, 1, kTolerance);
}

TEST_F(Conversion, EllipsesTakeTheirEndsFromTheirParameters) {
    // Parameters 0 and pi/2 of an ellipse 4 by 1 turned by 90 degrees: from (0, 4) to (-1, 0).
    auto graphics = Read(Groups({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "4"}, {40, "0.25"},
                                 {41, "0"}, {42, "1.5707963267948966"},
                                 {0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}, {40, "0.5"}}),
                         2);
    ASSERT_EQ(graphics.size(), 1u);
    // One vertex receives both ends in turn. The test allocated it and must dispose of it.
    Vertex* end = VertexNewEx(0, 0, 0);
    ArcGetXStartVertex(graphics[0], nullptr, end);
    EXPECT_NEAR(end->x, 0, kTolerance);
    EXPECT_NEAR(end->y, 4, kTolerance);
    ArcGetXEndVertex(graphics[0], nullptr, end);
    EXPECT_NEAR(end->x, -1, kTolerance);
    EXPECT_NEAR(end->y, 0, kTolerance);
    VertexDispose(&end);
    Finish();
    EXPECT_EQ(report_.Count("ELLIPSE"), 1u); // the one without a major axis
}

TEST_F(Conversion, SolidsAreFilledUnlessTheHeaderTurnsFillingOff) {
    // DXF stores the corners of a SOLID in zigzag order: the third is (0, 1) and the fourth (2,
    // 1). The conversion swaps these two to get an outline that does not cross itself, then
    // repeats the first corner to close it.
    std::string solid = Groups({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {12, "0"}, {22, "1"},
                                {13, "2"}, {23, "1"}});
    auto graphics = Read(solid, 1);
    ASSERT_EQ(graphics.size(), 1u);
    ExpectVertices(graphics[0], {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}});
    EXPECT_EQ(GraphicGetBrushStyle(graphics[0]), 1);
    EXPECT_EQ(GraphicGetBrushColor(graphics[0]), static_cast<uint32_t>(-5));
    // The first read has to end before the next one, because ReadText writes its text to the same
    // drawing.dxf. The second read goes to a fresh drawing, so the first solid cannot be mistaken
    // for the second.
    Finish();
    Drawing* other = NewDrawing();
    ASSERT_EQ(ReadText(Section("HEADER", Groups({{9, "$FILLMODE"}, {70, "0"}})) + EntitiesFile(solid), other), 1);
    EXPECT_EQ(GraphicGetBrushStyle(ModelSpace(other)[0]), 0);
}

TEST_F(Conversion, FacesDrawOnlyTheirVisibleEdges) {
    // Each of the four low bits of group 70 hides one edge, so 15 hides them all. The corners are
    // still kept, with the pen up after the first. Unlike a SOLID, a face lists its corners in
    // outline order, so nothing is swapped.
    std::string face = Groups({{0, "3DFACE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"},
                               {32, "1"}, {13, "0"}, {23, "1"}, {70, "15"}});
    auto graphics = Read(face, 1);
    ASSERT_EQ(graphics.size(), 1u);
    ExpectVertices(graphics[0], {{0, 0, 0, 1}, {1, 0, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(graphics[0]->closed, 1);
}

TEST_F(Conversion, RaysAndConstructionLinesGoToTheDrawingEvenFromBlocks) {
    // The layer and colour given here must not survive: the loop below expects the same fixed
    // layer, pen colour and line style for both entities, whatever the file says.
    std::string xline = Groups({{0, "XLINE"}, {8, "Walls"}, {62, "1"}, {10, "1"}, {20, "2"}, {11, "0"}, {21, "1"}});
    std::string text = Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "B"}}) + xline + Groups({{0, "ENDBLK"}})) +
                       EntitiesFile(Groups({{0, "RAY"}, {10, "5"}, {20, "5"}}));
    ASSERT_EQ(ReadText(text), 2);
    // The root is listed before Finish, while it does not yet hold the view of model space. The
    // construction line comes first because the BLOCKS section precedes ENTITIES.
    std::vector<Graphic*> root = Children(root_);
    ASSERT_EQ(root.size(), 2u);
    for (Graphic* g : root) {
        EXPECT_TRUE(prGraphicGetFlags(g) & GF_UNLIMITED);
        EXPECT_EQ(GraphicGetPenColor(g), static_cast<uint32_t>(-3));
        EXPECT_EQ(GraphicGetPenStyle(g), LINESTYLE_BYLAYER);
        EXPECT_EQ(GraphicGetLayer(g), LayerGetID(drawing_, "$CONSTRUCTION"));
        EXPECT_EQ(GraphicGetScaleSystem(g), 2);
        EXPECT_TRUE(GraphicVertexAt(g, 0)->flags & VF_SNAP);
    }
    // The second vertex is the base point plus the direction: (1, 2) + (0, 1) = (1, 3). The RAY
    // has no groups 11 and 21 and falls back to the direction (1, 0), which gives (6, 5).
    ExpectVertices(root[0], {{1, 2, 0, 1}, {1, 3, 0, 1}});
    ExpectVertices(root[1], {{5, 5, 0, 1}, {6, 5, 0, 1}});
    EXPECT_TRUE(Block("B").empty());
    // The layer and its line style share the name "$CONSTRUCTION", and the layer must refer to
    // that very style.
    TableEntryID style = LayerGetType(drawing_, LayerGetID(drawing_, "$CONSTRUCTION"));
    EXPECT_EQ(LineStyleGetID(LineStyleGetHandle(drawing_), "$CONSTRUCTION"), style);
    EXPECT_EQ(LineStyleGetDLItems(LineStyleGetHandle(drawing_), style), 4);
}

TEST_F(Conversion, LayersColoursAndLineStylesOfTheEpilogue) {
    // The negative colour -3 turns the layer off, and its magnitude picks the colour: index 3 is
    // entry 2 of the zero-based table. In the flags 5 = 1 + 4, bit 1 freezes the layer and bit 4
    // locks it, which shows as read-only. An empty line style name falls back to BYLAYER.
    std::string tables = Section(
        "TABLES",
        Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {73, "2"}, {49, "1"}, {49, "-1"},
                {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Walls"}, {62, "-3"}, {6, "DASHED"},
                {70, "5"}, {0, "LAYER"}, {2, "Plain"}, {62, "2"}, {6, ""}, {0, "ENDTAB"}}));
    // These lines match the rows of the expected array one by one. A layer missing from the
    // tables, or no layer at all, ends on "0"; an unknown or missing line style becomes BYLAYER;
    // colour 0 is by block, 256 is by layer, and -5 gives the same colour as 5.
    std::string entities = Groups({{0, "LINE"}, {8, "Walls"}, {62, "0"}, {6, "BYBLOCK"},
                                   {0, "LINE"}, {8, "Nowhere"}, {62, "5"}, {6, "DASHED"},
                                   {0, "LINE"}, {8, "Plain"}, {62, "256"}, {6, "NOSUCH"},
                                   {0, "LINE"}, {8, "Plain"}, {62, "-5"},
                                   {0, "LINE"}, {62, "300"}});
    ASSERT_EQ(ReadText(tables + EntitiesFile(entities)), 5);
    const ColourTable& colours = context_->Colours();
    auto graphics = ModelSpace();
    ASSERT_EQ(graphics.size(), 5u);
    Table* styles = LineStyleGetHandle(drawing_);
    TableEntryID dashed = LineStyleGetID(styles, "DASHED");
    // Without this check the comparisons below could pass with 0 on both sides.
    ASSERT_NE(dashed, 0);
    TableEntryID walls = LayerGetID(drawing_, "Walls");
    EXPECT_EQ(LayerGetVisible(drawing_, walls), 0);
    EXPECT_NE(LayerGetFrozen(drawing_, walls), 0);
    EXPECT_NE(LayerGetReadOnly(drawing_, walls), 0);
    EXPECT_EQ(LayerGetColor(drawing_, walls), colours[2]);
    EXPECT_EQ(LayerGetType(drawing_, walls), dashed);
    EXPECT_EQ(LayerGetType(drawing_, LayerGetID(drawing_, "Plain")), LINESTYLE_BYLAYER);
    struct Expect {
        const char* layer;
        uint32_t colour;
        uint16_t style;
    } expected[] = {
        {"Walls", static_cast<uint32_t>(-4), LINESTYLE_BYBLOCK},
        {"0", colours[4], dashed},
        {"Plain", static_cast<uint32_t>(-3), LINESTYLE_BYLAYER},
        {"Plain", colours[4], LINESTYLE_BYLAYER},
        {"0", 0x00FFFFFF, LINESTYLE_BYLAYER}, // beyond the table: the window colour
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(GraphicGetLayer(graphics[i]), LayerGetID(drawing_, expected[i].layer)) << i;
        EXPECT_EQ(GraphicGetPenColor(graphics[i]), expected[i].colour) << i;
        EXPECT_EQ(GraphicGetPenStyle(graphics[i]), expected[i].style) << i;
    }
    EXPECT_EQ(context_->ConvertedColour(0), static_cast<uint32_t>(-4));
    EXPECT_EQ(context_->ConvertedColour(256), static_cast<uint32_t>(-3));
    EXPECT_EQ(context_->ConvertedColour(-5), colours[4]);
    EXPECT_EQ(context_->ConvertedColour(300), 0x00FFFFFFu);
}

TEST_F(Conversion, ExistingLayersAndLineStylesFollowTheOverwriteOptions) {
    // The existing entries are made recognisable: the layer has a colour of its own and the line
    // style has no items. The file's DASHED has one item, so the item count tells which definition
    // won.
    LayerNew(drawing_, "Walls", 1, 0, 0, 0x123456, 0, 0);
    LineStyleNew(LineStyleGetHandle(drawing_), "DASHED", 0, 0, 0, nullptr);
    std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {73, "1"}, {49, "1"},
                          {0, "LTYPE"}, {2, "CONTINUOUS"}, {73, "1"}, {49, "5"}, {0, "ENDTAB"}, {0, "TABLE"},
                          {2, "LAYER"}, {0, "LAYER"}, {2, "Walls"}, {62, "1"}, {0, "ENDTAB"}}));
    IgnoreUnknown(false);
    SetOption("OverwriteLayers", "0");
    SetOption("OverwriteLineStyles", "0");
    // The text has tables but no entities, so the result is 0 although layers and line styles were
    // processed.
    ASSERT_EQ(ReadText(tables + Eof()), 0);
    Finish();
    Table* styles = LineStyleGetHandle(drawing_);
    EXPECT_EQ(LayerGetColor(drawing_, LayerGetID(drawing_, "Walls")), 0x123456u);
    EXPECT_EQ(LineStyleGetDLItems(styles, LineStyleGetID(styles, "DASHED")), 0);
    SetOption("OverwriteLayers", "1");
    SetOption("OverwriteLineStyles", "1");
    ASSERT_EQ(ReadText(tables + Eof()), 0);
    Finish();
    EXPECT_NE(LayerGetColor(drawing_, LayerGetID(drawing_, "Walls")), 0x123456u);
    EXPECT_EQ(LineStyleGetDLItems(styles, LineStyleGetID(styles, "DASHED")), 1);
    // The file's first CONTINUOUS is taken, the appended default one is not.
    EXPECT_EQ(LineStyleGetDLItems(styles, LineStyleGetID(styles, "CONTINUOUS")), 1);
}

// The base point is (1, 0), away from the origin, so a test can tell that it was taken from the
// block header.
std::string BlockOf(const char* name, const std::string& entities) {
    return Groups({{0, "BLOCK"}, {2, name}, {10, "1"}, {20, "0"}}) + entities + Groups({{0, "ENDBLK"}});
}

std::string InsertOf(const char* name) {
    return Groups({{0, "INSERT"}, {2, name}, {10, "0"}, {20, "0"}});
}

TEST_F(Conversion, InsertionsOfBlocksDefinedBeforeOrAfter) {
    // OUTER inserts INNER before INNER is defined, so the insertion must end up with the ID of the
    // block that is filled later.
    std::string blocks = Section("BLOCKS", BlockOf("OUTER", InsertOf("INNER") + Groups({{0, "LINE"}, {11, "1"}})) +
                                               BlockOf("INNER", Groups({{0, "CIRCLE"}, {40, "1"}})));
    std::string entities =
        EntitiesFile(Groups({{0, "INSERT"}, {2, "OUTER"}, {10, "5"}, {20, "6"}, {41, "2"}, {42, "3"}, {50, "90"}}) +
                     InsertOf("NEVER"));
    // BLOCK and ENDBLK do not count. The five are the insertion and the line in OUTER, the circle
    // in INNER and the two insertions in ENTITIES.
    ASSERT_EQ(ReadText(blocks + entities), 5);
    Finish();
    Table* blocksTable = BlocksFromDrawing(drawing_);
    auto outer = Block("OUTER");
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(InsertGetBlockID(outer[0]), BlocksFindBlock(blocksTable, "INNER"));
    EXPECT_EQ(Block("INNER").size(), 1u);
    Vertex* base = BlockGetBasePoint(blocksTable, BlocksFindBlock(blocksTable, "OUTER"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->x, 1.0);
    auto model = ModelSpace();
    ASSERT_EQ(model.size(), 2u);
    // An insertion keeps its placement as four vertices: the origin and the ends of its x, y and z
    // axes. With a rotation of 90 degrees, the x scale 2 leads from (5, 6) to (5, 8) and the y
    // scale 3 to (2, 6). The z scale is not given and counts as 1.
    ExpectVertices(model[0], {{5, 6, 0, 1}, {5, 8, 0, 1}, {2, 6, 0, 1}, {5, 6, 1, 1}});
    // A block named but never defined gets an empty graphic at the end of the import.
    Graphic* never = BlockGetGraphic(blocksTable, BlocksFindBlock(blocksTable, "NEVER"));
    ASSERT_NE(never, nullptr);
    EXPECT_EQ(GraphicCount(never, 0, GF_NORMAL), 0u);
}

TEST_F(Conversion, ABlockMayNotInsertItselfDirectlyOrThroughOthers) {
    std::string blocks = Section("BLOCKS", BlockOf("SELF", InsertOf("SELF") + Groups({{0, "LINE"}, {11, "1"}})) +
                                               BlockOf("A", InsertOf("B")) + BlockOf("B", InsertOf("C")) +
                                               BlockOf("C", InsertOf("A") + Groups({{0, "POINT"}})));
    // The eight are two entities in SELF, one each in A and B, two in C and two in ENTITIES. The
    // insertions that are left out still count.
    ASSERT_EQ(ReadText(blocks + EntitiesFile(InsertOf("A") + InsertOf("SELF"))), 8);
    Finish();
    // The two are SELF inside itself and A inside C. A's insertion of B and B's of C stay, since
    // the cycle A, B, C, A is closed only by the last one.
    EXPECT_EQ(report_.Count("INSERT"), 2u);
    auto self = Block("SELF");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_EQ(self[0]->kind, GK_GROUP);
    EXPECT_EQ(Block("A").size(), 1u);
    EXPECT_EQ(Block("B").size(), 1u);
    auto c = Block("C");
    ASSERT_EQ(c.size(), 1u); // its insertion of A, which would close the cycle, is left out
    EXPECT_EQ(c[0]->kind, GK_GROUP);
    EXPECT_EQ(ModelSpace().size(), 2u);
}

TEST_F(Conversion, BlocksAlreadyInTheDrawingFollowOverwriteBlocks) {
    Table* blocks = BlocksFromDrawing(drawing_);
    // The block in the drawing has two children and the file's has one, so the child count shows
    // whether the block was kept (2), replaced (1) or added to (3).
    Graphic* door = GraphicNewEx(GK_GROUP, nullptr, 1);
    GraphicAdd(door, GraphicNewEx(GK_GROUP, nullptr, 1));
    GraphicAdd(door, GraphicNewEx(GK_GROUP, nullptr, 1));
    BlocksAddBlock(blocks, "DOOR", door);
    std::string text = Section("BLOCKS", BlockOf("DOOR", Groups({{0, "LINE"}, {11, "1"}}))) + Eof();
    IgnoreUnknown(false);
    SetOption("OverwriteBlocks", "0");
    // The line inside a block that is kept is passed over and does not count, so the result is 0
    // here and 1 once overwriting is on.
    ASSERT_EQ(ReadText(text), 0);
    Finish();
    EXPECT_EQ(Block("DOOR").size(), 2u);
    SetOption("OverwriteBlocks", "1");
    ASSERT_EQ(ReadText(text), 1);
    Finish();
    EXPECT_EQ(Block("DOOR").size(), 1u);
}

TEST_F(Conversion, DimensionBlocksAreReadAndThrownAwaySystemBlocksSetAside) {
    std::string text =
        Section("BLOCKS", BlockOf("*D1", Groups({{0, "LINE"}, {11, "1"}})) + BlockOf("*C7", Groups({{0, "POINT"}})) +
                              BlockOf("$MODEL_SPACE", Groups({{0, "LINE"}})) + BlockOf("*Paper_Space", Groups({{0, "LINE"}}))) +
        Eof();
    // Four entities stand in the text, but only those of *D1 and *C7 count. The contents of the
    // model and paper space blocks are passed over, so model space is empty below.
    ASSERT_EQ(ReadText(text), 2);
    Finish();
    Table* blocks = BlocksFromDrawing(drawing_);
    EXPECT_EQ(BlocksFindBlock(blocks, "*D1"), 0);
    EXPECT_EQ(Block("*C7").size(), 1u); // moved over from the temporary table
    EXPECT_EQ(BlocksFindBlock(blocks, "*Paper_Space"), 0);
    EXPECT_TRUE(ModelSpace().empty());
}

TEST_F(Conversion, ModelSpaceIsInsertedOrCopiedIntoTheDrawing) {
    // Group 67 with value 1 puts the second line in paper space, so it goes straight to the root.
    // The differing end points, x = 1 and x = 2, tell the lines apart later.
    std::string text = EntitiesFile(Groups({{0, "LINE"}, {11, "1"}, {0, "LINE"}, {67, "1"}, {11, "2"}}));
    ASSERT_EQ(ReadText(text), 2);
    Finish();
    std::vector<Graphic*> root = Children(root_);
    ASSERT_EQ(root.size(), 2u); // the paper-space line, then the view of model space
    EXPECT_EQ(root[0]->kind, GK_GROUP);
    EXPECT_EQ(root[1]->kind, GK_INSERT);
    EXPECT_TRUE(InsertIsView(root[1]));
    EXPECT_EQ(ModelSpace().size(), 1u);

    // ModelSpace on with a "$MODEL_SPACE" already there: appended to it, no second view.
    ASSERT_EQ(ReadText(text), 2);
    Finish();
    EXPECT_EQ(ModelSpace().size(), 2u);
    // The second import adds only its paper-space line to the root: two lines and the one view.
    EXPECT_EQ(Children(root_).size(), 3u);

    // ModelSpace off: the entities end in the drawing itself and the temporary block goes.
    Drawing* other = NewDrawing();
    // The two reads above ran on the defaults of the section, because this key was not yet in the
    // settings file.
    IgnoreUnknown(false);
    SetOption("ModelSpace", "0");
    ASSERT_EQ(ReadText(text, other), 2);
    Finish();
    // The paper-space line comes first because it was added during the read, while the line of
    // model space is copied over only at the end. Its end at x = 1 identifies it.
    std::vector<Graphic*> placed = Children(other->root);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->kind, GK_GROUP);
    ExpectVertices(placed[1], {{0, 0, 0, 1}, {1, 0, 0, 1}});
    Table* blocks = BlocksFromDrawing(other);
    EXPECT_EQ(BlocksFindBlock(blocks, "$$MODEL_SPACE"), 0);
    EXPECT_EQ(BlocksFindBlock(blocks, "$MODEL_SPACE"), 0);
    int32_t tileMode = 0;
    EXPECT_TRUE(TableGetIntVarEx(other->variables, "$TILEMODE", &tileMode));
    EXPECT_EQ(tileMode, 1);
}

TEST_F(Conversion, AnImportIntoAPartOfTheDrawingGoesThroughATemporaryModelSpace) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    GraphicAdd(root_, group);
    std::string path = WriteFile(EntitiesFile(Groups({{0, "LINE"}, {11, "1"}})));
    // DxfRead is called directly because ReadText can only aim at a drawing's root. It carries out
    // the whole import, including the final placement, so no Finish is needed before the checks.
    ASSERT_EQ(DxfRead(path.c_str(), nullptr, group, drawing_, app_), 1);
    ASSERT_EQ(Children(group).size(), 1u);
    EXPECT_EQ(Children(group)[0]->kind, GK_GROUP);
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(drawing_), "$$MODEL_SPACE"), 0);
}

TEST_F(Conversion, ExtendedDataIsKeptWithItsGraphicInItsTypedForm) {
    // Nine extended groups become seven items: 1010, 1020 and 1030 are the coordinates of one
    // point and are stored together under 1010. The positions in ids below follow this merged
    // order.
    std::string line = Groups({{0, "LINE"}, {11, "1"}, {1001, "APP"}, {1010, "1"}, {1020, "2"}, {1030, "3"},
                               {1000, "text"}, {1040, "2.5"}, {1070, "12"}, {1005, "1A"}, {1004, "0A0B"}});
    auto graphics = Read(line, 1);
    ASSERT_EQ(graphics.size(), 1u);
    auto children = Children(graphics[0]);
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(children[0]->kind, GK_EED);
    Table* items = static_cast<Table*>(children[0]->data);
    std::vector<uint16_t> codes;
    TableEntryCursor cursor = 0;
    std::vector<TableEntryID> ids;
    for (TableEntryID id = TableEntryFirst(items, &cursor); id; id = TableEntryNext(items, &cursor)) {
        codes.push_back(EEDGetGroup(items, id));
        ids.push_back(id);
    }
    EXPECT_EQ(codes, (std::vector<uint16_t>{1001, 1010, 1000, 1040, 1070, 1005, 1004}));
    const auto* point = static_cast<const Vertex*>(TableEntryGetData(items, ids[1]));
    EXPECT_EQ(point->x, 1.0);
    EXPECT_EQ(point->y, 2.0);
    EXPECT_EQ(point->z, 3.0);
    // The value 2.5 is exact in a float, so it can be compared without a tolerance. The size of 4
    // passed to EEDToPtr matches the variable it fills.
    float real = 0;
    EEDToPtr(1040, &real, TableEntryGetData(items, ids[3]), 4, 0);
    EXPECT_EQ(real, 2.5f);
    int32_t integer = 0;
    EEDToPtr(1070, &integer, TableEntryGetData(items, ids[4]), 4, 0);
    EXPECT_EQ(integer, 12);
    uint32_t handle = 0;
    EEDToPtr(1005, &handle, TableEntryGetData(items, ids[5]), 4, 0);
    // Group 1005 is a handle written in hexadecimal, so the text 1A is stored as the number 26.
    EXPECT_EQ(handle, 0x1Au);
    EXPECT_EQ(EEDGetSize(items, ids[6]), 3u); // two bytes and their count
}

} // namespace
} // namespace dxf::test

namespace dxf::test {
namespace {

TEST_F(Conversion, TheFirstEntityOfABlockKeepsItsOwnExtendedData) {
    // The block header carries extended data of its own, directly before the first line. The
    // second line has none, which shows that neither the header's data nor the first line's is
    // passed on to it.
    std::string blocks = Section(
        "BLOCKS", Groups({{0, "BLOCK"}, {2, "B"}, {1001, "HEADER_APP"}, {1000, "of the block"}, {0, "LINE"},
                          {11, "1"}, {1001, "LINE_APP"}, {1070, "5"}, {0, "LINE"}, {11, "2"}, {0, "ENDBLK"}}));
    ASSERT_EQ(ReadText(blocks + Eof()), 2);
    Finish();
    auto block = Block("B");
    ASSERT_EQ(block.size(), 2u);
    auto children = Children(block[0]);
    ASSERT_EQ(children.size(), 1u);
    Table* items = static_cast<Table*>(children[0]->data);
    // The two items are the line's own 1001 and 1070. Data left over from the header would raise
    // the count and put HEADER_APP first.
    ASSERT_EQ(TableCount(items), 2);
    TableEntryCursor cursor = 0;
    TableEntryID first = TableEntryFirst(items, &cursor);
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(items, first)), "LINE_APP");
    EXPECT_TRUE(Children(block[1]).empty());
}

TEST_F(Conversion, NamesLongerThanTheirFieldsAreCut) {
    // The lengths of 70, 40 and 50 all exceed the 31 characters that are kept. Definitions and
    // references must be cut alike, or the layer would lose its line style and the insertion its
    // layer, style and block.
    const std::string layer(70, 'L');
    const std::string ltype(40, 'T');
    const std::string block(50, 'B');
    std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, ltype}, {73, "0"}, {0, "ENDTAB"},
                          {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, layer}, {6, ltype}, {0, "ENDTAB"}}));
    std::string blocks = Section("BLOCKS", BlockOf(block.c_str(), Groups({{0, "LINE"}, {11, "1"}})));
    std::string entities = EntitiesFile(Groups({{0, "INSERT"}, {8, layer}, {6, ltype}, {2, block}}));
    ASSERT_EQ(ReadText(tables + blocks + entities), 2);
    Finish();
    // The lookups use the first 31 characters. The checks against 0 make sure that the later
    // comparisons do not merely match two failed lookups.
    TableEntryID layerId = LayerGetID(drawing_, layer.substr(0, 31).c_str());
    ASSERT_NE(layerId, 0);
    TableEntryID styleId = LineStyleGetID(LineStyleGetHandle(drawing_), ltype.substr(0, 31).c_str());
    ASSERT_NE(styleId, 0);
    EXPECT_EQ(LayerGetType(drawing_, layerId), styleId);
    EXPECT_EQ(Block(block.substr(0, 31).c_str()).size(), 1u);
    auto model = ModelSpace();
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(GraphicGetLayer(model[0]), layerId);
    EXPECT_EQ(GraphicGetPenStyle(model[0]), styleId);
    EXPECT_EQ(InsertGetBlockID(model[0]), BlocksFindBlock(BlocksFromDrawing(drawing_), block.substr(0, 31).c_str()));
}

} // namespace
} // namespace dxf::test
