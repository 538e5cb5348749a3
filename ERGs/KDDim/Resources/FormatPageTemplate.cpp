// The dialog template of KDDIM32's "Format" page (10000).
#include "erg/PageTemplates.h"

namespace {

using namespace erg::templates;

constexpr uint32_t kList = kTab | ui::kWsVScroll | ui::kCbsDropDownList;
constexpr uint32_t kFontCombo = kTab | ui::kWsVScroll | ui::kCbsOwnerDrawVariable | ui::kCbsHasStrings;

const ui::DialogItem kFormatItems[] = {
    {112, "BUTTON", "Arrowheads", kGroupBox, 5, 2, 190, 46},
    {113, "STATIC", "1 st:", kShown, 11, 15, 20, 9},
    {114, "COMBOBOX", "", kList, 32, 13, 60, 80},
    {115, "STATIC", "2 nd:", kShown, 100, 15, 20, 9},
    {116, "COMBOBOX", "", kList, 122, 13, 66, 80},
    {117, "STATIC", "Size:", kShown, 11, 32, 20, 9},
    {118, "EDIT", "", kEdit, 32, 30, 50, 13},
    {119, "STATIC", "Tick Extension:", kShown, 88, 32, 52, 9},
    {120, "EDIT", "", kEdit, 140, 30, 48, 13},
    {101, "BUTTON", "Text ", kGroupBox, 5, 50, 190, 30},
    {165, "STATIC", "Font:", kShown, 11, 63, 20, 9},
    {32022, "KDComboBox", "", kFontCombo | ui::kCbsDropDownList | ui::kCbsSort, 32, 61, 80, 14},
    {102, "STATIC", "Height:", kShown, 118, 63, 26, 9},
    {32001, "KDComboBox", "", kFontCombo | ui::kCbsDropDown, 145, 61, 43, 14},
    {65535, "BUTTON", "Position", kGroupBox, 5, 82, 190, 38},
    {162, "BUTTON", "On Line", kRadioFirst, 11, 94, 50, 10},
    {163, "BUTTON", "Above", kRadio, 70, 94, 50, 10},
    {164, "BUTTON", "Outside", kRadio, 129, 94, 50, 10},
    {109, "STATIC", "On Line Adjustment:", kShown, 11, 107, 70, 9},
    {110, "EDIT", "", kEdit, 84, 105, 50, 13},
    {161, "BUTTON", "Force Text Horizontal", kCheck3, 7, 123, 180, 10},
    {111, "BUTTON", "Force Dimension Text Inside Extension Lines", kCheck3, 7, 135, 186, 10},
    {121, "BUTTON", " Associative Dimension", kCheck3, 7, 147, 180, 10},
};

const ui::DialogTemplate kFormatPage = {
    10000, nullptr, kPage, 0, 0, kPageWidth, kPageHeight, "Format", kFont, kFontSize, kFormatItems};

const bool kRegistered = (ui::RegisterDialogTemplate("KDDIM32", kFormatPage), true);

} // namespace
