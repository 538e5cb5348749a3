/*
 * Checks the archive's byte encoding by storing into a stream, comparing the raw bytes with
 * literal ones, then loading them back from the start. The archive buffers its output, so a
 * storing archive is closed or destroyed before the bytes are compared. Failure tests feed damaged
 * records or a stream that fills up, and CauseOf turns the exception thrown into a value to
 * compare. Point and Circle supply the object graph, and the fixture registers them so that
 * loading can find them by name.
 */
#include "platform/Archive.h"
#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

// A stream inside a compound file in memory.
class StreamHolder {
public:
    // The stream goes back to its start after the initial bytes are written, so a loading archive
    // made on it begins with the first of them.
    explicit StreamHolder(const Bytes& initial = {}) {
        CompoundFile::CreateInMemory(&file);
        file->Root().CreateStream("Data", true, &stream);
        uint32_t done = 0;
        stream->Write(initial.data(), static_cast<uint32_t>(initial.size()), &done);
        stream->Seek(0, SeekOrigin::Begin, nullptr);
    }
    Stream& operator*() { return *stream; }
    // The stream, back at its start.
    Stream& Rewound() {
        stream->Seek(0, SeekOrigin::Begin, nullptr);
        return *stream;
    }
    // Reads through a second stream object opened by name, sized by Stat, rather than through the
    // one the archive uses.
    Bytes Contents() {
        std::unique_ptr<Stream> s;
        file->Root().OpenStream("Data", &s);
        StreamStat st;
        s->Stat(&st);
        Bytes b(st.size);
        uint32_t done = 0;
        s->Read(b.data(), static_cast<uint32_t>(b.size()), &done);
        return b;
    }

private:
    // Members are destroyed in reverse order, so the stream is released before the file that it
    // belongs to.
    std::unique_ptr<CompoundFile> file;
    std::unique_ptr<Stream> stream;
};

// Takes the first `limit` bytes, then refuses.
class FullStream final : public Stream {
public:
    explicit FullStream(uint32_t limit) : limit(limit) {}
    StorageResult Read(void*, uint32_t, uint32_t* done) override { return *done = 0, kStorageFalse; }
    // The total taken never exceeds the limit, so the subtraction cannot wrap. With a limit of 10,
    // a first write of 12 takes 10 and reports kStorageWriteFault along with that partial count.
    // The caller must pass done.
    StorageResult Write(const void*, uint32_t count, uint32_t* done) override {
        *done = std::min(count, limit - written);
        written += *done;
        return *done == count ? kStorageOk : kStorageWriteFault;
    }
    StorageResult Seek(int64_t, SeekOrigin, uint64_t* p) override {
        if (p)
            *p = written;
        return kStorageOk;
    }
    StorageResult SetSize(uint64_t) override { return kStorageOk; }
    StorageResult Stat(StreamStat* st) const override { return st->size = written, kStorageOk; }
    std::unique_ptr<Stream> Clone() override { return nullptr; }

private:
    uint32_t limit;
    uint32_t written = 0;
};

// If nothing is thrown, the test is marked as failed but carries on, and Generic is only a filler
// result. Exceptions of other types pass through.
ArchiveCause CauseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ArchiveException& e) {
        return e.Cause();
    }
    ADD_FAILURE() << "no exception";
    return ArchiveCause::Generic;
}

// Serialisable test classes: a shape base, a point and a circle that refers to a point.
struct Shape : ArchiveObject {
    static const ArchiveClass kClass;
};
// With no base and no creating function, and never registered, this describes a type to ask
// ReadObject for, not one to be created from a record.
const ArchiveClass Shape::kClass = {"CShape", 1, nullptr, nullptr};

struct Point : Shape {
    static const ArchiveClass kClass;
    uint32_t x = 0;
    uint32_t schemaSeen = 0;
    const ArchiveClass* GetClass() const override { return &kClass; }
    // Both directions must handle the same fields in the same order, as the data carries no field
    // markers.
    void Serialize(Archive& ar) override {
        if (ar.IsStoring()) {
            ar << x;
        } else {
            ar >> x;
            schemaSeen = ar.ObjectSchema();
        }
    }
};
const ArchiveClass Point::kClass = {"Point", 1, &Shape::kClass,
                                    [] { return std::shared_ptr<ArchiveObject>(new Point); }};

