/*
 * Maps paths with backslashes or different letter case onto entries that exist on a case-sensitive
 * file system, and supplies the program and temporary folders. Folders are returned with a
 * trailing slash so that a name can be appended directly, though FolderOf returns an empty string
 * for a bare name. The program folder can be overridden; that setting is shared by all threads
 * under a mutex.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "TextUtil.h"

namespace platform {

namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Set by SetProgramFolder; empty = the executable's folder.
std::string& ProgramFolderOverride() {
    static std::string* folder = new std::string;
    return *folder;
}

// An empty folder becomes "/", the root, so callers for whom empty means something else test for
// it first.
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool Exists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a dangling link counts as an existing entry here, while
    // FileExists follows links and wants a regular file.
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name matches `name` ignoring case (the first in byte order when
// several do), or empty.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return {};
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (textutil::EqualsNoCase(entry->d_name, name))
            matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty())
        return {};
    // readdir promises no order; taking the smallest name makes the choice repeatable.
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

std::string NormalizePath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// An exact match wins; otherwise the path is rebuilt part by part. With data/main.ini on disk,
// "Data\MAIN.INI" becomes "Data/MAIN.INI", then "data/", then "data/main.ini". A part without a
// match ends the search with an empty result, and an entry once chosen is not revisited if a later
// part fails.
std::string FindFileCaseBlind(const std::string& path) {
    const std::string normal = NormalizePath(path);
    if (normal.empty())
        return {};
    if (Exists(normal))
        return normal;
    std::string result = normal.front() == '/' ? "/" : "";
    std::size_t pos = 0;
    while (pos <= normal.size()) {
        std::size_t slash = normal.find('/', pos);
        if (slash == std::string::npos)
            slash = normal.size();
        const std::string component = normal.substr(pos, slash - pos);
        pos = slash + 1;
        // Skips the empty part before a leading slash, which result already holds, and those
        // between doubled slashes.
        if (component.empty())
            continue;
        std::string candidate = result + component;
        if (component != "." && component != ".." && !Exists(candidate)) {
            const std::string entry = FindEntryNoCase(result, component);
            if (entry.empty())
                return {};
            candidate = result + entry;
        }
        result = candidate;
        if (slash < normal.size())
            result += '/';
    }
    return Exists(result) ? result : std::string();
}

std::string ResolvePath(const std::string& path) {
    std::string found = FindFileCaseBlind(path);
    // Falling back to the normalized path gives callers a usable name for a file that is yet to be
    // created.
    return found.empty() ? NormalizePath(path) : found;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderOf(const std::string& path) {
    const std::string normal = NormalizePath(path);
    const std::size_t slash = normal.rfind('/');
    return slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    std::string result = WithTrailingSlash(NormalizePath(folder));
    // Leading separators of the name are dropped, so "data" and "/x.ini" join as "data/x.ini" and
    // an absolute name still lands below the folder.
    std::size_t skip = 0;
    while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\'))
        ++skip;
    return result + name.substr(skip);
}

std::string ProgramFolder() {
    std::lock_guard<std::mutex> lock(FolderMutex());
    const std::string& overridden = ProgramFolderOverride();
    if (!overridden.empty())
        return overridden;
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "./";
    // readlink does not terminate its result, so the string is built from the returned length.
    const std::string exe(buffer.data(), static_cast<std::size_t>(length));
    const std::string folder = FolderOf(exe);
    return folder.empty() ? "./" : folder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(FolderMutex());
    ProgramFolderOverride() = folder.empty() ? std::string() : WithTrailingSlash(NormalizePath(folder));
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return WithTrailingSlash(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
}

} // namespace platform
