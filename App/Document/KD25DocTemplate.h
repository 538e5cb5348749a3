// The document template of drawings: CKD25Doc in its frames and views, with a list of menu
// resources among which the document switches the shared menu (full and short menus, File and
// Window only, embedded, in place), and the opening of files that replaces an untouched start-up
// drawing and reopens autosave copies under the names they were recorded with.
#pragma once

#include <string>
#include <vector>

#include "platform/Document.h"

class AppServices;
class CKD25Doc;

class CKD25DocTemplate : public ui::DocTemplate {
public:
    // The first id of the list is the template's own resource (document strings, menu, keys). The
    // services (null: none) go to every document the template takes in.
    CKD25DocTemplate(AppServices* services, std::vector<unsigned> resourceIds, DocumentFactory document,
                     FrameFactory frame, ViewFactory view);
    ~CKD25DocTemplate() override;

    AppServices* Services() const { return services_; }

    const std::vector<unsigned>& ResourceIds() const { return ids_; }
    // Documents can be shown: the template knows its frame and view.
    bool CanShowDocuments() const { return hasFrame_ && hasView_; }

    void SetInPlaceFrameClass(FrameFactory frame) { inPlaceFrame_ = std::move(frame); }
    const FrameFactory& InPlaceFrameClass() const { return inPlaceFrame_; }
    // The menu and keys of the fifth id of the list (in-place editing); false when there are none.
    bool LoadInPlaceResources();
    const ui::MenuTemplate* InPlaceMenu() const { return inPlaceMenu_; }
    const ui::AccelTable* InPlaceAccel() const { return inPlaceAccel_; }

    // Loads the menu and keys of the list's entry `index` as the shared menu (-1 releases it) and
    // shows them in the frame when one is given.
    void SelectMenu(int index, ui::FrameWnd* frame);
    int SelectedMenuIndex() const { return selected_; }

    ui::Document* OpenDocumentFile(const std::string& path, bool visible = true) override;
    // Opens the file (or, without a path, makes a new document); with a recorded name the document
    // is an autosave copy: a name beginning with "*" leaves it untitled, any other becomes its path.
    // When the template holds only an untouched document, that one is closed after the new one
    // opened. Null on failure (the user has been told).
    CKD25Doc* OpenDocumentFileEx(const std::string& path, bool visible, const char* recordedName);

    // A drawing document taken in is handed the template's services.
    void AddDocument(ui::Document* document) override;
    void RemoveDocument(ui::Document* document) override;
    void CloseAllDocuments(bool endSession) override;

    // True while an open may replace the untouched start-up drawing.
    static bool ReplacingUntouched();

protected:
    // Destroys a document that failed to come into being, with its frame.
    static void Discard(ui::Document* document);

private:
    AppServices* services_;
    std::vector<unsigned> ids_;
    bool hasFrame_;
    bool hasView_;
    FrameFactory inPlaceFrame_;
    const ui::MenuTemplate* inPlaceMenu_ = nullptr;
    const ui::AccelTable* inPlaceAccel_ = nullptr;
    int selected_ = -1;
};
