// The settings file KDW30.INI in the program folder and the default text it is made from.
#pragma once

#include <string>

// The settings file's path: the program folder's "KDW30.INI" (an existing file of that name in
// another case is taken as it is).
std::string SettingsFilePath();

// Writes the built-in default text (resource "INI_FILE") to the path through a temporary file in the
// same folder; 1 when written, 0 when the resource is missing or damaged or the file cannot be
// written (nothing is left behind then).
int CreateSettingsFile(const std::string& path);

// The default text as the resource holds it (empty when the resource is missing or damaged).
std::string DefaultSettingsText();
