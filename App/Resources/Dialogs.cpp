// The editor's dialog templates.
#include "Resources/Resources.h"

#include "Resources/ResourceIds.h"
#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kdw {

namespace {

using namespace ui;

// The four numbers that end an item are its left, top, width and height in dialog units, which
// follow the size of the template's font and are not pixels. Changing the font or its size
// therefore rescales the whole dialog.
constexpr uint32_t kChild = kWsChild | kWsVisible;
// kEsAutoHScroll lets the text run on past the right edge of the field; without it typing would
// stop when the field is full.
constexpr uint32_t kEdit = kChild | kWsBorder | kWsTabStop | kEsAutoHScroll;

// The order of the items is also the tab order, and the mnemonic of a label moves the focus to the
// next control that can take it, so each label has to stand directly before its field. In the
// comments field kEsWantReturn makes Enter start a new line instead of pressing OK. The kWsGroup
// on "None" opens the set of three radio buttons and the one on OK closes it, so that checking one
// clears the other two.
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

// The size follows from the items: the buttons end at 216 + 50 = 266 and the picture box at 140 +
// 48 = 188, and 7 units are left beyond both. When an item is moved or added at the edge, these
// numbers have to follow.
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

// The buttons end at 262 and the lower check boxes at 138, which leaves 7 units at the right and 6
// at the bottom. The preview ends at 204, 8 units before the column of buttons. The list is sorted
// by kLbsSort, so the place of a template in it does not tell the order in which it was added.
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

// The drawing file dialog: the standard controls of the file prompt, then the extra set (Setup...,
// the save scope, the description, the default choice, the preview pane and its box); the preview
// lies to the right of the standard part and the dialog grows to take it in when it is offered.
constexpr uint32_t kList = kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsNotify;
// The height given to a combo box includes its dropped list. An item 80 high shows a single line
// when closed, so its rectangle may reach over the items below it without hiding them.
constexpr uint32_t kDropList = kChild | kWsVScroll | kWsTabStop | kCbsDropDownList;
// For controls that are offered only in some uses of a dialog. They are neither visible nor
// enabled at the start, so both have to be changed to offer one; a control that is merely shown
// would stay grey and take no input.
constexpr uint32_t kHiddenOff = kWsChild | kWsDisabled;

// Both file dialogs begin with these controls, so the two have the same ids, places and tab order
// for them. The file list is sorted while the folder list is not, and so keeps the order in which
// it is filled. The folder path has kSsNoPrefix so that an ampersand in a folder name is shown as
// it is. The last item has no comma after it; the place of use adds it.
#define KDW_FILE_PROMPT_CONTROLS(typeLabel)                                                                  \
    {-1, "STATIC", "File &name:", kChild | kSsLeft, 6, 6, 90, 9},                                            \
        {1152, "EDIT", "", kEdit, 6, 16, 90, 12},                                                            \
        {1120, "LISTBOX", "", kList | kLbsSort, 6, 32, 90, 68},                                              \
        {-1, "STATIC", "&Folders:", kChild | kSsLeft, 104, 6, 100, 9},                                       \
        {1088, "STATIC", "", kChild | kSsLeftNoWordWrap | kSsNoPrefix, 104, 18, 100, 9},                    \
        {1121, "LISTBOX", "", kList, 104, 32, 100, 68},                                                      \
        {1089, "STATIC", typeLabel, kChild | kSsLeft, 6, 104, 90, 9},                                        \
        {1136, "COMBOBOX", "", kDropList, 6, 114, 90, 80},                                                   \
        {-1, "STATIC", "Dri&ves:", kChild | kSsLeft, 104, 104, 100, 9},                                      \
        {1137, "COMBOBOX", "", kDropList, 104, 114, 100, 60},                                                \
        {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 212, \
         6, 54, 14},                                                                                         \
        {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 212, 24, 54, 14}

// Some of the hidden controls share their place with standard ones: the two check boxes at 104 and
// 116 lie over the type label and its combo box, so those have to be hidden when the boxes are
// shown. The preview and its check box start at 278, beyond the width of 272 in the template, and
// cannot be seen until the dialog is made wider. The Save box has to be shown together with its
// two radio buttons, as it is only a frame and not their parent.
const DialogItem kDrawingFileItems[] = {
    KDW_FILE_PROMPT_CONTROLS("List files of &type:"),
    {101, "BUTTON", "&Setup...", kChild | kWsTabStop, 212, 42, 54, 14},
    {1040, "BUTTON", "&Read only", kChild | kWsTabStop | kBsAutoCheckBox, 212, 62, 54, 10},
    {102, "BUTTON", "Save", kHiddenOff | kBsGroupBox, 212, 78, 54, 38},
    {103, "BUTTON", "&Drawing", kHiddenOff | kWsTabStop | kWsGroup | kBsAutoRadioButton, 217, 90, 46, 10},
    {104, "BUTTON", "&Selection", kHiddenOff | kBsAutoRadioButton, 217, 102, 46, 10},
    {107, "BUTTON", "Description", kChild | kBsGroupBox, 6, 134, 198, 24},
    {108, "STATIC", "", kChild | kSsLeftNoWordWrap | kSsNoPrefix, 12, 145, 186, 9},
    {109, "BUTTON", "&Use as default", kHiddenOff | kWsTabStop | kBsAutoCheckBox, 6, 104, 90, 10},
    {110, "BUTTON", "Don't as&k again", kHiddenOff | kWsTabStop | kBsAutoCheckBox, 6, 116, 90, 10},
    {111, "STATIC", "", kHiddenOff, 278, 6, 88, 88},
    {112, "BUTTON", "Show &Preview", kHiddenOff | kWsTabStop | kBsAutoCheckBox, 278, 100, 80, 10},
};

// Sized for the part that is visible at the start: the buttons end at 266 and the description box
// at 158. The caption here is "Open", although the items also include a set for saving, so another
// caption has to be set for that use.
const DialogTemplate kDrawingFile{kIddDrawingFileDialog,
                                  nullptr,
                                  kWsPopup | kWsCaption | kWsSysMenu,
                                  0,
                                  0,
                                  272,
                                  162,
                                  "Open",
                                  "MS Sans Serif",
                                  8,
                                  kDrawingFileItems};

// The script file dialog: the standard controls, the description and the script's parameters.
const DialogItem kScriptFileItems[] = {
    KDW_FILE_PROMPT_CONTROLS("List files of &type:"),
    {107, "BUTTON", "Description", kChild | kBsGroupBox, 6, 134, 198, 24},
    {108, "STATIC", "", kChild | kSsLeftNoWordWrap | kSsNoPrefix, 12, 145, 186, 9},
    {105, "STATIC", "Script Parameters:", kHiddenOff | kSsLeft, 6, 164, 100, 9},
    {106, "EDIT", "", kHiddenOff | kWsBorder | kWsTabStop | kEsAutoHScroll, 6, 174, 198, 12},
};

#undef KDW_FILE_PROMPT_CONTROLS

// The height of 162 ends above the script parameters, whose label starts at 164 and whose field
// ends at 186. To offer them the dialog has to be made higher and both items shown and enabled.
// The description items have the same ids and places as in the drawing file dialog.
const DialogTemplate kScriptFile{kIddScriptFileDialog,
                                 nullptr,
                                 kWsPopup | kWsCaption | kWsSysMenu,
                                 0,
                                 0,
                                 272,
                                 162,
                                 "Open",
                                 "MS Sans Serif",
                                 8,
                                 kScriptFileItems};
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

// The buttons end at 166 + 50 = 216 across and 41 + 14 = 55 down, which leaves 7 units beyond
// them.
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

// Ids hold within one dialog only: 101 is the list of names here but a check box in the Create
// Group dialog. kLbsNotify makes the list report selections and double clicks to the dialog;
// without it, choosing a name would go unnoticed.
const DialogTemplate kCreateBlock{kIddCreateBlock, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 223, 120,
                                  "Create Block", "MS Sans Serif", 8, kCreateBlockItems};
// Without kSsNoPrefix, so an ampersand in such a text marks a mnemonic and is not shown.
constexpr uint32_t kStatic = kChild | kSsLeft;

// The button with id 16 is owner-drawn: the dialog has to paint it, and its empty text shows
// nothing by itself. It has no tab stop, so the Tab key passes it by. The items 12 to 15 have ids
// because their bracketed texts are placeholders for values found at run time, while the labels
// beside them are fixed and have -1.
const DialogItem kAboutItems[] = {
    {16, "BUTTON", "", kChild | kBsOwnerDraw, 5, 7, 38, 40},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 210, 112, 37,
     15},
    {-1, "STATIC", "Zandorin Edrion for Windows Version 3.0", kStatic, 54, 5, 195, 8},
    {-1, "STATIC", "Copyright (C) Zandorin. All rights reserved.", kStatic, 54, 15, 195, 8},
    {-1, "STATIC", "Build 043 32R", kStatic, 54, 25, 195, 8},
    {-1, "STATIC", "Script engine: Cypress Enable", kStatic, 54, 35, 195, 8},
    {-1, "STATIC", "Portions are used under licence.", kStatic, 54, 45, 195, 8},
    {-1, "STATIC", "Available Memory:", kStatic, 40, 65, 63, 8},
    {12, "STATIC", "(Avail mem)", kStatic, 105, 65, 100, 8},
    {-1, "STATIC", "Main Processor:", kStatic, 40, 75, 87, 8},
    {13, "STATIC", "(Main processor)", kStatic, 105, 75, 100, 8},
    {-1, "STATIC", "Math Co-processor:", kStatic, 40, 85, 87, 8},
    {14, "STATIC", "(Math coprocessor)", kStatic, 105, 85, 100, 8},
    {-1, "STATIC", "Disk Space:", kStatic, 40, 95, 70, 8},
    {15, "STATIC", "(Disk space)", kStatic, 105, 95, 100, 8},
    {-1, "STATIC", "This program is protected by copyright law. Copying it without", kStatic, 6, 105, 188, 26},
    {-1, "STATIC", "permission is not allowed.", kStatic, 6, 136, 188, 18},
};

