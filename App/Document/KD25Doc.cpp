// The drawing document: construction, new drawings, the modified state and titles, closing and the
// command table. Opening and saving are in KD25DocFile.cpp, autosave in KD25DocAutosave.cpp, the
// summary information in KD25DocSummary.cpp and the services in KD25DocServices.cpp.
#include "Document/KD25Doc.h"
#include "Tools/Edit/NewNames.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "Common/AppServices.h"
#include "Common/NotAvailable.h"
#include "Common/VariableIds.h"
#include "Document/DocSupport.h"
#include "Document/KD25DocTemplate.h"
#include "Document/SelectionAttributes.h"
#include "Resources/ResourceIds.h"
#include "Tools/Core/DrawingFunctions.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Paper.h"
#include "kddb/RegenMethod.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kdprop/SummaryInfo.h"
#include "platform/CompoundFile.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/View.h"

namespace {

// Edit Paste.
constexpr unsigned kIdEditPaste = 57637;

// The snap-mode bits of relative and polar coordinates.
constexpr uint32_t kRelativeCoordinates = 0x2000;
constexpr uint32_t kPolarCoordinates = 0x4000;

// The paper of a drawing without printer, in tenths of a millimetre (width, height).
constexpr int32_t kDefaultPaperWidth = 2794;
// 2794 is 279.4 mm and 2159 is 215.9 mm: 11 by 8.5 inches, letter paper lying on its side.
constexpr int32_t kDefaultPaperHeight = 2159;

// The runner lives in a function-local static, so it exists at its first use whatever the order of
// static initialisation, and one runner serves all documents. An empty runner tests false, which
// the caller takes as not installed.
CKD25Doc::SetupWizardRunner& WizardRunner() {
    static CKD25Doc::SetupWizardRunner runner;
    return runner;
}

CKD25Doc::DrawingSetupRunner& SetupSheetRunner() {
    static CKD25Doc::DrawingSetupRunner runner;
    return runner;
}

struct DefaultStyle {
    const char* name;
    uint8_t kind;
    const char* regenMethod;
};

// Each row is handed to GetPropertyStyleTree for a new drawing. A null third column gives
// regeneration method 0; a name such as "KDW25DBLLINE" is looked up in the engine App, and gives 0
// as well when there is no App.
const DefaultStyle kDefaultStyles[] = {
    {"Generic Properties", GK_GROUP, nullptr},
    {"Hatch Properties", GK_GROUP, nullptr},
    {"Arc Properties", GK_GROUP, nullptr},
    {"Text Properties", 6, nullptr},
    {"DoubleLine Properties", GK_GROUP, "KDW25DBLLINE"},
    {"Dimension Properties", GK_GROUP, "KDW25DIMLIN"},
    {"Curve Properties", GK_GROUP, "KDW30CURVE"},
    {"Point Properties", GK_GROUP, "KDW30POINT"},
};

} // namespace

// A root file that cannot be made does not fail the construction: rootFile_ stays null and
// OnNewDocument tries again, refusing the new document if that fails too.
CKD25Doc::CKD25Doc() {
    magneticPoint_ = VertexNewFromEx(nullptr);
    TimeStamp(&created_);
    std::unique_ptr<platform::CompoundFile> file;
    if (platform::CompoundFile::CreateInMemory(&file) == platform::kStorageOk)
        rootFile_ = std::move(file);
}

App* CKD25Doc::GetEngineApp() const {
    return services_ != nullptr ? services_->GetEngineApp() : nullptr;
}

void CKD25Doc::SetServices(AppServices* services) {
    services_ = services;
    // A null pointer only detaches the services: the page display and the grid's palette keep
    // their last values.
    if (services_ == nullptr)
        return;
    int32_t display = 0;
    if (services_->GetSysInt(var::kPageMargins, &display))
        pageDisplay_ = display;
    grid_.SetPaletteManager(services_->GetGridPalette());
}

CKD25Doc::~CKD25Doc() {
    // The drawing made current for the moment goes with its document.
    if (services_ != nullptr && drawing_ != nullptr) {
        // SetCurrentDrawing returns the drawing that was current, so clearing it also tells whose
        // it was: this document's stays cleared, another's is put back. This has to come before
        // SetDrawing disposes the drawing, or the services would keep a pointer to a dead one.
        Drawing* current = services_->SetCurrentDrawing(nullptr);
        if (current != drawing_)
            services_->SetCurrentDrawing(current);
    }
    FreeSummaryInfo();
    VertexDispose(&magneticPoint_);
    SetDrawing(nullptr, nullptr);
}

