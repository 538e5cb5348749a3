// The drawing document: one engine drawing shown in the drawing frames (and, for symbols and
// blocks, in the palette windows). It makes new drawings with the default property styles and the
// template, opens native compound files and foreign files through the engine's filters, saves them
// (whole, as a selection, as a copy, as an autosave copy) always through a temporary file renamed
// over the target, makes backups, keeps the summary information and offers the drawing's
// variables, tables and named views to views, tools and dialogs.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "Document/AutosaveLock.h"
#include "kddb/KddbTypes.h"
#include "Model/Grid.h"
#include "Model/PageLayout.h"
#include "platform/Document.h"
#include "platform/GlobalMemory.h"

class AppServices;
class CPropertySet;
struct Extents;
struct SelectionStyleText;
struct KddbSize;

namespace platform {
class DeviceContext;
}

namespace ui {
class FrameWnd;
}

namespace platform {
class Archive;
class CompoundFile;
class Storage;
} // namespace platform

// Where a save can be made to fail on purpose (tests of the save path).
enum class SaveFault {
    None,
    ContentsStream,    // the drawing data cannot be written (disk full)
    SummaryStream,     // the summary information cannot be written
    VersionInfoStream, // the version report cannot be written
    Commit,            // the file image cannot be written or renamed over the target
    Backup,            // the backup copy stops half-way
};

class CKD25Doc : public ui::Document {
public:
    CKD25Doc();
    ~CKD25Doc() override;

    // ---- the application ----
    // What the document asks of the application, handed in by the template that takes it in (null:
    // none); the page display and the grid's palette come from it.
    void SetServices(AppServices* services);
    AppServices* Services() const { return services_; }
    // The engine App of the services, or null.
    App* GetEngineApp() const;

    // ---- engine handles ----
    Drawing* GetDrawing() const { return drawing_; }
    Graphic* GetRootGraphic() const { return root_; }
    Vertex* GetMagneticPoint() const { return magneticPoint_; }
    // Marks every graphic of the drawing and of its blocks for regeneration and the drawing's
    // extents for recomputation (after a change of units or scale).
    void MarkAllGraphicsDirty();

    // ---- new drawings ----
    // Keeps a fresh, unchanged drawing; otherwise a new engine drawing with its root group, the
    // printer's paper and the eight default property styles. False when none can be made.
    bool NewDrawing(int flag);
    bool OnNewDocument() override;
    void DeleteContents() override;
    void OnCloseDocument() override;
    // While a view prints no frame closes: the close is deferred (the view closes the frame when
    // its printing ends); a refusal of the framework stops Close All.
    bool CanCloseFrame(ui::FrameWnd* frame) override;
    bool IsCloseDeferred() const { return closeDeferred_; }
    void ClearCloseDeferred() { closeDeferred_ = false; }
    // Reads the grid settings, the scale string and the page layout from the drawing.
    bool ApplyDrawingSettings();
    // Runs the setup wizard when the template's "_TemplateMacros_" names one, with the drawing as
    // the engine App's current drawing for the run.
    void RunTemplateSetupWizard();
    // Runs the setup wizard on the document (or says that it is not available).
    void RunSetupWizard();
    // What runs the setup wizard and the Drawing Setup sheet (start page dialog id) on a document;
    // until the settings dialogs install theirs, each says it is not available yet.
    using SetupWizardRunner = std::function<void(CKD25Doc&)>;
    using DrawingSetupRunner = std::function<void(CKD25Doc&, unsigned startPage)>;
    static void SetSetupWizardRunner(SetupWizardRunner runner);
    static void SetDrawingSetupRunner(DrawingSetupRunner runner);
    virtual bool LoadTemplate(const std::string& path);
    const std::string& TemplatePath() const { return templatePath_; }
    bool IsOpenInsteadRequested() const { return openInstead_; }

    // ---- modified state and titles ----
    void SetModified(bool modified);
    bool IsModified() const override;
    void SetModifiedFlag(bool modified = true) override { SetModified(modified); }
    bool IsUnusedStartupDocument() const { return startup_ != 0 && !IsModified(); }
    std::string GetDisplayTitle() const;
    bool IsFresh() const { return fresh_; }
    bool IsReadOnly() const { return readOnly_; }
    bool IsRecovered() const { return recovered_; }
    void SetMagneticPoint(double x, double y, double z);
    // The menu set the document shows (0 full, 1 short, 3 embedded, 4 in place), made the
    // template's shared menu in the frame.
    int GetDefaultMenu(ui::FrameWnd* frame);
    int MenuSet() const { return menuSet_; }
    void SetInPlaceActive(bool active) { inPlaceActive_ = active; }
    void OnDrawingSetup(unsigned id);

