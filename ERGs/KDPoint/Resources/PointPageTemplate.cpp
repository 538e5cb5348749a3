// The dialog template of KDPNT32's "Point" page (10040).
#include "erg/PageTemplates.h"

namespace {

using namespace erg::templates;

const ui::DialogItem kPointItems[] = {
    {kNoId, "STATIC", "Size:", kShown, 10, 12, 30, 9},
    {101, "EDIT", "", kEdit, 45, 10, 60, 13},
    {kNoId, "BUTTON", "Point Type:", kGroupBox, 7, 32, 90, 120},
    {102, "BUTTON", "  Dot", kRadioFirst, 17, 48, 60, 10},
    {103, "BUTTON", "  Star", kRadio, 17, 68, 60, 10},
    {104, "BUTTON", "  Square", kRadio, 17, 88, 60, 10},
    {105, "BUTTON", "  Cross", kRadio, 17, 108, 60, 10},
    {106, "BUTTON", "  Circle", kRadio, 17, 128, 60, 10},
    {kNoId, "BUTTON", "Color", kGroupBox, 104, 32, 90, 38},
    {32005, "KDComboBox", "", kColourCombo, 110, 48, 78, 13},
};

const ui::DialogTemplate kPointPage = {
    10040, nullptr, kPage, 0, 0, kPageWidth, kPageHeight, "Point", kFont, kFontSize, kPointItems};

// The comma expression makes the registration run during static initialisation, with no call
// needed from elsewhere; the flag itself carries no information. The template and its items are
// defined above it, so they are ready by then.
const bool kRegistered = (ui::RegisterDialogTemplate("KDPNT32", kPointPage), true);

} // namespace
