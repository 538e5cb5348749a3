/*
 * Keeps the settings file's location and writes its first contents from a default text held as a
 * program resource. The resource starts with a four-byte length, which is checked against the real
 * size before the text is taken. The new file is written beside its target, flushed to disk and
 * then renamed over it, so a reader finds either the former file or the complete new one.
 */
#include "Shell/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Paths.h"
#include "platform/Resources.h"
#include "Resources/ResourceIds.h"

std::string SettingsFilePath() {
    return platform::ResolvePath(platform::JoinPath(platform::ProgramFolder(), "KDW30.INI"));
}

std::string DefaultSettingsText() {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!platform::FindDataResource(kdw::kModule, "RCDATA", "INI_FILE", &data, &size) || size < 4)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The length is stored low byte first: 10 01 00 00 in hexadecimal gives 272. The top byte is
    // widened before its shift because 128 or more shifted by 24 does not fit an int.
    const uint32_t count = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    if (count > size - 4)
        return {}; // the count says more than the resource holds
    return std::string(reinterpret_cast<const char*>(bytes + 4), count);
}

int CreateSettingsFile(const std::string& path) {
    const std::string text = DefaultSettingsText();
    if (text.empty())
        return 0;
    // It must lie in the target's folder because a rename cannot cross file systems. mkstemp
    // writes the chosen name over the X letters in place.
    std::string temp = platform::FolderOf(path) + ".KDW30.INI.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return 0;
    // mkstemp opens the file for its owner alone; 0644 lets other users read the settings too.
    bool ok = fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(wrote);
    }
    // fsync and close stand left of the && so that they run even after a failed write: the
    // descriptor is closed on each path, and a late disk error still stops the rename.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok ? 1 : 0;
}
