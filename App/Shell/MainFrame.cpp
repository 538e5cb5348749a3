/*
 * Builds the main MDI window and joins its status bar, tool bars, palettes and saved desktop to
 * the application object and the engine. Create makes the parts in a fixed order, since the
 * coordinate fields sit in the status bar and the saved desktop can only place bars that the
 * docking manager already holds. Menu commands, update handlers and registered messages arrive
 * through GetCommandMap, attribute controls through OnCommand. Options such as bar visibility and
 * button size live in the application's system variables, which the handlers read afresh instead
 * of caching. The progress functions share one flag, total and text, and run as begin, repeated
 * steps, end.
 */
#include "Shell/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include <algorithm>

#include "Common/NotAvailable.h"
#include "Common/VariableIds.h"
#include "Document/SelectionAttributes.h"
#include "kddb/App.h"
#include "kddb/Extents.h"
#include "kddb/Viewport.h"
#include "kdtip/Tips.h"
#include "platform/HostServices.h"
#include "platform/MessagePump.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/WinIni.h"
#include "Document/KD25Doc.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/AboutDialog.h"
#include "Shell/CoordDialog.h"
#include "Shell/DockManager.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"
#include "Shell/KDPalette.h"
#include "Shell/PropertyControls.h"
#include "Shell/ToolBar.h"
#include "Shell/ToolBarImages.h"
#include "Shell/KD25App.h"
#include "Shell/KD25StatusBar.h"

namespace {

// Registered when the program's statics are made.
const unsigned tplCmdMessage = ui::RegisterWindowMessage(kdw::kTplCmdMessage);
// Filled by Create, and needed before the first call of GetCommandMap, whose static table is built
// from it once.
unsigned floatMessage = 0;

// This timer is set on the status bar, not on the frame, so the frame's OnTimer passes over its
// id.
constexpr unsigned kStatusTimer = 1;
constexpr unsigned kStatusTimerPeriod = 10000;
constexpr unsigned kAutosaveTimer = 20;
// The answer to a request code that nothing serves yet.
constexpr intptr_t kApiNotServed = 15;

// The settings file's [Desktop] section through the application's profile strings.
class AppDesktopProfile : public DesktopProfile {
public:
    // The pointer is borrowed and used unchecked by the four accessors. Both users of this class
    // in the document test the application for null first and keep the adapter only as a local.
    explicit AppDesktopProfile(CKD25App* app) : app_(app) {}
    std::string GetString(const std::string& section, const std::string& key) override {
        // A missing string reads as empty, so the docking code can't tell an absent key from an
        // empty value.
        return app_->GetProfileString(section.c_str(), key.c_str(), "");
    }
    int GetInt(const std::string& section, const std::string& key, int fallback) override {
        return app_->GetProfileInt(section.c_str(), key.c_str(), fallback);
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
        app_->WriteProfileString(section.c_str(), key.c_str(), value.c_str());
    }
    void WriteInt(const std::string& section, const std::string& key, int value) override {
        app_->WriteProfileInt(section.c_str(), key.c_str(), value);
    }

private:
    CKD25App* app_;
};

// The frame's placement record: valid with this length; show commands and the flag of a frame that
// comes back maximised.
constexpr uint32_t kPlacementLength = 44;
constexpr uint32_t kRestoreToMaximized = 2;
// These are the Win32 show command numbers. Four of them (2, 6, 7 and 11) mean minimised, and both
// SetWindowPlacement and ShowAtStart list those four, so a change to one list belongs in the other
// too.
enum : uint32_t {
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowMinimize = 6,
    kShowMinNoActive = 7,
    kShowForceMinimize = 11,
};

// The tool bars' style by dock side: tool tips, the side's alignment and the border opposite it.
constexpr uint32_t kToolBarStyles[4] = {0x40002818, 0x40001418, 0x40004118, 0x40008218};

} // namespace

unsigned TplCmdMessage() {
    return tplCmdMessage;
}

CMainFrame::CMainFrame() {
    // Fills intl_ before the clock pane can ask for a formatted time or date.
    ReadIntlSettings();
}

// Defined here and not in the header because the unique_ptr to CDockManager needs the complete
// type to delete it, and the header only declares that class.
CMainFrame::~CMainFrame() = default;

