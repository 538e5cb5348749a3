/*
 * Checks the polylines TextOutLine makes from a text: a group with one filled polyline per drawn
 * character, plus bars for strike-out and a box outline where the style asks for them. The fixture
 * sets up a viewport on a recording context, builds texts and keeps the graphics for disposal. The
 * helpers flatten a group into children and a child into points, and CheckContours splits the
 * points at pen-up vertices. Expected shapes come from a table of glyph counts, the metrics of the
 * realized font, or a second outline of the same string.
 */
#include "kddb/TextOutline.h"

#include "Records.h"
#include "TextInternal.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"

#include "platform/Font.h"
#include "platform/RecordingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The texts, the glyph table check and BaseLine must use the same face, or their numbers would not
// belong together.
constexpr const char* kFace = "Times New Roman";

struct Pt {
    double x, y;
    uint16_t flags;
};

std::vector<Pt> VerticesOf(const Graphic* g) {
    std::vector<Pt> points;
    // The loop has no count to go by; it ends at the first index for which GraphicVertexAt answers
    // null.
    for (int32_t i = 0;; ++i) {
        const Vertex* v = GraphicVertexAt(g, i);
        if (!v) {
            break;
        }
        EXPECT_EQ(v->z, 0.0);
        points.push_back({v->x, v->y, v->flags});
    }
    return points;
}

std::vector<Graphic*> ChildrenOf(Graphic* group) {
    std::vector<Graphic*> children;
    // GraphicFirst and GraphicNext share this cursor, so both calls must get the same one for the
    // whole walk.
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(group, &cursor, 0, 0xFFFFFFFF); g;
         g = GraphicNext(group, &cursor, 0, 0xFFFFFFFF)) {
        children.push_back(g);
    }
    return children;
}

bool PenDown(const Pt& p) {
    return (p.flags & VF_PEN_DOWN) != 0;
}

// Every contour (a run from a pen-up vertex) ends where it started; a lone pen-up vertex goes back to
// the start of the first contour. Answers the number of contours.
int CheckContours(const std::vector<Pt>& points) {
    // Example with pen-up U and pen-down D: U D D U D D U gives contours at 0 and 3, and the lone
    // U at 6 is checked against point 0 but not counted, so the answer is 2. An empty list gives
    // 0.
    int contours = 0;
    size_t i = 0;
    while (i < points.size()) {
        EXPECT_FALSE(PenDown(points[i])) << "vertex " << i;
        EXPECT_EQ(points[i].flags & 0xF0, 0xF0);
        // Moves j to the next pen-up vertex or the end, so the contour is the range from i up to,
        // but not including, j.
        size_t j = i + 1;
        while (j < points.size() && PenDown(points[j])) {
            ++j;
        }
        if (j == i + 1) {
            // A lone pen-up vertex needs a contour before it to go back to, so it may not be the
            // first point.
            EXPECT_GT(i, 0u);
            EXPECT_DOUBLE_EQ(points[i].x, points[0].x);
            EXPECT_DOUBLE_EQ(points[i].y, points[0].y);
        } else {
            ++contours;
            EXPECT_DOUBLE_EQ(points[j - 1].x, points[i].x) << "contour from " << i;
            EXPECT_DOUBLE_EQ(points[j - 1].y, points[i].y) << "contour from " << i;
        }
        i = j;
    }
    return contours;
}

void ExpectFilledCharacter(Graphic* polyline) {
    // A character polyline has the same kind as the group that holds it; the closed mark and the
    // brush are what set it apart. The fill takes the pen's colour.
    EXPECT_EQ(polyline->kind, GK_GROUP);
    EXPECT_EQ(polyline->closed, 1);
    EXPECT_EQ(GraphicGetBrushStyle(polyline), 1);
    EXPECT_EQ(GraphicGetBrushColor(polyline), GraphicGetPenColor(polyline));
}

