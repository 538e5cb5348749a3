/*
 * Checks the kddb viewport: its mapping between world and logical coordinates, the world window
 * that follows a device rectangle, nested attachment of device contexts, and a drawing's list of
 * viewports. The main fixture installs fake window services and gives a test a new unbound
 * viewport; a second one supplies an application and a drawing for line styles. Mapping tests set
 * the device rectangle first and the world window second, since a window is refused while there is
 * no rectangle. Scales then follow from device size divided by window size. The rounding test
 * needs no fixture and fills in a viewport's mapping fields directly.
 */
#include "kddb/Viewport.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using kddb::test::TempFolder;

namespace {

constexpr double kEps = 1e-4; // world windows are kept in floats

// A window whose device context is a raster context over an image; counts gets and releases.
struct FakeWindow {
    QImage image{200, 100, QImage::Format_RGB32};
    std::unique_ptr<platform::RasterContext> dc;
    int gets = 0;
    int releases = 0;
    // The context draws into the image, so image is declared before dc: members are destroyed in
    // reverse order, and the context goes first.
    FakeWindow() {
        image.fill(Qt::white);
        dc = std::make_unique<platform::RasterContext>(image);
    }
};

// Hands out the same context on each call and keeps its ownership in the window, so a test can
// compare pointers and tell from gets how often the viewport really asked.
platform::DeviceContext* GetWindowDC(void* window) {
    auto* w = static_cast<FakeWindow*>(window);
    ++w->gets;
    return w->dc.get();
}
// Counts without destroying anything, which lets a test look at the context's pen after the
// viewport has given it back.
void ReleaseWindowDC(void* window, platform::DeviceContext*) {
    ++static_cast<FakeWindow*>(window)->releases;
}
int32_t IsFakeWindow(void* window) {
    return window != nullptr;
}

class ViewportTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so the tests use viewport_ without checking it
    // again. TearDown still runs in that case, with viewport_ null.
    void SetUp() override {
        ViewportWindowServices services{GetWindowDC, ReleaseWindowDC, IsFakeWindow};
        ViewportSetWindowServices(&services);
        viewport_ = ViewportNewEx();
        ASSERT_NE(viewport_, nullptr);
    }
    // The viewport goes before the services do, because disposing an attached window-bound
    // viewport calls the release service. Some tests dispose viewport_ themselves, so this call
    // has to cope with what the first disposal left in the pointer.
    void TearDown() override {
        ViewportDispose(&viewport_);
        ViewportSetWindowServices(nullptr);
    }
    void Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        KddbRect r{left, top, right, bottom};
        ViewportSetRect(viewport_, &r);
    }
    // Passes one vertex as both source and target, so the conversion must also work in place.
    Vertex ToLogical(double x, double y) {
        Vertex v{};
        v.x = x;
        v.y = y;
        ViewportEVtoWV(viewport_, &v, &v);
        return v;
    }
    Vertex ToWorld(double x, double y) {
        Vertex v{};
        v.x = x;
        v.y = y;
        ViewportWVtoEV(viewport_, &v, &v);
        return v;
    }
    // The world window's corners land on the device rectangle's corners.
    void ExpectWindowFillsRect() {
        // Logical y grows downward while world y grows upward, so the low world corner is compared
        // with r.bottom and the high one with r.top. The tolerance is wider than kEps because the
        // rounding error of the float window is multiplied by the scale.
        const Extents* w = ViewportGetExtents(viewport_);
        KddbRect r{};
        ViewportGetRect(viewport_, &r);
        Vertex lowLeft = ToLogical(w->x1, w->y1);
        Vertex upRight = ToLogical(w->x2, w->y2);
        EXPECT_NEAR(lowLeft.x, r.left, 1e-3);
        EXPECT_NEAR(lowLeft.y, r.bottom, 1e-3);
        EXPECT_NEAR(upRight.x, r.right, 1e-3);
        EXPECT_NEAR(upRight.y, r.top, 1e-3);
    }

    Viewport* viewport_ = nullptr;
};

