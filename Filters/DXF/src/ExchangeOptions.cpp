/*
 * Loads, defaults and saves the DXF import and export options kept in sections of the
 * application's settings file. Each load first builds the name list that goes with its option set,
 * then tries the stored section, and falls back to computed defaults when a required key is
 * missing or the caller asks for defaults. The section readers collect into locals and copy to the
 * options once the required keys have been found; the basic colours are the exception and are
 * written as they are read. The save functions write the same key names that the readers look up,
 * so both sides must change together.
 */
#include "ExchangeOptions.h"

#include "TextRules.h"

#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"

#include "platform/Profile.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace dxf {

namespace {

constexpr const char* kImportSection = "ACAD_Import";
constexpr const char* kExportSection = "ACAD_Export";
constexpr const char* kPaletteSection = "Color_Palette";
constexpr unsigned kByDrawingString = 28757;
constexpr unsigned kWholeDrawingString = 28758;
constexpr std::size_t kBlockNameMax = 31;

// The order matches the bits arrays in ReadImportSection and SaveImportOptions, which are paired
// with these names by index.
constexpr const char* kImportBits[] = {"ModelSpace", "OverwriteSysVars", "OverwriteBlocks", "OverwriteLayers",
                                       "OverwriteLineStyles"};
// A name's position is its bit number in the export flags, so reordering would change the meaning
// of flags already held in memory: index 2 is bit value 4.
constexpr const char* kExportFlags[] = {"Unblock",       "MB_Groups",  "MB_Dimensions",
                                        "MB_DoubleLines", "MB_Curves", "MB_HatchPatterns"};

// Red sits in the low byte, so Rgb(255, 128, 0) is 255 + 32768 = 33023. Nothing is masked here; a
// component above 255 would carry into the next one.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red + 256 * green + 65536 * blue;
}

constexpr BasicColours kBuiltInBasicColours = {
    Rgb(0, 0, 0),     Rgb(192, 192, 192), Rgb(255, 0, 0),   Rgb(0, 255, 0),     Rgb(0, 0, 255),   Rgb(0, 255, 255),
    Rgb(255, 0, 255), Rgb(255, 255, 0),   Rgb(255, 255, 255), Rgb(128, 128, 128), Rgb(128, 0, 0), Rgb(0, 128, 0),
    Rgb(0, 0, 128),   Rgb(0, 128, 128),   Rgb(128, 0, 128), Rgb(128, 128, 0),
};

// Hue k, counted from 1, seeds the ten default table entries numbered 10k to 10k + 9.
constexpr uint32_t kBaseHues[24] = {
    Rgb(255, 0, 0),   Rgb(255, 64, 0),  Rgb(255, 128, 0), Rgb(255, 192, 0), Rgb(255, 255, 0), Rgb(192, 255, 0),
    Rgb(128, 255, 0), Rgb(64, 255, 0),  Rgb(0, 255, 0),   Rgb(0, 255, 64),  Rgb(0, 255, 128), Rgb(0, 255, 192),
    Rgb(0, 255, 255), Rgb(0, 192, 255), Rgb(0, 128, 255), Rgb(0, 64, 255),  Rgb(0, 0, 255),   Rgb(64, 0, 255),
    Rgb(128, 0, 255), Rgb(192, 0, 255), Rgb(255, 0, 255), Rgb(255, 0, 192), Rgb(255, 0, 128), Rgb(255, 0, 64),
};