struct Circle : Shape {
    static const ArchiveClass kClass;
    std::shared_ptr<ArchiveObject> centre;
    uint32_t schemaSeen = 0;
    const ArchiveClass* GetClass() const override { return &kClass; }
    // The schema is taken before the nested ReadObject, because the centre is an object with a
    // schema of its own, 1 against 2 here. Loading accepts only a Point as the centre.
    void Serialize(Archive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteObject(centre.get());
        } else {
            schemaSeen = ar.ObjectSchema();
            centre = ar.ReadObject(&Point::kClass);
        }
    }
};
// The versionable flag is combined with the schema in memory only: the stored record holds plain
// 2, and ObjectSchema gives 2 on loading.
const ArchiveClass Circle::kClass = {"Circle", 2 | ArchiveClass::kVersionable, &Shape::kClass,
                                     [] { return std::shared_ptr<ArchiveObject>(new Circle); }};

class ArchiveTest : public ::testing::Test {
protected:
    // This runs before each test, so the same two classes are registered repeatedly in one
    // process.
    void SetUp() override {
        RegisterArchiveClass(&Point::kClass);
        RegisterArchiveClass(&Circle::kClass);
    }
};

// The terminating zero is left out, since class records give the name's length before it.
Bytes Ascii(const char* text) {
    return Bytes(text, text + std::strlen(text));
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST_F(ArchiveTest, NumbersAreLittleEndianBothWays) {
    StreamHolder s;
    {
        Archive ar(*s, Archive::Mode::Store);
        // The type of each operand picks the width stored: 1, 2, 4, 4, 8 and 2 bytes, then 8 for
        // the qword, 29 in all.
        ar << uint8_t{0x12} << uint16_t{0x3456} << uint32_t{0x789ABCDE} << 1.5f << -2.25 << int16_t{-2};
        ar.WriteQword(0x0102030405060708ull);
        ar.Close();
    }
    const Bytes want = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0,
                        0,    0,    0x02, 0xC0, 0xFE, 0xFF, 8,    7,    6,    5,    4,    3, 2, 1};
    EXPECT_EQ(s.Contents(), want);

    // With a buffer size of 16 the 29 bytes do not fit at once, and the double, at offsets 11 to
    // 18, crosses the 16-byte mark.
    Archive ar(s.Rewound(), Archive::Mode::Load, 16);
    uint8_t b;
    uint16_t w;
    uint32_t d;
    float f;
    double g;
    int16_t i;
    ar >> b >> w >> d >> f >> g >> i;
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(d, 0x789ABCDEu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(g, -2.25);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(ar.ReadQword(), 0x0102030405060708ull);
    // All 29 bytes are used up, so one more read must raise an exception rather than return a
    // value.
    EXPECT_EQ(CauseOf([&] { ar.ReadByte(); }), ArchiveCause::EndOfFile);
}

TEST_F(ArchiveTest, CountsAndStringsUseTheClassLibraryEncodings) {
    // A count below 0xFFFF takes one word. 0xFFFF is the mark for a longer count, so that value
    // itself already needs the mark and a dword.
    const std::pair<uint32_t, Bytes> counts[] = {{0, {0, 0}},
                                                 {0xFFFE, {0xFE, 0xFF}},
                                                 {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
                                                 {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}}};
    for (const auto& [count, encoded] : counts) {
        StreamHolder s;
        // The temporary archive is destroyed at the end of this statement, which sends its buffer
        // to the stream before Contents looks.
        Archive(*s, Archive::Mode::Store).WriteCount(count);
        EXPECT_EQ(s.Contents(), encoded) << count;
        Archive ar(s.Rewound(), Archive::Mode::Load);
        EXPECT_EQ(ar.ReadCount(), count);
    }
    // Lengths up to 254 take one byte; 0xFF leads to a word, and a word of 0xFFFF leads to a
    // dword. The word form stops at 0xFFFD because 0xFF followed by 0xFFFE marks wide text. So
    // 70000, or 0x11170, is stored as FF, FF FF, 70 11 01 00.
    const std::pair<size_t, Bytes> strings[] = {{0, {0}},
                                                {254, {254}},
                                                {255, {0xFF, 0xFF, 0}},
                                                {0xFFFD, {0xFF, 0xFD, 0xFF}},
                                                {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}},
                                                {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}};
    for (const auto& [length, prefix] : strings) {
        std::string text(length, 'k');
        StreamHolder s;
        Archive(*s, Archive::Mode::Store).WriteString(text);
        Bytes got = s.Contents();
        // Stops the test on a wrong size, so that the prefix slice below stays inside the data.
        ASSERT_EQ(got.size(), prefix.size() + length) << length;
        EXPECT_EQ(Bytes(got.begin(), got.begin() + prefix.size()), prefix) << length;
        Archive ar(s.Rewound(), Archive::Mode::Load);
        EXPECT_EQ(ar.ReadString(), text) << length;
    }
    // Wide text from later writers reads as Windows-1252.
    StreamHolder wide(Bytes{0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 0xAC, 0x20});
    Archive ar(*wide, Archive::Mode::Load);
    // The length 2 counts 16-bit units, not bytes: 0x0041 is 'A' and 0x20AC is the euro sign, 0x80
    // in Windows-1252.
    EXPECT_EQ(ar.ReadString(), "A\x80");
}