TEST_F(ViewportTest, ANewViewportIsUnboundAndEmpty) {
    EXPECT_EQ(ViewportGetMapMode(viewport_), 1);
    EXPECT_EQ(ViewportGetDC(viewport_), nullptr);
    EXPECT_EQ(ViewportGetDrawing(viewport_), nullptr);
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
    EXPECT_EQ(ViewportGetColor(viewport_), -2);
    EXPECT_EQ(ExtentsValid(ViewportGetExtents(viewport_)), 0);
    // No rectangle yet: the window is refused.
    EXPECT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 10, 10, 0, 2), 0);
    // An empty width is widened to one unit: left 5 and right 5 become 5 and 6. The height from 5
    // to 9 is not empty and stays.
    Rect(5, 5, 5, 9);
    KddbRect r{};
    ViewportGetRect(viewport_, &r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 9);
    // Detaching without an earlier attach answers 0, so the count does not go below zero.
    EXPECT_EQ(ViewportDetachDC(viewport_), 0);
}

TEST_F(ViewportTest, WorldAndLogicalRoundTripWithTheYAxisFlipped) {
    Rect(0, 0, 200, 100);
    // Both axes get the scale 2, from 200 / 100 and 100 / 50, so the window fills the rectangle
    // exactly and the results can be compared without a tolerance.
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    Vertex origin = ToLogical(0, 0);
    EXPECT_DOUBLE_EQ(origin.x, 0);
    EXPECT_DOUBLE_EQ(origin.y, 100);
    Vertex corner = ToLogical(100, 50);
    EXPECT_DOUBLE_EQ(corner.x, 200);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    // Distances carry the scale but neither the origin nor the flipped sign of y: 3 units give 6
    // on both axes. The axis letter is accepted in either case.
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 3, 'x'), 6);
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 3, 'Y'), 6);
    EXPECT_DOUBLE_EQ(ViewportDistanceWtoE(viewport_, 6, 'X'), 3);
    // Several points lie outside the window on purpose, since the mapping is linear and does not
    // clip. The point (33.5, 12.125), for example, becomes (67, 75.75) and must come back
    // unchanged.
    for (double x : {-7.25, 0.0, 33.5, 180.0}) {
        for (double y : {-1.0, 12.125, 99.0}) {
            Vertex logical = ToLogical(x, y);
            Vertex back = ToWorld(logical.x, logical.y);
            EXPECT_NEAR(back.x, x, 1e-12);
            EXPECT_NEAR(back.y, y, 1e-12);
            EXPECT_EQ(back.z, 0);
        }
    }
}

TEST_F(ViewportTest, WindowsFollowTheScalesTheyWereGiven) {
    // Each row names a device rectangle, a box, the flags and the scales expected from them. In
    // the second row the axes alone would give 200 / 100 = 2 and 100 / 10 = 10, and equal scales
    // take the 2. In the last row the height of 100 grows by 1 at both ends, hence 100 / 102.
    struct {
        KddbRect rect;
        double x1, y1, x2, y2;
        uint16_t flags;
        double scaleX, scaleY; // magnitudes
    } cases[] = {
        {{0, 0, 200, 100}, 0, 0, 100, 10, 0, 2, 10},   // own scales per axis
        {{0, 0, 200, 100}, 0, 0, 100, 10, 2, 2, 2},    // equal scales: the smaller one
        {{0, 0, 100, 100}, 0, 0, 100, 10, 2, 1, 1},    // the box is shorter than the window shown
        {{10, 20, 110, 70}, -5, -5, 5, 5, 2, 5, 5},    // a rectangle away from the origin
        {{0, 0, 200, 100}, 40, 40, 50, 50, 3, 10, 10}, // fit: the box centred
        {{0, 0, 200, 100}, 0, 0, 100, 0, 0, 2, 2},     // no height: y takes the x scale
        {{0, 0, 200, 100}, 0, 0, 100, 100, 7, 100 / 102.0, 100 / 102.0}, // a 1 % margin
    };
    // The rows share one viewport, so each also shows that a new rectangle and window fully
    // replace the mapping of the row before.
    for (const auto& c : cases) {
        ViewportSetRect(viewport_, &c.rect);
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, c.x1, c.y1, 0, c.x2, c.y2, 0, c.flags), 1) << c.flags;
        EXPECT_NEAR(ViewportDistanceEtoW(viewport_, 1, 'x'), c.scaleX, 1e-9);
        EXPECT_NEAR(ViewportDistanceEtoW(viewport_, 1, 'y'), c.scaleY, 1e-9);
        // With equal scales the window may be larger than the box, so the box corners need only
        // lie within the rectangle. In the second row 100 device units at scale 2 show a height of
        // 50, while the box is 10 high.
        Vertex low = ToLogical(c.x1, c.y1);
        Vertex high = ToLogical(c.x2, c.y2);
        // The box is on the device, and the window is exactly what the device shows.
        EXPECT_GE(low.x, c.rect.left - 1e-6);
        EXPECT_LE(high.x, c.rect.right + 1e-6);
        EXPECT_LE(low.y, c.rect.bottom + 1e-6);
        EXPECT_GE(high.y, c.rect.top - 1e-6);
        ExpectWindowFillsRect();
    }
}

