/*
 * Names a command for the user and shows an information box built around that name. The name comes
 * from the command's resource string first and from the menu templates second, where menu notation
 * has to be stripped. A separate test tells whether an id stands in the menus or accelerator
 * tables; it builds its set of ids once, while names are looked up afresh on each call.
 */
#include "Common/NotAvailable.h"

#include <set>

#include "platform/HostServices.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"

namespace {

// The first matching item in table order wins; pop-up entries and items without text are passed
// over, and no match gives an empty string.
std::string MenuText(unsigned id) {
    for (const ui::MenuTemplate& menu : kdw::Menus()) {
        for (const ui::MenuItem& item : menu.items) {
            if (item.id == id && item.text != nullptr && (item.flags & ui::kMfPopup) == 0)
                return item.text;
        }
    }
    return {};
}

} // namespace

std::string CommandDisplayName(unsigned id) {
    std::string name = ui::ResStringPart(ui::LoadResString(id), 1);
    if (!name.empty())
        return name;
    const std::string text = MenuText(id);
    // A text such as "&Save As...\tF12" becomes "Save As": the tab ends the copy, the ampersand is
    // skipped and the loops below trim dots and spaces.
    for (const char c : text) {
        if (c == '\t')
            break;
        if (c != '&')
            name += c;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    return name.empty() ? "This command" : name;
}

void ShowNotAvailable(const std::string& name) {
    const std::string text = ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsNotAvailable), {name});
    platform::Host().MessageBox(text, ui::LoadResString(kdw::kIdsNotAvailableCaption),
                                platform::kMbOk | platform::kMbIconInformation);
}

void ShowCommandNotAvailable(unsigned id) {
    ShowNotAvailable(CommandDisplayName(id));
}

bool IsMenuCommand(unsigned id) {
    // Filled on the first call and kept for the rest of the run.
    static const std::set<unsigned> commands = [] {
        std::set<unsigned> ids;
        for (const ui::MenuTemplate& menu : kdw::Menus()) {
            for (const ui::MenuItem& item : menu.items) {
                if (item.id != 0 && (item.flags & (ui::kMfPopup | ui::kMfSeparator)) == 0)
                    ids.insert(item.id);
            }
        }
        for (const ui::AccelTable& table : kdw::AcceleratorTables()) {
            if (table.id == kdw::kIdrEditBar || table.id == kdw::kIdrEditBarField)
                continue; // the edit bar's own keys
            for (const ui::AccelEntry& entry : table.entries)
                ids.insert(entry.command);
        }
        // Cancel (Esc) with no tool running has nothing to stop: it stays silent.
        ids.erase(kdw::kIdCancel);
        ids.erase(kdw::kIdOleVerbFirst);
        ids.erase(kdw::kIdOleEditLinks);
        return ids;
    }();
    return commands.count(id) != 0;
}
