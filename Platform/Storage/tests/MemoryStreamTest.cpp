/*
 * Checks the in-memory stream through small scripted sequences of seeks, reads, writes and
 * resizes, each on a stream the test builds itself. Results are judged by status code, by the
 * transferred count in `done`, and by the bytes or position left behind. The steps within a test
 * depend on each other, because each read or write starts where the previous call left the
 * position.
 */
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

// Rewinds first, so the caller's position is lost. One read into a 64-byte buffer is made, so
// longer contents would come back cut to 64 bytes.
std::vector<uint8_t> ReadAll(Stream& stream) {
    stream.Seek(0, SeekOrigin::Begin, nullptr);
    std::vector<uint8_t> bytes(64);
    uint32_t done = 0;
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
    bytes.resize(done);
    return bytes;
}

} // namespace

TEST(MemoryStream, WritesGrowAndReadsBack) {
    MemoryStream stream;
    uint32_t done = 0;
    EXPECT_EQ(stream.Write("abcd", 4, &done), kStorageOk);
    EXPECT_EQ(done, 4u);
    // A write past the end fills the gap with zeros.
    uint64_t position = 0;
    EXPECT_EQ(stream.Seek(2, SeekOrigin::End, &position), kStorageOk);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(stream.Write("xy", 2, &done), kStorageOk);
    // Writing inside overwrites.
    stream.Seek(1, SeekOrigin::Begin, nullptr);
    stream.Write("B", 1, &done);
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{'a', 'B', 'c', 'd', 0, 0, 'x', 'y'}));
    StreamStat stat;
    EXPECT_EQ(stream.Stat(&stat), kStorageOk);
    EXPECT_EQ(stat.size, 8u);
}

TEST(MemoryStream, ShortReadAtTheEnd) {
    MemoryStream stream("hello", 5);
    char buffer[8] = {};
    uint32_t done = 0;
    stream.Seek(-2, SeekOrigin::End, nullptr);
    // Only two of the eight bytes asked for exist. The zero-filled buffer supplies the terminator
    // that the string comparison below needs.
    EXPECT_EQ(stream.Read(buffer, 8, &done), kStorageFalse);
    EXPECT_EQ(done, 2u);
    EXPECT_STREQ(buffer, "lo");
    // Beyond the end nothing is read.
    stream.Seek(10, SeekOrigin::Begin, nullptr);
    EXPECT_EQ(stream.Read(buffer, 1, &done), kStorageFalse);
    EXPECT_EQ(done, 0u);
}

TEST(MemoryStream, SeekRefusesNegativePositions) {
    MemoryStream stream("abc", 3);
    uint64_t position = 99;
    stream.Seek(2, SeekOrigin::Begin, nullptr);
    // 2 - 3 would be -1. The preset 99 shows that a refused seek leaves the output alone, and the
    // next seek reaching 1 shows that the position stayed at 2.
    EXPECT_EQ(stream.Seek(-3, SeekOrigin::Current, &position), kStorageSeekError);
    EXPECT_EQ(position, 99u);
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::Current, &position), kStorageOk);
    EXPECT_EQ(position, 1u);
}

TEST(MemoryStream, CloneSharesTheBytesWithItsOwnPosition) {
    MemoryStream stream("0123", 4);
    stream.Seek(1, SeekOrigin::Begin, nullptr);
    std::unique_ptr<Stream> clone = stream.Clone();
    char c = 0;
    uint32_t done = 0;
    clone->Read(&c, 1, &done);
    EXPECT_EQ(c, '1'); // the clone starts where the original stood
    clone->Write("Z", 1, &done);
    // The clone has read one byte and written one, yet the original has not moved from 1.
    EXPECT_EQ(stream.Position(), 1u);
    stream.Read(&c, 1, &done);
    EXPECT_EQ(c, '1');
    stream.Read(&c, 1, &done);
    EXPECT_EQ(c, 'Z'); // written through the clone
    clone->Seek(0, SeekOrigin::End, nullptr);
    clone->Write("!", 1, &done);
    EXPECT_EQ(ReadAll(stream).size(), 5u);
}

TEST(MemoryStream, SetSizeTruncatesAndExtends) {
    MemoryStream stream(std::vector<uint8_t>{1, 2, 3, 4});
    EXPECT_EQ(stream.SetSize(2), kStorageOk);
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(stream.SetSize(3), kStorageOk);
    // The regrown third byte is 0, not the 3 that stood there before truncation.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2, 0}));
    // Sizes beyond 32 bits are refused without allocating.
    EXPECT_EQ(stream.SetSize(uint64_t{1} << 40), kStorageNoMemory);
    stream.Seek(int64_t{0xFFFFFFFF}, SeekOrigin::Begin, nullptr);
    uint32_t done = 7;
    // Two bytes from 0xFFFFFFFF would end past 32 bits. The preset 7 proves that the failing write
    // resets the count.
    EXPECT_EQ(stream.Write("ab", 2, &done), kStorageNoMemory);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(stream.Bytes().size(), 3u);
}

TEST(MemoryStream, WriteAcrossTheEndOverwritesAndAppends) {
    MemoryStream stream(std::vector<uint8_t>{1, 2, 3, 4});
    uint32_t done = 0;
    stream.Seek(2, SeekOrigin::Begin, nullptr);
    // Starting at 2, 'a' and 'b' replace 3 and 4, while 'c' and 'd' extend the stream to six
    // bytes.
    EXPECT_EQ(stream.Write("abcd", 4, &done), kStorageOk);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 2, 'a', 'b', 'c', 'd'}));
    EXPECT_EQ(stream.Position(), 6u);
}
