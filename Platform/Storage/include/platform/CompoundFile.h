// Compound files: storages and streams in one file (the public compound-file binary format).
//
// The whole file is held in memory. Opening reads and checks every structure of the file; saving
// writes a new file whole to a temporary file in the same folder and renames it over the target, so a
// failed save never damages the file that was there. Elements that this system does not know are kept
// and written back unchanged.
//
// Names (1 to 31 characters; '/', '\\', ':' and '!' are not allowed) are kept as the file stores them,
// in UTF-16, and compared without regard to case, as the format orders them. This system's own names
// are Windows-1252 text and convert implicitly; a name that Windows-1252 cannot spell (installer
// databases have them) is given back as EnumElements lists it in ElementInfo::storedName.
#pragma once

#include "platform/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using ClassId = std::array<uint8_t, 16>;

enum class ElementType : uint8_t { Storage = 1, Stream = 2, Root = 5 };

// The name of an element as an argument: Windows-1252 text, or the UTF-16 units the file stores.
class ElementName {
public:
    ElementName(const char* name);
    ElementName(const std::string& name);
    ElementName(std::u16string stored) : units_(std::move(stored)) {}
    ElementName(const char16_t* stored) : units_(stored ? stored : u"") {}
    const std::u16string& Units() const { return units_; }

private:
    std::u16string units_;
};

struct ElementInfo {
    std::string name;           // Windows-1252; '?' for each character it cannot spell
    std::u16string storedName;  // the name as the file stores it
    ElementType type = ElementType::Stream;
    uint64_t size = 0; // streams: the size in bytes; storages: 0
    ClassId classId{};
    uint32_t stateBits = 0;
    uint64_t created = 0; // FILETIME values as the file holds them (0 when unknown)
    uint64_t modified = 0;
};

namespace detail {
struct CfbNode;
struct CfbFile;
} // namespace detail

// A storage: a folder of streams and storages inside a compound file. A storage object stays valid
// even after its compound file object is gone (it then only changes memory).
class Storage {
public:
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Makes an empty stream. An existing element of that name is replaced when replace is set (streams
    // still open on it keep the old data); otherwise the result is kStorageExists.
    StorageResult CreateStream(const ElementName& name, bool replace, std::unique_ptr<Stream>* stream);
    StorageResult OpenStream(const ElementName& name, std::unique_ptr<Stream>* stream);
    // Makes an empty storage; an existing element of that name is treated as by CreateStream.
    StorageResult CreateStorage(const ElementName& name, bool replace, std::unique_ptr<Storage>* storage);
    StorageResult OpenStorage(const ElementName& name, std::unique_ptr<Storage>* storage);
    // Removes a stream, or a storage with everything in it.
    StorageResult DestroyElement(const ElementName& name);
    StorageResult RenameElement(const ElementName& oldName, const ElementName& newName);
    // The elements in the format's order (length of the name first, then case-blind).
    std::vector<ElementInfo> EnumElements() const;
    bool HasElement(const ElementName& name) const;
    StorageResult Stat(ElementInfo* info) const;
    ClassId GetClass() const;
    StorageResult SetClass(const ClassId& classId);
    StorageResult SetStateBits(uint32_t bits, uint32_t mask);
    // Copies every element of this storage (deeply) into the destination, replacing elements of the
    // same name there; the class id goes along.
    StorageResult CopyTo(Storage& destination) const;
    // The root storage of a file writes the file; other storages have nothing to commit.
    StorageResult Commit();
    bool IsReadOnly() const;

private:
    friend class CompoundFile;
    Storage(std::shared_ptr<detail::CfbFile> file, std::shared_ptr<detail::CfbNode> node);
    StorageResult CheckWritable() const;

    std::shared_ptr<detail::CfbFile> file;
    std::shared_ptr<detail::CfbNode> node;
};

class CompoundFile {
public:
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // A new, empty compound file at the path; it is written at once (an existing file is replaced).
    static StorageResult Create(const std::string& path, std::unique_ptr<CompoundFile>* file);
    // Reads and checks the whole file. Read-only files refuse every change.
    static StorageResult Open(const std::string& path, bool readOnly, std::unique_ptr<CompoundFile>* file);
    // A compound file that lives in memory only (clipboard, tests); ToBytes gives its image.
    static StorageResult CreateInMemory(std::unique_ptr<CompoundFile>* file);
    static StorageResult OpenFromMemory(const std::vector<uint8_t>& bytes, bool readOnly,
                                        std::unique_ptr<CompoundFile>* file);

    Storage& Root();
    // Writes the file to its path (nothing to do for a file in memory).
    StorageResult Save();
    // Writes the file to another path; the file stays bound to its own path.
    StorageResult SaveCopyAs(const std::string& path) const;
    // The image of the file (version 3, 512-byte sectors).
    StorageResult ToBytes(std::vector<uint8_t>* bytes) const;
    const std::string& Path() const;
    bool IsReadOnly() const;
    // The major version of the file that was read (3 or 4); 3 for new files.
    uint16_t SourceVersion() const;

private:
    explicit CompoundFile(std::shared_ptr<detail::CfbFile> file);
    std::shared_ptr<detail::CfbFile> file;
    std::unique_ptr<Storage> root;
};

// kStorageOk when the file begins with the compound-file signature and holds a whole header,
// kStorageFalse when it does not, kStorageNotFound when it cannot be read.
StorageResult TestStorageFile(const std::string& path);
// Whether the file is a compound file (TestStorageFile gives kStorageOk).
bool IsStorageFile(const std::string& path);
bool IsStorageBytes(const void* data, size_t size);

} // namespace platform
