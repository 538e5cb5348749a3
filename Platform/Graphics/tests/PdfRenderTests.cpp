// A page printed to PDF, rendered back by poppler's pdftoppm: the figures land where the mapping
// says, in their colours.
#include "OutsideTool.h"
#include "TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

using namespace test;

TEST(PdfRenderTest, PdftoppmShowsTheFiguresWhereTheyWereDrawn) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pdftoppm);
    auto base = std::filesystem::temp_directory_path() / ("gfx-pdfppm-" + std::to_string(::getpid()));
    std::string pdf = base.string() + ".pdf";
    {
        // A 100 mm x 50 mm page at 100 dpi; low-metric units (0.1 mm, y up from the top edge).
        PdfContext dc(pdf, 100, 50, 100);
        ASSERT_TRUE(dc.StartDoc());
        ASSERT_TRUE(dc.StartPage());
        dc.SetMapMode(MapMode::LowMetric);
        dc.SelectObject(CreatePen(PenStyle::Null, 0, kBlack));
        dc.SelectObject(CreateSolidBrush(kRed));
        EXPECT_TRUE(dc.Rectangle(100, -100, 300, -300)); // 10..30 mm from the top-left corner
        dc.SelectObject(CreateSolidBrush(kBlack));
        EXPECT_TRUE(dc.Ellipse(600, -100, 800, -300)); // a disc centred 70 mm right, 20 mm down
        ASSERT_TRUE(dc.EndPage());
        ASSERT_TRUE(dc.EndDoc());
    }
    // 254 dpi makes one pixel 0.1 mm, the low-metric unit.
    std::string command = "pdftoppm -r 254 -png -singlefile '" + pdf + "' '" + base.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string png = base.string() + ".png";
    QImage page(QString::fromStdString(png));
    std::filesystem::remove(pdf);
    std::filesystem::remove(png);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 1000, 2);
    EXPECT_NEAR(page.height(), 500, 2);

    struct Probe {
        int x, y;
        QRgb expected;
    };
    const Probe probes[] = {
        {200, 200, qRgb(255, 0, 0)},     // inside the rectangle
        {110, 110, qRgb(255, 0, 0)},     // near its top-left corner
        {90, 200, qRgb(255, 255, 255)},  // left of it
        {200, 310, qRgb(255, 255, 255)}, // below it
        {700, 200, qRgb(0, 0, 0)},       // the disc's centre
        {610, 110, qRgb(255, 255, 255)}, // the corner of its box, outside the disc
        {500, 400, qRgb(255, 255, 255)}, // blank paper
    };
    for (const Probe& p : probes) {
        QRgb got = page.pixel(p.x, p.y);
        EXPECT_NEAR(qRed(got), qRed(p.expected), 40) << p.x << "," << p.y;
        EXPECT_NEAR(qGreen(got), qGreen(p.expected), 40) << p.x << "," << p.y;
        EXPECT_NEAR(qBlue(got), qBlue(p.expected), 40) << p.x << "," << p.y;
    }
}

// The inflated content streams of the file, one after the other.
std::string PageContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string content;
    std::regex stream(R"(<< /Length \d+ 0 R /Filter /FlateDecode >>\nstream\n)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream); it != std::sregex_iterator(); ++it) {
        std::size_t start = std::size_t(it->position() + it->length());
        std::size_t end = pdf.find("\nendstream", start);
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(pdf.data() + start);
        zs.avail_in = uInt(end - start);
        char out[4096];
        int status;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof out;
            status = inflate(&zs, Z_NO_FLUSH);
            content.append(out, sizeof out - zs.avail_out);
        } while (status == Z_OK);
        inflateEnd(&zs);
    }
    return content;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(PdfRenderTest, PenStateIsWrittenWhenItChangesAndRunsEndOnTheirLastPoint) {
    auto base = std::filesystem::temp_directory_path() / ("gfx-pdfruns-" + std::to_string(::getpid()));
    std::string pdf = base.string() + ".pdf";
    {
        // 100 dpi: a device pixel is a pixel of the page rendered at 100 dpi.
        PdfContext dc(pdf, 100, 50, 100);
        ASSERT_TRUE(dc.StartDoc());
        ASSERT_TRUE(dc.StartPage());
        const Point points[] = {{10, 10}, {90, 10}, {10, 20}, {90, 20}, {10, 30}, {50, 30}, {90, 32}};
        const uint32_t runs[] = {2, 2, 3};
        dc.SelectObject(CreatePen(PenStyle::Solid, 0, kRed));
        EXPECT_TRUE(dc.PolylineRuns(points, runs, 3));
        dc.SelectObject(CreatePen(PenStyle::Solid, 1, kRed)); // another pen drawing the same
        dc.MoveTo(10, 40);
        EXPECT_TRUE(dc.LineTo(90, 40));
        dc.SelectObject(CreatePen(PenStyle::Solid, 0, Rgb(0, 0, 255)));
        EXPECT_TRUE(dc.PolylineRuns(points, runs, 2));
        dc.SelectObject(CreatePen(PenStyle::Solid, 5, Rgb(0, 0, 255)));
        dc.MoveTo(120, 50);
        EXPECT_TRUE(dc.LineTo(300, 50));
        ASSERT_TRUE(dc.EndPage());
        ASSERT_TRUE(dc.EndDoc());
    }
    std::string content = PageContent(pdf);
    EXPECT_EQ(Count(content, " RG\n"), 2) << content; // red, then blue
    EXPECT_EQ(Count(content, " w\n"), 2) << content;  // thin, then five pixels wide
    EXPECT_EQ(Count(content, "S\n"), 3) << content;   // the red lines, the thin blue ones, the wide one
    EXPECT_EQ(Count(content, " m\n"), 7);             // one per run and line
    EXPECT_EQ(Count(content, " l\n"), 1 + 1 + 2 + 1 + 1 + 1 + 1); // no point past each run's last
    EXPECT_NE(content.find("10 10 m\n90 10 l\n10 20 m\n90 20 l\n10 30 m\n50 30 l\n90 32 l\n"),
              std::string::npos)
        << content;

    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
        std::filesystem::remove(pdf);
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    std::string command = "pdftoppm -r 100 -aa no -aaVector no -png -singlefile '" + pdf + "' '" + base.string() +
                          "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string png = base.string() + ".png";
    QImage page(QString::fromStdString(png));
    std::filesystem::remove(pdf);
    std::filesystem::remove(png);
    ASSERT_FALSE(page.isNull());
    // Each line in its pen, its end drawn, nothing past it.
    auto near = [&](int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (page.pixel(x, y + dy) == colour) {
                return true;
            }
        }
        return false;
    };
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    for (int x : {12, 50, 89}) {
        EXPECT_TRUE(near(x, 20, blue)) << x; // blue over red
        EXPECT_TRUE(near(x, 40, red)) << x;
    }
    EXPECT_TRUE(near(70, 31, red));
    EXPECT_FALSE(near(94, 10, blue));
    int wide = 0;
    for (int y = 40; y < 60; ++y) {
        wide += page.pixel(200, y) == blue;
    }
    EXPECT_NEAR(wide, 5, 1);
}

} // namespace
} // namespace platform
