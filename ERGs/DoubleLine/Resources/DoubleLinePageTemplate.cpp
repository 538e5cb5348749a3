// The dialog template of KDDBL32's "Double Line" page (10020).
#include "erg/PageTemplates.h"

namespace {

using namespace erg::templates;

// The button order Center, Right, Left gives the positions 0, 1 and 2 that $DLINEALG stores,
// although Left has the lowest id, 1004. Reordering the radio buttons would change what a choice
// means.
const ui::DialogItem kDoubleLineItems[] = {
    {kNoId, "STATIC", "Separation:", kShown, 10, 12, 45, 9},
    {1001, "EDIT", "", kEdit, 58, 10, 60, 13},
    {kNoId, "BUTTON", "End Caps", kGroupBox, 7, 34, 90, 60},
    {1002, "BUTTON", "  Start", kCheck3, 17, 52, 60, 10},
    {1003, "BUTTON", "  End", kCheck3, 17, 72, 60, 10},
    {kNoId, "BUTTON", "Reference", kGroupBox, 104, 34, 90, 80},
    {1005, "BUTTON", "  Center", kRadioFirst, 114, 52, 60, 10},
    {1006, "BUTTON", "  Right", kRadio, 114, 72, 60, 10},
    {1004, "BUTTON", "  Left", kRadio, 114, 92, 60, 10},
    {kNoId, "STATIC", "Preview image does not reflect separation to scale", kShown, 7, 130, 186, 20},
};

// The id 10020 has to equal CDoubleLinePage::kDialogId, which the page passes to its base class.
const ui::DialogTemplate kDoubleLinePage = {
    10020, nullptr, kPage, 0, 0, kPageWidth, kPageHeight, "Double Line", kFont, kFontSize, kDoubleLineItems};

// The comma expression runs the registration while this constant is initialised.
const bool kRegistered = (ui::RegisterDialogTemplate("KDDBL32", kDoubleLinePage), true);

} // namespace
