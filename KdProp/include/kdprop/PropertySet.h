// Serialized property sets: properties, sections and sets in their stream form, and the
// resource-script text writer that dumps a section as RCDATA items.
//
// Values are kept exactly as their stream bytes (after the type field), so reading, writing and
// dumping need no conversion. Readers check every count, length and offset against the section
// and the stream; a bad section is refused with 0 and nothing past it is read or allocated.
#pragma once

#include "platform/Guid.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define KDPROP_API __attribute__((visibility("default")))

// Value type codes.
enum : uint32_t {
    kVtEmpty = 0,
    kVtI2 = 2,
    kVtI4 = 3,
    kVtR4 = 4,
    kVtR8 = 5,
    kVtCy = 6,
    kVtDate = 7,
    kVtBstr = 8,
    kVtError = 10,
    kVtBool = 11,
    kVtVariant = 12, // only in vectors: each element carries its own type
    kVtI1 = 16,
    kVtUi1 = 17,
    kVtUi2 = 18,
    kVtUi4 = 19,
    kVtI8 = 20,
    kVtUi8 = 21,
    kVtInt = 22,
    kVtUint = 23,
    kVtLpstr = 30,
    kVtLpwstr = 31,
    kVtFiletime = 64,
    kVtBlob = 65,
    kVtStream = 66,
    kVtStorage = 67,
    kVtStreamedObject = 68,
    kVtStoredObject = 69,
    kVtBlobObject = 70,
    kVtCf = 71,
    kVtClsid = 72,
    kVtVector = 0x1000,
};

class CRCFile;

class KDPROP_API CProperty {
public:
    CProperty();
    // Sets ID and type, then the value in its raw form.
    CProperty(uint32_t id, const void* value, uint32_t type);
    virtual ~CProperty();
    CProperty(const CProperty&) = default;
    CProperty& operator=(const CProperty&) = default;
    CProperty(CProperty&&) = default;
    CProperty& operator=(CProperty&&) = default;

    // Raw form: a single text kind (VT_BSTR, VT_LPSTR, VT_STREAM, VT_STORAGE, VT_STREAMED_OBJECT,
    // VT_STORED_OBJECT) is a NUL-terminated text, VT_LPWSTR a NUL-terminated 16-bit text; every
    // other single value and every vector is taken as its stream bytes (vector: count first).
    // Null or type 0 leaves no value (1); an unknown type gives 0. A text literal passed here is
    // a raw value: use the std::string overloads for the text form.
    int Set(uint32_t id, const void* value, uint32_t type);
    int Set(const void* value, uint32_t type);
    int Set(const void* value);
    // Text form: comma- or blank-separated tokens (quoted tokens may hold either), one element per
    // token for a vector, the first token for a single value.
    int Set(uint32_t id, const std::string& text, uint32_t type);
    int Set(const std::string& text);

    // The value and its size: fixed types their bytes; counted texts and objects the bytes after the
    // length field (VT_LPWSTR: twice the length); VT_BLOB, VT_BLOB_OBJECT and type 75 the block with
    // its length field (size = the length). Vectors, unknown types and no value: null.
    const void* Get() const;
    const void* Get(uint32_t* size) const;

    uint32_t GetType() const { return type_; }
    void SetType(uint32_t type) { type_ = type; }
    uint32_t GetID() const { return id_; }
    void SetID(uint32_t id) { id_ = id; }
    // The stream bytes after the type field (vector count, elements, no padding); empty for none.
    const std::vector<uint8_t>& GetRawValue() const { return value_; }

    // Type, value and NUL padding to a multiple of 4; 1 when every byte was written.
    int WriteToStream(platform::Stream& stream) const;
    // Reads type and value from the position, taking no more than limit bytes (and no more than
    // the stream holds). A value whose elements this class cannot size (a vector of VT_VARIANT, a
    // type it does not know) is kept as the limit's bytes with its type, so that it is written
    // back unchanged. 1 on success; 0 for a short or oversized value.
    int ReadFromStream(platform::Stream& stream, uint32_t limit = UINT32_MAX);
    // Dumps type, value and padding as resource items; the property's size in its section (type,
    // value, padding), or 0 for an unknown type without kept bytes.
    uint32_t WriteToRC(CRCFile& file) const;

private:
    uint32_t id_ = 0;
    uint32_t type_ = kVtEmpty;
    std::vector<uint8_t> value_;
};

