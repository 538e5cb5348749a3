/*
 * Moves values between dialog controls and variables or drawing tables, converting units, angles,
 * scales and text styles on the way. The DDX_ functions work in both directions: dx->IsSaving()
 * selects reading the control, otherwise the control is filled. They return 1 on success, and a
 * flag of 0 makes those that can show a message return 0 instead. Functions for table variables
 * wrap a plain exchange, fetching the variable before a load and storing it after a save. The font
 * functions at the end share a pair of words, one marking bits on which the graphics differ and
 * one holding the values.
 */
#include "kdprop/UnitExchange.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ExchangeSupport.h"
#include "kdprop/ComboControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/FontControls.h"
#include "kdprop/PropLibrary.h"

#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

using kdprop::FailQuietly;
using kdprop::ControlAs;
using kdprop::FailWithMessage;

namespace {

constexpr uint16_t kVarLuName = 20531;
constexpr uint16_t kVarLuPaper1 = 20532;
constexpr uint16_t kMillimetres = 0; // the units service's base unit
// 180 divided by pi; the next constant is its inverse.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 1 / 25.4, the inverse of the factor used when DDX_TextVarDeviceInches loads.
constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr const char kVariablesTable[] = "_DrawingDefaults_";

// A null drawing gives a null table, so callers can cover both cases with one test.
Table* VariablesOf(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, kVariablesTable) : nullptr;
}

// Nothing but blanks and tabs in the first 63 characters.
bool IsWindowTextBlank(const QWidget* control) {
    const std::string text = ui::GetWindowText(control).substr(0, 63);
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The leading hexadecimal number of a text (blanks skipped).
unsigned HexValue(const std::string& text) {
    // Conversion stops at the first character that is no hexadecimal digit, so "0000002a\tName"
    // gives 42. A text without a leading number gives 0.
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16));
}

// "%08lx\t": the start of the attribute control item of an id.
std::string ItemPrefix(unsigned id) {
    char text[16];
    // Id 42 becomes "0000002a" and a tab. The fixed eight digits are what lets the loading
    // functions find an item by its start and the saving ones cut the id off again.
    std::snprintf(text, sizeof text, "%08lx\t", static_cast<unsigned long>(id));
    return text;
}

// The caller's message, found along the resource chain.
std::string CallerText(unsigned id) {
    std::string text;
    // The prompt texts are only asked when no resource string has this id.
    if (!ui::LoadResString(id, text))
        text = kdprop::PromptText(id);
    return text;
}

// A paper length: read with the first paper unit as the unit of a bare number, held in the target
// unit (the first paper unit, or millimetres).
int PaperExchange(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing, uint16_t target,
                  int blankAllowed) {
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    Table* table = VariablesOf(drawing);
    if (table == nullptr)
        return FailQuietly(flag, dx);
    if (dx->IsSaving()) {
        if (blankAllowed != 0 && IsWindowTextBlank(edit)) {
            value = 0.0;
            return 1;
        }
        // Read into a local so that a text that cannot be converted leaves value as it was.
        double read = 0.0;
        // The unit variable applies to a number typed without a unit. With inches as the first
        // paper unit and millimetres as target, "2" is read as 50.8.
        if (!UnitsTextToNumericEx(table, kVarLuPaper1, target, ui::GetWindowText(edit).c_str(), &read))
            return FailQuietly(flag, dx);
        value = read;
        return 1;
    }
    // Only a field that may be blank is emptied when disabled; one that may not still shows its
    // number.
    if (blankAllowed == 0 || edit->isEnabled()) {
        char text[256] = "";
        if (!UnitsNumericToTextEx(table, target, kVarLuPaper1, value, text, sizeof text, nullptr, 1))
            return FailQuietly(flag, dx);
        ui::SetWindowText(edit, text);
    } else {
        ui::SetWindowText(edit, "");
    }
    return 1;
}

// A number that may be left blank (saved as 0); a disabled field loads empty.
template <class T>
int BlankText(int flag, ui::DataExchange* dx, unsigned id, T& value) {
    // The control is prepared here because its text or enabled state must be known before DDX_Text
    // is called; the two special cases below return without reaching it.
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    if (dx->IsSaving() && IsWindowTextBlank(edit)) {
        value = 0;
        return 1;
    }
    if (!dx->IsSaving() && !edit->isEnabled()) {
        ui::SetWindowText(edit, "");
        return 1;
    }
    return DDX_Text(flag, dx, static_cast<int>(id), value);
}

