// Storages, their streams, and compound files on disk and in memory.
#include "platform/CompoundFile.h"

#include "CompoundFileFormat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

using detail::CfbFile;
using detail::CfbNode;

namespace {

// The largest stream a version-3 file can hold.
constexpr uint64_t kMaxStreamSize = 0xFFFFFFFFu;

// A cursor over the bytes of one stream node. Clones and streams opened separately on the same
// element share the node, so a write through one shows in the others, while each has a position of
// its own. Writes change the node in memory; they reach the disk when the root storage is
// committed. The shared pointers keep file and node alive even after the element has been replaced
// or destroyed, and writes then go to a node that the tree no longer holds.
class CompoundStream final : public Stream {
public:
    CompoundStream(std::shared_ptr<CfbFile> file, std::shared_ptr<CfbNode> node, uint64_t position)
        : file(std::move(file)), node(std::move(node)), position(position) {}

    // Copies what lies between the position and the end, and reports a short read as kStorageFalse
    // rather than as an error. With 10 bytes stored, position 8 and count 4, two bytes are copied,
    // the position becomes 10 and the result is kStorageFalse.
    StorageResult Read(void* buffer, uint32_t count, uint32_t* done) override {
        const detail::ByteBuffer& data = node->data;
        uint32_t n = 0;
        // A position at or past the end leaves n at 0; without the test the subtraction below
        // would wrap. The minimum with count makes the cast lossless.
        if (position < data.size())
            n = static_cast<uint32_t>(std::min<uint64_t>(count, data.size() - position));
        if (n > 0)
            std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (done)
            *done = n;
        return n == count ? kStorageOk : kStorageFalse;
    }

    StorageResult Write(const void* buffer, uint32_t count, uint32_t* done) override {
        if (done)
            *done = 0;
        if (file->readOnly)
            return kStorageAccessDenied;
        if (count == 0)
            return kStorageOk;
        // The sum cannot wrap: Seek keeps the position within INT64_MAX and count has 32 bits. The
        // limit also makes the position fit the cast below.
        uint64_t end = position + count;
        if (end > kMaxStreamSize)
            return kStorageError;
        if (!node->data.Write(static_cast<size_t>(position), buffer, count))
            return kStorageNoMemory;
        position = end;
        if (done)
            *done = count;
        return kStorageOk;
    }

    // Moves the position relative to the start, to the present position or, for any other origin,
    // to the end. Landing past the end is allowed: Read then returns nothing, and Write fills the
    // gap with zeros. With 100 bytes stored, offset -10 from the end gives 90.
    StorageResult Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition) override {
        int64_t base = origin == SeekOrigin::Begin     ? 0
                       : origin == SeekOrigin::Current ? static_cast<int64_t>(position)
                                                       : static_cast<int64_t>(node->data.size());
        // base is never negative, so adding a negative offset cannot overflow; a positive one is
        // compared with the room left up to INT64_MAX before anything is added.
        if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
            return kStorageSeekError;
        position = static_cast<uint64_t>(base + offset);
        if (newPosition)
            *newPosition = position;
        return kStorageOk;
    }

    StorageResult SetSize(uint64_t size) override {
        if (file->readOnly)
            return kStorageAccessDenied;
        if (size > kMaxStreamSize)
            return kStorageError;
        return node->data.Resize(static_cast<size_t>(size)) ? kStorageOk : kStorageNoMemory;
    }

    StorageResult Stat(StreamStat* stat) const override {
        stat->name = detail::NameFromUtf16(node->name);
        stat->size = node->data.size();
        return kStorageOk;
    }

    std::unique_ptr<Stream> Clone() override {
        return std::make_unique<CompoundStream>(file, node, position);
    }

private:
    std::shared_ptr<CfbFile> file;
    std::shared_ptr<CfbNode> node;
    uint64_t position;
};

using Children = std::vector<std::shared_ptr<CfbNode>>;

