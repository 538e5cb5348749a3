/*
 * Tests the metrics text built for graphics in a drawing, along with the area and perimeter
 * figures. The fixture opens an app on a temporary copy of an INI file, makes a drawing and gives
 * it an empty root group, under which helpers build lines, arcs and groups. Table-driven tests
 * give a builder and flags per row and compare the whole returned string; others cover selections,
 * short buffers, failed allocations and mirrored arcs. A graphic outside a drawing yields null
 * instead of a report, so the helpers attach each one before it is measured.
 */
#include "kddb/GraphicMetrics.h"

#include "Memory.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using kddb::test::TempFolder;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Members are public because the row builders reach them through a MetricsTest reference, which
// protected access would forbid from a derived class.
class MetricsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The app is opened on a copy in the temporary folder, so anything it might write there
        // leaves the shared test data alone.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        // A failed ASSERT here leaves SetUp and skips the test body, but GoogleTest still runs
        // TearDown.
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
    }
    void TearDown() override {
        // The drawing goes before the app it was made from. The root group is not disposed here,
        // since it was handed to the drawing.
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }

    // A kind-11 graphic through the points, placed in the drawing (or in the given parent).
    Graphic* Poly(std::initializer_list<std::pair<double, double>> points, Graphic* parent = nullptr) {
        // Points, lines, polylines and groups all share this kind. The report tells them apart by
        // content: one vertex gives Point, two give Line, other counts including none give
        // Polyline, and child graphics give Group of graphics.
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (auto [x, y] : points) {
            Vertex v{};
            v.x = x;
            v.y = y;
            GraphicVertexAdd(g, &v);
        }
        return GraphicAdd(parent ? parent : root_, g);
    }
    // Angles are in radians. Equal start and end angles, as in 0 and 0, are reported as a full
    // Circle rather than an empty arc.
    Graphic* Arc(double x, double y, double r, double start, double end) {
        Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
        ArcSetXYRSE(g, x, y, 0, r, start, end);
        return GraphicAdd(root_, g);
    }
    Graphic* Ellipse(double a, double b) {
        Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
        ArcSetXYRRSE(g, 0, 0, 0, a, b, 0, 2 * std::numbers::pi);
        return GraphicAdd(root_, g);
    }
    static std::string Report(Graphic* graphic, uint16_t flags, uint32_t filter = 0) {
        char* text = GraphicGetMetrics(graphic, filter, flags);
        // A null result becomes visible text, so a missing report fails the comparison with a
        // readable message instead of building a string from null.
        std::string result = text ? text : "(null)";
        // The caller owns the returned text, so it is copied into the result first and then
        // released.
        KDDBDispose(text);
        return result;
    }

    // Destroyed with the fixture, after TearDown has disposed the app that was opened on the file
    // inside it.
    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
};

constexpr uint16_t kTaggedDetail = METRICS_DETAIL_ALT | METRICS_TAGGED;
// Separated output starts with a bar and ends each name and value with one, which FieldOf relies
// on to cut out a single value.
constexpr uint16_t kPlainDetail = METRICS_DETAIL | METRICS_SEPARATED;

// Holds a builder rather than a finished graphic, because the tables are written before any
// graphic exists and each row needs the running test's drawing.
struct ReportCase {
    const char* what;
    std::function<Graphic*(MetricsTest&)> make;
    uint16_t flags;
    const char* expected;
};

