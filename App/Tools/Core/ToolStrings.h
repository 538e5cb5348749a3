// The texts of the interaction core (prompts, questions, local menu items, the Undo and Redo items),
// registered once in the editor's string table (module "KDW32") beside the command strings.
#pragma once

#include <string>

inline constexpr char kToolStringModule[] = "KDW32";

void RegisterToolStrings();
// The whole string of that id (registering the core's texts first); empty when there is none.
std::string LoadToolString(unsigned id);
// Part n of a string whose parts are separated by line breaks (the whole string when it has none).
std::string StringPart(const std::string& text, int part);
