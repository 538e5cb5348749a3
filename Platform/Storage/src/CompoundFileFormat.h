// The compound-file image: the in-memory element tree, and reading and writing it as file bytes.
#pragma once

#include "platform/CompoundFile.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::detail {

// One element. The name is kept as the file stores it, so that names this system cannot spell in
// Windows-1252 survive a round trip unchanged.
struct CfbNode {
    std::u16string name;
    ElementType type = ElementType::Stream;
    ClassId classId{};
    uint32_t stateBits = 0;
    uint64_t created = 0;
    uint64_t modified = 0;
    std::vector<uint8_t> data;                      // streams
    std::vector<std::shared_ptr<CfbNode>> children; // storages, in the format's name order
};

// The state that a file's storages and streams share.
struct CfbFile {
    std::string path; // empty for a file in memory
    bool readOnly = false;
    uint16_t sourceVersion = 3;
    std::shared_ptr<CfbNode> root;
};

// Windows-1252 text to UTF-16 and back (characters outside Windows-1252 become '?').
std::u16string NameToUtf16(const std::string& name);
std::string NameFromUtf16(const std::u16string& name);
// Whether an 8-bit name may be given to a new element.
bool IsValidElementName(const std::string& name);
// The format's order of names: the shorter first, then by the upper case of each UTF-16 unit.
int CompareNames(const std::u16string& a, const std::u16string& b);

// Reads a whole file image; every number in it is checked. kStorageInvalidFile for a bad image.
StorageResult ParseCompoundFile(const std::vector<uint8_t>& bytes, std::shared_ptr<CfbNode>* root,
                                uint16_t* version);
// Writes the tree as a version-3 image with 512-byte sectors.
StorageResult WriteCompoundFile(const CfbNode& root, std::vector<uint8_t>* bytes);

} // namespace platform::detail
