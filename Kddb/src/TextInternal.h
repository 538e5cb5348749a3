// The text family's routines that the rest of the engine calls.
#pragma once

#include "Records.h"

#include "platform/Font.h"
#include "platform/GdiObjects.h"

#include <cstdint>

namespace platform {
class DeviceContext;
}

namespace kddb {

// ---- lines ----

// The number of lines of a string: one more than the number of breaks, where a break is a CR or
// LF and a break character right after a counted one belongs to the same break. 0 for null.
int32_t TextCountLines(const char* string);
// Copies the line at the cursor without its break (at most size - 1 characters, always terminated
// when size > 0) and moves the cursor past the whole line and its whole break; the cursor never
// moves past the terminating NUL. Answers the number of characters copied.
int32_t TextNextLine(const char** cursor, char* buffer, int32_t size);
// Copies line n (1-based) the same way; a line beyond the last one is empty.
int32_t TextGetLine(const char* string, char* buffer, int32_t size, int32_t n);
// Upper-cases the Windows-1252 letters of the string in place.
void TextUpperCase(char* string);

// ---- the engine's fonts and measures ----

// The engine's font for the height (drawing units), angle (radians), face and text style word, with
// the current character width (0: the natural width); made through the current mapping.
platform::FontPtr TextEngineCreateFont(double height, double angle, const char* face, uint16_t style);
// The extent of the characters in the font selected in the device context. Without fallback, the
// device's answer as it came (an empty extent included). With fallback a run without a positive
// extent counts as as many capital As, or 1 x 1, and the answer is always true.
bool TextEngineMeasure(platform::DeviceContext* dc, const char* characters, int32_t count,
                       platform::TextSize* size, bool fallback);
// The current mapping's scales, and the character width the next font is made with.
double TextEngineScaleX();
double TextEngineScaleY();
void TextEngineSetCharWidth(double width);
void TextEngineSetGreekingSize(double size);

// The natural width of a string as text graphics use it: its widest line at the line height,
// measured in a font 1000 logical units high, in drawing units. 0 for a null or empty string or a
// line height of at most 1e-7. Leaves the text engine set up with the measuring mapping.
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
