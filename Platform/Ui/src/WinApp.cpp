/*
 * Runs the application object: it starts and stops the Qt event loop, feeds key presses to the
 * windows, and turns file commands into calls on the document templates. Run installs the host
 * services and hooks before InitInstance, so start-up code can already use them. From then on a
 * key goes through the application-wide filter to PreTranslateMessage, which asks the windows from
 * the target outwards. The recent file list lives in memory and is written to the profile after a
 * change; the menu is rebuilt from it on update. The global pointer, the set of held keys and the
 * installed hooks are shared state that the destructor or the filter must keep in step.
 */
#include "platform/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <set>

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/ModalRunner.h"
#include "platform/Profile.h"
#include "platform/QtHost.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace ui {

namespace {

WinApp* theApp = nullptr;

// The keys held down now, as the key messages seen by the application's key filter say.
std::set<unsigned>& KeysDown() {
    static std::set<unsigned> keys;
    return keys;
}

constexpr const char kRecentSection[] = "Recent File List";
// Both ends of the id range count, hence the + 1. LoadStdProfileSettings clamps to this, so an
// entry cannot get a command id outside the range.
constexpr int kMaxRecent = static_cast<int>(kIdFileMruLast - kIdFileMruFirst + 1);

// A key event reaches every widget from the focus widget up while it is not accepted: the filter
// takes it where it starts (the focus widget, or a widget it was sent to directly).
bool IsFirstDelivery(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    // Without an application-wide focus widget, the window's own remembered focus widget stands in
    // for it.
    if (focus == nullptr)
        focus = widget->window()->focusWidget();
    if (focus == nullptr || focus == widget)
        return true;
    // An ancestor of the focus widget sees the event on its way up, so it was filtered before. For
    // a key typed in an edit, the edit gives true and the dialog around it false.
    return !widget->isAncestorOf(focus);
}

std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/file" has its dot at 2 and its
    // slash at 4, so there is no extension. "/docs/x.txt" gives ".txt", with the dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

} // namespace

// Watches the events of the whole application, keeps the set of held keys current and offers key
// events to WinApp::PreTranslateMessage. Returning true stops Qt from delivering the event.
class WinApp::KeyFilter : public QObject {
public:
    explicit KeyFilter(WinApp* app) : app_(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::ApplicationDeactivate)
            KeysDown().clear(); // the releases go to another program
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // The key set is updated before the first-delivery test. Repeated deliveries of one event
        // do no harm, because inserting or erasing the same key twice changes nothing. The set is
        // also current by the time a handler calls GetKeyState.
        if (const unsigned key = VirtualKeyFromQt(static_cast<QKeyEvent*>(event))) {
            if (type == QEvent::KeyPress)
                KeysDown().insert(key);
            else if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                KeysDown().erase(key);
        }
        // An application filter also sees events sent to objects that are not widgets, such as the
        // native window object. Those are passed on, and the key is handled when it reaches a
        // widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !IsFirstDelivery(widget))
            return false;
        Msg msg = MsgFromKeyEvent(widget, static_cast<QKeyEvent*>(event), type == QEvent::KeyPress);
        // Stays false if the handler throws, since GuardedCall catches the exception; the key then
        // goes on to the widget.
        bool eaten = false;
        GuardedCall("key", [&] { eaten = app_->PreTranslateMessage(msg); });
        return eaten;
    }

private:
    WinApp* app_;
};

WinApp* App() {
    return theApp;
}

// Sets the top bit for a held key, so the result is negative (-32768) and a test for < 0 works.
// The toggle bit of keys such as Caps Lock is not reported.
int16_t GetKeyState(unsigned virtualKey) {
    return KeysDown().count(virtualKey) != 0 ? static_cast<int16_t>(0x8000) : 0;
}

std::string AppTitle() {
    return theApp != nullptr ? theApp->Title() : std::string();
}

WinApp::WinApp(std::string title) : title_(std::move(title)) {
    theApp = this;
}

// Undoes the hooks that refer to this object. The idle handler captures this, and host_ is
// destroyed after this body, so both must be withdrawn here.
WinApp::~WinApp() {
    // The Qt application may already be gone; then there is nothing to unhook from and the filter
    // is just deleted.
    if (keyFilter_ != nullptr) {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeEventFilter(keyFilter_);
        delete keyFilter_;
    }
    TimeService::Instance().SetIdleHandler(nullptr);
    // Another host installed in the meantime is left alone. This also covers a Run that ended
    // early because InitInstance failed, which leaves the host installed.
    if (host_ != nullptr && &platform::Host() == host_.get())
        platform::InstallHost(nullptr);
    if (theApp == this)
        theApp = nullptr;
}

bool WinApp::InitInstance() {
    return true;
}

int WinApp::ExitInstance() {
    return 0;
}

bool WinApp::OnIdle(long count) {
    // Command states are refreshed on the first idle pass of a series, not on the later ones.
    if (count == 0 && mainWindow_ != nullptr)
        mainWindow_->OnIdleUpdateCmdUI();
    return false;
}