class MetricsReportTest : public MetricsTest {
protected:
    void Check(const std::vector<ReportCase>& cases) {
        for (const ReportCase& c : cases) {
            // The rows of a table share one drawing, so earlier graphics stay in it; each report
            // covers only the graphic just built. EXPECT lets later rows run after a mismatch, and
            // the row's label says which one failed.
            EXPECT_EQ(Report(c.make(*this), c.flags), c.expected) << c.what;
        }
    }
    static Graphic* Line(MetricsTest& t) { return t.Poly({{0, 0}, {3, 4}}); }
    static Graphic* ClosedSquare(MetricsTest& t) { return t.Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}); }
    static Graphic* OpenSquare(MetricsTest& t) { return t.Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }
    static Graphic* Circle(MetricsTest& t) { return t.Arc(1, 2, 2, 0, 0); }
    // The sweep passes through zero: 350 to 10 degrees must count as 20, not as minus 340. With
    // radius 2 that is 0.349066 radians, so the length 2 * 0.349066 and the wedge 4 * 0.349066 / 2
    // both come to 0.698132.
    static Graphic* WrappedArc(MetricsTest& t) { return t.Arc(1, 2, 2, 350 * kDegree, 10 * kDegree); }
    static Graphic* Group(MetricsTest& t, const char* name) {
        Graphic* group = t.Poly({});
        t.Poly({{0, 0}, {1, 1}}, group);
        t.Poly({{0, 0}}, group);
        // The info string serves twice in a group's report, as Name and as Attribute. When empty,
        // Name shows a pair of quotes while Attribute stays blank.
        GraphicSetInfoString(group, name);
        return group;
    }
};

// Closing a polyline means repeating its first vertex. The closed square then reports Area and
// Perimeter, while the open one reports Length and its two end vertices.
TEST_F(MetricsReportTest, DefaultUnits) {
    Check({
        {"line, flags 0", Line, 0, "Line"},
        {"line, tagged name", Line, METRICS_TAGGED, "<txt>Line</txt>\r\n"},
        {"line, separated name", Line, METRICS_SEPARATED, "Line|"},
        {"line, tagged detail", Line, kTaggedDetail,
         "<gr3>\r\n<fld>Graphic Type</fld>\r\n<txt>Line</txt>\r\n"
         "<fld>Vertex</fld>\r\n<v3>0 in, 0 in</v3>\r\n<fld>Vertex</fld>\r\n<v3>3 in, 4 in</v3>\r\n"
         "<fld>Length</fld>\r\n<n>5 in</n>\r\n<fld>Angle</fld>\r\n<n>53.13</n>\r\n"
         "<fld>Attribute</fld>\r\n<par></par>\r\n</gr3>\r\n"},
        {"line in 3-D",
         [](MetricsTest& t) {
             Graphic* g = t.Poly({{0, 0}, {0, 0}});
             // Poly leaves z at 0, so height is set afterwards. One nonzero z makes both vertices
             // print three coordinates; the length becomes 2 and the angle stays 0, as x and y do
             // not change.
             GraphicVertexAt(g, 1)->z = 2;
             GraphicSetInfoString(g, "rail");
             return g;
         },
         kPlainDetail,
         "|Graphic Type|Line|Vertex|0 in, 0 in, 0 in|Vertex|0 in, 0 in, 2 in|Length|2 "
         "in|Angle|0|Attribute|rail|"},
        {"point",
         [](MetricsTest& t) {
             return t.Poly({{1.5, -2}});
         },
         kPlainDetail, "|Graphic Type|Point|Vertex|1.5 in, -2 in|Attribute||"},
        {"closed square", ClosedSquare, kPlainDetail,
         "|Graphic Type|Polyline|Vertices|5|Area|1|Perimeter|4 in|Attribute||"},
        {"open square", OpenSquare, kPlainDetail,
         "|Graphic Type|Polyline|Vertices|4|Length|3 in|Vertex|0 in, 0 in|Vertex|0 in, 1 in|Attribute||"},
        {"empty polyline", [](MetricsTest& t) { return t.Poly({}); }, kPlainDetail,
         "|Graphic Type|Polyline|Vertices|0|Attribute||"},
        {"circle", Circle, kTaggedDetail,
         "<gr3>\r\n<fld>Graphic Type</fld>\r\n<txt>Circle</txt>\r\n<fld>Center</fld>\r\n<v3>1 in, 2 "
         "in</v3>\r\n"
         "<fld>Radius</fld>\r\n<n>2</n>\r\n<fld>Circumference</fld>\r\n<n>12.566371</n>\r\n"
         "<fld>Area</fld>\r\n<n>12.566371</n>\r\n<fld>Attribute</fld>\r\n<par></par>\r\n</gr3>\r\n"},
        {"arc across zero", WrappedArc, kPlainDetail,
         "|Graphic Type|Arc|Center|1 in, 2 in|Radius|2|Start|350|End|10|Arc length|0.698132|"
         "Wedge area|0.698132|Attribute||"},
        {"ellipse", [](MetricsTest& t) { return t.Ellipse(2, 1); }, kPlainDetail,
         "|Graphic Type|Ellipse|Center|0 in, 0 in|Major Radius|2|Minor Radius|1|Circumference|9.688441|"
         "Area|6.283185|Attribute||"},
        {"named group, plain", [](MetricsTest& t) { return Group(t, "Doors"); }, METRICS_DETAIL,
         "Graphic TypeGroup of graphicsNameDoorsMembers2AttributeDoors"},
        {"unnamed group", [](MetricsTest& t) { return Group(t, ""); }, kTaggedDetail,
         "<gr3>\r\n<fld>Graphic Type</fld>\r\n<txt>Group of "
         "graphics</txt>\r\n<fld>Name</fld>\r\n<txt>\"\"</txt>\r\n"
         "<fld>Members</fld>\r\n<i>2</i>\r\n<fld>Attribute</fld>\r\n<par></par>\r\n</gr3>\r\n"},
        {"text",
         [](MetricsTest& t) {
             Graphic* g = GraphicAdd(t.root_, GraphicNewEx(GK_TEXT, nullptr, 1));
             GraphicSetInfoString(g, "Hello");
             return g;
         },
         kPlainDetail, "|Graphic Type|Text|Content|Hello|"},
    });
}

