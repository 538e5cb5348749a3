// The editor's application object: it starts the editor (settings file, engine App with its
// callbacks, colour table, palette, main frame, document templates), answers which document, view
// and drawing are active and what a system variable holds, sees every key first (Esc during a long
// engine operation), and shuts down (colour table and engine settings written back).
#pragma once

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/AppServices.h"
#include "kddb/AppCallbacks.h"
#include "kddb/KddbTypes.h"
#include "platform/WinApp.h"
#include "Shell/CommandLine.h"
#include "Shell/PaletteManager.h"

class CAppToolShell;
class CKD25Doc;
class CKD25View;
class CMetricsDialog;
class CKD25DocTemplate;
class CKD25SymDocTemplate;
class CMainFrame;
class CTool;
class CToolManager;
class QWidget;
struct CommandState;

class QWidget;

namespace ui {
class View;
class Wnd;
struct MenuTemplate;
struct RuntimeClass;
} // namespace ui

// One attribute control of the tool bars: the control id it stands for and how it is made (null
// class: the platform's combo box).
struct ToolBarControlDescriptor {
    unsigned id;
    int width;          // pixels
    int dropHeight;     // pixels of the dropped list
    uint32_t style;     // combo-box styles
    const ui::RuntimeClass* controlClass;
};

class CKD25App : public ui::WinApp, public AppServices {
public:
    CKD25App();
    ~CKD25App() override;

    // The arguments after the program's name; read by InitInstance.
    void SetCommandLine(const std::vector<std::string>& args);
    const CommandLineInfo& CommandLine() const { return commandLine_; }
    bool IsQuietStart() const { return commandLine_.IsQuietStart(); }
    bool IsUserStart() const { return commandLine_.IsUserStart(); }

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    bool PreTranslateMessage(ui::Msg& msg) override;
    // The application's own commands; a command of the menus that nothing handles yet says so.
    bool OnCmdMsg(unsigned id, int code, ui::CmdUI* ui) override;

    // ---- lookups (null or 0 when there is nothing) ----
    App* GetEngineApp() const override { return engineApp_; }
    CMainFrame* MainFrame() const;
    CKD25DocTemplate* DrawingTemplate() const;
    CKD25SymDocTemplate* SymbolTemplate() const;
    CKD25Doc* GetActiveDocument() const;
    ui::View* GetActiveView() const;
    // The current drawing: the one set for the moment (the setup wizard's), else the active one.
    Drawing* GetActiveDrawing() const;
    // Makes the drawing current for the moment (null: the active one again); answers the previous.
    Drawing* SetCurrentDrawing(Drawing* drawing) override {
        Drawing* previous = currentDrawing_;
        currentDrawing_ = drawing;
        return previous;
    }
    CKD25Doc* FindDocumentOfDrawing(Drawing* drawing) const;
    std::vector<ui::Document*> OpenDocuments() const override;
    ui::FrameWnd* MainWindow() const override { return GetMainWnd(); }
    ui::DocTemplate* DrawingDocTemplate() const override {
        return Templates().empty() ? nullptr : Templates().front().get();
    }
    // The first view of the documents of the symbol and block template (the Symbols and Blocks
    // windows), or null.
    ui::View* FindSymbolTemplateView() const;
    // Nonzero when the current tool, or a tool below it, was started for the command; 0 while no
    // tool runs.
    int CurrentToolAccepts(unsigned id) const override;
    // The snap engine's mode word; No Snap + Absolute (4097) before the snap engine exists.
    uint32_t GetSnapMode() const override;
    int GetDrawingDocumentCount() const;
    // The document at position n (the last one when n is beyond the end).
    CKD25Doc* GetDrawingDocument(int n) const;
    std::string GetProductTitle() const override;
    // The status prompt of a command: its string up to the first line break.
    std::string GetMessageString(unsigned id) const override;

    // ---- system variables (20719-20779) of the engine App; 0 without a system table ----
    Table* GetSystemTable() const;
    void* GetSysVarData(const char* name) const;
    void* GetSysVarDataById(uint16_t id) const;
    int GetSysInt(uint16_t id, int32_t* value) const override;
    int SetSysInt(uint16_t id, int32_t value);
    int ToggleSysInt(uint16_t id);
    int GetSysNumeric(uint16_t id, double* value) const override;
    int GetSysVertex(uint16_t id, Vertex* vertex) const;
    int GetSysString(uint16_t id, char* buffer, int32_t size) const override;
    int SetSysString(uint16_t id, const char* text) override;

    // ---- Esc during long engine operations ----
    void SetAbortRequest() { abortRequested_ = true; }
    int TestAndClearAbort();
    void ArmEsc(bool armed) { escArmed_ = armed; }
    bool IsEscArmed() const { return escArmed_; }

    // ---- settings ----
    const std::string& SettingsPath() const { return settingsPath_; }
    const std::string& HelpPath() const { return helpPath_; }
    void ReadDragSettings();
    int DragMinDistance() const { return dragMinDistance_; }
    int DragDelay() const { return dragDelay_; }
    Table* GetColorTable() const { return colorTable_; }
    CPaletteManager& PaletteManager() { return palette_; }
    GridPalette* GetGridPalette() override { return &palette_; }
    const std::vector<ToolBarControlDescriptor>& ToolBarControls() const { return toolBarControls_; }
    const ui::MenuTemplate* PopupMenu() const { return popupMenu_; }
    unsigned FloatMessage() const;

