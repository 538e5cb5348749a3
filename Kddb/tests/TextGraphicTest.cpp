/*
 * Checks how a text graphic builds, measures and repairs its six-vertex box. Vertex 0 is the
 * anchor, 1 to 4 run top left, bottom left, bottom right, top right, and 5 repeats 1 to close the
 * box. The tests build a text with TextSetVWHAEx, often displace single vertices by hand, then
 * call a getter or a resizing function and compare the corners. Getters called with a null matrix
 * may rewrite a mirrored or sheared box, so the order of reads matters in those tests. The calling
 * test disposes of the graphics it makes.
 */
#include "TextInternal.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used for scalar sizes and angles; ExpectNear compares points with the looser 1e-7.
constexpr double kEps = 1e-9;

// A plain copy of a position, so corners saved before a call can still be compared after the call
// has moved the vertices.
struct P3 {
    double x, y, z;
};

Graphic* NewText() {
    // The caller owns the result and must dispose of it. Tests write to vertices 0 to 5 straight
    // after this call, so the new text has to come with its full set.
    return GraphicNewEx(GK_TEXT, nullptr, 1);
}

Vertex At(double x, double y, double z = 0.0) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

P3 V(const Graphic* g, int i) {
    // The pointer is used without a null check, so i must name an existing vertex.
    const Vertex* v = GraphicVertexAt(g, i);
    return {v->x, v->y, v->z};
}

void Put(Graphic* g, int i, double x, double y) {
    VertexSet(GraphicVertexAt(g, i), x, y, 0.0);
}

void ExpectNear(P3 actual, P3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-7) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-7) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-7) << what;
}

// A text placed at the point with the given width, line height and angle.
Graphic* Placed(double x, double y, double width, double h, double angle, const char* string = "Ab") {
    // A failed build is reported by EXPECT and does not stop the test, so the caller still
    // receives the graphic and must dispose of it.
    Graphic* g = NewText();
    Vertex p = At(x, y);
    EXPECT_EQ(TextSetVWHAEx(g, &p, width, h, angle, string), 1);
    return g;
}

// One box to build and what should be read back. The lines field is the expected line count of the
// string, and readAngle differs from angle where the getter answers a reduced angle.
struct BoxCase {
    P3 point;
    double width, lineHeight, angle;
    const char* string;
    int lines;
    double readAngle;
};

class TextBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxTest, BuildsTheSixVertexBox) {
    const BoxCase& c = GetParam();
    Graphic* g = NewText();
    // The anchor is put away from the insertion point, to show that building the box leaves its x
    // and y alone and gives it the point's z.
    Put(g, 0, 7.0, -3.0);
    Vertex p = At(c.point.x, c.point.y, c.point.z);
    ASSERT_EQ(TextSetVWHAEx(g, &p, c.width, c.lineHeight, c.angle, c.string), 1);
    ASSERT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 6u);
    // The box is as high as its lines together: a line height of 1 with "A\r\nB" gives 2.
    double b = c.lineHeight * c.lines;
    double cs = std::cos(c.angle), sn = std::sin(c.angle);
    // The two sides of the box as vectors, with up a quarter turn counterclockwise from along. For
    // the second case, width 6, height 0.5 and angle pi/2, up is (-0.5, 0) and along is (0, 6).
    // From (3, 4) the top left is then (2.5, 4) and the bottom right (3, 10).
    P3 up{-b * sn, b * cs, 0}, along{c.width * cs, c.width * sn, 0};
    P3 pt = c.point;
    ExpectNear(V(g, 0), {7.0, -3.0, pt.z}, "anchor keeps its place");
    ExpectNear(V(g, 1), {pt.x + up.x, pt.y + up.y, pt.z}, "top left");
    ExpectNear(V(g, 2), pt, "insertion point");
    ExpectNear(V(g, 3), {pt.x + along.x, pt.y + along.y, pt.z}, "bottom right");
    ExpectNear(V(g, 4), {pt.x + along.x + up.x, pt.y + along.y + up.y, pt.z}, "top right");
    ExpectNear(V(g, 5), V(g, 1), "closing corner");
    // Only the bits in 0xF1 are compared. The anchor has none of them, vertex 1 opens the outline
    // without the lowest bit, and vertices 2 to 5 have that bit set.
    EXPECT_EQ(GraphicVertexAt(g, 0)->flags & 0xF1, 0);
    EXPECT_EQ(GraphicVertexAt(g, 1)->flags & 0xF1, 0x50);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(GraphicVertexAt(g, i)->flags & 0xF1, 0x51) << i;
    }
    // These reads take no matrix, so they could rewrite the box; a freshly built one is already
    // square and measures as it was given.
    EXPECT_NEAR(TextGetH(g, nullptr), b, kEps);
    EXPECT_NEAR(TextGetW(g, nullptr), c.width, kEps);
    EXPECT_NEAR(TextGetA(g, nullptr), c.readAngle, kEps);
    EXPECT_NEAR(kddb::TextGetLineHeight(g), c.lineHeight, kEps);
    EXPECT_EQ(prGraphicGetFlags(g) & GF_REGEN, 0u);
    GraphicDispose(&g);
}

