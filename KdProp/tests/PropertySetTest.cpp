/*
 * Builds property sets and sections in memory, writes them to a stream or as resource text, and
 * compares the result with hand-made bytes or with what a second object reads back. Le lays down
 * little-endian bytes, ValueCases supplies a raw value per kind, and MakeRichSet turns these into
 * the set that the round-trip, truncation and damage tests share. A set starts with a 28-byte
 * header and 20 bytes per section; inside a section, offsets count from the section's own start. A
 * refused read must leave the object empty, even if it held data before.
 */
#include "kdprop/PropertySet.h"

#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using platform::Guid;
using platform::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
const Guid kSummaryFormat = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
// Its sixteen bytes all differ, so a swapped or misplaced field of the ID shows up in a
// comparison.
const Guid kOtherFormat = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// Little-endian byte builder for hand-made streams.
struct Le {
    Bytes b;
    // Appends the low 16 bits, low byte first, and drops the rest. U32 builds on it, so
    // U32(0x12345678) gives 78 56 34 12 whatever the byte order of the machine.
    Le& U16(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Le& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // Copies the bytes as they lie in memory, so numbers passed this way, such as the doubles in
    // ValueCases, come out little-endian only on a little-endian machine.
    Le& Raw(const void* p, size_t n) {
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    Le& Text(const char* s) { return Raw(s, std::strlen(s) + 1); } // with its NUL
    Le& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // The first three fields are numbers and go low byte first, while the last eight bytes keep
    // their order. The parameter type is qualified because inside Le the method's own name hides
    // the alias.
    Le& Guid(const platform::Guid& g) { return U32(g.data1).U16(g.data2).U16(g.data3).Raw(g.data4, 8); }
};

Bytes WriteSet(CPropertySet& set) {
    MemoryStream stream;
    // EXPECT_EQ and not ASSERT_EQ, because the latter returns without a value and so does not
    // compile in a function that returns one.
    EXPECT_EQ(set.WriteToStream(stream), 1);
    return stream.Bytes();
}

Bytes WriteSection(CPropertySection& section) {
    MemoryStream stream;
    EXPECT_EQ(section.WriteToStream(stream), 1);
    return stream.Bytes();
}

// Every property of a section as (ID, type, raw bytes), in list order.
struct Flat {
    uint32_t id, type;
    Bytes raw;
    // Compares all three members, which lets EXPECT_EQ compare whole vectors of Flat, order
    // included.
    bool operator==(const Flat&) const = default;
};
std::vector<Flat> Flatten(const CPropertySection& section) {
    std::vector<Flat> result;
    for (const auto& p : section.GetList())
        result.push_back({p->GetID(), p->GetType(), p->GetRawValue()});
    return result;
}

// One value of each kind the format carries, in its raw form.
struct ValueCase {
    const char* name;
    uint32_t type;
    Bytes raw; // the value handed to Set (raw form)
};

// Text kinds come with their NUL but without the length field; vectors and blobs already carry
// their count or length. The texts inside an LPSTR vector follow each other without padding: 2,
// "a" and NUL, then at once the 4 of "bcd". MakeRichSet hands out IDs in this order, so a reader
// of the set can count along with the list.
std::vector<ValueCase> ValueCases() {
    uint16_t wide[] = {'W', 0xE9, 'x', 0};
    double r8[] = {3.5, -1e300};
    return {
        {"I2", kVtI2, Le().U16(0xFFFE).b},
        {"UI2", kVtUi2, Le().U16(65531).b},
        {"I4", kVtI4, Le().U32(0x80000001).b},
        {"R4", kVtR4, Le().U32(0x3FC00000).b},
        {"BOOL", kVtBool, Le().U32(1).b},
        {"UI4", kVtUi4, Le().U32(0xFFC864).b},
        {"I1", kVtI1, Le().Raw("\xFE", 1).b},
        {"UI1", kVtUi1, Le().Raw("\xFD", 1).b},
        {"UI8", kVtUi8, Le().U32(9).U32(10).b},
        {"INT", kVtInt, Le().U32(0xFFFFFFF0).b},
        {"UINT", kVtUint, Le().U32(77).b},
        {"ERROR", kVtError, Le().U32(0x80004005).b},
        {"UI1 vector", kVtVector | kVtUi1, Le().U32(3).Raw("abc", 3).b},
        {"R8", kVtR8, Le().Raw(r8, 8).b},
        {"CY", kVtCy, Le().U32(1).U32(2).b},
        {"DATE", kVtDate, Le().U32(3).U32(4).b},
        {"I8", kVtI8, Le().U32(5).U32(6).b},
        {"FILETIME", kVtFiletime, Le().U32(7).U32(8).b},
        {"CLSID", kVtClsid, Le().Guid(kSummaryFormat).b},
        {"BSTR", kVtBstr, Le().Text("Times New Roman").b},
        {"LPSTR", kVtLpstr, Le().Text("ab").b},
        {"STREAM", kVtStream, Le().Text("s").b},
        {"STORAGE", kVtStorage, Le().Text("").b},
        {"STREAMED_OBJECT", kVtStreamedObject, Le().Text("so").b},
        {"STORED_OBJECT", kVtStoredObject, Le().Text("sto").b},
        {"LPWSTR", kVtLpwstr, Le().Raw(wide, sizeof wide).b},
        {"BLOB", kVtBlob, Le().U32(3).Raw("xyz", 3).b},
        {"BLOB_OBJECT", kVtBlobObject, Le().U32(1).Raw("q", 1).b},
        {"CF", kVtCf, Le().U32(6).U32(0xFFFFFFFF).U16(3).b},
        {"type 75", 75, Le().U32(2).U16(0x4142).b},
        {"I2 vector", kVtVector | kVtI2, Le().U32(3).U16(1).U16(2).U16(3).b},
        {"R8 vector", kVtVector | kVtR8, Le().U32(2).Raw(r8, 16).b},
        {"LPSTR vector", kVtVector | kVtLpstr, Le().U32(2).U32(2).Text("a").U32(4).Text("bcd").b},
        {"LPWSTR vector", kVtVector | kVtLpwstr, Le().U32(1).U32(4).Raw(wide, sizeof wide).b},
        {"BLOB vector", kVtVector | kVtBlob, Le().U32(2).U32(1).Raw("z", 1).U32(0).b},
        {"empty I4 vector", kVtVector | kVtI4, Le().U32(0).b},
    };
}

// The stream bytes a value's raw form stands for: text kinds get their length field.
Bytes StreamValueOf(const ValueCase& c) {
    // The length includes the NUL: LPSTR "ab" is three raw bytes and gets the length 3.
    if (c.type == kVtBstr || c.type == kVtLpstr || c.type == kVtStream || c.type == kVtStorage ||
        c.type == kVtStreamedObject || c.type == kVtStoredObject)
        return Le().U32(static_cast<uint32_t>(c.raw.size())).Raw(c.raw.data(), c.raw.size()).b;
    // Wide text counts 16-bit units and not bytes: the 8 bytes of the LPWSTR case get the length
    // 4.
    if (c.type == kVtLpwstr)
        return Le().U32(static_cast<uint32_t>(c.raw.size() / 2)).Raw(c.raw.data(), c.raw.size()).b;
    return c.raw;
}

// A set with one section of every value kind, names and a section name, and a second plain section.
CPropertySet MakeRichSet() {
    CPropertySet set(kOtherFormat);
    CPropertySection* section = set.AddSection(kSummaryFormat);
    // IDs start at 2, since 0 belongs to the dictionary and 1 is the code page by the format's
    // convention.
    uint32_t id = 2;
    for (const ValueCase& c : ValueCases())
        EXPECT_EQ(section->Set(id++, c.raw.data(), c.type), 1) << c.name;
    section->SetSectionName("DrawingDefaults");
    // Names are kept in lower case, so "$Insbase" comes back as "$insbase", and GetID finds a name
    // whatever its case.
    section->SetName(2, "$UndoBuffers");
    section->SetName(3, "$Insbase");
    uint32_t value = 42;
    // Given a type, Set creates the section and the property if they are not there. Without one
    // this call would fail, as SectionOperations shows.
    set.Set(kOtherFormat, 7, &value, kVtI4);
    return set;
}

} // namespace

TEST(PropertySet, EveryValueKindReadsBackEqual) {
    CPropertySet set = MakeRichSet();
    Bytes bytes = WriteSet(set);

    MemoryStream stream(bytes);
    CPropertySet read;
    ASSERT_EQ(read.ReadFromStream(stream), 1);
    EXPECT_TRUE(read.GetClassID() == kOtherFormat);
    EXPECT_EQ(read.GetByteOrder(), 0xFFFE);
    EXPECT_EQ(read.GetOSVersion(), set.GetOSVersion());
    ASSERT_EQ(read.GetCount(), 2u);
    CPropertySection* section = read.GetSection(kSummaryFormat);
    ASSERT_NE(section, nullptr);
    // The dictionary is not a property once read; the values follow in their order.
    std::vector<Flat> expected = Flatten(*set.GetSection(kSummaryFormat));
    // The list is taken after WriteSet, when the dictionary stands in front as ID 0. This check
    // makes sure that the erase below removes the dictionary and not a real value.
    ASSERT_EQ(expected.front().id, 0u);
    expected.erase(expected.begin());
    EXPECT_EQ(Flatten(*section), expected);
    uint32_t id = 2;
    for (const ValueCase& c : ValueCases()) {
        CProperty* p = section->GetProperty(id++);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetType(), c.type) << c.name;
        EXPECT_EQ(p->GetRawValue(), StreamValueOf(c)) << c.name;
    }
    EXPECT_EQ(section->GetSectionName(), "DrawingDefaults");
    uint32_t nameId = 0;
    EXPECT_EQ(section->GetID("$UNDOBUFFERS", &nameId), 1);
    EXPECT_EQ(nameId, 2u);
    std::string name;
    EXPECT_EQ(section->GetName(3, &name), 1);
    EXPECT_EQ(name, "$insbase");
    EXPECT_EQ(section->GetSize(), set.GetSection(kSummaryFormat)->GetSize());
    // Writing what was read gives the same bytes.
    EXPECT_EQ(WriteSet(read), bytes);
    EXPECT_EQ(*static_cast<const uint32_t*>(read.Get(kOtherFormat, 7)), 42u);
}

