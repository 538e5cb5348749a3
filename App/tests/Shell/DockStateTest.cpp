// The docking state as data: choosing a bar's place in a dock bar's rows, putting bars into dock bars
// and keeping them in view, the work-area clamp, and the saved desktop read, written, captured and
// applied.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DockTesting.h"
#include "Shell/DockBar.h"
#include "Shell/DockState.h"

namespace {

using kdwtest::MapProfile;

// The ids of a dock bar's list, 0 for a row end.
std::vector<unsigned> Ids(const DockBarModel& dock) {
    std::vector<unsigned> ids;
    for (const ControlBarModel* entry : dock.list)
        ids.push_back(entry != nullptr ? entry->id : 0);
    return ids;
}

ControlBarModel MakeBar(unsigned id, BarRect rect) {
    ControlBarModel bar;
    bar.id = id;
    bar.rect = rect;
    bar.title = "Bar " + std::to_string(id);
    return bar;
}

// ---- choosing the list position ----

struct InsertCase {
    int left, top;   // the new bar's rectangle (100 x 30) in client coordinates
    bool rowBreak;
    int index;
    std::vector<unsigned> ids;
};

TEST(DockBarInsertAt, ChoosesTheRowAndThePlaceInIt) {
    // Two rows: A and B, then C.
    const InsertCase cases[] = {
        {150, -5, false, 3, {0, 1, 2, 9, 0, 3, 0}},       // right of B in the first row
        {50, -5, false, 2, {0, 1, 9, 2, 0, 3, 0}},        // between A and B
        {-10, -5, false, 1, {0, 9, 1, 2, 0, 3, 0}},       // in front of A
        {150, -5, true, 3, {0, 1, 2, 9, 0, 0, 3, 0}},     // with a row break after it
        {20, 25, false, 5, {0, 1, 2, 0, 3, 9, 0}},        // right of C in the second row
        {0, 100, false, 6, {0, 1, 2, 0, 3, 0, 9, 0}},     // a new last row
        {0, -40, false, 1, {0, 9, 0, 1, 2, 0, 3, 0}},     // a new first row
    };
    for (const InsertCase& c : cases) {
        DockBarModel dock(kDockBarTop, kBarAlignTop, false);
        ControlBarModel a = MakeBar(1, {0, 0, 100, 30}), b = MakeBar(2, {100, 0, 200, 30});
        ControlBarModel cBar = MakeBar(3, {0, 28, 50, 58}), d = MakeBar(9, {});
        dock.list = {nullptr, &a, &b, nullptr, &cBar, nullptr};
        const BarRect rect{c.left, c.top, c.left + 100, c.top + 30};
        const int mid = rect.top + 15;
        EXPECT_EQ(DockBarInsertAt(dock, &d, rect, rect.left + 50, mid, c.rowBreak), c.index) << c.left << "," << c.top;
        EXPECT_EQ(Ids(dock), c.ids) << c.left << "," << c.top;
    }
}

TEST(DockBarInsertAt, ASideDockBarWorksAcrossItsColumns) {
    DockBarModel dock(kDockBarLeft, kBarAlignLeft, false);
    ControlBarModel a = MakeBar(1, {0, 0, 30, 100}), b = MakeBar(2, {28, 0, 58, 100}), d = MakeBar(9, {});
    dock.list = {nullptr, &a, nullptr, &b, nullptr};
    // The first column ends at 30 - 1 - 2 = 27: an x of 20 falls in it, below A.
    EXPECT_EQ(DockBarInsertAt(dock, &d, {0, 150, 30, 250}, 20, 200, false), 2);
    EXPECT_EQ(Ids(dock), (std::vector<unsigned>{0, 1, 9, 0, 2, 0}));
    DockBarModel second(kDockBarLeft, kBarAlignLeft, false);
    second.list = {nullptr, &a, nullptr, &b, nullptr};
    EXPECT_EQ(DockBarInsertAt(second, &d, {30, 0, 60, 100}, 40, 50, false), 3); // in front of B
    EXPECT_EQ(Ids(second), (std::vector<unsigned>{0, 1, 0, 9, 2, 0}));
}

// A hidden bar ends a row as a row end does.
TEST(DockBarInsertAt, AHiddenBarEndsARow) {
    DockBarModel dock(kDockBarTop, kBarAlignTop, false);
    ControlBarModel a = MakeBar(1, {0, 0, 100, 30}), hidden = MakeBar(2, {100, 0, 200, 30}), d = MakeBar(9, {});
    hidden.visible = false;
    dock.list = {nullptr, &a, &hidden, nullptr};
    EXPECT_EQ(DockBarInsertAt(dock, &d, {300, 0, 400, 30}, 350, 10, false), 2);
    EXPECT_EQ(Ids(dock), (std::vector<unsigned>{0, 1, 9, 2, 0}));
}

// ---- putting a bar into a dock bar ----

TEST(DockBarInsertBar, AppendsTakesTheAlignmentAndLeavesTheOldDockBar) {
    DockBarModel top(kDockBarTop, kBarAlignTop | kBarBorderAll, false);
    DockBarModel left(kDockBarLeft, kBarAlignLeft | kBarBorderAll, false);
    ControlBarModel a = MakeBar(1, {0, 0, 100, 30}), b = MakeBar(2, {0, 0, 80, 30});
    a.style = kBarAlignLeft | kBarTooltips;
    DockBarInsertBar(left, &a, nullptr, false);
    DockBarInsertBar(left, &b, nullptr, false);
    EXPECT_EQ(Ids(left), (std::vector<unsigned>{0, 1, 0, 2, 0}));
    EXPECT_EQ(a.rect, (BarRect{-2, -2, 98, 28}));
    EXPECT_EQ(a.dockBar, &left);
    EXPECT_EQ(left.title, "Bar 2");
    // Into the top dock bar at a place: out of the left one, whose row end goes with it.
    const BarRect at{10, 0, 110, 30};
    DockBarInsertBar(top, &a, &at, false);
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 1, 0}));
    EXPECT_EQ(Ids(left), (std::vector<unsigned>{0, 2, 0}));
    EXPECT_EQ(a.style, kBarAlignTop | kBarBorderAll | kBarTooltips);
    EXPECT_EQ(a.rect, at);
    // Again at the same rectangle: nothing changes.
    DockBarInsertBar(top, &a, &at, false);
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 1, 0}));
    // Within the same dock bar: the old entry goes, the chosen one stays.
    const BarRect below{0, 60, 100, 90};
    DockBarInsertBar(top, &a, &below, false);
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 1, 0}));
    EXPECT_EQ(a.rect, below);
}