void SetBoxState(QWidget* control, int state) {
    // A null pointer or a control of another kind fails the cast and is passed over.
    if (auto* box = dynamic_cast<ui::CheckBox*>(control))
        box->SetCheck(state);
}

} // namespace

// ---- lengths and angles ----

int DDX_TextBlank(int flag, ui::DataExchange* dx, unsigned id, double& value) {
    return BlankText(flag, dx, id, value);
}

int DDX_TextBlank(int flag, ui::DataExchange* dx, unsigned id, unsigned& value) {
    return BlankText(flag, dx, id, value);
}

int DDX_TextLinear(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                   double defaultValue, int unitSel, int blankAllowed) {
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    if (drawing == nullptr)
        return FailQuietly(flag, dx);
    if (dx->IsSaving()) {
        // Checked before the conversion, so a permitted blank gives 0 and not defaultValue.
        if (blankAllowed != 0 && IsWindowTextBlank(edit)) {
            value = 0.0;
            return 1;
        }
        value = defaultValue;
        double read = 0.0;
        if (!DrawingStdTextToNumeric(drawing, ui::GetWindowText(edit).c_str(), &read, unitSel)) {
            // Unlike the paper and angle exchanges, a failed read does not keep the old value: the
            // caller finds defaultValue.
            value = defaultValue;
            return FailQuietly(flag, dx);
        }
        value = read;
        return 1;
    }
    if (blankAllowed == 0 || edit->isEnabled()) {
        char text[256] = "";
        if (!DrawingStdNumericToText(drawing, value, text, sizeof text, unitSel))
            return FailQuietly(flag, dx);
        ui::SetWindowText(edit, text);
    } else {
        ui::SetWindowText(edit, "");
    }
    return 1;
}

// The value is held in the first paper unit itself, so with inches there "2" is saved as 2, where
// DDX_TextPaperMM would save 50.8.
int DDX_TextPaper(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing, int blankAllowed) {
    return PaperExchange(flag, dx, id, value, drawing, kVarLuPaper1, blankAllowed);
}

int DDX_TextPaperMM(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                    int blankAllowed) {
    return PaperExchange(flag, dx, id, value, drawing, kMillimetres, blankAllowed);
}

int DDX_TextPaperWorld(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                       double scale, int blankAllowed) {
    dx->PrepareEditCtrl(static_cast<int>(id));
    // Saving divides by the scale, so one that is practically zero is refused in both directions.
    if (std::fabs(scale) <= 1e-7)
        return FailQuietly(flag, dx);
    double factor = 1.0;
    UnitsGetLUnitValue(VariablesOf(drawing), kVarLuName, &factor);
    if (!dx->IsSaving()) {
        // The world length is turned into millimetres on paper: a value of 10 at scale 0.5 with a
        // factor of 25.4 shows 127 mm. Saving divides by the same two numbers and gets 10 back.
        // The local keeps the caller's value out of the load.
        double paper = value * scale * factor;
        return PaperExchange(flag, dx, id, paper, drawing, kMillimetres, blankAllowed);
    }
    double paper = 0.0;
    const int result = PaperExchange(flag, dx, id, paper, drawing, kMillimetres, blankAllowed);
    // Stored only on success; otherwise the 0 that paper starts with would replace the caller's
    // length.
    if (result != 0)
        value = paper / scale / factor;
    return result;
}

int DDX_TextAngular(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                    int blankAllowed) {
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    if (drawing == nullptr)
        return FailQuietly(flag, dx);
    if (dx->IsSaving()) {
        if (blankAllowed != 0 && IsWindowTextBlank(edit)) {
            value = 0.0;
            return 1;
        }
        double read = 0.0;
        // There is no default here: on failure the caller's angle stays as it was.
        if (!DrawingStdTextToAngle(drawing, ui::GetWindowText(edit).c_str(), &read, 0))
            return FailQuietly(flag, dx);
        value = read;
        return 1;
    }
    if (blankAllowed == 0 || edit->isEnabled()) {
        char text[256] = "";
        if (!DrawingStdAngleToText(drawing, value, text, sizeof text, 0))
            return FailQuietly(flag, dx);
        ui::SetWindowText(edit, text);
    } else {
        ui::SetWindowText(edit, "");
    }
    return 1;
}

