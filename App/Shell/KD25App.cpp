/*
 * Runs the application from start to exit and links the engine, the documents, the main frame and
 * the tools. InitInstance builds them in a fixed order, since later steps use what earlier ones
 * made, and ExitInstance and the destructor take them down again. Menu commands mostly go on to
 * the tool manager or change a system variable; the engine reports changed variables to
 * OnVariableChanged, which brings documents, views and bars into line. The lookups between them
 * rest on the main window and on the order in which the templates were added.
 */
#include "Shell/KD25App.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolTip>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Common/NotAvailable.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "Document/KD25SymDoc.h"
#include "Document/KD25SymDocTemplate.h"
#include "kddb/App.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/OleGraphic.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kdprop/PropLibrary.h"
#include "kdtip/Tips.h"
#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/View.h"
#include "platform/WinIni.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/AutosaveRecovery.h"
#include "Shell/ColorTable.h"
#include "Shell/EngineCallbacks.h"
#include "Shell/MainFrame.h"
#include "Shell/MetricsDialog.h"
#include "Shell/ObjInfoDialog.h"
#include <QCursor>
#include "Common/PathUtilities.h"
#include "Common/VariableIds.h"
#include "Shell/EditBar.h"
#include "Shell/CoordDialog.h"
#include "Shell/SettingsFile.h"
#include "Shell/SplashWindow.h"
#include "Shell/AppToolShell.h"
#include "Tools/Core/ToolManager.h"
#include "View/KD25Frame.h"
#include "View/KD25SymFrame.h"
#include "View/KD25View.h"
#include "View/Ruler.h"
#include "View/ToolFactory.h"

namespace {

// The ownerKind value that OnVariableChanged demands before it treats the owner of a table as a
// Drawing.
constexpr uint16_t kOwnerKindDrawing = 2;
// The engine App's options: no greeking of graphics and texts.
constexpr uint32_t kEngineOptions = 3;
constexpr uint16_t kColorTableSlots = 64;
constexpr uint16_t kColorTableFlags = 8450;
// No Snap (0x0001) with absolute coordinates (0x1000).
constexpr uint32_t kSnapModeBeforeSnapEngine = 4097;

// The drawing template's menus: full, short, File and Window only, embedded, in place.
const std::vector<unsigned> kDrawingResources = {kdw::kIdrDrawing, kdw::kIdrDrawingShort, kdw::kIdrFileWindow,
                                                 kdw::kIdrEmbedded, kdw::kIdrInPlace};
const std::vector<unsigned> kSymbolResources = {kdw::kIdrSymbols, kdw::kIdrBlocks};

// Zero until StartEngine registers the message; FloatMessage hands it out.
unsigned floatMessageId = 0;

// The commands of Undo, Redo and the tools' Cancel.
constexpr unsigned kIdEditUndo = 57643;
constexpr unsigned kIdEditRedo = 57644;
// View > Rulers.
constexpr unsigned kIdViewRulers = 38015;
// The styles of the rulers: a child bar along the top or the left with its border bit.
constexpr uint32_t kHorizontalRulerStyle = 0x40002800;
constexpr uint32_t kVerticalRulerStyle = 0x40001400;

// Drawings show in their frames and views, symbol documents in the symbol template's frames; each
// of them is handed the application's services.
CKD25DocTemplate* MakeDrawingTemplate(AppServices* services) {
    // The template gets functions rather than objects, so it can make a document, frame and view
    // whenever one is needed. The services pointer is captured as it is and must stay valid as
    // long as the template is used.
    return new CKD25DocTemplate(
        services, kDrawingResources, [] { return new CKD25Doc; },
        [services] { return new CKD25Frame(services); }, [services] { return CKD25View::Create(services); });
}

CKD25SymDocTemplate* MakeSymbolTemplate(AppServices* services) {
    return new CKD25SymDocTemplate(
        services, kSymbolResources, [] { return new CKD25SymDoc; },
        [services] { return new CKD25SymFrame(services); },
        [services] { return CKD25View::Create(services); });
}

} // namespace

CKD25App* KdwApp() {
    // The cast gives null when there is no application object or it is of another class, which is
    // why callers test the result.
    return dynamic_cast<CKD25App*>(ui::App());
}

App* GetEngineApp() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetEngineApp() : nullptr;
}

CKD25App::CKD25App() : ui::WinApp() {
    // Must come first, because the title on the next line is read from these resources.
    kdw::RegisterResources();
    SetTitle(ui::ResStringPart(ui::LoadResString(kdw::kIdrMainFrame), 0));
    spareVertex_ = VertexNewFromEx(nullptr);
    // An alias of the spare vertex, not a vertex of its own: the destructor disposes of the spare
    // one and only clears this pointer.
    markerPosition_ = spareVertex_;
}

CKD25App::~CKD25App() {
    // The sinks set in ConnectToolInput hold a pointer to this object, so they are removed before
    // anything they use goes away. After a normal exit tools_ and mainFrame_ are empty already and
    // their resets do nothing; after a start that failed halfway they free whatever had been made.
    DisconnectToolInput();
    tools_.reset();
    DestroyStartupSplash();
    mainFrame_.reset();
    VertexDispose(&cursorVertex_);
    VertexDispose(&secondVertex_);
    VertexDispose(&spareVertex_);
    markerPosition_ = nullptr;
    if (colorTable_ != nullptr) {
        ClearColorTable(colorTable_);
        TableDispose(&colorTable_);
    }
    // The engine App goes last, after the vertices and the colour table.
    AppDispose(&engineApp_);
}

void CKD25App::SetCommandLine(const std::vector<std::string>& args) {
    // Has to happen before InitInstance, which reads the switches and the file name from the
    // result.
    commandLine_ = ParseCommandLine(args);
}

