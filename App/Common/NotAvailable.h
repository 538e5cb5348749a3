// What the user meets where a command of the menus or keys is not built yet: a clear message,
// never silence.
#pragma once

#include <string>

// The command's name for messages: the tool-tip part of its string, else its menu text without
// the mnemonic, the shortcut and the dots.
std::string CommandDisplayName(unsigned id);
// "<name> is not available yet."
void ShowNotAvailable(const std::string& name);
void ShowCommandNotAvailable(unsigned id);
// The command appears in the editor's menus or keys (and so must answer when chosen); the object
// commands of embedded objects are not among them: they stay disabled.
bool IsMenuCommand(unsigned id);
