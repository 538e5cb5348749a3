/*
 * Reads, writes and seeks over a byte vector held by shared pointer, with a position kept in each
 * stream object. Clone hands the same vector to a new object, so a write or resize through one is
 * seen by the others, while each then moves its own position. The position may lie beyond the end:
 * Read then gives no bytes, and Write fills the gap with zeros.
 */
#include "platform/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace platform {

// Memory streams stay within 32-bit sizes, as the formats kept in them do.
constexpr uint64_t kMaxMemoryStreamSize = 0xFFFFFFFFu;

MemoryStream::MemoryStream() : data_(std::make_shared<std::vector<uint8_t>>()) {}

// Copies the caller's bytes, which need not outlive the call.
MemoryStream::MemoryStream(const void* data, std::size_t size)
    : data_(std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                   static_cast<const uint8_t*>(data) + size)) {}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes)
    : data_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}

MemoryStream::MemoryStream(std::shared_ptr<std::vector<uint8_t>> data, uint64_t position)
    : data_(std::move(data)), position_(position) {}

// A short read still delivers what is there and moves past it, but returns kStorageFalse. With 10
// bytes, position 8 and count 5, it copies 2, sets done to 2 and leaves the position at 10. A
// count of 0 gives kStorageOk anywhere.
StorageResult MemoryStream::Read(void* buffer, uint32_t count, uint32_t* done) {
    uint64_t size = data_->size();
    uint64_t available = position_ < size ? size - position_ : 0;
    uint32_t n = available < count ? static_cast<uint32_t>(available) : count;
    if (n > 0) {
        std::memcpy(buffer, data_->data() + position_, n);
        position_ += n;
    }
    if (done)
        *done = n;
    return n == count ? kStorageOk : kStorageFalse;
}

StorageResult MemoryStream::Write(const void* buffer, uint32_t count, uint32_t* done) {
    if (done)
        *done = 0;
    if (count == 0)
        return kStorageOk;
    // The count is 32-bit, so the subtraction cannot go below zero, and end stays within the
    // limit. From position 0xFFFFFFF0, 15 bytes fit and 16 are refused.
    if (position_ > kMaxMemoryStreamSize - count)
        return kStorageNoMemory;
    uint64_t end = position_ + count;
    std::vector<uint8_t>& data = *data_;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    try {
        // Room first (growing geometrically), so that nothing changes when there is none; then zeros
        // for any gap between the end and the position, and the bytes, over the data and appended.
        if (data.capacity() < end)
            data.reserve(
                static_cast<size_t>(std::max(end, std::min(2 * data.capacity(), kMaxMemoryStreamSize))));
        if (position_ > data.size())
            data.resize(static_cast<size_t>(position_));
        auto at = static_cast<size_t>(position_);
        // The resize above ensures at is no greater than the size, so this difference cannot wrap.
        // With 10 bytes, position 8 and count 5, 2 bytes are overwritten and 3 appended.
        size_t inside = std::min<size_t>(count, data.size() - at);
        if (inside > 0)
            std::memcpy(data.data() + at, bytes, inside);
        data.insert(data.end(), bytes + inside, bytes + count);
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    } catch (const std::length_error&) {
        return kStorageNoMemory;
    }
    // Reached only once all the bytes are in place; on the failure paths the position is unchanged
    // and done stays 0.
    position_ = end;
    if (done)
        *done = count;
    return kStorageOk;
}

StorageResult MemoryStream::Seek(int64_t offset, SeekOrigin origin, uint64_t* position) {
    int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = static_cast<int64_t>(position_);
    else if (origin == SeekOrigin::End)
        base = static_cast<int64_t>(data_->size());
    // The base is never negative, so a negative offset cannot overflow the sum, and a positive one
    // is tested by subtraction before adding. Going past the end is allowed and leaves the size
    // alone.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return kStorageSeekError;
    position_ = static_cast<uint64_t>(base + offset);
    if (position)
        *position = position_;
    return kStorageOk;
}

StorageResult MemoryStream::SetSize(uint64_t size) {
    if (size > kMaxMemoryStreamSize)
        return kStorageNoMemory;
    try {
        // Growth adds zero bytes. The position is not adjusted, so after a cut it may lie beyond
        // the new end.
        data_->resize(size);
    } catch (const std::bad_alloc&) {
        return kStorageNoMemory;
    } catch (const std::length_error&) {
        return kStorageNoMemory;
    }
    return kStorageOk;
}

StorageResult MemoryStream::Stat(StreamStat* stat) const {
    if (!stat)
        return kStorageError;
    stat->name.clear();
    stat->size = data_->size();
    return kStorageOk;
}

std::unique_ptr<Stream> MemoryStream::Clone() {
    return std::unique_ptr<Stream>(new MemoryStream(data_, position_));
}

} // namespace platform
