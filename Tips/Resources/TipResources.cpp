// The tip library's resources: dialog 4660 "Tip of the Day" and its strings.
#include "TipResources.h"

#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace tips {

namespace {

using namespace ui;

// Places and sizes are in dialog units. The dialog finds its controls by these ids. OnInitDialog
// replaces the pane's width and moves the three push buttons by the same amount, so the gap from
// 172 to 180 stays.
const DialogItem kTipItems[] = {
    {1, "BUTTON", "OK", kWsChild | kWsVisible | kWsTabStop | kBsDefPushButton, 180, 8, 55, 14},
    {kIdNextTip, "BUTTON", "&Next Tip", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 180, 24, 55, 14},
    {kIdHelp, "BUTTON", "&Help", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 180, 72, 55, 14},
    {kIdShowAtStartup, "BUTTON", "&Show tips at Startup", kWsChild | kWsVisible | kWsTabStop | kBsAutoCheckBox, 8, 96,
     141, 12},
    {kIdTipPane, "STATIC", "", kWsChild | kWsVisible | kSsBlackFrame, 8, 8, 164, 82},
};

// The width is a starting value too: it grows by what the pane gains.
const DialogTemplate kTipDialog{kIddTip, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 240, 115,
                                "Tip of the Day", "MS Sans Serif", 8, kTipItems};

// MissingFileText puts the path where the first %s stands; without it the message would not name
// the file.
const platform::StringResource kStrings[] = {
    {kIdsMissingFile, "You should not touch system files. It is hard to live without them (%s is missing)."},
    {kIdsOnlyTip, "This is the first and the only tip so far. You may or may not be satisfied with it, but I "
                  "don't have anything else."},
    {kIdsNoHelp, "The help file is not available in this version."},
};

} // namespace

// The static's initializer runs at the first call only, so ShowTip can call this each time before
// it builds the dialog.
void RegisterResources() {
    static const bool registered = [] {
        ui::RegisterDialogTemplate(kModule, kTipDialog);
        platform::RegisterStringResources(kModule, kStrings, std::size(kStrings));
        ui::AddResourceModule(kModule);
        return true;
    }();
    (void)registered;
}

} // namespace tips
