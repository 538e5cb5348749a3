// Brush fills of closed graphics and arcs: what the arc drawer and the tests share.
#pragma once

#include "kddb/KddbTypes.h"

#include "platform/GdiObjects.h"

namespace platform {
class DeviceContext;
}

namespace kddb {

// The largest polygon that is filled, in vertices.
inline constexpr int32_t kFillVertexLimit = 3000;

// The bitmap of a bitmap pattern brush: the BMP file (with or without its 14-byte file header, with a
// 40-byte information header or a 12-byte core header) made into a bitmap for the device. Null on a
// metafile device, for a file that cannot be found or read, and for a file whose headers do not
// agree with its size.
platform::BitmapPtr BitmapBrushLoad(platform::DeviceContext* dc, const char* fileName);

// Whether the device shows world counter-clockwise arcs clockwise, so that the device's arc calls
// must be given the end point first.
bool ViewportTurnsArcs(const Viewport* viewport);

} // namespace kddb
