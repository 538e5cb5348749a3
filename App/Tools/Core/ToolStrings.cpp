#include "Tools/Core/ToolStrings.h"

#include <iterator>

#include "platform/Resources.h"

namespace {

const platform::StringResource kToolStrings[] = {
    {16477, "&Undo\tCtrl+Z"},
    {16478, "&Redo\tCtrl+Y"},
    {28673, "Define the start point of the line"},
    {28674, "Define the end point of the line"},
    {28675, "Define the next point of the multiline or polygon"},
    {28681, "Select object(s)"},
    {28691, "Define a line to make a perpendicular to"},
    {28692, "Define the position of the line"},
    {28698, "Define a line to make parallel to"},
    {28931, "Failed because selection contains graphics which are read only."},
    {28941, "You cannot add entities to a Layer which is not Editable."},
    {28958, "You have Keep Length checked. Do you want to uncheck it?"},
    // Local menu items: part 1 is the item's text.
    {37000, "Keep the foot of the line on the picked segment\nLimit to segment"},
    {37006, "Close the multiline back to its first point\nClose"},
    {37019, "End the multiline here\nFinish"},
    {37020, "Take back the last point of the multiline\nOne Step Back"},
    {37043, "Keep the length of the picked line\nKeep length"},
};

} // namespace

void RegisterToolStrings() {
    static const bool registered = [] {
        platform::RegisterStringResources(kToolStringModule, kToolStrings, std::size(kToolStrings));
        return true;
    }();
    (void)registered;
}

std::string LoadToolString(unsigned id) {
    RegisterToolStrings();
    return platform::LoadStringText(kToolStringModule, id);
}

std::string StringPart(const std::string& text, int part) {
    if (text.find('\n') == std::string::npos)
        return text;
    size_t begin = 0;
    for (int i = 0; i < part; ++i) {
        const size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            return std::string();
        begin = end + 1;
    }
    const size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}