// Passing the drawing already held disposes nothing and only renews the root and the grid's
// drawing; a null drawing clears the root too, whatever was passed for it. The views and the name
// counters are handed the old pointer, so both steps must stay ahead of DrawingDispose.
void CKD25Doc::SetDrawing(Drawing* drawing, Graphic* root) {
    if (drawing_ != drawing) {
        // The outline belongs to the drawing it was built for.
        DisposePaperOutline();
        if (drawing_ != nullptr) {
            // The views let go of it first: the drawing disposes the viewports still in it.
            if (services_ != nullptr)
                services_->OnDrawingDisposing(drawing_);
            // A later drawing at the same address starts its group and block names afresh.
            ForgetDrawingNameCounters(drawing_);
            DrawingDispose(&drawing_);
        }
    }
    drawing_ = drawing;
    root_ = drawing != nullptr ? root : nullptr;
    grid_.SetDrawing(drawing);
}

void CKD25Doc::DisposePaperOutline() {
    if (paperOutline_ != nullptr)
        GraphicDispose(&paperOutline_);
    paperOutline_ = nullptr;
}

void CKD25Doc::MarkAllGraphicsDirty() {
    auto mark = [](Graphic* graphic, void*) -> int32_t {
        GraphicSetDirty(graphic, 1);
        return 1;
    };
    if (root_ != nullptr) {
        GraphicForEach(root_, 1, 0xFFFFFFFFu, mark, nullptr);
        GraphicSetExtentsDirty(root_, 1);
    }
    // The graphics of blocks are reached through the block table, so the walk over the root does
    // not replace this one. Entries without a graphic are skipped.
    if (Table* blocks = drawing_ != nullptr ? BlocksFromDrawing(drawing_) : nullptr) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(blocks, &cursor); id != 0;
             id = TableEntryNext(blocks, &cursor)) {
            if (Graphic* block = BlockGetGraphic(blocks, id))
                GraphicForEach(block, 1, 0xFFFFFFFFu, mark, nullptr);
        }
    }
}

// ---- new drawings ----

void CKD25Doc::DeleteContents() {
    // A document on its way out gets no new drawing; the destructor disposes the one it still has.
    if (!closing_)
        NewDrawing(1);
}

// A drawing just made is fresh and unmodified and is kept, so OnNewDocument may ask for one even
// if DeleteContents has made it already. Otherwise the old drawing is disposed before the new one
// is made, so a failure leaves the document with no drawing at all.
bool CKD25Doc::NewDrawing(int flag) {
    if (drawing_ != nullptr && fresh_ && !IsModified())
        return true;
    SetDrawing(nullptr, nullptr);
    Drawing* drawing = AppDrawingNew(GetEngineApp(), flag);
    if (drawing == nullptr)
        return false;
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (root == nullptr) {
        // The document does not own the drawing yet, so it is disposed here; from SetDrawing on,
        // the document does that.
        DrawingDispose(&drawing);
        return false;
    }
    DrawingSetGraphic(drawing, root);
    DrawingGetFields(drawing)->modified = 0;
    SetDrawing(drawing, root);
    int32_t width = 0;
    int32_t height = 0;
    DrawingGetPaperSize(drawing, &width, &height);
    // One missing side counts as no size. The printer's answer is dropped whole when either side
    // is not positive, so width and height are not mixed from two sources.
    if (width == 0 || height == 0) {
        // The printer's paper as it lies, else the paper of a drawing without printer.
        int orientation = 1;
        int paperId = 0;
        if (!GetDefaultPrinterPaperSize(&width, &height, &orientation, &paperId) || width <= 0 || height <= 0) {
            width = kDefaultPaperWidth;
            height = kDefaultPaperHeight;
        }
        DrawingSetPaperSize(drawing, width, height);
    }
    ApplyDefaultPropertyStyles();
    // Cleared a second time because the paper size and the styles were written after the first
    // clearing and may have raised the flag, which would make an untouched drawing look changed.
    DrawingGetFields(drawing)->modified = 0;
    fresh_ = true;
    return true;
}

void CKD25Doc::ApplyDefaultPropertyStyles() {
    App* app = GetEngineApp();
    for (const DefaultStyle& style : kDefaultStyles) {
        const uint16_t method = style.regenMethod != nullptr && app != nullptr
                                    ? static_cast<uint16_t>(RegenMethodFromName(app, style.regenMethod))
                                    : 0;
        GetPropertyStyleTree(drawing_, style.name, style.kind, method);
    }
}

