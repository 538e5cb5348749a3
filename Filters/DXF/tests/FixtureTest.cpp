// Files written by ezdxf (testdata/dxf, made by make_fixtures.py) open with the entities, layers and
// colours ezdxf reads from them: the drawing is compared with the dump that dump_dxf.py prints.
#include "OutsideTool.h"
#include "DxfTestSupport.h"

#include "ExchangeOptions.h"
#include "TextRules.h"

#include "kddb/Arc.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/RegenMethod.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include "platform/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace dxf::test {
namespace {

// The comparison is absolute, so the dump has to print coordinates with at least nine correct
// decimals for a faithful import to pass.
constexpr double kTolerance = 1e-9;

std::string FixturePath(const char* name) {
    return std::string(KDW_TESTDATA_DIR) + "/dxf/" + name;
}

// The dump of the file, one token list per line.
std::vector<std::vector<std::string>> Dump(const std::string& path) {
    std::string command = "/usr/bin/python3 " + FixturePath("dump_dxf.py") + " '" + path + "'";
    std::vector<std::vector<std::string>> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty list is how a failed start is reported; the fixture test turns it into a failure
    // before it reads any line.
    if (!pipe) {
        return lines;
    }
    // A dump line has to fit in 4095 characters, because fgets would hand over a longer one in
    // pieces and each piece would become a token list of its own.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream in(buffer);
        std::vector<std::string> tokens;
        // Tokens are split at white space and later read by position, so a layer, block or line
        // style name with a space in it would shift everything after it.
        for (std::string token; in >> token;) {
            tokens.push_back(token);
        }
        // Blank lines are dropped so that callers can look at token 0 without a check.
        if (!tokens.empty()) {
            lines.push_back(tokens);
        }
    }
    pclose(pipe);
    return lines;
}

struct Point {
    double x, y, z;
};

// Copies the coordinates, so the result stays valid when the vertex is reused or disposed of. The
// pointer must not be null.
Point At(const Vertex* v) {
    return {v->x, v->y, v->z};
}

// Compares a point with the three values that start at index at. A list that is too short fails
// here instead of being read past its end. The ASSERT leaves this helper alone, so the caller
// carries on with its next check.
void ExpectPoint(const Point& got, const std::vector<double>& values, std::size_t at, const std::string& what) {
    ASSERT_GE(values.size(), at + 3) << what;
    EXPECT_NEAR(got.x, values[at], kTolerance) << what;
    EXPECT_NEAR(got.y, values[at + 1], kTolerance) << what;
    EXPECT_NEAR(got.z, values[at + 2], kTolerance) << what;
}