class KDPROP_API CPropertySection {
public:
    using PropertyList = std::vector<std::unique_ptr<CProperty>>;

    CPropertySection();
    explicit CPropertySection(const platform::Guid& formatId);
    virtual ~CPropertySection();
    CPropertySection(CPropertySection&&) = default;
    CPropertySection& operator=(CPropertySection&&) = default;

    const platform::Guid& GetFormatID() const { return formatId_; }
    void SetFormatID(const platform::Guid& formatId) { formatId_ = formatId; }

    // The property of that ID takes the value (raw form) and type, or a new one is added; 0 when the
    // type is unknown or memory runs out.
    int Set(uint32_t id, const void* value, uint32_t type);
    // The existing property keeps its type and takes the value; 0 without one or when its type is 0.
    int Set(uint32_t id, const void* value);
    const void* Get(uint32_t id) const;
    const void* Get(uint32_t id, uint32_t* size) const;
    void Remove(uint32_t id);
    // Deletes every property; the names stay.
    void RemoveAll();
    CProperty* GetProperty(uint32_t id) const;
    // Takes ownership: ID 0 goes to the front, others to the end.
    CProperty* AddProperty(std::unique_ptr<CProperty> property);

    // Size set by the last write or read.
    uint32_t GetSize() const { return size_; }
    uint32_t GetCount() const { return static_cast<uint32_t>(properties_.size()); }
    const PropertyList& GetList() const { return properties_; }

    // Names are kept lower-cased; 0 when the name is present already (under any ID).
    int SetName(uint32_t id, const char* name);
    int GetID(const char* name, uint32_t* id) const;
    int GetName(uint32_t id, std::string* name) const;
    const std::map<std::string, uint32_t>& GetNames() const { return names_; }
    void SetSectionName(const std::string& name) { sectionName_ = name; }
    const std::string& GetSectionName() const { return sectionName_; }
    void SetDictionaryWanted(bool wanted) { dictionaryWanted_ = wanted; }
    bool GetDictionaryWanted() const { return dictionaryWanted_; }

    // Writes the section where the stream stands and leaves the stream at its end; 1 on success.
    int WriteToStream(platform::Stream& stream);
    // Reads the section that starts where the stream stands (a bare section needs no set around
    // it: setStart is the start of the set, 0 for a bare one). Every count, length and offset is
    // checked against the section size, and the size against what the stream holds; a bad section
    // gives 0 and is left empty. On success the stream stands at the section's end.
    int ReadFromStream(platform::Stream& stream, uint64_t setStart = 0);
    // The dictionary value alone (entry count, then ID, length and name per entry), where the stream
    // stands. The reader takes no more than limit bytes.
    int ReadNameDictFromStream(platform::Stream& stream, uint32_t limit = UINT32_MAX);
    int WriteNameDictToStream(platform::Stream& stream) const;

    // Resource text of the whole section; 1 on success.
    int WriteToRC(CRCFile& file);
    // Resource text of the dictionary, padded to 4; its size in bytes.
    uint32_t WriteNameDictToRC(CRCFile& file) const;

private:
    void EnsureDictionaryProperty();

    platform::Guid formatId_{};
    uint32_t size_ = 0;
    PropertyList properties_;
    std::map<std::string, uint32_t> names_;
    std::string sectionName_;
    bool dictionaryWanted_ = false;
};

class KDPROP_API CPropertySet {
public:
    using SectionList = std::vector<std::unique_ptr<CPropertySection>>;

    CPropertySet();
    explicit CPropertySet(const platform::Guid& classId);
    virtual ~CPropertySet();
    CPropertySet(CPropertySet&&) = default;
    CPropertySet& operator=(CPropertySet&&) = default;

    // Finds or adds the section, then its Set.
    int Set(const platform::Guid& formatId, uint32_t id, const void* value, uint32_t type);
    // The section's two-argument Set; 0 without the section.
    int Set(const platform::Guid& formatId, uint32_t id, const void* value);
    const void* Get(const platform::Guid& formatId, uint32_t id) const;
    const void* Get(const platform::Guid& formatId, uint32_t id, uint32_t* size) const;
    void Remove(const platform::Guid& formatId, uint32_t id);
    void Remove(const platform::Guid& formatId);
    void RemoveAll();

