// The drawing document's services: variables, the symbol-library and script lists, named views,
// sizes in hundredths of a millimetre, the text of a one-text drawing; and what survives a save:
// layers, property styles and the view window; foreign files through the engine's filters; Save All
// and Close All.
#include <filesystem>

#include "DocumentTesting.h"
#include "Resources/ResourceIds.h"
#include "kddb/Extents.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Units.h"
#include "platform/CompoundFile.h"
#include "platform/GlobalMemory.h"
#include "platform/UiIds.h"
#include "platform/View.h"

namespace {

using kdwtest::DocumentTest;

// Drives the drawing document through its own calls and through menu commands, then checks what
// comes back. Most tests make a document with NewDoc, change it through the engine or the
// document's services, and read the result from the document, its tables or a file in the
// fixture's folder. Questions are answered by a headless host, so an answer has to be queued
// before the command that asks for it, and a test that counts messages first clears the recorded
// calls. DocumentServices and DocumentWindows are two names for the same fixture; they only sort
// the tests into suites.
constexpr uint16_t kVpXMin = 20582;
constexpr uint16_t kVpXMax = 20583;
constexpr uint16_t kVpYMin = 20584;
constexpr uint16_t kVpYMax = 20585;

using DocumentServices = DocumentTest;

// Takes a script entry through its whole life: add, read, change, delete. The second case passes a
// null text, which must be stored as an empty string and still give a valid entry that can be
// changed later.
TEST_F(DocumentServices, NamedStringListsKeepTheirTexts) {
    CKD25Doc* doc = NewDoc();
    struct Case {
        const char* name;
        const char* text;
        const char* stored;
    };
    const Case cases[] = {{"Setup", "/scripts/setup.bas", "/scripts/setup.bas"}, {"Empty", nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableEntryID id = doc->AddScript(c.name, c.text);
        ASSERT_NE(id, 0);
        // The buffer is filled with something else before it is read into, here and in the reads
        // below, so a call that leaves it untouched cannot pass for one that wrote the right text.
        char buffer[260] = "x";
        EXPECT_GT(doc->GetScriptName(id, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, c.name);
        doc->GetScriptPath(id, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.stored);
        EXPECT_NE(CKD25Doc::SetNamedStringText(doc->GetScriptTable(), id, "/other.bas"), 0);
        doc->GetScriptPath(id, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "/other.bas");
        // Delete reports success with 0, whereas SetNamedStringText above reports it with a
        // non-zero value.
        EXPECT_EQ(CKD25Doc::DeleteNamedStringEntry(doc->GetScriptTable(), id), 0);
        EXPECT_EQ(doc->GetScriptName(id, buffer, sizeof buffer), 0);
        // The buffer held "/other.bas" until now, so a failed lookup must clear it and not just
        // return 0.
        EXPECT_STREQ(buffer, "");
    }
    // Symbol libraries are kept by the same static named-string functions as scripts, only in
    // another table, so a change to those functions affects both lists.
    const TableEntryID library = doc->AddSymbolLibrary("Doors", "/symbols/doors");
    char folder[260] = {};
    CKD25Doc::GetNamedStringText(doc->GetSymbolLibraryTable(), library, folder, sizeof folder);
    EXPECT_STREQ(folder, "/symbols/doors");
    // Without a table nothing happens.
    EXPECT_EQ(CKD25Doc::AddNamedStringEntry(nullptr, "x", "y"), 0);
    EXPECT_EQ(CKD25Doc::GetScriptTable(nullptr), nullptr);
}

TEST_F(DocumentServices, NamedViewsAndVariables) {
    CKD25Doc* doc = NewDoc();
    Extents* box = ExtentsNewEx();
    ExtentsSet(box, 0, 0, 0, 10, 20, 0);
    const TableEntryID view = doc->NewView("Detail", box);
    // The box is disposed before the view is read back, so the Y2 of 20 expected below also shows
    // that the view does not depend on the caller's extents.
    ExtentsDispose(&box);
    ASSERT_NE(view, 0);
    char name[64] = {};
    EXPECT_GT(doc->GetViewName(view, name, sizeof name), 0);
    EXPECT_STREQ(name, "Detail");
    Extents* stored = doc->GetViewExtents(view);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(ExtentsGetY2(stored), 20);
    doc->DeleteView(view);
    EXPECT_EQ(doc->GetViewName(view, name, sizeof name), 0);
    int32_t thumbnail = 0;
    EXPECT_NE(doc->SetIntVar(20644, 1), 0);
    EXPECT_NE(doc->GetIntVar(20644, &thumbnail), 0);
    EXPECT_EQ(thumbnail, 1);
    EXPECT_NE(doc->FindVariableEntryData("$THUMBNAIL"), nullptr);
    EXPECT_EQ(doc->FindVariableEntryData("$NOSUCHVARIABLE"), nullptr);
    // The drawing's extents take in its graphics.
    AddLine(doc, 1, 2, 5, 9);
    Extents* extents = doc->GetDrawingExtents();
    ASSERT_NE(extents, nullptr);
    // The line runs from (1, 2) to (5, 9), so the right edge of the extents is 5.
    EXPECT_DOUBLE_EQ(ExtentsGetX2(extents), 5);
}

TEST_F(DocumentServices, SizesInHundredthsOfAMillimetre) {
    CKD25Doc* doc = NewDoc();
    const double millimetres = UnitsGetLinearUnitInMm(doc->GetVariableTable());
    ASSERT_GT(millimetres, 0);
    int32_t cx = 0;
    int32_t cy = 0;
    // A size has no direction, so the sign of -3 is dropped. With a unit of 10 mm, for example, 2
    // becomes 2 * 10 * 100 = 2000 and -3 becomes 3000.
    doc->WorldSizeToHimetric(2, -3, &cx, &cy);
    EXPECT_EQ(cx, static_cast<int32_t>(2 * millimetres * 100));
    EXPECT_EQ(cy, static_cast<int32_t>(3 * millimetres * 100));
    doc->WorldSizeToHimetric(1e12, 1, &cx, &cy);
    // 1e12 units lie far beyond an int32_t, so the result is held at a ceiling, 10 below the
    // largest value of 2147483647, and does not overflow.
    EXPECT_EQ(cx, 2147483637);
    double dx = 0;
    double dy = 0;
    // The cast drops any fraction of a hundredth, and the tolerance of 1e-6 leaves almost no room
    // for that loss. The check therefore needs a default unit in which 4 units come to a whole
    // number of hundredths, as 4 * 10 * 100 = 4000 would.
    doc->HimetricToWorldSize(static_cast<int32_t>(4 * millimetres * 100), 0, &dx, &dy);
    EXPECT_NEAR(dx, 4, 1e-6);
    Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(doc->GetRootGraphic(), empty);
    EXPECT_FALSE(doc->GetGraphicHimetricSize(empty, &cx, &cy));
    // cx still held 2147483637 from the check above, so a graphic without a size must have its
    // outputs set to zero as well as return false.
    EXPECT_EQ(cx, 0);
    Graphic* line = AddLine(doc, 0, 0, 1, 2);
    EXPECT_TRUE(doc->GetGraphicHimetricSize(line, &cx, &cy));
    EXPECT_EQ(cy, static_cast<int32_t>(2 * millimetres * 100));
}

// Text is offered only while the drawing consists of a single text: the empty drawing gives 0, one
// text gives a block, and adding a line beside it gives 0 again.
TEST_F(DocumentServices, ADrawingOfOneTextOffersItsText) {
    CKD25Doc* doc = NewDoc();
    EXPECT_EQ(doc->GetTextData(), 0u);
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    Vertex origin{};
    TextSetVWHAEx(text, &origin, 0, 1, 0, "Door 2");
    GraphicAdd(doc->GetRootGraphic(), text);
    const platform::GlobalHandle block = doc->GetTextData();
    ASSERT_NE(block, 0u);
    EXPECT_STREQ(static_cast<const char*>(platform::GlobalMemLock(block)), "Door 2");
    platform::GlobalMemUnlock(block);
    // The block belongs to the caller, who unlocks it and then frees it. The string is compared
    // before the unlock, while the locked pointer is still valid.
    platform::GlobalMemFree(block);
    AddLine(doc, 0, 0, 1, 1);
    EXPECT_EQ(doc->GetTextData(), 0u);
}

TEST_F(DocumentServices, LayersStylesAndTheViewWindowSurviveASave) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    ASSERT_NE(LayerNew(doc->GetDrawing(), "Walls", 1, 0, 0, 255, 0, 1), 0);
    Table* variables = doc->GetVariableTable();
    const double window[] = {-5, 50, 2.5, 25};
    // The order matches the window array index by index, so -5 and 50 are the horizontal limits
    // and 2.5 and 25 the vertical ones. Both loops below rely on this pairing.
    const uint16_t ids[] = {kVpXMin, kVpXMax, kVpYMin, kVpYMax};
    for (int i = 0; i < 4; ++i)
        TableSetNumericVar(variables, ids[i], window[i]);
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    // Only the reopened document is used from here on, so the values checked must have come from
    // the file.
    doc->OnCloseDocument();
    CKD25Doc* reopened = OpenDoc(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(LayerGetID(reopened->GetDrawing(), "Walls"), 0);
    for (int i = 0; i < 4; ++i) {
        double value = 0;
        EXPECT_NE(reopened->GetNumericVar(ids[i], &value), 0);
        EXPECT_DOUBLE_EQ(value, window[i]) << ids[i];
    }
    // The test never creates these styles; they have to be present in a reopened drawing without
    // any action by the user.
    for (const char* style : {"Generic Properties", "Text Properties", "Dimension Properties"}) {
        EXPECT_NE(PropertyStyleGetID(reopened->GetDrawing(), style), 0) << style;
    }
}

TEST_F(DocumentServices, AForeignFileOpensThroughItsFilter) {
    // DXF files of release 12, 2000 and 2018 open with the editor's own settings.
    for (const char* name : {"objects-r2000.dxf", "objects-r2018.dxf"}) {
        // The document opens a copy in the test's folder, so the shared test data stays unchanged.
        // copy_file fails if the target already exists, so the names used here must differ.
        std::filesystem::copy_file(std::string(KDW_TESTDATA_DIR) + "/dxf/" + name, folder.File(name));
        CKD25Doc* later = OpenDoc(folder.File(name));
        ASSERT_NE(later, nullptr) << name << ": "
                                  << (kdwtest::MessageTexts().empty() ? "" : kdwtest::MessageTexts().front());
        EXPECT_GT(GraphicCount(later->GetRootGraphic(), 0, GF_NORMAL), 0u) << name;
    }
    const std::string source = std::string(KDW_TESTDATA_DIR) + "/dxf/entities-r12.dxf";
    std::filesystem::copy_file(source, folder.File("entities.dxf"));
    CKD25Doc* doc = OpenDoc(folder.File("entities.dxf"));
    ASSERT_NE(doc, nullptr) << (kdwtest::MessageTexts().empty() ? "" : kdwtest::MessageTexts().front());
    EXPECT_FALSE(doc->IsCompound());
    EXPECT_GT(GraphicCount(doc->GetRootGraphic(), 0, GF_NORMAL), 0u);
    // Reading a foreign file adds graphics, but that must not count as a change by the user.
    EXPECT_FALSE(doc->IsModified());
    // Saved as a drawing it becomes a compound file.
    AddLine(doc, 0, 0, 1, 1);
    ASSERT_TRUE(doc->DoSave(folder.File("entities.kdw"), true));
    EXPECT_TRUE(doc->IsCompound());
    // IsCompound tells what the document believes about itself; this looks at the file on disk.
    EXPECT_TRUE(platform::IsStorageFile(folder.File("entities.kdw")));
}

TEST_F(DocumentServices, SaveAllAndCloseAll) {
    CKD25Doc* first = NewDoc();
    ASSERT_TRUE(first->DoSave(folder.File("one.kdw"), true));
    AddLine(first, 0, 0, 1, 1);
    CKD25Doc* second = NewDoc();
    AddLine(second, 2, 2, 3, 3);
    CKD25Doc* untouched = NewDoc();
    (void)untouched;
    // Save All saves the changed drawings; the untitled one asks for its name.
    AnswerFileDialog(folder.File("two.kdw"));
    // Just one dialog answer is queued. The first drawing already has a path and the untouched one
    // has no changes, so only the second may use it.
    EXPECT_TRUE(app->OnCmdMsg(kdw::kIdSaveAll, 0, nullptr));
    EXPECT_FALSE(first->IsModified());
    EXPECT_FALSE(second->IsModified());
    EXPECT_TRUE(std::filesystem::exists(folder.File("two.kdw")));
    // Close All stops at the drawing whose question is cancelled.
    AddLine(second, 4, 4, 5, 5);
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdCancel);
    EXPECT_TRUE(app->OnCmdMsg(kdw::kIdCloseAll, 0, nullptr));
    // One of the two unchanged drawings closed without a question before the changed one was
    // reached. Cancel then kept the changed drawing and ended the command, so 3 - 1 = 2 remain.
    EXPECT_EQ(app->DrawingTemplate()->Documents().size(), 2u);
    // Answering No closes the rest.
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo);
    EXPECT_TRUE(app->OnCmdMsg(kdw::kIdCloseAll, 0, nullptr));
    EXPECT_TRUE(app->DrawingTemplate()->Documents().empty());
}

TEST_F(DocumentServices, PastedTextTakesTheTextSize) {
    CKD25Doc* doc = NewDoc();
    for (double size : {0.25, 2.0}) {
        SCOPED_TRACE(size);
        TableSetNumericVar(doc->GetVariableTable(), 20665, size); // $TEXTSIZE
        Graphic* text = doc->TextGraphicFromText("Stair");
        ASSERT_NE(text, nullptr);
        char buffer[32] = {};
        TextGetText(text, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "Stair");
        // The height is taken from the variable when the text is made, so the second pass gives
        // 2.0 although the first text had 0.25.
        EXPECT_NEAR(TextGetH(text, nullptr), size, 1e-6);
        Graphic* cursor = nullptr;
        // TextGraphicFromText has already put the text at the end of the root graphic; the test
        // makes no GraphicAdd call for it.
        EXPECT_EQ(GraphicLast(doc->GetRootGraphic(), &cursor, 0, GF_NORMAL), text);
    }
    EXPECT_EQ(doc->TextGraphicFromText(nullptr), nullptr);
}

TEST_F(DocumentServices, TheEmbeddedItemGraphicIsFoundByItsMark) {
    CKD25Doc* doc = NewDoc();
    EXPECT_EQ(CKD25Doc::FindEmbeddedItemGraphic(doc->GetRootGraphic()), nullptr);
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(doc->GetRootGraphic(), group);
    // The mark is one bit in the graphic's flags, set with an OR so that the other flags are kept.
    // The group is already in the drawing by then, so the search must read the flags at the time
    // of the call.
    GraphicGetFields(group)->flags |= 0x8000;
    EXPECT_EQ(CKD25Doc::FindEmbeddedItemGraphic(doc->GetRootGraphic()), group);
    EXPECT_EQ(CKD25Doc::FindEmbeddedItemGraphic(nullptr), nullptr);
}

} // namespace

