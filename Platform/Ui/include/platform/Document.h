// Documents and document templates. A template ties a document class to the frame and view classes
// that show it and to its resources (document strings, menu, accelerators); it makes documents
// with their frames, opens files into them and gives untitled ones their names. A document knows its
// views, its title and path, and whether it holds changes not saved; it closes its frames when it
// is closed and asks to save when that would lose changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/UiResources.h"

namespace ui {

class DocTemplate;
class FrameWnd;
class View;

// The framework's strings.
inline constexpr unsigned kIdsOpenFile = 0xF000;          // "Open"
inline constexpr unsigned kIdsSaveFile = 0xF001;          // "Save As"
inline constexpr unsigned kIdsAllFilter = 0xF002;         // "All Files (*.*)"
inline constexpr unsigned kIdsUntitled = 0xF003;          // "Untitled"
inline constexpr unsigned kIdpInvalidFilename = 0xF100;
inline constexpr unsigned kIdpFailedToOpenDoc = 0xF101;
inline constexpr unsigned kIdpFailedToSaveDoc = 0xF102;
inline constexpr unsigned kIdpAskToSave = 0xF103;         // "Save changes to %1?"
inline constexpr unsigned kIdpFailedToCreateDoc = 0xF104; // 61700

class Document : public CmdTarget {
public:
    Document();
    ~Document() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return pathName_; }
    // Also the title (the file's name); with `addToRecent` the path joins the recent files.
    virtual void SetPathName(const std::string& path, bool addToRecent = true);
    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true);
    DocTemplate* GetDocTemplate() const { return template_; }
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

    const std::vector<View*>& Views() const { return views_; }
    void AddView(View* view);
    void RemoveView(View* view);
    // Calls OnUpdate of every view but the sender.
    void UpdateAllViews(View* sender, intptr_t hint = 0, void* hintObject = nullptr);
    // The frames that show the document's views.
    std::vector<FrameWnd*> Frames() const;

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);
    // Closes every frame of the document and, with auto-delete, deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // A modified document asks whether to save ("Save changes to %1?"); false when the user cancels
    // or the save fails.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(FrameWnd* frame);
    virtual void PreCloseFrame(FrameWnd* frame);
    // Saves to the path, or asks for one (Save As) when the path is empty or `replace` wants a new one.
    virtual bool DoSave(const std::string& path, bool replace = true);
    virtual bool DoFileSave();
    // The last view went away: an auto-delete document closes.
    virtual void OnChangedViewList();

    bool OnCmdMsg(unsigned id, int code, CmdUI* ui) override;

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

protected:
    const CommandMap* GetCommandMap() const override;

private:
    friend class DocTemplate;
    std::string title_;
    std::string pathName_;
    bool modified_ = false;
    bool autoDelete_ = true;
    bool closing_ = false;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
};

class DocTemplate : public CmdTarget {
public:
    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<FrameWnd*()>;
    using ViewFactory = std::function<View*()>;

    // The resource id names the document strings, the shared menu and the accelerator table.
    DocTemplate(unsigned resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;

    unsigned ResourceId() const { return resourceId_; }
    // Parts of the document string: 0 window title, 1 document name, 2 name for File New, 3 filter
    // name, 4 filter extension, 5 file type id, 6 file type name.
    enum DocStringIndex { kWindowTitle, kDocName, kFileNewName, kFilterName, kFilterExt, kRegFileTypeId, kRegFileTypeName };
    std::string GetDocString(int index) const;

    // The menu and accelerators that the frames of this template show (from the resource id at first).
    const MenuTemplate* SharedMenu() const { return menu_; }
    const AccelTable* SharedAccel() const { return accel_; }
    void SetSharedMenu(const MenuTemplate* menu, const AccelTable* accel);

    const std::vector<Document*>& Documents() const { return documents_; }
    virtual void AddDocument(Document* document);
    virtual void RemoveDocument(Document* document);

    virtual Document* CreateNewDocument();
    // The frame (with its view on the document) as an MDI child of the application's main window.
    virtual FrameWnd* CreateNewFrame(Document* document, FrameWnd* other);
    virtual void InitialUpdateFrame(FrameWnd* frame, Document* document, bool visible = true);
    // A new document (empty path) or the file opened in a new document; null on failure (the user
    // has been told).
    virtual Document* OpenDocumentFile(const std::string& path, bool visible = true);
    virtual void SetDefaultTitle(Document* document);
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);
    int UntitledCount() const { return untitledCount_; }

protected:
    int untitledCount_ = 0;

private:
    unsigned resourceId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    const MenuTemplate* menu_ = nullptr;
    const AccelTable* accel_ = nullptr;
    std::vector<Document*> documents_;
};

} // namespace ui
