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

// The drawing file dialog: the standard controls of the file prompt, then the extra set (Setup...,
// the save scope, the description, the default choice, the preview pane and its box); the preview
// lies to the right of the standard part and the dialog grows to take it in when it is offered.
constexpr uint32_t kList = kChild | kWsBorder | kWsVScroll | kWsTabStop | kLbsNotify;
constexpr uint32_t kDropList = kChild | kWsVScroll | kWsTabStop | kCbsDropDownList;
constexpr uint32_t kHiddenOff = kWsChild | kWsDisabled;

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
constexpr uint32_t kStatic = kChild | kSsLeft;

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

} // namespace

void RegisterDialogs() {
    RegisterDialogTemplate(kModule, kDrawingFile);
    RegisterDialogTemplate(kModule, kScriptFile);
    RegisterDialogTemplate(kModule, kSummaryInfo);
    RegisterDialogTemplate(kModule, kCreateFromTemplate);
    RegisterDialogTemplate(kModule, kCreateGroup);
    RegisterDialogTemplate(kModule, kCreateBlock);
    RegisterDialogTemplate(kModule, kAbout);
}

} // namespace kdw