TEST_F(ViewportTest, FittingASquareOnAWideRectangle) {
    Rect(0, 0, 200, 100);
    // The axes allow 200 / 20 = 10 and 100 / 20 = 5, and the smaller one wins. The window becomes
    // 200 / 5 = 40 by 100 / 5 = 20 around the box centre (20, 20), that is x from 0 to 40 and y
    // from 10 to 30.
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 10, 10, 0, 30, 30, 0, 3), 1);
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 1, 'x'), 5);
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 1, 'y'), 5);
    const Extents* w = ViewportGetExtents(viewport_);
    EXPECT_NEAR(w->x2 - w->x1, 40, kEps);
    EXPECT_NEAR(w->y2 - w->y1, 20, kEps);
    EXPECT_NEAR((w->x1 + w->x2) / 2, 20, kEps);
    EXPECT_NEAR((w->y1 + w->y2) / 2, 20, kEps);
    // The rectangle grows: the top-left corner and the scale stay.
    Rect(0, 0, 400, 300);
    // The pointer w is not fetched again, so these checks also need it to show the viewport's
    // current window. At scale 5 the new rectangle shows 80 by 60 units, and with the top held at
    // 30 the bottom falls to -30.
    EXPECT_NEAR(w->x1, 0, kEps);
    EXPECT_NEAR(w->y2, 30, kEps);
    EXPECT_NEAR(w->x2, 80, kEps);
    EXPECT_NEAR(w->y1, -30, kEps);
}

TEST_F(ViewportTest, BoxesOutOfRangeAreRefused) {
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    // A width of 0.00004 on 200 device units is the limiting scale itself, and half that width on
    // 100 units gives the same for y. The loop therefore shows that the limit is already refused,
    // not just what lies beyond it.
    double span = 200 / 5000000.0; // scale 5,000,000 on both axes
    for (double size : {1e-9, span}) {
        EXPECT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, size, size * 0.5, 0, 2), 0) << size;
    }
    // Slightly wider, the box needs about 4,950,000 on x and 2,500,000 on y, both below the limit.
    EXPECT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, span * 1.01, span, 0, 0), 1);
    EXPECT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 1e12, 1e12, 0, 0), 0); // scale too small
    // A refusal leaves the window and the mapping.
    EXPECT_NEAR(ViewportGetExtents(viewport_)->x2, span * 1.01, 1e-9);
}

