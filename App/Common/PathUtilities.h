// Paths of files and folders. Paths from settings and files may use backslashes: every function
// takes '/' and '\' as separators and answers paths with '/'. A path is absolute when it begins with
// a separator (or a drive letter and a colon, which a Linux path never has). Results are new strings;
// nothing here reports errors but through its result.
#pragma once

#include <string>

// 1 unless the path begins with a separator or a letter and a colon; an empty path is relative.
int IsRelativePath(const std::string& path);
// Where the file name starts: after the last separator or colon; 0 for an empty path.
std::size_t GetFileNameOffset(const std::string& path);
// The text before the file name, without its last separator unless that separator follows a colon
// or is the first character ("/plan.kdw" gives "/").
std::string GetFolderPart(const std::string& path);
std::string GetFileNamePart(const std::string& path);
// The text after the last dot of the file name; empty when the name has none.
std::string GetPathExtension(const std::string& path);
// Replaces the extension (a null or empty extension leaves the path ending in its dot).
void SetPathExtension(std::string& path, const char* extension);
// The program folder, without a trailing separator.
std::string GetProgramFolder();
// Resolves a relative path against the program folder ("../lib" is the program folder's "../lib",
// "./lib" and "lib" its "lib", "." the folder itself).
void MakeAbsolutePath(std::string& path);
// Folder and name with one separator between them; the folder made absolute first when asked.
std::string JoinPath(const std::string& folder, const std::string& name, bool makeAbsolute);
std::string JoinPathIfRelative(const std::string& folder, const std::string& name, bool makeAbsolute);
// prefix (its first three characters) + the first free number from 0 + "." + extension in the
// folder; empty after 32,000 names that exist.
std::string MakeUniqueFileName(const std::string& folder, const std::string& prefix, const std::string& extension);
// The path relative to the base folder: "./sub/file" below it, "../other/file" beside it, the path
// itself when they share nothing but the root.
std::string MakeRelativePath(const std::string& base, const std::string& path);
// A file's path (isFile) or a folder relative to the program folder.
std::string MakePathRelativeToProgram(const std::string& path, bool isFile);
// Makes the folder and every missing level above it; 1 when the last level was made (0 when the
// whole path exists already or a level cannot be made).
int CreateFolderPath(const std::string& path);
// Makes the folder the current one; 1 on success.
int ChangeDriveAndFolder(const std::string& path);
// 1 when the file exists and cannot be opened for writing.
int IsFileReadOnly(const std::string& path);