// One run per fixture file, the parameter being the file name. The test body fills colours_ from
// the import options first; the Expected functions then translate what the dump says into the
// drawing's values, and CheckEntity compares one graphic at a time.
class Fixture : public DxfTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Translates a DXF colour number into the drawing's value: 0 (by block) becomes -4, 256 (by
    // layer) becomes -3, and the others are looked up in the import's own colour table.
    uint32_t ExpectedColour(int colour) const {
        if (colour == 0) {
            return static_cast<uint32_t>(-4);
        }
        if (colour == 256) {
            return static_cast<uint32_t>(-3);
        }
        // DXF gives a layer that is switched off a negative colour, so the sign is dropped first.
        // The table starts with colour 1: both 7 and -7 read entry 6.
        return colours_[static_cast<std::size_t>(std::abs(colour) - 1)];
    }
    // Finds the line style ID the import should have assigned. The two reserved names are compared
    // without regard to case, and a name the drawing's table does not have is expected to fall
    // back to BYLAYER.
    uint16_t ExpectedStyle(Drawing* drawing, const std::string& name) const {
        if (EqualNoCase(name, "BYLAYER")) {
            return LINESTYLE_BYLAYER;
        }
        if (EqualNoCase(name, "BYBLOCK")) {
            return LINESTYLE_BYBLOCK;
        }
        TableEntryID id = LineStyleGetID(LineStyleGetHandle(drawing), name.c_str());
        return id ? id : static_cast<uint16_t>(LINESTYLE_BYLAYER);
    }

    // Checks one converted entity of the dump against its graphic.
    void CheckEntity(const std::vector<std::string>& line, Graphic* g) {
        const std::string& kind = line[2];
        const std::string what = kind + " on " + line[3];
        std::vector<double> v;
        // An entity line holds the word ENTITY, container, kind, layer, colour and line style in
        // tokens 0 to 5, and numbers from token 6 on. An INSERT has its block name in token 6, so
        // its numbers begin one later. Every index into v below counts from that first number.
        std::size_t first = kind == "INSERT" ? 7 : 6;
        for (std::size_t i = first; i < line.size(); ++i) {
            v.push_back(std::stod(line[i]));
        }
        // The buffer starts empty, so that a lookup which writes nothing shows up as a wrong layer
        // name.
        char layer[64] = "";
        LayerGetName(drawing_, GraphicGetLayer(g), layer, sizeof layer);
        // Construction lines are handled before the common checks because they land on a layer of
        // their own, not on the one the file names. The dump gives a base point and a direction,
        // while the graphic holds two points: base (1, 2, 0) with direction (1, 0, 0) must give a
        // second vertex at (2, 2, 0).
        if (kind == "RAY" || kind == "XLINE") {
            EXPECT_STREQ(layer, "$CONSTRUCTION") << what;
            EXPECT_TRUE(prGraphicGetFlags(g) & GF_UNLIMITED) << what;
            ASSERT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 2u) << what;
            ExpectPoint(At(GraphicVertexAt(g, 0)), v, 0, what);
            Vertex* second = GraphicVertexAt(g, 1);
            Vertex* base = GraphicVertexAt(g, 0);
            ExpectPoint({second->x - base->x, second->y - base->y, second->z - base->z}, v, 3, what);
            return;
        }
        EXPECT_STREQ(layer, line[3].c_str()) << what;
        // The pen style is not compared for points and texts; the layer and the pen colour are.
        if (kind != "POINT" && kind != "TEXT" && kind != "MTEXT") {
            EXPECT_EQ(GraphicGetPenStyle(g), ExpectedStyle(drawing_, line[5])) << what;
        }
        EXPECT_EQ(GraphicGetPenColor(g), ExpectedColour(std::stoi(line[4]))) << what;
        if (kind == "LINE") {
            ASSERT_EQ(g->kind, GK_GROUP) << what;
            // v[6] is the thickness. A flat line has its two end points; a thick one has six
            // vertices, of which the first two are still the ends given in the file.
            ASSERT_EQ(GraphicVertexCount(g, 0, 0xFFFF), v[6] != 0.0 ? 6u : 2u) << what;
            ExpectPoint(At(GraphicVertexAt(g, 0)), v, 0, what);
            ExpectPoint(At(GraphicVertexAt(g, 1)), v, 3, what);
        } else if (kind == "POINT") {
            ASSERT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 1u) << what;
            ExpectPoint(At(GraphicVertexAt(g, 0)), v, 0, what);
        } else if (kind == "CIRCLE" && v[4] == 0.0) {
            ASSERT_EQ(g->kind, GK_ARC) << what;
            ExpectPoint(At(ArcGetCenter(g)), v, 0, what);
            // The values are centre, radius and thickness. A full circle is an arc graphic whose
            // two radii are equal.
            EXPECT_NEAR(ArcGetMajor(g), v[3], kTolerance) << what;
            EXPECT_NEAR(ArcGetMinor(g), v[3], kTolerance) << what;
            EXPECT_TRUE(ArcIsComplete(g)) << what;
        } else if (kind == "CIRCLE") {
            // With thickness: a closed outline from the left point, its copy along the extrusion.
            ASSERT_EQ(g->kind, GK_GROUP) << what;
            EXPECT_EQ(g->closed, 1) << what;
            ExpectPoint(At(GraphicVertexAt(g, 0)), {v[0] - v[3], v[1], v[2]}, 0, what);
            // Solves the total count for the number of points in one outline: a graphic of 4(n -
            // 1) + 1 vertices gives back n. With 17 vertices the outline has 5 points, so index 5
            // is the first vertex of the raised copy.
            uint32_t outline = (GraphicVertexCount(g, 0, 0xFFFF) - 1) / 4 + 1;
            ExpectPoint(At(GraphicVertexAt(g, static_cast<int32_t>(outline))), {v[0] - v[3], v[1], v[2] + v[4]}, 0,
                        what);
        } else if (kind == "ARC" || kind == "ELLIPSE") {
            ASSERT_EQ(g->kind, GK_ARC) << what;
            // One vertex owned by this branch receives both end points and is disposed of
            // afterwards. It is made after the ASSERT on the kind, so a failure there leaves
            // nothing behind.
            Vertex* scratch = VertexNewEx(0, 0, 0);
            ExpectPoint(At(ArcGetCenter(g)), v, 0, what);
            // An ARC lists its radius in v[3] before the end points, so they start at 4 and 7. An
            // ELLIPSE lists them at 3 and 6, followed by its two radii in v[9] and v[10].
            std::size_t ends = kind == "ARC" ? 4 : 3;
            ArcGetXStartVertex(g, nullptr, scratch);
            ExpectPoint(At(scratch), v, ends, what + " start");
            ArcGetXEndVertex(g, nullptr, scratch);
            ExpectPoint(At(scratch), v, ends + 3, what + " end");
            VertexDispose(&scratch);
            if (kind == "ELLIPSE") {
                // The larger radius is compared with the larger, whichever of the two the graphic
                // calls major.
                EXPECT_NEAR(std::max(ArcGetMajor(g), ArcGetMinor(g)), v[9], kTolerance) << what;
                EXPECT_NEAR(std::min(ArcGetMajor(g), ArcGetMinor(g)), v[10], kTolerance) << what;
            }
        } else if (kind == "TRACE" || kind == "SOLID" || kind == "3DFACE") {
            ASSERT_EQ(g->kind, GK_GROUP) << what;
            EXPECT_EQ(g->closed, 1) << what;
            bool face = kind == "3DFACE";
            // TRACE and SOLID store their corners crosswise, so walking round the outline takes
            // the fourth before the third. A solid with corners (0,0), (1,0), (0,1), (1,1) must
            // have (1,1) as its vertex 2, read from v[9] on. A 3DFACE is already in walking order.
            // Both return to corner 0.
            const int order[] = {0, 1, face ? 2 : 3, face ? 3 : 2, 0};
            for (int i = 0; i < 5; ++i) {
                ExpectPoint(At(GraphicVertexAt(g, i)), v, static_cast<std::size_t>(3 * order[i]), what);
            }
            if (face) {
                // Bit n of the flags hides edge n. The pen flag of a vertex governs the segment
                // that arrives at it, so edge n is looked up on vertex n + 1: flags 5 hide edges 0
                // and 2, which lifts the pen at vertices 1 and 3.
                int invisible = static_cast<int>(v[12]);
                for (int edge = 0; edge < 4; ++edge) {
                    bool drawn = (GraphicVertexAt(g, edge + 1)->flags & VF_PEN_DOWN) != 0;
                    EXPECT_EQ(drawn, (invisible & (1 << edge)) == 0) << what << " edge " << edge;
                }
            } else {
                EXPECT_EQ(GraphicGetBrushStyle(g), 1) << what;
                EXPECT_EQ(GraphicGetBrushColor(g), static_cast<uint32_t>(-5)) << what;
            }
        } else if (kind == "TEXT" || kind == "MTEXT") {
            // A line's cell is 4/3 of the capitals' height, lines 5/3 apart; a text's anchor sits on
            // the cell's bottom, a third of the height below the baseline.
            ASSERT_EQ(g->kind, GK_TEXT) << what;
            const double h = v[3];
            const double lines = kind == "MTEXT" ? v[4] : 1.0;
            // One line of height h gives 4h/3. Two lines of height 0.6 give 2 x 1.0 - 0.2 = 1.8.
            EXPECT_NEAR(TextGetH(g, nullptr), lines * 5 * h / 3 - h / 3, 1e-6) << what;
            if (kind == "TEXT") {
                ExpectPoint(At(GraphicVertexAt(g, 0)), {v[0], v[1] - h / 3, v[2]}, 0, what);
            } else {
                ExpectPoint(At(GraphicVertexAt(g, 0)), v, 0, what);
            }
        } else if (kind == "POLYLINE") {
            ASSERT_EQ(g->kind, GK_GROUP) << what;
            const bool closed = v[0] != 0.0;
            // v[0] is the closed flag, followed by three values per point. Ten values are three
            // points, and a closed polyline must then have four vertices because its first point
            // is repeated at the end.
            const std::size_t count = (v.size() - 1) / 3;
            EXPECT_EQ(g->closed, closed ? 1 : 0) << what;
            ASSERT_EQ(GraphicVertexCount(g, 0, 0xFFFF), count + (closed ? 1 : 0)) << what;
            for (std::size_t i = 0; i < count; ++i) {
                ExpectPoint(At(GraphicVertexAt(g, static_cast<int32_t>(i))), v, 1 + 3 * i, what);
            }
        } else if (kind == "INSERT") {
            ASSERT_EQ(g->kind, GK_INSERT) << what;
            Table* blocks = BlocksFromDrawing(drawing_);
            EXPECT_EQ(InsertGetBlockID(g), BlocksFindBlock(blocks, line[6].c_str())) << what;
            Vertex* origin = GraphicVertexAt(g, 0);
            Vertex* xAxis = GraphicVertexAt(g, 1);
            ASSERT_TRUE(origin && xAxis) << what;
            ExpectPoint(At(origin), v, 0, what);
            // v[3] is the x scale and v[6] the rotation in radians. The second vertex marks the
            // end of the block's x axis: a scale of 2 turned by a quarter circle puts it 2 above
            // the origin.
            ExpectPoint({xAxis->x - origin->x, xAxis->y - origin->y, xAxis->z - origin->z},
                        {v[3] * std::cos(v[6]), v[3] * std::sin(v[6]), 0.0}, 0, what + " x axis");
        } else {
            // Reached when Converted lists a kind that has no branch here, so a new kind has to be
            // added in both places.
            ADD_FAILURE() << "no check for " << kind;
        }
    }

    // Zero until the test copies the table of the import options into it, which must happen before
    // ExpectedColour is called.
    ColourTable colours_{};
};