    // The autosave folder: `$AUTOSAVEPATH` against the program folder, or the program folder when
    // that names nothing that exists.
    std::string GetAutoSaveFolder() const;
    // The path of an autosave file of that name in the folder, or a new unique "~kd<n>.asv".
    std::string GetAutoSavePath(const char* name) const override;
    // Records the entry, or with a null value removes it and deletes the autosave file.
    void SetAutoSaveEntry(const std::string& path, const char* value) override;
    // Reopens the drawings of [AutoSave] whose editor is gone; the number reopened.
    int RecoverAutosaveFiles();

    // ---- what the engine reports (through its callbacks) ----
    void OnVariableChanged(const VariableChangeNotice* notice);
    // ---- the attribute controls of the tool bars (the property bar) ----
    // Refreshes every visible control, last registered first, from the active document: all of them
    // with mode 0, only the font size with mode bit 0.
    void UpdatePropertyControls(int mode) override;
    // Fills the control from the document's selection, or from its defaults, and enables it; with
    // nothing to show (no document, nothing selected and no defaults, no common value) the control
    // shows no value and is disabled. 0 for no window or an id without a value.
    int UpdatePropertyControl(QWidget* window, CKD25Doc* document);
    // The embedded control of a tool bar for the id, made from its descriptor; null when none can be.
    QWidget* CreateToolBarControl(unsigned id, QWidget* parent);
    // The live controls (their window handles), in the order they were registered.
    std::vector<uint32_t>& PropertyControlWindows() { return propertyControls_; }
    int32_t OnOleGraphicOp(int32_t operation, void* block);

    // ---- drawing files: templates, file prompts, Save All, Close All and the autosave check ----
    // 1 a template was found or chosen (path set), 2 none (path empty), 3 the new drawing stops.
    int ChooseTemplate(std::string& path, bool prompt) override;
    // Shows the warning of the id at most once per run; 1 when it was shown before.
    int WarnOnce(unsigned id);
    // The drawing file dialog; the dialog's flags are or-ed into flags. False when cancelled.
    bool PromptForDrawingFile(std::string& path, unsigned titleId, bool open, unsigned& flags) override;
    // The Read Only choice of the Open dialog, cleared when taken.
    bool TakeOpenReadOnlyRequest() override;
    void SetOpenReadOnlyRequest(bool readOnly) { openReadOnly_ = readOnly; }
    // Starts (or restarts) timer 20 of the main window, whose ticks run the autosave check.
    void StartAutosaveTimer() override;
    // Autosaves every drawing whose time has come.
    void CheckAutosave();
    void OnFileSaveAll();
    void OnFileCloseAll();
    void CancelCloseAll() override { closeAllRunning_ = false; }
    // False while a view prints: its drawing frames must not close meanwhile.
    bool IsClosingAllowed() const override { return canClose_; }
    void AllowClosing(bool allow) override { canClose_ = allow; }
    // A close of the program asked for while a view printed.
    bool IsCloseDeferred() const override { return closeDeferred_; }
    void SetCloseDeferred(bool deferred) override { closeDeferred_ = deferred; }
    // Closes the program's pop-up windows (menus, dropped lists) other than the main window.
    void DestroyPopupWindows() override;

    // ---- documents and windows ----
    // A new drawing from the drawing template; 1 marks the one made at start-up.
    CKD25Doc* NewDrawing(int startup);
    void OnFileOpen();
    void OnDocumentRemoved(ui::Document* document) override;
    // The drawing is about to be disposed (by its document, of either template): no view keeps a
    // viewport in it.
    void OnDrawingDisposing(Drawing* drawing) override;
    void StopAllTools() override;

    // ---- the interaction core ----
    // The tool manager and the shell it sees the editor through (null before InitInstance).
    CToolManager* Tools() const override { return tools_.get(); }
    CAppToolShell* ToolShellOf() const { return toolShell_.get(); }
    // Makes the tool current for the command (the tool manager owns it from here on).
    void StartTool(CTool* tool, int commandId) override;
    // The engine App's active drawing changed (a view was activated, or the last one went).
    void OnActiveDrawingChanged(Drawing* drawing) override;
    // The two rulers of a drawing frame (59400 along the top, 59401 along the left), shown while
    // $RULERS is set; 0 when either cannot be made.
    int CreateRulers(QWidget* parent, ui::Wnd* owner) override;
    // Shows or hides the rulers of every drawing frame.
    void ShowRulersOfFrames(bool show);
    // Shows or hides a control bar by id in the main frame; false when there is none.
    bool ShowControlBar(unsigned id, bool show);
    // 0 when the floating window of the command does not exist.
    int ShowToolWindow(unsigned id, bool show);
    // The floating window of the command: 38016 Selection Info, 38189 Symbols, 38001 Blocks; null
    // when it does not exist.
    QWidget* FindToolWindow(unsigned id) const;