TEST(PropertySet, OneInt32PropertyMatchesTheLayout) {
    CPropertySet set;
    // Fixed here so that the expected header consists of constants.
    set.SetOSVersion(0x00020004);
    uint32_t value = 0x12345678;
    ASSERT_EQ(set.Set(kSummaryFormat, 2, &value, kVtI4), 1);
    Bytes expected = Le().U16(0xFFFE)
                         .U16(0)
                         .U32(0x00020004)
                         .Zeros(16)
                         .U32(1)
                         .Guid(kSummaryFormat)
                         .U32(48)
                         // section: size, count, (ID, offset), type, value
                         .U32(24)
                         .U32(1)
                         .U32(2)
                         .U32(16)
                         .U32(kVtI4)
                         .U32(0x12345678)
                         .b;
    // The header takes 2 + 2 + 4 + 16 + 4 = 28 bytes and the single table entry 20, so the section
    // starts at 48. Inside it, size, count and one 8-byte entry put the value at 16, and type plus
    // value end it at 24.
    EXPECT_EQ(WriteSet(set), expected);
    EXPECT_EQ(set.GetSection(kSummaryFormat)->GetSize(), 24u);
    // Checks the first field of the format ID without going through Le: 0xF29F85E0 has to lie in
    // the stream as E0 85 9F F2.
    EXPECT_EQ(Bytes(expected.begin() + 28, expected.begin() + 32), (Bytes{0xE0, 0x85, 0x9F, 0xF2}));
}

