// Properties from the view: the entity property sheet on the selection (OK replaces the selected
// graphics by their edited copies as one step) or on the default property tree (Cancel gives the
// tree back as it was), and the loop over the sheet's end codes that switch and delete trees.
#include <QComboBox>

#include <cstring>
#include <tuple>

#include "ViewCommandsTesting.h"
#include "Tools/Edit/PropertyTrees.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"

namespace kdwtest {
namespace {

using ui::testing::Click;

// Opens the property sheet through command 38008 and checks what each way of ending it leaves
// behind. A test first queues a callback for each sheet it expects; Send then runs the command,
// and the callbacks edit and end the sheets before it returns. With a selection the sheet works on
// copies that OK puts in place of the originals, while without one it works directly on the
// drawing's default tree. Special end codes make the command open the sheet again, so those tests
// queue several callbacks for one Send. Trees are followed by their table ids, because a deleted
// tree's pointer can no longer be used.
class ViewPropertiesTest : public ViewCommandsTest {
protected:
    // A dialog of another class is reported here, before a callback works with it.
    static CGraphicPropertySheet& SheetOf(ui::Dialog& dialog) {
        auto* sheet = dynamic_cast<CGraphicPropertySheet*>(&dialog);
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }
    using ChildState = std::tuple<uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, uint32_t, std::string>;
    // Takes the children's values rather than their pointers, so two snapshots can be equal even
    // if a child was replaced by a restored one. The full mask visits children whatever their
    // flags, and the order counts in a comparison.
    static std::vector<ChildState> States(Graphic* tree) {
        std::vector<ChildState> states;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu); g != nullptr;
             g = GraphicNext(tree, &cursor, 0, 0xFFFFFFFFu)) {
            // Starts empty, so a child without an info string adds an empty text and not leftover
            // bytes.
            char info[256] = "";
            GraphicGetInfoString(g, info, sizeof info);
            states.emplace_back(GraphicGetFields(g)->kind, GraphicGetID(g), GraphicGetPenColor(g), GraphicGetLayer(g),
                                GraphicGetPenStyle(g), prGraphicGetFlags(g), info);
        }
        return states;
    }
    Table* Trees() const { return DrawingGetTable(TheDrawing(), "_PropertyTrees_"); }
    // An id of 0 means that the tree is not in the drawing's table; later checks rely on that to
    // spot a stray default tree.
    TableEntryID IdOf(Graphic* tree) const { return PropertyTreeGetIDFromGraphic(TheDrawing(), tree); }
    // Another tree of the tree's property style, under its own entry name.
    TableEntryID AddTreeLike(Graphic* tree, const char* name) {
        Graphic* copy = GraphicCopyEx(tree, nullptr, 0, 7);
        const GraphicFields* source = GraphicGetFields(tree);
        GraphicFields* fields = GraphicGetFields(copy);
        // When the copy comes without the data block, it gets one of its own with the same bytes.
        // Sharing the source's pointer would tie the two trees together.
        if (fields->data == nullptr && source->data != nullptr) {
            fields->data = KDDBNew(source->dataSize);
            std::memcpy(fields->data, source->data, source->dataSize);
            fields->dataSize = source->dataSize;
        }
        // The result is the id of the new entry, which the end codes and TreeOf() work with.
        return BlocksAddBlock(Trees(), name, copy);
    }
    // Null once the entry has been deleted, which is how the tests see that a tree is gone.
    Graphic* TreeOf(TableEntryID id) const { return static_cast<Graphic*>(TableEntryGetData(Trees(), id)); }
};

