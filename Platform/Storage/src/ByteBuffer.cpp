#include "ByteBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace platform::detail {
namespace {

// Rooms of this size and more are mappings of whole huge pages; smaller ones live on the heap.
constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUp(size_t n, size_t unit) {
    return n > SIZE_MAX - (unit - 1) ? 0 : (n + unit - 1) / unit * unit;
}

// A mapping of length bytes (a multiple of kHugePage) that begins on a huge-page boundary, so that
// the system can back it with huge pages; null when there is no memory.
uint8_t* MapRoom(size_t length) {
    if (length > SIZE_MAX - kHugePage)
        return nullptr;
    void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto base = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (base + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (aligned > base)
        ::munmap(p, aligned - base);
    uintptr_t tail = aligned + length;
    uintptr_t end = base + length + kHugePage;
    if (end > tail)
        ::munmap(reinterpret_cast<void*>(tail), end - tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE); // a hint: failure is harmless
#endif
    return reinterpret_cast<uint8_t*>(aligned);
}

} // namespace

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
    if (other.capacity_ == 0) {
        owner_ = other.owner_;
        data_ = other.data_;
        size_ = other.size_;
        return;
    }
    if (other.size_ == 0)
        return;
    if (!Reserve(other.size_))
        throw std::bad_alloc();
    std::memcpy(data_, other.data_, other.size_);
    size_ = other.size_;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        ByteBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), mapped_(std::exchange(other.mapped_, false)),
      owner_(std::move(other.owner_)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        owner_ = std::move(other.owner_);
    }
    return *this;
}

ByteBuffer::~ByteBuffer() {
    Release();
}

void ByteBuffer::Release() noexcept {
    if (capacity_ > 0) {
        if (mapped_)
            ::munmap(data_, capacity_);
        else
            std::free(data_);
    }
}

void ByteBuffer::Clear() noexcept {
    Release();
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    mapped_ = false;
    owner_.reset();
}

void ByteBuffer::ShareView(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size) {
    Clear();
    if (size == 0)
        return;
    owner_ = std::move(owner);
    data_ = const_cast<uint8_t*>(bytes); // never written: a view is copied before any change
    size_ = size;
}

bool ByteBuffer::Reserve(size_t capacity) {
    capacity = std::max(capacity, size_);
    if (capacity_ > 0 && capacity <= capacity_)
        return true;
    if (capacity == 0)
        return true;
    if (capacity >= kHugePage) {
        size_t length = RoundUp(capacity, kHugePage);
        if (length == 0)
            return false;
        if (mapped_) {
            // Growing in place keeps the bytes where they are; otherwise they move to a new room.
            void* grown = ::mremap(data_, capacity_, length, 0);
            if (grown != MAP_FAILED) {
                capacity_ = length;
                return true;
            }
        }
        uint8_t* room = MapRoom(length);
        if (!room)
            return false;
        if (size_ > 0)
            std::memcpy(room, data_, size_);
        Release();
        owner_.reset();
        data_ = room;
        capacity_ = length;
        mapped_ = true;
        return true;
    }
    if (capacity_ > 0) { // a heap block of our own
        void* grown = std::realloc(data_, capacity);
        if (!grown)
            return false;
        data_ = static_cast<uint8_t*>(grown);
        capacity_ = capacity;
        return true;
    }
    auto* room = static_cast<uint8_t*>(std::malloc(capacity));
    if (!room)
        return false;
    if (size_ > 0)
        std::memcpy(room, data_, size_); // the bytes of a view
    owner_.reset();
    data_ = room;
    capacity_ = capacity;
    mapped_ = false;
    return true;
}

bool ByteBuffer::Resize(size_t size) {
    if (size <= size_) {
        if (size == 0 && capacity_ == 0)
            Clear(); // a view of nothing is no view
        size_ = size;
        return true;
    }
    if (!Reserve(size))
        return false;
    std::memset(data_ + size_, 0, size - size_);
    size_ = size;
    return true;
}

uint8_t* ByteBuffer::ResizeForOverwrite(size_t size) {
    if (size == 0) {
        Clear();
        return nullptr;
    }
    if (!Reserve(size))
        return nullptr;
    size_ = size;
    return data_;
}

bool ByteBuffer::Write(size_t offset, const void* bytes, size_t count) {
    if (count == 0)
        return true;
    if (offset > SIZE_MAX - count)
        return false;
    size_t end = offset + count;
    size_t want = std::max(end, size_);
    if (capacity_ == 0 || want > capacity_) {
        // Appending streams double their room, so that filling one costs a bounded number of moves.
        // When doubling finds no memory, the bare need may still fit.
        size_t grown = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
        if (!Reserve(std::max(want, grown)) && !Reserve(want))
            return false;
    }
    if (offset > size_)
        std::memset(data_ + size_, 0, offset - size_);
    std::memcpy(data_ + offset, bytes, count);
    size_ = want;
    return true;
}

} // namespace platform::detail
