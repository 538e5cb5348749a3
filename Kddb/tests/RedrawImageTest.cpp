// A redraw of a drawing whose graphics change pen every few lines, compared pixel for pixel with
// the image kept in testdata/redraw (its README says how it was made). The drawing mixes the pens a
// draftsman meets: own and layer colours, thin and wide pens, table and pixel line styles, the
// selection, pen-up polylines, dots, filled shapes and arcs between the lines, lines leaving the
// view, hidden and ordered layers.
#include "DrawTestSupport.h"
#include "kddb/Arc.h"
#include "kddb/LineStyle.h"

#include "platform/DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace kddb::test;

namespace {

constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 150;

class RedrawImageTest : public DrawingFixture {
public:
    void SetUp() override {
        DrawingFixture::SetUp();
        red_ = LayerNew(drawing_, "RED", 1, 0, 0, 0x000000E0, 0, 0);
        double dashes[] = {6, -2, 1, -2};
        TableEntryID dashed = LineStyleNew(LineStyleGetHandle(drawing_), "DASHED", 0, 0, 4, dashes);
        green_ = LayerNew(drawing_, "GREEN", 1, 0, 0, 0x0000A000, dashed, 0);
        hidden_ = LayerNew(drawing_, "HIDDEN", 1, 0, 0, 0x00FF00FF, 0, 0);
        ordered_ = LayerNew(drawing_, "LOW", 1, 0, 0, 0x00804000, 0, 0);
        dashed_ = dashed;
        Build();
    }

    // The next pen, held for a run of one to four graphics.
    void NextPen() {
        static const uint32_t kColours[] = {0x00000000, 0x000000FF, 0x0000C000, 0x00FF0000,
                                            0x00008080, 0x00808000, 0x00400080};
        color_ = kColours[Pick(7)];
        layer_ = 0;
        style_ = 0;
        width_ = 0.0;
        switch (Pick(10)) {
        case 0:
            color_ = 0xFFFFFFFD; // the layer's colour
            layer_ = Pick(2) ? red_ : green_;
            break;
        case 1:
            width_ = Pick(2) ? 1.5 : 3.0;
            break;
        case 2:
            style_ = dashed_;
            break;
        case 3:
            style_ = Pick(2) ? 0xFFFC : 0xFFFB; // dots, three on and one off
            break;
        case 4:
            style_ = 0xFFFE; // the layer's line style
            layer_ = green_;
            break;
        case 5:
            layer_ = Pick(2) ? hidden_ : ordered_;
            break;
        default:
            break;
        }
        runLeft_ = 1 + Pick(4);
    }

    Graphic* Styled(Graphic* g) {
        GraphicSetPenColor(g, color_);
        if (layer_) {
            GraphicSetLayer(g, layer_);
        }
        GraphicSetPenStyle(g, style_);
        GraphicSetPenWidth(g, width_);
        return g;
    }

    void Build() {
        for (int i = 0; i < 700; ++i) {
            if (runLeft_-- == 0) {
                NextPen();
            }
            int kind = Pick(100);
            Graphic* g;
            if (kind < 3) {
                g = GraphicNewEx(GK_ARC, nullptr, 1);
                ArcSetXYRRSERot(g, X(), Y(), 0, 4 + Pick(20), 3 + Pick(12), 0.1 * Pick(30), 0.2 * Pick(30),
                                0.1 * Pick(10));
            } else if (kind < 5) {
                double x = X();
                double y = Y();
                g = Polyline({{x, y}, {x + 9, y + 2}, {x + 5, y + 8}, {x, y}}, color_);
                g->closed = 1;
                GraphicSetBrushStyle(g, 1);
                GraphicSetBrushColor(g, 0x00C0C0F0);
            } else if (kind < 15) {
                double x = X();
                double y = Y();
                g = Polyline({{x, y}, {x + Step(), y + Step()}, {x + Step(), y + Step()}, {x + Step(), y}});
                if (Pick(2)) {
                    // The pen lifts before the third vertex.
                    Vertex* third = GraphicVertexAt(g, 2);
                    third->flags = static_cast<uint16_t>(third->flags & ~VF_PEN_DOWN);
                }
            } else if (kind < 18) {
                double x = X();
                double y = Y();
                g = Line(x, y, x, y); // a dot
            } else {
                double x = X();
                double y = Y();
                g = Line(x, y, x + Step(), y + Step());
            }
            Styled(g);
            Add(g);
            if (Pick(25) == 0) {
                GraphicSetSelected(g, 1);
            }
        }
    }