TEST(DockBarInsertBar, AFloatingDockBarForSeveralBarsKeepsItsOwnTitle) {
    DockBarModel floating(kDockBarFloating, kBarAlignTop, true);
    floating.title = "Frame";
    ControlBarModel a = MakeBar(1, {0, 0, 100, 30});
    a.dockStyle = kBarAlignAny | kBarFloatMulti;
    DockBarInsertBar(floating, &a, nullptr, false);
    EXPECT_TRUE(floating.style & kBarFloatMulti);
    EXPECT_EQ(floating.title, "Frame");
}

TEST(DockBarModel, RemovingAnEntryDropsADoubledRowEnd) {
    DockBarModel dock(kDockBarTop, kBarAlignTop, false);
    ControlBarModel a = MakeBar(1, {}), b = MakeBar(2, {});
    dock.list = {nullptr, &a, nullptr, &b, nullptr};
    dock.RemoveAt(1);
    EXPECT_EQ(Ids(dock), (std::vector<unsigned>{0, 2, 0}));
    dock.RemoveAt(1);
    EXPECT_EQ(Ids(dock), (std::vector<unsigned>{0}));
}

TEST(DockBarKeepBarsInView, ABarBeyondTheEdgeGetsARowOfItsOwn) {
    DockSiteModel site;
    site.client = {0, 0, 400, 300};
    DockBarModel& top = site.Side(0);
    ControlBarModel* a = site.AddBar(59425, "A", kBarAlignTop, kBarAlignAny, 100, 30);
    ControlBarModel* b = site.AddBar(59426, "B", kBarAlignTop, kBarAlignAny, 100, 30);
    const BarRect atA{0, 0, 100, 30}, atB{500, 0, 600, 30};
    DockBarInsertBar(top, a, &atA, false);
    DockBarInsertBar(top, b, &atB, false);
    site.RecalcLayout();
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 59425, 59426, 0}));
    DockBarKeepBarsInView(top, site.client, site.client.Width());
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 59425, 0, 59426, 0}));
    EXPECT_EQ(b->rect.left, 0);
    EXPECT_EQ(b->rect.top, 28);
    EXPECT_EQ(top.origin.Height(), 58);
    // Nothing outside: nothing moves.
    DockBarKeepBarsInView(top, site.client, site.client.Width());
    EXPECT_EQ(Ids(top), (std::vector<unsigned>{0, 59425, 0, 59426, 0}));
}

