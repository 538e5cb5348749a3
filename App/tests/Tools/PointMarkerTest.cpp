// Point markers drawn in XOR and in copy mode on the view's image, and the handles' hit test.
#include <QRegion>

#include "EngineFixture.h"
#include "platform/GdiObjects.h"
#include "Tools/Core/PointMarker.h"

namespace kdwtest {
namespace {

// Paints markers on a plain grey image and compares pixels, so that a marker which fails to
// restore its background shows up as a difference from before_. The constructor's last argument
// picks the mode: 1 for XOR, 0 for copy mode, where the marker has to keep the background it
// covers. SetPosition comes first, then Show with the viewport, then Hide. The screen width is
// static state shared by all markers, so SetUp puts it back to 1024 for each test.
class PointMarkerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CPointMarker::SetScreenWidth(1024);
        image_.fill(0xFF808080);
        before_ = image_.copy();
    }
    bool Unchanged() const { return image_ == before_; }
    QImage before_;
};

TEST_F(PointMarkerTest, AnXorMarkerShownTwiceAndHiddenTwiceLeavesTheScreen) {
    // The loop relies on the kinds being consecutive numbers from kPlus to kDiamond; a kind added
    // after kDiamond would not be covered.
    for (int kind = CPointMarker::kPlus; kind <= CPointMarker::kDiamond; ++kind) {
        SCOPED_TRACE(kind);
        CPointMarker marker(kind, 0x0000FF, 1);
        marker.SetPosition(50, 50);
        marker.Show(viewport_);
        EXPECT_TRUE(marker.IsShown());
        EXPECT_FALSE(Unchanged());
        marker.Hide(1);
        EXPECT_TRUE(Unchanged());
        marker.Show(viewport_);
        marker.Hide(1);
        // XOR painting undoes itself, so a second Hide that painted again would bring the marker
        // back. It has to do nothing once the marker is hidden.
        marker.Hide(1);
        EXPECT_TRUE(Unchanged());
    }
}

TEST_F(PointMarkerTest, AMarkerOutsideTheViewIsNotPainted) {
    CPointMarker marker(CPointMarker::kFilledSquare, 0xFF0000, 1);
    marker.SetPosition(150, 50);
    marker.Show(viewport_);
    EXPECT_FALSE(marker.IsShown());
    EXPECT_TRUE(Unchanged());
}

TEST_F(PointMarkerTest, MovingAShownMarkerRepaintsItAtTheNewPlace) {
    CPointMarker marker(CPointMarker::kFilledSquare, 0x00FF00, 0);
    marker.SetPosition(20, 20);
    marker.Show(viewport_);
    EXPECT_EQ(PixelAt(20, 20), 0x00FF00u);
    // No Show follows: moving a shown marker has to restore the old place and paint the new one by
    // itself.
    marker.SetPosition(60, 60);
    EXPECT_EQ(PixelAt(20, 20), 0x808080u) << "the background is back";
    EXPECT_EQ(PixelAt(60, 60), 0x00FF00u);
    marker.Hide(1);
    EXPECT_TRUE(Unchanged());
    Vertex* v = VertexNewEx(0, 0, 0);
    marker.CopyPosition(v);
    EXPECT_EQ(v->x, 60);
    VertexDispose(&v);
}

