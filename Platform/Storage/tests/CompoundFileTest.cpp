/*
 * Checks compound-file storage from the outside: the tests build a tree of storages and streams,
 * turn it into an image in memory or on disk, open that image again and compare names, order and
 * bytes. Contents come from a seeded generator, so the expected bytes can be made again instead of
 * kept. Two outside readers and ready-made sample files check the format independently of the
 * library. The damage tests patch single fields of a good image at fixed offsets, which rely on
 * 512-byte sectors and on the layout that the writer produces.
 */
#include "OutsideTool.h"
#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The same size and seed give the same bytes, so a test can call this again for the expected
// value. A shorter result with the same seed is a prefix of a longer one, so use different seeds
// where streams must not be mistaken for each other.
Bytes Pattern(size_t size, unsigned seed) {
    Bytes b(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        // The byte is taken from bits 16 to 23 because the low bits of such a generator repeat
        // after very short periods.
        c = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// Passes true to CreateStream, which replaces a stream of that name; several tests call this twice
// for one name. A failed ASSERT leaves only this helper, not the test that called it, so the
// failure is recorded while the test runs on.
void PutStream(Storage& storage, const std::string& name, const Bytes& data) {
    std::unique_ptr<Stream> s;
    ASSERT_EQ(storage.CreateStream(name, true, &s), kStorageOk) << name;
    uint32_t done = 0;
    ASSERT_EQ(s->Write(data.data(), static_cast<uint32_t>(data.size()), &done), kStorageOk);
    ASSERT_EQ(done, data.size());
}

// Opens a second handle on the stream, so it also shows what other open handles have written
// without a save in between.
Bytes GetStream(Storage& storage, const ElementName& name) {
    std::unique_ptr<Stream> s;
    // ASSERT cannot be used in a function that returns a value, so a stream that does not open
    // gives two marker bytes, and the caller's comparison fails on them.
    if (storage.OpenStream(name, &s) != kStorageOk)
        return {0xDE, 0xAD};
    StreamStat st;
    s->Stat(&st);
    Bytes data(st.size);
    uint32_t done = 0;
    s->Read(data.data(), static_cast<uint32_t>(data.size()), &done);
    // A short read shortens the result, so it shows up as a difference in length instead of being
    // hidden by trailing zeros.
    data.resize(done);
    return data;
}

// Returns null after recording a failure if the storage does not open, so callers must test the
// pointer before they use it.
std::unique_ptr<Storage> SubStorage(Storage& storage, const std::string& name) {
    std::unique_ptr<Storage> sub;
    EXPECT_EQ(storage.OpenStorage(name, &sub), kStorageOk) << name;
    return sub;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Computes the same checksum as Python's zlib.crc32, bit by bit with the reflected polynomial and
// with the value inverted at the start and the end. The subtraction from zero gives a mask of all
// ones when the low bit is set and zero otherwise, which applies the polynomial without a branch.
// Any change here must still match the value the olefile script prints.
uint32_t Crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Windows-1252 text as UTF-8 (enough for the names the tests use).
std::string Utf8(const std::string& text) {
    // Byte 0x80 is the euro sign, U+20AC, and needs three bytes. From 0xA0 up, Windows-1252 codes
    // equal their Unicode code points, so two bytes do: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29
    // = 0xA9. The loop variable is unsigned so that the comparison and the shift work on 128 to
    // 255 and not on negative values.
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == 0x80) {
            out += "\xE2\x82\xAC";
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Owns a fresh folder for one test and removes it with its contents at the end of the scope. Tests
// declare it before the files they open in it, so those are destroyed first.
class TempDir {
public:
    TempDir() {
        // This must be a writable array, because mkdtemp puts the chosen name in place of the X
        // characters.
        char pattern[] = "/tmp/cfbtest.XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() {
        // With an error code remove_all reports trouble without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Gives a plain string, and as / binds tighter than +, a command line can be put together as
    // text + dir / name without parentheses.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

using kdwtest::RunCommand;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A small file with one stream of each kind and a storage, as bytes.
Bytes SmallImage() {
    // Mini has 100 bytes, below the 4096-byte limit, and so lives in the mini stream; Big has 5000
    // and takes ten ordinary sectors. With the root, Sub and Inner that makes five directory
    // entries, which fit in the eight that Entry searches. The damage tests and the
    // scattered-sector test depend on these names and sizes.
    std::unique_ptr<CompoundFile> file;
    CompoundFile::CreateInMemory(&file);
    PutStream(file->Root(), "Mini", Pattern(100, 1));
    PutStream(file->Root(), "Big", Pattern(5000, 2));
    std::unique_ptr<Storage> sub;
    file->Root().CreateStorage("Sub", false, &sub);
    PutStream(*sub, "Inner", Pattern(10, 3));
    Bytes bytes;
    file->ToBytes(&bytes);
    return bytes;
}

} // namespace

TEST(CompoundFileTest, RoundTripKeepsElementsAndContents) {
    // The sizes lie on both sides of the 64-byte mini sector and of the 4096-byte limit between
    // mini stream and ordinary sectors. 70000 bytes need 137 sectors, more than the 128 entries of
    // a single FAT sector.
    const size_t sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 70000};
    const ClassId clsid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::CreateInMemory(&file), kStorageOk);
    for (size_t size : sizes)
        PutStream(file->Root(), "S" + std::to_string(size), Pattern(size, static_cast<unsigned>(size)));
    std::unique_ptr<Storage> sub, deep;
    ASSERT_EQ(file->Root().CreateStorage("Sub", false, &sub), kStorageOk);
    PutStream(*sub, "Inner", Pattern(300, 7));
    ASSERT_EQ(sub->CreateStorage("Deep", false, &deep), kStorageOk);
    ASSERT_EQ(deep->SetClass(clsid), kStorageOk);
    PutStream(*deep, "Leaf", Pattern(5000, 8));

    Bytes image;
    ASSERT_EQ(file->ToBytes(&image), kStorageOk);
    ASSERT_TRUE(IsStorageBytes(image.data(), image.size()));
    std::unique_ptr<CompoundFile> back;
    ASSERT_EQ(CompoundFile::OpenFromMemory(image, true, &back), kStorageOk);
    for (size_t size : sizes)
        EXPECT_EQ(GetStream(back->Root(), "S" + std::to_string(size)),
                  Pattern(size, static_cast<unsigned>(size)))
            << size;
    auto backSub = SubStorage(back->Root(), "Sub");
    ASSERT_TRUE(backSub);
    EXPECT_EQ(GetStream(*backSub, "Inner"), Pattern(300, 7));
    auto backDeep = SubStorage(*backSub, "Deep");
    ASSERT_TRUE(backDeep);
    EXPECT_EQ(backDeep->GetClass(), clsid);
    EXPECT_EQ(GetStream(*backDeep, "Leaf"), Pattern(5000, 8));
    // Nine streams and Sub make ten; Inner and Leaf do not count, because the list covers only the
    // direct children.
    EXPECT_EQ(back->Root().EnumElements().size(), std::size(sizes) + 1);

    // What was read and not touched is written back the same.
    Bytes again;
    ASSERT_EQ(back->ToBytes(&again), kStorageOk);
    EXPECT_EQ(again, image);
}

// Lets olefile list each stream with its length and checksum, and walks the directory trees in
// Python to check their rules. The Huge stream takes 14649 sectors and therefore at least 115 FAT
// sectors, while the header has room for only 109, so the writer must add a further list of them.
TEST(CompoundFileTest, OlefileReadsWhatWeWrite) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Olefile);
    TempDir dir;
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Create(dir / "out.kdw", &file), kStorageOk);
    std::vector<std::pair<std::string, Bytes>> expected; // path, contents
    // Stores the stream and notes what the script should print for it. The data is moved away only
    // after PutStream has used it.
    auto put = [&](Storage& st, const std::string& prefix, const std::string& name, Bytes data) {
        PutStream(st, name, data);
        expected.emplace_back(prefix + Utf8(name), std::move(data));
    };
    put(file->Root(), "", "Contents", Pattern(9000, 1));
    put(file->Root(), "", "\x05SummaryInformation", Pattern(400, 2));
    put(file->Root(), "", "Zeichnung \xE9\x80", Pattern(20, 3));
    put(file->Root(), "", "Empty", {});
    // A stream of 7.5 MB needs more FAT sectors than the header lists.
    put(file->Root(), "", "Huge", Pattern(7500000, 4));
    // Storages with 1 to 12 and 40 children give trees of every shape.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 40}) {
        std::unique_ptr<Storage> st;
        std::string name = "T" + std::to_string(n);
        ASSERT_EQ(file->Root().CreateStorage(name, false, &st), kStorageOk);
        // Multiplying by 37 modulo the prime 101 gives distinct names in a mixed order: e0, e37,
        // e74, e10, e47 and so on. The tree is therefore built from unsorted names of different
        // lengths.
        for (int i = 0; i < n; ++i)
            put(*st, name + "/", "e" + std::to_string(i * 37 % 101), Pattern(static_cast<size_t>(i), i));
    }
    ASSERT_EQ(file->Save(), kStorageOk);

    // The check takes siblings as ordered by name length first and upper-cased name second, with
    // strict comparison, so equal names count as an error too. Colour 0 is red and 1 is black: a
    // root must be black, a red entry may have no red child, and both sides of an entry must have
    // the same black height. An absent child counts as height 1. Broken rules are gathered in a
    // list, so the last line reads 'tree ok' only if there are none.
    const char* script = R"(