namespace {

using kdwtest::DocumentTest;

// A view that notes the hints it is sent.
class HintView : public ui::View {
public:
    // Hints are kept in order of arrival, so comparing the whole vector checks their number and
    // sequence as well as their values.
    void OnUpdate(ui::View*, intptr_t hint, void*) override { hints.push_back(static_cast<int>(hint)); }
    std::vector<int> hints;
};

using DocumentWindows = DocumentTest;

TEST_F(DocumentWindows, TheMenuSetFollowsTheDocumentsState) {
    struct Case {
        int shortMenus;
        bool embedded;
        bool inPlace;
        int set;
    };
    // The rows fit a base of 0 for an ordinary drawing, 2 for an embedded one and 4 for one active
    // in place, plus shortMenus: 2 + 1 = 3 and 4 + 0 = 4.
    const Case cases[] = {
        {0, false, false, 0}, {1, false, false, 1}, {1, true, false, 3}, {0, true, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shortMenus << c.embedded << c.inPlace);
        SetSys(20769, c.shortMenus); // $SHORTMENUS
        CKD25Doc* doc = NewDoc();
        doc->SetEmbedded(c.embedded);
        doc->SetInPlaceActive(c.inPlace);
        EXPECT_EQ(doc->GetDefaultMenu(nullptr), c.set);
        // The embedded and in-place menus exist only where another program hosts the drawing.
        if (c.set <= 1) {
            EXPECT_EQ(app->DrawingTemplate()->SelectedMenuIndex(), c.set);
        }
        doc->OnCloseDocument();
    }
}

TEST_F(DocumentWindows, TheMagneticPointIsErasedMovedAndShownAsTheSnapModeSays) {
    CKD25Doc* doc = NewDoc();
    HintView view;
    doc->AddView(&view);
    doc->SetMagneticPoint(3, 4, 0);
    // Absolute coordinates (the mode before the snap engine exists): erased, moved, not shown.
    EXPECT_EQ(view.hints, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(doc->GetMagneticPoint()->x, 3);
    EXPECT_DOUBLE_EQ(doc->GetMagneticPoint()->y, 4);
    // The view lives on the stack while the document outlives this function, so it must be
    // detached first or the document would keep a dangling pointer. The checks above are EXPECTs,
    // which do not return early and skip this.
    doc->RemoveView(&view);
}

TEST_F(DocumentWindows, DrawingSetupCommandsSayTheSheetIsNotThereYet) {
    CKD25Doc* doc = NewDoc();
    for (unsigned id : {39239u, 39246u}) {
        // Messages pile up in the host, so they are cleared for each command; otherwise the second
        // pass would count two.
        platform::DefaultHeadlessHost().ClearCalls();
        EXPECT_TRUE(doc->OnCmdMsg(id, 0, nullptr));
        ASSERT_EQ(kdwtest::MessageTexts().size(), 1u);
        EXPECT_NE(kdwtest::MessageTexts().front().find("not available yet"), std::string::npos);
    }
}

TEST_F(DocumentWindows, TheFileCommandsReachTheDocument) {
    CKD25Doc* doc = NewDoc();
    AddLine(doc, 0, 0, 1, 1);
    // File Save of an untitled drawing asks for a name.
    AnswerFileDialog(folder.File("menu.kdw"));
    EXPECT_TRUE(doc->OnCmdMsg(ui::kIdFileSave, 0, nullptr));
    EXPECT_EQ(doc->GetPathName(), folder.File("menu.kdw"));
    EXPECT_FALSE(doc->IsModified());
    // Save As always asks.
    AnswerFileDialog(folder.File("other.kdw"));
    EXPECT_TRUE(doc->OnCmdMsg(ui::kIdFileSaveAs, 0, nullptr));
    EXPECT_EQ(doc->GetPathName(), folder.File("other.kdw"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("menu.kdw")));
    // Save is enabled unless the drawing is read-only.
    ui::CmdUI state(ui::kIdFileSave);
    // The update code asks for the state of the command and does not run it, so no file dialog
    // answer is queued here.
    EXPECT_TRUE(doc->OnCmdMsg(ui::kIdFileSave, ui::kCnUpdateCommandUI, &state));
    // File Close of a changed drawing asks first; Cancel keeps it.
    AddLine(doc, 1, 1, 2, 2);
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdCancel);
    EXPECT_TRUE(doc->OnCmdMsg(ui::kIdFileClose, 0, nullptr));
    // This has to be an ASSERT: if the document had closed in spite of Cancel, the next command
    // would go to a document that is gone.
    ASSERT_EQ(app->DrawingTemplate()->Documents().size(), 1u);
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo);
    EXPECT_TRUE(doc->OnCmdMsg(ui::kIdFileClose, 0, nullptr));
    EXPECT_TRUE(app->DrawingTemplate()->Documents().empty());
}

