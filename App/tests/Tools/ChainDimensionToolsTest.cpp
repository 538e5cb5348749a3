// The baseline and continuous dimension tools through the tool manager with the dimension plug-in
// loaded: a base picked from an existing linear dimension, then one committed dimension a click.
#include <cmath>

#include "DimensionToolFixture.h"
#include "Tools/Draw/BaselineDimensionTools.h"

namespace kdwtest {
namespace {

// Base() places one linear dimension with three clicks, and most tests then start command 33036 or
// 33041 on top of it. The first click of those commands picks the base, and each later click
// commits one more dimension. The results are read back as KDW25DIMLIN graphics in drawing order,
// so index 0 is the base and the chained ones follow. In their vertices, [1] and [2] are the two
// extension line origins and [3] lies on the dimension line.
class ChainDimensionToolsTest : public DimensionToolFixture {
protected:
    // A horizontal dimension from (20, 20) to (30, 20) with its line at y = 25.
    Graphic* Base() {
        StartDimension(32789);
        Click(20, 20);
        Click(30, 20);
        Click(25, 25);
        return Dimensions("KDW25DIMLIN").at(0);
    }
};

TEST_F(ChainDimensionToolsTest, BaselineDimensionsStartAtTheBaseAndStackOutwards) {
    Base();
    StartDimension(33036);
    EXPECT_EQ(Prompt(), "Pick base linear dimension");
    Click(20, 21); // near its first extension line
    EXPECT_EQ(Prompt(), "Define the second extension line origin or use local menu to select");
    EXPECT_TRUE(Tool()->GetFirstMarker().IsShown());
    Click(40, 20);
    Click(50, 20);
    const std::vector<Graphic*> dims = Dimensions("KDW25DIMLIN");
    // The base plus one dimension for each of the two clicks after the pick.
    ASSERT_EQ(dims.size(), 3u);
    double increment = 0;
    ASSERT_TRUE(TableGetNumericVarEx(DrawingGetTable(drawing_, "_DrawingDefaults_"), "$DIMDLI", &increment));
    EXPECT_GT(increment, 0.3);
    // The base line is at y = 25 and each new dimension moves one $DIMDLI further out, so the
    // second one sits two increments away.
    const double lines[] = {25 + increment, 25 + 2 * increment};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The offset of one skips the base, which is dims[0].
        const std::vector<Point2> v = VerticesOf(dims[i + 1]);
        EXPECT_NEAR(v[1].x, 20, 1e-9);
        EXPECT_NEAR(v[1].y, 20, 1e-9);
        EXPECT_NEAR(v[3].y, lines[i], 1e-9);
    }
    // Both are measured from the base origin at x = 20: 40 - 20 = 20 and 50 - 20 = 30.
    EXPECT_EQ(Value(dims[1]), "20");
    EXPECT_EQ(Value(dims[2]), "30");
    EXPECT_EQ(UndoCaption(), Caption(33036));
}

TEST_F(ChainDimensionToolsTest, ContinuousDimensionsGoOnFromTheLastEnd) {
    Base();
    // Read before the chained dimensions are made, so that it tells about the base; the expected
    // line position at the end of the test depends on it.
    const uint16_t inside = LastArrowsInside();
    StartDimension(33041);
    Click(30, 21); // near its second extension line
    Click(40, 20);
    Click(55, 20);
    const std::vector<Graphic*> dims = Dimensions("KDW25DIMLIN");
    ASSERT_EQ(dims.size(), 3u);
    const std::vector<Point2> first = VerticesOf(dims[1]);
    const std::vector<Point2> second = VerticesOf(dims[2]);
    // Each dimension starts where the one before ended: 30 to 40, then 40 to 55, which gives the
    // values 10 and 15 below.
    EXPECT_NEAR(first[1].x, 30, 1e-9);
    EXPECT_NEAR(first[2].x, 40, 1e-9);
    EXPECT_NEAR(second[1].x, 40, 1e-9);
    EXPECT_NEAR(second[2].x, 55, 1e-9);
    double increment = 0;
    ASSERT_TRUE(TableGetNumericVarEx(DrawingGetTable(drawing_, "_DrawingDefaults_"), "$DIMDLI", &increment));
    EXPECT_NEAR(first[3].y, inside ? 25.0 : 25 + increment, 1e-9) << "the same line while the arrows fitted inside";
    EXPECT_EQ(Value(dims[1]), "10");
    EXPECT_EQ(Value(dims[2]), "15");
}

TEST_F(ChainDimensionToolsTest, EnterPlacesTheTypedLengthFromTheBase) {
    Base();
    StartDimension(33036);
    Click(20, 21);
    // The typed 15 and 0 are offsets from the base origin (20, 20), so Enter puts the second
    // origin at (35, 20) without a click in the drawing.
    Type(2, "15");
    Type(1, "0");
    EditBar(kEditBarEnter, 2);
    const std::vector<Graphic*> dims = Dimensions("KDW25DIMLIN");
    ASSERT_EQ(dims.size(), 2u);
    const std::vector<Point2> v = VerticesOf(dims[1]);
    EXPECT_NEAR(v[2].x, 35, 1e-9);
    EXPECT_NEAR(v[2].y, 20, 1e-9);
}

TEST_F(ChainDimensionToolsTest, APickAwayFromAnyDimensionBeepsAndKeepsPicking) {
    Base();
    StartDimension(33036);
    // The point is far from the base, so the tool stays at step 5, where it waits for a base, and
    // the drawing still holds one dimension.
    Click(80, 80);
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 5);
    EXPECT_EQ(Dimensions("KDW25DIMLIN").size(), 1u);
}

TEST_F(ChainDimensionToolsTest, SelectDimensionBeforeAnyBaseBeepsAndChangesNothing) {
    Base();
    StartDimension(33041);
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem(), 37017u | kMenuItemChecked);
    // Index 0 is the checked first item read above. With no base picked yet it has nothing to work
    // on, so the tool beeps and stays at step 5.
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 5);
}

TEST_F(ChainDimensionToolsTest, TheToolsAreOfferedOnlyWithALinearDimensionInTheDrawing) {
    // The drawing is still empty here, so the running tool answers 33036 as disabled.
    StartDimension(32789);
    CTool* tool = manager_->GetCurrentTool();
    EXPECT_EQ(tool->OnCommand(33036, 0), kResultCommandDisabled);
    Base();
    // Base() has started another tool, so the current one is fetched again instead of using the
    // earlier pointer.
    EXPECT_EQ(manager_->GetCurrentTool()->OnCommand(33036, 0), kResultHandled);
    EXPECT_EQ(manager_->GetCurrentTool()->OnCommand(33041, 0), kResultHandled);
}

TEST_F(ChainDimensionToolsTest, WithDimasoTheChainedDimensionsAreLinked) {
    SetAssociative(true);
    // The line ends at (40, 20), the point where the chained dimension gets its second origin.
    Graphic* line = AddLine(20, 20, 40, 20);
    Base();
    StartDimension(33041);
    Click(30, 21);
    Click(40, 20);
    Graphic* chained = Dimensions("KDW25DIMLIN").back();
    EXPECT_TRUE(Linked(line, chained));
    // One undo step takes back the chained dimension alone; the base has its own step and stays.
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Dimensions("KDW25DIMLIN").size(), 1u);
    EXPECT_FALSE(Linked(line, chained)) << "the link went with the dimension's undo step";
}

} // namespace
} // namespace kdwtest
