// Text output on raster contexts: alignment, current position, background, rotation, bars, XOR.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace platform {
namespace {

using namespace test;

// The tests pass a negative height, which in the Windows font convention asks for the character
// height without internal leading. Escapement is in tenths of a degree, and orientation gets the
// same value so that the letters turn together with their base line.
LogFont Arial(int height, int escapement = 0) {
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = height;
    lf.escapement = escapement;
    lf.orientation = escapement;
    lf.weight = 400;
    return lf;
}

// The bounding box of the pixels that differ from `background` (empty when there are none).
Rect InkBox(const QImage& image, ColorRef background) {
    // The box starts inside out, so the first differing pixel sets all four edges through min and
    // max. Right and bottom are exclusive: a lone pixel at (3, 7) gives {3, 7, 4, 8}.
    Rect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (PixelAt(image, x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    // Without ink the box is still inside out, for example {200, 120, 0, 0}, so a plain empty Rect
    // is returned instead.
    return box.IsEmpty() ? Rect{} : box;
}

TEST(TextOutTest, AlignmentPlacesTheTextAroundTheReferencePoint) {
    struct Case {
        uint32_t align;
        const char* name;
    };
    const Case cases[] = {
        {kTextAlignLeft | kTextAlignTop, "left top"},
        {kTextAlignRight | kTextAlignBaseline, "right baseline"},
        {kTextAlignCenter | kTextAlignBottom, "center bottom"},
    };
    for (const Case& c : cases) {
        // A fresh image for each case keeps the ink of the previous alignment out of the measured
        // box.
        QImage image = MakeImage(200, 120, kWhite);
        RasterContext dc(image);
        dc.SelectObject(CreateFontIndirect(Arial(-20)));
        dc.SetBkMode(BackgroundMode::Transparent);
        dc.SetTextAlign(c.align);
        TextMetrics tm;
        TextSize size;
        // Metrics and extent describe the selected font, so they are taken after SelectObject and
        // serve to compute the expected position below.
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        ASSERT_TRUE(dc.GetTextExtentPoint("HHH", 3, &size));
        ASSERT_TRUE(dc.TextOut(100, 60, "HHH", 3));
        Rect ink = InkBox(image, kWhite);
        ASSERT_FALSE(ink.IsEmpty()) << c.name;
        // Capital H stands on the base line and reaches close to the ascent.
        int baseline = 60 + ((c.align & kTextAlignVerticalMask) == kTextAlignTop      ? tm.ascent
                             : (c.align & kTextAlignVerticalMask) == kTextAlignBottom ? -tm.descent
                                                                                      : 0);
        // The bottom edge is exclusive, so the lowest row of the H is baseline - 1.
        EXPECT_EQ(ink.bottom, baseline) << c.name;
        EXPECT_GE(ink.top, baseline - tm.ascent) << c.name;
        // With an extent of 44 the text cell would start at 100 for left, 56 for right and 78 for
        // center alignment.
        int left = 100 - ((c.align & kTextAlignHorizontalMask) == kTextAlignRight    ? size.cx
                          : (c.align & kTextAlignHorizontalMask) == kTextAlignCenter ? size.cx / 2
                                                                                     : 0);
        EXPECT_GE(ink.left, left) << c.name;
        // The 4 pixels of slack allow for the blank margin between the edge of the cell and the
        // stem of the H.
        EXPECT_LE(ink.left, left + 4) << c.name;
        EXPECT_LE(ink.right, left + size.cx) << c.name;
        EXPECT_GE(ink.right, left + size.cx - 4) << c.name;
    }
}

TEST(TextOutTest, UpdateCpDrawsAtAndMovesTheCurrentPosition) {
    QImage image = MakeImage(200, 60, kWhite);
    RasterContext dc(image);
    dc.SelectObject(CreateFontIndirect(Arial(-16)));
    dc.SetTextAlign(kTextAlignUpdateCp | kTextAlignBaseline);
    dc.MoveTo(10, 40);
    TextSize ab;
    ASSERT_TRUE(dc.GetTextExtentPoint("AB", 2, &ab));
    ASSERT_TRUE(dc.TextOut(150, 5, "AB", 2)); // the position given is not used
    // The text starts at (10, 40) and the position advances by the extent alone: an extent of 22
    // would give (32, 40).
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{10 + ab.cx, 40}));
    ASSERT_TRUE(dc.TextOut(0, 0, "CD", 2));
    Rect ink = InkBox(image, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.bottom, 40);
    // Ink beyond the extent of "AB" shows that "CD" continued from the moved position instead of
    // starting at 10 again.
    EXPECT_GT(ink.right, 10 + ab.cx + 4);
    // This patch, x 140 to 199 and y 0 to 19, surrounds the unused point (150, 5) and must stay
    // blank.
    EXPECT_EQ(CountPixels(image.copy(140, 0, 60, 20), kWhite), 60 * 20);
}

TEST(TextOutTest, BackgroundModeAndColours) {
    for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
        QImage image = MakeImage(120, 50, kWhite);
        RasterContext dc(image);
        dc.SelectObject(CreateFontIndirect(Arial(-20)));
        dc.SetBkMode(mode);
        // The background colour is set in both modes, so the transparent pass also shows that it
        // has no effect there.
        dc.SetBkColor(kRed);
        dc.SetTextColor(kBlue);
        TextSize size;
        ASSERT_TRUE(dc.GetTextExtentPoint("Text", 4, &size));
        ASSERT_TRUE(dc.TextOut(10, 10, "Text", 4));
        int blue = CountPixels(image, kBlue);
        int red = CountPixels(image, kRed);
        EXPECT_GT(blue, 40);
        if (mode == BackgroundMode::Opaque) {
            // The whole cell is painted: background and text fill it exactly.
            EXPECT_EQ(red + blue, size.cx * size.cy);
            EXPECT_EQ(InkBox(image, kWhite), (Rect{10, 10, 10 + size.cx, 10 + size.cy}));
        } else {
            EXPECT_EQ(red, 0);
            // Blue and white must add up to all 6000 pixels, so a blended edge colour from
            // antialiasing would fail here.
            EXPECT_EQ(blue + CountPixels(image, kWhite), 120 * 50);
        }
    }
}

