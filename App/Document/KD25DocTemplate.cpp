/*
 * Creates, opens and closes drawing documents and switches the menu they share. Both open calls
 * end in OpenDocumentFileEx, which makes the document, then its frame, then its content, and
 * discards the document if a step fails. A file-wide flag is raised meanwhile, readable through
 * ReplacingUntouched. The services pointer may be null, so it is tested before it is called
 * through.
 */
#include "Document/KD25DocTemplate.h"

#include "Common/AppServices.h"
#include "Document/KD25Doc.h"
#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/UiResources.h"
#include "platform/WinApp.h"

namespace {

bool replacing = false;

// Restores the earlier value rather than false, so an open nested in another leaves the flag
// raised for the outer one, and early returns need no reset of their own.
class ReplacingScope {
public:
    ReplacingScope() : previous_(replacing) { replacing = true; }
    ~ReplacingScope() { replacing = previous_; }

private:
    bool previous_;
};

void FailedToCreate() {
    platform::Host().MessageBox(ui::LoadResString(ui::kIdpFailedToCreateDoc), "",
                                platform::kMbOk | platform::kMbIconExclamation);
}

} // namespace

// The base is initialised before ids_, so the first id is read before the vector is moved away; an
// empty list gives the base id 0. frame and view are passed on unmoved because hasFrame_ and
// hasView_ test them afterwards.
CKD25DocTemplate::CKD25DocTemplate(AppServices* services, std::vector<unsigned> resourceIds,
                                   DocumentFactory document, FrameFactory frame, ViewFactory view)
    : ui::DocTemplate(resourceIds.empty() ? 0 : resourceIds.front(), std::move(document), frame, view),
      services_(services), ids_(std::move(resourceIds)), hasFrame_(static_cast<bool>(frame)),
      hasView_(static_cast<bool>(view)) {
    // No menu is loaded until a document picks one.
    SetSharedMenu(nullptr, nullptr);
}

CKD25DocTemplate::~CKD25DocTemplate() = default;

bool CKD25DocTemplate::ReplacingUntouched() {
    return replacing;
}

bool CKD25DocTemplate::LoadInPlaceResources() {
    inPlaceMenu_ = nullptr;
    inPlaceAccel_ = nullptr;
    // The fifth entry is optional: a shorter list or a zero id leaves both pointers null.
    if (ids_.size() < 5 || ids_[4] == 0)
        return false;
    inPlaceMenu_ = ui::FindMenu(ids_[4]);
    inPlaceAccel_ = ui::FindAccelTable(ids_[4]);
    return inPlaceMenu_ != nullptr;
}

void CKD25DocTemplate::SelectMenu(int index, ui::FrameWnd* frame) {
    if (index == selected_)
        return;
    auto* child = dynamic_cast<ui::MDIChildWnd*>(frame);
    SetSharedMenu(nullptr, nullptr);
    const ui::MenuTemplate* menu = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < ids_.size()) {
        menu = ui::FindMenu(ids_[static_cast<std::size_t>(index)]);
        SetSharedMenu(menu, ui::FindAccelTable(ids_[static_cast<std::size_t>(index)]));
    }
    // An index outside the list or without a menu is recorded as -1, so asking for it again
    // repeats the search. With five ids, index 7 ends as -1.
    selected_ = menu != nullptr ? index : -1;
    if (child != nullptr)
        child->SetSharedMenu(SharedMenu(), SharedAccel());
}

ui::Document* CKD25DocTemplate::OpenDocumentFile(const std::string& path, bool visible) {
    return OpenDocumentFileEx(path, visible, nullptr);
}

// Auto-delete is forced on so that closing also frees the document; callers must not use the
// pointer afterwards.
void CKD25DocTemplate::Discard(ui::Document* document) {
    document->SetAutoDelete(true);
    document->OnCloseDocument();
}

CKD25Doc* CKD25DocTemplate::OpenDocumentFileEx(const std::string& path, bool visible, const char* recordedName) {
    // Noted before the new document is made, since that one may join the same list and change the
    // count.
    ui::Document* untouched = nullptr;
    if (visible && Documents().size() == 1 && !Documents().front()->IsModified())
        untouched = Documents().front();
    CKD25Doc* opened = nullptr;
    {
        ReplacingScope scope;
        // The document and its frame, with the document kept alive while it has none.
        ui::Document* made = CreateNewDocument();
        auto* document = dynamic_cast<CKD25Doc*>(made);
        if (document == nullptr) {
            if (made != nullptr)
                Discard(made);
            if (path.empty())
                FailedToCreate();
            return nullptr;
        }
        const bool autoDelete = document->AutoDelete();
        document->SetAutoDelete(false);
        ui::FrameWnd* frame = CreateNewFrame(document, nullptr);
        document->SetAutoDelete(autoDelete);
        if (frame == nullptr) {
            Discard(document);
            if (path.empty())
                FailedToCreate();
            return nullptr;
        }
        if (path.empty()) {
            SetDefaultTitle(document);
            if (!visible)
                document->SetEmbedded(true);
            if (!document->OnNewDocument()) {
                Discard(document);
                return nullptr;
            }
            // Counted only after success, so a failed new document uses up no number.
            ++untitledCount_;
        } else {
            platform::Host().BeginWaitCursor();
            document->SetOpenedForRecovery(recordedName != nullptr);
            const bool ok = document->OnOpenDocument(path);
            platform::Host().EndWaitCursor();
            if (!ok) {
                Discard(document);
                return nullptr;
            }
            if (recordedName != nullptr && recordedName[0] == '*') {
                SetDefaultTitle(document);
            } else if (recordedName != nullptr) {
                document->SetPathName(recordedName, false);
            } else {
                document->SetPathName(path, true);
            }
        }
        InitialUpdateFrame(frame, document, visible);
        opened = document;
    }
    // The flag is back to its earlier value by now. The list is searched because the old document
    // may have gone during the open; until it is found, its pointer is only compared.
    if (untouched != nullptr && untouched != opened) {
        const auto& documents = Documents();
        if (std::find(documents.begin(), documents.end(), untouched) != documents.end())
            untouched->OnCloseDocument();
    }
    return opened;
}

void CKD25DocTemplate::AddDocument(ui::Document* document) {
    ui::DocTemplate::AddDocument(document);
    if (auto* doc = dynamic_cast<CKD25Doc*>(document))
        doc->SetServices(services_);
}

// Only the template the services know as the drawing one reports removals, after the base class
// has handled them.
void CKD25DocTemplate::RemoveDocument(ui::Document* document) {
    ui::DocTemplate::RemoveDocument(document);
    if (services_ != nullptr && services_->DrawingDocTemplate() == this)
        services_->OnDocumentRemoved(document);
}

void CKD25DocTemplate::CloseAllDocuments(bool endSession) {
    if (services_ != nullptr)
        services_->StopAllTools();
    ui::DocTemplate::CloseAllDocuments(endSession);
}
