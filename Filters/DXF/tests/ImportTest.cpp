// The import of polylines, meshes and multilines, of texts, of dimensions (through the dimension
// methods loaded from the program folder), of custom entities from their extended data, of paper
// space with its viewports, and of the drawing variables, grid, paper and scale.
#include "DxfTestSupport.h"

#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/DrawingScale.h"
#include "kddb/Insert.h"
#include "kddb/LineStyle.h"
#include "kddb/Paper.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/Paths.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace dxf::test {
namespace {

constexpr double kTolerance = 1e-9;

struct XYZ {
    double x, y, z;
};

// Walks the vertices with a cursor that must start as null; the range 0 to 0xFFFF takes them all
// in drawing order.
std::vector<XYZ> PointsOf(Graphic* g) {
    std::vector<XYZ> out;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(g, &cursor, 0, 0xFFFF); v; v = GraphicVertexNext(g, &cursor, 0, 0xFFFF)) {
        out.push_back({v->x, v->y, v->z});
    }
    return out;
}

// Gives the pen bit of each vertex, which the tests compare with 1 and 0. The bit at index i
// belongs to the segment that ends at vertex i.
std::vector<int> PensOf(Graphic* g) {
    std::vector<int> out;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(g, &cursor, 0, 0xFFFF); v; v = GraphicVertexNext(g, &cursor, 0, 0xFFFF)) {
        out.push_back(v->flags & VF_PEN_DOWN);
    }
    return out;
}

// The sizes are compared first, which keeps the index valid for both lists. A mismatch ends this
// helper and not the calling test.
void ExpectPoints(Graphic* g, const std::vector<XYZ>& expected, double tolerance = kTolerance) {
    std::vector<XYZ> got = PointsOf(g);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, tolerance) << i;
    }
}

std::string TablesOf(const std::string& body) {
    return Section("TABLES", body);
}
// Wraps ready-made entries into one table. The count in group 70 is fixed at 1, whatever the
// entries hold.
std::string TableOf(const char* name, const std::string& entries) {
    return Groups({{0, "TABLE"}, {2, name}, {70, "1"}}) + entries + Groups({{0, "ENDTAB"}});
}
// std::to_string writes six decimals, so a coordinate that needs more would be rounded in the file
// and miss the 1e-9 tolerance of the comparisons.
std::string Vertex2(double x, double y, double bulge = 0.0, double z = 0.0) {
    return Groups({{0, "VERTEX"},
                   {10, std::to_string(x)},
                   {20, std::to_string(y)},
                   {30, std::to_string(z)},
                   {42, std::to_string(bulge)}});
}
// The header groups go between the POLYLINE record and its vertices, where flags, widths,
// elevation and thickness belong. SEQEND ends the vertex list.
std::string Polyline(std::initializer_list<Group> header, const std::string& vertices) {
    std::string text = Groups({{0, "POLYLINE"}, {66, "1"}});
    text += Groups(header);
    return text + vertices + Groups({{0, "SEQEND"}});
}

// Each helper call reads into a new drawing, so the cases of one test do not see each other's
// graphics. Options set with SetOption or IgnoreUnknown are not undone by a read, so their order
// inside a test matters.
class Import : public PluginDxfTest {
protected:
    // Reads the whole file into a drawing of its own; the graphics model space received.
    std::vector<Graphic*> ReadInto(Drawing*& drawing, const std::string& file, int32_t expected = -1) {
        // Replaces the caller's pointer. A test that still needs the earlier drawing has to keep
        // its own copy.
        drawing = NewDrawing();
        int32_t result = ReadText(file, drawing);
        // A negative expectation means that the result is not compared. Tests that provoke a
        // failure therefore look at the context's status or at the empty model space.
        if (expected >= 0) {
            EXPECT_EQ(result, expected);
        }
        return ModelSpace(drawing);
    }
    // For tests that need just the graphics: the drawing's pointer is not handed back.
    std::vector<Graphic*> Entities(const std::string& body, int32_t expected = -1) {
        Drawing* drawing = nullptr;
        return ReadInto(drawing, EntitiesFile(body), expected);
    }
};

// Polylines.

TEST_F(Import, PolylinesCloseBulgeAndTakeTheirElevation) {
    // Closed: three vertices and the first again.
    auto g = Entities(Polyline({{70, "1"}}, Vertex2(0, 0) + Vertex2(1, 0) + Vertex2(1, 1)), 4);
    // The expected result 4 counts the POLYLINE and its three VERTEX records; SEQEND does not
    // count.
    ASSERT_EQ(g.size(), 1u);
    ExpectPoints(g[0], {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    EXPECT_EQ(g[0]->closed, 1);
    // The closing vertex has its pen down too, so the last side is drawn.
    EXPECT_EQ(PensOf(g[0]), (std::vector<int>{1, 1, 1, 1}));

    // A last vertex with bulge 1: a half circle back to the first vertex.
    g = Entities(Polyline({{70, "1"}}, Vertex2(0, 0) + Vertex2(2, 0, 1.0)));
    ASSERT_EQ(g.size(), 1u);
    std::vector<XYZ> points = PointsOf(g[0]);
    // The bulge is the tangent of a quarter of the arc's angle: 1 is tan 45 degrees, hence a half
    // circle. The list holds the two vertices of the file, 18 points between them on the arc, and
    // the first vertex again.
    ASSERT_EQ(points.size(), 2u + 18u + 1u);
    // Looks at the 18 arc points alone, skipping the two file vertices in front and the closing
    // one behind. The chord from (2, 0) to (0, 0) is a diameter, so the centre is (1, 0) and the
    // radius 1.
    for (std::size_t i = 2; i + 1 < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x - 1, points[i].y), 1.0, 1e-12) << i;
        EXPECT_GT(points[i].y, 0.0) << i; // counter-clockwise from (2, 0) to (0, 0): above the chord
    }
    EXPECT_NEAR(points.back().x, 0.0, kTolerance);

    // Elevation 5 on vertices at z = 1: every vertex ends at z = 5.
    g = Entities(Polyline({{30, "5"}}, Vertex2(0, 0, 0, 1) + Vertex2(3, 0, 0, 1)));
    ASSERT_EQ(g.size(), 1u);
    // The elevation replaces the z of the vertices. Adding it would give 6.
    ExpectPoints(g[0], {{0, 0, 5}, {3, 0, 5}});

    // A header followed by SEQEND makes nothing.
    g = Entities(Groups({{0, "POLYLINE"}, {66, "1"}, {0, "SEQEND"}}), 1);
    EXPECT_TRUE(g.empty());
}

