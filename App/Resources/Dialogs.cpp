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

// The preview (111) lies to the right of the list; what follows it in this order is moved below it
// when the dialog opens, so the description and the two choices keep clear of the picture.
const DialogItem kCreateFromTemplateItems[] = {
    {1090, "STATIC", "&Template:", kChild | kSsLeft, 7, 7, 100, 8},
    {1120, "LISTBOX", "", kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsNotify | kLbsSort, 7, 18, 100, 74},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 212, 7, 50,
     14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 212, 24, 50, 14},
    {20, "BUTTON", "&Open...", kChild | kWsTabStop, 212, 41, 50, 14},
    {109, "BUTTON", "Set &Default", kChild | kWsTabStop, 212, 58, 50, 14},
    {static_cast<int>(kdw::kIdHelp), "BUTTON", "&Help", kChild | kWsTabStop, 212, 75, 50, 14},
    {111, "STATIC", "", kChild | kWsDisabled | kSsLeft, 114, 18, 90, 74},
    {107, "BUTTON", "Description", kChild | kBsGroupBox, 7, 96, 197, 28},
    {108, "STATIC", "", kChild | kSsLeft, 13, 108, 185, 12},
    {112, "BUTTON", "Show &Preview", kChild | kWsTabStop | kBsAutoCheckBox, 7, 128, 90, 10},
    {110, "BUTTON", "Don't as&k again", kChild | kWsTabStop | kBsAutoCheckBox, 110, 128, 90, 10},
};

const DialogTemplate kCreateFromTemplate{kIddCreateFromTemplate,
                                         nullptr,
                                         kWsPopup | kWsCaption | kWsSysMenu,
                                         0,
                                         0,
                                         269,
                                         144,
                                         "Create From Template",
                                         "MS Sans Serif",
                                         8,
                                         kCreateFromTemplateItems};

} // namespace

void RegisterDialogs() {
    RegisterDialogTemplate(kModule, kSummaryInfo);
    RegisterDialogTemplate(kModule, kCreateFromTemplate);
}

} // namespace kdw
