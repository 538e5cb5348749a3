// Autosave files at start-up. Each drawing that autosaves keeps one file "~kd<n>.asv" in the
// autosave folder and one key in the settings section [AutoSave]: the file's path, with the
// drawing's path (or "*" and its title for an untitled drawing) as the value. Start-up reopens the
// drawings whose editor is gone and clears what is left of the section. Several editors share the
// section: an entry whose autosave file another running editor holds (AutosaveLock) is left alone,
// and only files inside the autosave folder with the name of an autosave file are ever deleted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Document/AutosaveLock.h"

struct AutosaveEntry {
    std::string path; // the autosave file
    std::string name; // the drawing's path, or "*" and its title
};

// "~kd" + digits + ".asv", without regard to case.
bool IsAutosaveFileName(const std::string& name);
// The path names an autosave file directly inside the folder.
bool IsInAutosaveFolder(const std::string& path, const std::string& folder);

// The section's entries in file order, read through the engine's settings reader.
std::vector<AutosaveEntry> ReadAutosaveEntries(const std::string& settingsPath, const char* section);

// Reopens one autosave file under its recorded name; on success the function keeps the lock (the
// drawing now owns the file and removes it when it is saved or closed). Throws or answers false
// with a reason on failure.
using ReopenAutosave = std::function<bool(const AutosaveEntry& entry, AutosaveLock& lock, std::string& reason)>;

struct RecoveryResult {
    int reopened = 0;
    // "path (name): reason" of each file that could not be reopened; the file and its entry stay.
    std::vector<std::string> failures;
};

// Reopens the drawings listed in the section whose editor is gone, then clears the section of every
// entry that is neither reopened, failed nor another running editor's (deleting their files).
RecoveryResult RecoverAutosaveFiles(const std::string& settingsPath, const char* section,
                                    const std::string& autosaveFolder, const ReopenAutosave& reopen);

// Removes the entries of the section that no running editor holds, deleting their files (only
// autosave files inside the folder); `keep` lists autosave paths to leave as they are. Returns the
// number of entries removed.
int ClearAutosaveList(const std::string& settingsPath, const char* section, const std::string& autosaveFolder,
                      const std::vector<std::string>& keep);
