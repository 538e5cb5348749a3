// The compound-file image: the in-memory element tree, and reading and writing it as file bytes.
#pragma once

#include "ByteBuffer.h"
#include "platform/CompoundFile.h"

#include <cstddef>
#include <cstdint>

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
    ByteBuffer data;                                // streams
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
// Whether a name may be given to a new element.
bool IsValidElementName(const std::u16string& name);
// The format's order of names: the shorter first, then by the upper case of each UTF-16 unit.
int CompareNames(const std::u16string& a, const std::u16string& b);

// The padding that a file image read by ParseCompoundImage must carry: its buffer holds the file
// rounded up to a whole number of these, the bytes beyond the file zero.
constexpr size_t kImagePadding = 4096;

// Reads a whole file image: the first fileSize bytes of image are the file (see kImagePadding). Every
// number in it is checked. Streams whose sectors lie in one run may view the image rather than copy
// it. kStorageInvalidFile for a bad image.
StorageResult ParseCompoundImage(std::shared_ptr<const ByteBuffer> image, size_t fileSize,
                                 std::shared_ptr<CfbNode>* root, uint16_t* version);
// The same for bytes held elsewhere (they are copied into an image first).
StorageResult ParseCompoundFile(const std::vector<uint8_t>& bytes, std::shared_ptr<CfbNode>* root,
                                uint16_t* version);

// A version-3 image with 512-byte sectors, laid out for writing: the head (header, allocation tables,
// directory and mini stream) and then the large streams, each in whole sectors. The pieces point into
// the tree, which must not change while they are in use.
struct CompoundImage {
    struct Piece {
        const uint8_t* data;
        size_t size;
        size_t padding; // zero bytes after the data, up to the end of its last sector
    };
    std::vector<uint8_t> head;
    std::vector<Piece> pieces;
    uint64_t Size() const;
};
StorageResult LayOutCompoundFile(const CfbNode& root, CompoundImage* image);
// The laid-out image as one run of bytes.
StorageResult WriteCompoundFile(const CfbNode& root, std::vector<uint8_t>* bytes);

} // namespace platform::detail