// Group 40 is the width and 39 the thickness. The same polyline is read with and without
// thickness, and only the flat one may carry a fill.
TEST_F(Import, WidePolylinesAreFilledUnlessTheyHaveThickness) {
    // Without the double-line method the double line itself stays, with its fill.
    auto g = Entities(Polyline({{40, "0.5"}}, Vertex2(0, 0) + Vertex2(4, 0)));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(GraphicGetBrushStyle(g[0]), 1);
    EXPECT_EQ(GraphicGetBrushColor(g[0]), static_cast<uint32_t>(-5));
    g = Entities(Polyline({{40, "0.5"}, {39, "1"}}, Vertex2(0, 0) + Vertex2(4, 0)));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(GraphicGetBrushStyle(g[0]), 0);
}

// Builds a mesh of 2 rows with 3 vertices each and counts the segments that are really drawn. Flag
// 16 marks a mesh, 1 closes it along its columns and 32 along its rows. Open, it has 2 x 2 row
// segments and 3 x 1 column segments, 7 in all; flag 48 adds one per row for 9, flag 17 one per
// column for 10, and 49 both for 12.
TEST_F(Import, MeshesDrawTheirRowsAndColumns) {
    struct Case {
        const char* flags;
        std::size_t segments; // drawn: rows, columns and the closing ones
    } cases[] = {{"16", 2 * 2 + 3}, {"48", 2 * 3 + 3}, {"17", 2 * 2 + 3 * 2}, {"49", 2 * 3 + 3 * 2}};
    for (const Case& c : cases) {
        std::string vertices;
        // The file lists a mesh row by row, so the column index runs fastest.
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 3; ++j) {
                vertices += Vertex2(j, i * 2, 0, i + j);
            }
        }
        // The result is 7: the POLYLINE and six vertices.
        auto g = Entities(Polyline({{70, c.flags}, {71, "2"}, {72, "3"}}, vertices), 7);
        ASSERT_EQ(g.size(), 1u) << c.flags;
        std::vector<int> pens = PensOf(g[0]);
        std::vector<XYZ> points = PointsOf(g[0]);
        std::size_t drawn = 0;
        for (std::size_t i = 1; i < pens.size(); ++i) {
            // A segment counts when the pen is down and the point has moved in x or y. A vertex
            // repeated in place adds nothing, and neither does a move with the pen up.
            if (pens[i] && (points[i].x != points[i - 1].x || points[i].y != points[i - 1].y)) {
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, c.segments) << c.flags;
        // The first vertex must not draw, as no segment leads to it.
        EXPECT_EQ(pens[0], 0) << c.flags;
    }
    // A vertex count other than M x N stops the import.
    Drawing* drawing = nullptr;
    // One vertex is given where 2 x 3 = 6 are announced, and no graphic may remain.
    EXPECT_LT(ReadInto(drawing, EntitiesFile(Polyline({{70, "16"}, {71, "2"}, {72, "3"}}, Vertex2(0, 0)))).size(), 1u);
}

// Writes a multiline with two elements at offsets 0.5 and -0.5 along three vertices. Each element
// announces its number of parameters in group 74, and as many 41 groups must follow, so the
// argument can be 1 or 2. With 2 the extra parameter is 0.
std::string Mline(int parameters) {
    std::string text = Groups({{0, "MLINE"}, {2, "TWIN"}, {72, "3"}, {73, "2"}});
    // The mitre direction in groups 13 and 23 stays (0, 1) at every vertex, so an offset simply
    // adds to y: the corner (4, 4) gives 4.5 for the first element and 3.5 for the second.
    const double xs[] = {0, 4, 4};
    const double ys[] = {0, 0, 4};
    for (int v = 0; v < 3; ++v) {
        text += Groups({{11, std::to_string(xs[v])}, {21, std::to_string(ys[v])}, {31, "0"}, {12, "1"}, {22, "0"},
                        {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}});
        for (int e = 0; e < 2; ++e) {
            text += Groups({{74, std::to_string(parameters)}, {41, e == 0 ? "0.5" : "-0.5"}});
            if (parameters == 2) {
                text += Groups({{41, "0"}});
            }
            text += Groups({{75, "0"}});
        }
    }
    return text;
}