// Tells which entities the import is expected to drop because they have no extent. The test adds
// them to the counts it later compares with the report.
bool Degenerate(const std::vector<std::string>& line) {
    const std::string& kind = line[2];
    if (kind == "CIRCLE") {
        // Token 9 is the radius, the same number CheckEntity sees as v[3].
        return std::stod(line[9]) <= 1e-7;
    }
    // Tokens 10 to 12 are the start and 13 to 15 the end. They are compared as text, so equal
    // coordinates have to be printed alike.
    if (kind == "ARC") {
        // Same start and end point: an empty sweep.
        return line[10] == line[13] && line[11] == line[14] && line[12] == line[15];
    }
    return false;
}

// Kinds outside this list must appear in the import's report, with the number of times the dump
// shows them.
bool Converted(const std::string& kind) {
    static const char* kinds[] = {"LINE",   "POINT", "CIRCLE", "ARC",    "ELLIPSE", "TRACE", "SOLID",
                                  "3DFACE", "RAY",   "XLINE",  "INSERT", "TEXT",    "MTEXT", "POLYLINE"};
    for (const char* k : kinds) {
        if (kind == k) {
            return true;
        }
    }
    return false;
}

// Reads the same file twice, once through ezdxf and once through the import, and pairs both
// results by position. Every graphic must be used up by an entity line, and every entity without a
// graphic must be counted in the report.
TEST_P(Fixture, OpensWithWhatEzdxfReads) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    const std::string path = FixturePath(GetParam());
    auto dump = Dump(path);
    ASSERT_FALSE(dump.empty()) << "dump_dxf.py printed nothing for " << path;

    IgnoreUnknown();
    ImportOptions options;
    // The expected colours come from the options the import itself would load, so a changed colour
    // table does not upset the test.
    LoadImportOptions(app_, options, false);
    colours_ = options.colourTable;
    ASSERT_GE(ReadText(kdwtest::TempFolder::ReadFile(path)), 0);

    // Layers.
    for (const auto& line : dump) {
        if (line[0] != "LAYER") {
            continue;
        }
        // The name leads to the ID, and 0 means that the layer did not arrive. The remaining
        // tokens are colour, visible, frozen, read-only and line style, with the flags printed as
        // 1 when set.
        TableEntryID id = LayerGetID(drawing_, line[1].c_str());
        ASSERT_NE(id, 0) << line[1];
        EXPECT_EQ(LayerGetColor(drawing_, id), ExpectedColour(std::stoi(line[2]))) << line[1];
        EXPECT_EQ(LayerGetVisible(drawing_, id) != 0, line[3] == "1") << line[1];
        EXPECT_EQ(LayerGetFrozen(drawing_, id) != 0, line[4] == "1") << line[1];
        EXPECT_EQ(LayerGetReadOnly(drawing_, id) != 0, line[5] == "1") << line[1];
        EXPECT_EQ(LayerGetType(drawing_, id), ExpectedStyle(drawing_, line[6])) << line[1];
    }

    // Entities, container by container, in file order.
    std::map<std::string, std::vector<Graphic*>> graphics;
    // Collected before Finish, which adds the insertion of model space to the drawing's root and
    // would upset the pairing.
    graphics["MODEL"] = ModelSpace();
    std::vector<Graphic*> construction;
    // Paper space and all construction lines share the root, so the unlimited flag sorts them into
    // separate lists, each still in file order.
    for (Graphic* g : Children(root_)) {
        (prGraphicGetFlags(g) & GF_UNLIMITED ? construction : graphics["PAPER"]).push_back(g);
    }
    std::map<std::string, std::size_t> next;
    std::size_t nextConstruction = 0;
    std::map<std::string, uint32_t> leftOut;
    for (const auto& line : dump) {
        if (line[0] != "ENTITY") {
            continue;
        }
        const std::string& container = line[1];
        const std::string& kind = line[2];
        // A skipped entity takes no graphic, so the position in its container must not advance.
        if (!Converted(kind) || Degenerate(line)) {
            ++leftOut[kind];
            continue;
        }
        // Blocks are fetched when the dump first mentions them; six characters precede the block's
        // name in the container token.
        if (!graphics.count(container)) {
            graphics[container] = Block(container.substr(6).c_str());
        }
        Graphic* g = nullptr;
        // Construction lines are numbered across all containers, since they all ended up in one
        // list.
        if (kind == "RAY" || kind == "XLINE") {
            ASSERT_LT(nextConstruction, construction.size()) << kind;
            g = construction[nextConstruction++];
        } else {
            // The first use of a container starts its position at 0. The bound is checked before
            // the access, so a missing graphic fails with the kind it should have been.
            std::size_t& at = next[container];
            ASSERT_LT(at, graphics[container].size()) << container << " " << kind;
            g = graphics[container][at++];
        }
        CheckEntity(line, g);
    }
    // Catches surplus graphics: every list must have been walked to its end. A list no entity line
    // refers to has position 0 and passes only when it is empty.
    for (auto& [container, list] : graphics) {
        EXPECT_EQ(next[container], list.size()) << container << ": more graphics than ezdxf reads";
    }
    EXPECT_EQ(nextConstruction, construction.size());
    for (const auto& [kind, count] : leftOut) {
        EXPECT_EQ(report_.Count(kind), count) << kind;
    }

    // The end of the import places model space: one view insertion of its block in the drawing.
    Finish();
    std::vector<Graphic*> placed = Children(root_);
    ASSERT_FALSE(placed.empty());
    // Finish puts the insertion behind the paper space graphics, so it is the last child.
    Graphic* insertion = placed.back();
    ASSERT_EQ(insertion->kind, GK_INSERT);
    EXPECT_EQ(InsertGetBlockID(insertion), BlocksFindBlock(BlocksFromDrawing(drawing_), "$MODEL_SPACE"));
    EXPECT_TRUE(InsertIsView(insertion));
}

