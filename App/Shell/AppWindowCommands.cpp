// The application's side of the windows: the floating palettes (Selection Info, Blocks, Symbols)
// and their arrangement, the crosshair and the aperture of the drawing views, the walks over frames
// and views, and the program's pop-up windows while a view prints.
#include "Shell/KD25App.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

#include <algorithm>

#include "Common/NotAvailable.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "Resources/ResourceIds.h"
#include "Shell/MainFrame.h"
#include "Shell/MetricsDialog.h"
#include "Shell/ToolBar.h"
#include "Tools/Core/ToolManager.h"
#include "View/KD25View.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"

namespace {

constexpr unsigned kIdViewBlocks = 38001;
constexpr unsigned kIdViewSelectionInfo = 38016;
// Last id of the range routed to OnViewSelectionInfo, which acts on the first id alone; 38017 and
// 38018 arrive there and do nothing.
constexpr unsigned kIdLastSelectionInfo = 38018;
constexpr unsigned kIdViewCrosshairs = 38125;
constexpr unsigned kIdViewSymbols = 38189;
constexpr unsigned kIdViewAperture = 39247;
// Used when the aperture variable cannot be read.
constexpr int kDefaultAperture = 10;

// The palette column: 40 pixels inside the area, its right 200 pixels, at least 300 high; the
// windows step 20 pixels down (and right for Cascade).
constexpr int kColumnInset = 40;
constexpr int kColumnWidth = 200;
constexpr int kColumnMinHeight = 300;
constexpr int kArrangeStep = 20;

bool IsVisibleWindow(const QWidget* window) {
    return window != nullptr && window->isVisible();
}

} // namespace

CMetricsDialog* CKD25App::MetricsWindow() const {
    return metrics_.data();
}

// ---- creating the palettes ----

bool CKD25App::CreatePaletteWindows(QWidget* frame, QWidget* owner) {
    // The Blocks and Symbols windows come with the symbol library windows.
    return CreateMetricsWindow(frame, owner);
}

// Can be called again: an existing object is reused, and one whose window is already created
// answers true at once. If the window cannot be created, the new or reused object is deleted and
// the answer is false.
bool CKD25App::CreateMetricsWindow(QWidget* frame, QWidget* owner) {
    if (metrics_ == nullptr)
        metrics_ = new CMetricsDialog();
    if (metrics_->IsCreated())
        return true;
    if (!metrics_->CreateWindow(frame, owner)) {
        delete metrics_.data();
        return false;
    }
    return true;
}

// Answers null for an unknown id and for a palette whose window is not created, so callers can use
// it as the test for existence. A window that is found may still be hidden.
QWidget* CKD25App::FindToolWindow(unsigned id) const {
    switch (id) {
    case kIdViewSelectionInfo:
        return metrics_ != nullptr && metrics_->IsCreated() ? metrics_.data() : nullptr;
    case kIdViewSymbols:
    case kIdViewBlocks: {
        CMainFrame* frame = MainFrame();
        // These two are not held by the application; they are looked up among the process's
        // windows by the item each one contains.
        return frame != nullptr
                   ? FindProcessWindowWithItem(
                         frame, static_cast<int>(id == kIdViewSymbols ? kIdSymbolsWindow : kIdBlocksWindow))
                   : nullptr;
    }
    default:
        return nullptr;
    }
}

// Answers 1 when the window exists, whether shown or hidden, and 0 when there is none. Hiding
// leaves the stacking order alone.
int CKD25App::ShowToolWindow(unsigned id, bool show) {
    QWidget* window = FindToolWindow(id);
    if (window == nullptr)
        return 0;
    window->setVisible(show);
    if (show)
        window->raise();
    return 1;
}

void CKD25App::RefreshSelectionUI(int mode) {
    if (metrics_ != nullptr && metrics_->IsCreated())
        metrics_->Refresh();
    // Runs without a metrics window as well, since the property controls do not depend on it.
    UpdatePropertyControls(mode);
}

void CKD25App::RefreshBlocksWindow(Drawing* drawing) {
    // The Blocks window follows the active document only; it comes with the symbol library
    // windows, so there is none to show the document's blocks yet.
    CKD25Doc* document = GetActiveDocument();
    if (document == nullptr || document->GetDrawing() != drawing || FindToolWindow(kIdViewBlocks) == nullptr)
        return;
}

