// The property-sheet library's entry and the small routines its parts share: the once-per-process
// initialisation that puts the library's resources on the resource chain, item value texts, the
// rough comparisons of numbers, the indeterminate marker text and the built-in style names.
#pragma once

#include <cstdint>

// The library's module name (its strings and dialog templates are registered under it).
inline constexpr const char kPropModule[] = "KDPROP32";

// The text shown where the edited graphics disagree.
inline constexpr const char kIndeterminateText[] = "*****";

// The first call in a process adds the library to the resource chain, so that its dialogs, strings
// and bitmaps are found from the calling module; later calls do nothing. Always 1.
int PropPageInit();

// Exactly 8 upper-case hexadecimal digits and a terminator (the buffer holds at least 9 bytes).
void FormatHex8(uint32_t value, char* buffer);

// -1, 0 or 1: equal when the values agree in sign, exponent and 16 mantissa bits (with the bits
// below rounded into them); +0 and -0, and values too small to matter, are equal.
int CompareDoubleRough(const double* a, const double* b);
int CompareFloatRough(const float* a, const float* b);

// 1 when the text is exactly "*****".
int IsIndeterminateText(const char* text);
// Writes "*****" (the buffer holds at least 6 bytes).
void SetIndeterminateText(char* text);

// 0 when the name is one of the eight built-in property-tree names (without regard to case), else 1.
int IsUserStyleName(const char* name);
