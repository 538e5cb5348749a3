// The commands on the selection, answered by the Select tool: one row per command with the drawing
// before and after, the undo caption and the modified flag; then the queries and the edge cases.
#include "SelectFixture.h"
#include "kddb/Block.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/SelectionCommands.h"

namespace kdwtest {
namespace {

// One row of the command table. In the drawing's description each graphic is a number, a colon and
// its count of points, with a star when selected; a group shows its children after a slash, so
// "11:0/2*" is a selected group of two. An empty caption means that no undo record is expected.
struct CommandRow {
    unsigned id;
    const char* before; // which of the five graphics are selected: "10100" selects the 1st and 3rd
    const char* after;  // Describe() of the drawing afterwards
    const char* caption;
    int modified;
    int answer; // the execute's answer, -1 when it is the Select tool's restart (not fixed)
};

// Five graphics: three lines, a closed square polyline and a three-segment polyline.
class SelectionCommandsTest : public SelectFixture, public ::testing::WithParamInterface<CommandRow> {
protected:
    // The point counts 2, 2, 2, 5 and 4 make the square and the open polyline recognisable in the
    // description, while the three lines look alike there.
    void Build() {
        g_[0] = AddLine(10, 10, 20, 10);
        g_[1] = AddLine(10, 20, 30, 20);
        g_[2] = AddLine(10, 30, 40, 30);
        g_[3] = AddPolyline({{50, 50}, {70, 50}, {70, 70}, {50, 70}, {50, 50}});
        g_[4] = AddPolyline({{50, 10}, {60, 10}, {60, 20}, {70, 20}});
        GraphicSetTreeIDs(root_, drawing_);
    }
    // Needs the graphics from Build() and a pattern of five characters; a character other than '1'
    // deselects its graphic.
    void SelectPattern(const char* pattern) {
        for (int i = 0; i < 5; ++i)
            GraphicSetSelected(g_[i], pattern[i] == '1');
    }
    // Keeps the graphics as built, so that their point counts can be compared with the drawing
    // after an undo.
    Graphic* g_[5] = {};
};

TEST_P(SelectionCommandsTest, RunsAsOneRecord) {
    const CommandRow& row = GetParam();
    Build();
    SelectPattern(row.before);
    StartSelect();
    // Clears what building the drawing and starting the tool may have set, so that the flag
    // checked below comes from the command.
    ClearModified();
    shell_.blockName = "Stamp";
    // With false the command is merely queried, with true it is carried out. The query comes
    // first, while the selection it depends on is still there.
    EXPECT_EQ(manager_->OfferCommand(row.id, false), kResultHandled) << "available";
    const int answer = manager_->OfferCommand(row.id, true);
    if (row.answer >= 0) {
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(Describe(), row.after);
    EXPECT_EQ(UndoCaption(), row.caption);
    EXPECT_EQ(Modified(), row.modified);
    // Rows without a caption made no record, so there is nothing of theirs to undo.
    if (*row.caption) {
        // One undo gives back the five graphics.
        ASSERT_EQ(UndoEngineUndo(drawing_), 1);
        // The comparison goes by position and point count, not by pointer: a position must hold a
        // graphic with as many points as the one built there.
        const std::vector<Graphic*> live = LiveGraphics();
        ASSERT_EQ(live.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(VerticesOf(live[i]).size(), VerticesOf(g_[i]).size()) << i;
    }
}

// The rows list graphics from back to front. Send to Back thus turns 2 2 2 5* 4* into 5* 4* 2 2 2.
// Explode gives one line per segment at the old place: the polyline of four points becomes three
// lines, the closed square of five points becomes four. The align rows show merely that count,
// order and selection survive; the coordinates are checked in the cases below. Select All changes
// the selection but neither the modified flag nor the undo caption.
INSTANTIATE_TEST_SUITE_P(
    Commands, SelectionCommandsTest,
    ::testing::Values(
        CommandRow{57632, "11000", "11:2 11:5 11:4", "Clear", 1, -1},
        CommandRow{38013, "00100", "11:2 11:2 11:5 11:4", "Cut", 1, -1},
        CommandRow{38006, "11100", "11:2 11:2 11:2 11:5 11:4", "", 0, -1},
        CommandRow{57642, "10000", "11:2* 11:2* 11:2* 11:5* 11:4*", "", 0, -1},
        CommandRow{38087, "00011", "11:5* 11:4* 11:2 11:2 11:2", "Send to Back", 1, kResultSelectionInfo},
        CommandRow{38088, "11000", "11:2 11:5 11:4 11:2 11:2", "Bring to Front", 1, kResultSelectionInfo},
        CommandRow{38050, "01100", "11:2 11:0/2* 11:5 11:4", "Create Group", 1, kResultSelectionInfo},
        CommandRow{38053, "00001", "11:2 11:2 11:2 11:5 11:2* 11:2* 11:2*", "Explode (Multiline to segments)", 1,
                   kResultSelectionInfo},
        CommandRow{38051, "00010", "11:2 11:2 11:2 11:2* 11:2* 11:2* 11:2* 11:4", "Explode (Multiline to segments)", 1,
                   kResultSelectionInfo},
        CommandRow{38081, "11100", "11:2* 11:2* 11:2* 11:5 11:4", "Align Left", 1, kResultSelectionInfo},
        CommandRow{38084, "11100", "11:2* 11:2* 11:2* 11:5 11:4", "Align Bottom", 1, kResultSelectionInfo},
        CommandRow{32795, "00010", "11:2 11:2 11:2 11:5 11:5 11:4", "Hatch", 1, kResultSelectionInfo},
        CommandRow{32825, "11000", "11:2 11:5 11:4", "Create Block", 1, 0x2020},
        CommandRow{57634, "10000", "11:2* 11:2 11:2 11:5 11:4", "", 0, 0},
        CommandRow{57635, "10000", "11:2* 11:2 11:2 11:5 11:4", "", 0, 0},
        CommandRow{38008, "10000", "11:2* 11:2 11:2 11:5 11:4", "", 0, 0}));

// Cases that the table cannot express: refusals, messages, coordinates, exact order, links and
// settings.
class SelectionCommandCasesTest : public SelectFixture {};

TEST_F(SelectionCommandCasesTest, WithoutASelectionTheCommandsAreDisabledAndRefused) {
    AddLine(10, 10, 20, 10);
    StartSelect();
    for (unsigned id : {57632u, 38006u, 38087u, 38088u, 38050u, 38053u, 38081u, 32795u, 32825u, 57634u, 57635u,
                        38008u, 34100u}) {
        EXPECT_EQ(manager_->OfferCommand(id, false), kResultCommandDisabled) << id;
        // Calling the tool directly skips the manager's query. The tool still reports the command
        // as handled although it has no selection to work on.
        EXPECT_EQ(Select()->OnCommand(id, 1), kResultHandled) << id;
    }
    // Select All needs a graphic in the drawing, not a selection.
    EXPECT_EQ(manager_->OfferCommand(57642, false), kResultHandled);
    EXPECT_EQ(manager_->OfferCommand(38007, false), kResultCommandDisabled) << "nothing to undo";
}

TEST_F(SelectionCommandCasesTest, SelectAllIsDisabledWhenOnlyDeletedGraphicsRemain) {
    Graphic* line = AddLine(10, 10, 20, 10);
    // The graphic stays in the drawing but no longer counts as a normal one, so Select All finds
    // nothing to take.
    GraphicSetNormal(line, 0);
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(57642, false), kResultCommandDisabled);
}

TEST_F(SelectionCommandCasesTest, ClearTakesTheDimensionOfItsOnlySubjectInTheSameRecord) {
    Graphic* line = AddLine(10, 10, 30, 10);
    Graphic* dimension = AddPolyline({{10, 10}, {30, 10}});
    // A plain polyline acts as the dimension once its points carry the link flag; here both points
    // are attached and none is free.
    GraphicVertexAt(dimension, 0)->flags |= VF_LINK;
    GraphicVertexAt(dimension, 1)->flags |= VF_LINK;
    Link(line, dimension);
    SelectOnly({line});
    StartSelect();
    manager_->OfferCommand(57632, true);
    // Only the line was selected. Its dimension goes too, since no other subject is left to hold
    // it.
    EXPECT_TRUE(LiveGraphics().empty());
    EXPECT_EQ(UndoCaption(), "Clear");
    UndoEngineUndo(drawing_);
    // A single undo returns both graphics, which shows that the two deletions share one record.
    EXPECT_EQ(LiveGraphics().size(), 2u);
}

TEST_F(SelectionCommandCasesTest, ReadOnlyGraphicsRefuseDeleteAndReorderWithAMessage) {
    Graphic* line = AddLine(10, 10, 30, 10);
    AddLine(10, 20, 30, 20);
    // The lock is added to the flags already set, so the graphic's other states are kept.
    prGraphicSetFlags(line, prGraphicGetFlags(line) | GF_LOCKED);
    SelectOnly({line});
    StartSelect();
    for (unsigned id : {57632u, 38087u, 38088u, 38081u}) {
        const size_t messages = Messages().size();
        // A refusal still counts as handled, and each attempt adds exactly one message.
        EXPECT_EQ(manager_->OfferCommand(id, true), kResultHandled) << id;
        EXPECT_EQ(Messages().size(), messages + 1) << id;
    }
    EXPECT_EQ(LiveGraphics().size(), 2u);
    // The refused commands must not leave an empty record behind, so there is no caption.
    EXPECT_EQ(UndoCaption(), "");
    EXPECT_EQ(manager_->OfferCommand(38050, false), kResultCommandDisabled) << "asked silently";
}

TEST_F(SelectionCommandCasesTest, SendToBackKeepsTheOrderOfTheMovedGraphicsAndOneUndoRestoresIt) {
    Graphic* g[5];
    for (int i = 0; i < 5; ++i)
        g[i] = AddLine(10, 10 + 10 * i, 30, 10 + 10 * i);
    SelectOnly({g[1], g[3]});
    StartSelect();
    manager_->OfferCommand(38087, true);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 5u);
    // The lines start at y = 10, 20, 30, 40, 50 with 20 and 40 selected. The expected order is 20,
    // 40, 10, 30, 50: the moved lines come first and both parts keep their own order.
    EXPECT_EQ(VerticesOf(live[0])[0].y, 20);
    EXPECT_EQ(VerticesOf(live[1])[0].y, 40);
    EXPECT_EQ(VerticesOf(live[2])[0].y, 10);
    EXPECT_TRUE(Select()->HasFrame()) << "the moved graphics stay selected and framed";
    UndoEngineUndo(drawing_);
    // After the undo the very objects created at the start must stand in their old order, hence
    // the comparison of pointers.
    live = LiveGraphics();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(live[i], g[i]);
}

TEST_F(SelectionCommandCasesTest, BringToFrontLeavesNoSelection) {
    Graphic* a = AddLine(10, 10, 30, 10);
    AddLine(10, 20, 30, 20);
    SelectOnly({a});
    StartSelect();
    manager_->OfferCommand(38088, true);
    // The end of the drawing order is the front, so the moved line is now the last one.
    EXPECT_EQ(VerticesOf(LiveGraphics().back())[0].y, 10);
    // Unlike Send to Back, this command drops the selection, and the frame goes with it.
    EXPECT_FALSE(Select()->HasFrame());
}

TEST_F(SelectionCommandCasesTest, CreateGroupNeedsTwoAndKeepsOrderAndSubjectMarks) {
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* b = AddLine(10, 20, 30, 20);
    Graphic* c = AddLine(10, 30, 30, 30);
    // Lies behind the three lines in the drawing order, so its index afterwards shows where the
    // group was put.
    Graphic* after = AddLine(50, 50, 60, 60);
    Graphic* dimension = AddPolyline({{10, 20}, {30, 20}});
    GraphicVertexAt(dimension, 0)->flags |= VF_LINK;
    Link(b, dimension);
    SelectOnly({a});
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(38050, false), kResultCommandDisabled) << "one graphic";
    // The tool is stopped before the selection is changed and started again afterwards, so that it
    // begins with the new selection.
    manager_->StopAllTools();
    SelectOnly({a, b, c});
    StartSelect();
    ASSERT_EQ(manager_->OfferCommand(38050, false), kResultHandled);
    manager_->OfferCommand(38050, true);
    const std::vector<Graphic*> live = LiveGraphics();
    // Three lines became one group, which leaves the group, the line after it and the dimension.
    ASSERT_EQ(live.size(), 3u);
    Graphic* group = live[0];
    EXPECT_EQ(live[1], after) << "the group stands where the last of them was";
    EXPECT_TRUE(Selected(group));
    EXPECT_TRUE(prGraphicGetFlags(group) & GF_SPECIAL_KIND);
    char name[64] = {};
    GraphicGetInfoString(group, name, sizeof name);
    EXPECT_STREQ(name, "Group_1");
    std::vector<double> ys;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(group, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(group, &cursor, 0, GF_NORMAL)) {
        ys.push_back(VerticesOf(child)[0].y);
        EXPECT_FALSE(Selected(child));
        // Only the line at y = 20 is the subject of a dimension. It has to keep that mark inside
        // the group, and its neighbours must not gain it.
        EXPECT_EQ((prGraphicGetFlags(child) & GF_LINK_SUBJECT) != 0, ys.back() == 20) << ys.back();
    }
    EXPECT_EQ(ys, (std::vector<double>{10, 20, 30}));
    // The next group gets the next number.
    manager_->StopAllTools();
    // These are the last two graphics in the drawing, so the new group ends up at the back of the
    // list.
    SelectOnly({after, dimension});
    StartSelect();
    manager_->OfferCommand(38050, true);
    GraphicGetInfoString(LiveGraphics().back(), name, sizeof name);
    EXPECT_STREQ(name, "Group_2");
}

TEST_F(SelectionCommandCasesTest, ExplodingAGroupGivesItsChildrenBackInOrderAtItsPlace) {
    // Keeps the group away from the start of the list, so that "at its place" is index 1 and not
    // simply the beginning.
    AddLine(0, 0, 5, 5);
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* b = AddLine(10, 20, 30, 20);
    Graphic* last = AddLine(50, 50, 60, 60);
    SelectOnly({a, b});
    StartSelect();
    manager_->OfferCommand(38050, true);
    ASSERT_EQ(LiveGraphics().size(), 3u);
    // No restart is needed in between: the new group is selected, so it can be exploded at once.
    manager_->OfferCommand(38053, true);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(VerticesOf(live[1])[0].y, 10);
    EXPECT_EQ(VerticesOf(live[2])[0].y, 20);
    EXPECT_TRUE(Selected(live[1]) && Selected(live[2]));
    EXPECT_EQ(live[3], last);
    EXPECT_EQ(UndoCaption(), "Explode (Ungroup to graphics)");
}

TEST_F(SelectionCommandCasesTest, AlignLeftAndCenterLineUpEachGraphicWithTheFrame) {
    Graphic* a = AddLine(10, 10, 20, 10);
    Graphic* b = AddLine(14, 20, 40, 20);
    Graphic* c = AddLine(20, 30, 30, 30);
    SelectOnly({a, b, c});
    StartSelect();
    // The frame's left edge is x = 10. The second line, 14 to 40, becomes 10 to 36, and the third,
    // 20 to 30, becomes 10 to 20.
    manager_->OfferCommand(38081, true);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    for (Graphic* g : live)
        EXPECT_EQ(VerticesOf(g)[0].x, 10);
    EXPECT_NE(live[0], a) << "a graphic already in place is replaced as well";
    // Works from the frame left by the first alignment. The first line, now 10 to 20 and 10 wide,
    // moves to 18 to 28 so that its middle is at 23.
    manager_->OfferCommand(38085, true);
    live = LiveGraphics();
    // The frame now spans 10 to 36; each centre is at 23.
    for (Graphic* g : live) {
        const std::vector<Point2> p = VerticesOf(g);
        EXPECT_NEAR((p[0].x + p[1].x) / 2, 23, 1e-9);
    }
    EXPECT_EQ(UndoCaption(), "Align Center");
}

TEST_F(SelectionCommandCasesTest, AfterARotationTheAlignCommandsAreDisabled) {
    AddPolyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    SelectOnly({LiveGraphics()[0]});
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(38081, false), kResultHandled);
    // Seen from the frame's centre (20, 20) the pointer goes from (15, 0) to (10, 10), a turn of
    // 45 degrees.
    Drag(35, 20, 30, 30); // turn by the rotation handle
    for (unsigned id = 38081; id <= 38086; ++id)
        EXPECT_EQ(manager_->OfferCommand(id, false), kResultCommandDisabled) << id;
}