TEST(TextOutTest, EscapementRotatesTheBaseLine) {
    for (int escapement : {0, 300, 900, 1350, 1800, 2700}) {
        // With the reference point in the centre there are 160 pixels in each direction, so one
        // image size serves every angle.
        QImage image = MakeImage(320, 320, kWhite);
        RasterContext dc(image);
        dc.SelectObject(CreateFontIndirect(Arial(-20, escapement)));
        dc.SetBkMode(BackgroundMode::Transparent);
        dc.SetTextAlign(kTextAlignBaseline);
        TextMetrics tm;
        TextSize size;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        ASSERT_TRUE(dc.GetTextExtentPoint("MMMMMMMM", 8, &size));
        ASSERT_TRUE(dc.TextOut(160, 160, "MMMMMMMM", 8));
        double a = escapement / 10.0 * M_PI / 180.0;
        // Along the base line (counter-clockwise on the screen) and up from it.
        double ux = std::cos(a), uy = -std::sin(a);
        // Screen y grows downwards, hence the negated terms. At 900 the base line direction is (0,
        // -1) and the up direction (-1, 0): the text climbs and the letter tops point left.
        double nx = -std::sin(a), ny = -std::cos(a);
        double minU = 1e9, maxU = -1e9, minN = 1e9, maxN = -1e9;
        int ink = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (PixelAt(image, x, y) == kWhite) {
                    continue;
                }
                ++ink;
                // Adding 0.5 measures from the centre of the pixel.
                double dx = x + 0.5 - 160, dy = y + 0.5 - 160;
                // The dot products turn the offset into a distance along the base line and a
                // height above it, so the same limits hold for every angle.
                double u = dx * ux + dy * uy, n = dx * nx + dy * ny;
                minU = std::min(minU, u);
                maxU = std::max(maxU, u);
                minN = std::min(minN, n);
                maxN = std::max(maxN, n);
            }
        }
        ASSERT_GT(ink, 100) << escapement;
        EXPECT_GE(minU, -1.5) << escapement;
        EXPECT_LE(maxU, size.cx + 1.5) << escapement;
        // The ink must span most of the extent along the expected direction; text drawn at a wrong
        // angle would project to a shorter span.
        EXPECT_GT(maxU - minU, 0.9 * size.cx) << escapement;
        EXPECT_GE(minN, -1.5) << escapement; // M has no descender
        EXPECT_LE(maxN, tm.ascent + 1.5) << escapement;
        EXPECT_GT(maxN, 0.5 * tm.ascent) << escapement;
    }
}

TEST(TextOutTest, UnderlineAndStrikeOutBars) {
    struct Case {
        bool underline;
        bool strikeOut;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        QImage image = MakeImage(120, 60, kWhite);
        RasterContext dc(image);
        LogFont lf = Arial(-30);
        lf.underline = c.underline;
        lf.strikeOut = c.strikeOut;
        dc.SelectObject(CreateFontIndirect(lf));
        dc.SetBkMode(BackgroundMode::Transparent);
        dc.SetTextAlign(kTextAlignBaseline);
        TextSize size;
        ASSERT_TRUE(dc.GetTextExtentPoint("    ", 4, &size));
        ASSERT_TRUE(dc.TextOut(10, 40, "    ", 4)); // spaces: only the bars have ink
        Rect ink = InkBox(image, kWhite);
        if (!c.underline && !c.strikeOut) {
            EXPECT_TRUE(ink.IsEmpty());
            // The checks below need a bar to measure.
            continue;
        }
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_EQ(ink.left, 10);
        EXPECT_EQ(ink.right, 10 + size.cx);
        EXPECT_LE(ink.Height(), 4);
        // The ink fills its bounding box completely, which makes the bar one solid black rectangle
        // without gaps between the spaces.
        EXPECT_EQ(CountPixels(image, kBlack), ink.Width() * ink.Height());
        if (c.underline) {
            EXPECT_GE(ink.top, 40); // below the base line
        } else {
            EXPECT_LE(ink.bottom, 40 - 5); // through the middle of the letters
        }
    }
}

