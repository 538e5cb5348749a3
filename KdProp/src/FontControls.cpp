/*
 * Fills and draws the font face and size pickers of a drawing, and turns sizes into text and back
 * in the drawing's units. A fill starts from a table of variables, has FillFontDropDown choose the
 * list by control id, and then shows the current value, adding it if the list lacks it. For sizes,
 * the picker travels in a FontSizeListRecord to AddFaceSizes, which asks it for its drawing and
 * unit mode, so both must be set before the list is filled. A filter on the size picker turns
 * Return into a command for the main window.
 */
#include "kdprop/FontControls.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "AttributeSupport.h"
#include "EngineSupport.h"
#include "kdprop/PropLibrary.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"
#include "platform/Font.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace {

constexpr uint16_t kVarLuName = 20531;
constexpr uint16_t kVarLuPaper2 = 20533;
constexpr uint16_t kVarTextFont = 20668;
// Bounds the chain of '*' references in a unit list, so that two entries naming each other end the
// search instead of looping.
constexpr int kMaxLookups = 100;
constexpr std::size_t kNameLimit = 31;
constexpr std::size_t kValueLimit = 255;
constexpr unsigned kFirstStyleName = 100;
constexpr unsigned kStyleNames = 4;
// The edit field of a combo with one.
constexpr int kIdComboEdit = 1001;

uint16_t UnitVariableOf(int unitMode) {
    return unitMode == kUnitModeWorld ? kVarLuName : kVarLuPaper2;
}

// Adds the text when no item equals it.
void AddOnce(ui::ComboBox* combo, const std::string& text) {
    // The search from -1 covers the whole list. Empty text is dropped here, so callers need not
    // test for it.
    if (!text.empty() && combo->FindStringExact(-1, text) == ui::kCbErr)
        combo->AddString(text);
}

// The sizes of one face for the size list: the settings file's list for a TrueType face, the one
// size of any other.
void AddFaceSizes(ui::ComboBox* combo, CFontSizeControl* picker, const char* face) {
    Drawing* drawing = picker->PickerDrawing();
    if (!platform::IsTrueTypeFace(face)) {
        platform::InformationContext screen(platform::DeviceMetrics{});
        platform::LogFont logFont;
        logFont.faceName = face;
        screen.SelectObject(platform::CreateFontIndirect(logFont));
        platform::TextMetrics metrics;
        char text[256] = "";
        // The cell height less its internal leading gives the one size listed. The cast makes the
        // division a floating one, so fractions of an inch survive.
        if (screen.GetTextMetrics(&metrics) &&
            FontUnitToText(drawing, picker->UnitMode(),
                           static_cast<double>(metrics.height - metrics.internalLeading) /
                               CFontSizeControl::kPointsPerInch * CFontSizeControl::kMillimetresPerInch,
                           text, sizeof text))
            AddOnce(combo, text);
        return;
    }
    Table* variables = drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
    CUnitListReader reader;
    // The items are read in the paper unit whatever the picker's mode, which is why world mode has
    // to convert them below. Each pointer refers to the reader's own buffer and is overwritten by
    // the next call.
    for (const char* item = reader.GetFirst(DrawingGetApp(drawing), variables, "FontSizes", kVarLuPaper2);
         item != nullptr; item = reader.GetNext()) {
        if (picker->UnitMode() != kUnitModeWorld) {
            AddOnce(combo, item);
            continue;
        }
        // A size on paper, listed as the world length it takes in the drawing.
        double length = 0.0;
        char text[256] = "";
        // The text is first parsed as a paper size, then the same length is written in world
        // units. An item that fails either step is left out.
        if (FontTextToUnit(drawing, kUnitModePaper, item, &length) &&
            FontUnitToText(drawing, kUnitModeWorld, length, text, sizeof text))
            AddOnce(combo, text);
    }
}

