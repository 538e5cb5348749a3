// The claim of one running editor on an autosave file: an exclusive advisory lock on the file
// "<autosave file>.lock" beside it, held for as long as the autosave file is that editor's. The
// system drops the lock when the process ends, however it ends, so an autosave file whose lock can
// be taken has no living owner and may be recovered; one whose lock is held belongs to another
// editor that is still running and is left alone.
#pragma once

#include <string>

class AutosaveLock {
public:
    AutosaveLock() = default;
    ~AutosaveLock();
    AutosaveLock(AutosaveLock&& other) noexcept;
    AutosaveLock& operator=(AutosaveLock&& other) noexcept;
    AutosaveLock(const AutosaveLock&) = delete;
    AutosaveLock& operator=(const AutosaveLock&) = delete;

    // Takes the lock of the autosave file (a lock held before is let go first); false when another
    // owner holds it or the lock file cannot be made.
    bool Acquire(const std::string& autosavePath);
    bool IsHeld() const { return fd_ >= 0; }
    const std::string& AutosavePath() const { return path_; }
    // Lets go of the lock and removes the lock file.
    void Release();

    static std::string LockPathOf(const std::string& autosavePath);
    // True when an owner other than this lock object holds the file's lock.
    static bool IsHeldByOther(const std::string& autosavePath);

private:
    int fd_ = -1;
    std::string path_;
};
