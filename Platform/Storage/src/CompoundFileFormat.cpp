// Reading and writing compound-file images.
//
// Layout: a header sector, then sectors numbered from 0. The FAT chains sectors together; the FAT's own
// sectors are listed in the header (the first 109) and in a chain of DIFAT sectors. The directory is a
// chain of 128-byte entries; the children of each storage form a red-black tree of entries. Streams
// below 4096 bytes live in 64-byte mini sectors inside the mini stream (the root entry's chain), chained
// by the mini FAT.
#include "CompoundFileFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::detail {
namespace {

// Turns a compound-file image into a tree of CfbNode objects and such a tree back into an image.
// Reading runs through Reader::Parse: header, FAT, directory, mini FAT and mini stream, then the
// tree of entries, each step relying on tables that earlier ones filled; sectors and entries are
// claimed as they are used, so loops and overlaps end the parse. Writing flattens the tree into
// directory entries, counts the sectors, and then allocates them in a fixed order. CompareNames
// orders siblings on both sides. Large streams are handed over as pointers where possible, so
// buffers must outlive their users.
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kDirEntrySize = 128;
// The header's table starts at byte 76, and 76 + 109 * 4 = 512 fills the sector.
constexpr uint32_t kHeaderDifatCount = 109;
constexpr int kMaxStorageDepth = 64;
constexpr size_t kMaxNameUnits = 31;

// Windows-1252 0x80..0x9F; the five unassigned codes map to the control characters of the same value.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Numbers in the image are little-endian. Reading and writing them byte by byte makes the code
// independent of the host's byte order and of alignment.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) {
    return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Folds one unit for CompareNames. In the first group the capital lies 0x20 below the small
// letter; the exceptions there are the division sign 0xF7 and the final sigma 0x3C2, which stay as
// they are.
char16_t UpperUnit(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    if (c == 0xFF)
        return 0x178;
    if (c == 0xB5)
        return 0x39C;
    if (c == 0x192)
        return 0x191;
    // Latin Extended-A: pairs of capital and small letters.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);
    return c;
}

// The image being read: the sectors (padded to whole sectors) and the allocation tables.
class Reader {
public:
    Reader(std::shared_ptr<const ByteBuffer> image, size_t fileSize)
        : owner(std::move(image)), image(owner->data()), fileSize(fileSize) {}

    StorageResult Parse(std::shared_ptr<CfbNode>* root, uint16_t* version);

private:
    bool ReadHeader();
    bool ReadFat();
    bool WalkChain(uint32_t start, std::vector<uint32_t>* chain);
    bool ReadChainBytes(uint32_t start, uint64_t size, bool mayView, ByteBuffer* out);
    bool ReadMiniBytes(uint32_t start, uint64_t size, ByteBuffer* out);
    const uint8_t* Sector(uint32_t index) const {
        // The header takes the place of the first sector, so sector 0 starts one sector size into
        // the image; with 512-byte sectors, sector 2 starts at byte 1536. The index must be below
        // sectorCount.
        return image + (static_cast<size_t>(index) + 1) * sectorSize;
    }
    const uint8_t* Entry(uint32_t index) const;
    // Marks a sector as part of a chain; false when some chain (this one, looping, or another) has it.
    bool Claim(uint32_t sector) {
        // The range test must come first, since it guards the lookup. The end, free and table
        // marks lie above every sector count that ReadHeader accepts, so they fail here as well.
        if (sector >= sectorCount || sectorUsed[sector])
            return false;
        sectorUsed[sector] = true;
        return true;
    }
    bool ReadEntry(uint32_t index, CfbNode* node, uint32_t* left, uint32_t* right, uint32_t* child,
                   uint32_t* start, uint64_t* size) const;
    bool LoadChildren(CfbNode* storage, uint32_t treeRoot, int depth);