// The cases cover turns into several quadrants, a non-zero z, and different line breaks. The last
// one shows that an empty string still takes one line and that an angle of 3 pi is read back as
// pi.
INSTANTIATE_TEST_SUITE_P(Cases, TextBoxTest,
                         testing::Values(BoxCase{{0, 0, 0}, 10, 2, 0, "Ab", 1, 0},
                                         BoxCase{{3, 4, 1.5}, 6, 0.5, kPi / 2, "Ab", 1, kPi / 2},
                                         BoxCase{{-2, 1, 0}, 4, 1, -3 * kPi / 4, "A\r\nB", 2, -3 * kPi / 4},
                                         BoxCase{{0, 0, 0}, 4, 1, kPi, "A\n\nB", 2, kPi},
                                         BoxCase{{1, 1, 0}, 3, 2, 0.25, "A\r\n\r\nB", 3, 0.25},
                                         BoxCase{{0, 0, 0}, 5, 1, 3 * kPi, "", 1, kPi}));

TEST(TextGraphicTest, CountsLinesWithJoinedBreaks) {
    // Two neighbouring break characters count as one break, whichever they are. So "A\n\nB" has
    // one break and 2 lines, "A\r\n\r\nB" has two and 3 lines, and "\r\r\r" is a pair plus a
    // single, again 3 lines. Null has no lines, but an empty string has one.
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{nullptr, 0},  {"", 1},       {"AB", 1},         {"A\rB", 2}, {"A\r\nB", 2},
                 {"A\n\rB", 2}, {"A\n\nB", 2}, {"A\r\n\r\nB", 3}, {"A\n", 2},  {"\r\r\r", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(kddb::TextCountLines(c.text), c.lines) << (c.text ? c.text : "null");
    }
}

TEST(TextGraphicTest, TooSmallLineHeightStoresTheStringOnly) {
    Graphic* g = Placed(1, 2, 5, 1, 0);
    Vertex p = At(9, 9);
    // A return of 0 does not mean that nothing changed: the string is replaced while the box stays
    // at its old place, not at (9, 9).
    EXPECT_EQ(TextSetVWHAEx(g, &p, 5, 1e-8, 0, "new"), 0);
    char text[16];
    TextGetText(g, text, sizeof text);
    EXPECT_STREQ(text, "new");
    ExpectNear(V(g, 2), {1, 2, 0}, "box unchanged");
    EXPECT_EQ(TextSetVWHAEx(nullptr, &p, 5, 1, 0, "x"), 0);
    GraphicDispose(&g);
}

TEST(TextGraphicTest, GettersAnswerZeroForOtherVertexCounts) {
    // Starts without vertices and gets two by hand, so there is no six-vertex box to measure. The
    // getters must answer 0, and the two setters must leave the points alone.
    Graphic* g = GraphicNewEx(GK_TEXT, nullptr, 0);
    Vertex v = At(1, 1);
    GraphicVertexAdd(g, &v);
    GraphicVertexAdd(g, &v);
    EXPECT_EQ(TextGetH(g, nullptr), 0.0);
    EXPECT_EQ(TextGetW(g, nullptr), 0.0);
    EXPECT_EQ(TextGetA(g, nullptr), 0.0);
    kddb::TextSetLineHeight(g, 3.0, 1);
    TextExternalJustify(g, 5);
    ExpectNear(V(g, 1), {1, 1, 0}, "untouched");
    // Building the box on it makes the six vertices.
    Vertex p = At(0, 0);
    EXPECT_EQ(TextSetVWHAEx(g, &p, 2, 1, 0, "x"), 1);
    EXPECT_NEAR(TextGetH(g, nullptr), 1.0, kEps);
    GraphicDispose(&g);
}

