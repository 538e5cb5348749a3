/*
 * Creates the attribute controls of the tool bars, keeps them showing what the active drawing
 * holds, and hands a confirmed choice to the document. The application lists live controls by
 * window handle; a control joins the list, gets its first refresh at once, and leaves when it goes
 * away. A refresh reads the value through the document, packs it into a record and sends that to
 * the control as a message. A confirmed choice travels the other way, from the control's text to
 * the document. The control id decides in both directions which attribute is meant.
 */
#include "Shell/PropertyControls.h"

#include <QWidget>

#include <cmath>
#include <string>

#include "Document/KD25Doc.h"
#include "Document/SelectionAttributes.h"
#include "Shell/KD25App.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Variables.h"
#include "kdprop/ColorControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/FontControls.h"
#include "platform/Controls.h"
#include "platform/UiText.h"

namespace {

constexpr uint16_t kRegenMode = 20492; // $REGENMODE
constexpr uint16_t kGridType = 20599;  // $GRIDTYPE
// The grid colour variables by grid kind (orthogonal, isometric, polar): major, minor.
constexpr uint16_t kGridColors[3][2] = {{20609, 20610}, {20635, 20636}, {20622, 20623}};
// The low 16 bits of -2. Brush styles cannot use 0 for "nothing", because 0 is the style that the
// item "None" stands for.
constexpr uint32_t kNoBrushStyle = 0xFFFE;
// Counted in bytes of the string; longer control text is cut, not refused.
constexpr std::size_t kTextLimit = 255;

// How a control's value shows "nothing": colours by -2, brush styles by 0xFFFE, the rest by 0.
enum class ValueKind { Color, BrushStyle, Other };

// Null without a drawing, so callers need to test only the table.
Table* VariablesOf(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// The colour variable of the drawing's grid kind, major for 32018 and minor for 32019.
int32_t GridColor(Drawing* drawing, unsigned id) {
    Table* variables = VariablesOf(drawing);
    int32_t kind = 0;
    // The kind picks a row of a three-row array, so a missing or out-of-range value has to stop
    // here. Kind 1 with the minor control reads kGridColors[1][1], which is variable 20636.
    if (variables == nullptr || TableGetIntVar(variables, kGridType, &kind) == 0 || kind < 0 || kind > 2)
        return kSelectionColorNone;
    int32_t color = 0;
    const uint16_t variable = kGridColors[kind][id == kMajorGridColorControl ? 0 : 1];
    return TableGetIntVar(variables, variable, &color) != 0 ? color : kSelectionColorNone;
}

// The line styles are drawn at the regeneration detail the drawing asks for.
void ApplyRegenMode(Drawing* drawing) {
    // The detail is set on the application, not on the drawing, so a line style refresh sets it
    // from its own drawing before the control is told to update. Without the table or the variable
    // the detail stays as it was.
    int32_t mode = 0;
    if (Table* variables = VariablesOf(drawing);
        variables != nullptr && TableGetIntVar(variables, kRegenMode, &mode))
        RegenMethodSetDetail(AppGetCurrentApp(), 0, static_cast<uint32_t>(mode));
}

// Texts a control may hold that name no real face or size; they must not reach the document as a
// choice.
bool IsNoChoice(const std::string& text) {
    return text == "Undefined" || text == "Indeterminate";
}

// Takes the text by value, so the parser gets a buffer of its own and the caller's string stays as
// it was. An answer of -1 comes out as 0xFFFFFFFF, which is what the callers compare with.
uint32_t ItemValue(std::string text) {
    return static_cast<uint32_t>(ParseControlItem(text.data()));
}

} // namespace

// ---- the controls of the tool bars ----

void CKD25App::RegisterToolBarControls() {
    // Each row holds the id, the width, the height of the dropped list, the window style and the
    // class to create. An id without a row still gets a control, but only a plain combo box.
    toolBarControls_ = {
        {32015, 100, 240, 0x200223, &CStyleNameControl::classCStyleNameControl},
        {32008, 100, 240, 0x200223, &CLayerControl::classCLayerControl},
        {32005, 120, 240, 0x200323, &CColorControl::classCColorControl},
        {32004, 120, 240, 0x200223, &CLineStyleControlC::classCLineStyleControlC},
        {32007, 120, 240, 0x200223, &CBrushStyleControlC::classCBrushStyleControlC},
        {32000, 120, 240, 0x200323, &CFontFaceControl::classCFontFaceControl},
        {32001, 70, 240, 0x200222, &CFontSizeControl::classCFontSizeControl},
    };
}

// The result is null without a parent or when the control's window could not be made, so callers
// must test it.
QWidget* CKD25App::CreateToolBarControl(unsigned id, QWidget* parent) {
    if (parent == nullptr)
        return nullptr;
    ToolBarControlDescriptor descriptor{id, 40, 16, ui::kCbsDropDown, nullptr};
    // The search runs on after a match, so the last row with this id would win if there were two.
    for (const ToolBarControlDescriptor& registered : toolBarControls_)
        if (registered.id == id)
            descriptor = registered;
    const QRect rect(0, 0, descriptor.width, descriptor.dropHeight);
    if (descriptor.controlClass == nullptr) {
        auto* combo = new ui::ComboBox(parent, descriptor.style);
        ui::SetControlId(combo, static_cast<int>(id));
        combo->setGeometry(0, 0, descriptor.width, combo->sizeHint().height());
        combo->SetDroppedHeight(descriptor.dropHeight);
        return combo;
    }
    // The object belongs to this function until its window exists. If it is neither a combo nor a
    // list control, or Create answers 0, control stays null and the object is deleted below.
    ui::CmdTarget* object = descriptor.controlClass->CreateObject();
    QWidget* control = nullptr;
    if (auto* combo = dynamic_cast<CComboControl*>(object); combo != nullptr)
        control = combo->Create(descriptor.style, rect, parent, id) != 0 ? combo : nullptr;
    else if (auto* list = dynamic_cast<CListControl*>(object); list != nullptr)
        control = list->Create(descriptor.style, rect, parent, id) != 0 ? list : nullptr;
    if (control == nullptr) {
        delete object;
        return nullptr;
    }
    // Sent only after Create succeeded, so the handler finds a control that already has its
    // parent, id and style.
    if (ui::Wnd* wnd = ui::Wnd::FromWidget(control))
        wnd->SendMessage(kWmInitialUpdate, 0, 0);
    return control;
}

// ---- refreshing ----

void CKD25App::UpdatePropertyControls(int mode) {
    // A copy: a refresh may make or remove controls.
    const std::vector<uint32_t> handles = propertyControls_;
    // Handles are looked up one by one as the loop reaches them, so a control removed by an
    // earlier refresh is skipped instead of being used through a stale pointer. Hidden controls
    // are skipped too.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        ui::Wnd* wnd = ui::Wnd::FromHandle(*it);
        QWidget* window = wnd != nullptr ? wnd->Widget() : nullptr;
        if (window == nullptr || !window->isVisible())
            continue;
        // Mode 0 refreshes every visible control. Otherwise bit 0 limits the refresh to the font
        // size control: mode 1 or 3 updates only that one, mode 2 updates nothing.
        if (mode == 0 || ((mode & 1) != 0 && ui::ControlId(window) == kFontSizeControl))
            UpdatePropertyControl(window, GetActiveDocument());
    }
}