// Gives the column in screen coordinates. For an MDI area of 1000 by 700 at the origin, the inset
// leaves x 40 to 959 and y 40 to 659; the left edge then moves to 959 + 1 - 200 = 760, a column
// 200 wide and 620 high. Without a visible, unminimized frame the primary screen serves as the
// area.
QRect CKD25App::GetPaletteColumnRect() const {
    CMainFrame* frame = MainFrame();
    QRect area;
    if (frame != nullptr && frame->isVisible() && !frame->isMinimized() && frame->MdiArea() != nullptr) {
        const QMdiArea* client = frame->MdiArea();
        area = QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry();
    }
    area.adjust(kColumnInset, kColumnInset, -kColumnInset, -kColumnInset);
    // QRect::right() is the last column inside the rectangle, hence the + 1 for an exact width of
    // 200.
    area.setLeft(area.right() + 1 - kColumnWidth);
    // A low area is exceeded at the bottom: 300 pixels less both insets leave 220, which grows to
    // 300 and ends at y 339.
    if (area.height() < kColumnMinHeight)
        area.setHeight(kColumnMinHeight);
    return area;
}

void CKD25App::ArrangePaletteWindows(unsigned command) {
    CMainFrame* frame = MainFrame();
    if (frame == nullptr)
        return;
    // The stacking order from the bottom up.
    std::vector<QWidget*> windows;
    for (CKDPalette* palette : CKDPalette::StackingOrder())
        if (IsVisibleWindow(palette) && IsProcessPaletteWindow(frame, palette, 0))
            windows.push_back(palette);
    // The bottom window gets the first place, so each later one, lying above it, starts 20 pixels
    // lower and leaves its top strip in view. With Cascade the third window sits 40 pixels right
    // and 40 down from the first; other commands move down only.
    QRect place = GetPaletteColumnRect();
    for (QWidget* window : windows) {
        window->setGeometry(place);
        place.translate(command == kdw::kIdWindowCascade ? kArrangeStep : 0, kArrangeStep);
    }
}

// ---- the commands of the floating windows ----

void CKD25App::ToggleToolWindow(unsigned id, uint16_t variable) {
    // The variable is flipped first and then read back. If it now asks for a palette that has no
    // window, the user is told that the command is not available.
    ToggleSysInt(variable);
    int32_t shown = 0;
    if (GetSysInt(variable, &shown) && shown != 0 && FindToolWindow(id) == nullptr)
        ShowCommandNotAvailable(id);
}

void CKD25App::OnViewSelectionInfo(unsigned id) {
    if (id == kIdViewSelectionInfo)
        ToggleToolWindow(id, var::kMetrics);
}

void CKD25App::OnUpdateViewSelectionInfo(ui::CmdUI& ui) {
    ui.Enable(true);
    // The check mark follows the window on screen and not the variable, so it is off while the
    // palette is missing or hidden. The Blocks and Symbols updates work the same way.
    ui.SetCheck(IsVisibleWindow(FindToolWindow(kIdViewSelectionInfo)) ? 1 : 0);
}

void CKD25App::OnViewBlocks() {
    ToggleToolWindow(kIdViewBlocks, var::kBlocks);
}

void CKD25App::OnUpdateViewBlocks(ui::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(IsVisibleWindow(FindToolWindow(kIdViewBlocks)) ? 1 : 0);
}

void CKD25App::OnViewSymbols() {
    ToggleToolWindow(kIdViewSymbols, var::kSymbols);
}

void CKD25App::OnUpdateViewSymbols(ui::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(IsVisibleWindow(FindToolWindow(kIdViewSymbols)) ? 1 : 0);
}

// ---- the crosshair and the aperture ----

void CKD25App::EraseAllCursorMarks() {
    // Erases only where marks are drawn, as DrawAllCursorMarks draws only where there are none.
    // The mark count thus keeps either walk from acting twice on a view.
    ForEachView([](CKD25View* view) {
        if (view->MarksCount() > 0)
            view->EraseCursorMarks();
    });
}

void CKD25App::DrawAllCursorMarks() {
    ForEachView([](CKD25View* view) {
        if (view->MarksCount() == 0)
            view->DrawCursorMarks();
    });
}

void CKD25App::ResetViewCursor() {
    if (tools_ != nullptr)
        tools_->SetToolCursor(0, dynamic_cast<ToolView*>(GetActiveView()));
}

void CKD25App::OnViewCrosshairs() {
    if (crosshairShown_) {
        EraseAllCursorMarks();
        crosshairShown_ = false;
        ResetViewCursor();
        return;
    }
    // Views that already have marks are skipped by DrawAllCursorMarks, so the aperture's marks
    // must go first; otherwise those views would not be redrawn with the crosshair.
    if (apertureShown_)
        EraseAllCursorMarks();
    crosshairShown_ = true;
    ResetViewCursor();
    DrawAllCursorMarks();
}

void CKD25App::OnViewAperture() {
    if (apertureShown_) {
        EraseAllCursorMarks();
        apertureShown_ = false;
        return;
    }
    // Clears a crosshair that may be showing, so that the final draw reaches each view with both
    // flags in effect.
    EraseAllCursorMarks();
    apertureShown_ = true;
    int32_t radius = kDefaultAperture;
    if (!GetSysInt(var::kAperture, &radius))
        radius = kDefaultAperture;
    // The radius has to reach the views before the marks are drawn with it.
    ForEachView([radius](CKD25View* view) { view->SetApertureRadius(radius); });
    DrawAllCursorMarks();
}

