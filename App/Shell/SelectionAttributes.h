// The colours and text styles of the selection, for the colour controls and the text style buttons
// of the tool bars: read as the common value of the selected graphics (or of the drawing's default
// graphics when none is selected), and set on the selection as one "Modify" undo step, or on the
// default graphics and the drawing's current-attribute variable when nothing is selected.
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"

// The colour controls: pen colour (32005, 32023) and brush colour (32006).
inline constexpr unsigned kPenColorControl = 32005;
inline constexpr unsigned kPenColorControl2 = 32023;
inline constexpr unsigned kBrushColorControl = 32006;
// The answers for mixed values and for no value at all.
inline constexpr int32_t kColorMixed = -1;
inline constexpr int32_t kColorNone = -2;

int32_t GetSelectionColor(Drawing* drawing, unsigned controlId);
// The viewport (or none) in which the replaced graphics are erased and the new ones drawn.
void SetSelectionColor(Drawing* drawing, Viewport* viewport, unsigned controlId, uint32_t color);

// The text style commands: bold, italic, underline, left, centre, right.
inline constexpr unsigned kFirstTextToggle = 38192;
inline constexpr unsigned kLastTextToggle = 38197;
// 0 off, 1 on, 2 mixed, 3 not applicable (no text selected and no text default).
int GetTextToggleState(Drawing* drawing, unsigned command);
void SetTextToggle(Drawing* drawing, Viewport* viewport, unsigned command, bool on);
