// The snap engine: mode normalisation, the commands' mode arithmetic, snap points and their
// tie-breaks within the aperture (10 pixels = 2.5 units here), ortho.
#include <cmath>

#include "EngineFixture.h"
#include "Tools/Core/SnapEngine.h"
#include "Tools/Core/ToolHost.h"

namespace kdwtest {
namespace {

constexpr double kDegree = 0.017453292519943295;

// A grid with a point at each multiple of ten. It writes x and y and leaves z alone, in keeping
// with the check in Snap() that z survives.
class TenUnitGrid : public ToolGrid {
public:
    bool CanSnap() const override { return on; }
    void SnapPoint(const Vertex* cursor, Vertex* out) const override {
        out->x = std::round(cursor->x / 10) * 10;
        out->y = std::round(cursor->y / 10) * 10;
    }
    bool on = true;
};

class SnapEngineTest : public EngineFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, because the engine is then bound to the fixture's drawing.
        EngineFixture::SetUp();
        engine_.SetDrawing(drawing_);
    }
    // Snaps (x, y) in the mode; the result and the point.
    int Snap(int mode, double x, double y, Point2* out) {
        // The mode is set on the shared engine for each call, so a case does not inherit the snap
        // kinds of the one before.
        engine_.SetMode(mode);
        Vertex* v = VertexNewEx(x, y, 7);
        const int result = engine_.FindSnapPoint(v, &grid_);
        *out = {v->x, v->y};
        EXPECT_EQ(v->z, 7) << "z stays";
        VertexDispose(&v);
        return result;
    }
    CSnapEngine engine_;
    TenUnitGrid grid_;
};

TEST_F(SnapEngineTest, SetModeNormalises) {
    // Without a kind the mode becomes No Snap, 0x001, which also beats the others: 0x0109 gives
    // 0x1001. Nearest, 0x100, displaces the point kinds but tolerates Ortho, 0x002, while a point
    // kind drops Ortho: 0x002A gives 0x1028. Of several coordinate bits the lowest stays, so
    // 0x6008 gives 0x2008, and 0x1000 is filled in when there is none.
    const struct {
        int in, out;
    } cases[] = {
        {0, 0x1001},      {0x0108, 0x1100}, {0x0109, 0x1001}, {0x0028, 0x1028}, {0x0102, 0x1102},
        {0x002A, 0x1028}, {0x0E01, 0x1E01}, {0x3008, 0x1008}, {0x6008, 0x2008}, {0x0001, 0x1001},
    };
    for (const auto& c : cases) {
        // A new engine for each case, since the coordinate mode in force would otherwise carry
        // over into the next one.
        CSnapEngine fresh;
        EXPECT_EQ(fresh.SetMode(c.in), c.out) << std::hex << c.in;
    }
    // The coordinate mode in force stays when a mode without one is set.
    engine_.SetMode(0x4001);
    EXPECT_EQ(engine_.SetMode(0x0008), 0x4008);
}

TEST_F(SnapEngineTest, CommandsCombineAndToggleKinds) {
    int mode = engine_.SetMode(0x1001);
    // SnapCommandMode() merely works out the wanted mode; SetMode() normalises it and puts it in
    // force. Here Vertex replaces No Snap instead of joining it.
    mode = engine_.SetMode(SnapCommandMode(mode, kSnapVertex));
    EXPECT_EQ(mode, 0x1008);
    mode = engine_.SetMode(SnapCommandMode(mode, kSnapMiddle));
    EXPECT_EQ(mode & 0xFFF, 0x0028);
    // Giving a kind a second time takes it out: 0x028 without Vertex is 0x020. When the next
    // command removes the last kind, the mode falls back to No Snap.
    mode = engine_.SetMode(SnapCommandMode(mode, kSnapVertex));
    EXPECT_EQ(mode & 0xFFF, 0x0020);
    mode = engine_.SetMode(SnapCommandMode(mode, kSnapMiddle));
    EXPECT_EQ(mode & 0xFFF, kSnapNone);
    EXPECT_EQ(SnapCommandMode(mode, kSnapNone), -1) << "No Snap in force already";
    mode = engine_.SetMode(SnapCommandMode(0x1028, kSnapNearest));
    EXPECT_EQ(mode, 0x1100) << "Nearest stands alone";
    // The answer -1 means that the command would change nothing, so it is not a mode to pass on to
    // SetMode().
    EXPECT_EQ(SnapCommandMode(mode, kSnapNearest), -1);
    mode = engine_.SetMode(SnapCommandMode(0x1102, kSnapGrid));
    EXPECT_EQ(mode, 0x1004) << "a point kind drops Nearest and Ortho";
}

TEST_F(SnapEngineTest, OneShotModesRestoreThePersistentMode) {
    engine_.SetMode(kSnapGrid);
    engine_.SetOneShotMode(SnapCommandMode(engine_.GetMode(), kSnapVertex));
    // The one-shot mode is worked out from the mode in force, so Vertex joins Grid for the moment.
    EXPECT_EQ(engine_.GetMode() & 0xFFF, kSnapGrid | kSnapVertex);
    engine_.SetOneShotMode(kSnapNearest); // a second one-shot keeps the first saved mode
    EXPECT_EQ(engine_.RestoreMode() & 0xFFF, kSnapGrid);
    // A saved mode of 0 means that nothing is waiting to be restored; a further restore then
    // leaves the mode as it is.
    EXPECT_EQ(engine_.GetSavedMode(), 0);
    EXPECT_EQ(engine_.RestoreMode() & 0xFFF, kSnapGrid);
}

