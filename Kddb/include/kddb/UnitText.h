// Text forms of numbers, lengths and angles, and the parsers of typed distances and angles.
// Numbers use the decimal separator of the system's international settings and never depend on
// the process locale. Unit names come from the App's linear-units table.
#pragma once

#include "kddb/KddbTypes.h"

// The buffer DoubleToString needs at least.
enum : int32_t { kDoubleTextSize = 48 };

// A separator argument of 0 stands for the system's decimal separator.
KDDB_API double StringToDouble(char separator, const char* text, const char** end);
// Writes at most kDoubleTextSize characters. With a sign word the sign goes there (1 negative,
// 0 otherwise) and the text carries none.
KDDB_API char* DoubleToString(char separator, double value, int32_t digits, char* buffer, uint16_t* sign,
                              int32_t scientific, int32_t trim);
// Puts '-' in front when negative is set and the text holds a digit other than '0'; the buffer needs
// room for one more character.
KDDB_API char* NegSign(char* text, int32_t negative);

// Formatting: the text length, 0 and an empty text for an unknown system or a value that is not finite.
KDDB_API int32_t LinearUnitToText(double value, int32_t system, char* buffer, int32_t length,
                                  int32_t precision);
KDDB_API int32_t AngularUnitToText(double value, int32_t system, int32_t direction, char* buffer,
                                   int32_t length, int32_t precision);

// Parsing: 1 when a value was read, else 0 with the value 0. The factor, when one is found, turns the
// value into millimetres (lengths) or degrees (angles).
KDDB_API int32_t LinearTextToUnit(int32_t system, const char* text, double* value, double* factor,
                                  const char** end, int32_t unitAllowed);
KDDB_API int32_t AngularTextToUnit(int32_t system, const char* text, double* value, double* factor,
                                   const char** end, int32_t direction);

// A length between units of variables (source 0 = millimetres) as text; 0 on failure.
KDDB_API int32_t UnitsNumericToTextEx(Table* table, uint16_t sourceVariable, uint16_t targetVariable,
                                      double value, char* buffer, int32_t length, const char* unitName,
                                      int32_t withUnit);
KDDB_API int32_t UnitsAngleToText(Table* table, double angle, char* buffer, int32_t length);
KDDB_API int32_t UnitsAngleToTextEx(Table* table, double radians, char* buffer, int32_t length,
                                    int32_t relative);
KDDB_API double UnitsTextToAngle(Table* table, const char* text);
// 1 with the angle in radians; 0 and the angle unchanged when nothing was read.
KDDB_API int32_t UnitsTextToAngleEx(Table* table, const char* text, double* radians, int32_t relative);
// 1 with the value in the target variable's unit (0 = millimetres); 0 and the value unchanged on failure.
KDDB_API int32_t UnitsTextToNumericEx(Table* table, uint16_t defaultVariable, uint16_t targetVariable,
                                      const char* text, double* value);

// The distance and angle parsers: the characters consumed, or -1 with the value unchanged.
// The last argument has no effect.
KDDB_API int32_t OnArchDist(const char* text, double* value, int32_t unused);
KDDB_API int32_t OnEngDist(const char* text, double* value, int32_t unused);
KDDB_API int32_t OnFractDist(const char* text, double* value, int32_t unused);
KDDB_API int32_t OnDMSAngle(const char* text, double* value, int32_t unused);
KDDB_API int32_t OnSurvAngle(const char* text, double* value, int32_t unused);
