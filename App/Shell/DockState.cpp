/*
 * Carries the frame's docking arrangement between the live DockSiteModel and text values in the
 * desktop profile. On the way out, GetDockState copies the model into records and the SaveState
 * methods write them as comma-separated values; on the way in, the LoadState methods fill the same
 * records and SetDockState applies them in several ordered passes. Bar lists mark a row end by 0
 * in a record and by null in the live dock bar. A side keeps the order of its bars in its dock
 * record, while a floating bar has only its own record, with side 4 and a screen rectangle.
 * Loading and capturing both append to the state, so each needs an empty one.
 */
#include "Shell/DockState.h"

#include <algorithm>
#include <cstdio>

namespace {

// StoredId subtracts this and LoadedId adds it back; 0 passes through both unchanged because it
// marks a row end, not a bar. Palette ids are saved without the shift.
constexpr unsigned kIdShift = kDockBarFloating; // saved bar ids are stored minus 59423
constexpr uint32_t kDefaultBarStyle = 12040;
constexpr int kBarNumbers = 8;     // id, visible, side, style, left, top, right, bottom
constexpr int kPaletteNumbers = 6; // id, visible, left, top, right, bottom

// Reads the fields of a value one after the other; fields that run out leave the targets alone.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string> fields) : fields_(std::move(fields)) {}
    // An empty field still counts as a field and gives 0; only a missing one returns false and
    // keeps the default the target already has.
    bool Next(int* value) {
        if (at_ >= fields_.size())
            return false;
        *value = ReadDesktopNumber(fields_[at_++]);
        return true;
    }
    bool NextText(std::string* text) {
        if (at_ >= fields_.size())
            return false;
        *text = fields_[at_++];
        return true;
    }
    size_t Left() const { return fields_.size() - at_; }
    // A leading title that itself holds commas: the numbers are the last `numbers` fields.
    void TakeTitle(std::string* title, int numbers) {
        // With no more fields than expected numbers, the first one is still taken as the title, so
        // a value cut short loses its last numbers, not its first.
        if (fields_.size() <= static_cast<size_t>(numbers)) {
            NextText(title);
            return;
        }
        // The title is whatever precedes the last `numbers` fields. With ten fields and eight
        // numbers, fields 0 and 1 are joined again with a comma and reading goes on at field 2.
        const size_t count = fields_.size() - static_cast<size_t>(numbers);
        title->clear();
        for (size_t i = 0; i < count; ++i) {
            if (i != 0)
                *title += ',';
            *title += raw_.empty() ? fields_[i] : raw_[i];
        }
        at_ = count;
    }
    // Call this before TakeTitle, with the same text split at the same commas, because TakeTitle
    // uses one index for both lists. Without it the blanks after commas inside a title are lost.
    void KeepRaw(std::vector<std::string> raw) { raw_ = std::move(raw); }

private:
    std::vector<std::string> fields_;
    std::vector<std::string> raw_;
    size_t at_ = 0;
};

// The fields as they stand, blanks included (the parts of a title).
std::vector<std::string> SplitRaw(const std::string& text) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Adjacent commas and a trailing comma give empty fields, so positions are kept: "a,,b" has
    // three fields. An empty text gives one empty field.
    while (true) {
        const size_t comma = text.find(',', at);
        fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return fields;
}

std::string Key(const char* name, int index) {
    return name + std::to_string(index);
}

unsigned StoredId(unsigned id) {
    // The subtraction is unsigned and wraps for ids below the shift: 59392 becomes 4294967265,
    // which is -31 as an int. LoadedId wraps back the same way, so either spelling returns 59392.
    return id == 0 ? 0 : id - kIdShift;
}

unsigned LoadedId(int value) {
    return value == 0 ? 0 : static_cast<unsigned>(value) + kIdShift;
}

} // namespace

std::vector<std::string> SplitDesktopFields(const std::string& text) {
    // An empty value has no fields at all, so each Next fails and the record keeps its defaults;
    // SplitRaw would give one empty field here.
    if (text.empty())
        return {};
    std::vector<std::string> fields = SplitRaw(text);
    for (std::string& field : fields)
        field.erase(0, std::min(field.find_first_not_of(' '), field.size()));
    return fields;
}

