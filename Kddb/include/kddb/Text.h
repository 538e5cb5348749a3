// Text graphics (kind GK_TEXT): a string in a box of six vertices. Vertex 0 is the anchor (the
// justification point); vertices 1 to 5 are the outline: top-left, bottom-left (the insertion
// point), bottom-right, top-right and top-left again. The string is the graphic's info string.
#pragma once

#include "kddb/KddbRecords.h"

// Stores the string, then builds the box at the insertion point with the width (0: the natural
// width of the string), line height and angle (radians). 1, or 0 when the line height is at most
// 1e-7 (the string is stored, the box left as it was) or the graphic or point is missing.
KDDB_API int32_t TextSetVWHAEx(Graphic* graphic, const Vertex* point, double width, double lineHeight,
                               double angle, const char* string);
// The box height: the distance of the top-left corner from the base line. 0 unless the graphic
// has six vertices. Without a matrix the box is also put right in place: a mirrored box is turned
// the right way up and a sheared box squared, keeping the anchor's place along the left side.
KDDB_API double TextGetH(Graphic* graphic, const Matrix* matrix);
// The length of the base line (three dimensions); 0 with fewer than three vertices.
KDDB_API double TextGetW(const Graphic* graphic, const Matrix* matrix);
// The direction of the base line in (-pi, pi]; 0 with fewer than three vertices or a zero width.
KDDB_API double TextGetA(const Graphic* graphic, const Matrix* matrix);
// The string, as GraphicGetInfoString gives it.
KDDB_API int32_t TextGetText(const Graphic* graphic, char* buffer, int32_t size);
// Moves the box so that the anchor lies at the point the code names (low 4 bits: bits 0-1 left,
// centre, right; bits 2-3 top, middle, bottom) and rebuilds it as a rectangle.
KDDB_API void TextExternalJustify(Graphic* graphic, uint16_t code);
// After a change of string or font, keeps the ratio of box width to natural width that the
// previous graphic (which still has the same box) had.
KDDB_API void TextUpdateBox(Graphic* text, Graphic* previous);
// The box width over the natural width of the string; 0 for an empty string or no natural width.
KDDB_API double TextGetXScale(Graphic* graphic);
