// The bytes of a stream or of a file image.
//
// A buffer either owns its bytes or views bytes that another object keeps alive (a stream read from
// a file whose sectors lie in one run views the file image); a view is copied into storage of its own
// before its first change. Owned storage grows geometrically and never zero-fills bytes that are about
// to be overwritten. Large buffers are mapped in whole huge pages where the system offers them, so that
// filling tens of megabytes costs a few page faults rather than thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::detail {

class ByteBuffer {
public:
    ByteBuffer() noexcept = default;
    // Copies share a view and copy owned bytes; std::bad_alloc when memory runs out.
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Views size bytes at bytes, which owner keeps alive and nobody changes.
    void ShareView(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size);
    // Sets the size; bytes beyond the old size are zero. False when memory runs out.
    bool Resize(size_t size);
    // Sets the size and hands back the whole content to fill: bytes beyond the old size are
    // unspecified. Null when memory runs out.
    uint8_t* ResizeForOverwrite(size_t size);
    // Writes count bytes at offset, growing the buffer; a gap between the old end and offset is zero.
    // False when memory runs out.
    bool Write(size_t offset, const void* bytes, size_t count);
    // Empties the buffer and gives its memory back.
    void Clear() noexcept;

private:
    // Makes the bytes the buffer's own, with room for at least capacity bytes.
    bool Reserve(size_t capacity);
    void Release() noexcept;

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0; // owned room; 0 for a view
    bool mapped_ = false; // owned room is a mapping rather than a heap block
    std::shared_ptr<const void> owner_;
};

} // namespace platform::detail
