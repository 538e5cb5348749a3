// The shared plug-in library on a small property set of its own: record layouts, the guard of the
// exports and the generated children.
#include "erg/EntityProperties.h"
#include "erg/GeneratedChildren.h"
#include "erg/PluginExport.h"
#include "erg/PropertyRecord.h"

#include "kddb/Graphic.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace {

using namespace erg;

// The rows are deliberately not in id order, so offsets that followed them instead of kOrder would
// show up in the checks below.
constexpr PropertyRow kRows[] = {
    {2, VT_R8, "Spacing", 0.5},
    {1, VT_UI2, "Type", 3},
    {3, VT_UI4, "Colour", 0x00FF00},
};
constexpr uint32_t kOrder[] = {1, 2, 3};

TEST(RecordLayoutTest, EntriesFollowOneAnotherWithoutPadding) {
    RecordLayout layout(kRows, kOrder);
    ASSERT_EQ(layout.Count(), 3u);
    // The 8-byte header, then 12 bytes plus the value for each entry: 2 for VT_UI2, 8 for VT_R8, 4
    // for VT_UI4, 58 in all.
    EXPECT_EQ(layout.Size(), 8u + 14u + 20u + 16u);
    const RecordLayout::Entry* type = layout.Find(1);
    const RecordLayout::Entry* spacing = layout.Find(2);
    const RecordLayout::Entry* colour = layout.Find(3);
    ASSERT_TRUE(type && spacing && colour);
    EXPECT_EQ(type->start, 8u);
    EXPECT_EQ(type->valueOffset, 20u);
    EXPECT_EQ(spacing->start, 22u);
    EXPECT_EQ(colour->start, 42u);
    EXPECT_EQ(colour->valueOffset, 54u);
    EXPECT_EQ(layout.Find(4), nullptr);

    std::vector<uint8_t> block(layout.Size());
    layout.Format(block.data());
    EXPECT_EQ(GetLe32(&block[0]), layout.Size());
    EXPECT_EQ(GetLe32(&block[4]), 3u);
    EXPECT_EQ(GetLe32(&block[42]), 3u);
    // The third entry starts at 42, and its type offset field points 8 bytes further, to 50.
    EXPECT_EQ(GetLe32(&block[46]), 50u);
    EXPECT_EQ(GetLe32(&block[50]), static_cast<uint32_t>(VT_UI4));
    EXPECT_EQ(GetLe32(&block[54]), 0x00FF00u);
    EXPECT_EQ(GetLe16(&block[20]), 3u);
    EXPECT_DOUBLE_EQ(layout.Read(block.data(), *spacing).r8, 0.5);
    // Little-endian whatever the machine: the double's bytes from the lowest.
    PropertyValue value{};
    value.r8 = 1.0;
    layout.Write(block.data(), *spacing, value);
    // The value of the second entry starts at 34. As a double, 1.0 has the bits
    // 0x3FF0000000000000, so its two highest bytes come last.
    EXPECT_EQ(block[34 + 7], 0x3F);
    EXPECT_EQ(block[34 + 6], 0xF0);

    EXPECT_TRUE(layout.IsCurrent(block.data(), layout.Size()));
    // One byte short is enough to fail, although the last entry's id and type are intact.
    EXPECT_FALSE(layout.IsCurrent(block.data(), layout.Size() - 1));
    EXPECT_FALSE(layout.IsCurrent(nullptr, 100));
    block[42] = 9; // the last entry's id
    EXPECT_FALSE(layout.IsCurrent(block.data(), layout.Size()));
}