// A code and the point of the box it names, as fractions of the top side and of the left side. The
// low two bits choose across (0, 1, 2) and the next two choose down (0, 4, 8). Code 9 is 8 + 1,
// the centre of the bottom side.
struct JustifyCase {
    uint16_t code;
    double across; // 0 left, 0.5 centre, 1 right
    double down;   // 0 top, 0.5 middle, 1 bottom
};

class TextJustifyTest : public testing::TestWithParam<JustifyCase> {};

TEST_P(TextJustifyTest, PutsTheAnchorAtTheNamedPoint) {
    const JustifyCase& c = GetParam();
    Graphic* g = Placed(0, 0, 10, 2, 0.3);
    // The anchor is moved away from the box; justifying must bring the box to the anchor and not
    // the anchor to the box.
    Put(g, 0, 5, 7);
    TextExternalJustify(g, c.code);
    P3 v1 = V(g, 1), v2 = V(g, 2), v4 = V(g, 4);
    // Walks from the top left along the top side and then down the left side, which works for a
    // turned box too. For code 5 it goes half of each and ends at the centre.
    P3 named{v1.x + c.across * (v4.x - v1.x) + c.down * (v2.x - v1.x),
             v1.y + c.across * (v4.y - v1.y) + c.down * (v2.y - v1.y), 0};
    ExpectNear(named, {5, 7, 0}, "anchor");
    EXPECT_NEAR(TextGetW(g, nullptr), 10, kEps);
    EXPECT_NEAR(TextGetH(g, nullptr), 2, kEps);
    EXPECT_NEAR(TextGetA(g, nullptr), 0.3, kEps);
    GraphicDispose(&g);
}

// Code 0x1A has the same low four bits as 10, so it names the bottom right; the extra 0x10 does
// not change the placement.
INSTANTIATE_TEST_SUITE_P(Codes, TextJustifyTest,
                         testing::Values(JustifyCase{0, 0, 0}, JustifyCase{1, 0.5, 0}, JustifyCase{2, 1, 0},
                                         JustifyCase{4, 0, 0.5}, JustifyCase{5, 0.5, 0.5},
                                         JustifyCase{6, 1, 0.5}, JustifyCase{8, 0, 1}, JustifyCase{9, 0.5, 1},
                                         JustifyCase{0x1A, 1, 1}));

TEST(TextGraphicTest, JustifyWithAnUnknownCodeSquaresFromTheTopLeft) {
    Graphic* g = Placed(0, 0, 10, 2, 0);
    Put(g, 5, 0.5, 0.1); // a stray closing corner
    // Code 3 names no position across, so the box is rebuilt where it stands instead of being
    // moved to the anchor.
    TextExternalJustify(g, 3);
    ExpectNear(V(g, 1), {0, 2, 0}, "top left kept");
    ExpectNear(V(g, 2), {0, 0, 0}, "rebuilt");
    ExpectNear(V(g, 3), {10, 0, 0}, "rebuilt");
    GraphicDispose(&g);
}

TEST(TextGraphicTest, MirroredBoxIsTurnedBack) {
    Graphic* g = Placed(1, 1, 8, 2, 0.4);
    // A factor of -1 in y turns the box over: the vertex that was top left now lies below the one
    // that was bottom left.
    Vertex factors = At(1, -1, 1);
    Matrix* mirror = MatrixScale(nullptr, &factors, nullptr);
    GraphicTransform(g, mirror, 0, 0);
    // Both corners are saved before the first read without a matrix, because that read exchanges
    // them.
    P3 before1 = V(g, 1), before2 = V(g, 2);
    // Through a matrix the box is only measured.
    EXPECT_NEAR(TextGetH(g, mirror), 2, kEps);
    ExpectNear(V(g, 1), before1, "unchanged by a measured read");
    MatrixDispose(&mirror);

    EXPECT_NEAR(TextGetH(g, nullptr), 2, kEps);
    ExpectNear(V(g, 1), before2, "top and bottom exchanged");
    ExpectNear(V(g, 2), before1, "top and bottom exchanged");
    ExpectNear(V(g, 5), V(g, 1), "closing corner");
    P3 u{V(g, 1).x - V(g, 2).x, V(g, 1).y - V(g, 2).y, 0};
    P3 b{V(g, 3).x - V(g, 2).x, V(g, 3).y - V(g, 2).y, 0};
    // The cross product of up and along is negative for a box that is not mirrored: up (0, 1) and
    // along (1, 0) give 0 * 0 - 1 * 1 = -1.
    EXPECT_LT(u.x * b.y - u.y * b.x, 0.0);
    EXPECT_NEAR(TextGetH(g, nullptr), 2, kEps);
    GraphicDispose(&g);
}