    // Set by the templates while they make the document.
    void SetSymbolDocument(bool symbol) { symbol_ = symbol; }
    bool IsSymbolDocument() const { return symbol_; }
    void SetSymbolSave(bool symbolSave) { symbolSave_ = symbolSave; }
    void SetEmbedded(bool embedded) { embedded_ = embedded; }
    bool IsEmbedded() const { return embedded_; }
    // Opened from an autosave file under the name it was recorded with.
    void SetOpenedForRecovery(bool recovery) { recovered_ = recovery; }
    bool IsOpenedForRecovery() const { return recovered_; }
    // 1 for the drawing made at start-up.
    void SetStartupFlag(int flag) { startup_ = flag; }
    int StartupFlag() const { return startup_; }
    void SetInternal(bool internal) { internal_ = internal; }

    // ---- opening ----
    bool OnOpenDocument(const std::string& path) override;
    // The common road of open, insert and template loads; nonzero on success.
    int OpenFile(const std::string& path, bool insert, bool asTemplate);
    bool InsertFile(const std::string& path);

    // ---- saving ----
    bool DoSave(const std::string& path, bool replace = true) override;
    bool DoFileSave() override;
    bool OnSaveDocument(const std::string& path) override;
    bool SaveModified() override;
    // Refuses a target that is read-only or the name of another open document.
    bool CheckSaveTarget(const std::string& path);
    // The backup of the file about to be overwritten; true when the copy is complete (or none was
    // wanted).
    bool MakeBackup(const std::string& path);
    void ReportFileError(const std::string& message, const std::string& path, unsigned messageId);
    void BeginTransfer();
    void EndTransfer(bool success);
    // The answer of the save dialog's scope: the next DoSave writes only the selected graphics.
    void SetSelectionOnly(bool selectionOnly) { selectionOnly_ = selectionOnly; }
    void SetSending(bool sending) { sending_ = sending; }
    // The compound file that holds the drawing's storages (null for a foreign file).
    platform::CompoundFile* RootFile() const { return rootFile_.get(); }
    bool IsCompound() const { return compound_; }

    // ---- autosave ----
    void ScheduleAutosave();
    bool IsAutosaveDue();
    int DoAutosave();
    std::string GetAutosaveEntryName() const;
    void DeleteAutosaveFile();
    bool IsAutosaveArmed() const { return autosaveArmed_; }
    std::time_t AutosaveDue() const { return autosaveDue_; }
    // The autosave file the document now owns (reopened at start-up, or written by it): it stays
    // until the drawing is saved or closed, when its file and its [AutoSave] entry go.
    void AdoptAutosaveFile(AutosaveLock lock);
    const std::string& AutosavePath() const { return autosavePath_; }
    void RemoveAutosaveFile() { DeleteAutosaveFile(); }

    // ---- summary information ----
    bool InitSummaryInfo();
    void UpdateSummaryInfo();
    void ReadSummaryInfo(platform::Storage& storage);
    bool WriteSummaryInfo(platform::Storage& storage);
    CPropertySet* GetSummaryInfo() const { return summary_; }
    void FreeSummaryInfo();
    int GetThumbnailKind() const;
    void SetThumbnailKind(int kind);
    bool CanMakeMetafileThumbnail(Graphic* item = nullptr) const;
    bool RunSummaryInfoDialog(const std::string& path);
    void OnSummaryInfo();

    // ---- grid and page layout ----
    CGrid* GetGrid() { return &grid_; }
    // The grid takes the settings; when it is shown every view is redrawn.
    void ApplyGridSettings(const CGridSettings& settings);
    // The layout with its scale and unit value refreshed from the drawing (read again from the
    // drawing when it is not valid).
    CPageLayout* GetPageLayout();
    // Copies the layout in (unless it is the document's own), writes it to the drawing, rebuilds
    // the paper outline and redraws every view.
    void SetPageLayout(const CPageLayout& layout);
    // Refreshes scale and unit value and rebuilds the paper outline (hint 5 when it is shown).
    void UpdatePaperOutline();
    // $LIMMIN and $LIMMAX changed under the document (nothing while it writes its layout itself).
    void SetPageOrigin(const Vertex* vertex);
    void SetPageLimit(const Vertex* vertex);
    bool IsWritingPageLayout() const { return layoutGuard_; }
    // The dashed outline of the pages (its first child the world rectangle), or null.
    Graphic* GetPaperOutline() const { return paperOutline_; }
    // The page display mode ($PAGEMARGINS; bit 0 shows the paper outline).
    int GetPageDisplay() const { return pageDisplay_; }
    void SetPageDisplay(int mode);