// Stops at the first part that fails, leaving the members made so far set; a caller that gets
// false must not go on using the frame as a complete one.
bool CMainFrame::Create() {
    // Comes before LoadFrame so that the message number is in place before window setup can ask
    // for the command map. Without an application it stays 0.
    floatMessage = KdwApp() != nullptr ? KdwApp()->FloatMessage() : 0;
    if (!LoadFrame(kdw::kIdrMainFrame))
        return false;
    statusBar_ = new CKD25StatusBar(this);
    if (!statusBar_->Create())
        return false;
    coordFields_ = new CCoordDialog();
    if (!coordFields_->Create(statusBar_))
        return false;
    statusBar_->SetCoordinateFields(coordFields_);
    if (!CreateControlBars())
        return false;
    setStatusBar(statusBar_);
    CKD25App* app = KdwApp();
    // Starts at 1 so that the status bar shows when there is no application to ask.
    int32_t shown = 1;
    if (app != nullptr)
        app->GetSysInt(var::kStatusBar, &shown);
    statusBar_->setVisible(shown != 0);
    statusBar_->SetTimer(kStatusTimer, kStatusTimerPeriod);
    SetMessageText(ui::LoadResString(kdw::kIdsIdlePrompt));
    // The engine receives the native handles of the frame and the status bar, so this step has to
    // follow the creation of both.
    if (app != nullptr && app->GetEngineApp() != nullptr) {
        AppSetWindow(app->GetEngineApp(), reinterpret_cast<void*>(static_cast<uintptr_t>(Handle())));
        AppSetMessageBar(app->GetEngineApp(), reinterpret_cast<void*>(static_cast<uintptr_t>(statusBar_->Handle())));
    }
    return true;
}

// ---- the progress display ----

int CMainFrame::BeginProgress(uint32_t total, const char* text) {
    const std::string shown = text != nullptr ? text : "";
    // The total is replaced even when the display already runs, so a nested begin rescales the
    // percentages of the steps that follow.
    progressTotal_ = total;
    // A begin inside a running progress is not counted: it only swaps the text, and the first
    // EndProgress ends the display for both callers. The status bar needs no null test here, as
    // the flag is set only after EnterProgressMode has found one.
    if (progressActive_) {
        if (shown != progressText_) {
            progressText_ = shown;
            SetProgressText(shown);
            statusBar_->RepaintNow();
        }
        return 1;
    }
    // The range is 100 because StepProgress sends percentages, not raw step counts. The mode must
    // be on before the text is set, since SetProgressText refuses to write outside it.
    if (EnterProgressMode(100) == 0)
        return 0;
    progressActive_ = true;
    lastPercent_ = 0;
    progressText_ = shown;
    SetProgressText(shown);
    statusBar_->RepaintNow();
    return 1;
}

int CMainFrame::StepProgress(uint32_t done, const char* text) {
    if (!progressActive_)
        return 0;
    // Looks for Esc among the key presses waiting in the queue. A hit returns 0 but leaves the
    // display running; the caller stops its work and calls EndProgress itself.
    const std::vector<unsigned> keys = ui::TakePendingKeyDowns();
    if (std::find(keys.begin(), keys.end(), ui::kVkEscape) != keys.end())
        return 0;
    if (!progressActive_)
        return 0; // the queue ended it meanwhile
    const std::string shown = text != nullptr ? text : "";
    const bool textChanged = shown != progressText_;
    if (textChanged) {
        progressText_ = shown;
        SetProgressText(shown);
    }
    // An estimate that was too low grows with the work, which keeps the result at 100 or less.
    // With a total of 200 and done at 250 the total becomes 250 and the percentage 100. A total of
    // 0 with done at 0 skips the division and gives 0.
    if (done > progressTotal_)
        progressTotal_ = done;
    // In 64 bits: done × 100 overflows 32 bits above some 43 million steps.
    const int percent = progressTotal_ == 0 ? 0 : static_cast<int>(uint64_t{done} * 100 / progressTotal_);
    // Steps that don't move the whole percentage send nothing to the control. With a total of
    // 1000, done values from 10 to 19 all give 1, so only the first of them updates the bar.
    const bool percentChanged = percent != lastPercent_;
    if (percentChanged) {
        lastPercent_ = percent;
        SetProgressPosition(percent);
    }
    // Brings the control up if it is hidden; when it already shows, the call changes nothing.
    ShowProgressControl(true);
    // A new text repaints the whole status bar at once, while a new percentage alone repaints just
    // the progress control, which keeps frequent steps cheap.
    if (textChanged)
        statusBar_->RepaintNow();
    else if (percentChanged && GetProgressControl(false) != nullptr)
        GetProgressControl(false)->repaint();
    return 1;
}

