/*
 * Checks how text is split into lines, measured, fitted into a box and drawn, first through plain
 * strings and then through text graphics on a viewport. Drawing goes to a RecordingContext, whose
 * recorded calls are compared with coordinates worked out by hand; one test uses a real image for
 * XOR drawing. The engine keeps its mapping, greeking size and last average character width
 * between calls. TextEngineSetup therefore comes before measuring or drawing directly with the
 * engine, and the average width is read right after the draw it belongs to.
 */
#include "kddb/TextEngine.h"

#include "TextInternal.h"
#include "ViewportInternal.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"
#include "platform/RecordingContext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Shared by the engine calls and the fonts built in the tests, so that both sides measure the same
// face.
constexpr const char* kFace = "Times New Roman";

// ---- lines ----

struct LinesCase {
    const char* text;
    int32_t count;
    std::vector<std::string> lines;
};

class TextLinesTest : public testing::TestWithParam<LinesCase> {};

// Reads the lines in two ways, by 1-based number from the start of the text and by a cursor moving
// through it, and expects the same result. The buffers begin as "junk", so an empty line passes
// only if a terminator was written. For a null text the list is empty and the cursor is not used.
TEST_P(TextLinesTest, CountsAndCopiesEachLine) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(kddb::TextCountLines(c.text), c.count);
    // Line by number and one line after the other give the same lines.
    const char* cursor = c.text;
    for (size_t n = 0; n < c.lines.size(); ++n) {
        char byNumber[64] = "junk";
        EXPECT_EQ(kddb::TextGetLine(c.text, byNumber, sizeof byNumber, static_cast<int32_t>(n + 1)),
                  static_cast<int32_t>(c.lines[n].size()));
        EXPECT_EQ(std::string(byNumber), c.lines[n]) << "line " << n + 1;
        char next[64] = "junk";
        kddb::TextNextLine(&cursor, next, sizeof next);
        EXPECT_EQ(std::string(next), c.lines[n]) << "next line " << n + 1;
    }
    if (c.text) {
        // Past the last line the cursor stays on the terminating NUL and the lines are empty.
        EXPECT_EQ(*cursor, '\0');
        char beyond[8] = "junk";
        kddb::TextNextLine(&cursor, beyond, sizeof beyond);
        EXPECT_STREQ(beyond, "");
        EXPECT_EQ(*cursor, '\0');
        kddb::TextGetLine(c.text, beyond, sizeof beyond, c.count + 1);
        EXPECT_STREQ(beyond, "");
    }
}

// Two break characters in a row, equal or mixed, make one break. So "a\r\rb" has two lines, and
// "a\r\r\rb" has three: a pair, then a single break with an empty line between. A break at the
// very end opens one more empty line, and an empty string is one line, while null has none.
INSTANTIATE_TEST_SUITE_P(
    Breaks, TextLinesTest,
    testing::Values(LinesCase{nullptr, 0, {}}, LinesCase{"", 1, {""}}, LinesCase{"ab", 1, {"ab"}},
                    LinesCase{"a\rb", 2, {"a", "b"}}, LinesCase{"a\nb", 2, {"a", "b"}},
                    LinesCase{"a\r\nb", 2, {"a", "b"}}, LinesCase{"a\n\rb", 2, {"a", "b"}},
                    LinesCase{"a\r\rb", 2, {"a", "b"}}, LinesCase{"a\n\nb", 2, {"a", "b"}},
                    LinesCase{"a\r\n\r\nb", 3, {"a", "", "b"}}, LinesCase{"a\r\r\rb", 3, {"a", "", "b"}},
                    LinesCase{"ab\n", 2, {"ab", ""}}, LinesCase{"\r\nb", 2, {"", "b"}},
                    LinesCase{"one\rtwo\nthree", 3, {"one", "two", "three"}}));

struct CutCase {
    // Buffer size with the terminating NUL included, so at most size - 1 characters of a line are
    // copied.
    int32_t size;
    std::vector<std::string> lines; // what TextNextLine gives, one call after the other
};

class TextCutLineTest : public testing::TestWithParam<CutCase> {};

