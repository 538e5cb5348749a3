// Dialog data exchange with a report flag. Each routine moves one value between a control and a
// variable in the exchange's direction (saving: control to variable; loading: variable to control).
// The leading report flag chooses what a bad value does: nonzero shows the routine's message (where
// it has one) and fails the exchange, which returns the focus to the control; 0 answers 0 and shows
// nothing, for quiet probes while the user types. Every routine answers 1 when it did its work;
// those that can fail only as the framework's exchange can (strings, lists, combos, check boxes,
// radio groups, scroll bars, controls) ignore the flag and always answer 1.
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"

#include "platform/Dialog.h"

namespace ui {
class ComboBox;
class ListBox;
} // namespace ui

// Prompts of the framework.
inline constexpr unsigned kIdpParseInt = 0xF110;
inline constexpr unsigned kIdpParseReal = 0xF111;
inline constexpr unsigned kIdpParseIntRange = 0xF112;
inline constexpr unsigned kIdpParseRealRange = 0xF113;
inline constexpr unsigned kIdpParseStringSize = 0xF114;
inline constexpr unsigned kIdpParseByte = 0xF116;
inline constexpr unsigned kIdpParseUInt = 0xF117;
// The library's prompts.
inline constexpr unsigned kIdsEnterAngle = 120;
inline constexpr unsigned kIdsEnterFontSize = 121;
inline constexpr unsigned kIdsEnterPositive = 122;
inline constexpr unsigned kIdsEnterScale = 123;

// ---- numbers and texts in edit controls ----

int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned char& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, int& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned short& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned int& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, long& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, unsigned long& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, std::string& value);
int DDX_Text(int flag, ui::DataExchange* dx, int id, float& value);
// HUGE_VAL shows as "*****", and "*****" leaves the variable as it is.
int DDX_Text(int flag, ui::DataExchange* dx, int id, double& value);

// ---- other controls ----

int DDX_Check(int flag, ui::DataExchange* dx, int id, int& value);
// The third state is 0xFFFF.
int DDX_Check(int flag, ui::DataExchange* dx, int id, unsigned short& value);
// The index of the checked button of the group that starts at the control (-1, or 0xFFFF, for none).
int DDX_Radio(int flag, ui::DataExchange* dx, int id, int& value);
int DDX_Radio(int flag, ui::DataExchange* dx, int id, unsigned short& value);
int DDX_LBString(int flag, ui::DataExchange* dx, int id, std::string& value);
int DDX_LBStringExact(int flag, ui::DataExchange* dx, int id, std::string& value);
int DDX_CBString(int flag, ui::DataExchange* dx, int id, std::string& value);
int DDX_CBStringExact(int flag, ui::DataExchange* dx, int id, std::string& value);
int DDX_LBIndex(int flag, ui::DataExchange* dx, int id, int& index);
int DDX_CBIndex(int flag, ui::DataExchange* dx, int id, int& index);
int DDX_Scroll(int flag, ui::DataExchange* dx, int id, int& position);
// Attaches the control object to the dialog's control of the id when it has no window yet; raises
// ui::NotSupportedError when there is no such control.
int DDX_Control(int flag, ui::DataExchange* dx, int id, QWidget& control);

// ---- validation (only when saving) ----

int DDV_MinMaxByte(int flag, ui::DataExchange* dx, unsigned char value, unsigned char min, unsigned char max);
int DDV_MinMaxInt(int flag, ui::DataExchange* dx, int value, int min, int max);
int DDV_MinMaxUI2(int flag, ui::DataExchange* dx, unsigned short value, unsigned short min, unsigned short max);
int DDV_MinMaxLong(int flag, ui::DataExchange* dx, long value, long min, long max);
int DDV_MinMaxUInt(int flag, ui::DataExchange* dx, unsigned int value, unsigned int min, unsigned int max);
int DDV_MinMaxDWord(int flag, ui::DataExchange* dx, unsigned long value, unsigned long min, unsigned long max);
int DDV_MinMaxFloat(int flag, ui::DataExchange* dx, const float& value, float min, float max);
int DDV_MinMaxDouble(int flag, ui::DataExchange* dx, const double& value, double min, double max);
int DDV_MaxChars(int flag, ui::DataExchange* dx, const std::string& value, int max);
int DDV_Radians(int flag, ui::DataExchange* dx, const double& value);
int DDV_FontSize(int flag, ui::DataExchange* dx, const double& value);
int DDV_PositiveValue(int flag, ui::DataExchange* dx, const double& value);

// ---- tables and attribute control items ----

// The value of an item text of hexadecimal digits, a TAB and a label; the label is moved to the
// front of the buffer. 0, with the text unchanged, when it has no TAB.
unsigned long ParseControlItem(char* text);
// The id of the first entry of that name in the table bound to the attribute combo; 0 when the
// window is no attribute combo, has no table, or the table has no such entry.
unsigned long LookupControlItem(QWidget* control, const char* name);
// One item per entry of the table (its name, or with useData its data as a string); the number of
// items the combo took.
int FillComboTable(ui::ComboBox* combo, Table* table, int useData);
// The first `count` parts between line breaks of the string, the empty ones left out.
int FillComboStringTable(ui::ComboBox* combo, unsigned stringId, int count);
// Per entry: with bit 0x1 its name, with bit 0x2 its data string (after a TAB when the name is there).
int FillListBoxTable(ui::ListBox* list, Table* table, unsigned flags);

namespace kdprop {

// A failed exchange that has no message of its own: with a nonzero flag the user hears a beep and
// the exchange fails (the focus back on the field); with flag 0 the answer is 0.
int FailQuietly(int flag, ui::DataExchange* dx);
// Shows the message (a framework prompt or a library string) and fails the exchange.
[[noreturn]] void FailWithMessage(ui::DataExchange* dx, const std::string& text, unsigned icon);
// A real number as the range prompts write it: fixed notation, at most `digits` decimals, trailing
// zeros removed.
std::string RealText(double value, int digits);
// A prompt of the framework or a string of the library.
std::string PromptText(unsigned id);

} // namespace kdprop
