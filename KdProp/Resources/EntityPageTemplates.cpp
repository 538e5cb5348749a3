// The dialog templates of the entity property sheet's built-in pages: General (29000), Pen (29001),
// Brush (29002), Text (29003) and Block Insertion (29004); 200 x 160 dialog units in "MS Sans Serif" 8.
#include "kdprop/PropLibrary.h"

#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace {

using namespace ui;

// Builds the page layouts as constant data and hands them to the dialog registry during static
// initialisation. The style constants combine into item styles, the item arrays place the
// controls, the template table joins each array to a page id and caption, and the static object at
// the end registers the entries under kPropModule. Ids and window classes must match what the data
// exchange and the control factory look for. Array order matters where neighbouring controls are
// paired or grouped.
constexpr uint32_t kPage = kWsChild | kWsCaption | kWsDisabled;
constexpr uint32_t kShown = kWsChild | kWsVisible;
constexpr uint32_t kTab = kShown | kWsTabStop;
constexpr uint32_t kGroupBox = kShown | kBsGroupBox;
constexpr uint32_t kEdit = kTab | kWsBorder | kEsAutoHScroll;
// The combo type is left open: an item adds kCbsDropDownList for a fixed choice or kCbsDropDown
// for an editable field. kCbsHasStrings is needed because an attribute entry keeps its value in
// the item text, ahead of the TAB.
constexpr uint32_t kAttrCombo = kTab | kWsVScroll | kCbsOwnerDrawVariable | kCbsHasStrings;
constexpr uint32_t kAttrList = kTab | kWsBorder | kWsVScroll | kLbsNotify | kLbsOwnerDrawVariable | kLbsHasStrings;
// A click steps through the three states; DDX_Check on an unsigned short carries the third as
// 0xFFFF.
constexpr uint32_t kThreeState = kTab | kBsAuto3State;
// Shared by several labels and frames, so it cannot single one out. Other ids are unique only
// within a page: 101 is an edit field on General but a label on Pen.
constexpr int kNoId = -1;

const DialogItem kGeneralItems[] = {
    {kNoId, "STATIC", "Attribute:", kShown, 7, 7, 40, 8},
    {101, "EDIT", "", kTab | kWsBorder | kWsVScroll | kEsMultiline | kEsWantReturn, 7, 17, 186, 50},
    {kNoId, "STATIC", "Layer:", kShown, 7, 76, 30, 8},
    {32008, "KDComboBox", "", kAttrCombo | kCbsDropDownList, 40, 74, 153, 100},
    {32015, "KDComboBox", "", kAttrCombo | kCbsDropDown | kCbsAutoHScroll | kCbsSort, 15, 109, 170, 80},
    {102, "BUTTON", "&New", kTab | kWsDisabled, 15, 130, 50, 14},
    {103, "BUTTON", "&Delete", kTab | kWsDisabled, 71, 130, 50, 14},
    {104, "BUTTON", "Style", kGroupBox, 7, 96, 186, 57},
};

// The height of a plain COMBOBOX includes its dropped list, hence 38 and 75 for 109 and 103.
// Attribute combos such as 32005 set their dropped height themselves at the initial update.
const DialogItem kPenItems[] = {
    {106, "BUTTON", "Pattern", kGroupBox, 7, 3, 78, 149},
    {112, "STATIC", "", kShown, 15, 19, 60, 18},
    {32021, "KDListBox", "", kAttrList, 13, 43, 66, 80},
    {110, "BUTTON", "   Alignment", kThreeState, 13, 134, 56, 11},
    {107, "BUTTON", "Color", kGroupBox, 96, 3, 110, 38},
    {32005, "KDComboBox", "", kAttrCombo | kCbsDropDownList, 101, 20, 100, 13},
    {108, "BUTTON", "", kGroupBox, 96, 51, 110, 101},
    {102, "STATIC", "Dash Scale:", kShown, 101, 61, 47, 9},
    {104, "EDIT", "", kEdit, 116, 72, 52, 13},
    {105, "STATIC", "Width scaling:", kShown, 105, 89, 50, 10},
    {109, "COMBOBOX", "", kTab | kCbsDropDownList, 116, 102, 61, 38},
    {101, "STATIC", "Width:", kShown, 105, 121, 23, 9},
    {103, "COMBOBOX", "", kTab | kWsVScroll | kCbsDropDown | kCbsSort, 116, 136, 61, 75},
};

// The up-down control 119 must directly follow edit 106: kUdsAutoBuddy pairs it with the preceding
// control, and kUdsSetBuddyInt writes its position there as an integer.
const DialogItem kBrushItems[] = {
    {32024, "KDListBox", "", kAttrList, 10, 46, 76, 102},
    {32006, "KDComboBox", "", kAttrCombo | kCbsDropDownList, 119, 16, 70, 13},
    {105, "EDIT", "", kEdit, 131, 60, 57, 13},
    {106, "EDIT", "", kEdit, 131, 80, 47, 13},
    {119, "msctls_updown32", "", kShown | kUdsWrap | kUdsSetBuddyInt | kUdsAlignRight | kUdsAutoBuddy | kUdsArrowKeys,
     179, 81, 11, 11},
    {113, "BUTTON", "  Crossed", kThreeState, 125, 99, 44, 10},
    {108, "BUTTON", "Pattern", kGroupBox, 4, 1, 87, 152},
    {117, "BUTTON", "Color", kGroupBox, 94, 1, 102, 39},
    {101, "BUTTON", "Hatch", kGroupBox, 94, 46, 102, 65},
    {109, "STATIC", "Scale:", kShown, 102, 61, 22, 9},
    {104, "STATIC", "Angle:", kShown, 103, 81, 21, 9},
    {112, "STATIC", "", kShown, 11, 28, 76, 12},
    {118, "STATIC", "", kShown, 11, 15, 76, 11},
};

