/*
 * Keeps the editing tools' texts in one table and hands them out by id and part. EditString
 * registers the table on first use, loads the text from the tools' string module and cuts out the
 * wanted part, so a caller needs no set-up of its own.
 */
#include "Tools/Edit/EditStrings.h"

#include <iterator>

#include "platform/Resources.h"
#include "Tools/Core/ToolStrings.h"

namespace {

const platform::StringResource kEditStrings[] = {
    {4144, "Scale"},
    {4371, "Enter a unique block name"},
    {4391, "Move"},
    {4392, "Copy"},
    {4393, "Rotate"},
    {4394, "Modify"},
    {28683, "Define the second corner of the selection window"},
    {28684, "Define the first corner of the area to zoom"},
    {28685, "Define the second corner of the area to zoom"},
    {28740, "Define the starting point of the fence"},
    {28741, "Define the next point of the fence"},
    {28773, "Define the point to center the view around"},
    {28774, "Define the base point"},
    {28775, "Define the destination of the base point"},
    {28795, "Define new position for Relative/Polar origin"},
    {28953, "A currently selected entity has lost connections to its dimensions. We recommend deleting these "
            "dimensions and re-doing them."},
    {39229, "Explode (Ungroup to graphics)"},
    {39230, "Explode (Multiline to segments)"},
    {39231, "Explode (Insert to graphics)"},
    {39232, "Explode (Text to multiline)"},
    {39233, "Explode (Drop Association Links)"},
    // Local menu items: part 1 is the item's text.
    {37001, "Edit the nodes of the selected entity\nNode edit"},
    {37002, "Copy the selection instead of moving it\nMake a copy"},
    {37015, "Stamp copies of the selection\nRubber Stamp"},
    {37033, "Switch between Open/Closed Window Select mode\nOpen Window mode"},
};

} // namespace

// The work sits in the initialiser of a function-local static, so it runs on the first call and
// later calls cost next to nothing. The cast to void only keeps the unused variable from raising a
// warning.
void RegisterEditToolStrings() {
    static const bool registered = [] {
        RegisterToolStrings();
        platform::RegisterStringResources(kToolStringModule, kEditStrings, std::size(kEditStrings));
        return true;
    }();
    (void)registered;
}

// EditString(37001, 1) gives "Node edit", the part after the line break.
std::string EditString(unsigned id, int part) {
    RegisterEditToolStrings();
    return StringPart(LoadToolString(id), part);
}