// A line too long for the buffer loses its rest instead of continuing in the next call. With size
// 4, "abcdef" gives "abc", the cursor skips "def" and the break, and the next call gives "xy".
// Size 1 leaves room for the NUL alone, yet the cursor still advances by a whole line.
TEST_P(TextCutLineTest, CutLinesPassTheirRestOver) {
    const CutCase& c = GetParam();
    const char* text = "abcdef\r\nxy\nlast";
    const char* cursor = text;
    for (size_t n = 0; n < c.lines.size(); ++n) {
        char buffer[16] = "junkjunkjunk";
        int32_t copied = kddb::TextNextLine(&cursor, buffer, c.size);
        std::string expected = c.lines[n];
        EXPECT_EQ(copied, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(copied)), expected) << "line " << n + 1;
        EXPECT_EQ(buffer[copied], '\0');
        char byNumber[16] = "junkjunkjunk";
        kddb::TextGetLine(text, byNumber, c.size, static_cast<int32_t>(n + 1));
        EXPECT_EQ(std::string(byNumber), expected) << "line " << n + 1;
    }
    // Holds for a cut last line too: after "las" the cursor has also passed the "t".
    EXPECT_EQ(*cursor, '\0');
}

INSTANTIATE_TEST_SUITE_P(Buffers, TextCutLineTest,
                         testing::Values(CutCase{16, {"abcdef", "xy", "last"}},
                                         CutCase{4, {"abc", "xy", "las"}}, CutCase{2, {"a", "x", "l"}},
                                         CutCase{1, {"", "", ""}}));

// Bytes above 0x7F follow Windows code page 1252. 0xE0 becomes 0xC0, but 0xFF and 0x9A have
// capitals outside that pattern, at 0x9F and 0x8A. 0xF7 is the division sign and 0xDF has no
// capital in the code page, so both stay.
TEST(TextLinesTest, UpperCaseTakesTheWindowsLetters) {
    char text[] = "ab z\xE0\xF7\xFF\x9A\xDF";
    kddb::TextUpperCase(text);
    EXPECT_STREQ(text, "AB Z\xC0\xF7\x9F\x8A\xDF");
}

// ---- measures ----

TEST(TextEngineTest, SetupRefusesAMappingWithoutScale) {
    // A scale of 1e-8 counts as none. After the refusal the measures answer 0 instead of working
    // with an earlier mapping. The last call shows that a negative scale is accepted, as a flipped
    // y axis needs it.
    EXPECT_EQ(TextEngineSetup(0, 0, 1e-8, 1), 0);
    EXPECT_EQ(TextEngineHeightOf(2, 0, "a"), 0.0);
    EXPECT_EQ(TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "a", 0), 0.0);
    EXPECT_EQ(TextEngineSetup(5, 5, 2, -2), 1);
}

TEST(TextEngineTest, HeightOfCountsLinesAndSpacing) {
    ASSERT_EQ(TextEngineSetup(0, 0, 10, 10), 1);
    // Spacing stands between lines only: three lines of 2 and two gaps of 0.5 give 7. A single
    // line has no gap, and an empty string still takes one line.
    EXPECT_DOUBLE_EQ(TextEngineHeightOf(2, 0.5, "a\nb\r\nc"), 3 * 2 + 2 * 0.5);
    EXPECT_DOUBLE_EQ(TextEngineHeightOf(2, 0.5, "a"), 2.0);
    EXPECT_DOUBLE_EQ(TextEngineHeightOf(2, 0.5, ""), 2.0);
    EXPECT_EQ(TextEngineHeightOf(2, 0.5, nullptr), 0.0);
}

