// The editor's resources: strings, menus, accelerator tables and the default settings text, all
// C++ tables registered under the module "KDW32".
#pragma once

#include <cstdint>
#include <span>

namespace ui {
struct AccelTable;
struct MenuTemplate;
} // namespace ui

namespace kdw {

// Registers every resource of the editor and makes "KDW32" the program's module (once per process).
void RegisterResources();

void RegisterStrings();
void RegisterCommandStrings();
void RegisterMenus();
void RegisterAccelerators();
void RegisterDefaultSettings();
void RegisterDialogs();

// An edit-bar field descriptor (RCDATA 1001-1052): width in characters (also the text limit),
// lockable flag, lock-group letter (0 none) and label.
struct EditBarFieldDescriptor {
    unsigned id;
    uint16_t width;
    uint16_t lockable;
    char group;
    const char* label;
};
// The descriptor of that id, or null.
const EditBarFieldDescriptor* FindEditBarField(unsigned id);

// The tables as they are registered.
std::span<const ui::MenuTemplate> Menus();
std::span<const ui::AccelTable> AcceleratorTables();

} // namespace kdw