int DDX_TextRadians(int flag, ui::DataExchange* dx, unsigned id, double& radians) {
    if (!dx->IsSaving()) {
        // The field shows degrees, so pi / 2 appears as 90. The conversion uses a local, and
        // radians is not touched by a load or by a failed save.
        double degrees = radians * kDegreesPerRadian;
        return DDX_TextBlank(flag, dx, id, degrees);
    }
    double degrees = 0.0;
    if (!DDX_TextBlank(flag, dx, id, degrees))
        return 0;
    radians = degrees * kRadiansPerDegree;
    return 1;
}

// ---- variables ----

int DDX_TextVarNumeric(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId,
                       double min, double max) {
    const auto variable = static_cast<uint16_t>(varId);
    double value = 0.0;
    if (!dx->IsSaving()) {
        TableGetNumericVar(table, variable, &value);
        return DDX_Text(flag, dx, static_cast<int>(id), value);
    }
    if (!DDX_Text(flag, dx, static_cast<int>(id), value))
        return 0;
    // Limits count only when max is greater than min, so passing two equal numbers turns the check
    // off.
    if (max > min && !DDV_MinMaxDouble(flag, dx, value, min, max))
        return 0;
    // Reached only after the text was read and the range accepted, so a refused entry leaves the
    // variable alone.
    TableSetNumericVar(table, variable, value);
    return 1;
}

int DDX_TextVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId, long min,
                   long max) {
    const auto variable = static_cast<uint16_t>(varId);
    long value = 0;
    if (!dx->IsSaving()) {
        int32_t stored = 0;
        TableGetIntVar(table, variable, &stored);
        // The table holds 32-bit integers while the text exchange and the range check work with
        // long, hence the copy here and the cast when storing.
        value = stored;
        return DDX_Text(flag, dx, static_cast<int>(id), value);
    }
    if (!DDX_Text(flag, dx, static_cast<int>(id), value))
        return 0;
    if (min < max && !DDV_MinMaxLong(flag, dx, value, min, max))
        return 0;
    TableSetIntVar(table, variable, static_cast<int32_t>(value));
    return 1;
}

int DDX_TextVarString(int, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId) {
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    const auto variable = static_cast<uint16_t>(varId);
    if (dx->IsSaving()) {
        TableSetStringVar(table, variable, ui::GetWindowText(edit).c_str());
    } else {
        // Loading goes through this 128-byte buffer, while saving passes on the whole text of the
        // field.
        char text[128] = "";
        TableGetStringVar(table, variable, text, sizeof text);
        ui::SetWindowText(edit, text);
    }
    return 1;
}

int DDX_TextVarDeviceInches(int flag, ui::DataExchange* dx, unsigned id, Table* unitsTable, Table* varTable,
                            unsigned short varId, double min, double max, unsigned messageId) {
    QWidget* edit = dx->PrepareEditCtrl(static_cast<int>(id));
    if (unitsTable == nullptr)
        return FailQuietly(flag, dx);
    // The limits are in inches like the variable, although the field shows the first paper unit;
    // the message quotes them in inches too.
    const bool ranged = max > min;
    auto rangeMessage = [&] {
        return ui::FormatPlaceholders(CallerText(messageId), {kdprop::RealText(min, 15), kdprop::RealText(max, 15)});
    };
    if (!dx->IsSaving()) {
        double inches = 0.025;
        TableGetNumericVar(varTable, varId, &inches);
        char text[256] = "";
        // The variable is in inches and the units service gets millimetres, so 0.025 goes in as
        // 0.635.
        if (!UnitsNumericToTextEx(unitsTable, kMillimetres, kVarLuPaper1, inches * 25.4, text, sizeof text, nullptr, 1))
            return FailQuietly(flag, dx);
        ui::SetWindowText(edit, text);
        return 1;
    }
    double millimetres = 0.0;
    if (!UnitsTextToNumericEx(unitsTable, kVarLuPaper1, kMillimetres, ui::GetWindowText(edit).c_str(), &millimetres)) {
        if (flag == 0)
            return 0;
        // With a range given, the message naming the limits is used for unreadable text too. No
        // return follows either call, so the code relies on FailWithMessage not coming back;
        // otherwise the value would go on to be stored.
        if (ranged)
            FailWithMessage(dx, rangeMessage(), platform::kMbIconExclamation);
        FailWithMessage(dx, kdprop::PromptText(kIdpParseReal), 0);
    }
    const double inches = millimetres * kInchesPerMillimetre;
    // Written as a negated in-range test so that a value that is not a number is refused as well.
    if (ranged && !(min <= inches && inches <= max)) {
        if (flag == 0)
            return 0;
        FailWithMessage(dx, rangeMessage(), platform::kMbIconExclamation);
    }
    TableSetNumericVar(varTable, varId, inches);
    return 1;
}

