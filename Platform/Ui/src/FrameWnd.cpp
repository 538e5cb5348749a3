/*
 * Runs the application's top-level and MDI frames on Qt, turning menu, toolbar and accelerator
 * input into command messages and routing them. A command starts in CommandActions or
 * TranslateAccelerator, travels as kWmCommand, and is offered to the active view, then the frame,
 * then the application; an MDI frame offers it to its active child first. Frame and children share
 * the frame's active_ pointer, which both sides write, and a child's destroying_ flag, which keeps
 * late activation signals from reviving a child on its way out. Closing passes through OnClose,
 * and Qt's close event is accepted only once closing_ is set.
 */
#include "platform/FrameWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "platform/Document.h"
#include "platform/StatusBar.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/View.h"
#include "platform/WinApp.h"

namespace ui {

namespace {
// True only while TranslateAccelerator is sending a command. It is one flag for all frames, not
// one per window.
bool g_acceleratorCommand = false;
} // namespace

bool InAcceleratorCommand() {
    return g_acceleratorCommand;
}

namespace {

// Marks the entries that MDIFrameWnd::OnInitMenuPopup adds to a window menu, so that the next
// opening can find and remove them.
constexpr const char kWindowListProperty[] = "kdw.windowList";
// Limits both the listed children and the command range in GetCommandMap. With nine, each label
// keeps a one-digit mnemonic, "&1" to "&9".
constexpr unsigned kMaxWindowList = 9;

// CommandActions keeps its actions when a menu is replaced, so an action may exist without being
// in any menu or toolbar. Its enabled state then says nothing current.
bool ShownSomewhere(const QAction* action) {
    return !action->associatedObjects().isEmpty();
}

} // namespace

// ---- frames ----

FrameWnd::FrameWnd() : QMainWindow(nullptr), Wnd(this), actions_(this, [this](unsigned id) { Trigger(id); }) {}

FrameWnd::~FrameWnd() {
    // The view goes first, while its frame is still whole.
    activeView_ = nullptr;
    // takeCentralWidget hands over ownership, so this is the only delete of the view. Left to the
    // QMainWindow base, it would happen after this class's members are gone.
    delete takeCentralWidget();
    if (App() != nullptr && App()->GetMainWnd() == this)
        App()->SetMainWindow(nullptr);
}

// Sends a chosen menu or toolbar action with 0 beside the id, where TranslateAccelerator puts
// kFromAccelerator, so a handler can tell the two apart.
void FrameWnd::Trigger(unsigned id) {
    SendMessage(kWmCommand, MakeWParam(id, 0), 0);
}

bool FrameWnd::LoadFrame(unsigned resourceId, QWidget* parent) {
    resourceId_ = resourceId;
    // setParent would otherwise turn the frame into an embedded child widget; the Qt::Window flag
    // keeps it a window of its own.
    if (parent != nullptr)
        setParent(parent, windowFlags() | Qt::Window);
    title_ = ResStringPart(LoadResString(resourceId), 0);
    SetMenu(FindMenu(resourceId));
    accel_ = FindAccelTable(resourceId);
    OnUpdateFrameTitle(true);
    return true;
}

// A null menu empties the bar. Otherwise each popup refreshes its items through OnInitMenuPopup
// just before it shows.
void FrameWnd::SetMenu(const MenuTemplate* menu) {
    menu_ = menu;
    if (menu == nullptr) {
        menuBar()->clear();
        return;
    }
    BuildMenuBar(menuBar(), *menu, actions_, [this](QMenu* popup) {
        GuardedCall("menu", [&] { OnInitMenuPopup(popup); });
    });
    // findChildren searches at every depth, so nested popups report their highlighted items too.
    for (QMenu* popup : menuBar()->findChildren<QMenu*>()) {
        connect(popup, &QMenu::hovered, this, [this](QAction* action) {
            GuardedCall("menu", [&] { OnMenuSelect(CommandActions::IdOf(action)); });
        });
        // Id 0 tells OnMenuSelect that no item is highlighted any more.
        connect(popup, &QMenu::aboutToHide, this, [this] { GuardedCall("menu", [&] { OnMenuSelect(0); }); });
    }
}

void FrameWnd::OnMenuSelect(unsigned) {}

std::string FrameWnd::GetMessageString(unsigned id) const {
    return ResStringPart(LoadResString(id), 0);
}

View* FrameWnd::GetActiveView() const {
    return activeView_;
}

// The pointer changes before either view is told, so a handler that calls GetActiveView already
// sees the new one. The old view hears first. Callers that pass notify as false make the
// OnActivateView call themselves.
void FrameWnd::SetActiveView(View* view, bool notify) {
    View* old = activeView_;
    activeView_ = view;
    if (!notify || old == view)
        return;
    if (old != nullptr)
        old->OnActivateView(false, view, old);
    if (view != nullptr)
        view->OnActivateView(true, view, old);
}

Document* FrameWnd::GetActiveDocument() {
    return activeView_ != nullptr ? activeView_->GetDocument() : nullptr;
}

// The main window takes ownership of the view. It does not become the active view here;
// InitialUpdateFrame sees to that.
void FrameWnd::SetView(View* view) {
    view_ = view;
    setCentralWidget(view);
}

// Without a view from SetView, the first of the document's views whose parent frame is this one is
// used.
void FrameWnd::InitialUpdateFrame(Document* document, bool visible) {
    View* view = view_;
    if (view == nullptr && document != nullptr) {
        for (View* candidate : document->Views()) {
            if (candidate->GetParentFrame() == this) {
                view = candidate;
                break;
            }
        }
    }
    if (view != nullptr) {
        // Must come before the title update, which finds the document through the active view.
        // Notification is held back until the frame has been shown, so the view hears of its
        // activation once, at the end.
        SetActiveView(view, false);
        view->OnInitialUpdate();
    }
    OnUpdateFrameTitle(true);
    ActivateFrame(visible);
    if (view != nullptr)
        view->OnActivateView(true, view, nullptr);
}

// With visible false nothing happens: a frame already on screen is not hidden.
void FrameWnd::ActivateFrame(bool visible) {
    if (visible) {
        show();
        raise();
        activateWindow();
    }
}

// With title_ "Editor" and a document "Plan" the caption is "Plan - Editor"; with an empty title_
// it is "Plan", and without a document "Editor".
void FrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    Document* document = addToTitle ? GetActiveDocument() : nullptr;
    std::string text = title_;
    if (document != nullptr)
        text = title_.empty() ? document->GetTitle() : document->GetTitle() + " - " + title_;
    setWindowTitle(ToQString(text));
}