import sys, olefile, zlib
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
print('sector', ole.sector_size)
for entry in ole.listdir(streams=True, storages=False):
    data = ole.openstream(entry).read()
    print('/'.join(entry), len(data), '%08x' % (zlib.crc32(data) & 0xffffffff))
d = ole.direntries
NOSTREAM = 0xFFFFFFFF
bad = []
def key(e):
    return (len(e.name), e.name.upper())
def check(sid, lo, hi):
    if sid == NOSTREAM:
        return 1
    e = d[sid]
    k = key(e)
    if (lo is not None and not k > lo) or (hi is not None and not k < hi):
        bad.append('order ' + e.name)
    left = check(e.sid_left, lo, k)
    right = check(e.sid_right, k, hi)
    if left != right:
        bad.append('black height ' + e.name)
    if e.color == 0:
        for c in (e.sid_left, e.sid_right):
            if c != NOSTREAM and d[c].color == 0:
                bad.append('red child ' + e.name)
    return left + (1 if e.color == 1 else 0)
for e in d:
    if e is not None and e.entry_type in (1, 5) and e.sid_child != NOSTREAM:
        if d[e.sid_child].color != 1:
            bad.append('red root ' + e.name)
        check(e.sid_child, None, None)
print('tree', 'ok' if not bad else bad)
)";
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(dir / "check.py") << script;
    std::string out;
    // The encoding is set because the names hold characters outside ASCII and the output goes to a
    // pipe, where Python might otherwise choose a different one.
    ASSERT_EQ(
        RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + dir / "check.py" + " " + dir / "out.kdw",
                   &out),
        0)
        << out;
    std::vector<std::string> want = {"sector 512", "tree ok"};
    for (const auto& [path, data] : expected) {
        char crc[16];
        // Eight digits with leading zeros, the same format as in the script, since whole lines are
        // compared as text.
        std::snprintf(crc, sizeof crc, "%08x", Crc32(data));
        want.push_back(path + " " + std::to_string(data.size()) + " " + crc);
    }
    std::vector<std::string> got = Lines(out);
    // olefile lists streams in its own order and not in the order they were added, so both sides
    // are sorted and compared as sets of lines.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

