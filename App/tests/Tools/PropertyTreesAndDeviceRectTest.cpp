// Deleting property trees (never the last of a style) and the device rectangle of a graphic.
#include <cstring>

#include "ToolHarness.h"
#include "kddb/Block.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "Tools/Edit/DeviceRect.h"
#include "Tools/Edit/PropertyTrees.h"

namespace kdwtest {
namespace {

// Covers two separate helpers on a shell drawing. Deleting a property tree must leave its style
// with at least one tree: the call refuses with a beep when there is no other, and otherwise hands
// the default and the style's entry over to the next tree. The device rectangle tests turn a
// graphic's extents into device pixels through the viewport, with or without a matrix or a context
// of its own, and check that a failed call leaves the outputs untouched.
class PropertyTreesTest : public ShellFixture {
protected:
    // A second tree of the style under its own entry name.
    TableEntryID AddTree(const char* style, const char* entry) {
        Graphic* tree = DrawingNewDefaultTree(drawing_, GK_GROUP, 0, 1);
        GraphicFields* fields = GraphicGetFields(tree);
        // The style name is stored in the tree's data with its terminating null, so the null
        // counts in the length and in dataSize.
        const size_t length = std::strlen(style) + 1;
        if (fields->data)
            KDDBDispose(fields->data);
        // The old data is released first, and pointer and size are replaced together so that they
        // keep describing the same block.
        fields->data = KDDBNew(static_cast<uint32_t>(length));
        std::memcpy(fields->data, style, length);
        fields->dataSize = static_cast<uint32_t>(length);
        GraphicAttach(tree, nullptr);
        return BlocksAddBlock(DrawingGetTable(drawing_, "_PropertyTrees_"), entry, tree);
    }
};

TEST_F(PropertyTreesTest, TheLastTreeOfAStyleIsNotDeleted) {
    Graphic* tree = GetPropertyStyleTree(drawing_, "Hatch Properties", GK_GROUP, 0);
    ASSERT_NE(tree, nullptr);
    const TableEntryID id = PropertyTreeGetIDFromGraphic(drawing_, tree);
    ASSERT_NE(id, 0);
    EXPECT_EQ(PropertyTreeStyleName(drawing_, id), "Hatch Properties");
    // Made the default first, so that the refusal can also be seen to leave the default alone.
    DrawingInsertDefaultTree(drawing_, tree);
    const size_t beeps = Beeps();
    TableEntryID next = 0;
    EXPECT_EQ(DeletePropertyTree(drawing_, id, &next), 0);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(PropertyTreeGetIDFromGraphic(drawing_, tree), id) << "still there";
    EXPECT_EQ(DrawingGetDefaultTree(drawing_), tree);
    EXPECT_EQ(DeletePropertyTree(drawing_, 0, &next), 0) << "no such tree";
}

TEST_F(PropertyTreesTest, DeletingATreeMakesTheNextOfItsStyleTheDefault) {
    Graphic* tree = GetPropertyStyleTree(drawing_, "Hatch Properties", GK_GROUP, 0);
    const TableEntryID id = PropertyTreeGetIDFromGraphic(drawing_, tree);
    // The style name differs in case on purpose, and the entry name differs from the style so that
    // the check on the styles table can tell them apart.
    const TableEntryID other = AddTree("hatch properties", "Hatch Two");
    ASSERT_NE(other, 0);
    DrawingInsertDefaultTree(drawing_, tree);
    TableEntryID next = 0;
    ASSERT_EQ(DeletePropertyTree(drawing_, id, &next), 1);
    EXPECT_EQ(next, other) << "style names compare without case";
    Table* trees = DrawingGetTable(drawing_, "_PropertyTrees_");
    EXPECT_EQ(DrawingGetDefaultTree(drawing_), TableEntryGetData(trees, other));
    EXPECT_EQ(TableEntryGetData(trees, id), nullptr);
    Table* styles = DrawingGetTable(drawing_, "_PropertyStyles_");
    // The styles table holds, for a style, the entry name of its current tree. Once the first tree
    // is gone this has to name the survivor, or the lookup below would not find it.
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(styles, PropertyStyleGetID(drawing_, "Hatch Properties"))),
                 "Hatch Two");
    EXPECT_EQ(GetPropertyStyleTree(drawing_, "Hatch Properties", GK_GROUP, 0), TableEntryGetData(trees, other));
}