// Changes every normal child while the sheet is open. Cancel must undo that, and OK must keep it;
// neither adds an undo step.
TEST_F(ViewPropertiesTest, WithNothingSelectedTheDefaultTreeIsEditedAndCancelRestoresItsChildren) {
    AddLine(10, 10, 60, 10);
    Settled();
    Graphic* tree = DrawingGetDefaultTree(TheDrawing());
    ASSERT_NE(tree, nullptr);
    const std::vector<ChildState> before = States(tree);
    // With no children the comparison after Cancel would hold without proving anything.
    ASSERT_FALSE(before.empty());
    // Only queued here; it runs while Send(38008) below has the sheet open.
    runner.ExpectDialog([&](ui::Dialog& dialog) {
        CGraphicPropertySheet& sheet = SheetOf(dialog);
        // The root is the default tree itself and not a copy, so Cancel has to restore what was
        // written.
        EXPECT_EQ(sheet.GetRoot(), tree);
        // The pages write to the tree as they go.
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(tree, &cursor, 0, GF_NORMAL); g != nullptr; g = GraphicNext(tree, &cursor, 0, GF_NORMAL)) {
            GraphicSetPenColor(g, 0x123456);
            GraphicSetInfoString(g, "changed");
        }
        Click(sheet, static_cast<int>(ui::kIdCancel));
    });
    Send(38008);
    // The tree must remain the same object, with only its children's values put back.
    EXPECT_EQ(DrawingGetDefaultTree(TheDrawing()), tree);
    EXPECT_EQ(States(tree), before);
    EXPECT_EQ(UndoCaption(), "");

    // OK keeps what the sheet did.
    runner.ExpectDialog([&](ui::Dialog& dialog) {
        CGraphicPropertySheet& sheet = SheetOf(dialog);
        Graphic* cursor = nullptr;
        GraphicSetPenColor(GraphicFirst(tree, &cursor, 0, GF_NORMAL), 0x00FF00);
        Click(sheet, static_cast<int>(ui::kIdOk));
    });
    Send(38008);
    Graphic* cursor = nullptr;
    EXPECT_EQ(GraphicGetPenColor(GraphicFirst(tree, &cursor, 0, GF_NORMAL)), 0x00FF00u);
    EXPECT_EQ(UndoCaption(), "");
}

// Two lines are selected and a circle is not, so the test also shows that an unselected graphic
// stays in place.
TEST_F(ViewPropertiesTest, OkWithTwoSelectedGraphicsIsOneModifyStep) {
    Graphic* a = AddLine(10, 10, 60, 10, 0x0000FF);
    Graphic* b = AddLine(10, 30, 60, 30, 0xFF0000);
    AddCircle(100, 50, 10);
    Settled();
    Select({a, b});
    runner.ExpectDialog([&](ui::Dialog& dialog) {
        CGraphicPropertySheet& sheet = SheetOf(dialog);
        EXPECT_NE(sheet.GetRoot(), Root()) << "the sheet edits copies";
        ChoosePenColour(sheet, 0x00FF00);
        // The colour has been chosen in the sheet, yet the original keeps its own until OK.
        EXPECT_EQ(GraphicGetPenColor(a), 0x0000FFu);
        Click(sheet, static_cast<int>(ui::kIdOk));
    });
    Send(38008);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    // The originals have left the drawing but still exist for Undo, which is why a can be read
    // below.
    EXPECT_FALSE(Live(a));
    EXPECT_FALSE(Live(b));
    EXPECT_EQ(GraphicGetPenColor(live[0]), 0x00FF00u);
    EXPECT_EQ(GraphicGetPenColor(live[1]), 0x00FF00u);
    EXPECT_EQ(GraphicGetID(live[0]), GraphicGetID(a)) << "the edited copy takes the place and identity";
    EXPECT_EQ(Describe(), "11* 11* 2");
    EXPECT_EQ(UndoCaption(), "Modify");
    EXPECT_TRUE(doc->IsModified());
    // One Undo brings back both lines, which proves that the two replacements were a single step.
    ASSERT_EQ(UndoEngineUndo(TheDrawing()), 1);
    live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    // The same objects return, not new copies with equal values.
    EXPECT_EQ(live[0], a);
    EXPECT_EQ(live[1], b);
    EXPECT_EQ(GraphicGetPenColor(a), 0x0000FFu);
    EXPECT_EQ(GraphicGetPenColor(b), 0xFF0000u);

    // Cancel leaves the selection alone and records nothing.
    UndoEngineRedo(TheDrawing());
    // Redo has put the edited copies back, so the list must be read again before it serves as the
    // reference for Cancel.
    live = LiveGraphics();
    runner.ExpectDialog([&](ui::Dialog& dialog) { Click(SheetOf(dialog), static_cast<int>(ui::kIdCancel)); });
    const std::string caption = UndoCaption();
    Send(38008);
    EXPECT_EQ(LiveGraphics(), live);
    EXPECT_EQ(UndoCaption(), caption);
}