TEST(CompoundFileTest, GsfReadsWhatWeWrite) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Gsf);
    TempDir dir;
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Create(dir / "g.cfb", &file), kStorageOk);
    // Seven bytes go to the mini stream and the 6000 bytes below to ordinary sectors, so the
    // outside reader has to follow both ways of storing.
    PutStream(file->Root(), "Contents", Bytes{'d', 'r', 'a', 'w', 'i', 'n', 'g'});
    std::unique_ptr<Storage> sub;
    ASSERT_EQ(file->Root().CreateStorage("Item 1", false, &sub), kStorageOk);
    Bytes big(6000, 'x');
    PutStream(*sub, "Data", big);
    ASSERT_EQ(file->Save(), kStorageOk);
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/gsf cat " + dir / "g.cfb" + " Contents", &out), 0) << out;
    EXPECT_EQ(out, "drawing");
    // The quotes keep the shell from splitting the path at the space. On failure only the first
    // 200 characters are shown, as the output can be 6000 long.
    ASSERT_EQ(RunCommand("/usr/bin/gsf cat " + dir / "g.cfb" + " 'Item 1/Data'", &out), 0)
        << out.substr(0, 200);
    EXPECT_EQ(out, std::string(big.begin(), big.end()));
}

TEST(CompoundFileTest, ReadsFilesMadeByGsfAndKeepsTheirElements) {
    Bytes big(10000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    const Bytes small = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    const Bytes inner = {'i', 'n', 'n', 'e', 'r'};
    struct Case {
        const char* file;
        uint16_t version;
    } cases[] = {{"gsf-v3.cfb", 3}, {"gsf-v4.cfb", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        std::string copy = dir / "copy.cfb";
        // The test saves over the file it opened, so it works on a copy and leaves the sample
        // untouched.
        fs::copy_file(std::string(KDW_TESTDATA_DIR) + "/cfb/" + c.file, copy);
        std::unique_ptr<CompoundFile> file;
        ASSERT_EQ(CompoundFile::Open(copy, false, &file), kStorageOk);
        EXPECT_EQ(file->SourceVersion(), c.version);
        EXPECT_EQ(GetStream(file->Root(), "Small"), small);
        EXPECT_EQ(GetStream(file->Root(), "Big"), big);
        auto sub = SubStorage(file->Root(), "Sub");
        ASSERT_TRUE(sub);
        EXPECT_EQ(GetStream(*sub, "Inner"), inner);

        // Adding a stream and saving keeps everything that was there.
        PutStream(file->Root(), "Added", Bytes{1, 2, 3});
        ASSERT_EQ(file->Save(), kStorageOk);
        std::unique_ptr<CompoundFile> back;
        ASSERT_EQ(CompoundFile::Open(copy, true, &back), kStorageOk);
        // Saving writes version 3 whatever was read, so the version 4 sample comes back as 3.
        EXPECT_EQ(back->SourceVersion(), 3);
        std::vector<std::string> names;
        for (const ElementInfo& e : back->Root().EnumElements())
            names.push_back(e.name);
        // Shorter names come first and equal lengths go by letter: Big and Sub with three
        // characters, then Added and Small with five.
        EXPECT_EQ(names, (std::vector<std::string>{"Big", "Sub", "Added", "Small"}));
        EXPECT_EQ(GetStream(back->Root(), "Small"), small);
        EXPECT_EQ(GetStream(back->Root(), "Big"), big);
        auto backSub = SubStorage(back->Root(), "Sub");
        ASSERT_TRUE(backSub);
        EXPECT_EQ(GetStream(*backSub, "Inner"), inner);
    }
}

// A save that breaks off must leave the earlier file byte for byte as it was and no other file
// beside it.
TEST(CompoundFileTest, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir / "drawing.kdw";
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Create(path, &file), kStorageOk);
    PutStream(file->Root(), "Contents", Pattern(3000, 1));
    ASSERT_EQ(file->Save(), kStorageOk);
    const Bytes before = ReadFile(path);

    // The new image does not fit under the file-size limit, so writing it fails half-way.
    PutStream(file->Root(), "Contents", Pattern(200000, 2));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that Save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 65536 bytes are too few for the 200000-byte stream. Only the soft limit is lowered; the hard
    // limit stays, so the old value can be set again without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the signal handler are put back
    // before any check can print or leave the test.
    StorageResult result = file->Save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, kStorageWriteFault);
    EXPECT_EQ(ReadFile(path), before);
    // The folder must hold exactly one entry, the old drawing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "the temporary file was left behind";
    // A save into a folder that does not exist fails the same way.
    EXPECT_EQ(file->SaveCopyAs(dir / "missing/x.kdw"), kStorageWriteFault);
    // The file still opens with its old contents.
    std::unique_ptr<CompoundFile> back;
    ASSERT_EQ(CompoundFile::Open(path, true, &back), kStorageOk);
    EXPECT_EQ(GetStream(back->Root(), "Contents"), Pattern(3000, 1));
}

