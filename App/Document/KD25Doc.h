// The drawing document: one engine drawing shown in the drawing frames (and, for symbols and
// blocks, in the palette windows). This holds what the application already relies on: the drawing,
// the flags its template sets while it opens it, and the autosave file it took over at start-up.
#pragma once

#include <string>

#include "Document/AutosaveLock.h"
#include "kddb/KddbTypes.h"
#include "platform/Document.h"

class CKD25Doc : public ui::Document {
public:
    CKD25Doc();
    ~CKD25Doc() override;

    Drawing* GetDrawing() const { return drawing_; }
    Graphic* GetRootGraphic() const { return root_; }
    // Marks every graphic of the drawing and of its blocks for regeneration and the drawing's
    // extents for recomputation (after a change of units or scale).
    void MarkAllGraphicsDirty();

    // A new, empty drawing of the engine App with the settings file's tables and a root group;
    // false (and no drawing) when one cannot be made.
    bool OnNewDocument() override;
    void OnCloseDocument() override;

    // Set by the templates while they make the document.
    void SetSymbolDocument(bool symbol) { symbol_ = symbol; }
    bool IsSymbolDocument() const { return symbol_; }
    void SetEmbedded(bool embedded) { embedded_ = embedded; }
    bool IsEmbedded() const { return embedded_; }
    // Opened from an autosave file under the name it was recorded with.
    void SetOpenedForRecovery(bool recovery) { recovery_ = recovery; }
    bool IsOpenedForRecovery() const { return recovery_; }
    // 1 for the drawing made at start-up.
    void SetStartupFlag(int flag) { startup_ = flag; }
    int StartupFlag() const { return startup_; }

    // The autosave file the document now owns (reopened at start-up): it stays until the drawing is
    // saved or closed, when its file and its [AutoSave] entry go.
    void AdoptAutosaveFile(AutosaveLock lock);
    const std::string& AutosavePath() const { return autosave_.AutosavePath(); }
    // Removes the owned autosave file and its entry.
    void RemoveAutosaveFile();

protected:
    // Replaces the drawing and its root graphic (the old drawing is disposed).
    void SetDrawing(Drawing* drawing, Graphic* root);

private:
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    AutosaveLock autosave_;
    bool symbol_ = false;
    bool embedded_ = false;
    bool recovery_ = false;
    int startup_ = 0;
};
