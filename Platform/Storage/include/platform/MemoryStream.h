// A growable stream held in memory.
#pragma once

#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// The bytes live in one buffer that clones share; each stream object has its own position.
class MemoryStream : public Stream {
public:
    MemoryStream();
    // A stream over a copy of the given bytes, positioned at the start.
    MemoryStream(const void* data, std::size_t size);
    explicit MemoryStream(std::vector<uint8_t> bytes);

    StorageResult Read(void* buffer, uint32_t count, uint32_t* done) override;
    StorageResult Write(const void* buffer, uint32_t count, uint32_t* done) override;
    StorageResult Seek(int64_t offset, SeekOrigin origin, uint64_t* position) override;
    StorageResult SetSize(uint64_t size) override;
    StorageResult Stat(StreamStat* stat) const override;
    std::unique_ptr<Stream> Clone() override;

    // The whole content (shared with every clone).
    const std::vector<uint8_t>& Bytes() const { return *data_; }
    uint64_t Position() const { return position_; }

private:
    MemoryStream(std::shared_ptr<std::vector<uint8_t>> data, uint64_t position);

    std::shared_ptr<std::vector<uint8_t>> data_;
    uint64_t position_ = 0;
};

} // namespace platform