TEST(PropertySet, SectionWithDictionaryAndTextMatchesTheLayout) {
    CPropertySection section(kSummaryFormat);
    section.SetSectionName("Sec");
    section.SetName(2, "AB");
    ASSERT_EQ(section.Set(2, "hi", kVtLpstr), 1);
    // The dictionary comes first (27 bytes, padded to 28); the text takes 4 + 4 + 3 + 1.
    Bytes expected = Le().U32(64)
                         .U32(2)
                         .U32(0)
                         .U32(24)
                         .U32(2)
                         .U32(52)
                         .U32(2) // dictionary entries
                         .U32(0)
                         .U32(4)
                         .Text("Sec")
                         .U32(2)
                         .U32(3)
                         .Text("ab")
                         .Zeros(1)
                         .U32(kVtLpstr)
                         .U32(3)
                         .Text("hi")
                         .Zeros(1)
                         .b;
    // Two table entries end at 8 + 16 = 24, where the dictionary starts. Its padded 28 bytes put
    // the text at 52, and the text's 12 bytes bring the size to 64. The name set as "AB" is
    // written in lower case.
    EXPECT_EQ(WriteSection(section), expected);
    EXPECT_EQ(section.GetSize(), 64u);

    // A bare section reads back from a buffer, also when it does not start the buffer.
    Bytes shifted = Le().Zeros(5).Raw(expected.data(), expected.size()).Zeros(3).b;
    MemoryStream stream(shifted);
    stream.Seek(5, platform::SeekOrigin::Begin, nullptr);
    CPropertySection read;
    // Padding counts from the section's start and not from the stream's. The dictionary ends at
    // byte 24 + 27 = 51 of the section and so has one pad byte, although in this buffer it ends at
    // 56, a multiple of 4.
    ASSERT_EQ(read.ReadFromStream(stream, 0), 1);
    EXPECT_EQ(stream.Position(), 5u + 64u);
    EXPECT_EQ(read.GetSectionName(), "Sec");
    uint32_t size = 0;
    EXPECT_STREQ(static_cast<const char*>(read.Get(2, &size)), "hi");
    EXPECT_EQ(size, 3u);
}

TEST(PropertySet, EmptySectionAndSetStaySelfConsistent) {
    CPropertySection empty;
    // Without names no dictionary is written, so size and count are all there is.
    EXPECT_EQ(WriteSection(empty), Le().U32(8).U32(0).b);

    CPropertySection named;
    named.SetSectionName("SystemDefaults"); // a section name alone still makes a dictionary
    MemoryStream stream(WriteSection(named));
    CPropertySection read;
    ASSERT_EQ(read.ReadFromStream(stream), 1);
    EXPECT_EQ(read.GetSectionName(), "SystemDefaults");

    CPropertySet set;
    // This has to come before AddSection: the new section takes the setting over from the set.
    // Even with no name to store, the result must read back.
    set.SetDictionariesWanted(true);
    set.AddSection(kOtherFormat);
    EXPECT_TRUE(set.GetSection(kOtherFormat)->GetDictionaryWanted());
    MemoryStream setStream(WriteSet(set));
    CPropertySet readSet;
    EXPECT_EQ(readSet.ReadFromStream(setStream), 1);
    EXPECT_EQ(readSet.GetCount(), 1u);
}

TEST(PropertySet, OtherByteOrderStillReads) {
    CPropertySet set = MakeRichSet();
    Bytes bytes = WriteSet(set);
    // Turns only the mark round and leaves the rest little-endian. The mark is stored as read but
    // does not change how numbers are read; if it did, the section count 2 would become
    // 0x02000000.
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    MemoryStream stream(bytes);
    CPropertySet read;
    EXPECT_EQ(read.ReadFromStream(stream), 1);
    EXPECT_EQ(read.GetByteOrder(), 0xFEFF);
    EXPECT_EQ(read.GetCount(), 2u);
}

TEST(PropertySet, EveryTruncationIsRefused) {
    CPropertySet set = MakeRichSet();
    Bytes bytes = WriteSet(set);
    // Cuts the stream at every length short of the whole, so a cut falls once into each field,
    // value and pad byte.
    for (size_t length = 0; length < bytes.size(); ++length) {
        MemoryStream stream(bytes.data(), length);
        // Starts filled, so a count of 0 afterwards proves that a refused read drops the old
        // sections as well as half-read ones.
        CPropertySet read = MakeRichSet();
        EXPECT_EQ(read.ReadFromStream(stream), 0) << length;
        EXPECT_EQ(read.GetCount(), 0u) << length;
    }
    // The first section is the one with the names and all value kinds. Read without the set around
    // it, it has to notice the cut by its own checks.
    Bytes section = WriteSection(*set.GetList().front());
    for (size_t length = 0; length < section.size(); ++length) {
        MemoryStream stream(section.data(), length);
        CPropertySection read;
        EXPECT_EQ(read.ReadFromStream(stream), 0) << length;
        EXPECT_EQ(read.GetCount(), 0u);
        EXPECT_TRUE(read.GetNames().empty());
    }
}

