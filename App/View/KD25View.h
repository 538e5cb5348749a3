// The drawing view: the window in which a drawing document is shown and edited. It owns the engine
// viewport through which the drawing is painted into the view's retained image, paints the paper
// with its shadow behind the drawing, the current tool's preview and the XOR crosshair and aperture,
// maps the world window onto scroll bars of a fixed range, zooms, and turns tool commands into tools
// and mouse, key and character input into ViewEventRecords for the interaction core.
#pragma once

#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>

#include "kddb/KddbTypes.h"
#include "platform/View.h"
#include "Tools/Core/ToolHost.h"

class AppServices;
class CKD25Doc;
class CPageLayout;
class CToolManager;
class CRuler;
class QScrollBar;
struct ViewEventRecord;

namespace platform {
class RasterContext;
}

// The scroll code of OnScroll: horizontal code in the low byte, vertical in the high byte.
inline constexpr unsigned kScrollLineUp = 0;
inline constexpr unsigned kScrollLineDown = 1;
inline constexpr unsigned kScrollPageUp = 2;
inline constexpr unsigned kScrollPageDown = 3;
inline constexpr unsigned kScrollThumbPosition = 4;
inline constexpr unsigned kScrollThumbTrack = 5;
inline constexpr unsigned kScrollTop = 6;
inline constexpr unsigned kScrollBottom = 7;
inline constexpr unsigned kScrollHome = 0x7F;
inline constexpr unsigned kScrollNone = 0xFF;
inline constexpr int kScrollRange = 32000;
inline constexpr unsigned kAutoScrollTimer = 1234;
inline constexpr unsigned kAutoScrollInterval = 250;

class CKD25View : public ui::View, public ToolView {
public:
    // A view with its viewport and vertices, which asks the services (null: none) for what it needs
    // of the application; null when they cannot be made.
    static CKD25View* Create(AppServices* services);
    ~CKD25View() override;
    CKD25View(const CKD25View&) = delete;
    CKD25View& operator=(const CKD25View&) = delete;

    CKD25Doc* GetKdDocument() const;
    // The views that exist (for the engine's window services).
    static bool IsLiveView(const void* window);
    // What tools drew into the retained images through a context they hold (their XOR previews)
    // reaches the screen; the application calls it when the event loop is about to wait.
    static void FlushHeldDrawing();
    // The document is closing: the viewport leaves its drawing before the drawing goes.
    static void OnDocumentGone(ui::Document* document);
    // The drawing is about to be disposed: every viewport in it leaves it first (the drawing would
    // dispose them under their views). A view still on its document gets a fresh viewport, which
    // is set up again at the next paint.
    static void OnDrawingGone(Drawing* drawing);

    // ---- ToolView ----
    Viewport* GetViewport() override { return viewport_; }
    Drawing* GetDrawing() override;
    ToolGrid* GetGrid() override;
    // Moves the pointer to the device point of the view.
    void WarpPointer(int x, int y) override;
    void RedrawView() override { RedrawView(true); }
    bool HasFocus() const override { return hasFocus(); }
    void SetCursor(int cursorId) override;
    void ReplayPointerMove() override;
    void ShowOriginMarker(bool show) override;

    // ---- framework ----
    void OnInitialUpdate() override;
    void OnUpdate(ui::View* sender, intptr_t hint, void* hintObject) override;
    void OnDraw(platform::DeviceContext& dc) override;
    void OnActivateView(bool activate, ui::View* activated, ui::View* deactivated) override;
    bool OnCmdMsg(unsigned id, int code, ui::CmdUI* ui) override;
    void OnTimer(unsigned id) override;

    // ---- painting ----
    // Invalidates the client area, checks the grid, recomputes the scroll ranges; with now, paints
    // at once. Ignored while the view paints.
    void RedrawView(bool now);
    bool IsViewportReady() const { return viewportReady_; }
    bool IsPainting() const { return painting_; }
    // The paper in world units; false when the drawing has none. (The page layout's sheets plug in
    // here.)
    bool GetPaperWorldRect(double* x1, double* y1, double* x2, double* y2);
    // The paper rectangle in client pixels; false when the drawing has no paper.
    bool GetPaperDeviceRect(QRect* rect);
    // The XOR crosshair and aperture at the cursor point (drawing twice erases), as the application
    // shows them; the count says whether they are on the screen.
    void DrawCursorMarks();
    void EraseCursorMarks();
    int MarksCount() const { return marks_; }
    int ApertureRadius() const { return apertureRadius_; }
    void SetApertureRadius(int radius) { apertureRadius_ = radius; }
    QPoint CursorPoint() const { return cursor_; }

