/*
 * Moves values between variables and the controls of a dialog, checks them, and fills lists from
 * tables. The exchange object gives the direction: loading writes the variable into the control,
 * saving reads the control back. A refused input ends in one of two ways, chosen by the flag: with
 * 0 the function quietly returns 0, otherwise a prompt is shown and the exchange fails. The range
 * checks act while saving and look at the variable, so they must follow the exchange that fills
 * it.
 */
#include "kdprop/DataExchange.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>
#include <cstring>
#include <optional>

#include "ExchangeSupport.h"
#include "kdprop/ComboControl.h"
#include "kdprop/PropLibrary.h"

#include "kddb/Table.h"
#include "kddb/UnitText.h"

#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/Resources.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace kdprop {

// Ids below 0xF000 are looked up in this library's own strings first; if that gives an empty text,
// or the id is higher, the general lookup answers.
std::string PromptText(unsigned id) {
    if (id < 0xF000) {
        std::string own = platform::LoadStringText(kPropModule, id);
        if (!own.empty())
            return own;
    }
    return ui::LoadResString(id);
}

// Shows the message before failing the exchange. RangeFailure and LibraryCheck have no return
// after this call, so they count on Fail not coming back.
void FailWithMessage(ui::DataExchange* dx, const std::string& text, unsigned icon) {
    platform::Host().MessageBox(text, "", platform::kMbOk | icon);
    dx->Fail();
}

// The counterpart without a message: flag 0 returns at once, any other flag beeps and fails the
// exchange.
int FailQuietly(int flag, ui::DataExchange* dx) {
    if (flag == 0)
        return 0;
    platform::Host().Beep(platform::kMbIconExclamation);
    dx->Fail();
}

// Writes the limits for the range prompts; the float check asks for 6 digits and the double check
// for 15.
std::string RealText(double value, int digits) {
    char text[kDoubleTextSize] = "";
    DoubleToString(0, value, digits, text, nullptr, 0, 1);
    return text;
}

} // namespace kdprop

using kdprop::ControlAs;
using kdprop::FailWithMessage;
using kdprop::PromptText;

namespace {

// Numbers are judged on the first 31 characters of the control's text.
constexpr std::size_t kNumberText = 31;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string NumberText(const QWidget* control) {
    return ui::GetWindowText(control).substr(0, kNumberText);
}

// An integer as the save formats read it: blanks, a sign, decimal digits, blanks and nothing else;
// a 0 that does not come from the digit "0" is refused ("-0", "+0", an empty text). Signed numbers
// must lie in the 32-bit range; unsigned ones may be negative (they wrap, as the unsigned formats
// read them) but their magnitude must fit 32 bits.
std::optional<int64_t> ParseInteger(const std::string& text, bool isSigned) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Remembers the first character after the blanks, sign included. The zero rule below looks at
    // it, so "0" and "007" pass while "+0" does not.
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t magnitude = 0;
    bool tooLarge = false;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        // The flag stays set once raised, because a run of up to 31 digits can wrap the 64-bit sum
        // back to a small number.
        tooLarge = tooLarge || magnitude > 0xFFFFFFFFull;
        ++i;
    }
    if (i == digits)
        magnitude = 0;
    if (magnitude == 0 && (start >= text.size() || text[start] != '0'))
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The text must be used up: "12 " ends here with 12, while "12a" and "1 2" are refused.
    if (i != text.size() || tooLarge)
        return std::nullopt;
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // Signed text "2147483648" is one above the range and refused, while "-2147483648" is the
    // lowest value accepted.
    if (isSigned)
        return value >= INT32_MIN && value <= INT32_MAX ? std::optional<int64_t>(value) : std::nullopt;
    // A negative number wraps into 32 bits, so "-1" becomes 4294967295.
    return static_cast<int64_t>(static_cast<uint32_t>(value));
}