namespace {

// A valid bare section: dictionary with one name, an I2 vector, a text, a blob.
//   0 size, 4 count 4, 8 table (0,40) (2,68) (3,80) (4,92)
//  40 dictionary: 2 entries, (0, 2, "s"), (5, 3, "nm") -> 25 bytes, padded to 28
//  68 I2 vector of 2: type, count, 2 x 2   (12)
//  80 LPSTR "ab": type, length 3, 3 + 1    (12)
//  92 BLOB of 1: type, length 1, 1 + 3     (12) -> size 104
Bytes GoodSection() {
    // The dictionary's 25 bytes are 4 + (8 + 2) + (8 + 3). U16('z') writes the blob's single byte
    // together with the first of its three pad bytes.
    return Le()
        .U32(104)
        .U32(4)
        .U32(0)
        .U32(40)
        .U32(2)
        .U32(68)
        .U32(3)
        .U32(80)
        .U32(4)
        .U32(92)
        .U32(2)
        .U32(0)
        .U32(2)
        .Text("s")
        .U32(5)
        .U32(3)
        .Text("nm")
        .Zeros(3)
        .U32(kVtVector | kVtI2)
        .U32(2)
        .U16(7)
        .U16(8)
        .U32(kVtLpstr)
        .U32(3)
        .Text("ab")
        .Zeros(1)
        .U32(kVtBlob)
        .U32(1)
        .U16('z')
        .Zeros(2)
        .b;
}

// Overwrites four bytes in place, low byte first; at + 3 must still lie inside b.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(PropertySet, DamagedSectionsAreRefused) {
    {
        MemoryStream stream(GoodSection());
        CPropertySection section;
        ASSERT_EQ(section.ReadFromStream(stream), 1);
        // The table has four entries but the section three properties, because the dictionary only
        // fills the names.
        EXPECT_EQ(section.GetCount(), 3u);
        EXPECT_EQ(section.GetSectionName(), "s");
    }
    // Each row overwrites one field of GoodSection, whose end is 104. Fifteen vector elements of 2
    // bytes reach 76 + 30 = 106, a text of 17 reaches 88 + 17 = 105, a blob of 5 reaches 100 + 5 =
    // 105, and 13 table entries need 8 + 104 = 112. The huge numbers aim at overflow: 0x20000000
    // entries of 8 bytes are 2^32, which is 0 in 32 bits.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool moreBehind; // bytes behind the section must not help a value that overruns it
    } cases[] = {
        {"size beyond the stream", 0, 105, false},       {"size below its header", 0, 4, true},
        {"size cutting the last value", 0, 100, true},   {"huge property count", 4, 0x20000000, true},
        {"count beyond the section", 4, 13, true},       {"offset inside the table", 12, 8, true},
        {"offset beyond the section", 20, 104, true},    {"offset at the last bytes", 36, 102, true},
        {"huge dictionary count", 40, 0xFFFFFFFF, true}, {"dictionary count beyond the section", 40, 9, true},
        {"huge name length", 48, 0xFFFFFFF0, true},      {"name beyond the section", 58, 200, true},
        {"huge vector count", 72, 0x7FFFFFFF, true},     {"vector beyond the section", 72, 15, true},
        {"huge text length", 84, 0xFFFFFFFF, true},      {"text beyond the section", 84, 17, true},
        {"blob beyond the section", 96, 5, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = GoodSection();
        PutU32(bytes, c.at, c.value);
        // With 64 more bytes in the stream, it is the section's size that must stop the read and
        // not the stream's end. The first row goes without them, since a size of 105 is wrong only
        // while the stream ends at 104.
        if (c.moreBehind)
            bytes.resize(bytes.size() + 64);
        MemoryStream stream(bytes);
        CPropertySection section;
        // Shows whether a refused read clears names that were there before.
        section.SetName(9, "old");
        EXPECT_EQ(section.ReadFromStream(stream), 0) << c.what;
        EXPECT_EQ(section.GetCount(), 0u) << c.what;
        EXPECT_TRUE(section.GetNames().empty()) << c.what;
    }
    // Many table entries on one large value: the values together may not exceed the section.
    Bytes shared =
        Le().U32(80).U32(3).U32(2).U32(32).U32(3).U32(32).U32(4).U32(32).U32(kVtBlob).U32(40).Zeros(40).b;
    // All three entries point to the blob at 32, which takes 8 + 40 = 48 bytes. Each fits by
    // itself, but together they come to 144 in a section of 80. Without a limit on the sum, a
    // small section could grow into far more memory than its size suggests.
    MemoryStream stream(shared);
    CPropertySection section;
    EXPECT_EQ(section.ReadFromStream(stream), 0);
    // The table now ends at 16, so the bytes from there to 32 belong to nothing and must not
    // disturb the read.
    PutU32(shared, 4, 1); // one entry alone is sound
    MemoryStream single(shared);
    EXPECT_EQ(section.ReadFromStream(single), 1);
}