    // ---- document services ----
    Extents* GetDrawingExtents() const;
    uint16_t GetCoordSpace() const;
    void SetCoordSpace(uint16_t space);
    Table* GetVariableTable() const;
    void* FindVariableEntryData(const char* name) const;
    int GetIntVar(uint16_t id, int32_t* value) const;
    int SetIntVar(uint16_t id, int32_t value);
    int GetNumericVar(uint16_t id, double* value) const;
    int GetStringVar(uint16_t id, char* buffer, int32_t size) const;
    // The symbol-library ("_TemplateSymbols_") and script ("_TemplateMacros_") lists of a drawing.
    static Table* GetSymbolLibraryTable(Drawing* drawing);
    static Table* GetScriptTable(Drawing* drawing);
    static TableEntryID AddNamedStringEntry(Table* table, const char* name, const char* text);
    // The uses of the entry that remain (0: it is gone), -1 without table or entry.
    static int DeleteNamedStringEntry(Table* table, TableEntryID id);
    static int GetNamedStringText(Table* table, TableEntryID id, char* buffer, int32_t size);
    static int SetNamedStringText(Table* table, TableEntryID id, const char* text);
    Table* GetSymbolLibraryTable() const { return GetSymbolLibraryTable(drawing_); }
    Table* GetScriptTable() const { return GetScriptTable(drawing_); }
    TableEntryID AddSymbolLibrary(const char* name, const char* folder);
    int DeleteSymbolLibrary(TableEntryID id);
    int GetSymbolLibraryPath(TableEntryID id, char* buffer, int32_t size) const;
    int SetSymbolLibraryPath(TableEntryID id, const char* folder);
    TableEntryID AddScript(const char* name, const char* path);
    int DeleteScript(TableEntryID id);
    int SetScriptPath(TableEntryID id, const char* path);
    int GetScriptName(TableEntryID id, char* buffer, int32_t size) const;
    int GetScriptPath(TableEntryID id, char* buffer, int32_t size) const;
    // Named views.
    Table* GetViewTable() const;
    TableEntryID NewView(const char* name, const Extents* extents);
    int DeleteView(TableEntryID id);
    Extents* GetViewExtents(TableEntryID id) const;
    TableEntryID SetViewExtents(TableEntryID id, const Extents* extents);
    int GetViewName(TableEntryID id, char* buffer, int32_t size) const;
    // Sizes for pictures: drawing units to hundredths of a millimetre and back.
    void WorldSizeToHimetric(double dx, double dy, int32_t* cx, int32_t* cy) const;
    void HimetricToWorldSize(int32_t cx, int32_t cy, double* dx, double* dy) const;
    bool GetGraphicHimetricSize(Graphic* graphic, int32_t* cx, int32_t* cy) const;
    platform::GlobalHandle MakeMetafilePicture(const KddbSize* size, bool direct, bool selectedOnly,
                                               uint32_t* outSize, Graphic* item = nullptr) const;
    platform::GlobalHandle MakeDib(const KddbSize* size, bool selectedOnly, uint32_t* outSize,
                                   Graphic* item = nullptr) const;
    // The text of a drawing that is one text graphic, as a moveable block with a terminating zero.
    platform::GlobalHandle GetTextData(Graphic* item = nullptr) const;
    static Graphic* FindEmbeddedItemGraphic(Graphic* root);
    // Draws the graphic on the context: as vectors into a box of the given size (the graphic's
    // extents fitted in), else as a bitmap.
    bool DrawGraphicToDC(Graphic* graphic, platform::DeviceContext* dc, const KddbSize* size, bool asVectors) const;
    // The OLE graphic of the drawing that waits under the key (the number its object was stored
    // with), taken off the waiting list with its key cleared; null when none waits under it.
    Graphic* ClaimOleGraphic(uint32_t key);

    // ---- attributes of the selection (the attribute controls and the text style buttons) ----
    // The common colour or style of the selected graphics, else of the drawing's defaults; see
    // Document/SelectionAttributes.h for the answers.
    int32_t GetSelectionColor(unsigned id) const;
    int32_t GetSelectionStyle(unsigned id, SelectionStyleText* out) const;
    // Sets the attribute on the selection as one "Modify" undo step (the current tool hears of a
    // style change), or on the drawing's defaults and current-attribute variables when nothing is
    // selected; 1 when something changed.
    int SetSelectionColor(unsigned id, uint32_t color);
    int SetSelectionStyle(unsigned id, int32_t value, const char* face = nullptr, double height = 0.0);
    // 0 off, 1 on, 2 mixed, 3 not applicable.
    int GetTextToggleState(unsigned command) const;
    int SetTextToggle(unsigned command, bool on);