// May be called at any time: without a running progress it does nothing, which is why OnClose can
// call it unconditionally. The total and last percentage keep their values until the next begin.
void CMainFrame::EndProgress() {
    if (!progressActive_)
        return;
    LeaveProgressMode();
    progressActive_ = false;
    progressText_.clear();
}

// With onlyVisible false a hidden control is returned too, which ShowProgressControl relies on to
// show it again. The test is isHidden, so a control counts as visible even while its parent is not
// on screen.
ui::ProgressCtrl* CMainFrame::GetProgressControl(bool onlyVisible) const {
    ui::ProgressCtrl* control = statusBar_ != nullptr ? statusBar_->ProgressControl() : nullptr;
    if (control == nullptr || (onlyVisible && control->isHidden()))
        return nullptr;
    return control;
}

int CMainFrame::ShowProgressControl(bool show) {
    ui::ProgressCtrl* control = GetProgressControl(false);
    // Goes on only when the state really changes: hidden and show is true, or shown and show is
    // false. A return of 0 therefore means either no control or nothing to do.
    if (control == nullptr || control->isHidden() != show)
        return 0;
    control->setVisible(show);
    return 1;
}

int CMainFrame::SetProgressPosition(int percent) {
    ui::ProgressCtrl* control = GetProgressControl(false);
    if (control == nullptr)
        return 0;
    // A value above 100 is dropped without moving the bar, yet the call still returns 1, because
    // the result only tells whether the control exists.
    if (percent <= 100)
        control->SendMessage(ui::kPbmSetPos, static_cast<uintptr_t>(percent), 0);
    return 1;
}

int CMainFrame::SetProgressText(const std::string& text) {
    // Progress text is accepted only in progress mode, so a late call can't overwrite the ordinary
    // message in pane 0.
    if (statusBar_ == nullptr || !statusBar_->IsInProgressMode())
        return 0;
    statusBar_->SetPaneText(0, text, true);
    return 1;
}

int CMainFrame::EnterProgressMode(int range) {
    // Refuses when the mode is already on, so the range of a running display is not changed
    // underneath it. BeginProgress passes this 0 on to its caller.
    if (statusBar_ == nullptr || statusBar_->IsInProgressMode())
        return 0;
    return statusBar_->SetProgressMode(range);
}

int CMainFrame::LeaveProgressMode() {
    if (statusBar_ == nullptr || !statusBar_->IsInProgressMode())
        return 0;
    // A range of 0 is the signal that turns the mode off.
    return statusBar_->SetProgressMode(0);
}

// The caller keeps the saved text and hands it to EndBusyStatus. The two must be paired, as each
// begin also starts a wait cursor; nested pairs work when every level has its own string and they
// end in reverse order.
void CMainFrame::BeginBusyStatus(unsigned stringId, std::string& saved) {
    platform::Host().BeginWaitCursor();
    // Has to be read before the next line replaces it.
    saved = MessageText();
    SetMessageText(ui::LoadResString(stringId));
    if (statusBar_ != nullptr)
        statusBar_->RepaintNow();
}

void CMainFrame::EndBusyStatus(const std::string& saved) {
    platform::Host().EndWaitCursor();
    SetMessageText(saved);
    if (statusBar_ != nullptr)
        statusBar_->RepaintNow();
}

void CMainFrame::SetMessageText(const std::string& text) {
    if (statusBar_ != nullptr)
        statusBar_->SetPaneText(0, text, false);
}

std::string CMainFrame::MessageText() const {
    return statusBar_ != nullptr ? statusBar_->GetPaneText(0) : std::string();
}

void CMainFrame::ReadIntlSettings() {
    // The leading :: picks the free function; the bare name would find this member, which returns
    // nothing to assign.
    intl_ = ::ReadIntlSettings();
}

void CMainFrame::RedockFloatingBars() {
    if (dock_ != nullptr)
        dock_->RedockFloatingBars();
}

// ---- messages ----

void CMainFrame::OnClose() {
    platform::Host().BeginWaitCursor();
    // While a view prints, the program closes when the printing is over.
    if (CKD25App* app = KdwApp(); app != nullptr && !app->IsClosingAllowed()) {
        // Closing is put off, not refused: the popup windows go now and the flag records that a
        // close is still wanted. The wait cursor has to be ended on this early path as well.
        app->DestroyPopupWindows();
        app->SetCloseDeferred(true);
        platform::Host().EndWaitCursor();
        return;
    }
    EndProgress();
    // The desktop is saved before the floating bars are docked again; the other way round it would
    // be saved with those bars already docked. The base class comes last, when the frame's state
    // is no longer needed.
    OnSaveDesktop();
    platform::Host().EndWaitCursor();
    RedockFloatingBars();
    ui::MDIFrameWnd::OnClose();
}

