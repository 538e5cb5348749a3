// The dimension property record: its byte image, its defaults and the drawing's variables, the
// upgrade of older 38-entry records, and the rules of reading and writing single properties.
#include "DimTestSupport.h"

#include "DimMethods.h"

#include "erg/PropertyRecord.h"

#include "kddb/Kddb.h"

#include <cstring>

namespace kddim::test {
namespace {

using erg::VT_R8;
using erg::VT_UI2;
using erg::VT_UI4;

// The record as drawing files hold it: each entry's local id, where it starts, where its value
// lies, its type and its default.
struct EntryImage {
    uint32_t id, start, value;
    uint16_t vt;
    double initial;
};
// Entries lie back to back without padding: 12 bytes of header, then a value of 2, 4 or 8 bytes.
// Entry 1 starts at 8 and its value at 20 takes 2 bytes, so entry 2 starts at 22. The rows follow
// the order in the file, not the ids, which is why 19 stands third.
constexpr EntryImage kImage[] = {
    {1, 8, 20, VT_UI2, 1},          {2, 22, 34, VT_R8, 0.18},     {19, 42, 54, VT_UI2, 0},
    {3, 56, 68, VT_UI2, 1},         {4, 70, 82, VT_UI2, 1},       {5, 84, 96, VT_UI2, 1},
    {6, 98, 110, VT_UI4, 0},        {7, 114, 126, VT_UI4, 0},     {8, 130, 142, VT_UI4, 0},
    {9, 146, 158, VT_R8, 0.0},      {10, 166, 178, VT_R8, 0.18},  {11, 186, 198, VT_R8, 0.0625},
    {12, 206, 218, VT_R8, 0.09},    {13, 226, 238, VT_R8, 1.0},   {14, 246, 258, VT_UI2, 0},
    {15, 260, 272, VT_UI2, 0},      {16, 274, 286, VT_UI2, 0},    {17, 288, 300, VT_UI2, 0},
    {18, 302, 314, VT_UI2, 0},      {20, 316, 328, VT_UI2, 0},    {21, 330, 342, VT_R8, 1.0},
    {22, 350, 362, VT_UI2, 1},      {23, 364, 376, VT_UI2, 0},    {24, 378, 390, VT_R8, 0.0},
    {25, 398, 410, VT_R8, 0.0},     {26, 418, 430, VT_UI2, 1},    {27, 432, 444, VT_UI2, 1},
    {28, 446, 458, VT_UI2, 0},      {29, 460, 472, VT_UI2, 0},    {30, 474, 486, VT_R8, 0.0},
    {31, 494, 506, VT_R8, 0.18},    {32, 514, 526, VT_UI2, 0},    {33, 528, 540, VT_UI2, 0},
    {34, 542, 554, VT_R8, 0.38},    {35, 562, 574, VT_R8, 1.0},   {36, 582, 594, VT_R8, 0.0},
    {37, 602, 614, VT_UI4, 0},      {38, 618, 630, VT_R8, 1.0},   {39, 638, 650, VT_UI2, 0},
};

// Writes the low bytes of the value, lowest first, so 7 in two bytes becomes 07 00. The vector is
// not grown and nothing checks the range: at + size must lie within it.
void PutLe(std::vector<uint8_t>& bytes, uint32_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Builds the image from the literal offsets of kImage rather than from the layout under test, so a
// changed layout shows up as a difference. The first 8 bytes are the total size and the entry
// count.
std::vector<uint8_t> ExpectedImage() {
    std::vector<uint8_t> bytes(652, 0);
    PutLe(bytes, 0, 652, 4);
    PutLe(bytes, 4, 39, 4);
    for (const EntryImage& e : kImage) {
        PutLe(bytes, e.start, e.id, 4);
        // The second word of an entry is the offset of its own type field within the record, so
        // entry 1, which starts at 8, holds 16 here.
        PutLe(bytes, e.start + 4, e.start + 8, 4);
        PutLe(bytes, e.start + 8, e.vt, 4);
        if (e.vt == VT_R8) {
            uint64_t bits = 0;
            // Copying the bits keeps the double exact; a numeric cast would turn 0.18 into 0.
            std::memcpy(&bits, &e.initial, 8);
            PutLe(bytes, e.value, bits, 8);
        } else {
            PutLe(bytes, e.value, static_cast<uint64_t>(e.initial), e.vt == VT_UI2 ? 2 : 4);
        }
    }
    return bytes;
}

std::vector<uint8_t> BlockOf(Graphic* record) {
    const GraphicFields* fields = GraphicGetFields(record);
    const auto* data = static_cast<const uint8_t*>(fields->data);
    return std::vector<uint8_t>(data, data + fields->dataSize);
}

// Plants a record with exactly these bytes, whether or not they form a valid image. They are
// copied into a KDDB block that the record then points to; dataSize must be set along with it,
// since BlockOf takes the length from there.
Graphic* AddRecord(Graphic* dimension, const std::vector<uint8_t>& bytes) {
    Graphic* record = GraphicNewEx(GK_DATA, nullptr, 1);
    void* block = KDDBNew(static_cast<uint32_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    GraphicGetFields(record)->data = block;
    GraphicGetFields(record)->dataSize = static_cast<uint32_t>(bytes.size());
    GraphicAdd(dimension, record);
    return record;
}

// The tests expect 1 after a repair or an upgrade as well: the old record must not stay beside a
// new one.
uint32_t CountRecords(Graphic* dimension) {
    uint32_t count = 0;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(dimension, &cursor, 0, GF_NORMAL); g; g = GraphicNext(dimension, &cursor, 0, GF_NORMAL)) {
        count += GraphicGetFields(g)->kind == GK_DATA ? 1 : 0;
    }
    return count;
}

class PropertyRecordTest : public DimFixture {};

TEST_F(PropertyRecordTest, NewRecordWithoutDrawingIsTheDefaultImageByteForByte) {
    Graphic* dimension = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicGetFields(dimension)->regenMethod = Method("KDW25DimLin");
    // The read itself creates the record. The fallback is -1, so a result of 0.18 has to come from
    // the record's default.
    EXPECT_DOUBLE_EQ(DimProps().GetR8(dimension, kDimAsz, -1.0), 0.18);
    Graphic* record = RecordOf(dimension);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(BlockOf(record), ExpectedImage());
    EXPECT_TRUE(GraphicGetFields(record)->flags & GF_UNLIMITED);
    EXPECT_FALSE(GraphicGetFields(record)->flags & GF_GENERATED);
    // Without a drawing the entity is not marked either.
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_SPECIAL_KIND);
    GraphicDispose(&dimension);
}

TEST_F(PropertyRecordTest, LayoutOffsetsAreThoseOfTheFileFormat) {
    const erg::RecordLayout& layout = DimProps().Layout();
    ASSERT_EQ(layout.Size(), 652u);
    ASSERT_EQ(layout.Count(), 39u);
    for (const EntryImage& e : kImage) {
        const erg::RecordLayout::Entry* entry = layout.Find(e.id);
        ASSERT_NE(entry, nullptr) << e.id;
        EXPECT_EQ(entry->start, e.start) << e.id;
        EXPECT_EQ(entry->valueOffset, e.value) << e.id;
        EXPECT_EQ(entry->vt, e.vt) << e.id;
    }
}

// The variables are set before the dimension exists, because the record takes them when it is
// created. The chosen values differ from the defaults, 0.25 against 0.18 for instance, so a record
// that ignored the drawing would fail.
TEST_F(PropertyRecordTest, NewRecordTakesTheDrawingVariablesAndMarksTheDimension) {
    UseRecordDefaults();
    SetVariable("$DIMASZ", 0.25);
    SetVariable("$DIMCLRD", 12);
    SetVariable("$DIMTSZ", 3);
    SetVariable("$DIMAUN", 1);
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    Regen(dimension);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimAsz), 0.25);
    EXPECT_EQ(Int(dimension, kDimClrd), 12u);
    EXPECT_EQ(Int(dimension, kDimTsz), 3u);
    EXPECT_EQ(Int(dimension, kDimAun), 1u);
    EXPECT_TRUE(GraphicGetFields(dimension)->flags & GF_SPECIAL_KIND);
    // Properties without a variable keep their defaults.
    EXPECT_DOUBLE_EQ(R8(dimension, kExplodeScale), 1.0);
    EXPECT_EQ(Int(dimension, kDimStyle), 0u);
    EXPECT_EQ(CountRecords(dimension), 1u);
}