    // One panel: the window of the world shown in a 200 x 150 raster, redrawn whole or for the
    // device rectangle given.
    QImage Panel(double x1, double y1, double x2, double y2, const KddbRect* invalid) {
        QImage panel(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
        panel.fill(qRgb(255, 255, 255));
        platform::RasterContext dc(panel);
        Bind(&dc);
        KddbRect rect{0, 0, kPanelWidth, kPanelHeight};
        ViewportSetRect(viewport_, &rect);
        EXPECT_EQ(ViewportSetExtentsEx(viewport_, x1, y1, 0, x2, y2, 0, 0), 1);
        DrawingRedraw(drawing_, viewport_, invalid, REDRAW_UNSELECTED);
        Bind(nullptr);
        return panel;
    }

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    double X() { return 6 + Pick(18800) / 100.0; }
    double Y() { return 6 + Pick(13800) / 100.0; }
    double Step() { return (Pick(1600) - 800) / 100.0; }

    std::mt19937 random_{20261217};
    TableEntryID red_ = 0, green_ = 0, hidden_ = 0, ordered_ = 0, dashed_ = 0;
    uint32_t color_ = 0;
    TableEntryID layer_ = 0;
    uint16_t style_ = 0;
    double width_ = 0.0;
    int runLeft_ = 0;
};

TEST_F(RedrawImageTest, PensChangingEveryFewLinesDrawTheImageKeptInTestdata) {
    QImage image(2 * kPanelWidth, 2 * kPanelHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    // The whole drawing, every layer shown: the drawing's graphics walked directly.
    painter.drawImage(0, 0, Panel(0, 0, 200, 150, nullptr));
    // The same with a hidden layer and an ordered one: the display list walked in layer order.
    LayerSetVisible(drawing_, hidden_, 0);
    LayerSetOrder(drawing_, ordered_, 2);
    painter.drawImage(kPanelWidth, 0, Panel(0, 0, 200, 150, nullptr));
    // A window of a quarter of the drawing, at twice the scale: lines cut at its edges.
    painter.drawImage(0, kPanelHeight, Panel(40, 30, 140, 105, nullptr));
    // A rectangle of the whole view redrawn, every layer shown, then a few graphics drawn in XOR.
    LayerSetVisible(drawing_, hidden_, 1);
    LayerSetOrder(drawing_, ordered_, 0);
    KddbRect invalid{50, 40, 150, 110};
    QImage last = Panel(0, 0, 200, 150, &invalid);
    {
        platform::RasterContext dc(last);
        Bind(&dc);
        int n = 0;
        for (Graphic* g = root_->firstChild; g && n < 120; g = g->nextSibling, ++n) {
            if (n % 7 == 0) {
                GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_XOR, 0);
            }
        }
        Bind(nullptr);
    }
    painter.drawImage(kPanelWidth, kPanelHeight, last);
    painter.end();

    const std::string golden = std::string(KDW_TESTDATA_DIR) + "/redraw/pens.png";
    if (std::getenv("KDW_REMAKE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(golden)));
        GTEST_SKIP() << "wrote " << golden;
    }
    QImage expected(QString::fromStdString(golden));
    ASSERT_FALSE(expected.isNull()) << "missing " << golden;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), image.size());
    int differing = 0;
    QImage difference(image.size(), QImage::Format_RGB32);
    difference.fill(qRgb(255, 255, 255));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != expected.pixel(x, y)) {
                ++differing;
                difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    if (differing) {
        auto out = std::filesystem::temp_directory_path() / "redraw-pens";
        image.save(QString::fromStdString(out.string() + "-got.png"));
        difference.save(QString::fromStdString(out.string() + "-difference.png"));
        ADD_FAILURE() << differing << " pixels differ; the image drawn and the difference are in " << out
                      << "-got.png and " << out << "-difference.png";
    }
}

} // namespace
