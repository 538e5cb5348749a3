/*
 * Draws one graphic's polyline into a 64 by 64 raster and checks which pixels were inked. Points
 * appends vertices, Draw sets up the pen and then draws, and Ink and Row read the image back
 * through the viewport's own mapping. The setup has to run first, since it puts the pen and the
 * dashes into the viewport that the drawing call is given. Patterns are compared as strings with
 * one character for each world unit, which is one pixel here.
 */
#include "kddb/Polyline.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/PenSetup.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <initializer_list>
#include <string>
#include <utility>

using kddb::test::TempFolder;

namespace {

constexpr uint32_t kBlack = 0;

class PolylineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        image_.fill(Qt::white);
        viewport_ = ViewportNewEx();
        ViewportSetDrawing(viewport_, drawing_);
        ViewportSetGDIStuff(viewport_, nullptr, &dc_, 1, 1);
        KddbRect rect{0, 0, 64, 64};
        ViewportSetRect(viewport_, &rect);
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 64, 64, 0, 0), 1);
        ViewportAttachDC(viewport_);
        graphic_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicSetPenColor(graphic_, kBlack);
        GraphicSetLayer(graphic_, LayerGetID(drawing_, "0"));
        GraphicSetPenStyle(graphic_, 0);
        GraphicSetPenWidth(graphic_, 0.0);
        GraphicSetPenScale(graphic_, 1.0);
        GraphicSetScaleSystem(graphic_, 0);
    }
    void TearDown() override {
        GraphicDispose(&graphic_);
        ViewportDetachDC(viewport_);
        ViewportDispose(&viewport_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    // Positive lengths draw and negative ones skip. The name is fixed, and each test makes no more
    // than one style.
    TableEntryID Style(std::initializer_list<double> dashes, int32_t alignment) {
        std::vector<double> list(dashes);
        return LineStyleNew(LineStyleGetHandle(drawing_), "TESTSTYLE", 0, alignment,
                            static_cast<uint16_t>(list.size()), list.data());
    }
    void Points(std::initializer_list<std::pair<double, double>> points) {
        for (auto [x, y] : points) {
            Vertex v{};
            v.x = x;
            v.y = y;
            v.flags = VF_PEN_DOWN;
            GraphicVertexAdd(graphic_, &v);
        }
    }
    void Draw(int32_t mode, int32_t clip) {
        kddb::PenSetupOptions options;
        ASSERT_EQ(kddb::DrawContextSetupGraphic(options, viewport_, graphic_, mode), 1);
        kddb::GraphicDrawPolyline(viewport_, graphic_, nullptr, clip, 0);
    }
    // The pixel of the world point (x, y).
    bool Ink(double x, double y) {
        Vertex v{};
        v.x = x;
        v.y = y;
        ViewportEVtoWV(viewport_, &v, &v);
        return image_.pixel(static_cast<int>(v.x), static_cast<int>(v.y)) != qRgb(255, 255, 255);
    }
    // The inked run pattern along the world row y from x0 to x1 (inclusive), as '#' and '.'.
    std::string Row(double y, int x0, int x1) {
        std::string s;
        for (int x = x0; x <= x1; ++x) {
            s += Ink(x, y) ? '#' : '.';
        }
        return s;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    QImage image_{64, 64, QImage::Format_RGB32};
    platform::RasterContext dc_{image_};
    Viewport* viewport_ = nullptr;
    Graphic* graphic_ = nullptr;
};

TEST_F(PolylineTest, FastPathDrawsTheLastPixelOfAClosedRing) {
    Points({{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}});
    Draw(1, 0);
    EXPECT_EQ(viewport_->styled, 0);
    for (double t = 10; t <= 40; t += 1) {
        EXPECT_TRUE(Ink(t, 10) && Ink(t, 40) && Ink(10, t) && Ink(40, t)) << t;
    }
    EXPECT_FALSE(Ink(25, 25));
}

TEST_F(PolylineTest, ClippedSolidLineStaysInsideAndReachesTheEdge) {
    // Both ends lie outside the window, so the clipped line must fill all 64 columns, the last one
    // included.
    Points({{-30, 20}, {90, 20}});
    Draw(1, 1);
    EXPECT_EQ(Row(20, 0, 63), std::string(64, '#'));
}

TEST_F(PolylineTest, DashPhaseCarriesFromSegmentToSegment) {
    GraphicSetPenStyle(graphic_, Style({5, -5}, 0));
    // Segments of 7, 8 and 15 units meet a period of 10: x = 17 falls at phase 7, inside a gap,
    // and x = 25 at phase 15, where the next gap starts. A pattern restarted at each vertex would
    // begin a dash at both.
    Points({{10, 30}, {17, 30}, {25, 30}, {40, 30}});
    Draw(1, 0);
    EXPECT_EQ(Row(30, 10, 39), "#####.....#####.....#####.....");
}

TEST_F(PolylineTest, AlignedPatternIsCentredOnEachSideAndShortSidesAreSolid) {
    GraphicSetPenStyle(graphic_, Style({5, -5}, 1));
    GraphicSetPenAlignment(graphic_, 3); // the line style decides
    Points({{10, 30}, {22, 30}});
    Draw(1, 0);
    // A dash of 3.5, a gap of 5, a dash of 3.5 (the device leaves the final pixel out).
    EXPECT_EQ(Row(30, 10, 21), "####.....###");
    // Empties the graphic so that the short side is not joined to the first line. The loop asks
    // for firstVertex again each time because the vertex it held has been disposed of.
    for (Vertex* v = graphic_->firstVertex; v; v = graphic_->firstVertex) {
        GraphicVertexDelete(graphic_, v);
        VertexDispose(&v);
    }
    // Four units have no room for the gap of 5, so the side is solid.
    Points({{10, 50}, {14, 50}});
    Draw(1, 0);
    EXPECT_EQ(Row(50, 10, 13), "####");
}

// If the two segments left of the window were skipped without counting their 17 units, a dash
// would start at x = -3 and the row would open with "##.....".
TEST_F(PolylineTest, SegmentOutsideTheWindowStillAdvancesThePattern) {
    GraphicSetPenStyle(graphic_, Style({5, -5}, 0));
    // 7 units wholly left of the window, then into it: the dash pattern goes on at phase 7.
    Points({{-20, 30}, {-13, 30}, {-3, 30}, {20, 30}});
    Draw(1, 1);
    // Phase at x = -3 is 17, i.e. 2 units into a gap: gap to x = 0, dash 0..5, gap 5..10, ...
    EXPECT_EQ(Row(30, 0, 19), "#####.....#####.....");
}

// Both passes flip a given pixel the same number of times, even where two sides meet, so the total
// is even and the image returns. The first comparison makes sure that something was drawn at all.
TEST_F(PolylineTest, XorTwiceRestoresTheImage) {
    GraphicSetPenStyle(graphic_, Style({5, -3, 0, -3}, 0));
    Points({{5, 5}, {60, 20}, {30, 60}, {5, 5}});
    QImage before = image_.copy();
    Draw(4, 1);
    EXPECT_NE(image_, before);
    Draw(4, 1);
    EXPECT_EQ(image_, before);
}

TEST_F(PolylineTest, UnlimitedPixelStyleDrawsThreeOnOneOff) {
    GraphicSetPenStyle(graphic_, static_cast<uint16_t>(-5));
    prGraphicSetFlags(graphic_, prGraphicGetFlags(graphic_) | GF_UNLIMITED);
    // The vertices are only 1 unit apart, but the line is expected to cross the whole window; 64
    // columns with three in four inked give the 48 below.
    Points({{20, 30}, {21, 30}});
    Draw(1, 1);
    std::string row = Row(30, 0, 63);
    EXPECT_EQ(row.substr(0, 8), "###.###.");
    EXPECT_EQ(std::count(row.begin(), row.end(), '#'), 48);
}

TEST_F(PolylineTest, UnlimitedDashesStayAnchoredAtTheFirstVertex) {
    GraphicSetPenStyle(graphic_, Style({6, -6}, 0));
    prGraphicSetFlags(graphic_, prGraphicGetFlags(graphic_) | GF_UNLIMITED);
    // A dash starts at x = 8, the gap before it covers 2 to 8, and the dash before that ends at 2,
    // so two inked pixels are left at the edge.
    Points({{8, 30}, {9, 30}});
    Draw(1, 1);
    // Six units back from the first vertex a gap ends; the pattern is not restarted at the edge.
    EXPECT_EQ(Row(30, 0, 31), "##......######......######......");
}

TEST_F(PolylineTest, SinglePointDrawsAPointMarker) {
    Points({{30, 30}});
    Draw(1, 1);
    EXPECT_TRUE(Ink(30, 30));
    EXPECT_FALSE(Ink(31, 30));
}

} // namespace