struct ClampCase {
    BarRect rect;
    BarRect moved;
    int result;
};

TEST(ClampRectToWorkArea, MovesOnlyWhatLiesWhollyOutside) {
    const BarRect screen{0, 0, 1024, 768}; // the area: 40..984 across, 40..728 down
    const ClampCase cases[] = {
        {{1000, 100, 1100, 200}, {884, 100, 984, 200}, 1}, // right edge 40 inside the screen's
        {{984, 100, 1084, 200}, {884, 100, 984, 200}, 1},
        {{983, 100, 1083, 200}, {983, 100, 1083, 200}, 0}, // overlaps by one pixel
        {{-300, 100, -200, 200}, {40, 100, 140, 200}, 1},
        {{100, -300, 200, -200}, {100, 40, 200, 140}, 1},
        {{100, 800, 200, 900}, {100, 628, 200, 728}, 1},
        {{2000, 2000, 2100, 2050}, {884, 678, 984, 728}, 1},
        {{100, 100, 200, 200}, {100, 100, 200, 200}, 0},
    };
    for (const ClampCase& c : cases) {
        BarRect rect = c.rect;
        EXPECT_EQ(ClampRectToWorkArea(&rect, screen), c.result) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(rect, c.moved) << c.rect.left << "," << c.rect.top;
    }
}

// ---- reading the saved values ----

TEST(DesktopFields, NumbersReadAsTheFieldReaderDoes) {
    const std::pair<const char*, int> numbers[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {"12x", 12}, {"abc", 0}, {"", 0}, {"-", 0}, {"59424", 59424},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ReadDesktopNumber(text), value) << text;
    EXPECT_EQ(SplitDesktopFields("1,, 2,  x"), (std::vector<std::string>{"1", "", "2", "x"}));
    EXPECT_TRUE(SplitDesktopFields("").empty());
}

struct FramePosCase {
    const char* text;
    uint32_t length;
    BarRect normal;
};

TEST(DesktopState, FramePosNeedsTenNumbers) {
    const FramePosCase cases[] = {
        {"2,3,-1,-1,-4,-4,0,0,640,480", 44, {0, 0, 640, 480}},
        {"2,3,-1,-1,-4,-4,0,0,640", 0, {0, 0, 640, 0}},
        {"2,3,-1,-1,-4,-4,10,20,640,480,99", 44, {10, 20, 640, 480}},
        {"", 0, {}},
    };
    for (const FramePosCase& c : cases) {
        MapProfile profile;
        if (*c.text)
            profile.Set("FramePos", c.text);
        CVORNDockState state;
        state.LoadState(profile, "Desktop");
        EXPECT_EQ(state.placement.length, c.length) << c.text;
        EXPECT_EQ(state.placement.normal, c.normal) << c.text;
        ASSERT_EQ(state.docks.size(), 4u);
        EXPECT_EQ(state.docks[2]->id, kDockBarRight);
        EXPECT_TRUE(state.bars.empty());
    }
}

