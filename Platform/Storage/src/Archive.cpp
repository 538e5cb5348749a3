// The archive over a stream.
#include "platform/Archive.h"

#include "CompoundFileFormat.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Reads and writes typed values over a Stream through one buffer, in little-endian order whatever
// the host. An archive either loads or stores, and bufferPos follows the mode: the next byte to
// hand out when loading, the number of bytes not yet written when storing. On top of the plain
// values sits an object graph: classes and objects share one run of index numbers, kept in
// storeMap and loadMap, and a repeat is written as its index. Both sides must therefore add
// entries in the same order. Failures are thrown as ArchiveException; storing should end with
// Close, which reports a failed last write.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Announces a 32-bit index after the tag, so the short form carries indexes up to 0x7FFE. That
// also keeps a short class reference from ever equalling kNewClassTag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Exclusive limit when loading: a stored class name has 1 to 63 bytes.
constexpr uint16_t kMaxClassName = 64;

struct ClassRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, const ArchiveClass*> byName;
};

// A local static is built on first use, so classes can register from static initializers in any
// order.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

[[noreturn]] void Raise(ArchiveCause cause, const char* what) {
    throw ArchiveException(cause, what);
}

} // namespace

// A class counts as derived from itself; a null argument gives false.
bool ArchiveClass::IsDerivedFrom(const ArchiveClass* other) const {
    for (const ArchiveClass* c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

// Stores the pointer, not a copy, so the class must outlive its use by archives. A second class of
// the same name replaces the first.
void RegisterArchiveClass(const ArchiveClass* cls) {
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byName[cls->name] = cls;
}

const ArchiveClass* FindArchiveClass(const std::string& name) {
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// The stream is held by reference and must outlive the archive, whose destructor may still write
// to it. loadMap begins with one blank entry because index 0 means "no object"; real entries start
// at 1.
Archive::Archive(Stream& stream, Mode mode, uint32_t bufferSize)
    : stream(stream), mode(mode), buffer(std::max<uint32_t>(bufferSize, 16)), loadMap(1) {}

Archive::~Archive() {
    if (mode == Mode::Store && !closed) {
        try {
            FlushBuffer();
        } catch (const ArchiveException&) {
            // Close reports write failures; a destructor cannot.
        }
    }
}

void Archive::CheckLoading() const {
    if (closed || mode != Mode::Load)
        Raise(ArchiveCause::WrongMode, "archive is not open for loading");
}

void Archive::CheckStoring() const {
    if (closed || mode != Mode::Store)
        Raise(ArchiveCause::WrongMode, "archive is not open for storing");
}

// Returns fewer bytes than asked only when the stream ends; ReadExact turns that into an
// exception.
uint32_t Archive::Read(void* out, uint32_t count) {
    CheckLoading();
    auto* dest = static_cast<uint8_t*>(out);
    uint32_t total = 0;
    while (total < count) {
        if (bufferPos == bufferEnd) {
            uint32_t want = count - total;
            uint32_t done = 0;
            StorageResult r;
            // The buffer is empty here, so reading straight into the caller's memory keeps the
            // bytes in order.
            if (want >= buffer.size()) {
                r = stream.Read(dest + total, want, &done); // large reads bypass the buffer
                if (r < 0)
                    Raise(ArchiveCause::Generic, "stream read failed");
                total += done;
                if (done == 0)
                    break;
                continue;
            }
            r = stream.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &done);
            // Only negative codes are failures: kStorageFalse reports a short read, and the bytes
            // that did arrive are used.
            if (r < 0)
                Raise(ArchiveCause::Generic, "stream read failed");
            bufferPos = 0;
            bufferEnd = done;
            if (done == 0)
                break;
        }
        size_t n = std::min<size_t>(bufferEnd - bufferPos, count - total);
        std::memcpy(dest + total, buffer.data() + bufferPos, n);
        bufferPos += n;
        total += static_cast<uint32_t>(n);
    }
    return total;
}

// All or nothing for the caller, but when the data ends early the bytes before the end have
// already been consumed.
void Archive::ReadExact(void* out, uint32_t count) {
    // Most reads are a few bytes that the buffer holds already.
    if (!closed && mode == Mode::Load && count > 0 && count <= bufferEnd - bufferPos) {
        std::memcpy(out, buffer.data() + bufferPos, count);
        bufferPos += count;
        return;
    }
    if (Read(out, count) != count)
        Raise(ArchiveCause::EndOfFile, "unexpected end of data");
}

// The check against Remaining comes first, so a skip past the end throws without moving the
// position.
void Archive::Skip(uint64_t count) {
    CheckLoading();
    if (count > Remaining())
        Raise(ArchiveCause::EndOfFile, "unexpected end of data");
    size_t fromBuffer = static_cast<size_t>(std::min<uint64_t>(count, bufferEnd - bufferPos));
    bufferPos += fromBuffer;
    count -= fromBuffer;
    // The buffer is used up by now, so only the rest has to be skipped in the stream.
    if (count > 0)
        Seek(static_cast<int64_t>(count), SeekOrigin::Current);
}

// For storing only: when loading, bufferPos counts consumed bytes, and this would write them back.
// The callers check the mode first.
void Archive::FlushBuffer() {
    if (bufferPos == 0)
        return;
    uint32_t done = 0;
    StorageResult r = stream.Write(buffer.data(), static_cast<uint32_t>(bufferPos), &done);
    size_t held = bufferPos;
    // Emptied before the result is checked, so bytes of a failed write are dropped and not sent
    // again by a later flush or the destructor.
    bufferPos = 0;
    if (r != kStorageOk || done != held)
        Raise(ArchiveCause::WriteFault, "stream write failed");
}

void Archive::Write(const void* data, uint32_t count) {
    CheckStoring();
    const auto* src = static_cast<const uint8_t*>(data);
    // Buffered bytes must reach the stream before new ones. After the flush, data at least as
    // large as the buffer goes out directly; smaller data is copied into the now empty buffer.
    if (count > buffer.size() - bufferPos) {
        FlushBuffer();
        if (count >= buffer.size()) {
            uint32_t done = 0;
            if (stream.Write(src, count, &done) != kStorageOk || done != count)
                Raise(ArchiveCause::WriteFault, "stream write failed");
            return;
        }
    }
    std::memcpy(buffer.data() + bufferPos, src, count);
    bufferPos += count;
}

uint8_t Archive::ReadByte() {
    uint8_t b;
    ReadExact(&b, 1);
    return b;
}

uint16_t Archive::ReadWord() {
    uint8_t b[2];
    ReadExact(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Archive::ReadDword() {
    uint8_t b[4];
    ReadExact(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t Archive::ReadQword() {
    // The low half comes first in the stream, so it is read in a statement of its own.
    uint64_t low = ReadDword();
    return low | (static_cast<uint64_t>(ReadDword()) << 32);
}

float Archive::ReadFloat() {
    uint32_t bits = ReadDword();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double Archive::ReadDouble() {
    uint64_t bits = ReadQword();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void Archive::WriteByte(uint8_t value) {
    Write(&value, 1);
}

void Archive::WriteWord(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(b, 2);
}

void Archive::WriteDword(uint32_t value) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * i));
    Write(b, 4);
}

void Archive::WriteQword(uint64_t value) {
    WriteDword(static_cast<uint32_t>(value));
    WriteDword(static_cast<uint32_t>(value >> 32));
}

void Archive::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteDword(bits);
}

void Archive::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteQword(bits);
}

// Counts below 0xFFFF take one word; 0xFFFF says that a dword with the real count follows. So
// 65534 takes two bytes and 65535 takes six.
uint32_t Archive::ReadCount() {
    uint16_t w = ReadWord();
    return w != 0xFFFF ? w : ReadDword();
}

void Archive::WriteCount(uint32_t count) {
    if (count < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDword(count);
    }
}

// The length widens in steps: a byte, then after 0xFF a word, after 0xFFFF a dword, after
// 0xFFFFFFFF a qword. Word 0xFFFE marks UTF-16 text and the length starts over: FF, FFFE, 05 means
// five units, or ten bytes.
std::string Archive::ReadString() {
    uint64_t length = ReadByte();
    unsigned charSize = 1;
    if (length == 0xFF) {
        length = ReadWord();
        if (length == 0xFFFE) { // wide text: the length follows again
            charSize = 2;
            length = ReadByte();
            if (length == 0xFF)
                length = ReadWord();
        }
        if (length == 0xFFFF) {
            length = ReadDword();
            if (length == 0xFFFFFFFF)
                length = ReadQword();
        }
    }
    // Checked before memory is set aside, so a damaged length cannot ask for a huge string.
    // Dividing the remainder avoids the overflow that multiplying the length could cause.
    if (length > Remaining() / charSize)
        Raise(ArchiveCause::EndOfFile, "string longer than the data");
    if (charSize == 1) {
        std::string text(static_cast<size_t>(length), '\0');
        if (length > 0)
            ReadExact(text.data(), static_cast<uint32_t>(length));
        return text;
    }
    std::u16string wide(static_cast<size_t>(length), u'\0');
    for (auto& c : wide)
        c = static_cast<char16_t>(ReadWord());
    return detail::NameFromUtf16(wide);
}

// Writes the narrow form that ReadString reads: 300 bytes of text give FF, then the word 300, then
// the text.
void Archive::WriteString(const std::string& text) {
    uint64_t length = text.size();
    if (length < 0xFF) {
        WriteByte(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        if (length < 0xFFFFFFFF) {
            WriteDword(static_cast<uint32_t>(length));
        } else {
            WriteDword(0xFFFFFFFF);
            WriteQword(length);
        }
    }
    // Write takes a 32-bit count, so long text goes out in pieces of at most 0x40000000 bytes.
    for (uint64_t done = 0; done < length;) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length - done, 0x40000000));
        Write(text.data() + done, n);
        done += n;
    }
}

// Index 5 becomes 0x0005 for an object and 0x8005 for a class. From 0x7FFF on, the word 0x7FFF is
// followed by a dword whose top bit marks a class.
void Archive::WriteIndex(uint32_t index, bool isClass) {
    if (index < kBigObjectTag) {
        WriteWord(static_cast<uint16_t>(isClass ? (kClassTag | index) : index));
    } else {
        WriteWord(kBigObjectTag);
        WriteDword(isClass ? (kBigClassTag | index) : index);
    }
}

// The first use writes a full record (tag, schema, name length, name) and takes the next index;
// later uses write just the index.
void Archive::WriteClass(const ArchiveClass* cls) {
    CheckStoring();
    auto it = storeMap.find(cls);
    if (it != storeMap.end()) {
        WriteIndex(it->second, true);
        return;
    }
    size_t nameLength = std::strlen(cls->name);
    WriteWord(kNewClassTag);
    WriteWord(static_cast<uint16_t>(cls->schema));
    WriteWord(static_cast<uint16_t>(nameLength));
    Write(cls->name, static_cast<uint32_t>(nameLength));
    uint32_t index = static_cast<uint32_t>(storeMap.size() + 1);
    storeMap[cls] = index;
}

// For the first object of a new class, the class takes index 1 and the object 2. A second object
// of that class writes 0x8001 and takes 3; storing the first one again writes just 0x0002. Objects
// are recognized by address, so they must stay alive while the archive is storing.
void Archive::WriteObject(const ArchiveObject* object) {
    CheckStoring();
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    auto it = storeMap.find(object);
    if (it != storeMap.end()) {
        WriteIndex(it->second, false);
        return;
    }
    WriteClass(object->GetClass());
    // Computed after WriteClass, which may have added an entry of its own.
    uint32_t index = static_cast<uint32_t>(storeMap.size() + 1);
    storeMap[object] = index; // before its data, so that it can refer to itself
    // Serialize is one non-const method for both directions, hence the cast.
    const_cast<ArchiveObject*>(object)->Serialize(*this);
}

// Reads a tag. A class record or class reference sets *cls and *schema and gives 0; an object reference
// leaves *cls null and gives the object's index (0 for none).
uint32_t Archive::ReadClassTag(const ArchiveClass** cls, uint32_t* schema) {
    CheckLoading();
    *cls = nullptr;
    uint16_t tag = ReadWord();
    // Brings short tags into the 32-bit form: 0x8005 becomes 0x80000005, 0x0005 stays 5. A
    // new-class tag also gets the class bit here and is told apart below by the raw tag.
    uint32_t obTag = tag == kBigObjectTag
                         ? ReadDword()
                         : (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    if (!(obTag & kBigClassTag))
        return obTag;
    if (tag == kNewClassTag) {
        uint16_t storedSchema = ReadWord();
        uint16_t nameLength = ReadWord();
        if (nameLength == 0 || nameLength >= kMaxClassName)
            Raise(ArchiveCause::BadClass, "bad class name");
        std::string name(nameLength, '\0');
        ReadExact(name.data(), nameLength);
        const ArchiveClass* found = FindArchiveClass(name);
        if (!found)
            Raise(ArchiveCause::BadClass, "unknown class");
        // A versionable class accepts any stored schema and can adapt to it; other classes must
        // match exactly.
        if (!(found->schema & ArchiveClass::kVersionable) && storedSchema != found->schema)
            Raise(ArchiveCause::BadSchema, "class of another schema");
        // Takes the index that WriteClass gave the class when storing.
        loadMap.push_back({found, storedSchema, nullptr});
        *cls = found;
        *schema = storedSchema;
        return 0;
    }
    uint32_t index = obTag & ~kBigClassTag;
    // The entry must be a class: objects share the numbering, and their entries have a null cls.
    if (index == 0 || index >= loadMap.size() || !loadMap[index].cls)
        Raise(ArchiveCause::BadIndex, "bad class reference");
    *cls = loadMap[index].cls;
    *schema = loadMap[index].schema;
    return 0;
}

// Counterpart of WriteClass. A null tag is refused like an object reference, as both leave cls
// null.
const ArchiveClass* Archive::ReadClass(const ArchiveClass* expected, uint32_t* schema) {
    const ArchiveClass* cls;
    uint32_t storedSchema = 0;
    ReadClassTag(&cls, &storedSchema);
    if (!cls)
        Raise(ArchiveCause::BadIndex, "object reference where a class was expected");
    if (expected && !cls->IsDerivedFrom(expected))
        Raise(ArchiveCause::BadClass, "unexpected class");
    if (schema)
        *schema = storedSchema;
    return cls;
}

// A null tag gives null whatever class is expected. A reference gives the same shared object as
// before, which in a cycle may still be in the middle of its Serialize.
std::shared_ptr<ArchiveObject> Archive::ReadObject(const ArchiveClass* expected) {
    const ArchiveClass* cls;
    uint32_t schema = 0;
    uint32_t index = ReadClassTag(&cls, &schema);
    if (!cls) {
        if (index == 0)
            return nullptr;
        if (index >= loadMap.size() || !loadMap[index].object)
            Raise(ArchiveCause::BadIndex, "bad object reference");
        std::shared_ptr<ArchiveObject> object = loadMap[index].object;
        if (expected && !object->GetClass()->IsDerivedFrom(expected))
            Raise(ArchiveCause::BadClass, "unexpected class");
        return object;
    }
    if ((expected && !cls->IsDerivedFrom(expected)) || !cls->create)
        Raise(ArchiveCause::BadClass, "unexpected class");
    std::shared_ptr<ArchiveObject> object = cls->create();
    if (!object)
        Raise(ArchiveCause::BadClass, "class cannot be made");
    // Added before Serialize, as WriteObject does: the object can refer to itself, and objects
    // nested in it get the same indexes as when stored.
    loadMap.push_back({nullptr, 0, object});
    // Serialize may call ReadObject again, which sets objectSchema for the inner object; the outer
    // value is put back afterwards.
    uint32_t saved = objectSchema;
    objectSchema = schema;
    object->Serialize(*this);
    objectSchema = saved;
    return object;
}

uint64_t Archive::GetPosition() {
    uint64_t position = 0;
    if (stream.Seek(0, SeekOrigin::Current, &position) != kStorageOk)
        Raise(ArchiveCause::Generic, "stream position unknown");
    // The stream runs ahead when loading and lags behind when storing. With 4096 bytes loaded and
    // 10 consumed, the position is 4096 - 4086 = 10; with the stream at 100 and 20 bytes pending,
    // it is 120.
    return mode == Mode::Load ? position - (bufferEnd - bufferPos) : position + bufferPos;
}

uint64_t Archive::Seek(int64_t offset, SeekOrigin origin) {
    if (closed)
        Raise(ArchiveCause::WrongMode, "archive is closed");
    // Made absolute first, because the stream's own position differs from the archive's by what
    // the buffer holds.
    if (origin == SeekOrigin::Current) {
        uint64_t here = GetPosition();
        if (offset < 0 && static_cast<uint64_t>(-offset) > here)
            Raise(ArchiveCause::Generic, "seek before the start");
        offset = static_cast<int64_t>(here) + offset;
        origin = SeekOrigin::Begin;
    }
    // Pending bytes belong at the old position, so they are written before the stream moves. When
    // loading, the buffered bytes are simply dropped.
    if (mode == Mode::Store)
        FlushBuffer();
    bufferPos = bufferEnd = 0;
    uint64_t position = 0;
    if (stream.Seek(offset, origin, &position) != kStorageOk)
        Raise(ArchiveCause::Generic, "seek failed");
    return position;
}

uint64_t Archive::Remaining() {
    StreamStat stat;
    if (stream.Stat(&stat) != kStorageOk)
        Raise(ArchiveCause::Generic, "stream size unknown");
    uint64_t position = GetPosition();
    // A position beyond the end gives 0 instead of wrapping around.
    return stat.size > position ? stat.size - position : 0;
}

void Archive::Flush() {
    if (mode == Mode::Store && !closed)
        FlushBuffer();
}

void Archive::Close() {
    if (closed)
        return;
    if (mode == Mode::Store) {
        // Set before the flush, so that if it throws the archive is already closed and neither a
        // second Close nor the destructor tries again.
        closed = true;
        FlushBuffer();
    }
    closed = true;
}

} // namespace platform