// ---- start-up and shut-down ----

bool CKD25App::InitInstance() {
    // Steps 1-4: the switches; a quiet start shows neither splash window nor tip.
    // Step 5: the settings file is the framework's profile file too.
    settingsPath_ = SettingsFilePath();
    SetProfileFile(settingsPath_);
    helpPath_ = platform::JoinPath(platform::ProgramFolder(), "rized32.oza");

    // Step 8: the document templates.
    AddDocTemplate(MakeDrawingTemplate(this));
    // The order of these two calls matters: DrawingTemplate takes the first template of the list
    // and SymbolTemplate the last.
    AddDocTemplate(MakeSymbolTemplate(this));

    // Step 9: registering the file types.
    if (commandLine_.regServer || commandLine_.unregServer) {
        // Either switch only prints the message to stderr and ends the start with false, before
        // the splash window, the settings file and the engine are touched.
        std::fprintf(stderr, "%s\n",
                     ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsNotAvailable), {"Registering the file types"}).c_str());
        return false;
    }

    // Step 6: the splash window of a start that is not quiet.
    ShowStartupSplash(IsQuietStart(), GetProfileString("Debug", "ShowSplash", "1"));
    // Step 10.
    PropPageInit();
    // Read at this point because the tool manager is given both values further down.
    ReadDragSettings();
    RegisterToolBarControls();

    // Step 11: the settings file from the default text when it is missing; an existing one (also a
    // read-only one) is never rewritten.
    if (!platform::FileExists(settingsPath_))
        CreateSettingsFile(settingsPath_);
    // Step 12.
    LoadStdProfileSettings(4);
    // Steps 14-17: the engine, the registered message, the colour table and the palette.
    if (!StartEngine())
        return false;

    // Step 18: the main frame.
    mainFrame_ = std::make_unique<CMainFrame>();
    // A frame whose creation failed is dropped at once, so that later tests of mainFrame_ find
    // none.
    if (!mainFrame_->Create()) {
        mainFrame_.reset();
        return false;
    }
    // Step 19: the cursor vertex and its copy.
    cursorVertex_ = VertexNewFromEx(nullptr);
    secondVertex_ = VertexNewFromEx(cursorVertex_);
    // One test covers both vertices. Whatever was made up to a failing step stays in its member,
    // and the destructor disposes of it.
    if (cursorVertex_ == nullptr || secondVertex_ == nullptr)
        return false;
    // The interaction core, with the tools of the factory (Single Line when idle).
    toolShell_ = std::make_unique<CAppToolShell>(this);
    // The manager gets a plain pointer to the shell, so the shell is made first and must outlive
    // the manager.
    tools_ = std::make_unique<CToolManager>(toolShell_.get());
    tools_->SetDragSettings(dragMinDistance_, dragDelay_);
    tools_->SetToolFactory(ConstructToolForCommandId);
    // Needs the main frame, whose edit bar it connects, and the tool shell, which it uses without
    // a test.
    ConnectToolInput();
    // Step 21: the right-button popup.
    popupMenu_ = ui::FindMenu(kdw::kIdrPopup);
    if (popupMenu_ == nullptr || popupMenu_->items.empty())
        return false;
    // Step 22: the main window and the engine's callbacks.
    SetMainWindow(mainFrame_.get());
    InstallEngineCallbacks(engineApp_);
    // Step 25.
    AppUpdate(engineApp_);
    // Step 26: a start for an embedded drawing or a script keeps the window hidden.
    if (commandLine_.embedding || commandLine_.automation)
        return true;
    // Step 28: the saved placement, or maximised.
    mainFrame_->ShowAtStart();
    // Step 29.
    DestroyStartupSplash();
    // Step 30: the tip comes after the drawings of step 31.
    if (!IsQuietStart() && ShowAtStartup(settingsPath_.c_str()) != 0)
        mainFrame_->PostMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdTipOfTheDay, 0), 0);
    // Step 31.
    OpenStartupDrawings();
    return true;
}

// Makes the engine App, registers the float message, then fills the colour table and the palette.
// Only a missing App makes the start fail; without a colour table the program runs on, and the
// places that save or dispose of it test for null.
bool CKD25App::StartEngine() {
    const std::string name = ui::LoadResString(kdw::kIdsProductTitle);
    engineApp_ = AppNewEx(nullptr, nullptr, settingsPath_.c_str(), nullptr, name.c_str(), kEngineOptions);
    if (engineApp_ == nullptr)
        return false;
    floatMessageId = ui::RegisterWindowMessage(kdw::kFloatMessage);
    const std::string section = ui::LoadResString(kdw::kIdsColorSection);
    colorTable_ = TableNew(section.c_str(), kColorTableSlots, kColorTableFlags);
    if (colorTable_ != nullptr)
        LoadColorTable(colorTable_, settingsPath_, section.c_str());
    palette_.QueryDevice();
    palette_.Rebuild(nullptr);
    return true;
}

// A file named on the command line comes before everything else: autosaved drawings are then
// neither looked for nor reopened, and no empty drawing is made. Without such a file the recovery
// runs first and decides what else is to be done.
void CKD25App::OpenStartupDrawings() {
    CKD25DocTemplate* drawings = DrawingTemplate();
    const bool canShow = drawings != nullptr && drawings->CanShowDocuments();
    if (!commandLine_.file.empty()) {
        // The user asked for a file here and is told why it does not open; without a file the same
        // condition below ends the method silently.
        if (!canShow) {
            CheckDrawingsAvailable();
            return;
        }
        OpenDocumentFile(commandLine_.file);
        return;
    }
    if (!canShow)
        return;
    // With 0 reopened an empty drawing is made with startup flag 1; with 1 that drawing stands
    // alone and nothing more happens; from 2 on the windows are cascaded.
    const int reopened = RecoverAutosaveFiles();
    if (reopened >= 2)
        mainFrame_->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdWindowCascade, 0), 0);
    else if (reopened == 0)
        NewDrawing(1);
}