TEST_F(ViewportTest, LogicalRectanglesAreRoundedOutwardOrClamped) {
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    Extents* box = ExtentsNewEx();
    KddbRect out{};
    // Left and top add 0.5 and right and bottom add 1.5 before the fraction is cut off, so the far
    // sides end one unit further out. World y 20.2 is the upper edge and gives top: 100 - 40.4 =
    // 59.6.
    ExtentsSet(box, 10.1, 10.1, 0, 20.2, 20.2, 0);
    EXPECT_EQ(ViewportExtentsToLP(viewport_, box, &out, nullptr), 1);
    EXPECT_EQ(out.left, 20);   // 20.2 + 0.5
    EXPECT_EQ(out.top, 60);    // 59.6 + 0.5
    EXPECT_EQ(out.right, 41);  // 40.4 + 1.5
    EXPECT_EQ(out.bottom, 81); // 79.8 + 1.5
    // The sides are clamped one by one: three of them run past the limit of 32000, while y = 20
    // still gives the top 60. The result 0 reports that something was clamped.
    ExtentsSet(box, -1e6, -1e6, 0, 1e6, 20, 0);
    EXPECT_EQ(ViewportExtentsToLP(viewport_, box, &out, nullptr), 0);
    EXPECT_EQ(out.left, -32000);
    EXPECT_EQ(out.right, 32000);
    EXPECT_EQ(out.bottom, 32000);
    EXPECT_EQ(out.top, 60);
    // A clip rectangle takes the place of the limit of 32000, and the result is again 0 because
    // sides were cut.
    KddbRect clip{0, 0, 200, 100};
    EXPECT_EQ(ViewportExtentsToLP(viewport_, box, &out, &clip), 0);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 200);
    EXPECT_EQ(out.bottom, 100);
    ExtentsDispose(&box);
}

TEST_F(ViewportTest, ClippingTheWorldWindow) {
    Rect(0, 0, 100, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 100, 0, 0), 1);
    Extents* box = ExtentsNewEx();
    // The box covers the whole window from 0 to 100, so nothing is cut and the answer is 0.
    ExtentsSet(box, -10, -10, 0, 200, 200, 0);
    EXPECT_EQ(ViewportClipExtents(viewport_, box), 0);
    ExtentsSet(box, 20, -10, 0, 60, 200, 0);
    EXPECT_EQ(ViewportClipExtents(viewport_, box), 2);
    EXPECT_EQ(ViewportGetExtents(viewport_)->x1, 20);
    EXPECT_EQ(ViewportGetExtents(viewport_)->x2, 60);
    // This box misses the window only because the call before narrowed x to 20 to 60; against the
    // first window it would have overlapped. The order of the three calls matters.
    ExtentsSet(box, 70, 0, 0, 80, 10, 0);
    EXPECT_EQ(ViewportClipExtents(viewport_, box), 3);
    ExtentsDispose(&box);
}

TEST_F(ViewportTest, ZoomingInAndOutAboutAPoint) {
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    // Taken before zooming, because afterwards the logical point (50, 30) stands for another world
    // point. Here it is (25, 35): 50 / 2 and (100 - 30) / 2.
    Vertex target = ToWorld(50, 30);
    // Zooming in multiplies the scale by 1.5, from 2 to 3, and moves the given point to the centre
    // of the rectangle at (100, 50).
    ViewportZoomIn(viewport_, 50, 30);
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 1, 'x'), 3);
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(viewport_, 1, 'y'), 3);
    Vertex centre = ToLogical(target.x, target.y);
    EXPECT_NEAR(centre.x, 100, 1e-9);
    EXPECT_NEAR(centre.y, 50, 1e-9);
    ExpectWindowFillsRect();
    // The target now sits at (100, 50), so zooming out there restores the scale 2 and leaves the
    // target centred. The first window does not come back, as its centre was (50, 25).
    ViewportZoomOut(viewport_, 100, 50);
    EXPECT_NEAR(ViewportDistanceEtoW(viewport_, 1, 'x'), 2, 1e-12);
    centre = ToLogical(target.x, target.y);
    EXPECT_NEAR(centre.x, 100, 1e-9);
    EXPECT_NEAR(centre.y, 50, 1e-9);
    ExpectWindowFillsRect();
}

