#pragma once
// Profile files ("INI" files) with the private-profile semantics: [section] headers and key=value
// lines; sections and keys are compared without regard to case; keys and values are trimmed of
// blanks, and a value enclosed in matching quotes loses them. Lines that are not understood
// (comments, duplicate keys, odd lines) are kept byte for byte when the file is rewritten. Every
// write goes to the file at once (a temporary file in the same folder renamed over it).

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Value of [section] key, or `def` (null = "") when the section, the key or the file is missing.
std::string ProfileGetString(const std::string& file, const char* section, const char* key, const char* def);

// Value as a decimal integer (leading sign and digits; anything else gives 0); `def` when missing
// or empty.
int ProfileGetInt(const std::string& file, const char* section, const char* key, int def);

// Writes [section] key=value. A null value deletes the key; a null key deletes the section; a null
// section only flushes (nothing is cached, so it does nothing). Returns false when the file cannot
// be written or a name or value would break the file's structure (line breaks, '=' in a key, ']'
// in a section name).
bool ProfileWriteString(const std::string& file, const char* section, const char* key, const char* value);
// Writes every key=value of the section in one rewrite of the file, as ProfileWriteString would one
// after another; false (and nothing written) when the file cannot be written or a key or value is
// refused.
bool ProfileWriteStrings(const std::string& file, const char* section,
                         const std::vector<std::pair<std::string, std::string>>& pairs);
bool ProfileDeleteSection(const std::string& file, const char* section);

// Keys of the section in file order (each once), or empty.
std::vector<std::string> ProfileGetKeys(const std::string& file, const char* section);
// Key/value pairs of the section in file order (first occurrence of each key).
std::vector<std::pair<std::string, std::string>> ProfileGetSection(const std::string& file,
                                                                   const char* section);
// Section names in file order (each once).
std::vector<std::string> ProfileGetSections(const std::string& file);

} // namespace platform