INSTANTIATE_TEST_SUITE_P(Ezdxf, Fixture,
                         ::testing::Values("entities-r12.dxf", "objects-r2000.dxf", "objects-r2018.dxf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // The test name is what stands between the first hyphen and the first
                             // dot: objects-r2000.dxf gives r2000. Names must differ within the
                             // suite, so a second r12 file would need another rule.
                             return name.substr(name.find('-') + 1, name.find('.') - name.find('-') - 1);
                         });

} // namespace
} // namespace dxf::test

namespace dxf::test {
namespace {

// The default settings leave IgnoreUnknownObjects clear: release 12 opens, later releases carry
// groups and objects that release 12 does not know and need the option.
TEST_F(DxfTest, WithTheDefaultOptionsRelease12OpensAndLaterReleasesAskForIgnoreUnknownObjects) {
    std::string r12 = FixturePath("entities-r12.dxf");
    std::string r2000 = FixturePath("objects-r2000.dxf");
    // A positive result is a successful read; the later release must return the structure error
    // instead.
    EXPECT_GT(DxfRead(r12.c_str(), nullptr, root_, drawing_, app_), 0);
    EXPECT_EQ(DxfRead(r2000.c_str(), nullptr, root_, NewDrawing(), app_), kResultStructure);
    char text[256];
    DxfExplain(kResultStructure, text, sizeof text);
    // The explanation has to name the option, so that the user learns which setting opens the
    // file.
    EXPECT_NE(std::string(text).find("Ignore Unknown Objects"), std::string::npos) << text;
}

} // namespace
} // namespace dxf::test