TEST_F(ViewportTest, AMatrixFoldsIntoTheMapping) {
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    Matrix m{};
    m.m[0][0] = 2;
    m.m[1][1] = -0.5;
    m.m[2][2] = 1;
    m.m[3][3] = 1;
    m.m[3][0] = 10;
    m.m[3][1] = 4;
    // Worked out with the plain mapping before the matrix is folded in. The matrix takes (3, 8) to
    // (16, 0), with the translation in its fourth row, and that point maps to (32, 100).
    Vertex expected = ToLogical(3 * 2 + 10, 8 * -0.5 + 4);
    double ox, sx, oy, sy;
    // The four outputs receive the coefficients in force before the call. Handing them to
    // ViewportResetCoeffs in the same order undoes the matrix.
    EXPECT_EQ(ViewportTransform(viewport_, &m, &ox, &sx, &oy, &sy), 1);
    Vertex drawn = ToLogical(3, 8);
    EXPECT_NEAR(drawn.x, expected.x, 1e-12);
    EXPECT_NEAR(drawn.y, expected.y, 1e-12);
    ViewportResetCoeffs(viewport_, ox, sx, oy, sy);
    EXPECT_DOUBLE_EQ(ToLogical(100, 50).x, 200);
    // A matrix that flattens x to zero is refused with 0, and the mapping stays as it was: 100
    // still gives 200.
    Matrix flat = m;
    flat.m[0][0] = 0;
    EXPECT_EQ(ViewportTransform(viewport_, &flat, &ox, &sx, &oy, &sy), 0);
    EXPECT_DOUBLE_EQ(ToLogical(100, 50).x, 200);
}

TEST_F(ViewportTest, AttachingAWindowNestsAndReleasesAtTheLast) {
    FakeWindow window;
    // A pen of the test's own is selected first, so that the check after the last detach can tell
    // whether the viewport put back what it found.
    platform::PenPtr pen = platform::CreatePen(platform::PenStyle::Solid, 3, 0xFF);
    window.dc->SelectObject(pen);
    ViewportSetGDIStuff(viewport_, &window, nullptr, 1, 0);
    EXPECT_EQ(ViewportAttachDC(viewport_), 1);
    EXPECT_EQ(ViewportGetDC(viewport_), window.dc.get());
    EXPECT_EQ(window.dc->GetRop2(), platform::RasterOp2::CopyPen);
    EXPECT_EQ(window.dc->GetBkMode(), platform::BackgroundMode::Transparent);
    EXPECT_EQ(window.dc->CurrentBrush(), platform::GetStockBrush(platform::StockObject::NullBrush));
    // A nested attach raises the count without asking the window again, which is why gets is still
    // 1 at the end. The release waits until the count is back at 0.
    EXPECT_EQ(ViewportAttachDC(viewport_), 2);
    EXPECT_EQ(ViewportDetachDC(viewport_), 1);
    EXPECT_EQ(window.releases, 0);
    EXPECT_EQ(ViewportDetachDC(viewport_), 0);
    EXPECT_EQ(window.gets, 1);
    EXPECT_EQ(window.releases, 1);
    EXPECT_EQ(ViewportGetDC(viewport_), nullptr);
    EXPECT_EQ(window.dc->CurrentPen(), pen);
    // Disposing an attached window-bound viewport detaches it.
    ViewportAttachDC(viewport_);
    // The window is local to this test and gone by the time TearDown runs, so the viewport must
    // let go of it here. The release is the second, after the one from the detach above.
    ViewportDispose(&viewport_);
    EXPECT_EQ(window.releases, 2);
}

TEST_F(ViewportTest, AGivenDeviceContextIsKept) {
    platform::InformationContext dc(platform::DeviceMetrics{});
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 8, 1);
    EXPECT_EQ(ViewportGetMapMode(viewport_), 8);
    ViewportAttachDC(viewport_);
    ViewportAttachDC(viewport_);
    ViewportDetachDC(viewport_);
    ViewportDetachDC(viewport_);
    // Without a window there is nothing to give back, so the context stays bound even after the
    // last detach.
    EXPECT_EQ(ViewportGetDC(viewport_), &dc);
    EXPECT_EQ(dc.GetMapMode(), platform::MapMode::Text); // no window: the map mode is the caller's
    EXPECT_EQ(IsPaletteSupported(&dc), 0);
    EXPECT_EQ(IsPaletteSupported(nullptr), 0);
}

