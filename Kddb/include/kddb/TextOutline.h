// Text outlines: a text graphic turned into drawing geometry that traces its glyphs.
#pragma once

#include "kddb/KddbTypes.h"

// A new group (kind 11, styles taken from the text, in no drawing) of closed polylines filled solid
// in their pen colour: per line one per character that has a glyph or is underlined (its contours
// and underline), then the line's strike-out bar; with text-box style (0x1000) also the unfilled box
// outline. The glyphs are read in a font of at most 2048 units and stretched along the base line so
// that the widest line spans the box. Null when the text engine cannot be set up from the viewport
// (or the viewport has no device context, or the graphic is not a text).
KDDB_API Graphic* TextOutLine(Graphic* text, Viewport* viewport);