// The text at the left ends at 6 + 188 = 194, clear of the OK button that starts at 210. The
// button ends at 247 of the 250 units, so there is hardly room to make it wider without widening
// the dialog.
const DialogTemplate kAbout{kIddAbout,
                            nullptr,
                            kWsPopup | kWsCaption | kWsSysMenu,
                            0,
                            0,
                            250,
                            160,
                            "About Zandorin Edrion for Windows",
                            "MS Sans Serif",
                            8,
                            kAboutItems};

// The print dialog: the printer, what to print (drawing or selection), which part (all pages, a
// named view or the current one, a range of pages), fit on one page, copies and collation.
constexpr uint32_t kRadioFirst = kChild | kWsTabStop | kWsGroup | kBsAutoRadioButton;
// Goes on with the set that the last kRadioFirst opened. A set is made by the order of the items,
// from one kWsGroup to the next, and not by the box drawn round it. Using kRadioFirst for a later
// choice would split the set, and two choices could then be checked at once.
constexpr uint32_t kRadio = kChild | kBsAutoRadioButton;
// An automatic check box flips its own mark when clicked, so the dialog only has to read the
// state.
constexpr uint32_t kCheck = kChild | kWsTabStop | kBsAutoCheckBox;
constexpr uint32_t kPush = kChild | kWsTabStop;
// A group box is only a frame with a title. It does not contain the items drawn in it, and moving
// it leaves them where they are.
constexpr uint32_t kGroupBox = kChild | kBsGroupBox;
// Unlike kDropList this has an edit field, so a value that is not in the list can be typed and the
// code reading it has to cope with free text.
constexpr uint32_t kComboEdit = kChild | kWsVScroll | kWsTabStop | kCbsDropDown | kCbsAutoHScroll;

