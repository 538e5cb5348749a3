// The linear dimension tools through the tool manager with the dimension plug-in loaded: clicks in,
// the committed dimensions with their vertices, flags, values, links and undo steps out.
#include <cmath>

#include "DimensionToolFixture.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Draw/LinearDimensionTools.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"

namespace kdwtest {
namespace {

// Takes the horizontal (32789), vertical (32794), parallel (32790) and rotated (32836) dimension
// tools from clicks to committed dimensions. In the vertices, 1 and 2 are the extension line
// origins, and 0 together with 1 or 2 gives the direction being measured. The first group of tests
// covers direction, typed or locked fields, text and the picking modes; the mode is stored in the
// drawing, so it carries over to the next tool. The second group turns associativity on before
// dimensioning, then moves or deletes the measured lines and checks that values and links follow,
// also through undo.
constexpr double kPi = 3.141592653589793;

class LinearDimensionToolsTest : public DimensionToolFixture {};

TEST_F(LinearDimensionToolsTest, HorizontalDimensionMeasuresTheHorizontalDistance) {
    StartDimension(32789);
    EXPECT_EQ(Prompt(), "Define the first extension line origin or use local menu to select");
    Click(20, 20);
    Click(30, 25);
    EXPECT_EQ(Prompt(), "Define any point on the dimension line");
    MoveTo(25, 27);
    EXPECT_FALSE(Tool()->IsPreviewHidden()) << "the dimension follows the pointer";
    Click(25, 28);
    const std::vector<Graphic*> dims = Dimensions("KDW25DIMLIN");
    ASSERT_EQ(dims.size(), 1u);
    Graphic* d = dims[0];
    const std::vector<Point2> v = VerticesOf(d);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[1].x, 20, 1e-9);
    EXPECT_NEAR(v[1].y, 20, 1e-9);
    EXPECT_NEAR(v[2].x, 30, 1e-9);
    EXPECT_NEAR(v[2].y, 25, 1e-9);
    EXPECT_NEAR(v[0].y, v[1].y, 1e-9) << "vertex 0 lies on the horizontal through vertex 1";
    // Vertices 0 and 1 must differ, because together they show the direction of the dimension.
    EXPECT_NE(v[0].x, v[1].x);
    EXPECT_TRUE(prGraphicGetFlags(d) & GF_SPECIAL_KIND) << "the whole-entity mark";
    EXPECT_EQ(GraphicGetFields(d)->kind, GK_GROUP);
    EXPECT_EQ(OwnText(d), "") << "an empty own text shows the measured value";
    // Only the x distance 30 - 20 counts; the 5 units between the origins in y do not enter.
    EXPECT_EQ(Value(d), "10");
    EXPECT_GE(ChildCount(d), 7u);
    EXPECT_EQ(UndoCaption(), Caption(32789));
    // The drawing remembers the newest linear dimension, so the commit has to update this pointer.
    EXPECT_EQ(DrawingGetFields(drawing_)->lastLinearDimension, d);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0) << "ready for the next dimension";
    manager_->OnUndo();
    EXPECT_TRUE(Dimensions("KDW25DIMLIN").empty());
}

TEST_F(LinearDimensionToolsTest, VerticalAndParallelPresetTheirDirection) {
    struct Case {
        int command;
        const char* value;
    };
    // The same origins give 25 - 20 = 5 for the vertical tool and sqrt(100 + 25) = 11.18 for the
    // parallel one, shown as 11.2. The value is compared by its beginning only.
    for (const Case& c : {Case{32794, "5"}, Case{32790, "11.2"}}) {
        SCOPED_TRACE(c.command);
        StartDimension(c.command);
        Click(20, 20);
        Click(30, 25);
        if (c.command == 32790) {
            // Looks at the dimension still being built, before the third click. For the parallel
            // tool vertex 0 falls on vertex 2 at this stage, so the direction runs from one origin
            // to the other.
            Graphic* building = Tool()->GetGraphic();
            ASSERT_NE(building, nullptr);
            const std::vector<Point2> v = VerticesOf(building);
            EXPECT_NEAR(v[0].x, v[2].x, 1e-12) << "aligned with the two origins";
            EXPECT_NEAR(v[0].y, v[2].y, 1e-12);
        }
        Click(40, 20);
        Graphic* d = Dimensions("KDW25DIMLIN").back();
        const std::vector<Point2> v = VerticesOf(d);
        if (c.command == 32794) {
            EXPECT_NEAR(v[0].x, v[1].x, 1e-9) << "vertex 0 on the vertical through vertex 1";
        }
        EXPECT_EQ(Value(d).rfind(c.value, 0), 0u) << Value(d);
    }
}

