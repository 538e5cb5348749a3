// For the docking tests: a settings section in memory, and bars made of square cells, 20 pixels each
// inside a 2-pixel border, that wrap floating as a tool bar does: a row holds whole runs of cells (a
// run cannot break), so a width narrower than one run cannot be laid out.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Shell/DockBar.h"
#include "Shell/DockState.h"

namespace kdwtest {

class MapProfile : public DesktopProfile {
public:
    std::string GetString(const std::string& section, const std::string& key) override {
        const auto found = values.find(section + "/" + key);
        return found != values.end() ? found->second : std::string();
    }
    int GetInt(const std::string& section, const std::string& key, int fallback) override {
        const auto found = values.find(section + "/" + key);
        return found != values.end() ? ReadDesktopNumber(found->second) : fallback;
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
        values[section + "/" + key] = value;
    }
    void WriteInt(const std::string& section, const std::string& key, int value) override {
        values[section + "/" + key] = std::to_string(value);
    }
    void Set(const std::string& key, const std::string& value) { values["Desktop/" + key] = value; }
    std::string Get(const std::string& key) { return GetString("Desktop", key); }
    std::map<std::string, std::string> values;
};

class CellBars : public BarLayout {
public:
    static constexpr int kCell = 20;
    static constexpr int kBorder = 2;

    struct Bar {
        int cells = 1;
        int run = 1;
        int perRow = 0; // the applied wrapping; 0: one row
    };

    void Add(unsigned id, int cells, int run = 1) { bars[id] = {cells, run, 0}; }

    int GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect) override {
        Bar& cells = bars[bar.id];
        asked.push_back(width);
        int perRow = cells.perRow != 0 ? cells.perRow : cells.cells;
        if (width != kNoNewWidth) {
            perRow = (width - 2 * kBorder) / kCell / cells.run * cells.run;
            if (perRow < cells.run)
                return 0;
        }
        if (apply)
            cells.perRow = perRow;
        if (rect != nullptr)
            *rect = Wrapped(cells, perRow);
        return 1;
    }

    void OnAlignmentChanged(ControlBarModel& bar) override {
        const Bar& cells = bars[bar.id];
        BarRect size;
        if (bar.style & kBarFloating)
            size = Wrapped(cells, cells.perRow != 0 ? cells.perRow : cells.cells);
        else if (bar.style & kBarAlignHorizontal)
            size = Wrapped(cells, cells.cells);
        else
            size = Wrapped(cells, 1);
        bar.rect = {bar.rect.left, bar.rect.top, bar.rect.left + size.Width(), bar.rect.top + size.Height()};
    }

    static BarRect Wrapped(const Bar& cells, int perRow) {
        perRow = std::max(1, std::min(perRow, cells.cells));
        const int rows = (cells.cells + perRow - 1) / perRow;
        return {0, 0, 2 * kBorder + perRow * kCell, 2 * kBorder + rows * kCell};
    }

    std::map<unsigned, Bar> bars;
    std::vector<int> asked; // the widths the bars were asked for
};

} // namespace kdwtest
