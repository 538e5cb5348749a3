// The associates (dimensions) of a selection that is about to be moved, turned, scaled or copied by
// a matrix: an associate whose link points all lie on selected subjects follows whole, one that is
// only partly attached is reshaped at its attached points, one that is not attached at all loses
// its links to the selection. The caller moves or copies the selected graphics themselves right
// afterwards, with the same matrix, in the same open undo record.
#pragma once

#include "kddb/KddbRecords.h"

// 1 on success, 0 when memory ran out or a copy failed (what was done so far stays). An undo record
// must be open on the drawing; copy 0 moves (old graphics are replaced), nonzero copies.
int TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport, int copy);
