// The kind data of graphics as the native stream carries it.
#include "GraphicData.h"

#include "kddb/Arc.h"

namespace kd25 {

namespace {

static_assert(sizeof(ArcData) == kArcCacheSize, "the stream's arc cache is the engine's cache record");

ArcData* CacheOf(const Graphic* arc) {
    if (!arc || arc->kind != GK_ARC || !arc->data || arc->dataSize != sizeof(ArcData)) {
        return nullptr;
    }
    return static_cast<ArcData*>(arc->data);
}

} // namespace

bool ArcCacheFrom(const Graphic* arc, ArcCache& cache) {
    const ArcData* data = CacheOf(arc);
    if (!data) {
        return false;
    }
    cache.major = data->major;
    cache.minor = data->minor;
    cache.start = data->start;
    cache.end = data->end;
    cache.rotation = data->rotation;
    cache.flipped = data->flipped;
    return true;
}

bool ArcCacheTo(Graphic* arc, const ArcCache& cache) {
    ArcData* data = CacheOf(arc);
    if (!data) {
        return false;
    }
    data->major = cache.major;
    data->minor = cache.minor;
    data->start = cache.start;
    data->end = cache.end;
    data->rotation = cache.rotation;
    data->flipped = cache.flipped;
    return true;
}

// The engine keeps no OLE items yet: no graphic has an item number, and the list of graphics
// waiting for their items is the document's to keep once the engine offers it.
int32_t OleItemNumberOf(const Graphic*) {
    return -1;
}

bool OleItemAwait(Graphic*, Drawing*, int32_t) {
    return true;
}

} // namespace kd25