// Offers the message to each Wnd from the target up to its top-level window, innermost first,
// until one takes it. If none does, the main window may get a turn as well.
bool WinApp::PreTranslateMessage(Msg& msg) {
    bool mainInChain = false;
    for (QWidget* w = msg.target; w != nullptr; w = w->parentWidget()) {
        if (Wnd* wnd = Wnd::FromWidget(w)) {
            // Remembers that the main window has been asked, so the fallback below does not offer
            // it the same message twice.
            if (wnd == mainWindow_)
                mainInChain = true;
            if (wnd->PreTranslateMessage(msg))
                return true;
        }
        // The search ends at the top-level window: a dialog's keys do not climb to its owner
        // through this loop.
        if (w->isWindow())
            break;
    }
    // The main window's accelerators serve modeless windows too, but not while a modal loop runs.
    if (mainWindow_ == nullptr || mainInChain || ModalDepth() > 0 || QApplication::activeModalWidget() != nullptr ||
        !mainWindow_->isEnabled())
        return false;
    return mainWindow_->PreTranslateMessage(msg);
}

void WinApp::WinHelp(unsigned context) {
    lastHelp_ = context;
}

// The key filter is created once, however often this is called, and needs an existing Qt
// application. The idle handler is set again on each call.
void WinApp::InstallHooks() {
    if (keyFilter_ == nullptr && QCoreApplication::instance() != nullptr) {
        keyFilter_ = new KeyFilter(this);
        QCoreApplication::instance()->installEventFilter(keyFilter_);
    }
    TimeService::Instance().SetIdleHandler([this](long count) { return OnIdle(count); });
}

// Needs a QApplication created by the caller and returns -1 without one. The result otherwise
// comes from ExitInstance, not from the event loop's own return value.
int WinApp::Run() {
    if (QApplication::instance() == nullptr)
        return -1;
    host_ = std::make_unique<QtHost>();
    platform::InstallHost(host_.get());
    InstallHooks();
    int code = 0;
    // A failed start never enters the event loop and must not report success: an exit code of 0
    // becomes -1, while 3 stays 3.
    if (!InitInstance()) {
        code = ExitInstance();
        return code != 0 ? code : -1;
    }
    QApplication::exec();
    code = ExitInstance();
    platform::InstallHost(nullptr);
    return code;
}

// Takes ownership of the template. The order of the calls matters: the first one added serves File
// New and files whose extension matches no template.
void WinApp::AddDocTemplate(DocTemplate* docTemplate) {
    templates_.emplace_back(docTemplate);
}

Document* WinApp::OpenDocumentFile(const std::string& path) {
    if (templates_.empty())
        return nullptr;
    DocTemplate* chosen = templates_.front().get();
    const std::string extension = Extension(path);
    for (const auto& t : templates_) {
        const std::string own = t->GetDocString(DocTemplate::kFilterExt);
        // The first template with the same extension wins, whatever the case. A path without an
        // extension matches none and keeps the front template.
        if (!extension.empty() && EqualsNoCase(own, extension)) {
            chosen = t.get();
            break;
        }
    }
    return chosen->OpenDocumentFile(path);
}

bool WinApp::SaveAllModified() {
    for (const auto& t : templates_) {
        // Stops at the first template that refuses, so the later ones are not asked.
        if (!t->SaveAllModified())
            return false;
    }
    return true;
}

void WinApp::CloseAllDocuments(bool endSession) {
    for (const auto& t : templates_)
        t->CloseAllDocuments(endSession);
}

std::string WinApp::GetProfileString(const char* section, const char* key, const char* def) const {
    // A null default becomes an empty string, because a std::string must not be built from a null
    // pointer.
    if (profile_.empty())
        return def != nullptr ? def : "";
    return platform::ProfileGetString(profile_, section, key, def);
}

int WinApp::GetProfileInt(const char* section, const char* key, int def) const {
    if (profile_.empty())
        return def;
    return platform::ProfileGetInt(profile_, section, key, def);
}

bool WinApp::WriteProfileString(const char* section, const char* key, const char* value) {
    return !profile_.empty() && platform::ProfileWriteString(profile_, section, key, value);
}

bool WinApp::WriteProfileInt(const char* section, const char* key, int value) {
    return WriteProfileString(section, key, std::to_string(value).c_str());
}

// Reads File1, File2 and so on up to the limit. Empty slots are skipped, so File1 and File3 alone
// give a list of two. A count of 0 turns the list off.
void WinApp::LoadStdProfileSettings(int count) {
    recentMax_ = std::clamp(count, 0, kMaxRecent);
    recent_.clear();
    for (int i = 1; i <= recentMax_; ++i) {
        const std::string key = "File" + std::to_string(i);
        std::string path = GetProfileString(kRecentSection, key.c_str(), "");
        if (!path.empty())
            recent_.push_back(std::move(path));
    }
}

void WinApp::AddToRecentFileList(const std::string& path) {
    if (recentMax_ == 0 || path.empty())
        return;
    // Dropping the old entry first moves a known path to the front instead of listing it twice: A,
    // B, C plus C gives C, A, B.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
    if (static_cast<int>(recent_.size()) > recentMax_)
        recent_.resize(static_cast<std::size_t>(recentMax_));
    SaveRecentFiles();
}

