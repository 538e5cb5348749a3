#pragma once
// The system's display colours as 0x00BBGGRR values, by the system's colour index. The editor
// sets them from its widget palette at start; until then the window colour is white and every
// other colour black, as on a light desktop.

#include <cstdint>

namespace platform {

inline constexpr int kColorWindow = 5;
inline constexpr int kColorWindowText = 8;
inline constexpr int kSystemColorCount = 31;

// The colour of the index; black for an index outside 0 .. kSystemColorCount - 1.
uint32_t GetSystemColor(int index);
// Sets one colour (the high byte is dropped); an index outside the range is ignored.
void SetSystemColor(int index, uint32_t color);
// Puts every colour back to its default.
void ResetSystemColors();

} // namespace platform