TEST(TextEngineTest, WidthOfIsTheWidestLineInDrawingUnits) {
    ASSERT_EQ(TextEngineSetup(0, 0, 100, 100), 1);
    double ab = TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "Ab", 0);
    double longer = TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "A longer line", 0);
    ASSERT_GT(ab, 0.0);
    EXPECT_GT(longer, ab);
    // Breaks split the string before measuring, so the longest line decides the width, not the sum
    // of all three.
    EXPECT_DOUBLE_EQ(TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "Ab\r\nA longer line\nAb", 0), longer);
    // The same as the platform measures the string in a font of that cell height (200 units).
    platform::LogFont logFont;
    logFont.height = 200;
    logFont.weight = 400;
    logFont.faceName = kFace;
    auto font = platform::RealizedFont::Create(logFont);
    ASSERT_TRUE(font);
    // The font is 200 units high because the line height 2 is multiplied by the scale 100;
    // dividing by 100 brings its width back to drawing units.
    EXPECT_DOUBLE_EQ(ab, font->Width("Ab", 2) / 100.0);
    // The angle does not change it; all caps measures capitals; the height scales it.
    EXPECT_DOUBLE_EQ(TextEngineWidthOf(2, 0.7, 0, 0, 0, kFace, 0, "Ab", 0), ab);
    EXPECT_DOUBLE_EQ(TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0x40, "ab", 0),
                     TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "AB", 0));
    // Only near equality is asked for, since the platform gives widths in whole units and the
    // larger font rounds differently.
    EXPECT_NEAR(TextEngineWidthOf(4, 0, 0, 0, 0, kFace, 0, "Ab", 0), 2 * ab, 0.02 * ab);
    EXPECT_EQ(TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, "", 0), 0.0);
    EXPECT_EQ(TextEngineWidthOf(2, 0, 0, 0, 0, kFace, 0, nullptr, 0), 0.0);
}

// The last argument turns on the fallback. Without it a failed measure is reported as false; with
// it the caller gets true and a size of 1 x 1, so later divisions by the size have no zero to
// meet.
TEST(TextEngineTest, MeasureFallsBackToOneByOne) {
    platform::TextSize size{7, 7};
    // Nothing to measure on: the plain measure fails, the fallback answers 1 x 1.
    EXPECT_FALSE(kddb::TextEngineMeasure(nullptr, "ab", 2, &size, false));
    EXPECT_TRUE(kddb::TextEngineMeasure(nullptr, "ab", 2, &size, true));
    EXPECT_EQ(size, (platform::TextSize{1, 1}));
    platform::InformationContext dc{platform::DeviceMetrics{}};
    ASSERT_EQ(TextEngineSetup(0, 0, 1, 1), 1);
    dc.SelectObject(kddb::TextEngineCreateFont(40, 0, kFace, 0));
    // An empty run has no width: it counts as 1 x 1.
    EXPECT_FALSE(kddb::TextEngineMeasure(&dc, "", 0, &size, false) && size.cx > 0);
    EXPECT_TRUE(kddb::TextEngineMeasure(&dc, "", 0, &size, true));
    EXPECT_EQ(size, (platform::TextSize{1, 1}));
    ASSERT_TRUE(kddb::TextEngineMeasure(&dc, "AB", 2, &size, false));
    // At scale 1 the font made for a height of 40 has to measure exactly 40 high.
    EXPECT_EQ(size.cy, 40);
}

// ---- drawing in a box ----

// Mapping of the drawing tests: logical x = 2x, logical y = 200 - 2y.
constexpr double kOriginY = 100.0;
// Used with a minus sign for y, because drawing y grows upward and logical y downward. The point
// (10, 80) used below lands on (20, 40).
constexpr double kScale = 2.0;

struct Drawn {
    std::vector<platform::RecordedCall> texts;
    std::vector<platform::RecordedCall> lines; // MoveTo and LineTo
};

// Splits the recorded calls into text and line calls, keeping their order within each list. Other
// calls are passed over, so selecting fonts or pens does not affect the counts.
Drawn Collect(const platform::RecordingContext& dc) {
    Drawn drawn;
    for (const platform::RecordedCall& call : dc.Calls()) {
        if (call.name == "TextOut") {
            drawn.texts.push_back(call);
        } else if (call.name == "MoveTo" || call.name == "LineTo") {
            drawn.lines.push_back(call);
        }
    }
    return drawn;
}