namespace dxf::test {
namespace {

// The structure of a drawing made by another program: nested blocks, a block that inserts itself
// (refused, the rest imports), dimensions of each kind as dimension entities, and a paper-space
// viewport that shows model space.
class StructureFixture : public PluginDxfTest {};

TEST_F(StructureFixture, BlocksDimensionsAndLayoutsOpenWhole) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    // Checked first, so that a dimension program that is not loaded is reported as such and not as
    // missing dimensions further down.
    ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLIN"), 0) << "KDDIM32 did not load";
    IgnoreUnknown();
    ASSERT_GT(ReadText(kdwtest::TempFolder::ReadFile(FixturePath("structure-r2000.dxf"))), 0);
    Table* blocks = BlocksFromDrawing(drawing_);

    // Three levels of blocks, each inserting the next.
    const char* chain[][2] = {{"OUTER", "MIDDLE"}, {"MIDDLE", "INNER"}};
    for (const auto& link : chain) {
        auto children = Block(link[0]);
        ASSERT_EQ(children.size(), 1u) << link[0];
        ASSERT_EQ(children[0]->kind, GK_INSERT) << link[0];
        EXPECT_EQ(InsertGetBlockID(children[0]), BlocksFindBlock(blocks, link[1])) << link[0];
    }
    EXPECT_EQ(Block("INNER").size(), 1u);
    // The block that inserts itself keeps its circle; its insertion of itself is left out.
    auto itself = Block("SELF");
    ASSERT_EQ(itself.size(), 1u);
    EXPECT_EQ(itself[0]->kind, GK_ARC);
    // The refused insertion is not dropped silently: the report counts it under its entity name.
    EXPECT_EQ(report_.Count("INSERT"), 1u);

