// The stream "VersionInfo" of a native drawing: which program, which filter and which libraries
// wrote it, with their versions. Lines of a two-digit tag, "|" and the content, each ending in CR LF:
// "00|" and the module's name; then, when the module has version information, "01|V" "02|" and
// the file version as "%u.%03u.%03u.%03u", and "01|M", "01|F", "01|O" each followed by "02|" and
// the file-flags mask, the file flags or the operating system as "%8lX".
#pragma once

#include <string>

#include "kddb/KddbTypes.h"

namespace platform {
class Stream;
}

// The records of the program ("ZANDORIN"), of the filter when a path is given ("FILTER") and of
// the libraries the engine App reports (none without an App).
void WriteVersionInfoStream(platform::Stream& stream, App* app, const char* filterPath);
// One record; a module without version information (or a path that names nothing) gets the "00|"
// line only.
void WriteModuleVersion(platform::Stream& stream, const std::string& name, const std::string& modulePath);
// The text of one record.
std::string ModuleVersionRecord(const std::string& name, const std::string& modulePath);