TEST_F(SnapEngineTest, SnapPointsAndTieBreaks) {
    AddLine(10, 10, 30, 10); // end points (10, 10), (30, 10), middle (20, 10)
    AddLine(50, 0, 50, 10);
    AddLine(45, 5, 55, 6);   // crosses the line above near (50, 5.5)
    AddArc(80, 80, 5, 0, 0); // quadrants (85, 80) ...
    AddArc(80, 50, 1, 0, 0); // a centre within the aperture of the pointer near the curve
    // The expected result is 3 for a definite point, which includes No Snap, 2 for a place on a
    // graphic found by Nearest, and 0 when nothing is in reach, in which case the point must come
    // back unchanged. In the last case the pointer is about 1.02 from the crossing at (50, 5.5)
    // but 3.5 from the end point (50, 10), beyond the aperture of 2.5.
    struct Case {
        const char* name;
        int mode;
        Point2 at;
        int result;
        Point2 snapped;
    } cases[] = {
        {"no snap keeps the point", kSnapNone, {12.3, 45.6}, 3, {12.3, 45.6}},
        {"vertex", kSnapVertex, {11, 11}, 3, {10, 10}},
        {"middle point", kSnapMiddle, {21, 11}, 3, {20, 10}},
        {"arc centre", kSnapCenter, {80.2, 50.1}, 3, {80, 50}},
        {"quadrant", kSnapQuadrant, {86, 81}, 3, {85, 80}},
        {"grid", kSnapGrid, {39, 41}, 3, {40, 40}},
        {"nothing within the aperture", kSnapVertex, {40, 60}, 0, {40, 60}},
        {"nearest on a graphic", kSnapNearest, {25, 11}, 2, {25, 10}},
        {"nothing near for nearest", kSnapNearest, {25, 40}, 0, {25, 40}},
        {"grid wins over an equally near vertex", kSnapGrid | kSnapVertex, {10, 10}, 3, {10, 10}},
        {"the nearer of grid and vertex", kSnapGrid | kSnapVertex, {29, 11}, 3, {30, 10}},
        {"an intersection nearer than a vertex", kSnapVertex | kSnapIntersection, {50.2, 6.5}, 3, {50, 5.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point2 out{};
        EXPECT_EQ(Snap(c.mode, c.at.x, c.at.y, &out), c.result);
        EXPECT_NEAR(out.x, c.snapped.x, 1e-9);
        EXPECT_NEAR(out.y, c.snapped.y, 1e-9);
    }
}

TEST_F(SnapEngineTest, AnUnboundEngineRefusesEveryPoint) {
    CSnapEngine unbound;
    // No Snap accepts any point on a bound engine, so the 0 expected here can come only from the
    // absent drawing.
    unbound.SetMode(kSnapNone);
    Vertex* v = VertexNewEx(1, 2, 0);
    EXPECT_EQ(unbound.FindSnapPoint(v, nullptr), 0);
    engine_.SetDrawing(nullptr);
    EXPECT_EQ(engine_.FindSnapPoint(v, nullptr), 0);
    VertexDispose(&v);
}

TEST_F(SnapEngineTest, OrthoRoundsToTheNearestStepFromTheBase) {
    // Steps are counted from the base angle. With base 30 the directions are 30, 120 and so on,
    // and 100 goes to 120 because that is 20 degrees away against 70.
    const struct {
        double base, angle, expected;
    } cases[] = {
        {0, 44, 0}, {0, 46, 90}, {0, -46, -90}, {0, 180, 180}, {30, 40, 30}, {30, 100, 120},
    };
    for (const auto& c : cases) {
        engine_.SetMode(kSnapNone);
        engine_.SetOrtho(90 * kDegree, c.base * kDegree);
        Vertex* r = VertexNewEx(5, 5, 0);
        Vertex* v = VertexNewEx(5 + 10 * std::cos(c.angle * kDegree), 5 + 10 * std::sin(c.angle * kDegree), 3);
        engine_.ApplyOrtho(v, r);
        // The point is projected onto the chosen direction and does not keep its distance of 10.
        // For 46 degrees drawn to 90 the length is 10 * cos(44°), about 7.19, so the point lands
        // near (5, 12.19).
        const double along = 10 * std::cos((c.angle - c.expected) * kDegree);
        EXPECT_NEAR(v->x, 5 + along * std::cos(c.expected * kDegree), 1e-9) << c.angle;
        EXPECT_NEAR(v->y, 5 + along * std::sin(c.expected * kDegree), 1e-9) << c.angle;
        EXPECT_EQ(v->z, 3);
        VertexDispose(&r);
        VertexDispose(&v);
    }
    EXPECT_EQ(engine_.SetOrtho(0, 0) & kSnapOrtho, kSnapOrtho);
    EXPECT_NEAR(engine_.GetOrthoStep(), 90 * kDegree, 1e-15) << "a step of 0 is a right angle";
}

} // namespace
} // namespace kdwtest
