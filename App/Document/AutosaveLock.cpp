/*
 * Claims an autosave file through a flock on a companion file and tests whether someone else has
 * such a claim. The descriptor carries the lock, so the object owns it alone and moves hand it
 * over. Acquiring and move assignment first release what was held, and destruction releases the
 * rest.
 */
#include "Document/AutosaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

AutosaveLock::~AutosaveLock() {
    Release();
}

// The source is left with -1, so its destructor neither unlinks nor closes what now belongs here.
AutosaveLock::AutosaveLock(AutosaveLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

AutosaveLock& AutosaveLock::operator=(AutosaveLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

std::string AutosaveLock::LockPathOf(const std::string& autosavePath) {
    return autosavePath + ".lock";
}

bool AutosaveLock::Acquire(const std::string& autosavePath) {
    Release();
    const std::string lockPath = LockPathOf(autosavePath);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = autosavePath;
    return true;
}

void AutosaveLock::Release() {
    // Makes a second call harmless.
    if (fd_ < 0)
        return;
    ::unlink(LockPathOf(path_).c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool AutosaveLock::IsHeldByOther(const std::string& autosavePath) {
    const int fd = ::open(LockPathOf(autosavePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no lock file: nobody claims the autosave file
    int result;
    do {
        // A shared request fails against an exclusive lock, yet two such probes do not block each
        // other.
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
