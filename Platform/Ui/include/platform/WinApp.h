// The application object: one per program. It owns the document templates, keeps the profile file
// (the settings file) with the recent-file list, runs the event loop with its idle work, and sees
// every key message first (the pre-translation chain: from the window the key is for up to its
// top-level window, then the main window's accelerators unless a modal loop runs). The last target
// of command routing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/Wnd.h"

class QObject;

namespace ui {

class DocTemplate;
class Document;
class FrameWnd;
class QtHost;

class WinApp : public CmdTarget {
public:
    explicit WinApp(std::string title = {});
    ~WinApp() override;

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    virtual bool InitInstance();
    virtual int ExitInstance();
    // Idle work: count 0 after other work; true asks for another pass. The base updates the command
    // states of the main window's bars at count 0.
    virtual bool OnIdle(long count);
    virtual bool PreTranslateMessage(Msg& msg);
    // Help for a context; the base only remembers the last one.
    virtual void WinHelp(unsigned context);
    unsigned LastHelpContext() const { return lastHelp_; }

    // InitInstance, then the event loop (with the Qt host services installed), then ExitInstance;
    // answers the exit code. A QApplication must exist.
    int Run();
    // Installs the key filter and the idle work (Run does this).
    void InstallHooks();

    void SetMainWindow(FrameWnd* frame) { mainWindow_ = frame; }
    FrameWnd* GetMainWnd() const { return mainWindow_; }

    void AddDocTemplate(DocTemplate* docTemplate); // owned
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return templates_; }
    virtual Document* OpenDocumentFile(const std::string& path);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

    // The profile file of the settings (private-profile semantics).
    void SetProfileFile(std::string path) { profile_ = std::move(path); }
    const std::string& ProfileFile() const { return profile_; }
    std::string GetProfileString(const char* section, const char* key, const char* def = "") const;
    int GetProfileInt(const char* section, const char* key, int def) const;
    bool WriteProfileString(const char* section, const char* key, const char* value);
    bool WriteProfileInt(const char* section, const char* key, int value);

    // The recent files ("Recent File List", File1 ...), at most `count` of them.
    void LoadStdProfileSettings(int count = 4);
    void AddToRecentFileList(const std::string& path);
    void RemoveFromRecentFileList(int index);
    const std::vector<std::string>& RecentFiles() const { return recent_; }

    void OnFileNew();
    void OnFileOpen();
    bool OnOpenRecentFile(unsigned id);
    void OnUpdateRecentFileMenu(CmdUI& ui);
    void OnAppExit();

protected:
    const CommandMap* GetCommandMap() const override;

private:
    class KeyFilter;
    void SaveRecentFiles();
    std::string title_;
    FrameWnd* mainWindow_ = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::string profile_;
    std::vector<std::string> recent_;
    int recentMax_ = 0;
    unsigned lastHelp_ = 0;
    QObject* keyFilter_ = nullptr;
    std::unique_ptr<QtHost> host_;
};

// The application object, or null before one exists.
WinApp* App();
// Its title, or "" without one.
std::string AppTitle();
// The state of a key as the key messages seen so far by the application's key filter (installed
// with the hooks) say: bit 15 set while it is down.
int16_t GetKeyState(unsigned virtualKey);

} // namespace ui
