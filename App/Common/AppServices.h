// What the documents, their templates, frames and views (and the dialogs they open) ask of the
// application. The application object answers it and hands itself, as this interface, to what it
// makes: the document templates (which hand it on to every document they take in), the frames and
// the views. Nothing below the application reaches the application object any other way; a test may
// hand in an implementation of its own. The application outlives everything it was handed to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kddb/KddbTypes.h"

class CTool;
class CToolManager;
class GridPalette;
class QWidget;

namespace ui {
class DocTemplate;
class Document;
class FrameWnd;
class Wnd;
} // namespace ui

class AppServices {
public:
    virtual ~AppServices() = default;

    // ---- the engine App and its system variables (0 when there is no system table) ----
    virtual App* GetEngineApp() const = 0;
    virtual int GetSysInt(uint16_t id, int32_t* value) const = 0;
    virtual int GetSysNumeric(uint16_t id, double* value) const = 0;
    virtual int GetSysString(uint16_t id, char* buffer, int32_t size) const = 0;
    virtual int SetSysString(uint16_t id, const char* text) = 0;

    // ---- texts ----
    virtual std::string GetProductTitle() const = 0;
    // The status prompt of a command: its string up to the first line break.
    virtual std::string GetMessageString(unsigned id) const = 0;

    // ---- drawings and documents ----
    // Makes the drawing current for the moment (null: the active one again); answers the previous.
    virtual Drawing* SetCurrentDrawing(Drawing* drawing) = 0;
    // The engine App's active drawing changed (a view was activated, or the last one went).
    virtual void OnActiveDrawingChanged(Drawing* drawing) = 0;
    // The drawing is about to be disposed: no view keeps a viewport in it.
    virtual void OnDrawingDisposing(Drawing* drawing) = 0;
    // The application's template of drawings (its first), or null.
    virtual ui::DocTemplate* DrawingDocTemplate() const = 0;
    // A document of the drawing template went (or lost its last view).
    virtual void OnDocumentRemoved(ui::Document* document) = 0;
    // Every open document of every template, in the templates' order.
    virtual std::vector<ui::Document*> OpenDocuments() const = 0;

    // ---- drawing files ----
    // 1 a template was found or chosen (path set), 2 none (path empty), 3 the new drawing stops.
    virtual int ChooseTemplate(std::string& path, bool prompt) = 0;
    // The drawing file dialog; the dialog's flags are or-ed into flags. False when cancelled.
    virtual bool PromptForDrawingFile(std::string& path, unsigned titleId, bool open, unsigned& flags) = 0;
    // The Read Only choice of the Open dialog, cleared when taken.
    virtual bool TakeOpenReadOnlyRequest() = 0;

    // ---- autosave ----
    // The path of an autosave file of that name in the autosave folder, or a new unique "~kd<n>.asv".
    virtual std::string GetAutoSavePath(const char* name) const = 0;
    // Records the entry, or with a null value removes it and deletes the autosave file.
    virtual void SetAutoSaveEntry(const std::string& path, const char* value) = 0;
    // Starts (or restarts) the timer whose ticks run the autosave check.
    virtual void StartAutosaveTimer() = 0;

    // ---- closing while a view prints ----
    // False while a view prints: its drawing frames must not close meanwhile.
    virtual bool IsClosingAllowed() const = 0;
    virtual void AllowClosing(bool allow) = 0;
    // A close of the program asked for while a view printed.
    virtual bool IsCloseDeferred() const = 0;
    virtual void SetCloseDeferred(bool deferred) = 0;
    // A frame refused to close: Close All stops.
    virtual void CancelCloseAll() = 0;
    // Closes the program's pop-up windows (menus, dropped lists) other than the main window.
    virtual void DestroyPopupWindows() = 0;

    // ---- windows ----
    // The main frame window, or null.
    virtual ui::FrameWnd* MainWindow() const = 0;
    // The two rulers of a drawing frame; 0 when either cannot be made.
    virtual int CreateRulers(QWidget* parent, ui::Wnd* owner) = 0;
    // Refreshes the attribute controls of the tool bars (mode 0 all, bit 0 only the font size).
    virtual void UpdatePropertyControls(int mode) = 0;
    // The selection changed: the Selection Info window and the property bar show it.
    virtual void RefreshSelectionUI(int mode) = 0;
    // The crosshair and the aperture at the cursor in every drawing view, and the coordinate marker
    // painted again in a viewport while its view paints.
    virtual bool IsCrosshairShown() const = 0;
    virtual bool IsApertureShown() const = 0;
    virtual void DrawCoordinateMarker(Viewport* viewport) = 0;
    // The program's palette, which takes a grid's colours on palette devices.
    virtual GridPalette* GetGridPalette() = 0;

    // ---- the interaction core ----
    // The tool manager (null before the application started it).
    virtual CToolManager* Tools() const = 0;
    // Nonzero when the current tool, or a tool below it, was started for the command.
    virtual int CurrentToolAccepts(unsigned id) const = 0;
    // The snap engine's mode word.
    virtual uint32_t GetSnapMode() const = 0;
    // Makes the tool current for the command (the tool manager owns it from here on).
    virtual void StartTool(CTool* tool, int commandId) = 0;
    virtual void StopAllTools() = 0;
};
