// The rectangle and the size a graphic covers on a device, for invalidating its area, sizing a
// dragged selection and reporting an item's extent.
#pragma once

#include "kddb/Viewport.h"

namespace platform {
class DeviceContext;
}

struct KddbSize {
    int32_t cx;
    int32_t cy;
};

// 1 with the rectangle in device units (of the given context, else of the viewport's own), 0 when
// the graphic has no extents (the rectangle is not touched).
int GraphicGetDeviceRect(Graphic* graphic, Viewport* viewport, platform::DeviceContext* dc, KddbRect* rect,
                         const Matrix* matrix);
// 1 with width = right - left and height = bottom - top as they come; 0 (size untouched) on failure.
int GraphicGetDeviceSize(Graphic* graphic, Viewport* viewport, platform::DeviceContext* dc, KddbSize* size,
                         const Matrix* matrix);
