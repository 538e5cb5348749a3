// The editor's resources: strings, menus, accelerator tables and the default settings text, all
// C++ tables registered under the module "KDW32".
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
void RegisterBitmaps();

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

// One button of a built-in tool bar: type (kind in the low 4 bits: 0 picture, 1 text, 2 control,
// 15 separator; 0x10 toggle, 0x20 radio group, 0x40 fly-out), state (0x01 checked, 0x02
// indeterminate, 0x04 disabled, 0x08 pressed), command id, value, image number, image name.
struct ToolButtonRecord {
    uint8_t type;
    uint8_t state;
    int command;
    int value;
    int image;
    const char* name = "";
};
// A built-in tool bar: name, index (window id 59424 + index), dock side, buttons.
struct ToolBarRecord {
    const char* name;
    int index;
    int side;
    std::span<const ToolButtonRecord> buttons;
};
std::span<const ToolBarRecord> ToolBarLayout();
// The image number of a name (without regard to case), 0 when the list has none; the name of an
// image number.
int FindImageName(const std::string& name);
std::string ImageName(int image);

// A line of the splash window's text resource (3999): text (with %1 to %9 inserts), face, style
// letters ("B" bold, "I" italic, "l" "r" "c" horizontal, "t" "b" "s" vertical alignment), the
// largest cell height in pixels, colour and reference point.
struct SplashTextRecord {
    const char* text;
    const char* face;
    const char* letters;
    int16_t height;
    uint8_t red, green, blue;
    int16_t x, y;
};
// The records of a text resource; empty when there is none of that id.
std::span<const SplashTextRecord> SplashTextItems(unsigned id);

// The tables as they are registered.
std::span<const ui::MenuTemplate> Menus();
std::span<const ui::AccelTable> AcceleratorTables();

} // namespace kdw
