/*
 * Makes a uniquely named folder when constructed and deletes it when destroyed, so tests do not
 * meet each other's files. If the folder cannot be made the path stays empty, so a test asks Valid
 * before it writes or reads.
 */
#pragma once
// A temporary folder for a test, removed with everything in it at the end.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Paths.h"

namespace platform::test {

class TestFolder {
public:
    TestFolder() {
        // mkdtemp replaces the six X in place, so it needs a buffer it can write to.
        std::string pattern = platform::TempFolder() + "kdwbase.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern + "/";
    }
    ~TestFolder() {
        if (!path_.empty()) {
            // The overload with an error code reports a failure there; an exception leaving a
            // destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would delete the folder while the other object still uses it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    // The folder, ending in '/'.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

    // Creates missing parent folders and replaces an existing file; binary mode keeps line ends as
    // given.
    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts the top level alone: a subfolder is one entry, whatever it holds.
    int EntryCount() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_))
            ++count;
        return count;
    }

private:
    std::string path_;
};

} // namespace platform::test