bool CMainFrame::CreateControlBars() {
    CKD25App* app = KdwApp();
    // The docking manager comes first, because each bar is added to it as soon as the bar exists.
    dock_ = std::make_unique<CDockManager>(this);
    // The edit bar docks at the top only.
    editBar_ = new CEditBar();
    if (!editBar_->Create(this))
        return false;
    dock_->AddBar(editBar_, kdw::kIdEditBar, editBar_->Title(), CEditBar::kBarStyle, kBarAlignTop);
    // Side 0 is the top, matching the alignment given in the line above.
    dock_->DockBar(kdw::kIdEditBar, 0);
    // The built-in tool bars, all docked where their layout says.
    for (const kdw::ToolBarRecord& record : kdw::ToolBarLayout()) {
        // A bar's id is the edit bar's id plus its record index. An index of 0 or a repeated index
        // would land on an id already in use, and the lookup below then makes the whole creation
        // fail.
        const unsigned id = kdw::kIdEditBar + static_cast<unsigned>(record.index);
        // Keeps the index inside the four entries of kToolBarStyles: a side of 7 becomes 3 and a
        // side of -1 becomes 0.
        const int side = std::clamp(record.side, 0, 3);
        if (dock_->BarWidget(id) != nullptr)
            return false;
        auto* bar = new CVORNToolBar();
        if (!bar->Create(this, kToolBarStyles[side] | kBarFlyBy, id) || !bar->SetButtons(record.buttons))
            return false;
        bar->SetOwner(this);
        bar->setWindowTitle(ui::ToQString(record.name));
        bar->SetAlignment(kToolBarStyles[side] & kBarAlignAny);
        toolBars_.push_back(bar);
        // A bar with a control button may dock only at the horizontal sides; the others may dock
        // at each side.
        dock_->AddBar(bar, id, record.name, bar->Style(), bar->HasControlButton() ? kBarAlignHorizontal : kBarAlignAny);
        dock_->DockBar(id, side);
    }
    // Takes the whole list, so it must wait until the loop has added every bar.
    MarkFlyOutBars(toolBars_);
    CVORNToolBar::SetTipsEnabled([] {
        // Read on each query, so a changed option takes effect without rebuilding the bars. Tips
        // are on when no application exists.
        int32_t shown = 1;
        if (CKD25App* current = KdwApp())
            current->GetSysInt(var::kToolTips, &shown);
        return shown != 0;
    });
    // A right click without an active view does nothing; the property defaults of a tool are the
    // view's, so with a view the buttons' own setup commands follow.
    for (CVORNToolBar* bar : toolBars_)
        bar->SetRightClickHandler([](unsigned) { return KdwApp() == nullptr || KdwApp()->GetActiveView() == nullptr; });
    // Both rebuild steps loop over toolBars_, so they follow the creation of the bars.
    RebuildToolBars();
    RebuildToolBarImages();
    // The palette windows, placed by the saved desktop.
    if (app != nullptr && !app->CreatePaletteWindows(this, this))
        return false;
    // The palettes are registered with the docking manager after they are created and before the
    // saved desktop is loaded, so that loading finds them.
    for (unsigned id = kFirstPalette; id <= kLastPalette; ++id)
        dock_->AddPalette(FindProcessWindowWithItem(this, static_cast<int>(id)), id);
    if (app != nullptr) {
        AppDesktopProfile profile(app);
        // For three palettes and the edit bar the system variable overrides the visibility flag
        // found in the saved desktop; other ids keep that flag as it is. The result is always 0 or
        // 1: a variable holding 5 gives 1.
        dock_->LoadDesktop(profile, ui::LoadResString(kdw::kIdsDesktopSection), [app](unsigned id, int* flag) {
            const uint16_t variable = id == 59264 ? var::kSymbols : id == 59265 ? var::kBlocks
                                      : id == 59266 ? var::kMetrics : id == kdw::kIdEditBar ? var::kEditBar : 0;
            if (variable == 0)
                return;
            int32_t value = *flag;
            // When the variable can't be read, the saved flag is used, whatever the failed call
            // left in value.
            if (!app->GetSysInt(variable, &value))
                value = *flag;
            *flag = value != 0 ? 1 : 0;
        });
    }
    return true;
}