    // ---- floating palettes (made while the main frame is made) ----
    // The Selection Info, Blocks and Symbols windows; false when one cannot be made.
    bool CreatePaletteWindows(QWidget* frame, QWidget* owner);
    bool CreateMetricsWindow(QWidget* frame, QWidget* owner);
    CMetricsDialog* MetricsWindow() const;
    // The selection changed: the Selection Info window and the property bar show it.
    void RefreshSelectionUI(int mode) override;
    void RefreshBlocksWindow(Drawing* drawing);
    // The column at the right of the MDI client area (or of the screen) where the palettes go.
    QRect GetPaletteColumnRect() const;
    // Stacks the visible palettes in the column (Cascade 57650 also moves each one to the right).
    void ArrangePaletteWindows(unsigned command);

    // ---- the crosshair and the aperture at the cursor in every drawing view ----
    bool IsCrosshairShown() const override { return crosshairShown_; }
    bool IsApertureShown() const override { return apertureShown_; }
    void OnViewCrosshairs();
    void OnViewAperture();

    // ---- frames and views ----
    // Every view of every document of the drawing template.
    void ForEachView(const std::function<void(CKD25View*)>& function) const;
    // The active document's magnetic point; false without an active document.
    bool GetMagneticPoint(double* x, double* y) const;
    // Paints the coordinate marker again in the viewport (while the view paints).
    void DrawCoordinateMarker(Viewport* viewport) override;
    // The bars' pictures follow `$BWBUTTONS`; the menus follow `$SHORTMENUS`.
    void RebuildToolBarImages();
    void ReselectMenus();

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    // The commands of the floating windows, the crosshair and the aperture (the base of the
    // application's own map).
    const ui::CommandMap* WindowCommandMap() const;
    void OnViewSelectionInfo(unsigned id);
    void OnUpdateViewSelectionInfo(ui::CmdUI& ui);
    void OnViewBlocks();
    void OnUpdateViewBlocks(ui::CmdUI& ui);
    void OnViewSymbols();
    void OnUpdateViewSymbols(ui::CmdUI& ui);
    void OnUpdateViewCrosshairs(ui::CmdUI& ui);
    void OnUpdateViewAperture(ui::CmdUI& ui);
    // Toggles the show variable of a floating window; a window that does not exist yet says so.
    void ToggleToolWindow(unsigned id, uint16_t variable);
    // The XOR marks of every view: erased where drawn, drawn where not.
    void EraseAllCursorMarks();
    void DrawAllCursorMarks();
    void ResetViewCursor();
    void OnApertureChanged(Table* table);
    void OnFileNewCommand();
    void OnEditUndo();
    void OnUpdateEditUndo(ui::CmdUI& ui);
    void OnEditRedo();
    void OnUpdateEditRedo(ui::CmdUI& ui);
    void OnToolCancel();
    // The snap modes, coordinate modes and one-shot (local) snaps of the interaction core.
    void OnSnapModeCommand(unsigned id);
    void OnUpdateSnapModeCommand(ui::CmdUI& ui);
    void OnUpdateToolCancel(ui::CmdUI& ui);
    // The state the tool manager gives a command (disabled before it exists).
    void UpdateFromTools(ui::CmdUI& ui, CommandState (CToolManager::*update)() const) const;
    void OnFileOpenCommand();
    void OnViewRulers();
    void OnUpdateViewRulers(ui::CmdUI& ui);
    bool CheckDrawingsAvailable() const;
    // Start-up, step by step; false ends the program.
    bool StartEngine();
    // The edit bar and the coordinate fields hand their input to the tool manager.
    void ConnectToolInput();
    void DisconnectToolInput();
    void RegisterToolBarControls();
    void OpenStartupDrawings();

    CommandLineInfo commandLine_;
    std::string settingsPath_;
    std::string helpPath_;
    App* engineApp_ = nullptr;
    Drawing* currentDrawing_ = nullptr;
    Table* colorTable_ = nullptr;
    CPaletteManager palette_;
    std::vector<ToolBarControlDescriptor> toolBarControls_;
    std::vector<uint32_t> propertyControls_;
    const ui::MenuTemplate* popupMenu_ = nullptr;
    int dragMinDistance_ = 2;
    int dragDelay_ = 200;
    bool abortRequested_ = false;
    bool escArmed_ = false;
    bool closeAllRunning_ = true;
    bool openReadOnly_ = false;
    uint32_t warned_ = 0;
    bool canClose_ = true;
    bool closeDeferred_ = false;
    Vertex* spareVertex_ = nullptr;
    Vertex* markerPosition_ = nullptr;
    Vertex* cursorVertex_ = nullptr;
    Vertex* secondVertex_ = nullptr;
    bool crosshairShown_ = false;
    bool apertureShown_ = false;
    QPointer<CMetricsDialog> metrics_;
    std::unique_ptr<CMainFrame> mainFrame_;
    std::unique_ptr<CAppToolShell> toolShell_;
    std::unique_ptr<CToolManager> tools_;
};

// The application object, or null before it exists.
CKD25App* KdwApp();
// The engine App of the application object, for code without the object.
App* GetEngineApp();