// The view repaints part of a copy-mode marker's square and shows the marker again there, as its
// paint does: hiding the marker then leaves the repainted drawing inside that part and the old
// background elsewhere, never pieces of the marker.
TEST_F(PointMarkerTest, ARepaintUnderAShownMarkerBecomesItsBackground) {
    CPointMarker marker(CPointMarker::kFilledSquare, 0x00FF00, 0);
    marker.SetPosition(50, 50);
    marker.Show(viewport_);
    const int x = marker.DeviceX(), y = marker.DeviceY(), h = CPointMarker::HalfSize();
    const QRect square(x - h, y - h, 2 * h + 1, 2 * h + 1);
    // This covers the part of the square left of the centre column, with a margin of 3 outside it.
    // With h = 4 it runs from x - 7 to x - 1 and from y - 7 to y + 7, while the square runs from x
    // - 4 to x + 4.
    const QRect repainted(x - h - 3, y - h - 3, h + 3, 2 * h + 7);
    for (int py = repainted.top(); py <= repainted.bottom(); ++py)
        for (int px = repainted.left(); px <= repainted.right(); ++px)
            image_.setPixel(px, py, 0xFFFF0000);
    platform::Region clip{QRegion(repainted)};
    dc_->SelectClipRegion(&clip);
    // The clip keeps this second Show to the repainted part. Elsewhere the marker's own green is
    // still on the screen and must not be saved as background, or Hide would put it back.
    marker.Show(viewport_);
    dc_->SelectClipRegion(nullptr);
    EXPECT_EQ(image_.pixel(x - 1, y) & 0xFFFFFF, 0x00FF00u) << "the marker is painted again";
    marker.Hide(1);
    for (int py = square.top(); py <= square.bottom(); ++py) {
        for (int px = square.left(); px <= square.right(); ++px) {
            // Red is the new drawing taken up by the second Show; grey is the background saved by
            // the first.
            const uint32_t expected = repainted.contains(px, py) ? 0xFF0000u : 0x808080u;
            ASSERT_EQ(image_.pixel(px, py) & 0xFFFFFF, expected) << px << ", " << py;
        }
    }
}

TEST_F(PointMarkerTest, BaseSizeFollowsTheScreenWidth) {
    const struct {
        int width, size;
    } cases[] = {{640, 3}, {700, 3}, {1024, 4}, {1100, 4}, {1280, 5}};
    for (const auto& c : cases) {
        CPointMarker::SetScreenWidth(c.width);
        EXPECT_EQ(CPointMarker::BaseSize(), c.size) << c.width;
    }
    CPointMarker::SetScreenWidth(640);
    CPointMarker marker(CPointMarker::kDiamond, 0, 1);
    marker.SetPosition(50, 50);
    marker.Show(viewport_);
    EXPECT_EQ(CPointMarker::HalfSize(), 3) << "1:1 mapping";
}

TEST_F(PointMarkerTest, HandleHitTests) {
    // Offsets are device pixels from the centre, at a base size of 4. The square includes its
    // corner at (4, 4) and ends before 5. The diamond takes (2, 2), where the offsets add up to 4,
    // but not (4, -1), where they add up to 5. Plus and cross have no area to hit, so even their
    // centre misses.
    const struct {
        int kind, dx, dy, hit;
    } cases[] = {
        {CPointMarker::kCircle, 4, -1, 1},  {CPointMarker::kDiamond, 4, -1, 0}, {CPointMarker::kCircle, 0, 0, 1},
        {CPointMarker::kFilledCircle, 5, 1, 0}, {CPointMarker::kSquare, 4, 4, 1},  {CPointMarker::kSquare, 5, 0, 0},
        {CPointMarker::kDiamond, 2, 2, 1},  {CPointMarker::kPlus, 0, 0, 0},    {CPointMarker::kCross, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CHandleMarker handle(c.kind, 0, 1);
        handle.SetPosition(50, 50);
        handle.Show(viewport_);
        EXPECT_EQ(handle.HitTest(handle.DeviceX() + c.dx, handle.DeviceY() + c.dy), c.hit)
            << c.kind << " at " << c.dx << ", " << c.dy;
        handle.Hide(1);
    }
}

TEST_F(PointMarkerTest, HandleSetShowsAndErasesAll) {
    CSelectHandles handles;
    handles.SetViewport(viewport_);
    Vertex* v = VertexNewEx(1, 1, 1);
    EXPECT_EQ(handles.GetReferencePoint(v), 0);
    for (double x : {10.0, 30.0, 50.0}) {
        auto* handle = new CHandleMarker(CPointMarker::kFilledSquare, 0, 1);
        handle->SetPosition(x, 40);
        handles.Add(handle);
    }
    handles.ShowHandles();
    EXPECT_TRUE(handles.HandlesShown());
    EXPECT_FALSE(Unchanged());
    handles.EraseHandles();
    EXPECT_TRUE(Unchanged());
    // The second handle added lies at x = 30. The vertex started as (1, 1, 1), so z = 0 shows that
    // the call overwrites it too.
    ASSERT_EQ(handles.GetSecondReferencePoint(v), 1);
    EXPECT_EQ(v->x, 30);
    EXPECT_EQ(v->z, 0);
    VertexDispose(&v);
}

} // namespace
} // namespace kdwtest