// Reads the multiline without a style, with one and with two parameters per element, and then with
// a style that stands behind it in the file.
TEST_F(Import, MultilinesMakeOneGraphicPerElementAndTakeTheirStyle) {
    auto g = Entities(Mline(1), 1);
    ASSERT_EQ(g.size(), 1u);
    auto elements = Children(g[0]);
    ASSERT_EQ(elements.size(), 2u);
    ExpectPoints(elements[0], {{0, 0.5, 0}, {4, 0.5, 0}, {4, 4.5, 0}});
    EXPECT_EQ(PensOf(elements[0]), (std::vector<int>{1, 0, 1}));

    g = Entities(Mline(2), 1);
    ASSERT_EQ(g.size(), 1u);
    elements = Children(g[0]);
    ASSERT_EQ(elements.size(), 2u);
    // Two parameters give two points per vertex, here at the same place because the second is 0.
    // The first of a pair is reached with the pen down and the second with the pen up, so the line
    // still runs from vertex to vertex.
    EXPECT_EQ(PensOf(elements[1]), (std::vector<int>{1, 0, 1, 0, 1, 0}));
    ExpectPoints(elements[1], {{0, -0.5, 0}, {0, -0.5, 0}, {4, -0.5, 0}, {4, -0.5, 0}, {4, 3.5, 0}, {4, 3.5, 0}});

    // The style of the OBJECTS section: element colours and a fill drawn beneath them.
    IgnoreUnknown();
    // The style's name is written in lower case on purpose, as it has to match TWIN. Position
    // decides what a 62 means: before the first 49 it is the fill colour, after a 49 it is the
    // colour of that element.
    std::string objects = Section("OBJECTS", Groups({{0, "MLINESTYLE"}, {2, "twin"}, {70, "1"}, {62, "3"},
                                                     {71, "2"}, {49, "0.5"}, {62, "1"}, {6, "BYLAYER"},
                                                     {49, "-0.5"}, {62, "256"}, {6, "BYBLOCK"}}));
    Drawing* drawing = nullptr;
    ReadInto(drawing, Section("ENTITIES", Mline(1)) + objects + Eof(), 1);
    Finish();
    Table* blocks = BlocksFromDrawing(drawing);
    // The graphics are fetched again through the block of model space, after Finish, because the
    // style is read later than the multiline that uses it.
    auto styled = Children(BlockGetGraphic(blocks, BlocksFindBlock(blocks, "$MODEL_SPACE")));
    ASSERT_EQ(styled.size(), 1u);
    elements = Children(styled[0]);
    ASSERT_EQ(elements.size(), 3u);
    // The fill's outline takes the three vertices of both sides and then the first again: 2 x 3 +
    // 1 = 7. It comes first in the list, and so lies beneath the elements.
    EXPECT_EQ(GraphicVertexCount(elements[0], 0, 0xFFFF), 2u * 3u + 1u);
    EXPECT_EQ(GraphicGetBrushStyle(elements[0]), 1);
    EXPECT_EQ(elements[0]->closed, 1);
    EXPECT_EQ(GraphicGetPenColor(elements[1]), 255u); // colour 1, red
    EXPECT_EQ(GraphicGetPenStyle(elements[1]), LINESTYLE_BYLAYER);
    EXPECT_EQ(GraphicGetPenStyle(elements[2]), LINESTYLE_BYBLOCK);
    // Colour 256 is by layer, whatever the line style of the same element says.
    EXPECT_EQ(GraphicGetPenColor(elements[2]), static_cast<uint32_t>(-3));
}

// Texts.

struct TextCase {
    const char* what;
    std::vector<Group> groups;
    // The format code expected from the justification groups.
    uint16_t code;
    XYZ anchor;
    double cell;  // the box height
    double width; // 0: not checked
};