// There are two radio sets: 101 and 102 for what to print, and 1056, 103 and 1058 for the range.
// The three range buttons follow each other although the view list is drawn beside the second of
// them; the kWsGroup on that list ends the set. The number of copies starts as "1" and takes
// digits only, while the two page fields have no kEsNumber and accept any text, so what is read
// from them has to be checked.
const DialogItem kPrintItems[] = {
    {-1, "BUTTON", "Printer", kGroupBox, 7, 4, 216, 44},
    {-1, "STATIC", "&Name:", kChild | kSsLeft, 13, 17, 30, 8},
    {1139, "COMBOBOX", "", kDropList | kWsGroup, 46, 15, 170, 80},
    {-1, "STATIC", "Where:", kChild | kSsLeft, 13, 32, 30, 8},
    {1093, "STATIC", "", kChild | kSsLeft, 46, 32, 110, 8},
    {107, "BUTTON", "Default Printer", kPush, 160, 30, 56, 14},
    {-1, "BUTTON", "Print", kGroupBox, 7, 52, 80, 40},
    {101, "BUTTON", "&Drawing", kRadioFirst, 13, 64, 60, 10},
    {102, "BUTTON", "S&election", kRadio, 13, 77, 60, 10},
    {-1, "BUTTON", "Print range", kGroupBox, 92, 52, 131, 72},
    {1056, "BUTTON", "&All", kRadioFirst, 98, 64, 100, 10},
    {103, "BUTTON", "&View:", kRadio, 98, 78, 36, 10},
    {1058, "BUTTON", "Pa&ges", kRadio, 98, 93, 36, 10},
    {105, "COMBOBOX", "", kDropList | kWsGroup, 136, 77, 80, 80},
    {-1, "STATIC", "&from:", kChild | kSsLeft, 136, 94, 20, 8},
    {1152, "EDIT", "", kEdit, 156, 92, 22, 12},
    {-1, "STATIC", "&to:", kChild | kSsLeft, 182, 94, 12, 8},
    {1153, "EDIT", "", kEdit, 196, 92, 20, 12},
    {104, "BUTTON", "&Fit on 1 Page", kCheck | kWsGroup, 98, 109, 100, 10},
    {-1, "STATIC", "Number of &copies:", kChild | kSsLeft, 13, 100, 70, 8},
    {1154, "EDIT", "1", kEdit | kEsNumber, 13, 110, 30, 12},
    {1041, "BUTTON", "C&ollate", kCheck, 48, 111, 40, 10},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kPush | kWsGroup | kBsDefPushButton, 230, 6, 56, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kPush, 230, 23, 56, 14},
    {106, "BUTTON", "Page &Setup...", kPush, 230, 40, 56, 14},
};

