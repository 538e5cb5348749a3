/*
 * Runs the life of a document: a template builds it with a frame and a view, fills it from a file
 * or as untitled, and closing it takes its frames down. Documents, views and templates are tied by
 * raw pointers, and a document or template that goes away clears the ones leading back to it.
 * Frames are not stored but found through the views. A document set to delete itself does so when
 * its last view leaves, so removing a view or closing can end the object's life.
 */
#include "platform/Document.h"

#include <algorithm>

#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"
#include "platform/UiText.h"
#include "platform/View.h"
#include "platform/WinApp.h"

namespace ui {

namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An MDI child goes through its own MDIDestroy, so that cast comes first. Other frames are hidden
// at once and left to deleteLater, which frees them only when control is back in the event loop; a
// close started from the frame's own handler can still return through it.
void DestroyFrame(FrameWnd* frame) {
    if (auto* child = dynamic_cast<MDIChildWnd*>(frame)) {
        child->MDIDestroy();
        return;
    }
    if (App() != nullptr && frame == App()->GetMainWnd())
        return; // the main window outlives its documents
    frame->hide();
    frame->deleteLater();
}

// A document that failed to come into being goes, with whatever frame it has.
void Discard(Document* document) {
    // Set whatever the factory chose, so that OnCloseDocument ends in delete; the caller's pointer
    // is dead afterwards.
    document->SetAutoDelete(true);
    document->OnCloseDocument();
}

} // namespace

Document::Document() = default;

Document::~Document() {
    // Views are not deleted here, they only lose their way back. After OnCloseDocument both steps
    // find nothing left to do.
    for (View* view : views_)
        view->document_ = nullptr;
    if (template_ != nullptr)
        template_->RemoveDocument(this);
}

void Document::SetTitle(const std::string& title) {
    title_ = title;
    for (FrameWnd* frame : Frames())
        frame->OnUpdateFrameTitle(true);
}

// The title is the last part of the path: "/home/a/report.txt" gives "report.txt".
void Document::SetPathName(const std::string& path, bool addToRecent) {
    pathName_ = path;
    SetTitle(FileNameOf(path));
    if (addToRecent && App() != nullptr)
        App()->AddToRecentFileList(path);
}

void Document::SetModifiedFlag(bool modified) {
    modified_ = modified;
}

// A view belongs to one document at a time, and adding it twice changes nothing. Taking it from
// another document may empty that one, which then closes and deletes itself if it is set to.
void Document::AddView(View* view) {
    if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    if (view->document_ != nullptr && view->document_ != this)
        view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view) {
    const auto found = std::find(views_.begin(), views_.end(), view);
    if (found == views_.end())
        return;
    views_.erase(found);
    view->document_ = nullptr;
    // Has to stay last: if the list is now empty, this call may delete the document.
    OnChangedViewList();
}

// A null sender leaves no view out. The loop walks the copy, while the live list is searched
// before each call so that a view removed by an earlier update is passed over.
void Document::UpdateAllViews(View* sender, intptr_t hint, void* hintObject) {
    const std::vector<View*> views = views_; // a view may go away on the way
    for (View* view : views) {
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint, hintObject);
    }
}