TEST(CompoundFileTest, StreamsReadWriteSeekResizeAndClone) {
    std::unique_ptr<CompoundFile> file;
    CompoundFile::CreateInMemory(&file);
    std::unique_ptr<Stream> s;
    ASSERT_EQ(file->Root().CreateStream("Data", false, &s), kStorageOk);
    uint32_t done = 0;
    ASSERT_EQ(s->Write("abcdef", 6, &done), kStorageOk);
    uint64_t pos = 0;
    // Seeking past the end is allowed and does not itself change the size. The write at 10 then
    // makes the stream 11 bytes long, with bytes 6 to 9 filled in.
    ASSERT_EQ(s->Seek(10, SeekOrigin::Begin, &pos), kStorageOk);
    ASSERT_EQ(s->Write("Z", 1, &done), kStorageOk); // the gap reads as zeros
    EXPECT_EQ(GetStream(file->Root(), "Data"), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0, 0, 'Z'}));

    // Three before the end of 11 is 8, where the bytes 0, 0 and 'Z' remain.
    ASSERT_EQ(s->Seek(-3, SeekOrigin::End, &pos), kStorageOk);
    EXPECT_EQ(pos, 8u);
    // The clone starts at the position of the original, 8, and from then on moves by itself.
    std::unique_ptr<Stream> clone = s->Clone();
    char buf[8] = {};
    EXPECT_EQ(clone->Read(buf, 8, &done), kStorageFalse); // fewer than asked: the end
    EXPECT_EQ(done, 3u);
    // Had the clone's read moved this handle to the end, there would be nothing left to read and
    // the result would be kStorageFalse.
    ASSERT_EQ(s->Read(buf, 1, &done), kStorageOk); // the original kept its own position
    EXPECT_EQ(buf[0], 0);
    // The position is now 9, so going back 100 would lead before the start, which is refused.
    EXPECT_EQ(s->Seek(-100, SeekOrigin::Current, &pos), kStorageSeekError);

    ASSERT_EQ(clone->SetSize(2), kStorageOk); // both handles see the same data
    StreamStat st;
    ASSERT_EQ(s->Stat(&st), kStorageOk);
    EXPECT_EQ(st.name, "Data");
    EXPECT_EQ(st.size, 2u);
    ASSERT_EQ(s->Seek(0, SeekOrigin::Begin, nullptr), kStorageOk);
    // Asking for exactly what is left counts as a full read, so reaching the end this way gives
    // kStorageOk and not kStorageFalse.
    EXPECT_EQ(s->Read(buf, 2, &done), kStorageOk);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(s->SetSize(uint64_t{1} << 40), kStorageError);
}

TEST(CompoundFileTest, NamesAreOrderedAndLookedUpWithoutCase) {
    std::unique_ptr<CompoundFile> file;
    CompoundFile::CreateInMemory(&file);
    Storage& root = file->Root();
    // Each stream holds the first byte of its name, so the contents still tell where an element
    // came from after it is renamed.
    for (const char* name : {"Contents", "b", "\x05SummaryInformation", "aa", "A", "\xE9"})
        PutStream(root, name, Bytes{static_cast<uint8_t>(name[0])});
    std::vector<std::string> names;
    for (const ElementInfo& e : root.EnumElements())
        names.push_back(e.name);
    // Length decides first, then the upper-case form: A, B and 0xC9 for the one-letter names, then
    // two, eight and nineteen characters. This is not alphabetical order, so code that lists
    // elements must not expect that.
    EXPECT_EQ(names,
              (std::vector<std::string>{"A", "b", "\xE9", "aa", "Contents", "\x05SummaryInformation"}));

    std::unique_ptr<Stream> s;
    EXPECT_EQ(root.OpenStream("CONTENTS", &s), kStorageOk);
    EXPECT_EQ(root.OpenStream("\xC9", &s), kStorageOk); // upper-case e acute
    EXPECT_EQ(root.CreateStream("contents", false, &s), kStorageExists);
    std::unique_ptr<Storage> st;
    EXPECT_EQ(root.OpenStorage("Contents", &st), kStorageNotFound); // a stream, not a storage
    // Renaming never replaces an existing element; the name must be free, again without regard to
    // case.
    EXPECT_EQ(root.RenameElement("aa", "b"), kStorageExists);
    EXPECT_EQ(root.RenameElement("aa", "Layout"), kStorageOk);
    EXPECT_EQ(GetStream(root, "layout"), Bytes{'a'});
    EXPECT_EQ(root.DestroyElement("LAYOUT"), kStorageOk);
    EXPECT_EQ(root.DestroyElement("Layout"), kStorageNotFound);

    for (const std::string& bad : {std::string(), std::string(32, 'x'), std::string("a/b"),
                                   std::string("a\\b"), std::string("a:b"), std::string("a!b")})
        EXPECT_EQ(root.CreateStream(bad, true, &s), kStorageInvalidName) << bad;
    EXPECT_EQ(root.CreateStream(std::string(31, 'x'), true, &s), kStorageOk);
}

