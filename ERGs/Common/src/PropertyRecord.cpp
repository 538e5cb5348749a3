/*
 * Computes where each property lies in a packed record block and reads, writes and formats blocks
 * by those offsets. A block starts with its size and entry count, followed by entries of id, type
 * offset, type and value. Numbers are stored byte by byte, lowest first, so blocks don't depend on
 * the machine's byte order or alignment.
 */
#include "erg/PropertyRecord.h"

namespace erg {

uint32_t RecordValueSize(uint16_t vt) {
    switch (vt) {
    case VT_UI2:
        return 2;
    case VT_UI4:
        return 4;
    case VT_R8:
        return 8;
    // An unsupported type takes no value bytes; its entry is just the 12 bytes before the value,
    // and Read and Write leave it alone.
    default:
        return 0;
    }
}

void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutLe64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint16_t GetLe16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t GetLe32(const uint8_t* at) {
    uint32_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

uint64_t GetLe64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

// Offsets follow recordOrder, not the order of the rows, and an id without a row gets no entry. A
// VT_UI2 entry starting at 8 has its type at 16 and its value at 20 and ends at 22, where the next
// entry starts.
RecordLayout::RecordLayout(std::span<const PropertyRow> rows, std::span<const uint32_t> recordOrder) {
    entries_.reserve(recordOrder.size());
    for (uint32_t id : recordOrder) {
        for (const PropertyRow& row : rows) {
            if (row.localId != id) {
                continue;
            }
            Entry entry{};
            entry.localId = id;
            entry.vt = row.vt;
            entry.start = size_;
            entry.typeOffset = size_ + 8;
            entry.valueOffset = size_ + 12;
            entry.end = entry.valueOffset + RecordValueSize(row.vt);
            entry.defaultValue = row.defaultValue;
            size_ = entry.end;
            entries_.push_back(entry);
            break;
        }
    }
}

const RecordLayout::Entry* RecordLayout::Find(uint32_t localId) const {
    for (const Entry& entry : entries_) {
        if (entry.localId == localId) {
            return &entry;
        }
    }
    return nullptr;
}

void RecordLayout::FormatHeader(uint8_t* block) const {
    PutLe32(block, size_);
    PutLe32(block + 4, Count());
}

void RecordLayout::FormatEntry(uint8_t* block, const Entry& entry) const {
    PutLe32(block + entry.start, entry.localId);
    PutLe32(block + entry.start + 4, entry.typeOffset);
    PutLe32(block + entry.typeOffset, entry.vt);
    // The default is a floating-point number in the row whatever the type, so for integer types it
    // must lie within their range.
    PropertyValue value{};
    switch (entry.vt) {
    case VT_UI2:
        value.ui2 = static_cast<uint16_t>(entry.defaultValue);
        break;
    case VT_UI4:
        value.ui4 = static_cast<uint32_t>(entry.defaultValue);
        break;
    default:
        value.r8 = entry.defaultValue;
        break;
    }
    Write(block, entry, value);
}

// The block must hold at least Size() bytes.
void RecordLayout::Format(uint8_t* block) const {
    std::memset(block, 0, size_);
    FormatHeader(block);
    for (const Entry& entry : entries_) {
        FormatEntry(block, entry);
    }
}

// Checks only the last entry, so a change to an earlier entry goes unnoticed unless it moves the
// last one. The size test comes first and keeps the reads inside the block; a longer block passes.
// An empty layout matches nothing.
bool RecordLayout::IsCurrent(const uint8_t* block, uint32_t size) const {
    if (!block || size < size_ || entries_.empty()) {
        return false;
    }
    const Entry& last = entries_.back();
    return GetLe32(block + last.start) == last.localId && GetLe32(block + last.start + 4) == last.typeOffset &&
           GetLe32(block + last.typeOffset) == last.vt;
}

// Goes by the layout's type, not the one stored in the block; an unsupported type gives zeros.
PropertyValue RecordLayout::Read(const uint8_t* block, const Entry& entry) const {
    PropertyValue value{};
    const uint8_t* at = block + entry.valueOffset;
    switch (entry.vt) {
    case VT_UI2:
        value.ui2 = GetLe16(at);
        break;
    case VT_UI4:
        value.ui4 = GetLe32(at);
        break;
    case VT_R8: {
        uint64_t bits = GetLe64(at);
        // Copies the bit pattern; a cast would convert the integer to a number instead.
        std::memcpy(&value.r8, &bits, sizeof bits);
        break;
    }
    default:
        break;
    }
    return value;
}

// Touches only the value bytes; id and type must have been written by FormatEntry.
void RecordLayout::Write(uint8_t* block, const Entry& entry, PropertyValue value) const {
    uint8_t* at = block + entry.valueOffset;
    switch (entry.vt) {
    case VT_UI2:
        PutLe16(at, value.ui2);
        break;
    case VT_UI4:
        PutLe32(at, value.ui4);
        break;
    case VT_R8: {
        uint64_t bits = 0;
        std::memcpy(&bits, &value.r8, sizeof bits);
        PutLe64(at, bits);
        break;
    }
    default:
        break;
    }
}

// What the block itself says, which can differ from entry.vt in a block of another layout.
uint32_t RecordLayout::StoredType(const uint8_t* block, const Entry& entry) const {
    return GetLe32(block + entry.typeOffset);
}

} // namespace erg