void CMainFrame::RebuildToolBars() {
    CKD25App* app = KdwApp();
    int32_t large = 0;
    if (app != nullptr)
        app->GetSysInt(var::kLargeButtons, &large);
    QSize button, picture;
    CVORNToolBar::GetButtonSizes(large != 0, &button, &picture);
    for (CVORNToolBar* bar : toolBars_) {
        // Bars that already have the wanted sizes are left alone, so calling this with an
        // unchanged option does not resize them again.
        if (bar->ButtonSize() != button || bar->PictureSize() != picture) {
            bar->SetSizes(button.width(), button.height(), picture.width(), picture.height());
            // The mask takes just the alignment bits out of the style: 0x40002818 gives 0x2000.
            bar->SetAlignment(bar->Style() & 0xF001);
        }
    }
    // The edit bar copies its height from the first tool bar, so the tool bars need their new
    // sizes first; the docking layout comes last because it depends on both.
    if (editBar_ != nullptr && !toolBars_.empty()) {
        editBar_->SetBarHeight(toolBars_.front()->CalcBarThickness(true));
        editBar_->Relayout();
    }
    if (dock_ != nullptr)
        dock_->Relayout();
}

void CMainFrame::RebuildToolBarImages() {
    CKD25App* app = KdwApp();
    int32_t monochrome = 0;
    if (app != nullptr)
        app->GetSysInt(var::kBwButtons, &monochrome);
    // The mode is shared by all bars and has to be set before their images are reset below.
    CToolBarImages::SetMonochrome(monochrome != 0);
    for (CVORNToolBar* bar : toolBars_)
        bar->ResetImages();
}

void CMainFrame::OnAppAbout() {
    CAboutDialog about(this);
    about.DoModal();
}

void CMainFrame::OnFocusCoordinates() {
    if (statusBar_ != nullptr && coordFields_ != nullptr)
        coordFields_->Field(0)->setFocus(Qt::ShortcutFocusReason);
}

// The attribute controls of the bars report their creation, their end and a confirmed choice.
bool CMainFrame::OnCommand(uintptr_t wparam, intptr_t lparam) {
    // Unpacks the Win32 command layout: the id in the low word, the notification code in the high
    // word, and the control in lparam. Menu commands carry no control and go to the base class, as
    // do codes not handled here.
    const unsigned id = ui::LowWord(wparam), code = ui::HighWord(wparam);
    auto* control = reinterpret_cast<QWidget*>(lparam);
    if (id >= kIdFirstAttrControl && id <= kIdLastAttrControl && control != nullptr) {
        switch (code) {
        case kAttrNotifyReady:
            RegisterPropertyControl(control);
            return true;
        case kAttrNotifyGone:
            UnregisterPropertyControl(control);
            return true;
        case ui::kCbnSelEndOk:
            ApplyPropertyControl(control);
            return true;
        default:
            break;
        }
    }
    return ui::MDIFrameWnd::OnCommand(wparam, lparam);
}

bool CMainFrame::HasSavedPlacement() const {
    // OnSaveDesktop stores a record of this same length, so the answer also turns true once the
    // desktop has been saved.
    return dock_ != nullptr && dock_->Site().placement.length == kPlacementLength;
}