class TextOutlineTest : public testing::Test {
protected:
    void SetUp() override {
        viewport_ = ViewportNewEx();
        ASSERT_NE(viewport_, nullptr);
        // The viewport is given the address of dc_, a member of the fixture, which lives until
        // after TearDown has disposed of the viewport.
        ViewportSetGDIStuff(viewport_, nullptr, &dc_, 1, 1);
        // One unit maps to one device unit, with the y axis reversed. A later test changes the
        // last coefficient to 1 and expects the same outlines.
        ViewportResetCoeffs(viewport_, 0, 1, 0, -1);
    }
    void TearDown() override {
        // Holds both the texts and the outline groups. The children are not disposed of one by
        // one, so they must not be added to graphics_.
        for (Graphic* g : graphics_) {
            GraphicDispose(&g);
        }
        ViewportDispose(&viewport_);
    }
    // A text whose bottom-left corner is (x, y); width 0 takes the natural width.
    Graphic* Text(const char* string, uint16_t style, double width = 0, double angle = 0, double x = 10,
                  double y = 20, double lineHeight = 10) {
        Graphic* g = GraphicNewEx(GK_TEXT, nullptr, 1);
        graphics_.push_back(g);
        // Style and font are set before the box is built, because a width of 0 is replaced by the
        // natural width, which depends on both.
        GraphicSetTextStyle(g, style);
        GraphicSetTextFont(g, kFace);
        Vertex p{};
        p.x = x;
        p.y = y;
        EXPECT_EQ(TextSetVWHAEx(g, &p, width, lineHeight, angle, string), 1);
        return g;
    }
    Graphic* Outline(Graphic* text) {
        Graphic* group = TextOutLine(text, viewport_);
        // A null result is passed on but not stored, so a test has to check it before reading the
        // children.
        if (group) {
            graphics_.push_back(group);
        }
        return group;
    }
    platform::RecordingContext dc_;
    Viewport* viewport_ = nullptr;
    std::vector<Graphic*> graphics_;
};

// Contours and vertices expected for one glyph, the latter counted as VerticesOf returns them,
// with the lone pen-up points included.
struct GlyphCount {
    int contours = 0;
    int vertices = 0;
};

// The counts python3-fonttools gives for the glyphs of the face (see testdata/glyphs/README.md), or
// none when the face matched here is not the file they were made from.
std::map<char, GlyphCount> FonttoolsCounts(std::string* why) {
    std::ifstream in(std::string(KDW_TESTDATA_DIR) + "/glyphs/LiberationSerif-Regular.txt");
    std::string hash, word, file;
    uintmax_t size = 0;
    // The header must give four fields. The hash and the word are read just to reach the file name
    // and the size.
    if (!(in >> hash >> word >> file >> size)) {
        *why = "no glyph counts";
        return {};
    }
    platform::FontMatch match = platform::MatchFont(kFace, 400, false);
    std::error_code error;
    // The face matched here must agree in both name and size. If the size cannot be read,
    // file_size sets error and answers the largest value, which does not match, and the caller
    // skips.
    if (std::filesystem::path(match.file).filename() != file ||
        std::filesystem::file_size(match.file, error) != size) {
        *why = "the face is " + match.file + ", not the " + file + " the counts were made from";
        return {};
    }
    std::map<char, GlyphCount> counts;
    std::string line;
    // The first getline returns what is left of the header line after the size, usually an empty
    // string, which the test below drops like the comments.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int code = 0;
        GlyphCount count;
        // A line without three numbers adds no entry, so the test that uses the map checks that a
        // character is present before reading its counts.
        if (fields >> code >> count.contours >> count.vertices) {
            counts[static_cast<char>(code)] = count;
        }
    }
    return counts;
}

