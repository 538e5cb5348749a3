// The printer context writing PDF, and the metrics of the information and raster contexts.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

using namespace test;

// A file that cannot be opened gives an empty string rather than an exception, so the caller's
// size check is what reports a missing file.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CountPages(const std::string& pdf) {
    // The closing [^s] keeps the page tree's /Pages node out of the count, and \s* accepts the key
    // and value with or without white space between them.
    std::regex page(R"(/Type\s*/Page[^s])");
    return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Takes the context through StartDoc, pairs of StartPage and EndPage, then EndDoc. Calls made out
// of order along the way have to return false and leave the sequence usable.
TEST(PrinterTest, PdfContextWritesOnePagePerStartPage) {
    // The process id keeps test processes that run side by side off the same file.
    auto path = std::filesystem::temp_directory_path() / ("gfx-pdf-" + std::to_string(::getpid()) + ".pdf");
    {
        // The paper is given in millimetres: 210 / 25.4 * 150 is about 1240 pixels across. The
        // enclosing block ends the context's life before the file is read back and removed.
        PdfContext dc(path.string(), 210, 297, 150);
        EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::Technology), int(DeviceTechnology::RasterPrinter));
        EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::LogPixelsX), 150);
        EXPECT_NEAR(dc.GetDeviceCaps(DeviceCap::HorzSize), 210, 1);
        EXPECT_NEAR(dc.GetDeviceCaps(DeviceCap::VertSize), 297, 1);
        EXPECT_NEAR(dc.GetDeviceCaps(DeviceCap::HorzRes), 1240, 2);
        EXPECT_FALSE(dc.StartPage()); // no document yet
        ASSERT_TRUE(dc.StartDoc());
        EXPECT_FALSE(dc.StartDoc());
        EXPECT_FALSE(dc.LineTo(10, 10)); // outside a page
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(dc.StartPage());
            EXPECT_FALSE(dc.StartPage());
            // LowMetric counts tenths of a millimetre with y growing upwards, so moving down the
            // page takes negative y. The line ends 100, 110 and 120 mm across on the three pages.
            dc.SetMapMode(MapMode::LowMetric);
            dc.MoveTo(100, -100);
            EXPECT_TRUE(dc.LineTo(1000 + page * 100, -1000));
            dc.SelectObject(CreateHatchBrush(HatchStyle::Cross, kRed));
            EXPECT_TRUE(dc.Rectangle(200, -200, 800, -900));
            EXPECT_TRUE(dc.Ellipse(200, -200, 800, -900));
            EXPECT_TRUE(dc.PatBlt(0, 0, 100, -100, kPatCopy));
            EXPECT_FALSE(dc.PatBlt(0, 0, 100, -100, kPatInvert)); // needs to read the paper
            ASSERT_TRUE(dc.EndPage());
        }
        EXPECT_FALSE(dc.EndPage());
        ASSERT_TRUE(dc.EndDoc());
        EXPECT_EQ(dc.PageCount(), 3);
    }
    std::string pdf = ReadAll(path);
    std::filesystem::remove(path);
    ASSERT_GE(pdf.size(), 5u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(CountPages(pdf), 3);
}