// The template is chosen before the base class touches the document, so the answers 3 (no new
// drawing) and 20 (open a file instead, told through IsOpenInsteadRequested) leave the present
// drawing as it was. A template that is not on the disk is passed over silently; one that fails to
// load is reported, and the document goes on with the settings of the drawing it has.
bool CKD25Doc::OnNewDocument() {
    const bool askTemplate = !embedded_ && !symbolSave_;
    std::string templatePath;
    if (askTemplate && services_ != nullptr) {
        int32_t prompt = 0;
        services_->GetSysInt(kdoc::kPromptTemplate, &prompt);
        const int chosen = services_->ChooseTemplate(templatePath, prompt != 0);
        if (chosen == 3)
            return false;
        if (chosen == 20) {
            openInstead_ = true;
            return false;
        }
    }
    if (!ui::Document::OnNewDocument())
        return false;
    if (rootFile_ == nullptr) {
        std::unique_ptr<platform::CompoundFile> file;
        if (platform::CompoundFile::CreateInMemory(&file) != platform::kStorageOk)
            return false;
        rootFile_ = std::move(file);
    }
    compound_ = true;
    if (!NewDrawing(1))
        return false;
    bool loaded = false;
    if (askTemplate && !templatePath.empty() && kdoc::FileExists(templatePath)) {
        try {
            loaded = LoadTemplate(templatePath);
        } catch (const std::exception&) {
            loaded = false;
        }
        if (loaded)
            templatePath_ = templatePath;
        else
            platform::Host().MessageBox(ui::LoadResString(kdw::kIdsFailedToOpenTemplate), "",
                                        platform::kMbOk | platform::kMbIconExclamation);
    }
    if (loaded)
        RunTemplateSetupWizard();
    else if (!ApplyDrawingSettings())
        return false;
    // This comes last, so that what the template, the wizard or the settings wrote into the
    // drawing does not count as a change by the user.
    SetModified(false);
    return true;
}

bool CKD25Doc::LoadTemplate(const std::string& path) {
    return OpenFile(path, false, true) != 0;
}

void CKD25Doc::SetSetupWizardRunner(SetupWizardRunner runner) {
    WizardRunner() = std::move(runner);
}

void CKD25Doc::SetDrawingSetupRunner(DrawingSetupRunner runner) {
    SetupSheetRunner() = std::move(runner);
}

void CKD25Doc::RunTemplateSetupWizard() {
    Table* macros = GetScriptTable();
    if (macros == nullptr)
        return;
    // The wizard works on the App's current drawing: this one, for the time of the run.
    Drawing* previous = services_ != nullptr ? services_->SetCurrentDrawing(drawing_) : nullptr;
    TableEntryCursor cursor = 0;
    // Only the presence of the entry counts here; its text is not read.
    if (TableEntryGetIDFirst(macros, &cursor, "SetupWizard") != 0)
        RunSetupWizard();
    if (services_ != nullptr)
        services_->SetCurrentDrawing(previous);
}

void CKD25Doc::RunSetupWizard() {
    if (WizardRunner())
        WizardRunner()(*this);
    else
        ShowNotAvailable("The setup wizard");
}

bool CKD25Doc::ApplyDrawingSettings() {
    Table* variables = GetVariableTable();
    if (variables == nullptr)
        return false;
    // The earlier state is kept and put back at the end, rather than notices simply being switched
    // on, so a caller that had them off finds them off. The variables written below, the scale
    // string and those of the page layout, thus announce no changes.
    const int32_t notify = TableGetIsNotifyChanges(variables);
    TableSetIsNotifyChanges(variables, 0);
    CGridSettings settings;
    settings.ReadFromDrawing(drawing_, kGridKindFromDrawing);
    // The grid shows as the drawing says.
    int32_t shown = 0;
    grid_.shown = TableGetIntVar(variables, var::kGrids, &shown) != 0 && shown != 0 ? 1 : 0;
    // The palette may answer with other colours for the grid. They go into the settings before the
    // grid takes them; without a palette the drawing's own colours stand.
    if (GridPalette* palette = services_ != nullptr ? services_->GetGridPalette() : nullptr) {
        GridColors colors = grid_.GetColors();
        colors.major = settings.majorColour;
        colors.minor = settings.minorColour;
        if (palette->AdjustGridColors(drawing_, &colors)) {
            settings.majorColour = colors.major;
            settings.minorColour = colors.minor;
        }
    }
    grid_.SetSettings(settings);
    // The scale string written back unchanged makes the engine derive the scale again.
    char scale[256] = {};
    // Written back only when it could be read, so the empty buffer never replaces the variable.
    if (TableGetStringVar(variables, var::kPScale, scale, sizeof scale) != 0)
        TableSetStringVar(variables, var::kPScale, scale);
    CPageLayout layout;
    // The layout is loaded after the scale string went back, so it meets the scale as newly
    // derived.
    layout.LoadFromDrawing(drawing_);
    SetPageLayout(layout);
    TableSetIsNotifyChanges(variables, notify);
    return true;
}