TEST_F(PropertyRecordTest, OlderRecordIsUpgradedKeepingItsValues) {
    UseRecordDefaults();
    SetVariable("$DIMASZ", 0.25);
    SetVariable("$DIMAUN", 1);
    SetVariable("$DIMSCALE", 4);
    // A 38-entry record of an older drawing: the current image without its last entry.
    std::vector<uint8_t> old = ExpectedImage();
    // Entry 39 fills bytes 638 to 651, so cutting at 638 removes exactly that one. The size and
    // count in the header have to be lowered with it, or they would no longer describe the record.
    old.resize(638);
    PutLe(old, 0, 638, 4);
    PutLe(old, 4, 38, 4);
    const double size = 0.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &size, 8);
    PutLe(old, 34, bits, 8);  // $DIMASZ
    PutLe(old, 54, 7, 2);     // $DIMSTYLE
    PutLe(old, 540, 1, 2);    // $$ArrowInside
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    AddRecord(dimension, old);

    EXPECT_DOUBLE_EQ(R8(dimension, kDimAsz), 0.5);
    Graphic* record = RecordOf(dimension);
    ASSERT_NE(record, nullptr);
    const std::vector<uint8_t> upgraded = BlockOf(record);
    ASSERT_EQ(upgraded.size(), 652u);
    EXPECT_EQ(erg::GetLe32(&upgraded[0]), 652u);
    EXPECT_EQ(erg::GetLe32(&upgraded[4]), 39u);
    EXPECT_TRUE(std::equal(old.begin() + 8, old.end(), upgraded.begin() + 8)) << "the old values stay";
    // The appended entry starts where the old record ended: its id at 638, the offset 646 of its
    // type field at 642, and the type itself at 646.
    EXPECT_EQ(erg::GetLe32(&upgraded[638]), 39u);
    EXPECT_EQ(erg::GetLe32(&upgraded[642]), 646u);
    EXPECT_EQ(erg::GetLe32(&upgraded[646]), static_cast<uint32_t>(VT_UI2));
    EXPECT_EQ(Int(dimension, kDimAun), 1u) << "the new entry comes from the drawing";
    EXPECT_DOUBLE_EQ(R8(dimension, kDimScale), 1.0) << "the drawing's $DIMSCALE does not replace the old value";
    EXPECT_EQ(Int(dimension, kDimStyle), 7u);
    EXPECT_EQ(CountRecords(dimension), 1u);
}