// ---- radio groups and check boxes ----

namespace {

// An integer variable through the int exchange of a button: a radio group's index or a check state.
template <class Exchange>
int IntVariableExchange(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId,
                        Exchange exchange) {
    const auto variable = static_cast<uint16_t>(varId);
    int value = 0;
    if (!dx->IsSaving()) {
        int32_t stored = 0;
        TableGetIntVar(table, variable, &stored);
        value = stored;
        return exchange(flag, dx, static_cast<int>(id), value);
    }
    // Whatever the exchange leaves in value is stored, and saving returns 1.
    exchange(flag, dx, static_cast<int>(id), value);
    TableSetIntVar(table, variable, value);
    return 1;
}

} // namespace

int DDX_RadioVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId) {
    return IntVariableExchange(flag, dx, id, table, varId,
                               [](int f, ui::DataExchange* d, int i, int& v) { return DDX_Radio(f, d, i, v); });
}

namespace {

template <class Value>
int RadioMapExchange(int flag, ui::DataExchange* dx, unsigned id, Value& value, const Value* map, int count) {
    // The map is shifted by one: map[0] stands for no button selected and map[i + 1] for button i.
    // With {0, 5, 7} and count 3, button 1 saves 7, and loading 7 selects button 1.
    int index = -1;
    if (dx->IsSaving()) {
        DDX_Radio(flag, dx, static_cast<int>(id), index);
        // Valid indexes run from -1 to count - 2, which keeps index + 1 inside the map.
        if (index < -1 || index > count - 2)
            return FailQuietly(flag, dx);
        value = map[index + 1];
        return 1;
    }
    // The search runs from the end, so of two equal entries the later button is selected. A value
    // not found leaves -1, the same as one that matches only map[0].
    for (int i = count - 2; i >= 0; --i) {
        if (map[i + 1] == value) {
            index = i;
            break;
        }
    }
    DDX_Radio(flag, dx, static_cast<int>(id), index);
    return 1;
}

} // namespace

int DDX_RadioMap(int flag, ui::DataExchange* dx, unsigned id, int& value, int* map, int count) {
    return RadioMapExchange(flag, dx, id, value, map, count);
}

int DDX_RadioVarIntMap(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId, long* map,
                       int count) {
    const auto variable = static_cast<uint16_t>(varId);
    int32_t stored = 0;
    if (!dx->IsSaving())
        TableGetIntVar(table, variable, &stored);
    // Widened to long because the map holds long values and the exchange compares in the map's
    // type.
    long value = stored;
    if (!RadioMapExchange<long>(flag, dx, id, value, map, count))
        return 0;
    // Stored only once the index has been mapped; a group with more buttons than the map covers
    // returns before this.
    if (dx->IsSaving())
        TableSetIntVar(table, variable, static_cast<int32_t>(value));
    return 1;
}

int DDX_CheckVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId) {
    // The lambda settles on the int form of DDX_Check, which DDX_ChkBoxEffects uses with unsigned
    // short.
    return IntVariableExchange(flag, dx, id, table, varId,
                               [](int f, ui::DataExchange* d, int i, int& v) { return DDX_Check(f, d, i, v); });
}

// ---- table entries ----