    // Model space: the two insertions, the line and one dimension entity per DIMENSION.
    std::map<std::string, int> methods;
    int insertions = 0;
    // Sorts by what the graphics are, not by position. The plain line is neither an insertion nor
    // made by a method, so it falls through both branches.
    for (Graphic* g : ModelSpace()) {
        if (g->kind == GK_INSERT) {
            ++insertions;
        } else if (g->regenMethod) {
            char name[32] = "";
            RegenMethodName(app_, g->regenMethod, name, sizeof name);
            ++methods[name];
        }
    }
    EXPECT_EQ(insertions, 2);
    // Comparing the whole map also fails on a method that should not be there. The counts add up
    // to six dimensions.
    EXPECT_EQ(methods, (std::map<std::string, int>{
                           {"KDW25DimAng", 1}, {"KDW25DimDat", 1}, {"KDW25DimDia", 1}, {"KDW25DimLin", 2}, {"KDW25DimRad", 1}}));
    // The dimensions' own blocks are thrown away.
    for (const char* name : {"*D1", "*D2", "*D6"}) {
        EXPECT_EQ(BlocksFindBlock(blocks, name), 0) << name;
    }

    // Paper space: the text and the viewport's view of model space, its view centre (25, 15)
    // shown at the viewport's centre (5, 4), 30 units of view height on 6 of paper.
    Finish();
    Graphic* view = nullptr;
    int texts = 0;
    for (Graphic* g : Children(root_)) {
        if (g->kind == GK_INSERT && InsertIsView(g)) {
            view = g;
        } else if (g->kind == GK_TEXT) {
            ++texts;
        }
    }
    EXPECT_EQ(texts, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(InsertGetBlockID(view), BlocksFindBlock(blocks, "$MODEL_SPACE"));
    Vertex* origin = GraphicVertexAt(view, 0);
    Vertex* xAxis = GraphicVertexAt(view, 1);
    ASSERT_TRUE(origin && xAxis);
    // The scale is 6 / 30 = 0.2, so the origin is (5 - 5, 4 - 3) = (0, 1). From there the view
    // centre (25, 15) lands on (0 + 5, 1 + 3) = (5, 4), the viewport's centre.
    ExpectPoint(At(origin), {5 - 25 * 0.2, 4 - 15 * 0.2, 0}, 0, "view origin");
    // The length of the x axis is the scale itself, and its direction shows that the view is not
    // turned.
    ExpectPoint({xAxis->x - origin->x, xAxis->y - origin->y, xAxis->z - origin->z}, {0.2, 0, 0}, 0, "view x axis");
}

} // namespace
} // namespace dxf::test