// Each graphic remembers the page that last changed it. If both name the pen page the sheet opens
// there; if they differ, or one has 0, it opens on the first page.
TEST_F(ViewPropertiesTest, TheSheetOpensOnThePageThatLastChangedEveryEditedGraphic) {
    Graphic* a = AddLine(10, 10, 60, 10);
    Graphic* b = AddLine(10, 30, 60, 30);
    Settled();
    Select({a, b});
    for (const auto& [pageA, pageB, opensOnPen] : {std::tuple{kIdPenPage, kIdPenPage, true},
                                                   std::tuple{kIdPenPage, kIdBrushPage, false},
                                                   std::tuple{kIdPenPage, 0u, false}}) {
        GraphicSetLastPage(a, static_cast<uint16_t>(pageA));
        GraphicSetLastPage(b, static_cast<uint16_t>(pageB));
        // A structured binding cannot be captured directly before C++20, so its value is copied
        // into a capture of the same name.
        runner.ExpectDialog([&, opensOnPen = opensOnPen](ui::Dialog& dialog) {
            CGraphicPropertySheet& sheet = SheetOf(dialog);
            // Found by its id, so the test does not depend on the order of the pages.
            const int pen = sheet.GetPageIndex(sheet.FindPage(static_cast<uint16_t>(kIdPenPage)));
            EXPECT_EQ(sheet.GetActiveIndex(), opensOnPen ? pen : 0);
            Click(sheet, static_cast<int>(ui::kIdCancel));
        });
        Send(38008);
    }
}

// One Send runs through five sheets, each ending with a code that decides which tree the next one
// shows.
TEST_F(ViewPropertiesTest, EndCodesSwitchAndDeleteTreesButNeverTheLastOfAStyle) {
    Settled();
    Graphic* first = DrawingGetDefaultTree(TheDrawing());
    ASSERT_NE(first, nullptr);
    const TableEntryID firstId = IdOf(first);
    const std::string style = PropertyTreeStyleName(TheDrawing(), firstId);
    ASSERT_FALSE(style.empty());
    const TableEntryID secondId = AddTreeLike(first, "Second Lines");
    ASSERT_NE(secondId, 0);
    Graphic* second = TreeOf(secondId);
    Table* styles = DrawingGetTable(TheDrawing(), "_PropertyStyles_");
    // Looks up the name of the tree recorded for the style on every call, so it shows the state at
    // that moment.
    auto styleTree = [&] {
        return std::string(static_cast<const char*>(TableEntryGetData(styles, PropertyStyleGetID(TheDrawing(), style.c_str()))));
    };
    // Each sheet that opens: the tree it must edit and the code it ends with.
    std::vector<std::pair<Graphic*, int>> sheets = {
        {first, 1000 + secondId},       // switch to the second tree
        {second, 2000 + secondId},      // delete it: the first is its style's tree again
        {first, 2000 + firstId},        // the last tree of the style: refused with a beep
        {first, 1000},                  // the newest tree
        {nullptr, 3000 + firstId},      // switch and close
    };
    size_t opened = 0;
    std::vector<std::string> defaults;
    // All callbacks are queued before the command is sent, because it opens the sheets one after
    // another without returning.
    for (size_t i = 0; i < sheets.size(); ++i) {
        // i is captured by value, since the loop is over by the time the callback runs; the other
        // variables live until the end of the test.
        runner.ExpectDialog([&, i](ui::Dialog& dialog) {
            CGraphicPropertySheet& sheet = SheetOf(dialog);
            if (sheets[i].first != nullptr) {
                EXPECT_EQ(sheet.GetRoot(), sheets[i].first) << "sheet " << i;
            }
            // Noted before this sheet ends, so entry i shows the effect of the code before it:
            // defaults[1] is the result of the switch made by sheet 0.
            defaults.push_back(styleTree());
            ++opened;
            // The code is a base plus a tree id. For id 7, 1007 switches to that tree, 2007
            // deletes it and 3007 switches to it and closes.
            sheet.EndDialog(sheets[i].second);
        });
    }
    Send(38008);
    // All five were used, so the refused deletion did not end the loop.
    EXPECT_EQ(opened, sheets.size());
    EXPECT_EQ(TreeOf(secondId), nullptr) << "the second tree is gone";
    EXPECT_EQ(TreeOf(firstId), first) << "the last tree of its style stays";
    EXPECT_EQ(DrawingGetDefaultTree(TheDrawing()), first);
    ASSERT_EQ(defaults.size(), 5u);
    EXPECT_EQ(defaults[1], "Second Lines");
    // The one beep belongs to the refused deletion of the style's last tree; the successful one is
    // silent.
    EXPECT_EQ(Beeps().size(), 1u);
}