TEST_F(ViewportTest, ACopyHasTheSameMappingAndBinding) {
    platform::InformationContext dc(platform::DeviceMetrics{});
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    // The caller owns the copy and disposes it separately, while both viewports refer to the same
    // device context, which belongs to the test.
    Viewport* copy = ViewportCopy(viewport_);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ViewportGetDC(copy), &dc);
    Vertex a = ToLogical(30, 20);
    Vertex b{};
    b.x = 30;
    b.y = 20;
    ViewportEVtoWV(copy, &b, &b);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_EQ(ViewportGetDrawing(copy), nullptr);
    ViewportDispose(&copy);
}

TEST_F(ViewportTest, DeviceDistancesGoThroughTheResolution) {
    QImage image(200, 100, QImage::Format_RGB32);
    platform::RasterContext dc(image, 96);
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    // One inch of 96 pixels, at 2 pixels per drawing unit.
    EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(viewport_, 1, 2), 48);
    // The sign of the distance does not count, so -1 gives 48 as 1 does. With a last argument of 1
    // the resolution is left out and -3 comes back as 3.
    EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(viewport_, -1, 2), 48);
    EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(viewport_, -3, 1), 3);
    EXPECT_DOUBLE_EQ(kddb::ViewportGetDeviceDistance(viewport_, 1, 2), 48);
    // The queries above leave no attachment behind on the viewport.
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);

    // A device without resolution: the override, else a width of 11 inches.
    platform::DeviceMetrics none;
    none.pixelsPerInchX = 0;
    platform::InformationContext blind(none);
    ViewportSetGDIStuff(viewport_, nullptr, &blind, 1, 1);
    EXPECT_DOUBLE_EQ(kddb::ViewportGetDeviceDistance(viewport_, 1, 2), 9); // 200 / 11 = 18 pixels
    // The override replaces the guess from the width: 300 / 2 = 150.
    // ViewportGetScaleSystemDistance does not use it on such a device and takes the full width of
    // 200 as an inch, which gives 100.
    ViewportSetLOGPIXELSX(viewport_, 300);
    EXPECT_EQ(ViewportGetLOGPIXELSX(viewport_), 300);
    EXPECT_DOUBLE_EQ(kddb::ViewportGetDeviceDistance(viewport_, 1, 2), 150);
    EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(viewport_, 1, 2), 100); // the device width
}

TEST_F(ViewportTest, DeviceAndLogicalPointsUseTheContextsMapping) {
    platform::InformationContext dc(platform::DeviceMetrics{});
    dc.SetWindowOrg(10, 20);
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    KddbPoint points[2] = {{0, 0}, {5, 5}};
    // Points are converted in place. The window origin (10, 20) is added on the way to logical, so
    // (5, 5) becomes (15, 25), and the reverse call takes it off again.
    EXPECT_EQ(ViewportDPtoLP(viewport_, points, 2), 1);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[1].y, 25);
    EXPECT_EQ(ViewportLPtoDP(viewport_, points, 2), 1);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].y, 5);
    ViewportSetGDIStuff(viewport_, nullptr, nullptr, 1, 1);
    EXPECT_EQ(ViewportDPtoLP(viewport_, points, 2), 0);
}

