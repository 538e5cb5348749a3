// The filter file streams of the exchange filters: open, close, character input with line-end
// folding, line input for the DXF tokenizer, line output with line-end expansion, block input and
// output, position and seek, over a file descriptor. Files are opened without any translation;
// line ends are handled by the input and output calls for every stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace dxf {

// The longest text put text writes in one call (its LFs expanded).
inline constexpr std::size_t kPutTextMax = 256;
// The longest value of a line: ReadLine keeps this many characters of a longer physical line.
inline constexpr std::size_t kLineMax = 255;

enum class SeekOrigin { Begin, Current, End };

class FilterStream {
public:
    // "wb" and "wt" create the file or empty it; "rb", "rt" and any other mode open an existing
    // file for reading. Null when the file cannot be opened.
    static std::unique_ptr<FilterStream> Open(const char* path, const char* mode);
    ~FilterStream();
    FilterStream(const FilterStream&) = delete;
    FilterStream& operator=(const FilterStream&) = delete;

    // The next byte (0 to 255), or -1 at the end of the file. CR LF and LF CR each arrive as one
    // line end (the second of the two characters); a lone CR or LF is one line end; CR CR and LF LF
    // are two.
    int GetChar();

    // One line: the characters up to the next line end (folded as GetChar folds them), at most
    // kLineMax of them; the rest of a longer physical line is dropped with its line end. A last
    // line without line end counts as a line. Returns the bytes consumed (line end included), 0 at
    // the end of the file. The line is a view into the stream's buffer, valid until the next read.
    std::size_t ReadLine(std::string_view* line);

    // Writes the text with a CR put before each LF; the characters written, or -1 (and nothing
    // written) when the expanded text would exceed kPutTextMax characters or the write fails.
    int PutText(const char* text);

    // Whole items read directly from the file (not through the line buffer); 0 when size or count
    // is 0.
    std::size_t ReadBlock(void* buffer, std::size_t size, std::size_t count);
    // count, or 0 when size or count is 0 or the write fails.
    std::size_t WriteBlock(const void* buffer, std::size_t size, std::size_t count);
    // The file position, or -1.
    int64_t Position();
    // 0, or -1. The line buffer is not touched.
    int Seek(int64_t offset, SeekOrigin origin);
    // The length of the file in bytes, taken at open.
    int64_t Length() const { return length_; }

private:
    FilterStream(int descriptor, int64_t length);
    bool Refill();
    // The position of the next byte c at or after position_ (count_ when none), kept between
    // lines so that each byte is searched once.
    std::size_t NextOf(std::size_t& cached, unsigned char c);
    // The first line end in [from, limit), or count_ when there is none.
    std::size_t FindLineEnd(std::size_t from, std::size_t limit) const;
    // Takes the second character of a CR LF or LF CR pair whose first one ended a line.
    void TakePairedEnd(int first, std::size_t& consumed);

    int descriptor_;
    int64_t length_;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t count_ = 0;
    bool failed_ = false;
    std::size_t nextLf_ = SIZE_MAX;
    std::size_t nextCr_ = SIZE_MAX;
    int pendingEnd_ = 0; // the line end that ended the buffer, whose pair may start the next
    char side_[kLineMax];  // a line that runs across two buffers

    friend int StreamClose(std::unique_ptr<FilterStream>& stream);
};

// Closes and frees the stream and clears the handle: 0, or -1 for no stream or a failed close.
int StreamClose(std::unique_ptr<FilterStream>& stream);

} // namespace dxf