// Reads the control as an integer; a bad text answers 0 (flag 0) or shows the prompt and fails.
bool SaveInteger(int flag, ui::DataExchange* dx, const QWidget* control, bool isSigned, unsigned prompt,
                 int64_t* value) {
    const std::optional<int64_t> parsed = ParseInteger(NumberText(control), isSigned);
    if (parsed) {
        *value = *parsed;
        return true;
    }
    // With flag 0 the caller learns of the bad text from the result alone; the output stays
    // untouched.
    if (flag != 0)
        FailWithMessage(dx, PromptText(prompt), 0);
    return false;
}

// The integer exchanges: loading shows `loadText`; saving reads the control and hands the number
// to `store`, which answers false (leaving the variable as it was) when the number is outside the
// variable's range.
template <class T, class Store>
int IntegerText(int flag, ui::DataExchange* dx, int id, T& value, const std::string& loadText, bool isSigned,
                unsigned prompt, Store store) {
    QWidget* edit = dx->PrepareEditCtrl(id);
    if (!dx->IsSaving()) {
        ui::SetWindowText(edit, loadText);
        return 1;
    }
    int64_t read = 0;
    if (!SaveInteger(flag, dx, edit, isSigned, prompt, &read))
        return 0;
    // The store step writes first and judges afterwards, so the old value is kept to undo a
    // refused number.
    const T before = value;
    if (!store(read)) {
        // The restore has to come before the prompt, since FailWithMessage does not return to this
        // point.
        value = before;
        if (flag != 0)
            FailWithMessage(dx, PromptText(prompt), 0);
        return 0;
    }
    return 1;
}

// A real number as the real formats read it: blanks, a number in the engine's notation, blanks.
std::optional<double> ParseReal(const std::string& text) {
    const char* p = text.c_str();
    while (IsBlank(*p))
        ++p;
    const char* end = p;
    const double value = StringToDouble(0, p, &end);
    // A zero result counts only when the text starts with the digit 0, which tells a typed zero
    // from a text that gave no number. "0.00" passes, while "-0" and ".0" are refused.
    if (value == 0.0 && *p != '0')
        return std::nullopt;
    while (IsBlank(*end))
        ++end;
    // Refuses leftover characters, a text in which nothing was read, and results that are infinite
    // or not a number.
    if (*end != '\0' || end == p || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The real formats' text: six decimals, trailing zeros removed; the exponent form for tiny and for
// large numbers.
std::string RealLoadText(double value) {
    const double magnitude = std::fabs(value);
    // Both limits belong to the plain form: 100000 and 0.00001 are written plainly, 250000 and
    // 0.000002 with an exponent. Zero is excluded explicitly, being smaller than the lower limit.
    const bool exponent = (value != 0.0 && magnitude < 0.00001) || magnitude > 100000.0;
    char text[kDoubleTextSize] = "";
    DoubleToString(0, value, 6, text, nullptr, exponent ? 1 : 0, 1);
    return text;
}

bool SaveReal(int flag, ui::DataExchange* dx, const QWidget* control, double* value) {
    const std::optional<double> parsed = ParseReal(NumberText(control));
    if (parsed) {
        *value = *parsed;
        return true;
    }
    if (flag != 0)
        FailWithMessage(dx, PromptText(kIdpParseReal), 0);
    return false;
}

int CheckStateOf(const QWidget* control) {
    // The library's check box is asked first because its state can be more than on or off; other
    // buttons answer checked or unchecked, and a control of another kind counts as unchecked.
    if (const auto* box = dynamic_cast<const ui::CheckBox*>(control))
        return box->GetCheck();
    if (const auto* button = dynamic_cast<const QAbstractButton*>(control))
        return button->isChecked() ? ui::kBstChecked : ui::kBstUnchecked;
    return ui::kBstUnchecked;
}

void SetCheckState(QWidget* control, int state) {
    if (auto* box = dynamic_cast<ui::CheckBox*>(control))
        box->SetCheck(state);
    else if (auto* button = dynamic_cast<QAbstractButton*>(control))
        button->setChecked(state != 0);
}

// The radio buttons of the group that starts at the control: it and the siblings after it, up to
// the next one with the group style.
std::vector<QAbstractButton*> RadioGroupFrom(QWidget* first) {
    std::vector<QAbstractButton*> radios;
    QWidget* parent = first->parentWidget();
    if (parent == nullptr)
        return radios;
    bool inGroup = false;
    // The group follows the order of the parent's child list, so the order of the siblings decides
    // the index stored by DDX_Radio.
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        if (widget == first) {
            // The starting control is not tested for the group style; it usually carries that
            // style itself and would otherwise end its own group.
            inGroup = true;
        } else if (inGroup && (ui::WindowStyle(widget) & ui::kWsGroup) != 0) {
            break;
        }
        if (inGroup) {
            // Other widgets inside the group, such as labels, neither end it nor take up an index.
            if (auto* radio = dynamic_cast<QRadioButton*>(widget))
                radios.push_back(radio);
        }
    }
    return radios;
}

int CheckedIndex(const std::vector<QAbstractButton*>& radios) {
    for (std::size_t i = 0; i < radios.size(); ++i) {
        if (radios[i]->isChecked())
            return static_cast<int>(i);
    }
    // Means that no button is checked, or that the group is empty.
    return -1;
}

void CheckIndex(const std::vector<QAbstractButton*>& radios, long index) {
    for (std::size_t i = 0; i < radios.size(); ++i)
        radios[i]->setChecked(static_cast<long>(i) == index);
}

// Shared ending of the range checks: 1 lets the exchange go on, 0 reports a refused value without
// a message. While loading the answer is 1 whatever the value, so a variable out of range can
// still be shown.
int RangeFailure(int flag, ui::DataExchange* dx, bool outside, unsigned prompt, const std::string& min,
                 const std::string& max) {
    if (!dx->IsSaving() || !outside)
        return 1;
    if (flag == 0)
        return 0;
    FailWithMessage(dx, ui::FormatPlaceholders(PromptText(prompt), {min, max}), platform::kMbIconExclamation);
}

// Works as RangeFailure does, but with a fixed text that names no limits.
int LibraryCheck(int flag, ui::DataExchange* dx, bool outside, unsigned stringId) {
    if (!dx->IsSaving() || !outside)
        return 1;
    if (flag == 0)
        return 0;
    FailWithMessage(dx, PromptText(stringId), platform::kMbIconExclamation);
}

} // namespace