// Shuts down in the order of dependence: tools stop before the documents they may work on close,
// and the documents close while the engine App still exists, since that is disposed of only in the
// destructor.
int CKD25App::ExitInstance() {
    StopAllTools();
    // Documents still open close with their windows while the engine is there.
    for (const auto& documentTemplate : Templates())
        documentTemplate->CloseAllDocuments(true);
    // Objects marked with deleteLater would otherwise wait for an event loop; this deletes them
    // now, while the engine App they may use is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DestroyStartupSplash();
    const int result = ui::WinApp::ExitInstance();
    // The colours are only written to the settings file here. The table itself lives on until the
    // destructor clears and disposes of it.
    if (colorTable_ != nullptr) {
        const std::string section = ui::LoadResString(kdw::kIdsColorSection);
        SaveColorTable(colorTable_, settingsPath_, section.c_str());
    }
    // The input sinks are still connected at this point, but each of them tests tools_ first, so
    // an event arriving from now on is dropped.
    tools_.reset();
    mainFrame_.reset();
    return result;
}

bool CKD25App::OnIdle(long count) {
    CheckAutosave();
    // The tool manager gets its turn whatever the framework answers; true from either of them asks
    // for another idle pass.
    bool more = ui::WinApp::OnIdle(count);
    if (tools_ != nullptr && tools_->OnIdle())
        more = true;
    // Held drawing is flushed on the pass with count 0 only, not on each further pass of the same
    // idle period.
    if (count == 0)
        CKD25View::FlushHeldDrawing();
    return more;
}

bool CKD25App::PreTranslateMessage(ui::Msg& msg) {
    const bool keyMessage = msg.message >= ui::kWmKeyDown && msg.message <= ui::kWmSysChar + 1;
    if (keyMessage) {
        // Bit 30 of lparam is set when the key was already down, so only the first press of F1
        // without modifiers leaves the tool tip up; a repeated F1 or another key hides it.
        const bool plainF1 = msg.message == ui::kWmKeyDown && msg.wparam == ui::kVkF1 && (msg.lparam & (1 << 30)) == 0 &&
                             msg.modifiers == 0;
        if (!plainF1)
            QToolTip::hideText();
    }
    // The keyboard hook: Esc stops a long engine operation.
    if (escArmed_ && msg.message == ui::kWmKeyDown && msg.wparam == ui::kVkEscape && msg.lparam >= 0 &&
        !abortRequested_ && GetMainWnd() != nullptr)
        abortRequested_ = true;
    // Esc is noted but not used up: the message still takes its normal way through the framework.
    return ui::WinApp::PreTranslateMessage(msg);
}

// Reading and clearing are one step, so a request is reported once. EngineProgressStep asks after
// each step and stops the operation on 1.
int CKD25App::TestAndClearAbort() {
    if (!abortRequested_)
        return 0;
    abortRequested_ = false;
    return 1;
}

void CKD25App::ReadDragSettings() {
    // 2 and 200 apply when the settings have no such entry. InitInstance passes both values to the
    // tool manager.
    dragMinDistance_ = platform::WinIniGetInt("windows", "DragMinDist", 2);
    dragDelay_ = platform::WinIniGetInt("windows", "DragDelay", 200);
}

unsigned CKD25App::FloatMessage() const {
    return floatMessageId;
}

// ---- commands ----

bool CKD25App::OnCmdMsg(unsigned id, int code, ui::CmdUI* ui) {
    // The mapped handlers come first; only a command that nobody took reaches the code below, and
    // there only if it is a menu command.
    if (ui::WinApp::OnCmdMsg(id, code, ui))
        return true;
    if (!IsMenuCommand(id))
        return false;
    switch (code) {
    case ui::kCnUpdateCommandUI:
        if (ui == nullptr)
            return false;
        // The item stays enabled although nothing handles it, so that choosing it leads to the
        // message of case 0 below.
        ui->Enable(true);
        return true;
    // A probe only asks whether the command would be taken, so it is answered without showing the
    // message.
    case ui::kCnCommandProbe:
        return true;
    case 0:
        ShowCommandNotAvailable(id);
        return true;
    default:
        return false;
    }
}

// Silent when it returns true; false comes after the user has seen the message, so callers simply
// give up without one of their own.
bool CKD25App::CheckDrawingsAvailable() const {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings != nullptr && drawings->CanShowDocuments())
        return true;
    platform::Host().MessageBox(ui::LoadResString(kdw::kIdsDrawingsNotAvailable), GetProductTitle(),
                                platform::kMbOk | platform::kMbIconInformation);
    return false;
}

void CKD25App::OnFileNewCommand() {
    if (CheckDrawingsAvailable())
        NewDrawing(0);
}

void CKD25App::OnFileOpenCommand() {
    if (CheckDrawingsAvailable())
        OnFileOpen();
}


// The startup value goes to the document as its flag: 1 for the empty drawing made at program
// start, 0 for File New. Null when there is no drawing template or no document came of it.
CKD25Doc* CKD25App::NewDrawing(int startup) {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr)
        return nullptr;
    platform::Host().BeginWaitCursor();
    CKD25Doc* document = nullptr;
    try {
        // The wait cursor has to be ended on each way out, so an exception is caught only for that
        // and then passed on unchanged.
        document = drawings->OpenDocumentFileEx(std::string(), true, nullptr);
    } catch (...) {
        platform::Host().EndWaitCursor();
        throw;
    }
    platform::Host().EndWaitCursor();
    if (document != nullptr)
        document->SetStartupFlag(startup);
    return document;
}

