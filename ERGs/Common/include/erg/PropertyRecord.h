// The property record of a custom entity: a self-describing little-endian block kept as the data
// of a hidden kind-14 child and stored in drawing files as it is. The block starts with its byte
// size and its entry count (32 bits each); each entry is its local id, the offset of its type field
// from the block start, its VT code (32 bits each) and the value (2 bytes for VT_UI2, 4 for VT_UI4,
// 8 for VT_R8). Readers and writers address every value at its fixed offset.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace erg {

// The value types of plug-in properties (OLE Automation VT codes).
enum : uint16_t {
    VT_R8 = 5,
    VT_UI2 = 18,
    VT_UI4 = 19,
};

// One property of a plug-in: local id (1 to the method's count), type, name (the lookup compares it
// without regard to case) and the value a new record holds before the drawing's variables.
struct PropertyRow {
    uint32_t localId;
    uint16_t vt;
    const char* name;
    double defaultValue;
};

// A value of one of the three types; the caller knows which member holds it.
union PropertyValue {
    uint16_t ui2;
    uint32_t ui4;
    double r8;
};

// The size of a value of the type in the record; 0 for a type a record cannot hold.
uint32_t RecordValueSize(uint16_t vt);

// Little-endian fields, written and read byte by byte.
void PutLe16(uint8_t* at, uint16_t value);
void PutLe32(uint8_t* at, uint32_t value);
void PutLe64(uint8_t* at, uint64_t value);
uint16_t GetLe16(const uint8_t* at);
uint32_t GetLe32(const uint8_t* at);
uint64_t GetLe64(const uint8_t* at);

// The layout of one record: the entries in record order with their offsets.
class RecordLayout {
public:
    struct Entry {
        uint32_t localId;
        uint16_t vt;
        uint32_t start;       // the entry's id field
        uint32_t typeOffset;  // the entry's type field: start + 8
        uint32_t valueOffset; // start + 12
        uint32_t end;         // one past the value
        double defaultValue;
    };

    // Entries in the given order of local ids, each taking its type and default from its row.
    RecordLayout(std::span<const PropertyRow> rows, std::span<const uint32_t> recordOrder);

    uint32_t Size() const { return size_; }
    uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry of the local id, or null.
    const Entry* Find(uint32_t localId) const;

    // Writes the header, every entry head and every default into a block of Size() bytes.
    void Format(uint8_t* block) const;
    // Writes one entry's head and its default value.
    void FormatEntry(uint8_t* block, const Entry& entry) const;
    // Writes the header (size and count).
    void FormatHeader(uint8_t* block) const;
    // A block is current when it holds at least Size() bytes and its last entry's head is the
    // layout's; anything else is an older (or damaged) record that is upgraded.
    bool IsCurrent(const uint8_t* block, uint32_t size) const;

    // Reads and writes a value at the entry's fixed offset; the block holds Size() bytes.
    PropertyValue Read(const uint8_t* block, const Entry& entry) const;
    void Write(uint8_t* block, const Entry& entry, PropertyValue value) const;
    // The VT code the block's own type field holds for the entry.
    uint32_t StoredType(const uint8_t* block, const Entry& entry) const;

private:
    std::vector<Entry> entries_;
    uint32_t size_ = 8;
};

} // namespace erg