// Parsing stops at the first character that is no digit, so "12ab" gives 12 and an empty field
// gives 0. It never fails.
int ReadDesktopNumber(const std::string& field) {
    size_t at = 0;
    bool negative = false;
    if (at < field.size() && (field[at] == '-' || field[at] == '+'))
        negative = field[at++] == '-';
    long long value = 0;
    while (at < field.size() && field[at] >= '0' && field[at] <= '9') {
        value = value * 10 + (field[at++] - '0');
        // The limit is the full unsigned 32-bit range, not the largest int, because ids and styles
        // are written unsigned: 4294967265 has to come back as -31. Limiting at each digit also
        // keeps the multiplication from overflowing on long input.
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL;
    }
    return static_cast<int>(static_cast<uint32_t>(negative ? -value : value));
}

// ---- the records ----

int VORN_DOCKINFO::LoadState(DesktopProfile& profile, const std::string& section, int index) {
    // The value is the visible flag, the number of list entries, then the entries: "1,3,0,1,0"
    // gives visible 1 and the list 0, 59424, 0.
    FieldReader reader(SplitDesktopFields(profile.GetString(section, Key("Dock", index))));
    reader.Next(&visible);
    int count = 0;
    if (reader.Next(&count)) {
        // The stored count is only an upper bound; the loop also ends when the fields run out, so
        // a count that is too large adds no entries.
        for (int i = 0, value = 0; i < count && reader.Next(&value); ++i)
            barList.push_back(LoadedId(value));
    }
    // The id is not in the value: the caller sets it from the side before loading.
    return id != 0;
}

int VORN_DOCKINFO::SaveState(DesktopProfile& profile, const std::string& section, int index) const {
    std::string text = std::to_string(visible);
    // A list of one entry holds no more than the leading row end, so just the visible flag is
    // written. It loads as an empty list, which ApplyDockList treats the same way.
    if (barList.size() > 1) {
        text += "," + std::to_string(barList.size());
        for (unsigned entry : barList)
            text += "," + std::to_string(static_cast<int>(StoredId(entry)));
    }
    profile.WriteString(section, Key("Dock", index), text);
    return 1;
}

int VORN_BARINFO::LoadState(DesktopProfile& profile, const std::string& section, int index) {
    const std::string text = profile.GetString(section, Key("Bar", index));
    FieldReader reader(SplitDesktopFields(text));
    std::vector<std::string> raw = SplitRaw(text);
    // Only the blanks before the whole title go. Those after its inner commas stay, so "Zoom, in"
    // comes back unchanged.
    if (!raw.empty())
        raw.front().erase(0, std::min(raw.front().find_first_not_of(' '), raw.front().size()));
    reader.KeepRaw(std::move(raw));
    // The title is the tool's tooltip and may hold commas: the numbers are read from the right.
    reader.TakeTitle(&title, kBarNumbers);
    int value = 0;
    if (reader.Next(&value))
        id = LoadedId(value);
    reader.Next(&visible);
    reader.Next(&side);
    if (reader.Next(&value))
        style = value == 0 ? kDefaultBarStyle : static_cast<uint32_t>(value);
    reader.Next(&rect.left);
    reader.Next(&rect.top);
    reader.Next(&rect.right);
    reader.Next(&rect.bottom);
    return id != 0;
}

int VORN_BARINFO::SaveState(DesktopProfile& profile, const std::string& section, int index) const {
    // Eight 32-bit numbers need at most 11 characters each, so with separators they fit. The title
    // can be of any length and is therefore added as a string, outside the buffer.
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%u, %d,%d, %lu, %d,%d,%d,%d", StoredId(id), visible, side,
                  static_cast<unsigned long>(style), rect.left, rect.top, rect.right, rect.bottom);
    profile.WriteString(section, Key("Bar", index), title + "," + numbers);
    return 1;
}

int VORN_PALETTEINFO::LoadState(DesktopProfile& profile, const std::string& section, int index) {
    FieldReader reader(SplitDesktopFields(profile.GetString(section, Key("Palette", index))));
    std::string skipped;
    // The saved title is read only to get past it; the record's own title is not filled from the
    // profile.
    reader.TakeTitle(&skipped, kPaletteNumbers);
    int value = 0;
    if (reader.Next(&value))
        id = static_cast<unsigned>(value);
    reader.Next(&visible);
    reader.Next(&rect.left);
    reader.Next(&rect.top);
    reader.Next(&rect.right);
    reader.Next(&rect.bottom);
    return id != 0;
}

int VORN_PALETTEINFO::SaveState(DesktopProfile& profile, const std::string& section, int index) const {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%u,%d,%d,%d,%d,%d", id, visible, rect.left, rect.top, rect.right,
                  rect.bottom);
    profile.WriteString(section, Key("Palette", index), title + "," + numbers);
    return 1;
}