void CKD25App::OnUpdateViewCrosshairs(ui::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(crosshairShown_ ? 1 : 0);
}

void CKD25App::OnUpdateViewAperture(ui::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(apertureShown_ ? 1 : 0);
}

// Takes the radius from the given table, with 10 for a null table or a missing variable. All views
// get the new radius, even while the aperture is off.
void CKD25App::OnApertureChanged(Table* table) {
    int32_t radius = kDefaultAperture;
    if (table == nullptr || !TableGetIntVar(table, var::kAperture, &radius))
        radius = kDefaultAperture;
    const bool shown = apertureShown_;
    ForEachView([radius, shown](CKD25View* view) {
        // Noted before the erase, which must happen while the view still has the old radius; only
        // views that showed marks get them back.
        const bool drawn = shown && view->MarksCount() > 0;
        if (drawn)
            view->EraseCursorMarks();
        view->SetApertureRadius(radius);
        if (drawn)
            view->DrawCursorMarks();
    });
}

// ---- frames and views ----

void CKD25App::ForEachView(const std::function<void(CKD25View*)>& function) const {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr)
        return;
    // Both lists are copied, so the function may open or close views without invalidating the
    // iterators. Views of other classes are skipped.
    const std::vector<ui::Document*> documents = drawings->Documents();
    for (ui::Document* document : documents) {
        const std::vector<ui::View*> views = document->Views();
        for (ui::View* view : views)
            if (auto* drawingView = dynamic_cast<CKD25View*>(view))
                function(drawingView);
    }
}

// Either pointer may be null when only one coordinate is wanted. When there is no document or no
// point, the answer is false and neither is written.
bool CKD25App::GetMagneticPoint(double* x, double* y) const {
    CKD25Doc* document = GetActiveDocument();
    const Vertex* point = document != nullptr ? document->GetMagneticPoint() : nullptr;
    if (point == nullptr)
        return false;
    if (x != nullptr)
        *x = point->x;
    if (y != nullptr)
        *y = point->y;
    return true;
}

void CKD25App::DrawCoordinateMarker(Viewport* viewport) {
    if (tools_ != nullptr)
        tools_->RepaintCoordinateMarker(viewport);
}

void CKD25App::RebuildToolBarImages() {
    CMainFrame* frame = MainFrame();
    if (frame == nullptr)
        return;
    frame->RebuildToolBarImages();
    // New images alone do not repaint the bars, so each is asked for an update.
    for (CVORNToolBar* bar : frame->ToolBars())
        bar->update();
}

void CKD25App::ReselectMenus() {
    CMainFrame* frame = MainFrame();
    CKD25Doc* document = GetActiveDocument();
    if (frame == nullptr || document == nullptr)
        return;
    document->GetDefaultMenu(frame->GetActiveFrame());
    frame->RefreshMenu();
}

void CKD25App::DestroyPopupWindows() {
    QWidget* main = GetMainWnd() != nullptr ? GetMainWnd()->Widget() : nullptr;
    // Nested pop-ups close from the innermost out.
    for (int left = 16; left > 0; --left) {
        // The active pop-up is asked for again after each close, which brings up the next outer
        // one. The limit of 16 and the check of close() end the loop if a pop-up refuses or new
        // ones keep appearing.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr || popup == main || !popup->close())
            break;
    }
    // Catches visible pop-ups that were not the active one; the main window is left out in both
    // passes.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != main && window->isVisible() && window->windowType() == Qt::Popup)
            window->close();
}

const ui::CommandMap* CKD25App::WindowCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommandRange<&CKD25App::OnViewSelectionInfo>(kIdViewSelectionInfo, kIdLastSelectionInfo),
        ui::OnUpdate<&CKD25App::OnUpdateViewSelectionInfo>(kIdViewSelectionInfo),
        ui::OnCommand<&CKD25App::OnViewBlocks>(kIdViewBlocks),
        ui::OnUpdate<&CKD25App::OnUpdateViewBlocks>(kIdViewBlocks),
        ui::OnCommand<&CKD25App::OnViewSymbols>(kIdViewSymbols),
        ui::OnUpdate<&CKD25App::OnUpdateViewSymbols>(kIdViewSymbols),
        ui::OnCommand<&CKD25App::OnViewCrosshairs>(kIdViewCrosshairs),
        ui::OnUpdate<&CKD25App::OnUpdateViewCrosshairs>(kIdViewCrosshairs),
        ui::OnCommand<&CKD25App::OnViewAperture>(kIdViewAperture),
        ui::OnUpdate<&CKD25App::OnUpdateViewAperture>(kIdViewAperture),
    };
    // Built on the first call and shared afterwards, with the base class's map as its parent.
    static const ui::CommandMap kMap{ui::WinApp::GetCommandMap(), kEntries};
    return &kMap;
}
