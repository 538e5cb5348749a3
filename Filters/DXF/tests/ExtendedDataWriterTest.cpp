// The extended-data encoding of custom entities: the item sequences of each section, their DXF
// form, and sequences that the import restores to the entity they describe.
#include "DxfTestSupport.h"

#include "ExtendedDataWriter.h"

#include "kddb/EED.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/Paths.h"

#include <cstring>

namespace dxf::test {
namespace {

class EedWriter : public PluginDxfTest {
protected:
    // The sequence as (code, value as text) pairs, through the writer's walk.
    static std::vector<Group> Walk(ExtendedDataWriter& writer) {
        std::vector<Group> items;
        uint16_t code = 0;
        uint32_t size = 0;
        while (writer.NextItem(nullptr, &code, &size, false)) {
            std::string value;
            if (code >= 1000 && code <= 1005) {
                char text[256] = "";
                writer.ItemValue(text, sizeof text);
                value = text;
            } else if (code == 1070 || code == 1071) {
                int32_t integer = 0;
                writer.ItemValue(&integer, sizeof integer);
                value = std::to_string(integer);
            } else if (code >= 1040 && code <= 1042) {
                float real = 0;
                writer.ItemValue(&real, sizeof real);
                value = std::to_string(real);
            } else {
                value = "point";
            }
            items.push_back({code, value});
        }
        return items;
    }
    Graphic* NewGraphic(std::initializer_list<std::array<double, 3>> points) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 1);
        for (const auto& p : points) {
            Vertex v{};
            v.flags = VF_PEN_DOWN;
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            GraphicVertexAdd(g, &v);
        }
        GraphicAdd(root_, g);
        return g;
    }
};

TEST_F(EedWriter, SectionsHoldTheirItemsInOrder) {
    ExtendedDataWriter writer(app_, drawing_);
    Graphic* group = NewGraphic({});
    ASSERT_TRUE(writer.StartSection('G', group));
    EXPECT_EQ(Walk(writer), (std::vector<Group>{{1001, "KDAD"}, {1000, "ACAD_KDW25GROUP"}, {1002, "{"}, {1002, "}"}}));

    // A leader without data block: 1070 0 and no text, then its graphic block.
    Graphic* leader = NewGraphic({{0, 0, 0}, {1, 1, 0.5}});
    ASSERT_TRUE(writer.StartSection('A', leader));
    auto items = Walk(writer);
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[3], (Group{1070, "0"}));
    EXPECT_EQ(items[4].first, 1000); // the graphic block's info string
    EXPECT_EQ(items.size(), 3u + 1u + 8u + 2u * 2u + 1u);
    EXPECT_EQ(items.back(), (Group{1002, "}"}));
    // Points: z only when it is not 0.
    const std::string form = writer.DxfForm(6);
    EXPECT_NE(form.find("1010\n1.000000\n1020\n1.000000\n1030\n0.500000\n"), std::string::npos) << form;
    EXPECT_NE(form.find("1010\n0.000000\n1020\n0.000000\n1071\n"), std::string::npos) << form;
    EXPECT_EQ(form.substr(0, 10), "1001\nACAD\n");

    // A double line without kept children ends with the single marker 3.
    Graphic* doubleLine = NewGraphic({{0, 0, 0}, {4, 0, 0}});
    ASSERT_TRUE(writer.StartSection('L', doubleLine));
    items = Walk(writer);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], (Group{1070, "3"}));

    // A filled outline with the solid style: two value items in its brush section.
    Graphic* filled = NewGraphic({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    GraphicSetBrushStyle(filled, 1);
    GraphicSetBrushColor(filled, 255);
    ASSERT_TRUE(writer.StartSection('H', filled));
    items = Walk(writer);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[1], (Group{1000, "KDW25BRUSH"}));
    EXPECT_EQ(items[4], (Group{1071, "255"}));
    EXPECT_EQ(items[6], (Group{1002, "}"}));

    // The empty brush section; other letters fail.
    ASSERT_TRUE(writer.StartEmptyBrushSection('H'));
    EXPECT_EQ(Walk(writer), (std::vector<Group>{{1001, "KDAD"}, {1000, "KDW25BRUSH"}, {1002, "{"}, {1002, "}"}}));
    EXPECT_FALSE(writer.StartEmptyBrushSection('L'));
    EXPECT_EQ(Walk(writer), (std::vector<Group>{{1001, "KDAD"}}));
    EXPECT_FALSE(writer.StartSection('X', group));
    // Codes outside the encoding add nothing; reals pass through single precision.
    ASSERT_TRUE(writer.StartSection(0, nullptr));
    int32_t value = 7;
    EXPECT_FALSE(writer.AddItem(1060, &value));
    double width = 0.1;
    EXPECT_TRUE(writer.AddItem(1040, &width));
    EXPECT_EQ(writer.DxfForm(6), "1040\n0.100000\n");
}

TEST_F(EedWriter, TheImportRestoresWhatTheEncodingWrites) {
    ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLEAD"), 0) << "KDDIM32 did not load";
    ExtendedDataWriter writer(app_, drawing_);
    Graphic* leader = NewGraphic({{0, 0, 0}, {3, 2, 0}});
    leader->data = KDDBNew(6);
    std::memcpy(leader->data, "ABCDE", 6);
    leader->dataSize = 6;
    GraphicSetInfoString(leader, "note");
    ASSERT_TRUE(writer.StartSection('A', leader));
    std::string insertion = Groups({{0, "INSERT"}, {2, "*A3"}, {10, "0"}, {20, "0"}}) + writer.DxfForm(6);
    Drawing* target = NewDrawing();
    ASSERT_GT(ReadText(EntitiesFile(insertion), target), 0);
    auto restored = ModelSpace(target);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->regenMethod, RegenMethodFromName(app_, "KDW25DIMLEAD"));
    ASSERT_NE(restored[0]->data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(restored[0]->data), "ABCDE");
    EXPECT_EQ(GraphicVertexCount(restored[0], 0, 0xFFFF), 2u);
    char info[16] = "";
    GraphicGetInfoString(restored[0], info, sizeof info);
    EXPECT_STREQ(info, "note");
}

} // namespace
} // namespace dxf::test