class DeviceRectTest : public ShellFixture {};

TEST_F(DeviceRectTest, TheRectangleAndSizeOfAGraphicOnTheDevice) {
    Graphic* line = AddLine(10, 20, 30, 50);
    KddbRect rect{-1, -1, -1, -1};
    ASSERT_EQ(GraphicGetDeviceRect(line, viewport_, nullptr, &rect, nullptr), 1);
    // The engine's logical box (4 pixels a unit, a pixel of border) through the viewport's device.
    KddbRect lp{};
    ASSERT_EQ(ViewportGraphicToLP(viewport_, line, nullptr, &lp), 1);
    // Two opposite corners are enough for the box, and the conversion changes them in place.
    KddbPoint corners[2] = {{lp.left, lp.top}, {lp.right, lp.bottom}};
    ViewportLPtoDP(viewport_, corners, 2);
    EXPECT_EQ(rect.left, corners[0].x);
    EXPECT_EQ(rect.top, corners[0].y);
    EXPECT_EQ(rect.right, corners[1].x);
    EXPECT_EQ(rect.bottom, corners[1].y);
    // The line spans 20 by 30 units, which at 4 pixels a unit is 80 by 120. One pixel is allowed
    // for the border and rounding.
    EXPECT_NEAR(rect.right - rect.left, 80, 1);
    // The sign of the height depends on the direction of the device's y axis, so the size is
    // compared without it.
    EXPECT_NEAR(std::abs(rect.bottom - rect.top), 120, 1);
    KddbSize size{0, 0};
    ASSERT_EQ(GraphicGetDeviceSize(line, viewport_, nullptr, &size, nullptr), 1);
    EXPECT_EQ(size.cx, rect.right - rect.left);
    EXPECT_EQ(size.cy, rect.bottom - rect.top) << "as computed, not made positive";
    // A matrix moves the box first.
    Vertex* shift = VertexNewEx(10, 0, 0);
    Matrix* m = MatrixOffset(nullptr, shift);
    KddbRect moved{};
    ASSERT_EQ(GraphicGetDeviceRect(line, viewport_, nullptr, &moved, m), 1);
    // The shift of 10 units is applied before the mapping, so it becomes 40 pixels.
    EXPECT_EQ(moved.left - rect.left, 40);
    MatrixDispose(&m);
    VertexDispose(&shift);
}

TEST_F(DeviceRectTest, AGraphicWithoutExtentsLeavesTheOutputsAlone) {
    Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(root_, empty);
    // Distinct values that a real result is unlikely to match, so a write before the failure would
    // show.
    KddbRect rect{1, 2, 3, 4};
    KddbSize size{5, 6};
    EXPECT_EQ(GraphicGetDeviceRect(empty, viewport_, nullptr, &rect, nullptr), 0);
    EXPECT_EQ(GraphicGetDeviceSize(empty, viewport_, nullptr, &size, nullptr), 0);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 6);
}

TEST_F(DeviceRectTest, AContextWithItsOwnMappingGivesItsDeviceUnits) {
    Graphic* line = AddLine(10, 20, 30, 50);
    KddbRect own{};
    ASSERT_EQ(GraphicGetDeviceRect(line, viewport_, nullptr, &own, nullptr), 1);
    QImage image(100, 100, QImage::Format_RGB32);
    platform::RasterContext other(image);
    // With a null context the viewport's own device is used. This one has its origin moved by (7,
    // 9), and the same line must come out shifted by just that much.
    other.SetViewportOrg(7, 9);
    KddbRect shifted{};
    ASSERT_EQ(GraphicGetDeviceRect(line, viewport_, &other, &shifted, nullptr), 1);
    EXPECT_EQ(shifted.left - own.left, 7);
    EXPECT_EQ(shifted.top - own.top, 9);
}

} // namespace
} // namespace kdwtest