void CKD25App::OnDocumentRemoved(ui::Document* document) {
    // A tool never outlives the drawing it works on, and no view keeps the drawing's viewport.
    auto* doc = dynamic_cast<CKD25Doc*>(document);
    CTool* tool = tools_ != nullptr ? tools_->GetCurrentTool() : nullptr;
    // With a count of 1 or 0 the tools stop whatever they work on. With 3 drawings they stop only
    // if the current tool's drawing belongs to the removed document; a tool on another drawing
    // keeps running. A document that is no CKD25Doc is judged by the count alone.
    if (GetDrawingDocumentCount() <= 1 || (tool != nullptr && doc != nullptr && tool->GetDrawing() == doc->GetDrawing()))
        StopAllTools();
    if (document != nullptr)
        CKD25View::OnDocumentGone(document);
    if (CMetricsDialog* metrics = MetricsWindow(); metrics != nullptr && metrics->InfoDialog() != nullptr && doc != nullptr)
        metrics->InfoDialog()->ForgetDrawing(doc->GetDrawing());
}

void CKD25App::OnDrawingDisposing(Drawing* drawing) {
    // (Tools follow the active drawing: the window closing has handed activation on already.)
    CKD25View::OnDrawingGone(drawing);
}

void CKD25App::StopAllTools() {
    if (tools_ != nullptr)
        tools_->StopAllTools();
}

// The caller gives the tool away in either case: without a manager it is deleted here, so the
// pointer must not be used after the call.
void CKD25App::StartTool(CTool* tool, int commandId) {
    if (tools_ == nullptr) {
        delete tool;
        return;
    }
    tools_->StartTool(tool, commandId);
}

void CKD25App::OnActiveDrawingChanged(Drawing* drawing) {
    if (tools_ != nullptr)
        tools_->OnActiveDrawingChanged(drawing);
    RefreshBlocksWindow(drawing);
    RefreshSelectionUI(0);
}

void CKD25App::OnEditUndo() {
    if (tools_ != nullptr)
        tools_->OnUndo();
}

void CKD25App::OnEditRedo() {
    if (tools_ != nullptr)
        tools_->OnRedo();
}

void CKD25App::OnToolCancel() {
    if (tools_ != nullptr)
        tools_->OnCancel();
}

// Shared by Undo, Redo and Cancel, which differ only in the manager method they pass. An empty
// state text leaves the item's text as it is, and without a manager the item is greyed.
void CKD25App::UpdateFromTools(ui::CmdUI& ui, CommandState (CToolManager::*update)() const) const {
    if (tools_ == nullptr) {
        ui.Enable(false);
        return;
    }
    // unique_ptr has no ->* operator, so the pointer to member is applied to the raw pointer.
    const CommandState state = (tools_.get()->*update)();
    ui.Enable(state.enabled);
    if (!state.text.empty())
        ui.SetText(state.text);
}

void CKD25App::OnUpdateEditUndo(ui::CmdUI& ui) {
    UpdateFromTools(ui, &CToolManager::OnUpdateUndo);
}

void CKD25App::OnUpdateEditRedo(ui::CmdUI& ui) {
    UpdateFromTools(ui, &CToolManager::OnUpdateRedo);
}

void CKD25App::OnUpdateToolCancel(ui::CmdUI& ui) {
    UpdateFromTools(ui, &CToolManager::OnUpdateCancel);
}

namespace {

// Snap modes 36000-36008 and Show Magnetic Point 36077, coordinate modes 36100-36102, one-shot
// snaps 36200-36208.
constexpr unsigned kFirstSnapCommand = 36000;
constexpr unsigned kLastSnapCommand = 36208;

} // namespace

// The tests run from the highest group down, so each needs only its lower bound: 36205 goes to the
// one-shot snaps, 36101 to the coordinate modes, 36005 and 36077 to the snap modes.
void CKD25App::OnSnapModeCommand(unsigned id) {
    if (tools_ == nullptr)
        return;
    if (id >= 36200)
        tools_->OnLocalSnapCommand(id);
    else if (id >= 36100)
        tools_->OnCoordModeCommand(id);
    else
        tools_->OnSnapCommand(id);
}

void CKD25App::OnUpdateSnapModeCommand(ui::CmdUI& ui) {
    const unsigned id = ui.Id();
    // The command range also covers numbers that belong to no command, such as 36050 or 36150;
    // these are disabled here. No lower bound is needed for the first group because the map's
    // range starts at 36000.
    const bool known = (id <= 36008) || id == 36077 || (id >= 36100 && id <= 36102) || (id >= 36200 && id <= 36208);
    if (tools_ == nullptr || !known) {
        ui.Enable(false);
        return;
    }
    // Divides the ids in the same way as OnSnapModeCommand; a group added there needs its branch
    // here as well.
    const CommandState state = id >= 36200   ? tools_->OnUpdateLocalSnapCommand(id)
                               : id >= 36100 ? tools_->OnUpdateCoordModeCommand(id)
                                             : tools_->OnUpdateSnapCommand(id);
    ui.Enable(state.enabled);
    ui.SetCheck(state.checked ? 1 : 0);
}