TEST_F(ArchiveTest, ObjectsWriteClassRecordsOnceAndReferencesAfter) {
    auto a = std::make_shared<Point>();
    a->x = 7;
    auto b = std::make_shared<Point>();
    b->x = 9;
    auto circle = std::make_shared<Circle>();
    circle->centre = a;
    StreamHolder s;
    {
        Archive ar(*s, Archive::Mode::Store);
        ar.WriteObject(circle.get()); // class Circle = 1, circle = 2, class Point = 3, a = 4
        ar.WriteObject(a.get());
        ar.WriteObject(b.get()); // b = 5
        ar.WriteObject(nullptr);
        ar.Close();
    }
    // Classes and objects share one numbering. A new class is 0xFFFF, schema, name length and
    // name; a known class is its number with the high bit set, so Point, number 3, becomes 0x8003.
    // A known object is its bare number, and null is 0. The first Point record sits inside the
    // circle's data because Circle::Serialize writes its centre there.
    const Bytes want = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x06, 0x00},
                            Ascii("Circle"),
                            {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00},
                            Ascii("Point"),
                            {7, 0, 0, 0},
                            {0x04, 0x00},
                            {0x03, 0x80, 9, 0, 0, 0},
                            {0x00, 0x00}});
    EXPECT_EQ(s.Contents(), want);

    Archive ar(s.Rewound(), Archive::Mode::Load);
    // Asking for the base class accepts a Circle, whose class names Shape as its base.
    auto c2 = std::dynamic_pointer_cast<Circle>(ar.ReadObject(&Shape::kClass));
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->schemaSeen, 2u);
    auto a2 = ar.ReadObject(&Point::kClass);
    EXPECT_EQ(a2, c2->centre); // the same object again
    auto b2 = std::dynamic_pointer_cast<Point>(ar.ReadObject(&Point::kClass));
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->x, 9u);
    // This object's record holds only the reference 0x8003 and no schema, so the schema has to be
    // remembered from the class's first record.
    EXPECT_EQ(b2->schemaSeen, 1u);
    EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
}

TEST_F(ArchiveTest, BadDataRaisesTheRightCause) {
    // A complete Point with x = 1. Read first, its class becomes number 1 and the object number 2,
    // which is why a later reference to 1 names a class and not an object.
    const Bytes pointRecord = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, Ascii("Point"), {1, 0, 0, 0}});
    struct Case {
        const char* name;
        Bytes data;
        std::function<void(Archive&)> read;
        ArchiveCause cause;
    };
    // Some rows test the long forms. The huge string has the dword length 0x7FFFFFFF with nothing
    // after it, and the big reference is 0x7FFF followed by the dword 0x00010000. Schema 9 is
    // refused because Point is declared with 1 and is not versionable. A null class passed to
    // ReadObject accepts any class, so those rows fail on the data itself.
    const Case cases[] = {
        {"dword after 3 bytes", {1, 2, 3}, [](Archive& ar) { ar.ReadDword(); }, ArchiveCause::EndOfFile},
        {"string longer than the data",
         {10, 'a', 'b'},
         [](Archive& ar) { ar.ReadString(); },
         ArchiveCause::EndOfFile},
        {"huge string length",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         [](Archive& ar) { ar.ReadString(); },
         ArchiveCause::EndOfFile},
        {"unknown class", Cat({{0xFF, 0xFF, 1, 0, 4, 0}, Ascii("Nope")}),
         [](Archive& ar) { ar.ReadObject(nullptr); }, ArchiveCause::BadClass},
        {"class name too long", Cat({{0xFF, 0xFF, 1, 0, 200, 0}, Bytes(200, 'x')}),
         [](Archive& ar) { ar.ReadObject(nullptr); }, ArchiveCause::BadClass},
        {"undefined class reference",
         {0x05, 0x80},
         [](Archive& ar) { ar.ReadObject(nullptr); },
         ArchiveCause::BadIndex},
        {"undefined object reference",
         {0x07, 0x00},
         [](Archive& ar) { ar.ReadObject(nullptr); },
         ArchiveCause::BadIndex},
        {"big undefined reference",
         {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00},
         [](Archive& ar) { ar.ReadObject(nullptr); },
         ArchiveCause::BadIndex},
        {"other schema", Cat({{0xFF, 0xFF, 9, 0, 5, 0}, Ascii("Point")}),
         [](Archive& ar) { ar.ReadObject(nullptr); }, ArchiveCause::BadSchema},
        {"unexpected class", pointRecord, [](Archive& ar) { ar.ReadObject(&Circle::kClass); },
         ArchiveCause::BadClass},
        {"reference to a class as an object", Cat({pointRecord, {0x01, 0x00}}),
         [](Archive& ar) {
             // The first read takes the valid record and gives number 1 to its class; the second
             // meets the reference to that number.
             ar.ReadObject(nullptr);
             ar.ReadObject(nullptr);
         },
         ArchiveCause::BadIndex},
        {"object ends early", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, Ascii("Point"), {1, 0}}),
         [](Archive& ar) { ar.ReadObject(nullptr); }, ArchiveCause::EndOfFile},
        {"writing a loading archive", {}, [](Archive& ar) { ar.WriteByte(1); }, ArchiveCause::WrongMode},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh archive, so numbers given out in one row cannot make a reference
        // valid in another.
        StreamHolder s(c.data);
        Archive ar(*s, Archive::Mode::Load);
        EXPECT_EQ(CauseOf([&] { c.read(ar); }), c.cause) << c.name;
    }
}