// ---- modified state and titles ----

void CKD25Doc::SetModified(bool modified) {
    if (modified) {
        // The base class is asked by name, because the document's own IsModified calls SetModified
        // and would come back here. Only the step from unchanged to changed ends the fresh and
        // start-up states.
        if (!ui::Document::IsModified()) {
            fresh_ = false;
            startup_ = 0;
        }
        ui::Document::SetModifiedFlag(true);
        // The armed flag keeps later changes from moving the due time and starting the timer
        // again. Changes made while a file loads do not arm autosave, nor do those of an embedded
        // document.
        if (!embedded_ && !autosaveArmed_ && !loading_) {
            autosaveArmed_ = true;
            ScheduleAutosave();
            if (services_ != nullptr)
                services_->StartAutosaveTimer();
        }
        return;
    }
    ui::Document::SetModifiedFlag(false);
    // Both flags are cleared together: with the engine's left standing, the next IsModified would
    // mark the document changed again.
    if (drawing_ != nullptr)
        DrawingGetFields(drawing_)->modified = 0;
}

// Asking has effects, hence the const_cast. The engine keeps a modified flag of its own, and this
// call carries it over to the document through SetModified, which also ends the fresh state.
// Outside loading it renews the autosave arming from the engine's flag and the user's option.
bool CKD25Doc::IsModified() const {
    auto* self = const_cast<CKD25Doc*>(this);
    const bool drawingChanged = drawing_ != nullptr && DrawingGetFields(drawing_)->modified != 0;
    if (!loading_) {
        int32_t option = 0;
        self->autosaveArmed_ = drawingChanged && services_ != nullptr &&
                               services_->GetSysInt(kdoc::kAutoSaveOption, &option) && option != 0;
        // Zero means that no due time is set; a time already running is not pushed back by asking
        // again.
        if (autosaveArmed_ && autosaveDue_ == 0)
            self->ScheduleAutosave();
    }
    if (ui::Document::IsModified())
        return true;
    if (!drawingChanged)
        return false;
    self->SetModified(true);
    return true;
}

std::string CKD25Doc::GetDisplayTitle() const {
    // A document that is both read-only and recovered shows the read-only suffix alone.
    if (readOnly_)
        return GetTitle() + ui::LoadResString(kdw::kIdsReadOnlySuffix);
    if (recovered_)
        return GetTitle() + ui::LoadResString(kdw::kIdsRecoveredSuffix);
    return GetTitle();
}

// Hint 1 goes out before the coordinates change, so a view that reads the point on it still finds
// the old place; hint 2 follows when the new one is stored. The second is sent only when the snap
// mode has a bit of 0x6000, the relative and polar bits together.
void CKD25Doc::SetMagneticPoint(double x, double y, double z) {
    UpdateAllViews(nullptr, 1);
    if (magneticPoint_ != nullptr) {
        magneticPoint_->x = x;
        magneticPoint_->y = y;
        magneticPoint_->z = z;
    }
    if (services_ != nullptr && (services_->GetSnapMode() & (kRelativeCoordinates | kPolarCoordinates)) != 0)
        UpdateAllViews(nullptr, 2);
}

// The tests run from the strongest state down: an embedded document active in place gets set 4,
// not 3, and the short menus are considered only for a document that is neither. The choice is
// remembered even when the document's template is of another class and no menu is selected.
int CKD25Doc::GetDefaultMenu(ui::FrameWnd* frame) {
    int set = 0;
    if (inPlaceActive_) {
        set = 4;
    } else if (embedded_) {
        set = 3;
    } else {
        int32_t shortMenus = 0;
        if (services_ != nullptr && services_->GetSysInt(var::kShortMenus, &shortMenus) && shortMenus != 0)
            set = 1;
    }
    menuSet_ = set;
    if (auto* documentTemplate = dynamic_cast<CKD25DocTemplate*>(GetDocTemplate()))
        documentTemplate->SelectMenu(set, frame);
    return set;
}

