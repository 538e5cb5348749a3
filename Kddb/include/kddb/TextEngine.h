// The text engine: measures and draws multi-line text fitted to a box in drawing units.
//
// The engine is module state: one mapping from drawing units to logical units
//     logical x = (x - origin x) * scale x,   logical y = (y - origin y) * scale y,
// one greeking size and a few flags. Every caller sets the mapping up right before it measures or
// draws; while no valid mapping is set, every routine does nothing or answers 0.
//
// Text style word: 0x1 italic, 0x2 bold, 0x4 strike-out, 0x8 hidden (the box is kept, the characters
// are not drawn), 0x40 all capitals, 0x100 underline, 0x1000 the box outline is drawn with the text.
// Justification code: bits 0-1 give the line alignment (0 left, 1 and 3 centre, 2 right).
// A string is split into lines at CR and LF; a break character right after a counted one belongs
// to the same break (CR LF, LF CR, CR CR and LF LF are each one break). Lines are used up to 255
// characters.
#pragma once

#include "kddb/KddbTypes.h"

namespace platform {
class DeviceContext;
}

// Where the editor's caret would go, filled instead of drawing (logical units). The first two words
// belong to the caller and are never touched.
struct TextCaret {
    int32_t owner[2];
    int32_t startX;
    int32_t startY;
    int32_t endX;
    int32_t endY;
};

// Bracket the life of an App: Init counts up and clears the XOR flag (answers 1); Done counts down
// while positive and answers the new count.
KDDB_API int32_t TextEngineInit(void);
KDDB_API int32_t TextEngineDone(void);
// Stores the mapping; answers 1 (ready) when both |scale x| and |scale y| exceed 1e-7, else 0.
KDDB_API int32_t TextEngineSetup(double originX, double originY, double scaleX, double scaleY);
// n lines of the height with the spacing between them: n * height + (n - 1) * spacing (n * height
// for one line); 0 for a null string or while not ready.
KDDB_API double TextEngineHeightOf(double lineHeight, double lineSpacing, const char* string);
// The width of the widest line in drawing units, measured at the height (drawing units) in the face
// and style; the three reserved values are passed as 0. 0 for a null or empty string or while not
// ready. Measured on the engine's own information context (96 dpi).
KDDB_API double TextEngineWidthOf(double height, double angle, double reserved1, double reserved2,
                                  double reserved3, const char* face, uint16_t style, const char* string,
                                  uint16_t code);
// The average character width (logical units) of the font that last drew lines.
KDDB_API int32_t TextEngineGetAveWidth(void);
// Draws the string in the box whose top-left corner is (x, y), width, height and angle (drawing
// units, radians): the characters are compressed or stretched until the widest line fills the
// width, each line aligned by the code. Text too small to read is greeked (the box outline is drawn
// instead). With a caret record nothing is drawn and the caret position is reported.
KDDB_API void TextEngineDrawInBox(platform::DeviceContext* dc, double x, double y, double width,
                                  double height, double angle, double reserved1, double reserved2,
                                  double reserved3, const char* face, uint16_t style, const char* string,
                                  uint16_t code, TextCaret* caret);

// Draws a text graphic (under the matrix when one is given) on the viewport's device context.
KDDB_API void TextDraw(Graphic* text, const Matrix* matrix, Viewport* viewport, TextCaret* caret);
// Nonzero when the text would be greeked on the viewport; 1 for a null graphic or viewport.
KDDB_API int32_t TextIsGreek(Graphic* text, const Matrix* matrix, Viewport* viewport);
