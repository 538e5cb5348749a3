// The editor's resources: strings, menus, accelerator tables and the default settings text, all
// C++ tables registered under the module "KDW32".
#pragma once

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
void RegisterPaperNames();

// The tables as they are registered.
std::span<const ui::MenuTemplate> Menus();
std::span<const ui::AccelTable> AcceleratorTables();

} // namespace kdw