TEST_F(TextOutlineTest, GlyphPolylinesHoldTheFontsContours) {
    std::string why;
    std::map<char, GlyphCount> counts = FonttoolsCounts(&why);
    if (counts.empty()) {
        GTEST_SKIP() << why;
    }
    // The style is 0, so there are no bars or box, and child k belongs to character k of the
    // string.
    const char* string = "OAge8&iS";
    Graphic* text = Text(string, 0);
    Graphic* group = Outline(text);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, GK_GROUP);
    EXPECT_EQ(GraphicGetPenColor(group), GraphicGetPenColor(text));
    std::vector<Graphic*> children = ChildrenOf(group);
    ASSERT_EQ(children.size(), std::strlen(string));
    for (size_t k = 0; k < children.size(); ++k) {
        char c = string[k];
        // Must come before counts[c], which would otherwise insert an entry of zeros for a missing
        // character.
        ASSERT_EQ(counts.count(c), 1u) << c;
        ExpectFilledCharacter(children[k]);
        std::vector<Pt> points = VerticesOf(children[k]);
        EXPECT_EQ(static_cast<int>(points.size()), counts[c].vertices) << "character " << c;
        EXPECT_EQ(CheckContours(points), counts[c].contours) << "character " << c;
    }
}

TEST_F(TextOutlineTest, LetterOHasTwoContoursJoinedBackToTheFirst) {
    Graphic* text = Text("O", 0);
    Graphic* group = Outline(text);
    ASSERT_NE(group, nullptr);
    std::vector<Graphic*> children = ChildrenOf(group);
    ASSERT_EQ(children.size(), 1u);
    std::vector<Pt> points = VerticesOf(children[0]);
    ASSERT_GT(points.size(), 4u);
    EXPECT_EQ(CheckContours(points), 2);
    // After the inner contour the pen goes back, lifted, to the start of the outer one. This last
    // point is the lone vertex that CheckContours does not count.
    EXPECT_FALSE(PenDown(points.back()));
    EXPECT_DOUBLE_EQ(points.back().x, points.front().x);
    EXPECT_DOUBLE_EQ(points.back().y, points.front().y);
    // The letter stands in its box, above the base line's descent and below the top.
    for (const Pt& p : points) {
        EXPECT_GE(p.x, 10.0 - 1e-9);
        EXPECT_LE(p.x, 10.0 + TextGetW(text, nullptr) + 1e-3);
        EXPECT_GT(p.y, 20.0);
        EXPECT_LT(p.y, 30.0);
    }
}

// The base line of a line L high whose cell bottom is at y: the descent up from the bottom.
double BaseLine(double bottom, double lineHeight) {
    platform::LogFont logFont;
    logFont.height = 2048;
    logFont.weight = 400;
    logFont.faceName = kFace;
    auto font = platform::RealizedFont::Create(logFont);
    const platform::TextMetrics& m = font->Metrics();
    return bottom + lineHeight * m.descent / m.height;
}

TEST_F(TextOutlineTest, SpacesWithUnderlineGiveOneRectangleEach) {
    // A space has no glyph of its own, so the children found here come from the underline alone,
    // one for each of the three spaces.
    Graphic* text = Text("   ", 0x100);
    Graphic* group = Outline(text);
    ASSERT_NE(group, nullptr);
    std::vector<Graphic*> children = ChildrenOf(group);
    ASSERT_EQ(children.size(), 3u);
    double base = BaseLine(20, 10);
    // The first rectangle must begin at the text's left edge, x = 10, and each later one where the
    // one before it ended, which leaves no gaps.
    double previousRight = 10;
    for (Graphic* child : children) {
        ExpectFilledCharacter(child);
        std::vector<Pt> points = VerticesOf(child);
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(CheckContours(points), 1);
        // Points 0 and 2 are opposite corners of the five-point rectangle, so their smaller and
        // larger x are its sides, whichever way round it is drawn.
        double left = std::min(points[0].x, points[2].x), right = std::max(points[0].x, points[2].x);
        EXPECT_NEAR(left, previousRight, 1e-9) << "the rectangles follow each other";
        previousRight = right;
        for (const Pt& p : points) {
            EXPECT_LT(p.y, base) << "the underline lies below the base line";
            EXPECT_GT(p.y, 20.0) << "and inside the line's cell";
        }
    }
    // The box is the natural width, which the outlines take within the engine's fuzzy comparison.
    EXPECT_NEAR(previousRight, 10 + TextGetW(text, nullptr), 1e-3);
}