class TextDrawInBoxTest : public testing::Test {
protected:
    // Both settings outlast a test, and some tests here change them, so each test starts from the
    // same mapping and greeking size.
    void SetUp() override {
        ASSERT_EQ(TextEngineSetup(0, kOriginY, kScale, -kScale), 1);
        kddb::TextEngineSetGreekingSize(0.0);
    }
    // The width of a string in drawing units at the line height, in its natural width.
    static double Natural(const char* string, double lineHeight) {
        return TextEngineWidthOf(lineHeight, 0, 0, 0, 0, kFace, 0, string, 0);
    }
    // A font as the engine draws the lines: the cell height and the average width it ended with.
    static int32_t ExtentInDrawnFont(const char* string, int32_t cellHeight) {
        platform::LogFont logFont;
        logFont.height = cellHeight;
        // Taken from the most recent draw, so this helper must run before anything else is drawn.
        // The result is in logical units, unlike that of Natural.
        logFont.width = TextEngineGetAveWidth();
        logFont.weight = 400;
        logFont.faceName = kFace;
        auto font = platform::RealizedFont::Create(logFont);
        return font ? font->Width(string, std::char_traits<char>::length(string)) : 0;
    }
    static int32_t NaturalAveWidth(int32_t cellHeight) {
        platform::LogFont logFont;
        // The width stays unset, which lets the platform choose the natural one. The fitting test
        // divides by the result to see how far the engine stretched the font.
        logFont.height = cellHeight;
        logFont.weight = 400;
        logFont.faceName = kFace;
        auto font = platform::RealizedFont::Create(logFont);
        return font ? font->Metrics().aveCharWidth : 0;
    }
    platform::RecordingContext dc_;
};

TEST_F(TextDrawInBoxTest, AlignsEachLineLeftCentreOrRight) {
    // A box 300 x 60 logical units at (20, 40): two lines of 30; the first line fills the box.
    const char* string = "Wide first line\nab";
    // Left end of each line, indexed by alignment code and then by line.
    int32_t x[3][2] = {};
    for (uint16_t code : {0, 1, 2}) {
        dc_.Clear();
        TextEngineDrawInBox(&dc_, 10, 80, 150, 30, 0, 0, 0, 0, kFace, 0, string, code, nullptr);
        Drawn drawn = Collect(dc_);
        ASSERT_EQ(drawn.texts.size(), 2u) << "code " << code;
        EXPECT_TRUE(drawn.lines.empty());
        EXPECT_EQ(drawn.texts[0].text, "Wide first line");
        EXPECT_EQ(drawn.texts[1].text, "ab");
        EXPECT_EQ(drawn.texts[0].args[1], 40);
        EXPECT_EQ(drawn.texts[1].args[1], 70);
        x[code][0] = drawn.texts[0].args[0];
        x[code][1] = drawn.texts[1].args[0];
        // The right edge lies at 2 * (10 + 150) = 320. A few units of play are left because the
        // fitted font has a whole-number average width.
        if (code == 2) {
            // The right-aligned short line ends at the right edge of the box.
            EXPECT_NEAR(x[code][1] + ExtentInDrawnFont("ab", 30), 320, 3);
        }
    }
    EXPECT_EQ(x[0][0], 20);
    EXPECT_EQ(x[0][1], 20);
    for (int code : {1, 2}) {
        EXPECT_NEAR(x[code][0], 20, 9) << "the widest line about fills the box";
    }
    EXPECT_GT(x[2][1] - x[0][1], 150);
    // Centring moves the short line by half the free space and right alignment by all of it, so
    // one shift is twice the other, within a unit of rounding.
    EXPECT_NEAR(x[2][1] - x[0][1], 2 * (x[1][1] - x[0][1]), 1);
}

