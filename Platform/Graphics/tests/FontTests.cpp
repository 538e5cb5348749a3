// Faces, metrics, extents and native glyph outlines.
#include "TestSupport.h"

#include "platform/Font.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace platform {
namespace {

// Gives every test the same plain weight of 400, so that only face, height and width vary. The
// sign of the height is passed on untouched, since it chooses between character and cell height; a
// width of 0 leaves the characters at their natural width.
LogFont Face(const char* face, int height, int width = 0) {
    LogFont lf;
    lf.faceName = face;
    lf.height = height;
    lf.width = width;
    lf.weight = 400;
    return lf;
}

// Returns a fresh context on each call, so a font or mapping mode set in one test cannot leak into
// another.
InformationContext ScreenContext() {
    return InformationContext(DeviceMetrics{DeviceTechnology::RasterDisplay, 800, 600});
}

TEST(FontFaceTest, WindowsFacesResolveToTheirAliases) {
    struct Case {
        const char* face;
        const char* family;
    };
    // The upper-case entry checks that letter case does not matter, and the last one that a
    // family's own name resolves to itself.
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"ARIAL", "Liberation Sans"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"},
                          {"MS Sans Serif", "Liberation Sans"},
                          {"Liberation Mono", "Liberation Mono"}};
    for (const Case& c : cases) {
        FontMatch match = MatchFont(c.face, 400, false);
        ASSERT_TRUE(match) << c.face;
        EXPECT_EQ(match.family, c.family) << c.face;
        // An alias counts as exact too: the flag tells that the name was known, not that the
        // family found bears it. The unknown face at the end of the test must therefore clear it.
        EXPECT_TRUE(match.exact) << c.face;
        EXPECT_TRUE(match.trueType) << c.face;
    }
    FontMatch bold = MatchFont("Arial", 700, true);
    FontMatch regular = MatchFont("Arial", 400, false);
    EXPECT_NE(bold.file, regular.file);
    EXPECT_FALSE(MatchFont("No Such Face 123", 400, false).exact);
}

TEST(FontFaceTest, AFontOfAnotherFormatGivesWayToATrueTypeOne) {
    // The fonts of a machine with only the packages the program and its tests install: there
    // fontconfig's best "sans-serif" is an OpenType font with cubic outlines (Nimbus Sans).
    const std::string conf = ::testing::TempDir() + "kdw-fonts-" + std::to_string(getpid()) + ".conf";
    {
        // The stream lives in its own block, so that the file is flushed and closed before
        // fontconfig reads it.
        std::ofstream out(conf);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
               "<dir>/usr/share/fonts/truetype/liberation2</dir>\n"
               "<dir>/usr/share/fonts/opentype/urw-base35</dir>\n"
               "<dir>/usr/share/fonts/type1/urw-base35</dir>\n"
               "<cachedir>" << ::testing::TempDir() << "kdw-fc-cache</cachedir>\n"
               "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
    }
    // The variable has to be set before the reinitialization, which is when fontconfig loads its
    // configuration again.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
    FontMatch match = MatchFont("sans-serif", 400, false);
    ASSERT_TRUE(match);
    EXPECT_TRUE(match.trueType) << match.family << " " << match.file;
    // Its glyphs have outlines, so that text drawn with it shows.
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("sans-serif", -200)));
    GlyphOutline outline;
    GlyphMetrics gm;
    // The large character height of 200 is not essential; what counts is that the call succeeds
    // and leaves at least one contour, which a match without usable outlines would not.
    ASSERT_TRUE(dc.GetGlyphOutline('R', OutlineUnits::LogicalHeight, &gm, &outline));
    EXPECT_FALSE(outline.contours.empty());
    unsetenv("FONTCONFIG_FILE");
    std::remove(conf.c_str());
}

