// The drawers that the draw pipeline hands graphics to, by kind.
#pragma once

#include "ViewportInternal.h"
#include "kddb/Arc.h"
#include "kddb/KddbRecords.h"

#include "platform/GdiObjects.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
class DeviceContext;
}

namespace kddb {

// The most vertices a ring drawn by the fast path hands the device in one call.
inline constexpr uint32_t kBatchPoints = 1000;

// Device points of thin lines gathered in runs for one call of the device: each run is a polyline
// whose last point is drawn too (DeviceContext::PolylineRuns).
class PointRuns {
public:
    static constexpr std::size_t kCapacity = 8192;
    // False when the buffer cannot be had (no memory): nothing is gathered then.
    bool Ready();
    // Whether a ring of that many vertices fits into what is left.
    bool Room(uint32_t vertices) const { return pointCount_ + vertices <= kCapacity; }
    bool Empty() const { return runCount_ == 0; }
    // Appends the device points of the first `count` vertices of the ring as the fast path of
    // GraphicDrawPolyline draws them: a run for each stretch of pen-down vertices, a point that
    // lands on the one before left out, a run of one point dropped. At most kBatchPoints vertices
    // and Room for them.
    void AddRing(const Viewport* viewport, const Graphic* graphic, uint32_t count) {
        const Vertex* first = graphic->firstVertex;
        const Vertex* second = first->next;
        if (count != 2 || !second || second == first) {
            AddAnyRing(viewport, graphic, count);
            return;
        }
        // A line: a run of its two points, unless they land on one point or the pen lifts.
        platform::Point a = ViewportToLogical(viewport, first->x, first->y);
        platform::Point b = ViewportToLogical(viewport, second->x, second->y);
        if (a == b || !(second->flags & VF_PEN_DOWN)) {
            return;
        }
        points_[pointCount_] = a;
        points_[pointCount_ + 1] = b;
        pointCount_ += 2;
        counts_[runCount_++] = 2;
    }
    // Hands the runs to the device and empties the buffer.
    void Draw(platform::DeviceContext* dc);

private:
    void AddAnyRing(const Viewport* viewport, const Graphic* graphic, uint32_t count);

    std::unique_ptr<platform::Point[]> points_;
    std::unique_ptr<uint32_t[]> counts_;
    std::size_t pointCount_ = 0;
    std::size_t runCount_ = 0;
};

struct DrawContext; // the record of one draw operation

// Puts an arc on the viewport's device context: device primitives when exact, else segments.
void ArcDraw(DrawContext* context, Graphic* arc, const Matrix* matrix, Viewport* viewport);
// Fills the graphic's vertex ring (at most limit vertices) with its brush.
void GraphicFillPolygon(Viewport* viewport, Graphic* graphic, const Matrix* matrix, int32_t limit);
// Fills a complete arc drawn with the device's ellipse primitive.
void ArcFill(Viewport* viewport, Graphic* graphic, const ArcParams& params);

} // namespace kddb
