// Fuzz target of the profile-file reader and writer: the input is a settings file, and behind it,
// after the separator 0x1F, the section, key and value of one write. Every section and key of the
// file reads; after the write the written key reads back and every other key reads as before. A
// refused write changes nothing.
#include "platform/Profile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

using Name = std::pair<std::string, std::string>; // section and key, lower case

// What a read answers for a key that is not there: no value holds a line feed.
constexpr const char* kMissing = "\n";
using Values = std::map<Name, std::string>;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return text;
}

// Every key of every section with its value; each also read alone.
Values ReadAll(const std::string& file) {
    Values values;
    for (const std::string& section : platform::ProfileGetSections(file)) {
        if (section.find('\0') != std::string::npos) {
            continue; // a name a C string cannot carry
        }
        for (const auto& [key, value] : platform::ProfileGetSection(file, section.c_str())) {
            if (key.find('\0') != std::string::npos) {
                continue;
            }
            values.emplace(Name{Lower(section), Lower(key)}, value);
            Check(platform::ProfileGetString(file, section.c_str(), key.c_str(), kMissing) == value);
        }
    }
    return values;
}

const std::string& File() {
    static const std::string file = [] {
        char folder[] = "/tmp/profile-fuzz-XXXXXX";
        Check(mkdtemp(folder) != nullptr);
        return std::string(folder) + "/fuzz.ini";
    }();
    return file;
}

// The name as the writer takes it: cut at a NUL, without surrounding blanks and tabs.
std::string Trimmed(const std::string& text) {
    std::string cut = text.substr(0, text.find('\0'));
    size_t first = cut.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return cut.substr(first, cut.find_last_not_of(" \t") - first + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = File();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string write[3] = {"Fuzz", "Key", "Value"};
    for (int i = 2; i >= 0; --i) {
        size_t cut = text.rfind('\x1F');
        if (cut == std::string::npos) {
            break;
        }
        write[i] = text.substr(cut + 1);
        text.resize(cut);
    }
    for (std::string& part : write) {
        part = part.substr(0, part.find('\0'));
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    Check(out != nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);

    const Values before = ReadAll(file);
    const bool written = platform::ProfileWriteString(file, write[0].c_str(), write[1].c_str(), write[2].c_str());
    const Values after = ReadAll(file);
    const Name target{Lower(Trimmed(write[0])), Lower(Trimmed(write[1]))};
    if (!written) {
        Check(after == before);
    } else {
        Check(platform::ProfileGetString(file, write[0].c_str(), write[1].c_str(), kMissing) != kMissing);
        for (const auto& [name, value] : before) {
            if (name == target) {
                continue;
            }
            auto found = after.find(name);
            Check(found != after.end() && found->second == value);
        }
    }
    std::remove(file.c_str());
    return 0;
}