TEST(TextGraphicTest, ShearedBoxIsSquaredThroughTheAnchor) {
    // The top side is pushed 2 to the right, so the left side runs from (0, 0) to (2, 5). Squaring
    // keeps the bottom direction, the width 10 and the height 5, and stands the left side upright
    // through the anchor, at x = 1.
    Graphic* g = Placed(0, 0, 10, 5, 0);
    Put(g, 1, 2, 5);
    Put(g, 5, 2, 5);
    Put(g, 4, 12, 5);
    Put(g, 0, 1, 2.5); // halfway down the slanted left side
    // This read does the squaring; the corners below are compared after it.
    EXPECT_NEAR(TextGetH(g, nullptr), 5, kEps);
    ExpectNear(V(g, 1), {1, 5, 0}, "top left");
    ExpectNear(V(g, 2), {1, 0, 0}, "bottom left");
    ExpectNear(V(g, 3), {11, 0, 0}, "bottom right");
    ExpectNear(V(g, 4), {11, 5, 0}, "top right");
    ExpectNear(V(g, 5), {1, 5, 0}, "closing corner");
    ExpectNear(V(g, 0), {1, 2.5, 0}, "anchor");
    GraphicDispose(&g);
}

TEST(TextGraphicTest, LineHeightResizesAboutTheAnchor) {
    // With uniform set, the width grows in step with the line height, from 4 to 12 when 1 becomes
    // 3; otherwise it stays 4.
    struct Case {
        int uniform;
        double width;
    } cases[] = {{1, 12}, {0, 4}};
    for (const Case& c : cases) {
        Graphic* g = Placed(2, 3, 4, 1, 0);
        Put(g, 0, 4, 3.5); // the centre
        kddb::TextSetLineHeight(g, 3, c.uniform);
        EXPECT_NEAR(TextGetH(g, nullptr), 3, kEps);
        EXPECT_NEAR(TextGetW(g, nullptr), c.width, kEps);
        ExpectNear(V(g, 0), {4, 3.5, 0}, "anchor");
        P3 v1 = V(g, 1), v3 = V(g, 3);
        // Vertices 1 and 3 are opposite corners, so their mean is the centre. In the uniform case
        // they are (-2, 5) and (10, 2), which gives (4, 3.5).
        EXPECT_NEAR((v1.y + v3.y) / 2, 3.5, kEps) << "still centred";
        EXPECT_NEAR((v1.x + v3.x) / 2, 4, kEps) << "still centred";
        GraphicDispose(&g);
    }
}

TEST(TextGraphicTest, NewTextOpensItsBoxBelowTheAnchor) {
    Graphic* g = NewText();
    Put(g, 0, 3, 4);
    // The box is collapsed onto the anchor, so it has no size or direction to scale from. The new
    // line height must then open it downwards from y = 4 to y = 3.
    for (int i = 1; i < 6; ++i) {
        Put(g, i, 3, 4);
    }
    GraphicSetInfoString(g, "");
    kddb::TextSetLineHeight(g, 1.0, 1);
    EXPECT_NEAR(V(g, 1).y, 4, kEps);
    EXPECT_NEAR(V(g, 2).y, 3, kEps);
    EXPECT_NEAR(TextGetH(g, nullptr), 1, kEps);
    GraphicDispose(&g);
}

TEST(TextGraphicTest, SetTextKeepsTheLineHeightAndTheBytes) {
    Graphic* g = Placed(0, 0, 6, 1.5, 0, "one");
    // Bytes above 0x7F and the line break must come back unchanged. The break makes two lines, so
    // the height doubles to 3.0 while the line height stays 1.5.
    const char* bytes = "Caf\xE9 \x80\xFF\r\nzwei";
    kddb::TextSetText(g, bytes);
    char read[64];
    TextGetText(g, read, sizeof read);
    EXPECT_EQ(std::string(read), std::string(bytes));
    EXPECT_NEAR(TextGetH(g, nullptr), 3.0, kEps);
    EXPECT_NEAR(kddb::TextGetLineHeight(g), 1.5, kEps);
    EXPECT_NEAR(V(g, 2).y, 0, kEps) << "the base stays where the anchor holds it";
    EXPECT_NEAR(TextGetW(g, nullptr), 6, kEps);
    GraphicDispose(&g);
}

