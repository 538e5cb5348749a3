// The accelerator tables: 2 and 3 (the main frame and the drawing frames; 66, for the short menus,
// is the same table, so that the keys work whichever menu set a drawing shows), 4 (in-place editing),
// 5 (an embedded drawing), 6 (File and Window only), 999 and 1000 (the edit bar).
#include "Resources/Resources.h"

#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "Resources/ResourceIds.h"

namespace kdw {

namespace {

using ui::AccelEntry;

// The flag that marks an entry's key as a virtual-key code rather than a typed character. For
// letters the two agree when written in upper case, so the tables say 'G' and not 'g'; a
// lower-case letter would name some other key.
constexpr uint8_t kVirt = ui::kFVirtKey;
constexpr uint8_t kCtrl = ui::kFVirtKey | ui::kFControl;
constexpr uint8_t kShift = ui::kFVirtKey | ui::kFShift;
constexpr uint8_t kCtrlShift = ui::kFVirtKey | ui::kFControl | ui::kFShift;
constexpr uint16_t kF1 = ui::kVkF1;
// Function keys have consecutive codes, so F5 is four after F1, and F6 and F7 follow it.
constexpr uint16_t kF5 = ui::kVkF1 + 4;
constexpr uint16_t kF6 = ui::kVkF1 + 5;
constexpr uint16_t kF7 = ui::kVkF1 + 6;

// Three ids share this array, so a key added here works under each of them. The other four tables
// repeat some of these keys rather than include them; a changed command number has to be changed
// there too.
const AccelEntry kFrameAccel[] = {
    {kCtrl, 'G', 36007},           {kCtrl, 'R', 38089},          {kCtrl, 'N', 57600},
    {kCtrl, 'O', 57601},           {kCtrl, 'S', 57603},          {kCtrl, 'W', 57602},
    {kCtrl, 'P', 57607},           {kCtrl, 'Z', 57643},          {kCtrl, 'Y', 57644},
    {kCtrl, 'X', 57635},           {kCtrl, 'C', 57634},          {kCtrl, 'V', 57637},
    {kShift, kF7, 34001},          {kVirt, kF5, 38054},          {kCtrl, ui::kVkEnd, 38055},
    {kVirt, ui::kVkAdd, 38106},    {kVirt, ui::kVkSubtract, 38107}, {kShift, ui::kVkBack, 38059},
    {kCtrl, ui::kVkBack, 38057},   {kCtrl, ui::kVkHome, 34107},  {kShift, kF5, 38006},
    {kCtrl, kF6, 57680},           {kCtrlShift, kF6, 57681},     {kCtrl, 'A', 57642},
    {kShift, kF1, 57668},          {kVirt, kF1, 57669},          {kVirt, ui::kVkEscape, 38075},
};

// In-place editing keeps undo, redo, the clipboard, select all, help and Escape. It has no keys
// for new, open, save, close, print or window switching.
const AccelEntry kInPlaceAccel[] = {
    {kCtrl, 'Y', 57644}, {kCtrl, 'Z', 57643}, {kCtrl, 'X', 57635},  {kCtrl, 'C', 57634},
    {kCtrl, 'V', 57637}, {kShift, kF1, 57668}, {kVirt, kF1, 57669}, {kCtrl, 'A', 57642},
    {kVirt, ui::kVkEscape, 38075},
};

// Ctrl+S sends 57609 here where the frame and File/Window tables send 57603, so the save key
// reaches a different command for an embedded drawing. Ctrl+Y is not in this table.
const AccelEntry kEmbeddedAccel[] = {
    {kCtrl, 'N', 57600},       {kCtrl, 'O', 57601},       {kCtrl, 'W', 57602},       {kCtrl, 'S', 57609},
    {kCtrl, 'P', 57607},       {kCtrl, 'Z', 57643},       {kCtrl, 'X', 57635},       {kCtrl, 'C', 57634},
    {kCtrl, 'V', 57637},       {kCtrl, kF6, 57680},       {kCtrlShift, kF6, 57681},  {kCtrl, 'A', 57642},
    {kShift, kF1, 57668},      {kVirt, kF1, 57669},       {kVirt, ui::kVkEscape, 38075},
};

const AccelEntry kFileWindowAccel[] = {
    {kCtrl, 'N', 57600}, {kCtrl, 'O', 57601},      {kCtrl, 'S', 57603},       {kCtrl, 'W', 57602},
    {kCtrl, 'P', 57607}, {kCtrl, kF6, 57680},      {kCtrlShift, kF6, 57681},  {kCtrl, 'A', 57642},
    {kShift, kF1, 57668}, {kVirt, kF1, 57669},     {kVirt, ui::kVkEscape, 38075},
};

// Commands 1 to 3 are small local numbers, unlike the other tables' ids; Escape sends 38075 as it
// does in the other tables.
const AccelEntry kEditBarAccel[] = {
    {kCtrl, 'L', 1},
    {kCtrl, 'D', 2},
    {kCtrl, 'F', 3},
    {kVirt, ui::kVkEscape, 38075},
};

const ui::AccelTable kTables[] = {
    {kIdrMainFrame, kFrameAccel},  {kIdrDrawing, kFrameAccel},        {kIdrDrawingShort, kFrameAccel},
    {kIdrInPlace, kInPlaceAccel},
    {kIdrEmbedded, kEmbeddedAccel}, {kIdrFileWindow, kFileWindowAccel}, {kIdrEditBar, kEditBarAccel},
    {kIdrEditBarField, kEditBarAccel},
};

} // namespace

void RegisterAccelerators() {
    for (const ui::AccelTable& table : kTables)
        ui::RegisterAccelTable(kModule, table);
}

// The span refers to the static array itself, so it stays valid for the whole run and nothing has
// to be freed.
std::span<const ui::AccelTable> AcceleratorTables() {
    return kTables;
}

} // namespace kdw