int DDX_LBTableIndex(int, ui::DataExchange* dx, int id, unsigned& entryId) {
    auto* list = ControlAs<ui::ListBox>(dx, id, "a list box");
    if (dx->IsSaving()) {
        const int selected = list->GetCurSel();
        // Without a selection the caller's id stays as it was.
        if (selected >= 0) {
            std::string text = list->GetText(selected);
            if (text.empty())
                text = ui::GetWindowText(list).substr(0, 8);
            entryId = HexValue(text);
        }
        return 1;
    }
    const std::string prefix = ItemPrefix(entryId);
    // The search text ends with the tab, so an item is found by its id whatever name follows it.
    if (list->SelectString(0, prefix) == ui::kLbErr)
        ui::SetWindowText(list, prefix);
    return 1;
}

int DDX_CBTableIndex(int, ui::DataExchange* dx, int id, unsigned& entryId) {
    auto* combo = ControlAs<ui::ComboBox>(dx, id, "a combo box");
    if (dx->IsSaving()) {
        const std::string text = ui::GetWindowText(combo);
        // An empty combo leaves the caller's id unchanged, as opposed to setting it to 0.
        if (!text.empty())
            entryId = HexValue(text.substr(0, 8));
        return 1;
    }
    const std::string prefix = ItemPrefix(entryId);
    const int found = combo->FindString(-1, prefix);
    if (found != ui::kCbErr) {
        combo->SetCurSel(found);
    } else {
        combo->SetCurSel(-1);
        // An id without an item is shown as its hexadecimal text, from which a later save reads
        // the same id back.
        if (combo->HasEdit())
            combo->setEditText(ui::ToQString(prefix));
    }
    return 1;
}

int DDX_CBTableLookupIndex(int flag, ui::DataExchange* dx, int id, unsigned& entryId) {
    auto* combo = dynamic_cast<CComboControl*>(dx->PrepareCtrl(id));
    // Entries are matched by name in the table the combo is bound to, so an ordinary combo box or
    // an unbound one cannot be used.
    if (combo == nullptr || combo->BoundTable() == nullptr)
        return FailQuietly(flag, dx);
    Table* table = combo->BoundTable();
    if (dx->IsSaving()) {
        const std::string text = ui::GetWindowText(combo).substr(0, 127);
        if (!text.empty()) {
            TableEntryCursor cursor = 0;
            entryId = TableEntryGetIDFirst(table, &cursor, text.c_str());
        }
        return 1;
    }
    char name[128] = "";
    // The ids 0 and 0xFFFF are not looked up; they clear the selection, as does an entry for which
    // no name comes back.
    if (entryId != 0 && entryId != 0xFFFF && TableEntryGetName(table, static_cast<TableEntryID>(entryId), name, sizeof name) > 0) {
        const int found = combo->FindStringExact(-1, name);
        if (found != ui::kCbErr) {
            combo->SetCurSel(found);
        } else {
            combo->SetCurSel(-1);
            // A name missing from the list is put into the edit field, so saving can still look it
            // up in the table.
            if (combo->HasEdit())
                combo->setEditText(ui::ToQString(name));
        }
        return 1;
    }
    combo->SetCurSel(-1);
    return 1;
}

int DDX_CBTableColor(int, ui::DataExchange* dx, int id, unsigned long& colour) {
    auto* combo = ControlAs<ui::ComboBox>(dx, id, "a combo box");
    if (dx->IsSaving()) {
        std::string text = ui::GetWindowText(combo).substr(0, 255);
        // A blank combo leaves the caller's colour alone, which lets SetPreviewProperties start
        // from an indeterminate value.
        if (!text.empty())
            colour = ParseControlItem(text.data());
        return 1;
    }
    for (int i = combo->GetCount() - 1; i >= 0; --i) {
        // Items are compared by parsed colour and not by text. Each is copied first because
        // ParseControlItem is given a writable buffer.
        std::string text = combo->GetLBText(i);
        if (ParseControlItem(text.data()) == colour) {
            combo->SetCurSel(i);
            return 1;
        }
    }
    combo->SetCurSel(-1);
    return 1;
}

// ---- scales ----