// The right column of buttons ends at 286 and the range box at 124, so the dialog leaves 7 units
// at the right and 6 at the bottom.
const DialogTemplate kPrint{kIddPrintDialog,
                            nullptr,
                            kWsPopup | kWsCaption | kWsSysMenu,
                            0,
                            0,
                            293,
                            130,
                            "Print",
                            "MS Sans Serif",
                            8,
                            kPrintItems};

// The Paper page of Page Setup: the printer's paper and orientation, the drawing's sheet size and
// its orientation, the print options, the scale with Fit and Reset, and the preview.
const DialogItem kPaperPageItems[] = {
    {-1, "BUTTON", "Printer", kGroupBox, 7, 4, 150, 84},
    {101, "STATIC", "", kChild | kSsLeft, 13, 15, 138, 8},
    {118, "STATIC", "", kChild | kSsLeft, 13, 25, 138, 8},
    {102, "COMBOBOX", "", kDropList, 13, 36, 138, 100},
    {103, "BUTTON", "Portrait", kRadioFirst, 13, 53, 50, 10},
    {104, "BUTTON", "Landscape", kRadio, 13, 65, 50, 10},
    {105, "STATIC", "", kChild | kSsLeft, 70, 52, 20, 20},
    {106, "BUTTON", "Set&up...", kPush | kWsGroup, 96, 52, 55, 14},
    {121, "BUTTON", "Default Printer", kPush, 96, 69, 55, 14},
    {-1, "BUTTON", "Drawing sheet", kGroupBox, 7, 92, 150, 52},
    {107, "COMBOBOX", "", kComboEdit | kWsGroup, 13, 104, 138, 100},
    {108, "BUTTON", "Portrait", kRadioFirst, 13, 120, 50, 10},
    {109, "BUTTON", "Landscape", kRadio, 13, 132, 50, 10},
    {110, "STATIC", "", kChild | kSsLeft, 70, 119, 20, 20},
    {-1, "STATIC", "&Scale:", kChild | kSsLeft, 7, 152, 26, 8},
    {114, "COMBOBOX", "", kComboEdit | kWsGroup, 34, 150, 60, 100},
    {115, "BUTTON", "&Fit", kPush, 98, 149, 28, 14},
    {116, "BUTTON", "&Reset", kPush, 129, 149, 28, 14},
    {111, "BUTTON", "Print &Margins", kCheck | kWsGroup, 7, 168, 75, 10},
    {112, "BUTTON", "Print Crop Mar&ks", kCheck, 7, 180, 75, 10},
    {120, "BUTTON", "Print &Grid", kCheck, 84, 168, 75, 10},
    {119, "BUTTON", "Print C&onstruction", kCheck, 84, 180, 75, 10},
    {113, "BUTTON", "Keep &Centered", kCheck, 7, 192, 75, 10},
    {117, "STATIC", "", kChild | kSsLeft, 164, 8, 120, 194},
};