void WinApp::RemoveFromRecentFileList(int index) {
    if (index < 0 || index >= static_cast<int>(recent_.size()))
        return;
    recent_.erase(recent_.begin() + index);
    SaveRecentFiles();
}

void WinApp::SaveRecentFiles() {
    // Goes through the slots up to the limit, not just the filled ones, so that a shortened list
    // does not leave its old last path in the profile; slots past the end are passed as null.
    for (int i = 1; i <= recentMax_; ++i) {
        const std::string key = "File" + std::to_string(i);
        const std::size_t at = static_cast<std::size_t>(i - 1);
        WriteProfileString(kRecentSection, key.c_str(), at < recent_.size() ? recent_[at].c_str() : nullptr);
    }
}

void WinApp::OnFileNew() {
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(std::string());
}

void WinApp::OnFileOpen() {
    platform::FileDialogRequest request;
    request.title = LoadResString(kIdsOpenFile);
    for (const auto& t : templates_) {
        const std::string name = t->GetDocString(DocTemplate::kFilterName);
        const std::string extension = t->GetDocString(DocTemplate::kFilterExt);
        if (!name.empty() && !extension.empty()) {
            // Builds pairs of name and pattern, for example "Text|*.txt|" for the name "Text" and
            // the extension ".txt". Templates lacking either part are left out.
            request.filter += name + "|*" + extension + "|";
            // The first listed template supplies the default extension, without its dot. The
            // condition above rules out an empty string, which front() requires.
            if (request.defaultExtension.empty())
                request.defaultExtension = extension.substr(extension.front() == '.' ? 1 : 0);
        }
    }
    request.filter += LoadResString(kIdsAllFilter) + "|*.*||";
    const std::optional<std::string> path = platform::Host().FileOpenDialog(request);
    if (path)
        OpenDocumentFile(*path);
}

bool WinApp::OnOpenRecentFile(unsigned id) {
    const int index = static_cast<int>(id - kIdFileMruFirst);
    if (index < 0 || index >= static_cast<int>(recent_.size()))
        return false;
    // A copy, so that changes to recent_ while the document opens cannot leave the path dangling.
    const std::string path = recent_[static_cast<std::size_t>(index)];
    if (OpenDocumentFile(path) == nullptr)
        RemoveFromRecentFileList(index);
    return true;
}

// Rebuilds the recent file entries in place. The action with the first id stays in the menu as the
// anchor, and the others are removed and inserted again behind it.
void WinApp::OnUpdateRecentFileMenu(CmdUI& ui) {
    QMenu* menu = ui.Menu();
    QAction* first = ui.Action();
    auto* frame = first != nullptr ? dynamic_cast<FrameWnd*>(first->parent()) : nullptr;
    if (menu == nullptr || first == nullptr || frame == nullptr) {
        ui.Enable(!recent_.empty());
        return;
    }
    // actions() returns a list of its own, so removing from the menu does not disturb this loop.
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandActions::IdOf(action);
        if (id > kIdFileMruFirst && id <= kIdFileMruLast)
            menu->removeAction(action);
    }
    if (recent_.empty()) {
        // With no files the anchor gets back its original menu text, kept in a property because
        // the labels below overwrite it.
        first->setText(ToQString(first->property("kdw.menuText").toByteArray().toStdString()));
        ui.Enable(false);
        return;
    }
    QAction* previous = first;
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        const unsigned id = kIdFileMruFirst + static_cast<unsigned>(i);
        QAction* action = i == 0 ? first : frame->Actions().Action(id);
        // The number becomes the mnemonic, and an ampersand in the path is doubled so that it
        // shows as itself: "/r&d/x" becomes "&1 /r&&d/x".
        QString label = QStringLiteral("&%1 ").arg(i + 1) + ToQString(recent_[i]).replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(label);
        action->setEnabled(true);
        if (i > 0) {
            const QList<QAction*> list = menu->actions();
            const qsizetype at = list.indexOf(previous);
            // Inserting before the successor of previous keeps the entries in list order; a null
            // successor appends at the end of the menu.
            menu->insertAction(at + 1 < list.size() ? list[at + 1] : nullptr, action);
        }
        previous = action;
    }
    ui.Enable(true);
}

void WinApp::OnAppExit() {
    if (mainWindow_ != nullptr)
        mainWindow_->OnClose();
}

const CommandMap* WinApp::GetCommandMap() const {
    static const CommandEntry kEntries[] = {
        ui::OnCommand<&WinApp::OnFileNew>(kIdFileNew),
        ui::OnCommand<&WinApp::OnFileOpen>(kIdFileOpen),
        ui::OnCommandRange<&WinApp::OnOpenRecentFile>(kIdFileMruFirst, kIdFileMruLast),
        ui::OnUpdate<&WinApp::OnUpdateRecentFileMenu>(kIdFileMruFirst),
        ui::OnCommand<&WinApp::OnAppExit>(kIdAppExit),
    };
    static const CommandMap kMap{CmdTarget::GetCommandMap(), kEntries};
    return &kMap;
}

} // namespace ui
