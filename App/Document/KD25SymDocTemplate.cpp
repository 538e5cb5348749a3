/*
 * Opens a symbol document only while the template holds none. Three routes share one clean-up:
 * content first without a frame, a frame first, or neither. Later steps run only while ok holds,
 * and a failure ends in Discard and null.
 */
#include "Document/KD25SymDocTemplate.h"

#include "Document/KD25Doc.h"
#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/UiResources.h"

ui::Document* CKD25SymDocTemplate::OpenDocumentFile(const std::string& path, bool visible) {
    return OpenSymbolDocument(path, visible, false);
}

CKD25Doc* CKD25SymDocTemplate::OpenSymbolDocument(const std::string& path, bool frameWanted, bool newFirst) {
    if (!Documents().empty())
        return nullptr;
    platform::Host().BeginWaitCursor();
    ui::Document* made = CreateNewDocument();
    auto* document = dynamic_cast<CKD25Doc*>(made);
    if (document == nullptr) {
        if (made != nullptr)
            Discard(made);
        platform::Host().EndWaitCursor();
        platform::Host().MessageBox(ui::LoadResString(ui::kIdpFailedToCreateDoc), "",
                                    platform::kMbOk | platform::kMbIconExclamation);
        return nullptr;
    }
    // Set before any content is made or read, so the mark is already there during OnNewDocument
    // and OnOpenDocument.
    document->SetSymbolDocument(true);
    const bool autoDelete = document->AutoDelete();
    document->SetAutoDelete(false);
    bool ok = true;
    bool newFailed = false;
    ui::FrameWnd* frame = nullptr;
    // newFirst wins over frameWanted: no frame is made even if one was asked for, and a path given
    // as well is opened into the new document.
    if (newFirst) {
        ok = document->OnNewDocument();
        newFailed = !ok;
    } else if (frameWanted) {
        frame = CreateNewFrame(document, nullptr);
        ok = frame != nullptr;
    }
    if (ok && path.empty()) {
        std::string title = GetDocString(kDocName);
        if (title.empty())
            title = ui::LoadResString(ui::kIdsUntitled);
        document->SetTitle(title);
        // With no path, no frame and newFirst false, the document is only titled and marked
        // embedded; OnNewDocument is not called here.
        if (frame == nullptr && !newFirst)
            document->SetEmbedded(true);
        if (frame != nullptr) {
            ok = document->OnNewDocument();
            newFailed = !ok;
        }
    } else if (ok) {
        ok = document->OnOpenDocument(path);
        if (ok)
            document->SetPathName(path, false);
    }
    document->SetAutoDelete(autoDelete);
    platform::Host().EndWaitCursor();
    if (!ok) {
        // A failed OnNewDocument gets no message here; a missing frame or a failed open does.
        if (!newFailed)
            platform::Host().MessageBox(ui::LoadResString(ui::kIdpFailedToCreateDoc), "",
                                        platform::kMbOk | platform::kMbIconExclamation);
        Discard(document);
        return nullptr;
    }
    if (frame != nullptr)
        InitialUpdateFrame(frame, document, true);
    return document;
}
