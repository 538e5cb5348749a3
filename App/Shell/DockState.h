// The saved desktop: the frame's placement, its four dock rows, its control bars and the palette
// windows, written to and read from the section "Desktop" of the settings file. A state lives for
// one load or save; it is captured from the frame's docking state and applied to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shell/DockBar.h"

// The profile-string service the state reads and writes through.
class DesktopProfile {
public:
    virtual ~DesktopProfile() = default;
    virtual std::string GetString(const std::string& section, const std::string& key) = 0;
    virtual int GetInt(const std::string& section, const std::string& key, int fallback) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
};

// The saved state of one dock bar.
class VORN_DOCKINFO {
public:
    virtual ~VORN_DOCKINFO() = default;
    // Nonzero when the record's id is nonzero afterwards.
    virtual int LoadState(DesktopProfile& profile, const std::string& section, int index);
    virtual int SaveState(DesktopProfile& profile, const std::string& section, int index) const;

    std::string title;
    unsigned id = 0;
    int visible = 0;
    // Window ids in the dock bar's order, 0 for a row end.
    std::vector<unsigned> barList;
    // The dock bar or bar the record is matched with while it is applied or captured.
    void* liveBar = nullptr;
};

// The saved state of one control bar.
class VORN_BARINFO : public VORN_DOCKINFO {
public:
    int LoadState(DesktopProfile& profile, const std::string& section, int index) override;
    int SaveState(DesktopProfile& profile, const std::string& section, int index) const override;

    int side = 0; // 0-3 the dock bar's side, 4 floating
    uint32_t style = 0;
    BarRect rect{-1, -1, -1, -1};
};

// The saved state of one palette window.
class VORN_PALETTEINFO : public VORN_BARINFO {
public:
    int LoadState(DesktopProfile& profile, const std::string& section, int index) override;
    int SaveState(DesktopProfile& profile, const std::string& section, int index) const override;
};

class CVORNDockState {
public:
    void LoadState(DesktopProfile& profile, const std::string& section);
    void SaveState(DesktopProfile& profile, const std::string& section) const;

    FramePlacement placement;
    std::vector<std::unique_ptr<VORN_DOCKINFO>> docks;
    std::vector<std::unique_ptr<VORN_PALETTEINFO>> palettes;
    std::vector<std::unique_ptr<VORN_BARINFO>> bars;
};

// The fields of a saved value: split at commas, blanks in front of a field skipped, each read as a
// signed decimal number (no digits: 0).
std::vector<std::string> SplitDesktopFields(const std::string& text);
int ReadDesktopNumber(const std::string& field);

// Whether a window with a show variable ($SYMBOLS, $BLOCKS, $METRICS, $EDITBAR) is to be shown: the
// variable's value when it can be read, else the flag as it was. Ids without a variable leave it.
using ShowSetting = std::function<void(unsigned id, int* flag)>;

// The frame's docking state into the state, and the state onto the frame.
void GetDockState(DockSiteModel& site, CVORNDockState& state);
void SetDockState(DockSiteModel& site, CVORNDockState& state, const ShowSetting& showSetting);
