// Frame windows: a frame carries a menu built from a menu template (one action per command id), an
// accelerator table, a title, and an active view; it routes commands to the view (and through it to
// the document) before its own table and the application's. The MDI frame holds its children in a
// QMdiArea: the active child's template gives the menu and the accelerators, commands go to the
// active child first, and the Window menu lists the children.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "platform/Menus.h"
#include "platform/Wnd.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace ui {

class Document;
class DocTemplate;
class MDIChildWnd;
class View;

class FrameWnd : public QMainWindow, public Wnd {
public:
    FrameWnd();
    ~FrameWnd() override;

    // The frame's resources of the id: its title (the first part of the string), menu and
    // accelerator table; a frame with a parent window stays above it.
    virtual bool LoadFrame(unsigned resourceId, QWidget* parent = nullptr);
    unsigned ResourceId() const { return resourceId_; }

    // The menu shown (null: none), and the accelerators translated for this frame.
    void SetMenu(const MenuTemplate* menu);
    const MenuTemplate* Menu() const { return menu_; }
    void SetAccelTable(const AccelTable* table) { accel_ = table; }
    const AccelTable* AccelTableOf() const { return accel_; }
    CommandActions& Actions() { return actions_; }

    View* GetActiveView() const;
    virtual void SetActiveView(View* view, bool notify = true);
    virtual Document* GetActiveDocument();
    // The frame whose view is active: this one, or an MDI frame's active child.
    virtual FrameWnd* GetActiveFrame() { return this; }
    // Puts the view into the frame as its client.
    void SetView(View* view);
    View* ClientView() const { return view_; }
    void InitialUpdateFrame(Document* document, bool visible);
    // Shows (and activates) the frame.
    virtual void ActivateFrame(bool visible);

    // The title shown: with addToTitle the active document's title is added.
    virtual void OnUpdateFrameTitle(bool addToTitle);
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return title_; }

    // Runs the update handlers of one command for its action, menu or control: enabled when an
    // update handler says so or, without one, when a handler of the command exists.
    void UpdateCommandUI(unsigned id, QAction* action, QMenu* menu, QWidget* control);
    // The menu is about to show: its commands are updated.
    virtual void OnInitMenuPopup(QMenu* menu);
    // Idle: the commands of the frame's tool bars and the panes of its status bar are updated.
    virtual void OnIdleUpdateCmdUI();
    // A menu item of the frame's menus is highlighted (its command id), or the highlight left the
    // commands (0: a popup, a separator, or the menu closed).
    virtual void OnMenuSelect(unsigned id);
    // The status prompt of a command: the first part of its string. An MDI frame asks its active
    // child frame.
    virtual std::string GetMessageString(unsigned id) const;

    bool OnCmdMsg(unsigned id, int code, CmdUI* ui) override;
    // The frame's accelerators.
    bool PreTranslateMessage(Msg& msg) override;
    // The frame is asked to close (the close box, or a command).
    virtual void OnClose();
    // Translates one key message with the table: the command is sent unless its menu item is disabled.
    bool TranslateAccelerator(const AccelTable* table, const Msg& msg);

protected:
    void closeEvent(QCloseEvent* event) override;
    void SetResourceId(unsigned id) { resourceId_ = id; }
    // Closing a frame of a document: the document may refuse, or close with its last frame;
    // otherwise only this frame goes.
    enum class DocumentClose { Refused, Closed, FrameOnly };
    DocumentClose CloseForDocument();
    // The routing of a frame without the application at its end (an MDI child: its frame goes on).
    bool RouteToViewAndSelf(unsigned id, int code, CmdUI* ui);

private:
    void Trigger(unsigned id);
    unsigned resourceId_ = 0;
    const MenuTemplate* menu_ = nullptr;
    const AccelTable* accel_ = nullptr;
    CommandActions actions_;
    View* activeView_ = nullptr;
    View* view_ = nullptr;
    std::string title_;
    bool closing_ = false;
};

class MDIFrameWnd : public FrameWnd {
public:
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    bool LoadFrame(unsigned resourceId, QWidget* parent = nullptr) override;
    QMdiArea* MdiArea() const { return area_; }
    MDIChildWnd* MDIGetActive() const;
    void MDIActivate(MDIChildWnd* child);
    std::vector<MDIChildWnd*> Children() const;
    FrameWnd* GetActiveFrame() override;
    Document* GetActiveDocument() override;

    bool OnCmdMsg(unsigned id, int code, CmdUI* ui) override;
    bool PreTranslateMessage(Msg& msg) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnInitMenuPopup(QMenu* menu) override;
    void OnIdleUpdateCmdUI() override;
    std::string GetMessageString(unsigned id) const override;

    // The menu and accelerators of the frame itself (shown when no child is active).
    const MenuTemplate* DefaultMenu() const { return defaultMenu_; }
    const AccelTable* DefaultAccel() const { return defaultAccel_; }
    // Shows the active child's menu (or the frame's own when no child is active).
    void RefreshMenu();

    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowTileVert();
    void OnWindowArrange();
    void OnWindowList(unsigned id);

protected:
    const CommandMap* GetCommandMap() const override;

private:
    friend class MDIChildWnd;
    void ChildActivated(QMdiSubWindow* window);
    QMdiArea* area_;
    const MenuTemplate* defaultMenu_ = nullptr;
    const AccelTable* defaultAccel_ = nullptr;
    MDIChildWnd* active_ = nullptr;
};

class MDIChildWnd : public FrameWnd {
public:
    MDIChildWnd();
    ~MDIChildWnd() override;

    // Joins the MDI frame given as parent (or the application's main window).
    bool LoadFrame(unsigned resourceId, QWidget* parent = nullptr) override;
    MDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    QMdiSubWindow* SubWindow() const { return subWindow_; }
    void MDIActivate();
    // Removes the child from its frame and deletes it once control returns to the event loop.
    void MDIDestroy();
    virtual void OnMDIActivate(bool activate, MDIChildWnd* activated, MDIChildWnd* deactivated);
    // The menu and accelerators the frame shows while this child is active (its template's).
    void SetSharedMenu(const MenuTemplate* menu, const AccelTable* accel);
    const MenuTemplate* SharedMenu() const { return sharedMenu_; }
    const AccelTable* SharedAccel() const { return sharedAccel_; }

    void OnUpdateFrameTitle(bool addToTitle) override;
    bool OnCmdMsg(unsigned id, int code, CmdUI* ui) override;
    bool PreTranslateMessage(Msg& msg) override;
    void OnClose() override;
    void ActivateFrame(bool visible) override;
    // The size a child opens (and cascades) at: three quarters of the frame's client area, as the
    // system's default window size has it.
    QSize DefaultSize() const;

private:
    friend class MDIFrameWnd;
    MDIFrameWnd* mdiFrame_ = nullptr;
    QMdiSubWindow* subWindow_ = nullptr;
    const MenuTemplate* sharedMenu_ = nullptr;
    const AccelTable* sharedAccel_ = nullptr;
    bool destroying_ = false;
};

// Whether the command being routed now came from an accelerator key (a frame sends it so while it
// is routed).
bool InAcceleratorCommand();

} // namespace ui
