// The settings-file reader's internals, shared with the variables.
#pragma once

#include <string>

namespace kddb {

// Reads one line into the buffer (at most size - 1 characters, terminated): carriage return and
// line feed count as one line feed, a line that does not fit is cut and its rest skipped. Returns
// the number of characters stored, 0 at the end of the text.
int IniReadLine(char** cursor, char* buffer, int size);

// The file a settings-file name stands for: an absolute path as it is, any other name inside the
// program folder; found without regard to case.
std::string ResolveIniPath(const char* fileName);

} // namespace kddb