TEST(CompoundFileTest, NamesOutsideWindows1252AreKeptAndGivenBack) {
    // Made by gsf from files named U+4E2D U+6587 and U+4E2E U+6587: one length, no Windows-1252 spelling.
    const std::u16string first = u"\u4E2D\u6587";
    const std::u16string second = u"\u4E2E\u6587";
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Open(std::string(KDW_TESTDATA_DIR) + "/cfb/gsf-utf16.cfb", true, &file),
              kStorageOk);
    std::vector<ElementInfo> listed = file->Root().EnumElements();
    ASSERT_EQ(listed.size(), 3u);
    std::vector<std::u16string> stored;
    for (const ElementInfo& e : listed)
        stored.push_back(e.storedName);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::u16string>{u"Plain", first, second}));
    for (const ElementInfo& e : listed)
        EXPECT_EQ(e.name, e.storedName == u"Plain" ? "Plain" : "??");
    EXPECT_EQ(GetStream(file->Root(), first), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(GetStream(file->Root(), second), (Bytes{'t', 'w', 'o'}));
    EXPECT_TRUE(file->Root().HasElement(second));
    // The replacement text is for display only and must not find either element.
    EXPECT_FALSE(file->Root().HasElement("??"));

    // Every call takes back what the list hands out, and the names survive a save.
    std::unique_ptr<CompoundFile> copy;
    Bytes image;
    // ToBytes works on a file opened read-only, since it changes nothing; the image is then opened
    // writable for the changes below.
    ASSERT_EQ(file->ToBytes(&image), kStorageOk);
    ASSERT_EQ(CompoundFile::OpenFromMemory(image, false, &copy), kStorageOk);
    Storage& root = copy->Root();
    EXPECT_EQ(root.RenameElement(first, second), kStorageExists);
    EXPECT_EQ(root.RenameElement(first, "Renamed"), kStorageOk);
    EXPECT_EQ(root.RenameElement("Plain", u"\u0416"), kStorageOk);
    EXPECT_EQ(root.DestroyElement(second), kStorageOk);
    std::unique_ptr<Stream> s;
    EXPECT_EQ(root.CreateStream(u"\u4E2F\u6587", false, &s), kStorageOk);
    EXPECT_EQ(root.CreateStream(u"a/b", false, &s), kStorageInvalidName);
    // The handle belongs to a stream of copy, which is replaced by the next open, so it is given
    // up first.
    s.reset();
    ASSERT_EQ(copy->ToBytes(&image), kStorageOk);
    ASSERT_EQ(CompoundFile::OpenFromMemory(image, true, &copy), kStorageOk);
    stored.clear();
    for (const ElementInfo& e : copy->Root().EnumElements())
        stored.push_back(e.storedName);
    std::sort(stored.begin(), stored.end());
    // Of the three elements two were renamed, one was destroyed and one was created, so there are
    // three again. They are sorted here by UTF-16 value, not in the order of the directory.
    EXPECT_EQ(stored, (std::vector<std::u16string>{u"Renamed", u"\u0416", u"\u4E2F\u6587"}));
    EXPECT_EQ(GetStream(copy->Root(), "Renamed"), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(GetStream(copy->Root(), u"\u0416"), (Bytes{'p', 'l', 'a', 'i', 'n'}));
}

TEST(CompoundFileTest, ReadOnlyFilesRefuseChanges) {
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::OpenFromMemory(SmallImage(), true, &file), kStorageOk);
    Storage& root = file->Root();
    std::unique_ptr<Stream> s, other;
    std::unique_ptr<Storage> st;
    // The stream is opened before the changes are tried, because writing and resizing must also be
    // refused through a handle that is already open.
    ASSERT_EQ(root.OpenStream("Mini", &s), kStorageOk);
    uint32_t done = 0;
    // The calls are only stored here and run in the loop below. They capture by reference, so the
    // file, the root and the handles must outlive the table.
    const std::vector<std::pair<const char*, std::function<StorageResult()>>> changes = {
        {"CreateStream", [&] { return root.CreateStream("New", true, &other); }},
        {"CreateStorage", [&] { return root.CreateStorage("New", true, &st); }},
        {"DestroyElement", [&] { return root.DestroyElement("Big"); }},
        {"RenameElement", [&] { return root.RenameElement("Big", "Large"); }},
        {"SetClass", [&] { return root.SetClass(ClassId{1}); }},
        {"Write", [&] { return s->Write("x", 1, &done); }},
        {"SetSize", [&] { return s->SetSize(0); }},
        {"Save", [&] { return file->Save(); }},
    };
    for (const auto& [name, change] : changes)
        EXPECT_EQ(change(), kStorageAccessDenied) << name;
    EXPECT_EQ(GetStream(root, "Mini"), Pattern(100, 1));
    EXPECT_TRUE(root.HasElement("Big"));
}