// kWsGroup on 108 starts the radio group, so DDX_Radio on 108 yields 0 for Left, 1 for Center and
// 2 for Right. Reordering the buttons changes those values. 32002 is a plain COMBOBOX although its
// id lies in the attribute range.
const DialogItem kTextItems[] = {
    {kNoId, "STATIC", "Font:", kShown, 5, 21, 20, 9},
    {32000, "KDComboBox", "", kAttrCombo | kCbsDropDownList | kCbsSort, 27, 18, 77, 14},
    {kNoId, "STATIC", "Height:", kShown, 112, 21, 28, 8},
    {32001, "KDComboBox", "", kAttrCombo | kCbsDropDown, 141, 18, 53, 14},
    {kNoId, "STATIC", "Style:", kShown, 5, 51, 22, 9},
    {32002, "COMBOBOX", "", kTab | kCbsDropDownList, 27, 48, 65, 60},
    {kNoId, "STATIC", "Color:", kShown, 100, 51, 27, 10},
    {32023, "KDComboBox", "", kAttrCombo | kCbsDropDownList, 122, 48, 72, 14},
    {kNoId, "BUTTON", "&Effects", kGroupBox, 6, 81, 115, 70},
    {103, "BUTTON", " Strikethrough", kThreeState, 14, 97, 57, 12},
    {106, "BUTTON", " Underline", kThreeState, 14, 115, 60, 12},
    {107, "BUTTON", " Text Box", kThreeState, 14, 133, 60, 12},
    {104, "BUTTON", " Hidden", kThreeState, 78, 97, 37, 12},
    {105, "BUTTON", " All Caps", kThreeState, 78, 115, 40, 12},
    {kNoId, "BUTTON", "&Justification", kGroupBox, 126, 81, 68, 70},
    {108, "BUTTON", "  Left", kTab | kWsGroup | kBsAutoRadioButton, 140, 100, 34, 10},
    {109, "BUTTON", "  Center", kShown | kBsAutoRadioButton, 140, 116, 37, 10},
    {110, "BUTTON", "  Right", kShown | kBsAutoRadioButton, 140, 133, 34, 10},
};

// Ids do not follow the array order: 104 to 106 are Rotation, 101 to 103 Scaling and 107 to 109
// Position.
const DialogItem kInsertItems[] = {
    {104, "EDIT", "", kEdit, 41, 25, 47, 13},
    {kNoId, "STATIC", "X-Axis", kShown, 16, 26, 21, 9},
    {105, "EDIT", "", kEdit, 41, 42, 47, 13},
    {kNoId, "STATIC", "Y-Axis", kShown, 16, 44, 21, 9},
    {106, "EDIT", "", kEdit, 41, 58, 47, 13},
    {kNoId, "STATIC", "Z-Axis", kShown, 16, 60, 21, 9},
    {kNoId, "BUTTON", "Rotation", kGroupBox, 10, 11, 82, 64},
    {101, "EDIT", "", kEdit, 40, 101, 47, 13},
    {kNoId, "STATIC", "X-Axis", kShown, 15, 103, 21, 9},
    {102, "EDIT", "", kEdit, 40, 118, 47, 13},
    {kNoId, "STATIC", "Y-Axis", kShown, 15, 120, 21, 9},
    {103, "EDIT", "", kEdit, 40, 134, 47, 13},
    {kNoId, "STATIC", "Z-Axis", kShown, 15, 136, 21, 9},
    {kNoId, "BUTTON", "Scaling", kGroupBox, 9, 87, 82, 64},
    {107, "EDIT", "", kEdit, 139, 25, 47, 13},
    {kNoId, "STATIC", "X", kShown, 114, 26, 21, 9},
    {108, "EDIT", "", kEdit, 139, 42, 47, 13},
    {kNoId, "STATIC", "Y", kShown, 114, 43, 21, 9},
    {109, "EDIT", "", kEdit, 139, 58, 47, 13},
    {kNoId, "STATIC", "Z", kShown, 114, 60, 21, 9},
    {kNoId, "BUTTON", "Position", kGroupBox, 108, 11, 82, 64},
};

// Dialog units scale with this font, so changing it resizes the pages. With base units of 6 by 13
// pixels, 200 by 160 units give 300 by 260 pixels.
constexpr const char kFont[] = "MS Sans Serif";

const DialogTemplate kTemplates[] = {
    {29000, nullptr, kPage, 0, 0, 200, 160, "General", kFont, 8, kGeneralItems},
    {29001, nullptr, kPage, 0, 0, 200, 160, "Pen", kFont, 8, kPenItems},
    {29002, nullptr, kPage, 0, 0, 200, 160, "Brush", kFont, 8, kBrushItems},
    {29003, nullptr, kPage, 0, 0, 200, 160, "Text", kFont, 8, kTextItems},
    {29004, nullptr, kPage, 0, 0, 200, 160, "Block Insertion", kFont, 8, kInsertItems},
};

// The constructor runs during static initialisation, after kTemplates because that is defined
// earlier in the same file. The order against other files is not fixed, so their initialisers must
// not expect these pages.
struct Register {
    Register() {
        for (const DialogTemplate& page : kTemplates)
            RegisterDialogTemplate(kPropModule, page);
    }
} g_register;

} // namespace