const ui::CommandMap* CKD25App::GetCommandMap() const {
    // Both tables are static because the map refers to the entries and the caller receives a
    // pointer to the map, which must stay valid after the return.
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CKD25App::OnFileNewCommand>(kdw::kIdFileNew),
        ui::OnCommand<&CKD25App::OnFileOpenCommand>(kdw::kIdFileOpen),
        ui::OnCommand<&CKD25App::OnFileSaveAll>(kdw::kIdSaveAll),
        ui::OnCommand<&CKD25App::OnFileCloseAll>(kdw::kIdCloseAll),
        ui::OnCommand<&CKD25App::OnEditUndo>(kIdEditUndo),
        ui::OnUpdate<&CKD25App::OnUpdateEditUndo>(kIdEditUndo),
        ui::OnCommand<&CKD25App::OnEditRedo>(kIdEditRedo),
        ui::OnUpdate<&CKD25App::OnUpdateEditRedo>(kIdEditRedo),
        ui::OnCommand<&CKD25App::OnToolCancel>(kdw::kIdCancel),
        ui::OnUpdate<&CKD25App::OnUpdateToolCancel>(kdw::kIdCancel),
        ui::OnCommand<&CKD25App::OnViewRulers>(kIdViewRulers),
        ui::OnUpdate<&CKD25App::OnUpdateViewRulers>(kIdViewRulers),
        ui::OnCommandRange<&CKD25App::OnSnapModeCommand>(kFirstSnapCommand, kLastSnapCommand),
        ui::OnUpdateRange<&CKD25App::OnUpdateSnapModeCommand>(kFirstSnapCommand, kLastSnapCommand),
    };
    static const ui::CommandMap kMap{WindowCommandMap(), kEntries};
    return &kMap;
}

// ---- lookups ----

CMainFrame* CKD25App::MainFrame() const {
    // Null until InitInstance has called SetMainWindow, even though mainFrame_ is filled earlier.
    return dynamic_cast<CMainFrame*>(GetMainWnd());
}

CKD25DocTemplate* CKD25App::DrawingTemplate() const {
    // Relies on InitInstance adding the drawing template first; the cast gives null if the first
    // template is of another class.
    return Templates().empty() ? nullptr : dynamic_cast<CKD25DocTemplate*>(Templates().front().get());
}

CKD25SymDocTemplate* CKD25App::SymbolTemplate() const {
    // At least two templates are required, because with a single one the last would be the drawing
    // template.
    return Templates().size() < 2 ? nullptr : dynamic_cast<CKD25SymDocTemplate*>(Templates().back().get());
}

CKD25Doc* CKD25App::GetActiveDocument() const {
    CMainFrame* frame = MainFrame();
    return frame != nullptr ? dynamic_cast<CKD25Doc*>(frame->GetActiveDocument()) : nullptr;
}

ui::View* CKD25App::GetActiveView() const {
    CKD25Doc* document = GetActiveDocument();
    if (document == nullptr)
        return nullptr;
    // Needs no null test: GetActiveDocument has just found a document through this same frame.
    CMainFrame* frame = MainFrame();
    // The active frame's view counts only if it shows the active document; otherwise the
    // document's first view is taken, or null if it has none.
    if (ui::View* view = frame->GetActiveFrame()->GetActiveView(); view != nullptr && view->GetDocument() == document)
        return view;
    return document->Views().empty() ? nullptr : document->Views().front();
}

Drawing* CKD25App::GetActiveDrawing() const {
    // A drawing set as current takes precedence over that of the active document.
    if (currentDrawing_ != nullptr)
        return currentDrawing_;
    CKD25Doc* document = GetActiveDocument();
    return document != nullptr ? document->GetDrawing() : nullptr;
}

CKD25Doc* CKD25App::FindDocumentOfDrawing(Drawing* drawing) const {
    CKD25DocTemplate* drawings = DrawingTemplate();
    // A null drawing is turned away early, since it would otherwise match a document that has no
    // drawing.
    if (drawings == nullptr || drawing == nullptr)
        return nullptr;
    for (ui::Document* document : drawings->Documents()) {
        auto* doc = dynamic_cast<CKD25Doc*>(document);
        if (doc != nullptr && doc->GetDrawing() == drawing)
            return doc;
    }
    return nullptr;
}

// The list is a copy in template order, drawings before symbol documents, and does not follow
// documents opened or closed afterwards.
std::vector<ui::Document*> CKD25App::OpenDocuments() const {
    std::vector<ui::Document*> documents;
    for (const auto& documentTemplate : Templates())
        documents.insert(documents.end(), documentTemplate->Documents().begin(),
                         documentTemplate->Documents().end());
    return documents;
}

ui::View* CKD25App::FindSymbolTemplateView() const {
    CKD25SymDocTemplate* symbols = SymbolTemplate();
    if (symbols == nullptr)
        return nullptr;
    // Documents without a view are passed over, so the result is the first view of the first
    // document that has one.
    for (ui::Document* document : symbols->Documents()) {
        if (!document->Views().empty())
            return document->Views().front();
    }
    return nullptr;
}

int CKD25App::CurrentToolAccepts(unsigned id) const {
    CTool* tool = tools_ != nullptr ? tools_->GetCurrentTool() : nullptr;
    return tool != nullptr && tool->IsInStack(static_cast<int>(id)) ? 1 : 0;
}

uint32_t CKD25App::GetSnapMode() const {
    if (tools_ != nullptr && tools_->GetSnapEngine() != nullptr)
        return static_cast<uint32_t>(tools_->GetSnapMode());
    // Before there is a snap engine the answer is 4097, which is 0x1000 + 0x0001.
    return kSnapModeBeforeSnapEngine;
}

int CKD25App::GetDrawingDocumentCount() const {
    CKD25DocTemplate* drawings = DrawingTemplate();
    return drawings != nullptr ? static_cast<int>(drawings->Documents().size()) : 0;
}

CKD25Doc* CKD25App::GetDrawingDocument(int n) const {
    CKD25DocTemplate* drawings = DrawingTemplate();
    // The test for an empty list also protects the subtraction below, where size() - 1 would wrap
    // round to a huge index.
    if (drawings == nullptr || drawings->Documents().empty() || n < 0)
        return nullptr;
    const auto& documents = drawings->Documents();
    // A number past the end gives the last document: with 3 open, n = 7 yields index 2.
    const std::size_t index = std::min(static_cast<std::size_t>(n), documents.size() - 1);
    return dynamic_cast<CKD25Doc*>(documents[index]);
}