TEST(CompoundFileTest, CopyToCopiesTheWholeTree) {
    std::unique_ptr<CompoundFile> source, target;
    ASSERT_EQ(CompoundFile::OpenFromMemory(SmallImage(), true, &source), kStorageOk);
    CompoundFile::CreateInMemory(&target);
    // This one-byte stream has the name of a source stream, to show that copying replaces an
    // element that is already there.
    PutStream(target->Root(), "Big", Bytes{1});
    ASSERT_EQ(source->Root().CopyTo(target->Root()), kStorageOk);
    EXPECT_EQ(GetStream(target->Root(), "Big"), Pattern(5000, 2));
    auto sub = SubStorage(target->Root(), "Sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(GetStream(*sub, "Inner"), Pattern(10, 3));
}

TEST(CompoundFileTest, StorageFileSignature) {
    TempDir dir;
    std::unique_ptr<CompoundFile> file;
    // The file is never saved here, yet it must pass as a storage file below, so Create itself has
    // to leave a valid image on disk.
    ASSERT_EQ(CompoundFile::Create(dir / "real.kdw", &file), kStorageOk);
    std::ofstream(dir / "text.txt") << std::string(1000, 'x');
    // These are the eight signature bytes and nothing more: a right start is not enough when the
    // rest of the header is absent.
    std::ofstream(dir / "short.bin") << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const std::pair<std::string, StorageResult> cases[] = {{"real.kdw", kStorageOk},
                                                           {"text.txt", kStorageFalse},
                                                           {"short.bin", kStorageFalse},
                                                           {"missing.kdw", kStorageNotFound}};
    for (const auto& [name, want] : cases) {
        EXPECT_EQ(TestStorageFile(dir / name), want) << name;
        EXPECT_EQ(IsStorageFile(dir / name), want == kStorageOk) << name;
    }
    // Open reports a file of another kind as an error, whereas TestStorageFile answers
    // kStorageFalse; a missing file gives the same result from both.
    EXPECT_EQ(CompoundFile::Open(dir / "text.txt", true, &file), kStorageInvalidFile);
    EXPECT_EQ(CompoundFile::Open(dir / "missing.kdw", true, &file), kStorageNotFound);
}

// Damaged images: each case changes one number of a good file.
namespace {

// Numbers in the file are little-endian. The top byte is widened to unsigned before the shift,
// since shifting a byte of 128 or more by 24 would not fit in an int. The caller must make sure
// that four bytes exist at the offset.
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The header fills the first 512 bytes and sector 0 follows it, hence the added one: sector 2
// starts at 1536.
size_t SectorOffset(uint32_t sector) {
    return (static_cast<size_t>(sector) + 1) * 512;
}
// Gives the offset of the FAT entry that names the sector after this one. Offset 76 of the header
// holds the number of the first FAT sector only, so this works for sectors below 128, which is
// enough for SmallImage.
size_t FatEntry(const Bytes& b, uint32_t sector) {
    return SectorOffset(Get32(b, 76)) + 4 * sector;
}
// The directory entry of that name (the writer keeps the directory in consecutive sectors).
size_t Entry(const Bytes& b, const std::string& name) {
    size_t dir = SectorOffset(Get32(b, 48));
    // Eight entries of 128 bytes are two sectors, the space that the five entries of SmallImage
    // take up.
    for (size_t e = dir; e + 128 <= b.size() && e < dir + 8 * 128; e += 128) {
        std::string n;
        // The length at offset 64 is in bytes and counts the closing zero. For Big it is 8, so i
        // runs over 0, 2 and 4 and picks the low byte of each UTF-16 unit.
        for (size_t i = 0; i + 2 < b[e + 64]; i += 2)
            n.push_back(static_cast<char>(b[e + i]));
        if (n == name)
            return e;
    }
    // The test is marked as failed, and the start of the directory is returned so that the caller
    // still has a valid offset to work with.
    ADD_FAILURE() << "no entry " << name;
    return dir;
}

} // namespace

TEST(CompoundFileDamageTest, DamagedFilesAreRefused) {
    const Bytes good = SmallImage();
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::OpenFromMemory(good, true, &file), kStorageOk);
    // Header offsets used: 28 byte order, 30 sector shift, 44 number of FAT sectors, 48 first
    // directory sector, 76 first FAT sector. Within an entry, 64 is the name length, 66 the type,
    // 68 the left sibling, 76 the child, 116 the first sector and 120 the size. The root is the
    // first entry, so its fields are reached without a search. The stream made longer than its
    // chain claims 6536 bytes, which need 13 sectors, but has ten.
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"truncated header", [](Bytes& b) { b.resize(300); }},
        {"header only", [](Bytes& b) { b.resize(512); }},
        {"bad signature", [](Bytes& b) { b[0] ^= 1; }},
        {"bad byte order", [](Bytes& b) { b[28] = 0; }},
        {"bad sector shift", [](Bytes& b) { b[30] = 10; }},
        {"FAT count beyond the file", [](Bytes& b) { Put32(b, 44, 1000000); }},
        {"FAT sector beyond the file", [](Bytes& b) { Put32(b, 76, 999999); }},
        {"directory beyond the file", [](Bytes& b) { Put32(b, 48, 999999); }},
        {"directory chain loops", [](Bytes& b) { Put32(b, FatEntry(b, Get32(b, 48)), Get32(b, 48)); }},
        {"stream chain loops",
         [](Bytes& b) {
             // Big lies in consecutive sectors, so the entry of its second sector is pointed back
             // at the first, and the chain goes round these two for ever.
             uint32_t start = Get32(b, Entry(b, "Big") + 116);
             Put32(b, FatEntry(b, start + 1), start);
         }},
        {"stream chain runs into the FAT",
         [](Bytes& b) { Put32(b, FatEntry(b, Get32(b, Entry(b, "Big") + 116)), Get32(b, 76)); }},
        {"stream longer than its chain", [](Bytes& b) { Put32(b, Entry(b, "Big") + 120, 5000 + 512 * 3); }},
        {"stream longer than the file", [](Bytes& b) { Put32(b, Entry(b, "Big") + 120, 0x7FFFFFFF); }},
        {"mini sector beyond the mini stream", [](Bytes& b) { Put32(b, Entry(b, "Mini") + 116, 5000); }},
        {"mini stream beyond the file",
         [](Bytes& b) { Put32(b, SectorOffset(Get32(b, 48)) + 120, 1u << 30); }},
        {"root child out of range", [](Bytes& b) { Put32(b, SectorOffset(Get32(b, 48)) + 76, 1000); }},
        {"sibling is itself",
         [](Bytes& b) {
             size_t e = Entry(b, "Mini");
             // Links name entries by index, so the distance from the start of the directory
             // divided by 128 is the entry's own number, written here as its left sibling.
             Put32(b, e + 68, static_cast<uint32_t>((e - SectorOffset(Get32(b, 48))) / 128));
         }},
        {"storage contains the root", [](Bytes& b) { Put32(b, Entry(b, "Sub") + 76, 0); }},
        {"unknown entry type", [](Bytes& b) { b[Entry(b, "Big") + 66] = 7; }},
        {"odd name length", [](Bytes& b) { b[Entry(b, "Big") + 64] = 65; }},
        {"root is a stream", [](Bytes& b) { b[SectorOffset(Get32(b, 48)) + 66] = 2; }},
        {"two elements of one name",
         [](Bytes& b) {
             // Only the low bytes of the UTF-16 letters change. BIG has the same length as Sub and
             // equals Big without regard to case, so the root now holds one name twice.
             size_t e = Entry(b, "Sub");
             b[e] = 'B';
             b[e + 2] = 'I';
             b[e + 4] = 'G';
         }},
    };
    for (const auto& [name, damage] : cases) {
        // Each case starts from the good image again, so damage does not add up and a failure
        // points to one field.
        Bytes bad = good;
        damage(bad);
        EXPECT_EQ(CompoundFile::OpenFromMemory(bad, true, &file), kStorageInvalidFile) << name;
        // The pointer still held the good file before the first case, so this also proves that a
        // failed open clears it.
        EXPECT_EQ(file, nullptr) << name;
    }
}

