#include "kdprop/FontControls.h"

#include "kdprop/PropLibrary.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Variables.h"

#include "platform/Wnd.h"
#include "platform/Font.h"
#include "platform/Profile.h"
#include "platform/Resources.h"

namespace {

constexpr uint16_t kVarLuName = 20531;
constexpr uint16_t kVarLuPaper2 = 20533;
constexpr int kMaxLookups = 100;
constexpr std::size_t kNameLimit = 31;
constexpr unsigned kFirstStyleName = 100;
constexpr unsigned kStyleNames = 4;

uint16_t UnitVariableOf(int unitMode) {
    return unitMode == kUnitModeWorld ? kVarLuName : kVarLuPaper2;
}

// Adds the text when no item equals it.
void AddOnce(ui::ComboBox* combo, const std::string& text) {
    if (!text.empty() && combo->FindStringExact(-1, text) == ui::kCbErr)
        combo->AddString(text);
}

} // namespace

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

CFontSizeControl::CFontSizeControl(QWidget* parent, uint32_t style) : CComboControl(kIdFontSize, parent, style) {}

void CFontSizeControl::ReConvertFontSize(const char* text, double& size) const {
    double value = 0.0;
    size = FontTextToUnit(drawing_, unitMode_, text, &value) ? value : 0.0;
}

const char* CUnitListReader::GetFirst(App* app, Table* variables, const char* section, uint16_t unitVariable) {
    value_.clear();
    position_ = std::string::npos;
    unitName_.clear();
    item_.clear();
    char unit[32] = "";
    if (TableGetStringVar(variables, unitVariable, unit, sizeof unit) <= 0)
        return nullptr;
    unitName_ = unit;
    char file[256] = "";
    AppGetINIFileName(app, file, sizeof file);
    for (int lookups = 0;; ++lookups) {
        if (lookups == kMaxLookups)
            return nullptr;
        value_ = platform::ProfileGetString(file, section, unitName_.c_str(), "").substr(0, 255);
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
    position_ = end;
    item_ = (part + " " + unitName_).substr(0, kNameLimit);
    return item_.c_str();
}

void FillFontStyleNames(ui::ComboBox* combo) {
    combo->ResetContent();
    for (unsigned i = 0; i < kStyleNames; ++i)
        combo->AddString(platform::LoadStringText(kPropModule, kFirstStyleName + i).substr(0, 31));
}

int FillFontDropDown(QWidget* control, intptr_t param) {
    auto* combo = dynamic_cast<ui::ComboBox*>(control);
    if (combo == nullptr)
        return 0;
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
        if (record == nullptr || record->picker == nullptr || record->faceName == nullptr ||
            *record->faceName == '\0' || !platform::IsTrueTypeFace(record->faceName))
            return 1;
        CFontSizeControl* picker = record->picker;
        Drawing* drawing = picker->PickerDrawing();
        Table* variables = drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
        CUnitListReader reader;
        for (const char* item = reader.GetFirst(AppGetCurrentApp(), variables, "FontSizes", kVarLuPaper2);
             item != nullptr; item = reader.GetNext()) {
            if (picker->UnitMode() != kUnitModeWorld) {
                AddOnce(combo, item);
                continue;
            }
            // A size on paper, listed as the world length it takes in the drawing.
            double length = 0.0;
            char text[256] = "";
            if (FontTextToUnit(drawing, kUnitModePaper, item, &length) &&
                FontUnitToText(drawing, kUnitModeWorld, length, text, sizeof text))
                AddOnce(combo, text);
        }
        return 1;
    }
    case kIdFontStyle:
        FillFontStyleNames(combo);
        return 0;
    default:
        return 0;
    }
}
