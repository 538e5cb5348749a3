/*
 * Keeps a section's properties and its dictionary of names, and converts both to and from a stream
 * or a resource script. A section is a size and a count, a table of ID and offset pairs, then the
 * values; offsets count from the section's start. Both writers put placeholders in the header and
 * table and fill them in once the values' places are known. Property 0 stands for the dictionary:
 * its own value is never written, the names go out instead. Reading checks every count, offset and
 * length against the bytes available and empties the section on failure.
 */
#include "kdprop/PropertySet.h"

#include "PropertyIo.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace kdprop;

namespace {

// Bytes of a section header: size and property count.
constexpr uint32_t kSectionHeaderSize = 8;
constexpr uint32_t kTableEntrySize = 8;

// A dictionary name as written: its characters up to the first NUL.
uint32_t NameLength(const std::string& name) {
    // Both writers use this length, so a string holding an inner NUL is cut there and its length
    // field still matches the bytes.
    return static_cast<uint32_t>(std::strlen(name.c_str()));
}

} // namespace

CPropertySection::CPropertySection() = default;

CPropertySection::CPropertySection(const platform::Guid& formatId) : formatId_(formatId) {}

CPropertySection::~CPropertySection() = default;

// A new property joins the section after its value was accepted, so a failure adds nothing. A
// failure on an existing property leaves it in place with the new type and no value.
int CPropertySection::Set(uint32_t id, const void* value, uint32_t type) {
    if (CProperty* property = GetProperty(id))
        return property->Set(value, type);
    try {
        auto property = std::make_unique<CProperty>();
        property->SetID(id);
        if (!property->Set(value, type))
            return 0;
        AddProperty(std::move(property));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CPropertySection::Set(uint32_t id, const void* value) {
    CProperty* property = GetProperty(id);
    // Without a type argument the property must already exist and have a type to interpret the
    // value by.
    if (!property || property->GetType() == kVtEmpty)
        return 0;
    return property->Set(value);
}

const void* CPropertySection::Get(uint32_t id) const {
    return Get(id, nullptr);
}

const void* CPropertySection::Get(uint32_t id, uint32_t* size) const {
    if (size)
        *size = 0;
    CProperty* property = GetProperty(id);
    return property ? property->Get(size) : nullptr;
}

void CPropertySection::Remove(uint32_t id) {
    auto it = std::find_if(properties_.begin(), properties_.end(),
                           [id](const std::unique_ptr<CProperty>& p) { return p->GetID() == id; });
    if (it != properties_.end())
        properties_.erase(it);
}

void CPropertySection::RemoveAll() {
    properties_.clear();
}

CProperty* CPropertySection::GetProperty(uint32_t id) const {
    for (const auto& property : properties_)
        if (property->GetID() == id)
            return property.get();
    return nullptr;
}

// Takes ownership; the returned pointer stays valid until the property is removed, even as the
// list grows. IDs are not checked for duplicates, and GetProperty finds the first match.
CProperty* CPropertySection::AddProperty(std::unique_ptr<CProperty> property) {
    if (!property)
        return nullptr;
    CProperty* result = property.get();
    // The dictionary goes in front, so it is written before the other values.
    if (property->GetID() == 0)
        properties_.insert(properties_.begin(), std::move(property));
    else
        properties_.push_back(std::move(property));
    return result;
}

int CPropertySection::SetName(uint32_t id, const char* name) {
    if (!name)
        return 0;
    // Names are stored and looked up in lower case. A name already present keeps its old ID, and
    // the call returns 0.
    return names_.emplace(ToLower1252(name), id).second ? 1 : 0;
}

int CPropertySection::GetID(const char* name, uint32_t* id) const {
    if (!name)
        return 0;
    auto it = names_.find(ToLower1252(name));
    if (it == names_.end())
        return 0;
    if (id)
        *id = it->second;
    return 1;
}

// Several names may share an ID; the first one met is returned, in its lower-case form.
int CPropertySection::GetName(uint32_t id, std::string* name) const {
    for (const auto& [text, nameId] : names_) {
        if (nameId == id) {
            if (name)
                *name = text;
            return 1;
        }
    }
    return 0;
}

void CPropertySection::EnsureDictionaryProperty() {
    if (!GetProperty(0))
        AddProperty(std::make_unique<CProperty>());
}

int CPropertySection::WriteToStream(platform::Stream& stream) {
    // A section name alone also needs the dictionary, or it would be lost.
    if (!names_.empty() || dictionaryWanted_ || !sectionName_.empty())
        EnsureDictionaryProperty();
    uint64_t start = 0;
    if (!Tell(stream, &start))
        return 0;
    uint32_t count = GetCount();
    uint64_t tableBytes = uint64_t{kTableEntrySize} * count;
    // Zeros hold the places of the size and the table, which are filled in below. With two
    // properties the first value starts at offset 8 + 2 * 8 = 24.
    if (!WriteU32(stream, 0) || !WriteU32(stream, count) || tableBytes > UINT32_MAX ||
        !WriteZeros(stream, static_cast<uint32_t>(tableBytes)))
        return 0;
    uint64_t end = start + kSectionHeaderSize + tableBytes;
    for (uint32_t i = 0; i < count; ++i) {
        const CProperty& property = *properties_[i];
        // Taken before the value is written, since Tell then moves end behind it.
        uint64_t offset = end - start;
        int written = property.GetID() == 0 ? WriteNameDictToStream(stream) : property.WriteToStream(stream);
        if (!written || !Tell(stream, &end) || offset > UINT32_MAX)
            return 0;
        // The dictionary is padded like every other value, so that the next value stays aligned.
        if (property.GetID() == 0) {
            // A dictionary with just an empty section name takes 4 + 8 + 1 = 13 bytes, so 3 zeros
            // follow.
            uint32_t padding = PaddingOf(end - start);
            if (!WriteZeros(stream, padding))
                return 0;
            end += padding;
        }
        // Goes back to fill in table entry i, then returns to the end, where the next value must
        // start.
        if (!SeekTo(stream, start + kSectionHeaderSize + uint64_t{kTableEntrySize} * i) ||
            !WriteU32(stream, property.GetID()) || !WriteU32(stream, static_cast<uint32_t>(offset)) ||
            !SeekTo(stream, end))
            return 0;
    }
    if (end - start > UINT32_MAX)
        return 0;
    size_ = static_cast<uint32_t>(end - start);
    // The stream is left behind the section, so that whatever follows can be written there.
    if (!SeekTo(stream, start) || !WriteU32(stream, size_) || !SeekTo(stream, end))
        return 0;
    return 1;
}

int CPropertySection::WriteNameDictToStream(platform::Stream& stream) const {
    // The extra entry is the section name, written first under ID 0 even when it is empty. The
    // reader relies on this order to tell it from a property name.
    if (!WriteU32(stream, static_cast<uint32_t>(names_.size() + 1)))
        return 0;
    auto writeEntry = [&stream](uint32_t id, const std::string& name) {
        uint32_t length = NameLength(name) + 1;
        return WriteU32(stream, id) && WriteU32(stream, length) && WriteBytes(stream, name.c_str(), length);
    };
    if (!writeEntry(0, sectionName_))
        return 0;
    for (const auto& [name, id] : names_)
        if (!writeEntry(id, name))
            return 0;
    return 1;
}

int CPropertySection::ReadNameDictFromStream(platform::Stream& stream, uint32_t limit) {
    // Bounded by both the stream and the caller's limit; every read below is checked against this
    // and deducted from it.
    uint64_t remaining = std::min<uint64_t>(Remaining(stream), limit);
    uint32_t count = 0;
    if (remaining < 4 || !ReadU32(stream, &count))
        return 0;
    remaining -= 4;
    // Every entry holds at least its ID and length.
    if (count > remaining / 8)
        return 0;
    bool sectionNameRead = false;
    std::vector<char> name;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t length = 0;
        if (remaining < 8 || !ReadU32(stream, &id) || !ReadU32(stream, &length))
            return 0;
        remaining -= 8;
        if (length > remaining)
            return 0;
        // The extra zero byte ends a name that was stored without a NUL.
        name.assign(length + 1, '\0');
        if (!ReadBytes(stream, name.data(), length))
            return 0;
        remaining -= length;
        if (id == 0 && !sectionNameRead) {
            sectionName_ = name.data();
            sectionNameRead = true;
        } else {
            // The result is ignored on purpose of the first-come rule: a repeated name keeps its
            // first ID and reading goes on.
            SetName(id, name.data());
        }
    }
    return 1;
}

// The section must start at the stream's current position. Properties are kept in table order; a
// dictionary fills the names but adds no property 0, which EnsureDictionaryProperty supplies again
// for writing.
int CPropertySection::ReadFromStream(platform::Stream& stream, uint64_t /*setStart*/) {
    properties_.clear();
    names_.clear();
    sectionName_.clear();
    size_ = 0;
    uint64_t start = 0;
    if (!Tell(stream, &start))
        return 0;
    uint64_t available = Remaining(stream);
    auto fail = [this] {
        properties_.clear();
        names_.clear();
        sectionName_.clear();
        return 0;
    };
    uint32_t size = 0;
    uint32_t count = 0;
    if (available < kSectionHeaderSize || !ReadU32(stream, &size) || !ReadU32(stream, &count))
        return fail();
    // Dividing the space instead of multiplying the count avoids overflow: a size of 40 leaves
    // room for (40 - 8) / 8 = 4 entries.
    if (size < kSectionHeaderSize || size > available ||
        count > (size - kSectionHeaderSize) / kTableEntrySize)
        return fail();
    uint32_t tableEnd = kSectionHeaderSize + kTableEntrySize * count;
    std::vector<uint8_t> table(uint64_t{kTableEntrySize} * count);
    if (!ReadBytes(stream, table.data(), static_cast<uint32_t>(table.size())))
        return fail();
    // Values may not overlap: together they hold no more than the section has behind its table.
    uint64_t valueBytesLeft = size - tableEnd;
    try {
        // Where each value may end at most: at the next value's offset, else at the section's end.
        std::vector<uint32_t> starts(count);
        for (uint32_t i = 0; i < count; ++i)
            starts[i] = GetU32(&table[kTableEntrySize * i + 4]);
        std::sort(starts.begin(), starts.end());
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = GetU32(&table[kTableEntrySize * i]);
            uint32_t offset = GetU32(&table[kTableEntrySize * i + 4]);
            // A value needs at least four bytes for its type code or name count. The size is at
            // least 8 here, so size - 4 cannot wrap.
            if (offset < tableEnd || offset > size - 4 || !SeekTo(stream, start + offset))
                return fail();
            // upper_bound skips entries with the same offset, which would otherwise give a limit
            // of 0. For offsets 24, 24 and 40 in a section of 60 bytes, the limits are 16, 16 and
            // 20.
            auto next = std::upper_bound(starts.begin(), starts.end(), offset);
            uint32_t limit = (next != starts.end() && *next < size ? *next : size) - offset;
            if (id == 0) {
                if (!ReadNameDictFromStream(stream, limit))
                    return fail();
            } else {
                auto property = std::make_unique<CProperty>();
                property->SetID(id);
                if (!property->ReadFromStream(stream, limit))
                    return fail();
                properties_.push_back(std::move(property));
            }
            uint64_t end = 0;
            if (!Tell(stream, &end) || end - (start + offset) > valueBytesLeft)
                return fail();
            // Charges what was really consumed, so entries that share an offset each pay for the
            // bytes they read.
            valueBytesLeft -= end - (start + offset);
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
    size_ = size;
    // The last value read may end before the section does, because of padding or the table's
    // order.
    SeekTo(stream, start + size);
    return 1;
}

// Must produce the same layout as WriteNameDictToStream. The returned size includes the padding
// and is never 0, which the caller would take for a failure.
uint32_t CPropertySection::WriteNameDictToRC(CRCFile& file) const {
    file.WriteComment("[ 0x0 ]");
    file.WriteDWord(static_cast<uint32_t>(names_.size() + 1));
    uint32_t size = 4;
    auto writeEntry = [&file, &size](uint32_t id, const std::string& name) {
        uint32_t length = NameLength(name) + 1;
        file.NewLine();
        file.WriteDWord(id);
        file.WriteDWord(length);
        file.WriteCString(name.c_str(), length);
        size += 8 + length;
    };
    writeEntry(0, sectionName_);
    for (const auto& [name, id] : names_)
        writeEntry(id, name);
    uint32_t padding = PaddingOf(size);
    for (uint32_t i = 0; i < padding; ++i)
        file.WriteNULByte();
    return size + padding;
}

int CPropertySection::WriteToRC(CRCFile& file) {
    // Unlike WriteToStream, this always includes a dictionary, even without any names.
    EnsureDictionaryProperty();
    uint32_t count = GetCount();
    // The size is split into two words, low half first, because the script is patched one word at
    // a time.
    file.WriteWord(0);
    long sizeLow = file.LastItemPosition();
    file.WriteWord(0);
    long sizeHigh = file.LastItemPosition();
    file.WriteDWord(count);
    std::vector<long> offsetItems;
    for (const auto& property : properties_) {
        file.NewLine();
        file.WriteDWord(property->GetID());
        file.WriteWord(0);
        // Two positions are kept per property: the low word at index 2 * i and the high word at 2
        // * i + 1.
        offsetItems.push_back(file.LastItemPosition());
        file.WriteWord(0);
        offsetItems.push_back(file.LastItemPosition());
    }
    uint32_t offset = kSectionHeaderSize + kTableEntrySize * count;
    for (uint32_t i = 0; i < count; ++i) {
        const CProperty& property = *properties_[i];
        // The returned size is the sole source of the next offset, so it must match exactly the
        // bytes written to the script.
        uint32_t size = property.GetID() == 0 ? WriteNameDictToRC(file) : property.WriteToRC(file);
        if (size == 0)
            return 0;
        // An offset of 0x12344 is patched in as 0x2344 and 0x0001.
        file.OverwriteWord(offsetItems[2 * i], static_cast<unsigned short>(offset));
        file.OverwriteWord(offsetItems[2 * i + 1], static_cast<unsigned short>(offset >> 16));
        offset += size;
    }
    // After the last value the running offset equals the size of the whole section.
    file.OverwriteWord(sizeLow, static_cast<unsigned short>(offset));
    file.OverwriteWord(sizeHigh, static_cast<unsigned short>(offset >> 16));
    size_ = offset;
    return file.Good() ? 1 : 0;
}
