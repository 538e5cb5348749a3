// The kind data of graphics as the native stream carries it: the arc cache in its fixed layout, the
// point items of extended data and the OLE item number.
#pragma once

#include "kddb/KddbRecords.h"

#include <cstdint>

namespace kd25 {

// The arc cache in the stream: five doubles (major, minor, start, end, rotation) and the flipped
// byte, 41 bytes, little-endian.
constexpr uint32_t kArcCacheSize = 41;
struct ArcCache {
    double major = 0.0;
    double minor = 0.0;
    double start = 0.0;
    double end = 0.0;
    double rotation = 0.0;
    uint8_t flipped = 0;
};
// The arc's cache; false when the graphic holds no cache of the engine's layout.
bool ArcCacheFrom(const Graphic* arc, ArcCache& cache);
// Stores the cache in the arc; false when the arc has no cache of the engine's layout.
bool ArcCacheTo(Graphic* arc, const ArcCache& cache);

// Extended-data group codes whose values are points (written as vertex elements).
inline bool IsPointGroup(uint16_t group) {
    return group >= 1010 && group <= 1033;
}

// The first DWORD of an OLE item.
constexpr uint32_t kOleItemMark = 256;
// The OLE item number of an OLE-object graphic as its host answers it, -1 when it has none.
int32_t OleItemNumberOf(Graphic* graphic);
// Gives an OLE-object graphic read from a stream its item number and the App that serves it, and
// puts it on the drawing's list of graphics that wait for their items (none without a drawing);
// false when memory runs out.
bool OleItemAwait(Graphic* graphic, Drawing* drawing, App* app, uint32_t itemNumber);
// Empties the drawing's list of OLE graphics waiting for their items.
void OleWaitingListClear(Drawing* drawing);

} // namespace kd25