void FrameWnd::SetTitle(const std::string& title) {
    title_ = title;
    OnUpdateFrameTitle(true);
}

// Handlers first get the chance to set the item's state. If none does, a probe asks whether any
// would take the command, and the item is enabled only if one would.
void FrameWnd::UpdateCommandUI(unsigned id, QAction* action, QMenu* menu, QWidget* control) {
    CmdUI ui(id);
    ui.SetAction(action, menu);
    ui.SetControl(control);
    OnCmdMsg(id, kCnUpdateCommandUI, &ui);
    if (!ui.Handled())
        ui.Enable(OnCmdMsg(id, kCnCommandProbe, nullptr));
    ui.Apply();
}

void FrameWnd::OnInitMenuPopup(QMenu* menu) {
    const QList<QAction*> actions = menu->actions(); // an update may change the menu
    for (QAction* action : actions) {
        // IdOf gives 0 for separators and submenus, which therefore keep their state.
        if (const unsigned id = CommandActions::IdOf(action))
            UpdateCommandUI(id, action, menu, nullptr);
    }
}

// Refreshes what is on screen all the time; menu items wait until their popup opens. Status bars
// are sought among direct children only, toolbars at any depth.
void FrameWnd::OnIdleUpdateCmdUI() {
    for (StatusBar* bar : findChildren<StatusBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            bar->UpdatePanes(*this);
    }
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        if (bar->isHidden())
            continue;
        for (QAction* action : bar->actions()) {
            if (const unsigned id = CommandActions::IdOf(action))
                UpdateCommandUI(id, action, nullptr, nullptr);
        }
    }
}

