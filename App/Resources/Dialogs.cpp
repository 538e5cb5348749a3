// The editor's dialog templates.
#include "Resources/Resources.h"

#include "Resources/ResourceIds.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kdw {

namespace {

using namespace ui;

constexpr uint32_t kChild = kWsChild | kWsVisible;
constexpr uint32_t kEdit = kChild | kWsBorder | kWsTabStop | kEsAutoHScroll;

const DialogItem kSummaryInfoItems[] = {
    {-1, "STATIC", "File name:", kChild | kSsLeft, 7, 9, 48, 8},
    {101, "STATIC", "", kChild | kSsLeft, 58, 9, 150, 8},
    {-1, "STATIC", "Directory:", kChild | kSsLeft, 7, 21, 48, 8},
    {102, "STATIC", "", kChild | kSsLeft, 58, 21, 150, 8},
    {-1, "STATIC", "&Title:", kChild | kSsLeft, 7, 37, 48, 8},
    {103, "EDIT", "", kEdit, 58, 35, 150, 12},
    {-1, "STATIC", "&Subject:", kChild | kSsLeft, 7, 53, 48, 8},
    {104, "EDIT", "", kEdit, 58, 51, 150, 12},
    {-1, "STATIC", "&Author:", kChild | kSsLeft, 7, 69, 48, 8},
    {105, "EDIT", "", kEdit, 58, 67, 150, 12},
    {-1, "STATIC", "&Keywords:", kChild | kSsLeft, 7, 85, 48, 8},
    {106, "EDIT", "", kEdit, 58, 83, 150, 12},
    {-1, "STATIC", "&Comments:", kChild | kSsLeft, 7, 101, 48, 8},
    {107, "EDIT", "", kEdit | kEsMultiline | kEsWantReturn | kWsVScroll, 58, 99, 150, 36},
    {-1, "BUTTON", "Preview picture", kChild | kBsGroupBox, 7, 140, 201, 48},
    {108, "BUTTON", "&None", kChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, 14, 151, 40, 10},
    {109, "BUTTON", "&Bitmap (for large files, less detail)", kChild | kBsAutoRadioButton, 14, 163, 180, 10},
    {110, "BUTTON", "&Metafile (for small files, more detail)", kChild | kBsAutoRadioButton, 14, 175, 180,
     10},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 216, 7,
     50, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 216, 24, 50, 14},
    {static_cast<int>(kdw::kIdHelp), "BUTTON", "&Help", kChild | kWsTabStop, 216, 41, 50, 14},
};

const DialogTemplate kSummaryInfo{kIddSummaryInfo,
                                  nullptr,
                                  kWsPopup | kWsCaption | kWsSysMenu,
                                  0,
                                  0,
                                  273,
                                  195,
                                  "Summary Info",
                                  "MS Sans Serif",
                                  8,
                                  kSummaryInfoItems};

// The name of a new group: edit 99, "Prompt next time" 101.
const DialogItem kCreateGroupItems[] = {
    {-1, "STATIC", "Group Name:", kChild | kSsLeft, 7, 9, 60, 8},
    {99, "EDIT", "", kEdit, 7, 20, 150, 12},
    {101, "BUTTON", "Prompt next time", kChild | kWsTabStop | kBsAutoCheckBox, 7, 38, 100, 10},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 166, 7,
     50, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 166, 24, 50, 14},
    {static_cast<int>(kdw::kIdHelp), "BUTTON", "&Help", kChild | kWsTabStop, 166, 41, 50, 14},
};

const DialogTemplate kCreateGroup{kIddCreateGroup, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 223, 62,
                                  "Create Group", "MS Sans Serif", 8, kCreateGroupItems};

// The name of a new block: edit 99, the drawing's block names 101, "Insert at current location" 102.
const DialogItem kCreateBlockItems[] = {
    {-1, "STATIC", "Block Name:", kChild | kSsLeft, 7, 9, 60, 8},
    {99, "EDIT", "", kEdit, 7, 20, 150, 12},
    {101, "LISTBOX", "", kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsSort | kLbsNotify, 7, 37, 150, 60},
    {102, "BUTTON", "Insert at current location", kChild | kWsTabStop | kBsAutoCheckBox, 7, 102, 120, 10},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 166, 7,
     50, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 166, 24, 50, 14},
    {static_cast<int>(kdw::kIdHelp), "BUTTON", "&Help", kChild | kWsTabStop, 166, 41, 50, 14},
};

const DialogTemplate kCreateBlock{kIddCreateBlock, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 223, 120,
                                  "Create Block", "MS Sans Serif", 8, kCreateBlockItems};

} // namespace

void RegisterDialogs() {
    RegisterDialogTemplate(kModule, kSummaryInfo);
    RegisterDialogTemplate(kModule, kCreateGroup);
    RegisterDialogTemplate(kModule, kCreateBlock);
}

} // namespace kdw
