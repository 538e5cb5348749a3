// Resources as data: dialog templates, menus and accelerator tables are static C++ tables that each
// module registers under its name (next to its strings, which live in PlatformBase's string
// tables). Lookups go along the resource chain, as the class library's resource search does: the
// program's own module first, then every extension library that joined the chain, in the order
// they joined, then the framework's own resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ui {

// The framework's own module name (its prompts and standard strings).
inline constexpr const char kFrameworkModule[] = "PlatformUi";

// ---- dialog templates ----

// One control: id, window class ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", or a
// class registered with RegisterControlClass), text, style bits (window and class styles) and the
// rectangle in dialog units.
struct DialogItem {
    int id;
    const char* className;
    const char* text;
    uint32_t style;
    int x, y, cx, cy;
};

struct DialogTemplate {
    unsigned id;      // the resource id (0 for a template known only by name)
    const char* name; // a template that is found by name, or null
    uint32_t style;
    int x, y, cx, cy; // in dialog units; cx, cy the client size
    const char* caption;
    const char* fontFace; // "MS Sans Serif"
    int fontSize;         // points
    std::span<const DialogItem> items;
};

// ---- menus ----

inline constexpr uint16_t kMfGrayed = 0x0001;
inline constexpr uint16_t kMfChecked = 0x0008;
inline constexpr uint16_t kMfPopup = 0x0010;
inline constexpr uint16_t kMfEnd = 0x0080; // the last item of its level
inline constexpr uint16_t kMfSeparator = 0x0800;

// Items in the order of the menu; a popup's items follow it, and the last item of each level
// carries kMfEnd (a popup that ends its level carries kMfPopup | kMfEnd and is followed by its own
// items). A command's text may carry a tab and the shortcut shown ("&New...\tCtrl+N").
struct MenuItem {
    uint16_t flags;
    unsigned id;
    const char* text;
};

struct MenuTemplate {
    unsigned id;
    std::span<const MenuItem> items;
};

// ---- accelerator tables ----

inline constexpr uint8_t kFVirtKey = 0x01;
inline constexpr uint8_t kFShift = 0x04;
inline constexpr uint8_t kFControl = 0x08;
inline constexpr uint8_t kFAlt = 0x10;

// A virtual key (with kFVirtKey) or a character code, the modifiers, the command.
struct AccelEntry {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
};

struct AccelTable {
    unsigned id;
    std::span<const AccelEntry> entries;
};

// ---- registration (the tables are not copied: they must outlive every lookup) ----

void RegisterDialogTemplate(const char* module, const DialogTemplate& dialog);
void RegisterMenu(const char* module, const MenuTemplate& menu);
void RegisterAccelTable(const char* module, const AccelTable& table);

// ---- the resource chain ----

// The program's module, searched first ("KDW32").
void SetProgramModule(const char* module);
// Adds an extension library to the chain; false when it is already there.
bool AddResourceModule(const char* module);
bool IsResourceModule(const char* module);
// The modules in search order.
std::vector<std::string> ResourceChain();

const DialogTemplate* FindDialogTemplate(unsigned id);
const DialogTemplate* FindDialogTemplate(const char* name);
const MenuTemplate* FindMenu(unsigned id);
const AccelTable* FindAccelTable(unsigned id);
// The string of the id from the first module of the chain that has it; empty when none has.
std::string LoadResString(unsigned id);
bool LoadResString(unsigned id, std::string& text);
// The part `index` of a string whose parts are separated by line breaks; empty when it has none.
std::string ResStringPart(const std::string& text, int index);
// Data resources (icons, bitmaps: the bytes of an image file) along the chain.
bool FindResourceData(const char* type, const char* name, const void** data, std::size_t* size);

} // namespace ui