// Gives each frame once, in view order: two views sharing a frame yield one entry, and a view
// without a frame yields none.
std::vector<FrameWnd*> Document::Frames() const {
    std::vector<FrameWnd*> frames;
    for (View* view : views_) {
        FrameWnd* frame = view->GetParentFrame();
        if (frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}

bool Document::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    pathName_.clear();
    return true;
}

// Refuses until a derived class overrides it; OpenDocumentFile then discards the new document.
bool Document::OnOpenDocument(const std::string&) {
    return false;
}

bool Document::OnSaveDocument(const std::string&) {
    return false;
}

void Document::OnCloseDocument() {
    // A nested call made while the frames go down returns here, so the teardown runs once.
    if (closing_)
        return;
    closing_ = true;
    const bool autoDelete = autoDelete_;
    // Must come before the view list is cleared, since frames are found through the views. The
    // back pointers are cut before the frames go, so a view dying with its frame no longer leads
    // to this document.
    const std::vector<FrameWnd*> frames = Frames();
    for (View* view : views_)
        view->document_ = nullptr;
    views_.clear();
    for (FrameWnd* frame : frames)
        DestroyFrame(frame);
    DeleteContents();
    if (template_ != nullptr)
        template_->RemoveDocument(this);
    // Matters for a document that is not deleted: it can be closed again later.
    closing_ = false;
    if (autoDelete)
        delete this;
}

void Document::DeleteContents() {}

// True means the caller may go on: nothing was changed, the save worked, or the user chose No.
// Cancel and a failed save both give false.
bool Document::SaveModified() {
    if (!IsModified())
        return true;
    const std::string name = pathName_.empty() ? title_ : pathName_;
    const std::string text = FormatPlaceholders(LoadResString(kIdpAskToSave), {name});
    switch (platform::Host().MessageBox(text, "", platform::kMbYesNoCancel | platform::kMbIconExclamation)) {
    case platform::kIdYes:
        return DoFileSave();
    case platform::kIdNo:
        return true;
    default:
        return false;
    }
}

bool Document::CanCloseFrame(FrameWnd* frame) {
    const std::vector<FrameWnd*> frames = Frames();
    // With two frames on the document, closing one asks nothing; the question comes with the last.
    // A frame that does not show this document is treated like the last one.
    const bool last = frames.size() <= 1 || std::find(frames.begin(), frames.end(), frame) == frames.end();
    return !last || SaveModified();
}

void Document::PreCloseFrame(FrameWnd*) {}

// An empty path brings up the save dialog, and cancelling it counts as failure. The new path and
// title are taken over only after the write succeeded, and only if replace is set.
bool Document::DoSave(const std::string& path, bool replace) {
    std::string target = path;
    if (target.empty()) {
        platform::FileDialogRequest request;
        request.title = LoadResString(kIdsSaveFile);
        request.initialName = title_;
        if (template_ != nullptr) {
            const std::string name = template_->GetDocString(DocTemplate::kFilterName);
            const std::string extension = template_->GetDocString(DocTemplate::kFilterExt);
            if (!name.empty() && !extension.empty()) {
                // With name "Text" and extension ".txt" the filter becomes "Text|*.txt|" and the
                // default extension "txt", without its dot. The entry for all files follows and
                // closes the list with a double bar.
                request.filter = name + "|*" + extension + "|";
                request.defaultExtension = extension.substr(extension.front() == '.' ? 1 : 0);
            }
        }
        request.filter += LoadResString(kIdsAllFilter) + "|*.*||";
        const std::optional<std::string> chosen = platform::Host().FileSaveDialog(request);
        if (!chosen)
            return false;
        target = *chosen;
    }
    if (!OnSaveDocument(target))
        return false;
    if (replace)
        SetPathName(target);
    return true;
}

bool Document::DoFileSave() {
    // A document with no path yet adopts the one chosen; otherwise path and title stay as they
    // are.
    return DoSave(pathName_, pathName_.empty());
}

void Document::OnChangedViewList() {
    // The closing_ test keeps a close already under way from being started again from here.
    if (views_.empty() && autoDelete_ && !closing_) {
        OnCloseDocument();
        return;
    }
    for (FrameWnd* frame : Frames())
        frame->OnUpdateFrameTitle(true);
}

bool Document::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    if (DispatchCommand(id, code, ui))
        return true;
    return template_ != nullptr && template_->OnCmdMsg(id, code, ui);
}

void Document::OnFileClose() {
    if (!SaveModified())
        return;
    // May delete this object, so no member can be touched after it.
    OnCloseDocument();
}

void Document::OnFileSave() {
    DoFileSave();
}

void Document::OnFileSaveAs() {
    DoSave(std::string(), true);
}

const CommandMap* Document::GetCommandMap() const {
    static const CommandEntry kEntries[] = {
        ui::OnCommand<&Document::OnFileClose>(kIdFileClose),
        ui::OnCommand<&Document::OnFileSave>(kIdFileSave),
        ui::OnCommand<&Document::OnFileSaveAs>(kIdFileSaveAs),
    };
    static const CommandMap kMap{CmdTarget::GetCommandMap(), kEntries};
    return &kMap;
}

// ---- templates ----