std::string CKD25App::GetProductTitle() const {
    return ui::LoadResString(kdw::kIdsProductTitle);
}

std::string CKD25App::GetMessageString(unsigned id) const {
    std::string text = ui::LoadResString(id);
    // Only the part before the first line break is the message: "Opens a file\nOpen" gives "Opens
    // a file", and a text without a break comes back whole.
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// ---- system variables ----

Table* CKD25App::GetSystemTable() const {
    // The accessors below all start from this table, so before the engine has started they return
    // 0 or null instead of failing.
    return engineApp_ != nullptr ? AppGetTable(engineApp_, "_SystemDefaults_") : nullptr;
}

void* CKD25App::GetSysVarData(const char* name) const {
    Table* table = GetSystemTable();
    if (table == nullptr || name == nullptr)
        return nullptr;
    // The search starts at cursor 0 and takes the first entry of that name; a name that is not
    // found gives null.
    TableEntryCursor cursor = 0;
    const TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    return id != 0 ? TableEntryGetData(table, id) : nullptr;
}

void* CKD25App::GetSysVarDataById(uint16_t id) const {
    char name[256] = {};
    // The lookup goes by name, so the id is first turned into the variable's name, for which there
    // are 256 bytes including the terminator.
    KDDBLoadString(id, name, sizeof name);
    return GetSysVarData(name);
}

int CKD25App::GetSysInt(uint16_t id, int32_t* value) const {
    Table* table = GetSystemTable();
    return table != nullptr ? TableGetIntVar(table, id, value) : 0;
}

int CKD25App::SetSysInt(uint16_t id, int32_t value) {
    Table* table = GetSystemTable();
    return table != nullptr ? TableSetIntVar(table, id, value) : 0;
}

int CKD25App::ToggleSysInt(uint16_t id) {
    int32_t value = 0;
    // A value that cannot be read is not written either, and 0 is returned.
    if (!GetSysInt(id, &value))
        return 0;
    // Any nonzero value becomes 0, so 5 turns into 0 and, at the next call, into 1.
    return SetSysInt(id, value == 0 ? 1 : 0);
}

int CKD25App::GetSysNumeric(uint16_t id, double* value) const {
    Table* table = GetSystemTable();
    return table != nullptr ? TableGetNumericVar(table, id, value) : 0;
}

int CKD25App::GetSysVertex(uint16_t id, Vertex* vertex) const {
    Table* table = GetSystemTable();
    return table != nullptr ? TableGetVertexVar(table, id, vertex) : 0;
}

int CKD25App::GetSysString(uint16_t id, char* buffer, int32_t size) const {
    Table* table = GetSystemTable();
    return table != nullptr ? TableGetStringVar(table, id, buffer, size) : 0;
}

int CKD25App::SetSysString(uint16_t id, const char* text) {
    Table* table = GetSystemTable();
    return table != nullptr ? TableSetStringVar(table, id, text) : 0;
}

// ---- autosave files ----

std::string CKD25App::GetAutoSaveFolder() const {
    char buffer[256] = {};
    std::string folder;
    // A failed read leaves the folder empty, which leads to the program folder at the end.
    if (GetSysString(var::kAutoSavePath, buffer, sizeof buffer) != 0)
        folder = buffer;
    if (!folder.empty()) {
        MakeAbsolutePath(folder);
        std::error_code error;
        // This form of exists reports trouble through the error code instead of throwing, so a
        // folder that cannot be examined is treated like a missing one.
        if (std::filesystem::exists(folder, error))
            return std::filesystem::path(folder).lexically_normal().generic_string();
    }
    return GetProgramFolder();
}

// A given name is joined to the autosave folder; null asks for a new unique file name there, built
// from "~kd" and the extension "asv".
std::string CKD25App::GetAutoSavePath(const char* name) const {
    const std::string folder = GetAutoSaveFolder();
    if (name != nullptr)
        return JoinPath(folder, name, false);
    return MakeUniqueFileName(folder, "~kd", "asv");
}

void CKD25App::SetAutoSaveEntry(const std::string& path, const char* value) {
    const std::string section = ui::LoadResString(kdw::kIdsAutoSaveSection);
    WriteProfileString(section.c_str(), path.c_str(), value);
    // A null value removes the entry and then the file as well, but only a file inside the
    // autosave folder; a path elsewhere loses its entry and keeps its file. Errors while deleting,
    // such as a file that is already gone, are ignored.
    if (value == nullptr && IsInAutosaveFolder(path, GetAutoSaveFolder())) {
        std::error_code ignored;
        std::filesystem::remove(platform::NormalizePath(path), ignored);
    }
}

int CKD25App::RecoverAutosaveFiles() {
    CKD25DocTemplate* drawings = DrawingTemplate();
    if (drawings == nullptr || !drawings->CanShowDocuments())
        return 0; // the entries wait for a program that can show their drawings
    const std::string section = ui::LoadResString(kdw::kIdsAutoSaveSection);
    // The leading :: picks the free function; without it the name would mean this method. The
    // callback passes the file's lock to the document only once that is open, so after a failure
    // the lock stays with the caller.
    const RecoveryResult result = ::RecoverAutosaveFiles(
        settingsPath_, section.c_str(), GetAutoSaveFolder(),
        [drawings](const AutosaveEntry& entry, AutosaveLock& lock, std::string&) {
            CKD25Doc* document = drawings->OpenDocumentFileEx(entry.path, true, entry.name.c_str());
            if (document == nullptr)
                return false;
            document->AdoptAutosaveFile(std::move(lock));
            return true;
        });
    // The failures are collected into a single message, one per line, instead of a box for each
    // drawing.
    if (!result.failures.empty()) {
        std::string list;
        for (const std::string& failure : result.failures)
            list += failure + "\n";
        platform::Host().MessageBox(ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsRecoveryFailed), {list}),
                                    GetProductTitle(), platform::kMbOk | platform::kMbIconExclamation);
    }
    return result.reopened;
}

