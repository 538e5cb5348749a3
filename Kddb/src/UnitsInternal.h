// What the units service and the unit text share with each other and with the App.
#pragma once

#include "kddb/KddbTypes.h"

#include <string>

namespace kddb {

// The current linear-units table: the _LUnits_ of the App made last, or none. AppNewEx sets it once
// the table is loaded; AppDispose sets the next App's table, or none. Entries: name = unit name,
// data = text "millimetres,family bits" (for example "25.4,29").
void SetCurrentLinearUnits(Table* units);
Table* CurrentLinearUnits();

// The longest unit name a text may hold.
inline constexpr int kMaxUnitName = 31;

// Length of the unit name at the start of the text (at most kMaxUnitName characters), 0 when none:
// characters that are neither blanks, nor above 127, nor punctuation, except a first character that
// begins some name of the current linear-units table.
int32_t UnitNameLength(const char* text);

// The lookup behind AppGetLUnitValue: value = 1.0 and flags = 0, then the unit named at the start of
// the text, or else the unit named by the whole second text. 1 when found with a value above 0.
int32_t LinearUnitLookup(Table* units, const char* text, const char* second, double* value, uint16_t* flags);

// The separator argument resolved: 0 stands for the system's decimal separator ('.' when unset).
char SeparatorOf(char separator);

// A number at the text as the C library reads it in the "C" locale ([blanks][sign]digits[.digits]
// [e[sign]digits]); end = text when there is none. An overflow gives +-HUGE_VAL and sets range.
double ReadCNumber(const char* text, const char** end, bool* range);

// Refusals: a refused value beeps once per outermost parse.
void Refuse();
class RefusalScope {
public:
    RefusalScope();
    ~RefusalScope();
    RefusalScope(const RefusalScope&) = delete;
    RefusalScope& operator=(const RefusalScope&) = delete;
};

// The text written into a caller buffer, cut to length - 1; returns the length written.
int32_t CopyText(const std::string& text, char* buffer, int32_t length);

// DoubleToString into a string.
std::string DoubleText(char separator, double value, int digits, bool scientific, bool trim);

// Scanners of the distance and angle parsers (numbers are digits and the system's separator).
// Each returns the characters used, or -1 (not this form) or -2 (refused: out of range).
int ScanDigits(const char* text, double& value);
int ScanMixed(const char* text, double& value);
int ScanNumber(const char* text, double& value);
bool IsBlank(char c);
const char* SkipBlanks(const char* text);

} // namespace kddb
