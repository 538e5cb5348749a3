// The archive: buffered, typed little-endian reading or writing of a stream, with the class library's
// encodings of counts, strings, class records and object references.
//
// Encodings:
// - count: a word; 0xFFFF then a dword for counts of 0xFFFF and more.
// - string: a length byte; 0xFF then a word for 255 and more; 0xFF, 0xFFFF then a dword for 0xFFFE and
//   more; then the bytes. Reading also accepts the wide form (0xFF, 0xFFFE, then the length of UTF-16
//   text) and a 64-bit length (after a dword 0xFFFFFFFF).
// - objects: 0 for none; a new class is 0xFFFF, its schema word, the length word of its name and the
//   name; a class seen before is 0x8000 | its index; an object seen before is its index. Indices count
//   classes and objects together from 1; an index of 0x7FFF or more is the word 0x7FFF then a dword (with
//   0x80000000 set for a class).
#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

enum class ArchiveCause {
    Generic,    // the stream failed
    EndOfFile,  // fewer bytes than needed
    WrongMode,  // reading a storing archive, or writing a loading one
    BadIndex,   // an object or class reference that was never defined
    BadClass,   // an unknown class, or an object of an unexpected class
    BadSchema,  // a class record of another schema
    WriteFault, // the stream did not take the bytes
};

class ArchiveException : public std::runtime_error {
public:
    ArchiveException(ArchiveCause cause, const std::string& what) : std::runtime_error(what), cause(cause) {}
    ArchiveCause Cause() const { return cause; }

private:
    ArchiveCause cause;
};

class ArchiveObject;

// A serialisable class: its name as stored, its schema and how to make an object of it.
struct ArchiveClass {
    // A schema with this bit accepts any stored schema; Archive::ObjectSchema gives the stored one.
    static constexpr uint32_t kVersionable = 0x80000000u;

    const char* name;
    uint32_t schema;
    const ArchiveClass* base;                   // or null
    std::shared_ptr<ArchiveObject> (*create)(); // null: cannot be read

    bool IsDerivedFrom(const ArchiveClass* other) const;
};

// Makes the class known to readers, which find classes by the name in the record.
void RegisterArchiveClass(const ArchiveClass* cls);
const ArchiveClass* FindArchiveClass(const std::string& name);

class Archive;

class ArchiveObject {
public:
    virtual ~ArchiveObject() = default;
    virtual const ArchiveClass* GetClass() const = 0;
    virtual void Serialize(Archive& archive) = 0;
};

class Archive {
public:
    enum class Mode { Load, Store };

    // The stream must outlive the archive.
    Archive(Stream& stream, Mode mode, uint32_t bufferSize = 4096);
    // A storing archive flushes what it holds; errors are lost here, so call Close to see them.
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return mode == Mode::Load; }
    bool IsStoring() const { return mode == Mode::Store; }
    Stream& GetStream() { return stream; }
    void SetDocument(void* owner) { document = owner; }
    void* GetDocument() const { return document; }

    // Raw bytes. Read gives the number of bytes read (fewer at the end of the data); ReadExact raises
    // EndOfFile instead.
    uint32_t Read(void* buffer, uint32_t count);
    void ReadExact(void* buffer, uint32_t count);
    void Write(const void* buffer, uint32_t count);
    // Skips bytes while loading (EndOfFile when fewer remain).
    void Skip(uint64_t count);

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    uint64_t ReadQword();
    float ReadFloat();
    double ReadDouble();
    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDword(uint32_t value);
    void WriteQword(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);

    uint32_t ReadCount();
    void WriteCount(uint32_t count);
    std::string ReadString();
    void WriteString(const std::string& text);

    // Class records and object references.
    void WriteClass(const ArchiveClass* cls);
    // Reads a class record; with an expected class (may be null) the class read must be it or derive
    // from it. The stored schema goes to *schema when given.
    const ArchiveClass* ReadClass(const ArchiveClass* expected, uint32_t* schema = nullptr);
    void WriteObject(const ArchiveObject* object);
    // The object, made and serialised at its first appearance; the same object again at a later
    // reference; null for none.
    std::shared_ptr<ArchiveObject> ReadObject(const ArchiveClass* expected);
    // The schema stored with the class of the object being read.
    uint32_t ObjectSchema() const { return objectSchema; }

    // The position in the stream as the caller sees it (buffered bytes counted).
    uint64_t GetPosition();
    // Flushes or discards the buffer and moves the stream.
    uint64_t Seek(int64_t offset, SeekOrigin origin);
    // Bytes from the position to the end of the stream (loading).
    uint64_t Remaining();
    void Flush();
    // Flushes a storing archive; the archive can no longer be used.
    void Close();

    Archive& operator<<(uint8_t v) {
        WriteByte(v);
        return *this;
    }
    Archive& operator<<(int8_t v) {
        WriteByte(static_cast<uint8_t>(v));
        return *this;
    }
    Archive& operator<<(uint16_t v) {
        WriteWord(v);
        return *this;
    }
    Archive& operator<<(int16_t v) {
        WriteWord(static_cast<uint16_t>(v));
        return *this;
    }
    Archive& operator<<(uint32_t v) {
        WriteDword(v);
        return *this;
    }
    Archive& operator<<(int32_t v) {
        WriteDword(static_cast<uint32_t>(v));
        return *this;
    }
    Archive& operator<<(float v) {
        WriteFloat(v);
        return *this;
    }
    Archive& operator<<(double v) {
        WriteDouble(v);
        return *this;
    }
    Archive& operator<<(const std::string& v) {
        WriteString(v);
        return *this;
    }
    Archive& operator>>(uint8_t& v) {
        v = ReadByte();
        return *this;
    }
    Archive& operator>>(int8_t& v) {
        v = static_cast<int8_t>(ReadByte());
        return *this;
    }
    Archive& operator>>(uint16_t& v) {
        v = ReadWord();
        return *this;
    }
    Archive& operator>>(int16_t& v) {
        v = static_cast<int16_t>(ReadWord());
        return *this;
    }
    Archive& operator>>(uint32_t& v) {
        v = ReadDword();
        return *this;
    }
    Archive& operator>>(int32_t& v) {
        v = static_cast<int32_t>(ReadDword());
        return *this;
    }
    Archive& operator>>(float& v) {
        v = ReadFloat();
        return *this;
    }
    Archive& operator>>(double& v) {
        v = ReadDouble();
        return *this;
    }
    Archive& operator>>(std::string& v) {
        v = ReadString();
        return *this;
    }

private:
    void CheckLoading() const;
    void CheckStoring() const;
    void FlushBuffer();
    uint32_t ReadClassTag(const ArchiveClass** cls, uint32_t* schema);
    void WriteIndex(uint32_t index, bool isClass);

    Stream& stream;
    Mode mode;
    bool closed = false;
    void* document = nullptr;
    std::vector<uint8_t> buffer;
    size_t bufferPos = 0; // loading: next byte to hand out; storing: bytes held
    size_t bufferEnd = 0; // loading: bytes in the buffer

    // Store: class or object -> index. Load: index -> class or object.
    std::unordered_map<const void*, uint32_t> storeMap;
    struct LoadEntry {
        const ArchiveClass* cls = nullptr;
        uint32_t schema = 0;
        std::shared_ptr<ArchiveObject> object;
    };
    std::vector<LoadEntry> loadMap; // [0] stands for none
    uint32_t objectSchema = 0;
};

} // namespace platform