TEST(DesktopState, DockBarAndPaletteValues) {
    MapProfile profile;
    profile.Set("Dock0", "1,4,0,1,2,0");
    profile.Set("Dock1", "1,1");
    profile.Set("Dock2", "0");
    profile.Set("FrameBars", "4");
    profile.Set("Bar0", "Edit Bar,1, 1,3, 0, 0,0,400,30");
    profile.Set("Bar1", "Line, Arc and Circle,2, 1,4, 8192, 10,20,300,50"); // a title with commas
    profile.Set("Bar2", "");
    profile.Set("Bar3", "Short,3, 1");
    profile.Set("FramePalettes", "2");
    profile.Set("Palette0", "Symbols,59264,1,10,20,110,220");
    profile.Set("Palette1", "Selection, Info,59266,0,1,2,3,4");
    CVORNDockState state;
    state.LoadState(profile, "Desktop");
    EXPECT_EQ(state.docks[0]->visible, 1);
    EXPECT_EQ(state.docks[0]->barList, (std::vector<unsigned>{0, 59424, 59425, 0}));
    EXPECT_EQ(state.docks[1]->barList, std::vector<unsigned>{});
    EXPECT_EQ(state.docks[2]->visible, 0);
    EXPECT_EQ(state.docks[3]->visible, 0);
    ASSERT_EQ(state.bars.size(), 4u);
    const VORN_BARINFO& edit = *state.bars[0];
    EXPECT_EQ(edit.title, "Edit Bar");
    EXPECT_EQ(edit.id, 59424u);
    EXPECT_EQ(edit.visible, 1);
    EXPECT_EQ(edit.side, 3);
    EXPECT_EQ(edit.style, 12040u);
    EXPECT_EQ(edit.rect, (BarRect{0, 0, 400, 30}));
    const VORN_BARINFO& line = *state.bars[1];
    EXPECT_EQ(line.title, "Line, Arc and Circle");
    EXPECT_EQ(line.id, 59425u);
    EXPECT_EQ(line.side, 4);
    EXPECT_EQ(line.style, 8192u);
    EXPECT_EQ(line.rect, (BarRect{10, 20, 300, 50}));
    EXPECT_EQ(state.bars[2]->id, 0u); // missing: skipped when applied
    const VORN_BARINFO& shortBar = *state.bars[3];
    EXPECT_EQ(shortBar.id, 59426u);
    EXPECT_EQ(shortBar.visible, 1);
    EXPECT_EQ(shortBar.rect, (BarRect{-1, -1, -1, -1})); // fields that ran out keep their values
    ASSERT_EQ(state.palettes.size(), 2u);
    EXPECT_EQ(state.palettes[0]->id, 59264u);
    EXPECT_EQ(state.palettes[0]->rect, (BarRect{10, 20, 110, 220}));
    EXPECT_EQ(state.palettes[1]->id, 59266u);
    EXPECT_EQ(state.palettes[1]->visible, 0);
    EXPECT_EQ(state.palettes[1]->rect, (BarRect{1, 2, 3, 4}));
}