// The part of the route that MDIChildWnd shares. The first taker ends it, and the application is
// left to the caller, so that an MDI child does not reach it ahead of its frame.
bool FrameWnd::RouteToViewAndSelf(unsigned id, int code, CmdUI* ui) {
    if (View* view = GetActiveView(); view != nullptr && view->OnCmdMsg(id, code, ui))
        return true;
    return DispatchCommand(id, code, ui);
}

bool FrameWnd::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    if (RouteToViewAndSelf(id, code, ui))
        return true;
    return App() != nullptr && App()->OnCmdMsg(id, code, ui);
}

bool FrameWnd::PreTranslateMessage(Msg& msg) {
    return TranslateAccelerator(accel_, msg);
}

// Returns true when the key is used up, which includes a disabled command: the keystroke must not
// go on to the focused control as ordinary input.
bool FrameWnd::TranslateAccelerator(const AccelTable* table, const Msg& msg) {
    if (table == nullptr)
        return false;
    const unsigned command = FindAcceleratorCommand(*table, msg);
    if (command == 0)
        return false;
    // As from its menu: a command whose menu item is disabled does not run.
    for (QAction* action : actions_.ActionsOf(command)) {
        // The first action found in a menu or toolbar decides. A command with no such action runs
        // without an enabled check.
        if (!ShownSomewhere(action))
            continue;
        UpdateCommandUI(command, action, nullptr, nullptr);
        if (!action->isEnabled())
            return true;
        break;
    }
    // Restores the earlier value even if the handler throws. The initializer of previous runs
    // before the constructor body, so it records the flag before it is set, and a nested
    // accelerator does not clear it for the outer one.
    struct AcceleratorScope {
        bool previous = g_acceleratorCommand;
        AcceleratorScope() { g_acceleratorCommand = true; }
        ~AcceleratorScope() { g_acceleratorCommand = previous; }
    } scope;
    SendMessage(kWmCommand, MakeWParam(command, kFromAccelerator), 0);
    return true;
}

// The main window takes the whole application down; another frame goes alone, and only if
// CloseForDocument answers FrameOnly.
void FrameWnd::OnClose() {
    if (closing_)
        return;
    WinApp* app = App();
    if (app != nullptr && app->GetMainWnd() == this) {
        // Asked before anything is closed, so a refusal leaves every document open.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(false);
        // Set before close(), because closeEvent turns down a close until this flag is true.
        closing_ = true;
        close();
        QCoreApplication::quit();
        return;
    }
    if (CloseForDocument() != DocumentClose::FrameOnly)
        return;
    closing_ = true;
    hide();
    // Deferred because closeEvent of this same object is usually still on the call stack.
    deleteLater();
}

// Only FrameOnly asks the caller to remove the frame. Refused leaves it open, and after Closed the
// document has already been told to close, so callers do nothing more.
FrameWnd::DocumentClose FrameWnd::CloseForDocument() {
    Document* document = GetActiveDocument();
    if (document == nullptr)
        return DocumentClose::FrameOnly;
    if (!document->CanCloseFrame(this))
        return DocumentClose::Refused;
    if (document->Frames().size() > 1)
        return DocumentClose::FrameOnly;
    document->OnCloseDocument(); // the document's last frame: it closes with all it has
    return DocumentClose::Closed;
}

// The first request is turned down and handed to OnClose. If that decides to close the main
// window, its own close() arrives here again with closing_ set and is accepted.
void FrameWnd::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    GuardedCall("close", [this] { OnClose(); });
}

// ---- MDI frame ----

MDIFrameWnd::MDIFrameWnd() : area_(new QMdiArea(this)) {
    setCentralWidget(area_);
    connect(area_, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { GuardedCall("activation", [&] { ChildActivated(window); }); });
}