    // ---- graphics from other drawings ----
    // Copies the block of the source drawing into this drawing under the same name (a block of this
    // drawing itself needs no copy); false when the source has no such block or the copy fails.
    bool CopyBlockFromDrawing(Drawing* source, const char* name);
    // The block copied as above, then inserted into the root by the matrix; null on failure.
    Graphic* InsertBlockFromDrawing(const Matrix* matrix, Drawing* source, const char* name);
    // Drawing data handed over by another drawing (a storage with its "Contents" stream): loaded
    // into a new group of the root, enlarged by the scale about the base point; null on failure.
    Graphic* ReadGraphicsFromStorage(platform::Storage& storage, double scale, const Vertex* base);
    // Pasted text: a new text graphic of the root at the origin, in the "Text Properties" style, as
    // high as `$TEXTSIZE` (1.0 when unset); null without drawing or text.
    Graphic* TextGraphicFromText(const char* text);

    // For tests: the clock of the autosave due times, and a fault made on purpose in the save path.
    static void SetClockForTesting(std::function<std::time_t()> clock);
    static void SetSaveFaultForTesting(SaveFault fault);

protected:
    const ui::CommandMap* GetCommandMap() const override;
    // Replaces the drawing and its root graphic (the old drawing is disposed).
    void SetDrawing(Drawing* drawing, Graphic* root);
    // Reads "Contents" of the file's root storage into the drawing.
    void LoadFromStorage(platform::CompoundFile* file, const std::string& path);
    // Both passes of the drawing data over an archive of "Contents".
    void Serialize(platform::Archive& archive, const std::string& path);

private:
    // Writes the drawing to the target; see OnSaveDocument.
    bool WriteCompound(const std::string& target, bool normalStore, bool keepImage);
    bool WriteForeign(const std::string& target);
    void ApplyDefaultPropertyStyles();
    void DisposePaperOutline();
    void OnUpdateFileSave(ui::CmdUI& ui);
    void OnUpdateEditPaste(ui::CmdUI& ui);
    void OnInsertFile();
    void OnTextToggle(unsigned id);
    void OnUpdateTextToggle(ui::CmdUI& ui);

    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    Vertex* magneticPoint_ = nullptr;
    Graphic* paperOutline_ = nullptr;
    AppServices* services_ = nullptr;
    CGrid grid_;
    CPageLayout layout_;
    std::unique_ptr<platform::CompoundFile> rootFile_;
    CPropertySet* summary_ = nullptr;
    AutosaveLock autosave_;
    std::string templatePath_;
    std::string autosavePath_;
    // The target of the store in progress.
    std::string storePath_;
    // The library of the filter that wrote the drawing data last (for "VersionInfo").
    std::string lastFilter_;
    std::tm created_{};
    std::tm lastPrinted_{};
    std::tm lastSaved_{};
    bool lastSavedSet_ = false;
    std::time_t autosaveDue_ = 0;
    int startup_ = 0;
    int menuSet_ = -1;
    bool inPlaceActive_ = false;
    int transferNesting_ = 0;
    int pageDisplay_ = 0;
    bool compound_ = true;
    bool openInstead_ = false;
    bool internal_ = false;
    bool fresh_ = false;
    bool closing_ = false;
    bool selectionOnly_ = false;
    bool summaryPrompt_ = false;
    bool itemTransfer_ = false;
    bool insert_ = false;
    bool symbolSave_ = false;
    bool autosaving_ = false;
    bool loading_ = false;
    bool sending_ = false;
    bool saveBusy_ = false;
    bool autosaveArmed_ = false;
    bool readOnly_ = false;
    bool recovered_ = false;
    bool symbol_ = false;
    bool embedded_ = false;
    // Set while the document writes its page layout into the drawing.
    bool layoutGuard_ = false;
    bool closeDeferred_ = false;
    // The current save replaces the document's file (not a copy, selection or autosave).
    bool saveReplaces_ = true;
    // The current transfer leaves the document's changes waiting for a save of its own file.
    bool keepsChanges_ = false;
};

// IsDirty of the document's file-persistence interface: S_OK (0) when the document or its engine
// drawing holds changes, else S_FALSE (1).
int32_t PersistFileIsDirty(const CKD25Doc& document);