// The face and size pickers draw their items as text in the selection or window colours.
void DrawTextItem(ui::ComboBox* combo, const ui::DrawItemInfo& info, bool whiteWhenEmpty) {
    if (info.dc == nullptr)
        return;
    platform::DeviceContext& dc = *info.dc;
    const std::string text = info.itemId >= 0 ? combo->GetLBText(info.itemId) : std::string();
    // With no item, the face picker leaves the area untouched, while the size picker goes on and
    // paints it blank.
    if (info.itemId < 0 && !whiteWhenEmpty)
        return;
    const bool selected = (info.state & ui::kOdsSelected) != 0;
    platform::ColorRef back = selected ? ui::SysColorHighlight(combo) : ui::SysColorWindow(combo);
    // Comes after the choice of back colour so that white also replaces the selection colour when
    // there is no text.
    if (whiteWhenEmpty && text.empty())
        back = platform::Rgb(255, 255, 255);
    const platform::BrushPtr brush = platform::CreateSolidBrush(back);
    dc.FillRect(info.rect, brush.get());
    kdprop::DrawClippedText(dc, info.rect, info.rect.left + 4, info.rect.top + 1, text,
                            selected ? ui::SysColorHighlightText(combo) : ui::SysColorWindowText(combo));
    // The focus frame belongs to rows of the list, not to the combo's own field.
    if ((info.state & ui::kOdsFocus) != 0 && (info.state & ui::kOdsComboBoxEdit) == 0)
        ui::DrawFocusRect(dc, info.rect);
}

} // namespace

// Returns 0 without touching the buffer when there is no unit mode, drawing or room; callers use
// the result as a yes or no.
int FontUnitToText(Drawing* drawing, int unitMode, double value, char* buffer, int size) {
    if (unitMode == kUnitModeNone || drawing == nullptr || buffer == nullptr || size <= 0)
        return 0;
    return DrawingStdNumericToTextEx(drawing, value, buffer, size, static_cast<uint16_t>(unitMode),
                                     UnitVariableOf(unitMode));
}

int FontTextToUnit(Drawing* drawing, int unitMode, const char* text, double* value) {
    if (unitMode == kUnitModeNone || drawing == nullptr || text == nullptr)
        return 0;
    return DrawingStdTextToNumericEx(drawing, text, value, static_cast<uint16_t>(unitMode), UnitVariableOf(unitMode));
}

// ---- Return in an edit field ----

bool CEnterEdit::eventFilter(QObject* watched, QEvent* event) {
    // The event type must be tested first, since the cast to QKeyEvent is valid only for key
    // events.
    if (event->type() != QEvent::KeyRelease || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
        return QObject::eventFilter(watched, event);
    // The combo holds the focus and hands its keys to the field past any filter; a field that gets
    // its keys itself has the combo as its parent.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* combo = dynamic_cast<CComboControl*>(widget);
    if (combo == nullptr && widget != nullptr)
        combo = dynamic_cast<CComboControl*>(widget->parentWidget());
    ui::FrameWnd* main = ui::App() != nullptr ? ui::App()->GetMainWnd() : nullptr;
    if (combo == nullptr || main == nullptr)
        return false;
    // The pointer is cast to QWidget* before it becomes an integer, so the receiver must turn it
    // back into that same type. The command goes out before the focus leaves the picker.
    main->SendMessage(ui::kWmCommand, ui::MakeWParam(static_cast<unsigned>(ui::ControlId(combo)), ui::kCbnSelEndOk),
                      reinterpret_cast<intptr_t>(static_cast<QWidget*>(combo)));
    main->setFocus(Qt::OtherFocusReason);
    // False lets the key continue to its widget; the filter only reacts to it.
    return false;
}

// ---- the size picker ----

const ui::RuntimeClass CFontSizeControl::classCFontSizeControl{
    "CFontSizeControl", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CFontSizeControl); }};

CFontSizeControl::CFontSizeControl(QWidget* parent, uint32_t style) : CComboControl(kIdFontSize, parent, style) {
    AttachEnterEdit();
}

void CFontSizeControl::OnWindowCreated() {
    AttachEnterEdit();
}