TEST(TextGraphicTest, ZeroWidthTakesTheNaturalWidth) {
    // A new text has the default face.
    double natural = kddb::TextNaturalWidth(2.0, 0, "Times New Roman", 0, "Ab", 0);
    if (natural <= 0) {
        GTEST_SKIP() << "no font to measure with";
    }
    Graphic* g = Placed(0, 0, 0, 2, 0, "Ab");
    EXPECT_NEAR(TextGetW(g, nullptr), natural, kEps);
    // Giving the natural width outright must lead to the same six vertices as asking for it with
    // width 0.
    Graphic* h = Placed(0, 0, natural, 2, 0, "Ab");
    for (int i = 0; i < 6; ++i) {
        ExpectNear(V(g, i), V(h, i), "same box");
    }
    Vertex p = At(0, 0);
    TextSetVWHAEx(g, &p, 0, 2, 0, "Ab");
    ExpectNear(V(g, 3), V(h, 3), "a second call changes nothing");
    EXPECT_NEAR(TextGetXScale(g), 1.0, 1e-9);
    // The measure scales with the line height; bold is wider; all caps measures capitals.
    EXPECT_NEAR(kddb::TextNaturalWidth(4.0, 0, "Times New Roman", 0, "Ab", 0), 2 * natural, natural * 0.01);
    EXPECT_GT(kddb::TextNaturalWidth(2.0, 0, "Times New Roman", 0x2, "Ab", 0), natural);
    EXPECT_DOUBLE_EQ(kddb::TextNaturalWidth(2.0, 0, "Times New Roman", 0x40, "ab", 0),
                     kddb::TextNaturalWidth(2.0, 0, "Times New Roman", 0, "AB", 0));
    EXPECT_EQ(kddb::TextNaturalWidth(2.0, 0, "Times New Roman", 0, "", 0), 0.0);
    GraphicDispose(&g);
    GraphicDispose(&h);
}

TEST(TextGraphicTest, UpdateBoxKeepsTheWidthRatio) {
    double single = kddb::TextNaturalWidth(1.0, 0, "Arial", 0, "Ab", 0);
    if (single <= 0) {
        GTEST_SKIP() << "no font to measure with";
    }
    // Both boxes start 3 times as wide as "Ab" runs naturally, though the second text holds
    // "AbAb". The update must carry over that factor of 3, not the width itself.
    Graphic* previous = Placed(1, 1, 3 * single, 1, 0.5, "Ab");
    Graphic* text = Placed(1, 1, 3 * single, 1, 0.5, "AbAb");
    // The boxes were built with explicit widths, so setting the font afterwards leaves them as
    // they are; both texts need the face that single was measured in.
    GraphicSetTextFont(previous, "Arial");
    GraphicSetTextFont(text, "Arial");
    double ratio = kddb::TextNaturalWidth(1.0, 0, "Arial", 0, "AbAb", 0) / single;
    TextUpdateBox(text, previous);
    EXPECT_NEAR(TextGetW(text, nullptr), 3 * single * ratio, 1e-9);
    EXPECT_NEAR(TextGetA(text, nullptr), 0.5, 1e-9);
    ExpectNear(V(text, 1), V(previous, 1), "top left kept");
    EXPECT_NEAR(TextGetXScale(text), 3.0, 1e-9);
    GraphicDispose(&previous);
    GraphicDispose(&text);
}

TEST(TextGraphicTest, EmptyStringAndZeroWidthReadAsZero) {
    Graphic* g = Placed(0, 0, 5, 1, 0, "");
    // An empty string has a natural width of 0, so there is no ratio to form and the answer is 0.
    EXPECT_EQ(TextGetXScale(g), 0.0);
    // The bottom right corner falls on the bottom left one, which leaves a bottom side without a
    // direction to read an angle from.
    Put(g, 3, 0, 0);
    EXPECT_EQ(TextGetA(g, nullptr), 0.0);
    GraphicDispose(&g);
}

} // namespace