TEST(DesktopState, WrittenInTheSavedFormat) {
    CVORNDockState state;
    state.placement = {44, 2, 3, -1, -1, -4, -4, {0, 0, 640, 480}};
    for (int side = 0; side < 4; ++side) {
        auto dock = std::make_unique<VORN_DOCKINFO>();
        dock->id = kDockBarTop + static_cast<unsigned>(side);
        dock->visible = 1;
        dock->barList = side == 0 ? std::vector<unsigned>{0, 59424, 0, 59430, 0} : std::vector<unsigned>{0};
        state.docks.push_back(std::move(dock));
    }
    auto bar = std::make_unique<VORN_BARINFO>();
    bar->title = "Edit Bar";
    bar->id = 59424;
    bar->visible = 1;
    bar->side = 3;
    bar->style = 12040;
    bar->rect = {0, 0, 400, 30};
    state.bars.push_back(std::move(bar));
    auto palette = std::make_unique<VORN_PALETTEINFO>();
    palette->title = "Symbols";
    palette->id = 59264;
    palette->visible = 1;
    palette->rect = {10, 20, 110, 220};
    state.palettes.push_back(std::move(palette));
    MapProfile profile;
    profile.Set("Bar7", "left over");
    state.SaveState(profile, "Desktop");
    EXPECT_EQ(profile.Get("FramePos"), "2,3,-1,-1,-4,-4,0,0,640,480");
    EXPECT_EQ(profile.Get("FramePalettes"), "1");
    EXPECT_EQ(profile.Get("FrameBars"), "1");
    EXPECT_EQ(profile.Get("Dock0"), "1,5,0,1,0,7,0");
    EXPECT_EQ(profile.Get("Dock1"), "1");
    EXPECT_EQ(profile.Get("Bar0"), "Edit Bar,1, 1,3, 12040, 0,0,400,30");
    EXPECT_EQ(profile.Get("Palette0"), "Symbols,59264,1,10,20,110,220");
    EXPECT_EQ(profile.Get("Bar7"), "left over"); // keys of a longer save stay
}

// ---- capture and apply ----

class DockSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.screen = {0, 0, 1024, 768};
        site.client = {0, 40, 1024, 700};
        edit = site.AddBar(59424, "Single Line", 0x2808, kBarAlignTop, 400, 28);
        standard = site.AddBar(59425, "Standard", kBarAlignTop | kBarTooltips, kBarAlignAny, 200, 28);
        draw = site.AddBar(59426, "Draw", kBarAlignTop | kBarTooltips, kBarAlignAny, 150, 28);
        snaps = site.AddBar(59427, "Snaps", kBarAlignTop | kBarTooltips, kBarAlignAny | kBarFloatMulti, 120, 28);
        for (ControlBarModel* bar : {edit, standard, draw, snaps})
            DockBarInsertBar(site.Side(0), bar, nullptr, false);
        site.RecalcLayout();
    }
    // Settings: the edit bar and the palettes as the test says.
    ShowSetting Settings() {
        return [this](unsigned id, int* flag) {
            const auto found = showVariables.find(id);
            if (found != showVariables.end())
                *flag = found->second;
        };
    }
    DockSiteModel site;
    ControlBarModel* edit = nullptr;
    ControlBarModel* standard = nullptr;
    ControlBarModel* draw = nullptr;
    ControlBarModel* snaps = nullptr;
    std::map<unsigned, int> showVariables;
};