TEST(FontFaceTest, FamilyListAndTrueTypeTest) {
    std::vector<FontFamily> families = EnumFontFamilies();
    // Compares names with their exact case and returns a pointer into `families`, valid as long as
    // that vector is not changed. A missing name gives null, which is why an ASSERT_NE stands
    // before each dereference.
    auto find = [&](const char* name) -> const FontFamily* {
        for (const FontFamily& f : families) {
            if (f.name == name) {
                return &f;
            }
        }
        return nullptr;
    };
    ASSERT_NE(find("Liberation Sans"), nullptr);
    ASSERT_NE(find("Arial"), nullptr);
    EXPECT_TRUE(find("Arial")->trueType);
    ASSERT_NE(find("MS Sans Serif"), nullptr);
    // The list describes the face as asked for, whereas MatchFont describes the font that stands
    // in for it: there the same name yields a TrueType match.
    EXPECT_FALSE(find("MS Sans Serif")->trueType);
    // The order ignores case, so a caller that searches the list by bisection must compare the
    // same way.
    EXPECT_TRUE(
        std::is_sorted(families.begin(), families.end(), [](const FontFamily& a, const FontFamily& b) {
            return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
        }));
    EXPECT_TRUE(IsTrueTypeFace("times new roman"));
    EXPECT_TRUE(IsTrueTypeFace("Liberation Mono"));
    EXPECT_FALSE(IsTrueTypeFace("MS Sans Serif"));
    EXPECT_FALSE(IsTrueTypeFace("No Such Face 123"));
}

TEST(FontMetricsTest, TwelvePointArialIsPlausibleAndStable) {
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("Arial", -16))); // 12 points at 96 pixels per inch
    TextMetrics tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    // A negative height asks for the character height, which is the cell height without its
    // internal leading.
    EXPECT_EQ(tm.height - tm.internalLeading, 16);
    EXPECT_GE(tm.ascent, 13);
    EXPECT_LE(tm.ascent, 16);
    EXPECT_GE(tm.descent, 3);
    EXPECT_LE(tm.descent, 5);
    EXPECT_GE(tm.externalLeading, 0);
    EXPECT_LE(tm.externalLeading, 2);
    EXPECT_GE(tm.aveCharWidth, 6);
    EXPECT_LE(tm.aveCharWidth, 9);
    EXPECT_GT(tm.maxCharWidth, tm.aveCharWidth);
    // The context reports the family that was resolved, not the alias that was selected.
    EXPECT_EQ(dc.GetTextFace(), "Liberation Sans");

    // A second context with its own font object must measure the same, so the numbers depend on
    // the description of the font alone.
    InformationContext other = ScreenContext();
    other.SelectObject(CreateFontIndirect(Face("Arial", -16)));
    TextMetrics again;
    ASSERT_TRUE(other.GetTextMetrics(&again));
    EXPECT_EQ(again.height, tm.height);
    EXPECT_EQ(again.ascent, tm.ascent);
    EXPECT_EQ(again.aveCharWidth, tm.aveCharWidth);
    EXPECT_EQ(again.maxCharWidth, tm.maxCharWidth);
}

TEST(FontMetricsTest, HeightSignRuleAndScaling) {
    struct Case {
        int height;
        bool cell; // the height is the cell height, else the character height
    };
    // For -20 the cell height less internal leading must be about 20; for 20 the whole cell height
    // must be. One unit of rounding is allowed.
    for (const Case& c : {Case{-20, false}, Case{20, true}, Case{-100, false}, Case{100, true}}) {
        InformationContext dc = ScreenContext();
        dc.SelectObject(CreateFontIndirect(Face("Times New Roman", c.height)));
        TextMetrics tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        int measured = c.cell ? tm.height : tm.height - tm.internalLeading;
        EXPECT_NEAR(measured, std::abs(c.height), 1) << c.height;
        // Without internal leading both measures would be equal and the sign rule would go
        // untested.
        EXPECT_GT(tm.internalLeading, 0) << c.height;
    }
    // Logical units twice the pixel: the metrics come back in logical units.
    InformationContext mapped = ScreenContext();
    mapped.SetMapMode(MapMode::Anisotropic);
    // Two logical units make one pixel. The negative viewport extent turns the y axis upwards, yet
    // the metrics must stay positive.
    mapped.SetWindowExt(2, 2);
    mapped.SetViewportExt(1, -1);
    mapped.SelectObject(CreateFontIndirect(Face("Arial", -32)));
    TextMetrics tm;
    ASSERT_TRUE(mapped.GetTextMetrics(&tm));
    // The 32 logical units become an em of 16 pixels, and the results are scaled back by 2. One
    // pixel of rounding is thus two logical units, hence the tolerance.
    EXPECT_NEAR(tm.height - tm.internalLeading, 32, 2);
    ASSERT_NE(mapped.SelectedRealizedFont(), nullptr);
    EXPECT_DOUBLE_EQ(mapped.SelectedRealizedFont()->EmSize(), 16.0);
}

