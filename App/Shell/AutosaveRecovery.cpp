/*
 * Decides which autosave files listed in a settings section are reopened at recovery and which are
 * deleted. RecoverAutosaveFiles locks and reopens each listed file, collects the paths that must
 * survive, and passes them to ClearAutosaveList, which removes the rest. A file is opened or
 * deleted only if IsInAutosaveFolder accepts both its name and its folder, so an edited settings
 * entry cannot lead to some other file.
 */
#include "Shell/AutosaveRecovery.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Common/PathUtilities.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {

// Resolves links and dots so that two spellings of a folder compare equal, even if its last parts
// do not exist. Trailing slashes go, except for the root; an error gives an empty string, which
// IsInAutosaveFolder rejects.
std::string CanonicalFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(platform::NormalizePath(folder), error);
    if (error)
        return {};
    std::string text = canonical.generic_string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool Kept(const std::vector<std::string>& keep, const std::string& path) {
    return std::find(keep.begin(), keep.end(), path) != keep.end();
}

} // namespace

// Accepts ~kd, at least one digit and .asv, in either case. For ~KD12.ASV the size is 9 and the
// dot is at 5, so positions 3 and 4 must be digits.
bool IsAutosaveFileName(const std::string& name) {
    if (name.size() < 8)
        return false;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    if (name[0] != '~' || lower(name[1]) != 'k' || lower(name[2]) != 'd')
        return false;
    const std::size_t dot = name.size() - 4;
    if (name[dot] != '.' || lower(name[dot + 1]) != 'a' || lower(name[dot + 2]) != 's' || lower(name[dot + 3]) != 'v')
        return false;
    for (std::size_t i = 3; i < dot; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return dot > 3;
}

// The file must lie directly in the folder; relative paths and subfolders are refused.
bool IsInAutosaveFolder(const std::string& path, const std::string& folder) {
    const std::string normal = platform::NormalizePath(path);
    if (IsRelativePath(normal) || !IsAutosaveFileName(GetFileNamePart(normal)))
        return false;
    const std::string own = CanonicalFolder(GetFolderPart(normal));
    const std::string wanted = CanonicalFolder(folder);
    return !own.empty() && own == wanted;
}

std::vector<AutosaveEntry> ReadAutosaveEntries(const std::string& settingsPath, const char* section) {
    std::vector<AutosaveEntry> entries;
    char* buffer = GetIniBuffer(settingsPath.c_str());
    if (buffer == nullptr)
        return entries;
    char* cursor = buffer;
    if (IniSeekForwardToSection(&cursor, section)) {
        char key[256];
        char value[256];
        // The key is the file's path and the value is the drawing's name.
        while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value))
            entries.push_back({key, value});
    }
    KDDBDispose(buffer);
    return entries;
}

RecoveryResult RecoverAutosaveFiles(const std::string& settingsPath, const char* section,
                                    const std::string& autosaveFolder, const ReopenAutosave& reopen) {
    RecoveryResult result;
    std::vector<std::string> keep;
    for (const AutosaveEntry& entry : ReadAutosaveEntries(settingsPath, section)) {
        if (!IsInAutosaveFolder(entry.path, autosaveFolder) || !FileExists(entry.path))
            continue; // nothing to reopen: the clearing below removes the entry
        AutosaveLock lock;
        if (!lock.Acquire(entry.path)) {
            keep.push_back(entry.path); // another editor that runs owns it
            continue;
        }
        std::string reason;
        bool opened = false;
        try {
            opened = reopen && reopen(entry, lock, reason);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = "unknown error";
        }
        // Kept whether or not the reopening worked: a failed file has to survive the clearing so
        // that it can be tried again.
        keep.push_back(entry.path);
        if (opened) {
            ++result.reopened;
            continue; // the drawing owns the file and its entry now
        }
        lock.Release();
        result.failures.push_back(entry.path + " (" + entry.name + ")" + (reason.empty() ? "" : ": " + reason));
    }
    ClearAutosaveList(settingsPath, section, autosaveFolder, keep);
    return result;
}

// Answers the number of entries removed, not of files. An entry pointing outside the autosave
// folder loses its line, but its file stays.
int ClearAutosaveList(const std::string& settingsPath, const char* section, const std::string& autosaveFolder,
                      const std::vector<std::string>& keep) {
    int removed = 0;
    for (const AutosaveEntry& entry : ReadAutosaveEntries(settingsPath, section)) {
        if (Kept(keep, entry.path))
            continue;
        const bool ours = IsInAutosaveFolder(entry.path, autosaveFolder);
        // A file locked by another editor keeps both its entry and its contents.
        if (ours && AutosaveLock::IsHeldByOther(entry.path))
            continue;
        if (ours)
            ::unlink(platform::NormalizePath(entry.path).c_str());
        // The null value deletes the key; the list was read in full beforehand, so the loop is not
        // disturbed.
        if (platform::ProfileWriteString(settingsPath, section, entry.path.c_str(), nullptr))
            ++removed;
    }
    if (platform::ProfileGetKeys(settingsPath, section).empty())
        platform::ProfileDeleteSection(settingsPath, section);
    return removed;
}