// The keys of a section, looked up without regard to case (first occurrence of each).
class SectionValues {
public:
    // An empty file name gives an empty section, so every lookup misses and the loaders end up
    // with their defaults.
    SectionValues(const std::string& file, const char* section)
        : pairs_(file.empty() ? decltype(pairs_)() : platform::ProfileGetSection(file, section)) {}
    // A key that is present without text returns an empty string, not nullopt; ReadBasicColours
    // stops only on nullopt.
    std::optional<std::string> Get(std::string_view key) const {
        for (const auto& [name, value] : pairs_) {
            if (EqualNoCase(name, key)) {
                return value;
            }
        }
        return std::nullopt;
    }
    // The value as ProfileGetInt reads it, or the default when missing or empty.
    int64_t Int(std::string_view key, int64_t def) const {
        // The section readers pass -1 as their mark for a missing key, so a stored value that
        // reads as -1 counts as missing too.
        std::optional<std::string> value = Get(key);
        return value && !value->empty() ? DecimalOf(*value) : def;
    }
    bool Empty() const { return pairs_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The number after the given comma of a "name,R,G,B" text; 0 when it is missing.
uint32_t Component(const std::string& text, int comma) {
    // Each pass moves just behind the next comma: for "x,10,20,30" and comma 2, the search ends at
    // "20,30".
    std::size_t at = 0;
    for (int i = 0; i < comma; ++i) {
        at = text.find(',', at);
        if (at == std::string::npos) {
            return 0;
        }
        ++at;
    }
    // Keeping the low byte stops an oversized number from spilling into its neighbour in Rgb; 300
    // becomes 44.
    return static_cast<uint32_t>(DecimalOf(std::string_view(text).substr(at)) & 0xFF);
}

// A list of names: the engine's string, then the names of the table's entries in table order, each
// cut to the given length.
std::vector<std::string> NameList(unsigned firstString, Table* table, std::size_t most) {
    std::vector<std::string> list;
    char text[256] = "";
    KDDBLoadString(firstString, text, sizeof text);
    list.emplace_back(text);
    TableEntryCursor cursor = 0;
    // A null table skips the loop, leaving just the engine's string, so index 0 exists in every
    // list built here.
    for (TableEntryID id = table ? TableEntryFirst(table, &cursor) : 0; id; id = TableEntryNext(table, &cursor)) {
        char name[256] = "";
        TableEntryGetName(table, id, name, sizeof name);
        std::string_view entry(name);
        list.emplace_back(entry.substr(0, most));
    }
    return list;
}

std::vector<std::string> UnitList(App* app) {
    return NameList(kByDrawingString, app ? AppGetLUnits(app) : nullptr, std::string::npos);
}

std::vector<std::string> BlockList(Drawing* drawing) {
    return NameList(kWholeDrawingString, drawing ? BlocksFromDrawing(drawing) : nullptr, kBlockNameMax);
}

// Returns false as soon as one colour or flag key is missing or empty, with the colour table,
// option word and unit choice still untouched. The unit list must be filled beforehand, because
// the stored unit is looked up in it.
bool ReadImportSection(const std::string& file, ImportOptions& options) {
    // Runs before the checks below and does not affect the result. With false, a missing palette
    // key leaves the remaining colours as they were.
    ReadBasicColours(file, options.basicColours, false);
    SectionValues values(file, kImportSection);
    ColourTable table{};
    for (int n = 1; n <= 256; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%s%d", "color", n);
        std::optional<std::string> text = values.Get(key);
        if (!text || text->empty()) {
            return false;
        }
        table[static_cast<std::size_t>(n - 1)] = static_cast<uint32_t>(DecimalOf(*text));
    }
    uint16_t word = 0;
    const char* keys[] = {kImportBits[0], kImportBits[1], kImportBits[2], kImportBits[3], kImportBits[4],
                          "IgnoreUnknownObjects"};
    const uint16_t bits[] = {kImportModelSpace,      kImportOverwriteSysVars,    kImportOverwriteBlocks,
                             kImportOverwriteLayers, kImportOverwriteLineStyles, kImportIgnoreUnknownObjects};
    for (std::size_t i = 0; i < 6; ++i) {
        int64_t value = values.Int(keys[i], -1);
        if (value == -1) {
            return false;
        }
        // Any non-zero number sets the bit here, whereas the export flags need exactly 1.
        if (value != 0) {
            word |= bits[i];
        }
    }
    options.colourTable = table;
    options.optionWord = word;
    // The unit is stored by name and matched without regard to case. A missing or unknown name is
    // not a failure; it selects entry 0.
    options.unitChoice = 0;
    if (std::optional<std::string> unit = values.Get("Units"); unit && !unit->empty()) {
        for (std::size_t i = 0; i < options.unitList.size(); ++i) {
            if (EqualNoCase(options.unitList[i], *unit)) {
                options.unitChoice = static_cast<int>(i);
                break;
            }
        }
    }
    return true;
}

bool ReadExportSection(const std::string& file, ExportOptions& options) {
    SectionValues values(file, kExportSection);
    int64_t decimals = values.Int("Decimal", -1);
    if (decimals == -1) {
        return false;
    }
    uint16_t flags = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        int64_t value = values.Int(kExportFlags[i], -1);
        if (value == -1) {
            return false;
        }
        if (value == 1) {
            flags |= static_cast<uint16_t>(1u << i);
        }
    }
    int64_t block = values.Int("Block", -1);
    if (block == -1) {
        return false;
    }
    // Counts of 15 or more are replaced by 6 rather than capped: 14 stays 14, 15 becomes 6.
    options.decimals = decimals >= 15 ? 6 : static_cast<int>(decimals);
    options.flags = flags;
    // Clamping first keeps a huge stored number from changing its value unpredictably in the
    // narrowing to int.
    options.blockChoice = static_cast<int>(std::clamp<int64_t>(block, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

// Created on the first call and shared by all callers, so changes made through the reference are
// seen everywhere.
ImportOptions& ModuleImportOptions() {
    static ImportOptions options;
    return options;
}

ExportOptions& ModuleExportOptions() {
    static ExportOptions options;
    return options;
}

std::string SettingsFileOf(App* app) {
    if (!app) {
        return {};
    }
    // The first call, without a buffer, only asks for the length. The second fills a buffer with
    // one extra place for the terminator, which the resize then drops.
    int32_t length = AppGetINIFileName(app, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::string path(static_cast<std::size_t>(length) + 1, '\0');
    AppGetINIFileName(app, path.data(), length + 1);
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// Fills entries 1 to 9, 10 to 249 and 250 to 255 in turn, then adapts the result to the window
// colour. Entry n is stored at index n - 1. Entry 256 is written only when the window is pure
// black or pure white.
void BuildDefaultColourTable(ColourTable& table, uint32_t windowColour) {
    // The top byte is cleared because table entries have none, and the comparisons below need
    // equal forms.
    const uint32_t window = windowColour & 0x00FFFFFF;
    const uint32_t kFirstNine[9] = {Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(0, 255, 0),
                                    Rgb(0, 255, 255), Rgb(0, 0, 255),   Rgb(255, 0, 255),
                                    Rgb(255, 255, 255), Rgb(0, 0, 0),   Rgb(192, 192, 192)};
    for (int n = 1; n <= 9; ++n) {
        table[static_cast<std::size_t>(n - 1)] = kFirstNine[n - 1];
    }
    for (int k = 1; k <= 24; ++k) {
        uint32_t red = kBaseHues[k - 1] & 0xFF;
        uint32_t green = (kBaseHues[k - 1] >> 8) & 0xFF;
        uint32_t blue = (kBaseHues[k - 1] >> 16) & 0xFF;
        table[static_cast<std::size_t>(10 * k - 1)] = Rgb(red, green, blue);
        for (uint32_t j = 1; j <= 9; ++j) {
            // Each step scales the previous result, not the base hue, and integer division rounds
            // down: 255 gives 229, 183, 128, 76, 38, 15, 4, 0, 0.
            red = red * (10 - j) / 10;
            green = green * (10 - j) / 10;
            blue = blue * (10 - j) / 10;
            table[static_cast<std::size_t>(10 * k + static_cast<int>(j) - 1)] = Rgb(red, green, blue);
        }
    }
    const uint32_t kGreys[6] = {Rgb(0, 0, 0),       Rgb(51, 51, 51),   Rgb(102, 102, 102),
                                Rgb(153, 153, 153), Rgb(204, 204, 204), Rgb(255, 255, 255)};
    for (int n = 250; n <= 255; ++n) {
        table[static_cast<std::size_t>(n - 1)] = kGreys[n - 250];
    }
    const uint32_t black = 0;
    const uint32_t white = Rgb(255, 255, 255);
    // Entries equal to the window colour would not show against it, so they turn black, or nearly
    // black when the window itself is black.
    for (std::size_t i = 0; i < 255; ++i) {
        if (table[i] == window) {
            table[i] = window == black ? Rgb(1, 0, 0) : black;
        }
    }
    uint32_t sum = (window & 0xFF) + ((window >> 8) & 0xFF) + ((window >> 16) & 0xFF);
    // Entry 7 contrasts with the window by the sum of its components: 254 still gives white, 255
    // gives black. This must follow the loop above, whose replacement it overrides.
    table[6] = sum > 254 ? black : white;
    if (window == black) {
        table[255] = white;
    } else if (window == white) {
        table[255] = black;
    }
}

// Keys color2 to color13 fill slots 0 to 11, and the last four slots become 0. On a missing key
// the built-in set replaces all sixteen colours if requested; otherwise the colours read so far
// stay and the rest are left alone.
void ReadBasicColours(const std::string& settingsFile, BasicColours& colours, bool builtInOnFailure) {
    SectionValues values(settingsFile, kPaletteSection);
    for (int k = 2; k <= 13; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "color%d", k);
        std::optional<std::string> text = values.Get(key);
        if (!text) {
            if (builtInOnFailure) {
                colours = kBuiltInBasicColours;
            }
            return;
        }
        colours[static_cast<std::size_t>(k - 2)] = Rgb(Component(*text, 1), Component(*text, 2), Component(*text, 3));
    }
    for (std::size_t i = 12; i < 16; ++i) {
        colours[i] = 0;
    }
}

void LoadImportOptions(App* app, ImportOptions& options, bool useDefaults) {
    // Comes first because ReadImportSection searches this list for the stored unit.
    options.unitList = UnitList(app);
    std::string file = SettingsFileOf(app);
    if (!useDefaults && ReadImportSection(file, options)) {
        return;
    }
    BuildDefaultColourTable(options.colourTable, platform::GetSystemColor(platform::kColorWindow));
    // The palette section is consulted even when defaults are requested; built-in colours step in
    // only if one of its keys is missing.
    ReadBasicColours(file, options.basicColours, true);
    options.optionWord = kImportDefaultOptions;
    options.unitChoice = 0;
}

void LoadExportOptions(App* app, Drawing* drawing, ExportOptions& options, bool useDefaults) {
    // Set before reading, so it also holds as the default: a failed ReadExportSection leaves it at
    // 0.
    options.blockChoice = 0;
    options.blockList = BlockList(drawing);
    if (!useDefaults && ReadExportSection(SettingsFileOf(app), options)) {
        return;
    }
    options.decimals = kExportDefaultDecimals;
    options.flags = kExportDefaultFlags;
}

bool SaveImportOptions(const std::string& settingsFile, const ImportOptions& options) {
    // The keys go in one rewrite of the settings file.
    std::vector<std::pair<std::string, std::string>> keys;
    // 256 colours, five named flags, IgnoreUnknownObjects and Units make 263 keys.
    keys.reserve(263);
    char text[32];
    for (int n = 1; n <= 256; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "color%d", n);
        std::snprintf(text, sizeof text, "%lu",
                      static_cast<unsigned long>(options.colourTable[static_cast<std::size_t>(n - 1)]));
        keys.emplace_back(key, text);
    }
    const uint16_t bits[] = {kImportModelSpace, kImportOverwriteSysVars, kImportOverwriteBlocks,
                             kImportOverwriteLayers, kImportOverwriteLineStyles};
    for (std::size_t i = 0; i < 5; ++i) {
        keys.emplace_back(kImportBits[i], (options.optionWord & bits[i]) ? "1" : "0");
    }
    keys.emplace_back("IgnoreUnknownObjects", (options.optionWord & kImportIgnoreUnknownObjects) ? "1" : "0");
    std::string unit;
    // An empty list or an index outside it is saved as the engine's string that UnitList puts at
    // entry 0.
    if (options.unitList.empty() || options.unitChoice < 0 ||
        static_cast<std::size_t>(options.unitChoice) >= options.unitList.size()) {
        char byDrawing[256] = "";
        KDDBLoadString(kByDrawingString, byDrawing, sizeof byDrawing);
        unit = byDrawing;
    } else {
        unit = options.unitList[static_cast<std::size_t>(options.unitChoice)];
    }
    // Saving the name instead of the index keeps the choice right if the order of units changes.
    keys.emplace_back("Units", unit);
    return platform::ProfileWriteStrings(settingsFile, kImportSection, keys);
}

// Writes every key that ReadExportSection requires, so a saved section loads again, though a
// decimal count of 15 or more comes back as 6.
bool SaveExportOptions(const std::string& settingsFile, const ExportOptions& options) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.emplace_back("Decimal", std::to_string(options.decimals));
    for (std::size_t i = 0; i < 6; ++i) {
        keys.emplace_back(kExportFlags[i], (options.flags & (1u << i)) ? "1" : "0");
    }
    keys.emplace_back("Block", std::to_string(options.blockChoice));
    return platform::ProfileWriteStrings(settingsFile, kExportSection, keys);
}

} // namespace dxf