// Runs a table of texts through the import, each in a drawing of its own, and compares format
// code, anchor and box height.
TEST_F(Import, TextsTakeTheirJustificationHeightAndPoint) {
    const double third = 0.1; // of a 0.3 high text
    // The box is 4/3 of the text height, so 0.3 gives 0.4. An anchor on the baseline drops by a
    // third of the height: y 2 becomes 1.9. One in the middle drops by a sixth: with the capitals
    // centred on 3 the baseline is at 2.85, the box's bottom at 2.75 and its middle at 2.95. In
    // the turned MTEXT the same shift, 0.1 for height 0.6, points along x and gives 1.1.
    const TextCase cases[] = {
        {"baseline left", {{0, "TEXT"}, {1, "AB"}, {10, "1"}, {20, "2"}, {40, "0.3"}}, 8, {1, 1.9, 0}, 0.4, 0},
        {"center",
         {{0, "TEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "0.3"}, {72, "1"}, {11, "5"}, {21, "5"}},
         9,
         {5, 5 - third, 0},
         0.4,
         0},
        {"fit",
         {{0, "TEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "0.3"}, {72, "5"}, {11, "4"}, {21, "0"}},
         8,
         {0, -third, 0},
         0.4,
         4},
        {"middle right",
         {{0, "TEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "0.3"}, {72, "2"}, {73, "2"}, {11, "3"}, {21, "3"}},
         6,
         {3, 3 - 0.05, 0},
         0.4,
         0},
        {"top, vertical 7 as read",
         {{0, "TEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "0.3"}, {73, "7"}, {11, "2"}, {21, "2"}},
         8,
         {2, 2 - third, 0},
         0.4,
         0},
        {"style's last height", {{0, "TEXT"}, {1, "AB"}, {10, "0"}, {20, "0"}}, 8, {0, -0.2 / 3, 0}, 0.8 / 3, 0},
        {"mtext, two lines", {{0, "MTEXT"}, {1, "A\\PB"}, {10, "1"}, {20, "1"}, {40, "0.6"}}, 0, {1, 1, 0}, 1.8, 0},
        {"mtext, middle centre turned",
         {{0, "MTEXT"}, {1, "A"}, {10, "1"}, {20, "1"}, {40, "0.6"}, {71, "5"}, {11, "0"}, {21, "1"}},
         5,
         {1.1, 1, 0},
         0.8,
         0},
    };
    for (const TextCase& c : cases) {
        std::string body;
        // The groups are written one at a time and in table order, so the first one, group 0,
        // opens the record.
        for (const Group& group : c.groups) {
            body += Groups({group});
        }
        auto g = Entities(body, 1);
        ASSERT_EQ(g.size(), 1u) << c.what;
        ASSERT_EQ(g[0]->kind, GK_TEXT) << c.what;
        EXPECT_EQ(GraphicGetTextFormat(g[0]), c.code) << c.what;
        Vertex* anchor = GraphicVertexAt(g[0], 0);
        EXPECT_NEAR(anchor->x, c.anchor.x, 1e-9) << c.what;
        EXPECT_NEAR(anchor->y, c.anchor.y, 1e-9) << c.what;
        EXPECT_NEAR(TextGetH(g[0], nullptr), c.cell, 1e-9) << c.what;
        // The width is checked for the fit case, where the two points 4 apart set it.
        if (c.width > 0) {
            EXPECT_NEAR(TextGetW(g[0], nullptr), c.width, 1e-9) << c.what;
        }
        char text[16] = "";
        TextGetText(g[0], text, sizeof text);
        EXPECT_GT(std::strlen(text), 0u) << c.what;
    }
}

TEST_F(Import, TextWidthFactorsAndMissingStyles) {
    auto plain = Entities(Groups({{0, "TEXT"}, {1, "WIDE"}, {40, "1"}}), 1);
    auto narrow = Entities(Groups({{0, "TEXT"}, {1, "WIDE"}, {40, "1"}, {41, "0.5"}}), 1);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_GT(TextGetW(plain[0], nullptr), 0.0);
    // Both texts have the same letters and height, so the factor of 0.5 in group 41 must show as
    // exactly half the width, whatever the font measures.
    EXPECT_NEAR(TextGetW(narrow[0], nullptr), TextGetW(plain[0], nullptr) / 2, 1e-9);
    // A style the file does not have stops the import.
    Drawing* drawing = nullptr;
    ReadInto(drawing, EntitiesFile(Groups({{0, "TEXT"}, {1, "x"}, {7, "NOSUCH"}})));
    // The read's own result is not compared here; the context keeps the reason for the stop.
    EXPECT_EQ(context_->Status(), kStatusMissing);
}

// Dimensions.

std::string Dimension(int type, std::initializer_list<Group> more = {}) {
    // Every kind gets the same set of points, and each picks the ones it needs: 10 is (4, 1), 11
    // the text at (2, 1.5), 13 is (0, 0), 14 is (4, 0), 15 is (6, 0) and 16 is (3, 3), with a
    // leader length of 1 in group 40. Further groups are added at the end.
    std::string text = Groups({{0, "DIMENSION"}, {70, std::to_string(type)}, {10, "4"}, {20, "1"}, {11, "2"},
                               {21, "1.5"}, {13, "0"}, {23, "0"}, {14, "4"}, {24, "0"}, {15, "6"}, {25, "0"},
                               {16, "3"}, {26, "3"}, {40, "1"}});
    return text + Groups(more);
}

// Checks which method each dimension type gets and in which order its points are stored. The
// method must be loaded first, as its ID is what the entities are compared with.
TEST_F(Import, DimensionsBecomeDimensionEntities) {
    ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLIN"), 0) << "KDDIM32 did not load";
    struct Case {
        int type;
        const char* method;
        std::vector<XYZ> points;
    } cases[] = {
        {0, "KDW25DIMLIN", {{-1, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {2, 1.5, 0}, {2, 1.5, 0}}},
        {32, "KDW25DIMLIN", {{-1, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {2, 1.5, 0}, {2, 1.5, 0}}},
        {2, "KDW25DIMANG", {{6, 0, 0}, {4, 0, 0}, {6, 0, 0}, {3, 3, 0}, {2, 1.5, 0}, {2, 1.5, 0}}},
        {5, "KDW25DIMANG", {{6, 0, 0}, {4, 0, 0}, {0, 0, 0}, {4, 1, 0}, {2, 1.5, 0}, {2, 1.5, 0}}},
        {128 + 3, "KDW25DIMDIA", {{5, 0.5, 0}, {6, 0, 0}, {6 + 2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0}, {2, 1.5, 0}, {1, 0.75, 0}}},
        {4, "KDW25DIMRAD", {{4, 1, 0}, {6, 0, 0}, {6 + 2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0}, {2, 1.5, 0}, {2, 1.5, 0}}},
        {6 | 0x40, "KDW25DIMDAT", {{4, 1, 0}, {0, 0, 0}, {4, 0, 0}}},
    };
    for (const Case& c : cases) {
        auto g = Entities(Dimension(c.type), 1);
        ASSERT_EQ(g.size(), 1u) << c.type;
        EXPECT_EQ(g[0]->regenMethod, RegenMethodFromName(app_, c.method)) << c.type;
        ExpectPoints(g[0], c.points, 1e-12);
        Vertex* first = GraphicVertexAt(g[0], 0);
        Vertex* second = GraphicVertexAt(g[0], 1);
        // The low four bits of the type are the kind; 32, 64 and 128 are flags on top, so 131 is
        // kind 3. The mask keeps the pen bit and the upper four bits of the vertex flags. The pen
        // must be up at both vertices, and only kinds 0 and 1 start with 0x30.
        EXPECT_EQ(first->flags & 0xF1, (c.type & 0xF) <= 1 ? 0x30 : 0xF0) << c.type;
        EXPECT_EQ(second->flags & 0xF1, 0xF0) << c.type;
        EXPECT_EQ(g[0]->data, nullptr) << c.type;
    }
    // A radius whose centre is its point: the leader end is the centre.
    auto g = Entities(Groups({{0, "DIMENSION"}, {70, "4"}, {10, "1"}, {20, "1"}, {15, "1"}, {25, "1"}, {40, "2"}}), 1);
    ASSERT_EQ(g.size(), 1u);
    // Points 10 and 15 coincide, so there is no direction for the leader. The length of 2 is then
    // ignored and the end stays at (1, 1). The text point is absent from the file and reads as (0,
    // 0).
    ExpectPoints(g[0], {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}});
    // A kind this system does not have is left out and the import goes on.
    g = Entities(Dimension(7) + Groups({{0, "LINE"}, {11, "1"}}), 2);
    // The result 2 still counts the dimension that was left out. The one graphic that remains is
    // the line, as its empty method shows.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]->regenMethod, 0);
}

// Covers the text override and the style of a dimension, including a style name that the file does
// not define.
TEST_F(Import, DimensionTextsAndStyles) {
    auto g = Entities(Dimension(0, {{1, "<>"}}) + Dimension(0, {{1, "ABCDE"}}), 2);
    ASSERT_EQ(g.size(), 2u);
    // A text of <> stands for the measured value, so nothing is stored. Any other text becomes a
    // data block with its terminating zero: five letters make 6 bytes.
    EXPECT_EQ(g[0]->data, nullptr);
    ASSERT_NE(g[1]->data, nullptr);
    EXPECT_EQ(g[1]->dataSize, 6u);
    EXPECT_STREQ(static_cast<const char*>(g[1]->data), "ABCDE");

    // The style's variables become the dimension's properties.
    std::string styles = TablesOf(TableOf(
        "DIMSTYLE", Groups({{0, "DIMSTYLE"}, {2, "NARROW"}, {70, "0"}, {40, "2"}, {41, "0.25"}, {42, "0.1"},
                            {140, "0.3"}, {142, "0"}, {176, "0"}, {177, "256"}, {178, "1"}, {77, "1"}})));
    Drawing* drawing = nullptr;
    // The dimension names its style in lower case, while the table has it in capitals.
    g = ReadInto(drawing, styles + EntitiesFile(Dimension(0, {{3, "narrow"}})), 1);
    ASSERT_EQ(g.size(), 1u);
    const TableEntryID method = g[0]->regenMethod;
    // Property numbers are relative to a base that belongs to the loaded method, so it has to be
    // asked for and cannot be a constant.
    const auto base = static_cast<uint32_t>(RegenMethodGetBaseID(app_, method));
    // The type code must fit the variable that receives the value: 5 is used with a double, 19
    // with a 32-bit integer, and 18 further down with a 16-bit one. The starting values -1 and
    // 12345 would show up if a property were not written.
    auto real = [&](uint32_t number) {
        double value = -1;
        RegenMethodGetProperty(app_, method, g[0], base + number, 5, &value);
        return value;
    };
    auto integer = [&](uint32_t number) {
        uint32_t value = 12345;
        RegenMethodGetProperty(app_, method, g[0], base + number, 19, &value);
        return value;
    };
    // The values tell which style group went where: 40 into property 13, 41 into 2, 42 into 11 and
    // 140 into 31.
    EXPECT_DOUBLE_EQ(real(13), 2.0);
    EXPECT_DOUBLE_EQ(real(2), 0.25);
    EXPECT_DOUBLE_EQ(real(11), 0.1);
    EXPECT_DOUBLE_EQ(real(31), 0.3);
    // The three colours of the style go through the usual translation: 0 is by block, 256 by
    // layer, and 1 a colour from the import's table.
    EXPECT_EQ(integer(6), static_cast<uint32_t>(-4));
    EXPECT_EQ(integer(7), static_cast<uint32_t>(-3));
    EXPECT_EQ(integer(8), context_->ConvertedColour(1));
    EXPECT_EQ(integer(20), 1u);
    EXPECT_EQ(integer(29), 0u);

    // A style the file does not have stops the import.
    ReadInto(drawing, EntitiesFile(Dimension(0, {{3, "NOSUCH"}})));
    EXPECT_EQ(context_->Status(), kStatusMissing);
}

// Custom entities restored from their extended data.

std::string GraphicBlock(std::initializer_list<XYZ> points) {
    // Writes the common part of a custom entity's section: its info string and attributes, the
    // number of points, and then flags and position for each. The count must agree with the points
    // that follow. No z is written, so callers pass 0.
    std::string text = Groups({{1000, "info"}, {1070, "0"}, {1071, "-3"}, {1040, "1"}, {1040, "0"},
                               {1000, "CONTINUOUS"}, {1000, "0"}, {1071, std::to_string(points.size())}});
    for (const XYZ& p : points) {
        text += Groups({{1071, "49"}, {1010, std::to_string(p.x)}, {1020, std::to_string(p.y)}});
    }
    return text;
}

// Each case writes an entity with a section of extended data that names a method, and expects that
// method's entity back. The failing cases put a plain line behind the entity to show that the
// import went on.
TEST_F(Import, CustomEntitiesComeBackFromTheirSections) {
    // A point symbol: its own vertex, then the block's two.
    std::string point = Groups({{0, "POINT"}, {10, "1"}, {20, "1"}, {1001, "ACAD"}, {1000, "KDW30POINT"},
                                {1002, "{"}, {1070, "2"}, {1040, "1.5"}}) +
                        GraphicBlock({{1, 1, 0}, {1, 1, 0}}) + Groups({{1002, "}"}});
    auto g = Entities(point, 1);
    ASSERT_EQ(g.size(), 1u);
    // The POINT supplies one vertex of its own and the section two more.
    EXPECT_EQ(GraphicVertexCount(g[0], 0, 0xFFFF), 3u);
    // The section has been used up, so it must not stay behind as extended data. The test for an
    // empty list comes first, since front needs an element.
    EXPECT_TRUE(Children(g[0]).empty() || Children(g[0]).front()->kind != GK_EED);
    char info[16] = "";
    GraphicGetInfoString(g[0], info, sizeof info);
    EXPECT_STREQ(info, "info");
    // The section's type and size become the point method's two properties.
    const TableEntryID pointMethod = RegenMethodFromName(app_, "KDW30POINT");
    ASSERT_NE(pointMethod, 0) << "the point method KDPNT32 is built beside the filter";
    EXPECT_EQ(g[0]->regenMethod, pointMethod);
    const auto pointBase = static_cast<uint32_t>(RegenMethodGetBaseID(app_, pointMethod));
    uint16_t pointType = 0xFFFF;
    double pointSize = -1;
    // The group 1070 value 2 arrives as the 16-bit property 1, and the group 1040 value 1.5 as the
    // double property 2.
    RegenMethodGetProperty(app_, pointMethod, g[0], pointBase + 1, 18, &pointType);
    RegenMethodGetProperty(app_, pointMethod, g[0], pointBase + 2, 5, &pointSize);
    EXPECT_EQ(pointType, 2);
    EXPECT_DOUBLE_EQ(pointSize, 1.5);

    // A leader: its text becomes its data block; the drawn form in its anonymous block goes.
    std::string blocks = Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "*A1"}, {70, "1"}, {10, "0"}, {20, "0"},
                                                   {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}}));
    // Wraps a section's body in the insertion of *A1, with the braces that mark where the section
    // begins and ends.
    auto leader = [](const std::string& body) {
        return Groups({{0, "INSERT"}, {2, "*A1"}, {10, "0"}, {20, "0"}, {1001, "ACAD"}, {1000, "KDW25DIMLEAD"},
                       {1002, "{"}}) +
               body + Groups({{1002, "}"}});
    };
    Drawing* drawing = nullptr;
    g = ReadInto(drawing, blocks + EntitiesFile(leader(Groups({{1070, "6"}, {1000, "ABCDE"}}) +
                                                       GraphicBlock({{0, 0, 0}, {4, 2, 0}}))));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]->regenMethod, RegenMethodFromName(app_, "KDW25DIMLEAD"));
    // The insertion point adds no vertex here, unlike the vertex of the point symbol: the two come
    // from the section.
    EXPECT_EQ(GraphicVertexCount(g[0], 0, 0xFFFF), 2u);
    ASSERT_NE(g[0]->data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(g[0]->data), "ABCDE");
    Finish();
    // The block is looked up after Finish; by then the leader has replaced its drawn form and the
    // block must be gone.
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(drawing), "*A1"), 0);
    // A section that does not read leaves the entity out; the import goes on.
    g = ReadInto(drawing, blocks + EntitiesFile(leader(Groups({{1070, "6"}, {1071, "5"}})) +
                                                Groups({{0, "LINE"}, {11, "1"}})));
    ASSERT_EQ(g.size(), 1u);
    // The section has a 1071 where the text in group 1000 is expected. The one graphic left has no
    // method, so it is the line and not the leader.
    EXPECT_EQ(g[0]->regenMethod, 0);
    Finish();
    // A double line without its method installed keeps its drawn form as an insertion.
    std::string doubleLine = Groups({{0, "INSERT"}, {2, "*L1"}, {10, "0"}, {20, "0"}, {1001, "ACAD"},
                                     {1000, "KDW25DBLLINE"}, {1002, "{"}, {1040, "0.1"}, {1070, "0"},
                                     {1070, "1"}, {1070, "1"}}) +
                             GraphicBlock({{0, 0, 0}, {4, 0, 0}}) + Groups({{1070, "5"}, {1002, "}"}});
    std::string lineBlock = Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "*L1"}, {70, "1"}, {10, "0"}, {20, "0"},
                                                      {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}}));
    // The double-line method may or may not be installed, so both outcomes are tested. The marker
    // 5 at the end of the section matters only when the method is there to read it.
    if (RegenMethodFromName(app_, "KDW25DBLLINE") == 0) {
        g = ReadInto(drawing, lineBlock + EntitiesFile(doubleLine));
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0]->kind, GK_INSERT);
        Finish();
        // Here the block has to survive Finish, because the insertion that was kept still draws
        // it.
        EXPECT_EQ(Block("*L1", drawing).size(), 1u);
    } else {
        // With the method: a marker other than 2 or 3 leaves the double line out.
        g = ReadInto(drawing, lineBlock + EntitiesFile(doubleLine + Groups({{0, "LINE"}, {11, "1"}})));
        ASSERT_EQ(g.size(), 1u);
        // The double line is gone and the plain line behind it remains.
        EXPECT_EQ(g[0]->regenMethod, 0);
        Finish();
    }

    // A group: the anonymous block's contents in a group marked as one; "{" directly followed by "}".
    std::string groupBody = Groups({{0, "BLOCK"}, {2, "*G5"}, {70, "1"}, {10, "0"}, {20, "0"}, {0, "LINE"},
                                    {11, "1"}, {0, "CIRCLE"}, {40, "1"}, {0, "ENDBLK"}});
    std::string groupBlock = Section("BLOCKS", groupBody);
    std::string group = Groups({{0, "INSERT"}, {2, "*G5"}, {10, "0"}, {20, "0"}, {1001, "ACAD"},
                                {1000, "ACAD_KDW25GROUP"}, {1002, "{"}, {1002, "}"}});
    g = ReadInto(drawing, groupBlock + EntitiesFile(group));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]->kind, GK_GROUP);
    EXPECT_TRUE(prGraphicGetFlags(g[0]) & GF_SPECIAL_KIND);
    // The line and the circle of the block are now children of the group.
    EXPECT_EQ(Children(g[0]).size(), 2u);
    Finish();
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(drawing), "*G5"), 0); // the block went into the group

    // The group's insertion before its block (inside another block): the definition fills it.
    std::string outer = Groups({{0, "BLOCK"}, {2, "OUTER"}, {70, "0"}, {10, "0"}, {20, "0"}}) + group +
                        Groups({{0, "ENDBLK"}});
    // OUTER comes first in the section, so its insertion of *G5 is read while that block is still
    // undefined. Its contents can be looked at after Finish.
    g = ReadInto(drawing, Section("BLOCKS", outer + groupBody) + EntitiesFile(""));
    Finish();
    auto inOuter = Block("OUTER", drawing);
    ASSERT_EQ(inOuter.size(), 1u);
    EXPECT_EQ(Children(inOuter[0]).size(), 2u);

    // A brush fill on a circle.
    std::string circle = Groups({{0, "CIRCLE"}, {40, "1"}, {1001, "ACAD"}, {1000, "KDW25BRUSH"}, {1002, "{"},
                                 {1000, "Solid"}, {1071, "255"}, {1070, "1"}, {1002, "}"}});
    g = Entities(circle, 1);
    ASSERT_EQ(g.size(), 1u);
    // The section names the brush by its style name, followed by colour and winding; Solid is
    // style 1.
    EXPECT_EQ(GraphicGetBrushStyle(g[0]), 1);
    EXPECT_EQ(GraphicGetBrushColor(g[0]), 255u);
    EXPECT_EQ(GraphicGetBrushWinding(g[0]), 1);
    // A brush style the drawing does not have leaves the entity out.
    g = Entities(Groups({{0, "CIRCLE"}, {40, "1"}, {1001, "ACAD"}, {1000, "KDW25BRUSH"}, {1002, "{"},
                         {1000, "Nothing like it"}, {1070, "1"}, {1002, "}"}}),
                 1);
    // The circle is counted as read, hence the result 1, yet no graphic is made.
    EXPECT_TRUE(g.empty());
    // Foreign extended data stays with the entity.
    g = Entities(Groups({{0, "LINE"}, {11, "1"}, {1001, "OTHER"}, {1000, "NOT A SECTION"}, {1070, "3"}}), 1);
    ASSERT_EQ(g.size(), 1u);
    auto children = Children(g[0]);
    ASSERT_EQ(children.size(), 1u);
    // An application name the import does not know is no error: its data is kept as a child of the
    // line.
    EXPECT_EQ(children[0]->kind, GK_EED);
}