TEST(FontMetricsTest, ExtentGrowsWithTheTextAndAddsTheAdvances) {
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("Arial", -16)));
    TextMetrics tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    const char* text = "Hello, World";
    // Starts below zero so that the empty prefix, with an extent of 0, also passes the strict
    // comparison.
    int previous = -1;
    for (size_t n = 0; n <= std::strlen(text); ++n) {
        TextSize size;
        ASSERT_TRUE(dc.GetTextExtentPoint(text, n, &size));
        EXPECT_GT(size.cx, previous) << n;
        EXPECT_EQ(size.cy, tm.height);
        previous = size.cx;
    }
    int widths[256];
    ASSERT_TRUE(dc.GetCharWidth(0, 255, widths));
    int sum = 0;
    for (const char* p = text; *p; ++p) {
        // The cast keeps codes above 0x7F from becoming negative indexes where char is signed.
        sum += widths[static_cast<uint8_t>(*p)];
    }
    // After the loop `previous` holds the extent of the full text. Equality means that nothing,
    // such as kerning, is added between characters.
    EXPECT_EQ(sum, previous);
    EXPECT_GT(widths['W'], widths['i']);
    EXPECT_GT(widths[0x80], 0); // the euro sign of Windows-1252

    AbcWidth abc[3];
    ASSERT_TRUE(dc.GetCharABCWidths('A', 'C', abc));
    for (int i = 0; i < 3; ++i) {
        // The outer parts a and c may be negative where a glyph overhangs its cell, so only the
        // sum and the middle part b are checked.
        EXPECT_EQ(abc[i].a + abc[i].b + abc[i].c, widths['A' + i]);
        EXPECT_GT(abc[i].b, 0);
    }
    // Codes end at 255 and the range must not run backwards. Both bounds are inclusive, so 10 to
    // 300 would need 291 entries, more than `widths` holds.
    EXPECT_FALSE(dc.GetCharWidth(10, 300, widths));
    EXPECT_FALSE(dc.GetCharWidth(20, 10, widths));
}

TEST(FontMetricsTest, WidthStretchesTheCharacters) {
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("Arial", -40)));
    TextMetrics natural;
    TextSize naturalSize;
    ASSERT_TRUE(dc.GetTextMetrics(&natural));
    ASSERT_TRUE(dc.GetTextExtentPoint("Stretch me", 10, &naturalSize));
    // The width is given as an average character width, so twice the natural average must double
    // the text while the height stays as it was.
    dc.SelectObject(CreateFontIndirect(Face("Arial", -40, natural.aveCharWidth * 2)));
    TextMetrics wide;
    TextSize wideSize;
    ASSERT_TRUE(dc.GetTextMetrics(&wide));
    ASSERT_TRUE(dc.GetTextExtentPoint("Stretch me", 10, &wideSize));
    EXPECT_EQ(wide.aveCharWidth, natural.aveCharWidth * 2);
    EXPECT_EQ(wide.height, natural.height);
    EXPECT_NEAR(double(wideSize.cx) / naturalSize.cx, 2.0, 0.1);
}