TEST_F(MetricsReportTest, OtherUnits) {
    Table* vars = drawing_->variables;
    // Units are read from the drawing's variable table, so they must be set before the reports are
    // made. The line's 53.130102 degrees becomes 53d7m48s: 0.130102 * 60 is 7.806 minutes, and
    // 0.806 * 60 is about 48 seconds. Radius, arc length and wedge area keep their plain numbers.
    UnitsSetLinearSystem(vars, LU_ARCHITECTURAL);
    UnitsSetAngularSystem(vars, AU_DMS);
    Check({
        {"line", Line, kPlainDetail,
         "|Graphic Type|Line|Vertex|0\", 0\"|Vertex|3\", 4\"|Length|5\"|Angle|53d7m48s|Attribute||"},
        {"open square", OpenSquare, kPlainDetail,
         "|Graphic Type|Polyline|Vertices|4|Length|3\"|Vertex|0\", 0\"|Vertex|0\", 1\"|Attribute||"},
        {"arc", WrappedArc, kPlainDetail,
         "|Graphic Type|Arc|Center|1\", 2\"|Radius|2|Start|350d0m0s|End|10d0m0s|Arc length|0.698132|"
         "Wedge area|0.698132|Attribute||"},
    });
}

TEST_F(MetricsTest, SelectionReports) {
    EXPECT_EQ(Report(root_, METRICS_SELECTION | METRICS_TAGGED, 5), "<hdr>No selection...</hdr>\r\n");
    std::vector<Graphic*> children;
    for (int i = 0; i < 10; ++i) {
        // The single circle at index 4 lets the later checks recognise which child was reported.
        children.push_back(i == 4 ? Arc(0, 0, 1, 0, 0) : Poly({{0, 0}, {1, 1}}));
    }
    EXPECT_EQ(Report(root_, METRICS_SELECTION | METRICS_SEPARATED, 5), "|No selection...|");
    // With exactly one graphic selected, the report describes that graphic instead of giving a
    // count.
    GraphicSetSelected(children[4], 1);
    EXPECT_EQ(Report(root_, METRICS_SELECTION, 5), "Circle");
    GraphicSetSelected(children[6], 1);
    GraphicSetSelected(children[8], 1);
    EXPECT_EQ(Report(root_, METRICS_SELECTION, 5), "3 of 10 selected:");
    EXPECT_EQ(Report(root_, METRICS_SELECTION | METRICS_TAGGED, 5), "<hdr>3 of 10 selected:</hdr>\r\n");
    // With several selected, this flag reports the first selected child, index 4, in place of the
    // count.
    EXPECT_EQ(Report(root_, METRICS_SELECTION | METRICS_FIRST_CHILD, 5), "Circle");
    // Child 0 is not selected, so clearing its normal state lowers only the total, from 10 to 9,
    // and leaves 3 selected.
    GraphicSetNormal(children[0], 0);
    EXPECT_EQ(Report(root_, METRICS_SELECTION, 5), "3 of 9 selected:");
}