TEST(TextOutTest, XorTextDrawnTwiceRestoresTheImage) {
    QImage image = MakeNoiseImage(160, 60);
    // A deep copy, so drawing into the image cannot alter the reference.
    const QImage original = image.copy();
    RasterContext dc(image);
    dc.SelectObject(CreateFontIndirect(Arial(-24, 150)));
    // XOR with the same colour twice cancels out: a red byte 0x12 becomes 0x47 with 0x55, and 0x12
    // again the second time.
    dc.SetRop2(RasterOp2::XorPen);
    dc.SetTextColor(Rgb(0x55, 0xAA, 0xFF));
    for (BackgroundMode mode : {BackgroundMode::Transparent, BackgroundMode::Opaque}) {
        dc.SetBkMode(mode);
        ASSERT_TRUE(dc.TextOut(10, 20, "XOR text", 8));
        // Without this check, a call that draws nothing would pass the restore test.
        EXPECT_NE(image, original);
        ASSERT_TRUE(dc.TextOut(10, 20, "XOR text", 8));
        EXPECT_EQ(image, original);
    }
}

TEST(TextOutTest, ExtTextOutOpaqueRectangleClippingAndSpacing) {
    QImage image = MakeImage(200, 60, kWhite);
    RasterContext dc(image);
    dc.SelectObject(CreateFontIndirect(Arial(-30)));
    dc.SetBkMode(BackgroundMode::Transparent);
    dc.SetBkColor(kGreen);
    Rect rect{20, 10, 60, 40};
    // The background mode is transparent, so the green fill comes from the opaque flag; the clip
    // flag keeps the wide text inside the rectangle.
    ASSERT_TRUE(dc.ExtTextOut(22, 12, kEtoOpaque | kEtoClipped, &rect, "WWWW", 4, nullptr));
    // The rectangle is green or text; nothing outside it changed.
    EXPECT_EQ(InkBox(image, kWhite), rect);
    EXPECT_GT(CountPixels(image, kBlack), 20);
    EXPECT_EQ(CountPixels(image, kGreen) + CountPixels(image, kBlack), rect.Width() * rect.Height());

    QImage spaced = MakeImage(200, 60, kWhite);
    RasterContext spacedDc(spaced);
    spacedDc.SelectObject(CreateFontIndirect(Arial(-20)));
    // These distances replace the natural advances: the letters start at 5, 45 and 85, so the ink
    // spans 80 pixels plus about the width of one "i".
    const int dx[] = {40, 40, 40};
    ASSERT_TRUE(spacedDc.ExtTextOut(5, 5, 0, nullptr, "iii", 3, dx));
    Rect ink = InkBox(spaced, kWhite);
    EXPECT_GT(ink.Width(), 80);
    EXPECT_LT(ink.Width(), 90);
}

TEST(TextOutTest, UpwardMappingKeepsTheTextUpright) {
    QImage image = MakeImage(200, 100, kWhite);
    RasterContext dc(image);
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(10, 10);
    // The negative extent flips the y axis: device y is 100 - y, while the scale stays one to one.
    dc.SetViewportExt(10, -10);
    dc.SetViewportOrg(0, 100);
    dc.SelectObject(CreateFontIndirect(Arial(-20)));
    dc.SetBkMode(BackgroundMode::Transparent);
    dc.SetTextAlign(kTextAlignBaseline);
    ASSERT_TRUE(dc.TextOut(10, 30, "T", 1)); // device y = 70
    Rect ink = InkBox(image, kWhite);
    EXPECT_EQ(ink.bottom, 70);
    EXPECT_LT(ink.top, 70 - 10);
    // The bar of the T is at its top: the top row holds the most ink.
    int top = 0, bottom = 0;
    for (int x = 0; x < 200; ++x) {
        top += PixelAt(image, x, ink.top) == kBlack;
        bottom += PixelAt(image, x, ink.bottom - 1) == kBlack;
    }
    // An upside-down T would have its narrow stem in the top row and fail here.
    EXPECT_GT(top, 2 * bottom);
}

TEST(TextOutTest, PrinterContextDrawsTextIntoItsPages) {
    // The directory is removed with its contents when this object goes out of scope, so it must
    // outlive the size check at the end.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string path = dir.filePath(QStringLiteral("text.pdf")).toStdString();
    {
        // The inner block destroys the context before the file is measured.
        PdfContext pdf(path, 100, 50, 300);
        ASSERT_TRUE(pdf.StartDoc());
        ASSERT_TRUE(pdf.StartPage());
        pdf.SelectObject(CreateFontIndirect(Arial(-60)));
        EXPECT_TRUE(pdf.TextOut(50, 50, "Printed", 7));
        ASSERT_TRUE(pdf.EndPage());
        ASSERT_TRUE(pdf.EndDoc());
        EXPECT_FALSE(pdf.TextOut(50, 50, "late", 4)); // no page open
    }
    // A missing file has size 0 in QFileInfo, so this also fails when nothing was written.
    EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 500);
}

} // namespace
} // namespace platform
