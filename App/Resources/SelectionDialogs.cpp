// The selection dialogs: a sorted list of several choices with "Add to the current selection" for
// entity types (31852) and layers (31851), and the attribute text with its scope and options
// (31853).
#include "Resources/SelectionDialogs.h"

#include <iterator>

#include "platform/Controls.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "Resources/ResourceIds.h"

namespace kdw {

namespace {

using namespace ui;

// Base style of the controls. A control without kWsVisible would be created hidden, so each item's
// style is built on this one.
constexpr uint32_t kChild = kWsChild | kWsVisible;
// kLbsSort lets the list place the entries itself, so an entry's index need not match the order of
// adding. kLbsExtendedSel allows several chosen entries, so the choice has to be read as a set and
// not as one index.
constexpr uint32_t kList =
    kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsNotify | kLbsSort | kLbsExtendedSel;
constexpr uint32_t kCheck = kChild | kWsTabStop | kBsAutoCheckBox;
// Has neither tab stop nor group flag: the first button of a radio group adds both, and the arrow
// keys move among the rest.
constexpr uint32_t kRadio = kChild | kBsAutoRadioButton;
constexpr int kOk = static_cast<int>(ui::kIdOk);
constexpr int kCancel = static_cast<int>(ui::kIdCancel);

// The order of the items is also the tab order. The label stands just before the list because a
// static text cannot take the focus: its mnemonic, Alt+E, passes on to the next control.
const DialogItem kSelectByTypeItems[] = {
    {-1, "STATIC", "&Entity types:", kChild | kSsLeft, 7, 7, 120, 8},
    {101, "LISTBOX", "", kList, 7, 18, 120, 92},
    {103, "BUTTON", "&Add to the current selection", kCheck, 7, 114, 130, 10},
    {kOk, "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 140, 7, 50, 14},
    {kCancel, "BUTTON", "Cancel", kChild | kWsTabStop, 140, 24, 50, 14},
};

// The size follows from the items plus a margin of 7 units: OK ends at 140 + 50 = 190, giving 197,
// and the check box ends at 114 + 10 = 124, giving 131.
const DialogTemplate kSelectByType{kIddSelectByType, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 197, 131,
                                   "Select by Entity Type", "MS Sans Serif", 8, kSelectByTypeItems};

// Keeps the ids and places of kSelectByTypeItems, with 101 for the list and 103 for the check box.
const DialogItem kSelectByLayerItems[] = {
    {-1, "STATIC", "&Layers:", kChild | kSsLeft, 7, 7, 120, 8},
    {101, "LISTBOX", "", kList, 7, 18, 120, 92},
    {103, "BUTTON", "&Add to the current selection", kCheck, 7, 114, 130, 10},
    {kOk, "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 140, 7, 50, 14},
    {kCancel, "BUTTON", "Cancel", kChild | kWsTabStop, 140, 24, 50, 14},
};

const DialogTemplate kSelectByLayer{kIddSelectByLayer, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 197, 131,
                                    "Select by Layer", "MS Sans Serif", 8, kSelectByLayerItems};

// Ids differ in meaning from the two list dialogs: 103 is a radio button here and the "Add" check
// box is 106. kWsGroup on 101 opens the radio group and on 105 ends it; without the second, the
// check boxes would count as part of the group.
const DialogItem kSelectByAttributeItems[] = {
    {-1, "STATIC", "&Find:", kChild | kSsLeft, 7, 9, 30, 8},
    {99, "EDIT", "", kChild | kWsBorder | kWsTabStop | kEsAutoHScroll, 38, 7, 146, 12},
    {-1, "BUTTON", "Search", kChild | kBsGroupBox, 7, 25, 177, 60},
    {101, "BUTTON", "All &Entities", kRadio | kWsTabStop | kWsGroup, 14, 37, 160, 10},
    {102, "BUTTON", "&Group names only", kRadio, 14, 49, 160, 10},
    {103, "BUTTON", "&Block names only", kRadio, 14, 61, 160, 10},
    {104, "BUTTON", "&Text entities only", kRadio, 14, 73, 160, 10},
    {105, "BUTTON", "&Case sensitive", kCheck | kWsGroup, 7, 90, 130, 10},
    {106, "BUTTON", "&Add to the current selection", kCheck, 7, 102, 130, 10},
    {kOk, "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 191, 7, 50, 14},
    {kCancel, "BUTTON", "Cancel", kChild | kWsTabStop, 191, 24, 50, 14},
};

const DialogTemplate kSelectByAttribute{kIddSelectByAttribute,
                                        nullptr,
                                        kWsPopup | kWsCaption | kWsSysMenu,
                                        0,
                                        0,
                                        248,
                                        119,
                                        "Select by Attribute",
                                        "MS Sans Serif",
                                        8,
                                        kSelectByAttributeItems};

// The ids have gaps (50 and 53 have no text here), so name them one by one and do not loop from 47
// to 54.
const platform::StringResource kSelectionStrings[] = {
    {kIdsTypeLine, "Line"},   {kIdsTypeCircle, "Circle/Ellipse"}, {kIdsTypeArc, "Arc"},
    {kIdsTypeText, "Text"},   {kIdsTypeGroup, "Group"},           {kIdsTypeObject, "Object"},
};

} // namespace

void RegisterSelectionDialogs() {
    // The initializer of a local static runs once, even with several threads, so later calls
    // register nothing again.
    static const bool registered = [] {
        RegisterDialogTemplate(kModule, kSelectByType);
        RegisterDialogTemplate(kModule, kSelectByLayer);
        RegisterDialogTemplate(kModule, kSelectByAttribute);
        platform::RegisterStringResources(kModule, kSelectionStrings, std::size(kSelectionStrings));
        return true;
    }();
    (void)registered;
}

} // namespace kdw
