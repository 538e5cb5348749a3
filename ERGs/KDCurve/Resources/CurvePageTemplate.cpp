// The dialog template of KDCURV32's "Curve" page (10010).
#include "erg/PageTemplates.h"

namespace {

using namespace erg::templates;

// The automatic buddy is the control just before the up-down in the template, so item 102 must
// stay directly behind edit box 101, whose number it then sets.
constexpr uint32_t kUpDown = kShown | ui::kUdsSetBuddyInt | ui::kUdsAlignRight | ui::kUdsAutoBuddy | ui::kUdsArrowKeys;

const ui::DialogItem kCurveItems[] = {
    {kNoId, "STATIC", "The number of segments between adjacent control points:", kShown, 10, 10, 180, 18},
    {101, "EDIT", "", kEdit, 10, 32, 50, 13},
    {102, "msctls_updown32", "", kUpDown, 60, 32, 11, 13},
    {103, "BUTTON", "  Show Frame", kCheck3, 10, 58, 80, 10},
    {kNoId, "STATIC", "Curve Type:", kShown, 10, 82, 60, 9},
    {104, "BUTTON", "  Spline", kRadioFirst, 20, 98, 60, 10},
    {105, "BUTTON", "  Bezier", kRadio, 20, 116, 60, 10},
};

const ui::DialogTemplate kCurvePage = {
    10010, nullptr, kPage, 0, 0, kPageWidth, kPageHeight, "Curve", kFont, kFontSize, kCurveItems};

// Registration happens while the module's static objects are initialised; the comma expression
// merely gives the constant a value to hold.
const bool kRegistered = (ui::RegisterDialogTemplate("KDCURV32", kCurvePage), true);

} // namespace
