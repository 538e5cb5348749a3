/*
 * Builds and animates the application's logical palette and maps colours for displays with few of
 * them. Entries 0 to 2 hold the back, page and palette colours, 3 and 4 the grid, and the colour
 * table follows from 5; the animation methods rely on these positions. QueryDevice sets the flags
 * the other methods branch on, so it belongs before them. The last functions recognise special
 * group graphics by their regeneration method.
 */
#include "Shell/PaletteManager.h"

#include <algorithm>
#include <cstring>

#include "Common/VariableIds.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/RegenMethod.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "platform/DeviceContext.h"
#include "Shell/ColorTable.h"
#include "Shell/KD25App.h"

namespace {

constexpr int kReservedEntries = 5;
constexpr int kMostTableColors = 100;
// A logical palette is cut to this many entries, and a device's size is capped at it.
constexpr int kMostEntries = 256;

// The 16 colours of a 16-colour display.
constexpr uint32_t kStandardColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Red is the low byte: 0x804020 gives red 0x20, green 0x40, blue 0x80.
platform::PaletteEntry Entry(uint32_t color, uint8_t flags) {
    return {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
            static_cast<uint8_t>((color >> 16) & 0xFF), flags};
}

Table* SystemTable() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetSystemTable() : nullptr;
}

// Gives 0, black, when there is no system table.
uint32_t SystemColor(uint16_t id) {
    int32_t value = 0;
    if (Table* table = SystemTable())
        TableGetIntVar(table, id, &value);
    return static_cast<uint32_t>(value);
}

Table* ApplicationColorTable() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetColorTable() : nullptr;
}

bool HasRegenMethod(Graphic* graphic, const char* name) {
    if (graphic == nullptr)
        return false;
    const GraphicFields* fields = GraphicGetFields(graphic);
    // A zero method is refused before the lookup, so a group without one can never match a name.
    if (fields == nullptr || fields->kind != GK_GROUP || fields->regenMethod == 0)
        return false;
    App* app = AppGetCurrentApp();
    return app != nullptr && fields->regenMethod == RegenMethodFromName(app, name);
}

} // namespace

CPaletteManager::CPaletteManager() = default;

CPaletteManager::~CPaletteManager() = default;

int CPaletteManager::QueryDevice() {
    // Displays are true colour in this build: no hardware palette.
    return QueryDevice(DisplayColors{});
}

// A palette of 256 entries is full and one of 20 is limited. A display without a palette also
// counts as limited, so page and grid animation are off there and GetReservedColor returns plain
// colours.
int CPaletteManager::QueryDevice(const DisplayColors& display) {
    paletteCapable_ = display.hasPalette;
    numColors_ = display.numColors;
    if (paletteCapable_) {
        paletteSize_ = std::min(display.paletteSize, kMostEntries);
        fullPalette_ = paletteSize_ >= 256;
        limited_ = paletteSize_ < 256;
    } else {
        paletteSize_ = 0;
        fullPalette_ = false;
        limited_ = true;
    }
    return 1;
}

// With null it only tells the count; otherwise the caller provides room for three entries.
int CPaletteManager::GetReservedEntries(platform::PaletteEntry* entries) const {
    if (entries != nullptr) {
        entries[0] = Entry(SystemColor(var::kBackColor), kPcReserved);
        entries[1] = Entry(SystemColor(var::kPageColor), kPcReserved);
        entries[2] = Entry(SystemColor(var::kPaletteColor), kPcReserved);
    }
    return 3;
}

int CPaletteManager::GetGridEntries(platform::PaletteEntry* entries) const {
    if (entries != nullptr) {
        // The grid belongs to the active drawing view; without one both entries hold colour 1.
        entries[0] = Entry(1, kPcReserved);
        entries[1] = Entry(1, kPcReserved);
    }
    return 2;
}