// Paper space and viewports.

std::string PaperViewport(int status, int id, double cx = 5, double cy = 4) {
    // Writes a paper viewport 4 wide and 2 high, with the model view in its extended data: view
    // centre (1, 1) and view height 4. A view height of 4 on a paper height of 2 makes a scale of
    // 0.5. The viewport with ID 1 stands for the whole sheet.
    return Groups({{0, "VIEWPORT"}, {67, "1"}, {10, std::to_string(cx)}, {20, std::to_string(cy)}, {30, "0"},
                   {40, "4"}, {41, "2"}, {68, std::to_string(status)}, {69, std::to_string(id)},
                   {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"}, {1070, "16"},
                   {1010, "0"}, {1020, "0"}, {1030, "0"},   // view target
                   {1010, "0"}, {1020, "0"}, {1030, "1"},   // view direction
                   {1040, "0"}, {1040, "4"},                // twist, view height
                   {1040, "1"}, {1040, "1"},                // view centre
                   {1002, "}"}});
}

// Reads the same viewports with the ModelSpace option on and off. On, they stay as views of the
// model space block; off, the model's line itself is moved and scaled onto the paper.
TEST_F(Import, PaperSpaceViewportsShowModelSpace) {
    std::string model = Groups({{0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"}});
    // ModelSpace on: each paper viewport's insertion, with its frame, lands in the drawing.
    Drawing* drawing = nullptr;
    ReadInto(drawing, EntitiesFile(PaperViewport(1, 1) + PaperViewport(1, 2) + PaperViewport(0, 3, 9, 4) + model), 4);
    Finish();
    auto root = Children(drawing->root);
    // Three viewports are read but two insertions made, since the overall one with ID 1 gets none.
    ASSERT_EQ(root.size(), 2u);
    for (Graphic* insertion : root) {
        ASSERT_EQ(insertion->kind, GK_INSERT);
        EXPECT_TRUE(InsertIsView(insertion));
        EXPECT_EQ(InsertGetBlockID(insertion), BlocksFindBlock(BlocksFromDrawing(drawing), "$MODEL_SPACE"));
        auto frame = Children(insertion);
        ASSERT_GE(frame.size(), 1u);
        // The frame is a closed rectangle: four corners and the first again.
        EXPECT_EQ(GraphicVertexCount(frame[0], 0, 0xFFFF), 5u);
        EXPECT_EQ(frame[0]->closed, 1);
    }
    EXPECT_TRUE(prGraphicGetFlags(root[0]) & GF_VISIBLE);
    EXPECT_FALSE(prGraphicGetFlags(root[1]) & GF_VISIBLE); // status 0: the viewport is off
    // The first carries the overall viewport's record; the visible area is the overall view's.
    auto first = Children(root[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]->kind, GK_DATA);
    EXPECT_EQ(first[1]->dataSize, kViewportImageSize);
    double xMin = 0, yMax = 0;
    TableGetNumericVarEx(drawing->variables, "$VPXMIN", &xMin);
    TableGetNumericVarEx(drawing->variables, "$VPYMAX", &yMax);
    // The view is 4 high and, with the sheet's proportion of 4 to 2, 8 wide. Around the centre (1,
    // 1) that gives 1 - 4 = -3 on the left and 1 + 2 = 3 at the top.
    EXPECT_NEAR(xMin, 1 - 2.0 * 4 / 2, kTolerance);
    EXPECT_NEAR(yMax, 1 + 4.0 / 2, kTolerance);

    // ModelSpace off: model space is drawn through the last viewport, view height 4 on paper
    // height 2, centred on the viewport's centre.
    SetOption("ModelSpace", "0");
    IgnoreUnknown(false);
    ReadInto(drawing, EntitiesFile(PaperViewport(1, 2) + PaperViewport(1, 3, 9, 4) + model), 3);
    Finish();
    root = Children(drawing->root);
    ASSERT_EQ(root.size(), 1u);
    // The line starts at (1, 1), the view centre, and so lands on the viewport's centre (9, 4).
    // Its end is 1 further on, which the scale of 0.5 turns into 9.5.
    ExpectPoints(root[0], {{9, 4, 0}, {9.5, 4, 0}});
    int32_t tileMode = 0;
    TableGetIntVarEx(drawing->variables, "$TILEMODE", &tileMode);
    EXPECT_EQ(tileMode, 1);
}

// Drawing variables, grid, paper and scale.

std::string Header(std::initializer_list<Group> groups) {
    return Section("HEADER", Groups(groups));
}

// Describes the active viewport: view centre (10, 20), grid steps 0.5 and 0.25, view height 8,
// width to height 2, a grid turned by 30 degrees and switched on. The argument is the snap style,
// 0 for a rectangular grid and 1 for an isometric one.
std::string ActiveViewport(const char* snapStyle) {
    return TablesOf(TableOf("VPORT", Groups({{0, "VPORT"}, {2, "*ACTIVE"}, {70, "0"}, {12, "10"}, {22, "20"},
                                             {15, "0.5"}, {25, "0.25"}, {40, "8"}, {41, "2"}, {50, "30"},
                                             {76, "1"}, {77, snapStyle}})));
}

// Reads one header and viewport twice, with the system variables taken over and then left alone.
// The grid and the visible area come from the viewport table, so they are looked at apart from the
// header's variables.
TEST_F(Import, HeaderVariablesAndTheActiveViewport) {
    std::string header = Header({{9, "$CECOLOR"}, {62, "256"}, {9, "$DIMCLRD"}, {70, "0"}, {9, "$DIMALTF"},
                                 {40, "25.4"}, {9, "$QTEXTMODE"}, {70, "1"}, {9, "$LTSCALE"}, {40, "3"},
                                 {9, "$LIMMAX"}, {10, "12"}, {20, "9"}, {9, "$GRIDMODE"}, {70, "1"}});
    std::string file = header + ActiveViewport("0") + EntitiesFile("");
    Drawing* drawing = NewDrawing();
    // Set before the read so that the test can see bits being kept: 6 must become 7, with the
    // lowest bit added and the other two untouched.
    TableSetIntVarEx(drawing->variables, "$REGENMODE", 6);
    ASSERT_GE(ReadText(file, drawing), 0);
    Finish();
    Table* v = drawing->variables;
    int32_t integer = 0;
    double real = 0;
    Vertex point{};
    EXPECT_TRUE(TableGetIntVarEx(v, "$CECOLOR", &integer));
    // Colour variables are translated like entity colours, 256 to -3 and below 0 to -4.
    EXPECT_EQ(integer, -3);
    TableGetIntVarEx(v, "$DIMCLRD", &integer);
    EXPECT_EQ(integer, -4);
    TableGetIntVarEx(v, "$DIMALTF", &integer);
    // The header holds 25.4, but the drawing's variable is an integer and keeps 25.
    EXPECT_EQ(integer, 25);
    TableGetIntVarEx(v, "$REGENMODE", &integer);
    EXPECT_EQ(integer, 7);
    TableGetNumericVarEx(v, "$LTSCALE", &real);
    EXPECT_DOUBLE_EQ(real, 3.0);
    // The active viewport's grid and visible area.
    TableGetIntVarEx(v, "$GRIDS", &integer);
    EXPECT_EQ(integer, 1);
    TableGetIntVarEx(v, "$GRIDTYPE", &integer);
    EXPECT_EQ(integer, 0);
    TableGetVertexVarEx(v, "$GRIDORTHOSTEP", &point);
    EXPECT_DOUBLE_EQ(point.x, 0.5);
    EXPECT_DOUBLE_EQ(point.y, 0.25);
    TableGetNumericVarEx(v, "$GRIDORTHOBASEANG", &real);
    EXPECT_DOUBLE_EQ(real, 30.0);
    TableGetNumericVarEx(v, "$VPXMIN", &real);
    // Half the view's width is 8 x 2 / 2 = 8, so the left edge is at 2. The top is half the height
    // above the centre, at 24.
    EXPECT_DOUBLE_EQ(real, 10 - 8.0 * 2 / 2);
    TableGetNumericVarEx(v, "$VPYMAX", &real);
    EXPECT_DOUBLE_EQ(real, 20 + 8.0 / 2);

    // OverwriteSysVars clear: no header variable, yet the isometric grid of the viewport.
    SetOption("OverwriteSysVars", "0");
    IgnoreUnknown(false);
    drawing = NewDrawing();
    ASSERT_GE(ReadText(header + ActiveViewport("1") + EntitiesFile(""), drawing), 0);
    Finish();
    v = drawing->variables;
    TableGetNumericVarEx(v, "$LTSCALE", &real);
    // The header's 3 was not taken over; the new drawing keeps its 1.
    EXPECT_DOUBLE_EQ(real, 1.0);
    TableGetIntVarEx(v, "$GRIDTYPE", &integer);
    EXPECT_EQ(integer, 1);
    TableGetVertexVarEx(v, "$GRIDISOSTEP", &point);
    EXPECT_DOUBLE_EQ(point.x, 0.5);
    // The isometric grid has one step for both directions, the x step of 0.5. The 0.25 of the file
    // is not used.
    EXPECT_DOUBLE_EQ(point.y, 0.5);
}

// Checks the paper, the scale and the lower limit that Finish derives from the size of what was
// imported, and that an empty import changes none of the paper.
TEST_F(Import, PaperScaleAndLimitsFitTheImportedExtents) {
    // The paper is 11 by 8.5 at 254 units each, 2794 by 2159. A drawing of 100 x 50 lies across
    // it, and the tighter ratio wins: 11 / 100 = 0.11 against 8.5 / 50 = 0.17. The limits are
    // centred on the drawing: half of 11 / 0.11 is 50, so x starts at 50 - 50 = 0. The point has
    // no extent; it gets upright paper, scale 8.5 and limits centred on (4.25, 5.5), not on the
    // point.
    struct Case {
        const char* what;
        std::string entities;
        int32_t paperWidth, paperHeight;
        double scale;
        XYZ limitsMin;
    } cases[] = {
        {"100 x 50", Groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "50"}}), 2794, 2159, 0.11,
         {50 - 50, 25 - 2159 / (508 * 0.11), 0}},
        {"a point", Groups({{0, "LINE"}, {10, "3"}, {20, "3"}, {11, "3"}, {21, "3"}}), 2159, 2794, 8.5,
         {4.25 - 2159 / (508 * 8.5), 5.5 - 2794 / (508 * 8.5), 0}},
    };
    SetOption("ModelSpace", "0");
    IgnoreUnknown(false);
    for (const Case& c : cases) {
        Drawing* drawing = NewDrawing();
        ASSERT_GE(ReadText(ActiveViewport("0") + EntitiesFile(c.entities), drawing), 0) << c.what;
        Finish();
        int32_t width = 0, height = 0;
        DrawingGetPaperSize(drawing, &width, &height);
        EXPECT_EQ(width, c.paperWidth) << c.what;
        EXPECT_EQ(height, c.paperHeight) << c.what;
        Vertex factors{};
        // The scale is set by Finish, so it is read from the drawing after that call.
        DrawingGetScale(drawing, &factors);
        EXPECT_NEAR(factors.x, c.scale, 1e-6) << c.what;
        Vertex low{};
        TableGetVertexVarEx(drawing->variables, "$LIMMIN", &low);
        EXPECT_NEAR(low.x, c.limitsMin.x, 1e-4) << c.what;
        EXPECT_NEAR(low.y, c.limitsMin.y, 1e-4) << c.what;
    }
    // Nothing imported: the paper stays.
    Drawing* drawing = NewDrawing();
    int32_t width = 0, height = 0;
    // The size is noted before the read, so the test does not depend on the default paper of a new
    // drawing.
    DrawingGetPaperSize(drawing, &width, &height);
    ASSERT_GE(ReadText(EntitiesFile(""), drawing), 0);
    Finish();
    int32_t afterWidth = 0, afterHeight = 0;
    DrawingGetPaperSize(drawing, &afterWidth, &afterHeight);
    EXPECT_EQ(afterWidth, width);
    EXPECT_EQ(afterHeight, height);
}

} // namespace
} // namespace dxf::test
