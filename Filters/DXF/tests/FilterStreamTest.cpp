// The filter file streams: line-end folding for characters and lines, the line limit, line output
// with its CR LF expansion and limit, blocks, positions and closing.
#include "FilterStream.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dxf::test {
namespace {

class FilterStreamTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        folder_.Write("stream.dxf", bytes);
        return folder_.File("stream.dxf");
    }
    std::vector<std::string> Lines(const std::string& bytes, std::vector<std::size_t>* consumed = nullptr) {
        auto stream = FilterStream::Open(Write(bytes).c_str(), "rt");
        std::vector<std::string> lines;
        EXPECT_TRUE(stream);
        if (!stream) {
            return lines;
        }
        std::string_view line;
        while (std::size_t used = stream->ReadLine(&line)) {
            lines.emplace_back(line);
            if (consumed) {
                consumed->push_back(used);
            }
        }
        return lines;
    }
    std::string Characters(const std::string& bytes) {
        auto stream = FilterStream::Open(Write(bytes).c_str(), "rb");
        std::string out;
        for (int c = stream->GetChar(); c != -1; c = stream->GetChar()) {
            out += c == '\r' ? 'R' : c == '\n' ? 'N' : static_cast<char>(c);
        }
        return out;
    }

    kdwtest::TempFolder folder_;
};

TEST_F(FilterStreamTest, LineEndsFoldIntoOneForCharactersAndLines) {
    struct Case {
        std::string bytes;
        std::string characters;
        std::vector<std::string> lines;
    } cases[] = {
        {"A\r\nB\r\n", "ANBN", {"A", "B"}},     // CR LF reads as its LF
        {"A\nB\n", "ANBN", {"A", "B"}},         // LF alone
        {"A\rB\r", "ARBR", {"A", "B"}},         // CR alone
        {"A\n\rB", "ARB", {"A", "B"}},          // LF CR reads as its CR; a last line without end counts
        {"A\r\rB\n", "ARRBN", {"A", "", "B"}},  // CR CR: two line ends
        {"A\n\nB\n", "ANNBN", {"A", "", "B"}},  // LF LF: two line ends
        {"\r\n\r\n", "NN", {"", ""}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Characters(c.bytes), c.characters) << c.characters;
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.characters;
    }
}

TEST_F(FilterStreamTest, APairSplitAcrossBufferFillsIsOneLineEnd) {
    // The stream reads 256 KiB at a time: put the CR at the last byte of the first fill.
    const std::size_t fill = 256 * 1024;
    std::string first(fill - 1, 'x');
    for (std::size_t i = 100; i < first.size(); i += 101) {
        first[i] = '\n';
    }
    std::string bytes = first + "\r\nNEXT\n";
    std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "NEXT");
    EXPECT_EQ(lines[lines.size() - 2], std::string(first.size() - first.rfind('\n') - 1, 'x'));
    // A line running across the fill is kept whole.
    std::string across = std::string(fill - 3, '\n') + "ABCDEF\n";
    lines = Lines(across);
    EXPECT_EQ(lines.back(), "ABCDEF");
    EXPECT_EQ(lines.size(), fill - 2);
    // Characters: the same pair split across the fill.
    std::string chars = Characters(std::string(fill - 1, 'y') + "\r\nZ");
    EXPECT_EQ(chars.substr(chars.size() - 2), "NZ");
}

TEST_F(FilterStreamTest, LinesOfEveryLengthAndLineEndReadBackWhole) {
    // Lines of 0 to 299 characters with each kind of line end, so that every end falls at every
    // place of the eight-byte words the search reads, and beyond its 64-byte first look.
    const char* ends[] = {"\n", "\r\n", "\r", "\n\r"};
    std::string bytes;
    std::vector<std::string> expected;
    for (int length = 0; length < 300; ++length) {
        std::string line;
        for (int i = 0; i < length; ++i) {
            line += static_cast<char>('a' + (length + i) % 26);
        }
        bytes += line + ends[length % 4];
        expected.push_back(line.substr(0, 255));
    }
    EXPECT_EQ(Lines(bytes), expected);
}

TEST_F(FilterStreamTest, LongLinesKeepTheirFirst255CharactersAndDropTheRest) {
    std::vector<std::size_t> consumed;
    std::string value(300, 'v');
    value[254] = 'E';
    std::vector<std::string> lines = Lines("10\n" + value + "\n20\n" + std::string(255, 'w') + "\r\nEND\n", &consumed);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "10");
    EXPECT_EQ(lines[1].size(), 255u);
    EXPECT_EQ(lines[1].back(), 'E');
    EXPECT_EQ(lines[2], "20"); // the rest of the long line is not a line of its own
    EXPECT_EQ(lines[3], std::string(255, 'w'));
    EXPECT_EQ(lines[4], "END");
    EXPECT_EQ(consumed[1], 301u);
    EXPECT_EQ(consumed[3], 257u);
}

TEST_F(FilterStreamTest, PutTextExpandsLineFeedsWithinItsLimit) {
    std::string path = folder_.File("out.dxf");
    auto stream = FilterStream::Open(path.c_str(), "wt");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->PutText("A\nB\n"), 6);
    EXPECT_EQ(stream->PutText(std::string(300, 'x').c_str()), -1);
    EXPECT_EQ(stream->PutText((std::string(254, 'y') + "\n").c_str()), 256); // 256 with its CR
    EXPECT_EQ(stream->PutText((std::string(255, 'y') + "\n").c_str()), -1);
    EXPECT_EQ(StreamClose(stream), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(folder_.Read("out.dxf"), "A\r\nB\r\n" + std::string(254, 'y') + "\r\n");
    std::unique_ptr<FilterStream> none;
    EXPECT_EQ(StreamClose(none), -1);
}

TEST_F(FilterStreamTest, BlocksPositionsAndModes) {
    std::string path = folder_.File("blocks.bin");
    auto out = FilterStream::Open(path.c_str(), "wb");
    ASSERT_TRUE(out);
    const char data[] = "0123456789";
    EXPECT_EQ(out->WriteBlock(data, 2, 5), 5u);
    EXPECT_EQ(out->WriteBlock(data, 0, 5), 0u);
    EXPECT_EQ(out->Position(), 10);
    StreamClose(out);

    auto in = FilterStream::Open(path.c_str(), "rb");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Length(), 10);
    EXPECT_EQ(in->Seek(4, SeekOrigin::Begin), 0);
    char got[8] = {};
    EXPECT_EQ(in->ReadBlock(got, 3, 2), 2u);
    EXPECT_EQ(std::string(got, 6), "456789");
    EXPECT_EQ(in->ReadBlock(got, 4, 1), 0u); // nothing left
    EXPECT_EQ(in->Seek(-3, SeekOrigin::End), 0);
    EXPECT_EQ(in->Position(), 7);
    EXPECT_EQ(in->Seek(-100, SeekOrigin::Current), -1);
    EXPECT_EQ(FilterStream::Open(folder_.File("missing.dxf").c_str(), "rt"), nullptr);
    EXPECT_EQ(FilterStream::Open(folder_.Path().c_str(), "rt"), nullptr); // a folder is no file
}

} // namespace
} // namespace dxf::test