// The element of that name (case-blind), or end().
Children::iterator Find(Children& children, const std::u16string& name) {
    // Binary search: the children must be in CompareNames order, which Insert and the reader's
    // final sort keep. lower_bound gives the first child not below the name, so one more
    // comparison tells a match from the place where the name would go.
    auto it = std::lower_bound(children.begin(), children.end(), name,
                               [](const std::shared_ptr<CfbNode>& n, const std::u16string& key) {
                                   return detail::CompareNames(n->name, key) < 0;
                               });
    return it != children.end() && detail::CompareNames((*it)->name, name) == 0 ? it : children.end();
}

// Puts the node at its sorted place. It does not look for a child of the same name; callers remove
// or refuse one first.
void Insert(Children& children, std::shared_ptr<CfbNode> node) {
    auto it = std::lower_bound(children.begin(), children.end(), node->name,
                               [](const std::shared_ptr<CfbNode>& n, const std::u16string& key) {
                                   return detail::CompareNames(n->name, key) < 0;
                               });
    children.insert(it, std::move(node));
}

std::shared_ptr<CfbNode> DeepCopy(const CfbNode& node) {
    // This copies the child pointers, not the children, so until the loop has replaced each of
    // them the copy still shares its subtree with the original.
    auto copy = std::make_shared<CfbNode>(node);
    for (auto& child : copy->children)
        child = DeepCopy(*child);
    return copy;
}

ElementInfo InfoOf(const CfbNode& node) {
    ElementInfo info;
    info.name = detail::NameFromUtf16(node.name);
    info.storedName = node.name;
    info.type = node.type;
    info.size = node.type == ElementType::Stream ? node.data.size() : 0;
    info.classId = node.classId;
    info.stateBits = node.stateBits;
    info.created = node.created;
    info.modified = node.modified;
    return info;
}

std::shared_ptr<CfbNode> NewRoot() {
    auto root = std::make_shared<CfbNode>();
    root->name = u"Root Entry";
    root->type = ElementType::Root;
    return root;
}

// Writes the image in as few calls as the system allows: the head, each large stream straight from its
// buffer, and the zeros that end its last sector.
bool WriteImage(int fd, const detail::CompoundImage& image) {
    static const uint8_t kZeros[512] = {};
    std::vector<iovec> parts;
    parts.reserve(1 + 2 * image.pieces.size());
    auto add = [&parts](const void* data, size_t size) {
        // Empty parts are left out: a call over nothing but empty parts would return 0, which the
        // loop below takes for a failure.
        if (size > 0)
            parts.push_back({const_cast<void*>(data), size});
    };
    add(image.head.data(), image.head.size());
    for (const detail::CompoundImage::Piece& piece : image.pieces) {
        add(piece.data, piece.size);
        add(kZeros, piece.padding); // less than a sector
    }
    size_t first = 0;
    while (first < parts.size()) {
        int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, parts.data() + first, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Skips what was written; a part written in part goes on from where the write stopped.
        auto left = static_cast<size_t>(n);
        // With parts of 512, 5000 and 120 bytes and 1000 written, the first part is skipped, left
        // becomes 488, and the second part goes on at its byte 488 with 4512 bytes to go.
        while (first < parts.size() && left >= parts[first].iov_len)
            left -= parts[first++].iov_len;
        if (left > 0) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

// Writes the image to a new file beside the target and renames it over the target, so that the target
// is either the old file or the whole new one.
StorageResult ReplaceFile(const std::string& path, const detail::CompoundImage& image) {
    // The counter keeps names apart between threads of this process, the process id between
    // processes.
    static std::atomic<unsigned> counter{0};
    struct stat old {};
    bool hadOld = ::stat(path.c_str(), &old) == 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes the open fail when the name is taken, so no existing file is overwritten;
        // only that failure leads to another name, for up to 100 tries.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return kStorageWriteFault;
    }
    if (fd < 0)
        return kStorageWriteFault;
    // The data must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    bool ok = WriteImage(fd, image) && ::fsync(fd) == 0;
    if (ok && hadOld)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // close comes first in the expression so that the descriptor is released even after a failure;
    // an error that it reports also stops the rename.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return kStorageWriteFault;
    }
    return kStorageOk;
}

