// A drawing's scale (the factor from drawing lengths to paper lengths), its scale strings such as
// 1/4" = 1'-0" or 1 : 100, the choice of a scale from a scale system that fits the drawing limits on
// the paper, and the number and angle text of a drawing's coordinate space.
#pragma once

#include "kddb/KddbTypes.h"

// The linear factors ($LUFACTORS) into the vertex; 1 on success.
KDDB_API int32_t DrawingGetScale(Drawing* drawing, Vertex* factors);
// Sets the linear factors to (factor, factor, factor); 1 on success.
KDDB_API int32_t DrawingSetScale(Drawing* drawing, double factor);

// The name of the drawing's scale system ($PSCALESYS); returns its length, 0 without buffer, size or
// variables.
KDDB_API int32_t DrawingGetScaleSystem(Drawing* drawing, char* buffer, int32_t size);
// Stores the name in $PSCALESYS; 0 for a null name.
KDDB_API int32_t DrawingSetScaleSystem(Drawing* drawing, const char* name);

// The factor of a scale string (paper length / drawing length), 0.0 when it cannot be read.
KDDB_API double UnitsGetScaleValue(Table* variables, const char* text);
KDDB_API double DrawingGetScaleValue(Drawing* drawing, const char* text);
// The scale string of a factor; returns its length, 0 when nothing was made (the buffer holds "").
KDDB_API int32_t UnitsMakeScaleString(Table* variables, double factor, char* buffer, int32_t size);
KDDB_API int32_t DrawingMakeScaleString(Drawing* drawing, double factor, char* buffer, int32_t size);

// The drawing's scale string ($PSCALE, shown with the system's decimal separator). An unreadable string
// is made anew from the factors and stored; a readable one that disagrees with the factors sets them.
// Returns the length of the text.
KDDB_API int32_t DrawingGetScaleString(Drawing* drawing, char* buffer, int32_t size);
// Stores the string in $PSCALE (with "." as decimal separator) and sets the factors to its value;
// 1 on success, 0 without drawing, text or variables.
KDDB_API int32_t DrawingSetScaleString(Drawing* drawing, const char* text);

// Picks the largest scale of the scale system (0 = the drawing's own) at which the drawing limits fit
// on the paper (the given box in drawing units, or the drawing's paper size), sets it, and stores the
// paper size turned to the drawing's orientation.
KDDB_API void DrawingSetScaleFromSystem(Drawing* drawing, TableEntryID scaleSystem, const Extents* paper);

// A length in drawing units as text in the unit of the coordinate space (paper space: $LUPAPER1, or
// $LUPAPER2 with the flag); HUGE_VAL gives "Indeterminate". Returns the text length, 0 on failure.
KDDB_API int32_t DrawingStdNumericToText(Drawing* drawing, double value, char* buffer, int32_t size,
                                         int32_t secondPaperUnit);
// The same in the given unit variable; with the paper flag the value is scaled to the paper first.
KDDB_API int32_t DrawingStdNumericToTextEx(Drawing* drawing, double value, char* buffer, int32_t size,
                                           uint16_t paper, uint16_t unitVariable);
// A length typed in the unit of the coordinate space, back in drawing units; 1 when read.
KDDB_API int32_t DrawingStdTextToNumeric(Drawing* drawing, const char* text, double* value,
                                         int32_t secondPaperUnit);
KDDB_API int32_t DrawingStdTextToNumericEx(Drawing* drawing, const char* text, double* value, uint16_t paper,
                                           uint16_t unitVariable);

// Angles in the drawing's angular units; the mode is the relative flag of the units service.
KDDB_API int32_t DrawingStdAngleToText(Drawing* drawing, double angle, char* buffer, int32_t size,
                                       int32_t mode);
// 1 and the angle on success, else 0 and the output untouched.
KDDB_API int32_t DrawingStdTextToAngle(Drawing* drawing, const char* text, double* angle, int32_t mode);
