/*
 * Supports loading and saving of documents with file tests, error texts, dialog filters and a copy
 * that replaces its target in one step. The copy writes to a temporary file in the target's own
 * folder, flushes it and then renames it. Failures come back as results, not exceptions or
 * messages, and removal reports nothing at all. Paths are normalized before use except in the
 * flush function, which opens its argument as given.
 */
#include "Document/DocSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Common/PathUtilities.h"
#include "kddb/FileFilter.h"
#include "kddb/Kddb.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

namespace kdoc {

namespace {

constexpr std::size_t kCopyChunk = 16384;

// A filter block of the engine (parts ended by NULs, the whole by two) as "part|part|...|".
std::string FilterText(char* block) {
    // A block holding "Drawings", "*.kdw" and the closing empty part becomes "Drawings|*.kdw|"; a
    // null block gives an empty string.
    std::string text;
    if (block == nullptr)
        return text;
    for (const char* part = block; *part != '\0'; part += std::strlen(part) + 1)
        text += std::string(part) + "|";
    // The block is released here, so the caller must not use it after the call.
    KDDBDispose(block);
    return text;
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated, and a result of 0 counts as failure, which keeps the loop from
// running forever.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(platform::NormalizePath(path), error);
}

bool IsReadOnlyFile(const std::string& path) {
    // FileExists accepts regular files alone, so a folder without write permission is not reported
    // as read-only.
    return FileExists(path) && IsFileReadOnly(path) != 0;
}

bool SamePath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    // The comparison is on text alone: "/a/./Plan.kdw" and "/a/plan.kdw" are the same, but
    // symbolic links are not followed.
    const std::string x =
        std::filesystem::path(platform::NormalizePath(a)).lexically_normal().generic_string();
    const std::string y =
        std::filesystem::path(platform::NormalizePath(b)).lexically_normal().generic_string();
    return x.size() == y.size() && strcasecmp(x.c_str(), y.c_str()) == 0;
}

std::string StorageErrorText(int32_t result) {
    switch (result) {
    case platform::kStorageNotFound:
        return "The file was not found";
    case platform::kStorageAccessDenied:
        return "Access is denied";
    case platform::kStorageInvalidFile:
        return "The file is damaged or is not a drawing";
    case platform::kStorageNoMemory:
        return "There is not enough memory";
    case platform::kStorageWriteFault:
        return "The file could not be written";
    case platform::kStorageSeekError:
        return "The file could not be positioned";
    default:
        return "The storage reported an error";
    }
}

std::string OpenFilter(App* app) {
    return FilterText(AppGetFileFilter(app, 1, "All Files (*.*)|*.*|"));
}

std::string SaveFilter(App* app) {
    return FilterText(AppGetFileFilter(app, 0, nullptr));
}

std::string TemporaryPathBeside(const std::string& target) {
    // The process id separates running programs and the counter separates calls within one, across
    // threads too. For "/d/plan.kdw", process 42 and count 0 the result is "/d/.plan.~42-0.kdw".
    static std::atomic<unsigned> counter{0};
    const std::string path = platform::NormalizePath(target);
    const std::string folder = GetFolderPart(path);
    std::string stem = GetFileNamePart(path);
    const std::string extension = GetPathExtension(path);
    if (!extension.empty())
        stem.resize(stem.size() - extension.size() - 1);
    std::string name = "." + stem + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (!extension.empty())
        name += "." + extension;
    return folder.empty() ? name : JoinPath(folder, name, false);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove(platform::NormalizePath(path), ignored);
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close stands first so that it runs even when fsync failed.
    return ::close(fd) == 0 && ok;
}

bool CopyFileSafely(const std::string& source, const std::string& target, bool failHalfWay) {
    const std::string from = platform::NormalizePath(source);
    const std::string to = platform::NormalizePath(target);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // Lying in the target's folder, the temporary file is normally on the same file system, which
    // rename needs.
    const std::string temp = TemporaryPathBeside(to);
    // O_EXCL makes the call fail if the name exists, so no other file is overwritten.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(kCopyChunk);
    bool ok = true;
    bool first = true;
    for (;;) {
        // A file of 40000 bytes comes in as 16384, 16384 and 7232 bytes, then 0 ends the loop. An
        // empty file ends at once, before failHalfWay can act.
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
        if (failHalfWay && first) {
            ok = false; // the disk ran full after the first chunk
            break;
        }
        first = false;
    }
    // The calls stand left of the && so that they run after a failed copy too; otherwise the
    // descriptor would stay open.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    // The rename waits until the data is flushed and closed, so a failure up to here leaves the
    // old target untouched.
    if (ok)
        ok = ::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace kdoc
