#pragma once
// Automation strings of 8-bit text: the pointer points just past a 4-byte length prefix (the length in
// bytes); the text is followed by a NUL. A null string is an empty string.

#include <cstdint>

namespace platform {

// `text` may be null: the content is then zeroed. Null when memory runs out.
char* BStrAlloc(const char* text, uint32_t length);
// BStrAlloc(text, strlen(text)); null text gives null.
char* BStrAllocText(const char* text);
// Replaces *string by a new string of the text (which may lie inside *string); false when memory runs
// out (*string is then unchanged).
bool BStrRealloc(char** string, const char* text, uint32_t length);
void BStrFree(char* string);
// 0 for null.
uint32_t BStrLen(const char* string);

} // namespace platform