TEST_F(TextDrawInBoxTest, FitsTheCharacterWidthToTheBox) {
    const char* string = "Ab cd\nAbcdef ghij";
    double natural = Natural(string, 15);
    ASSERT_GT(natural, 0);
    int32_t naturalAve = NaturalAveWidth(30);
    struct Fit {
        double factor;
        double lowest, highest; // of the average width over the natural one
    } fits[] = {{1.0, 1.0, 1.0}, {1.0 / 0.99, 1.0, 1.0}, {2.0, 1.9, 2.1}, {0.5, 0.45, 0.55}};
    // The box takes the natural width of the widest line times each factor. At 2.0 and 0.5 the
    // character width must follow the box, while a line filling at least 99 % of it keeps its
    // natural width, hence the exact ratio of 1.0 for the second case.
    for (const Fit& fit : fits) {
        double width = natural * fit.factor;
        if (fit.factor > 1.0 && fit.factor < 1.5) {
            // Exactly 99 %: natural width is drawn, nothing is refitted.
            while (natural < 0.99 * width) {
                // Multiplying by 1 / 0.99 and back by 0.99 can land just above the natural width.
                // Stepping down one representable value at a time puts the case on the right side
                // of the limit.
                width = std::nextafter(width, 0.0);
            }
        }
        dc_.Clear();
        TextEngineDrawInBox(&dc_, 10, 80, width, 30, 0, 0, 0, 0, kFace, 0, string, 0, nullptr);
        double ratio = double(TextEngineGetAveWidth()) / naturalAve;
        EXPECT_GE(ratio, fit.lowest) << "factor " << fit.factor;
        EXPECT_LE(ratio, fit.highest) << "factor " << fit.factor;
        // The widest line ends up about as wide as the box.
        double drawnWidest = ExtentInDrawnFont("Abcdef ghij", 30) / kScale;
        EXPECT_NEAR(drawnWidest, width, 0.05 * width) << "factor " << fit.factor;
    }
}

TEST_F(TextDrawInBoxTest, GreeksTextBelowFourLogicalUnits) {
    ASSERT_EQ(TextEngineSetup(0, 0, 1, -1), 1);
    // A line 3 units high is drawn as the box outline, one 5 units high as text.
    TextEngineDrawInBox(&dc_, 10, -20, 50, 3, 0, 0, 0, 0, kFace, 0, "Greek", 0, nullptr);
    Drawn greeked = Collect(dc_);
    EXPECT_TRUE(greeked.texts.empty());
    // One MoveTo and four LineTo, the last returning to the start. The box 50 x 3 at (10, 20)
    // gives the corners 60 and 23.
    ASSERT_EQ(greeked.lines.size(), 5u);
    std::vector<std::vector<int>> corners = {{10, 20}, {60, 20}, {60, 23}, {10, 23}, {10, 20}};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(greeked.lines[i].name, i == 0 ? "MoveTo" : "LineTo");
        EXPECT_EQ(greeked.lines[i].args, corners[i]) << "corner " << i;
    }
    dc_.Clear();
    TextEngineDrawInBox(&dc_, 10, -20, 50, 5, 0, 0, 0, 0, kFace, 0, "Greek", 0, nullptr);
    Drawn drawn = Collect(dc_);
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_TRUE(drawn.lines.empty());
    // A larger greeking size raises the limit.
    dc_.Clear();
    // The line of 5 that was drawn as text a moment ago now lies below the limit of 6 and is
    // greeked.
    kddb::TextEngineSetGreekingSize(6.0);
    TextEngineDrawInBox(&dc_, 10, -20, 50, 5, 0, 0, 0, 0, kFace, 0, "Greek", 0, nullptr);
    EXPECT_TRUE(Collect(dc_).texts.empty());
}

TEST_F(TextDrawInBoxTest, BoxStyleDrawsTheOutlineAlsoForAnEmptyString) {
    TextEngineDrawInBox(&dc_, 10, 80, 20, 10, 0, 0, 0, 0, kFace, 0x1000, "", 0, nullptr);
    Drawn drawn = Collect(dc_);
    ASSERT_EQ(drawn.lines.size(), 5u);
    EXPECT_EQ(drawn.lines[0].args, (std::vector<int>{20, 40}));
    // The third point is the corner opposite the start: 2 * (10 + 20) = 60 across and 40 + 2 * 10
    // = 60 down.
    EXPECT_EQ(drawn.lines[2].args, (std::vector<int>{60, 60}));
    // A text call for the empty string is allowed, provided it carries no characters.
    for (const platform::RecordedCall& text : drawn.texts) {
        EXPECT_EQ(text.text, "");
    }
    // Hidden text keeps the outline and draws no characters.
    dc_.Clear();
    TextEngineDrawInBox(&dc_, 10, 80, 20, 10, 0, 0, 0, 0, kFace, 0x1008, "Hidden", 0, nullptr);
    drawn = Collect(dc_);
    EXPECT_EQ(drawn.lines.size(), 5u);
    EXPECT_TRUE(drawn.texts.empty());
}