MDIFrameWnd::~MDIFrameWnd() {
    // The children go while their frame is whole.
    active_ = nullptr;
    // Deleting the area can activate one child after another; with the flag set, ChildActivated
    // ignores them.
    for (MDIChildWnd* child : Children())
        child->destroying_ = true;
    // A child's destructor reads this frame's active_, so the children must be destroyed before
    // the members are.
    delete takeCentralWidget();
    area_ = nullptr;
}

bool MDIFrameWnd::LoadFrame(unsigned resourceId, QWidget* parent) {
    const bool loaded = FrameWnd::LoadFrame(resourceId, parent);
    // SetMenu later replaces the current menu with a child's, so the frame's own menu and
    // accelerators are remembered here for RefreshMenu and PreTranslateMessage.
    defaultMenu_ = Menu();
    defaultAccel_ = AccelTableOf();
    return loaded;
}

MDIChildWnd* MDIFrameWnd::MDIGetActive() const {
    return active_;
}

void MDIFrameWnd::MDIActivate(MDIChildWnd* child) {
    if (child == nullptr || child->SubWindow() == nullptr)
        return;
    area_->setActiveSubWindow(child->SubWindow());
    // The area sends no signal for a window it already holds active, so the change is also made
    // directly. If the signal did arrive, this call finds child equal to active_ and returns.
    ChildActivated(child->SubWindow());
}

// Gives the children in the area's creation order, leaving out those being destroyed. The window
// list numbers its entries by this order.
std::vector<MDIChildWnd*> MDIFrameWnd::Children() const {
    std::vector<MDIChildWnd*> children;
    if (area_ == nullptr)
        return children;
    for (QMdiSubWindow* window : area_->subWindowList()) {
        if (auto* child = dynamic_cast<MDIChildWnd*>(window->widget()); child != nullptr && !child->destroying_)
            children.push_back(child);
    }
    return children;
}

// Reached from the area's signal and from MDIActivate, so it has to tolerate repeats. A null
// window means that the area has no active window.
void MDIFrameWnd::ChildActivated(QMdiSubWindow* window) {
    auto* child = window != nullptr ? dynamic_cast<MDIChildWnd*>(window->widget()) : nullptr;
    if (child != nullptr && child->destroying_)
        return;
    if (child == nullptr && active_ != nullptr) {
        // The area lets its children go inactive with the application; a child stays active
        // until another one is, or it goes.
        const std::vector<MDIChildWnd*> children = Children();
        // Falling through means that the active child is gone from the area, and active_ is then
        // cleared below.
        if (std::find(children.begin(), children.end(), active_) != children.end())
            return;
    }
    if (child == active_)
        return;
    MDIChildWnd* old = active_;
    // Changed before the notifications, so that commands and queries made from them already go to
    // the new child.
    active_ = child;
    if (old != nullptr)
        old->OnMDIActivate(false, child, old);
    if (child != nullptr)
        child->OnMDIActivate(true, child, old);
    RefreshMenu();
    OnUpdateFrameTitle(true);
}

// Shows the active child's menu, or the frame's own if there is no child or it has none. The
// pointer comparison avoids rebuilding the bar when switching between children with the same
// template.
void MDIFrameWnd::RefreshMenu() {
    const MenuTemplate* menu = active_ != nullptr && active_->SharedMenu() != nullptr ? active_->SharedMenu() : defaultMenu_;
    if (menu != Menu())
        SetMenu(menu);
}

FrameWnd* MDIFrameWnd::GetActiveFrame() {
    return active_ != nullptr ? static_cast<FrameWnd*>(active_) : this;
}

Document* MDIFrameWnd::GetActiveDocument() {
    return active_ != nullptr ? active_->GetActiveDocument() : FrameWnd::GetActiveDocument();
}

bool MDIFrameWnd::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    if (active_ != nullptr && active_->OnCmdMsg(id, code, ui))
        return true;
    return FrameWnd::OnCmdMsg(id, code, ui);
}

