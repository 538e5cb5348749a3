// Painting of the drawing view: background, paper and shadow in their colours, a line in its pen
// colour where the viewport puts it, before and after zooming and scrolling.
#include "ViewTesting.h"

namespace {

using kdwtest::ViewTest;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kShadow = 0x808080;

TEST_F(ViewTest, ANewDrawingShowsItsWholePaperWithShadowOnTheBackground) {
    const uint32_t page = static_cast<uint32_t>(SysInt(var::kPageColor));
    const uint32_t back = static_cast<uint32_t>(SysInt(var::kBackColor));
    ASSERT_NE(page, back);
    QRect paper;
    ASSERT_TRUE(view->GetPaperDeviceRect(&paper));
    const QRect client = view->ClientRect();
    // Full View: the whole paper inside the window, with a margin.
    EXPECT_TRUE(client.contains(paper)) << paper.x() << "," << paper.y() << " " << paper.width() << "x" << paper.height();
    EXPECT_EQ(Pixel(paper.center()), page);
    // Inside the sheet's edge, which the page outline draws over.
    EXPECT_EQ(Pixel(paper.topLeft() + QPoint(paper.width() / 8, paper.height() / 8)), page);
    EXPECT_EQ(Pixel(paper.bottomRight() - QPoint(paper.width() / 8, paper.height() / 8)), page);
    // The shadow lies 10 pixels right and down, never over the paper.
    EXPECT_EQ(Pixel(paper.bottomRight() + QPoint(5, 5)), kShadow);
    EXPECT_EQ(Pixel(QPoint(paper.right() + 5, paper.top() + 20)), kShadow);
    EXPECT_EQ(Pixel(QPoint(paper.right() + 5, paper.top() + 5)), back) << "the shadow starts 10 pixels down";
    EXPECT_EQ(Pixel(QPoint(paper.right() + 11, paper.center().y())), back);
    EXPECT_EQ(Pixel(QPoint(paper.left() - 2, paper.center().y())), back);
    EXPECT_EQ(Pixel(QPoint(client.left() + 1, client.top() + 1)), back);
}

TEST_F(ViewTest, WithoutThePaperBitTheWholeAreaIsPageColoured) {
    app->SetSysInt(var::kPageMargins, 1);
    view->RedrawView(true);
    const uint32_t page = static_cast<uint32_t>(SysInt(var::kPageColor));
    QRect paper;
    ASSERT_TRUE(view->GetPaperDeviceRect(&paper));
    EXPECT_EQ(Pixel(QPoint(1, 1)), page);
    EXPECT_EQ(Pixel(paper.bottomRight() + QPoint(5, 5)), page);
}

TEST_F(ViewTest, TheBackgroundColourFollowsItsVariable) {
    app->SetSysInt(var::kBackColor, 0x00FF00);
    view->RedrawView(true);
    EXPECT_EQ(Pixel(QPoint(1, 1)), 0x00FF00u);
}

TEST_F(ViewTest, PaperPartlyOutsideTheWindowPaintsOnlyWhatIsVisible) {
    // Zoomed into the paper's top right corner: paper, shadow and background each where they fall.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(view->GetPaperWorldRect(&x1, &y1, &x2, &y2));
    view->ZoomAbout(x2, y2, 0.2);
    view->RedrawView(true);
    QRect paper;
    ASSERT_TRUE(view->GetPaperDeviceRect(&paper));
    const QRect client = view->ClientRect();
    ASSERT_FALSE(client.contains(paper));
    const QPoint corner = view->WorldToWindow(x2, y2);
    EXPECT_EQ(Pixel(corner + QPoint(-20, 20)), static_cast<uint32_t>(SysInt(var::kPageColor)));
    EXPECT_EQ(Pixel(corner + QPoint(5, 30)), kShadow);
    EXPECT_EQ(Pixel(corner + QPoint(30, -30)), static_cast<uint32_t>(SysInt(var::kBackColor)));
}

TEST_F(ViewTest, ALineIsDrawnInItsPenColourWhereTheMappingPutsIt) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(view->GetPaperWorldRect(&x1, &y1, &x2, &y2));
    const double y = (y1 + y2) / 2;
    AddLine(x1 + 10, y, x2 - 10, y, kRed);
    view->RedrawView(true);
    const double probe = x1 + (x2 - x1) * 0.42;
    EXPECT_EQ(Pixel(view->WorldToWindow(probe, y)), kRed);
    // Zoom in about the centre: the line stays on the centre row, the probe moves outwards.
    const QPoint before = view->WorldToWindow(probe, y);
    view->ZoomIn();
    const QPoint after = view->WorldToWindow(probe, y);
    EXPECT_NE(before, after);
    EXPECT_EQ(Pixel(after), kRed);
    // Scrolling up by a line moves the world window up by an eighth of its height.
    const Window w = World();
    EXPECT_TRUE(view->OnScroll(0x00FF, 0, true));
    EXPECT_NEAR(World().cy(), w.cy() + (w.y2 - w.y1) / 8, (w.y2 - w.y1) * 1e-3);
    const QPoint scrolled = view->WorldToWindow(probe, y);
    EXPECT_GT(scrolled.y(), after.y());
    EXPECT_EQ(Pixel(scrolled), kRed);
    // The strip that came in was drawn, the rest moved: the image equals a full redraw.
    const QImage moved = view->Image().copy(view->ClientRect());
    view->RedrawView(true);
    EXPECT_TRUE(moved == view->Image().copy(view->ClientRect()));
}

