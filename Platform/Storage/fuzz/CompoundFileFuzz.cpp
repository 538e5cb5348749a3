// Fuzz target of the compound-file reader: the input is opened as a compound file; every stream of
// every storage is read to its end; then the file is changed, written and read again, and must hold
// the same elements with the same stream contents.
#include "platform/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every element opens by the name the list gives (names Windows-1252 cannot spell included).
// Name, kind and content of every element, depth first.
void Collect(platform::Storage& storage, const std::string& prefix, std::vector<std::string>* out) {
    for (const platform::ElementInfo& info : storage.EnumElements()) {
        std::string path = prefix + "/";
        for (char16_t unit : info.storedName) {
            path += static_cast<char>(unit & 0xFF);
            path += static_cast<char>(unit >> 8);
        }
        if (info.type == platform::ElementType::Storage) {
            std::unique_ptr<platform::Storage> child;
            if (storage.OpenStorage(info.storedName, &child) != platform::kStorageOk)
                std::abort();
            out->push_back("D" + path);
            Collect(*child, path, out);
            continue;
        }
        std::unique_ptr<platform::Stream> stream;
        if (storage.OpenStream(info.storedName, &stream) != platform::kStorageOk)
            std::abort();
        std::string content;
        char buffer[4096];
        uint32_t done = 0;
        while (stream->Read(buffer, sizeof buffer, &done) >= 0 && done > 0)
            content.append(buffer, done);
        if (content.size() != info.size)
            std::abort();
        out->push_back("F" + path + "=" + content);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<platform::CompoundFile> file;
    if (platform::CompoundFile::OpenFromMemory(bytes, false, &file) != platform::kStorageOk)
        return 0;
    std::vector<std::string> before;
    Collect(file->Root(), "", &before);

    std::unique_ptr<platform::Stream> added;
    if (file->Root().CreateStream("Added", true, &added) == platform::kStorageOk) {
        uint32_t done = 0;
        added->Write("added", 5, &done);
    }
    added.reset();
    std::vector<std::string> changed;
    Collect(file->Root(), "", &changed);

    std::vector<uint8_t> image;
    if (file->ToBytes(&image) != platform::kStorageOk)
        std::abort();
    std::unique_ptr<platform::CompoundFile> again;
    if (platform::CompoundFile::OpenFromMemory(image, true, &again) != platform::kStorageOk)
        std::abort();
    std::vector<std::string> after;
    Collect(again->Root(), "", &after);
    if (after != changed)
        std::abort();
    return 0;
}