// A damaged image may be refused or accepted, but nothing in between: once accepted, its listed
// sizes must be readable in full, and it must survive being written and opened again.
TEST(CompoundFileDamageTest, RandomDamageIsHandledSoundly) {
    const Bytes good = SmallImage();
    // The fixed start makes each run the same, so the round number in a failure message is enough
    // to find the image again.
    uint32_t x = 12345;
    auto next = [&x] { return x = x * 1103515245u + 12345u, x >> 8; };
    for (int round = 0; round < 400; ++round) {
        Bytes bad = good;
        if (round % 4 == 0) {
            // One round in four cuts the image to a random length, from nothing to one byte less
            // than the whole; the other three overwrite bytes.
            bad.resize(next() % good.size());
        } else {
            // One to six bytes change, all within the first 3072, which are the header and the
            // five sectors after it.
            for (int n = 1 + next() % 6; n > 0; --n)
                bad[next() % std::min<size_t>(bad.size(), 3072)] = static_cast<uint8_t>(next());
        }
        std::unique_ptr<CompoundFile> file;
        StorageResult r = CompoundFile::OpenFromMemory(bad, false, &file);
        ASSERT_TRUE(r == kStorageOk || r == kStorageInvalidFile) << round;
        if (r != kStorageOk)
            continue;
        // Whatever was accepted can be used and written again.
        for (const ElementInfo& e : file->Root().EnumElements()) {
            std::unique_ptr<Stream> s;
            if (e.type != ElementType::Stream || file->Root().OpenStream(e.name, &s) != kStorageOk)
                continue; // names outside Windows-1252 cannot be opened by their 8-bit form
            // The size comes from the damaged image, so this also relies on the open having
            // refused sizes that the file cannot hold.
            Bytes data(e.size);
            uint32_t done = 0;
            s->Read(data.data(), static_cast<uint32_t>(data.size()), &done);
            EXPECT_EQ(done, e.size);
        }
        Bytes again;
        EXPECT_EQ(file->ToBytes(&again), kStorageOk);
        std::unique_ptr<CompoundFile> back;
        EXPECT_EQ(CompoundFile::OpenFromMemory(again, true, &back), kStorageOk) << round;
    }
}