TEST_F(DockSiteTest, ASavedLayoutComesBackAsItWasCaptured) {
    // Draw moves to the left side, Snaps floats, Standard is hidden.
    const BarRect leftRect = site.Side(1).ToScreen({0, 0, 28, 150});
    DockBarInsertBar(site.Side(1), draw, &leftRect, false);
    site.FloatBar(snaps, 600, 300);
    standard->visible = false;
    site.placement = {44, 0, 1, -1, -1, -1, -1, {10, 20, 810, 620}};
    site.RecalcLayout();
    CVORNDockState captured;
    GetDockState(site, captured);
    MapProfile profile;
    captured.SaveState(profile, "Desktop");

    // A fresh frame with the same bars, all on the top side.
    DockSiteModel fresh;
    fresh.screen = site.screen;
    fresh.client = site.client;
    for (const auto& bar : site.Bars()) {
        ControlBarModel* copy = fresh.AddBar(bar->id, bar->title, kBarAlignTop | (bar->style & 0xFF), bar->dockStyle,
                                             bar->rect.Width(), bar->rect.Height());
        DockBarInsertBar(fresh.Side(0), copy, nullptr, false);
    }
    CVORNDockState loaded;
    loaded.LoadState(profile, "Desktop");
    EXPECT_EQ(loaded.placement, captured.placement);
    fresh.placement = loaded.placement;
    SetDockState(fresh, loaded, Settings());
    EXPECT_TRUE(fresh.layoutPending);
    fresh.RecalcLayout();

    CVORNDockState again;
    GetDockState(fresh, again);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(again.docks[side]->barList, captured.docks[side]->barList) << side;
    ASSERT_EQ(again.bars.size(), captured.bars.size());
    for (size_t i = 0; i < captured.bars.size(); ++i) {
        const VORN_BARINFO& want = *captured.bars[i];
        const VORN_BARINFO& got = *again.bars[i];
        EXPECT_EQ(got.id, want.id) << i;
        EXPECT_EQ(got.side, want.side) << want.id;
        EXPECT_EQ(got.visible, want.visible) << want.id;
        EXPECT_EQ(got.rect, want.rect) << want.id;
    }
    EXPECT_EQ(fresh.FindBar(59426)->dockBar, &fresh.Side(1));
    ASSERT_EQ(fresh.FloatingFrames().size(), 1u);
    EXPECT_EQ(fresh.FindBar(59427)->dockBar, fresh.FloatingFrames()[0]->dockBar.get());
    EXPECT_FALSE(fresh.FindBar(59425)->visible);
}

TEST_F(DockSiteTest, ADockListMovesItsBarsToTheEndOfTheSide) {
    const BarRect leftRect = site.Side(1).ToScreen({0, 0, 28, 150});
    DockBarInsertBar(site.Side(1), edit, &leftRect, false);
    DockBarInsertBar(site.Side(1), standard, nullptr, false);
    MapProfile profile;
    profile.Set("Dock0", "1,4,0,1,2,0");
    profile.Set("Dock1", "1,1");
    CVORNDockState state;
    state.LoadState(profile, "Desktop");
    SetDockState(site, state, Settings());
    // The two join the last row, and a row end follows them.
    EXPECT_EQ(Ids(site.Side(0)), (std::vector<unsigned>{0, 59426, 0, 59427, 59424, 59425, 0}));
    EXPECT_EQ(Ids(site.Side(1)), (std::vector<unsigned>{0}));
    EXPECT_EQ(edit->dockBar, &site.Side(0));
    EXPECT_EQ(edit->style & kBarAlignAny, kBarAlignTop);
    // A listed bar that the frame does not have becomes a row end.
    CVORNDockState unknown;
    profile.Set("Dock0", "1,3,0,99,0");
    unknown.LoadState(profile, "Desktop");
    SetDockState(site, unknown, Settings());
    EXPECT_EQ(Ids(site.Side(0)), (std::vector<unsigned>{0, 59426, 0, 59427, 59424, 59425, 0}));
    // Bars docked nowhere else start a row of their own in an empty side.
    DockSiteModel empty;
    ControlBarModel* first = empty.AddBar(59424, "Edit", kBarAlignTop, kBarAlignTop, 100, 28);
    ControlBarModel* second = empty.AddBar(59425, "Standard", kBarAlignTop, kBarAlignAny, 100, 28);
    DockBarInsertBar(empty.Side(3), first, nullptr, false);
    CVORNDockState fresh;
    profile.Set("Dock0", "1,4,0,1,2,0");
    fresh.LoadState(profile, "Desktop");
    SetDockState(empty, fresh, Settings());
    EXPECT_EQ(Ids(empty.Side(0)), (std::vector<unsigned>{0, 59424, 59425, 0}));
    EXPECT_EQ(Ids(empty.Side(3)), (std::vector<unsigned>{0}));
    EXPECT_EQ(second->dockBar, &empty.Side(0));
}