// ---- the whole state ----

void CVORNDockState::LoadState(DesktopProfile& profile, const std::string& section) {
    FieldReader reader(SplitDesktopFields(profile.GetString(section, "FramePos")));
    // Numbers missing from FramePos are 0 and still overwrite the placement. The length is set to
    // 44 only when all ten were read, and so tells a complete placement from a partial one.
    int values[10] = {};
    int read = 0;
    while (read < 10 && reader.Next(&values[read]))
        ++read;
    placement.flags = static_cast<uint32_t>(values[0]);
    placement.showCommand = static_cast<uint32_t>(values[1]);
    placement.minX = values[2], placement.minY = values[3];
    placement.maxX = values[4], placement.maxY = values[5];
    placement.normal = {values[6], values[7], values[8], values[9]};
    if (read == 10)
        placement.length = 44;
    // The position in docks is the side number, both in the key written by SaveState and in the
    // second pass of SetDockState, so all four records are added even when their values are
    // absent.
    for (int side = 0; side < 4; ++side) {
        auto dock = std::make_unique<VORN_DOCKINFO>();
        dock->id = kDockBarTop + static_cast<unsigned>(side);
        dock->LoadState(profile, section, side);
        docks.push_back(std::move(dock));
    }
    const int paletteCount = profile.GetInt(section, "FramePalettes", 0);
    for (int i = 0; i < paletteCount; ++i) {
        auto palette = std::make_unique<VORN_PALETTEINFO>();
        palette->LoadState(profile, section, i);
        palettes.push_back(std::move(palette));
    }
    const int barCount = profile.GetInt(section, "FrameBars", 0);
    for (int i = 0; i < barCount; ++i) {
        auto bar = std::make_unique<VORN_BARINFO>();
        // The result is not needed: a record that got no usable id stays in the list, and
        // SetDockState passes over records whose bar it cannot find.
        bar->LoadState(profile, section, i);
        bars.push_back(std::move(bar));
    }
}

void CVORNDockState::SaveState(DesktopProfile& profile, const std::string& section) const {
    char text[200];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", placement.flags, placement.showCommand,
                  placement.minX, placement.minY, placement.maxX, placement.maxY, placement.normal.left,
                  placement.normal.top, placement.normal.right, placement.normal.bottom);
    profile.WriteString(section, "FramePos", text);
    profile.WriteInt(section, "FramePalettes", static_cast<int>(palettes.size()));
    // These counts decide how many entries LoadState reads; entries with higher indexes in the
    // profile are ignored.
    profile.WriteInt(section, "FrameBars", static_cast<int>(bars.size()));
    for (size_t i = 0; i < docks.size(); ++i)
        docks[i]->SaveState(profile, section, static_cast<int>(i));
    for (size_t i = 0; i < palettes.size(); ++i)
        palettes[i]->SaveState(profile, section, static_cast<int>(i));
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->SaveState(profile, section, static_cast<int>(i));
}

// ---- capture and apply ----

void GetDockState(DockSiteModel& site, CVORNDockState& state) {
    state.placement = site.placement;
    state.placement.length = 44;
    for (int side = 0; side < 4; ++side) {
        auto dock = std::make_unique<VORN_DOCKINFO>();
        dock->id = kDockBarTop + static_cast<unsigned>(side);
        DockBarModel& live = site.Side(side);
        // A side is recorded as visible whatever the live dock bar's flag says.
        dock->visible = 1;
        dock->liveBar = &live;
        for (const ControlBarModel* entry : live.list)
            dock->barList.push_back(entry != nullptr ? entry->id : 0);
        state.docks.push_back(std::move(dock));
    }
    for (unsigned id = kFirstPalette; id <= kLastPalette; ++id) {
        const PaletteModel* window = site.FindPalette(id);
        if (window == nullptr)
            continue;
        auto palette = std::make_unique<VORN_PALETTEINFO>();
        palette->title = window->title;
        palette->id = id;
        palette->visible = window->visible ? 1 : 0;
        palette->rect = window->rect;
        state.palettes.push_back(std::move(palette));
    }
    for (const auto& bar : site.Bars()) {
        // Bars outside this id range get no record of their own, though their ids still appear in
        // the list of the side they are docked on.
        if (bar->id < kFirstControlBar || bar->id > kLastControlBar)
            continue;
        auto record = std::make_unique<VORN_BARINFO>();
        record->liveBar = bar.get();
        record->title = bar->title;
        record->id = bar->id;
        record->visible = bar->visible ? 1 : 0;
        record->style = bar->style;
        // A bar that is in no dock bar keeps the side and rectangle its record was created with.
        if (const DockBarModel* dock = bar->dockBar) {
            if (dock->floating) {
                record->side = 4;
                // The frame itself is not recorded, only each bar's rectangle on the screen. Bars
                // that shared one floating frame therefore come back in a frame each.
                record->rect = dock->ToScreen(bar->rect);
            } else {
                record->side = static_cast<int>(dock->id - kDockBarTop);
                record->rect = bar->rect;
            }
        }
        state.bars.push_back(std::move(record));
    }
}