// The first two clicks only set the direction of the extension lines. As these are vertical, the
// measure is horizontal: 32 - 20 = 12, and the 6 units in y are ignored.
TEST_F(LinearDimensionToolsTest, RotatedToolTakesTwoDirectionPointsThenTheOrigins) {
    StartDimension(32836);
    EXPECT_EQ(Prompt(), "Define extension line direction. First point.");
    Click(10, 10);
    EXPECT_EQ(Prompt(), "Define extension line direction. Second point.");
    Click(10, 20); // vertical extension lines
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 2);
    Click(20, 20);
    Click(32, 26);
    Click(26, 35);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    EXPECT_EQ(Value(d), "12");
    EXPECT_EQ(UndoCaption(), Caption(32836));
}

// Enter on the angle field replaces both direction clicks, so the tool jumps to step 2. The
// direction is kept as a line of length 1 from (0, 0), here to (0.866, 0.5).
TEST_F(LinearDimensionToolsTest, EnterWithATypedAngleFixesTheDirection) {
    StartDimension(32836);
    Type(1, "30");
    EditBar(kEditBarEnter, 1);
    auto* tool = dynamic_cast<CRotatedDimensionTool*>(manager_->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetStep(), 2) << "waits for the first origin";
    Graphic* direction = tool->GetDirectionLine();
    ASSERT_NE(direction, nullptr);
    const std::vector<Point2> v = VerticesOf(direction);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].x, 0, 1e-12);
    EXPECT_NEAR(v[0].y, 0, 1e-12);
    EXPECT_NEAR(v[1].x, std::cos(kPi / 6), 1e-9);
    EXPECT_NEAR(v[1].y, std::sin(kPi / 6), 1e-9);
}

TEST_F(LinearDimensionToolsTest, ALockedAngleProjectsThePointerOntoItsRay) {
    StartDimension(32789);
    Type(1, "0");
    EditBar(kEditBarLocked, 1);
    Click(50, 50);
    // At step 3 the anchor is the first origin: the second origin lies on the ray at angle 0.
    MoveTo(40, 55);
    EXPECT_NEAR(Tool()->GetLength(), 0, 1e-12) << "never behind the anchor";
    MoveTo(60, 55);
    EXPECT_NEAR(Tool()->GetLength(), 10, 1e-9);
    // The click is projected like the move before it: (60, 55) becomes the origin (60, 50).
    Click(60, 55);
    const std::vector<Point2> v = VerticesOf(Tool()->GetGraphic());
    EXPECT_NEAR(v[2].x, 60, 1e-9);
    EXPECT_NEAR(v[2].y, 50, 1e-9);
}

// A typed but unlocked length holds until the next pointer move, a locked one for all moves after
// it. The typed 4 puts the point at 54; the move to (62, 50) measures 12 again; the locked 10 then
// keeps the point on a circle around (50, 50).
TEST_F(LinearDimensionToolsTest, ATypedLengthActsOnceAndALockedOneKeepsItsCircle) {
    StartDimension(32789);
    Click(50, 50);
    MoveTo(60, 50);
    Type(2, "4");
    // The preview jumps to the typed length at once, in the pointer's direction.
    Graphic* direction = dynamic_cast<CRotatedDimensionTool*>(manager_->GetCurrentTool())->GetDirectionLine();
    ASSERT_NE(direction, nullptr);
    EXPECT_NEAR(VerticesOf(direction)[1].x, 54, 1e-9);
    MoveTo(62, 50);
    EXPECT_NEAR(Tool()->GetLength(), 12, 1e-9) << "the next move measures the pointer again";
    Type(2, "10");
    EditBar(kEditBarLocked, 2);
    MoveTo(50, 70);
    EXPECT_NEAR(VerticesOf(direction)[1].x, 50, 1e-9);
    EXPECT_NEAR(VerticesOf(direction)[1].y, 60, 1e-9) << "10 from the anchor towards the pointer";
    const double angle = Tool()->GetAngle();
    // Here the pointer has no distance from the anchor and therefore no direction, so the previous
    // angle has to be kept.
    MoveTo(50, 50); // on the anchor: the angle stays
    EXPECT_DOUBLE_EQ(Tool()->GetAngle(), angle);
}