TEST_F(DockSiteTest, TheEditBarAndThePalettesFollowTheirShowVariables) {
    edit->visible = false;
    site.Palettes() = {{59264, "Symbols", false, {}}, {59265, "Blocks", false, {}}, {59266, "Selection Info", false, {}}};
    showVariables = {{59424, 1}, {59264, 1}, {59265, 0}, {59266, 1}};
    CVORNDockState empty;
    MapProfile profile;
    empty.LoadState(profile, "Desktop");
    SetDockState(site, empty, Settings());
    EXPECT_TRUE(edit->visible);
    // No palette keys: the windows cascade in 20-pixel steps from the centred default rectangle.
    const BarRect start{462, 40, 562, 728};
    EXPECT_EQ(site.FindPalette(59264)->rect, start.Moved(20, 20));
    EXPECT_EQ(site.FindPalette(59265)->rect, start.Moved(40, 40));
    EXPECT_EQ(site.FindPalette(59266)->rect, start.Moved(60, 60));
    EXPECT_TRUE(site.FindPalette(59264)->visible);
    EXPECT_FALSE(site.FindPalette(59265)->visible);
    // Saved as visible but its variable says 0: placed, not shown.
    site.FindPalette(59265)->visible = false;
    profile.Set("FramePalettes", "1");
    profile.Set("Palette0", "Blocks,59265,1,100,100,300,400");
    CVORNDockState saved;
    saved.LoadState(profile, "Desktop");
    SetDockState(site, saved, Settings());
    EXPECT_EQ(site.FindPalette(59265)->rect, (BarRect{100, 100, 300, 400}));
    EXPECT_FALSE(site.FindPalette(59265)->visible);
    EXPECT_EQ(site.FindPalette(59264)->rect, (BarRect{120, 120, 320, 420})); // cascading from it
}

TEST_F(DockSiteTest, AFloatingBarIsLaidOutAtItsSavedWidth) {
    kdwtest::CellBars cells;
    cells.Add(59425, 5);
    cells.Add(59426, 7);
    cells.Add(59427, 6, 2);
    site.barLayout = &cells;
    MapProfile profile;
    profile.Set("FrameBars", "3");
    profile.Set("Bar0", "Draw,3, 1,4, 8192, 2000,100,2000,130"); // no width, beyond the screen
    profile.Set("Bar1", "Snaps,4, 1,4, 8192, 300,100,366,130");  // two cells to a row
    profile.Set("Bar2", "Standard,2, 1,4, 8192, 600,100,610,130"); // too narrow for a cell
    CVORNDockState state;
    state.LoadState(profile, "Desktop");
    SetDockState(site, state, Settings());
    site.RecalcLayout();
    ASSERT_EQ(site.FloatingFrames().size(), 3u);
    // Without a width the bar keeps its size; the frame beyond the screen came back into the work
    // area.
    EXPECT_EQ(draw->rect.Width(), 150);
    EXPECT_LT(site.FrameOf(draw->dockBar)->window.left, 1024 - 40);
    // At the saved width (and the 2 pixels of the frame's border) in rows of two cells.
    EXPECT_EQ(cells.asked, (std::vector<int>{68, 12}));
    EXPECT_EQ(snaps->style & 0xF001, kBarAlignTop | kBarFloating);
    EXPECT_EQ(snaps->rect.Width(), 44);
    EXPECT_EQ(snaps->rect.Height(), 64);
    // Too narrow for any row: a column.
    EXPECT_EQ(standard->style & 0xF001, kBarAlignLeft);
    EXPECT_EQ(standard->rect.Width(), 24);
    EXPECT_EQ(standard->rect.Height(), 104);
    EXPECT_EQ(Ids(site.Side(0)), (std::vector<unsigned>{0, 59424, 0}));
}

} // namespace
