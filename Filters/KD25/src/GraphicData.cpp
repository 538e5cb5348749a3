// The kind data of graphics as the native stream carries it.
#include "GraphicData.h"

#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/OleGraphic.h"

namespace kd25 {

namespace {

static_assert(sizeof(ArcData) == kArcCacheSize, "the stream's arc cache is the engine's cache record");

// Gives the graphic's own record, not a copy, so writes through it change the arc. The kind and
// exact size are tested before the cast; anything else yields null.
ArcData* CacheOf(const Graphic* arc) {
    const GraphicFields* fields = GraphicGetFields(const_cast<Graphic*>(arc));
    if (!fields || fields->kind != GK_ARC || !fields->data || fields->dataSize != sizeof(ArcData)) {
        return nullptr;
    }
    return static_cast<ArcData*>(fields->data);
}

} // namespace

// On false the caller's cache is left untouched.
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

int32_t OleItemNumberOf(Graphic* graphic) {
    return OleGraphicGetItemNumber(graphic);
}

bool OleItemAwait(Graphic* graphic, Drawing* drawing, App* app, uint32_t itemNumber) {
    // A zero result means the graphic was not set up, so its data is not touched and the app is
    // stored only after success.
    if (OleGraphicFilterConstruct(graphic, DrawingGetOleWaitingList(drawing), itemNumber) == 0) {
        return false;
    }
    OleGraphicGetData(graphic)->app = app;
    return true;
}

// Unlinks the waiting graphics without disposing of them; the list does not own them here.
void OleWaitingListClear(Drawing* drawing) {
    Graphic** head = DrawingGetOleWaitingList(drawing);
    if (!head) {
        return;
    }
    for (Graphic* graphic = *head; graphic;) {
        OleGraphicData* data = OleGraphicGetData(graphic);
        // The successor must be fetched before next is cleared below, or the walk would end after
        // the first graphic. A graphic without data also ends it.
        graphic = data ? data->next : nullptr;
        if (data) {
            data->next = nullptr;
        }
    }
    *head = nullptr;
}

} // namespace kd25