// A document summary as spreadsheet programs write it: the heading pairs are a vector of
// self-typed VT_VARIANT elements; one more value is of a type this reader does not know (VT_DECIMAL).
//   0 size, count 6; table at 8 (6 x 8 = 48)
//  56 code page VT_I2 1252                                                          (8)
//  64 heading pairs: VECTOR|VARIANT, 2 elements: (LPSTR "Worksheets", pad 1), (I4 1)   (36)
// 100 titles VECTOR|LPSTR: 1 element "Sheet1" (pad 1)                                (20)
// 120 VT_DECIMAL (0x0E), 16 bytes                                                   (20)
// 140 a version VT_I4                                                               (8)
// 148 a company VT_LPSTR "Zandorin" (9 + 3)                                         (20) -> size 168
Bytes SpreadsheetSummary() {
    // The offsets ascend but the IDs do not: 0x55 and 0x17 stand before 15. Each element of the
    // heading pairs is padded by itself, the text to 4 + 4 + 11 + 1 = 20 bytes, and the number
    // adds 8.
    return Le()
        .U32(168)
        .U32(6)
        .U32(1)
        .U32(56)
        .U32(12)
        .U32(64)
        .U32(13)
        .U32(100)
        .U32(0x55)
        .U32(120)
        .U32(0x17)
        .U32(140)
        .U32(15)
        .U32(148)
        .U32(kVtI2)
        .U16(1252)
        .Zeros(2)
        .U32(kVtVector | kVtVariant)
        .U32(2)
        .U32(kVtLpstr)
        .U32(11)
        .Text("Worksheets")
        .Zeros(1)
        .U32(kVtI4)
        .U32(1)
        .U32(kVtVector | kVtLpstr)
        .U32(1)
        .U32(7)
        .Text("Sheet1")
        .Zeros(1)
        .U32(0x0E)
        .U32(0x11111111)
        .U32(0x22222222)
        .U32(0x33333333)
        .U32(0x44444444)
        .U32(kVtI4)
        .U32(0x000C0000)
        .U32(kVtLpstr)
        .U32(9)
        .Text("Zandorin")
        .Zeros(3)
        .b;
}

TEST(PropertySet, ValuesOfKindsItCannotSizeAreKeptAndTheRestRead) {
    const Bytes bytes = SpreadsheetSummary();
    MemoryStream stream(bytes);
    CPropertySection section;
    ASSERT_EQ(section.ReadFromStream(stream), 1);
    EXPECT_EQ(section.GetCount(), 6u);
    EXPECT_EQ(section.GetSize(), 168u);
    EXPECT_EQ(*static_cast<const uint16_t*>(section.Get(1)), 1252);
    EXPECT_STREQ(static_cast<const char*>(section.Get(15)), "Zandorin");
    EXPECT_EQ(*static_cast<const uint32_t*>(section.Get(0x17)), 0x000C0000u);
    // The kept values are the bytes up to the next value, type included.
    CProperty* pairs = section.GetProperty(12);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs->GetType(), kVtVector | kVtVariant);
    EXPECT_EQ(pairs->GetRawValue(), Bytes(bytes.begin() + 68, bytes.begin() + 100));
    // Get has no pointer to offer for a vector, so the kept bytes are reached through GetRawValue.
    EXPECT_EQ(section.Get(12), nullptr);
    CProperty* decimal = section.GetProperty(0x55);
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(decimal->GetType(), 0x0Eu);
    EXPECT_EQ(decimal->GetRawValue().size(), 16u);
    // Written again, the section is the same bytes.
    EXPECT_EQ(WriteSection(section), bytes);

    // A last value of an unknown type keeps the bytes up to the section's end; a vector of nothing
    // is kept as well.
    Bytes last = Le().U32(32).U32(2).U32(2).U32(24).U32(3).U32(28).U32(kVtVector).U32(kVtVector | 0x0D).b;
    MemoryStream lastStream(last);
    // Reads into the section that still holds the six values from before, which the new ones have
    // to replace.
    ASSERT_EQ(section.ReadFromStream(lastStream), 1);
    EXPECT_EQ(section.GetProperty(2)->GetType(), kVtVector);
    // The value starts at 24 and the next one at 28, which leaves room for the type alone. An
    // empty rest is accepted.
    EXPECT_TRUE(section.GetProperty(2)->GetRawValue().empty());
    EXPECT_EQ(section.GetProperty(3)->GetType(), kVtVector | 0x0Du);
}

TEST(PropertySet, DamagedSetTablesAreRefused) {
    CPropertySet set = MakeRichSet();
    Bytes good = WriteSet(set);
    // The second table entry starts at 28 + 20 = 48, and its offset follows the 16-byte ID at 64.
    // It is taken from the bytes because the length of the first section depends on ValueCases.
    uint32_t secondOffset = good[64] | good[65] << 8 | good[66] << 16 | good[67] << 24;
    // The tables end at 28 + 2 x 20 = 68, so an offset of 20 points into the header, and 68 makes
    // the second section start where the first one does. A table of size / 20 entries would fit
    // the stream by itself, but the 28 header bytes in front push it over the end.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"huge section count", 24, 0x10000000},
        {"section count beyond the stream", 24, static_cast<uint32_t>(good.size() / 20)},
        {"offset inside the header", 44, 20},
        {"offset beyond the stream", 44, static_cast<uint32_t>(good.size())},
        {"sections overlapping", 64, 68},
        {"section running past the stream", secondOffset, 0x1000},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutU32(bytes, c.at, c.value);
        MemoryStream stream(bytes);
        CPropertySet read;
        EXPECT_EQ(read.ReadFromStream(stream), 0) << c.what;
        EXPECT_EQ(read.GetCount(), 0u) << c.what;
    }
}

