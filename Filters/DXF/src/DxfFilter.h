// What the exported entry points of the DXF filter do, as plain functions: the plug-in's exports
// (DxfExports.cpp) only forward to these. The archive is the host's archive object or null.
#pragma once

#include "kddb/KddbTypes.h"

#include <cstdint>

namespace dxf {

// The filter module's name, under which its string resources are registered.
inline constexpr const char* kFilterModule = "KDDXF32";

// 0 (the file is the filter's) without an archive, -1 with one. The file is not opened.
int32_t DxfCheck(const char* path, void* archive);
// Reads the ASCII DXF file into the drawing: the number of entities read, or a negative code.
// When the read succeeded but entities were left out, the user is told which once it has ended.
int32_t DxfRead(const char* path, void* archive, Graphic* root, Drawing* drawing, App* app);
// The text of a negative code followed by the line of the last read, into the buffer; shown in a
// message box; the length of the text without the line.
int32_t DxfExplain(int32_t code, char* buffer, int32_t size);
// The number of the line the last read stopped at.
uint32_t LastLineRead();

} // namespace dxf