// ---- what the engine reports ----

void CKD25App::OnVariableChanged(const VariableChangeNotice* notice) {
    if (notice == nullptr)
        return;
    Table* table = notice->table;
    // The document concerned: the one of the drawing that owns the table, else the active one.
    CKD25Doc* document = nullptr;
    void* owner = table != nullptr ? TableGetOwner(table) : nullptr;
    // The kind is read before the cast, because a table may have an owner that is not a Drawing;
    // such a table, like one without an owner, is taken to concern the active document.
    if (owner != nullptr && static_cast<DrawingFields*>(owner)->ownerKind == kOwnerKindDrawing) {
        auto* drawing = static_cast<Drawing*>(owner);
        CKD25Doc* active = GetActiveDocument();
        // The active document is tried first and saves the search in the usual case. The result
        // can be null if no document holds the drawing, so the cases below test it.
        document = active != nullptr && active->GetDrawing() == drawing ? active : FindDocumentOfDrawing(drawing);
    } else {
        document = GetActiveDocument();
    }
    const uint16_t id = notice->variableId;
    int32_t value = 0;
    // Fills value and returns nonzero on success; the cases act only then, so a failed read does
    // not pass for a 0 and hide something.
    auto readInt = [&] { return TableGetIntVar(table, id, &value); };
    auto updateViews = [&](intptr_t hint) {
        if (document != nullptr)
            document->UpdateAllViews(nullptr, hint);
    };
    switch (id) {
    case var::kLimMin:
    case var::kLimMax:
        // While the document itself writes its page layout, the reports of these writes are
        // ignored; otherwise each would set the page again from limits that are only half written.
        if (document != nullptr && !document->IsWritingPageLayout()) {
            Vertex corner{};
            if (TableGetVertexVar(table, id, &corner) != 0) {
                if (id == var::kLimMin)
                    document->SetPageOrigin(&corner);
                else
                    document->SetPageLimit(&corner);
            }
        }
        return;
    case var::kLUnits:
    case var::kLUName:
    case var::kLUPaper1:
    case var::kLUPaper2:
    case var::kLUFactors:
    case var::kPScale:
        if (document != nullptr) {
            platform::Host().BeginWaitCursor();
            document->MarkAllGraphicsDirty();
            platform::Host().EndWaitCursor();
            document->UpdatePaperOutline();
            // The views are redrawn from here only while bit 0 of the page display is clear; the
            // selection display is refreshed in either case.
            if ((document->GetPageDisplay() & 1) == 0)
                updateViews(3);
        }
        RefreshSelectionUI(1);
        return;
    case var::kGdSpace:
        updateViews(3);
        RefreshSelectionUI(0);
        return;
    case var::kGrids:
        if (document != nullptr && readInt())
            document->GetGrid()->shown = value != 0 ? 1 : 0;
        updateViews(0);
        return;
    case var::kGreekingSize:
    case var::kGridGreekingSize:
    case var::kBackColor:
        updateViews(0);
        return;
    case var::kExternalJustify:
    case var::kTextFormat: {
        const uint16_t other = id == var::kTextFormat ? var::kExternalJustify : var::kTextFormat;
        int32_t otherValue = 0;
        // The two variables share their low two bits. With value 6 and the other 9, (6 ^ 9) & 3 is
        // 3, so the other becomes 8 | 2 = 10. When that write is reported in turn, the low bits
        // agree and nothing more is written, which ends the exchange.
        if (readInt() && TableGetIntVar(table, other, &otherValue) && ((value ^ otherValue) & 3) != 0)
            TableSetIntVar(table, other, (otherValue & ~3) | (value & 3));
        return; // no tool to tell yet
    }
    case var::kRulers:
        if (readInt())
            ShowRulersOfFrames(value != 0);
        return;
    case var::kStatusBar:
        if (readInt())
            ShowControlBar(kdw::kIdStatusBar, value != 0);
        return;
    case var::kEditBar:
        if (readInt())
            ShowControlBar(kdw::kIdEditBar, value != 0);
        return;
    case var::kMetrics:
        if (readInt())
            ShowToolWindow(38016, value != 0);
        return;
    case var::kSymbols:
        if (readInt())
            ShowToolWindow(38189, value != 0);
        return;
    case var::kBlocks:
        if (readInt())
            ShowToolWindow(38001, value != 0);
        return;
    case var::kLargeButtons:
        if (CMainFrame* frame = MainFrame())
            frame->RebuildToolBars();
        return;
    case var::kBwButtons:
        RebuildToolBarImages();
        return;
    case var::kShortMenus:
        ReselectMenus();
        return;
    case var::kAperture:
        OnApertureChanged(table);
        return;
    case var::kPageColor:
        // The engine is updated before the views redraw, a step the background colour above does
        // without.
        AppUpdate(engineApp_);
        updateViews(0);
        return;
    default:
        // The rulers, scroll bars, page display, tool bars, menus, palette windows, snapping and
        // the current tool follow their variables once they exist.
        return;
    }
}

