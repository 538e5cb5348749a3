// The grid: coordinates of the three kinds, snapping, the settings in the drawing's variables, the
// density limit, the cap on what one draw makes, and the dots, markers and lines it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kddb/Drawing.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "Model/Grid.h"
#include "platform/RecordingContext.h"
#include "Tools/EngineFixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

CGridSettings Settings(int kind, double stepX, double stepY, int style = kGridDots) {
    CGridSettings s;
    s.kind = kind;
    s.stepX = stepX;
    s.stepY = stepY;
    s.style = style;
    return s;
}

} // namespace

class GridTest : public kdwtest::EngineFixture {
protected:
    // The grid's marks are engine graphics: it lives inside the App's lifetime, as in its document.
    void SetUp() override {
        EngineFixture::SetUp();
        grid = std::make_unique<CGrid>();
        grid->SetDrawing(drawing_);
    }
    void TearDown() override {
        grid.reset();
        EngineFixture::TearDown();
    }
    Table* Variables() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
    void Show(double x1, double y1, double x2, double y2) {
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, x1, y1, 0, x2, y2, 0, 0), 1);
    }
    // The colour of the pixel that shows the world point, as a colour value.
    uint32_t Pixel(double x, double y, int dx = 0, int dy = 0) {
        Vertex w{};
        w.x = x;
        w.y = y;
        Vertex d{};
        ViewportEVtoWV(viewport_, &w, &d);
        return dc_->GetPixel(static_cast<int>(d.x + 0.5) + dx, static_cast<int>(d.y + 0.5) + dy) & 0xFFFFFF;
    }
    Vertex World(double u, double v) {
        Vertex w{};
        grid->GridToWorld(u, v, &w);
        return w;
    }
    Vertex Snap(double x, double y) {
        Vertex cursor{};
        cursor.x = x;
        cursor.y = y;
        Vertex out{};
        grid->SnapPoint(&cursor, &out);
        return out;
    }

    std::unique_ptr<CGrid> grid;
};

// ---- coordinates ----

TEST_F(GridTest, RoundTripsOfTheThreeKinds) {
    struct Case {
        int kind;
        double baseDegrees;
        double ox, oy;
        double u, v;
    };
    const Case cases[] = {
        {kGridOrthogonal, 0, 0, 0, 3, -4},    {kGridOrthogonal, 30, 5, -7, 1.5, 2.25},
        {kGridOrthogonal, -90, 1, 1, -8, 0},  {kGridIsometric, 0, 0, 0, 1, 0},
        {kGridIsometric, 45, 3, 4, -2.5, 7},  {kGridIsometric, 200, -1, 0, 0.125, -0.5},
        {kGridPolar, 0, 0, 0, 2, 1},          {kGridPolar, 30, 10, 20, 5, 5.5},
        {kGridPolar, 350, -3, 2, 0.75, 0.01},
    };
    for (const Case& c : cases) {
        CGridSettings s = Settings(c.kind, 1, 1);
        s.baseAngle = c.baseDegrees * kDeg;
        s.originX = c.ox;
        s.originY = c.oy;
        grid->SetSettings(s);
        Vertex w = World(c.u, c.v);
        double u = 0, v = 0;
        grid->WorldToGrid(&w, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-9) << c.kind << " " << c.baseDegrees;
        EXPECT_NEAR(v, c.v, 1e-9) << c.kind << " " << c.baseDegrees;
    }
}

TEST_F(GridTest, IsometricAxes) {
    grid->SetSettings(Settings(kGridIsometric, 1, 1));
    Vertex w = World(1, 0);
    EXPECT_NEAR(w.x, -0.8660254037845, 1e-12);
    EXPECT_NEAR(w.y, -0.5, 1e-12);
    w = World(0, 1);
    EXPECT_NEAR(w.x, 0.8660254037845, 1e-12);
    EXPECT_NEAR(w.y, -0.5, 1e-12);
}

