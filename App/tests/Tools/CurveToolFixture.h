// The tool manager fixture for the arc, circle, ellipse, tangent and construction tools: their
// factory, the arc parameters of a graphic and the $ANGDIR setting.
#pragma once

#include <string>

#include "ToolManagerFixture.h"
#include "kddb/Arc.h"
#include "kddb/Units.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/CurveToolSupport.h"

namespace kdwtest {

constexpr double kPi = 3.141592653589793;

// An arc as the engine describes it: centre, semi-axes, start and end points.
struct ArcShape {
    double cx, cy, major, minor;
    double sx, sy, ex, ey;
    bool complete;
};

class CurveToolFixture : public ToolManagerFixture {
protected:
    void StartCurve(int id) { manager_->StartTool(CreateCurveTool(id), id); }
    CTool* Tool() { return manager_->GetCurrentTool(); }
    ArcShape Shape(Graphic* arc) {
        ArcParams p{};
        EXPECT_EQ(ArcGetCRRSERotF(arc, nullptr, &p), 1);
        return {p.centerX, p.centerY, p.major, p.minor, p.startX, p.startY, p.endX, p.endY, p.complete != 0};
    }
    void ExpectCircle(Graphic* arc, double cx, double cy, double r, double eps = 1e-9) {
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(GraphicGetFields(arc)->kind, GK_ARC);
        const ArcShape s = Shape(arc);
        EXPECT_NEAR(s.cx, cx, eps);
        EXPECT_NEAR(s.cy, cy, eps);
        EXPECT_NEAR(s.major, r, eps);
        EXPECT_NEAR(s.minor, r, eps);
        EXPECT_TRUE(s.complete);
    }
    // The arc's centre, radius and the points at its start and end, running counterclockwise.
    void ExpectArc(Graphic* arc, double cx, double cy, double r, double start, double end, double eps = 1e-9) {
        ASSERT_NE(arc, nullptr);
        const ArcShape s = Shape(arc);
        EXPECT_NEAR(s.cx, cx, eps);
        EXPECT_NEAR(s.cy, cy, eps);
        EXPECT_NEAR(s.major, r, eps);
        EXPECT_NEAR(s.sx, cx + r * std::cos(start), eps) << "start";
        EXPECT_NEAR(s.sy, cy + r * std::sin(start), eps) << "start";
        EXPECT_NEAR(s.ex, cx + r * std::cos(end), eps) << "end";
        EXPECT_NEAR(s.ey, cy + r * std::sin(end), eps) << "end";
    }
    // $ANGDIR: 1 clockwise.
    void SetAngDir(int clockwise) {
        UnitsSetAngularDirection(DrawingGetTable(drawing_, "_DrawingDefaults_"), clockwise);
    }
    std::string Caption(int command) { return StringPart(LoadToolString(command), 1); }
    std::string Prompt() { return StringPart(LoadToolString(Tool()->GetPromptId()), 0); }
    Graphic* Last() {
        const std::vector<Graphic*> live = LiveGraphics();
        return live.empty() ? nullptr : live.back();
    }
};

} // namespace kdwtest
