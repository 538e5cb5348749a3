// The string table of KDDIM32: the names of the arrowhead styles, in style order.
#include "platform/Resources.h"

#include <iterator>

namespace {

constexpr platform::StringResource kStrings[] = {
    {4200, "None"},      {4201, "Filled 15"}, {4202, "Open 15"}, {4203, "Closed 15"},
    {4204, "Filled 30"}, {4205, "Open 30"},   {4206, "Closed 30"}, {4207, "Filled 45"},
    {4208, "Open 45"},   {4209, "Closed 45"}, {4210, "Tick"},
};

const bool kRegistered = (platform::RegisterStringResources("KDDIM32", kStrings, std::size(kStrings)), true);

} // namespace
