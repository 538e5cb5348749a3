// The library's strings: the names of the font styles, the kinds of brush styles, the labels of the
// wizard's buttons (the caption, a line break and the width in dialog units), the prompts of the data
// exchange and the caption of the entity property sheet.
#include "kdprop/PropLibrary.h"

#include "platform/Resources.h"

namespace {

const platform::StringResource kStrings[] = {
    {100, "Regular"},
    {101, "Italic"},
    {102, "Bold"},
    {103, "Bold Italic"},
    {109, "Bitmap:"},
    {110, "Vector:"},
    {111, "Cancel\n50"},
    {112, "< &Back\n50"},
    {113, "&Next >\n50"},
    {114, "Finish"},
    {120, "Please enter a valid angle."},
    {121, "Please enter a valid font size."},
    {122, "Please enter a positive number."},
    {123, "Please enter a valid scale (i.e., '1 in = 1 ft' or '1 : 1')."},
    {2000, "Properties"},
};

struct Register {
    Register() { platform::RegisterStringResources(kPropModule, kStrings, sizeof kStrings / sizeof kStrings[0]); }
} g_register;

} // namespace
