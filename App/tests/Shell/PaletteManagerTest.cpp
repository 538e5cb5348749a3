// The palette manager: what it reads of the screen, the layout of its palette, the colours it
// hands out for the reserved entries, the animations and their gates, grid colours kept apart
// from the paper on displays of few colours, and the custom-entity tests.
#include <QImage>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/RegenMethod.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"
#include "Shell/ColorTable.h"
#include "Shell/PaletteManager.h"

namespace {

using kdwtest::AppTest;
using platform::PaletteEntry;

struct DisplayCase {
    const char* name;
    DisplayColors display;
    bool capable;
    bool full;
    bool limited;
    int size;
};

const DisplayCase kDisplays[] = {
    {"true colour", {false, 0, -1}, false, false, true, 0},
    {"256 colours", {true, 256, 256}, true, true, false, 256},
    {"a larger palette is capped", {true, 4096, 256}, true, true, false, 256},
    {"16 colours with a palette", {true, 16, 16}, true, false, true, 16},
    {"16 colours without a palette", {false, 0, 16}, false, false, true, 0},
};

TEST(PaletteDevice, TheScreenDecidesWhatThePaletteDoes) {
    for (const DisplayCase& c : kDisplays) {
        CPaletteManager manager;
        EXPECT_EQ(manager.QueryDevice(c.display), 1);
        EXPECT_EQ(manager.IsPaletteCapable(), c.capable) << c.name;
        EXPECT_EQ(manager.HasFullPalette(), c.full) << c.name;
        EXPECT_EQ(manager.IsLimited(), c.limited) << c.name;
        EXPECT_EQ(manager.PaletteSize(), c.size) << c.name;
        EXPECT_EQ(manager.NumberOfColors(), c.display.numColors) << c.name;
    }
}

PaletteEntry Rgb(uint32_t color, uint8_t flags) {
    return {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
            static_cast<uint8_t>((color >> 16) & 0xFF), flags};
}

class Palettes : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        table = TableNew("Working_Palette", 64, 8450);
    }
    void TearDown() override {
        ClearColorTable(table);
        TableDispose(&table);
        AppTest::TearDown();
    }
    void AddColors(int count) {
        for (int i = 0; i < count; ++i) {
            auto* color = static_cast<int32_t*>(KDDBNew(4));
            *color = i | (i << 8);
            TableEntryNew(table, ("Colour " + std::to_string(i)).c_str(), color);
        }
    }
    int32_t SysInt(uint16_t id) {
        int32_t value = 0;
        app->GetSysInt(id, &value);
        return value;
    }
    CPaletteManager& manager() { return app->PaletteManager(); }

    Table* table = nullptr;
};

TEST_F(Palettes, TheLayoutHoldsTheReservedEntriesThenAtMostAHundredColours) {
    app->SetSysInt(var::kBackColor, 0x112233);
    app->SetSysInt(var::kPageColor, 0xFFFFFF);
    app->SetSysInt(var::kPaletteColor, 0x445566);
    AddColors(150);
    ASSERT_TRUE(manager().Rebuild(table));
    const std::vector<PaletteEntry>& entries = manager().Palette()->Entries();
    ASSERT_EQ(entries.size(), 105u);
    EXPECT_EQ(entries[0], Rgb(0x112233, kPcReserved));
    EXPECT_EQ(entries[1], Rgb(0xFFFFFF, kPcReserved));
    EXPECT_EQ(entries[2], Rgb(0x445566, kPcReserved));
    // No drawing view: both grid entries hold colour 1.
    EXPECT_EQ(entries[3], Rgb(1, kPcReserved));
    EXPECT_EQ(entries[4], Rgb(1, kPcReserved));
    EXPECT_EQ(entries[5], Rgb(0, kPcNoCollapse));
    EXPECT_EQ(entries[104], Rgb(99 | 99 << 8, kPcNoCollapse));
    // The Color Palette page's working table: the grid entries are black.
    ASSERT_TRUE(manager().RebuildFromTable(table));
    EXPECT_EQ(manager().Palette()->Entries()[3], Rgb(0, kPcReserved));
    // Without a table: the application's colour table.
    ASSERT_TRUE(manager().Rebuild(nullptr));
    EXPECT_EQ(manager().Palette()->Size(), 5u + static_cast<std::size_t>(TableCount(app->GetColorTable())));
}