TEST_F(SelectionCommandCasesTest, CreateBlockNamesTheBlockAndInsertsItWhenBlkflagsSaySo) {
    AddLine(10, 10, 30, 10);
    AddLine(10, 20, 30, 20);
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, 1);
    // Has to be set before the command runs. In the table row for the same command, which does not
    // set it, the selected lines vanish and no insert appears.
    TableSetIntVar(AppGetTable(app_, "_SystemDefaults_"), 20732, 0x5);
    StartSelect();
    manager_->OfferCommand(32825, true);
    Table* blocks = BlocksFromDrawing(drawing_);
    EXPECT_NE(BlocksFindBlock(blocks, "Block_1"), 0) << "the automatic name";
    // The two lines have given way to a single graphic that refers to the block.
    ASSERT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(GraphicGetFields(LiveGraphics()[0])->kind, GK_INSERT);
}

TEST_F(SelectionCommandCasesTest, CancellingTheGroupNameChangesNothing) {
    AddLine(10, 10, 30, 10);
    AddLine(10, 20, 30, 20);
    TableSetIntVar(AppGetTable(app_, "_SystemDefaults_"), 20730, 0x2);
    // Makes the shell answer the name dialog with a cancel.
    shell_.dialogAnswer = false;
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, 1);
    StartSelect();
    // The answer is masked because it may carry further result bits besides the handled one.
    EXPECT_EQ(manager_->OfferCommand(38050, true) & kResultHandled, kResultHandled);
    // Both lines are still there and still selected, so the command can be tried again.
    EXPECT_EQ(Describe(), "11:2* 11:2*");
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(SelectionCommandCasesTest, ADimensionOfAnAlignedLineFollowsIt) {
    Graphic* a = AddLine(25, 10, 30, 10);
    // This longer line sets the frame's left edge at x = 10, which gives the shorter one a
    // distance of 15 to travel.
    AddLine(10, 30, 40, 30);
    Graphic* d = AddPolyline({{25, 10}, {30, 10}});
    GraphicVertexAt(d, 0)->flags |= VF_LINK;
    GraphicVertexAt(d, 1)->flags |= VF_LINK;
    Link(a, d);
    const uint32_t id = GraphicGetID(d);
    // The dimension is left out of the selection, so it can move only through its link.
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, g != d);
    StartSelect();
    manager_->OfferCommand(38081, true);
    Graphic* moved = DrawingGetGraphicFromID(drawing_, id);
    ASSERT_NE(moved, nullptr);
    // Both link points follow the line by -15: 25 becomes 10 and 30 becomes 15.
    ExpectVertices(moved, {{10, 10}, {15, 10}});
    EXPECT_EQ(UndoCaption(), "Align Left");
}

} // namespace
} // namespace kdwtest