// Answers 1 when the control was sent a record, 0 without a window or for an id the switch does
// not know. The document may be null; most controls are then disabled and show nothing.
int CKD25App::UpdatePropertyControl(QWidget* window, CKD25Doc* document) {
    ui::Wnd* wnd = ui::Wnd::FromWidget(window);
    if (window == nullptr || wnd == nullptr)
        return 0;
    const auto id = static_cast<unsigned>(ui::ControlId(window));
    Drawing* drawing = document != nullptr ? document->GetDrawing() : nullptr;
    // The dialogs' own line-style and colour pickers always show their lists.
    auto* combo = dynamic_cast<CComboControl*>(window);
    // The id alone is not enough: the control must also say that it is a dialog's own. Otherwise
    // it depends on the drawing like the others.
    const bool inDialog = (id == kDialogLineStyleControl || id == kDialogColorControl) && combo != nullptr &&
                          combo->IsDialogCtrl() != 0;
    // Outside a dialog a control needs something to describe: at least one selected graphic, or
    // the drawing's default graphic.
    bool active =
        inDialog || (drawing != nullptr && (GraphicCount(DrawingGetGraphic(drawing), 0, GF_SELECTED) != 0 ||
                                            DrawingGetDefaults(drawing) != nullptr));
    PropertyControlValue record;
    record.dialogFlag = inDialog ? 1 : 0;
    SelectionStyleText text;
    ValueKind kind = ValueKind::Other;
    int32_t value = 0;
    // Uses the document without a test of its own. That holds because active without a drawing
    // happens only for the two dialog ids, and their cases never call this.
    auto style = [&] { return active ? document->GetSelectionStyle(id, &text) : 0; };
    switch (id) {
    case kFontFaceControl:
    case kFontFaceControl2:
        value = style();
        break;
    case kFontSizeControl:
        record.table = VariablesOf(drawing);
        value = style();
        record.size = static_cast<float>(text.height);
        break;
    case kLineStyleControl:
    case kLineStyleListControl:
        record.table = drawing != nullptr ? LineStyleGetHandle(drawing) : nullptr;
        if (drawing != nullptr)
            ApplyRegenMode(drawing);
        value = style();
        break;
    case kPenColorControl:
    case kBrushColorControl:
    case kDimensionLineColorControl:
    case kExtensionLineColorControl:
    case kDimensionTextColorControl:
    case kPenColorControl2:
    case kColorControl2:
        kind = ValueKind::Color;
        record.table = colorTable_;
        value = active ? document->GetSelectionColor(id) : kSelectionColorNone;
        break;
    case kBrushStyleControl:
    case kBrushStyleListControl:
        kind = ValueKind::BrushStyle;
        record.table = drawing != nullptr ? DrawingGetTable(drawing, "_BrushStyles_") : nullptr;
        // Brush styles need their own "nothing" here, since the 0 that style() gives when inactive
        // would read as the style "None".
        value = active ? style() : kBrushStyleNone;
        break;
    case kLayerControl:
        record.table = drawing != nullptr ? LayerGetHandle(drawing) : nullptr;
        value = style();
        break;
    case kPropertyStyleControl:
        record.table = drawing != nullptr ? DrawingGetTable(drawing, "_PropertyTrees_") : nullptr;
        value = style();
        break;
    case kMajorGridColorControl:
    case kMinorGridColorControl:
        kind = ValueKind::Color;
        record.table = colorTable_;
        value = active ? GridColor(drawing, id) : kSelectionColorNone;
        break;
    case kDialogLineStyleControl:
        record.table = drawing != nullptr ? LineStyleGetHandle(drawing) : nullptr;
        value = -1;
        break;
    case kDialogColorControl:
        kind = ValueKind::Color;
        record.table = colorTable_;
        value = -1;
        break;
    default:
        return 0;
    }
    // No common value shows nothing.
    if (!inDialog && (kind == ValueKind::Other ? value == 0 : value == kSelectionColorNone))
        active = false;
    // From here on, active means that there is a value to show. A line style answer of 0 switches
    // the control off, while a brush style of 0 stays a real value. The text is emptied as well,
    // so that no face name is left over.
    if (!active) {
        value = kind == ValueKind::Color        ? kSelectionColorNone
                : kind == ValueKind::BrushStyle ? kNoBrushStyle
                                                : 0;
        text = SelectionStyleText();
    }
    // A colour keeps its 32 bits; ids and style answers are 16-bit (mixed 0xFFFF).
    record.current =
        kind == ValueKind::Color ? value : static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF);
    // Points into the local text, so it has to be taken after the reset above and is good only
    // until this function returns. A receiver that needs the name later must copy it.
    record.face = text.face.c_str();
    window->setEnabled(active);
    wnd->SendMessage(kWmPropertyControlUpdate, 0, reinterpret_cast<intptr_t>(&record));
    return 1;
}