TEST_F(LinearDimensionToolsTest, TypedTextGoesOntoTheDimension) {
    StartDimension(32789);
    Click(20, 20);
    Click(30, 20);
    // Typed after both origins are set: the text may come at any time before the click that
    // commits.
    Type(0, "Gap");
    EXPECT_TRUE(Tool()->HasOwnText());
    Click(25, 30);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    EXPECT_EQ(OwnText(d), "Gap");
    // Three characters and the terminating zero.
    EXPECT_EQ(GraphicGetFields(d)->dataSize, 4u);
    EXPECT_EQ(Value(d), "Gap");
    // Unlocked, the next dimension starts again with the measured value.
    EXPECT_EQ(Tool()->GetText(), "0");
}

// Locking makes the text survive the commit, where an unlocked one is reset for the next
// dimension.
TEST_F(LinearDimensionToolsTest, ALockedTextGoesOntoEveryDimension) {
    StartDimension(32789);
    Type(0, "Typ.");
    EditBar(kEditBarLocked, 0);
    for (double x : {20.0, 50.0}) {
        Click(x, 20);
        Click(x + 10, 20);
        Click(x + 5, 30);
    }
    const std::vector<Graphic*> dims = Dimensions("KDW25DIMLIN");
    ASSERT_EQ(dims.size(), 2u);
    for (Graphic* d : dims)
        EXPECT_EQ(OwnText(d), "Typ.");
}

// The pick at (50, 55.5) is half a unit off a circle of radius 5. The tool then takes the ends of
// the horizontal diameter, (45, 50) and (55, 50), as the origins instead of asking for two points.
TEST_F(LinearDimensionToolsTest, SegmentDimensioningOfAFullCircleMeasuresItsDiameter) {
    AddArc(50, 50, 5, 0, 0);
    StartDimension(32789);
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(DrawingGetFields(drawing_)->dimensioningMode, 1);
    EXPECT_EQ(Prompt(), "Pick line segment");
    Click(50, 55.5);
    Click(50, 62);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    const std::vector<Point2> v = VerticesOf(d);
    EXPECT_NEAR(v[1].x, 45, 1e-9);
    EXPECT_NEAR(v[1].y, 50, 1e-9);
    EXPECT_NEAR(v[2].x, 55, 1e-9);
    EXPECT_NEAR(v[2].y, 50, 1e-9);
    EXPECT_EQ(Value(d), "10");
    // The mode stays with the drawing: a new linear tool opens picking.
    StartDimension(32794);
    // Step 5 is the picking step; the new tool starts there because it reads the mode from the
    // drawing.
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 5);
}

TEST_F(LinearDimensionToolsTest, SegmentDimensioningOfALineAndTheMenuStates) {
    AddLine(20, 20, 40, 20);
    StartDimension(32789);
    const std::vector<LocalMenuItem>& items = manager_->GetLocalMenuItems();
    ASSERT_GE(items.size(), 2u);
    // Counted from the end of the list, since the tool's own items may have others before them.
    EXPECT_EQ(items[items.size() - 2].text, "Segment Dimensioning");
    EXPECT_EQ(items.back().text, "Entity  Dimensioning");
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem(), 37016u | kMenuItemChecked);
    Click(60, 60); // nothing near: refused, still picking
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 5);
    // The pick is half a unit from the line and both origins come from its ends, so the value is
    // 40 - 20 = 20.
    Click(30, 20.5);
    Click(30, 30);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    EXPECT_EQ(Value(d), "20");
    // Choosing it again switches back to two origins, also for the drawing.
    CTool* tool = manager_->GetCurrentTool();
    // After a commit in this mode the tool goes back to picking, not to step 0.
    EXPECT_EQ(tool->GetStep(), 5);
    tool->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(DrawingGetFields(drawing_)->dimensioningMode, 0);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
}