// A null table means the application's own. The entries need room for 100 colours, the most the
// loop writes.
int GetTableColorEntries(Table* colorTable, platform::PaletteEntry* entries) {
    Table* table = colorTable != nullptr ? colorTable : ApplicationColorTable();
    if (table == nullptr)
        return 0;
    if (entries == nullptr && colorTable == nullptr)
        return TableCount(table);
    int count = 0;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0 && count < kMostTableColors;
         id = TableEntryNext(table, &cursor), ++count) {
        // An entry without data keeps its place: it is counted and its slot is left as the caller
        // had it, so later colours do not shift.
        const auto* data = static_cast<const int32_t*>(TableEntryGetData(table, id));
        if (entries != nullptr && data != nullptr)
            entries[count] = Entry(static_cast<uint32_t>(*data), kPcNoCollapse);
    }
    return count;
}

bool CPaletteManager::Build(Table* colorTable, uint32_t gridWithoutView) {
    // Sized for the most that can be written, 5 + 100, then cut below to what was used: 12 table
    // colours leave 17 entries.
    std::vector<platform::PaletteEntry> entries(kReservedEntries + kMostTableColors);
    GetReservedEntries(entries.data());
    GetGridEntries(entries.data() + 3);
    // Replaces what GetGridEntries has just put there: 1 for Rebuild, 0 for RebuildFromTable.
    entries[3] = Entry(gridWithoutView, kPcReserved);
    entries[4] = Entry(gridWithoutView, kPcReserved);
    Table* table = colorTable != nullptr ? colorTable : ApplicationColorTable();
    const int colors = table != nullptr ? GetTableColorEntries(table, entries.data() + kReservedEntries) : 0;
    entries.resize(static_cast<std::size_t>(std::min(kReservedEntries + colors, kMostEntries)));
    palette_ = platform::CreatePalette(entries);
    return palette_ != nullptr;
}

bool CPaletteManager::Rebuild(Table* colorTable) {
    return Build(colorTable, 1);
}

bool CPaletteManager::RebuildFromTable(Table* colorTable) {
    return Build(colorTable, 0);
}

// Does nothing without a palette or on a display that has none, so callers need not test for
// either.
void CPaletteManager::Animate(int first, const std::vector<platform::PaletteEntry>& entries) {
    if (palette_ != nullptr && paletteCapable_)
        palette_->SetEntries(static_cast<std::size_t>(first), entries);
}

int CPaletteManager::AnimateBackColors(bool useGiven, const int32_t colors[3]) {
    std::vector<platform::PaletteEntry> entries(3);
    if (useGiven && colors != nullptr) {
        for (int i = 0; i < 3; ++i)
            entries[static_cast<std::size_t>(i)] = Entry(static_cast<uint32_t>(colors[i]), kPcReserved);
    } else {
        // Without given colours the three entries go back to those of the system table.
        GetReservedEntries(entries.data());
    }
    Animate(0, entries);
    return 1;
}

bool CPaletteManager::AnimatePageColors() {
    // desktopPage_ blocks the change as well; false tells the caller that nothing was animated.
    if (limited_ || palette_ == nullptr || SystemTable() == nullptr || desktopPage_)
        return false;
    Animate(0, {Entry(SystemColor(var::kBackColor), kPcReserved), Entry(SystemColor(var::kPageColor), kPcReserved)});
    return true;
}

bool CPaletteManager::AnimateGridColors(const GridColors& grid, bool isPagePreview) {
    // While gridPage_ is set, only a call for the page preview may change the grid entries.
    if (limited_ || palette_ == nullptr || (gridPage_ && !isPagePreview))
        return false;
    Animate(3, {Entry(static_cast<uint32_t>(grid.major), kPcReserved), Entry(static_cast<uint32_t>(grid.minor), kPcReserved)});
    return true;
}

// On a full palette the result names the entry rather than a colour, so what is drawn with it
// follows later animation of that entry.
uint32_t CPaletteManager::GetReservedColor(uint32_t color, int entry) const {
    if (entry < 0 || entry >= kReservedEntries)
        return 0;
    if (limited_)
        return color;
    return platform::PaletteIndexColor(static_cast<uint16_t>(entry));
}