TEST_F(MetricsTest, NoReportWithoutGraphicOrDrawing) {
    EXPECT_EQ(GraphicGetMetrics(nullptr, 0, 0), nullptr);
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    EXPECT_EQ(GraphicGetMetrics(loose, 0, kTaggedDetail), nullptr);
    // The loose graphic was never added to a drawing, so the test has to dispose it itself.
    GraphicDispose(&loose);
    Graphic* kind = GraphicAdd(root_, GraphicNewEx(GK_DATA, nullptr, 0));
    EXPECT_EQ(Report(kind, 0), "Data");
}

TEST_F(MetricsTest, TextIsCutToTheBuffer) {
    Graphic* line = Poly({{0, 0}, {3, 4}});
    const std::string full = Report(line, kPlainDetail);
    // The lengths cover room for the terminator alone, short cuts, one byte too few and an exact
    // fit. Length 7 keeps six characters, "|Graph", plus the terminator.
    for (int32_t length :
         {1, 2, 7, static_cast<int32_t>(full.size()), static_cast<int32_t>(full.size() + 1)}) {
        // Four guard characters past the stated length reveal a write beyond it.
        std::string buffer(static_cast<std::size_t>(length) + 4, '#');
        // The return value is the full text length without the terminator, however little fits, so
        // a caller can learn the size it needs.
        EXPECT_EQ(GraphicGetMetricsText(line, 0, kPlainDetail, buffer.data(), length),
                  static_cast<int32_t>(full.size()));
        std::size_t kept = std::min(full.size(), static_cast<std::size_t>(length - 1));
        EXPECT_EQ(std::string(buffer.c_str()), full.substr(0, kept)) << length;
        EXPECT_EQ(buffer.substr(static_cast<std::size_t>(length)), "####") << length;
    }
    char untouched = '#';
    // With length 0 nothing is written, not even a terminator, yet the length of "Line" is still
    // returned.
    EXPECT_EQ(GraphicGetMetricsText(line, 0, 0, &untouched, 0), 4);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(GraphicGetMetricsText(nullptr, 0, 0, &untouched, 1), 0);
    EXPECT_EQ(untouched, '\0');
}

