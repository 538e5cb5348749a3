// Paper sizes: the App's _Paper_ table of described sizes ("ISO A4 Size (210 mm x 297 mm)"), and a
// drawing's own paper size and margins.
#pragma once

#include "kddb/KddbTypes.h"

KDDB_API Table* PaperGetHandle(App* app);
KDDB_API int32_t PaperGetName(App* app, TableEntryID id, char* buffer, int32_t length);
// Sizes in millimetres; 1 on success, zero outputs otherwise.
KDDB_API int32_t PaperGetSize(App* app, TableEntryID id, double* width, double* height);
KDDB_API int32_t PaperGetSizeFromEntry(App* app, Table* variables, const char* description, double* width,
                                       double* height);
// "<width> x <height>" in the paper unit of $LUPAPER1; 0 when it does not fit.
KDDB_API int32_t PaperMakeEntryFromSize(Table* variables, double width, double height, char* buffer,
                                        int32_t length);
KDDB_API void PaperDispose(App* app, TableEntryID id);
// The drawing's paper in tenths of a millimetre, and its margins.
KDDB_API int32_t DrawingGetPaperSize(Drawing* drawing, int32_t* width, int32_t* height);
KDDB_API int32_t DrawingSetPaperSize(Drawing* drawing, int32_t width, int32_t height);
KDDB_API int32_t DrawingGetPaperMargins(Drawing* drawing, double* left, double* top, double* right,
                                        double* bottom);
KDDB_API int32_t DrawingSetPaperMargins(Drawing* drawing, double left, double top, double right,
                                        double bottom);