FramePlacement CMainFrame::GetWindowPlacement() const {
    FramePlacement placement;
    placement.length = kPlacementLength;
    const Qt::WindowStates state = windowState();
    // A Qt window can be minimised and maximised at once. Such a frame is recorded with the
    // minimised show command, and this flag keeps the fact that it was maximised.
    placement.flags = (state & Qt::WindowMaximized) ? kRestoreToMaximized : 0;
    placement.showCommand = (state & Qt::WindowMinimized)   ? kShowMinimized
                            : (state & Qt::WindowMaximized) ? kShowMaximized
                                                            : kShowNormal;
    placement.minX = placement.minY = -1;
    placement.maxX = placement.maxY = -1;
    if (state & Qt::WindowMaximized) {
        placement.maxX = frameGeometry().left();
        placement.maxY = frameGeometry().top();
    }
    // A maximised or minimised frame records the rectangle it would return to; if Qt has none, the
    // current geometry stands in.
    const QRect normal = (state & (Qt::WindowMaximized | Qt::WindowMinimized)) && normalGeometry().isValid()
                             ? normalGeometry()
                             : geometry();
    // QRect's right and bottom are the last pixels inside, while the record holds the edges just
    // past them. A frame at left 100 with a width of 800 has right() 899 and stores 900.
    placement.normal = {normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
    return placement;
}

void CMainFrame::SetWindowPlacement(const FramePlacement& placement) {
    BarRect normal = placement.normal;
    // An empty or inverted rectangle leaves the geometry alone, but the show command below is
    // still carried out.
    if (normal.Width() > 0 && normal.Height() > 0) {
        const QScreen* screen = QApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->geometry();
            ClampRectToWorkArea(&normal, {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        }
        // Set before the frame is maximised, so that restoring it later returns to this rectangle.
        setGeometry(normal.left, normal.top, normal.Width(), normal.Height());
    }
    switch (placement.showCommand) {
    case kShowMaximized:
        showMaximized();
        break;
    case kShowMinimized:
    case kShowMinimize:
    case kShowMinNoActive:
    case kShowForceMinimize:
        showMinimized();
        break;
    default:
        // Hidden or any other command: the frame is shown as it is, never left out of sight.
        showNormal();
        KeepWindowInWorkArea(this);
        break;
    }
}

void CMainFrame::ShowAtStart() {
    const FramePlacement* placement = dock_ != nullptr ? &dock_->Site().placement : nullptr;
    // HasSavedPlacement is true only when the docking manager exists, and then this pointer is set
    // too, so the dereference below is covered.
    const bool minimised =
        placement != nullptr &&
        (placement->showCommand == kShowMinimized || placement->showCommand == kShowMinNoActive ||
         placement->showCommand == kShowMinimize || placement->showCommand == kShowForceMinimize);
    // A frame closed minimised comes back maximised, as a start without a saved placement.
    if (HasSavedPlacement() && !minimised) {
        SetWindowPlacement(*placement);
        return;
    }
    showMaximized();
}

bool CMainFrame::ShowControlBar(unsigned id, bool show) {
    if (dock_ == nullptr || dock_->BarWidget(id) == nullptr)
        return false;
    dock_->ShowBar(id, show);
    return true;
}

void CMainFrame::OnIdleUpdateCmdUI() {
    ui::MDIFrameWnd::OnIdleUpdateCmdUI();
    // Only visible bars have their buttons updated, which spares idle time for hidden ones; a bar
    // shown again catches up at the next idle pass.
    for (CVORNToolBar* bar : toolBars_)
        if (dock_ != nullptr && dock_->IsBarVisible(static_cast<unsigned>(ui::ControlId(bar))))
            bar->UpdateCmdUI(this);
    if (coordFields_ != nullptr)
        coordFields_->UpdateMode();
}

void CMainFrame::OnMenuSelect(unsigned id) {
    CKD25App* app = KdwApp();
    // Progress text and menu prompts share pane 0, so prompts are held back while a progress runs.
    // An id of 0 means that no item is selected and brings back the idle prompt.
    if (statusBar_ == nullptr || statusBar_->IsInProgressMode())
        return;
    const unsigned prompt = id == 0 ? kdw::kIdsIdlePrompt : id;
    SetMessageText(app != nullptr ? GetMessageString(prompt) : std::string());
}

std::string CMainFrame::GetMessageString(unsigned id) const {
    // With an active child window the base class looks up the text; without one the application is
    // asked.
    if (MDIGetActive() != nullptr)
        return ui::MDIFrameWnd::GetMessageString(id);
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetMessageString(id) : ui::MDIFrameWnd::GetMessageString(id);
}

void CMainFrame::OnTimer(unsigned id) {
    if (id != kAutosaveTimer)
        return;
    // The documents autosave when their time has come (their timer is started by the first one armed).
    if (CKD25App* app = KdwApp())
        app->CheckAutosave();
}

bool CMainFrame::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::StatusTip:
        return true; // menu prompts come through OnMenuSelect
    case QEvent::ApplicationActivate:
    case QEvent::WindowActivate:
        // The mark is set, but the event still goes on to the base class.
        if (CKD25App* app = KdwApp())
            app->PaletteManager().SetRealizeMark(true);
        break;
    default:
        break;
    }
    return ui::MDIFrameWnd::event(event);
}

void CMainFrame::OnUpdateCloseAll(ui::CmdUI& ui) {
    ui.Enable(!Children().empty());
}

void CMainFrame::OnUpdateDisabled(ui::CmdUI& ui) {
    ui.Enable(false);
}

// Flips only the system variable. OnToggleStatusBarBar does the opposite: it shows or hides the
// widget and leaves the variable unwritten.
void CMainFrame::OnViewStatusBar() {
    if (CKD25App* app = KdwApp()) {
        int32_t value = 0;
        app->GetSysInt(var::kStatusBar, &value);
        app->SetSysInt(var::kStatusBar, value == 0 ? 1 : 0);
    }
}