TEST(PropertySet, GetGivesValuesByKind) {
    // For CF the pointer skips the length field, for BLOB it stays on it; in both cases the size
    // is that of the 2 data bytes. Text sizes are in bytes and include the NUL, so the single wide
    // character gives 4.
    struct Case {
        const char* what;
        uint32_t type;
        Bytes raw;
        long offset; // of the pointer into the stream value, -1 for none
        uint32_t size;
    } cases[] = {
        {"I2", kVtI2, Le().U16(5).b, 0, 2},
        {"R8", kVtR8, Le().Zeros(8).b, 0, 8},
        {"LPSTR", kVtLpstr, Le().Text("abc").b, 4, 4},
        {"LPWSTR", kVtLpwstr, Le().U16('a').U16(0).b, 4, 4},
        {"CF", kVtCf, Le().U32(2).U16(9).b, 4, 2},
        {"BLOB", kVtBlob, Le().U32(2).U16(9).b, 0, 2},
        {"vector", kVtVector | kVtI2, Le().U32(1).U16(1).b, -1, 0},
        {"empty", kVtEmpty, Le().U32(1).b, -1, 0},
    };
    for (const Case& c : cases) {
        CProperty p(4, c.raw.data(), c.type);
        // Starts at a value that no row expects, so Get must write the size even when it returns
        // null.
        uint32_t size = 99;
        // The check below compares addresses and not contents: Get hands out a pointer into the
        // property's own bytes, which is good only as long as these stay in place.
        const void* value = p.Get(&size);
        EXPECT_EQ(size, c.size) << c.what;
        if (c.offset < 0)
            EXPECT_EQ(value, nullptr) << c.what;
        else
            EXPECT_EQ(value, p.GetRawValue().data() + c.offset) << c.what;
    }
    CProperty unknown;
    EXPECT_EQ(unknown.Set(4, "x", 0x0D), 0);
    EXPECT_EQ(unknown.Get(), nullptr);
}

TEST(PropertySet, TextFormParsesTokens) {
    // Commas and blanks separate tokens and quotes hold one together, so "a,b" in quotes is a
    // single element of length 4 with its NUL. A single value takes the first token and ignores
    // the rest. CY text is not parsed and gives eight zero bytes, while an empty text succeeds and
    // leaves no bytes at all.
    struct Case {
        const char* what;
        uint32_t type;
        const char* text;
        Bytes raw;
    } cases[] = {
        {"I2 vector", kVtVector | kVtI2, "1, 2,3", Le().U32(3).U16(1).U16(2).U16(3).b},
        {"I2 vector, blanks only", kVtVector | kVtI2, " 4 \t-5 ", Le().U32(2).U16(4).U16(0xFFFB).b},
        {"LPSTR vector, quoted comma", kVtVector | kVtLpstr, "\"a,b\", c",
         Le().U32(2).U32(4).Text("a,b").U32(2).Text("c").b},
        {"BSTR, quoted", kVtBstr, "\"Times New Roman\"", Le().U32(16).Text("Times New Roman").b},
        {"BSTR, doubled quote kept", kVtBstr, "\"a\"\"b\"", Le().U32(5).Text("a\"\"b").b},
        {"BSTR, first token only", kVtBstr, "one two", Le().U32(4).Text("one").b},
        {"I4", kVtI4, "-1", Le().U32(0xFFFFFFFF).b},
        {"UI4", kVtUi4, "4294967295", Le().U32(0xFFFFFFFF).b},
        {"BOOL", kVtBool, "1", Le().U32(1).b},
        {"R4", kVtR4, "1.5", Le().U32(0x3FC00000).b},
        {"CY has no text form", kVtCy, "12", Le().Zeros(8).b},
        {"LPWSTR", kVtLpwstr, "hi", Le().U32(3).U16('h').U16('i').U16(0).b},
        {"empty text", kVtI2, "", Bytes()},
    };
    for (const Case& c : cases) {
        CProperty p;
        // The std::string picks the overload that parses text. A plain const char* would convert
        // to a pointer to raw bytes instead.
        EXPECT_EQ(p.Set(3, std::string(c.text), c.type), 1) << c.what;
        EXPECT_EQ(p.GetRawValue(), c.raw) << c.what;
    }
    CProperty r8;
    ASSERT_EQ(r8.Set(3, std::string("0.5,0.5, 2449702.667959375"), kVtVector | kVtR8), 1);
    double values[3];
    ASSERT_EQ(r8.GetRawValue().size(), 28u);
    // The doubles start behind the 4-byte count, where the alignment of a double is not assured,
    // so they are copied out. The size check before it, 4 + 3 x 8 = 28, keeps the copy within the
    // value.
    std::memcpy(values, r8.GetRawValue().data() + 4, 24);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[2], 2449702.667959375);
}

TEST(PropertySet, TokensSplitAtCommasAndBlanks) {
    EXPECT_EQ(CountTokens(""), 0);
    EXPECT_EQ(CountTokens("  "), 0);
    EXPECT_EQ(CountTokens("a"), 1);
    // A comma at the end closes the token before it but opens no empty one.
    EXPECT_EQ(CountTokens("a,"), 1);
    EXPECT_EQ(CountTokens("a , b"), 2);
    EXPECT_EQ(CountTokens("a,,b"), 3); // an empty token between two commas
    EXPECT_EQ(CountTokens("\"x y\" z"), 2);
    char text[] = "  \"q,\"\"r\" , s\tt";
    // Starts past the two leading blanks. GetToken takes off the outer quotes but leaves a doubled
    // quote inside as it is, and a comma within quotes does not split.
    char* cursor = text + 2;
    EXPECT_STREQ(GetToken(&cursor), "q,\"\"r");
    EXPECT_STREQ(GetToken(&cursor), "s");
    EXPECT_STREQ(GetToken(&cursor), "t");
    // The cursor turns null with the last token, which can end a loop; one more call then returns
    // null.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(GetToken(&cursor), nullptr);
}