TEST_F(TextOutlineTest, StrikeOutGivesOneBarPerLine) {
    Graphic* text = Text("ab\ncd e", 0x4);
    Graphic* group = Outline(text);
    ASSERT_NE(group, nullptr);
    std::vector<Graphic*> children = ChildrenOf(group);
    // a, b, bar; c, d, e, bar (the space has no glyph).
    ASSERT_EQ(children.size(), 7u);
    // Each bar follows the characters of its own line, so the bars stand at index 2, after a and
    // b, and at index 6, after c, d and e.
    for (size_t barIndex : {2u, 6u}) {
        Graphic* bar = children[barIndex];
        ExpectFilledCharacter(bar);
        std::vector<Pt> points = VerticesOf(bar);
        ASSERT_EQ(points.size(), 5u);
        // The box starts at y = 20 and holds two lines of 10. The first line is the upper one, so
        // its cell begins at 30.
        double bottom = barIndex == 2 ? 30 : 20; // cell bottoms of the two lines
        double base = BaseLine(bottom, 10);
        for (const Pt& p : points) {
            EXPECT_GT(p.y, base) << "the bar lies above the base line";
            EXPECT_LT(p.y, bottom + 10);
        }
        EXPECT_NEAR(std::min(points[0].x, points[2].x), 10, 1e-9);
    }
    // The bar of the widest line spans the box.
    std::vector<Pt> last = VerticesOf(children[6]);
    // Which line is wider depends on the font, so the larger right edge is taken; the natural
    // width of the text is that of its widest line.
    double widest = std::max(VerticesOf(children[2])[2].x, last[2].x);
    EXPECT_NEAR(widest, 10 + TextGetW(text, nullptr), 1e-3);
}

struct Placement {
    double widthFactor; // of the natural width
    double angle;
};

// The fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface instead of TestWithParam, which would bring in a second Test base.
class TextOutlinePlacementTest : public TextOutlineTest, public testing::WithParamInterface<Placement> {};