// ---- numbers and texts ----

int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned char& value) {
    // A result above 255 (taken as a signed number) is refused; a negative one wraps.
    return IntegerText(flag, dx, id, value, std::to_string(value), false, kIdpParseByte, [&](int64_t read) {
        // The parser has already wrapped negatives to unsigned; this turns them back. "300" stays
        // 300 and is refused, "-1" becomes -1 and is stored as 255.
        const int32_t asSigned = static_cast<int32_t>(static_cast<uint32_t>(read));
        value = static_cast<unsigned char>(asSigned & 0xFF);
        return asSigned <= 255;
    });
}

int DDX_Text(int flag, ui::DataExchange* dx, int id, int& value) {
    return IntegerText(flag, dx, id, value, std::to_string(value), true, kIdpParseInt, [&](int64_t read) {
        // The parser has held the number to the 32-bit signed range, so the cast loses nothing.
        value = static_cast<int>(read);
        return true;
    });
}

int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned short& value) {
    // As for bytes: a number above the word's range is refused, a negative one wraps.
    return IntegerText(flag, dx, id, value, std::to_string(static_cast<unsigned>(value)), true, kIdpParseUInt,
                       [&](int64_t read) {
                           // Parsed as signed, so "-1" is stored as 65535 while "65536" fails the
                           // test below and the old value returns.
                           value = static_cast<unsigned short>(read & 0xFFFF);
                           return read <= 0xFFFF;
                       });
}

// Nothing is left to refuse in the store step: the parser hands over a number from 0 to
// 4294967295, with negatives already wrapped.
int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned int& value) {
    return IntegerText(flag, dx, id, value, std::to_string(value), false, kIdpParseUInt, [&](int64_t read) {
        value = static_cast<unsigned int>(read);
        return true;
    });
}