TEST(PropertySet, SectionOperations) {
    CPropertySection section;
    int16_t one = 1;
    // Without a type, Set can only overwrite, because it takes the type from the existing
    // property.
    EXPECT_EQ(section.Set(5, &one), 0); // no such property yet
    EXPECT_EQ(section.Set(5, &one, kVtI2), 1);
    EXPECT_EQ(section.Set(6, "t", kVtLpstr), 1);
    section.AddProperty(std::make_unique<CProperty>());
    EXPECT_EQ(section.GetList().front()->GetID(), 0u); // ID 0 goes first
    EXPECT_EQ(section.Set(0, &one), 0);                // type 0 takes no value
    int16_t two = 2;
    EXPECT_EQ(section.Set(5, &two), 1);
    EXPECT_EQ(*static_cast<const int16_t*>(section.Get(5)), 2);
    // These are the IDs 0, 5 and 6; the second Set on 5 replaced the value and added nothing.
    EXPECT_EQ(section.GetCount(), 3u);

    EXPECT_EQ(section.SetName(5, "Width"), 1);
    EXPECT_EQ(section.SetName(6, "WIDTH"), 0); // present under any ID, ignoring case
    EXPECT_EQ(section.SetName(6, "\xC4rger"), 1);
    uint32_t id = 0;
    // In Windows-1252 the bytes 0xC4 and 0xE4 are the capital and small form of one letter, so
    // ignoring case has to reach beyond ASCII.
    EXPECT_EQ(section.GetID("\xE4RGER", &id), 1);
    EXPECT_EQ(id, 6u);
    EXPECT_EQ(section.GetID("none", &id), 0);

    section.Remove(5);
    EXPECT_EQ(section.GetProperty(5), nullptr);
    EXPECT_EQ(section.Get(5), nullptr);
    section.RemoveAll();
    EXPECT_EQ(section.GetCount(), 0u);
    EXPECT_EQ(section.GetNames().size(), 2u); // the names stay

    CPropertySet set;
    EXPECT_EQ(set.Set(kOtherFormat, 2, &one), 0); // no section
    EXPECT_EQ(set.AddProperty(kOtherFormat, std::make_unique<CProperty>()), nullptr);
    set.Set(kOtherFormat, 2, &one, kVtI2);
    // Adding a format that is already there returns the existing section, so its property survives
    // and the count stays at 1.
    EXPECT_EQ(set.AddSection(kOtherFormat), set.GetSection(kOtherFormat));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_NE(set.GetProperty(kOtherFormat, 2), nullptr);
    set.Remove(kOtherFormat, 2);
    EXPECT_EQ(set.GetProperty(kOtherFormat, 2), nullptr);
    set.Remove(kOtherFormat);
    EXPECT_EQ(set.GetCount(), 0u);
}

namespace {

// Returns the text and hands the outcome of WriteToRC back through result. The inner block ends
// the CRCFile before the file is rewound and read; the FILE itself is opened and closed here.
std::string WriteRC(CPropertySection& section, int* result) {
    std::FILE* file = std::tmpfile();
    {
        CRCFile rc(file);
        *result = section.WriteToRC(rc);
    }
    std::string text;
    std::rewind(file);
    // An int, so that EOF stays distinct from a byte 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// The bytes that a resource compiler makes of RCDATA items: words and strings, comments skipped.
Bytes CompileItems(const std::string& text) {
    // Walks through the text once: 0x0038 gives the bytes 38 00, a string gives its characters
    // with the escapes resolved, and commas, blanks and line ends are stepped over. No NUL is
    // added to a string, so a terminator has to be written out as \0 in the text.
    Bytes bytes;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i + 1;
        } else if (c == '0' && text[i + 1] == 'x') {
            // Relies on exactly four hex digits, since i moves on by 6 for the prefix and the
            // digits.
            unsigned long v = std::strtoul(text.c_str() + i + 2, nullptr, 16);
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            i += 6;
        } else if (c == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"') {
                    // A doubled quote stands for one quote character, and a single one ends the
                    // string.
                    if (text[i + 1] != '"')
                        break;
                    bytes.push_back('"');
                    ++i;
                } else if (text[i] == '\\') {
                    char e = text[++i];
                    if (e == 'x') {
                        // Takes exactly two digits, so \xABC is the byte AB followed by the letter
                        // C.
                        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i + 1, 2), nullptr, 16)));
                        i += 2;
                    } else {
                        bytes.push_back(e == '0'   ? 0
                                        : e == 'n' ? '\n'
                                        : e == 'r' ? '\r'
                                        : e == 't' ? '\t'
                                        : e == 'b' ? '\b'
                                                   : e);
                    }
                } else {
                    bytes.push_back(static_cast<uint8_t>(text[i]));
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return bytes;
}

} // namespace