// Called from both the constructor and OnWindowCreated, because the edit field may not exist at
// the first call. The test of enterEdit_ keeps a second call from installing another filter, which
// would send the command twice for one Return.
void CFontSizeControl::AttachEnterEdit() {
    QLineEdit* edit = lineEdit();
    if (edit == nullptr || enterEdit_ != nullptr)
        return;
    ui::SetControlId(edit, kIdComboEdit);
    enterEdit_ = new CEnterEdit(this);
    edit->installEventFilter(enterEdit_);
    installEventFilter(enterEdit_);
}

// Gives 0 for text that cannot be read, so a caller cannot tell it from a typed zero.
void CFontSizeControl::ReConvertFontSize(const char* text, double& size) const {
    double value = 0.0;
    size = FontTextToUnit(drawing_, unitMode_, text, &value) ? value : 0.0;
}

void CFontSizeControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    Table* variables = value != nullptr ? value->table : nullptr;
    BeginFill(value);
    Drawing* drawing = kdprop::TableOwnerDrawing(variables);
    if (drawing == nullptr)
        return;
    // Starts at 1 on each axis, so the scale stays 1 if the call writes nothing.
    Vertex scale{nullptr, 0, nullptr, nullptr, nullptr, 1.0, 1.0, 1.0};
    DrawingGetScale(drawing, &scale);
    drawingScale_ = scale.x;
    // The sizes are shown and read in the drawing's units even when it has no face to list.
    SetDrawing(drawing, DrawingGetCoordSpace(drawing) == 1 ? kUnitModePaper : kUnitModeWorld);
    char unit[32] = "";
    // Depends on unitMode_, so it has to follow SetDrawing.
    TableGetStringVar(variables, UnitVariableOf(unitMode_), unit, sizeof unit);
    unitName_ = unit;
    char face[256] = "";
    TableGetStringVar(variables, kVarTextFont, face, sizeof face);
    faceName_ = face;
    if (faceName_.empty() || DrawingGetApp(drawing) == nullptr) {
        ResetContent();
        return;
    }
    // The record lives on the stack and borrows the text of faceName_; that is enough because the
    // fill uses it only during the call.
    FontSizeListRecord record{this, faceName_.c_str()};
    FillFontDropDown(this, reinterpret_cast<intptr_t>(&record));
    const auto current = static_cast<uint32_t>(CurrentValue());
    char text[256] = "";
    // A current value of 0 or 0xFFFF, or a size of 0, means there is no single size to show, and
    // the picker ends with no selection.
    if (current == 0 || current == 0xFFFF || value->size == 0.0f ||
        !FontUnitToText(drawing, unitMode_, value->size, text, sizeof text)) {
        SetCurSel(-1);
        return;
    }
    AddOnce(this, text);
    if (GetDroppedState() || !HasEdit()) {
        SetCurSel(FindStringExact(-1, text));
    } else {
        // The row is cleared before the text is written, as clearing it afterwards could blank the
        // field.
        SetCurSel(-1);
        setEditText(ui::ToQString(text));
        lineEdit()->deselect();
    }
}

int CFontSizeControl::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CFontSizeControl::DrawItem(const ui::DrawItemInfo& info) {
    DrawTextItem(this, info, true);
}

// ---- the face picker ----

const ui::RuntimeClass CFontFaceControl::classCFontFaceControl{
    "CFontFaceControl", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CFontFaceControl); }};

CFontFaceControl::CFontFaceControl(QWidget* parent, uint32_t style) : CComboControl(kIdFontFace, parent, style) {}

void CFontFaceControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    BindTable(value != nullptr ? value->table : nullptr, value != nullptr ? value->current : 0);
    // The face branch of the fill ignores the second argument; only the size branch reads it.
    FillFontDropDown(this, reinterpret_cast<intptr_t>(this));
    const auto current = static_cast<uint32_t>(CurrentValue());
    if (value == nullptr || value->face == nullptr || *value->face == '\0' || current == 0 || current == 0xFFFF) {
        SetCurSel(-1);
        return;
    }
    // The list holds TrueType families only, so a current face of another kind, or one not
    // installed, is added here to be selectable.
    AddOnce(this, value->face);
    SetCurSel(FindStringExact(-1, value->face));
}