TEST_F(GridTest, PolarAnglesRunClockwiseWithAngDir) {
    CGridSettings s = Settings(kGridPolar, 15 * kDeg, 0.5);
    s.originX = 1;
    grid->SetSettings(s);
    Vertex w = World(2, kPi / 2);
    EXPECT_NEAR(w.x, 1, 1e-12);
    EXPECT_NEAR(w.y, 2, 1e-12);
    ASSERT_EQ(TableSetNumericVar(Variables(), 20522, 1), 1);
    w = World(2, kPi / 2);
    EXPECT_NEAR(w.x, 1, 1e-12);
    EXPECT_NEAR(w.y, -2, 1e-12);
    double u = 0, v = 0;
    grid->WorldToGrid(&w, &u, &v);
    EXPECT_NEAR(u, 2, 1e-12);
    EXPECT_NEAR(v, kPi / 2, 1e-12);
    // Snapping follows: 20 degrees clockwise snaps to 15 degrees clockwise.
    Vertex snapped = Snap(1 + 1.2 * std::cos(-20 * kDeg), 1.2 * std::sin(-20 * kDeg));
    EXPECT_NEAR(snapped.x, 1 + std::cos(-15 * kDeg), 1e-12);
    EXPECT_NEAR(snapped.y, std::sin(-15 * kDeg), 1e-12);
}

TEST_F(GridTest, VisibleRange) {
    Extents box{};
    box.x1 = 10;
    box.x2 = 20;
    box.y1 = -5;
    box.y2 = 5;
    CGridSettings s = Settings(kGridOrthogonal, 1, 1);
    s.baseAngle = kPi / 2;
    grid->SetSettings(s);
    double umin, vmin, umax, vmax;
    grid->GetVisibleRange(&box, &umin, &vmin, &umax, &vmax);
    EXPECT_NEAR(umin, -5, 1e-9);
    EXPECT_NEAR(umax, 5, 1e-9);
    EXPECT_NEAR(vmin, -20, 1e-9);
    EXPECT_NEAR(vmax, -10, 1e-9);

    s = Settings(kGridPolar, 15 * kDeg, 0.5);
    s.baseAngle = 0.25;
    grid->SetSettings(s);
    grid->GetVisibleRange(&box, &umin, &vmin, &umax, &vmax);
    EXPECT_EQ(umin, 0);
    EXPECT_NEAR(umax, std::hypot(20, 5), 1e-6); // the corner farthest from the origin
    EXPECT_EQ(vmin, 0.25);
    EXPECT_NEAR(vmax, 0.25 - 0.25 + 2 * kPi, 1e-12);
}

// ---- snapping ----

