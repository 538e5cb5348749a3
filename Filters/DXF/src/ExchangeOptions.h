// The options of the exchange filters, kept in the settings file: [ACAD_Import] (the option word,
// the unit, the 256-colour table of the import) and [ACAD_Export] (decimals, flags, the block to
// write), with their defaults, loading and saving.
#pragma once

#include "kddb/KddbTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dxf {

// The import option word.
enum : uint16_t {
    kImportModelSpace = 0x0001,
    kImportOverwriteSysVars = 0x0002,
    kImportOverwriteBlocks = 0x0004,
    kImportOverwriteLayers = 0x0008,
    kImportOverwriteLineStyles = 0x0010,
    kImportIgnoreUnknownObjects = 0x8000,
};
inline constexpr uint16_t kImportDefaultOptions = 31;

// The export flags.
enum : uint16_t {
    kExportUnblock = 0x01,
    kExportBlockGroups = 0x02,
    kExportBlockDimensions = 0x04,
    kExportBlockDoubleLines = 0x08,
    kExportBlockCurves = 0x10,
    kExportBlockHatchPatterns = 0x20,
};
inline constexpr uint16_t kExportDefaultFlags = 62;
inline constexpr int kExportDefaultDecimals = 6;

// Colours are red + 256 x green + 65536 x blue.
using ColourTable = std::array<uint32_t, 256>; // entry n - 1 for DXF colour n
using BasicColours = std::array<uint32_t, 16>;

struct ImportOptions {
    uint16_t optionWord = 0;
    int unitChoice = 0;
    // Entry 0 is "By Drawing", then the App's linear units in table order.
    std::vector<std::string> unitList;
    BasicColours basicColours{};
    ColourTable colourTable{};
};

struct ExportOptions {
    int decimals = 0;
    uint16_t flags = 0;
    int blockChoice = 0;
    // Entry 0 is "Whole Drawing", then the blocks of the drawing (at most 31 characters each).
    std::vector<std::string> blockList;
};

// The module's option records, cleared when the module is loaded.
ImportOptions& ModuleImportOptions();
ExportOptions& ModuleExportOptions();

// The default colour table for a window colour, built into the table: entries the defaults do not
// settle (colour 256 for a window colour that is neither black nor white) keep their value.
void BuildDefaultColourTable(ColourTable& table, uint32_t windowColour);
// The basic colours from the settings file's [Color_Palette] (keys color2 to color13, then four
// zeros); with builtInOnFailure, a section that cannot be read gives the built-in set instead.
void ReadBasicColours(const std::string& settingsFile, BasicColours& colours, bool builtInOnFailure);

// Loads the import options of the App's settings file: the unit list is made; unless defaults are
// asked, [ACAD_Import] is read; when that fails or defaults are asked, the default colour table and
// basic colours, option word 31 and unit choice 0.
void LoadImportOptions(App* app, ImportOptions& options, bool useDefaults);
// Loads the export options: block choice 0, the block list of the drawing (none without one);
// unless defaults are asked [ACAD_Export] is read; when that fails or defaults are asked,
// decimals 6 and flags 62.
void LoadExportOptions(App* app, Drawing* drawing, ExportOptions& options, bool useDefaults);
// Write the sections; false when a write fails (saving stops there).
bool SaveImportOptions(const std::string& settingsFile, const ImportOptions& options);
bool SaveExportOptions(const std::string& settingsFile, const ExportOptions& options);

// The settings file of the App ("" when it has none).
std::string SettingsFileOf(App* app);

} // namespace dxf