namespace {

// A placement applied to a dock bar: the listed bars move into it in that order.
void ApplyDockList(DockSiteModel& site, DockBarModel& dock, const std::vector<unsigned>& barList) {
    // Entry 0 is the list's leading row end, which the dock bar has already or gets below, so
    // reading starts at 1.
    for (size_t i = 1; i < barList.size(); ++i) {
        ControlBarModel* bar = barList[i] != 0 ? site.FindBar(barList[i]) : nullptr;
        if (bar != nullptr) {
            // The bar leaves its old dock bar before dockBar changes, since that pointer is the
            // way to the old list. A bar listed twice thus ends up where it was applied last.
            if (bar->dockBar != nullptr)
                bar->dockBar->RemoveAt(bar->dockBar->Find(bar));
            bar->dockBar = &dock;
            // The alignment bits are replaced by those of the dock bar and all borders are turned
            // on; the other style bits stay.
            bar->style = (bar->style & ~kBarAlignAny) | (dock.style & kBarAlignAny) | kBarBorderAll;
            if (dock.floating && (bar->dockStyle & kBarFloatMulti))
                dock.style |= kBarFloatMulti;
            // A dock bar without the multi style is titled after its first listed bar. The style
            // is updated just above, so a first bar that allows several bars already prevents
            // this.
            if (i == 1 && !(dock.style & kBarFloatMulti))
                dock.title = bar->title;
        }
        // The list is kept with a null at both ends, and entries go in before the last one.
        // Applying 0, 7, 0 to an empty list gives null, bar, null, null, and the loop below drops
        // the extra null to leave three entries.
        if (dock.list.empty())
            dock.list.push_back(nullptr);
        if (dock.list.size() == 1)
            dock.list.push_back(nullptr);
        dock.list.insert(dock.list.end() - 1, bar);
    }
    // Row ends in a row make no empty rows: without this the saved lists would grow by a row end
    // at every start.
    for (size_t i = 1; i < dock.list.size();) {
        if (dock.list[i] == nullptr && dock.list[i - 1] == nullptr)
            dock.list.erase(dock.list.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

} // namespace

void SetDockState(DockSiteModel& site, CVORNDockState& state, const ShowSetting& showSetting) {
    // 1. The bars: floating ones get their frames.
    for (auto& record : state.bars) {
        // Captured records may still hold pointers to live bars. Clearing them makes null mean
        // that the bar was not found, which the later passes use to skip the record.
        record->liveBar = nullptr;
        ControlBarModel* bar = site.FindBar(record->id);
        if (bar == nullptr)
            continue;
        if (record->side == 4) {
            FloatingFrameModel* frame = site.CreateFloatingFrame(record->style);
            BarRect window = record->rect.Shrunk(1);
            window = {window.left - DockSiteModel::kFrameBorder,
                      window.top - DockSiteModel::kFrameBorder - DockSiteModel::kFrameCaption,
                      window.right + DockSiteModel::kFrameBorder, window.bottom + DockSiteModel::kFrameBorder};
            // Only the left and top of the result are used: the frame keeps its present size here
            // and gets its proper one in the pass that lays out the frames.
            ClampRectToWorkArea(&window, site.screen);
            const int w = frame->window.Width(), h = frame->window.Height();
            frame->window = {window.left, window.top, window.left + w, window.top + h};
            record->barList.insert(record->barList.end(), {0u, record->id, 0u});
            // From here liveBar points to the frame's dock bar for side 4 and to the control bar
            // itself otherwise. The casts in the later passes rely on this, so side must not
            // change in between.
            record->liveBar = frame->dockBar.get();
            if (record->visible)
                frame->dockBar->visible = true;
        } else {
            record->liveBar = bar;
        }
        if (record->visible)
            bar->visible = true;
    }
    // 2. The dock bars take their lists.
    for (size_t side = 0; side < state.docks.size() && side < 4; ++side) {
        VORN_DOCKINFO& record = *state.docks[side];
        DockBarModel* dock = site.FindDockBar(record.id);
        record.liveBar = dock;
        if (dock == nullptr)
            continue;
        dock->visible = record.visible != 0;
        ApplyDockList(site, *dock, record.barList);
    }
    // 3. The bars again: into their floating frames, or to their places in their rows.
    for (auto& record : state.bars) {
        if (record->liveBar == nullptr)
            continue;
        if (record->side == 4) {
            ApplyDockList(site, *static_cast<DockBarModel*>(record->liveBar), record->barList);
        } else {
            auto* bar = static_cast<ControlBarModel*>(record->liveBar);
            if (bar->dockBar != nullptr)
                bar->rect = bar->rect.Moved(record->rect.left - bar->rect.left, record->rect.top - bar->rect.top);
            bar->visible = record->visible != 0;
        }
    }
    // 5. The floating frames: a bar alone in its frame takes its saved width again.
    for (auto& record : state.bars) {
        if (record->side != 4 || record->liveBar == nullptr)
            continue;
        auto* dock = static_cast<DockBarModel*>(record->liveBar);
        FloatingFrameModel* frame = site.FrameOf(dock);
        if (frame == nullptr)
            continue;
        // Three entries with a bar in the middle are one bar between its two row ends. Any other
        // list, or a saved rectangle without width, gets the ordinary frame layout.
        if (dock->list.size() == 3 && dock->list[1] != nullptr && record->rect.Width() >= 1)
            site.FloatAt(dock->list[1], frame->window.left, frame->window.top, record->rect.Width() + 2);
        else
            DockSiteModel::LayOutFrame(*frame);
        if (record->visible)
            frame->visible = true;
    }
    // Frames can be left empty when two records name the same bar, since the later one takes it.
    // They are removed only now because the passes above still reach each frame's dock bar through
    // liveBar.
    site.RemoveEmptyFrames();
    // 6. The edit bar follows its show variable.
    int editBar = 0;
    if (showSetting)
        showSetting(kFirstControlBar, &editBar);
    // Only the value 1 has an effect, and it shows the bar; otherwise the visibility restored from
    // its record stands.
    if (editBar == 1) {
        if (ControlBarModel* bar = site.FindBar(kFirstControlBar))
            bar->visible = true;
    }
    // 7. The palette windows: their saved places, the others cascading from the last one used.
    const int width = site.screen.Width();
    // The starting rectangle is 100 wide, centred, and 40 from the top and bottom. On a screen of
    // 1920 by 1080 at the origin it runs from 910 to 1010 across and from 40 to 1040 down.
    BarRect working{site.screen.left + (width - 100) / 2, site.screen.top + 40,
                    site.screen.right - (width - 100) / 2, site.screen.bottom - 40};
    std::vector<unsigned> placed;
    for (auto& record : state.palettes) {
        if (record->id < kFirstPalette || record->id > kLastPalette)
            continue;
        PaletteModel* window = site.FindPalette(record->id);
        if (window == nullptr)
            continue;
        int visible = record->visible;
        // The saved flag goes in as the starting value, so the setting can override it.
        if (showSetting)
            showSetting(record->id, &visible);
        placed.push_back(record->id);
        // The last saved palette also becomes the starting point for the cascade below.
        working = record->rect;
        ClampRectToWorkArea(&working, site.screen);
        window->rect = working;
        if (visible)
            window->visible = true;
    }
    for (unsigned id = kFirstPalette; id <= kLastPalette; ++id) {
        PaletteModel* window = site.FindPalette(id);
        if (window == nullptr || std::find(placed.begin(), placed.end(), id) != placed.end())
            continue;
        int visible = 0;
        if (showSetting)
            showSetting(id, &visible);
        // Each palette without a record goes 20 right and 20 down from the one before. With no
        // saved palettes on that 1920 by 1080 screen, the first would start at 930, 60 before
        // clamping.
        working = working.Moved(20, 20);
        ClampRectToWorkArea(&working, site.screen);
        window->rect = working;
        if (visible)
            window->visible = true;
    }
    // 8. The rows are laid out at the next idle time.
    site.layoutPending = true;
}
