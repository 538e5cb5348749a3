// The engine's labels that the property sheets and attribute controls show: the names of the eight
// default property trees and the labels of the pseudo entries.
#include "Frame.h"

#include "platform/Resources.h"

namespace {

const platform::StringResource kLabels[] = {
    {28746, "Normal Lines"},
    {28747, "Normal Arcs"},
    {28748, "Normal Hatches"},
    {28749, "Normal Text"},
    {28750, "Normal Points"},
    {28751, "Normal Dimensions"},
    {28752, "Normal Curves"},
    {28753, "Normal DoubleLines"},
    {28754, "By Block"},
    {28755, "By Layer"},
    {28756, "By Pen"},
    {28760, "None"},
    {28761, "Device"},
    {28762, "World"},
    {28764, "Preview\rText"},
};

struct RegisterLabels {
    RegisterLabels() {
        platform::RegisterStringResources(kddb::kEngineModule, kLabels, sizeof kLabels / sizeof kLabels[0]);
    }
} g_registerLabels;

} // namespace
