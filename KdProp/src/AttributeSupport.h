// What the attribute controls share inside the library: item texts and the small figures their items
// are drawn with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/GdiObjects.h"

namespace platform {
class DeviceContext;
}

namespace kdprop {

// The item text of an entry: its value as 8 upper-case hexadecimal digits, a TAB and its label.
std::string AttributeItemText(uint32_t value, const char* label);

// A 1-pixel frame of the colour just inside the rectangle.
void FrameRectangle(platform::DeviceContext& dc, const platform::Rect& rect, platform::ColorRef colour, int width = 1);
// A label in black inside a 1-pixel black frame, written at (x, y) and clipped to the frame.
void DrawFramedLabel(platform::DeviceContext& dc, const platform::Rect& frame, int x, int y, const std::string& text);
// Text in the colour at (x, y) with a transparent background, clipped to the rectangle.
void DrawClippedText(platform::DeviceContext& dc, const platform::Rect& clip, int x, int y, const std::string& text,
                     platform::ColorRef colour);

} // namespace kdprop