void CMainFrame::OnUpdateViewStatusBar(ui::CmdUI& ui) {
    int32_t value = 0;
    if (CKD25App* app = KdwApp())
        app->GetSysInt(var::kStatusBar, &value);
    ui.Enable(true);
    ui.SetCheck(value != 0 ? 1 : 0);
}

void CMainFrame::OnToggleStatusBarBar() {
    if (statusBar_ != nullptr)
        statusBar_->setVisible(statusBar_->isHidden());
}

void CMainFrame::OnUpdateStatusBarBar(ui::CmdUI& ui) {
    ui.Enable(statusBar_ != nullptr);
    ui.SetCheck(statusBar_ != nullptr && !statusBar_->isHidden() ? 1 : 0);
}

void CMainFrame::OnViewEditBar() {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return;
    if (editBar_ == nullptr) {
        ShowCommandNotAvailable(kdw::kIdViewEditBar);
        return;
    }
    int32_t value = 0;
    app->GetSysInt(var::kEditBar, &value);
    app->SetSysInt(var::kEditBar, value == 0 ? 1 : 0);
}

void CMainFrame::OnUpdateViewEditBar(ui::CmdUI& ui) {
    ui.Enable(true);
    // Without an edit bar the command stays enabled, so that choosing it reaches the message in
    // OnViewEditBar.
    if (editBar_ == nullptr || dock_ == nullptr)
        return;
    // The check mark follows what the docking manager really shows, and the same state is written
    // back to the variable. A bar hidden by other means is thereby noticed, and the next toggle
    // starts from the right value.
    const bool shown = dock_->IsBarVisible(kdw::kIdEditBar);
    ui.SetCheck(shown ? 1 : 0);
    if (CKD25App* app = KdwApp())
        app->SetSysInt(var::kEditBar, shown ? 1 : 0);
}

void CMainFrame::OnUpdateZoomPane(ui::CmdUI& ui) {
    // The zoom of the active drawing view; empty while no drawing is shown.
    ui.SetText(std::string());
    ui.Enable(true);
}

void CMainFrame::OnUpdateClockPane(ui::CmdUI& ui) {
    // Skips the clock work while the status bar is out of sight or has no clock pane, which a
    // negative index tells.
    if (statusBar_ == nullptr || !statusBar_->isVisible() || statusBar_->CommandToIndex(kdw::kIdPaneClock) < 0)
        return;
    const platform::DateTime now = platform::Host().LocalTime();
    ui.SetText(statusBar_->ClockShowsTime() ? FormatClockTime(intl_, now.hour, now.minute)
                                            : FormatClockDate(intl_, now.day, now.month, now.year));
    ui.Enable(true);
}

bool CMainFrame::OnWindowCommand(unsigned id) {
    switch (id) {
    case kdw::kIdWindowArrange:
        OnWindowArrange();
        break;
    case kdw::kIdWindowCascade:
        OnWindowCascade();
        break;
    case kdw::kIdWindowTileHorz:
        OnWindowTileHorz();
        break;
    // The command map sends the whole range from arrange to tile here, so kIdWindowTile also ends
    // up in this branch.
    default:
        OnWindowTileVert();
        break;
    }
    // After these two tile commands the views of the first template's documents are told to
    // update; the null sender means that no view is left out.
    if (id == kdw::kIdWindowTileHorz || id == kdw::kIdWindowTile) {
        if (CKD25App* app = KdwApp(); app != nullptr && !app->Templates().empty()) {
            for (ui::Document* document : app->Templates().front()->Documents())
                document->UpdateAllViews(nullptr, 4);
        }
    }
    if (CKD25App* app = KdwApp())
        app->ArrangePaletteWindows(id);
    return true;
}

void CMainFrame::OnHelp(unsigned) {
    platform::Host().MessageBox(ui::LoadResString(kdw::kIdsHelpNotAvailable), ui::AppTitle(),
                                platform::kMbOk | platform::kMbIconInformation);
}

void CMainFrame::OnUpdateTutorial(ui::CmdUI& ui) {
    // The tutorial file is not shipped with this build.
    ui.Enable(false);
}

void CMainFrame::OnHelpNothing() {}

void CMainFrame::OnTipOfTheDay() {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return;
    ShowTip(static_cast<QWidget*>(this), app->SettingsPath().c_str(), app->HelpPath().c_str());
}

