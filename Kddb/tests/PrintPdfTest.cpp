// A drawing printed to a PDF file and rendered back by poppler's pdftoppm: every line shows in its
// own pen (colour, width and dashes), whichever way its pen came to it.
#include "DrawTestSupport.h"
#include "kddb/LineStyle.h"

#include "platform/DeviceContext.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace kddb::test;

namespace {

// A page of 100 x 60 mm at 300 dpi showing the world (0, 0)-(100, 60) in millimetres.
constexpr double kWidthMm = 100;
constexpr double kHeightMm = 60;
constexpr int kDpi = 300;

class PrintPdfTest : public DrawingFixture {
public:
    QImage PrintAndRender() {
        auto base = std::filesystem::temp_directory_path() / ("kddb-print-" + std::to_string(::getpid()));
        std::string pdf = base.string() + ".pdf";
        {
            platform::PdfContext dc(pdf, kWidthMm, kHeightMm, kDpi);
            EXPECT_TRUE(dc.StartDoc());
            EXPECT_TRUE(dc.StartPage());
            Bind(&dc);
            KddbRect rect{0, 0, dc.GetDeviceCaps(platform::DeviceCap::HorzRes),
                          dc.GetDeviceCaps(platform::DeviceCap::VertRes)};
            ViewportSetRect(viewport_, &rect);
            EXPECT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, kWidthMm, kHeightMm, 0, 0), 1);
            DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
            Bind(nullptr);
            EXPECT_TRUE(dc.EndPage());
            EXPECT_TRUE(dc.EndDoc());
        }
        std::string command = "pdftoppm -r " + std::to_string(kDpi) +
                              " -aa no -aaVector no -png -singlefile '" + pdf + "' '" + base.string() +
                              "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string png = base.string() + ".png";
        QImage page(QString::fromStdString(png));
        std::filesystem::remove(pdf);
        std::filesystem::remove(png);
        return page.convertToFormat(QImage::Format_RGB32);
    }

    static int X(double mm) { return static_cast<int>(mm / kWidthMm * std::lround(kWidthMm / 25.4 * kDpi)); }
    static int Y(double mm) {
        return static_cast<int>((kHeightMm - mm) / kHeightMm * std::lround(kHeightMm / 25.4 * kDpi));
    }
    static QRgb Colour(uint32_t colorRef) {
        return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
    }
    // Whether the pixel, or one above or below it, has the colour.
    static bool Near(const QImage& page, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (page.pixel(x, y + dy) == colour) {
                return true;
            }
        }
        return false;
    }
    // The part of the row (and the rows beside it) in the colour between the two x in millimetres.
    static double Coverage(const QImage& page, double x1, double x2, double y, QRgb colour) {
        int inked = 0;
        int all = 0;
        for (int x = X(x1); x <= X(x2); ++x, ++all) {
            inked += Near(page, x, Y(y), colour);
        }
        return static_cast<double>(inked) / all;
    }
};

TEST_F(PrintPdfTest, EveryLineRendersInItsOwnPen) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    const uint32_t red = 0x000000FF, green = 0x0000A000, blue = 0x00FF0000, black = 0, magenta = 0x00FF00FF,
                   orange = 0x000080FF, cyan = 0x00C0C000;
    double dashes[] = {4, -2};
    TableEntryID dashed = LineStyleNew(LineStyleGetHandle(drawing_), "DASH42", 0, 0, 2, dashes);
    TableEntryID layer = LayerNew(drawing_, "ORANGE", 1, 0, 0, orange, 0, 0);

    // Two lines end to end in each pen, one after the other, as a drawing of many graphics hands
    // them over.
    for (auto [x1, x2] : {std::pair{10.0, 50.0}, {50.0, 85.0}}) {
        Add(Line(x1, 55, x2, 55, red));
        Add(Line(x1, 49, x2, 49, green));
        GraphicSetPenWidth(Add(Line(x1, 43, x2, 43, blue)), 1.0); // a millimetre wide
        GraphicSetPenStyle(Add(Line(x1, 37, x2, 37, black)), dashed);
        GraphicSetPenStyle(Add(Line(x1, 31, x2, 31, magenta)), 0xFFFC); // dots
        Graphic* byLayer = Line(x1, 25, x2, 25, 0xFFFFFFFD);
        GraphicSetLayer(byLayer, layer);
        Add(byLayer);
    }
    Add(Polyline({{10, 12}, {30, 18}, {50, 12}, {70, 18}, {90, 12}}, cyan));

    QImage page = PrintAndRender();
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), X(kWidthMm), 1);

    for (auto [y, colour] : {std::pair{55.0, red}, {49.0, green}, {43.0, blue}, {25.0, orange}}) {
        EXPECT_GT(Coverage(page, 11, 84, y, Colour(colour)), 0.99) << "solid line at " << y;
        EXPECT_EQ(Coverage(page, 86.5, 89, y, Colour(colour)), 0.0) << "past the end of the line at " << y;
    }
    // The wide pen: a millimetre across.
    int across = 0;
    for (int y = Y(45); y <= Y(41); ++y) {
        across += page.pixel(X(30), y) == Colour(blue);
    }
    EXPECT_NEAR(across, 12, 2);
    // Dashes of four millimetres with gaps of two, and dots.
    double dashedInk = Coverage(page, 11, 84, 37, Colour(black));
    EXPECT_GT(dashedInk, 0.55);
    EXPECT_LT(dashedInk, 0.8);
    double dotted = Coverage(page, 11, 84, 31, Colour(magenta));
    EXPECT_GT(dotted, 0.3);
    EXPECT_LT(dotted, 0.7);
    // The polyline passes through its corners.
    for (auto [x, y] : {std::pair{30.0, 18.0}, {50.0, 12.0}, {70.0, 18.0}}) {
        EXPECT_TRUE(Near(page, X(x), Y(y), Colour(cyan))) << x << "," << y;
    }
    // Nothing else was inked.
    EXPECT_EQ(page.pixel(X(5), Y(5)), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(X(50), Y(52)), qRgb(255, 255, 255));
}

} // namespace