TEST_F(PropertyRecordTest, DamagedRecordsAreReplacedWithoutReadingPastThem) {
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    // Three bytes are less than the 8-byte header, so not even the size and count can be read. The
    // record has to be replaced by a full one filled from the drawing, which is why $DIMASZ reads
    // 0.3 and not the default 0.18.
    AddRecord(dimension, {1, 2, 3});
    UseRecordDefaults();
    SetVariable("$DIMASZ", 0.3);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimAsz), 0.3);
    EXPECT_EQ(BlockOf(RecordOf(dimension)).size(), 652u);
    EXPECT_EQ(CountRecords(dimension), 1u);

    // A record child without any data block.
    Graphic* other = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    Graphic* empty = GraphicNewEx(GK_DATA, nullptr, 1);
    GraphicAdd(other, empty);
    EXPECT_DOUBLE_EQ(R8(other, kDimAsz), 0.3);
    EXPECT_EQ(CountRecords(other), 1u);
}

TEST_F(PropertyRecordTest, WrongTypeOfAssociativityIsReportedOnceAsCorruptData) {
    std::vector<uint8_t> bytes = ExpectedImage();
    // Entry 1 starts at 8, so its type field is at 16. Only the type is wrong: the value at 20 is
    // still the two-byte 1, and entry 2 still starts at 22.
    PutLe(bytes, 16, VT_UI4, 4); // the type field of $DIMASO
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    AddRecord(dimension, bytes);
    EXPECT_EQ(Int(dimension, kDimAso), 1u) << "the value is still used";
    EXPECT_EQ(Int(dimension, kDimAso), 1u);
    EXPECT_EQ(platform::DefaultHeadlessHost().CallsNamed("MessageBox").size(), 1u);
}

TEST_F(PropertyRecordTest, HorizontalTextFlagsActAsOne) {
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    SetInt(dimension, kDimTih, 0);
    SetInt(dimension, kDimToh, 1);
    // Both flags read alike, following the latest write: the 0 written first reads as 1 after the
    // other flag becomes 1, and the closing write of 0 to $DIMTOH makes $DIMTIH read 0 too.
    EXPECT_EQ(Int(dimension, kDimTih), 1u);
    EXPECT_EQ(Int(dimension, kDimToh), 1u);
    SetVariable("$DIMTIH", 0);
    SetVariable("$DIMTOH", 0);
    DimMethod(DimKind::Linear).UpdateDefaults(dimension, drawing_);
    int32_t tih = -1, toh = -1;
    TableGetIntVarEx(Variables(), "$DIMTIH", &tih);
    TableGetIntVarEx(Variables(), "$DIMTOH", &toh);
    EXPECT_EQ(tih, 1);
    EXPECT_EQ(toh, 1);
    SetInt(dimension, kDimToh, 0);
    EXPECT_EQ(Int(dimension, kDimTih), 0u);
}

