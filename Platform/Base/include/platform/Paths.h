#pragma once
// File paths: separators, case-blind lookup, the program folder and the temporary folder.

#include <string>

namespace platform {

// Turns every backslash into '/'.
std::string NormalizePath(const std::string& path);

// Finds an existing file or folder whose path matches `path` (after NormalizePath) ignoring the case
// of each component; an exact match of a component is preferred. Returns the path as it exists on
// disk, or an empty string when nothing matches.
std::string FindFileCaseBlind(const std::string& path);

// The path to use for `path`: the existing file found case-blind, else the normalised path.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);

// Folder part of a path with its trailing '/' ("a/b/c.txt" -> "a/b/"; "" when there is none).
std::string FolderOf(const std::string& path);

// Joins a folder and a name with exactly one '/' between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// Folder of the running executable, ending in '/'. SetProgramFolder replaces it (tests); an empty
// string returns to the executable's folder.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Folder for temporary files ($TMPDIR or /tmp), ending in '/'.
std::string TempFolder();

} // namespace platform
