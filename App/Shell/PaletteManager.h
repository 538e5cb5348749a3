// The program's logical palette. On displays with a hardware palette of 256 colours the editor
// keeps one palette: five reserved entries the user changes while looking at them (the area
// outside the paper, the paper, the palette windows, the grid's major and minor colours), marked
// for animation, then at most 100 colours of the colour table. On true-colour displays (the usual
// case) the palette keeps its bookkeeping and answers, nothing is animated, and drawing uses the
// direct colours; grid colours are still kept apart from the paper colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kddb/KddbTypes.h"
#include "Model/GridPalette.h"
#include "platform/GdiObjects.h"

namespace platform {
class DeviceContext;
}

// Palette entry flags.
inline constexpr uint8_t kPcReserved = 0x01;
inline constexpr uint8_t kPcNoCollapse = 0x04;

// What the screen says of its colours.
struct DisplayColors {
    bool hasPalette = false; // a hardware palette (RC_PALETTE)
    int paletteSize = 0;     // SIZEPALETTE
    int numColors = -1;      // NUMCOLORS; -1 for more than 256 colours
};

class CPaletteManager : public GridPalette {
public:
    CPaletteManager();
    ~CPaletteManager();

    // The screen's colours (the true-colour screen of this build), or given ones.
    int QueryDevice();
    int QueryDevice(const DisplayColors& display);
    bool IsPaletteCapable() const { return paletteCapable_; }
    bool HasFullPalette() const { return fullPalette_; }
    bool IsLimited() const { return limited_; }
    int PaletteSize() const { return paletteSize_; }
    int NumberOfColors() const { return numColors_; }

    // Builds the palette of the layout (grid entries 1 each without an active drawing view) from
    // the colour table (null: the application's); false when none could be made.
    bool Rebuild(Table* colorTable);
    // The same for the Color Palette page's working table (grid entries black without a view).
    bool RebuildFromTable(Table* colorTable);
    const platform::PalettePtr& Palette() const { return palette_; }
    // Leaves the manager without a palette (the colour picker puts its own in the manager's place).
    void DeletePalette() { palette_.reset(); }
    void SetPalette(platform::PalettePtr palette) { palette_ = std::move(palette); }

    // The first three entries (back, page and palette colours); answers 3 (null: only the count).
    int GetReservedEntries(platform::PaletteEntry* entries) const;
    // The grid entries of the active drawing view; answers 2.
    int GetGridEntries(platform::PaletteEntry* entries) const;
    // Entries 0 to 2 take the given colours (or the variables') and are animated; answers 1.
    int AnimateBackColors(bool useGiven, const int32_t colors[3]);
    // Entries 0 and 1 from `$BACKCOLOR` and `$PAGECOLOR`, animated; false when nothing was animated.
    bool AnimatePageColors();
    // Entries 3 and 4 from a grid's colours; false when nothing was animated.
    bool AnimateGridColors(const GridColors& grid, bool isPagePreview) override;
    // The colour reference to draw a reserved colour with: the colour itself on a limited display,
    // else the palette-index reference of the entry; 0 for an entry outside 0..4.
    uint32_t GetReservedColor(uint32_t color, int entry) const;

    // Selects the palette into the context and realises it; -1 when there is no palette.
    int SelectInto(platform::DeviceContext& dc, bool background) override;
    // Puts the palette that was there back; 1.
    int Restore() override;

    // Keeps the drawing's grid colours (and the grid's) apart from the paper colour on displays of
    // few colours, when the grid asks for it; false without a drawing, a grid or their tables.
    bool AdjustGridColors(Drawing* drawing, GridColors* grid) override;

    void SetRealizeMark(bool mark) { realizeMark_ = mark; }
    bool GetRealizeMark() const { return realizeMark_; }
    void SetDesktopPageOpen(bool open) { desktopPage_ = open; }
    void SetGridPageOpen(bool open) { gridPage_ = open; }

    // The screen colour nearest to a colour: the colour itself on a true-colour display, one of the
    // 16 standard colours on a 16-colour display.
    uint32_t NearestColor(uint32_t color) const;
    // Makes `color` differ on the screen from `reference`: dark cyan, or grey when the reference
    // itself shows as dark cyan.
    void MakeColorDistinct(uint32_t reference, int32_t& color) const;

private:
    bool Build(Table* colorTable, uint32_t gridWithoutView);
    void Animate(int first, const std::vector<platform::PaletteEntry>& entries);

    bool desktopPage_ = false;
    bool gridPage_ = false;
    platform::PalettePtr palette_;
    platform::PalettePtr previous_;
    platform::DeviceContext* selectedInto_ = nullptr;
    int paletteSize_ = 0;
    int numColors_ = -1;
    bool limited_ = true;
    bool paletteCapable_ = false;
    bool fullPalette_ = false;
    bool realizeMark_ = false;
};

// The colours of the table (null: the application's) as palette entries with PC_NOCOLLAPSE, at most
// 100; without entries to write only the count (the application table's whole count uncapped).
int GetTableColorEntries(Table* colorTable, platform::PaletteEntry* entries);

// Custom entities by their regen method: a group graphic of "KDW25DBLLINE", "KDW30CURVE" or
// "KDW25BRUSH".
bool IsDoubleLineGraphic(Graphic* graphic);
bool IsCurveGraphic(Graphic* graphic);
bool IsBrushGraphic(Graphic* graphic);