TEST_F(PropertyRecordTest, PenColorReadsTheCommonColourAndWritesAllThree) {
    Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
    SetInt(dimension, kDimClrd, 5);
    SetInt(dimension, kDimClre, 5);
    SetInt(dimension, kDimClrt, 6);
    // The colours are 5, 5 and 6, so there is no common one and the read gives the indeterminate
    // value, all bits set.
    EXPECT_EQ(Int(dimension, kPenColor), 0xFFFFFFFFu);
    SetInt(dimension, kPenColor, 255);
    EXPECT_EQ(Int(dimension, kDimClrd), 255u);
    EXPECT_EQ(Int(dimension, kDimClre), 255u);
    EXPECT_EQ(Int(dimension, kDimClrt), 255u);
    EXPECT_EQ(Int(dimension, kPenColor), 255u);
    for (uint32_t ignored : {0xFFFFFFFFu, 0xFFFFFFFEu}) {
        // The mark is cleared first, so the flag checked below has to come from this write, even
        // though its value is ignored.
        GraphicSetDirty(dimension, 0);
        SetInt(dimension, kPenColor, ignored);
        EXPECT_EQ(Int(dimension, kDimClrt), 255u);
        EXPECT_TRUE(GraphicGetFields(dimension)->flags & GF_REGEN) << "still marked for regeneration";
    }
}

TEST_F(PropertyRecordTest, ExplodeScaleScalesSizesAndKeepsShownValues) {
    struct Case {
        double scale, lengthFactor, factor, expectedScale, expectedFactor, expectedExplode;
    } cases[] = {
        {1.0, 1.0, 2.0, 2.0, 0.5, 2.0},
        {2.0, 0.5, 2.0, 4.0, 0.25, 2.0},
        {1.0, 1.0, 0.0, 1.0, 1.0, 1.0},      // no factor: nothing changes
        {1.0, 1.0, HUGE_VAL, 1.0, 1.0, 1.0}, // indeterminate: nothing changes
        {0.0, 0.0, 4.0, 4.0, 0.25, 4.0},     // a zero scale takes the factor itself
    };
    // The scale and length factor are set first, because writing the explode scale multiplies the
    // one and divides the other. Sizes grow while the shown value stays: scale 2, length factor
    // 0.5 and factor 2 give 4 and 0.25, and the product is 1 before and after. In the last case
    // the stored zeros count as 1, giving 4 and 1 / 4 = 0.25.
    for (const Case& c : cases) {
        Graphic* dimension = NewDimension("KDW25DimLin", {{0, 0}, {1, 0}, {0, 0}, {1, 1}});
        Set(dimension, kDimScale, c.scale);
        Set(dimension, kDimLfac, c.lengthFactor);
        Set(dimension, kExplodeScale, c.factor);
        EXPECT_DOUBLE_EQ(R8(dimension, kDimScale), c.expectedScale) << c.factor;
        EXPECT_DOUBLE_EQ(R8(dimension, kDimLfac), c.expectedFactor) << c.factor;
        EXPECT_DOUBLE_EQ(R8(dimension, kExplodeScale), c.expectedExplode) << c.factor;
    }
}

TEST_F(PropertyRecordTest, SetDefaultsAndUpdateDefaultsServeOnlyTheirOwnMethod) {
    UseRecordDefaults();
    Graphic* dimension = NewDimension("KDW25DimAng", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 0}});
    Set(dimension, kDimTxt, 0.5);
    SetVariable("$DIMTXT", 0.3);
    erg::EntityMethod& linear = DimMethod(DimKind::Linear);
    erg::EntityMethod& angular = DimMethod(DimKind::Angular);
    EXPECT_EQ(linear.SetDefaults(dimension, drawing_), 0);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimTxt), 0.5);
    // Without a drawing there are no variables to take, so even the right method returns 0.
    EXPECT_EQ(angular.SetDefaults(dimension, nullptr), 0);
    EXPECT_EQ(angular.SetDefaults(dimension, drawing_), 1);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimTxt), 0.3);

    Set(dimension, kDimTxt, 0.7);
    // UpdateDefaults copies the other way, from the dimension to the drawing's variables. The
    // linear method must leave them at 0.3 because this dimension is angular.
    EXPECT_EQ(linear.UpdateDefaults(dimension, drawing_), 0);
    double text = 0.0;
    TableGetNumericVarEx(Variables(), "$DIMTXT", &text);
    EXPECT_DOUBLE_EQ(text, 0.3);
    EXPECT_EQ(angular.UpdateDefaults(dimension, drawing_), 1);
    TableGetNumericVarEx(Variables(), "$DIMTXT", &text);
    EXPECT_DOUBLE_EQ(text, 0.7);
}

TEST_F(PropertyRecordTest, NewDrawingTakesItsCurrentPropertiesThroughTheEngine) {
    UseRecordDefaults();
    SetVariable("$DIMGAP", 0.2);
    Graphic* dimension = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicGetFields(dimension)->regenMethod = Method("KDW25DimRad");
    GraphicAdd(root_, dimension);
    GraphicSetProperties(dimension, drawing_);
    EXPECT_DOUBLE_EQ(R8(dimension, kDimGap), 0.2);
}

} // namespace
} // namespace kddim::test