// The parser's limits apply here too, so the input stays in the 32-bit range even where long is
// wider.
int DDX_Text(int flag, ui::DataExchange* dx, int id, long& value) {
    return IntegerText(flag, dx, id, value, std::to_string(value), true, kIdpParseInt, [&](int64_t read) {
        value = static_cast<long>(read);
        return true;
    });
}

int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned long& value) {
    return IntegerText(flag, dx, id, value, std::to_string(value), false, kIdpParseUInt, [&](int64_t read) {
        // Passing through 32 bits keeps the result the same on platforms with a 64-bit long: "-1"
        // gives 4294967295 there as well.
        value = static_cast<unsigned long>(static_cast<uint32_t>(read));
        return true;
    });
}

// Any text is acceptable, so the flag goes unused; a length limit needs a separate DDV_MaxChars
// after this call.
int DDX_Text(int, ui::DataExchange* dx, int id, std::string& value) {
    QWidget* edit = dx->PrepareEditCtrl(id);
    if (dx->IsSaving())
        value = ui::GetWindowText(edit);
    else
        ui::SetWindowText(edit, value);
    return 1;
}

int DDX_Text(int flag, ui::DataExchange* dx, int id, float& value) {
    QWidget* edit = dx->PrepareEditCtrl(id);
    if (!dx->IsSaving()) {
        ui::SetWindowText(edit, RealLoadText(value));
        return 1;
    }
    double read = 0.0;
    if (!SaveReal(flag, dx, edit, &read))
        return 0;
    // A number can be finite as a double and still too large for a float, such as 1e39. It is
    // refused before the variable is written.
    if (!std::isfinite(static_cast<float>(read))) {
        if (flag != 0)
            FailWithMessage(dx, PromptText(kIdpParseReal), 0);
        return 0;
    }
    value = static_cast<float>(read);
    return 1;
}

int DDX_Text(int flag, ui::DataExchange* dx, int id, double& value) {
    QWidget* edit = dx->PrepareEditCtrl(id);
    if (!dx->IsSaving()) {
        // HUGE_VAL marks a value that is not determined; the control then shows the marker text
        // instead of a number.
        if (value == HUGE_VAL) {
            char text[sizeof kIndeterminateText];
            SetIndeterminateText(text);
            ui::SetWindowText(edit, text);
        } else {
            ui::SetWindowText(edit, RealLoadText(value));
        }
        return 1;
    }
    // If the marker still stands in the control, the user has typed nothing and the variable keeps
    // its value. This must precede the parser, which judges the text as a number.
    if (IsIndeterminateText(NumberText(edit).c_str()))
        return 1;
    double read = 0.0;
    if (!SaveReal(flag, dx, edit, &read))
        return 0;
    value = read; // the number as typed, at full precision
    return 1;
}

// ---- other controls ----

int DDX_Check(int, ui::DataExchange* dx, int id, int& value) {
    QWidget* button = dx->PrepareCtrl(id);
    if (dx->IsSaving()) {
        value = CheckStateOf(button);
        return 1;
    }
    // A value other than 0, 1 or 2 is reset in the caller's variable too, not just on the screen.
    if (value < 0 || value > 2)
        value = 0;
    SetCheckState(button, value);
    return 1;
}

int DDX_Check(int, ui::DataExchange* dx, int id, unsigned short& value) {
    QWidget* button = dx->PrepareCtrl(id);
    if (dx->IsSaving()) {
        const int state = CheckStateOf(button);
        // In this form the third state is stored as 0xFFFF, and loading turns it back into the
        // same state.
        value = state == ui::kBstIndeterminate ? 0xFFFF : static_cast<unsigned short>(state);
        return 1;
    }
    if (value == 0xFFFF) {
        SetCheckState(button, ui::kBstIndeterminate);
        return 1;
    }
    // Values from 2 to 0xFFFE have no meaning here and become 0, in the variable as well.
    if (value > 1)
        value = 0;
    SetCheckState(button, value);
    return 1;
}