// The child's table is translated here, not in the child, because the menu bar's actions belong to
// this frame and their enabled state decides whether the command runs.
bool MDIFrameWnd::PreTranslateMessage(Msg& msg) {
    if (active_ != nullptr && active_->PreTranslateMessage(msg))
        return true;
    const AccelTable* table = active_ != nullptr && active_->SharedAccel() != nullptr ? active_->SharedAccel() : defaultAccel_;
    return TranslateAccelerator(table, msg);
}

// The frame's name comes first here, unlike in FrameWnd: "Editor - Plan" for frame "Editor" and
// document "Plan".
void MDIFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    // A maximized child's title is shown by the area itself ("frame - [child]").
    const bool maximized = active_ != nullptr && active_->SubWindow() != nullptr && active_->SubWindow()->isMaximized();
    Document* document = addToTitle && !maximized ? GetActiveDocument() : nullptr;
    std::string text = GetTitle();
    if (document != nullptr)
        text = text.empty() ? document->GetTitle() : text + " - " + document->GetTitle();
    setWindowTitle(ToQString(text));
}

// A menu counts as the window menu if it holds one of the cascade, tile or arrange commands. Its
// list of children is rebuilt at each opening, as children may have come, gone or changed title.
void MDIFrameWnd::OnInitMenuPopup(QMenu* menu) {
    FrameWnd::OnInitMenuPopup(menu);
    bool windowMenu = false;
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandActions::IdOf(action);
        windowMenu = windowMenu || id == kIdWindowCascade || id == kIdWindowTileHorz || id == kIdWindowTileVert ||
                     id == kIdWindowArrange;
        if (action->property(kWindowListProperty).toBool())
            menu->removeAction(action);
    }
    if (!windowMenu)
        return;
    const std::vector<MDIChildWnd*> children = Children();
    if (children.empty())
        return;
    QAction* separator = menu->addSeparator();
    // The separator is marked as well, or one more would pile up at each opening.
    separator->setProperty(kWindowListProperty, true);
    for (unsigned i = 0; i < children.size() && i < kMaxWindowList; ++i) {
        // Asking by id alone returns the same action each time, so text, check mark and enabled
        // state are all set anew. For i = 0 and a child titled "Plan" the label is "&1 Plan".
        QAction* action = Actions().Action(kIdFirstMdiChild + i);
        action->setProperty(kWindowListProperty, true);
        action->setText(QStringLiteral("&%1 ").arg(i + 1) + children[i]->windowTitle());
        action->setCheckable(true);
        action->setChecked(children[i] == active_);
        action->setEnabled(true);
        menu->addAction(action);
    }
}

void MDIFrameWnd::OnIdleUpdateCmdUI() {
    FrameWnd::OnIdleUpdateCmdUI();
    // The base class looks for status bars only directly under the frame, so the active child
    // updates its own.
    if (active_ != nullptr)
        active_->OnIdleUpdateCmdUI();
}

std::string MDIFrameWnd::GetMessageString(unsigned id) const {
    return active_ != nullptr ? active_->GetMessageString(id) : FrameWnd::GetMessageString(id);
}

void MDIFrameWnd::OnWindowCascade() {
    area_->cascadeSubWindows();
    // Each window takes the default size, as far as it fits from where the cascade put it.
    const QSize client = area_->viewport()->size();
    for (MDIChildWnd* child : Children()) {
        QMdiSubWindow* window = child->SubWindow();
        if (window == nullptr || !window->isVisible() || window->isMinimized() || window->isMaximized())
            continue;
        // With an 800 by 600 area the default size is 600 by 450. A window at x = 300 has room for
        // 500, so its width is cut to 500, though not below its minimum size hint.
        const QSize room(client.width() - window->x(), client.height() - window->y());
        window->resize(child->DefaultSize().boundedTo(room).expandedTo(window->minimumSizeHint()));
    }
}

void MDIFrameWnd::OnWindowTileHorz() {
    area_->tileSubWindows();
}

void MDIFrameWnd::OnWindowTileVert() {
    area_->tileSubWindows();
}

void MDIFrameWnd::OnWindowArrange() {
    // Minimised children are lined up by the area itself.
}