    // The section whose format ID equals the GUID byte for byte.
    CPropertySection* GetSection(const platform::Guid& formatId) const;
    // The existing section of that format ID, or a new one.
    CPropertySection* AddSection(const platform::Guid& formatId);
    // Appends and takes ownership; marks the section when the set wants dictionaries.
    CPropertySection* AddSection(std::unique_ptr<CPropertySection> section);
    CProperty* GetProperty(const platform::Guid& formatId, uint32_t id) const;
    // Through the section; null (and the property dropped) when it is missing.
    CProperty* AddProperty(const platform::Guid& formatId, std::unique_ptr<CProperty> property);

    uint16_t GetByteOrder() const { return byteOrder_; }
    uint16_t GetFormatVersion() const { return formatVersion_; }
    void SetFormatVersion(uint16_t version) { formatVersion_ = version; }
    uint32_t GetOSVersion() const { return osVersion_; }
    void SetOSVersion(uint32_t version) { osVersion_ = version; }
    const platform::Guid& GetClassID() const { return classId_; }
    void SetClassID(const platform::Guid& classId) { classId_ = classId; }
    uint32_t GetCount() const { return static_cast<uint32_t>(sections_.size()); }
    const SectionList& GetList() const { return sections_; }
    void SetDictionariesWanted(bool wanted) { dictionariesWanted_ = wanted; }
    bool GetDictionariesWanted() const { return dictionariesWanted_; }

    // Header, section table and sections where the stream stands; 1 when complete.
    int WriteToStream(platform::Stream& stream);
    // Reads the set that starts where the stream stands; byte order and versions are taken as they
    // are. 0 for a short or damaged set, which is then left without sections.
    int ReadFromStream(platform::Stream& stream);

private:
    uint16_t byteOrder_ = 0xFFFE;
    uint16_t formatVersion_ = 0;
    uint32_t osVersion_ = 0;
    platform::Guid classId_{};
    SectionList sections_;
    bool dictionariesWanted_ = false;
};

// A text file of resource-script items: comma-separated, wrapped after column 70.
class KDPROP_API CRCFile {
public:
    CRCFile();
    // Writes to an open C stream, which stays the caller's.
    explicit CRCFile(std::FILE* file);
    // Opens a file with fopen's mode; IsOpen tells whether that worked.
    CRCFile(const char* fileName, const char* mode);
    virtual ~CRCFile();
    CRCFile(const CRCFile&) = delete;
    CRCFile& operator=(const CRCFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Close();
    // Whether every write so far reached the file.
    bool Good() const { return good_; }

    // The next item goes on a new line.
    void NewLine();
    // The separator before the next item: ", ", or a line break once the column passes 70.
    void Format();
    // Writes one item after its separator and advances the column.
    virtual void WriteString(const char* text);
    // One quoted string item of at most length characters, ending at the first NUL (written "\0").
    void WriteCString(const char* text, uint32_t length);
    void WriteByte(unsigned char value);
    void WriteWord(unsigned short value);
    void WriteDWord(uint32_t value);
    // 16-bit little-endian words, then a last odd byte.
    void WriteBytes(const unsigned char* bytes, int count);
    void WriteNULByte();
    // A comment line ("// text"); the next item starts the following line.
    void WriteComment(const char* text);
    // Text as it stands, outside the item flow (headers such as "NAME RCDATA").
    void WriteRaw(const char* text);

    // Where the last item's text begins in the file, and rewriting a 16-bit item there in place.
    long LastItemPosition() const { return lastItemPosition_; }
    void OverwriteWord(long position, unsigned short value);

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool good_ = true;
    int32_t column_;
    bool notFirst_ = false;
    long lastItemPosition_ = -1;
};

// Tokens of the text form: separated by commas and/or blanks; a token that begins with a double
// quote runs to the next quote that is not doubled, without the quotes.
KDPROP_API int CountTokens(const char* text);
// The next token of *cursor, terminated in place; the cursor moves past the white space and one
// comma behind it, and becomes null at the end of the text.
KDPROP_API char* GetToken(char** cursor);
