/*
 * Reads and writes files directly on a POSIX descriptor, with one read buffer for text. GetChar
 * and ReadLine take their bytes from that buffer, which Refill replaces whole once it is used up,
 * and both treat CR, LF or a pair of the two as one line end. ReadBlock, WriteBlock, PutText,
 * Position and Seek work on the descriptor itself and do not look at the buffer. Because the
 * buffer reads ahead, the descriptor's offset is usually beyond the text handed out so far.
 */
#include "FilterStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dxf {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

// read() that resumes after signals; the bytes read, or -1.
ssize_t ReadSome(int descriptor, void* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

// write() may take only part of the data, so the loop goes on from where it stopped until nothing
// is left. On false, some bytes may already be in the file.
bool WriteAll(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t put = ::write(descriptor, bytes, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

// Only "wb" and "wt" write, and they create or empty the file; any other mode string opens for
// reading. The length is taken once at opening, so it is 0 for a regular file just emptied.
std::unique_ptr<FilterStream> FilterStream::Open(const char* path, const char* mode) {
    if (!path || !mode) {
        return nullptr;
    }
    bool writing = std::strcmp(mode, "wb") == 0 || std::strcmp(mode, "wt") == 0;
    int descriptor = writing ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                             : ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {};
    // Opening a directory for reading succeeds on POSIX systems, so it has to be turned away here.
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FilterStream>(new FilterStream(descriptor, static_cast<int64_t>(info.st_size)));
}

FilterStream::FilterStream(int descriptor, int64_t length) : descriptor_(descriptor), length_(length) {}

FilterStream::~FilterStream() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

// Called only when the buffer is used up, as its contents are lost. The cached line-end positions
// are indexes into the old contents, so they go back to SIZE_MAX, which NextOf takes as unknown. A
// read error is remembered and each later call fails at once.
bool FilterStream::Refill() {
    if (buffer_.empty()) {
        buffer_.resize(kBufferSize);
    }
    position_ = 0;
    count_ = 0;
    nextLf_ = SIZE_MAX;
    nextCr_ = SIZE_MAX;
    if (failed_) {
        return false;
    }
    ssize_t got = ReadSome(descriptor_, buffer_.data(), buffer_.size());
    if (got < 0) {
        failed_ = true;
        return false;
    }
    count_ = static_cast<std::size_t>(got);
    return count_ > 0;
}

// A mixed pair counts as one line end and its second character is returned: CR LF gives LF once,
// while LF LF gives LF twice. The pair is recognized across a refill too, as the first character
// is held in c.
int FilterStream::GetChar() {
    if (position_ == count_ && !Refill()) {
        return -1;
    }
    int c = buffer_[position_++];
    if (!IsLineEnd(c)) {
        return c;
    }
    if (position_ == count_ && !Refill()) {
        return c;
    }
    int d = buffer_[position_];
    if (IsLineEnd(d) && d != c) {
        ++position_;
        return d;
    }
    return c;
}

// Looks at eight bytes at a time: XOR turns each matching byte into zero, and the lowest flagged
// bit tells which came first. In "0\nLINE\nX" the first flag is bit 15, and 15 / 8 gives index 1.
// This counts on little-endian byte order. When nothing is found the answer is count_, not limit.
std::size_t FilterStream::FindLineEnd(std::size_t from, std::size_t limit) const {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // The lowest flagged byte of (x - ones) & ~x & highs is the first zero byte of x.
    auto zeroBytes = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    const unsigned char* bytes = buffer_.data();
    std::size_t at = from;
    for (; at + 8 <= limit; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        uint64_t ends = zeroBytes(word ^ (kOnes * '\n')) | zeroBytes(word ^ (kOnes * '\r'));
        if (ends) {
            return at + static_cast<std::size_t>(__builtin_ctzll(ends)) / 8;
        }
    }
    for (; at < limit; ++at) {
        if (IsLineEnd(bytes[at])) {
            return at;
        }
    }
    return count_;
}

// The cached position holds until reading passes it, and count_ means there is none left in this
// buffer. A file that uses only LF is thus searched for CR just once per buffer, not once per
// line.
std::size_t FilterStream::NextOf(std::size_t& cached, unsigned char c) {
    if (cached < position_ || cached > count_) {
        const void* found = std::memchr(buffer_.data() + position_, c, count_ - position_);
        cached = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_.data()) : count_;
    }
    return cached;
}

// When the line end is the buffer's last byte, its partner cannot be seen yet. Refilling now would
// overwrite the line just returned as a view, so the check is put off to the next ReadLine.
void FilterStream::TakePairedEnd(int first, std::size_t& consumed) {
    if (position_ == count_) {
        pendingEnd_ = first; // the pair, if any, starts the next buffer
        return;
    }
    int d = buffer_[position_];
    if (IsLineEnd(d) && d != first) {
        ++position_;
        ++consumed;
    }
}

// Returns the bytes consumed, line end included, so an empty line gives at least 1 and 0 means the
// end: "0\r\n" gives the line "0" and 3. The view points into the buffer or side_ and holds only
// until the next read. Characters beyond kLineMax are dropped but still counted.
std::size_t FilterStream::ReadLine(std::string_view* line) {
    std::size_t consumed = 0;
    if (pendingEnd_) {
        int first = pendingEnd_;
        pendingEnd_ = 0;
        if (position_ < count_ || Refill()) {
            TakePairedEnd(first, consumed);
        }
    }
    if (position_ == count_ && !Refill()) {
        *line = {};
        return 0; // the end of the file
    }
    // The usual case: a short line that lies in the buffer, found eight bytes at a time.
    std::size_t end = FindLineEnd(position_, std::min(count_, position_ + 64));
    // No line end in the first 64 bytes and more in the buffer: the rest is searched through the
    // cached positions. With 64 bytes or fewer left, the first search has already covered them
    // all.
    if (end == count_ && position_ + 64 < count_) {
        end = std::min(NextOf(nextLf_, '\n'), NextOf(nextCr_, '\r'));
    }
    if (end < count_) {
        const char* start = reinterpret_cast<const char*>(buffer_.data() + position_);
        std::size_t length = end - position_;
        *line = std::string_view(start, std::min(length, kLineMax));
        int c = buffer_[end];
        consumed += length + 1;
        position_ = end + 1;
        TakePairedEnd(c, consumed);
        return consumed;
    }
    // The line runs on into the next buffer: its first characters are kept aside.
    std::size_t kept = 0;
    // Each turn copies its part to side_ before Refill overwrites the buffer. With 10 characters
    // at the end of one buffer and 5 plus CR LF in the next, 15 are kept and 17 consumed, if
    // kLineMax allows.
    for (;;) {
        std::size_t run = end - position_;
        std::size_t take = std::min(run, kLineMax - kept);
        std::memcpy(side_ + kept, buffer_.data() + position_, take);
        kept += take;
        consumed += run;
        position_ = end;
        if (end < count_) {
            int c = buffer_[end];
            ++position_;
            ++consumed;
            TakePairedEnd(c, consumed);
            break;
        }
        if (!Refill()) {
            break; // a last line without line end
        }
        end = std::min(NextOf(nextLf_, '\n'), NextOf(nextCr_, '\r'));
    }
    *line = std::string_view(side_, kept);
    return consumed;
}

// Each LF goes out as CR LF, and the result counts the bytes written: "0\n" gives 3. Text that
// would expand beyond kPutTextMax gives -1 before anything is written.
int FilterStream::PutText(const char* text) {
    char expanded[kPutTextMax + 2];
    std::size_t produced = 0;
    for (const char* at = text ? text : ""; *at; ++at) {
        std::size_t needed = *at == '\n' ? 2 : 1;
        if (produced + needed > kPutTextMax) {
            return -1;
        }
        if (*at == '\n') {
            expanded[produced++] = '\r';
        }
        expanded[produced++] = *at;
    }
    if (produced > 0 && !WriteAll(descriptor_, expanded, produced)) {
        return -1;
    }
    return static_cast<int>(produced);
}

// Counts whole elements only: 10 bytes read with a size of 4 give 2. An error and the end of the
// file both show as a short count. The division guards the product below against overflow.
std::size_t FilterStream::ReadBlock(void* buffer, std::size_t size, std::size_t count) {
    if (size == 0 || count == 0 || count > SIZE_MAX / size) {
        return 0;
    }
    std::size_t wanted = size * count;
    std::size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < wanted) {
        ssize_t got = ReadSome(descriptor_, bytes + done, wanted - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done / size;
}

// All or nothing in its answer: a failed write gives 0 even if part of the data went out.
std::size_t FilterStream::WriteBlock(const void* buffer, std::size_t size, std::size_t count) {
    if (size == 0 || count == 0 || count > SIZE_MAX / size) {
        return 0;
    }
    return WriteAll(descriptor_, buffer, size * count) ? count : 0;
}

int64_t FilterStream::Position() {
    off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<int64_t>(at);
}

int FilterStream::Seek(int64_t offset, SeekOrigin origin) {
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(descriptor_, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

// The descriptor is taken out first so that the destructor does not close it a second time, and
// the result of close() can be reported. The stream is gone afterwards even when closing fails.
int StreamClose(std::unique_ptr<FilterStream>& stream) {
    if (!stream) {
        return -1;
    }
    int descriptor = stream->descriptor_;
    stream->descriptor_ = -1;
    stream.reset();
    return ::close(descriptor) == 0 ? 0 : -1;
}

} // namespace dxf