int DDX_CBScale(int flag, ui::DataExchange* dx, unsigned id, std::string& scaleText, Table* unitsTable,
                double* scaleValue) {
    auto* combo = ControlAs<ui::ComboBox>(dx, static_cast<int>(id), "a combo box");
    double scale = 0.0;
    if (dx->IsSaving()) {
        scaleText = ui::GetWindowText(combo).substr(0, 255);
        scale = UnitsGetScaleValue(unitsTable, scaleText.c_str());
        // A scale of 0 is how unusable text shows itself.
        if (scale == 0.0) {
            if (flag == 0)
                return 0;
            FailWithMessage(dx, kdprop::PromptText(kIdsEnterScale), 0);
        }
    } else {
        // An empty text on loading is made from the number, so at least one of the two must be
        // supplied.
        if (scaleText.empty()) {
            if (scaleValue == nullptr)
                return FailQuietly(flag, dx);
            char text[256] = "";
            UnitsMakeScaleString(unitsTable, *scaleValue, text, sizeof text);
            scaleText = text;
        }
        scale = UnitsGetScaleValue(unitsTable, scaleText.c_str());
    }
    // Set when loading as well, so the caller gets the number that belongs to the text.
    if (scaleValue != nullptr)
        *scaleValue = scale;
    // The list runs in falling order of scale: an item of equal scale is taken with its text, else
    // the text goes before the first item of smaller scale.
    int place = -1;
    bool equal = false;
    for (int i = 0; i < combo->GetCount(); ++i) {
        const std::string item = combo->GetLBText(i).substr(0, 127);
        const double itemScale = UnitsGetScaleValue(unitsTable, item.c_str());
        if (CompareDoubleRough(&itemScale, &scale) == 0) {
            place = i;
            equal = true;
            // The caller's text is replaced by the listed spelling of the same scale, which is
            // what DDX_CBVarScale then stores.
            scaleText = item;
            break;
        }
        if (itemScale < scale) {
            place = i;
            break;
        }
    }
    // Happens in both directions, so a newly typed scale joins the list on saving.
    if (!equal)
        place = combo->InsertString(place, scaleText);
    combo->SetCurSel(place);
    return 1;
}

int DDX_CBVarString(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId) {
    const auto variable = static_cast<uint16_t>(varId);
    if (dx->IsSaving()) {
        auto* combo = ControlAs<ui::ComboBox>(dx, static_cast<int>(id), "a combo box");
        TableSetStringVar(table, variable, ui::GetWindowText(combo).c_str());
        return 1;
    }
    char text[256] = "";
    TableGetStringVar(table, variable, text, sizeof text);
    // DDX_CBString works on a std::string reference, so the fetched text is copied out of the
    // buffer first.
    std::string value = text;
    return DDX_CBString(flag, dx, static_cast<int>(id), value);
}

int DDX_CBVarIndex(int, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId, int base, int max,
                   int defaultValue) {
    auto* combo = ControlAs<ui::ComboBox>(dx, static_cast<int>(id), "a combo box");
    const auto variable = static_cast<uint16_t>(varId);
    if (!dx->IsSaving()) {
        int32_t stored = 0;
        TableGetIntVar(table, variable, &stored);
        combo->SetCurSel(stored - base);
        return 1;
    }
    const int selected = combo->GetCurSel();
    int value = selected + base;
    // The limit applies to the stored value and not to the index. With base 1 and max 3, indexes 0
    // to 2 store 1 to 3, while index 3 or no selection stores defaultValue.
    if (selected < 0 || value < base || value > max)
        value = defaultValue;
    TableSetIntVar(table, variable, value);
    return 1;
}

int DDX_CBVarScale(int flag, ui::DataExchange* dx, unsigned id, Drawing* drawing) {
    dx->PrepareCtrl(static_cast<int>(id));
    Table* table = VariablesOf(drawing);
    if (table == nullptr)
        return FailQuietly(flag, dx);
    std::string text;
    if (!dx->IsSaving()) {
        char scale[256] = "";
        DrawingGetScaleString(drawing, scale, sizeof scale);
        text = scale;
        // No number is passed along, so an empty scale string in the drawing ends in the quiet
        // failure of DDX_CBScale.
        return DDX_CBScale(flag, dx, id, text, table, nullptr);
    }
    if (!DDX_CBScale(flag, dx, id, text, table, nullptr))
        return 0;
    DrawingSetScaleString(drawing, text.c_str());
    return 1;
}