TEST(PropertySet, ResourceTextOfASmallSection) {
    CPropertySection section;
    section.SetSectionName("s");
    section.SetName(2, "v");
    int16_t seven = 7;
    section.Set(2, &seven, kVtI2);
    int result = 0;
    std::string text = WriteRC(section, &result);
    EXPECT_EQ(result, 1);
    // Numbers of 32 bits appear as two words, low half first, so the size 56 is 0x0038, 0x0000.
    // The dictionary starts at 8 + 2 x 8 = 24 (0x18), and its 4 + 10 + 10 bytes need no padding,
    // which puts the value at 48 (0x30). The I2 takes 4 + 2 bytes, and two strings of one NUL each
    // fill it up to 56.
    EXPECT_EQ(text, "\n"
                    "    0x0038, 0x0000, 0x0002, 0x0000,\n"
                    "    0x0000, 0x0000, 0x0018, 0x0000,\n"
                    "    0x0002, 0x0000, 0x0030, 0x0000,\n"
                    "// [ 0x0 ]\n"
                    "    0x0002, 0x0000,\n"
                    "    0x0000, 0x0000, 0x0002, 0x0000, \"s\\0\",\n"
                    "    0x0002, 0x0000, 0x0002, 0x0000, \"v\\0\",\n"
                    "// [ 0x2 ]\n"
                    "    0x0002, 0x0000, 0x0007, \"\\0\", \"\\0\"");
    EXPECT_EQ(section.GetSize(), 0x38u);
}

TEST(PropertySet, ResourceTextCompilesToTheSection) {
    CPropertySection section;
    section.SetSectionName("DrawingDefaults");
    section.SetName(20481, "$acadver");
    section.SetName(20482, "$insbase");
    uint32_t id = 20481;
    section.Set(id++, "AC1009", kVtBstr);
    double origin[] = {0, 0, 0};
    // The bytes belong to a temporary that dies with this statement, so the section has to hold
    // its own copy until it is written.
    section.Set(id++, Le().U32(3).Raw(origin, 24).b.data(), kVtVector | kVtR8);
    section.Set(id++, "quote\" back\\ tab\t cr\r lf\n bs\b bell\x07 high\xE9", kVtLpstr);
    // The third element has a NUL inside: its length 4 covers x, NUL, y and NUL. The writer must
    // go by the length, or it would lose the y. The second element is just its NUL, with the
    // length 1.
    section.Set(id++, Le().U32(3).U32(2).Text("a").U32(1).Text("").U32(4).Raw("x\0y", 4).b.data(),
                kVtVector | kVtLpstr);
    // An odd number of bytes does not divide into words, and 4 + 4 + 3 = 11 needs one pad byte to
    // reach 12.
    section.Set(id++, Le().U32(3).Raw("odd", 3).b.data(), kVtBlob);
    for (int i = 0; i < 12; ++i) { // enough items to wrap lines
        int32_t v = i * 1000;
        section.Set(id++, &v, kVtI4);
    }
    int result = 0;
    std::string text = WriteRC(section, &result);
    ASSERT_EQ(result, 1);
    Bytes compiled = CompileItems(text);
    // One byte too many or too few in a value or its padding would shift all that follows away
    // from the offsets in the table.
    EXPECT_EQ(compiled.size(), section.GetSize());
    EXPECT_EQ(compiled.size() % 4, 0u);
    MemoryStream stream(compiled);
    CPropertySection read;
    ASSERT_EQ(read.ReadFromStream(stream), 1);
    std::vector<Flat> expected = Flatten(section);
    expected.erase(expected.begin()); // the dictionary
    EXPECT_EQ(Flatten(read), expected);
    EXPECT_EQ(read.GetNames(), section.GetNames());
    EXPECT_EQ(read.GetSectionName(), "DrawingDefaults");
}

TEST(PropertySet, ResourceItemsWrapAndEscape) {
    std::FILE* file = std::tmpfile();
    {
        CRCFile rc(file);
        // Nine items of 8 characters and the indent of 4 make 76 columns; the tenth item goes to
        // the next line.
        for (int i = 0; i < 12; ++i)
            rc.WriteWord(static_cast<unsigned short>(i));
        rc.NewLine();
        // The number is an upper limit. These six characters end before 10, so their NUL is
        // written too, while the limit of 3 below cuts the text to "abc" without one.
        rc.WriteCString("a\"b\\c\x01", 10);
        rc.WriteCString("abcdef", 3);
        unsigned char bytes[] = {1, 2, 0xAB};
        // Two bytes share a word with the first as its low half, so 1 and 2 become 0x0201. The
        // byte left over is written as a string, because a number item would take two bytes.
        rc.WriteBytes(bytes, 3);
        rc.WriteByte(0);
    }
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    EXPECT_EQ(text, "\n    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008,\n"
                    "    0x0009, 0x000A, 0x000B,\n"
                    "    \"a\"\"b\\\\c\\x01\\0\", \"abc\", 0x0201, \"\\xAB\", \"\\0\"");
}

TEST(PropertySet, FailedWritesAreReported) {
    // A stream that takes only the first n bytes.
    class ShortStream : public MemoryStream {
    public:
        explicit ShortStream(uint64_t room) : room_(room) {}
        // Stores what still fits, tells through done how much that was, and reports a fault unless
        // all of it went in. A writer that ignored the result would take a cut-off stream for a
        // complete one.
        platform::StorageResult Write(const void* buffer, uint32_t count, uint32_t* done) override {
            uint64_t position = Position();
            uint32_t n =
                position >= room_ ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, room_ - position));
            MemoryStream::Write(buffer, n, done);
            return n == count ? platform::kStorageOk : platform::kStorageWriteFault;
        }

    private:
        uint64_t room_;
    };
    CPropertySet set = MakeRichSet();
    size_t full = WriteSet(set).size();
    // The room runs out at once, one byte before the 28-byte header is complete, inside the
    // section table (28 to 68), and at the very last byte.
    for (uint64_t room : {uint64_t{0}, uint64_t{27}, uint64_t{60}, uint64_t{full - 1}}) {
        ShortStream stream(room);
        EXPECT_EQ(set.WriteToStream(stream), 0) << room;
    }
}