// The id must name the first button of the group. The variable holds the position within the group
// counted from 0, and -1 after saving with none checked.
int DDX_Radio(int, ui::DataExchange* dx, int id, int& value) {
    const std::vector<QAbstractButton*> radios = RadioGroupFrom(dx->PrepareCtrl(id));
    if (dx->IsSaving())
        value = CheckedIndex(radios);
    else
        CheckIndex(radios, value);
    return 1;
}

int DDX_Radio(int, ui::DataExchange* dx, int id, unsigned short& value) {
    const std::vector<QAbstractButton*> radios = RadioGroupFrom(dx->PrepareCtrl(id));
    if (dx->IsSaving()) {
        const int index = CheckedIndex(radios);
        // An unsigned variable cannot hold -1, so 0xFFFF stands for no checked button.
        value = index < 0 ? 0xFFFF : static_cast<unsigned short>(index);
    } else {
        CheckIndex(radios, value);
    }
    return 1;
}

int DDX_LBString(int, ui::DataExchange* dx, int id, std::string& value) {
    auto* list = ControlAs<ui::ListBox>(dx, id, "a list box");
    if (dx->IsSaving()) {
        const int selected = list->GetCurSel();
        // Saving without a selection empties the string, so the old text is not kept.
        value = selected >= 0 ? list->GetText(selected) : std::string();
    } else {
        // The result of the search is not looked at, so a text the list lacks raises no error.
        list->SelectString(-1, value);
    }
    return 1;
}

int DDX_LBStringExact(int, ui::DataExchange* dx, int id, std::string& value) {
    auto* list = ControlAs<ui::ListBox>(dx, id, "a list box");
    if (dx->IsSaving()) {
        const int selected = list->GetCurSel();
        value = selected >= 0 ? list->GetText(selected) : std::string();
    } else if (const int found = list->FindStringExact(-1, value); found != ui::kLbErr) {
        // A text that is not in the list leaves the current selection as it is.
        list->SetCurSel(found);
    }
    return 1;
}

int DDX_CBString(int, ui::DataExchange* dx, int id, std::string& value) {
    auto* combo = ControlAs<ui::ComboBox>(dx, id, "a combo box");
    if (dx->IsSaving()) {
        value = ui::GetWindowText(combo);
        // The limit of 255 bytes applies to combos without an edit field; typed text is taken at
        // full length.
        if (!combo->HasEdit() && value.size() > 255)
            value.resize(255);
        return 1;
    }
    if (const int found = combo->FindStringExact(-1, value); found != ui::kCbErr) {
        combo->SetCurSel(found);
    } else if (combo->HasEdit()) {
        // The selection is dropped before the text is written, because clearing it afterwards
        // could empty the field again.
        combo->SetCurSel(-1);
        combo->setEditText(ui::ToQString(value));
    } else {
        combo->SetCurSel(-1);
    }
    return 1;
}

// Differs from DDX_CBString when loading: a text without an exact match changes neither the
// selection nor the field, and saving has no length limit.
int DDX_CBStringExact(int, ui::DataExchange* dx, int id, std::string& value) {
    auto* combo = ControlAs<ui::ComboBox>(dx, id, "a combo box");
    if (dx->IsSaving())
        value = ui::GetWindowText(combo);
    else if (const int found = combo->FindStringExact(-1, value); found != ui::kCbErr)
        combo->SetCurSel(found);
    return 1;
}

// Exchanges the bare position, so the rows must be in the list, in their final order, before the
// value is loaded.
int DDX_LBIndex(int, ui::DataExchange* dx, int id, int& index) {
    auto* list = ControlAs<ui::ListBox>(dx, id, "a list box");
    if (dx->IsSaving())
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
    return 1;
}

int DDX_CBIndex(int, ui::DataExchange* dx, int id, int& index) {
    auto* combo = ControlAs<ui::ComboBox>(dx, id, "a combo box");
    if (dx->IsSaving())
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
    return 1;
}