int CPaletteManager::SelectInto(platform::DeviceContext& dc, bool background) {
    if (palette_ == nullptr)
        return -1;
    // Must be paired with Restore: a second call before it would overwrite the saved palette. The
    // context is kept by address and has to live until then.
    previous_ = dc.SelectPalette(palette_, background);
    selectedInto_ = &dc;
    return dc.RealizePalette();
}

int CPaletteManager::Restore() {
    // Without a selection before it, this only clears the members.
    if (selectedInto_ != nullptr) {
        selectedInto_->SelectPalette(previous_, true);
        selectedInto_->RealizePalette();
    }
    selectedInto_ = nullptr;
    previous_.reset();
    return 1;
}

uint32_t CPaletteManager::NearestColor(uint32_t color) const {
    // Passed through, less the top byte, unless the display is limited and its colour count lies
    // between 0 and 16.
    if (!limited_ || numColors_ < 0 || numColors_ > 16)
        return color & 0xFFFFFF;
    uint32_t best = kStandardColors[0];
    long bestDistance = -1;
    for (const uint32_t candidate : kStandardColors) {
        long distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const long d = static_cast<long>((color >> shift) & 0xFF) - static_cast<long>((candidate >> shift) & 0xFF);
            // The sum of squared channel differences: 0x0000F0 is 15 * 15 = 225 from 0x0000FF and
            // 112 * 112 = 12544 from 0x000080, so 0x0000FF wins. On a tie the earlier candidate
            // stays.
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

void CPaletteManager::MakeColorDistinct(uint32_t reference, int32_t& color) const {
    constexpr uint32_t kDarkCyan = 0x808000;
    constexpr uint32_t kGrey = 0x808080;
    // Compared as the display will show them, since two different values can fall on the same
    // standard colour.
    if (NearestColor(static_cast<uint32_t>(color)) != NearestColor(reference))
        return;
    // Dark cyan is the substitute, and grey where the reference itself shows as dark cyan.
    color = NearestColor(reference) == NearestColor(kDarkCyan) ? static_cast<int32_t>(kGrey)
                                                               : static_cast<int32_t>(kDarkCyan);
}

bool CPaletteManager::AdjustGridColors(Drawing* drawing, GridColors* grid) {
    if (drawing == nullptr || grid == nullptr)
        return false;
    // Nothing to adjust counts as success.
    if (!(limited_ && grid->adjust))
        return true;
    Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    Table* system = SystemTable();
    if (variables == nullptr || system == nullptr)
        return false;
    const uint32_t paper = SystemColor(var::kPageColor);
    for (const uint16_t id : {var::kGridOrthoColorMinor, var::kGridOrthoColorMajor, var::kGridIsoColorMinor,
                              var::kGridIsoColorMajor, var::kGridPolarColorMinor, var::kGridPolarColorMajor}) {
        int32_t value = 0;
        // Only variables that the drawing has are written back.
        if (TableGetIntVar(variables, id, &value)) {
            MakeColorDistinct(paper, value);
            TableSetIntVar(variables, id, value);
        }
    }
    MakeColorDistinct(paper, grid->minor);
    MakeColorDistinct(paper, grid->major);
    // Marks the work as done, so the next call with this grid returns at once.
    grid->adjust = false;
    return true;
}

// The three tests below differ only in the method name; each is false for null and for anything
// that is not a group.
bool IsDoubleLineGraphic(Graphic* graphic) {
    return HasRegenMethod(graphic, "KDW25DBLLINE");
}

bool IsCurveGraphic(Graphic* graphic) {
    return HasRegenMethod(graphic, "KDW30CURVE");
}

bool IsBrushGraphic(Graphic* graphic) {
    return HasRegenMethod(graphic, "KDW25BRUSH");
}
