// The Selection Info window's dialog templates and strings.
#include "Resources/WindowResourceIds.h"

#include <iterator>

#include "Resources/ResourceIds.h"
#include "platform/CommonControls.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kdw {

namespace {

using namespace ui;

constexpr uint32_t kChild = kWsChild | kWsVisible;
constexpr uint32_t kLbsNoIntegralHeight = 0x0100;

const platform::StringResource kStrings[] = {
    {kIdsSelectionInfo, "Selection Info"},
    {kIdsCopyMenuItem, "Copy"},
    {kIdsFieldColumn, "Field"},
    {kIdsValueColumn, "Value"},
};

// With the tree of the selected graphics above the list of the measures of the one chosen.
const DialogItem kTreeItems[] = {
    {kIdObjInfoCopy, "BUTTON", "Copy", kChild | kWsTabStop | kBsPushButton, 4, 4, 40, 14},
    {kIdObjInfoTree, "SysTreeView32", "",
     kChild | kWsBorder | kWsTabStop | kTvsHasButtons | kTvsHasLines | kTvsLinesAtRoot, 4, 22, 120, 60},
    {kIdObjInfoList, "SysListView32", "",
     kChild | kWsBorder | kWsTabStop | kLvsReport | kLvsSingleSel | kLvsNoSortHeader, 4, 86, 120, 80},
    {kIdObjInfoHeading, "STATIC", "", kChild | kSsLeft | kSsNoPrefix, 4, 170, 120, 16},
};

// The same measures in a list box whose tab stops make the two columns.
const DialogItem kListItems[] = {
    {kIdObjInfoCopy, "BUTTON", "Copy", kChild | kWsTabStop | kBsPushButton, 4, 4, 40, 14},
    {kIdObjInfoList, "LISTBOX", "",
     kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsUseTabStops | kLbsNoIntegralHeight | kLbsNotify, 4,
     30, 120, 136},
    {kIdObjInfoHeading, "STATIC", "", kChild | kSsLeft | kSsNoPrefix, 4, 170, 120, 16},
};

const DialogTemplate kTreeTemplate{kIddObjInfoTree, nullptr, kWsChild,  0, 0, 128, 190, "",
                                   "MS Sans Serif", 8,       kTreeItems};
const DialogTemplate kListTemplate{kIddObjInfoList, nullptr, kWsChild,  0, 0, 128, 190, "",
                                   "MS Sans Serif", 8,       kListItems};

} // namespace

void RegisterInfoWindowResources() {
    platform::RegisterStringResources(kModule, kStrings, std::size(kStrings));
    RegisterDialogTemplate(kModule, kTreeTemplate);
    RegisterDialogTemplate(kModule, kListTemplate);
}

} // namespace kdw