// A Qt scroll bar forces its value into its range, so the range must be set before loading or the
// position will be altered.
int DDX_Scroll(int, ui::DataExchange* dx, int id, int& position) {
    auto* bar = ControlAs<QScrollBar>(dx, id, "a scroll bar");
    if (dx->IsSaving())
        position = bar->value();
    else
        bar->setValue(position);
    return 1;
}

int DDX_Control(int, ui::DataExchange* dx, int id, QWidget& control) {
    // A control that has a parent counts as attached already, so later exchanges in either
    // direction pass through without effect.
    if (control.parentWidget() != nullptr)
        return 1;
    // Attaching needs a dialog that can exchange its own item for the given control; if either
    // part fails, the exception names the id.
    auto* dialog = dynamic_cast<ui::Dialog*>(dx->Window());
    if (dialog == nullptr || dialog->ReplaceDlgItem(id, &control, false) == nullptr)
        throw ui::NotSupportedError("control " + std::to_string(id) + " cannot be attached");
    return 1;
}

// ---- validation ----

int DDV_MinMaxByte(int flag, ui::DataExchange* dx, unsigned char value, unsigned char min, unsigned char max) {
    // Both limits are allowed values: with 1 to 10, both 1 and 10 pass, and 0 is refused with a
    // prompt naming the limits. The byte limits are written as numbers, not as characters.
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxInt(int flag, ui::DataExchange* dx, int value, int min, int max) {
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxUI2(int flag, ui::DataExchange* dx, unsigned short value, unsigned short min, unsigned short max) {
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxLong(int flag, ui::DataExchange* dx, long value, long min, long max) {
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxUInt(int flag, ui::DataExchange* dx, unsigned int value, unsigned int min, unsigned int max) {
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxDWord(int flag, ui::DataExchange* dx, unsigned long value, unsigned long min, unsigned long max) {
    return RangeFailure(flag, dx, value < min || value > max, kIdpParseIntRange, std::to_string(min),
                        std::to_string(max));
}

int DDV_MinMaxFloat(int flag, ui::DataExchange* dx, const float& value, float min, float max) {
    // Widening to double is exact, so the comparison gives the same answer as it would in float.
    const double v = value;
    return RangeFailure(flag, dx, !(min <= v && v <= max), kIdpParseRealRange, kdprop::RealText(min, 6),
                        kdprop::RealText(max, 6));
}

int DDV_MinMaxDouble(int flag, ui::DataExchange* dx, const double& value, double min, double max) {
    // Written as a negated "inside" test so that a value that is not a number is refused; a plain
    // "outside" test would let it pass.
    return RangeFailure(flag, dx, !(min <= value && value <= max), kIdpParseRealRange, kdprop::RealText(min, 15),
                        kdprop::RealText(max, 15));
}

int DDV_MaxChars(int flag, ui::DataExchange* dx, const std::string& value, int max) {
    // The length is counted in bytes, so a character stored in several bytes counts several times.
    // The signed comparison keeps a negative limit from turning into a huge one.
    if (!dx->IsSaving() || static_cast<long long>(value.size()) <= max)
        return 1;
    if (flag == 0)
        return 0;
    FailWithMessage(dx, ui::FormatPlaceholders(PromptText(kIdpParseStringSize), {std::to_string(max)}),
                    platform::kMbIconExclamation);
}

int DDV_Radians(int flag, ui::DataExchange* dx, const double& value) {
    // Accepts either sign up to 1e38 and refuses infinities and anything that is not a number;
    // angles are not reduced to one turn.
    return LibraryCheck(flag, dx, !(-1e38 <= value && value <= 1e38), kIdsEnterAngle);
}

int DDV_FontSize(int flag, ui::DataExchange* dx, const double& value) {
    // The small lower limit shuts out zero and negative sizes along with tiny ones.
    return LibraryCheck(flag, dx, !(1e-7 <= value && value <= 1e38), kIdsEnterFontSize);
}

int DDV_PositiveValue(int flag, ui::DataExchange* dx, const double& value) {
    // Zero is refused together with the negative numbers.
    return LibraryCheck(flag, dx, value <= 0, kIdsEnterPositive);
}

// ---- tables and items ----

unsigned long ParseControlItem(char* text) {
    if (text == nullptr)
        return 0;
    // Without a tab the text is no packed row: it is left unchanged and the value is 0.
    char* tab = std::strchr(text, '\t');
    if (tab == nullptr)
        return 0;
    uint32_t value = 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    for (; p < tab; ++p) {
        const char c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // The first character that is no hexadecimal digit ends the number; what was read so far
        // counts, and the label is still taken from after the tab.
        if (digit < 0)
            break;
        // For "1F", a tab and "Door" this runs 1, then 1 * 16 + 15 = 31, and the buffer ends as
        // "Door". With more than eight digits the low 32 bits remain.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    // Source and target overlap in the same buffer, which memmove allows, and the extra byte
    // carries the terminator. The caller must therefore pass writable memory.
    std::memmove(text, tab + 1, std::strlen(tab + 1) + 1);
    return value;
}

unsigned long LookupControlItem(QWidget* control, const char* name) {
    auto* combo = dynamic_cast<CComboControl*>(control);
    // Answers for combos derived from CComboControl with a bound table. Any other control gives 0,
    // the number that also ends a walk through the table.
    if (combo == nullptr || combo->BoundTable() == nullptr || name == nullptr)
        return 0;
    TableEntryCursor cursor = 0;
    return TableEntryGetIDFirst(combo->BoundTable(), &cursor, name);
}

// Adds to the rows already present without clearing them, and returns how many were added, not the
// total.
int FillComboTable(ui::ComboBox* combo, Table* table, int useData) {
    if (combo == nullptr || table == nullptr)
        return 0;
    int added = 0;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor)) {
        std::string text;
        if (useData != 0) {
            // The entry's data is read as zero-terminated text, so ask for it only with tables
            // that store such text.
            const auto* data = static_cast<const char*>(TableEntryGetData(table, id));
            if (data == nullptr)
                continue;
            text = data;
        } else {
            char name[64] = "";
            if (TableEntryGetName(table, id, name, sizeof name) <= 0)
                continue;
            text = name;
        }
        if (combo->AddString(text) >= 0)
            ++added;
    }
    return added;
}

int FillComboStringTable(ui::ComboBox* combo, unsigned stringId, int count) {
    if (combo == nullptr)
        return 0;
    // Along the resource chain: the program's string of the id comes before the library's.
    std::string text;
    if (!ui::LoadResString(stringId, text))
        text = platform::LoadStringText(kPropModule, stringId);
    int added = 0;
    for (int i = 0; i < count; ++i) {
        // Empty parts produce no row, so later rows move up: parts "A", "" and "C" become rows 0
        // and 1. A row index is then not the part number.
        const std::string part = ui::ResStringPart(text, i);
        if (!part.empty() && combo->AddString(part) >= 0)
            ++added;
    }
    return added;
}

int FillListBoxTable(ui::ListBox* list, Table* table, unsigned flags) {
    if (list == nullptr || table == nullptr)
        return 0;
    int added = 0;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor)) {
        std::string line;
        // Bit 0x1 asks for the name and bit 0x2 for the data, which must be zero-terminated text;
        // with both, the line is name, tab, data. Without either bit no rows are added.
        if (flags & 0x1) {
            char name[64] = "";
            TableEntryGetName(table, id, name, sizeof name);
            line = name;
        }
        if (flags & 0x2) {
            if (const auto* data = static_cast<const char*>(TableEntryGetData(table, id))) {
                // The tab is written only after a name, so data without one does not start in the
                // second column.
                if (!line.empty())
                    line += '\t';
                line += data;
            }
        }
        // Entries that gave neither name nor data add no row and are not counted.
        if (!line.empty() && list->AddString(line) >= 0)
            ++added;
    }
    return added;
}