TEST(GlyphOutlineTest, LetterOHasTwoQuadraticContours) {
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("Arial", -2048)));
    GlyphOutline outline;
    GlyphMetrics gm;
    ASSERT_TRUE(dc.GetGlyphOutline('O', OutlineUnits::LogicalHeight, &gm, &outline));
    ASSERT_EQ(outline.contours.size(), 2u);
    for (const GlyphContour& contour : outline.contours) {
        int splines = 0;
        for (const GlyphCurve& curve : contour.curves) {
            ASSERT_FALSE(curve.points.empty());
            if (curve.type == GlyphCurveType::QSpline) {
                ++splines;
                // The start point is kept in the contour, not in the curve, so a quadratic spline
                // needs at least a control point and an end point.
                EXPECT_GE(curve.points.size(), 2u);
            }
        }
        EXPECT_GT(splines, 0);
    }
    // Both contours lie inside the black box; the outer one is wider than the inner one.
    auto width = [](const GlyphContour& c) {
        int32_t lo = c.start.x, hi = c.start.x;
        for (const GlyphCurve& curve : c.curves) {
            for (const PointFx& p : curve.points) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        }
        return FixedToDouble(hi - lo);
    };
    double w0 = width(outline.contours[0]);
    double w1 = width(outline.contours[1]);
    EXPECT_LE(std::max(w0, w1), gm.blackBoxX + 1);
    // Taking the larger and the smaller width keeps the test independent of the order of the
    // contours.
    EXPECT_GT(std::max(w0, w1), 1.3 * std::min(w0, w1));
    EXPECT_GT(gm.glyphOrigin.y, 1000); // y grows upwards from the base line
    EXPECT_GT(gm.cellIncX, gm.blackBoxX);

    // An em of 2048 units is the face's design grid: both unit choices agree, on whole numbers.
    GlyphOutline design;
    ASSERT_TRUE(dc.GetGlyphOutline('O', OutlineUnits::FontUnits, nullptr, &design));
    ASSERT_EQ(design.contours.size(), 2u);
    EXPECT_EQ(design.contours[1].start, outline.contours[1].start);
    // Coordinates are 16.16 fixed point, so the low 16 bits are the fraction; zero means a whole
    // number.
    EXPECT_EQ(design.contours[0].start.x & 0xFFFF, 0);

    std::vector<uint8_t> native = EncodeGlyphOutline(outline);
    ASSERT_GE(native.size(), 32u);
    // Each contour starts with its own byte count, low byte first, and that count leads to the
    // next contour. The top byte is widened before the shift so that it cannot run into the sign
    // bit of an int.
    uint32_t first = native[0] | (native[1] << 8) | (native[2] << 16) | (uint32_t(native[3]) << 24);
    uint32_t type = native[4] | (native[5] << 8);
    EXPECT_EQ(type, 24u);
    ASSERT_LT(first, native.size());
    uint32_t second = native[first] | (native[first + 1] << 8) | (native[first + 2] << 16);
    // The two counts include their headers and must add up to the whole buffer, with no gap or
    // trailer.
    EXPECT_EQ(first + second, native.size());
}

TEST(GlyphOutlineTest, SpaceHasNoContours) {
    InformationContext dc = ScreenContext();
    dc.SelectObject(CreateFontIndirect(Face("Courier New", -100)));
    GlyphOutline outline;
    GlyphMetrics gm;
    // A blank glyph is a success with an empty outline, not a failure: it still advances the
    // position, and encodes to no bytes at all.
    ASSERT_TRUE(dc.GetGlyphOutline(' ', OutlineUnits::LogicalHeight, &gm, &outline));
    EXPECT_TRUE(outline.contours.empty());
    EXPECT_GT(gm.cellIncX, 0);
    EXPECT_TRUE(EncodeGlyphOutline(outline).empty());
}

TEST(FontTextTest, Cp1252MapsTheHighControlRange) {
    EXPECT_EQ(Cp1252ToUnicode('A'), U'A');
    EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), U'\u0178');
    // Windows-1252 assigns no character to 0x81, so the code passes through unchanged, as do those
    // outside 0x80 to 0x9F, such as 0xE9.
    EXPECT_EQ(Cp1252ToUnicode(0x81), char32_t(0x81));
    EXPECT_EQ(Cp1252ToUnicode(0xE9), U'\u00E9');
}

} // namespace
} // namespace platform