int CFontFaceControl::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CFontFaceControl::DrawItem(const ui::DrawItemInfo& info) {
    DrawTextItem(this, info, false);
}

// ---- unit lists ----

const char* CUnitListReader::GetFirst(App* app, Table* variables, const char* section, uint16_t unitVariable) {
    value_.clear();
    // With no position set, GetNext returns null after any failed GetFirst.
    position_ = std::string::npos;
    unitName_.clear();
    item_.clear();
    char unit[32] = "";
    if (TableGetStringVar(variables, unitVariable, unit, sizeof unit) <= 0)
        return nullptr;
    unitName_ = std::string(unit).substr(0, kNameLimit);
    char file[256] = "";
    AppGetINIFileName(app, file, sizeof file);
    // A value starting with '*' names another unit whose list is used instead. With unit "cm" and
    // the entry "*mm", the second pass reads "mm"; if that holds "1,2", the items are "1 mm" and
    // "2 mm", because unitName_ has changed too. After 100 reads without a plain list the result
    // is null.
    for (int lookups = 0;; ++lookups) {
        if (lookups == kMaxLookups)
            return nullptr;
        value_ = platform::ProfileGetString(file, section, unitName_.c_str(), "").substr(0, kValueLimit);
        if (value_.empty())
            return nullptr;
        if (value_.front() != '*')
            break;
        unitName_ = value_.substr(1, kNameLimit);
    }
    position_ = 0;
    return Take();
}

const char* CUnitListReader::GetNext() {
    return Take();
}

// The next part between commas (empty parts are skipped, as a tokenizer skips them).
const char* CUnitListReader::Take() {
    if (position_ == std::string::npos)
        return nullptr;
    while (position_ < value_.size() && value_[position_] == ',')
        ++position_;
    if (position_ >= value_.size()) {
        position_ = std::string::npos;
        return nullptr;
    }
    const std::size_t end = value_.find(',', position_);
    const std::string part = value_.substr(position_, end == std::string::npos ? std::string::npos : end - position_);
    // Stops at the comma, or at npos after the last part, which ends the next call. For "2.5,,4"
    // in mm, the first call gives "2.5 mm" and stops at 3; the next skips to 5, gives "4 mm" and
    // leaves npos.
    position_ = end;
    // The limit covers number and unit together, so a long part can lose some or all of its unit.
    item_ = (part + " " + unitName_).substr(0, kNameLimit);
    return item_.c_str();
}

// ---- filling by id ----

void FillFontStyleNames(ui::ComboBox* combo) {
    combo->ResetContent();
    for (unsigned i = 0; i < kStyleNames; ++i)
        combo->AddString(platform::LoadStringText(kPropModule, kFirstStyleName + i).substr(0, 31));
}

// The id decides how param is read: for the size picker it must be the address of a
// FontSizeListRecord, otherwise it is unused. The result is 1 for the face and size ids, even if
// nothing was added, and 0 for the rest, including the style list that it does fill.
int FillFontDropDown(QWidget* control, intptr_t param) {
    auto* combo = dynamic_cast<ui::ComboBox*>(control);
    if (combo == nullptr)
        return 0;
    // Happens before the id is examined, so a combo with an unknown id also ends up empty.
    combo->ResetContent();
    switch (ui::ControlId(control)) {
    case kIdFontFace:
    case kIdFontFaceAlt:
        for (const platform::FontFamily& family : platform::EnumFontFamilies()) {
            if (family.trueType)
                AddOnce(combo, family.name);
        }
        return 1;
    case kIdFontSize: {
        const auto* record = reinterpret_cast<const FontSizeListRecord*>(param);
        if (record != nullptr && record->picker != nullptr && record->faceName != nullptr && *record->faceName != '\0')
            AddFaceSizes(combo, record->picker, record->faceName);
        return 1;
    }
    case kIdFontStyle:
        FillFontStyleNames(combo);
        return 0;
    default:
        return 0;
    }
}