// Deletes the default tree while the Single Line tool is running, then ends the tool and starts it
// again.
TEST_F(ViewPropertiesTest, DeletingTheTreeTheCurrentToolUsesLeavesTheToolSound) {
    Settled();
    ASSERT_EQ(CurrentTool(), 32798);
    Graphic* tree = DrawingGetDefaultTree(TheDrawing());
    const TableEntryID id = IdOf(tree);
    // A second tree of the style is needed, because the last one cannot be deleted.
    Graphic* tree2 = TreeOf(AddTreeLike(tree, "Other Lines"));
    runner.ExpectDialog([&](ui::Dialog& dialog) { SheetOf(dialog).EndDialog(2000 + id); });
    // After the deletion the sheet opens again, and this Cancel ends the loop.
    runner.ExpectDialog([&](ui::Dialog& dialog) { Click(SheetOf(dialog), static_cast<int>(ui::kIdCancel)); });
    Send(38008);
    EXPECT_EQ(TreeOf(id), nullptr);
    Graphic* now = DrawingGetDefaultTree(TheDrawing());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(IdOf(now), 0) << "the default tree is one of the drawing's trees";
    // The tool ends and starts again on the style's remaining tree.
    app->StopAllTools();
    now = DrawingGetDefaultTree(TheDrawing());
    // With no tool running there may be no default tree, but one that is set must be in the table.
    EXPECT_TRUE(now == nullptr || IdOf(now) != 0);
    app->OnIdle(0);
    EXPECT_EQ(CurrentTool(), 32798);
    now = DrawingGetDefaultTree(TheDrawing());
    ASSERT_NE(now, nullptr);
    // Styles are compared, because what matters is that the tool found a tree of the same style.
    EXPECT_EQ(PropertyTreeStyleName(TheDrawing(), IdOf(now)), PropertyTreeStyleName(TheDrawing(), IdOf(tree2)));
}

// Here the deleted tree is not the one the tool works on but the one it took note of at its start,
// to restore later.
TEST_F(ViewPropertiesTest, DeletingTheTreeTheCurrentToolGivesBackAtItsEndLeavesAValidDefault) {
    Settled();
    Graphic* tree = DrawingGetDefaultTree(TheDrawing());
    // The drawing's default tree is another tree of the style when the tool starts.
    app->StopAllTools();
    const TableEntryID savedId = AddTreeLike(tree, "Saved Lines");
    // Set while no tool is running, so that the idle call below starts the tool with this tree as
    // the default to give back.
    ASSERT_NE(SetDefaultPropertyTree(TheDrawing(), savedId), nullptr);
    app->OnIdle(0);
    ASSERT_EQ(CurrentTool(), 32798);
    // The id is that of the saved tree, so the deletion happens while the tool still has it to
    // give back.
    runner.ExpectDialog([&](ui::Dialog& dialog) { SheetOf(dialog).EndDialog(2000 + savedId); });
    runner.ExpectDialog([&](ui::Dialog& dialog) { Click(SheetOf(dialog), static_cast<int>(ui::kIdCancel)); });
    Send(38008);
    ASSERT_EQ(TreeOf(savedId), nullptr);
    // Ending the tool is the moment when it gives back the default tree, so the checks come after
    // it.
    app->StopAllTools();
    Graphic* now = DrawingGetDefaultTree(TheDrawing());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(IdOf(now), 0) << "the tool gave back a tree of the drawing, not the deleted one";
}

} // namespace
} // namespace kdwtest