TEST_P(TextOutlinePlacementTest, OutlinesStretchAndTurnAboutTheTopLeftCorner) {
    const Placement& c = GetParam();
    Graphic* natural = Text("Ox", 0);
    // The natural width is measured first, so that the factor describes the stretch that the
    // placed text really gets.
    double width = TextGetW(natural, nullptr);
    // Style 0x1000 adds the box outline as a last child, so the placed group has one child more
    // than the plain one.
    Graphic* placed = Text("Ox", 0x1000, width * c.widthFactor, c.angle);
    Graphic* plain = Outline(natural);
    Graphic* moved = Outline(placed);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(moved, nullptr);
    std::vector<Graphic*> a = ChildrenOf(plain);
    std::vector<Graphic*> b = ChildrenOf(moved);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 3u) << "two characters and the box";
    // The unturned text's top-left corner is (10, 30); the outlines move with the corner.
    double cs = std::cos(c.angle), sn = std::sin(c.angle);
    // The box turns about its bottom-left corner (10, 20), so the top left moves with the angle.
    // At 0.5 it is about (10 - 10 * 0.479, 20 + 10 * 0.878) = (5.21, 28.78).
    double cornerX = kddb::TextGetTopLeftX(placed, nullptr), cornerY = kddb::TextGetTopLeftY(placed, nullptr);
    for (size_t k = 0; k < a.size(); ++k) {
        std::vector<Pt> p = VerticesOf(a[k]);
        std::vector<Pt> q = VerticesOf(b[k]);
        ASSERT_EQ(p.size(), q.size());
        for (size_t i = 0; i < p.size(); ++i) {
            // Offsets from the plain text's top-left corner. The stretch applies to x alone and
            // comes before the turn: with factor 2 and no turn, a point at x = 13 ends up 6 to the
            // right of the corner.
            double dx = (p[i].x - 10) * c.widthFactor, dy = p[i].y - 30;
            // Within the fuzzy comparison that decides whether the natural outline is stretched.
            EXPECT_NEAR(q[i].x, cornerX + dx * cs - dy * sn, 1e-3) << k << ":" << i;
            EXPECT_NEAR(q[i].y, cornerY + dx * sn + dy * cs, 1e-3) << k << ":" << i;
            EXPECT_EQ(q[i].flags, p[i].flags);
        }
    }
    // The box outline: unfilled, its corners as the text's box, not stretched.
    Graphic* box = b[2];
    EXPECT_EQ(box->closed, 0);
    EXPECT_EQ(GraphicGetBrushStyle(box), 0);
    std::vector<Pt> corners = VerticesOf(box);
    ASSERT_EQ(corners.size(), 5u);
    // Pairs a point of the box outline with a vertex of the text: top left, top right, bottom
    // right, bottom left and back to the top left. This runs opposite to the text's own vertex
    // order, and only the first point is pen-up.
    for (auto [i, vertex] : {std::pair{0, 1}, {1, 4}, {2, 3}, {3, 2}, {4, 1}}) {
        const Vertex* v = GraphicVertexAt(placed, vertex);
        EXPECT_NEAR(corners[i].x, v->x, 1e-9) << "corner " << i;
        EXPECT_NEAR(corners[i].y, v->y, 1e-9) << "corner " << i;
        EXPECT_EQ(PenDown(corners[i]), i != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, TextOutlinePlacementTest,
                         testing::Values(Placement{1.0, 0.0}, Placement{2.0, 0.0}, Placement{0.5, 0.0},
                                         Placement{1.0, 0.5}, Placement{1.5, -2.0}));

TEST_F(TextOutlineTest, AnUpwardDeviceAxisGivesTheSameOutlines) {
    Graphic* text = Text("Ab", 0);
    // The first group stays in graphics_ until TearDown, so these child pointers remain valid
    // after the viewport changes and a second group is made.
    std::vector<Graphic*> down = ChildrenOf(Outline(text));
    ViewportResetCoeffs(viewport_, 0, 1, 0, 1);
    Graphic* up = Outline(text);
    ASSERT_NE(up, nullptr);
    std::vector<Graphic*> children = ChildrenOf(up);
    ASSERT_EQ(children.size(), down.size());
    ASSERT_EQ(children.size(), 2u);
    for (size_t k = 0; k < children.size(); ++k) {
        std::vector<Pt> p = VerticesOf(down[k]);
        std::vector<Pt> q = VerticesOf(children[k]);
        ASSERT_EQ(p.size(), q.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(q[i].x, p[i].x, 1e-9);
            EXPECT_NEAR(q[i].y, p[i].y, 1e-9);
        }
    }
}

TEST_F(TextOutlineTest, NoOutlineWithoutAMapping) {
    Graphic* text = Text("Ab", 0);
    // With every coefficient 0 there is no scale to work back from, and the answer is null. The
    // attach count must still be 0, so the refusal leaves the viewport unattached.
    ViewportResetCoeffs(viewport_, 0, 0, 0, 0);
    EXPECT_EQ(TextOutLine(text, viewport_), nullptr);
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
    // The mapping is restored, so the null answers that follow are due to their own arguments: no
    // text, no viewport, or a graphic that is not a text.
    ViewportResetCoeffs(viewport_, 0, 1, 0, -1);
    EXPECT_EQ(TextOutLine(nullptr, viewport_), nullptr);
    EXPECT_EQ(TextOutLine(text, nullptr), nullptr);
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
    graphics_.push_back(line);
    EXPECT_EQ(TextOutLine(line, viewport_), nullptr);
    // An empty text gives an empty group.
    Graphic* empty = Outline(Text("", 0, 5));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(ChildrenOf(empty).empty());
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
}

} // namespace
