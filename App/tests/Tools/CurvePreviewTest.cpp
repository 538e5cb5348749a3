// The previews of the arc, circle, ellipse, tangent and construction tools: each tool in the middle
// of its steps shows its graphic in XOR, so that hiding and showing it again gives the same image.
#include "CurveToolFixture.h"
#include "Tools/Core/GraphicTool.h"

namespace kdwtest {
namespace {

class CurvePreviewTest : public CurveToolFixture {};

struct PreviewCase {
    int command;
    std::vector<Point2> clicks; // then the pointer moves to the last point without a click
};

TEST_F(CurvePreviewTest, PreviewsAreDrawnInXor) {
    AddArc(50, 50, 10, 0, 0);
    AddLine(10, 90, 90, 90);
    const PreviewCase cases[] = {
        {32778, {{20, 20}, {25, 20}}},
        {32779, {{20, 20}, {25, 22}}},
        {32782, {{20, 20}, {25, 20}, {22, 24}}},
        {32777, {{20, 20}, {24, 20}}},
        {32769, {{20, 20}, {25, 20}, {20, 25}, {15, 20}}},
        {32770, {{20, 20}, {30, 20}, {25, 25}, {20, 20}}},
        {32773, {{20, 20}, {25, 20}, {20, 25}, {15, 20}}},
        {32774, {{20, 20}, {30, 20}, {25, 24}}},
        {32830, {{20, 20}, {25, 24}, {30, 20}}},
        {32784, {{20, 20}, {28, 20}, {20, 23}}},
        {32785, {{20, 20}, {30, 26}}},
        {32832, {{20, 20}, {26, 20}}},
        {32775, {{20, 20}, {28, 20}, {20, 23}, {28, 20}, {20, 28}}},
        {32771, {{20, 20}, {30, 26}, {30, 23}, {25, 26}}},
        {32833, {{20, 20}, {26, 20}, {26, 20}, {20, 23}}},
        {32780, {{40, 90.5}, {40, 80}, {45, 80}}},
        {32834, {{60.5, 50}, {66, 50}, {50, 66}}},
        {32772, {{40, 90.5}, {40, 80}, {45, 80}, {50, 80}, {45, 85}}},
        {32837, {{60.5, 50}, {66, 50}, {66, 50}, {66, 56}, {72, 50}}},
        {32807, {{20, 20}, {40, 45}}},
        {32799, {{60, 50.5}, {60, 55}, {55, 70}}},
        {32835, {{60, 50.5}, {80, 20}}},
        {32826, {{20, 20}, {30, 25}}},
        {32828, {{20, 20}}},
        {33038, {{20, 20}, {25, 20}}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.command);
        StartCurve(c.command);
        const QImage before = image_.copy();
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            MoveTo(c.clicks[i].x, c.clicks[i].y);
            if (i + 1 < c.clicks.size())
                Click(c.clicks[i].x, c.clicks[i].y);
        }
        const Point2 last = c.clicks.back();
        MoveTo(last.x + 0.25, last.y + 0.25);
        const QImage shown = image_.copy();
        EXPECT_NE(shown, before) << "a preview is shown";
        Tool()->HidePreview();
        EXPECT_NE(image_, shown) << "hiding it erases it";
        Tool()->ShowPreview();
        EXPECT_EQ(image_, shown);
        manager_->StopAllTools();
        image_.fill(0xFFFFFFFF);
    }
}

} // namespace
} // namespace kdwtest