// The logical point of a drawing point: each coordinate mapped and rounded halves away from zero as
// std::lround rounds, both at once; coordinates beyond the range of int go the library's way, and
// so does the other coordinate of their point.
TEST(ViewportToLogicalTest, RoundsEachCoordinateAsTheScalarRuleDoes) {
    // The largest double below one half. Adding 0.5 to it rounds up to exactly 1.0, so rounding by
    // adding a half and cutting would give 1, where std::lround gives 0.
    const double halfBelow = std::nextafter(0.5, 0.0);
    const double infinity = std::numeric_limits<double>::infinity();
    const double values[] = {
        // halves and the doubles beside them
        0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, halfBelow, -halfBelow, 1.0 - halfBelow,
        0.49999999999999989, 7.4999999999999991, -7.5000000000000009, 1e-300, -1e-300, 1919.5, 1080.4999,
        -3.5e8,
        // at the edges of the range of int, and beyond
        2147483646.5, -2147483646.5, 2147483646.9999998, 2147483647.0, -2147483647.0, 2147483647.5,
        -2147483648.5, 4503599627370497.0, 1e19, -1e300, infinity, -infinity,
        std::numeric_limits<double>::quiet_NaN(), //
    };
    struct Mapping {
        double originX, originY, scaleX, scaleY;
    };
    // The first mapping leaves the listed values as they are and the second negates them. The
    // third moves them off their halves: 0.5 becomes 2.25 on x and 50 on y.
    const Mapping mappings[] = {{0, 0, 1, 1}, {0, 0, -1, -1}, {-0.25, 100.5, 3.0, -0.5}};
    Viewport viewport{};
    for (const Mapping& m : mappings) {
        viewport.originX = m.originX;
        viewport.originY = m.originY;
        viewport.scaleX = m.scaleX;
        viewport.scaleY = m.scaleY;
        for (double x : values) {
            // Pairing each value with each other one puts ordinary coordinates beside NaN,
            // infinities and values out of range, in both positions.
            for (double y : values) {
                const platform::Point expected{kddb::RoundToLogical((x - m.originX) * m.scaleX),
                                               kddb::RoundToLogical((y - m.originY) * m.scaleY)};
                const platform::Point p = kddb::ViewportToLogical(&viewport, x, y);
                EXPECT_TRUE(p == expected) << x << ", " << y << " scale " << m.scaleX << " gave " << p.x
                                           << ", " << p.y << " for " << expected.x << ", " << expected.y;
            }
            const double v = x * m.scaleX;
            // RoundToLogical served as the reference above, so here it is itself held against
            // std::lround. The bound keeps results within int, and since NaN fails the comparison
            // it is skipped along with the infinities.
            if (std::fabs(v) < 2147483647.0) {
                EXPECT_EQ(kddb::RoundToLogical(v), std::lround(v)) << v;
            }
        }
    }
}

TEST_F(ViewportTest, AGreyRectangleIsDrawnInsideTheClip) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::RasterContext dc(image, 96);
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    Rect(0, 0, 200, 100);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 100, 50, 0, 2), 1);
    Extents* box = ExtentsNewEx();
    // On the device the box covers x from 20 to 40 and y from 60 to 80. The pixel (30, 70) is its
    // middle and (10, 70) lies to its left.
    ExtentsSet(box, 10, 10, 0, 20, 20, 0);
    ViewportDrawGrayRect(viewport_, box);
    EXPECT_EQ(dc.GetPixel(30, 70), platform::Rgb(128, 128, 128));
    EXPECT_EQ(dc.GetPixel(10, 70), platform::Rgb(255, 255, 255));
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
    ExtentsDispose(&box);
}

