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
    RegisterDialogTemplate(kModule, kSummaryInfo);
    RegisterDialogTemplate(kModule, kAbout);
}

} // namespace kdw