TEST_F(ViewTest, AnExposeCopiesTheImageAndNeverRedrawsTheDrawing) {
    AddLine(10, 10, 50, 50, kRed);
    view->RedrawView(true);
    // Something written into the image outside painting survives a repaint of the window.
    {
        std::unique_ptr<platform::RasterContext> dc = view->GetClientDC();
        dc->SetPixel(3, 3, 0x123456);
    }
    view->repaint();
    Settle();
    EXPECT_EQ(Pixel(QPoint(3, 3)), 0x123456u);
    // An invalidated rectangle is drawn again.
    view->InvalidateRect(QRect(0, 0, 8, 8));
    view->UpdateWindow();
    EXPECT_NE(Pixel(QPoint(3, 3)), 0x123456u);
}

TEST_F(ViewTest, TheCrosshairIsDrawnInXorAndErasedByTheNextMove) {
    app->OnViewCrosshairs();
    const QPoint at(200, 150);
    const uint32_t before = Pixel(QPoint(at.x(), 40));
    QTest::mouseMove(view, at);
    EXPECT_EQ(view->MarksCount(), 1);
    EXPECT_NE(Pixel(QPoint(at.x(), 40)), before) << "the vertical line";
    EXPECT_EQ(Pixel(QPoint(at.x(), 40)), before ^ 0xFFFFFF);
    QTest::mouseMove(view, QPoint(260, 190));
    EXPECT_EQ(Pixel(QPoint(at.x(), 40)), before);
    EXPECT_EQ(view->MarksCount(), 1);
    // A repaint keeps the marks where they are.
    view->RedrawView(true);
    EXPECT_EQ(Pixel(QPoint(260, 40)), Pixel(QPoint(259, 40)) ^ 0xFFFFFF);
}

TEST_F(ViewTest, TheMagneticPointMarkerFollowsTheHints) {
    const Window w = World();
    Vertex* point = doc->GetMagneticPoint();
    point->x = w.cx();
    point->y = w.cy();
    const QPoint at = view->WorldToWindow(w.cx(), w.cy());
    const uint32_t page = static_cast<uint32_t>(SysInt(var::kPageColor));
    ASSERT_EQ(Pixel(at + QPoint(2, 2)), page);
    view->OnUpdate(nullptr, 2, nullptr); // show
    view->UpdateWindow();
    EXPECT_EQ(Pixel(at + QPoint(2, 2)), 0x0000FFu) << "the red square";
    EXPECT_EQ(Pixel(at), 0u) << "its black centre";
    view->OnUpdate(nullptr, 1, nullptr); // hide
    view->UpdateWindow();
    EXPECT_EQ(Pixel(at + QPoint(2, 2)), page);
}

TEST_F(ViewTest, TheZoomIsTheRatioOfShownToRealLength) {
    const double before = view->GetZoom(1);
    EXPECT_GT(before, 0);
    view->ZoomIn(); // $ZOOMFACTOR 2
    EXPECT_NEAR(view->GetZoom(1) / before, 2.0, 0.02);
    EXPECT_NEAR(view->GetZoom(0) / before, 2.0, 0.05);
}

} // namespace
