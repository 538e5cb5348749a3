// The text engine: measures and draws multi-line text fitted to a box in drawing units.
#pragma once

#include "kddb/KddbTypes.h"

struct TextCaret; // where the editor's caret would go, reported instead of drawing

// Draws a text graphic (under the matrix when one is given) on the viewport's device context.
KDDB_API void TextDraw(Graphic* text, const Matrix* matrix, Viewport* viewport, TextCaret* caret);