void CKD25Doc::OnDrawingSetup(unsigned id) {
    // The Drawing Setup sheet starts on the page of the command.
    static const unsigned kStartPages[] = {31820, 31830, 31824, 31831, 31822, 31823, 31821, 31800};
    // The test keeps the index below inside the command range: the first command gives entry 0,
    // page 31820, and the one two ids later page 31824.
    if (id < kdw::kIdFirstDrawingSetup || id > kdw::kIdLastDrawingSetup)
        return;
    const unsigned page = kStartPages[id - kdw::kIdFirstDrawingSetup];
    if (SetupSheetRunner())
        SetupSheetRunner()(*this, page);
    else
        ShowNotAvailable("The Drawing Setup sheet");
    if (services_ != nullptr)
        services_->UpdatePropertyControls(0);
}

void CKD25Doc::OnCloseDocument() {
    // Set before the base class closes the document, so that a DeleteContents on the way does not
    // make a new drawing.
    closing_ = true;
    DeleteAutosaveFile();
    ui::Document::OnCloseDocument();
}

bool CKD25Doc::CanCloseFrame(ui::FrameWnd* frame) {
    // The base class is not asked in this case, and Close All is not cancelled: the close is only
    // put off, with closeDeferred_ telling the view to finish it.
    if (services_ != nullptr && !services_->IsClosingAllowed()) {
        // Menus and other pop-ups open over the printing view go first.
        services_->DestroyPopupWindows();
        closeDeferred_ = true;
        return false;
    }
    if (ui::Document::CanCloseFrame(frame))
        return true;
    if (services_ != nullptr)
        services_->CancelCloseAll();
    return false;
}

// ---- commands ----

void CKD25Doc::OnUpdateFileSave(ui::CmdUI& ui) {
    ui.Enable(!readOnly_);
}

void CKD25Doc::OnUpdateEditPaste(ui::CmdUI& ui) {
    // Embedded objects cannot be pasted in this build: what can be pasted is text.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    ui.Enable(data != nullptr && data->hasText() && !data->text().isEmpty());
}

void CKD25Doc::OnInsertFile() {
    platform::FileDialogRequest request;
    request.title = ui::LoadResString(kdw::kIdsInsertFileTitle);
    request.filter = kdoc::OpenFilter(GetEngineApp());
    request.flags = kdoc::kOfnFileMustExist | kdoc::kOfnHideReadOnly;
    const std::optional<std::string> chosen = platform::Host().FileOpenDialog(request);
    if (!chosen || chosen->empty())
        return;
    // The outline and the views are renewed whatever InsertFile answers.
    InsertFile(*chosen);
    UpdatePaperOutline();
    UpdateAllViews(nullptr, 0);
}

// The entries and the map are built once and shared by all documents, so the returned pointer
// stays valid. The base class's map is handed in as the first member, which keeps its commands
// reachable beside the ones listed here.
const ui::CommandMap* CKD25Doc::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnUpdate<&CKD25Doc::OnUpdateFileSave>(ui::kIdFileSave),
        ui::OnUpdate<&CKD25Doc::OnUpdateEditPaste>(kIdEditPaste),
        ui::OnCommand<&CKD25Doc::OnInsertFile>(kdw::kIdInsertFile),
        ui::OnCommand<&CKD25Doc::OnSummaryInfo>(kdw::kIdSummaryInfo),
        ui::OnCommandRange<&CKD25Doc::OnDrawingSetup>(kdw::kIdFirstDrawingSetup, kdw::kIdLastDrawingSetup),
        ui::OnCommandRange<&CKD25Doc::OnTextToggle>(kFirstTextToggle, kLastTextToggle),
        ui::OnUpdateRange<&CKD25Doc::OnUpdateTextToggle>(kFirstTextToggle, kLastTextToggle),
    };
    static const ui::CommandMap kMap{ui::Document::GetCommandMap(), kEntries};
    return &kMap;
}

// IsModified does the asking, so a change only the engine knows of counts as well, and the
// question itself may raise the document's flag and schedule an autosave.
int32_t PersistFileIsDirty(const CKD25Doc& document) {
    return document.IsModified() ? 0 : 1;
}