TEST_F(GridTest, SnapsToTheNearestGridPoint) {
    struct Case {
        int minorMode;
        double offset;
        double x, y;
        double ex, ey;
    };
    const Case cases[] = {
        {kGridSubdivide, 0, 0.4, -0.4, 0, 0},
        {kGridSubdivide, 0, 0.5, -0.5, 1, -1},   // halves go away from zero
        {kGridSubdivide, 0, 2.6, 7.49, 3, 7},
        {kGridNoMinor, 0, -3.7, 0.2, -4, 0},
        {kGridOffsetLines, 0.25, 0.3, 0.9, 0.25, 1},
        {kGridOffsetLines, 0.25, 0.6, 0.1, 0.25, 0},
        {kGridOffsetLines, 0.25, 1.2, 1.27, 1.25, 1.25},
        {kGridOffsetLines, 0.25, -0.8, -0.6, -0.75, -0.75},
    };
    for (const Case& c : cases) {
        CGridSettings s = Settings(kGridOrthogonal, 1, 1);
        s.minorModeX = s.minorModeY = c.minorMode;
        s.offsetX = s.offsetY = c.offset;
        grid->SetSettings(s);
        Vertex out = Snap(c.x, c.y);
        EXPECT_NEAR(out.x, c.ex, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(out.y, c.ey, 1e-12) << c.x << "," << c.y;
    }
    EXPECT_TRUE(grid->CanSnap());
    ToolGrid& seam = *grid; // what the snap engine sees
    Vertex cursor{};
    cursor.x = 0.3;
    cursor.y = 0.8;
    Vertex out{};
    seam.SnapPoint(&cursor, &out);
    EXPECT_NEAR(out.x, 0.25, 1e-12);
}

TEST_F(GridTest, SnapsOnTheRotatedAndPolarKinds) {
    CGridSettings s = Settings(kGridOrthogonal, 2, 3);
    s.baseAngle = 30 * kDeg;
    s.originX = 5;
    grid->SetSettings(s);
    Vertex target = World(4, -3);
    Vertex out = Snap(target.x + 0.3, target.y - 0.4);
    EXPECT_NEAR(out.x, target.x, 1e-12);
    EXPECT_NEAR(out.y, target.y, 1e-12);

    grid->SetSettings(Settings(kGridPolar, 15 * kDeg, 0.5));
    out = Snap(1.2 * std::cos(20 * kDeg), 1.2 * std::sin(20 * kDeg));
    EXPECT_NEAR(out.x, std::cos(15 * kDeg), 1e-12);
    EXPECT_NEAR(out.y, std::sin(15 * kDeg), 1e-12);

    grid->SetSettings(Settings(kGridIsometric, 1, 1));
    target = World(2, -1);
    out = Snap(target.x + 0.1, target.y + 0.1);
    EXPECT_NEAR(out.x, target.x, 1e-12);
    EXPECT_NEAR(out.y, target.y, 1e-12);
}

// ---- settings ----

TEST_F(GridTest, SettingsComeFromTheKindsVariables) {
    Table* t = Variables();
    TableSetIntVar(t, 20599, kGridPolar);
    TableSetIntVar(t, 20615, 0); // frequency of the angle: read as 1
    TableSetIntVar(t, 20616, 3);
    Vertex pair{};
    pair.x = 30;
    pair.y = 2;
    TableSetVertexVar(t, 20614, &pair); // step: 30 degrees, 2 units
    pair.x = 10;
    pair.y = 0.5;
    TableSetVertexVar(t, 20617, &pair);
    TableSetNumericVar(t, 20625, 45);
    TableSetIntVar(t, 20613, kGridLines);
    TableSetIntVar(t, 20620, 6);
    TableSetIntVar(t, 20622, 0x123456);

    CGridSettings s;
    s.ReadFromDrawing(drawing_, kGridKindFromDrawing);
    EXPECT_EQ(s.kind, kGridPolar);
    EXPECT_EQ(s.frequencyX, 1);
    EXPECT_EQ(s.frequencyY, 3);
    EXPECT_NEAR(s.stepX, 30 * kDeg, 1e-12);
    EXPECT_EQ(s.stepY, 2);
    EXPECT_NEAR(s.offsetX, 10 * kDeg, 1e-12);
    EXPECT_EQ(s.offsetY, 0.5);
    EXPECT_NEAR(s.baseAngle, kPi / 4, 1e-12);
    EXPECT_EQ(s.style, kGridLines);
    EXPECT_EQ(s.divisionsX, 6);
    EXPECT_EQ(s.majorColour, 0x123456);

    // Written back and read again as the orthogonal kind: the polar set is untouched by it.
    s.stepX = 20 * kDeg;
    s.WriteToDrawing(drawing_);
    TableGetVertexVar(t, 20614, &pair);
    EXPECT_NEAR(pair.x, 20, 1e-9);
    CGridSettings ortho;
    ortho.ReadFromDrawing(drawing_, kGridOrthogonal);
    EXPECT_EQ(ortho.kind, kGridOrthogonal);
    EXPECT_EQ(ortho.stepX, 0.5); // the test drawing's default
    CGridSettings again;
    again.ReadFromDrawing(drawing_, kGridKindFromDrawing);
    EXPECT_NEAR(again.stepX, 20 * kDeg, 1e-12);

    CGridSettings copy = s;
    copy.skewAngle = 0.5;
    CGridSettings copied = copy;
    EXPECT_NEAR(copied.skewTangent, std::tan(0.5), 1e-15);

    CGridSettings untouched;
    untouched.ReadFromDrawing(nullptr, kGridPolar);
    EXPECT_EQ(untouched.kind, kGridOrthogonal);
}

// ---- density and cap ----

TEST_F(GridTest, DensityLimitFollowsTheGreekingSize) {
    // 4 pixels a unit at 96 dpi: the greeking size 0.0625 inch is 6 pixels, 1.5 units.
    struct Case {
        int kind;
        double stepX;
        double stepY;
        bool dense;
    };
    const Case cases[] = {
        {kGridOrthogonal, 1, 2, true},
        {kGridOrthogonal, 2, 2, false},
        {kGridOrthogonal, 2, 1.4, true},
        {kGridIsometric, 1.6, 1.6, false},
        {kGridOrthogonal, 1e-8, 5, true},
        // Polar: the radial spacing counts, not the angle taken as a radius.
        {kGridPolar, 90 * kDeg, 0.5, true},
        {kGridPolar, 90 * kDeg, 2, false},
        // and the arc between rays on the largest circle shown (about 141 units).
        {kGridPolar, 0.5 * kDeg, 2, true},
        {kGridPolar, 1 * kDeg, 2, false},
    };
    for (const Case& c : cases) {
        grid->SetSettings(Settings(c.kind, c.stepX, c.stepY));
        EXPECT_FALSE(grid->IsTooDense());
        grid->CheckDensity(drawing_, viewport_);
        EXPECT_EQ(grid->IsTooDense(), c.dense) << c.kind << " " << c.stepX << " " << c.stepY;
    }
    // Zoomed in, a fine grid shows again.
    grid->SetSettings(Settings(kGridOrthogonal, 1, 1));
    grid->CheckDensity(drawing_, viewport_);
    EXPECT_TRUE(grid->IsTooDense());
    Show(0, 0, 25, 25);
    grid->CheckDensity(drawing_, viewport_);
    EXPECT_FALSE(grid->IsTooDense());
    // Frequencies widen the spacing.
    CGridSettings s = Settings(kGridOrthogonal, 0.5, 0.5);
    s.frequencyX = s.frequencyY = 4;
    Show(0, 0, 100, 100);
    grid->SetSettings(s);
    grid->CheckDensity(drawing_, viewport_);
    EXPECT_FALSE(grid->IsTooDense());
}

TEST_F(GridTest, ADenseGridIsNotDrawnUnlessAsked) {
    platform::RecordingContext dc;
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    grid->SetSettings(Settings(kGridOrthogonal, 0.5, 0.5));
    grid->Draw(drawing_, viewport_);
    EXPECT_TRUE(grid->IsTooDense());
    EXPECT_EQ(grid->LastPrimitiveCount(), 0);
    EXPECT_EQ(dc.Calls().size(), 0u);

    grid->drawWhenDense = 1;
    grid->Draw(drawing_, viewport_);
    EXPECT_GT(grid->LastPrimitiveCount(), 0);
    EXPECT_FALSE(grid->LastDrawCapped());
    ViewportSetGDIStuff(viewport_, nullptr, dc_.get(), 1, 1);
}

// Spacings that would make millions of points: a fine orthogonal grid, a fine radial spacing and a
// fine angular spacing of a polar grid. The preview draws them although they are too dense.
struct CapCase {
    int kind;
    double stepX;
    double stepY;
};

class GridCapTest : public GridTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(GridCapTest, OneDrawMakesAtMostTheCap) {
    grid->drawWhenDense = 1;
    grid->SetSettings(Settings(GetParam().kind, GetParam().stepX, GetParam().stepY));
    grid->Draw(drawing_, viewport_);
    EXPECT_TRUE(grid->IsTooDense());
    EXPECT_TRUE(grid->LastDrawCapped());
    EXPECT_EQ(grid->LastPrimitiveCount(), CGrid::kMaxPrimitivesPerDraw);
}

INSTANTIATE_TEST_SUITE_P(Spacings, GridCapTest,
                         ::testing::Values(CapCase{kGridOrthogonal, 0.01, 0.01}, CapCase{kGridPolar, 15 * kDeg, 0.0005},
                                           CapCase{kGridPolar, 1e-5, 1}));

// ---- drawing ----

TEST_F(GridTest, DotsInTheMajorAndMinorColours) {
    Show(0, 0, 25, 25); // 16 pixels a unit
    CGridSettings s = Settings(kGridOrthogonal, 1, 1, kGridDots);
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    EXPECT_FALSE(grid->LastDrawCapped());
    const uint32_t blue = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;
    EXPECT_EQ(Pixel(4, 8), blue);
    EXPECT_EQ(Pixel(20, 12), blue);
    EXPECT_EQ(Pixel(1, 2), green);
    EXPECT_EQ(Pixel(5, 8), green);
    EXPECT_EQ(Pixel(4, 8, 1, 0), white);
    EXPECT_EQ(Pixel(1.5, 2.5), white);
}

TEST_F(GridTest, MarkersAreInvertedPatterns) {
    Show(0, 0, 25, 25);
    // The default settings: plus markers every 4 units, minor dots every unit.
    CGridSettings s;
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    const uint32_t black = 0, white = 0xFFFFFF;
    EXPECT_EQ(Pixel(8, 8), black);
    EXPECT_EQ(Pixel(8, 8, 3, 0), black);
    EXPECT_EQ(Pixel(8, 8, 0, -3), black);
    EXPECT_EQ(Pixel(8, 8, 1, 1), white);
    EXPECT_EQ(Pixel(9, 8), 0x00FF00u);
    // Drawn again the markers invert back (the dots stay).
    grid->Draw(drawing_, viewport_);
    EXPECT_EQ(Pixel(8, 8), white);
    EXPECT_EQ(Pixel(9, 8), 0x00FF00u);

    // At 45 degrees the marker is a cross of diagonals.
    s.baseAngle = 45 * kDeg;
    s.originX = s.originY = 10;
    s.minorModeX = s.minorModeY = kGridNoMinor;
    grid->SetSettings(s);
    image_.fill(0xFFFFFFFF);
    grid->Draw(drawing_, viewport_);
    EXPECT_EQ(Pixel(10, 10), black);
    EXPECT_EQ(Pixel(10, 10, 1, 1), black);
    EXPECT_EQ(Pixel(10, 10, -2, 2), black);
    EXPECT_EQ(Pixel(10, 10, 1, 0), white);
}

TEST_F(GridTest, LinesMajorThenMinor) {
    Show(0, 0, 25, 25);
    platform::RecordingContext dc;
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    CGridSettings s = Settings(kGridOrthogonal, 1, 1, kGridLines);
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    // Majors at 0, 4, ..., 24 on both axes, three minors in each of their intervals.
    EXPECT_EQ(grid->LastPrimitiveCount(), 7 + 7 + 21 + 21);
    ASSERT_FALSE(dc.Calls().empty());
    EXPECT_EQ(dc.Calls().front().penColor, 0xFF0000u);
    EXPECT_EQ(dc.Calls().back().penColor, 0x00FF00u);

    // A negative step draws the same lines (and ends).
    s.stepX = s.stepY = -1;
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    EXPECT_EQ(grid->LastPrimitiveCount(), 56);

    // Polar lines: rays every 15 degrees stop short of the first one; circles every 2 units.
    s = Settings(kGridPolar, 15 * kDeg, 2, kGridLines);
    s.minorModeX = s.minorModeY = kGridNoMinor;
    s.originX = s.originY = 12.5;
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    // The farthest corner lies 17.68 units away: circles 2, 4, ..., 16 (rmax rounded up to 17.8).
    EXPECT_EQ(grid->LastPrimitiveCount(), 24 + 8);
    ViewportSetGDIStuff(viewport_, nullptr, dc_.get(), 1, 1);
}

TEST_F(GridTest, PrintedMarkersAreLines) {
    Show(0, 0, 25, 25);
    platform::RecordingContext dc;
    ViewportSetGDIStuff(viewport_, nullptr, &dc, 1, 1);
    CGridSettings s; // plus markers
    s.minorModeX = s.minorModeY = kGridNoMinor;
    grid->SetSettings(s);
    grid->Draw(drawing_, viewport_);
    EXPECT_EQ(grid->LastPrimitiveCount(), 25 * 25); // without minor divisions every step is a major one
    EXPECT_EQ(dc.Calls().size(), 0u) << (dc.Calls().empty() ? "" : dc.Calls().front().name); // on the screen they are blits
    grid->printing = 1;
    grid->Draw(drawing_, viewport_);
    ASSERT_GE(dc.Calls().size(), 25u * 25 * 2);
    for (const platform::RecordedCall& call : dc.Calls())
        EXPECT_EQ(call.penColor, 0u);
    ViewportSetGDIStuff(viewport_, nullptr, dc_.get(), 1, 1);
}
