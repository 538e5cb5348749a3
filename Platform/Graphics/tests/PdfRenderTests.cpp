// A page printed to PDF, rendered back by poppler's pdftoppm: the figures land where the mapping
// says, in their colours.
#include "OutsideTool.h"
#include "TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

} // namespace
} // namespace platform
