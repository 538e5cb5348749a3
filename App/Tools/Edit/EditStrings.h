// The texts of the editing tools: undo captions, prompts, messages and local-menu items, in the
// tools' string module beside the interaction core's own.
#pragma once

#include <string>

void RegisterEditToolStrings();
// Part n of the string (the whole string without a line break); registers the texts first.
std::string EditString(unsigned id, int part);