// The rectangle spans x from 20 to 30, and a horizontal dimension takes one corner from each
// extreme. Which of the two becomes vertex 1 is left open, hence the absolute difference.
TEST_F(LinearDimensionToolsTest, EntityDimensioningMeasuresAPolylineAcrossTheDirection) {
    AddPolyline({{20, 20}, {30, 20}, {30, 24}, {20, 24}, {20, 20}});
    StartDimension(32789);
    manager_->GetCurrentTool()->OnLocalMenuIndex(1, nullptr);
    EXPECT_EQ(Prompt(), "Pick entity to dimension");
    Click(25, 20.3);
    Click(25, 30);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    const std::vector<Point2> v = VerticesOf(d);
    EXPECT_NEAR(std::fabs(v[2].x - v[1].x), 10, 1e-9) << "a left and a right corner";
    EXPECT_EQ(Value(d), "10");
}

// The dimension under construction still exists after stepping back, but without vertices, so the
// next click starts it anew.
TEST_F(LinearDimensionToolsTest, StepBackForgetsTheFirstOrigin) {
    StartDimension(32789);
    Click(20, 20);
    EXPECT_TRUE(manager_->GetCurrentTool()->CanStepBack());
    manager_->GetCurrentTool()->StepBack();
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    EXPECT_EQ(GraphicVertexCount(Tool()->GetGraphic(), 0, 0xFFFF), 0u);
}

// Adds a dimensioned rectangle to the plain fixture. A test must call SetAssociative before
// DimensionTwoSides, because the links are made while the dimensions are committed.
class LinearAssociativityTest : public LinearDimensionToolsTest {
protected:
    // A rectangle of four lines, its bottom and right sides dimensioned.
    void DimensionTwoSides() {
        // Only these two sides are kept as members. They share the corner (40, 20), as vertex 1 of
        // the bottom and vertex 0 of the right side, and the drag test relies on that order.
        bottom_ = AddLine(20, 20, 40, 20);
        right_ = AddLine(40, 20, 40, 30);
        AddLine(40, 30, 20, 30);
        AddLine(20, 30, 20, 20);
        StartDimension(32789);
        Click(20, 20);
        Click(40, 20);
        Click(30, 12);
        StartDimension(32794);
        Click(40, 20);
        Click(40, 30);
        Click(48, 25);
        dims_ = Dimensions("KDW25DIMLIN");
        // An ASSERT returns from the function it stands in, which is why this helper is void. It
        // ends only the helper, not the calling test.
        ASSERT_EQ(dims_.size(), 2u);
    }
    std::vector<std::string> Values() {
        std::vector<std::string> values;
        // Asks the drawing again instead of using dims_, so the values are those of the dimensions
        // that are live now. The bottom one comes first.
        for (Graphic* d : Dimensions("KDW25DIMLIN"))
            values.push_back(Value(d));
        return values;
    }
    Graphic* bottom_ = nullptr;
    Graphic* right_ = nullptr;
    std::vector<Graphic*> dims_;
};