    // Declared before image, whose initial value is read through it. Streams that view the image
    // share this pointer, which keeps the bytes alive after the Reader is gone.
    std::shared_ptr<const ByteBuffer> owner;
    const uint8_t* image;
    size_t fileSize;
    uint16_t major = 0;
    uint32_t sectorSize = 0;
    uint32_t sectorCount = 0;
    std::vector<uint32_t> fat;
    std::vector<uint32_t> miniFat;
    ByteBuffer miniStream;
    std::vector<uint32_t> directory; // the directory's sectors
    uint32_t entryCount = 0;
    std::vector<bool> entrySeen;
    std::vector<bool> sectorUsed;
    std::vector<bool> miniSectorUsed;
};

bool Reader::ReadHeader() {
    if (fileSize < 512 || std::memcmp(image, kSignature, 8) != 0)
        return false;
    const uint8_t* h = image;
    major = Get16(h + 26);
    uint16_t sectorShift = Get16(h + 30);
    if (Get16(h + 28) != 0xFFFE || Get16(h + 32) != 6 || Get32(h + 56) != kMiniStreamCutoff)
        return false;
    if (!((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)))
        return false;
    sectorSize = 1u << sectorShift;
    if (fileSize <= sectorSize)
        return false;
    // Rounds up: a file of 1300 bytes with 512-byte sectors has 788 bytes after the header, which
    // make 2 sectors. The test before it keeps the unsigned difference from wrapping.
    uint64_t count = (fileSize - sectorSize + sectorSize - 1) / sectorSize;
    if (count > kMaxRegularSector)
        return false;
    sectorCount = static_cast<uint32_t>(count);
    // A last sector that the file does not hold whole reads as zeros: the image's padding.
    if (owner->size() < (static_cast<uint64_t>(sectorCount) + 1) * sectorSize)
        return false;
    sectorUsed.assign(sectorCount, false);
    return true;
}

bool Reader::ReadFat() {
    const uint8_t* h = image;
    uint32_t fatCount = Get32(h + 44);
    uint32_t difatStart = Get32(h + 68);
    uint32_t difatCount = Get32(h + 72);
    if (fatCount > sectorCount || difatCount > sectorCount)
        return false;
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    for (uint32_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(h + 76 + 4 * i));
    // The last slot of a DIFAT sector links to the next one: 127 numbers and a link in 512 bytes.
    const uint32_t perDifat = sectorSize / 4 - 1;
    uint32_t next = difatStart;
    for (uint32_t n = 0; fatSectors.size() < fatCount; ++n) {
        if (n >= difatCount || !Claim(next))
            return false;
        const uint8_t* s = Sector(next);
        for (uint32_t i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(s + 4 * i));
        next = Get32(s + 4 * perDifat);
    }
    const uint32_t perFat = sectorSize / 4;
    // The table may describe more or fewer sectors than the file holds, which is why chains are
    // tested against both fat.size() and sectorCount.
    fat.resize(static_cast<size_t>(fatCount) * perFat);
    for (size_t f = 0; f < fatSectors.size(); ++f) {
        if (!Claim(fatSectors[f]))
            return false;
        const uint8_t* s = Sector(fatSectors[f]);
        for (uint32_t i = 0; i < perFat; ++i)
            fat[f * perFat + i] = Get32(s + 4 * i);
    }
    return true;
}

// Follows a chain from start to the end mark; every sector must exist and belong to no other chain, so
// a chain that loops is refused.
bool Reader::WalkChain(uint32_t start, std::vector<uint32_t>* chain) {
    chain->clear();
    uint32_t current = start;
    // A start of kEndOfChain gives an empty chain and succeeds. Each sector can be claimed once,
    // so the walk ends after at most sectorCount steps.
    while (current != kEndOfChain) {
        if (current >= fat.size() || !Claim(current))
            return false;
        chain->push_back(current);
        current = fat[current];
    }
    return true;
}

// Reads size bytes (at least one) from the chain at start (the chain may go on beyond them). The
// chain is checked whole first; then its runs of consecutive sectors are copied one run at a time, or,
// when mayView is set and the bytes lie in a single run, viewed in the image.
bool Reader::ReadChainBytes(uint32_t start, uint64_t size, bool mayView, ByteBuffer* out) {
    if (size == 0 || size > static_cast<uint64_t>(sectorCount) * sectorSize)
        return false;
    uint64_t needed = (size + sectorSize - 1) / sectorSize;
    struct Run {
        uint32_t first;
        uint32_t count;
    };
    std::vector<Run> runs;
    uint32_t current = start;
    for (uint64_t i = 0; i < needed; ++i) {
        if (current >= fat.size() || !Claim(current))
            return false;
        // Sectors 5, 6, 7 and 12 become the runs {5, 3} and {12, 1}.
        if (!runs.empty() && runs.back().first + runs.back().count == current)
            ++runs.back().count;
        else
            runs.push_back({current, 1});
        current = fat[current];
    }
    // A view needs no copy; it holds owner, so the image lives on as long as the stream does.
    if (mayView && runs.size() == 1) {
        out->ShareView(owner, Sector(runs[0].first), static_cast<size_t>(size));
        return true;
    }
    uint8_t* dest = out->ResizeForOverwrite(static_cast<size_t>(size));
    // Thrown rather than returned, because false means a damaged file; Parse or ParseCompoundImage
    // turns it into kStorageNoMemory.
    if (!dest)
        throw std::bad_alloc();
    uint64_t offset = 0;
    for (const Run& run : runs) {
        // The last run is cut to the bytes still wanted, since size need not fill its last sector.
        size_t n = static_cast<size_t>(
            std::min<uint64_t>(static_cast<uint64_t>(run.count) * sectorSize, size - offset));
        std::memcpy(dest + offset, Sector(run.first), n);
        offset += n;
    }
    return true;
}

bool Reader::ReadMiniBytes(uint32_t start, uint64_t size, ByteBuffer* out) {
    if (size == 0 || size > miniStream.size())
        return false;
    // A mini sector needs both an entry in the mini FAT and bytes in the mini stream, so the
    // smaller count is the limit.
    uint64_t limit = std::min<uint64_t>(miniFat.size(), miniStream.size() / kMiniSectorSize);
    uint64_t needed = (size + kMiniSectorSize - 1) / kMiniSectorSize;
    uint8_t* dest = out->ResizeForOverwrite(static_cast<size_t>(size));
    if (!dest)
        throw std::bad_alloc();
    uint32_t current = start;
    for (uint64_t i = 0; i < needed; ++i) {
        if (current >= limit || miniSectorUsed[current])
            return false;
        miniSectorUsed[current] = true;
        uint64_t offset = i * kMiniSectorSize;
        size_t n = static_cast<size_t>(std::min<uint64_t>(kMiniSectorSize, size - offset));
        std::memcpy(dest + offset, miniStream.data() + static_cast<size_t>(current) * kMiniSectorSize, n);
        current = miniFat[current];
    }
    return true;
}

// Four entries fit a 512-byte sector, 32 a 4096-byte one. Index 6 with 512-byte sectors lies in
// the second directory sector, at byte 256 of it. The index must be below entryCount.
const uint8_t* Reader::Entry(uint32_t index) const {
    const uint32_t perSector = sectorSize / kDirEntrySize;
    return Sector(directory[index / perSector]) + (index % perSector) * kDirEntrySize;
}

bool Reader::ReadEntry(uint32_t index, CfbNode* node, uint32_t* left, uint32_t* right, uint32_t* child,
                       uint32_t* start, uint64_t* size) const {
    const uint8_t* e = Entry(index);
    uint16_t nameBytes = Get16(e + 64);
    // The length counts bytes and includes the terminating zero: a two-letter name has 6, and the
    // loop below takes the units at 0 and 2. A length of 2 is an empty name, which LoadChildren
    // refuses and Parse lets pass for the root.
    if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
        return false;
    node->name.clear();
    for (uint16_t i = 0; i + 2 < nameBytes; i += 2)
        node->name.push_back(static_cast<char16_t>(Get16(e + i)));
    switch (e[66]) {
    case 1:
        node->type = ElementType::Storage;
        break;
    case 2:
        node->type = ElementType::Stream;
        break;
    case 5:
        node->type = ElementType::Root;
        break;
    default:
        return false;
    }
    *left = Get32(e + 68);
    *right = Get32(e + 72);
    *child = Get32(e + 76);
    std::memcpy(node->classId.data(), e + 80, 16);
    node->stateBits = Get32(e + 96);
    node->created = Get64(e + 100);
    node->modified = Get64(e + 108);
    *start = Get32(e + 116);
    // Version-3 files may leave junk in the high half of the size.
    *size = major == 3 ? Get32(e + 120) : Get64(e + 120);
    return true;
}

// Loads the elements of one storage from its sibling tree, and their contents. Siblings go through
// a list of pending entries, so that a tree degenerated into a long line does not deepen the call
// stack; only nested storages recurse, up to the depth limit.
bool Reader::LoadChildren(CfbNode* storage, uint32_t treeRoot, int depth) {
    // The root's children load at depth 1, so a storage nested 64 deep would load at 65 and is
    // refused, even an empty one.
    if (depth > kMaxStorageDepth)
        return false;
    std::vector<uint32_t> pending;
    if (treeRoot != kNoStream)
        pending.push_back(treeRoot);
    while (!pending.empty()) {
        uint32_t index = pending.back();
        pending.pop_back();
        // Each entry may be reached once in the whole directory, which refuses loops and shared
        // subtrees. Parse marks entry 0 beforehand, so no link can lead back to the root.
        if (index >= entryCount || entrySeen[index])
            return false;
        entrySeen[index] = true;
        auto node = std::make_shared<CfbNode>();
        uint32_t left, right, child, start;
        uint64_t size;
        if (!ReadEntry(index, node.get(), &left, &right, &child, &start, &size) ||
            node->type == ElementType::Root || node->name.empty())
            return false;
        if (left != kNoStream)
            pending.push_back(left);
        if (right != kNoStream)
            pending.push_back(right);
        if (node->type == ElementType::Storage) {
            if (!LoadChildren(node.get(), child, depth + 1))
                return false;
        } else if (size > 0) {
            // A stream of exactly 4096 bytes lies in regular sectors. Only streams from there up
            // may view the image; smaller ones are copied.
            bool ok = size < kMiniStreamCutoff ? ReadMiniBytes(start, size, &node->data)
                                               : ReadChainBytes(start, size, true, &node->data);
            if (!ok)
                return false;
        }
        storage->children.push_back(std::move(node));
    }
    auto less = [](const std::shared_ptr<CfbNode>& a, const std::shared_ptr<CfbNode>& b) {
        return CompareNames(a->name, b->name) < 0;
    };
    // Find needs CompareNames order, and the tree's own order is not checked. After sorting, equal
    // names are neighbours, so one pass finds duplicates.
    std::sort(storage->children.begin(), storage->children.end(), less);
    for (size_t i = 1; i < storage->children.size(); ++i)
        if (CompareNames(storage->children[i - 1]->name, storage->children[i]->name) == 0)
            return false; // two elements of one name
    return true;
}

// Runs the reading steps in the order their data requires, and sets *root and *version only when
// all have succeeded.
StorageResult Reader::Parse(std::shared_ptr<CfbNode>* root, uint16_t* version) {
    if (!ReadHeader() || !ReadFat())
        return kStorageInvalidFile;
    const uint8_t* h = image;
    if (!WalkChain(Get32(h + 48), &directory) || directory.empty())
        return kStorageInvalidFile;
    entryCount = static_cast<uint32_t>(directory.size() * (sectorSize / kDirEntrySize));
    entrySeen.assign(entryCount, false);

    auto rootNode = std::make_shared<CfbNode>();
    uint32_t left, right, child, start;
    uint64_t size;
    if (!ReadEntry(0, rootNode.get(), &left, &right, &child, &start, &size) ||
        rootNode->type != ElementType::Root)
        return kStorageInvalidFile;
    entrySeen[0] = true;

    // The mini FAT and the mini stream.
    std::vector<uint32_t> chain;
    uint32_t miniFatStart = Get32(h + 60);
    if (miniFatStart > kMaxRegularSector)
        miniFatStart = kEndOfChain; // no mini FAT
    if (!WalkChain(miniFatStart, &chain))
        return kStorageInvalidFile;
    miniFat.reserve(chain.size() * (sectorSize / 4));
    for (uint32_t sector : chain)
        for (uint32_t i = 0; i < sectorSize / 4; ++i)
            miniFat.push_back(Get32(Sector(sector) + 4 * i));
    // The root entry's start and size describe the mini stream, which is copied here and goes away
    // with the Reader once the small streams have been taken out of it.
    if (size > 0 && !ReadChainBytes(start, size, false, &miniStream))
        return kStorageInvalidFile;
    // Rounds up to whole mini sectors: 100 bytes become 128, zero-filled, so that the last mini
    // sector counts towards the limit in ReadMiniBytes and can be copied whole.
    if (!miniStream.Resize((miniStream.size() + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize))
        return kStorageNoMemory;
    miniSectorUsed.assign(miniStream.size() / kMiniSectorSize, false);

    try {
        if (!LoadChildren(rootNode.get(), child, 1))
            return kStorageInvalidFile;
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
    rootNode->data.Clear();
    *root = std::move(rootNode);
    *version = major;
    return kStorageOk;
}

// The writer's directory: one entry per element, in the order they are written.
struct DirEntry {
    const CfbNode* node = nullptr;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    bool red = false;
    // A sector number for large streams and the root, a mini sector number for streams below the
    // cutoff.
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
};

int FloorLog2(size_t n) {
    int r = 0;
    while (n >>= 1)
        ++r;
    return r;
}

// A tree of minimal height over entries [lo, hi); every level but the last is complete, so colouring
// the last level red and the rest black gives a valid red-black tree.
uint32_t BuildTree(std::vector<DirEntry>& entries, uint32_t lo, uint32_t hi, int depth, int blackLevels) {
    if (lo >= hi)
        return kNoStream;
    // Takes the lower middle, so the halves differ by one entry at most. Five children at 1 to 5
    // have blackLevels 2: entry 3 on top, 1 and 4 below it, all black, then 2 and 5 in red. With
    // seven, blackLevels is 3 and none is red.
    uint32_t mid = lo + (hi - lo - 1) / 2;
    entries[mid].red = depth >= blackLevels;
    entries[mid].left = BuildTree(entries, lo, mid, depth + 1, blackLevels);
    entries[mid].right = BuildTree(entries, mid + 1, hi, depth + 1, blackLevels);
    return mid;
}

// Appends the children of one storage as a block, links them into a tree, and then does the same
// for each storage among them. With a storage A and a stream B in the root, A is entry 1, B is
// entry 2, and A's own children start at 3. The children must be in CompareNames order, as the
// tree is built by position alone.
void AddChildren(std::vector<DirEntry>& entries, uint32_t parent) {
    // A reference to the node, not to the entry: push_back may move the entries, which is also why
    // the parent is passed by index.
    const CfbNode& storage = *entries[parent].node;
    uint32_t first = static_cast<uint32_t>(entries.size());
    size_t n = storage.children.size();
    for (const auto& c : storage.children) {
        DirEntry e;
        e.node = c.get();
        entries.push_back(e);
    }
    entries[parent].child = BuildTree(entries, first, first + static_cast<uint32_t>(n), 0, FloorLog2(n + 1));
    for (uint32_t i = first; i < first + n; ++i)
        if (entries[i].node->type == ElementType::Storage)
            AddChildren(entries, i);
}

void WriteEntry(uint8_t* e, const DirEntry& d) {
    const CfbNode& n = *d.node;
    size_t units = std::min(n.name.size(), kMaxNameUnits);
    for (size_t i = 0; i < units; ++i)
        Put16(e + 2 * i, n.name[i]);
    // Counts the terminating zero too, so 31 units give 64 bytes, the most ReadEntry accepts. The
    // zero itself is not written: the entry must be zeroed beforehand.
    Put16(e + 64, static_cast<uint16_t>(2 * (units + 1)));
    e[66] = static_cast<uint8_t>(n.type);
    e[67] = d.red ? 0 : 1;
    Put32(e + 68, d.left);
    Put32(e + 72, d.right);
    Put32(e + 76, d.child);
    std::memcpy(e + 80, n.classId.data(), 16);
    Put32(e + 96, n.stateBits);
    Put64(e + 100, n.created);
    Put64(e + 108, n.modified);
    Put32(e + 116, d.start);
    Put64(e + 120, d.size);
}

} // namespace

// Takes the bytes as Windows-1252: 0x80 becomes 0x20AC by the table, and bytes outside 0x80 to
// 0x9F keep their value.
std::u16string NameToUtf16(const std::string& name) {
    std::u16string out;
    out.reserve(name.size());
    for (unsigned char c : name)
        out.push_back(c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : static_cast<char16_t>(c));
    return out;
}

// The reverse of NameToUtf16 for units that Windows-1252 has; any other becomes '?', so distinct
// stored names can come out alike.
std::string NameFromUtf16(const std::u16string& name) {
    std::string out;
    out.reserve(name.size());
    for (char16_t u : name) {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char c = '?';
        for (int i = 0; i < 32; ++i)
            if (kHighControls[i] == u)
                c = static_cast<char>(0x80 + i);
        out.push_back(c);
    }
    return out;
}

bool IsValidElementName(const std::u16string& name) {
    if (name.empty() || name.size() > kMaxNameUnits)
        return false;
    // The explicit length of 5 takes in the zero unit; without it the set would end before that
    // unit.
    return name.find_first_of(std::u16string(u"/\\:!\0", 5)) == std::u16string::npos;
}

// Orders by length first and by upper-cased units after that, so "Z" comes before "AA", and "abc"
// equals "ABC". Sibling trees are written in this order, so a change here affects the files as
// well as the lookups.
int CompareNames(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = UpperUnit(a[i]);
        char16_t y = UpperUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

StorageResult ParseCompoundImage(std::shared_ptr<const ByteBuffer> image, size_t fileSize,
                                 std::shared_ptr<CfbNode>* root, uint16_t* version) {
    if (!image || fileSize > image->size())
        return kStorageInvalidFile;
    try {
        Reader reader(std::move(image), fileSize);
        return reader.Parse(root, version);
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
}

StorageResult ParseCompoundFile(const std::vector<uint8_t>& bytes, std::shared_ptr<CfbNode>* root,
                                uint16_t* version) {
    try {
        auto image = std::make_shared<ByteBuffer>();
        size_t padded = (bytes.size() + kImagePadding - 1) / kImagePadding * kImagePadding;
        if (padded > 0) {
            uint8_t* dest = image->ResizeForOverwrite(padded);
            if (!dest)
                return kStorageNoMemory;
            std::memcpy(dest, bytes.data(), bytes.size());
            std::memset(dest + bytes.size(), 0, padded - bytes.size());
        }
        return ParseCompoundImage(std::move(image), bytes.size(), root, version);
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
}

uint64_t CompoundImage::Size() const {
    uint64_t total = head.size();
    for (const Piece& piece : pieces)
        total += piece.size + piece.padding;
    return total;
}

StorageResult WriteCompoundFile(const CfbNode& root, std::vector<uint8_t>* bytes) {
    CompoundImage image;
    StorageResult result = LayOutCompoundFile(root, &image);
    if (result != kStorageOk)
        return result;
    try {
        bytes->clear();
        bytes->reserve(static_cast<size_t>(image.Size()));
        bytes->insert(bytes->end(), image.head.begin(), image.head.end());
        for (const CompoundImage::Piece& piece : image.pieces) {
            bytes->insert(bytes->end(), piece.data, piece.data + piece.size);
            bytes->insert(bytes->end(), piece.padding, 0);
        }
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
    return kStorageOk;
}

// Lays out a version-3 image: header, FAT, DIFAT, directory, mini FAT and mini stream form the
// head, and the large streams follow as pieces in entry order. A first pass counts sectors so that
// the sizes of the tables are known; a second assigns and fills them. The pieces point into the
// nodes' buffers, so the tree must not change while the image is in use.
StorageResult LayOutCompoundFile(const CfbNode& root, CompoundImage* image) {
    constexpr uint32_t kSectorSize = 512;
    constexpr uint32_t kPerFat = kSectorSize / 4;
    constexpr uint32_t kPerDifat = kPerFat - 1;
    try {
        std::vector<DirEntry> entries(1);
        entries[0].node = &root;
        AddChildren(entries, 0);

        // The mini stream holds the small streams, each in whole mini sectors.
        uint32_t miniSectors = 0;
        uint64_t bigSectors = 0;
        for (DirEntry& e : entries) {
            if (e.node->type != ElementType::Stream)
                continue;
            e.size = e.node->data.size();
            if (e.size > 0xFFFFFFFFu)
                return kStorageError; // more than a version-3 file can hold
            if (e.size == 0)
                continue;
            if (e.size < kMiniStreamCutoff) {
                // Mini sectors are handed out in entry order: streams of 100 and 64 bytes start at
                // 0 and 2 and bring the count to 3.
                e.start = miniSectors;
                miniSectors += static_cast<uint32_t>((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
            } else {
                bigSectors += (e.size + kSectorSize - 1) / kSectorSize;
            }
        }
        uint64_t miniStreamSize = static_cast<uint64_t>(miniSectors) * kMiniSectorSize;
        uint64_t dirSectors = (entries.size() + 3) / 4;
        uint64_t miniFatSectors = (miniSectors + kPerFat - 1) / kPerFat;
        uint64_t miniStreamSectors = (miniStreamSize + kSectorSize - 1) / kSectorSize;
        uint64_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
        uint64_t fatSectors = 0, difatSectors = 0;
        // The FAT also covers its own sectors and those of the DIFAT, so the counts are raised
        // until they agree. With 128 data sectors the first round asks for 1 FAT sector, the
        // second sees 129 and asks for 2, and the third finds 130 still covered.
        for (;;) {
            uint64_t total = dataSectors + fatSectors + difatSectors;
            uint64_t needFat = (total + kPerFat - 1) / kPerFat;
            uint64_t needDifat =
                needFat > kHeaderDifatCount ? (needFat - kHeaderDifatCount + kPerDifat - 1) / kPerDifat : 0;
            if (needFat == fatSectors && needDifat == difatSectors)
                break;
            fatSectors = needFat;
            difatSectors = needDifat;
        }
        uint64_t totalSectors = dataSectors + fatSectors + difatSectors;
        if (totalSectors >= kMaxRegularSector)
            return kStorageError;

        // The head ends where the large streams begin: they follow the mini stream's sectors.
        uint64_t headSectors = fatSectors + difatSectors + dirSectors + miniFatSectors + miniStreamSectors;
        std::vector<uint8_t>& head = image->head;
        // The extra sector is the header. Bytes that nothing below writes, such as the tails of
        // names and of mini sectors, rely on this zero fill.
        head.assign(static_cast<size_t>((headSectors + 1) * kSectorSize), 0);
        image->pieces.clear();
        uint8_t* out = head.data();
        auto sector = [out](uint64_t s) { return out + (s + 1) * kSectorSize; };
        std::vector<uint32_t> fat(static_cast<size_t>(fatSectors * kPerFat), kFreeSector);
        uint32_t next = 0;
        // Allocates a run of sectors as one chain; returns its first sector.
        auto allocate = [&](uint64_t count, uint32_t mark) {
            // Nothing to allocate gives kEndOfChain, which is then stored as the start of the
            // absent chain.
            uint32_t first = count ? next : kEndOfChain;
            // With next at 5 and a count of 3, mark 0 writes 6, 7 and the end mark; any other mark
            // goes into every slot, as the FAT and DIFAT sectors are not chained here.
            for (uint64_t i = 0; i < count; ++i, ++next)
                fat[next] = mark != 0 ? mark : (i + 1 == count ? kEndOfChain : next + 1);
            return first;
        };
        // The order of these calls sets where each part lies. All of them must come before the
        // large streams are allocated, since those begin where the head ends.
        uint32_t fatStart = allocate(fatSectors, kFatSector);
        uint32_t difatStart = allocate(difatSectors, kDifatSector);
        uint32_t dirStart = allocate(dirSectors, 0);
        uint32_t miniFatStart = allocate(miniFatSectors, 0);
        uint32_t miniStreamStart = allocate(miniStreamSectors, 0);
        entries[0].start = miniStreamStart;
        entries[0].size = miniStreamSize;

        // Stream contents and the mini FAT.
        std::vector<uint32_t> miniFat(static_cast<size_t>(miniFatSectors * kPerFat), kFreeSector);
        for (DirEntry& e : entries) {
            if (e.node->type != ElementType::Stream || e.size == 0)
                continue;
            const ByteBuffer& data = e.node->data;
            if (e.size < kMiniStreamCutoff) {
                uint32_t count = static_cast<uint32_t>((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
                for (uint32_t i = 0; i < count; ++i)
                    miniFat[e.start + i] = i + 1 == count ? kEndOfChain : e.start + i + 1;
                uint64_t offset = static_cast<uint64_t>(e.start) * kMiniSectorSize;
                std::memcpy(sector(miniStreamStart) + offset, data.data(), data.size());
            } else {
                uint64_t count = (e.size + kSectorSize - 1) / kSectorSize;
                // Pieces are pushed in the order of their sectors, since the writers put them
                // after the head one behind the other.
                e.start = allocate(count, 0);
                image->pieces.push_back(
                    {data.data(), data.size(), static_cast<size_t>(count * kSectorSize - e.size)});
            }
        }

        // Header.
        std::memcpy(out, kSignature, 8);
        Put16(out + 24, 0x3E);
        Put16(out + 26, 3);
        Put16(out + 28, 0xFFFE);
        Put16(out + 30, 9);
        Put16(out + 32, 6);
        Put32(out + 44, static_cast<uint32_t>(fatSectors));
        Put32(out + 48, dirStart);
        Put32(out + 56, kMiniStreamCutoff);
        Put32(out + 60, miniFatStart);
        Put32(out + 64, static_cast<uint32_t>(miniFatSectors));
        Put32(out + 68, difatStart);
        Put32(out + 72, static_cast<uint32_t>(difatSectors));
        for (uint32_t i = 0; i < kHeaderDifatCount; ++i)
            Put32(out + 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSector);
        // DIFAT sectors list the FAT sectors beyond the header's 109.
        for (uint64_t d = 0; d < difatSectors; ++d) {
            uint8_t* s = sector(difatStart + d);
            for (uint32_t i = 0; i < kPerDifat; ++i) {
                // The first DIFAT sector starts with FAT sector 109, the second with 236.
                uint64_t f = kHeaderDifatCount + d * kPerDifat + i;
                Put32(s + 4 * i, f < fatSectors ? static_cast<uint32_t>(fatStart + f) : kFreeSector);
            }
            Put32(s + 4 * kPerDifat,
                  d + 1 < difatSectors ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain);
        }
        for (size_t i = 0; i < fat.size(); ++i)
            Put32(sector(fatStart) + 4 * i, fat[i]);
        // Without small streams the loop does not run, and the end mark in miniFatStart is never
        // used as a sector.
        for (size_t i = 0; i < miniFat.size(); ++i)
            Put32(sector(miniFatStart) + 4 * i, miniFat[i]);
        // Directory; unused entries have no siblings and no child.
        for (size_t i = 0; i < dirSectors * 4; ++i) {
            uint8_t* e = sector(dirStart) + i * kDirEntrySize;
            if (i < entries.size()) {
                WriteEntry(e, entries[i]);
            } else {
                Put32(e + 68, kNoStream);
                Put32(e + 72, kNoStream);
                Put32(e + 76, kNoStream);
            }
        }
        // Storages carry no start sector or size.
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].node->type == ElementType::Storage) {
                uint8_t* e = sector(dirStart) + i * kDirEntrySize;
                // Replaces the kEndOfChain that WriteEntry stored. The loop starts at 1 because
                // the root's start and size describe the mini stream.
                Put32(e + 116, 0);
                Put64(e + 120, 0);
            }
        return kStorageOk;
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    }
}

} // namespace platform::detail