// ---- the application's list of live controls ----

int RegisterPropertyControl(QWidget* window) {
    CKD25App* app = KdwApp();
    ui::Wnd* wnd = ui::Wnd::FromWidget(window);
    if (app == nullptr || wnd == nullptr)
        return 0;
    // The handle goes in before the refresh and without a search for an earlier entry, so a
    // control registered twice is listed twice and needs two removals.
    app->PropertyControlWindows().push_back(wnd->Handle());
    return app->UpdatePropertyControl(window, app->GetActiveDocument());
}

void UnregisterPropertyControl(QWidget* window) {
    CKD25App* app = KdwApp();
    ui::Wnd* wnd = ui::Wnd::FromWidget(window);
    if (app == nullptr || wnd == nullptr)
        return;
    std::vector<uint32_t>& handles = app->PropertyControlWindows();
    // Searches from the end, because the newest entry is the one to remove.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        if (*it == wnd->Handle()) {
            // A reverse iterator refers to the element before its base, so the base of the next
            // one is the element itself. With three handles and a match on the last, it.base() is
            // the end and std::next(it).base() is index 2. The erase invalidates the iterators,
            // hence the return.
            handles.erase(std::next(it).base());
            return;
        }
    }
}

// ---- a confirmed choice ----

void ApplyPropertyControl(QWidget* window) {
    CKD25App* app = KdwApp();
    CKD25Doc* document = app != nullptr ? app->GetActiveDocument() : nullptr;
    if (document == nullptr || window == nullptr)
        return;
    // The visible text is the starting point for every kind of control; the cases below turn it
    // into a name, a size, a colour or an id.
    std::string text = ui::GetWindowText(window).substr(0, kTextLimit);
    const auto id = static_cast<unsigned>(ui::ControlId(window));
    int applied = 0;
    switch (id) {
    case kFontFaceControl:
    case kFontFaceControl2:
        if (!text.empty() && !IsNoChoice(text))
            applied = document->SetSelectionStyle(id, 1, text.c_str());
        break;
    case kFontSizeControl: {
        auto* sizes = dynamic_cast<CFontSizeControl*>(window);
        if (sizes == nullptr)
            break;
        // A chosen list entry takes precedence over the text in the edit field. Selecting it again
        // makes the control show the same entry that is applied.
        if (const int current = sizes->GetCurSel(); current >= 0) {
            text = sizes->GetLBText(current).substr(0, kTextLimit);
            sizes->SetCurSel(current);
        }
        if (IsNoChoice(text))
            break;
        // Starts as HUGE_VAL, and that is what the document receives if the conversion leaves the
        // size untouched.
        double size = HUGE_VAL;
        sizes->ReConvertFontSize(text.c_str(), size);
        applied = document->SetSelectionStyle(id, 1, nullptr, size);
        break;
    }
    case kPenColorControl:
    case kBrushColorControl:
    case kPenColorControl2: {
        // Empty text counts as no colour. Neither "none" nor "mixed" may be written to graphics,
        // so both leave applied at 0 and the control is refreshed.
        const uint32_t color = text.empty() ? static_cast<uint32_t>(kSelectionColorNone) : ItemValue(text);
        if (color != static_cast<uint32_t>(kSelectionColorNone) &&
            color != static_cast<uint32_t>(kSelectionColorMixed))
            applied = document->SetSelectionColor(id, color);
        break;
    }
    case kBrushStyleControl:
    case kBrushStyleListControl: {
        // "None" is a valid choice here and applies style 0; only the parser's 0xFFFFFFFF is
        // refused.
        const uint32_t brush = text == "None" ? 0 : ItemValue(text);
        if (brush != 0xFFFFFFFFu)
            applied = document->SetSelectionStyle(id, static_cast<int32_t>(brush));
        break;
    }
    default: {
        // Property styles get their value from a lookup in the control's own items; the others
        // carry it in the text.
        const uint32_t choice = id == kPropertyStyleControl
                                    ? static_cast<uint32_t>(LookupControlItem(window, text.c_str()))
                                    : ItemValue(text);
        // Only these four ids are applied here, and for them 0 means no item, unlike for brush
        // styles. Any other id changes nothing and is just refreshed.
        const bool styleControl = id == kLineStyleControl || id == kLineStyleListControl ||
                                  id == kLayerControl || id == kPropertyStyleControl;
        if (styleControl && choice != 0 && choice != 0xFFFFFFFFu)
            applied = document->SetSelectionStyle(id, static_cast<int32_t>(choice));
        break;
    }
    }
    // A choice that changed nothing leaves the control showing what the drawing holds.
    if (applied == 0)
        app->UpdatePropertyControl(window, document);
}
