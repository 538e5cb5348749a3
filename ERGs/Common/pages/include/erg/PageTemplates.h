// The control styles the dialog templates of the plug-ins' property pages are made of; a page is
// 200 x 160 dialog units in "MS Sans Serif" 8, as the sheet's built-in pages.
#pragma once

#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace erg::templates {

inline constexpr uint32_t kPage = ui::kWsChild | ui::kWsCaption | ui::kWsDisabled;
inline constexpr uint32_t kShown = ui::kWsChild | ui::kWsVisible;
inline constexpr uint32_t kTab = kShown | ui::kWsTabStop;
inline constexpr uint32_t kGroupBox = kShown | ui::kBsGroupBox;
inline constexpr uint32_t kEdit = kTab | ui::kWsBorder | ui::kEsAutoHScroll;
inline constexpr uint32_t kCheck = kTab | ui::kBsAutoCheckBox;
inline constexpr uint32_t kCheck3 = kTab | ui::kBsAuto3State;
// The first radio button of a group, and the others.
inline constexpr uint32_t kRadioFirst = kTab | ui::kWsGroup | ui::kBsAutoRadioButton;
inline constexpr uint32_t kRadio = kShown | ui::kBsAutoRadioButton;
inline constexpr uint32_t kColourCombo =
    kTab | ui::kWsVScroll | ui::kCbsOwnerDrawVariable | ui::kCbsHasStrings | ui::kCbsDropDownList;
inline constexpr int kNoId = -1;
inline constexpr int kPageWidth = 200;
inline constexpr int kPageHeight = 160;
inline constexpr const char kFont[] = "MS Sans Serif";
inline constexpr int kFontSize = 8;

} // namespace erg::templates