// ---- text attributes ----

int DDX_CBFontStyle(int, ui::DataExchange* dx, unsigned id, unsigned short* pair) {
    auto* combo = ControlAs<ui::ComboBox>(dx, static_cast<int>(id), "a combo box");
    if (!dx->IsSaving()) {
        FillFontStyleNames(combo);
        // The two low bits are the list index. A second word of 0x0102 selects item 2, but if
        // either low bit is set in the first word the graphics differ and nothing is selected.
        combo->SetCurSel((pair[0] & 3) != 0 ? -1 : pair[1] & 3);
        return 1;
    }
    const int selected = combo->GetCurSel();
    // No selection leaves both words alone, so differing styles stay different. A choice clears
    // the marks and replaces only the two low bits of the values.
    if (selected >= 0) {
        pair[0] = static_cast<unsigned short>(pair[0] & ~3u);
        pair[1] = static_cast<unsigned short>((pair[1] & ~3u) | (static_cast<unsigned>(selected) & 3u));
    }
    return 1;
}

int DDX_ChkBoxEffects(int flag, ui::DataExchange* dx, unsigned short* pair) {
    struct Effect {
        int box;
        unsigned short bit;
    };
    static constexpr Effect kEffects[] = {
        {103, 0x0004}, // strikethrough
        {104, 0x0008}, // hidden
        {105, 0x0040}, // all capitals
        {106, 0x0100}, // underline
        {107, 0x1000}, // text box
    };
    for (const Effect& effect : kEffects) {
        unsigned short state = 0;
        if (!dx->IsSaving()) {
            // 0xFFFF is the third state, for graphics that differ, and it takes precedence over
            // the value bit.
            state = (pair[0] & effect.bit) != 0 ? 0xFFFF : ((pair[1] & effect.bit) != 0 ? 1 : 0);
            DDX_Check(flag, dx, effect.box, state);
            continue;
        }
        DDX_Check(flag, dx, effect.box, state);
        // A definite state ends the disagreement. From {0x0100, 0}, ticking box 106 gives {0,
        // 0x0100}; left in the third state, both words stay as they are.
        if (state != 0xFFFF) {
            pair[0] = static_cast<unsigned short>(pair[0] & ~effect.bit);
        } else if ((pair[0] & effect.bit) == 0) {
            // The graphics agreed: a third state means nothing here.
            SetBoxState(dx->Window()->GetDlgItem(effect.box), ui::kBstUnchecked);
            state = 0;
        }
        if (state == 1)
            pair[1] = static_cast<unsigned short>(pair[1] | effect.bit);
        else if (state == 0)
            pair[1] = static_cast<unsigned short>(pair[1] & ~effect.bit);
    }
    return 1;
}

int DDX_CBFontSize(int flag, ui::DataExchange* dx, unsigned id, double& size) {
    auto* picker = dynamic_cast<CFontSizeControl*>(dx->PrepareCtrl(static_cast<int>(id)));
    if (picker == nullptr)
        return FailQuietly(flag, dx);
    if (dx->IsSaving()) {
        // Set before the conversion, so the previous height is not what remains if the text yields
        // none.
        size = HUGE_VAL;
        const int selected = picker->GetCurSel();
        const std::string text = selected >= 0 ? picker->GetLBText(selected) : ui::GetWindowText(picker);
        picker->ReConvertFontSize(text.c_str(), size);
        return 1;
    }
    const double indeterminate = HUGE_VAL;
    // HUGE_VAL marks texts of different heights; the control is left as it is and nothing is
    // formatted.
    if (CompareDoubleRough(&size, &indeterminate) == 0)
        return 1;
    char text[256] = "";
    if (!DrawingStdNumericToText(picker->PickerDrawing(), size, text, sizeof text, 1))
        return FailQuietly(flag, dx);
    int index = picker->FindStringExact(-1, text);
    // A height that is not offered is added, since only a listed item can be selected.
    if (index == ui::kCbErr)
        index = picker->AddString(text);
    picker->SetCurSel(index);
    return 1;
}
