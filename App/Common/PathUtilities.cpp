/*
 * Takes paths apart, joins them and resolves them as text, and makes folders and tests files
 * through system calls. Most functions first pass their input through the platform's
 * normalization, so the later steps need to look for '/' alone. Relative paths are resolved
 * against the program folder, not the current one, and the joining, naming and relative-path
 * functions all rest on that one rule.
 */
#include "Common/PathUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string Normalized(const std::string& path) {
    return platform::NormalizePath(path);
}

} // namespace

int IsRelativePath(const std::string& path) {
    if (path.empty())
        return 1;
    if (IsSeparator(path[0]))
        return 0;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return 0;
    return 1;
}

std::size_t GetFileNameOffset(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\:");
    return last == std::string::npos ? 0 : last + 1;
}

std::string GetFolderPart(const std::string& path) {
    const std::string normal = Normalized(path);
    std::size_t end = GetFileNameOffset(normal);
    // The separator goes unless it is the root or follows a colon: "/a/b.kdw" has its name at 3,
    // so the end moves back to 2 and gives "/a", while "c:/x" keeps "c:/".
    if (end > 0 && normal[end - 1] == '/' && end - 1 > 0 && normal[end - 2] != ':')
        --end;
    return normal.substr(0, end);
}

std::string GetFileNamePart(const std::string& path) {
    return Normalized(path).substr(GetFileNameOffset(path));
}

std::string GetPathExtension(const std::string& path) {
    const std::string name = GetFileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void SetPathExtension(std::string& path, const char* extension) {
    path = Normalized(path);
    // Searching for the dot together with the separators keeps a dot in a folder name from being
    // taken for the extension: "/a.b/plan" stops at the slash, so a new dot is appended.
    const std::size_t mark = path.find_last_of("./:");
    if (mark != std::string::npos && path[mark] == '.')
        path.resize(mark + 1);
    else
        path += '.';
    if (extension != nullptr) {
        std::string ext = extension;
        if (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        path += ext;
    }
}

std::string GetProgramFolder() {
    std::string folder = platform::ProgramFolder();
    // The size test leaves a lone "/" standing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void MakeAbsolutePath(std::string& path) {
    path = Normalized(path);
    if (!IsRelativePath(path))
        return;
    const std::string program = GetProgramFolder();
    // With the program folder "/opt/kd", "../lib" becomes "/opt/kd/../lib", its dots left
    // unresolved, and "./lib" loses its first dot and becomes "/opt/kd/lib".
    if ((path.size() >= 2 && path[1] == '.') || path.empty() || path[0] != '.')
        path = path.empty() ? program : program + "/" + path;
    else
        path = program + path.substr(1);
}

std::string JoinPath(const std::string& folder, const std::string& name, bool makeAbsolute) {
    std::string result = Normalized(folder);
    if (makeAbsolute)
        MakeAbsolutePath(result);
    // An empty folder gets no separator, since that would turn a relative name into one at the
    // root.
    if (!result.empty() && result.back() != '/' && result.back() != ':')
        result += '/';
    return result + Normalized(name);
}

std::string JoinPathIfRelative(const std::string& folder, const std::string& name, bool makeAbsolute) {
    if (IsRelativePath(name))
        return JoinPath(folder, name, makeAbsolute);
    return Normalized(name);
}

std::string MakeUniqueFileName(const std::string& folder, const std::string& prefix, const std::string& extension) {
    const std::string stem = prefix.substr(0, 3);
    // Prefix "plan" and extension "kdw" try "pla0.kdw", then "pla1.kdw" and so on. A candidate
    // whose existence cannot be determined is passed over like a taken one. Nothing is created
    // here, so the name is not reserved for the caller.
    for (int n = 0; n < 32000; ++n) {
        const std::string candidate = JoinPath(folder, stem + std::to_string(n) + "." + extension, true);
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) && !error)
            return candidate;
    }
    return {};
}

std::string MakeRelativePath(const std::string& base, const std::string& path) {
    namespace fs = std::filesystem;
    std::string absoluteBase = Normalized(base);
    std::string absolutePath = Normalized(path);
    MakeAbsolutePath(absoluteBase);
    MakeAbsolutePath(absolutePath);
    const fs::path from = fs::path(absoluteBase).lexically_normal();
    const fs::path to = fs::path(absolutePath).lexically_normal();
    // Paths that share nothing but the root stay as they are.
    auto fromIt = from.begin();
    auto toIt = to.begin();
    int common = 0;
    for (; fromIt != from.end() && toIt != to.end() && *fromIt == *toIt; ++fromIt, ++toIt)
        ++common;
    // The root counts as one common element, so "/opt/kd" and "/home/x" stop at 1 and the path is
    // returned unresolved; "/opt/kd" and "/opt/lib/a" reach 2 and give "../lib/a".
    if (common <= 1)
        return Normalized(path);
    std::string relative = to.lexically_relative(from).generic_string();
    if (relative.empty() || relative == ".")
        return ".";
    if (relative.rfind("..", 0) != 0)
        relative = "./" + relative;
    return relative;
}

std::string MakePathRelativeToProgram(const std::string& path, bool isFile) {
    if (isFile)
        return MakeRelativePath(GetProgramFolder(), path);
    // The made-up name "1.1" gives GetFolderPart a last part to cut off. With the program folder
    // "/opt/kd", "lib" goes through "./lib/1.1" to "./lib"; without it the folder's own name would
    // be lost.
    return GetFolderPart(MakeRelativePath(GetProgramFolder(), JoinPath(path, "1.1", true)));
}

int CreateFolderPath(const std::string& path) {
    std::string normal = Normalized(path);
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    if (normal.empty())
        return 0;
    // The deepest level that can be made, then the cut levels again, one at a time.
    std::string made = normal;
    std::size_t cut = 0;
    // For "/a/b/c" where only "/a" exists, the first attempt fails, "/a/b" is made and cut is 1.
    // When the whole path exists, each attempt fails up to the root and the answer is 0.
    while (::mkdir(made.c_str(), 0777) != 0) {
        const std::size_t slash = made.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return 0;
        made.resize(slash);
        ++cut;
    }
    while (cut-- > 0) {
        // The search starts one past the separator that follows the made part, so it finds the end
        // of the next level; at the last level it finds none and substr takes the whole path.
        const std::size_t next = normal.find('/', made.size() + 1);
        made = normal.substr(0, next);
        if (::mkdir(made.c_str(), 0777) != 0)
            return 0;
    }
    return 1;
}

int ChangeDriveAndFolder(const std::string& path) {
    return ::chdir(Normalized(path).c_str()) == 0 ? 1 : 0;
}

int IsFileReadOnly(const std::string& path) {
    const std::string normal = Normalized(path);
    // A missing file answers 0 here; without this test the failed write check below would report
    // it as read-only.
    if (::access(normal.c_str(), F_OK) != 0)
        return 0;
    return ::access(normal.c_str(), W_OK) != 0 ? 1 : 0;
}