TEST_F(Palettes, EntryCountsAndTheTableColours) {
    EXPECT_EQ(manager().GetReservedEntries(nullptr), 3);
    EXPECT_EQ(manager().GetGridEntries(nullptr), 2);
    AddColors(120);
    std::vector<PaletteEntry> entries(100);
    EXPECT_EQ(GetTableColorEntries(table, entries.data()), 100);
    EXPECT_EQ(entries[7], Rgb(7 | 7 << 8, kPcNoCollapse));
    // Without a table and without entries: the application table's whole count.
    EXPECT_EQ(GetTableColorEntries(nullptr, nullptr), TableCount(app->GetColorTable()));
}

TEST_F(Palettes, ReservedColoursArePlainOnALimitedDisplayAndIndexesOnAFullOne) {
    manager().QueryDevice(DisplayColors{});
    EXPECT_EQ(manager().GetReservedColor(0x00FF00, 1), 0x00FF00u);
    manager().QueryDevice(DisplayColors{true, 256, 256});
    for (int entry = 0; entry < 5; ++entry)
        EXPECT_EQ(manager().GetReservedColor(0x00FF00, entry), 0x01000000u + static_cast<uint32_t>(entry));
    EXPECT_EQ(manager().GetReservedColor(0x00FF00, 5), 0u);
    EXPECT_EQ(manager().GetReservedColor(0x00FF00, -1), 0u);
}

TEST_F(Palettes, AnimationsFollowTheirGates) {
    manager().QueryDevice(DisplayColors{true, 256, 256});
    ASSERT_TRUE(manager().Rebuild(nullptr));
    const platform::PalettePtr palette = manager().Palette();

    // The paper colour changes the paper entry at once.
    app->SetSysInt(var::kPageColor, 0x0000FF);
    EXPECT_TRUE(manager().AnimatePageColors());
    EXPECT_EQ(palette->Entries()[1], Rgb(0x0000FF, kPcReserved));
    // While the Desktop page previews its colours, a view's erase leaves them alone.
    manager().SetDesktopPageOpen(true);
    app->SetSysInt(var::kPageColor, 0x00FF00);
    EXPECT_FALSE(manager().AnimatePageColors());
    EXPECT_EQ(palette->Entries()[1], Rgb(0x0000FF, kPcReserved));
    // The page itself animates the three given colours.
    const int32_t given[3] = {0x010203, 0x040506, 0x070809};
    EXPECT_EQ(manager().AnimateBackColors(true, given), 1);
    EXPECT_EQ(palette->Entries()[2], Rgb(0x070809, kPcReserved));
    manager().SetDesktopPageOpen(false);

    // With the Grid page open only its preview grid animates entries 3 and 4.
    manager().SetGridPageOpen(true);
    EXPECT_FALSE(manager().AnimateGridColors({0x111111, 0x222222, false}, false));
    EXPECT_EQ(palette->Entries()[3], Rgb(1, kPcReserved));
    EXPECT_TRUE(manager().AnimateGridColors({0x111111, 0x222222, false}, true));
    EXPECT_EQ(palette->Entries()[3], Rgb(0x111111, kPcReserved));
    EXPECT_EQ(palette->Entries()[4], Rgb(0x222222, kPcReserved));
    manager().SetGridPageOpen(false);

    // A true-colour display animates nothing.
    manager().QueryDevice(DisplayColors{});
    EXPECT_FALSE(manager().AnimatePageColors());
    EXPECT_FALSE(manager().AnimateGridColors({0, 0, false}, false));
    // Without a palette nothing animates and nothing is selected.
    manager().QueryDevice(DisplayColors{true, 256, 256});
    manager().DeletePalette();
    EXPECT_FALSE(manager().AnimatePageColors());
    QImage image(4, 4, QImage::Format_RGB32);
    platform::RasterContext dc(image);
    EXPECT_EQ(manager().SelectInto(dc, false), -1);
}

TEST_F(Palettes, SelectingAndRestoringPutsThePreviousPaletteBack) {
    QImage image(4, 4, QImage::Format_RGB32);
    platform::RasterContext dc(image);
    const platform::PalettePtr before = dc.CurrentPalette();
    ASSERT_NE(manager().Palette(), nullptr);
    EXPECT_GE(manager().SelectInto(dc, false), 0);
    EXPECT_EQ(dc.CurrentPalette(), manager().Palette());
    EXPECT_EQ(manager().Restore(), 1);
    EXPECT_EQ(dc.CurrentPalette(), before);
    EXPECT_EQ(manager().Restore(), 1); // nothing remembered: nothing to do
}