// Reads the file straight into an image padded as the reader wants it; *size gets the file's length.
StorageResult ReadWholeFile(const std::string& path, detail::ByteBuffer* image, size_t* size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? kStorageNotFound : kStorageAccessDenied;
    struct stat st {};
    StorageResult result = kStorageOk;
    *size = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = kStorageInvalidFile;
    } else if (static_cast<uint64_t>(st.st_size) > SIZE_MAX - detail::kImagePadding) {
        result = kStorageNoMemory;
    } else {
        auto length = static_cast<size_t>(st.st_size);
        // The check above keeps this sum from overflowing. An empty file gives padded 0 and needs
        // no buffer; it passes as kStorageOk with size 0, and the parser then refuses it.
        size_t padded = (length + detail::kImagePadding - 1) / detail::kImagePadding * detail::kImagePadding;
        uint8_t* dest = padded > 0 ? image->ResizeForOverwrite(padded) : nullptr;
        if (padded > 0 && !dest) {
            result = kStorageNoMemory;
        } else {
            size_t got = 0;
            while (got < length) {
                ssize_t n = ::read(fd, dest + got, length - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            if (padded > got)
                std::memset(dest + got, 0, padded - got); // a file that shrank reads as what was there
            *size = got;
        }
    }
    ::close(fd);
    return result;
}

StorageResult SaveTo(const CfbFile& file, const std::string& path) {
    try {
        detail::CompoundImage image;
        StorageResult result = detail::LayOutCompoundFile(*file.root, &image);
        return result == kStorageOk ? ReplaceFile(path, image) : result;
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
}

} // namespace

// ElementName

ElementName::ElementName(const char* name) : units_(detail::NameToUtf16(name ? name : "")) {}

ElementName::ElementName(const std::string& name) : units_(detail::NameToUtf16(name)) {}

// Storage

Storage::Storage(std::shared_ptr<CfbFile> file, std::shared_ptr<CfbNode> node)
    : file(std::move(file)), node(std::move(node)) {}

Storage::~Storage() = default;

StorageResult Storage::CheckWritable() const {
    return file->readOnly ? kStorageAccessDenied : kStorageOk;
}

bool Storage::IsReadOnly() const {
    return file->readOnly;
}

// The stream pointer is emptied first, so it is null after a failure return. With replace set, an
// element of that name goes whatever its type, a storage with all its contents; streams still open
// on it keep their detached node.
StorageResult Storage::CreateStream(const ElementName& name, bool replace, std::unique_ptr<Stream>* stream) {
    stream->reset();
    if (file->readOnly)
        return kStorageAccessDenied;
    if (!detail::IsValidElementName(name.Units()))
        return kStorageInvalidName;
    const std::u16string& key = name.Units();
    auto it = Find(node->children, key);
    if (it != node->children.end()) {
        if (!replace)
            return kStorageExists;
        node->children.erase(it);
    }
    auto child = std::make_shared<CfbNode>();
    child->name = key;
    child->type = ElementType::Stream;
    Insert(node->children, child);
    *stream = std::make_unique<CompoundStream>(file, child, 0);
    return kStorageOk;
}

// The name is not validated, so an element that came from a file under a name CreateStream would
// refuse can still be opened. Each successful call gives a new stream at position 0 on the same
// node.
StorageResult Storage::OpenStream(const ElementName& name, std::unique_ptr<Stream>* stream) {
    stream->reset();
    auto it = Find(node->children, name.Units());
    if (it == node->children.end() || (*it)->type != ElementType::Stream)
        return kStorageNotFound;
    *stream = std::make_unique<CompoundStream>(file, *it, 0);
    return kStorageOk;
}

StorageResult Storage::CreateStorage(const ElementName& name, bool replace,
                                     std::unique_ptr<Storage>* storage) {
    storage->reset();
    if (file->readOnly)
        return kStorageAccessDenied;
    if (!detail::IsValidElementName(name.Units()))
        return kStorageInvalidName;
    const std::u16string& key = name.Units();
    auto it = Find(node->children, key);
    if (it != node->children.end()) {
        if (!replace)
            return kStorageExists;
        node->children.erase(it);
    }
    auto child = std::make_shared<CfbNode>();
    child->name = key;
    child->type = ElementType::Storage;
    Insert(node->children, child);
    storage->reset(new Storage(file, child));
    return kStorageOk;
}

StorageResult Storage::OpenStorage(const ElementName& name, std::unique_ptr<Storage>* storage) {
    storage->reset();
    auto it = Find(node->children, name.Units());
    if (it == node->children.end() || (*it)->type != ElementType::Storage)
        return kStorageNotFound;
    storage->reset(new Storage(file, *it));
    return kStorageOk;
}

StorageResult Storage::DestroyElement(const ElementName& name) {
    if (file->readOnly)
        return kStorageAccessDenied;
    auto it = Find(node->children, name.Units());
    if (it == node->children.end())
        return kStorageNotFound;
    node->children.erase(it);
    return kStorageOk;
}

StorageResult Storage::RenameElement(const ElementName& oldName, const ElementName& newName) {
    if (file->readOnly)
        return kStorageAccessDenied;
    if (!detail::IsValidElementName(newName.Units()))
        return kStorageInvalidName;
    const std::u16string& oldKey = oldName.Units();
    const std::u16string& newKey = newName.Units();
    auto it = Find(node->children, oldKey);
    if (it == node->children.end())
        return kStorageNotFound;
    // A new name equal to the old under CompareNames, as when only the case changes, would find
    // the element itself, so the search is skipped.
    if (detail::CompareNames((*it)->name, newKey) != 0 &&
        Find(node->children, newKey) != node->children.end())
        return kStorageExists;
    // The node is held here while it is out of the list, and its name changes only then, because a
    // new name in place would break the order that Find relies on. Open handles stay attached to
    // it.
    std::shared_ptr<CfbNode> element = *it;
    node->children.erase(it);
    element->name = newKey;
    Insert(node->children, element);
    return kStorageOk;
}

std::vector<ElementInfo> Storage::EnumElements() const {
    std::vector<ElementInfo> list;
    list.reserve(node->children.size());
    for (const auto& child : node->children)
        list.push_back(InfoOf(*child));
    return list;
}

bool Storage::HasElement(const ElementName& name) const {
    return Find(node->children, name.Units()) != node->children.end();
}

StorageResult Storage::Stat(ElementInfo* info) const {
    *info = InfoOf(*node);
    return kStorageOk;
}

ClassId Storage::GetClass() const {
    return node->classId;
}

StorageResult Storage::SetClass(const ClassId& classId) {
    if (file->readOnly)
        return kStorageAccessDenied;
    node->classId = classId;
    return kStorageOk;
}

StorageResult Storage::SetStateBits(uint32_t bits, uint32_t mask) {
    if (file->readOnly)
        return kStorageAccessDenied;
    // Bits outside mask keep their value: state 0b1100 with bits 0b0011 and mask 0b0110 becomes
    // 0b1010.
    node->stateBits = (node->stateBits & ~mask) | (bits & mask);
    return kStorageOk;
}

// Adds copies of the children to the destination, replacing elements of the same name whatever
// their type and leaving its others in place.
StorageResult Storage::CopyTo(Storage& destination) const {
    if (destination.file->readOnly)
        return kStorageAccessDenied;
    try {
        // Copy first, so that copying into a storage inside this one terminates.
        std::vector<std::shared_ptr<CfbNode>> copies;
        for (const auto& child : node->children)
            copies.push_back(DeepCopy(*child));
        for (auto& copy : copies) {
            auto it = Find(destination.node->children, copy->name);
            if (it != destination.node->children.end())
                destination.node->children.erase(it);
            Insert(destination.node->children, std::move(copy));
        }
        destination.node->classId = node->classId;
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
    return kStorageOk;
}

// Writes the whole file, but only from the root storage: changes to a nested storage are already
// in the shared tree, so its Commit has nothing to do. A writable file in memory has no path and
// succeeds without writing.
StorageResult Storage::Commit() {
    if (node != file->root)
        return kStorageOk;
    if (file->readOnly)
        return kStorageAccessDenied;
    return file->path.empty() ? kStorageOk : SaveTo(*file, file->path);
}

// CompoundFile

CompoundFile::CompoundFile(std::shared_ptr<CfbFile> file)
    : file(std::move(file)), root(new Storage(this->file, this->file->root)) {}

CompoundFile::~CompoundFile() = default;

// Writes an empty compound file at once, so that a path that cannot be written fails here; a file
// already at the path is replaced.
StorageResult CompoundFile::Create(const std::string& path, std::unique_ptr<CompoundFile>* out) {
    out->reset();
    auto file = std::make_shared<CfbFile>();
    file->path = path;
    file->root = NewRoot();
    StorageResult result = SaveTo(*file, path);
    if (result != kStorageOk)
        return result;
    out->reset(new CompoundFile(file));
    return kStorageOk;
}

StorageResult CompoundFile::Open(const std::string& path, bool readOnly, std::unique_ptr<CompoundFile>* out) {
    out->reset();
    if (!readOnly && ::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return kStorageAccessDenied;
    // Large streams may view this image, so the buffer lives as long as one of them needs it. The
    // views refer to memory and not to the file on disk, so saving over the same path does not
    // disturb them.
    auto image = std::make_shared<detail::ByteBuffer>();
    size_t size = 0;
    StorageResult result = ReadWholeFile(path, image.get(), &size);
    if (result != kStorageOk)
        return result;
    auto file = std::make_shared<CfbFile>();
    file->readOnly = readOnly;
    result = detail::ParseCompoundImage(std::move(image), size, &file->root, &file->sourceVersion);
    if (result != kStorageOk)
        return result;
    file->path = path;
    out->reset(new CompoundFile(file));
    return kStorageOk;
}

StorageResult CompoundFile::CreateInMemory(std::unique_ptr<CompoundFile>* out) {
    auto file = std::make_shared<CfbFile>();
    file->root = NewRoot();
    out->reset(new CompoundFile(file));
    return kStorageOk;
}

// Parses a copy of the bytes, so the caller's vector may change or go afterwards. The path stays
// empty, which makes Commit write nothing.
StorageResult CompoundFile::OpenFromMemory(const std::vector<uint8_t>& bytes, bool readOnly,
                                           std::unique_ptr<CompoundFile>* out) {
    out->reset();
    auto file = std::make_shared<CfbFile>();
    file->readOnly = readOnly;
    StorageResult result = detail::ParseCompoundFile(bytes, &file->root, &file->sourceVersion);
    if (result != kStorageOk)
        return result;
    out->reset(new CompoundFile(file));
    return kStorageOk;
}

Storage& CompoundFile::Root() {
    return *root;
}

StorageResult CompoundFile::Save() {
    return root->Commit();
}

// Works on a read-only file too, and leaves the path as it was, so a later Save still goes to the
// original place.
StorageResult CompoundFile::SaveCopyAs(const std::string& path) const {
    return SaveTo(*file, path);
}

StorageResult CompoundFile::ToBytes(std::vector<uint8_t>* bytes) const {
    return detail::WriteCompoundFile(*file->root, bytes);
}

const std::string& CompoundFile::Path() const {
    return file->path;
}

bool CompoundFile::IsReadOnly() const {
    return file->readOnly;
}

uint16_t CompoundFile::SourceVersion() const {
    return file->sourceVersion;
}

// The signature test

bool IsStorageBytes(const void* data, size_t size) {
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The size test comes first, so shorter data is never looked at.
    return size >= 512 && std::memcmp(data, kSignature, 8) == 0;
}

// Judges by the first 512 bytes alone, so a damaged file can pass here and still fail to open. A
// file shorter than that gives kStorageFalse; one that cannot be opened at all gives
// kStorageNotFound.
StorageResult TestStorageFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kStorageNotFound;
    uint8_t header[512];
    size_t got = 0;
    while (got < sizeof header) {
        ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return IsStorageBytes(header, got) ? kStorageOk : kStorageFalse;
}

bool IsStorageFile(const std::string& path) {
    return TestStorageFile(path) == kStorageOk;
}

} // namespace platform