// A page of a property sheet: a child without a frame of its own choice, whose caption serves as
// the text of its tab. The page has two radio pairs, 103 with 104 and 108 with 109, and each is
// closed by the kWsGroup of a control after it: "Set up..." for the first, the scale list for the
// second. The print options are tabbed in item order, which crosses between the two columns, and
// their ids do not follow that order.
const DialogTemplate kPaperPage{kIddPaperPage, nullptr, kWsChild | kWsCaption, 0, 0, 292, 208, "Paper",
                                "MS Sans Serif", 8, kPaperPageItems};

// The Layout page: pages down and across, the size of the printed part in drawing units and on
// paper, its origin, the margins and the preview.
constexpr uint32_t kSpin = kChild | kUdsSetBuddyInt | kUdsAlignRight | kUdsAutoBuddy | kUdsArrowKeys;
// An up-down control with kUdsAutoBuddy joins the control just before it in the list, so 102 has
// to follow the rows field and 106 the columns field directly; an item put between them would
// become the buddy instead. kUdsSetBuddyInt writes the number into that field, and kUdsAlignRight
// places the arrows at its right edge. The ids are not in reading order: the width fields are 107
// and 108, the height fields 103 and 104.
const DialogItem kLayoutPageItems[] = {
    {-1, "BUTTON", "Pages", kGroupBox, 7, 4, 150, 36},
    {-1, "STATIC", "&Rows:", kChild | kSsLeft, 13, 19, 24, 8},
    {101, "EDIT", "", kEdit | kEsNumber, 38, 17, 30, 12},
    {102, "msctls_updown32", "", kSpin, 68, 17, 10, 12},
    {-1, "STATIC", "C&olumns:", kChild | kSsLeft, 84, 19, 32, 8},
    {105, "EDIT", "", kEdit | kEsNumber, 118, 17, 30, 12},
    {106, "msctls_updown32", "", kSpin, 148, 17, 10, 12},
    {-1, "BUTTON", "Size", kGroupBox, 7, 44, 150, 52},
    {-1, "STATIC", "Drawing", kChild | kSsLeft, 46, 54, 50, 8},
    {-1, "STATIC", "Paper", kChild | kSsLeft, 100, 54, 50, 8},
    {-1, "STATIC", "&Width:", kChild | kSsLeft, 13, 66, 30, 8},
    {107, "EDIT", "", kEdit, 46, 64, 50, 12},
    {108, "EDIT", "", kEdit, 100, 64, 50, 12},
    {-1, "STATIC", "&Height:", kChild | kSsLeft, 13, 80, 30, 8},
    {103, "EDIT", "", kEdit, 46, 78, 50, 12},
    {104, "EDIT", "", kEdit, 100, 78, 50, 12},
    {-1, "BUTTON", "Origin", kGroupBox, 7, 100, 150, 36},
    {-1, "STATIC", "&X:", kChild | kSsLeft, 13, 115, 10, 8},
    {109, "EDIT", "", kEdit, 24, 113, 52, 12},
    {-1, "STATIC", "&Y:", kChild | kSsLeft, 82, 115, 10, 8},
    {110, "EDIT", "", kEdit, 94, 113, 56, 12},
    {-1, "BUTTON", "Margins", kGroupBox, 7, 140, 150, 52},
    {-1, "STATIC", "&Top:", kChild | kSsLeft, 13, 154, 26, 8},
    {111, "EDIT", "", kEdit, 40, 152, 36, 12},
    {-1, "STATIC", "&Bottom:", kChild | kSsLeft, 82, 154, 28, 8},
    {112, "EDIT", "", kEdit, 112, 152, 38, 12},
    {-1, "STATIC", "&Left:", kChild | kSsLeft, 13, 172, 26, 8},
    {113, "EDIT", "", kEdit, 40, 170, 36, 12},
    {-1, "STATIC", "R&ight:", kChild | kSsLeft, 82, 172, 28, 8},
    {114, "EDIT", "", kEdit, 112, 170, 38, 12},
    {115, "STATIC", "", kChild | kSsLeft, 164, 8, 120, 194},
};