// The index matches the order in which OnInitMenuPopup listed the children. It is checked because
// the command can arrive when fewer children exist.
void MDIFrameWnd::OnWindowList(unsigned id) {
    const std::vector<MDIChildWnd*> children = Children();
    const std::size_t index = id - kIdFirstMdiChild;
    if (index < children.size())
        MDIActivate(children[index]);
}

const CommandMap* MDIFrameWnd::GetCommandMap() const {
    static const CommandEntry kEntries[] = {
        ui::OnCommand<&MDIFrameWnd::OnWindowCascade>(kIdWindowCascade),
        ui::OnCommand<&MDIFrameWnd::OnWindowTileHorz>(kIdWindowTileHorz),
        ui::OnCommand<&MDIFrameWnd::OnWindowTileVert>(kIdWindowTileVert),
        ui::OnCommand<&MDIFrameWnd::OnWindowArrange>(kIdWindowArrange),
        ui::OnCommandRange<&MDIFrameWnd::OnWindowList>(kIdFirstMdiChild, kIdFirstMdiChild + kMaxWindowList - 1),
    };
    static const CommandMap kMap{FrameWnd::GetCommandMap(), kEntries};
    return &kMap;
}

// ---- MDI children ----

MDIChildWnd::MDIChildWnd() = default;

// Covers a child deleted without MDIDestroy, which clears mdiFrame_ itself. Otherwise the frame
// would keep a dangling active_.
MDIChildWnd::~MDIChildWnd() {
    if (mdiFrame_ != nullptr && mdiFrame_->active_ == this)
        mdiFrame_->active_ = nullptr;
}

// The MDI frame is the parent if it is one, else the application's main window. With neither,
// loading fails before anything is placed.
bool MDIChildWnd::LoadFrame(unsigned resourceId, QWidget* parent) {
    mdiFrame_ = dynamic_cast<MDIFrameWnd*>(parent);
    if (mdiFrame_ == nullptr && App() != nullptr)
        mdiFrame_ = dynamic_cast<MDIFrameWnd*>(App()->GetMainWnd());
    if (mdiFrame_ == nullptr)
        return false;
    SetResourceId(resourceId);
    // A menu or table given earlier through SetSharedMenu takes precedence over the resource's
    // own.
    if (sharedMenu_ == nullptr && sharedAccel_ == nullptr) {
        sharedMenu_ = FindMenu(resourceId);
        sharedAccel_ = FindAccelTable(resourceId);
    }
    subWindow_ = mdiFrame_->MdiArea()->addSubWindow(this);
    // The area marks the windows it wraps for deletion on close; switched off so that MDIDestroy
    // decides when the window goes.
    subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    OnUpdateFrameTitle(true);
    return true;
}

// Three quarters of the area each way, so 1000 by 700 gives 750 by 525, but at least the minimum
// size hint. Before LoadFrame has placed the child the result is an invalid QSize.
QSize MDIChildWnd::DefaultSize() const {
    const QMdiArea* area = mdiFrame_ != nullptr ? mdiFrame_->MdiArea() : nullptr;
    if (area == nullptr || subWindow_ == nullptr)
        return QSize();
    const QSize client = area->viewport()->size();
    return QSize(client.width() * 3 / 4, client.height() * 3 / 4).expandedTo(subWindow_->minimumSizeHint());
}

void MDIChildWnd::SetSharedMenu(const MenuTemplate* menu, const AccelTable* accel) {
    sharedMenu_ = menu;
    sharedAccel_ = accel;
    if (mdiFrame_ != nullptr && mdiFrame_->MDIGetActive() == this)
        mdiFrame_->RefreshMenu();
}

void MDIChildWnd::MDIActivate() {
    if (mdiFrame_ != nullptr)
        mdiFrame_->MDIActivate(this);
}