int32_t CKD25App::OnOleGraphicOp(int32_t operation, void* block) {
    // No graphic has an embedded object's item in this build: each operation answers as for a
    // graphic without one.
    auto* words = static_cast<OleGraphicOpBlock*>(block);
    switch (operation) {
    case 1:
    case 2:
    case 8:
        return -1;
    case 3:
    case 4:
    case 7:
    case 9:
        return 0;
    case OLE_OP_TYPE_NAME:
        // word[1] holds the address of the caller's buffer and word[3] its size; at least one byte
        // is needed for the terminator that makes the name empty.
        if (words != nullptr && words->word[1] != 0 && static_cast<uint16_t>(words->word[3]) >= 1)
            *reinterpret_cast<char*>(words->word[1]) = '\0';
        return 0;
    default:
        return -1;
    }
}

// ---- the rulers of the drawing frames ----

int CKD25App::CreateRulers(QWidget* parent, ui::Wnd* owner) {
    // Stays 0 if the variable cannot be read, so the rulers are then created hidden.
    int32_t shown = 0;
    GetSysInt(var::kRulers, &shown);
    const uint32_t visible = shown != 0 ? kRulerVisible : 0;
    // Both rulers are held by unique_ptr until both exist: if the vertical one fails, the
    // horizontal one is deleted again and the parent is not left with a single ruler.
    auto horizontal = std::make_unique<CRuler>();
    if (!horizontal->Create(parent, kHorizontalRulerStyle | visible, kIdHorizontalRuler))
        return 0;
    auto vertical = std::make_unique<CRuler>();
    if (!vertical->Create(parent, kVerticalRulerStyle | visible, kIdVerticalRuler))
        return 0;
    horizontal->SetOwner(owner);
    vertical->SetOwner(owner);
    // The parent owns them from here on.
    horizontal.release();
    // Without the two releases the rulers would be deleted as soon as this function returns.
    vertical.release();
    return 1;
}

void CKD25App::ShowRulersOfFrames(bool show) {
    CMainFrame* frame = MainFrame();
    if (frame == nullptr)
        return;
    for (ui::MDIChildWnd* child : frame->Children()) {
        // Children of another kind give null here and are skipped.
        auto* drawingFrame = dynamic_cast<CKD25Frame*>(child);
        if (auto* view = drawingFrame != nullptr ? dynamic_cast<CKD25View*>(drawingFrame->ClientView()) : nullptr)
            view->ShowRulers(show);
    }
}

void CKD25App::OnViewRulers() {
    // Changes only the variable; the rulers themselves follow when the engine reports the change
    // and OnVariableChanged reaches its kRulers case.
    ToggleSysInt(var::kRulers);
}

void CKD25App::OnUpdateViewRulers(ui::CmdUI& ui) {
    int32_t value = 0;
    GetSysInt(var::kRulers, &value);
    ui.Enable(true);
    ui.SetCheck(value != 0 ? 1 : 0);
}

bool CKD25App::ShowControlBar(unsigned id, bool show) {
    CMainFrame* frame = MainFrame();
    if (frame == nullptr)
        return false;
    // The frame's own bars come first; an id it does not know is then looked for among its child
    // widgets.
    if (frame->ShowControlBar(id, show))
        return true;
    for (QWidget* widget : ui::Descendants(frame)) {
        // The descendants include deeper levels, so the parent is compared as well: a control
        // inside some bar that happens to have the same id is left alone.
        if (ui::ControlId(widget) == static_cast<int>(id) && widget->parentWidget() == frame) {
            widget->setVisible(show);
            return true;
        }
    }
    return false;
}

void CKD25App::ConnectToolInput() {
    // The edit bar's fields and the coordinate fields of the status bar feed the interaction core.
    if (CEditBar* bar = mainFrame_ != nullptr ? mainFrame_->EditBar() : nullptr) {
        toolShell_->SetEditBar(bar);
        // The sinks look at tools_ at each call instead of keeping the manager's pointer, because
        // ExitInstance destroys the manager while they are still connected.
        bar->SetEventSink([this](const ViewEventRecord& record) {
            return tools_ != nullptr ? tools_->OnEditBarEvent(record) : 0;
        });
        bar->SetModifierSink([this](unsigned key) {
            if (tools_ != nullptr)
                tools_->OnModifierKey(key, false);
        });
    }
    AppCoordFieldsHost& coords = TheAppCoordFieldsHost();
    // The cast gives null when the active view is not a ToolView, just as when there is no view.
    coords.activeView = [this]() -> ToolView* { return dynamic_cast<ToolView*>(GetActiveView()); };
    coords.pointerInView = [this](int* x, int* y) {
        ui::View* view = GetActiveView();
        if (view == nullptr)
            return false;
        const QPoint at = view->mapFromGlobal(QCursor::pos());
        // With the pointer outside the view the answer is false and x and y stay untouched.
        if (!view->rect().contains(at))
            return false;
        *x = at.x();
        *y = at.y();
        return true;
    };
    coords.typedPointSink = [this](const ViewEventRecord& record) {
        if (tools_ != nullptr)
            tools_->EnterTypedPoint(record);
    };
    coords.mouseSink = [this](const ViewEventRecord& record) {
        if (tools_ != nullptr)
            tools_->OnViewMouse(record);
    };
}

void CKD25App::DisconnectToolInput() {
    // This host object is shared and not owned by the application; functions left in it would go
    // on pointing at an application that no longer exists.
    AppCoordFieldsHost& coords = TheAppCoordFieldsHost();
    coords.activeView = nullptr;
    coords.pointerInView = nullptr;
    coords.typedPointSink = nullptr;
    coords.mouseSink = nullptr;
    if (CEditBar* bar = mainFrame_ != nullptr ? mainFrame_->EditBar() : nullptr) {
        bar->SetEventSink(nullptr);
        bar->SetModifierSink(nullptr);
    }
    // The shell keeps the bar that ConnectToolInput gave it, so it has to let go of it before the
    // main frame is destroyed.
    if (toolShell_ != nullptr)
        toolShell_->SetEditBar(nullptr);
}