struct DistinctCase {
    const char* name;
    uint32_t paper;
    int32_t grid;
    int32_t expected;
};

// On a 16-colour display, colours that show as the paper's become dark cyan, or grey when the paper
// itself shows as dark cyan.
const DistinctCase kDistinct[] = {
    {"white on white", 0xFFFFFF, 0xFFFFFF, 0x808000},
    {"near white on white", 0xFFFFFF, 0xF0F0F0, 0x808000},
    {"black on white stays", 0xFFFFFF, 0x000000, 0x000000},
    {"dark cyan paper", 0x808000, 0x807000, 0x808080},
};

TEST_F(Palettes, GridColoursAreKeptApartFromThePaperOnDisplaysOfFewColours) {
    manager().QueryDevice(DisplayColors{false, 0, 16});
    for (const DistinctCase& c : kDistinct) {
        int32_t color = c.grid;
        manager().MakeColorDistinct(c.paper, color);
        EXPECT_EQ(color, c.expected) << c.name;
    }

    Drawing* drawing = DrawingNew();
    ASSERT_NE(drawing, nullptr);
    Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(variables, nullptr);
    app->SetSysInt(var::kPageColor, 0xFFFFFF);
    TableSetIntVar(variables, var::kGridOrthoColorMinor, 0xFFFFFF);
    TableSetIntVar(variables, var::kGridOrthoColorMajor, 0x000000);
    GridColors grid{0xFFFFFF, 0xFEFEFE, true};
    // A grid that does not ask for it is left as it is.
    GridColors steady{0xFFFFFF, 0xFFFFFF, false};
    EXPECT_TRUE(manager().AdjustGridColors(drawing, &steady));
    EXPECT_EQ(steady.major, 0xFFFFFF);
    EXPECT_TRUE(manager().AdjustGridColors(drawing, &grid));
    EXPECT_EQ(grid.major, 0x808000);
    EXPECT_EQ(grid.minor, 0x808000);
    EXPECT_FALSE(grid.adjust);
    int32_t value = 0;
    TableGetIntVar(variables, var::kGridOrthoColorMinor, &value);
    EXPECT_EQ(value, 0x808000);
    TableGetIntVar(variables, var::kGridOrthoColorMajor, &value);
    EXPECT_EQ(value, 0x000000);
    EXPECT_FALSE(manager().AdjustGridColors(nullptr, &grid));
    EXPECT_FALSE(manager().AdjustGridColors(drawing, nullptr));

    // A true-colour display still keeps them apart: a grid in the paper colour changes.
    manager().QueryDevice(DisplayColors{});
    GridColors same{0xFFFFFF, 0x00FF00, true};
    EXPECT_TRUE(manager().AdjustGridColors(drawing, &same));
    EXPECT_EQ(same.major, 0x808000);
    EXPECT_EQ(same.minor, 0x00FF00);
    DrawingDispose(&drawing);
}

TEST_F(Palettes, CustomEntitiesAreKnownByTheirRegenMethod) {
    EXPECT_FALSE(IsDoubleLineGraphic(nullptr));
    App* engine = app->GetEngineApp();
    struct Kind {
        const char* method;
        bool (*test)(Graphic*);
    };
    const Kind kinds[] = {{"KDW25DBLLINE", &IsDoubleLineGraphic}, {"KDW30CURVE", &IsCurveGraphic},
                          {"KDW25BRUSH", &IsBrushGraphic}};
    for (const Kind& kind : kinds) {
        const TableEntryID method = RegenMethodFromName(engine, kind.method);
        ASSERT_NE(method, 0) << kind.method;
        Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(kind.test(group)) << kind.method << ": a plain group";
        GraphicGetFields(group)->regenMethod = method;
        for (const Kind& other : kinds)
            EXPECT_EQ(other.test(group), &other == &kind) << kind.method << " tested as " << other.method;
        // The same method on a graphic of another kind is no custom entity.
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 0);
        GraphicGetFields(arc)->regenMethod = method;
        EXPECT_FALSE(kind.test(arc)) << kind.method;
        GraphicGetFields(group)->regenMethod = 0;
        GraphicGetFields(arc)->regenMethod = 0;
        GraphicDispose(&group);
        GraphicDispose(&arc);
    }
}

} // namespace
