// Process-wide state of the engine library and helpers every record family shares.
#pragma once

#include "kddb/KddbTypes.h"

namespace kddb {

// The name under which the engine's string and data resources are registered.
inline constexpr const char* kEngineModule = "KDDB32";

// While off, changes of "$" variables are not reported and default trees are not refreshed.
bool GlobalNotifyOn();

// The decimal separator from WIN.INI [intl] sDecimal: at most 3 characters.
const char* DecimalSeparator();

// The counter from which the regen methods take their property-id bases (100 at load).
uint16_t PropertyIdCounter();
void SetPropertyIdCounter(uint16_t value);

// The text that stands for a missing text argument.
extern const char kEmptyText[];

// A new 9-byte engine block holding the next unique name: 8 uppercase hexadecimal digits.
// The names come from a process-wide counter, so every App and Drawing gets its own.
char* UniqueNameNew();

// Sends the release notice to an attached host object and destroys it. Callers read the pointer
// from the record before they free the record, and call this afterwards.
void ReleaseAttachedObject(KddbAttachedObject* object);

} // namespace kddb

namespace kddb {

// Copies a text into a caller's buffer, cut to length - 1 characters and always terminated;
// answers the number of characters copied (0 without a buffer).
int32_t CopyCut(const char* text, char* buffer, int32_t length);

} // namespace kddb