TEST_F(DocumentWindows, ARecoveredDrawingAsksToBeSavedEvenUnchanged) {
    CKD25Doc* doc = NewDoc();
    ASSERT_TRUE(doc->DoSave(folder.File("plan.kdw"), true));
    doc->OnCloseDocument();
    // The document is put together by hand because the recovery flag is set before the file is
    // read, and OpenDoc returns only once the file is open.
    auto* recovered = new CKD25Doc;
    app->DrawingTemplate()->AddDocument(recovered);
    recovered->SetOpenedForRecovery(true);
    ASSERT_TRUE(recovered->OnOpenDocument(folder.File("plan.kdw")));
    EXPECT_FALSE(recovered->IsModified());
    platform::DefaultHeadlessHost().ClearCalls();
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo);
    // The drawing is unmodified, yet it must ask once, so the question depends on the recovered
    // state and not on the modified flag alone. Answering No still returns true, which lets the
    // caller go on.
    EXPECT_TRUE(recovered->SaveModified());
    EXPECT_EQ(platform::DefaultHeadlessHost().CallsNamed("MessageBox").size(), 1u);
    EXPECT_FALSE(recovered->IsModified());
    // A recovered drawing saved onto an existing file asks for the name first.
    recovered->SetPathName(folder.File("plan.kdw"), false);
    AnswerFileDialog(folder.File("plan2.kdw"));
    EXPECT_TRUE(recovered->DoFileSave());
    EXPECT_EQ(recovered->GetPathName(), folder.File("plan2.kdw"));
    // A successful save under the new name ends the recovered state.
    EXPECT_FALSE(recovered->IsRecovered());
}

} // namespace
