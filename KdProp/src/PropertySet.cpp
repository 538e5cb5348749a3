/*
 * Keeps a property set in memory: a few header fields and a list of sections, each owned by the
 * set and found by its format id. Lookups and edits pick the section first and pass the work on to
 * it. Writing lays down the header, a blank section table and then the sections, filling in each
 * table entry once its section has been written. Reading follows the same layout and either yields
 * as many sections as the header counts or leaves the list empty.
 */
#include "kdprop/PropertySet.h"

#include "PropertyIo.h"

#include <algorithm>
#include <new>

using namespace kdprop;

namespace {

// Two 16-bit fields, the system version, a 16-byte class id and the section count: 2 + 2 + 4 + 16
// + 4 = 28.
constexpr uint32_t kSetHeaderSize = 28;
// A 16-byte format id and a 32-bit offset.
constexpr uint32_t kSectionEntrySize = 20;
// The system version the sets report (major in the low byte, minor in the high byte),
// with 2 in the high word for a 32-bit system.
constexpr uint32_t kOsVersion = 0x00020000u | 0x0004u;

} // namespace

CPropertySet::CPropertySet() : osVersion_(kOsVersion) {}

CPropertySet::CPropertySet(const platform::Guid& classId) : osVersion_(kOsVersion), classId_(classId) {}

CPropertySet::~CPropertySet() = default;

// Creates the section when it is missing, while the overload without a type works only on a
// section already there.
int CPropertySet::Set(const platform::Guid& formatId, uint32_t id, const void* value, uint32_t type) {
    CPropertySection* section = AddSection(formatId);
    return section ? section->Set(id, value, type) : 0;
}

int CPropertySet::Set(const platform::Guid& formatId, uint32_t id, const void* value) {
    CPropertySection* section = GetSection(formatId);
    return section ? section->Set(id, value) : 0;
}

const void* CPropertySet::Get(const platform::Guid& formatId, uint32_t id) const {
    return Get(formatId, id, nullptr);
}

const void* CPropertySet::Get(const platform::Guid& formatId, uint32_t id, uint32_t* size) const {
    if (size)
        *size = 0;
    CPropertySection* section = GetSection(formatId);
    return section ? section->Get(id, size) : nullptr;
}

void CPropertySet::Remove(const platform::Guid& formatId, uint32_t id) {
    if (CPropertySection* section = GetSection(formatId))
        section->Remove(id);
}

void CPropertySet::Remove(const platform::Guid& formatId) {
    auto it = std::find_if(sections_.begin(), sections_.end(), [&formatId](const auto& section) {
        return GuidBytesEqual(section->GetFormatID(), formatId);
    });
    if (it != sections_.end())
        sections_.erase(it);
}

void CPropertySet::RemoveAll() {
    sections_.clear();
}

// The set keeps ownership. Sections are held by pointer, so the result outlasts additions to the
// list, but not the section's removal or a new read.
CPropertySection* CPropertySet::GetSection(const platform::Guid& formatId) const {
    for (const auto& section : sections_)
        if (GuidBytesEqual(section->GetFormatID(), formatId))
            return section.get();
    return nullptr;
}