TEST_F(ArchiveTest, WriteFailuresAreRaised) {
    // The 12 bytes fit in the 16-byte buffer, so no write fails until Close passes them to a
    // stream that takes only 10.
    FullStream full(10);
    Archive ar(full, Archive::Mode::Store, 16);
    ar.WriteDword(1);
    ar.WriteDword(2);
    ar.WriteDword(3); // still in the buffer
    EXPECT_EQ(CauseOf([&] { ar.Close(); }), ArchiveCause::WriteFault);
    // Even a failed Close ends storing, so later writes are refused as the wrong mode.
    EXPECT_EQ(CauseOf([&] { ar.WriteByte(1); }), ArchiveCause::WrongMode);

    // 100 bytes exceed the buffer, so the fault has to come out of Write itself, without waiting
    // for Close.
    FullStream full2(10);
    Archive direct(full2, Archive::Mode::Store, 16);
    const Bytes big(100, 1);
    EXPECT_EQ(CauseOf([&] { direct.Write(big.data(), 100); }), ArchiveCause::WriteFault);
}

TEST_F(ArchiveTest, PositionAndSeekSeeTheBufferedBytes) {
    StreamHolder s;
    {
        Archive ar(*s, Archive::Mode::Store);
        ar.Write("0123456789", 10);
        // The position includes bytes that are still in the buffer.
        EXPECT_EQ(ar.GetPosition(), 10u);
        EXPECT_EQ(ar.Seek(2, SeekOrigin::Begin), 2u); // the buffer goes out first
        ar.WriteWord(0x5858);
        EXPECT_EQ(ar.GetPosition(), 4u);
        ar.Close();
    }
    // Closing after a seek back does not cut the stream: only offsets 2 and 3 change, 0x58 being
    // 'X'.
    EXPECT_EQ(s.Contents(), Ascii("01XX456789"));

    Archive ar(s.Rewound(), Archive::Mode::Load, 16);
    EXPECT_EQ(ar.ReadByte(), '0');
    EXPECT_EQ(ar.ReadByte(), '1');
    EXPECT_EQ(ar.GetPosition(), 2u);
    // Counted from the archive's own position, 10 - 2, although the read-ahead has taken the
    // underlying stream further.
    EXPECT_EQ(ar.Remaining(), 8u);
    EXPECT_EQ(ar.Seek(-1, SeekOrigin::Current), 1u); // the read-ahead is dropped
    EXPECT_EQ(ar.ReadByte(), '1');
    // Moves from 2 to 7, so the next byte is '7'.
    ar.Skip(5);
    EXPECT_EQ(ar.ReadByte(), '7');
    char rest[8];
    // Only '8' and '9' are left. Read reports the short count without raising, whereas Skip, which
    // has no count to return, raises EndOfFile.
    EXPECT_EQ(ar.Read(rest, 8), 2u);
    EXPECT_EQ(CauseOf([&] { ar.Skip(1); }), ArchiveCause::EndOfFile);
}