    // ---- rulers ----
    // The frame's ruler of the id (59400 horizontal, 59401 vertical), or null.
    CRuler* GetRuler(unsigned id) const;
    // Both rulers recompute their ticks and repaint.
    void UpdateRulers();
    // Shows or hides both rulers when their state differs; 1 when something changed, 0 without a
    // frame, without both rulers or when nothing changed.
    int ShowRulers(bool show);
    // Both rulers' cursor marks move to the client point.
    void TrackRulerCursor(QPoint point);

    // ---- conversions ----
    // The client rectangle without the scroll bars.
    QRect ClientRect() const;
    void WindowToWorld(int x, int y, double* wx, double* wy);
    // User values and window (logical) values: in model space the drawing's coordinates, in paper
    // space (coordinate space 1) values of the paper unit $LUPAPER1; space -1 asks the document.
    QPoint UserToWindow(const Vertex& user, int space = -1) const;
    double UserToWindowDistance(double distance, char axis, int space = -1) const;
    Vertex WindowToUser(QPoint window, int space = -1) const;
    double WindowToUserDistance(double distance, char axis, int space = -1) const;
    QPoint WorldToWindow(double x, double y);
    double GetZoom(int axis);

    // ---- zoom ----
    // The world window scaled by the factor about the centre; a refused window beeps. No redraw.
    void ZoomAbout(double cx, double cy, double factor);
    double ClampZoomFactor(double factor);
    void ZoomToPaper();
    void ZoomToExtents();
    void ZoomIn();
    void ZoomOut();
    void ZoomPrevious();
    // A length on the screen becomes its real length, about the window's centre.
    void ZoomPrintedSize();
    // The drawing's named view (nothing when it has none; a window the engine refuses beeps).
    void GoToNamedView(TableEntryID viewId);

    // ---- properties and selection ----
    // Runs the entity property sheet once: on copies of the selection when asked and something is
    // selected (OK replaces the selected graphics by the edited copies as one "Modify" step), else
    // on the tree itself (Cancel gives the tree its children back as they were). Answers the
    // sheet's end code when it asks for another property tree, else 0.
    int RunPropertySheet(Graphic* tree, bool useSelection);
    // Runs the sheet until it ends with OK, Cancel or a code that switches and closes, switching
    // or deleting property trees as the end codes ask; the last tree of a property style is never
    // deleted.
    void EditPropertyDefaults(Graphic* tree, bool useSelection);
    // Selects the graphic (unless adding, alone) when it is selectable.
    void SelectGraphic(Graphic* graphic, bool add);
    // Sets each selectable top-level graphic's selection to what the rule wants; with add, nothing
    // is deselected. The graphics that changed are redrawn; answers how many changed.
    int ApplySelectionRule(const std::function<bool(Graphic*)>& wanted, bool add);

    // ---- the clipboard ----
    // The selection as drawing data on the clipboard; the document's modified state stays as it
    // was. False when nothing is selected or the data could not be made.
    bool CopySelectionToClipboard();
    // Drawing data or text from the clipboard, placed in the middle of the view and selected as one
    // undo step; false when the clipboard holds neither.
    bool PasteFromClipboard();
    // Moves the graphic (already in the drawing) to the middle of the view, selects it (or, with
    // unpack, the graphics of the group) alone and records it as one undo step named after the
    // command.
    void PlaceGraphic(unsigned commandId, Graphic* graphic, bool unpack);

    // ---- scrolling and sizing ----
    void SetupViewport(const QSize* size = nullptr);
    void UpdateScrollRanges();
    void UpdateScrollPositions();
    bool OnScroll(unsigned code, int thumb, bool doScroll);
    virtual bool ScrollByWorld(double dx, double dy, bool doScroll);
    void EnsureGraphicVisible(Graphic* graphic, bool alignToTop);
    double ScrollReferenceX() const { return scrollRefX_; }
    double ScrollReferenceY() const { return scrollRefY_; }
    double ScrollUnitX() const { return scrollUnitX_; }
    double ScrollUnitY() const { return scrollUnitY_; }
    QScrollBar* HorizontalBar() const { return hbar_; }
    QScrollBar* VerticalBar() const { return vbar_; }

    // ---- tools and input ----
    void CreateToolForCommand(unsigned id);
    // After a command changed the selection: the Select tool when asked and something is selected
    // (unless it runs already), else the current tool restarted; the selection displays refresh.
    void UpdateAfterSelectionChange(bool startSelect);
    // Whether the widget is a field of the edit bar or of the coordinate fields (a click into the
    // view that takes the focus from one is not a point).
    static bool IsEditField(const QWidget* widget);
    void SendMouseEvent(unsigned message, unsigned keys, QPoint point);
    void SendCharEvent(unsigned character, unsigned repeat, unsigned flags);
    // One tick of the auto-scroll timer.
    void AutoScroll();
    bool IsCursorInClient() const;

    // Every record handed to the interaction core goes through here (tests watch it).
    using EventSink = void (*)(const ViewEventRecord& record);
    static void SetEventSinkForTesting(EventSink sink);

