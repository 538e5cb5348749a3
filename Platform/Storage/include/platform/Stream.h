// Byte streams: the interface that compound-file streams, memory streams and file streams share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Result codes of stream and storage operations (0 = success).
enum StorageResult : int32_t {
    kStorageOk = 0,
    kStorageFalse = 1,          // fewer bytes than asked (end of data), or nothing to do
    kStorageError = -1,         // general failure
    kStorageNotFound = -2,      // no element of that name
    kStorageExists = -3,        // an element of that name exists already
    kStorageInvalidName = -4,   // a name the format does not allow
    kStorageAccessDenied = -5,  // opened read-only, or in use
    kStorageNoMemory = -6,
    kStorageInvalidFile = -7,   // not a compound file, or a damaged one
    kStorageSeekError = -8,
    kStorageWriteFault = -9,    // the file could not be written
};

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

struct StreamStat {
    std::string name;
    uint64_t size = 0;
};

class Stream {
public:
    virtual ~Stream() = default;
    // Reads up to count bytes; *done gets the number read (fewer at the end of the data).
    virtual StorageResult Read(void* buffer, uint32_t count, uint32_t* done) = 0;
    // Writes count bytes at the position, growing the stream as needed.
    virtual StorageResult Write(const void* buffer, uint32_t count, uint32_t* done) = 0;
    // Moves the position; *position (may be null) gets the new position. A negative result position fails.
    virtual StorageResult Seek(int64_t offset, SeekOrigin origin, uint64_t* position) = 0;
    virtual StorageResult SetSize(uint64_t size) = 0;
    virtual StorageResult Stat(StreamStat* stat) const = 0;
    // A second, independent stream on the same data with its own position.
    virtual std::unique_ptr<Stream> Clone() = 0;
};

} // namespace platform
