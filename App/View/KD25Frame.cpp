/*
 * Sets up a drawing window's frame and keeps its rulers, caption and menu in step with the
 * document and the main window. LoadFrame has the services make the rulers, watches their show and
 * hide events and lays them out; resizing and those events run the same layout again. Whether to
 * open maximized is decided in LoadFrame but carried out by the first visible activation. Captions
 * go to the frame, then to its sub-window, then to the main window if this frame is the active
 * one.
 */
#include "View/KD25Frame.h"

#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>

#include "Common/AppServices.h"
#include "Document/KD25Doc.h"
#include "View/Ruler.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "Resources/ResourceIds.h"

CKD25Frame::CKD25Frame(AppServices* services) : services_(services) {}
CKD25Frame::~CKD25Frame() = default;

bool CKD25Frame::LoadFrame(unsigned resourceId, QWidget* parent) {
    if (!ui::MDIChildWnd::LoadFrame(resourceId, parent))
        return false;
    if (services_ == nullptr || !services_->CreateRulers(this, this))
        return false;
    // eventFilter learns through this when a ruler is shown or hidden. Both ids must exist once
    // CreateRulers has succeeded, as the lookup is used directly.
    for (const unsigned id : {kIdHorizontalRuler, kIdVerticalRuler})
        ui::FindControl(this, static_cast<int>(id))->installEventFilter(this);
    RecalcLayout();
    // Opened maximized when it is the first drawing window or the active one is maximized.
    ui::MDIFrameWnd* frame = GetMDIFrame();
    ui::MDIChildWnd* active = frame != nullptr ? frame->MDIGetActive() : nullptr;
    // The active window can already be this frame, which then counts as having no predecessor.
    openMaximized_ = active == nullptr || active == this ||
                     (active->SubWindow() != nullptr && active->SubWindow()->isMaximized());
    // The main window's title follows the maximized state.
    QObject::connect(SubWindow(), &QMdiSubWindow::windowStateChanged, this, [this] {
        if (GetMDIFrame() != nullptr && GetMDIFrame()->MDIGetActive() == this)
            GetMDIFrame()->OnUpdateFrameTitle(true);
    });
    return true;
}

void CKD25Frame::ActivateFrame(bool visible) {
    if (visible && openMaximized_ && SubWindow() != nullptr) {
        // Cleared first, so that a later activation does not maximize a window the user has
        // restored.
        openMaximized_ = false;
        SubWindow()->showMaximized();
    }
    ui::MDIChildWnd::ActivateFrame(visible);
}

std::string CKD25Frame::MakeCaption(const std::string& displayTitle, int windowNumber) {
    return windowNumber > 0 ? displayTitle + ":" + std::to_string(windowNumber) : displayTitle;
}

void CKD25Frame::OnUpdateFrameTitle(bool addToTitle) {
    auto* document = addToTitle ? dynamic_cast<CKD25Doc*>(GetActiveDocument()) : nullptr;
    if (document == nullptr) {
        ui::MDIChildWnd::OnUpdateFrameTitle(addToTitle);
        return;
    }
    int number = 0;
    const std::vector<ui::FrameWnd*> frames = document->Frames();
    // A single frame keeps 0 and gets no suffix. With several, the first is numbered too: index 0
    // gives "Plan:1", index 1 gives "Plan:2".
    if (frames.size() > 1) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] == this)
                number = static_cast<int>(i) + 1;
        }
    }
    const QString caption = QString::fromStdString(MakeCaption(document->GetDisplayTitle(), number));
    // Each title is compared on its own, so an unchanged caption causes no further title change
    // events.
    if (windowTitle() != caption)
        setWindowTitle(caption);
    if (SubWindow() != nullptr && SubWindow()->windowTitle() != caption)
        SubWindow()->setWindowTitle(caption);
    if (GetMDIFrame() != nullptr && GetMDIFrame()->MDIGetActive() == this)
        GetMDIFrame()->OnUpdateFrameTitle(true);
}

void CKD25Frame::OnMDIActivate(bool activate, ui::MDIChildWnd* activated, ui::MDIChildWnd* deactivated) {
    if (activate) {
        if (auto* document = dynamic_cast<CKD25Doc*>(GetActiveDocument()))
            document->GetDefaultMenu(this);
    }
    ui::MDIChildWnd::OnMDIActivate(activate, activated, deactivated);
}

bool CKD25Frame::IsEditFieldKey(const ui::Msg& msg) {
    if (msg.message != ui::kWmKeyDown || qobject_cast<QLineEdit*>(msg.target) == nullptr)
        return false;
    const ui::AccelTable* table = ui::FindAccelTable(kdw::kIdrEditBarField);
    if (table == nullptr)
        return false;
    const bool control = (msg.modifiers & ui::kModControl) != 0;
    const bool shift = (msg.modifiers & ui::kModShift) != 0;
    const bool alt = (msg.modifiers & ui::kModAlt) != 0;
    // The modifiers must match exactly: an entry with only the control flag does not match while
    // Shift is also down.
    for (const ui::AccelEntry& entry : table->entries) {
        const bool wantsControl = (entry.flags & ui::kFControl) != 0;
        const bool wantsShift = (entry.flags & ui::kFShift) != 0;
        const bool wantsAlt = (entry.flags & ui::kFAlt) != 0;
        if (entry.key == msg.wparam && control == wantsControl && shift == wantsShift && alt == wantsAlt)
            return true;
    }
    return false;
}

bool CKD25Frame::PreTranslateMessage(ui::Msg& msg) {
    // False leaves the key untranslated and bypasses the base class, so the edit field receives it
    // as ordinary input.
    if (IsEditFieldKey(msg))
        return false;
    return ui::MDIChildWnd::PreTranslateMessage(msg);
}

std::string CKD25Frame::GetMessageString(unsigned id) const {
    return services_ != nullptr ? services_->GetMessageString(id) : ui::MDIChildWnd::GetMessageString(id);
}

void CKD25Frame::RecalcLayout() {
    // The vertical ruler first: it starts below the horizontal one, which starts at the left edge.
    QRect available = rect();
    for (const unsigned id : {kIdVerticalRuler, kIdHorizontalRuler}) {
        if (auto* ruler = dynamic_cast<CRuler*>(ui::FindControl(this, static_cast<int>(id))))
            ruler->OnSizeParent(available);
    }
    // What the rulers left over becomes the margins. QRect's right and bottom are inclusive, hence
    // the 1: at width 800 an untouched right edge of 799 gives margin 0.
    setContentsMargins(available.left(), available.top(), width() - 1 - available.right(),
                       height() - 1 - available.bottom());
}

void CKD25Frame::resizeEvent(QResizeEvent* event) {
    ui::MDIChildWnd::resizeEvent(event);
    RecalcLayout();
}

bool CKD25Frame::eventFilter(QObject* watched, QEvent* event) {
    // These events also come while the frame itself is hidden, so the margins are right before it
    // first appears.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        RecalcLayout();
    return ui::MDIChildWnd::eventFilter(watched, event);
}