TEST_F(ViewportTest, ADrawingsViewportList) {
    Drawing* drawing = DrawingNew();
    ASSERT_NE(drawing, nullptr);
    Viewport* second = ViewportNewEx();
    EXPECT_EQ(DrawingViewportAdd(drawing, viewport_), viewport_);
    EXPECT_EQ(DrawingViewportAdd(drawing, second), second);
    EXPECT_EQ(DrawingViewportAdd(drawing, viewport_), viewport_); // no second link
    Viewport* cursor = nullptr;
    EXPECT_EQ(DrawingViewportFirst(drawing, &cursor), viewport_);
    EXPECT_EQ(DrawingViewportNext(drawing, &cursor), second);
    EXPECT_EQ(DrawingViewportNext(drawing, &cursor), nullptr);
    EXPECT_EQ(DrawingViewportNext(drawing, nullptr), nullptr);
    EXPECT_EQ(ViewportGetDrawing(second), drawing);
    EXPECT_EQ(ViewportGetIsSet(second), 0);

    // A viewport of the list keeps the drawing's view variables.
    Rect(0, 0, 100, 100);
    // Two windows are set in a row so that there is a previous one: the second goes into the view
    // variables, and the first, 1 to 11 by 2 to 12, must be kept as the previous view.
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 1, 2, 0, 11, 12, 0, 0), 1);
    ASSERT_EQ(ViewportSetExtentsEx(viewport_, 5, 5, 0, 6, 6, 0, 0), 1);
    double value = 0;
    TableGetNumericVar(drawing->variables, 20583, &value); // $VPXMAX
    EXPECT_NEAR(value, 6, kEps);
    const Extents* previous = DrawingGetPreviousViewExtents(drawing);
    ASSERT_NE(previous, nullptr);
    EXPECT_NEAR(previous->x1, 1, kEps);
    EXPECT_NEAR(previous->y2, 12, kEps);

    // The device scale system of a graphic goes through the drawing's first viewport.
    Graphic* graphic = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, graphic);
    // An unbound viewport has no resolution: an inch is the device width, 100 units at scale 100.
    EXPECT_DOUBLE_EQ(kddb::ViewportGraphicDeviceDistance(graphic, nullptr, 1), 1);

    // Disposal also unlinks the viewport from the drawing, so the list now starts with the second
    // one.
    ViewportDispose(&viewport_);
    EXPECT_EQ(DrawingViewportFirst(drawing, nullptr), second);
    // Setting the drawing directly does not keep a disposed viewport in the list.
    ViewportSetDrawing(second, nullptr);
    EXPECT_EQ(ViewportGetIsSet(second), 1);
    ViewportDispose(&second);
    EXPECT_EQ(DrawingViewportFirst(drawing, nullptr), nullptr);
    // The drawing's own disposal step frees what is left in its list.
    DrawingViewportAdd(drawing, ViewportNewEx());
    DrawingViewportAdd(drawing, ViewportNewEx());
    kddb::DrawingViewportsDispose(drawing);
    EXPECT_EQ(DrawingViewportFirst(drawing, nullptr), nullptr);
    // With no viewport left in the list, the distance comes back unchanged.
    EXPECT_DOUBLE_EQ(kddb::ViewportGraphicDeviceDistance(graphic, nullptr, 1.5), 1.5);
    DrawingDispose(&drawing);
}

class ViewportDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application gets a copy of the settings file in a temporary folder, so the test data
        // is not the file it opens.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
    }
    // The drawing was made from the application and goes first. The folder is a member and
    // outlives both, as members are destroyed after TearDown.
    void TearDown() override {
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
};

TEST_F(ViewportDrawingTest, AttachingTakesTheDrawingsStylesAndLineStylesLoadPatterns) {
    Viewport* viewport = ViewportNewEx();
    ViewportSetDrawing(viewport, drawing_);
    EXPECT_EQ(ViewportSetLineStyle(viewport, 1, 1), 0); // detached: no line styles
    EXPECT_EQ(ViewportGetLineStyle(viewport), 0);
    Table* styles = LineStyleGetHandle(drawing_);
    TableEntryID continuous = LineStyleGetID(styles, "CONTINUOUS");
    const double dashes[] = {2.0, -1.0};
    TableEntryID dashed = LineStyleNew(styles, "TESTDASH", 0, 1, 2, dashes);
    ASSERT_NE(dashed, 0);
    // Attaching makes CONTINUOUS the current style, so the styles must be looked up from the
    // drawing and the viewport bound to it before this call.
    ViewportAttachDC(viewport);
    EXPECT_EQ(ViewportGetCID(viewport), continuous);
    // The answer is the style set before, here 0, and not a success flag. The style's pattern is
    // loaded into the viewport's own fields, which the next checks read directly.
    EXPECT_EQ(ViewportSetLineStyle(viewport, dashed, 0), 0);
    EXPECT_EQ(ViewportGetLineStyle(viewport), dashed);
    EXPECT_EQ(viewport->dashCount, 2);
    EXPECT_EQ(viewport->dashes[1], -1.0);
    EXPECT_EQ(viewport->alignment, 1);
    EXPECT_EQ(ViewportSetLineStyle(viewport, 0, 0), dashed); // 0 without force changes nothing
    EXPECT_EQ(ViewportGetLineStyle(viewport), dashed);
    // Unlike the 0 above, an unknown id does change the state: the style becomes 0, and the answer
    // is still the one before it.
    EXPECT_EQ(ViewportSetLineStyle(viewport, 0x7000, 0), dashed); // no such style
    EXPECT_EQ(ViewportGetLineStyle(viewport), 0);
    ViewportDetachDC(viewport);
    ViewportDispose(&viewport);
}

} // namespace