void MDIChildWnd::ActivateFrame(bool visible) {
    if (!visible || subWindow_ == nullptr)
        return;
    // A window shown for the first time, and not maximised, opens at the default size.
    if (!subWindow_->isVisible() && !subWindow_->isMaximized() && !subWindow_->isMinimized()) {
        const QSize size = DefaultSize();
        const QSize client = mdiFrame_->MdiArea()->viewport()->size();
        // Moves the window back until it fits. In an 800 by 600 area, a 600 wide window at x = 300
        // goes to 200. The outer max keeps the left and top edges in view if the window is larger
        // than the area.
        subWindow_->setGeometry(std::max(0, std::min(subWindow_->x(), client.width() - size.width())),
                                std::max(0, std::min(subWindow_->y(), client.height() - size.height())),
                                size.width(), size.height());
    }
    subWindow_->show();
    MDIActivate();
}

// Takes the child out of the frame, picks a successor and defers deletion, since the call may come
// from the child's own close handling.
void MDIChildWnd::MDIDestroy() {
    if (destroying_)
        return;
    // Set first: from here on Children leaves this child out and ChildActivated ignores it,
    // whatever the area signals during removal.
    destroying_ = true;
    MDIFrameWnd* frame = mdiFrame_;
    QMdiSubWindow* window = subWindow_;
    if (frame != nullptr && frame->active_ == this) {
        frame->active_ = nullptr;
        OnMDIActivate(false, nullptr, this);
    }
    if (frame != nullptr && window != nullptr) {
        frame->MdiArea()->removeSubWindow(window);
        window->hide();
        // This widget still belongs to the sub-window and is deleted along with it.
        window->deleteLater();
        // Removal may already have made the area activate another child; only if not is the last
        // remaining one chosen.
        if (frame->active_ == nullptr) {
            const std::vector<MDIChildWnd*> rest = frame->Children();
            if (!rest.empty()) {
                frame->MDIActivate(rest.back());
            } else {
                frame->RefreshMenu();
                frame->OnUpdateFrameTitle(true);
            }
        }
    } else {
        deleteLater();
    }
    mdiFrame_ = nullptr; // no longer one of the frame's children
}

// Deactivation leaves the active view pointer alone, so the same view is picked when the child
// comes back. ClientView serves a child that has had no active view yet.
void MDIChildWnd::OnMDIActivate(bool activate, MDIChildWnd*, MDIChildWnd*) {
    View* view = GetActiveView() != nullptr ? GetActiveView() : ClientView();
    if (view == nullptr)
        return;
    if (activate) {
        SetActiveView(view, false);
        view->OnActivateView(true, view, nullptr);
    } else {
        view->OnActivateView(false, nullptr, view);
    }
}

// Frames sharing a document are numbered from 1 by their position in its list: "Plan:1" and
// "Plan:2". A single frame shows plain "Plan".
void MDIChildWnd::OnUpdateFrameTitle(bool addToTitle) {
    Document* document = addToTitle ? GetActiveDocument() : nullptr;
    std::string text = document != nullptr ? document->GetTitle() : GetTitle();
    if (document != nullptr) {
        const std::vector<FrameWnd*> frames = document->Frames();
        if (frames.size() > 1) {
            const auto at = std::find(frames.begin(), frames.end(), this);
            if (at != frames.end())
                text += ":" + std::to_string(at - frames.begin() + 1);
        }
    }
    setWindowTitle(ToQString(text));
    if (subWindow_ != nullptr)
        subWindow_->setWindowTitle(ToQString(text));
    // The MDI frame's caption includes the active document's title, so it has to follow.
    if (mdiFrame_ != nullptr && mdiFrame_->MDIGetActive() == this)
        mdiFrame_->OnUpdateFrameTitle(true);
}

bool MDIChildWnd::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    // View, document, this child; the MDI frame and the application come after.
    return RouteToViewAndSelf(id, code, ui);
}

// Left to the MDI frame, which looks up this child's table through SharedAccel.
bool MDIChildWnd::PreTranslateMessage(Msg&) {
    return false;
}

void MDIChildWnd::OnClose() {
    if (destroying_ || CloseForDocument() != DocumentClose::FrameOnly)
        return;
    MDIDestroy();
}

} // namespace ui