void CMainFrame::OnSaveDesktop() {
    CKD25App* app = KdwApp();
    int32_t save = 0;
    // Both the menu command and OnClose come through here, and nothing is written unless the save
    // option can be read and is not 0.
    if (app == nullptr || dock_ == nullptr || !app->GetSysInt(var::kSaveDesktop, &save) || save == 0)
        return;
    AppDesktopProfile profile(app);
    // The placement has to be taken before SaveDesktop, which writes out the docking state that
    // contains it.
    dock_->Site().placement = GetWindowPlacement();
    dock_->SaveDesktop(profile, ui::LoadResString(kdw::kIdsDesktopSection));
}

intptr_t CMainFrame::OnTplCmd(uintptr_t, intptr_t) {
    return kApiNotServed;
}

intptr_t CMainFrame::OnFloat(uintptr_t, intptr_t) {
    return 0;
}

intptr_t CMainFrame::OnCreateNamedView(uintptr_t, intptr_t lparam) {
    // The frame takes ownership of the posted record, which must therefore come from new, and the
    // sender may not touch it afterwards.
    auto* request = reinterpret_cast<NamedViewRequest*>(lparam);
    if (request == nullptr)
        return 0;
    if (request->extents != nullptr) {
        CKD25App* app = KdwApp();
        if (app != nullptr && app->FindDocumentOfDrawing(request->drawing) != nullptr)
            ShowNotAvailable("Create Named View");
        // The extents belong to the record and are released whether or not a document was found;
        // deleting the record alone would leak them.
        ExtentsDispose(&request->extents);
    }
    delete request;
    return 0;
}

const ui::CommandMap* CMainFrame::GetCommandMap() const {
    // Built once, on the first call, and shared from then on. A command that needs enabling or a
    // check mark has two entries under one id, one to run it and one to update it.
    static const ui::CommandEntry kEntries[] = {
        ui::OnUpdate<&CMainFrame::OnUpdateCloseAll>(kdw::kIdCloseAll),
        ui::OnUpdate<&CMainFrame::OnUpdateDisabled>(kdw::kIdWindowNew),
        ui::OnCommand<&CMainFrame::OnViewStatusBar>(kdw::kIdViewStatusBar),
        ui::OnUpdate<&CMainFrame::OnUpdateViewStatusBar>(kdw::kIdViewStatusBar),
        ui::OnCommand<&CMainFrame::OnToggleStatusBarBar>(kdw::kIdStatusBar),
        ui::OnUpdate<&CMainFrame::OnUpdateStatusBarBar>(kdw::kIdStatusBar),
        ui::OnCommand<&CMainFrame::OnViewEditBar>(kdw::kIdViewEditBar),
        ui::OnUpdate<&CMainFrame::OnUpdateViewEditBar>(kdw::kIdViewEditBar),
        ui::OnUpdate<&CMainFrame::OnUpdateZoomPane>(kdw::kIdPaneZoom),
        ui::OnUpdate<&CMainFrame::OnUpdateClockPane>(kdw::kIdPaneClock),
        ui::OnCommandRange<&CMainFrame::OnWindowCommand>(kdw::kIdWindowArrange, kdw::kIdWindowTile),
        ui::OnCommandRange<&CMainFrame::OnHelp>(kdw::kIdHelpIndex, kdw::kIdDefaultHelp),
        ui::OnCommand<&CMainFrame::OnHelp>(kdw::kIdHelpTopics),
        ui::OnCommand<&CMainFrame::OnHelp>(kdw::kIdHelpTutorial),
        ui::OnUpdate<&CMainFrame::OnUpdateTutorial>(kdw::kIdHelpTutorial),
        ui::OnCommand<&CMainFrame::OnHelpNothing>(kdw::kIdHelpSearch),
        ui::OnCommand<&CMainFrame::OnHelpNothing>(kdw::kIdHelpOther),
        ui::OnCommand<&CMainFrame::OnTipOfTheDay>(kdw::kIdTipOfTheDay),
        ui::OnCommand<&CMainFrame::OnSaveDesktop>(kdw::kIdSaveDesktop),
        ui::OnCommand<&CMainFrame::OnFocusCoordinates>(kdw::kIdFocusCoordinates),
        ui::OnCommand<&CMainFrame::OnAppAbout>(kdw::kIdAppAbout),
        ui::OnRegisteredMessage<&CMainFrame::OnTplCmd>(tplCmdMessage),
        ui::OnRegisteredMessage<&CMainFrame::OnFloat>(floatMessage),
        ui::OnMessage<&CMainFrame::OnCreateNamedView>(kdw::kWmCreateNamedView),
    };
    static const ui::CommandMap kMap{ui::MDIFrameWnd::GetCommandMap(), kEntries};
    return &kMap;
}