// With the corner at (44, 16) the bottom dimension reads 44 - 20 = 24 and the right one 30 - 16 =
// 14, although neither was touched directly.
TEST_F(LinearAssociativityTest, WithDimasoTheDimensionsFollowADraggedCornerAndUndoBringsThemBack) {
    SetAssociative(true);
    DimensionTwoSides();
    // Vertex 1 is the first origin, and the flag marks it as tied to a subject.
    EXPECT_EQ(FlagsOf(dims_[0])[1] & VF_LINK, VF_LINK);
    EXPECT_TRUE(Linked(bottom_, dims_[0]));
    EXPECT_TRUE(Linked(right_, dims_[0])) << "the corner (40, 20) is on both lines";
    EXPECT_TRUE(Linked(right_, dims_[1]));
    // The links are part of the dimension's own undo step.
    EXPECT_EQ(UndoCaption(), Caption(32794));
    EXPECT_EQ(Values(), (std::vector<std::string>{"20", "10"}));
    // Drag the corner (40, 20) to (44, 16): both lines that meet there change.
    Graphic* bottom = GraphicCopyEx(bottom_, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    VertexSet(GraphicVertexAt(bottom, 1), 44, 16, 0);
    Replace(bottom_, bottom);
    Graphic* right = GraphicCopyEx(right_, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    VertexSet(GraphicVertexAt(right, 0), 44, 16, 0);
    Replace(right_, right);
    EXPECT_EQ(Values(), (std::vector<std::string>{"24", "14"}));
    // Two undos for two replacements; the dimensions' own changes belong to those steps and need
    // none of their own.
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Values(), (std::vector<std::string>{"20", "10"}));
}

TEST_F(LinearAssociativityTest, ADimensionFollowsATurnOfItsSubject) {
    SetAssociative(true);
    Graphic* line = AddLine(50, 50, 70, 50);
    StartDimension(32790);
    Click(50, 50);
    Click(70, 50);
    Click(60, 55);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    ASSERT_TRUE(Linked(line, d));
    // A plain local vertex serves as the centre of rotation, so there is nothing to dispose of.
    const Vertex centre{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 50, 50, 0};
    // A quarter turn about (50, 50) leaves the first end in place and takes the other from (70,
    // 50) to (50, 70).
    Matrix* turn = MatrixRotateZ(nullptr, kPi / 2, &centre);
    Graphic* turned = GraphicCopyEx(line, turn, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    MatrixDispose(&turn);
    Replace(line, turned);
    // Fetched again after the replacement, because the pointer from before may no longer be the
    // live dimension.
    Graphic* now = Dimensions("KDW25DIMLIN").at(0);
    const std::vector<Point2> v = VerticesOf(now);
    EXPECT_NEAR(v[2].x, 50, 1e-9);
    EXPECT_NEAR(v[2].y, 70, 1e-9) << "the second origin went round with the line";
    EXPECT_EQ(Value(now), "0") << "the dimension keeps its direction: the turned line has no extent along it";
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Value(Dimensions("KDW25DIMLIN").at(0)), "20");
    EXPECT_NEAR(VerticesOf(Dimensions("KDW25DIMLIN").at(0))[2].x, 70, 1e-9);
}

// Both origins lie on this one line, so without it the dimension has nothing left to measure. A
// single undo must restore the line, the dimension and the link between them, and the dimension
// comes back as the same graphic.
TEST_F(LinearAssociativityTest, DeletingTheOnlySubjectDeletesTheDimensionInTheSameStep) {
    SetAssociative(true);
    Graphic* line = AddLine(60, 60, 80, 60);
    StartDimension(32789);
    Click(60, 60);
    Click(80, 60);
    Click(70, 70);
    Graphic* d = Dimensions("KDW25DIMLIN").at(0);
    ASSERT_TRUE(Linked(line, d));
    GraphicSetSelected(line, 1);
    ASSERT_TRUE(DeleteSelection(drawing_, viewport_, 57632));
    EXPECT_TRUE(Dimensions("KDW25DIMLIN").empty());
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Dimensions("KDW25DIMLIN"), (std::vector<Graphic*>{d}));
    EXPECT_TRUE(prGraphicGetFlags(line) & GF_NORMAL);
    EXPECT_TRUE(Linked(line, d));
    EXPECT_EQ(Value(d), "20");
}

// The right side's ends also lie on the bottom and top lines, so its dimension keeps subjects and
// survives. Only the link to the deleted line goes, and the undo brings it back.
TEST_F(LinearAssociativityTest, ADimensionWithOtherSubjectsStaysWhenOneIsDeleted) {
    SetAssociative(true);
    DimensionTwoSides();
    GraphicSetSelected(right_, 1);
    ASSERT_TRUE(DeleteSelection(drawing_, viewport_, 57632));
    EXPECT_EQ(Dimensions("KDW25DIMLIN"), dims_) << "their corners lie on the other sides too";
    EXPECT_FALSE(Linked(right_, dims_[1]));
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_TRUE(Linked(right_, dims_[1]));
}

TEST_F(LinearAssociativityTest, WithoutDimasoNothingIsLinked) {
    SetAssociative(false);
    DimensionTwoSides();
    EXPECT_FALSE(Linked(bottom_, dims_[0]));
    EXPECT_FALSE(Linked(right_, dims_[1]));
    // Asks the drawing for a first link at all, which also covers pairs the two checks above do
    // not name.
    EXPECT_EQ(LinkGetFirst(drawing_, nullptr, nullptr, nullptr), 0);
}

} // namespace
} // namespace kdwtest