TEST_F(TextDrawInBoxTest, CaretStandsBehindTheLastLine) {
    // The box is exactly as wide as the widest line, so the font is not refitted and the natural
    // width of "ab" can be used to predict the caret.
    double width = Natural("Wide", 15);
    TextCaret caret{{7, 9}, -1, -1, -1, -1};
    // Passing a caret turns the call into a query: the same layout is worked out, but the result
    // goes into the caret and not to the context. The owner values belong to the caller and must
    // come back untouched.
    TextEngineDrawInBox(&dc_, 10, 80, width, 30, 0, 0, 0, 0, kFace, 0, "Wide\nab", 0, &caret);
    EXPECT_TRUE(dc_.Calls().empty()) << "nothing is drawn";
    EXPECT_EQ(caret.owner[0], 7);
    EXPECT_EQ(caret.owner[1], 9);
    // One eighth of the line height after the end of "ab", spanning the second line.
    int32_t expectedX = 20 + static_cast<int32_t>((15.0 / 8.0 + Natural("ab", 15)) * kScale);
    EXPECT_NEAR(caret.endX, expectedX, 1);
    EXPECT_EQ(caret.startX, caret.endX);
    // The box spans 40 to 100 in logical y, so the second of its two lines runs from 70 to 100;
    // the caret starts at the bottom and ends at the top.
    EXPECT_EQ(caret.endY, 70);
    EXPECT_EQ(caret.startY, 100);

    // A zero height reports the corner; a height beyond 3200 logical units zeroes the caret.
    TextEngineDrawInBox(&dc_, 10, 80, width, 0, 0, 0, 0, 0, kFace, 0, "ab", 0, &caret);
    EXPECT_EQ(std::vector<int>({caret.startX, caret.startY, caret.endX, caret.endY}),
              std::vector<int>({20, 40, 20, 40}));
    // 1601 * 2 = 3202 logical units, just over the limit.
    TextEngineDrawInBox(&dc_, 10, 80, width, 1601, 0, 0, 0, 0, kFace, 0, "ab", 0, &caret);
    EXPECT_EQ(std::vector<int>({caret.startX, caret.startY, caret.endX, caret.endY}),
              std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(caret.owner[0], 7);
    EXPECT_TRUE(dc_.Calls().empty());
}

// XOR with the same pen colour twice gives back every pixel, provided both passes stroke exactly
// the same outlines. The copy is taken before the context draws into the image.
TEST(TextEngineXorTest, DrawingTwiceRestoresTheImage) {
    QImage image(160, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImage before = image.copy();
    platform::RasterContext dc(image);
    dc.SelectObject(platform::CreatePen(platform::PenStyle::Solid, 0, platform::Rgb(255, 255, 255)));
    dc.SetRop2(platform::RasterOp2::XorPen);
    ASSERT_EQ(TextEngineSetup(0, 0, 1, -1), 1);
    TextEngineDrawInBox(&dc, 5, -5, 150, 40, 0, 0, 0, 0, kFace, 0x100, "Ab\xE9", 0, nullptr);
    EXPECT_NE(image, before) << "the outlines are drawn";
    TextEngineDrawInBox(&dc, 5, -5, 150, 40, 0, 0, 0, 0, kFace, 0x100, "Ab\xE9", 0, nullptr);
    EXPECT_EQ(image, before);
}

// ---- text graphics ----

class TextDrawTest : public testing::Test {
protected:
    void SetUp() override {
        viewport_ = ViewportNewEx();
        ASSERT_NE(viewport_, nullptr);
        ViewportSetGDIStuff(viewport_, nullptr, &dc_, 1, 1);
        // Same mapping as in the box tests, but given axis by axis: origin and scale of x, then of
        // y. TextEngineSetup takes both origins first.
        ViewportResetCoeffs(viewport_, 0, kScale, kOriginY, -kScale);
        text_ = GraphicNewEx(GK_TEXT, nullptr, 1);
        Vertex p{};
        p.x = 10;
        p.y = 50;
        // The point is the lower left corner of the text: two lines of 15 above y = 50 put the top
        // at 80.
        ASSERT_EQ(TextSetVWHAEx(text_, &p, 0, 15, 0, "Text\nab"), 1);
    }
    void TearDown() override {
        GraphicDispose(&text_);
        ViewportDispose(&viewport_);
    }
    // Declared in the fixture so that it outlives the viewport, which is given its address in
    // SetUp and disposed in TearDown.
    platform::RecordingContext dc_;
    Viewport* viewport_ = nullptr;
    Graphic* text_ = nullptr;
};

TEST_F(TextDrawTest, DrawsTheGraphicInItsBox) {
    TextDraw(text_, nullptr, viewport_, nullptr);
    Drawn drawn = Collect(dc_);
    ASSERT_EQ(drawn.texts.size(), 2u);
    // Top-left corner (10, 80): logical (20, 40); the second line 30 units lower.
    EXPECT_EQ(drawn.texts[0].args, (std::vector<int>{20, 40}));
    EXPECT_EQ(drawn.texts[1].args, (std::vector<int>{20, 70}));
    EXPECT_EQ(drawn.texts[1].text, "ab");
}

TEST_F(TextDrawTest, XorPreviewStrokesTheOutlines) {
    viewport_->rop = 7;
    dc_.SetRop2(platform::RasterOp2::XorPen);
    TextDraw(text_, nullptr, viewport_, nullptr);
    EXPECT_EQ(dc_.Count("TextOut"), 0u);
    // A lower bound only, because letters such as "e" and "b" add an inner contour to the outer
    // one.
    EXPECT_GE(dc_.Count("Polyline"), 5u);
    for (const platform::RecordedCall& call : dc_.Calls()) {
        if (call.name == "Polyline") {
            // Arguments are x and y in turn, so four values are two points, the least needed to
            // compare the first with the last.
            ASSERT_GE(call.args.size(), 4u);
            // Each contour returns to its start.
            EXPECT_EQ(call.args[0], call.args[call.args.size() - 2]);
            EXPECT_EQ(call.args[1], call.args.back());
            EXPECT_EQ(call.rop, platform::RasterOp2::XorPen);
        }
    }
}

TEST_F(TextDrawTest, ReportsTheCaretThroughTheViewport) {
    TextCaret caret{};
    TextDraw(text_, nullptr, viewport_, &caret);
    EXPECT_TRUE(dc_.Calls().empty());
    EXPECT_EQ(caret.endY, 70);
    EXPECT_EQ(caret.startY, 100);
    EXPECT_GT(caret.endX, 20);
}

TEST_F(TextDrawTest, GreekTestFollowsTheLineHeightOnTheViewport) {
    // Without a graphic or a viewport there is no height to judge, and the answer is 1. With both,
    // a line of 15 at scale 2 is 30 units high and stays readable.
    EXPECT_EQ(TextIsGreek(nullptr, nullptr, viewport_), 1);
    EXPECT_EQ(TextIsGreek(text_, nullptr, nullptr), 1);
    EXPECT_EQ(TextIsGreek(text_, nullptr, viewport_), 0);
    // At a fifth of a logical unit per drawing unit, a line of 15 is 3 logical units high.
    ViewportResetCoeffs(viewport_, 0, 0.2, 0, -0.2);
    EXPECT_NE(TextIsGreek(text_, nullptr, viewport_), 0);
    TextDraw(text_, nullptr, viewport_, nullptr);
    EXPECT_EQ(dc_.Count("TextOut"), 0u);
    // The four sides of the greeked box, drawn in place of the text.
    EXPECT_EQ(dc_.Count("LineTo"), 4u);
}

} // namespace