// The same size as the Paper page, with the preview at the same place, 164, 8, 120 x 194, so that
// the picture does not jump when the user changes tabs. Change the two pages together.
const DialogTemplate kLayoutPage{kIddLayoutPage, nullptr, kWsChild | kWsCaption, 0, 0, 292, 208, "Layout",
                                 "MS Sans Serif", 8, kLayoutPageItems};

// The nine places of a text's insertion point, three rows of three, each radio button beside its
// picture (201-209).
const DialogItem kExternalAlignItems[] = {
    {-1, "BUTTON", "Insertion point position", kChild | kBsGroupBox, 7, 7, 128, 74},
    {1000, "BUTTON", "", kChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, 14, 22, 10, 10},
    {201, "STATIC", "", kChild | kSsLeft, 26, 21, 16, 12},
    {1001, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 54, 22, 10, 10},
    {202, "STATIC", "", kChild | kSsLeft, 66, 21, 16, 12},
    {1002, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 94, 22, 10, 10},
    {203, "STATIC", "", kChild | kSsLeft, 106, 21, 16, 12},
    {1003, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 14, 40, 10, 10},
    {204, "STATIC", "", kChild | kSsLeft, 26, 39, 16, 12},
    {1004, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 54, 40, 10, 10},
    {205, "STATIC", "", kChild | kSsLeft, 66, 39, 16, 12},
    {1005, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 94, 40, 10, 10},
    {206, "STATIC", "", kChild | kSsLeft, 106, 39, 16, 12},
    {1006, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 14, 58, 10, 10},
    {207, "STATIC", "", kChild | kSsLeft, 26, 57, 16, 12},
    {1007, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 54, 58, 10, 10},
    {208, "STATIC", "", kChild | kSsLeft, 66, 57, 16, 12},
    {1008, "BUTTON", "", kChild | kWsTabStop | kBsAutoRadioButton, 94, 58, 10, 10},
    {209, "STATIC", "", kChild | kSsLeft, 106, 57, 16, 12},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 143, 7, 50,
     14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kWsTabStop, 143, 24, 50, 14},
};

// The radio ids count along the rows from 1000 and the picture ids from 201. The last place in the
// middle row has the offset 3 * 1 + 2 = 5, so its button is 1005 and its picture 206. Columns are
// 40 units apart and rows 18. The nine buttons form one set, opened by the kWsGroup on 1000 and
// closed by the one on OK, so the places exclude each other across the rows as well.
const DialogTemplate kExternalAlign{kIddExternalAlign, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 200, 88,
                                    "External Text Alignment", "MS Sans Serif", 8, kExternalAlignItems};

} // namespace

// A template can be opened by its id only after it is registered here under kModule, so this has
// to run before the first dialog is made. The templates and their item arrays are constants of
// static storage and stay valid for the whole run.
void RegisterDialogs() {
    RegisterDialogTemplate(kModule, kExternalAlign);
    RegisterDialogTemplate(kModule, kDrawingFile);
    RegisterDialogTemplate(kModule, kScriptFile);
    RegisterDialogTemplate(kModule, kSummaryInfo);
    RegisterDialogTemplate(kModule, kCreateFromTemplate);
    RegisterDialogTemplate(kModule, kCreateGroup);
    RegisterDialogTemplate(kModule, kCreateBlock);
    RegisterDialogTemplate(kModule, kAbout);
    RegisterDialogTemplate(kModule, kPrint);
    // The two Page Setup pages are registered one by one like whole dialogs; nothing here ties
    // them together as one sheet.
    RegisterDialogTemplate(kModule, kPaperPage);
    RegisterDialogTemplate(kModule, kLayoutPage);
}

} // namespace kdw