TEST(PrinterTest, ContextOverAnyPaintDeviceCallsForEachLaterPage) {
    QImage paper = MakeImage(40, 30, kWhite);
    int pagesAsked = 0;
    // The callback stands between pages: the first StartPage uses the paper as it is, and the
    // second one asks. Two pages therefore give a count of 1.
    PrinterContext dc(paper, [&] {
        ++pagesAsked;
        return true;
    });
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::HorzRes), 40);
    ASSERT_TRUE(dc.StartDoc());
    ASSERT_TRUE(dc.StartPage());
    dc.SelectObject(GetStockBrush(StockObject::BlackBrush));
    dc.SelectObject(GetStockPen(StockObject::NullPen));
    EXPECT_TRUE(dc.Rectangle(0, 0, 11, 11));
    dc.EndPage();
    ASSERT_TRUE(dc.StartPage());
    dc.EndPage();
    ASSERT_TRUE(dc.EndDoc());
    EXPECT_EQ(pagesAsked, 1);
    EXPECT_EQ(PixelAt(paper, 5, 5), kBlack);
    EXPECT_EQ(PixelAt(paper, 20, 20), kWhite);

    // A callback that returns false makes the second StartPage fail, while the first still
    // succeeds because it does not ask.
    PrinterContext refusing(paper, [] { return false; });
    ASSERT_TRUE(refusing.StartDoc());
    EXPECT_TRUE(refusing.StartPage());
    refusing.EndPage();
    EXPECT_FALSE(refusing.StartPage());
    refusing.EndDoc();
}

TEST(InformationContextTest, AnswersMetricsAndDrawsNothing) {
    DeviceMetrics metrics;
    metrics.technology = DeviceTechnology::Metafile;
    metrics.widthPixels = 1000;
    metrics.heightPixels = 500;
    metrics.pixelsPerInchX = 100;
    metrics.pixelsPerInchY = 50;
    metrics.bitsPerPixel = 8;
    // Sizes in millimetres are derived from pixels and density: 1000 / 100 * 25.4 and 500 / 50 *
    // 25.4 both give 254. The colour count follows from the depth, 2 to the power 8.
    InformationContext dc(metrics);
    struct Case {
        DeviceCap cap;
        int value;
    };
    const Case cases[] = {
        {DeviceCap::Technology, 5},  {DeviceCap::HorzRes, 1000}, {DeviceCap::VertRes, 500},
        {DeviceCap::HorzSize, 254},  {DeviceCap::VertSize, 254}, {DeviceCap::LogPixelsX, 100},
        {DeviceCap::LogPixelsY, 50}, {DeviceCap::BitsPixel, 8},  {DeviceCap::NumColors, 256},
        {DeviceCap::Planes, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dc.GetDeviceCaps(c.cap), c.value) << int(c.cap);
    }
    const Point points[] = {{0, 0}, {10, 10}, {20, 0}};
    // Drawing calls report success and LineTo still moves the current position, although there is
    // no surface behind them. Reading a pixel or selecting a bitmap has nothing to work on and
    // yields the failure value.
    EXPECT_TRUE(dc.LineTo(100, 100));
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{100, 100}));
    EXPECT_TRUE(dc.Polygon(points, 3));
    EXPECT_TRUE(dc.Ellipse(0, 0, 10, 10));
    EXPECT_TRUE(dc.PatBlt(0, 0, 10, 10, kBlackness));
    EXPECT_EQ(dc.GetPixel(1, 1), kInvalidColor);
    EXPECT_EQ(dc.SelectObject(CreateCompatibleBitmap(2, 2)), nullptr);
}

TEST(RasterContextTest, MetricsFollowTheImage) {
    QImage image = MakeImage(192, 96, kWhite);
    // At 96 pixels per inch the image is 2 by 1 inches, or 50.8 by 25.4 mm, which round to 51 and
    // 25.
    RasterContext dc(image, 96);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::Technology), int(DeviceTechnology::RasterDisplay));
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::HorzRes), 192);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::VertRes), 96);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::HorzSize), 51);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::VertSize), 25);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::BitsPixel), 32);
    // Other image formats are taken as 32-bit pixels.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorCount(1);
    indexed.setColor(0, qRgb(9, 9, 9));
    indexed.fill(0);
    // The context converts the caller's own image, so the format of the local variable changes
    // here. The palette colour has to survive that conversion.
    RasterContext other(indexed);
    EXPECT_EQ(indexed.format(), QImage::Format_RGB32);
    EXPECT_EQ(other.GetPixel(1, 1), Rgb(9, 9, 9));
}

} // namespace
} // namespace platform
