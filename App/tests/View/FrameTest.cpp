// The frames of the drawing windows and of the symbol template: the symbol windows' frames and views
// and their lifetime, the caption of a second window of a read-only drawing, and the status prompt
// that the active frame gives.

#include "ViewTesting.h"

#include "Document/KD25SymDocTemplate.h"
#include "Tools/Core/SnapEngine.h"
#include "Tools/Core/Tool.h"
#include "View/KD25Frame.h"
#include "View/KD25SymFrame.h"
#include "View/Ruler.h"

namespace {

using kdwtest::ViewTest;

class FrameTest : public ViewTest {
protected:
    // A symbol document in a window of its own, made the active window.
    CKD25Doc* OpenSymbolWindow() {
        CKD25Doc* symbols = app->SymbolTemplate()->OpenSymbolDocument("", true, false);
        if (symbols == nullptr || symbols->Views().size() != 1)
            return nullptr;
        Settle();
        return symbols;
    }
};

TEST_F(FrameTest, SymbolDocumentsShowInSymbolFramesWithRulers) {
    CKD25Doc* symbols = OpenSymbolWindow();
    ASSERT_NE(symbols, nullptr);
    EXPECT_TRUE(symbols->IsSymbolDocument());
    auto* symbolView = dynamic_cast<CKD25View*>(symbols->Views().front());
    ASSERT_NE(symbolView, nullptr);
    EXPECT_NE(dynamic_cast<CKD25SymFrame*>(symbolView->GetParentFrame()), nullptr);
    EXPECT_TRUE(symbolView->IsViewportReady());
    EXPECT_NE(symbolView->GetRuler(kIdHorizontalRuler), nullptr);
    EXPECT_NE(symbolView->GetRuler(kIdVerticalRuler), nullptr);
    EXPECT_EQ(app->FindSymbolTemplateView(), symbolView);
    // The program ends with the window open (the fixture's tear-down): its viewport leaves the
    // drawing before the drawing goes.
}

TEST_F(FrameTest, ClosingASymbolWindowStopsTheToolOnItsDrawing) {
    CKD25Doc* symbols = OpenSymbolWindow();
    ASSERT_NE(symbols, nullptr);
    auto* symbolView = dynamic_cast<CKD25View*>(symbols->Views().front());
    symbolView->GetParentFrame()->ActivateFrame(true);
    symbolView->OnActivateView(true, symbolView, view);
    app->OnIdle(0);
    CTool* tool = app->Tools()->GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    Drawing* gone = symbols->GetDrawing();
    ASSERT_EQ(tool->GetDrawing(), gone);
    symbols->OnCloseDocument();
    // At once, not only when another window is activated.
    tool = app->Tools()->GetCurrentTool();
    EXPECT_TRUE(tool == nullptr || tool->GetDrawing() != gone);
    ASSERT_TRUE(app->Tools()->GetSnapEngine() == nullptr || app->Tools()->GetSnapEngine()->GetDrawing() != gone);
    Settle();
    app->OnIdle(0);
    tool = app->Tools()->GetCurrentTool();
    EXPECT_TRUE(tool == nullptr || tool->GetDrawing() == doc->GetDrawing());
    EXPECT_TRUE(app->SymbolTemplate()->Documents().empty());
    // The drawing windows go on working.
    view->RedrawView(true);
    EXPECT_TRUE(view->IsViewportReady());
}

TEST_F(FrameTest, AViewWhoseDrawingIsReplacedShowsTheNewOne) {
    Drawing* old = doc->GetDrawing();
    Viewport* before = view->GetViewport();
    ASSERT_EQ(ViewportGetDrawing(before), old);
    doc->SetModifiedFlag(true); // an untouched drawing would be kept
    ASSERT_TRUE(doc->NewDrawing(1));
    ASSERT_NE(doc->GetDrawing(), nullptr);
    ASSERT_NE(view->GetViewport(), nullptr);
    EXPECT_FALSE(view->IsViewportReady());
    Settle();
    EXPECT_TRUE(view->IsViewportReady());
    EXPECT_EQ(ViewportGetDrawing(view->GetViewport()), doc->GetDrawing());
    EXPECT_NE(view->GetRuler(kIdHorizontalRuler)->GetView(), nullptr);
    doc->SetModifiedFlag(false);
}

TEST_F(FrameTest, TheSecondWindowOfAReadOnlyDrawingIsCaptionedSo) {
    const std::string path = folder.File("plan.kdw");
    ASSERT_TRUE(doc->DoSave(path, true));
    app->SetOpenReadOnlyRequest(true);
    auto* opened = dynamic_cast<CKD25Doc*>(app->OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->IsReadOnly());
    ui::FrameWnd* first = opened->Frames().front();
    ui::FrameWnd* second = app->DrawingTemplate()->CreateNewFrame(opened, first);
    ASSERT_NE(second, nullptr);
    app->DrawingTemplate()->InitialUpdateFrame(second, opened, true);
    Settle();
    EXPECT_EQ(second->windowTitle().toStdString(), "plan.kdw (Read-Only):2");
    EXPECT_EQ(first->windowTitle().toStdString(), "plan.kdw (Read-Only):1");
}

TEST_F(FrameTest, TheStatusPromptComesFromTheActiveDrawingFrame) {
    auto* drawingFrame = dynamic_cast<CKD25Frame*>(view->GetParentFrame());
    ASSERT_NE(drawingFrame, nullptr);
    EXPECT_EQ(drawingFrame->GetMessageString(38015), "Show or hide the rulers");
    EXPECT_EQ(frame->GetMessageString(38015), drawingFrame->GetMessageString(38015));
    frame->OnMenuSelect(38015);
    EXPECT_EQ(frame->MessageText(), "Show or hide the rulers");
    // Without a drawing window the main frame answers itself.
    app->DrawingTemplate()->CloseAllDocuments(false);
    Settle();
    ASSERT_EQ(frame->MDIGetActive(), nullptr);
    frame->OnMenuSelect(57600);
    EXPECT_EQ(frame->MessageText(), "Create a new drawing");
}

} // namespace
