// The text family's routines that the rest of the engine calls.
#pragma once

#include "Records.h"

#include <cstdint>

namespace kddb {

// The number of lines of a string: one more than the number of breaks, where a break is a CR or
// LF and a break character right after a counted one belongs to the same break. 0 for null.
int32_t TextCountLines(const char* string);

// The width of the widest line of the string in a font whose cell is the line height high, in
// drawing units (the angle does not change it). 0 for a null or empty string, a line height of at
// most 1e-7 or a face that cannot be loaded. Measured with the platform's realised fonts.
double TextNaturalWidth(double lineHeight, double angle, const char* face, uint16_t style, const char* string,
                        uint16_t code);

// Box height over the number of lines, at least 1e-7 (repairs the box as TextGetH does).
double TextGetLineHeight(Graphic* text);
// Gives the box the line height: with uniform the whole text is scaled about its anchor, else
// only its height (in drawing coordinates). A box of no height is opened below the anchor.
void TextSetLineHeight(Graphic* text, double lineHeight, int32_t uniform);
// Stores the string and keeps the line height.
void TextSetText(Graphic* text, const char* string);
// Squares the box and widens a box of no width to the natural width of its string.
void TextRegen(Graphic* text);
// The top-left corner (vertex 1), through the matrix when given; 0 without it.
double TextGetTopLeftX(const Graphic* text, const Matrix* matrix);
double TextGetTopLeftY(const Graphic* text, const Matrix* matrix);

} // namespace kddb