TEST(RecordLayoutTest, RecordsOfAnEntityWithoutDrawingKeepTheirDefaults) {
    static const RecordLayout layout(kRows, kOrder);
    // With no default variables listed, the values can only come from the rows.
    EntityProperties properties(kRows, layout, {});
    Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
    // This first read creates the record; the later calls must find the same one, which the count
    // at the end confirms.
    EXPECT_EQ(properties.GetInt(entity, 1, 0), 3u);
    EXPECT_DOUBLE_EQ(properties.GetR8(entity, 2, 0.0), 0.5);
    EXPECT_EQ(properties.SetR8(entity, 2, 0.75), 1);
    EXPECT_DOUBLE_EQ(properties.GetR8(entity, 2, 0.0), 0.75);
    // The write has marked the entity dirty, which shows as the regen flag.
    EXPECT_TRUE(prGraphicGetFlags(entity) & GF_REGEN);
    double none = -1.0;
    EXPECT_EQ(properties.Get(entity, 7, VT_R8, &none), 0) << "no such property";
    // A null entity has no place for a record, so even a known id fails.
    EXPECT_EQ(properties.Get(nullptr, 1, VT_R8, &none), 0);
    EXPECT_EQ(GraphicCount(entity, 0, GF_NORMAL), 1u) << "one record";
    GraphicDispose(&entity);
}

// A normal result passes through; standard exceptions and a thrown int alike turn into the
// fallback. The last case throws 3 with fallback 7, so the two can't be confused.
TEST(GuardTest, ExportsAnswerTheFallbackForAnythingRaised) {
    EXPECT_EQ(Guarded(0, [] { return 5; }), 5);
    EXPECT_EQ(Guarded(0, []() -> int { throw std::bad_alloc(); }), 0);
    EXPECT_EQ(Guarded(-1, []() -> int { throw std::runtime_error("no"); }), -1);
    EXPECT_EQ(Guarded(7, []() -> int { throw 3; }), 7);
}

TEST(GeneratedChildrenTest, ChildrenAreFoundAgainInCreationOrder) {
    Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
    // A method on the entity gives the check on the child's cleared regenMethod its meaning.
    GraphicGetFields(entity)->regenMethod = 5;
    Graphic* line = NewGeneratedChild(entity, GK_GROUP);
    Graphic* record = GraphicNewEx(GK_DATA, nullptr, 1);
    // Placed between generated children, so the walk has to step over it.
    GraphicAdd(entity, record);
    Graphic* text = NewGeneratedChild(entity, GK_TEXT);
    Graphic* arc = NewGeneratedChild(entity, GK_ARC);
    ASSERT_TRUE(line && text && arc);
    EXPECT_EQ(GraphicGetFields(line)->regenMethod, 0);
    EXPECT_TRUE(GraphicGetFields(text)->flags & GF_GENERATED);
    // Children get their kind's initial vertices unless withVertices is false: six for a text,
    // four for an arc.
    EXPECT_EQ(GraphicVertexCount(text, 0, 0xFFFF), 6u);
    EXPECT_EQ(GraphicVertexCount(arc, 0, 0xFFFF), 4u);

    GeneratedChildren walk(entity);
    EXPECT_EQ(walk.Next(), line);
    Graphic* found = walk.Next();
    EXPECT_EQ(found, text) << "the record is no generated child";
    GraphicDispose(&found); // the child last returned may go
    EXPECT_EQ(walk.Next(), arc);
    EXPECT_EQ(walk.Next(), nullptr);
    // The first walk is used up, so finding the arc again takes a new one, which passes the line
    // on its way.
    GeneratedChildren again(entity);
    EXPECT_EQ(again.NextOfKind(GK_ARC), arc);
    EXPECT_TRUE(GeneratedChildren::Any(entity));

    // Three of the arc's four vertices go, from the front.
    TrimVertices(arc, 1);
    EXPECT_EQ(GraphicVertexCount(arc, 0, 0xFFFF), 1u);
    Vertex model{};
    model.flags = VF_DEFAULT;
    EXPECT_TRUE(GrowVertices(line, 3, model));
    EXPECT_EQ(GraphicVertexCount(line, 0, 0xFFFF), 3u);
    GraphicDispose(&entity);
}

} // namespace
