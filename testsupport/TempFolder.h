// A temporary folder for a test's files, removed with everything in it when the test ends.
#pragma once

#include "platform/Paths.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kdwtest {

// Owns one folder on disk from construction to destruction; files still needed afterwards must be
// copied out first.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = platform::TempFolder() + "kddbtables.XXXXXX";
        // mkdtemp creates the folder and writes its unique name over the six X in place, so
        // pattern then holds the real path. On failure path_ stays empty, and the destructor
        // removes nothing.
        if (mkdtemp(pattern.data())) {
            path_ = pattern + "/";
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would delete the same folder a second time, or while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const { return ReadFile(File(name)); }

    static std::string ReadFile(const std::string& path) {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

} // namespace kdwtest