    void OnLButtonDown(unsigned flags, QPoint point) override;
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnLButtonDblClk(unsigned flags, QPoint point) override;
    void OnRButtonDown(unsigned flags, QPoint point) override;
    void OnMouseMove(unsigned flags, QPoint point) override;
    void OnMouseWheel(unsigned flags, int delta, QPoint point) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;
    void OnSize(int width, int height) override;

protected:
    explicit CKD25View(AppServices* services);
    const ui::CommandMap* GetCommandMap() const override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend struct ViewWindowServices;
    static void StartFocusTracking();
    bool CreateEngineRecords();
    void DisposeEngineRecords();
    // The engine's device context of the window (the retained image) and its release.
    platform::DeviceContext* AcquireWindowDC();
    void ReleaseWindowDC();
    void EraseBackground(platform::DeviceContext& dc, const QRect& area);
    // The grid and the page outline (drawn with the page layout and the grid).
    void DrawGridAndOutline(platform::DeviceContext& dc, const QRect& area);
    QRegion DrawCursorMarksInto(platform::DeviceContext& dc);
    void DrawMagneticPoint(platform::DeviceContext& dc);
    QRect MagneticPointRect();
    // The client size without the bars wanted, and which bars are wanted.
    QSize MeasureClient(bool* horizontal, bool* vertical);
    void LayoutScrollBars();
    void OnScrollBarAction(bool horizontal, int action);
    // A pure pan of whole pixels: the retained image moves, only the strip that came in is drawn.
    bool ScrollImage(int dx, int dy);
    void OnToolCommandUpdate(ui::CmdUI& ui);
    // The routing of a command through edit bar, tool and view (OnCmdMsg adds the modifier refresh).
    bool RouteCommand(unsigned id, int code, ui::CmdUI* ui);
    void OnToolCommand(unsigned id);
    void OnLocalCommand(unsigned id);
    void OnUpdateLocalCommand(ui::CmdUI& ui);
    void OnRedrawCommand();
    void OnZoomInCommand();
    void OnZoomOutCommand();
    void OnZoomInAtCursor();
    void OnZoomOutAtCursor();
    void OnExtentsCommand();
    void OnFullViewCommand();
    void OnPreviousViewCommand();
    void OnPanCommand();
    // The edit, selection and view commands of the drawing menu.
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateEditPaste(ui::CmdUI& ui);
    void OnEditClearAll();
    void OnDeleteAllConstructions();
    void OnProperties();
    void OnSelectAll();
    void OnUpdateSelectionItem(ui::CmdUI& ui);
    void OnSelectByType();
    void OnSelectByLayer();
    void OnSelectByAttribute();
    void OnSelectByFence();
    void OnReselect();
    void OnCommandServedElsewhere();
    void OnRegen();
    void OnPrintedSize();
    void OnGrid();
    void OnUpdateGrid(ui::CmdUI& ui);
    void OnUpdatePrint(ui::CmdUI& ui);
    void OnSetupWizardCommand();
    // The Select tool unless it runs already: made at once, or as the Select command routed
    // through the view (which the current tool sees first).
    void StartSelectTool(bool asCommand);
    // After a selection dialog changed the selection.
    void AfterSelectionRule(int changed);
    // The current tool takes its preview away before the drawing or the selection changes.
    void HideToolPreview();
    double ZoomFactorSetting() const;
    // The application's tool manager, or null.
    CToolManager* Tools() const;
    // File > Print, and Page Setup (also the print preview); printing with a layout of its own.
    void OnFilePrint();
    void OnFilePageSetup();
    bool PrintWith(const CPageLayout* layout, bool direct);
    // 0 in model space, else the paper unit's millimetres over those of $LUNAME.
    double PaperUnitFactor(int space) const;
    void ZoomAtCursor(bool in);

    AppServices* services_;
    Viewport* viewport_ = nullptr;
    Vertex* scratch_ = nullptr;
    Vertex* dropPoint_ = nullptr;
    bool scrollBarsPending_ = false;
    bool viewportReady_ = false;
    QPoint cursor_{-1, -1};
    double scrollRefX_ = 0, scrollRefY_ = 0;
    double scrollUnitX_ = 0, scrollUnitY_ = 0;
    bool magneticPoint_ = false;
    bool painting_ = false;
    bool timerSet_ = false;
    unsigned mouseKeys_ = 0;
    int marks_ = 0;
    int apertureRadius_ = 10;
    bool scrollGuard_ = false;
    bool keyScroll_ = true;
    bool settingBars_ = false;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    std::unique_ptr<platform::RasterContext> windowDc_;
    int windowDcUses_ = 0;
    // The modifier keys of the key message being handled.
    unsigned keyModifiers_ = 0;
    // The press that took the focus from a field is not handed on.
    bool swallowPress_ = false;
};