TEST_F(MetricsTest, RunningOutOfMemoryKeepsThePartialReport) {
    Graphic* line = Poly({{0, 0}, {3, 4}});
    const std::string full = Report(line, kPlainDetail);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(GraphicGetMetrics(line, 0, kPlainDetail), nullptr);
    // Failing at 1 yields no text at all, whereas failing at 4 lets some text be built first, and
    // that part is returned.
    kddb::MemoryFailAllocation(4);
    char* partial = GraphicGetMetrics(line, 0, kPlainDetail);
    // Reset before the ASSERT, which may leave the test early, so the failure setting does not
    // carry over into TearDown.
    kddb::MemoryFailAllocation(0);
    ASSERT_NE(partial, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // partial text is a prefix of the full report.
    EXPECT_EQ(full.rfind(partial, 0), 0u);
    EXPECT_LT(std::strlen(partial), full.size());
    KDDBDispose(partial);
}

// The result is 1 from two points upward and 0 below that.
struct AreaCase {
    std::vector<std::pair<double, double>> points;
    int32_t result;
    double area;
    double perimeter;
};

// The 2 by 3 rectangle gives area 6 in either direction of travel, so the sign of the winding is
// dropped. Left open, it has area 0 and perimeter 2 + 3 + 2 = 7, with no closing side added.
TEST_F(MetricsTest, AreaAndPerimeter) {
    const AreaCase cases[] = {
        {{}, 0, 0, 0},
        {{{1, 1}}, 0, 0, 0},
        {{{0, 0}, {3, 4}}, 1, 0, 5},
        {{{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}}, 1, 6, 10},
        {{{0, 0}, {0, 3}, {2, 3}, {2, 0}, {0, 0}}, 1, 6, 10},
        {{{0, 0}, {2, 0}, {2, 3}, {0, 3}}, 1, 0, 7},
    };
    for (const AreaCase& c : cases) {
        Graphic* g = Poly({});
        for (auto [x, y] : c.points) {
            Vertex v{};
            v.x = x;
            v.y = y;
            GraphicVertexAdd(g, &v);
        }
        // Starting at -1 shows that both outputs are set to 0 even when the call returns 0.
        double area = -1;
        double perimeter = -1;
        EXPECT_EQ(GraphicGetAreaPerim(g, &area, &perimeter), c.result);
        EXPECT_DOUBLE_EQ(area, c.area);
        EXPECT_DOUBLE_EQ(perimeter, c.perimeter);
    }
    EXPECT_EQ(GraphicGetAreaPerim(nullptr, nullptr, nullptr), 0);
}

} // namespace

namespace {

// The text of one field in a plain detail report ("|Name|value|...").
std::string FieldOf(const std::string& report, const std::string& name) {
    // Matching the bars on both sides keeps a name from being found inside a longer one. For
    // "|Length|5 in|" the match is at 0, and skipping 6 + 2 characters lands on "5 in". The first
    // match wins when a name repeats.
    std::size_t at = report.find("|" + name + "|");
    if (at == std::string::npos) {
        return "";
    }
    at += name.size() + 2;
    return report.substr(at, report.find('|', at) - at);
}

TEST_F(MetricsTest, AMirroredArcKeepsItsLengthAndWedge) {
    Graphic* plain = Arc(0, 0, 1, 0, std::numbers::pi / 2);
    Graphic* mirrored = Arc(0, 0, 1, 0, std::numbers::pi / 2);
    // Scaling x by -1 mirrors the quarter arc without changing its size, so length and wedge must
    // match those of the plain one.
    Vertex* factors = VertexNewEx(-1, 1, 1);
    Matrix* mirror = MatrixScale(nullptr, factors, nullptr);
    GraphicTransform(mirrored, mirror, 0, 0);
    MatrixDispose(&mirror);
    VertexDispose(&factors);
    // Confirms that the transform really flipped the arc; otherwise the comparisons below would be
    // between two ordinary arcs.
    ASSERT_EQ(ArcIsFlipped(mirrored), 1);

    const std::string expected = Report(plain, kPlainDetail);
    const std::string report = Report(mirrored, kPlainDetail);
    EXPECT_EQ(FieldOf(report, "Arc length"), FieldOf(expected, "Arc length")) << report;
    EXPECT_EQ(FieldOf(report, "Wedge area"), FieldOf(expected, "Wedge area")) << report;
    // FieldOf returns an empty string for an absent field, so without this check two reports
    // lacking the field would compare as equal.
    EXPECT_FALSE(FieldOf(expected, "Arc length").empty()) << expected;
}

} // namespace