DocTemplate::DocTemplate(unsigned resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), makeDocument_(std::move(document)), makeFrame_(std::move(frame)),
      makeView_(std::move(view)), menu_(FindMenu(resourceId)), accel_(FindAccelTable(resourceId)) {}

DocTemplate::~DocTemplate() {
    // Documents outlive their template here; they are only unlinked, not deleted.
    for (Document* document : documents_)
        document->template_ = nullptr;
}

std::string DocTemplate::GetDocString(int index) const {
    return ResStringPart(LoadResString(resourceId_), index);
}

void DocTemplate::SetSharedMenu(const MenuTemplate* menu, const AccelTable* accel) {
    menu_ = menu;
    accel_ = accel;
}

void DocTemplate::AddDocument(Document* document) {
    documents_.push_back(document);
    document->template_ = this;
}

void DocTemplate::RemoveDocument(Document* document) {
    // Harmless for a document that is not listed, and its link is reset only if it points to this
    // template.
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
    if (document->template_ == this)
        document->template_ = nullptr;
}

Document* DocTemplate::CreateNewDocument() {
    Document* document = makeDocument_ ? makeDocument_() : nullptr;
    if (document != nullptr)
        AddDocument(document);
    return document;
}

FrameWnd* DocTemplate::CreateNewFrame(Document* document, FrameWnd*) {
    FrameWnd* frame = makeFrame_ ? makeFrame_() : nullptr;
    if (frame == nullptr)
        return nullptr;
    if (View* view = makeView_ ? makeView_() : nullptr) {
        frame->SetView(view);
        document->AddView(view);
    }
    if (auto* child = dynamic_cast<MDIChildWnd*>(frame))
        child->SetSharedMenu(menu_, accel_);
    QWidget* parent = App() != nullptr ? App()->GetMainWnd() : nullptr;
    // View and shared menu are set before loading. If loading fails the frame is deleted, but the
    // document is left to the caller.
    if (!frame->LoadFrame(resourceId_, parent)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void DocTemplate::InitialUpdateFrame(FrameWnd* frame, Document* document, bool visible) {
    frame->InitialUpdateFrame(document, visible);
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, bool visible) {
    Document* document = CreateNewDocument();
    if (document == nullptr) {
        platform::Host().MessageBox(LoadResString(kIdpFailedToCreateDoc), "", platform::kMbOk | platform::kMbIconExclamation);
        return nullptr;
    }
    const bool autoDelete = document->AutoDelete();
    document->SetAutoDelete(false); // no frame yet: the document must not close itself
    FrameWnd* frame = CreateNewFrame(document, nullptr);
    // Put back before any Discard, which sets the flag itself.
    document->SetAutoDelete(autoDelete);
    if (frame == nullptr) {
        platform::Host().MessageBox(LoadResString(kIdpFailedToCreateDoc), "", platform::kMbOk | platform::kMbIconExclamation);
        Discard(document);
        return nullptr;
    }
    if (path.empty()) {
        // The default title comes first, so an OnNewDocument override can still replace it. The
        // counter moves only on success: after "Doc1" fails, the next try is "Doc1" again.
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            Discard(document);
            return nullptr;
        }
        ++untitledCount_;
    } else {
        platform::Host().BeginWaitCursor();
        const bool opened = document->OnOpenDocument(path);
        platform::Host().EndWaitCursor();
        if (!opened) {
            Discard(document);
            return nullptr;
        }
        document->SetPathName(path);
    }
    InitialUpdateFrame(frame, document, visible);
    return document;
}

void DocTemplate::SetDefaultTitle(Document* document) {
    std::string name = GetDocString(kDocName);
    if (name.empty())
        name = LoadResString(kIdsUntitled);
    document->SetTitle(name + std::to_string(untitledCount_ + 1));
}

bool DocTemplate::SaveAllModified() {
    // Copied because saving runs a dialog and overridable code that could change the list.
    const std::vector<Document*> documents = documents_;
    for (Document* document : documents) {
        if (!document->SaveModified())
            return false;
    }
    return true;
}

// Does not ask about unsaved changes; SaveAllModified does that. The copy is needed because each
// close takes its document out of documents_.
void DocTemplate::CloseAllDocuments(bool) {
    const std::vector<Document*> documents = documents_;
    for (Document* document : documents)
        document->OnCloseDocument();
}

} // namespace ui