CPropertySection* CPropertySet::AddSection(const platform::Guid& formatId) {
    if (CPropertySection* section = GetSection(formatId))
        return section;
    try {
        return AddSection(std::make_unique<CPropertySection>(formatId));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Takes over the section without looking for another of the same id; GetSection then finds the one
// added first.
CPropertySection* CPropertySet::AddSection(std::unique_ptr<CPropertySection> section) {
    if (!section)
        return nullptr;
    if (dictionariesWanted_)
        section->SetDictionaryWanted(true);
    sections_.push_back(std::move(section));
    return sections_.back().get();
}

CProperty* CPropertySet::GetProperty(const platform::Guid& formatId, uint32_t id) const {
    CPropertySection* section = GetSection(formatId);
    return section ? section->GetProperty(id) : nullptr;
}

CProperty* CPropertySet::AddProperty(const platform::Guid& formatId, std::unique_ptr<CProperty> property) {
    // Without its section the property is destroyed, because this method owns it by then.
    CPropertySection* section = GetSection(formatId);
    return section ? section->AddProperty(std::move(property)) : nullptr;
}

int CPropertySet::WriteToStream(platform::Stream& stream) {
    uint64_t start = 0;
    uint32_t count = GetCount();
    uint64_t tableBytes = uint64_t{kSectionEntrySize} * count;
    if (!Tell(stream, &start) || tableBytes > UINT32_MAX)
        return 0;
    if (!WriteU16(stream, byteOrder_) || !WriteU16(stream, formatVersion_) || !WriteU32(stream, osVersion_) ||
        !WriteGuid(stream, classId_) || !WriteU32(stream, count) ||
        !WriteZeros(stream, static_cast<uint32_t>(tableBytes)))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        CPropertySection& section = *sections_[i];
        uint64_t position = 0;
        uint64_t end = 0;
        if (!Tell(stream, &position) || position - start > UINT32_MAX || !section.WriteToStream(stream) ||
            !Tell(stream, &end))
            return 0;
        // Offsets count from where the set began, not from the start of the stream. With two
        // sections the table ends at 28 + 2 * 20 = 68, which is the first offset. Once the entry
        // is filled the stream must go back to the section's end, or the next section would
        // overwrite the table.
        if (!SeekTo(stream, start + kSetHeaderSize + uint64_t{kSectionEntrySize} * i) ||
            !WriteGuid(stream, section.GetFormatID()) ||
            !WriteU32(stream, static_cast<uint32_t>(position - start)) || !SeekTo(stream, end))
            return 0;
    }
    return 1;
}

int CPropertySet::ReadFromStream(platform::Stream& stream) {
    sections_.clear();
    uint64_t start = 0;
    if (!Tell(stream, &start))
        return 0;
    uint64_t available = Remaining(stream);
    uint8_t header[kSetHeaderSize];
    if (available < kSetHeaderSize || !ReadBytes(stream, header, 4))
        return 0;
    byteOrder_ = static_cast<uint16_t>(header[0] | header[1] << 8);
    formatVersion_ = static_cast<uint16_t>(header[2] | header[3] << 8);
    uint32_t count = 0;
    if (!ReadU32(stream, &osVersion_) || !ReadGuid(stream, &classId_) || !ReadU32(stream, &count))
        return 0;
    // Checked before the table is allocated, so a false count cannot ask for more than the stream
    // holds: 100 bytes leave room for (100 - 28) / 20 = 3 entries.
    if (count > (available - kSetHeaderSize) / kSectionEntrySize)
        return 0;
    uint64_t tableEnd = kSetHeaderSize + uint64_t{kSectionEntrySize} * count;
    struct Entry {
        platform::Guid formatId;
        uint32_t offset;
    };
    std::vector<Entry> table(count);
    for (Entry& entry : table)
        if (!ReadGuid(stream, &entry.formatId) || !ReadU32(stream, &entry.offset))
            return 0;
    // Sections may not overlap: together they hold no more than the set has behind its table.
    uint64_t sectionBytesLeft = available - tableEnd;
    try {
        for (const Entry& entry : table) {
            if (entry.offset < tableEnd || entry.offset > available || !SeekTo(stream, start + entry.offset))
                break;
            auto section = std::make_unique<CPropertySection>(entry.formatId);
            if (!section->ReadFromStream(stream, start) || section->GetSize() > sectionBytesLeft)
                break;
            sectionBytesLeft -= section->GetSize();
            sections_.push_back(std::move(section));
        }
    } catch (const std::bad_alloc&) {
    }
    // Every break and a failed allocation in the loop lead here, so a partial list is never kept.
    // The header fields keep what was read.
    if (sections_.size() != count) {
        sections_.clear();
        return 0;
    }
    return 1;
}