// The sectors of a stream need not follow each other: each order of the chain reads back the same bytes,
// from memory and from a file.
TEST(CompoundFileTest, StreamsInScatteredSectorsReadWhole) {
    const Bytes good = SmallImage();
    // 5000 is nine full sectors of 512 and 392 bytes more.
    const Bytes big = Pattern(5000, 2); // ten sectors, the last one in part
    const std::vector<std::pair<const char*, std::vector<uint32_t>>> orders = {
        {"in order", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"two swapped", {0, 2, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"last part first", {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& [name, order] : orders) {
        SCOPED_TRACE(name);
        Bytes image = good;
        const uint32_t start = Get32(image, Entry(image, "Big") + 116);
        // Piece i of the stream goes to sector start + order[i], and that sector's FAT entry names
        // the place of the next piece; 0xFFFFFFFE ends the chain. With 'two swapped' the chain
        // runs start, start + 2, start + 1, start + 3 and so on. This needs the writer to have
        // placed Big in ten consecutive sectors, as only those may be overwritten.
        for (size_t i = 0; i < order.size(); ++i) {
            const uint32_t sector = start + order[i];
            const size_t from = i * 512;
            const size_t n = std::min<size_t>(512, big.size() - from);
            // The sector is cleared first, because the last piece fills only 392 bytes and would
            // otherwise leave old contents behind it.
            std::fill_n(image.begin() + SectorOffset(sector), 512, 0);
            std::copy_n(big.begin() + from, n, image.begin() + SectorOffset(sector));
            Put32(image, FatEntry(image, sector), i + 1 < order.size() ? start + order[i + 1] : 0xFFFFFFFE);
        }
        // The directory entry must name the sector of the first piece, which is no longer the
        // lowest one when the order does not begin with 0.
        Put32(image, Entry(image, "Big") + 116, start + order[0]);

        std::unique_ptr<CompoundFile> file;
        ASSERT_EQ(CompoundFile::OpenFromMemory(image, true, &file), kStorageOk);
        EXPECT_EQ(GetStream(file->Root(), "Big"), big);
        TempDir dir;
        {
            // The inner block closes the stream, so the whole image is on disk before it is
            // opened.
            std::ofstream out(dir / "scattered.cfb", std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.size()));
        }
        ASSERT_EQ(CompoundFile::Open(dir / "scattered.cfb", true, &file), kStorageOk);
        EXPECT_EQ(GetStream(file->Root(), "Big"), big);
        // Mini shares the file but not the moved sectors, so it must read as before.
        EXPECT_EQ(GetStream(file->Root(), "Mini"), Pattern(100, 1));
    }
}

// A large stream read from a file changes alone: copies of it, the file on disk and the other streams
// keep what they had until the file is saved.
TEST(CompoundFileTest, StreamReadFromAFileChangesAlone) {
    TempDir dir;
    const std::string path = dir / "big.kdw";
    const Bytes big = Pattern(3 << 20, 4);
    const Bytes other = Pattern(9000, 5);
    {
        std::unique_ptr<CompoundFile> file;
        ASSERT_EQ(CompoundFile::Create(path, &file), kStorageOk);
        PutStream(file->Root(), "Contents", big);
        PutStream(file->Root(), "Other", other);
        ASSERT_EQ(file->Save(), kStorageOk);
    }
    const Bytes before = ReadFile(path);
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Open(path, false, &file), kStorageOk);
    std::unique_ptr<CompoundFile> copy;
    CompoundFile::CreateInMemory(&copy);
    // The copy is taken before any change, so it must keep the old bytes even if both files shared
    // them until now.
    ASSERT_EQ(file->Root().CopyTo(copy->Root()), kStorageOk);

    std::unique_ptr<Stream> s;
    ASSERT_EQ(file->Root().OpenStream("Contents", &s), kStorageOk);
    uint32_t done = 0;
    // The write falls in the middle of the 3 MB stream, so the parts before and after it must
    // still come through unchanged.
    ASSERT_EQ(s->Seek(1000000, SeekOrigin::Begin, nullptr), kStorageOk);
    ASSERT_EQ(s->Write("XYZ", 3, &done), kStorageOk);
    Bytes changed = big;
    std::copy_n("XYZ", 3, changed.begin() + 1000000);
    // Shrinking and growing again gives zeros where the bytes were.
    std::unique_ptr<Stream> o;
    ASSERT_EQ(file->Root().OpenStream("Other", &o), kStorageOk);
    // From 9000 bytes to 100 and back to 5000 crosses the 4096-byte limit both ways. Only the
    // first 100 bytes may survive; the 4900 after them must be zeros and not the old contents.
    ASSERT_EQ(o->SetSize(100), kStorageOk);
    ASSERT_EQ(o->SetSize(5000), kStorageOk);
    Bytes otherChanged(other.begin(), other.begin() + 100);
    otherChanged.resize(5000, 0);

    EXPECT_EQ(GetStream(file->Root(), "Contents"), changed);
    EXPECT_EQ(GetStream(file->Root(), "Other"), otherChanged);
    EXPECT_EQ(GetStream(copy->Root(), "Contents"), big);
    EXPECT_EQ(GetStream(copy->Root(), "Other"), other);
    EXPECT_EQ(ReadFile(path), before);

    // The save replaces the very file that the streams were read from, so the unchanged parts of
    // Contents must still arrive whole in the new one.
    ASSERT_EQ(file->Save(), kStorageOk);
    std::unique_ptr<CompoundFile> back;
    ASSERT_EQ(CompoundFile::Open(path, true, &back), kStorageOk);
    EXPECT_EQ(GetStream(back->Root(), "Contents"), changed);
    EXPECT_EQ(GetStream(back->Root(), "Other"), otherChanged);
}
