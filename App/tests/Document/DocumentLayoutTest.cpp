// The document's grid, page layout and paper outline; the setup wizard of templates and the Drawing
// Setup commands; blocks and drawing data brought in from other drawings; closing while a view
// prints; the Paste update.
#include <QClipboard>
#include <QGuiApplication>

#include <filesystem>
#include <memory>

#include "DocumentTesting.h"
#include "View/FakePrinters.h"
#include "kddb/Block.h"
#include "kddb/Extents.h"
#include "kddb/Insert.h"
#include "kddb/Matrix.h"
#include "kddb/OleGraphic.h"
#include "kddb/Paper.h"
#include "kddb/Render.h"
#include "platform/CompoundFile.h"
#include "platform/RecordingContext.h"
#include "platform/View.h"

namespace {

using kdwtest::DocumentTest;

// The limits are the low and high corner of the drawing's world. The page layout stores the same
// thing as an origin and a size, and the document keeps the two in step.
constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kLimMax = 20486;
constexpr uint16_t kGrids = 20598;

// A view that notes the hints it is sent.
class HintView : public ui::View {
public:
    // Notes the hint and draws nothing. The order is kept, so a test can compare the whole
    // sequence. A view on the stack has to be removed from the document before it goes out of
    // scope.
    void OnUpdate(ui::View*, intptr_t hint, void*) override { hints.push_back(static_cast<int>(hint)); }
    std::vector<int> hints;
};

// No printer at all.
class NoPrinters : public kdwtest::FakePrinters {
public:
    // Reports failure, which sends the document to its built-in paper size.
    bool GetDefaultPrinter(platform::PrinterMode*, platform::PrinterNames*) override { return false; }
};

using DocumentLayout = DocumentTest;

TEST_F(DocumentLayout, ANewDrawingWithoutPaperTakesThePrintersOrTheDefaultOne) {
    // The settings give new drawings no paper.
    platform::ProfileWriteString(folder.File("KDW30.INI"), "Drawing_Defaults", "$PAPERW", "0");
    // Whether a printer is present, and the paper size a new drawing should get then.
    struct Case {
        bool printer;
        int32_t width;
        int32_t height;
    };
    // The fake printer's paper is A4 upright; without printer the paper is 2794 by 2159.
    for (const Case& c : {Case{false, 2794, 2159}, Case{true, 2100, 2970}}) {
        SCOPED_TRACE(c.printer);
        // The object is not handed to anyone, so it works by being alive. It is declared outside
        // the branches to last through NewDoc and the closing of the document.
        std::unique_ptr<kdwtest::FakePrinters> printers;
        if (c.printer)
            printers = std::make_unique<kdwtest::FakePrinters>();
        else
            printers = std::make_unique<NoPrinters>();
        CKD25Doc* doc = NewDoc();
        ASSERT_NE(doc, nullptr);
        int32_t width = 0;
        int32_t height = 0;
        DrawingGetPaperSize(doc->GetDrawing(), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // The layout has its own copy of the paper size, which must agree with the drawing's.
        CPageLayout* layout = doc->GetPageLayout();
        EXPECT_TRUE(layout->IsValid());
        EXPECT_EQ(layout->paperWidth, c.width);
        EXPECT_EQ(layout->paperHeight, c.height);
        doc->OnCloseDocument();
    }
}

TEST_F(DocumentLayout, SetPageLayoutWritesTheDrawingAndRebuildsTheOutline) {
    CKD25Doc* doc = NewDoc();
    HintView view;
    doc->AddView(&view);
    // This is a copy, so the changes below reach the document only through SetPageLayout.
    CPageLayout layout = *doc->GetPageLayout();
    layout.originX = -10;
    layout.originY = 5;
    layout.SetWorldSize(400, 300, true);
    layout.marginLeft = 7;
    // Both passes write the same layout, so the second also shows that writing equal values still
    // rebuilds and redraws.
    for (int display : {0, 1}) {
        SCOPED_TRACE(display);
        doc->SetPageDisplay(display);
        // Changing the display mode can send hints of its own, so the list is emptied after it.
        view.hints.clear();
        doc->SetPageLayout(layout);
        // The outline is redrawn only where it is shown; every view is redrawn.
        EXPECT_EQ(view.hints, display ? std::vector<int>({5, 0}) : std::vector<int>({0}));
    }
    Vertex low{};
    Vertex high{};
    // The limits follow from the layout: the low corner is the origin (-10, 5), and the high
    // corner is the origin plus the size, -10 + 400 = 390 and 5 + 300 = 305.
    ASSERT_NE(TableGetVertexVar(doc->GetVariableTable(), kLimMin, &low), 0);
    ASSERT_NE(TableGetVertexVar(doc->GetVariableTable(), kLimMax, &high), 0);
    EXPECT_DOUBLE_EQ(low.x, -10);
    EXPECT_DOUBLE_EQ(low.y, 5);
    EXPECT_DOUBLE_EQ(high.x, 390);
    EXPECT_DOUBLE_EQ(high.y, 305);
    double margins[4] = {};
    DrawingGetPaperMargins(doc->GetDrawing(), &margins[0], &margins[1], &margins[2], &margins[3]);
    EXPECT_DOUBLE_EQ(margins[0], 7);
    // The outline's first child is the world rectangle.
    Graphic* outline = doc->GetPaperOutline();
    ASSERT_NE(outline, nullptr);
    Graphic* cursor = nullptr;
    Graphic* world = GraphicFirst(outline, &cursor, 0, 0xFFFFFFFFu);
    ASSERT_NE(world, nullptr);
    // The rectangle is checked at two opposite sides, its left edge at the origin's x and its top
    // at 305, so both the origin and the size must have reached the outline.
    Extents* box = GraphicGetExtentsSel(world, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(ExtentsGetX1(box), -10);
    EXPECT_DOUBLE_EQ(ExtentsGetY2(box), 305);
    // The same display mode again redraws nothing.
    view.hints.clear();
    doc->SetPageDisplay(1);
    EXPECT_TRUE(view.hints.empty());
    // The view lives on the stack of this test, so the document must let go of it before the test
    // ends.
    doc->RemoveView(&view);
}

TEST_F(DocumentLayout, LimitsChangedInTheDrawingMoveTheLayout) {
    CKD25Doc* doc = NewDoc();
    Table* variables = doc->GetVariableTable();
    // The document hears of changed variables only while the table tells of them, so this comes
    // before the first limit is set.
    TableSetIsNotifyChanges(variables, 1);
    Vertex corner{};
    corner.flags = VF_DEFAULT;
    corner.x = 20;
    corner.y = 30;
    // The low corner goes first, since the size is taken from the high corner relative to the
    // origin.
    TableSetVertexVar(variables, kLimMin, &corner);
    corner.x = 220;
    corner.y = 130;
    // With the origin at (20, 30), the high corner (220, 130) gives a world of 200 by 100.
    TableSetVertexVar(variables, kLimMax, &corner);
    CPageLayout* layout = doc->GetPageLayout();
    EXPECT_DOUBLE_EQ(layout->originX, 20);
    EXPECT_DOUBLE_EQ(layout->originY, 30);
    EXPECT_DOUBLE_EQ(layout->worldWidth, 200);
    EXPECT_DOUBLE_EQ(layout->worldHeight, 100);
    // A corner below the origin leaves the world size alone.
    corner.x = 10;
    // With x = 10 left of the origin at 20 the width would become -10, so the old width of 200 has
    // to stay.
    TableSetVertexVar(variables, kLimMax, &corner);
    EXPECT_DOUBLE_EQ(doc->GetPageLayout()->worldWidth, 200);
    // Writing the layout does not take the limits back while it writes them.
    CPageLayout changed = *layout;
    changed.originX = 0;
    changed.SetWorldSize(50, 60, true);
    doc->SetPageLayout(changed);
    // The mark that blocks the way back from the limits has to be down again after the write, or
    // later changes in the drawing would not move the layout.
    EXPECT_FALSE(doc->IsWritingPageLayout());
    EXPECT_DOUBLE_EQ(doc->GetPageLayout()->worldWidth, 50);
    EXPECT_DOUBLE_EQ(doc->GetPageLayout()->originX, 0);
}

TEST_F(DocumentLayout, AScaleChangeRebuildsTheOutline) {
    CKD25Doc* doc = NewDoc();
    HintView view;
    doc->AddView(&view);
    Table* variables = doc->GetVariableTable();
    TableSetIsNotifyChanges(variables, 1);
    // The width at the scale the drawing starts with is the measure for the check at the end.
    const double width = doc->GetPageLayout()->worldWidth;
    struct Case {
        int display;
        const char* scale;
        int hint;
    };
    // The outline is redrawn where it is shown; elsewhere only the scroll bars follow (the engine
    // may tell of the change more than once).
    for (const Case& c : {Case{0, "1 : 2", 3}, Case{1, "1 : 4", 5}}) {
        SCOPED_TRACE(c.scale);
        // The mode is set before the list is emptied, so the hints that remain come from the scale
        // alone.
        doc->SetPageDisplay(c.display);
        view.hints.clear();
        TableSetStringVar(variables, 20640, c.scale); // $PSCALE
        // A loop over an empty list would pass without checking anything, so at least one hint is
        // required first.
        ASSERT_FALSE(view.hints.empty());
        for (int hint : view.hints)
            EXPECT_EQ(hint, c.hint);
        // The outline is rebuilt even where it is not shown, so it is ready when the display mode
        // changes.
        EXPECT_NE(doc->GetPaperOutline(), nullptr);
    }
    // The world keeps its size on paper: a quarter of the scale, four times the drawing units.
    EXPECT_NEAR(doc->GetPageLayout()->worldWidth, width * 4, 1e-6);
    doc->RemoveView(&view);
}

TEST_F(DocumentLayout, TheLayoutAndGridComeBackWithTheDrawing) {
    CKD25Doc* doc = NewDoc();
    CPageLayout layout = *doc->GetPageLayout();
    layout.originX = 3;
    layout.originY = 4;
    layout.SetWorldSize(120, 80, true);
    doc->SetPageLayout(layout);
    CGridSettings grid;
    grid.kind = kGridIsometric;
    grid.stepX = 2.5;
    grid.stepY = 2.5;
    // The grid goes straight into the drawing's variables and not through the document's grid
    // object. What the reopened document shows can therefore only come from the file.
    grid.WriteToDrawing(doc->GetDrawing());
    doc->SetIntVar(kGrids, 1);
    const std::string path = folder.File("layout.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    doc->OnCloseDocument();
    CKD25Doc* reopened = OpenDoc(path);
    ASSERT_NE(reopened, nullptr);
    CPageLayout* loaded = reopened->GetPageLayout();
    EXPECT_DOUBLE_EQ(loaded->originX, 3);
    EXPECT_DOUBLE_EQ(loaded->originY, 4);
    EXPECT_DOUBLE_EQ(loaded->worldWidth, 120);
    EXPECT_DOUBLE_EQ(loaded->worldHeight, 80);
    // The outline is not read back by the test; it has to exist because opening builds it from the
    // loaded layout.
    EXPECT_NE(reopened->GetPaperOutline(), nullptr);
    EXPECT_EQ(reopened->GetGrid()->GetSettings().kind, kGridIsometric);
    EXPECT_DOUBLE_EQ(reopened->GetGrid()->GetSettings().stepX, 2.5);
    EXPECT_EQ(reopened->GetGrid()->shown, 1);
}

TEST_F(DocumentLayout, GridSettingsRedrawOnlyAShownGrid) {
    CKD25Doc* doc = NewDoc();
    HintView view;
    doc->AddView(&view);
    CGridSettings settings;
    settings.stepX = 7;
    // The value serves both as the grid's state and as the expected number of hints: none when
    // hidden, one when shown.
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        view.hints.clear();
        // Setting the field directly sends no hint, so the only one counted comes from
        // ApplyGridSettings.
        doc->GetGrid()->shown = shown;
        doc->ApplyGridSettings(settings);
        EXPECT_EQ(view.hints.size(), static_cast<std::size_t>(shown));
        // The new step is kept even when the grid is hidden, so it is right once the grid is
        // shown.
        EXPECT_DOUBLE_EQ(doc->GetGrid()->GetSettings().stepX, 7);
    }
    // $GRIDS changed in the drawing shows or hides the grid.
    TableSetIsNotifyChanges(doc->GetVariableTable(), 1);
    // The loop left the grid shown, so it is hidden first and the change to 1 can be seen.
    doc->GetGrid()->shown = 0;
    doc->SetIntVar(kGrids, 1);
    EXPECT_EQ(doc->GetGrid()->shown, 1);
    doc->SetIntVar(kGrids, 0);
    EXPECT_EQ(doc->GetGrid()->shown, 0);
    doc->RemoveView(&view);
}

// ---- the setup wizard and the Drawing Setup sheet ----

class SetupRunners : public DocumentTest {
protected:
    // The runners are held by the class and refer to local variables of a test, so they are taken
    // away before those documents and any later test could call them.
    void TearDown() override {
        CKD25Doc::SetSetupWizardRunner(nullptr);
        CKD25Doc::SetDrawingSetupRunner(nullptr);
        DocumentTest::TearDown();
    }
    // Saves Normal.kdt, with or without the wizard's entry in its script list.
    void SaveTemplate(bool wizard) {
        SetSysText(20753, folder.Path() + "Template"); // $TEMPLATEPATH
        // The drawing the template is made of comes from no template itself.
        std::filesystem::remove(folder.File("Template/Normal.kdt"));
        CKD25Doc* source = NewDoc();
        AddLine(source, 0, 0, 1, 1);
        // The wizard is asked for by the name of an entry in the script list; its path stays
        // empty.
        if (wizard)
            source->AddScript("SetupWizard", "");
        // This entry is in both kinds of template, so the case without the wizard shows that a
        // script list alone starts nothing.
        source->AddScript("Other", "/x.bas");
        std::filesystem::create_directories(folder.File("Template"));
        ASSERT_TRUE(source->DoSave(folder.File("Template/Normal.kdt"), true));
        // The template is closed after saving, so the new drawing reads it from disk.
        source->OnCloseDocument();
    }
};

TEST_F(SetupRunners, ATemplateThatAsksForTheWizardRunsItOnItsDrawing) {
    for (bool wizard : {true, false}) {
        SCOPED_TRACE(wizard);
        SaveTemplate(wizard);
        int runs = 0;
        Drawing* current = nullptr;
        CKD25Doc* ran = nullptr;
        // The runner is set after the template was saved, so the drawing made for the template is
        // not counted. It notes the active drawing while it runs, because the wizard must work on
        // the new one.
        CKD25Doc::SetSetupWizardRunner([&](CKD25Doc& document) {
            ++runs;
            ran = &document;
            current = app->GetActiveDrawing();
        });
        CKD25Doc* doc = NewDoc();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(std::filesystem::path(doc->TemplatePath()).filename(), "Normal.kdt");
        EXPECT_EQ(runs, wizard ? 1 : 0);
        if (wizard) {
            EXPECT_EQ(ran, doc);
            EXPECT_EQ(current, doc->GetDrawing());
        }
        // The previous current drawing is back (no window is active here).
        EXPECT_EQ(app->GetActiveDrawing(), nullptr);
        // What the wizard and the template do belongs to making the drawing, so the result counts
        // as unchanged.
        EXPECT_FALSE(doc->IsModified());
        // The lambda refers to variables of this pass, so it is removed before they go and before
        // the next template is saved.
        CKD25Doc::SetSetupWizardRunner(nullptr);
        CloseAll();
    }
}

TEST_F(SetupRunners, WithoutTheWizardATemplateThatAsksForItSaysSo) {
    SaveTemplate(true);
    // Messages from saving the template are dropped, so the single message counted below comes
    // from making the drawing. The drawing itself is still made.
    platform::DefaultHeadlessHost().ClearCalls();
    ASSERT_NE(NewDoc(), nullptr);
    ASSERT_EQ(kdwtest::MessageTexts().size(), 1u);
    EXPECT_NE(kdwtest::MessageTexts().front().find("not available yet"), std::string::npos);
}

TEST_F(SetupRunners, DrawingSetupCommandsOpenTheSheetOnTheirPage) {
    CKD25Doc* doc = NewDoc();
    std::vector<unsigned> pages;
    CKD25Doc::SetDrawingSetupRunner([&](CKD25Doc& document, unsigned page) {
        EXPECT_EQ(&document, doc);
        pages.push_back(page);
    });
    // The eight commands have consecutive numbers but their pages do not follow in order: 39239
    // opens page 31820, 39242 opens 31831 and 39246 opens 31800. A new command therefore needs its
    // own entry and cannot be worked out by counting.
    for (unsigned id = 39239; id <= 39246; ++id)
        EXPECT_TRUE(doc->OnCmdMsg(id, 0, nullptr));
    EXPECT_EQ(pages, (std::vector<unsigned>{31820, 31830, 31824, 31831, 31822, 31823, 31821, 31800}));
}

// ---- lists ----

TEST_F(DocumentLayout, SymbolLibraryAndScriptListsChangeTheirEntries) {
    CKD25Doc* doc = NewDoc();
    const TableEntryID library = doc->AddSymbolLibrary("Doors", "/symbols/doors");
    ASSERT_NE(library, 0);
    char text[260] = {};
    EXPECT_NE(doc->SetSymbolLibraryPath(library, "/symbols/new"), 0);
    doc->GetSymbolLibraryPath(library, text, sizeof text);
    EXPECT_STREQ(text, "/symbols/new");
    // The return values differ between the calls: deleting gives 0 on success and -1 for an entry
    // that does not exist, while setting a path gives a value other than 0 on success.
    EXPECT_EQ(doc->DeleteSymbolLibrary(library), 0);
    // For a deleted entry the getter returns 0 and empties the buffer, so the path read before
    // does not stay in it.
    EXPECT_EQ(doc->GetSymbolLibraryPath(library, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    const TableEntryID script = doc->AddScript("Setup", "/a.bas");
    EXPECT_NE(doc->SetScriptPath(script, "/b.bas"), 0);
    doc->GetScriptPath(script, text, sizeof text);
    EXPECT_STREQ(text, "/b.bas");
    EXPECT_EQ(doc->DeleteScript(script), 0);
    EXPECT_EQ(doc->GetScriptName(script, text, sizeof text), 0);
    EXPECT_EQ(doc->DeleteScript(0), -1);
}

// ---- graphics from other drawings ----

using DocumentExchange = DocumentTest;

TEST_F(DocumentExchange, ABlockOfAnotherDrawingIsCopiedAndInserted) {
    CKD25Doc* source = NewDoc();
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    Table* sourceBlocks = BlocksFromDrawing(source->GetDrawing());
    ASSERT_NE(BlocksAddBlock(sourceBlocks, "Door", block), 0);
    // The two lines span 0 to 4 in x and 0 to 2 in y, so the middle is (2, 1), the base point
    // expected of the copy.
    AddLineTo(block, 0, 0, 4, 0);
    AddLineTo(block, 4, 0, 4, 2);
    CKD25Doc* target = NewDoc();
    // No block of that name: nothing.
    EXPECT_FALSE(target->CopyBlockFromDrawing(source->GetDrawing(), "Window"));
    EXPECT_EQ(target->InsertBlockFromDrawing(nullptr, source->GetDrawing(), "Window"), nullptr);
    // A name that is not found must leave the target untouched, without an empty block or a
    // modified mark.
    EXPECT_FALSE(target->IsModified());
    ASSERT_TRUE(target->CopyBlockFromDrawing(source->GetDrawing(), "Door"));
    EXPECT_TRUE(target->IsModified());
    Table* blocks = BlocksFromDrawing(target->GetDrawing());
    const TableEntryID id = BlocksFindBlock(blocks, "Door");
    ASSERT_NE(id, 0);
    Graphic* copied = BlockGetGraphic(blocks, id);
    ASSERT_NE(copied, nullptr);
    // The target needs a graphic of its own; a shared one would tie the two drawings together.
    EXPECT_NE(copied, block);
    EXPECT_EQ(GraphicCount(copied, 0, GF_NORMAL), 2u);
    // Its base point is the middle of its extents.
    Vertex* base = BlockGetBasePoint(blocks, id);
    ASSERT_NE(base, nullptr);
    EXPECT_DOUBLE_EQ(base->x, 2);
    EXPECT_DOUBLE_EQ(base->y, 1);
    // Inserted by a matrix into the root.
    Vertex offset{};
    offset.x = 10;
    Matrix* matrix = MatrixOffset(nullptr, &offset);
    Graphic* insertion = target->InsertBlockFromDrawing(matrix, source->GetDrawing(), "Door");
    // The test made the matrix and disposes of it itself; the insertion is still used afterwards.
    MatrixDispose(&matrix);
    ASSERT_NE(insertion, nullptr);
    // The insertion refers to the block copied earlier, so a second use of the same name does not
    // bring in a second block.
    EXPECT_EQ(InsertGetBlockID(insertion), id);
    EXPECT_EQ(InsertGetFlags(insertion), 0);
    Graphic* cursor = nullptr;
    EXPECT_EQ(GraphicLast(target->GetRootGraphic(), &cursor, 0, GF_NORMAL), insertion);
    // A block of the drawing itself is not copied, and still inserted.
    const std::size_t before = GraphicCount(BlockGetGraphic(sourceBlocks, BlocksFindBlock(sourceBlocks, "Door")), 0,
                                            GF_NORMAL);
    Graphic* own = source->InsertBlockFromDrawing(nullptr, source->GetDrawing(), "Door");
    ASSERT_NE(own, nullptr);
    // Block and line count are the same as before, so inserting from the drawing itself neither
    // replaced the block nor added to it.
    EXPECT_EQ(BlockGetGraphic(sourceBlocks, BlocksFindBlock(sourceBlocks, "Door")), block);
    EXPECT_EQ(GraphicCount(block, 0, GF_NORMAL), before);
}

TEST_F(DocumentExchange, DrawingDataComesInAsAGroupScaledAboutItsBase) {
    CKD25Doc* source = NewDoc();
    AddLine(source, 1, 1, 3, 2);
    const std::string path = folder.File("data.kdw");
    ASSERT_TRUE(source->DoSave(path, true));
    std::unique_ptr<platform::CompoundFile> file;
    // The file stays open for the whole test and is read once for each scale, so reading must not
    // depend on where the last read stopped.
    ASSERT_EQ(platform::CompoundFile::Open(path, true, &file), platform::kStorageOk);
    CKD25Doc* target = NewDoc();
    struct Case {
        double scale;
        std::vector<double> points;
    };
    // Scaling by 2 about (1, 1) leaves the first end where it is and moves (3, 2) to 1 + 2 * 2 = 5
    // and 1 + 1 * 2 = 3.
    const Case cases[] = {{1.0, {1, 1, 3, 2}}, {2.0, {1, 1, 5, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Vertex base{};
        base.flags = VF_DEFAULT;
        base.x = 1;
        base.y = 1;
        Graphic* group = target->ReadGraphicsFromStorage(file->Root(), c.scale, &base);
        ASSERT_NE(group, nullptr);
        Graphic* cursor = nullptr;
        EXPECT_EQ(GraphicLast(target->GetRootGraphic(), &cursor, 0, GF_NORMAL), group);
        std::vector<double> points;
        Graphic* lines = nullptr;
        // The lines lie inside the group and not directly in the root, so the test walks the group
        // and collects the ends itself.
        for (Graphic* g = GraphicFirst(group, &lines, 0, GF_NORMAL); g != nullptr;
             g = GraphicNext(group, &lines, 0, GF_NORMAL)) {
            Vertex* vc = nullptr;
            for (Vertex* v = GraphicVertexFirst(g, &vc, 0, 0); v != nullptr; v = GraphicVertexNext(g, &vc, 0, 0)) {
                points.push_back(v->x);
                points.push_back(v->y);
            }
        }
        // This stops the test when the counts differ, so the loop below cannot read past the
        // shorter list.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], c.points[i], 1e-9) << i;
    }
    // A storage without drawing data brings nothing.
    std::unique_ptr<platform::CompoundFile> empty;
    ASSERT_EQ(platform::CompoundFile::CreateInMemory(&empty), platform::kStorageOk);
    EXPECT_EQ(target->ReadGraphicsFromStorage(empty->Root(), 1.0, nullptr), nullptr);
}

TEST_F(DocumentExchange, AGraphicIsDrawnOnAContextAsVectorsOrAsABitmap) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 10, 10);
    platform::RecordingContext dc;
    const KddbSize size{100, 100};
    EXPECT_TRUE(doc->DrawGraphicToDC(doc->GetRootGraphic(), &dc, &size, true));
    EXPECT_FALSE(dc.Calls().empty());
    // Without a graphic, or with a group that holds nothing, there is nothing to scale to the
    // given size, and the call answers false.
    EXPECT_FALSE(doc->DrawGraphicToDC(nullptr, &dc, &size, true));
    Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 0);
    // The root takes the empty group in, so it belongs to the drawing from here on.
    GraphicAdd(doc->GetRootGraphic(), empty);
    EXPECT_FALSE(doc->DrawGraphicToDC(empty, &dc, &size, true));
}

TEST_F(DocumentExchange, AWaitingOleGraphicIsClaimedByItsKey) {
    CKD25Doc* doc = NewDoc();
    // This is the address of the list's head pointer, so the head can change while entries are
    // linked in and claimed.
    Graphic** head = DrawingGetOleWaitingList(doc->GetDrawing());
    ASSERT_NE(head, nullptr);
    Graphic* first = GraphicNewEx(GK_OLE, nullptr, 1);
    Graphic* second = GraphicNewEx(GK_OLE, nullptr, 1);
    GraphicAdd(doc->GetRootGraphic(), first);
    GraphicAdd(doc->GetRootGraphic(), second);
    // Each graphic waits in the list under its key, here 1 and 2.
    ASSERT_NE(OleGraphicFilterConstruct(first, head, 1), 0);
    ASSERT_NE(OleGraphicFilterConstruct(second, head, 2), 0);
    // An unknown key gives null and leaves the list as it is, since both graphics can still be
    // claimed afterwards.
    EXPECT_EQ(doc->ClaimOleGraphic(3), nullptr);
    EXPECT_EQ(doc->ClaimOleGraphic(1), first);
    // Claiming takes the graphic out of the list and clears its key and link, so the same key
    // finds nothing the second time.
    EXPECT_EQ(OleGraphicGetData(first)->itemNumber, 0u);
    EXPECT_EQ(OleGraphicGetData(first)->next, nullptr);
    EXPECT_EQ(doc->ClaimOleGraphic(1), nullptr);
    EXPECT_EQ(doc->ClaimOleGraphic(2), second);
    EXPECT_EQ(*head, nullptr);
}

} // namespace

namespace {

using DocumentClosing = kdwtest::DocumentTest;

TEST_F(DocumentClosing, AFrameDoesNotCloseWhileAViewPrints) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    // Forbidding the application to close stands in for a view that is printing.
    app->AllowClosing(false);
    platform::DefaultHeadlessHost().ClearCalls();
    EXPECT_FALSE(doc->CanCloseFrame(nullptr));
    // The refused close is remembered, which tells it apart from a close the user cancelled.
    EXPECT_TRUE(doc->IsCloseDeferred());
    // Nothing was asked meanwhile.
    EXPECT_TRUE(platform::DefaultHeadlessHost().CallsNamed("MessageBox").empty());
    app->AllowClosing(true);
    // The mark is cleared by hand, so the check after Cancel shows that cancelling does not set it
    // again.
    doc->ClearCloseDeferred();
    // Afterwards the changed drawing asks; Cancel keeps it open.
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdCancel);
    EXPECT_FALSE(doc->CanCloseFrame(nullptr));
    EXPECT_FALSE(doc->IsCloseDeferred());
    // Answering No gives up the changes, and the frame may close.
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo);
    EXPECT_TRUE(doc->CanCloseFrame(nullptr));
}

} // namespace

namespace {

using DocumentCommands = kdwtest::DocumentTest;

TEST_F(DocumentCommands, PasteIsEnabledWhenTheClipboardHoldsText) {
    CKD25Doc* doc = NewDoc();
    struct Case {
        const char* text;
        bool enabled;
    };
    for (const Case& c : {Case{"Stair", true}, Case{"", false}}) {
        SCOPED_TRACE(c.text);
        // The text goes through the real clipboard of the application, which the update handler
        // asks.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
        // Each case gets a new state object, so the result of the first cannot carry over to the
        // second.
        ui::CmdUI state(57637);
        // The update counts as handled in both cases; whether Paste is available is told only by
        // the state object.
        EXPECT_TRUE(doc->OnCmdMsg(57637, ui::kCnUpdateCommandUI, &state));
        EXPECT_EQ(state.IsEnabled(), c.enabled);
    }
    // The clipboard is shared by the whole process, so it is emptied for the tests that follow.
    QGuiApplication::clipboard()->clear();
}

} // namespace
